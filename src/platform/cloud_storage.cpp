/*
 * Finds content bundles by storage path, fetches them from a local content folder or over HTTP
 * with curl, and hands them over only after their images pass a check. A path first becomes a URL
 * through GetDownloadUrlAsync; DownloadBundle then turns the URL into a handle whose result
 * arrives later. Disk and network work runs as worker jobs that hold copies of the settings, fill
 * a shared outcome and post it to the main thread, where the handle is updated. Worker and handle
 * otherwise share only atomics. HTTP bundles pass through a disk cache, whose generation number
 * lets a clear beat a download already under way.
 */
#include "platform/cloud_storage.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <system_error>
#include <utility>

#include "engine/log.h"
#include "engine/worker_executor.h"

namespace ink {

CloudStorage* CloudStorage::DefaultInstance = nullptr;

// There is no default label, so a compiler that checks enum switches can point out a missing case.
// The return after the switch covers a value outside the enumerators.
std::string_view StorageErrorName(StorageErrorCode code) {
  switch (code) {
    case StorageErrorCode::None:
      return "None";
    case StorageErrorCode::ObjectNotFound:
      return "ObjectNotFound";
    case StorageErrorCode::InvalidPath:
      return "InvalidPath";
    case StorageErrorCode::Unavailable:
      return "Unavailable";
  }
  return "Unknown";
}

std::string_view TransferResultName(TransferResult result) {
  switch (result) {
    case TransferResult::InProgress:
      return "InProgress";
    case TransferResult::Success:
      return "Success";
    case TransferResult::ConnectionError:
      return "ConnectionError";
    case TransferResult::ProtocolError:
      return "ProtocolError";
    case TransferResult::DataProcessingError:
      return "DataProcessingError";
  }
  return "Unknown";
}

// What the worker and the main-thread handle share. Only atomics cross threads.
struct BundleDownload::Shared {
  // Set on the main thread by Abort or the destructor; curl's progress callback polls it, so a
  // running transfer stops at the next callback and not at once.
  std::atomic<bool> cancelled{false};
  // Byte counts as last seen by TransferInfo. It also compares against them to tell whether data
  // has moved, so nothing else may write them during a transfer.
  std::atomic<std::uint64_t> now{0};
  std::atomic<std::uint64_t> total{0};
  // A progress hand-over is already waiting in the main-thread queue.
  std::atomic<bool> progressPosted{false};
};

BundleDownload::BundleDownload(std::string url, std::shared_ptr<Shared> shared)
    : url_(std::move(url)), shared_(std::move(shared)) {}

// Dropping the last handle cancels the transfer. Worker jobs hold only a weak pointer to the
// handle, so they don't keep an abandoned download alive.
BundleDownload::~BundleDownload() {
  if (shared_) shared_->cancelled = true;
}

// Ends the download from the caller's side at once, without waiting for the worker. The completion
// is cleared and so doesn't run for an abort, and the worker's late outcome is dropped by the
// isDone test in Finish. After a finished download the stored result stays as it is.
void BundleDownload::Abort() {
  shared_->cancelled = true;
  if (isDone()) return;
  result_ = TransferResult::ConnectionError;
  error_ = "Request aborted";
  onDone_ = nullptr;
}

// Runs on the main thread, posted by DownloadBundle. All results are stored before the completion
// is called, so the completion can read them from the handle.
void BundleDownload::Finish(TransferResult result, std::string error,
                            std::unique_ptr<ContentBundle> bundle, std::vector<CheckedImage> images,
                            std::uint64_t bytes, double transferSeconds, double checkSeconds) {
  if (isDone()) return;  // aborted meanwhile
  transferSeconds_ = transferSeconds;
  checkSeconds_ = checkSeconds;
  result_ = result;
  error_ = std::move(error);
  bundle_ = std::move(bundle);
  images_ = std::move(images);
  bytes_ = bytes;
  // Local files and cache hits report no progress on the way, so this is where they reach 1.
  if (result == TransferResult::Success) progress_ = 1;
  // Moved into a local first, so the function stays alive while it runs even if the completion
  // sets a new one on the handle.
  if (auto fn = std::move(onDone_)) fn();
}

namespace {

constexpr std::string_view kFileScheme = "file://";

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// Every part of a storage path must be a plain name, so no setting or content can make the
// path leave the storage root.
bool SplitStoragePath(std::string_view path, std::vector<std::string_view>& parts) {
  // The loop runs while start <= size, so an empty path or one ending in a slash still yields a
  // last empty part, which is put to the name test like the others: "a/" gives "a" and "". The
  // parts are views into the caller's string and are valid only as long as it is.
  parts.clear();
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view part = path.substr(start, slash - start);
    if (!IsPlainBundleName(part)) return false;
    parts.push_back(part);
    start = slash + 1;
  }
  return !parts.empty();
}

// The key is zero-padded to 16 hex digits, so whatever characters the URL holds, the file name
// stays legal and of fixed length. Changing the hash would leave existing entries unreachable by
// download, though ClearCache would still remove them by suffix.
std::string CacheKey(std::string_view url) {
  // FNV-1a: a stable file name per URL.
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : url) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return fmt::format("{:016x}", h);
}

