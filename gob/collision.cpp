// Collision areas, captures and input fields: the hot spots of a collisions block, the
// wait for a click, a key or a time-out, text input with its answer check, and the
// stack of saved screen rectangles.
#include "gob/collision.h"

#include "common/debug.h"
#include "gob/draw.h"
#include "gob/global.h"
#include "gob/inter.h"
#include "gob/parse.h"
#include "gob/mult.h"
#include "gob/cdrom.h"
#include "gob/collision.h"
#include "gob/draw.h"
#include "gob/drawcmd.h"
#include "gob/goblin.h"
#include "gob/sound.h"
#include "gob/video.h"
#include "gob/sound.h"
#include "gob/util.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace Gob {

// Keeps a table of screen areas and waits until the player or the clock picks one.
// game_collisionsBlock reads a script block into the table, waits through game_multiEdit if it has
// input fields and through game_checkCollisions if not, and sets the script to go on at the chosen
// area's leave block. A record is free when its left is -1, and lookups stop at the first free
// one, so the earlier of two overlapping areas wins. Script blocks run during a wait may hold
// collisions blocks themselves, hence the stack of saved areas. The mouse state and the active and
// last touched areas are shared globals.
Game_Collision *game_collStack[kCollStackSize];
int16 game_collStackElemSizes[kCollStackSize];
int16 game_collStackSize;
Common::Rect game_captureStack[kCaptureCount];
int16 game_captureCount;
int16 game_activeCollResId, game_activeCollIndex;
int16 game_mouseButtons;
int16 inter_mouseX, inter_mouseY;
int16 game_lastCollKey, game_lastCollId, game_lastCollAreaIndex;
byte game_handleMouse, game_forceHandleMouse, game_shouldPushColls;

namespace {

const int kMaxItems = kCollisionCount;

// The index is not checked, and the table must have been allocated.
Game_Collision &area(int16 index) { return game_collisionAreas[index]; }

// The low four bits are the kind: 0 reacts to the pointer, 1 to pointer and click, 2 to a click, 3
// to 10 are input fields. Bits 4 and 5 hold the button, and the high byte hides the area from the
// mouse.
int16 type(const Game_Collision &c) { return c.flags & 0x0F; }

bool isInputType(int16 t) { return t >= 3 && t <= 10; }

// Runs a script block of the TOT and comes back to where the script was.
void runBlock(int16 offset) {
	if (offset == 0)
		return;
	// The block moves the shared script position, so the caller's place has to be kept across it.
	byte *saved = inter_execPos;
	inter_setPos((uint16)offset);
	inter_funcBlock(0);
	inter_execPos = saved;
}

// As runBlock, with the areas saved first; a block that saved more sets them back.
void runPushed(int16 offset) {
	const int16 depth = game_collStackSize;
	// This is just a request: game_collisionsBlock sees the flag and pushes the table before it
	// adds its own areas.
	game_shouldPushColls = 1;
	runBlock(offset);
	if (game_collStackSize != depth)
		game_popCollisions();
	game_shouldPushColls = 0;
}

// The record of area number n (from 1) among the records of a block.
int16 blockArea(int16 n) {
	int16 seen = 0;
	for (int16 i = 0; i < kCollisionCount && area(i).left != -1; i++) {
		// Areas without the top bit in their id were not numbered by a collisions block and do not
		// count. A number of 0 finds nothing.
		if (!(area(i).id & 0x8000))
			continue;
		if (++seen == n)
			return i;
	}
	return -1;
}

// Steps over a script block without running it. The length sits two bytes into the block and the
// next one starts at length + 2, so a length of 10 moves on by 12. It is read as unsigned, so
// large blocks do not send the script backwards.
void blockSkip() {
	const int32 at = inter_offset();
	inter_skip(2);
	const int32 len = (uint16)inter_load16();
	inter_setPos(at);
	inter_skip(len + 2);
}

void setPointerVars() {
	// Going through int32 keeps the sign, so a negative coordinate is still negative in the 32-bit
	// variable.
	WRITE_VAR(2, (uint32)(int32)inter_mouseX);
	WRITE_VAR(3, (uint32)(int32)inter_mouseY);
	WRITE_VAR(4, (uint32)(int32)game_mouseButtons);
}

FontDesc *fieldFont(int16 index) {
	if (index < 0 || index >= kFontSlots || !draw_fonts[index])
		return nullptr;
	return draw_fonts[index];
}

void fillBack(int16 x, int16 y, int16 w, int16 h, int16 color) {
	draw_destSurface = kBackSurface;
	draw_destSpriteX = x;
	draw_destSpriteY = y;
	draw_spriteRight = w;
	draw_spriteBottom = h;
	draw_backColor = color;
	draw_spriteOperation(DRAW_FILLRECT);
}

void printBack(int16 x, int16 y, const char *text, int16 fontIndex, int16 color) {
	draw_destSurface = kBackSurface;
	draw_destSpriteX = x;
	draw_destSpriteY = y;
	draw_fontIndex = fontIndex;
	draw_frontColor = color;
	draw_transparency = 1;
	draw_textToPrint = text;
	draw_spriteOperation(DRAW_PRINTTEXT);
	// The text is often a local buffer of the caller, so the shared pointer must not outlive this
	// call.
	draw_textToPrint = nullptr;
}

// F1 to F10 as the scripts see them.
bool isFunctionKey(int16 key) { return key >= 0x3B00 && key <= 0x4400 && (key & 0xFF) == 0; }

// Keys of the top row's digits (scan codes 2 to 11) become their digits.
int16 digitKey(int16 key) {
	const int16 low = key & 0xFF, high = (key >> 8) & 0xFF;
	// Some keyboard layouts put other characters on the digit keys. Scan code 3 with character
	// 0x82 becomes 0x0332, the digit 2, and scan code 11 becomes 0. Keys whose low byte is below
	// 0x20 pass unchanged.
	if (low >= 0x20 && high >= 2 && high <= 11)
		return (int16)((key & 0xFF00) | (0x30 + (high - 1) % 10));
	return key;
}

} // End of anonymous namespace

