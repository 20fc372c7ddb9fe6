/*
 * Plays background tracks and short effects through SDL_mixer, with one mutex guarding the state
 * that callers share with a sequencer thread. Loading fills the track list, and either loading or
 * PlayBackground starts the music once the state says playing; the sequencer then looks for a
 * finished track and starts the next. Without a device there is no sequencer and no mixer object,
 * but the loaded, playing and count fields still follow the calls. Effects are cached by name on
 * first use, and so are failed lookups.
 */
#include "platform/audio.h"

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/core.h>

#include "engine/log.h"

namespace ink {

namespace {

// Content and callers give effect and book names: plain words only, so they name files in the
// sounds folder and nothing else.
bool PlainName(std::string_view name, bool allowDash) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    // The cast is needed because isalnum is undefined for a negative char. Dots and slashes fail
    // the test, so a name cannot bring its own path or extension.
    if (!std::isalnum(static_cast<unsigned char>(c)) && !(allowDash && c == '-')) return false;
  }
  return true;
}

}  // namespace

struct AudioPlayer::Impl {
  // Opening has two stages: the subsystem can be up although the mixer failed to open, and the
  // destructor undoes only the stages that were reached.
  bool sdlAudio = false;
  // Written only in the constructor, before the sequencer starts, which is why HasDevice reads it
  // without the lock.
  bool device = false;
  // The main thread and the sequencer, which starts the next track when one ends.
  mutable std::mutex m;
  std::condition_variable wake;
  std::thread sequencer;
  bool quit = false;
  std::vector<Mix_Music*> tracks;
  // StopBackground leaves this alone, so the next PlayBackground starts the same track from its
  // beginning; only FreeTracks resets it.
  int track = 0;
  bool loaded = false;  // also without a device, so the game sees the same state
  int loadedCount = 0;
  bool playing = false;
  bool outputEnabled = true;
  std::filesystem::path effectsFolder;
  // A null chunk means the file was found but there is no device: the effect is counted and
  // nothing sounds.
  std::map<std::string, Mix_Chunk*, std::less<>> effects;
  std::set<std::string, std::less<>> missingEffects;
  std::map<std::string, int, std::less<>> effectCounts;

  // Muting sets volumes to zero and leaves the music running, so switching output on again picks
  // it up mid-track. Channel -1 addresses all effect channels, which get three quarters of full
  // volume: 128 * 3 / 4 = 96.
  void ApplyVolume() const {
    if (!device) return;
    Mix_VolumeMusic(outputEnabled ? MIX_MAX_VOLUME : 0);
    Mix_Volume(-1, outputEnabled ? MIX_MAX_VOLUME * 3 / 4 : 0);
  }
  void Start() const {
    if (!device || tracks.empty()) return;
    // One track loops for good; several play once each and the sequencer moves on.
    const int loops = tracks.size() > 1 ? 1 : -1;
    if (Mix_PlayMusic(tracks[static_cast<size_t>(track)], loops) != 0) {
      LogError(fmt::format("Audio: cannot play the background sound: {}", Mix_GetError()));
    }
  }
  // Playback halts before the tracks are freed, and the index goes back to 0 so that it cannot
  // point past the end of a shorter new list.
  void FreeTracks() {
    if (!tracks.empty()) Mix_HaltMusic();
    for (Mix_Music* t : tracks) Mix_FreeMusic(t);
    tracks.clear();
    track = 0;
  }
  // Looks four times a second while several tracks play; sleeps otherwise.
  void Sequence() {
    std::unique_lock lock(m);
    while (!quit) {
      if (!playing || tracks.size() < 2) {
        // A bare wait is enough, since a spurious wake only goes round the loop and tests the
        // state again.
        wake.wait(lock);
        continue;
      }
      wake.wait_for(lock, std::chrono::milliseconds(250));
      // The wait released the lock, so everything is tested again. A track that failed to start
      // also counts as not playing and is passed over at the next look. With three tracks, index 2
      // is followed by (2 + 1) % 3 = 0.
      if (quit || !playing || tracks.size() < 2 || Mix_PlayingMusic()) continue;
      track = (track + 1) % static_cast<int>(tracks.size());
      Start();
    }
  }
};

