// The engine's tables from the table file KYRA.DAT: rooms, shapes, names, intro sequences.
#ifndef KYRA_STATICRES_H
#define KYRA_STATICRES_H

#include "common/types.h"

namespace Kyra {

class PAKFile;

// A row of the room table. The exits and the name index come from the table file; the
// item slots are the game's (set up by start-up, kept by save games).
struct Room {
	uint8 nameIndex;   // index into _roomFilenameTable
	uint16 northExit;  // room reached through each edge, 0xFFFF none
	uint16 eastExit;
	uint16 southExit;
	uint16 westExit;
	uint8 itemsTable[12];  // item in each slot, 0xFF free
	uint16 itemsXPos[12];  // 0xFFFF: placed at random when the room is set up
	uint8 itemsYPos[12];
	uint32 needInit[12];   // non-zero: still to be placed by a drop search
};

// A row of the default shape table: where a character frame lies in its CPS image.
struct ShapeTableEntry {
	uint8 imageIndex; // index into _characterImageTable, 0xFF no shape
	int8 xOffset;     // added to the character's position when drawn
	int8 yOffset;
	uint8 x, y;       // top-left corner in the image; x in 8-pixel units
	uint8 w, h;       // w in 8-pixel units
};

// Loads and frees the groups of tables. Every table of an absent entry stays empty
// (null, count 0). Entry formats are big-endian.
class StaticResources {
public:
	enum {
		kGroupIntro = 1,
		kGroupGame = 2
	};

	StaticResources();
	virtual ~StaticResources();

	// Reads the groups of type (bit 0 intro, bit 1 game, 0 both) from the table file
	// `filename` for an edition's feature bits and game number. Every refusal is fatal.
	void loadTables(const char *filename, int type, uint32 features, uint8 game);
	// Frees the groups selected the same way; a second call does nothing.
	void unloadTables(int type);

	// Intro group: raw sequence byte code and name lists.
	uint8 *_seqForest, *_seqKallakWriting, *_seqKyrandiaLogo, *_seqKallakMalcolm, *_seqMalcolmTree,
	    *_seqWestwoodLogo, *_seqDemo1, *_seqDemo2, *_seqDemo3, *_seqDemo4;
	uint32 _seqForestSize, _seqKallakWritingSize, _seqKyrandiaLogoSize, _seqKallakMalcolmSize,
	    _seqMalcolmTreeSize, _seqWestwoodLogoSize, _seqDemo1Size, _seqDemo2Size, _seqDemo3Size,
	    _seqDemo4Size;
	char **_introCpsNames;
	int _introCpsNamesSize;
	char **_introColNames;
	int _introColNamesSize;
	char **_introWsaNames;
	int _introWsaNamesSize;
	char **_introStrings;
	int _introStringsSize;

	// Game group.
	char **_roomFilenameTable;
	int _roomFilenameTableSize;
	Room *_roomTable;
	int _roomTableSize;
	char **_characterImageTable;
	int _characterImageTableSize;
	ShapeTableEntry *_defaultShapeTable;
	int _defaultShapeTableSize;
	char **_itemList;
	int _itemListSize;
	char **_takenList;
	int _takenListSize;
	char **_placedList;
	int _placedListSize;
	char **_droppedList;
	int _droppedListSize;
	char **_noDropList;
	int _noDropListSize;

	// Entry parsers; name is the entry's name for messages. Fatal on a count or string
	// that runs past the entry.
	static void res_loadStringList(const char *name, const uint8 *data, uint32 size, char ***list, int *count);
	static void res_loadRoomTable(const char *name, const uint8 *data, uint32 size, Room **table, int *count);
	static void res_loadShapeTable(const char *name, const uint8 *data, uint32 size, ShapeTableEntry **table, int *count);
	static void freeStringList(char ***list, int *count);

private:
	StaticResources(const StaticResources &);
	StaticResources &operator=(const StaticResources &);

	void res_loadLanguageList(const char *baseName, PAKFile &archive, char ***list, int *count,
	                          bool languageSupported, uint32 features);
};

} // End of namespace Kyra

#endif
