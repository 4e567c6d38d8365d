// Broken Sword 1: rooms, their layers and parallax, sprites, scrolling, palette and fades.
#include "sword1/screen.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/system.h"
#include "sword1/logic.h"
#include "sword1/objectman.h"
#include "sword1/resman.h"
#include "sword1/sword1.h"
#include "sword1/text.h"

#include <cstdlib>
#include <cstring>

namespace Sword1 {

// A row with n layers names n layer resources and n - 1 mask grids, because the background has no
// grid. The fourth number is the width of a mask grid line in entries: a room 784 wide has 784 /
// 16 = 49 cells and 65 entries. The rows of zeros hold no room, and checkedRoom stops on them. The
// constructor copies the table, and the code below works on that copy.
const RoomInfo Screen::kRoomTable[100] = {
	{0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0}, 0, 0, {0, 0}}, // 0
	{3, 784, 400, 65, {0x06010002, 0x06010003, 0x06010004, 0}, {0x06010005, 0x06010006, 0}, 0x06010001, 0x06010000, {0x06010008, 0}}, // 1
	{3, 640, 400, 56, {0x06020001, 0x06020002, 0x06020003, 0}, {0x06020004, 0x06020005, 0}, 0x06020000, 0x06010000, {0, 0}}, // 2
	{3, 640, 400, 56, {0x06030001, 0x06030002, 0x06030003, 0}, {0x06030004, 0x06030005, 0}, 0x06030000, 0x06010000, {0, 0}}, // 3
	{3, 640, 400, 56, {0x06040001, 0x06040002, 0x06040003, 0}, {0x06040004, 0x06040005, 0}, 0x06040000, 0x06010000, {0, 0}}, // 4
	{3, 640, 400, 56, {0x06050001, 0x06050002, 0x06050003, 0}, {0x06050004, 0x06050005, 0}, 0x06050000, 0x06010000, {0, 0}}, // 5
	{2, 640, 400, 56, {0x06060002, 0x06060003, 0, 0}, {0x06060004, 0, 0}, 0x06060001, 0x06060000, {0, 0}}, // 6
	{3, 640, 400, 56, {0x06070001, 0x06070002, 0x06070003, 0}, {0x06070004, 0x06070005, 0}, 0x06070000, 0x06060000, {0, 0}}, // 7
	{3, 784, 400, 65, {0x06080001, 0x06080002, 0x06080003, 0}, {0x06080004, 0x06080005, 0}, 0x06080000, 0x06010000, {0x06080007, 0}}, // 8
	{3, 640, 400, 56, {0x07010002, 0x07010003, 0x07010004, 0}, {0x07010005, 0x07010006, 0}, 0x07010001, 0x07010000, {0, 0}}, // 9
	{2, 640, 400, 56, {0x07020002, 0x07020003, 0, 0}, {0x07020004, 0, 0}, 0x07020001, 0x07020000, {0, 0}}, // 10
	{3, 640, 400, 56, {0x07030001, 0x07030002, 0x07030003, 0}, {0x07030004, 0x07030005, 0}, 0x07030000, 0x07010000, {0, 0}}, // 11
	{2, 640, 400, 56, {0x07040001, 0x07040002, 0, 0}, {0x07040003, 0, 0}, 0x07040000, 0x07010000, {0, 0}}, // 12
	{3, 976, 400, 77, {0x07050002, 0x07050003, 0x07050004, 0}, {0x07050005, 0x07050006, 0}, 0x07050001, 0x07050000, {0, 0}}, // 13
	{2, 640, 400, 56, {0x07060001, 0x07060002, 0, 0}, {0x07060003, 0, 0}, 0x07060000, 0x07010000, {0, 0}}, // 14
	{3, 640, 400, 56, {0x07070001, 0x07070002, 0x07070003, 0}, {0x07070004, 0x07070005, 0}, 0x07070000, 0x07010000, {0, 0}}, // 15
	{2, 640, 400, 56, {0x07080001, 0x07080002, 0, 0}, {0x07080003, 0, 0}, 0x07080000, 0x07010000, {0, 0}}, // 16
	{3, 640, 400, 56, {0x07090001, 0x07090002, 0x07090003, 0}, {0x07090004, 0x07090005, 0}, 0x07090000, 0x07010000, {0, 0}}, // 17
	{3, 640, 400, 56, {0x070A0002, 0x070A0003, 0x070A0004, 0}, {0x070A0005, 0x070A0006, 0}, 0x070A0001, 0x070A0000, {0, 0}}, // 18
	{3, 848, 864, 69, {0x0A010001, 0x0A010002, 0x0A010003, 0}, {0x0A010004, 0x0A010005, 0}, 0x0A010006, 0x0A010000, {0, 0}}, // 19
	{4, 640, 400, 56, {0x0A020001, 0x0A020002, 0x0A020003, 0x0A020004}, {0x0A020005, 0x0A020006, 0x0A020007}, 0x0A020008, 0x0A020000, {0, 0}}, // 20
	{3, 640, 400, 56, {0x0A030000, 0x0A030001, 0x0A030002, 0}, {0x0A030003, 0x0A030004, 0}, 0x0A030005, 0x05000003, {0, 0}}, // 21
	{2, 784, 400, 65, {0x0A040001, 0x0A040002, 0, 0}, {0x0A040003, 0, 0}, 0x0A040004, 0x0A040000, {0, 0}}, // 22
	{1, 640, 400, 56, {0x0A050000, 0, 0, 0}, {0, 0, 0}, 0x0A050001, 0x05000003, {0, 0}}, // 23
	{2, 880, 400, 71, {0x0A060000, 0x0A060001, 0, 0}, {0x0A060002, 0, 0}, 0x0A060004, 0x05000003, {0x0A060003, 0}}, // 24
	{2, 640, 400, 56, {0x0A070001, 0x0A070002, 0, 0}, {0x0A070003, 0, 0}, 0x0A070004, 0x0A070000, {0, 0}}, // 25
	{3, 640, 400, 56, {0x0A080001, 0x0A080002, 0x0A080003, 0}, {0x0A080004, 0x0A080005, 0}, 0x0A080006, 0x0A080000, {0, 0}}, // 26
	{3, 640, 400, 56, {0x08040002, 0x08040003, 0x08040004, 0}, {0x08040005, 0x08040006, 0}, 0x08040001, 0x05000003, {0, 0}}, // 27
	{3, 640, 400, 56, {0x08050002, 0x08050003, 0x08050004, 0}, {0x08050005, 0x08050006, 0}, 0x08050001, 0x08050000, {0, 0}}, // 28
	{2, 640, 400, 56, {0x08060003, 0x08060004, 0, 0}, {0x08060005, 0, 0}, 0x08060002, 0x08060000, {0, 0}}, // 29
	{1, 640, 400, 56, {0x080A0040, 0, 0, 0}, {0, 0, 0}, 0x080A0041, 0x08040000, {0, 0}}, // 30
	{1, 640, 400, 56, {0x08070001, 0, 0, 0}, {0, 0, 0}, 0x08070000, 0x08040000, {0, 0}}, // 31
	{3, 640, 400, 56, {0x08080001, 0x08080002, 0x08080003, 0}, {0x08080004, 0x08080005, 0}, 0x08080000, 0x08040000, {0, 0}}, // 32
	{3, 640, 400, 56, {0x08090001, 0x08090002, 0x08090003, 0}, {0x08090004, 0x08090005, 0}, 0x08090000, 0x08040000, {0, 0}}, // 33
	{4, 1120, 400, 86, {0x080A0001, 0x080A0002, 0x080A0003, 0x080A0004}, {0x080A0005, 0x080A0006, 0x080A0007}, 0x080A0000, 0x08040000, {0x080A0009, 0}}, // 34
	{2, 640, 400, 56, {0x080B0001, 0x080B0002, 0, 0}, {0x080B0003, 0, 0}, 0x080B0000, 0x08040000, {0, 0}}, // 35
	{2, 960, 400, 76, {0x09010001, 0x09010002, 0, 0}, {0x09010003, 0, 0}, 0x09010004, 0x09010000, {0x09010006, 0}}, // 36
	{2, 640, 400, 56, {0x09020001, 0x09020002, 0, 0}, {0x09020003, 0, 0}, 0x09020000, 0x05000003, {0, 0}}, // 37
	{2, 640, 400, 56, {0x09030002, 0x09030003, 0, 0}, {0x09030004, 0, 0}, 0x09030001, 0x09030000, {0, 0}}, // 38
	{2, 640, 400, 56, {0x09040001, 0x09040002, 0, 0}, {0x09040003, 0, 0}, 0x09040004, 0x09040000, {0, 0}}, // 39
	{1, 640, 400, 56, {0x09050000, 0, 0, 0}, {0, 0, 0}, 0x09050001, 0x05000003, {0, 0}}, // 40
	{2, 640, 400, 56, {0x09060000, 0x09060001, 0, 0}, {0x09060002, 0, 0}, 0x09060003, 0x05000003, {0, 0}}, // 41
	{3, 640, 400, 56, {0x09070001, 0x09070002, 0x09070003, 0}, {0x09070004, 0x09070005, 0}, 0x09070000, 0x05000003, {0, 0}}, // 42
	{2, 640, 400, 56, {0x09080001, 0x09080002, 0, 0}, {0x09080003, 0, 0}, 0x09080000, 0x05000003, {0, 0}}, // 43
	{0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0}, 0, 0, {0, 0}}, // 44
	{2, 1152, 400, 88, {0x0C020002, 0x0C020003, 0, 0}, {0x0C020004, 0, 0}, 0x0C020005, 0x0C020001, {0x0C020007, 0}}, // 45
	{3, 640, 400, 56, {0x070B0001, 0x070B0002, 0x070B0003, 0}, {0x070B0004, 0x070B0005, 0}, 0x070B0000, 0x07010000, {0, 0}}, // 46
	{3, 640, 800, 56, {0x0C030000, 0x0C030001, 0x0C030002, 0}, {0x0C030003, 0x0C030004, 0}, 0x0C030005, 0x0C020000, {0, 0}}, // 47
	{3, 1184, 400, 90, {0x09090001, 0x09090002, 0x09090003, 0}, {0x09090004, 0x09090005, 0}, 0x09090006, 0x09090000, {0x09090008, 0}}, // 48
	{3, 640, 400, 56, {0x0C040000, 0x0C040001, 0x0C040002, 0}, {0x0C040003, 0x0C040004, 0}, 0x0C040005, 0x0C020000, {0, 0}}, // 49
	{4, 640, 400, 56, {0x0C050000, 0x0C050001, 0x0C050002, 0x0C050003}, {0x0C050004, 0x0C050005, 0x0C050006}, 0x0C050007, 0x0C020000, {0, 0}}, // 50
	{0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0}, 0, 0, {0, 0}}, // 51
	{0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0}, 0, 0, {0, 0}}, // 52
	{1, 880, 1736, 71, {0x0C060000, 0, 0, 0}, {0, 0, 0}, 0x0C060001, 0x0C060004, {0x0C060003, 0x0C060002}}, // 53
	{2, 896, 1112, 72, {0x0C070000, 0x0C070001, 0, 0}, {0x0C070002, 0, 0}, 0x0C070003, 0x0C020000, {0x0C070005, 0}}, // 54
	{1, 1040, 400, 81, {0x0C080001, 0, 0, 0}, {0, 0, 0}, 0x0C080002, 0x0C080000, {0x0C080004, 0}}, // 55
	{3, 640, 400, 56, {0x0B010001, 0x0B010002, 0x0B010003, 0}, {0x0B010004, 0x0B010005, 0}, 0x0B010006, 0x0B010000, {0, 0}}, // 56
	{2, 1760, 400, 126, {0x0B020000, 0x0B020001, 0, 0}, {0x0B020002, 0, 0}, 0x0B020003, 0x0B010000, {0x0B020005, 0}}, // 57
	{2, 864, 400, 70, {0x0B030000, 0x0B030001, 0, 0}, {0x0B030002, 0, 0}, 0x0B030003, 0x0B010000, {0x0B030005, 0}}, // 58
	{3, 640, 400, 56, {0x0B040000, 0x0B040001, 0x0B040002, 0}, {0x0B040003, 0x0B040004, 0}, 0x0B040005, 0x0B010000, {0, 0}}, // 59
	{3, 640, 400, 56, {0x0B050000, 0x0B050001, 0x0B050002, 0}, {0x0B050003, 0x0B050004, 0}, 0x0B050005, 0x0B010000, {0, 0}}, // 60
	{2, 640, 400, 56, {0x0B060000, 0x0B060001, 0, 0}, {0x0B060002, 0, 0}, 0x0B060003, 0x0B010000, {0, 0}}, // 61
	{1, 640, 400, 56, {0x0B070000, 0, 0, 0}, {0, 0, 0}, 0x0B070001, 0x05000003, {0, 0}}, // 62
	{2, 2160, 400, 151, {0x0D010001, 0x0D010002, 0, 0}, {0x0D010003, 0, 0}, 0x0D010004, 0x0D010000, {0, 0}}, // 63
	{0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0}, 0, 0, {0, 0}}, // 64
	{2, 640, 400, 56, {0x0D020000, 0x0D020001, 0, 0}, {0x0D020002, 0, 0}, 0x0D020003, 0x0D010000, {0, 0}}, // 65
	{1, 640, 400, 56, {0x0D030000, 0, 0, 0}, {0, 0, 0}, 0x0D030001, 0x0D010000, {0, 0}}, // 66
	{2, 640, 400, 56, {0x0D040000, 0x0D040001, 0, 0}, {0x0D040002, 0, 0}, 0x0D040003, 0x0D010000, {0, 0}}, // 67
	{0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0}, 0, 0, {0, 0}}, // 68
	{2, 640, 400, 56, {0x0D050001, 0x0D050002, 0, 0}, {0x0D050003, 0, 0}, 0x0D050004, 0x0D050000, {0, 0}}, // 69
	{0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0}, 0, 0, {0, 0}}, // 70
	{2, 1760, 400, 126, {0x0E010000, 0x0E010001, 0, 0}, {0x0E010002, 0, 0}, 0x0E010003, 0x05000003, {0x0E010005, 0}}, // 71
	{2, 640, 400, 56, {0x0E020000, 0x0E020001, 0, 0}, {0x0E020002, 0, 0}, 0x0E020003, 0x05000003, {0, 0}}, // 72
	{3, 640, 400, 56, {0x0E030001, 0x0E030002, 0x0E030003, 0}, {0x0E030004, 0x0E030005, 0}, 0x0E030006, 0x0E030000, {0, 0}}, // 73
	{2, 1136, 400, 87, {0x0E040001, 0x0E040002, 0, 0}, {0x0E040003, 0, 0}, 0x0E040004, 0x0E040000, {0, 0}}, // 74
	{1, 640, 400, 56, {0x0E050000, 0, 0, 0}, {0, 0, 0}, 0x0E050001, 0x0E040000, {0, 0}}, // 75
	{1, 640, 400, 56, {0x0E060000, 0, 0, 0}, {0, 0, 0}, 0x0E060001, 0x0E040000, {0, 0}}, // 76
	{1, 640, 400, 56, {0x0E070000, 0, 0, 0}, {0, 0, 0}, 0x0E070001, 0x0E040000, {0, 0}}, // 77
	{1, 640, 400, 56, {0x0E080000, 0, 0, 0}, {0, 0, 0}, 0x0E080001, 0x0E040000, {0, 0}}, // 78
	{1, 640, 400, 56, {0x0E090000, 0, 0, 0}, {0, 0, 0}, 0x0E090001, 0x0E040000, {0, 0}}, // 79
	{1, 640, 400, 56, {0x05000001, 0, 0, 0}, {0, 0, 0}, 0x05000000, 0x05000003, {0, 0}}, // 80
	{1, 640, 400, 56, {0x07090010, 0, 0, 0}, {0, 0, 0}, 0x0709000F, 0x05000003, {0, 0}}, // 81
	{1, 640, 400, 56, {0x0C080007, 0, 0, 0}, {0, 0, 0}, 0x0C080008, 0x05000003, {0, 0}}, // 82
	{0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0}, 0, 0, {0, 0}}, // 83
	{0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0}, 0, 0, {0, 0}}, // 84
	{0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0}, 0, 0, {0, 0}}, // 85
	{1, 640, 400, 56, {0x05010001, 0, 0, 0}, {0, 0, 0}, 0x05010000, 0x05000003, {0, 0}}, // 86
	{1, 640, 400, 56, {0x09090023, 0, 0, 0}, {0, 0, 0}, 0x09090024, 0x05000003, {0, 0}}, // 87
	{1, 640, 400, 56, {0x09090025, 0, 0, 0}, {0, 0, 0}, 0x09090026, 0x05000003, {0, 0}}, // 88
	{0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0}, 0, 0, {0, 0}}, // 89
	{1, 640, 400, 56, {0x05020000, 0, 0, 0}, {0, 0, 0}, 0x05020001, 0x05020002, {0, 0}}, // 90
	{1, 640, 400, 56, {0x05030000, 0, 0, 0}, {0, 0, 0}, 0x05030001, 0x05000003, {0, 0}}, // 91
	{1, 640, 400, 56, {0x0709000B, 0, 0, 0}, {0, 0, 0}, 0x0709000C, 0x05000003, {0, 0}}, // 92
	{1, 640, 400, 56, {0x07090007, 0, 0, 0}, {0, 0, 0}, 0x07090008, 0x05000003, {0, 0}}, // 93
	{1, 640, 400, 56, {0x08060007, 0, 0, 0}, {0, 0, 0}, 0x08060008, 0x08060001, {0, 0}}, // 94
	{1, 640, 400, 56, {0x09030006, 0, 0, 0}, {0, 0, 0}, 0x09030007, 0x05000003, {0, 0}}, // 95
	{1, 640, 400, 56, {0x09070007, 0, 0, 0}, {0, 0, 0}, 0x09070008, 0x05000003, {0, 0}}, // 96
	{0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0}, 0, 0, {0, 0}}, // 97
	{0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0}, 0, 0, {0, 0}}, // 98
	{1, 640, 400, 56, {0x05040001, 0, 0, 0}, {0, 0, 0}, 0x05040000, 0x05000003, {0, 0}}, // 99
};

