#pragma once
// The one progress bar of the game: the loading screens, bundle downloads, point meters and
// statistics bars. The fill of the top image is the progress; an optional label shows it as a
// whole percentage and an optional marker rides on the end of the fill.

#include "engine/behaviour.h"
#include "engine/routine.h"

namespace ink {

class Node;
struct Image;
struct Text;

class UILoadingBar : public Behaviour {
 public:
  Image* image_progress_back = nullptr;
  Image* image_progress_top = nullptr;
  Text* text_progress_value = nullptr;  // optional
  float progress_value = 0;
  bool shouldUpdatePercentagePip = false;
  Node* percentagePanel = nullptr;

  void SetLoadingProgress(float f);
  void UpdateUI();
  // Grows the bar from 0 to its current value in `duration` seconds of game time.
  Routine ScoreUpdater(float duration);

 protected:
  void OnEnable() override { UpdateUI(); }
};

// progress 0..1 as the label shows it: rounded to a whole percent, then "%" ("{0:0}%").
void FormatPercent(float progress, char (&out)[16]);

}  // namespace ink
