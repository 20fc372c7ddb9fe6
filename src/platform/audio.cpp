/*
 * Plays one looping track through SDL_mixer and keeps the playing and mute state apart from the
 * hardware. The constructor opens SDL audio, then the mixer, and records each success so that the
 * destructor undoes only what was opened. The playing, loaded and output flags change even without
 * a device, while mixer calls are skipped. BookSoundFile stands apart and turns a title into the
 * path of an existing file.
 */
#include "platform/audio.h"

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/core.h>

#include "engine/log.h"

namespace ink {

struct AudioPlayer::Impl {
  bool sdlAudio = false;
  bool device = false;
  Mix_Music* music = nullptr;
  bool loaded = false;  // also without a device, so the game sees the same state
  bool playing = false;
  bool outputEnabled = true;

  // Muting sets the volume to 0 instead of halting, so the track keeps advancing and is heard from
  // its current position when unmuted.
  void ApplyVolume() const {
    if (device) Mix_VolumeMusic(outputEnabled ? MIX_MAX_VOLUME : 0);
  }
  void Start() const {
    // -1 loops without end. With no device or no track this does nothing.
    if (device && music && Mix_PlayMusic(music, -1) != 0) {
      LogError(fmt::format("Audio: cannot play the background sound: {}", Mix_GetError()));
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
}

AudioPlayer::~AudioPlayer() {
  if (impl_->device) {
    Mix_HaltMusic();
    if (impl_->music) Mix_FreeMusic(impl_->music);
    Mix_CloseAudio();
  }
  if (impl_->sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioPlayer::LoadBackground(const std::filesystem::path& file) {
  Impl& s = *impl_;
  // The old track is released before the new one is tried, so a failed load leaves no sound at
  // all.
  if (s.music) {
    Mix_HaltMusic();
    Mix_FreeMusic(s.music);
    s.music = nullptr;
  }
  s.loaded = false;
  if (!s.device) {
    std::ifstream probe(file, std::ios::binary);
    if (!probe) {
      LogError(fmt::format("Audio: cannot load {}: cannot read the file", file.string()));
      return false;
    }
    s.loaded = true;
    return true;
  }
  s.music = Mix_LoadMUS(file.c_str());
  if (!s.music) {
    LogError(fmt::format("Audio: cannot load {}: {}", file.string(), Mix_GetError()));
    return false;
  }
  s.loaded = true;
  // Covers playback requested before a track was loaded, and a track replaced while playing.
  if (s.playing) s.Start();
  return true;
}

std::filesystem::path BookSoundFile(std::string_view title, const std::filesystem::path& folder) {
  // The title comes from content: letters and digits only, so it can only name a file here.
  std::string name;
  for (char c : title) {
    // "Forest1" gives forest1.ogg; "My Book" and "../x" give an empty path. The cast matters
    // because a negative char is undefined behaviour for isalnum.
    if (!std::isalnum(static_cast<unsigned char>(c))) return {};
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (name.empty()) return {};
  name += ".ogg";
  std::error_code ec;
  std::vector<std::filesystem::path> places;
  if (!folder.empty()) {
    places.push_back(folder);
  } else {
    // Linux only: the link names the running program. For /opt/game/bin/app the places are
    // /opt/game/bin/sounds, then /opt/game/sounds.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    places = {exe.parent_path() / "sounds", exe.parent_path().parent_path() / "sounds"};
  }
  for (const auto& place : places) {
    const std::filesystem::path file = place / name;
    if (std::filesystem::is_regular_file(file, ec)) return file;
  }
  return {};
}

bool AudioPlayer::HasBackground() const {
  return impl_->loaded;
}

void AudioPlayer::PlayBackground() {
  if (impl_->playing) return;
  impl_->playing = true;
  impl_->Start();
}

void AudioPlayer::StopBackground() {
  if (!impl_->playing) return;
  impl_->playing = false;
  if (impl_->device) Mix_HaltMusic();
}

bool AudioPlayer::IsBackgroundPlaying() const {
  return impl_->playing;
}

void AudioPlayer::SetOutputEnabled(bool enabled) {
  impl_->outputEnabled = enabled;
  impl_->ApplyVolume();
}

bool AudioPlayer::IsOutputEnabled() const {
  return impl_->outputEnabled;
}

bool AudioPlayer::HasDevice() const {
  return impl_->device;
}

void Vibrator::Vibrate() {
  ++requests_;
  Log("Vibrate (no vibration motor on this device)");
}

}  // namespace ink
