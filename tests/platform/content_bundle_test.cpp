#include "platform/content_bundle.h"

#include <zip.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_paths.h"

namespace ink {
namespace {

std::string FakePng(int seed, size_t size) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::mt19937 random(seed);
  while (png.size() < size) png.push_back(static_cast<char>(random() & 0xff));
  return png;
}

const char* kAsset = R"({"storyID":"VLM","episode_json":"{\"elements\":[]}"})";

std::string GoodBundle() {
  ContentBundleWriter writer("episode", "vlm3", "story");
  writer.SetAsset(kAsset);
  EXPECT_TRUE(writer.AddImage(60001, FakePng(1, 3000)));
  EXPECT_TRUE(writer.AddImage(15033, FakePng(2, 10)));
  EXPECT_TRUE(writer.AddImage(0, FakePng(3, 70000)));
  std::string bytes;
  EXPECT_TRUE(writer.WriteToMemory(bytes));
  return bytes;
}

TEST(ContentBundleTest, PackThenReadGivesBackEveryByte) {
  const std::vector<std::pair<int, std::string>> images = {
      {60001, FakePng(1, 3000)}, {15033, FakePng(2, 10)}, {0, FakePng(3, 70000)}};
  ContentBundleWriter writer("episode", "vlm3", "story");
  writer.SetAsset(kAsset);
  for (const auto& [id, png] : images) ASSERT_TRUE(writer.AddImage(id, png));
  test::TempDir dir;
  const auto path = dir.path() / "TESTING" / "android" / "vlm3";
  std::string error;
  ASSERT_TRUE(writer.WriteToFile(path, &error)) << error;

  std::string memoryBytes;
  ASSERT_TRUE(writer.WriteToMemory(memoryBytes));
  auto fromFile = ContentBundle::OpenFile(path, &error);
  ASSERT_TRUE(fromFile) << error;
  auto fromMemory = ContentBundle::OpenMemory(memoryBytes, &error);
  ASSERT_TRUE(fromMemory) << error;

  for (const ContentBundle* bundle : {fromFile.get(), fromMemory.get()}) {
    const BundleManifest& m = bundle->Manifest();
    EXPECT_EQ(m.kind, "episode");
    EXPECT_EQ(m.name, "vlm3");
    EXPECT_EQ(m.asset, "story");
    // The order added is the import order.
    EXPECT_EQ(m.images, (std::vector<int>{60001, 15033, 0}));
    std::string asset;
    ASSERT_TRUE(bundle->LoadAsset("story", asset, &error)) << error;
    EXPECT_EQ(asset, kAsset);
    for (const auto& [id, png] : images) {
      std::string got;
      ASSERT_TRUE(bundle->LoadImage(id, got, &error)) << error;
      EXPECT_EQ(got, png) << id;
    }
    std::string byName;
    ASSERT_TRUE(bundle->LoadImage(std::string_view("15033"), byName));
    EXPECT_EQ(byName, images[1].second);
    // Unknown names and ids are errors, not crashes.
    EXPECT_FALSE(bundle->LoadAsset("menuinfo", asset, &error));
    EXPECT_FALSE(bundle->LoadImage(99, byName, &error));
    EXPECT_FALSE(bundle->LoadImage(std::string_view("015033"), byName, &error));
    EXPECT_FALSE(bundle->LoadImage(std::string_view("../15033"), byName, &error));
  }
}

TEST(ContentBundleTest, RebuildIsByteIdentical) {
  // The timestamp is fixed in DOS form, so the time zone must not leak in either.
  std::string first = GoodBundle();
  const char* oldTz = getenv("TZ");
  std::string saved = oldTz ? oldTz : "";
  setenv("TZ", "Pacific/Kiritimati", 1);
  tzset();
  std::string second = GoodBundle();
  if (oldTz)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  EXPECT_EQ(first, second);
}

TEST(ContentBundleTest, WriterRefusesBadImagesAndNames) {
  ContentBundleWriter writer("episode", "vlm3", "story");
  EXPECT_TRUE(writer.AddImage(5, FakePng(1, 20)));
  EXPECT_FALSE(writer.AddImage(5, FakePng(2, 20)));
  EXPECT_FALSE(writer.AddImage(-1, FakePng(3, 20)));
  EXPECT_FALSE(writer.AddImage(6, "GIF89a not a png"));
  EXPECT_EQ(writer.ImageIds(), std::vector<int>{5});

  ContentBundleWriter escaping("episode", "../vlm3", "story");
  std::string bytes, error;
  EXPECT_FALSE(escaping.WriteToMemory(bytes, &error));
}

