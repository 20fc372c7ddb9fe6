#pragma once
// The signed-in player's profile photo: fetched over HTTP(S) from the photo URL the sign-in
// service gives, re-encoded as PNG, kept in the settings store as Base64 under
// "assets/profile_photo<uid>" and made into a picture named "profile_photo<uid>".
//
// Threads: Fetch and the routines are main thread only; the transfer, the decoding and the PNG
// encoding run on a worker, and the result comes back through the main-thread queue.
// Failure policy: nothing throws. A URL that is not http(s), no answer, an HTTP error status, a
// body over the size cap, or bytes that are not a picture (or one too large) end the fetch with
// an error text; the routines log it as an error and store nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/routine.h"
#include "engine/sprite.h"

namespace ink {

class SettingsStore;
class WorkerExecutor;
struct Image;

struct PhotoDownload {
  bool ok = false;
  std::string error;         // why it failed (the request's error, or what was wrong)
  std::vector<uint8_t> png;  // the picture, re-encoded
  Sprite picture;            // decoded, named "profile_photo" + uid
};

// The settings key of a user's stored photo.
std::string ProfilePhotoKey(const std::string& uid);

class ProfilePhoto {
 public:
  static constexpr size_t kMaxBytes = 8u << 20;  // a profile photo is a few hundred kB at most
  static constexpr int kMaxSide = 4096;
  static constexpr double kTimeoutSeconds = 20;

  // `workers` must outlive this object; their completions run when the main-thread queue of
  // the executor drains (each frame).
  ProfilePhoto(WorkerExecutor& workers, SettingsStore* settings);
  ~ProfilePhoto();
  ProfilePhoto(const ProfilePhoto&) = delete;
  ProfilePhoto& operator=(const ProfilePhoto&) = delete;

  // Shows the fetched picture (ShowIsThatYou only); null: nowhere.
  Image* playerPhoto = nullptr;
  // The last picture fetched.
  Sprite photo;

  // Request the picture, wait for the answer, store it and (first routine only) show it, then
  // wait one frame. Start them on the behaviour they belong to; this object must outlive them.
  Routine ShowIsThatYou(std::string photo_url, std::string uid);
  Routine GetPhoto(std::string photo_url, std::string uid);

  // The fetch behind them: `done` runs on the main thread, unless this object went first.
  void Fetch(std::string url, std::string uid, std::function<void(PhotoDownload)> done);

 private:
  Routine Run(std::string url, std::string uid, bool show);
  WorkerExecutor& workers_;
  SettingsStore* settings_;
  // Cleared on destruction, so a late completion does nothing.
  std::shared_ptr<bool> alive_;
};

}  // namespace ink
