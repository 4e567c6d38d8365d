// INSANE's scene layer: each scene's sounds and costumes loaded in two phases, the fighters'
// costumes, the thin actor, sound and drawing operations, prop sequences, the fight lookups
// and the frame procedure of every scene.
#include "scumm/insane/insane.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/debugger.h"
#include "scumm/imuse_digi/dimuse.h"
#include "scumm/nut_renderer.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/smush/smush_font.h"
#include "scumm/smush/smush_player.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Scumm {

namespace {

// One line of a prop sequence; the colour is its text's.
struct PropStepRow {
	// `seq` is the sequence number, `fighter` the speaker (0 the player, 1 the enemy), and `sound`
	// a parameter number rather than a resource number.
	int8 seq, fighter;
	int16 sound, textId;
	uint8 r, g, b;
	int16 maxCounter;
};

// Each name expands to three table values, which fill r, g and b.
#define PURPLE 252, 0, 252
#define RED 252, 0, 0
#define YELLOW 252, 252, 84
#define BROWN 188, 120, 72
#define GREY 168, 168, 168
#define GREEN 4, 188, 0
#define BLUE 64, 64, 252
#define WHITE 255, 255, 255

// Rows must stay grouped by sequence in rising order, because initProps goes through them once
// without looking back.
const PropStepRow kPropSteps[] = {
	{0, 1, 128, 2001, 0, 0, 0, 56}, {0, 0, 125, 1002, 0, 0, 0, 35}, {0, 1, 129, 2002, 0, 0, 0, 23},
	{0, 1, 130, 2003, 0, 0, 0, 40}, {0, 0, 126, 1005, 0, 0, 0, 46}, {0, 1, 131, 2004, 0, 0, 0, 39},
	{0, 1, 132, 2005, 0, 0, 0, 45}, {0, 1, 133, 2006, 0, 0, 0, 14}, {0, 0, 127, 1009, 0, 0, 0, 15},
	{0, 1, 134, 501, 0, 0, 0, 25},  {0, 1, 135, 502, 0, 0, 0, 15},
	{1, 0, 291, 135, WHITE, 25},
	{2, 1, 277, 17, PURPLE, 56}, {2, 0, 288, 18, WHITE, 56}, {2, 1, 278, 19, PURPLE, 56},
	{3, 1, 282, 23, PURPLE, 56}, {4, 1, 283, 24, PURPLE, 56}, {5, 1, 284, 25, PURPLE, 56},
	{6, 1, 285, 26, PURPLE, 56}, {7, 1, 286, 27, PURPLE, 56}, {8, 1, 287, 28, PURPLE, 56},
	{9, 1, 261, 1, RED, 40}, {9, 1, 262, 2, RED, 40}, {9, 1, 263, 3, RED, 40},
	{10, 1, 263, 3, RED, 30}, {11, 1, 264, 4, RED, 30}, {12, 1, 265, 5, RED, 30},
	{13, 1, 266, 6, RED, 30}, {14, 1, 267, 7, RED, 30}, {15, 1, 268, 8, RED, 30},
	{16, 1, 274, 14, RED, 30}, {17, 1, 270, 10, RED, 30},
	{18, 0, 289, 45, WHITE, 40}, {18, 1, 177, 49, YELLOW, 40}, {18, 1, 178, 50, YELLOW, 40},
	{18, 0, 290, 47, WHITE, 40},
	{19, 1, 179, 51, YELLOW, 40}, {20, 1, 183, 55, YELLOW, 40}, {21, 1, 184, 56, YELLOW, 40},
	{22, 1, 186, 58, YELLOW, 40}, {23, 1, 191, 63, YELLOW, 40}, {24, 1, 192, 64, YELLOW, 40},
	{25, 1, 220, 93, BROWN, 40}, {25, 1, 221, 94, BROWN, 40}, {25, 1, 222, 95, BROWN, 40},
	{26, 1, 223, 96, BROWN, 40}, {27, 1, 224, 97, BROWN, 40}, {28, 1, 225, 98, BROWN, 40},
	{29, 1, 226, 99, BROWN, 40}, {30, 1, 228, 101, BROWN, 40}, {31, 1, 229, 102, BROWN, 40},
	{32, 1, 233, 106, GREY, 40}, {32, 1, 234, 107, GREY, 40},
	{33, 1, 241, 114, GREY, 40}, {33, 1, 242, 115, GREY, 40},
	{34, 1, 237, 110, GREY, 40}, {34, 1, 238, 111, GREY, 40}, {34, 1, 239, 112, GREY, 40},
	{35, 1, 258, 131, GREY, 40}, {36, 1, 260, 133, GREY, 40}, {37, 1, 252, 125, GREY, 40},
	{38, 1, 254, 127, GREY, 40}, {39, 1, 236, 109, GREY, 40},
	{40, 1, 174, 42, GREEN, 40}, {41, 1, 167, 36, GREEN, 40}, {42, 1, 160, 29, GREEN, 40},
	{43, 1, 161, 30, GREEN, 40}, {44, 1, 163, 32, GREEN, 40}, {45, 1, 164, 33, GREEN, 40},
	{46, 1, 170, 39, GREEN, 40}, {47, 1, 166, 35, GREEN, 40}, {48, 1, 175, 43, GREEN, 40},
	{49, 1, 203, 75, BLUE, 40}, {50, 1, 194, 66, BLUE, 40}, {51, 1, 195, 67, BLUE, 40},
	{52, 1, 199, 71, BLUE, 40}, {53, 1, 205, 77, BLUE, 40}, {54, 1, 212, 85, BLUE, 40},
	{55, 1, 201, 73, BLUE, 40}, {56, 1, 198, 70, BLUE, 40},
	{57, 0, 59, 134, WHITE, 30},
};

#undef PURPLE
#undef RED
#undef YELLOW
#undef BROWN
#undef GREY
#undef GREEN
#undef BLUE
#undef WHITE

// Parity walk of a sorted threshold list.
int32 thresholdWalk(const int32 *list, int count, int32 start, int32 state) {
	// The value flips at each threshold up to and including the first that is not below the state.
	// With start 1 and thresholds 0, 2, 34, a state of 2 flips twice and gives 1, while 10 flips
	// three times and gives 0. A state above the last threshold flips once for every entry.
	int32 v = start;
	for (int i = 0; i < count; i++) {
		v = 1 - v;
		if (list[i] >= state)
			break;
	}
	return v;
}

// Started at 1, this list gives 1 for states 1-2, 35, 40-69 and 99-100, and 0 for the rest.
const int32 kSwitchThresholds[] = {0, 2, 34, 35, 39, 69, 98, 100, 117};
// Read the same way: states 1-10 and 15-34 give 1, 11-14 and 35-39 give 0, and so on. Adding or
// removing a single entry would invert the answer for the states above it.
const int32 kStrikeThresholds[] = {
    0,   10,  14,  34,  39,  73,  75,  79,  81,  90,  93,  94,  98,  100, 117, 133, 136, 153, 158, 200,
    202, 209, 212, 213, 217, 219, 236, 256, 259, 272, 277, 311, 312, 315, 317, 328, 331, 332, 336, 338,
    355, 379, 382, 391, 396, 440, 441, 447, 450, 451, 455, 457, 474, 502, 505, 510, 515, 549, 553, 566,
    569, 570, 574, 576, 593, 601, 604, 629, 634, 680, 682, 685, 688, 689, 693, 695, 712, 716, 718, 748,
    753, 787, 788, 804, 807, 808, 812, 814, 831, 863, 866, 867, 872, 920, 922, 923, 926, 927, 931, 933, 950};

// Costume frames by weapon kind, for animations 6..12.
const int32 kAnimFrames[3][7] = {{20, 21, 22, 23, 24, 25, 26}, {13, 14, 15, 16, 17, 18, 19}, {6, 7, 8, 9, 10, 11, 12}};

} // namespace

