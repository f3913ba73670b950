// Save states as bytes, for tests that take one apart: its u32 fields, its sections, and a
// header made to fit a changed body again.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "core/crc32.h"
#include "core/save_state.h"

namespace sms::state_bytes {

inline void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t{bytes[at + i]} << (8 * i);
  return v;
}
// After changing the body: a header whose size and checksum fit it again, so only the
// sections themselves can give the change away.
inline void Reseal(std::vector<uint8_t>& state) {
  const std::span<const uint8_t> body(state.data() + kStateHeaderSize,
                                      state.size() - kStateHeaderSize);
  PutU32(state, 20, static_cast<uint32_t>(body.size()));
  PutU32(state, 24, Crc32(body));
}
// Offsets of the sections' starts in the body, and of the end.
inline std::vector<size_t> SectionBoundaries(const std::vector<uint8_t>& state) {
  std::vector<size_t> at;
  size_t offset = kStateHeaderSize;
  while (offset + 8 <= state.size()) {
    at.push_back(offset);
    offset += 8 + GetU32(state, offset + 4);
  }
  at.push_back(state.size());
  return at;
}
// Where a section starts, or 0 when the state has none of that tag.
inline size_t SectionOffset(const std::vector<uint8_t>& state, const char* tag) {
  for (size_t at : SectionBoundaries(state)) {
    if (at + 4 <= state.size() && std::memcmp(state.data() + at, tag, 4) == 0) return at;
  }
  return 0;
}

}  // namespace sms::state_bytes