void collision_reset() {
	for (int i = 0; i < kCollStackSize; i++) {
		free(game_collStack[i]);
		game_collStack[i] = nullptr;
		game_collStackElemSizes[i] = 0;
	}
	game_collStackSize = 0;
	for (Common::Rect &r : game_captureStack)
		r = Common::Rect();
	game_captureCount = 0;
	game_activeCollResId = game_activeCollIndex = 0;
	game_mouseButtons = inter_mouseX = inter_mouseY = 0;
	game_lastCollKey = game_lastCollId = game_lastCollAreaIndex = 0;
	game_handleMouse = game_forceHandleMouse = game_shouldPushColls = 0;
}

void game_clearCollisions() {
	if (!game_collisionAreas)
		return;
	for (int16 i = 0; i < kCollisionCount; i++) {
		area(i).id = 0;
		area(i).left = -1;
	}
}

// Takes the first free record and returns its index; a full table is fatal. left must not be -1,
// as that would leave the record marked free.
int16 game_addNewCollision(int16 id, int16 left, int16 top, int16 right, int16 bottom, int16 flags, int16 key,
                           int16 funcEnter, int16 funcLeave) {
	debug(5, "game_addNewCollision");
	debug(5, "id = %x", (uint16)id);
	debug(5, "left = %d, top = %d, right = %d, bottom = %d", left, top, right, bottom);
	debug(5, "flags = %x, key = %x", (uint16)flags, (uint16)key);
	debug(5, "funcEnter = %d, funcLeave = %d", funcEnter, funcLeave);
	for (int16 i = 0; i < kCollisionCount; i++) {
		Game_Collision &c = area(i);
		if (c.left != -1)
			continue;
		c.id = id;
		c.left = left;
		c.top = top;
		c.right = right;
		c.bottom = bottom;
		c.flags = flags;
		c.key = key;
		c.funcEnter = funcEnter;
		c.funcLeave = funcLeave;
		return i;
	}
	error("game_addNewCollision: Collision array full!\n");
}

void game_freeCollision(int16 id) {
	for (int16 i = 0; i < kCollisionCount; i++)
		if (area(i).id == id)
			area(i).left = -1;
}

// Moves areas from the table to a new stack entry, in table order: all of them, or just those of
// collisions blocks when all is 0.
void game_pushCollisions(char all) {
	debug(4, "game_pushCollisions");
	if (game_collStackSize >= kCollStackSize)
		error("game_pushCollisions: %s: a fourth set of collision areas", game_curTotFile);
	int16 size = 0;
	for (int16 i = 0; i < kCollisionCount && area(i).left != -1; i++)
		if (all || (area(i).id & 0x8000))
			size++;
	// An empty set still gets an entry, so that each push has its pop.
	Game_Collision *saved = (Game_Collision *)malloc(sizeof(Game_Collision) * (size ? size : 1));
	if (!saved)
		error("game_pushCollisions: Out of memory");
	int16 n = 0;
	for (int16 i = 0; i < kCollisionCount && area(i).left != -1; i++) {
		if (!(all || (area(i).id & 0x8000)))
			continue;
		saved[n++] = area(i);
		// Freeing this record does not end the loop, which next tests the record after it.
		area(i).left = -1;
	}
	game_collStack[game_collStackSize] = saved;
	game_collStackElemSizes[game_collStackSize] = size;
	game_collStackSize++;
}

void game_popCollisions() {
	debug(4, "game_popCollision");
	if (game_collStackSize <= 0)
		return;
	game_collStackSize--;
	Game_Collision *saved = game_collStack[game_collStackSize];
	const int16 size = game_collStackElemSizes[game_collStackSize];
	int16 first = 0;
	while (first < kCollisionCount && area(first).left != -1)
		first++;
	// The saved records go into free records from the first free one on; they must not
	// cover records in use nor pass the table.
	int16 at = first;
	// With records 0 and 2 in use, three saved areas go to 1, 3 and 4.
	for (int16 n = 0; n < size; n++) {
		while (at < kCollisionCount && area(at).left != -1)
			at++;
		if (at >= kCollisionCount) {
			free(saved);
			// Cleared before the error so that collision_reset does not free the set again.
			game_collStack[game_collStackSize] = nullptr;
			error("game_popCollisions: %s: %d saved collision areas do not fit the table", game_curTotFile, size);
		}
		area(at++) = saved[n];
	}
	free(saved);
	game_collStack[game_collStackSize] = nullptr;
	game_collStackElemSizes[game_collStackSize] = 0;
}

