// The sound generator's cost per frame of 71,364 cycles with all four channels sounding, in
// three scenes, beside a silent chip, and the alias level of the 4 kHz square (a windowed DFT
// of the output):
//   silent nothing written: the counters run and the frame's samples are still produced;
//   chord  three tones of a chord (periods 0x0FE, 0x11D, 0x17C) and white noise at the
//          fastest fixed rate, with 8 volume writes a frame, as music drives the chip;
//   dense  the highest audible tones (periods 5-7), white noise clocked by tone 2, and a volume
//          write every 1,115 cycles (64 a frame), as sample playback does;
//   worst  every tone at period 2 and the noise clocked by it: the output changes on every
//          tick of the chip, 4,460 band-limited steps a frame.
//
//   build/bench/sound_bench                      # figures: alias level, then microseconds
// and for instructions a frame ("Collected" / 1000), one line:
//   valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect='*RunFrames*'
//       build/bench/sound_bench --frames 1000 --scene chord
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sound/sound_generator.h"
#include "tests/support/sound_measure.h"

namespace {

using sms::SoundGenerator;
constexpr uint32_t kFrameCycles = 71364;

enum class Scene { kChord, kDense, kWorst, kSilent };

void Tone(SoundGenerator& sound, int channel, int period, int attenuation) {
  sound.Write(0, static_cast<uint8_t>(0x80 | channel << 5 | (period & 15)));
  sound.Write(0, static_cast<uint8_t>(period >> 4));
  sound.Write(0, static_cast<uint8_t>(0x90 | channel << 5 | attenuation));
}

void SetUp(SoundGenerator& sound, Scene scene) {
  switch (scene) {
    case Scene::kChord:
      Tone(sound, 0, 0x0FE, 2);
      Tone(sound, 1, 0x11D, 3);
      Tone(sound, 2, 0x17C, 4);
      sound.Write(0, 0xE4);
      break;
    case Scene::kDense:
      Tone(sound, 0, 5, 2);
      Tone(sound, 1, 6, 3);
      Tone(sound, 2, 7, 4);
      sound.Write(0, 0xE7);
      break;
    case Scene::kWorst:
      Tone(sound, 0, 2, 2);
      Tone(sound, 1, 2, 3);
      Tone(sound, 2, 2, 4);
      sound.Write(0, 0xE7);
      break;
    case Scene::kSilent: return;
  }
  sound.Write(0, 0xF2);
}

// One frame's writes: volume envelopes on the tones (chord), or sample-playback rates of
// volume writes on channel 0 (dense, worst).
void PlayFrame(SoundGenerator& sound, Scene scene, int frame, std::vector<int16_t>& out) {
  if (scene == Scene::kSilent) {
    sound.EndFrame(kFrameCycles, out);
    return;
  }
  const int writes = scene == Scene::kChord ? 8 : 64;
  const uint32_t spacing = kFrameCycles / writes;
  for (int w = 0; w < writes; ++w) {
    const int channel = scene == Scene::kChord ? w % 3 : 0;
    const int level = (frame + w) % 6;
    sound.Write(w * spacing, static_cast<uint8_t>(0x90 | channel << 5 | level));
  }
  sound.EndFrame(kFrameCycles, out);
}

[[gnu::noinline]] size_t RunFrames(SoundGenerator& sound, Scene scene, int frames) {
  std::vector<int16_t> out;
  out.reserve(1024);
  size_t total = 0;
  for (int f = 0; f < frames; ++f) {
    out.clear();
    PlayFrame(sound, scene, f, out);
    total += out.size();
  }
  return total;
}

void BM_SoundFrame(benchmark::State& state) {
  const auto scene = static_cast<Scene>(state.range(0));
  SoundGenerator sound;
  SetUp(sound, scene);
  std::vector<int16_t> out;
  out.reserve(1024);
  int frame = 0;
  for (auto _ : state) {
    out.clear();
    PlayFrame(sound, scene, frame++, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());  // items = frames
}
BENCHMARK(BM_SoundFrame)
    ->Arg(3)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgNames({"scene(chord,dense,worst,silent)"});

Scene SceneNamed(const char* name) {
  if (std::strcmp(name, "dense") == 0) return Scene::kDense;
  if (std::strcmp(name, "worst") == 0) return Scene::kWorst;
  if (std::strcmp(name, "silent") == 0) return Scene::kSilent;
  return Scene::kChord;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--frames") == 0) {
    const int frames = std::atoi(argv[2]);
    const Scene scene = argc >= 5 ? SceneNamed(argv[4]) : Scene::kChord;
    SoundGenerator sound;
    SetUp(sound, scene);
    std::printf("%d frames, %zu samples\n", frames, RunFrames(sound, scene, frames));
    return 0;
  }
  const auto alias = sms::test::FourKilohertzAliasLevel();
  std::printf("alias level of the 4 kHz square (3,995 Hz, full volume): %.1f dB at %.0f Hz\n",
              alias.db, alias.hz);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
