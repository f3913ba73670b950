// Host pixels: every colour value through any palette, on the shuffle path and the table
// path alike, and the frame's undrawn pixels black.
#include "vdp/host_pixels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "vdp/vdp.h"

namespace sms::test {
namespace {

TEST(VdpHostPixels, EveryValueThroughAnyPaletteOnBothPaths) {
  std::mt19937 random(64);
  std::array<uint32_t, 64> palette{};
  for (uint32_t& c : palette) c = static_cast<uint32_t>(random());  // top byte too
  // Each value 0..64 in every position of a 32-pixel block.
  std::vector<uint8_t> from;
  for (int shift = 0; shift < 65; ++shift) {
    for (int i = 0; i < 65; ++i) from.push_back(static_cast<uint8_t>((i + shift) % 65));
  }
  from.resize(from.size() / 32 * 32);
  for (bool tableOnly : {false, true}) {
    HostColours colours;
    if (tableOnly) colours.UseTableOnly();
    colours.Set(palette);
    std::vector<uint32_t> to(from.size(), 0xDEADBEEF);
    colours.Resolve(from.data(), to.data(), from.size());
    for (size_t i = 0; i < from.size(); ++i) {
      const uint32_t want = from[i] < 64 ? palette[from[i]] : 0;
      ASSERT_EQ(to[i], want) << (tableOnly ? "table" : "shuffle") << ", pixel " << i << ", value "
                             << int(from[i]);
    }
  }
}

// A chip's frame restored with every value, resolved after a palette change and again after
// rows are redrawn.
TEST(VdpHostPixels, FrameBufferFollowsTheFrameAndThePalette) {
  for (bool scalar : {false, true}) {
    PaletteTable first{}, second{};
    for (uint32_t v = 0; v < 64; ++v) {
      first[v] = 0x010203u * v;
      second[v] = 0xFFFFFFu - v;
    }
    Vdp vdp(first);
    if (scalar) vdp.UseScalarPaths();
    VdpState state = vdp.State();
    for (size_t i = 0; i < state.frame.size(); ++i) state.frame[i] = static_cast<uint8_t>(i % 65);
    ASSERT_TRUE(vdp.SetState(state));
    for (const PaletteTable* p : {&first, &second}) {
      vdp.SetPalette(*p);
      for (size_t i = 0; i < state.frame.size(); ++i) {
        const uint8_t v = state.frame[i];
        ASSERT_EQ(vdp.FrameBuffer()[i], v < 64 ? (*p)[v] : 0u) << i;
      }
    }
    vdp.VdpControlWrite(0x40);
    vdp.VdpControlWrite(0x81);  // display on: line 5 becomes colour RAM entry 0, value 0
    vdp.RenderLine(5);
    for (int x = 0; x < 256; ++x) ASSERT_EQ(vdp.FrameBuffer()[5 * 256 + x], second[0]) << x;
  }
}

}  // namespace
}  // namespace sms::test
