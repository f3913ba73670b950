// The memory map and the paging registers, on a Memory filled with a cartridge image whose
// every page is tagged, so each slot tells which page it shows.
#include "bus/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bus/mapper.h"

namespace sms {
namespace {

// Every byte of page p holds Tag(p) (distinct for all 256 pages), except that the byte at
// offset 0x0400 of each page holds its number, so the 1 KB boundary of slot 0 shows too.
uint8_t Tag(uint32_t page) { return static_cast<uint8_t>(page ^ 0xA5); }

SegaMapper& Sega(Memory& memory) { return *memory.MapperAs<SegaMapper>(); }

// A memory as the loader leaves it: the image plus one 0 byte, the page count, pages 0-2 in
// the window.
Memory WithImage(size_t length, int32_t bankCount) {
  Memory memory;
  SegaMapper& mapper = Sega(memory);
  mapper.RomImage.assign(length + 1, 0);
  for (size_t i = 0; i < length; ++i) {
    const uint32_t page = static_cast<uint32_t>(i / kPageSize);
    mapper.RomImage[i] = (i % kPageSize == 0x0400) ? static_cast<uint8_t>(page) : Tag(page);
  }
  mapper.BankCount = bankCount;
  for (size_t i = 0; i < length && i < kWindowSize; ++i)
    memory.MemoryWindow[i] = mapper.RomImage[i];
  return memory;
}

Memory WithPages(uint32_t pages) {
  return WithImage(size_t{pages} * kPageSize, static_cast<int32_t>(pages));
}

TEST(Memory, MapReadsAndWrites) {
  struct Case {
    const char* what;
    uint32_t written;
    uint32_t readBack;
    bool sticks;  // does the written value read back there?
  };
  const Case cases[] = {
      {"slot 0 is ROM", 0x1234, 0x1234, false},
      {"slot 1 is ROM", 0x7FFF, 0x7FFF, false},
      {"slot 2 takes writes while it shows ROM", 0x8000, 0x8000, true},
      {"work RAM", 0xC000, 0xC000, true},
      {"work RAM seen in its mirror", 0xC000, 0xE000, true},
      {"mirror seen in work RAM", 0xE000, 0xC000, true},
      {"last work RAM byte is the last mirror byte", 0xDFFF, 0xFFFF, true},
      {"mirror just below the paging registers", 0xFFFB, 0xDFFB, true},
      {"nothing above 0xFFFF", 0x10000, 0x10000, false},
  };
  for (const Case& c : cases) {
    Memory memory = WithPages(4);
    const uint8_t before = memory.ReadByte(c.readBack);
    memory.WriteByte(c.written, 0x55);
    EXPECT_EQ(memory.ReadByte(c.readBack), c.sticks ? 0x55 : before) << c.what;
  }
  Memory memory = WithPages(4);
  EXPECT_EQ(memory.ReadByte(0x1234), Tag(0));
  EXPECT_EQ(memory.ReadByte(0x10000), 0);
  EXPECT_EQ(memory.ReadByte(0xFFFFFFFF), 0);
}

TEST(Memory, SlotTwoWriteLastsUntilTheSlotTwoRegisterReloadsThePage) {
  Memory memory = WithPages(4);
  memory.WriteByte(0x8000, 0x55);
  EXPECT_EQ(memory.ReadByte(0x8000), 0x55);
  memory.WriteByte(0xFFFE, 1);  // other slots leave it alone
  EXPECT_EQ(memory.ReadByte(0x8000), 0x55);
  memory.WriteByte(0xFFFF, 2);
  EXPECT_EQ(memory.ReadByte(0x8000), Tag(2));
}

// The slot a paging register fills.
uint32_t SlotBase(uint32_t reg) { return (reg - 0xFFFD) * kPageSize; }

TEST(Memory, PagingRegistersSelectPageModuloBankCount) {
  struct Case {
    uint32_t reg;
    uint8_t value;
    uint32_t page;  // expected page
  };
  const Case cases[] = {
      {0xFFFF, 11, 3},                                                    // 11 mod 8
      {0xFFFF, 7, 7},  {0xFFFE, 8, 0}, {0xFFFE, 255, 7}, {0xFFFD, 5, 5},  // slot 0 from 0x0400 on
  };
  for (const Case& c : cases) {
    Memory memory = WithPages(8);
    memory.WriteByte(c.reg, c.value);
    const uint32_t base = SlotBase(c.reg);
    EXPECT_EQ(memory.ReadByte(base + 0x0400), c.page) << std::hex << c.reg << " <- " << +c.value;
    EXPECT_EQ(memory.ReadByte(base + 0x0401), Tag(c.page));
    EXPECT_EQ(memory.ReadByte(base + kPageSize - 1), Tag(c.page));
    // The register byte stays readable in work RAM's last bytes.
    EXPECT_EQ(memory.ReadByte(c.reg), c.value);
    EXPECT_EQ(memory.SystemRam[c.reg - 0xE000], c.value);
  }
}

TEST(Memory, SlotZeroKeepsTheFirstKilobyteForEver) {
  Memory memory = WithPages(8);
  memory.WriteByte(0xFFFD, 6);
  for (uint32_t a : {0x0000u, 0x0123u, 0x03FFu}) EXPECT_EQ(memory.ReadByte(a), Tag(0)) << a;
  EXPECT_EQ(memory.ReadByte(0x0400), 6);
  EXPECT_EQ(memory.ReadByte(0x3FFF), Tag(6));
  // Slots 1 and 2 are untouched.
  EXPECT_EQ(memory.ReadByte(0x4001), Tag(1));
  EXPECT_EQ(memory.ReadByte(0x8001), Tag(2));
}

TEST(Memory, CartridgeRamMappingCopiesExactlyAsTheControlRegisterSays) {
  // Each row: writes in order, then what 0x8000 reads, what CartRam[0] holds and the slot state.
  struct Write {
    uint32_t address;
    uint8_t value;
  };
  struct Case {
    const char* what;
    std::vector<Write> writes;
    uint8_t slotByte;
    uint8_t cartRamByte;
    bool romInSlot2;
  };
  const uint8_t rom2 = Tag(2);
  const Case cases[] = {
      {"mapping shows CartRam", {{0xFFFC, 0x08}}, 0x33, 0x33, false},
      {"slot-2 register only lands in RAM while mapped",
       {{0xFFFC, 0x08}, {0xFFFF, 3}},
       0x33,
       0x33,
       false},
      {"unmapping saves slot 2 and leaves it showing the RAM",
       {{0xFFFC, 0x08}, {0x8000, 0x77}, {0xFFFC, 0x00}},
       0x77,
       0x77,
       true},
      {"mapping again while mapped copies nothing",
       {{0xFFFC, 0x08}, {0x8000, 0x77}, {0xFFFC, 0x08}},
       0x77,
       0x33,
       false},
      {"bit 2 maps without a copy", {{0xFFFC, 0x0C}}, rom2, 0x33, false},
      {"bit 2 then unmap saves the ROM page and its writes",
       {{0xFFFC, 0x0C}, {0x8001, 0x99}, {0xFFFC, 0x00}},
       rom2,
       rom2,
       true},
      {"after unmapping the slot-2 register reloads ROM",
       {{0xFFFC, 0x08}, {0xFFFC, 0x00}, {0xFFFF, 1}},
       Tag(1),
       0x33,
       true},
      {"bits other than 3 and 2 count for nothing", {{0xFFFC, 0xF3}}, rom2, 0x33, true},
  };
  for (const Case& c : cases) {
    Memory memory = WithPages(4);
    Sega(memory).CartRam.fill(0x33);
    for (const Write& w : c.writes) memory.WriteByte(w.address, w.value);
    EXPECT_EQ(memory.ReadByte(0x8000), c.slotByte) << c.what;
    EXPECT_EQ(Sega(memory).CartRam[0], c.cartRamByte) << c.what;
    EXPECT_EQ(Sega(memory).RomInSlot2, c.romInSlot2) << c.what;
  }
  // The whole 16 KB moves, not just its first byte.
  Memory memory = WithPages(4);
  Sega(memory).CartRam[0x3FFF] = 0x44;
  memory.WriteByte(0xFFFC, 0x08);
  EXPECT_EQ(memory.ReadByte(0xBFFF), 0x44);
  memory.WriteByte(0xBFFE, 0x45);
  memory.WriteByte(0xFFFC, 0x00);
  EXPECT_EQ(Sega(memory).CartRam[0x3FFE], 0x45);
}

// Images the paging registers could once read past, or divide by zero on.
TEST(Memory, PagingStaysInsideAnyImage) {
  struct Case {
    const char* what;
    size_t length;
    int32_t bankCount;
    uint32_t reg;
    uint8_t value;
    uint32_t page;             // page expected in the slot
    uint32_t fileBytesInSlot;  // bytes of the page the file has; the rest reads 0
  };
  const Case cases[] = {
      {"no pages at all (8 KB file) selects page 0", 8192, 0, 0xFFFF, 5, 0, 8192},
      {"no cartridge loaded", 0, 0, 0xFFFE, 9, 0, 0},
      {"short last page is filled with 0", 24576, 2, 0xFFFF, 1, 1, 8192},
      {"short last page in slot 0", 24576, 2, 0xFFFD, 3, 1, 8192},
      {"page 255 of a 4 MiB image", 256 * kPageSize, 256, 0xFFFE, 255, 255, kPageSize},
      {"page 100, beyond 64", 101 * kPageSize, 101, 0xFFFF, 100, 100, kPageSize},
  };
  for (const Case& c : cases) {
    Memory memory = WithImage(c.length, c.bankCount);
    memory.MemoryWindow.fill(0xEE);  // anything the copy leaves would show
    memory.WriteByte(c.reg, c.value);
    const uint32_t slotBase = SlotBase(c.reg);
    const uint32_t first = c.reg == 0xFFFD ? 0x0400 : 0;
    for (uint32_t offset = first; offset < kPageSize; ++offset) {
      const uint8_t expected = offset >= c.fileBytesInSlot ? 0
                               : offset == 0x0400          ? static_cast<uint8_t>(c.page)
                                                           : Tag(c.page);
      ASSERT_EQ(memory.ReadByte(slotBase + offset), expected) << c.what << " offset " << offset;
    }
  }
}

// Another kind of cartridge plugs in through the same seam: it hears every write Memory does
// not take itself, and slot 2 bypasses it only while it says so.
TEST(Memory, AnotherMapperHearsTheWritesMemoryDoesNotTake) {
  class Recording final : public Mapper {
   public:
    std::vector<std::pair<uint32_t, uint8_t>>* heard;
    explicit Recording(std::vector<std::pair<uint32_t, uint8_t>>* log) : heard(log) {}
    std::unique_ptr<Mapper> Clone() const override { return std::make_unique<Recording>(*this); }
    std::string Kind() const override { return "recording"; }
    void Insert(Memory& memory, const std::vector<uint8_t>& file) override {
      file_ = file;
      memory.Slot2TakesWrites = false;
    }
    void Write(Memory&, uint32_t address, uint8_t value) override {
      heard->emplace_back(address, value);
    }
    MapperState State() const override { return {Kind(), {}, {}}; }
    bool SetState(Memory&, const MapperState& s) override { return s.kind == Kind(); }
    const std::vector<uint8_t>& File() const override { return file_; }
    std::vector<uint8_t> Ram(const Memory&) const override { return {}; }
    bool SetRam(Memory&, std::span<const uint8_t> ram) override { return ram.empty(); }
    bool RamUsed() const override { return false; }

   private:
    std::vector<uint8_t> file_;
  };
  std::vector<std::pair<uint32_t, uint8_t>> heard;
  Memory memory(std::make_unique<Recording>(&heard));
  memory.InsertCartridge({1, 2, 3});
  for (uint32_t a : {0x0000u, 0x4000u, 0x8000u, 0xBFFFu, 0xC000u, 0xFFFBu, 0xFFFCu, 0xFFFFu}) {
    memory.WriteByte(a, static_cast<uint8_t>(a));
  }
  const std::vector<std::pair<uint32_t, uint8_t>> expected = {{0x0000, 0x00}, {0x4000, 0x00},
                                                              {0x8000, 0x00}, {0xBFFF, 0xFF},
                                                              {0xFFFC, 0xFC}, {0xFFFF, 0xFF}};
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(memory.ReadByte(0xFFFF), 0xFF) << "the register bytes still land in work RAM";
  EXPECT_EQ(memory.ReadByte(0x8000), 0) << "the window shows only what the mapper copied";
  EXPECT_EQ(memory.MapperAs<SegaMapper>(), nullptr);
  // A copy of the memory carries its own copy of the mapper.
  Memory copy = memory;
  EXPECT_EQ(copy.mapper().Kind(), "recording");
  EXPECT_NE(&copy.mapper(), &memory.mapper());
}

TEST(Memory, StandardMapperStateRoundTripsAndRefusesOtherShapes) {
  Memory memory = WithPages(4);
  Sega(memory).CartRam.fill(0x21);
  memory.WriteByte(0xFFFC, 0x08);
  const MapperState state = memory.mapper().State();
  EXPECT_EQ(state.kind, "sega");
  EXPECT_EQ(state.registers[0], 0) << "RAM mapped";
  EXPECT_EQ(state.registers[1], 1) << "and so used";

  Memory other = WithPages(4);
  ASSERT_TRUE(other.mapper().SetState(other, state));
  EXPECT_TRUE(other.mapper().State() == state);
  EXPECT_FALSE(Sega(other).RomInSlot2);

  struct Case {
    const char* what;
    void (*spoil)(MapperState&);
  };
  const Case cases[] = {
      {"another kind", [](MapperState& s) { s.kind = "codemasters"; }},
      {"RAM of another size", [](MapperState& s) { s.ram.pop_back(); }},
      {"slot state neither 0 nor 1", [](MapperState& s) { s.registers[0] = 2; }},
      {"a register it does not have", [](MapperState& s) { s.registers[5] = 1; }},
  };
  for (const Case& c : cases) {
    MapperState bad = state;
    c.spoil(bad);
    Memory fresh = WithPages(4);
    const MapperState before = fresh.mapper().State();
    EXPECT_FALSE(fresh.mapper().SetState(fresh, bad)) << c.what;
    EXPECT_TRUE(fresh.mapper().State() == before) << c.what;
  }
}

// What a battery keeps: the live RAM whether it is mapped (in slot 2) or not (kept aside),
// and whether the program has touched it at all.
TEST(Memory, StandardMapperRamIsWhereverTheProgramLeftIt) {
  Memory memory = WithPages(4);
  SegaMapper& mapper = Sega(memory);
  EXPECT_FALSE(mapper.RamUsed());
  EXPECT_EQ(mapper.Ram(memory), std::vector<uint8_t>(kCartRamSize, 0));
  memory.WriteByte(0xFFFC, 0x08);
  memory.WriteByte(0x8123, 0x5A);
  EXPECT_TRUE(mapper.RamUsed());
  EXPECT_EQ(mapper.Ram(memory)[0x123], 0x5A) << "mapped: slot 2 is the RAM";
  memory.WriteByte(0xFFFC, 0x00);
  memory.WriteByte(0xFFFF, 1);  // slot 2 shows ROM again
  EXPECT_EQ(mapper.Ram(memory)[0x123], 0x5A) << "unmapped: kept aside";

  std::vector<uint8_t> saved(kCartRamSize, 0x77);
  ASSERT_TRUE(mapper.SetRam(memory, saved));
  EXPECT_FALSE(mapper.SetRam(memory, std::vector<uint8_t>(100, 1)));
  memory.WriteByte(0xFFFC, 0x08);
  EXPECT_EQ(memory.ReadByte(0xBFFF), 0x77);
}

}  // namespace
}  // namespace sms
