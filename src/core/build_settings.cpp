/*
 * Fills the settings in two passes, first from the JSON file and then from environment variables,
 * which win. Trouble with the file is logged but does not stop the second pass, so the values that
 * have a variable can still be set without a file.
 */
#include "core/build_settings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/log.h"

#ifndef INKVALE_BUILD_SETTINGS_FILE
#define INKVALE_BUILD_SETTINGS_FILE ""
#endif

namespace ink {

BuildSettings LoadBuildSettings(const std::filesystem::path& file) {
  BuildSettings s;
  std::filesystem::path path = file;
  // An explicit argument goes first, then the variable, then the path compiled in. A variable that
  // is set but empty counts as unset.
  if (path.empty()) {
    const char* env = std::getenv("INKVALE_BUILD_SETTINGS");
    path = env && *env ? std::filesystem::path(env)
                       : std::filesystem::path(INKVALE_BUILD_SETTINGS_FILE);
  }
  std::ifstream in(path);
  if (!in) {
    LogError("Build settings: cannot read " + path.string());
  } else {
    std::stringstream text;
    text << in.rdbuf();
    // The false argument turns exceptions off: malformed text gives a discarded value, which fails
    // the is_object test below.
    const auto j = nlohmann::json::parse(text.str(), nullptr, false);
    // A value of another type reads like a missing key, so a versionId of 12 without quotes comes
    // out empty.
    auto get = [&j](const char* key) {
      auto it = j.find(key);
      return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (!j.is_object()) {
      LogError("Build settings: " + path.string() + " is not a JSON object");
    } else {
      s.versionId = get("versionId");
      s.databaseUrl = get("databaseUrl");
      s.storePageLink = get("storePageLink");
      s.privacyPolicyLink = get("privacyPolicyLink");
      s.termsLink = get("termsLink");
      s.googleWebClientId = get("googleWebClientId");
      s.adAppKey = get("adAppKey");
      s.adRevenueEventToken = get("adRevenueEventToken");
      if (auto it = j.find("rewardedVideoSeconds"); it != j.end() && it->is_number())
        s.rewardedVideoSeconds = it->get<double>();
    }
  }
  auto override = [](const char* name, std::string& value) {
    if (const char* v = std::getenv(name); v && *v) value = v;
  };
  override("INKVALE_VERSION_ID", s.versionId);
  override("INKVALE_DATABASE_URL", s.databaseUrl);
  override("INKVALE_STORE_LINK", s.storePageLink);
  return s;
}

}  // namespace ink
