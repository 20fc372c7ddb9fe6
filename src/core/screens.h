#pragma once
// Screen ids. Every show and hide goes through UIManager by one of these; the ids, their values
// and their rows live in core/screen_table.h.

#include <string_view>

#include "core/screen_table.h"

namespace ink {

// The enumerator's name, for logs; "Unknown" for a value outside the enumeration.
std::string_view ScreenName(Screens screen);

}  // namespace ink