// Marks finished entries. ClearCache and CachedBundleCount pick files by this extension, so the
// ".part" files of running downloads must not end in it.
constexpr std::string_view kCacheSuffix = ".bundle";

// Compares whole path parts, not characters: with root /data/content, /data/content/a is inside
// and /data/content2 is not. Both paths must already be canonical, since a ".." part or a link is
// not resolved here. The root itself counts as inside.
bool IsInside(const std::filesystem::path& root, const std::filesystem::path& p) {
  auto r = root.begin(), rEnd = root.end();
  auto q = p.begin(), qEnd = p.end();
  // weakly_canonical gives "dir/" a trailing empty part; skip it.
  if (r != rEnd && std::prev(rEnd)->empty()) --rEnd;
  for (; r != rEnd; ++r, ++q) {
    if (q == qEnd || *r != *q) return false;
  }
  return true;
}

// What a worker job gathers for BundleDownload::Finish. The result starts as ConnectionError, so
// branches that set only the error text report a connection failure.
struct Outcome {
  TransferResult result = TransferResult::ConnectionError;
  std::string error;
  std::unique_ptr<ContentBundle> bundle;
  std::vector<CheckedImage> images;
  std::uint64_t bytes = 0;
  double transferSeconds = 0;
  double checkSeconds = 0;
};

// The steady clock keeps the measured time right when the system clock is set during a transfer.
double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Checks each image before anyone sees the bundle: its zip entry's CRC-32 as its bytes are read
// and its PNG header and chunks (ContentBundle::LoadImage, CheckBundleImage). No pixel is
// decoded here; the reader decodes each picture once, when it is needed.
void CheckImages(std::unique_ptr<ContentBundle> bundle, const CloudStorageConfig& config,
                 Outcome& out) {
  // A reference into the bundle's manifest, so the bundle has to stay alive until the loop is
  // over; it is moved to the outcome only after that.
  const std::vector<int>& ids = bundle->Manifest().images;
  std::string png, why;
  out.images.reserve(ids.size());
  for (int id : ids) {
    if (!bundle->LoadImage(id, png, &why) ||
        !CheckBundleImage(png, id, config.maxImageSide, config.maxImagePixels, why)) {
      // One bad image fails the whole bundle. The images gathered so far are cleared and the
      // bundle is never moved to the outcome, so no half-checked content is handed on.
      out.result = TransferResult::DataProcessingError;
      out.error = fmt::format("Bundle {}: {}", bundle->Manifest().name, why);
      out.images.clear();
      return;
    }
    out.images.push_back({id, std::vector<unsigned char>(png.begin(), png.end())});
  }
  out.result = TransferResult::Success;
  out.bundle = std::move(bundle);
}

// Writes the elapsed time in its destructor, so early returns are timed as well. It is declared
// first in both OpenAndCheck functions and is therefore destroyed last, after the bundle has been
// opened and its images checked.
struct CheckTimer {
  Outcome& out;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  ~CheckTimer() { out.checkSeconds = SecondsSince(start); }
};

// Only the archive size follows the storage settings; the other limits keep the defaults of
// BundleLimits.
BundleLimits LimitsOf(const CloudStorageConfig& config) {
  BundleLimits limits;
  limits.maxArchiveBytes = config.maxBundleBytes;
  return limits;
}

// Opens a bundle file (a content-folder file or a cache entry) and checks it.
void OpenAndCheck(const std::filesystem::path& file, const CloudStorageConfig& config,
                  Outcome& out) {
  CheckTimer timer{out};
  std::string why;
  auto bundle = ContentBundle::OpenFile(file, &why, LimitsOf(config));
  if (!bundle) {
    out.result = TransferResult::DataProcessingError;
    out.error = why;
    return;
  }
  CheckImages(std::move(bundle), config, out);
}

