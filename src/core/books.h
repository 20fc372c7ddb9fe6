#pragma once
// The two built-in books are told apart everywhere by their title.

#include <string_view>

namespace ink {

inline constexpr std::string_view kFirstBookTitle = "Velmora";
inline constexpr std::string_view kSecondBookTitle = "Zenquil";

// What the reader exposes of its per-book chapter state. The reader implements it; screens that
// only need "which chapter are we on" depend on this instead of the whole reader.
class ReaderChapterState {
 public:
  virtual ~ReaderChapterState() = default;
  virtual std::string_view CurrentStoryId() const = 0;
  virtual int CurrentChapterVlm() const = 0;
  virtual int CurrentChapterZql() const = 0;
};

// currentChapterVlm when the current story is the first book, else currentChapterZql.
inline int CurrentChapterOfCurrentBook(const ReaderChapterState& reader) {
  return reader.CurrentStoryId() == kFirstBookTitle ? reader.CurrentChapterVlm()
                                                    : reader.CurrentChapterZql();
}

}  // namespace ink
