// Reset, the control and data ports, and the status read.
#include "vdp/vdp.h"

namespace sms {
namespace {

// A plane byte spread out to one bit per pixel: bit 7 - p of the byte goes to bit 8p.
constexpr std::array<uint64_t, 256> kPlaneSpread = [] {
  std::array<uint64_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    for (int p = 0; p < 8; ++p) {
      if (b & (0x80 >> p)) t[b] |= uint64_t{1} << (8 * p);
    }
  }
  return t;
}();
static_assert(kPlaneSpread[0x80] == 1 && kPlaneSpread[0x01] == uint64_t{1} << 56);

// The Game Gear's renderers draw entry numbers (Vdp::DrawColours).
constexpr std::array<uint8_t, 32> kEntryNumbers = [] {
  std::array<uint8_t, 32> t{};
  for (int i = 0; i < 32; ++i) t[i] = static_cast<uint8_t>(i);
  return t;
}();

// A Game Gear colour, 0x0BGR with four bits a component, as a host pixel: each component
// spread evenly over 0..255 (15 -> 0xFF).
constexpr uint32_t GameGearHostColour(uint16_t colour) {
  const uint32_t r = colour & 15;
  const uint32_t g = (colour >> 4) & 15;
  const uint32_t b = (colour >> 8) & 15;
  return (r * 17) << 16 | (g * 17) << 8 | b * 17;
}
static_assert(GameGearHostColour(0x0F00) == 0x0000FF && GameGearHostColour(0x0021) == 0x112200);

}  // namespace

Vdp::Vdp(const PaletteTable& palette, const VdpModel& model)
    : model_(model),
      linesPerFrame_(model.hardware ? sms::LinesPerFrame(model.region) : 313),
      shuffle_(HostHasShuffle()),
      frame_(static_cast<size_t>(kFrameWidth) * FrameRows()),
      hostFrame_(frame_.size()) {
  SetPalette(palette);
  ResetVdp();
}

void Vdp::SetModel(const VdpModel& model) { *this = Vdp(palette_, model); }

void Vdp::SetPalette(const PaletteTable& palette) {
  palette_ = palette;
  hostColours_.Set(palette);
  MarkAllRows();
}

const uint8_t* Vdp::DrawColours() const {
  return model_.gameGear ? kEntryNumbers.data() : cram_.data();
}

void Vdp::SetGameGearEntry(int entry, uint16_t colour) {
  ggCram_[entry] = colour & 0x0FFF;
  ggHost_[entry] = GameGearHostColour(ggCram_[entry]);
}

void Vdp::ResolveGameGearRows(int first, int last) const {
  for (int row = first; row <= last; ++row) {
    const size_t begin = static_cast<size_t>(row) * kFrameWidth;
    for (size_t i = begin; i < begin + kFrameWidth; ++i) {
      // Undrawn pixels (kUndrawnPixel) are black.
      hostFrame_[i] = frame_[i] < 32 ? ggHost_[frame_[i]] : 0;
    }
  }
}

// The Game Gear's colour RAM is 64 bytes, two to an entry, and takes whole entries only: a
// byte written at an even address waits in the latch, and a byte at an odd address stores
// itself (high byte) with the latch (low byte) into the entry holding that address, however
// far apart the two writes were. The address wraps at 0x3F.
void Vdp::StoreGameGearCRam(uint8_t value) {
  const int address = address_ & 0x3F;
  if ((address & 1) == 0) {
    ggLatch_ = value;
    return;
  }
  SetGameGearEntry(address >> 1, static_cast<uint16_t>(value << 8 | ggLatch_));
}

const uint32_t* Vdp::FrameBuffer() const {
  // The Game Gear's rows are host pixels from the moment they are drawn.
  if (!model_.gameGear && dirtyFirst_ <= dirtyLast_) {
    const size_t begin = static_cast<size_t>(dirtyFirst_) * kFrameWidth;
    const size_t count = static_cast<size_t>(dirtyLast_ + 1 - dirtyFirst_) * kFrameWidth;
    hostColours_.Resolve(frame_.data() + begin, hostFrame_.data() + begin, count);
    dirtyFirst_ = FrameRows();
    dirtyLast_ = -1;
  }
  return hostFrame_.data();
}

void Vdp::ResetVdp() {
  vram_.fill(0);
  decoded_.fill(0);
  cram_.fill(0);
  for (int entry = 0; entry < 32; ++entry) SetGameGearEntry(entry, 0);
  ggLatch_ = 0;
  reg_.fill(0);
  bgPriority_.fill(0);
  frame_.assign(frame_.size(), kUndrawnPixel);
  MarkAllRows();

  awaitFirst_ = true;
  lineIrqPending_ = false;
  frameIrqPending_ = false;
  address_ = 0;
  lineCounter_ = 0;
  status_ = 0;

  // Name table at 0x3800, sprite table at 0x3F00, sprite patterns from tile 256, one line
  // between line interrupts; register 1 = 0 keeps the display off until the program is ready.
  reg_[2] = 0x0E;
  reg_[5] = 0x7E;
  reg_[6] = 0xFF;
  reg_[10] = 1;

  irq_ = false;
  activeHeight_ = kVisibleLines;
  vScroll_ = 0;
  // The hardware chip starts at the top of a frame, so the V counter of the first line run
  // after a reset reads 0.
  if (model_.hardware) line_ = linesPerFrame_ - 1;
}

