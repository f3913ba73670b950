// Colour values to host pixels, 32 at a time where the host has AVX2.
#include "vdp/host_pixels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SMS_HOST_WIDE 1
#endif

namespace sms {
namespace {

#ifdef SMS_HOST_WIDE
using Steps = std::array<std::array<std::array<uint8_t, 16>, 5>, 4>;

// A byte shuffle leaves 0 where the index has its top bit set: value - 16k is negative
// exactly for the values below step k, so each value picks up the steps 0..v/16 and their
// XOR is its byte.
[[gnu::target("avx2")]] void ResolveWide(const uint8_t* from, uint32_t* to, size_t count,
                                         const Steps& steps) {
  __m256i table[4][5];
  for (int b = 0; b < 4; ++b) {
    for (int k = 0; k < 5; ++k) {
      table[b][k] = _mm256_broadcastsi128_si256(
          _mm_load_si128(reinterpret_cast<const __m128i*>(steps[b][k].data())));
    }
  }
  const __m256i sixteen = _mm256_set1_epi8(16);
  for (size_t i = 0; i < count; i += 32) {
    __m256i index[5];
    index[0] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
    for (int k = 1; k < 5; ++k) index[k] = _mm256_sub_epi8(index[k - 1], sixteen);
    __m256i byte[4];
    for (int b = 0; b < 4; ++b) {
      __m256i v = _mm256_shuffle_epi8(table[b][0], index[0]);
      for (int k = 1; k < 5; ++k)
        v = _mm256_xor_si256(v, _mm256_shuffle_epi8(table[b][k], index[k]));
      byte[b] = v;
    }
    // Interleave the four byte planes into pixels. The unpacks work within each 16-byte
    // half, so quarter q of a result holds pixels 4q..4q+3 of its half: the halves are
    // paired up again on the way out.
    const __m256i lowPairsLo = _mm256_unpacklo_epi8(byte[0], byte[1]);
    const __m256i lowPairsHi = _mm256_unpackhi_epi8(byte[0], byte[1]);
    const __m256i highPairsLo = _mm256_unpacklo_epi8(byte[2], byte[3]);
    const __m256i highPairsHi = _mm256_unpackhi_epi8(byte[2], byte[3]);
    const __m256i p0 = _mm256_unpacklo_epi16(lowPairsLo, highPairsLo);  // 0-3 | 16-19
    const __m256i p1 = _mm256_unpackhi_epi16(lowPairsLo, highPairsLo);  // 4-7 | 20-23
    const __m256i p2 = _mm256_unpacklo_epi16(lowPairsHi, highPairsHi);  // 8-11 | 24-27
    const __m256i p3 = _mm256_unpackhi_epi16(lowPairsHi, highPairsHi);  // 12-15 | 28-31
    __m256i* out = reinterpret_cast<__m256i*>(to + i);
    _mm256_storeu_si256(out + 0, _mm256_permute2x128_si256(p0, p1, 0x20));
    _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
    _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
    _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
  }
}

bool HostHasWideShuffle() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#else
bool HostHasWideShuffle() { return false; }
#endif

}  // namespace

HostColours::HostColours() : wide_(HostHasWideShuffle()) {}

void HostColours::Set(const std::array<uint32_t, 64>& colours) {
  lookup_.fill(0);
  for (int v = 0; v < 64; ++v) lookup_[v] = colours[v];
  auto byteOf = [&](int v, int b) {
    return v < 64 ? static_cast<uint8_t>(colours[v] >> (8 * b)) : uint8_t{0};
  };
  for (int b = 0; b < 4; ++b) {
    for (int k = 0; k < 5; ++k) {
      for (int i = 0; i < 16; ++i) {
        const uint8_t below = k > 0 ? byteOf(16 * (k - 1) + i, b) : 0;
        step_[b][k][i] = byteOf(16 * k + i, b) ^ below;
      }
    }
  }
}

void HostColours::Resolve(const uint8_t* from, uint32_t* to, size_t count) const {
#ifdef SMS_HOST_WIDE
  if (wide_) return ResolveWide(from, to, count, step_);
#endif
  for (size_t i = 0; i < count; ++i) to[i] = lookup_[from[i]];
}

}  // namespace sms
