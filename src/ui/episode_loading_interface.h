#pragma once
// The episode loading screen's filler, on both layouts of that screen. UIManager calls it on
// every show and hide of the screen; the covers and chapter descriptions come with the loading
// screen itself, which overrides SetEpisodeLoadingElements.

#include <string>

#include "engine/behaviour.h"

namespace ink {

class EpisodeLoadingInterface : public Behaviour {
 public:
  // The last label given, e.g. "Episode 3".
  std::string chapterTitle;

  virtual void SetEpisodeLoadingElements(const std::string& label) { chapterTitle = label; }
};

}  // namespace ink
