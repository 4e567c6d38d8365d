// Actors: the actor record.
#ifndef SCUMM_ACTOR_H
#define SCUMM_ACTOR_H

#include "common/rect.h"
#include "common/types.h"

namespace Scumm {

class ScummEngine;

// Where a walking actor goes and how far each frame takes it.
struct ActorWalkData {
	Common::Point dest;
	byte destbox;
	int16 destdir;
	Common::Point cur;
	byte curbox;
	Common::Point next;
	Common::Point point3; // x 32000: none
	int32 deltaXFactor, deltaYFactor; // 16.16 steps per frame
	uint16 xfrac, yfrac;
};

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
	bool isInCurrentRoom() const;

	// -1 when the actor is not in the current room, else 0 and its position.
	int getActorXYPos(int &x, int &y) const;
	void classChanged(int cls, bool value);
	const byte *getActorName();
	// The nearest point in the actor's walk boxes and its box.
	void clampToWalkBox(int &x, int &y, int &box);

	// The crossing into box2 on the way to finalBox (versions 4 on); true when the actor
	// can walk straight to its destination.
	bool findPathTowards(byte box1, byte box2, byte finalBox, Common::Point &foundPath);
	// Versions 1 to 3: up to two points through the gates (x 32000: none).
	void findPathTowardsOld(byte box1, byte box2, byte finalBox, Common::Point &p2, Common::Point &p3);

	// No box: 255 in small-header games, else 0.
	static byte kInvalidBox;

	ActorWalkData _walkdata = {};
	int _number;
	Common::Point _pos;
	byte _scalex = 255, _scaley = 255;
	uint16 _facing = 180;
	byte _room;
	byte _moving;
	uint16 _costume;
	byte _talkColor;
	bool _visible;
	bool _ignoreBoxes = false;
	byte _forceClip = 0;
	int16 _elevation = 0;
	bool _needRedraw = false;
	uint16 _sound[32] = {};
	byte _initFrame = 1, _walkFrame = 2, _standFrame = 3, _talkStartFrame = 4, _talkStopFrame = 5;
	uint16 _width = 24;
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
