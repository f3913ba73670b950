// Whole-machine throughput on tests/roms/busy.asm (a CPU-bound loop with no I/O): frames per
// second through RunMachine with an unpaced platform, against the CPU alone executing the
// same number of scanlines with no VDP calls and no frame ends.
//
//   build/bench/machine_bench     (figures: frames/s, emulated cycles/s)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/machine.h"

namespace {

constexpr int kFramesPerRun = 60;

// Presents are counted; the program "ends" after kFramesPerRun of them. Nothing is paced.
class UnpacedPlatform : public sms::Platform {
 public:
  bool ShowWindow() override { return true; }
  void MessageBox(const std::string&, const std::optional<std::string>&, bool) override {}
  void Beep() override {}
  bool InputPending() override { return false; }
  void ProcessMessages() override {}
  uint32_t Milliseconds() override { return 0; }
  void Sleep(uint32_t) override {}
  void Present(const uint32_t*) override {
    if (++presents_ == kFramesPerRun) EndProgram();
  }
  void EnableMachineTimer() override {}
  int RunEventLoop() override { return 0; }
  void Rearm() {
    presents_ = 0;
    endRequested_ = false;
  }

 private:
  int presents_ = 0;
};

struct Bench {
  UnpacedPlatform platform;
  sms::PaletteTable palette{};
  sms::Machine machine{platform, palette};
  Bench() {
    if (!machine.LoadCartridge(SMS_BUSY_ROM)) {
      std::fprintf(stderr, "cannot load %s (build the test_roms target)\n", SMS_BUSY_ROM);
      std::exit(1);
    }
    machine.ResetVdp();
    machine.ResetCpu();
  }
};

void BM_RunMachine(benchmark::State& state) {
  auto bench = std::make_unique<Bench>();
  for (auto _ : state) {
    bench->platform.Rearm();
    bench->machine.RunMachine();
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(bench->machine.Frames()), benchmark::Counter::kIsRate);
  state.counters["cycles/s"] = benchmark::Counter(static_cast<double>(bench->machine.TotalCycles()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunMachine)->Unit(benchmark::kMillisecond);

void BM_CpuAlone(benchmark::State& state) {
  auto bench = std::make_unique<Bench>();
  auto& cpu = bench->machine.cpu();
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