namespace {

// Bytes before the first entry of a mask grid. The entries behind them are little-endian and two
// bytes each.
const uint32 kMaskGridHead = 28;
const uint32 kLayerHead = 20;
const uint32 kBlockBytes = 128; // 16 x 8 pixels
// Where the table of line offsets of a parallax begins, right after its width at byte 16 and its
// height at byte 18.
const uint32 kParallaxLines = 20;
// shrinkSprite thins out pixels of this value to a chequerboard when it scales a sprite.
const uint8 kShadowColour = 200;
const uint8 kIconBoxColour = 199;

// Gives the address and not the value, so the same call serves to read a script variable and to
// set it. Scroll position, scroll limits and palette requests are shared with the scripts this
// way.
int32 *var(int v) {
	return &Logic::_scriptVars[v];
}

} // End of anonymous namespace

// No room is entered here. The text manager starts as null, and until it is set, text objects are
// skipped by drawObject and sorted by their plain Y position.
Screen::Screen(OSystem *system, ResMan *resMan, ObjectMan *objMan)
    : _system(system), _resMan(resMan), _objMan(objMan), _textMan(nullptr), _room(kNoRoom), _roomBuffer(nullptr),
      _dirtyGrid(nullptr), _drawnGrid(nullptr), _bufferBuilt(false), _redrawAll(false), _shownScrollX(0), _shownScrollY(0), _foreLength(0), _backLength(0),
      _sortLength(0), _roomWidth(0), _roomHeight(0), _gridWidth(0), _gridHeight(0), _fadeStep(0), _fadeDelta(0),
      _paletteBlack(false) {
	memset(_maskGrids, 0, sizeof(_maskGrids));
	memset(_maskEntries, 0, sizeof(_maskEntries));
	memset(_layerData, 0, sizeof(_layerData));
	memset(_layerBlocks, 0, sizeof(_layerBlocks));
	memset(_parallaxData, 0, sizeof(_parallaxData));
	memset(_parallaxSize, 0, sizeof(_parallaxSize));
	memset(_openParallax, 0, sizeof(_openParallax));
	memset(_palette, 0, sizeof(_palette));
	memset(_shownPalette, 0, sizeof(_shownPalette));
	// A copy of its own, because setRoomParallax changes rows while the game runs and the constant
	// table must stay as it is.
	memcpy(_roomTable, kRoomTable, sizeof(_roomTable));
	// Two buffers are needed because shrinkSprite may read an unpacked sprite from the first while
	// it writes the scaled one to the second.
	_unpackBuffer = (byte *)malloc(kUnpackBufferSize);
	_scaleBuffer = (byte *)malloc(kUnpackBufferSize);
}

