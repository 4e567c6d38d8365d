// Broken Sword 2: the debugger console's commands, and the debug text and markers drawn
// over the game while they are switched on.
#include "sword2/console.h"

#include "common/endian.h"
#include "common/system.h"
#include "common/util.h"
#include "sword2/defs.h"
#include "sword2/logic.h"
#include "sword2/maketext.h"
#include "sword2/memory.h"
#include "sword2/mouse.h"
#include "sword2/protocol.h"
#include "sword2/resman.h"
#include "sword2/router.h"
#include "sword2/screen.h"
#include "sword2/sound.h"
#include "sword2/sword2.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Sword2 {

namespace {

// The result is signed, so commands that use it as an index can turn down a negative number before
// they cast it to unsigned.
int32 number(const char *text) {
	return Common::DebuggerDetail::parseNumber(text);
}

// Takes the type byte at the start of a resource. The table has to stay in the order of
// ResourceType in defs.h, because the name is found by position alone.
const char *typeName(uint8 type) {
	static const char *const kNames[] = {"ANIMATION_FILE", "SCREEN_FILE",        "GAME_OBJECT",  "WALK_GRID_FILE",
	                                     "GLOBAL_VAR_FILE", "PARALLAX_FILE_null", "RUN_LIST",     "TEXT_FILE",
	                                     "SCREEN_MANAGER", "MOUSE_FILE",         "WAV_FILE",     "ICON_FILE",
	                                     "PALETTE_FILE"};
	// Types count from 1 and the table from 0, so type 8 reads kNames[7], "TEXT_FILE". Types 0 and
	// 14 fall outside the range and give "<unknown>".
	return type >= 1 && type <= 13 ? kNames[type - 1] : "<unknown>";
}

enum { kCrossColour = 215, kRectColour = 184 };

} // End of anonymous namespace

Debugger::Debugger(Sword2Engine *vm)
    : _showInfo(false), _showWalkGrid(false), _showMouseMarker(false), _showTimer(false), _showPlayerMarker(false),
      _showTextNumbers(false), _rectFlash(false), _timerStart(0), _rectX1(0), _rectY1(0), _rectX2(0), _rectY2(0),
      _rectState(0), _rectMarking(false), _snrTest(false), _waitingFor(0), _speechTextId(0), _playerGraphicType(0),
      _playerAnimRes(0), _playerAnimFrame(0), _playerAnimFrames(0), _vm(vm) {
	// Zero marks a free slot in both arrays. Cmd_ShowVar and makeDebugTextBlock search for a zero
	// entry, so the arrays must be cleared before either runs.
	memset(_watchList, 0, sizeof(_watchList));
	memset(_debugBlocks, 0, sizeof(_debugBlocks));

	// Several names may share one handler, as the four ways to leave do here and "start" and "s"
	// do below. Usage lines print argv[0] instead of a fixed name for that reason.
	DCmd_Register("continue", &Debugger::Cmd_Exit);
	DCmd_Register("exit", &Debugger::Cmd_Exit);
	DCmd_Register("quit", &Debugger::Cmd_Exit);
	DCmd_Register("q", &Debugger::Cmd_Exit);
	DCmd_Register("help", &Debugger::Cmd_Help);
	DCmd_Register("mem", &Debugger::Cmd_Mem);
	DCmd_Register("res", &Debugger::Cmd_Res);
	DCmd_Register("reslist", &Debugger::Cmd_ResList);
	DCmd_Register("starts", &Debugger::Cmd_Starts);
	DCmd_Register("start", &Debugger::Cmd_Start);
	DCmd_Register("s", &Debugger::Cmd_Start);
	DCmd_Register("info", &Debugger::Cmd_Info);
	DCmd_Register("walkgrid", &Debugger::Cmd_WalkGrid);
	DCmd_Register("mouse", &Debugger::Cmd_Mouse);
	DCmd_Register("player", &Debugger::Cmd_Player);
	DCmd_Register("reslook", &Debugger::Cmd_ResLook);
	DCmd_Register("cur", &Debugger::Cmd_CurrentInfo);
	DCmd_Register("runlist", &Debugger::Cmd_RunList);
	DCmd_Register("kill", &Debugger::Cmd_Kill);
	DCmd_Register("nuke", &Debugger::Cmd_Nuke);
	DCmd_Register("var", &Debugger::Cmd_Var);
	DCmd_Register("rect", &Debugger::Cmd_Rect);
	DCmd_Register("clear", &Debugger::Cmd_Clear);
	DCmd_Register("debugon", &Debugger::Cmd_DebugOn);
	DCmd_Register("debugoff", &Debugger::Cmd_DebugOff);
	DCmd_Register("saverest", &Debugger::Cmd_SaveRest);
	DCmd_Register("timeon", &Debugger::Cmd_TimeOn);
	DCmd_Register("timeoff", &Debugger::Cmd_TimeOff);
	DCmd_Register("text", &Debugger::Cmd_Text);
	DCmd_Register("showvar", &Debugger::Cmd_ShowVar);
	DCmd_Register("hidevar", &Debugger::Cmd_HideVar);
	DCmd_Register("version", &Debugger::Cmd_Version);
	DCmd_Register("animtest", &Debugger::Cmd_AnimTest);
	DCmd_Register("texttest", &Debugger::Cmd_TextTest);
	DCmd_Register("linetest", &Debugger::Cmd_LineTest);
	DCmd_Register("events", &Debugger::Cmd_Events);
	DCmd_Register("sfx", &Debugger::Cmd_Sfx);
	DCmd_Register("english", &Debugger::Cmd_English);
	DCmd_Register("finnish", &Debugger::Cmd_Finnish);
	DCmd_Register("polish", &Debugger::Cmd_Polish);
}

