// A frame as an 8-bit RGB PNG image, encoded in memory (app/common/output_file.h writes it).
// Screenshot is the one way a front end takes the machine's picture (F12, --screenshot): as
// many rows as the chip draws, 224 in the 224-line mode, exactly what the window shows.
//
//   std::string error;
//   std::vector<uint8_t> png = Screenshot(machine, error);
//   if (png.empty()) std::cerr << error;
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sms {

class Machine;

// pixels: width x height values 0x00RRGGBB (blue in bits 0-7), top row first. Empty, with
// `error` telling why, when the picture cannot be encoded.
std::vector<uint8_t> EncodePng(const uint32_t* pixels, int width, int height, std::string& error);

// The machine's latest picture as a PNG; a machine that has run no frame gives a black one
// of 192 rows.
std::vector<uint8_t> Screenshot(const Machine& machine, std::string& error);

}  // namespace sms
