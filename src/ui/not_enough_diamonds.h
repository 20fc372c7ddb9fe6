#pragma once
// A purchase the diamonds cannot pay: said at once, with the price and the balance, and what
// could pay for it (the coin exchange, and where coins come from). Shown as a popup over the
// option or outfit that was tapped; closing it leaves the player where they were.
//
// Main thread only.

#include "core/services.h"
#include "engine/behaviour.h"

namespace ink {

struct Text;
class Node;

class NotEnoughDiamonds : public Behaviour {
 public:
  explicit NotEnoughDiamonds(const Services& services);
  ~NotEnoughDiamonds() override;
  static NotEnoughDiamonds* Instance;

  Text* bodyText = nullptr;
  Text* waysText = nullptr;
  Node* exchangeButton = nullptr;

  // Fills the popup for a price the balance could not pay and shows it.
  void Open(int price);
  // Closes this popup and opens the coin exchange.
  void Exchange();
  void Close();

 private:
  Services services_;
};

}  // namespace ink
