// The engine variables: their numbers in each version's scripts and their start values.
#include "common/config-manager.h"
#include "common/file.h"
#include "scumm/scumm.h"
#include "scumm/scumm_he.h"
#include "scumm/scumm_v2.h"
#include "scumm/scumm_v5.h"
#include "scumm/scumm_v7.h"
#include "scumm/logic_he.h"
#include "sound/mididrv.h"

#include <cstdio>

namespace Scumm {

namespace {

// The columns of the numbering, one per group of versions.
enum VarColumn {
	// The order is that of the cells in each row below, and kVarColumns, being last, is their
	// count. A new column needs a cell at the same place in each row and a case in variableColumn.
	kColC64, kColV12, kColV3, kColV4, kColV5, kColV6, kColHE60, kColHE70, kColHE72, kColV7, kColV8, kVarColumns
};

// A number that holds for some games of its column only.
enum VarCondition {
	// kAnyGame is 0 so that a bare number in a cell carries no condition. conditionHolds tests the
	// others.
	kAnyGame = 0, kLoomCd, kSamnmax, kFullThrottle, kHe80, kHe90, kHe95, kHe98, kHe99
};

// Negative, so that mapVariables can tell it from variable 0, which is a real number: VAR_EGO has
// it in the first two columns.
#define NV -1
// Packs both into one cell: V(123, kSamnmax) is 123 + 2 * 256 = 635, taken apart again by
// mapVariables. The number must stay below 255, since 255 in a member means that the game has no
// such variable.
#define V(number, condition) ((number) | ((condition) << 8))

// One variable in all numberings. The engine class is a parameter because a pointer to member
// belongs to the class that declares the member; each class with variables of its own has its own
// table.
template<class Engine>
struct VarRow {
	byte Engine::*member;
	// A row needs all eleven cells: one left out at the end would be zero-filled and silently mean
	// variable 0.
	int16 number[kVarColumns]; // -1 unmapped; bits 8 and up a VarCondition
};

// Read across, a row shows where a variable moves: VAR_ROOM is 4 up to HE 70, then 21, 10 and 31.
// The same number under two names in one column would make them share one variable.
const VarRow<ScummEngine> kEngineVars[] = {
	{&ScummEngine::VAR_LANGUAGE, {NV, NV, NV, NV, NV, NV, NV, NV, NV, NV, 41}},
	{&ScummEngine::VAR_KEYPRESS, {NV, 39, 0, 0, 0, 0, 0, 0, 0, 118, 132}},
	{&ScummEngine::VAR_EGO, {0, 0, 1, 1, 1, 1, 1, 1, 9, 111, 126}},
	{&ScummEngine::VAR_CAMERA_POS_X, {2, 2, 2, 2, 2, 2, 2, 2, 24, 7, 9}},
	{&ScummEngine::VAR_HAVE_MSG, {3, 3, 3, 3, 3, 3, 3, 3, 46, 13, 15}},
	{&ScummEngine::VAR_ROOM, {4, 4, 4, 4, 4, 4, 4, 4, 21, 10, 31}},
	{&ScummEngine::VAR_OVERRIDE, {6, 5, 5, 5, 5, 5, 5, 5, 3, 9, 30}},
	{&ScummEngine::VAR_MACHINE_SPEED, {NV, 6, 6, 6, 6, 6, 6, 6, NV, NV, NV}},
	{&ScummEngine::VAR_CURRENT_LIGHTS, {12, 12, 9, 9, 9, NV, NV, NV, NV, NV, NV}},
	{&ScummEngine::VAR_CURRENTDRIVE, {NV, 13, 10, 10, 10, 10, 10, NV, NV, NV, NV}},
	{&ScummEngine::VAR_CURRENTDISK, {NV, NV, NV, NV, NV, NV, NV, NV, NV, NV, 42}},
	{&ScummEngine::VAR_TMR_1, {NV, NV, 11, 11, 11, 11, 11, 11, 60, 98, 113}},
	{&ScummEngine::VAR_TMR_2, {NV, NV, 12, 12, 12, 12, 12, 12, 61, 99, 114}},
	{&ScummEngine::VAR_TMR_3, {NV, NV, 13, 13, 13, 13, 13, 13, 62, 100, 115}},
	{&ScummEngine::VAR_MUSIC_TIMER, {NV, 17, 14, 14, 14, 14, 14, NV, NV, NV, NV}},
	{&ScummEngine::VAR_ACTOR_RANGE_MIN, {NV, 19, 15, 15, 15, 15, 15, 15, NV, NV, NV}},
	{&ScummEngine::VAR_ACTOR_RANGE_MAX, {NV, 20, 16, 16, 16, 16, 16, 16, NV, NV, NV}},
	{&ScummEngine::VAR_CAMERA_MIN_X, {23, 23, 17, 17, 17, 17, 17, 17, 25, 101, 116}},
	{&ScummEngine::VAR_CAMERA_MAX_X, {24, 24, 18, 18, 18, 18, 18, 18, 26, 102, 117}},
	{&ScummEngine::VAR_TIMER_NEXT, {25, 25, 19, 19, 19, 19, 19, 19, 2, 97, 112}},
	{&ScummEngine::VAR_VIRT_MOUSE_X, {NV, 30, 20, 20, 20, 20, 20, 20, 13, 3, 5}},
	{&ScummEngine::VAR_VIRT_MOUSE_Y, {NV, 31, 21, 21, 21, 21, 21, 21, 14, 4, 6}},
	{&ScummEngine::VAR_ROOM_RESOURCE, {NV, 36, 22, 22, 22, 22, 22, 22, 27, 11, NV}},
	{&ScummEngine::VAR_LAST_SOUND, {NV, 37, 23, 23, 23, 23, 23, 23, 50, NV, NV}},
	{&ScummEngine::VAR_CUTSCENEEXIT_KEY, {NV, 40, 24, 24, 24, 24, 24, 24, 44, 62, 62}},
	{&ScummEngine::VAR_TALK_ACTOR, {NV, 41, 25, 25, 25, 25, 25, 25, 49, 12, 14}},
	{&ScummEngine::VAR_CAMERA_FAST_X, {NV, NV, 26, 26, 26, 26, 26, 26, NV, NV, NV}},
	{&ScummEngine::VAR_SCROLL_SCRIPT, {NV, NV, NV, 27, 27, 27, 27, 27, 28, 50, 50}},
	{&ScummEngine::VAR_ENTRY_SCRIPT, {NV, NV, 28, 28, 28, 28, 28, 28, 29, 51, 51}},
	{&ScummEngine::VAR_ENTRY_SCRIPT2, {NV, NV, 29, 29, 29, 29, 29, 29, 30, 52, 52}},
	{&ScummEngine::VAR_EXIT_SCRIPT, {NV, NV, 30, 30, 30, 30, 30, 30, 31, 53, 53}},
	{&ScummEngine::VAR_EXIT_SCRIPT2, {NV, NV, 31, 31, 31, 31, 31, 31, 32, 54, 54}},
	{&ScummEngine::VAR_VERB_SCRIPT, {NV, NV, 32, 32, 32, 32, 32, 32, 33, 55, 55}},
	{&ScummEngine::VAR_SENTENCE_SCRIPT, {NV, NV, 33, 33, 33, 33, 33, 33, 34, 56, 56}},
	{&ScummEngine::VAR_INVENTORY_SCRIPT, {NV, NV, 34, 34, 34, 34, 34, 34, 35, 57, 57}},
	{&ScummEngine::VAR_CUTSCENE_START_SCRIPT, {NV, NV, 35, 35, 35, 35, 35, 35, 36, 58, 58}},
	{&ScummEngine::VAR_CUTSCENE_END_SCRIPT, {NV, NV, 36, 36, 36, 36, 36, 36, 37, 59, 59}},
	{&ScummEngine::VAR_CHARINC, {NV, NV, 37, 37, 37, 37, 37, 37, 48, 115, 129}},
	{&ScummEngine::VAR_WALKTO_OBJ, {NV, NV, 38, 38, 38, 38, 38, 38, 4, 36, 33}},
	{&ScummEngine::VAR_DEBUGMODE, {NV, NV, NV, 39, 39, 39, 39, 39, 1, 116, 130}},
	{&ScummEngine::VAR_HEAPSPACE, {NV, NV, 40, 40, 40, 40, 40, 40, NV, NV, NV}},
	{&ScummEngine::VAR_RESTART_KEY, {NV, NV, 42, 42, 42, 42, 42, 42, 42, 63, NV}},
	{&ScummEngine::VAR_PAUSE_KEY, {NV, NV, 43, 43, 43, 43, 43, 43, 43, 64, 64}},
	{&ScummEngine::VAR_MOUSE_X, {NV, NV, 44, 44, 44, 44, 44, 44, 15, 1, 3}},
	{&ScummEngine::VAR_MOUSE_Y, {NV, NV, 45, 45, 45, 45, 45, 45, 16, 2, 4}},
	{&ScummEngine::VAR_TIMER, {NV, NV, 46, 46, 46, 46, 46, 46, NV, 14, 34}},
	{&ScummEngine::VAR_TMR_4, {NV, NV, 47, 47, 47, 47, 47, 47, NV, 15, NV}},
	{&ScummEngine::VAR_SOUNDCARD, {NV, NV, 48, 48, 48, 48, 48, 48, NV, NV, NV}},
	{&ScummEngine::VAR_VIDEOMODE, {NV, NV, 49, 49, 49, 49, 49, 49, NV, NV, NV}},
	{&ScummEngine::VAR_MAINMENU_KEY, {NV, NV, NV, 50, 50, 50, 50, 50, NV, 65, 65}},
	{&ScummEngine::VAR_FIXEDDISK, {NV, NV, NV, 51, 51, 51, 51, 51, NV, NV, NV}},
	{&ScummEngine::VAR_CURSORSTATE, {21, 21, NV, 52, 52, 52, 52, 52, 19, 112, 7}},
	{&ScummEngine::VAR_USERPUT, {NV, NV, NV, 53, 53, 53, 53, 53, 20, 113, 8}},
	{&ScummEngine::VAR_SOUNDRESULT, {NV, NV, NV, NV, 56, 56, 56, 56, NV, NV, NV}},
	{&ScummEngine::VAR_TALKSTOP_KEY, {NV, NV, NV, NV, 57, 57, 57, 57, 45, 67, 67}},
	{&ScummEngine::VAR_FADE_DELAY, {NV, NV, NV, NV, 59, 59, 59, 59, NV, 117, NV}},
	{&ScummEngine::VAR_HIDE_SUBTITLES, {NV, NV, NV, V(60, kLoomCd), 60, NV, 60, 60, NV, NV, NV}},
	{&ScummEngine::VAR_SOUNDPARAM, {NV, NV, NV, V(64, kLoomCd), 64, 64, 64, 64, NV, NV, NV}},
	{&ScummEngine::VAR_SOUNDPARAM2, {NV, NV, NV, V(65, kLoomCd), 65, 65, 65, 65, NV, NV, NV}},
	{&ScummEngine::VAR_SOUNDPARAM3, {NV, NV, NV, V(66, kLoomCd), 66, 66, 66, 66, NV, NV, NV}},
	{&ScummEngine::VAR_MOUSEPRESENT, {NV, NV, NV, NV, 67, 67, 67, 67, NV, NV, NV}},
	{&ScummEngine::VAR_VIDEO_PERFORMANCE, {NV, NV, NV, NV, 69, 69, 69, 69, 58, 27, NV}},
	{&ScummEngine::VAR_ROOM_FLAG, {NV, NV, NV, NV, 70, 70, 70, 70, NV, NV, NV}},
	{&ScummEngine::VAR_GAME_LOADED, {NV, NV, NV, NV, 71, 71, 71, 71, 8, 29, 40}},
	{&ScummEngine::VAR_NEW_ROOM, {NV, NV, NV, NV, 72, 72, 72, 72, 59, 35, 32}},
	{&ScummEngine::VAR_V5_TALK_STRING_Y, {NV, NV, NV, 54, 54, NV, NV, NV, NV, NV, NV}},
	{&ScummEngine::VAR_ROOM_WIDTH, {NV, NV, NV, NV, NV, 41, 41, 41, 22, 5, 1}},
	{&ScummEngine::VAR_ROOM_HEIGHT, {NV, NV, NV, NV, NV, 54, 54, 54, 23, 6, 2}},
	{&ScummEngine::VAR_SHOW_SUBTITLES, {NV, NV, NV, NV, NV, NV, NV, NV, 47, NV, NV}},
	{&ScummEngine::VAR_V6_EMSSPACE, {NV, NV, NV, NV, NV, 76, 76, 76, NV, 32, NV}},
	{&ScummEngine::VAR_CAMERA_POS_Y, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 8, 10}},
	{&ScummEngine::VAR_CAMERA_MIN_Y, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 103, 118}},
	{&ScummEngine::VAR_CAMERA_MAX_Y, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 104, 119}},
	{&ScummEngine::VAR_CAMERA_THRESHOLD_X, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 105, 124}},
	{&ScummEngine::VAR_CAMERA_THRESHOLD_Y, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 106, 125}},
	{&ScummEngine::VAR_CAMERA_SPEED_X, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 107, 120}},
	{&ScummEngine::VAR_CAMERA_SPEED_Y, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 108, 121}},
	{&ScummEngine::VAR_CAMERA_ACCEL_X, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 109, 122}},
	{&ScummEngine::VAR_CAMERA_ACCEL_Y, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 110, 123}},
	{&ScummEngine::VAR_CAMERA_DEST_X, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 38, 11}},
	{&ScummEngine::VAR_CAMERA_DEST_Y, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 39, 12}},
	{&ScummEngine::VAR_CAMERA_FOLLOWED_ACTOR, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 40, 13}},
	{&ScummEngine::VAR_VERSION_KEY, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 66, 66}},
	{&ScummEngine::VAR_DEFAULT_TALK_DELAY, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 114, 128}},
	{&ScummEngine::VAR_AKOS_STRING, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 131, 111}},
	{&ScummEngine::VAR_BLAST_ABOVE_TEXT, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 133, 133}},
	{&ScummEngine::VAR_VOICE_MODE, {NV, NV, NV, NV, NV, 60, NV, NV, NV, 33, 39}},
	{&ScummEngine::VAR_MUSIC_BUNDLE_LOADED, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 135, 45}},
	{&ScummEngine::VAR_VOICE_BUNDLE_LOADED, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 136, 46}},
	{&ScummEngine::VAR_LEFTBTN_DOWN, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 22, 16}},
	{&ScummEngine::VAR_RIGHTBTN_DOWN, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 23, 17}},
	{&ScummEngine::VAR_LEFTBTN_HOLD, {NV, NV, NV, NV, NV, 74, 74, 74, 17, 24, 18}},
	{&ScummEngine::VAR_RIGHTBTN_HOLD, {NV, NV, NV, NV, NV, 75, 75, 75, 18, 25, 19}},
	{&ScummEngine::VAR_SAVELOAD_SCRIPT, {NV, NV, NV, NV, NV, 61, NV, NV, NV, 60, NV}},
	{&ScummEngine::VAR_SAVELOAD_SCRIPT2, {NV, NV, NV, NV, NV, 62, NV, NV, NV, 61, NV}},
	{&ScummEngine::VAR_CUSTOMSCALETABLE, {NV, NV, NV, NV, NV, V(123, kSamnmax), NV, NV, NV, V(119, kFullThrottle), NV}},
	{&ScummEngine::VAR_V6_SOUNDMODE, {NV, NV, NV, NV, NV, V(9, kSamnmax), NV, NV, NV, NV, NV}},
	{&ScummEngine::VAR_CHARCOUNT, {10, 7, NV, NV, NV, NV, NV, NV, NV, NV, NV}},
	{&ScummEngine::VAR_ENTRYPOINT_EXISTS, {NV, 18, NV, NV, NV, NV, NV, NV, NV, NV, NV}},
	{&ScummEngine::VAR_ACTIVE_VERB, {NV, 8, NV, NV, NV, NV, NV, NV, NV, NV, NV}},
	{&ScummEngine::VAR_ACTIVE_OBJECT1, {NV, 9, NV, NV, NV, NV, NV, NV, NV, NV, NV}},
	{&ScummEngine::VAR_ACTIVE_OBJECT2, {NV, 10, NV, NV, NV, NV, NV, NV, NV, NV, NV}},
	{&ScummEngine::VAR_CLICK_AREA, {NV, 32, NV, NV, NV, NV, NV, NV, NV, NV, NV}},
	{&ScummEngine::VAR_SKIP_RESET_TALK_ACTOR, {NV, NV, NV, NV, NV, NV, NV, NV, V(125, kHe98), NV, NV}},
	{&ScummEngine::VAR_MUSIC_CHANNEL, {NV, NV, NV, NV, NV, NV, NV, 14, 52, NV, NV}},
	{&ScummEngine::VAR_SOUND_CHANNEL, {NV, NV, NV, NV, NV, NV, NV, 10, 51, NV, NV}},
	{&ScummEngine::VAR_SCRIPT_CYCLE, {NV, NV, NV, NV, NV, NV, NV, NV, V(103, kHe90), NV, NV}},
	{&ScummEngine::VAR_NUM_SCRIPT_CYCLES, {NV, NV, NV, NV, NV, NV, NV, NV, V(104, kHe90), NV, NV}},
	{&ScummEngine::VAR_KEY_STATE, {NV, NV, NV, NV, NV, NV, NV, NV, 86, NV, NV}},
	{&ScummEngine::VAR_CLICKED_KEY, {NV, NV, NV, NV, NV, NV, NV, NV, 75, NV, NV}},
	{&ScummEngine::VAR_NUM_GLOBAL_OBJS, {NV, NV, NV, NV, NV, NV, NV, NV, 74, 37, NV}},
	{&ScummEngine::VAR_SENTENCE_VERB, {NV, 26, NV, NV, NV, NV, NV, NV, NV, NV, NV}},
	{&ScummEngine::VAR_SENTENCE_OBJECT1, {NV, 27, NV, NV, NV, NV, NV, NV, NV, NV, NV}},
	{&ScummEngine::VAR_SENTENCE_OBJECT2, {NV, 28, NV, NV, NV, NV, NV, NV, NV, NV, NV}},
	{&ScummEngine::VAR_SENTENCE_PREPOSITION, {NV, 29, NV, NV, NV, NV, NV, NV, NV, NV, NV}},
	{&ScummEngine::VAR_BACKUP_VERB, {NV, 38, NV, NV, NV, NV, NV, NV, NV, NV, NV}},
};

