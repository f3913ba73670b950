// The Z80 core on the tests' flat bus in the hardware profile (see flat_bus.cpp).
#include "tests/z80/flat_bus.h"

namespace sms {

template class Cpu<test::FlatBus, HardwareZ80>;

}  // namespace sms
