// A book's overview over the home screen: its cover, the title, the episode line and the
// chapter's description, with resume and close. Phone and tablet panels.

#include "scene/screens/home_look.h"
#include "ui/menu_widgets.h"
#include "ui/ui_manager.h"

namespace ink {

// Fills the card with sample text and hands its labels, cover and description sets to a
// UISerieOverview, through which they can later be changed for the chosen book.
void BuildOverviewScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  const bool tablet = ctx.layout.tablet;
  UIManager* ui = ctx.refs.uiManager;
  Shade(root);
  // Between the bars, which stay usable over it.
  const float top = homelook::TopBarHeight(tablet), bottom = homelook::BottomBarHeight(tablet);
  const float w = tablet ? 1200 : 960, h = tablet ? 1640 : 1510;
  // Half the difference of the two bar heights centres the card in the space between them: bars of
  // 200 and 160 would move it down by 20.
  Node& card = Place(root, "Card", {0.5f, 0.5f}, {0, (top - bottom) / 2}, {w, h});
  card.EditRect().pivot = {0.5f, 0.5f};
  // The gold border is this panel showing around the body, which is inset by 5.
  Node& rim = Fill(card, "Rim");
  Panel(rim, kGold, 48);
  Node& body = Fill(card, "Body", 5);
  Panel(body, kNight, 44);
  auto& overview = root.AddBehaviour<UISerieOverview>();
  overview.velmoraDescriptions = homelook::VelmoraDescriptions();
  overview.zenquilDescriptions = homelook::ZenquilDescriptions();
  if (ui)
    (ctx.tabletVariant ? ui->serieOverviewTabletHandler : ui->serieOverviewHandler) = &overview;

  const float coverW = tablet ? 520 : 460;
  // Keeps the cover at three to four: 460 wide gives about 613 high. coverW is a float, so the
  // division loses nothing.
  Node& cover = Place(body, "Cover", {0.5f, 0}, {0, 60}, {coverW, coverW * 4 / 3});
  cover.EditRect().pivot = {0.5f, 0};
  overview.serieCover = &homelook::Cover(cover, "", homelook::kVelmoraTint);
  // Running top for the texts, 40 below the cover: about 713 on a phone. The title, episode and
  // description hang from it at 0, 100 and 190.
  float y = 60 + coverW * 4 / 3 + 40;
  Node& title = Place(body, "SerieTitle", {0.5f, 0}, {0, y}, {w - 120, 90});
  title.EditRect().pivot = {0.5f, 0};
  Label(title, "Velmora", kHeadingSize, kGold, TextAlign::Center, kFontDisplay);
  title.text()->bold = true;
  overview.serieTitle = title.text();
  Node& episode = Place(body, "SerieEpisode", {0.5f, 0}, {0, y + 100}, {w - 120, 60});
  episode.EditRect().pivot = {0.5f, 0};
  Label(episode, "Episode 1/15", kBodySize, kPaper, TextAlign::Center);
  overview.serieEpisode = episode.text();
  // Down to the resume button's top, less a margin.
  const Vec2 descBox{w - 160, h - (y + 190) - 60 - 120 - 30};
  // With y near 713 the box is about 397 high on a phone; a taller cover or a lower title takes
  // its height from here.
  Node& desc = Place(body, "SerieDesc", {0.5f, 0}, {0, y + 190}, descBox);
  desc.EditRect().pivot = {0.5f, 0};
  Label(desc, "", kSmallSize * 1.1f, kMuted, TextAlign::Top);
  desc.text()->lineSpacing = 1.15f;
  desc.text()->wrap = true;
  overview.serieDesc = desc.text();
  // Repeats the box and font size the label was built with, followed by a smaller size, so change
  // them together.
  overview.descFit = {descBox, kSmallSize * 1.1f, kSmallSize * 0.8f};

  Node& resume = Place(body, "Resume", {0.5f, 1}, {0, -60}, {w - 240, 120});
  resume.EditRect().pivot = {0.5f, 1};
  MakeButton(resume, "Resume");
  overview.playLabel = resume.Find("Label")->text();
  Node& close = Place(body, "Close", {1, 0}, {-24, 24}, {84, 84});
  MakeButton(close, "\xC3\x97", ButtonStyle::Secondary);
  // Without a UIManager the card is still built, but its two buttons have no listeners.
  if (ui) {
    resume.button()->AddListener([ui] { ui->TryShowTriggerWarning(); });
    close.button()->AddListener([ui] { ui->Home_CloseOverview(); });
  }
}

}  // namespace ink
