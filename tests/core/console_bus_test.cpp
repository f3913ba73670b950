// The CPU's word and stack accesses on the console's bus at the top of memory, where they
// meet the paging registers and the end of the address space.
#include <gtest/gtest.h>

#include <vector>

#include "bus/mapper.h"
#include "core/console.h"
#include "core/machine.h"

namespace sms {
namespace {

// Four pages, every byte of page p holding 0x10 + p, with `program` at 0 and a JR to itself
// after it.
std::vector<uint8_t> FourPagesRunning(std::vector<uint8_t> program) {
  std::vector<uint8_t> file(4 * kPageSize);
  for (uint32_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(0x10 + i / kPageSize);
  program.insert(program.end(), {0x18, 0xFE});
  std::copy(program.begin(), program.end(), file.begin());
  return file;
}

TEST(ConsoleBus, WordAccessAtTheTopOfMemory) {
  {
    auto machine = Machine::Create();
    // LD SP,0; LD HL,0x0103; PUSH HL: the low byte goes to 0xFFFE (slot 1), the high byte to
    // 0xFFFF (slot 2).
    machine->Start(FourPagesRunning({0x31, 0x00, 0x00, 0x21, 0x03, 0x01, 0xE5}));
    machine->RunFrame();
    const Memory& memory = Inside(*machine).memory();
    EXPECT_EQ(Inside(*machine).CpuState().sp, 0xFFFE);
    EXPECT_EQ(memory.ReadByte(0x4000), 0x13);
    EXPECT_EQ(memory.ReadByte(0x8000), 0x11);
  }
  {
    auto machine = Machine::Create();
    // LD HL,0x1203; LD (0xFFFF),HL: 3 pages slot 2 and the high byte lands on ROM at 0.
    // LD SP,0xFFFF; POP DE: the word at the top reads 0xFFFF and then the end of the address
    // space. LD (0xC000),DE; LD (0xC002),SP.
    machine->Start(FourPagesRunning({0x21, 0x03, 0x12, 0x22, 0xFF, 0xFF, 0x31, 0xFF, 0xFF, 0xD1,
                                     0xED, 0x53, 0x00, 0xC0, 0xED, 0x73, 0x02, 0xC0}));
    machine->RunFrame();
    const Memory& memory = Inside(*machine).memory();
    EXPECT_EQ(memory.ReadByte(0x8000), 0x13);
    EXPECT_EQ(memory.ReadByte(0x0000), 0x21) << "ROM takes no write";
    EXPECT_EQ(memory.ReadByte(0xC000), 0x03);
    EXPECT_EQ(memory.ReadByte(0xC001), 0x00);
    EXPECT_EQ(memory.ReadByte(0xC002), 0x01) << "SP wrapped past the top";
    EXPECT_EQ(memory.ReadByte(0xC003), 0x00);
  }
}

}  // namespace
}  // namespace sms
