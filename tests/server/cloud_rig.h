#pragma once
// What the cloud-copy tests need around a real server: a proxy per device whose network can be
// cut (no answer at all, or the request delivered and its answer lost), a Facebook check that
// binds every "good" token to one person, so several devices can hold sessions of one account,
// and the session file a device keeps.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace ink::server::test {

// Forwards every request to the server unless cut.
class CutProxy {
 public:
  enum Mode { kPass = 0, kDown = 1, kLoseAnswer = 2 };

  explicit CutProxy(int target) : target_(target) {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      const bool db = req.path.rfind("/v1/db/", 0) == 0;
      if (db && req.method == "GET") ++dbGets;
      if (db && req.method == "PUT") ++dbPuts;
      const int m = mode.load();
      if (m == kDown) {
        res.status = 503;
        return;
      }
      httplib::Client c("127.0.0.1", target_);
      c.set_read_timeout(10);
      httplib::Headers h;
      for (const char* name : {"Authorization", "If-Match", "Idempotency-Key"})
        if (req.has_header(name)) h.emplace(name, req.get_header_value(name));
      httplib::Result r = req.method == "GET" ? c.Get(req.target.c_str(), h)
                          : req.method == "PUT"
                              ? c.Put(req.target.c_str(), h, req.body, "application/json")
                              : c.Post(req.target.c_str(), h, req.body, "application/json");
      // Answers are lost only for record writes: a lost answer to a session refresh would end
      // the session for good (the server takes each refresh token once), which is the server's
      // matter, not the cloud copy's.
      if (!r || (m == kLoseAnswer && db && req.method == "PUT")) {
        res.status = 503;
        return;
      }
      res.status = r->status;
      if (r->has_header("ETag")) res.set_header("ETag", r->get_header_value("ETag"));
      res.set_content(r->body, "application/json");
    };
    server_.Get(".*", handler);
    server_.Put(".*", handler);
    server_.Post(".*", handler);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~CutProxy() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  std::atomic<int> mode{kPass};
  std::atomic<int> dbGets{0};
  std::atomic<int> dbPuts{0};

 private:
  int target_;
  int port_ = 0;
  httplib::Server server_;
  std::thread thread_;
};

// Every "good" token is the one Facebook user "fb-42".
class FakeFacebook {
 public:
  FakeFacebook() {
    server_.Get("/debug_token", [](const httplib::Request& req, httplib::Response& res) {
      const bool ok = req.get_param_value("input_token") == "good";
      nlohmann::json data = {{"is_valid", ok}, {"app_id", "123"}, {"user_id", "fb-42"}};
      res.set_content(nlohmann::json{{"data", data}}.dump(), "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FakeFacebook() { Stop(); }
  void Stop() {
    if (!thread_.joinable()) return;
    server_.stop();
    thread_.join();
  }
  std::string verifyUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/debug_token";
  }
  // The server's settings that trust this check.
  std::string ConfigJson() const {
    return nlohmann::json{{"facebook_verify_url", verifyUrl()},
                          {"facebook_app_id", "123"},
                          {"facebook_app_token", "app|secret"},
                          {"player_rate", 0},
                          {"address_rate", 0}}
        .dump();
  }

 private:
  int port_ = 0;
  httplib::Server server_;
  std::thread thread_;
};

// A new session of the one Facebook user: {user_id, token, refresh_token}.
inline nlohmann::json FacebookSession(int serverPort) {
  httplib::Client c("127.0.0.1", serverPort);
  auto r = c.Post("/v1/auth/facebook", R"({"access_token":"good"})", "application/json");
  EXPECT_TRUE(r);
  if (!r || r->status != 200) return {};
  return nlohmann::json::parse(r->body);
}

// The session file a device keeps, so the game starts signed in to `backendUrl`.
inline void WriteSession(const std::filesystem::path& dataDir, const std::string& backendUrl,
                         const nlohmann::json& session) {
  std::filesystem::create_directories(dataDir);
  std::ofstream(dataDir / "server_session.json") << nlohmann::json{
      {"backend", backendUrl},
      {"user_id", session["user_id"]},
      {"refresh_token", session["refresh_token"]}}.dump();
}

}  // namespace ink::server::test
