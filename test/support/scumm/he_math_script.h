// SCUMM test data: scripts of the HE 9.0 and HE 10.0 opcode tables for the stack, variable,
// array, math and geometry opcodes: the HE 9.0 script writer under the name these tests use.
#ifndef TEST_SUPPORT_SCUMM_HE_MATH_SCRIPT_H
#define TEST_SUPPORT_SCUMM_HE_MATH_SCRIPT_H

#include "support/scumm/he90_script.h"

namespace ScummTestData {

using HETableScript = HEScript;

} // End of namespace ScummTestData

#endif
