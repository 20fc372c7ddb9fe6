#pragma once
// A debug panel for testing the end of an episode without reading it: its buttons move the
// reader close to the end of the current chapter. Only built with --debug, on the log console's
// panel, so it is never in a normal player's way.

#include <string>
#include <string_view>

#include "engine/behaviour.h"

namespace ink {

class Node;
struct Text;
class EpisodeReader;

class DebugEpisodeInput : public Behaviour {
 public:
  static DebugEpisodeInput* Instance;

  DebugEpisodeInput();
  ~DebugEpisodeInput() override;

  Text* debugText = nullptr;
  // The reader to move; EpisodeReader::Instance when not set.
  EpisodeReader* reader = nullptr;

  void UpdateDebugText(std::string_view newText);
  void AlmostSkipEpisode();
  void EpisodeOneSkip();

  // The element index AlmostSkipEpisode sets for a chapter (same table for both books).
  static int AlmostSkipIndex(int chapter);
  // How many elements before the episode's end the skips land at the latest.
  static constexpr int kElementsBeforeTheEnd = 5;
  static int NearTheEnd(const EpisodeReader& r, int index);

  // Builds the panel's buttons and text line under parent (the console panel).
  void BuildPanel(Node& parent);

 private:
  EpisodeReader* Reader() const;
};

}  // namespace ink
