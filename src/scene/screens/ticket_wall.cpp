// The ticket wall: no ticket for what the player tapped. Why, the countdown to the next free
// ticket, how tickets come, and two ways on: home, or back to the screen below.

#include "ui/ticket_wall.h"
#include "scene/screens/economy_look.h"
#include "ui/ui_manager.h"

namespace ink {

// The builder makes the texts and gives the wall pointers to them, and the wall's own methods
// serve both buttons. Heights count from the top of the body: the reason runs from 300 to 480, the
// countdown from 500 to 610 and the ways from 640 to 840.
void BuildTicketWallScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  const bool tablet = ctx.layout.tablet;
  const float w = tablet ? 1100 : 940, h = 1100;
  Node& body = economylook::Card(root, w, h, "Out of tickets");
  auto& wall = root.AddBehaviour<TicketWall>(ctx.services);
  // Leaving the story is passed in as a callback; with no UIManager, `onHome` is left as
  // TicketWall set it.
  if (UIManager* ui = ctx.refs.uiManager) wall.onHome = [ui] { ui->ReturnToMenuFromStory(); };

  economylook::CurrencyIcon(body, "TicketIcon", Currency::ticket, {0.5f, 0}, {0, 220}, 120);
  Node& why = Place(body, "Why", {0.5f, 0}, {0, 300}, {w - 140, 180});
  why.EditRect().pivot = {0.5f, 0};
  // This is a starting text for one need. The wall can be opened for another, such as ReplayStory
  // from the series statistics.
  Label(why, TicketWall::BodyLine(TicketWall::Need::NextEpisode), kBodySize * 0.9f, kPaper,
        TextAlign::Center);
  why.text()->lineSpacing = 1.15f;
  wall.bodyText = why.text();

  Node& next = Place(body, "Countdown", {0.5f, 0}, {0, 500}, {w - 140, 110});
  next.EditRect().pivot = {0.5f, 0};
  Panel(next, kDusk, 40);
  Node& nextText = Fill(next, "Text", 12);
  Label(nextText, "", kBodySize * 0.85f, kGold, TextAlign::Center);
  nextText.text()->bold = true;
  wall.countdownText = nextText.text();

  Node& ways = Place(body, "Ways", {0.5f, 0}, {0, 640}, {w - 140, 200});
  ways.EditRect().pivot = {0.5f, 0};
  Label(ways, "", kSmallSize, kMuted, TextAlign::Center);
  ways.text()->lineSpacing = 1.15f;
  wall.waysText = ways.text();

  // 180 is three spaces of 60: left, middle and right. At a width of 940 both buttons are 380, and
  // 60 + 380 + 60 + 380 + 60 fills the card.
  const float bw = (w - 180) / 2;
  Node& close = Place(body, "NotNow", {0, 1}, {60, -60}, {bw, 120});
  close.EditRect().pivot = {0, 1};
  MakeButton(close, "Not now", ButtonStyle::Secondary);
  close.button()->AddListener([&wall] { wall.Close(); });
  Node& home = Place(body, "Home", {1, 1}, {-60, -60}, {bw, 120});
  home.EditRect().pivot = {1, 1};
  MakeButton(home, "\xE2\x8C\x82 Home");
  home.button()->AddListener([&wall] { wall.Home(); });
}

}  // namespace ink
