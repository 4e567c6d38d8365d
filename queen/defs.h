// Constants, limits and small enumerations shared by the Queen engine's classes.
#ifndef QUEEN_DEFS_H
#define QUEEN_DEFS_H

#include "common/types.h"

namespace Queen {

enum {
	GAME_SCREEN_WIDTH = 320,
	GAME_SCREEN_HEIGHT = 200,
	ROOM_ZONE_HEIGHT = 150, // lines of the room picture while the panel shows
	PANEL_ZONE_HEIGHT = 50
};

enum {
	GAME_STATE_COUNT = 211,
	TALK_SELECTED_COUNT = 86,
	JOE_RESPONSE_MAX = 40,
	VERB_NAME_COUNT = 12,
	MAX_ZONES_NUMBER = 32,
	MAX_AREAS_NUMBER = 11,
	MAX_BOBS_NUMBER = 64,
	MAX_FRAMES_NUMBER = 256,
	MAX_BANKS_NUMBER = 18,
	MAX_BANK_SIZE = 110,
	BOB_SHRINK_BUF_SIZE = 60000,
	MAX_FURNITURE_NUMBER = 9,
	SAVESTATE_MAX_SIZE = 30000
};

// Frame slots of Joe (Part of the bank conventions used by the logic and the bobs).
enum {
	FRAMES_JOE = 31,       // Joe's bob frame
	FRAMES_JOE_XTRA = 2,
	FRAME_JOE_WALK_FIRST = 1
};

enum GridScreen {
	GS_ROOM = 0,
	GS_PANEL = 1,
	GS_COUNT = 2
};

enum Direction {
	DIR_LEFT = 1,
	DIR_RIGHT = 2,
	DIR_FRONT = 3,
	DIR_BACK = 4
};

enum JoeWalkMode {
	JWM_NORMAL = 0,
	JWM_MOVE = 1,
	JWM_EXECUTE = 2,
	JWM_SPEAK = 3
};

enum Verb {
	VERB_NONE = 0,
	VERB_PANEL_COMMAND_FIRST = 1,
	VERB_OPEN = 1,
	VERB_CLOSE = 2,
	VERB_MOVE = 3,
	// no verb 4
	VERB_GIVE = 5,
	VERB_USE = 6,
	VERB_PICK_UP = 7,
	VERB_TALK_TO = 8,
	VERB_LOOK_AT = 9,
	VERB_WALK_TO = 10,
	VERB_SCROLL_UP = 11,
	VERB_SCROLL_DOWN = 12,
	VERB_DIGIT_FIRST = 13,
	VERB_DIGIT_1 = 13,
	VERB_DIGIT_2 = 14,
	VERB_DIGIT_3 = 15,
	VERB_DIGIT_4 = 16,
	VERB_DIGIT_LAST = 16,
	VERB_USE_JOURNAL = 20,
	VERB_SKIP_TEXT = 101
};

// Bank slots with fixed roles.
enum {
	BANK_JOE_WALK = 13,
	BANK_JOE_STAND = 7,
	BANK_INVENTORY = 14,
	BANK_ROOM = 15,
	BANK_PANEL = 17
};

} // End of namespace Queen

#endif
