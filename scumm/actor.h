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
	// Walks to (x, y) along the boxes; dir -1 keeps the facing at the end.
	void startWalk(int x, int y, int dir);
	// Entry idx of the actor's own palette.
	void setPalette(int idx, int val);

	int _number;
	Common::Point _pos;
	byte _room;
	byte _moving;
	uint16 _costume;
	byte _talkColor;
	bool _visible;
	int _facing = 0; // degrees
	bool _ignoreBoxes = false;
	byte _forceClip = 0;

	static ScummEngine *_vm;
};

} // End of namespace Scumm

#endif
