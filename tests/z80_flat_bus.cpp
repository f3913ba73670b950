// The Z80 core on the tests' flat bus, compiled once for every test file.
#include "tests/z80_flat_bus.h"

namespace sms {

template class Cpu<test::FlatBus, SpecifiedZ80>;
template class Cpu<test::FlatBus, HardwareZ80>;

}  // namespace sms
