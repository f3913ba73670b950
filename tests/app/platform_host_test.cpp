// The console bus and its host: the CPU's reports reach the host, and the desktop host
// (PlatformHost) turns them and the debug trap's breakpoint into the boxes the window shows,
// staying quiet once the program is ending.
#include "app/common/platform_host.h"

#include <gtest/gtest.h>

#include "bus/console_bus.h"
#include "tests/app/fake_platform.h"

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
  Clock clock;
  ConsoleBus bus{memory, ports, vdp, clock};

  BusFixture() { bus.SetHost(&host); }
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

}  // namespace
}  // namespace sms
