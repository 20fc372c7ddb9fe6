#pragma once
// Zip records written by hand, for archives that libzip would refuse to write: the hostile
// bundles of the reader's tests and of the memory probe.

#include <algorithm>
#include <cstdint>
#include <string>

namespace ink::test {

// Little-endian fields of the zip records; bytes past the eighth are zero (runs of zero fields
// are written as one).
inline void Put(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(i < 8 ? static_cast<char>(v >> (8 * i)) : '\0');
}
inline void Patch(std::string& out, size_t at, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
}

// An archive of count empty stored entries ("0", "1", ...), with a zip64 end record, as any
// zip tool writes one with more than 65535 entries.
inline std::string ManyEmptyEntries(uint64_t count) {
  constexpr uint32_t kRegularFile = 0100644u;
  std::string local, central;
  for (uint64_t i = 0; i < count; ++i) {
    const std::string name = std::to_string(i);
    const uint64_t offset = local.size();
    Put(local, 0x04034b50, 4);
    Put(local, 10, 2);                     // version needed
    Put(local, 0, 2 + 2 + 4 + 4 + 4 + 4);  // flags, stored, time and date, crc, sizes
    Put(local, name.size(), 2);
    Put(local, 0, 2);
    local += name;
    Put(central, 0x02014b50, 4);
    Put(central, 0x031e, 2);
    Put(central, 10, 2);
    Put(central, 0, 2 + 2 + 4 + 4 + 4 + 4);
    Put(central, name.size(), 2);
    Put(central, 0, 2 + 2 + 2 + 2);  // extra, comment, disk, internal attributes
    Put(central, kRegularFile << 16, 4);
    Put(central, offset, 4);
    central += name;
  }
  std::string zip = local + central;
  const uint64_t zip64End = zip.size();
  Put(zip, 0x06064b50, 4);
  Put(zip, 44, 8);
  Put(zip, 45, 2);
  Put(zip, 45, 2);
  Put(zip, 0, 4 + 4);
  Put(zip, count, 8);
  Put(zip, count, 8);
  Put(zip, central.size(), 8);
  Put(zip, local.size(), 8);
  Put(zip, 0x07064b50, 4);  // locator
  Put(zip, 0, 4);
  Put(zip, zip64End, 8);
  Put(zip, 1, 4);
  Put(zip, 0x06054b50, 4);
  Put(zip, 0, 2 + 2);
  Put(zip, std::min<uint64_t>(count, 0xffff), 2);
  Put(zip, std::min<uint64_t>(count, 0xffff), 2);
  Put(zip, std::min<uint64_t>(central.size(), 0xffffffff), 4);
  Put(zip, std::min<uint64_t>(local.size(), 0xffffffff), 4);
  Put(zip, 0, 2);
  return zip;
}

}  // namespace ink::test
