// The real console's cartridges (the hardware profile): the standard mapper as the real one
// behaves and the Codemasters mapper, on images whose every page is tagged, beside the
// specified mapper where the two disagree; and the choice of mapper for a file.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bus/codemasters_mapper.h"
#include "bus/mapper_choice.h"
#include "bus/memory.h"

namespace sms {
namespace {

// Every byte of page p holds MapperTag(p), except that the byte at offset 0x0400 holds p itself, so
// slot 0's fixed first 1 KB shows too.
uint8_t MapperTag(uint32_t page) { return static_cast<uint8_t>(page ^ 0xA5); }

std::vector<uint8_t> TaggedFile(size_t length) {
  std::vector<uint8_t> file(length);
  for (size_t i = 0; i < length; ++i) {
    const uint32_t page = static_cast<uint32_t>(i / kPageSize);
    file[i] = (i % kPageSize == 0x0400) ? static_cast<uint8_t>(page) : MapperTag(page);
  }
  return file;
}

enum class Kind { kSpecified, kHardwareSega, kCodemasters };

std::unique_ptr<Mapper> MapperOf(Kind kind) {
  switch (kind) {
    case Kind::kSpecified: return std::make_unique<SegaMapper>();
    case Kind::kHardwareSega: return std::make_unique<HardwareSegaMapper>();
    case Kind::kCodemasters: return std::make_unique<CodemastersMapper>();
  }
  return nullptr;
}

Memory With(Kind kind, size_t pages) {
  Memory memory(MapperOf(kind));
  memory.InsertCartridge(TaggedFile(pages * kPageSize));
  return memory;
}

// The page a slot shows, by its tag (slot 0 read past its fixed first 1 KB).
uint32_t PageIn(const Memory& memory, int slot) {
  return memory.ReadByte(static_cast<uint32_t>(slot) * kPageSize + 0x0400);
}

TEST(HardwareMappers, RomTakesNoWrites) {
  struct Case {
    uint32_t address;
    bool specifiedSticks;  // the specified console's slot 2 takes writes
  };
  const Case cases[] = {{0x0001, false}, {0x1234, false}, {0x4001, false}, {0x7FFF, false},
                        {0x8001, true},  {0x9FFF, true},  {0xBFFF, true}};
  for (Kind kind : {Kind::kSpecified, Kind::kHardwareSega, Kind::kCodemasters}) {
    for (const Case& c : cases) {
      Memory memory = With(kind, 8);
      const uint8_t before = memory.ReadByte(c.address);
      memory.WriteByte(c.address, 0x5A);
      const bool sticks = kind == Kind::kSpecified && c.specifiedSticks;
      EXPECT_EQ(memory.ReadByte(c.address), sticks ? 0x5A : before)
          << "mapper " << int(kind) << " address " << std::hex << c.address;
    }
  }
}

TEST(HardwareMappers, StandardMapperPagesAsTheRealOneDoes) {
  struct Write {
    uint32_t address;
    uint8_t value;
  };
  struct Case {
    const char* what;
    size_t fileBytes;
    std::vector<Write> writes;
    uint32_t slot0, slot1, slot2;
  };
  const Case cases[] = {
      {"power-on banks 0, 1, 2", 8 * kPageSize, {}, 0, 1, 2},
      {"each register its slot", 8 * kPageSize, {{0xFFFD, 5}, {0xFFFE, 6}, {0xFFFF, 7}}, 5, 6, 7},
      {"page numbers wrap at the page count",
       8 * kPageSize,
       {{0xFFFF, 11}, {0xFFFE, 255}},
       0,
       7,
       3},
      {"a 32 KB cartridge shows its first page again in slot 2", 2 * kPageSize, {}, 0, 1, 0},
      {"paging registers are work RAM's last bytes too", 8 * kPageSize, {{0xDFFF, 4}}, 0, 1, 2},
  };
  for (const Case& c : cases) {
    Memory memory(std::make_unique<HardwareSegaMapper>());
    memory.InsertCartridge(TaggedFile(c.fileBytes));
    for (const Write& w : c.writes) memory.WriteByte(w.address, w.value);
    EXPECT_EQ(PageIn(memory, 0), c.slot0) << c.what;
    EXPECT_EQ(PageIn(memory, 1), c.slot1) << c.what;
    EXPECT_EQ(PageIn(memory, 2), c.slot2) << c.what;
    EXPECT_EQ(memory.ReadByte(0x0000), MapperTag(0)) << c.what << ": the first 1 KB stays page 0";
    EXPECT_EQ(memory.ReadByte(0x03FF), MapperTag(0)) << c.what;
  }
  // A file that ends inside a page: the rest of it reads as an erased ROM.
  Memory memory(std::make_unique<HardwareSegaMapper>());
  memory.InsertCartridge(TaggedFile(kPageSize + 0x100));
  EXPECT_EQ(memory.ReadByte(0x40FF), MapperTag(1));
  EXPECT_EQ(memory.ReadByte(0x4100), 0xFF);
  EXPECT_EQ(memory.ReadByte(0x8000), MapperTag(0)) << "two pages: slot 2 shows page 0";
}

// Each bank keeps its bytes whatever the program switches, and unmapping shows the ROM page
// the slot-2 register chose meanwhile.
TEST(HardwareMappers, StandardMapperKeepsBothRamBanksWhole) {
  Memory memory = With(Kind::kHardwareSega, 8);
  auto& mapper = *memory.MapperAs<HardwareSegaMapper>();
  EXPECT_FALSE(mapper.RamUsed());
  memory.WriteByte(0xFFFC, 0x08);  // bank 0
  EXPECT_TRUE(mapper.RamUsed());
  EXPECT_EQ(memory.ReadByte(0x8000), 0x00) << "cartridge RAM starts clear";
  memory.WriteByte(0x8000, 0x10);
  memory.WriteByte(0xBFFF, 0x1F);
  memory.WriteByte(0xFFFF, 5);     // waits for the RAM to go
  memory.WriteByte(0xFFFC, 0x0C);  // bank 1
  EXPECT_EQ(memory.ReadByte(0x8000), 0x00);
  memory.WriteByte(0x8000, 0x20);
  memory.WriteByte(0xBFFF, 0x2F);
  memory.WriteByte(0xFFFC, 0x08);  // bank 0 again
  EXPECT_EQ(memory.ReadByte(0x8000), 0x10);
  EXPECT_EQ(memory.ReadByte(0xBFFF), 0x1F);
  memory.WriteByte(0xFFFC, 0x00);  // unmapped
  EXPECT_EQ(PageIn(memory, 2), 5u);
  memory.WriteByte(0x8000, 0x99);
  EXPECT_EQ(memory.ReadByte(0x8000), MapperTag(5)) << "ROM again: the write changes nothing";
  memory.WriteByte(0xFFFC, 0x0C);
  EXPECT_EQ(memory.ReadByte(0x8000), 0x20);
  EXPECT_EQ(memory.ReadByte(0xBFFF), 0x2F);

  // What a battery keeps: both banks, the mapped one as the program sees it.
  memory.WriteByte(0x8001, 0x21);
  std::vector<uint8_t> ram = mapper.Ram(memory);
  ASSERT_EQ(ram.size(), 0x8000u);
  EXPECT_EQ(ram[0x0000], 0x10);
  EXPECT_EQ(ram[0x3FFF], 0x1F);
  EXPECT_EQ(ram[0x4000], 0x20);
  EXPECT_EQ(ram[0x4001], 0x21);
  EXPECT_EQ(ram[0x7FFF], 0x2F);
  ram[0x4000] = 0x44;
  ram[0x0000] = 0x33;
  ASSERT_TRUE(mapper.SetRam(memory, ram));
  EXPECT_EQ(memory.ReadByte(0x8000), 0x44) << "the mapped bank takes it at once";
  memory.WriteByte(0xFFFC, 0x08);
  EXPECT_EQ(memory.ReadByte(0x8000), 0x33);
  EXPECT_FALSE(mapper.SetRam(memory, std::vector<uint8_t>(kCartRamSize, 1)));
  EXPECT_EQ(memory.ReadByte(0x8000), 0x33);
}

TEST(HardwareMappers, CodemastersPaging) {
  struct Write {
    uint32_t address;
    uint8_t value;
  };
  struct Case {
    const char* what;
    std::vector<Write> writes;
    uint32_t slot0, slot1, slot2;
  };
  const Case cases[] = {
      {"power-on banks 0, 1, 0", {}, 0, 1, 0},
      {"registers at each slot's first byte", {{0x0000, 3}, {0x4000, 4}, {0x8000, 5}}, 3, 4, 5},
      {"page numbers wrap at the page count", {{0x8000, 9}}, 0, 1, 1},
      {"no registers at 0xFFFC-0xFFFF", {{0xFFFD, 3}, {0xFFFE, 4}, {0xFFFF, 5}}, 0, 1, 0},
      {"other addresses are ROM", {{0x0001, 3}, {0x7FFF, 4}, {0x8001, 5}}, 0, 1, 0},
  };
  for (const Case& c : cases) {
    Memory memory = With(Kind::kCodemasters, 8);
    for (const Write& w : c.writes) memory.WriteByte(w.address, w.value);
    EXPECT_EQ(PageIn(memory, 0), c.slot0) << c.what;
    EXPECT_EQ(PageIn(memory, 1), c.slot1) << c.what;
    EXPECT_EQ(PageIn(memory, 2), c.slot2) << c.what;
  }
  // No fixed first 1 KB: slot 0 changes whole.
  Memory memory = With(Kind::kCodemasters, 8);
  memory.WriteByte(0x0000, 6);
  EXPECT_EQ(memory.ReadByte(0x0000), MapperTag(6));
  EXPECT_EQ(memory.ReadByte(0xFFFF), 0) << "the last value cannot be read back";
}

TEST(HardwareMappers, CodemastersRamOverTheTopOfSlot2) {
  Memory memory = With(Kind::kCodemasters, 8);
  auto& mapper = *memory.MapperAs<CodemastersMapper>();
  EXPECT_FALSE(mapper.RamUsed());
  memory.WriteByte(0x8000, 2);
  memory.WriteByte(0x4000, 0x83);  // page 3 into slot 1, RAM on
  EXPECT_TRUE(mapper.RamUsed());
  EXPECT_EQ(PageIn(memory, 1), 3u);
  EXPECT_EQ(memory.ReadByte(0x9FFF), MapperTag(2)) << "0x8000-0x9FFF stay ROM";
  EXPECT_EQ(memory.ReadByte(0xA000), 0x00) << "the RAM starts clear";
  memory.WriteByte(0xA000, 0x61);
  memory.WriteByte(0xBFFF, 0x62);
  memory.WriteByte(0x9000, 0x63);
  EXPECT_EQ(memory.ReadByte(0xA000), 0x61);
  EXPECT_EQ(memory.ReadByte(0x9000), MapperTag(2));
  memory.WriteByte(0x8000, 4);  // slot 2's ROM half follows; the RAM stays
  EXPECT_EQ(memory.ReadByte(0x8400), 4);
  EXPECT_EQ(memory.ReadByte(0xBFFF), 0x62);
  memory.WriteByte(0x4000, 0x03);  // RAM off: slot 2 is page 4 throughout
  EXPECT_EQ(memory.ReadByte(0xA000), MapperTag(4));
  memory.WriteByte(0xA000, 0x70);
  EXPECT_EQ(memory.ReadByte(0xA000), MapperTag(4));
  EXPECT_EQ(mapper.Ram(memory)[0], 0x61) << "kept aside";
  memory.WriteByte(0x4000, 0x80);
  EXPECT_EQ(memory.ReadByte(0xA000), 0x61);
  EXPECT_EQ(memory.ReadByte(0xBFFF), 0x62);

  std::vector<uint8_t> ram(0x2000, 0x0D);
  ASSERT_TRUE(mapper.SetRam(memory, ram));
  EXPECT_EQ(memory.ReadByte(0xB000), 0x0D);
  EXPECT_EQ(mapper.Ram(memory), ram);
  EXPECT_FALSE(mapper.SetRam(memory, std::vector<uint8_t>(0x4000, 1)));
}

TEST(HardwareMappers, StatesRoundTripAndRefuseOtherShapes) {
  for (Kind kind : {Kind::kHardwareSega, Kind::kCodemasters}) {
    Memory memory = With(kind, 8);
    if (kind == Kind::kHardwareSega) {
      memory.WriteByte(0xFFFC, 0x0C);
      memory.WriteByte(0xFFFE, 6);
    } else {
      memory.WriteByte(0x4000, 0x86);
    }
    memory.WriteByte(0xA123, 0x5A);
    const MapperState state = memory.mapper().State();
    Memory other = With(kind, 8);
    ASSERT_TRUE(other.mapper().SetState(other, state)) << int(kind);
    EXPECT_TRUE(other.mapper().State() == state) << int(kind);
    EXPECT_EQ(other.Slot2TakesWrites, memory.Slot2TakesWrites) << int(kind);

    const std::vector<void (*)(MapperState&)> spoilers = {
        [](MapperState& s) { s.kind = "sega"; },
        [](MapperState& s) { s.ram.pop_back(); },
        [](MapperState& s) { s.registers[4] = 2; },  // "RAM used" neither 0 nor 1
        [](MapperState& s) { s.registers[7] = 1; },
    };
    for (size_t i = 0; i < spoilers.size(); ++i) {
      MapperState bad = state;
      spoilers[i](bad);
      Memory fresh = With(kind, 8);
      const MapperState before = fresh.mapper().State();
      EXPECT_FALSE(fresh.mapper().SetState(fresh, bad)) << int(kind) << " spoiler " << i;
      EXPECT_TRUE(fresh.mapper().State() == before) << int(kind) << " spoiler " << i;
    }
  }
}

// A file with `segaStores` LD (0xFFFF),A and `cmStores` LD (0x8000),A in its first 32 KB,
// `lateStores` more of the latter after it, and the Codemasters header's checksum words.
std::vector<uint8_t> Program(int segaStores, int cmStores, int lateStores, uint16_t checksum,
                             uint16_t complement) {
  std::vector<uint8_t> file(0x10000, 0x00);
  size_t at = 0x100;
  auto put = [&file](size_t where, uint8_t b0, uint8_t b1, uint8_t b2) {
    file[where] = b0;
    file[where + 1] = b1;
    file[where + 2] = b2;
  };
  for (int i = 0; i < segaStores; ++i, at += 3) put(at, 0x32, 0xFF, 0xFF);
  for (int i = 0; i < cmStores; ++i, at += 3) put(at, 0x32, 0x00, 0x80);
  for (int i = 0; i < lateStores; ++i) put(0x9000 + 3 * static_cast<size_t>(i), 0x32, 0x00, 0x80);
  file[0x7FE6] = static_cast<uint8_t>(checksum);
  file[0x7FE7] = static_cast<uint8_t>(checksum >> 8);
  file[0x7FE8] = static_cast<uint8_t>(complement);
  file[0x7FE9] = static_cast<uint8_t>(complement >> 8);
  return file;
}

TEST(HardwareMappers, TheMapperIsFoundInTheProgram) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    MapperChoice found;
  };
  const Case cases[] = {
      {"standard stores only", Program(3, 0, 0, 0, 0), MapperChoice::kSega},
      {"Codemasters stores only", Program(0, 2, 0, 0, 0), MapperChoice::kCodemasters},
      {"more standard stores", Program(4, 3, 0, 0, 0), MapperChoice::kSega},
      {"more Codemasters stores", Program(1, 2, 0, 0, 0), MapperChoice::kCodemasters},
      {"stores past 32 KB do not count", Program(1, 0, 5, 0, 0), MapperChoice::kSega},
      {"no stores, no header", Program(0, 0, 0, 0, 0), MapperChoice::kSega},
      {"no stores, a header", Program(0, 0, 0, 0x1234, 0xEDCC), MapperChoice::kCodemasters},
      {"equal stores, a header", Program(2, 2, 0, 0x0001, 0xFFFF), MapperChoice::kCodemasters},
      {"a header does not outvote the stores", Program(2, 0, 0, 0x1234, 0xEDCC),
       MapperChoice::kSega},
      {"words that do not add up", Program(0, 0, 0, 0x1234, 0xEDCD), MapperChoice::kSega},
      {"an empty file", {}, MapperChoice::kSega},
      {"a store cut off by the file's end", {0x32, 0x00}, MapperChoice::kSega},
      {"cartridge RAM mapped at 0xFFFC, then stored to at 0x8000",
       {0x32, 0xFC, 0xFF, 0x32, 0x00, 0x80},
       MapperChoice::kSega},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectMapper(c.file), c.found) << c.what;

