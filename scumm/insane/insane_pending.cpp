// Stand-ins for the fighter, weapon and enemy operations until their code lands; each keeps
// the road and the fights running in the least way.
#include "scumm/insane/insane.h"

#include "common/util.h"

namespace Scumm {

// The road's steering by the pointer and the turn-off on the mine road; nothing in fights.
void Insane::updatePlayer(bool active) {
	if (!active || _currentScene == 3 || _currentScene == 13 || _currentScene == 21 || _currentScene == 25)
		return;
	FighterRecord &ben = _fighters[0];
	const int32 buttons = enemyHandler(ben.handler == -1 ? 8 : ben.handler, 0, 1, ben.chance);
	ben.x = CLIP<int32>(ben.x + ben.steer / 22, 0, 320);
	if (_currentScene == 1 && ben.phase == 1 && (buttons & 1) && _branchSeen && !_switchQueued) {
		_branch = _branchOffer;
		queueSceneSwitch(2, nullptr, "mineexit.san", 64, 0, 0, 0);
	}
}

void Insane::updateEnemy(bool) {
}

int32 Insane::playerHandler(int32 actor1, int32, int32) {
	const int32 buttons = readPointerInput() | readKeyboardInput();
	_fighters[actor1].steer = CLIP<int32>(_enemyTauntFlags[9][0] - 160, -160, 160);
	smush_warpPointer(_enemyTauntFlags[9][0], _enemyTauntFlags[9][1], -1);
	return buttons & 3;
}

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
