// The profile photo routines against a real HTTP server on this machine: a picture is stored
// as Base64 PNG under its user's key and shown only by ShowIsThatYou; every way a fetch can go
// wrong logs one error and stores nothing.

#include "platform/profile_photo.h"

#include <gtest/gtest.h>

#include <optional>

#include "content/download_test_support.h"
#include "engine/behaviour.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/widgets.h"
#include "engine/worker_executor.h"
#include "platform/settings_store.h"

namespace ink::test {
namespace {

class Owner : public Behaviour {};

// Takes the routine by value, so it lives in this coroutine's frame until it ends. The flag is set
// after the inner routine has run through; a routine stopped halfway leaves it false.
Routine AndThen(Routine inner, bool& done) {
  co_await std::move(inner);
  done = true;
}

struct PhotoRig {
  // The body runs after all members below have been initialised, so the two pointers set here are
  // not overwritten by their nullptr defaults. The scene is started before a test hands any
  // routine to the owner.
  PhotoRig() : scene(std::make_unique<VirtualFrameClock>(), Vec2{400, 400}) {
    owner = &scene.root().AddChild("Owner").AddBehaviour<Owner>();
    picture = &scene.root().AddChild("Photo").AddImage();
    scene.Start();
    photo.playerPhoto = picture;
  }
  // Runs one routine to its end.
  bool Run(Routine r) {
    // The flag is a local that the routine writes through a reference, so the scene is pumped
    // here, while the flag still exists, and the result tells whether the end was reached.
    bool done = false;
    owner->StartRoutine(AndThen(std::move(r), done));
    return PumpUntil(scene, [&] { return done; });
  }

  // Declaration order matters: the workers need the scene's main thread queue, and the photo needs
  // the workers and the settings. Destruction runs backwards, so the photo goes first and the
  // scene last.
  Scene scene;
  WorkerExecutor workers{scene.mainThread()};
  std::unique_ptr<SettingsStore> settings = SettingsStore::InMemory();
  ProfilePhoto photo{workers, settings.get()};
  Owner* owner = nullptr;
  Image* picture = nullptr;
};

TEST(ProfilePhoto, APictureIsStoredAsPngAndShownOnlyByShowIsThatYou) {
  // Declared before the server because the handler reads it by reference from a server thread; it
  // must outlive the server.
  const std::string png = ReadFixture("bundles/art/15033.png");
  LocalHttpServer http;
  http.server().Get("/me.png", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(png, "image/png");
  });
  http.Start();
  PhotoRig rig;

  ASSERT_TRUE(rig.Run(rig.photo.GetPhoto(http.BaseUrl() + "/me.png", "u1")));
  const std::string stored = rig.settings->GetString(ProfilePhotoKey("u1"));
  EXPECT_EQ(ProfilePhotoKey("u1"), "assets/profile_photou1");
  ASSERT_FALSE(stored.empty());
  // rfind with position 0 can match only at the start, so this is a prefix test and not a search
  // through the whole text.
  EXPECT_EQ(stored.rfind("iVBORw0KGgo", 0), 0u) << "Base64 of a PNG signature: " << stored.substr(0, 40);
  ASSERT_TRUE(rig.photo.photo);
  EXPECT_EQ(rig.photo.photo->name, "profile_photou1");
  EXPECT_FALSE(rig.picture->sprite) << "GetPhoto does not show the picture";

  // A second user key makes sure that the stored text and the sprite come from this call and not
  // from the GetPhoto above.
  ASSERT_TRUE(rig.Run(rig.photo.ShowIsThatYou(http.BaseUrl() + "/me.png", "u2")));
  EXPECT_FALSE(rig.settings->GetString(ProfilePhotoKey("u2")).empty());
  ASSERT_TRUE(rig.picture->sprite);
  EXPECT_EQ(rig.picture->sprite->name, "profile_photou2");
  // The stored PNG decodes to the same picture.
  std::vector<uint8_t> bytes;
  {
    const std::string b64 = rig.settings->GetString(ProfilePhotoKey("u2"));
    auto value = [](char c) -> int {
      if (c >= 'A' && c <= 'Z') return c - 'A';
      if (c >= 'a' && c <= 'z') return c - 'a' + 26;
      if (c >= '0' && c <= '9') return c - '0' + 52;
      return c == '+' ? 62 : c == '/' ? 63 : -1;
    };
    // Collects six bits per character and emits a byte once eight are there. For the leading 'i'
    // (34) and 'V' (21) acc is 34 * 64 + 21 = 2197 with 12 bits; shifting out 4 gives 137, the
    // 0x89 that opens a PNG. At most 12 bits are in use at a time, so older ones may fall off the
    // top of acc.
    uint32_t acc = 0;
    int bits = 0;
    for (char c : b64) {
      const int v = value(c);
      // The '=' padding has no value and ends the loop; fewer than eight leftover bits are
      // dropped.
      if (v < 0) break;
      acc = (acc << 6) | static_cast<uint32_t>(v);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        bytes.push_back(static_cast<uint8_t>((acc >> bits) & 0xff));
      }
    }
  }
  Sprite back = LoadSpriteFromMemory(bytes, "back");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, rig.picture->sprite->width);
  EXPECT_EQ(back->height, rig.picture->sprite->height);
  EXPECT_EQ(back->pixels, rig.picture->sprite->pixels);
}

