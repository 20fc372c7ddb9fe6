#pragma once
// The first-run popup queue: popups that must not overlap wait here and are shown one at a
// time, oldest first. The queue stays closed until the start-up sequence opens it, 3 seconds of
// real time after the menu bundle's URL is known.
//
// Main thread only. Shows and hides go through UIManager. The popups' own buttons, the daily
// ticket and the tutorial's first-open step come with the home shell; this class keeps the
// queue and its opening.

#include <vector>

#include "core/screens.h"
#include "core/services.h"
#include "engine/behaviour.h"

namespace ink {

class GameManager;

class ModalManager : public Behaviour {
 public:
  static ModalManager* Instance;

  explicit ModalManager(const Services& services);
  ~ModalManager() override;

  std::vector<Screens> modalsToPop;
  Screens currentModal = Screens::None;
  bool isModalActive = false;
  bool isAllowedToShowModals = false;
  GameManager* gameManager = nullptr;

  // Appends the popup unless it is already waiting.
  void AddModalsToPop(Screens screenToAdd);
  // Opens the queue and queues the terms and attention popups that have not been accepted.
  void AllowModal();
  void ShowNextModal();
  void ConfirmModal();
  void DenyModal();

 protected:
  void Awake() override;
  void Update() override;

 private:
  void RefreshUpdate();
  Services services_;
};

}  // namespace ink
