// Whole-machine throughput on tests/roms/busy.asm (a CPU-bound loop with no I/O): frames per
// second through RunFrame, in the specified console and in the hardware profile (NTSC frames
// of 262 lines, with the CPU of that profile), against the CPU alone executing the same
// number of scanlines on the console's bus with no VDP calls and no frame ends; and the cost
// of saving and loading a state.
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
#include "z80/cpu.h"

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

// The console's parts without the machine around them.
struct CpuOnBus {
  sms::Memory memory;
  sms::Vdp vdp;
  sms::Ports ports{vdp};
  sms::ConsoleBus bus{memory, ports, vdp};
  sms::Cpu<sms::ConsoleBus> cpu{bus};
  CpuOnBus() {
    memory.InsertCartridge(BusyCartridge());
    cpu.ResetCpu();
  }
};

void BM_CpuAlone(benchmark::State& state) {
  auto bench = std::make_unique<CpuOnBus>();
  auto& cpu = bench->cpu;
  uint64_t cycles = 0;
  for (auto _ : state) {
    int32_t counter = -228;
    for (int line = 0; line < kFramesPerRun * 313; ++line) {
      const int32_t before = counter;
      cpu.RunLine(counter);
      cycles += static_cast<uint64_t>(counter - before);
      counter -= 228;
    }
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(cycles) / (313.0 * 228.0),
                                                  benchmark::Counter::kIsRate);
  state.counters["cycles/s"] =
      benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CpuAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
