// Kyrandia scene animations: the room's DAT file, its shapes and its animation scripts.
#ifndef KYRA_SPRITES_H
#define KYRA_SPRITES_H

#include "common/types.h"
#include "common/util.h"

class OSystem;

namespace Kyra {

class KyraEngine;
class Resource;
class Screen;
struct AnimObject;

// Where the player enters the room through each side.
struct SceneExits {
	uint16 northXPos;
	uint8 northYPos;
	uint16 eastXPos;
	uint8 eastYPos;
	uint16 southXPos;
	uint8 southYPos;
	uint16 westXPos;
	uint8 westYPos;
};

// One animation script of the room and its state.
struct Sprite {
	uint8 *script;  // first command, after the 58-byte header once set up
	uint32 length;  // bytes from the script's start marker to its end marker
	int16 x, y;
	uint8 flipX;
	uint8 sprite; // scene shape, 0xFF none
	uint8 *loopStart;
	uint16 loopsLeft;
	uint8 *reentry;
	uint32 nextRun;
	uint8 play;
	uint16 width, height, width2, height2;
	int16 drawY;
	int16 layered;
	int16 dissolve;
	uint8 *background;
	uint8 *scriptStart; // the 0xFF86 marker, for the length check
};

class Sprites {
public:
	enum { kNumSlots = 11, kNumSceneShapes = 50 };

	Sprites(KyraEngine *vm, OSystem *system);
	~Sprites();

	// A room's DAT file; a damaged one is refused with a fatal error naming it.
	void loadDAT(const char *filename, SceneExits &exits);
	void setupSceneAnims();
	void loadSceneShapes();
	void freeSceneShapes();
	// One step of every due animation slot.
	void updateSceneAnims();
	// When updateSceneAnims next has a slot to step: now when one is due, ~0 when none plays.
	uint32 nextAnimRun(uint32 now) const;
	void refreshSceneAnimObject(uint8 animIndex, uint8 shape, uint16 x, uint16 y, bool flipX, bool dissolve);
	// The drawing layer of a foot y: the highest layer whose threshold is set and not
	// above y, 1 at least and 6 at most.
	int getDrawLayer(int y);

	Sprite _anims[kNumSlots];
	AnimObject *_sceneAnimObjects;
	uint8 *_sceneShapes[kNumSceneShapes];
	uint8 _drawLayerTable[8]; // y thresholds of layers 0-7 (0 unused), from the room's DAT

private:
	Sprites(const Sprites &);
	Sprites &operator=(const Sprites &);

	KyraEngine *_engine;
	OSystem *_system;
	uint8 *_dat;
	uint32 _datSize;
	Common::RandomSource _rnd;
	uint8 _animDelay;
	uint8 *_spriteDefStart;
};

} // End of namespace Kyra

#endif
