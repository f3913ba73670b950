/*
 * Gives Memory value semantics and handles the hardware profile's switched-off parts. A copy or
 * assignment takes its own clone of the mapper, and the parked contents too. SetSlots parks the
 * window and work RAM and fills them with 0xFF, and WriteWhileOff routes the writes that come
 * while a part is off.
 */
#include "bus/memory.h"

namespace sms {

Memory::Memory(std::unique_ptr<Mapper> mapper) : mapper_(std::move(mapper)) {}

Memory::Memory(const Memory& other)
    : MemoryWindow(other.MemoryWindow),
      SystemRam(other.SystemRam),
      Slot2TakesWrites(other.Slot2TakesWrites),
      mapper_(other.mapper_->Clone()),
      off_(other.off_),
      parkedWindow_(other.parkedWindow_),
      parkedRam_(other.parkedRam_) {}

Memory& Memory::operator=(const Memory& other) {
  if (this != &other) {
    MemoryWindow = other.MemoryWindow;
    SystemRam = other.SystemRam;
    Slot2TakesWrites = other.Slot2TakesWrites;
    mapper_ = other.mapper_->Clone();
    off_ = other.off_;
    parkedWindow_ = other.parkedWindow_;
    parkedRam_ = other.parkedRam_;
  }
  return *this;
}

// Parking and restoring happen only on a change of state, so a second "off" call cannot overwrite
// the parked contents with the 0xFF fill.
void Memory::SetSlots(bool cartridgeOn, bool workRamOn) {
  const bool cartridgeWasOn = !(off_ & kCartridgeOff);
  const bool workRamWasOn = !(off_ & kWorkRamOff);
  if (cartridgeWasOn && !cartridgeOn) {
    parkedWindow_ = MemoryWindow;
    MemoryWindow.fill(0xFF);
  } else if (!cartridgeWasOn && cartridgeOn) {
    MemoryWindow = parkedWindow_;
  }
  if (workRamWasOn && !workRamOn) {
    parkedRam_ = SystemRam;
    SystemRam.fill(0xFF);
  } else if (!workRamWasOn && workRamOn) {
    SystemRam = parkedRam_;
  }
  off_ = static_cast<uint8_t>((cartridgeOn ? 0 : kCartridgeOff) | (workRamOn ? 0 : kWorkRamOff));
}

// Follows WriteByte, but drops every write to a part that is off.
void Memory::WriteWhileOff(uint32_t address, uint8_t value) {
  const bool cartridgeOn = !(off_ & kCartridgeOff);
  if (address < kWindowSize) {
    if (!cartridgeOn) return;
    if (address >= 2 * kPageSize && Slot2TakesWrites) {
      MemoryWindow[address] = value;
    } else {
      mapper_->Write(*this, address, value);
    }
    return;
  }
  if (address > 0xFFFF) return;
  // With work RAM off and the cartridge on, a write to 0xFFFF skips the RAM store but still
  // reaches the mapper.
  if (!(off_ & kWorkRamOff)) SystemRam[address & (kSystemRamSize - 1)] = value;
  if (address >= kRamControl && cartridgeOn) mapper_->Write(*this, address, value);
}

}  // namespace sms
