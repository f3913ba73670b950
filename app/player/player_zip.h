// Cartridges inside ZIP archives (libzip): the first cartridge image in the archive, chosen by
// extension (.sms first, then .bin, then .rom, each in the archive's order). An archive with
// none, a damaged one, or one whose image would unpack beyond the cartridge limit is refused
// with a reason; the size is checked from the archive's directory before unpacking and again
// while unpacking, since a directory can lie.
//
//   ZipCartridge found = CartridgeFromZip(archiveBytes, kMaxCartridgeBytes);
//   if (!found.error.empty()) Refuse(found.error); else machine.Start(found.bytes);
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sms {

struct ZipCartridge {
  std::vector<uint8_t> bytes;
  std::string entry;  // the image's name inside the archive
  std::string error;  // empty when an image was found and unpacked
};

ZipCartridge CartridgeFromZip(std::span<const uint8_t> archive, size_t maxBytes);

// Whether the path names a ZIP archive (by its extension, in any case).
bool IsZipPath(const std::string& path);

}  // namespace sms