// Finds the first area under the pointer and returns its key. With all set it looks for areas that
// react to the pointer, otherwise for those that react to the current button. An area can have key
// 0, so callers that need to know about a hit must look at resId too.
int16 game_checkMousePoint(int16 all, int16 *resId, int16 *resIndex) {
	if (resId)
		*resId = 0;
	if (resIndex)
		*resIndex = 0;
	for (int16 i = 0; game_collisionAreas && i < kCollisionCount && area(i).left != -1; i++) {
		const Game_Collision &c = area(i);
		if (c.flags & 0xFF00)
			continue;
		// All four edges belong to the area, which fits right being stored as left + width - 1.
		if (inter_mouseX < c.left || inter_mouseX > c.right || inter_mouseY < c.top || inter_mouseY > c.bottom)
			continue;
		const int16 t = type(c);
		if (all) {
			if (t > 1)
				continue;
		} else {
			// Button field 0 wants button state 1, field 1 wants state 2, and field 2 takes
			// either.
			const int16 button = (c.flags >> 4) & 3;
			if ((t != 1 && t != 2) || (button != game_mouseButtons - 1 && button != 2))
				continue;
		}
		if (resId)
			*resId = c.id;
		if (resIndex)
			*resIndex = i;
		return c.key;
	}
	// A click beside the areas with a button state other than 1 acts as if the key 0x011B had been
	// pressed.
	if (all == 0 && game_mouseButtons != 1)
		return 0x011B;
	return 0;
}

int16 game_checkKeys(int16 *pMouseX, int16 *pMouseY, int16 *pButtons, char handleMouse) {
	util_processInput();
	// While VAR(58) is set, each call also plays one frame of an animation, so it keeps moving
	// during waits. VAR(57) is its first frame and VAR(58) its length: 10 and 4 repeat frames 10
	// to 13.
	if (VAR(58) != 0) {
		if (mult_checkKeysFrame == (int16)(VAR(58) - 1))
			mult_checkKeysFrame = 0;
		else
			mult_checkKeysFrame++;
		const int16 frame = (int16)(VAR(57) + mult_checkKeysFrame);
		mult_playMult(frame, frame, 1, handleMouse);
	}
	if (snd_soundEndTimeKey != 0 && util_getTimeKey() >= snd_soundEndTimeKey) {
		snd_stopSound(snd_soundStopVal);
		snd_soundEndTimeKey = 0;
	}
	if (useMouse == 0)
		error("game_checkKeys: Can't work without mouse!");
	util_getMouseState(pMouseX, pMouseY, pButtons);
	// Both buttons together count as none.
	if (*pButtons == 3)
		*pButtons = 0;
	return util_checkKey();
}

// Waits for a key or a click. The sign of deltaTime picks the manner: below -1 it is a time-out in
// ms, -1 makes one pass without reading input, 0 waits without limit, and a positive value is the
// pause after a click. Returns the key, or 0 on a time-out or when the script ends; a clicked area
// is given in pResId and pResIndex.
int16 game_checkCollisions(char handleMouse, int16 deltaTime, int16 *pResId, int16 *pResIndex) {
	int16 localId = 0, localIndex = 0;
	int16 *resId = pResId ? pResId : &localId;
	int16 *resIndex = pResIndex ? pResIndex : &localIndex;
	// Time-outs below -1 keep the last touched area from the call before, so repeated short waits
	// do not run its enter block each time.
	if (deltaTime >= -1) {
		game_lastCollKey = 0;
		game_lastCollAreaIndex = 0;
		game_lastCollId = 0;
	}
	*resId = 0;
	// The pointer may already rest on an area when the wait begins, so its enter block is run
	// without waiting for a move.
	if (draw_cursorIndex == -1 && handleMouse != 0 && game_lastCollKey == 0) {
		game_lastCollKey = game_checkMousePoint(1, &game_lastCollId, &game_lastCollAreaIndex);
		if (game_lastCollKey != 0 && (game_lastCollId & 0x8000))
			runBlock(area(game_lastCollAreaIndex).funcEnter);
	}
	if (handleMouse)
		draw_animateCursor(-1);
	const uint32 start = util_getTimeKey();
	while (true) {
		if (inter_terminate) {
			if (handleMouse)
				draw_blitCursor();
			return 0;
		}
		if (!draw_noInvalidated) {
			if (handleMouse == 0)
				draw_blitInvalidated();
			else
				draw_animateCursor(-1);
		}
		if (deltaTime < 0 && (deltaTime == -1 || util_getTimeKey() - start > (uint32)-deltaTime)) {
			*resId = 0;
			*resIndex = 0;
			return 0;
		}
		int16 key = game_checkKeys(&inter_mouseX, &inter_mouseY, &game_mouseButtons, handleMouse);
		// When the mouse does not work the areas, a click counts as key 3, after its release so
		// that it is not seen twice.
		if (handleMouse == 0 && game_mouseButtons != 0) {
			util_waitMouseRelease(0);
			key = 3;
		}
		if (key != 0) {
			if (handleMouse == 1)
				draw_blitCursor();
			*resId = 0;
			*resIndex = 0;
			// The touched area gets its leave block before the wait ends, and clearing the key
			// keeps it from being run again.
			if (game_lastCollKey != 0)
				runBlock(area(game_lastCollAreaIndex).funcLeave);
			game_lastCollKey = 0;
			return key;
		}
		if (handleMouse != 0) {
			if (game_mouseButtons != 0) {
				draw_animateCursor(2);
				// Without a pause time, waiting for the release makes one press count once. With
				// one, a button held down can act again on the next call.
				if (deltaTime <= 0) {
					if (handleMouse == 1)
						util_waitMouseRelease(1);
				} else {
					util_delay(deltaTime);
				}
				draw_animateCursor(-1);
				key = game_checkMousePoint(0, resId, resIndex);
				if (key != 0 || *resId != 0) {
					if (handleMouse == 1 && (deltaTime <= 0 || game_mouseButtons == 0))
						draw_blitCursor();
					if (game_lastCollKey != 0)
						runBlock(area(game_lastCollAreaIndex).funcLeave);
					game_lastCollKey = 0;
					return key;
				}
				// The click hit nothing, so the area under the pointer is left and looked up
				// afresh, and its enter block may run again.
				if (game_lastCollKey != 0)
					runBlock(area(game_lastCollAreaIndex).funcLeave);
				game_lastCollKey = game_checkMousePoint(1, &game_lastCollId, &game_lastCollAreaIndex);
				if (game_lastCollKey != 0 && (game_lastCollId & 0x8000))
					runBlock(area(game_lastCollAreaIndex).funcEnter);
			} else if (draw_cursorX != inter_mouseX || draw_cursorY != inter_mouseY) {
				const int16 oldIndex = game_lastCollAreaIndex, oldId = game_lastCollId;
				int16 newId = 0, newIndex = 0;
				key = game_checkMousePoint(1, &newId, &newIndex);
				// Keys are compared, not ids: moving between two areas with the same key runs
				// neither block.
				if (key != game_lastCollKey) {
					if (game_lastCollKey != 0 && (oldId & 0x8000))
						runBlock(area(oldIndex).funcLeave);
					game_lastCollKey = key;
					game_lastCollId = newId;
					game_lastCollAreaIndex = newIndex;
					if (game_lastCollKey != 0 && (game_lastCollId & 0x8000))
						runBlock(area(game_lastCollAreaIndex).funcEnter);
				}
			}
		}
		if (handleMouse)
			draw_animateCursor(-1);
		util_delay(10);
		snd_loopSounds();
	}
}

