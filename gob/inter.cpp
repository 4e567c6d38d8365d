// The script interpreter: blocks, calls, conditionals, switches, loops and the
// commands that are not drawing.
#include "gob/inter.h"

#include "common/debug.h"
#include "common/file.h"
#include "gob/dataio.h"
#include "gob/game.h"
#include "gob/global.h"
#include "gob/parse.h"
#include "gob/cdrom.h"
#include "gob/collision.h"
#include "gob/draw.h"
#include "gob/drawcmd.h"
#include "gob/goblin.h"
#include "gob/sound.h"
#include "gob/video.h"
#include "gob/util.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace Gob {

// Runs a TOT's bytecode through one shared read position, inter_execPos. inter_callSub takes block
// after block from it, inter_funcBlock decodes and dispatches a block's commands, and
// conditionals, switches and loops call inter_funcBlock again for their inner blocks. A block that
// runs to its end leaves the position null, so a command that ran an inner block must put its own
// position back. Two flags unwind the nesting: inter_breakFlag carries a break or a return
// outward, and inter_terminate ends the run. The commands that read and write data files report
// through script variable 1, which stays 1 until the whole transfer has succeeded.
byte inter_breakFlag;
byte inter_terminate;
uint32 inter_commandCount;
uint32 inter_commandLimit;

