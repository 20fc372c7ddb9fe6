#pragma once
// The server's HTTP/1.1 layer (Boost.Beast over Asio): each worker thread runs an event loop
// with the connections given to it, and answers their requests itself. A connection costs its
// worker only while one of its requests is being answered; waiting for a request, reading it and
// writing the answer cost none. Every request is read against whole-request deadlines (one for the
// head, one for the body, not restarted by each byte) and limits (head size and count of fields,
// body size counted as it arrives, chunked or not); connections are capped per client address and
// in all.
//
// Threads: Start and Stop from one controlling thread; the handler runs on the workers, any
// number at once (one request per worker at a time).
// Failure policy: a request that breaks a rule gets its status (400, 413, 431, 503) and a JSON
// body {"error": "..."}, and its connection is closed; one past its deadline is closed at once;
// a handler that throws gets 500.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ink::server::http {

struct Request {
  std::string method;
  std::string path;   // percent-decoded, without the query
  std::string query;  // as sent
  std::string body;
  std::string remote_addr;
  std::string match;  // what the route's pattern captured
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::pair<std::string, std::string>> params;  // the query, decoded

  bool has_header(const std::string& name) const;
  // The first value of the header (names compare without case); empty when absent.
  std::string get_header_value(const std::string& name) const;
  std::string get_param_value(const std::string& name) const;
};

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string contentType;
  // Instead of `body`: `fileLength` bytes of `file` from `fileOffset`, read as they go out.
  std::string file;
  uint64_t fileOffset = 0, fileLength = 0;

  void set_header(const std::string& name, const std::string& value);
  void set_content(std::string text, std::string type);
};

struct Limits {
  size_t maxBodyBytes = 1 << 20;
  size_t maxHeadBytes = 16 * 1024;  // request line and fields
  size_t maxFields = 100;
  int headSeconds = 10;   // from a request's first byte to the end of its head
  int bodySeconds = 30;   // for the whole body
  int idleSeconds = 5;    // a kept-alive connection waiting for its next request
  int writeSeconds = 30;  // each part of an answer going out
  int keepAliveRequests = 1000;
  int maxConnections = 10000;
  int maxConnectionsPerAddress = 256;  // 0: no cap
  int workers = 64;
};

using Handler = std::function<void(Request&, Response&)>;

class Listener {
 public:
  Listener();
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Binds (port 0: any free one) and starts serving; false with `error`. TLS when both files
  // are given.
  bool Start(const std::string& host, int port, const std::string& tlsCert,
             const std::string& tlsKey, const Limits& limits, Handler handler, std::string& error);
  void Stop();
  int port() const;
  // Connections open now (for tests and metrics).
  int connections() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// "%41b" -> "Ab"; `plusIsSpace` for query values. Malformed escapes stay as they are.
std::string Decode(std::string_view text, bool plusIsSpace);

}  // namespace ink::server::http
