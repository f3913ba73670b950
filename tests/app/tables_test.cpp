// The start-up lookup tables hold exactly the plain operation over their whole domain, with the
// edge rows pinned, and the shift tables keep their column-by-column storage order.
#include <gtest/gtest.h>

#include <bit>

#include "app/common/lookup_tables.h"
#include "z80/parity_table.h"

namespace sms {
namespace {

TEST(LookupTables, EdgeEntries) {
  struct Case {
    const char* what;
    int64_t got;
    int64_t want;
  };
  const Case cases[] = {
      {"HighByteTable(0xFF00)", HighByteTable[0xFF00], 255},
      {"HighByteTable(0x00FF)", HighByteTable[0x00FF], 0},
      {"HighByteTable(0xFFFF)", HighByteTable[0xFFFF], 255},
      {"ShiftRightTable(600, 10)", ShiftRightTable(600, 10), 0},
      {"ShiftRightTable(511, 1)", ShiftRightTable(511, 1), 255},
      {"ShiftRightTable(600, 1)", ShiftRightTable(600, 1), 300},
      {"ShiftLeftTable(600, 10)", ShiftLeftTable(600, 10), 614400},
      {"ShiftLeftTable(1, 1)", ShiftLeftTable(1, 1), 2},
      {"BankOffset(0)", BankOffset[0], 0},
      {"BankOffset(1)", BankOffset[1], 16384},
      {"BankOffset(64)", BankOffset[64], 1048576},
      {"ParityTable(0)", ParityTable[0], true},
      {"ParityTable(1)", ParityTable[1], false},
      {"ParityTable(3)", ParityTable[3], true},
      {"ParityTable(255)", ParityTable[255], true},
      {"ParityTable(256), never filled", ParityTable[256], false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(LookupTables, EveryEntryIsThePlainOperation) {
  for (int x = 0; x < 65536; ++x) ASSERT_EQ(HighByteTable[x & 0xFF00], x >> 8) << x;
  for (int x = 0; x < 256; ++x) ASSERT_EQ(ParityTable[x], std::popcount(unsigned(x)) % 2 == 0) << x;
  for (int n = 0; n <= 64; ++n) ASSERT_EQ(BankOffset[n], n * 16384) << n;
  for (int n = 1; n <= 10; ++n) {
    // Row 0 is never visited by the builder and stays 0, which is also 0 >> n and 0 << n.
    for (int x = 0; x <= 600; ++x) {
      ASSERT_EQ(ShiftRightTable(x, n), x >> n) << x << " >> " << n;
      ASSERT_EQ(ShiftLeftTable(x, n), x << n) << x << " << " << n;
    }
  }
}

TEST(LookupTables, ShiftTablesLieColumnByColumn) {
  // Readers that treat a table as one flat block find x >> n at x + 601 * (n - 1).
  EXPECT_EQ(kShiftRightTable[511 + 601 * 0], 255);
  EXPECT_EQ(kShiftRightTable[600 + 601 * 2], 75);
  EXPECT_EQ(kShiftLeftTable[3 + 601 * 9], 3072);
  EXPECT_EQ(kShiftLeftTable.size(), 6010u);
}

}  // namespace
}  // namespace sms