const VarRow<ScummEngine_v6> kV6EngineVars[] = {
	{&ScummEngine_v6::VAR_VIDEONAME, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 123, NV}},
	{&ScummEngine_v6::VAR_RANDOM_NR, {NV, NV, NV, NV, NV, 118, 118, 118, 5, 34, NV}},
	{&ScummEngine_v6::VAR_KERNEL_TEXT, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 130, NV}},
	{&ScummEngine_v6::VAR_TIMEDATE_YEAR, {NV, NV, NV, NV, NV, 119, 119, 119, 67, 16, 24}},
	{&ScummEngine_v6::VAR_TIMEDATE_MONTH, {NV, NV, NV, NV, NV, 129, 129, 129, 66, 17, 25}},
	{&ScummEngine_v6::VAR_TIMEDATE_DAY, {NV, NV, NV, NV, NV, 128, 128, 128, 65, 18, 26}},
	{&ScummEngine_v6::VAR_TIMEDATE_HOUR, {NV, NV, NV, NV, NV, 125, 125, 125, 63, 19, 27}},
	{&ScummEngine_v6::VAR_TIMEDATE_MINUTE, {NV, NV, NV, NV, NV, 126, 126, 126, 64, 20, 28}},
	{&ScummEngine_v6::VAR_TIMEDATE_SECOND, {NV, NV, NV, NV, NV, NV, NV, NV, NV, 21, 29}},
};

