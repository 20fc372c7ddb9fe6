#pragma once
// Small null-safe helpers the scene screens share: the design's references may be missing in a
// template, and a missing one must never stop the story.

#include <string>
#include <string_view>

#include "core/game_manager.h"
#include "engine/node.h"
#include "story/episode_reader.h"
#include "ui/ui_manager.h"

namespace ink::screens {

inline void SetActive(Node* n, bool on) {
  if (n) n->SetActive(on);
}

inline void SetText(Node* n, std::string_view s) {
  if (n && n->text()) n->text()->text = std::string(s);
}

inline std::string GetText(const Node* n) {
  return n && n->text() ? n->text()->text : std::string();
}

inline void SetAlpha(Node* n, float a) {
  if (n) n->AddAlphaGroup().alpha = a;
}

inline EpisodeReader* ReaderOr(EpisodeReader* wired) {
  if (wired) return wired;
  if (GameManager::Instance && GameManager::Instance->episodeReader)
    return GameManager::Instance->episodeReader;
  return EpisodeReader::Instance;
}

inline UIManager* UiOr(UIManager* wired) {
  if (wired) return wired;
  return GameManager::Instance ? GameManager::Instance->userInterfaceManager : nullptr;
}

// The character's "name surname" from the current book's list; empty for an index outside it.
inline std::string FullNameOf(const EpisodeReader* r, int character) {
  if (!r || character < 0) return {};
  const auto& list = r->currentCharacters();
  if (static_cast<size_t>(character) >= list.size()) return {};
  return list[static_cast<size_t>(character)].name + " " +
         list[static_cast<size_t>(character)].surname;
}

inline std::string NameOf(const std::vector<CharacterJSON>& list, int character) {
  if (character < 0 || static_cast<size_t>(character) >= list.size()) return {};
  return list[static_cast<size_t>(character)].name;
}

// Shows a screen at once and through the screen manager (so it is listed), and adds it to the
// reader's screens to close after the next element.
inline void ShowAndList(UIManager* ui, EpisodeReader* r, Screens s, bool onlyWhenUnlisted) {
  if (r && onlyWhenUnlisted) {
    for (Screens x : r->screensToTurnOffAfterNext)
      if (x == s) return;
  }
  if (ui) {
    ui->ToggleScreenHandler(s, true);
    ui->ShowScreen(s, 0);
  }
  if (r) {
    bool listed = false;
    for (Screens x : r->screensToTurnOffAfterNext) listed = listed || x == s;
    if (!listed) r->screensToTurnOffAfterNext.push_back(s);
  }
}

}  // namespace ink::screens
