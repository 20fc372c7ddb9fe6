#pragma once
// Fitting a caption into the box its card gives it: the text wraps at the box width, shrinks a
// step at a time down to a smallest size that still reads, and only when even that is too tall
// is it cut at a word with an ellipsis. Done once when the caption is set, never per frame.

#include <string>

#include "engine/math.h"

namespace ink {

class TextMeasurer;
struct Text;

enum class TextFit { Fits, Shrunk, Cut };

// Puts `content` into `text` at the largest size from maxSize down to minSize (whole steps) at
// which it is no taller than `box`; when none is, at minSize, cut to the longest word-bounded
// start that fits, followed by an ellipsis. Rich-text tags are never cut in half. With no
// measurer or an empty box the text is set at maxSize as it is.
TextFit FitTextInBox(Text& text, const std::string& content, Vec2 box, float maxSize, float minSize,
                     TextMeasurer* measurer);

}  // namespace ink
