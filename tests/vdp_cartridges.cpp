// The video chip as a cartridge program meets it: our own test cartridges (tests/roms/) run
// on the Z80 core beside the chip, judged by the RAM they leave and the picture they draw.
// The console around them is only what they use: the cartridge's first 48 KB at 0x0000,
// 8 KB of work RAM up to 0xFFFF, the chip's ports 0x7E, 0xBE and 0xBF and its interrupt
// line, a line every 228 cycles.
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/vdp_fixture.h"
#include "tests/vdp_png.h"
#include "z80/cpu.h"

namespace sms::test {
namespace {

const VdpModel kSpecified{};
const VdpModel kNtsc{.hardware = true, .region = Region::kNtsc};
const VdpModel kPal{.hardware = true, .region = Region::kPal};
const VdpModel kJapan{.hardware = true, .region = Region::kJapan};

struct BenchBus {
  std::vector<uint8_t> rom;
  std::array<uint8_t, 0x2000> ram{};
  Vdp* vdp = nullptr;

  uint8_t ReadByte(uint32_t address) {
    if (address >= 0xC000) return ram[address & 0x1FFF];
    return address < rom.size() ? rom[address] : 0xFF;
  }
  void WriteByte(uint32_t address, uint8_t value) {
    if (address >= 0xC000) ram[address & 0x1FFF] = value;
  }
  uint8_t PortIn(uint8_t port) {
    switch (port) {
      case 0x7E: return vdp->VdpVCounter();
      case 0xBE: return vdp->VdpDataRead();
      case 0xBF: return vdp->VdpStatusRead();
      default: return 0xFF;
    }
  }
  void PortOut(uint8_t port, uint8_t value) {
    if (port == 0xBE) vdp->VdpDataWrite(value);
    if (port == 0xBF) vdp->VdpControlWrite(value);
  }
  bool IrqLine() { return vdp->VdpIrq(); }
  void Report(const std::string& text) { ADD_FAILURE() << "the CPU reports: " << text; }
};

class VdpCartridges : public ::testing::Test {
 protected:
  // False (and the test skipped) when the cartridge has not been assembled.
  bool Start(const std::string& name, const VdpModel& model) {
    const std::string path = std::string(SMS_BINARY_DIR) + "/roms/" + name + ".sms";
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bus_.rom.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    bus_.ram.fill(0);
    vdp_ = std::make_unique<Vdp>(ConsolePalette(), model);
    bus_.vdp = vdp_.get();
    cpu_.ResetCpu();
    cycles_ = -228;
    cpu_.IterationTop(cycles_);
    return true;
  }
  void RunFrames(int frames) {
    for (int f = 0; f < frames; ++f) {
      for (int line = 0; line < vdp_->LinesPerFrame(); ++line) {
        cpu_.RunLine(cycles_);
        cycles_ -= 228;
        vdp_->VdpScanline(line);
        if (line < vdp_->ActiveHeight()) vdp_->RenderLine(line);
      }
    }
  }
  uint8_t Ram(uint16_t address) const { return bus_.ram[address & 0x1FFF]; }
  const Vdp& vdp() const { return *vdp_; }

