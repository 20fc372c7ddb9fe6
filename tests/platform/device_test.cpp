/*
 * Pins down the phone, tablet and desktop descriptions, the parsing of the device option, and the
 * desktop values used when no real display is present.
 */
#include "platform/device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Pixels divided by dots per inch give each side in inches, and hypot joins them: 1200 by 1600 at
// 400 dpi is 3 by 4 inches, so 5 across.
float Diagonal(const ink::DeviceInfo& d) {
  return std::hypot(d.screenWidth / d.dpi, d.screenHeight / d.dpi);
}

TEST(Device, PresetsAreAnAndroidPhoneAndTabletOnEitherSideOfTheSizeLine) {
  const ink::DeviceInfo phone = ink::DeviceFor(ink::DeviceKind::Phone);
  const ink::DeviceInfo tablet = ink::DeviceFor(ink::DeviceKind::Tablet);
  EXPECT_EQ(phone.platform, ink::kPlatformAndroid);
  EXPECT_EQ(tablet.platform, ink::kPlatformAndroid);
  EXPECT_LT(Diagonal(phone), 6.5f);
  EXPECT_GT(Diagonal(tablet), 6.5f);
  EXPECT_LT(phone.screenWidth, phone.screenHeight);  // portrait
  EXPECT_LT(tablet.screenWidth, tablet.screenHeight);
}

TEST(Device, ParsesTheDeviceOption) {
  struct Case {
    const char* text;
    std::optional<ink::DeviceKind> kind;
  };
  const Case cases[] = {{"phone", ink::DeviceKind::Phone},
                        {"Tablet", ink::DeviceKind::Tablet},
                        {"desktop", ink::DeviceKind::Desktop},
                        {"", std::nullopt},
                        {"phablet", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ink::ParseDeviceKind(c.text), c.kind) << c.text;
}

TEST(Device, DesktopWithoutADisplayUsesTheFixedDefaults) {
  // The dummy video driver has no real display behind it.
  const char* old = std::getenv("SDL_VIDEODRIVER");
  // Copied because setenv may invalidate the pointer getenv returned; afterwards old serves only
  // as a was-it-set flag.
  const std::string saved = old ? old : "";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  const ink::DeviceInfo desktop = ink::DeviceFor(ink::DeviceKind::Desktop);
  const ink::DeviceInfo fixed = ink::DesktopDefault();
  EXPECT_EQ(desktop.platform, ink::kPlatformLinux);
  EXPECT_NE(desktop.platform, ink::kPlatformAndroid);
  EXPECT_EQ(desktop.screenWidth, fixed.screenWidth);
  EXPECT_EQ(desktop.screenHeight, fixed.screenHeight);
  EXPECT_GT(desktop.dpi, 0);
  // EXPECT checks carry on after a failure, so this restore still runs. A variable that was unset
  // is removed again, not left empty.
  if (old) {
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_VIDEODRIVER");
  }
}

}  // namespace
