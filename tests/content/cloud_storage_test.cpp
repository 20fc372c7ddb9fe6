// Cloud storage and the bundle download client: the content folder, HTTP from a local server
// (progress, stall, server error, dropped connection, size bound), the bundle cache and the
// checks a downloaded bundle passes before anyone sees it.

#include "platform/cloud_storage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "download_test_support.h"
#include "engine/main_thread_queue.h"
#include "engine/worker_executor.h"

namespace ink::test {
namespace {

// Runs CloudStorage against a temporary content folder or an HTTP server inside the test process,
// and checks outcomes, error texts and the number of cached bundles. Workers carry the transfers
// and hand their results to a main-thread queue, which advances here only when the test drains it,
// mostly through Pump. Lookup and Download each start one asynchronous request and pump until it
// ends. Storages made by Remote share the fixture's cache folder, so within one test a second
// storage can find what the first one kept. Storages are locals of the tests and so are destroyed
// before the workers and the queue they rely on.
class CloudStorageTest : public ::testing::Test {
 protected:
  // Drains the main-thread queue until the condition holds (real time limit).
  bool Pump(const std::function<bool()>& condition, double seconds = 20) {
    // A steady clock keeps a change of the system time from stretching or cutting the wait; the
    // default of 20 becomes 20000 ms.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    // The condition is evaluated before the first drain, so one that already holds returns true
    // with the queue untouched, and callers that sample inside the condition see the state before
    // any main-thread work.
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      queue.Drain();
      // Gives the workers and the server thread time to run instead of spinning on an empty queue.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  std::unique_ptr<CloudStorage> Embedded() {
    CloudStorageConfig c;
    c.contentDir = content.path();
    return std::make_unique<CloudStorage>(c, workers, false);
  }
  std::unique_ptr<CloudStorage> Remote(const std::string& base, double stall = 20,
                                       uint64_t maxBytes = 512ull << 20) {
    CloudStorageConfig c;
    c.remoteBaseUrl = base;
    // The folder belongs to the fixture, not to the storage, so entries outlive the storage that
    // wrote them.
    c.cacheDir = cache.path() / "bundles";
    // The default equals Pump's own limit of 20 seconds, so a test that expects a stall to be
    // reported has to pass a smaller value.
    c.stallTimeoutSeconds = stall;
    c.connectTimeoutSeconds = 2;
    c.maxBundleBytes = maxBytes;
    return std::make_unique<CloudStorage>(c, workers, false);
  }
  StorageUrlResult Lookup(CloudStorage& s, const std::string& path) {
    // Empty means no answer yet, which a default result could not be told from a failed lookup.
    std::optional<StorageUrlResult> r;
    s.GetDownloadUrlAsync(path, [&](StorageUrlResult x) { r = x; });
    // Nothing has drained the queue since the call, so a value here would mean the callback ran
    // outside it.
    EXPECT_FALSE(r) << "the answer must come through the main-thread queue";
    EXPECT_TRUE(Pump([&] { return r.has_value(); }));
    // After a timeout the caller gets a default result and fails on its own checks, where reading
    // an empty optional would be undefined.
    return r.value_or(StorageUrlResult{});
  }
  std::shared_ptr<BundleDownload> Download(CloudStorage& s, const std::string& url,
                                           std::vector<float>* progress = nullptr) {
    auto d = s.DownloadBundle(url);
    EXPECT_TRUE(Pump([&] {
      // Sampled before the done check, so the pass that ends the wait adds a sample too; that is
      // why the last one can be expected to be 1.
      if (progress) progress->push_back(d->downloadProgress());
      return d->isDone();
    }));
    return d;
  }

