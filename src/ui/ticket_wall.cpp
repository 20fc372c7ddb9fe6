/*
 * Fills and shows the popup for a tap that lacked a ticket, and keeps its countdown current. Open
 * stores the need, writes the texts and shows the screen; enabling the popup starts Countdown,
 * which writes again at once and then after each second. Write rebuilds the texts from the stored
 * need, the daily rewards and the clock, so it can be repeated at any time.
 */
#include "ui/ticket_wall.h"

#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "platform/clock.h"
#include "rewards/daily_rewards_manager.h"
#include "ui/menu_widgets.h"
#include "ui/screen_handler.h"
#include "ui/ui_manager.h"

namespace ink {

TicketWall* TicketWall::Instance = nullptr;

TicketWall::TicketWall(const Services& services) : services_(services) {
  Instance = this;
}

TicketWall::~TicketWall() {
  if (Instance == this) Instance = nullptr;
}

namespace {
UIManager* Ui() {
  GameManager* gm = GameManager::Instance;
  return gm ? gm->userInterfaceManager : nullptr;
}
}  // namespace

std::string TicketWall::BodyLine(Need need) {
  // Also serves a value outside the four cases, so the sentence always has a subject.
  const char* what = "The next episode";
  switch (need) {
    case Need::NextEpisode:
      what = "The next episode";
      break;
    case Need::ReplayEpisode:
      what = "Replaying this episode";
      break;
    case Need::ReplayStory:
      what = "Replaying the story";
      break;
    case Need::PlayEpisode:
      what = "This episode";
      break;
  }
  return std::string(what) + " costs 1 ticket, and you have none left. Your progress is kept.";
}

bool TicketWall::DailyTicketWaiting() const {
  GameManager* gm = GameManager::Instance;
  if (gm && gm->freeTicket) return false;  // held: it pays the next ticket
  DailyRewardsManager* daily = DailyRewardsManager::Instance;
  // With no rewards manager to ask, no ticket is promised and CountdownLine goes on to the clock.
  return daily && !daily->DailyTicketTakenToday();
}

std::string TicketWall::CountdownLine() const {
  if (DailyTicketWaiting()) return "Today's free ticket is waiting at Home.";
  if (!services_.clock) return "A free ticket comes every day.";
  // The daily ticket goes by the UTC day.
  const CalendarTime now = services_.clock->UtcNow();
  // The helper's name says local, but it is fed UTC figures, so it counts to the UTC midnight: at
  // 18:56:51 UTC, 5 hours, 3 minutes and 9 seconds are left.
  return "Next free ticket in " +
         TimeToLocalMidnight(now.hour, now.minute, now.second, now.millisecond);
}

void TicketWall::Write() {
  if (bodyText) bodyText->text = BodyLine(need_);
  const std::string line = CountdownLine();
  // Assigned only on a change; the line about a waiting ticket, for one, stays the same from
  // second to second.
  if (countdownText && countdownText->text != line) countdownText->text = line;
  if (waysText)
    waysText->text =
        "Every day one free ticket waits at Home. Videos, missions and the daily calendar "
        "pay coins and diamonds for premium choices and outfits.";
}

void TicketWall::Open(Need need) {
  // Must be set before Write, which picks the body text by it.
  need_ = need;
  Log("TicketWall: no ticket; the wall is shown");
  Write();
  if (UIManager* ui = Ui())
    ui->ShowScreen(Screens::TicketWall, 0);
  else
    LogError("TicketWall: no screen manager to show the wall");
}

bool TicketWall::IsOpen() const {
  UIManager* ui = Ui();
  return ui && ui->IsListed(Screens::TicketWall);
}

void TicketWall::Close() {
  if (UIManager* ui = Ui()) ui->HideScreen(Screens::TicketWall, 0);
}

void TicketWall::Home() {
  Close();
  // A wired onHome replaces the default way back to the menu; the two never both run.
  if (onHome)
    onHome();
  else if (UIManager* ui = Ui())
    ui->ReturnToMenuFromStory();
}

// Starts a new routine at each activation. The loop has no exit of its own and ends when
// deactivation stops the routine.
void TicketWall::OnEnable() {
  StartRoutine(Countdown());
}

Routine TicketWall::Countdown() {
  // Stops with the popup; a second's step keeps the figure right without waking every frame.
  while (true) {
    Write();
    co_await WaitSeconds(1);
  }
}

}  // namespace ink
