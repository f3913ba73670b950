// Writes a frame as an 8-bit RGB PNG image.
//
//   std::string error;
//   if (!WritePng("frame.png", pixels, 256, 192, error)) std::cerr << error;
#pragma once

#include <cstdint>
#include <string>

namespace sms {

// pixels: width x height values 0x00RRGGBB (blue in bits 0-7), top row first. False, with
// `error` telling why, when the file cannot be written.
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height,
              std::string& error);

}  // namespace sms
