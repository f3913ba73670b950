// The console's I/O port decoder, in one of two forms chosen once per machine:
//
// - The specified console's (the default): the whole 8-bit port number is compared against a
//   short list, with no decoding by address bits. The VDP answers its ports; the joypad byte
//   answers 0xC0 and 0xDC; every other read gives 255 and every other write vanishes.
// - The real console's (UseHardwareDecoder, the hardware profile): only bits 7, 6 and 0 of the
//   port number count. 0x00-0x3F take writes to the memory control (even) and I/O control
//   (odd) latches and read 255; 0x40-0x7F read the V counter (even) and the latched H counter
//   (odd); 0x80-0xBF are the VDP's data (even) and control/status (odd) ports; 0xC0-0xFF read
//   the I/O chip: both joypads, the RESET button and the TH lines as port 0x3F drives them.
//
// The sound generator's ports 0x40-0x7F take writes to nowhere, unless a sound generator is
// attached (the console with sound on), which then hears every write there, in both forms,
// stamped with the cycle the bus hands down with the access.
//
// The FM unit (AttachFm, the real console's decoder only) takes writes to 0xF0 (address),
// 0xF1 (data) and 0xF2 (audio control), stamped likewise, and answers reads of 0xF2 while
// port 0x3E has the I/O chip off, as the Japanese console does. The FM-70 add-on's mirrors
// (A2-A0 decoded only) are not modelled: programs use these three.
//
// Usage:
//   Ports ports(vdp);                      // BasicPorts<AnyVdp> for a test double
//   ports.JoypadPort &= ~0x01;             // Up held
//   uint8_t pad = ports.PortIn(0xDC);      // 0xFE
//   ports.PortOut(0xBF, 0x0E);             // first byte of a VDP control pair
//   ports.PortOut(0x7F, 0x90, clock.Now());  // a sound write at its cycle
//   ports.UseHardwareDecoder(Region::kJapan); // the real console's ports instead
#pragma once

#include <cstdint>

#include "bus/clock.h"
#include "bus/memory.h"
#include "sound/fm_sound.h"
#include "sound/sound_generator.h"
#include "vdp/region.h"
#include "vdp/vdp.h"

namespace sms {

// What the real console's ports keep besides the inputs: a save state holds it.
struct PortLatches {
  // Port 0x3F: bits 0-3 the directions of port A TR, A TH, B TR, B TH (1 = input), bits 4-7
  // their output levels. Every line an input at power-on.
  uint8_t ioControl = 0xFF;
  // Port 0x3E: each bit set disables a part of the console: bit 6 the cartridge slot, bit 4
  // work RAM, bit 2 the I/O chip (bit 7 the expansion slot, bit 5 the card slot, bit 3 the
  // BIOS). The value the console's start-up program leaves when it hands over to a cartridge
  // (cartridge slot, work RAM and I/O chip on; expansion, card and BIOS off), since no
  // start-up program runs here. With no BIOS, card or expansion fitted, their bits change
  // nothing: an empty slot reads 0xFF switched on or off, and the second revision ANDs the
  // BIOS's byte with the cartridge's, which leaves the cartridge's.
  uint8_t memoryControl = 0xAB;
  // The H counter as last latched by a TH change (port 0x7F).
  uint8_t hCounter = 0;

  bool operator==(const PortLatches&) const = default;
};

// The ports' part of a save state, as plain values: the joypad byte, and the hardware
// profile's latches with what its decoder alone shows (the second joypad, the RESET button).
struct PortsState {
  uint8_t joypad = 0xFF;
  PortLatches latches;
  uint8_t joypad2 = 0xFF;
  bool resetHeld = false;
};

// The state's "PORT" section, both ways (Io: core/state_io.h's Saving or Loading).
template <class Io>
void VisitJoypad(Io& io, PortsState& s) {
  io.U8(s.joypad);
}

// Its "IO  " section, the hardware profile's only. Every byte is a value the latches can hold.
template <class Io>
void VisitLatches(Io& io, PortsState& s) {
  io.U8(s.latches.ioControl);
  io.U8(s.latches.memoryControl);
  io.U8(s.latches.hCounter);
  io.U8(s.joypad2);
  io.Bool(s.resetHeld);
}

// SoundT: anything with Write(uint32_t cycleInFrame, uint8_t value), the sound generator in
// the console.
template <class VdpT, class SoundT = SoundGenerator>
class BasicPorts {
 public:
  explicit BasicPorts(VdpT& vdp) : vdp_(vdp) {}

  // The sound generator that hears the writes to its ports; none: they vanish.
  void AttachSound(SoundT* sound) { sound_ = sound; }
  // The memory whose cartridge slot and work RAM port 0x3E switches (hardware decoder only);
  // none: the switches act on nothing.
  void AttachMemory(Memory* memory) { memory_ = memory; }
  // The FM unit on ports 0xF0-0xF2 of the real console's decoder; none: an export console.
  void AttachFm(FmUnit* fm) { fm_ = fm; }

