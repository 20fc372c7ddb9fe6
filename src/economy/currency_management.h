#pragma once
// The three balances and the one gate through which every feature spends or grants currency.
// CompleteTransaction refuses anything that would take a balance below zero, spends the day's
// free ticket before any ticket of the balance, refreshes the currency display, copies the
// balances into the player record and, for an applied change, has the player manager upload the
// currency sub-record and log the event.
//
// Main thread only. Callers that spend check the result and stop on false.

#include <string>
#include <string_view>
#include <vector>

#include "core/services.h"
#include "economy/currency.h"
#include "engine/behaviour.h"

namespace ink {

class GameManager;
class CurrencyDisplay;

class CurrencyManagement : public Behaviour {
 public:
  explicit CurrencyManagement(const Services& services);
  ~CurrencyManagement() override;

  static CurrencyManagement* Instance;

  int currency_diamonds = 0;
  int currency_coins = 0;
  int currency_tickets = 0;  // the free daily ticket is not included
  GameManager* gameManager = nullptr;

  int Currency_Diamonds() const { return currency_diamonds; }
  int Currency_Coins() const { return currency_coins; }
  int Currency_Tickets() const { return currency_tickets; }
  // What the balance of `c` is (0 for a value outside the enumeration).
  int Balance(Currency c) const;

  // A signed change: negative spends, positive grants. True when it was applied. A change with
  // an id (book, episode and element for the story; reward and day for the daily ones) is
  // applied once: the same id again changes nothing and answers true.
  bool CompleteTransaction(Currency c, int amount, std::string_view desc, std::string_view id = {});
  bool WasApplied(std::string_view id) const;
  // The ids of the latest applied changes, kept with the balances in the player record.
  std::vector<std::string> appliedIds;
  // How many ids are kept: far more than can be waiting for a save or a day to pass.
  static constexpr size_t kKeptIds = 200;
  // The balances from the player record (after a download); nothing without a currency record.
  void SyncCurrency();

  void DebugAddDiamonds();
  void DebugAddTickets();

  // The home currency figures to refresh; found through the screen manager when not set.
  CurrencyDisplay* display = nullptr;

  // Log texts of the transaction events.
  static std::string TransactionEventText(std::string_view desc, Currency c, int amount);
  static std::string FreeTicketEventText(std::string_view desc);
  // Redraws the currency figures (balances, and whether the cloud has confirmed them).
  void RefreshDisplay();

 protected:
  void Awake() override;

 private:
  GameManager* Gm();

  Services services_;
};

}  // namespace ink