// The same for a body received into memory.
void OpenAndCheck(std::string bytes, const CloudStorageConfig& config, Outcome& out) {
  CheckTimer timer{out};
  std::string why;
  auto bundle = ContentBundle::OpenMemory(std::move(bytes), &why, LimitsOf(config));
  if (!bundle) {
    out.result = TransferResult::DataProcessingError;
    out.error = why;
    return;
  }
  CheckImages(std::move(bundle), config, out);
}

// A large body is touched once, front to back: large pages save most of its page faults.
void AdviseLargePages(char* data, size_t size) {
  // Only whole 2 MiB pages inside the buffer can be advised, so the start is rounded up and the
  // end down. A buffer at 3 MiB with 4 MiB of size covers 3 to 7, which leaves 4 to 6. A small
  // buffer may hold no whole page; then end is not above begin and nothing is done. The result of
  // madvise is ignored because it is only a hint.
  constexpr uintptr_t kLarge = 2u << 20;
  const auto begin = (reinterpret_cast<uintptr_t>(data) + kLarge - 1) & ~(kLarge - 1);
  const auto end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kLarge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// State of one curl request, living on the stack of the worker job. That works because
// curl_easy_perform returns only when the transfer is over, so the callbacks never see it after it
// is gone. The flags record why a callback stopped the transfer, which curl's return code alone
// doesn't tell.
struct HttpTransfer {
  CURL* handle = nullptr;
  std::string body;
  std::uint64_t written = 0;
  std::uint64_t max = 0;
  bool tooLarge = false;
  bool writeFailed = false;
  // curl's own low-speed check averages over seconds of history, so a transfer that stops after
  // a good start would be noticed late; this one counts from the last byte received.
  double stallSeconds = 20;
  // Starts when the struct is made, so a server that never sends a byte also counts as stalled
  // once the limit has passed.
  std::chrono::steady_clock::time_point lastMove = std::chrono::steady_clock::now();
  bool stalled = false;
  BundleDownload::Shared* shared = nullptr;
  std::function<void()> reportProgress;
};

// Curl's body callback. Returning anything but the number of bytes offered makes curl fail the
// transfer.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<HttpTransfer*>(user);
  const size_t n = size * count;
  // Catches bodies whose size was not announced or was announced too small;
  // CURLOPT_MAXFILESIZE_LARGE can only refuse an announced size. A body of exactly max bytes is
  // still accepted.
  if (t->written + n > t->max) {
    t->tooLarge = true;
    return 0;  // stops the transfer with CURLE_WRITE_ERROR
  }
  if (t->written == 0) {
    // One allocation for the whole body when its size is announced (already bounded by max).
    curl_off_t length = -1;
    curl_easy_getinfo(t->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length > 0 && static_cast<std::uint64_t>(length) <= t->max) {
      t->body.reserve(static_cast<size_t>(length));
      AdviseLargePages(t->body.data(), t->body.capacity());
    }
  }
  try {
    t->body.append(data, n);
  } catch (const std::bad_alloc&) {
    t->writeFailed = true;
    return 0;
  }
  t->written += n;
  return n;
}

// Curl calls this regularly, also while no data arrives, which is what makes cancelling and stall
// detection possible. A return value other than 0 aborts with CURLE_ABORTED_BY_CALLBACK.
int TransferInfo(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
  auto* t = static_cast<HttpTransfer*>(user);
  if (t->shared->cancelled) return 1;
  const auto total = static_cast<std::uint64_t>(dltotal > 0 ? dltotal : 0);
  const auto now = static_cast<std::uint64_t>(dlnow > 0 ? dlnow : 0);
  // shared->now still holds the count of the previous call here, so this comparison has to come
  // before the store below. An equal count leaves lastMove alone and the stall time keeps growing.
  if (now != t->shared->now.load(std::memory_order_relaxed)) {
    t->lastMove = std::chrono::steady_clock::now();
  } else if (SecondsSince(t->lastMove) > t->stallSeconds) {
    t->stalled = true;
    return 1;
  }
  if (now != t->shared->now.load(std::memory_order_relaxed) ||
      total != t->shared->total.load(std::memory_order_relaxed)) {
    // Both counts are stored before the report, because the main-thread hand-over reads them when
    // it runs.
    t->shared->total = total;
    t->shared->now = now;
    t->reportProgress();
  }
  return 0;
}

