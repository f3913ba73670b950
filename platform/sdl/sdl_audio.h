// Live sound through SDL2's audio device: 48 kHz, 16-bit mono, filled from an AudioQueue
// (platform/audio_queue.h) in SDL's callback. The front end hands over each frame's sound
// once a frame; the queue keeps 40-80 ms ahead of the device by resampling at the pace of
// the frames shown, with a small lean on its depth, and never drops or repeats a sample.
//
// Without a device (no sound server, SDL_AUDIODRIVER naming nothing usable) Open says so in
// one line on stderr and returns false; every other call then does nothing, so the program
// runs on silent.
//
// Close fades out before it closes the device (a close or a message box never clicks). Close
// (or destroy) the audio before SDL itself is shut down, that is before the SDL platform.
//
//   SdlAudio audio;
//   audio.Open(48000.0 * 71364 / 3579545 / 0.019);   // the pace: samples per second shown
//   audio.Push(frameSamples);                          // after every frame
//   audio.SetSilent(true);  platform->MessageBox(...);  audio.SetSilent(false);
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/audio_queue.h"

namespace sms {

class SdlAudio {
 public:
  SdlAudio() = default;
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // expectedPace: the frames' samples per second of real time at the front end's pacing,
  // used until the pace is measured.
  bool Open(double expectedPace = 48000);
  bool IsOpen() const { return device_ != 0; }

  // One frame's sound, 48 kHz in emulated time; stamped with SDL's performance counter.
  void Push(std::span<const int16_t> samples);
  void SetSilent(bool silent);
  void Close();

  AudioQueueStats Stats() const;
  double DepthMs() const;

 private:
  uint32_t device_ = 0;  // SDL_AudioDeviceID
  bool subsystem_ = false;
  std::unique_ptr<AudioQueue> queue_;
};

}  // namespace sms
