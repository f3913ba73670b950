/*
 * Writes pixels straight to a PNG file at a path through libpng's stdio writer, using the same
 * 0x00RRGGBB to RGB conversion as the in-memory encoder. It returns false with error set on any
 * failure.
 */
#include "app/screenshot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace sms {

bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height,
              std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "empty picture";
    return false;
  }
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint8_t> rgb(count * 3);
  for (size_t i = 0; i < count; ++i) {
    rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
  }

  // Opening with "wb" replaces an existing file.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const bool written = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr) != 0;
  if (!written) error = image.message[0] ? image.message : "libpng could not write the image";
  png_image_free(&image);
  // fclose flushes buffered bytes, so its failure is reported too. That happens only when libpng
  // succeeded; otherwise libpng's message is kept.
  if (std::fclose(file) != 0 && written) {
    error = std::strerror(errno);
    return false;
  }
  return written;
}

}  // namespace sms