// Turns "a%40b" into "a@b". A percent sign without two hex digits after it is kept as it is,
// unlike in FileUrlToPath, which refuses the whole URL.
std::string PercentDecoded(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      const char hex[3] = {s[i + 1], s[i + 2], 0};
      out += static_cast<char>(std::strtol(hex, nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

void MoveCredentialsOutOfUrl(CloudStorageConfig& config) {
  std::string& url = config.remoteBaseUrl;
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return;
  const size_t hostStart = scheme + 3;
  const size_t hostEnd = std::min(url.find('/', hostStart), url.size());
  // Searches backwards from the end of the host part, so an unescaped '@' within the password
  // stays part of it, and an '@' later in the path is not taken for the separator.
  const size_t at = url.rfind('@', hostEnd - 1);
  if (at == std::string::npos || at < hostStart) return;
  // Credentials set on their own win over those in the URL; the URL is stripped in either case.
  if (config.remoteCredentials.empty())
    config.remoteCredentials =
        PercentDecoded(std::string_view(url).substr(hostStart, at - hostStart));
  url.erase(hostStart, at + 1 - hostStart);
}

void CurlGlobalInit() {
  static std::once_flag once;
  // Called on the constructing or downloading thread before any curl job is queued. Later calls do
  // nothing.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Options every request of ours shares: only http and https, a bounded redirect chain, no
// signals (we are on worker threads), and the connect and stall timeouts.
void CommonOptions(CURL* h, const std::string& url, const CloudStorageConfig& config,
                   char* errorBuffer) {
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // Credentials go to the storage host only (curl drops them on redirects to other hosts).
  if (!config.remoteCredentials.empty() && StartsWith(url, config.remoteBaseUrl + "/")) {
    curl_easy_setopt(h, CURLOPT_USERPWD, config.remoteCredentials.c_str());
  }
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  // Curl writes to this buffer during the request, so the caller's array must live until the
  // handle is cleaned up.
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
  // Kept to at least 1 ms, because curl reads 0 as its own default timeout and not as no wait.
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::max(0.001, config.connectTimeoutSeconds) * 1000));
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Rounded to whole seconds and at least 1, since 0 would switch the check off: 20 stays 20,
  // while 0.2 becomes 1.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME,
                   std::max(1L, static_cast<long>(config.stallTimeoutSeconds + 0.5)));
  curl_easy_setopt(h, CURLOPT_USERAGENT, "Inkvale");
}

// Prefers curl's detailed text for this request. The buffer must start zeroed, as an empty one
// means curl left no detail and the general text for the code is used.
std::string CurlError(CURLcode code, const char* buffer) {
  return buffer[0] ? std::string(buffer) : std::string(curl_easy_strerror(code));
}

}  // namespace

bool CheckBundleImage(std::string_view png, int id, int maxSide, std::uint64_t maxPixels,
                      std::string& error) {
  // The size comes from the header, before any pixel is decoded, so a huge image costs nothing.
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // 33 bytes are the signature (8) and a full header chunk: length 4, type 4, data 13, CRC 4. With
  // this size assured, the fixed reads at 12, 16 and 20 stay in bounds.
  if (png.size() < 33 || std::memcmp(png.data(), kSignature, 8) != 0 ||
      std::memcmp(png.data() + 12, "IHDR", 4) != 0) {
    error = fmt::format("image {} is not a PNG", id);
    return false;
  }
  // PNG stores numbers with the high byte first. The bytes are read as unsigned, since a signed
  // char of 0x80 or more would spread its sign into the upper bits.
  auto be32 = [&](size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(png.data()) + at;
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
  };
  const std::uint32_t w = be32(16), h = be32(20);
  // The product is taken in 64 bits; in 32 bits, 65536 x 65536 would wrap to 0 and pass the pixel
  // bound.
  if (w == 0 || h == 0 || w > static_cast<std::uint32_t>(maxSide) ||
      h > static_cast<std::uint32_t>(maxSide) || std::uint64_t{w} * h > maxPixels) {
    error = fmt::format("image {} is {}x{}, larger than the {}x{} / {} pixel bound", id, w, h,
                        maxSide, maxSide, maxPixels);
    return false;
  }
  if (png.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    error = fmt::format("image {} is too large a file", id);
    return false;
  }
  // The chunks, without their contents: a file cut short or with no image data is refused
  // here, while what is inside the image data is the decoder's to find when it is shown.
  size_t at = 8;
  // Walks from chunk to chunk until IEND. Offset `at` never passes the end of the file, because a
  // chunk is stepped over only after it is known to fit, so the subtractions below can't wrap.
  bool imageData = false, end = false;
  while (!end) {
    // A chunk takes at least 12 bytes: length, type and CRC. IEND itself is exactly that, with no
    // data.
    if (png.size() - at < 12) {
      error = fmt::format("image {} is cut short (no end chunk)", id);
      return false;
    }
    const std::uint32_t length = be32(at);
    // Compares with the bytes that remain instead of adding to the offset, so a huge length can't
    // overflow the test.
    if (length > png.size() - at - 12) {
      error = fmt::format("image {} is cut short (a chunk runs past its end)", id);
      return false;
    }
    const std::string_view type = png.substr(at + 4, 4);
    // The header chunk must sit right after the signature and nowhere else.
    if ((at == 8) != (type == "IHDR")) {
      error = fmt::format("image {} does not start with its header chunk", id);
      return false;
    }
    imageData = imageData || type == "IDAT";
    end = type == "IEND";
    // For a header of 13 data bytes at offset 8 the next chunk is at 8 + 13 + 12 = 33. The size_t
    // keeps the sum from wrapping at 32 bits.
    at += size_t{length} + 12;
  }
  if (!imageData) {
    error = fmt::format("image {} has no image data", id);
    return false;
  }
  return true;
}

