/*
 * Tells the player that a price is beyond the diamonds held and leads on to the coin exchange.
 * Open reads both balances once, derives the texts and the button state from them and then asks
 * the UIManager for the screen, so the figures are those of the moment of opening. The managers
 * are looked up anew at each call instead of being kept, and each lookup is tested for null.
 */
#include "ui/not_enough_diamonds.h"

#include <fmt/core.h>

#include "core/game_manager.h"
#include "economy/currency_management.h"
#include "economy/ui_exchange.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "ui/ui_manager.h"

namespace ink {

NotEnoughDiamonds* NotEnoughDiamonds::Instance = nullptr;

NotEnoughDiamonds::NotEnoughDiamonds(const Services& services) : services_(services) {
  Instance = this;
}

NotEnoughDiamonds::~NotEnoughDiamonds() {
  if (Instance == this) Instance = nullptr;
}

namespace {

constexpr int kCoinsPerDiamond = 40;

UIManager* Ui() {
  GameManager* gm = GameManager::Instance;
  return gm ? gm->userInterfaceManager : nullptr;
}

CurrencyManagement* Currencies() {
  GameManager* gm = GameManager::Instance;
  // The && binds tighter than the ?:, so the singleton steps in both when there is no GameManager
  // and when it has no currency manager.
  return gm && gm->currencyManager ? gm->currencyManager : CurrencyManagement::Instance;
}

}  // namespace

void NotEnoughDiamonds::Open(int price) {
  CurrencyManagement* cm = Currencies();
  // Without a currency manager both balances count as 0; the popup still opens, with the exchange
  // button off.
  const int diamonds = cm ? cm->Currency_Diamonds() : 0;
  const int coins = cm ? cm->Currency_Coins() : 0;
  // Integer division drops the rest: 95 coins make 2 diamonds, 40 make 1, and 39 make 0, which
  // selects the second text and disables the button.
  const int fromCoins = coins / kCoinsPerDiamond;
  if (bodyText)
    bodyText->text = fmt::format("This costs {} diamonds and you have {}.", price, diamonds);
  if (waysText) {
    if (fromCoins > 0)
      waysText->text = fmt::format(
          "Your {} coins exchange for {} diamond{} ({} coins each). Videos, missions and the daily "
          "calendar pay more.",
          coins, fromCoins, fromCoins == 1 ? "" : "s", kCoinsPerDiamond);
    else
      waysText->text = fmt::format(
          "Coins exchange for diamonds, {} coins each (you have {}). Videos on the Rewards "
          "screen, missions and the daily calendar pay coins and diamonds.",
          kCoinsPerDiamond, coins);
  }
  if (exchangeButton)
    if (Button* b = exchangeButton->button()) b->interactable = fromCoins > 0;
  Log(fmt::format("NotEnoughDiamonds: {} diamonds needed, {} held", price, diamonds));
  if (UIManager* ui = Ui())
    ui->ShowScreen(Screens::NotEnoughDiamonds, 0);
  else
    LogError("NotEnoughDiamonds: no screen manager to say it");
}

void NotEnoughDiamonds::Close() {
  if (UIManager* ui = Ui()) ui->HideScreen(Screens::NotEnoughDiamonds, 0);
}

void NotEnoughDiamonds::Exchange() {
  Close();
  UIManager* ui = Ui();
  if (ui && ui->exchangeDiamonsHandler)
    ui->exchangeDiamonsHandler->Header_Coins();
  else
    LogError("NotEnoughDiamonds: no exchange to open");
}

}  // namespace ink
