#pragma once
#include <filesystem>
#include <string_view>

namespace ink::test {

// A path under tests/fixtures.
std::filesystem::path FixturePath(std::string_view relative);

// A fresh folder removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace ink::test
