// Connections as an attacker would use them: many idle or slow ones, bodies that never end, heads
// that are too big or ambiguous. Others must still be answered; every refusal is a JSON error.
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "raw_client.h"
#include "server_fixture.h"

namespace ink::server::test {
namespace {

std::string StatusLine(const std::string& answer) {
  return answer.substr(0, answer.find("\r\n"));
}

std::string BodyOf(const std::string& answer) {
  const size_t end = answer.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

// With two workers, eighty connections that are idle or send their head a byte at a time do not
// keep a new client from being answered: waiting and reading cost no worker.
TEST(Connections, IdleAndSlowClientsDoNotHoldTheWorkers) {
  ServerConfig config;
  config.threads = 2;
  config.maxConnectionsPerAddress = 0;
  config.addressRate = 0;
  auto run = StartServer("sqlite", config);
  const int port = run->server->port();
  std::vector<std::unique_ptr<RawClient>> idle, slow;
  for (int i = 0; i < 40; ++i) idle.push_back(std::make_unique<RawClient>(port));
  for (int i = 0; i < 40; ++i) {
    slow.push_back(std::make_unique<RawClient>(port));
    slow.back()->Send("POST /v1/auth/anonymous HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n");
  }
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    while (!stop) {
      for (auto& c : slow) c->TrySend("X");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  httplib::Client fresh("127.0.0.1", port);
  fresh.set_read_timeout(3);
  int answered = 0;
  for (int i = 0; i < 10; ++i) {
    auto r = fresh.Get("/healthz");
    answered += r && r->status == 200;
  }
  json g = run->Guest();
  EXPECT_TRUE(g.contains("token"));
  stop = true;
  trickle.join();
  EXPECT_EQ(answered, 10);
}

// A head or a body that keeps coming a little at a time is cut at its deadline, which the bytes
// do not push back: the connection is closed long before the request could be whole.
TEST(Connections, AHeadOrBodyPastItsDeadlineIsCut) {
  ServerConfig config;
  config.headSeconds = 1;
  config.bodySeconds = 1;
  auto run = StartServer("sqlite", config);
  struct Case {
    const char* name;
    std::string start;
  };
  const Case cases[] = {
      {"head", "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Slow: "},
      {"body", "POST /v1/auth/anonymous HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n{"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient raw(run->server->port(), nullptr, 1);
    raw.Send(c.start);
    // A byte every 300 ms (a second's wait for an answer in between at most): the request would
    // take minutes to finish.
    bool closed = false;
    for (int i = 0; i < 30 && !closed; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      closed = !raw.TrySend("a") || raw.Closed();
    }
    EXPECT_TRUE(closed);
  }
}

// Requests the server must refuse, each with its status and a JSON error, the connection closed
// so nothing left of them is read as another request.
TEST(Connections, MalformedOrOversizedRequestsAreRefusedWithJson) {
  ServerConfig config;
  config.maxBodyBytes = 64 * 1024;
  auto run = StartServer("sqlite", config);
  const std::string post = "POST /v1/auth/anonymous HTTP/1.1\r\nHost: x\r\n";
  std::string manyFields = "GET /healthz HTTP/1.1\r\nHost: x\r\n";
  for (int i = 0; i < 150; ++i) manyFields += "X-F" + std::to_string(i) + ": 1\r\n";
  struct Case {
    const char* name;
    std::string request;
    const char* status;
  };
  const Case cases[] = {
      {"two equal lengths", post + "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}",
       "HTTP/1.1 400 Bad Request"},
      {"two lengths that differ", post + "Content-Length: 2\r\nContent-Length: 5\r\n\r\n{}",
       "HTTP/1.1 400 Bad Request"},
      {"a list of lengths", post + "Content-Length: 2, 2\r\n\r\n{}", "HTTP/1.1 400 Bad Request"},
      {"a negative length", post + "Content-Length: -5\r\n\r\n{}", "HTTP/1.1 400 Bad Request"},
      {"a length and chunks",
       post + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
       "HTTP/1.1 400 Bad Request"},
      {"a length past the limit", post + "Content-Length: 9999999\r\n\r\n",
       "HTTP/1.1 413 Payload Too Large"},
      {"a head too large",
       "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(32 * 1024, 'a') + "\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large"},
      {"too many fields", manyFields + "\r\n", "HTTP/1.1 431 Request Header Fields Too Large"},
      {"no route", "GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404 Not Found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient raw(run->server->port());
    raw.TrySend(c.request);
    const std::string got = raw.Answers(1);
    EXPECT_EQ(StatusLine(got), c.status) << got;
    EXPECT_TRUE(json::parse(BodyOf(got), nullptr, false).contains("error")) << got;
  }
}

// A chunked body is counted as it arrives: one that goes past the limit is refused there, not
// read whole first.
TEST(Connections, AChunkedBodyPastTheLimitIsRefusedWhileItArrives) {
  ServerConfig config;
  config.maxBodyBytes = 64 * 1024;
  auto run = StartServer("sqlite", config);
  RawClient raw(run->server->port());
  raw.Send(
      "POST /v1/auth/anonymous HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
      "Content-Type: application/json\r\n\r\n");
  const std::string chunk = "4000\r\n" + std::string(0x4000, ' ') + "\r\n";
  // 64 MiB offered; the server stops taking it soon after the first 64 KiB.
  size_t sent = 0;
  for (int i = 0; i < 4096 && raw.TrySend(chunk); ++i) sent += 0x4000;
  EXPECT_LT(sent, size_t{32} << 20);
  const std::string got = raw.Answers(1);
  EXPECT_EQ(StatusLine(got), "HTTP/1.1 413 Payload Too Large") << got.substr(0, 200);
  // The same body within the limit is read.
  RawClient ok(run->server->port());
  ok.Send(
      "POST /v1/auth/anonymous HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
      "8\r\n{\"device\r\n9\r\n_id\":\"d\"}\r\n0\r\n\r\n");
  EXPECT_NE(ok.Answers(1).find("\"user_id\""), std::string::npos);
}

// One address gets a few connections; past them it is told so at once, and another address is
// still served.
TEST(Connections, ConnectionsPerAddressAreCapped) {
  ServerConfig config;
  config.maxConnectionsPerAddress = 3;
  auto run = StartServer("sqlite", config);
  const int port = run->server->port();
  std::vector<std::unique_ptr<RawClient>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<RawClient>(port));
    held.back()->Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(StatusLine(held.back()->Answers(1)), "HTTP/1.1 200 OK");
  }
  RawClient fourth(port);
  const std::string refused = fourth.Answers(1);
  EXPECT_EQ(StatusLine(refused), "HTTP/1.1 503 Service Unavailable");
  EXPECT_TRUE(json::parse(BodyOf(refused), nullptr, false).contains("error"));
  RawClient other(port, "127.0.0.2");
  ASSERT_TRUE(other.connected());
  other.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(StatusLine(other.Answers(1)), "HTTP/1.1 200 OK");
  // A connection that goes makes room.
  held.pop_back();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  RawClient again(port);
  again.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(StatusLine(again.Answers(1)), "HTTP/1.1 200 OK");
}

// Ranges of a 14-byte object: inside, from the end, and past it (416 with the object's size,
// never a 206 with a length that wraps around).
TEST(Connections, RangesOfAnObjectAreServedOrRefusedWith416) {
  const auto content = TempFolder("ranges");
  std::filesystem::create_directories(content / "PUBLISHED");
  std::ofstream(content / "PUBLISHED" / "f", std::ios::binary) << "0123456789abcd";
  ServerConfig config;
  config.contentDir = content.string();
  auto run = StartServer("sqlite", config);
  const json g = run->Guest();
  auto u = run->client->Get("/v1/storage/url?path=PUBLISHED/f", run->As(g["token"]));
  ASSERT_EQ(u->status, 200);
  const std::string url = json::parse(u->body)["url"];
  const std::string path = url.substr(url.find("/v1/"));
  struct Case {
    const char* range;
    int status;
    const char* body;
    const char* contentRange;
  };
  const Case cases[] = {
      {"bytes=4-7", 206, "4567", "bytes 4-7/14"},  {"bytes=10-", 206, "abcd", "bytes 10-13/14"},
      {"bytes=-3", 206, "bcd", "bytes 11-13/14"},  {"bytes=12-99", 206, "cd", "bytes 12-13/14"},
      {"bytes=1000-", 416, nullptr, "bytes */14"}, {"bytes=14-20", 416, nullptr, "bytes */14"},
      {"bytes=7-3", 200, "0123456789abcd", ""},    {"lines=1-2", 200, "0123456789abcd", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    auto r = run->client->Get(path.c_str(), {{"Range", c.range}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    if (c.body) {
      EXPECT_EQ(r->body, c.body);
    } else {
      EXPECT_TRUE(json::parse(r->body, nullptr, false).contains("error"));
    }
    EXPECT_EQ(r->get_header_value("Content-Range"), c.contentRange);
  }
  std::filesystem::remove_all(content);
}

}  // namespace
}  // namespace ink::server::test
