// The CP/M harness the exercisers run in: its two host calls (BDOS console output and the
// warm boot) and the cycles it counts for them, in both profiles.
#include "tools/cpm_machine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sms {
namespace {

// clang-format off
const std::vector<uint8_t> kHello = {
    0x0E, 0x09,        // 0100 LD C,9         7
    0x11, 0x10, 0x01,  //      LD DE,0x0110  10
    0xCD, 0x05, 0x00,  //      CALL 5        17 + the BDOS's RET 10
    0x0E, 0x02,        //      LD C,2         7
    0x1E, 0x21,        //      LD E,'!'       7
    0xCD, 0x05, 0x00,  //      CALL 5        17 + 10
    0xC9,              // 010F RET to 0      10
    'h', 'i', '$',     // 0110
};
// clang-format on
constexpr uint64_t kHelloCycles = 7 + 10 + 17 + 10 + 7 + 7 + 17 + 10 + 10;
constexpr uint64_t kHelloInstructions = 9;

template <class Profile>
void ExpectHello() {
  SCOPED_TRACE(Profile::kName);
  auto machine = std::make_unique<CpmMachine<Profile>>();
  ASSERT_TRUE(machine->Load(kHello));
  // The program reads the top of memory where CP/M keeps it.
  EXPECT_EQ(machine->bus().Peek(6) | machine->bus().Peek(7) << 8, 0xF000);
  std::string text;
  const CpmResult result = machine->Run(
      UINT64_MAX, [&text](char c) { text.push_back(c); }, true);
  EXPECT_EQ(text, "hi!");
  EXPECT_TRUE(result.finished);
  EXPECT_EQ(result.cycles, kHelloCycles);
  EXPECT_EQ(result.instructions, kHelloInstructions);
  EXPECT_EQ(machine->cpu().RegSP, 0xF000);
}

TEST(CpmMachine, BdosPrintsAndTheWarmBootEndsTheRun) {
  ExpectHello<SpecifiedZ80>();
  ExpectHello<HardwareZ80>();
}

// A limited run stops at the first instruction boundary at or past the limit, and counts no
// instructions unless asked.
TEST(CpmMachine, MaxCyclesStopsAtAnInstructionBoundary) {
  auto machine = std::make_unique<CpmMachine<>>();
  ASSERT_TRUE(machine->Load(kHello));
  std::string text;
  const CpmResult result = machine->Run(20, [&text](char c) { text.push_back(c); });
  EXPECT_FALSE(result.finished);
  EXPECT_EQ(result.cycles, 7u + 10 + 17);
  EXPECT_EQ(result.instructions, 0u);
  EXPECT_EQ(text, "");
  EXPECT_EQ(machine->cpu().RegPC, 5u);
}

}  // namespace
}  // namespace sms
