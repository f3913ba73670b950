// The CB group: every second byte against the reference, and the hardware's edge cases.
#include <cstdint>
#include <vector>

#include "tests/z80/flat_bus.h"
#include "tests/z80/reference.h"

namespace sms::test {
namespace {

// Where register code r of an instruction lives in a Regs, for planting and reading back.
uint8_t GetCode(const Regs& r, int code, uint8_t memory) {
  // Register codes run B, C, D, E, H, L, (HL), A. The (HL) byte is not part of Regs, so the caller
  // passes it in as memory.
  switch (code) {
    case 0: return r.bc >> 8;
    case 1: return r.bc & 0xFF;
    case 2: return r.de >> 8;
    case 3: return r.de & 0xFF;
    case 4: return r.hl >> 8;
    case 5: return r.hl & 0xFF;
    case 6: return memory;
    default: return r.a;
  }
}

// Every CB opcode, on seven values including 0x28 (so the copied bits show), with F all clear and
// all set, so each flag must be computed rather than left over.
TEST(Z80GroupCB, EverySecondByteMatchesTheReference) {
  const uint8_t values[] = {0x00, 0x01, 0x80, 0xFF, 0x5A, 0xA5, 0x28};
  for (int op = 0; op < 256; ++op) {
    const int code = op & 7;
    const bool memory = code == 6;
    // 0x40-0x7F are the BIT opcodes, which only read their operand.
    const bool bit = (op & 0xC0) == 0x40;
    for (const uint8_t v : values) {
      for (const uint8_t f : {uint8_t{0x00}, uint8_t{0xFF}}) {
        Rig rig;
        // HL points at 0xC0xx, so its own bytes differ from the operand planted there.
        Regs in{.a = 0x11, .f = f, .bc = 0x2233, .de = 0x4455, .hl = 0xC077};
        // The operand is planted in the selected register and the other half of the pair keeps its
        // filler. Code 5 sets L, leaving H at 0xC0.
        switch (code) {
          case 0: in.bc = static_cast<uint16_t>(v << 8 | 0x33); break;
          case 1: in.bc = static_cast<uint16_t>(0x2200 | v); break;
          case 2: in.de = static_cast<uint16_t>(v << 8 | 0x55); break;
          case 3: in.de = static_cast<uint16_t>(0x4400 | v); break;
          case 4: in.hl = static_cast<uint16_t>(v << 8 | 0x77); break;
          case 5: in.hl = static_cast<uint16_t>(0xC000 | v); break;
          case 7: in.a = v; break;
          default: break;
        }
        // Register forms find 0x99 at (HL), so an instruction touching memory by mistake would
        // show there.
        rig.bus.ram[in.hl] = memory ? v : 0x99;
        rig.Load({0xCB, static_cast<uint8_t>(op)});
        rig.Set(in);
        const int cycles = rig.cpu.Step();

        const CbResult want = CbReference(static_cast<uint8_t>(op), v, f);
        const Regs out = rig.Get();
        SCOPED_TRACE(testing::Message()
                     << "CB " << std::hex << op << " on " << int{v} << " F " << int{f});
        // 8 cycles for register forms, 12 for BIT on (HL), 15 for the other (HL) forms.
        EXPECT_EQ(cycles, memory ? (bit ? 12 : 15) : 8);
        EXPECT_EQ(GetCode(out, code, rig.bus.ram[in.hl]), want.value);
        EXPECT_EQ(out.f, want.f);
        EXPECT_EQ(rig.cpu.RegPC, kOrigin + 2u);
        EXPECT_EQ(rig.cpu.RegR, 1);
        // Nothing else changes; the (HL) forms other than BIT write memory, even unchanged.
        Regs others = out;
        // Fields allowed to change are reset to their inputs, so comparing against in checks that
        // nothing else moved.
        others.f = f;
        if (code == 7) others.a = in.a;
        if (code <= 1) others.bc = in.bc;
        if (code == 2 || code == 3) others.de = in.de;
        if (code == 4 || code == 5) others.hl = in.hl;
        EXPECT_EQ(others, in);
        // The (HL) forms other than BIT must write exactly once, even when the byte comes out
        // unchanged, such as SET 0 on 0x01.
        const size_t writes = memory && !bit ? 1 : 0;
        ASSERT_EQ(rig.bus.memoryWrites.size(), writes);
        if (writes) {
          EXPECT_EQ(rig.bus.memoryWrites[0].first, in.hl);
        }
      }
    }
  }
}

TEST(Z80GroupCB, EdgeCases) {
  // SLL shifts left and puts 1 into bit 0: 0x80 becomes 0x01 with C from bit 7, and 0x00 becomes
  // 0x01, so Z is never set.
  RunRows({
      {"SLL B of 0x80", {.bc = 0x8000}, {0xCB, 0x30}, {.f = kC, .bc = 0x0100}, 8},
      {"SLL B of 0x00 is never zero", {.f = kZ}, {0xCB, 0x30}, {.f = 0, .bc = 0x0100}, 8},
      {"RL A of 0x80 without carry", {.a = 0x80}, {0xCB, 0x17}, {.a = 0, .f = kZ | kP | kC}, 8},
      {"RR B of 0x01 with carry",
       {.f = kC, .bc = 0x0100},
       {0xCB, 0x18},
       {.f = kS | kC, .bc = 0x8000},
       8},
      {"SRA C keeps bit 7", {.bc = 0x0081}, {0xCB, 0x29}, {.f = kS | kP | kC, .bc = 0x00C0}, 8},
      {"SRL C to zero", {.bc = 0x0001}, {0xCB, 0x39}, {.f = kZ | kP | kC, .bc = 0}, 8},
      {"RLC (HL)", {.hl = 0xC000}, {0xCB, 0x06}, {.f = kC}, 15, {{0xC000, 0x80}}, {{0xC000, 0x01}}},
      {"BIT 0,(HL) reads only",
       {.hl = 0xC000},
       {0xCB, 0x46},
       {.f = kH},
       12,
       {{0xC000, 0x01}},
       {{0xC000, 0x01}}},
      {"BIT 7,A of 0x80 sets S", {.a = 0x80}, {0xCB, 0x7F}, {.f = kS | kH}, 8},
      {"BIT 7,A of 0x7F: Z, P/V and A's copy bits",
       {.a = 0x7F},
       {0xCB, 0x7F},
       {.f = kZ | kY | kH | kX | kP},
       8},
      {"BIT 6,A of 0xFF leaves S clear", {.a = 0xFF}, {0xCB, 0x77}, {.f = kY | kH | kX}, 8},
      {"BIT 3,(HL) takes Y and X from the byte",
       {.f = kC, .hl = 0xC000},
       {0xCB, 0x5E},
       {.f = kY | kH | kX | kC},
       12,
       {{0xC000, 0x28}}},
      {"RES and SET leave every flag", {.a = 0xFF, .f = 0xD7}, {0xCB, 0x87}, {.a = 0xFE}, 8},
      {"RL D changes only D", {.de = 0x8001}, {0xCB, 0x12}, {.f = kZ | kP | kC, .de = 0x0001}, 8},
      {"RR L changes only L", {.hl = 0x8001}, {0xCB, 0x1D}, {.f = kZ | kP | kC, .hl = 0x8000}, 8},
  });
}

// SET 0 on a byte already 0x01 leaves it equal, yet the bus must still see a write to 0xFFFE.
TEST_F(Z80Test, SetOnAPagingAddressWritesEvenWhenUnchanged) {
  bus.ram[0xFFFE] = 0x01;
  cpu.RegHL = 0xFFFE;
  Load({0xCB, 0xC6});  // SET 0,(HL)
  EXPECT_EQ(Step(), 15);
  EXPECT_EQ(bus.memoryWrites, (std::vector<std::pair<uint32_t, uint8_t>>{{0xFFFE, 0x01}}));
}

}  // namespace
}  // namespace sms::test