namespace {

// Levels now open, counted by the CallGuard objects on the C++ stack.
int callDepth = 0;

// Bounds the recursion that nested scripts cause on the C++ stack. inter_callSub, inter_funcBlock
// and the two loops hold one each, so a subroutine call that is not a tail call takes two of the
// 64 levels: one for the call and one for its block.
struct CallGuard {
	CallGuard() {
		if (++callDepth > kMaxCallDepth)
			error("%s: scripts nest deeper than %d calls and blocks at offset %d", game_curTotFile, kMaxCallDepth,
			      inter_offset());
	}
	~CallGuard() { callDepth--; }
};

// Lets the player quit from a script that runs without waiting.
void countCommand() {
	// The count goes up before the test, so the polls fall on commands 2048, 4096 and so on. The
	// loops count their rounds here too, because a loop around an empty block would otherwise run
	// no command and never poll.
	if (++inter_commandCount % kInputPollPeriod == 0)
		util_processInput();
	// A limit of 0 means none. In inter_funcBlock the command that reaches the limit still runs,
	// as the flag is next tested before the following one.
	if (inter_commandLimit && inter_commandCount >= inter_commandLimit)
		inter_terminate = 1;
}

// The length of the block at the position, as the distance to the next thing.
int32 blockSpan() {
	// The length word sits behind the type and count bytes and counts from itself, hence the 2
	// added: a length of 10 means 12 bytes from the type byte to whatever follows the block. The
	// position is put back, so this only looks ahead.
	const int32 at = inter_offset();
	inter_skip(2);
	const int32 len = (uint16)inter_load16();
	inter_setPos(at);
	return len + 2;
}

void skipBlock() { inter_skip(blockSpan()); }

// inter_funcBlock leaves the position null or somewhere in the block, so the caller's position is
// kept here and restored afterwards.
void runBlockAt(byte *pos) {
	byte *stored = inter_execPos;
	inter_execPos = pos;
	inter_funcBlock(0);
	inter_execPos = stored;
}

// The string of a variable reference at the position: its offset and a copy.
int32 readStrVar(char *buf) {
	const int32 offset = parse_parseVarIndex();
	var_readStr(offset, buf);
	return offset;
}

// The data file a script names, or null (with a warning) for one it may not use.
const char *scriptFileName() {
	// Tests the string the last expression left in inter_resStr, so inter_evalExpr must have run
	// first. The result points at that shared buffer and is no copy: it holds only until another
	// string is put there.
	if (!inter_isPlainFileName(inter_resStr)) {
		warning("%s: data file name \"%s\" refused: only plain file names in the game folder", game_curTotFile,
		        inter_resStr);
		return nullptr;
	}
	return inter_resStr;
}

// The bytes of [offset, offset + size) that lie inside the variables block.
int32 clampToVariables(int32 offset, int32 size) {
	if (size <= 0)
		return 0;
	// Negative sizes are gone by now, so the unsigned comparison below is sound. With 40 bytes of
	// room a request for 100 returns 40; callers compare the result with the size they asked for
	// to notice the cut.
	const uint32 room = var_room(offset);
	if ((uint32)size > room) {
		warning("%s: data of %d bytes at variable byte %d cut to the %u bytes of the block", game_curTotFile, size,
		        offset, room);
		return (int32)room;
	}
	return size;
}

const char *gameDir() { return data_gamePath[0] ? data_gamePath : nullptr; }

// Calls the subroutine at a 16-bit offset in the TOT. The skip back leaves the position on the
// operand, so the way back is that address plus 2.
void cmdCall(int16 retFlag, int16 counter, int16 cmdCount, bool &leave) {
	const int16 offset = inter_load16();
	inter_skip(-2);
	// A call that is the last command of a subroutine's own block becomes a jump: the position
	// moves to the target and inter_callSub's loop carries on there. Chains of such calls
	// therefore use up no nesting levels.
	if (counter == cmdCount && retFlag == 2) {
		// The cast keeps offsets above 32767 positive: the bytes of 0x9000 load as -28672 and turn
		// back into 36864.
		inter_setPos((uint16)offset);
		leave = true;
		return;
	}
	byte *callAddr = inter_execPos;
	inter_setPos((uint16)offset);
	inter_callSub(2);
	inter_execPos = callAddr + 2;
}

// The script holds the condition, the block for true, one byte, and, if that byte's high nibble is
// 12, the block for false. Whichever block runs, the position must end up behind both.
void cmdIf(int16 retFlag, int16 counter, int16 cmdCount, bool &leave) {
	if (inter_evalBoolResult()) {
		// As the last command of a subroutine's block, the chosen block is not called: the
		// position stays on its header and inter_callSub runs it next.
		if (counter == cmdCount && retFlag == 2) {
			leave = true;
			return;
		}
		byte *stored = inter_execPos;
		inter_funcBlock(0);
		// The block is run first and then skipped from its start, because running it does not
		// leave the position at its end.
		inter_execPos = stored;
		skipBlock();
		const byte cmd = inter_fetch8();
		if (gDebugLevel >= 5)
			debug(5, "cmd = %d", cmd);
		if ((cmd >> 4) == 12)
			skipBlock();
	} else {
		skipBlock();
		const byte cmd = inter_fetch8();
		if (gDebugLevel >= 5)
			debug(5, "cmd = %d", cmd);
		if ((cmd >> 4) == 12) {
			if (counter == cmdCount && retFlag == 2) {
				leave = true;
				return;
			}
			byte *stored = inter_execPos;
			inter_funcBlock(0);
			inter_execPos = stored;
			skipBlock();
		}
	}
}

// inter_checkSwitchTable has already moved the position behind the whole table, so when no case
// applies the script simply goes on there.
void cmdSwitch(int16 retFlag, int16 counter, int16 cmdCount, bool &leave) {
	byte *callAddr = nullptr;
	inter_checkSwitchTable(&callAddr);
	if (!callAddr || inter_terminate)
		return;
	// The last command of a subroutine's block jumps into the chosen case and needs no way back.
	if (counter == cmdCount && retFlag == 2) {
		inter_execPos = callAddr;
		leave = true;
		return;
	}
	runBlockAt(callAddr);
}

void inter_prepareStr() {
	char buf[kResStrSize];
	const int32 offset = readStrVar(buf);
	util_prepareStr(buf);
	var_writeStr(offset, buf);
}

// Operands are parsed in script order (variable, string, insert position), since each parse moves
// the shared position. The work is done on a local copy, limited to kResStrSize, and then written
// back to the same variable.
void inter_insertStr() {
	char buf[kResStrSize];
	const int32 offset = readStrVar(buf);
	inter_evalExpr(nullptr);
	const int16 pos = parse_parseValExpr();
	util_insertStr(inter_resStr, buf, pos, kResStrSize);
	var_writeStr(offset, buf);
}

void inter_cutStr() {
	char buf[kResStrSize];
	const int32 offset = readStrVar(buf);
	const int16 pos = parse_parseValExpr();
	const int16 size = parse_parseValExpr();
	util_cutFromStr(buf, pos, size);
	var_writeStr(offset, buf);
}

void inter_strstr() {
	char buf[kResStrSize];
	readStrVar(buf);
	inter_evalExpr(nullptr);
	const int32 resOffset = parse_parseVarIndex();
	// One is taken off the result of util_strstr, so a 0 from it reaches the script as -1
	// (0xFFFFFFFF).
	var_write32(resOffset, (uint32)(util_strstr(inter_resStr, buf) - 1));
}

void inter_strlen() {
	char buf[kResStrSize];
	readStrVar(buf);
	const int32 resOffset = parse_parseVarIndex();
	var_write32(resOffset, (uint32)strlen(buf));
}

void inter_strToLong() {
	char buf[kResStrSize];
	readStrVar(buf);
	const int32 resOffset = parse_parseVarIndex();
	// strtol stops at the first character that is no digit: "12ab" gives 12, and a string with no
	// leading number gives 0.
	var_write32(resOffset, (uint32)strtol(buf, nullptr, 10));
}

// The script's mouse position changes even without a mouse; only moving the real pointer depends
// on useMouse.
void inter_setMousePos() {
	inter_mouseX = parse_parseValExpr();
	inter_mouseY = parse_parseValExpr();
	if (useMouse != 0)
		util_setMousePos(inter_mouseX, inter_mouseY);
}

// One frame of a script's own loop: show what was drawn, wait for the frame to end, advance the
// palette animation, then put fresh key and mouse state into the variables.
void cmdFrameStep() {
	draw_blitInvalidated();
	util_waitEndFrame();
	inter_animPalette();
	inter_storeKey(game_checkKeys(&inter_mouseX, &inter_mouseY, &game_mouseButtons, 0));
}

void cmdMillion() {
	const int32 a = parse_parseVarIndex();
	const int32 b = parse_parseVarIndex();
	var_write32(a, 1000000);
	var_write32(b, 1000000);
}

void cmdSpeakerOn() { snd_speakerOn(parse_parseValExpr(), -1); }

void inter_capturePush() {
	const int16 left = parse_parseValExpr();
	const int16 top = parse_parseValExpr();
	const int16 width = parse_parseValExpr();
	const int16 height = parse_parseValExpr();
	game_capturePush(left, top, width, height);
	(*scen_captureCounter)++;
}

void inter_capturePop() {
	// A pop with no capture open is ignored, so the counter never drops below zero here.
	if (*scen_captureCounter != 0) {
		(*scen_captureCounter)--;
		game_capturePop(1);
	}
}

} // End of anonymous namespace

