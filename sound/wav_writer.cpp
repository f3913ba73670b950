/*
 * Writes a 16-bit PCM WAV file in one pass. Open writes a 44-byte header with zero sizes, Append
 * turns each sample into two little-endian bytes and counts them in dataBytes_, and Close seeks
 * back and rewrites the header with the final size. Every failure goes through Fail, which keeps
 * only the first message and closes the file, so each later Append or Close finds no file and
 * returns false.
 */
#include "sound/wav_writer.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace sms {
namespace {

// The 12-byte RIFF header, the 24-byte fmt chunk and the 8-byte data chunk header, as WriteHeader
// lays them out.
constexpr uint32_t kHeaderBytes = 44;
// The RIFF size field counts everything after its own 8 bytes in 32 bits.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFu - (kHeaderBytes - 8);

// Little-endian, as WAV stores it: 0x1234 becomes 0x34 then 0x12.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

}  // namespace

WavWriter::~WavWriter() {
  if (file_) Close();
}

bool WavWriter::Fail(const char* what) {
  if (error_.empty()) {
    error_ = std::string(what) + " " + path_;
    // Callers clear errno before the call that may fail, so only that call's error code is
    // appended.
    if (errno != 0) error_ += std::string(": ") + std::strerror(errno);
  }
  if (file_) std::fclose(file_);
  file_ = nullptr;
  return false;
}

bool WavWriter::WriteBytes(const uint8_t* bytes, size_t count) {
  errno = 0;
  if (std::fwrite(bytes, 1, count, file_) != count) return Fail("cannot write");
  return true;
}

bool WavWriter::WriteHeader(uint32_t dataBytes) {
  std::array<uint8_t, kHeaderBytes> h{};
  std::memcpy(&h[0], "RIFF", 4);
  Put32(&h[4], dataBytes + kHeaderBytes - 8);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  Put32(&h[16], 16);  // fmt chunk size
  Put16(&h[20], 1);   // PCM
  Put16(&h[22], static_cast<uint32_t>(channels_));
  Put32(&h[24], static_cast<uint32_t>(sampleRate_));
  Put32(&h[28], static_cast<uint32_t>(sampleRate_ * channels_ * 2));  // bytes per second
  Put16(&h[32], static_cast<uint32_t>(channels_ * 2));                // bytes per frame
  Put16(&h[34], 16);                                                  // bits per sample
  std::memcpy(&h[36], "data", 4);
  Put32(&h[40], dataBytes);
  return WriteBytes(h.data(), h.size());
}

bool WavWriter::Open(const std::string& path, int sampleRate, int channels) {
  // A writer opens once: a second Open, or one after a failure, is refused.
  if (file_ || !error_.empty()) return false;
  path_ = path;
  sampleRate_ = sampleRate;
  channels_ = channels;
  dataBytes_ = 0;
  errno = 0;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return Fail("cannot create");
  return WriteHeader(0);
}

bool WavWriter::Append(std::span<const int16_t> samples) {
  if (!file_) return false;
  if (samples.empty()) return true;
  // Checked before writing, so a call that would pass the limit writes none of its samples.
  if (dataBytes_ + samples.size() * 2 > kMaxDataBytes) {
    errno = 0;
    return Fail("too much sound for one WAV file:");
  }
  std::vector<uint8_t> bytes(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    Put16(&bytes[2 * i], static_cast<uint16_t>(samples[i]));
  }
  dataBytes_ += bytes.size();
  return WriteBytes(bytes.data(), bytes.size());
}

bool WavWriter::Close() {
  // Without a file, success means the writer was opened and never failed, as for a second Close.
  if (!file_) return error_.empty() && !path_.empty();
  errno = 0;
  if (std::fseek(file_, 0, SEEK_SET) != 0) return Fail("cannot complete");
  if (!WriteHeader(static_cast<uint32_t>(dataBytes_))) return false;
  errno = 0;
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (closed != 0) return Fail("cannot write");
  return true;
}

}  // namespace sms
