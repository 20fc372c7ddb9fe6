/*
 * Serves the HTTP API of the game on top of a Store: one JSON record per player, sign-in with
 * access and refresh tokens, signed downloads of content files, a health check and metrics. The
 * listener hands a request to Dispatch, which picks the handler by path and method; handlers
 * wrapped by Route first pass the per-address rate limit and have their exceptions turned into
 * answers. A database handler then finds the user with SignedIn and the record with Place before
 * it touches the store. A helper that refuses a request has already set the answer, so its caller
 * just returns. Start fills the routes and keys before the listener runs and they are read without
 * a lock afterwards, while the limiter, the metrics, the session cache and the log each have a
 * mutex.
 */
#include "server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <unordered_map>

#include "crypto.h"
#include "http.h"
#include "tree.h"

namespace ink::server {

namespace {

// Wall clock time, since it is compared with expiry times kept in the store, in signed URLs and in
// ID tokens, which other machines also read. Durations and rate limits use the steady clock
// instead.
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Returns nothing, so a void handler can refuse and leave in one line with "return Error(...)".
// Callers pass fixed text: dump() throws on text that is not valid UTF-8, so raw request bytes do
// not belong in the message.
void Error(http::Response& res, int status, const std::string& message) {
  res.status = status;
  res.set_content(Json{{"error", message}}.dump(), "application/json");
}

// Request text as a log line may hold it: control characters, quotes and backslashes escaped,
// long text cut, so a request cannot forge or break lines.
std::string LogSafe(std::string_view text) {
  std::string out;
  for (const char ch : text.substr(0, 300)) {
    const auto c = static_cast<unsigned char>(ch);
    // The unsigned copy matters: with a signed char, bytes from 0x80 up would be negative and
    // count as control characters. They pass unchanged here, while a line feed becomes the four
    // characters \x0a.
    if (c < 0x20 || c == 0x7f || c == '\\' || c == '"') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  // The cut counts request bytes before escaping, so a line holds at most 300 * 4 characters of
  // this text and the three dots.
  if (text.size() > 300) out += "...";
  return out;
}

// One byte range of an object of `size` bytes ("bytes=a-b", "bytes=a-", "bytes=-n"). Not
// `valid` when the header is not one range we read (the whole object is served, as RFC 9110
// allows); `unsatisfiable` when it starts past the end (416).
struct ByteRange {
  // The offsets mean something only when `valid` is set. With both flags false the caller acts as
  // if there had been no Range header.
  bool valid = false, unsatisfiable = false;
  uint64_t from = 0, length = 0;
};
ByteRange ParseRange(const std::string& header, uint64_t size) {
  ByteRange r;
  if (header.rfind("bytes=", 0) != 0) return r;
  const std::string spec = header.substr(6);
  if (spec.find(',') != std::string::npos) return r;
  const size_t dash = spec.find('-');
  if (dash == std::string::npos) return r;
  // Digits only, since stoull would also take a sign or leading spaces; at most 18 of them, so the
  // value fits 64 bits and stoull cannot throw.
  auto number = [](const std::string& t, uint64_t& out) {
    if (t.empty() || t.size() > 18 ||
        !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    out = std::stoull(t);
    return true;
  };
  const std::string a = spec.substr(0, dash), b = spec.substr(dash + 1);
  uint64_t first = 0, last = 0;
  // No first number means the last n bytes: "bytes=-500" of 1200 gives from 700, length 500. When
  // n exceeds the size, the whole object is the range.
  if (a.empty()) {
    if (!number(b, last)) return r;
    if (last == 0 || size == 0) return r.unsatisfiable = true, r;
    r.from = size - std::min(last, size);
    r.length = size - r.from;
    r.valid = true;
    return r;
  }
  if (!number(a, first)) return r;
  // A range that runs backwards, such as "5-3", is malformed and so ignored, not answered 416;
  // that is why this comes before the check against the size.
  if (!b.empty() && (!number(b, last) || last < first)) return r;
  if (first >= size) return r.unsatisfiable = true, r;
  r.from = first;
  // The end is inclusive and cut to the last byte: "0-99" of 50 bytes gives 49 - 0 + 1 = 50, and
  // "100-" of 1200 gives 1199 - 100 + 1 = 1100. `size - 1` cannot wrap, because size 0 has already
  // been answered as unsatisfiable above.
  r.length = (b.empty() ? size - 1 : std::min(last, size - 1)) - first + 1;
  r.valid = true;
  return r;
}

// Version 12 becomes "12" with its quotes; version 0 stands for a record that holds nothing.
std::string Etag(int64_t version) {
  return "\"" + std::to_string(version) + "\"";
}

// "\"12\"" or "W/\"12\"" or 12; nothing when it is not a version we hand out.
std::optional<int64_t> ParseEtag(std::string v) {
  if (v.rfind("W/", 0) == 0) v = v.substr(2);
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  // At most 18 digits, so the sum below cannot overflow an int64_t. "*" and lists of tags end up
  // as nothing too, and the caller decides what that means.
  if (v.empty() || v.size() > 18) return std::nullopt;
  int64_t n = 0;
  for (const char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Token buckets keyed by player or address.
class RateLimiter {
 public:
  // 0 when allowed, else the seconds to wait.
  int Take(const std::string& key, double rate, double burst) {
    // A rate of zero or less switches this limit off, and it also keeps the division below from
    // dividing by zero.
    if (rate <= 0) return 0;
    const double now = Seconds();
    std::lock_guard lock(mutex_);
    if (buckets_.size() > 100000) Prune(now, rate, burst);
    // A new key starts with a full bucket. `burst` has to be at least 1, because tokens are capped
    // at it and a request costs a whole one.
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst, now});
    Bucket& b = it->second;
    if (!fresh) {
      // Buckets are refilled when they are looked at, not by a timer: the time since the last look
      // times the rate, capped at `burst`, so a long idle time saves up no more than one burst.
      b.tokens = std::min(burst, b.tokens + (now - b.last) * rate);
      b.last = now;
    }
    if (b.tokens >= 1) {
      b.tokens -= 1;
      return 0;
    }
    // A refused request takes no token. The wait is the time until a whole token is there, rounded
    // up to at least a second: with 0.5 tokens and a rate of 0.1 it is 0.5 / 0.1 = 5 seconds.
    return std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / rate)));
  }

