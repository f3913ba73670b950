#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <cstdio>

namespace sms {
namespace {

constexpr int kDeviceRate = 48000;
constexpr int kDeviceChunk = 512;  // samples SDL asks for at a time: 10.7 ms
constexpr int kCloseWaitMs = 200;  // the fade-out ends at the next callback, 4-15 ms away

double Seconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

void Fill(void* userdata, Uint8* stream, int len) {
  auto* queue = static_cast<AudioQueue*>(userdata);
  queue->Pull(std::span<int16_t>(reinterpret_cast<int16_t*>(stream),
                                 static_cast<size_t>(len) / sizeof(int16_t)),
              Seconds());
}

// Holds SDL's lock on the device, which its callback runs under.
class DeviceLock {
 public:
  explicit DeviceLock(uint32_t device) : device_(device) { SDL_LockAudioDevice(device_); }
  ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  uint32_t device_;
};

}  // namespace

SdlAudio::~SdlAudio() { Close(); }

bool SdlAudio::Open(double expectedPace) {
  if (device_) return true;
  auto fail = [](const char* why) {
    std::fprintf(stderr, "smsemu: no sound: cannot open an audio device (%s); running silent\n",
                 why);
    return false;
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
  subsystem_ = true;
  queue_ = std::make_unique<AudioQueue>(kDeviceRate, expectedPace);
  SDL_AudioSpec want{};
  want.freq = kDeviceRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kDeviceChunk;
  want.callback = Fill;
  want.userdata = queue_.get();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware wants behind the callback.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    fail(SDL_GetError());
    Close();
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::Push(std::span<const int16_t> samples) {
  if (!device_) return;
  const double now = Seconds();
  DeviceLock lock(device_);
  queue_->Push(samples, now);
}

void SdlAudio::SetSilent(bool silent) {
  if (!device_) return;
  DeviceLock lock(device_);
  queue_->SetSilent(silent);
}

void SdlAudio::Close() {
  if (device_) {
    // SDL may already be shut down (the device is gone then, and so is the wait's reason).
    if (SDL_WasInit(SDL_INIT_AUDIO)) {
      SetSilent(true);
      for (int waited = 0; waited < kCloseWaitMs; ++waited) {
        {
          DeviceLock lock(device_);
          if (queue_->Quiet()) break;
        }
        SDL_Delay(1);
      }
    }
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
}

AudioQueueStats SdlAudio::Stats() const {
  if (!device_) return queue_ ? queue_->Stats() : AudioQueueStats{};
  DeviceLock lock(device_);
  return queue_->Stats();
}

double SdlAudio::DepthMs() const {
  if (!device_) return 0;
  DeviceLock lock(device_);
  return queue_->DepthMs();
}

}  // namespace sms
