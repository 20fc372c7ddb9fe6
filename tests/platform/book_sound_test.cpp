/*
 * Checks how a book title leads to its sound file, first in a temporary folder with placeholder
 * files, then in the default folder, where a player on the dummy SDL driver also has to load what
 * was found.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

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

// The build puts both books' sounds beside the game, and they are real OGG files the mixer plays.
TEST(BookSound, BothBooksHaveASoundTheMixerLoads) {
  // Set before the player is built, so the test needs no sound hardware.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ink::AudioPlayer player;
  for (const char* title : {"Velmora", "Zenquil"}) {
    const auto file = ink::BookSoundFile(title);
    // Stops here on a missing file, since loading an empty path would only add a second, less
    // clear failure.
    ASSERT_FALSE(file.empty()) << title;
    EXPECT_TRUE(player.LoadBackground(file)) << title;
    EXPECT_TRUE(player.HasBackground()) << title;
  }
}

}  // namespace
