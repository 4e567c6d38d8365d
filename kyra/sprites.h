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

private:
	Sprites(const Sprites &);
	Sprites &operator=(const Sprites &);

	KyraEngine *_vm;
	OSystem *_system;
};

} // End of namespace Kyra

#endif
