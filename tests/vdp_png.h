// Frames as PNG files, for the golden-picture tests: 8-bit RGB, top row first.
#pragma once

#include <png.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sms::test {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

// Writes width × height pixels as 8-bit RGB, dropping each value's top byte; pixels must hold at
// least that many entries, and false means libpng failed to write the file.
inline bool SavePng(const std::string& path, const uint32_t* pixels, int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(width) * height * 3);
  for (int i = 0; i < width * height; ++i) {
    // 0x123456 becomes the bytes 0x12, 0x34, 0x56.
    rgb.push_back(static_cast<uint8_t>(pixels[i] >> 16));
    rgb.push_back(static_cast<uint8_t>(pixels[i] >> 8));
    rgb.push_back(static_cast<uint8_t>(pixels[i]));
  }
  // A row stride of 0 lets libpng derive the rows from the width and format.
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// Gives nullopt when the file cannot be opened or decoded.
inline std::optional<Picture> LoadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  // Set after the header is read, so libpng converts any stored format to three bytes per pixel,
  // which PNG_IMAGE_SIZE then sizes.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
  Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    picture.pixels.push_back((uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2]);
  }
  return picture;
}

}  // namespace sms::test
