// The Codemasters cartridge mapper of the real console (the hardware profile): three bank
// registers at the first byte of each slot, a write to 0x0000 selecting the page of slot 0,
// 0x4000 of slot 1 and 0x8000 of slot 2. Unlike the standard mapper it keeps no first 1 KB
// fixed, has no registers at 0xFFFC-0xFFFF (a write there is a work RAM write only, and the
// bank numbers cannot be read back), and starts with pages 0, 1 and 0. One cartridge carries
// 8 KB of RAM: a value with bit 7 set written to 0x4000 maps it over 0xA000-0xBFFF while
// 0x8000-0x9FFF keep showing slot 2's ROM page. ROM takes no writes.
//
// Pages show by copying into the memory window, as with every mapper (bus/mapper.h); every
// write to 0x0000-0xBFFF comes here, since 0x8000 is a register and not RAM.
//
// Usage:
//   Memory memory(std::make_unique<CodemastersMapper>());
//   memory.InsertCartridge(fileBytes);      // pages 0, 1, 0
//   memory.WriteByte(0x8000, 5);            // page 5 into slot 2
//   memory.WriteByte(0x4000, 0x81);         // page 1 into slot 1, RAM at 0xA000
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bus/mapper.h"

namespace sms {

class CodemastersMapper final : public Mapper {
 public:
  static constexpr uint32_t kRamSize = 0x2000;   // 8 KB
  static constexpr uint32_t kRamStart = 0xA000;  // shown at 0xA000-0xBFFF while mapped

  std::unique_ptr<Mapper> Clone() const override {
    return std::make_unique<CodemastersMapper>(*this);
  }
  std::string Kind() const override { return "codemasters"; }
  // A power-on with this cartridge: pages 0, 1, 0, the RAM unmapped and clear.
  void Insert(Memory& memory, const std::vector<uint8_t>& file) override;
  void Write(Memory& memory, uint32_t address, uint8_t value) override;
  MapperState State() const override;
  bool SetState(Memory& memory, const MapperState& state) override;
  const std::vector<uint8_t>& File() const override { return file_; }
  std::vector<uint8_t> Ram(const Memory& memory) const override;
  bool SetRam(Memory& memory, std::span<const uint8_t> ram) override;
  bool RamUsed() const override { return ramUsed_; }

  uint8_t Bank(int slot) const { return banks_[static_cast<size_t>(slot) % 3]; }
  bool RamMapped() const { return ramMapped_; }

 private:
  void ShowRom(Memory& memory, int slot) const;
  void MapRam(Memory& memory, bool mapped);

  std::vector<uint8_t> file_;
  std::array<uint8_t, 3> banks_{0, 1, 0};
  bool ramMapped_ = false;
  // The RAM; while mapped, 0xA000-0xBFFF of the window are its live copy.
  std::array<uint8_t, kRamSize> ram_{};
  bool ramUsed_ = false;
};

}  // namespace sms
