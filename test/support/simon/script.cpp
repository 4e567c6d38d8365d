// Simon test data: the script assembler, game-script files, subroutine blocks and the list
// and text files.
#include "support/simon/simon_data.h"

#include <cstdio>
#include <cstdlib>

namespace SimonData {

// Only the low 16 bits are written, so a negative number cast to unsigned comes out in two's
// complement: -2 is FF FE.
void putBE16(std::string &s, uint32_t v) {
	s += (char)((v >> 8) & 0xFF);
	s += (char)(v & 0xFF);
}

void putBE32(std::string &s, uint32_t v) {
	putBE16(s, v >> 16);
	putBE16(s, v & 0xFFFF);
}

void putLE16(std::string &s, uint32_t v) {
	s += (char)(v & 0xFF);
	s += (char)((v >> 8) & 0xFF);
}

void putLE32(std::string &s, uint32_t v) {
	putLE16(s, v & 0xFFFF);
	putLE16(s, v >> 16);
}

std::string be16(uint32_t v) {
	std::string s;
	putBE16(s, v);
	return s;
}

std::string be32(uint32_t v) {
	std::string s;
	putBE32(s, v);
	return s;
}

std::string le16(uint32_t v) {
	std::string s;
	putLE16(s, v);
	return s;
}

std::string le32(uint32_t v) {
	std::string s;
	putLE32(s, v);
	return s;
}

// Does not return, so callers need no way out after it and a wrongly built script stops the test
// run at once.
void builderMisuse(const std::string &what) {
	fprintf(stderr, "Simon test data: %s\n", what.c_str());
	abort();
}

namespace {

struct OpcodeName {
	int number;
	const char *name;
};

// Numbers without a name here can still be used through the overload of op that takes a number.
const OpcodeName kOpcodeNames[] = {
	{1, "PTRA_PARENT_IS"}, {2, "PTRA_PARENT_ISNOT"}, {5, "PARENT_IS_1"}, {6, "PARENT_ISNOT_1"}, {7, "PARENT_IS"},
	{11, "IS_ZERO"}, {12, "ISNOT_ZERO"}, {13, "IS_EQ"}, {14, "IS_NEQ"}, {15, "IS_LE"}, {16, "IS_GE"},
	{17, "IS_EQF"}, {18, "IS_NEQF"}, {19, "IS_LEF"}, {20, "IS_GEF"}, {23, "CHANCE"}, {25, "IS_ROOM"},
	{26, "IS_OBJECT"}, {27, "ITEM_UNK3_IS"}, {28, "CHILD_HAS_FLAG"}, {31, "SET_NO_PARENT"}, {33, "SET_PARENT"},
	{36, "MOVE"}, {41, "ZERO"}, {42, "SET"}, {43, "ADD"}, {44, "SUB"}, {45, "ADDF"}, {46, "SUBF"}, {47, "MUL"},
	{48, "DIV"}, {49, "MULF"}, {50, "DIVF"}, {51, "MOD"}, {52, "MODF"}, {53, "RANDOM"}, {55, "SET_A_PARENT"},
	{56, "SET_CHILD2_BIT"}, {57, "CLEAR_CHILD2_BIT"}, {58, "MAKE_SIBLING"}, {59, "INC_UNK3"}, {60, "DEC_UNK3"},
	{61, "SET_UNK3"}, {62, "SHOW_INT"}, {63, "SHOW_STRING_NL"}, {64, "SHOW_STRING"}, {65, "ADD_HITAREA"},
	{66, "SET_ITEM_NAME"}, {67, "SET_ITEM_DESC"}, {68, "HALT"}, {69, "RET1"}, {70, "SHOW_STRING_AR3"},
	{71, "START_SUB"}, {76, "ADD_TIMEOUT"}, {77, "IS_M1_EMPTY"}, {78, "IS_M3_EMPTY"}, {79, "CHILD_FR2_IS"},
	{80, "IS_ITEM_EQ"}, {82, "UNK_82"}, {83, "RETM10"}, {87, "UNK_87"}, {88, "STOP_ANIMATION"},
	{89, "RESTART_ANIMATION"}, {90, "SET_M_TO_PARENT"}, {91, "SET_M_TO_SIBLING"}, {92, "SET_M_TO_CHILD"},
	{96, "UNK_96"}, {97, "LOAD_VGA"}, {98, "START_VGA"}, {99, "KILL_SPRITE"}, {100, "VGA_RESET"},
	{101, "UNK_101"}, {102, "UNK_102"}, {103, "UNK_103"}, {104, "UNK_104"}, {107, "ADD_ITEM_HITAREA"},
	{108, "DEL_HITAREA"}, {109, "CLEAR_HITAREA_0x40"}, {110, "SET_HITAREA_0x40"}, {111, "SET_HITAREA_XY"}, {114, "UNK_114"}, {115, "HAS_FLAG"}, {116, "SET_FLAG"},
	{117, "CLEAR_FLAG"}, {119, "WAIT_VGA"}, {120, "UNK_120"}, {121, "SET_VGA_ITEM"}, {125, "IS_SIBLING_WITH_A"},
	{126, "UNK_126"}, {127, "PLAY_MUSIC_RESOURCE"}, {128, "GET_DUMMY_WORD"}, {129, "GET_WORD_COND_TRUE"},
	{130, "SET_ADJ_NOUN"}, {132, "SAVE_GAME"}, {133, "LOAD_GAME"}, {134, "DUMMYPROC_134"},
	{135, "QUIT_IF_USER_PRESSES_Y"}, {136, "GET_ITEM_UNK3"}, {137, "UNK_137"}, {138, "VGA_POINTER_OP_4"},
	{139, "SET_PARENT_SPECIAL"}, {140, "DEL_TE_AND_ADD_ONE"}, {141, "SET_M1_OR_M3"}, {142, "IS_HITAREA_0x40_CLEAR"}, {143, "START_ITEM_SUB"},
	{151, "SET_ARRAY6_TO"}, {152, "SET_M1_M3_TO_ARRAY6"}, {153, "SET_BIT"}, {154, "CLEAR_BIT"},
	{155, "IS_BIT_CLEAR"}, {156, "IS_BIT_SET"}, {157, "GET_ITEM_PROP"}, {158, "SET_ITEM_PROP"}, {160, "UNK_160"},
	{161, "SETUP_TEXT"}, {162, "PRINT_STR"}, {163, "SOUND_1"}, {164, "UNK_164"}, {165, "ITEM_UNK1_UNK2_IS"},
	{166, "SET_BIT2"}, {167, "CLEAR_BIT2"}, {168, "IS_BIT2_CLEAR"}, {169, "IS_BIT2_SET"},
	{175, "VGA_POINTER_OP_1"}, {176, "VGA_POINTER_OP_2"}, {177, "INVENTORY_DESCRIPTION"}, {178, "PATHFIND"},
	{179, "ROOM_DESCRIPTION"}, {180, "MOUSE_ON"}, {181, "MOUSE_OFF"}, {182, "LOAD_BEARD"}, {183, "UNLOAD_BEARD"},
	{184, "CLEAR_VGAPOINTER_ENTRY"}, {185, "LOAD_SOUND_FILES"}, {186, "VGA_POINTER_OP_3"}, {187, "FADE_TO_BLACK"},
	{188, "STRING2_IS"}, {189, "CLEAR_MARKS"}, {190, "WAIT_FOR_MARK"}, {191, "RESET_PV_COUNT"},
	{192, "SET_PATH_VALUES"}, {193, "PAUSE_CLOCK"}, {194, "RESUME_CLOCK"}, {195, "SET_COLOR"}, {196, "B3_SET"},
	{197, "B3_CLEAR"}, {198, "B3_ZERO"}, {199, "B3_NOT_ZERO"},
};

// Simon 2 with speech, opcode by opcode ("-" where there is no format).
const char *const kSimon2Letters[191] = {
	"", "I", "I", "I", "I", "I", "I", "II", "II", "II",                                  // 0
	"II", "B", "B", "BN", "BN", "BN", "BN", "BB", "BB", "BB",                            // 10
	"BB", "II", "II", "N", "I", "I", "I", "IN", "IB", "II",                              // 20
	"I", "I", "II", "II", "IBB", "BIB", "BB", "B", "BI", "IB",                           // 30
	"B", "B", "BN", "BN", "BN", "BB", "BB", "BN", "BN", "BB",                            // 40
	"BB", "BN", "BB", "BN", "B", "I", "IB", "IB", "II", "I",                             // 50
	"I", "IN", "B", "T", "T", "NNNNNB", "BT", "BTS", "T", "",                            // 60
	"B", "N", "IBN", "I", "I", "I", "NN", "", "", "IT",                                  // 70
	"II", "I", "B", "", "IB", "IBB", "IIB", "T", "", "",                                 // 80
	"IB", "IB", "IB", "B", "BB", "IBB", "NB", "N", "NNBNNN", "NN",                       // 90
	"", "BNNNNNN", "B", "", "B", "B", "BB", "NNNNNIN", "N", "N",                         // 100
	"N", "NNN", "NBNN", "IBNN", "IB", "IB", "IB", "IB", "N", "N",                        // 110
	"N", "BI", "", "", "N", "I", "IBB", "NNB", "N", "N",                                 // 120
	"Ban", "BB", "", "", "", "", "IB", "B", "", "II",                                    // 130
	"", "BI", "N", "I", "IB", "IB", "IB", "IB", "IB", "IB",                              // 140
	"IB", "BI", "BB", "B", "B", "B", "B", "IBB", "IBN", "IB",                            // 150
	"B", "BNBN", "BBTS", "N", "", "Ian", "B", "B", "B", "B",                             // 160
	"T", "T", "B", "", "I", "", "", "BBI", "NNBB", "BBB",                                // 170
	"", "", "", "", "N", "N", "", "", "BT", "",                                          // 180
	"B",                                                                                 // 190
};

} // End of anonymous namespace

// Names must match exactly. The -1 for an unknown name is turned into a builderMisuse by Line::op.
int opcodeNumber(const std::string &name) {
	for (const OpcodeName &o : kOpcodeNames)
		if (name == o.name)
			return o.number;
	return -1;
}

// Starts from the Simon 2 speech format and then replaces the entries that differ in the given
// variant. False means the opcode does not exist there, and letters is left as it was.
bool opcodeLetters(Variant v, int opcode, std::string &letters) {
	const bool s1 = v == kScriptSimon1Talkie || v == kScriptSimon1Floppy;
	const bool ff = v == kScriptFeeble;
	const bool talkie = v == kScriptSimon1Talkie || v == kScriptSimon2Talkie || ff;
	if (opcode < 0 || opcode > 255)
		return false;
	// This has to come before the table lookup, which ends at 190. Opcodes 191 to 199 exist only
	// for kScriptFeeble.
	if (opcode > 190) {
		if (!ff || opcode > 199)
			return false;
		letters = (opcode == 192 || opcode == 195) ? "BBBB" : (opcode >= 196 ? "B" : "");
		return true;
	}
	if (s1 && opcode >= 188)
		return false;
	letters = kSimon2Letters[opcode];
	switch (opcode) {
	case 67:
		// The S operand follows the text only in the variants with speech.
		letters = talkie ? "BTS" : "BT";
		break;
	case 162:
		letters = talkie ? "BBTS" : "BBT";
		break;
	case 98:
		if (s1)
			letters = "NBNNN";
		break;
	case 99:
		if (s1)
			letters = "N";
		break;
	case 127:
		if (s1)
			letters = "NN";
		break;
	case 131:
	case 172:
		if (ff)
			letters = "";
		break;
	case 161:
		if (ff)
			letters = "BNNN";
		break;
	case 171:
		if (ff)
			letters = "N";
		break;
	case 182:
		if (ff)
			letters = "T";
		break;
	default:
		break;
	}
	return true;
}

Line &Line::op(const std::string &name, const std::vector<int> &operands) {
	const int number = opcodeNumber(name);
	if (number < 0)
		builderMisuse("unknown opcode " + name);
	return op(number, operands);
}

// Builds two forms side by side: _file as the script file stores the line, and _compiled with the
// shorter operands of the loaded line. A change to one operand's encoding has to keep both in
// step.
Line &Line::op(int opcode, const std::vector<int> &operands) {
	_file += (char)opcode;
	// Handled before the format check, since it adds nothing to _compiled. A missing operand is
	// written as 0.
	if (opcode == 87) {
		// Read with a plain two-byte operand and dropped from the compiled line.
		putBE16(_file, operands.empty() ? 0 : operands[0]);
		return *this;
	}
	_compiled += (char)opcode;
	std::string letters;
	if (!opcodeLetters(_variant, opcode, letters))
		builderMisuse("opcode " + std::to_string(opcode) + " has no format here");
	// One operand for each letter; this check also keeps operands[i] below within range.
	if (letters.size() != operands.size())
		builderMisuse("opcode " + std::to_string(opcode) + " takes " + letters);
	for (size_t i = 0; i < letters.size(); i++) {
		const int value = operands[i];
		switch (letters[i]) {
		case 'B':
			// A variable is FF followed by its number, a constant just its byte. Both forms use
			// the same bytes, so the tail of _file is copied over.
			if (value & kVarFlag) {
				_file += '\xFF';
				_file += (char)(value & 0xFF);
			} else {
				_file += (char)value;
			}
			_compiled += _file.substr(_file.size() - ((value & kVarFlag) ? 2 : 1));
			break;
		case 'I':
			// These codes go out as their positive value in one word: -5 is 00 05 in the file and
			// FF FB compiled. Other items take a 2 and then a 32-bit reference, so item 3 is 00 02
			// 00 00 00 01 in the file and 00 03 compiled.
			if (value == -1 || value == -3 || value == -5 || value == -7 || value == -9) {
				putBE16(_file, (uint32_t)-value);
			} else {
				// The player (item 1) has no reference: scripts name it by code -5.
				if (value == 1)
					builderMisuse("item 1 is written as -5");
				putBE16(_file, 2);
				putBE32(_file, value == 0 ? 0xFFFFFFFFu : (uint32_t)(value - 2));
			}
			putBE16(_compiled, (uint32_t)value & 0xFFFF);
			break;
		case 'T':
			// The first word tells the kind: 0 for -1, 3 for -3, and 1 when a 32-bit string number
			// follows. The compiled form has just the low 16 bits of the value.
			if (value == -1) {
				putBE16(_file, 0);
			} else if (value == -3) {
				putBE16(_file, 3);
			} else {
				putBE16(_file, 1);
				putBE32(_file, (uint32_t)value);
			}
			putBE16(_compiled, (uint32_t)value & 0xFFFF);
			break;
		default:
			putBE16(_file, (uint32_t)value);
			putBE16(_compiled, (uint32_t)value);
			break;
		}
	}
	return *this;
}

// The bytes go into both forms unchecked, so they must mean the same in each.
Line &Line::raw(const std::string &bytes) {
	_file += bytes;
	_compiled += bytes;
	return *this;
}

// A zero word announces another subroutine or line and a word of 1 ends the list it stands in.
// Subroutine 200 with one line is 0, 200, 0, the code, 1 and 1.
std::string subroutineBlock(const std::vector<SubroutineDef> &subs) {
	std::string s;
	for (const SubroutineDef &sub : subs) {
		putBE16(s, 0);
		putBE16(s, sub.id);
		for (const LineDef &line : sub.lines) {
			putBE16(s, 0);
			// Only lines of subroutine 0 have a verb and two nouns in front of the code.
			if (sub.id == 0) {
				putBE16(s, (uint16_t)line.verb);
				putBE16(s, (uint16_t)line.noun1);
				putBE16(s, (uint16_t)line.noun2);
			}
			// Nothing is added after the code, so it must already contain its own end.
			s += line.code;
		}
		putBE16(s, 1);
	}
	putBE16(s, 1);
	return s;
}

namespace {

// File references count from item 2, and all ones means no item. Item 1 wraps round to that same
// value, so a link to it is written as no link.
uint32_t itemRef(uint16_t item) {
	return item == 0 ? 0xFFFFFFFFu : (uint32_t)item - 2;
}

} // End of anonymous namespace

// Writes five header words, the strings, the items and last the subroutines. The strings are
// joined first because their total size stands in the header before them.
std::string GameScript::build() const {
	std::string text;
	for (const std::string &str : strings) {
		text += str;
		text += '\0';
	}
	std::string s;
	const uint32_t count = (uint32_t)items.size();
	// A reserve of zero falls back to the item count.
	putBE32(s, reserve ? reserve : count);
	putBE32(s, version);
	putBE32(s, count);
	putBE32(s, (uint32_t)strings.size());
	putBE32(s, (uint32_t)text.size());
	s += text;
	for (const ItemDef &item : items) {
		putBE16(s, (uint16_t)item.adjective);
		putBE16(s, (uint16_t)item.noun);
		putBE16(s, (uint16_t)item.state);
		putBE32(s, itemRef(item.sibling));
		putBE32(s, itemRef(item.child));
		putBE32(s, itemRef(item.parent));
		putBE16(s, 0);
		putBE16(s, item.classFlags);
		// Here children are the room and object records of an item, not the items linked below it.
		// Zero says there are none; otherwise a 1 is followed by typed records, 1 for a room and 2
		// for an object, up to a zero word.
		if (item.noChildren()) {
			putBE32(s, 0);
			continue;
		}
		putBE32(s, 1);
		for (const RoomDef &room : item.rooms) {
			putBE16(s, 1);
			putBE16(s, room.subroutine);
			uint16_t mask = 0;
			// Two bits for each exit, slot 0 lowest: state 3 in slot 2 adds 0x30. The mask comes
			// first because exits with state 0 have no reference after it.
			for (int slot = 0; slot < 6; slot++)
				mask |= (uint16_t)((room.exitState[slot] & 3) << (slot * 2));
			putBE16(s, mask);
			for (int slot = 0; slot < 6; slot++)
				if (room.exitState[slot] & 3)
					putBE32(s, itemRef(room.exitItem[slot]));
		}
		for (const ObjectDef &object : item.objects) {
			putBE16(s, 2);
			putBE32(s, object.properties);
			// Values follow in rising bit order, one for each set bit from 0 to 15. A set bit with
			// no value given still writes 0, as leaving it out would shift the fields after it.
			for (int bit = 0; bit < 16; bit++) {
				if (!(object.properties & (1u << bit)))
					continue;
				const auto v = object.values.find(bit);
				const int32_t value = v == object.values.end() ? 0 : v->second;
				// Bit 0 has a 32-bit value and the others 16-bit ones.
				if (bit == 0)
					putBE32(s, (uint32_t)value);
				else
					putBE16(s, (uint32_t)value);
			}
			putBE32(s, object.stringId);
		}
		putBE16(s, 0);
	}
	s += subroutineBlock(subroutines);
	return s;
}

// Puts the child at the front of the parent's list: linking 3 and then 4 to item 2 gives the order
// 4, 3. Nothing takes the child out of an earlier list, so link it once.
void linkItems(GameScript &script, int child, int parent) {
	ItemDef &c = script.item(child);
	c.parent = (uint16_t)parent;
	// Parents below 2 have no item record in the script, so only the child's own field is set.
	if (parent >= 2) {
		ItemDef &p = script.item(parent);
		c.sibling = p.child;
		p.child = (uint16_t)child;
	}
}

// A zero word ends a file's ranges, so no range may start at 0. An empty name ends the whole list.
std::string tblList(const std::vector<TblEntry> &entries) {
	std::string s;
	for (const TblEntry &e : entries) {
		s += e.name;
		s += '\0';
		for (const auto &r : e.ranges) {
			putBE16(s, r.first);
			putBE16(s, r.second);
		}
		putBE16(s, 0);
	}
	s += '\0';
	return s;
}

std::string strippedTxt(const std::vector<TextFileEntry> &entries) {
	std::string s;
	for (const TextFileEntry &e : entries) {
		s += e.name;
		s += '\0';
		putBE16(s, e.end);
	}
	s += '\0';
	return s;
}

// There is no count and no end mark: a string's number follows from the zero bytes before it, so a
// string must not contain one.
std::string textFile(const std::vector<std::string> &strings) {
	std::string s;
	for (const std::string &str : strings) {
		s += str;
		s += '\0';
	}
	return s;
}

} // End of namespace SimonData
