#pragma once
// Shared helpers of the story script tests.

#include <fstream>
#include <sstream>
#include <string>

#include "story/script/book.h"
#include "story/script/checker.h"
#include "story/script/compiler.h"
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

}  // namespace ink::script::test