void inter_reset() {
	inter_breakFlag = 0;
	inter_terminate = 0;
	inter_commandCount = 0;
	inter_commandLimit = 0;
	callDepth = 0;
}

// Prepares the control state for a TOT. The nest level, break level and capture counter are
// reached through pointers, which must be set before this call. A break level of -1 means that no
// break is on its way to a loop.
void inter_initControlVars() {
	*inter_nestLevel = 0;
	*inter_breakFromLevel = -1;
	*scen_captureCounter = 0;
	inter_breakFlag = 0;
	// A quit asked for by the player outlives the next TOT.
	inter_terminate = util_quitRequested ? 1 : 0;
	inter_palAnimDir = 0;
	snd_soundEndTimeKey = 0;
}

// Runs blocks until the position becomes null. A block that ends normally clears it, so more than
// one round happens when a tail call, conditional or switch has left the position on a further
// block.
void inter_callSub(int16 retFlag) {
	CallGuard guard;
	while (inter_execPos && inter_execPos != game_totFileData) {
		const byte block = inter_peek8();
		if (block == 1) {
			inter_funcBlock(retFlag);
		} else if (block == 2) {
			game_collisionsBlock();
		} else {
			warning("%s: unknown block type %d at offset %d ends the subroutine", game_curTotFile, block,
			        inter_offset());
			inter_execPos = nullptr;
		}
	}
	// A position at the very start of the TOT data is no block but the sign to end the whole run.
	if (inter_execPos == game_totFileData)
		inter_terminate = 1;
}

