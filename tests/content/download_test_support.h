#pragma once
// Helpers of the download tests: a log recorder, bundle builders from the fixture files, a
// small HTTP server on 127.0.0.1 and a frame pump that lets worker threads finish.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/scene.h"
#include "platform/content_bundle.h"
#include "story/story_records.h"
#include "support/test_paths.h"

namespace ink::test {

inline std::string ReadFixture(std::string_view relative) {
  std::ifstream in(FixturePath(relative), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every log line while it lives; any thread may log.
class LogRecorder {
 public:
  LogRecorder() {
    id_ = AddLogHook([this](const std::string& text, const std::string&, LogType type) {
      std::lock_guard lock(mutex_);
      lines_.push_back({text, type});
    });
  }
  ~LogRecorder() { RemoveLogHook(id_); }
  struct Line {
    std::string text;
    LogType type;
  };
  std::vector<Line> Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  int Count(std::string_view exact) {
    int n = 0;
    for (const auto& l : Lines()) n += l.text == exact;
    return n;
  }
  bool HasContaining(std::string_view part) {
    for (const auto& l : Lines())
      if (l.text.find(part) != std::string::npos) return true;
    return false;
  }
  bool HasPrefix(std::string_view prefix) {
    for (const auto& l : Lines())
      if (l.text.rfind(prefix, 0) == 0) return true;
    return false;
  }

 private:
  int id_ = 0;
  std::mutex mutex_;
  std::vector<Line> lines_;
};

// The episode asset of the fixture book: constants plus the two file texts.
inline std::string FixtureEpisodeAsset() {
  EpisodeInfo info;
  EXPECT_TRUE(BookConstantsFromJsonText(ReadFixture("bundles/constants.json"), info));
  info.episode_json = ReadFixture("bundles/episode.json");
  info.character_json = ReadFixture("bundles/characters.json");
  return ToJsonText(info);
}

inline std::string MakeBundle(std::string kind, std::string name, std::string asset,
                              std::string assetJson, std::vector<int> imageIds = {15033, 60001}) {
  ContentBundleWriter w(std::move(kind), std::move(name), std::move(asset));
  w.SetAsset(std::move(assetJson));
  for (int id : imageIds) {
    std::string why;
    EXPECT_TRUE(w.AddImage(id, ReadFixture("bundles/art/" + std::to_string(id) + ".png"), &why))
        << why;
  }
  std::string bytes, why;
  EXPECT_TRUE(w.WriteToMemory(bytes, &why)) << why;
  return bytes;
}

inline std::string EpisodeBundle(std::string name, std::vector<int> imageIds = {15033, 60001}) {
  return MakeBundle("episode", std::move(name), "story", FixtureEpisodeAsset(),
                    std::move(imageIds));
}
inline std::string MenuBundle() {
  return MakeBundle("menuinfo", "menuinfo", "menuinfo", ReadFixture("bundles/catalogue.json"),
                    {70001});
}
inline std::string GameDataBundle() {
  return MakeBundle("gamedata", "gamedata", "gamedata", ReadFixture("bundles/gamedata.json"),
                    {70001});
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// PNG bytes with a real signature and header (the given size) but pixel data that is noise.
inline std::string PngWithHeader(uint32_t width, uint32_t height) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  auto be32 = [&](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) png += static_cast<char>((v >> s) & 0xff);
  };
  be32(13);
  png += "IHDR";
  be32(width);
  be32(height);
  png += std::string("\x08\x06\x00\x00\x00", 5);
  be32(0);  // chunk CRC: not checked by the bundle writer
  be32(8);
  png += "IDAT";
  png += "notzlib!";
  be32(0);
  be32(0);
  png += "IEND";
  be32(0);
  return png;
}

// Runs frames until the condition holds, letting real time pass for the workers (1 ms per
// frame). False after the real-time limit.
inline bool PumpUntil(Scene& scene, const std::function<bool()>& condition,
                      double realSeconds = 20) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int>(realSeconds * 1000));
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    scene.Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// An HTTP server on 127.0.0.1 and a free port, serving until destroyed.
class LocalHttpServer {
 public:
  LocalHttpServer() {
    server_.set_tcp_nodelay(true);
    server_.new_task_queue = [] { return new httplib::ThreadPool(4); };
  }
  ~LocalHttpServer() { Stop(); }
  httplib::Server& server() { return server_; }
  // Call after adding the routes.
  void Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 2000 && !server_.is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(server_.is_running());
  }
  void Stop() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace ink::test
