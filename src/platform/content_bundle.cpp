#include "platform/content_bundle.h"

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <span>
#include <system_error>

#include <fmt/format.h>

#include "engine/log.h"

namespace ink {
namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

// 2020-01-01 00:00 in MS-DOS form; every entry gets it so rebuilds are byte-identical.
constexpr zip_uint16_t kDosDate = ((2020 - 1980) << 9) | (1 << 5) | 1;
constexpr zip_uint16_t kDosTime = 0;
// Regular file, rw-r--r--, in the Unix half of the external attributes.
constexpr zip_uint32_t kEntryAttributes = (S_IFREG | 0644u) << 16;

bool Fail(std::string* error, std::string message) {
  LogError(message);
  if (error) *error = std::move(message);
  return false;
}

std::string ZipErrorText(int code) {
  // libzip finds repeated names itself while opening; say what it means for a bundle.
  if (code == ZIP_ER_EXISTS) return "an entry name appears twice";
  zip_error_t ze;
  zip_error_init_with_code(&ze, code);
  std::string text = zip_error_strerror(&ze);
  zip_error_fini(&ze);
  return text;
}

bool IsAbsoluteName(std::string_view name) {
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return true;
  // "C:..." would be a drive path on Windows.
  return name.size() >= 2 && name[1] == ':';
}

bool HasDotDotPart(std::string_view name) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

bool HasControlCharacter(std::string_view name) {
  return std::any_of(name.begin(), name.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// "60001" -> 60001; false for anything but plain decimal digits without a leading zero.
bool ParseImageStem(std::string_view stem, int& id) {
  if (stem.empty() || stem.size() > 10) return false;
  if (stem.size() > 1 && stem[0] == '0') return false;
  if (!std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  auto [ptr, ec] = std::from_chars(stem.data(), stem.data() + stem.size(), id);
  return ec == std::errc() && ptr == stem.data() + stem.size() && id >= 0;
}

// The manifest is read field by field with exact types: it comes from outside, and a number
// that does not fit an int must be refused, not converted.
// Two values for one key would leave it to the JSON library which one counts.
bool ParseManifest(std::string_view text, std::uint64_t maxImages, BundleManifest& manifest,
                   std::string& why) {
  OrderedJson j;
  const JsonLimits limits{
      4, static_cast<std::size_t>(std::min<std::uint64_t>(maxImages, 1u << 20)) + 64, true};
  if (!ParseJson(text, j, &why, limits)) {
    if (why.rfind("text is not valid JSON", 0) == 0) why = "not valid JSON";
    return false;
  }
  if (!j.is_object()) {
    why = "not a JSON object";
    return false;
  }
  auto readInt = [](const OrderedJson& v, int& out) {
    if (!v.is_number_integer()) return false;
    if (v.is_number_unsigned()) {
      auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
      out = static_cast<int>(u);
      return true;
    }
    auto i = v.get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(i);
    return true;
  };
  BundleManifest parsed;
  for (const char* key : {"format", "kind", "name", "asset"}) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) {
      why = fmt::format("\"{}\" is missing or not a string", key);
      return false;
    }
  }
  parsed.format = j["format"].get<std::string>();
  parsed.kind = j["kind"].get<std::string>();
  parsed.name = j["name"].get<std::string>();
  parsed.asset = j["asset"].get<std::string>();
  auto version = j.find("formatVersion");
  if (version == j.end() || !readInt(*version, parsed.formatVersion)) {
    why = "\"formatVersion\" is missing or not an int";
    return false;
  }
  auto images = j.find("images");
  if (images != j.end()) {
    if (!images->is_array()) {
      why = "\"images\" is not an array";
      return false;
    }
    parsed.images.reserve(images->size());
    for (const auto& v : *images) {
      int id = 0;
      if (!readInt(v, id)) {
        why = "\"images\" holds something that is not an int";
        return false;
      }
      parsed.images.push_back(id);
    }
  }
  manifest = std::move(parsed);
  return true;
}

struct EntryInfo {
  zip_uint64_t index = 0;
  zip_uint64_t size = 0;
};

std::uint64_t ReadLittle(std::string_view bytes, size_t at, int width) {
  std::uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// Reads size bytes at offset of the archive; false when they are not all there.
using ReadAt = std::function<bool(std::uint64_t offset, size_t size, std::string& out)>;

constexpr size_t kEndRecordBytes = 22;
constexpr size_t kZip64LocatorBytes = 20;
constexpr size_t kZip64EndRecordBytes = 56;
constexpr size_t kMaxCommentBytes = 0xffff;

// The end-of-central-directory record says how many entries there are and how large the
// directory is. libzip reads and indexes the whole directory before anyone can look at the
// count, so the count and the size are checked here first, straight from the bytes. Every
// record that libzip could take for the end record is checked (one whose comment runs to the
// end of the archive), with its zip64 counterpart where there is one.
bool CheckEndRecord(std::uint64_t archiveSize, const ReadAt& read, const BundleLimits& limits,
                    std::string& why) {
  if (archiveSize < kEndRecordBytes) {
    why = "not a readable zip archive: too short";
    return false;
  }
  const std::uint64_t tailSize =
      std::min<std::uint64_t>(archiveSize, kEndRecordBytes + kMaxCommentBytes);
  const std::uint64_t tailStart = archiveSize - tailSize;
  std::string tail;
  if (!read(tailStart, static_cast<size_t>(tailSize), tail)) {
    why = "cannot read the end of the archive";
    return false;
  }
  bool found = false;
  for (size_t at = tail.size() - kEndRecordBytes + 1; at-- > 0;) {
    if (ReadLittle(tail, at, 4) != 0x06054b50) continue;
    if (at + kEndRecordBytes + ReadLittle(tail, at + 20, 2) != tail.size()) continue;
    found = true;
    std::uint64_t disk = ReadLittle(tail, at + 4, 2);
    std::uint64_t directoryDisk = ReadLittle(tail, at + 6, 2);
    std::uint64_t entriesHere = ReadLittle(tail, at + 8, 2);
    std::uint64_t entries = ReadLittle(tail, at + 10, 2);
    std::uint64_t directoryBytes = ReadLittle(tail, at + 12, 4);
    const std::uint64_t recordOffset = tailStart + at;
    std::string locator;
    if (recordOffset >= kZip64LocatorBytes &&
        read(recordOffset - kZip64LocatorBytes, kZip64LocatorBytes, locator) &&
        ReadLittle(locator, 0, 4) == 0x07064b50) {
      const std::uint64_t zip64Offset = ReadLittle(locator, 8, 8);
      std::string zip64;
      if (ReadLittle(locator, 4, 4) != 0 || ReadLittle(locator, 16, 4) > 1) {
        why = "the archive spans several disks";
        return false;
      }
      if (archiveSize < kZip64EndRecordBytes || zip64Offset > archiveSize - kZip64EndRecordBytes ||
          !read(zip64Offset, kZip64EndRecordBytes, zip64) ||
          ReadLittle(zip64, 0, 4) != 0x06064b50) {
        why = "not a readable zip archive: damaged zip64 end record";
        return false;
      }
      // The short record holds all-ones where the zip64 one has the value.
      auto wide = [&](std::uint64_t shortValue, std::uint64_t allOnes, size_t at64, int width) {
        const std::uint64_t v = ReadLittle(zip64, at64, width);
        return shortValue == allOnes ? v : std::max(shortValue, v);
      };
      disk = wide(disk, 0xffff, 16, 4);
      directoryDisk = wide(directoryDisk, 0xffff, 20, 4);
      entriesHere = wide(entriesHere, 0xffff, 24, 8);
      entries = wide(entries, 0xffff, 32, 8);
      directoryBytes = wide(directoryBytes, 0xffffffff, 40, 8);
    }
    if (disk != 0 || directoryDisk != 0 || entriesHere != entries) {
      why = "the archive spans several disks";
      return false;
    }
    if (entries > limits.maxEntries) {
      why = fmt::format("too many entries ({}, at most {})", entries, limits.maxEntries);
      return false;
    }
    if (directoryBytes > limits.maxDirectoryBytes) {
      why = fmt::format("the central directory is too large ({} bytes, at most {})", directoryBytes,
                        limits.maxDirectoryBytes);
      return false;
    }
  }
  if (!found) {
    why = "not a readable zip archive: no end of central directory record";
    return false;
  }
  return true;
}

// A PNG starts with its signature and then the IHDR chunk: length 13, "IHDR", width, height.
bool CheckPngHeader(std::string_view png, const BundleLimits& limits, std::string& why) {
  // PNG numbers are big-endian.
  auto big = [&](size_t at) {
    std::uint64_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(png[at + i]);
    return v;
  };
  if (png.size() < 8 + 8 + 13 || big(8) != 13 || png.substr(12, 4) != "IHDR") {
    why = "has no PNG header";
    return false;
  }
  const std::uint64_t width = big(16);
  const std::uint64_t height = big(20);
  if (width == 0 || height == 0) {
    why = fmt::format("declares an empty size ({} x {})", width, height);
    return false;
  }
  if (width > limits.maxImageSide || height > limits.maxImageSide ||
      width * height > limits.maxImagePixels) {
    why = fmt::format("declares {} x {} pixels (at most {} a side and {} in all)", width, height,
                      limits.maxImageSide, limits.maxImagePixels);
    return false;
  }
  return true;
}

// The top-level keys a kind's asset always has, and the JSON type of each.
struct AssetKey {
  const char* name;
  OrderedJson::value_t type;
};

bool CheckAssetKind(const OrderedJson& asset, std::string_view kind, std::string& missing) {
  using V = OrderedJson::value_t;
  static const AssetKey kEpisode[] = {{"episode_json", V::string}, {"character_json", V::string}};
  static const AssetKey kMenu[] = {{"ads", V::array},
                                   {"challenges", V::array},
                                   {"achievements", V::array},
                                   {"story_graphics", V::array}};
  static const AssetKey kGameData[] = {{"achievementsData", V::object},
                                       {"sevenDayLoginData", V::object}};
  std::span<const AssetKey> keys;
  if (kind == kBundleKindEpisode) keys = kEpisode;
  if (kind == kBundleKindMenu) keys = kMenu;
  if (kind == kBundleKindGameData) keys = kGameData;
  for (const AssetKey& key : keys) {
    auto it = asset.find(key.name);
    // A null stands for a part left empty, as records read it.
    if (it == asset.end() || (!it->is_null() && it->type() != key.type)) {
      missing = key.name;
      return false;
    }
  }
  return true;
}

}  // namespace

std::string BundleImageEntryName(int id) {
  return fmt::format("{}.png", id);
}

std::string_view BundleAssetForKind(std::string_view kind) {
  if (kind == kBundleKindEpisode) return "story";
  if (kind == kBundleKindMenu) return "menuinfo";
  if (kind == kBundleKindGameData) return "gamedata";
  return {};
}

std::string BundleAssetEntryName(std::string_view asset) {
  return fmt::format("{}.json", asset);
}

bool IsPlainBundleName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

struct ContentBundle::Impl {
  std::string origin;
  std::string bytes;  // backing store when opened from memory
  zip_t* archive = nullptr;
  BundleLimits limits;
  BundleManifest manifest;
  EntryInfo assetEntry;
  std::map<int, EntryInfo> images;

  ~Impl() {
    if (archive) zip_discard(archive);
  }

  bool ReadEntry(const EntryInfo& entry, std::string_view name, std::string& out,
                 std::string* error) const {
    zip_file_t* file = zip_fopen_index(archive, entry.index, 0);
    if (!file) {
      return Fail(error, fmt::format("Bundle {}: cannot open entry \"{}\": {}", origin, name,
                                     zip_strerror(archive)));
    }
    std::string data(entry.size, '\0');
    zip_uint64_t got = 0;
    bool ok = true;
    std::string problem;
    while (got < entry.size) {
      zip_int64_t n = zip_fread(file, data.data() + got, entry.size - got);
      if (n < 0) {
        ok = false;
        problem = zip_file_strerror(file);
        break;
      }
      if (n == 0) break;
      got += static_cast<zip_uint64_t>(n);
    }
    if (ok && got != entry.size) {
      ok = false;
      problem = "entry is shorter than it declares";
    }
    if (ok) {
      // The declared size bounds what we accept; an entry that inflates past it is refused.
      char extra = 0;
      zip_int64_t n = zip_fread(file, &extra, 1);
      if (n > 0) {
        ok = false;
        problem = "entry is larger than it declares";
      } else if (n < 0) {
        ok = false;
        problem = zip_file_strerror(file);
      }
    }
    if (zip_fclose(file) != 0 && ok) {
      ok = false;
      problem = "damaged data";
    }
    if (!ok) {
      return Fail(error,
                  fmt::format("Bundle {}: cannot read entry \"{}\": {}", origin, name, problem));
    }
    out = std::move(data);
    return true;
  }

  // Checks every entry and the manifest. Called once, right after the archive is open.
  bool Check(std::string* error) {
    zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0) return Fail(error, fmt::format("Bundle {}: cannot list entries", origin));
    if (static_cast<zip_uint64_t>(count) > limits.maxEntries) {
      return Fail(error, fmt::format("Bundle {}: too many entries ({}, at most {})", origin, count,
                                     limits.maxEntries));
    }
    std::map<std::string, EntryInfo, std::less<>> entries;
    zip_uint64_t total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
      const char* rawName = zip_get_name(archive, i, ZIP_FL_ENC_RAW);
      if (!rawName) return Fail(error, fmt::format("Bundle {}: entry {} has no name", origin, i));
      std::string name = rawName;
      if (name.empty() || HasControlCharacter(name)) {
        return Fail(error, fmt::format("Bundle {}: entry {} has an unusable name", origin, i));
      }
      if (IsAbsoluteName(name)) {
        return Fail(error,
                    fmt::format("Bundle {}: entry \"{}\" has an absolute path", origin, name));
      }
      if (HasDotDotPart(name)) {
        return Fail(error, fmt::format("Bundle {}: entry \"{}\" contains \"..\"", origin, name));
      }
      zip_uint8_t opsys = 0;
      zip_uint32_t attributes = 0;
      // Unix modes sit in the high half; other systems leave it zero, and a tool that puts
      // a link mode there under another system id is refused all the same.
      if (zip_file_get_external_attributes(archive, i, 0, &opsys, &attributes) == 0 &&
          (attributes >> 16) != 0) {
        mode_t mode = static_cast<mode_t>(attributes >> 16);
        if (S_ISLNK(mode)) {
          return Fail(error, fmt::format("Bundle {}: entry \"{}\" is a link", origin, name));
        }
        if ((mode & S_IFMT) != 0 && !S_ISREG(mode)) {
          return Fail(error,
                      fmt::format("Bundle {}: entry \"{}\" is not a plain file", origin, name));
        }
      }
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_stat_index(archive, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        return Fail(error, fmt::format("Bundle {}: cannot read entry \"{}\"", origin, name));
      }
      if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        return Fail(error, fmt::format("Bundle {}: entry \"{}\" is encrypted", origin, name));
      }
      if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE &&
          st.comp_method != ZIP_CM_DEFLATE) {
        return Fail(error, fmt::format("Bundle {}: entry \"{}\" uses an unsupported compression",
                                       origin, name));
      }
      if (st.size > limits.maxEntryBytes) {
        return Fail(error,
                    fmt::format("Bundle {}: entry \"{}\" is too large ({} bytes, at most {})",
                                origin, name, st.size, limits.maxEntryBytes));
      }
      total += st.size;
      if (total > limits.maxTotalBytes) {
        return Fail(error, fmt::format("Bundle {}: entries add up to more than {} bytes", origin,
                                       limits.maxTotalBytes));
      }
      if (!entries.emplace(name, EntryInfo{i, st.size}).second) {
        return Fail(error, fmt::format("Bundle {}: entry \"{}\" appears twice", origin, name));
      }
    }

    auto manifestIt = entries.find(kBundleManifestEntry);
    if (manifestIt == entries.end()) {
      return Fail(error, fmt::format("Bundle {}: no {}", origin, kBundleManifestEntry));
    }
    if (manifestIt->second.size > limits.maxManifestBytes) {
      return Fail(error, fmt::format("Bundle {}: {} is too large", origin, kBundleManifestEntry));
    }
    std::string manifestText;
    if (!ReadEntry(manifestIt->second, kBundleManifestEntry, manifestText, error)) return false;
    std::string parseError;
    if (!ParseManifest(manifestText, limits.maxEntries, manifest, parseError)) {
      return Fail(error, fmt::format("Bundle {}: {} is malformed: {}", origin, kBundleManifestEntry,
                                     parseError));
    }
    if (manifest.format != kBundleFormat) {
      return Fail(error, fmt::format("Bundle {}: {} is not a bundle manifest (format \"{}\")",
                                     origin, kBundleManifestEntry, manifest.format));
    }
    if (manifest.formatVersion != kBundleFormatVersion) {
      return Fail(error, fmt::format("Bundle {}: format version {} is not supported (this build "
                                     "reads version {})",
                                     origin, manifest.formatVersion, kBundleFormatVersion));
    }
    if (manifest.kind != kBundleKindEpisode && manifest.kind != kBundleKindMenu &&
        manifest.kind != kBundleKindGameData) {
      return Fail(error,
                  fmt::format("Bundle {}: unknown bundle kind \"{}\"", origin, manifest.kind));
    }
    if (!IsPlainBundleName(manifest.name) || !IsPlainBundleName(manifest.asset)) {
      return Fail(error, fmt::format("Bundle {}: {} has an unusable name or asset name", origin,
                                     kBundleManifestEntry));
    }
    if (manifest.asset != BundleAssetForKind(manifest.kind)) {
      return Fail(error,
                  fmt::format("Bundle {}: a {} bundle holds the asset \"{}\", not \"{}\"", origin,
                              manifest.kind, BundleAssetForKind(manifest.kind), manifest.asset));
    }

    std::set<std::string, std::less<>> listed{std::string(kBundleManifestEntry)};
    std::string assetEntryName = BundleAssetEntryName(manifest.asset);
    auto assetIt = entries.find(assetEntryName);
    if (assetIt == entries.end()) {
      return Fail(error, fmt::format("Bundle {}: asset \"{}\" is missing (no entry \"{}\")", origin,
                                     manifest.asset, assetEntryName));
    }
    assetEntry = assetIt->second;
    listed.insert(assetEntryName);
    if (assetEntry.size > limits.maxAssetBytes) {
      return Fail(error,
                  fmt::format("Bundle {}: entry \"{}\" is too large ({} bytes, at most {})", origin,
                              assetEntryName, assetEntry.size, limits.maxAssetBytes));
    }

    for (int id : manifest.images) {
      std::string entryName = id >= 0 ? BundleImageEntryName(id) : std::string();
      if (id < 0 || !listed.insert(entryName).second) {
        return Fail(error, fmt::format("Bundle {}: image id {} in {} is negative or repeated",
                                       origin, id, kBundleManifestEntry));
      }
      auto it = entries.find(entryName);
      if (it == entries.end()) {
        return Fail(error, fmt::format("Bundle {}: image {} is listed but has no entry \"{}\"",
                                       origin, id, entryName));
      }
      if (it->second.size > limits.maxImageBytes) {
        return Fail(error,
                    fmt::format("Bundle {}: entry \"{}\" is too large ({} bytes, at most {})",
                                origin, entryName, it->second.size, limits.maxImageBytes));
      }
      images.emplace(id, it->second);
    }
    // Anything the manifest does not account for is refused rather than silently carried.
    for (const auto& [name, info] : entries) {
      if (!listed.count(name)) {
        return Fail(error, fmt::format("Bundle {}: entry \"{}\" is not listed in {}", origin, name,
                                       kBundleManifestEntry));
      }
    }
    return true;
  }
};