// retFlag tells who runs the block: 2 for a subroutine's own block, 1 for a loop body, 0 for an
// inner block of a conditional or switch. It decides whether the last command may be a jump and
// how far a break or return travels.
void inter_funcBlock(int16 retFlag) {
	if (!inter_execPos)
		return;
	CallGuard guard;
	inter_breakFlag = 0;
	// The header is a type byte, the command count and the length word. The length is skipped here
	// because the count decides where the block ends.
	inter_skip(1);
	int16 cmdCount = inter_fetch8();
	inter_skip(2);
	if (cmdCount == 0) {
		inter_execPos = nullptr;
		return;
	}
	int16 counter = 0;
	while (!inter_terminate) {
		const byte cmd = inter_fetch8();
		counter++;
		countCommand();
		int group, num;
		// High nibbles 12 to 15 select groups 4 down to 1 and the low nibble the command: 0xC3 is
		// group 4, command 3, which cuts a string. Lower bytes form group 0 and are told apart by
		// their high nibble, so 0x85 is a conditional.
		if ((cmd >> 4) >= 12) {
			group = 16 - (cmd >> 4);
			num = cmd & 0xF;
		} else {
			group = 0;
			num = cmd;
		}
		if (gDebugLevel >= 4)
			debug(4, "inter_funcBlock(%d, %d)", group, num);
		bool leave = false;
		if (group == 0) {
			switch (cmd >> 4) {
			case 0x0:
			case 0x1:
				cmdCall(retFlag, counter, cmdCount, leave);
				break;
			case 0x2:
				draw_printText();
				break;
			case 0x3:
				inter_loadCursorFrame();
				break;
			case 0x5:
				cmdSwitch(retFlag, counter, cmdCount, leave);
				break;
			case 0x6:
				inter_repeatUntil();
				break;
			case 0x7:
				inter_whileDo();
				break;
			case 0x8:
				cmdIf(retFlag, counter, cmdCount, leave);
				break;
			case 0x9:
				inter_storeResult();
				break;
			case 0xA:
				inter_loadSpriteToPos();
				break;
			default: // 0x4, 0xB: no operation
				break;
			}
		} else if (group == 4) {
			switch (num) {
			case 1:
				inter_prepareStr();
				break;
			case 2:
				inter_insertStr();
				break;
			case 3:
				inter_cutStr();
				break;
			case 4:
				inter_strstr();
				break;
			case 5:
				inter_strlen();
				break;
			case 6:
				inter_setMousePos();
				break;
			case 7:
				util_setFrameRate(parse_parseValExpr());
				break;
			case 8:
				cmdFrameStep();
				break;
			case 9:
				draw_animateCursor(1);
				break;
			case 10:
				draw_blitCursor();
				break;
			case 11:
				inter_loadFont();
				break;
			case 12:
				inter_freeFont();
				break;
			case 13:
				inter_readData();
				break;
			case 14:
				inter_writeData();
				break;
			case 15:
				inter_openDataFile();
				break;
			default:
				break;
			}
		} else if (group == 3) {
			switch (num) {
			case 0: // break
				if (retFlag == 1) {
					inter_breakFlag = 1;
					inter_execPos = nullptr;
					return;
				}
				// Outside any loop a break does nothing, and the block goes on with its next
				// command.
				if (*inter_nestLevel == 0)
					break;
				*inter_breakFromLevel = *inter_nestLevel;
				inter_breakFlag = 1;
				inter_execPos = nullptr;
				return;
			case 1:
				inter_loadSpriteContent();
				break;
			case 2:
				inter_copySprite();
				break;
			case 3:
				inter_fillRect();
				break;
			case 4:
				inter_drawLine();
				break;
			case 5:
				inter_strToLong();
				break;
			case 6:
				inter_invalidate();
				break;
			case 7:
				inter_setBackDeltas();
				break;
			case 8:
				inter_playSound();
				break;
			case 9:
				inter_stopSound();
				break;
			case 10:
				game_loadSound(-1);
				break;
			case 11:
				game_freeSoundSlot(-1);
				break;
			case 13:
				inter_playComposition();
				break;
			case 14:
				cmdMillion();
				break;
			case 15:
				inter_checkData();
				break;
			default:
				break;
			}
		} else if (group == 2) {
			switch (num) {
			case 0: // return
				// In a subroutine's own block clearing the position is enough to return. Deeper
				// blocks also raise the flag, which makes the blocks and loops around them stop
				// until the subroutine's block clears it.
				if (retFlag != 2)
					inter_breakFlag = 1;
				inter_execPos = nullptr;
				return;
			case 1:
				inter_storeTime();
				break;
			case 2:
				cmdSpeakerOn();
				break;
			case 3:
				snd_speakerOff();
				break;
			case 4:
				inter_putPixel();
				break;
			case 5:
				gob_interFunc();
				break;
			case 6:
				inter_createSprite();
				break;
			case 7:
				inter_freeSprite();
				break;
			default:
				break;
			}
		} else {
			switch (num) {
			case 1:
				inter_printText();
				break;
			case 2:
				inter_loadTot();
				break;
			case 3:
				inter_palLoad();
				break;
			case 4:
				inter_keyFunc();
				break;
			case 5:
				inter_capturePush();
				break;
			case 6:
				inter_capturePop();
				break;
			case 7:
				inter_animPalInit();
				break;
			case 14:
				inter_drawOperations();
				break;
			case 15:
				// Starts a new count within the same block, so a block can hold more commands than
				// one count byte can state. A new count of 0 ends the block at once, as the
				// counter then equals it.
				cmdCount = inter_fetch8();
				counter = 0;
				break;
			default:
				break;
			}
		}
		// Returns without clearing the position: it now points at the block inter_callSub has to
		// run next.
		if (leave)
			return;
		if (inter_breakFlag) {
			// A return ends at this block, so the flag is cleared. With a break level set the flag
			// stays up, because the loop that has to stop lies outside this subroutine.
			if (retFlag == 2 && *inter_breakFromLevel == -1)
				inter_breakFlag = 0;
			break;
		}
		if (counter == cmdCount)
			break;
	}
	inter_execPos = nullptr;
}

