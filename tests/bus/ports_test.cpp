// The port decoder against a VDP double that records which of its operations each port
// reaches: every one of the 256 port numbers, in and out, for each decoder; then the real
// console's I/O chip: both joypads, the RESET button, port 0x3F's lines and their read-back
// in each region, port 0x3E's I/O switch, the H counter latched on TH changes, and the FM
// unit's ports.
#include "bus/ports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sms {
namespace {

struct RecordingVdp {
  std::string last;  // the operation reached, "" for none
  uint8_t VdpVCounter() {
    last = "vcounter";
    return 0x11;
  }
  uint8_t VdpDataRead() {
    last = "data-read";
    return 0x22;
  }
  uint8_t VdpStatusRead() {
    last = "status-read";
    return 0x80;
  }
  void VdpDataWrite(uint8_t value) { last = "data-write " + std::to_string(value); }
  void VdpControlWrite(uint8_t value) { last = "control-write " + std::to_string(value); }
  // Not an operation of the chip's ports: the ports latch what it answers.
  uint8_t VdpHCounter(int cycle) const { return static_cast<uint8_t>(0x40 + cycle); }
};

// The sound generator's side of its ports: what it hears, and when.
struct RecordingSound {
  std::vector<uint8_t> heard;
  std::vector<uint32_t> at;
  void Write(uint32_t cycleInFrame, uint8_t value) {
    heard.push_back(value);
    at.push_back(cycleInFrame);
  }
};

// The real console's decoder on a recording VDP and sound generator; each write happens at
// `cycle` of its line (and of its frame, 1000 lines on).
struct HardwarePorts {
  explicit HardwarePorts(Region region = Region::kNtsc) {
    ports.AttachSound(&sound);
    ports.UseHardwareDecoder(region);
  }
  uint8_t In(uint8_t port) { return ports.PortIn(port); }
  void Out(uint8_t port, uint8_t value) {
    ports.PortOut(port, value, {static_cast<uint32_t>(1000 * 228 + cycle), cycle});
  }

