// SCUMM test data for the Humongous games: the HE 6.0 opcode bytes, the array records of the
// index, and the wrapped resource blocks (MULT, WRAP, OFFS, DEFA) of HE 7.0 and later.
#ifndef TEST_SUPPORT_SCUMM_HE_GAME_H
#define TEST_SUPPORT_SCUMM_HE_GAME_H

#include "support/scumm/game.h"
#include "support/scumm/script_v6.h"

#include <array>
#include <string>
#include <vector>

namespace ScummTestData {

// The byte of an HE 6.0 handler ("o60_openFile"); the version 6 handlers the HE 6.0 table
// keeps ("o6_add") have their version 6 bytes. Unknown names are assertion failures.
unsigned he60Opcode(const std::string &name);

// An HE 6.0 script: the version 6 assembler with the HE rows.
class HE60Script : public V6Script {
public:
	HE60Script &ins(const std::string &handler) {
		V6Script::ins(handler);
		return *this;
	}
	HE60Script &ins(const std::string &handler, unsigned sub) {
		V6Script::ins(handler, sub);
		return *this;
	}
	HE60Script &push(int value) {
		V6Script::push(value);
		return *this;
	}
	HE60Script &pushVar(unsigned var) {
		V6Script::pushVar(var);
		return *this;
	}
	HE60Script &setVar(unsigned var) {
		V6Script::setVar(var);
		return *this;
	}
	HE60Script &text(const std::string &s) {
		V6Script::text(s);
		return *this;
	}
	HE60Script &word(unsigned v) {
		V6Script::word(v);
		return *this;
	}
	HE60Script &label(const std::string &name) {
		V6Script::label(name);
		return *this;
	}
	HE60Script &jump(const std::string &handler, const std::string &target) {
		V6Script::jump(handler, target);
		return *this;
	}
	HE60Script &he(const std::string &handler) {
		byte(he60Opcode(handler));
		return *this;
	}
	HE60Script &he(const std::string &handler, unsigned sub) {
		byte(he60Opcode(handler));
		byte(sub);
		return *this;
	}
};

// A room of one flat colour: from HE 7.0 on its picture is a room-image resource of its own,
// from HE 7.1 on a BMAP picture.
void addHERoom(Game &game, int room, int width, int height);

// The AARY payload of HE 7.2 and later: {variable, rows - 1, columns - 1, kind} records of
// 16 bits each (kind 1: bytes, else 32-bit values), then a record number of 0.
std::string heArrayRecords(const std::vector<std::array<int, 4>> &records);

// A block: the tag, its big-endian size counting these 8 bytes, the contents.
std::string heBlock(const std::string &tag, const std::string &contents);
// A MULT container: one WRAP holding an OFFS table and, per state, a block of the given tag
// holding that state's sub-blocks (whole blocks); defaults, when not empty, the DEFA's.
std::string heMultBlock(const std::vector<std::string> &states, const std::string &defaults = "",
                        const std::string &stateTag = "AWIZ");

} // End of namespace ScummTestData

#endif