// leaveRoom closes the resources of the room but keeps the pixel and cell buffers, so those are
// freed here.
Screen::~Screen() {
	if (_room != kNoRoom)
		leaveRoom();
	free(_roomBuffer);
	free(_dirtyGrid);
	free(_drawnGrid);
	free(_unpackBuffer);
	free(_scaleBuffer);
}

// Returns the row of a room, or stops with an error when the number is past the table or the row
// has no layers, as with rooms 0 and 44. The upper limit of 4 matches the size of the layer arrays
// that enterRoom fills.
const RoomInfo &Screen::checkedRoom(uint16 room) const {
	if (room >= kTotalRooms || _roomTable[room].layers < 1 || _roomTable[room].layers > 4)
		error("Screen: room %d is not in the room table", room);
	return _roomTable[room];
}

// Takes the size from the table, resets the scroll variables, allocates the buffers, opens the
// resources of the room and loads both parts of the palette. It does not close what an earlier
// room opened, so leaveRoom has to come first.
void Screen::enterRoom(uint16 room) {
	const RoomInfo &info = checkedRoom(room);
	// The dirty and mask grids work in cells of 16 x 8 pixels, so the room must be a whole number
	// of them, and it may not be smaller than the 640 x 400 window. The upper limits are the
	// largest such multiples that fit the 16-bit size fields.
	if (info.width % 16 || info.height % 8 || info.width < 640 || info.height < 400 || info.width > 0xFFF0 ||
	    info.height > 0xFFF8)
		error("Illegal screensize: %d: %d/%d", room, (int)info.width, (int)info.height);
	_room = room;
	_roomWidth = (uint16)info.width;
	_roomHeight = (uint16)info.height;
	_gridWidth = _roomWidth / 16;
	_gridHeight = _roomHeight / 8;

	// State 2 makes the next setScrollTarget jump to its target instead of gliding there. A room
	// of window size gets state 0 and limits of 0. Room 1, with 784 x 400, gets a largest X of 144
	// and a largest Y of 0.
	if (_roomWidth <= 640 && _roomHeight <= 400) {
		*var(SCROLL_STATE) = 0;
		*var(SCROLL_MAX_X) = 0;
		*var(SCROLL_MAX_Y) = 0;
	} else {
		*var(SCROLL_STATE) = 2;
		*var(SCROLL_MAX_X) = _roomWidth - 640;
		*var(SCROLL_MAX_Y) = _roomHeight - 400;
	}
	*var(SCROLL_X) = 0;
	*var(SCROLL_Y) = 0;

	// The buffers depend on the room size, so they are made anew for each room. For the first room
	// the pointers are null, which free accepts.
	free(_roomBuffer);
	free(_dirtyGrid);
	free(_drawnGrid);
	_roomBuffer = (byte *)malloc((size_t)_roomWidth * _roomHeight);
	_dirtyGrid = (byte *)calloc((size_t)_gridWidth * _gridHeight, 1);
	_drawnGrid = (byte *)calloc((size_t)_gridWidth * _gridHeight, 1);
	// The new room buffer holds nothing useful yet. This flag makes restoreBackground copy the
	// whole background before it relies on putting back single cells.
	_bufferBuilt = false;
	// One flag for each band of 8 room lines. renderParallax uses them to skip bands where nothing
	// has changed.
	_builtBands.assign((size_t)_gridHeight, 0);
	if (!_roomBuffer || !_dirtyGrid || !_drawnGrid)
		error("Screen::enterRoom: no memory for room %d", room);

	// A room with fewer layers than the last one would otherwise keep pointers into resources of
	// that room.
	for (uint32 i = 0; i < 4; i++) {
		_layerData[i] = nullptr;
		_layerBlocks[i] = 0;
	}
	for (uint32 i = 0; i < 3; i++) {
		_maskGrids[i] = nullptr;
		_maskEntries[i] = 0;
	}
	for (uint32 i = 0; i < info.layers; i++) {
		const byte *layer = _resMan->resOpenAndFetch(info.layerResources[i]);
		const uint32 size = ResMan::resSize(layer);
		// Layer 0 is the full background, one byte a pixel from the first byte on. The other
		// layers are stores of 16 x 8 blocks behind a header, placed through the mask grids.
		if (i == 0) {
			if (size < (uint32)_roomWidth * _roomHeight)
				error("room %d: background %08X holds %u bytes, not %ux%u", room, info.layerResources[0], size,
				      _roomWidth, _roomHeight);
			_layerData[0] = layer;
		} else {
			if (size < kLayerHead)
				error("room %d: layer %08X holds only %u bytes", room, info.layerResources[i], size);
			_layerData[i] = layer + kLayerHead;
			// Whole blocks only: a remainder shorter than 128 bytes is not counted. drawLayerBlock
			// checks its block numbers against this count.
			_layerBlocks[i] = (size - kLayerHead) / kBlockBytes;
		}
	}
	// Grid i belongs to layer i + 1, so there is one grid fewer than there are layers, and a room
	// with one layer opens none.
	for (uint32 i = 0; i + 1 < info.layers; i++) {
		const byte *grid = _resMan->resOpenAndFetch(info.gridResources[i]);
		const uint32 size = ResMan::resSize(grid);
		if (size < kMaskGridHead)
			error("room %d: mask grid %08X holds only %u bytes", room, info.gridResources[i], size);
		_maskGrids[i] = grid + kMaskGridHead;
		// Counted in entries and not in bytes, as maskWithLayers compares it with an entry index.
		_maskEntries[i] = (size - kMaskGridHead) / 2;
	}
	for (int i = 0; i < 2; i++) {
		// Kept apart from the table, because setRoomParallax may change the row while the room is
		// open, and leaveRoom must close the id that was really opened.
		_openParallax[i] = info.parallax[i];
		_parallaxData[i] = nullptr;
		_parallaxSize[i] = 0;
		if (!info.parallax[i])
			continue;
		const byte *data = _resMan->resOpenAndFetch(info.parallax[i]);
		const uint32 size = ResMan::resSize(data);
		uint16 sizeX, sizeY;
		// The sizes are filled in even when the check fails, so the two errors below can tell an
		// image that is too small from one whose line table does not fit.
		const bool valid = parallaxValid(data, size, &sizeX, &sizeY);
		if (sizeX < 640 || sizeY < 400)
			error("room %d: parallax %08X is %ux%u, smaller than 640x400", room, info.parallax[i], sizeX, sizeY);
		if (!valid)
			error("room %d: parallax %08X: its %u line offsets run past its %u bytes", room, info.parallax[i], sizeY, size);
		_parallaxData[i] = data;
		_parallaxSize[i] = size;
	}

	// The two loads share the 256 colours: 0 to 183 for the room and 184 to 255 for the sprites.
	// Both finish before the next stepFade, so a fade brings up the two parts together.
	loadPalette(0, 184, info.palette, SwordEngine::_systemVars.fadeOnScreenChange != 0);
	loadPalette(184, 72, info.spritePalette, SwordEngine::_systemVars.fadeOnScreenChange != 0);
	_redrawAll = true;
}

