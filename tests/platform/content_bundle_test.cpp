/*
 * Checks that bundles, which are zip archives with a manifest, one JSON asset and PNG images, come
 * back byte for byte, and that damaged or oversized ones are refused with an error text.
 * Well-formed bundles come from the bundle writer, while malformed ones are assembled directly
 * with libzip or by changing finished bytes. The tests separate two stages: opening checks the
 * archive's structure and manifest, and loading checks the content of one entry. Random damage
 * uses fixed seeds, so a failing round can be repeated.
 */
#include "platform/content_bundle.h"
#include "support/raw_zip.h"

#include <zip.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_paths.h"

namespace ink {
namespace {

using test::ManyEmptyEntries;
using test::Patch;
using test::Put;

// A PNG header (signature and IHDR chunk) declaring width x height, then noise.
std::string PngHeader(uint32_t width, uint32_t height) {
  // The length is given because the text contains zero bytes, where a plain string literal would
  // stop. The 16 bytes are the eight-byte signature, the chunk length 13 and the chunk name.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (uint32_t v : {width, height}) {
    // PNG stores integers with the highest byte first: a width of 1242 becomes 00 00 04 DA.
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<char>(v >> shift));
  }
  // Five bytes complete the header chunk and four zeros stand where its CRC goes, so the whole
  // header is 16 + 8 + 9 = 33 bytes.
  png += std::string("\x08\x06\0\0\0\0\0\0\0", 9);  // RGBA, 8 bits; the CRC is not checked
  return png;
}

// A 2 x 3 header padded with noise; the same seed gives the same bytes. The size is a minimum only
// above 33: asking for 10 bytes still returns the complete 33-byte header.
std::string FakePng(int seed, size_t size) {
  std::string png = PngHeader(2, 3);
  std::mt19937 random(seed);
  while (png.size() < size) png.push_back(static_cast<char>(random() & 0xff));
  return png;
}

// The inner documents are stored as strings of escaped JSON, not as nested objects.
const char* kAsset =
    R"({"storyID":"VLM","episode_json":"{\"elements\":[]}","character_json":"{}"})";

// The ids are deliberately out of numeric order and include zero, and the image sizes range from
// the bare padding case to tens of kilobytes. The damage tests rely on most of these bytes being
// image data.
std::string GoodBundle() {
  ContentBundleWriter writer("episode", "vlm3", "story");
  writer.SetAsset(kAsset);
  EXPECT_TRUE(writer.AddImage(60001, FakePng(1, 3000)));
  EXPECT_TRUE(writer.AddImage(15033, FakePng(2, 40)));
  EXPECT_TRUE(writer.AddImage(0, FakePng(3, 70000)));
  std::string bytes;
  EXPECT_TRUE(writer.WriteToMemory(bytes));
  return bytes;
}

TEST(ContentBundleTest, PackThenReadGivesBackEveryByte) {
  const std::vector<std::pair<int, std::string>> images = {
      {60001, FakePng(1, 3000)}, {15033, FakePng(2, 40)}, {0, FakePng(3, 70000)}};
  ContentBundleWriter writer("episode", "vlm3", "story");
  writer.SetAsset(kAsset);
  for (const auto& [id, png] : images) ASSERT_TRUE(writer.AddImage(id, png));
  test::TempDir dir;
  // None of these parent folders exists yet, so WriteToFile has to create them.
  const auto path = dir.path() / "TESTING" / "android" / "vlm3";
  std::string error;
  ASSERT_TRUE(writer.WriteToFile(path, &error)) << error;

  std::string memoryBytes;
  // Writing to a file must not use the writer up: the same writer produces the archive a second
  // time.
  ASSERT_TRUE(writer.WriteToMemory(memoryBytes));
  auto fromFile = ContentBundle::OpenFile(path, &error);
  ASSERT_TRUE(fromFile) << error;
  auto fromMemory = ContentBundle::OpenMemory(memoryBytes, &error);
  ASSERT_TRUE(fromMemory) << error;

  // Both ways of opening must give the same answers.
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
    // Names are matched exactly, so a leading zero does not find image 15033 even though the
    // number is equal.
    EXPECT_FALSE(bundle->LoadImage(std::string_view("015033"), byName, &error));
    EXPECT_FALSE(bundle->LoadImage(std::string_view("../15033"), byName, &error));
  }
}

