// SCUMM test data: save files of any format version from 7 to 62: the header, the thumbnail
// and information blocks and the engine state of a version 6 game, with chosen values.
#ifndef TEST_SUPPORT_SCUMM_SAVES_H
#define TEST_SUPPORT_SCUMM_SAVES_H

#include "support/scumm/game.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ScummTestData {

// The game's sizes that decide how long the state is.
struct SaveLayout {
	int engineVersion = 6; // SCUMM version; 5 adds the built-in cursors from format 44
	int actors = 0;
	int localObjects = 0;
	int verbs = 0;
	int globalObjects = 0;
	bool objectRooms = false;
	int variables = 0;
	int bitVariables = 0;
	int roomVariables = 0;
	int shadowPalette = 0;
	int newNames = 0;
	// A resource type the state holds: run-time ones (sound false) have their bytes in the
	// file, sound-kind ones a reload flag in the scheme before format 26.
	struct Type {
		int type;
		int count;
		bool sound;
	};
	std::vector<Type> types;
};

struct SavedActor {
	int x = 0, y = 0;
	int room = 0;
	int costume = 0;
	int facing = 180;
	int walkbox = 0;
	int talkColor = 15;
	int layer = 0;
	bool visible = false;
};

struct SavedSlot {
	uint32_t offset = 0;
	int32_t delay = 0;
	int number = 0;
	int status = 0; // 2 running
	int where = 2;  // global script
	int freezeCount = 0;
	int cycle = 1;
};

struct SavedObject {
	uint32_t imageOffset = 0, codeOffset = 0; // of the object's blocks in its room
	int number = 0;
	int x = 0, y = 0, width = 0, height = 0;
	int state = 0;
	int parent = 0;
	int flObjectIndex = 0;
};

struct SavedVerb {
	int id = 0;
	int curmode = 0;
	int left = 0, top = 0, right = 0, bottom = 0;
	int saveid = 0;
	int key = 0;
};

struct SavedResource {
	int type;
	int index;
	std::string data;
	int objectNumber = 0; // inventory and object-name resources
};

// The values of a state; everything not named here is zero.
struct SavedState {
	std::string md5 = std::string(16, '\0');
	int room = 0, roomResource = 0, roomObjectCount = 0;
	int runningSlot = 0xFF;
	int executingSlot = 0;
	int cameraX = 0, cameraMode = 0, followedActor = 0;
	int charsetBufPos = 0;
	int haveMsg = 0;
	int sentences = 0;
	int cutsceneDepth = 0;
	int cutsceneSlot = 0xFF;
	int nestedScripts = 0;
	int userState = 0;
	int cursorWidth = 0, cursorHeight = 0;
	int mainTop = 0, mainBottom = 0;
	int talkDelay = 0;
	int textSpeed = 0;
	// Local variable 0 of each slot.
	std::map<int, int32_t> firstLocals;
	std::map<int, SavedActor> actors;
	std::map<int, SavedSlot> slots;
	std::map<int, SavedObject> objects; // local slots
	std::map<int, SavedVerb> verbs;
	std::map<int, int> owners, states;
	std::map<int, uint32_t> classes;
	std::map<int, int32_t> globals;
	std::map<int, int32_t> roomVars;
	std::string bitVars; // the first bytes of the bit variables
	std::vector<SavedResource> resources;
	std::vector<std::pair<int, int>> locked; // type, index
	bool cdPlaying = false;
	int cdTrack = 0, cdLoops = 0;
	uint32_t cdStart = 0, cdDuration = 0;
};

// The serialised state as format version writes it (little-endian values).
std::string savedState(const SavedState &state, const SaveLayout &layout, int version);

// The 44-byte header; swapped writes the version in the other byte order.
std::string saveHeader(uint32_t version, const std::string &name, const std::string &tag = "TQRL", bool swapped = false);
// A thumbnail block of w x h pixels of the value (big-endian 5-6-5); size 0 gives the right one.
std::string thumbnailBlock(int w, int h, uint16_t pixel = 0, const std::string &tag = "THMB", int version = 1,
                           int bytesPerPixel = 2, uint32_t size = 0);
// An information block; size 0 gives 26.
std::string infoBlock(uint32_t timestamp, uint32_t playtime, uint32_t date, uint16_t time, int version = 2,
                      uint32_t size = 0);

// A whole file of the version: header, the blocks its version has (a 160 x 120 thumbnail,
// playtime seconds) and the state.
std::string saveFile(int version, const std::string &name, const std::string &state, uint32_t playtime = 0);

// The version 5 game ("monkey2") the save tests, fuzz target and benchmark play: rooms 1 and 2,
// global scripts by number, object 40 in room 1 (its image and code blocks after the room's
// picture), 100 global objects, four sounds.
Game saveTestGame(const std::map<int, std::string> &scripts);
// The sizes of that game's state as the engine of version 5 makes them.
SaveLayout saveTestLayout();
// A state of that game in room 1 with distinct values in every table the tests look at.
SavedState roomOneState();

} // End of namespace ScummTestData

#endif