// Sets *ppExec to the block of the matching case, else to the default block, else to null, and
// moves the position behind the table. If the run is ended during a value, it returns in mid-table
// and *ppExec must not be used.
void inter_checkSwitchTable(byte **ppExec) {
	*ppExec = nullptr;
	bool notFound = true;
	const int32 value = (int32)var_read32(parse_parseVarIndex());
	while (true) {
		// The count of values is read as signed, so that the end mark, byte 0xFB, compares equal
		// to -5.
		const int8 len = (int8)inter_fetch8();
		if (len == -5)
			break;
		bool found = false;
		// The values after a match are evaluated as well, since that is what moves the position on
		// to the case's block. The search continues too, so if two cases match, the later one is
		// taken.
		for (int16 i = 0; i < len; i++) {
			inter_evalExpr(nullptr);
			if (inter_terminate)
				return;
			if (inter_resVal == value) {
				found = true;
				notFound = false;
			}
		}
		if (found)
			*ppExec = inter_execPos;
		skipBlock();
	}
	// A byte with high nibble 4 announces a default block. It must be stepped over even when a
	// case matched.
	if ((inter_peek8() >> 4) == 4) {
		inter_skip(1);
		if (notFound)
			*ppExec = inter_execPos;
		skipBlock();
	}
}

