// The top bar: the logo on the home screens (a home button inside a story) and the three
// currency figures; tapping the coins opens the exchange.

#include "core/game_manager.h"
#include "economy/ui_exchange.h"
#include "scene/screens/economy_look.h"
#include "scene/screens/home_look.h"
#include "ui/menu_widgets.h"
#include "ui/ui_manager.h"

namespace ink {

// The builder makes the figures' texts and points the UIManager and the GameManager at the
// behaviours holding them. Either manager may be missing, and the bar is still drawn.
void BuildTopBarScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  const bool tablet = ctx.layout.tablet;
  const float w = ctx.layout.canvas.x, h = homelook::TopBarHeight(tablet);
  UIManager* ui = ctx.refs.uiManager;
  Node& bar = Place(root, "Bar", {0.5f, 0}, {0, 0}, {w, h});
  bar.EditRect().pivot = {0.5f, 0};
  Panel(bar, kNight);
  Node& edge = Place(bar, "Edge", {0.5f, 1}, {0, 0}, {w, 4});
  edge.EditRect().pivot = {0.5f, 1};
  Panel(edge, Color{0xE8, 0xB4, 0x54, 120});

  auto& top = root.AddBehaviour<TopBarHandler>();
  auto& figures = root.AddBehaviour<MenuController>();
  if (ui) {
    ui->topBar = &top;
    ui->currencyDisplay = &figures;
  }
  // The GameManager gets the same MenuController as the UIManager, so both reach the same three
  // texts.
  if (ctx.refs.gameManager) ctx.refs.gameManager->menuController = &figures;

  Node& logo = Place(bar, "Logo", {0, 0.5f}, {40, 0}, {320, 100});
  logo.EditRect().pivot = {0, 0.5f};
  Label(logo, "Inkvale", kHeadingSize, kGold, TextAlign::Left, kFontDisplay);
  logo.text()->bold = true;
  top.logoObject = &logo;
  Node& home = Place(bar, "HomeButton", {0, 0.5f}, {30, 0}, {220, 100});
  home.EditRect().pivot = {0, 0.5f};
  MakeButton(home, "Home", ButtonStyle::Secondary);
  // The button overlaps the logo's place at the left of the bar, so they must not show together.
  // It starts hidden, and TopBarHandler gets both nodes.
  home.SetActive(false);
  top.homeButtonObject = &home;
  if (ui) home.button()->AddListener([ui] { ui->ReturnToMenuFromStory(); });

  // Diamonds, coins and tickets, left to right, against the right edge.
  const Currency order[] = {Currency::diamond, Currency::coin, Currency::ticket};
  // These slots run parallel to `order`: index i must mean the same currency in both, and in the
  // node names below. Tickets go into the field called `currency_keys`.
  Text** fields[] = {&figures.currency_diamonds, &figures.currency_coins, &figures.currency_keys};
  const float pillW = tablet ? 230 : 200, gap = 16;
  for (int i = 0; i < 3; ++i) {
    // Positions are counted back from the right edge. With a phone pill of 200 and a gap of 16,
    // the offsets are -462 for diamonds, -246 for coins and -30 for tickets.
    const float x = -30 - (2 - i) * (pillW + gap);
    Node& pill = Place(bar,
                       std::string(i == 0   ? "Diamonds"
                                   : i == 1 ? "Coins"
                                            : "Tickets"),
                       {1, 0.5f}, {x, 0}, {pillW, 84});
    pill.EditRect().pivot = {1, 0.5f};
    Panel(pill, kNightDeep, 42);
    economylook::CurrencyIcon(pill, "Icon", order[i], {0, 0.5f}, {42, 0}, 64);
    Node& amount = Place(pill, "Amount", {1, 0.5f}, {-24, 0}, {pillW - 100, 70});
    amount.EditRect().pivot = {1, 0.5f};
    // The zero stands until something writes through the pointer stored next.
    Label(amount, "0", kBodySize * 0.85f, kPaper, TextAlign::Right);
    *fields[i] = amount.text();
    // The coin pill alone becomes a button. The exchange handler is checked at the tap, so it may
    // be set after this bar is built; until then the tap shows the Exchange screen directly.
    if (order[i] == Currency::coin && ui) {
      pill.AddButton().AddListener([ui] {
        if (ui->exchangeDiamonsHandler)
          ui->exchangeDiamonsHandler->Header_Coins();
        else
          ui->ShowScreen(Screens::Exchange, 0);
      });
    }
  }
}

}  // namespace ink
