// The run loops on their own. The machine's frame loop (core/frame_loop.h), driven by a CPU
// double that executes scripted cycle costs and a VDP double that records the lines it is
// told: scanline closing and carry-over, the lines of a frame, cycle totals and the stepping
// path. The window's loop (app/window/window_loop.h) around it: the frame end's order, pacing
// against a fake clock, message processing and the single-loop guard.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "app/window/window_loop.h"
#include "core/frame_loop.h"
#include "tests/app/fake_platform.h"

namespace sms {
namespace {

using machine_test::FakePlatform;

// Executes instructions whose costs come from `costs` in turn (repeating the last one), the
// way the real core's RunLine does: an instruction, then the top of the next iteration, until
// the counter reaches 0.
struct ScriptedCpu {
  std::vector<int> costs{4};
  size_t next = 0;
  uint64_t executed = 0;  // cycles of every instruction run
  int interruptCost = 0;  // added at every iteration top (an accepted interrupt)
  uint64_t tops = 0;

  int Step() {
    const int cost = costs[next < costs.size() ? next : costs.size() - 1];
    ++next;
    executed += static_cast<uint64_t>(cost);
    return cost;
  }
  void IterationTop(int32_t& cycles) {
    ++tops;
    cycles += interruptCost;
    executed += static_cast<uint64_t>(interruptCost);
  }
  void RunLine(int32_t& cycles) {
    do {
      cycles += Step();
      IterationTop(cycles);
    } while (cycles < 0);
  }
};

struct RecordingVdp {
  const LoopState* loop = nullptr;
  const ScriptedCpu* cpu = nullptr;
  std::vector<int> scanlines;
  std::vector<int> rendered;
  std::vector<uint64_t> executedAtClose;  // cycles run when each line closed
  std::vector<int32_t> counterAfterClose;

  void VdpScanline(int line) {
    scanlines.push_back(line);
    executedAtClose.push_back(cpu->executed);
    counterAfterClose.push_back(loop->CycleCounter);
  }
  void RenderLine(int line) { rendered.push_back(line); }
  int LinesPerFrame() const { return lines; }
  int ActiveHeight() const { return height; }
  int lines = 313;
  int height = 192;
};

// The machine's frame loop over the doubles; `stepping` as a machine with breakpoints has it.
struct LoopFixture {
  ScriptedCpu cpu;
  RecordingVdp vdp;
  LoopState loop;
  bool stepping = false;
  std::vector<uint64_t> stepsAtTop;  // the iteration top each stepping call came before
  std::function<void()> betweenFrames;

