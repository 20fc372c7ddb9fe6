/*
 * Runs the whole-book bot and prints its transcript, the reason it stopped, its summary and its
 * balances to stdout. The bot gets a factory instead of a game, and builds each session through it
 * with a wall clock of its own choosing.
 */
#include "app/play_book.h"

#include <cstdio>
#include <memory>
#include <string>

#include "engine/time.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "scene/book_bot.h"
#include "scene/game_session.h"

namespace ink {

namespace {

void PrintLine(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  // Flushed per line so that a pipe or log shows progress during a long run.
  std::fflush(stdout);
}

}  // namespace

int PlayBookFromOptions(const AppOptions& o, const std::filesystem::path& dataDir) {
  BookBotOptions bo;
  bo.book = o.book;
  bo.seed = o.seed;
  // The player starts today; from then on the bot's clock is the game's.
  SystemClock system;
  bo.startMilliseconds = o.now ? *o.now : system.NowMilliseconds();
  bo.utcOffsetSeconds = system.UtcOffsetSeconds(bo.startMilliseconds);
  bo.output = PrintLine;
  auto make = [&](std::unique_ptr<Clock> wall) {
    SessionOptions so;
    so.dataDir = dataDir;
    so.contentDir = o.contentDir;
    so.storageUrl = o.storageUrl;
    so.backendUrl = o.backendUrl;
    so.devIdentity = o.devIdentity;
    so.device = o.deviceGiven ? DeviceFor(o.device) : DesktopDefault();
    so.frameClock = std::make_unique<VirtualFrameClock>();
    so.wallClock = std::move(wall);
    // Offset by one so the game and the bot do not share a seed: with --seed 1 the bot gets 1 and
    // the game 2.
    so.randomSeed = o.seed + 1;
    return std::make_unique<GameSession>(std::move(so));
  };
  BookBot bot(std::move(bo), make);
  const bool done = bot.Run();
  if (done)
    PrintLine("(stopped: end of episode 5)");
  else
    PrintLine("(stopped: " + bot.stopReason() + ")");
  PrintLine(bot.Summary());
  PrintLine(bot.Balances());
  return done ? 0 : 1;
}

}  // namespace ink