Debugger::~Debugger() {}

// The engine may have no sound object, hence the test. The three pauses here pair with the three
// resumes in onConsoleClose, so a change to one list needs the same change in the other.
void Debugger::onConsoleOpen() {
	if (_vm->_sound) {
		_vm->_sound->pauseFx();
		_vm->_sound->pauseSpeech();
		_vm->_sound->pauseMusic();
	}
}

void Debugger::onConsoleClose() {
	if (_vm->_sound) {
		_vm->_sound->resumeFx();
		_vm->_sound->resumeSpeech();
		_vm->_sound->resumeMusic();
	}
	if (_vm->_mouse)
		_vm->_mouse->drawMouse();
}

// buf must hold ResourceHeader::kNameSize + 1 bytes. It is also the return value, so the call can
// sit inside a printf argument list. A number with no resource behind it gives an empty name, not
// an error.
const char *Debugger::resourceName(uint32 res, char *buf) {
	buf[0] = 0;
	if (!_vm->_resman->resourceExists(res))
		return buf;
	byte *data = _vm->_resman->openResource(res);
	// The name is copied out before closeResource, because data is not to be relied on once the
	// resource is closed. The extra byte carries the terminating zero.
	memcpy(buf, ResourceName(data).text, ResourceHeader::kNameSize + 1);
	_vm->_resman->closeResource(res);
	return buf;
}

// Prints its own message on failure, so a caller just has to return. With 1000 variables, 999
// passes while 1000 and -1 are refused.
bool Debugger::checkVar(int var) {
	// The number as typed names a global only inside the globals' table.
	if (var < 0 || (uint32)var >= _vm->_logic->varCount()) {
		// With an empty table, count minus 1 would wrap to a huge unsigned number, so the upper
		// bound is printed as 0 instead.
		consolePrintf("No such variable %d. There are %u variables, 0-%u.\n", var, _vm->_logic->varCount(),
		              _vm->_logic->varCount() ? _vm->_logic->varCount() - 1 : 0);
		return false;
	}
	return true;
}

// Checks the range and nothing more. A number that passes may still have no resource behind it or
// not be loaded, and Cmd_ResLook and Cmd_Kill test for that themselves.
bool Debugger::checkResourceNumber(int res) {
	const uint32 total = _vm->_resman->totalResFiles();
	if (res < 0 || (uint32)res >= total) {
		consolePrintf("Illegal resource %d. There are %d resources, 0-%d.\n", res, (int)total, (int)total - 1);
		return false;
	}
	return true;
}

// Lets the test commands make sure their fixed start number exists before they change any state.
bool Debugger::checkStart(int start) {
	if (start < 0 || (uint32)start >= _vm->_totalStartups) {
		consolePrintf("Start point %d is not registered: there are %u\n", start, _vm->_totalStartups);
		return false;
	}
	return true;
}

void Debugger::printVar(int var) {
	consolePrintf("%d\n", (int)_vm->_logic->readVar((uint32)var));
}

// Does no range check of its own, so checkVar has to pass first. The value is read back after the
// write, so "now" shows what the table holds and not what was typed.
void Debugger::changeVar(int var, int value) {
	consolePrintf("was %d, ", (int)_vm->_logic->readVar((uint32)var));
	_vm->_logic->writeVar((uint32)var, value);
	consolePrintf("now %d\n", (int)_vm->_logic->readVar((uint32)var));
}

// ---- commands ----

bool Debugger::Cmd_Exit(int, const char **) {
	_releaseRequested = true;
	_vm->flushInput();
	return false;
}

bool Debugger::Cmd_Help(int, const char **) {
	consolePrintf("Commands are:\n");
	int width = 0;
	for (int i = 0; i < _dcmd_count; i++) {
		const int len = (int)strlen(_dcmds[i].name);
		width += len + 1;
		// The width includes this name and its space, so the line is broken before the name is
		// printed and the count restarts from it. At width 70 an eight-letter name makes 79, so it
		// opens a new line with width 9.
		if (width > 74) {
			consolePrintf("\n");
			width = len + 1;
		}
		consolePrintf("%s ", _dcmds[i].name);
	}
	consolePrintf("\n");
	return true;
}

