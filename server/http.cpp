#include "http.h"

// Asio's awaitable needs std::exchange before it is included.
#include <utility>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <type_traits>
#include <unordered_map>

namespace ink::server::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string ErrorBody(const std::string& message) {
  return nlohmann::json{{"error", message}}.dump();
}

}  // namespace

bool Request::has_header(const std::string& name) const {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& h) { return SameName(h.first, name); });
}

std::string Request::get_header_value(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (SameName(k, name)) return v;
  return {};
}

std::string Request::get_param_value(const std::string& name) const {
  for (const auto& [k, v] : params)
    if (k == name) return v;
  return {};
}

void Response::set_header(const std::string& name, const std::string& value) {
  for (auto& [k, v] : headers)
    if (SameName(k, name)) {
      v = value;
      return;
    }
  headers.emplace_back(name, value);
}

void Response::set_content(std::string text, std::string type) {
  body = std::move(text);
  contentType = std::move(type);
}

std::string Decode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size()) {
      const int hi = hex(text[i + 1]);
      const int lo = hex(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += plusIsSpace && c == '+' ? ' ' : c;
  }
  return out;
}

struct Listener::Impl {
  Limits limits;
  Handler handler;
  std::mutex countMutex;
  std::unordered_map<std::string, int> perAddress;
  std::atomic<int> open{0};
  std::atomic<bool> stopping{false};
  int port = 0;
  // Each worker runs an event loop of its own with the connections given to it (the least busy
  // takes the next): reading, answering and writing a request happen on one thread, with no
  // hand-over between threads, and a connection that waits costs its loop nothing. The
  // acceptor has a loop of its own, so a worker busy answering never holds new clients back.
  // Destroyed in reverse: the acceptor's loop first (its waiting accept holds a socket of a
  // worker's loop), then the loops, which end every connection still open.
  std::unique_ptr<asio::ssl::context> tls;
  std::vector<std::unique_ptr<asio::io_context>> loops;
  std::unique_ptr<std::atomic<int>[]> load;
  std::unique_ptr<asio::io_context> acceptLoop = std::make_unique<asio::io_context>(1);
  asio::io_context& io = *acceptLoop;
  std::unique_ptr<tcp::acceptor> acceptor;
  std::vector<std::thread> threads;

  size_t LeastBusy() const {
    size_t best = 0;
    for (size_t i = 1; i < loops.size(); ++i)
      if (load[i].load() < load[best].load()) best = i;
    return best;
  }

  // Counts a new connection in; false when its address or the server is at its cap.
  bool Admit(const std::string& address) {
    std::lock_guard lock(countMutex);
    if (open.load() >= limits.maxConnections) return false;
    int& n = perAddress[address];
    if (limits.maxConnectionsPerAddress > 0 && n >= limits.maxConnectionsPerAddress) {
      if (n == 0) perAddress.erase(address);
      return false;
    }
    ++n;
    ++open;
    return true;
  }
  void Leave(const std::string& address) {
    std::lock_guard lock(countMutex);
    auto it = perAddress.find(address);
    if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
    --open;
  }

  asio::awaitable<void> Accept() {
    for (;;) {
      beast::error_code ec;
      const size_t loop = LeastBusy();
      tcp::socket socket = co_await acceptor->async_accept(
          loops[loop]->get_executor(), asio::redirect_error(asio::use_awaitable, ec));
      if (ec) {
        if (ec == asio::error::operation_aborted || stopping) co_return;
        // Out of descriptors or the like: wait a little instead of spinning.
        asio::steady_timer pause(io, std::chrono::milliseconds(50));
        co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        continue;
      }
      std::string address = socket.remote_endpoint(ec).address().to_string();
      if (ec) continue;
      if (!Admit(address)) {
        // A short answer the client can read, sent without waiting; then the door closes.
        static const std::string busy = [] {
          const std::string body = ErrorBody("too many connections");
          return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
                 "Retry-After: 1\r\nConnection: close\r\nContent-Length: " +
                 std::to_string(body.size()) + "\r\n\r\n" + body;
        }();
        socket.non_blocking(true, ec);
        socket.send(asio::buffer(busy), 0, ec);
        socket.shutdown(tcp::socket::shutdown_both, ec);
        continue;
      }
      socket.set_option(tcp::no_delay(true), ec);
      ++load[loop];
      auto ex = socket.get_executor();
      if (tls)
        asio::co_spawn(ex, ServeTls(std::move(socket), std::move(address), loop), asio::detached);
      else
        asio::co_spawn(ex, ServePlain(std::move(socket), std::move(address), loop), asio::detached);
    }
  }