AudioPlayer::AudioPlayer() : impl_(std::make_unique<Impl>()) {
  // Both SDL and the mixer count opens, so several players over a run are fine.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogError(fmt::format("Audio: no audio device ({}); sound is off", SDL_GetError()));
    return;
  }
  impl_->sdlAudio = true;
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    LogError(fmt::format("Audio: cannot open the audio device ({}); sound is off", Mix_GetError()));
    return;
  }
  impl_->device = true;
  impl_->ApplyVolume();
  // Started last, when the device state is final. The raw pointer stays valid because the
  // destructor joins the thread before impl_ is released.
  impl_->sequencer = std::thread([s = impl_.get()] { s->Sequence(); });
}

AudioPlayer::~AudioPlayer() {
  Impl& s = *impl_;
  if (s.sequencer.joinable()) {
    {
      std::lock_guard lock(s.m);
      // Set under the lock: otherwise the sequencer could test quit, miss the notify, then sleep
      // for good and hang the join.
      s.quit = true;
    }
    s.wake.notify_all();
    s.sequencer.join();
  }
  if (s.device) {
    // Channels stop before their chunks are freed, and tracks and chunks are freed while the mixer
    // is still open.
    Mix_HaltChannel(-1);
    s.FreeTracks();
    for (auto& [name, chunk] : s.effects) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
  }
  if (s.sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioPlayer::LoadBackground(const std::filesystem::path& file) {
  return LoadBackgroundTracks({file});
}

bool AudioPlayer::LoadBackgroundTracks(const std::vector<std::filesystem::path>& files) {
  Impl& s = *impl_;
  std::unique_lock lock(s.m);
  if (s.device) s.FreeTracks();
  s.loaded = false;
  s.loadedCount = 0;
  for (const auto& file : files) {
    if (!s.device) {
      // Without a device only readability is checked, so a file in a format the mixer would reject
      // still counts as loaded here.
      std::ifstream probe(file, std::ios::binary);
      if (!probe) {
        LogError(fmt::format("Audio: cannot load {}: cannot read the file", file.string()));
        continue;
      }
      ++s.loadedCount;
      continue;
    }
    Mix_Music* music = Mix_LoadMUS(file.c_str());
    if (!music) {
      LogError(fmt::format("Audio: cannot load {}: {}", file.string(), Mix_GetError()));
      continue;
    }
    s.tracks.push_back(music);
    ++s.loadedCount;
  }
  s.loaded = s.loadedCount > 0;
  // The playing state survives a load, so new tracks start at once from the first one.
  if (s.playing) s.Start();
  lock.unlock();
  s.wake.notify_all();
  return s.loaded;
}

int AudioPlayer::BackgroundTrackCount() const {
  std::lock_guard lock(impl_->m);
  return impl_->loadedCount;
}

int AudioPlayer::CurrentBackgroundTrack() const {
  std::lock_guard lock(impl_->m);
  return impl_->track;
}

std::filesystem::path SoundsFolder() {
  std::error_code ec;
  // The running executable's own path on Linux, so the working directory plays no part. For
  // /opt/game/bin/app the places tried are /opt/game/bin/sounds, then /opt/game/sounds.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  for (const auto& place :
       {exe.parent_path() / "sounds", exe.parent_path().parent_path() / "sounds"}) {
    if (std::filesystem::is_directory(place, ec)) return place;
  }
  return {};
}

std::vector<std::filesystem::path> BookSoundFiles(std::string_view title,
                                                  const std::filesystem::path& folder) {
  // With dashes refused, a title cannot reach another book's later track: "tale-2" would otherwise
  // open the second file of "tale".
  if (!PlainName(title, false)) return {};
  std::string name;
  for (char c : title) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::filesystem::path place = folder.empty() ? SoundsFolder() : folder;
  if (place.empty()) return {};
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  // Yields tale.ogg, tale-2.ogg and so on up to tale-16.ogg. The first gap ends the list: without
  // tale-3.ogg, tale-4.ogg is not found.
  for (int i = 1; i <= 16; ++i) {
    const std::filesystem::path file =
        place / (name + (i == 1 ? std::string() : "-" + std::to_string(i)) + ".ogg");
    if (!std::filesystem::is_regular_file(file, ec)) break;
    out.push_back(file);
  }
  return out;
}

std::filesystem::path BookSoundFile(std::string_view title, const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files = BookSoundFiles(title, folder);
  return files.empty() ? std::filesystem::path() : files.front();
}

bool AudioPlayer::HasBackground() const {
  std::lock_guard lock(impl_->m);
  return impl_->loaded;
}

void AudioPlayer::PlayBackground() {
  Impl& s = *impl_;
  {
    std::lock_guard lock(s.m);
    if (s.playing) return;
    s.playing = true;
    s.Start();
  }
  // Needed because the sequencer sleeps without a timeout while nothing is playing.
  s.wake.notify_all();
}

void AudioPlayer::StopBackground() {
  std::lock_guard lock(impl_->m);
  if (!impl_->playing) return;
  impl_->playing = false;
  if (impl_->device) Mix_HaltMusic();
}

bool AudioPlayer::IsBackgroundPlaying() const {
  std::lock_guard lock(impl_->m);
  return impl_->playing;
}

void AudioPlayer::SetOutputEnabled(bool enabled) {
  std::lock_guard lock(impl_->m);
  impl_->outputEnabled = enabled;
  impl_->ApplyVolume();
}

bool AudioPlayer::IsOutputEnabled() const {
  std::lock_guard lock(impl_->m);
  return impl_->outputEnabled;
}

void AudioPlayer::SetEffectsFolder(const std::filesystem::path& folder) {
  std::lock_guard lock(impl_->m);
  impl_->effectsFolder = folder;
}

void AudioPlayer::PlayEffect(std::string_view name) {
  Impl& s = *impl_;
  std::lock_guard lock(s.m);
  // While output is off an effect is neither loaded nor counted.
  if (!PlainName(name, true) || !s.outputEnabled || s.missingEffects.count(name)) return;
  Mix_Chunk* chunk = nullptr;
  if (auto it = s.effects.find(name); it != s.effects.end()) {
    chunk = it->second;
  } else {
    const std::filesystem::path folder = s.effectsFolder.empty() ? SoundsFolder() : s.effectsFolder;
    const std::filesystem::path file = folder / ("fx-" + std::string(name) + ".ogg");
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_regular_file(file, ec)) {
      LogWarning(fmt::format("Audio: no sound effect {}", file.string()));
      // Remembered, so later calls return early without touching the disk or repeating the
      // warning.
      s.missingEffects.emplace(name);
      return;
    }
    if (s.device) {
      chunk = Mix_LoadWAV(file.c_str());
      if (!chunk) {
        LogWarning(fmt::format("Audio: cannot load {}: {}", file.string(), Mix_GetError()));
        s.missingEffects.emplace(name);
        return;
      }
    }
    s.effects.emplace(std::string(name), chunk);
  }
  ++s.effectCounts[std::string(name)];
  // No free channel means enough is sounding already: this one is left out.
  if (chunk) Mix_PlayChannel(-1, chunk, 0);
}

int AudioPlayer::EffectCount(std::string_view name) const {
  std::lock_guard lock(impl_->m);
  auto it = impl_->effectCounts.find(name);
  return it == impl_->effectCounts.end() ? 0 : it->second;
}

bool AudioPlayer::HasDevice() const {
  return impl_->device;
}

void Vibrator::Vibrate() {
  ++requests_;
  Log("Vibrate (no vibration motor on this device)");
}

}  // namespace ink