ContentBundle::ContentBundle(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ContentBundle::~ContentBundle() = default;

namespace {

// An allocation failure while reading is one more reason to refuse the bundle: nothing from a
// download may take the game down.
template <typename Result, typename Body>
Result Guarded(std::string* error, const std::string& origin, Result failed, Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    Fail(error, fmt::format("Bundle {}: out of memory while reading", origin));
  } catch (const std::exception& e) {
    Fail(error, fmt::format("Bundle {}: cannot be read: {}", origin, e.what()));
  }
  return failed;
}

}  // namespace

std::unique_ptr<ContentBundle> ContentBundle::OpenFile(const std::filesystem::path& path,
                                                       std::string* error,
                                                       const BundleLimits& limits) {
  const std::string origin = path.string();
  return Guarded<std::unique_ptr<ContentBundle>>(error, origin, nullptr, [&]() {
    auto impl = std::make_unique<Impl>();
    impl->origin = origin;
    impl->limits = limits;
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) {
      Fail(error, fmt::format("Bundle {}: no such file", impl->origin));
      return std::unique_ptr<ContentBundle>();
    }
    auto fileSize = std::filesystem::file_size(path, ec);
    if (!ec && fileSize == 0) {
      Fail(error, fmt::format("Bundle {}: the file is empty", impl->origin));
      return std::unique_ptr<ContentBundle>();
    }
    if (ec || fileSize > limits.maxArchiveBytes) {
      Fail(error, fmt::format("Bundle {}: archive is too large or unreadable", impl->origin));
      return std::unique_ptr<ContentBundle>();
    }
    std::ifstream file(path, std::ios::binary);
    const ReadAt read = [&](std::uint64_t offset, size_t size, std::string& out) {
      if (offset > fileSize || size > fileSize - offset) return false;
      out.assign(size, '\0');
      file.clear();
      file.seekg(static_cast<std::streamoff>(offset));
      file.read(out.data(), static_cast<std::streamsize>(size));
      return static_cast<bool>(file);
    };
    std::string why;
    if (!CheckEndRecord(fileSize, read, limits, why)) {
      Fail(error, fmt::format("Bundle {}: {}", impl->origin, why));
      return std::unique_ptr<ContentBundle>();
    }
    file.close();
    int code = 0;
    impl->archive = zip_open(impl->origin.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!impl->archive) {
      Fail(error, fmt::format("Bundle {}: not a readable zip archive: {}", impl->origin,
                              ZipErrorText(code)));
      return std::unique_ptr<ContentBundle>();
    }
    if (!impl->Check(error)) return std::unique_ptr<ContentBundle>();
    return std::unique_ptr<ContentBundle>(new ContentBundle(std::move(impl)));
  });
}

