// The Z80 core on the CP/M harness's bus, compiled once for everything that runs it (cpm-run,
// the tests, the benchmarks).
#include "tools/cpm_machine.h"

namespace sms {

template class Cpu<CpmBus, SpecifiedZ80>;
template class Cpu<CpmBus, HardwareZ80>;

}  // namespace sms
