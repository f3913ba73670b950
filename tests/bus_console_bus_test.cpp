// The console bus's own decisions: which message box the debug trap and the CPU's reports
// show, and that they stay quiet once the program is ending.
#include <gtest/gtest.h>

#include <algorithm>

#include "bus/console_bus.h"
#include "tests/app_machine_fake_platform.h"
#include "z80/cpu.h"

namespace sms {
namespace {

using machine_test::FakePlatform;

struct BusFixture {
  FakePlatform platform;
  PaletteTable palette{};
  Memory memory;
  Vdp vdp{palette};
  Ports ports{vdp};
  int32_t currentLine = 0;
  ConsoleBus bus{memory, ports, vdp, platform, currentLine};
  Cpu<ConsoleBus> cpu{bus};

  // Four pages, every byte of page p holding 0x10 + p, pages 0-2 in the window.
  void FourPages() {
    memory.RomImage.assign(4 * kPageSize + 1, 0);
    for (uint32_t i = 0; i < 4 * kPageSize; ++i) memory.RomImage[i] = 0x10 + i / kPageSize;
    memory.BankCount = 4;
    std::copy_n(memory.RomImage.begin(), kWindowSize, memory.MemoryWindow.begin());
  }
};

TEST(ConsoleBus, DebugTrapShowsTheScanlineInDecimalThenBeeps) {
  for (int32_t line : {0, 7, 192, 312}) {
    BusFixture f;
    f.currentLine = line;
    f.bus.DebugTrap();
    ASSERT_EQ(f.platform.boxes.size(), 1u);
    EXPECT_EQ(f.platform.boxes[0].text, std::to_string(line));
    EXPECT_FALSE(f.platform.boxes[0].title.has_value());  // the default title
    EXPECT_FALSE(f.platform.boxes[0].errorIcon);
    EXPECT_EQ(f.platform.events, (std::vector<std::string>{"box", "beep"}));
  }
}

TEST(ConsoleBus, ReportsGoToADefaultTitledBoxUntilTheProgramEnds) {
  BusFixture f;
  f.bus.Report("Unknown ED opcode");
  ASSERT_EQ(f.platform.boxes.size(), 1u);
  EXPECT_EQ(f.platform.boxes[0].text, "Unknown ED opcode");
  EXPECT_FALSE(f.platform.boxes[0].title.has_value());

  // Closed window: a program sitting on an unknown opcode or the trap must not keep opening
  // boxes until the loop notices.
  f.platform.EndProgram();
  f.bus.Report("again");
  f.bus.DebugTrap();
  EXPECT_EQ(f.platform.boxes.size(), 1u);
}

// The CPU's word and stack procedures on this bus at the top of memory, where they meet the
// paging registers and the end of the address space.
TEST(ConsoleBus, WordAccessAtTheTopOfMemory) {
  {
    BusFixture f;
    f.FourPages();
    f.cpu.RegSP = 0x0000;
    f.cpu.PushWord(0x0103);  // low byte to 0xFFFE (slot 1), high byte to 0xFFFF (slot 2)
    EXPECT_EQ(f.cpu.RegSP, 0xFFFE);
    EXPECT_EQ(f.bus.ReadByte(0x4000), 0x13);
    EXPECT_EQ(f.bus.ReadByte(0x8000), 0x11);
  }
  {
    BusFixture f;
    f.FourPages();
    f.cpu.WriteWord(0xFFFF, 0x1203);  // 3 pages slot 2; the high byte lands on ROM at 0
    EXPECT_EQ(f.bus.ReadByte(0x8000), 0x13);
    EXPECT_EQ(f.bus.ReadByte(0x0000), 0x10);
    EXPECT_EQ(f.cpu.ReadWord(0xFFFF), 0x0003);
    f.cpu.RegSP = 0xFFFF;
    EXPECT_EQ(f.cpu.PopWord(), 0x0003);
    EXPECT_EQ(f.cpu.RegSP, 0x0001);
    f.cpu.RegPC = 0xFFFF;
    EXPECT_EQ(f.cpu.FetchByte(), 0x03);
    EXPECT_EQ(f.cpu.RegPC, 0x10000u);
    EXPECT_EQ(f.cpu.FetchByte(), 0x00);
  }
}

}  // namespace
}  // namespace sms
