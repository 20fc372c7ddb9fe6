/*
 * Turns pixel size and density into a diagonal in inches and applies the tablet threshold to it;
 * the device-info overloads only unpack fields.
 */
#include "ui/device_size.h"

#include <cmath>
#include <limits>

#include "platform/device.h"

namespace ink {

float DeviceDiagonalSizeInInches(int width, int height, float dpi) {
  // Negated because NaN fails every comparison, so dpi <= 0 would let it through.
  if (!(dpi > 0.0f)) return std::numeric_limits<float>::infinity();
  const float w = static_cast<float>(width) / dpi;
  const float h = static_cast<float>(height) / dpi;
  return std::sqrt(w * w + h * h);
}

float DeviceDiagonalSizeInInches(const DeviceInfo& device) {
  return DeviceDiagonalSizeInInches(device.screenWidth, device.screenHeight, device.dpi);
}

bool IsDeviceTablet(bool isAndroid, int width, int height, float dpi) {
  if (!isAndroid) return false;
  // 1080 x 1920 at 320 dpi gives about 6.88 inches, a tablet.
  return DeviceDiagonalSizeInInches(width, height, dpi) > kTabletMinDiagonalInches;
}

bool IsDeviceTablet(const DeviceInfo& device) {
  return IsDeviceTablet(device.platform == kPlatformAndroid, device.screenWidth,
                        device.screenHeight, device.dpi);
}

bool IsDeviceTablet(const DeviceInfo* device) {
  return device && IsDeviceTablet(*device);
}

}  // namespace ink
