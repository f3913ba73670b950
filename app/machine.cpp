// Placeholder until the console lands.
#include "app/machine.h"
