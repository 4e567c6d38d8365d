// SCUMM test data for the HE 7.0 games: the opcode bytes of the HE 7.0 table.
#ifndef TEST_SUPPORT_SCUMM_HE70_SCRIPT_H
#define TEST_SUPPORT_SCUMM_HE70_SCRIPT_H

#include <string>

namespace ScummTestData {

// The byte of a handler in the HE 7.0 table ("o70_copyString"); the HE 6.0 and version 6
// handlers it keeps have their HE 6.0 bytes. Unknown names are assertion failures.
unsigned he70Opcode(const std::string &name);

} // End of namespace ScummTestData

#endif
