// The profile: the player's card with the sign-in button, and the achievement categories, each
// opening its list.

#include "rewards/achievements_manager.h"
#include "scene/screens/home_look.h"
#include "ui/ui_manager.h"

namespace ink {

// Builds the page top down from fixed offsets; no layout pass moves things later, so the card,
// heading and tile grid depend on one another's numbers.
void BuildProfileScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  const bool tablet = ctx.layout.tablet;
  const float margin = tablet ? 80 : 50, w = ctx.layout.canvas.x - 2 * margin;
  UIManager* ui = ctx.refs.uiManager;
  // Between the bars, which stay usable above and below.
  Node& bg = Fill(root, "Backdrop");
  bg.Stretch(0, homelook::TopBarHeight(tablet), 0, homelook::BottomBarHeight(tablet));
  Panel(bg, kNightDeep);
  // The blocker covers the backdrop's rectangle, so the insets given to Stretch also decide that
  // taps still reach the bars.
  bg.AddInputBlocker();

  Node& card = Place(root, "Player", {0.5f, 0}, {0, tablet ? 230.0f : 220.0f}, {w, 220});
  card.EditRect().pivot = {0.5f, 0};
  Panel(card, kDusk, 32);
  Node& avatar = Place(card, "Avatar", {0, 0.5f}, {30, 0}, {150, 150});
  avatar.EditRect().pivot = {0, 0.5f};
  Panel(avatar, kNight, 75);
  Node& glyph = Fill(avatar, "Glyph");
  Label(glyph, "\xE2\x98\xBA", kTitleSize * 0.7f, kGold, TextAlign::Center);
  // The text width leaves room for the button: the name runs from 210 to w - 350, and the sign-in
  // button starts at w - 330, a gap of 20.
  Node& name = Place(card, "Name", {0, 0}, {210, 40}, {w - 560, 64});
  name.EditRect().pivot = {0, 0};
  Label(name, "Reader", kHeadingSize * 0.8f, kPaper, TextAlign::Left, kFontDisplay);
  Node& hint = Place(card, "Hint", {0, 0}, {210, 116}, {w - 560, 60});
  hint.EditRect().pivot = {0, 0};
  Label(hint, "Sign in to keep your progress", kSmallSize * 0.9f, kMuted, TextAlign::Left);
  Node& signIn = Place(card, "SignIn", {1, 0.5f}, {-30, 0}, {300, 100});
  signIn.EditRect().pivot = {1, 0.5f};
  MakeButton(signIn, "Sign in");
  // Without a UIManager the button is still drawn but has no listener.
  if (ui) signIn.button()->AddListener([ui] { ui->Profile_SignIn(); });

  // Repeats the card's top offset and must move with it: on a phone the card ends at 220 + 220 =
  // 440 and the heading starts at 480.
  const float y0 = (tablet ? 230.0f : 220.0f) + 260;
  homelook::Heading(root, "AchievementsTitle", "Achievements", {margin, y0}, w);
  struct Category {
    const char* title;  // the name the achievement list knows the category by
    const char* shown;  // what the player reads
    const char* glyph;
  };
  const Category categories[] = {
      {"Episode", "Episode", "\xE2\x9D\xB6"},
      {"Serie", "Series", "\xE2\x9C\xA6"},
      {"Premium Choice", "Premium Choice", "\xE2\x97\x86"},
      {"Premium Outfit", "Premium Outfit", "\xE2\x99\x9B"},
      {"Purchase", "Purchase", "\xE2\x82\xB5"},
      {"Points", "Points", "\xE2\x9C\xB9"},
      {"Collectable", "Collectable", "\xE2\x9D\x80"},
      {"IGC", "Challenges", "\xE2\x9A\x91"},
      {"Social", "Social", "\xE2\x99\xA5"},
  };
  const float gap = 24, cw = (w - 2 * gap) / 3;
  const float ch = tablet ? 300 : 290;
  // The bound must match the table's length. Tile 5 lands in column 2, row 1, at y0 + 90 + 314 on
  // a phone.
  for (int i = 0; i < 9; ++i) {
    const float x = (i % 3) * (cw + gap), y = y0 + 90 + (i / 3) * (ch + gap);
    Node& c =
        Place(root, std::string("Category") + std::to_string(i), {0, 0}, {margin + x, y}, {cw, ch});
    c.EditRect().pivot = {0, 0};
    Panel(c, kDusk, 28);
    Node& g = Place(c, "Glyph", {0.5f, 0}, {0, 30}, {cw - 40, 120});
    g.EditRect().pivot = {0.5f, 0};
    Label(g, categories[i].glyph, kTitleSize * 0.75f, kGold, TextAlign::Center);
    Node& t = Place(c, "Title", {0.5f, 1}, {0, -30}, {cw - 30, 100});
    t.EditRect().pivot = {0.5f, 1};
    Label(t, categories[i].shown, kSmallSize, kPaper, TextAlign::Center);
    // The listener keeps its own copy of the key, since the table is gone by the time of a tap.
    // The "Serie" tile reads "Series" but passes "Serie". The manager is looked up at the tap,
    // which does nothing if there is none.
    std::string title = categories[i].title;
    c.AddButton().AddListener([title] {
      if (AchievementsManager* a = AchievementsManager::Instance) a->ShowAchievementCategory(title);
    });
  }
}

}  // namespace ink
