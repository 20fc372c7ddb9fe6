/*
 * Downloads a user's profile picture, checks it, re-encodes it as PNG and keeps it as Base64 text
 * in the settings under a key that holds the user id. The public routines share one coroutine,
 * which hands the blocking request and the decoding to a worker and waits for the result to turn
 * up in a shared slot. Failures travel back as text in the download result and are logged by that
 * coroutine, leaving the stored and current photo as they were. A shared alive flag keeps a late
 * answer from reaching an object that has been destroyed.
 */
#include "platform/profile_photo.h"

#include <SDL.h>
#include <SDL_image.h>
#include <curl/curl.h>

#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

#include <fmt/core.h>

#include "engine/log.h"
#include "engine/widgets.h"
#include "engine/worker_executor.h"
#include "platform/settings_store.h"

namespace ink {
namespace {

constexpr std::string_view kPhotoName = "profile_photo";

// Each three bytes become four digits of six bits, with = filling up a short last group: 4D 61 6E
// gives TWFu, 4D 61 gives TWE= and 4D alone gives TQ==. Empty input gives empty text.
std::string Base64(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Adding to i rather than subtracting from the unsigned size keeps the test right for inputs
  // shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const uint32_t v = (bytes[i] << 16) | (two ? bytes[i + 1] << 8 : 0);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += two ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// What one transfer has gathered; tooLarge records that Collect itself ended it, which curl would
// report only as a write error.
struct Body {
  std::vector<uint8_t> bytes;
  bool tooLarge = false;
};

// The curl write callback, called once per received chunk. The limit is tested before appending,
// so the buffer stays within kMaxBytes; a body of exactly that size is accepted.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const size_t n = size * count;
  if (body->bytes.size() + n > ProfilePhoto::kMaxBytes) {
    body->tooLarge = true;
    return 0;  // stops the transfer
  }
  body->bytes.insert(body->bytes.end(), data, data + n);
  return n;
}

// Writes SDL output into a growing byte vector.
SDL_RWops* VectorWriter(std::vector<uint8_t>& out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  // The stream only borrows the vector, which must outlive it; closing frees the SDL_RWops and
  // leaves the bytes with the caller.
  rw->hidden.unknown.data1 = &out;
  rw->hidden.unknown.data2 = nullptr;
  rw->size = [](SDL_RWops* c) -> Sint64 {
    return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(c->hidden.unknown.data1)->size());
  };
  rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) -> Sint64 {
    // Only "where am I" is needed by the encoders; output is written straight through.
    const auto* v = static_cast<std::vector<uint8_t>*>(c->hidden.unknown.data1);
    if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END))
      return static_cast<Sint64>(v->size());
    return -1;
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t num) -> size_t {
    auto* v = static_cast<std::vector<uint8_t>*>(c->hidden.unknown.data1);
    const auto* b = static_cast<const uint8_t*>(p);
    v->insert(v->end(), b, b + size * num);
    return num;
  };
  rw->close = [](SDL_RWops* c) -> int {
    SDL_FreeRW(c);
    return 0;
  };
  return rw;
}

// The surface borrows the sprite's pixels without copying, so the picture must stay alive until
// the surface is freed. Rows are tightly packed, four bytes per pixel.
bool EncodePng(const SpriteData& picture, std::vector<uint8_t>& out, std::string& error) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(picture.pixels.data()),
                                                      picture.width, picture.height, 32,
                                                      picture.width * 4, SDL_PIXELFORMAT_RGBA8888);
  if (!s) {
    error = std::string("cannot wrap the picture: ") + SDL_GetError();
    return false;
  }
  SDL_RWops* rw = VectorWriter(out);
  // The final 1 makes the save close the stream, so it is not closed again here.
  const int rc = rw ? IMG_SavePNG_RW(s, rw, 1) : -1;
  SDL_FreeSurface(s);
  if (rc != 0 || out.empty()) {
    error = std::string("cannot encode the picture as PNG: ") + IMG_GetError();
    return false;
  }
  return true;
}

