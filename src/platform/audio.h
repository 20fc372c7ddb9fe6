#pragma once
// The background sound and the audio output switch, played through SDL2_mixer, plus the
// one-shot vibration. Without a usable audio device (no sound card, a broken driver) the
// player logs one error line and carries on silently: it still remembers whether the sound
// is meant to be playing and whether output is on, which is what the game reads back.

#include <filesystem>
#include <memory>
#include <string_view>

namespace ink {

// The mixer has one music channel, so one player at a time should own the background sound.
class AudioPlayer {
 public:
  // Opens the audio device; never fails (see above).
  AudioPlayer();
  ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  // Loads the looping background sound (WAV, OGG, MP3, ... as the mixer supports). False with
  // an error line when the file cannot be read; the previous sound is dropped either way.
  bool LoadBackground(const std::filesystem::path& file);
  bool HasBackground() const;

  // Starts the background sound looping (from the start unless already playing). Playing
  // with no sound loaded is allowed: the state says playing, nothing is heard.
  void PlayBackground();
  void StopBackground();
  bool IsBackgroundPlaying() const;

  // The output switch: off mutes everything without changing what is playing.
  void SetOutputEnabled(bool enabled);
  bool IsOutputEnabled() const;

  // Whether a real audio device is open (false: silent no-op mode).
  bool HasDevice() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The looping sound of a book: "<title in lower case>.ogg" in the "sounds" folder the build
// writes beside the game (one folder up for tests and benchmarks), or in `folder` when given.
// Empty when there is no such file or the title is not a plain name.
std::filesystem::path BookSoundFile(std::string_view title,
                                    const std::filesystem::path& folder = {});

// One short vibration. Desktops cannot vibrate, so this only logs and counts requests, which
// tests read back.
class Vibrator {
 public:
  void Vibrate();
  int RequestCount() const { return requests_; }

 private:
  int requests_ = 0;
};

}  // namespace ink