void Vdp::StoreVRam(int address, uint8_t value) {
  vram_[address] = value;
  const int start = address & ~3;
  decoded_[address >> 2] = kPlaneSpread[vram_[start]] | kPlaneSpread[vram_[start + 1]] << 1 |
                           kPlaneSpread[vram_[start + 2]] << 2 |
                           kPlaneSpread[vram_[start + 3]] << 3;
}

void Vdp::WriteRegister(int n, uint8_t value) {
  reg_[n] = value;
  if (model_.hardware) {
    UpdateIrqLevel();
    return;
  }
  // Each source answers for itself only: rewriting one enable can drop a request that the
  // other source, pending and enabled, would still be asking for.
  if (n == 0 && lineIrqPending_) irq_ = (value & 0x10) != 0;
  if (n == 1 && frameIrqPending_) irq_ = (value & 0x20) != 0;
}

void Vdp::VdpControlWrite(uint8_t value) {
  if (model_.hardware) return ControlWriteHardware(value);
  if (awaitFirst_) {
    awaitFirst_ = false;
    firstByte_ = value;
    return;
  }
  awaitFirst_ = true;
  if ((value >> 4) == 8) {
    WriteRegister(value & 15, firstByte_);
    return;
  }
  code_ = value >> 6;
  address_ = ((value & 0x3F) << 8) | firstByte_;
  if (code_ == 0) {
    readBuffer_ = vram_[address_];
    AdvanceAddress();
  }
}

// The real chip's command word is one 16-bit register: the first byte is its low half and
// lands in the address at once, the second byte's top two bits are the code and the rest the
// address's high six bits, whatever the code. Code 2 is a register write: the register
// number is the second byte's low four bits, so 0x90-0xBF write registers too (0x9A is
// register 10 like 0x8A), and the address and code it leaves are those of the whole word.
// Only code 0 reads ahead. Our hardware notes say no more of the port than that a status
// read abandons a pair; these rules are what test-suite cartridges report of a console, and
// tests/vdp/ports_test.cpp pins them. Registers 11-15 do not exist on the chip; a write to
// them is kept in reg_ as before, and nothing reads it.
void Vdp::ControlWriteHardware(uint8_t value) {
  if (awaitFirst_) {
    awaitFirst_ = false;
    firstByte_ = value;
    address_ = (address_ & 0x3F00) | value;
    return;
  }
  awaitFirst_ = true;
  code_ = value >> 6;
  address_ = ((value & 0x3F) << 8) | firstByte_;
  if (code_ == 2) {
    WriteRegister(value & 15, firstByte_);
  } else if (code_ == 0) {
    readBuffer_ = vram_[address_];
    AdvanceAddress();
  }
}

void Vdp::VdpDataWrite(uint8_t value) {
  awaitFirst_ = true;
  // The real chip's data port goes through its read buffer both ways: a written byte stays
  // there and is what the next read returns (see ControlWriteHardware on where this is from).
  if (model_.hardware) readBuffer_ = value;
  if (code_ == 3 && model_.gameGear) {
    StoreGameGearCRam(value);
  } else if (code_ == 3) {
    cram_[address_ & 0x1F] = value & 0x3F;
  } else {
    StoreVRam(address_, value);
  }
  AdvanceAddress();
}

uint8_t Vdp::VdpDataRead() {
  awaitFirst_ = true;
  uint8_t result = 0;
  // Colour RAM cannot be read back: codes 2 and 3 answer 0 and leave the buffer alone.
  if (code_ < 2) {
    result = readBuffer_;
    readBuffer_ = vram_[address_];
  }
  AdvanceAddress();
  return result;
}

// Both chips: the read clears the frame flag and, on the hardware chip, the sprite overflow
// and collision flags (bits 6 and 5) with it, and the invisible line flag. With both flags
// clear the hardware chip's interrupt level drops too. Bits 4-0 read 0 on both: what the
// real chip leaves there (said to be about the overflowing sprite) is not documented.
uint8_t Vdp::VdpStatusRead() {
  const uint8_t result = status_;
  awaitFirst_ = true;
  status_ &= 0x1F;
  lineIrqPending_ = false;
  frameIrqPending_ = false;
  irq_ = false;
  return result;
}

}  // namespace sms
