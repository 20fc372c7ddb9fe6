/*
 * Turns the coin balance into an offer of whole diamonds, shows it, and carries out the trade.
 * SetElement computes the offer and stores it in the two amount fields; Exchange_Confirm spends
 * those stored amounts rather than working them out again, so SetElement has to run first, as
 * Header_Coins does on opening. Balance changes go through CompleteTransaction on the currency
 * manager.
 */
#include "economy/ui_exchange.h"

#include <string>

#include "core/game_manager.h"
#include "economy/currency_management.h"
#include "engine/log.h"
#include "engine/widgets.h"
#include "rewards/achievements_manager.h"
#include "rewards/game_data_keys.h"
#include "story_screens/ui_story_conversation.h"
#include "ui/ui_manager.h"

namespace ink {
namespace {

// Prefers the game manager's currency manager and falls back to the singleton; the result can
// still be null, so callers check it.
CurrencyManagement* Currencies() {
  GameManager* gm = GameManager::Instance;
  return gm && gm->currencyManager ? gm->currencyManager : CurrencyManagement::Instance;
}

UIManager* Screens_() {
  GameManager* gm = GameManager::Instance;
  return gm ? gm->userInterfaceManager : nullptr;
}

// A tap on an economy control is the player being there: the idle screen waits again.
void ResetIdleTimer() {
  if (UIStoryConversation* c = UIStoryConversation::Instance) c->RestartIdleCounter();
}

}  // namespace

void UIExchange::SetElement() {
  const CurrencyManagement* cm = Currencies();
  const int coins = cm ? cm->currency_coins : 0;
  // Integer division drops the remainder: 95 coins give 2 diamonds for 80 coins, and 15 stay with
  // the player.
  exchangeamountDiam = coins / kCoinsPerDiamond;
  exchangeamountCoin = exchangeamountDiam * kCoinsPerDiamond;
  const bool enough = exchangeamountCoin >= kCoinsPerDiamond;
  if (balanceText) balanceText->text = std::to_string(coins);
  if (coinAmountText)
    coinAmountText->text =
        enough ? std::to_string(exchangeamountCoin) : std::to_string(kCoinsPerDiamond);
  if (diamondAmountText)
    diamondAmountText->text = enough ? std::to_string(exchangeamountDiam) : "1";
  // The hint spells out the rate as text, so a change to kCoinsPerDiamond must be made here too.
  if (hintText)
    hintText->text = enough ? "Exchange all your whole coins" : "You need at least 40 coins";
  if (confirmButton) confirmButton->interactable = enough;
}

void UIExchange::Header_Coins() {
  ResetIdleTimer();
  SetElement();
  if (UIManager* ui = Screens_()) ui->ShowScreen(Screens::Exchange, 0);
}

void UIExchange::Exchange_Close() {
  ResetIdleTimer();
  if (UIManager* ui = Screens_()) ui->HideScreen(Screens::Exchange, 0);
}

void UIExchange::Exchange_Confirm() {
  ResetIdleTimer();
  CurrencyManagement* cm = Currencies();
  if (!cm) {
    LogError("Exchange: no currency manager");
    return;
  }
  // Below the rate there is nothing to exchange: a zero exchange must not earn the achievement.
  if (exchangeamountCoin < kCoinsPerDiamond || exchangeamountDiam <= 0) return;
  // Coins go first: a refused debit returns before the effect, the achievement and the diamonds.
  if (!cm->CompleteTransaction(Currency::coin, -exchangeamountCoin,
                               "Exchanging coins for diamonds"))
    return;
  if (exchangePopupSendSprite) exchangePopupSendSprite(exchangeamountDiam);
  if (AchievementsManager* am = AchievementsManager::Instance)
    am->CheckBooleanAchievementConditions(GameDataKeys::CoinsExchanged, "Exchange Coins");
  cm->CompleteTransaction(Currency::diamond, exchangeamountDiam, "Exchanging coins for diamonds");
  // Replaces the amounts just spent; left as they were, a second confirm would ask for the same
  // coins again.
  SetElement();
}

void UIExchange::Debug_AddTickets(int i) {
  ResetIdleTimer();
  if (CurrencyManagement* cm = Currencies())
    cm->CompleteTransaction(Currency::ticket, i, "DEBUG_TICKET");
}

void UIExchange::Debug_AddDiamonds(int i) {
  ResetIdleTimer();
  if (CurrencyManagement* cm = Currencies())
    cm->CompleteTransaction(Currency::diamond, i, "DEBUG_DIAMOND");
}

}  // namespace ink
