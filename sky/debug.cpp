// Trace lines of the logic and the script interpreter (debug level 6 and above) and the
// names the traces and the debugger console use.
#include "sky/debug.h"

#include "common/debug.h"
#include "sky/compact.h"
#include "sky/logic.h"

#include <cstdio>
#include <cstring>

namespace Sky {
namespace Debug {

namespace {

// The trace functions test this level before they look up a name or build a line, so tracing costs
// one comparison per call while it is off.
const int kTraceLevel = 6;

// An index must stay below kNumScriptVarNames, because the table's constructor writes through it
// without a check; the highest here is 836, the last entry.
struct VarName {
	uint16 index;
	const char *name;
};

// The variables whose names the game's tables give; the rest are named by number.
const VarName kVarNames[] = {
	{0, "result"}, {1, "screen"}, {2, "logic_list_no"}, {6, "mouse_list_no"}, {8, "draw_list_no"},
	{12, "cur_id"}, {13, "mouse_status"}, {14, "mouse_stop"}, {15, "button"}, {17, "special_item"},
	{18, "get_off"}, {22, "cursor_id"}, {25, "safex"}, {26, "safey"}, {27, "player_x"}, {28, "player_y"},
	{29, "player_mood"}, {30, "player_screen"}, {37, "hit_id"}, {41, "layer_0_id"}, {42, "layer_1_id"},
	{43, "layer_2_id"}, {44, "layer_3_id"}, {45, "grid_1_id"}, {46, "grid_2_id"}, {47, "grid_3_id"},
	{51, "the_chosen_one"}, {53, "text1"}, {54, "anim1"}, {55, "text2"}, {56, "anim2"}, {57, "text3"},
	{58, "anim3"}, {59, "text4"}, {60, "anim4"}, {61, "text5"}, {62, "anim5"}, {63, "text6"}, {64, "anim6"},
	{65, "text7"}, {66, "anim7"}, {67, "text8"}, {68, "anim8"}, {100, "menu_length"}, {101, "scroll_offset"},
	{102, "menu"}, {103, "object_held"}, {109, "lamb_greet"}, {115, "rnd"}, {143, "cur_section"},
	{145, "joey_section"}, {146, "lamb_section"}, {345, "console_type"}, {352, "jobsworth_speech"},
	{414, "safe_end_game"}, {450, "s15_floor"}, {470, "reich_door_flag"}, {505, "start_info_window"},
	{506, "ref_slab_on"}, {507, "ref_up_mouse"}, {508, "ref_down_mouse"}, {509, "ref_left_mouse"},
	{510, "ref_right_mouse"}, {511, "ref_disconnect_foster"}, {640, "guardian_there"}, {643, "fs_command"},
	{644, "enter_digits"}, {646, "linc_digit_0"}, {647, "linc_digit_1"}, {648, "linc_digit_2"},
	{649, "linc_digit_3"}, {650, "linc_digit_4"}, {651, "linc_digit_5"}, {652, "linc_digit_6"},
	{653, "linc_digit_7"}, {654, "linc_digit_8"}, {655, "linc_digit_9"}, {656, "ref_std_on"},
	{657, "ref_std_exit_left_on"}, {658, "ref_std_exit_right_on"}, {659, "ref_advisor_188"},
	{660, "ref_shout_action"}, {661, "ref_mega_click"}, {662, "ref_mega_action"}, {663, "ref_walter_speech"},
	{676, "ref_sc82_jobs_sss"}, {678, "door_67_68_flag"}, {693, "sc70_iris_flag"}, {704, "door_73_75_flag"},
	{709, "sc76_cabinet1_flag"}, {710, "sc76_cabinet2_flag"}, {711, "sc76_cabinet3_flag"},
	{719, "door_77_78_flag"}, {720, "sc80_exit_flag"}, {721, "ref_danielle_speech"},
	{741, "ref_foster_enter_court"}, {793, "sc31_lift_flag"}, {797, "sc32_lift_flag"},
	{798, "sc33_shed_door_flag"}, {804, "band_playing"}, {805, "colston_at_table"}, {806, "sc36_next_dealer"},
	{807, "sc36_door_flag"}, {808, "sc37_door_flag"}, {817, "sc40_locker_1_flag"}, {818, "sc40_locker_2_flag"},
	{819, "sc40_locker_3_flag"}, {820, "sc40_locker_4_flag"}, {821, "sc40_locker_5_flag"}, {836, "man_loc3"},
};

// Every variable's name, built once.
class VarNameTable {
public:
	// Gives each variable its numbered name first and then lets kVarNames replace some of them. In
	// the other order the numbered names would overwrite the real ones.
	VarNameTable() {
		for (uint32 i = 0; i < kNumScriptVarNames; i++) {
			// The longest text, "var836", takes seven of the eight bytes with its terminator; a
			// variable number of five digits would be cut.
			snprintf(_generated[i], sizeof(_generated[i]), "var%u", (unsigned)i);
			_names[i] = _generated[i];
		}
		for (const VarName &v : kVarNames)
			_names[v.index] = v.name;
	}
	const char *name(uint32 index) const { return index < kNumScriptVarNames ? _names[index] : nullptr; }

private:
	// Many of these point into _generated of the same object, so a copied table would still point
	// into the one it was copied from.
	const char *_names[kNumScriptVarNames];
	char _generated[kNumScriptVarNames][8];
};

// The table is built on the first call and lives until the program ends, so the names handed out
// can be kept without copying.
const VarNameTable &varNames() {
	static const VarNameTable table;
	return table;
}

} // End of anonymous namespace

const char *scriptVarName(uint32 index) {
	return varNames().name(index);
}

// Compares case and all, against the name in use only: "var3" gives 3, but "var0" gives -1 because
// variable 0 is called "result".
int findScriptVar(const char *name) {
	for (uint32 i = 0; i < kNumScriptVarNames; i++)
		if (!strcmp(varNames().name(i), name))
			return (int)i;
	return -1;
}

int findMcode(const char *name) {
	for (uint32 i = 0; i < Logic::kNumMcodes; i++)
		if (!strcmp(Logic::mcodeName(i), name))
			return (int)i;
	return -1;
}

// Answers an empty string rather than null for an id without a name, so callers can test the first
// character directly.
const char *compactName(SkyCompact *compact, uint32 id) {
	if (id == 0)
		return "UNDEFINED";
	// The smaller limit counts: if list 0 had 150 entries, id 160 would stop here and never reach
	// cptName().
	if (id >= kNumCompactNames || id >= compact->dataListLength(0))
		return "";
	return compact->cptName((uint16)id);
}

int findCompact(SkyCompact *compact, const char *name) {
	for (uint32 i = 0; i < kNumCompactNames; i++) {
		const char *candidate = compactName(compact, i);
		// Nameless compacts are skipped, so an empty search text finds none of them and gives -1.
		// "UNDEFINED" finds id 0.
		if (candidate[0] && !strcmp(candidate, name))
			return (int)i;
	}
	return -1;
}

void logic(uint32 logicMode) {
	if (gDebugLevel < kTraceLevel)
		return;
	debug(kTraceLevel, "LOGIC: %s", Logic::logicModeName(logicMode));
}

void script(uint32 command, const uint16 *operands, uint32 available) {
	if (gDebugLevel < kTraceLevel)
		return;
	char line[256];
	snprintf(line, sizeof(line), "SCRIPT: %s", Logic::scriptCommandName(command));
	const uint32 count = Logic::scriptCommandOperands(command);
	// The command decides how many operands it takes, but no more than the available words are
	// read, even when a script ends early.
	for (uint32 i = 0; i < count && i < available; i++) {
		// snprintf always terminates the line within its 256 bytes, so the length stays below the
		// buffer size and the room left is at least one byte. A long line is cut, not overrun.
		const size_t len = strlen(line);
		// These two commands hold four times a variable's index: operand 148 is variable 37 and
		// prints as "hit_id". An index past the name table, such as 837 from operand 3348, is
		// printed by number.
		if (command == 0 || command == 6) {
			const char *name = scriptVarName(operands[i] / 4);
			if (name)
				snprintf(line + len, sizeof(line) - len, " %s", name);
			else
				snprintf(line + len, sizeof(line) - len, " var%u", (unsigned)(operands[i] / 4));
		} else {
			// The operand is an unsigned word, so 0xFFFF prints as 65535 and not as -1.
			snprintf(line + len, sizeof(line) - len, " %d", operands[i]);
		}
	}
	debug(kTraceLevel, "%s\n", line);
}

void mcode(uint32 mcode, uint32 a, uint32 b, uint32 c) {
	if (gDebugLevel < kTraceLevel)
		return;
	// The arguments are shown signed, so 0xFFFFFFFF appears as -1.
	debug(kTraceLevel, "MCODE: %s(%d, %d, %d)", Logic::mcodeName(mcode), (int)a, (int)b, (int)c);
}

} // End of namespace Debug
} // End of namespace Sky
