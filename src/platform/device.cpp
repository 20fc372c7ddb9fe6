/*
 * Supplies the platform name and screen metrics for a chosen kind of device. ParseDeviceKind turns
 * text into a kind, and DeviceFor maps a kind to a fixed phone or tablet preset or to
 * DetectDesktop. Detection starts from DesktopDefault and replaces values only as SDL reports
 * usable ones, so a failed step leaves the default in place.
 */
#include "platform/device.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <SDL.h>
#include <fmt/core.h>

#include "engine/log.h"

namespace ink {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Android is tested first because its compilers define __linux__ as well.
std::string HostPlatform() {
#if defined(__ANDROID__)
  return std::string(kPlatformAndroid);
#elif defined(__linux__)
  return std::string(kPlatformLinux);
#elif defined(__APPLE__)
  return "macOS";
#elif defined(_WIN32)
  return "Windows";
#elif defined(__EMSCRIPTEN__)
  return "WebGL";
#else
  return "Unknown";
#endif
}

bool IsHeadlessDriver(const char* driver) {
  return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

}  // namespace

std::optional<DeviceKind> ParseDeviceKind(std::string_view text) {
  const std::string lower = Lower(text);
  if (lower == "phone") return DeviceKind::Phone;
  if (lower == "tablet") return DeviceKind::Tablet;
  if (lower == "desktop") return DeviceKind::Desktop;
  return std::nullopt;
}

DeviceInfo PhonePreset() {
  return {std::string(kPlatformAndroid), "Emulated Android phone", 1080, 1920, 420.0f};
}

DeviceInfo TabletPreset() {
  return {std::string(kPlatformAndroid), "Emulated Android tablet", 1536, 2048, 264.0f};
}

DeviceInfo DesktopDefault() {
  return {HostPlatform(), "Desktop", 1920, 1080, 96.0f};
}

DeviceInfo DetectDesktop() {
  DeviceInfo info = DesktopDefault();
  // Balance our own init: the window code may or may not have started video already.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return info;
  // A headless driver can report a made-up display, whose size would otherwise replace the
  // default.
  if (!IsHeadlessDriver(SDL_GetCurrentVideoDriver()) && SDL_GetNumVideoDisplays() > 0) {
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
      info.screenWidth = mode.w;
      info.screenHeight = mode.h;
      float ddpi = 0;
      // Size and density are taken separately: a 2560x1440 display with no DPI keeps 96.
      if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) info.dpi = ddpi;
      const char* name = SDL_GetDisplayName(0);
      if (name) info.model = fmt::format("Desktop ({})", name);
    }
  }
  // Comes after name has been copied into info.model, since SDL owns that string.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return info;
}

DeviceInfo DeviceFor(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Phone:
      return PhonePreset();
    case DeviceKind::Tablet:
      return TabletPreset();
    case DeviceKind::Desktop:
      // Leaves the switch for the detection below.
      break;
  }
  return DetectDesktop();
}

}  // namespace ink