const VarRow<ScummEngine_v70he> kV70heEngineVars[] = {
	{&ScummEngine_v70he::VAR_NUM_SOUND_CHANNELS, {NV, NV, NV, NV, NV, NV, NV, 9, 88, NV, NV}},
	{&ScummEngine_v70he::VAR_WIZ_TCOLOR, {NV, NV, NV, NV, NV, NV, NV, NV, V(117, kHe95), NV, NV}},
};

// All numbers lie in the HE 72 column, which serves HE 72 and up; the conditions mark variables
// that hold only from a later version on. On HE 80 VAR_PLATFORM is 78 while VAR_NUM_SPRITES is
// unmapped.
const VarRow<ScummEngine_v72he> kV72heEngineVars[] = {
	{&ScummEngine_v72he::VAR_NUM_ROOMS, {NV, NV, NV, NV, NV, NV, NV, NV, 68, NV, NV}},
	{&ScummEngine_v72he::VAR_NUM_SCRIPTS, {NV, NV, NV, NV, NV, NV, NV, NV, 69, NV, NV}},
	{&ScummEngine_v72he::VAR_NUM_SOUNDS, {NV, NV, NV, NV, NV, NV, NV, NV, 70, NV, NV}},
	{&ScummEngine_v72he::VAR_NUM_COSTUMES, {NV, NV, NV, NV, NV, NV, NV, NV, 71, NV, NV}},
	{&ScummEngine_v72he::VAR_NUM_IMAGES, {NV, NV, NV, NV, NV, NV, NV, NV, 72, NV, NV}},
	{&ScummEngine_v72he::VAR_NUM_CHARSETS, {NV, NV, NV, NV, NV, NV, NV, NV, 73, NV, NV}},
	{&ScummEngine_v72he::VAR_NUM_SPRITE_GROUPS, {NV, NV, NV, NV, NV, NV, NV, NV, V(105, kHe95), NV, NV}},
	{&ScummEngine_v72he::VAR_NUM_SPRITES, {NV, NV, NV, NV, NV, NV, NV, NV, V(106, kHe95), NV, NV}},
	{&ScummEngine_v72he::VAR_NUM_PALETTES, {NV, NV, NV, NV, NV, NV, NV, NV, V(130, kHe99), NV, NV}},
	{&ScummEngine_v72he::VAR_NUM_UNK, {NV, NV, NV, NV, NV, NV, NV, NV, V(131, kHe99), NV, NV}},
	{&ScummEngine_v72he::VAR_POLYGONS_ONLY, {NV, NV, NV, NV, NV, NV, NV, NV, 76, NV, NV}},
	{&ScummEngine_v72he::VAR_PLATFORM, {NV, NV, NV, NV, NV, NV, NV, NV, V(78, kHe80), NV, NV}},
	{&ScummEngine_v72he::VAR_WINDOWS_VERSION, {NV, NV, NV, NV, NV, NV, NV, NV, 79, NV, NV}},
	{&ScummEngine_v72he::VAR_CURRENT_CHARSET, {NV, NV, NV, NV, NV, NV, NV, NV, 80, NV, NV}},
	{&ScummEngine_v72he::VAR_U32_VERSION, {NV, NV, NV, NV, NV, NV, NV, NV, V(107, kHe95), NV, NV}},
	{&ScummEngine_v72he::VAR_U32_ARRAY_UNK, {NV, NV, NV, NV, NV, NV, NV, NV, V(116, kHe95), NV, NV}},
};

