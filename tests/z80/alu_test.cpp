// The arithmetic routines and their flags: the hardware's edge cases as a table, and the
// 8-bit adds, subtracts, increments and DAA checked over every input against a reference
// written from the Z80's flag definitions in a different way (signed ranges, nibble sums,
// the published DAA table) so that a slip in the masks cannot hide in both.
#include <cstdint>
#include <functional>
#include <vector>

#include "tests/z80/flat_bus.h"

namespace sms::test {
namespace {

// One row of the edge-case table. The name labels failures, the operation runs on a fresh CPU, and
// the CPU's A and packed F before and after are given as plain bytes so each row reads as a single
// transition.
struct AluCase {
  const char* name;
  std::function<void(TestCpu&)> operation;  // reads A and the flags, writes them back
  uint8_t a, f;
  uint8_t aOut, fOut;
};

// Each helper binds its operand by value into the returned closure, so every table row carries its
// own operand and runs with no further arguments.
TEST(Z80Alu, EdgeCases) {
  auto add = [](uint8_t v) { return [v](TestCpu& c) { c.Add8(v); }; };
  auto adc = [](uint8_t v) { return [v](TestCpu& c) { c.Adc8(v); }; };
  auto sub = [](uint8_t v) { return [v](TestCpu& c) { c.Sub8(v); }; };
  auto sbc = [](uint8_t v) { return [v](TestCpu& c) { c.Sbc8(v); }; };
  auto cp = [](uint8_t v) { return [v](TestCpu& c) { c.Cp8(v); }; };
  // Inc8 and Dec8 return their result instead of storing it, so this wraps a byte-to-byte member
  // routine to read A, run, and write the result back to A. That lets those routines sit in the
  // same table as the ones that work on A directly.
  auto on_a = [](uint8_t (TestCpu::*routine)(uint8_t)) {
    return [routine](TestCpu& c) { c.RegA = (c.*routine)(c.RegA); };
  };
  // Worked rows: CP 0x28 with A = 0 computes 0 - 0x28 = 0xD8, giving S, a borrow (C) and a nibble
  // borrow (H); Y and X come from the operand while A stays 0. DAA on 0x9A adds 0x06 (low nibble
  // above 9) and 0x60 (A above 0x99), wrapping 0x100 to 0x00 with Z, H, C and even parity.
  const std::vector<AluCase> cases = {
      {"ADD 7F+01 overflows", add(0x01), 0x7F, 0, 0x80, kS | kH | kP},
      {"ADD FF+01 carries to zero", add(0x01), 0xFF, 0, 0x00, kZ | kH | kC},
      {"ADD copies bits 5 and 3", add(0x08), 0x20, 0, 0x28, kY | kX},
      {"ADC with carry half-carries", adc(0x00), 0x0F, kC, 0x10, kH},
      {"ADC 7F+00+1 overflows", adc(0x00), 0x7F, kC, 0x80, kS | kH | kP},
      {"SUB 80-01 overflows", sub(0x01), 0x80, 0, 0x7F, kY | kH | kX | kP | kN},
      {"SUB equal gives zero", sub(0x42), 0x42, kC, 0x00, kZ | kN},
      {"SBC 55-55-1 borrows", sbc(0x55), 0x55, kC, 0xFF, kS | kY | kH | kX | kN | kC},
      {"CP copies bits 5 and 3 of the operand", cp(0x28), 0x00, 0, 0x00,
       kS | kY | kH | kX | kN | kC},
      {"CP equal sets Z", cp(0x80), 0x80, 0, 0x80, kZ | kN},
      {"AND sets H, parity", [](TestCpu& c) { c.And8(0x0F); }, 0x3C, kC | kN, 0x0C, kH | kX | kP},
      {"XOR self clears", [](TestCpu& c) { c.Xor8(0x5A); }, 0x5A, kC | kS, 0x00, kZ | kP},
      {"OR clears H and C", [](TestCpu& c) { c.Or8(0x80); }, 0x01, kH | kC, 0x81, kS | kP},
      {"OR odd parity", [](TestCpu& c) { c.Or8(0x06); }, 0x01, kZ, 0x07, 0},
      {"INC 7F", on_a(&TestCpu::Inc8), 0x7F, 0, 0x80, kS | kH | kP},
      {"INC FF keeps carry", on_a(&TestCpu::Inc8), 0xFF, kC, 0x00, kZ | kH | kC},
      {"INC FF keeps no carry", on_a(&TestCpu::Inc8), 0xFF, 0, 0x00, kZ | kH},
      {"DEC 80", on_a(&TestCpu::Dec8), 0x80, 0, 0x7F, kY | kH | kX | kP | kN},
      {"DEC 00", on_a(&TestCpu::Dec8), 0x00, kC, 0xFF, kS | kY | kH | kX | kN | kC},
      {"DAA after adding", [](TestCpu& c) { c.Daa(); }, 0x9A, 0, 0x00, kZ | kH | kP | kC},
      {"DAA after subtracting", [](TestCpu& c) { c.Daa(); }, 0x0F, kN | kH, 0x09, kX | kP | kN},
      {"CPL", [](TestCpu& c) { c.Cpl(); }, 0x00, 0, 0xFF, kY | kH | kX | kN},
      {"SCF copies A's bits", [](TestCpu& c) { c.Scf(); }, 0x28, kH | kN | kZ, 0x28,
       kZ | kY | kX | kC},
      {"CCF moves C to H", [](TestCpu& c) { c.Ccf(); }, 0x00, kC, 0x00, kH},
      {"RLA through carry", [](TestCpu& c) { c.Rla(); }, 0x80, kZ, 0x00, kZ | kC},
      {"RLCA", [](TestCpu& c) { c.Rlca(); }, 0x81, kS | kH | kN, 0x03, kS | kC},
      {"RRCA", [](TestCpu& c) { c.Rrca(); }, 0x01, 0, 0x80, kC},
      {"RRA takes the old carry", [](TestCpu& c) { c.Rra(); }, 0x50, kC | kP, 0xA8, kY | kX | kP},
  };
  // A fresh Rig for every case, so no register or flag left by one row can make the next one pass.
  for (const AluCase& c : cases) {
    Rig rig;
    // A goes in the high byte and F in the low one: a = 0x7F and f = 0 give AF = 0x7F00.
    rig.cpu.SetAF(static_cast<uint16_t>(c.a << 8 | c.f));
    c.operation(rig.cpu);
    EXPECT_EQ(rig.cpu.RegA, c.aOut) << c.name;
    // The row name is streamed into both expectations, so a failure names the case that broke.
    EXPECT_EQ(rig.cpu.PackFlags(), c.fOut) << c.name;
  }
}

// Row for the 16-bit routines. They take both operands as arguments and return the result, so only
// the flags before (f) and after (fOut) pass through the CPU.
struct Wide {
  const char* name;
  uint16_t (TestCpu::*routine)(uint16_t, uint16_t);
  uint16_t p, q;
  uint8_t f;
  uint16_t r;
  uint8_t fOut;
};

TEST(Z80Alu, SixteenBitEdgeCases) {
  // In the second row, 0xFFFF + 1 wraps to 0 but Z stays clear; the S and P given in are kept, N
  // is cleared, and H and C are set.
  const std::vector<Wide> cases = {
      {"ADD half carry from bit 11", &TestCpu::Add16, 0x0FFF, 0x0001, 0, 0x1000, kH},
      {"ADD carries, Z and S untouched", &TestCpu::Add16, 0xFFFF, 0x0001, kS | kP | kN, 0x0000,
       kS | kH | kP | kC},
      {"ADD copies bits 13 and 11", &TestCpu::Add16, 0x2000, 0x0800, 0, 0x2800, kY | kX},
      {"ADC overflows", &TestCpu::Adc16, 0x7FFF, 0x0000, kC, 0x8000, kS | kH | kP},
      {"ADC to zero", &TestCpu::Adc16, 0xFFFF, 0x0000, kC, 0x0000, kZ | kH | kC},
      {"SBC equal", &TestCpu::Sbc16, 0x1234, 0x1234, 0, 0x0000, kZ | kN},
      {"SBC borrows", &TestCpu::Sbc16, 0x0000, 0x0000, kC, 0xFFFF, kS | kY | kH | kX | kN | kC},
      {"SBC overflows", &TestCpu::Sbc16, 0x8000, 0x0001, 0, 0x7FFF, kY | kH | kX | kP | kN},
  };
  for (const Wide& c : cases) {
    Rig rig;
    // Only F is set; the routine's operands come from the row, not from the CPU's registers.
    rig.cpu.UnpackFlags(c.f);
    EXPECT_EQ((rig.cpu.*c.routine)(c.p, c.q), c.r) << c.name;
    EXPECT_EQ(rig.cpu.PackFlags(), c.fOut) << c.name;
  }
}

// Reference flags for a byte result: S, Z, and the two copied bits.
uint8_t SignZeroCopies(int r) {
  // The flag positions of Y and X equal bits 5 and 3, so masking copies them straight across. For
  // example, r = 0xA8 gives S | Y | X. Callers pass a byte already truncated, so 0x100 arrives as
  // 0 and sets Z.
  return static_cast<uint8_t>((r & 0x80 ? kS : 0) | (r == 0 ? kZ : 0) | (r & (kY | kX)));
}

// Covers every A, operand and incoming carry, each through ADD, ADC, SUB, SBC and CP: 256 × 256 ×
// 2 × 5 checks. ASSERT stops at the first mismatch instead of flooding the output.
TEST(Z80Alu, AddAndSubtractMatchTheReferenceForEveryInput) {
  Rig rig;
  TestCpu& cpu = rig.cpu;
  for (int a = 0; a < 256; ++a) {
    for (int v = 0; v < 256; ++v) {
      for (int carry = 0; carry < 2; ++carry) {
        // kC is bit 0, so the carry value doubles as the whole F byte loaded below.
        const int c = carry;
        const int8_t sa = static_cast<int8_t>(a), sv = static_cast<int8_t>(v);
        // ADD / ADC
        for (int withCarry = 0; withCarry < 2; ++withCarry) {
          // ADD must ignore the carry even when F has it set; only ADC feeds it in.
          const int cin = withCarry ? c : 0;
          const int sum = a + v + cin;
          // Overflow is judged on signed values: 0x7F + 0x01 is 127 + 1 = 128, outside -128..127,
          // so P is set.
          const int signedSum = sa + sv + cin;
          const uint8_t r = static_cast<uint8_t>(sum);
          const uint8_t f = static_cast<uint8_t>(
              SignZeroCopies(r) | ((a & 0xF) + (v & 0xF) + cin > 0xF ? kH : 0) |
              (signedSum < -128 || signedSum > 127 ? kP : 0) | (sum > 0xFF ? kC : 0));
          cpu.SetAF(static_cast<uint16_t>(a << 8 | c));
          withCarry ? cpu.Adc8(static_cast<uint8_t>(v)) : cpu.Add8(static_cast<uint8_t>(v));
          // A and F are compared together as one word, so a wrong result and a wrong flag show in
          // the same message.
          ASSERT_EQ(cpu.GetAF(), r << 8 | f) << "add a=" << a << " v=" << v << " c=" << cin;
        }
        // SUB / SBC / CP
        for (int kind = 0; kind < 3; ++kind) {
          // kind 0 is SUB, 1 is SBC and 2 is CP; only SBC takes the incoming carry.
          const int cin = kind == 1 ? c : 0;
          const int diff = a - v - cin;
          const int signedDiff = sa - sv - cin;
          const uint8_t r = static_cast<uint8_t>(diff);
          // CP takes Y and X from the operand, not from the discarded result. So the copies from
          // SignZeroCopies are masked out and replaced. With a = 0 and v = 0x28, r is 0xD8 but the
          // copied bits are 0x28.
          const uint8_t copies = kind == 2 ? (v & (kY | kX)) : (r & (kY | kX));
          const uint8_t f = static_cast<uint8_t>((SignZeroCopies(r) & ~(kY | kX)) | copies |
                                                 ((a & 0xF) - (v & 0xF) - cin < 0 ? kH : 0) |
                                                 (signedDiff < -128 || signedDiff > 127 ? kP : 0) |
                                                 kN | (diff < 0 ? kC : 0));
          cpu.SetAF(static_cast<uint16_t>(a << 8 | c));
          const uint8_t operand = static_cast<uint8_t>(v);
          if (kind == 0) cpu.Sub8(operand);
          if (kind == 1) cpu.Sbc8(operand);
          if (kind == 2) cpu.Cp8(operand);
          // CP leaves A as it was; only the flags record the comparison.
          const int aOut = kind == 2 ? a : r;
          ASSERT_EQ(cpu.GetAF(), aOut << 8 | f)
              << "sub kind " << kind << " a=" << a << " v=" << v << " c=" << cin;
        }
      }
    }
  }
}

// Carry is preset and expected back unchanged. Overflow can only come from 0x7F going up or 0x80
// going down. For DEC, H marks a borrow out of a zero low nibble, so 0x10 becomes 0x0F with H.
TEST(Z80Alu, IncAndDecMatchTheReferenceAndKeepCarry) {
  Rig rig;
  TestCpu& cpu = rig.cpu;
  for (int v = 0; v < 256; ++v) {
    for (int c = 0; c < 2; ++c) {
      // F becomes just the carry bit, so every other flag the routine reports is its own.
      cpu.UnpackFlags(static_cast<uint8_t>(c));
      const uint8_t up = cpu.Inc8(static_cast<uint8_t>(v));
      EXPECT_EQ(up, (v + 1) & 0xFF);
      EXPECT_EQ(cpu.PackFlags(),
                SignZeroCopies(up) | ((v & 0xF) + 1 > 0xF ? kH : 0) | (v == 0x7F ? kP : 0) | c)
          << "inc " << v;
      cpu.UnpackFlags(static_cast<uint8_t>(c));
      const uint8_t down = cpu.Dec8(static_cast<uint8_t>(v));
      EXPECT_EQ(down, (v - 1) & 0xFF);
      // N is always set for DEC, and the carry c passes through untouched.
      EXPECT_EQ(cpu.PackFlags(),
                SignZeroCopies(down) | ((v & 0xF) == 0 ? kH : 0) | (v == 0x80 ? kP : 0) | kN | c)
          << "dec " << v;
    }
  }
}

// DAA against the published table form: the correction is 0x06 for a low nibble above 9 or H,
// plus 0x60 for A above 0x99 or C; H afterwards is the nibble carry of an add (low > 9) or,
// after a subtraction, H and low < 6.
TEST(Z80Alu, DaaMatchesTheTableFormForEveryInput) {
  Rig rig;
  TestCpu& cpu = rig.cpu;
  for (int a = 0; a < 256; ++a) {
    // The three bits of flags give N, H and C, covering all eight combinations for each A.
    for (int flags = 0; flags < 8; ++flags) {
      const bool n = flags & 1, h = flags & 2, c = flags & 4;
      const int low = a & 0xF;
      // After a subtraction with H, A = 0x0F gets 0x06 because its low nibble is above 9. The
      // result is 0x09, and H goes clear because the low nibble was not below 6.
      const int correction = (h || low > 9 ? 0x06 : 0) + (c || a > 0x99 ? 0x60 : 0);
      // The cast wraps negative differences modulo 256, just as it wraps sums past 0xFF.
      const uint8_t r = static_cast<uint8_t>(n ? a - correction : a + correction);
      const bool hOut = n ? (h && low < 6) : low > 9;
      // __builtin_popcount is the GCC/Clang bit count; P means an even number of set bits.
      const bool parity = __builtin_popcount(r) % 2 == 0;
      const uint8_t f =
          static_cast<uint8_t>(SignZeroCopies(r) | (hOut ? kH : 0) | (parity ? kP : 0) |
                               (n ? kN : 0) | (c || a > 0x99 ? kC : 0));
      cpu.SetAF(static_cast<uint16_t>(a << 8 | (n ? kN : 0) | (h ? kH : 0) | (c ? kC : 0)));
      cpu.Daa();
      ASSERT_EQ(cpu.GetAF(), r << 8 | f) << "a=" << a << " n=" << n << " h=" << h << " c=" << c;
    }
  }
}

}  // namespace
}  // namespace sms::test