// Closes what enterRoom opened and does nothing when no room is open. The buffers stay allocated
// until the next enterRoom or the destructor.
void Screen::leaveRoom() {
	if (_room == kNoRoom)
		return;
	const RoomInfo &info = _roomTable[_room];
	for (uint32 i = 0; i < info.layers; i++)
		_resMan->resClose(info.layerResources[i]);
	for (uint32 i = 0; i + 1 < info.layers; i++)
		_resMan->resClose(info.gridResources[i]);
	// What enterRoom opened: a parallax set since then belongs to the next visit.
	for (int i = 0; i < 2; i++) {
		if (_openParallax[i])
			_resMan->resClose(_openParallax[i]);
		_openParallax[i] = 0;
		// The pointer led into the resource just closed, and buildFrame takes a non-null pointer
		// as a parallax to draw.
		_parallaxData[i] = nullptr;
	}
	for (int i = 0; i < 4; i++)
		_layerData[i] = nullptr;
	for (int i = 0; i < 3; i++)
		_maskGrids[i] = nullptr;
	// From here on buildFrame returns at once, and updateDisplay copies no room pixels, although
	// the room buffer still exists.
	_room = kNoRoom;
}

// Changes the first parallax of a room in the table, which takes effect at the next enterRoom. A
// room already open keeps drawing the parallax it has. An id of 0 means no parallax in this slot.
void Screen::setRoomParallax(uint16 room, uint32 resourceId) {
	if (room >= kTotalRooms)
		error("Screen::setRoomParallax: room %d past the %d rooms", room, kTotalRooms);
	_roomTable[room].parallax[0] = resourceId;
}

void Screen::fnFlash(uint8 colour) {
	warning("stub: Screen::fnFlash(%d)", colour);
}

// Takes the start of a full table with four bytes a colour and steps to the first colour itself,
// so callers pass the base of the table and not the address of a colour.
void Screen::sendPalette(const byte *pal, uint start, uint count) {
	_system->setPalette(pal + 4 * start, start, count);
}

// Reads three bytes a colour and writes them as four bytes to the target palette. With fadeUp the
// screen turns black at once and the fade brings the colours in. Without it just this range is
// sent, and the rest of the palette stays.
void Screen::loadPalette(uint8 start, uint16 length, uint32 resourceId, bool fadeUp) {
	// The sum is formed in 32 bits. The sprite colours end exactly at the limit: 184 + 72 = 256.
	if ((uint32)start + length > 256)
		error("Screen::loadPalette: colours %d-%d past the palette", start, start + length - 1);
	const byte *data = _resMan->resOpenAndFetch(resourceId);
	if (ResMan::resSize(data) < 3u * length)
		error("palette %08X: %u bytes hold fewer than %d colours", resourceId, ResMan::resSize(data), length);
	for (uint32 i = 0; i < length; i++) {
		byte *dest = _palette + 4 * (start + i);
		for (int c = 0; c < 3; c++) {
			const byte v = data[3 * i + c];
			// Components run from 0 to 63 and are widened to 8 bits, so 63 becomes 252. Larger
			// values are capped first, because 64 * 4 = 256 would wrap to 0 in a byte.
			dest[c] = (byte)((v > 63 ? 63 : v) * 4);
		}
		dest[3] = 0;
	}
	// Colour 0 is black whatever the resource holds.
	if (start == 0)
		_palette[0] = _palette[1] = _palette[2] = 0;
	_resMan->resClose(resourceId);
	// With new colours loaded, startFadeDown has something to fade again.
	_paletteBlack = false;
	if (fadeUp) {
		_fadeStep = 1;
		_fadeDelta = 1;
		// _palette keeps the goal of the fade while _shownPalette holds what is on screen, so
		// stepFade can work out each step from the full colours without adding up rounding errors.
		memset(_shownPalette, 0, sizeof(_shownPalette));
		sendPalette(_shownPalette, 0, 256);
	} else {
		sendPalette(_palette, start, length);
	}
}

// Starts at 15 and not at 16, as 16 is the full brightness already on screen. It does nothing once
// a fade down has reached black and no palette has been loaded since.
void Screen::startFadeDown() {
	if (_paletteBlack)
		return;
	_fadeStep = 15;
	_fadeDelta = -1;
}

void Screen::startFadeUp() {
	_fadeStep = 1;
	_fadeDelta = 1;
}

// Shows one step of a fade in sixteenths of full brightness and moves on to the next. A component
// of 252 at step 8 gives 252 * 8 / 16 = 126. Going up takes 16 calls and going down takes 15.
// updateDisplay calls it while _fadeStep is not 0, as 0 means that no fade is running.
void Screen::stepFade() {
	if (_fadeStep == 16) {
		memcpy(_shownPalette, _palette, sizeof(_palette));
	} else if (_fadeStep == 1 && _fadeDelta < 0) {
		// The last step down shows true black. One sixteenth would leave 252 at 15.
		memset(_shownPalette, 0, sizeof(_shownPalette));
	} else {
		for (int i = 0; i < 256 * 4; i++)
			_shownPalette[i] = (byte)((_palette[i] * _fadeStep) >> 4);
	}
	_fadeStep = (uint8)(_fadeStep + _fadeDelta);
	// Step 16 has just been shown, so the fade up is done and 0 turns it off. A fade down reaches
	// 0 by itself and notes that the screen is black.
	if (_fadeStep == 17) {
		_fadeStep = 0;
	} else if (_fadeStep == 0) {
		_paletteBlack = true;
	}
}

// Sends all the colours at full strength and has the next updateDisplay copy the whole window. If
// a fade is running, its next step replaces these colours.
void Screen::forceFullRefresh() {
	_redrawAll = true;
	sendPalette(_palette, 0, 256);
}

// Moves the scroll position towards a target according to SCROLL_STATE. State 2 jumps there and
// changes to 1, state 1 glides, and any other state leaves the position to the scripts and just
// keeps it within the limits. The target is limited first, so a room without scrolling stays at 0,
// 0.
void Screen::setScrollTarget(int x, int y) {
	const int maxX = *var(SCROLL_MAX_X), maxY = *var(SCROLL_MAX_Y);
	const int tx = x < 0 ? 0 : x > maxX ? maxX : x;
	const int ty = y < 0 ? 0 : y > maxY ? maxY : y;
	// References into the script variables: the assignments below change them directly, and
	// scripts may have moved the position since the last call. That is why it is limited again
	// even after a step.
	int32 &scrollX = *var(SCROLL_X), &scrollY = *var(SCROLL_Y);
	const int32 state = *var(SCROLL_STATE);
	auto clamp = [](int32 v, int32 limit) { return v < 0 ? 0 : v > limit ? limit : v; };
	if (state == 2) {
		scrollX = tx;
		scrollY = ty;
		_shownScrollX = (uint16)tx;
		_shownScrollY = (uint16)ty;
		*var(SCROLL_STATE) = 1;
		_redrawAll = true;
	} else if (state == 1) {
		// The shown position trails by one call. After the last step the two still differ here
		// once, which gives the window one more full copy.
		if (_shownScrollX != scrollX || _shownScrollY != scrollY)
			_redrawAll = true;
		// Takes the position from before this step. renderParallax covers both positions, and
		// showHalfScrollFrame shows the point halfway between them.
		_shownScrollX = (uint16)clamp(scrollX, maxX);
		_shownScrollY = (uint16)clamp(scrollY, maxY);
		auto step = [](int32 d) {
			// A sixteenth of the distance, rounded away from 0 and limited to 8 pixels. A distance
			// of 200 gives 13, cut to 8; 100 gives 7; -20 gives -2. The rounding keeps a distance
			// of 1 at a step of 1, so the target is reached.
			int32 s = d == 0 ? 0 : d > 0 ? (d + 15) / 16 : -((-d + 15) / 16);
			return s < -8 ? -8 : s > 8 ? 8 : s;
		};
		const int32 dx = step(tx - scrollX), dy = step(ty - scrollY);
		if (dx || dy)
			_redrawAll = true;
		scrollX = clamp(scrollX + dx, maxX);
		scrollY = clamp(scrollY + dy, maxY);
	} else {
		scrollX = clamp(scrollX, maxX);
		scrollY = clamp(scrollY, maxY);
		// Nothing glides here, so the shown position follows at once, and the window is copied
		// whole just when it has moved.
		if (scrollX != _shownScrollX || scrollY != _shownScrollY) {
			_redrawAll = true;
			_shownScrollX = (uint16)scrollX;
			_shownScrollY = (uint16)scrollY;
		}
	}
}

