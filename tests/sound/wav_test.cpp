// WAV files: the header and samples as a reader expects them, and every failure reported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "sound/wav_writer.h"
#include "tests/support/temp_folder.h"

namespace sms {
namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector, and then the
// size check below fails.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The top byte is widened to uint32_t before the 24-bit shift, since an int-promoted byte of 0x80
// or more would overflow there.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

TEST(WavWriter, HeaderAndLittleEndianSamples) {
  TempFolder folder("sms-wav");
  const std::string path = folder.Path("out.wav");
  WavWriter wav;
  ASSERT_TRUE(wav.Open(path)) << wav.Error();
  const std::vector<int16_t> first = {0, 1, -1, 32767}, second = {-32768, 0x1234};
  EXPECT_TRUE(wav.Append(first));
  // An empty block succeeds and adds nothing, so the count stays 4 + 0 + 2 = 6.
  EXPECT_TRUE(wav.Append({}));
  EXPECT_TRUE(wav.Append(second));
  ASSERT_TRUE(wav.Close()) << wav.Error();
  EXPECT_EQ(wav.SamplesWritten(), 6u);

  const auto b = ReadAll(path);
  // A 44-byte header, then 6 samples of 2 bytes each.
  ASSERT_EQ(b.size(), 44u + 12u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  // The RIFF size counts everything after its first 8 bytes: 36 more header bytes plus 12 data
  // bytes.
  EXPECT_EQ(Le32(b, 4), 36u + 12u);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le32(b, 16), 16u);     // fmt chunk size
  EXPECT_EQ(Le16(b, 20), 1);       // PCM
  EXPECT_EQ(Le16(b, 22), 1);       // mono
  EXPECT_EQ(Le32(b, 24), 48000u);  // samples a second
  // 48,000 samples a second of 2 bytes each gives 96,000.
  EXPECT_EQ(Le32(b, 28), 96000u);  // bytes a second
  EXPECT_EQ(Le16(b, 32), 2);       // bytes a sample frame
  EXPECT_EQ(Le16(b, 34), 16);      // bits a sample
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(Le32(b, 40), 12u);
  const std::vector<uint8_t> data(b.begin() + 44, b.end());
  // Low byte first: -1 is FF FF, 32767 is FF 7F, -32768 is 00 80 and 0x1234 is 34 12.
  EXPECT_EQ(data, (std::vector<uint8_t>{0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80,
                                        0x34, 0x12}));
}

TEST(WavWriter, FailuresAreReportedAndStick) {
  TempFolder folder("sms-wav");
  {
    WavWriter wav;
    EXPECT_FALSE(wav.Open(folder.Path("no/such/folder.wav")));
    EXPECT_NE(wav.Error().find("cannot create"), std::string::npos) << wav.Error();
    EXPECT_NE(wav.Error().find("no/such/folder.wav"), std::string::npos) << wav.Error();
    // After a failed Open, Append and Close also return false.
    EXPECT_FALSE(wav.Append(std::vector<int16_t>{1, 2}));
    EXPECT_FALSE(wav.Close());
  }
  {
    WavWriter wav;
    EXPECT_FALSE(wav.Open(folder.path()));  // a folder
    EXPECT_FALSE(wav.Error().empty());
  }
  // /dev/full opens but refuses every write; the case is skipped where it is not writable.
  if (access("/dev/full", W_OK) == 0) {
    // Writes are buffered: the failure shows at the latest when the file is completed.
    WavWriter wav;
    // One second, 96,000 bytes; the && chain stops at the first step that fails, so ok is false
    // wherever the failure shows.
    const std::vector<int16_t> second(48000, 7);
    const bool ok = wav.Open("/dev/full") && wav.Append(second) && wav.Close();
    EXPECT_FALSE(ok);
    EXPECT_NE(wav.Error().find("/dev/full"), std::string::npos) << wav.Error();
    EXPECT_FALSE(wav.Append(second));
  }
}

}  // namespace
}  // namespace sms