std::unique_ptr<ContentBundle> ContentBundle::OpenMemory(std::string bytes, std::string* error,
                                                         const BundleLimits& limits) {
  const std::string origin = "(download)";
  return Guarded<std::unique_ptr<ContentBundle>>(error, origin, nullptr, [&]() {
    auto impl = std::make_unique<Impl>();
    impl->origin = origin;
    impl->limits = limits;
    if (bytes.empty()) {
      Fail(error, fmt::format("Bundle {}: the download is empty", impl->origin));
      return std::unique_ptr<ContentBundle>();
    }
    if (bytes.size() > limits.maxArchiveBytes) {
      Fail(error, fmt::format("Bundle {}: archive is too large", impl->origin));
      return std::unique_ptr<ContentBundle>();
    }
    const ReadAt read = [&](std::uint64_t offset, size_t size, std::string& out) {
      if (offset > bytes.size() || size > bytes.size() - offset) return false;
      out.assign(bytes, static_cast<size_t>(offset), size);
      return true;
    };
    std::string why;
    if (!CheckEndRecord(bytes.size(), read, limits, why)) {
      Fail(error, fmt::format("Bundle {}: {}", impl->origin, why));
      return std::unique_ptr<ContentBundle>();
    }
    impl->bytes = std::move(bytes);
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* source = zip_source_buffer_create(impl->bytes.data(), impl->bytes.size(), 0, &ze);
    if (!source) {
      Fail(error, fmt::format("Bundle {}: {}", impl->origin, zip_error_strerror(&ze)));
      zip_error_fini(&ze);
      return std::unique_ptr<ContentBundle>();
    }
    impl->archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
    if (!impl->archive) {
      zip_source_free(source);
      Fail(error, fmt::format("Bundle {}: not a readable zip archive: {}", impl->origin,
                              ZipErrorText(zip_error_code_zip(&ze))));
      zip_error_fini(&ze);
      return std::unique_ptr<ContentBundle>();
    }
    zip_error_fini(&ze);
    if (!impl->Check(error)) return std::unique_ptr<ContentBundle>();
    return std::unique_ptr<ContentBundle>(new ContentBundle(std::move(impl)));
  });
}

