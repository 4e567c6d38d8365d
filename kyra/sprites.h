// Kyrandia scene animations: the room's animated sprites and its entry points.
#ifndef KYRA_SPRITES_H
#define KYRA_SPRITES_H

#include "common/types.h"

class OSystem;

namespace Kyra {

class KyraEngine;

class Sprites {
public:
	Sprites(KyraEngine *vm, OSystem *system);
	~Sprites();

	// One step of every due animation slot.
	void updateSceneAnims();
	// The drawing layer of a foot y: the highest layer whose threshold is set and not
	// above y, 1 at least and 6 at most.
	int getDrawLayer(int y);

	uint8 _drawLayerTable[8]; // y thresholds of layers 0-7 (0 unused), from the room's DAT

private:
	Sprites(const Sprites &);
	Sprites &operator=(const Sprites &);

	KyraEngine *_vm;
	OSystem *_system;
};

} // End of namespace Kyra

#endif
