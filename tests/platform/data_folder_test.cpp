/*
 * Checks how the data folder path is chosen from an XDG value and a home folder, and how that
 * folder is then prepared on disk.
 */
#include "platform/data_folder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/test_paths.h"

namespace {

TEST(DataFolder, FollowsXdgDataHomeThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/data", "/home/ann", "/data/inkvale"},
      {"", "/home/ann", "/home/ann/.local/share/inkvale"},
      {nullptr, "/home/ann", "/home/ann/.local/share/inkvale"},
      {"relative/dir", "/home/ann", "/home/ann/.local/share/inkvale"},  // must be absolute
  };
  for (const Case& c : cases) {
    // Streaming a null char pointer is undefined, so the unset case prints a marker instead.
    EXPECT_EQ(ink::DataFolderFor(c.xdg, c.home), std::filesystem::path(c.expected))
        << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST(DataFolder, IsCreatedWhenMissingAndRefusedWhenAFileIsInTheWay) {
  ink::test::TempDir dir;
  const auto nested = dir.path() / "a" / "b";
  EXPECT_EQ(ink::PrepareDataFolder(nested), nested);
  EXPECT_TRUE(std::filesystem::is_directory(nested));
  EXPECT_EQ(ink::PrepareDataFolder(nested), nested);  // already there

  const auto file = dir.path() / "file";
  // The unnamed stream closes at the end of this statement, so the file exists before the next
  // call.
  std::ofstream(file) << "x";
  EXPECT_FALSE(ink::PrepareDataFolder(file).has_value());
}

}  // namespace
