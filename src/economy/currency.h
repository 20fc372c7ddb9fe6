#pragma once
// The three currencies. Values are stored in content and player records, so they never change.

namespace ink {

enum class Currency : int { diamond = 0, ticket = 1, coin = 2 };

}  // namespace ink
