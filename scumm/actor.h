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
	void setActorCostume(int c);
	void setActorWalkSpeed(uint newSpeedX, uint newSpeedY);
	void faceToObject(int obj);
	void animateActor(int anim);
	// The nearest point inside a walk box.
	Common::Point clampToWalkBox(Common::Point p);
	bool isInCurrentRoom() const;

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
	int16 _elevation = 0;
	bool _needRedraw = false;
	uint16 _sound[32] = {};
	byte _initFrame = 1, _walkFrame = 2, _standFrame = 3, _talkStartFrame = 4, _talkStopFrame = 5;
	uint16 _width = 24;
	byte _scalex = 255, _scaley = 255;
	uint16 _boxscale = 0;
	byte _animSpeed = 0, _animProgress = 0;
	byte _shadowMode = 0;
	byte _walkbox = 0;
	uint16 _speedx = 8, _speedy = 2;
	uint16 _animCounter = 0; // the costume's animation counter

	static ScummEngine *_vm;
};

} // End of namespace Scumm

#endif
