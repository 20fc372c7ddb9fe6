/*
 * Performs one blocking libcurl request per call and returns its status, body and entity tag, or
 * an error text. SendHttp points the two callbacks at fields of the answer it is building, so
 * concurrent calls share nothing but libcurl's global set-up. The other functions prepare
 * addresses: one decides whether a backend URL is acceptable, the other escapes text for use in a
 * URL.
 */
#include "platform/remote_http.h"

#include <curl/curl.h>

#include <mutex>

namespace ink {

namespace {

// curl delivers the body in pieces. Returning a count other than the one offered makes it abort,
// and SendHttp then reports status 0 with an error.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* out = static_cast<std::string*>(user);
  // The server's answers are small; a body past 16 MB is not one of them.
  if (out->size() + size * count > (16u << 20)) return 0;
  out->append(data, size * count);
  return size * count;
}

// Called for each header line, which is not null-terminated and still has its line ending.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  std::string_view line(data, size * count);
  constexpr std::string_view kName = "etag:";
  // Being longer than the name keeps the indexing below in range.
  if (line.size() > kName.size()) {
    bool match = true;
    for (size_t i = 0; i < kName.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(line[i])) != kName[i]) match = false;
    if (match) {
      // `ETag: "7"` yields `"7"` with its quotes, so the value can go back unchanged in If-Match.
      std::string_view v = line.substr(kName.size());
      while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
      while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' '))
        v.remove_suffix(1);
      static_cast<std::string*>(user)->assign(v);
    }
  }
  // Ignored headers must count as consumed too, or curl would abort the transfer.
  return size * count;
}

}  // namespace

HttpAnswer SendHttp(const HttpCall& call) {
  static std::once_flag once;
  // Several workers may make the first request at once, and the global set-up must run once.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  HttpAnswer answer;
  CURL* h = curl_easy_init();
  if (!h) {
    answer.error = "cannot start an HTTP request";
    return answer;
  }
  char errorBuffer[CURL_ERROR_SIZE] = {};
  curl_slist* headers = nullptr;
  const std::string auth = "Authorization: Bearer " + call.bearer;
  // curl_slist_append copies the string; an empty field sends no header at all.
  if (!call.bearer.empty()) headers = curl_slist_append(headers, auth.c_str());
  const std::string ifMatch = "If-Match: " + call.ifMatch;
  if (!call.ifMatch.empty()) headers = curl_slist_append(headers, ifMatch.c_str());
  const std::string idempotency = "Idempotency-Key: " + call.idempotencyKey;
  if (!call.idempotencyKey.empty()) headers = curl_slist_append(headers, idempotency.c_str());
  if (call.method != "GET") headers = curl_slist_append(headers, "Content-Type: application/json");
  curl_easy_setopt(h, CURLOPT_URL, call.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps curl from using signals for timeouts, which is unsuitable in a program with threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(call.timeoutSeconds * 1000));
  // curl keeps only the pointer, so the list is freed after the transfer.
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &answer.etag);
  if (call.method != "GET") {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, call.method.c_str());
    // The body is not copied and must outlive the transfer. The explicit size lets it contain zero
    // bytes, and the custom method replaces the POST this option implies.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, call.body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body.size()));
  }
  const CURLcode code = curl_easy_perform(h);
  // An HTTP error such as 404 is still CURLE_OK here; only a transfer that failed leaves status at
  // 0.
  if (code == CURLE_OK) {
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status);
  } else {
    answer.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    // A partial body must not pass for an answer.
    answer.body.clear();
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(h);
  return answer;
}

// `error` is written only when the result is false.
bool CheckBackendUrl(std::string_view url, bool allowPlainHttp, std::string& error) {
  std::string_view rest;
  if (url.rfind("https://", 0) == 0) return true;
  if (url.rfind("http://", 0) != 0) {
    error = "the backend must be an http:// or https:// address";
    return false;
  }
  rest = url.substr(7);
  std::string_view host;
  if (!rest.empty() && rest.front() == '[') {
    host =
        rest.substr(0, rest.find(']') == std::string_view::npos ? rest.size() : rest.find(']') + 1);
  } else {
    host = rest.substr(0, rest.find_first_of(":/?#"));
  }
  bool dotted = host.rfind("127.", 0) == 0;
  // Only digits and dots may follow, so a host name like 127.example.org does not count as
  // loopback.
  for (const char c : host) dotted = dotted && ((c >= '0' && c <= '9') || c == '.');
  const bool loopback = host == "localhost" || host == "[::1]" || dotted;
  if (loopback || allowPlainHttp) return true;
  error = "refusing plain HTTP to " + std::string(host) +
          ": player records and sign-in tokens would cross the network unencrypted (use "
          "https://, or --allow-insecure-backend)";
  return false;
}

// Slashes stay, so a database path keeps its segments. Other text is escaped byte by byte: a UTF-8
// "é" becomes "%C3%A9".
std::string UrlEncoded(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : s) {
    // A negative char would give a negative index into kHex.
    const auto u = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~' || c == '/') {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

}  // namespace ink
