// The debug channels and the SCUMM debugger console with its commands.
#include "scumm/debugger.h"

#include "common/file.h"
#include "common/system.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/boxes.h"
#include "scumm/imuse.h"
#include "scumm/music.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/sound.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

// An engine variable of _vm; fatal when the game does not map it.
#define VM_VAR(x) (*_vm->varAddress(_vm->x, "_vm->" #x, __FILE__, __LINE__))

namespace Scumm {

// Lets a developer inspect and change a running game from a text console, and filters debug
// messages by channel. The ScummDebugger constructor ties console variables to engine fields and
// command names to handlers, which read or change the engine directly through _vm. A handler gets
// its words in argv, with the command name at argv[0], checks number and range of the arguments,
// and answers with consolePrintf(). It returns true to keep the console open; those that send the
// player back to the game return false. The channel table serves the switching of channels, whose
// state is kept as bits in _vm->_debugChannelMask.
const DebugChannelEntry kDebugChannels[] = {
    {"SCRIPTS", "Track script execution", DEBUG_SCRIPTS},
    {"OPCODES", "Track opcode execution", DEBUG_OPCODES},
    {"IMUSE", "Track iMUSE events", DEBUG_IMUSE},
    {"RESOURCE", "Track resource loading/management", DEBUG_RESOURCE},
    {"VARS", "Track variable changes", DEBUG_VARS},
    {"ACTORS", "Actor-related debug", DEBUG_ACTORS},
    {"SOUND", "Sound related debug", DEBUG_SOUND},
    {"INSANE", "Track INSANE", DEBUG_INSANE},
    {"SMUSH", "Track SMUSH", DEBUG_SMUSH},
};
const int kNumDebugChannels = ARRAYSIZE(kDebugChannels);

bool debugChannelOn(int channel) {
	return debugChannelOnInline(channel);
}

// Tests the channel before formatting, so a message on a closed channel costs little. Text beyond
// 1023 characters is cut off.
void debugChannel(int channel, const char *format, ...) {
	if (!debugChannelOn(channel))
		return;
	char buf[1024];
	va_list va;
	va_start(va, format);
	vsnprintf(buf, sizeof(buf), format, va);
	va_end(va);
	// The finished text goes through "%s", so that a percent sign inside it is not taken for a
	// format again.
	debug("%s", buf);
}

namespace {

// Loom's drafts: the check value each draft's second variable holds.
struct LoomDraft {
	const char *name;
	int check;
};

// The order is that of the game's variables: entry i belongs to the pair at base + 2 * i, so
// entries must not be moved.
const LoomDraft kDrafts[16] = {
    {"Opening", 15162},    {"Straw to Gold", 15676}, {"Dyeing", 16190},  {"Night Vision", 64},
    {"Twisting", 16961},   {"Sleep", 17475},         {"Emptying", 17989}, {"Invisibility", 18503},
    {"Terror", 73},        {"Sharpening", 19274},    {"Reflection", 76}, {"Healing", 77},
    {"Silence", 20302},    {"Shaping", 20816},       {"Unmaking", 21330}, {"Transcendence", 84},
};

// The flags lie above the notes, which take bits 0 to 11 of a draft's first variable.
const int kDraftKnown = 0x2000;
const int kDraftSecondFlag = 0x4000;
// The variable that counts the notes Bobbin can play.
const int kDraftNotesVar = 72;

// In characters, counting the blank after each name.
const int kHelpLineWidth = 38;
const byte kDebugBoxColor = 13;

int consoleNumber(const char *text) {
	return Common::DebuggerDetail::parseNumber(text);
}

// Replaces a missing name with an empty string, because printing a null pointer with %s is
// undefined.
const char *consoleName(const byte *name) {
	return name ? (const char *)name : "";
}

} // End of anonymous namespace

// Registers addresses, so a value typed at the console lands in the engine field itself, and the
// given kind must match the field's real type. The lengths of both variable tables are read here,
// so the engine has to know them before it creates the debugger.
ScummDebugger::ScummDebugger(ScummEngine *s) : _vm(s), _soundsWerePaused(false) {
	DVar_Register("debug_countdown", &_framesToOpen, kDebugVarInt, 0);
	DVar_Register("scumm_speed", &_vm->_speedMode, kDebugVarByte, 0);
	DVar_Register("scumm_room", &_vm->_currentRoom, kDebugVarByte, 0);
	DVar_Register("scumm_roomresource", &_vm->_roomResource, kDebugVarInt, 0);
	DVar_Register("scumm_vars", &_vm->_globalVars, kDebugVarIntArray, _vm->_numVariables);
	DVar_Register("scumm_bits", &_vm->_bitVars, kDebugVarBitArray, _vm->_numBitVariables);
	DVar_Register("scumm_gamename", &_vm->_configTarget, kDebugVarString, 0);
	DVar_Register("scumm_exename", &_vm->_fileBaseName, kDebugVarString, 0);
	DVar_Register("scumm_gameid", &_vm->_gameId, kDebugVarByte, 0);

	DCmd_Register("continue", &ScummDebugger::Cmd_Exit);
	DCmd_Register("exit", &ScummDebugger::Cmd_Exit);
	DCmd_Register("quit", &ScummDebugger::Cmd_Exit);
	DCmd_Register("restart", &ScummDebugger::Cmd_Restart);
	DCmd_Register("actor", &ScummDebugger::Cmd_Actor);
	DCmd_Register("actors", &ScummDebugger::Cmd_PrintActor);
	DCmd_Register("box", &ScummDebugger::Cmd_PrintBox);
	DCmd_Register("matrix", &ScummDebugger::Cmd_PrintBoxMatrix);
	DCmd_Register("camera", &ScummDebugger::Cmd_Camera);
	DCmd_Register("room", &ScummDebugger::Cmd_Room);
	DCmd_Register("objects", &ScummDebugger::Cmd_PrintObjects);
	DCmd_Register("object", &ScummDebugger::Cmd_Object);
	DCmd_Register("script", &ScummDebugger::Cmd_Script);
	DCmd_Register("scr", &ScummDebugger::Cmd_Script);
	DCmd_Register("scripts", &ScummDebugger::Cmd_PrintScript);
	DCmd_Register("importres", &ScummDebugger::Cmd_ImportRes);
	// Other games do not get this command, and the handler checks the game as well.
	if (_vm->_gameId == GID_LOOM || _vm->_gameId == GID_LOOM_CD)
		DCmd_Register("drafts", &ScummDebugger::Cmd_PrintDraft);
	DCmd_Register("loadgame", &ScummDebugger::Cmd_LoadGame);
	DCmd_Register("savegame", &ScummDebugger::Cmd_SaveGame);
	DCmd_Register("level", &ScummDebugger::Cmd_DebugLevel);
	DCmd_Register("debug", &ScummDebugger::Cmd_Debug);
	DCmd_Register("help", &ScummDebugger::Cmd_Help);
	DCmd_Register("show", &ScummDebugger::Cmd_Show);
	DCmd_Register("hide", &ScummDebugger::Cmd_Hide);
	DCmd_Register("imuse", &ScummDebugger::Cmd_IMuse);
}

ScummDebugger::~ScummDebugger() {
}

void ScummDebugger::onConsoleOpen() {
	Sound *sound = _vm->_soundFrontEnd;
	// Remembers whether the sounds were already paused, so that closing the console does not start
	// sounds which the game had silenced itself.
	_soundsWerePaused = sound && sound->_paused;
	if (sound)
		sound->pauseSounds(true);
}

void ScummDebugger::onConsoleClose() {
	if (_vm->_soundFrontEnd)
		_vm->_soundFrontEnd->pauseSounds(_soundsWerePaused);
}

// ---- leaving ----

bool ScummDebugger::Cmd_Exit(int, const char **) {
	_releaseRequested = true;
	return false;
}

bool ScummDebugger::Cmd_Restart(int, const char **) {
	// The restart comes first, then the console is released so that the game can go on.
	_vm->restart();
	_releaseRequested = true;
	return false;
}

// ---- actors ----

bool ScummDebugger::Cmd_Actor(int argc, const char **argv) {
	// Needs at least the command name, an actor and a subcommand; the subcommand's own values may
	// be missing.
	if (argc < 3) {
		consolePrintf("Syntax: actor <actornum> <command> <parameter>\n");
		return true;
	}
	const int n = consoleNumber(argv[1]);
	// Actor 0 is refused, and this check must come before the number is used to fetch the actor.
	if (n < 1 || n >= _vm->_numActors) {
		consolePrintf("Actor %d is out of range (range: 1 - %d)\n", n, _vm->_numActors);
		return true;
	}
	Actor *a = _vm->derefActor(n, "Cmd_Actor");
	const char *cmd = argv[2];
	// A missing value counts as 0, so "actor 3 x" moves actor 3 to x = 0.
	const int value = argc > 3 ? consoleNumber(argv[3]) : 0;
	const int value2 = argc > 4 ? consoleNumber(argv[4]) : 0;

	if (!strcmp(cmd, "animvar")) {
		// Allows 27 variables, 0 to 26, and must stand before the cast to byte: 256 would
		// otherwise turn into 0.
		if (value < 0 || value > 26) {
			consolePrintf("Animation variable %d is out of range (range: 0 - 26)\n", value);
			return true;
		}
		a->setAnimVar((byte)value, value2);
		consolePrintf("Actor[%d].animVar[%d] = %d\n", n, value, a->getAnimVar((byte)value));
	} else if (!strcmp(cmd, "anim")) {
		a->animateActor(value);
		consolePrintf("Actor[%d].animateActor(%d)\n", n, value);
	} else if (!strcmp(cmd, "ignoreboxes")) {
		a->_ignoreBoxes = value > 0;
		consolePrintf("Actor[%d].ignoreBoxes = %d\n", n, a->_ignoreBoxes ? 1 : 0);
	} else if (!strcmp(cmd, "x")) {
		// Keeps the other coordinate and the room. The line printed afterwards shows the position
		// the actor really has, not the number typed.
		a->putActor(value, a->_pos.y, a->_room);
		consolePrintf("Actor[%d].x = %d\n", n, a->_pos.x);
		_vm->_fullRedraw = true;
	} else if (!strcmp(cmd, "y")) {
		a->putActor(a->_pos.x, value, a->_room);
		consolePrintf("Actor[%d].y = %d\n", n, a->_pos.y);
		_vm->_fullRedraw = true;
	} else if (!strcmp(cmd, "_elevation")) {
		// Marks the actor for redrawing only when the height changes.
		if (a->_elevation != value) {
			a->_elevation = value;
			a->_needRedraw = true;
		}
		consolePrintf("Actor[%d]._elevation = %d\n", n, a->_elevation);
		_vm->_fullRedraw = true;
	} else if (!strcmp(cmd, "costume")) {
		const int costumes = _vm->res.num[rtCostume];
		// Valid costumes run from 0 to one below the size of the costume table; others leave the
		// actor as it is.
		if (value >= 0 && value < costumes) {
			a->setActorCostume(value);
			_vm->_fullRedraw = true;
			consolePrintf("Actor[%d].costume = %d\n", n, a->_costume);
		} else {
			consolePrintf("Costume not changed as %d exceeds max of %d\n", value, costumes);
		}
	} else if (!strcmp(cmd, "name")) {
		consolePrintf("Name of actor %d: %s\n", n, consoleName(_vm->getObjOrActorName(n)));
	} else {
		consolePrintf("Unknown actor command '%s'\nUse <ignoreboxes |costume> as command\n", cmd);
	}
	return true;
}

bool ScummDebugger::Cmd_PrintActor(int, const char **) {
	const char *rule = "+-----------------------------------------------------+\n";
	consolePrintf("%s", rule);
	consolePrintf("|# |  x |  y | w |elev|cos|box|mov| zp|frm|scl|dir|cls|\n");
	consolePrintf("+--+----+----+---+----+---+---+---+---+---+---+---+---+\n");
	for (int i = 1; i < _vm->_numActors; i++) {
		// Lists visible actors only, starting at 1 as "actor" does.
		const Actor *a = &_vm->_actors[i];
		if (!a->_visible)
			continue;
		// Class bits come from the table shared with the objects. An actor number outside that
		// table shows as 0, and of the rest only the lowest 8 bits are printed.
		const uint32 classes =
		    a->_number < _vm->_numGlobalObjects && _vm->_objectClasses ? _vm->_objectClasses[a->_number] : 0;
		consolePrintf("|%2d|%4d|%4d|%3d|%4d|%3d|%3d|%3d|%3d|%3d|%3d|%3d|$%02x|\n", a->_number, a->_pos.x, a->_pos.y,
		              (int)a->_width, a->_elevation, a->_costume, a->_walkbox, a->_moving, a->_forceClip, a->_frame,
		              a->_scalex, a->_facing, classes & 0xFF);
	}
	consolePrintf("%s", rule);
	return true;
}

// ---- walk boxes ----

bool ScummDebugger::Cmd_PrintBox(int argc, const char **argv) {
	// With arguments each one is taken as a box number, so "box 1 4" shows boxes 1 and 4. Bad
	// numbers are reported by printBox(), and the rest are still shown.
	if (argc > 1) {
		for (int i = 1; i < argc; i++)
			printBox(consoleNumber(argv[i]));
		return true;
	}
	const int num = _vm->getNumBoxes();
	consolePrintf("\nWalk boxes:\n");
	for (int i = 0; i < num; i++)
		printBox(i);
	return true;
}

// Prints the box's corners and values, then paints it into the game picture, so a box cannot be
// listed without being drawn.
void ScummDebugger::printBox(int box) {
	if (box < 0 || box >= _vm->getNumBoxes()) {
		consolePrintf("%d is not a valid box!\n", box);
		return;
	}
	BoxCoords c;
	_vm->getBoxCoordinates(box, &c);
	const int flags = _vm->getBoxFlags(box);
	const int mask = _vm->getMaskFromBox(box);
	const int scale = _vm->getBoxScale(box);
	consolePrintf("%d: [%d x %d] [%d x %d] [%d x %d] [%d x %d], flags=0x%02x, mask=%d, scale=%d\n", box, c.ul.x,
	              c.ul.y, c.ll.x, c.ll.y, c.ur.x, c.ur.y, c.lr.x, c.lr.y, flags, mask, scale);
	drawBox(box);
}

// Fills the box line by line: for each screen line it collects the x positions where the four
// edges cross it, sorts them and fills between each pair. This works for slanted and crossed
// shapes too.
void ScummDebugger::drawBox(int box) {
	BoxCoords c;
	_vm->getBoxCoordinates(box, &c);
	// The corners go round the outline, so that neighbours in the array form an edge and the last
	// joins the first. Another order would draw the diagonals.
	const Common::Point p[4] = {c.ul, c.ur, c.lr, c.ll};

	VirtScreen *vs = &_vm->_virtScreens[kMainVirtScreen];
	if (!vs->pixels)
		return;
	// Room x of the first visible column; box corners are in room coordinates, while the band is
	// painted from its visible left side.
	const int left = _vm->_firstVisibleStrip * 8;

	// A span of room line y, clipped to the band's lines and its visible columns.
	auto hline = [&](int x1, int x2, int y) {
		const int row = y - _vm->_screenTopLine;
		if (row < 0 || row >= vs->h)
			return;
		if (x1 > x2)
			std::swap(x1, x2);
		// With left = 80, a span from 70 to 100 becomes -10 to 20 and is clipped to 0 to 20, which
		// is 21 pixels since both ends count.
		x1 = MAX(x1 - left, 0);
		x2 = MIN(x2 - left, (int)vs->w - 1);
		if (x1 > x2)
			return;
		memset(vs->getPixels(x1, row), kDebugBoxColor, x2 - x1 + 1);
	};

	int minY = p[0].y, maxY = p[0].y;
	for (const Common::Point &q : p) {
		minY = MIN(minY, (int)q.y);
		maxY = MAX(maxY, (int)q.y);
	}
	// The screen holds only so many lines: a damaged box does not loop for long.
	minY = MAX(minY, _vm->_screenTopLine);
	maxY = MIN(maxY, _vm->_screenTopLine + (int)vs->h - 1);

	std::vector<int> crossings;
	for (int y = minY; y <= maxY; y++) {
		crossings.clear();
		for (int i = 0; i < 4; i++) {
			Common::Point a = p[i], b = p[(i + 1) % 4];
			if (a.y > b.y)
				std::swap(a, b);
			// A level edge is drawn whole and skipped below, where its height of 0 would be a
			// divisor.
			if (a.y == b.y) {
				if (a.y == y)
					hline(a.x, b.x, y);
				continue;
			}
			const bool spans = (a.y <= y && y < b.y) || (y == maxY && a.y < y && y <= b.y);
			if (spans)
				crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
		}
		std::sort(crossings.begin(), crossings.end());
		// Takes crossings two at a time, as entry and exit; a single one left over is ignored.
		for (size_t j = 0; j + 1 < crossings.size(); j += 2)
			hline(crossings[j], crossings[j + 1], y);
	}

	// Shows the box at once, without waiting for the game to draw its next frame. The pixels under
	// the box are not saved here.
	_vm->markRectAsDirty(kMainVirtScreen, 0, vs->w - 1, 0, vs->h);
	_vm->drawDirtyScreenParts();
	_vm->_system->updateScreen();
}

// Walks through the matrix resource in step with the box numbers, as it has no index to go by
// here. Without a matrix only the heading is printed.
bool ScummDebugger::Cmd_PrintBoxMatrix(int, const char **) {
	consolePrintf("Walk matrix:\n");
	const byte *base = _vm->getResourceAddress(rtMatrix, 1);
	if (!base)
		return true;
	const byte *end = base + _vm->getResourceSize(rtMatrix, 1);
	const byte *p = base;
	// A leading 0xFF is skipped, or it would be taken for the end of box 0's list.
	if (p < end && *p == 0xFF)
		p++;
	const int num = _vm->getNumBoxes();
	// Up to version 2 there is one byte per box in front of the rows, which has to be passed over
	// first.
	if (_vm->_version <= 2)
		p += num;
	for (int i = 0; i < num; i++) {
		consolePrintf("%d: ", i);
		if (_vm->_version >= 3) {
			// From version 3 on each box has a list of three-byte entries closed by 0xFF: the
			// bytes 0, 2, 1, 0xFF print as [0-2=>1]. An entry that would run past the end of the
			// resource is not read.
			while (p + 3 <= end && *p != 0xFF) {
				consolePrintf("[%d-%d=>%d] ", p[0], p[1], p[2]);
				p += 3;
			}
			p++;
		} else {
			// Older games store a full row for each box, with one byte for every box in the room.
			for (int j = 0; j < num && p < end; j++)
				consolePrintf("[%d] ", *p++);
		}
		consolePrintf("\n");
	}
	return true;
}

// ---- camera and rooms ----

bool ScummDebugger::Cmd_Camera(int, const char **) {
	// Prints the current, target and previous positions along with the speed sums, and changes
	// nothing.
	const CameraData &c = _vm->camera;
	consolePrintf("Camera: cur (%d,%d) - dest (%d,%d) - accel (%d,%d) -- last (%d,%d)\n", c._cur.x, c._cur.y,
	              c._target.x, c._target.y, c._speedSum.x, c._speedSum.y, c._previous.x, c._previous.y);
	return true;
}

bool ScummDebugger::Cmd_Room(int argc, const char **argv) {
	if (argc <= 1) {
		consolePrintf("Current room: %d [%d] - use 'room <roomnum>' to switch\n", _vm->_currentRoom,
		              _vm->_roomResource);
		return true;
	}
	const int room = consoleNumber(argv[1]);
	if (room < 0 || room >= _vm->_numRooms) {
		consolePrintf("Room %d is out of range (range: 0 - %d)\n", room, _vm->_numRooms - 1);
		return true;
	}
	// The player's actor number is itself a game variable, so it can name an actor that does not
	// exist; that is checked before anything changes.
	const int ego = VM_VAR(VAR_EGO);
	Actor *a = _vm->derefActorSafe(ego, "Cmd_Room");
	if (!a) {
		consolePrintf("Actor %d is out of range (range: 1 - %d)\n", ego, _vm->_numActors);
		return true;
	}
	// The actor is put into the new room first, so that it is already there when startScene()
	// runs. Sounds of the old room are stopped before the change too.
	a->_room = (byte)room;
	if (_vm->_soundFrontEnd)
		_vm->_soundFrontEnd->stopAllSounds();
	_vm->startScene(room, nullptr, 0);
	_vm->_fullRedraw = true;
	// Leaves the console, so that the game goes on in the new room.
	return false;
}

// ---- objects ----

bool ScummDebugger::Cmd_PrintObjects(int, const char **) {
	consolePrintf("Objects in current room\n");
	consolePrintf("+---------------------------------+--+\n");
	consolePrintf("|num |  x |  y |width|height|state|fl|\n");
	consolePrintf("+----+----+----+-----+------+-----+--+\n");
	// Entry 0 is not used, and the first entry with number 0 ends the list.
	for (int i = 1; i < _vm->_numLocalObjects && _vm->_objs; i++) {
		const ObjectData &o = _vm->_objs[i];
		if (o.number == 0)
			break;
		consolePrintf("|%4d|%4d|%4d|%5d|%6d|%5d|%2d|\n", o.number, o.x, o.y, o.width, o.height, o.state,
		              o.flObjectIndex);
	}
	consolePrintf("\n");
	return true;
}

bool ScummDebugger::Cmd_Object(int argc, const char **argv) {
	if (argc < 3) {
		consolePrintf("Syntax: object <objectnum> <command> <parameter>\n");
		return true;
	}
	const int n = consoleNumber(argv[1]);
	if (n < 1 || n >= _vm->_numGlobalObjects) {
		consolePrintf("Object %d is out of range (range: 1 - %d)\n", n, _vm->_numGlobalObjects);
		return true;
	}
	const char *cmd = argv[2];

	if (!strcmp(cmd, "pickup")) {
		// An object already carried is not added twice: it just gets the player as owner again,
		// and the inventory script runs.
		for (int i = 0; i < _vm->_numInventory; i++) {
			if (_vm->_inventory[i] == n) {
				_vm->putOwner(n, VM_VAR(VAR_EGO));
				_vm->runInventoryScript(n);
				return true;
			}
		}
		// The room may be left out. If it is given, it still has to be the current one to pass the
		// next test.
		const int room = argc > 3 ? consoleNumber(argv[3]) : _vm->_currentRoom;
		// Taking the code of an object from a room it is not in would end the program.
		const int where = _vm->whereIsObject(n);
		if (room != _vm->_currentRoom || (where != 1 && where != 4)) {
			consolePrintf("Object %d is not in room %d\n", n, room);
			return true;
		}
		// A 0 in the inventory marks a free slot. The search comes before the object is touched,
		// so a full inventory leaves the game unchanged.
		bool freeSlot = false;
		for (int i = 0; i < _vm->_numInventory; i++)
			freeSlot |= _vm->_inventory[i] == 0;
		if (!freeSlot) {
			consolePrintf("Inventory full, %d max items\n", _vm->_numInventory);
			return true;
		}
		// Read before the object is added, because VM_VAR is fatal in a game without this
		// variable.
		const int ego = VM_VAR(VAR_EGO);
		_vm->addObjectToInventory(n, room);
		_vm->putOwner(n, ego);
		_vm->putClass(n, 32, true);
		_vm->putState(n, 1);
		_vm->markObjectRectAsDirty(n);
		_vm->clearDrawObjectQueue();
		// Runs last, when owner, class and state already have their new values for the script to
		// find.
		_vm->runInventoryScript(n);
	} else if (!strcmp(cmd, "state")) {
		// Unlike "name", this subcommand needs a value; without the check a missing one could not
		// be told from state 0.
		if (argc < 4) {
			consolePrintf("Syntax: object <objectnum> <command> <parameter>\n");
			return true;
		}
		const int state = consoleNumber(argv[3]);
		if (state < 0 || state > 255) {
			consolePrintf("State %d is out of range (range: 0 - 255)\n", state);
			return true;
		}
		_vm->putState(n, state);
		// The new state may change how the object looks, so the background is drawn again.
		_vm->_bgNeedsRedraw = true;
	} else if (!strcmp(cmd, "name")) {
		consolePrintf("Name of object %d: %s\n", n, consoleName(_vm->getObjOrActorName(n)));
	} else {
		consolePrintf("Unknown object command '%s'\nUse <pickup | state> as command\n", cmd);
	}
	return true;
}

// ---- scripts ----

bool ScummDebugger::Cmd_Script(int argc, const char **argv) {
	if (argc < 3) {
		consolePrintf("Syntax: script <scriptnum> <command>\n");
		return true;
	}
	const int n = consoleNumber(argv[1]);
	const char *cmd = argv[2];
	if (!strcmp(cmd, "kill") || !strcmp(cmd, "stop")) {
		_vm->stopScript(n);
	} else if (!strcmp(cmd, "run") || !strcmp(cmd, "start")) {
		// Numbers from _numGlobalScripts upwards belong to the room. With 200 global scripts,
		// number 203 is local script 3 and runs only if the current room has an offset for it; an
		// offset of 0 means there is none.
		const int local = n - _vm->_numGlobalScripts;
		const int numLocal = (int)ARRAYSIZE(_vm->_localScriptOffsets);
		if (n < 1 || (local >= 0 && (local >= numLocal || !_vm->_localScriptOffsets[local]))) {
			consolePrintf("Script %d is not in room %d\n", n, _vm->_roomResource);
			return true;
		}
		_vm->runScript(n, false, false, nullptr);
	} else {
		consolePrintf("Unknown script command '%s'\nUse <kill/stop | run/start> as command\n", cmd);
	}
	return true;
}

bool ScummDebugger::Cmd_PrintScript(int, const char **) {
	const char *rule = "+-----------------------------------+\n";
	consolePrintf("%s", rule);
	consolePrintf("|# | num|offst|sta|typ|fr|rec|fc|cut|\n");
	consolePrintf("+--+----+-----+---+---+--+---+--+---+\n");
	for (int i = 0; i < NUM_SCRIPT_SLOT; i++) {
		const ScriptSlot &s = _vm->vm.slot[i];
		// Slot number 0 means the slot is free. The first column is the slot index, the second the
		// script running in it.
		if (s.number == 0)
			continue;
		consolePrintf("|%2d|%4d|%05x|%3d|%3d|%2d|%3d|%2d|%3d|\n", i, s.number, s.codeOffset, s.status, s.where,
		              s.freezeResistant ? 1 : 0, s.recursive ? 1 : 0, s.freezeCount, s.cutsceneOverride);
	}
	consolePrintf("%s", rule);
	return true;
}

// Replaces a script in memory with a block read from a file. The size is taken from the block's
// header and checked before any memory is requested.
bool ScummDebugger::Cmd_ImportRes(int argc, const char **argv) {
	if (argc != 4) {
		consolePrintf("Syntax: importres <restype> <filename> <resnum>\n");
		return true;
	}
	// Compares three letters only, so "scr" and "script" both work.
	if (strncmp(argv[1], "scr", 3) != 0) {
		consolePrintf("Unknown importres type '%s'\n", argv[1]);
		return true;
	}
	const int resnum = consoleNumber(argv[3]);
	if (resnum < 0 || resnum >= _vm->res.num[rtScript]) {
		consolePrintf("Script %d is out of range (range: 0 - %d)\n", resnum, _vm->res.num[rtScript] - 1);
		return true;
	}
	Common::File file;
	if (!file.open(argv[2], Common::File::kFileReadMode)) {
		consolePrintf("Could not open file %s\n", argv[2]);
		return true;
	}
	// Small headers start with a 16-bit little-endian size. The others have a four-byte tag first
	// and then a 32-bit big-endian size.
	const bool small = (_vm->_gameFeatures & GF_SMALL_BLOCK_HEADER) != 0;
	uint32 size;
	if (small) {
		size = file.readUint16LE();
	} else {
		file.seek(4, SEEK_SET);
		size = file.readUint32BE();
	}
	// Back to the start, because the resource keeps its header and the whole block is copied.
	file.seek(0, SEEK_SET);
	// The block's own size, header included, must lie within the file.
	const uint32 header = small ? 6 : 8;
	const uint32 fileSize = file.size();
	// A file too short to hold the size fails here as well, through the read error. With a small
	// header, the first bytes 10 and 0 give size 10, which passes if the file has at least 10
	// bytes.
	if (file.hasIoError() || size < header || size > fileSize) {
		consolePrintf("Block size %u of %s does not fit its %u bytes\n", size, argv[2], fileSize);
		return true;
	}
	byte *ptr = _vm->res.createResource(rtScript, resnum, size);
	if (file.read(ptr, size) != size)
		consolePrintf("Could not read %u bytes of %s\n", size, argv[2]);
	return true;
}

// ---- Loom's drafts ----

bool ScummDebugger::Cmd_PrintDraft(int argc, const char **argv) {
	if (_vm->_gameId != GID_LOOM && _vm->_gameId != GID_LOOM_CD) {
		consolePrintf("Command only works with Loom/LoomCD\n");
		return true;
	}
	// Each draft has two variables, the first with notes and flags, the second with the check
	// value. Draft 3 of Loom is at 56 and 57, that of the CD version at 106 and 107.
	const int base = _vm->_gameId == GID_LOOM_CD ? 100 : 50;
	// The note counter has the highest index used, 122 or 172, so testing it covers the drafts as
	// well.
	if (base + kDraftNotesVar >= _vm->_numVariables || !_vm->_globalVars) {
		consolePrintf("The game has no variables %d to %d for the drafts\n", base, base + kDraftNotesVar);
		return true;
	}
	int32 *vars = _vm->_globalVars;

	if (argc > 1 && !strcmp(argv[1], "learn")) {
		// Sets only the one flag and keeps the notes, which are part of the same number.
		for (int i = 0; i < 16; i++)
			vars[base + 2 * i] |= kDraftKnown;
		// Eight is the number of notes in the scale shown below.
		vars[base + kDraftNotesVar] = 8;
		consolePrintf("Learned all drafts and notes.\n");
		return true;
	}
	if (argc > 1 && !strcmp(argv[1], "fix")) {
		// Restores the check values only; notes and flags stay as they are.
		for (int i = 0; i < 16; i++)
			vars[base + 2 * i + 1] = kDrafts[i].check;
		consolePrintf("An attempt has been made to repair\nthe internal drafts data structure.\nContinue on your own risk.\n");
		return true;
	}

	static const char kNotes[] = "cdefgabC";
	for (int i = 0; i < 16; i++) {
		// Four notes of three bits each, the first in the lowest bits. The value 0x2282 holds 2,
		// 0, 2, 1 and the known flag, and prints as "eced K". An exclamation mark at the end shows
		// a check value that differs from the table.
		const int draft = vars[base + 2 * i];
		const int check = vars[base + 2 * i + 1];
		consolePrintf("%d %-13s %c%c%c%c %c%c %5d %c\n", base + 2 * i, kDrafts[i].name, kNotes[draft & 7],
		              kNotes[(draft >> 3) & 7], kNotes[(draft >> 6) & 7], kNotes[(draft >> 9) & 7],
		              (draft & kDraftKnown) ? 'K' : ' ', (draft & kDraftSecondFlag) ? 'U' : ' ', check,
		              check != kDrafts[i].check ? '!' : ' ');
	}
	return true;
}

// ---- saving and loading ----

bool ScummDebugger::Cmd_LoadGame(int argc, const char **argv) {
	if (argc < 2) {
		consolePrintf("Syntax: loadgame <slotnum>\n");
		return true;
	}
	const int slot = consoleNumber(argv[1]);
	if (slot < 0 || slot > 255) {
		consolePrintf("Slot %d is out of range (range: 0 - 255)\n", slot);
		return true;
	}
	// Asks the engine for the load and leaves the console, while savegame keeps it open.
	_vm->requestLoad(slot);
	_releaseRequested = true;
	return false;
}

bool ScummDebugger::Cmd_SaveGame(int argc, const char **argv) {
	// The name is required, and only argv[2] is used for it; further words are ignored.
	if (argc < 3) {
		consolePrintf("Syntax: savegame <slotnum> <name>\n");
		return true;
	}
	const int slot = consoleNumber(argv[1]);
	if (slot < 0 || slot > 255) {
		consolePrintf("Slot %d is out of range (range: 0 - 255)\n", slot);
		return true;
	}
	_vm->requestSave(slot, argv[2], false);
	return true;
}

// ---- debug output ----

bool ScummDebugger::Cmd_DebugLevel(int argc, const char **argv) {
	// Without an argument the command only reports the state and changes nothing.
	if (argc == 1) {
		if (_vm->_debugModeOn)
			consolePrintf("Debugging is currently set at level %d\n", gDebugLevel);
		else
			consolePrintf("Debugging is not enabled at this time\n");
		return true;
	}
	const int level = consoleNumber(argv[1]);
	// The level is stored in both cases; a negative one also switches debugging off, so "level -1"
	// is the way to disable it, while level 0 leaves it on.
	gDebugLevel = level;
	if (level < 0) {
		_vm->_debugModeOn = 0;
		consolePrintf("Debugging is now disabled\n");
	} else {
		_vm->_debugModeOn = 1;
		consolePrintf("Debug level set to level %d\n", level);
	}
	return true;
}

// Looks a channel up by its full name, ignoring case, and sets or clears its bit without touching
// the other channels. Returns false if no channel has that name.
bool ScummDebugger::switchChannel(const char *name, bool enable) {
	for (const DebugChannelEntry &c : kDebugChannels) {
		if (strcasecmp(c.name, name) != 0)
			continue;
		if (enable)
			_vm->_debugChannelMask |= c.bit;
		else
			_vm->_debugChannelMask &= ~c.bit;
		// The interpreter asks for the opcode trace only while this is on.
		if (c.bit == DEBUG_OPCODES)
			_vm->_traceOpcodes = enable;
		consolePrintf("%s", enable ? "Enable " : "Disable ");
		consolePrintf("%s\n", c.description);
		return true;
	}
	consolePrintf("Unknown flag. Type 'Debug ?' for syntax\n");
	return false;
}

bool ScummDebugger::Cmd_Debug(int argc, const char **argv) {
	if (argc < 2) {
		// With no channel open, the names to choose from are listed; otherwise only the open
		// channels are, with their descriptions.
		if (_vm->_debugChannelMask == 0) {
			consolePrintf("No debug flags are enabled\n");
			consolePrintf("Available Channels: ");
			for (const DebugChannelEntry &c : kDebugChannels)
				consolePrintf("%s, ", c.name);
			consolePrintf("\n");
		} else {
			for (const DebugChannelEntry &c : kDebugChannels) {
				if (_vm->_debugChannelMask & c.bit)
					consolePrintf("%s - %s\n", c.name, c.description);
			}
		}
		return true;
	}

	const char *arg = argv[1];
	// The sign decides between on and off and is skipped, so "debug +smush" looks up "smush".
	if (arg[0] == '+') {
		switchChannel(arg + 1, true);
	} else if (arg[0] == '-') {
		switchChannel(arg + 1, false);
	} else {
		consolePrintf("Syntax: Debug +CHANNEL, or Debug -CHANNEL\n");
		consolePrintf("Available Channels: ");
		for (const DebugChannelEntry &c : kDebugChannels)
			consolePrintf("%s, ", c.name);
		consolePrintf("\n");
		switchChannel(arg + 1, false);
	}
	return true;
}

bool ScummDebugger::Cmd_Help(int, const char **) {
	int width = 0;
	auto printName = [&](const char *name) {
		// The size includes the blank after the name. At width 30 "savegame" needs 9 more, which
		// makes 39 and starts a new line.
		const int size = (int)strlen(name) + 1;
		if (width + size > kHelpLineWidth) {
			consolePrintf("\n");
			width = 0;
		}
		consolePrintf("%s ", name);
		width += size;
	};

	consolePrintf("Commands are:\n");
	for (int i = 0; i < _dcmd_count; i++)
		printName(_dcmds[i].name);
	consolePrintf("\n\nVariables are:\n");
	// The heading has begun a new line, so counting starts again; otherwise the first variables
	// would wrap too early.
	width = 0;
	for (int i = 0; i < _dvar_count; i++)
		printName(_dvars[i].name);
	consolePrintf("\n");
	return true;
}

bool ScummDebugger::Cmd_Show(int argc, const char **argv) {
	return switchTrace(argc, argv, true);
}

bool ScummDebugger::Cmd_Hide(int argc, const char **argv) {
	return switchTrace(argc, argv, false);
}

// Serves both "show" and "hide", which differ in the value stored and in the wording.
bool ScummDebugger::switchTrace(int argc, const char **argv, bool on) {
	const char *command = on ? "show" : "hide";
	if (argc != 2) {
		consolePrintf("Syntax: %s <parameter>\n", command);
		return true;
	}
	if (!strcmp(argv[1], "hex")) {
		_vm->_hexdumpScripts = on;
		consolePrintf("Script hex dumping %s\n", on ? "on" : "off");
	} else if (!strncmp(argv[1], "sta", 3)) {
		_vm->_dumpStackTrace = on;
		consolePrintf("Stack tracing %s\n", on ? "on" : "off");
	} else if (on) {
		consolePrintf("Unknown show parameter '%s'\nParameters are 'hex' for hex dumping and 'sta' for stack tracing\n",
		              argv[1]);
	} else {
		consolePrintf("Unknown hide parameter '%s'\nParameters are 'hex' to turn off hex dumping and 'sta' to turn off "
		              "stack tracing\n",
		              argv[1]);
	}
	return true;
}

// ---- music ----

bool ScummDebugger::Cmd_IMuse(int argc, const char **argv) {
	MusicEngine *player = _vm->_musicPlayer;
	// The second player is used only when there is no first one; every subcommand then works on
	// the one chosen.
	if (!player)
		player = _vm->_imusePlayer;
	if (!player) {
		consolePrintf("No iMuse engine is active.\n");
		return true;
	}
	// Without a subcommand this matches nothing below and ends in the list of commands.
	const char *cmd = argc > 1 ? argv[1] : "";

	if (!strcmp(cmd, "panic")) {
		player->stopAllSounds();
		consolePrintf("AAAIIIEEEEEE!\n");
		consolePrintf("Shutting down all music tracks\n");
	} else if (!strcmp(cmd, "play")) {
		// Sounds past the resource table would end the program in the resource check.
		const int sounds = MIN((int)_vm->_numSounds, (int)_vm->res.num[rtSound]);
		int sound = argc > 2 ? consoleNumber(argv[2]) : 0;
		if (argc > 2 && !strcmp(argv[2], "random")) {
			consolePrintf("Selecting from %d songs...\n", _vm->_numSounds);
			// Sound 0 is none: pick among the sounds that exist.
			sound = sounds > 1 ? (int)_vm->_randomSource.getRandomNumberRng(1, sounds - 1) : 0;
		}
		// Also catches a missing or zero number, and "random" in a game without sounds, which
		// arrives here as 0.
		if (sound < 1 || sound >= sounds) {
			consolePrintf("Specify a music resource # from 1-255.\n");
			return true;
		}
		// The sound's data are brought into memory before the player is told to start it.
		_vm->ensureResourceLoaded(rtSound, sound);
		player->startSound(sound);
		consolePrintf("Attempted to start music %d.\n", sound);
	} else if (!strcmp(cmd, "stop")) {
		// The word "all" is tested before the argument is read as a number. Number 0 stops nothing
		// and brings up the hint.
		if (argc > 2 && !strcmp(argv[2], "all")) {
			player->stopAllSounds();
			consolePrintf("Shutting down all music tracks.\n");
		} else if (argc > 2 && consoleNumber(argv[2]) != 0) {
			const int sound = consoleNumber(argv[2]);
			player->stopSound(sound);
			consolePrintf("Attempted to stop music %d.\n", sound);
		} else {
			consolePrintf("Specify a music resource # or \"all\".\n");
		}
	} else {
		consolePrintf("Available iMuse commands:\n");
		consolePrintf("  panic - Stop all music tracks\n");
		consolePrintf("  play # - Play a music resource\n");
		consolePrintf("  stop # - Stop a music resource\n");
	}
	return true;
}

} // End of namespace Scumm

#undef VM_VAR
