#include "bus/memory.h"

#include <algorithm>
#include <cstring>

namespace sms {

void Memory::PagingWrite(uint32_t address, uint8_t value) {
  switch (address) {
    case kRamControl:
      // Only bits 3 (map cartridge RAM) and 2 count. With bit 2 set the RAM is mapped without
      // a copy: slot 2's present bytes become the RAM.
      if (value & 0x08) {
        if (RomInSlot2 && !(value & 0x04)) {
          std::memcpy(MemoryWindow.data() + 2 * kPageSize, CartRam.data(), kCartRamSize);
        }
        RomInSlot2 = false;
      } else {
        // Slot 2 keeps showing the former RAM until the slot-2 register is written again.
        if (!RomInSlot2) {
          std::memcpy(CartRam.data(), MemoryWindow.data() + 2 * kPageSize, kCartRamSize);
        }
        RomInSlot2 = true;
      }
      break;
    case kRamControl + 1:
      CopyPage(PageFor(value), kKeptBootBytes, kKeptBootBytes, kPageSize - kKeptBootBytes);
      break;
    case kRamControl + 2: CopyPage(PageFor(value), 0, kPageSize, kPageSize); break;
    default:
      if (RomInSlot2) CopyPage(PageFor(value), 0, 2 * kPageSize, kPageSize);
      break;
  }
}

void Memory::CopyPage(uint32_t page, uint32_t from, uint32_t destination, uint32_t length) {
  // 64-bit offsets: page 255 of a 4 MiB image is fine in 32 bits, but nothing here should
  // depend on that.
  const size_t start = static_cast<size_t>(page) * kPageSize + from;
  const size_t available = start < RomImage.size() ? RomImage.size() - start : 0;
  const size_t copied = std::min<size_t>(length, available);
  uint8_t* out = MemoryWindow.data() + destination;
  if (copied > 0) std::memcpy(out, RomImage.data() + start, copied);
  std::memset(out + copied, 0, length - copied);
}

}  // namespace sms
