// Save games: the data block of a save file, parsed and checked whole before the game
// takes any of it.
#ifndef QUEEN_SAVEGAME_H
#define QUEEN_SAVEGAME_H

#include "common/array.h"
#include "queen/structs.h"

namespace Queen {

class QueenEngine;

// The table sizes of the running game, which fix the layout of its save data and the
// values a save may hold.
struct SaveGameLimits {
	uint16 numRooms;
	uint16 numObjects;
	uint16 numItems;
	uint16 numWalkOffs;
	uint16 numObjectDesc;
	uint16 numNames;
	uint16 numGraphics;
	Common::Array<uint16> areaMax; // rooms 0..numRooms

	// What the pictures may use; of() fills it, and left empty the checks are skipped.
	struct Picture {
		uint16 topFrame = 0;   // the highest frame of the room's bank it unpacks (0xFFFF: none fits)
		uint16 pasteFrame = 0; // the frame it unpacks when pasted into the picture
		uint16 slots = 0;      // the frame slots it takes
		bool animated = false;
		bool objectAnim = false; // animated from the animation table (a bob with an animation list)
	};
	struct RoomPictures {
		uint16 firstObject = 1, lastObject = 0; // the objects the room shows
		uint16 bankFrames = 0;                  // frames of the room's bank
		uint16 furnitureStatic = 0, furnitureAnimated = 0, furnitureSlots = 0;
	};
	Common::Array<Picture> pictures; // graphics 0..numGraphics
	Common::Array<RoomPictures> roomPictures; // rooms 0..numRooms
	uint16 itemFrames; // frames of the inventory bank

	SaveGameLimits()
	    : numRooms(0), numObjects(0), numItems(0), numWalkOffs(0), numObjectDesc(0), numNames(0), numGraphics(0),
	      itemFrames(0) {}
	static SaveGameLimits of(QueenEngine *vm);

	// Data bytes of a save of that version.
	uint32 dataSize(uint32 version) const;
};

// Everything a save's data block holds, in section order. Records keep the tables'
// numbering: entry 0 stays empty.
struct SavedGame {
	enum { TAG = 0x5451524C }; // "TQRL"

	int16 sceneAnimState;
	Common::Array<Area> areas; // room by room, areas 1..areaMax of each
	int16 inventory[4];
	uint16 joeX, joeY;
	uint16 currentRoom;
	Common::Array<ObjectData> objects;
	Common::Array<ItemData> items;
	int16 gameState[GAME_STATE_COUNT];
	TalkSelected talkSelected[TALK_SELECTED_COUNT];
	Common::Array<WalkOffData> walkOffs;
	uint16 joeFacing;
	bool hasExtras; // version 1 on: the puzzle counter and the object descriptions
	uint8 puzzleAttemptCount;
	Common::Array<ObjectDescData> objectDescs;
	int16 lastOverride;

	SavedGame();

	// Reads a whole data block of that version. False, with the reason in *problem,
	// when the block's size does not match the tables or a value lies outside them.
	bool parse(uint32 version, const byte *data, uint32 size, const SaveGameLimits &limits, const char **problem);
};

} // End of namespace Queen

#endif
