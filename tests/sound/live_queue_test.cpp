// The live queue on a simulated clock: a front end handing over each frame's sound at its
// pace (with jitter), a device draining fixed chunks at its own clock. The queue has to stay
// 40-80 ms deep without dropping or repeating a sample, stay silent and click-free through a
// message box, and recover from a stall.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/audio_queue.h"

namespace sms {
namespace {

struct Interval {
  double from, to;
  bool Holds(double t) const { return t >= from && t < to; }
};

struct LiveRun {
  const char* what;
  double framePeriod = 0.019;  // seconds between frames shown
  double jitter = 0.0015;      // each frame's time moves by up to this either way
  uint32_t clock = 3579545;    // emulated CPU clock: sets each frame's samples
  uint32_t frameCycles = 71364;
  int deviceChunk = 512;
  double deviceSpeed = 1.0;  // the device's clock against the front end's
  double seconds = 60;
  std::vector<Interval> silences{};  // a message box: silence asked for, no frames
  std::vector<Interval> stalls{};    // no frames, nobody told the queue
  double slowFrom = 1e9;             // from this time on, frames come every slowPeriod
  double slowPeriod = 0.025;
};

struct LiveResult {
  AudioQueueStats stats;
  std::vector<int16_t> out;
  std::vector<std::pair<double, double>> depths;  // (time, ms) after each push
};

// The frames' sound: a triangle between 0 and 10,000 rising or falling by 1 a sample, so a
// dropped or repeated stretch shows as a jump in the device's samples.
int16_t Triangle(uint64_t i) {
  const uint64_t phase = i % 20000;
  return static_cast<int16_t>(phase < 10000 ? phase : 20000 - phase);
}

LiveResult Simulate(const LiveRun& run) {
  // The front end expects its frames at their nominal period (19 ms however slow the host).
  const double nominalPeriod = run.frameCycles == 71364 ? 0.019 : run.framePeriod;
  AudioQueue queue(48000, 48000.0 * run.frameCycles / run.clock / nominalPeriod);
  LiveResult result;
  uint64_t produced = 0, fraction = 0;
  uint32_t seed = 12345;
  auto jitter = [&] {
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 8) % 2001 / 1000.0 - 1.0) * run.jitter;
  };
  auto in = [](const std::vector<Interval>& list, double t) {
    for (const Interval& i : list) {
      if (i.Holds(t)) return true;
    }
    return false;
  };
  int frame = 0;
  double nextPush = jitter() + run.framePeriod;
  long pulls = 0;
  const double chunkSeconds = run.deviceChunk / (48000.0 * run.deviceSpeed);
  std::vector<int16_t> chunk(run.deviceChunk), samples;
  for (;;) {
    const double nextPull = (pulls + 1) * chunkSeconds;
    const double t = std::min(nextPush, nextPull);
    if (t >= run.seconds) break;
    queue.SetSilent(in(run.silences, t));
    if (nextPush <= nextPull) {
      ++frame;
      nextPush = t < run.slowFrom ? frame * run.framePeriod + run.framePeriod + jitter()
                                  : t + run.slowPeriod + jitter();
      if (in(run.silences, t) || in(run.stalls, t)) continue;
      const uint64_t position = fraction + uint64_t{run.frameCycles} * 48000;
      samples.resize(position / run.clock);
      fraction = position % run.clock;
      for (int16_t& s : samples) s = Triangle(produced++);
      queue.Push(samples, t);
      result.depths.push_back({t, queue.DepthMs()});
    } else {
      ++pulls;
      queue.Pull(chunk, t);
      result.out.insert(result.out.end(), chunk.begin(), chunk.end());
    }
  }
  result.stats = queue.Stats();
  return result;
}

int LargestStep(const std::vector<int16_t>& s) {
  int largest = 0;
  for (size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::abs(s[i] - s[i - 1]));
  return largest;
}

// After `settle` seconds from the start, from the end of a pause or from a change of pace,
// every depth after a push lies within the bounds.
void ExpectWithinBounds(const LiveRun& run, const LiveResult& r, double settle) {
  auto settling = [&](double t) {
    if (t < settle || (t >= run.slowFrom && t < run.slowFrom + settle)) return true;
    for (const auto& list : {run.silences, run.stalls}) {
      for (const Interval& i : list) {
        if (t >= i.from && t < i.to + settle) return true;
      }
    }
    return false;
  };
  double low = 1e9, high = 0;
  for (const auto& [t, ms] : r.depths) {
    if (settling(t)) continue;
    low = std::min(low, ms);
    high = std::max(high, ms);
  }
  std::printf("%s: depth after a push %.1f-%.1f ms (median %.0f), underruns %llu\n", run.what, low,
              high, r.stats.MedianDepthMs(), static_cast<unsigned long long>(r.stats.underruns));
  EXPECT_GE(low, AudioQueue::kLowMs) << run.what;
  EXPECT_LE(high, AudioQueue::kHighMs) << run.what;
}

