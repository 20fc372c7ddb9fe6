// The points panel: the round info button at the top right toggles a card of meters (plot, the
// leading ethos value, one per love interest); a small menu button at the top left brings up
// the home button for five seconds.

#include "scene/screens/story_look.h"
#include "story/episode_reader.h"
#include "story_screens/ui_story_info_screen.h"
#include "ui/ui_loading_bar.h"
#include "ui/ui_manager.h"

namespace ink {
namespace {

using namespace style;

// Builds on ProgressBar, which must leave a child named "Fill": that child is recoloured and
// becomes the moving part of the meter, while the bar's own image is the track. The UILoadingBar
// sits on the bar node itself, so callers position the meter through the returned reference's
// node(). With label false no percentage text is made and text_progress_value is left as it was.
UILoadingBar& MeterBar(Node& parent, std::string name, float width, Color fill, bool label) {
  Node& bar = parent.AddChild(std::move(name));
  bar.SetSize({width, 30});
  ProgressBar(bar, 0);
  Node* f = bar.Find("Fill");
  f->image()->color = fill;
  auto& b = bar.AddBehaviour<UILoadingBar>();
  b.image_progress_back = bar.image();
  b.image_progress_top = f->image();
  if (label) {
    // The percentage hangs outside the bar, from 16 to 136 units past its right end. A caller has
    // to leave that much room beside the bar.
    Node& pct = Place(bar, "Value", {1, 0.5f}, {0, 0}, {120, 40});
    pct.EditRect().pivot = {0, 0.5f};
    pct.SetAnchoredPosition({16, 0});
    Label(pct, "0%", kSmallSize, kPaper, TextAlign::Left);
    b.text_progress_value = pct.text();
  }
  return b;
}

// A titled row: the title above its bar. Returns the row.
Node& Row(Node& list, std::string name, std::string_view title, float width, Text*& titleOut) {
  // The row is given a size but no position, because the list's vertical layout places it.
  Node& row = list.AddChild(std::move(name));
  row.SetSize({width, 110});
  Node& t = Place(row, "Title", {0, 0}, {0, 0}, {width, 50});
  Label(t, title, kBodySize * 0.85f, kPaper, TextAlign::Left);
  t.text()->bold = true;
  titleOut = t.text();
  return row;
}

}  // namespace

void BuildInfoScreen(const ScreenContext& ctx) {
  Node& root = ctx.MakeRoot();
  Node& holder = storylook::BehaviourNode(ctx, "UIStoryInfoScreen");
  auto& info = holder.AddBehaviour<UIStoryInfoScreen>();
  info.uiManager = ctx.refs.uiManager;
  // Home from a story: the episode released, the save kept, the day's offers made.
  if (UIManager* ui = ctx.refs.uiManager)
    info.onReturnToMenu = [ui] { ui->ReturnToMenuFromStory(); };
  if (EpisodeReader::Instance) EpisodeReader::Instance->uistoryinfoscreen = &info;
  const bool tablet = ctx.layout.tablet;
  const float cardW = tablet ? 1000 : 900;
  // Takes off the card's 60 padding on both sides and 140 for the percentage beside a bar. On a
  // phone 900 gives 640: the bar ends at 700, its label at 836, and the padding starts at 840.
  const float barW = cardW - 260;

  Node& dim = Fill(root, "Backdrop");
  Panel(dim, Color{8, 9, 20, 170});
  // A tap outside the card does the same two calls, in the same order, as the info button, so both
  // ways of toggling keep the card and the button's picture in step.
  dim.AddButton().AddListener([&info] {
    info.ShowElement();
    info.SpriteSwap();
  });
  dim.SetActive(false);

  // The height is passed as 0 because fitHeightToContent below lets the layout work it out from
  // the rows.
  Node& card = Place(root, "Panel", {0.5f, 0}, {0, tablet ? 220.0f : 200.0f}, {cardW, 0});
  // The card starts transparent but active, unlike the backdrop, which starts inactive.
  card.AddAlphaGroup().alpha = 0;
  Panel(card, kNight, 44);
  VerticalLayout& v = card.AddVerticalLayout();
  v.paddingTop = 40;
  v.paddingBottom = 50;
  v.paddingLeft = v.paddingRight = 60;
  v.spacing = 18;
  v.fitHeightToContent = true;
  Node& heading = card.AddChild("Heading");
  heading.SetSize({cardW, 90});
  Label(heading, "Your story so far", kHeadingSize, kGold, TextAlign::Left, kFontDisplay);
  heading.text()->bold = true;

  Text* plotTitle = nullptr;
  Node& plot = Row(card, "Plot", "Plot", barW, plotTitle);
  UILoadingBar& plotBar = MeterBar(plot, "Bar", barW, kGold, true);
  // Measured from the row's top left corner, the bar covers 62 to 92 of the row's 110, clear of
  // the title, which takes the first 50.
  plotBar.node().EditRect().anchorMin = plotBar.node().EditRect().anchorMax = {0, 0};
  plotBar.node().EditRect().pivot = {0, 0};
  plotBar.node().SetAnchoredPosition({0, 62});

  Text* ethosTitle = nullptr;
  Node& ethos = Row(card, "Ethos", "Heart  \xC2\xB7  Head", barW, ethosTitle);
  // Two bars and a gap of 40 share the width of one full meter: on a phone 640 gives 300 each,
  // with the second starting at 340. They carry no percentages, since the first one's label would
  // run into the second bar.
  const float half = (barW - 40) * 0.5f;
  UILoadingBar& e1 = MeterBar(ethos, "Heart", half, kRose, false);
  UILoadingBar& e2 = MeterBar(ethos, "Head", half, kMint, false);
  for (auto [b, x] : {std::pair{&e1, 0.0f}, std::pair{&e2, half + 40}}) {
    RectTransform& r = b->node().EditRect();
    r.anchorMin = r.anchorMax = {0, 0};
    r.pivot = {0, 0};
    r.anchoredPosition = {x, 62};
  }

  UILoadingBar* love[3];
  Text* loveTitles[3];
  Node* loveRows[3];
  // All three rows are built here with empty titles. Keep the nesting: the first title's parent is
  // "Row" and its grandparent is "Love1", so taking out the middle node would shift what a climb
  // from the title reaches.
  for (int k = 0; k < 3; ++k) {
    // Each love row is a holder around the titled row, so the title's grandparent is the row.
    Node& holderRow = card.AddChild("Love" + std::to_string(k + 1));
    holderRow.SetSize({barW, 110});
    Node& row = Fill(holderRow, "Row");
    Node& t = Place(row, "Title", {0, 0}, {0, 0}, {barW, 50});
    Label(t, "", kBodySize * 0.85f, kPaper, TextAlign::Left);
    t.text()->bold = true;
    loveTitles[k] = t.text();
    love[k] = &MeterBar(row, "Bar", barW, Color{226, 104, 150, 255}, true);
    RectTransform& r = love[k]->node().EditRect();
    r.anchorMin = r.anchorMax = {0, 0};
    r.pivot = {0, 0};
    r.anchoredPosition = {0, 62};
    loveRows[k] = &holderRow;
  }

  // Each layer's corner radius is half its width, which makes it a circle: the button is 104 wide
  // with 52, the ring grows by 6 a side to 116 with 58, and the face shrinks by 6 a side to 92
  // with 46. Change a size and its radius together.
  Node& button = Place(root, "InfoButton", {1, 0}, {-36, tablet ? 90.0f : 96.0f}, {104, 104});
  Panel(button, kDusk, 52);
  Node& ring = Fill(button, "Open", -6);
  Panel(ring, kGold, 58);
  // The ring is off at first to match the closed card, and is handed over below as the open mark.
  ring.SetActive(false);
  Node& face = Fill(button, "Face", 6);
  Panel(face, kDusk, 46);
  Node& glyph = Fill(button, "Glyph");
  Label(glyph, "i", kHeadingSize, kPaper, TextAlign::Center, kFontDisplay);
  glyph.text()->bold = true;
  button.AddButton().AddListener([&info] {
    info.ShowElement();
    info.SpriteSwap();
  });

  Node& menu = Place(root, "MenuButton", {0, 0}, {36, tablet ? 90.0f : 96.0f}, {104, 104});
  Panel(menu, Color{255, 255, 255, 36}, 52);
  Node& bars = Fill(menu, "Glyph");
  Label(bars, "\xE2\x89\xA1", kHeadingSize, kPaper, TextAlign::Center);
  menu.AddButton().AddListener([&info] { info.ShowHomeButton(); });

  // Stands 20 units right of the menu button, which ends at 140, and shares its centre line: on a
  // phone 96 + 52 and 102 + 46 both give 148.
  Node& home = Place(root, "HomeButton", {0, 0}, {160, tablet ? 96.0f : 102.0f}, {250, 92});
  MakeButton(home, "\xE2\x8C\x82 Home");
  home.button()->AddListener([&info] { info.ReturnToMenu(); });
  home.SetActive(false);

  // The listeners above hold a reference to info and not to these parts, so the parts can be
  // filled in last, as long as that happens before the first tap.
  info.bckg = &dim;
  info.infoscreen = &card;
  info.plotTitle = plotTitle;
  info.ethosTitle = ethosTitle;
  info.li1Title = loveTitles[0];
  info.li2Title = loveTitles[1];
  info.li3Title = loveTitles[2];
  // The third row is the only one handed over as a node; the first two are known to info through
  // their titles and bars.
  info.li3Row = loveRows[2];
  info.plotprogress = &plotBar;
  info.ethos1progress = &e1;
  info.ethos2progress = &e2;
  info.li1progress = love[0];
  info.li2progress = love[1];
  info.li3progress = love[2];
  info.infoButtonImageComponent = face.image();
  info.infoButtonOpenMark = &ring;
  info.homebutton = &home;
}

}  // namespace ink
