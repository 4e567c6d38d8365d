/*
 * Gives the opcode byte of a handler in HE 7.0, first from the rows of that version, then from the
 * HE 6.0 lookup.
 */
#include "support/scumm/he70_script.h"

#include "support/scumm/he_game.h"

#include <cassert>
#include <map>

namespace ScummTestData {

unsigned he70Opcode(const std::string &name) {
	// The rows HE 7.0 gives handlers of its own.
	static const std::map<std::string, unsigned> rows = {
		{"o70_startSound", 0x74},         {"o70_pickupObject", 0x84},      {"o70_getActorRoom", 0x8C},
		{"o70_resourceRoutines", 0x9B},   {"o70_systemOps", 0xAE},         {"o70_kernelSetFunctions", 0xC9},
		{"o70_seekFilePos", 0xE9},        {"o70_copyString", 0xEC},        {"o70_getStringWidth", 0xED},
		{"o70_getStringLen", 0xEE},       {"o70_appendString", 0xEF},      {"o70_concatString", 0xF0},
		{"o70_compareString", 0xF1},      {"o70_isResourceLoaded", 0xF2},  {"o70_readINI", 0xF3},
		{"o70_writeINI", 0xF4},           {"o70_getStringLenForWidth", 0xF5}, {"o70_getCharIndexInString", 0xF6},
		{"o70_setFilePath", 0xF9},        {"o70_setWindowCaption", 0xFA},  {"o70_polygonOps", 0xFB},
		{"o70_polygonHit", 0xFC},
	};
	auto it = rows.find(name);
	if (it != rows.end())
		return it->second;
	// An unlisted o70_ name stops here instead of being looked up among the older handlers.
	assert(name.compare(0, 4, "o70_") != 0);
	// A byte that a row above has taken over must not come back under its older name: 0x74 now
	// means o70_startSound, so an HE 6.0 handler with that byte is refused.
	const unsigned b = he60Opcode(name);
	// Rows HE 7.0 takes from the HE 6.0 handlers for its own.
	assert(b != 0x74 && b != 0x84 && b != 0x8C && b != 0x9B && b != 0xAE && b != 0xC9 && b != 0xE9);
	return b;
}

} // End of namespace ScummTestData
