// The Z80 core on the tests' flat bus, compiled once for every test file: the specified CPU
// here, the hardware profile's in flat_bus_hardware.cpp (one file each, so that a
// two-core build compiles them side by side).
#include "tests/z80/flat_bus.h"

namespace sms {

template class Cpu<test::FlatBus, SpecifiedZ80>;

}  // namespace sms
