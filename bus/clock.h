// The console's clock: where the run loop is in its frame and its line. The machine owns it
// and hands it down to the bus once; the bus stamps every port access with the cycle it
// falls on (PortTime), so a sound write or an H counter latch lands where the instruction
// ran, and nothing below the machine ever asks the machine what time it is.
//
// The run loop keeps `loop` current: the CPU writes its line counter back before each port
// access, so the counter holds the cycles up to the start of the accessing instruction.
//
// Usage:
//   Clock clock;                              // owned by the console
//   ConsoleBus bus(memory, ports, vdp, clock);
//   clock.StartFrame();                       // at the top of RunFrame
//   PortTime at = clock.Now();                // what the bus hands the ports
#pragma once

#include <cstdint>

#include "core/config.h"

namespace sms {

namespace timing {
inline constexpr int32_t CyclesPerLine = 228;
inline constexpr int32_t LastLine = 312;      // a frame has lines 0..312: 71,364 cycles
inline constexpr int32_t VisibleLines = 192;  // lines 0..191 are drawn
inline constexpr int32_t CyclesPerFrame = CyclesPerLine * (LastLine + 1);
static_assert(CyclesPerFrame == kCyclesPerFrame);
}  // namespace timing

struct LoopState {
  // Cycles of the current scanline, counted up from -228; the line is over at 0 or more.
  int32_t CycleCounter = -timing::CyclesPerLine;
  int32_t CurrentLine = 0;  // 0..312 (0..261 for a 60 Hz console)
  bool Started = false;     // the loop's entry (its first iteration top) has run
  // 64-bit, so they cannot overflow however long the machine runs.
  uint64_t Cycles = 0;  // every cycle executed, complete up to the latest scanline close
  uint64_t Frames = 0;  // frames completed

  bool operator==(const LoopState&) const = default;
};

// A save state's loop section, both ways (Io: core/state_io.h's Saving or Loading).
template <class Io>
void Visit(Io& io, LoopState& s) {
  io.I32(s.CycleCounter);
  io.I32(s.CurrentLine);
  io.Bool(s.Started);
  io.U64(s.Cycles);
  io.U64(s.Frames);
  // Between two instructions the counter lies within a line's length of the line's start.
  io.Check(s.CycleCounter >= -timing::CyclesPerLine && s.CycleCounter < timing::CyclesPerLine &&
           s.CurrentLine >= 0 && s.CurrentLine <= timing::LastLine);
}

// Every cycle executed so far, including those already run into the current line.
inline uint64_t TotalCycles(const LoopState& loop) {
  return loop.Cycles + static_cast<uint64_t>(loop.CycleCounter + timing::CyclesPerLine);
}

// When a port access happens: cycles since the frame began (what the sound generator
// stamps its writes with) and since the line began (0..227, for the H counter).
struct PortTime {
  uint32_t cycleInFrame = 0;
  int32_t cycleInLine = 0;
};

struct Clock {
  LoopState loop;
  uint64_t frameStartCycles = 0;  // TotalCycles when the current frame began

  void StartFrame() { frameStartCycles = TotalCycles(loop); }
  PortTime Now() const {
    return {static_cast<uint32_t>(TotalCycles(loop) - frameStartCycles),
            loop.CycleCounter + timing::CyclesPerLine};
  }
};

}  // namespace sms
