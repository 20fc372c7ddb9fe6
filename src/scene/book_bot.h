#pragma once
// A seeded player for a whole book: from a clean data folder it goes through the game as a
// player does (the first-run popups, the home screen, the book's overview, the loading screens,
// the reader, the reward, the chapter statistics and the next episode) by tapping the buttons on
// screen, with ReaderBot answering inside each episode. It pays each next episode with a ticket;
// with none left it closes the game, lets the wall clock run to the next day and starts it again,
// taking the daily ticket and the seven-day reward from their popups. It ends when the reward of
// episode 5 has been collected and its statistics are on screen, or when it cannot go on.
//
// The bot owns the wall clock of every session it makes (one per day played), so the days it
// lets pass are the game's days; the frames run on a virtual clock.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/clock.h"

namespace ink {

class GameSession;
class ReaderBot;
class Node;
class UIManager;
enum class Screens : int;

struct BookBotOptions {
  std::string book = "Velmora";  // "Velmora" or "Zenquil"
  uint64_t seed = 1;
  int64_t startMilliseconds = 0;  // the wall clock when the first session starts (UTC)
  int utcOffsetSeconds = 0;
  // The run ends when this episode is over: for the book's last, 5, at its statistics; for an
  // earlier one (a short run for tests), when the episode after it has started.
  int lastEpisode = 5;
  int maxDays = 60;  // a run that needs more days than this stops
  // Game seconds a session may run before the run counts as stuck.
  double sessionSeconds = 4 * 3600.0;
  // Seconds of game time with nothing to tap and no progress before the run counts as stuck.
  double stuckSeconds = 180.0;
  // Transcript lines (one call per line, no newline).
  std::function<void(const std::string&)> output;
  // Called after every frame (a measurement draws it there); its time counts to the frame's.
  std::function<void(GameSession&)> afterFrame;
};

// The longest main-thread time of one frame, in seconds: from its start, where input is
// delivered, to the frame handed to the renderer, and to it drawn (with afterFrame); over the
// whole run, and over the frames that answer an input (within a second of game time after a
// tap or an answer).
struct BotFrameTimes {
  double handed = 0;
  double drawn = 0;
  double handedAfterInput = 0;
  double drawnAfterInput = 0;
  int64_t frames = 0;
};

class BookBot {
 public:
  // Makes a game on the bot's data folder with the given wall clock; null when it cannot.
  using SessionFactory = std::function<std::unique_ptr<GameSession>(std::unique_ptr<Clock>)>;

  BookBot(BookBotOptions options, SessionFactory makeSession);
  ~BookBot();
  BookBot(const BookBot&) = delete;
  BookBot& operator=(const BookBot&) = delete;

  // Plays the book; true when the end of episode 5 was reached.
  bool Run();

  const std::string& stopReason() const { return stopReason_; }
  int elementsPlayed() const { return elements_; }
  int choicesMade() const { return choices_; }
  int errorLines() const { return errors_.load(); }
  int daysPassed() const { return days_; }
  int coins() const { return coins_; }
  int diamonds() const { return diamonds_; }
  int tickets() const { return tickets_; }  // the balance plus a held free ticket
  int episodesFinished() const { return episodesFinished_; }
  const BotFrameTimes& longestFrames() const { return frameTimes_; }
  // "played N elements, N choices, N error lines".
  std::string Summary() const;
  // "N days passed; 120 coins, 5 diamonds, 0 tickets".
  std::string Balances() const;

 private:
  enum class Outcome { Done, NextDay, Failed };
  Outcome PlaySession(GameSession& game);
  // One look at the screen and at most one tap; returns false while there was nothing to do.
  bool Act(GameSession& game, ReaderBot& reader);
  bool TapNode(GameSession& game, Node* node);
  // Whether the screen is up and has been for `seconds` of game time.
  bool Settled(UIManager& ui, Screens s, double now, double seconds);
  void Say(const std::string& line);
  void Stop(const std::string& reason);

  BookBotOptions options_;
  SessionFactory makeSession_;
  int64_t now_ = 0;
  int logHook_ = 0;
  std::atomic<int> errors_{0};  // counted by the log hook, on whichever thread logs
  int elements_ = 0;
  int choices_ = 0;
  int days_ = 0;
  int coins_ = 0, diamonds_ = 0, tickets_ = 0;
  int episodesFinished_ = 0;
  int lastChapterSeen_ = 0;
  bool done_ = false;
  bool detourSaid_ = false;
  bool nextDay_ = false;
  std::string stopReason_;
  double lastTap_ = -1e9;
  double lastProgress_ = 0;
  const Node* lastTapped_ = nullptr;
  double lastTappedAt_ = -1e9;
  std::map<int, double> shownSince_;  // screen id -> when it came up
  BotFrameTimes frameTimes_;
  double lastInput_ = -1e9;
};

}  // namespace ink