// Row of each sequence's header in _propTable. The steps follow directly, so the gap to the next
// header must fit them: sequence 2 starts at 14, has its three steps in 15 to 17, and the next
// header is 18.
const int32 Insane::kPropHeaders[kPropSequences] = {
    0,   12,  14,  18,  20,  22,  24,  26,  28,  30,  34,  36,  38,  40,  42,  44,     46, 48, 50, 55,
    57,  59,  61,  63,  65,  67,  71,  73,  75,  77,  79,  81,  83,  86,  89,  93,     95, 97, 99, 101,
    103, 105, 107, 109, 111, 113, 115, 117, 119, 121, 123, 125, 127, 129, 131, 133,    135, 137};

void Insane::initProps() {
	for (int i = 0; i < kProps; i++)
		_propTable[i] = PropRecord{-1, 0, 0, 0, 0, 0, 0, 0, 0};
	const int nSteps = (int)(sizeof(kPropSteps) / sizeof(kPropSteps[0]));
	int i = 0;
	// The step index i runs on across sequences and is not reset here.
	for (int n = 0; n < kPropSequences; n++) {
		const int32 h = kPropHeaders[n];
		PropRecord &head = _propTable[h];
		// Header rows carry no speaker, except that of sequence 0.
		head.fighter = n == 0 ? 0 : -1;
		head.next = 1;
		int step = 0;
		for (; i < nSteps && kPropSteps[i].seq == n; i++) {
			const PropStepRow &s = kPropSteps[i];
			step++;
			assert(h + step < kProps);
			// The header takes the colour of its first line.
			if (step == 1 && n != 0) {
				head.r = s.r;
				head.g = s.g;
				head.b = s.b;
			}
			PropRecord &row = _propTable[h + step];
			// `next` is an offset from the header, not a table row: step 1 points to 2, and the
			// last step is set to 0 below to end the sequence.
			row = PropRecord{s.fighter, s.sound, s.textId, s.r, s.g, s.b, 0, s.maxCounter, step + 1};
		}
		_propTable[h + step].next = 0;
	}
}

// ---- resources ----

void Insane::checkResource(int type, int32 p, int32 res) {
	// error() does not return, so callers can use the number as valid afterwards.
	if (res < 0 || res >= _vm->res.num[type])
		error("Insane: parameter %d names %s %d, which the game does not have", p,
		      type == rtSound ? "sound" : "costume", res);
}

// `p` is a parameter number that readParam turns into a costume. Parameter value 0 means there is
// none, and nothing is loaded or listed.
int32 Insane::smlayer_requestCostume(int32 p, int32 phase) {
	const int32 res = readParam(p);
	if (res == 0)
		return 0;
	checkResource(rtCostume, p, res);
	_vm->ensureResourceLoaded(rtCostume, res);
	_vm->res.setResourceCounter(rtCostume, res, 1);
	if (phase == 1) {
		// The index moves before the write, so slots 1 to 100 are used; after slot 100 it goes
		// back to 0 and the next entry lands in slot 1. The list holds the parameter, not the
		// costume number.
		_costumeListWrite++;
		_costumeList[_costumeListWrite] = p;
		if (_costumeListWrite >= 100)
			_costumeListWrite = 0;
	}
	return res;
}

// Phase 1 marks the sound and lists its parameter, phase 2 loads it at once. The result is the
// sound's resource number, or 0 when there is none.
int32 Insane::smlayer_requestSound(int32 p, int32 flag, int32 phase) {
	(void)flag;
	// Once the list has wrapped, a write position at or behind the reader means it is full, and
	// the request is refused.
	if (phase == 1 && _soundListWrapped && _soundListRead >= _soundListWrite)
		return 0;
	const int32 res = readParam(p);
	if (phase == 2 && res == 0)
		return 0;
	// A phase-1 request of parameter 0 is only listed: there is no sound 0 to mark.
	if (res) {
		checkResource(rtSound, p, res);
		if (phase == 2)
			_vm->ensureResourceLoaded(rtSound, res);
		_vm->res.setResourceCounter(rtSound, res, 1);
	}
	if (phase == 1) {
		_soundListWrite++;
		_soundList[_soundListWrite] = p;
		if (_soundListWrite > 99) {
			// Records the wrap for the full-list test above, which is off until then.
			_soundListWrapped = 1;
			_soundListWrite = 0;
		}
	}
	return res;
}