#undef NV
#undef V

// The HE tests are lower bounds, so a game of HE 99 meets all five. The default takes in kAnyGame.
bool conditionHolds(const ScummEngine &vm, int condition) {
	switch (condition) {
	case kLoomCd: return vm._gameId == GID_LOOM_CD;
	case kSamnmax: return vm._gameId == GID_SAMNMAX;
	case kFullThrottle: return vm._gameId == GID_FT;
	case kHe80: return vm._heversion >= 80;
	case kHe90: return vm._heversion >= 90;
	case kHe95: return vm._heversion >= 95;
	case kHe98: return vm._heversion >= 98;
	case kHe99: return vm._heversion >= 99;
	default: return true;
	}
}

// Picks the numbering that mapVariables reads. Version 6 falls through the switch and is told
// apart by its HE version, highest first, so HE 90 takes the HE 72 column; a game that is not HE
// ends at kColV6.
int variableColumn(const ScummEngine &vm) {
	if (vm._version <= 2)
		return (vm._gameId == GID_MANIAC && vm._gamePlatform == Common::kPlatformC64) ? kColC64 : kColV12;
	switch (vm._version) {
	case 3: return kColV3;
	case 4: return kColV4;
	case 5: return kColV5;
	case 7: return kColV7;
	case 8: return kColV8;
	default: break;
	}
	if (vm._heversion >= 72)
		return kColHE72;
	if (vm._heversion >= 70)
		return kColHE70;
	if (vm._heversion >= 60)
		return kColHE60;
	return kColV6;
}

