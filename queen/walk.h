// Joe and the persons walking through the room's areas.
#ifndef QUEEN_WALK_H
#define QUEEN_WALK_H

#include "queen/structs.h"

namespace Queen {

class QueenEngine;

// The walking frames of one person; negative left frames are the right ones mirrored.
struct MovePersonData {
	const char *name;
	int16 walkLeft1, walkLeft2;
	int16 walkRight1, walkRight2;
	int16 walkBack1, walkBack2;
	int16 walkFront1, walkFront2;
	uint16 frontStandingFrame;
	uint16 backStandingFrame;
	uint16 animSpeed;
	uint16 moveSpeed;
};

// The frames one walk step shows and the facing they give.
struct WalkAnim {
	int16 firstFrame;
	int16 lastFrame;
	uint16 facing;
};

// One straight step from area to area.
struct WalkData {
	int16 dx, dy;
	const Area *area;
	uint16 areaNum;
	WalkAnim anim;
};

class Walk {
public:
	explicit Walk(QueenEngine *vm);

	// 0 arrived, -1 no way there or interrupted, -2 stepped into a special area.
	int16 moveJoe(int direction, int16 endx, int16 endy, bool inCutaway);
	// 0 when the way was found, -1 otherwise; curImage: first free frame slot.
	int16 movePerson(const Person *pp, int16 endx, int16 endy, uint16 curImage, int direction);
	// Ends Joe's movement.
	void stopJoe();

	bool joeInterrupted() const { return _joeInterrupted; }

	// ---- the path finding, open for tests ----
	// Takes the current room's areas and empties the lists.
	void resetWalkData();
	// The nearest area to (x, y); with recalibrate the point is pulled into its box.
	uint16 findAreaPosition(int16 *x, int16 *y, bool recalibrate);
	// The first neighbour of area that the search has not tried yet, 0 when none.
	uint16 findFreeArea(uint16 area) const;
	// The chain of areas from oldArea to newArea into the area list; false without one.
	bool calcPath(uint16 oldArea, uint16 newArea);
	// The steps from (oldx, oldy) to (x, y); false when there is no way.
	bool calc(uint16 oldArea, uint16 newArea, int16 oldx, int16 oldy, int16 x, int16 y);
	static int16 crossing(int16 a1, int16 a2, int16 b1, int16 b2, int16 last);
	void animateJoePrepare();
	void animatePersonPrepare(const MovePersonData *mpd, int direction);
	// The row of the person table for the name (any case), the "*" row when none.
	static const MovePersonData *findMovePersonData(const char *name);

	uint16 walkDataCount() const { return _walkDataCount; }
	const WalkData &walkData(int i) const { return _walkData[i]; }
	uint16 areaListCount() const { return _areaListCount; }
	uint16 areaList(int i) const { return _areaList[i]; }

	enum { MAX_WALK_DATA = 16 };

private:
	Walk(const Walk &);
	Walk &operator=(const Walk &);

	void incWalkData(int16 px, int16 py, int16 x, int16 y, uint16 areaNum);
	void animateJoe();
	void animatePerson(const MovePersonData *mpd, uint16 image, uint16 bobNum, uint16 bankNum, int direction);
	bool isAreaStruck(uint16 area) const;
	const Area *area(uint16 num) const;

	const Area *_roomArea; // entries 0..count
	uint16 _roomAreaCount;

	WalkData _walkData[MAX_WALK_DATA];
	uint16 _walkDataCount;

	uint16 _areaStrike[MAX_WALK_DATA];
	uint16 _areaStrikeCount;

	uint16 _areaList[MAX_WALK_DATA];
	uint16 _areaListCount;

	bool _joeInterrupted;
	bool _joeMoveBlock;
	bool _inSpecialArea; // a special area's handling runs
	QueenEngine *_vm;

	static const MovePersonData _moveData[];
};

} // End of namespace Queen

#endif
