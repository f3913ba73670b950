// The threaded run loop against stepping. RunLine must leave the CPU, memory, the port writes
// and the counter exactly as Step and IterationTop in turn do (RunLine with an instruction
// count), line by line: on a bus that promises its request changes only at its ports and
// between lines, where the loop takes its shortcuts (a line of HALTs in one step, LDIR and
// LDDR repeated inside their group), and on one that makes no promise, where it must not.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tests/z80/flat_bus.h"

namespace sms::test {
namespace {

// FlatBus with or without the console's promise, and three ports that act as a handler of
// the console's may: OUT to kRaiseIrq raises the request (as enabling a VDP interrupt whose
// flag is set does), to kLowerIrq lowers it (as reading the VDP status does), to kRaiseNmi
// raises an NMI. Without the promise a write to kIrqCell raises the request too, which only
// such a bus may do, and which the loop must then see at the very next top.
template <bool kPromise>
struct LoopBus : FlatBus {
  static constexpr bool kIrqChangesOnlyAtPortsAndLineEnds = kPromise;
  static constexpr uint8_t kRaiseIrq = 0x01;
  static constexpr uint8_t kLowerIrq = 0x02;
  static constexpr uint8_t kRaiseNmi = 0x03;
  static constexpr uint32_t kIrqCell = 0xA000;
  std::function<void()> raiseNmi;

