// The console around the chips in each profile: what a drop does (the specified console
// carries on, the real one is switched off and on), what a save state of the real console's
// ports holds, and that its states run on as the machine they came from.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/machine.h"
#include "core/save_state.h"
#include "tests/core/state_bytes.h"

namespace sms {
namespace {

namespace fs = std::filesystem;
using state_bytes::GetU32;
using state_bytes::PutU32;
using state_bytes::Reseal;
using state_bytes::SectionOffset;

constexpr uint32_t kResult = 0xC000;  // RESULT in tests/roms/common.inc

std::string RomPath(const std::string& name) {
  return std::string(SMS_BINARY_DIR) + "/roms/" + name + ".sms";
}

std::vector<uint8_t> Rom(const std::string& name) {
  std::ifstream in(RomPath(name), std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

#define SKIP_WITHOUT_ROM(name) \
  if (!fs::exists(RomPath(name))) GTEST_SKIP() << "test cartridge not built: " << RomPath(name)

void RunFrames(Machine& machine, int frames) {
  for (int i = 0; i < frames; ++i) machine.RunFrame();
}

// A drop into a running console, in each profile: the battery cartridge adds 1 to its
// cartridge RAM's first byte, the other leaves 0xAA in work RAM and the VDP's code at 3
// (colour RAM).
TEST(HardwareConsole, ADropIsAPowerCycleOnlyOnTheRealConsole) {
  SKIP_WITHOUT_ROM("battery");
  SKIP_WITHOUT_ROM("drop_a");
  struct Case {
    MachineConfig config;
    bool powerCycle;
  };
  const Case cases[] = {
      {{}, false}, {{.hardware = true}, true}, {{.hardware = true, .region = Region::kPal}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.powerCycle ? "hardware" : "specified");
    auto machine = Machine::Create(c.config);
    machine->Start(Rom("battery"));
    RunFrames(*machine, 2);
    machine->Start(Rom("drop_a"));
    RunFrames(*machine, 2);
    ASSERT_EQ(Inside(*machine).memory().ReadByte(kResult), 0xAA);
    ASSERT_EQ(Inside(*machine).vdp().VdpCode(), 3);
    Inside(*machine).ports().SetLatches(
        {.ioControl = 0x55, .memoryControl = 0xFF, .hCounter = 0x12});
    const uint64_t cycles = machine->TotalCycles();
    const uint64_t frames = machine->Frames();

    machine->Start(Rom("battery"));
    EXPECT_EQ(machine->Frames(), frames) << "the frame count carries on";
    EXPECT_EQ(machine->TotalCycles(), cycles) << "and so do the cycles";
    // Cleared by the power cycle but for the start-up program's port 0x3E byte at 0xC000.
    EXPECT_EQ(Inside(*machine).memory().ReadByte(kResult), c.powerCycle ? 0xAB : 0xAA)
        << "work RAM";
    EXPECT_EQ(Inside(*machine).vdp().VdpCode(), c.powerCycle ? 0 : 3) << "the VDP";
    EXPECT_EQ(Inside(*machine).ports().Latches() == PortLatches{}, c.powerCycle)
        << "the port latches";
    EXPECT_EQ(Inside(*machine).loop().CurrentLine, 0);
    EXPECT_EQ(Inside(*machine).loop().Started, !c.powerCycle) << "the loop starts afresh";
    const FrameInfo frame = machine->RunFrame();
    if (c.powerCycle) {
      // A whole frame from its top, less than an instruction over.
      const uint64_t frameCycles =
          228u * static_cast<uint64_t>(Inside(*machine).vdp().LinesPerFrame());
      EXPECT_GE(frame.cycles, frameCycles);
      EXPECT_LT(frame.cycles, frameCycles + 23);
    }
    EXPECT_EQ(frame.number, frames + 1);
    const Memory& memory = Inside(*machine).memory();
    EXPECT_EQ(memory.mapper().Ram(memory)[0], c.powerCycle ? 1 : 2) << "the cartridge RAM";
  }
}

// A battery save goes back in after the drop, through the mapper.
TEST(HardwareConsole, ABatterySaveGoesInAfterThePowerCycle) {
  SKIP_WITHOUT_ROM("battery");
  auto machine = Machine::Create({.hardware = true});
  machine->Start(Rom("battery"));
  Memory& memory = Inside(*machine).memory();
  std::vector<uint8_t> saved = memory.mapper().Ram(memory);
  ASSERT_EQ(saved.size(), 0x8000u) << "both banks";
  saved[0] = 41;
  saved[0x4000] = 7;
  ASSERT_TRUE(memory.mapper().SetRam(memory, saved));
  RunFrames(*machine, 2);
  EXPECT_TRUE(memory.mapper().RamUsed());
  const std::vector<uint8_t> kept = memory.mapper().Ram(memory);
  EXPECT_EQ(kept[0], 42);
  EXPECT_EQ(kept[0x4000], 7);
}

struct Latched {
  std::unique_ptr<Machine> machine;
  std::vector<uint8_t> state;
};

// A console of the hardware profile whose ports hold something other than power-on values.
Latched WithLatches() {
  Latched l{Machine::Create({.hardware = true, .region = Region::kJapan}), {}};
  l.machine->Start(Rom("region"));
  RunFrames(*l.machine, 1);
  Inside(*l.machine)
      .ports()
      .SetLatches({.ioControl = 0x55, .memoryControl = 0xAF, .hCounter = 0x33});
  Inside(*l.machine).ports().Joypad2 = 0xF0;
  Inside(*l.machine).ports().ResetHeld = true;
  l.state = l.machine->SaveState();
  return l;
}

TEST(HardwareConsole, StatesKeepThePortLatches) {
  SKIP_WITHOUT_ROM("region");
  Latched l = WithLatches();
  EXPECT_EQ(l.state[8], 3) << "version 3: it has the latches and the CPU's hidden state";
  const size_t io = SectionOffset(l.state, "IO  ");
  ASSERT_NE(io, 0u);
  EXPECT_EQ(SectionOffset(l.state, "PORT") + 8 + 1, io) << "right after the joypad byte";
  ASSERT_EQ(GetU32(l.state, io + 4), 5u);
  EXPECT_EQ(std::vector<uint8_t>(l.state.begin() + io + 8, l.state.begin() + io + 13),
            (std::vector<uint8_t>{0x55, 0xAF, 0x33, 0xF0, 1}));

  auto other = Machine::Create({.hardware = true, .region = Region::kJapan});
  other->Start(Rom("region"));
  std::string error;
  ASSERT_TRUE(other->LoadState(l.state, error)) << error;
  EXPECT_TRUE(Inside(*other).ports().Latches() == Inside(*l.machine).ports().Latches());
  EXPECT_EQ(Inside(*other).ports().Joypad2, 0xF0);
  EXPECT_TRUE(Inside(*other).ports().ResetHeld);
  EXPECT_EQ(other->SaveState(), l.state);
}

// The CPU section's registers without the hidden state that follows them in version 3.
constexpr uint32_t kCpuRegisterBytes = 34;

// A state as a version before 3 wrote it: the CPU section ends after the registers.
std::vector<uint8_t> WithoutHiddenCpu(std::vector<uint8_t> state, uint8_t version) {
  const size_t cpu = SectionOffset(state, "CPU ");
  const auto hiddenAt = static_cast<std::ptrdiff_t>(cpu + 8 + kCpuRegisterBytes);
  state.erase(state.begin() + hiddenAt,
              state.begin() + static_cast<std::ptrdiff_t>(cpu + 8 + GetU32(state, cpu + 4)));
  PutU32(state, cpu + 4, kCpuRegisterBytes);
  state[8] = version;
  Reseal(state);
  return state;
}

// Taking the latches out of a state: as a state written before they were kept (version 1),
// it loads with them as at power-on; as a version 3 state it is damaged.
TEST(HardwareConsole, AStateWithoutTheLatches) {
  SKIP_WITHOUT_ROM("region");
  Latched l = WithLatches();
  std::vector<uint8_t> cut = WithoutHiddenCpu(l.state, 3);
  const size_t io = SectionOffset(cut, "IO  ");
  cut.erase(cut.begin() + static_cast<std::ptrdiff_t>(io),
            cut.begin() + static_cast<std::ptrdiff_t>(io + 8 + GetU32(cut, io + 4)));
  PutU32(cut, 28, GetU32(cut, 28) - 1);
  Reseal(cut);

  auto machine = Machine::Create({.hardware = true, .region = Region::kJapan});
  machine->Start(Rom("region"));
  Inside(*machine).ports().Joypad2 = 0xEE;
  std::string error;
  const std::vector<uint8_t> before = machine->SaveState();
  EXPECT_FALSE(machine->LoadState(cut, error));
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
  EXPECT_EQ(machine->SaveState(), before);

  cut[8] = 1;
  ASSERT_TRUE(machine->LoadState(cut, error)) << error;
  EXPECT_TRUE(Inside(*machine).ports().Latches() == PortLatches{});
  EXPECT_EQ(Inside(*machine).ports().Joypad2, 0xEE)
      << "the inputs stay as the front end holds them";
}

// The hardware profile's CPU keeps hidden state between instructions (MEMPTR, the Q latch,
// an EI or prefix hold, a pending NMI); a state carries it after the registers. States of
// version 2, written before it did, still load, with the values of a reset; a hold no CPU
// can have is refused.
TEST(HardwareConsole, StatesKeepTheCpusHiddenState) {
  SKIP_WITHOUT_ROM("region");
  const MachineConfig config{.hardware = true, .region = Region::kJapan};
  auto machine = Machine::Create(config);
  machine->Start(Rom("region"));
  RunFrames(*machine, 1);
  Z80State cpu = Inside(*machine).CpuState();
  cpu.memptr = 0xBEEF;
  cpu.q = 0x28;
  cpu.interruptHold = 1;
  cpu.nmiPending = true;
  Inside(*machine).SetCpuState(cpu);
  const std::vector<uint8_t> state = machine->SaveState();
  const size_t at = SectionOffset(state, "CPU ");
  ASSERT_EQ(GetU32(state, at + 4), kCpuRegisterBytes + 5);
  const size_t hidden = at + 8 + kCpuRegisterBytes;
  EXPECT_EQ(std::vector<uint8_t>(state.begin() + static_cast<std::ptrdiff_t>(hidden),
                                 state.begin() + static_cast<std::ptrdiff_t>(hidden + 5)),
            (std::vector<uint8_t>{0xEF, 0xBE, 0x28, 1, 1}));

  auto other = Machine::Create(config);
  other->Start(Rom("region"));
  std::string error;
  ASSERT_TRUE(other->LoadState(state, error)) << error;
  EXPECT_EQ(Inside(*other).CpuState(), cpu);
  EXPECT_EQ(other->SaveState(), state);

  ASSERT_TRUE(other->LoadState(WithoutHiddenCpu(state, 2), error)) << error;
  Z80State reset = cpu;
  reset.memptr = 0;
  reset.q = 0;
  reset.interruptHold = 0;
  reset.nmiPending = false;
  EXPECT_EQ(Inside(*other).CpuState(), reset);

  std::vector<uint8_t> bad = state;
  bad[hidden + 3] = 4;
  Reseal(bad);
  const std::vector<uint8_t> before = other->SaveState();
  EXPECT_FALSE(other->LoadState(bad, error));
  EXPECT_NE(error.find("malformed"), std::string::npos) << error;
  EXPECT_EQ(other->SaveState(), before);
}

// The specified console's states are as they were before the hardware profile had latches.
TEST(HardwareConsole, TheSpecifiedConsolesStatesDoNotChange) {
  SKIP_WITHOUT_ROM("region");
  auto machine = Machine::Create();
  machine->Start(Rom("region"));
  RunFrames(*machine, 2);
  const std::vector<uint8_t> state = machine->SaveState();
  EXPECT_EQ(state[8], 1);
  EXPECT_EQ(GetU32(state, 28), 6u) << "sections";
  EXPECT_EQ(SectionOffset(state, "IO  "), 0u);
  EXPECT_EQ(state.size(), 140018u);
}

// States of the hardware profile that this machine refuses, each with the reason a player can
// act on, and nothing changed: values the silicon could not have saved (a mapper state that
// says slot 2 takes writes where the real mapper would not, a PC past 16 bits), and states
// saved with another --region or --mapper.
TEST(HardwareConsole, StatesItCannotTakeAreRefusedWithTheirReason) {
  SKIP_WITHOUT_ROM("codemasters");
  struct Case {
    const char* what;
    MachineConfig saved;   // the machine that saved the state
    MachineConfig loaded;  // the one offered it
    std::function<void(std::vector<uint8_t>&)> change;
    const char* reason;
  };
  const Case cases[] = {
      {"slot 2 takes writes without RAM",
       {.hardware = true},
       {.hardware = true},
       [](std::vector<uint8_t>& s) {
         const size_t flag = SectionOffset(s, "MEM ") + 8 + 0xC000 + 0x2000;
         ASSERT_EQ(s[flag], 0);
         s[flag] = 1;
       },
       "could never have"},
      {"PC 0x10000",
       {.hardware = true},
       {.hardware = true},
       [](std::vector<uint8_t>& s) { s[SectionOffset(s, "CPU ") + 8 + 14 + 2] = 1; },
       "could never have (PC 0x1"},
      {"another region",
       {.hardware = true, .region = Region::kPal},
       {.hardware = true},
       nullptr,
       "it was saved with --region pal, and this run is ntsc"},
      {"another mapper",
       {.hardware = true},
       {.hardware = true, .mapper = MapperChoice::kSega},
       nullptr,
       "it was saved with the codemasters mapper, and this run has the sega one"},
  };
  for (const Case& c : cases) {
    auto source = Machine::Create(c.saved);
    source->Start(Rom("codemasters"));
    RunFrames(*source, 2);
    std::vector<uint8_t> state = source->SaveState();
    if (c.change) {
      c.change(state);
      Reseal(state);
    }
    auto machine = Machine::Create(c.loaded);
    machine->Start(Rom("codemasters"));
    RunFrames(*machine, 1);
    std::string error;
    const std::vector<uint8_t> before = machine->SaveState();
    EXPECT_FALSE(machine->LoadState(state, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(machine->SaveState(), before) << c.what;
  }
}

TEST(HardwareConsole, StatesRunOnAsTheMachineTheyCameFrom) {
  struct Case {
    const char* rom;
    MachineConfig config;
  };
  const Case cases[] = {
      {"state_mix", {.hardware = true}},
      {"state_mix", {.hardware = true, .region = Region::kPal}},
      {"region", {.hardware = true, .region = Region::kJapan}},
      {"codemasters", {.hardware = true}},
      {"mode224", {.hardware = true, .region = Region::kPal}},
      {"sprite_flags", {.hardware = true}},
  };
  for (const Case& c : cases) {
    SKIP_WITHOUT_ROM(c.rom);
    for (int saveAfter : {1, 5}) {
      SCOPED_TRACE(std::string(c.rom) + " saved after frame " + std::to_string(saveAfter));
      auto original = Machine::Create(c.config);
      original->Start(Rom(c.rom));
      RunFrames(*original, saveAfter);
      const std::vector<uint8_t> state = original->SaveState();
      auto resumed = Machine::Create(c.config);
      resumed->Start(Rom(c.rom));
      RunFrames(*resumed, 2);
      std::string error;
      ASSERT_TRUE(resumed->LoadState(state, error)) << error;
      RunFrames(*original, 8);
      RunFrames(*resumed, 8);
      EXPECT_TRUE(resumed->SaveState() == original->SaveState()) << "the machines drifted apart";
    }
  }
}

}  // namespace
}  // namespace sms
