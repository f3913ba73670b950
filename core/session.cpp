/*
 * Makes the machine from the setup's configuration, sets its host and palette, and arms the debug
 * trap when asked.
 */
#include "core/session.h"

#include "core/console.h"

namespace sms {

Session::Session(const SessionSetup& setup) : machine_(Machine::Create(setup.config)) {
  machine_->SetHost(setup.host);
  machine_->SetPalette(setup.palette);
  // The breakpoint is added through Inside, since the Machine interface itself has no call for
  // adding breakpoints.
  if (setup.debugTrap) Inside(*machine_).AddBreakpoint(kDebugTrapAddress);
}

}  // namespace sms
