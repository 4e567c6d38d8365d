// Built Gobliiins scenes that a test pins and a benchmark measures alike.
#ifndef TEST_SUPPORT_GOB_GOB_SCENES_H
#define TEST_SUPPORT_GOB_GOB_SCENES_H

#include "support/gob/gob_builder.h"

namespace GobTest {

// intro.stk of a game whose intro shows ten bands over the whole screen and then, every
// 50 ms, a bar of its own colour at a new place on them, with a one-second sample started
// again every 16 frames. Variable 30 counts the frames.
StkWriter bandsGame();

} // End of namespace GobTest

#endif
