// A VDP on its own, programmed through its ports as a cartridge program would program it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>

#include "vdp/vdp.h"

namespace sms::test {

// Palette entry n is a colour no other entry has, so a pixel tells which entry made it.
inline PaletteTable DistinctPalette() {
  PaletteTable p{};
  for (int n = 0; n < 64; ++n) p[n] = 0x00400000u + static_cast<uint32_t>(n) * 0x0305u;
  return p;
}

// The console's colour value as the eye sees it: two bits each of red (bits 0-1), green (2-3)
// and blue (4-5).
inline PaletteTable ConsolePalette() {
  PaletteTable p{};
  for (uint32_t v = 0; v < 64; ++v) {
    p[v] = ((v & 3) * 85) << 16 | ((v >> 2 & 3) * 85) << 8 | (v >> 4 & 3) * 85;
  }
  return p;
}

class VdpFixture : public ::testing::Test {
 protected:
  VdpFixture() { NumberCRam(); }

  // Another chip, freshly powered on, with the colour RAM of this fixture.
  void UseModel(const VdpModel& model) {
    vdp.SetModel(model);
    NumberCRam();
  }
  // Colour RAM entry i gets colour value i, so Colour(i) names the entry a pixel came from.
  void NumberCRam() {
    for (int i = 0; i < 32; ++i) SetCRam(i, static_cast<uint8_t>(i));
  }

  void Control(uint8_t first, uint8_t second) {
    vdp.VdpControlWrite(first);
    vdp.VdpControlWrite(second);
  }
  void SetReg(int n, uint8_t value) { Control(value, static_cast<uint8_t>(0x80 | n)); }
  // Code 1 (VRAM write) set-up, so no read-ahead moves the address.
  void SetWriteAddress(int address) {
    Control(static_cast<uint8_t>(address & 0xFF), static_cast<uint8_t>(0x40 | (address >> 8)));
  }
  void WriteVRam(int address, std::initializer_list<uint8_t> bytes) {
    SetWriteAddress(address);
    for (uint8_t b : bytes) vdp.VdpDataWrite(b);
  }
  void SetCRam(int index, uint8_t value) {
    Control(static_cast<uint8_t>(index), 0xC0);
    vdp.VdpDataWrite(value);
  }

  // Row `row` of tile `tile` with the given colour index per pixel, leftmost first.
  void SetTileRow(int tile, int row, const std::array<uint8_t, 8>& colours) {
    uint8_t planes[4] = {};
    for (int p = 0; p < 8; ++p) {
      for (int n = 0; n < 4; ++n) {
        if (colours[p] & (1 << n)) planes[n] |= static_cast<uint8_t>(0x80 >> p);
      }
    }
    WriteVRam(tile * 32 + row * 4, {planes[0], planes[1], planes[2], planes[3]});
  }
  void SetTileRows(int tile, const std::array<uint8_t, 8>& colours) {
    for (int r = 0; r < 8; ++r) SetTileRow(tile, r, colours);
  }
  void SetSolidTile(int tile, uint8_t colour) {
    SetTileRows(tile, {colour, colour, colour, colour, colour, colour, colour, colour});
  }

  // Name-table entry at (row, column) of the table register 2 selects.
  void SetName(int row, int column, int tile, uint8_t attributes = 0) {
    const int base = (vdp.VdpReg(2) & 0x0E) << 10;
    WriteVRam(base + row * 64 + column * 2, {static_cast<uint8_t>(tile & 0xFF),
                                             static_cast<uint8_t>(attributes | ((tile >> 8) & 1))});
  }
  void FillNames(int tile, uint8_t attributes = 0) {
    for (int r = 0; r < 28; ++r)
      for (int c = 0; c < 32; ++c) SetName(r, c, tile, attributes);
  }

  void SetSprite(int i, int y, int x, int tile) {
    const int base = (vdp.VdpReg(5) & 0x7E) << 7;
    WriteVRam(base + i, {static_cast<uint8_t>(y)});
    WriteVRam(base + 128 + 2 * i, {static_cast<uint8_t>(x), static_cast<uint8_t>(tile)});
  }
  void EndSprites(int i) { SetSprite(i, 208, 0, 0); }

  void DisplayOn(uint8_t extraReg1 = 0) { SetReg(1, static_cast<uint8_t>(0x40 | extraReg1)); }
  // Registers 0 and 1 mode bits for the 224-line mode (mode 4 with M2 and M1); a chip that
  // has no such mode keeps drawing 192 lines.
  void Mode224(uint8_t extraReg1 = 0) {
    SetReg(0, 0x06);
    SetReg(1, static_cast<uint8_t>(0x50 | extraReg1));
  }
  void Render(int line) { vdp.RenderLine(line); }
  void RenderFrame() {
    for (int line = 0; line < 192; ++line) vdp.RenderLine(line);
  }

  // The pixel value colour RAM entry `entry` holds in this fixture.
  uint32_t Colour(int entry) const { return palette[entry]; }
  uint32_t Pixel(int x, int row) const { return vdp.FrameBuffer()[row * 256 + x]; }

  PaletteTable palette = DistinctPalette();
  Vdp vdp{palette};
};

}  // namespace sms::test