bool Debugger::Cmd_Mem(int, const char **) {
	MemoryManager *mem = _vm->_memory;
	// Pointers are collected and sorted, so the memory manager's own table keeps its order.
	std::vector<const MemBlock *> blocks;
	// A slot with a null ptr holds no block and is skipped.
	for (int i = 0; i < MemoryManager::kMaxMemoryBlocks; i++)
		if (mem->memBlocks()[i].ptr)
			blocks.push_back(&mem->memBlocks()[i]);
	// Largest first. The stable sort leaves blocks of equal size in table order, so repeated
	// listings are easy to compare.
	std::stable_sort(blocks.begin(), blocks.end(), [](const MemBlock *a, const MemBlock *b) { return a->size > b->size; });
	const char *dashes = "---------------------------------------------------------------------------";
	consolePrintf("     size id  res  type                 name\n");
	consolePrintf("%s\n", dashes);
	for (const MemBlock *b : blocks) {
		// A block may hold less than a resource header.
		const bool hasHeader = b->size >= ResourceHeader::kSize;
		consolePrintf("%9ld %-3d %-4d %-20s %s\n", (long)b->size, b->id, b->resourceId,
		              hasHeader ? typeName(b->ptr[0]) : "<unknown>", hasHeader ? ResourceName(b->ptr).text : "");
	}
	consolePrintf("%s\n", dashes);
	consolePrintf("%9ld\n", (long)mem->totalAllocated());
	return true;
}

bool Debugger::Cmd_Res(int, const char **) {
	ResourceManager *resman = _vm->_resman;
	if (!resman->clusterCount()) {
		consolePrintf("Argh! No resources!\n");
		return true;
	}
	for (uint32 i = 0; i < resman->clusterCount(); i++) {
		const ClusterRecord &c = resman->clusters()[i];
		consolePrintf("%-20s ", c.name);
		// Bit 3 means the cluster is on the hard disk and wins over the CD bits: a value of 10 (8
		// + 2) prints "HD", while 2 prints "CD 2".
		if (c.cd & 8) {
			consolePrintf("HD\n");
		} else {
			static const char *const kCds[] = {"CD 1 & 2\n", "CD 1\n", "CD 2\n", "CD 3? Huh?!\n"};
			// The mask keeps the index within 0 to 3, which are exactly the four entries of the
			// table.
			consolePrintf("%s", kCds[c.cd & 3]);
		}
	}
	consolePrintf("%d resources\n", (int)resman->totalResFiles());
	return true;
}

bool Debugger::Cmd_ResList(int argc, const char **argv) {
	// By default the list holds resources that are open at least once. "reslist 0" adds those
	// still in memory with a count of zero.
	const uint32 minCount = argc > 1 ? (uint32)number(argv[1]) : 1;
	ResourceManager *resman = _vm->_resman;
	for (uint32 i = 0; i < resman->totalResFiles(); i++) {
		const Resource &r = resman->resList()[i];
		// Entries without a ptr are not in memory and have no name to read. The name comes
		// straight from the loaded data, without openResource, so the listing does not disturb the
		// counts it prints.
		if (r.ptr && (uint32)r.refCount >= minCount)
			consolePrintf("%-4d: %-35s refCount: %-3d\n", (int)i, ResourceName(r.ptr).text, (int)r.refCount);
	}
	return true;
}

bool Debugger::Cmd_Starts(int, const char **) {
	if (!_vm->_totalStartups) {
		consolePrintf("Sorry - no startup positions registered?\n");
		// Tells apart a startup.inf that gave screen managers but no start points from one that
		// gave neither.
		if (_vm->_totalScreenManagers)
			consolePrintf(" (%d screen managers found in startup.inf)\n", (int)_vm->_totalScreenManagers);
		else
			consolePrintf("There is a problem with startup.inf\n");
		return true;
	}
	for (uint32 i = 0; i < _vm->_totalStartups; i++)
		consolePrintf("%d  (%s)\n", (int)i, _vm->_startList[i].description);
	return true;
}

bool Debugger::Cmd_Start(int argc, const char **argv) {
	if (argc != 2) {
		consolePrintf("Usage: %s number\n", argv[0]);
		return true;
	}
	if (!_vm->_totalStartups) {
		consolePrintf("Sorry - there are no startups!\n");
		return true;
	}
	const int32 start = number(argv[1]);
	if (start < 0 || (uint32)start >= _vm->_totalStartups) {
		consolePrintf("Not a legal start position\n");
		return true;
	}
	consolePrintf("Running start %d\n", (int)start);
	_vm->runStart(start);
	byte white[4] = {255, 255, 255, 0};
	// Sets the single palette entry 187 to white. It comes after runStart, so a palette change
	// made inside that call cannot overwrite it.
	_vm->_screen->setPalette(187, 1, white, 1);
	return true;
}

// This flag gates the second half of makeDebugText: the click, mouse and player lines, the sprite
// list counts, the watch-list and the memory total.
bool Debugger::Cmd_Info(int, const char **) {
	_showInfo = !_showInfo;
	consolePrintf(_showInfo ? "Info text on\n" : "Info Text off\n");
	return true;
}

bool Debugger::Cmd_WalkGrid(int, const char **) {
	_showWalkGrid = !_showWalkGrid;
	consolePrintf(_showWalkGrid ? "Walk-grid display on\n" : "Walk-grid display off\n");
	return true;
}

// One flag serves two places: makeDebugText prints the coordinates beside the pointer and
// drawDebugOverlay draws the cross.
bool Debugger::Cmd_Mouse(int, const char **) {
	_showMouseMarker = !_showMouseMarker;
	consolePrintf(_showMouseMarker ? "Mouse marker on\n" : "Mouse marker off\n");
	return true;
}

