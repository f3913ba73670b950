#include <algorithm>
#include <cstring>

#include "bus/memory.h"

namespace sms {

void SegaMapper::Insert(Memory& memory, const std::vector<uint8_t>& file) {
  file_ = file;
  // RAM left mapped by the cartridge before counts as this one's from the start.
  ramUsed_ = !RomInSlot2;
  RomImage.assign(file.size() + 1, 0);
  std::copy(file.begin(), file.end(), RomImage.begin());
  BankCount = BankCountFor(file.size());
  // Slots 0-2 get pages 0-2 as far as the file reaches; the rest of the window keeps what an
  // earlier cartridge left there, as the console's mapping at power-on would show it.
  const size_t shown = std::min<size_t>(file.size(), kWindowSize);
  if (shown > 0) std::memcpy(memory.MemoryWindow.data(), file.data(), shown);
}

void SegaMapper::Write(Memory& memory, uint32_t address, uint8_t value) {
  // Slot 2 takes its writes in Memory itself; slots 0 and 1 are ROM.
  uint8_t* slot2 = memory.MemoryWindow.data() + 2 * kPageSize;
  switch (address) {
    case kRamControl:
      // Only bits 3 (map cartridge RAM) and 2 count. With bit 2 set the RAM is mapped without
      // a copy: slot 2's present bytes become the RAM.
      if (value & 0x08) {
        ramUsed_ = true;
        if (RomInSlot2 && !(value & 0x04)) std::memcpy(slot2, CartRam.data(), kCartRamSize);
        RomInSlot2 = false;
      } else {
        // Slot 2 keeps showing the former RAM until the slot-2 register is written again.
        if (!RomInSlot2) std::memcpy(CartRam.data(), slot2, kCartRamSize);
        RomInSlot2 = true;
      }
      break;
    case kRamControl + 1:
      CopyPage(memory, PageFor(value), kKeptBootBytes, kKeptBootBytes, kPageSize - kKeptBootBytes);
      break;
    case kRamControl + 2: CopyPage(memory, PageFor(value), 0, kPageSize, kPageSize); break;
    case kRamControl + 3:
      if (RomInSlot2) CopyPage(memory, PageFor(value), 0, 2 * kPageSize, kPageSize);
      break;
    default: break;  // ROM
  }
}

void SegaMapper::CopyPage(Memory& memory, uint32_t page, uint32_t from, uint32_t destination,
                          uint32_t length) const {
  // 64-bit offsets: page 255 of a 4 MiB image is fine in 32 bits, but nothing here should
  // depend on that.
  const size_t start = static_cast<size_t>(page) * kPageSize + from;
  const size_t available = start < RomImage.size() ? RomImage.size() - start : 0;
  const size_t copied = std::min<size_t>(length, available);
  uint8_t* out = memory.MemoryWindow.data() + destination;
  if (copied > 0) std::memcpy(out, RomImage.data() + start, copied);
  std::memset(out + copied, 0, length - copied);
}

// While mapped, slot 2 of the window is the live RAM; otherwise CartRam holds it.
std::vector<uint8_t> SegaMapper::Ram(const Memory& memory) const {
  if (RomInSlot2) return {CartRam.begin(), CartRam.end()};
  const auto slot2 = memory.MemoryWindow.begin() + 2 * kPageSize;
  return {slot2, slot2 + kCartRamSize};
}

bool SegaMapper::SetRam(Memory& memory, std::span<const uint8_t> ram) {
  if (ram.size() != kCartRamSize) return false;
  uint8_t* out = RomInSlot2 ? CartRam.data() : memory.MemoryWindow.data() + 2 * kPageSize;
  std::memcpy(out, ram.data(), kCartRamSize);
  return true;
}

// Register 0 holds the slot-2 state, register 1 whether the program has used its RAM; the paging
// registers' own bytes live in work RAM.
MapperState SegaMapper::State() const {
  MapperState s;
  s.kind = Kind();
  s.registers[0] = RomInSlot2 ? 1 : 0;
  s.registers[1] = ramUsed_ ? 1 : 0;
  s.ram.assign(CartRam.begin(), CartRam.end());
  return s;
}

bool SegaMapper::SetState(Memory& memory, const MapperState& s) {
  const bool unusedClear =
      std::all_of(s.registers.begin() + 2, s.registers.end(), [](uint8_t r) { return r == 0; });
  if (s.kind != Kind() || s.ram.size() != kCartRamSize || s.registers[0] > 1 ||
      s.registers[1] > 1 || !unusedClear) {
    return false;
  }
  RomInSlot2 = s.registers[0] == 1;
  ramUsed_ = s.registers[1] == 1;
  std::copy(s.ram.begin(), s.ram.end(), CartRam.begin());
  memory.Slot2TakesWrites = true;
  return true;
}

}  // namespace sms