// Queues an object for the next buildFrame, which empties the lists again. List 2 is drawn first,
// list 1 next in order of depth, and list 0 last, over the parallax. Other list numbers are
// ignored, while a full list stops with an error.
void Screen::addToGraphicList(uint8 listId, uint32 objId) {
	switch (listId) {
	case 0:
		if (_foreLength >= kMaxSpriteList)
			error("Screen::addToGraphicList: _foreLength < 20 failed for object %d", (int)objId);
		_foreList[_foreLength++] = objId;
		break;
	case 1: {
		if (_sortLength >= kMaxSpriteList)
			error("Screen::addToGraphicList: _sortLength < 20 failed for object %d", (int)objId);
		Object *cpt = _objMan->fetchObject(objId);
		// The sort key is the lowest line of the sprite, so objects standing nearer cover those
		// behind. At Y 300 a frame 50 lines high gets 300 + 50 - 1 = 349. A scaled object is
		// sorted by its plain Y.
		int32 y = cpt->get(kObjAnimY);
		if (!cpt->has(kObjStatus, kStatusScaled)) {
			const byte *frame = nullptr;
			const uint32 resource = (uint32)cpt->get(kObjResource);
			if (cpt->get(kObjType) == kTypeText) {
				frame = _textMan ? _textMan->giveSpriteData((uint32)cpt->get(kObjTarget)) : nullptr;
				if (frame)
					y += READ_LE_UINT16(frame + kFrameHeight) - 1;
			} else {
				byte *data = _resMan->resOpenAndFetch(resource);
				frame = _resMan->fetchFrame(data, (uint32)cpt->get(kObjFrame));
				y += READ_LE_UINT16(frame + kFrameHeight) - 1;
				// The height is all that is needed here. drawObject opens the resource again when
				// it draws.
				_resMan->resClose(resource);
			}
		}
		_sortList[_sortLength].id = objId;
		_sortList[_sortLength].y = y;
		_sortLength++;
		break;
	}
	case 2:
		if (_backLength >= kMaxSpriteList)
			error("Screen::addToGraphicList: _backLength < 20 failed for object %d", (int)objId);
		_backList[_backLength++] = objId;
		break;
	default:
		break;
	}
}

// Builds the picture in the room buffer from back to front: background, back list, sorted list,
// parallax, fore list. updateDisplay copies it to the screen later. Without a room it returns at
// once and the lists stay as they are.
void Screen::buildFrame() {
	if (_room == kNoRoom)
		return;
	const uint32 roomSize = (uint32)_roomWidth * _roomHeight;
	// In room 54 the first parallax lies behind the background. It is drawn first, and the
	// background goes over it with colour 0 left transparent.
	if (_room == 54 && _parallaxData[0]) {
		renderParallax(_parallaxData[0], _parallaxSize[0]);
		const byte *src = _layerData[0];
		for (uint32 i = 0; i < roomSize; i++)
			if (src[i])
				_roomBuffer[i] = src[i];
		// The buffer is no plain copy of the background here, so restoreBackground must not put
		// back single cells on top of it.
		_bufferBuilt = false;
	} else {
		restoreBackground();
	}
	for (uint8 i = 0; i < _backLength; i++)
		drawObject(_backList[i]);
	// A bubble sort with a strict comparison: objects with equal keys keep the order in which they
	// were added. Writing pass + 1 < length also covers lists with no entry or just one.
	for (int pass = 0; pass + 1 < _sortLength; pass++)
		for (int j = 0; j + 1 < _sortLength; j++)
			if (_sortList[j + 1].y < _sortList[j].y) {
				const SortEntry tmp = _sortList[j];
				_sortList[j] = _sortList[j + 1];
				_sortList[j + 1] = tmp;
			}
	for (uint8 i = 0; i < _sortLength; i++)
		drawObject(_sortList[i].id);
	if (_room != 54 && _parallaxData[0])
		renderParallax(_parallaxData[0], _parallaxSize[0]);
	if (_parallaxData[1])
		renderParallax(_parallaxData[1], _parallaxSize[1]);
	for (uint8 i = 0; i < _foreLength; i++)
		drawObject(_foreList[i]);
	_foreLength = _sortLength = _backLength = 0;
}

// The room buffer as a copy of the background gives: the parallax is drawn over the same window
// at the same place in every frame built at the same scroll positions, so where no sprite was
// drawn since the last build the buffer already holds what it would be given.
void Screen::restoreBackground() {
	// All four values decide where renderParallax draws and which part of the image it shows. If
	// one has changed, old parallax pixels may lie anywhere in the window, so the whole background
	// is copied.
	const int32 scroll[4] = {*var(SCROLL_X), *var(SCROLL_Y), _shownScrollX, _shownScrollY};
	if (!_bufferBuilt || memcmp(scroll, _builtScroll, sizeof(scroll))) {
		memcpy(_roomBuffer, _layerData[0], (size_t)_roomWidth * _roomHeight);
		memset(_drawnGrid, 0, (size_t)_gridWidth * _gridHeight);
		memcpy(_builtScroll, scroll, sizeof(scroll));
		_bufferBuilt = true;
		_builtWhole = true;
		return;
	}
	// Tells renderParallax that it may limit itself to the flagged bands.
	_builtWhole = false;
	for (int32 r = 0; r < _gridHeight; r++) {
		byte *cells = _drawnGrid + r * _gridWidth;
		// The cells hold 0 or 1: a band with no 1 has nothing to put back.
		const byte *drawn = (const byte *)memchr(cells, 1, (size_t)_gridWidth);
		// A band that gets background back has lost its parallax there, so renderParallax must
		// draw it again.
		_builtBands[r] = drawn != nullptr;
		if (!drawn)
			continue;
		for (int32 c = (int32)(drawn - cells); c < _gridWidth;) {
			if (!cells[c]) {
				c++;
				continue;
			}
			const int32 first = c;
			// Finds a run of marked cells and clears the marks on the way, so that this frame
			// starts with an empty grid for clipSprite to fill.
			while (c < _gridWidth && cells[c])
				cells[c++] = 0;
			// Byte position of the first cell of the run. In a room 640 wide, band 2 and cell 3
			// give 2 * 8 * 640 + 3 * 16 = 10288, and a run of three cells copies 48 bytes on each
			// of 8 lines.
			const size_t at = (size_t)r * 8 * _roomWidth + (size_t)first * 16;
			for (int line = 0; line < 8; line++)
				memcpy(_roomBuffer + at + line * _roomWidth, _layerData[0] + at + line * _roomWidth, (size_t)(c - first) * 16);
		}
	}
}

// A code from 1 to 127 repeats the byte after it code + 1 times; 0 and codes from 128 up are
// single pixels themselves. So 3, 20, 200 gives 20, 20, 20, 20, 200. Returns the number of pixels
// unpacked. When the input ends early, the rest of the output is filled with 0, which is
// transparent.
uint32 Screen::unpackRuns7(const byte *src, uint32 srcLen, byte *dest, uint32 destLen) {
	uint32 in = 0, out = 0;
	while (in < srcLen && out < destLen) {
		const byte code = src[in++];
		if (code == 0 || code >= 128) {
			dest[out++] = code;
		} else {
			if (in >= srcLen)
				break;
			const byte value = src[in++];
			uint32 n = (uint32)code + 1;
			// The loop condition keeps out below destLen, so the difference is at least 1 and a
			// run that is too long is cut at the end of the buffer.
			if (n > destLen - out)
				n = destLen - out;
			memset(dest + out, value, n);
			out += n;
		}
	}
	memset(dest + out, 0, destLen - out);
	return out;
}

// Bytes other than 0 are pixels, and a 0 is followed by the number of transparent pixels it stands
// for. So 5, 0, 3, 7 gives 5, 0, 0, 0, 7. A missing count ends the unpacking, and the rest is
// filled with 0.
uint32 Screen::unpackZeroRuns(const byte *src, uint32 srcLen, byte *dest, uint32 destLen) {
	uint32 in = 0, out = 0;
	while (in < srcLen && out < destLen) {
		const byte code = src[in++];
		if (code) {
			dest[out++] = code;
		} else {
			if (in >= srcLen)
				break;
			uint32 n = src[in++];
			if (n > destLen - out)
				n = destLen - out;
			memset(dest + out, 0, n);
			out += n;
		}
	}
	memset(dest + out, 0, destLen - out);
	return out;
}

