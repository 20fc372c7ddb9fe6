#pragma once
// The background sound, the short sound effects and the audio output switch, played through
// SDL2_mixer, plus the one-shot vibration. Without a usable audio device (no sound card, a broken
// driver) the player logs one error line and carries on silently: it still remembers whether the
// sound is meant to be playing and whether output is on, which is what the game reads back.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
  // Several tracks played one after the other, each once, the first again after the last, so
  // a long episode does not hear one loop over and over. False when none can be read; the
  // tracks that can be read are kept.
  bool LoadBackgroundTracks(const std::vector<std::filesystem::path>& files);
  bool HasBackground() const;
  int BackgroundTrackCount() const;
  int CurrentBackgroundTrack() const;  // index into the loaded tracks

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

  // A short effect, "fx-<name>.ogg" from `folder` (the sounds folder beside the game when
  // empty), loaded on first use and kept. Nothing plays while output is off; a missing or bad
  // file logs one warning and stays silent. Names are plain words, so they only name files there.
  void PlayEffect(std::string_view name);
  void SetEffectsFolder(const std::filesystem::path& folder);
  // How many times an effect was started (with or without a device), for tests.
  int EffectCount(std::string_view name) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The looping sound of a book: "<title in lower case>.ogg" in the "sounds" folder the build
// writes beside the game (one folder up for tests and benchmarks), or in `folder` when given.
// Empty when there is no such file or the title is not a plain name.
std::filesystem::path BookSoundFile(std::string_view title,
                                    const std::filesystem::path& folder = {});
// Every track of a book: "<title>.ogg", then "<title>-2.ogg", "<title>-3.ogg", ... as far as
// they go. Empty as BookSoundFile is.
std::vector<std::filesystem::path> BookSoundFiles(std::string_view title,
                                                  const std::filesystem::path& folder = {});
// The sounds folder beside the game (or one up, for tests); empty when there is none.
std::filesystem::path SoundsFolder();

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
