// The story script tools on any script: compile, check, graph, stats, decompile, and compile
// the decompiled script again, which must give the same episode file. The script is compiled
// against the sample book; an input holding a NUL byte is "book text NUL script text" instead,
// so the book parser gets fuzzed too.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "authoring/book.h"
#include "authoring/checker.h"
#include "authoring/compiler.h"
#include "authoring/decompiler.h"
#include "authoring/diagnostics.h"
#include "authoring/graph.h"
#include "authoring/stats.h"

namespace {

using namespace ink::script;

// Set once in LLVMFuzzerInitialize, before the first input, and only read after that.
const Book* sampleBook = nullptr;

// A file that cannot be opened gives an empty string, not an error, so the caller has to notice it
// from the parsed book.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ink::SetStderrLogLevel(3);
  // Static because sampleBook keeps pointing at it after this function returns.
  static Book book;
  Diagnostics diags;
  ParseBook(ReadText(INKVALE_FIXTURES_DIR "/sample_book/sample.book"), "sample.book", book, diags);
  // Stops before any input runs, since without a usable book scripts would be compiled against
  // nothing.
  if (diags.HasErrors() || book.characters.empty()) {
    std::fprintf(stderr, "cannot read the sample book under %s\n", INKVALE_FIXTURES_DIR);
    std::abort();
  }
  sampleBook = &book;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  Book ownBook;
  const Book* book = sampleBook;
  const size_t nul = input.find('\0');
  // Only the first NUL splits the input: for "A", NUL, "B" it is found at 1, the book text is "A",
  // and removing 2 characters leaves "B". Later NULs stay in the script.
  if (nul != std::string_view::npos) {
    Diagnostics bookDiags;
    ParseBook(input.substr(0, nul), "fuzz.book", ownBook, bookDiags);
    CheckBook(ownBook, bookDiags);
    for (const auto& d : bookDiags.Items()) (void)FormatDiagnostic(d);
    book = &ownBook;
    input.remove_prefix(nul + 1);
  }

  Diagnostics diags;
  CompiledEpisode episode;
  const bool compiled = CompileEpisode(input, "fuzz.story", *book, episode, diags);
  CheckEpisode(episode, *book, FlagsSetBy(episode.episode), diags);
  diags.Sort();
  for (const auto& d : diags.Items()) (void)FormatDiagnostic(d);
  (void)EpisodeGraphDot(episode, *book, "fuzz");
  (void)FormatStats(ComputeStats(episode.episode), "fuzz");
  const std::string script = DecompileEpisode(episode.episode, *book, episode.episodeNumber);
  // The round trip is demanded only of scripts that compiled.
  if (!compiled) return 0;

  Diagnostics againDiags;
  CompiledEpisode again;
  const std::string first = ink::EpisodeToJsonText(episode.episode);
  if (!CompileEpisode(script, "fuzz.story", *book, again, againDiags) ||
      ink::EpisodeToJsonText(again.episode) != first) {
    std::fprintf(stderr, "the decompiled script does not compile to the same episode\n");
    // Filled when the second compile complained; if only the episodes differ, the two texts
    // printed below show where.
    for (const auto& d : againDiags.Items())
      std::fprintf(stderr, "%s\n", FormatDiagnostic(d).c_str());
    std::fprintf(stderr, "--- script\n%s\n--- first\n%s\n--- again\n%s\n", script.c_str(),
                 first.c_str(), ink::EpisodeToJsonText(again.episode).c_str());
    std::abort();
  }
  return 0;
}
