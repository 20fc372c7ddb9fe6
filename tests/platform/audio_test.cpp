/*
 * Runs the audio player against SDL drivers picked through SDL_AUDIODRIVER, and counts logged
 * errors to see what a failure reports. The audio tests set the driver before they construct the
 * player, since the device is checked straight after construction. One shared walk through the
 * play, mute and stop states runs both with the dummy driver and with a driver name that gives no
 * device, so the reported state must not depend on having one.
 */
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "engine/log.h"
#include "support/test_paths.h"

namespace {

// A short mono 16-bit WAV of silence.
void WriteSilentWav(const std::filesystem::path& file) {
  const uint32_t rate = 22050;
  // A tenth of a second: 2205 samples, so 4410 data bytes. The short length lets the track-change
  // test finish quickly.
  const uint32_t samples = rate / 10;
  const uint32_t dataBytes = samples * 2;
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  // The RIFF size leaves out the first 8 bytes: 36 bytes of header remain, so 36 + 4410 = 4446.
  u32(36 + dataBytes);
  out << "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out << "data";
  u32(dataBytes);
  out << std::string(dataBytes, '\0');
}

// Declare it before the player, so that the variable is restored only after the player is
// destroyed.
class ScopedAudioDriver {
 public:
  explicit ScopedAudioDriver(const char* driver) {
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
    setenv("SDL_AUDIODRIVER", driver, 1);
  }
  ~ScopedAudioDriver() {
    if (old_) {
      setenv("SDL_AUDIODRIVER", old_->c_str(), 1);
    } else {
      // A variable that was unset goes back to unset, not to an empty string.
      unsetenv("SDL_AUDIODRIVER");
    }
  }

 private:
  std::optional<std::string> old_;
};

// The hook holds this object's address, so the destructor must remove it.
class ErrorCount {
 public:
  ErrorCount()
      : id_(ink::AddLogHook([this](const std::string&, const std::string&, ink::LogType t) {
          count_ += t == ink::LogType::Error;
        })) {}
  ~ErrorCount() { ink::RemoveLogHook(id_); }
  int count() const { return count_; }

 private:
  // Declared before id_ so that it is already zero when id_'s initializer registers the hook.
  int count_ = 0;
  int id_;
};

// Runs the background sound through its states; the same answers with or without a device.
void ExerciseBackground(ink::AudioPlayer& player, const std::filesystem::path& wav) {
  EXPECT_FALSE(player.IsBackgroundPlaying());
  EXPECT_TRUE(player.IsOutputEnabled());
  EXPECT_TRUE(player.LoadBackground(wav));
  EXPECT_TRUE(player.HasBackground());
  player.PlayBackground();
  // A second play while playing must leave the state as it was.
  player.PlayBackground();
  EXPECT_TRUE(player.IsBackgroundPlaying());
  player.SetOutputEnabled(false);
  EXPECT_FALSE(player.IsOutputEnabled());
  EXPECT_TRUE(player.IsBackgroundPlaying());  // muted, not stopped
  player.StopBackground();
  EXPECT_FALSE(player.IsBackgroundPlaying());
  player.SetOutputEnabled(true);
  player.PlayBackground();
  EXPECT_TRUE(player.IsBackgroundPlaying());
}

TEST(Audio, PlaysSilentlyWithTheDummyDriverOverAndOver) {
  ink::test::TempDir dir;
  const auto wav = dir.path() / "loop.wav";
  WriteSilentWav(wav);
  ScopedAudioDriver driver("dummy");
  for (int round = 0; round < 3; ++round) {
    ErrorCount errors;
    ink::AudioPlayer player;
    EXPECT_TRUE(player.HasDevice());
    ExerciseBackground(player, wav);
    EXPECT_EQ(errors.count(), 0);
  }
}

// Several tracks play one after the other and come round again; stopped, none starts by itself.
TEST(Audio, TracksPlayInTurn) {
  ink::test::TempDir dir;
  const auto a = dir.path() / "a.wav";
  const auto b = dir.path() / "b.wav";
  WriteSilentWav(a);
  WriteSilentWav(b);
  ScopedAudioDriver driver("dummy");
  ink::AudioPlayer player;
  ASSERT_TRUE(player.HasDevice());
  // The missing file is skipped without failing the load, so b.wav becomes track 1.
  ASSERT_TRUE(player.LoadBackgroundTracks({a, dir.path() / "missing.wav", b}));
  EXPECT_EQ(player.BackgroundTrackCount(), 2);
  player.PlayBackground();
  auto waitFor = [&](int track) {
    // Gives up after 200 looks 20 ms apart, about 4 seconds.
    for (int i = 0; i < 200 && player.CurrentBackgroundTrack() != track; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return player.CurrentBackgroundTrack() == track;
  };
  // Track 1 is awaited first; only then does seeing track 0 prove that the list wrapped round.
  EXPECT_TRUE(waitFor(1));
  EXPECT_TRUE(waitFor(0));
  player.StopBackground();
  const int stoppedAt = player.CurrentBackgroundTrack();
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(player.CurrentBackgroundTrack(), stoppedAt);
}

TEST(Audio, WithoutADeviceLogsOnceAndKeepsItsState) {
  ink::test::TempDir dir;
  const auto wav = dir.path() / "loop.wav";
  WriteSilentWav(wav);
  ScopedAudioDriver driver("no-such-driver");
  ErrorCount errors;
  ink::AudioPlayer player;
  EXPECT_FALSE(player.HasDevice());
  // The constructor's error is the only one; loading and playing without a device add none.
  EXPECT_EQ(errors.count(), 1);
  ExerciseBackground(player, wav);
  EXPECT_EQ(errors.count(), 1);
}

TEST(Audio, BadSoundFilesAreReportedNotFatal) {
  ink::test::TempDir dir;
  const auto garbage = dir.path() / "garbage.ogg";
  std::ofstream(garbage, std::ios::binary) << std::string(3000, '\x7f');
  ScopedAudioDriver driver("dummy");
  ink::AudioPlayer player;
  // A fresh counter for each file, so each failure must log exactly one error.
  for (const auto& file : {garbage, dir.path() / "missing.wav"}) {
    ErrorCount errors;
    EXPECT_FALSE(player.LoadBackground(file));
    EXPECT_FALSE(player.HasBackground());
    EXPECT_EQ(errors.count(), 1);
  }
  player.PlayBackground();  // nothing loaded: still reports playing, plays nothing
  EXPECT_TRUE(player.IsBackgroundPlaying());
}

TEST(Vibration, IsCountedOnADesktop) {
  ink::Vibrator vibrator;
  vibrator.Vibrate();
  vibrator.Vibrate();
  EXPECT_EQ(vibrator.RequestCount(), 2);
}

}  // namespace
