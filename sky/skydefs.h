// Numbers shared by the parts of the Sky engine: state flags, script variables, compact ids.
#ifndef SKY_SKYDEFS_H
#define SKY_SKYDEFS_H

#include "common/types.h"

namespace Sky {

// The engine-wide state every part reads and writes (one instance, SkyEngine::_systemVars).
struct SkyState {
	uint32 flags;          // kFlag... bits
	uint32 gameVersion;    // 109, 267, 288, 303, 331, 348, 365, 368 or 372
	uint16 language;       // Sky language number 0-7
	uint32 currentPalette; // id of the compact holding the palette in use
	uint16 frameMillis;    // length of one game frame
	uint16 currentMusic;   // music piece playing
	uint8 pastIntro;       // the game proper has begun
	uint8 quitGame;        // leave the main loop
	uint8 paused;          // paused with the P key
};

enum {
	kFlagMidiMusic = 0x20,
	kFlagAdlibMusic = 0x80,
	kFlagFxOff = 0x800,
	kFlagMusicOff = 0x1000,
	kFlagChoosing = 0x4000,
	kFlagGameRestored = 0x20000,
	kFlagAllowSpeech = 0x800000,
	kFlagAllowText = 0x1000000,
	kFlagMouseLocked = 0x8000000
};

// Sky language numbers.
enum {
	kSkyEnglishGB = 0,
	kSkyGerman = 1,
	kSkyFrench = 2,
	kSkyEnglishUS = 3,
	kSkySwedish = 4,
	kSkyItalian = 5,
	kSkyPortuguese = 6,
	kSkySpanish = 7
};

// Script variables the engine itself uses (indexes into Logic::_scriptVariables).
enum {
	kVarResult = 0,
	kVarScreen = 1,
	kVarLogicListNo = 2,
	kVarMouseListNo = 6,
	kVarDrawListNo = 8,
	kVarCurId = 12,
	kVarMouseStatus = 13,
	kVarMouseStop = 14,
	kVarButton = 15,
	kVarSpecialItem = 17,
	kVarGetOff = 18,
	kVarCursorId = 22,
	kVarSafeX = 25,
	kVarSafeY = 26,
	kVarPlayerX = 27,
	kVarPlayerY = 28,
	kVarPlayerMood = 29,
	kVarPlayerScreen = 30,
	kVarHitId = 37,
	kVarLayer0Id = 41,
	kVarLayer1Id = 42,
	kVarLayer2Id = 43,
	kVarLayer3Id = 44,
	kVarGrid1Id = 45,
	kVarGrid2Id = 46,
	kVarGrid3Id = 47,
	kVarTheChosenOne = 51,
	kVarText1 = 53,
	kVarMenuLength = 100,
	kVarScrollOffset = 101,
	kVarMenu = 102,
	kVarObjectHeld = 103,
	kVarRnd = 115,
	kVarCurSection = 143,
	kVarConsoleType = 345,
	kVarReichDoorFlag = 470,
	kVarFsCommand = 643,
	kVarEnterDigits = 644,
	kVarLincDigit0 = 646,

	kNumScriptVars = 838
};

// Compacts with fixed roles.
enum {
	kCptJoey = 1,
	kCptFoster = 3,
	kCptText1 = 23,      // the text compacts 23-33
	kCptText11 = 33,
	kCptLeftArrow = 47,
	kCptRightArrow = 48,
	kCptBlank1 = 51,
	kCptTalkTable = 188,
	kCptMoveList = 189,
	kCptReichDoor = 12459
};

// Data-disk files with fixed roles.
enum {
	kFileStartupPalette = 60111,
	kFileStartupScreen = 60110,
	kFileFirstGrid = 60000,
	kFileSystemCursors = 60300,
	kFileObjectCursors = 60301,
	kFileObjectCursorsSection5 = 60302,
	kFileFirstModule = 60400,
	kFileFirstText = 60600
};

// Item-table slots.
enum {
	kItemTableSize = 300,
	kFirstTextSlot = 274 // text compact id + 251
};

// Game picture geometry: game coordinates of the picture's top-left pixel.
enum {
	kGameScreenWidth = 320,
	kGameScreenHeight = 192,
	kFullScreenHeight = 200,
	kTopLeftX = 128,
	kTopLeftY = 136
};

} // End of namespace Sky

#endif
