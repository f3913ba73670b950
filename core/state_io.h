// Little-endian byte writing and bounds-checked reading for save states. The reader never
// reads past its span: every read after a failed one is refused too, and the caller checks
// ok() once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace sms::state_io {

class Writer {
 public:
  explicit Writer(size_t expected = 0) { bytes_.reserve(expected); }
  void U8(uint8_t v) { bytes_.push_back(v); }
  void Bool(bool v) { U8(v ? 1 : 0); }
  void U16(uint16_t v) { Little(v, 2); }
  void U32(uint32_t v) { Little(v, 4); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U64(uint64_t v) { Little(v, 8); }
  void Bytes(std::span<const uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  void PutU32At(size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  size_t Size() const { return bytes_.size(); }
  std::vector<uint8_t>& Data() { return bytes_; }

 private:
  void Little(uint64_t v, int count) {
    for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t> bytes_;
};

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint8_t U8() { return static_cast<uint8_t>(Little(1)); }
  // A stored flag is 0 or 1; anything else marks the input as bad.
  bool Bool() {
    const uint8_t v = U8();
    if (v > 1) ok_ = false;
    return v == 1;
  }
  uint16_t U16() { return static_cast<uint16_t>(Little(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Little(4)); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  uint64_t U64() { return Little(8); }
  // Copies exactly out.size() bytes, or marks the input as bad.
  void Bytes(std::span<uint8_t> out) {
    if (!Take(out.size())) return;
    if (!out.empty()) std::memcpy(out.data(), bytes_.data() + position_ - out.size(), out.size());
  }
  // The next `count` bytes as a span (empty and bad when fewer are left).
  std::span<const uint8_t> Span(size_t count) {
    if (!Take(count)) return {};
    return bytes_.subspan(position_ - count, count);
  }
  void Fail() { ok_ = false; }
  bool ok() const { return ok_; }
  size_t Left() const { return bytes_.size() - position_; }

 private:
  bool Take(size_t count) {
    if (!ok_ || count > Left()) {
      ok_ = false;
      return false;
    }
    position_ += count;
    return true;
  }
  uint64_t Little(int count) {
    if (!Take(static_cast<size_t>(count))) return 0;
    uint64_t v = 0;
    for (int i = 0; i < count; ++i) {
      v |= uint64_t{bytes_[position_ - static_cast<size_t>(count) + static_cast<size_t>(i)]}
           << (8 * i);
    }
    return v;
  }

  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace sms::state_io
