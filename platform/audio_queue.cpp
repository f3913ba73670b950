#include "platform/audio_queue.h"

#include <algorithm>
#include <cmath>

namespace sms {
namespace {

constexpr double kPaceWindowSeconds = 1.0;
constexpr double kPaceMinimumSeconds = 0.15;  // shorter spans are too rough to trust
constexpr double kPaceGapSeconds = 0.2;       // a pause, not a frame
// The device's clock does not change, and its requests come in chunks: a long window.
constexpr double kDeviceWindowSeconds = 4.0;
constexpr double kDeviceMinimumSeconds = 0.3;
constexpr double kDeviceTolerance = 0.1;
// The lean is proportional to the smoothed depth's distance from the target: kMaxAdjust at
// a bound (20 ms away), growing beyond the bounds up to kOutOfBoundsAdjust (the first frames,
// before the pace is measured; a sudden change of pace), to come back within a second or two.
constexpr double kDepthGain =
    AudioQueue::kMaxAdjust * AudioQueue::kTargetMs / (AudioQueue::kHighMs - AudioQueue::kTargetMs);
constexpr double kOutOfBoundsAdjust = 0.02;
constexpr double kDepthSmoothing = 0.05;  // per push: about 20 frames
constexpr int kFadeMs = 4;
constexpr int kCapacityMs = 500;

// Cubic (Catmull-Rom) interpolation between b and c, t in [0, 1).
float Interpolate(float a, float b, float c, float d, float t) {
  return b + 0.5f * t *
                 (c - a + t * (2.0f * a - 5.0f * b + 4.0f * c - d + t * (3.0f * (b - c) + d - a)));
}

}  // namespace

double AudioQueueStats::MedianDepthMs() const {
  uint64_t total = 0;
  for (uint32_t n : depthMs) total += n;
  uint64_t seen = 0;
  for (size_t ms = 0; ms < depthMs.size(); ++ms) {
    seen += depthMs[ms];
    if (total > 0 && 2 * seen >= total) return static_cast<double>(ms);
  }
  return 0;
}

AudioQueue::AudioQueue(int deviceRate, double expectedPace)
    : deviceRate_(deviceRate),
      pace_(expectedPace),
      step_(expectedPace / deviceRate),
      depthAverage_(kTargetMs * deviceRate / 1000.0),
      devicePace_(deviceRate),
      input_(1, 0.0f),
      ring_(static_cast<size_t>(deviceRate) * kCapacityMs / 1000) {}

void AudioQueue::SetSilent(bool silent) {
  if (silent && !silent_) paceWindow_.clear();  // the pause says nothing about the pace
  silent_ = silent;
}

double AudioQueue::Rate(std::vector<PacePoint>& window, PacePoint point, double seconds,
                        double minimum) {
  window.push_back(point);
  size_t drop = 0;
  while (window.size() - drop > 2 && point.time - window[drop + 1].time >= seconds) ++drop;
  window.erase(window.begin(), window.begin() + static_cast<long>(drop));
  const PacePoint& first = window.front();
  const double span = point.time - first.time;
  return span >= minimum ? (point.samples - first.samples) / span : 0.0;
}

void AudioQueue::MeasurePace(size_t count, double now) {
  if (paceStale_) paceWindow_.clear();
  paceStale_ = false;
  if (!paceWindow_.empty()) {
    const double since = now - paceWindow_.back().time;
    if (since > kPaceGapSeconds || since < 0) paceWindow_.clear();
  }
  handedOver_ += count;
  const double rate =
      Rate(paceWindow_, {now, handedOver_}, kPaceWindowSeconds, kPaceMinimumSeconds);
  if (rate > 0) pace_ = rate;
}

void AudioQueue::Push(std::span<const int16_t> samples, double nowSeconds) {
  ++stats_.pushes;
  MeasurePace(samples.size(), nowSeconds);
  const double target = kTargetMs * deviceRate_ / 1000.0;
  const double lean = std::clamp(kDepthGain * (depthAverage_ - target) / target,
                                 -kOutOfBoundsAdjust, kOutOfBoundsAdjust);
  step_ = pace_ / devicePace_ * (1.0 + lean);
  Resample(samples);
  depthAverage_ += kDepthSmoothing * (count_ - depthAverage_);
  if (playing_ && !silent_) {
    if (stats_.minDepth == 0 && stats_.maxDepth == 0) stats_.minDepth = count_;
    stats_.minDepth = std::min(stats_.minDepth, count_);
    stats_.maxDepth = std::max(stats_.maxDepth, count_);
    const size_t ms = static_cast<size_t>(DepthMs());
    ++stats_.depthMs[std::min(ms, stats_.depthMs.size() - 1)];
  }
}

void AudioQueue::Store(int16_t sample) {
  if (count_ == static_cast<int>(ring_.size())) {
    ++stats_.overflowSamples;
    return;
  }
  ring_[(head_ + count_) % ring_.size()] = sample;
  ++count_;
}

// input_[0] is the sample before the interpolation point's left neighbour; pos_ indexes
// input_ and never falls below 1, so every output has the four neighbours it needs.
void AudioQueue::Resample(std::span<const int16_t> samples) {
  input_.insert(input_.end(), samples.begin(), samples.end());
  for (;;) {
    const size_t i = static_cast<size_t>(pos_);
    if (i + 2 >= input_.size()) break;
    const float t = static_cast<float>(pos_ - i);
    const float v = Interpolate(input_[i - 1], input_[i], input_[i + 1], input_[i + 2], t);
    Store(static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L)));
    pos_ += step_;
  }
  const size_t keep = static_cast<size_t>(pos_) - 1;
  input_.erase(input_.begin(), input_.begin() + static_cast<long>(keep));
  pos_ -= static_cast<double>(keep);
}

void AudioQueue::Pull(std::span<int16_t> out, double nowSeconds) {
  if (!deviceWindow_.empty() && nowSeconds < deviceWindow_.back().time) deviceWindow_.clear();
  const double rate =
      Rate(deviceWindow_, {nowSeconds, pulled_}, kDeviceWindowSeconds, kDeviceMinimumSeconds);
  if (rate > 0) {
    devicePace_ = std::clamp(rate, deviceRate_ * (1 - kDeviceTolerance),
                             deviceRate_ * (1 + kDeviceTolerance));
  }
  pulled_ += out.size();
  const float fade = 1000.0f / (kFadeMs * deviceRate_);
  // Playing starts half a frame below the target: the depth just after each push then
  // centres on the target.
  const int primed = (kTargetMs - 10) * deviceRate_ / 1000;
  for (int16_t& sample : out) {
    if (!playing_ && !silent_ && count_ >= primed) playing_ = true;
    const bool wanted = playing_ && !silent_;
    if (!wanted && gain_ == 0) {
      sample = 0;
      continue;
    }
    if (count_ > 0) {
      last_ = ring_[head_];
      head_ = (head_ + 1) % ring_.size();
      --count_;
    } else if (wanted) {
      // The frames came slower than measured: measure again from the next one.
      ++stats_.underruns;
      playing_ = false;
      paceStale_ = true;
    }
    const bool rising = playing_ && !silent_;
    gain_ = rising ? std::min(1.0f, gain_ + fade) : std::max(0.0f, gain_ - fade);
    sample = static_cast<int16_t>(std::lround(last_ * gain_));
  }
}

}  // namespace sms