TEST(ContentBundleTest, RebuildIsByteIdentical) {
  // The timestamp is fixed in DOS form, so the time zone must not leak in either.
  std::string first = GoodBundle();
  const char* oldTz = getenv("TZ");
  // Copied before setenv, which may invalidate the pointer from getenv.
  std::string saved = oldTz ? oldTz : "";
  // A zone 14 hours ahead of UTC, so a local time leaking into the archive would change its bytes.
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
  // Refused images leave no trace, and the refused duplicate did not add its id a second time.
  EXPECT_EQ(writer.ImageIds(), std::vector<int>{5});

  ContentBundleWriter escaping("episode", "../vlm3", "story");
  std::string bytes, error;
  EXPECT_FALSE(escaping.WriteToMemory(bytes, &error));
}

// Builds an archive entry by entry with libzip, the way a hostile or broken bundle could be.
struct RawEntry {
  std::string name;
  std::string data;
  // A regular file that its owner can write and others can read; cases with links replace the file
  // type bits.
  zip_uint32_t unixMode = S_IFREG | 0644;
};

// The images text is pasted in unchecked, so a caller can pass a list of ids or something
// malformed or deeply nested.
std::string Manifest(const std::string& images = "[]") {
  return R"({"format":"inkvale-bundle","formatVersion":1,"kind":"episode","name":"vlm1",)"
         R"("asset":"story","images":)" +
         images + "}";
}

// Goes around the bundle writer and its checks, adding the entries in the order given. The result
// is the finished archive as bytes.
std::string RawZip(const std::vector<RawEntry>& entries) {
  if (entries.empty()) return {};  // libzip writes no archive at all without entries
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &ze);
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &ze);
  // Closing the archive gives up its hold on the source, so an extra one is taken here to read the
  // bytes afterwards.
  zip_source_keep(target);
  for (const auto& e : entries) {
    // The final 0 leaves the data with the caller. libzip reads it only in zip_close, so the
    // entries must stay unchanged until then.
    zip_source_t* s = zip_source_buffer(archive, e.data.data(), e.data.size(), 0);
    zip_int64_t i = zip_file_add(archive, e.name.c_str(), s, 0);
    EXPECT_GE(i, 0) << e.name;
    // Unix modes sit in the upper 16 bits of the attributes: a link with mode 0777 is 0xA1FF,
    // stored as 0xA1FF0000.
    zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, e.unixMode << 16);
  }
  EXPECT_EQ(zip_close(archive), 0);
  zip_source_open(target);
  // The position at the end gives the archive's size, which the string needs before the read.
  zip_source_seek(target, 0, SEEK_END);
  std::string bytes(zip_source_tell(target), '\0');
  zip_source_seek(target, 0, SEEK_SET);
  zip_source_read(target, bytes.data(), bytes.size());
  zip_source_close(target);
  // Gives back the hold taken with zip_source_keep.
  zip_source_free(target);
  zip_error_fini(&ze);
  return bytes;
}

// The search goes on after the inserted text, so the replacement may contain the text it replaces,
// as when one kind key is turned into two. The searched text must not be empty, or the loop would
// keep inserting.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

// The archive comes from a function so that it is built when its case runs, under that case's
// trace label.
struct BadCase {
  const char* label;
  std::function<std::string()> make;
  BundleLimits limits;
  const char* expected;  // part of the error text
};

