// Frames as PNG files, for the golden-picture tests: 8-bit RGB, top row first, and the
// comparison with a golden picture kept in tests/vdp_golden/.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sms::test {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

inline bool SavePng(const std::string& path, const uint32_t* pixels, int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(width) * height * 3);
  for (int i = 0; i < width * height; ++i) {
    rgb.push_back(static_cast<uint8_t>(pixels[i] >> 16));
    rgb.push_back(static_cast<uint8_t>(pixels[i] >> 8));
    rgb.push_back(static_cast<uint8_t>(pixels[i]));
  }
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

inline std::optional<Picture> LoadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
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

// The first `height` rows of a 256-pixel-wide frame against tests/vdp_golden/NAME.png. A
// mismatch writes the frame it got to the build folder; SMS_UPDATE_GOLDEN=1 rewrites the
// golden from it (look at it first).
// `width` pixels a row (the whole frame's 256, or a window cut from it).
inline void ExpectGolden(const std::string& name, const uint32_t* pixels, int height,
                         int width = 256) {
  const std::string golden = std::string(SMS_SOURCE_DIR) + "/tests/vdp_golden/" + name + ".png";
  if (std::getenv("SMS_UPDATE_GOLDEN")) {
    ASSERT_TRUE(SavePng(golden, pixels, width, height)) << golden;
  }
  const std::optional<Picture> want = LoadPng(golden);
  ASSERT_TRUE(want.has_value()) << "cannot read " << golden;
  ASSERT_EQ(want->width, width);
  ASSERT_EQ(want->height, height);
  int differing = 0, first = -1;
  for (int i = 0; i < width * height; ++i) {
    if (want->pixels[i] != pixels[i]) {
      if (first < 0) first = i;
      ++differing;
    }
  }
  if (differing == 0) return;
  const std::string outDir = std::string(SMS_BINARY_DIR) + "/tests/vdp_golden_out";
  std::filesystem::create_directories(outDir);
  const std::string got = outDir + "/" + name + ".png";
  SavePng(got, pixels, width, height);
  ADD_FAILURE() << differing << " pixels differ from " << golden
                << ", the first at x = " << first % width << ", y = " << first / width
                << "; this frame is in " << got;
}

}  // namespace sms::test
