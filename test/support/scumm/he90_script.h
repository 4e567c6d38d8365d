// SCUMM test data: scripts for the HE 9.0 table (HE 9.0 to 9.9 games) and the renumbered
// HE 10.0 table, written by handler name.
#ifndef TEST_SUPPORT_SCUMM_HE90_SCRIPT_H
#define TEST_SUPPORT_SCUMM_HE90_SCRIPT_H

#include "support/scumm/assembler.h"
#include "support/scumm/game.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace ScummTestData {

enum class HETable { kHE90, kHE100 };

// The lowest byte of the handler ("o90_mod", "o6_add") in the table; an unknown name, or
// o6_invalid, is an assertion failure.
unsigned heTableOpcode(HETable table, const std::string &handler);
// The handler name of row b of the table.
const char *heTableRow(HETable table, unsigned b);

// Values go on the stack before the opcode that takes them; the code holds only constants.
class HEScript : public ScriptAssembler {
public:
	explicit HEScript(HETable table) : _table(table) {}

	// The handler's opcode; with sub, the byte after it (a sub-operation or flags byte).
	HEScript &ins(const std::string &handler);
	HEScript &ins(const std::string &handler, unsigned sub);
	// The shortest push: o6_pushByte, o6_pushWord (signed 16 bits) or o72_pushDWord.
	HEScript &push(int32_t value);
	// A counted list: the items, then their count.
	HEScript &pushList(const std::vector<int32_t> &items);
	HEScript &pushVar(unsigned var);
	HEScript &stop() { return ins("o6_stopObjectCode"); }
	HEScript &pushes(std::initializer_list<int32_t> values) {
		for (int32_t v : values)
			push(v);
		return *this;
	}
	// o6_writeWordVar: the top of the stack into the variable.
	HEScript &setVar(unsigned var);
	// A jump opcode (o6_jump, o6_if, o6_ifNot) to the label.
	HEScript &jump(const std::string &handler, const std::string &label);

	HEScript &byte(unsigned v) {
		ScriptAssembler::byte(v);
		return *this;
	}
	HEScript &word(unsigned v) {
		ScriptAssembler::word(v);
		return *this;
	}
	HEScript &raw(const std::string &bytes) {
		ScriptAssembler::raw(bytes);
		return *this;
	}
	HEScript &label(const std::string &name) {
		ScriptAssembler::label(name);
		return *this;
	}

private:
	HETable _table;
};

// A room object: its number, place and size in pixels, its image count, and the classes
// (bit n - 1 for class n) and state the index gives it.
struct HERoomObject {
	int number, x, y, width, height, images;
	uint32_t classes;
	int state;
};

// An HE 7.0 or later room of one flat colour holding the objects: their code blocks in the
// room, their images after the picture in the room image resource, their room, classes and
// state in the index. Object numbers below the game's actor count are actors' too.
void addHEObjectRoom(Game &game, int room, int width, int height, const std::vector<HERoomObject> &objects);

} // End of namespace ScummTestData

#endif
