// Breakpoints: the host hears of every iteration top whose program counter is a breakpoint,
// with the scanline, also when that iteration then takes an interrupt instead of executing
// the instruction there; other addresses are never reported, and a machine without
// breakpoints reports nothing.
#include <gtest/gtest.h>

#include <vector>

#include "core/console.h"
#include "core/machine.h"

namespace sms {
namespace {

// jp 0x0520 at 0; at 0x38 an interrupt handler that acknowledges and returns; at 0x0520:
// IM 1, the frame interrupt on, EI, then JR $ at 0x0522 for ever.
std::vector<uint8_t> WaitingCartridge() {
  std::vector<uint8_t> rom(0x4000, 0);
  auto put = [&rom](size_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) rom[at++] = b;
  };
  put(0x0000, {0xC3, 0x00, 0x05});                    // jp 0x0500
  put(0x0038, {0xDB, 0xBF, 0xFB, 0xED, 0x4D});        // in a,(0xBF); ei; reti
  put(0x0500, {0xED, 0x56, 0x31, 0xF0, 0xDF,          // im 1; ld sp, 0xDFF0
               0x3E, 0x60, 0xD3, 0xBF, 0x3E, 0x81,    // register 1 = 0x60: display,
               0xD3, 0xBF, 0xFB, 0xC3, 0x22, 0x05});  // frame interrupt; ei; jp 0x0522
  put(0x0522, {0x18, 0xFE});                          // jr $
  return rom;
}

struct Recorder final : ConsoleHost {
  Machine* machine = nullptr;
  struct Hit {
    uint32_t address;
    int32_t line;
    bool requestPending;
  };
  std::vector<Hit> hits;
  void BreakpointReached(uint32_t address, int32_t line) override {
    hits.push_back({address, line, Inside(*machine).vdp().VdpIrq()});
  }
};

TEST(Breakpoints, ReportEveryTopAtTheirAddressInterruptOrNot) {
  struct Case {
    const char* what;
    std::vector<uint32_t> breakpoints;
    bool expectHits;
  };
  const Case cases[] = {
      {"none set", {}, false},
      {"at the waiting loop", {0x0522}, true},
      {"where the program never is", {0x0523, 0x4000}, false},
  };
  for (const Case& c : cases) {
    auto machine = Machine::Create();
    Recorder host;
    host.machine = machine.get();
    machine->SetHost(&host);
    machine->Start(WaitingCartridge());
    for (uint32_t address : c.breakpoints) Inside(*machine).AddBreakpoint(address);
    machine->RunFrame();
    machine->RunFrame();
    EXPECT_EQ(!host.hits.empty(), c.expectHits) << c.what;
    if (!c.expectHits) continue;
    bool sawInterruptTop = false;
    for (const Recorder::Hit& hit : host.hits) {
      ASSERT_EQ(hit.address, 0x0522u) << c.what;
      ASSERT_GE(hit.line, 0);
      ASSERT_LE(hit.line, 312);
      sawInterruptTop |= hit.requestPending;
    }
    EXPECT_TRUE(sawInterruptTop) << "the top that then takes the frame interrupt reports too";
  }
}

// Breakpoints change nothing but the reports: cycles and state run exactly as without them.
TEST(Breakpoints, SteppingRunsTheSameMachine) {
  auto plain = Machine::Create();
  auto stepped = Machine::Create();
  plain->Start(WaitingCartridge());
  stepped->Start(WaitingCartridge());
  Inside(*stepped).AddBreakpoint(0x0522);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(stepped->RunFrame().cycles, plain->RunFrame().cycles);
  }
  EXPECT_TRUE(stepped->SaveState() == plain->SaveState());
}

}  // namespace
}  // namespace sms