// Builds an archive entry by entry with libzip, the way a hostile or broken bundle could be.
struct RawEntry {
  std::string name;
  std::string data;
  zip_uint32_t unixMode = S_IFREG | 0644;
};

std::string Manifest(const std::string& images = "[]") {
  return R"({"format":"inkvale-bundle","formatVersion":1,"kind":"episode","name":"vlm1",)"
         R"("asset":"story","images":)" +
         images + "}";
}

std::string RawZip(const std::vector<RawEntry>& entries) {
  if (entries.empty()) return {};  // libzip writes no archive at all without entries
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &ze);
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &ze);
  zip_source_keep(target);
  for (const auto& e : entries) {
    zip_source_t* s = zip_source_buffer(archive, e.data.data(), e.data.size(), 0);
    zip_int64_t i = zip_file_add(archive, e.name.c_str(), s, 0);
    EXPECT_GE(i, 0) << e.name;
    zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, e.unixMode << 16);
  }
  EXPECT_EQ(zip_close(archive), 0);
  zip_source_open(target);
  zip_source_seek(target, 0, SEEK_END);
  std::string bytes(zip_source_tell(target), '\0');
  zip_source_seek(target, 0, SEEK_SET);
  zip_source_read(target, bytes.data(), bytes.size());
  zip_source_close(target);
  zip_source_free(target);
  zip_error_fini(&ze);
  return bytes;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

struct BadCase {
  const char* label;
  std::function<std::string()> make;
  BundleLimits limits;
  const char* expected;  // part of the error text
};

BundleLimits SmallEntries() {
  BundleLimits l;
  l.maxEntryBytes = 1000;
  return l;
}
BundleLimits FewEntries() {
  BundleLimits l;
  l.maxEntries = 3;
  return l;
}

