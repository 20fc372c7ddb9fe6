/*
 * Pins the rule that tells tablets from phones: on Android, a screen diagonal above 6.5 inches,
 * and phone on everything else. Each row goes through both the plain-number form and the
 * DeviceInfo form.
 */
#include "ui/device_size.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/device.h"

namespace ink {
namespace {

TEST(DeviceSize, TabletRule) {
  struct Case {
    const char* name;
    bool android;
    int width, height;
    float dpi;
    bool tablet;
  };
  // No pixels at density 0 gives 0/0, which is not greater than 6.5 in floating point, yet the row
  // wants a tablet; so a plain greater-than test would break it.
  const Case cases[] = {
      {"exactly 6.5 inches is a phone", true, 400, 960, 160, false},  // 2.5 x 6 inches
      {"6.51 inches is a tablet", true, 0, 651, 100, true},
      {"6.50 inches on one side", true, 0, 650, 100, false},
      {"density 0 is an infinite diagonal", true, 1080, 1920, 0, true},
      {"density 0 with no pixels", true, 0, 0, 0, true},
      {"not Android: phone whatever the size", false, 3840, 2160, 10, false},
      {"not Android with density 0", false, 1080, 1920, 0, false},
      {"Android phone preset", true, 1080, 1920, 420, false},
      {"Android tablet preset", true, 1536, 2048, 264, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDeviceTablet(c.android, c.width, c.height, c.dpi), c.tablet) << c.name;
    const DeviceInfo info{c.android ? "Android" : "Linux", "", c.width, c.height, c.dpi};
    EXPECT_EQ(IsDeviceTablet(info), c.tablet) << c.name;
  }
  EXPECT_EQ(DeviceDiagonalSizeInInches(400, 960, 160), 6.5f);
  EXPECT_TRUE(std::isinf(DeviceDiagonalSizeInInches(1080, 1920, 0)));
  // The cast picks the pointer form; null counts as a phone.
  EXPECT_FALSE(IsDeviceTablet(static_cast<const DeviceInfo*>(nullptr)));
  EXPECT_FALSE(IsDeviceTablet(PhonePreset()));
  EXPECT_TRUE(IsDeviceTablet(TabletPreset()));
}

}  // namespace
}  // namespace ink
