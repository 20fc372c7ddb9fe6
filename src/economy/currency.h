#pragma once
// The three currencies. Values are stored in content and player records, so they never change.

#include <string_view>

namespace ink {

enum class Currency : int { diamond = 0, ticket = 1, coin = 2 };

// The member's name as the transaction log writes it ("diamond", "ticket", "coin"); empty for a
// value outside the enumeration.
constexpr std::string_view CurrencyName(Currency c) {
  switch (c) {
    case Currency::diamond:
      return "diamond";
    case Currency::ticket:
      return "ticket";
    case Currency::coin:
      return "coin";
  }
  return {};
}

}  // namespace ink
