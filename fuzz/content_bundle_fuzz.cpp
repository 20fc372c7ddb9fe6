// The bundle reader on any bytes: open, manifest, the asset (read into its records) and every
// image. Input that starts with "PK" is taken as an archive as it is. Anything else is a list
// of entries, each "name\ncontent", separated by "\n--\n", packed into a valid archive first:
// random bytes seldom survive the archive's checksums, so this is how the manifest and the
// asset get fuzzed.

#include <zip.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/menu_records.h"
#include "engine/log.h"
#include "platform/content_bundle.h"
#include "rewards/game_data_records.h"
#include "story/story_records.h"

namespace {

std::string PackEntries(std::string_view text) {
  std::vector<std::string> names;
  std::vector<std::string> contents;
  while (!text.empty()) {
    const size_t end = text.find("\n--\n");
    std::string_view part = text.substr(0, end);
    const size_t newline = part.find('\n');
    names.emplace_back(part.substr(0, newline));
    contents.emplace_back(newline == std::string_view::npos ? std::string_view()
                                                            : part.substr(newline + 1));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 4);
  }
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &ze);
  zip_error_fini(&ze);
  if (!target) return {};
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, nullptr);
  if (!archive) {
    zip_source_free(target);
    return {};
  }
  // Closing the archive gives up its reference to the source. This extra one keeps the finished
  // bytes readable afterwards.
  zip_source_keep(target);
  std::set<std::string> seen;
  for (size_t i = 0; i < names.size(); ++i) {
    // The first entry of a name wins; libzip would refuse to add a second one.
    if (names[i].empty() || !seen.insert(names[i]).second) continue;
    // The buffer is borrowed, not copied, and is read only when the archive is closed, so contents
    // must stay unchanged until then.
    zip_source_t* s = zip_source_buffer(archive, contents[i].data(), contents[i].size(), 0);
    if (!s) continue;
    const zip_int64_t index = zip_file_add(archive, names[i].c_str(), s, 0);
    if (index < 0) {
      // The archive takes over the source only when the add succeeds; after a failure it is still
      // ours to free.
      zip_source_free(s);
      continue;
    }
    const bool json = names[i].size() > 5 && names[i].ends_with(".json");
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                             json ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 1);
  }
  std::string bytes;
  if (zip_close(archive) != 0) {
    // A failed close leaves the archive open, so it has to be discarded explicitly.
    zip_discard(archive);
  } else if (zip_source_open(target) == 0) {
    // The size is learned by seeking to the end and asking for the position. A short read below
    // drops the whole result.
    zip_source_seek(target, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(target);
    zip_source_seek(target, 0, SEEK_SET);
    if (size > 0) {
      bytes.resize(static_cast<size_t>(size));
      if (zip_source_read(target, bytes.data(), bytes.size()) != size) bytes.clear();
    }
    zip_source_close(target);
  }
  zip_source_free(target);
  return bytes;
}

// Parses the text and, if that works, writes the record out again, so both directions run on the
// same input.
template <typename Record>
void ReadRecord(const std::string& json) {
  Record record;
  if (ink::FromJsonText(json, record)) (void)ink::ToJsonText(record);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ink::SetStderrLogLevel(3);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string bytes = input.starts_with("PK") ? std::string(input) : PackEntries(input);
  if (bytes.empty()) return 0;
  std::string error;
  auto bundle = ink::ContentBundle::OpenMemory(std::move(bytes), &error);
  if (!bundle) return 0;
  const ink::BundleManifest& m = bundle->Manifest();
  std::string json;
  if (bundle->LoadAsset(m.asset, json, &error)) {
    if (m.kind == ink::kBundleKindEpisode) {
      ink::EpisodeInfo info;
      if (ink::FromJsonText(json, info)) (void)ink::ParseEpisodeInfo(info);
    } else if (m.kind == ink::kBundleKindMenu) {
      ReadRecord<ink::MainMenuInfo>(json);
    } else {
      ReadRecord<ink::GameDataInfo>(json);
    }
  }
  std::string png;
  for (int id : m.images) {
    // A bundle that opened must hold each image its manifest lists. The trap turns a breach of
    // that rule into a crash the fuzzer reports.
    if (!bundle->HasImage(id)) __builtin_trap();
    (void)bundle->LoadImage(id, png, &error);
  }
  // Asks for names that did not come from the manifest's image list. The results are ignored: the
  // calls only have to return.
  for (const char* name : {"manifest", "../story", "", "-1", "0"}) {
    (void)bundle->LoadImage(std::string_view(name), png, &error);
  }
  (void)bundle->LoadAsset("../story", json, &error);
  return 0;
}
