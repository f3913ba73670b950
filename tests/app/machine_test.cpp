// Whole-machine behaviour, judged by work RAM, registers and the picture after running tiny
// cartridges (tests/roms/*.asm) through RunFrame, and through the window's loop where a drop
// during the run matters.
#include "core/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>

#include "app/common/cartridge.h"
#include "app/common/platform_host.h"
#include "app/shell.h"
#include "app/window/window_loop.h"
#include "core/console.h"
#include "core/session.h"
#include "tests/app/fake_platform.h"

namespace sms {
namespace {

using machine_test::FakePlatform;

constexpr uint32_t kResult = 0xC000;  // RESULT in tests/roms/common.inc
constexpr uint32_t kWhite = 0x00FFFFFF;

std::string RomPath(const std::string& name) {
  return std::string(SMS_BINARY_DIR) + "/roms/" + name + ".sms";
}

#define SKIP_WITHOUT_ROM(name)                 \
  if (!std::filesystem::exists(RomPath(name))) \
  GTEST_SKIP() << "test cartridge not built: " << RomPath(name)

PaletteTable WhiteAt63() {
  PaletteTable palette{};
  palette[63] = kWhite;
  return palette;
}

// The window's set-up, with the front ends' Session.
struct Console {
  FakePlatform platform;
  PlatformHost host{platform};
  Session session{{.config = {}, .palette = WhiteAt63(), .host = &host}};
  Machine& machine = session.machine();
  WindowLoop window;

  Console() { platform.realFiles = true; }

