#pragma once
// Reading a file whole and writing one so that a reader never sees half of it.
//
// Failure policy: nothing throws. Each call returns false and, when error is given, sets a
// line "PATH: why" for the caller to report; a failed write leaves the old file as it was and
// no temporary behind.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ink {

// Large enough for any source, episode or bundle we make; a bigger file is a mistake.
inline constexpr std::uintmax_t kMaxReadFileBytes = 256ull * 1024 * 1024;

// The whole of a regular file. Refuses a missing path, a folder, and a file above maxBytes
// before reading any of it.
bool ReadWholeFile(const std::filesystem::path& path, std::string& data,
                   std::string* error = nullptr, std::uintmax_t maxBytes = kMaxReadFileBytes);

// Writes data to a temporary file next to path, flushes it to disk and renames it over path.
// Creates missing parent folders.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data,
                         std::string* error = nullptr);

// Creates a new empty file of our own in the system's temporary folder (name starting with
// prefix) for a program to write into; the caller removes it.
bool MakeTemporaryFile(std::string_view prefix, std::filesystem::path& path,
                       std::string* error = nullptr);

}  // namespace ink