 private:
  BenchBus bus_;
  std::unique_ptr<Vdp> vdp_;
  Cpu<BenchBus> cpu_{bus_};
  int32_t cycles_ = -228;
};

#define START_OR_SKIP(name, model) \
  if (!Start(name, model)) GTEST_SKIP() << "no " << name << ".sms in " << SMS_BINARY_DIR "/roms"

std::vector<int> Counts(std::initializer_list<std::pair<int, int>> ranges) {
  std::vector<int> v;
  for (auto [first, last] : ranges) {
    for (int n = first; n <= last; ++n) v.push_back(n);
  }
  return v;
}

// Each frame's counts value by value, then the next frame's first count; and the count the
// frame interrupt handler reads.
TEST_F(VdpCartridges, VCounterOfAWholeFrameInEachRegion) {
  struct Case {
    const char* name;
    VdpModel model;
    std::vector<int> short192, tall224;
  };
  const Case cases[] = {
      {"NTSC", kNtsc, Counts({{0x00, 0xDA}, {0xD5, 0xFF}}), Counts({{0x00, 0xEA}, {0xE5, 0xFF}})},
      {"Japan", kJapan, Counts({{0x00, 0xDA}, {0xD5, 0xFF}}), Counts({{0x00, 0xEA}, {0xE5, 0xFF}})},
      {"PAL", kPal, Counts({{0x00, 0xF2}, {0xBA, 0xFF}}),
       Counts({{0x00, 0xFF}, {0x00, 0x02}, {0xCA, 0xFF}})},
  };
  for (const Case& c : cases) {
    START_OR_SKIP("vcounter", c.model);
    RunFrames(10);
    ASSERT_EQ(Ram(0xC000), 1) << c.name << ": the cartridge did not finish";
    for (auto [address, want] : {std::pair{0xC100, c.short192}, std::pair{0xC300, c.tall224}}) {
      std::vector<int> seen;
      for (size_t i = 0; i <= want.size(); ++i) seen.push_back(Ram(address + i));
      want.push_back(0);
      EXPECT_EQ(seen, want) << c.name << ", counts at " << std::hex << address;
    }
    EXPECT_EQ(Ram(0xC002), 0xC1) << c.name << ": frame interrupt, 192-line mode";
    EXPECT_EQ(Ram(0xC003), 0xE1) << c.name << ": frame interrupt, 224-line mode";
  }
}

TEST_F(VdpCartridges, SpriteFlagsReadBackAndDrawn) {
  for (const VdpModel& model : {kSpecified, kNtsc}) {
    START_OR_SKIP("sprite_flags", model);
    RunFrames(30);
    const char* name = model.hardware ? "hardware" : "specified";
    ASSERT_EQ(Ram(0xC000), 1) << name << ": the cartridge did not finish";
    const std::vector<int> want = model.hardware
                                      ? std::vector<int>{0x80, 0xC0, 0x80, 0xA0, 0x80, 0xE0}
                                      : std::vector<int>{0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    std::vector<int> seen;
    for (int i = 1; i <= 6; ++i) seen.push_back(Ram(0xC000 + i));
    EXPECT_EQ(seen, want) << name;
    if (model.hardware) ExpectGolden("cart_sprite_flags_hardware", vdp().FrameBuffer(), 192);
  }
}

TEST_F(VdpCartridges, BackdropBandsWithTheDisplayOff) {
  for (const VdpModel& model : {kSpecified, kNtsc, kPal}) {
    START_OR_SKIP("backdrop_bands", model);
    RunFrames(3);
    const char* name = model.hardware ? "hardware" : "specified";
    ASSERT_GE(Ram(0xC000), 2) << name << ": frame interrupts";
    // Band k, lines 3k..3k+2, has colour k across the line; the specified chip draws none.
    for (int line = 0; line < 192; ++line) {
      const uint8_t want = model.hardware ? static_cast<uint8_t>(line / 3) : kUndrawnPixel;
      for (int x = 0; x < 256; x += 51) {
        ASSERT_EQ(vdp().ConsoleFrame()[line * 256 + x], want) << name << ", line " << line;
      }
    }
  }
  START_OR_SKIP("backdrop_bands", kNtsc);
  RunFrames(3);
  ExpectGolden("cart_backdrop_bands_hardware", vdp().FrameBuffer(), 192);
}

TEST_F(VdpCartridges, The224LineMode) {
  for (const VdpModel& model : {kNtsc, kPal}) {
    START_OR_SKIP("mode224", model);
    RunFrames(12);  // clearing the video RAM takes seven NTSC frames
    ASSERT_GE(Ram(0xC000), 2) << "frame interrupts";
    EXPECT_EQ(vdp().ActiveHeight(), 224);
    EXPECT_EQ(Ram(0xC001), 0xE1) << "the V counter in the frame interrupt";
    ExpectGolden("cart_mode224_hardware", vdp().FrameBuffer(), 224);
  }
  START_OR_SKIP("mode224", kSpecified);
  RunFrames(12);
  EXPECT_EQ(vdp().ActiveHeight(), 192);
}

}  // namespace
}  // namespace sms::test
