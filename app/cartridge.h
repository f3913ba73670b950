// Cartridge loading: a raw ROM dump, read whole, with no header, signature or checksum.
// The file becomes RomImage (plus one 0 byte), its rounded page count BankCount, and its first
// 48 KB slots 0-2 of MemoryWindow, the console's mapping at power-on. Nothing else of the
// machine changes: work RAM, cartridge RAM and the slot-2 state survive a load.
//
// Usage:
//   if (LoadCartridge(platform, memory, "game.sms")) { /* reset VDP and CPU */ }
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bus/memory.h"
#include "platform/platform.h"

namespace sms {

// The paging registers take a byte, so they reach at most 256 pages of 16 KB.
inline constexpr size_t kMaxCartridgeBytes = size_t{256} * kPageSize;

// L / 16384 rounded to the nearest integer, an exact half going to the even neighbour.
constexpr int32_t BankCountFor(size_t length) {
  const size_t whole = length / kPageSize;
  const size_t rest = length % kPageSize;
  const size_t half = kPageSize / 2;
  const bool up = rest > half || (rest == half && whole % 2 == 1);
  return static_cast<int32_t>(whole + (up ? 1 : 0));
}

// True when the file was loaded. False when nothing loadable is there; the machine is then
// untouched. Refusals of something that is there (unreadable, not an ordinary file, too
// large) are explained in a message box; a path where nothing exists fails silently.
bool LoadCartridge(Platform& platform, Memory& memory, const std::string& path);

// The load itself, once the bytes are in hand (file size already checked).
void InstallCartridge(Memory& memory, const std::vector<uint8_t>& file);

}  // namespace sms
