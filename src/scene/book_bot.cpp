#include "scene/book_bot.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include <fmt/core.h>

#include "core/game_manager.h"
#include "economy/currency_management.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/widgets.h"
#include "rewards/week_login_manager.h"
#include "rewards/week_row_element.h"
#include "scene/game_session.h"
#include "stats/ftue_manager.h"
#include "story/episode_reader.h"
#include "story/reader_bot.h"
#include "ui/modal_manager.h"
#include "ui/screen_handler.h"
#include "ui/ticket_wall.h"
#include "ui/ui_manager.h"

namespace ink {

namespace {

constexpr int kLastEpisode = 5;
// A player's pause before tapping what has just come up, and between two taps.
constexpr double kLookSeconds = 0.8;
// The same button again only after its screen had time to answer (the reward pays after 3 s).
constexpr double kSameButtonSeconds = 4.0;
// On the home screen the day's offers come a few seconds after the loading screen goes.
constexpr double kHomeSettleSeconds = 7.0;
constexpr int64_t kDayMs = 86'400'000;
constexpr int64_t kComeBackHourMs = 10 * 3'600'000;  // the player comes back at ten

// Screens that come over the story and take the taps meant for it.
constexpr Screens kPopups[] = {Screens::TermsPopup,
                               Screens::AttentionPopup,
                               Screens::TriggerWarning,
                               Screens::DailyTicketPopup,
                               Screens::SevenDaysLoginAwardPopup,
                               Screens::DoubleWatchAchievementPopup,
                               Screens::Exchange,
                               Screens::AchievementCategoryPopup,
                               Screens::AFK};

// The wall clock the bot moves: it reads the bot's own instant, which outlives each session.
class BotWallClock final : public Clock {
 public:
  BotWallClock(const int64_t& now, int offset) : now_(now), offset_(offset) {}
  int64_t NowMilliseconds() const override { return now_; }
  int UtcOffsetSeconds(int64_t) const override { return offset_; }