  LoopFixture() {
    vdp.loop = &loop;
    vdp.cpu = &cpu;
  }
  void Run(uint64_t frames) {
    for (uint64_t i = 0; i < frames; ++i) {
      RunFrameOf(
          cpu, vdp, loop, [this] { stepsAtTop.push_back(cpu.tops); }, stepping);
      if (betweenFrames) betweenFrames();
    }
  }
};

// The window's loop over a machine double that only counts its frames.
struct FrameCounter {
  uint64_t frames = 0;
  int height = 192;
  std::optional<PictureWindow> window;  // unset: the whole picture
  std::vector<uint32_t> picture = std::vector<uint32_t>(256 * 224);
  void RunFrame() { ++frames; }
  const uint32_t* Pixels() const { return picture.data(); }
  int PictureHeight() const { return height; }
  PictureWindow VisibleWindow() const { return window.value_or(PictureWindow{0, 0, 256, height}); }
};

struct WindowFixture {
  FakePlatform platform;
  FrameCounter machine;
  WindowLoop loop;
  void Run(uint64_t frames) {
    platform.frameLimit = frames;
    RunWindowLoop(machine, platform, loop);
  }
};

TEST(RunLoop, ScanlineClosesEvery228CyclesAndCarriesTheOverrun) {
  struct Case {
    const char* what;
    std::vector<int> costs;
    uint64_t executedAtFirstClose;
    int32_t counterAfterFirstClose;
  };
  // 45 x 5 = 225 cycles leave the counter at -3; an 11-cycle instruction takes it to 8.
  std::vector<int> overrun(45, 5);
  overrun.push_back(11);
  overrun.push_back(4);
  const Case cases[] = {
      {"exactly 228", {4}, 228, -228},
      {"-3 + 11 gives -220", overrun, 236, -220},
      {"one cycle short needs one more instruction", {227, 4}, 231, -225},
      {"a long instruction first", {23, 5}, 228, -228},
  };
  for (const Case& c : cases) {
    LoopFixture f;
    f.cpu.costs = c.costs;
    f.Run(1);
    ASSERT_FALSE(f.vdp.executedAtClose.empty());
    EXPECT_EQ(f.vdp.executedAtClose[0], c.executedAtFirstClose) << c.what;
    EXPECT_EQ(f.vdp.counterAfterClose[0], c.counterAfterFirstClose) << c.what;
    // Every later close also happens the first time the counter reaches 0.
    for (size_t i = 1; i < f.vdp.counterAfterClose.size(); ++i) {
      ASSERT_GE(f.vdp.counterAfterClose[i], -228) << c.what << " line " << i;
      ASSERT_LT(f.vdp.counterAfterClose[i], -228 + 23) << c.what << " line " << i;
    }
  }
}

TEST(RunLoop, EveryFrameTellsLines0To312AndDrawsLines0To191) {
  // The specified chip's frame, then the real chip's at 60 Hz in its 224-line mode: the loop
  // takes both numbers from the chip.
  struct Case {
    int lines, height;
  };
  for (const Case& c : {Case{313, 192}, Case{262, 224}}) {
    LoopFixture f;
    f.vdp.lines = c.lines;
    f.vdp.height = c.height;
    f.cpu.costs = {7, 11, 4, 23, 10};  // lines do not end on instruction boundaries
    f.Run(3);
    std::vector<int> frameLines(static_cast<size_t>(c.lines)),
        visible(static_cast<size_t>(c.height));
    std::iota(frameLines.begin(), frameLines.end(), 0);
    std::iota(visible.begin(), visible.end(), 0);
    std::vector<int> lines, drawn;
    for (int i = 0; i < 3; ++i) {
      lines.insert(lines.end(), frameLines.begin(), frameLines.end());
      drawn.insert(drawn.end(), visible.begin(), visible.end());
    }
    EXPECT_EQ(f.vdp.scanlines, lines) << c.lines;
    EXPECT_EQ(f.vdp.rendered, drawn) << c.lines;
    EXPECT_EQ(f.loop.Frames, 3u);
    EXPECT_EQ(f.loop.CurrentLine, 0);
    EXPECT_EQ(TotalCycles(f.loop) / 3 / 228, static_cast<uint64_t>(c.lines));
  }
}

TEST(RunLoop, TotalCyclesCountsEveryInstructionAndInterrupt) {
  struct Case {
    std::vector<int> costs;
    int interruptCost;
    uint64_t frames;
  };
  const Case cases[] = {
      {{4}, 0, 2},  // 71,364 is a multiple of 4: nothing left over
      {{7, 11, 4, 23, 10, 19}, 0, 2},
      {{5}, 13, 3},  // an interrupt taken at every top
  };
  for (const Case& c : cases) {
    LoopFixture f;
    f.cpu.costs = c.costs;
    f.cpu.interruptCost = c.interruptCost;
    f.Run(c.frames);
    EXPECT_EQ(TotalCycles(f.loop), f.cpu.executed);
    EXPECT_GE(TotalCycles(f.loop), c.frames * 313 * 228);
    EXPECT_LT(TotalCycles(f.loop), c.frames * 313 * 228 + 228);
  }
  LoopFixture f;
  f.Run(2);
  EXPECT_EQ(TotalCycles(f.loop), 2u * 71364u);
}

TEST(RunLoop, FramesArePacedTo19MsWithA32BitClock) {
  struct Case {
    const char* what;
    uint32_t start;
    std::vector<uint32_t> frameMs;  // how long each frame took to emulate
    std::vector<uint32_t> sleeps;
  };
  const Case cases[] = {
      {"a 5 ms frame sleeps 14", 1000, {5}, {14}},
      {"a 25 ms frame does not sleep", 1000, {25}, {}},
      {"exactly 19 ms does not sleep", 1000, {19}, {}},
      {"18 ms sleeps 1", 1000, {18}, {1}},
      {"0 ms sleeps 19", 1000, {0}, {19}},
      // The next frame is timed from the end of this one's pacing, not from its start.
      {"slow frame then fast frame", 1000, {25, 5}, {14}},
      {"fast frame then fast frame", 1000, {3, 4}, {16, 15}},
      {"clock wraps during the frame", 0xFFFFFFFE, {5}, {14}},
      {"clock wraps during a slow frame", 0xFFFFFFF0, {40}, {}},
  };
  for (const Case& c : cases) {
    WindowFixture f;
    f.platform.clock = c.start;
    // Clock reads: one on entry, then two per frame end (before and after the sleep). The
    // frame's emulation time passes after the read that starts it.
    for (uint32_t ms : c.frameMs) {
      f.platform.clockSteps.push_back(ms);
      f.platform.clockSteps.push_back(0);
    }
    f.Run(c.frameMs.size());
    EXPECT_EQ(f.platform.sleeps, c.sleeps) << c.what;
    EXPECT_EQ(f.platform.clockReads.size(), 1 + 2 * c.frameMs.size()) << c.what;
    EXPECT_EQ(f.loop.FrameStartTime, f.platform.clockReads.back()) << c.what;
  }
}

// The real console's pace: frames due on a schedule at its rate, however long each took to
// emulate, so that a long run lasts what the console's frames last although the clock counts
// whole milliseconds (a period rounded to 16 or 17 ms would be 400 ms off after 600 frames).
TEST(RunLoop, HardwareFramesKeepTheConsolesRateOverTime) {
  struct Case {
    const char* what;
    double fps;
    uint32_t start;
    uint32_t frameMs;  // how long each frame takes to emulate
    int frames;
  };
  const Case cases[] = {
      {"NTSC, fast frames", 59.9227, 1000, 3, 600},
      {"PAL, fast frames", 49.7015, 1000, 5, 500},
      {"NTSC, frames of 16 ms", 59.9227, 1000, 16, 600},
      {"NTSC across the clock's wrap", 59.9227, 0xFFFFF000u, 2, 600},
  };
  for (const Case& c : cases) {
    WindowFixture f;
    f.loop.FramesPerSecond = c.fps;
    f.platform.clock = c.start;
    for (int i = 0; i < c.frames; ++i) f.platform.clockSteps.push_back(c.frameMs);
    f.Run(static_cast<uint64_t>(c.frames));
    const int64_t due = static_cast<int64_t>(c.frames * 1000.0 / c.fps);  // the last frame's
    const int64_t elapsed = static_cast<uint32_t>(f.platform.clock - c.start);
    EXPECT_GE(elapsed, due - 1) << c.what;
    EXPECT_LE(elapsed, due + c.frameMs) << c.what;
    // One clock read on entry, then one per frame end.
    EXPECT_EQ(f.platform.clockReads.size(), 1u + static_cast<size_t>(c.frames)) << c.what;
  }
}

// A loop that falls far behind starts a new schedule instead of running frames unpaced.
TEST(RunLoop, HardwareFramesFarBehindStartANewSchedule) {
  WindowFixture f;
  f.loop.FramesPerSecond = 59.9227;
  f.platform.clockSteps = {500, 2, 2, 2};  // a message box held the first frame for 500 ms
  f.Run(4);
  // Frame 1 ends at 1500, far past its due time 1016: the schedule starts there, and the
  // next frames are due at 1516.7, 1533.4 and 1550.1.
  EXPECT_EQ(f.platform.sleeps, (std::vector<uint32_t>{14, 15, 15}));
}

TEST(RunLoop, FrameEndPresentsAsManyRowsAsThePictureHas) {
  for (int height : {192, 224}) {
    WindowFixture f;
    f.machine.height = height;
    f.Run(1);
    EXPECT_EQ(f.platform.presentedRows, height);
    EXPECT_EQ(f.platform.presentedPart, (std::array<int, 4>{0, 0, 256, height}));
  }
}

// The Game Gear's window on the frame is what the window shows; a platform that shows only
// whole rows gets them from the window's top.
TEST(RunLoop, FrameEndPresentsTheVisibleWindow) {
  WindowFixture f;
  f.machine.window = PictureWindow{48, 24, 160, 144};
  f.Run(1);
  EXPECT_EQ(f.platform.presentedPart, (std::array<int, 4>{48, 24, 160, 144}));
  EXPECT_EQ(f.platform.presentedRows, 144);
  EXPECT_EQ(f.platform.lastPresented, f.machine.picture.data() + 24 * 256);
}

TEST(RunLoop, FrameEndProcessesInputOnlyWhenPendingThenPresents) {
  struct Case {
    bool inputPending;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {false, {"present", "present"}},
      {true, {"messages", "present", "messages", "present"}},
  };
  for (const Case& c : cases) {
    WindowFixture f;
    f.platform.inputPending = c.inputPending;
    f.Run(2);
    EXPECT_EQ(f.platform.events, c.events);
    EXPECT_EQ(f.machine.frames, 2u);
    EXPECT_EQ(f.platform.lastPresented, f.machine.Pixels());
  }
}

TEST(RunLoop, EndRequestedDuringMessagesStopsBeforePresenting) {
  WindowFixture f;
  f.platform.inputPending = true;
  f.platform.frameLimit.reset();
  f.platform.onMessages = [&] {
    if (f.machine.frames == 2) f.platform.EndProgram();
  };
  RunWindowLoop(f.machine, f.platform, f.loop);
  EXPECT_EQ(f.platform.presents, 1u);
  EXPECT_EQ(f.machine.frames, 2u);
  EXPECT_FALSE(f.loop.Running);
}

TEST(RunLoop, ThereIsOnlyEverOneLoop) {
  WindowFixture f;
  f.platform.inputPending = true;
  int nestedCalls = 0;
  f.platform.onMessages = [&] {
    // A handler (a timer tick, a drop) trying to start the loop again.
    const uint64_t frames = f.machine.frames;
    RunWindowLoop(f.machine, f.platform, f.loop);
    ++nestedCalls;
    EXPECT_TRUE(f.loop.Running);
    EXPECT_EQ(f.machine.frames, frames);
  };
  f.Run(2);
  EXPECT_EQ(nestedCalls, 2);
  EXPECT_EQ(f.machine.frames, 2u);
  EXPECT_FALSE(f.loop.Running);
}

TEST(RunLoop, CounterCarriesAcrossTheFrameEnd) {
  // The frame end (and a drop handled in it, which resets CPU and VDP) leaves the counter as
  // it is: line 0 of the next frame is 228 cycles after line 312, overrun included.
  LoopFixture f;
  f.cpu.costs = {9};  // 228 is no multiple of 9: every line ends with a different overrun
  f.Run(2);
  ASSERT_EQ(f.vdp.scanlines.size(), 2u * 313u);
  for (size_t line : {size_t{312}, size_t{313}, size_t{314}}) {
    const uint64_t between = f.vdp.executedAtClose[line] - f.vdp.executedAtClose[line - 1];
    const int32_t overrunBefore = f.vdp.counterAfterClose[line - 1] + 228;
    const int32_t overrunNow = f.vdp.counterAfterClose[line] + 228;
    EXPECT_EQ(static_cast<int64_t>(between), 228 - overrunBefore + overrunNow) << line;
  }
}

// With breakpoints the loop steps one instruction at a time: the same lines and cycles as the
// CPU's own RunLine, with a call at the top of every iteration from the first frame that
// sees breakpoints set.
TEST(RunLoop, SteppingIsSwitchedAtFrameEndsAndRunsTheSameLines) {
  LoopFixture plain;
  plain.cpu.costs = {7, 11, 4, 23, 10};
  plain.Run(2);

  LoopFixture f;
  f.cpu.costs = {7, 11, 4, 23, 10};
  uint64_t topsWhenArmed = 0;
  f.betweenFrames = [&] {  // breakpoints set at the first frame end
    if (f.stepping) return;
    f.stepping = true;
    topsWhenArmed = f.cpu.tops;
  };
  f.Run(2);
  ASSERT_FALSE(f.stepsAtTop.empty());
  // No call in the first frame; from then on, one before every iteration top.
  EXPECT_EQ(f.stepsAtTop.front(), topsWhenArmed);
  EXPECT_EQ(f.stepsAtTop.size(), f.cpu.tops - topsWhenArmed);
  EXPECT_EQ(f.vdp.executedAtClose, plain.vdp.executedAtClose);
  EXPECT_EQ(f.vdp.counterAfterClose, plain.vdp.counterAfterClose);
  EXPECT_EQ(f.cpu.tops, plain.cpu.tops);
}

}  // namespace
}  // namespace sms