  // Declared before the workers because members are destroyed in reverse order: the workers must
  // be gone before the queue they were built with.
  MainThreadQueue queue;
  WorkerExecutor workers{queue, 2};
  TempDir content;
  TempDir cache;
  LogRecorder log;
};

TEST_F(CloudStorageTest, EmbeddedLookupGivesFileUrlsAndRefusesMissingAndUnsafePaths) {
  WriteFile(content.path() / "TESTING/android/zql12", EpisodeBundle("zql12"));
  auto storage = Embedded();

  StorageUrlResult ok = Lookup(*storage, "TESTING/android/zql12");
  ASSERT_TRUE(ok.ok) << ok.error;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // third slash begins the absolute path after an empty host.
  EXPECT_EQ(ok.url.rfind("file:///", 0), 0u) << ok.url;
  std::filesystem::path back;
  ASSERT_TRUE(CloudStorage::FileUrlToPath(ok.url, back));
  // Compares the file behind the two paths, not their spelling, so a temporary folder reached
  // through a symbolic link still matches.
  EXPECT_TRUE(std::filesystem::equivalent(back, content.path() / "TESTING/android/zql12"));

  struct Case {
    const char* name;
    const char* path;
    StorageErrorCode code;
  };
  // The first two paths are well formed but name no file. The parent-part path would resolve to
  // the existing zql12, so its InvalidPath shows that the spelling alone is refused, before any
  // question of what is there.
  const Case cases[] = {
      {"no file", "TESTING/android/zql13", StorageErrorCode::ObjectNotFound},
      {"a folder", "TESTING/android", StorageErrorCode::ObjectNotFound},
      {"parent part", "TESTING/../TESTING/android/zql12", StorageErrorCode::InvalidPath},
      {"absolute", "/etc/passwd", StorageErrorCode::InvalidPath},
      {"empty", "", StorageErrorCode::InvalidPath},
  };
  for (const Case& c : cases) {
    StorageUrlResult r = Lookup(*storage, c.path);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.code, c.code) << c.name;
  }
}

TEST_F(CloudStorageTest, FileDownloadsStayInsideTheContentFolder) {
  WriteFile(content.path() / "PUBLISHED/android/menuinfo", MenuBundle());
  // Holds a valid menu bundle, so a refusal can come only from where the file lies, not from its
  // contents.
  TempDir elsewhere;
  WriteFile(elsewhere.path() / "menuinfo", MenuBundle());
  auto storage = Embedded();

  auto ok = Download(*storage,
                     CloudStorage::PathToFileUrl(content.path() / "PUBLISHED/android/menuinfo"));
  EXPECT_EQ(ok->result(), TransferResult::Success) << ok->error();
  EXPECT_EQ(ok->downloadProgress(), 1.0f);
  ASSERT_NE(ok->TakeBundle(), nullptr);

  // The second URL climbs three levels from PUBLISHED/android: to PUBLISHED, to the content
  // folder, then to its parent, and goes down into the other temporary folder. The last two fail
  // on a foreign host and on the scheme.
  for (const std::string& url :
       {CloudStorage::PathToFileUrl(elsewhere.path() / "menuinfo"),
        CloudStorage::PathToFileUrl(content.path() / "PUBLISHED/android/../../../" /
                                    elsewhere.path().filename() / "menuinfo"),
        std::string("file://otherhost/etc/passwd"), std::string("ftp://127.0.0.1/x")}) {
    auto d = Download(*storage, url);
    EXPECT_NE(d->result(), TransferResult::Success) << url;
    EXPECT_EQ(d->TakeBundle(), nullptr) << url;
  }
}

// A bundle's images are checked without decoding them: the zip entry's CRC-32 as it is read,
// and the PNG's header and chunks. What damage lies inside a picture's image data is the
// reader's to find when it shows it.
TEST_F(CloudStorageTest, UntrustedBundlesAreRefusedWithTheirReason) {
  const std::string good = EpisodeBundle("vlm1");
  const std::string png = ReadFixture("bundles/art/60001.png");
  // The name vlm1 fits the path the cases are written to, so the pictures are the one thing that
  // varies between these bundles.
  auto bundleOf = [](const std::vector<std::pair<int, std::string>>& images) {
    ContentBundleWriter w("episode", "vlm1", "story");
    w.SetAsset(FixtureEpisodeAsset());
    for (const auto& [id, bytes] : images) EXPECT_TRUE(w.AddImage(id, bytes));
    std::string out;
    EXPECT_TRUE(w.WriteToMemory(out));
    return out;
  };
  // One byte of a stored picture changed inside the archive: its entry's CRC-32 no longer holds.
  std::string damagedEntry = bundleOf({{60001, png}});
  {
    // A PNG opens with an 8-byte signature and a 25-byte IHDR chunk, so byte 33 is where the next
    // chunk starts. The picture's bytes can be found in the archive because the entry is stored
    // uncompressed.
    const size_t at = damagedEntry.find(png.substr(33, 24));
    ASSERT_NE(at, std::string::npos);
    // XOR with a nonzero value is certain to change the byte, and the archive keeps its size and
    // layout.
    damagedEntry[at + 10] = static_cast<char>(damagedEntry[at + 10] ^ 0x5a);
  }
  std::vector<std::pair<int, std::string>> many;
  // The last 12 bytes are the empty IEND chunk. Pictures 9 and 11 both lose it while the expected
  // reason names 9, so the report must be the lowest damaged id whatever order the checks finish
  // in.
  for (int id = 1; id <= 12; ++id)
    many.emplace_back(id, id == 9 || id == 11 ? png.substr(0, png.size() - 12) : png);
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // The picture with no image data joins the first 33 bytes to the last 12: signature, IHDR and
  // IEND are whole, and just the IDAT chunks are absent. The good bundle cut in half loses the zip
  // directory, which sits at the end of an archive.
  const Case cases[] = {
      {"a picture cut short among many", bundleOf(many), "image 9 is cut short"},
      {"a damaged entry", damagedEntry, "CRC error"},
      {"a picture with no image data",
       bundleOf({{60001, png.substr(0, 33) + png.substr(png.size() - 12)}}),
       "image 60001 has no image data"},
      {"truncated", good.substr(0, good.size() / 2), "not a readable zip archive"},
      {"not a zip", std::string(4096, 'x'), "not a readable zip archive"},
      {"image above the size bound", bundleOf({{60001, PngWithHeader(20000, 20000)}}),
       "declares 20000 x 20000 pixels"},
  };
  auto storage = Embedded();
  for (const Case& c : cases) {
    // One storage serves all the cases from the same path, so each download has to read the file
    // as it is now.
    WriteFile(content.path() / "TESTING/android/vlm1", c.bytes);
    auto d =
        Download(*storage, CloudStorage::PathToFileUrl(content.path() / "TESTING/android/vlm1"));
    // The bytes did arrive in each case, so the outcome is the same and the reason text is what
    // tells the cases apart.
    EXPECT_EQ(d->result(), TransferResult::DataProcessingError) << c.name;
    EXPECT_NE(d->error().find(c.reason), std::string::npos) << c.name << ": " << d->error();
    EXPECT_EQ(d->TakeBundle(), nullptr) << c.name;
  }

  // Whole chunks whose image data does not inflate, or whose checksum is wrong: the bundle is
  // handed over with the picture's bytes as they are.
  std::string badChecksum = png;
  {
    // A PNG chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte CRC. The
    // length therefore starts 4 bytes before the type found here.
    const size_t idat = badChecksum.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    const auto* n = reinterpret_cast<const uint8_t*>(badChecksum.data() + idat - 4);
    const size_t length = (size_t{n[0]} << 24) | (size_t{n[1]} << 16) | (size_t{n[2]} << 8) | n[3];
    // Skips the type and the data to reach the first CRC byte: with a length of 100 that is 104
    // past the type's start. The image data itself stays intact.
    badChecksum[idat + 4 + length] = static_cast<char>(badChecksum[idat + 4 + length] ^ 0x5a);
  }
  // These pictures are altered before packing, so the zip entry's CRC-32 is computed over the
  // altered bytes and holds, unlike that of the damaged entry above.
  for (const std::string& picture : {badChecksum, PngWithHeader(4, 4)}) {
    WriteFile(content.path() / "TESTING/android/vlm1", bundleOf({{60001, picture}}));
    auto d =
        Download(*storage, CloudStorage::PathToFileUrl(content.path() / "TESTING/android/vlm1"));
    EXPECT_EQ(d->result(), TransferResult::Success) << d->error();
    EXPECT_NE(d->TakeBundle(), nullptr);
    const std::vector<CheckedImage> images = d->TakeImages();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(std::string(images[0].png.begin(), images[0].png.end()), picture);
  }
}

TEST_F(CloudStorageTest, HttpDownloadReportsProgressAndIsCachedUntilCleared) {
  const std::string bundle = EpisodeBundle("vlm2");
  // Atomic because the handler runs on a server thread while the test reads the count.
  std::atomic<int> served{0};
  LocalHttpServer http;
  http.server().Get("/TESTING/android/vlm2", [&](const httplib::Request& req,
                                                 httplib::Response& res) {
    // httplib sends HEAD requests to Get handlers as well; leaving them out makes this a count of
    // body transfers.
    if (req.method != "HEAD") ++served;
    // Small pieces with pauses, so the transfer is seen in flight.
    res.set_content_provider(bundle.size(), "application/octet-stream",
                             [&](size_t offset, size_t length, httplib::DataSink& sink) {
                               std::this_thread::sleep_for(std::chrono::milliseconds(3));
                               // The provider is called again with a higher offset until the whole
                               // size is sent: 1000 bytes would go out as 256, 256, 256 and 232.
                               sink.write(bundle.data() + offset, std::min<size_t>(length, 256));
                               return true;
                             });
  });
  http.Start();
  auto storage = Remote(http.BaseUrl());

  StorageUrlResult url = Lookup(*storage, "TESTING/android/vlm2");
  ASSERT_TRUE(url.ok) << url.error;
  EXPECT_EQ(url.url, http.BaseUrl() + "/TESTING/android/vlm2");
  EXPECT_EQ(Lookup(*storage, "TESTING/android/vlm9").code, StorageErrorCode::ObjectNotFound);

  std::vector<float> progress;
  auto d = Download(*storage, url.url, &progress);
  ASSERT_EQ(d->result(), TransferResult::Success) << d->error();
  EXPECT_FALSE(d->fromCache());
  EXPECT_EQ(d->bytesReceived(), bundle.size());
  ASSERT_NE(d->TakeBundle(), nullptr);
  EXPECT_EQ(progress.front(), 0.0f);
  EXPECT_EQ(progress.back(), 1.0f);
  // Equal neighbours count as sorted, which matters because sampling about every millisecond often
  // sees the same value twice.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](float p) { return p > 0 && p < 1; }))
      << "no progress was seen between 0 and 1: " << ::testing::PrintToString(progress);
  workers.WaitIdle();  // the cache entry is written after the hand-over
  EXPECT_EQ(storage->CachedBundleCount(), 1);

  auto again = Download(*storage, url.url);
  EXPECT_EQ(again->result(), TransferResult::Success);
  EXPECT_TRUE(again->fromCache());
  // Still one, so the second download reached its end without asking the host for the body.
  EXPECT_EQ(served, 1);

  EXPECT_TRUE(storage->ClearCache());
  EXPECT_EQ(storage->CachedBundleCount(), 0);
  auto fresh = Download(*storage, url.url);
  EXPECT_EQ(fresh->result(), TransferResult::Success);
  EXPECT_FALSE(fresh->fromCache());
  EXPECT_EQ(served, 2);

  // A clear while a finished download is still being kept wins: nothing stale survives it.
  auto raced = storage->DownloadBundle(url.url);
  EXPECT_TRUE(storage->ClearCache());
  ASSERT_TRUE(Pump([&] { return raced->isDone(); }));
  // Lets a late cache write land before the count is taken; without the wait, zero could merely
  // mean that the write had not happened yet.
  workers.WaitIdle();
  EXPECT_EQ(raced->result(), TransferResult::Success);
  EXPECT_EQ(storage->CachedBundleCount(), 0);
}

TEST_F(CloudStorageTest, HttpFailuresEndWithTheirOutcomeAndLeaveNoCacheEntry) {
  const std::string bundle = EpisodeBundle("vlm3");
  LocalHttpServer http;
  auto& s = http.server();
  s.Get("/error", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("boom", "text/plain");
  });
  s.Get("/stall", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(bundle.size(), "application/octet-stream",
                             [&](size_t offset, size_t, httplib::DataSink& sink) {
                               // The second call sleeps 4 seconds against a stall limit of 1, so
                               // the client gives up while the connection is still open.
                               if (offset > 0) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(4000));
                                 return false;
                               }
                               sink.write(bundle.data(), 1024);
                               return true;
                             });
  });
  s.Get("/drop", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(bundle.size(), "application/octet-stream",
                             [&](size_t offset, size_t, httplib::DataSink& sink) {
                               // Half the bundle was sent under a header that promised the full
                               // size, so the client knows that bytes are owed.
                               if (offset > 0) return false;  // closes the connection
                               sink.write(bundle.data(), bundle.size() / 2);
                               return true;
                             });
  });
  s.Get("/junk", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(5000, 'j'), "application/octet-stream");
  });
  s.Get("/big", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(bundle, "application/octet-stream");
  });
  http.Start();
  auto storage = Remote(http.BaseUrl(), /*stall=*/1);
  // One byte under the bundle's size, the smallest overrun there is. The bundle is otherwise
  // valid, so the bound alone can refuse it.
  auto bounded = Remote(http.BaseUrl(), /*stall=*/1, /*maxBytes=*/bundle.size() - 1);

  struct Case {
    const char* path;
    CloudStorage* storage;
    TransferResult result;
    const char* reason;
  };
  const Case cases[] = {
      {"/error", storage.get(), TransferResult::ProtocolError, "500"},
      {"/stall", storage.get(), TransferResult::ConnectionError, "stalled"},
      {"/drop", storage.get(), TransferResult::ConnectionError, "remaining"},
      {"/junk", storage.get(), TransferResult::DataProcessingError, "not a readable zip archive"},
      {"/big", bounded.get(), TransferResult::DataProcessingError, "larger than the bound"},
  };
  for (const Case& c : cases) {
    auto d = Download(*c.storage, http.BaseUrl() + c.path);
    EXPECT_EQ(d->result(), c.result)
        << c.path << ": " << TransferResultName(d->result()) << " " << d->error();
    EXPECT_FALSE(d->error().empty()) << c.path;
    EXPECT_NE(d->error().find(c.reason), std::string::npos) << c.path << ": " << d->error();
    EXPECT_EQ(d->TakeBundle(), nullptr) << c.path;
  }
  workers.WaitIdle();
  EXPECT_EQ(storage->CachedBundleCount(), 0);

  // A host nobody listens on: the lookup reports the storage unavailable.
  http.Stop();
  StorageUrlResult down = Lookup(*storage, "TESTING/android/vlm3");
  EXPECT_FALSE(down.ok);
  EXPECT_EQ(down.code, StorageErrorCode::Unavailable);
}

