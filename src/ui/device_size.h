#pragma once
// The one phone/tablet rule. Every class with phone and tablet variants asks this helper when it
// becomes active, so they can never disagree.

namespace ink {

struct DeviceInfo;

// Diagonals strictly above this are tablets.
inline constexpr float kTabletMinDiagonalInches = 6.5f;

// sqrt((w/dpi)^2 + (h/dpi)^2). An unknown density (0, negative or not a number) gives infinity:
// we cannot measure, and the big layout is the safer guess on such a device.
float DeviceDiagonalSizeInInches(int width, int height, float dpi);
float DeviceDiagonalSizeInInches(const DeviceInfo& device);

// Only Android devices are ever tablets; everything else takes the phone layout.
bool IsDeviceTablet(bool isAndroid, int width, int height, float dpi);
bool IsDeviceTablet(const DeviceInfo& device);
// Null device info: phone.
bool IsDeviceTablet(const DeviceInfo* device);

}  // namespace ink
