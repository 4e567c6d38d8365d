// Stand-ins for the enemy operations until their code lands; each keeps the fights running
// in the least way.
#include "scumm/insane/insane.h"

#include "common/util.h"

namespace Scumm {

#define INSANE_ENEMY_STANDIN(n) \
	int32 Insane::enemy##n##handler(int32, int32, int32) { return 0; } \
	int32 Insane::enemy##n##initializer(int32, int32, int32) { return 1; }
INSANE_ENEMY_STANDIN(0)
INSANE_ENEMY_STANDIN(1)
INSANE_ENEMY_STANDIN(2)
INSANE_ENEMY_STANDIN(3)
INSANE_ENEMY_STANDIN(4)
INSANE_ENEMY_STANDIN(5)
INSANE_ENEMY_STANDIN(6)
INSANE_ENEMY_STANDIN(7)
INSANE_ENEMY_STANDIN(8)
#undef INSANE_ENEMY_STANDIN

// The first enemy still in the game.
void Insane::chooseEnemy() {
	for (int i = 0; i < kEnemies; i++) {
		if (!_enemies[i].unavailable) {
			_currentEnemy = i;
			return;
		}
	}
	_currentEnemy = 0;
}

bool Insane::scenePropSoundsReady(int32) {
	return true;
}

} // End of namespace Scumm
