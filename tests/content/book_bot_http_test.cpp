// The whole-book bot over HTTP: the packed books served by a static host, as --storage-url runs
// it, play the first episode through to its end.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/time.h"
#include "fault_http_server.h"
#include "platform/clock.h"
#include "scene/book_bot.h"
#include "scene/game_session.h"
#include "support/test_paths.h"

namespace ink::test {
namespace {

TEST(BookBotOverHttp, TheFirstEpisodeComesFromTheHostAndThePlayGoesOn) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  FaultHttpServer host(std::string(INKVALE_BINARY_DIR) + "/content");
  TempDir data;
  std::vector<std::string> lines;
  BookBotOptions o;
  o.book = "Velmora";
  o.seed = 3;
  o.lastEpisode = 1;
  o.startMilliseconds = 1798016400000;  // 2026-12-23 09:00 UTC
  o.output = [&lines](const std::string& line) { lines.push_back(line); };
  auto make = [&](std::unique_ptr<Clock> wall) {
    SessionOptions so;
    so.dataDir = data.path();
    so.storageUrl = host.BaseUrl();
    so.frameClock = std::make_unique<VirtualFrameClock>();
    so.wallClock = std::move(wall);
    so.randomSeed = 5;
    return std::make_unique<GameSession>(std::move(so));
  };
  BookBot bot(std::move(o), make);
  std::string transcript;
  const bool done = bot.Run();
  for (const auto& l : lines) transcript += l + "\n";
  ASSERT_TRUE(done) << bot.stopReason() << "\n" << transcript;
  EXPECT_EQ(bot.errorLines(), 0) << transcript;
  EXPECT_GT(host.Requests("PUBLISHED/android/menuinfo"), 0);
  EXPECT_GT(host.Requests("TESTING/android/vlm1"), 0);
}

}  // namespace
}  // namespace ink::test
