// The cartridge slot: the hardware on a cartridge that sits between the console's three 16 KB
// slots and the cartridge's ROM and RAM. Memory asks its mapper about every write the
// console's own memory does not take (the ROM area, and the paging registers at
// 0xFFFC-0xFFFF after work RAM has stored the byte); reads never reach it, since a mapper
// shows its pages by copying them into the memory window.
//
// A new kind of cartridge is a new Mapper: it decides what Insert shows at power-on, what
// its registers do, and what its RAM is; the CPU and the video chip never see it.
//
// SegaMapper is the console's standard mapper as the console of this emulator has it:
// registers at 0xFFFC (cartridge RAM) and 0xFFFD-0xFFFF (slots 0-2), pages copied whole into
// the window on a register write. The copy is what programs observe: slot 2 takes writes
// even while it shows ROM, and they read back until the slot-2 register is written again,
// so the slots cannot be plain pointers into the image.
//
// HardwareSegaMapper, beside it, is the same mapper as the real console has it (the hardware
// profile): ROM takes no writes, the cartridge RAM is 32 KB in two banks, and no RAM byte is
// lost when a bank is switched or unmapped. Other cartridge hardware of the real console
// (bus/codemasters_mapper.h) and the choice between them (bus/mapper_choice.h) sit beside it.
//
// Usage:
//   Memory memory;                                   // starts with an empty SegaMapper
//   memory.InsertCartridge(std::move(fileBytes));    // pages 0-2 into the window
//   memory.WriteByte(0xFFFF, 3);                     // page 3 into slot 2
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/config.h"

namespace sms {

class Memory;

inline constexpr uint32_t kPageSize = 0x4000;       // one cartridge page, one slot
inline constexpr uint32_t kWindowSize = 0xC000;     // slots 0-2
inline constexpr uint32_t kSystemRamSize = 0x2000;  // 8 KB work RAM
inline constexpr uint32_t kCartRamSize = 0x4000;    // 16 KB cartridge RAM
inline constexpr uint32_t kKeptBootBytes = 0x0400;  // slot 0's first 1 KB never pages
inline constexpr uint32_t kRamControl = 0xFFFC;     // first of the four paging registers
// kMaxCartridgeBytes (core/config.h): what 256 values of a paging register reach.
static_assert(kMaxCartridgeBytes == size_t{256} * kPageSize);

// What a mapper carries besides the image: its registers and its RAM, as plain values for
// save states. Each mapper gives the register bytes their meaning.
struct MapperState {
  std::string kind;  // the mapper's Kind(); a state only fits the same kind
  std::array<uint8_t, 8> registers{};
  std::vector<uint8_t> ram;

  bool operator==(const MapperState&) const = default;
};

// A save state's cartridge section, both ways (Io: core/state_io.h's Saving or Loading).
// `ramSize`: the RAM of the mapper in the machine, the only size a state may hold; the rest
// is the mapper's SetState to judge.
template <class Io>
void Visit(Io& io, MapperState& s, size_t ramSize) {
  io.ShortString(s.kind);
  io.Bytes(s.registers);
  io.Block(s.ram, ramSize);
}

class Mapper {
 public:
  virtual ~Mapper() = default;
  virtual std::unique_ptr<Mapper> Clone() const = 0;

  // A short name for messages and save states ("sega", ...).
  virtual std::string Kind() const = 0;

  // A cartridge's bytes, as read from its file, go into the slot: the mapper keeps them and
  // shows what the console sees at once.
  virtual void Insert(Memory& memory, const std::vector<uint8_t>& file) = 0;

  // A CPU write to 0x0000-0xBFFF that Memory did not take itself, or to 0xFFFC-0xFFFF (after
  // work RAM has stored it).
  virtual void Write(Memory& memory, uint32_t address, uint8_t value) = 0;

  virtual MapperState State() const = 0;
  // False, with nothing changed, when the state is not one this mapper could hold.
  virtual bool SetState(Memory& memory, const MapperState& state) = 0;

  // The file as inserted (empty before the first insert).
  virtual const std::vector<uint8_t>& File() const = 0;

  // The cartridge RAM as the program sees it now: what a battery on the cartridge keeps.
  virtual std::vector<uint8_t> Ram(const Memory& memory) const = 0;
  // Puts RAM contents back (a battery save read at start). False, with nothing changed, when
  // the size is not the RAM's.
  virtual bool SetRam(Memory& memory, std::span<const uint8_t> ram) = 0;
  // Whether the program has mapped its RAM since the cartridge went in: only then is there
  // anything a battery save should keep.
  virtual bool RamUsed() const = 0;
};

// The console's standard mapper as this emulator's default console has it.
class SegaMapper final : public Mapper {
 public:
  // The cartridge file followed by one 0 byte; empty until a cartridge is inserted.
  std::vector<uint8_t> RomImage;
  // The number of pages the paging registers choose from (the file's rounded page count).
  int32_t BankCount = 0;
  // The cartridge RAM as it was when last unmapped from slot 2; while mapped, slot 2 of the
  // window is the live RAM.
  std::array<uint8_t, kCartRamSize> CartRam{};
  bool RomInSlot2 = true;