// Alternates a fill and a copy. A fill is a count and, unless that is 0, one value; a copy is a
// count and that many pixels. So 2, 9, 1, 5 gives 9, 9, 5. Either count may be 0. The unused end
// of the output is filled with 0.
uint32 Screen::unpackFillCopy(const byte *src, uint32 srcLen, byte *dest, uint32 destLen) {
	uint32 in = 0, out = 0;
	while (in < srcLen && out < destLen) {
		uint32 fill = src[in++];
		if (fill) {
			if (in >= srcLen)
				break;
			const byte value = src[in++];
			if (fill > destLen - out)
				fill = destLen - out;
			memset(dest + out, value, fill);
			out += fill;
		}
		// The fill may have used up the input or filled the output, so both are checked again
		// before the copy count is read.
		if (in >= srcLen || out >= destLen)
			break;
		uint32 copy = src[in++];
		// The copy is limited by what is left on both sides, since it reads from the input as well
		// as writing to the output.
		if (copy > srcLen - in)
			copy = srcLen - in;
		if (copy > destLen - out)
			copy = destLen - out;
		memcpy(dest + out, src + in, copy);
		in += copy;
		out += copy;
	}
	memset(dest + out, 0, destLen - out);
	return out;
}

// Scales by scale / 256, taking one source pixel for each target pixel. Returns false when the
// result would be empty or too large, and then leaves the sizes unset. At scale 128 a width of 40
// gives 20.
bool Screen::shrinkSprite(const byte *src, uint16 width, uint16 height, uint32 scale, byte *dest, uint32 destLen,
                          uint16 *outWidth, uint16 *outHeight) {
	if (scale == 0)
		return false;
	const uint32 w = scale * width / 256, h = scale * height / 256;
	if (w == 0 || h == 0 || w > (uint32)kMaxScaledWidth || w * h > destLen)
		return false;
	// Distance between two samples in 1/256 of a source pixel. Half a step is added so that the
	// middle of each stretch is taken: at scale 128 the step is 512, and the samples are columns
	// 1, 3, 5 and so on.
	const uint32 step = 65536 / scale;
	// The source columns are the same for each row, so they are worked out once.
	byte columns[kMaxScaledWidth];
	for (uint32 i = 0; i < w; i++) {
		uint32 col = (uint8)((step / 2 + i * step) / 256);
		columns[i] = (byte)(col < width ? col : width - 1);
	}
	for (uint32 j = 0; j < h; j++) {
		uint32 row = (step / 2 + j * step) / 256;
		if (row >= height)
			row = height - 1;
		const byte *srcRow = src + row * width;
		byte *destRow = dest + j * w;
		for (uint32 i = 0; i < w; i++)
			destRow[i] = srcRow[columns[i]];
		// Scaled shadows show on alternate pixels only.
		for (uint32 i = j & 1; i < w; i += 2)
			if (destRow[i] == kShadowColour)
				destRow[i] = 0;
	}
	*outWidth = (uint16)w;
	*outHeight = (uint16)h;
	return true;
}

// Finds the frame of an object, unpacks and scales it if needed, sets the mouse area, and draws it
// into the room buffer. Layers that stand in front are then drawn over it. clipSprite also marks
// the cells it touches for restoreBackground and updateDisplay.
void Screen::drawObject(uint32 id) {
	Object *cpt = _objMan->fetchObject(id);
	const bool isText = cpt->get(kObjType) == kTypeText;
	const uint32 resource = (uint32)cpt->get(kObjResource);
	const byte *frame;
	uint32 avail;
	if (isText) {
		frame = _textMan ? _textMan->giveSpriteData((uint32)cpt->get(kObjTarget) & 0xFF) : nullptr;
		if (!frame)
			return;
		// A text sprite comes without a resource size, so its length is worked out from its own
		// header as one byte a pixel.
		avail = kFrameHeaderSize + (uint32)READ_LE_UINT16(frame + kFrameWidth) * READ_LE_UINT16(frame + kFrameHeight);
	} else {
		byte *data = _resMan->resOpenAndFetch(resource);
		frame = _resMan->fetchFrame(data, (uint32)cpt->get(kObjFrame), &avail);
	}
	const uint16 frameW = READ_LE_UINT16(frame + kFrameWidth);
	const uint16 frameH = READ_LE_UINT16(frame + kFrameHeight);
	const int16 offX = (int16)READ_LE_UINT16(frame + kFrameOffsetX);
	const int16 offY = (int16)READ_LE_UINT16(frame + kFrameOffsetY);
	const uint32 pixels = (uint32)frameW * frameH;
	const byte *data = frame + kFrameHeaderSize;
	const uint32 dataLen = avail - kFrameHeaderSize;
	// Stays null for the other kinds of frame, so the free at the end can be called in each case.
	byte *fillCopyBuffer = nullptr;

	const bool scaled = cpt->has(kObjStatus, kStatusScaled);
	int32 scale = 256, dx = offX, dy = offY;
	int32 drawW = frameW, drawH = frameH;
	if (scaled) {
		// The scale follows the Y coordinate of the object, with 256 as full size. With 64 as the
		// first factor, 400 as Y and 25600 added, it is 51200 / 256 = 200. The frame offsets
		// shrink with it, so the sprite keeps its place relative to its anchor.
		scale = (cpt->get(kObjScaleA) * cpt->get(kObjYcoord) + cpt->get(kObjScaleB)) / 256;
		dx = scale * offX / 256;
		dy = scale * offY / 256;
		drawW = scale * frameW / 256;
		drawH = scale * frameH / 256;
	}
	// Wrapped to signed 16 bits. These positions still include the margin of 128 that clipSprite
	// takes off.
	int32 x = (int16)(cpt->get(kObjAnimX) + dx);
	int32 y = (int16)(cpt->get(kObjAnimY) + dy);

	const byte *sprite = nullptr;
	// Characters in the frame header choose the packing: '7' or '0' in the fourth byte is tested
	// first, then 'I' in the second. Anything else is taken as plain pixels.
	if (frame[3] == '7' || frame[3] == '0') {
		if (pixels > kUnpackBufferSize)
			error("frame %d of resource %08X is %ux%u, larger than the unpack buffer", (int)cpt->get(kObjFrame),
			      resource, frameW, frameH);
		// The packed size in the header is cut to the bytes that are there, so a wrong value
		// cannot lead the unpacker past the frame data.
		uint32 compSize = READ_LE_UINT32(frame + kFrameCompSize);
		if (compSize > dataLen)
			compSize = dataLen;
		if (frame[3] == '7')
			unpackRuns7(data, compSize, _unpackBuffer, pixels);
		else
			unpackZeroRuns(data, compSize, _unpackBuffer, pixels);
		sprite = _unpackBuffer;
	} else if (frame[1] == 'I') {
		uint32 compSize = READ_LE_UINT32(frame + kFrameCompSize);
		if (compSize > dataLen)
			compSize = dataLen;
		// This kind gets a buffer of its own size and is not bound by the size of the shared one.
		// One byte is asked for when there are no pixels, as malloc(0) may return null, which
		// would look like a failure.
		fillCopyBuffer = (byte *)malloc(pixels ? pixels : 1);
		if (!fillCopyBuffer)
			error("frame %d of resource %08X: no memory for %ux%u pixels", (int)cpt->get(kObjFrame), resource, frameW,
			      frameH);
		unpackFillCopy(data, compSize, fillCopyBuffer, pixels);
		sprite = fillCopyBuffer;
	} else {
		if (pixels > dataLen)
			error("frame %d of resource %08X: %ux%u pixels run past the resource", (int)cpt->get(kObjFrame), resource,
			      frameW, frameH);
		// Plain pixels are read straight from the resource, which is why it is closed after the
		// drawing and not before.
		sprite = data;
	}

	bool draw = true;
	if (scaled) {
		uint16 w = 0, h = 0;
		// A negative scale is passed as 0, which shrinkSprite refuses. The warning is kept for
		// sprites that are too large; one that has shrunk to nothing is skipped silently.
		draw = shrinkSprite(sprite, frameW, frameH, scale > 0 ? (uint32)scale : 0, _scaleBuffer, kUnpackBufferSize, &w, &h);
		if (!draw && drawW > 0 && drawH > 0)
			warning("object %d: frame %d of resource %08X at scale %d is too large to draw", (int)id,
			        (int)cpt->get(kObjFrame), resource, (int)scale);
		sprite = _scaleBuffer;
		drawW = w;
		drawH = h;
	}

	if (draw) {
		if (!cpt->has(kObjStatus, kStatusKeepMouseArea)) {
			// The mouse area is set before clipping, so it covers the whole sprite even at the
			// edge of the room. A frame without offsets uses its full size. Other frames use the
			// middle: a sprite 40 wide and 100 high gets X + 10 to X + 30 and Y + 10 to Y + 90.
			if (!offX && !offY) {
				cpt->set(kObjMouseX1, x);
				cpt->set(kObjMouseY1, y);
				cpt->set(kObjMouseX2, x + drawW);
				cpt->set(kObjMouseY2, y + drawH);
			} else {
				cpt->set(kObjMouseX1, x + drawW / 4);
				cpt->set(kObjMouseX2, x + (3 * drawW) / 4);
				cpt->set(kObjMouseY1, y + drawH / 10);
				cpt->set(kObjMouseY2, y + (9 * drawH) / 10);
			}
		}
		// clipSprite changes the drawn width, but rows in the sprite data stay this far apart, so
		// the full width is saved first.
		const uint32 pitch = (uint32)drawW;
		uint32 skip;
		clipSprite(&x, &y, &drawW, &drawH, &skip);
		if (drawW && drawH) {
			blitSprite(sprite + skip, pitch, x, y, drawW, drawH);
			if (!cpt->has(kObjStatus, kStatusForeground))
				maskWithLayers(x, y, drawW, drawH);
		}
	}
	if (!isText)
		_resMan->resClose(resource);
	free(fillCopyBuffer);
}

