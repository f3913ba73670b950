// The run loop: the console's heart beat. It lets the CPU execute instructions, counts their
// cycles, closes a scanline every 228 cycles (telling the VDP the line and having it draw the
// visible ones), and after line 312 ends the frame: paces it to at least 19 ms, lets the
// window handle pending input, and presents the picture.
//
// All timing is counted in cycles; only the frame end looks at the clock, the window or the
// event queue, so the CPU runs undisturbed for a whole frame. The instruction loop itself is
// the CPU's RunLine, which returns once per scanline.
//
// RunFrameLoop is a template over the CPU and the VDP so that tests can drive it with doubles
// that script cycle costs and record the lines they are told. The machine instantiates it with
// the real ones.
//
// Usage:
//   LoopState loop;
//   bool trapArmed = false;
//   RunFrameLoop(cpu, vdp, platform, loop, trapArmed);  // returns once platform.EndProgram()
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace sms {

namespace timing {
inline constexpr int32_t CyclesPerLine = 228;
inline constexpr int32_t LastLine = 312;       // a frame has lines 0..312: 71,364 cycles
inline constexpr int32_t VisibleLines = 192;   // lines 0..191 are drawn
inline constexpr uint32_t FramePeriodMs = 19;  // at most about 52.6 frames a second
}  // namespace timing

// The loop's own state. The three loop variables are kept here rather than on the stack so
// the debug trap can show the line and the figures outlive the loop.
struct LoopState {
  int32_t CycleCounter = -timing::CyclesPerLine;  // as of the latest scanline close
  int32_t CurrentLine = 0;
  uint32_t FrameStartTime = 0;
  bool Running = false;
  // Figures: 64-bit, so they cannot overflow however long the machine runs.
  uint64_t Cycles = 0;  // every cycle executed, complete up to the latest scanline close
  uint64_t Frames = 0;
};

namespace detail {

// The frame end. True when the program has been asked to end.
template <class VdpT>
bool EndFrame(VdpT& vdp, Platform& platform, LoopState& loop) {
  // Unsigned 32-bit difference: right also when the millisecond clock wraps between frames.
  const uint32_t elapsed = platform.Milliseconds() - loop.FrameStartTime;
  if (elapsed < timing::FramePeriodMs) platform.Sleep(timing::FramePeriodMs - elapsed);
  // Read again after the sleep: presenting and message handling count against the next frame.
  loop.FrameStartTime = platform.Milliseconds();
  loop.CurrentLine = 0;
  ++loop.Frames;
  if (platform.InputPending()) {
    // The window's handlers run nested here: keys, a drop (new cartridge, CPU and VDP reset),
    // the close box. The loop keeps no machine state across this call.
    platform.ProcessMessages();
    if (platform.EndRequested()) return true;
  }
  platform.Present(vdp.FrameBuffer());
  return platform.EndRequested();
}

}  // namespace detail

// Runs until the platform is asked to end the program. A call while the loop already runs
// (from a handler nested in it) returns at once: there is only ever one loop.
// While the trap is armed the loop steps one instruction at a time and calls trap() at the
// top of every iteration, before interrupt acceptance; unarmed, the CPU's own RunLine runs
// the line without any test for it.
template <class CpuT, class VdpT, class Trap>
void RunFrameLoop(CpuT& cpu, VdpT& vdp, Platform& platform, LoopState& loop, const bool& trapArmed,
                  Trap&& trap) {
  if (loop.Running) return;
  loop.Running = true;

  loop.FrameStartTime = platform.Milliseconds();
  int32_t cycles = -timing::CyclesPerLine;
  loop.CycleCounter = cycles;
  loop.CurrentLine = 0;

  if (trapArmed) trap();
  cpu.IterationTop(cycles);
  for (;;) {
    if (cycles >= 0) {
      // What went over 0 carries into the next line.
      cycles -= timing::CyclesPerLine;
      loop.CycleCounter = cycles;
      loop.Cycles += timing::CyclesPerLine;
      vdp.VdpScanline(loop.CurrentLine);
      if (loop.CurrentLine < timing::VisibleLines) vdp.RenderLine(loop.CurrentLine);
      if (loop.CurrentLine < timing::LastLine) {
        ++loop.CurrentLine;
      } else if (detail::EndFrame(vdp, platform, loop)) {
        break;
      }
    }
    if (!trapArmed) {
      cpu.RunLine(cycles);
      continue;
    }
    cycles += cpu.Step();
    for (;;) {
      if (trapArmed) trap();
      cpu.IterationTop(cycles);
      if (cycles >= 0) break;
      cycles += cpu.Step();
    }
  }

  // The cycles already run into the line after the last one closed.
  loop.Cycles += static_cast<uint64_t>(cycles + timing::CyclesPerLine);
  loop.CycleCounter = cycles;
  loop.Running = false;
}

}  // namespace sms