bool Debugger::Cmd_Player(int, const char **) {
	_showPlayerMarker = !_showPlayerMarker;
	consolePrintf(_showPlayerMarker ? "Player feet marker on\n" : "Player feet marker off\n");
	return true;
}

bool Debugger::Cmd_ResLook(int argc, const char **argv) {
	if (argc != 2) {
		consolePrintf("Usage: %s number\n", argv[0]);
		return true;
	}
	const int32 res = number(argv[1]);
	if (!checkResourceNumber(res))
		return true;
	if (!_vm->_resman->resourceExists((uint32)res)) {
		consolePrintf("%d is a null & void resource number\n", (int)res);
		return true;
	}
	byte *data = _vm->_resman->openResource((uint32)res);
	// Type and name are both taken while the resource is open, so it can be closed once, before
	// the choice of message below.
	const uint8 type = data[0];
	char name[ResourceHeader::kNameSize + 1];
	memcpy(name, ResourceName(data).text, sizeof(name));
	_vm->_resman->closeResource((uint32)res);
	// Indexed by the type byte itself, so entry 0 is an unused null. Entry 11 is null as well,
	// which sends a WAV file to the "unrecognised" line. Each other entry is a printf format that
	// takes exactly one string.
	static const char *const kKinds[] = {nullptr,           "<anim> %s\n",        "<layer> %s\n",       "<game object> %s\n",
	                                     "<walk grid> %s\n", "<global variables> %s\n", "<parallax file NOT USED!> %s\n",
	                                     "<run list> %s\n", "<text file> %s\n",   "<screen manager> %s\n",
	                                     "<mouse pointer> %s\n", nullptr,         "<menu icon> %s\n"};
	if (type >= 1 && type <= 12 && kKinds[type])
		consolePrintf(kKinds[type], name);
	else
		consolePrintf("unrecognised fileType %d\n", type);
	return true;
}

bool Debugger::Cmd_CurrentInfo(int argc, const char **argv) {
	const LocationState *info = _vm->_screen->getScreenInfo();
	// A background layer id of 0 means no screen has been set up, so the sizes below would say
	// nothing.
	if (!info->backgroundLayerId) {
		consolePrintf("No screen\n");
		return true;
	}
	consolePrintf("background layer id %d\n", (int)info->backgroundLayerId);
	consolePrintf("%d wide, %d high\n", (int)info->screenWide, (int)info->screenDeep);
	consolePrintf("%d normal layers\n", (int)info->numberOfLayers);
	return Cmd_RunList(argc, argv);
}

// A run list is a resource header followed by little-endian 32-bit object ids, ended by a zero id.
bool Debugger::Cmd_RunList(int, const char **) {
	const uint32 runList = _vm->_logic->currentRunList();
	if (!runList || !_vm->_resman->resourceExists(runList)) {
		consolePrintf("No run list set\n");
		return true;
	}
	byte *data = _vm->_resman->openResource(runList);
	const uint32 len = _vm->_resman->fetchLen(runList);
	consolePrintf("Runlist number %d\n", (int)runList);
	char name[ResourceHeader::kNameSize + 1];
	// The length test stops the walk even if no zero id turns up. With 56 bytes, the ids at 44, 48
	// and 52 are read and the loop ends at 56.
	for (uint32 pos = kResourceHeaderSize; pos + 4 <= len; pos += 4) {
		const uint32 id = READ_LE_UINT32(data + pos);
		if (!id)
			break;
		consolePrintf("%d %s\n", (int)id, resourceName(id, name));
	}
	// Closed after the loop, since data is read on each pass while resourceName opens and closes
	// other resources.
	_vm->_resman->closeResource(runList);
	return true;
}

bool Debugger::Cmd_Kill(int argc, const char **argv) {
	if (argc != 2) {
		consolePrintf("Usage: %s number\n", argv[0]);
		return true;
	}
	const int32 res = number(argv[1]);
	// The range check must come first, because the number is used directly as an index into
	// resList below.
	if (!checkResourceNumber(res))
		return true;
	const Resource &r = _vm->_resman->resList()[res];
	if (!r.ptr) {
		consolePrintf("Resource %d is not in memory\n", (int)res);
		return true;
	}
	// A count above zero means some code still has the resource open, and discarding it would
	// leave that code with a pointer to freed memory.
	if (r.refCount) {
		consolePrintf("Resource %d is open - cannot remove\n", (int)res);
		return true;
	}
	_vm->_resman->discardResource((uint32)res);
	consolePrintf("Trashed %d\n", (int)res);
	return true;
}

bool Debugger::Cmd_Nuke(int, const char **) {
	consolePrintf("Killing all resources except variable file and player object\n");
	_vm->_resman->discardAllButPersistent(true);
	return true;
}

// One argument reads a global and two write it. Both paths go through checkVar first, as printVar
// and changeVar trust their index.
bool Debugger::Cmd_Var(int argc, const char **argv) {
	if (argc == 2) {
		if (checkVar(number(argv[1])))
			printVar(number(argv[1]));
	} else if (argc == 3) {
		if (checkVar(number(argv[1])))
			changeVar(number(argv[1]), number(argv[2]));
	} else {
		consolePrintf("Usage: %s number value\n", argv[0]);
	}
	return true;
}

