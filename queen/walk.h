// Joe and the persons walking through the room's areas.
#ifndef QUEEN_WALK_H
#define QUEEN_WALK_H

#include "queen/structs.h"

namespace Queen {

class QueenEngine;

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

private:
	bool _joeInterrupted;
	bool _joeMoveBlock;
	QueenEngine *_vm;
};

} // End of namespace Queen

#endif