const BundleManifest& ContentBundle::Manifest() const {
  return impl_->manifest;
}

const std::string& ContentBundle::Origin() const {
  return impl_->origin;
}

bool ContentBundle::LoadAsset(std::string_view name, std::string& json, std::string* error) const {
  return Guarded(error, impl_->origin, false, [&]() {
    const BundleManifest& m = impl_->manifest;
    if (name != m.asset) {
      return Fail(error, fmt::format("Bundle {}: no asset named \"{}\" (it holds \"{}\")",
                                     impl_->origin, name, m.asset));
    }
    std::string entryName = BundleAssetEntryName(m.asset);
    std::string text;
    if (!impl_->ReadEntry(impl_->assetEntry, entryName, text, error)) return false;
    OrderedJson parsed;
    std::string why;
    if (!ParseJson(text, parsed, &why, impl_->limits.assetJson) || !parsed.is_object()) {
      if (why.empty() || why.rfind("text is not valid JSON", 0) == 0) why = "not a JSON object";
      return Fail(error, fmt::format("Bundle {}: asset \"{}\" is {}", impl_->origin, m.asset,
                                     why == "not a JSON object" ? why : "refused: " + why));
    }
    std::string missing;
    if (!CheckAssetKind(parsed, m.kind, missing)) {
      return Fail(error, fmt::format("Bundle {}: asset \"{}\" is not {} content (no \"{}\")",
                                     impl_->origin, m.asset, m.kind, missing));
    }
    json = std::move(text);
    return true;
  });
}

