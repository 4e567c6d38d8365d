// The two fighters frame by frame: the player's controls, the bikes' movement and lean, the
// weapon buttons, the heads that speak and hurt, and the road controls outside the fights.
#include "scumm/insane/insane.h"

#include "common/debug.h"
#include "scumm/debugger.h"
#include "scumm/scumm.h"

#include <initializer_list>

namespace Scumm {

namespace {

int32 clampTo(int32 v, int32 lo, int32 hi) {
	return v < lo ? lo : (v > hi ? hi : v);
}

// The lean of the bike slows or quickens it; upright it coasts down (and a standing bike
// rolls back one step).
int32 fightSpeed(int32 speed, int32 lean, int32 steer) {
	// Integer division drops small steering: a steer of 39 adds nothing, 160 adds 4 a frame. An
	// upright bike at speed 0 goes to -1, then back to 0, and so on, so it does not settle at
	// rest.
	if (lean != 0)
		speed += steer / 40;
	else if (speed > 0)
		speed--;
	else
		speed = speed < 0 ? speed + 1 : -1;
	return clampTo(speed, -8, 8);
}

// Each bike drifts one pixel a frame back to its place on the screen.
int32 towardsHome(int32 x, int32 home) {
	return x > home ? x - 1 : (x < home ? x + 1 : x);
}

// Act 0 and act 1 poses by fight lean -3..3: act state and facing frame.
const int32 kLeanPoseState[7] = {41, 40, 39, 1, 55, 56, 57};
// Both tables are indexed by lean + 3, so upright reads entry 3: state 1, frame 9. The pairs match
// the state and frame numbers leanStep gives act 1, which keeps the two acts in the same pose.
const int32 kLeanPoseFacing[7] = {6, 7, 8, 9, 10, 11, 12};

// Act 2 poses on the road by lean -7..7.
const int32 kRoadPoseState[15] = {47, 44, 43, 42, 41, 40, 39, 1, 55, 56, 57, 58, 59, 60, 50};
// Indexed by lean + 7; upright is entry 7, state 1 with facing frame 22.
const int32 kRoadPoseFacing[15] = {13, 11, 10, 9, 8, 7, 6, 22, 14, 15, 16, 17, 18, 19, 21};

// Act 2 state that starts a strike, by weapon 0..7.
const int32 kPlayerStrikeStart[8] = {10, 14, 18, 22, 26, 6, 2, 30};
// Differs from the player's table for weapons 5 and 7, where the enemy's strikes start in states
// 93 and 89.
const int32 kEnemyStrikeStart[8] = {10, 14, 18, 22, 26, 93, 2, 89};

} // namespace

int32 Insane::bumpSound() const {
	return isPcDemo() ? 59 : 95;
}

bool Insane::validEnemy() const {
	return _currentEnemy >= 0 && _currentEnemy < kEnemies;
}

// Scenes 3, 13, 21 and 25 run the full fight machine, scene 17 reads the controls without moving
// the bike, and the remaining scenes use the road controls. Losing also differs: a fight scene
// sets the beaten states here, while a road scene queues scene 10 as well.
void Insane::updatePlayer(bool active) {
	FighterRecord &p = _fighters[0];
	FighterRecord &e = _fighters[1];

	switch (_currentScene) {
	case 3:
	case 13:
	case 21:
	case 25: {
		if (p.damage < p.maxDamage) {
			p.lost = false;
		} else if (!p.lost && !e.lost) {
			// Reached once, and not when the enemy has already lost, so a player who runs out of
			// damage after winning is not marked as beaten.
			p.lost = true;
			p.act[2].state = 36;
			p.act[1].state = 36;
			p.act[0].state = 36;
			// Room 0 makes playerLean and leanPose put these acts in _parkRoom, out of the scene,
			// while act 2 keeps its room.
			p.act[1].room = 0;
			p.act[0].room = 0;
			// playerMove is what normally stops this sound, and it no longer runs once the player
			// has lost.
			if (smlayer_soundPlaying(bumpSound()))
				smlayer_stopSound(bumpSound());
		}
		int32 buttons = 0;
		if (!p.lost && active) {
			buttons = playerMove();
			// Masks out button 1, so the player can change weapons in scene 13 but cannot strike.
			if (_currentScene == 13)
				buttons &= 2;
			if (_currentEnemy == EN_BOSS)
				buttons = 0;
		}
		debug(5, "00:%d 01:%d 02:%d 03:%d", p.act[0].state, p.act[1].state, p.act[2].state, p.act[3].state);
		// The order matters: playerLean handles the buttons and may start a strike or a weapon
		// change before playerWeaponAction runs, and it settles this frame's lean before
		// playerLeanPose draws it. These steps run with no buttons even after the player has lost,
		// so the acts keep being placed.
		playerLean(buttons);
		playerWeaponAction(buttons);
		playerTalk();
		playerLeanPose();
		break;
	}
	case 17:
		roadControls(roadSteer(false));
		break;
	default:
		if (p.damage < p.maxDamage) {
			p.lost = false;
		} else if (!p.lost && !e.lost) {
			queueSceneSwitch(10, nullptr, "wr2_ben.san", 64, 0, 0, 0);
			p.lost = true;
			for (int i : {2, 0, 1}) {
				p.act[i].state = 36;
				p.act[i].room = 0;
			}
			roadControls(0);
			return;
		}
		if (!p.lost && active)
			roadControls(roadSteer(true));
		else
			roadControls(0);
		break;
	}
}

// Unlike the player, the enemy is marked lost whether or not the other fighter has lost. Its lean,
// weapon and talk steps go on with no buttons.
void Insane::updateEnemy(bool active) {
	FighterRecord &e = _fighters[1];
	if (e.damage < e.maxDamage) {
		e.lost = false;
	} else if (!e.lost) {
		e.lost = true;
		e.act[2].state = 36;
		e.act[1].state = 36;
		e.act[0].state = 36;
		e.act[1].room = 0;
		e.act[0].room = 0;
	}
	int32 buttons = !e.lost && active ? enemyMove() : 0;
	debug(5, "11:%d 12:%d 13:%d 10:%d", e.act[1].state, e.act[2].state, e.act[3].state, e.act[0].state);
	enemyLean(buttons);
	enemyWeaponAction(buttons);
	enemyTalk();
	enemyLeanPose();
}

int32 Insane::playerHandler(int32 actor1, int32 actor2, int32 chance) {
	(void)actor2;
	(void)chance;
	// Both inputs are read every frame, since the bitwise or does not short-circuit. The position
	// is fetched from row 9 of the taunt flags after that.
	int32 buttons = readPointerInput() | readKeyboardInput();
	int32 x = _enemyTauntFlags[9][0];
	int32 y = _enemyTauntFlags[9][1];
	// Steering is the horizontal distance from screen centre: x 200 gives 40, x 20 gives -140.
	if (actor1 == 0 || actor1 == 1)
		_fighters[actor1].steer = clampTo(x - 160, -160, 160);
	smush_warpPointer(x, y, -1);
	return buttons & 3;
}

// The buttons the fighter's handler gives this frame (a fighter without one stands still).
int32 Insane::fighterButtons(int32 fighter) {
	const FighterRecord &f = _fighters[fighter];
	return enemyHandler(f.handler == -1 ? 8 : f.handler, fighter, 1 - fighter, f.chance);
}

// The handler must run first because it sets the steer that fightSpeed uses. The lean used here is
// still last frame's, as leanStep runs later, in playerLean.
int32 Insane::playerMove() {
	FighterRecord &p = _fighters[0];
	FighterRecord &e = _fighters[1];

	int32 buttons = fighterButtons(0);
	p.speed = fightSpeed(p.speed, p.lean, p.steer);
	p.x = towardsHome(p.x + p.speed, 100);

	bool edge = false;
	bool touching = false;
	if (p.x < 0) {
		p.x = 0;
		// The left border costs 2 damage a frame: one here and one in the edge test below, which x
		// = 0 also meets.
		p.damage++;
		edge = true;
	} else if (p.x >= e.x - 90 && !p.lost && !e.lost) {
		// The bikes touch at 90 pixels apart. The player is held at that distance and the two
		// trade speeds, so a fast player passes the push on to the enemy and takes over the
		// enemy's speed.
		touching = true;
		_pushCount++;
		p.x = e.x - 90;
		int32 speed = p.speed;
		p.speed = e.speed;
		e.speed = speed;
		// A long shove throws the player off to the left.
		if (_pushCount > 50) {
			// Reached on the 51st touching frame in a row. The value is twice the strongest steer
			// playerHandler gives, and leanStep, later in this frame, answers it by tipping an
			// upright bike to the left.
			p.steer = -320;
			_pushCount = 0;
		}
		// Started only when silent, otherwise the sound would begin again on every frame of
		// contact.
		if (!smlayer_soundPlaying(bumpSound()))
			smlayer_playSfx(bumpSound());
	}
	if (!touching) {
		if (smlayer_soundPlaying(bumpSound()))
			smlayer_stopSound(bumpSound());
		// One frame without contact clears the count, so separate short bumps do not add up to a
		// throw.
		_pushCount = 0;
	}
	if (p.x > 320) {
		p.x = 320;
		edge = true;
	}
	if (p.x < 10 || p.x > 310 || edge) {
		_skidding = true;
		// Flipping the sign each frame shakes the bike at the border: an offset of 3 is drawn 3
		// pixels right, then 3 left.
		p.xOffset = -p.xOffset;
		p.damage++;
	}
	return buttons;
}

int32 Insane::enemyMove() {
	FighterRecord &p = _fighters[0];
	FighterRecord &e = _fighters[1];

	int32 buttons = fighterButtons(1);
	// This speed does not move the enemy below; it reaches the player through the exchange in
	// playerMove when the bikes touch.
	e.speed = fightSpeed(e.speed, e.lean, e.steer);
	// The video follows the player, so the enemy moves with the player's speed.
	e.x = towardsHome(e.x + p.speed, 250);

	if (e.x > 320) {
		e.x = 320;
		e.xOffset = -e.xOffset;
		e.damage += 2;
		// Leaving here skips the 90-pixel rule, which could push the enemy back past the border,
		// and the test for x above 310, so this frame costs 2 damage and not 3.
		return buttons;
	}
	// A beaten enemy is exempt, so the player can ride past it.
	if (!e.lost && e.x < p.x + 90)
		e.x = p.x + 90;
	if (e.x < 0) {
		e.x = 0;
		e.xOffset = -e.xOffset;
		e.damage++;
	} else if (e.x > 310) {
		e.xOffset = -e.xOffset;
		e.damage++;
	}
	return buttons;
}

int32 Insane::roadSteer(bool move) {
	FighterRecord &p = _fighters[0];
	int32 buttons = fighterButtons(0);
	if (move) {
		// Uses the lean roadControls set on the previous frame. The bike moves one and a half
		// times its speed: lean 7 gives 7 + 3 = 10 pixels, lean -3 gives -3 - 1 = -4.
		p.speed = clampTo(p.lean, -8, 8);
		p.x = clampTo(p.x + p.speed + p.speed / 2, 0, 320);
	}
	return buttons;
}

// A turn-off is taken only when no other switch waits: the branch row and the switch go
// together.
void Insane::takeTurnOff(int32 scene, const char *sanFile) {
	if (_switchQueued)
		return;
	_branch = _branchOffer;
	queueSceneSwitch(scene, nullptr, sanFile, 64, 0, 0, 0);
}

void Insane::roadControls(int32 buttons) {
	FighterRecord &p = _fighters[0];
	// Phase 0 or below switches the road controls off, phase 1 is normal riding, and phase 112 is
	// the wait before scene 18.
	if (p.phase <= 0)
		return;

	if (p.phase == 112) {
		// In phase 112 the lean and buttons are ignored until the frame count, zeroed when the
		// phase began, reaches 18. The switch is queued once because later frames find it waiting.
		if (p.frame >= 18 && !_switchQueued)
			queueSceneSwitch(18, nullptr, "fishgogg.san", 64, 0, 0, 0);
		return;
	}
	if (p.phase != 1)
		return;

	switch (_currentScene) {
	case 1:
		// The full steer of 160 gives 160 / 22 = 7, the last road pose; a steer within 21 of
		// centre leaves the bike upright.
		p.lean = clampTo(p.steer / 22, -7, 7);
		roadLeanPose();
		if ((buttons & 1) && _branchSeen)
			takeTurnOff(2, "mineexit.san");
		if ((buttons & 2) && _gogglesCue) {
			p.frame = 0;
			p.phase = 112;
			smlayer_setActorFacing(0, 2, 26, 180);
		}
		break;
	case 4:
	case 5:
	case 6: {
		const bool ranch = _currentScene == 6;
		p.lean = clampTo(p.steer / 22, -7, 7);
		roadLeanPose();
		if (!(buttons & 1))
			break;
		// takeTurnOff makes the same queue test, but it is needed here too: without it _fearCount
		// would rise for a turn-off that is then refused.
		if (_branchSeen && !_switchQueued) {
			const int32 back = ranch ? 7 : 8;
			// With parameter 4 set, counts 0, 1 and 2 lead to fishfear.san and raise the count;
			// from 3 on, tomine.san is used. Both go to the same scene.
			if (readParam(4) != 0 && _fearCount <= 2) {
				_fearCount++;
				takeTurnOff(back, "fishfear.san");
			} else {
				takeTurnOff(back, "tomine.san");
			}
		}
		const int32 code3 = ranch ? _code323 : _code324;
		if (_exitSeenA) {
			// An exit is reported to the script through parameters 1 and 3, which must be written
			// before the video is ended.
			writeParam(1, _code322);
			writeParam(3, code3);
			finishVideo();
		}
		if (_exitSeenB) {
			writeParam(1, _code326);
			writeParam(3, code3);
			finishVideo();
		}
		break;
	}
	case 17:
		if (buttons & 1) {
			if (_exitSeenC) {
				writeParam(1, _code325);
				finishVideo();
			}
			if (_branchSeen)
				takeTurnOff(2, "mineexit.san");
		}
		if ((buttons & 2) && !_switchQueued)
			queueSceneSwitch(19, nullptr, "fishgog2.san", 64, 0, 0, 0);
		break;
	default:
		break;
	}
}

void Insane::roadLeanPose() {
	FighterRecord &p = _fighters[0];
	ActRecord &a = p.act[2];
	if (p.lean >= -7 && p.lean <= 7) {
		int32 i = p.lean + 7;
		// The facing is sent only when the pose changes; the position below is sent each frame
		// while the act has a room.
		if (a.state != kRoadPoseState[i]) {
			smlayer_setActorFacing(0, 2, kRoadPoseFacing[i], 180);
			a.state = kRoadPoseState[i];
		}
	}
	if (a.room)
		smlayer_putActor(0, 2, p.x + p.xOffset, p.y + p.yOffset, _sceneRoom);
}

// One step of the lean machine of act 1; setFrame is the fighter's frame setter.
void Insane::leanStep(int32 fighter) {
	FighterRecord &f = _fighters[fighter];
	ActRecord &a = f.act[1];
	auto F = [this, fighter](int32 n) {
		if (fighter == 0)
			smlayer_setPlayerFrame(0, n);
		else
			smlayer_setEnemyFrame(1, n);
	};
	auto show = [&](int32 state, int32 n) {
		// A changed weapon kind also forces the frame out again, even when the lean state is the
		// same. This relies on prevWeaponKind being updated after leanStep, not before.
		if (a.state != state || f.weaponKind != f.prevWeaponKind) {
			F(n);
			a.state = state;
		}
	};

	// The enemy's x follows the player's speed in enemyMove, so its own steering acts here: a
	// steer of 160 shifts it 5 pixels a frame while it leans.
	if (fighter == 1 && f.lean != 0)
		f.x += f.steer / 32;

	// The lean changes by at most one step a frame, and phase remembers the direction: 46 out to
	// the left, 48 back from it, 49 out to the right, 51 back from it. With steer 150 from
	// upright, lean runs 1, 2, 3 and holds there; once steer is 100 or less it runs 2, 1, 0. A
	// lean that has begun goes out to 3 before it can return, even if the steering is let go.
	switch (f.lean) {
	case -3:
		show(41, 6);
		if (f.steer >= -100) {
			F(7);
			a.state = 40;
			f.phase = 48;
			f.lean = -2;
		}
		break;
	case -2:
		show(40, 7);
		f.lean = f.phase == 48 ? -1 : -3;
		break;
	case -1:
		show(39, 8);
		f.lean = f.phase == 48 ? 0 : -2;
		break;
	case 0:
		show(1, 9);
		f.phase = 1;
		if (f.steer < -100) {
			F(8);
			a.state = 39;
			f.phase = 46;
			f.lean = -1;
		} else if (f.steer > 100) {
			F(10);
			a.state = 55;
			f.phase = 49;
			f.lean = 1;
		}
		break;
	case 1:
		show(55, 10);
		f.lean = f.phase == 51 ? 0 : 2;
		break;
	case 2:
		show(56, 11);
		f.lean = f.phase == 51 ? 1 : 3;
		break;
	case 3:
		show(57, 12);
		if (f.steer <= 100) {
			F(11);
			a.state = 56;
			f.phase = 51;
			f.lean = 2;
		}
		break;
	default:
		break;
	}
}

void Insane::playerLean(int32 buttons) {
	FighterRecord &p = _fighters[0];
	// Buttons come first because a weapon change alters weaponKind, which leanStep then compares
	// with the previous kind. The copies into prevWeaponKind and facing must stay last, or those
	// changes would go unnoticed.
	playerButtons(buttons);
	leanStep(0);
	if (p.facingWanted != p.facing)
		smlayer_setActorFacing(0, 1, p.facingWanted == 2 ? 28 : 27, 180);
	// An act with no room is still positioned, but in _parkRoom, where it is out of the scene.
	smlayer_putActor(0, 1, p.x + p.xOffset, p.y + p.yOffset, p.act[1].room ? _sceneRoom : _parkRoom);
	p.prevWeaponKind = p.weaponKind;
	p.facing = p.facingWanted;
}

void Insane::enemyLean(int32 buttons) {
	FighterRecord &e = _fighters[1];
	enemyButtons(buttons);
	leanStep(1);
	smlayer_putActor(1, 1, e.x, e.y + e.yOffset, e.act[1].room ? _sceneRoom : _parkRoom);
	e.prevWeaponKind = e.weaponKind;
}

void Insane::playerButtons(int32 buttons) {
	FighterRecord &p = _fighters[0];
	ActRecord &a = p.act[2];
	const bool boss = _currentEnemy == EN_BOSS;

	if ((buttons & 1) && !boss) {
		// The state and weapon are packed into one number, 119 states to a weapon: state 1 with
		// weapon 2 is asked as 239. The latch is set only when a strike starts, so a button held
		// during a forbidden state strikes as soon as the state allows it, and then once per
		// press.
		if (!_playerAttackLatched && p.weapon >= 0 && p.weapon < kWeapons &&
		    strikeAllowedState(a.state + p.weapon * 119)) {
			a.state = kPlayerStrikeStart[p.weapon];
			p.swinging = true;
			_playerAttackLatched = true;
		}
	} else {
		_playerAttackLatched = false;
	}

	if ((buttons & 2) && !boss) {
		if (!_playerWeaponSwitchLatched && switchAllowedState(a.state)) {
			// Weapons 0 to 4 first go through state 35, and the next weapon is not chosen here.
			// Weapons 5 to 7 skip that step and change at once. State 0 is set before the call
			// because switchPlayerWeapon sets the final state itself.
			if (p.weapon >= 0 && p.weapon <= 4) {
				a.state = 35;
				smlayer_setActorFacing(0, 2, 24, 180);
			} else if (p.weapon >= 5 && p.weapon <= 7) {
				a.state = 0;
				switchPlayerWeapon();
			}
			_playerWeaponSwitchLatched = true;
		}
	} else {
		_playerWeaponSwitchLatched = false;
	}
}

void Insane::enemyButtons(int32 buttons) {
	FighterRecord &e = _fighters[1];
	ActRecord &a = e.act[2];

	if ((buttons & 1) && !_fighters[0].lost) {
		if (!_enemyAttackLatched) {
			if (e.weapon >= 0 && e.weapon < kWeapons && strikeAllowedState(a.state + e.weapon * 119))
				a.state = kEnemyStrikeStart[e.weapon];
			// Set even when the strike was refused, unlike the player's latch: the enemy's handler
			// must release the button before it can try again.
			_enemyAttackLatched = true;
		}
	} else {
		_enemyAttackLatched = false;
	}

	if ((buttons & 2) && _currentEnemy != EN_BOSS) {
		// States 35 and 34 belong to a weapon change in progress, so a second change cannot start
		// inside it.
		if (!_enemyWeaponSwitchLatched && a.state != 34 && a.state != 35) {
			if (e.weapon >= 0 && e.weapon <= 4) {
				a.state = 35;
				smlayer_setActorFacing(1, 2, 24, 180);
			} else if (e.weapon >= 5 && e.weapon <= 7) {
				a.state = 0;
				switchEnemyWeapon();
			} else {
				switchEnemyWeapon();
			}
			_enemyWeaponSwitchLatched = true;
		}
	} else {
		_enemyWeaponSwitchLatched = false;
	}
}

// The next weapon the fighter holds after its current one; eight steps see every weapon once,
// so a fighter holding none keeps its weapon instead of searching for ever.
bool Insane::nextHeldWeapon(int32 fighter) {
	FighterRecord &f = _fighters[fighter];
	// A weapon outside 0..7 counts as -1, so the search starts at weapon 0. From weapon 5 the
	// order is 6, 7, 0 and on to 5 itself, so a fighter with a single weapon gets it again and the
	// result is still true.
	int32 from = f.weapon < 0 || f.weapon >= kWeapons ? -1 : f.weapon;
	for (int32 step = 1; step <= kWeapons; step++) {
		int32 w = (from + step) % kWeapons;
		if (f.inventory[w]) {
			f.weapon = w;
			return true;
		}
	}
	debugChannel(DEBUG_INSANE, "Fighter %d holds no weapon to change to", fighter);
	return false;
}

void Insane::switchPlayerWeapon() {
	FighterRecord &p = _fighters[0];
	if (!nextHeldWeapon(0))
		return;
	int32 param;
	switch (p.weapon) {
	case 0:
		param = 20;
		break;
	case 1:
		param = 24;
		break;
	case 2:
		param = 23;
		break;
	case 3:
		param = _currentEnemy == EN_CAVE ? 38 : 19;
		break;
	case 4:
		param = isPcDemo() ? 24 : 25;
		break;
	default:
		// Weapons 5, 6 and 7 share one costume and go straight to state 1, without the state 34
		// step of the others.
		smlayer_setActorCostume(0, 2, readParam(isPcDemo() ? 11 : 12));
		p.weaponKind = 2;
		p.act[2].state = 1;
		return;
	}
	smlayer_setActorCostume(0, 2, readParam(param));
	smlayer_setActorFacing(0, 2, 18, 180);
	p.weaponKind = 1;
	p.act[2].state = 34;
}

void Insane::switchEnemyWeapon() {
	FighterRecord &e = _fighters[1];
	if (!nextHeldWeapon(1))
		return;
	// The enemy has one act 2 costume for its weapons, taken from its record; the check keeps an
	// invalid _currentEnemy from indexing outside _enemies.
	const int32 costume = validEnemy() ? _enemies[_currentEnemy].act2Costume : 0;
	switch (e.weapon) {
	case 0:
	case 1:
	case 2:
	case 3:
	case 4:
		smlayer_setActorCostume(1, 2, readParam(costume));
		smlayer_setActorFacing(1, 2, 18, 180);
		e.weaponKind = 1;
		e.act[2].state = 34;
		break;
	case 5:
		e.weaponKind = 2;
		e.act[2].state = 1;
		break;
	case 6:
		smlayer_setActorCostume(1, 2, readParam(costume));
		e.weaponKind = 2;
		e.act[2].state = 1;
		break;
	default:
		// After a successful search only weapon 7 gets here. The pose gives it kind 2 and state 1,
		// or the cave enemy's own states.
		enemyWeaponPose();
		break;
	}
}

void Insane::weaponPose(int32 fighter) {
	FighterRecord &f = _fighters[fighter];
	ActRecord &a = f.act[2];
	a.animLean = -1000;
	// The cave enemy's pose does not depend on its weapon; _mineCue alone chooses between its two
	// states.
	if (fighter == 1 && _currentEnemy == EN_CAVE) {
		f.weaponKind = 2;
		a.state = _mineCue ? 99 : 98;
		return;
	}
	static const int32 kPoses[5] = {63, 64, 65, 66, 62};
	if (f.weapon >= 0 && f.weapon <= 4) {
		f.weaponKind = 1;
		a.state = kPoses[f.weapon];
	} else if (f.weapon >= 5 && f.weapon <= 7) {
		f.weaponKind = 2;
		a.state = 1;
	}
}

void Insane::playerWeaponPose() {
	weaponPose(0);
}

void Insane::enemyWeaponPose() {
	// Keeps the beaten state 36 that updateEnemy set from being replaced by a weapon pose.
	if (_fighters[1].lost)
		return;
	weaponPose(1);
}

// The prop row of the fighter's current line, or null when the indices leave the table.
Insane::PropRecord *Insane::propLine(int32 fighter) {
	int32 row = _propScene + _fighters[fighter].propStep;
	if (row < 0 || row >= kProps)
		return nullptr;
	return &_propTable[row];
}

void Insane::talk(int32 fighter) {
	FighterRecord &f = _fighters[fighter];
	ActRecord &a = f.act[3];
	const bool enemy = fighter == 1;
	auto face = [this, fighter](int32 n) { smlayer_setActorFacing(fighter, 3, n, 180); };

	// A spoken line runs 117, 69, 70, 72, back to 70, then 118, 71 and 1. The hurt head runs 52,
	// 53, 54 and cuts off any line being spoken. The waits test a.frame above 1 so that each
	// facing is shown before the next one is sent.
	switch (a.state) {
	case 1:
		f.inPropScene = 0;
		break;
	case 54:
		if (enemy)
			f.inPropScene = 0;
		break;
	case 52:
		if (f.propSound && smlayer_soundPlaying(f.propSound))
			smlayer_stopSound(f.propSound);
		// A hurt fighter ends the whole prop sequence, not just its own line, and is released from
		// standing still.
		if (_propScene != 0)
			shutCurrentScene();
		f.propSound = 0;
		f.held = false;
		f.inPropScene = 0;
		face(15);
		a.state = 53;
		break;
	case 53:
		if (enemy)
			f.inPropScene = 0;
		if (a.frame > 1) {
			face(16);
			a.state = 54;
		}
		break;
	case 117:
		if (enemy)
			f.inPropScene = 1;
		else
			resetPlayerCostumes();
		face(13);
		a.state = 69;
		break;
	case 69:
		if (a.frame > 1)
			a.state = 70;
		break;
	case 70: {
		// Step 0 means there is nothing to say, so the head closes through 118. A step set by the
		// time state 70 is reached again makes it speak on without closing.
		PropRecord *line = f.propStep != 0 ? propLine(fighter) : nullptr;
		if (line) {
			face(4);
			// A voice that does not start leaves 0 here, which makes state 72 time the line by the
			// row's counter instead of by the sound.
			f.propSound = smlayer_playVoice(line->sound) ? line->sound : 0;
			a.state = 72;
		} else {
			a.state = 118;
		}
		break;
	}
	case 72:
		if (f.propSound) {
			if (smlayer_soundPlaying(f.propSound))
				break;
			face(5);
			a.state = 70;
			f.propStep = 0;
		} else {
			PropRecord *line = propLine(fighter);
			// A row outside the table ends the line at once, so the head cannot stay stuck in
			// state 72.
			if (!line || line->counter >= line->maxCounter) {
				face(5);
				a.state = 70;
				f.propStep = 0;
				f.propSound = 0;
			}
		}
		break;
	case 118:
		face(14);
		a.state = 71;
		break;
	case 71:
		f.inPropScene = 0;
		if (a.frame > 1)
			a.state = 1;
		break;
	default:
		break;
	}
}

void Insane::playerTalk() {
	talk(0);
}

void Insane::enemyTalk() {
	talk(1);
}

void Insane::leanPose(int32 fighter) {
	FighterRecord &f = _fighters[fighter];
	ActRecord &a = f.act[0];
	if (f.lean >= -3 && f.lean <= 3) {
		int32 i = f.lean + 3;
		// Act 0 follows the lean that leanStep chose this frame; the facing is sent again only
		// when the pose differs, while the position goes out every frame.
		if (a.state != kLeanPoseState[i]) {
			smlayer_setActorFacing(fighter, 0, kLeanPoseFacing[i], 180);
			a.state = kLeanPoseState[i];
		}
	}
	smlayer_putActor(fighter, 0, f.x + f.xOffset, f.y + f.yOffset, a.room ? _sceneRoom : _parkRoom);
}

void Insane::playerLeanPose() {
	leanPose(0);
}

void Insane::enemyLeanPose() {
	leanPose(1);
}

} // End of namespace Scumm
