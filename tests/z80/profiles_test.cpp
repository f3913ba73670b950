// The places where the Z80 as the silicon behaves (HardwareZ80) differs from the specified
// CPU: each row runs a few instructions, with their iteration tops, in both profiles and
// compares what they leave. The undocumented flags of ordinary instructions (MEMPTR in BIT,
// CPI/CPD, the DD CB copies) are ZEXALL's business (the zexall_* ctest tests); the rows here
// are what ZEXALL cannot see: interrupts, HALT, NMI, R, wrapping, the I/O flags, the messages.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "tests/z80/flat_bus.h"

namespace sms::test {
namespace {

struct Setup {
  uint16_t at = 0x0100;  // where the code goes and PC starts
  uint8_t a = 0, f = 0;
  uint16_t bc = 0, hl = 0, ix = 0, sp = 0xF000;
  uint8_t i = 0;
  uint8_t interruptMode = 1;
  bool iff = false;  // both flip-flops
  bool irq = false;  // the interrupt request, held for the whole run
  bool nmi = false;  // an NMI edge before the first instruction
  std::vector<std::pair<uint16_t, uint8_t>> memory = {};
  std::vector<std::pair<uint8_t, uint8_t>> ports = {};  // what PortIn answers
};

struct Seen {
  uint32_t pc = 0;
  int cycles = 0;  // instructions and interrupt acceptance
  uint8_t a = 0, f = 0;
  uint16_t bc = 0, hl = 0;
  uint8_t r = 0;  // 0x80 after ResetCpu
  bool halted = false, iff1 = false, iff2 = false;
  size_t reports = 0;

  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  char text[160];
  std::snprintf(text, sizeof text,
                "pc %04X cycles %d a %02X f %02X bc %04X hl %04X r %02X halted %d iff %d%d "
                "reports %zu",
                s.pc, s.cycles, s.a, s.f, s.bc, s.hl, s.r, s.halted, s.iff1, s.iff2, s.reports);
  return out << text;
}

struct Row {
  const char* name;
  std::vector<uint8_t> code;
  Setup setup;
  int instructions;
  Seen specified;
  Seen hardware;
};

template <class Profile>
Seen RunIn(const Row& row) {
  auto bus = std::make_unique<FlatBus>();
  auto cpu = std::make_unique<Cpu<FlatBus, Profile>>(*bus);
  cpu->ResetCpu();
  const Setup& s = row.setup;
  for (size_t k = 0; k < row.code.size(); ++k) bus->ram[(s.at + k) & 0xFFFF] = row.code[k];
  for (const auto& [address, value] : s.memory) bus->ram[address] = value;
  for (const auto& [port, value] : s.ports) bus->portValue[port] = value;
  bus->irq = s.irq;
  cpu->RegPC = s.at;
  cpu->SetAF(static_cast<uint16_t>(s.a << 8 | s.f));
  cpu->SetBC(s.bc);
  cpu->RegHL = s.hl;
  cpu->RegIX = s.ix;
  cpu->RegSP = s.sp;
  cpu->RegI = s.i;
  cpu->InterruptMode = s.interruptMode;
  cpu->Iff1 = cpu->Iff2 = s.iff;
  if (s.nmi) cpu->RaiseNmi();
  int32_t cycles = 0;
  for (int n = 0; n < row.instructions; ++n) {
    cycles += cpu->Step();
    cpu->IterationTop(cycles);
  }
  return Seen{cpu->RegPC,  cycles,      cpu->RegA, cpu->RegF, cpu->GetBC(),       cpu->RegHL,
              cpu->GetR(), cpu->Halted, cpu->Iff1, cpu->Iff2, bus->reports.size()};
}

TEST(Z80Profiles, WhereTheSiliconDiffersFromTheSpecifiedCpu) {
  // Interrupt rows: IM 1 at 0x0038, whose RAM holds NOPs.
  const Row rows[] = {
      // S Z P from the byte read, H = N = 0, C kept; the specified CPU sets no flags.
      {"IN A,(C)",
       {0xED, 0x78},
       {.f = 0x01, .bc = 0x0010, .ports = {{0x10, 0x00}}},
       1,
       {.pc = 0x102, .cycles = 12, .f = 0x01, .bc = 0x0010, .r = 0x81},
       {.pc = 0x102, .cycles = 12, .f = 0x45, .bc = 0x0010, .r = 0x82}},
      // B 1 -> 0, v 0x80: k = 0x80 + C + 1 = 0x91, no carry; P = parity(1 ^ 0); N = bit 7.
      {"INI",
       {0xED, 0xA2},
       {.bc = 0x0110, .hl = 0x2000, .ports = {{0x10, 0x80}}},
       1,
       {.pc = 0x102, .cycles = 16, .f = 0x42, .bc = 0x0010, .hl = 0x2001, .r = 0x81},
       {.pc = 0x102, .cycles = 16, .f = 0x42, .bc = 0x0010, .hl = 0x2001, .r = 0x82}},
      // B 2 -> 1, v 0xF0, L after the step 0x21: k = 0x111 sets H and C; P = parity(1 ^ 1).
      {"OUTI",
       {0xED, 0xA3},
       {.bc = 0x0210, .hl = 0x2020, .memory = {{0x2020, 0xF0}}},
       1,
       {.pc = 0x102, .cycles = 16, .f = 0x02, .bc = 0x0110, .hl = 0x2021, .r = 0x81},
       {.pc = 0x102, .cycles = 16, .f = 0x17, .bc = 0x0110, .hl = 0x2021, .r = 0x82}},
      // The request is taken right after EI by the specified CPU, one instruction later by
      // the silicon.
      {"EI, NOP with a request",
       {0xFB, 0x00},
       {.irq = true},
       2,
       {.pc = 0x39, .cycles = 21, .r = 0x80},
       {.pc = 0x38, .cycles = 21, .r = 0x83}},
      // DI, HALT and a request: the specified CPU leaves the HALT and runs on; the silicon
      // stays halted, HALT repeating with R counting.
      {"HALT with interrupts disabled",
       {0x76},
       {.irq = true},
       2,
       {.pc = 0x102, .cycles = 8, .r = 0x80},
       {.pc = 0x100, .cycles = 8, .r = 0x82, .halted = true}},
      // An accepted interrupt leaves HALT in both.
      {"HALT, then an accepted interrupt",
       {0x76},
       {.iff = true, .irq = true},
       1,
       {.pc = 0x38, .cycles = 17, .r = 0x80},
       {.pc = 0x38, .cycles = 17, .r = 0x82}},
      // IM 2: the specified CPU neither pushes nor jumps; the silicon reads the vector at
      // I x 256 + 0xFF.
      {"IM 2",
       {0x00},
       {.i = 0x12,
        .interruptMode = 2,
        .iff = true,
        .irq = true,
        .memory = {{0x12FF, 0x34}, {0x1300, 0x56}}},
       1,
       {.pc = 0x101, .cycles = 4, .r = 0x80},
       {.pc = 0x5634, .cycles = 23, .r = 0x82}},
      // NMI: 0x0066 whatever IFF1 says, IFF1 cleared and IFF2 kept; RETN gives IFF1 back.
      {"NMI, then RETN",
       {0x00},
       {.iff = true, .nmi = true, .memory = {{0x66, 0xED}, {0x67, 0x45}}},
       1,
       {.pc = 0x101, .cycles = 4, .r = 0x80, .iff1 = true, .iff2 = true},
       {.pc = 0x66, .cycles = 15, .r = 0x82, .iff1 = false, .iff2 = true}},
      {"NMI, then RETN",
       {0x00},
       {.iff = true, .nmi = true, .memory = {{0x66, 0xED}, {0x67, 0x45}}},
       2,
       {.pc = 0x102, .cycles = 8, .r = 0x80, .iff1 = true, .iff2 = true},
       {.pc = 0x101, .cycles = 29, .r = 0x84, .iff1 = true, .iff2 = true}},
      // PC past 0xFFFF: the specified CPU reads on into the zero page above; the silicon
      // wraps to 0x0000. A word at 0xFFFF takes its high byte from 0x0000 on the silicon.
      {"NOP at 0xFFFF",
       {0x00},
       {.at = 0xFFFF},
       1,
       {.pc = 0x10000, .cycles = 4, .r = 0x80},
       {.pc = 0x0000, .cycles = 4, .r = 0x81}},
      {"LD HL,(0xFFFF)",
       {0x2A, 0xFF, 0xFF},
       {.memory = {{0xFFFF, 0x11}, {0x0000, 0x22}}},
       1,
       {.pc = 0x103, .cycles = 16, .hl = 0x0011, .r = 0x80},
       {.pc = 0x103, .cycles = 16, .hl = 0x2211, .r = 0x81}},
      // The undocumented index halves take 8 cycles on the silicon.
      {"LD A,IXH",
       {0xDD, 0x7C},
       {.ix = 0x3400},
       1,
       {.pc = 0x102, .cycles = 9, .a = 0x34, .r = 0x81},
       {.pc = 0x102, .cycles = 8, .a = 0x34, .r = 0x82}},
      // DD CB with a register code: the operation on (IX+d), copied into the register, on
      // the silicon; for most such forms a message in the specified CPU (which copies for
      // the rotates and shifts), that changes nothing.
      {"RES 0,(IX+1),B",
       {0xDD, 0xCB, 0x01, 0x80},
       {.ix = 0x2000, .memory = {{0x2001, 0x81}}},
       1,
       {.pc = 0x104, .cycles = 23, .r = 0x81, .reports = 1},
       {.pc = 0x104, .cycles = 23, .bc = 0x8000, .r = 0x82}},
      // ED 77 and ED BC: 8-cycle no-ops on the silicon; a message and no cycles in the
      // specified CPU.
      {"ED 77",
       {0xED, 0x77},
       {},
       1,
       {.pc = 0x102, .cycles = 0, .r = 0x81, .reports = 1},
       {.pc = 0x102, .cycles = 8, .r = 0x82}},
      {"ED BC",
       {0xED, 0xBC},
       {},
       1,
       {.pc = 0x102, .cycles = 0, .r = 0x81, .reports = 1},
       {.pc = 0x102, .cycles = 8, .r = 0x82}},
      // SCF after POP AF, which loads F without computing it (Q = 0): the silicon takes Y
      // and X from F | A, the specified CPU from A.
      {"POP AF, SCF",
       {0xF1, 0x37},
       {.memory = {{0xF000, 0x28}, {0xF001, 0x00}}},
       2,
       {.pc = 0x102, .cycles = 14, .f = 0x01, .r = 0x80},
       {.pc = 0x102, .cycles = 14, .f = 0x29, .r = 0x82}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(RunIn<SpecifiedZ80>(row), row.specified) << "specified";
    EXPECT_EQ(RunIn<HardwareZ80>(row), row.hardware) << "hardware";
  }
}

// The run loop leaves the Q latch unwritten after the opcodes that compute no flags and
// dispatches SCF and CCF after them as if it were 0; stepping writes it on every instruction.
// Both must agree after every opcode: what the latch holds when the loop stops right after
// it, and what an SCF or CCF just after it makes of it. Memory is filled with the SCF or CCF
// byte, so that one follows whatever the first instruction's operands or jumps are, and the
// latch starts at a value no instruction leaves, so a stale one shows.
TEST(QLatch, TheRunLoopAgreesWithSteppingAfterEveryOpcode) {
  struct Start {
    uint16_t af, bc;
  };
  const Start starts[] = {{0x0000, 0x0000}, {0x28FF, 0x2828}, {0xFFD7, 0x0128}};
  for (const uint8_t follower : {uint8_t{0x37}, uint8_t{0x3F}}) {
    for (int op = 0; op < 256; ++op) {
      for (const Start& start : starts) {
        for (const int instructions : {1, 2}) {
          SCOPED_TRACE(testing::Message() << "opcode " << op << " then " << int{follower} << ", AF "
                                          << start.af << ", " << instructions << " instruction(s)");
          auto bus = std::make_unique<FlatBus>();
          bus->ram.fill(follower);
          bus->ram[0x0100] = static_cast<uint8_t>(op);
          HardwareTestCpu stepped(*bus);
          stepped.ResetCpu();
          Z80State state = stepped.State();
          state.pc = 0x0100;
          state.sp = 0xF000;
          state.af = start.af;
          state.bc = start.bc;
          state.hl = 0x4000;
          state.q = 0x5A;
          stepped.SetState(state);
          const std::array<uint8_t, 0x10000> ram = bus->ram;
          int cycles = 0;
          for (int k = 0; k < instructions; ++k) cycles += stepped.Step();
          // Step leaves the iteration top to its caller, so a hold that EI or a lone prefix
          // sets is still pending after it; the loop has run that top.
          Z80State afterSteps = stepped.State();
          afterSteps.interruptHold = 0;

          bus->ram = ram;
          HardwareTestCpu looped(*bus);
          looped.SetState(state);
          int32_t counter = -cycles;
          looped.RunLine(counter);
          EXPECT_EQ(counter, 0);
          EXPECT_EQ(looped.State(), afterSteps);
        }
      }
    }
  }
}

}  // namespace
}  // namespace sms::test
