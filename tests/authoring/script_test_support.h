#pragma once
// Shared helpers of the story script tests.

#include <fstream>
#include <sstream>
#include <string>

#include "authoring/book.h"
#include "authoring/checker.h"
#include "authoring/compiler.h"
#include "authoring/decompiler.h"
#include "authoring/graph.h"
#include "authoring/stats.h"
#include "support/test_paths.h"

namespace ink::script::test {

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::filesystem::path SamplePath(std::string_view name) {
  return ink::test::FixturePath("sample_book") / name;
}

inline Book SampleBook() {
  Book book;
  Diagnostics diags;
  ParseBook(ReadText(SamplePath("sample.book")), "sample.book", book, diags);
  return book;
}

// Compiles a script against the book and runs every check of it alone.
inline CompiledEpisode CompileAndCheck(const std::string& script, const Book& book,
                                       Diagnostics& diags, const std::string& file = "t.story") {
  CompiledEpisode ep;
  CompileEpisode(script, file, book, ep, diags);
  CheckEpisode(ep, book, FlagsSetBy(ep.episode), diags);
  diags.Sort();
  return ep;
}

// Every path a script takes through the tools: compile, check, graph, stats, decompile and the
// diagnostics' text. For the robustness tests: whatever the script, this must not crash.
inline void ThroughEveryTool(const std::string& script, const Book& book) {
  Diagnostics diags;
  CompiledEpisode ep;
  CompileEpisode(script, "x.story", book, ep, diags);
  CheckEpisode(ep, book, FlagsSetBy(ep.episode), diags);
  (void)EpisodeGraphDot(ep, book, "x");
  (void)FormatStats(ComputeStats(ep.episode), "x");
  (void)DecompileEpisode(ep.episode, book, ep.episodeNumber);
  for (const auto& d : diags.Items()) (void)FormatDiagnostic(d);
}

}  // namespace ink::script::test