 private:
  struct Bucket {
    double tokens;
    double last;
  };
  static double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  // Forgets buckets that have filled up again: they would start full anyway.
  void Prune(double now, double rate, double burst) {
    for (auto it = buckets_.begin(); it != buckets_.end();)
      it = it->second.tokens + (now - it->second.last) * rate >= burst ? buckets_.erase(it)
                                                                       : std::next(it);
  }
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

// Request counts and latency histograms, kept in memory since the process started and written out
// by Text in the Prometheus text format. The maps are ordered, so the series come out in the same
// order each time.
class Metrics {
 public:
  static constexpr double kBounds[] = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                       0.05,   0.1,   0.25,   0.5,   1,    2.5};
  void Record(const std::string& route, const std::string& method, int status, double seconds) {
    std::lock_guard lock(mutex_);
    // The key is the inside of the label list, lacking its first quote and its last, which Text
    // adds: db",method="GET",status="200. Nothing is escaped here, so the parts must hold no
    // quotes or backslashes; routes are names given in Start.
    ++counts_[route + "\",method=\"" + method + "\",status=\"" + std::to_string(status)];
    Histogram& h = latency_[route];
    // Buckets are cumulative, as Prometheus expects: 0.003 s counts in the 0.005 bucket and in all
    // larger ones. A request slower than the last bound is in none of them and shows only in
    // `count`, which Text writes as the +Inf bucket.
    for (size_t i = 0; i < std::size(kBounds); ++i)
      if (seconds <= kBounds[i]) ++h.buckets[i];
    h.sum += seconds;
    ++h.count;
  }
  std::string Text() {
    std::lock_guard lock(mutex_);
    std::string out =
        "# HELP inkvale_requests_total Requests answered, by route, method and status.\n"
        "# TYPE inkvale_requests_total counter\n";
    for (const auto& [k, n] : counts_)
      out += "inkvale_requests_total{route=\"" + k + "\"} " + std::to_string(n) + "\n";
    out +=
        "# HELP inkvale_request_seconds Time to answer a request, by route.\n"
        "# TYPE inkvale_request_seconds histogram\n";
    for (const auto& [route, h] : latency_) {
      for (size_t i = 0; i < std::size(kBounds); ++i)
        out += "inkvale_request_seconds_bucket{route=\"" + route + "\",le=\"" + Num(kBounds[i]) +
               "\"} " + std::to_string(h.buckets[i]) + "\n";
      out += "inkvale_request_seconds_bucket{route=\"" + route + "\",le=\"+Inf\"} " +
             std::to_string(h.count) + "\n";
      out += "inkvale_request_seconds_sum{route=\"" + route + "\"} " + Num(h.sum) + "\n";
      out += "inkvale_request_seconds_count{route=\"" + route + "\"} " + std::to_string(h.count) +
             "\n";
    }
    return out;
  }

 private:
  static std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
  }
  struct Histogram {
    uint64_t buckets[std::size(kBounds)] = {};
    double sum = 0;
    uint64_t count = 0;
  };
  std::mutex mutex_;
  std::map<std::string, uint64_t> counts_;
  std::map<std::string, Histogram> latency_;
};

// Both parts hold the decoded bytes, not the base64url text of the key file; LoadGoogleKeys fills
// them and VerifyGoogle passes them to VerifyRs256.
struct JwkKey {
  std::string n, e;
};

bool ReadFile(const std::string& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The token in "Authorization: Bearer <token>"; empty when there is none.
std::string BearerToken(const http::Request& req) {
  const std::string h = req.get_header_value("Authorization");
  if (h.size() <= 7 || h.compare(0, 7, "Bearer ") != 0) return {};
  return h.substr(7);
}

}  // namespace

// The handlers capture a pointer to this object, so it must stay in place and outlive the
// listener. Members declared after `listener` are destroyed before it, which is why the destructor
// of Server stops the listener first instead of leaving that to member order.
struct Server::Impl {
  ServerConfig config;
  std::unique_ptr<Store> store;
  std::unique_ptr<http::Listener> listener;
  int port = 0;
  // A route is a path, or a prefix followed by at least one character (what follows is the
  // request's `match`). Plain comparisons: a regular expression per route per request cost
  // more than the rest of the HTTP layer.
  struct Routed {
    std::string method;
    std::string path;
    bool prefix;
    http::Handler handler;
  };
  // Filled in Start before the listener runs, then read by the workers without a lock. Dispatch
  // tries them in this order and takes the first that fits.
  std::vector<Routed> routes;

  // The route whose method and pattern fit (HEAD as GET), with what the pattern captured.
  void Dispatch(http::Request& req, http::Response& res) {
    const std::string method = req.method == "HEAD" ? "GET" : req.method;
    bool pathKnown = false;
    for (const Routed& r : routes) {
      // A prefix route needs a longer path than its prefix: "/v1/db/" alone fits no route and gets
      // 404, while "/v1/db/inkvale_users/u1" leaves "inkvale_users/u1" as the match.
      if (r.prefix ? req.path.size() <= r.path.size() || req.path.compare(0, r.path.size(), r.path)
                   : req.path != r.path)
        continue;
      // The search goes on after a path fits with another method, as one path may have a route per
      // method (GET and PUT of a record). Only when none fits does this flag turn the answer into
      // 405 instead of 404.
      pathKnown = true;
      if (r.method != method) continue;
      req.match = r.prefix ? req.path.substr(r.path.size()) : std::string();
      return r.handler(req, res);
    }
    if (pathKnown) return Error(res, 405, "method not allowed");
    Error(res, 404, "no such route");
  }
  RateLimiter limiter;
  Metrics metrics;
  // Keyed by the key id ("kid") that the header of an ID token names. Loaded once in Start, so a
  // changed key file takes effect at the next start.
  std::map<std::string, JwkKey> googleKeys;
  std::mutex logMutex;

  void LogLine(const std::string& line) {
    std::lock_guard lock(logMutex);
    std::cerr << line << '\n';
  }