  // From now on the real console's decoder answers, with `region`'s TH read-back.
  void UseHardwareDecoder(Region region) {
    hardware_ = true;
    japanese_ = region == Region::kJapan;
  }
  bool HardwareDecoder() const { return hardware_; }
  // The Game Gear's ports on top of the real console's decoder: port 0x00 reads the START
  // button (JoypadPort bit 7, active low) and the region, and writes to 0x00-0x06 (the link
  // and stereo ports) no longer reach the memory control latch.
  void UseGameGearPorts() { gameGear_ = true; }

  // Active low: a bit is 0 while its key is held. The specified decoder shows bits 6 and 7 as
  // they are (1); the real console's shows the second pad's up and down there instead. A Game
  // Gear's START button is bit 7 (port 0x00 shows it).
  uint8_t JoypadPort = 0xFF;
  // The second joypad, active low in bits 0-5 as the first (up, down, left, right, buttons 1
  // and 2). Only the hardware profile's decoder shows it; the specified one reads 0xDD as 255.
  uint8_t Joypad2 = 0xFF;
  // The console's RESET button, held (port 0xDD bit 4 reads 0). The second revision has no
  // such button, so only a front end that offers one ever holds it.
  bool ResetHeld = false;

  // The latches of the real console's decoder, for save states; power-on values until then.
  const PortLatches& Latches() const { return latches_; }
  void SetLatches(const PortLatches& latches) {
    latches_ = latches;
    SwitchSlots();
  }
  // A power cycle: the latches as the console starts.
  void PowerOn() { SetLatches(PortLatches{}); }

  uint8_t PortIn(uint8_t port) {
    if (hardware_) return PortInHardware(port);
    switch (port) {
      case 0x7E: return vdp_.VdpVCounter();
      case 0xBE: return vdp_.VdpDataRead();
      case 0xBF: return vdp_.VdpStatusRead();
      case 0xC0:
      case 0xDC: return JoypadPort;
      default: return 0xFF;  // includes the second pad (0xDD) and 0xBD
    }
  }

  // `at`: when the write happens, which the sound generator and the H counter latch need.
  void PortOut(uint8_t port, uint8_t value, PortTime at = {}) {
    if (hardware_) {
      PortOutHardware(port, value, at);
      return;
    }
    switch (port) {
      case 0x00:
      case 0x01:
      case 0x02:
      case 0x03:
      case 0x04:
      case 0x05:
      case 0xBE: vdp_.VdpDataWrite(value); break;
      case 0xBD:
      case 0xBF: vdp_.VdpControlWrite(value); break;
      default:
        // Even and odd ports alike reach the sound generator.
        if (sound_ && (port & 0xC0) == 0x40) sound_->Write(at.cycleInFrame, value);
        break;
    }
  }

 private:
  // Port 0x3F's bits for the four lines it drives.
  static constexpr uint8_t kATrInput = 0x01, kAThInput = 0x02, kBTrInput = 0x04, kBThInput = 0x08;
  static constexpr uint8_t kATrHigh = 0x10, kAThHigh = 0x20, kBTrHigh = 0x40, kBThHigh = 0x80;
  // Port 0x3E: the cartridge slot, work RAM, the I/O chip (both joypad ports) off.
  static constexpr uint8_t kCartridgeDisabled = 0x40, kWorkRamDisabled = 0x10, kIoDisabled = 0x04;

  void SwitchSlots() {
    if (!memory_ || !hardware_) return;
    memory_->SetSlots(!(latches_.memoryControl & kCartridgeDisabled),
                      !(latches_.memoryControl & kWorkRamDisabled));
  }

  // Out of line: the specified decoder's callers (the CPU's port instructions) inline only
  // the flag test and a call, so their code stays as it was without the real console's.
  [[gnu::noinline]] uint8_t PortInHardware(uint8_t port) {
    if (gameGear_ && port <= kLastGameGearPort) return GameGearPortIn(port);
    switch (port & 0xC1) {
      case 0x00:
      case 0x01: return 0xFF;  // the control latches cannot be read
      case 0x40: return vdp_.VdpVCounter();
      case 0x41: return latches_.hCounter;
      case 0x80: return vdp_.VdpDataRead();
      case 0x81: return vdp_.VdpStatusRead();
      case 0xC0:
        if (!(latches_.memoryControl & kIoDisabled)) return PortAB();
        // With the I/O chip off, the FM unit's audio control answers its own port: the read
        // a program makes to find the unit.
        return fm_ && port == 0xF2 ? fm_->ReadControl() : 0xFF;
      default: return (latches_.memoryControl & kIoDisabled) ? 0xFF : PortBMisc();
    }
  }

