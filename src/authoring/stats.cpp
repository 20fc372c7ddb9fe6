/*
 * Counts the elements, words and choices of an episode and lays the figures out as a printable
 * summary with an estimated reading time. ComputeStats makes the figures for one episode, AddStats
 * folds one set into another, and FormatStats prints either. Nothing is kept between calls.
 */
#include "authoring/stats.h"

#include <cstdio>

#include "authoring/element_kinds.h"

namespace ink::script {

namespace {
int CountWords(std::string_view s) {
  int words = 0;
  bool in = false;
  for (char c : s) {
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    // A word counts at its first byte, where a blank (or the start) gives way to text, so runs of
    // blanks add nothing: "a  b" is 2.
    if (!blank && !in) ++words;
    in = !blank;
  }
  return words;
}
}  // namespace

EpisodeStats ComputeStats(const JSON_Episode& episode) {
  EpisodeStats s;
  s.elements = static_cast<int>(episode.elements.size());
  for (const auto& e : episode.elements) {
    ++s.perType[e.type];
    if (e.content) s.words += CountWords(*e.content);
    if (e.salecopy) s.words += CountWords(*e.salecopy);
    for (const auto& c : e.choices) s.words += CountWords(c);
    s.options += static_cast<int>(e.choices.size());
    if (!e.choices.empty()) ++s.choicePoints;
  }
  // 400 words and 6 choice points give 400 / 200 + 6 * 4 / 60 = 2.4 minutes.
  s.readingMinutes = s.words / kWordsPerMinute + s.choicePoints * kSecondsPerChoice / 60.0;
  return s;
}

void AddStats(EpisodeStats& total, const EpisodeStats& more) {
  total.elements += more.elements;
  for (auto [t, n] : more.perType) total.perType[t] += n;
  total.words += more.words;
  total.options += more.options;
  total.choicePoints += more.choicePoints;
  total.readingMinutes += more.readingMinutes;
}

std::string FormatStats(const EpisodeStats& s, const std::string& title) {
  std::string out = title + "\n";
  char buf[160];
  std::snprintf(buf, sizeof buf, "  elements      %d\n", s.elements);
  out += buf;
  for (auto [type, n] : s.perType) {
    std::snprintf(buf, sizeof buf, "    %2d %-18s %d\n", type,
                  std::string(ElementKindName(type)).c_str(), n);
    out += buf;
  }
  std::snprintf(buf, sizeof buf,
                "  words         %d\n  options       %d (at %d choices)\n"
                "  reading time  about %.1f min\n",
                s.words, s.options, s.choicePoints, s.readingMinutes);
  out += buf;
  return out;
}

}  // namespace ink::script
