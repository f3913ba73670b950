// Writes sms.pal, the emulator's 64 colours: three bytes per colour value 0..63, shown as blue,
// green and red in that order. A colour value keeps red in bits 0-1, green in bits 2-3 and
// blue in bits 4-5; each 2-bit level 0..3 becomes 0, 85, 170 or 255 (an even spread from
// black to full brightness).
//
//   make_palette build/sms.pal
#include <cstdio>

namespace {

constexpr unsigned char kLevel[4] = {0, 85, 170, 255};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_palette OUTPUT.pal\n");
    return 2;
  }
  unsigned char bytes[64 * 3];
  for (int colour = 0; colour < 64; ++colour) {
    bytes[3 * colour] = kLevel[(colour >> 4) & 3];      // blue
    bytes[3 * colour + 1] = kLevel[(colour >> 2) & 3];  // green
    bytes[3 * colour + 2] = kLevel[colour & 3];         // red
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  const bool ok = std::fwrite(bytes, 1, sizeof bytes, out) == sizeof bytes;
  if (std::fclose(out) != 0 || !ok) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
