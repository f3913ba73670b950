// The control latch, register writes, VRAM and colour RAM access, and reset.
#include <functional>
#include <vector>

#include "tests/support/vdp_fixture.h"

namespace sms::test {
namespace {

// Re-exports the fixture's protected helpers as public so that the case lambdas in
// ControlPortOfTheRealChip, which receive a VdpPorts&, can call them.
class VdpPorts : public VdpFixture {
 public:
  using VdpFixture::Control;
  using VdpFixture::SetWriteAddress;
  using VdpFixture::vdp;
  using VdpFixture::WriteVRam;
};

// 0x8A as the second byte writes register 10 with the first byte, while the address and code from
// SetWriteAddress (code 1) stay as they were.
TEST_F(VdpPorts, RegisterWriteLeavesAddressAndCode) {
  SetWriteAddress(0x1234);  // code 1
  Control(0x05, 0x8A);
  EXPECT_EQ(vdp.VdpReg(10), 0x05);
  EXPECT_EQ(vdp.VdpAddress(), 0x1234);
  EXPECT_EQ(vdp.VdpCode(), 1);
}

TEST_F(VdpPorts, EverySecondByteFrom80To8FWritesItsRegister) {
  for (int n = 0; n < 16; ++n) SetReg(n, static_cast<uint8_t>(0xA0 + n));
  for (int n = 0; n < 16; ++n) EXPECT_EQ(vdp.VdpReg(n), 0xA0 + n) << "register " << n;
}

TEST_F(VdpPorts, AddressSetUpByCode) {
  struct Case {
    uint8_t first, second;
    // The code is the top two bits of the second byte and the address is its low six bits over the
    // first byte: 0x34, 0x52 gives code 1 and address 0x1234. Code 0 reads one byte ahead, so
    // 0x34, 0x12 ends at 0x1235, and 0xFF, 0x3F wraps from 0x3FFF to 0.
    int code, address;  // address after the set-up (code 0 has already read ahead)
  };
  const Case cases[] = {
      {0x34, 0x12, 0, 0x1235}, {0xFF, 0x3F, 0, 0x0000}, {0x34, 0x52, 1, 0x1234},
      {0x12, 0x9F, 2, 0x1F12}, {0x00, 0x90, 2, 0x1000}, {0x00, 0xBF, 2, 0x3F00},
      {0x01, 0xC0, 3, 0x0001}, {0xFF, 0xFF, 3, 0x3FFF},
  };
  for (const Case& c : cases) {
    Control(c.first, c.second);
    EXPECT_EQ(vdp.VdpCode(), c.code) << std::hex << int(c.first) << " " << int(c.second);
    EXPECT_EQ(vdp.VdpAddress(), c.address) << std::hex << int(c.first) << " " << int(c.second);
  }
}

// Each data write stores at the current address and then steps it, so two writes fill 0x1F12 and
// 0x1F13.
TEST_F(VdpPorts, Code2WritesGoToVRam) {
  Control(0x12, 0x9F);
  vdp.VdpDataWrite(0xAB);
  vdp.VdpDataWrite(0xCD);
  EXPECT_EQ(vdp.VRam()[0x1F12], 0xAB);
  EXPECT_EQ(vdp.VRam()[0x1F13], 0xCD);
}

// The stored value keeps only its low six bits (0x7F becomes 63), and CRamColour maps the entry
// through the fixture's palette. The address counts on to 2.
TEST_F(VdpPorts, ColourRamTakesPaletteEntryOfTheMaskedValue) {
  Control(0x00, 0xC0);
  vdp.VdpDataWrite(0x3F);
  vdp.VdpDataWrite(0x7F);
  EXPECT_EQ(vdp.CRam()[0], 63);
  EXPECT_EQ(vdp.CRam()[1], 63);
  EXPECT_EQ(vdp.CRamColour(0), palette[63]);
  EXPECT_EQ(vdp.CRamColour(1), palette[63]);
  EXPECT_EQ(vdp.VdpAddress(), 2);
}

// The colour RAM index is the address's low five bits: 0x0020 selects entry 0 and 0x3FE1 selects
// entry 1. From 0x3FE2, thirty writes reach 0x4000, which wraps to 0. The last of them (29) goes
// at 0x3FFF, which is entry 31.
TEST_F(VdpPorts, ColourRamIndexIsMaskedWhileTheAddressCountsOn) {
  Control(0x20, 0xC0);
  vdp.VdpDataWrite(5);
  Control(0xE1, 0xFF);
  vdp.VdpDataWrite(6);
  EXPECT_EQ(vdp.CRamColour(0), palette[5]);
  EXPECT_EQ(vdp.CRamColour(1), palette[6]);
  EXPECT_EQ(vdp.VdpAddress(), 0x3FE2);
  for (uint8_t b = 0; b < 30; ++b) vdp.VdpDataWrite(b);  // runs through 0x3FFF to 0
  EXPECT_EQ(vdp.VdpAddress(), 0x0000);
  EXPECT_EQ(vdp.CRamColour(31), palette[29]);
  EXPECT_EQ(vdp.VRam()[0x3FFF], 0) << "colour writes never reach VRAM";
}

TEST_F(VdpPorts, DataWriteWrapsFrom3FFFTo0) {
  WriteVRam(0x3FFF, {0x11, 0x22});
  EXPECT_EQ(vdp.VRam()[0x3FFF], 0x11);
  EXPECT_EQ(vdp.VRam()[0x0000], 0x22);
  EXPECT_EQ(vdp.VdpAddress(), 1);
}

// The read set-up fetches 0x3FFF into the buffer and wraps the address to 0. The first read
// answers the buffer and refills it from 0x0000.
TEST_F(VdpPorts, ReadAheadAt3FFF) {
  WriteVRam(0x3FFF, {0x11, 0x22});
  Control(0xFF, 0x3F);
  EXPECT_EQ(vdp.VdpReadBuffer(), 0x11);
  EXPECT_EQ(vdp.VdpAddress(), 0);
  EXPECT_EQ(vdp.VdpDataRead(), 0x11);
  EXPECT_EQ(vdp.VdpDataRead(), 0x22);
}

TEST_F(VdpPorts, ReadsStreamThroughVRamAndWritesLeaveTheBuffer) {
  WriteVRam(0x0200, {1, 2, 3, 4});
  // Code 0 set-up at 0x0200: the buffer holds 1 and the address is 0x0201. After two reads the
  // buffer holds 3 from 0x0202 and the address is 0x0203.
  Control(0x00, 0x02);
  EXPECT_EQ(vdp.VdpDataRead(), 1);
  EXPECT_EQ(vdp.VdpDataRead(), 2);
  // A write in between stores at the address after the buffered byte (3) and keeps the
  // buffer, so the next read still answers the byte fetched before the write.
  vdp.VdpDataWrite(0x99);
  EXPECT_EQ(vdp.VRam()[0x0203], 0x99);
  EXPECT_EQ(vdp.VdpDataRead(), 3);
}

TEST_F(VdpPorts, ColourCodesReadZeroAndStillAdvance) {
  WriteVRam(0x0010, {0x77});
  // Code 0 read set-up at 0x0010 loads 0x77, which the reads below must leave in the buffer.
  Control(0x10, 0x00);                   // buffer = 0x77
  for (uint8_t second : {0xC0, 0x90}) {  // codes 3 and 2
    Control(0x05, second);
    const int before = vdp.VdpAddress();
    EXPECT_EQ(vdp.VdpDataRead(), 0);
    EXPECT_EQ(vdp.VdpAddress(), before + 1);
    EXPECT_EQ(vdp.VdpReadBuffer(), 0x77);
  }
}

// A data port access or status read between the two control bytes abandons the pair.
TEST_F(VdpPorts, LatchAbandonedByAnyOtherAccess) {
  struct Case {
    const char* name;
    // A plain function pointer works because none of the lambdas captures anything.
    void (*access)(Vdp&);
  };
  const Case cases[] = {
      {"data write", [](Vdp& v) { v.VdpDataWrite(0); }},
      {"data read", [](Vdp& v) { (void)v.VdpDataRead(); }},
      {"status read", [](Vdp& v) { (void)v.VdpStatusRead(); }},
  };
  for (const Case& c : cases) {
    // Clears register 3 so that 0x66 can only come from the fresh pair.
    SetReg(3, 0);
    vdp.VdpControlWrite(0x55);  // first byte, abandoned
    c.access(vdp);
    // Had 0x55 still been pending, 0x66 would have been taken as a second byte and register 3
    // would not get 0x66.
    Control(0x66, 0x83);  // taken as a fresh pair
    EXPECT_EQ(vdp.VdpReg(3), 0x66) << c.name;
  }
}

TEST_F(VdpPorts, FirstByteAloneTouchesNothing) {
  // Here the lone first byte leaves the address and code from the earlier set-up as they were,
  // unlike the hardware rule checked in ControlPortOfTheRealChip.
  SetWriteAddress(0x0123);
  vdp.VdpControlWrite(0xFF);
  EXPECT_EQ(vdp.VdpAddress(), 0x0123);
  EXPECT_EQ(vdp.VdpCode(), 1);
}

TEST_F(VdpPorts, ResetClearsTheChipButKeepsCodeBufferFirstByteAndLine) {
  WriteVRam(0x0100, {0x42});
  SetReg(8, 0x12);
  SetSolidTile(0, 3);
  DisplayOn(0x20);
  Render(0);
  vdp.VdpScanline(192);
  vdp.VdpScanline(200);
  ASSERT_TRUE(vdp.VdpIrq());
  Control(0x00, 0x01);        // read set-up: buffer 0x42
  Control(0x12, 0x9F);        // code 2
  vdp.VdpControlWrite(0x77);  // first byte pending across the reset

  vdp.ResetVdp();

  EXPECT_FALSE(vdp.VdpIrq());
  EXPECT_FALSE(vdp.LineIrqPending());
  EXPECT_FALSE(vdp.FrameIrqPending());
  EXPECT_EQ(vdp.VdpStatus(), 0);
  EXPECT_EQ(vdp.VdpAddress(), 0);
  EXPECT_EQ(vdp.VdpLineCounter(), 0);
  // The values a reset writes into registers 0 to 15.
  const uint8_t expectedRegs[16] = {0, 0, 0x0E, 0, 0, 0x7E, 0xFF, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int n = 0; n < 16; ++n) EXPECT_EQ(vdp.VdpReg(n), expectedRegs[n]) << "register " << n;
  for (uint8_t b : vdp.VRam()) ASSERT_EQ(b, 0);
  for (uint8_t c : vdp.CRam()) ASSERT_EQ(c, 0u);
  for (bool b : vdp.BgPriority()) ASSERT_FALSE(b);
  // The whole frame buffer, every one of kFrameBufferRows rows, goes back to 0.
  for (int i = 0; i < 256 * kFrameBufferRows; ++i) ASSERT_EQ(vdp.FrameBuffer()[i], 0u) << i;

  EXPECT_EQ(vdp.VdpCode(), 2);
  EXPECT_EQ(vdp.VdpReadBuffer(), 0x42);
  EXPECT_EQ(vdp.VdpLine(), 200);
  // The pending first byte is gone: the latch awaits a first byte again.
  Control(0x05, 0x87);
  EXPECT_EQ(vdp.VdpReg(7), 0x05);
}

// The four rules of the control and data ports on which the real chip parts from the
// specified one, each run on both chips from the same writes.
TEST_F(VdpPorts, ControlPortOfTheRealChip) {
  struct Case {
    const char* rule;
    std::function<void(VdpPorts&)> writes;
    // Reads one number from the chip after the writes, so that each rule compares against a single
    // value per chip.
    std::function<int(const Vdp&)> seen;
    int specified, hardware;
  };
  const Case cases[] = {
      {"a first byte lands in the address's low half at once",
       [](VdpPorts& t) {
         t.SetWriteAddress(0x1234);
         t.vdp.VdpControlWrite(0x56);
       },
       [](const Vdp& v) { return v.VdpAddress(); }, 0x1234, 0x1256},
      {"a second byte 0x9A writes register 10", [](VdpPorts& t) { t.Control(0x33, 0x9A); },
       [](const Vdp& v) { return int{v.VdpReg(10)}; }, 1, 0x33},
      {"a second byte 0xBF writes register 15, not 7", [](VdpPorts& t) { t.Control(0x05, 0xBF); },
       [](const Vdp& v) { return v.VdpReg(15) * 256 + v.VdpReg(7); }, 0, 0x0500},
      {"a register write sets the address",
       [](VdpPorts& t) {
         // The address 0x0A05 expected on hardware is the register write's two bytes taken as an
         // address, 0x8A with its top bits dropped over 0x05.
         t.SetWriteAddress(0x1234);
         t.Control(0x05, 0x8A);
       },
       [](const Vdp& v) { return v.VdpAddress(); }, 0x1234, 0x0A05},
      {"a register write sets code 2",
       [](VdpPorts& t) {
         t.SetWriteAddress(0x1234);
         t.Control(0x05, 0x8A);
       },
       [](const Vdp& v) { return v.VdpCode(); }, 1, 2},
      {"a register write does not read ahead",
       [](VdpPorts& t) {
         // The byte 0x77 sits where the hardware chip's register write points, so it would show up
         // in the buffer if that write read ahead.
         t.WriteVRam(0x0A05, {0x77});
         t.Control(0x00, 0x00);  // buffer 0 from VRAM 0
         t.Control(0x05, 0x8A);
       },
       [](const Vdp& v) { return int{v.VdpReadBuffer()}; }, 0, 0},
      {"a data write loads the read buffer",
       [](VdpPorts& t) {
         t.WriteVRam(0x0200, {1, 2, 3});
         t.Control(0x00, 0x02);  // buffer 1, address 0x0201
         t.vdp.VdpDataWrite(0x99);
       },
       [](const Vdp& v) { return int{v.VdpReadBuffer()}; }, 1, 0x99},
      {"the next read answers the written byte, then VRAM after it",
       [](VdpPorts& t) {
         t.WriteVRam(0x0200, {1, 2, 3});
         t.Control(0x00, 0x02);
         t.vdp.VdpDataWrite(0x99);  // stored at 0x0201
       },
       [](const Vdp& v) {
         // VdpDataRead changes state and cannot be called through a const reference, so both reads
         // go to a copy.
         Vdp copy = v;
         const int a = copy.VdpDataRead();
         // Packs the two reads into one number, first read in the high byte: the specified chip
         // gives 1 then 3, the hardware chip 0x99 then 3.
         return a * 256 + copy.VdpDataRead();
       },
       0x0103, 0x9903},
  };
  for (const Case& c : cases) {
    for (bool hardware : {false, true}) {
      // Every rule runs once on each chip, the model switched before its writes, and each chip is
      // checked against its own expected value.
      UseModel({.hardware = hardware});
      c.writes(*this);
      EXPECT_EQ(c.seen(vdp), hardware ? c.hardware : c.specified)
          << c.rule << (hardware ? " (hardware)" : " (specified)");
    }
  }
}

}  // namespace
}  // namespace sms::test
