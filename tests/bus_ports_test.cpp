// The port decoder against a VDP double that records which of its operations each port
// reaches: every one of the 256 port numbers, in and out.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bus/ports.h"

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

}  // namespace
}  // namespace sms