  RecordingVdp vdp;
  RecordingSound sound;
  int cycle = 0;
  BasicPorts<RecordingVdp, RecordingSound> ports{vdp};
};

// The console's port map, as a program sees it.
std::string ExpectedOut(int port) {
  if (port <= 0x05 || port == 0xBE) return "data-write 171";
  if (port == 0xBD || port == 0xBF) return "control-write 171";
  return "";  // sound chip (0x7E/0x7F), 0x3E/0x3F and the rest: dropped
}

TEST(Ports, EveryOutputPort) {
  RecordingVdp vdp;
  BasicPorts<RecordingVdp> ports(vdp);
  for (int port = 0; port < 256; ++port) {
    vdp.last.clear();
    ports.PortOut(static_cast<uint8_t>(port), 0xAB);
    EXPECT_EQ(vdp.last, ExpectedOut(port)) << "OUT port 0x" << std::hex << port;
  }
}

TEST(Ports, EveryInputPort) {
  RecordingVdp vdp;
  BasicPorts<RecordingVdp> ports(vdp);
  ports.JoypadPort = 0xEE;  // Up and button 1 held
  for (int port = 0; port < 256; ++port) {
    vdp.last.clear();
    const uint8_t value = ports.PortIn(static_cast<uint8_t>(port));
    std::string op;
    uint8_t expected = 0xFF;  // 0xBD, 0xC1, 0xDD (second pad), 0x7F, ... read 255
    switch (port) {
      case 0x7E:
        op = "vcounter";
        expected = 0x11;
        break;
      case 0xBE:
        op = "data-read";
        expected = 0x22;
        break;
      case 0xBF:
        op = "status-read";
        expected = 0x80;
        break;
      case 0xC0:
      case 0xDC: expected = 0xEE; break;
      default: break;
    }
    EXPECT_EQ(value, expected) << "IN port 0x" << std::hex << port;
    EXPECT_EQ(vdp.last, op) << "IN port 0x" << std::hex << port;
  }
}

TEST(Ports, JoypadStartsWithNoKeyHeld) {
  RecordingVdp vdp;
  BasicPorts<RecordingVdp> ports(vdp);
  EXPECT_EQ(ports.PortIn(0xDC), 0xFF);
  EXPECT_EQ(ports.PortIn(0xC0), 0xFF);
}

// What only the real console's ports have stays out of the specified decoder's answers.
TEST(Ports, TheSpecifiedDecoderIgnoresTheRealConsolesIo) {
  RecordingVdp vdp;
  BasicPorts<RecordingVdp> ports(vdp);
  ports.Joypad2 = 0x00;
  ports.ResetHeld = true;
  ports.PortOut(0x3F, 0x55);  // TH outputs low
  ports.PortOut(0x3E, 0x04);  // I/O chip off
  EXPECT_EQ(ports.PortIn(0xDD), 0xFF);
  EXPECT_EQ(ports.PortIn(0xDC), 0xFF);
  EXPECT_EQ(ports.PortIn(0x7F), 0xFF);
  EXPECT_TRUE(ports.Latches() == PortLatches{});
  EXPECT_FALSE(ports.HardwareDecoder());
}

// ---- The real console's decoder ----

// Only bits 7, 6 and 0 of the port number count.
TEST(Ports, HardwareDecoderEveryOutputPort) {
  for (int port = 0; port < 256; ++port) {
    HardwarePorts h;
    h.cycle = 17;
    h.Out(static_cast<uint8_t>(port), 0xAB);
    std::string vdpOp;
    PortLatches latches;
    std::vector<uint8_t> sound;
    switch (port & 0xC1) {
      case 0x00: latches.memoryControl = 0xAB; break;
      case 0x01: latches.ioControl = 0xAB; break;
      case 0x40:
      case 0x41: sound = {0xAB}; break;
      case 0x80: vdpOp = "data-write 171"; break;
      case 0x81: vdpOp = "control-write 171"; break;
      default: break;  // the I/O chip takes no writes
    }
    EXPECT_EQ(h.vdp.last, vdpOp) << "OUT port 0x" << std::hex << port;
    EXPECT_EQ(h.sound.heard, sound) << "OUT port 0x" << std::hex << port;
    // A sound write carries the cycle of its frame that the bus handed down.
    if (!sound.empty()) {
      EXPECT_EQ(h.sound.at, std::vector<uint32_t>{1000 * 228 + 17});
    }
    EXPECT_EQ(h.ports.Latches().memoryControl, latches.memoryControl) << std::hex << port;
    EXPECT_EQ(h.ports.Latches().ioControl, latches.ioControl) << std::hex << port;
  }
}

TEST(Ports, HardwareDecoderEveryInputPort) {
  for (int port = 0; port < 256; ++port) {
    HardwarePorts h;
    h.ports.JoypadPort = 0xEE;  // Up and button 1 held
    h.ports.Joypad2 = 0xF9;     // second pad: down and left held
    std::string op;
    uint8_t expected = 0xFF;
    switch (port & 0xC1) {
      case 0x40:
        op = "vcounter";
        expected = 0x11;
        break;
      case 0x41: expected = 0x00; break;  // the H counter as at power-on
      case 0x80:
        op = "data-read";
        expected = 0x22;
        break;
      case 0x81:
        op = "status-read";
        expected = 0x80;
        break;
      case 0xC0: expected = 0x6E; break;  // P1 up and button 1, P2 down (bit 7)
      case 0xC1: expected = 0xFE; break;  // P2 left (bit 0)
      default: break;                     // the control latches read 255
    }
    EXPECT_EQ(h.In(static_cast<uint8_t>(port)), expected) << "IN port 0x" << std::hex << port;
    EXPECT_EQ(h.vdp.last, op) << "IN port 0x" << std::hex << port;
  }
}

// A Game Gear's ports 0x00-0x06 over the real console's decoder: port 0x00 shows START (bit
// 7 of the first pad's byte) and the region (bit 6: 0 Japanese); bits 0-5 read 0, our choice
// where the notes are silent. The link and stereo ports read 0xFF and take no writes, so a
// program's stereo setting never reaches the memory control latch; from 0x07 on the ports
// are the Master System's.
TEST(Ports, GameGearStartRegionAndItsOwnPorts) {
  struct Case {
    Region region;
    uint8_t pad;
    uint8_t port0;
  };
  for (const Case& c : {Case{Region::kNtsc, 0xFF, 0xC0}, Case{Region::kNtsc, 0x7F, 0x40},
                        Case{Region::kPal, 0xFF, 0xC0}, Case{Region::kJapan, 0xFF, 0x80},
                        Case{Region::kJapan, 0x7F, 0x00}, Case{Region::kNtsc, 0x80, 0xC0}}) {
    HardwarePorts h(c.region);
    h.ports.UseGameGearPorts();
    h.ports.JoypadPort = c.pad;
    EXPECT_EQ(h.In(0x00), c.port0) << int(c.region) << " pad " << int(c.pad);
  }
  for (int port = 0x01; port <= 0x06; ++port) {
    HardwarePorts h;
    h.ports.UseGameGearPorts();
    h.ports.JoypadPort = 0x7F;
    EXPECT_EQ(h.In(static_cast<uint8_t>(port)), 0xFF) << port;
  }
  for (int port = 0x00; port <= 0x08; ++port) {
    HardwarePorts h;
    h.ports.UseGameGearPorts();
    h.Out(static_cast<uint8_t>(port), 0xFF);
    const uint8_t latch = port == 0x08 ? 0xFF : PortLatches{}.memoryControl;
    EXPECT_EQ(h.ports.Latches().memoryControl, latch) << "OUT port " << port;
  }
}

TEST(Ports, BothJoypadsAndTheResetButton) {
  struct Case {
    const char* what;
    uint8_t pad1, pad2;
    bool reset;
    uint8_t dc, dd;
  };
  const Case cases[] = {
      {"nothing held", 0xFF, 0xFF, false, 0xFF, 0xFF},
      // The first pad's bits 6-7 belong to no key; the second pad's up and down show there.
      {"first pad's unused bits", 0x3F, 0xFF, false, 0xFF, 0xFF},
      {"second pad up", 0xFF, 0xFE, false, 0xBF, 0xFF},
      {"second pad down", 0xFF, 0xFD, false, 0x7F, 0xFF},
      {"second pad left", 0xFF, 0xFB, false, 0xFF, 0xFE},
      {"second pad right", 0xFF, 0xF7, false, 0xFF, 0xFD},
      {"second pad button 1", 0xFF, 0xEF, false, 0xFF, 0xFB},
      {"second pad button 2", 0xFF, 0xDF, false, 0xFF, 0xF7},
      {"second pad's bits 6-7", 0xFF, 0x3F, false, 0xFF, 0xFF},
      {"RESET", 0xFF, 0xFF, true, 0xFF, 0xEF},
      {"everything", 0x00, 0x00, true, 0x00, 0xE0},  // bit 5 unused, TH inputs high
  };
  for (const Case& c : cases) {
    HardwarePorts h;
    h.ports.JoypadPort = c.pad1;
    h.ports.Joypad2 = c.pad2;
    h.ports.ResetHeld = c.reset;
    EXPECT_EQ(h.In(0xDC), c.dc) << c.what;
    EXPECT_EQ(h.In(0xDD), c.dd) << c.what;
    EXPECT_EQ(h.In(0xC0), c.dc) << c.what << " (mirror)";
    EXPECT_EQ(h.In(0xFF), c.dd) << c.what << " (mirror)";
  }
}

// Port 0x3F: a line set as an output reads back its level through 0xDC/0xDD; TH is what
// region detection reads. A Japanese console's TH read-back is taken to be inverted.
TEST(Ports, IoControlLinesReadBackByRegion) {
  struct Case {
    uint8_t written;
    uint8_t dcExport, ddExport;
    uint8_t ddJapan;
  };
  const Case cases[] = {
      {0xFF, 0xFF, 0xFF, 0xFF},  // every line an input: the pads, pulled high
      {0xF5, 0xFF, 0xFF, 0x3F},  // TH outputs high (the detection's first write)
      {0x55, 0xFF, 0x3F, 0xFF},  // TH outputs low (its second)
      {0x75, 0xFF, 0x7F, 0xBF},  // only port A's TH high
      {0xD5, 0xFF, 0xBF, 0x7F},  // only port B's TH high
      {0x0F, 0xFF, 0xFF, 0xFF},  // low levels on lines that are inputs change nothing
      {0x0E, 0xDF, 0xFF, 0xFF},  // port A TR an output, low: 0xDC bit 5
      {0x1E, 0xFF, 0xFF, 0xFF},  // and high
      {0x0B, 0xFF, 0xF7, 0xF7},  // port B TR an output, low: 0xDD bit 3
      {0x00, 0xDF, 0x37, 0xF7},  // every line an output, low
  };
  for (const Case& c : cases) {
    for (Region region : {Region::kNtsc, Region::kPal, Region::kJapan}) {
      HardwarePorts h(region);
      h.Out(0x3F, c.written);
      const uint8_t dd = region == Region::kJapan ? c.ddJapan : c.ddExport;
      EXPECT_EQ(h.In(0xDC), c.dcExport) << std::hex << +c.written << " region " << int(region);
      EXPECT_EQ(h.In(0xDD), dd) << std::hex << +c.written << " region " << int(region);
    }
  }
  // The detection as programs run it: an export console reads back what it wrote.
  for (Region region : {Region::kNtsc, Region::kJapan}) {
    HardwarePorts h(region);
    h.Out(0x3F, 0xF5);
    const uint8_t high = h.In(0xDD) & 0xC0;
    h.Out(0x3F, 0x55);
    const uint8_t low = h.In(0xDD) & 0xC0;
    h.Out(0x3F, 0xFF);
    const bool exportConsole = high == 0xC0 && low == 0x00;
    EXPECT_EQ(exportConsole, region != Region::kJapan) << int(region);
  }
}

TEST(Ports, MemoryControlBit2SwitchesTheIoChipOff) {
  HardwarePorts h;
  h.ports.JoypadPort = 0xEE;
  h.ports.Joypad2 = 0xEE;
  for (uint8_t control : {0xAB, 0xFB, 0x04, 0x00}) {
    h.Out(0x3E, control);
    const bool off = control & 0x04;
    EXPECT_EQ(h.In(0xDC), off ? 0xFF : 0xAE) << std::hex << +control;
    EXPECT_EQ(h.In(0xDD), off ? 0xFF : 0xFB) << std::hex << +control;
    EXPECT_EQ(h.In(0x7E), 0x11) << "the VDP is no part of the I/O chip";
  }
  h.ports.PowerOn();
  EXPECT_EQ(h.ports.Latches().memoryControl, 0xAB) << "as a start-up program leaves it";
}

// The FM unit's ports in the real console's decoder: 0xF0/0xF1 reach the chip's registers,
// 0xF2 reads back its two bits while port 0x3E has the I/O chip off and the joypad while it
// is on; without the unit (an export console) 0xF2 reads 0xFF with the I/O chip off.
TEST(Ports, FmUnitPortsAndItsDetectionRead) {
  for (bool attached : {true, false}) {
    SCOPED_TRACE(attached ? "with the unit" : "without");
    HardwarePorts h;
    FmUnit fm(3579545, false);
    if (attached) h.ports.AttachFm(&fm);
    h.ports.JoypadPort = 0xEE;
    h.Out(0xF0, 0x30);
    h.Out(0xF1, 0x5A);
    EXPECT_EQ(fm.State().chip.registers[0x30], attached ? 0x5A : 0x00);
    EXPECT_TRUE(h.sound.heard.empty()) << "not the sound generator's";
    for (uint8_t control : {0, 1, 2, 3, 0xFE}) {
      h.Out(0xF2, control);
      h.Out(0x3E, 0xAF);
      EXPECT_EQ(h.In(0xF2), attached ? (control & 3) : 0xFF) << +control;
      EXPECT_EQ(h.In(0xDC), 0xFF) << "the I/O chip off";
      h.Out(0x3E, 0xAB);
      EXPECT_EQ(h.In(0xF2), 0xEE) << "the I/O chip answers again";
    }
  }
}

// The H counter holds what the chip counted when a TH pin last changed, however late it is
// read; a write to 0x3F that leaves both TH pins as they were latches nothing.
TEST(Ports, HCounterLatchedWhenATHPinChanges) {
  struct Step {
    uint8_t written;
    int cycle;
    uint8_t read;  // port 0x7F afterwards
  };
  const std::vector<Step> steps = {
      {0xFF, 10, 0x00},  // nothing changes: the power-on value
      {0xF5, 20, 0x00},  // TH outputs, but high as the inputs were
      {0x55, 30, 0x5E},  // both pins go low
      {0x50, 40, 0x5E},  // TR lines only
      {0x57, 50, 0x72},  // port A's TH an input again: it goes high
      {0x5F, 60, 0x7C},  // and port B's
      {0x0F, 70, 0x7C},  // the levels of inputs
  };
  HardwarePorts h;
  for (const Step& s : steps) {
    h.cycle = s.cycle;
    h.Out(0x3F, s.written);
    h.cycle = 200;
    EXPECT_EQ(h.In(0x7F), s.read) << std::hex << +s.written;
    EXPECT_EQ(h.In(0x41), s.read) << "a mirror";
  }
  EXPECT_EQ(h.ports.Latches().hCounter, 0x7C);
}

}  // namespace
}  // namespace sms