bool ContentBundle::HasImage(int id) const {
  return impl_->images.count(id) != 0;
}

bool ContentBundle::LoadImage(int id, std::string& png, std::string* error) const {
  return Guarded(error, impl_->origin, false, [&]() {
    auto it = impl_->images.find(id);
    if (it == impl_->images.end()) {
      return Fail(error, fmt::format("Bundle {}: no image {}", impl_->origin, id));
    }
    std::string entryName = BundleImageEntryName(id);
    std::string data;
    if (!impl_->ReadEntry(it->second, entryName, data, error)) return false;
    if (data.compare(0, kPngSignature.size(), kPngSignature) != 0) {
      return Fail(error, fmt::format("Bundle {}: image {} is not a PNG", impl_->origin, id));
    }
    std::string why;
    if (!CheckPngHeader(data, impl_->limits, why)) {
      return Fail(error, fmt::format("Bundle {}: image {} {}", impl_->origin, id, why));
    }
    png = std::move(data);
    return true;
  });
}

bool ContentBundle::LoadImage(std::string_view name, std::string& png, std::string* error) const {
  int id = 0;
  if (!ParseImageStem(name, id)) {
    return Fail(error, fmt::format("Bundle {}: no image \"{}\"", impl_->origin, name));
  }
  return LoadImage(id, png, error);
}