// Writes each member named in the table, also those without a number, so no old number survives a
// second call. The count of rows, N, is deduced from the array.
template<class Engine, int N>
void mapVariables(Engine &vm, const VarRow<Engine> (&rows)[N]) {
	const int column = variableColumn(vm);
	for (const VarRow<Engine> &row : rows) {
		int cell = row.number[column];
		// The mark of a variable the game does not have; code shared between versions compares
		// with it before use.
		byte value = 0xFF;
		if (cell >= 0 && conditionHolds(vm, cell >> 8))
			value = (byte)(cell & 0xFF);
		vm.*row.member = value;
	}
}

} // End of anonymous namespace

// Each class maps its parent's members before its own, so one call on the most derived class fills
// them all. This has to come before initEngineVariables, which stores through the numbers.
void ScummEngine::mapEngineVariables() {
	mapVariables(*this, kEngineVars);
}

void ScummEngine_v6::mapEngineVariables() {
	ScummEngine::mapEngineVariables();
	mapVariables(*this, kV6EngineVars);
}

void ScummEngine_v70he::mapEngineVariables() {
	ScummEngine_v6::mapEngineVariables();
	mapVariables(*this, kV70heEngineVars);
}

void ScummEngine_v72he::mapEngineVariables() {
	ScummEngine_v70he::mapEngineVariables();
	mapVariables(*this, kV72heEngineVars);
}

