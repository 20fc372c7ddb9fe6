#pragma once
// The measures that differ between the phone and the tablet layout, in canvas units. Screens
// take their sizes from here, never `tablet ? a : b` inline, so both layouts change together.

#include "engine/math.h"

namespace ink {

struct LayoutMetrics {
  bool tablet = false;
  Vec2 canvas;             // the reference canvas, scaled to the window
  float progressBarWidth;  // loading bars, centred
};

inline constexpr LayoutMetrics kPhoneLayout{false, {1080, 1920}, 760};
inline constexpr LayoutMetrics kTabletLayout{true, {1536, 2048}, 900};

constexpr const LayoutMetrics& LayoutMetricsFor(bool tablet) {
  return tablet ? kTabletLayout : kPhoneLayout;
}

}  // namespace ink