  // A connection counted against its caps until it goes, or until its last answer is on the
  // way (a client told "Connection: close" connects again at once and must find its place).
  struct Counted {
    Impl* impl;
    std::string address;
    size_t loop;
    bool counted = true;
    void Release() {
      if (!counted) return;
      counted = false;
      --impl->load[loop];
      impl->Leave(address);
    }
    ~Counted() { Release(); }
  };

  asio::awaitable<void> ServePlain(tcp::socket socket, std::string address, size_t loop) {
    Counted counted{this, address, loop};
    beast::tcp_stream stream(std::move(socket));
    try {
      co_await Serve(stream, counted);
    } catch (const std::exception&) {
      // Nothing a client sends may end the event loop: this connection ends instead.
    }
    beast::error_code ec;
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
  }

  asio::awaitable<void> ServeTls(tcp::socket socket, std::string address, size_t loop) {
    Counted counted{this, address, loop};
    beast::ssl_stream<beast::tcp_stream> stream(beast::tcp_stream(std::move(socket)), *tls);
    beast::error_code ec;
    beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(limits.headSeconds));
    co_await stream.async_handshake(asio::ssl::stream_base::server,
                                    asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    try {
      co_await Serve(stream, counted);
    } catch (const std::exception&) {
    }
    beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(2));
    co_await stream.async_shutdown(asio::redirect_error(asio::use_awaitable, ec));
  }

  // Writes a short error answer and says the connection is to close.
  template <class Stream>
  asio::awaitable<void> Refuse(Stream& stream, bhttp::status status, const std::string& message,
                               unsigned version) {
    bhttp::response<bhttp::string_body> res{status, version};
    res.set(bhttp::field::content_type, "application/json");
    res.set(bhttp::field::connection, "close");
    res.body() = ErrorBody(message);
    res.prepare_payload();
    beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(limits.writeSeconds));
    beast::error_code ec;
    co_await bhttp::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
    // What the client is still sending is read and dropped for a moment before the close, or the
    // close would reset the connection and take the answer with it.
    if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
      if (ec) co_return;
      stream.socket().shutdown(tcp::socket::shutdown_send, ec);
      stream.expires_after(std::chrono::seconds(1));
      std::vector<char> sink(16 * 1024);
      for (size_t drained = 0; !ec && drained < (1u << 20);)
        drained += co_await stream.async_read_some(asio::buffer(sink),
                                                   asio::redirect_error(asio::use_awaitable, ec));
    }
  }

  template <class Stream>
  asio::awaitable<void> Serve(Stream& stream, Counted& counted) {
    const std::string& address = counted.address;
    beast::flat_buffer buffer;
    auto& layer = beast::get_lowest_layer(stream);
    for (int served = 0; served < limits.keepAliveRequests && !stopping; ++served) {
      beast::error_code ec;
      // Waiting for the next request costs no worker; one that does not come in time ends it.
      if (buffer.size() == 0) {
        // A connection that waits keeps no large buffer (a big body's read grew it).
        if (buffer.capacity() > 64 * 1024) buffer.shrink_to_fit();
        layer.expires_after(
            std::chrono::seconds(served == 0 ? limits.headSeconds : limits.idleSeconds));
        const size_t n = co_await stream.async_read_some(
            buffer.prepare(4096), asio::redirect_error(asio::use_awaitable, ec));
        if (ec) co_return;
        buffer.commit(n);
      }
      bhttp::request_parser<bhttp::string_body> parser;
      parser.header_limit(static_cast<std::uint32_t>(limits.maxHeadBytes));
      parser.body_limit(limits.maxBodyBytes);
      // The whole head within its deadline, however slowly its bytes come.
      layer.expires_after(std::chrono::seconds(limits.headSeconds));
      co_await bhttp::async_read_header(stream, buffer, parser,
                                        asio::redirect_error(asio::use_awaitable, ec));
      if (ec) {
        if (ec == bhttp::error::header_limit)
          co_await Refuse(stream, bhttp::status::request_header_fields_too_large,
                          "the request head is too large", 11);
        else if (ec == bhttp::error::body_limit)
          co_await Refuse(stream, bhttp::status::payload_too_large, "the body is too large", 11);
        // A request past its deadline has lost its connection already (the stream closes it).
        else if (ec != bhttp::error::end_of_stream && ec != asio::error::eof &&
                 ec != asio::error::connection_reset && ec != asio::error::operation_aborted &&
                 ec != beast::error::timeout)
          co_await Refuse(stream, bhttp::status::bad_request, "the request is malformed", 11);
        co_return;
      }
      auto& head = parser.get();
      const unsigned version = head.version();
      // One length only: two Content-Length fields (even equal ones, or a list) are how a
      // request is smuggled past a proxy that reads the other.
      size_t fields = 0, lengths = 0;
      for (const auto& f : head) {
        ++fields;
        if (f.name() == bhttp::field::content_length) ++lengths;
      }
      const auto cl = head[bhttp::field::content_length];
      if (lengths > 1 || cl.find(',') != beast::string_view::npos) {
        co_await Refuse(stream, bhttp::status::bad_request, "more than one Content-Length",
                        version);
        co_return;
      }
      if (fields > limits.maxFields) {
        co_await Refuse(stream, bhttp::status::request_header_fields_too_large,
                        "too many header fields", version);
        co_return;
      }
      if (!parser.is_done()) {
        if (SameName(std::string(head[bhttp::field::expect]), "100-continue")) {
          static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
          layer.expires_after(std::chrono::seconds(limits.writeSeconds));
          co_await asio::async_write(stream, asio::buffer(kContinue),
                                     asio::redirect_error(asio::use_awaitable, ec));
          if (ec) co_return;
        }
        // The whole body within its deadline; its size is counted as it arrives.
        layer.expires_after(std::chrono::seconds(limits.bodySeconds));
        co_await bhttp::async_read(stream, buffer, parser,
                                   asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
          if (ec == bhttp::error::body_limit)
            co_await Refuse(stream, bhttp::status::payload_too_large, "the body is too large",
                            version);
          else if (ec != bhttp::error::end_of_stream && ec != asio::error::eof &&
                   ec != asio::error::connection_reset && ec != bhttp::error::partial_message &&
                   ec != beast::error::timeout)
            co_await Refuse(stream, bhttp::status::bad_request, "the body is malformed", version);
          co_return;
        }
      }
      layer.expires_never();
      auto message = parser.release();
      Request req;
      req.method = std::string(message.method_string());
      const std::string target(message.target());
      const size_t q = target.find('?');
      req.path = Decode(std::string_view(target).substr(0, q), false);
      if (q != std::string::npos) {
        req.query = target.substr(q + 1);
        std::string_view rest = req.query;
        while (!rest.empty()) {
          const size_t amp = rest.find('&');
          const std::string_view pair = rest.substr(0, amp);
          const size_t eq = pair.find('=');
          req.params.emplace_back(
              Decode(pair.substr(0, eq), true),
              eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1), true));
          if (amp == std::string_view::npos) break;
          rest.remove_prefix(amp + 1);
        }
      }
      for (const auto& f : message)
        req.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
      req.body = std::move(message.body());
      req.remote_addr = address;
      const bool keep = message.keep_alive() && served + 1 < limits.keepAliveRequests;
      message = {};

      // Answered here, on this connection's own loop.
      Response res;
      try {
        handler(req, res);
      } catch (const std::exception&) {
        res = Response{};
        res.status = 500;
        res.set_content(ErrorBody("internal error"), "application/json");
      }
      const bool open = keep && !stopping;
      if (!open) counted.Release();
      if (!co_await Answer(stream, res, version, open, req.method == "HEAD")) co_return;
      if (!open) co_return;
    }
  }

  // Sends the answer; false when the client is gone.
  template <class Stream>
  asio::awaitable<bool> Answer(Stream& stream, Response& res, unsigned version, bool keep,
                               bool headOnly) {
    auto& layer = beast::get_lowest_layer(stream);
    beast::error_code ec;
    auto fill = [&](auto& m) {
      m.result(static_cast<unsigned>(res.status));
      m.version(version);
      for (const auto& [k, v] : res.headers) m.set(k, v);
      if (!res.contentType.empty()) m.set(bhttp::field::content_type, res.contentType);
      m.keep_alive(keep);
    };
    if (res.file.empty()) {
      bhttp::response<bhttp::string_body> m;
      fill(m);
      if (res.status != 304 && res.status != 204) {
        m.body() = std::move(res.body);
        m.prepare_payload();
      }
      layer.expires_after(std::chrono::seconds(limits.writeSeconds));
      if (headOnly) {
        bhttp::response_serializer<bhttp::string_body> sr(m);
        co_await bhttp::async_write_header(stream, sr,
                                           asio::redirect_error(asio::use_awaitable, ec));
      } else {
        co_await bhttp::async_write(stream, m, asio::redirect_error(asio::use_awaitable, ec));
      }
      co_return !ec;
    }
    // A file goes out in parts, read as they are sent: a long one never sits whole in memory.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(res.file.c_str(), "rb"),
                                                       &std::fclose);
    if (!in || fseeko(in.get(), static_cast<off_t>(res.fileOffset), SEEK_SET) != 0) {
      Response failed;
      failed.status = 404;
      failed.set_content(ErrorBody("no object at that path"), "application/json");
      co_return co_await Answer(stream, failed, version, keep, headOnly);
    }
    bhttp::response<bhttp::buffer_body> m;
    fill(m);
    m.content_length(res.fileLength);
    m.body().data = nullptr;
    m.body().more = !headOnly && res.fileLength > 0;
    bhttp::response_serializer<bhttp::buffer_body> sr(m);
    layer.expires_after(std::chrono::seconds(limits.writeSeconds));
    co_await bhttp::async_write_header(stream, sr, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return false;
    if (headOnly) co_return true;
    std::vector<char> chunk(16 * 1024);
    uint64_t left = res.fileLength;
    while (left > 0) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
      const size_t got = std::fread(chunk.data(), 1, want, in.get());
      // The file shrank under us: the promised length cannot be kept, so the connection ends.
      if (got == 0) co_return false;
      left -= got;
      m.body().data = chunk.data();
      m.body().size = got;
      m.body().more = left > 0;
      layer.expires_after(std::chrono::seconds(limits.writeSeconds));
      co_await bhttp::async_write(stream, sr, asio::redirect_error(asio::use_awaitable, ec));
      if (ec == bhttp::error::need_buffer) ec = {};
      if (ec) co_return false;
    }
    co_return true;
  }
};