BundleLimits SmallEntries() {
  BundleLimits l;
  // Low enough that the 5000-byte image is refused, while the manifest and the short asset still
  // pass.
  l.maxEntryBytes = 1000;
  return l;
}
BundleLimits FewEntries() {
  BundleLimits l;
  // The case using this has five entries: the manifest, the asset and three images.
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
         // 1e300 is valid JSON but fits no integer type, so it must be refused before being
         // converted to a version number.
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
         // Only the version differs from a manifest that is otherwise accepted.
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
         // zip_file_add refuses a name that is already present, so the duplicate is made
         // afterwards. Both names have nine characters, so sizes and offsets stay right, and the
         // name changes in the local header as well as in the central directory.
         ReplaceAll(z, "22222.png", "11111.png");
         return z;
       },
       {},
       "appears twice"},
      {"truncated zip",
       [&] {
         std::string z = GoodBundle();
         // A zip keeps its directory and end record at the tail, so the first half alone has
         // neither.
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
    // Only a fragment of the text is compared, enough to show that the refusal came from the
    // intended check and not from an earlier one.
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
  // Finds the image's own bytes in the archive, which works only where they are stored without
  // compression; the assertion below stops the test if they are not. Position 100 lies in the
  // noise, beyond the 33-byte PNG header, so the header stays intact.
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
  // Opening does not parse the asset, so the cut-off JSON goes unnoticed until it is loaded.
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
    // A refusal must always say why.
    EXPECT_FALSE(error.empty());
    return false;
  }
  std::string data;
  if (bundle->LoadAsset(bundle->Manifest().asset, data, &error)) {
    // With exceptions turned off, a failed parse gives a discarded value, which is not an object.
    // An asset that loads must therefore be a complete JSON object.
    EXPECT_TRUE(nlohmann::json::parse(data, nullptr, false).is_object());
  }
  for (int id : bundle->Manifest().images) {
    // An opened bundle promises an entry for each listed image, though reading that entry may
    // still fail.
    EXPECT_TRUE(bundle->HasImage(id));
    if (bundle->LoadImage(id, data, &error)) {
      // Searching backwards from position 0 can match only at the start, so this tests the prefix.
      EXPECT_EQ(data.rfind("\x89PNG", 0), 0u);
    }
  }
  // The answers are ignored for these names: damage may have changed what the bundle holds, and
  // the point is only that asking does not throw or crash.
  for (const char* name : {"../manifest", "manifest", "", "60001", "-1", "story"}) {
    (void)bundle->LoadImage(std::string_view(name), data, &error);
  }
  (void)bundle->LoadAsset("../story", data, &error);
  return true;
}

TEST(ContentBundleTest, DamagedBundlesGiveABundleOrAnError) {
  const std::string good = GoodBundle();
  std::mt19937 random(4242);
  // An empty range gives 0, which avoids a remainder by zero.
  const auto below = [&](size_t n) { return n == 0 ? size_t{0} : random() % n; };
  int opened = 0;
  // The four kinds of damage take turns, 150 rounds each, starting from a fresh copy of the good
  // bundle.
  for (int round = 0; round < 600; ++round) {
    std::string bytes = good;
    switch (round % 4) {
      case 0:  // bit flips anywhere
        // The bound is drawn again on each pass, so there is at least one flip and at most six,
        // with small numbers more likely.
        for (int k = 0; k < 1 + static_cast<int>(below(6)); ++k) {
          // Flips a single bit, leaving the other seven of that byte as they were.
          bytes[below(bytes.size())] ^= static_cast<char>(1 << below(8));
        }
        break;
      case 1:  // the download stops short
        bytes.resize(below(bytes.size()));
        break;
      case 2:  // the central directory and end record, where sizes and offsets live
        for (int k = 0; k < 1 + static_cast<int>(below(4)); ++k) {
          // Counted back from the last byte, so the damage falls in the final 200 bytes.
          const size_t tail = std::min<size_t>(bytes.size(), 200);
          bytes[bytes.size() - 1 - below(tail)] = static_cast<char>(random());
        }
        break;
      default:  // a run of bytes is overwritten
        // Overwrites up to 16 bytes, fewer when the run reaches the end of the archive.
        for (size_t at = below(bytes.size()), k = 0; k < 16 && at < bytes.size(); ++k, ++at) {
          bytes[at] = static_cast<char>(random());
        }
        break;
    }
    SCOPED_TRACE(round);
    EXPECT_NO_THROW(opened += ReadEverything(bytes));
    // The second reading takes the refusal for size: the good bundle holds images of 3000 and
    // 70000 bytes, well over the limit of 1000.
    EXPECT_NO_THROW(ReadEverything(bytes, SmallEntries()));
  }
  // Guards against a reader that passes by refusing everything.
  EXPECT_GT(opened, 30);  // damage inside image data leaves the bundle readable
}