// Returns a reference, so the start values can assign through it. Numbers used without a name,
// such as 39 and 74 below, are held to the allocated range here, and an access before _globalVars
// exists ends in the error as well.
int32 &ScummEngine::globalVar(int var) {
	if (var < 0 || var >= _numVariables || !_globalVars)
		error("Illegal access to variable %d", var);
	return _globalVars[var];
}

// Start values for versions 3 and up. The large block belongs to versions before 7 and HE before
// 70; the rest runs for each derived class that calls this. Derived classes call it first and then
// overwrite or add to what it set.
void ScummEngine::initEngineVariables() {
	// The HE 72, version 7 and version 8 columns have no numbers for the sound card and video
	// mode, so nothing in this block may run for them.
	if (_heversion < 70 && _version < 7) {
		// The null driver gives 0, the two speaker drivers 1 and AdLib 3. The default holds the
		// drivers left over, where game and platform decide between 4 and 3.
		switch (_musicDriver) {
		case kMidiDriverNull:
			VAR(VAR_SOUNDCARD) = 0;
			break;
		case kMidiDriverAdlib:
			VAR(VAR_SOUNDCARD) = 3;
			break;
		case kMidiDriverPCSpeaker:
		case kMidiDriverPCjr:
			VAR(VAR_SOUNDCARD) = 1;
			break;
		default:
			if ((_gameId == GID_MONKEY_EGA || _gameId == GID_MONKEY_VGA || _gameId == GID_LOOM) &&
			    _gamePlatform == Common::kPlatformPC) {
				// The Roland music of Loom and the EGA Monkey Island comes with a patch of its
				// own; the version 4 Monkey Island needs none.
				if (_gameId == GID_LOOM) {
					// Loom wants 82.LFL, 83.LFL and 84.LFL, and warns once for each that is
					// absent. The warning does not stop the game, and 4 is set all the same.
					for (int i = 82; i <= 84; i++) {
						char name[16];
						snprintf(name, sizeof(name), "%d.LFL", i);
						if (!Common::File::exists(name))
							warning("Native MIDI support requires Roland patch from LucasArts");
					}
				} else if (_gameId == GID_MONKEY_EGA && !Common::File::exists("DISK09.LEC")) {
					warning("Native MIDI support requires Roland patch from LucasArts");
				}
				VAR(VAR_SOUNDCARD) = 4;
			} else {
				VAR(VAR_SOUNDCARD) = 3;
			}
			break;
		}

		// This mirrors the table: in the version 4 column the three numbers hold for Loom CD only,
		// and from version 5 on for all games the block reaches.
		if (_gameId == GID_LOOM_CD || _version >= 5) {
			VAR(VAR_SOUNDPARAM) = 0;
			VAR(VAR_SOUNDPARAM2) = 0;
			VAR(VAR_SOUNDPARAM3) = 0;
		}

		// The platform goes first, so an Amiga game gets 82 whatever the render mode. The render
		// modes count only for the platforms not named, and 19 is the value when none matches.
		if (_gamePlatform == Common::kPlatformFMTowns)
			VAR(VAR_VIDEOMODE) = 42;
		else if (_gamePlatform == Common::kPlatformMacintosh)
			VAR(VAR_VIDEOMODE) = 50;
		else if (_gamePlatform == Common::kPlatformAmiga)
			VAR(VAR_VIDEOMODE) = 82;
		else if (_renderMode == Common::kRenderModeCGA)
			VAR(VAR_VIDEOMODE) = 4;
		else if (_renderMode == Common::kRenderModeHercGreen || _renderMode == Common::kRenderModeHercAmber)
			VAR(VAR_VIDEOMODE) = 30;
		else if (_renderMode == Common::kRenderModeEGA)
			VAR(VAR_VIDEOMODE) = 13;
		else
			VAR(VAR_VIDEOMODE) = 19;

		VAR(VAR_CURRENTDRIVE) = 0;

		// Written by number because no name has 39 in the version 3 column; in versions 4 to 6 the
		// same number is VAR_DEBUGMODE.
		if (_gamePlatform == Common::kPlatformMacintosh && (_gameFeatures & GF_OLD_BUNDLE))
			globalVar(39) = 320;
		if (_gameId == GID_LOOM && _gamePlatform == Common::kPlatformPC)
			globalVar(39) = 80;

		if (_gameId == GID_LOOM || _version >= 4)
			VAR(VAR_HEAPSPACE) = 1400;
		// From here each test names the first version whose column has the number: 4 for the disk,
		// 5 for the mouse and 6 for VAR_V6_EMSSPACE.
		if (_version >= 4)
			VAR(VAR_FIXEDDISK) = 1;
		if (_version >= 5)
			VAR(VAR_MOUSEPRESENT) = 1;
		if (_version == 6)
			VAR(VAR_V6_EMSSPACE) = 10000;
	}

	// Tested by number, not by version: the two variables exist from version 6 on. They start with
	// the size of the screen, not of a room.
	if (VAR_ROOM_WIDTH != 0xFF && VAR_ROOM_HEIGHT != 0xFF) {
		VAR(VAR_ROOM_WIDTH) = _screenWidth;
		VAR(VAR_ROOM_HEIGHT) = _screenHeight;
	}
	// Versions 3, 4 and 8 and HE 72 have no number for this.
	if (VAR_FADE_DELAY != 0xFF)
		VAR(VAR_FADE_DELAY) = 3;
	VAR(VAR_CHARINC) = 4;
	setTalkingActor(0);
}

