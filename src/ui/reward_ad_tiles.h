#pragma once
// The ad tiles of the rewards screen as the daily reset sees them: a count and an on/off look.
// The ad group widget implements it.

namespace ink {

class RewardAdTiles {
 public:
  virtual ~RewardAdTiles() = default;
  virtual int TileCount() const = 0;
  // Active: the next ad to watch (button enabled, active colours); inactive: greyed out.
  virtual void SetTileActiveLook(int index, bool active) = 0;
};

}  // namespace ink
