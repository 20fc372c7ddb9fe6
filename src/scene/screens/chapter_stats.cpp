// The chapter statistics: the chapter's choices one at a time with the share of players, arrows
// to page through them, and the share, replay and next-episode (or back-to-menu) buttons.

#include "scene/screens/economy_look.h"
#include "stats/chapter_stats_manager.h"
#include "ui/ticket_wall.h"
#include "ui/ui_manager.h"

namespace ink {

// Builds one layout of the screen and stores its texts, rings and buttons in the statistics
// manager, which the listeners call. The texts start empty or with sample wording, so the screen
// shows no figures until the manager fills them in.
void BuildChapterStatsScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  const bool tablet = ctx.layout.tablet;
  UIManager* ui = ctx.refs.uiManager;
  ChapterStatsManager* stats = ui ? ui->chapterStatsManager : nullptr;
  // The first build makes the manager and leaves it with the UI manager, so a later build for the
  // other layout finds the same one and fills its other half instead of adding a second.
  if (!stats && ctx.refs.managers) {
    stats = &ctx.refs.managers->AddChild("ChapterStatsManager")
                 .AddBehaviour<ChapterStatsManager>(ctx.services);
    if (ui) ui->chapterStatsManager = stats;
  }
  ChapterStatsLayout& l = tablet ? stats->tablet : stats->phone;

  Node& bg = Fill(root, "Backdrop");
  Panel(bg, kNight);
  bg.AddInputBlocker();
  const float w = tablet ? 1200 : 960;
  Node& title = Place(root, "EpisodeTitle", {0.5f, 0}, {0, tablet ? 200.0f : 230.0f}, {w, 120});
  title.EditRect().pivot = {0.5f, 0};
  Label(title, "Episode 1 Completed!", kHeadingSize, kGold, TextAlign::Center, kFontDisplay);
  title.text()->bold = true;
  l.episodeTitleText = title.text();

  const float cardH = tablet ? 1180 : 1120;
  Node& card = Place(root, "Card", {0.5f, 0}, {0, tablet ? 360.0f : 390.0f}, {w, cardH});
  card.EditRect().pivot = {0.5f, 0};
  Panel(card, kDusk, 48);
  Node& question = Place(card, "Question", {0.5f, 0}, {0, 50}, {w - 140, 200});
  question.EditRect().pivot = {0.5f, 0};
  Label(question, "", kBodySize, kPaper, TextAlign::Center);
  l.choiceTitleText = question.text();
  Node& share = Place(card, "Percentage", {0.5f, 0}, {0, 270}, {w - 140, 70});
  share.EditRect().pivot = {0.5f, 0};
  Label(share, "", kSmallSize, kMint, TextAlign::Center);
  l.percentageTitleText = share.text();

  // Pointers to the layout's named fields let one loop fill the three options; the order here ties
  // row 1 to choiceOne, and so on.
  Text** texts[3] = {&l.choiceOneText, &l.choiceTwoText, &l.choiceThreeText};
  Image** radials[3] = {&l.radialChoiceOne, &l.radialChoiceTwo, &l.radialChoiceThree};
  for (int i = 0; i < 3; ++i) {
    // The pivot is the row's top, so rows start at 380, 570 and 760 with gaps of 30. The last ends
    // at 920, clear of the arrows, whose tops are at 960 on the phone card and 1020 on the
    // tablet's.
    Node& row = Place(card, "Option" + std::to_string(i + 1), {0.5f, 0}, {0, 380.0f + i * 190.0f},
                      {w - 140, 160});
    row.EditRect().pivot = {0.5f, 0};
    Panel(row, kNightDeep, 32);
    Node& ring = Place(row, "Radial", {0, 0.5f}, {90, 0}, {110, 110});
    ring.EditRect().pivot = {0.5f, 0.5f};
    Panel(ring, kNight, 55);
    Node& fill = Fill(ring, "Fill");
    Image& img = fill.AddImage();
    img.color = kGold;
    img.cornerRadius = 55;
    // The gold disc is revealed as a pie: fillAmount 0 shows nothing and 1 the full circle. A
    // radius of 55 on a 110 square makes it round.
    img.fillMethod = FillMethod::Radial360;
    img.fillAmount = 0;
    *radials[i] = &img;
    Node& text = Place(row, "Text", {0, 0.5f}, {180, 0}, {w - 360, 140});
    text.EditRect().pivot = {0, 0.5f};
    Label(text, "", kBodySize, kPaper, TextAlign::Left);
    *texts[i] = text.text();
    // Only the third row is handed over as a whole node, so it can be switched as one, ring and
    // text together.
    if (i == 2) l.choiceThreeRow = &row;
  }

