// The window's run loop: a thin loop around the machine's RunFrame that does, at every frame
// end, what the console's frame end does on the desktop: it paces the frame to at least
// 19 ms, lets the window handle pending input (keys, a drop that restarts the cartridge
// under the same loop, the close box), and presents the picture.
//
// The hardware profile's frames are paced to the real console's rate instead (59.92 or 49.70
// a second, WindowLoop::FramesPerSecond): each frame has a due time on a schedule kept to a
// fraction of a millisecond, so the rate holds over any length of time although the clock
// counts whole milliseconds. A loop that falls far behind (a slow host, a message box) starts
// a new schedule rather than rushing frames to catch up.
//
// Only the frame end looks at the clock, the window or the event queue, so the machine runs
// undisturbed for a whole frame. The loop is a template over the machine so that tests can
// drive it with a double that counts frames.
//
// A close while one of the machine's message boxes is open cannot wait for the frame end: the
// box throws ProgramEnd, which passes through here to the front end's outermost loop.
//
// Usage:
//   WindowLoop loop;                          // loop.FramesPerSecond = 59.92 for the real pace
//   RunWindowLoop(machine, platform, loop);  // returns once platform.EndProgram() was called
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/platform.h"

namespace sms {

inline constexpr uint32_t kFramePeriodMs = 19;  // at most about 52.6 frames a second

// Called at every frame end, after the window's input and before the picture is presented
// (the player's battery saves and title messages).
class FrameHook {
 public:
  virtual ~FrameHook() = default;
  virtual void FrameEnded() = 0;
};

struct WindowLoop {
  uint32_t FrameStartTime = 0;
  bool Running = false;
  // The player's fast-forward: no pacing, and the picture presented at most once a frame
  // period, since the eye cannot follow more and presenting a large window costs time.
  bool FastForward = false;
  uint32_t LastPresentTime = 0;
  FrameHook* Hook = nullptr;
  // The hardware profile's pace in frames a second; 0 paces to kFramePeriodMs.
  double FramesPerSecond = 0;
  // That pace's schedule: the millisecond the current frame is due at, and how far past that
  // millisecond its exact due time lies (0 <= DueFraction < 1).
  uint32_t DueTime = 0;
  double DueFraction = 0;
};

namespace detail {

// More than this late, the schedule starts again from now.
inline constexpr int32_t kLateFrames = 3;

// Sleeps until the frame's due time on the schedule, then moves the schedule on a frame.
inline void PaceToSchedule(Platform& platform, WindowLoop& loop) {
  const double period = 1000.0 / loop.FramesPerSecond;
  loop.DueFraction += period;
  const double whole = std::floor(loop.DueFraction);
  loop.DueTime += static_cast<uint32_t>(whole);
  loop.DueFraction -= whole;
  // Signed difference of the 32-bit clock: right also when it wraps.
  const uint32_t now = platform.Milliseconds();
  const int32_t early = static_cast<int32_t>(loop.DueTime - now);
  if (early > 0) {
    platform.Sleep(static_cast<uint32_t>(early));
  } else if (-early > kLateFrames * static_cast<int32_t>(period)) {
    loop.DueTime = now;
    loop.DueFraction = 0;
  }
}

// The frame end. True when the program has been asked to end.
template <class MachineT>
bool EndFrame(MachineT& machine, Platform& platform, WindowLoop& loop) {
  if (loop.FastForward) {
    // Unpaced; the hardware profile's schedule starts again from here when it ends.
    loop.FrameStartTime = loop.DueTime = platform.Milliseconds();
    loop.DueFraction = 0;
  } else if (loop.FramesPerSecond > 0) {
    PaceToSchedule(platform, loop);
  } else {
    // Unsigned 32-bit difference: right also when the millisecond clock wraps between frames.
    const uint32_t elapsed = platform.Milliseconds() - loop.FrameStartTime;
    if (elapsed < kFramePeriodMs) platform.Sleep(kFramePeriodMs - elapsed);
    // Read again after the sleep: presenting and message handling count against the next
    // frame.
    loop.FrameStartTime = platform.Milliseconds();
  }
  if (platform.InputPending()) {
    // The window's handlers run nested here: keys, a drop (new cartridge, CPU and VDP reset),
    // the close box. The loop keeps no machine state across this call.
    platform.ProcessMessages();
    if (platform.EndRequested()) return true;
  }
  if (loop.Hook) loop.Hook->FrameEnded();
  if (loop.FastForward && loop.FrameStartTime - loop.LastPresentTime < kFramePeriodMs) {
    return platform.EndRequested();
  }
  loop.LastPresentTime = loop.FrameStartTime;
  // Asked for after the handlers: a drop shows the picture as the VDP reset left it.
  const auto shown = machine.VisibleWindow();
  platform.PresentPart(machine.Pixels(), shown.left, shown.top, shown.width, shown.height);
  return platform.EndRequested();
}

}  // namespace detail

// Runs frames until the platform is asked to end the program. A call while the loop already
// runs (from a handler nested in it) returns at once: there is only ever one loop.
template <class MachineT>
void RunWindowLoop(MachineT& machine, Platform& platform, WindowLoop& loop) {
  if (loop.Running) return;
  loop.Running = true;
  // Also when a message box ends the program from inside a frame (ProgramEnd passes through).
  struct Stopped {
    bool& running;
    ~Stopped() { running = false; }
  } stopped{loop.Running};
  loop.FrameStartTime = platform.Milliseconds();
  loop.DueTime = loop.FrameStartTime;
  loop.DueFraction = 0;
  for (;;) {
    machine.RunFrame();
    if (detail::EndFrame(machine, platform, loop)) break;
  }
}

}  // namespace sms
