#pragma once
// Marks the root node of a screen with its id. It does nothing on activation: the screen's own
// controllers do the work; UIManager just finds the node by id.

#include "core/screens.h"
#include "engine/behaviour.h"

namespace ink {

class ScreenHandler : public Behaviour {
 public:
  explicit ScreenHandler(Screens type = Screens::None) : screenType(type) {}

  Screens screenType;
  Screens GetScreenType() const { return screenType; }
};

}  // namespace ink
