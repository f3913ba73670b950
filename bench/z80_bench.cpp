// Z80 core throughput: emulated Z80 cycles per host second, printed as z80_cycles (G/s is
// thousands of emulated MHz).
//
//   UnprefixedMix  a loop of loads, 8- and 16-bit arithmetic, rotates, stack, jumps and a call,
//                  run 228 cycles at a time through RunLine, the console's entry
//   ZexdocOpening  the first 100 million cycles of zexdoc through the CP/M harness: every
//                  group, prefixed ones included
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "tools/cpm_machine.h"

namespace {

// clang-format off
const std::vector<uint8_t> kMix = {
    0x31, 0x00, 0xF0,  // 0100 LD SP,0xF000
    0x21, 0x00, 0x80,  // 0103 LD HL,0x8000
    0x06, 0x00,        // 0106 LD B,0
    0x7E,              // 0108 LD A,(HL)
    0x80,              //      ADD A,B
    0x77,              //      LD (HL),A
    0x23,              //      INC HL
    0xA9,              //      XOR C
    0x4F,              //      LD C,A
    0x0F,              //      RRCA
    0xC5,              //      PUSH BC
    0xD1,              //      POP DE
    0xFE, 0x40,        //      CP 0x40
    0x38, 0x01,        //      JR C,+1
    0x14,              //      INC D
    0x05,              //      DEC B
    0xC2, 0x08, 0x01,  //      JP NZ,0x0108
    0x7C,              //      LD A,H
    0xE6, 0x3F,        //      AND 0x3F
    0xF6, 0x80,        //      OR 0x80
    0x67,              //      LD H,A
    0xCD, 0x26, 0x01,  //      CALL 0x0126
    0xC3, 0x06, 0x01,  //      JP 0x0106
    0xEB,              // 0126 EX DE,HL
    0x19,              //      ADD HL,DE
    0xEB,              //      EX DE,HL
    0xC9,              //      RET
};
// clang-format on

void UnprefixedMix(benchmark::State& state) {
  auto machine = std::make_unique<sms::CpmMachine<>>();
  machine->Load(kMix);
  auto& cpu = machine->cpu();
  int64_t cycles = 0;
  for (auto _ : state) {
    int32_t counter = 0;
    for (int line = 0; line < 1000; ++line) {
      counter -= 228;
      cpu.RunLine(counter);
      cycles += 228;
    }
    benchmark::DoNotOptimize(cpu.RegA);
  }
  state.counters["z80_cycles"] =
      benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
}
BENCHMARK(UnprefixedMix)->Unit(benchmark::kMillisecond);

void ZexdocOpening(benchmark::State& state) {
  std::ifstream in(SMS_ZEXDOC, std::ios::binary);
  if (!in) {
    state.SkipWithError("zexdoc.com not found at " SMS_ZEXDOC);
    return;
  }
  const std::vector<uint8_t> program((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
  auto machine = std::make_unique<sms::CpmMachine<>>();
  uint64_t cycles = 0;
  for (auto _ : state) {
    machine->Load(program);
    cycles += machine->Run(100'000'000, [](char) {}).cycles;
  }
  state.counters["z80_cycles"] =
      benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
}
BENCHMARK(ZexdocOpening)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
