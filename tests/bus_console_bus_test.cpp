// The console bus's own decisions: which message box the debug trap and the CPU's reports
// show, and that they stay quiet once the program is ending.
#include <gtest/gtest.h>

#include "bus/console_bus.h"
#include "tests/app_machine_fake_platform.h"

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

TEST(ConsoleBus, MemoryAndPortsReachTheirDevices) {
  BusFixture f;
  f.bus.WriteByte(0xC123, 0x42);
  EXPECT_EQ(f.bus.ReadByte(0xE123), 0x42);
  f.ports.JoypadPort = 0xFE;
  EXPECT_EQ(f.bus.PortIn(0xDC), 0xFE);
  EXPECT_EQ(f.bus.PortIn(0xDD), 0xFF);
}

}  // namespace
}  // namespace sms
