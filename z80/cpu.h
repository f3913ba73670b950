// The console's Z80 CPU, as a class over the bus it runs on and the profile it follows.
//
// What it models: the programmer-visible Z80 -- A, B and C as bytes, F packed, DE, HL, IX, IY,
// SP as words, the alternate set packed into words, R split into a 7-bit counter and a kept
// bit 7 -- with the memory procedures over the bus, every opcode of the five decoding groups
// (unprefixed, CB, ED, DD/FD, DD CB) and its cycle count, and the interrupt acceptance at the
// top of a run-loop iteration. Profile (profile.h) chooses between the specified CPU and the
// Z80 as the silicon behaves, which adds MEMPTR, the Q latch, the EI delay and NMI. The core
// knows nothing of the console: memory, ports, the interrupt line and message boxes are the
// bus's business, and breakpoints belong to the machine that runs it, which steps through
// Step and IterationTop while any is set.
//
// Entry points:
//   ResetCpu()                 the state a cartridge drop leaves
//   Step()                     fetch and execute one instruction, return its cycles
//   IterationTop(cycles)       interrupt acceptance (and NMI in the hardware profile)
//   RunLine(cycles)            the hot loop: execute, then IterationTop, until cycles >= 0;
//                              exactly what Step and IterationTop in turn would do
//   RunLine(cycles, count)     the same, adding the instructions executed to count
//   RaiseNmi()                 an NMI edge (hardware profile; nothing in the specified one)
//   State() / SetState(s)      the whole CPU as plain values (cpu_state.h)
//
// Usage:
//   sms::Cpu<FlatBus> cpu(bus);       // bus: any class with the members listed below
//   cpu.ResetCpu();
//   int32_t cycles = -228; cpu.RunLine(cycles);   // one scanline's worth
//
// A Bus offers (everything is called through the template, so it all inlines):
//   uint8_t ReadByte(uint32_t address);               // addresses above 0xFFFF read 0
//   void WriteByte(uint32_t address, uint8_t value);  // 0..0xFFFF
//   uint8_t PortIn(uint8_t port);
//   void PortOut(uint8_t port, uint8_t value);
//   bool IrqLine();                          // the interrupt request, read at every top
//   void Report(const std::string& text);    // modal message with the default title
// and may promise (IrqChangesOnlyAtPortsAndLineEnds below):
//   static constexpr bool kIrqChangesOnlyAtPortsAndLineEnds = true;
// Before PortIn, PortOut or Report the CPU writes back what its run loop keeps in host
// registers: RegPC is current and the counter given to RunLine holds the cycles up to the
// start of the instruction. Afterwards it reads all of it back, the counter included, so a
// handler may reset the CPU, raise an NMI, or end the line by setting the counter to 0.
//
// The opcode groups live beside this file, one header each: alu.h (arithmetic and flag
// rules), unprefixed.h, group_cb.h, group_ed.h and group_indexed.h (DD/FD and DD CB).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "z80/cpu_state.h"
#include "z80/flag_tables.h"
#include "z80/parity_table.h"
#include "z80/profile.h"
#include "z80/tuning.h"

