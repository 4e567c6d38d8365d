// Actors: the record, placing and walking, animation, talking and drawing.
#ifndef SCUMM_ACTOR_H
#define SCUMM_ACTOR_H

#include "common/rect.h"
#include "common/types.h"

namespace Scumm {

class ScummEngine;
class Serializer;

// The animation state of an actor's 16 limbs.
struct CostumeData {
	byte active[16];    // AKOS: the limb's animation type, 0 none
	uint16 animCounter;
	byte soundCounter;
	byte soundPos;
	uint16 stopped;     // bit per limb (bit n: limb n)
	uint16 curpos[16];  // 0xFFFF: no animation; bit 15 of classic limbs: play once
	uint16 start[16];
	uint16 end[16];
	uint16 frame[16];
	uint16 heJumpOffsetTable[16];
	uint16 heJumpCountTable[16];
	uint32 heCondMaskTable[16];

	void reset() {
		stopped = 0;
		for (int i = 0; i < 16; i++) {
			active[i] = 0;
			curpos[i] = start[i] = end[i] = frame[i] = 0xFFFF;
		}
	}
};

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

// Walk state bits of _moving.
enum MoveFlags {
	MF_NEW_LEG = 1,
	MF_IN_LEG = 2,
	MF_TURN = 4,
	MF_LAST_LEG = 8,
	MF_FROZEN = 0x80
};

// An area of the background an HE actor restores.
struct AuxBlock {
	bool visible;
	Common::Rect r;

	void reset() {
		visible = false;
		r.left = r.top = 0;
		r.right = r.bottom = -1;
	}
};

struct TalkQueueEntry {
	int16 posX, posY;
	int16 color;
	byte sentence[130];
};

class Actor {
public:
	Actor();
	virtual ~Actor();

	// Sets up the actor class's shared state for this engine.
	static void initActorClass(ScummEngine *scumm);

	// -1 a full reset (construction, loading), 1 at game start, 0 and 2 by scripts.
	void initActor(int mode);
	void putActor(int x, int y, int room);
	void putActor() { putActor(_pos.x, _pos.y, _room); }
	void hideActor();
	void showActor();
	void stopActorMoving();
	// Walks to (x, y) along the boxes; dir -1 keeps the facing at the end.
	void startWalk(int x, int y, int dir);
	void setActorWalkSpeed(uint newSpeedX, uint newSpeedY);
	void turnToDirection(int newdir);
	void faceToObject(int obj);
	void adjustActorPos();
	void setBox(int box);
	void setupActorScale();
	bool isPlayer();
	bool isInClass(int cls);
	bool isInCurrentRoom() const;
	// One frame of walking: versions 4 on, and versions 1 to 3.
	void walkActor();
	void walkActorOld();

	// -1 when the actor is not in the current room, else 0 and its position.
	int getActorXYPos(int &x, int &y) const;
	void classChanged(int cls, bool value);
	// The nearest point in the actor's walk boxes and its box.
	void clampToWalkBox(int &x, int &y, int &box);

	// The crossing into box2 on the way to finalBox (versions 4 on); true when the actor
	// can walk straight to its destination.
	bool findPathTowards(byte box1, byte box2, byte finalBox, Common::Point &foundPath);
	// Versions 1 to 3: up to two points through the gates (x 32000: none).
	void findPathTowardsOld(byte box1, byte box2, byte finalBox, Common::Point &p2, Common::Point &p3);

	// ---- animation, talking and drawing ----