// Edits str in place until something ends it. Enter, function keys, up and down are returned as
// they are, and moving past either end of the text returns up or down. 0 means a click on an area,
// a time-out, a missing font or the end of the script; game_activeCollResId tells a click from the
// rest. totTime is the time left and is counted down for the caller.
int16 game_inputArea(int16 xPos, int16 yPos, int16 width, int16 height, int16 backColor, int16 frontColor, char *str,
                     int16 strSize, int16 fontIndex, char inpType, int16 *totTime) {
	bool handleMouse = game_handleMouse != 0 && (useMouse != 0 || game_forceHandleMouse != 0);
	FontDesc *font = fieldFont(fontIndex);
	if (!font || font->charWidth <= 0) {
		// A font freed while the field waits: nothing to edit, and time still passes.
		warning("game_inputArea: %s: input field with no font in slot %d", game_curTotFile, fontIndex);
		util_delay(10);
		return 0;
	}
	const int16 charWidth = font->charWidth;
	int16 pos = (int16)strlen(str);
	// The field's width in characters: 80 pixels with a font 8 wide hold 10.
	const int16 editSize = width / charWidth;
	int16 key = 0;
	while (true) {
		// Redraw: the text and one space, or the text alone when that would not fit.
		char shown[kResStrSize + 2];
		snprintf(shown, sizeof(shown), "%s", str);
		if ((int16)strlen(shown) < editSize)
			strcat(shown, " ");
		fillBack(xPos, yPos, (int16)(charWidth * editSize), height, backColor);
		printBack(xPos, (int16)(yPos + (height - 8) / 2), shown, fontIndex, frontColor);
		// In a full field the cursor stands on the last character, as there is no cell after it.
		if (pos == editSize)
			pos = (int16)(editSize - 1);
		if (pos < 0)
			pos = 0;
		char cursorChar[2] = {pos < (int16)strlen(shown) ? shown[pos] : ' ', 0};

		bool first = true;
		key = 0;
		while (true) {
			fillBack((int16)(xPos + pos * charWidth), (int16)(yPos + height - 1), charWidth, 1, frontColor);
			if (first) {
				// One pass with -1 makes the mouse forget its last area; the waits below then keep
				// it from one blink to the next.
				game_checkCollisions(handleMouse, -1, &game_activeCollResId, &game_activeCollIndex);
				first = false;
			}
			key = game_checkCollisions(handleMouse, -300, &game_activeCollResId, &game_activeCollIndex);
			// Each half of the blink costs a full 300, even if a key cut it short. A limit of 1000
			// therefore runs out at the fourth wait, and 0 means no limit.
			if (*totTime > 0) {
				*totTime -= 300;
				if (*totTime <= 1) {
					*totTime = 0;
					game_activeCollResId = 0;
					return 0;
				}
			}
			fillBack((int16)(xPos + pos * charWidth), (int16)(yPos + height - 1), charWidth, 1, backColor);
			// Wiping the cursor line also wipes the bottom row of the character, so it is printed
			// again.
			printBack((int16)(xPos + pos * charWidth), (int16)(yPos + (height - 8) / 2), cursorChar, fontIndex,
			          frontColor);
			if (key != 0 || game_activeCollResId != 0 || inter_terminate)
				break;
			key = game_checkCollisions(handleMouse, -300, &game_activeCollResId, &game_activeCollIndex);
			if (*totTime > 0) {
				*totTime -= 300;
				if (*totTime <= 1) {
					*totTime = 0;
					game_activeCollResId = 0;
					return 0;
				}
			}
			if (key != 0 || game_activeCollResId != 0 || inter_terminate)
				break;
		}
		if (game_activeCollResId != 0 || inter_terminate)
			return 0;

		const int16 len = (int16)strlen(str);
		if (key == kKeyEnter || isFunctionKey(key) || key == kKeyUp || key == kKeyDown)
			return key;
		switch ((uint16)key) {
		case 0x0E08:
			if (pos > 0) {
				util_cutFromStr(str, (int16)(pos - 1), 1);
				// At the start of the text there is nothing before the cursor, so the character
				// under it goes instead.
				pos--;
			} else if (pos < len) {
				util_cutFromStr(str, pos, 1);
			}
			break;
		case 0x5300:
			if (pos < len)
				util_cutFromStr(str, pos, 1);
			break;
		case 0x011B:
			if (useMouse == 0) {
				game_forceHandleMouse = game_forceHandleMouse == 0 ? 1 : 0;
				handleMouse = game_handleMouse != 0 && (useMouse != 0 || game_forceHandleMouse != 0);
			}
			break;
		case 0x4B00:
			// These two codes make game_multiEdit go to the field before or after this one.
			if (pos == 0)
				return 0x4800;
			pos--;
			break;
		case 0x4D00:
			if (pos >= len || pos >= editSize - 1)
				return 0x5000;
			pos++;
			break;
		default: {
			int16 k = key;
			if (inpType == 9 || inpType == 10) {
				k = digitKey(k);
				static const char kAccepted[] = "0123456789-.,+ ";
				static const char kStored[] = "0123456789-,,+ ";
				const byte c = (byte)(k & 0xFF);
				// strchr would also find the terminating zero, so a key without a character is
				// turned away first. A point is stored as a comma.
				const char *at = c ? strchr(kAccepted, (char)c) : nullptr;
				if (!at)
					break;
				k = (int16)((k & 0xFF00) | (byte)kStored[at - kAccepted]);
			}
			byte c = (byte)(k & 0xFF);
			if (c < 0x20)
				break;
			int16 curLen = len;
			// A full field gives up its last character to make room. With ten cells all filled and
			// the cursor on the tenth, typing replaces that character.
			if (curLen >= editSize || curLen >= strSize - 1) {
				if (curLen == 0)
					break;
				str[curLen - 1] = 0;
				curLen--;
			}
			if (c >= 'a' && c <= 'z')
				c = (byte)(c - 'a' + 'A');
			if (pos > curLen)
				pos = curLen;
			const char ins[2] = {(char)c, 0};
			util_insertStr(ins, str, pos, strSize);
			pos++;
			break;
		}
		}
	}
}

