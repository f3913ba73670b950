// Replays every input the fuzzers once failed on (tests/fuzz_regressions/, minimized) through
// the same runner the fuzz targets use, in the normal and the sanitizer builds. A file named
// cartridge-*.bin is a cartridge image; events-*.bin carries the frame-end script header
// described in fuzz/fuzz_machine.h. Each must run to its last frame without a fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_machine.h"

namespace sms {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> KeptInputs() {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry :
       fs::directory_iterator(fs::path(SMS_SOURCE_DIR) / "tests" / "fuzz_regressions", error)) {
    if (entry.is_regular_file() && entry.path().extension() == ".bin") files.push_back(entry);
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(FuzzRegression, KeptInputsRunToTheirLastFrame) {
  const std::vector<fs::path> files = KeptInputs();
  if (files.empty()) GTEST_SKIP() << "no kept inputs in " SMS_SOURCE_DIR "/tests/fuzz_regressions";
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    const std::string name = file.filename().string();
    SCOPED_TRACE(name);
    if (name.rfind("cartridge-", 0) == 0) {
      EXPECT_EQ(fuzz::RunCartridgeInput(bytes.data(), bytes.size()), fuzz::kCartridgeFrames);
    } else if (name.rfind("events-", 0) == 0) {
      // A scripted close ends the run early; otherwise every frame the header asks for runs.
      EXPECT_EQ(fuzz::RunEventsInput(bytes.data(), bytes.size()),
                fuzz::ParseEventsHeader(bytes.data(), bytes.size()).FramesPresented());
    } else {
      ADD_FAILURE() << "kept inputs are named cartridge-*.bin or events-*.bin";
    }
  }
}

}  // namespace
}  // namespace sms