  const std::vector<uint8_t> cm = Program(0, 2, 0, 0, 0);
  EXPECT_EQ(MakeMapper(false, MapperChoice::kCodemasters, cm)->Kind(), "sega")
      << "the specified console has its one mapper";
  EXPECT_EQ(MakeMapper(true, MapperChoice::kDetect, cm)->Kind(), "codemasters");
  EXPECT_EQ(MakeMapper(true, MapperChoice::kSega, cm)->Kind(), "sega-hardware");
  EXPECT_EQ(MakeMapper(true, MapperChoice::kCodemasters, {})->Kind(), "codemasters");
  EXPECT_EQ(MapperChoiceNamed("codemasters"), MapperChoice::kCodemasters);
  EXPECT_EQ(MapperChoiceNamed("sega"), MapperChoice::kSega);
  EXPECT_EQ(MapperChoiceNamed("Sega"), std::nullopt);
}

// Port 0x3E's switches as Memory takes them: a part switched off reads 0xFF and takes no
// writes (the cartridge's RAM and paging registers included), and shows what it held, and
// whatever the mapper did before, once switched on again.
TEST(HardwareMappers, SlotsSwitchedOffReadOpenBusAndTakeNoWrites) {
  Memory memory = With(Kind::kHardwareSega, 8);
  memory.WriteByte(0xFFFC, 0x08);  // cartridge RAM in slot 2
  memory.WriteByte(0x8000, 0x42);
  memory.WriteByte(0xC010, 0x24);

  memory.SetSlots(false, true);
  EXPECT_EQ(memory.ReadByte(0x0000), 0xFF);
  EXPECT_EQ(memory.ReadByte(0x8000), 0xFF);
  EXPECT_EQ(memory.ReadByte(0xC010), 0x24) << "work RAM stays on";
  EXPECT_EQ(memory.WindowContents()[0x8000], 0x42) << "what a save state keeps";
  EXPECT_EQ(memory.mapper().Ram(memory)[0], 0x42) << "and a battery save";
  memory.WriteByte(0x8000, 0x99);  // the cartridge's RAM is not selected
  memory.WriteByte(0xFFFE, 5);     // nor are its paging registers
  EXPECT_EQ(memory.ReadByte(0xDFFE), 5) << "the byte still lands in work RAM";

  memory.SetSlots(true, false);
  EXPECT_EQ(memory.ReadByte(0x8000), 0x42);
  EXPECT_EQ(PageIn(memory, 1), 1u) << "the paging register write was missed";
  EXPECT_EQ(memory.ReadByte(0xC010), 0xFF);
  EXPECT_EQ(memory.ReadByte(0xFFFF), 0xFF);
  EXPECT_EQ(memory.WorkRamContents()[0x0010], 0x24);
  memory.WriteByte(0xC010, 0x77);
  memory.WriteByte(0xFFFE, 6);  // the mapper hears it; work RAM does not
  EXPECT_EQ(PageIn(memory, 1), 6u);

  memory.SetSlots(true, true);
  EXPECT_EQ(memory.ReadByte(0xC010), 0x24);
  EXPECT_EQ(memory.ReadByte(0xDFFE), 5);
}

}  // namespace
}  // namespace sms
