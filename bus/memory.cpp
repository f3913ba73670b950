#include "bus/memory.h"

namespace sms {

Memory::Memory(std::unique_ptr<Mapper> mapper) : mapper_(std::move(mapper)) {}

Memory::Memory(const Memory& other)
    : MemoryWindow(other.MemoryWindow),
      SystemRam(other.SystemRam),
      Slot2TakesWrites(other.Slot2TakesWrites),
      mapper_(other.mapper_->Clone()) {}

Memory& Memory::operator=(const Memory& other) {
  if (this != &other) {
    MemoryWindow = other.MemoryWindow;
    SystemRam = other.SystemRam;
    Slot2TakesWrites = other.Slot2TakesWrites;
    mapper_ = other.mapper_->Clone();
  }
  return *this;
}

}  // namespace sms
