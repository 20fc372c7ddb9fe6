#pragma once
// Cloud file storage and the bundle download client.
//
// Storage turns a path ("TESTING/android/vlm3") into a download URL; the client downloads a
// content bundle from such a URL with progress. Two kinds of storage share the interface:
// embedded, a content folder on this machine whose URLs are file: URLs, and remote, a static
// HTTP(S) host that serves the same layout (`baseUrl` + "/" + path).
//
// Threads: every call is made on the main thread. Lookups and transfers run on the worker
// executor; their completions and progress are handed to the main thread through the
// main-thread queue, so callbacks and the fields of a BundleDownload change only between frames.
//
// Failure policy: nothing throws. A path that names no object is a storage error of kind
// ObjectNotFound; a transfer that fails (no connection, timeout, stall, HTTP error, a body larger
// than the bound, a bundle that does not open, an entry whose CRC-32 does not match, an image
// cut short or over the size bounds) finishes with a result other than Success and an error
// text, and yields no bundle. Bundles are untrusted: they are opened with ContentBundle's checks,
// and each image's header and chunks are checked before the bundle is handed over; pixels are
// decoded by the reader when shown (one that does not decode shows blank, with one error line).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content_bundle.h"

namespace ink {

class WorkerExecutor;

enum class StorageErrorCode {
  None,
  ObjectNotFound,  // no object at the path
  InvalidPath,     // a part of the path is not a plain name
  Unavailable,     // the storage could not be asked (host down, server error)
};
std::string_view StorageErrorName(StorageErrorCode code);

struct StorageUrlResult {
  bool ok = false;
  std::string url;  // absolute: file:///... or http(s)://...
  StorageErrorCode code = StorageErrorCode::None;
  std::string error;
};

// How a transfer ended; the names are what the log shows.
enum class TransferResult {
  InProgress,
  Success,
  ConnectionError,      // no connection, timeout, stall, dropped connection
  ProtocolError,        // the server answered with an error status
  DataProcessingError,  // the body is not a usable bundle (or is larger than the bound)
};
std::string_view TransferResultName(TransferResult result);

struct CloudStorageConfig {
  // Embedded storage: the content folder. Used when remoteBaseUrl is empty.
  std::filesystem::path contentDir;
  // Remote storage: "https://host/prefix"; the path is appended after a '/'.
  std::string remoteBaseUrl;
  // "user:password" for the remote host (HTTP authentication). Credentials written into
  // remoteBaseUrl ("https://user:password@host") are moved here, so no URL the storage hands
  // out, and so no log line, ever carries them. Sent only to the storage host itself.
  std::string remoteCredentials;
  // A storage that hands out a download URL per path (the game server's signed URLs), asked on
  // a worker thread; used instead of the two kinds above when set.
  std::function<StorageUrlResult(const std::string& path)> resolveUrl;
  // Downloaded remote bundles are kept here until the cache is cleared. Required for remote
  // transfers; created when missing.
  std::filesystem::path cacheDir;
  double connectTimeoutSeconds = 10;
  // A lookup (does the object exist?) that takes longer is given up.
  double lookupTimeoutSeconds = 20;
  // A transfer that moves no byte for this long is given up.
  double stallTimeoutSeconds = 20;
  // Largest bundle accepted, in bytes.
  std::uint64_t maxBundleBytes = 512ull * 1024 * 1024;
  // Largest image side and area accepted in a bundle, checked from the PNG header before
  // anything is decoded.
  int maxImageSide = 8192;
  std::uint64_t maxImagePixels = 4096ull * 4096;
};

// One image of a downloaded bundle as the checks read it (PNG bytes), in manifest order.
struct CheckedImage {
  int id = 0;
  std::vector<unsigned char> png;
};

// One transfer. Main-thread object: its fields change only when the main-thread queue drains.
class BundleDownload {
 public:
  bool isDone() const { return result_ != TransferResult::InProgress; }
  // 0 to 1; 1 once done. Unknown sizes report 0 until the end.
  float downloadProgress() const { return progress_; }
  TransferResult result() const { return result_; }
  const std::string& error() const { return error_; }
  const std::string& url() const { return url_; }
  std::uint64_t bytesReceived() const { return bytes_; }
  // Served from the bundle cache without a transfer.
  bool fromCache() const { return fromCache_; }
  // Worker time spent moving the bytes, and checking the bundle (archive and images) after.
  double transferSeconds() const { return transferSeconds_; }
  double checkSeconds() const { return checkSeconds_; }
  // The bundle, once the transfer succeeded; taking it leaves null.
  std::unique_ptr<ContentBundle> TakeBundle() { return std::move(bundle_); }
  // The bundle's images, read and checked on the worker, so nobody has to read them again.
  std::vector<CheckedImage> TakeImages() { return std::move(images_); }
  // Called once on the main thread when the transfer ends.
  void SetOnDone(std::function<void()> fn) { onDone_ = std::move(fn); }
  // Stops the transfer (if it still runs) and drops its result.
  void Abort();

