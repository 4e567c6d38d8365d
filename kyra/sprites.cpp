// Kyrandia scene animations: the room's animated sprites and its drawing layers.
#include "kyra/sprites.h"

#include "common/debug.h"
#include "kyra/kyra.h"

#include <cstring>

namespace Kyra {

Sprites::Sprites(KyraEngine *vm, OSystem *system) : _vm(vm), _system(system) {
	memset(_drawLayerTable, 0, sizeof(_drawLayerTable));
}
Sprites::~Sprites() {}
int Sprites::getDrawLayer(int y) {
	debug(9, "getDrawLayer(%d)", y);
	int layer = 0;
	for (int i = 0; i < 8; ++i)
		if (_drawLayerTable[i] != 0 && _drawLayerTable[i] <= y)
			layer = i;
	if (layer == 0)
		return 1;
	return layer > 6 ? 6 : layer;
}

} // End of namespace Kyra
