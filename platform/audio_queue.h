// The live sound path between the emulator's frames and an audio device: a queue of device
// samples that the front end fills once a frame and the device drains at its own clock, kept
// 40-80 ms deep (aiming at 60) by resampling each frame's sound at a ratio that follows the
// pace of the frames and leans slightly on the queue's depth. No sample is ever dropped or
// repeated; the sound is only played a little faster or slower.
//
// The ratio has three parts:
// - The pace: the frames' sound comes in emulated time (48 kHz of the emulated clock), but
//   the frames are shown at the front end's pace, and the sound has to keep up with them.
//   The specified console shows 71,364 cycles every 19 ms, 19.94 ms of sound a frame at the
//   chip's clock, so its sound plays 4.9 % fast (as the game itself runs); a host too slow
//   for the pace slows both down alike. The front end says what pace it expects; from 150 ms
//   of frames on, the pace is measured: samples handed over per second of the caller's clock
//   over the last second of frames (a gap of more than 200 ms, a silence or an underrun
//   starts the measurement again).
// - The device's pace: samples the device takes per second of the same clock, measured over
//   the last four seconds of its requests (a device is trusted to run at its nominal rate
//   until 300 ms of requests are seen, and held within 10 % of it). A real device is exact
//   to a few parts per million; SDL's disk driver, for one, sleeps whole milliseconds and
//   takes 512 samples every 10 ms.
// - The drift: whatever the two measurements miss shows in the depth. The depth, smoothed
//   over about 20 frames, moves the ratio by at most +-0.5 % while it is within the bounds,
//   by up to +-2 % while outside (the first frames before the paces are measured, a sudden
//   change of pace).
//
// Silence on request (while a message box is open): the sound fades out over 4 ms and the
// queue waits untouched; it resumes with a fade-in. When the queue runs dry while playing
// (an underrun: the front end stopped without asking for silence), the last sample fades out
// and the queue plays again once it is back at 50 ms (half a frame below the target, which
// the depth just after each push then centres on). Start-up also waits for 50 ms.
//
// The class does no locking and has no clock of its own: Push and SetSilent come from the
// front end with the time, Pull from the device; the caller keeps them apart (SdlAudio holds
// the device lock around them).
//
//   AudioQueue queue;
//   queue.Push(frameSamples, secondsNow);     // once a frame
//   queue.Pull(deviceBuffer, secondsNow);     // in the device's callback
//   queue.SetSilent(true);                    // a message box opens
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace sms {

struct AudioQueueStats {
  uint64_t pushes = 0;
  uint64_t underruns = 0;        // the queue ran dry while playing
  uint64_t overflowSamples = 0;  // refused because the queue was full (a front end pushing
                                 // while silent for seconds); never happens while paced
  // Depth just after each push while playing, in samples and as a histogram of milliseconds.
  int minDepth = 0;
  int maxDepth = 0;
  std::array<uint32_t, 501> depthMs{};  // the last bucket takes everything deeper
  double MedianDepthMs() const;
};

class AudioQueue {
 public:
  static constexpr int kTargetMs = 60;
  static constexpr int kLowMs = 40;
  static constexpr int kHighMs = 80;
  static constexpr double kMaxAdjust = 0.005;

  // expectedPace: input samples per second the frames should bring, until the pace is
  // measured (a front end pacing 19 ms frames of 71,364 cycles at 3,579,545 Hz expects
  // 48,000 x 71,364 / 3,579,545 / 0.019 = 50,367).
  explicit AudioQueue(int deviceRate = 48000, double expectedPace = 48000);

  // One frame's sound at the input rate, handed over at `nowSeconds` on the caller's clock.
  void Push(std::span<const int16_t> samples, double nowSeconds);
  // Fills `out` for the device, asked for at `nowSeconds` on the same clock as Push's.
  void Pull(std::span<int16_t> out, double nowSeconds);
  void SetSilent(bool silent);

  // Nothing audible comes out any more (after a silence's fade-out): the device may close.
  bool Quiet() const { return gain_ == 0; }
  int Depth() const { return count_; }  // device samples waiting
  double DepthMs() const { return count_ * 1000.0 / deviceRate_; }
  double Ratio() const { return step_; }  // input samples per device sample
  double Pace() const { return pace_; }   // input samples per second of the caller's clock
  double DevicePace() const { return devicePace_; }  // device samples per second
  const AudioQueueStats& Stats() const { return stats_; }

 private:
  struct PacePoint {
    double time;
    uint64_t samples;  // samples passed up to this point
  };
  // Samples per second over a window of points no longer than `seconds`; 0 until the window
  // spans `minimum` seconds.
  static double Rate(std::vector<PacePoint>& window, PacePoint point, double seconds,
                     double minimum);

  void MeasurePace(size_t count, double now);
  void Resample(std::span<const int16_t> samples);
  void Store(int16_t sample);

  int deviceRate_;
  double pace_;
  double step_ = 1.0;
  double depthAverage_;

  std::vector<PacePoint> paceWindow_;
  uint64_t handedOver_ = 0;
  bool paceStale_ = false;
  double devicePace_;
  std::vector<PacePoint> deviceWindow_;
  uint64_t pulled_ = 0;

  std::vector<float> input_;  // input samples not yet passed, from the one before pos_
  double pos_ = 1.0;

  std::vector<int16_t> ring_;
  size_t head_ = 0;  // next sample to play
  int count_ = 0;

  bool silent_ = false;
  bool playing_ = false;
  float gain_ = 0;
  float last_ = 0;

  AudioQueueStats stats_;
};

}  // namespace sms
