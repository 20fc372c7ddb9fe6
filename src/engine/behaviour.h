#pragma once
// Game classes that live on the scene (managers, screens) derive from Behaviour.
//
// Lifecycle: constructed when added to a node; Awake() on its first activation (set-up that runs
// once); OnEnable() on every activation and OnDisable() on every deactivation; Update() every
// frame while active, for behaviours that asked for it with SetNeedsUpdate(true); OnDestroy()
// when its node goes. Deactivating the node stops the routines this behaviour started.

#include "engine/routine.h"
#include "engine/time.h"

namespace ink {

class Node;
class Scene;

class Behaviour {
 public:
  Behaviour() = default;
  virtual ~Behaviour();
  Behaviour(const Behaviour&) = delete;
  Behaviour& operator=(const Behaviour&) = delete;

  // Valid once attached: from Awake on, not in the constructor.
  Node& node() const { return *node_; }
  Scene& scene() const;
  const Time& time() const;
  bool isActiveAndEnabled() const;

  // Runs the routine at once up to its first wait; refused (and logged) while inactive or before
  // the behaviour is on a node (in its constructor). Returns 0 when refused.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Update() {}
  virtual void OnDestroy() {}
  void SetNeedsUpdate(bool needs);

 private:
  friend class Node;
  friend class Scene;
  Node* node_ = nullptr;
  bool awoken_ = false;
  bool enabledNow_ = false;
  bool needsUpdate_ = false;
  bool inUpdateList_ = false;
};

}  // namespace ink
