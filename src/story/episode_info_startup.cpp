/*
 * Drives an episode bundle from raw text to a playing story. Awake starts a routine that parses
 * both JSON texts into the shared EpisodeInfo, indexes its images and then starts a second
 * routine. That one offers the same record to the reader, so parsing has to come first. Playback
 * opens through the UI manager, or directly on the reader when a start element is set or no UI
 * manager exists.
 */
#include "story/episode_info_startup.h"

#include <charconv>

#include "core/game_manager.h"
#include "engine/log.h"
#include "story/episode_reader.h"
#include "ui/ui_manager.h"

namespace ink {

EpisodeInfoObject::EpisodeInfoObject(std::shared_ptr<EpisodeInfo> info) : info_(std::move(info)) {
  // StartUp dereferences info_ unchecked, so a null argument becomes an empty record here.
  if (!info_) info_ = std::make_shared<EpisodeInfo>();
}

void EpisodeInfoObject::Awake() {
  StartRoutine(StartUp());
}

void EpisodeInfoObject::IndexSprites(EpisodeInfo& info) {
  for (const auto& image : info.spriteImport) {
    if (!image || image->name.empty()) continue;
    int id = 0;
    const char* first = image->name.data();
    const char* last = first + image->name.size();
    auto [ptr, ec] = std::from_chars(first, last, id);
    // The whole name must be consumed: "12" gives 12, while "12b" stops at the b and is skipped.
    if (ec != std::errc() || ptr != last) continue;
    info.sprites.emplace(id, image);  // keeps the first image of an id
  }
}

Routine EpisodeInfoObject::StartUp() {
  std::string why;
  if (!FromJsonText(info_->episode_json, info_->episode, &why))
    LogError("Episode file does not parse: " + why);
  co_await NextFrame();
  if (!FromJsonText(info_->character_json, info_->characterList, &why))
    LogError("Character file does not parse: " + why);
  co_await NextFrame();
  IndexSprites(*info_);
  co_await NextFrame();
  PlayEpisode();
}

void EpisodeInfoObject::PlayEpisode() {
  StartRoutine(PlayEpisodeAsync());
}

Routine EpisodeInfoObject::PlayEpisodeAsync() {
  for (int tries = 10; tries > 0; --tries) {
    if (EpisodeReader::Instance) {
      Log("Sending Info to Reader");
      EpisodeReader::Instance->StartReadingStory(info_);
      handedOver_ = true;
      break;
    }
    // No wait follows the last try, so ten tries span at most nine waits, 18 seconds.
    if (tries > 1) co_await WaitSeconds(2.0);
  }
  co_await NextFrame();
  Log("Start Episode");
  co_await WaitSeconds(1.0);
  started_ = true;
  EpisodeReader* r = EpisodeReader::Instance;
  UIManager* m = GameManager::Instance ? GameManager::Instance->userInterfaceManager : nullptr;
  // A start element needs a reader that took the episode, since PlayFrom only logs an error
  // without one.
  if (r && handedOver_ && startAtElement >= 0) {
    r->PlayFrom(startAtElement);
    if (m) m->StartRoutine(m->HideLoadingAfter());
  } else if (m) {
    m->StartEpisode();
  } else if (r && handedOver_) {
    r->PlayEpisode();
  }
}

}  // namespace ink