// Turns object coordinates into room coordinates, cuts the sprite to the room and marks the cells
// it covers. skip becomes the offset of the first visible sprite pixel. A width or height of 0 on
// return means that nothing is to be drawn, and no cells are marked.
void Screen::clipSprite(int32 *x, int32 *y, int32 *w, int32 *h, uint32 *skip) {
	*x -= 128;
	*y -= 128;
	*skip = 0;
	// The top is cut before the left, because skipped rows count with the full width. A sprite 40
	// wide at 120, 126 moves to -8, -2 and gets skip = 2 * 40 + 8 = 88.
	if (*y < 0) {
		*skip = (uint32)(-*y) * (uint32)*w;
		*h += *y;
		*y = 0;
	}
	if (*x < 0) {
		*skip += (uint32)-*x;
		*w += *x;
		*x = 0;
	}
	if (*h > _roomHeight - *y)
		*h = _roomHeight - *y;
	if (*w > _roomWidth - *x)
		*w = _roomWidth - *x;
	// A sprite wholly outside the room ends up with a negative size, which becomes 0.
	if (*h < 0)
		*h = 0;
	if (*w < 0)
		*w = 0;
	if (!*w || !*h)
		return;
	const int32 gx = *x / 16, gy = *y / 8;
	// Counts the cells touched and not just those filled. At X 30 with width 10 it is (10 + 14 +
	// 15) / 16 = 2, as pixels 30 to 39 lie in cells 1 and 2.
	int32 gw = (*w + *x % 16 + 15) / 16, gh = (*h + *y % 8 + 7) / 8;
	if (gx + gw > _gridWidth)
		gw = _gridWidth - gx;
	if (gy + gh > _gridHeight)
		gh = _gridHeight - gy;
	for (int32 r = 0; r < gh; r++) {
		// The value 2 makes updateDisplay copy the cell in two frames: once with the sprite, and
		// once more after the sprite has moved away and the background is back.
		memset(_dirtyGrid + (gy + r) * _gridWidth + gx, 2, gw);
		memset(_drawnGrid + (gy + r) * _gridWidth + gx, 1, gw);
	}
}

// Draws with colour 0 as transparent. It makes no checks of its own and relies on clipSprite
// having cut the rectangle to the room.
void Screen::blitSprite(const byte *src, uint32 pitch, int32 x, int32 y, int32 w, int32 h) {
	byte *dest = _roomBuffer + y * _roomWidth + x;
	for (int32 r = 0; r < h; r++) {
		for (int32 c = 0; c < w; c++)
			if (src[c])
				dest[c] = src[c];
		src += pitch;
		dest += _roomWidth;
	}
}

// Block numbers start at 1, so block 3 begins at byte 256 of the store. The caller filters out 0,
// and numbers past the store are ignored here. Colour 0 in a block is transparent.
void Screen::drawLayerBlock(int layer, uint32 block, int32 cellX, int32 cellY) {
	if (block > _layerBlocks[layer])
		return;
	const byte *src = _layerData[layer] + (block - 1) * kBlockBytes;
	byte *dest = _roomBuffer + cellY * 8 * _roomWidth + cellX * 16;
	for (int r = 0; r < 8; r++) {
		for (int c = 0; c < 16; c++)
			if (src[c])
				dest[c] = src[c];
		src += 16;
		dest += _roomWidth;
	}
}

// Draws the layers in front of a sprite back over it, cell by cell. In each column it goes up from
// the lowest cell of the sprite and stops at the first empty entry. So a layer covers the sprite
// just where it reaches down unbroken to the sprite's lowest row; scenery that ends higher up
// stays behind it.
void Screen::maskWithLayers(int32 x, int32 y, int32 w, int32 h) {
	const uint32 layers = _roomTable[_room].layers;
	if (layers <= 1)
		return;
	const int32 gx = x / 16, gy = y / 8;
	int32 bw = (w + x % 16 + 15) / 16, bh = (h + y % 8 + 7) / 8;
	if (gx + bw > _gridWidth)
		bw = _gridWidth - gx;
	if (gy + bh > _gridHeight)
		bh = _gridHeight - gy;
	// A grid line has 8 more entries than the room has cells on either side.
	const uint32 lineEntries = _gridWidth + 16u;
	// The grids run from the last to the first, so where several layers have a block in one cell,
	// layer 1 is drawn last and ends on top.
	for (int32 c = gx; c < gx + bw; c++)
		for (int grid = (int)layers - 2; grid >= 0; grid--) {
			for (int32 r = gy + bh - 1; r >= gy; r--) {
				// The grid also has 16 rows above the room. With 56 entries a line, the top left
				// cell is entry 16 * 56 + 8 = 904. Eight cells of 16 pixels and 16 rows of 8 both
				// make 128, the margin that clipSprite takes off.
				const uint32 entry = (uint32)(r + 16) * lineEntries + c + 8;
				// An entry past the end of the grid counts as empty, which ends the column for
				// this layer.
				const uint16 block = entry < _maskEntries[grid] ? READ_LE_UINT16(_maskGrids[grid] + 2 * entry) : 0;
				if (!block)
					break;
				drawLayerBlock(grid + 1, block, c, r);
			}
		}
}

bool Screen::parallaxValid(const byte *data, uint32 size, uint16 *sizeX, uint16 *sizeY) {
	*sizeX = size >= kParallaxLines ? READ_LE_UINT16(data + 16) : 0;
	*sizeY = size >= kParallaxLines ? READ_LE_UINT16(data + 18) : 0;
	// The order matters: data shorter than its header has sizes of 0 and fails the first test, so
	// the subtraction is not reached and cannot wrap. An image of 400 lines needs at least 20 + 4
	// * 400 = 1620 bytes.
	return *sizeX >= 640 && *sizeY >= 400 && (size - kParallaxLines) / 4 >= *sizeY;
}

// Draws a parallax for the area that covers both the shown and the current scroll position.
// showHalfScrollFrame shows a window between the two, and needs the parallax across all of it.
void Screen::renderParallax(const byte *data, uint32 size) {
	const uint16 sizeX = READ_LE_UINT16(data + 16);
	const uint16 sizeY = READ_LE_UINT16(data + 18);
	const int32 scrollX = *var(SCROLL_X), scrollY = *var(SCROLL_Y);
	const int32 left = scrollX < _shownScrollX ? scrollX : _shownScrollX;
	const int32 top = scrollY < _shownScrollY ? scrollY : _shownScrollY;
	const int32 drawW = 640 + abs(scrollX - _shownScrollX);
	const int32 drawH = 400 + abs(scrollY - _shownScrollY);
	uint32 px = 0, py = 0;
	// Scales the scroll position to the range of the image, so both reach their far edge together.
	// In a room 784 wide with an image 960 wide, a scroll of 72 gives 72 * 320 / 144 = 160. A room
	// as wide as the window has no range, and the test avoids a division by 0.
	if (_roomWidth != 640)
		px = (uint32)((double)left * (sizeX - 640) / (_roomWidth - 640));
	if (_roomHeight != 400)
		py = (uint32)((double)top * (sizeY - 400) / (_roomHeight - 400));
	// Past a build that put only some cells back, the parallax is drawn again only in the
	// bands where it may have been drawn over: those cells and the sprites drawn since.
	const byte *bands = nullptr;
	if (_room != 54 && !_builtWhole) {
		// restoreBackground has flagged the bands it repaired. Bands with sprites drawn in this
		// frame are added, as those sprites may have covered the parallax.
		for (int32 r = 0; r < _gridHeight; r++)
			_builtBands[r] = _builtBands[r] || memchr(_drawnGrid + r * _gridWidth, 1, (size_t)_gridWidth);
		bands = _builtBands.data();
	}
	drawParallax(data, size, _roomBuffer, _roomWidth, _roomHeight, left, top, drawW, drawH, px, py, bands);
}

