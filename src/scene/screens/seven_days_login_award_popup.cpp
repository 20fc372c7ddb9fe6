// The seven-day login calendar: one row per day with its reward, a checkmark on the days that are
// over and the day that can be collected lit in gold. It carries the calendar's manager.

#include "core/game_manager.h"
#include "rewards/week_login_manager.h"
#include "rewards/week_row_element.h"
#include "scene/screens/economy_look.h"
#include "scene/screens/scene_screen_kit.h"
#include "ui/modal_manager.h"
#include "ui/ui_manager.h"

namespace ink {

// Builds the card and its rows, and ties each row to a WeekRowElement that the week manager can
// reach. The rows start with neutral contents; the elements hold pointers to the image, text and
// checkmark nodes that show a day's state.
void BuildSevenDaysLoginAwardPopupScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  const bool tablet = ctx.layout.tablet;
  constexpr int kRows = 7;
  const float w = tablet ? 1000 : 900;
  const float rowH = tablet ? 112 : 118, gap = 16;
  // On a phone this is 200 + 7 * 134 + 40 = 1178. The last row starts at 170 + 6 * 134 = 974 and
  // ends at 1092, which leaves 86 below it.
  const float h = 200 + kRows * (rowH + gap) + 40;
  Node& body = economylook::Card(root, w, h, "Daily Login");

  // The manager sits on the managers node, not on the popup's root. The hook below keeps a
  // reference to it, so it must stay there as long as UIManager can call the hook.
  auto& week = ctx.refs.managers->AddBehaviour<WeekLoginManager>(ctx.services);
  week.weekRowCount = kRows;
  if (ctx.refs.uiManager)
    ctx.refs.uiManager->tryToShowSevenDaysPopup = [&week] { week.TryToShowSevenDaysPopup(); };
  for (int i = 0; i < kRows; ++i) {
    const float y = 170 + i * (rowH + gap);
    Node& row = Place(body, "Row" + std::to_string(i), {0.5f, 0}, {0, y}, {w - 120, rowH});
    row.EditRect().pivot = {0.5f, 0};
    Panel(row, kDusk, rowH / 2);
    auto& element = row.AddBehaviour<WeekRowElement>();
    // Panel comes first, since it sets up the image that the element is given here.
    element.mainImage = row.image();
    element.normalColor = kNightDeep;
    element.highlightedColor = Color{0x6B, 0x55, 0x2A, 255};

    Node& day = Place(row, "Day", {0, 0.5f}, {44, 0}, {220, rowH - 20});
    day.EditRect().pivot = {0, 0.5f};
    Label(day, "Day " + std::to_string(i + 1), kBodySize, kPaper, TextAlign::Left);

    Node& icon = Place(row, "Icon", {0.5f, 0.5f}, {40, 0}, {rowH - 30, rowH - 30});
    icon.EditRect().pivot = {0.5f, 0.5f};
    Image& iconImage = icon.AddImage();
    iconImage.sprite = kit::CoinSprite(128);
    iconImage.preserveAspect = true;
    element.weekRowImage = &iconImage;

    Node& amount = Place(row, "Amount", {1, 0.5f}, {-150, 0}, {200, rowH - 20});
    amount.EditRect().pivot = {1, 0.5f};
    Label(amount, "0", kBodySize, kGold, TextAlign::Right);
    amount.text()->bold = true;
    element.rewardText = amount.text();

    Node& check = Place(row, "Checkmark", {1, 0.5f}, {-50, 0}, {76, 76});
    check.EditRect().pivot = {1, 0.5f};
    Panel(check, kMint, 38);
    Node& tick = Fill(check, "Tick");
    Label(tick, "\xE2\x9C\x93", kBodySize, kNightDeep, TextAlign::Center);
    element.completedCheckmark = &check;
    // The checkmark starts hidden, and the element keeps the node's pointer so that it can still
    // be switched on.
    check.SetActive(false);

    Button& button = row.AddButton();
    button.AddListener([&element] { element.CollectRowLoginReward(); });
    // Rows are added in day order, so index i in the manager's list is the row labelled i + 1. The
    // list and the listener both keep the element's address.
    week.weekRowElements.push_back(&element);
  }

  // With no row left to collect the popup must still let the player go.
  Node& close = Place(body, "Close", {1, 0}, {-24, 24}, {84, 84});
  MakeButton(close, "\xC3\x97", ButtonStyle::Secondary);
  // The game manager is looked up at the tap, so the listener captures nothing from the build.
  // Each manager is checked by itself: a missing one skips only its own step.
  close.button()->AddListener([] {
    GameManager* gm = GameManager::Instance;
    if (gm && gm->userInterfaceManager)
      gm->userInterfaceManager->HideScreen(Screens::SevenDaysLoginAwardPopup, 0);
    if (gm && gm->modalManager) gm->modalManager->ConfirmModal();
  });
}

}  // namespace ink
