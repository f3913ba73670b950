// Save states: a state taken after frame N and loaded into a fresh machine runs on exactly as
// the machine it came from (pictures, cycles, every byte of state), for the demo and every
// test cartridge at several N; and every kind of bad state file is refused with a clear
// reason, leaving the running machine exactly as it was.
#include "core/save_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/crc32.h"
#include "core/machine.h"
#include "tests/core/state_bytes.h"

namespace sms {
namespace {

namespace fs = std::filesystem;
using state_bytes::GetU32;
using state_bytes::PutU32;
using state_bytes::Reseal;
using state_bytes::SectionBoundaries;
using state_bytes::SectionOffset;

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

std::string CartridgePath(const std::string& name) {
  return name == "demo" ? std::string(SMS_BINARY_DIR) + "/demo.sms"
                        : std::string(SMS_BINARY_DIR) + "/roms/" + name + ".sms";
}

// The generated palette's rule, so pictures compare as the program shows them.
PaletteTable Palette() {
  PaletteTable p{};
  for (uint32_t v = 0; v < 64; ++v) {
    p[v] = ((v & 3) * 85) << 16 | ((v >> 2 & 3) * 85) << 8 | (v >> 4 & 3) * 85;
  }
  return p;
}

std::unique_ptr<Machine> Started(const std::vector<uint8_t>& cartridge) {
  auto machine = Machine::Create();
  machine->SetPalette(Palette());
  Inside(*machine).ports().JoypadPort = 0xFF;
  machine->Start(cartridge);
  return machine;
}

uint32_t PictureCrc(const Machine& machine) {
  const uint32_t* pixels = machine.Pixels();
  return Crc32({reinterpret_cast<const uint8_t*>(pixels), 256 * 192 * sizeof(uint32_t)});
}

struct Trace {
  std::vector<uint32_t> pictures;
  std::vector<uint64_t> cycles;
};

Trace TraceFrames(Machine& machine, int frames) {
  Trace trace;
  for (int i = 0; i < frames; ++i) {
    const FrameInfo frame = machine.RunFrame();
    trace.cycles.push_back(frame.cycles);
    trace.pictures.push_back(PictureCrc(machine));
  }
  return trace;
}

TEST(SaveState, ALoadedStateRunsOnAsTheMachineItCameFrom) {
  const char* cartridges[] = {"demo",       "testcard", "busy", "state_mix",    "drop_a", "ports",
                              "ei_pending", "halt_di",  "im2",  "irq_push_sp1", "trap"};
  constexpr int kAfter = 12;
  for (const char* name : cartridges) {
    const std::string path = CartridgePath(name);
    if (!fs::exists(path)) GTEST_SKIP() << "cartridge not built: " << path;
    const std::vector<uint8_t> cartridge = ReadBytes(path);
    for (int saveAfter : {1, 7, 30}) {
      SCOPED_TRACE(std::string(name) + " saved after frame " + std::to_string(saveAfter));
      auto original = Started(cartridge);
      TraceFrames(*original, saveAfter);
      const std::vector<uint8_t> state = original->SaveState();

      auto resumed = Started(cartridge);
      TraceFrames(*resumed, 3);  // wherever it is, the state replaces it
      std::string error;
      ASSERT_TRUE(resumed->LoadState(state, error)) << error;
      EXPECT_EQ(resumed->SaveState(), state) << "the state did not come back whole";
      EXPECT_EQ(resumed->Frames(), static_cast<uint64_t>(saveAfter));

      const Trace want = TraceFrames(*original, kAfter);
      const Trace got = TraceFrames(*resumed, kAfter);
      EXPECT_EQ(got.pictures, want.pictures);
      EXPECT_EQ(got.cycles, want.cycles);
      EXPECT_EQ(resumed->TotalCycles(), original->TotalCycles());
      EXPECT_TRUE(resumed->SaveState() == original->SaveState()) << "the machines drifted apart";
    }
  }
}

// The mix cartridge's frame ends fall inside a line-interrupt handler with cartridge RAM
// mapped: the hardest place to stop and go on.
TEST(SaveState, TheMixCartridgeIsCaughtInsideItsHandlerWithCartridgeRamMapped) {
  const std::string path = CartridgePath("state_mix");
  if (!fs::exists(path)) GTEST_SKIP() << "cartridge not built: " << path;
  auto machine = Started(ReadBytes(path));
  TraceFrames(*machine, 30);  // VRAM is filled by then
  const uint32_t pc = Inside(*machine).CpuState().pc;
  EXPECT_GE(pc, 0x0200u);
  EXPECT_LT(pc, 0x0240u);
  EXPECT_FALSE(Inside(*machine).memory().MapperAs<SegaMapper>()->RomInSlot2);
  EXPECT_GT(Inside(*machine).memory().ReadByte(0x8000), 0)
      << "the frames are counted in cartridge RAM";
}

// States written by an earlier build, kept in tests/fixtures/states/: each loads into a
// machine of its configuration and saves back byte for byte, so the format cannot change
// unnoticed and the states players already have keep loading. A reader and writer that
// agree would also give the bytes back with two fields swapped, so the frames, cycles and
// joypad byte the run reported pin what a few of them mean. They were made with
//   smsemu --headless [options] --frames N --save-state N:FILE CARTRIDGE
// (hw_ports also with --hold 30-45:right,z; hw_fm with --hardware --sound --fm, its FM
// section holding the detection cartridge's note), and frames and cycles are that run's
// summary.
TEST(SaveState, KeptStatesLoadAndSaveBackByteForByte) {
  struct Case {
    const char* file;
    const char* cartridge;
    bool hardware;
    Region region;
    bool sound;
    uint64_t frames;
    uint64_t cycles;
    uint8_t joypad;
    bool fm = false;
  };
  const Case cases[] = {
      // The specified console inside a line-interrupt handler with cartridge RAM mapped.
      {"state_mix", "state_mix", false, Region::kNtsc, false, 30, 2140923, 0xFF},
      {"sound", "sound_tones", false, Region::kNtsc, true, 25, 1784102, 0xFF},
      // PAL timing, the port latches written, and right and button 1 held.
      {"hw_ports", "ports", true, Region::kPal, false, 40, 2854560, 0xE7},
      // The 224-line picture, with sound: every section there is.
      {"hw_mode224", "mode224", true, Region::kNtsc, true, 20, 1194722, 0xFF},
      {"hw_codemasters", "codemasters", true, Region::kNtsc, false, 20, 1194721, 0xFF},
      {"hw_fm", "fm_detect", true, Region::kNtsc, true, 20, 1194720, 0xFF, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string cartridge = CartridgePath(c.cartridge);
    if (!fs::exists(cartridge)) GTEST_SKIP() << "cartridge not built: " << cartridge;
    const std::vector<uint8_t> state =
        ReadBytes(std::string(SMS_SOURCE_DIR) + "/tests/fixtures/states/" + c.file + ".state");
    ASSERT_FALSE(state.empty());
    MachineConfig config;
    config.hardware = c.hardware;
    config.region = c.region;
    config.sound = c.sound;
    config.fm = c.fm;
    auto machine = Machine::Create(config);
    machine->Start(ReadBytes(cartridge));
    std::string error;
    ASSERT_TRUE(machine->LoadState(state, error)) << error;
    EXPECT_TRUE(machine->SaveState() == state) << "the state did not save back as it was";
    EXPECT_EQ(machine->Frames(), c.frames);
    EXPECT_EQ(machine->TotalCycles(), c.cycles);
    EXPECT_EQ(Inside(*machine).ports().JoypadPort, c.joypad);
  }
}

// ---- Bad states ----

struct BadStateFixture {
  std::vector<uint8_t> cartridge = ReadBytes(CartridgePath("testcard"));
  std::unique_ptr<Machine> machine;
  std::vector<uint8_t> good;  // a state of this cartridge, a few frames further on

  BadStateFixture() {
    auto source = Started(cartridge);
    TraceFrames(*source, 9);
    good = source->SaveState();
    machine = Started(cartridge);
    TraceFrames(*machine, 4);
  }
};

TEST(SaveState, BadStatesAreRefusedWithAReasonAndChangeNothing) {
  if (!fs::exists(CartridgePath("testcard"))) GTEST_SKIP() << "testcard not built";
  BadStateFixture f;
  struct Case {
    std::string what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, "the file is empty"});
  cases.push_back({"a few bytes of ours", {'S', 'M', 'S'}, "cut short"});
  cases.push_back({"a PNG", {0x89, 'P', 'N', 'G', 13, 10, 26, 10}, "not a save state"});
  for (size_t at : SectionBoundaries(f.good)) {
    if (at == f.good.size()) continue;
    cases.push_back({"cut at " + std::to_string(at),
                     std::vector<uint8_t>(f.good.begin(), f.good.begin() + at), "cut short"});
  }
  {
    auto s = f.good;
    s[0] = 'X';
    cases.push_back({"wrong magic", s, "not a save state"});
  }
  {
    auto s = f.good;
    s[8] = kStateVersion + 1;
    cases.push_back({"newer version", s, "newer version"});
  }
  {
    // The header is outside the checksum: a flipped bit there.
    auto s = f.good;
    s[9] ^= 0x80;
    cases.push_back(
        {"a flipped bit in the version", s, "(state version 32769), or its header is damaged"});
  }
  {
    auto s = f.good;
    s[8] = kStateVersion;
    cases.push_back({"the specified console with the hardware profile's version", s,
                     "a state of the console as specified with version 3"});
  }
  {
    auto s = f.good;
    s[10] = 1;
    cases.push_back({"the other profile", s, "hardware profile"});
  }
  {
    auto s = f.good;
    s[10] = 4;  // bit 1 is the Game Gear's
    cases.push_back({"a flag no version wrote", s, "its header has flags no version wrote"});
  }
  {
    auto s = f.good;
    s[12] ^= 1;
    cases.push_back({"another cartridge", s, "another cartridge"});
  }
  {
    auto s = f.good;
    s[s.size() / 2] ^= 0x10;
    cases.push_back({"a flipped byte in the body", s, "checksum"});
  }
  {
    auto s = f.good;
    s.push_back(0);
    cases.push_back({"a byte too many", s, "after the state's end"});
  }
  {
    auto s = f.good;
    PutU32(s, 20, 0xFFFFFFFF);
    cases.push_back({"a body of 4 GB", s, "cut short"});
  }
  {
    // Sizes inside a body whose checksum is right: a section, the picture, the RAM.
    auto s = f.good;
    PutU32(s, SectionOffset(s, "VDP ") + 4, 0x7FFFFFFF);
    Reseal(s);
    cases.push_back({"a section of 2 GB", s, "malformed"});
  }
  {
    auto s = f.good;
    const size_t vdp = SectionOffset(s, "VDP ");
    const size_t frameSize = vdp + 8 + 2 + 0x4000 + 32 + 16 + 15 + 271;
    ASSERT_EQ(GetU32(s, frameSize), 256u * 193u);
    PutU32(s, frameSize, 0xC0000000);
    Reseal(s);
    cases.push_back({"a picture of 3 GB", s, "malformed"});
  }
  {
    auto s = f.good;
    const size_t cart = SectionOffset(s, "CART");
    const size_t ramSize = cart + 8 + 1 + 4 + 8;
    ASSERT_EQ(GetU32(s, ramSize), 0x4000u);
    PutU32(s, ramSize, 0xFFFFFF00);
    Reseal(s);
    cases.push_back({"cartridge RAM of 4 GB", s, "malformed"});
  }
  {
    auto s = f.good;
    s[SectionOffset(s, "CPU ") + 8 + 14 + 4 + 8 + 4] = 3;  // interrupt mode 3
    Reseal(s);
    cases.push_back({"interrupt mode 3", s, "malformed"});
  }
  {
    // Values no console could have saved, refused while the state is parsed, before the
    // chip or the mapper is asked.
    struct Patch {
      const char* what;
      const char* tag;
      size_t at;  // in the payload
      std::vector<uint8_t> bytes;
    };
    const Patch patches[] = {
        {"a CPU flag of 2", "CPU ", 14 + 4 + 8 + 2, {2}},
        {"PC 0x20000", "CPU ", 14, {0x00, 0x00, 0x02, 0x00}},
        {"a chip of region 3", "VDP ", 1, {3}},
        {"a cycle counter a line early", "LOOP", 0, {0x1B, 0xFF, 0xFF, 0xFF}},
        {"a cycle counter a line late", "LOOP", 0, {228, 0, 0, 0}},
        {"line -1", "LOOP", 4, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"line 313", "LOOP", 4, {0x39, 0x01, 0x00, 0x00}},
    };
    for (const Patch& p : patches) {
      auto s = f.good;
      const size_t at = SectionOffset(s, p.tag) + 8 + p.at;
      std::copy(p.bytes.begin(), p.bytes.end(), s.begin() + static_cast<std::ptrdiff_t>(at));
      Reseal(s);
      cases.push_back({p.what, s, "malformed"});
    }
  }
  {
    auto s = f.good;
    const size_t vdp = SectionOffset(s, "VDP ");
    s[vdp + 8 + 2 + 0x4000 + 32 + 16 + 5] = 0x40;  // VDP address 0x4000: high byte
    Reseal(s);
    cases.push_back({"a VDP address past 0x3FFF", s, "could never have"});
  }
  {
    auto s = f.good;
    s[SectionOffset(s, "CART") + 8 + 1 + 4] = 7;  // after "sega": the slot state
    Reseal(s);
    cases.push_back({"a slot state of 7", s, "could never have"});
  }
  {
    auto s = f.good;
    std::memcpy(s.data() + SectionOffset(s, "PORT"), "PORX", 4);
    Reseal(s);
    cases.push_back({"an unknown section", s, "malformed"});
  }

  const std::vector<uint8_t> before = f.machine->SaveState();
  auto reference = Started(f.cartridge);
  std::string ignored;
  ASSERT_TRUE(reference->LoadState(before, ignored));
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(f.machine->LoadState(c.bytes, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_TRUE(f.machine->SaveState() == before) << c.what << ": the machine changed";
  }
  // And it goes on exactly as one that was never offered them.
  EXPECT_EQ(TraceFrames(*f.machine, 5).pictures, TraceFrames(*reference, 5).pictures);
  EXPECT_TRUE(f.machine->SaveState() == reference->SaveState());
}

TEST(SaveState, AStateIsSmallAndItsSizeIsFixed) {
  if (!fs::exists(CartridgePath("testcard"))) GTEST_SKIP() << "testcard not built";
  auto machine = Started(ReadBytes(CartridgePath("testcard")));
  const size_t size = machine->SaveState().size();
  TraceFrames(*machine, 30);
  EXPECT_EQ(machine->SaveState().size(), size) << "rewind and run-ahead need a fixed size";
  EXPECT_LT(size, 200u * 1024u);
}

// A state saved while port 0x3E has the cartridge and work RAM switched off keeps what they
// hold, and loads with them off again: open bus until the program switches them back on.
TEST(SaveState, SlotsSwitchedOffKeepTheirContents) {
  if (!fs::exists(CartridgePath("testcard"))) GTEST_SKIP() << "testcard not built";
  const std::vector<uint8_t> cartridge = ReadBytes(CartridgePath("testcard"));
  auto machine = Machine::Create({.hardware = true});
  machine->Start(cartridge);
  machine->RunFrame();
  Inside(*machine).memory().WriteByte(0xC123, 0x5A);
  const uint8_t first = Inside(*machine).memory().ReadByte(0x0000);
  Inside(*machine).ports().PortOut(0x3E, 0xFB);  // cartridge, work RAM and I/O off
  ASSERT_EQ(Inside(*machine).memory().ReadByte(0x0000), 0xFF);
  const std::vector<uint8_t> state = machine->SaveState();

  auto loaded = Machine::Create({.hardware = true});
  loaded->Start(cartridge);
  std::string error;
  ASSERT_TRUE(loaded->LoadState(state, error)) << error;
  EXPECT_TRUE(loaded->SaveState() == state);
  Memory& memory = Inside(*loaded).memory();
  EXPECT_EQ(memory.ReadByte(0x0000), 0xFF);
  EXPECT_EQ(memory.ReadByte(0xC123), 0xFF);
  Inside(*loaded).ports().PortOut(0x3E, 0xAB);
  EXPECT_EQ(memory.ReadByte(0x0000), first);
  EXPECT_EQ(memory.ReadByte(0xC123), 0x5A);
}

}  // namespace
}  // namespace sms
