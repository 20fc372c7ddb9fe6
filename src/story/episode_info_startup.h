#pragma once
// The object an episode bundle becomes: it owns the EpisodeInfo and runs its start-up once,
// one step per frame (episode file, character file, image index), then hands the episode to
// the reader (up to ten tries two seconds apart) and starts it.
//
// Failure policy: a file that does not parse logs one error line naming the file and leaves
// that record empty; the episode is still handed over, and an empty episode plays nothing.
// Images whose name is not a decimal id are skipped; of two images with one id the first wins.

#include <memory>
#include <string>

#include "engine/behaviour.h"
#include "engine/routine.h"
#include "story/story_records.h"

namespace ink {

class EpisodeInfoObject : public Behaviour {
 public:
  explicit EpisodeInfoObject(std::shared_ptr<EpisodeInfo> info);

  const std::shared_ptr<EpisodeInfo>& info() const { return info_; }
  // The start-up has finished its three steps and handed the episode over (or given up).
  bool started() const { return started_; }
  bool handedOver() const { return handedOver_; }

  // When 0 or more, the reader starts at this element instead of resuming (authors' --node).
  int startAtElement = -1;

  void PlayEpisode();
  Routine PlayEpisodeAsync();

  // The image index of the start-up, on its own: first image of an id wins, names that are not
  // a whole decimal number are skipped.
  static void IndexSprites(EpisodeInfo& info);

 protected:
  void Awake() override;

 private:
  Routine StartUp();
  std::shared_ptr<EpisodeInfo> info_;
  bool started_ = false;
  bool handedOver_ = false;
};

}  // namespace ink
