// The enemies' minds: steering, strikes and taunts of each kind, their set-up, the choice of
// the next enemy on the mine road and the cheat key that ends a fight.
#include "scumm/insane/insane.h"

#include "common/debug.h"
#include "scumm/scumm.h"
#include "scumm/scumm_v6.h"

namespace Scumm {

namespace {

// As a choice's flag this means the line has no one-shot flag, so taunt() plays it as often as it
// is drawn.
const int32 kNone = -1;

// Which taunt branch a row belongs to; rows of one kind are tried in this order.
enum TauntBranch { kHurt, kSwinging, kOpponentInReach, kOtherwise, kAlways };

// `value` is the draw that picks the line, `flag` its one-shot slot in _enemyTauntFlags, and
// `prop` the sequence number handed to prepareScenePropScene.
struct TauntChoice {
	int32 value, flag, prop;
};

// One row stands for one random draw from 0 to `draw` inclusive; a draw that matches none of the
// first `count` choices stays silent.
struct TauntRow {
	int32 kind;
	TauntBranch branch;
	int32 draw;
	TauntChoice choices[6];
	int32 count;
};

// taunts() stops at the first row of the kind whose branch applies, so a kind's special cases must
// stand above its kOtherwise row. For example, a hurt EN_ROTT1 draws 0 to 9: 3 plays sequence 54,
// 8 plays 52, and the other eight draws say nothing.
const TauntRow kTaunts[] = {
	{EN_ROTT1, kHurt, 9, {{3, 6, 54}, {8, 4, 52}}, 2},
	{EN_ROTT1, kOtherwise, 14, {{2, 2, 50}, {4, 3, 51}, {6, 7, 55}, {9, 5, 53}, {11, 8, 56}}, 5},
	{EN_ROTT2, kHurt, 9, {{3, 6, 38}, {8, 5, 37}}, 2},
	{EN_ROTT2, kOtherwise, 14, {{2, 2, 34}, {11, 7, 39}}, 2},
	{EN_ROTT3, kHurt, 9, {{3, 1, 26}, {5, 3, 28}, {8, 2, 27}}, 3},
	{EN_ROTT3, kSwinging, 9, {{9, 6, 31}}, 1},
	{EN_ROTT3, kOtherwise, 14, {{7, 5, 30}}, 1},
	{EN_VULTF1, kAlways, 25, {{0, 0, 3}, {1, 1, 4}, {2, 2, 5}, {3, 3, 6}, {4, 4, 7}, {5, 5, 8}}, 6},
	{EN_VULTM1, kHurt, 9, {{4, 7, 46}, {8, 8, 47}}, 2},
	{EN_VULTM1, kSwinging, 9, {{3, kNone, 44}, {9, kNone, 45}}, 2},
	{EN_VULTM1, kOpponentInReach, 14, {{7, 9, 48}, {11, 1, 40}}, 2},
	{EN_VULTM1, kOtherwise, 9, {{3, 3, 42}, {9, 4, 43}}, 2},
	{EN_VULTF2, kHurt, 9, {{4, 6, 15}, {8, 3, 12}}, 2},
	{EN_VULTF2, kSwinging, 9, {{2, 8, 17}, {5, kNone, 11}, {9, kNone, 10}}, 3},
	{EN_VULTF2, kOtherwise, 14, {{3, 4, 13}, {11, 5, 14}}, 2},
};

// How many one-shot flags each kind's initializer clears, by kind.
const int32 kTauntFlagsCleared[9] = {9, 9, 7, 6, 10, 9, 7, 0, 0};

// The key that makes the current enemy lose at once.
const int kCheatKey = 'v';

} // namespace

// Both ends are included: rnd(9) has ten outcomes, so rnd(n - 1) == 1 is a one-in-n chance for n
// of 2 or more and cannot happen for n = 1.
int32 Insane::rnd(int32 max) {
	// A fighter's chance of 0 or less would ask for a negative range.
	return (int32)_vm->_randomSource.getRandomNumber(max > 0 ? (uint)max : 0);
}

// On equal x the answer is 101, to the right. Callers negate the result to back away.
int32 Insane::steerTowards(int32 actor1, int32 actor2) const {
	return _fighters[actor2].x < _fighters[actor1].x ? -101 : 101;
}

int32 Insane::fighterDistance(int32 actor1, int32 actor2) const {
	int32 d = _fighters[actor1].x - _fighters[actor2].x;
	return d < 0 ? -d : d;
}

// Fighter 1 at the screen edges steers back in; the zone at 280 is left to those that use it.
void Insane::steerFromEdges(FighterRecord &f, int32 leftEdge, bool nearRight) {
	// This overwrites the steering already chosen, so handlers call it after their own decision.
	// At x = 295 the steer becomes -160 with nearRight and stays as it was without it.
	if (f.x > 310)
		f.steer = -320;
	else if (f.x <= leftEdge)
		f.steer = 320;
	else if (nearRight && f.x > 280)
		f.steer = -160;
}

// static_cast checks nothing at run time, so the engine has to be a ScummEngine_v6 or a class
// derived from it.
bool Insane::cheatKeyHeld() {
	return static_cast<ScummEngine_v6 *>(_vm)->getKeyState(kCheatKey) != 0;
}

// Works once per fight: _cheatUsed blocks it until initEnemyKind clears the flag, and it is
// refused once either fighter has lost.
void Insane::cheat(int32 kind) {
	if (kind == EN_BOSS || !cheatKeyHeld() || _cheatUsed || _fighters[0].lost || _fighters[1].lost)
		return;
	_cheatUsed = true;
	FighterRecord &p = _fighters[0];
	FighterRecord &e = _fighters[1];
	if (kind == EN_VULTM2) {
		p.act[2].state = 97;
		// Has to come before the rooms are cleared, because smlayer_setActorFacing ignores a layer
		// whose room is 0.
		smlayer_setActorFacing(0, 2, 20, 180);
		p.act[0].room = 0;
		p.act[1].room = 0;
		p.act[2].room = 0;
		smlayer_setActorLayer(1, 2, 25);
		// The costume goes on before the facing: smlayer_setActorCostume starts animation 1 itself
		// and would replace frame 6.
		smlayer_setActorCostume(1, 2, readParam(45));
		smlayer_setActorFacing(1, 2, 6, 180);
		e.act[2].state = 97;
		e.act[2].room = 1;
		e.act[0].room = 0;
		e.act[1].room = 0;
		return;
	}
	e.damage = e.maxDamage + 10;
	if (kind == EN_VULTF2)
		e.act[2].state = 113;
	else if (kind == EN_CAVE)
		e.act[2].state = 102;
}

// Neither fighter is held during a taunt, so the fight goes on while the line is spoken.
void Insane::taunt(int32 kind, int32 flag, int32 prop) {
	if (flag == kNone) {
		prepareScenePropScene(prop, 0, 0);
		return;
	}
	if (_enemyTauntFlags[kind][flag])
		return;
	// Marked before the sequence is requested, so the line counts as used whatever
	// prepareScenePropScene then does.
	_enemyTauntFlags[kind][flag] = 1;
	// This line of the first enemy is kept for the later meetings.
	if (kind == EN_ROTT1 && prop == 55 && _enemies[EN_ROTT1].timesMet == 0)
		return;
	prepareScenePropScene(prop, 0, 0);
}

// The first row that applies decides alone. A hurt enemy whose draw matches nothing stays silent
// and does not fall through to its kOtherwise row.
void Insane::taunts(int32 kind, int32 actor1, int32 actor2) {
	const FighterRecord &a1 = _fighters[actor1];
	const int32 dist = fighterDistance(actor1, actor2);
	for (const TauntRow &row : kTaunts) {
		if (row.kind != kind)
			continue;
		bool selected;
		switch (row.branch) {
		case kHurt:
			selected = a1.act[3].state == 54;
			break;
		case kSwinging:
			selected = a1.swinging;
			break;
		case kOpponentInReach:
			selected = weaponMaxRange(actor2) > dist;
			break;
		default:
			selected = true;
			break;
		}
		if (!selected)
			continue;
		int32 r = rnd(row.draw);
		if (row.branch == kAlways) {
			// The same draw twice in a row says nothing.
			int32 *C = _enemyCounters[kind];
			C[8] = r;
			// The counters start at 0, so a first draw of 0 also counts as a repeat and is not
			// spoken.
			bool fresh = C[8] != C[7];
			C[7] = C[8];
			if (!fresh)
				return;
		}
		for (int i = 0; i < row.count; i++)
			if (row.choices[i].value == r)
				taunt(kind, row.choices[i].flag, row.choices[i].prop);
		return;
	}
}

// Three timers drive this fighter: C[1] against C[2] for the mode in C[0], C[3] against C[4] for
// steering, C[5] against C[6] for strikes. The first of each pair counts frames, the second is a
// random wait; a wait of 0 means a new decision on the next frame. Mode 1 fights at its own
// weapon's range, mode 0 stays out of the opponent's.
int32 Insane::rangeFighter(int32 kind, int32 actor1, int32 actor2, int32 probability) {
	FighterRecord &a1 = _fighters[actor1];
	FighterRecord &a2 = _fighters[actor2];
	int32 *C = _enemyCounters[kind];
	const int32 dist = fighterDistance(actor1, actor2);
	const bool vultf1 = kind == EN_VULTF1;
	int32 buttons = 0;

	// While held, the timers stand still as well, so the fighter resumes with the waits it had
	// left.
	if (a1.held) {
		if (vultf1)
			a1.steer = 0;
	} else {
		if (C[1] > C[2]) {
			// Being 30 or more damage worse off gives a one-in-probability chance of mode 1,
			// otherwise mode 0. With a smaller gap EN_VULTF1 goes to mode 1 and the other kinds
			// keep the mode they had.
			if (a1.damage - a2.damage >= 30)
				C[0] = rnd(probability - 1) == 1 ? 1 : 0;
			else if (vultf1)
				C[0] = 1;
			C[1] = 0;
			C[2] = rnd(2 * probability - 1);
		}

		if (C[3] > C[4]) {
			if (C[0] == 1) {
				// Holds the distance between the weapon's two ranges. Without a weapon these are
				// 40 and 104: at 150 it closes in, at 30 it backs off, at 70 it stands.
				if (weaponMaxRange(actor1) < dist)
					a1.steer = steerTowards(actor1, actor2);
				else if (weaponMinRange(actor1) > dist)
					a1.steer = -steerTowards(actor1, actor2);
				else
					a1.steer = 0;
			} else {
				a1.steer = weaponMaxRange(actor2) >= dist ? -steerTowards(actor1, actor2) : 0;
			}
			// The steer stays in the fighter record, so the chosen direction holds until this
			// timer runs out again.
			C[3] = 0;
			C[4] = rnd(probability - 1);
		}

		if (C[5] > C[6]) {
			const int32 reach = weaponMaxRange(actor2);
			if (vultf1) {
				if (C[0] == 1) {
					// Strikes start 40 beyond the opponent's reach: against a reach of 104 they
					// are considered up to a distance of 144.
					if (reach + 40 >= dist && rnd(probability - 1) == 1)
						buttons = 1;
				} else if (a1.swinging && reach >= dist && rnd(probability - 1) <= 1) {
					buttons = 1;
				}
			} else {
				if (reach + 40 >= dist && rnd(probability - 1) == 1)
					buttons = 1;
				// A swinging opponent is answered from inside its reach, except by EN_ROTT2, which
				// answers from its limit outwards.
				bool inRange = kind == EN_ROTT2 ? reach <= dist : reach >= dist;
				if (a2.swinging && inRange && rnd(2 * probability - 1) <= 1)
					buttons = 1;
			}
			C[5] = 0;
			// Halved, so strikes are reconsidered more often than steering: a probability of 20
			// gives waits of 0 to 9 instead of 0 to 19.
			C[6] = rnd(probability - 1) / 2;
		}

		// Weapon -1 is what setEnemyCostumes starts an enemy with; the answer 2 then replaces any
		// strike decided above.
		if (a1.weapon == -1)
			buttons = 2;

		if (a1.inPropScene == 0 && !a1.lost && !a2.lost)
			taunts(kind, actor1, actor2);
		C[1]++;
		C[3]++;
		C[5]++;
	}

	steerFromEdges(a1, 9, true);
	cheat(kind);
	return buttons;
}

// The handlers that forward to rangeFighter differ only in the kind, which selects the counters,
// the taunt rows and the special cases there.
int32 Insane::enemy0handler(int32 actor1, int32 actor2, int32 chance) {
	return rangeFighter(EN_ROTT1, actor1, actor2, chance);
}

int32 Insane::enemy1handler(int32 actor1, int32 actor2, int32 chance) {
	return rangeFighter(EN_ROTT2, actor1, actor2, chance);
}

int32 Insane::enemy2handler(int32 actor1, int32 actor2, int32 chance) {
	return rangeFighter(EN_ROTT3, actor1, actor2, chance);
}

int32 Insane::enemy3handler(int32 actor1, int32 actor2, int32 chance) {
	return rangeFighter(EN_VULTF1, actor1, actor2, chance);
}

int32 Insane::enemy4handler(int32 actor1, int32 actor2, int32 chance) {
	return rangeFighter(EN_VULTM1, actor1, actor2, chance);
}

// Guards the first approach: unhurt it only answers the player's strikes, hurt it attacks.
int32 Insane::enemy5handler(int32 actor1, int32 actor2, int32 probability) {
	FighterRecord &a1 = _fighters[actor1];
	FighterRecord &a2 = _fighters[actor2];
	// C[0] counts frames, C[1] tells whether the player is within this enemy's reach now, C[2]
	// whether he was in the last frame, and C[3] how often he came into reach.
	int32 *C = _enemyCounters[EN_VULTF2];
	const int32 dist = fighterDistance(actor1, actor2);
	int32 buttons = 0;

	if (weaponMaxRange(actor1) < dist) {
		C[1] = 0;
	} else {
		C[1] = 1;
		// Only the change from outside to inside counts, so staying in reach adds one approach,
		// not one per frame.
		if (C[2] == 0)
			C[3]++;
	}

	if (!a1.held) {
		// The second approach or any damage ends the waiting.
		if (C[3] <= 1 && a1.damage == 0) {
			if (weaponMaxRange(actor2) >= dist && a2.weapon == 1 && (a2.swinging || rnd(probability - 1) == 1))
				buttons = 1;
			a1.steer = 0;
			// After about a hundred frames of waiting the approach count is forced past the limit,
			// and the next call attacks.
			if (C[0] > 99)
				C[3] = 3;
		} else {
			// Damage is put back to 10 on each attacking frame, so hits do not add up here. It
			// also keeps the damage from being 0, which rules out a return to waiting. The cheat
			// runs later in the call, so its damage is not overwritten at once.
			a1.damage = 10;
			a1.steer = weaponMaxRange(actor1) > dist ? 0 : steerTowards(actor1, actor2);
			if (weaponMaxRange(actor1) + 20 >= dist && rnd(probability - 1) == 1)
				buttons = 1;
		}
		if (a1.inPropScene == 0 && !a1.lost && !a2.lost)
			taunts(EN_VULTF2, actor1, actor2);
	}

	if (a1.held)
		a1.steer = 0;
	if (a1.weapon == -1)
		buttons = 2;
	steerFromEdges(a1, 9, true);
	// Must follow the test above, which needs last frame's value.
	C[2] = C[1];
	C[0]++;
	cheat(EN_VULTF2);
	return buttons;
}

// Keeps its distance and strikes whenever the player holds the chain; talks first.
int32 Insane::enemy6handler(int32 actor1, int32 actor2, int32 chance) {
	(void)chance;
	FighterRecord &a1 = _fighters[actor1];
	FighterRecord &a2 = _fighters[actor2];
	int32 *C = _enemyCounters[EN_VULTM2];
	const int32 dist = fighterDistance(actor1, actor2);
	int32 buttons = a2.weapon == 1 ? 1 : 0;
	bool lateTaunts = true;

	if (a1.held) {
		// Row 50 is the header of sequence 18, which sceneApproach starts at the first meeting;
		// its third step is this enemy's second line.
		if (_propScene == 50 && _propStep == 3)
			buttons = 1;
		lateTaunts = false;
	} else if (a1.damage > 0) {
		a1.damage = 10;
		// C[1] marks that the reply to the first hit has been given. From then on it strikes
		// whenever it is not talking.
		if (C[1] == 0 && !a1.lost) {
			if (a1.inPropScene == 0) {
				// Four outcomes: r = 2, for instance, uses flag 3 and sequence 21.
				int32 r = rnd(3);
				taunt(EN_VULTM2, r + 1, 19 + r);
				C[1] = 1;
				lateTaunts = false;
			}
		} else if (a1.inPropScene == 0 && !a1.lost) {
			buttons = 1;
		}
	} else {
		a1.steer = weaponMaxRange(actor2) >= dist ? -steerTowards(actor1, actor2) : 0;
	}

	if (lateTaunts && C[1] == 0 && a1.inPropScene == 0 && !a1.lost && !a2.lost) {
		int32 r = rnd(14);
		if (r == 2)
			taunt(EN_VULTM2, 5, 23);
		else if (r == 7)
			taunt(EN_VULTM2, 6, 24);
	}

	// The left limit of 218 confines this enemy to the right part of the screen.
	steerFromEdges(a1, 218, true);
	if (a1.weapon == -1)
		buttons = 2;
	cheat(EN_VULTM2);
	return a1.lost ? 0 : buttons;
}

// Waits out of reach for ten seconds' worth of frames, then comes in.
int32 Insane::enemy7handler(int32 actor1, int32 actor2, int32 chance) {
	(void)chance;
	FighterRecord &a1 = _fighters[actor1];
	int32 *C = _enemyCounters[EN_CAVE];
	const int32 dist = fighterDistance(actor1, actor2);

	// C[2] latches the attack; resetting C[1] afterwards does not bring the waiting back.
	if (C[1] >= 600) {
		C[2] = 1;
		C[1] = 0;
	}
	// While waiting it keeps more than 30 beyond the player's reach: against 104 it backs away at
	// 134 or less.
	if (C[2])
		a1.steer = weaponMaxRange(actor1) > dist ? 0 : steerTowards(actor1, actor2);
	else
		a1.steer = weaponMaxRange(actor2) + 30 >= dist ? -steerTowards(actor1, actor2) : 0;

	steerFromEdges(a1, 9, false);
	int32 buttons = dist <= 95 ? 1 : 0;
	if (a1.weapon == -1)
		buttons = 2;
	C[1]++;
	cheat(EN_CAVE);
	return buttons;
}

int32 Insane::enemy8handler(int32 actor1, int32 actor2, int32 chance) {
	(void)actor2;
	(void)chance;
	_fighters[actor1].steer = 0;
	return 0;
}

int32 Insane::initEnemyKind(int32 kind) {
	for (int32 &c : _enemyCounters[kind])
		c = 0;
	// Each count is one more than the highest flag the kind uses, such as 10 for EN_VULTM1 with
	// flag 9. A taunt with a higher flag needs a larger count, or it stays used in the next fight.
	for (int32 i = 0; i < kTauntFlagsCleared[kind]; i++)
		_enemyTauntFlags[kind][i] = 0;
	_cheatUsed = false;
	return 1;
}

int32 Insane::enemy0initializer(int32, int32, int32) {
	return initEnemyKind(EN_ROTT1);
}

int32 Insane::enemy1initializer(int32, int32, int32) {
	return initEnemyKind(EN_ROTT2);
}

int32 Insane::enemy2initializer(int32, int32, int32) {
	return initEnemyKind(EN_ROTT3);
}

int32 Insane::enemy3initializer(int32, int32, int32) {
	return initEnemyKind(EN_VULTF1);
}

int32 Insane::enemy4initializer(int32, int32, int32) {
	return initEnemyKind(EN_VULTM1);
}

int32 Insane::enemy5initializer(int32, int32, int32) {
	return initEnemyKind(EN_VULTF2);
}

int32 Insane::enemy6initializer(int32, int32, int32) {
	return initEnemyKind(EN_VULTM2);
}

int32 Insane::enemy7initializer(int32, int32, int32) {
	return initEnemyKind(EN_CAVE);
}

// There is nothing to clear: handler 8 keeps no counters and cheat() refuses EN_BOSS.
int32 Insane::enemy8initializer(int32, int32, int32) {
	return 1;
}

// Entries occupy slots 1 to _metEnemiesListTail, oldest first; slot 0 holds none, so a tail of 0
// means an empty list.
bool Insane::inMetList(int32 enemy) const {
	for (int32 i = 1; i <= _metEnemiesListTail; i++)
		if (_metEnemiesList[i] == enemy)
			return true;
	return false;
}

// The list keeps at most eleven entries: a full list loses its oldest one.
void Insane::appendMetEnemy(int32 enemy) {
	const int32 capacity = (int32)(sizeof(_metEnemiesList) / sizeof(_metEnemiesList[0])) - 1;
	if (_metEnemiesListTail >= capacity)
		removeEnemyFromMetList(0);
	_metEnemiesList[++_metEnemiesListTail] = enemy;
}

void Insane::chooseEnemy() {
	if (readParam(58) != 0)
		_enemies[EN_BOSS].unavailable = 1;

	// EN_BOSS comes first until setEnemyCostumes has counted a meeting, and this is tested before
	// any availability.
	if (_enemies[EN_BOSS].timesMet == 0) {
		_currentEnemy = EN_BOSS;
		appendMetEnemy(EN_BOSS);
		return;
	}

	removeUnavailableEnemies();

	int32 available = 0;
	for (const EnemyRecord &enemy : _enemies)
		if (!enemy.unavailable)
			available++;
	// Scripts may leave fewer than four enemies: then every choice is forgotten at once.
	int32 en = available - 4;
	// With eight enemies available en is 4: appending a fourth entry drops the oldest, which
	// leaves three barred from the next choice.
	if (en < 0)
		en = 0;

	int32 c = -1;
	for (int32 attempt = 1; c < 0; attempt++) {
		if (attempt <= 13) {
			// Eleven outcomes for nine kinds: 9 and 10 are folded onto 6 and 7, which are
			// therefore drawn twice as often as the others.
			int32 r = rnd(10);
			if (r == 9)
				r = 6;
			else if (r == 10)
				r = 7;
			if (!_enemies[r].unavailable && !inMetList(r))
				c = r;
		} else {
			for (int32 i = 0; i < kEnemies && c < 0; i++)
				if (!inMetList(i))
					c = i;
			// If the list bars every kind it is emptied and the random tries start over, which
			// keeps the loop from running forever.
			if (c < 0) {
				_metEnemiesListTail = 0;
				attempt = 0;
			}
		}
	}

	appendMetEnemy(c);
	if (_metEnemiesListTail >= en)
		removeEnemyFromMetList(0);
	_currentEnemy = c;
}

// `en` is a position counted from 0 while the slots start at 1, so 0 removes slot 1, the oldest
// entry. Positions outside the list are ignored.
void Insane::removeEnemyFromMetList(int32 en) {
	if (en < 0 || _metEnemiesListTail <= en)
		return;
	for (int32 i = en + 1; i < _metEnemiesListTail; i++)
		_metEnemiesList[i] = _metEnemiesList[i + 1];
	_metEnemiesListTail--;
}

void Insane::removeUnavailableEnemies() {
	int32 i = 1;
	while (i <= _metEnemiesListTail) {
		int32 enemy = _metEnemiesList[i];
		// After a removal the next entry has moved into slot i, so i must not advance.
		if (enemy >= 0 && enemy < kEnemies && _enemies[enemy].unavailable == 1)
			removeEnemyFromMetList(i - 1);
		else
			i++;
	}
}

bool Insane::scenePropSoundsReady(int32 prop) {
	if (prop < 0 || prop >= kProps)
		return false;
	// Header rows get next = 1 from initProps, so a header index is answered here without
	// requesting a sound.
	if (_propTable[prop].next == 1)
		return true;
	bool ready = true;
	int32 k = 0;
	do {
		if (prop + k >= kProps)
			break;
		const PropRecord &row = _propTable[prop + k];
		// Phase 2 loads the sound at once; a result of 0 means its parameter names none.
		if (smlayer_requestSound(row.sound, 0, 2) == 0)
			ready = false;
		k = row.next;
	} while (k != 0 && k <= 11);
	return ready;
}

} // End of namespace Scumm