  ~BundleDownload();
  BundleDownload(const BundleDownload&) = delete;
  BundleDownload& operator=(const BundleDownload&) = delete;

  // What the transfer's worker shares with this handle.
  struct Shared;

 private:
  friend class CloudStorage;
  BundleDownload(std::string url, std::shared_ptr<Shared> shared);
  void Finish(TransferResult result, std::string error, std::unique_ptr<ContentBundle> bundle,
              std::vector<CheckedImage> images, std::uint64_t bytes, double transferSeconds,
              double checkSeconds);

  std::string url_;
  float progress_ = 0;
  TransferResult result_ = TransferResult::InProgress;
  std::string error_;
  std::uint64_t bytes_ = 0;
  bool fromCache_ = false;
  double transferSeconds_ = 0;
  double checkSeconds_ = 0;
  std::unique_ptr<ContentBundle> bundle_;
  std::vector<CheckedImage> images_;
  std::function<void()> onDone_;
  std::shared_ptr<Shared> shared_;
};

class CloudStorage {
 public:
  // The storage the game uses: set while a CloudStorage created with publish = true exists.
  static CloudStorage* DefaultInstance;

  // `workers` and its main-thread queue must outlive the storage.
  CloudStorage(CloudStorageConfig config, WorkerExecutor& workers, bool publish = true);
  ~CloudStorage();
  CloudStorage(const CloudStorage&) = delete;
  CloudStorage& operator=(const CloudStorage&) = delete;

  bool IsRemote() const { return !config_.remoteBaseUrl.empty(); }
  const CloudStorageConfig& config() const { return config_; }

  // Asks for the download URL of a storage path ("PUBLISHED/android/menuinfo"). `done` runs on
  // the main thread, never inside this call. The remote storage asks the host whether the object
  // exists (a HEAD request), so a missing object is ObjectNotFound there too.
  void GetDownloadUrlAsync(std::string path, std::function<void(StorageUrlResult)> done);

  // Starts downloading the bundle at url (file: inside the content folder, http: or https:).
  // A remote URL already in the bundle cache is served from it.
  std::shared_ptr<BundleDownload> DownloadBundle(std::string url);

  // Forgets every downloaded bundle kept in the cache (bundles already open stay usable).
  // False when some entry could not be removed.
  bool ClearCache();
  // Bundles kept in the cache now.
  int CachedBundleCount() const;

  // The file: URL of a local file (absolute, percent-encoded), and back. FileUrlToPath refuses
  // anything but a plain file: URL.
  static std::string PathToFileUrl(const std::filesystem::path& path);
  static bool FileUrlToPath(std::string_view url, std::filesystem::path& path);

 private:
  struct Impl;
  CloudStorageConfig config_;
  std::unique_ptr<Impl> impl_;
  bool published_ = false;
};

// The content folder the build packs next to the program ("<program's folder>/content", or the
// one a folder up for the build's tests and benchmarks); empty when the program's location
// cannot be told.
std::filesystem::path DefaultContentFolder();

// Checks one image of a bundle without decoding it: a PNG whose header gives a size within the
// bounds, and whose chunks run from that header through image data to the end chunk. False
// with a message naming the image otherwise. Any thread.
bool CheckBundleImage(std::string_view png, int id, int maxSide, std::uint64_t maxPixels,
                      std::string& error);

}  // namespace ink
