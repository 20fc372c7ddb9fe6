/*
 * Holds the balances in memory and decides whether each change may happen. CompleteTransaction
 * first drops ids already applied, then tries the free ticket, then checks the new balance and
 * stores it. After that it redraws the figures, copies the balances into the player record and
 * hands an applied change to the player manager. SyncCurrency goes the other way and replaces
 * balances and ids with those of the record, so a change that never reached the record is lost
 * when it runs.
 */
#include "economy/currency_management.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "core/game_manager.h"
#include "core/sound_cues.h"
#include "engine/log.h"
#include "player/player_log_event.h"
#include "player/player_manager.h"
#include "ui/currency_display.h"
#include "ui/ui_manager.h"

namespace ink {

CurrencyManagement* CurrencyManagement::Instance = nullptr;

CurrencyManagement::CurrencyManagement(const Services& services) : services_(services) {
  Instance = this;
}

CurrencyManagement::~CurrencyManagement() {
  if (Instance == this) Instance = nullptr;
}

void CurrencyManagement::Awake() {
  gameManager = GameManager::Instance;
}

GameManager* CurrencyManagement::Gm() {
  // Looked up again while null, since the game manager may not have existed yet when Awake ran.
  if (!gameManager) gameManager = GameManager::Instance;
  return gameManager;
}

int CurrencyManagement::Balance(Currency c) const {
  switch (c) {
    case Currency::diamond:
      return currency_diamonds;
    case Currency::ticket:
      return currency_tickets;
    case Currency::coin:
      return currency_coins;
  }
  return 0;
}

std::string CurrencyManagement::TransactionEventText(std::string_view desc, Currency c,
                                                     int amount) {
  // For "Episode 1", ticket and -1 the text is "Episode 1 #CURRENCY(ticket)##AMOUNT(-1)#".
  std::string text(desc);
  text += " #CURRENCY(";
  text += CurrencyName(c);
  text += ")##AMOUNT(";
  text += std::to_string(amount);
  text += ")#";
  return text;
}

std::string CurrencyManagement::FreeTicketEventText(std::string_view desc) {
  std::string text(desc);
  text += " #CURRENCY(FREE TICKET USED)#";
  return text;
}

void CurrencyManagement::RefreshDisplay() {
  CurrencyDisplay* target = display;
  // Gm() has to come first in this condition: it fills gameManager, which the rest of the test and
  // the next line use directly.
  if (!target && Gm() && gameManager->userInterfaceManager)
    target = gameManager->userInterfaceManager->currencyDisplay;
  if (target) target->UpdateCurrencyUI();
}

bool CurrencyManagement::WasApplied(std::string_view id) const {
  // An empty id never counts as applied, so changes without an id can be repeated freely.
  return !id.empty() && std::find(appliedIds.begin(), appliedIds.end(), id) != appliedIds.end();
}

bool CurrencyManagement::CompleteTransaction(Currency c, int amount, std::string_view desc,
                                             std::string_view id) {
  // Tested before the free ticket, so repeating a spending that is already recorded does not use
  // up the day's ticket.
  if (WasApplied(id)) {
    Log("CM: " + std::string(id) + " was applied before; not again");
    return true;
  }
  GameManager* gm = Gm();
  // The day's free ticket pays a whole ticket spending by itself; nothing is uploaded.
  if (c == Currency::ticket && amount < 0 && gm && gm->freeTicket) {
    if (gm->playerLogEvent)
      gm->playerLogEvent->SetValueWithCurrentTimestamp(FreeTicketEventText(desc));
    gm->freeTicket = false;
    RefreshDisplay();
    return true;
  }

  // Stays null for a value outside the enumeration, which leads to the refusal below instead of
  // touching some balance.
  int* balance = nullptr;
  switch (c) {
    case Currency::diamond:
      balance = &currency_diamonds;
      break;
    case Currency::ticket:
      balance = &currency_tickets;
      break;
    case Currency::coin:
      balance = &currency_coins;
      break;
  }
  bool applied = false;
  if (!balance) {
    LogError("CM: transaction refused: unknown currency " + std::to_string(static_cast<int>(c)));
  } else {
    // Wide arithmetic: a huge grant must not wrap a balance into the negatives.
    const int64_t next = int64_t{*balance} + amount;
    // Zero is allowed: with a balance of 5, a change of -5 is applied and -6 is refused.
    if (next < 0) {
      Log("CM: transaction refused: " + std::string(CurrencyName(c)) + " balance " +
          std::to_string(*balance) + ", change " + std::to_string(amount));
    } else if (next > std::numeric_limits<int>::max()) {
      LogError("CM: transaction refused: the " + std::string(CurrencyName(c)) +
               " balance would overflow");
    } else {
      *balance = static_cast<int>(next);
      applied = true;
      // Only an applied change records its id, so a refused one can be tried again later under the
      // same id.
      if (!id.empty()) {
        appliedIds.emplace_back(id);
        // The oldest ids sit at the front and go first. The surplus is removed in one step: a
        // loaded list of 203 plus a new id makes 204, and the first 4 are dropped.
        if (appliedIds.size() > kKeptIds)
          appliedIds.erase(appliedIds.begin(),
                           appliedIds.begin() + static_cast<long>(appliedIds.size() - kKeptIds));
      }
      // Spendings and ticket grants are silent; only gained coins and diamonds have a cue.
      if (amount > 0 && c != Currency::ticket)
        PlaySoundCue(c == Currency::diamond ? SoundCue::diamond : SoundCue::coin);
    }
  }

  RefreshDisplay();
  PlayerManager* players = gm ? gm->playerManager : nullptr;
  // Done before AuthorizeTransaction, so the record already holds the new figures when the upload
  // is requested. A refused change copies the unchanged balances.
  if (players) players->CopyBalancesIntoRecord();

  if (applied) {
    if (players)
      players->AuthorizeTransaction(c, amount, desc, id);
    else
      LogError("CM: no player manager; the transaction is not uploaded or logged");
    return true;
  }
  // Reached only after a refusal. A refused coin change opens the exchange screen; for diamonds
  // and tickets the caller has just the false result to act on.
  if (c == Currency::coin && gm && gm->userInterfaceManager)
    gm->userInterfaceManager->ShowScreen(Screens::Exchange, 0);
  return false;
}

void CurrencyManagement::SyncCurrency() {
  GameManager* gm = Gm();
  PlayerManager* players = gm ? gm->playerManager : nullptr;
  // Without a currency record the balances in memory stay as they are; they are not reset to zero.
  if (!players || !players->currentPlayerData || !players->currentPlayerData->currency) return;
  const JSON_Player_Currency& stored = *players->currentPlayerData->currency;
  // A stored negative balance is bad data; the gate never lets one happen.
  auto clamp = [](int v, const char* name) {
    // A stored -3 is logged and becomes 0 in memory; the record itself is not changed here.
    if (v >= 0) return v;
    LogError(std::string("CM: stored ") + name + " balance " + std::to_string(v) +
             " is negative; using 0");
    return 0;
  };
  currency_coins = clamp(stored.currency_coins, "coin");
  currency_diamonds = clamp(stored.currency_diamonds, "diamond");
  currency_tickets = clamp(stored.currency_tickets, "ticket");
  // The ids belong to these balances: taken together, never merged with others.
  appliedIds = stored.applied;
  RefreshDisplay();
}

void CurrencyManagement::DebugAddDiamonds() {
  // Passes through the normal gate with no id, so each call adds another 100 and is handed on like
  // any other grant.
  CompleteTransaction(Currency::diamond, 100, "DEBUG_CHEAT");
}

void CurrencyManagement::DebugAddTickets() {
  CompleteTransaction(Currency::ticket, 10, "DEBUG_CHEAT");
}

}  // namespace ink