// Requests the sounds and costumes a scene needs, in the phase the caller asks for. False means an
// unknown scene, or a fight without a valid enemy.
bool Insane::loadSceneData(int32 scene, int32 flag, int32 phase) {
	if (isPcDemo())
		return true;
	debugChannel(DEBUG_INSANE, "Insane::loadSceneData(%d, %d, %d)", scene, flag, phase);

	// These lists hold parameter numbers and end with -1.
	static const int16 kCommonSounds[] = {62, 63, 60, 61, 315, 316, 317, 98, 318, 96, 97, 95, 89, -1};
	static const int16 kCommonCostumes[] = {12, 13, 14, 18, 22, -1};
	// One row per enemy, in the order of the enemy numbers. Each row needs its -1: unused places
	// are filled with 0, which the loops below would not stop at.
	static const int16 kFightSounds[kEnemies][20] = {
	    {201, 194, 195, 199, 205, 212, 198, 203, 213, 215, 216, 217, 218, 90, -1},
	    {242, 244, 236, 238, 239, 240, 258, 259, 260, 243, 244, 245, 246, 233, 234, 241, 242, 90, -1},
	    {223, 224, 225, 226, 228, 229, 230, 232, 220, 221, 222, 90, -1},
	    {282, 283, 284, 285, 286, 287, 279, 280, 281, 277, 288, 278, 91, -1},
	    {160, 161, 174, 167, 163, 164, 170, 166, 175, 162, 91, -1},
	    {263, 264, 265, 266, 267, 268, 270, 271, 275, 276, 261, 262, 263, 274, 91, -1},
	    {179, 183, 184, 186, 191, 192, 180, 101, 289, 177, 178, 290, 102, 91, -1},
	    {291, 100, 92, -1},
	    {59, 93, -1}};
	static const int16 kFightCostumes[kEnemies][6] = {{26, 16, 17, 27, -1}, {28, 16, 17, 42, -1},
	                                                  {15, 16, 17, 43, 47, -1}, {29, 33, 32, 37, -1},
	                                                  {30, 33, 32, 36, -1}, {31, 33, 32, 35, 46, -1},
	                                                  {34, 33, 32, 44, 45, -1}, {39, 40, 41, -1},
	                                                  {57, 37, -1}};
	auto sounds = [&](const int16 *list) {
		for (; *list >= 0; list++)
			smlayer_requestSound(*list, flag, phase);
	};
	auto costumes = [&](const int16 *list) {
		for (; *list >= 0; list++)
			smlayer_requestCostume(*list, phase);
	};

	bool result = true;
	switch (scene) {
	case 1: {
		static const int16 s[] = {88, 86, 87, -1}, c[] = {10, -1};
		sounds(s);
		costumes(c);
		break;
	}
	case 3:
	case 13: {
		if (_currentEnemy >= 0 && _currentEnemy < kEnemies) {
			sounds(kFightSounds[_currentEnemy]);
			costumes(kFightCostumes[_currentEnemy]);
		} else {
			// The common fight data is still requested without a valid enemy; only the result
			// reports the failure.
			result = false;
		}
		for (int16 p = 64; p <= 87; p++)
			smlayer_requestSound(p, flag, phase);
		sounds(kCommonSounds);
		costumes(kCommonCostumes);
		static const int16 c[] = {19, 38, 20, 21, 23, 24, 25, -1};
		costumes(c);
		break;
	}
	case 4:
	case 5:
	case 6: {
		static const int16 s[] = {88, -1}, c[] = {11, -1};
		sounds(s);
		costumes(c);
		break;
	}
	case 17: {
		static const int16 s[] = {88, 94, -1};
		sounds(s);
		break;
	}
	case 21:
	case 24:
	case 25: {
		// The sounds of the EN_ROTT3 row above, since setSceneCostumes makes scene 21 a fight
		// against that enemy.
		static const int16 s[] = {223, 224, 225, 226, 228, 229, 230, 232, 90, -1}, c[] = {15, 16, 17, 43, -1};
		sounds(s);
		costumes(c);
		sounds(kCommonSounds);
		costumes(kCommonCostumes);
		break;
	}
	// Valid scenes that need no data of their own, so the result stays true.
	case 2: case 7: case 8: case 9: case 10: case 11: case 12: case 14: case 15: case 16: case 18: case 19:
	case 20: case 22: case 23:
		break;
	default:
		result = false;
		break;
	}
	if (phase == 1)
		_sceneDataLoading = 1;
	return result;
}

// ---- costumes ----

void Insane::setSceneCostumes(int32 scene) {
	debugChannel(DEBUG_INSANE, "Insane::setSceneCostumes(%d)", scene);
	switch (scene) {
	case 1:
		smlayer_setActorCostume(0, 2, readParam(10));
		smlayer_putActor(0, 2, _fighters[0].x, _fighters[0].yOffset + 190, _sceneRoom & 0xFF);
		smlayer_setPalette(_roadrashRip, 0);
		resetPlayer();
		break;
	case 2:
		smlayer_setActorCostume(0, 2, readParam(10));
		resetPlayer();
		break;
	case 4:
	case 5:
	case 6:
		// The demo keeps the mine road's costume parameter, 10, on these roads as well.
		smlayer_setActorCostume(0, 2, readParam(isPcDemo() ? 10 : 11));
		smlayer_putActor(0, 2, _fighters[0].x, _fighters[0].yOffset + 190, _sceneRoom & 0xFF);
		resetPlayer();
		break;
	case 7:
	case 8:
		writeParam(4, 0);
		break;
	case 13:
		setEnemyCostumes();
		smlayer_setPalette(_roadrashRip, 0);
		break;
	case 17:
		smlayer_setPalette(_goglpaltRip, 0);
		resetPlayer();
		break;
	case 21:
		// Set first, because setEnemyCostumes reads the enemy from here.
		_currentEnemy = EN_ROTT3;
		setEnemyCostumes();
		// Must follow setEnemyCostumes, which leaves y at 300. The value 200 is where
		// sceneApproach ends its countdown, so this enemy is alongside from the start.
		_fighters[1].y = 200;
		smlayer_setPalette(_roadrashRip, 0);
		break;
	default:
		break;
	}
}