// Does not call the base, which would set VAR_SOUNDCARD, VAR_VIDEOMODE and VAR_CHARINC although
// versions 1 and 2 have no numbers for them. What is not set here keeps the value it had.
void ScummEngine_v2::initEngineVariables() {
	if (_gameId == GID_MANIAC && _gamePlatform == Common::kPlatformC64)
		VAR(VAR_EGO) = 3;
	// VAR_MACHINE_SPEED is missing from the C64 column, but variableColumn gives that column to
	// Maniac Mansion alone, so Zak has the number on the C64 too.
	if (_gameId == GID_ZAK)
		VAR(VAR_MACHINE_SPEED) = 0x7FFF;
}

void ScummEngine_v5::initEngineVariables() {
	ScummEngine::initEngineVariables();
	// VAR_V5_TALK_STRING_Y has a number in the version 4 and 5 columns only, so version 3 must be
	// left out.
	if (_version >= 4)
		VAR(VAR_V5_TALK_STRING_Y) = -80;
	if (VAR_CURRENT_LIGHTS != 0xFF)
		VAR(VAR_CURRENT_LIGHTS) = 11;
	if (_gameId == GID_MONKEY_CD || _gameId == GID_MONKEY_SEGA)
		globalVar(74) = 1225;
}

void ScummEngine_v60he::initEngineVariables() {
	ScummEngine::initEngineVariables();
	VAR(VAR_MACHINE_SPEED) = 2;
	// Must follow the base call, which sets both sound parameters to 0.
	VAR(VAR_SOUNDPARAM) = 1;
	VAR(VAR_SOUNDPARAM2) = 1;
}