// Edits the input fields of the table in turn, starting at *pCurPos. inpDesc[k] must describe the
// k-th input field in table order. Returns the key that ended the editing, or 0 for a time-out or
// a click on an area that is not a field; in the second case the active area stays set.
int16 game_multiEdit(int16 time, int16 inputCount, int16 *pCurPos, Game_InputDesc *inpDesc) {
	// The input fields in record order.
	int16 fields[kMaxInputFields];
	int16 found = 0;
	for (int16 i = 0; i < kCollisionCount && area(i).left != -1 && found < kMaxInputFields; i++)
		if ((area(i).id & 0x8000) && isInputType(type(area(i))))
			fields[found++] = i;
	if (found < inputCount)
		inputCount = found;

	for (int16 k = 0; k < inputCount; k++) {
		const Game_Collision &c = area(fields[k]);
		fillBack(c.left, c.top, (int16)(c.right - c.left + 1), (int16)(c.bottom - c.top + 1), inpDesc[k].backColor);
		char text[kResStrSize];
		var_readStr(c.key, text);
		printBack(c.left, (int16)(c.top + (c.bottom - c.top - 7) / 2), text, inpDesc[k].fontIndex,
		          inpDesc[k].frontColor);
	}
	// Variable 17 takes the result of the answer check and those from 18 on one result per field,
	// so old results must go first.
	for (int i = 17; i <= 56; i++)
		WRITE_VAR(i, 0);

	while (true) {
		if (*pCurPos < 0 || *pCurPos >= inputCount)
			error("found != -1");
		const int16 index = fields[*pCurPos];
		const Game_Collision &c = area(index);
		char text[kResStrSize];
		var_readStr(c.key, text);
		// The field's string is edited in a copy that fits its variables.
		int16 size = (int16)(var_room(c.key) < kResStrSize ? var_room(c.key) : (uint32)kResStrSize);
		if (size < 1) {
			warning("game_multiEdit: %s: input field string at variable byte %d lies outside the variables",
			        game_curTotFile, c.key);
			size = 1;
		}
		// Cut before editing, so that writing the string back cannot pass its room: 5 bytes leave
		// 4 characters and the zero.
		text[size - 1] = 0;
		const Game_InputDesc &desc = inpDesc[*pCurPos];
		const int16 key = game_inputArea(c.left, c.top, (int16)(c.right - c.left + 1), (int16)(c.bottom - c.top + 1),
		                                 desc.backColor, desc.frontColor, text, size, desc.fontIndex,
		                                 (char)type(c), &time);
		// Written back whatever ended the editing, so a click or a time-out keeps what was typed.
		// The time left carries over to the next field.
		var_writeStr(c.key, text);
		if (inter_terminate)
			return 0;
		if (isFunctionKey(key))
			return key;
		switch ((uint16)key) {
		case 0: {
			if (game_activeCollResId == 0)
				return 0;
			int16 k = -1;
			// A click on another input field just moves the editing there. It is then cleared as
			// the active area, since the caller would take it for the player's choice.
			for (int16 f = 0; f < inputCount; f++)
				if (fields[f] == game_activeCollIndex)
					k = f;
			if (k == -1)
				return 0;
			*pCurPos = k;
			game_activeCollResId = 0;
			break;
		}
		case 0x1C0D:
			// Enter ends a lone field, but among several it goes on to the next and from the last
			// to the first.
			if (inputCount == 1)
				return key;
			*pCurPos = (int16)((*pCurPos + 1) % inputCount);
			break;
		case 0x4800:
			if (*pCurPos > 0)
				(*pCurPos)--;
			break;
		case 0x5000:
			if (*pCurPos < inputCount - 1)
				(*pCurPos)++;
			break;
		default:
			break;
		}
	}
}

