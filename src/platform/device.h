#pragma once
// What the game knows about the device: platform id and screen metrics. On a desktop the
// game can pretend to be an Android phone or tablet (--device) so the phone/tablet layouts can
// be tried without one; the rule that picks the layout lives with the screen manager.

#include <optional>
#include <string>
#include <string_view>

namespace ink {

inline constexpr std::string_view kPlatformAndroid = "Android";
inline constexpr std::string_view kPlatformLinux = "Linux";

struct DeviceInfo {
  std::string platform;  // "Android", "Linux", ...
  std::string model;     // free text for logs
  int screenWidth = 0;   // pixels
  int screenHeight = 0;  // pixels
  float dpi = 0;         // dots per inch as reported; 0 when unknown
};

enum class DeviceKind { Desktop, Phone, Tablet };

// "phone", "tablet" or "desktop" (any case); nullopt for anything else.
std::optional<DeviceKind> ParseDeviceKind(std::string_view text);

// An Android phone (1080x1920 at 420 dpi, about 5.2 inches).
DeviceInfo PhonePreset();
// An Android tablet (1536x2048 at 264 dpi, about 9.7 inches).
DeviceInfo TabletPreset();
// This machine with no display: 1920x1080 at 96 dpi.
DeviceInfo DesktopDefault();
// This machine: the primary display through SDL when one is there (the dummy and offscreen
// video drivers do not count), else DesktopDefault().
DeviceInfo DetectDesktop();

// The device for a --device choice.
DeviceInfo DeviceFor(DeviceKind kind);

}  // namespace ink