  // The request's route name for metrics and the log (never the query, never a header).
  template <typename F>
  http::Handler Route(std::string route, F f) {
    // `route` and `f` are captured by value, since the handler lives on in `routes` long after
    // this call has returned.
    return [this, route, f](const http::Request& req, http::Response& res) {
      const auto t0 = std::chrono::steady_clock::now();
      try {
        // The limit per address comes before any parsing, hashing or store access, so a refused
        // request costs little. The prefixes "a:", "u:" and "s:" keep addresses, users and
        // sign-ups apart in the one map of buckets.
        if (const int wait =
                limiter.Take("a:" + req.remote_addr, config.addressRate, config.addressBurst)) {
          res.set_header("Retry-After", std::to_string(wait));
          Error(res, 429, "too many requests");
        } else {
          f(req, res);
        }
      } catch (const OutcomeUnknown& e) {
        // This has its own answer because the client must act differently: after a plain store
        // failure nothing was stored, here the write may have been, so the body says how to find
        // out.
        LogLine(std::string("store: ") + e.what());
        res.set_header("Retry-After", "1");
        res.status = 503;
        res.set_content(Json{{"error",
                              "the write may or may not have been stored: repeat it with the same "
                              "Idempotency-Key, or read the record"},
                             {"outcome", "unknown"}}
                            .dump(),
                        "application/json");
      } catch (const StoreError& e) {
        // The details, which may name the database host and user, go to the log; the client gets a
        // fixed text.
        LogLine(std::string("store: ") + e.what());
        res.set_header("Retry-After", "1");
        Error(res, 503, "the store is unavailable");
      } catch (const std::exception& e) {
        LogLine(std::string("error: ") + e.what());
        Error(res, 500, "internal error");
      }
      // Measured after the catch blocks, so refused and failed requests are counted and logged
      // too, not just the ones a handler finished.
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      const int status = res.status;
      metrics.Record(route, req.method, status, s);
      if (config.logRequests)
        LogLine(req.method + " " + LogSafe(req.path) + " " + std::to_string(status) + " " +
                std::to_string(static_cast<int>(s * 1000)) + "ms");
    };
  }

  // Access sessions never change once made (they expire, or an operator removes them), so a
  // server may remember the ones it has seen for a few seconds (sessionCacheSeconds) and spare
  // the store one round trip per request; a removed session is refused here within that bound.
  std::mutex sessionMutex;
  // Token hash to the session and the second until which the entry may be used. An entry past that
  // time is not removed at once: it is passed over and then replaced by the next lookup that finds
  // the session.
  std::unordered_map<std::string, std::pair<Session, int64_t>> sessionCache;
  void Forget(const std::string& hash) {
    std::lock_guard lock(sessionMutex);
    sessionCache.erase(hash);
  }
  std::optional<Session> CachedSession(const std::string& hash) {
    // With the cache switched off each request asks the store, and a removed session is refused at
    // once.
    if (config.sessionCacheSeconds <= 0) return store->FindSession(hash);
    const int64_t now = Now();
    {
      // The lock covers the lookup alone and is let go before the store is asked; otherwise one
      // slow database call would hold up all signed-in requests.
      std::lock_guard lock(sessionMutex);
      auto it = sessionCache.find(hash);
      if (it != sessionCache.end() && it->second.second > now) return it->second.first;
    }
    auto s = store->FindSession(hash);
    // Refresh sessions stay out, as they are taken from the store once and must not be answered
    // from memory. Unknown tokens are not remembered either, so a session made a moment later by
    // another server is found at once.
    if (s && !s->refresh) {
      std::lock_guard lock(sessionMutex);
      // Dropping everything bounds the memory and costs no more than one store lookup per session
      // still in use.
      if (sessionCache.size() > 100000) sessionCache.clear();
      // Kept until the earlier of the two times: at 1000, with 5 seconds of cache and a session
      // that ends at 1003, the entry is good until 1003.
      sessionCache[hash] = {*s, std::min(s->expiresAt, now + config.sessionCacheSeconds)};
    }
    return s;
  }

  // The signed-in user of the request, or an answer (401, 429) already set.
  std::optional<std::string> SignedIn(const http::Request& req, http::Response& res) {
    const std::string token = BearerToken(req);
    // The tokens issued here are 32 random bytes, 43 base64url characters, so anything over 256
    // cannot be one and is refused before it is hashed or looked up.
    if (token.empty() || token.size() > 256) {
      Error(res, 401, "sign in first");
      return std::nullopt;
    }
    // The store knows tokens by their SHA-256 alone, so what it holds cannot be presented as a
    // token.
    auto session = CachedSession(Sha256Hex(token));
    // Expiry is checked here because expired rows remain in the store for a while: the PostgreSQL
    // one removes them a day later. A refresh token is refused as a bearer token, since it is good
    // for a refresh and nothing else.
    if (!session || session->refresh || session->expiresAt <= Now()) {
      Error(res, 401, "the session is not valid");
      return std::nullopt;
    }
    // Taken only once the session has proved valid, and keyed by user, so all devices of a player
    // share one allowance and a made-up token cannot use it up.
    if (const int wait =
            limiter.Take("u:" + session->userId, config.playerRate, config.playerBurst)) {
      res.set_header("Retry-After", std::to_string(wait));
      Error(res, 429, "too many requests");
      return std::nullopt;
    }
    return session->userId;
  }

  // Whether the body is within the size and nesting bounds, else the answer (413, 400) is set.
  bool BodyWithinBounds(const http::Request& req, http::Response& res) {
    if (req.body.size() > config.maxBodyBytes) {
      Error(res, 413, "the body is too large");
      return false;
    }
    // Counted on the raw text, before a parser builds a tree from it, so deep nesting is refused
    // while it is still just bytes.
    if (JsonDepth(req.body, config.maxJsonDepth) > config.maxJsonDepth) {
      Error(res, 400, "the body is nested too deeply");
      return false;
    }
    return true;
  }

  // A JSON request body within the bounds, or an answer (400, 413) already set.
  std::optional<Json> Body(const http::Request& req, http::Response& res) {
    if (!BodyWithinBounds(req, res)) return std::nullopt;
    // The last argument turns exceptions off: bad JSON comes back as a discarded value. The result
    // may be any JSON type, not just an object.
    Json v = Json::parse(req.body, nullptr, false);
    if (v.is_discarded()) {
      Error(res, 400, "the body is not valid JSON");
      return std::nullopt;
    }
    return v;
  }

