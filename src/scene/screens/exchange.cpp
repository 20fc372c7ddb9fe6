// The coin exchange popup: the balance, the offer (coins -> diamonds) and its confirm button.

#include "economy/ui_exchange.h"
#include "scene/screens/economy_look.h"
#include "ui/ui_manager.h"

namespace ink {

// UIExchange sits on the root and does the work; this function lays out the nodes and gives it
// pointers to the texts and the confirm button. The numbers written here are starting texts that
// it can replace through those pointers.
void BuildExchangeScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  const bool tablet = ctx.layout.tablet;
  const float w = tablet ? 1000 : 920, h = tablet ? 900 : 860;
  Node& body = economylook::Card(root, w, h, "Exchange");
  auto& exchange = root.AddBehaviour<UIExchange>();
  // There is one slot for the handler, so building this screen again replaces the earlier one.
  // Without a UI manager the popup still works through its own buttons.
  if (ctx.refs.uiManager) ctx.refs.uiManager->exchangeDiamonsHandler = &exchange;

  Node& balanceRow = Place(body, "Balance", {0.5f, 0}, {0, 170}, {w - 160, 90});
  balanceRow.EditRect().pivot = {0.5f, 0};
  Panel(balanceRow, kDusk, 45);
  economylook::CurrencyIcon(balanceRow, "CoinIcon", Currency::coin, {0, 0.5f}, {60, 0}, 64);
  // Moved 30 to the right to clear the coin. On a phone the row is 760 wide and this text 560, so
  // it runs from 130 to 690, while the badge ends at 60 + 32 = 92.
  Node& balance = Place(balanceRow, "Amount", {0.5f, 0.5f}, {30, 0}, {w - 360, 80});
  balance.EditRect().pivot = {0.5f, 0.5f};
  Label(balance, "0", kBodySize, kPaper, TextAlign::Left);
  exchange.balanceText = balance.text();

  Node& offer = Place(body, "Offer", {0.5f, 0}, {0, 300}, {w - 160, 240});
  offer.EditRect().pivot = {0.5f, 0};
  Panel(offer, kNightDeep, 36);
  // Anchors 0.2 and 0.8 mirror the two currencies around the arrow at 0.5, so the offer stays
  // balanced at either card width: in the tablet's 840 they fall at 168, 420 and 672.
  economylook::CurrencyIcon(offer, "CoinIcon", Currency::coin, {0.2f, 0.4f}, {0, 0}, 110);
  Node& coins = Place(offer, "Coins", {0.2f, 1}, {0, -44}, {260, 60});
  coins.EditRect().pivot = {0.5f, 0.5f};
  Label(coins, "40", kBodySize, kGold, TextAlign::Center);
  exchange.coinAmountText = coins.text();
  Node& arrow = Place(offer, "Arrow", {0.5f, 0.4f}, {0, 0}, {160, 100});
  arrow.EditRect().pivot = {0.5f, 0.5f};
  Label(arrow, "\xE2\x86\x92", kTitleSize * 0.8f, kPaper, TextAlign::Center);
  economylook::CurrencyIcon(offer, "DiamondIcon", Currency::diamond, {0.8f, 0.4f}, {0, 0}, 110);
  // Counted from the bottom edge, as for the coins: in the 240 high offer the text spans 166 to
  // 226, and the badge above it ends at 151.
  Node& diamonds = Place(offer, "Diamonds", {0.8f, 1}, {0, -44}, {260, 60});
  diamonds.EditRect().pivot = {0.5f, 0.5f};
  Label(diamonds, "1", kBodySize, kMint, TextAlign::Center);
  exchange.diamondAmountText = diamonds.text();

  Node& hint = Place(body, "Hint", {0.5f, 0}, {0, 570}, {w - 160, 60});
  hint.EditRect().pivot = {0.5f, 0};
  // Empty at first, so the line takes up its place without showing anything until UIExchange
  // writes to it.
  Label(hint, "", kSmallSize, kMuted, TextAlign::Center);
  exchange.hintText = hint.text();

  Node& confirm = Place(body, "Confirm", {0.5f, 1}, {0, -60}, {w - 240, 120});
  confirm.EditRect().pivot = {0.5f, 1};
  MakeButton(confirm, "Exchange");
  exchange.confirmButton = confirm.button();
  confirm.button()->AddListener([&exchange] { exchange.Exchange_Confirm(); });
  Node& close = Place(body, "Close", {1, 0}, {-24, 24}, {84, 84});
  MakeButton(close, "\xC3\x97", ButtonStyle::Secondary);
  close.button()->AddListener([&exchange] { exchange.Exchange_Close(); });
}

}  // namespace ink
