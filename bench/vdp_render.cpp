// Rendering throughput: whole frames of 192 lines with a scrolled background and 64 sprites
// on screen, with their host pixels, on each chip and on the host's vector paths or without
// them; the host resolve of a whole frame alone; and the cost of the VRAM writes that keep
// the decoded pattern rows current.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "vdp/vdp.h"

namespace {

sms::PaletteTable Palette() {
  sms::PaletteTable p{};
  for (uint32_t v = 0; v < 64; ++v) p[v] = v * 0x030507u;
  return p;
}

void Control(sms::Vdp& vdp, uint8_t a, uint8_t b) {
  vdp.VdpControlWrite(a);
  vdp.VdpControlWrite(b);
}

// A busy scene: every tile a pattern of all colours, names with every flip and palette, 64
// sprites of 8 x 16 spread over the whole screen (eight crossing each line band).
void BuildScene(sms::Vdp& vdp) {
  vdp.ResetVdp();
  Control(vdp, 0x00, 0x40);
  for (int i = 0; i < 0x3800; ++i) vdp.VdpDataWrite(static_cast<uint8_t>(i * 37 + (i >> 5)));
  for (int r = 0; r < 28; ++r) {
    for (int c = 0; c < 32; ++c) {
      vdp.VdpDataWrite(static_cast<uint8_t>(r * 32 + c));
      vdp.VdpDataWrite(static_cast<uint8_t>((r + c) & 0x1F));
    }
  }
  Control(vdp, 0x00, 0x7F);  // sprite attribute table at 0x3F00
  for (int i = 0; i < 64; ++i) vdp.VdpDataWrite(static_cast<uint8_t>((i % 8) * 24 + i / 8));
  for (int i = 0; i < 64; ++i) vdp.VdpDataWrite(0);
  for (int i = 0; i < 64; ++i) {
    vdp.VdpDataWrite(static_cast<uint8_t>(i * 29));
    vdp.VdpDataWrite(static_cast<uint8_t>(i * 2));
  }
  Control(vdp, 0x00, 0xC0);
  for (int i = 0; i < 32; ++i) vdp.VdpDataWrite(static_cast<uint8_t>(i * 2 + 1));
  Control(vdp, 0x00, 0x80);  // register 0: nothing locked, no blank
  Control(vdp, 0x42, 0x81);  // display on, 8 x 16 sprites
  Control(vdp, 0x00, 0x86);  // sprite patterns from tile 0
  Control(vdp, 0x2B, 0x88);  // horizontal scroll 43
  Control(vdp, 0x51, 0x89);  // vertical scroll 81
}

void BM_RenderFrame(benchmark::State& state) {
  static const sms::PaletteTable palette = Palette();
  sms::Vdp vdp(palette);
  BuildScene(vdp);
  for (auto _ : state) {
    for (int line = 0; line < 192; ++line) vdp.RenderLine(line);
    benchmark::DoNotOptimize(vdp.FrameBuffer()[100 * 256 + 100]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());  // items = frames
}
BENCHMARK(BM_RenderFrame);

// Arguments: the hardware chip (0/1), the scalar paths (0/1).
void BM_RenderFrameBy(benchmark::State& state) {
  static const sms::PaletteTable palette = Palette();
  sms::Vdp vdp(palette, sms::VdpModel{.hardware = state.range(0) != 0});
  if (state.range(1)) vdp.UseScalarPaths();
  BuildScene(vdp);
  vdp.VdpScanline(0);
  for (auto _ : state) {
    for (int line = 0; line < 192; ++line) vdp.RenderLine(line);
    benchmark::DoNotOptimize(vdp.FrameBuffer()[100 * 256 + 100]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());  // items = frames
}
BENCHMARK(BM_RenderFrameBy)->ArgNames({"hardware", "scalar"})->ArgsProduct({{0, 1}, {0, 1}});

// The host pixels of a whole drawn frame, as a new palette asks for them.
void BM_HostResolve(benchmark::State& state) {
  static const sms::PaletteTable palette = Palette();
  sms::Vdp vdp(palette);
  if (state.range(0)) vdp.UseScalarPaths();
  BuildScene(vdp);
  for (int line = 0; line < 192; ++line) vdp.RenderLine(line);
  for (auto _ : state) {
    vdp.SetPalette(palette);
    benchmark::DoNotOptimize(vdp.FrameBuffer()[100 * 256 + 100]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());  // items = frames
}
BENCHMARK(BM_HostResolve)->ArgName("scalar")->Arg(0)->Arg(1);

void BM_VRamWrite(benchmark::State& state) {
  static const sms::PaletteTable palette = Palette();
  sms::Vdp vdp(palette);
  Control(vdp, 0x00, 0x40);
  uint8_t value = 0;
  for (auto _ : state) {
    vdp.VdpDataWrite(value++);
  }
  benchmark::DoNotOptimize(vdp.VRam()[0]);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VRamWrite);

}  // namespace

BENCHMARK_MAIN();
