// The console's Z80 CPU, as a class over the bus it runs on.
//
// What it models: the programmer-visible Z80 as the console's software sees it -- A, B and C
// as bytes, DE, HL, IX, IY, SP as words, the alternate set packed into words, R split into a
// 7-bit counter and a kept bit 7, the eight flags held unpacked -- with the memory procedures
// over the bus, every opcode of the five decoding groups (unprefixed, CB, ED, DD/FD, DD CB)
// and its cycle count, and the interrupt acceptance at the top of a run-loop iteration. It
// knows nothing of the console: memory, ports, the interrupt line and message boxes are the
// bus's business, and breakpoints (the console's debug trap) belong to the machine that runs
// it, which steps instruction by instruction through Step and IterationTop while any is set.
//
// Entry points:
//   ResetCpu()                        the state a cartridge drop leaves
//   Step()                            fetch and execute one instruction, return its cycles
//   IterationTop(cycles)              interrupt acceptance
//   RunLine(cycles)                   the hot loop: instructions until cycles >= 0
//   RunUntil(budget, watchPc)         whole iterations until the budget is spent or
//                                     RegPC <= watchPc (a BDOS entry, a warm boot)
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
//   bool IrqLine();                          // the interrupt request, read before each instruction
//   void Report(const std::string& text);    // modal message with the default title
//
// The opcode groups live beside this file, one header each: alu.h (arithmetic and flag
// rules), unprefixed.h, group_cb.h, group_ed.h and group_indexed.h (DD/FD and DD CB).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "z80/cpu_state.h"
#include "z80/flag_tables.h"
#include "z80/parity_table.h"
#include "z80/profile.h"

// The hot paths are forced inline into the run loops in optimised builds; unoptimised builds
// leave them as calls, which keeps debug and sanitizer builds quick to compile.
#if defined(__OPTIMIZE__)
#define SMS_Z80_INLINE [[gnu::always_inline]] inline
#else
#define SMS_Z80_INLINE inline
#endif

namespace sms {

template <class Bus, class Profile = SpecifiedZ80>
class Cpu {
 public:
  explicit Cpu(Bus& bus) : bus_(bus) {}

  // ---- Register model ------------------------------------------------------------------
  // Zero until the first ResetCpu, as the console's software finds it at power-on.
  uint8_t RegA = 0;
  uint8_t RegB = 0;  // B and C are kept apart; GetBC/SetBC give the pair
  uint8_t RegC = 0;
  uint16_t RegDE = 0;  // D in bits 15-8
  uint16_t RegHL = 0;  // H in bits 15-8
  uint16_t RegIX = 0;
  uint16_t RegIY = 0;
  uint16_t RegSP = 0;
  // Not masked by fetches: a fetch at 0xFFFF leaves 0x10000 and the next one reads 0 there.
  // A program that runs on through that zero page only executes NOPs, and the NOP folds PC
  // back into 0x10000-0x1FFFF, so the low 16 bits (what an interrupt or RST would push) stay
  // exact and the value stays bounded however long it runs.
  uint32_t RegPC = 0;
  uint16_t AltAF = 0;  // A' in bits 15-8, F' packed in bits 7-0
  uint16_t AltBC = 0;
  uint16_t AltDE = 0;
  uint16_t AltHL = 0;
  uint8_t RegI = 0;
  // R counts prefixed instructions, but only its low 7 bits are ever read and bit 7 is only
  // ever what LD R,A loaded. So RegR holds the low 7 bits (counting modulo 128, which is all
  // a reader can tell apart) and RegR7 keeps bit 7 as 0 or 0x80; R reads as RegR7 | RegR.
  uint8_t RegR = 0;
  uint8_t RegR7 = 0;
  bool Iff1 = false;
  bool Iff2 = false;
  uint8_t InterruptMode = 0;
  bool Halted = false;
  // IX or IY for the duration of one DD- or FD-prefixed instruction; kept by ResetCpu.
  uint16_t IndexReg = 0;

  // The flags, one per F bit (7 S, 6 Z, 5 Y, 4 H, 3 X, 2 P/V, 1 N, 0 C). Held unpacked so
  // that the arithmetic sets them by assignment; F is built only for PUSH AF and EX AF,AF'.
  // Declared in the order of FlagBytes (flag_tables.h): the flags that depend on a result
  // byte alone come first, so they are copied from a table entry in one move.
  bool FlagS = false;
  bool FlagZ = false;
  bool FlagY = false;
  bool FlagX = false;
  bool FlagPV = false;
  bool FlagH = false;
  bool FlagN = false;
  bool FlagC = false;