// Runs one collisions block of the script: reads its areas, waits for a choice, checks typed
// answers if the choice asks for it, and leaves the script position at the chosen leave block.
// Areas that have no leave block are served inside the loop, and the wait goes on.
void game_collisionsBlock() {
	if (game_shouldPushColls)
		game_pushCollisions(1);
	const int32 blockAt = inter_offset();
	inter_skip(1);
	const byte count = inter_fetch8();
	game_handleMouse = inter_fetch8();
	const byte time = inter_fetch8();
	const byte emptyArea = inter_fetch8();
	const byte leaveArea = inter_fetch8();
	const byte timeArea = inter_fetch8();
	inter_skip(1);
	// The time counts in units of 10 ms when a leave or time area is named, otherwise in seconds:
	// 5 gives 50 or 5000 ms.
	int16 deltaTime = (int16)(leaveArea != 0 || timeArea != 0 ? time * 10 : time * 1000);
	if (count > kMaxItems)
		error("game_collisionsBlock: %s: block at offset %d has %d items", game_curTotFile, blockAt, count);

	int16 validIndex = -1;
	WRITE_VAR(16, 0);
	// The value variable 16 gets when an item is chosen, by item number.
	int16 results[kMaxItems];
	memset(results, 0, sizeof(results));
	Game_InputDesc inputs[kMaxInputFields];
	int16 inputCount = 0;

	for (int16 item = 0; item < count; item++) {
		byte cmd = inter_fetch8();
		int16 flagsHigh = 0;
		// Bit 0x40 announces one more byte for the high half of the flags. When that byte is not 0
		// the mouse passes the area over, but its key still chooses it.
		if (cmd & 0x40) {
			cmd -= 0x40;
			flagsHigh = (int16)(inter_fetch8() << 8);
		}
		int16 left, top, width, height;
		// Bit 0x80 means that the position and size are expressions, worked out now.
		if (cmd & 0x80) {
			left = parse_parseValExpr();
			top = parse_parseValExpr();
			width = parse_parseValExpr();
			height = parse_parseValExpr();
		} else {
			left = inter_load16();
			top = inter_load16();
			width = inter_load16();
			height = inter_load16();
		}
		cmd &= 0x7F;
		debug(4, "game_collisionsBlock(%d)", cmd);
		// The top bit marks the areas of a collisions block and the rest is the item number, so
		// item 3 is 0x8003.
		const int16 id = (int16)(0x8000 + item);
		const int16 right = (int16)(left + width - 1), bottom = (int16)(top + height - 1);
		switch (cmd) {
		case 0: {
			inter_skip(6);
			const int16 enter = (int16)inter_offset();
			blockSkip();
			const int16 leave = (int16)inter_offset();
			blockSkip();
			// The key is made up from the item number, so that game_checkCollisions notices a move
			// from one such area to another.
			game_addNewCollision(id, left, top, right, bottom, (int16)(0 | flagsHigh), (int16)(0xA000 + item), enter,
			                     leave);
			break;
		}
		case 1: {
			int16 key = inter_load16();
			results[item] = inter_load16();
			const int16 buttons = inter_load16();
			const int16 enter = (int16)inter_offset();
			blockSkip();
			const int16 leave = (int16)inter_offset();
			blockSkip();
			if (key == 0)
				key = (int16)(0xA000 + item);
			// The button goes to bits 4 and 5: button 2 gives flags 0x21.
			game_addNewCollision(id, left, top, right, bottom, (int16)((1 + (buttons & 3) * 16) | flagsHigh), key,
			                     enter, leave);
			break;
		}
		case 2:
		case 20:
		case 21: {
			const int16 key = inter_load16();
			results[item] = inter_load16();
			const int16 buttons = inter_load16();
			const int16 func = (int16)inter_offset();
			blockSkip();
			// Item 20 is the one that has the typed answers checked. Item 21 stores its block as
			// the enter block, so choosing it does not end the wait, while 2 and 20 end it.
			if (cmd == 20)
				validIndex = item;
			game_addNewCollision(id, left, top, right, bottom, (int16)((2 + (buttons & 3) * 16) | flagsHigh), key,
			                     cmd == 21 ? func : 0, cmd == 21 ? 0 : func);
			break;
		}
		case 3:
		case 4:
		case 5:
		case 6:
		case 7:
		case 8:
		case 9:
		case 10: {
			util_clearKeyBuf();
			const int32 varOff = parse_parseVarIndex();
			Game_InputDesc desc = {};
			desc.fontIndex = inter_load16();
			desc.backColor = inter_fetch8();
			desc.frontColor = inter_fetch8();
			if (cmd >= 5 && cmd <= 8) {
				desc.answersSize = (uint16)inter_load16();
				// The answers stay in the script's own data; just their place and length are kept.
				desc.answers = inter_execPos;
				inter_skip(desc.answersSize);
			}
			int16 func = 0;
			if (!(cmd & 1)) {
				func = (int16)inter_offset();
				blockSkip();
			}
			// Tested after the whole item has been read, so a field left out does not throw off
			// the items that follow.
			if (left == -1)
				break;
			FontDesc *font = fieldFont(desc.fontIndex);
			if (!font || font->charWidth <= 0) {
				warning("game_collisionsBlock: %s: input field %d has no font in slot %d; left out", game_curTotFile,
				        item, desc.fontIndex);
				break;
			}
			if (inputCount >= kMaxInputFields)
				error("game_collisionsBlock: %s: block at offset %d has more than %d input fields", game_curTotFile,
				      blockAt, kMaxInputFields);
			// The width of a field counts characters: left 10 and width 12 with a font 8 wide end
			// at 105. Its key is the place of the string among the variables.
			const int16 fieldRight = (int16)(left + width * font->charWidth - 1);
			game_addNewCollision(id, left, top, fieldRight, bottom, cmd, (int16)varOff, 0, func);
			inputs[inputCount++] = desc;
			break;
		}
		default:
			break;
		}
	}

	game_forceHandleMouse = 0;
	util_clearKeyBuf();
	int16 curEdit = 0;
	game_activeCollResId = 0;
	game_activeCollIndex = 0;
	while (!inter_terminate) {
		int16 key;
		if (inputCount != 0) {
			key = game_multiEdit(deltaTime, inputCount, &curEdit, inputs);
			// Enter in a lone field chooses the first field of an even kind, the kinds that carry
			// a leave block, and has the answers checked.
			if (key == 0x1C0D) {
				for (int16 i = 0; i < kCollisionCount && area(i).left != -1; i++) {
					const Game_Collision &c = area(i);
					if ((c.id & 0x8000) && !(type(c) & 1) && type(c) > 2) {
						game_activeCollResId = c.id;
						game_activeCollIndex = i;
						validIndex = (int16)(c.id & 0x7FFF);
						break;
					}
				}
				break;
			}
		} else {
			key = game_checkCollisions(game_handleMouse, (int16)-deltaTime, &game_activeCollResId,
			                           &game_activeCollIndex);
		}
		key = digitKey(key);

		if (game_activeCollResId == 0 && key != 0) {
			// Exact keys go first, with 0x7FFF taking any key, so they win over the looser second
			// pass. That one compares just the character and ignores case: key 0x1E61 fits an area
			// with key 0x41.
			for (int16 i = 0; i < kCollisionCount && area(i).left != -1 && game_activeCollResId == 0; i++) {
				const Game_Collision &c = area(i);
				if ((c.id & 0x8000) && (c.key == key || c.key == 0x7FFF)) {
					game_activeCollResId = c.id;
					game_activeCollIndex = i;
				}
			}
			for (int16 i = 0; i < kCollisionCount && area(i).left != -1 && game_activeCollResId == 0; i++) {
				const Game_Collision &c = area(i);
				if ((c.id & 0x8000) && c.key != 0 && (c.key & 0xFF00) == 0 &&
				    toupper(c.key & 0xFF) == toupper(key & 0xFF)) {
					game_activeCollResId = c.id;
					game_activeCollIndex = i;
				}
			}
		}

		if (game_activeCollResId == 0 && key == 0) {
			if (time == 0 || VAR(16) != 0) {
				if (emptyArea != 0) {
					const int16 i = blockArea(emptyArea);
					if (i >= 0) {
						game_activeCollResId = area(i).id;
						game_activeCollIndex = i;
					}
				}
			} else if (leaveArea != 0) {
				const int16 i = blockArea(leaveArea);
				if (i >= 0) {
					setPointerVars();
					WRITE_VAR(16, (uint32)(int32)results[area(i).id & 0x7FFF]);
					const uint32 started = util_getTimeKey();
					if (area(i).funcLeave != 0)
						runPushed(area(i).funcLeave);
					const int32 spent = (int32)(util_getTimeKey() - started);
					const int32 wait = time * 10 - spent;
					// The block's own running time comes off the next wait, so it starts at an
					// even pace: time 20 and 50 ms spent leave 150. Less than 2 will not do, as 0
					// would wait without limit and 1 would become -1, a pass that reads no input.
					deltaTime = (int16)(wait < 2 ? 2 : (wait > 32767 ? 32767 : wait));
					// The block decides through variable 16 whether the wait is over.
					if (VAR(16) != 0) {
						game_activeCollResId = area(i).id;
						game_activeCollIndex = i;
					}
				}
			} else {
				const int16 i = timeArea != 0 ? blockArea(timeArea) : blockArea(1);
				if (i >= 0) {
					game_activeCollResId = area(i).id;
					game_activeCollIndex = i;
				}
			}
		}

		// Without a leave block there is nowhere for the script to go on, so the enter block is
		// run, the choice is dropped and the loop waits again.
		if (game_activeCollResId != 0 && area(game_activeCollIndex).funcLeave == 0) {
			setPointerVars();
			WRITE_VAR(16, (uint32)(int32)results[game_activeCollResId & 0x7FFF]);
			if (area(game_activeCollIndex).funcEnter != 0)
				runPushed(area(game_activeCollIndex).funcEnter);
			WRITE_VAR(16, 0);
			game_activeCollResId = 0;
		}
		if (game_activeCollResId != 0)
			break;
	}

	if (game_activeCollResId != 0 && (game_activeCollResId & 0x7FFF) == validIndex) {
		int16 checked = 0, k = 0;
		for (int16 i = 0; i < kCollisionCount && area(i).left != -1; i++) {
			const Game_Collision &c = area(i);
			if (!(c.id & 0x8000) || !isInputType(type(c)))
				continue;
			const int16 t = type(c);
			char text[kResStrSize];
			var_readStr(c.key, text);
			if (t == 9 || t == 10) {
				char *out = text;
				for (const char *p = text; *p; p++)
					if (*p != ' ')
						*out++ = *p;
				*out = 0;
				var_writeStr(c.key, text);
			}
			if (t >= 5 && t <= 8) {
				checked++;
				const Game_InputDesc &desc = inputs[k < inputCount ? k : 0];
				// Kinds 5 and 6 put both the text and each answer through util_prepareStr first; 7
				// and 8 compare them as they are.
				if (t <= 6)
					util_prepareStr(text);
				const byte *p = desc.answers;
				const byte *end = p ? p + desc.answersSize : nullptr;
				while (p && p < end) {
					char answer[kResStrSize];
					int n = 0;
					while (p < end && *p && n < kResStrSize - 1)
						answer[n++] = (char)*p++;
					// An answer too long for the buffer is cut, and the rest is passed over so
					// that the next one starts in the right place.
					while (p < end && *p)
						p++;
					answer[n] = 0;
					p++;
					if (t <= 6)
						util_prepareStr(answer);
					if (!strcmp(text, answer)) {
						WRITE_VAR(17, VAR(17) + 1);
						// Each field's variable ends as 1 for a right answer, 0 for a wrong one
						// and 2 for a kind that is not checked.
						WRITE_VAR(18 + k, 1);
						break;
					}
				}
			} else {
				WRITE_VAR(18 + k, 2);
			}
			k++;
		}
		// The count becomes a verdict: 1 when the checked fields were all right, which also holds
		// when none was checked.
		WRITE_VAR(17, (VAR(17) & 0xFFFF) == (uint32)checked ? 1 : 0);
	}

	if (!inter_terminate && game_activeCollResId != 0) {
		inter_setPos((uint16)area(game_activeCollIndex).funcLeave);
		setPointerVars();
		if (VAR(16) == 0)
			WRITE_VAR(16, (uint32)(int32)results[game_activeCollResId & 0x7FFF]);
	} else {
		// No choice was made, so there is no block to go on with.
		inter_execPos = nullptr;
	}
	for (int16 item = 0; item < count; item++)
		game_freeCollision((int16)(0x8000 + item));
}

