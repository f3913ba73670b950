// Little-endian byte writing and bounds-checked reading for save states. The reader never
// reads past its span: every read after a failed one is refused too, and the caller checks
// ok() once at the end.
//
// Saving and Loading put the two behind one interface, so that each unit walks its own
// fields once, in one function beside it, for both directions (z80/cpu_state.h,
// vdp/vdp_state.h, bus/, sound/, core/frame_loop.h):
//
//   template <class Io>
//   void Visit(Io& io, Thing& s) {
//     io.U16(s.count);            // written from s, or read into it
//     io.Check(s.count <= 100);   // a read that breaks it marks the input bad
//   }
//
// The units take any Io rather than these two classes, so they need nothing from core/.
#pragma once

#include <bit>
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

// The writing side of a visitor: every field goes out as it is; checks pass.
class Saving {
 public:
  explicit Saving(Writer& w) : w_(w) {}
  void U8(uint8_t& v) { w_.U8(v); }
  void Bool(bool& v) { w_.Bool(v); }
  void U16(uint16_t& v) { w_.U16(v); }
  void I16(int16_t& v) { w_.U16(static_cast<uint16_t>(v)); }
  void U32(uint32_t& v) { w_.U32(v); }
  void I32(int32_t& v) { w_.I32(v); }
  void U64(uint64_t& v) { w_.U64(v); }
  void F32(float& v) { w_.U32(std::bit_cast<uint32_t>(v)); }
  void F64(double& v) { w_.U64(std::bit_cast<uint64_t>(v)); }
  void Bytes(std::span<uint8_t> b) { w_.Bytes(b); }
  // An enumeration stored in a byte, `last` its highest value.
  template <class E>
  void Enum(E& v, E /*last*/) {
    w_.U8(static_cast<uint8_t>(v));
  }
  // A length byte and the characters.
  void ShortString(std::string& s) {
    w_.U8(static_cast<uint8_t>(s.size()));
    for (char c : s) w_.U8(static_cast<uint8_t>(c));
  }
  // A u32 size and the bytes; on reading, the size must be `size`.
  void Block(std::vector<uint8_t>& b, size_t /*size*/) {
    w_.U32(static_cast<uint32_t>(b.size()));
    w_.Bytes(b);
  }
  void Check(bool /*ok*/) {}
  Writer& writer() { return w_; }

 private:
  Writer& w_;
};

// The reading side: every field is read into its place, and what no console could have
// saved marks the input bad.
class Loading {
 public:
  explicit Loading(Reader& r) : r_(r) {}
  void U8(uint8_t& v) { v = r_.U8(); }
  void Bool(bool& v) { v = r_.Bool(); }
  void U16(uint16_t& v) { v = r_.U16(); }
  void I16(int16_t& v) { v = static_cast<int16_t>(r_.U16()); }
  void U32(uint32_t& v) { v = r_.U32(); }
  void I32(int32_t& v) { v = r_.I32(); }
  void U64(uint64_t& v) { v = r_.U64(); }
  void F32(float& v) { v = std::bit_cast<float>(r_.U32()); }
  void F64(double& v) { v = std::bit_cast<double>(r_.U64()); }
  void Bytes(std::span<uint8_t> b) { r_.Bytes(b); }
  // A byte past `last` names no value, and is not given to the enumeration.
  template <class E>
  void Enum(E& v, E last) {
    const uint8_t stored = r_.U8();
    if (stored > static_cast<uint8_t>(last)) {
      r_.Fail();
      return;
    }
    v = static_cast<E>(stored);
  }
  void ShortString(std::string& s) {
    const uint8_t length = r_.U8();
    const std::span<const uint8_t> chars = r_.Span(length);
    s.assign(chars.begin(), chars.end());
  }
  // A stored size other than the expected one is refused before anything is allocated for
  // it, whatever the size field says.
  void Block(std::vector<uint8_t>& b, size_t size) {
    if (r_.U32() != size) {
      r_.Fail();
      return;
    }
    b.resize(size);
    r_.Bytes(b);
  }
  void Check(bool ok) {
    if (!ok) r_.Fail();
  }
  Reader& reader() { return r_; }

 private:
  Reader& r_;
};

}  // namespace sms::state_io
