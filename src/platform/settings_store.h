#pragma once
// The persistent key-value store behind every saved setting and record. Each key holds either
// an int or a string; setting one kind replaces the other. Reads and writes go to an in-memory
// map, so a write is visible at once; Save() writes the pending changes to a SQLite file in one
// transaction, and the destructor saves too (app exit). A file we cannot read as our store is
// renamed aside, never deleted, and a fresh store takes its place.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace ink {

class SettingsStore {
 public:
  // File name of the store inside the data folder.
  static constexpr const char* kFileName = "settings.db";

  // Opens or creates the store file. Never fails: an unusable file is moved to
  // "<name>.corrupt-<timestamp>" with one error line and a new store is started; if no file can
  // be used at all (for example a read-only folder), the store keeps its values in memory.
  static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& file);
  static std::unique_ptr<SettingsStore> OpenInFolder(const std::filesystem::path& dataFolder);
  // A store that never touches the disk (Save() keeps everything and reports false).
  static std::unique_ptr<SettingsStore> InMemory();

  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // The int under key, or defaultValue when the key is absent or holds a string.
  int GetInt(std::string_view key, int defaultValue) const;
  int GetInt(std::string_view key) const { return GetInt(key, 0); }
  void SetInt(std::string_view key, int value);

  // The string under key, or defaultValue when the key is absent or holds an int.
  std::string GetString(std::string_view key, std::string_view defaultValue) const;
  std::string GetString(std::string_view key) const { return GetString(key, {}); }
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Makes every pending write durable. False (with an error line when saving starts failing)
  // when it could not; the changes stay pending and the next Save tries again.
  bool Save();

  // Whether the store is backed by a file (false: in memory only).
  bool IsPersistent() const;
  // Whether there are writes that Save() has not made durable yet.
  bool HasPendingChanges() const;
  const std::filesystem::path& FilePath() const;

 private:
  struct Impl;
  explicit SettingsStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace ink