  [[gnu::noinline]] void PortOutHardware(uint8_t port, uint8_t value, PortTime at) {
    // The Game Gear's link ports and its stereo register: not modelled yet, and not the
    // memory control latch (a program's 0xFF to port 0x06 would switch the cartridge off).
    if (gameGear_ && port <= kLastGameGearPort) return;
    switch (port & 0xC1) {
      case 0x00:
        latches_.memoryControl = value;
        SwitchSlots();
        break;
      case 0x01: WriteIoControl(value, at); break;
      case 0x40:
      case 0x41:
        if (sound_) sound_->Write(at.cycleInFrame, value);
        break;
      case 0x80: vdp_.VdpDataWrite(value); break;
      case 0x81: vdp_.VdpControlWrite(value); break;
      default:
        // The I/O chip takes no writes; the FM unit takes its three ports.
        if (fm_) WriteFm(port, value, at);
        break;
    }
  }

  void WriteFm(uint8_t port, uint8_t value, PortTime at) {
    switch (port) {
      case 0xF0: fm_->WriteAddress(at.cycleInFrame, value); break;
      case 0xF1: fm_->WriteData(at.cycleInFrame, value); break;
      case 0xF2: fm_->WriteControl(at.cycleInFrame, value); break;
      default: break;
    }
  }

  // Ports 0x00-0x06 of a Game Gear. Port 0x00: START in bit 7 (0 held), the region in bit 6
  // (0 Japanese, 1 export). Our notes leave bits 0-5 open (bit 5 is believed to tell NTSC from
  // PAL); they read 0 here, as an NTSC console's would if that belief holds, and
  // tests/bus/ports_test.cpp pins it. The link ports 0x01-0x05 and port 0x06 read 0xFF as
  // before, until the link is modelled.
  static constexpr uint8_t kLastGameGearPort = 0x06;
  uint8_t GameGearPortIn(uint8_t port) const {
    if (port != 0x00) return 0xFF;
    return static_cast<uint8_t>((JoypadPort & 0x80) | (japanese_ ? 0x00 : 0x40));
  }

  // Port 0xDC: the first pad in bits 0-5, the second pad's up and down in bits 6-7. A TR line
  // set as an output reads back the level port 0x3F drives on it.
  uint8_t PortAB() const {
    const uint8_t io = latches_.ioControl;
    uint8_t v = static_cast<uint8_t>((JoypadPort & 0x3F) | (Joypad2 & 0x03) << 6);
    if (!(io & kATrInput)) v = static_cast<uint8_t>((v & ~0x20) | ((io & kATrHigh) ? 0x20 : 0));
    return v;
  }

  // Port 0xDD: the second pad's left, right and buttons in bits 0-3, RESET in bit 4, bit 5
  // unused (1), port A's TH in bit 6 and port B's in bit 7.
  uint8_t PortBMisc() const {
    const uint8_t io = latches_.ioControl;
    uint8_t v = static_cast<uint8_t>((Joypad2 >> 2) & 0x0F);
    if (!(io & kBTrInput)) v = static_cast<uint8_t>((v & ~0x08) | ((io & kBTrHigh) ? 0x08 : 0));
    if (!ResetHeld) v |= 0x10;
    v |= 0x20;
    if (ThReadBack(kAThInput, kAThHigh)) v |= 0x40;
    if (ThReadBack(kBThInput, kBThHigh)) v |= 0x80;
    return v;
  }

  // The level on a TH pin: an output carries port 0x3F's level; an input is pulled high,
  // since no light gun or other device drives it here.
  bool ThLevel(uint8_t inputBit, uint8_t highBit) const {
    const uint8_t io = latches_.ioControl;
    return (io & inputBit) || (io & highBit);
  }

  // What a program reads of a TH line. An export console reads back the level it drives,
  // which is how programs tell it from a Japanese one. What a Japanese console reads instead
  // is not settled (lines not connected, or inverted, or always 0, by different accounts);
  // the one thing region detection relies on is that the read-back differs from the level
  // written, so a driven line reads inverted here, for both levels a program may write.
  bool ThReadBack(uint8_t inputBit, uint8_t highBit) const {
    const uint8_t io = latches_.ioControl;
    if (io & inputBit) return true;
    const bool high = (io & highBit) != 0;
    return japanese_ ? !high : high;
  }

  // A change of either TH pin latches the H counter, as a light gun's does. Whether a change
  // the program makes itself through port 0x3F latches it too is not documented; here it
  // does, since that is the only TH change a console without a light gun ever sees, and the
  // level on the pin is what the chip watches.
  void WriteIoControl(uint8_t value, PortTime at) {
    const bool aBefore = ThLevel(kAThInput, kAThHigh);
    const bool bBefore = ThLevel(kBThInput, kBThHigh);
    latches_.ioControl = value;
    if (ThLevel(kAThInput, kAThHigh) != aBefore || ThLevel(kBThInput, kBThHigh) != bBefore) {
      latches_.hCounter = vdp_.VdpHCounter(at.cycleInLine);
    }
  }

  VdpT& vdp_;
  SoundT* sound_ = nullptr;
  Memory* memory_ = nullptr;
  FmUnit* fm_ = nullptr;
  bool hardware_ = false;
  bool gameGear_ = false;
  bool japanese_ = false;
  PortLatches latches_;
};

using Ports = BasicPorts<Vdp>;

}  // namespace sms
