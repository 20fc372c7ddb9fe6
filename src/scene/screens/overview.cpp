// A book's overview over the home screen: its cover, the title, the episode line and the
// chapter's description, with resume and close. Phone and tablet panels.

#include "scene/screens/home_look.h"
#include "ui/menu_widgets.h"
#include "ui/ui_manager.h"

namespace ink {
namespace {

// The chapter descriptions of the design; the sixth is the one waiting after the last episode.
const std::vector<std::string> kVelmora = {
    "The night ferry brings you to Velmora to take up a drowned aunt's post. Then the Founders' "
    "Flame goes out.",
    "A dream under the lake, the Guild ledger and a shadow at the bell tower.",
    "Masks, a waltz and a portrait gallery: the masquerade at Varga House.",
    "The bell's riddle leads down to the city under the lake.",
    "Lightfall: the city lights every lamp, and you choose who stands beside you.",
    "You have read every episode of Velmora. The next one is on its way.",
};
// Laid out like the list above: indexes 0 to 4 are episodes and 5 is the closing text, so a new
// episode's line goes in before the last.
const std::vector<std::string> kZenquil = {
    "You are hired to taste the Ninth Leaf on Zenquil Ring, and find its tin empty.",
    "The Frost Vault: a frozen print, a masked thief and tea for three.",
    "Sector Nine: the terraces, the undercity and the name at Hesper's door.",
    "The Gala of the Ring: a dance, a switch and an airless corridor.",
    "The Station's Mind decides, and the Leaf is brewed at last.",
    "You have read every episode of Zenquil. The next one is on its way.",
};

}  // namespace

// Builds one panel and registers its UISerieOverview with the UI manager. Sizes follow the
// layout's tablet flag, while the handler slot follows tabletVariant. The title, episode and
// description texts are placeholders that the behaviour can replace through the pointers it is
// given.
void BuildOverviewScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  const bool tablet = ctx.layout.tablet;
  // May be null: the panel is still built, but it is not registered and its buttons get no
  // listeners.
  UIManager* ui = ctx.refs.uiManager;
  Shade(root);
  const float w = tablet ? 1200 : 960, h = tablet ? 1640 : 1560;
  Node& card = Place(root, "Card", {0.5f, 0.5f}, {0, 0}, {w, h});
  card.EditRect().pivot = {0.5f, 0.5f};
  Node& rim = Fill(card, "Rim");
  Panel(rim, kGold, 48);
  // Inset by 5 over the gold rim, with a smaller corner radius so the border looks even around the
  // corners.
  Node& body = Fill(card, "Body", 5);
  Panel(body, kNight, 44);
  auto& overview = root.AddBehaviour<UISerieOverview>();
  overview.velmoraDescriptions = kVelmora;
  overview.zenquilDescriptions = kZenquil;
  if (ui)
    (ctx.tabletVariant ? ui->serieOverviewTabletHandler : ui->serieOverviewHandler) = &overview;

  const float coverW = tablet ? 520 : 460;
  // A 3:4 portrait cover. The width is a float, so the division keeps its fraction: 460 gives a
  // height of about 613.3.
  Node& cover = Place(body, "Cover", {0.5f, 0}, {0, 60}, {coverW, coverW * 4 / 3});
  cover.EditRect().pivot = {0.5f, 0};
  overview.serieCover = &homelook::Cover(cover, "", homelook::kVelmoraTint);
  // The top of the text block: 60 above the cover, its height, then 40 below. On a phone that is
  // about 713, so the description runs from 903 to 1163. The body is 1550 tall and Resume starts
  // at 1370, which leaves room between them; a taller cover eats into it.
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
  Node& desc = Place(body, "SerieDesc", {0.5f, 0}, {0, y + 190}, {w - 160, 260});
  desc.EditRect().pivot = {0.5f, 0};
  Label(desc, kVelmora[0], kSmallSize * 1.1f, kMuted, TextAlign::Top);
  desc.text()->lineSpacing = 1.15f;
  overview.serieDesc = desc.text();

  Node& resume = Place(body, "Resume", {0.5f, 1}, {0, -60}, {w - 240, 120});
  resume.EditRect().pivot = {0.5f, 1};
  MakeButton(resume, "Resume");
  Node& close = Place(body, "Close", {1, 0}, {-24, 24}, {84, 84});
  MakeButton(close, "\xC3\x97", ButtonStyle::Secondary);
  if (ui) {
    // Resume goes through the trigger warning check instead of opening the episode here. The
    // pointer is captured by value, so the manager must outlive these buttons.
    resume.button()->AddListener([ui] { ui->TryShowTriggerWarning(); });
    close.button()->AddListener([ui] { ui->Home_CloseOverview(); });
  }
}

}  // namespace ink