bool Debugger::Cmd_Rect(int, const char **) {
	// Setting the mask to 0 is a way to read the old one, which the call returns. Both branches
	// below set a full mask again, and a new path through here must do the same.
	const uint32 oldMask = _vm->setEventMask(0);
	_rectMarking = !_rectMarking;
	if (_rectMarking) {
		// Just the two button-up bits change, cleared while marking is on and set when it goes
		// off. The rest of the old mask is carried over.
		_vm->setEventMask(oldMask & ~(uint32)(kButtonLeftUp | kButtonRightUp));
		consolePrintf("Mouse rectangles enabled\n");
	} else {
		_vm->setEventMask(oldMask | kButtonLeftUp | kButtonRightUp);
		consolePrintf("Mouse rectangles disabled\n");
	}
	// Forgets a rectangle in progress when the mode changes either way, so its corner coordinates
	// are no longer shown on its account.
	_rectState = 0;
	return true;
}

bool Debugger::Cmd_Clear(int, const char **) {
	_vm->_resman->discardObjects(true);
	return true;
}

bool Debugger::Cmd_DebugOn(int, const char **) {
	// The timer, the rectangle mode and the S&R check are not part of this group and keep their
	// own switches. Cmd_DebugOff clears the same five flags.
	_showInfo = _showWalkGrid = _showMouseMarker = _showPlayerMarker = _showTextNumbers = true;
	consolePrintf("Enabled all on-screen debug info\n");
	return true;
}

bool Debugger::Cmd_DebugOff(int, const char **) {
	_showInfo = _showWalkGrid = _showMouseMarker = _showPlayerMarker = _showTextNumbers = false;
	consolePrintf("Disabled all on-screen debug info\n");
	return true;
}

bool Debugger::Cmd_SaveRest(int, const char **) {
	_snrTest = !_snrTest;
	consolePrintf(_snrTest ? "Enabled S&R logic_script stability checking\n"
	                       : "Disabled S&R logic_script stability checking\n");
	return true;
}

bool Debugger::Cmd_TimeOn(int argc, const char **argv) {
	// An argument gives the seconds already on the clock: at 100000 ms, "timeon 60" sets the start
	// to 40000. If the subtraction goes below zero it wraps, and the later unsigned now minus
	// start undoes the wrap.
	if (argc == 2)
		_timerStart = _vm->_system->getMillis() - (uint32)number(argv[1]) * 1000;
	else if (_timerStart == 0)
		_timerStart = _vm->_system->getMillis();
	_showTimer = true;
	consolePrintf("Timer display on\n");
	return true;
}

bool Debugger::Cmd_TimeOff(int, const char **) {
	_showTimer = false;
	consolePrintf("Timer display off\n");
	return true;
}

bool Debugger::Cmd_Text(int, const char **) {
	_showTextNumbers = !_showTextNumbers;
	consolePrintf(_showTextNumbers ? "Text numbers on\n" : "Text numbers off\n");
	return true;
}

bool Debugger::Cmd_ShowVar(int argc, const char **argv) {
	if (argc != 2) {
		consolePrintf("Usage: %s number\n", argv[0]);
		return true;
	}
	const int32 var = number(argv[1]);
	if (!checkVar(var))
		return true;
	int slot = 0;
	// Stops at the first slot that is free or already holds this variable. The bound is tested
	// first, so the array is not read past its end.
	while (slot < kMaxWatch && _watchList[slot] != 0 && _watchList[slot] != var)
		slot++;
	// The full case has to be tested before the others, because they read _watchList[slot] and
	// slot would be one past the end.
	if (slot == kMaxWatch)
		consolePrintf("Sorry - no more allowed - hide one or extend the system watch-list\n");
	else if (_watchList[slot] == var)
		consolePrintf("var(%d) already in the watch-list!\n", (int)var);
	else {
		_watchList[slot] = var;
		consolePrintf("var(%d) added to the watch-list\n", (int)var);
	}
	return true;
}

bool Debugger::Cmd_HideVar(int argc, const char **argv) {
	if (argc != 2) {
		consolePrintf("Usage: %s number\n", argv[0]);
		return true;
	}
	const int32 var = number(argv[1]);
	// The number is just compared, never used as an index, so no range check is needed.
	for (int slot = 0; slot < kMaxWatch; slot++) {
		// Zero is the free mark, so without the second test "hidevar 0" would match an empty slot
		// and report a removal.
		if (_watchList[slot] == var && var != 0) {
			// The slot is emptied in place and later entries do not move up, so readers of the
			// list must step over zeros and not stop at one.
			_watchList[slot] = 0;
			consolePrintf("var(%d) removed from watch-list\n", (int)var);
			return true;
		}
	}
	consolePrintf("Sorry - can't find var(%d) in the list\n", (int)var);
	return true;
}

bool Debugger::Cmd_Version(int, const char **) {
	consolePrintf("Broken Sword II, on Pellmar\n");
	return true;
}