TEST(LiveQueue, StaysWithinBoundsWithoutDroppingOrRepeating) {
  std::vector<LiveRun> runs;
  runs.push_back({"19 ms frames of the chip's clock"});
  runs.push_back({"frames at the console's own pace", 0.0166834, 0.0015, 3579545, 59736});
  runs.push_back({"a host too slow for 19 ms", 0.025});
  runs.push_back({"PAL clock, 1024-sample device chunks", 0.019, 0.002, 3546893, 71364, 1024});
  runs.push_back({"device clock 0.1 % fast", 0.019, 0.0015, 3579545, 71364, 512, 1.001});
  runs.push_back({"device clock 0.1 % slow", 0.019, 0.0015, 3579545, 71364, 512, 0.999});
  runs.push_back(
      {"a device taking 512 samples every 10 ms", 0.019, 0.0015, 3579545, 71364, 512, 512.0 / 480});
  for (const LiveRun& run : runs) {
    const LiveResult r = Simulate(run);
    EXPECT_EQ(r.stats.underruns, 0u) << run.what;
    EXPECT_EQ(r.stats.overflowSamples, 0u) << run.what;
    ExpectWithinBounds(run, r, 2.0);
    // Slope 1 a frame sample, played a few per cent fast, plus up to 1 while the start fades
    // in: a stretch skipped or played twice would jump by hundreds.
    EXPECT_LE(LargestStep(r.out), 3) << run.what;
  }
}

// A message box: the sound fades out within 4 ms, the device gets zeros, nothing counts as an
// underrun, and afterwards the queue goes on from where it was, fading in.
TEST(LiveQueue, SilenceWhileAMessageBoxIsOpen) {
  LiveRun run{"message box from 10 s to 13 s"};
  run.seconds = 20;
  run.silences = {{10.0, 13.0}};
  const LiveResult r = Simulate(run);
  EXPECT_EQ(r.stats.underruns, 0u);
  // Fades move by at most 10,000 / 192 a sample; a click would jump by thousands.
  EXPECT_LE(LargestStep(r.out), 10000 / 192 + 3);
  // Sample i leaves the device one chunk (10.7 ms) after i / 48000 s.
  const size_t quietFrom = static_cast<size_t>(10.01 * 48000), quietTo = 12.98 * 48000;
  for (size_t i = quietFrom; i < quietTo; ++i) ASSERT_EQ(r.out[i], 0) << "sample " << i;
  EXPECT_NE(r.out[static_cast<size_t>(13.1 * 48000)], 0);
  ExpectWithinBounds(run, r, 2.0);
}

// The front end stops without warning (a slow file load): one underrun, a fade instead of a
// click, start again at 60 ms, and back within bounds.
TEST(LiveQueue, RecoversFromAStall) {
  LiveRun run{"stall from 10 s to 10.3 s"};
  run.seconds = 20;
  run.stalls = {{10.0, 10.3}};
  const LiveResult r = Simulate(run);
  EXPECT_EQ(r.stats.underruns, 1u);
  EXPECT_LE(LargestStep(r.out), 10000 / 192 + 3);
  ExpectWithinBounds(run, r, 2.0);
}

// Closing: silence, then the device may go once the queue says it is quiet.
// The host suddenly falls a quarter behind the pace: the queue runs dry before a second of
// frames can show the new pace, so there is one underrun (faded), after which the pace is
// measured afresh and the depth is back within bounds.
TEST(LiveQueue, SuddenChangeOfPace) {
  LiveRun run{"frames slow from 19 to 25 ms at 10 s"};
  run.seconds = 30;
  run.slowFrom = 10;
  const LiveResult r = Simulate(run);
  EXPECT_EQ(r.stats.underruns, 1u);
  EXPECT_LE(LargestStep(r.out), 10000 / 192 + 3);
  ExpectWithinBounds(run, r, 2.0);
}

TEST(LiveQueue, FadesOutBeforeAClose) {
  AudioQueue queue;
  std::vector<int16_t> frame(957, 8000), out(256);
  for (int i = 0; i < 5; ++i) queue.Push(frame, i * 0.019);
  queue.Pull(out, 0.1);
  EXPECT_FALSE(queue.Quiet());
  queue.SetSilent(true);
  std::vector<int16_t> tail;
  while (!queue.Quiet()) {
    queue.Pull(out, 0.1);
    tail.insert(tail.end(), out.begin(), out.end());
    ASSERT_LT(tail.size(), 4096u);
  }
  EXPECT_EQ(tail.back(), 0);
  EXPECT_LE(LargestStep(tail), 8000 / 192 + 1);
}

}  // namespace
}  // namespace sms
