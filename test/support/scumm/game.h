// SCUMM test data: a game of versions 5 to 8 or HE, its index file and its room files.
#ifndef TEST_SUPPORT_SCUMM_GAME_H
#define TEST_SUPPORT_SCUMM_GAME_H

#include "support/scumm/blocks.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ScummTestData {

// The resource kinds a room file holds, each with its index directory.
enum ResourceKind {
	kRoomResource,
	kScriptResource,
	kSoundResource,
	kCostumeResource,
	kCharsetResource,
	kRoomScriptResource, // versions 7 and 8
	kRoomImageResource,  // version 8 and HE
	kImageResource,      // HE
	kTalkieResource,     // HE
	kResourceKinds
};

// The table sizes a MAXS block gives; which of them a version stores is the version's.
struct TableSizes {
	uint32_t variables = 800;
	uint32_t bitVariables = 2048;
	uint32_t roomVariables = 64; // HE
	uint32_t localObjects = 200;
	uint32_t arrays = 50;
	uint32_t verbs = 100;
	uint32_t newNames = 50;
	uint32_t flObjects = 50;
	uint32_t inventory = 80;
	uint32_t charsets = 9;
	uint32_t globalObjects = 0;  // 0: one more than the highest object added
	uint32_t images = 0;         // HE
	uint32_t sprites = 0;        // HE 9.0
	uint32_t localScripts = 0;   // HE 9.0
	uint32_t heapKb = 0;         // HE 9.0
	uint32_t palettes = 0;       // HE 9.9
	uint32_t unknownCount = 0;   // HE 9.9
	uint32_t talkies = 0;        // HE 9.9
};

struct GlobalObject {
	int owner = 0;
	int state = 0;
	int room = 0;
	uint32_t classes = 0;
	std::string name; // version 8
};

class Game {
public:
	// version 5 to 8; heVersion 0 or 60 to 100 (with version 6).
	Game(int version, int heVersion = 0);

	int version() const { return _version; }
	int heVersion() const { return _heVersion; }

	TableSizes sizes;
	// Directory sizes; -1: one more than the highest number added.
	int count[kResourceKinds];
	std::map<int, GlobalObject> objects;
	std::map<int, std::string> roomNames;  // RNAM
	std::vector<std::string> audioNames;   // ANAM, versions 7 and 8
	std::string arrays;                     // AARY payload, written when not empty
	// Raw blocks written into the index after RNAM (SVER, INIB, or bad ones).
	std::vector<std::string> extraIndexBlocks;
	bool writeRoomNames = true;

	// A room on a disk: the ROOM block holds these sub-blocks (whole blocks).
	void addRoom(int room, int disk, const std::string &roomContents);
	// A room stored in a file of its own, "%03d.lfl" (its directory offset is 0xFFFFFFFF).
	void addSeparateRoom(int room, const std::string &roomContents);
	// A resource stored in a room's data: the whole block as it is to lie in the file.
	void addResource(ResourceKind kind, int number, int room, const std::string &wholeBlock);

	// The index file and the room files, unscrambled.
	std::string index() const;
	// Every disk number that holds a room.
	std::vector<int> disks() const;
	std::string disk(int disk) const;
	std::string separateRoom(int room) const;

	// File names of the release's scheme for this version ("%s.000", "%s.la0", "%s.he0" ...).
	std::string indexName(const std::string &base) const;
	std::string diskName(const std::string &base, int disk) const;

	// Index and room files, each scrambled with key (separate rooms never are).
	Files files(const std::string &base, uint8_t key = 0) const;

	// Where a resource lies from its room's start, as the index directory gives it.
	uint32_t resourceOffset(ResourceKind kind, int number) const;

private:
	struct Resource {
		int number;
		int room;
		std::string data;
	};
	struct Room {
		int disk;
		bool separate;
		std::string contents;
	};

	bool isHE70() const { return _heVersion >= 70; }
	// A room's data as it lies in its file, and where each resource is from the room's start.
	std::string roomData(int room, std::map<std::pair<int, int>, uint32_t> *offsets) const;
	std::string maxs() const;
	std::string directory(ResourceKind kind) const;
	std::string globalObjects() const;
	int countOf(ResourceKind kind) const;
	uint32_t globalObjectCount() const;
	// The absolute offset of each room's data in its disk file.
	std::map<int, uint32_t> roomPositions(int disk) const;

	int _version;
	int _heVersion;
	std::map<int, Room> _rooms;
	std::vector<Resource> _resources[kResourceKinds];
};

// A script block ("SCRP") around the code.
std::string scriptBlock(const std::string &code);

} // End of namespace ScummTestData

#endif
