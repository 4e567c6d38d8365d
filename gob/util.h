// The Gob engine's layer over the platform: game key codes, the pointer, time and frame
// pacing, the bitmap fonts, and string and list helpers.
#ifndef GOB_UTIL_H
#define GOB_UTIL_H

#include "common/types.h"

class OSystem;

namespace Gob {

enum {
	kKeyBufferSize = 16, // holds 15 keys
	kKeyEscape = 0x011B,
	kKeyEnter = 0x1C0D,
	kKeyBackspace = 0x0E08,
	kKeyDelete = 0x5300,
	kKeyUp = 0x4800,
	kKeyDown = 0x5000,
	kKeyRight = 0x4D00,
	kKeyLeft = 0x4B00
};

// One loaded .let font over its file data.
struct FontDesc {
	byte *dataPtr;           // the whole file, owned
	uint32 dataSize;         // its bytes
	byte *glyphData;         // 4 bytes in
	int8 charWidth;          // pixels
	int8 charHeight;
	byte firstChar;
	byte lastChar;
	int16 glyphSize;         // bytes per glyph
	int8 bitWidth;           // equal to charWidth
	byte *widthTable;        // one byte per character, or null
};

struct Util_ListNode {
	void *data;
	Util_ListNode *next;
	Util_ListNode *prev;
};

struct Util_List {
	Util_ListNode *head;
	Util_ListNode *tail;
};

extern int16 keyBuffer[kKeyBufferSize];
extern int16 keyBufferHead;
extern int16 keyBufferTail;
extern int16 mouseX, mouseY, mouseButtons;
extern int16 frameWaitTime;
extern int32 startFrameTime;
// Held keys by PC scan code (1 while down).
extern byte util_keyState[128];
// Set once the platform was asked to quit; every loop ends after it.
extern bool util_quitRequested;

// The platform the engine runs on.
OSystem *util_system();

void util_reset();

void util_initInput();
void util_addKey(int16 key);
bool util_keyBufferEmpty();
bool util_getKeyFromBuffer(int16 *key);
void util_processInput();
void util_clearKeyBuf();
int16 util_translateKey(int16 key);
int16 util_checkKey();
int16 util_waitKey();
void util_getMouseState(int16 *x, int16 *y, int16 *buttons);
void util_setMousePos(int16 x, int16 y);
void util_waitMouseUp();
void util_waitMouseDown();
void util_waitMouseRelease(char drawMouse);

uint32 util_getTimeKey();
void util_delay(int16 ms);
void util_longDelay(uint16 ms);
void util_setFrameRate(int16 rate);
void util_waitEndFrame();
void util_updateScreen();

// 0 to max - 1; 0 for a maximum of 0 or less.
int16 util_getRandom(int16 max);
void util_beep(int16 freq);
void util_clearPalette();

// A font whose glyphs lie inside its file; null (with a warning for a damaged file) else.
FontDesc *util_loadFont(const char *path);
void util_freeFont(FontDesc *font);

// Inserts str at pos (at the end when pos is past it), cutting so that dest, of destSize
// bytes, stays terminated. Returns the length inserted.
int16 util_insertStr(const char *str, char *dest, int16 pos, int16 destSize);
void util_cutFromStr(char *str, int16 from, int16 count);
int16 util_strstr(const char *toFind, const char *str);
void util_prepareStr(char *str);

Util_List *util_listNew();
void util_listInsertFront(Util_List *list, void *data);
void util_listInsertBack(Util_List *list, void *data);
void util_listDropFront(Util_List *list);
void util_deleteList(Util_List *list);

} // End of namespace Gob

#endif