TEST_F(CloudStorageTest, CredentialsInTheStorageUrlNeverReachTheUrlsItHandsOut) {
  const std::string bundle = MenuBundle();
  LocalHttpServer http;
  http.server().Get("/PUBLISHED/android/menuinfo",
                    [&](const httplib::Request& req, httplib::Response& res) {
                      // "reader:s3cret" in base64
                      if (req.get_header_value("Authorization") != "Basic cmVhZGVyOnMzY3JldA==") {
                        // Lookups and downloads both meet this answer unless they carry the
                        // header.
                        res.status = 401;
                        return;
                      }
                      res.set_content(bundle, "application/octet-stream");
                    });
  http.Start();
  const std::string base = http.BaseUrl();
  auto storage = Remote("http://reader:s3cret@" + base.substr(std::string("http://").size()));

  StorageUrlResult url = Lookup(*storage, "PUBLISHED/android/menuinfo");
  ASSERT_TRUE(url.ok) << url.error;
  // The expected URL is built from the base without user and password, so equality proves they
  // were taken out.
  EXPECT_EQ(url.url, base + "/PUBLISHED/android/menuinfo");
  // The URL passed in has no credentials, yet the host demands them: the storage must add them to
  // the request itself.
  auto d = Download(*storage, url.url);
  EXPECT_EQ(d->result(), TransferResult::Success) << d->error();
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("s3cret"), std::string::npos);

  auto anonymous = Remote(base);
  // The first storage may still be writing its cache entry. Clearing before that write ends would
  // leave the bundle there, and the anonymous download could succeed from the cache.
  workers.WaitIdle();
  anonymous->ClearCache();  // the same cache folder holds the bundle fetched above
  EXPECT_EQ(Lookup(*anonymous, "PUBLISHED/android/menuinfo").code, StorageErrorCode::Unavailable);
  EXPECT_EQ(Download(*anonymous, url.url)->result(), TransferResult::ProtocolError);
}