  // Makes a pair of tokens and stores only their hashes; this answer is the one place where the
  // tokens themselves appear. The refresh session carries the hash of the access session as its
  // partner, and the store's DeleteSession removes by hash or partner, so deleting the access hash
  // ends both.
  void IssueSession(const std::string& userId, http::Response& res) {
    const std::string token = Base64UrlEncode(RandomBytes(32));
    const std::string refresh = Base64UrlEncode(RandomBytes(32));
    const int64_t now = Now();
    const std::string access = Sha256Hex(token);
    store->PutSession(access, {userId, now + config.sessionSeconds, false, {}});
    store->PutSession(Sha256Hex(refresh), {userId, now + config.refreshSeconds, true, access});
    res.set_content(Json{{"user_id", userId},
                         {"token", token},
                         {"expires_in", config.sessionSeconds},
                         {"refresh_token", refresh}}
                        .dump(),
                    "application/json");
  }

  // Which record of the signed-in user a database path names, or an answer (400, 403) set.
  bool Place(const http::Request& req, http::Response& res, const std::string& user,
             std::string& key, std::vector<std::string>& rest) {
    auto segs = SplitPath(req.match, config.maxPathSegments, config.maxPathBytes);
    if (!segs) {
      Error(res, 400, "bad path");
      return false;
    }
    // The user id in the path must be the one of the session. For user u1,
    // "inkvale_users/u1/items/3" gives the key "inkvale_users/u1" and the rest "items", "3"; an
    // empty rest means the whole record.
    if (segs->size() < 2 || (*segs)[0] != "inkvale_users" || (*segs)[1] != user) {
      Error(res, 403, "not your record");
      return false;
    }
    key = "inkvale_users/" + user;
    rest.assign(segs->begin() + 2, segs->end());
    return true;
  }

