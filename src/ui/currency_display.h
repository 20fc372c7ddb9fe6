#pragma once
// The home currency figures. The menu controller implements this; the screen manager refreshes
// it whenever the top bar comes up.

namespace ink {

class CurrencyDisplay {
 public:
  virtual ~CurrencyDisplay() = default;
  virtual void UpdateCurrencyUI() = 0;
};

}  // namespace ink
