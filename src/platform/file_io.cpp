/*
 * Reads whole files, replaces files in one step and creates temporary files, reporting trouble
 * through Fail. A read gathers bytes in a local string and hands them over only on success. A
 * write goes to a sibling file named by TemporaryNextTo, and the rename onto the target comes
 * last, after the data has been flushed, synced and closed.
 */
#include "platform/file_io.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace ink {
namespace {

bool Fail(std::string* error, const std::filesystem::path& path, const std::string& why) {
  if (error) *error = path.string() + ": " + why;
  return false;
}

// Two writers of one path in one process (or two processes) must not share a temporary.
std::filesystem::path TemporaryNextTo(const std::filesystem::path& path) {
  // Shared by all threads, so concurrent calls get different numbers: for save.json in process
  // 4321 the first name is save.json.tmp4321-0.
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp = path;
  temp += ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  return temp;
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& path, std::string& data, std::string* error,
                   std::uintmax_t maxBytes) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) return Fail(error, path, "no such file");
  // Also turns away pipes and devices, where opening or reading could block or never end.
  if (!std::filesystem::is_regular_file(status)) return Fail(error, path, "not a file");
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return Fail(error, path, "cannot read: " + ec.message());
  if (size > maxBytes) {
    return Fail(
        error, path,
        "too large (" + std::to_string(size) + " bytes; at most " + std::to_string(maxBytes) + ")");
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return Fail(error, path, std::string("cannot read: ") + std::strerror(errno));
  // Read to the end rather than trusting the size: the file may change while we read.
  std::string out;
  out.reserve(static_cast<size_t>(size));
  char buffer[64 * 1024];
  bool tooLarge = false;
  while (true) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, file);
    if (n == 0) break;
    // With maxBytes 10, a file that was 8 bytes and is now 12 gets past the first check and is
    // stopped here.
    if (out.size() + n > maxBytes) {
      tooLarge = true;
      break;
    }
    out.append(buffer, n);
  }
  // fread gives 0 both at the end and on an error; ferror tells them apart and needs the file
  // still open.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return Fail(error, path, "cannot read");
  if (tooLarge) return Fail(error, path, "too large (it grew while being read)");
  data = std::move(out);
  return true;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data,
                         std::string* error) {
  std::error_code ec;
  if (path.has_parent_path()) {
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return Fail(error, path, "cannot create its folder: " + ec.message());
  }
  const std::filesystem::path temp = TemporaryNextTo(path);
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) return Fail(error, path, std::string("cannot write: ") + std::strerror(errno));
  bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), file) == data.size();
  // The call stands before ok so that it runs even after a failed write. fflush hands stdio's
  // buffer to the system, which fsync then forces to disk.
  ok = std::fflush(file) == 0 && ok;
  ok = fsync(fileno(file)) == 0 && ok;
  const int savedErrno = errno;
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    std::filesystem::remove(temp, ec);
    return Fail(error, path, std::string("cannot write: ") + std::strerror(savedErrno));
  }
  // Sharing a folder normally keeps both names on one file system, which rename needs.
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    // Copied first because remove overwrites ec.
    const std::string why = ec.message();
    std::filesystem::remove(temp, ec);
    return Fail(error, path, "cannot write: " + why);
  }
  return true;
}

bool MakeTemporaryFile(std::string_view prefix, std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) return Fail(error, "temporary folder", ec.message());
  std::string pattern = (folder / (std::string(prefix) + "XXXXXX")).string();
  // mkstemp replaces the X's inside pattern and creates the file, so pattern then holds the real
  // name.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return Fail(error, pattern, std::string("cannot create: ") + std::strerror(errno));
  close(fd);
  path = pattern;
  return true;
}

}  // namespace ink
