// The Sky tests' platform: the shared ticking platform under its old name.
#ifndef TEST_SKY_SKY_SYSTEM_H
#define TEST_SKY_SKY_SYSTEM_H

#include "support/ticking_system.h"

namespace SkyTest {

using TickingSystem = TestSupport::TickingSystem;

} // End of namespace SkyTest

#endif
