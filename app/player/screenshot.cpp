/*
 * Encodes pixel buffers as RGB PNG bytes in memory with libpng's simplified API. Screenshot cuts
 * the machine's visible window out of its full frame before encoding it.
 */
#include "app/player/screenshot.h"

#include <png.h>

#include <algorithm>

#include "core/machine.h"

namespace sms {

std::vector<uint8_t> EncodePng(const uint32_t* pixels, int width, int height, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "empty picture";
    return {};
  }
  // size_t keeps width × height from overflowing int.
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint8_t> rgb(count * 3);
  for (size_t i = 0; i < count; ++i) {
    // Bits 24-31 are dropped: 0x00336699 gives 0x33, 0x66 and 0x99.
    rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // The first call measures, the second writes.
  png_alloc_size_t size = 0;
  std::vector<uint8_t> png;
  // With a null buffer, libpng only sets size to the number of bytes needed.
  if (png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr) != 0) {
    png.resize(size);
    if (png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr) != 0) {
      // size now holds the number of bytes actually written.
      png.resize(size);
    } else {
      png.clear();
    }
  }
  // A failure at either call leaves png empty, which callers read as the sign of an error.
  if (png.empty()) error = image.message[0] ? image.message : "libpng could not encode the image";
  png_image_free(&image);
  return png;
}

// What a screen shows (the Game Gear's 160 x 144 of the frame); black before the first frame.
std::vector<uint8_t> Screenshot(const Machine& machine, std::string& error) {
  const PictureWindow window = machine.VisibleWindow();
  std::vector<uint32_t> shown(static_cast<size_t>(window.width) * window.height, 0);
  if (machine.Frames() != 0) {
    for (int y = 0; y < window.height; ++y) {
      const uint32_t* row =
          machine.Pixels() + static_cast<size_t>(window.top + y) * Machine::kPictureWidth;
      std::copy_n(row + window.left, window.width,
                  shown.begin() + static_cast<ptrdiff_t>(y) * window.width);
    }
  }
  return EncodePng(shown.data(), window.width, window.height, error);
}

}  // namespace sms