// Prepares both fighters for a new fight: costumes and positions first, then the enemy's record
// from its _enemies entry, the player's reset, and last the enemy's own initializer.
void Insane::setEnemyCostumes() {
	const int32 e = _currentEnemy;
	debugChannel(DEBUG_INSANE, "setEnemyCostumes(%d)", e);
	if (e < 0 || e >= kEnemies)
		error("Insane::setEnemyCostumes: no enemy %d", e);
	const EnemyRecord &en = _enemies[e];
	FighterRecord &ben = _fighters[0];
	FighterRecord &foe = _fighters[1];

	dressPlayer();
	smlayer_putActor(0, 2, ben.x + 11, ben.yOffset + 102, _sceneRoom);
	smlayer_putActor(0, 1, ben.x, ben.yOffset + 200, _sceneRoom);
	smlayer_putActor(0, 0, ben.x, ben.yOffset + 200, _sceneRoom);

	// These two are drawn with layer 2 alone. Room 0 on the other layers makes
	// smlayer_setActorFacing skip them.
	if (e == EN_CAVE || e == EN_BOSS) {
		smlayer_setActorCostume(1, 2, readParam(en.act2Costume));
		foe.act[2].room = 1;
		foe.act[1].room = 0;
		foe.act[0].room = 0;
		if (e == EN_CAVE)
			foe.act[2].animLean = 1;
		const uint8 state = e == EN_CAVE ? 98 : 1;
		foe.phase = state;
		foe.act[2].state = foe.act[0].state = foe.act[1].state = state;
	} else {
		foe.act[2].room = foe.act[1].room = foe.act[0].room = 1;
		// A costume parameter of 0 leaves that layer's costume as it is.
		if (en.act2Costume)
			smlayer_setActorCostume(1, 2, readParam(en.act2Costume));
		if (en.act0Costume)
			smlayer_setActorCostume(1, 0, readParam(en.act0Costume));
		if (en.act1Costume)
			smlayer_setActorCostume(1, 1, readParam(en.act1Costume));
		foe.phase = 1;
		foe.act[2].state = foe.act[0].state = foe.act[1].state = 1;
	}
	if (foe.act[2].room)
		smlayer_putActor(1, 2, foe.x + foe.act[2].lean - 17, foe.y + foe.yOffset - 98, _sceneRoom);
	if (foe.act[1].room)
		smlayer_putActor(1, 1, foe.x, foe.y + foe.yOffset, _sceneRoom);
	if (foe.act[0].room)
		smlayer_putActor(1, 0, foe.x, foe.y + foe.yOffset, _sceneRoom);
	smlayer_setActorLayer(1, 1, 1);
	smlayer_setActorLayer(1, 2, 5);
	smlayer_setActorLayer(1, 0, 10);

	foe.damage = 0;
	foe.x = 250;
	// The approach starts at 300, and sceneApproach brings it down to 200.
	foe.y = 300;
	foe.steer = 0;
	foe.lean = 0;
	// With -1 most handlers answer 2 until the enemy has a weapon.
	foe.weapon = -1;
	foe.weaponKind = 2;
	foe.maxDamage = en.maxDamage;
	foe.handler = en.handler;
	foe.prevWeaponKind = 0;
	// The enemy carries just the one weapon of its record; a weapon number outside the range
	// leaves it with none.
	for (int i = 0; i < kWeapons; i++)
		foe.inventory[i] = false;
	if (en.weapon >= 0 && en.weapon < kWeapons)
		foe.inventory[en.weapon] = true;
	// Counted before the approach plays, so timesMet is 1 during the first meeting and
	// sceneApproach tests for more than 1 to recognise a later one.
	_enemies[e].timesMet++;

	ben.damage = 0;
	ben.x = 100;
	ben.y = 200;
	readyPlayer();
	ben.held = false;
	ben.propStep = ben.inPropScene = ben.propSound = 0;
	ben.lost = ben.swinging = ben.blocking = ben.unused = false;

	foe.held = false;
	foe.propStep = foe.inPropScene = foe.propSound = 0;
	foe.lost = foe.swinging = foe.blocking = foe.unused = false;

	// -1 means the enemy has no initializer. The others clear counters and taunt flags, which
	// would otherwise carry over from the last fight.
	if (en.initializer != -1)
		enemyInitializer(en.initializer, foe.damage, 0, foe.chance);
	smush_warpPointer(160, 100, -1);
}

// ---- actors ----

void Insane::smlayer_setActorCostume(int32 fighter, int32 act, int32 costume) {
	// Also turns the actor to 180 and starts animation 1, so a particular frame has to be set
	// after the costume.
	ActRecord &a = _fighters[fighter].act[act];
	Actor *actor = _vm->derefActor(a.actor, "smlayer_setActorCostume");
	actor->setActorCostume(costume);
	actor->setDirection(180);
	actor->startAnimActor(1);
	a.frame = 0;
}

void Insane::smlayer_putActor(int32 fighter, int32 act, int32 x, int32 y, int32 room) {
	_vm->derefActor(_fighters[fighter].act[act].actor, "smlayer_putActor")->putActor(x, y, room);
}

void Insane::smlayer_setActorLayer(int32 fighter, int32 act, int32 layer) {
	_vm->derefActor(_fighters[fighter].act[act].actor, "smlayer_setActorLayer")->_layer = layer;
}

// Restarts the layer's frame count along with the animation.
void Insane::smlayer_setActorFacing(int32 fighter, int32 act, int32 frame, int32 direction) {
	ActRecord &a = _fighters[fighter].act[act];
	if (a.room == 0)
		return;
	Actor *actor = _vm->derefActor(a.actor, "smlayer_setActorFacing");
	actor->setDirection(direction);
	actor->startAnimActor(frame);
	a.frame = 0;
}

bool Insane::smlayer_actorNeedRedraw(int32 fighter, int32 act) {
	return _vm->derefActor(_fighters[fighter].act[act].actor, "smlayer_actorNeedRedraw")->_needRedraw;
}

void Insane::smlayer_setPlayerFrame(int32 fighter, int32 anim) {
	// Animations above 12 are ignored silently, while those below 6 or an unknown weapon kind are
	// errors.
	if (anim > 12)
		return;
	const int32 kind = _fighters[fighter].weaponKind;
	if (kind < 0 || kind > 2 || anim < 6)
		error("Insane::smlayer_setPlayerFrame: no frame for animation %d of weapon kind %d", anim, kind);
	// Animation 6 is column 0: weapon kind 2 shows frame 6, kind 0 shows frame 20.
	smlayer_setActorFacing(fighter, 1, kAnimFrames[kind][anim - 6], 180);
}

void Insane::smlayer_setEnemyFrame(int32 fighter, int32 anim) {
	if (anim > 12)
		return;
	const int32 kind = _fighters[fighter].weaponKind;
	if (kind < 0 || kind > 2 || anim < 6)
		error("Insane::smlayer_setEnemyFrame: no frame for animation %d of weapon kind %d", anim, kind);
	// EN_VULTM1 has its frames 14 further on: kind 2 with animation 6 shows frame 20 instead of 6.
	smlayer_setActorFacing(fighter, 1, kAnimFrames[kind][anim - 6] + (_currentEnemy == EN_VULTM1 ? 14 : 0), 180);
}

// ---- sounds ----

