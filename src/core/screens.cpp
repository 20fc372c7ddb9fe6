#include "core/screens.h"

namespace ink {
namespace {

// Values are stored data: two rows sharing one, or a row taking None's, would mix screens up.
constexpr bool ValuesAreUnique() {
  for (std::size_t i = 0; i < kScreenCount; ++i) {
    if (kScreenTable[i].id == Screens::None) return false;
    for (std::size_t j = i + 1; j < kScreenCount; ++j)
      if (kScreenTable[i].id == kScreenTable[j].id) return false;
  }
  return true;
}
static_assert(ValuesAreUnique(), "two screen rows share a value, or one takes None's");

}  // namespace

std::string_view ScreenName(Screens screen) {
  if (screen == Screens::None) return "None";
  if (const ScreenRow* row = FindScreenRow(screen)) return row->name;
  return "Unknown";
}

}  // namespace ink
