// A flat 64 KB RAM bus for the Z80 tests, the fixture every CPU test builds on, and the row
// format of the instruction tables.
//
// FlatBus: RAM at every address (reads above 0xFFFF give 0), a log of port and memory
// writes, port values to answer with, an interrupt line the test raises and lowers, and the
// messages the CPU reports, collected instead of shown.
//
//   Z80Test: Load({0x3E, 0x12});        // LD A,0x12 at 0x0100, PC there
//            EXPECT_EQ(Step(), 7);      // returns the instruction's cycles
//            EXPECT_EQ(cpu.RegA, 0x12);
//
// A Row gives registers in, the instruction bytes (placed at 0x0100), the registers that
// change (everything not named must stay as it was), memory in and out, and the cycles.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "z80/cpu.h"

namespace sms::test {

// Its accesses stay out of line: inlined, the logging vectors would be copied into every
// opcode of the CPU's run loop, and the file that compiles the CPU for this bus would take
// minutes; the tests do not need the speed.
struct FlatBus {
  std::array<uint8_t, 0x10000> ram{};
  std::array<uint8_t, 256> portValue{};  // what PortIn answers, per port
  std::vector<uint8_t> portReads;
  std::vector<std::pair<uint8_t, uint8_t>> portWrites;
  std::vector<std::pair<uint32_t, uint8_t>> memoryWrites;
  std::vector<std::string> reports;
  bool irq = false;
  uint32_t highestRead = 0;  // the largest address ever read, to bound runaway programs

  [[gnu::noinline]] uint8_t ReadByte(uint32_t address) {
    if (address > highestRead) highestRead = address;
    return address <= 0xFFFF ? ram[address] : 0;
  }
  [[gnu::noinline]] void WriteByte(uint32_t address, uint8_t value) {
    memoryWrites.emplace_back(address, value);
    if (address <= 0xFFFF) ram[address] = value;
  }
  [[gnu::noinline]] uint8_t PortIn(uint8_t port) {
    portReads.push_back(port);
    return portValue[port];
  }
  [[gnu::noinline]] void PortOut(uint8_t port, uint8_t value) {
    portWrites.emplace_back(port, value);
  }
  bool IrqLine() { return irq; }
  void Report(const std::string& text) { reports.push_back(text); }
};

using TestCpu = Cpu<FlatBus>;
using HardwareTestCpu = Cpu<FlatBus, HardwareZ80>;

// F bits, for expected values written as kS | kZ | ... .
inline constexpr uint8_t kS = 0x80, kZ = 0x40, kY = 0x20, kH = 0x10, kX = 0x08, kP = 0x04,
                         kN = 0x02, kC = 0x01;

inline constexpr uint16_t kOrigin = 0x0100;

// The registers a row sets and compares (F packed).
struct Regs {
  uint8_t a = 0, f = 0;
  uint16_t bc = 0, de = 0, hl = 0, ix = 0, iy = 0, sp = 0xDFF0;
  bool operator==(const Regs&) const = default;
};

inline void PrintTo(const Regs& r, std::ostream* os) {
  char text[96];
  std::snprintf(text, sizeof text, "A=%02X F=%02X BC=%04X DE=%04X HL=%04X IX=%04X IY=%04X SP=%04X",
                r.a, r.f, r.bc, r.de, r.hl, r.ix, r.iy, r.sp);
  *os << text;
}

// What a row expects to change; anything left empty must keep its value from `in`.
struct Changes {
  std::optional<uint8_t> a = {}, f = {};
  std::optional<uint16_t> bc = {}, de = {}, hl = {}, ix = {}, iy = {}, sp = {};
  std::optional<uint32_t> pc = {};  // default: just past the instruction bytes
};

using Bytes = std::vector<std::pair<uint16_t, uint8_t>>;

struct Row {
  const char* name;
  Regs in;
  std::vector<uint8_t> code;
  Changes out;
  int cycles;
  Bytes memoryIn = {};
  Bytes memoryOut = {};
};

// A bus and a CPU after ResetCpu, on the heap (the RAM is 64 KB).
struct Rig {
  FlatBus bus;
  TestCpu cpu{bus};

  Rig() { cpu.ResetCpu(); }

  void Load(const std::vector<uint8_t>& bytes, uint16_t at = kOrigin) {
    for (size_t i = 0; i < bytes.size(); ++i) bus.ram[(at + i) & 0xFFFF] = bytes[i];
    cpu.RegPC = at;
  }
  void Set(const Regs& r) {
    cpu.SetAF(static_cast<uint16_t>(r.a << 8 | r.f));
    cpu.SetBC(r.bc);
    cpu.RegDE = r.de;
    cpu.RegHL = r.hl;
    cpu.RegIX = r.ix;
    cpu.RegIY = r.iy;
    cpu.RegSP = r.sp;
  }
  Regs Get() const {
    return Regs{cpu.RegA,  cpu.PackFlags(), cpu.GetBC(), cpu.RegDE,
                cpu.RegHL, cpu.RegIX,       cpu.RegIY,   cpu.RegSP};
  }
};

inline void RunRow(const Row& row) {
  SCOPED_TRACE(row.name);
  auto rig = std::make_unique<Rig>();
  for (const auto& [address, value] : row.memoryIn) rig->bus.ram[address] = value;
  rig->Load(row.code);
  rig->Set(row.in);
  const int cycles = rig->cpu.Step();

  Regs expected = row.in;
  const Changes& c = row.out;
  if (c.a) expected.a = *c.a;
  if (c.f) expected.f = *c.f;
  if (c.bc) expected.bc = *c.bc;
  if (c.de) expected.de = *c.de;
  if (c.hl) expected.hl = *c.hl;
  if (c.ix) expected.ix = *c.ix;
  if (c.iy) expected.iy = *c.iy;
  if (c.sp) expected.sp = *c.sp;
  EXPECT_EQ(rig->Get(), expected);
  EXPECT_EQ(rig->cpu.RegPC, c.pc.value_or(kOrigin + row.code.size()));
  EXPECT_EQ(cycles, row.cycles);
  for (const auto& [address, value] : row.memoryOut) {
    EXPECT_EQ(rig->bus.ram[address], value) << "at " << address;
  }
  EXPECT_TRUE(rig->bus.reports.empty()) << rig->bus.reports.front();
}

inline void RunRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) RunRow(row);
}

class Z80Test : public ::testing::Test {
 protected:
  void Load(const std::vector<uint8_t>& bytes, uint16_t at = kOrigin) { rig_->Load(bytes, at); }
  int Step() { return cpu.Step(); }

  std::unique_ptr<Rig> rig_ = std::make_unique<Rig>();
  FlatBus& bus = rig_->bus;
  TestCpu& cpu = rig_->cpu;
};

// Opcode lists as the cycle tables write them: "00 04 40-45" -> {0x00, 0x04, 0x40, ..., 0x45}.
inline std::vector<int> Opcodes(const std::string& list) {
  std::vector<int> out;
  std::istringstream in(list);
  std::string item;
  while (in >> item) {
    const size_t dash = item.find('-');
    const int first = std::stoi(item.substr(0, dash), nullptr, 16);
    const int last =
        dash == std::string::npos ? first : std::stoi(item.substr(dash + 1), nullptr, 16);
    for (int op = first; op <= last; ++op) out.push_back(op);
  }
  return out;
}

}  // namespace sms::test

namespace sms {
// Compiled once for all the tests, in flat_bus.cpp (the run loop is large).
extern template class Cpu<test::FlatBus, SpecifiedZ80>;
extern template class Cpu<test::FlatBus, HardwareZ80>;
}  // namespace sms
