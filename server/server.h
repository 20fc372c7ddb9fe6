#pragma once
// The Inkvale server: player records with per-player access, sign-in, signed content URLs,
// health and metrics, over HTTP/1.1 with JSON.
//
// Threads: Start() and Stop() from one controlling thread; connections are served and their
// requests answered by the workers, each on an event loop of its own, which share only the store
// (thread-safe), the rate limiter, the memory of recently seen sessions and the metrics (each
// behind its own lock). Failure policy: a request the server cannot serve gets an error status and
// a JSON body
// {"error": "..."}; a store failure is 503 and leaves every record as it was. Session tokens,
// identity tokens and secrets never reach a log line.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store.h"

namespace ink::server {

struct ServerConfig {
  std::string host = "127.0.0.1";
  int port = 8470;              // 0: any free port (see Server::port)
  std::string tlsCert, tlsKey;  // both given: HTTPS
  // Request workers: how many requests are answered at once. Each serves its share of the
  // connections on an event loop of its own; a connection holds its worker only while one of its
  // requests is answered, never while it waits, is read or is written to.
  int threads = 64;
  // Requests one connection may carry before the server closes it.
  int keepAliveRequests = 1000;
  // Whole-request deadlines (not restarted by each byte): a request's head from its first byte,
  // its body; and how long a kept-alive connection may wait for its next request.
  int headSeconds = 10, bodySeconds = 30, idleSeconds = 5;
  // Open connections in all and per client address (0: no cap per address; behind a reverse
  // proxy every connection comes from the proxy, so set 0 there).
  int maxConnections = 10000;
  int maxConnectionsPerAddress = 256;
  bool logRequests = true;

  // Bounds checked before a body is parsed.
  size_t maxBodyBytes = 1 << 20;
  int maxJsonDepth = 32;
  size_t maxPathSegments = 16;
  size_t maxPathBytes = 512;

  int64_t sessionSeconds = 24 * 3600;
  // How long a server may answer from its own memory that an access session is valid (never past
  // its expiry) instead of asking the store on every request: a session removed from the store
  // (revoked by an operator, or by another server) still works here for at most this long.
  // 0: ask the store every time.
  int64_t sessionCacheSeconds = 5;
  int64_t refreshSeconds = 365 * 24 * 3600;

  // Requests per second and burst, per signed-in player and per client address.
  double playerRate = 20, playerBurst = 60;
  double addressRate = 100, addressBurst = 300;
  // New guest players per client address: a burst, then one a minute.
  double signupRate = 1.0 / 60, signupBurst = 30;

  // Google: ID tokens verified against these keys (a JWKS file), issuers and audience.
  std::string googleJwksFile;
  std::vector<std::string> googleIssuers = {"https://accounts.google.com", "accounts.google.com"};
  std::string googleAudience;
  // Facebook: access tokens checked by this endpoint (GET ...?input_token=T&access_token=APP),
  // answering {"data": {"is_valid": true, "app_id": "...", "user_id": "..."}}.
  std::string facebookVerifyUrl;
  std::string facebookAppId;
  std::string facebookAppToken;

  // Content: served from this folder through signed URLs, or handed out as URLs on a static host.
  std::string contentDir;
  // The top folders of contentDir that are served (the game's catalogue and its episodes; keep
  // test-only bundles in another folder, or take TESTING out once the episodes are published
  // elsewhere). Nothing else in contentDir gets a URL, and no link leads out of it.
  std::vector<std::string> contentFolders = {"PUBLISHED", "TESTING"};
  bool contentNeedsSignIn = true;  // signed URLs for signed-in players only
  std::string staticStorageUrl;
  std::string signingSecret;  // HMAC key of the signed URLs
  int64_t urlSeconds = 3600;
  // The address the signed URLs start with ("https://play.example.com"); default: the listen
  // address.
  std::string publicUrl;
};

// Reads a JSON configuration file into `config` (keys as the field names in snake case); false
// with `error` on a file that cannot be read or a value of the wrong type.
bool LoadServerConfig(const std::string& file, ServerConfig& config, std::string& error);

class Server {
 public:
  Server(ServerConfig config, std::unique_ptr<Store> store);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and starts serving on a thread of its own; false with `error` when it cannot bind or
  // the configuration cannot work (TLS files that do not load, a JWKS file that does not parse).
  bool Start(std::string& error);
  void Stop();
  int port() const;
  Store& store();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace ink::server