 private:
  const int64_t& now_;
  int offset_;
};

Node* ScreenRoot(UIManager& ui, Screens s) {
  ScreenHandler* h = ui.HandlerFor(s);
  return h ? &h->node() : nullptr;
}

bool Shown(UIManager& ui, Screens s) {
  Node* n = ScreenRoot(ui, s);
  return n && n->activeInHierarchy();
}

Node* FindButton(Node* root, std::string_view path) {
  return FindTappable(root, path);
}

std::string VisibleScreens(UIManager& ui) {
  std::string shown;
  for (Screens s : ui.currentlyVisibleScreens) {
    if (!shown.empty()) shown += ", ";
    shown += std::string(ScreenName(s));
  }
  return shown.empty() ? std::string("an empty screen") : shown;
}

}  // namespace

BookBot::BookBot(BookBotOptions options, SessionFactory makeSession)
    : options_(std::move(options)), makeSession_(std::move(makeSession)) {
  logHook_ = AddLogHook([this](const std::string&, const std::string&, LogType type) {
    if (ReaderBot::IsFaultLine(type)) errors_.fetch_add(1, std::memory_order_relaxed);
  });
}

BookBot::~BookBot() {
  if (logHook_) RemoveLogHook(logHook_);
}

std::string BookBot::Summary() const {
  return fmt::format("played {} elements, {} choices, {} error lines", elements_, choices_,
                     errors_.load());
}

std::string BookBot::Balances() const {
  return fmt::format("{} {} passed; {} coins, {} diamonds, {} tickets", days_,
                     days_ == 1 ? "day" : "days", coins_, diamonds_, tickets_);
}

void BookBot::Say(const std::string& line) {
  if (options_.output) options_.output(line);
}

void BookBot::Stop(const std::string& reason) {
  if (stopReason_.empty()) stopReason_ = reason;
}

bool BookBot::Run() {
  now_ = options_.startMilliseconds;
  for (;;) {
    std::unique_ptr<GameSession> game =
        makeSession_(std::make_unique<BotWallClock>(now_, options_.utcOffsetSeconds));
    if (!game) {
      Stop("the game could not start");
      return false;
    }
    const Outcome outcome = PlaySession(*game);
    game.reset();
    if (outcome == Outcome::Done) return true;
    if (outcome == Outcome::Failed) return false;
    if (days_ + 1 > options_.maxDays) {
      Stop(fmt::format("more than {} days", options_.maxDays));
      return false;
    }
    // Tomorrow at ten, local time: the game is started again, as a player coming back would.
    const int64_t offsetMs = static_cast<int64_t>(options_.utcOffsetSeconds) * 1000;
    const int64_t local = now_ + offsetMs;
    const int64_t dayStart = local - ((local % kDayMs) + kDayMs) % kDayMs;
    now_ = dayStart + kDayMs + kComeBackHourMs - offsetMs;
    ++days_;
    const CalendarTime t = ToCalendarTime(now_, options_.utcOffsetSeconds);
    Say(fmt::format("* no ticket left: back the next day, {:04}-{:02}-{:02}", t.year, t.month,
                    t.day));
  }
}

BookBot::Outcome BookBot::PlaySession(GameSession& game) {
  MainSceneRefs& refs = game.refs();
  GameManager* gm = refs.gameManager;
  if (!gm || !gm->episodeReader || !refs.uiManager || !refs.managers) {
    Stop("the scene has no reader");
    return Outcome::Failed;
  }
  EpisodeReader& reader = *gm->episodeReader;
  UIManager& ui = *refs.uiManager;
  ReaderBot& bot = refs.managers->AddBehaviour<ReaderBot>(
      reader, options_.seed * 1'000'003ULL + static_cast<uint64_t>(days_));
  bot.waitAtEpisodeEnd = true;
  bot.holding = true;
  bot.output = options_.output;
  done_ = nextDay_ = false;
  lastTap_ = lastTappedAt_ = -1e9;
  lastTapped_ = nullptr;
  shownSince_.clear();

  game.Start();
  Scene& scene = game.scene();
  lastProgress_ = scene.time().unscaledTime;
  int lastElements = 0;
  Outcome outcome = Outcome::Failed;
  for (;;) {
    const double before = scene.time().unscaledTime;
    const auto frameStart = std::chrono::steady_clock::now();
    scene.Frame();
    const auto handed = std::chrono::steady_clock::now();
    if (options_.afterFrame) options_.afterFrame(game);
    const double t = scene.time().unscaledTime;
    {
      using Seconds = std::chrono::duration<double>;
      const double toRenderer = Seconds(handed - frameStart).count();
      const double drawn = Seconds(std::chrono::steady_clock::now() - frameStart).count();
      BotFrameTimes& f = frameTimes_;
      ++f.frames;
      f.handed = std::max(f.handed, toRenderer);
      f.drawn = std::max(f.drawn, drawn);
      if (t - lastInput_ <= 1.0) {
        f.handedAfterInput = std::max(f.handedAfterInput, toRenderer);
        f.drawnAfterInput = std::max(f.drawnAfterInput, drawn);
      }
    }
    // No real time is given to workers here: the virtual clock stands still in Scene::Frame
    // while their work is in flight (engine/work_in_flight.h), so a bundle that loads on a
    // worker takes no game time and the bot never sleeps.
    now_ += static_cast<int64_t>((t - before) * 1000.0);

    // The reader's bot answers in the book being played, with nothing over the story. The first
    // run opens the first book, whose character creator has to be gone through before the top
    // bar offers the way home; so in the other book it answers the creator only.
    const bool readerUp = reader.episode && reader.CurrentStoryId && !Shown(ui, Screens::Home) &&
                          !Shown(ui, Screens::Overview) && !Shown(ui, Screens::Loading) &&
                          !Shown(ui, Screens::EpisodeLoading) &&
                          !Shown(ui, Screens::LoadingBackground);
    const bool ourBook = reader.CurrentStoryId && *reader.CurrentStoryId == options_.book;
    const ReaderWait w = reader.wait();
    const bool creator =
        w == ReaderWait::Creator || w == ReaderWait::CreatorConfirm || w == ReaderWait::NameInput;
    const bool inStory = readerUp && (ourBook || creator);
    if (inStory && !ourBook && !detourSaid_) {
      detourSaid_ = true;
      Say(fmt::format("* the first run opens {}: its character creator first",
                      *reader.CurrentStoryId));
    }
    if (inStory && ourBook && reader.currentChapter() != lastChapterSeen_ &&
        reader.wait() != ReaderWait::None) {
      lastChapterSeen_ = reader.currentChapter();
      if (lastChapterSeen_ > options_.lastEpisode) {
        episodesFinished_ = options_.lastEpisode;
        outcome = Outcome::Done;
        break;
      }
      Say(fmt::format("== {} episode {}", options_.book, lastChapterSeen_));
    }
    // A popup or a tutorial panel over the story takes the player's taps first.
    bool covered = FTUEManager::Instance && FTUEManager::Instance->isCurrentlyShowingTutorial;
    for (Screens s : kPopups) covered = covered || Shown(ui, s);
    bot.holding = !inStory || covered;
    if (bot.finished()) {
      Stop(bot.endReason());
      break;
    }
    if (bot.elementsPlayed() != lastElements) {
      lastElements = bot.elementsPlayed();
      lastProgress_ = lastInput_ = t;
    }
    if (Act(game, bot)) lastProgress_ = lastInput_ = t;
    if (done_) {
      // The statistics' way back to the menu was tapped: let it land.
      for (int i = 0; i < 120; ++i) scene.Frame();
      outcome = Outcome::Done;
      break;
    }
    if (nextDay_) {
      outcome = Outcome::NextDay;
      break;
    }
    if (!inStory && t - lastProgress_ > options_.stuckSeconds) {
      Stop("nothing to tap on " + VisibleScreens(ui));
      break;
    }
    if (t > options_.sessionSeconds) {
      Stop("the day's session ran too long, on " + VisibleScreens(ui));
      break;
    }
  }
  elements_ += bot.elementsPlayed();
  choices_ += bot.choicesMade();
  if (CurrencyManagement* cm =
          gm->currencyManager ? gm->currencyManager : CurrencyManagement::Instance) {
    coins_ = cm->Currency_Coins();
    diamonds_ = cm->Currency_Diamonds();
    tickets_ = cm->Currency_Tickets() + (gm->freeTicket ? 1 : 0);
  }
  return outcome;
}

bool BookBot::Settled(UIManager& ui, Screens s, double now, double seconds) {
  const int key = static_cast<int>(s);
  if (!Shown(ui, s)) {
    shownSince_.erase(key);
    return false;
  }
  auto it = shownSince_.find(key);
  if (it == shownSince_.end()) it = shownSince_.emplace(key, now).first;
  return now - it->second >= seconds;
}

bool BookBot::TapNode(GameSession& game, Node* node) {
  if (!node) return false;
  Scene& scene = game.scene();
  const double t = scene.time().unscaledTime;
  if (node == lastTapped_ && t - lastTappedAt_ < kSameButtonSeconds) return false;
  // A finger lands on whatever is on top there: while something covers the button (the spam
  // stop, a popup coming in), the player waits rather than press the wrong thing.
  if (!ink::TapNode(scene, node)) return false;
  lastTap_ = t;
  lastTapped_ = node;
  lastTappedAt_ = t;
  return true;
}

bool BookBot::Act(GameSession& game, ReaderBot&) {
  MainSceneRefs& refs = game.refs();
  GameManager& gm = *refs.gameManager;
  UIManager& ui = *refs.uiManager;
  EpisodeReader& reader = *gm.episodeReader;
  const double t = game.scene().time().unscaledTime;
  // Keep the times screens came up current even between taps.
  for (Screens s : {Screens::TermsPopup, Screens::AttentionPopup, Screens::TriggerWarning,
                    Screens::DailyTicketPopup, Screens::SevenDaysLoginAwardPopup,
                    Screens::DoubleWatchAchievementPopup, Screens::CompletedStory,
                    Screens::ChapterStats, Screens::NextStory, Screens::Overview, Screens::Home,
                    Screens::Loading, Screens::AFK, Screens::TicketWall})
    Settled(ui, s, t, 0);
  if (t - lastTap_ < kLookSeconds) return false;
  auto tap = [&](Screens s, std::string_view path, const char* what) {
    if (!Settled(ui, s, t, kLookSeconds)) return false;
    Node* button = FindButton(ScreenRoot(ui, s), path);
    if (!TapNode(game, button)) return false;
    Say(fmt::format("* {}: {}", ScreenName(s), what));
    return true;
  };

  // A tutorial panel over the screen is read and closed first.
  if (Node* close = FindButton(&game.scene().root(), "Tutorial/*/Card/Close")) {
    if (TapNode(game, close)) {
      Say("* tutorial: " + close->parent()->parent()->name() + " closed");
      return true;
    }
  }
  if (tap(Screens::TermsPopup, "Accept", "accepted")) return true;
  if (tap(Screens::AttentionPopup, "Accept", "accepted")) return true;
  if (tap(Screens::TriggerWarning, "Accept", "accepted")) return true;
  if (tap(Screens::DoubleWatchAchievementPopup, "Collect", "collected")) return true;
  if (tap(Screens::DailyTicketPopup, "Collect", "collected")) return true;
  if (Settled(ui, Screens::SevenDaysLoginAwardPopup, t, kLookSeconds)) {
    // The highlighted row is today's; with none left the popup is closed.
    if (WeekLoginManager* week = WeekLoginManager::Instance) {
      for (WeekRowElement* row : week->weekRowElements) {
        if (!row || !row->IsHighlighted()) continue;
        if (row->completedCheckmark && row->completedCheckmark->activeSelf()) continue;
        Node* button = FindButton(&row->node(), row->node().name());
        if (TapNode(game, button)) {
          Say("* SevenDaysLoginAwardPopup: " + row->node().name() + " collected");
          return true;
        }
      }
    }
    if (tap(Screens::SevenDaysLoginAwardPopup, "Close", "closed")) return true;
  }
  if (tap(Screens::AFK, "Resume", "resumed")) return true;
  if (tap(Screens::CompletedStory, "Collect", "reward collected")) return true;
  if (Settled(ui, Screens::ChapterStats, t, kLookSeconds) && reader.CurrentStoryId &&
      *reader.CurrentStoryId == options_.book) {
    if (reader.currentChapter() > kLastEpisode && options_.lastEpisode >= kLastEpisode) {
      if (tap(Screens::ChapterStats, "BackToMenu", "back to the menu")) {
        episodesFinished_ = kLastEpisode;
        done_ = true;
        return true;
      }
      return false;
    }
    CurrencyManagement* cm = gm.currencyManager ? gm.currencyManager : CurrencyManagement::Instance;
    const int tickets = (cm ? cm->Currency_Tickets() : 0) + (gm.freeTicket ? 1 : 0);
    if (tickets <= 0) {
      // As a player would: the tap says why and when, then the bot comes back the next day.
      if (Settled(ui, Screens::TicketWall, t, kLookSeconds)) {
        if (TicketWall* wall = TicketWall::Instance; wall && wall->countdownText)
          Say("* TicketWall: " + wall->countdownText->text);
        episodesFinished_ = reader.currentChapter();
        nextDay_ = true;
        Say("* ChapterStats: no ticket for the next episode");
        return true;
      }
      if (Shown(ui, Screens::TicketWall)) return false;
      return tap(Screens::ChapterStats, "NextEpisode", "tapped Next episode with no ticket");
    }
    if (tap(Screens::ChapterStats, "NextEpisode", "next episode")) {
      episodesFinished_ = reader.currentChapter();
      return true;
    }
  }
  if (tap(Screens::NextStory, "Play", "play")) return true;
  const bool ourBook = reader.CurrentStoryId && *reader.CurrentStoryId == options_.book;
  if (Settled(ui, Screens::Overview, t, kLookSeconds)) {
    if (ourBook) return tap(Screens::Overview, "Resume", "resume");
    return tap(Screens::Overview, "Close", "closed");
  }
  // The home screen, once the day's offers have had their moment and no popup is up.
  bool popupUp = false;
  for (Screens s : kPopups) popupUp = popupUp || Shown(ui, s);
  ModalManager* modals = gm.modalManager;
  const bool popupsWaiting = modals && !modals->modalsToPop.empty() && !modals->isModalActive;
  if (!popupUp && !popupsWaiting && !Shown(ui, Screens::Loading) &&
      Settled(ui, Screens::Home, t, kHomeSettleSeconds)) {
    const char* opener =
        options_.book == "Velmora" ? "Featured/Foot/Details" : "ZenquilTile/Details";
    if (tap(Screens::Home, opener, "book overview")) return true;
  }
  // In the other book (the first run goes straight into the first one): back to the home
  // screen through the top bar, or the story's menu.
  if (!ourBook && reader.CurrentStoryId && !Shown(ui, Screens::Home) &&
      !Shown(ui, Screens::EpisodeLoading)) {
    if (Node* home = FindButton(ScreenRoot(ui, Screens::TopBar), "HomeButton")) {
      if (TapNode(game, home)) {
        Say("* TopBar: home");
        return true;
      }
    }
    Node* info = ScreenRoot(ui, Screens::Info);
    if (Node* home = FindButton(info, "HomeButton")) {
      if (TapNode(game, home)) {
        Say("* Info: home");
        return true;
      }
    }
    if (Node* menu = FindButton(info, "MenuButton")) {
      if (TapNode(game, menu)) return true;
    }
  }
  return false;
}

}  // namespace ink
