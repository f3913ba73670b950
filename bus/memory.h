// The console's 64 KB address space as the Z80 sees it: three 16 KB cartridge slots, optional
// cartridge RAM in slot 2, and 8 KB of work RAM that appears twice at 0xC000-0xFFFF.
//
// What the CPU reads at 0x0000-0xBFFF is MemoryWindow, which the cartridge's mapper fills by
// copying pages into it; a read is one range test and one array access and never consults
// the paging state. Writes to work RAM are stored here; every other write goes to the mapper
// (bus/mapper.h), except that slot 2 takes writes directly while the mapper says it does.
//
// Usage:
//   Memory memory;                        // an empty standard mapper
//   memory.InsertCartridge(fileBytes);    // pages 0-2 of the file into slots 0-2
//   memory.WriteByte(0xFFFF, 3);          // page 3 (mod BankCount) into slot 2
//   uint8_t b = memory.ReadByte(0x8000);  // first byte of that page
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bus/mapper.h"

namespace sms {

// Memory's part of a save state, as plain values; the cartridge's is the mapper's MapperState.
struct MemoryState {
  std::array<uint8_t, kWindowSize> window{};
  std::array<uint8_t, kSystemRamSize> systemRam{};
  bool slot2TakesWrites = true;
};

// The state's "MEM " section, both ways (Io: core/state_io.h's Saving or Loading).
template <class Io>
void Visit(Io& io, MemoryState& s) {
  io.Bytes(s.window);
  io.Bytes(s.systemRam);
  io.Bool(s.slot2TakesWrites);
}

class Memory {
 public:
  explicit Memory(std::unique_ptr<Mapper> mapper = std::make_unique<SegaMapper>());
  Memory(const Memory& other);
  Memory& operator=(const Memory& other);

  // What the CPU sees at 0x0000-0xBFFF. Slot 2 holds the live cartridge RAM while it is mapped.
  std::array<uint8_t, kWindowSize> MemoryWindow{};
  // Work RAM; the last four bytes also keep what was last written to the paging registers.
  std::array<uint8_t, kSystemRamSize> SystemRam{};
  // While true, writes to 0x8000-0xBFFF land in the window without asking the mapper.
  bool Slot2TakesWrites = true;

  uint8_t ReadByte(uint32_t address) const {
    if (address < kWindowSize) return MemoryWindow[address];
    if (address <= 0xFFFF) return SystemRam[address & (kSystemRamSize - 1)];
    return 0;  // a PC or an unwrapped second address that ran off the top
  }

  void WriteByte(uint32_t address, uint8_t value) {
    if (off_ != 0) [[unlikely]] {
      WriteWhileOff(address, value);
      return;
    }
    if (address < kWindowSize) {
      if (address >= 2 * kPageSize && Slot2TakesWrites) {
        MemoryWindow[address] = value;
      } else {
        mapper_->Write(*this, address, value);
      }
      return;
    }
    if (address > 0xFFFF) return;
    SystemRam[address & (kSystemRamSize - 1)] = value;
    if (address >= kRamControl) mapper_->Write(*this, address, value);
  }

  // Port 0x3E's switches (the hardware profile): a part switched off leaves the bus open,
  // and the CPU reads 0xFF there; it takes no writes either. The contents are parked meanwhile
  // and come back when the part is switched on, so reads stay one array access. A cartridge
  // switched off also misses the paging registers' writes at 0xFFFC-0xFFFF: its mapper is not
  // selected (whether a mapper chip still latches them then is not documented).
  void SetSlots(bool cartridgeOn, bool workRamOn);
  // Both parts on again with whatever the window and work RAM hold now; what was parked is
  // dropped (a state load or power cycle puts in contents of its own).
  void ForgetSlots() { off_ = 0; }
  // What the cartridge window and work RAM hold, parked or not: what a save state and a
  // battery save keep, and where a battery save goes back.
  const std::array<uint8_t, kWindowSize>& WindowContents() const {
    return (off_ & kCartridgeOff) ? parkedWindow_ : MemoryWindow;
  }
  std::array<uint8_t, kWindowSize>& WindowContents() {
    return (off_ & kCartridgeOff) ? parkedWindow_ : MemoryWindow;
  }
  const std::array<uint8_t, kSystemRamSize>& WorkRamContents() const {
    return (off_ & kWorkRamOff) ? parkedRam_ : SystemRam;
  }

  // The cartridge's file goes into the slot through the mapper.
  void InsertCartridge(const std::vector<uint8_t>& file) { mapper_->Insert(*this, file); }
  // A different kind of cartridge hardware in the slot (the window is left as it is).
  void SetMapper(std::unique_ptr<Mapper> mapper) { mapper_ = std::move(mapper); }
  Mapper& mapper() { return *mapper_; }
  const Mapper& mapper() const { return *mapper_; }
  // The mapper as its own type, or null when the slot holds another kind.
  template <class M>
  M* MapperAs() {
    return dynamic_cast<M*>(mapper_.get());
  }

 private:
  static constexpr uint8_t kCartridgeOff = 1, kWorkRamOff = 2;
  void WriteWhileOff(uint32_t address, uint8_t value);

  std::unique_ptr<Mapper> mapper_;
  uint8_t off_ = 0;  // kCartridgeOff, kWorkRamOff
  std::array<uint8_t, kWindowSize> parkedWindow_{};
  std::array<uint8_t, kSystemRamSize> parkedRam_{};
};

}  // namespace sms
