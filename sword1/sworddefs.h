// Broken Sword 1: the numbers the engine shares with the game's data and scripts.
#ifndef SWORD1_SWORDDEFS_H
#define SWORD1_SWORDDEFS_H

#include "common/endian.h"
#include "common/types.h"

namespace Sword1 {

enum {
	kTotalSections = 150,
	kNumScriptVars = 1179,
	kTotalRooms = 100,
	kGameScreenWidth = 640,
	kGameScreenHeight = 480,
	kScreenTop = 40, // the picture area lies on rows 40-439
	kPictureHeight = 400
};

// Script variables the engine reads or writes.
enum ScriptVar {
	RESULT = 0,
	RESULT_2 = 1,
	RESULT_3 = 2,
	RESULT_4 = 3,
	OBJECT_TEXT = 4,
	MENU_LOOK = 5,
	TOP_MENU_DISABLED = 6,
	PLAYER_WALKING = 8,
	PLAYER_WALK_FLAG = 10,
	PLAYER_WALK_FLAG_2 = 11,
	PLAYER_SCREEN = 18,
	RUNNING_ID = 19,
	MOUSE_MODE = 20,
	PALETTE_CHANGE = 22,
	POINTER_X = 23,
	POINTER_Y = 24,
	HOVER_OBJECT = 25,
	CLICKED_ID = 26,
	CLICK_BUTTONS = 27,
	START_X = 32,
	START_Y = 33,
	START_PLACE = 34,
	START_DIR = 35,
	START_STANCE = 36,
	SCROLL_STATE = 37,
	SCROLL_X = 38,
	SCROLL_Y = 39,
	SCROLL_MAX_X = 40,
	SCROLL_MAX_Y = 41,
	SCROLL_ANCHOR_X = 42,
	SCROLL_ANCHOR_Y = 43,
	SECOND_OBJECT = 44,
	SUBJECT_COUNT = 46,
	CURRENT_MUSIC = 52,
	DEMO_FLAG = 56,
	GEORGE_DOOR_VAR = 144,
	HELD_OBJECT = 903,
	SHOWN_SCREEN = 909,
	POCKET_1 = 1127 // pocket flags of objects 1-52
};

enum {
	kPocketObjects = 52
};

// Status bits of an object.
enum {
	kStatusMouse = 1,
	kStatusLogic = 2,
	kStatusEvents = 4,
	kStatusForeground = 8,
	kStatusBackground = 16,
	kStatusSort = 32,
	kStatusScaled = 64,
	kStatusTalkWait = 256,
	kStatusKeepMouseArea = 512
};

// Logic modes.
enum {
	kLogicIdle = 0,
	kLogicScript = 1,
	kLogicWalk = 2,
	kLogicSpeech = 4,
	kLogicFullAnim = 5,
	kLogicAnim = 6,
	kLogicPause = 7,
	kLogicWaitForSync = 8,
	kLogicQuit = 9,
	kLogicRestart = 10,
	kLogicBookmark = 11,
	kLogicWaitForTalk = 12,
	kLogicStartTalk = 13,
	kLogicChoose = 14,
	kLogicNewScript = 15,
	kLogicPauseForEvent = 16
};

enum {
	kPlayerId = 0x800000,
	kTextSection = 149,
	kTypeMega1 = 5,
	kTypeMega2 = 6,
	kTypeText = 7
};

// Words of an object record (85 little-endian 32-bit words, word n at byte 4n).
enum ObjectWord {
	kObjType = 0,
	kObjStatus = 1,
	kObjLogic = 2,
	kObjPlace = 3,
	kObjReturnFlag = 4,
	kObjTarget = 5,
	kObjScreen = 6,
	kObjFrame = 7,
	kObjResource = 8,
	kObjSync = 9,
	kObjPause = 10,
	kObjXcoord = 11,
	kObjYcoord = 12,
	kObjMouseX1 = 13,
	kObjMouseY1 = 14,
	kObjMouseX2 = 15,
	kObjMouseY2 = 16,
	kObjMousePriority = 17,
	kObjMouseOnScript = 18,
	kObjMouseOffScript = 19,
	kObjMouseClickScript = 20,
	kObjInteractScript = 21,
	kObjGetToScript = 22,
	kObjScaleA = 23,
	kObjScaleB = 24,
	kObjAnimX = 25,
	kObjAnimY = 26,
	kObjTreeLevel = 27,
	kObjTreeScriptIds = 28, // 5 words
	kObjTreePcs = 33,       // 5 words
	kObjBookmark = 38,      // 11 words: a copy of words 27-37
	kObjDir = 49,
	kObjSpeechPen = 50,
	kObjSpeechWidth = 51,
	kObjSpeechTime = 52,
	kObjTextId = 53,
	kObjAnimPc = 55,
	kObjAnimResource = 56,
	kObjWalkPc = 57,
	kObjEventList = 70, // 5 pairs {event, script}
	kObjTalkParams = 80, // 3 words
	kObjMegaResource = 83,
	kObjWalkResource = 84,
	kObjectWords = 85
};

enum {
	kObjectBytes = kObjectWords * 4,
	kMaxTreeLevel = 4, // levels 0-4
	kRouteSize = 600,  // walk entries after a walking character's record
	kWalkFrameBytes = 20,
	kRouteBytes = kRouteSize * kWalkFrameBytes,
	kWalkEnd = 512 // the frame number that ends a walk
};

// One object record, read and written in place inside its object list.
struct Object {
	byte raw[kObjectBytes];

	int32 get(uint word) const { return (int32)READ_LE_UINT32(raw + 4 * word); }
	void set(uint word, int32 value) { WRITE_LE_UINT32(raw + 4 * word, (uint32)value); }
	void setBits(uint word, int32 bits) { set(word, get(word) | bits); }
	void clearBits(uint word, int32 bits) { set(word, get(word) & ~bits); }
	bool has(uint word, int32 bits) const { return (get(word) & bits) != 0; }
};

// Words of one walk entry.
enum WalkWord {
	kWalkFrame = 0,
	kWalkX = 1,
	kWalkY = 2,
	kWalkStep = 3,
	kWalkDir = 4
};

// The 600-entry route that follows a walking character's record.
class Route {
public:
	explicit Route(byte *data) : _data(data) {}
	int32 get(uint entry, uint word) const { return (int32)READ_LE_UINT32(_data + entry * kWalkFrameBytes + 4 * word); }
	void set(uint entry, uint word, int32 value) { WRITE_LE_UINT32(_data + entry * kWalkFrameBytes + 4 * word, (uint32)value); }

private:
	byte *_data;
};

// The 20-byte head of every resource.
enum {
	kHeaderSize = 20,
	kHeaderVersion = 6,       // 16 bits
	kHeaderCompLength = 8,    // 32 bits
	kHeaderCompression = 12,  // 4 bytes
	kHeaderDecompLength = 16  // 32 bits
};

// A sprite frame's 16-byte head.
enum {
	kFrameHeaderSize = 16,
	kFrameCompSize = 4, // 32 bits
	kFrameWidth = 8,    // 16 bits
	kFrameHeight = 10,  // 16 bits
	kFrameOffsetX = 12, // signed 16 bits
	kFrameOffsetY = 14  // signed 16 bits
};

// Resource ids are cluster << 24 | group << 16 | resource, clusters counted from 1.
inline uint32 resId(uint32 cluster, uint32 group, uint32 res) {
	return cluster << 24 | group << 16 | res;
}

} // End of namespace Sword1

#endif
