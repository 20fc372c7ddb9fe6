/*
 * Runs a first-in, first-out queue of popups with two flags: one says the queue is open, the other
 * that a popup is up. Queueing, opening and releasing end in RefreshUpdate, which asks for the
 * per-frame Update just while something can be shown; Update then lets ShowNextModal put up the
 * front entry. That entry stays in the queue until ConfirmModal erases it, so queueing the same
 * popup again meanwhile adds nothing. The button handlers write their answer to the settings store
 * first and release the queue afterwards.
 */
#include "ui/modal_manager.h"

#include <algorithm>

#include "content/menu_downloader.h"
#include "core/calendar_day.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "engine/log.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "stats/ftue_manager.h"
#include "story/save_manager.h"
#include "ui/menu_widgets.h"
#include "ui/ui_manager.h"

namespace ink {

ModalManager* ModalManager::Instance = nullptr;

ModalManager::ModalManager(const Services& services) : services_(services) {
  Instance = this;
}

ModalManager::~ModalManager() {
  // A newer manager may already have taken Instance over, so only the current holder clears it.
  if (Instance == this) Instance = nullptr;
}

void ModalManager::Awake() {
  if (!gameManager) gameManager = GameManager::Instance;
}

void ModalManager::RefreshUpdate() {
  // Only a waiting popup needs the per-frame look, so an idle queue lets the loop sleep.
  SetNeedsUpdate(isAllowedToShowModals && !isModalActive && !modalsToPop.empty());
}

void ModalManager::AddModalsToPop(Screens screenToAdd) {
  if (std::find(modalsToPop.begin(), modalsToPop.end(), screenToAdd) == modalsToPop.end())
    modalsToPop.push_back(screenToAdd);
  RefreshUpdate();
}

void ModalManager::AllowModal() {
  isAllowedToShowModals = true;
  // Comes before the settings check, whose early return would otherwise leave popups queued before
  // the opening without an Update to show them.
  RefreshUpdate();
  if (!services_.settings) {
    LogError("ModalManager: no settings store to read the accepted popups from");
    return;
  }
  // Only a stored 1 counts as accepted, so a popup answered with no (stored 0) is queued again at
  // the next call.
  const bool terms = keys::Read(*services_.settings, keys::kHasSeenTerms) == 1;
  const bool attention = keys::Read(*services_.settings, keys::kHasSeenAttention) == 1;
  if (!terms) AddModalsToPop(Screens::TermsPopup);
  if (!attention) AddModalsToPop(Screens::AttentionPopup);
  if (terms && attention) {
    if (MenuDownloader* md = Downloader())
      md->ModalsAreHere();
    else
      LogError("ModalManager: no menu downloader to take the loading screen away");
  }
  FTUEManager* ftue = FTUEManager::Instance;
  if (ftue && ftue->IsThisFirstTimeOpen()) {
    if (gameManager) gameManager->IsEnteringInkvale = false;
    ftue->InitiateFirstTimeOpenGame();
  }
  RefreshUpdate();
}

MenuDownloader* ModalManager::Downloader() const {
  // The downloader wired to the game manager wins over the singleton. Either may be missing, so
  // callers test the result for null.
  if (gameManager && gameManager->menuDownloader) return gameManager->menuDownloader;
  return MenuDownloader::Instance;
}

void ModalManager::Update() {
  if (isAllowedToShowModals && !isModalActive && !modalsToPop.empty()) ShowNextModal();
}

void ModalManager::ShowNextModal() {
  if (modalsToPop.empty()) return;
  // Closes the gate in Update: the next popup waits until ConfirmModal clears the flag. The front
  // entry is copied here, not popped.
  isModalActive = true;
  currentModal = modalsToPop.front();
  UIManager* ui = gameManager ? gameManager->userInterfaceManager : nullptr;
  if (ui) {
    ui->ShowScreen(currentModal, 0);
  } else {
    LogError("ModalManager: no UIManager to show the popup");
  }
  if (MenuDownloader* md = Downloader()) md->ModalsAreHere();
  RefreshUpdate();
}

void ModalManager::ConfirmModal() {
  UIManager* ui = gameManager ? gameManager->userInterfaceManager : nullptr;
  if (ui && currentModal != Screens::None) ui->HideScreen(currentModal, 0);
  // Erases by value: with terms and attention queued and terms showing, attention stays and comes
  // up at the next Update. For a popup shown outside the queue currentModal is None, which matches
  // no waiting popup.
  modalsToPop.erase(std::remove(modalsToPop.begin(), modalsToPop.end(), currentModal),
                    modalsToPop.end());
  isModalActive = false;
  // Reset last, because the hide and the erase above both read it.
  currentModal = Screens::None;
  RefreshUpdate();
}

// A refusal releases the queue exactly as an acceptance does; the two answers differ only in the
// value stored beforehand.
void ModalManager::DenyModal() {
  ConfirmModal();
}

void ModalManager::ConfirmTerms(bool b) {
  if (services_.settings) keys::Write(*services_.settings, keys::kHasSeenTerms, b ? 1 : 0);
  b ? ConfirmModal() : DenyModal();
}

void ModalManager::ConfirmAttention(bool b) {
  if (services_.settings) keys::Write(*services_.settings, keys::kHasSeenAttention, b ? 1 : 0);
  b ? ConfirmModal() : DenyModal();
}

void ModalManager::ConfirmTriggerWarning(bool b) {
  if (services_.settings) keys::Write(*services_.settings, keys::kHasSeenTriggerWarning, b ? 1 : 0);
  b ? ConfirmModal() : DenyModal();
}

void ModalManager::PickUpTicket() {
  if (services_.settings && services_.clock)
    keys::Write(*services_.settings, keys::kHasGotDailyTicket, days::Today(*services_.clock));
  else
    LogError("ModalManager: no settings store or clock to record the daily ticket");
  // Set before the top bar is refreshed and the data saved, so both run with the ticket already
  // held.
  if (gameManager) gameManager->freeTicket = true;
  ConfirmModal();
  if (gameManager && gameManager->menuController) gameManager->menuController->UpdateCurrencyUI();
  SaveManager* save =
      gameManager && gameManager->saveManager ? gameManager->saveManager : SaveManager::Instance;
  if (save)
    save->SaveAllData();
  else
    LogError("ModalManager: no save manager; the daily ticket is not saved");
  isModalActive = false;
  RefreshUpdate();
}

}  // namespace ink
