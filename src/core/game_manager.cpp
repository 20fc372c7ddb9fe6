/*
 * Publishes the shared manager instance and runs the story's background sound. ToggleAudioGameplay
 * ties the current book, the stored sound setting and the audio player together, and
 * backgroundFor_ remembers the book last handled so that its tracks are not loaded again on each
 * start.
 */
#include "core/game_manager.h"

#include <string>

#include "core/settings_keys.h"
#include "engine/log.h"
#include "engine/node.h"
#include "platform/audio.h"
#include "platform/settings_store.h"
#include "story/episode_reader.h"

namespace ink {

GameManager* GameManager::Instance = nullptr;

GameManager::GameManager(const Services& services)
    : audioSourceComponent(services.audio), services_(services) {
  if (Instance && Instance != this) LogWarning("GM: a second GameManager replaces the first");
  Instance = this;
}

GameManager::~GameManager() {
  // After a replacement, the older object's end leaves the newer Instance in place.
  if (Instance == this) Instance = nullptr;
}

void GameManager::UserIsLoggedIn(std::string_view uid) {
  std::string line = "GM:UserIsLoggedIn UID:";
  line += uid;
  Log(line);
}

void GameManager::SetMusicOn(bool b) {
  // Only the flag changes; ToggleAudioGameplay goes by the stored setting instead.
  isSoundOn = b;
}

void GameManager::ToggleAudioGameplay(bool state) {
  if (!audioSourceComponent) {
    LogError("GM: ToggleAudioGameplay without an audio source");
    return;
  }
  if (!state) {
    audioSourceComponent->StopBackground();
    return;
  }
  // Each book has its own sound; it is loaded when that book's reading starts.
  if (episodeReader && episodeReader->CurrentStoryId &&
      *episodeReader->CurrentStoryId != backgroundFor_) {
    // Recorded before the files are looked up, so a book without sound is warned about once and
    // not on every start.
    backgroundFor_ = *episodeReader->CurrentStoryId;
    const std::vector<std::filesystem::path> files = BookSoundFiles(backgroundFor_);
    if (files.empty())
      LogWarning("GM: no background sound for " + backgroundFor_);
    else
      audioSourceComponent->LoadBackgroundTracks(files);
  }
  // Absent means on; anything stored other than 1 (0, or a stray string) means off.
  const SettingsStore* store = services_.settings;
  const std::string_view key = keys::kEnableSound.name;
  // HasKey is asked first, because the 0 that GetInt falls back to would read as off.
  const bool soundEnabled = !store || !store->HasKey(key) || store->GetInt(key, 0) == 1;
  if (!store) LogError("GM: no settings store; treating sound as enabled");
  if (soundEnabled) audioSourceComponent->PlayBackground();
}

void GameManager::DelayInactivity() {
  // Refills the full 20 seconds and takes down the inactivity screen if it is up.
  inactiveScreenCounter = kInactivityAllowanceSeconds;
  if (inactiveScreen) inactiveScreen->SetActive(false);
}

}  // namespace ink