  std::unique_ptr<Mapper> Clone() const override { return std::make_unique<SegaMapper>(*this); }
  std::string Kind() const override { return "sega"; }
  // Only the image changes: work RAM, cartridge RAM and the slot-2 state carry on, and the
  // window beyond the file keeps what an earlier cartridge left there.
  void Insert(Memory& memory, const std::vector<uint8_t>& file) override;
  void Write(Memory& memory, uint32_t address, uint8_t value) override;
  MapperState State() const override;
  bool SetState(Memory& memory, const MapperState& state) override;
  const std::vector<uint8_t>& File() const override { return file_; }
  std::vector<uint8_t> Ram(const Memory& memory) const override;
  bool SetRam(Memory& memory, std::span<const uint8_t> ram) override;
  bool RamUsed() const override { return ramUsed_; }

  // The page a paging register value selects. A cartridge of 8 KB or less counts 0 pages;
  // its registers select page 0 rather than dividing by zero.
  uint32_t PageFor(uint8_t value) const {
    return BankCount > 0 ? value % static_cast<uint32_t>(BankCount) : 0;
  }

 private:
  // Copies bytes [from, from + length) of a page to the window at `destination`. Bytes the
  // file does not have (a short last page) arrive as 0.
  void CopyPage(Memory& memory, uint32_t page, uint32_t from, uint32_t destination,
                uint32_t length) const;

  std::vector<uint8_t> file_;
  bool ramUsed_ = false;
};

// L / 16384 rounded to the nearest integer, an exact half going to the even neighbour.
constexpr int32_t BankCountFor(size_t length) {
  const size_t whole = length / kPageSize;
  const size_t rest = length % kPageSize;
  const size_t half = kPageSize / 2;
  const bool up = rest > half || (rest == half && whole % 2 == 1);
  return static_cast<int32_t>(whole + (up ? 1 : 0));
}

// ---- The real console's cartridges (the hardware profile) ----------------------------------

// Pages of a cartridge file on the real console: every 16 KB the file starts, at least one.
// A register value selects page value mod count: on a cartridge whose page count is a power of
// two (all real ones) that is the mapper's unconnected high bits; a 32 KB cartridge shows its
// first page again in slot 2, as its ROM does without a mapper.
constexpr uint32_t HardwarePageCount(size_t length) {
  const size_t pages = (length + kPageSize - 1) / kPageSize;
  return pages == 0 ? 1 : static_cast<uint32_t>(pages);
}

// Copies bytes [from, from + length) of `page` of the file to `out`. Bytes past the file's end
// read 0xFF, as an erased ROM does: a file that is not a whole number of pages is a ROM
// image cut short, not one with zeros after it.
void CopyHardwarePage(const std::vector<uint8_t>& file, uint32_t page, uint32_t from, uint8_t* out,
                      uint32_t length);

// The console's standard mapper as the real console has it. Registers at 0xFFFC-0xFFFF as
// SegaMapper's, with the real cartridge's behaviour:
//   - ROM takes no writes: a write to 0x0000-0xBFFF while slot 2 shows ROM changes nothing.
//   - 0xFFFC bit 3 maps the cartridge RAM into slot 2, bit 2 picks which of its two 16 KB
//     banks; unmapping shows the slot-2 ROM page again (the one 0xFFFF selected meanwhile).
//   - Every RAM byte is kept across bank switches and unmapping.
//   - 0x0000-0x03FF always show page 0; power-on banks are 0, 1, 2.
// Bit 4 of 0xFFFC (cartridge RAM over work RAM) is not modelled: which mapper chips have it is
// not documented, and a program that used it would meet work RAM instead. Bits 1-0 ("bank
// shift") and 7 (ROM write enable, no effect on retail cartridges) do nothing here; what bank
// shift does is not documented either.
class HardwareSegaMapper final : public Mapper {
 public:
  static constexpr uint32_t kRamSize = 2 * kCartRamSize;  // two banks of 16 KB

  std::unique_ptr<Mapper> Clone() const override {
    return std::make_unique<HardwareSegaMapper>(*this);
  }
  std::string Kind() const override { return "sega-hardware"; }
  // A power-on with this cartridge: banks 0, 1, 2 in the window, the RAM unmapped and clear.
  void Insert(Memory& memory, const std::vector<uint8_t>& file) override;
  void Write(Memory& memory, uint32_t address, uint8_t value) override;
  MapperState State() const override;
  bool SetState(Memory& memory, const MapperState& state) override;
  const std::vector<uint8_t>& File() const override { return file_; }
  // Both banks, the first at 0; the mapped one as slot 2 shows it now.
  std::vector<uint8_t> Ram(const Memory& memory) const override;
  bool SetRam(Memory& memory, std::span<const uint8_t> ram) override;
  bool RamUsed() const override { return ramUsed_; }

  uint8_t Control() const { return control_; }
  uint8_t Bank(int slot) const { return banks_[static_cast<size_t>(slot) % 3]; }

 private:
  bool RamMapped() const { return (control_ & 0x08) != 0; }
  uint32_t RamBank() const { return (control_ >> 2) & 1; }
  void SetControl(Memory& memory, uint8_t value);
  // The page `banks_[slot]` selects into the slot (from 0x0400 in slot 0).
  void ShowRom(Memory& memory, int slot) const;

  std::vector<uint8_t> file_;
  uint8_t control_ = 0;
  std::array<uint8_t, 3> banks_{0, 1, 2};
  // The RAM's banks; while one is mapped, slot 2 of the window is its live copy.
  std::array<uint8_t, kRamSize> ram_{};
  bool ramUsed_ = false;
};

}  // namespace sms
