#pragma once
// Episode statistics: elements per kind, words, options and an estimated reading time.

#include <map>
#include <string>

#include "story/story_records.h"

namespace ink::script {

struct EpisodeStats {
  int elements = 0;
  std::map<int, int> perType;  // element type to count
  int words = 0;               // lines, options, captions and sales texts
  int options = 0;
  int choicePoints = 0;  // elements that offer options
  double readingMinutes = 0;
};

// Reading speed for the estimate, and the pause a player takes at each choice.
inline constexpr double kWordsPerMinute = 200.0;
inline constexpr double kSecondsPerChoice = 4.0;

EpisodeStats ComputeStats(const JSON_Episode& episode);
void AddStats(EpisodeStats& total, const EpisodeStats& more);
std::string FormatStats(const EpisodeStats& stats, const std::string& title);

}  // namespace ink::script
