// A frame as an 8-bit RGB PNG image, encoded in memory (app/output_file.h writes it).
//
//   std::string error;
//   std::vector<uint8_t> png = EncodePng(pixels, 256, 192, error);
//   if (png.empty()) std::cerr << error;
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sms {

// pixels: width x height values 0x00RRGGBB (blue in bits 0-7), top row first. Empty, with
// `error` telling why, when the picture cannot be encoded.
std::vector<uint8_t> EncodePng(const uint32_t* pixels, int width, int height, std::string& error);

}  // namespace sms
