// The console's 64 KB address space as the Z80 sees it: three 16 KB cartridge slots, optional
// cartridge RAM in slot 2, and 8 KB of work RAM that appears twice at 0xC000-0xFFFF.
//
// The paging registers at 0xFFFC-0xFFFF do their work when written: they copy a 16 KB page of
// the cartridge image into MemoryWindow, which the CPU then reads directly. A read is one
// range test and one array access; it never consults the paging state.
//
// Usage:
//   Memory memory;
//   memory.WriteByte(0xFFFF, 3);          // page 3 (mod BankCount) into slot 2
//   uint8_t b = memory.ReadByte(0x8000);  // first byte of that page
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sms {

inline constexpr uint32_t kPageSize = 0x4000;       // one cartridge page, one slot
inline constexpr uint32_t kWindowSize = 0xC000;     // slots 0-2
inline constexpr uint32_t kSystemRamSize = 0x2000;  // 8 KB work RAM
inline constexpr uint32_t kCartRamSize = 0x4000;    // 16 KB cartridge RAM
inline constexpr uint32_t kKeptBootBytes = 0x0400;  // slot 0's first 1 KB never pages
inline constexpr uint32_t kRamControl = 0xFFFC;     // first of the four paging registers

class Memory {
 public:
  // What the CPU sees at 0x0000-0xBFFF. Slot 2 holds the live cartridge RAM while it is mapped.
  std::array<uint8_t, kWindowSize> MemoryWindow{};
  // Work RAM; the last four bytes also keep what was last written to the paging registers.
  std::array<uint8_t, kSystemRamSize> SystemRam{};
  // The cartridge RAM as it was when last unmapped from slot 2.
  std::array<uint8_t, kCartRamSize> CartRam{};
  bool RomInSlot2 = true;
  // The cartridge file followed by one 0 byte; empty until a cartridge is loaded.
  std::vector<uint8_t> RomImage;
  // The number of pages the paging registers choose from (the file's rounded page count).
  int32_t BankCount = 0;

  uint8_t ReadByte(uint32_t address) const {
    if (address < kWindowSize) return MemoryWindow[address];
    if (address <= 0xFFFF) return SystemRam[address & (kSystemRamSize - 1)];
    return 0;  // a PC or an unwrapped second address that ran off the top
  }

  void WriteByte(uint32_t address, uint8_t value) {
    if (address < 2 * kPageSize) return;  // ROM
    if (address < kWindowSize) {
      // Slot 2 takes writes whether it shows ROM or RAM; a ROM page is restored only when
      // the slot-2 register is written again.
      MemoryWindow[address] = value;
      return;
    }
    if (address > 0xFFFF) return;
    if (address >= kRamControl) PagingWrite(address, value);
    SystemRam[address & (kSystemRamSize - 1)] = value;
  }

  // The page a paging register value selects. A cartridge of 8 KB or less counts 0 pages;
  // its registers select page 0 rather than dividing by zero.
  uint32_t PageFor(uint8_t value) const {
    return BankCount > 0 ? value % static_cast<uint32_t>(BankCount) : 0;
  }

 private:
  void PagingWrite(uint32_t address, uint8_t value);
  // Copies bytes [from, from + length) of a page to MemoryWindow[destination...]. Bytes the
  // file does not have (a short last page) arrive as 0.
  void CopyPage(uint32_t page, uint32_t from, uint32_t destination, uint32_t length);
};

}  // namespace sms
