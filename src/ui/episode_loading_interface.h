#pragma once
// The episode loading screen's filler, on both layouts of that screen: the book's cover and its
// blurred copy, the episode label and the chapter's description. UIManager calls it on every
// show and hide of the screen.

#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "ui/menu_widgets.h"

namespace ink {

class EpisodeReader;
class GameManager;
struct Image;
struct Text;

class EpisodeLoadingInterface : public Behaviour {
 public:
  Image* episodeImage = nullptr;
  Image* episodeImageBackground = nullptr;
  Text* chapterText = nullptr;
  Text* chapterDescriptionText = nullptr;
  // The first book's chapter descriptions, element k-1 for chapter k.
  std::vector<std::string> velmoraDescriptions;
  // The second book's, as the book overview carries them (the same list on both layouts); when
  // not wired, the phone overview's of the screen manager.
  const std::vector<std::string>* zenquilDescriptions = nullptr;
  CaptionFit descriptionFit;
  EpisodeReader* episodeReader = nullptr;
  GameManager* gameManager = nullptr;

  // The last label given, e.g. "Episode 3".
  std::string chapterTitle;

  virtual void SetEpisodeLoadingElements(const std::string& label);
};

}  // namespace ink