bool Debugger::Cmd_AnimTest(int argc, const char **argv) {
	if (argc != 2) {
		consolePrintf("Usage: %s value\n", argv[0]);
		return true;
	}
	// Both checks come before runStart, so a refusal leaves the running game as it was.
	if (!checkStart(32) || !checkVar(kVarSystemTestingAnims))
		return true;
	_vm->runStart(32);
	// Written after the start has run, so whatever runStart does to the globals comes first. While
	// the value is not zero, makeDebugText shows it as the resource being tried, and
	// drawDebugOverlay keeps the rectangle drawn.
	changeVar(kVarSystemTestingAnims, number(argv[1]));
	consolePrintf("Setting flag 'system_testing_anims'\n");
	return true;
}

bool Debugger::Cmd_TextTest(int argc, const char **argv) {
	if (argc != 2) {
		consolePrintf("Usage: %s value\n", argv[0]);
		return true;
	}
	if (!checkStart(33) || !checkVar(kVarSystemTestingText))
		return true;
	_vm->runStart(33);
	changeVar(kVarSystemTestingText, number(argv[1]));
	// The text numbers have their own switch, so without this the test would run with none of them
	// on screen.
	_showTextNumbers = true;
	consolePrintf("Setting flag 'system_testing_text'\n");
	consolePrintf("Text numbers on\n");
	return true;
}

bool Debugger::Cmd_LineTest(int argc, const char **argv) {
	if (argc != 3) {
		consolePrintf("Usage: %s value1 value2\n", argv[0]);
		return true;
	}
	// Checking the line number variable covers both writes below: it is 1264 and the text flag is
	// 1230, so a table that holds the first holds the second.
	if (!checkStart(33) || !checkVar(kVarSystemTestLineNo))
		return true;
	_vm->runStart(33);
	changeVar(kVarSystemTestingText, number(argv[1]));
	changeVar(kVarSystemTestLineNo, number(argv[2]));
	_showTextNumbers = true;
	consolePrintf("Setting flag 'system_testing_text'\n");
	consolePrintf("Setting flag 'system_test_line_no'\n");
	consolePrintf("Text numbers on\n");
	return true;
}

bool Debugger::Cmd_Events(int, const char **) {
	consolePrintf("EVENT LIST:\n");
	char name[ResourceHeader::kNameSize + 1], script[ResourceHeader::kNameSize + 1];
	for (int i = 0; i < Logic::kMaxEvents; i++) {
		const EventUnit &e = _vm->_logic->events()[i];
		if (!e.id)
			continue;
		// The upper 16 bits are the script's resource and the lower 16 its position: 0x00080003 is
		// resource 8, position 3. The cast to unsigned stops the shift from copying a sign bit
		// down.
		const uint32 res = (uint32)e.interaction >> 16;
		consolePrintf("slot %2d: id = %s (%d)\n", i, resourceName((uint32)e.id, name), (int)e.id);
		consolePrintf("         script = %s (%d) pos %d\n", resourceName(res, script), (int)res,
		              (int)(e.interaction & 0xFFFF));
	}
	return true;
}

bool Debugger::Cmd_Sfx(int, const char **) {
	_vm->_sfxLogging = !_vm->_sfxLogging;
	consolePrintf(_vm->_sfxLogging ? "SFX logging activated\n" : "SFX logging deactivated\n");
	return true;
}

bool Debugger::Cmd_English(int, const char **) {
	_vm->setFontsForLanguage(0);
	consolePrintf("Default fonts selected\n");
	return true;
}

bool Debugger::Cmd_Finnish(int, const char **) {
	_vm->setFontsForLanguage(1);
	consolePrintf("Finnish fonts selected\n");
	return true;
}

bool Debugger::Cmd_Polish(int, const char **) {
	_vm->setFontsForLanguage(2);
	consolePrintf("Polish fonts selected\n");
	return true;
}

// ---- debug text and markers ----

void Debugger::makeDebugTextBlock(const char *text, int16 x, int16 y) {
	int blockNo = 0;
	while (blockNo < kMaxDebugBlocks && _debugBlocks[blockNo])
		blockNo++;
	if (blockNo >= kMaxDebugBlocks)
		error("blockNo < 55");
	// Without the font nothing is built and the slot stays zero, so debug text is left out
	// quietly.
	if (!_vm->_resman->resourceExists(kDebugFont))
		return;
	// The block may be as wide as what is left of a 640-pixel line: text at x 560 gets 80 pixels.
	_debugBlocks[blockNo] = (uint8)_vm->_fontRenderer->buildNewBloc((byte *)text, x, y, (uint16)(640 - x), 0,
	                                                                 kSpriteDisplayAlign, kDebugFont, 0);
}

void Debugger::clearDebugText() {
	// Stops at the first zero, which is enough because makeDebugTextBlock fills the slots from the
	// front without gaps.
	for (int i = 0; i < kMaxDebugBlocks && _debugBlocks[i]; i++) {
		_vm->_fontRenderer->killTextBloc(_debugBlocks[i]);
		_debugBlocks[i] = 0;
	}
}