  Node& prev = Place(card, "Previous", {0, 1}, {40, -40}, {140, 120});
  prev.EditRect().pivot = {0, 1};
  MakeButton(prev, "\xE2\x80\xB9", ButtonStyle::Secondary);
  prev.button()->AddListener([stats] { stats->OnPreviousChoiceClicked(); });
  Node& next = Place(card, "Next", {1, 1}, {-40, -40}, {140, 120});
  next.EditRect().pivot = {1, 1};
  MakeButton(next, "\xE2\x80\xBA", ButtonStyle::Secondary);
  next.button()->AddListener([stats] { stats->OnNextChoiceClicked(); });
  // The width leaves 240 on either side: 180 for an arrow with its margin and a gap of 60.
  Node& shareButton = Place(card, "Share", {0.5f, 1}, {0, -40}, {w - 480, 120});
  shareButton.EditRect().pivot = {0.5f, 1};
  MakeButton(shareButton, "Share", ButtonStyle::Quiet);
  shareButton.button()->AddListener([stats] { stats->OnShareFacebookClicked(); });

  const float by = tablet ? -170 : -190;
  // With w at 960 the centres lie 250 either side of the middle and each button is 460 wide, so
  // the pair spans the card's width with a gap of 40.
  Node& replay = Place(root, "ReplayEpisode", {0.5f, 1}, {-(w / 4 + 10), by}, {w / 2 - 20, 130});
  replay.EditRect().pivot = {0.5f, 0.5f};
  MakeButton(replay, "Replay", ButtonStyle::Secondary);
  replay.button()->AddListener([stats] { stats->OnReplaEpisodeClicked(); });
  Node& nextEpisode = Place(root, "NextEpisode", {0.5f, 1}, {w / 4 + 10, by}, {w / 2 - 20, 130});
  nextEpisode.EditRect().pivot = {0.5f, 0.5f};
  MakeButton(nextEpisode, "Next episode");
  nextEpisode.button()->AddListener([stats] { stats->OnNextEpisodeClicked(); });
  l.nextEpisodeButton = &nextEpisode;
  // Takes exactly the place of NextEpisode, so just one of the two should be active at a time;
  // this one starts hidden.
  Node& backToMenu = Place(root, "BackToMenu", {0.5f, 1}, {w / 4 + 10, by}, {w / 2 - 20, 130});
  backToMenu.EditRect().pivot = {0.5f, 0.5f};
  MakeButton(backToMenu, "Back to menu");
  // Home from here leaves the story as the story's own Home does: the episode released, the
  // save kept, the day's offers made.
  backToMenu.button()->AddListener([ui] {
    if (ui) ui->ReturnToMenuFromStory();
  });
  backToMenu.SetActive(false);
  l.backToMenuButton = &backToMenu;

  Node& home = Place(root, "Home", {0, 0}, {40, tablet ? 60.0f : 70.0f}, {250, 92});
  MakeButton(home, "\xE2\x8C\x82 Home", ButtonStyle::Secondary);
  home.button()->AddListener([ui] {
    if (ui) ui->ReturnToMenuFromStory();
  });

  // The wall is looked up when the callback runs, so it may be built after this screen; with no
  // wall the call does nothing.
  stats->onNoTicket = [](bool nextEpisode) {
    if (TicketWall* wall = TicketWall::Instance)
      wall->Open(nextEpisode ? TicketWall::Need::NextEpisode : TicketWall::Need::ReplayEpisode);
  };
}

}  // namespace ink