	void startAnimActor(int frame);
	void animateActor(int anim);
	void setDirection(int direction);
	void setActorCostume(int c);
	// Entry idx of the actor's own palette.
	void setPalette(int idx, int val);
	void animateCostume();
	// HE: limb's AKOS animation stepped count times, at the actor's animation speed.
	void animateLimb(int limb, int count);
	void drawActorCostume(bool hitTestMode = false);
	bool actorHitTest(int x, int y);
	// HE: drawn at (x, y) into the background buffer and onto the screen.
	void drawActorToBackBuffer(int x, int y);
	void runActorTalkScript(int frame);
	int getAnimVar(byte var) const;
	void setAnimVar(byte var, int value);
	const byte *getActorName();
	// HE: the actor's colour for the costume's AKPL colour, or the whole palette remapped to
	// the nearest colours of the costume's RGBS scaled by r, g, b / 256.
	void remapActorPaletteColor(int color, int newColor);
	void remapActorPalette(int rFactor, int gFactor, int bFactor, int threshold);
	void setUserCondition(int slot, int set);
	bool isUserConditionSet(int slot) const;
	void setTalkCondition(int slot);
	// Talk-queue entry slot (0..15) takes the text, cut to the entry, with the actor's talk
	// position and colour; false (nothing written) for another slot.
	bool setTalkQueueEntry(int slot, const byte *text);
	// The actor's fields in a save, by the file's format.
	void saveLoadWithSerializer(Serializer *s);
	bool isTalkConditionSet(int slot) const;

	// No box: 255 in small-header games, else 0.
	static byte kInvalidBox;
	static ScummEngine *_vm;

	Common::Point _pos;
	Common::Rect _clipOverride;
	int32 _heOffsX = 0, _heOffsY = 0;
	int32 _top = 0, _bottom = 0; // top 0x7FFFFFFF: not drawn
	uint32 _width = 24;
	byte _number = 0;
	uint16 _costume = 0;
	byte _room = 0;
	byte _talkColor = 15;
	int32 _talkFrequency = 256;
	byte _talkPan = 64, _talkVolume = 127;
	uint16 _boxscale = 255; // bit 15: a scale slot
	byte _scalex = 255, _scaley = 255;
	byte _charset = 0;
	byte _moving = 0; // MoveFlags
	bool _ignoreBoxes = false;
	byte _forceClip = 0;
	byte _initFrame = 1, _walkFrame = 2, _standFrame = 3, _talkStartFrame = 4, _talkStopFrame = 5;
	bool _needRedraw = false, _needBgReset = false;
	bool _visible = false;
	byte _shadowMode = 0;
	bool _flip = false;
	byte _frame = 0;
	byte _walkbox = 0;
	int16 _talkPosX = 0, _talkPosY = -80;
	uint16 _talkScript = 0, _walkScript = 0;
	bool _ignoreTurns = false;
	bool _drawToBackBuf = false;
	int32 _layer = 0;
	uint16 _sound[32] = {};
	CostumeData _cost = {};
	bool _heNoTalkAnimation = false;
	bool _heSkipLimbs = false;
	bool _heTalking = false;
	int32 _heCondMask = 1;
	int32 _hePaletteNum = 0;
	int32 _heXmapNum = 0;
	AuxBlock _auxBlock = {};
	TalkQueueEntry _heTalkQueue[16] = {};
	byte _palette[256] = {};
	int32 _elevation = 0;
	uint16 _facing = 180, _targetFacing = 180;
	uint32 _speedx = 8;
	int32 _speedy = 2;
	byte _animProgress = 0, _animSpeed = 0;
	bool _costumeNeedsInit = false;
	ActorWalkData _walkdata = {};
	int16 _animVariable[27] = {};

protected:
	// The next facing while walking or standing, by the box's rules.
	int updateActorDirection(bool isWalking);
	int remapDirection(int dir, bool isWalking);
	void startWalkAnim(int cmd, int angle);
	// Step factors of the leg to next, then one step; whether the actor moved.
	int calcMovementFactor(const Common::Point &next);
	int actorWalkStep();
	// The costume's AKPL colour list (and the costume), or null with a debug line.
	const byte *findCostumePaletteList(const byte *&akos);

private:
	Actor(const Actor &);
	Actor &operator=(const Actor &);
};

} // End of namespace Scumm

#endif