// Throws away the previous text and builds it again from current values. The parts before the
// _showInfo test have their own conditions and appear even when the info text is off.
void Debugger::makeDebugText() {
	clearDebugText();
	Logic *logic = _vm->_logic;
	Screen *screen = _vm->_screen;
	const LocationState *info = screen->getScreenInfo();
	char buf[128], name[ResourceHeader::kNameSize + 1];
	int mx, my;
	_vm->_mouse->getPos(mx, my);
	// The pointer position is relative to the visible screen, and adding the scroll offset gives a
	// place in the whole location: 100 with a scroll of 200 is 300.
	const int worldX = mx + info->scrollOffsetX, worldY = my + info->scrollOffsetY;

	if (_showMouseMarker) {
		snprintf(buf, sizeof(buf), "%d,%d", worldX, worldY);
		// The label sits right of the pointer until x 561, then moves to its left to stay on
		// screen: 560 gives 565, but 561 gives 511. It uses the unscrolled position, unlike the
		// numbers it prints.
		makeDebugTextBlock(buf, (int16)(mx < 561 ? mx + 5 : mx - 50), (int16)(my - 15));
	}
	if (_rectState || logic->readVar(kVarSystemTestingAnims)) {
		// Flipped once per call. drawDebugOverlay reads it to draw a marked rectangle on alternate
		// passes, which makes it blink.
		_rectFlash = !_rectFlash;
		snprintf(buf, sizeof(buf), "x1=%d", _rectX1);
		makeDebugTextBlock(buf, 0, 120);
		snprintf(buf, sizeof(buf), "y1=%d", _rectY1);
		makeDebugTextBlock(buf, 0, 135);
		snprintf(buf, sizeof(buf), "x2=%d", _rectX2);
		makeDebugTextBlock(buf, 0, 150);
		snprintf(buf, sizeof(buf), "y2=%d", _rectY2);
		makeDebugTextBlock(buf, 0, 165);
	}
	if (_snrTest)
		makeDebugTextBlock("TESTING LOGIC STABILITY!", 0, 105);
	if (_showTimer) {
		const uint32 now = _vm->millis();
		// The clock starts again from zero once it reaches 10000 seconds, which is 2:46:40.
		if ((now - _timerStart) / 1000 > 9999)
			_timerStart = now;
		const uint32 t = now - _timerStart;
		// The hours, minutes, seconds and thousandths are cut from one millisecond count: 3723004
		// prints as 01:02:03.004.
		snprintf(buf, sizeof(buf), "Time %.2d:%.2d:%.2d.%.3d", (int)((t / 3600000) % 60), (int)((t / 60000) % 60),
		         (int)((t / 1000) % 60), (int)(t % 1000));
		makeDebugTextBlock(buf, 500, 360);
		snprintf(buf, sizeof(buf), "Game %d", (int)_vm->_cycleCount);
		makeDebugTextBlock(buf, 500, 380);
	}
	if (_showTextNumbers && _speechTextId) {
		if (logic->readVar(kVarSystemTestingText))
			makeDebugTextBlock(logic->readVar(kVarTextTestBackwards) ? "backwards" : "forwards", 0, 340);
		// The text id holds the resource in its upper half and the position in its lower half:
		// 1310725 is 20 * 65536 + 5, so res 20 and pos 5.
		snprintf(buf, sizeof(buf), "res: %d", (int)((uint32)_speechTextId / 65536));
		makeDebugTextBlock(buf, 0, 355);
		snprintf(buf, sizeof(buf), "pos: %d", (int)(_speechTextId & 0xFFFF));
		makeDebugTextBlock(buf, 0, 370);
		snprintf(buf, sizeof(buf), "TEXT: %d", (int)logic->_lineNumber);
		makeDebugTextBlock(buf, 0, 385);
	}
	if (logic->readVar(kVarSystemTestingAnims)) {
		snprintf(buf, sizeof(buf), "trying resource %d", (int)logic->readVar(kVarSystemTestingAnims));
		makeDebugTextBlock(buf, 0, 90);
	}
	if (!_showInfo)
		return;

	const int32 clicked = logic->readVar(kVarClickedId);
	if (!clicked)
		snprintf(buf, sizeof(buf), "last click at %d,%d (---)", (int)logic->readVar(kVarClickX),
		         (int)logic->readVar(kVarClickY));
	else
		snprintf(buf, sizeof(buf), "last click at %d,%d (id %d: %s)", (int)logic->readVar(kVarClickX),
		         (int)logic->readVar(kVarClickY), (int)clicked, resourceName((uint32)clicked, name));
	makeDebugTextBlock(buf, 0, 15);

	const uint32 touching = _vm->_mouse->getTouching();
	if (!touching)
		snprintf(buf, sizeof(buf), "mouse %d,%d (not touching)", worldX, worldY);
	else
		snprintf(buf, sizeof(buf), "mouse %d,%d (id %d: %s)", worldX, worldY, (int)touching, resourceName(touching, name));
	makeDebugTextBlock(buf, 0, 30);

	if (!_playerAnimRes)
		snprintf(buf, sizeof(buf), "player %d,%d --- %d", info->playerFeetX, info->playerFeetY, (int)_playerAnimFrame);
	else
		snprintf(buf, sizeof(buf), "player %d,%d %s (%d) #%d/%d", info->playerFeetX, info->playerFeetY,
		         resourceName(_playerAnimRes, name), (int)_playerAnimRes, (int)_playerAnimFrame, (int)_playerAnimFrames);
	makeDebugTextBlock(buf, 0, 45);

	snprintf(buf, sizeof(buf), "fps %d", (int)screen->getFps());
	makeDebugTextBlock(buf, 440, 0);
	snprintf(buf, sizeof(buf), "location=%d", (int)logic->readVar(kVarLocation));
	makeDebugTextBlock(buf, 440, 15);
	snprintf(buf, sizeof(buf), "result=%d", (int)logic->readVar(kVarResult));
	makeDebugTextBlock(buf, 440, 30);
	snprintf(buf, sizeof(buf), "events=%d", (int)logic->eventCount());
	makeDebugTextBlock(buf, 440, 45);

	// The capacities are plain numbers used for display, so a limit changed in the screen code
	// does not reach this table by itself.
	const struct {
		const char *label;
		uint32 count, capacity;
	} lists[] = {{"bgp0", screen->_curBgp0, 6}, {"bgp1", screen->_curBgp1, 6}, {"back", screen->_curBack, 30},
	             {"sort", screen->_curSort, 30}, {"fore", screen->_curFore, 30}, {"fgp0", screen->_curFgp0, 6},
	             {"fgp1", screen->_curFgp1, 6}};
	// The bound is the number of rows in the table above and must grow with it. The lines run down
	// the right side from y 0 to 90.
	for (int i = 0; i < 7; i++) {
		snprintf(buf, sizeof(buf), "%s: %d/%d", lists[i].label, (int)lists[i].count, (int)lists[i].capacity);
		makeDebugTextBlock(buf, 560, (int16)(15 * i));
	}
	makeDebugTextBlock(screen->largestLayerInfo(), 0, 60);
	makeDebugTextBlock(screen->largestSpriteInfo(), 0, 75);

	if (_waitingFor) {
		snprintf(buf, sizeof(buf), "script waiting for %s (%d)", resourceName(_waitingFor, name), (int)_waitingFor);
		makeDebugTextBlock(buf, 0, 90);
	}
	int16 y = 115;
	for (int i = 0; i < kMaxWatch; i++) {
		// Skips the holes left by Cmd_HideVar and checks the range again before the read. y moves
		// on just for a line that is shown, so a skipped slot leaves no blank row.
		if (!_watchList[i] || (uint32)_watchList[i] >= logic->varCount())
			continue;
		snprintf(buf, sizeof(buf), "var(%d) = %d", (int)_watchList[i], (int)logic->readVar((uint32)_watchList[i]));
		makeDebugTextBlock(buf, 530, y);
		y += 15;
	}

	const uint32 total = _vm->_memory->totalAllocated();
	const int blocks = _vm->_memory->blockCount();
	// Picks the unit by size: 1023 stays in bytes, 153600 prints as 150K with the remainder
	// dropped, and 1572864 prints as 1.50M.
	if (total < 1024)
		snprintf(buf, sizeof(buf), "%u bytes in %d memory blocks", total, blocks);
	else if (total < 1048576)
		snprintf(buf, sizeof(buf), "%uK in %d memory blocks", total >> 10, blocks);
	else
		snprintf(buf, sizeof(buf), "%.02fM in %d memory blocks", (float)total / 1048576, blocks);
	makeDebugTextBlock(buf, 0, 0);
}

