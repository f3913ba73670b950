// libFuzzer target: every input is a cartridge image, run for a few frames.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sms::fuzz::RunCartridgeInput(data, size);
  return 0;
}
