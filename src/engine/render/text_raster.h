#pragma once
// Turns a laid-out text into pixels. Internal to the renderers.

#include <SDL.h>

#include "engine/fonts.h"
#include "engine/rich_text.h"

namespace ink::render {

// Draws `layout` (in pixels, laid out with `metrics`) into a new ARGB8888 surface, straight
// alpha. `originX/Y` is where the surface's top-left sits in layout coordinates. Null when
// nothing is visible. Runs without a font are drawn as one box per character.
SDL_Surface* RasterizeText(const TextLayout& layout, FontMetrics& metrics, int& originX,
                           int& originY);

// Straight-alpha "over" of `src` onto `dst` at (x, y); both ARGB8888. `alpha` scales src.
void CompositeOver(SDL_Surface* dst, const SDL_Surface* src, int x, int y, uint8_t alpha);

}  // namespace ink::render
