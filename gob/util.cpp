// The Gob engine's layer over the platform: game key codes, the pointer, time and frame
// pacing, the bitmap fonts, and string and list helpers.
#include "gob/util.h"

#include "common/debug.h"
#include "common/system.h"
#include "gob/dataio.h"
#include "gob/global.h"
#include "gob/gob.h"
#include "gob/inter.h"
#include "gob/cdrom.h"
#include "gob/collision.h"
#include "gob/draw.h"
#include "gob/drawcmd.h"
#include "gob/goblin.h"
#include "gob/sound.h"
#include "gob/video.h"

#include <cstdlib>
#include <cstring>

namespace Gob {

// Platform events reach the game through util_processInput, which updates the shared pointer
// state, the held keys and a ring of raw key codes; the key functions take codes from that ring
// and translate them on the way out. The waits poll input themselves and give up once
// util_quitRequested is set. Frame pacing starts with util_setFrameRate and goes on with
// util_waitEndFrame at the end of each frame. Fonts and lists live in malloc memory and have their
// own freeing functions, while the string helpers work in place.
int16 keyBuffer[kKeyBufferSize];
// Next slot to write; the tail is the next to read. Equal means empty, so one slot always stays
// unused to tell full from empty.
int16 keyBufferHead;
int16 keyBufferTail;
// In mouseButtons, bit 0 is the left button and bit 1 the right.
int16 mouseX, mouseY, mouseButtons;
int16 frameWaitTime;
int32 startFrameTime;
byte util_keyState[128];
bool util_quitRequested;

namespace {

struct KeyRow {
	int16 from;
	int16 to;
};

// Game codes hold the PC scan code in the high byte and the character in the low one: Enter, 13,
// becomes 0x1C0D. Two platform keys, 27 and 286, give Escape.
const KeyRow kKeyTable[] = {
	{8, 0x0E08},   {13, 0x1C0D},  {27, 0x011B},  {127, 0x5300}, {273, 0x4800}, {274, 0x5000},
	{275, 0x4D00}, {276, 0x4B00}, {282, 0x3B00}, {283, 0x3C00}, {284, 0x3D00}, {285, 0x3E00},
	{286, 0x011B}, {287, 0x4000}, {288, 0x4100}, {289, 0x4200}, {290, 0x4300}, {291, 0x4400}};

// Platform key symbols of the keys whose held state the scripts can ask for.
const KeyRow kScanTable[] = {
	{273, 0x48}, {274, 0x50}, {275, 0x4D}, {276, 0x4B}, {13, 0x1C}, {32, 0x39},  {27, 0x01},  {286, 0x01},
	{306, 0x1D}, {305, 0x1D}, {304, 0x2A}, {303, 0x36}, {308, 0x38}, {307, 0x38}, {282, 0x3B}, {283, 0x3C},
	{284, 0x3D}, {285, 0x3E}};

// Keys outside the table are ignored. The to values index util_keyState, so new rows must stay
// below 128.
void setKeyState(int keycode, bool down) {
	for (const KeyRow &r : kScanTable)
		if (r.from == keycode)
			util_keyState[r.to] = down ? 1 : 0;
}

// The folding of util_prepareStr for every byte value.
struct FoldTable {
	char map[256];
	// Starts with a space for every byte, then overrides the characters to keep, so anything not
	// named here separates words. Byte 0 stays 0. The casts to byte matter where char is signed,
	// as codes from 0x80 up would index below the table.
	FoldTable() {
		for (int c = 0; c < 256; c++)
			map[c] = ' ';
		map[0] = 0;
		for (const char *k = " '+-:0123456789<=>"; *k; k++)
			map[(byte)*k] = *k;
		for (int c = 'a'; c <= 'z'; c++)
			map[(byte)c] = (char)c;
		for (int c = 'A'; c <= 'Z'; c++)
			map[c] = (char)(c - 'A' + 'a');
		map[(byte)'/'] = ':';
		// Accented letters fold to their plain one: byte 0x82 becomes e.
		const char *accents[][2] = {{"\x81", "u"}, {"\x82", "e"}, {"\x83\x84\x85\x86", "a"}, {"\x87", "c"},
		                            {"\x88\x89\x8A", "e"}, {"\x8B\x8C\x8D", "i"}, {"\x93\x94\x95", "o"},
		                            {"\x96\x97", "u"}, {"\xA0", "a"}, {"\xA1", "i"}, {"\xA2", "o"}, {"\xA3", "u"},
		                            {"\xA4", "n"}};
		for (auto &a : accents)
			for (const char *k = a[0]; *k; k++)
				map[(byte)*k] = a[1][0];
	}
};

const FoldTable kFold;

// When the platform last had an event, for the waits that read the input less often
// without it.
bool inputSeen;
uint32 lastInputTime;

} // End of anonymous namespace

// Falls back to the platform's own instance while no engine exists.
OSystem *util_system() { return g_gobEngine ? g_gobEngine->_system : OSystem::instance(); }

void util_reset() {
	util_initInput();
	memset(util_keyState, 0, sizeof(util_keyState));
	frameWaitTime = 0;
	startFrameTime = 0;
	util_quitRequested = false;
	inputSeen = false;
	lastInputTime = 0;
}

void util_initInput() {
	mouseX = mouseY = mouseButtons = 0;
	keyBufferHead = keyBufferTail = 0;
}

// When the ring is full the new key is dropped and the older ones stay. The index wraps: after
// slot 15 comes slot 0.
void util_addKey(int16 key) {
	const int16 next = (keyBufferHead + 1) % kKeyBufferSize;
	if (next == keyBufferTail) {
		warning("key buffer overflow!");
		return;
	}
	keyBuffer[keyBufferHead] = key;
	keyBufferHead = next;
}

bool util_keyBufferEmpty() { return keyBufferHead == keyBufferTail; }

// Hands out the oldest key as a raw platform code, and leaves *key untouched when there is none.
bool util_getKeyFromBuffer(int16 *key) {
	if (keyBufferHead == keyBufferTail)
		return false;
	*key = keyBuffer[keyBufferTail];
	keyBufferTail = (keyBufferTail + 1) % kKeyBufferSize;
	return true;
}

// Empties the platform's event queue, except that a quit returns at once and leaves later events
// unread. After a quit it does nothing.
void util_processInput() {
	if (util_quitRequested)
		return;
	OSystem *system = util_system();
	OSystem::Event event;
	while (system->pollEvent(event)) {
		inputSeen = true;
		lastInputTime = util_getTimeKey();
		switch (event.type) {
		case OSystem::kEventKeyDown:
			// Stored untranslated; util_translateKey runs when the key is read.
			util_addKey((int16)event.kbd.keycode);
			setKeyState(event.kbd.keycode, true);
			break;
		case OSystem::kEventKeyUp:
			setKeyState(event.kbd.keycode, false);
			break;
		case OSystem::kEventMouseMove:
			mouseX = event.mouse.x;
			mouseY = event.mouse.y;
			break;
		case OSystem::kEventLButtonDown:
			mouseButtons |= 1;
			break;
		case OSystem::kEventLButtonUp:
			mouseButtons &= ~1;
			break;
		case OSystem::kEventRButtonDown:
			mouseButtons |= 2;
			break;
		case OSystem::kEventRButtonUp:
			mouseButtons &= ~2;
			break;
		case OSystem::kEventQuit:
			system->quit();
			// Only a test platform's quit comes back: everything that runs stops now.
			util_quitRequested = true;
			inter_terminate = 1;
			return;
		default:
			break;
		}
	}
}

void util_clearKeyBuf() {
	// Polls first, so keys still waiting in the platform's queue are thrown away too, while button
	// and held-key states stay current.
	util_processInput();
	keyBufferHead = keyBufferTail = 0;
}

// The table comes before the plain range because 127 is in both and must give 0x5300. The rest of
// 32 to 127 pass unchanged, and unknown keys give 0.
int16 util_translateKey(int16 key) {
	for (const KeyRow &r : kKeyTable)
		if (r.from == key)
			return r.to;
	if (key >= 32 && key <= 127)
		return key;
	return 0;
}

// Does not wait. 0 means no key, or one without a game code, which is used up all the same.
int16 util_checkKey() {
	int16 key;
	if (!util_getKeyFromBuffer(&key))
		return 0;
	return util_translateKey(key);
}

// Can return 0 before any quit, when the key pressed has no game code.
int16 util_waitKey() {
	int16 key;
	while (!util_getKeyFromBuffer(&key)) {
		util_processInput();
		if (util_quitRequested)
			return 0;
		// Sleeps only while nothing has arrived, so a key just read is returned without delay.
		if (util_keyBufferEmpty())
			util_delay(10);
	}
	return util_translateKey(key);
}

// buttons may be null; x and y may not.
void util_getMouseState(int16 *x, int16 *y, int16 *buttons) {
	*x = mouseX;
	*y = mouseY;
	if (buttons)
		*buttons = mouseButtons;
}

void util_setMousePos(int16 x, int16 y) { util_system()->warpMouse(x, y); }

// Returns after one poll if no button is down.
void util_waitMouseUp() {
	int16 x, y, buttons;
	do {
		util_processInput();
		util_getMouseState(&x, &y, &buttons);
		if (buttons != 0)
			util_delay(10);
	} while (buttons != 0 && !util_quitRequested);
}

void util_waitMouseDown() {
	int16 x, y, buttons;
	do {
		util_processInput();
		util_getMouseState(&x, &y, &buttons);
		if (buttons == 0)
			util_delay(10);
	} while (buttons == 0 && !util_quitRequested);
}

void util_waitMouseRelease(char drawMouse) {
	int16 buttons;
	int16 mx, my;
	do {
		// The buttons come from game_checkKeys here, not from a direct poll as in the two waits
		// above.
		game_checkKeys(&mx, &my, &buttons, drawMouse);
		if (drawMouse != 0)
			draw_animateCursor(2);
		util_delay(10);
	} while (buttons != 0 && !util_quitRequested);
}

uint32 util_getTimeKey() { return util_system()->getMillis(); }

// Without the test a negative time would turn into a huge unsigned one.
void util_delay(int16 ms) {
	if (ms > 0)
		util_system()->delayMillis((uint)ms);
}

// Waits in steps of 25 ms, at least one even for 0. For 60 ms without input, length is 75: the
// first wait runs to 50, the second would reach 100 but is cut to 75, and the loop ends as 75 is
// past 60.
void util_longDelay(uint16 ms) {
	// It ends where its 25 ms steps used to: on the first step at or past ms.
	const uint32 length = ms <= 25 ? 25 : (ms + 24u) / 25u * 25u;
	const uint32 start = util_getTimeKey();
	// Nothing draws while it waits: the screen is shown once, and the input is read every
	// 50 ms rather than every step; every step for 50 ms after input, as a held joystick
	// moves the pointer one step at each read.
	util_updateScreen();
	uint32 elapsed = 0;
	do {
		util_processInput();
		// The unsigned difference stays right when the millisecond counter wraps.
		const uint32 steps = inputSeen && util_getTimeKey() - lastInputTime < 50 ? 1 : 2;
		uint32 until = (elapsed / 25 + steps) * 25;
		if (until > length)
			until = length;
		util_delay((int16)(until - elapsed));
		elapsed = util_getTimeKey() - start;
	} while (elapsed < ms && !util_quitRequested);
}

// Turns frames per second into ms per frame, 25 into 40, and starts the first frame now. A rate of
// 0 counts as 1 to avoid dividing by zero.
void util_setFrameRate(int16 rate) {
	if (rate == 0)
		rate = 1;
	frameWaitTime = (int16)(1000 / rate);
	startFrameTime = (int32)util_getTimeKey();
}

// Shows the frame, then sleeps for what is left of it: 15 ms into a 40 ms frame it waits 25.
void util_waitEndFrame() {
	util_updateScreen();
	const int32 elapsed = (int32)util_getTimeKey() - startFrameTime;
	// An elapsed time below 0 or above 1000 comes from a clock jump or a long pause, and then
	// there is no wait.
	if (elapsed >= 0 && elapsed <= 1000 && elapsed < frameWaitTime)
		util_delay((int16)(frameWaitTime - elapsed));
	// The next frame counts from now, so lost time is not made up by shorter frames.
	startFrameTime = (int32)util_getTimeKey();
}

void util_updateScreen() {
	if (!vid_primarySurface || !vid_primarySurface->pixels)
		return;
	// The changes have to be copied to the platform's screen before it is updated.
	vid_copyChangesToScreen();
	util_system()->updateScreen();
}

int16 util_getRandom(int16 max) {
	if (max <= 0 || !g_gobEngine)
		return 0;
	// The generator's upper bound is inclusive, hence max - 1.
	return (int16)g_gobEngine->_rnd.getRandomNumber((uint)(max - 1));
}

void util_beep(int16 freq) {
	if (soundFlags == 0)
		return;
	snd_speakerOn(freq, 50);
}

void util_clearPalette() {
	if (videoMode != 0x13)
		error("util_clearPalette: Video mode 0x%x is not supported!", videoMode);
	// With the full palette, 256 black entries of 4 bytes go to the platform in one call;
	// otherwise only the first 16 colours are cleared, one by one.
	if (vid_setAllPalette) {
		byte colors[256 * 4];
		memset(colors, 0, sizeof(colors));
		util_system()->setPalette(colors, 0, 256);
		return;
	}
	for (int16 i = 0; i < 16; i++)
		vid_setPalElem(i, 0, 0, 0, 0, videoMode);
}

// The header is 4 bytes: width, with its top bit announcing a width table, then height, first and
// last character. The glyphs follow, then the table. The font keeps the file data and points into
// it.
FontDesc *util_loadFont(const char *path) {
	int32 size = 0;
	byte *data = data_getData(path, &size);
	if (!data)
		return nullptr;
	if (size < 4) {
		warning("util_loadFont: %s: %d bytes hold no font header", path, size);
		free(data);
		return nullptr;
	}
	FontDesc *font = (FontDesc *)malloc(sizeof(FontDesc));
	if (!font) {
		free(data);
		return nullptr;
	}
	font->dataPtr = data;
	font->dataSize = (uint32)size;
	font->charWidth = (int8)(data[0] & 0x7F);
	font->charHeight = (int8)data[1];
	font->firstChar = data[2];
	font->lastChar = data[3];
	font->bitWidth = font->charWidth;
	// Rows are rounded up to whole bytes: 9 pixels take 2 bytes, so 8 rows make 16 bytes.
	font->glyphSize = (int16)(font->charHeight * ((font->charWidth - 1) / 8 + 1));
	font->glyphData = data + 4;
	font->widthTable = nullptr;
	const int32 count = (int32)font->lastChar - font->firstChar + 1;
	const int64 glyphBytes = (int64)count * font->glyphSize;
	// A width of 0 needs its own test, as the rounding above would still give it one byte per row.
	if (font->charWidth == 0 || count <= 0 || glyphBytes > size - 4) {
		warning("util_loadFont: %s: glyphs %d to %d of %d bytes pass the file's %d bytes", path, font->firstChar,
		        font->lastChar, font->glyphSize, size);
		util_freeFont(font);
		return nullptr;
	}
	if (data[0] & 0x80) {
		// A table that does not fit costs only the table: the font still loads, with widthTable
		// null.
		if (glyphBytes + count <= size - 4)
			font->widthTable = data + 4 + glyphBytes;
		else
			warning("util_loadFont: %s: width table passes the end of the file", path);
	}
	return font;
}

void util_freeFont(FontDesc *font) {
	if (!font)
		return;
	// glyphData and widthTable point into this block and must not be freed on their own.
	free(font->dataPtr);
	free(font);
}

int16 util_insertStr(const char *str, char *dest, int16 pos, int16 destSize) {
	const int16 destLen = (int16)strlen(dest);
	int16 insLen = (int16)strlen(str);
	if (pos > destLen || pos < 0)
		pos = destLen;
	// One byte is kept for the terminator. Inserting "bcd" at 1 into "ac" with destSize 4 leaves
	// room for one character and gives "abc".
	if (destLen + insLen > destSize - 1)
		insLen = (int16)(destSize - 1 - destLen);
	if (insLen <= 0)
		return 0;
	// The tail moves first, together with its terminator, to open the gap; the ranges may overlap,
	// so memcpy would not do.
	memmove(dest + pos + insLen, dest + pos, destLen - pos + 1);
	memcpy(dest + pos, str, insLen);
	return insLen;
}

// Cutting 2 from 1 in "abcdef" leaves "adef". A count past the end cuts off the rest; a start
// outside the string or a negative count changes nothing.
void util_cutFromStr(char *str, int16 from, int16 count) {
	const int16 len = (int16)strlen(str);
	if (from >= len || from < 0)
		return;
	if (count < 0)
		return;
	if (from + count > len) {
		str[from] = 0;
		return;
	}
	memmove(str + from, str + from + count, len - from - count + 1);
}

// The position counts from 1, so that 0 can mean not found. The arguments are in the opposite
// order to strstr.
int16 util_strstr(const char *toFind, const char *str) {
	const char *found = strstr(str, toFind);
	return found ? (int16)(found - str + 1) : 0;
}

// Works in place, as the result is never longer than the input. "  Hello,  WORLD! " becomes "hello
// world".
void util_prepareStr(char *str) {
	for (char *p = str; *p; p++)
		*p = kFold.map[(byte)*p];
	char *out = str;
	const char *in = str;
	while (*in == ' ')
		in++;
	bool space = false;
	for (; *in; in++) {
		if (*in == ' ') {
			space = true;
			continue;
		}
		// A run of spaces is written as one, and only when another character follows, which drops
		// trailing spaces.
		if (space && out != str)
			*out++ = ' ';
		space = false;
		*out++ = *in;
	}
	*out = 0;
}

Util_List *util_listNew() {
	Util_List *list = (Util_List *)malloc(sizeof(Util_List));
	if (list)
		list->head = list->tail = nullptr;
	return list;
}

// The node keeps the pointer as given. In an empty list it becomes the tail as well.
void util_listInsertFront(Util_List *list, void *data) {
	Util_ListNode *node = (Util_ListNode *)malloc(sizeof(Util_ListNode));
	if (!node)
		error("util_listInsertFront: Out of memory");
	node->data = data;
	node->prev = nullptr;
	node->next = list->head;
	if (list->head)
		list->head->prev = node;
	else
		list->tail = node;
	list->head = node;
}

void util_listInsertBack(Util_List *list, void *data) {
	// The front insert sets both head and tail, which an empty list needs.
	if (!list->head) {
		util_listInsertFront(list, data);
		return;
	}
	if (!list->tail) {
		warning("util_listInsertBack: Broken list!");
		list->tail = list->head;
	}
	Util_ListNode *node = (Util_ListNode *)malloc(sizeof(Util_ListNode));
	if (!node)
		error("util_listInsertBack: Out of memory");
	node->data = data;
	node->next = nullptr;
	node->prev = list->tail;
	list->tail->next = node;
	list->tail = node;
}

// Frees the node but not its data, so the caller must fetch the data first if it still needs them.
// Dropping the last node clears the tail too.
void util_listDropFront(Util_List *list) {
	Util_ListNode *node = list->head;
	if (!node)
		return;
	list->head = node->next;
	if (list->head)
		list->head->prev = nullptr;
	else
		list->tail = nullptr;
	free(node);
}

// Frees the nodes and the list; the data they point to stay with the caller.
void util_deleteList(Util_List *list) {
	if (!list)
		return;
	while (list->head)
		util_listDropFront(list);
	free(list);
}

} // End of namespace Gob