// ---------------------------------------------------------------------------------------------

ContentBundleWriter::ContentBundleWriter(std::string kind, std::string name, std::string assetName)
    : kind_(std::move(kind)), name_(std::move(name)), assetName_(std::move(assetName)) {}

void ContentBundleWriter::SetAsset(std::string json) {
  asset_ = std::move(json);
}

bool ContentBundleWriter::AddImage(int id, std::string png, std::string* error) {
  if (id < 0) return Fail(error, fmt::format("Image id {} is negative", id));
  if (std::find(imageIds_.begin(), imageIds_.end(), id) != imageIds_.end()) {
    return Fail(error, fmt::format("Image {} is added twice", id));
  }
  if (png.compare(0, kPngSignature.size(), kPngSignature) != 0) {
    return Fail(error, fmt::format("Image {} is not a PNG", id));
  }
  imageIds_.push_back(id);
  images_.push_back(std::move(png));
  return true;
}

bool ContentBundleWriter::WriteToMemory(std::string& out, std::string* error) const {
  if (!IsPlainBundleName(name_) || !IsPlainBundleName(assetName_)) {
    return Fail(error, fmt::format("Bundle name \"{}\" or asset name \"{}\" is not a plain name",
                                   name_, assetName_));
  }
  BundleManifest manifest;
  manifest.format = std::string(kBundleFormat);
  manifest.formatVersion = kBundleFormatVersion;
  manifest.kind = kind_;
  manifest.name = name_;
  manifest.asset = assetName_;
  manifest.images = imageIds_;
  const std::string manifestText = ToJsonText(manifest, 2) + "\n";

  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &ze);
  if (!target) {
    std::string message = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return Fail(error, fmt::format("Bundle {}: {}", name_, message));
  }
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &ze);
  if (!archive) {
    std::string message = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    zip_source_free(target);
    return Fail(error, fmt::format("Bundle {}: {}", name_, message));
  }
  zip_error_fini(&ze);
  // Keep the target alive after zip_close so its bytes can be taken out.
  zip_source_keep(target);

  auto add = [&](const std::string& entryName, const std::string& data, bool compress) {
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (!source) return false;
    zip_int64_t index = zip_file_add(archive, entryName.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      return false;
    }
    auto i = static_cast<zip_uint64_t>(index);
    // PNG data is already compressed; deflating it again only costs time when reading.
    return zip_set_file_compression(archive, i, compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                    compress ? 9 : 0) == 0 &&
           zip_file_set_dostime(archive, i, kDosTime, kDosDate, 0) == 0 &&
           zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, kEntryAttributes) == 0;
  };

  bool ok = add(std::string(kBundleManifestEntry), manifestText, true) &&
            add(BundleAssetEntryName(assetName_), asset_, true);
  for (size_t i = 0; ok && i < imageIds_.size(); ++i) {
    ok = add(BundleImageEntryName(imageIds_[i]), images_[i], false);
  }
  if (!ok) {
    std::string message = zip_strerror(archive);
    zip_discard(archive);
    zip_source_free(target);
    return Fail(error, fmt::format("Bundle {}: {}", name_, message));
  }
  if (zip_close(archive) != 0) {
    std::string message = zip_strerror(archive);
    zip_discard(archive);
    zip_source_free(target);
    return Fail(error, fmt::format("Bundle {}: cannot write: {}", name_, message));
  }

  std::string bytes;
  bool readOk = zip_source_open(target) == 0;
  if (readOk) {
    readOk = zip_source_seek(target, 0, SEEK_END) == 0;
    zip_int64_t size = readOk ? zip_source_tell(target) : -1;
    readOk = readOk && size >= 0 && zip_source_seek(target, 0, SEEK_SET) == 0;
    if (readOk) {
      bytes.resize(static_cast<size_t>(size));
      readOk = zip_source_read(target, bytes.data(), bytes.size()) == size;
    }
    zip_source_close(target);
  }
  zip_source_free(target);
  if (!readOk) return Fail(error, fmt::format("Bundle {}: cannot take the archive bytes", name_));
  out = std::move(bytes);
  return true;
}

bool ContentBundleWriter::WriteToFile(const std::filesystem::path& path, std::string* error) const {
  std::string bytes;
  return WriteToMemory(bytes, error) && WriteBytesToFile(path, bytes, error);
}

bool ContentBundleWriter::WriteBytesToFile(const std::filesystem::path& path,
                                           const std::string& bytes, std::string* error) {
  const std::string name = path.filename().string();
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) {
    return Fail(error, fmt::format("Bundle {}: cannot create folder {}: {}", name,
                                   path.parent_path().string(), ec.message()));
  }
  std::filesystem::path temp = path;
  temp += ".part";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
      std::filesystem::remove(temp, ec);
      return Fail(error, fmt::format("Bundle {}: cannot write {}", name, temp.string()));
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return Fail(error, fmt::format("Bundle {}: cannot write {}", name, path.string()));
  }
  return true;
}

}  // namespace ink
