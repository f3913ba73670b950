// Cartridge loading: a raw ROM dump, read whole, with no header, signature or checksum.
// ReadCartridge reads the file or refuses it with a message box that says why; the machine's
// mapper then takes the bytes (bus/mapper.h). A refused file changes nothing.
//
// Usage:
//   if (auto file = ReadCartridge(platform, "game.sms")) machine.Start(*file);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bus/memory.h"
#include "platform/platform.h"

namespace sms {

// The file's bytes, or nullopt when nothing loadable is there. Refusals of something that is
// there (unreadable, not an ordinary file, too large) are explained in a message box; a path
// where nothing exists fails silently.
std::optional<std::vector<uint8_t>> ReadCartridge(Platform& platform, const std::string& path);

// Reads the file into memory's cartridge slot: the load step of a drop, without the resets.
// False, with memory untouched, when ReadCartridge refused it.
bool LoadCartridge(Platform& platform, Memory& memory, const std::string& path);

}  // namespace sms