// Every opcode byte as two hex digits, in opcode order: X(00) X(01) ... X(FF). The run
// loop's labels and Execute's dispatch are generated from it.
// clang-format off
#define SMS_Z80_OPCODE_ROW(X, high) \
  X(high##0) X(high##1) X(high##2) X(high##3) X(high##4) X(high##5) X(high##6) X(high##7) \
  X(high##8) X(high##9) X(high##A) X(high##B) X(high##C) X(high##D) X(high##E) X(high##F)
#define SMS_Z80_OPCODES(X) \
  SMS_Z80_OPCODE_ROW(X, 0) SMS_Z80_OPCODE_ROW(X, 1) SMS_Z80_OPCODE_ROW(X, 2) \
  SMS_Z80_OPCODE_ROW(X, 3) SMS_Z80_OPCODE_ROW(X, 4) SMS_Z80_OPCODE_ROW(X, 5) \
  SMS_Z80_OPCODE_ROW(X, 6) SMS_Z80_OPCODE_ROW(X, 7) SMS_Z80_OPCODE_ROW(X, 8) \
  SMS_Z80_OPCODE_ROW(X, 9) SMS_Z80_OPCODE_ROW(X, A) SMS_Z80_OPCODE_ROW(X, B) \
  SMS_Z80_OPCODE_ROW(X, C) SMS_Z80_OPCODE_ROW(X, D) SMS_Z80_OPCODE_ROW(X, E) \
  SMS_Z80_OPCODE_ROW(X, F)
// clang-format on

namespace sms {

// Whether a bus promises that, within one RunLine call, its interrupt request changes only
// inside its PortIn and PortOut: memory accesses never move it, and whatever else moves it
// (the console's scanline close) happens between RunLine calls. The promise includes its
// memory: reading it changes nothing, and within one RunLine call it changes only by the
// CPU's own writes. On such a bus a halted CPU, which touches no port, finds the same top
// until the line ends, and the loop finishes such a line in one step (SkipHalts); a loop
// that only reads memory and comes back unchanged finds the same too (RunIdleLoop). The
// loop's other shortcut, LDIR and LDDR repeated inside the ED group, is kept to such a bus
// too, so that a bus without the promise runs the plain loop, one instruction and one top
// at a time, as stepping does.
template <class Bus>
constexpr bool IrqChangesOnlyAtPortsAndLineEnds() {
  if constexpr (requires { Bus::kIrqChangesOnlyAtPortsAndLineEnds; }) {
    return Bus::kIrqChangesOnlyAtPortsAndLineEnds;
  } else {
    return false;
  }
}

template <class Bus, class Profile = SpecifiedZ80>
class Cpu {
 public:
  static constexpr bool kHardware = Profile::kHardware;
  static constexpr bool kIrqSteadyBetweenPorts = IrqChangesOnlyAtPortsAndLineEnds<Bus>();

  explicit Cpu(Bus& bus) : bus_(bus) {}

  // ---- Register model ------------------------------------------------------------------
  // Zero until the first ResetCpu, as the console's software finds it at power-on.
  uint8_t RegA = 0;
  uint8_t RegF = 0;  // S Z Y H X P/V N C from bit 7 down (flag_tables.h)
  uint8_t RegB = 0;  // B and C are kept apart; GetBC/SetBC give the pair
  uint8_t RegC = 0;
  uint16_t RegDE = 0;  // D in bits 15-8
  uint16_t RegHL = 0;  // H in bits 15-8
  uint16_t RegIX = 0;
  uint16_t RegIY = 0;
  uint16_t RegSP = 0;
  // Not masked by fetches in the specified profile: a fetch at 0xFFFF leaves 0x10000 and the
  // next one reads 0 there. A program that runs on through that zero page only executes
  // NOPs, and the NOP folds PC back into 0x10000-0x1FFFF, so the low 16 bits (what an
  // interrupt or RST would push) stay exact and the value stays bounded however long it
  // runs. The hardware profile wraps PC at 16 bits like the silicon.
  uint32_t RegPC = 0;
  uint16_t AltAF = 0;  // A' in bits 15-8, F' in bits 7-0
  uint16_t AltBC = 0;
  uint16_t AltDE = 0;
  uint16_t AltHL = 0;
  uint8_t RegI = 0;
  // Only R's low 7 bits ever count and bit 7 is only ever what LD R,A loaded. So RegR holds
  // the count (the low 7 bits; the hardware profile lets bit 7 of RegR run free and masks it
  // when R is read) and RegR7 keeps bit 7 as 0 or 0x80; R reads as RegR7 | (RegR & 0x7F).
  uint8_t RegR = 0;
  uint8_t RegR7 = 0;
  bool Iff1 = false;
  bool Iff2 = false;
  uint8_t InterruptMode = 0;
  bool Halted = false;
  // IX or IY for the duration of one DD- or FD-prefixed instruction; kept by ResetCpu.
  uint16_t IndexReg = 0;

  // The silicon's hidden state, kept by the hardware profile only.
  uint16_t MemPtr = 0;  // WZ: Y and X of BIT n,(HL) come from its high byte
  // F as the latest instruction computed it, 0 when it computed none (POP AF and EX AF,AF'
  // load F without computing it): SCF and CCF take Y and X from it.
  uint8_t Q = 0;
  // What the latest instruction holds off at the next iteration top: EI holds off a maskable
  // interrupt for one more instruction; a DD/FD prefix on an opcode without an index form
  // leaves the CPU inside an instruction, which takes no interrupt of either kind.
  static constexpr uint8_t kHoldAfterEi = 1;
  static constexpr uint8_t kHoldInsidePrefix = 2;
  uint8_t InterruptHold = 0;
  bool NmiPending = false;

  // The word hi:lo, and a word's high byte, with the shift done in a full host register: x86
  // reaches bits 8-15 of only four registers (AH-DH), and GCC, asked to move a byte in or out
  // of those bits, ties one of them up and spills the run loop's cycle count to make room.
  SMS_Z80_INLINE static uint16_t Word(uint8_t hi, uint8_t lo) {
    uint32_t high = uint32_t{hi} << 8;
    SMS_Z80_OPAQUE(high);
    return static_cast<uint16_t>(high | lo);
  }
  SMS_Z80_INLINE static uint8_t HighByte(uint32_t v) {
    SMS_Z80_OPAQUE(v);
    uint32_t high = v >> 8;
    SMS_Z80_OPAQUE(high);
    return static_cast<uint8_t>(high);
  }

  // ---- Flags, pairs, halves, exchanges ---------------------------------------------------
  uint8_t PackFlags() const { return RegF; }
  void UnpackFlags(uint8_t f) { RegF = f; }
  // A and F are read as two bytes on purpose (Word keeps them apart): both were just stored a
  // byte at a time, and a compiler that merges the reads into one 16-bit load makes the host
  // wait for both stores to reach the cache before it can forward them, which made PUSH AF
  // slow.
  uint16_t GetAF() const { return Word(RegA, RegF); }
  // Loads F without computing it: the Q latch does not see it.
  void SetAF(uint16_t v) {
    RegA = HighByte(v);
    RegF = static_cast<uint8_t>(v);
  }
  uint16_t GetBC() const { return Word(RegB, RegC); }
  void SetBC(uint16_t v) {
    RegC = static_cast<uint8_t>(v);
    RegB = HighByte(v);
  }
  uint8_t GetD() const { return HighByte(RegDE); }
  uint8_t GetE() const { return static_cast<uint8_t>(RegDE); }
  uint8_t GetH() const { return HighByte(RegHL); }
  uint8_t GetL() const { return static_cast<uint8_t>(RegHL); }
  void SetD(uint8_t v) { RegDE = Word(v, static_cast<uint8_t>(RegDE)); }
  void SetE(uint8_t v) { RegDE = static_cast<uint16_t>((RegDE & 0xFF00) | v); }
  void SetH(uint8_t v) { RegHL = Word(v, static_cast<uint8_t>(RegHL)); }
  void SetL(uint8_t v) { RegHL = static_cast<uint16_t>((RegHL & 0xFF00) | v); }
  uint8_t GetIndexHigh() const { return HighByte(IndexReg); }
  uint8_t GetIndexLow() const { return static_cast<uint8_t>(IndexReg); }
  void SetIndexHigh(uint8_t v) { IndexReg = Word(v, static_cast<uint8_t>(IndexReg)); }
  void SetIndexLow(uint8_t v) { IndexReg = static_cast<uint16_t>((IndexReg & 0xFF00) | v); }
  // The value an instruction reads as R.
  uint8_t GetR() const { return static_cast<uint8_t>(RegR7 | (RegR & 0x7F)); }

  void ExchangeAF() {
    const uint16_t t = GetAF();
    SetAF(AltAF);
    AltAF = t;
  }
  void ExchangeAll() {
    uint16_t t = RegHL;
    RegHL = AltHL;
    AltHL = t;
    t = RegDE;
    RegDE = AltDE;
    AltDE = t;
    t = GetBC();
    SetBC(AltBC);
    AltBC = t;
  }
  void LoadAFromI() {
    RegA = RegI;
    SetFlagsFromLoadedA();
  }
  void LoadAFromR(uint8_t r) {
    RegA = static_cast<uint8_t>(RegR7 | (r & 0x7F));
    SetFlagsFromLoadedA();
  }

  // The whole CPU as plain values, and back (a save state's CPU section). SetState takes any
  // values a Z80State can hold; the caller has checked the ranges.
  Z80State State() const {
    Z80State s;
    s.af = GetAF();
    s.bc = GetBC();
    s.de = RegDE;
    s.hl = RegHL;
    s.ix = RegIX;
    s.iy = RegIY;
    s.sp = RegSP;
    s.pc = RegPC;
    s.af2 = AltAF;
    s.bc2 = AltBC;
    s.de2 = AltDE;
    s.hl2 = AltHL;
    s.i = RegI;
    s.r = GetR();
    s.iff1 = Iff1;
    s.iff2 = Iff2;
    s.interruptMode = InterruptMode;
    s.halted = Halted;
    s.indexReg = IndexReg;
    s.memptr = MemPtr;
    s.q = Q;
    s.interruptHold = InterruptHold;
    s.nmiPending = NmiPending;
    return s;
  }
  void SetState(const Z80State& s) {
    SetAF(s.af);
    SetBC(s.bc);
    RegDE = s.de;
    RegHL = s.hl;
    RegIX = s.ix;
    RegIY = s.iy;
    RegSP = s.sp;
    RegPC = s.pc;
    AltAF = s.af2;
    AltBC = s.bc2;
    AltDE = s.de2;
    AltHL = s.hl2;
    RegI = s.i;
    RegR = s.r & 0x7F;
    RegR7 = s.r & 0x80;
    Iff1 = s.iff1;
    Iff2 = s.iff2;
    InterruptMode = s.interruptMode;
    Halted = s.halted;
    IndexReg = s.indexReg;
    MemPtr = s.memptr;
    Q = s.q;
    InterruptHold = s.interruptHold;
    NmiPending = s.nmiPending;
  }

  void ResetCpu() {
    ClearMainSet();
    RegPC = 0;
    RegSP = 0xDFF0;
    // Exchanging moves the zeros into the alternate set, whatever it held.
    ExchangeAll();
    ExchangeAF();
    ClearMainSet();
    RegIX = 0;
    RegIY = 0;
    RegI = 0;
    Iff1 = false;
    Iff2 = false;
    InterruptMode = 0;
    Halted = false;
    // R is set to 0x80: the counter's low 7 bits are 0 and bit 7 is 1, so LD A,R reads 0x80.
    RegR = 0;
    RegR7 = 0x80;
    MemPtr = 0;
    Q = 0;
    InterruptHold = 0;
    NmiPending = false;
  }

  // An edge on the NMI input: one NMI, taken at the next iteration top whatever IFF1 says.
  // The specified console has no NMI, so there it does nothing.
  void RaiseNmi() {
    if constexpr (kHardware) NmiPending = true;
  }

  // A RET done on behalf of a host routine that stood in for a called subroutine (the CP/M
  // harness's BDOS): PC from the stack, as RET would leave it.
  void HostReturn() { RegPC = Return(); }

  // ---- Memory procedures -----------------------------------------------------------------
  SMS_Z80_INLINE uint8_t ReadByte(uint32_t address) { return bus_.ReadByte(address); }
  SMS_Z80_INLINE void WriteByte(uint32_t address, uint8_t value) { bus_.WriteByte(address, value); }
  // The specified profile does not wrap the second address: a word at 0xFFFF takes 0 as its
  // high byte. The silicon wraps it to 0x0000.
  SMS_Z80_INLINE uint16_t ReadWord(uint32_t address) {
    const uint32_t next = kHardware ? (address + 1) & 0xFFFF : address + 1;
    const uint8_t low = ReadByte(address);
    return Word(ReadByte(next), low);
  }
  // Low byte first; the second address wraps, so a word at 0xFFFF drops its high byte on ROM.
  SMS_Z80_INLINE void WriteWord(uint32_t address, uint16_t value) {
    WriteByte(address, static_cast<uint8_t>(value));
    WriteByte((address + 1) & 0xFFFF, HighByte(value));
  }
  SMS_Z80_INLINE void PushWord(uint16_t value) {
    RegSP = static_cast<uint16_t>(RegSP - 2);
    WriteWord(RegSP, value);
  }
  SMS_Z80_INLINE uint16_t PopWord() {
    const uint16_t value = ReadWord(RegSP);
    RegSP = static_cast<uint16_t>(RegSP + 2);
    return value;
  }
  // The byte at PC, PC moved past it (outside the run loop's own fetches).
  uint8_t FetchByte() {
    const uint8_t value = ReadByte(RegPC);
    RegPC = NextPc(RegPC, 1);
    return value;
  }

  // ---- Arithmetic and logic (alu.h) --------------------------------------------------------
  void Add8(uint8_t v);
  void Adc8(uint8_t v);
  void Sub8(uint8_t v);
  void Sbc8(uint8_t v);
  void AddWithCarry8(uint8_t v, int carry);
  void SubtractWithBorrow8(uint8_t v, int borrow);
  void And8(uint8_t v);
  void Xor8(uint8_t v);
  void Or8(uint8_t v);
  void Cp8(uint8_t v);
  uint8_t Inc8(uint8_t v);
  uint8_t Dec8(uint8_t v);
  uint16_t Add16(uint16_t p, uint16_t q);
  uint16_t Adc16(uint16_t p, uint16_t q);
  uint16_t Sbc16(uint16_t p, uint16_t q);
  void Daa();
  // Plain steps of a register, wrapped to their width; no flags.
  static constexpr uint16_t Increment16(uint32_t x) { return static_cast<uint16_t>(x + 1); }
  static constexpr uint16_t Decrement16(uint32_t x) { return static_cast<uint16_t>(x - 1); }
  static constexpr uint8_t Decrement8(uint8_t x) { return static_cast<uint8_t>(x - 1); }
  void Cpl();
  // SCF and CCF with `q` the Q latch the previous instruction left; without it, Q as it
  // stands (the latest instruction's).
  void Scf(uint8_t q);
  void Ccf(uint8_t q);
  void Scf() { Scf(Q); }
  void Ccf() { Ccf(Q); }
  void Rlca();
  void Rrca();
  void Rla();
  void Rra();
  void RotateAccumulator(uint8_t result, uint8_t carry);
  // Rotates, shifts and bit operations of the CB group (group_cb.h).
  uint8_t Rlc8(uint8_t v);
  uint8_t Rrc8(uint8_t v);
  uint8_t Rl8(uint8_t v);
  uint8_t Rr8(uint8_t v);
  uint8_t Sla8(uint8_t v);
  uint8_t Sra8(uint8_t v);
  uint8_t Sll8(uint8_t v);
  uint8_t Srl8(uint8_t v);
  // BIT: `copies` supplies Y and X (bits 5 and 3): the tested value itself, or in the
  // hardware profile the high byte of MEMPTR or of the indexed address.
  void TestBit(uint8_t mask, uint8_t v, uint8_t copies);
  void TestBit(uint8_t mask, uint8_t v) { TestBit(mask, v, v); }
  static uint8_t ResetBit(uint8_t mask, uint8_t v) { return static_cast<uint8_t>(v & ~mask); }
  static uint8_t SetBit(uint8_t mask, uint8_t v) { return static_cast<uint8_t>(v | mask); }
  // The ED group's own operations (group_ed.h).
  void Neg();
  void Rld();
  void Rrd();

  // ---- Run loop ---------------------------------------------------------------------------
  // Out of line (run_loop.h): the whole opcode switch is inlined into it, and an inline Step
  // would put a copy of that into every file that steps the CPU.
  int Step();

  void IterationTop(int32_t& cycleCounter) {
    Slice s = Enter(&cycleCounter);
    Top(s);
    Leave(s);
  }

  // One scanline's stretch of the run loop: executes an instruction, then repeats
  // { IterationTop; stop once cycleCounter >= 0; execute one }. On return the top of the
  // iteration that closes the line has run.
  void RunLine(int32_t& cycleCounter) {
    if constexpr (kHardware) {
      RunThreadedHardware(cycleCounter);
    } else {
      RunThreaded(cycleCounter);
    }
  }
  void RunLine(int32_t& cycleCounter, uint64_t& instructions) {
    RunCounting(cycleCounter, instructions);
  }

 private:
  // What the run loop keeps in host registers for a whole slice: the program counter, the
  // cycle count, R's count (which the silicon steps on every fetch) and the hardware
  // profile's interrupt gate. Written back to the members at the slice's exits and around
  // every call that leaves the core (Leave), read back after it (Enter). Every function that
  // takes a Slice is inlined into the loop, so the slice never lives in memory.
  struct Slice {
    uint32_t pc;
    int32_t cycles;    // up to the start of the instruction being executed
    int32_t* counter;  // RunLine's or IterationTop's counter; null in Step, whose caller counts
    uint8_t r;         // RegR
    uint8_t gate;      // InterruptHold, and kGateNmi for NmiPending: 0 while nothing is due
  };
  static constexpr uint8_t kGateNmi = 0x80;

  SMS_Z80_INLINE Slice Enter(int32_t* counter) {
    Slice s;
    s.counter = counter;
    Reenter(s);
    return s;
  }
  SMS_Z80_INLINE void Leave(const Slice& s) {
    RegPC = PcAddress(s.pc);
    if (s.counter) *s.counter = s.cycles;
    RegR = s.r;
    if constexpr (kHardware) {
      InterruptHold = s.gate & (kHoldAfterEi | kHoldInsidePrefix);
      NmiPending = s.gate & kGateNmi;
    }
  }
  // After a call that left the core: whatever the callee did to the CPU or the counter.
  // Field by field, which keeps the compiler from treating the slice as one block of memory.
  SMS_Z80_INLINE void Reenter(Slice& s) {
    s.pc = RegPC;
    s.cycles = s.counter ? *s.counter : 0;
    s.r = RegR;
    s.gate = kHardware ? InterruptHold | (NmiPending ? kGateNmi : 0) : 0;
  }

  // The instruction loop of RunLine (run_loop.h), threaded: each opcode's body ends with the
  // next fetch and a jump of its own, which the host predicts far better than one shared
  // dispatch.
  SMS_Z80_THREADED_LOOP void RunThreaded(int32_t& cycleCounter);
  SMS_Z80_THREADED_LOOP_HARDWARE void RunThreadedHardware(int32_t& cycleCounter);
  // The opcodes after which the hardware profile's gate can be open (run_loop.h).
  static constexpr bool OpensGate(uint8_t op) {
    return op == 0xD3 || op == 0xDB || op == 0xDD || op == 0xED || op == 0xFB || op == 0xFD;
  }
  // The same loop as steps and tops, counting instructions.
  void RunCounting(int32_t& cycleCounter, uint64_t& instructions) {
    do {
      cycleCounter += Step();
      ++instructions;
      IterationTop(cycleCounter);
    } while (cycleCounter < 0);
  }

  // A top that leaves the CPU halted (just after a HALT) means that no interrupt could be
  // taken there. What could change that is the interrupt request or an NMI. On a bus whose
  // request changes only at its ports and between RunLine calls, neither can come before the
  // line ends: the halted CPU touches no port, and an NMI is raised only from a call out of
  // the core or from outside the loop. So every remaining iteration of this line would
  // execute the HALT again (4 cycles, and on the silicon an opcode fetch that R counts; the
  // specified CPU counts none) and find the same top, and the line can be finished in one
  // step with exactly their cycles.
  SMS_Z80_INLINE void SkipHalts(Slice& s) {
    if constexpr (!kIrqSteadyBetweenPorts) return;
    if (s.cycles >= 0) return;
    const uint32_t repeats = (static_cast<uint32_t>(-s.cycles) + 3) / 4;
    s.cycles += static_cast<int32_t>(4 * repeats);
    if constexpr (kHardware) s.r = CountR(s.r, static_cast<int>(repeats));
  }

  // An idle loop: a few instructions that only read registers and memory and branch back,
  // polling for something only an interrupt handler will change, such as a flag the frame
  // interrupt sets. On a bus whose request changes only at its ports and line ends, whose
  // memory reads change nothing and whose memory changes only by the CPU's writes, such a
  // loop cannot see anything new before the line ends: every pass that leaves the CPU as it
  // found it (R and the cycles aside) will be followed by the same pass, until the line ends
  // or the interrupt it waits for comes. So the loop runs a pass checked instruction by
  // instruction (IdleLoopReadsOnly), and a second one if the first still changed the CPU;
  // when a pass comes back to its start with the CPU unchanged, the passes that fit before
  // the line ends are counted at once: their cycles and R's count, exactly. What is left of
  // the line runs as usual, so the line ends at the very instruction it would have ended at.
  //
  // The loop tries this after a taken branch back (JR, JP, their conditional forms) to
  // `start`; the branch ends at `end`. A pass that leaves [start, end) is the loop ending,
  // which says nothing against it; a pass that executes anything else than a read or takes
  // more than kIdlePassLimit instructions, or two passes that change the CPU, mark the start
  // as no idle loop (idleRejected_). The mark only spares checking the loop on every pass: a
  // loop marked wrongly (other code paged in at the same address) runs as usual.
  static constexpr bool IsLoopBranch(uint8_t op) {
    return op == 0x18 || (op & 0xE7) == 0x20 || op == 0xC3 || (op & 0xC7) == 0xC2;
  }
  static constexpr uint32_t LoopBranchLength(uint8_t op) { return op < 0x40 ? 2 : 3; }
  static constexpr int kIdlePassLimit = 16;
  static constexpr size_t kIdleRejectedSlots = 64;
  SMS_Z80_INLINE bool IdleLoopRejected(uint32_t start) const {
    return idleRejected_[start % kIdleRejectedSlots] == start + 1;
  }
  [[gnu::noinline]] void RunIdleLoop(int32_t& cycleCounter, uint32_t end);
  bool IdleLoopReadsOnly(uint32_t pc);

  static constexpr uint16_t kInterruptEntry = 0x0038;
  static constexpr int kInterruptCycles = 13;
  static constexpr uint16_t kNmiEntry = 0x0066;
  static constexpr int kNmiCycles = 11;
  static constexpr int kVectoredInterruptCycles = 19;
  // What the console's data bus holds while the CPU acknowledges an interrupt: nothing drives
  // it, so it reads 0xFF (RST 38h in mode 0, the vector's low byte in mode 2).
  // Uncertain: the first hardware revision is reported to return a random byte; this emulates
  // the later revisions.
  static constexpr uint8_t kAcknowledgeByte = 0xFF;

  // The iteration top. The tests that decide whether anything happens stay inline; taking
  // an interrupt runs out of line on the members.
  SMS_Z80_INLINE void Top(Slice& s) {
    if constexpr (kHardware) {
      // The gate: EI and a lone prefix hold off the top that follows them, and an NMI waits.
      if (s.gate || bus_.IrqLine()) [[unlikely]] {
        const uint8_t hold = s.gate & (kHoldAfterEi | kHoldInsidePrefix);
        s.gate &= kGateNmi;
        const bool nmi = s.gate;
        const bool maskable = bus_.IrqLine() && Iff1 && !(hold & kHoldAfterEi);
        if ((nmi || maskable) && !(hold & kHoldInsidePrefix)) TakeInterrupt(s);
      }
    } else {
      TopWithoutGate(s);
    }
  }
  // The top where the gate is known to be closed (0): no NMI, no hold.
  SMS_Z80_INLINE void TopWithoutGate(Slice& s) {
    if (bus_.IrqLine()) [[unlikely]] {
      if (TakesRequest()) TakeInterrupt(s);
    }
  }
  // Whether a top with the gate closed acts on a raised request. A request ends a HALT
  // whether or not interrupts are enabled; on the silicon only an accepted one does.
  SMS_Z80_INLINE bool TakesRequest() const { return Iff1 || (!kHardware && Halted); }
  SMS_Z80_INLINE void TakeInterrupt(Slice& s) {
    Leave(s);
    AcceptInterrupt(*s.counter);
    Reenter(s);
  }

  // Taking an interrupt the top has decided on. The specified CPU leaves a HALT, then, with
  // IFF1 set, clears both flip-flops and, unless in mode 2 (which neither pushes nor jumps),
  // pushes PC and enters 0x0038. The silicon takes an NMI first, whatever IFF1 says, and an
  // accepted interrupt (only) leaves HALT; acceptance is an opcode fetch of its own (R counts
  // it) that computes no flags.
  [[gnu::noinline]] void AcceptInterrupt(int32_t& cycleCounter) {
    if constexpr (!kHardware) {
      if (Halted) {
        RegPC += 1;
        Halted = false;
      }
      if (!Iff1) return;
      Iff1 = false;
      Iff2 = false;
      if (InterruptMode == 2) return;
      PushWord(static_cast<uint16_t>(RegPC));
      RegPC = kInterruptEntry;
      cycleCounter += kInterruptCycles;
    } else {
      uint16_t target = 0;
      int cycles = 0;
      if (NmiPending) {
        NmiPending = false;
        Iff1 = false;  // IFF2 keeps the state RETN gives back
        target = kNmiEntry;
        cycles = kNmiCycles;
      } else {
        Iff1 = false;
        Iff2 = false;
        if (InterruptMode == 2) {
          target = ReadWord(static_cast<uint32_t>(RegI << 8 | kAcknowledgeByte));
          cycles = kVectoredInterruptCycles;
        } else {
          target = kInterruptEntry;  // mode 0 executes the RST 38h the bus holds
          cycles = kInterruptCycles;
        }
      }
      if (Halted) {
        RegPC = NextPc(RegPC, 1);
        Halted = false;
      }
      RegR = CountR(RegR, 1);
      Q = 0;
      PushWord(static_cast<uint16_t>(RegPC));
      RegPC = target;
      MemPtr = target;
      cycleCounter += cycles;
    }
  }

  void ClearMainSet() {
    RegA = 0;
    RegF = 0;
    RegB = 0;
    RegC = 0;
    RegDE = 0;
    RegHL = 0;
  }
  void SetFlagsFromLoadedA() {
    SetFlags(static_cast<uint8_t>((RegF & kFlagC) | kSZYX[RegA] | (Iff2 ? kFlagPV : 0)));
  }
  // Every flag result an instruction computes goes through here; the Q latch remembers it.
  SMS_Z80_INLINE void SetFlags(uint8_t f) {
    RegF = f;
    if constexpr (kHardware) Q = f;
  }
  // R's count n fetches on (or back): the specified CPU keeps it to its 7 bits.
  static constexpr uint8_t CountR(uint8_t r, int n) {
    return static_cast<uint8_t>(kHardware ? r + n : (r + n) & 0x7F);
  }

  // PC after n more bytes: unmasked in the specified profile, 16 bits on the silicon.
  static constexpr uint32_t NextPc(uint32_t pc, uint32_t n) {
    return kHardware ? (pc + n) & 0xFFFF : pc + n;
  }
  // The run loop's PC on the silicon counts on past 0xFFFF and is wrapped where it is used
  // (an address, a push, the member), which spares a mask on every fetch; only its low 16
  // bits ever matter, and 2^32 is a multiple of 2^16.
  static constexpr uint32_t PcAddress(uint32_t pc) { return kHardware ? pc & 0xFFFF : pc; }
  SMS_Z80_INLINE uint8_t FetchByte(Slice& s) {
    const uint8_t value = ReadByte(PcAddress(s.pc));
    s.pc += 1;
    return value;
  }
  SMS_Z80_INLINE uint16_t FetchWord(Slice& s) {
    const uint16_t value = ReadWord(PcAddress(s.pc));
    s.pc += 2;
    return value;
  }
  // An opcode fetch (an M1 cycle): the silicon counts every one in R; the specified profile
  // counts a prefixed instruction once, in its group.
  SMS_Z80_INLINE uint8_t FetchOpcode(Slice& s) {
    if constexpr (kHardware) s.r = CountR(s.r, 1);
    return FetchByte(s);
  }
  // The second opcode byte of a prefixed instruction: counted in both profiles.
  SMS_Z80_INLINE uint8_t FetchPrefixedOpcode(Slice& s) {
    s.r = CountR(s.r, 1);
    return FetchByte(s);
  }
  // RET, RETI, RETN: the target is also MEMPTR's new value.
  SMS_Z80_INLINE uint16_t Return() {
    const uint16_t target = PopWord();
    if constexpr (kHardware) MemPtr = target;
    return target;
  }

  // The calls that leave the core.
  SMS_Z80_INLINE uint8_t PortIn(Slice& s, uint8_t port) {
    Leave(s);
    const uint8_t value = bus_.PortIn(port);
    Reenter(s);
    return value;
  }
  SMS_Z80_INLINE void PortOut(Slice& s, uint8_t port, uint8_t value) {
    Leave(s);
    bus_.PortOut(port, value);
    Reenter(s);
  }

  // Opcode fields: bits 5-3 (destination register, operation, bit number or condition),
  // bits 2-0 (source register), bits 5-4 (register pair).
  static constexpr int DstField(uint8_t op) { return (op >> 3) & 7; }
  static constexpr int SrcField(uint8_t op) { return op & 7; }
  static constexpr int PairField(uint8_t op) { return (op >> 4) & 3; }
  static constexpr int kMemoryOperand = 6;  // register code 6 is the byte at (HL)

  // Register codes 0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 6 (HL), 7 A.
  SMS_Z80_INLINE uint8_t GetReg8(int code);
  SMS_Z80_INLINE void SetReg8(int code, uint8_t v);
  // Pair codes 0 BC, 1 DE, 2 HL, 3 SP.
  SMS_Z80_INLINE uint16_t GetPair(int code) const;
  SMS_Z80_INLINE void SetPair(int code, uint16_t v);
  // Condition codes 0 NZ, 1 Z, 2 NC, 3 C, 4 PO, 5 PE, 6 P, 7 M.
  SMS_Z80_INLINE bool Condition(int code) const;
  // Operation codes 0 ADD, 1 ADC, 2 SUB, 3 SBC, 4 AND, 5 XOR, 6 OR, 7 CP.
  SMS_Z80_INLINE void Alu(int operation, uint8_t v);
  // Operation codes 0 RLC, 1 RRC, 2 RL, 3 RR, 4 SLA, 5 SRA, 6 SLL, 7 SRL.
  SMS_Z80_INLINE uint8_t RotateShift(int operation, uint8_t v);

  // ---- Instruction groups -----------------------------------------------------------------
  // Each executes the rest of an instruction whose first byte has been fetched and returns
  // the cycle count of the whole instruction, prefix included. One switch per group, one
  // case per opcode in opcode order; regular blocks are one template each, instantiated per
  // opcode so their fields decode at compile time.
  SMS_Z80_INLINE int Execute(Slice& s, uint8_t op);
  // How a body keeps the hardware profile's Q latch. Stored: cleared before every
  // instruction, so the member is exact after it. The threaded loop spares that clear (a
  // store on every instruction, a large share of the profile's time) for the opcodes that never
  // compute flags, whose latch is then known to be 0 without being written: it dispatches
  // after them through a table whose SCF and CCF take the latch as 0 (AfterNoFlags), after
  // every other opcode through one whose SCF and CCF read the member (AfterFlags), and it
  // writes the 0 before the latch can be seen (the loop's exits and the gated path).
  enum class QLatch { kStored, kAfterFlags, kAfterNoFlags };
  template <uint8_t op, QLatch latch = QLatch::kStored>
  SMS_Z80_INLINE int ExecuteOp(Slice& s);  // unprefixed.h
  // The unprefixed opcodes that compute flags (SetFlags) whatever the operands: ALU r and n,
  // INC r, DEC r, ADD HL,rr and the accumulator group (rotates, DAA, CPL, SCF, CCF).
  static constexpr bool ComputesFlags(uint8_t op) {
    const bool low =
        op < 0x40 && ((op & 7) == 4 || (op & 7) == 5 || (op & 7) == 7 || (op & 0xF) == 9);
    return low || (op & 0xC0) == 0x80 || (op & 0xC7) == 0xC6;
  }
  static constexpr bool IsPrefix(uint8_t op) {
    return op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD;
  }
  // The opcodes whose latch the threaded loop leaves unwritten (always 0).
  static constexpr bool LeavesLatchUnwritten(uint8_t op) {
    return kHardware && !ComputesFlags(op) && !IsPrefix(op);
  }
  SMS_Z80_INLINE int ExecuteCB(Slice& s);         // group_cb.h
  SMS_Z80_INLINE int ExecuteED(Slice& s);         // group_ed.h
  SMS_Z80_INLINE int ExecuteIndexed(Slice& s);    // group_indexed.h; works on IndexReg
  SMS_Z80_INLINE int ExecuteIndexedCB(Slice& s);  // DD CB d op

  // Unprefixed helpers (unprefixed.h).
  template <uint8_t op>
  SMS_Z80_INLINE int LoadRegReg();
  template <uint8_t op>
  SMS_Z80_INLINE int AluReg();
  template <uint8_t op>
  SMS_Z80_INLINE int IncReg();
  template <uint8_t op>
  SMS_Z80_INLINE int DecReg();
  template <uint8_t op>
  SMS_Z80_INLINE int LoadRegImmediate(Slice& s);
  template <uint8_t op>
  SMS_Z80_INLINE int AddHL();
  template <uint8_t op>
  SMS_Z80_INLINE int JumpRelativeIf(Slice& s);
  template <uint8_t op>
  SMS_Z80_INLINE int RetIf(Slice& s);
  template <uint8_t op>
  SMS_Z80_INLINE int JumpIf(Slice& s);
  template <uint8_t op>
  SMS_Z80_INLINE int CallIf(Slice& s);
  template <uint8_t op>
  SMS_Z80_INLINE int Restart(Slice& s);
  template <uint8_t op>
  SMS_Z80_INLINE int AluImmediate(Slice& s);
  SMS_Z80_INLINE void JumpRelative(Slice& s);
  SMS_Z80_INLINE void Call(Slice& s);
  SMS_Z80_INLINE int Halt(Slice& s);
  SMS_Z80_INLINE int StoreAIndirect(uint16_t address);
  SMS_Z80_INLINE int LoadAIndirect(uint16_t address);
  SMS_Z80_INLINE int ExecuteWithIndex(Slice& s, uint16_t& index);
  SMS_Z80_INLINE int ExecuteIX(Slice& s) { return ExecuteWithIndex(s, RegIX); }
  SMS_Z80_INLINE int ExecuteIY(Slice& s) { return ExecuteWithIndex(s, RegIY); }
  // The prefix groups run out of line: next to the unprefixed opcodes they are rare, and
  // keeping them out of the loop keeps it small. The loop writes its slice back around them.
  template <int (Cpu::*group)(Slice&)>
  SMS_Z80_INLINE int OutOfLine(Slice& s) {
    Leave(s);
    const int cycles = RunGroup<group>(s.counter);
    Reenter(s);
    return cycles;
  }
  template <int (Cpu::*group)(Slice&)>
  [[gnu::noinline]] int RunGroup(int32_t* counter) {
    Slice s = Enter(counter);
    const int cycles = (this->*group)(s);
    Leave(s);
    return cycles;
  }

  // CB helper (group_cb.h).
  template <uint8_t op>
  SMS_Z80_INLINE int CbOperation();

  // ED helpers (group_ed.h).
  template <uint8_t op>
  SMS_Z80_INLINE int InPortC(Slice& s);
  template <uint8_t op>
  SMS_Z80_INLINE int OutPortC(Slice& s);
  template <uint8_t op>
  SMS_Z80_INLINE int AddSubtractHL();
  template <uint8_t op>
  SMS_Z80_INLINE int LoadPairMemory(Slice& s);
  SMS_Z80_INLINE int ReturnFromInterrupt(Slice& s);
  SMS_Z80_INLINE int UndefinedED(Slice& s, uint8_t op);
  SMS_Z80_INLINE int BlockTransfer(Slice& s, int direction, bool repeat);
  template <uint8_t op>
  SMS_Z80_INLINE int RepeatedTransfer(Slice& s);
  SMS_Z80_INLINE int BlockCompare(Slice& s, int direction, bool repeat);
  SMS_Z80_INLINE int BlockInput(Slice& s, int direction, bool repeat);
  SMS_Z80_INLINE int BlockOutput(Slice& s, int direction, bool repeat);
  SMS_Z80_INLINE int FinishBlockPortStep(Slice& s, uint8_t v, int k, bool repeat);
  SMS_Z80_INLINE void RepeatBlockStep(Slice& s);

  // DD/FD helpers (group_indexed.h).
  SMS_Z80_INLINE uint16_t IndexedAddress(Slice& s);
  SMS_Z80_INLINE uint8_t GetIndexed8(int code);
  SMS_Z80_INLINE void SetIndexed8(int code, uint8_t v);
  template <uint8_t op>
  SMS_Z80_INLINE int IndexedLoad(Slice& s);
  template <uint8_t op>
  SMS_Z80_INLINE int IndexedAlu(Slice& s);
  template <uint8_t op>
  SMS_Z80_INLINE int IndexedCbOperation(Slice& s, uint16_t address);
  template <uint8_t op>
  SMS_Z80_INLINE int AddIndex();
  SMS_Z80_INLINE int IndexedHalt(Slice& s);
  SMS_Z80_INLINE int FallBackUnprefixed(Slice& s);
  SMS_Z80_INLINE int IndexHalfCycles() const { return kHardware ? 8 : 9; }

  // The message paths allocate; they stay out of line and out of the hot loop.
  [[gnu::cold, gnu::noinline]] void ReportUnknownIndexed(uint8_t op);
  [[gnu::cold, gnu::noinline]] void ReportUnknownED(uint8_t op);
  [[gnu::cold, gnu::noinline]] void ReportInvalidIndexedCB(uint8_t op, uint16_t address);

  Bus& bus_;
  // The starts of loops found not idle, plus 1 (0 is an empty slot); a hint only.
  std::array<uint32_t, kIdleRejectedSlots> idleRejected_{};
};

}  // namespace sms

#include "z80/alu.h"
#include "z80/group_cb.h"
#include "z80/group_ed.h"
#include "z80/group_indexed.h"
#include "z80/run_loop.h"
#include "z80/unprefixed.h"