// The block comes first, then one byte, then the condition, so the body runs at least once.
void inter_repeatUntil() {
	if (gDebugLevel >= 4)
		debug(4, "inter_repeatUntil");
	CallGuard guard;
	(*inter_nestLevel)++;
	byte *blockPtr = inter_execPos;
	const int32 span = blockSpan();
	bool flag;
	do {
		countCommand();
		inter_execPos = blockPtr;
		inter_funcBlock(1);
		// The condition is evaluated after a break or return too: only reading it brings the
		// position behind the loop, where the script goes on.
		inter_execPos = blockPtr;
		inter_skip(span + 1);
		flag = inter_evalBoolResult();
	} while (!flag && !inter_breakFlag && !inter_terminate);
	(*inter_nestLevel)--;
	// A set level means that the break was meant for this loop and is now used up. A return leaves
	// the level at -1, so its flag survives and stops the enclosing blocks as well.
	if (*inter_breakFromLevel > -1) {
		inter_breakFlag = 0;
		*inter_breakFromLevel = -1;
	}
}

// The condition comes first and its block follows directly. After a round the position returns to
// the condition; when it is false, or on a break, the position moves behind the block.
void inter_whileDo() {
	if (gDebugLevel >= 4)
		debug(4, "inter_whileDo");
	CallGuard guard;
	(*inter_nestLevel)++;
	bool flag;
	do {
		countCommand();
		byte *savedIP = inter_execPos;
		flag = inter_evalBoolResult();
		if (inter_terminate)
			return;
		byte *blockPtr = inter_execPos;
		const int32 span = blockSpan();
		if (flag) {
			inter_funcBlock(1);
			inter_execPos = savedIP;
		} else {
			inter_skip(span);
		}
		if (inter_breakFlag || inter_terminate) {
			inter_execPos = blockPtr;
			inter_skip(span);
			break;
		}
	} while (flag);
	(*inter_nestLevel)--;
	if (*inter_breakFromLevel > -1) {
		inter_breakFlag = 0;
		*inter_breakFromLevel = -1;
	}
}

// Publishes input to the script: variable 0 the key, 1 zero, 2 and 3 the mouse position, 4 the
// buttons, 12 the time since the game started. Escape and the arrows get small codes of their own,
// other keys keep just their low byte if it is set (0x1E61 becomes 0x61), and a key with a zero
// low byte, such as 0x3B00, is passed whole.
void inter_storeKey(int16 key) {
	WRITE_VAR(12, util_getTimeKey() - game_startTimeKey);
	WRITE_VAR(2, (uint32)(int32)inter_mouseX);
	WRITE_VAR(3, (uint32)(int32)inter_mouseY);
	WRITE_VAR(4, (uint32)(int32)game_mouseButtons);
	WRITE_VAR(1, 0);
	if (key == 0x011B)
		key = 27;
	else if (key == 0x4800)
		key = 11;
	else if (key == 0x4B00)
		key = 8;
	else if (key == 0x4D00)
		key = 9;
	else if (key == 0x5000)
		key = 10;
	else if (key & 0xFF)
		key &= 0xFF;
	WRITE_VAR(0, (uint32)(int32)key);
	if (key != 0)
		util_clearKeyBuf();
}

// The operand selects the kind of input: 0 goes through the collision areas, 1 takes the current
// keys and mouse, 2 reports held keys as a bit mask, and other values are a delay, taken as
// unsigned.
void inter_keyFunc() {
	debug(4, "inter_keyFunc");
	const int16 flag = inter_load16();
	inter_animPalette();
	draw_blitInvalidated();
	if (flag == 0) {
		const int16 key = game_checkCollisions(0, 0, nullptr, nullptr);
		inter_storeKey(key);
		util_clearKeyBuf();
	} else if (flag == 1) {
		const int16 key = game_checkKeys(&inter_mouseX, &inter_mouseY, &game_mouseButtons, 0);
		inter_storeKey(key);
	} else if (flag == 2) {
		util_processInput();
		// The index in this table is the bit number the script sees, so the order must not change:
		// entries 0 and 2 held together give 5. The loop bound of 15 has to match the number of
		// entries.
		static const byte kScans[] = {0x48, 0x50, 0x4D, 0x4B, 0x1C, 0x39, 0x01, 0x1D,
		                              0x2A, 0x36, 0x38, 0x3B, 0x3C, 0x3D, 0x3E};
		uint32 mask = 0;
		for (int i = 0; i < 15; i++)
			if (util_keyState[kScans[i]])
				mask |= 1u << i;
		WRITE_VAR(0, mask);
		util_clearKeyBuf();
	} else {
		util_longDelay((uint16)flag);
	}
}

