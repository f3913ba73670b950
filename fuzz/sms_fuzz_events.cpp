// libFuzzer target: a header scripts keys, drops and the close box at each frame end, the
// rest holds the two cartridges those drops load (layout in fuzz/fuzz_machine.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sms::fuzz::RunEventsInput(data, size);
  return 0;
}
