// Actors: the actor record.
#ifndef SCUMM_ACTOR_H
#define SCUMM_ACTOR_H

#include "common/rect.h"
#include "common/types.h"

namespace Scumm {

class ScummEngine;

class Actor {
public:
	Actor();
	virtual ~Actor();

	// Sets up the actor class's shared state for this engine.
	static void initActorClass(ScummEngine *scumm);

	// mode 1: a full reset at engine start.
	void initActor(int mode);
	void putActor(int x, int y, int room);
	void hideActor();
	void showActor();
	void setDirection(int direction);
	void stopActorMoving();
	// Entry idx of the actor's own palette.
	void setPalette(int idx, int val);

	// -1 when the actor is not in the current room, else 0 and its position.
	int getActorXYPos(int &x, int &y) const;
	void classChanged(int cls, bool value);
	const byte *getActorName();
	// The nearest point in the actor's walk boxes and its box.
	void clampToWalkBox(int &x, int &y, int &box);

	int _number;
	Common::Point _pos;
	byte _scalex = 255, _scaley = 255;
	uint16 _facing = 180;
	byte _room;
	byte _moving;
	uint16 _costume;
	byte _talkColor;
	bool _visible;

	static ScummEngine *_vm;
};

} // End of namespace Scumm

#endif
