// A Game Gear as a machine setting: always the real console's hardware, NTSC timing whatever
// its region, a 160 x 144 window, and save states that say which console they came from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/console.h"
#include "core/machine.h"
#include "core/save_state.h"

namespace sms {
namespace {

// 32 KB of NOPs: enough program for frames to run.
const std::vector<uint8_t> kGameGearNops(0x8000, 0x00);

std::unique_ptr<Machine> GameGearStarted(const MachineConfig& config) {
  auto machine = Machine::Create(config);
  machine->Start(kGameGearNops);
  machine->RunFrame();
  return machine;
}

TEST(GameGearMachine, IsTheHardwareProfileWithNtscTimingAndASmallWindow) {
  struct Case {
    Region region;
    double framesPerSecond;
  };
  for (const Case& c :
       {Case{Region::kNtsc, 59.92}, Case{Region::kPal, 59.92}, Case{Region::kJapan, 59.92}}) {
    auto machine = GameGearStarted({.system = System::kGameGear, .region = c.region});
    EXPECT_TRUE(machine->Config().hardware);
    EXPECT_TRUE(Inside(*machine).vdp().Model().gameGear);
    EXPECT_NEAR(machine->FramesPerSecond(), c.framesPerSecond, 0.01);
    EXPECT_EQ(machine->VisibleWindow(), (PictureWindow{48, 24, 160, 144}));
  }
  // The Master System's window is its whole picture, in both profiles.
  for (bool hardware : {false, true}) {
    auto machine = GameGearStarted({.hardware = hardware});
    EXPECT_FALSE(Inside(*machine).vdp().Model().gameGear);
    EXPECT_EQ(machine->VisibleWindow(), (PictureWindow{0, 0, 256, 192}));
  }
}

// START reaches a Game Gear's port 0x00 (0 while held) and is kept by a state; a Master
// System has no such button and its pad byte does not change.
TEST(GameGearMachine, StartIsHeldInPortZero) {
  auto gameGear = GameGearStarted({.system = System::kGameGear, .region = Region::kJapan});
  EXPECT_EQ(Inside(*gameGear).ports().PortIn(0x00), 0x80);
  gameGear->SetJoypads(Buttons::kStart | Buttons::kButton1, 0);
  EXPECT_EQ(Inside(*gameGear).ports().PortIn(0x00), 0x00);
  EXPECT_EQ(Inside(*gameGear).ports().PortIn(0xDC) & 0x3F, 0x2F) << "button 1 as before";
  auto restored = GameGearStarted({.system = System::kGameGear, .region = Region::kJapan});
  std::string error;
  ASSERT_TRUE(restored->LoadState(gameGear->SaveState(), error)) << error;
  EXPECT_EQ(Inside(*restored).ports().PortIn(0x00), 0x00);

  for (bool hardware : {false, true}) {
    auto sms = GameGearStarted({.hardware = hardware});
    sms->SetJoypads(Buttons::kStart, 0);
    EXPECT_EQ(Inside(*sms).ports().JoypadPort, 0xFF) << hardware;
  }
}

TEST(GameGearMachine, StatesCarryTheConsoleTheyCameFrom) {
  auto gameGear = GameGearStarted({.system = System::kGameGear});
  auto& vdp = Inside(*gameGear).vdp();
  vdp.VdpControlWrite(0x0A);
  vdp.VdpControlWrite(0xC0);
  vdp.VdpDataWrite(0x5F);
  vdp.VdpDataWrite(0x0A);
  const std::vector<uint8_t> state = gameGear->SaveState();

  // Another Game Gear takes it whole and saves it back byte for byte.
  auto other = GameGearStarted({.system = System::kGameGear});
  std::string error;
  ASSERT_TRUE(other->LoadState(state, error)) << error;
  EXPECT_EQ(Inside(*other).vdp().GameGearCRam()[5], 0x0A5F);
  EXPECT_EQ(other->SaveState(), state);

  // A Master System refuses it with a reason and stays as it was; a Game Gear refuses a
  // Master System's state the same way.
  struct Case {
    MachineConfig refuser;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  auto hardwareSms = GameGearStarted({.hardware = true});
  const Case cases[] = {
      {{.hardware = true}, state, "saved by a Game Gear"},
      {{}, state, "saved by a Game Gear"},
      {{.system = System::kGameGear}, hardwareSms->SaveState(), "saved by a Master System"},
  };
  for (const Case& c : cases) {
    auto machine = GameGearStarted(c.refuser);
    const std::vector<uint8_t> before = machine->SaveState();
    std::string why;
    EXPECT_FALSE(machine->LoadState(c.bytes, why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(machine->SaveState(), before);
  }
}

}  // namespace
}  // namespace sms
