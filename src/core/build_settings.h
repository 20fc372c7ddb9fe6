#pragma once
// The build's settings: the version id (prefix of the whole-record save key), the cloud
// database address and the store page link that shares carry. They come from a JSON file
// (config/build_settings.json of the build, or the file INKVALE_BUILD_SETTINGS names), and each
// can be overridden by its environment variable (INKVALE_VERSION_ID, INKVALE_DATABASE_URL,
// INKVALE_STORE_LINK). A missing or unreadable file logs one error and leaves the values empty.

#include <filesystem>
#include <string>

namespace ink {

struct BuildSettings {
  std::string versionId;
  std::string databaseUrl;  // "embedded" (or empty): the database in the data folder
  std::string storePageLink;
  std::string privacyPolicyLink;  // opened from the settings screen
  std::string termsLink;
  std::string googleWebClientId;    // the OAuth web client id of the Google sign-in
  std::string adAppKey;             // the rewarded-video SDK's app key
  std::string adRevenueEventToken;  // the attribution event of ad revenue
  double rewardedVideoSeconds = 0;  // how long the embedded rewarded video runs
};

// Reads `file` (empty: the build's default file), then the environment.
BuildSettings LoadBuildSettings(const std::filesystem::path& file = {});

}  // namespace ink
