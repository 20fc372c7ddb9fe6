#pragma once
// Content records name images by id within their own bundle ("70001" -> 70001.png).

namespace ink {

inline constexpr int kNoImage = -1;

}  // namespace ink
