// The console bus and its host: the CPU's reports reach the host, and the desktop host
// (PlatformHost) turns them and the debug trap's breakpoint into the boxes the window shows,
// staying quiet once the program is ending.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/platform_host.h"
#include "bus/console_bus.h"
#include "tests/app_machine_fake_platform.h"
#include "z80/cpu.h"

namespace sms {
namespace {

using machine_test::FakePlatform;

struct BusFixture {
  FakePlatform platform;
  PlatformHost host{platform};
  PaletteTable palette{};
  Memory memory;
  Vdp vdp{palette};
  Ports ports{vdp};
  ConsoleBus bus{memory, ports, vdp};
  Cpu<ConsoleBus> cpu{bus};

  BusFixture() { bus.SetHost(&host); }

  // Four pages, every byte of page p holding 0x10 + p, pages 0-2 in the window.
  void FourPages() {
    std::vector<uint8_t> file(4 * kPageSize);
    for (uint32_t i = 0; i < 4 * kPageSize; ++i)
      file[i] = static_cast<uint8_t>(0x10 + i / kPageSize);
    memory.InsertCartridge(file);
  }
};

TEST(ConsoleBus, DebugTrapShowsTheScanlineInDecimalThenBeeps) {
  for (int32_t line : {0, 7, 192, 312}) {
    BusFixture f;
    f.host.BreakpointReached(0x0522, line);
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
  f.host.BreakpointReached(0x0522, 3);
  EXPECT_EQ(f.platform.boxes.size(), 1u);

  // Without a host, reports go nowhere.
  f.bus.SetHost(nullptr);
  f.bus.Report("nobody listens");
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
