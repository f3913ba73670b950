// The run loop of one frame: the console's heart beat. The CPU executes instructions and
// counts their cycles; every 228 cycles a scanline closes (the VDP is told the line and draws
// the visible ones); after the chip's last line (312 on the specified console; 261 or 312 on
// the real one, by region) the frame is over and RunFrameOf returns. The chip says how many
// lines a frame has and how many of them are drawn (LinesPerFrame, ActiveHeight). Everything the
// loop carries from one frame to the next is in LoopState, which belongs to the console (a
// save state keeps it), so a front end is a thin loop around this one.
//
// The order of one iteration is fixed: the breakpoints (only while any is set), interrupt
// acceptance, the scanline close when the counter has reached 0, then the next instruction.
// The frame ends inside the iteration that closes line 312; the next call goes on with that
// iteration's instruction, so a front end's work between two calls (pacing, input, the
// picture) sits exactly where the console's frame end has it.
//
// RunFrameOf is a template over the CPU and the VDP so that tests can drive it with doubles
// that script cycle costs and record the lines they are told.
//
// Usage:
//   LoopState loop;
//   FrameInfo frame = RunFrameOf(cpu, vdp, loop, [&] { /* breakpoint test */ }, false);
#pragma once

#include <cstdint>

namespace sms {

namespace timing {
inline constexpr int32_t CyclesPerLine = 228;
inline constexpr int32_t LastLine = 312;      // a frame has lines 0..312: 71,364 cycles
inline constexpr int32_t VisibleLines = 192;  // lines 0..191 are drawn
inline constexpr int32_t CyclesPerFrame = CyclesPerLine * (LastLine + 1);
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

struct FrameInfo {
  uint64_t number = 0;  // the machine's frame count after this frame: 1 for the first
  uint64_t cycles = 0;  // the cycles executed during this call
};

// Runs up to and including the close of the frame's last line. While `stepping` is true the loop
// executes one instruction at a time and calls atTop() at the top of every iteration, before
// interrupt acceptance; otherwise the CPU's own RunLine runs each line with nothing in between.
template <class CpuT, class VdpT, class AtTop>
FrameInfo RunFrameOf(CpuT& cpu, VdpT& vdp, LoopState& loop, AtTop&& atTop, const bool& stepping) {
  const uint64_t before = TotalCycles(loop);
  if (!loop.Started) {
    loop.Started = true;
    loop.CycleCounter = -timing::CyclesPerLine;
    loop.CurrentLine = 0;
    if (stepping) atTop();
    cpu.IterationTop(loop.CycleCounter);
  }
  for (;;) {
    if (stepping) {
      loop.CycleCounter += cpu.Step();
      for (;;) {
        if (stepping) atTop();
        cpu.IterationTop(loop.CycleCounter);
        if (loop.CycleCounter >= 0) break;
        loop.CycleCounter += cpu.Step();
      }
    } else {
      cpu.RunLine(loop.CycleCounter);
    }
    // The scanline close. What went over 0 carries into the next line.
    loop.CycleCounter -= timing::CyclesPerLine;
    loop.Cycles += timing::CyclesPerLine;
    vdp.VdpScanline(loop.CurrentLine);
    // Asked after the line is told: the chip fixes its active height at the frame's first.
    if (loop.CurrentLine < vdp.ActiveHeight()) vdp.RenderLine(loop.CurrentLine);
    if (loop.CurrentLine < vdp.LinesPerFrame() - 1) {
      ++loop.CurrentLine;
      continue;
    }
    loop.CurrentLine = 0;
    ++loop.Frames;
    return {loop.Frames, TotalCycles(loop) - before};
  }
}

}  // namespace sms
