/*
 * Emulates the cartridge's paging hardware by copying ROM pages into the memory window: the
 * registers at kRamControl+1..+3 choose the pages shown in slots 0-2, and kRamControl's value goes
 * to SetControl. While a RAM bank is mapped, slot 2 of the window holds that bank's live bytes and
 * ram_ holds the rest. Banks are swapped between ram_ and the window whenever the mapped bank
 * changes. Ram, SetRam and State read or write the live slot-2 bytes together with ram_.
 */
#include <algorithm>
#include <cstring>

#include "bus/memory.h"

namespace sms {

// Bytes past the end of the file read as 0xFF; for a 0x8000-byte file, page 3 starts at 0xC000, so
// nothing is copied and the whole length is filled with 0xFF.
void CopyHardwarePage(const std::vector<uint8_t>& file, uint32_t page, uint32_t from, uint8_t* out,
                      uint32_t length) {
  const size_t start = static_cast<size_t>(page) * kPageSize + from;
  const size_t available = start < file.size() ? file.size() - start : 0;
  const size_t copied = std::min<size_t>(length, available);
  if (copied > 0) std::memcpy(out, file.data() + start, copied);
  std::memset(out + copied, 0xFF, length - copied);
}

void HardwareSegaMapper::Insert(Memory& memory, const std::vector<uint8_t>& file) {
  file_ = file;
  control_ = 0;
  banks_ = {0, 1, 2};
  ram_.fill(0);
  ramUsed_ = false;
  // The first kKeptBootBytes of slot 0 always show page 0, whatever the slot-0 register holds;
  // ShowRom for slot 0 starts after them.
  CopyHardwarePage(file_, 0, 0, memory.MemoryWindow.data(), kKeptBootBytes);
  for (int slot = 0; slot < 3; ++slot) ShowRom(memory, slot);
  memory.Slot2TakesWrites = false;
}

void HardwareSegaMapper::ShowRom(Memory& memory, int slot) const {
  // Bank values wrap by the page count, so with 8 pages a bank value of 10 shows page 2.
  const uint32_t page = banks_[slot] % HardwarePageCount(file_.size());
  const uint32_t from = slot == 0 ? kKeptBootBytes : 0;
  CopyHardwarePage(file_, page, from, memory.MemoryWindow.data() + slot * kPageSize + from,
                   kPageSize - from);
}

void HardwareSegaMapper::Write(Memory& memory, uint32_t address, uint8_t value) {
  switch (address) {
    case kRamControl: SetControl(memory, value); break;
    case kRamControl + 1:
    case kRamControl + 2:
    case kRamControl + 3: {
      // kRamControl+1, +2 and +3 select slots 0, 1 and 2.
      const int slot = static_cast<int>(address - (kRamControl + 1));
      banks_[slot] = value;
      // While the RAM is mapped, the slot-2 page waits for it to be unmapped.
      if (slot < 2 || !RamMapped()) ShowRom(memory, slot);
      break;
    }
    default: break;  // ROM: the write changes nothing
  }
}

void HardwareSegaMapper::SetControl(Memory& memory, uint8_t value) {
  const bool wasMapped = RamMapped();
  const uint32_t oldBank = RamBank();
  control_ = value;
  const bool mapped = RamMapped();
  const uint32_t bank = RamBank();
  uint8_t* slot2 = memory.MemoryWindow.data() + 2 * kPageSize;
  // The outgoing bank is saved before the incoming one is loaded, so the program's writes to slot
  // 2 survive. Switching from bank 0 to bank 1 while mapped sets both flags.
  const bool bankLeaves = wasMapped && (!mapped || bank != oldBank);
  const bool bankArrives = mapped && (!wasMapped || bank != oldBank);
  if (bankLeaves) std::memcpy(ram_.data() + oldBank * kPageSize, slot2, kPageSize);
  if (bankArrives) std::memcpy(slot2, ram_.data() + bank * kPageSize, kPageSize);
  // Unmapping shows the slot-2 page from banks_[2], which may have been written while the RAM was
  // mapped.
  if (wasMapped && !mapped) ShowRom(memory, 2);
  if (mapped) ramUsed_ = true;
  memory.Slot2TakesWrites = mapped;
}

std::vector<uint8_t> HardwareSegaMapper::Ram(const Memory& memory) const {
  std::vector<uint8_t> ram(ram_.begin(), ram_.end());
  if (RamMapped()) {
    const auto slot2 = memory.WindowContents().begin() + 2 * kPageSize;
    // The window's live bytes replace the copy of the mapped bank in ram_, which can be out of
    // date.
    std::copy(slot2, slot2 + kPageSize, ram.begin() + RamBank() * kPageSize);
  }
  return ram;
}

bool HardwareSegaMapper::SetRam(Memory& memory, std::span<const uint8_t> ram) {
  if (ram.size() != kRamSize) return false;
  std::copy(ram.begin(), ram.end(), ram_.begin());
  if (RamMapped()) {
    // The mapped bank is also written into the window so the program sees the new bytes at once.
    std::memcpy(memory.WindowContents().data() + 2 * kPageSize, ram_.data() + RamBank() * kPageSize,
                kPageSize);
  }
  return true;
}

// Registers 0-3 hold 0xFFFC-0xFFFF as written, register 4 whether the program has used its
// RAM. The mapped bank's live bytes are in the memory window, which the state keeps apart.
MapperState HardwareSegaMapper::State() const {
  MapperState s;
  s.kind = Kind();
  s.registers[0] = control_;
  for (size_t i = 0; i < 3; ++i) s.registers[i + 1] = banks_[i];
  s.registers[4] = ramUsed_ ? 1 : 0;
  s.ram.assign(ram_.begin(), ram_.end());
  return s;
}

bool HardwareSegaMapper::SetState(Memory& memory, const MapperState& s) {
  const bool unusedClear =
      std::all_of(s.registers.begin() + 5, s.registers.end(), [](uint8_t r) { return r == 0; });
  // Registers 0-3 accept any byte value.
  if (s.kind != Kind() || s.ram.size() != kRamSize || s.registers[4] > 1 || !unusedClear) {
    return false;
  }
  control_ = s.registers[0];
  for (size_t i = 0; i < 3; ++i) banks_[i] = s.registers[i + 1];
  ramUsed_ = s.registers[4] == 1;
  std::copy(s.ram.begin(), s.ram.end(), ram_.begin());
  memory.Slot2TakesWrites = RamMapped();
  return true;
}

}  // namespace sms
