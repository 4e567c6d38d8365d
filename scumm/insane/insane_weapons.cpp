// The weapon arm of both fighters (act 2): strikes, parries, weapon changes, grabs and
// defeats, with the hit tests and the pain voices.
#include "scumm/insane/insane.h"

#include "scumm/scumm.h"

namespace Scumm {

// The gap is signed, enemy x minus player x, and both bounds count as in reach. playerInEnemyReach
// uses the same difference without turning it round, so the two tests differ only in whose weapon
// supplies the range.
bool Insane::enemyInPlayerReach() {
	int32 d = _fighters[1].x - _fighters[0].x;
	return weaponMinRange(0) <= d && d <= weaponMaxRange(0);
}

bool Insane::playerInEnemyReach() {
	int32 d = _fighters[1].x - _fighters[0].x;
	return weaponMinRange(1) <= d && d <= weaponMaxRange(1);
}

// Returns 0 for a miss, 1 for a hit and 1000 for a parry. With apply 0 it is a pure test that
// changes nothing. With allowParry 0 a block is ignored and 1000 cannot come back, so callers may
// then read any nonzero result as a hit.
int32 Insane::playerBlow(int32 apply, int32 allowParry) {
	FighterRecord &enemy = _fighters[1];
	if (!enemyInPlayerReach())
		return 0;
	// Blocking is tested before the arm state, so a blocking enemy in reach parries even in a
	// state that could not be hit.
	if (allowParry && enemy.blocking)
		return 1000;
	if (!hittableState(enemy.act[2].state))
		return 0;
	if (apply) {
		enemyPain();
		enemy.damage += weaponDamage(0);
	}
	return 1;
}

// The mirror of playerBlow, with the same three results and the same order of tests.
int32 Insane::enemyBlow(int32 apply, int32 allowParry) {
	FighterRecord &player = _fighters[0];
	if (!playerInEnemyReach())
		return 0;
	if (allowParry && player.blocking)
		return 1000;
	if (!hittableState(player.act[2].state))
		return 0;
	if (apply) {
		playerPain();
		player.damage += weaponDamage(1);
	}
	return 1;
}

bool Insane::playerThreatens() {
	return playerInEnemyReach() && _fighters[0].swinging;
}

bool Insane::enemyThreatens() {
	return enemyInPlayerReach() && _fighters[1].swinging;
}

// State 52 is set on act[3] in the demo as well; only the voice differs. getRandomNumber includes
// its upper bound, so 216 plus a draw up to 2 gives 216, 217 or 218.
void Insane::enemyPain() {
	_fighters[1].act[3].state = 52;
	if (isPcDemo()) {
		smlayer_playVoice(55);
		return;
	}
	int32 voice;
	switch (_currentEnemy) {
	case EN_ROTT1:
		voice = 216 + (int32)_vm->_randomSource.getRandomNumber(2);
		break;
	case EN_ROTT2:
		voice = 243 + (int32)_vm->_randomSource.getRandomNumber(2);
		break;
	case EN_VULTF1:
		if (_fighters[0].weapon == 7)
			voice = 287;
		else
			voice = _vm->_randomSource.getRandomNumber(1) == 1 ? 279 : 280;
		break;
	case EN_VULTM1:
		voice = 162;
		break;
	case EN_VULTF2:
		voice = 271;
		break;
	case EN_VULTM2:
		voice = 180;
		break;
	default:
		voice = 99;
		break;
	}
	smlayer_playVoice(voice);
}

void Insane::playerPain() {
	_fighters[0].act[3].state = 52;
	if (isPcDemo()) {
		smlayer_playVoice(54);
		return;
	}
	static const int32 voices[4] = {315, 316, 317, 98};
	smlayer_playVoice(voices[_vm->_randomSource.getRandomNumber(3)]);
}

// r = blow(1, 1): the hit sound on a hit, the parry sound on a parry.
void Insane::blowSounds(int32 fighter, int32 hitSfx, int32 parrySfx) {
	// The blow is applied here, damage and pain voice included, so a caller must not call
	// playerBlow or enemyBlow again for the same strike.
	int32 r = fighter == 0 ? playerBlow(1, 1) : enemyBlow(1, 1);
	if (r == 1)
		smlayer_playSfx(hitSfx);
	else if (r == 1000)
		smlayer_playSfx(parrySfx);
}

// The PC demo has its own hit sound and one parry sound (none for some strikes).
void Insane::demoBlowSounds(int32 fighter, int32 demoHitSfx, int32 hitSfx, int32 parrySfx, bool demoParrySound) {
	if (!isPcDemo()) {
		blowSounds(fighter, hitSfx, parrySfx);
		return;
	}
	int32 r = fighter == 0 ? playerBlow(1, 1) : enemyBlow(1, 1);
	if (r == 1)
		smlayer_playSfx(demoHitSfx);
	else if (r == 1000 && demoParrySound)
		smlayer_playSfx(56);
}

// Against the cave enemy a strike in reach starts its line instead of hurting it.
bool Insane::caveStrike() {
	// The result says who the opponent is, not whether the strike landed: true comes back even out
	// of reach. Callers skip their normal blow on true, so the cave enemy takes no damage from
	// strikes that ask here first.
	if (_currentEnemy != EN_CAVE)
		return false;
	// Only a player who is not already in a prop scene starts one, so repeated strikes do not
	// restart the line.
	if (enemyInPlayerReach() && _fighters[0].inPropScene == 0)
		prepareScenePropScene(1, 0, 0);
	return true;
}

// Queues the video of the player's crash. Scene 21 overrides the choice by enemy, and an enemy
// number outside 0 to 8 queues nothing. firstTime matters only in the PC demo against enemies 0 to
// 2; state 38 repeats the call with false.
void Insane::crashVideo(bool firstTime) {
	if (_currentScene == 21) {
		queueSceneSwitch(23, nullptr, "benflip.san", 64, 0, 0, 0);
		return;
	}
	const char *file;
	switch (_currentEnemy) {
	case 0:
	case 1:
	case 2:
		file = firstTime && isPcDemo() ? "bencrshe.san" : "wr2_benr.san";
		break;
	case 7:
		file = "wr2_benc.san";
		break;
	case 3:
	case 4:
	case 5:
	case 6:
		file = "wr2_benv.san";
		break;
	case 8:
		file = "wr2_ben.san";
		break;
	default:
		return;
	}
	queueSceneSwitch(9, nullptr, file, 64, 0, 0, 0);
}

namespace {

// A state both machines share: layer, weapon kind, swing and block written each frame (-1:
// left alone), then, once the frame count passes the wait (-1: at once) and, for the states
// that ask for it, the strike button is up, the facing (0: none), the next state and a sound
// (0: none). Where the two fighters differ, index 0 is the player's, 1 the enemy's.
struct SharedStep {
	uint8 state;
	int8 layer[2];
	int8 kind, swing, block;
	int8 wait[2];
	bool latch[2];
	int8 facing;
	uint8 next;
	int16 sfx;
};

// Reading a row: state 13 uses layer 5 and weapon kind 1 without swinging, leaves blocking alone,
// and once the frame is above 2, so from frame 3, sets facing 25 and goes to 63 with no sound.
// Rows with block 1 are the parry poses; the row or case that follows each of them clears the
// block again.
const SharedStep kSharedSteps[] = {
    {2, {4, 4}, 1, 1, -1, {-1, -1}, {false, false}, 17, 3, 63},
    {10, {4, 4}, 1, 1, -1, {-1, -1}, {false, false}, 19, 11, 75},
    {13, {5, 5}, 1, 0, -1, {2, 2}, {false, false}, 25, 63, 0},
    {14, {8, 8}, 1, 1, -1, {-1, -1}, {false, false}, 19, 15, 78},
    {21, {5, 5}, 1, 0, -1, {5, 4}, {false, false}, 25, 65, 0},
    {22, {6, 4}, 0, 1, -1, {-1, -1}, {false, false}, 19, 23, 81},
    {29, {5, 5}, 1, 0, -1, {5, 5}, {false, false}, 25, 62, 0},
    {73, {6, 6}, 1, 0, 1, {1, 1}, {true, true}, 19, 74, 0},
    {75, {6, 6}, 1, 0, 1, {3, 3}, {true, true}, 23, 76, 0},
    {76, {6, 6}, 1, 0, 0, {3, 3}, {false, false}, 25, 62, 0},
    {77, {6, 6}, 1, 0, 1, {1, 0}, {false, true}, 23, 78, 0},
    {78, {6, 6}, 1, 0, 0, {4, 4}, {false, false}, 25, 65, 0},
    {79, {6, 6}, 1, 0, 1, {1, 0}, {false, true}, 23, 80, 0},
    {80, {6, 6}, 1, 0, 0, {5, 5}, {false, false}, 25, 63, 0},
    {81, {6, 6}, 1, 0, 1, {1, 1}, {true, true}, 23, 82, 0},
    {82, {6, 6}, 1, 0, 0, {2, 2}, {false, false}, 26, 64, 0},
    {83, {6, 6}, 0, 0, 1, {1, 1}, {true, true}, 23, 84, 0},
    {84, {6, 6}, 0, 0, 0, {4, 4}, {false, false}, 25, 66, 0},
    {104, {5, 5}, 1, 0, -1, {-1, -1}, {false, false}, 28, 105, 0},
    {106, {5, 5}, 1, 0, -1, {-1, -1}, {false, false}, 29, 107, 0},
    {108, {5, 5}, 1, 0, -1, {-1, -1}, {false, false}, 28, 109, 0},
    {110, {4, 4}, 1, 0, -1, {-1, -1}, {false, false}, 30, 111, 0},
};

} // namespace

// Returns true when the state was handled here, even if it only waited, and false to hand it to
// the caller's own switch. A state number found here therefore never reaches a case of the same
// number in either fighter's switch.
bool Insane::sharedWeaponStep(int32 fighter) {
	FighterRecord &f = _fighters[fighter];
	ActRecord &a = f.act[2];
	switch (a.state) {
	case 1:
		weaponReadyStance(fighter);
		return true;
	case 34:
	case 35:
		weaponChangeStep(fighter);
		return true;
	case 62:
		// The enemy has no such stance: it rests there.
		if (fighter == 1)
			return true;
		weaponRecovery(fighter, 25);
		return true;
	case 63:
	case 65:
	case 66:
		weaponRecovery(fighter, 25);
		return true;
	case 64:
		weaponRecovery(fighter, 26);
		return true;
	// End of the parry begun in state 73. The kind is 1 while the arm comes back and 2 once the
	// ready stance is reached.
	case 74:
		smlayer_setActorLayer(fighter, 2, 6);
		f.weaponKind = 1;
		f.swinging = false;
		f.blocking = false;
		if (a.frame > 1) {
			smlayer_setActorFacing(fighter, 2, 9, 180);
			a.state = 1;
			f.weaponKind = 2;
		}
		return true;
	default:
		break;
	}
	for (const SharedStep &step : kSharedSteps) {
		if (step.state != a.state)
			continue;
		smlayer_setActorLayer(fighter, 2, step.layer[fighter]);
		f.weaponKind = step.kind;
		f.swinging = step.swing != 0;
		if (step.block >= 0)
			f.blocking = step.block != 0;
		const bool latched = fighter == 0 ? _playerAttackLatched : _enemyAttackLatched;
		// The comparison is strict, so a wait of 0 still holds the state through frame 0. A row
		// with the latch set stays put for as long as the attack is latched, however many frames
		// pass, which lets a parry be held.
		if ((step.wait[fighter] < 0 || a.frame > step.wait[fighter]) && !(step.latch[fighter] && latched)) {
			if (step.facing)
				smlayer_setActorFacing(fighter, 2, step.facing, 180);
			a.state = step.next;
			if (step.sfx)
				smlayer_playSfx(step.sfx);
		}
		return true;
	}
	return false;
}

// The ready stance: the arm follows the bike's lean.
void Insane::weaponReadyStance(int32 fighter) {
	FighterRecord &f = _fighters[fighter];
	ActRecord &a = f.act[2];
	smlayer_setActorLayer(fighter, 2, 5);
	f.weaponKind = 2;
	f.swinging = false;
	int32 facing = 0;
	// Upright and full lean set their facing only when the lean has changed, so the animation is
	// not restarted on each call. The leans between wait for one particular phase of the bike
	// instead.
	switch (f.lean) {
	case 0:
		facing = a.animLean != 0 ? 9 : 0;
		break;
	case 1:
		facing = f.phase == 49 ? 10 : 0;
		break;
	case 2:
		facing = f.phase == 51 ? 11 : 0;
		break;
	case 3:
		facing = a.animLean != 3 ? 12 : 0;
		break;
	case -1:
		facing = f.phase == 46 ? 8 : 0;
		break;
	case -2:
		facing = f.phase == 48 ? 7 : 0;
		break;
	case -3:
		facing = a.animLean != -3 ? 6 : 0;
		break;
	default:
		break;
	}
	if (facing)
		smlayer_setActorFacing(fighter, 2, facing, 180);
	a.animLean = f.lean;
	// The act's lean is a sideways shift added to x when the arm is placed, not a copy of the
	// fighter's lean. The ready stance needs none; weaponChangeStep fills it in.
	a.lean = 0;
}

// The recovery stances after a strike: back to the weapon's rest pose once.
void Insane::weaponRecovery(int32 fighter, int32 facing) {
	FighterRecord &f = _fighters[fighter];
	ActRecord &a = f.act[2];
	smlayer_setActorLayer(fighter, 2, 5);
	// animLean serves as a one-shot flag: it is nonzero if the last ready stance was leaning. The
	// pose is then set once and the flag cleared. If it is already 0, the facing set by the state
	// that led here stays.
	if (a.animLean != 0) {
		smlayer_setActorFacing(fighter, 2, facing, 180);
		a.animLean = 0;
	}
	f.weaponKind = 1;
	f.swinging = false;
}

// Weapon changes: the pose or the next weapon once the arm has been drawn.
void Insane::weaponChangeStep(int32 fighter) {
	FighterRecord &f = _fighters[fighter];
	ActRecord &a = f.act[2];
	const bool putAway = a.state == 35;
	smlayer_setActorLayer(fighter, 2, 5);
	f.swinging = false;
	if (!smlayer_actorNeedRedraw(fighter, 2)) {
		if (fighter == 0)
			putAway ? switchPlayerWeapon() : playerWeaponPose();
		else
			putAway ? switchEnemyWeapon() : enemyWeaponPose();
	}
	a.lean = leanToShift(f.lean);
}

void Insane::playerWeaponAction(int32 buttons) {
	(void)buttons;
	FighterRecord &p = _fighters[0];
	FighterRecord &e = _fighters[1];
	ActRecord &a = p.act[2];
	auto L = [this](int32 n) { smlayer_setActorLayer(0, 2, n); };
	auto A = [this](int32 n) { smlayer_setActorFacing(0, 2, n, 180); };
	auto KS = [&p](int32 k, bool s) {
		p.weaponKind = k;
		p.swinging = s;
	};
	auto costume = [this](int32 param) { smlayer_setActorCostume(0, 2, readParam(param)); };
	// Frame and enemy weapon are read once on entry, so the tests below compare the values from
	// the start of the call even after a facing or costume change.
	const int32 f = a.frame;
	const int32 ew = e.weapon;
	// Whether the enemy's weapon is one of a set of weapons (bit n for weapon n).
	auto enemyWeaponIn = [ew](unsigned set) { return ew >= 0 && ew < kWeapons && (set >> ew) & 1; };

	if (!sharedWeaponStep(0)) {
		switch (a.state) {
		case 3:
			L(4);
			KS(1, true);
			// Equality makes the strike land once: the state runs on to frame 4, and a threshold
			// would strike again on the later frames.
			if (f == 2 && !caveStrike())
				demoBlowSounds(0, 50, 60, 62, false);
			if (f > 3) {
				A(20);
				a.state = 4;
			}
			break;
		case 4:
			L(5);
			KS(1, false);
			if (f > 1) {
				A(9);
				a.state = 1;
				// -1000 matches no lean, so the next ready stance sees a change and sets its
				// facing again when upright or at full lean.
				a.animLean = -1000;
				p.weaponKind = 2;
			}
			break;
		case 5:
			L(5);
			break;
		// States 6 to 9 are the kick. It swaps in costume 22 and asks for facing 1; state 9 has to
		// put back costume 12 and facing 2 before returning to the ready stance.
		case 6:
			L(4);
			KS(2, false);
			p.facingWanted = 1;
			costume(22);
			A(19);
			smlayer_playSfx(66);
			a.state = 7;
			break;
		case 7:
			L(4);
			KS(2, false);
			p.facingWanted = 1;
			if (f > 0) {
				A(20);
				a.state = 8;
			}
			break;
		case 8:
			L(4);
			KS(2, false);
			p.facingWanted = 1;
			// The boot sets the damage rather than adding it, and throws the enemy off to the right.
			if (f == 3 && playerBlow(0, 0) == 1) {
				e.damage = weaponDamage(0);
				smlayer_playSfx(64);
				e.steer = 320;
			}
			if (f > 4) {
				A(21);
				a.state = 9;
			}
			break;
		case 9:
			L(5);
			KS(2, false);
			p.facingWanted = 1;
			if (f > 2) {
				costume(12);
				p.facingWanted = 2;
				a.state = 1;
			}
			break;
		case 11:
			L(4);
			KS(1, true);
			if (f > 1) {
				// A test only, with blocking ignored: this enemy is caught rather than hurt. When
				// it cannot be hit, the strike goes on to state 12 as usual.
				if (_currentEnemy == EN_VULTM2 && enemyInPlayerReach() && playerBlow(0, 0) != 0) {
					playerGrab();
					a.state = 97;
				} else {
					A(20);
					a.state = 12;
				}
			}
			break;
		case 12:
			L(4);
			KS(1, true);
			if (f > 0) {
				if (!caveStrike()) {
					// The sets are bit masks over weapon numbers: 0x8F is binary 10001111, so
					// weapons 0 to 3 and 7 may parry this strike. Against the others a block is
					// ignored.
					if (enemyWeaponIn(0x8F))
						blowSounds(0, 73, 74);
					else if (playerBlow(1, 0) == 1)
						smlayer_playSfx(73);
				}
				A(21);
				a.state = 13;
			}
			break;
		case 15:
			L(8);
			KS(1, true);
			if (f > 1) {
				// A swing by weapon 0 or 1 in reach turns the strike into a parry, state 81.
				// Against weapon 2 that is not swinging, or is blocking, the player goes through
				// 106 to 107 and loses inventory slot 2.
				if ((ew == 0 || ew == 1) && enemyThreatens()) {
					A(22);
					a.state = 81;
				} else if (ew == 2 && (!e.swinging || e.blocking) && hittableState(e.act[2].state)) {
					A(20);
					a.state = 106;
				} else {
					A(20);
					a.state = 16;
				}
			}
			break;
		case 16:
			L(8);
			KS(1, true);
			if (f > 0) {
				if (ew == 0 || ew == 1) {
					blowSounds(0, 76, 77);
				} else if (ew == 5) {
					playerBlow(0, 1);
				} else if (ew == 7) {
					// Against weapon 7 reach alone decides. The damage is set, not added, and no
					// pain voice plays.
					if (enemyInPlayerReach()) {
						smlayer_playSfx(76);
						e.damage = weaponDamage(0);
					}
				} else if (playerBlow(1, 0) != 0) {
					smlayer_playSfx(76);
				}
				A(21);
				a.state = 17;
			}
			break;
		case 17:
			L(5);
			KS(1, false);
			if (f > 1) {
				A(26);
				a.state = 64;
				// Cuts off the hit sound that state 16 may have started.
				smlayer_stopSound(76);
			}
			break;
		case 18:
			L(4);
			KS(1, true);
			A(19);
			smlayer_playSfx(69);
			a.state = 19;
			break;
		case 19:
			L(4);
			KS(1, true);
			if (f > 0) {
				// Disarming weapon 0 in mid-swing moves both machines at once. The enemy goes 108,
				// 109 and is then given damage above its maximum; the player goes 110, 111 and
				// gains inventory slot 0. The enemy's state 19 does the reverse to a swinging
				// player, who loses that slot.
				if (ew == 0) {
					if (e.swinging) {
						e.act[2].state = 108;
						a.state = 110;
					} else {
						A(20);
						a.state = 20;
					}
				} else if (ew == 1) {
					if (e.swinging || e.blocking) {
						a.state = 20;
					} else {
						A(20);
						a.state = 20;
					}
				} else if ((ew == 2 || ew == 3) && enemyThreatens()) {
					A(22);
					a.state = 77;
				} else {
					A(20);
					a.state = 20;
				}
			}
			break;
		case 20:
			L(4);
			KS(1, true);
			if (f > 0) {
				if (!caveStrike()) {
					// 0x2E is binary 00101110: weapons 1, 2, 3 and 5 can parry here.
					if (enemyWeaponIn(0x2E))
						demoBlowSounds(0, 52, 67, 68, true);
					else if (playerBlow(1, 0) != 0)
						smlayer_playSfx(67);
				}
				A(21);
				a.state = 21;
			}
			break;
		case 23:
			L(6);
			KS(0, true);
			if (f > 3) {
				if (enemyWeaponIn(0xAF) && enemyThreatens()) {
					A(22);
					a.state = 83;
				} else {
					A(20);
					a.state = 24;
				}
			}
			break;
		case 24:
			L(4);
			KS(0, true);
			if (f > 0) {
				if (enemyWeaponIn(0xAF)) {
					int32 r = playerBlow(1, 1);
					if (r == 1) {
						smlayer_playSfx(79);
						// Unlike states 3, 12, 20 and 28, this strike does not stop at caveStrike,
						// so it can beat the cave enemy. A hit forces the loss whatever the damage
						// so far: the total is put 10 above the maximum and state 102 starts the
						// defeat.
						if (_currentEnemy == EN_CAVE) {
							e.lost = true;
							e.act[2].state = 102;
							e.damage = e.maxDamage + 10;
						}
					} else if (r == 1000) {
						smlayer_playSfx(80);
					}
				} else if (playerBlow(1, 0) != 0) {
					smlayer_playSfx(79);
				}
				A(21);
				a.state = 25;
			}
			break;
		case 25:
			L(5);
			KS(0, false);
			if (f > 5) {
				A(25);
				a.state = 66;
				p.weaponKind = 1;
			}
			break;
		case 26:
			L(4);
			KS(1, true);
			A(19);
			if (!isPcDemo())
				smlayer_playSfx(72);
			a.state = 27;
			break;
		case 27:
			L(4);
			KS(1, true);
			if (f > 0) {
				if (enemyWeaponIn(0xAF) && enemyThreatens()) {
					A(22);
					a.state = 75;
				} else {
					A(20);
					a.state = 28;
				}
			}
			break;
		case 28:
			L(4);
			KS(1, true);
			if (f > 2) {
				if (!caveStrike()) {
					if (enemyWeaponIn(0xAF))
						demoBlowSounds(0, 58, 70, 71, true);
					else if (ew == 6 && playerBlow(1, 0) != 0)
						smlayer_playSfx(70);
				}
				A(21);
				a.state = 29;
			}
			break;
		case 30:
			L(4);
			p.weaponKind = 1;
			costume(21);
			A(18);
			smlayer_playSfx(84);
			a.state = 31;
			break;
		case 31:
			L(4);
			p.weaponKind = 1;
			if (f > 5) {
				A(20);
				a.state = 32;
			}
			break;
		case 32:
			L(4);
			p.weaponKind = 1;
			if (f > 4) {
				// Two enemies are beaten by a single touch. The blow is only tested, without
				// damage or pain voice, and their arm is put into state 115 or 113, where
				// enemyWeaponAction starts the defeat. All other enemies take an ordinary blow
				// that they may parry.
				if (_currentEnemy == EN_ROTT3) {
					if (playerBlow(0, 0) != 0)
						e.act[2].state = 115;
				} else if (_currentEnemy == EN_VULTF2) {
					if (playerBlow(0, 0) != 0)
						e.act[2].state = 113;
				} else {
					blowSounds(0, 82, 83);
				}
				A(21);
				a.state = 33;
			}
			break;
		case 33:
			L(5);
			KS(1, false);
			if (f > 4) {
				costume(12);
				a.state = 1;
			}
			break;
		case 36:
			L(5);
			p.swinging = false;
			costume(isPcDemo() ? 17 : 18);
			A(6);
			smlayer_playSfx(96);
			switch (_currentEnemy) {
			case EN_ROTT1:
				prepareScenePropScene(33, 0, 0);
				break;
			case EN_ROTT2: {
				// The draw runs from 0 to 4, so each of the two scenes comes up one time in five
				// and otherwise none is started.
				uint r = _vm->_randomSource.getRandomNumber(4);
				if (r == 0)
					prepareScenePropScene(35, 0, 0);
				else if (r == 3)
					prepareScenePropScene(36, 0, 0);
				break;
			}
			case EN_VULTF1:
				prepareScenePropScene(6, 0, 0);
				break;
			case EN_VULTM1: {
				uint r = _vm->_randomSource.getRandomNumber(4);
				if (r == 0)
					prepareScenePropScene(40, 0, 0);
				else if (r == 3)
					prepareScenePropScene(41, 0, 0);
				break;
			}
			default:
				break;
			}
			a.state = 37;
			break;
		case 37:
			L(25);
			p.steer = 0;
			p.swinging = false;
			// The crash video waits for frame 18, or for frame 10 if the player is already near a
			// side edge, at x 49 or less or above 270.
			if (f > 17 || (f > 9 && (p.x <= 49 || p.x > 270))) {
				crashVideo(true);
				a.state = 38;
			}
			break;
		case 38:
			// The video is queued again every 36 frames for as long as this state lasts; without
			// the reset of the frame it would be queued on each call.
			if (f >= 36) {
				a.frame = 0;
				crashVideo(false);
			}
			break;
		// Second half of playerGrab: the three parked parts of the player are brought back, 116 to
		// the left of the enemy, and the arm finishes through state 13 like a normal chain strike.
		case 97:
			L(5);
			KS(1, true);
			if (f > 4) {
				p.act[2].room = 1;
				p.act[1].room = 1;
				p.act[0].room = 1;
				A(21);
				a.state = 13;
				p.x = e.x - 116;
			}
			break;
		case 105:
		case 107:
		case 109:
			L(5);
			KS(1, false);
			// The state still tells which slot is lost, 0 for 109 and 2 for 105 and 107, so the
			// slot must be cleared before the state is set to 1.
			if (f > (a.state == 107 ? 8 : 4)) {
				// The enemy knocked the weapon away.
				p.inventory[a.state == 109 ? 0 : 2] = false;
				a.state = 1;
				smlayer_playVoice(318);
				switchPlayerWeapon();
			}
			break;
		case 111:
			L(4);
			KS(1, false);
			if (f > 6) {
				A(25);
				a.state = 65;
				p.inventory[0] = true;
			}
			break;
		default:
			break;
		}
	}

	// Runs on each call, including those handled by sharedWeaponStep. A room flag of 0 sends the
	// arm to the park room instead of the scene.
	smlayer_putActor(0, 2, p.x + a.lean + p.xOffset + 17, p.y + p.yOffset - 98, a.room ? _sceneRoom : _parkRoom);
}

// The player's chain catches the stand-off enemy and pulls it off its bike.
void Insane::playerGrab() {
	// Parks the player's arm and two other parts as well as two of the enemy's, leaving the
	// enemy's arm actor, in costume 45, to show the catch. State 97 on the player's side undoes
	// the player's half; on the enemy's side it leads to the next scene.
	FighterRecord &p = _fighters[0];
	FighterRecord &e = _fighters[1];
	smlayer_setActorFacing(0, 2, 20, 180);
	p.act[2].room = 0;
	p.act[1].room = 0;
	p.act[0].room = 0;
	smlayer_setActorLayer(0, 2, 25);
	smlayer_setActorCostume(1, 2, readParam(45));
	smlayer_setActorFacing(1, 2, 6, 180);
	smlayer_playSfx(101);
	e.act[2].state = 97;
	e.lost = true;
	e.act[2].room = 1;
	e.act[1].room = 0;
	e.act[0].room = 0;
}

// Outside scene 21 the file comes from the enemy table, so _currentEnemy must be a valid index;
// the callers check validEnemy first.
void Insane::enemyDefeatVideo() {
	if (_currentScene == 21)
		queueSceneSwitch(22, nullptr, "rottflip.san", 64, 0, 0, 0);
	else
		queueSceneSwitch(11, nullptr, _enemies[_currentEnemy].sanFile, 64, 0, 0, 0);
}

void Insane::enemyWeaponAction(int32 buttons) {
	(void)buttons;
	FighterRecord &p = _fighters[0];
	FighterRecord &e = _fighters[1];
	ActRecord &a = e.act[2];
	auto L = [this](int32 n) { smlayer_setActorLayer(1, 2, n); };
	auto A = [this](int32 n) { smlayer_setActorFacing(1, 2, n, 180); };
	auto KS = [&e](int32 k, bool s) {
		e.weaponKind = k;
		e.swinging = s;
	};
	auto costume = [this](int32 param) { smlayer_setActorCostume(1, 2, readParam(param)); };
	const bool validEnemy = _currentEnemy >= 0 && _currentEnemy < 9;
	const int32 f = a.frame;
	const int32 pw = p.weapon;
	// Being disarmed loses the enemy the fight: the damage is put 10 above the maximum. The state
	// does not change here, so the write repeats, but as a plain assignment it does not pile up.
	auto knockedAway = [&](int32 after) {
		L(5);
		KS(1, false);
		if (f > after)
			e.damage = e.maxDamage + 10;
	};
	// Waits until frame after has passed, or only early if the enemy is beyond x 50 to 270. Moving
	// to state 38 keeps the scene from being queued again on the next call.
	auto defeatOffScreen = [&](int32 after, int32 early) {
		L(25);
		e.swinging = false;
		if (f > after || (f > early && (e.x < 50 || e.x > 270))) {
			if (validEnemy)
				queueSceneSwitch(11, nullptr, _enemies[_currentEnemy].sanFile, 64, 0, 0, 0);
			a.state = 38;
		}
	};

	if (!sharedWeaponStep(1)) {
		switch (a.state) {
		case 3:
			L(4);
			KS(1, true);
			if (f > 5) {
				demoBlowSounds(1, 50, 60, 62, false);
				A(20);
				a.state = 4;
			}
			break;
		case 4:
			L(5);
			KS(1, true);
			if (f > 1) {
				A(9);
				a.state = 1;
				a.animLean = -1000;
				e.weaponKind = 2;
				e.swinging = false;
			}
			break;
		case 5:
			L(5);
			break;
		case 11:
			L(4);
			KS(1, true);
			if (f > 1) {
				// Just before committing, the enemy looks whether the player is swinging within
				// reach and, if so, parries through state 79 instead of striking. States 15, 19,
				// 23 and 27 make the same choice, some only for certain player weapons.
				if (playerThreatens()) {
					A(22);
					a.state = 79;
				} else {
					A(20);
					a.state = 12;
				}
			}
			break;
		case 12:
			L(4);
			KS(1, true);
			if (f > 0) {
				// Against the player's weapon 6 the blow ignores blocking; against 0 to 5 and 7 it
				// can be parried.
				if (pw == 6) {
					if (enemyBlow(1, 0) != 0)
						smlayer_playSfx(73);
				} else if (pw >= 0 && pw <= 7) {
					blowSounds(1, 73, 74);
				}
				A(21);
				a.state = 13;
			}
			break;
		case 15:
			L(8);
			KS(1, true);
			if (f > 4) {
				if (pw >= 0 && pw <= 4 && playerThreatens()) {
					A(22);
					a.state = 81;
				} else {
					A(20);
					a.state = 16;
				}
			}
			break;
		case 16:
			L(8);
			KS(1, true);
			if (f > 2) {
				if (pw >= 0 && pw <= 4)
					blowSounds(1, 76, 77);
				else
					enemyBlow(1, 0);
				A(21);
				a.state = 17;
			}
			break;
		case 17:
			L(5);
			KS(1, false);
			if (f > 0) {
				A(26);
				a.state = 64;
				smlayer_stopSound(76);
			}
			break;
		case 18:
			L(4);
			KS(1, true);
			A(19);
			if (isPcDemo()) {
				smlayer_playSfx(53);
			} else {
				smlayer_playSfx(69);
				if (e.inPropScene == 0) {
					uint r = _vm->_randomSource.getRandomNumber(4);
					if (r == 1)
						smlayer_playSfx(213);
					else if (r == 3)
						smlayer_playSfx(215);
				}
			}
			a.state = 19;
			break;
		case 19:
			L(4);
			e.weaponKind = 1;
			if (f > 2) {
				if (pw == 0) {
					if (p.swinging) {
						p.act[2].state = 108;
						a.state = 110;
					} else {
						A(20);
						a.state = 20;
					}
				} else if (pw == 1) {
					// If the player's weapon 1 is swinging or blocking, the enemy is the one
					// disarmed: 106 leads to 107, where knockedAway ends its fight. Against
					// weapons 5 and 7 below it strikes without considering a parry.
					if (p.swinging || p.blocking) {
						a.state = 106;
					} else {
						A(20);
						a.state = 20;
					}
				} else if (pw == 5 || pw == 7) {
					A(20);
					a.state = 20;
				} else if (playerThreatens()) {
					A(22);
					a.state = 77;
				} else {
					A(20);
					a.state = 20;
				}
			}
			break;
		case 20:
			L(4);
			KS(1, true);
			if (f > 0) {
				int32 own = e.weapon;
				if (own == 1 || own == 2 || own == 3 || own == 5)
					demoBlowSounds(1, 52, 67, 68, true);
				else
					enemyBlow(1, 0);
				A(21);
				a.state = 21;
			}
			break;
		case 23:
			L(4);
			KS(0, true);
			if (f > 2) {
				if (playerThreatens()) {
					A(22);
					a.state = 83;
				} else {
					A(20);
					a.state = 24;
					if (e.inPropScene == 0)
						smlayer_playSfx(246);
				}
			}
			break;
		case 24:
			L(4);
			KS(0, true);
			if (f > 0) {
				blowSounds(1, 79, 80);
				A(21);
				a.state = 25;
			}
			break;
		case 25:
			L(5);
			KS(0, false);
			if (f > 2) {
				A(25);
				a.state = 66;
				e.weaponKind = 1;
			}
			break;
		case 26:
			L(4);
			KS(1, true);
			A(19);
			smlayer_playSfx(72);
			a.state = 27;
			break;
		case 27:
			L(4);
			KS(1, true);
			if (f > 0) {
				if (playerThreatens()) {
					A(22);
					a.state = 75;
				} else {
					A(20);
					a.state = 28;
				}
			}
			break;
		case 28:
			L(4);
			KS(1, true);
			if (f > 2) {
				demoBlowSounds(1, 57, 70, 71, false);
				A(21);
				a.state = 29;
			}
			break;
		case 36:
			// Start of the enemy's defeat. This state lasts one call, so the costume, sound and
			// voice are started once, and 37 then waits for the animation.
			e.lost = true;
			e.inPropScene = 1;
			e.steer = 0;
			e.swinging = false;
			if (validEnemy)
				costume(_enemies[_currentEnemy].extraCostume);
			A(6);
			L(25);
			if (!isPcDemo()) {
				smlayer_playSfx(96);
				switch (_currentEnemy) {
				case EN_ROTT1:
					smlayer_playVoice(212);
					break;
				case EN_ROTT2:
					smlayer_playVoice(259);
					break;
				case EN_ROTT3:
					smlayer_playVoice(232);
					break;
				case EN_VULTF1:
					smlayer_playVoice(281);
					break;
				case EN_VULTF2:
					smlayer_playVoice(276);
					break;
				default:
					break;
				}
			}
			a.state = 37;
			break;
		case 37: {
			e.steer = 0;
			e.swinging = false;
			// The wait comes from the enemy table and is halved once the enemy is beyond x 50 to
			// 270: with a maxFrame of 30 that means frame 15. An invalid enemy gets 0 and goes
			// straight to 38 without a video.
			int32 maxFrame = validEnemy ? _enemies[_currentEnemy].maxFrame : 0;
			if (f >= maxFrame || (f >= maxFrame / 2 && (e.x < 50 || e.x > 270))) {
				if (validEnemy)
					enemyDefeatVideo();
				a.state = 38;
			}
			break;
		}
		case 38: {
			L(25);
			e.swinging = false;
			int32 maxFrame = validEnemy ? _enemies[_currentEnemy].maxFrame : 0;
			// Queues the video again if the scene is still running 20 frames after the full
			// animation length, then starts counting anew.
			if (f >= maxFrame + 20) {
				a.frame = 0;
				if (validEnemy)
					enemyDefeatVideo();
			}
			break;
		}
		case 89:
			L(26);
			KS(1, false);
			A(_mineCue ? 13 : 12);
			smlayer_playSfx(100);
			a.state = 90;
			break;
		case 90:
			L(26);
			KS(2, false);
			// The 90 is added on each call from frame 5 on while the gap is below 126, not once
			// per attack. The gap is signed, so a player to the right of the enemy is also caught.
			if (f > 4 && e.x - p.x < 126)
				p.damage += 90;
			if (f > 11) {
				enemyWeaponPose();
				L(5);
			}
			break;
		case 91:
			L(26);
			e.swinging = false;
			break;
		case 92:
			L(5);
			e.swinging = false;
			break;
		case 93:
			L(4);
			KS(1, false);
			A(18);
			a.state = 94;
			break;
		case 94:
			L(4);
			KS(1, false);
			if (f > 14) {
				costume(44);
				A(6);
				e.act[1].room = 0;
				e.act[0].room = 0;
				a.state = 95;
			}
			break;
		case 95:
			L(4);
			e.swinging = false;
			if (f > 18) {
				queueSceneSwitch(1, _minedrivFlu, "minedriv.san", 64, 0, _roadFrame, 1300);
				// State 96 has no case of its own, so the arm rests there and the scene is queued
				// once.
				a.state = 96;
			}
			break;
		case 97:
			L(25);
			e.lost = true;
			if (f > 17) {
				// The win is recorded before the scene change: parameter 7 is set and this enemy
				// is marked unavailable.
				writeParam(7, 1);
				_enemies[EN_VULTM2].unavailable = 1;
				queueSceneSwitch(12, nullptr, "getnitro.san", 0, 0, 0, 0);
			}
			break;
		// States 98 to 101 form a loop driven by _mineCue. 98 waits for the cue, 100 plays the
		// change, 99 holds until the cue is gone and 101 plays the way back, each change lasting
		// until frame 4. animLean again makes the resting pose be set only once.
		case 98:
			L(5);
			e.swinging = false;
			if (a.animLean != 0) {
				A(6);
				a.animLean = 0;
			}
			if (_mineCue) {
				A(7);
				a.state = 100;
			}
			break;
		case 99:
			L(5);
			e.swinging = false;
			if (a.animLean != 0) {
				A(9);
				a.animLean = 0;
			}
			if (!_mineCue) {
				A(8);
				a.state = 101;
			}
			break;
		case 100:
			L(5);
			e.swinging = false;
			if (f > 3) {
				A(9);
				a.state = 99;
			}
			break;
		case 101:
			L(5);
			e.swinging = false;
			if (f > 3) {
				A(6);
				a.state = 98;
			}
			break;
		case 102:
			e.lost = true;
			e.steer = 0;
			e.swinging = false;
			costume(40);
			A(6);
			L(25);
			// 103 must be set before the call, since enemyCaveDefeat may itself move the arm on to
			// 38. The frame is read afresh because f was taken before the costume and facing
			// calls.
			a.state = 103;
			enemyCaveDefeat(a.frame);
			break;
		case 103:
			enemyCaveDefeat(f);
			break;
		case 107:
			knockedAway(7);
			break;
		case 109:
			knockedAway(5);
			break;
		case 111:
			L(4);
			KS(1, false);
			if (f > 6) {
				L(5);
				A(25);
				a.state = 65;
			}
			break;
		case 113:
		case 115:
			e.lost = true;
			e.swinging = false;
			costume(a.state == 113 ? 46 : 47);
			A(6);
			L(25);
			e.act[1].room = 0;
			e.act[0].room = 0;
			e.steer = 0;
			// Both defeats share this one-call setup, so the state has to stay unchanged until the
			// last line, which picks 114 or 116 from it.
			if (a.state == 113) {
				_enemies[EN_VULTF2].unavailable = 1;
				smlayer_playVoice(275);
			} else {
				smlayer_playVoice(232);
			}
			a.state = a.state == 113 ? 114 : 116;
			break;
		case 114:
			defeatOffScreen(15, 7);
			break;
		case 116:
			defeatOffScreen(16, 7);
			break;
		default:
			break;
		}
	}

	smlayer_putActor(1, 2, e.x + a.lean - 17, e.y + e.yOffset - 98, a.room ? _sceneRoom : _parkRoom);
}

// The cave enemy thrown off: it leaves the game once it is out of sight.
void Insane::enemyCaveDefeat(int32 f) {
	FighterRecord &e = _fighters[1];
	e.swinging = false;
	// Ends at frame 18 at the latest, or from frame 9 once the enemy is left of x 50 or right of
	// 270.
	if (f > 17 || (f > 8 && (e.x < 50 || e.x > 270))) {
		_enemies[EN_CAVE].unavailable = 1;
		queueSceneSwitch(20, nullptr, "wr2_cvko.san", 64, 0, 0, 0);
		e.act[2].state = 38;
	}
}

} // End of namespace Scumm
