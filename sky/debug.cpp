// Trace lines of the logic and the script interpreter, printed at debug level 6 and above.
#include "sky/debug.h"

#include "common/debug.h"
#include "sky/logic.h"

#include <cstdio>
#include <cstring>

namespace Sky {
namespace Debug {

namespace {

const int kTraceLevel = 6;

struct VarName {
	uint16 index;
	const char *name;
};

// The variables the engine itself reads or writes; the console's full table of names comes
// with the debugger.
const VarName kVarNames[] = {
	{0, "result"}, {1, "screen"}, {2, "logic_list_no"}, {6, "mouse_list_no"}, {8, "draw_list_no"},
	{12, "cur_id"}, {13, "mouse_status"}, {14, "mouse_stop"}, {15, "button"}, {17, "special_item"},
	{18, "get_off"}, {22, "cursor_id"}, {25, "safex"}, {26, "safey"}, {27, "player_x"}, {28, "player_y"},
	{29, "player_mood"}, {30, "player_screen"}, {37, "hit_id"}, {41, "layer_0_id"}, {42, "layer_1_id"},
	{43, "layer_2_id"}, {44, "layer_3_id"}, {45, "grid_1_id"}, {46, "grid_2_id"}, {47, "grid_3_id"},
	{51, "the_chosen_one"}, {100, "menu_length"}, {101, "scroll_offset"}, {102, "menu"},
	{103, "object_held"}, {115, "rnd"}, {143, "cur_section"}, {345, "console_type"},
	{470, "reich_door_flag"}, {643, "fs_command"}, {644, "enter_digits"},
};

} // End of anonymous namespace

const char *scriptVarName(uint32 index) {
	for (const VarName &v : kVarNames)
		if (v.index == index)
			return v.name;
	return nullptr;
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
	for (uint32 i = 0; i < count && i < available; i++) {
		const size_t len = strlen(line);
		if (command == 0 || command == 6) {
			const uint32 index = operands[i] / 4;
			const char *name = scriptVarName(index);
			if (name)
				snprintf(line + len, sizeof(line) - len, " %s", name);
			else
				snprintf(line + len, sizeof(line) - len, " var%u", index);
		} else {
			snprintf(line + len, sizeof(line) - len, " %d", operands[i]);
		}
	}
	debug(kTraceLevel, "%s\n", line);
}

void mcode(uint32 mcode, uint32 a, uint32 b, uint32 c) {
	if (gDebugLevel < kTraceLevel)
		return;
	debug(kTraceLevel, "MCODE: %s(%d, %d, %d)", Logic::mcodeName(mcode), (int)a, (int)b, (int)c);
}

} // End of namespace Debug
} // End of namespace Sky
