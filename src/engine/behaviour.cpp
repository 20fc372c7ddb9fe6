/*
 * Forwards a behaviour's requests to the scene of its node: routines go to that scene's scheduler
 * with this behaviour as owner, and per-frame updates to its update list. node_ is null until
 * attachment, so the routine and update calls check it, while scene() and time() do not.
 */
#include "engine/behaviour.h"

#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace ink {

Behaviour::~Behaviour() = default;

Scene& Behaviour::scene() const {
  return *node_->scene();
}

const Time& Behaviour::time() const {
  return node_->scene()->time();
}

bool Behaviour::isActiveAndEnabled() const {
  return node_ && node_->activeInHierarchy();
}

RoutineId Behaviour::StartRoutine(Routine routine) {
  if (!node_) {
    // Behaviours are built before they are attached, so a constructor cannot start one.
    LogError(
        "a routine was not started because its behaviour is not on a node yet; start it "
        "from Awake or OnEnable");
    return 0;
  }
  if (!isActiveAndEnabled()) {
    LogWarning("a routine was not started because its node '" + node_->Path() + "' is inactive");
    return 0;
  }
  return scene().scheduler().Start(std::move(routine), this);
}

void Behaviour::StopRoutine(RoutineId id) {
  if (node_) scene().scheduler().Stop(id);
}

void Behaviour::StopAllRoutines() {
  if (node_) scene().scheduler().StopAllOwnedBy(this);
}

void Behaviour::SetNeedsUpdate(bool needs) {
  // The wish is stored even when it cannot take effect yet: registering needs a node and
  // enabledNow_, unregistering only a node.
  needsUpdate_ = needs;
  if (!node_) return;
  if (needs && enabledNow_) scene().RegisterUpdate(this);
  if (!needs) scene().UnregisterUpdate(this);
}

}  // namespace ink
