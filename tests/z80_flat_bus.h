// A flat 64 KB RAM bus for the Z80 tests, and the fixture every CPU test builds on.
//
// FlatBus: RAM at every address (reads above 0xFFFF give 0), a log of port writes, port
// values to answer with, an interrupt line the test raises and lowers, and the messages the
// CPU reports, collected instead of shown.
//
//   Z80Test: Load({0x3E, 0x12});        // LD A,0x12 at 0x0100, PC there
//            EXPECT_EQ(Step(), 7);      // returns the instruction's cycles
//            EXPECT_EQ(cpu.RegA, 0x12);
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "z80/cpu.h"

namespace sms::test {

struct FlatBus {
  std::array<uint8_t, 0x10000> ram{};
  std::array<uint8_t, 256> portValue{};  // what PortIn answers, per port
  std::vector<uint8_t> portReads;
  std::vector<std::pair<uint8_t, uint8_t>> portWrites;
  std::vector<std::pair<uint32_t, uint8_t>> memoryWrites;
  std::vector<std::string> reports;
  bool irq = false;
  int debugTraps = 0;
  uint32_t highestRead = 0;  // the largest address ever read, to bound runaway programs

  uint8_t ReadByte(uint32_t address) {
    if (address > highestRead) highestRead = address;
    return address <= 0xFFFF ? ram[address] : 0;
  }
  void WriteByte(uint32_t address, uint8_t value) {
    memoryWrites.emplace_back(address, value);
    if (address <= 0xFFFF) ram[address] = value;
  }
  uint8_t PortIn(uint8_t port) {
    portReads.push_back(port);
    return portValue[port];
  }
  void PortOut(uint8_t port, uint8_t value) { portWrites.emplace_back(port, value); }
  bool IrqLine() { return irq; }
  void Report(const std::string& text) { reports.push_back(text); }
  void DebugTrap() { ++debugTraps; }
};

using TestCpu = Cpu<FlatBus>;

// F bits, for expected values written as S | Z | ... .
inline constexpr uint8_t kS = 0x80, kZ = 0x40, kY = 0x20, kH = 0x10, kX = 0x08, kP = 0x04,
                         kN = 0x02, kC = 0x01;

class Z80Test : public ::testing::Test {
 protected:
  static constexpr uint16_t kOrigin = 0x0100;

  Z80Test() { cpu.ResetCpu(); }

  // Places the bytes at `at` and points PC at them.
  void Load(const std::vector<uint8_t>& bytes, uint16_t at = kOrigin) {
    for (size_t i = 0; i < bytes.size(); ++i) bus.ram[(at + i) & 0xFFFF] = bytes[i];
    cpu.RegPC = at;
  }
  int Step() { return cpu.Step(); }

  FlatBus bus;
  TestCpu cpu{bus};
};

}  // namespace sms::test