TEST(ContentBundleTest, RandomEntryNamesAreRefusedUnlessTheManifestListsThem) {
  // Mixes the two accepted names with near misses of an image name, such as a leading zero, a
  // sign, spaces or another case, and with path tricks, control bytes and invalid UTF-8.
  const char* const kNames[] = {
      "manifest.json",   "story.json",     "60001.png",  "060001.png",  "-1.png",        "+5.png",
      "99999999999.png", "60001.PNG",      "60001.png/", "./60001.png", "a/../b",        "..",
      "..\\x",           "\\evil",         "C:x",        "/etc/passwd", "dir/",          "x\x01y",
      "\xFF\xFE.png",    "story.json.png", " 60001.png", "60001 .png",  "manifest.json/"};
  std::mt19937 random(99);
  int opened = 0;
  for (int round = 0; round < 200; ++round) {
    std::vector<RawEntry> entries;
    // Up to two extra entries. Even rounds already hold a manifest and its asset; odd rounds may
    // end up without either, or with no entries at all.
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
      // About one entry in eight is marked as a symbolic link.
      if (random() % 8 == 0) e.unixMode = S_IFLNK | 0777;
      // Repeated names are skipped because libzip would refuse them and RawZip expects each
      // addition to succeed.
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
  // The even rounds that draw no extra entry are plain valid bundles, so a fair number must open.
  EXPECT_GT(opened, 5);
}

// Where the end-of-central-directory record of an archive without comment starts.
size_t EndRecord(const std::string& zip) {
  // The record's fixed part is 22 bytes and is followed only by the comment, so without one it
  // ends the archive.
  return zip.size() - 22;
}

// The count and the directory size come from the end record before libzip reads the
// directory: an archive claiming too much is refused even where the directory itself is junk,
// which libzip would otherwise parse (or fail on) first.
TEST(ContentBundleTest, EndRecordIsCheckedBeforeTheDirectoryIsRead) {
  const std::string good = GoodBundle();
  const size_t eocd = EndRecord(good);
  struct Case {
    const char* label;
    std::function<void(std::string&)> damage;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"count of 65535 over a junk directory",
       [&](std::string& z) {
         // The record holds the entry count twice, for this disk and in total. Both are raised
         // together, since changing one alone is reported as an archive on several disks, as the
         // last case shows.
         Patch(z, eocd + 8, 0xffff, 2);
         Patch(z, eocd + 10, 0xffff, 2);
         // Reads the low three bytes of the directory's offset, lowest first, which is enough for
         // an archive below 16 MiB.
         const uint64_t cdOffset = static_cast<uint8_t>(z[eocd + 16]) |
                                   static_cast<uint8_t>(z[eocd + 17]) << 8 |
                                   static_cast<uint8_t>(z[eocd + 18]) << 16;
         // Destroys the directory but leaves the end record, so only a check made from that record
         // can give the expected error.
         for (size_t i = cdOffset; i < eocd; ++i) z[i] = 'x';
       },
       "too many entries"},
      {"directory larger than any bundle needs",
       [&](std::string& z) { Patch(z, eocd + 12, 200u * 1024 * 1024, 4); }, "central directory"},
      {"second disk", [&](std::string& z) { Patch(z, eocd + 4, 1, 2); }, "several disks"},
      {"directory on another disk", [&](std::string& z) { Patch(z, eocd + 6, 3, 2); },
       "several disks"},
      {"fewer entries on this disk", [&](std::string& z) { Patch(z, eocd + 8, 2, 2); },
       "several disks"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string bytes = good;
    c.damage(bytes);
    std::string error;
    EXPECT_FALSE(ContentBundle::OpenMemory(bytes, &error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    test::TempDir dir;
    // Stores the damaged bytes as they are, because opening from a file must apply the same checks
    // as opening from memory.
    ASSERT_TRUE(ContentBundleWriter::WriteBytesToFile(dir.path() / "b", bytes));
    EXPECT_FALSE(ContentBundle::OpenFile(dir.path() / "b", &error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST(ContentBundleTest, ThreeHundredThousandEntriesAreRefusedByTheirCount) {
  // This is more than the 65535 that the plain end record's two-byte count can hold. The error
  // must still name the true number, not a shortened one.
  const std::string zip = ManyEmptyEntries(300000);
  std::string error;
  EXPECT_FALSE(ContentBundle::OpenMemory(zip, &error));
  EXPECT_NE(error.find("too many entries (300000, at most 4096)"), std::string::npos) << error;
  // The same layout with few entries is a readable archive (the manifest is what is missing).
  EXPECT_FALSE(ContentBundle::OpenMemory(ManyEmptyEntries(3), &error));
  EXPECT_NE(error.find("no manifest.json"), std::string::npos) << error;
}

TEST(ContentBundleTest, ManifestKeysAndKindMustBeUnambiguous) {
  const std::string story = kAsset;
  const std::vector<BadCase> cases = {
      {"repeated manifest key",
       [&] {
         std::string m = Manifest();
         // A JSON parser that silently keeps one of two equal keys would hide the conflict, so the
         // repetition itself has to be noticed.
         ReplaceAll(m, R"("kind":"episode")", R"("kind":"episode","kind":"menuinfo")");
         return RawZip({{"manifest.json", m}, {"story.json", story}});
       },
       {},
       "\"kind\" appears twice"},
      {"menu bundle carrying a story asset",
       [&] {
         std::string m = Manifest();
         ReplaceAll(m, R"("kind":"episode")", R"("kind":"menuinfo")");
         return RawZip({{"manifest.json", m}, {"story.json", story}});
       },
       {},
       "a menuinfo bundle holds the asset \"menuinfo\""},
      {"deeply nested manifest",
       [&] {
         // 5001 arrays inside each other, correctly closed, so the refusal is about depth and not
         // about broken syntax.
         std::string m = Manifest("[" + std::string(5000, '[') + std::string(5000, ']') + "]");
         return RawZip({{"manifest.json", m}, {"story.json", story}});
       },
       {},
       "manifest.json is malformed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string error;
    EXPECT_FALSE(ContentBundle::OpenMemory(c.make(), &error, c.limits));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }

  // An asset whose name fits the kind but whose content belongs to another kind.
  std::string m = Manifest();
  // Kind, name and asset change together, so the manifest agrees with itself and the bundle opens;
  // only the asset's content is out of place.
  ReplaceAll(m, R"("kind":"episode","name":"vlm1","asset":"story")",
             R"("kind":"menuinfo","name":"menuinfo","asset":"menuinfo")");
  std::string error, json;
  auto bundle =
      ContentBundle::OpenMemory(RawZip({{"manifest.json", m}, {"menuinfo.json", story}}), &error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_FALSE(bundle->LoadAsset("menuinfo", json, &error));
  EXPECT_NE(error.find("is not menuinfo content"), std::string::npos) << error;
  // The counterpart that must load, with the same manifest and matching content. It also shows
  // that a null list is accepted.
  bundle = ContentBundle::OpenMemory(
      RawZip({{"manifest.json", m},
              {"menuinfo.json",
               R"({"ads":[],"challenges":null,"achievements":[],"story_graphics":[]})"}}),
      &error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_TRUE(bundle->LoadAsset("menuinfo", json, &error)) << error;
}

// An asset that inflates from a small download to a huge tree of brackets.
std::string BracketBundle(const std::string& asset) {
  ContentBundleWriter writer("episode", "vlm1", "story");
  // The writer takes the text as it is, even when it is not complete JSON, which is what these
  // cases need.
  writer.SetAsset(asset);
  std::string bytes;
  EXPECT_TRUE(writer.WriteToMemory(bytes));
  return bytes;
}

// Repeats whole units only and never goes over the total: a three-byte unit with a total of 10
// gives 9 bytes.
std::string Repeated(std::string_view unit, size_t totalBytes) {
  std::string out;
  out.reserve(totalBytes + unit.size());
  while (out.size() + unit.size() <= totalBytes) out += unit;
  return out;
}

TEST(ContentBundleTest, AssetsAreParsedWithBoundedDepthAndValues) {
  const std::string deep = BracketBundle(std::string(63u << 20, '['));
  // Confirms that the archive really is small: 63 MiB of one character shrinks to under 100 KiB,
  // so the download's size says nothing about the cost of reading it.
  EXPECT_LT(deep.size(), 100u * 1024);
  std::string error, json;
  // With the default limits such an asset is far past any real story.
  EXPECT_FALSE(ContentBundle::OpenMemory(deep, &error));
  EXPECT_NE(error.find("\"story.json\" is too large"), std::string::npos) << error;

  // Past the size check, the parse itself stops at the bound.
  BundleLimits roomy;
  // 64 MiB lets the 63 MiB asset through the size check, so the depth bound is what has to stop
  // it.
  roomy.maxAssetBytes = 64u << 20;
  auto bundle = ContentBundle::OpenMemory(deep, &error, roomy);
  ASSERT_TRUE(bundle) << error;
  EXPECT_FALSE(bundle->LoadAsset("story", json, &error));
  EXPECT_NE(error.find("nested"), std::string::npos) << error;

  // Within the size limit, many small values.
  bundle = ContentBundle::OpenMemory(
      BracketBundle("[" + Repeated("[],", BundleLimits{}.maxAssetBytes - 8) + "[]]"), &error);
  // The text is just under the default size limit, since the 8 bytes taken off cover the four
  // added around the repeats. It is only two levels deep, so neither size nor depth can refuse it
  // and the count of values must.
  ASSERT_TRUE(bundle) << error;
  EXPECT_FALSE(bundle->LoadAsset("story", json, &error));
  EXPECT_NE(error.find("values"), std::string::npos) << error;
}

// The bounds keep the worst asset within a budget a phone has: under a cap on the address space,
// every hostile asset is a refused bundle, never an abort. (ASan reserves terabytes of address
// space up front, so this runs only without it.)
TEST(ContentBundleTest, HostileAssetsAreRefusedUnderAMemoryCap) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space cap does not work under AddressSanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "an address-space cap does not work under AddressSanitizer";
#endif
#endif
  BundleLimits roomy;
  roomy.maxAssetBytes = 64u << 20;
  // Built before the fork, so their memory is already part of the child's starting size and does
  // not use up its allowance. They cover depth, many empty arrays, and nested objects with mixed
  // values.
  const std::vector<std::string> bundles = {
      BracketBundle(std::string(63u << 20, '[')),
      BracketBundle("[" + Repeated("[],", (63u << 20) - 8) + "[]]"),
      BracketBundle("{\"a\":" + Repeated("{\"b\":[1,{}],\"c\":\"\"},", (63u << 20) - 8) + "}"),
  };
  // The cap cannot easily be undone and a failed allocation may end the process, so both are kept
  // to a child.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child answers through its exit code: 0 when each asset was refused, 1 when a bundle did
    // not open or an asset loaded, 2 for an exception and 3 when the cap could not be set up.
    long pages = 0, ignored = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (!statm || fscanf(statm, "%ld %ld", &pages, &ignored) != 2) _exit(3);
    fclose(statm);
    // The first number in statm is the address space in pages. The cap is that size in bytes plus
    // 512 MiB, so the allowance does not depend on how large the test program already is.
    const rlim_t cap = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (512u << 20);
    const rlimit limit{cap, cap};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    // Never back into the test runner from the child, whatever happens.
    try {
      for (const auto& bytes : bundles) {
        std::string error, json;
        auto bundle = ContentBundle::OpenMemory(bytes, &error, roomy);
        // The bundle has to open, because its size is within the limit, and the load has to fail;
        // anything else ends the child with 1.
        if (!bundle || bundle->LoadAsset("story", json, &error)) _exit(1);
      }
    } catch (...) {
      _exit(2);
    }
    // Leaves without running destructors or exit handlers, which belong to the parent's copy of
    // the test runner.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // An abort ends the child by a signal instead of an exit code, and that is the failure this test
  // looks for.
  ASSERT_TRUE(WIFEXITED(status)) << "the reader died under the cap (signal "
                                 << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ContentBundleTest, ImagesAreBoundedBeforeDecoding) {
  struct Case {
    const char* label;
    std::string png;
    const char* expected;  // nullptr: the image loads
  };
  // 16384 x 15360 is 251658240 pixels, at four bytes each 960 MiB. The strip has only 100000
  // pixels, far fewer than the phone-sized art that loads, so its refusal must come from a bound
  // on one side and not on the area.
  const std::vector<Case> cases = {
      {"phone-sized art", PngHeader(1242, 2688) + "data", nullptr},
      {"960 MiB of pixels", PngHeader(16384, 15360) + "data", "pixels"},
      {"a wide strip", PngHeader(100000, 1) + "data", "pixels"},
      {"zero width", PngHeader(0, 10) + "data", "size"},
      {"no header chunk", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIDAT", 16) + std::string(20, 0),
       "header"},
      {"signature only", std::string("\x89PNG\r\n\x1a\n", 8), "header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string error, png;
    auto bundle = ContentBundle::OpenMemory(
        RawZip({{"manifest.json", Manifest("[7]")}, {"story.json", kAsset}, {"7.png", c.png}}),
        &error);
    // Even the images with unusable headers leave the bundle openable; their headers are checked
    // in LoadImage.
    ASSERT_TRUE(bundle) << error;
    if (!c.expected) {
      EXPECT_TRUE(bundle->LoadImage(7, png, &error)) << error;
      EXPECT_EQ(png, c.png);
    } else {
      EXPECT_FALSE(bundle->LoadImage(7, png, &error));
      EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
  }
  // An image entry past the byte bound is refused with the archive.
  BundleLimits small;
  // The image below is 1001 bytes, one over the limit. Unlike the pixel bound, this one already
  // applies when the archive is opened.
  small.maxImageBytes = 1000;
  std::string error;
  EXPECT_FALSE(ContentBundle::OpenMemory(RawZip({{"manifest.json", Manifest("[7]")},
                                                 {"story.json", kAsset},
                                                 {"7.png", FakePng(1, 1001)}}),
                                         &error, small));
  EXPECT_NE(error.find("\"7.png\" is too large"), std::string::npos) << error;
}

TEST(ContentBundleTest, MissingFileIsAnError) {
  test::TempDir dir;
  std::string error;
  EXPECT_FALSE(ContentBundle::OpenFile(dir.path() / "nothing", &error));
  EXPECT_NE(error.find("no such file"), std::string::npos);
  // A folder exists but is not a bundle, so it has to be refused too.
  EXPECT_FALSE(ContentBundle::OpenFile(dir.path(), &error));
}

}  // namespace
}  // namespace ink
