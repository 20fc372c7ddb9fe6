#pragma once
// The first-run popup queue: popups that must not overlap wait here and are shown one at a
// time, oldest first. The queue stays closed until the start-up sequence opens it, 3 seconds of
// real time after the menu bundle's URL is known.
//
// Main thread only. Shows and hides go through UIManager; the popups' buttons (UIManager's
// ModalTerms, ModalAttention, ModalTriggerWarning, DailyTicket) store the answer here and release
// the queue. The answer itself lives only in the settings store.

#include <vector>

#include "core/screens.h"
#include "core/services.h"
#include "engine/behaviour.h"

namespace ink {

class GameManager;
class MenuDownloader;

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
  // Opens the queue and queues the terms and attention popups that have not been accepted; on
  // the first opening the tutorial queues the trigger warning. With nothing to accept, the
  // loading screen is told at once.
  void AllowModal();
  void ShowNextModal();
  // Both take the popup on screen down and out of the queue; a popup shown outside the queue
  // only clears the active flag.
  void ConfirmModal();
  void DenyModal();
  // Store the answer (1 accepted, 0 not), then confirm or deny.
  void ConfirmTerms(bool b);
  void ConfirmAttention(bool b);
  void ConfirmTriggerWarning(bool b);
  // Takes the daily free ticket: stores today's UTC day, sets the free-ticket flag, confirms,
  // refreshes the top bar and saves.
  void PickUpTicket();

 protected:
  void Awake() override;
  void Update() override;

 private:
  void RefreshUpdate();
  MenuDownloader* Downloader() const;
  Services services_;
};

}  // namespace ink
