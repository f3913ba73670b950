// A WAV file of 16-bit PCM samples (48 kHz mono unless told otherwise), written as it goes:
// the header first with the sizes left open, the samples appended frame by frame, the sizes
// filled in by Close.
//
// Every failure (the file cannot be created, a write or the final flush fails, the data grows
// past what a WAV header can describe) makes the call return false and leaves the reason in
// Error(); later calls do nothing and return false. A caller turns a false into its exit status.
//
//   WavWriter wav;
//   if (!wav.Open("run.wav")) return Fail(wav.Error());
//   wav.Append(frameSamples);                 // each frame
//   if (!wav.Close()) return Fail(wav.Error());
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace sms {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();  // closes an open file; a failure then goes unreported (call Close to see it)
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool Open(const std::string& path, int sampleRate = 48000, int channels = 1);
  bool Append(std::span<const int16_t> samples);
  bool Close();

  const std::string& Error() const { return error_; }
  uint64_t SamplesWritten() const { return dataBytes_ / 2; }

 private:
  bool Fail(const char* what);
  bool WriteBytes(const uint8_t* bytes, size_t count);
  bool WriteHeader(uint32_t dataBytes);

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string error_;
  int sampleRate_ = 48000;
  int channels_ = 1;
  uint64_t dataBytes_ = 0;
};

}  // namespace sms