  // A drop, as the window handles it.
  bool Drop(const std::string& name) {
    auto file = ReadCartridge(platform, RomPath(name));
    if (!file) return false;
    machine.Start(*file);
    return true;
  }
  void Run(uint64_t frames) {
    for (uint64_t i = 0; i < frames; ++i) machine.RunFrame();
  }
  // Through the window's loop, until the platform has presented `frames` frames.
  void RunWindow(uint64_t frames) {
    platform.frameLimit = frames;
    RunWindowLoop(machine, platform, window);
  }
  uint8_t Ram(uint32_t address) { return Inside(machine).memory().ReadByte(address); }
  uint16_t RamWord(uint32_t address) {
    return static_cast<uint16_t>(Ram(address) | Ram(address + 1) << 8);
  }
};

TEST(Machine, InterruptAcceptanceCases) {
  struct Case {
    const char* rom;
    uint8_t result0;      // RESULT+0
    uint8_t result1;      // RESULT+1
    uint16_t stackInRam;  // RESULT+2/3
  };
  const Case cases[] = {
      // HALT left at once with IFF1 clear; 0x0038 never runs; nothing pushed.
      {"halt_di", 1, 0, 0xDFF0},
      // Mode 2: both flip-flops cleared, no push, no jump.
      {"im2", 1, 0, 0xDFF0},
      // The push with SP 0x0001: PC low byte 0x04 into 0xFFFF selects page 4 mod 3 = 1.
      {"irq_push_sp1", 0xA1, 0x04, 0xFFFF},
  };
  for (const Case& c : cases) {
    SKIP_WITHOUT_ROM(c.rom);
    Console console;
    ASSERT_TRUE(console.Drop(c.rom));
    console.Run(2);
    EXPECT_EQ(console.Ram(kResult), c.result0) << c.rom;
    EXPECT_EQ(console.Ram(kResult + 1), c.result1) << c.rom;
    EXPECT_EQ(console.RamWord(kResult + 2), c.stackInRam) << c.rom;
    EXPECT_FALSE(Inside(console.machine).CpuState().iff1) << c.rom;
    EXPECT_FALSE(Inside(console.machine).CpuState().halted) << c.rom;
  }
  // The high byte of that push went to 0x0000, which is ROM.
  Console console;
  ASSERT_TRUE(console.Drop("irq_push_sp1"));
  console.Run(2);
  EXPECT_EQ(console.Ram(0x0000), 0xC3);  // still "jp start"
  EXPECT_EQ(Inside(console.machine).memory().SystemRam[0x1FFF], 0x04);
}

TEST(Machine, EiAcceptsAPendingRequestBeforeTheNextInstruction) {
  SKIP_WITHOUT_ROM("ei_pending");
  Console console;
  ASSERT_TRUE(console.Drop("ei_pending"));
  console.Run(3);
  const uint16_t afterEi = static_cast<uint16_t>(console.Ram(0x3FF0) | console.Ram(0x3FF1) << 8);
  EXPECT_EQ(console.RamWord(kResult + 16), afterEi);
  EXPECT_EQ(console.Ram(kResult + 18), 0);  // the instruction after EI had not run
}

TEST(Machine, DebugTrapOnlyWhenArmed) {
  SKIP_WITHOUT_ROM("trap");
  for (bool armed : {false, true}) {
    Console console;
    if (armed) Inside(console.machine).AddBreakpoint(kDebugTrapAddress);
    ASSERT_TRUE(console.Drop("trap"));
    console.Run(1);
    EXPECT_EQ(console.Ram(kResult), 1) << "the program goes on after the box";
    if (armed) {
      ASSERT_EQ(console.platform.boxes.size(), 1u);
      EXPECT_EQ(console.platform.boxes[0].text, "0");  // reached on line 0
      EXPECT_EQ(console.platform.events.front(), "box");
      EXPECT_EQ(console.platform.events.at(1), "beep");
    } else {
      EXPECT_TRUE(console.platform.boxes.empty());
    }
  }
}

TEST(Machine, ProgramsSeeThePortMap) {
  SKIP_WITHOUT_ROM("ports");
  Console console;
  Inside(console.machine).ports().JoypadPort = 0xEE;  // Up and button 1 held
  ASSERT_TRUE(console.Drop("ports"));
  console.Run(1);
  const uint8_t expected[] = {0xEE, 0xEE, 0xFF, 0xFF, 0xFF, 0xFF, 0xEE};
  for (uint32_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(console.Ram(kResult + i), expected[i]) << "read " << i;
  }
  const Vdp& vdp = Inside(console.machine).vdp();
  EXPECT_EQ(vdp.VdpReg(10), 5) << "OUT (C),r reaches port C whatever B holds";
  EXPECT_EQ(vdp.VdpReg(8), 0x21) << "0xBD is a control port for writes";
  EXPECT_EQ(vdp.VRam()[0x0010], 0x77) << "0x03 is a data port for writes";
}

bool AllPixels(const uint32_t* frame, uint32_t value) {
  return std::all_of(frame, frame + 256 * 192, [&](uint32_t p) { return p == value; });
}

TEST(Machine, DropDuringTheRunRestartsUnderTheSameLoop) {
  SKIP_WITHOUT_ROM("drop_a");
  SKIP_WITHOUT_ROM("drop_b");
  struct Case {
    const char* dropped;
    bool loads;
  };
  const Case cases[] = {{"drop_b", true}, {"no_such_cartridge", false}};
  for (const Case& c : cases) {
    Console console;
    ASSERT_TRUE(console.Drop("drop_a"));
    console.platform.inputPending = true;
    uint8_t countAtDrop = 0;
    bool whiteBeforeDrop = false;
    bool blackAfterDrop = false;
    console.platform.onMessages = [&] {
      if (console.machine.Frames() != 3) return;
      whiteBeforeDrop = AllPixels(console.platform.lastPresented, kWhite);
      countAtDrop = console.Ram(kResult + 1);
      EXPECT_EQ(console.Drop(c.dropped), c.loads);
      RunWindowLoop(console.machine, console.platform, console.window);  // a further tick
      EXPECT_TRUE(console.window.Running);
    };
    console.platform.onPresent = [&] {
      if (console.machine.Frames() == 3) {
        blackAfterDrop = AllPixels(console.platform.lastPresented, 0);
      }
    };
    console.RunWindow(5);

    EXPECT_TRUE(whiteBeforeDrop) << c.dropped;
    EXPECT_EQ(blackAfterDrop, c.loads) << c.dropped << ": the frame right after the drop";
    EXPECT_EQ(console.Ram(kResult), 0xAA) << "work RAM survives a drop";
    EXPECT_EQ(console.Ram(kResult + 2), c.loads ? 0xBB : 0) << c.dropped;
    if (c.loads) {
      EXPECT_EQ(console.Ram(kResult + 1), countAtDrop) << "the old program stopped";
      EXPECT_NE(console.Ram(kResult + 3), 0) << "the new program runs";
    } else {
      EXPECT_NE(console.Ram(kResult + 1), countAtDrop) << "the old program goes on";
    }
    // One loop throughout: five whole frames of cycles, less than a line over.
    EXPECT_EQ(console.machine.Frames(), 5u);
    EXPECT_GE(console.machine.TotalCycles(), 5u * 71364u);
    EXPECT_LT(console.machine.TotalCycles(), 5u * 71364u + 228u);
    EXPECT_FALSE(console.window.Running);
  }
}

}  // namespace
}  // namespace sms
