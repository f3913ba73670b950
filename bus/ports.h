// The console's I/O port decoder: the whole 8-bit port number is compared against a short
// list, with no decoding by address bits. The VDP answers its ports; the joypad byte answers
// 0xC0 and 0xDC; every other read gives 255 and every other write vanishes. The sound
// generator's ports 0x40-0x7F take writes to nowhere, unless a sound sink is attached (the
// console with sound on), which then hears every write there.
//
// Usage:
//   Ports ports(vdp);                      // BasicPorts<AnyVdp> for a test double
//   ports.JoypadPort &= ~0x01;             // Up held
//   uint8_t pad = ports.PortIn(0xDC);      // 0xFE
//   ports.PortOut(0xBF, 0x0E);             // first byte of a VDP control pair
#pragma once

#include <cstdint>

#include "vdp/vdp.h"

namespace sms {

// Where the writes meant for the sound generator go when the console has one.
class SoundPortSink {
 public:
  virtual ~SoundPortSink() = default;
  virtual void SoundWrite(uint8_t value) = 0;
};

template <class VdpT>
class BasicPorts {
 public:
  explicit BasicPorts(VdpT& vdp) : vdp_(vdp) {}

  void AttachSound(SoundPortSink* sink) { sound_ = sink; }

  // Active low: a bit is 0 while its key is held; bits 6 and 7 stay 1.
  uint8_t JoypadPort = 0xFF;
  // The second joypad, active low in bits 0-5 as the first (up, down, left, right, buttons 1
  // and 2). Only the hardware profile's decoder shows it; the specified one reads 0xDD as 255.
  uint8_t Joypad2 = 0xFF;

  uint8_t PortIn(uint8_t port) {
    switch (port) {
      case 0x7E: return vdp_.VdpVCounter();
      case 0xBE: return vdp_.VdpDataRead();
      case 0xBF: return vdp_.VdpStatusRead();
      case 0xC0:
      case 0xDC: return JoypadPort;
      default: return 0xFF;  // includes the second pad (0xDD) and 0xBD
    }
  }

  void PortOut(uint8_t port, uint8_t value) {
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
        if (sound_ && (port & 0xC0) == 0x40) sound_->SoundWrite(value);
        break;
    }
  }

 private:
  VdpT& vdp_;
  SoundPortSink* sound_ = nullptr;
};

using Ports = BasicPorts<Vdp>;

}  // namespace sms
