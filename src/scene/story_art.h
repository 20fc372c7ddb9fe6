#pragma once
// Pictures the story screens draw with, made in code: the emotion badges, the diamond of the
// price badge, the light rays behind a shown item, soft fog, the gender symbols and a
// vertical shade. Each is made once and shared.

#include <vector>

#include "engine/sprite.h"

namespace ink::art {

// Emotion badges by emoji index: 0 happy, 1 in love, 2 angry, 3 sad, 4 surprised, 5 wink,
// 6 shy, 7 cool, 8 thinking, 9 laughing.
const std::vector<Sprite>& EmojiSprites();
Sprite Diamond();
Sprite Rays();
Sprite Fog();
Sprite Glow();
Sprite MaleSymbol();
Sprite FemaleSymbol();
// Transparent at the top to `alpha` (0..255) of black at the bottom.
Sprite VerticalShade(int alpha);
// Dark edges around a clear middle.
Sprite Vignette(uint32_t rgb, int edgeAlpha);

}  // namespace ink::art
