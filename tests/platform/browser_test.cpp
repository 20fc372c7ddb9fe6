/*
 * Checks which links are handed to xdg-open and in what form. The first tests give the browser a
 * launcher callback that records, counts or refuses launches, so no process starts. The last two
 * use the default launcher and point PATH at a temporary folder, which decides whether an xdg-open
 * can be found.
 */
#include "platform/browser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "support/test_paths.h"

namespace {

using Argv = std::vector<std::string>;

TEST(Browser, PassesTheLinkAsOneArgumentToXdgOpen) {
  std::vector<Argv> launched;
  ink::Browser browser([&](const Argv& argv) {
    launched.push_back(argv);
    return true;
  });
  // Full of characters a shell would act on; the link must arrive unchanged as a single argument.
  const std::string link = "https://example.com/terms?a=1&b=$(touch${IFS}x);`id`|cat>y'\"";
  EXPECT_TRUE(browser.OpenUrl(link));
  EXPECT_TRUE(browser.OpenUrl("HTTP://Example.com"));
  ASSERT_EQ(launched.size(), 2u);
  EXPECT_EQ(launched[0], (Argv{"xdg-open", link}));
  EXPECT_EQ(launched[1], (Argv{"xdg-open", "HTTP://Example.com"}));
}

TEST(Browser, RefusesLinksThatAreNotWebLinks) {
  int launches = 0;
  // This launcher would report success, so a false from OpenUrl can only come from the link check,
  // and the count shows it was not called.
  ink::Browser browser([&](const Argv&) { return ++launches > 0; });
  const char* refused[] = {
      "",
      "-https://example.com",
      "--help",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "ftp://example.com",
      "https://",
      "http:///etc/passwd",
      "https://exa mple.com",
      "https://example.com/\n--new-window",
      "example.com",
  };
  for (const char* link : refused) {
    EXPECT_FALSE(ink::IsOpenableLink(link)) << link;
    EXPECT_FALSE(browser.OpenUrl(link)) << link;
  }
  EXPECT_EQ(launches, 0);
}

TEST(Browser, ReportsALauncherThatFails) {
  ink::Browser browser([](const Argv&) { return false; });
  EXPECT_FALSE(browser.OpenUrl("https://example.com"));
}

// Puts PATH back after a test points it at a fake xdg-open.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& path) {
    if (const char* old = std::getenv("PATH")) old_ = old;
    setenv("PATH", path.c_str(), 1);
  }
  ~ScopedPath() {
    if (old_) setenv("PATH", old_->c_str(), 1);
  }

 private:
  std::optional<std::string> old_;
};

TEST(Browser, RealLauncherStartsXdgOpenWithoutAShell) {
  ink::test::TempDir dir;
  const auto record = dir.path() / "argv.txt";
  const auto script = dir.path() / "xdg-open";
  {
    std::ofstream out(script);
    // The script writes its argument count and first argument under a temporary name and then
    // renames the file. The wait below tests only for existence, so without the rename it could
    // read a half-written record.
    out << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << record.string() << ".tmp\"\nmv \""
        << record.string() << ".tmp\" \"" << record.string() << "\"\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const auto marker = dir.path() / "pwned";
  // If a shell ever expanded this link, touch would create the marker file.
  const std::string link = "https://example.com/?q=$(touch${IFS}" + marker.string() + ")";

  // The fake folder comes first so that its xdg-open wins; the system folders stay because the
  // script needs mv.
  ScopedPath path(dir.path().string() + ":/usr/bin:/bin");
  ink::Browser browser;
  ASSERT_TRUE(browser.OpenUrl(link));
  // Wait for the helper to finish writing (no timing is asserted, this only bounds the wait).
  for (int i = 0; i < 1000 && !std::filesystem::exists(record); ++i) {
    // At most 1000 waits of 10 ms, about ten seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(record);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "1\n" + link + "\n");
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(Browser, MissingXdgOpenIsAReportedFailure) {
  ink::test::TempDir empty;
  ScopedPath path(empty.path().string());
  ink::Browser browser;
  EXPECT_FALSE(browser.OpenUrl("https://example.com"));
}

}  // namespace
