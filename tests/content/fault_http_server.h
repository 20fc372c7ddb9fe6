#pragma once
// A static HTTP host on 127.0.0.1 that serves a content folder in the storage layout and, per
// path, breaks the answer the way bad networks and bad hosts do. Mend() makes every path whole
// again and lets go of the answers held back.

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace ink::test {

enum class Fault {
  None,
  Slow,           // the whole file, at bytesPerSecond
  Truncated,      // the full length announced, the connection closed half-way
  Short,          // an honest length, but only the first half of the file (a damaged bundle)
  Stalled,        // the full length announced, half the body, then silence
  NotFound,       // 404
  ServerError,    // 500
  WrongChecksum,  // the full file with one byte changed inside it
  Silent,         // the connection is accepted and never answered
};

inline const char* FaultName(Fault f) {
  switch (f) {
    case Fault::None:
      return "none";
    case Fault::Slow:
      return "slow";
    case Fault::Truncated:
      return "truncated";
    case Fault::Short:
      return "short";
    case Fault::Stalled:
      return "stalled";
    case Fault::NotFound:
      return "404";
    case Fault::ServerError:
      return "500";
    case Fault::WrongChecksum:
      return "wrong checksum";
    case Fault::Silent:
      return "never answers";
  }
  return "?";
}

class FaultHttpServer {
 public:
  explicit FaultHttpServer(std::filesystem::path root) : root_(std::move(root)) {
    server_.set_tcp_nodelay(true);
    // Held-back answers each keep a thread: room for many at once.
    server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
    server_.set_keep_alive_max_count(1);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); };
    server_.Get("/(.*)", handler);
    // A game server's calls (sign-in, records) break the same way.
    server_.Post("/(.*)", handler);
    server_.Put("/(.*)", handler);
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (req.method != "HEAD") return httplib::Server::HandlerResponse::Unhandled;
      Serve(req, res);
      return httplib::Server::HandlerResponse::Handled;
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    EXPECT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 2000 && !server_.is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(server_.is_running());
  }
  ~FaultHttpServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    released_.notify_all();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Breaks one storage path ("PUBLISHED/android/menuinfo"); an empty path breaks every path.
  void Break(const std::string& path, Fault fault) {
    std::lock_guard lock(mutex_);
    faults_[path] = fault;
  }
  void Mend() {
    {
      std::lock_guard lock(mutex_);
      faults_.clear();
      ++generation_;
    }
    released_.notify_all();
  }
  // Requests for the path so far, lookups (HEAD) and downloads (GET) alike.
  int Requests(const std::string& path) {
    std::lock_guard lock(mutex_);
    return requests_[path];
  }
  size_t bytesPerSecond = 256 * 1024;

 private:
  Fault FaultFor(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto it = faults_.find(path);
    if (it != faults_.end()) return it->second;
    it = faults_.find("");
    return it == faults_.end() ? Fault::None : it->second;
  }
  // Holds the answer back until the server is mended or goes.
  void HoldBack() {
    std::unique_lock lock(mutex_);
    const int generation = generation_;
    released_.wait(lock, [&] { return stopping_ || generation_ != generation; });
  }
  void Serve(const httplib::Request& req, httplib::Response& res) {
    std::string path = req.path.substr(1);
    const bool head = req.method == "HEAD";
    {
      std::lock_guard lock(mutex_);
      ++requests_[path];
    }
    const Fault fault = FaultFor(path);
    if (fault == Fault::Silent) {
      HoldBack();
      res.status = 503;
      return;
    }
    if (fault == Fault::NotFound || fault == Fault::ServerError) {
      res.status = fault == Fault::NotFound ? 404 : 500;
      res.set_content("broken on purpose", "text/plain");
      return;
    }
    std::error_code ec;
    const std::filesystem::path file = root_ / path;
    if (path.find("..") != std::string::npos || !std::filesystem::is_regular_file(file, ec)) {
      res.status = 404;
      return;
    }
    std::ifstream in(file, std::ios::binary);
    auto body = std::make_shared<std::string>(std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>());
    if (head) {
      // A lookup only asks whether the object is there.
      res.set_header("Content-Length", std::to_string(body->size()));
      res.status = 200;
      return;
    }
    const size_t half = body->size() / 2;
    switch (fault) {
      case Fault::Short:
        res.set_content(body->substr(0, half), "application/octet-stream");
        return;
      case Fault::WrongChecksum:
        (*body)[half] = static_cast<char>((*body)[half] ^ 0x5a);
        res.set_content(*body, "application/octet-stream");
        return;
      case Fault::Truncated:
      case Fault::Stalled:
        res.set_content_provider(
            body->size(), "application/octet-stream",
            [this, body, half, fault](size_t offset, size_t, httplib::DataSink& sink) {
              if (offset < half) {
                sink.write(body->data() + offset, half - offset);
                return true;
              }
              if (fault == Fault::Stalled) HoldBack();
              return false;  // the connection closes short
            });
        return;
      case Fault::Slow:
        res.set_content_provider(
            body->size(), "application/octet-stream",
            [this, body](size_t offset, size_t length, httplib::DataSink& sink) {
              const size_t chunk = std::max<size_t>(1, bytesPerSecond / 50);
              std::this_thread::sleep_for(std::chrono::milliseconds(20));
              sink.write(body->data() + offset, std::min(length, chunk));
              return true;
            });
        return;
      default:
        res.set_content(*body, "application/octet-stream");
        return;
    }
  }

  std::filesystem::path root_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable released_;
  std::map<std::string, Fault> faults_;
  std::map<std::string, int> requests_;
  int generation_ = 0;
  bool stopping_ = false;
};

}  // namespace ink::test