  // ---- Flags, pairs, halves, exchanges ---------------------------------------------------
  uint8_t PackFlags() const {
    // The eight adjacent flag bytes are read as one word and gathered by a multiply.
    const FlagBytes flags{FlagS, FlagZ, FlagY, FlagX, FlagPV, FlagH, FlagN, FlagC};
    return kPackedFlags[GatherFlagBytes(std::bit_cast<uint64_t>(flags))];
  }
  void UnpackFlags(uint8_t f) { LoadFlags(kUnpackedFlags[f]); }
  uint16_t GetAF() const { return static_cast<uint16_t>(RegA << 8 | PackFlags()); }
  void SetAF(uint16_t v) {
    RegA = static_cast<uint8_t>(v >> 8);
    UnpackFlags(static_cast<uint8_t>(v));
  }
  uint16_t GetBC() const { return static_cast<uint16_t>(RegB << 8 | RegC); }
  void SetBC(uint16_t v) {
    RegC = static_cast<uint8_t>(v);
    RegB = static_cast<uint8_t>(v >> 8);
  }
  uint8_t GetD() const { return static_cast<uint8_t>(RegDE >> 8); }
  uint8_t GetE() const { return static_cast<uint8_t>(RegDE); }
  uint8_t GetH() const { return static_cast<uint8_t>(RegHL >> 8); }
  uint8_t GetL() const { return static_cast<uint8_t>(RegHL); }
  void SetD(uint8_t v) { RegDE = static_cast<uint16_t>(v << 8 | (RegDE & 0xFF)); }
  void SetE(uint8_t v) { RegDE = static_cast<uint16_t>((RegDE & 0xFF00) | v); }
  void SetH(uint8_t v) { RegHL = static_cast<uint16_t>(v << 8 | (RegHL & 0xFF)); }
  void SetL(uint8_t v) { RegHL = static_cast<uint16_t>((RegHL & 0xFF00) | v); }
  uint8_t GetIndexHigh() const { return static_cast<uint8_t>(IndexReg >> 8); }
  uint8_t GetIndexLow() const { return static_cast<uint8_t>(IndexReg); }
  void SetIndexHigh(uint8_t v) { IndexReg = static_cast<uint16_t>(v << 8 | (IndexReg & 0xFF)); }
  void SetIndexLow(uint8_t v) { IndexReg = static_cast<uint16_t>((IndexReg & 0xFF00) | v); }
  // The value an instruction reads as R.
  uint8_t GetR() const { return static_cast<uint8_t>(RegR7 | RegR); }

  // The alternate set is stored packed, so an exchange leaves every flag as a plain bool.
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
  void LoadAFromR() {
    RegA = GetR();
    SetFlagsFromLoadedA();
  }

  // The whole register model as plain values, and back (a save state's CPU section).
  // SetState takes any values a Z80State can hold; the caller has checked the ranges.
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
  }

