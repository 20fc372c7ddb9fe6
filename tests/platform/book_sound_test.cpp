#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/sound_cues.h"
#include "platform/audio.h"
#include "support/test_paths.h"

namespace {

TEST(BookSound, IsFoundByTheBookTitleAndOnlyAsAPlainName) {
  ink::test::TempDir dir;
  std::ofstream(dir.path() / "velmora.ogg") << "x";
  std::ofstream(dir.path() / "secret.ogg") << "x";
  struct Case {
    const char* name;
    const char* title;
    bool found;
  } cases[] = {
      {"the title in any case", "Velmora", true},       {"lower case", "velmora", true},
      {"a book without a sound", "Zenquil", false},     {"empty", "", false},
      {"a path out of the folder", "../secret", false}, {"a dotted name", "velmora.ogg", false},
  };
  for (const Case& c : cases) {
    const auto file = ink::BookSoundFile(c.title, dir.path());
    // An empty path is the answer for a title without a sound.
    EXPECT_EQ(!file.empty(), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(file, dir.path() / "velmora.ogg") << c.name;
    }
  }
}

// Seconds of an Ogg Vorbis file: the last page's sample position over the stream's rate.
double OggSeconds(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string b = ss.str();
  const size_t head = b.find("\x01vorbis");
  const size_t last = b.rfind("OggS");
  if (head == std::string::npos || last == std::string::npos || head + 16 > b.size() ||
      last + 14 > b.size()) {
    return 0;
  }
  auto le = [&](size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
  };
  const uint64_t rate = le(head + 12, 4);
  return rate ? static_cast<double>(le(last + 6, 8)) / static_cast<double>(rate) : 0;
}

TEST(BookSound, TracksFollowTheFirstInNumberOrderAndStopAtAGap) {
  ink::test::TempDir dir;
  for (const char* name : {"velmora.ogg", "velmora-2.ogg", "velmora-3.ogg", "velmora-5.ogg"})
    std::ofstream(dir.path() / name) << "x";
  const auto files = ink::BookSoundFiles("Velmora", dir.path());
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].filename(), "velmora.ogg");
  EXPECT_EQ(files[2].filename(), "velmora-3.ogg");
  EXPECT_TRUE(ink::BookSoundFiles("../velmora", dir.path()).empty());
}

// The build puts both books' music beside the game: at least two tracks a book, each a minute
// or more, so an episode does not hear one short loop over and over; the mixer plays them.
TEST(BookSound, EachBookHasTwoLongTracksTheMixerLoads) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ink::AudioPlayer player;
  for (const char* title : {"Velmora", "Zenquil"}) {
    const auto files = ink::BookSoundFiles(title);
    ASSERT_GE(files.size(), 2u) << title;
    for (const auto& f : files) EXPECT_GE(OggSeconds(f), 60.0) << f;
    EXPECT_TRUE(player.LoadBackgroundTracks(files)) << title;
    EXPECT_EQ(player.BackgroundTrackCount(), static_cast<int>(files.size())) << title;
    player.PlayBackground();
    EXPECT_TRUE(player.IsBackgroundPlaying());
    player.StopBackground();
  }
}

// Every moment the game sounds has its effect, short, and the mixer plays it.
TEST(BookSound, EveryCueHasAShortEffectTheMixerPlays) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ink::AudioPlayer player;
  ASSERT_TRUE(player.HasDevice());
  using ink::SoundCue;
  for (SoundCue cue :
       {SoundCue::tap, SoundCue::option, SoundCue::coin, SoundCue::diamond, SoundCue::ring,
        SoundCue::message, SoundCue::notification, SoundCue::achievement, SoundCue::page}) {
    const std::string name(ink::SoundCueName(cue));
    const auto file = ink::SoundsFolder() / ("fx-" + name + ".ogg");
    const double seconds = OggSeconds(file);
    EXPECT_GT(seconds, 0.0) << name;
    EXPECT_LE(seconds, 2.0) << name;
    player.PlayEffect(name);
    EXPECT_EQ(player.EffectCount(name), 1) << name;
  }
  // Off means silent; a name that is not a plain word names no file.
  player.SetOutputEnabled(false);
  player.PlayEffect("tap");
  EXPECT_EQ(player.EffectCount("tap"), 1);
  player.SetOutputEnabled(true);
  player.PlayEffect("../velmora");
  EXPECT_EQ(player.EffectCount("../velmora"), 0);
}

}  // namespace