bool Insane::startParamSound(int32 p, int32 priority) {
	// Loads the sound if needed. The result tells whether the parameter names a sound, not whether
	// one is heard: without a digital sound player it is still true.
	const int32 res = smlayer_requestSound(p, 0, 2);
	if (!res)
		return false;
	if (_vm->_imuseDigitalPlayer)
		_vm->_imuseDigitalPlayer->startSfx(res, priority);
	return true;
}

bool Insane::smlayer_playSfx(int32 p) {
	return startParamSound(p, 40);
}

bool Insane::smlayer_playVoice(int32 p) {
	// Voices get priority 126 against 40 for effects.
	return startParamSound(p, 126);
}

// Meant to be called each frame: the sound starts only when it is not yet playing, so it is not
// restarted while `near` stays true.
void Insane::soundWhileNear(int32 p, bool near) {
	if (near) {
		if (!smlayer_soundPlaying(p))
			smlayer_playSfx(p);
	} else if (smlayer_soundPlaying(p)) {
		smlayer_stopSound(p);
	}
}

void Insane::smlayer_stopSound(int32 p) {
	if (_vm->_imuseDigitalPlayer)
		_vm->_imuseDigitalPlayer->stopSound(readParam(p));
}

bool Insane::smlayer_soundPlaying(int32 p) {
	// Without a digital sound player nothing counts as playing.
	return _vm->_imuseDigitalPlayer && _vm->_imuseDigitalPlayer->getSoundStatus(readParam(p)) != 0;
}

void Insane::smlayer_setSoundPan(int32 p, int32 pan) {
	if (_vm->_imuseDigitalPlayer)
		_vm->_imuseDigitalPlayer->setPan(readParam(p), pan);
}

void Insane::smlayer_setSoundPriority(int32 p, int32 priority) {
	if (_vm->_imuseDigitalPlayer)
		_vm->_imuseDigitalPlayer->setPriority(readParam(p), priority);
}

// ---- drawing ----

void Insane::smlayer_setPalette(byte *palette, int32 ignored) {
	(void)ignored;
	if (isPcDemo())
		return;
	// A full palette is 256 colours of three bytes each, 768 in all.
	if (dataSize(palette) < 768)
		error("Insane: palette file '%s' is missing or shorter than 768 bytes", dataName(palette));
	if (_smushPlayer)
		_smushPlayer->setPalette(palette);
}

void Insane::smlayer_drawSprite(byte *dst, int32 codecParam, int32 x, int32 y, int32 ignored, NutRenderer *font,
                                int32 sprite) {
	(void)codecParam;
	(void)ignored;
	if (!font)
		error("Insane: a sprite font of the action sequences is missing (sprite %d at %d, %d)", sprite, x, y);
	// The sprite number is checked against the font before drawing, so a wrong number ends with a
	// message naming the font.
	if (sprite < 0 || sprite >= font->getNumChars())
		error("Insane: sprite font '%s' has no sprite %d", fontName(font), sprite);
	font->drawFrame(dst, sprite, x, y);
}

void Insane::smlayer_showStatusMsg(int32 ignored0, byte *dst, int32 codecParam, int32 x, int32 y, int32 ignored1,
                                   int32 ignored2, int32 flags, const char *format, const char *text) {
	(void)ignored0;
	(void)codecParam;
	(void)ignored1;
	(void)ignored2;
	// Also covers the null text that handleTrsTag returns when there is no player.
	if (!_smushPlayer)
		return;
	int fontNo = 0;
	int color = 1;
	// Leading slashes in the text are not shown.
	while (*text == '/')
		text++;
	// Formats here insert the text once, so both lengths plus 16 leave room for the result and its
	// terminator.
	const size_t len = strlen(format) + strlen(text) + 16;
	char *buf = (char *)malloc(len);
	if (!buf)
		error("Insane::smlayer_showStatusMsg: out of memory");
	snprintf(buf, len, format, text);
	char *s = buf;
	// Only codes at the very start are read. "^f01" selects font 1 and "^c012" colour 12: the
	// first digit is skipped in both. Any other code is an error.
	while (*s == '^') {
		if (s[1] == 'f' && s[2] && s[3]) {
			fontNo = s[3] - '0';
			s += 4;
		} else if (s[1] == 'c' && s[2] && s[3] && s[4]) {
			color = (s[3] - '0') * 10 + (s[4] - '0');
			s += 5;
		} else {
			free(buf);
			error("invalid escape code in text string");
		}
	}
	// Checked after the codes, since the text itself can choose the font.
	if (fontNo < 0 || fontNo >= SmushPlayer::kFonts || !_smushPlayer->_sf[fontNo]) {
		free(buf);
		error("Insane::smlayer_showStatusMsg: the text asks for font %d, which the video does not have", fontNo);
	}
	SmushFont *sf = _smushPlayer->_sf[fontNo];
	sf->_color = (int16)(color & 0xFF);
	const int w = _smushPlayer->_width, h = _smushPlayer->_height;
	// 0 draws from x, 1 centres on x and keeps y from going negative, 5 centres and wraps the text
	// between 10 and 300.
	switch (flags) {
	case 0:
		sf->drawString(s, dst, w, h, x, y, false);
		break;
	case 1:
		sf->drawString(s, dst, w, h, x, MAX<int32>(y, 0), true);
		break;
	case 5:
		sf->drawStringWrap(s, dst, w, h, x, y, 10, 300, true);
		break;
	default:
		free(buf);
		error("Insane::smlayer_showStatusMsg. Not handled flags: %d", flags);
	}
	free(buf);
}

const char *Insane::handleTrsTag(int32 id) {
	debugChannel(DEBUG_INSANE, "Insane::handleTrsTag(%d)", id);
	return _smushPlayer ? _smushPlayer->getString(id) : nullptr;
}

// ---- prop sequences ----

void Insane::prepareScenePropScene(int32 n, bool holdPlayer, bool holdEnemy) {
	debugChannel(DEBUG_INSANE, "Insane::prepareScenePropScene(%d, %d, %d)", n, holdPlayer, holdEnemy);
	// `n` is a sequence number; from here on the code works with the header's row in _propTable.
	if (n < 0 || n >= kPropSequences)
		error("Insane::prepareScenePropScene: no prop sequence %d", n);
	const int32 h = kPropHeaders[n];
	if (isPcDemo() || !scenePropSoundsReady(h))
		return;
	// Held fighters make no decisions of their own in most handlers. stepPropScene releases both
	// when the sequence ends.
	_fighters[0].held = holdPlayer;
	_fighters[1].held = holdEnemy;
	_propScene = h;
	PropRecord &row = _propTable[h + 1];
	row.counter = 0;
	_propStep = 1;
	// Text id 0 marks a line without text.
	_propText = row.textId ? handleTrsTag(row.textId) : nullptr;
	if (row.fighter != -1) {
		FighterRecord &f = _fighters[row.fighter];
		// Makes the speaker start its line. stepPropScene stays on this step as long as
		// inPropScene is set.
		f.inPropScene = 1;
		f.act[3].state = 117;
		f.propStep = 1;
	}
}