// Goes straight to ScummEngine, so the three values of v60he are not applied. With HE 70 and up
// the base skips its large block.
void ScummEngine_v70he::initEngineVariables() {
	ScummEngine::initEngineVariables();
	// HE 70 has the number, HE 72 has not, and the v72he version comes through here too.
	if (VAR_MACHINE_SPEED != 0xFF)
		VAR(VAR_MACHINE_SPEED) = 13;
	VAR(VAR_NUM_SOUND_CHANNELS) = 8;
	VAR(VAR_MUSIC_CHANNEL) = 1;
	VAR(VAR_SOUND_CHANNEL) = 2;
}

// The counts are handed over as the highest valid number: 100 rooms give 99. They must be known
// before this runs.
void ScummEngine_v72he::initEngineVariables() {
	ScummEngine_v70he::initEngineVariables();
	VAR(VAR_VIDEO_PERFORMANCE) = 26;
	VAR(VAR_NUM_ROOMS) = _numRooms - 1;
	VAR(VAR_NUM_SCRIPTS) = _numScripts - 1;
	VAR(VAR_NUM_SOUNDS) = _numSounds - 1;
	VAR(VAR_NUM_COSTUMES) = _numCostumes - 1;
	VAR(VAR_NUM_IMAGES) = _numImages - 1;
	VAR(VAR_NUM_CHARSETS) = _numCharsets - 1;
	VAR(VAR_NUM_GLOBAL_OBJS) = _numGlobalObjects - 1;
}

// VAR_PLATFORM is mapped from HE 80 on, so it cannot be set in the v72he version; HE 72 games get
// no start value for VAR_WINDOWS_VERSION though they have its number.
void ScummEngine_v80he::initEngineVariables() {
	ScummEngine_v72he::initEngineVariables();
	VAR(VAR_PLATFORM) = 1;
	VAR(VAR_WINDOWS_VERSION) = 40;
}

void ScummEngine_v90he::initEngineVariables() {
	ScummEngine_v80he::initEngineVariables();
	VAR(VAR_SCRIPT_CYCLE) = 1;
	VAR(VAR_NUM_SCRIPT_CYCLES) = 1;
	if (_heversion >= 95) {
		// Never below 63, that is 64 groups counted from 0: 100 sprites make 25 and give 63, 400
		// make 100 and give 99.
		VAR(VAR_NUM_SPRITE_GROUPS) = (_numSprites / 4 < 64) ? 63 : _numSprites / 4 - 1;
		VAR(VAR_NUM_SPRITES) = _numSprites - 1;
		VAR(VAR_WIZ_TCOLOR) = 5;
	}
	// Both numbers exist from HE 95 on but get values only from HE 98. Without a logic object the
	// version is 0.
	if (_heversion >= 98) {
		VAR(VAR_U32_VERSION) = _logicHE ? _logicHE->versionID() : 0;
		VAR(VAR_U32_ARRAY_UNK) = 0;
	}
}

void ScummEngine_v99he::initEngineVariables() {
	ScummEngine_v90he::initEngineVariables();
	VAR(VAR_NUM_PALETTES) = _numPalettes;
	VAR(VAR_NUM_UNK) = _numUnk;
}

// The base skips its large block for these versions, so what version 7 shares with it, such as
// VAR_V6_EMSSPACE, is set here.
void ScummEngine_v7::initEngineVariables() {
	ScummEngine::initEngineVariables();
	// The two branches follow the table: of these two versions only 8 numbers the disk and the
	// language, and only 7 numbers VAR_V6_EMSSPACE and the object count.
	if (_version == 8) {
		VAR(VAR_CURRENTDISK) = 1;
		VAR(VAR_LANGUAGE) = _gameLanguage;
	} else {
		VAR(VAR_V6_EMSSPACE) = 10000;
		VAR(VAR_NUM_GLOBAL_OBJS) = _numGlobalObjects - 1;
	}
	VAR(VAR_DEFAULT_TALK_DELAY) = 60;
	VAR(VAR_VOICE_MODE) = Common::ConfigManager::instance().getBool("subtitles") ? 1 : 0;
}

} // End of namespace Scumm
