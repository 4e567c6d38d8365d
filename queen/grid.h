// What lies under a point: the zones of the room and the panel, areas, object boxes, scale.
#ifndef QUEEN_GRID_H
#define QUEEN_GRID_H

#include "common/bytereader.h"
#include "queen/structs.h"

namespace Queen {

class QueenEngine;
struct SavedGame;

struct ZoneSlot {
	bool valid;
	Box box;
};

class Grid {
public:
	explicit Grid(QueenEngine *vm);
	~Grid();

	// Reads the areas of every room and the object boxes (the grid section of
	// "QUEEN.JAS") from the reader's position; the caller checks the reader afterwards.
	void readDataFrom(uint16 numObjects, uint16 numRooms, Common::ByteReader &r);

	void setZone(GridScreen screen, uint16 zoneNum, uint16 x1, uint16 y1, uint16 x2, uint16 y2);
	void setZone(GridScreen screen, uint16 zoneNum, const Box &box);
	// The box of a valid zone.
	const Box &zone(GridScreen screen, uint16 index) const;
	bool zoneValid(GridScreen screen, uint16 index) const;
	void clear(GridScreen screen);
	void setupNewRoom(uint16 room, uint16 firstRoomObjNum);
	void setupPanel();
	void drawZones();

	// The first valid zone (1..31) holding the point, 0 when none; panel y counts from
	// screen line 150.
	uint16 findZoneForPos(GridScreen screen, uint16 x, uint16 y) const;
	uint16 findAreaForPos(GridScreen screen, uint16 x, uint16 y) const;
	uint16 findObjectUnderCursor(uint16 cursorx, uint16 cursory) const;
	uint16 findObjectNumber(uint16 zoneNum) const;
	Verb findVerbUnderCursor(int16 cursorx, int16 cursory) const;
	uint16 findScale(uint16 x, uint16 y) const;

	Area *area(int room, int num) const;
	uint16 areaMax(int room) const;
	uint16 objMax(int room) const;
	const Box &objectBox(int obj) const;
	uint16 numRoomAreas() const { return _numRoomAreas; }

	// The save-game section: every room's areas, 8 words each.
	void saveState(byte *&ptr) const;
	void loadState(const SavedGame &game);

private:
	Grid(const Grid &);
	Grid &operator=(const Grid &);

	ZoneSlot _zones[GS_COUNT][MAX_ZONES_NUMBER];
	int16 *_objMax;
	int16 *_areaMax;
	Area (*_area)[MAX_AREAS_NUMBER];
	Box *_objectBox;
	uint16 _numRoomAreas;
	uint16 _numObjects;
	QueenEngine *_vm;

	static const Verb _verbs[15];
};

} // End of namespace Queen

#endif