void inter_storeTime() {
	const time_t now = time(nullptr);
	struct tm t;
	localtime_r(&now, &t);
	WRITE_VAR(5, (uint32)(1900 + t.tm_year));
	// tm_mon counts from 0, so January is stored as 0, while the year is stored in full and the
	// day counts from 1.
	WRITE_VAR(6, (uint32)t.tm_mon);
	WRITE_VAR(7, 0);
	WRITE_VAR(8, (uint32)t.tm_mday);
	WRITE_VAR(9, (uint32)t.tm_hour);
	WRITE_VAR(10, (uint32)t.tm_min);
	WRITE_VAR(11, (uint32)t.tm_sec);
}

// Only notes the next TOT's name and ends the current run. A count byte of 128 or more means that
// the name comes from an expression; below that, it is the number of characters that follow in the
// script. "intro" becomes "intro.tot".
void inter_loadTot() {
	debug(4, "inter_loadTot");
	char name[kResStrSize + 8];
	const byte count = inter_fetch8();
	if (count >= 128) {
		inter_evalExpr(nullptr);
		snprintf(name, sizeof(name), "%s", inter_resStr);
	} else {
		for (byte i = 0; i < count; i++)
			name[i] = (char)inter_fetch8();
		name[count] = 0;
	}
	strcat(name, ".tot");
	if (strlen(name) > kTotNameSize - 1)
		error("inter_loadTot: %s: next TOT name \"%s\" is longer than %d characters", game_curTotFile, name,
		      kTotNameSize - 1);
	strcpy(game_totToLoad, name);
	inter_terminate = 1;
}

void inter_loadFont() {
	debug(4, "inter_loadFont");
	inter_evalExpr(nullptr);
	const int16 index = inter_load16();
	if (index < 0 || index > 3) {
		warning("%s: font slot %d outside 0 to 3, font %s not loaded", game_curTotFile, index, inter_resStr);
		return;
	}
	// The slot is set to null right after the release, so that the cursor call below cannot meet a
	// freed font.
	util_freeFont(draw_fonts[index]);
	draw_fonts[index] = nullptr;
	draw_animateCursor(4);
	// The open EXT file is closed while the font loads and opened again afterwards, so
	// game_extHandle may hold a different number from here on.
	const bool extOpen = game_extHandle >= 0;
	if (extOpen)
		data_closeData(game_extHandle);
	draw_fonts[index] = util_loadFont(inter_resStr);
	if (extOpen)
		game_extHandle = data_openData(game_curExtFile, 1);
}

void inter_freeFont() {
	const int16 index = inter_load16();
	if (index < 0 || index > 3) {
		warning("%s: font slot %d outside 0 to 3", game_curTotFile, index);
		return;
	}
	util_freeFont(draw_fonts[index]);
	draw_fonts[index] = nullptr;
}

bool inter_isPlainFileName(const char *name) {
	if (!name[0] || !strcmp(name, ".") || !strcmp(name, ".."))
		return false;
	// The cast matters for bytes from 0x80 up: as signed characters they would be negative and
	// count as control characters.
	for (const char *p = name; *p; p++)
		if (*p == '/' || *p == '\\' || *p == ':' || (byte)*p < 0x20)
			return false;
	return true;
}

