// Whole-machine throughput on tests/roms/busy.asm (a CPU-bound loop with no I/O): frames per
// second through RunFrame, in the specified console and in the hardware profile (NTSC frames
// of 262 lines, with the CPU of that profile), and the cost of saving and loading a state.
// The CPU alone is bench/z80_bench.cpp's, on a flat bus: the console's CPU is compiled in the
// core only.
//
//   build/bench/machine_bench     (figures: frames/s, emulated cycles/s)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/machine.h"

namespace {

constexpr int kFramesPerRun = 60;

std::vector<uint8_t> BusyCartridge() {
  std::ifstream in(SMS_BUSY_ROM, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.empty()) {
    std::fprintf(stderr, "cannot load %s (build the test_roms target)\n", SMS_BUSY_ROM);
    std::exit(1);
  }
  return bytes;
}

void RunFrames(benchmark::State& state, const sms::MachineConfig& config) {
  auto machine = sms::Machine::Create(config);
  machine->Start(BusyCartridge());
  for (auto _ : state) {
    for (int i = 0; i < kFramesPerRun; ++i) machine->RunFrame();
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(machine->Frames()), benchmark::Counter::kIsRate);
  state.counters["cycles/s"] =
      benchmark::Counter(static_cast<double>(machine->TotalCycles()), benchmark::Counter::kIsRate);
}

void BM_RunFrame(benchmark::State& state) { RunFrames(state, {}); }
BENCHMARK(BM_RunFrame)->Unit(benchmark::kMillisecond);

void BM_RunFrameHardware(benchmark::State& state) { RunFrames(state, {.hardware = true}); }
BENCHMARK(BM_RunFrameHardware)->Unit(benchmark::kMillisecond);

// A save state of the running machine, and loading one back: what a save key, rewind or
// run-ahead costs.
void BM_SaveState(benchmark::State& state) {
  auto machine = sms::Machine::Create();
  machine->Start(BusyCartridge());
  machine->RunFrame();
  size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> saved = machine->SaveState();
    bytes = saved.size();
    benchmark::DoNotOptimize(saved.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveState)->Unit(benchmark::kMicrosecond);

void BM_LoadState(benchmark::State& state) {
  auto machine = sms::Machine::Create();
  machine->Start(BusyCartridge());
  machine->RunFrame();
  const std::vector<uint8_t> saved = machine->SaveState();
  std::string error;
  for (auto _ : state) {
    if (!machine->LoadState(saved, error)) state.SkipWithError(error.c_str());
  }
}
BENCHMARK(BM_LoadState)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
