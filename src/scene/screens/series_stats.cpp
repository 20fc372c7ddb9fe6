// The series statistics: the story is finished; home, replay the whole story or share it.

#include "scene/screens/economy_look.h"
#include "stats/chapter_stats_manager.h"
#include "ui/ticket_wall.h"
#include "ui/ui_manager.h"

namespace ink {

// The buttons and the SeriesStatsManager they call hang under the same root, so the reference in
// the listeners points at a behaviour of this very root. A second root would get a manager of its
// own.
void BuildSeriesStatsScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  const bool tablet = ctx.layout.tablet;
  auto& series = root.AddBehaviour<SeriesStatsManager>(ctx.services);
  Node& bg = Fill(root, "Backdrop");
  Panel(bg, kNight);
  bg.AddInputBlocker();
  const float w = tablet ? 1100 : 940;
  Node& card = Place(root, "Card", {0.5f, 0.45f}, {0, 0}, {w, tablet ? 900.0f : 860.0f});
  card.EditRect().pivot = {0.5f, 0.5f};
  Panel(card, kNightDeep, 48);
  Node& title = Place(card, "Title", {0.5f, 0}, {0, 80}, {w - 120, 120});
  title.EditRect().pivot = {0.5f, 0};
  Label(title, "Story Completed!", kHeadingSize, kGold, TextAlign::Center, kFontDisplay);
  title.text()->bold = true;
  Node& text = Place(card, "Text", {0.5f, 0}, {0, 220}, {w - 160, 160});
  text.EditRect().pivot = {0.5f, 0};
  Label(text, "You reached the end of this story. Every choice was yours.", kBodySize, kPaper,
        TextAlign::Center);
  // The three buttons are placed from the card's bottom edge upwards: Share fills 50 to 160,
  // Replay 190 to 310 and Home 330 to 450. On the phone card of 860 the text ends 380 from the top
  // and Home starts at 410, so a taller button or text soon overlaps.
  Node& home = Place(card, "Home", {0.5f, 1}, {0, -330}, {w - 200, 120});
  home.EditRect().pivot = {0.5f, 1};
  MakeButton(home, "Back to home");
  home.button()->AddListener([&series] { series.OnBackToHomeButton(); });
  Node& replay = Place(card, "ReplayStory", {0.5f, 1}, {0, -190}, {w - 200, 120});
  replay.EditRect().pivot = {0.5f, 1};
  MakeButton(replay, "Replay the story", ButtonStyle::Secondary);
  replay.button()->AddListener([&series] { series.OnReplayStoryClicked(); });
  Node& share = Place(card, "Share", {0.5f, 1}, {0, -50}, {w - 200, 110});
  share.EditRect().pivot = {0.5f, 1};
  MakeButton(share, "Share", ButtonStyle::Quiet);
  share.button()->AddListener([&series] { series.OnShareFacebookClicked(); });
  // The wall is looked up when the callback runs, not while building, so it need not exist yet.
  // With no wall, running out of tickets opens nothing here.
  series.onNoTicket = [] {
    if (TicketWall* wall = TicketWall::Instance) wall->Open(TicketWall::Need::ReplayStory);
  };
}

}  // namespace ink