  // ---- Memory procedures -----------------------------------------------------------------
  SMS_Z80_INLINE uint8_t ReadByte(uint32_t address) { return bus_.ReadByte(address); }
  SMS_Z80_INLINE void WriteByte(uint32_t address, uint8_t value) { bus_.WriteByte(address, value); }
  // The second address is not wrapped: a word at 0xFFFF takes 0 as its high byte.
  SMS_Z80_INLINE uint16_t ReadWord(uint32_t address) {
    return static_cast<uint16_t>(ReadByte(address) | ReadByte(address + 1) << 8);
  }
  // Low byte first; the second address wraps, so a word at 0xFFFF drops its high byte on ROM.
  SMS_Z80_INLINE void WriteWord(uint32_t address, uint16_t value) {
    WriteByte(address, static_cast<uint8_t>(value));
    WriteByte((address + 1) & 0xFFFF, static_cast<uint8_t>(value >> 8));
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
  SMS_Z80_INLINE void PushPC() { PushWord(static_cast<uint16_t>(RegPC)); }
  SMS_Z80_INLINE void PopPC() { RegPC = PopWord(); }
  SMS_Z80_INLINE uint8_t FetchByte() { return ReadByte(RegPC++); }
  SMS_Z80_INLINE uint16_t FetchWord() {
    const uint16_t value = ReadWord(RegPC);
    RegPC += 2;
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
  // Plain steps of a register or PC, wrapped to their width; no flags.
  static constexpr uint16_t Increment16(uint32_t x) { return static_cast<uint16_t>(x + 1); }
  static constexpr uint16_t Decrement16(uint32_t x) { return static_cast<uint16_t>(x - 1); }
  static constexpr uint8_t Decrement8(uint8_t x) { return static_cast<uint8_t>(x - 1); }
  void Cpl();
  void Scf();
  void Ccf();
  void Rlca();
  void Rrca();
  void Rla();
  void Rra();
  void RotateAccumulator(uint8_t result, bool carry);
  // Rotates, shifts and bit operations of the CB group (group_cb.h).
  uint8_t Rlc8(uint8_t v);
  uint8_t Rrc8(uint8_t v);
  uint8_t Rl8(uint8_t v);
  uint8_t Rr8(uint8_t v);
  uint8_t Sla8(uint8_t v);
  uint8_t Sra8(uint8_t v);
  uint8_t Sll8(uint8_t v);
  uint8_t Srl8(uint8_t v);
  void TestBit(uint8_t mask, uint8_t v);
  static uint8_t ResetBit(uint8_t mask, uint8_t v) { return static_cast<uint8_t>(v & ~mask); }
  static uint8_t SetBit(uint8_t mask, uint8_t v) { return static_cast<uint8_t>(v | mask); }
  // The ED group's own operations (group_ed.h).
  void Neg();
  void Rld();
  void Rrd();

  // ---- Instruction groups -----------------------------------------------------------------
  // Each executes the rest of an instruction whose first byte has been fetched and returns
  // the cycle count of the whole instruction, prefix included.
  int Execute(uint8_t op);  // unprefixed.h
  int ExecuteCB();          // group_cb.h
  int ExecuteED();          // group_ed.h
  int ExecuteIndexed();     // group_indexed.h; works on IndexReg
  void ExecuteIndexedCB(uint8_t op, uint16_t address);

  // ---- Run loop ---------------------------------------------------------------------------
  SMS_Z80_INLINE int Step() { return Execute(FetchByte()); }

  SMS_Z80_INLINE void IterationTop(int32_t& cycleCounter) { Top(cycleCounter); }

  // One scanline's stretch of the run loop: executes an instruction, then repeats
  // { IterationTop; stop once cycleCounter >= 0; execute one }. On return the top of the
  // iteration that closes the line has run. State stays in the members throughout, since a
  // message box opened from inside may reset the CPU.
  void RunLine(int32_t& cycleCounter) {
    int32_t cycles = cycleCounter + Step();
    for (;;) {
      Top(cycles);
      if (cycles >= 0) break;
      cycles += Step();
    }
    cycleCounter = cycles;
  }

  // For programs that call into a host (CP/M's BDOS at 0x0005, warm boot at 0x0000): runs
  // whole iterations while cycles < 0 and RegPC > watchPc, checked at the top of each.
  // Adds the cycles to `cycles` and returns the number of instructions executed.
  uint64_t RunUntil(int64_t& cycles, uint32_t watchPc) {
    int64_t count = cycles;
    uint64_t instructions = 0;
    for (;;) {
      Top(count);
      if (count >= 0 || RegPC <= watchPc) break;
      count += Step();
      ++instructions;
    }
    cycles = count;
    return instructions;
  }

 private:
  static constexpr uint16_t kInterruptEntry = 0x0038;
  static constexpr int kInterruptCycles = 13;

  template <class Counter>
  SMS_Z80_INLINE void Top(Counter& cycleCounter) {
    if (bus_.IrqLine()) [[unlikely]]
      AcceptInterrupt(cycleCounter);
  }

  template <class Counter>
  void AcceptInterrupt(Counter& cycleCounter) {
    // A request ends a HALT whether or not interrupts are enabled.
    if (Halted) {
      RegPC += 1;
      Halted = false;
    }
    if (!Iff1) return;
    Iff1 = false;
    Iff2 = false;
    // Mode 2 takes the request with both flip-flops cleared but neither pushes nor jumps.
    if (InterruptMode == 2) return;
    PushPC();
    RegPC = kInterruptEntry;
    cycleCounter += kInterruptCycles;
  }

  void ClearMainSet() {
    RegA = 0;
    UnpackFlags(0);
    RegB = 0;
    RegC = 0;
    RegDE = 0;
    RegHL = 0;
  }
  void SetFlagsFromLoadedA() {
    FlagS = RegA & 0x80;
    FlagZ = RegA == 0;
    FlagY = RegA & 0x20;
    FlagX = RegA & 0x08;
    FlagH = false;
    FlagN = false;
    FlagPV = Iff2;
  }
  // Sets S, Z, Y, X and P/V from a result byte, H and N cleared: the rule of the logical
  // operations without H, the rotates and shifts, RLD and RRD.
  // C is cleared too; the callers that set it do so afterwards.
  SMS_Z80_INLINE void SetSZYXP(uint8_t r) { LoadFlags(kResultFlags[r]); }
  // All eight flags from one table entry.
  SMS_Z80_INLINE void LoadFlags(const FlagBytes& f) {
    FlagS = f.s;
    FlagZ = f.z;
    FlagY = f.y;
    FlagX = f.x;
    FlagPV = f.pv;
    FlagH = f.h;
    FlagN = f.n;
    FlagC = f.c;
  }
  // S, Z, Y and X from a result byte: the leading half of a table entry.
  SMS_Z80_INLINE void SetSZYX(uint8_t r) {
    const FlagBytes& f = kResultFlags[r];
    FlagS = f.s;
    FlagZ = f.z;
    FlagY = f.y;
    FlagX = f.x;
  }
  SMS_Z80_INLINE void IncrementR() { RegR = static_cast<uint8_t>((RegR + 1) & 0x7F); }
  SMS_Z80_INLINE void DecrementR() { RegR = static_cast<uint8_t>((RegR - 1) & 0x7F); }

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

  // A regular block of opcodes (LD r,r', the ALU block, the CB group) is one case range that
  // indexes a table of bodies, one per opcode, each instantiated from a single template with
  // the opcode as a constant: the fields are decoded by the same helpers as everywhere, but at
  // compile time, so the register and operation switches fold away.
  using Handler = int (*)(Cpu&);
  template <uint8_t kBase, size_t kCount, class Make>
  static constexpr std::array<Handler, kCount> HandlerTable(Make make) {
    return [&]<size_t... I>(std::index_sequence<I...>) {
      return std::array<Handler, kCount>{
          make.template operator()<static_cast<uint8_t>(kBase + I)>()...};
    }
    (std::make_index_sequence<kCount>{});
  }

  // Unprefixed helpers (unprefixed.h).
  template <uint8_t op>
  static int LoadRegReg(Cpu& cpu);
  template <uint8_t op>
  static int AluReg(Cpu& cpu);
  SMS_Z80_INLINE int LoadRegRegBlock(uint8_t op);
  SMS_Z80_INLINE int AluRegBlock(uint8_t op);
  SMS_Z80_INLINE void JumpRelative();
  SMS_Z80_INLINE int JumpRelativeIf(bool condition);
  SMS_Z80_INLINE int RetIf(bool condition);
  SMS_Z80_INLINE int JumpIf(bool condition);
  SMS_Z80_INLINE int CallIf(bool condition);
  SMS_Z80_INLINE void Call();
  SMS_Z80_INLINE void Restart(uint8_t op);
  SMS_Z80_INLINE int ExecuteWithIndex(uint16_t& index);

  // CB helper (group_cb.h).
  template <uint8_t op>
  static int CbOperation(Cpu& cpu);

  // ED helpers (group_ed.h).
  int ExecuteEDRegisterBlock(uint8_t op);
  int BlockTransfer(int direction, bool repeat);
  int BlockCompare(int direction, bool repeat);
  int BlockInput(int direction, bool repeat);
  int BlockOutput(int direction, bool repeat);
  int FinishBlockPortStep(bool repeat);

  // DD/FD helpers (group_indexed.h).
  SMS_Z80_INLINE uint16_t IndexedAddress();
  SMS_Z80_INLINE uint8_t GetIndexed8(int code);
  SMS_Z80_INLINE void SetIndexed8(int code, uint8_t v);
  int IndexedLoad(uint8_t op);
  int IndexedAlu(uint8_t op);
  int FallBackUnprefixed();

  // The message paths allocate; they stay out of line and out of the hot loop.
  [[gnu::cold, gnu::noinline]] void ReportUnknownIndexed(uint8_t op);
  [[gnu::cold, gnu::noinline]] void ReportUnknownED(uint8_t op);
  [[gnu::cold, gnu::noinline]] void ReportInvalidIndexedCB(uint8_t op, uint16_t address);

  Bus& bus_;
};

}  // namespace sms

#include "z80/alu.h"
#include "z80/group_cb.h"
#include "z80/group_ed.h"
#include "z80/group_indexed.h"
#include "z80/unprefixed.h"