// Runs the current sequence for one frame: it counts and shows the text while the speaker is busy,
// then goes on to the next step or ends the sequence.
void Insane::stepPropScene(byte *dst, int32 codecParam, int32 curFrame) {
	const int32 at = _propScene + _propStep;
	if (at > 0 && at < kProps) {
		PropRecord &row = _propTable[at];
		if (row.fighter != -1) {
			FighterRecord &f = _fighters[row.fighter];
			if (f.inPropScene) {
				row.counter++;
				// Text is left out only when a voice is playing and subtitles are off. With no
				// voice it is shown whatever the setting.
				if (!(f.propSound && !Common::ConfigManager::instance().getBool("subtitles")) && f.act[3].state == 72 && _propText) {
					_smushPlayer->setPaletteEntry(0, row.r, row.g, row.b);
					_smushPlayer->setPaletteEntry(1, row.r, row.g, row.b);
					// Entry 0 ends up black and entry 1 keeps the speaker's colour, which is the
					// one the text uses by default.
					_smushPlayer->setPaletteEntry(0, 0, 0, 0);
					smlayer_showStatusMsg(-1, dst, codecParam, 160, 20, 1, 2, 5, "^f00%s", _propText);
				}
			} else {
				// The speaker has finished, so the offset from the header moves on; 0 leads to the
				// closing branch below.
				_propStep = row.next;
				if (_propStep && _propScene && _propScene + _propStep < kProps) {
					PropRecord &next = _propTable[_propScene + _propStep];
					next.counter = 0;
					_propText = next.textId ? handleTrsTag(next.textId) : nullptr;
					if (next.fighter != -1) {
						FighterRecord &g = _fighters[next.fighter];
						g.inPropScene = 1;
						g.act[3].state = 117;
						g.propStep = _propStep;
					}
				} else {
					_propScene = 0;
					_propText = nullptr;
					_propStep = 0;
					_fighters[0].held = false;
					_fighters[1].held = false;
					// Gives control back after a talk for which sceneApproach took it away.
					_playerInControl = 1;
				}
			}
		}
	}
	_branchSeen = false;
	_exitSeenA = false;
	_fightFrame = curFrame;
}

// ---- lookups ----

int32 Insane::weaponMaxRange(int32 fighter) {
	// The table starts with the unarmed value, so weapon w is at w + 1: weapon 1 reaches 125.
	// Numbers outside -1 to 7 count as unarmed.
	static const int32 kRange[9] = {104, 135, 125, 130, 125, 120, 104, 104, 104};
	const int32 w = _fighters[fighter].weapon;
	return (w >= -1 && w <= 7) ? kRange[w + 1] : kRange[0];
}

int32 Insane::weaponMinRange(int32 fighter) {
	// Same indexing: weapon 0 needs a distance of 80, no weapon 40. rangeFighter backs off when
	// closer than this.
	static const int32 kRange[9] = {40, 80, 40, 80, 40, 80, 80, 40, 50};
	const int32 w = _fighters[fighter].weapon;
	return (w >= -1 && w <= 7) ? kRange[w + 1] : kRange[0];
}

int32 Insane::weaponDamage(int32 fighter) {
	// Same indexing again: weapon 0 does 20 and weapon 1 does 300.
	static const int32 kDamage[9] = {10, 20, 300, 25, 40, 15, 10, 10, 5};
	const int32 w = _fighters[fighter].weapon;
	return (w >= -1 && w <= 7) ? kDamage[w + 1] : kDamage[0];
}

int32 Insane::leanToShift(int32 l) {
	// A lean of -3 gives -5 and 0 gives 0; values outside -3 to 3 give no shift.
	static const int32 kShift[7] = {-5, -4, -2, 0, 2, 4, 5};
	return (l >= -3 && l <= 3) ? kShift[l + 3] : 0;
}

int32 Insane::hittableState(int32 state) {
	// The walk stops at the first threshold not above the state; the first is 0, so every
	// state counts as hittable.
	static const int32 kHittable[] = {0, 34, 39, 73, 89, 90, 92, 93, 99, 100, 117};
	int32 v = 0;
	for (int32 t : kHittable) {
		v = 1 - v;
		if (t <= state)
			break;
	}
	return v;
}

int32 Insane::switchAllowedState(int32 state) {
	// State 35 gives 1 and state 36 gives 0; anything above 117 gives 0.
	return thresholdWalk(kSwitchThresholds, (int)(sizeof(kSwitchThresholds) / sizeof(int32)), 1, state);
}

int32 Insane::strikeAllowedState(int32 state) {
	return thresholdWalk(kStrikeThresholds, (int)(sizeof(kStrikeThresholds) / sizeof(int32)), 1, state);
}

// ---- frame procedures ----

void Insane::sceneRoad(byte *, int32, int32 curFrame, int32 maxFrame) {
	updatePlayer(true);
	if (curFrame == 0 || curFrame == 420)
		smlayer_setPalette(_roadrashRip, 0);
	// The road loops: at its end the video is rewound, and only a queued switch or a finished
	// video leaves it.
	if (curFrame >= maxFrame)
		smush_rewindCurrentSan(1088, -1, -1);
	// Cues set by this frame's records are cleared after the player's update, so each lasts for
	// one frame.
	_mineCue = false;
	_branchSeen = _exitSeenA = false;
	_gogglesCue = false;
	_exitSeenC = false;
	// Kept so that a fight or the goggles can start at the same point of the road, and a later
	// return can resume there.
	_roadFrame = curFrame;
}

void Insane::sceneTurnOff(byte *, int32, int32 curFrame, int32 maxFrame) {
	// _switchQueued stops the branch from being queued again if the last frame comes round more
	// than once.
	if (curFrame >= maxFrame && !_switchQueued)
		queueBranch(_branch + 14);
	_branchSeen = _exitSeenA = false;
}