// Downloads may start on several workers at once, while curl's global setup should run a single
// time before any handle is made.
void CurlInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// On a worker: the request, then the picture.
PhotoDownload Download(const std::string& url, const std::string& uid) {
  PhotoDownload result;
  const std::string_view u(url);
  if (!u.starts_with("http://") && !u.starts_with("https://")) {
    result.error = "the photo URL is not http(s)";
    return result;
  }
  CurlInitOnce();
  CURL* h = curl_easy_init();
  if (!h) {
    result.error = "cannot start a request";
    return result;
  }
  Body body;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // Keeps curl from using signals for timeouts, which is unsuitable in a program with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects get the same restriction as the first address, since the prefix test above sees only
  // the latter.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(ProfilePhoto::kTimeoutSeconds * 1000));
  curl_easy_setopt(h, CURLOPT_USERAGENT, "Inkvale");
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
  const CURLcode code = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(h);
  // Tested before the curl code, because stopping in Collect also makes the transfer fail and
  // would give a less useful message.
  if (body.tooLarge) {
    result.error = fmt::format("the photo is larger than {} bytes", ProfilePhoto::kMaxBytes);
    return result;
  }
  if (code != CURLE_OK) {  // connection error
    result.error = errorBuffer[0] ? std::string(errorBuffer) : curl_easy_strerror(code);
    return result;
  }
  // Curl counts a 404 page as a successful transfer, so the status needs its own test.
  if (status < 200 || status >= 300) {  // protocol error
    result.error = fmt::format("HTTP/1.1 {}", status);
    return result;
  }
  const std::string name = std::string(kPhotoName) + uid;
  Sprite picture = LoadSpriteFromMemory(std::span<const uint8_t>(body.bytes), name);
  if (!picture) {
    result.error = "the answer is not a picture";
    return result;
  }
  if (picture->width > ProfilePhoto::kMaxSide || picture->height > ProfilePhoto::kMaxSide) {
    result.error = fmt::format("the photo is {}x{}, larger than {} a side", picture->width,
                               picture->height, ProfilePhoto::kMaxSide);
    return result;
  }
  if (!EncodePng(*picture, result.png, result.error)) return result;
  result.picture = std::move(picture);
  // Set last, so ok means that both the PNG bytes and the sprite are present.
  result.ok = true;
  return result;
}

}  // namespace

// For uid 42 the key is assets/profile_photo42.
std::string ProfilePhotoKey(const std::string& uid) {
  return "assets/" + std::string(kPhotoName) + uid;
}

ProfilePhoto::ProfilePhoto(WorkerExecutor& workers, SettingsStore* settings)
    : workers_(workers), settings_(settings), alive_(std::make_shared<bool>(true)) {}

ProfilePhoto::~ProfilePhoto() {
  *alive_ = false;
}

void ProfilePhoto::Fetch(std::string url, std::string uid,
                         std::function<void(PhotoDownload)> done) {
  // Shared by both callbacks below: the work fills it and the completion moves it out.
  auto result = std::make_shared<PhotoDownload>();
  std::weak_ptr<bool> alive = alive_;
  workers_.Run(
      [result, url = std::move(url), uid = std::move(uid)] {
        *result = Download(url, uid);
        // SDL keeps its error text per thread and frees it only for threads it made itself.
        SDL_TLSCleanup();
      },
      [result, alive, done = std::move(done)] {
        auto a = alive.lock();
        if (a && *a && done) done(std::move(*result));
      });
}

Routine ProfilePhoto::ShowIsThatYou(std::string photo_url, std::string uid) {
  return Run(std::move(photo_url), std::move(uid), true);
}

Routine ProfilePhoto::GetPhoto(std::string photo_url, std::string uid) {
  return Run(std::move(photo_url), std::move(uid), false);
}

Routine ProfilePhoto::Run(std::string url, std::string uid, bool show) {
  // Shared with the completion: a routine stopped mid-wait leaves the answer to nobody.
  auto answer = std::make_shared<std::optional<PhotoDownload>>();
  Fetch(url, uid, [answer](PhotoDownload d) { *answer = std::move(d); });
  // Only a plain pointer in the awaited expression: g++ 12 can destroy the temporaries of a
  // co_await expression twice, which would drop a shared_ptr's count once too often.
  const std::optional<PhotoDownload>* ready = answer.get();
  co_await WaitUntil([ready] { return ready->has_value(); });
  // The reference stays valid to the end because this coroutine's own answer pointer keeps the
  // slot alive.
  PhotoDownload& d = **answer;
  if (!d.ok) {
    LogError(d.error);
    co_return;
  }
  // Without a store the photo still becomes the current one; it is just not kept.
  if (settings_)
    settings_->SetString(ProfilePhotoKey(uid), Base64(d.png));
  else
    LogError("ProfilePhoto: no settings store to keep the photo in");
  photo = d.picture;
  // The widget is optional, and full alpha makes it visible even if it was faded out before.
  if (show && playerPhoto) {
    playerPhoto->sprite = photo;
    playerPhoto->color.a = 255;
  }
  co_await NextFrame();
}

}  // namespace ink
