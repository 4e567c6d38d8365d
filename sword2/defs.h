// Broken Sword 2: resource types, the script result codes and the global variables the engine knows.
#ifndef SWORD2_DEFS_H
#define SWORD2_DEFS_H

#include "common/types.h"

namespace Sword2 {

// The first byte of every resource.
enum ResourceType {
	ANIMATION_FILE = 1,
	SCREEN_FILE = 2,
	GAME_OBJECT = 3,
	WALK_GRID_FILE = 4,
	GLOBAL_VAR_FILE = 5,
	PARALLAX_FILE_null = 6,
	RUN_LIST = 7,
	TEXT_FILE = 8,
	SCREEN_MANAGER = 9,
	MOUSE_FILE = 10,
	WAV_FILE = 11,
	ICON_FILE = 12,
	PALETTE_FILE = 13
};

// Every resource starts with this many header bytes.
enum { kResourceHeaderSize = 44 };

// Low three bits of a script function's result; bits 3 and up carry a value.
enum ScriptResult {
	kResultStop = 0,
	kResultContinue = 1,
	kResultTerminate = 2,
	kResultRepeat = 3,
	kResultGosub = 4
};

// A continue result carrying v for CP_JUMP_ON_RETURNED.
inline int32 continueWith(int32 v) {
	return (int32)((uint32)v << 3) | kResultContinue;
}

// Resources the engine names.
enum {
	kGlobalsRes = 1,
	kPlayerRes = 8,
	kInventoryRes = 44,
	kNormalPointer = 17,
	kControlPanelPalette = 261,
	kMessagesText = 3258,
	kCdPromptText = 2283
};

// Global script variables (index of a 32-bit word in resource 1 behind its header).
enum GlobalVar {
	kVarId = 0,
	kVarResult = 1,
	kVarPlayerAction = 2,
	kVarClickX = 4,
	kVarClickY = 5,
	kVarSubjectCount = 6,
	kVarCombineBase = 7,
	kVarSpeechTarget = 9,
	kVarSpeechIns1 = 10,
	kVarSpeechIns2 = 11,
	kVarSpeechIns3 = 12,
	kVarInConversation = 13,
	kVarObjectHeld = 14,
	kVarChooserCountFlag = 15,
	kVarSpeechCommand = 59,
	kVarSpeechIns4 = 60,
	kVarSpeechIns5 = 61,
	kVarLocation = 62,
	kVarLeftButton = 109,
	kVarRightButton = 110,
	kVarPlayerFeetX = 141,
	kVarPlayerFeetY = 142,
	kVarClickedId = 178,
	kVarScrollOffsetX = 345,
	kVarScrollOffsetY = 346,
	kVarMouseAvailable = 686,
	kVarExitClickId = 710,
	kVarAbandonWalk = 713, // also the exit fade of a double-clicked exit
	kVarPyramidState = 913,
	kVarSystemTestingAnims = 912,
	kVarPlayerDir = 937,
	kVarNicoState = 1003,
	kVarMopState = 1017,
	kVarAutoSelected = 1115,
	kVarDemo = 1153,
	kVarSystemTestingText = 1230,
	kVarTextTestBackwards = 1245,
	kVarPlayerDead = 1256,
	kVarSystemTestLineNo = 1264,
	kVarTalkAnimMode = 1278,
	kVarPlayerScrollX = 1314
};

} // End of namespace Sword2

#endif
