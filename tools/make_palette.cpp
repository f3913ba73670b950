// Writes sms.pal, the emulator's 64 colours (core/palette.h has the rule and the layout).
//
//   make_palette build/sms.pal
#include <cstdio>

#include "core/palette.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_palette OUTPUT.pal\n");
    return 2;
  }
  constexpr auto kBytes = sms::BuiltInPaletteFile();
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  const bool ok = std::fwrite(kBytes.data(), 1, kBytes.size(), out) == kBytes.size();
  if (std::fclose(out) != 0 || !ok) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
