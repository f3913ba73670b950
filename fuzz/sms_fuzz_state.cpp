// libFuzzer target: every input is a save state (or a state's body), loaded into a running
// machine; see fuzz/state_input.h.
#include <cstddef>
#include <cstdint>

#include "fuzz/state_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sms::fuzz::RunStateInput(data, size);
  return 0;
}