void Insane::sceneFight(byte *, int32, int32 curFrame, int32 maxFrame) {
	// Control is off during the first talk with EN_VULTM2 and comes back when its sequence ends.
	updatePlayer(_playerInControl != 0);
	updateEnemy(true);
	if (curFrame == 0)
		smlayer_setPalette(_roadrashRip, 0);
	if (curFrame >= maxFrame)
		smush_rewindCurrentSan(1088, -1, -1);
	_mineCue = false;
	_branchSeen = _exitSeenA = false;
	_fightFrame = curFrame;
}

void Insane::sceneVista(byte *, int32, int32 curFrame, int32 maxFrame) {
	updatePlayer(!isPcDemo());
	// The sound runs while the bike is between 158 and 168, a narrow strip near the middle.
	soundWhileNear(86, _fighters[0].x >= 158 && _fighters[0].x <= 168);
	if (curFrame >= maxFrame) {
		// The first road ends in the crash clip, the second in leaveVistaRoad.
		if (_currentScene == 4) {
			if (!_switchQueued)
				queueSceneSwitch(14, nullptr, dustCrashFile(), 64, 0, 0, 0);
		} else {
			leaveVistaRoad();
		}
	}
	_exitSeenB = false;
	_branchSeen = _exitSeenA = false;
	// The offered branch is dropped as well, so it has to be offered again in the next frame to
	// count.
	_branchOffer = 0;
}

void Insane::sceneRanch(byte *, int32, int32 curFrame, int32 maxFrame) {
	updatePlayer(true);
	soundWhileNear(86, _fighters[0].x >= 158 && _fighters[0].x <= 168);
	if (curFrame >= maxFrame)
		leaveRanchRoad();
	_exitSeenB = false;
	_branchSeen = _exitSeenA = false;
	_branchOffer = 0;
}

void Insane::sceneBackToMine(byte *, int32, int32 curFrame, int32 maxFrame) {
	// Scene 7 uses the branch number directly; the other scene adds 7 to reach its own set of
	// branches.
	if (curFrame >= maxFrame && !_switchQueued)
		queueBranch(_currentScene == 7 ? _branch : _branch + 7);
	_branchSeen = _exitSeenA = false;
}

void Insane::scenePlayerBeaten(byte *, int32, int32 curFrame, int32 maxFrame) {
	if (curFrame >= maxFrame && !_switchQueued) {
		// The player starts again unhurt, whichever scene follows.
		_fighters[0].damage = 0;
		// A fight-only game goes back into the fight, scene 23 returns to the final fight, and
		// otherwise the road resumes at the fight's last frame.
		if (_fightOnly)
			queueSceneSwitch(13, _minefiteFlu, "minefite.san", 64, 0, _fightFrame, kRoadFrames);
		else if (_currentScene == 23)
			queueSceneSwitch(21, nullptr, "rottfite.san", 64, 0, 0, 0);
		else
			queueSceneSwitch(1, _minedrivFlu, "minedriv.san", 64, 0, _fightFrame, kRoadFrames);
	}
	_branchSeen = _exitSeenA = false;
}

void Insane::scenePlayerThrown(byte *, int32, int32 curFrame, int32 maxFrame) {
	if (curFrame >= maxFrame && !_switchQueued) {
		_fighters[0].damage = 0;
		// Resumes at the road's own last frame, not the fight's as after a beating.
		queueSceneSwitch(1, _minedrivFlu, "minedriv.san", 64, 0, _roadFrame, kRoadFrames);
	}
	_branchSeen = _exitSeenA = false;
}

void Insane::sceneEnemyBeaten(byte *, int32, int32 curFrame, int32 maxFrame) {
	if (curFrame >= maxFrame && !_switchQueued) {
		_fighters[0].damage = 0;
		if (_currentScene == 20) {
			// Parameter 8 makes iactMineRoad show its extra icon and cue from now on.
			writeParam(8, 1);
			queueSceneSwitch(12, nullptr, "liftgog.san", 0, 0, 0, 0);
		} else if (_currentScene == 22) {
			writeParam(1, _code327);
			finishVideo();
		} else {
			static const char *const kLifts[4] = {"liftchay.san", "liftsaw.san", "liftmace.san", "liftbord.san"};
			const int32 w = (_currentEnemy >= 0 && _currentEnemy < kEnemies) ? _enemies[_currentEnemy].weapon : -1;
			// A weapon the player already has is not picked up twice, so the road resumes
			// directly.
			if (w >= 0 && w < kWeapons && _fighters[0].inventory[w]) {
				queueSceneSwitch(1, _minedrivFlu, "minedriv.san", 64, 0, _fightFrame, kRoadFrames);
			} else if (w >= 0 && w <= 3) {
				// Only weapons 0 to 3 have a pick-up clip. The weapon joins the inventory before
				// the clip plays, and scenePickUp then leads back to the road.
				_fighters[0].inventory[w] = true;
				queueSceneSwitch(12, nullptr, kLifts[w], 0, 0, 0, 0);
			} else {
				queueSceneSwitch(1, _minedrivFlu, "minedriv.san", 64, 0, _fightFrame, kRoadFrames);
			}
		}
	}
	_branchSeen = _exitSeenA = false;
}

void Insane::scenePickUp(byte *, int32, int32 curFrame, int32 maxFrame) {
	if (curFrame >= maxFrame && !_switchQueued) {
		if (_fightOnly)
			finishVideo();
		else
			queueSceneSwitch(1, _minedrivFlu, "minedriv.san", 64, 0, _fightFrame, kRoadFrames);
	}
	_branchSeen = _exitSeenA = false;
}