TEST_F(CloudStorageTest, DroppingTheHandleAbortsATransferInFlight) {
  LocalHttpServer http;
  std::atomic<bool> aborted{false};
  http.server().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(1 << 20, "application/octet-stream",
                             [&](size_t, size_t, httplib::DataSink& sink) {
                               // One byte per 20 ms would take over five hours for 1 MiB, so the
                               // transfer cannot end by itself during the test.
                               std::this_thread::sleep_for(std::chrono::milliseconds(20));
                               // Writing fails once the client has closed the connection;
                               // returning false then ends the response.
                               if (!sink.write("x", 1)) aborted = true;
                               return !aborted.load();
                             });
  });
  http.Start();
  auto storage = Remote(http.BaseUrl());
  auto d = storage->DownloadBundle(http.BaseUrl() + "/slow");
  bool done = false;
  d->SetOnDone([&] { done = true; });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  d->Abort();
  // Nothing has been drained since the abort, so the handle must settle inside the call.
  EXPECT_TRUE(d->isDone());
  EXPECT_EQ(d->result(), TransferResult::ConnectionError);
  d.reset();
  workers.WaitIdle();  // the worker gave up the transfer
  // Delivers whatever the worker posted before it went idle, so the check below also covers a late
  // completion.
  queue.Drain();
  EXPECT_FALSE(done);
  EXPECT_EQ(storage->CachedBundleCount(), 0);
}

}  // namespace
}  // namespace ink::test