// Saves a rectangle of the back surface in a surface of its own, one slot per level, for
// game_capturePop to put back.
void game_capturePush(int16 left, int16 top, int16 width, int16 height) {
	if (game_captureCount >= kCaptureCount)
		error("game_capturePush: Capture stack overflow!");
	Common::Rect &rect = game_captureStack[game_captureCount];
	rect.left = left;
	rect.top = top;
	rect.right = (int16)(left + width);
	rect.bottom = (int16)(top + height);
	const int16 slot = (int16)(kCaptureSurface + game_captureCount);
	// The copy starts and ends on multiples of 16 pixels: left 20 and width 30 cover columns 16 to
	// 63, 48 in all.
	const int16 surfWidth = (int16)((((left + width - 1) | 15) - (left & ~15)) + 1);
	draw_spritesArray[slot] = vid_initSurfDesc(videoMode, surfWidth, height, 0);
	draw_sourceSurface = kBackSurface;
	draw_destSurface = slot;
	draw_spriteLeft = (int16)(left & ~15);
	draw_spriteTop = top;
	draw_spriteRight = surfWidth;
	draw_spriteBottom = height;
	draw_destSpriteX = 0;
	draw_destSpriteY = 0;
	draw_transparency = 0;
	draw_spriteOperation(DRAW_BLITSURF);
	game_captureCount++;
}

// Drops the last capture, drawing it back first if doDraw is set. Its surface is freed in both
// cases.
void game_capturePop(char doDraw) {
	if (game_captureCount <= 0)
		return;
	game_captureCount--;
	const Common::Rect &rect = game_captureStack[game_captureCount];
	const int16 slot = (int16)(kCaptureSurface + game_captureCount);
	if (doDraw) {
		draw_sourceSurface = slot;
		draw_destSurface = kBackSurface;
		// The saved surface starts at a multiple of 16, so a left of 20 is found at its column 4,
		// and the added columns are not drawn.
		draw_spriteLeft = (int16)(rect.left & 15);
		draw_spriteTop = 0;
		draw_spriteRight = (int16)(rect.right - rect.left);
		draw_spriteBottom = (int16)(rect.bottom - rect.top);
		draw_destSpriteX = rect.left;
		draw_destSpriteY = rect.top;
		draw_transparency = 0;
		draw_spriteOperation(DRAW_BLITSURF);
	}
	vid_freeSurfDesc(draw_spritesArray[slot]);
	draw_spritesArray[slot] = nullptr;
}

} // End of namespace Gob