// The bundle cache folder. Entries are written on workers after the game has its bundle, so a
// clear in between must win: every clear starts a new generation and an entry of an older one is
// not kept.
std::filesystem::path DefaultContentFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  // The game sits at the top of its build folder; tests and benchmarks one folder below.
  const std::filesystem::path beside = exe.parent_path() / "content";
  const std::filesystem::path above = exe.parent_path().parent_path() / "content";
  // The folder beside the program wins when both exist. When neither does, that path is returned
  // all the same, so the caller may get a folder that isn't there; an empty path means the
  // program's own location could not be read.
  if (!std::filesystem::is_directory(beside, ec) && std::filesystem::is_directory(above, ec))
    return above;
  return beside;
}

struct BundleCacheGuard {
  std::mutex mutex;
  std::uint64_t generation = 0;  // written under the mutex, read on the main thread

  // Runs on a worker and writes to a private part file, then renames it to the entry, so a reader
  // finds either no entry or a complete one. A failure costs only the cache entry, as the download
  // has already been handed over.
  void Store(const std::filesystem::path& entry, const std::filesystem::path& part,
             std::uint64_t startedIn, const std::string& bytes) {
    {
      // An early look that saves the disk work when a clear has already happened. The lock is
      // released during the writing, so ClearCache doesn't wait for a large file.
      std::lock_guard lock(mutex);
      if (generation != startedIn) return;
    }
    std::error_code ec;
    std::filesystem::create_directories(entry.parent_path(), ec);
    FILE* file = std::fopen(part.c_str(), "wb");
    if (!file) {
      LogWarning(fmt::format("CloudStorage: cannot keep {} in the cache: {}", entry.string(),
                             std::strerror(errno)));
      return;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered data may reach the disk only at close, so a full disk can show up here after fwrite
    // succeeded.
    const bool closed = std::fclose(file) == 0;
    // Test and rename share one lock, or a clear could slip in between and the old entry would
    // appear after it. A download begun in generation 3 finds 4 after a clear, and its part file
    // is removed below.
    std::lock_guard lock(mutex);
    if (written && closed && generation == startedIn) {
      std::filesystem::rename(part, entry, ec);
      if (!ec) return;
    }
    std::filesystem::remove(part, ec);
  }
};

// The cache guard is shared with the worker jobs, so a late Store still has its mutex if the
// storage is gone by then. The executor is only referenced and must outlive both the storage and
// its jobs.
struct CloudStorage::Impl {
  WorkerExecutor& workers;
  std::atomic<std::uint64_t> partCounter{0};
  std::shared_ptr<BundleCacheGuard> cache = std::make_shared<BundleCacheGuard>();
  explicit Impl(WorkerExecutor& w) : workers(w) {}
};

CloudStorage::CloudStorage(CloudStorageConfig config, WorkerExecutor& workers, bool publish)
    : config_(std::move(config)), impl_(std::make_unique<Impl>(workers)) {
  // With trailing slashes gone, base + "/" + path has exactly one slash at the join, and the
  // prefix test for credentials in CommonOptions matches the URLs built here.
  while (!config_.remoteBaseUrl.empty() && config_.remoteBaseUrl.back() == '/')
    config_.remoteBaseUrl.pop_back();
  MoveCredentialsOutOfUrl(config_);
  if (IsRemote()) CurlGlobalInit();
  if (publish) {
    if (DefaultInstance) LogWarning("CloudStorage: a second storage replaces the default one");
    DefaultInstance = this;
    published_ = true;
  }
}

CloudStorage::~CloudStorage() {
  // A newer storage may have taken the default place; then its pointer must stay.
  if (published_ && DefaultInstance == this) DefaultInstance = nullptr;
}

// Bytes outside the plain set are written as %XX, so a space becomes %20 and '%' becomes %25.
// FileUrlToPath reverses this exactly.
std::string CloudStorage::PathToFileUrl(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(path, ec);
  if (ec) abs = path;
  std::string out(kFileScheme);
  for (unsigned char c : abs.generic_string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

// Decodes only; a decoded path may still hold ".." or point anywhere, so DownloadBundle makes it
// canonical and tests it against the content folder. On failure `path` is left untouched.
bool CloudStorage::FileUrlToPath(std::string_view url, std::filesystem::path& path) {
  if (!StartsWith(url, kFileScheme)) return false;
  std::string_view rest = url.substr(kFileScheme.size());
  // Only local files: "file:///x", never "file://host/x".
  if (rest.empty() || rest.front() != '/') return false;
  std::string decoded;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '%') {
      if (i + 2 >= rest.size() || !std::isxdigit(static_cast<unsigned char>(rest[i + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(rest[i + 2])))
        return false;
      char hex[3] = {rest[i + 1], rest[i + 2], 0};
      c = static_cast<char>(std::strtol(hex, nullptr, 16));
      // A zero byte would end the path early for the system calls, which would then open another
      // file than the one checked.
      if (c == '\0') return false;
      i += 2;
    } else if (c == '?' || c == '#') {
      // Queries and fragments have no meaning for a local file. A name that really holds these
      // characters arrives as %3F or %23.
      return false;
    }
    decoded += c;
  }
  path = decoded;
  return true;
}

void CloudStorage::GetDownloadUrlAsync(std::string path,
                                       std::function<void(StorageUrlResult)> done) {
  auto result = std::make_shared<StorageUrlResult>();
  std::vector<std::string_view> parts;
  if (!SplitStoragePath(path, parts)) {
    result->code = StorageErrorCode::InvalidPath;
    result->error = fmt::format("Invalid storage path \"{}\"", path);
    // Posted rather than called directly, so `done` doesn't run before this call returns, even for
    // a bad path.
    impl_->workers.PostToMain([result, done = std::move(done)] { done(*result); });
    return;
  }
  if (config_.resolveUrl) {
    // The resolver replaces both the folder and the remote lookup. It is copied into the job and
    // runs on a worker, so it must not rely on main-thread state.
    impl_->workers.Run([result, path, resolve = config_.resolveUrl] { *result = resolve(path); },
                       [result, done = std::move(done)] { done(*result); });
    return;
  }
  if (!IsRemote()) {
    impl_->workers.Run(
        [result, path, root = config_.contentDir] {
          std::error_code ec;
          const std::filesystem::path file = root / path;
          if (std::filesystem::is_regular_file(file, ec)) {
            result->ok = true;
            result->url = PathToFileUrl(std::filesystem::weakly_canonical(file, ec));
          } else {
            result->code = StorageErrorCode::ObjectNotFound;
            result->error = fmt::format("Object does not exist at location: {}", path);
          }
        },
        [result, done = std::move(done)] { done(*result); });
    return;
  }
  std::string url = config_.remoteBaseUrl + "/" + path;
  impl_->workers.Run(
      [result, url, path, config = config_] {
        CURL* h = curl_easy_init();
        if (!h) {
          result->code = StorageErrorCode::Unavailable;
          result->error = "cannot start an HTTP request";
          return;
        }
        char errorBuffer[CURL_ERROR_SIZE] = {};
        CommonOptions(h, url, config, errorBuffer);
        // Asks for headers only: the lookup learns whether the object exists without transferring
        // it.
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        // A lookup never takes as long as a transfer may.
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(config.lookupTimeoutSeconds * 1000));
        CURLcode code = curl_easy_perform(h);
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        // CURLOPT_FAILONERROR is not set here, so a 404 still counts as CURLE_OK and is told apart
        // by status below. An error code therefore means that no usable answer came back.
        if (code != CURLE_OK) {
          result->code = StorageErrorCode::Unavailable;
          result->error =
              fmt::format("Storage unavailable for {}: {}", path, CurlError(code, errorBuffer));
        } else if (status >= 200 && status < 300) {
          result->ok = true;
          result->url = url;
        } else if (status == 404 || status == 410) {
          result->code = StorageErrorCode::ObjectNotFound;
          result->error = fmt::format("Object does not exist at location: {}", path);
        } else {
          result->code = StorageErrorCode::Unavailable;
          result->error = fmt::format("Storage answered HTTP {} for {}", status, path);
        }
        curl_easy_cleanup(h);
      },
      [result, done = std::move(done)] { done(*result); });
}

std::shared_ptr<BundleDownload> CloudStorage::DownloadBundle(std::string url) {
  auto shared = std::make_shared<BundleDownload::Shared>();
  std::shared_ptr<BundleDownload> download(new BundleDownload(url, shared));
  std::weak_ptr<BundleDownload> weak = download;
  WorkerExecutor& workers = impl_->workers;

  // The only way an outcome reaches the handle. If the handle is gone by then the outcome is
  // simply freed; otherwise the lock keeps it alive while Finish and the completion run.
  auto finish = [&workers, weak](std::shared_ptr<Outcome> out) {
    workers.PostToMain([weak, out] {
      if (auto d = weak.lock())
        d->Finish(out->result, std::move(out->error), std::move(out->bundle),
                  std::move(out->images), out->bytes, out->transferSeconds, out->checkSeconds);
    });
  };

  if (StartsWith(url, kFileScheme)) {
    workers.Run([url, shared, finish, config = config_] {
      auto out = std::make_shared<Outcome>();
      std::filesystem::path file;
      std::error_code ec;
      const auto root = std::filesystem::weakly_canonical(config.contentDir, ec);
      // The order matters: the URL must decode first, then the canonical path must be inside the
      // folder, and the size is tested before the file is opened, so an oversized bundle is not
      // read.
      if (!FileUrlToPath(url, file)) {
        out->error = fmt::format("Cannot read the URL {}", url);
      } else if (file = std::filesystem::weakly_canonical(file, ec);
                 ec || config.contentDir.empty() || !IsInside(root, file)) {
        // A file: URL may only name a file of the content folder.
        out->error = fmt::format(
            "Cannot connect to destination host: {} is not in the content "
            "folder",
            url);
      } else if (!std::filesystem::is_regular_file(file, ec)) {
        out->error = fmt::format("Cannot connect to destination host: no file at {}", url);
      } else if (auto size = std::filesystem::file_size(file, ec);
                 !ec && size > config.maxBundleBytes) {
        out->result = TransferResult::DataProcessingError;
        out->error = fmt::format("Bundle of {} bytes is larger than the bound of {} bytes", size,
                                 config.maxBundleBytes);
      } else if (!shared->cancelled) {
        out->bytes = ec ? 0 : size;
        OpenAndCheck(file, config, *out);
      }
      finish(out);
    });
    return download;
  }

  if (!StartsWith(url, "http://") && !StartsWith(url, "https://")) {
    auto out = std::make_shared<Outcome>();
    out->error = fmt::format("Unsupported URL: {}", url);
    finish(out);
    return download;
  }
  if (config_.cacheDir.empty()) {
    auto out = std::make_shared<Outcome>();
    out->error = "No bundle cache folder is configured for remote downloads";
    finish(out);
    return download;
  }
  CurlGlobalInit();

  const std::filesystem::path cached =
      config_.cacheDir / (CacheKey(url) + std::string(kCacheSuffix));
  // The counter gives two simultaneous downloads of one URL separate part files; whichever is
  // renamed last becomes the entry.
  const std::filesystem::path part =
      config_.cacheDir / fmt::format("{}.{}.part", CacheKey(url), impl_->partCounter++);
  auto progress = [&workers, weak, shared] {
    // One hand-over waits in the queue at a time; it reads the newest numbers when it runs.
    if (shared->progressPosted.exchange(true)) return;
    workers.PostToMain([weak, shared] {
      shared->progressPosted = false;
      auto d = weak.lock();
      if (!d || d->isDone()) return;
      const std::uint64_t total = shared->total, now = shared->now;
      // 512 of 2048 bytes gives 0.25. Without an announced size the total is 0 and the progress
      // stays where it was.
      if (total > 0) d->progress_ = static_cast<float>(std::min(1.0, double(now) / double(total)));
    });
  };
  // The cache hit is decided on the worker (it is disk work) but flagged for the caller.
  const std::uint64_t generation = impl_->cache->generation;
  workers.Run([url, shared, finish, progress, cached, part, weak, &workers, config = config_,
               cache = impl_->cache, generation] {
    auto out = std::make_shared<Outcome>();
    std::error_code ec;
    std::filesystem::create_directories(config.cacheDir, ec);
    if (std::filesystem::is_regular_file(cached, ec)) {
      // A cache entry goes through the same checks as a fresh download, as the file may have been
      // damaged on disk since it was stored.
      OpenAndCheck(cached, config, *out);
      if (out->result == TransferResult::Success) {
        out->bytes = std::filesystem::file_size(cached, ec);
        // Posted ahead of the outcome, so the flag is meant to be in place when the completion
        // looks at it.
        workers.PostToMain([weak] {
          if (auto d = weak.lock()) d->fromCache_ = true;
        });
        finish(out);
        return;
      }
      // A damaged cache entry is dropped and fetched again.
      std::filesystem::remove(cached, ec);
      *out = Outcome{};
    }
    CURL* h = curl_easy_init();
    if (!h) {
      out->error = "Cannot start an HTTP request";
      finish(out);
      return;
    }
    HttpTransfer t;
    t.handle = h;
    t.max = config.maxBundleBytes;
    t.shared = shared.get();
    t.reportProgress = progress;
    t.stallSeconds = config.stallTimeoutSeconds;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CommonOptions(h, url, config, errorBuffer);
    // Makes curl fail on HTTP statuses of 400 and above, so an error page is never taken for a
    // bundle body.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, TransferInfo);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(config.maxBundleBytes));
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 512L * 1024);
    const auto transferStart = std::chrono::steady_clock::now();
    const CURLcode code = curl_easy_perform(h);
    out->transferSeconds = SecondsSince(transferStart);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(h);
    out->bytes = t.written;

    if (code == CURLE_OK && !t.writeFailed) {
      // The bundle gets its own copy; ours goes to the cache once the game has the bundle.
      OpenAndCheck(std::string(t.body), config, *out);
      // Read before the hand-over, because after finish the main thread may already be moving the
      // outcome's contents out.
      const bool keep = out->result == TransferResult::Success;
      finish(out);
      // Uses the job's own copy of the body and doesn't look at the cancelled flag: a bundle that
      // arrived complete is kept for next time even if its handle was dropped.
      if (keep) cache->Store(cached, part, generation, t.body);
      return;
    }
    if (code == CURLE_HTTP_RETURNED_ERROR) {
      out->result = TransferResult::ProtocolError;
      out->error = fmt::format("HTTP/1.1 {} {}", status, CurlError(code, errorBuffer));
    } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      out->result = TransferResult::DataProcessingError;
      out->error =
          fmt::format("Bundle is larger than the bound of {} bytes", config.maxBundleBytes);
    } else if (t.writeFailed) {
      out->result = TransferResult::DataProcessingError;
      out->error = "Out of memory for the download";
    } else if (t.stalled) {
      out->error = fmt::format("Transfer stalled: no data for {} s", config.stallTimeoutSeconds);
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
      out->error = "Request aborted";
    } else {
      out->error = CurlError(code, errorBuffer);
    }
    finish(out);
  });
  return download;
}