void inter_readData() {
	debug(4, "inter_readData");
	inter_evalExpr(nullptr);
	const int32 dataVar = parse_parseVarIndex();
	int32 size = parse_parseValExpr();
	const int32 offset = parse_parseValExpr();
	const bool extOpen = game_extHandle >= 0;
	if (extOpen) {
		data_closeData(game_extHandle);
		game_extHandle = -1;
	}
	// Failure is assumed first, so each way out that does not complete the read leaves 1 in the
	// variable.
	WRITE_VAR(1, 1);
	const char *name = scriptFileName();
	const int16 handle = name ? data_openData(name, 1) : -1;
	if (handle >= 0) {
		draw_animateCursor(4);
		// Negative offsets count from the end of the file, with -1 as the end itself: -11 starts
		// 10 bytes before it.
		if (offset < 0)
			data_seekData(handle, offset + 1, 2);
		else
			data_seekData(handle, offset, 0);
		// A range cut at the block's end is read in part, but is no success.
		const int32 wanted = size;
		size = clampToVariables(dataVar, size);
		const int32 got = size > 0 ? data_readPieces(handle, inter_variables + dataVar, size) : 0;
		data_closeData(handle);
		if (got == size && size == wanted)
			WRITE_VAR(1, 0);
	}
	if (extOpen)
		game_extHandle = data_openData(game_curExtFile, 1);
}

void inter_writeData() {
	debug(4, "inter_writeData");
	inter_evalExpr(nullptr);
	const int32 dataVar = parse_parseVarIndex();
	int32 size = parse_parseValExpr();
	const int32 offset = parse_parseValExpr();
	WRITE_VAR(1, 1);
	const char *name = scriptFileName();
	if (!name)
		return;
	const int32 wanted = size;
	size = clampToVariables(dataVar, size);
	// No room at all in the variables block: the file is left untouched and the status stays 1.
	if (wanted > 0 && size == 0)
		return;

	// The file is patched, not replaced: the bytes around the range (other saved games in
	// the same file) are kept.
	std::vector<byte> contents;
	{
		Common::File in;
		if (in.open(name, Common::File::kFileReadMode, gameDir())) {
			const uint32 len = in.size();
			if (len != (uint32)-1 && len < 0x1000000) {
				contents.resize(len);
				if (len && in.read(contents.data(), len) != len)
					contents.resize(0);
			}
			in.close();
		}
	}
	// Offsets work as in inter_readData. With a 100-byte file, -1 appends at 100 and -11 starts at
	// 90. The sum is done in 64 bits so that it cannot overflow, and a start before the file
	// becomes 0.
	int64 pos = offset >= 0 ? (int64)offset : (int64)contents.size() + offset + 1;
	if (pos < 0)
		pos = 0;
	// A range past the end makes the file longer, with zeros in the gap: writing 20 bytes at 150
	// into a 100-byte file gives 170 bytes, of which 100 to 149 are zero.
	if ((uint64)pos + (uint64)size > contents.size())
		contents.resize((size_t)(pos + size), 0);
	if (size > 0)
		memcpy(contents.data() + pos, inter_variables + dataVar, (size_t)size);

	const int16 handle = data_openData(name, 2);
	if (handle < 0)
		return;
	Common::File *file = file_getHandle(handle);
	const uint32 written = contents.empty() ? 0 : file->write(contents.data(), (uint32)contents.size());
	// Flushed before the error test, so that a failure which shows only when buffered bytes go out
	// counts too.
	file->flush();
	const bool ok = written == contents.size() && !file->hasIoError();
	data_closeData(handle);
	// A save cut at the block's end must not pass for a whole one.
	if (ok && size == wanted)
		WRITE_VAR(1, 0);
}

// Tests whether a file can be opened for reading: the variable gets the handle number, or -1 for a
// missing or refused file. The handle is closed at once, so the script can use it only as a yes or
// no.
void inter_checkData() {
	debug(4, "data_cheackData");
	inter_evalExpr(nullptr);
	const int32 varOff = parse_parseVarIndex();
	const char *name = scriptFileName();
	const int16 handle = name ? data_openData(name, 1) : -1;
	var_write32(varOff, (uint32)(int32)handle);
	if (handle >= 0)
		data_closeData(handle);
}

// An empty name closes the current data file instead of opening one.
void inter_openDataFile() {
	inter_evalExpr(nullptr);
	if (inter_resStr[0])
		data_dataFileOpen(inter_resStr);
	else
		data_closeDataFile();
}

} // End of namespace Gob
