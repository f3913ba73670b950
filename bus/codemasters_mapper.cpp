#include "bus/codemasters_mapper.h"

#include <algorithm>
#include <cstring>

#include "bus/memory.h"

namespace sms {

void CodemastersMapper::Insert(Memory& memory, const std::vector<uint8_t>& file) {
  file_ = file;
  banks_ = {0, 1, 0};
  ramMapped_ = false;
  ram_.fill(0);
  ramUsed_ = false;
  for (int slot = 0; slot < 3; ++slot) ShowRom(memory, slot);
  memory.Slot2TakesWrites = false;
}

// Slot 2 shows only its first 8 KB of ROM while the RAM covers the rest.
void CodemastersMapper::ShowRom(Memory& memory, int slot) const {
  const uint32_t page = banks_[slot] % HardwarePageCount(file_.size());
  const uint32_t length = slot == 2 && ramMapped_ ? kRamStart - 2 * kPageSize : kPageSize;
  CopyHardwarePage(file_, page, 0, memory.MemoryWindow.data() + slot * kPageSize, length);
}

void CodemastersMapper::MapRam(Memory& memory, bool mapped) {
  if (mapped == ramMapped_) return;
  uint8_t* window = memory.MemoryWindow.data() + kRamStart;
  if (mapped) {
    std::memcpy(window, ram_.data(), kRamSize);
    ramUsed_ = true;
  } else {
    std::memcpy(ram_.data(), window, kRamSize);
  }
  ramMapped_ = mapped;
  if (!mapped) ShowRom(memory, 2);
}

void CodemastersMapper::Write(Memory& memory, uint32_t address, uint8_t value) {
  if (ramMapped_ && address >= kRamStart && address < kRamStart + kRamSize) {
    memory.MemoryWindow[address] = value;
    return;
  }
  switch (address) {
    case 0x0000:
      banks_[0] = value;
      ShowRom(memory, 0);
      break;
    case 0x4000:
      // Bit 7 is the RAM's switch; the page number is taken from the bits below it. Whether
      // the mapper also counts bit 7 into the page is not documented; no cartridge is large
      // enough for that to matter.
      banks_[1] = value & 0x7F;
      ShowRom(memory, 1);
      MapRam(memory, (value & 0x80) != 0);
      break;
    case 0x8000:
      banks_[2] = value;
      ShowRom(memory, 2);
      break;
    default: break;  // ROM, or work RAM's own last bytes: nothing here
  }
}

std::vector<uint8_t> CodemastersMapper::Ram(const Memory& memory) const {
  if (!ramMapped_) return {ram_.begin(), ram_.end()};
  const auto window = memory.WindowContents().begin() + kRamStart;
  return {window, window + kRamSize};
}

bool CodemastersMapper::SetRam(Memory& memory, std::span<const uint8_t> ram) {
  if (ram.size() != kRamSize) return false;
  uint8_t* out = ramMapped_ ? memory.WindowContents().data() + kRamStart : ram_.data();
  std::memcpy(out, ram.data(), kRamSize);
  return true;
}

// Registers 0-2 hold the pages of slots 0-2, register 3 whether the RAM is mapped, register 4
// whether the program has used it.
MapperState CodemastersMapper::State() const {
  MapperState s;
  s.kind = Kind();
  for (size_t i = 0; i < 3; ++i) s.registers[i] = banks_[i];
  s.registers[3] = ramMapped_ ? 1 : 0;
  s.registers[4] = ramUsed_ ? 1 : 0;
  s.ram.assign(ram_.begin(), ram_.end());
  return s;
}

bool CodemastersMapper::SetState(Memory& memory, const MapperState& s) {
  const bool unusedClear =
      std::all_of(s.registers.begin() + 5, s.registers.end(), [](uint8_t r) { return r == 0; });
  if (s.kind != Kind() || s.ram.size() != kRamSize || s.registers[1] > 0x7F || s.registers[3] > 1 ||
      s.registers[4] > 1 || !unusedClear) {
    return false;
  }
  for (size_t i = 0; i < 3; ++i) banks_[i] = s.registers[i];
  ramMapped_ = s.registers[3] == 1;
  ramUsed_ = s.registers[4] == 1;
  std::copy(s.ram.begin(), s.ram.end(), ram_.begin());
  memory.Slot2TakesWrites = false;
  return true;
}

}  // namespace sms