void Insane::sceneApproach(byte *, int32, int32 curFrame, int32 maxFrame) {
	const int32 e = _currentEnemy;
	// A reference, so the countdown below changes the enemy's record itself.
	int32 &y = _fighters[1].y;
	if (y > 200) {
		if (e == EN_VULTM2) {
			// No control at the first meeting, where the enemy talks first.
			updatePlayer(_enemies[EN_VULTM2].timesMet > 1);
		} else if (e == EN_BOSS) {
			updatePlayer(false);
			if (y != 300)
				prepareScenePropScene(57, true, false);
		} else {
			updatePlayer(true);
		}
		// Fast at first, then slower: 300 goes to 294 and 210 to 209. The extra 1 guarantees
		// progress, and the step never carries y below 200.
		y = y - (y - 200) / 20 - 1;
	}
	// Tested separately rather than as an else, so the frame that reaches 200 also opens the
	// fight.
	if (y <= 200) {
		initScene(3);
		y = 200;
		switch (e) {
		case EN_ROTT2:
			updatePlayer(true);
			// First meetings play an introduction and later ones a shorter greeting or nothing,
			// depending on the enemy. The enemy is held while it talks.
			prepareScenePropScene(_enemies[EN_ROTT2].timesMet > 1 ? 33 : 32, false, true);
			break;
		case EN_ROTT3:
			updatePlayer(true);
			if (_enemies[EN_ROTT3].timesMet <= 1)
				prepareScenePropScene(25, false, true);
			break;
		case EN_VULTF1:
			updatePlayer(true);
			if (_enemies[EN_VULTF1].timesMet <= 1)
				prepareScenePropScene(2, false, true);
			break;
		case EN_VULTF2:
			updatePlayer(true);
			prepareScenePropScene(_enemies[EN_VULTF2].timesMet > 1 ? 16 : 9, false, true);
			break;
		case EN_VULTM2:
			if (_enemies[EN_VULTM2].timesMet <= 1) {
				updatePlayer(false);
				prepareScenePropScene(18, false, true);
				// Follows the start of the sequence; stepPropScene sets it back to 1 at the end of
				// the talk.
				_playerInControl = 0;
			} else {
				updatePlayer(true);
			}
			break;
		case EN_BOSS:
			updatePlayer(false);
			// This meeting never becomes a fight: the result code is written and the video ends.
			writeParam(1, _code328);
			finishVideo();
			break;
		default:
			updatePlayer(true);
			break;
		}
	}
	// Runs on each frame, the opening one included, but without letting the enemy act freely as
	// sceneFight does.
	updateEnemy(false);
	if (curFrame == 0)
		smlayer_setPalette(_roadrashRip, 0);
	if (curFrame >= maxFrame)
		smush_rewindCurrentSan(1088, -1, -1);
	_branchSeen = _exitSeenA = false;
	_fightFrame = curFrame;
}

void Insane::sceneDustCrash(byte *, int32, int32 curFrame, int32 maxFrame) {
	if (curFrame >= maxFrame) {
		// Scene 24 returns to the final fight. Otherwise parameters 4 and 6, the pair
		// iactRoadExits tests before ending a road, choose the limousine crash; without both the
		// second vista road follows.
		if (_currentScene == 24)
			queueSceneSwitch(21, nullptr, "rottfite.san", 64, 0, 0, 0);
		else if (readParam(6) && readParam(4))
			queueSceneSwitch(16, nullptr, "limocrsh.san", 64, 0, 0, 0);
		else
			queueSceneSwitch(5, nullptr, "tovista2.san", 64, 0, 0, 290);
	}
	_branchSeen = _exitSeenA = false;
}

void Insane::scenePassing(byte *, int32, int32 curFrame, int32 maxFrame) {
	if (curFrame >= maxFrame) {
		if (_currentScene == 16) {
			writeParam(4, 0);
			writeParam(5, 1);
			writeParam(1, _code326);
			writeParam(3, _code322);
			finishVideo();
		} else if (_previousScene == 5) {
			queueSceneSwitch(6, nullptr, "toranch.san", 64, 0, 0, 530);
		} else if (_previousScene == 6) {
			queueSceneSwitch(4, nullptr, "tovista1.san", 64, 0, 0, 230);
		}
	}
	_branchSeen = _exitSeenA = false;
}

void Insane::sceneGoggles(byte *dst, int32 codecParam, int32 curFrame, int32 maxFrame) {
	updatePlayer(true);
	char buf[32];
	// The frame number serves as a changing readout, in octal: frame 65 leaves 1 after the mask
	// and shows "01".
	snprintf(buf, sizeof(buf), "^f01%02o", curFrame & 63);
	smlayer_showStatusMsg(-1, dst, codecParam, 180, 168, 1, 2, 0, "%s", buf);
	// Counts down to 0 at frame 400, then continues from 1299: frame 500 shows 1200.
	int32 count = 400 - curFrame;
	if (count < 0)
		count += 1300;
	snprintf(buf, sizeof(buf), "^f01%04d", count);
	smlayer_showStatusMsg(-1, dst, codecParam, 202, 168, 1, 2, 0, "%s", buf);
	snprintf(buf, sizeof(buf), "^f01%02o", curFrame & 255);
	smlayer_showStatusMsg(-1, dst, codecParam, 240, 168, 1, 2, 0, "%s", buf);
	// The same string is shown a second time, at another place.
	smlayer_showStatusMsg(-1, dst, codecParam, 170, 43, 1, 2, 0, "%s", buf);
	smlayer_drawSprite(dst, codecParam, 0, 0, 0, _bensgoggFont, 0);
	// Drawn only when none of this frame's records reported an object.
	if (!_objectSeen)
		smlayer_drawSprite(dst, codecParam, 24, 170, 1, _iconsFont, 23);
	if (curFrame == 0)
		smlayer_setPalette(_goglpaltRip, 0);
	if (curFrame >= maxFrame) {
		smush_rewindCurrentSan(1088, -1, -1);
		// The palette is set again after rewinding, as at frame 0.
		smlayer_setPalette(_goglpaltRip, 0);
	}
	_mineCue = false;
	_exitSeenC = false;
	_branchSeen = _exitSeenA = false;
	_objectSeen = false;
	_roadFrame = curFrame;
	// Cycles from 0 to 9 and gives iactGogglesText its blinking rhythm.
	if (++_frameCounter > 9)
		_frameCounter = 0;
}

void Insane::sceneGogglesSwitch(byte *, int32, int32 curFrame, int32 maxFrame) {
	if (curFrame >= maxFrame && !_switchQueued) {
		const bool on = _currentScene == 18;
		// Both directions play the same road video from the frame last seen, so only the view
		// changes. Parameter 9 records whether the goggles are on.
		queueSceneSwitch(on ? 17 : 1, _minedrivFlu, "minedriv.san", 64, 0, _roadFrame, kRoadFrames);
		writeParam(9, on ? 1 : 0);
	}
	_branchSeen = _exitSeenA = false;
}

void Insane::sceneFinalFight(byte *, int32, int32 curFrame, int32 maxFrame) {
	// The player keeps control throughout, unlike in sceneFight, and the video loops until the
	// fight queues its own switch.
	updatePlayer(true);
	updateEnemy(true);
	if (curFrame >= maxFrame)
		smush_rewindCurrentSan(1088, -1, -1);
	_mineCue = false;
	_branchSeen = _exitSeenA = false;
	_fightFrame = curFrame;
}

} // End of namespace Scumm
