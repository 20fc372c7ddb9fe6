/*
 * Gives tests the path of a fixture below a directory fixed at build time, and a fresh scratch
 * directory that lives as long as its TempDir.
 */
#include "support/test_paths.h"

#include <atomic>
#include <cstdlib>
#include <random>
#include <system_error>

#include <unistd.h>

namespace ink::test {

std::filesystem::path FixturePath(std::string_view relative) {
  return std::filesystem::path(INKVALE_FIXTURES_DIR) / relative;
}

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("inkvale-test-" + std::to_string(::getpid()) + "-" +
                             std::to_string(counter++) + "-" + std::to_string(rd() % 100000));
    std::error_code ec;
    // A name already taken makes this return false, so the loop tries the next one.
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  std::abort();
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace ink::test