TEST(ProfilePhoto, FailedFetchesLogTheErrorAndStoreNothing) {
  LocalHttpServer http;
  http.server().Get("/missing.png", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("no such photo", "text/plain");
  });
  http.server().Get("/text", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html>not a picture</html>", "text/html");
  });
  http.server().Get("/huge", [](const httplib::Request&, httplib::Response& res) {
    // The body is 1024 bytes over the limit, so the size alone must cause the refusal.
    res.set_content(std::string(ProfilePhoto::kMaxBytes + 1024, 'x'), "image/png");
  });
  http.Start();
  // A port nobody listens on: bound, then closed again.
  std::string closed;
  {
    LocalHttpServer gone;
    gone.Start();
    closed = gone.BaseUrl() + "/me.png";
  }
  struct Case {
    const char* name;
    std::string url;
    // Matched as a substring, so "onnect" accepts the word with a capital or a small first letter.
    const char* error;  // part of the error line
  };
  const Case cases[] = {
      {"protocol error", http.BaseUrl() + "/missing.png", "404"},
      {"connection error", closed, "onnect"},
      {"not a picture", http.BaseUrl() + "/text", "not a picture"},
      {"too large", http.BaseUrl() + "/huge", "larger than"},
      {"not http", "file:///etc/passwd", "not http(s)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own store, picture and photo; otherwise something left by one case could
    // decide the checks of the next.
    PhotoRig rig;
    LogRecorder log;
    ASSERT_TRUE(rig.Run(rig.photo.ShowIsThatYou(c.url, "u1")));
    EXPECT_FALSE(rig.settings->HasKey(ProfilePhotoKey("u1")));
    EXPECT_FALSE(rig.picture->sprite);
    EXPECT_FALSE(rig.photo.photo);
    bool logged = false;
    for (const auto& l : log.Lines())
      logged |= l.type == LogType::Error && l.text.find(c.error) != std::string::npos;
    EXPECT_TRUE(logged);
  }
}

// A fetch still on the wire when its owner goes away completes into nothing.
TEST(ProfilePhoto, AStoppedRoutineOrAGoneFetcherIgnoresTheLateAnswer) {
  const std::string png = ReadFixture("bundles/art/15033.png");
  LocalHttpServer http;
  http.server().Get("/slow.png", [&](const httplib::Request&, httplib::Response& res) {
    // The delay keeps the answer away until the routine has been stopped and the second fetcher
    // destroyed.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    res.set_content(png, "image/png");
  });
  http.Start();
  PhotoRig rig;
  // Started directly and not through Run, which would wait for the end and leave nothing to
  // interrupt.
  rig.owner->StartRoutine(rig.photo.ShowIsThatYou(http.BaseUrl() + "/slow.png", "u1"));
  rig.owner->StopAllRoutines();
  bool answered = false;
  {
    ProfilePhoto early(rig.workers, rig.settings.get());
    early.Fetch(http.BaseUrl() + "/slow.png", "u2", [&](PhotoDownload) { answered = true; });
  }
  // Both requests must have finished on the workers, and the frames below must have run whatever
  // they posted to the main thread. Without this the checks would pass simply because no answer
  // had come yet.
  rig.workers.WaitIdle();
  for (int i = 0; i < 5; ++i) rig.scene.Frame();
  EXPECT_FALSE(answered);
  EXPECT_FALSE(rig.settings->HasKey(ProfilePhotoKey("u1")));
  EXPECT_FALSE(rig.picture->sprite);
}

}  // namespace
}  // namespace ink::test
