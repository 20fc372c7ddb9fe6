#pragma once
// A real server on a free loopback port, on SQLite in a temporary folder or on the PostgreSQL
// the test run started (INKVALE_TEST_POSTGRES holds its connection string).

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "server.h"

namespace ink::server::test {

using nlohmann::json;

inline std::string PostgresInfo() {
  const char* v = std::getenv("INKVALE_TEST_POSTGRES");
  return v ? v : "";
}

inline std::filesystem::path TempFolder(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("inkvale-server-" + name + "-" + std::to_string(::getpid()) + "-" +
              std::to_string(reinterpret_cast<uintptr_t>(&name) & 0xFFFFFF));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

struct Running {
  std::filesystem::path dir;
  std::unique_ptr<Server> server;
  std::unique_ptr<httplib::Client> client;
  ~Running() {
    client.reset();
    server.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  httplib::Headers As(const std::string& token) const {
    return {{"Authorization", "Bearer " + token}};
  }
  // A new guest: {user_id, token, refresh_token}.
  json Guest() {
    auto r =
        client->Post("/v1/auth/anonymous", R"({"device_id":"test-device"})", "application/json");
    EXPECT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    return json::parse(r->body);
  }
};

// Starts a server with `config` on the named backend ("sqlite" or "postgresql"); null with a
// skip when PostgreSQL was not started for this run.
inline std::unique_ptr<Running> StartServer(const std::string& backend, ServerConfig config = {}) {
  auto run = std::make_unique<Running>();
  run->dir = TempFolder(backend);
  std::unique_ptr<Store> store;
  if (backend == "postgresql") {
    if (PostgresInfo().empty()) return nullptr;
    store = OpenPostgresStore(PostgresInfo(), 4);
  } else {
    store = OpenSqliteStore((run->dir / "inkvale.db").string());
  }
  config.host = "127.0.0.1";
  config.port = 0;
  config.logRequests = false;
  if (config.signingSecret.empty()) config.signingSecret = "test-secret-test-secret-test-secret";
  run->server = std::make_unique<Server>(config, std::move(store));
  std::string error;
  EXPECT_TRUE(run->server->Start(error)) << error;
  run->client = std::make_unique<httplib::Client>("127.0.0.1", run->server->port());
  run->client->set_read_timeout(10);
  return run;
}

}  // namespace ink::server::test