bool CloudStorage::ClearCache() {
  if (config_.cacheDir.empty()) return true;
  // Held for the whole sweep, so no worker can rename an entry into the folder while it is being
  // emptied. Raising the generation turns away the downloads that finish later.
  std::lock_guard lock(impl_->cache->mutex);
  ++impl_->cache->generation;
  std::error_code ec;
  bool ok = true;
  // A folder that doesn't exist yet sets ec, the loop is skipped and the clear counts as done.
  for (auto it = std::filesystem::directory_iterator(config_.cacheDir, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const auto& p = it->path();
    // Downloads still being written (".part") belong to their transfer.
    if (p.extension() != kCacheSuffix) continue;
    std::error_code rm;
    // remove returns false without an error when the file is already gone, which is fine for a
    // clear; only a real error makes the result false.
    if (!std::filesystem::remove(p, rm) && rm) {
      LogWarning(fmt::format("CloudStorage: cannot remove cached bundle {}: {}", p.string(),
                             rm.message()));
      ok = false;
    }
  }
  return ok;
}

// Counts by file name alone without opening anything, so a damaged entry is included until a
// download finds and drops it. A missing folder gives 0.
int CloudStorage::CachedBundleCount() const {
  if (config_.cacheDir.empty()) return 0;
  std::error_code ec;
  int n = 0;
  for (auto it = std::filesystem::directory_iterator(config_.cacheDir, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (it->path().extension() == kCacheSuffix) ++n;
  }
  return n;
}

}  // namespace ink
