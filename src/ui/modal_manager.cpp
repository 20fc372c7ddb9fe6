#include "ui/modal_manager.h"

#include <algorithm>

#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "engine/log.h"
#include "platform/settings_store.h"
#include "ui/ui_manager.h"

namespace ink {

ModalManager* ModalManager::Instance = nullptr;

ModalManager::ModalManager(const Services& services) : services_(services) {
  Instance = this;
}

ModalManager::~ModalManager() {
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
  RefreshUpdate();
  if (!services_.settings) {
    LogError("ModalManager: no settings store to read the accepted popups from");
    return;
  }
  if (keys::Read(*services_.settings, keys::kHasSeenTerms) != 1)
    AddModalsToPop(Screens::TermsPopup);
  if (keys::Read(*services_.settings, keys::kHasSeenAttention) != 1)
    AddModalsToPop(Screens::AttentionPopup);
  RefreshUpdate();
}

void ModalManager::Update() {
  if (isAllowedToShowModals && !isModalActive && !modalsToPop.empty()) ShowNextModal();
}

void ModalManager::ShowNextModal() {
  if (modalsToPop.empty()) return;
  isModalActive = true;
  currentModal = modalsToPop.front();
  UIManager* ui = gameManager ? gameManager->userInterfaceManager : nullptr;
  if (ui) {
    ui->ShowScreen(currentModal, 0);
  } else {
    LogError("ModalManager: no UIManager to show the popup");
  }
  RefreshUpdate();
}

void ModalManager::ConfirmModal() {
  UIManager* ui = gameManager ? gameManager->userInterfaceManager : nullptr;
  if (ui && currentModal != Screens::None) ui->HideScreen(currentModal, 0);
  modalsToPop.erase(std::remove(modalsToPop.begin(), modalsToPop.end(), currentModal),
                    modalsToPop.end());
  isModalActive = false;
  currentModal = Screens::None;
  RefreshUpdate();
}

void ModalManager::DenyModal() {
  ConfirmModal();
}

}  // namespace ink