// Draws a window of a parallax at left, top in dest, starting from column px and line py of the
// image. A line is a chain of a skip count, a copy count and the pixels to copy, and skipped
// pixels leave dest as it is. Without bands the full height is drawn.
void Screen::drawParallax(const byte *data, uint32 size, byte *dest, uint16 destWidth, uint16 destHeight, int32 left,
                          int32 top, int32 drawW, int32 drawH, uint32 px, uint32 py, const byte *bands) {
	const uint16 sizeY = READ_LE_UINT16(data + 18);
	if (left < 0 || top < 0 || left >= destWidth || top >= destHeight)
		return;
	if (left + drawW > destWidth)
		drawW = destWidth - left;
	if (top + drawH > destHeight)
		drawH = destHeight - top;
	for (int32 l = 0; l < drawH; l++) {
		// An image lower than the scrolled room ends there.
		if (py + l >= sizeY)
			break;
		if (bands && !bands[(top + l) / 8])
			continue;
		// Each line has its own offset, counted from the start of the data, so a line can be left
		// out without reading those before it.
		uint32 in = READ_LE_UINT32(data + kParallaxLines + 4 * (py + l));
		byte *row = dest + (top + l) * destWidth + left;
		uint32 col = 0; // image column
		const uint32 end = px + (uint32)drawW;
		// Runs are counted from the left edge of the image, so each line is decoded from its start
		// even when the window begins further right. Testing in < size first keeps size - in from
		// wrapping, and two bytes must be left for the two counts.
		while (col < end && in < size && size - in >= 2) {
			col += data[in++];
			uint32 copy = data[in++];
			if (copy > size - in)
				copy = size - in;
			// With counts 10 and 3 the pixels belong to columns 10 to 12. If px is 11, the first
			// is passed over and the second lands at row[0].
			for (uint32 i = 0; i < copy && col < end; i++, col++)
				if (col >= px)
					row[col - px] = data[in + i];
			in += copy;
		}
	}
}

// Takes a rectangle in room coordinates and puts it where the scroll position places it on screen.
// It does no clipping, so callers must keep the rectangle within both the window and the room.
void Screen::copyWindowRect(int32 roomX, int32 roomY, int32 w, int32 h) {
	const int32 scrollX = *var(SCROLL_X), scrollY = *var(SCROLL_Y);
	_system->copyRectToScreen(_roomBuffer + roomY * _roomWidth + roomX, _roomWidth, roomX - scrollX,
	                          kScreenTop + roomY - scrollY, w, h);
}

// Brings the screen up to date once a frame: first a palette change asked for by a script, then
// one step of a running fade, then the parts of the room buffer that have changed. It belongs
// after buildFrame, which fills that buffer.
void Screen::updateDisplay() {
	if (*var(PALETTE_CHANGE)) {
		// Starts a fade up even when no room is open. With a room, its two palette parts are
		// loaded again first, so the fade ends in the colours of the room.
		_fadeStep = 1;
		_fadeDelta = 1;
		if (_room != kNoRoom) {
			loadPalette(0, 184, _roomTable[_room].palette, true);
			loadPalette(184, 72, _roomTable[_room].spritePalette, true);
		}
		*var(PALETTE_CHANGE) = 0;
	}
	if (_fadeStep) {
		stepFade();
		sendPalette(_shownPalette, 0, 256);
	}
	if (_room != kNoRoom && _roomBuffer) {
		const int32 scrollX = *var(SCROLL_X), scrollY = *var(SCROLL_Y);
		const int32 winW = scrollX + 640 > _roomWidth ? _roomWidth - scrollX : 640;
		const int32 winH = scrollY + 400 > _roomHeight ? _roomHeight - scrollY : 400;
		if (_redrawAll) {
			// The cell counters are left alone by a full copy, so marked cells are still copied
			// one by one in the frames that follow.
			_redrawAll = false;
			if (winW > 0 && winH > 0)
				copyWindowRect(scrollX, scrollY, winW, winH);
		} else if (winW > 0 && winH > 0) {
			// Every cell that the window touches, once: runs of changed cells go as one
			// rectangle, and each visit halves the cell so that it is copied in this frame
			// and the next.
			const int32 firstRow = scrollY / 8, lastRow = (scrollY + winH - 1) / 8;
			const int32 firstCol = scrollX / 16, lastCol = (scrollX + winW - 1) / 16;
			for (int32 r = firstRow; r <= lastRow; r++) {
				byte *cells = _dirtyGrid + r * _gridWidth;
				// Cells at the edge of the window may stick out of it, so the rectangle is cut to
				// the window at the top and the bottom, and likewise left and right below.
				const int32 y0 = r * 8 < scrollY ? scrollY : r * 8;
				const int32 y1 = (r + 1) * 8 > scrollY + winH ? scrollY + winH : (r + 1) * 8;
				int32 c = firstCol;
				while (c <= lastCol) {
					if (!cells[c]) {
						c++;
						// Most of the window is still: eight clean cells at a time.
						for (uint64 eight; c + 8 <= lastCol + 1; c += 8) {
							// Copied into the integer, since the cells need not be aligned for a
							// 64-bit read. If one of the eight is set, the outer loop goes on cell
							// by cell from here.
							memcpy(&eight, cells + c, 8);
							if (eight)
								break;
						}
						continue;
					}
					const int32 runStart = c;
					while (c <= lastCol && cells[c]) {
						// 2 becomes 1 and then 0, which gives the two copies that clipSprite asks
						// for.
						cells[c] >>= 1;
						c++;
					}
					const int32 x0 = runStart * 16 < scrollX ? scrollX : runStart * 16;
					const int32 x1 = c * 16 > scrollX + winW ? scrollX + winW : c * 16;
					copyWindowRect(x0, y0, x1 - x0, y1 - y0);
				}
			}
		}
	}
	_system->updateScreen();
}

// Shows an extra frame halfway through a scroll step, so going from 100 to 108 passes through 104.
// It has to run after buildFrame and before updateDisplay, which clears _redrawAll. Returns false
// without drawing when the window has not moved, a palette change is waiting or no room is open.
bool Screen::showHalfScrollFrame() {
	const int32 scrollX = *var(SCROLL_X), scrollY = *var(SCROLL_Y);
	if (!_redrawAll || *var(PALETTE_CHANGE) || (scrollX == _shownScrollX && scrollY == _shownScrollY) ||
	    _room == kNoRoom)
		return false;
	const int32 x = (_shownScrollX + scrollX) / 2, y = (_shownScrollY + scrollY) / 2;
	const int32 w = x + 640 > _roomWidth ? _roomWidth - x : 640;
	const int32 h = y + 400 > _roomHeight ? _roomHeight - y : 400;
	// copyWindowRect would place the rectangle by the current scroll position, so the copy is made
	// directly. _redrawAll stays set, and the next updateDisplay shows the full step.
	if (w > 0 && h > 0)
		_system->copyRectToScreen(_roomBuffer + y * _roomWidth + x, _roomWidth, 0, kScreenTop, w, h);
	_system->updateScreen();
	return true;
}

// Puts together a 40 x 40 box with an icon and copies it straight to screen coordinates, without
// touching the room buffer. The id 0xFFFFFFFF gives an empty box. With a fade mask, pixels whose
// mask value has reached fadeLevel turn to colour 0.
void Screen::drawIcon(uint16 x, uint16 y, uint32 resourceId, uint32 frame, const uint8 *fadeMask, int8 fadeLevel) {
	byte box[40 * 40];
	memset(box, kIconBoxColour, sizeof(box));
	if (resourceId != 0xFFFFFFFF) {
		byte *data = _resMan->resOpenAndFetch(resourceId);
		uint32 avail;
		const byte *head = _resMan->fetchFrame(data, frame, &avail);
		const uint16 w = READ_LE_UINT16(head + kFrameWidth), h = READ_LE_UINT16(head + kFrameHeight);
		if ((uint32)w * h > avail - kFrameHeaderSize)
			error("icon %08X frame %u: %ux%u pixels run past the resource", resourceId, frame, w, h);
		const byte *src = head + kFrameHeaderSize;
		// The icon starts at column 2 and row 4 of the box, so 38 x 36 pixels is the most that
		// fits. Larger icons are cut at the right and the bottom, while r * w still steps over
		// whole source rows.
		const int drawW = w > 38 ? 38 : w, drawH = h > 36 ? 36 : h;
		for (int r = 0; r < drawH; r++)
			memcpy(box + (4 + r) * 40 + 2, src + r * w, drawW);
		_resMan->resClose(resourceId);
	}
	if (fadeMask) {
		// The mask repeats every 8 pixels each way: each of its rows once, as the bytes a
		// box line is ANDed with (0 where dark).
		byte keep[8][40];
		for (int my = 0; my < 8; my++)
			for (int bx = 0; bx < 40; bx++)
				keep[my][bx] = (int8)fadeMask[my * 8 + (bx & 7)] >= fadeLevel ? 0 : 0xFF;
		for (int by = 0; by < 40; by++) {
			const byte *row = keep[by & 7];
			byte *line = box + by * 40;
			for (int bx = 0; bx < 40; bx++)
				line[bx] &= row[bx];
		}
	}
	_system->copyRectToScreen(box, 40, x, y, 40, 40);
}

} // End of namespace Sword1
