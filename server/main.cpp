// inkvale-server: the cloud behind the game. See README ("The server").
#include <sys/stat.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "crypto.h"
#include "server.h"

namespace {

// Turns the command line and an optional JSON settings file into one ServerConfig, opens the
// store, and runs the server until SIGINT or SIGTERM. Arguments are gathered first and applied
// after the settings file has loaded, so a flag overrides the same setting in the file. The exit
// status is 2 for bad arguments or settings, 1 when the store cannot open or the server cannot
// start, and 0 after --help or a stop by signal.
const char* kUsage =
    "usage: inkvale-server [options]\n"
    "  --data DIR             keep the SQLite database and the URL-signing secret in DIR\n"
    "                         (default ./inkvale-server-data)\n"
    "  --database URL         use PostgreSQL (postgresql://...) instead of SQLite\n"
    "  --pool N               PostgreSQL connections (default: one per request worker, at\n"
    "                         most 64)\n"
    "  --listen HOST:PORT     default 127.0.0.1:8470; port 0 picks a free one\n"
    "  --config FILE          JSON settings (sign-in providers, limits, content)\n"
    "  --content-dir DIR      serve content bundles from DIR through signed URLs\n"
    "  --static-storage-url URL  hand out URLs on this static host instead\n"
    "  --public-url URL       what signed URLs start with (default: the listen address)\n"
    "  --tls-cert FILE --tls-key FILE  serve HTTPS\n"
    "  --threads N            request workers (default 64)\n"
    "  --quiet                no line per request\n";

std::atomic<bool> stopRequested{false};
// A signal handler may do very little safely, so it only sets the flag; main polls it about every
// 100 ms and does the real shutdown on its own thread.
void OnSignal(int) {
  stopRequested = true;
}

// The URL-signing secret: the environment's, or one kept in the data folder (made on first
// start, readable by the owner only). Several servers must share one: give it in the
// configuration or INKVALE_SIGNING_SECRET.
std::string SigningSecret(const std::filesystem::path& dataDir) {
  // A variable that is set but empty counts as absent. main calls this only when the settings gave
  // no secret, so the settings come first, then the environment, then the file.
  if (const char* env = std::getenv("INKVALE_SIGNING_SECRET"); env && *env) return env;
  const auto file = dataDir / "signing_secret";
  std::ifstream in(file, std::ios::binary);
  std::string secret;
  // The first line counts, without its newline. A missing file or a line under 32 characters leads
  // to a new secret; a generated one has 64 (32 bytes in hex), so the next start accepts it.
  if (in && std::getline(in, secret) && secret.size() >= 32) return secret;
  secret = ink::server::HexEncode(ink::server::RandomBytes(32));
  // The mask must be in place before the file is created: 0666 without 077 gives 0600. It belongs
  // to the whole process, hence the restore below.
  const mode_t old = umask(077);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << secret << '\n';
  umask(old);
  return secret;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ink::server;
  ServerConfig config;
  std::string dataDir = "inkvale-server-data", database, configFile;
  int pool = 0;
  std::vector<std::pair<std::string, std::string>> flags;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    // Must come before the check below, since from there on the next argument is taken as the
    // value, whatever it looks like.
    if (a == "--quiet") {
      flags.emplace_back(a, "");
      continue;
    }
    if (i + 1 >= argc) {
      std::cerr << a << " needs a value\n" << kUsage;
      return 2;
    }
    flags.emplace_back(a, argv[++i]);
  }
  // With several --config flags the last one wins.
  for (const auto& [k, v] : flags)
    if (k == "--config") configFile = v;
  std::string error;
  if (!configFile.empty() && !LoadServerConfig(configFile, config, error)) {
    std::cerr << "inkvale-server: " << error << '\n';
    return 2;
  }
  for (const auto& [k, v] : flags) {
    try {
      // Already handled above; without this branch it would be reported as unknown.
      if (k == "--config") {
      } else if (k == "--data") {
        dataDir = v;
      } else if (k == "--database") {
        database = v;
      } else if (k == "--pool") {
        pool = std::stoi(v);
      } else if (k == "--listen") {
        // The last colon splits, so "::1:8470" gives host "::1" and port 8470.
        const size_t colon = v.rfind(':');
        if (colon == std::string::npos) throw std::invalid_argument("HOST:PORT");
        config.host = v.substr(0, colon);
        config.port = std::stoi(v.substr(colon + 1));
      } else if (k == "--content-dir") {
        config.contentDir = v;
      } else if (k == "--static-storage-url") {
        config.staticStorageUrl = v;
      } else if (k == "--public-url") {
        config.publicUrl = v;
      } else if (k == "--tls-cert") {
        config.tlsCert = v;
      } else if (k == "--tls-key") {
        config.tlsKey = v;
      } else if (k == "--threads") {
        config.threads = std::stoi(v);
      } else if (k == "--quiet") {
        config.logRequests = false;
      } else {
        std::cerr << "unknown option " << k << '\n' << kUsage;
        return 2;
      }
    } catch (const std::exception&) {
      std::cerr << "bad value for " << k << '\n';
      return 2;
    }
  }
  std::error_code ec;
  // Needed with PostgreSQL too, as the signing secret may be kept here.
  std::filesystem::create_directories(dataDir, ec);
  if (config.signingSecret.empty()) config.signingSecret = SigningSecret(dataDir);
  std::unique_ptr<Store> store;
  try {
    // Without --pool, 8 threads get 8 connections and 100 threads get 64.
    store = database.empty()
                ? OpenSqliteStore((std::filesystem::path(dataDir) / "inkvale.db").string())
                : OpenPostgresStore(database, pool > 0 ? pool : std::min(config.threads, 64));
  } catch (const std::exception& e) {
    std::cerr << "inkvale-server: " << e.what() << '\n';
    return 1;
  }
  // Read now, because the next line gives the store away.
  const std::string described = store->Describe();
  Server server(config, std::move(store));
  if (!server.Start(error)) {
    std::cerr << "inkvale-server: " << error << '\n';
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // The port comes from the server, since the configured one may be 0.
  std::cout << "inkvale-server listening on " << config.host << ":" << server.port() << " ("
            << described << ")" << std::endl;
  while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server.Stop();
  return 0;
}
