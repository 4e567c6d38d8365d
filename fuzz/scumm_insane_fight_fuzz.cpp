// Fuzz target: fight frames on random pointer, button and key input, against an enemy whose
// record (weapon, handler, damage, defeat timing) and the fighters' starting state come from
// the input; every frame runs both fighters, their AI and weapon machines.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm_insane_fuzz.h"

namespace {

// The keys a player may hold in a fight: the keypad, Return, Tab and the cheat key.
const int kKeys[] = {327, 328, 329, 331, 333, 335, 336, 337, 13, 9, 'v'};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 12 || size > 4096)
		return 0;
	Scumm::Insane *ins = InsaneFuzz::insane();
	Scumm::ScummEngine *vm = ins->_vm;
	Scumm::Insane::EnemyRecord saved[Scumm::Insane::kEnemies];
	memcpy(saved, ins->_enemies, sizeof(saved));

	const int enemy = data[0] % Scumm::Insane::kEnemies;
	Scumm::Insane::EnemyRecord &rec = ins->_enemies[enemy];
	rec.weapon = data[1] % 8;
	rec.handler = data[2] % 11 - 1; // -1 (none) to 9 (the player's controls)
	rec.maxDamage = (int32)data[3] * 4;
	rec.maxFrame = data[4] % 40;
	rec.initializer = data[5] % 10 - 1;
	rec.timesMet = (int16)(data[6] % 3);
	rec.unavailable = 0;

	FuzzSupport::guarded([&] {
		ins->_switchQueued = false;
		ins->_sceneDataLoading = 0;
		ins->_propScene = 0;
		ins->_currentScene = (uint8)(data[7] & 1 ? 3 : 21);
		ins->_currentEnemy = enemy;
		ins->setEnemyCostumes();
		Scumm::Insane::FighterRecord &ben = ins->_fighters[0];
		for (int i = 0; i < Scumm::Insane::kWeapons; i++)
			ben.inventory[i] = (data[8] >> i) & 1;
		ben.inventory[6] = true;
		ben.weapon = data[9] % 9 - 1;
		ben.handler = 9;
		ben.chance = data[10] % 8;
		ins->_fighters[1].chance = data[11] % 8;

		int &left = (int &)*vm->varAddress(vm->VAR_LEFTBTN_HOLD, "fuzz", __FILE__, __LINE__);
		int &right = (int &)*vm->varAddress(vm->VAR_RIGHTBTN_HOLD, "fuzz", __FILE__, __LINE__);
		int32 frame = 1;
		for (size_t pos = 12; pos + 3 <= size; pos += 3, frame++) {
			vm->_mousePos.x = (int16)(data[pos] * 2 - 96);
			vm->_mousePos.y = (int16)data[pos + 1];
			const uint8 bits = data[pos + 2];
			left = bits & 1;
			right = (bits >> 1) & 1;
			for (size_t k = 0; k < sizeof(kKeys) / sizeof(kKeys[0]); k++)
				vm->_keyHeldMap[kKeys[k]] = k < 8 ? (bits >> 2) % 8 == k : (bits >> (5 + k - 8)) & 1;
			if (ins->_currentScene == 3)
				ins->sceneFight(nullptr, 0, frame, 1299);
			else
				ins->sceneFinalFight(nullptr, 0, frame, 1299);
			for (auto &f : ins->_fighters) {
				f.frame++;
				for (auto &a : f.act)
					a.frame++;
			}
			// A queued switch would end the fight at the next frame start.
			ins->_switchQueued = false;
		}
	});
	for (int k : kKeys)
		vm->_keyHeldMap[k] = false;
	memcpy(ins->_enemies, saved, sizeof(saved));
	return 0;
}