// Draws the centre point and four arms from 2 to 5 pixels away, leaving a gap of one pixel so the
// exact spot stands out.
void Debugger::plotCross(int16 x, int16 y, uint8 colour) {
	Screen *screen = _vm->_screen;
	screen->plotPoint(x, y, colour);
	screen->drawLine(x - 2, y, x - 5, y, colour);
	screen->drawLine(x + 2, y, x + 5, y, colour);
	screen->drawLine(x, y - 2, x, y - 5, colour);
	screen->drawLine(x, y + 2, x, y + 5, colour);
}

void Debugger::plotRect(int16 x1, int16 y1, int16 x2, int16 y2, uint8 colour) {
	Screen *screen = _vm->_screen;
	screen->drawLine(x1, y1, x2, y1, colour);
	screen->drawLine(x1, y2, x2, y2, colour);
	screen->drawLine(x1, y1, x1, y2, colour);
	screen->drawLine(x2, y1, x2, y2, colour);
}

// Works in location coordinates. The player's feet are passed on as they are, while the pointer
// needs the scroll offset added first.
void Debugger::drawDebugOverlay() {
	const LocationState *info = _vm->_screen->getScreenInfo();
	if (_showWalkGrid)
		_vm->_logic->_router->drawWalkGrid();
	if (_showPlayerMarker)
		plotCross(info->playerFeetX, info->playerFeetY, kCrossColour);
	if (_showMouseMarker) {
		int mx, my;
		_vm->_mouse->getPos(mx, my);
		plotCross((int16)(mx + info->scrollOffsetX), (int16)(my + info->scrollOffsetY), kCrossColour);
	}
	// During an animation test the rectangle is drawn on each call. One marked by mouse also needs
	// _rectFlash, so it blinks as makeDebugText flips the flag.
	if (_vm->_logic->readVar(kVarSystemTestingAnims) || (_rectState && _rectFlash))
		plotRect(_rectX1, _rectY1, _rectX2, _rectY2, kRectColour);
}

} // End of namespace Sword2
