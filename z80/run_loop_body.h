// The body of the threaded run loop (run_loop.h), included by each profile's loop function;
// no include guard, on purpose. `s` is the slice, `cycleCounter` the function's argument.
Slice s = Enter(&cycleCounter);

// Two tables, alike but for SCF and CCF (ExecuteOp's QLatch): kLabels after an opcode that
// left the hardware profile's latch unwritten, kLabelsAfterFlags wherever the member is
// exact. The specified profile has no latch and uses kLabels alone.
#define SMS_Z80_LABEL_ADDRESS(code) &&opcode_##code,
static const void* const kLabels[256] = {SMS_Z80_OPCODES(SMS_Z80_LABEL_ADDRESS)};
#undef SMS_Z80_LABEL_ADDRESS
#define SMS_Z80_LABEL_ADDRESS(code)                   \
  kHardware && 0x##code == 0x37   ? &&scf_after_flags \
  : kHardware && 0x##code == 0x3F ? &&ccf_after_flags \
                                  : &&opcode_##code,
static const void* const kLabelsAfterFlags[256] = {SMS_Z80_OPCODES(SMS_Z80_LABEL_ADDRESS)};
#undef SMS_Z80_LABEL_ADDRESS
const void* const* const exact = kHardware ? kLabelsAfterFlags : kLabels;

// On the silicon only six opcodes can open the gate (Top): EI and a DD/FD prefix set a
// hold, and a call out of the core (IN, OUT, the ED and index groups) may let an NMI in.
// Their tops check it; every other top knows it closed. A hold at entry belonged to the
// top before this call, which has run.
if constexpr (kHardware) {
  s.gate &= kGateNmi;
  if (s.gate) goto execute_gated;
}
goto* exact[FetchOpcode(s)];

// One opcode: its body, the iteration top (after which only a HALT can leave the CPU
// halted), then the next instruction unless the line is done. An accepted interrupt
// leaves the latch exact (0), which both tables' SCF and CCF read right.
// clang-format off
#define SMS_Z80_TAIL(code)                                                      \
  if (kHardware && OpensGate(0x##code) && s.gate) {                             \
    if (LeavesLatchUnwritten(0x##code)) Q = 0;                                  \
    goto top_gated;                                                             \
  }                                                                             \
  TopWithoutGate(s);                                                            \
  if (0x##code == 0x76 && Halted) SkipHalts(s);                                 \
  if (s.cycles >= 0) {                                                          \
    if (LeavesLatchUnwritten(0x##code)) Q = 0;                                  \
    goto done;                                                                  \
  }                                                                             \
  if (kIrqSteadyBetweenPorts && IsLoopBranch(0x##code) && s.pc < from &&        \
      !IdleLoopRejected(s.pc)) {                                                \
    if (LeavesLatchUnwritten(0x##code)) Q = 0;                                  \
    Leave(s);                                                                   \
    RunIdleLoop(cycleCounter, PcAddress(from) + LoopBranchLength(0x##code) - 1); \
    Reenter(s);                                                                 \
    goto after_idle_loop;                                                       \
  }                                                                             \
  goto *(LeavesLatchUnwritten(0x##code) ? kLabels : exact)[FetchOpcode(s)];
// `from`: PC after the opcode byte, which a branch back leaves PC below.
#define SMS_Z80_OPCODE(code)                                                    \
  opcode_##code: {                                                              \
    [[maybe_unused]] const uint32_t from = s.pc;                                \
    s.cycles += ExecuteOp<0x##code, QLatch::kAfterNoFlags>(s);                  \
    SMS_Z80_TAIL(code)                                                          \
  }

SMS_Z80_OPCODES(SMS_Z80_OPCODE)
#undef SMS_Z80_OPCODE

scf_after_flags: {
  [[maybe_unused]] const uint32_t from = s.pc;
  s.cycles += ExecuteOp<0x37, QLatch::kAfterFlags>(s);
  SMS_Z80_TAIL(37)
}
ccf_after_flags: {
  [[maybe_unused]] const uint32_t from = s.pc;
  s.cycles += ExecuteOp<0x3F, QLatch::kAfterFlags>(s);
  SMS_Z80_TAIL(3F)
}
#undef SMS_Z80_TAIL

// After an idle loop's checked pass (RunIdleLoop), which stepped: the latch is exact, and the
// line may have ended inside the pass.
after_idle_loop:
  if (s.cycles >= 0) goto done;
  if (kHardware && s.gate) goto execute_gated;
  goto *exact[FetchOpcode(s)];

// While the gate is open (an NMI held off by a prefix, say), instructions go one by one
// with the full top.
execute_gated:
  s.cycles += Execute(s, FetchOpcode(s));
top_gated:
  Top(s);
  if (s.cycles >= 0) goto done;
  if (s.gate) goto execute_gated;
  goto *exact[FetchOpcode(s)];

done:
  Leave(s);
// clang-format on