  [[gnu::noinline]] void WriteByte(uint32_t address, uint8_t value) {
    FlatBus::WriteByte(address, value);
    if (!kPromise && address == kIrqCell) irq = true;
  }
  [[gnu::noinline]] void PortOut(uint8_t port, uint8_t value) {
    FlatBus::PortOut(port, value);
    if (port == kRaiseIrq) irq = true;
    if (port == kLowerIrq) irq = false;
    if (port == kRaiseNmi) raiseNmi();
  }
};

// The handlers: EI, RETI (the request stays up); the same after lowering the request; RETN.
const std::vector<uint8_t> kEnableReturn = {0xFB, 0xED, 0x4D};
const std::vector<uint8_t> kLowerEnableReturn = {0xD3, LoopBus<true>::kLowerIrq, 0xFB, 0xED, 0x4D};
const std::vector<uint8_t> kNmiReturn = {0xED, 0x45};
// A frame interrupt's handler as a game has it: sets bit 0 of the flag at 0xC000 that the
// program polls, then lowers the request and returns.
// clang-format off
const std::vector<uint8_t> kSetFlagReturn = {
    0xF5,                            // PUSH AF
    0x3E, 0x01,                      // LD A,1
    0x32, 0x00, 0xC0,                // LD (0xC000),A
    0xF1,                            // POP AF
    0xD3, LoopBus<true>::kLowerIrq,  // OUT (lower),A
    0xFB,                            // EI
    0xED, 0x4D,                      // RETI
};
// clang-format on

struct Case {
  const char* name;
  std::vector<uint8_t> program;  // at 0x0100, entered in mode 1 with interrupts enabled
  std::vector<uint8_t> handler;  // at 0x0038
  uint16_t hl = 0, de = 0, bc = 0;
  bool irq = false;  // the request at the start
  int irqEvery = 0;  // the request raised at the end of every irqEvery-th line
  int nmiEvery = 0;  // an NMI at the end of every nmiEvery-th line
};

template <class Bus, class Profile>
void ExpectLoopAsStepped(const Case& c) {
  auto steppedBus = std::make_unique<Bus>();
  auto loopedBus = std::make_unique<Bus>();
  for (int a = 0; a < 0x10000; ++a) steppedBus->ram[a] = static_cast<uint8_t>(a * 7 + (a >> 8));
  for (size_t k = 0; k < c.program.size(); ++k) steppedBus->ram[0x0100 + k] = c.program[k];
  for (size_t k = 0; k < c.handler.size(); ++k) steppedBus->ram[0x0038 + k] = c.handler[k];
  for (size_t k = 0; k < kNmiReturn.size(); ++k) steppedBus->ram[0x0066 + k] = kNmiReturn[k];
  steppedBus->irq = c.irq;
  *loopedBus = *steppedBus;
  Cpu<Bus, Profile> stepped(*steppedBus);
  Cpu<Bus, Profile> looped(*loopedBus);
  steppedBus->raiseNmi = [&stepped] { stepped.RaiseNmi(); };
  loopedBus->raiseNmi = [&looped] { looped.RaiseNmi(); };
  for (auto* cpu : {&stepped, &looped}) {
    cpu->ResetCpu();
    cpu->RegPC = 0x0100;
    cpu->RegHL = c.hl;
    cpu->RegDE = c.de;
    cpu->SetBC(c.bc);
    cpu->InterruptMode = 1;
    cpu->Iff1 = cpu->Iff2 = true;
  }
  for (int line = 0; line < 40; ++line) {
    SCOPED_TRACE(testing::Message() << "line " << line);
    int32_t steppedCounter = -228;
    int32_t loopedCounter = -228;
    uint64_t instructions = 0;
    stepped.RunLine(steppedCounter, instructions);
    looped.RunLine(loopedCounter);
    ASSERT_EQ(loopedCounter, steppedCounter);
    ASSERT_EQ(looped.State(), stepped.State());
    ASSERT_TRUE(loopedBus->ram == steppedBus->ram);
    ASSERT_EQ(loopedBus->portWrites, steppedBus->portWrites);
    // Each access, not only the result: a loop that wrote or read a port and was skipped
    // would leave the same RAM and registers behind.
    ASSERT_EQ(loopedBus->portReads, steppedBus->portReads);
    ASSERT_EQ(loopedBus->memoryWrites, steppedBus->memoryWrites);
    ASSERT_EQ(loopedBus->irq, steppedBus->irq);
    // The line's close, where the console's request and NMI come from.
    if (c.irqEvery && line % c.irqEvery == c.irqEvery - 1) steppedBus->irq = loopedBus->irq = true;
    if (c.nmiEvery && line % c.nmiEvery == c.nmiEvery - 1) {
      stepped.RaiseNmi();
      looped.RaiseNmi();
    }
  }
}

TEST(Z80RunLoop, AgreesWithSteppingLineByLine) {
  const std::vector<uint8_t> ldir = {0xED, 0xB0, 0x18, 0xFC};  // LDIR, JR back to it
  const std::vector<uint8_t> lddr = {0xED, 0xB8, 0x18, 0xFC};
  const Case cases[] = {
      // LDIR and LDDR: their repetitions inside the group through line ends, an accepted
      // interrupt, a copy that overwrites the instruction itself.
      {.name = "LDIR over several lines",
       .program = ldir,
       .handler = kEnableReturn,
       .hl = 0x2000,
       .de = 0x8000,
       .bc = 700},
      {.name = "LDDR over several lines",
       .program = lddr,
       .handler = kEnableReturn,
       .hl = 0x2000,
       .de = 0x8000,
       .bc = 700},
      {.name = "LDIR with a request held: the interrupt after a repetition",
       .program = ldir,
       .handler = kEnableReturn,
       .hl = 0x2000,
       .de = 0x8000,
       .bc = 300,
       .irq = true},
      {.name = "LDIR that copies over its own ED byte",
       .program = ldir,
       .handler = kEnableReturn,
       .hl = 0x00F0,
       .de = 0x00F8,
       .bc = 64},
      {.name = "LDDR that copies over its own opcode",
       .program = lddr,
       .handler = kEnableReturn,
       .hl = 0x0110,
       .de = 0x0101,
       .bc = 64},
      {.name = "LDIR through the top of memory",
       .program = ldir,
       .handler = kEnableReturn,
       .hl = 0x2000,
       .de = 0xFF80,
       .bc = 0x0200},
      {.name = "LDIR, requests at line ends",
       .program = ldir,
       .handler = kLowerEnableReturn,
       .hl = 0x2000,
       .de = 0x8000,
       .bc = 700,
       .irqEvery = 3},
      {.name = "LDIR whose copy reaches the request's cell (a bus without the promise raises it)",
       .program = ldir,
       .handler = kLowerEnableReturn,
       .hl = 0x2000,
       .de = LoopBus<false>::kIrqCell - 0x100,
       .bc = 700},
      // EI holds off the top after it on the silicon, and a second EI the one after that.
      {.name = "DI, EI, EI, NOP, requests at line ends",
       .program = {0xF3, 0xFB, 0xFB, 0x00, 0x18, 0xFA},
       .handler = kLowerEnableReturn,
       .irqEvery = 3},
      // HALT: where the bus promises, the loop finishes a halted line in one step.
      {.name = "EI, HALT until a request at a line end",
       .program = {0xFB, 0x76, 0x18, 0xFC},
       .handler = kLowerEnableReturn,
       .irqEvery = 4},
      {.name = "DI, HALT, requests at line ends",
       .program = {0xF3, 0x76, 0x18, 0xFC},
       .handler = kLowerEnableReturn,
       .irqEvery = 5},
      // A port write raises the request in the middle of a line: DJNZ runs B down from 0,
      // then OUT raises it, and after the interrupt a HALT waits for one at a line end.
      {.name = "a port write raises the request, then HALT",
       .program = {0xFB, 0x10, 0xFE, 0xD3, LoopBus<true>::kRaiseIrq, 0x76, 0x18, 0xF8},
       .handler = kLowerEnableReturn,
       .irqEvery = 5},
      // A port write raises an NMI (the hardware profile's; nothing in the specified one).
      {.name = "a port write raises an NMI, requests at line ends",
       .program = {0xD3, LoopBus<true>::kRaiseNmi, 0x00, 0x18, 0xFB},
       .handler = kLowerEnableReturn,
       .irqEvery = 3},
      // The same after a prefix on OUT, which has no index form; RETN lands on a HALT.
      {.name = "a port write raises an NMI after a lone prefix, then HALT",
       .program = {0xFB, 0xDD, 0xD3, LoopBus<true>::kRaiseNmi, 0x76, 0x18, 0xF9},
       .handler = kLowerEnableReturn,
       .irqEvery = 4,
       .nmiEvery = 7},
      // Prefixes on opcodes without an index form, alone and in chains (the last one wins),
      // with requests and NMIs arriving at line ends inside the chains.
      {.name = "lone DD and FD prefixes and chains of them",
       .program = {0xDD, 0x00,                                            // DD NOP
                   0xFD, 0x3E, 0x12,                                      // FD LD A,0x12
                   0xDD, 0xFD, 0xDD, 0x21, 0x34, 0x12,                    // LD IX,0x1234
                   0xFD, 0xDD, 0xFD, 0xFD, 0x7C,                          // LD A,IYH
                   0xDD, 0xED, 0x44,                                      // DD NEG
                   0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0x00,  // a chain, NOP
                   0x18, 0xE2},
       .handler = kLowerEnableReturn,
       .irqEvery = 2,
       .nmiEvery = 3},
      // Idle loops: where the bus promises, a pass that only reads memory and leaves the CPU
      // as it found it is counted to the line's end at once. The flag is set by the handler
      // of a request at a line end, which the loop must still see at the same instruction.
      {.name = "BIT 0,(HL) poll on a flag the interrupt handler sets",
       .program = {0x21, 0x00, 0xC0,  // LD HL,0xC000
                   0x36, 0x00,        // LD (HL),0
                   0xCB, 0x46,        // loop: BIT 0,(HL)
                   0x28, 0xFC,        // JR Z,loop
                   0x04,              // INC B
                   0x18, 0xF7},       // JR back to the clear
       .handler = kSetFlagReturn,
       .irqEvery = 3},
      {.name = "LD A,(nn), AND n, JP Z poll, NMIs at line ends",
       .program = {0xAF,              // XOR A
                   0x32, 0x00, 0xC0,  // LD (0xC000),A
                   0x3A, 0x00, 0xC0,  // loop: LD A,(0xC000)
                   0xE6, 0x01,        // AND 1
                   0xCA, 0x04, 0x01,  // JP Z,loop
                   0x18, 0xF2},       // JR back to the clear
       .handler = kSetFlagReturn,
       .irqEvery = 2,
       .nmiEvery = 5},
      // Prefixed instructions, which the specified CPU counts in R once and the silicon twice.
      {.name = "BIT 0,(IX+0) poll",
       .program = {0xDD, 0x21, 0x00, 0xC0,  // LD IX,0xC000
                   0xDD, 0xCB, 0x00, 0x46,  // loop: BIT 0,(IX+0)
                   0x28, 0xFA,              // JR Z,loop
                   0xDD, 0x36, 0x00, 0x00,  // LD (IX+0),0
                   0x18, 0xF4},             // JR loop
       .handler = kSetFlagReturn,
       .irqEvery = 4},
      // Interrupts off: the request stays up at every top and is never taken.
      {.name = "DI, then a poll no interrupt ends",
       .program = {0xF3,              // DI
                   0x3A, 0x00, 0xC0,  // loop: LD A,(0xC000)
                   0xE6, 0x01,        // AND 1
                   0x28, 0xF9},       // JR Z,loop
       .handler = kSetFlagReturn,
       .irqEvery = 2},
      // Loops that only look idle: a pass that changes a register, reads a port or writes.
      {.name = "a poll that counts its passes in DE",
       .program = {0xAF,              // XOR A
                   0x32, 0x00, 0xC0,  // LD (0xC000),A
                   0x3A, 0x00, 0xC0,  // loop: LD A,(0xC000)
                   0x13,              // INC DE
                   0xB7,              // OR A
                   0x28, 0xF9,        // JR Z,loop
                   0x18, 0xF3},       // JR back to the clear
       .handler = kSetFlagReturn,
       .irqEvery = 3},
      {.name = "a poll on a port",
       .program = {0xDB, 0x10,   // loop: IN A,(0x10)
                   0xE6, 0x01,   // AND 1
                   0x28, 0xFA},  // JR Z,loop
       .handler = kLowerEnableReturn,
       .irqEvery = 3},
      {.name = "a poll that writes what it read",
       .program = {0xAF,              // XOR A
                   0x32, 0x00, 0xC0,  // LD (0xC000),A
                   0x3A, 0x01, 0xC0,  // loop: LD A,(0xC001)
                   0x32, 0x02, 0xC0,  // LD (0xC002),A
                   0x3A, 0x00, 0xC0,  // LD A,(0xC000)
                   0xB7,              // OR A
                   0x28, 0xF4,        // JR Z,loop
                   0x18, 0xEE},       // JR back to the clear
       .handler = kSetFlagReturn,
       .irqEvery = 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      SCOPED_TRACE("promise, specified");
      ExpectLoopAsStepped<LoopBus<true>, SpecifiedZ80>(c);
    }
    {
      SCOPED_TRACE("promise, hardware");
      ExpectLoopAsStepped<LoopBus<true>, HardwareZ80>(c);
    }
    {
      SCOPED_TRACE("no promise, specified");
      ExpectLoopAsStepped<LoopBus<false>, SpecifiedZ80>(c);
    }
    {
      SCOPED_TRACE("no promise, hardware");
      ExpectLoopAsStepped<LoopBus<false>, HardwareZ80>(c);
    }
  }
}

}  // namespace
}  // namespace sms::test