  void DbGet(const http::Request& req, http::Response& res) {
    auto user = SignedIn(req, res);
    if (!user) return;
    std::string key;
    std::vector<std::string> rest;
    if (!Place(req, res, *user, key, rest)) return;
    auto record = store->GetRecord(key);
    // Set before the 404 on purpose: a client that finds nothing gets "0" and can send it back as
    // If-Match to create the record only if nobody else has in the meantime. The version is that
    // of the whole record, also when only a part of it is read.
    res.set_header("ETag", Etag(record ? record->version : 0));
    if (!record) return Error(res, 404, "nothing stored");
    Json doc = Json::parse(record->json, nullptr, false);
    auto sub = doc.is_discarded() ? std::nullopt : ReadSubtree(doc, rest);
    if (!sub) return Error(res, 404, "nothing stored");
    // The error handler puts a replacement character in place of bytes that are not valid UTF-8;
    // the default one would throw and turn the read into a 500.
    res.set_content(sub->dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
  }

  void DbPut(const http::Request& req, http::Response& res) {
    auto user = SignedIn(req, res);
    if (!user) return;
    std::string key;
    std::vector<std::string> rest;
    if (!Place(req, res, *user, key, rest)) return;
    std::optional<int64_t> ifMatch;
    if (req.has_header("If-Match")) {
      ifMatch = ParseEtag(req.get_header_value("If-Match"));
      // A header that cannot be read is refused, not ignored: without a version the write would go
      // through unconditionally and could overwrite a change the client meant to guard against.
      if (!ifMatch) return Error(res, 400, "bad If-Match");
    }
    // The client's key for this change: a repeat (after an answer that never arrived) gets the
    // first answer instead of writing again. Kept with what it was sent for, so a key reused for
    // another change is another write.
    std::string once;
    if (req.has_header("Idempotency-Key")) {
      const std::string k = req.get_header_value("Idempotency-Key");
      if (k.empty() || k.size() > 128 ||
          !std::all_of(k.begin(), k.end(), [](char c) { return c > 0x20 && c < 0x7f; }))
        return Error(res, 400, "Idempotency-Key must be 1 to 128 visible ASCII characters");
      // The line feed keeps path and body apart in the hash. The part after the client's key has a
      // fixed length of 32 characters, so two keys cannot run into each other even if they contain
      // colons; the whole is at most 128 + 1 + 32 = 161 characters.
      once = k + ":" + Sha256Hex(req.path + "\n" + req.body).substr(0, 32);
    }
    UpdateResult r;
    if (rest.empty()) {
      // A whole record: checked as it streams through the parser and stored as sent, and the
      // store writes it without reading the one it replaces.
      if (!BodyWithinBounds(req, res)) return;
      switch (CheckJsonText(req.body)) {
        case JsonCheck::NotJson:
          return Error(res, 400, "the body is not valid JSON");
        case JsonCheck::BadKey:
          return Error(res, 400, "a key cannot name a node");
        case JsonCheck::Null:
          // A body of null removes the record, which the store is told by a missing value.
          r = store->Put(key, ifMatch, std::nullopt, once);
          break;
        case JsonCheck::Ok:
          r = store->Put(key, ifMatch, req.body, once);
          break;
      }
    } else {
      auto value = Body(req, res);
      if (!value) return;
      std::string bad;
      if (!CheckNodeKeys(*value, bad)) return Error(res, 400, "a key cannot name a node");
      // The store may call this function more than once: the PostgreSQL one tries without a lock
      // first and, if another writer got in between, again with the row locked. So it must build
      // its result from `current` alone each time and leave `rest` and `*value` as they are;
      // moving out of them would make the second call write something else.
      r = store->Update(
          key, ifMatch,
          [&](const std::optional<std::string>& current) {
            std::optional<Json> doc;
            if (current) {
              Json parsed = Json::parse(*current, nullptr, false);
              if (!parsed.is_discarded()) doc = std::move(parsed);
            }
            // Merges the new part into the stored document and leaves its other parts alone. When
            // no document is left, the empty result tells the store to remove the record.
            auto next = WriteSubtree(std::move(doc), rest, *value);
            return next ? std::optional<std::string>(
                              next->dump(-1, ' ', false, Json::error_handler_t::replace))
                        : std::nullopt;
          },
          once);
    }
    if (r.repeated) res.set_header("Idempotent-Replayed", "true");
    // Sent with a conflict as well: the version is then the current one, so the client sees what
    // it has to catch up with.
    res.set_header("ETag", Etag(r.version));
    if (r.status == UpdateStatus::Conflict)
      return Error(res, 412, "the record changed since it was read");
    res.set_content(Json{{"version", r.version}}.dump(), "application/json");
  }

  void Anonymous(const http::Request& req, http::Response& res) {
    auto body = Body(req, res);
    if (!body) return;
    const auto it = body->find("device_id");
    // find() on something that is not an object, such as an array, gives end(), so such a body
    // gets this 400 too. The string is looked at only after its type has been checked, since
    // get_ref throws on another type.
    if (it == body->end() || !it->is_string() || it->get_ref<const std::string&>().empty() ||
        it->get_ref<const std::string&>().size() > 128)
      return Error(res, 400, "device_id must be a string of 1 to 128 characters");
    // New players per address are limited apart from requests: sign-ups are cheap to ask for
    // and each leaves rows behind.
    if (const int wait =
            limiter.Take("s:" + req.remote_addr, config.signupRate, config.signupBurst)) {
      res.set_header("Retry-After", std::to_string(wait));
      return Error(res, 429, "too many new players from this address");
    }
    // The device id is stored with the user but not looked up, so signing in again from the same
    // device makes another player. A client keeps its player by refreshing its session.
    IssueSession(store->CreateUser(it->get<std::string>()), res);
  }

  void Refresh(const http::Request& req, http::Response& res) {
    auto body = Body(req, res);
    if (!body) return;
    const auto it = body->find("refresh_token");
    if (it == body->end() || !it->is_string() || it->get_ref<const std::string&>().size() > 256)
      return Error(res, 400, "refresh_token must be a string");
    // Each refresh token is good once, taken in one step (of two refreshes at once, one wins):
    // a copied one stops working when the owner refreshes, and the access token issued with it
    // ends here too.
    auto session = store->TakeSession(Sha256Hex(it->get<std::string>()));
    // The token has been taken from the store by now, whatever these checks say, so a second try
    // with it fails as well.
    if (!session || !session->refresh || session->expiresAt <= Now())
      return Error(res, 401, "the refresh token is not valid");
    // The old access session ends before the new pair is made. If the store fails in between, the
    // player has to sign in again, but no old session stays usable next to a new one.
    EndAccess(session->partner);
    IssueSession(session->userId, res);
  }

  void EndAccess(const std::string& hash) {
    if (hash.empty()) return;
    // The store goes first. With the cache cleared first, a request arriving in between could load
    // the session from the store again and keep it in the cache after it was deleted.
    store->DeleteSession(hash);
    Forget(hash);
  }

  // Ends the session of the bearer token and the refresh token issued with it; a refresh token
  // in the body (the access one may have expired) ends that pair too.
  void SignOut(const http::Request& req, http::Response& res) {
    bool ended = false;
    const std::string token = BearerToken(req);
    if (!token.empty() && token.size() <= 256) {
      const std::string hash = Sha256Hex(token);
      // Asks the store and not the cache, and does not look at the expiry, so an access token that
      // has run out can still end its pair while its row exists.
      auto s = store->FindSession(hash);
      if (s && !s->refresh) {
        EndAccess(hash);
        ended = true;
      }
    }
    if (!req.body.empty()) {
      auto body = Body(req, res);
      if (!body) return;
      const auto it = body->find("refresh_token");
      if (it != body->end() && it->is_string() && it->get_ref<const std::string&>().size() <= 256) {
        // When the bearer token above belonged to the same pair, this token is already gone and
        // nothing is found here; `ended` remains true from the first step, so the client still
        // gets a success.
        auto s = store->TakeSession(Sha256Hex(it->get<std::string>()));
        if (s && s->refresh) {
          EndAccess(s->partner);
          ended = true;
        }
      }
    }
    if (!ended) return Error(res, 401, "no session to end");
    res.set_content(Json{{"signed_out", true}}.dump(), "application/json");
  }

  // The subject of a Google ID token, or empty with `why`.
  std::string VerifyGoogle(const std::string& token, std::string& why) {
    // The comma form sets the reason and returns an empty string in one statement. Empty is how
    // the caller knows the token was refused, so a valid subject must not be empty; the last check
    // sees to that.
    if (token.size() > 8192) return why = "token too long", "";
    const size_t a = token.find('.');
    const size_t b = a == std::string::npos ? a : token.find('.', a + 1);
    // Exactly two dots are needed. In "aa.bb.cc" they are at 2 and 5, so the parts start at 0, 3
    // and 6, and the middle one has 5 - 2 - 1 = 2 characters.
    if (b == std::string::npos || token.find('.', b + 1) != std::string::npos)
      return why = "not a JWT", "";
    auto header = Base64UrlDecode(std::string_view(token).substr(0, a));
    auto payload = Base64UrlDecode(std::string_view(token).substr(a + 1, b - a - 1));
    auto sig = Base64UrlDecode(std::string_view(token).substr(b + 1));
    if (!header || !payload || !sig) return why = "bad encoding", "";
    Json h = Json::parse(*header, nullptr, false);
    Json p = Json::parse(*payload, nullptr, false);
    if (!h.is_object() || !p.is_object()) return why = "bad JSON", "";
    // The algorithm is fixed here and not chosen by the token, so a header that names "none" or an
    // HMAC is refused before any key is used.
    if (h.value("alg", "") != "RS256") return why = "not RS256", "";
    auto key = googleKeys.find(h.value("kid", ""));
    if (key == googleKeys.end()) return why = "unknown key", "";
    // The signature covers the first two parts as they were sent, still encoded and with the dot
    // between them, so it is checked on the original text and not on the decoded JSON. The claims
    // below count for something only after this has passed.
    if (!VerifyRs256(key->second.n, key->second.e, std::string_view(token).substr(0, b), *sig))
      return why = "bad signature", "";
    const std::string iss = p.value("iss", "");
    if (std::find(config.googleIssuers.begin(), config.googleIssuers.end(), iss) ==
        config.googleIssuers.end())
      return why = "wrong issuer", "";
    bool audOk = false;
    // The audience may be one string or a list; one matching entry is enough. A token issued for
    // another application is properly signed too, and this check is what refuses it.
    if (auto aud = p.find("aud"); aud != p.end()) {
      if (aud->is_string()) audOk = *aud == config.googleAudience;
      if (aud->is_array())
        for (const auto& x : *aud) audOk = audOk || (x.is_string() && x == config.googleAudience);
    }
    if (!audOk) return why = "wrong audience", "";
    // Not before: a token made for later is refused (a minute allowed for clocks apart).
    if (const auto nbf = p.find("nbf"); nbf != p.end()) {
      if (!nbf->is_number() || nbf->get<double>() > static_cast<double>(Now() + 60))
        return why = "not valid yet", "";
    }
    const auto exp = p.find("exp");
    // A token without an expiry is refused like an expired one, and no allowance is made for
    // clocks here. The comparison is in double because JWT times may have fractions.
    if (exp == p.end() || !exp->is_number() || exp->get<double>() <= static_cast<double>(Now()))
      return why = "expired", "";
    const auto sub = p.find("sub");
    if (sub == p.end() || !sub->is_string() || sub->get_ref<const std::string&>().empty() ||
        sub->get_ref<const std::string&>().size() > 255)
      return why = "no subject", "";
    return sub->get<std::string>();
  }

  void Google(const http::Request& req, http::Response& res) {
    // The audience is required as well: an empty one would match a token whose own audience is
    // empty.
    if (googleKeys.empty() || config.googleAudience.empty())
      return Error(res, 501, "Google sign-in is not configured");
    auto body = Body(req, res);
    if (!body) return;
    const auto it = body->find("id_token");
    if (it == body->end() || !it->is_string()) return Error(res, 400, "id_token must be a string");
    std::string why;
    const std::string sub = VerifyGoogle(it->get<std::string>(), why);
    if (sub.empty()) return Error(res, 401, "the Google token is not valid: " + why);
    // The provider name is part of the identity, so the same id from Google and from Facebook
    // leads to two different users.
    IssueSession(store->UserForIdentity("google", sub), res);
  }

  void Facebook(const http::Request& req, http::Response& res) {
    if (config.facebookVerifyUrl.empty())
      return Error(res, 501, "Facebook sign-in is not configured");
    auto body = Body(req, res);
    if (!body) return;
    const auto it = body->find("access_token");
    if (it == body->end() || !it->is_string() || it->get_ref<const std::string&>().empty() ||
        it->get_ref<const std::string&>().size() > 4096)
      return Error(res, 400, "access_token must be a string");
    const std::string& url = config.facebookVerifyUrl;
    const size_t scheme = url.find("://");
    // The search for the path starts after the three characters of "://", whose own slashes would
    // otherwise be found first. The client wants scheme and host alone, and a URL without a path
    // asks for "/".
    const size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    const std::string origin = slash == std::string::npos ? url : url.substr(0, slash);
    const std::string path = slash == std::string::npos ? "/" : url.substr(slash);
    httplib::Client cli(origin);
    // Short: the call holds this worker's loop, and with it the other connections it serves.
    cli.set_connection_timeout(3);
    cli.set_read_timeout(5);
    httplib::Params params{{"input_token", it->get<std::string>()},
                           {"access_token", config.facebookAppToken}};
    auto r = cli.Get(path, params, httplib::Headers{}, httplib::Progress{});
    // No answer is a 502, as it says nothing about the token and the client may try again; a
    // refusal by the endpoint is a 401.
    if (!r) return Error(res, 502, "the Facebook verification endpoint did not answer");
    if (r->status != 200) return Error(res, 401, "the Facebook token is not valid");
    Json v = Json::parse(r->body, nullptr, false);
    const Json data = v.is_object() ? v.value("data", Json::object()) : Json::object();
    // The endpoint also confirms tokens made for other applications, so the app id is compared as
    // well when one is configured.
    if (!data.is_object() || data.value("is_valid", false) != true ||
        (!config.facebookAppId.empty() && data.value("app_id", "") != config.facebookAppId))
      return Error(res, 401, "the Facebook token is not valid");
    const auto uid = data.find("user_id");
    if (uid == data.end() || !uid->is_string() || uid->get_ref<const std::string&>().empty() ||
        uid->get_ref<const std::string&>().size() > 255)
      return Error(res, 401, "the Facebook token names no user");
    IssueSession(store->UserForIdentity("facebook", uid->get<std::string>()), res);
  }

  // StorageUrl signs with this and Content computes it again, so both must pass the same path text
  // and expiry. The expiry is inside the signature, so it cannot be changed in the URL.
  std::string SignContent(const std::string& path, int64_t expires) const {
    return HmacSha256Hex(config.signingSecret, "GET\n" + path + "\n" + std::to_string(expires));
  }

  // The file a content path names: under one of the served folders, no part hidden, and, with
  // every link followed, still inside the content folder; nothing otherwise.
  std::optional<std::filesystem::path> ContentFile(const std::string& path) const {
    auto segs = SplitPath(path, config.maxPathSegments, config.maxPathBytes);
    if (!segs || segs->empty() ||
        std::find(config.contentFolders.begin(), config.contentFolders.end(), segs->front()) ==
            config.contentFolders.end())
      return std::nullopt;
    // A leading dot rules out "." and ".." as well as hidden files, before the file system is
    // asked about the path.
    for (const auto& seg : *segs)
      if (seg.empty() || seg.front() == '.') return std::nullopt;
    std::error_code ec;
    const auto root = std::filesystem::canonical(config.contentDir, ec);
    if (ec) return std::nullopt;
    // canonical() follows all links and fails when the file does not exist, so the comparison
    // below is between real locations.
    const auto file = std::filesystem::canonical(root / path, ec);
    if (ec || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    // The slash at the end matters: without it a folder "/srv/content2" would count as being
    // inside "/srv/content".
    const std::string r = root.string() + "/";
    if (file.string().compare(0, r.size(), r) != 0) return std::nullopt;
    return file;
  }

  void StorageUrl(const http::Request& req, http::Response& res) {
    if (config.contentNeedsSignIn && !SignedIn(req, res)) return;
    const std::string path = req.get_param_value("path");
    if (!SplitPath(path, config.maxPathSegments, config.maxPathBytes))
      return Error(res, 400, "bad path");
    std::string url;
    if (!config.staticStorageUrl.empty()) {
      // With static storage the URL is neither signed nor checked: whether the object exists shows
      // when the client fetches it.
      url = config.staticStorageUrl + "/" + path;
    } else {
      if (config.contentDir.empty()) return Error(res, 501, "no content is served here");
      if (!ContentFile(path)) return Error(res, 404, "no object at that path");
      // Expiry rounded up to a quarter of the lifetime, so the URL of one object stays the same
      // for a while and the game's bundle cache keeps working.
      const int64_t step = std::max<int64_t>(60, config.urlSeconds / 4);
      // With a lifetime of 3600 the step is 900: at 10000 this gives (13600 / 900 + 1) * 900 =
      // 14400, and at 10700 it gives 14400 again, so the URL is the same. The added step means a
      // URL lives longer than the configured time, by at most one step.
      const int64_t expires = ((Now() + config.urlSeconds) / step + 1) * step;
      url = PublicUrl() + "/v1/content/" + path + "?expires=" + std::to_string(expires) +
            "&signature=" + SignContent(path, expires);
    }
    res.set_content(Json{{"url", url}}.dump(), "application/json");
  }

  // Without a configured URL this is built from the host setting and the port the listener
  // reported in Start, so it is right only once the server runs.
  std::string PublicUrl() const {
    if (!config.publicUrl.empty()) return config.publicUrl;
    const bool tls = !config.tlsCert.empty();
    return std::string(tls ? "https://" : "http://") + config.host + ":" + std::to_string(port);
  }

  void Content(const http::Request& req, http::Response& res) {
    if (config.contentDir.empty()) return Error(res, 404, "no content is served here");
    const std::string path = req.match;
    if (!SplitPath(path, config.maxPathSegments, config.maxPathBytes))
      return Error(res, 400, "bad path");
    const std::string exp = req.get_param_value("expires");
    const std::string sig = req.get_param_value("signature");
    auto expires = ParseEtag(exp);
    // The signature is the permission here: no session is asked for, so whoever holds the URL may
    // fetch the object until it expires. The comparison takes the same time wherever the texts
    // differ, so timing does not tell how much of a guess was right.
    if (!expires || !ConstantTimeEquals(sig, SignContent(path, *expires)))
      return Error(res, 403, "the URL is not signed");
    if (*expires <= Now()) return Error(res, 403, "the URL has expired");
    // Checked again: the folder may have changed since the URL was signed.
    const auto found = ContentFile(path);
    if (!found) return Error(res, 404, "no object at that path");
    const std::filesystem::path& file = *found;
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return Error(res, 404, "no object at that path");
    const auto mtime = std::filesystem::last_write_time(file, ec);
    // Made from path, size and modification time, so the file need not be read to compute it.
    // Replacing a file changes the tag as long as its size or time changes.
    const std::string etag = "\"" +
                             Sha256Hex(path + ":" + std::to_string(size) + ":" +
                                       std::to_string(mtime.time_since_epoch().count()))
                                 .substr(0, 32) +
                             "\"";
    res.set_header("ETag", etag);
    res.set_header("Cache-Control", "private, max-age=3600");
    res.set_header("Accept-Ranges", "bytes");
    // These headers are set already, so the 304 carries them and the client can renew its copy.
    if (req.get_header_value("If-None-Match") == etag) {
      res.status = 304;
      return;
    }
    uint64_t from = 0, length = size;
    if (req.has_header("Range")) {
      const auto range = ParseRange(req.get_header_value("Range"), size);
      if (range.unsatisfiable) {
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        return Error(res, 416, "the range is outside the object");
      }
      if (range.valid) {
        from = range.from;
        length = range.length;
        res.status = 206;
        // The last position is inclusive: from 700 with length 500 of 1200 gives "bytes
        // 700-1199/1200". A valid range has at least one byte, so the subtraction cannot wrap.
        res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" +
                                            std::to_string(from + length - 1) + "/" +
                                            std::to_string(size));
      }
    }
    res.contentType = "application/octet-stream";
    // The handler names the file and the part of it to send and leaves reading it to the HTTP
    // layer, so a large object is not loaded into memory here. The path is the resolved one from
    // ContentFile, not the one from the request.
    res.file = file.string();
    res.fileOffset = from;
    res.fileLength = length;
  }

  // No configured file is not an error: the server starts and Google sign-in answers 501. A
  // configured file without a usable key stops the start, so the mistake shows at once and not at
  // the first sign-in.
  bool LoadGoogleKeys(std::string& error) {
    if (config.googleJwksFile.empty()) return true;
    std::string text;
    if (!ReadFile(config.googleJwksFile, text))
      return error = "cannot read the JWKS file " + config.googleJwksFile, false;
    Json v = Json::parse(text, nullptr, false);
    if (!v.is_object() || !v.contains("keys") || !v["keys"].is_array())
      return error = "the JWKS file holds no \"keys\" list", false;
    for (const auto& k : v["keys"]) {
      // Keys of other kinds, and below those that do not decode, are passed over, so one odd entry
      // does not cost the usable ones.
      if (!k.is_object() || k.value("kty", "") != "RSA") continue;
      auto n = Base64UrlDecode(k.value("n", ""));
      auto e = Base64UrlDecode(k.value("e", ""));
      if (!n || !e || n->empty() || e->empty()) continue;
      googleKeys[k.value("kid", "")] = {*n, *e};
    }
    if (googleKeys.empty()) return error = "the JWKS file holds no RSA key", false;
    return true;
  }
};

Server::Server(ServerConfig config, std::unique_ptr<Store> store)
    : impl_(std::make_unique<Impl>()) {
  impl_->config = std::move(config);
  impl_->store = std::move(store);
}

Server::~Server() {
  // Handlers running in the listener use the store, the routes and the limiter, so it must be
  // stopped while those still exist.
  Stop();
}

Store& Server::store() {
  return *impl_->store;
}
int Server::port() const {
  return impl_->port;
}

bool Server::Start(std::string& error) {
  Impl& m = *impl_;
  if (!m.LoadGoogleKeys(error)) return false;
  // Without a configured secret one is made up for this run. URLs signed before a restart then
  // stop working, and several servers cannot accept each other's URLs, so such a setup needs the
  // secret in the config.
  if (m.config.signingSecret.empty()) m.config.signingSecret = RandomBytes(32);
  // "/v1/db/*": the prefix "/v1/db/" and what follows it.
  auto route = [&m](const char* method, std::string path, http::Handler h) {
    const bool prefix = !path.empty() && path.back() == '*';
    if (prefix) path.pop_back();
    m.routes.push_back({method, std::move(path), prefix, std::move(h)});
  };
  route("GET", "/v1/db/*", m.Route("db", [&m](auto& q, auto& r) { m.DbGet(q, r); }));
  route("PUT", "/v1/db/*", m.Route("db", [&m](auto& q, auto& r) { m.DbPut(q, r); }));
  route("POST", "/v1/auth/anonymous",
        m.Route("auth", [&m](auto& q, auto& r) { m.Anonymous(q, r); }));
  route("POST", "/v1/auth/refresh", m.Route("auth", [&m](auto& q, auto& r) { m.Refresh(q, r); }));
  route("POST", "/v1/auth/signout", m.Route("auth", [&m](auto& q, auto& r) { m.SignOut(q, r); }));
  route("POST", "/v1/auth/google", m.Route("auth", [&m](auto& q, auto& r) { m.Google(q, r); }));
  route("POST", "/v1/auth/facebook", m.Route("auth", [&m](auto& q, auto& r) { m.Facebook(q, r); }));
  route("GET", "/v1/storage/url",
        m.Route("storage", [&m](auto& q, auto& r) { m.StorageUrl(q, r); }));
  route("GET", "/v1/content/*", m.Route("content", [&m](auto& q, auto& r) { m.Content(q, r); }));
  // This route and the next do not go through Route: a monitor is not rate limited, and its calls
  // appear in neither the metrics nor the log.
  route("GET", "/healthz", [&m](const http::Request&, http::Response& r) {
    try {
      // The key belongs to no player, as theirs start with "inkvale_users/". Finding nothing is
      // fine: what counts is that the store answered without throwing.
      m.store->GetRecord("healthz");
      r.set_content("ok\n", "text/plain");
    } catch (const StoreError&) {
      r.status = 503;
      r.set_content("store unavailable\n", "text/plain");
    }
  });
  route("GET", "/metrics", [&m](const http::Request&, http::Response& r) {
    r.set_content(m.metrics.Text() + "inkvale_open_connections " +
                      std::to_string(m.listener ? m.listener->connections() : 0) + "\n",
                  "text/plain; version=0.0.4");
  });
  http::Limits limits;
  limits.maxBodyBytes = m.config.maxBodyBytes;
  limits.headSeconds = m.config.headSeconds;
  limits.bodySeconds = m.config.bodySeconds;
  limits.idleSeconds = m.config.idleSeconds;
  limits.keepAliveRequests = std::max(1, m.config.keepAliveRequests);
  limits.maxConnections = m.config.maxConnections;
  limits.maxConnectionsPerAddress = m.config.maxConnectionsPerAddress;
  limits.workers = std::max(1, m.config.threads);
  m.listener = std::make_unique<http::Listener>();
  // This comes last because requests may arrive as soon as it succeeds: config, keys, secret and
  // routes must be complete by then.
  if (!m.listener->Start(
          m.config.host, m.config.port, m.config.tlsCert, m.config.tlsKey, limits,
          [&m](http::Request& q, http::Response& r) { m.Dispatch(q, r); }, error))
    return false;
  m.port = m.listener->port();
  return true;
}

void Server::Stop() {
  if (!impl_ || !impl_->listener) return;
  // Stopped before it is released, because the metrics handler reads this pointer while it runs. A
  // second Stop, such as the destructor's after an explicit one, finds it empty and returns.
  impl_->listener->Stop();
  impl_->listener.reset();
}

// Lays the file over the values already in `c`: a key that is missing leaves its field as it was,
// and an unknown key is ignored. Host and port are not read from it.
bool LoadServerConfig(const std::string& file, ServerConfig& c, std::string& error) {
  std::string text;
  if (!ReadFile(file, text)) return error = "cannot read " + file, false;
  Json v = Json::parse(text, nullptr, false);
  if (!v.is_object()) return error = file + " is not a JSON object", false;
  try {
    auto str = [&](const char* k, std::string& out) {
      if (v.contains(k)) out = v.at(k).get<std::string>();
    };
    // The type to read is taken from the field itself, so one helper serves integers and
    // fractions; decay strips the reference that decltype gives.
    auto num = [&](const char* k, auto& out) {
      if (v.contains(k)) out = v.at(k).get<std::decay_t<decltype(out)>>();
    };
    str("google_jwks_file", c.googleJwksFile);
    str("google_audience", c.googleAudience);
    if (v.contains("google_issuers"))
      c.googleIssuers = v.at("google_issuers").get<std::vector<std::string>>();
    str("facebook_verify_url", c.facebookVerifyUrl);
    str("facebook_app_id", c.facebookAppId);
    str("facebook_app_token", c.facebookAppToken);
    str("content_dir", c.contentDir);
    if (v.contains("content_folders"))
      c.contentFolders = v.at("content_folders").get<std::vector<std::string>>();
    if (v.contains("content_needs_sign_in"))
      c.contentNeedsSignIn = v.at("content_needs_sign_in").get<bool>();
    str("static_storage_url", c.staticStorageUrl);
    str("signing_secret", c.signingSecret);
    str("public_url", c.publicUrl);
    str("tls_cert", c.tlsCert);
    str("tls_key", c.tlsKey);
    num("url_seconds", c.urlSeconds);
    num("session_seconds", c.sessionSeconds);
    num("refresh_seconds", c.refreshSeconds);
    num("session_cache_seconds", c.sessionCacheSeconds);
    num("player_rate", c.playerRate);
    num("player_burst", c.playerBurst);
    num("address_rate", c.addressRate);
    num("address_burst", c.addressBurst);
    num("signup_rate", c.signupRate);
    num("signup_burst", c.signupBurst);
    num("max_body_bytes", c.maxBodyBytes);
    num("max_json_depth", c.maxJsonDepth);
    num("threads", c.threads);
    num("keep_alive_requests", c.keepAliveRequests);
    num("head_seconds", c.headSeconds);
    num("body_seconds", c.bodySeconds);
    num("idle_seconds", c.idleSeconds);
    num("max_connections", c.maxConnections);
    num("max_connections_per_address", c.maxConnectionsPerAddress);
    if (v.contains("log_requests")) c.logRequests = v.at("log_requests").get<bool>();
  } catch (const std::exception& e) {
    // A value of the wrong type lands here. Fields read before it have already been changed, so
    // after a failure `c` is a mixture and should not be used.
    return error = file + ": " + e.what(), false;
  }
  return true;
}

}  // namespace ink::server
