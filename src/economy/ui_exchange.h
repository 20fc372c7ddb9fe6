#pragma once
// The coin exchange: every whole 40 coins the player holds become one diamond each. The widget
// shows the balance and the offer (or the rate "40" -> "1" below 40 coins) and enables its
// confirm control only from 40 coins; the handlers open, close and confirm it, and carry the
// debug grants.
//
// Main thread only.

#include <functional>

#include "engine/behaviour.h"

namespace ink {

struct Text;
struct Button;
class Node;

class UIExchange : public Behaviour {
 public:
  static constexpr int kCoinsPerDiamond = 40;

  int exchangeamountDiam = 0;
  int exchangeamountCoin = 0;
  Text* balanceText = nullptr;
  Text* coinAmountText = nullptr;
  Text* diamondAmountText = nullptr;
  Text* hintText = nullptr;
  Button* confirmButton = nullptr;
  // The diamond fly-to effect of the popup (count); the scene wires it when it has one.
  std::function<void(int count)> exchangePopupSendSprite;

  void SetElement();

  // The screen handlers of the economy; each first gives the conversation's idle timer its full
  // 30 seconds again. Header_Coins is what the top bar's coin button calls; the debug grants
  // are bound to debug controls.
  void Header_Coins();
  void Exchange_Close();
  void Exchange_Confirm();
  void Debug_AddTickets(int i);
  void Debug_AddDiamonds(int i);
};

}  // namespace ink