TEST(ContentBundleTest, RefusesBadBundlesWithTheirError) {
  const std::string asset = "{}";
  const std::vector<BadCase> cases = {
      {"dot-dot entry",
       [&] {
         return RawZip({{"manifest.json", Manifest()},
                        {"story.json", asset},
                        {"../evil.png", FakePng(1, 10)}});
       },
       {},
       "contains \"..\""},
      {"dot-dot deeper",
       [&] {
         return RawZip({{"manifest.json", Manifest()}, {"a/../../x", "x"}});
       },
       {},
       "contains \"..\""},
      {"absolute path",
       [&] {
         return RawZip({{"manifest.json", Manifest()}, {"/etc/passwd", "x"}});
       },
       {},
       "absolute path"},
      {"symlink entry",
       [&] {
         return RawZip({{"manifest.json", Manifest()},
                        {"story.json", asset},
                        {"60001.png", "/etc/passwd", S_IFLNK | 0777}});
       },
       {},
       "is a link"},
      {"oversized entry",
       [&] {
         return RawZip({{"manifest.json", Manifest("[1]")},
                        {"story.json", asset},
                        {"1.png", FakePng(1, 5000)}});
       },
       SmallEntries(), "too large"},
      {"too many entries",
       [&] {
         return RawZip({{"manifest.json", Manifest("[1,2,3]")},
                        {"story.json", asset},
                        {"1.png", FakePng(1, 9)},
                        {"2.png", FakePng(2, 9)},
                        {"3.png", FakePng(3, 9)}});
       },
       FewEntries(), "too many entries"},
      {"missing manifest",
       [&] {
         return RawZip({{"story.json", asset}});
       },
       {},
       "no manifest.json"},
      {"malformed manifest",
       [&] {
         return RawZip(
             {{"manifest.json", "{\"format\": \"inkvale-bundle\","}, {"story.json", asset}});
       },
       {},
       "manifest.json is malformed"},
      {"manifest with an overflowing number",
       [&] {
         return RawZip({{"manifest.json", R"({"format":"inkvale-bundle","formatVersion":1e300,)"
                                          R"("kind":"episode","name":"a","asset":"story"})"},
                        {"story.json", asset}});
       },
       {},
       "malformed"},
      {"foreign manifest",
       [&] {
         return RawZip(
             {{"manifest.json",
               R"({"format":"x","formatVersion":1,"kind":"episode","name":"a","asset":"story"})"}});
       },
       {},
       "not a bundle manifest"},
      {"newer format",
       [&] {
         std::string m = Manifest();
         ReplaceAll(m, "\"formatVersion\":1", "\"formatVersion\":2");
         return RawZip({{"manifest.json", m}, {"story.json", asset}});
       },
       {},
       "format version 2"},
      {"missing asset",
       [&] {
         return RawZip({{"manifest.json", Manifest()}});
       },
       {},
       "asset \"story\" is missing"},
      {"listed image without entry",
       [&] {
         return RawZip({{"manifest.json", Manifest("[60001]")}, {"story.json", asset}});
       },
       {},
       "has no entry \"60001.png\""},
      {"unlisted entry",
       [&] {
         return RawZip({{"manifest.json", Manifest()}, {"story.json", asset}, {"extra.bin", "x"}});
       },
       {},
       "not listed"},
      {"entry named twice",
       [&] {
         std::string z = RawZip({{"manifest.json", Manifest("[11111]")},
                                 {"story.json", asset},
                                 {"11111.png", FakePng(1, 9)},
                                 {"22222.png", FakePng(2, 9)}});
         ReplaceAll(z, "22222.png", "11111.png");
         return z;
       },
       {},
       "appears twice"},
      {"truncated zip",
       [&] {
         std::string z = GoodBundle();
         z.resize(z.size() / 2);
         return z;
       },
       {},
       "not a readable zip archive"},
      {"not a zip at all", [] { return std::string("hello"); }, {}, "not a readable zip archive"},
      {"empty download", [] { return std::string(); }, {}, "the download is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string error;
    auto bundle = ContentBundle::OpenMemory(c.make(), &error, c.limits);
    EXPECT_FALSE(bundle);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST(ContentBundleTest, DamagedImageDataIsAnErrorWhenRead) {
  // The central directory survives, so the bundle opens; the damage shows on reading the image.
  std::string png = FakePng(7, 4000);
  ContentBundleWriter writer("episode", "vlm1", "story");
  writer.SetAsset("{}");
  ASSERT_TRUE(writer.AddImage(1, png));
  std::string bytes;
  ASSERT_TRUE(writer.WriteToMemory(bytes));
  size_t at = bytes.find(png.substr(100, 32));
  ASSERT_NE(at, std::string::npos);
  bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);

  std::string error;
  auto bundle = ContentBundle::OpenMemory(bytes, &error);
  ASSERT_TRUE(bundle) << error;
  std::string got;
  EXPECT_FALSE(bundle->LoadImage(1, got, &error));
  EXPECT_NE(error.find("cannot read entry \"1.png\""), std::string::npos) << error;
}

TEST(ContentBundleTest, AssetThatIsNotJsonIsAnErrorWhenLoaded) {
  std::string error, json;
  auto bundle = ContentBundle::OpenMemory(
      RawZip({{"manifest.json", Manifest()}, {"story.json", "{\"a\": [1, 2"}}), &error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_FALSE(bundle->LoadAsset("story", json, &error));
  EXPECT_NE(error.find("not a JSON object"), std::string::npos) << error;
}

// Reading a bundle that was damaged on the way: whatever the bytes, the reader answers with a
// bundle or an error, and a bundle it opens gives each entry or an error.
// True when the bundle opened.
bool ReadEverything(const std::string& bytes, const BundleLimits& limits = {}) {
  std::string error;
  auto bundle = ContentBundle::OpenMemory(bytes, &error, limits);
  if (!bundle) {
    EXPECT_FALSE(error.empty());
    return false;
  }
  std::string data;
  if (bundle->LoadAsset(bundle->Manifest().asset, data, &error)) {
    EXPECT_TRUE(nlohmann::json::parse(data, nullptr, false).is_object());
  }
  for (int id : bundle->Manifest().images) {
    EXPECT_TRUE(bundle->HasImage(id));
    if (bundle->LoadImage(id, data, &error)) {
      EXPECT_EQ(data.rfind("\x89PNG", 0), 0u);
    }
  }
  for (const char* name : {"../manifest", "manifest", "", "60001", "-1", "story"}) {
    (void)bundle->LoadImage(std::string_view(name), data, &error);
  }
  (void)bundle->LoadAsset("../story", data, &error);
  return true;
}

TEST(ContentBundleTest, DamagedBundlesGiveABundleOrAnError) {
  const std::string good = GoodBundle();
  std::mt19937 random(4242);
  const auto below = [&](size_t n) { return n == 0 ? size_t{0} : random() % n; };
  int opened = 0;
  for (int round = 0; round < 600; ++round) {
    std::string bytes = good;
    switch (round % 4) {
      case 0:  // bit flips anywhere
        for (int k = 0; k < 1 + static_cast<int>(below(6)); ++k) {
          bytes[below(bytes.size())] ^= static_cast<char>(1 << below(8));
        }
        break;
      case 1:  // the download stops short
        bytes.resize(below(bytes.size()));
        break;
      case 2:  // the central directory and end record, where sizes and offsets live
        for (int k = 0; k < 1 + static_cast<int>(below(4)); ++k) {
          const size_t tail = std::min<size_t>(bytes.size(), 200);
          bytes[bytes.size() - 1 - below(tail)] = static_cast<char>(random());
        }
        break;
      default:  // a run of bytes is overwritten
        for (size_t at = below(bytes.size()), k = 0; k < 16 && at < bytes.size(); ++k, ++at) {
          bytes[at] = static_cast<char>(random());
        }
        break;
    }
    SCOPED_TRACE(round);
    EXPECT_NO_THROW(opened += ReadEverything(bytes));
    EXPECT_NO_THROW(ReadEverything(bytes, SmallEntries()));
  }
  EXPECT_GT(opened, 30);  // damage inside image data leaves the bundle readable
}

TEST(ContentBundleTest, RandomEntryNamesAreRefusedUnlessTheManifestListsThem) {
  const char* const kNames[] = {
      "manifest.json",   "story.json",     "60001.png",  "060001.png",  "-1.png",        "+5.png",
      "99999999999.png", "60001.PNG",      "60001.png/", "./60001.png", "a/../b",        "..",
      "..\\x",           "\\evil",         "C:x",        "/etc/passwd", "dir/",          "x\x01y",
      "\xFF\xFE.png",    "story.json.png", " 60001.png", "60001 .png",  "manifest.json/"};
  std::mt19937 random(99);
  int opened = 0;
  for (int round = 0; round < 200; ++round) {
    std::vector<RawEntry> entries;
    const size_t count = random() % 3;
    if (round % 2 == 0) {
      entries.push_back({"manifest.json", Manifest()});
      entries.push_back({"story.json", "{}"});
    }
    for (size_t k = 0; k < count; ++k) {
      RawEntry e;
      e.name = kNames[random() % std::size(kNames)];
      e.data = e.name == "manifest.json" ? Manifest()
               : random() % 2            ? FakePng(static_cast<int>(k), 20)
                                         : std::string("{}");
      if (random() % 8 == 0) e.unixMode = S_IFLNK | 0777;
      bool repeated = false;
      for (const auto& other : entries) repeated = repeated || other.name == e.name;
      if (!repeated) entries.push_back(std::move(e));
    }
    const std::string bytes = RawZip(entries);
    std::string error;
    auto bundle = ContentBundle::OpenMemory(bytes, &error);
    SCOPED_TRACE(round);
    // With the manifest listing no images, only the manifest and its asset may be present.
    if (bundle) {
      ++opened;
      for (const auto& e : entries) {
        EXPECT_TRUE(e.name == "manifest.json" || e.name == "story.json") << e.name;
      }
    } else {
      EXPECT_FALSE(error.empty());
    }
    EXPECT_NO_THROW(ReadEverything(bytes));
  }
  EXPECT_GT(opened, 5);
}

TEST(ContentBundleTest, MissingFileIsAnError) {
  test::TempDir dir;
  std::string error;
  EXPECT_FALSE(ContentBundle::OpenFile(dir.path() / "nothing", &error));
  EXPECT_NE(error.find("no such file"), std::string::npos);
  EXPECT_FALSE(ContentBundle::OpenFile(dir.path(), &error));
}

}  // namespace
}  // namespace ink