Listener::Listener() : impl_(std::make_unique<Impl>()) {}
Listener::~Listener() {
  Stop();
}

int Listener::port() const {
  return impl_->port;
}
int Listener::connections() const {
  return impl_->open.load();
}

bool Listener::Start(const std::string& host, int port, const std::string& tlsCert,
                     const std::string& tlsKey, const Limits& limits, Handler handler,
                     std::string& error) {
  Impl& m = *impl_;
  m.limits = limits;
  m.handler = std::move(handler);
  // Every connection is a descriptor: take what the system allows, and keep the cap below it.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    if (files.rlim_cur < files.rlim_max) {
      files.rlim_cur = files.rlim_max;
      setrlimit(RLIMIT_NOFILE, &files);
      getrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur != RLIM_INFINITY)
      m.limits.maxConnections = static_cast<int>(
          std::min<rlim_t>(static_cast<rlim_t>(std::max(1, m.limits.maxConnections)),
                           files.rlim_cur > 256 ? files.rlim_cur - 128 : files.rlim_cur / 2));
  }
  if (!tlsCert.empty() || !tlsKey.empty()) {
    m.tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
    beast::error_code ec;
    m.tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                       asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                       asio::ssl::context::no_tlsv1_1);
    m.tls->use_certificate_chain_file(tlsCert, ec);
    if (!ec) m.tls->use_private_key_file(tlsKey, asio::ssl::context::pem, ec);
    if (ec) return error = "the TLS certificate or key does not load", false;
  }
  beast::error_code ec;
  const auto address = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
  if (ec) return error = "cannot listen on " + host + ": not an address", false;
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  m.acceptor = std::make_unique<tcp::acceptor>(m.io);
  m.acceptor->open(endpoint.protocol(), ec);
  if (!ec) m.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) m.acceptor->bind(endpoint, ec);
  if (!ec) m.acceptor->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return error = "cannot listen on " + host + ":" + std::to_string(port), false;
  m.port = m.acceptor->local_endpoint().port();
  const size_t workers = static_cast<size_t>(std::max(1, limits.workers));
  m.load = std::make_unique<std::atomic<int>[]>(workers);
  for (size_t i = 0; i < workers; ++i) m.loops.push_back(std::make_unique<asio::io_context>(1));
  asio::co_spawn(m.io, m.Accept(), asio::detached);
  m.threads.emplace_back([&m] { m.io.run(); });
  for (auto& loop : m.loops) {
    asio::io_context* l = loop.get();
    // A loop with no connection yet must not end for want of work.
    m.threads.emplace_back([l] {
      auto guard = asio::make_work_guard(*l);
      l->run();
    });
  }
  return true;
}

void Listener::Stop() {
  Impl& m = *impl_;
  if (m.threads.empty()) return;
  m.stopping = true;
  asio::post(m.io, [&m] {
    beast::error_code ec;
    m.acceptor->close(ec);
  });
  // Each loop finishes the answer it is in; then what is still open ends with the loops.
  m.io.stop();
  for (auto& loop : m.loops) loop->stop();
  for (auto& t : m.threads) t.join();
  m.threads.clear();
  m.acceptor.reset();
  m.acceptLoop.reset();
  m.loops.clear();
}

}  // namespace ink::server::http
