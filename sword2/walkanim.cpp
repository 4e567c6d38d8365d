// Broken Sword 2: the walk animation of a mega built from the router's modules: turns on the
// spot, slow-in, whole steps scaled by depth, walking turns at bends, slow-out and the final
// standing frame; and a walk cut short after the current step.
#include "sword2/router.h"

#include "common/debug.h"
#include "common/util.h"
#include "sword2/defs.h"
#include "sword2/logic.h"
#include "sword2/protocol.h"
#include "sword2/sword2.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace Sword2 {

namespace {

// Turns a route of modules into a list of WalkData entries, each a frame with its position and
// direction. readWalkData comes first, as it works out the frame numbers and step lengths the rest
// depends on. Both animators then append through addEntry, sharing _stepCount (entries so far),
// _lastCount (where the current module's entries begin) and _moduleX and _moduleY (the position
// reached). The slidy one shifts its frames to meet the module points; the solid one keeps whole
// steps and is refused if its way is blocked. cutWalkShort later rewrites the tail of a finished
// walk.
const uint16 kEndOfWalk = 512;
const uint8 kEndStep = 99;
const int32 kMaxFrameMove = 4096;
const int32 kMaxSlowFrames = 255;
// The three end entries need their places in the buffer.
const int32 kWalkEntriesForFrames = Router::kWalkSlotEntries - 3;

} // End of anonymous namespace

bool Router::readWalkData(byte *ob_walkdata) {
	_walkData.read(ob_walkdata);
	const int32 n = _walkData.nWalkFrames;
	if (n < 2 || n > kMaxFramesPerCycle)
		return false;
	// A direction's cycle holds two steps, one for each leading leg. With n = 12 a step is 6
	// frames, the eight directions take 96, and direction 3 starts at frame 36.
	_framesPerStep = n / 2;
	_framesPerChar = 8 * n;
	// No walk moves further than a screen in one frame; such a record is damaged, and its
	// sums and the route's products would overflow.
	for (int i = 0; i < 8 * n; i++)
		if (_walkData.dx[i] < -kMaxFrameMove || _walkData.dx[i] > kMaxFrameMove || _walkData.dy[i] < -kMaxFrameMove ||
		    _walkData.dy[i] > kMaxFrameMove)
			return false;

	// Sums the first half of each cycle, which is the unscaled length of one step.
	for (int d = 0; d < 8; d++) {
		int32 sx = 0, sy = 0;
		for (int i = 0; i < _framesPerStep; i++) {
			sx += _walkData.dx[d * n + i];
			sy += _walkData.dy[d * n + i];
		}
		_stepDx[d] = sx;
		_stepDy[d] = sy;
	}
	_diagStepX = _stepDx[3];
	_diagStepY = _stepDy[3];
	// The router divides by these: a direction that does not move gives no walk.
	for (int d : {1, 2, 3, 5, 6, 7})
		if (!_stepDx[d])
			return false;
	// Directions 2 and 6 are left out here because they run level and may have no y; 0 and 4 are
	// upright and may have no x in the test above.
	for (int d : {0, 1, 3, 4, 5, 7})
		if (!_stepDy[d])
			return false;

	// Frame numbers are 16 bits: counts past a few hundred frames are a damaged record, and
	// their sums and products would overflow.
	if (_walkData.usingSlowOutFrames < 0 || _walkData.usingSlowOutFrames > kMaxSlowFrames)
		return false;
	if (_walkData.usingSlowInFrames)
		for (int d = 0; d < 8; d++)
			if (_walkData.nSlowInFrames[d] < 0 || _walkData.nSlowInFrames[d] > kMaxSlowFrames)
				return false;

	// Frame numbers follow the order of the sets in the animation, and a missing set takes up no
	// numbers. With n = 12 and both turn sets, standing frames start at 96, standing turns at 104
	// and 112, walking turns at 120 and 216, and slow-in at 312.
	int32 next = _framesPerChar + 8;
	_firstStandFrame = _framesPerChar;
	if (_walkData.usingStandingTurnFrames) {
		_firstStandingTurnLeftFrame = next;
		next += 8;
		_firstStandingTurnRightFrame = next;
		next += 8;
	} else {
		// Standing frames stand in for the turn frames, so base plus direction is still a valid
		// frame.
		_firstStandingTurnLeftFrame = _firstStandFrame;
		_firstStandingTurnRightFrame = _firstStandFrame;
	}
	if (_walkData.usingWalkingTurnFrames) {
		_firstWalkingTurnLeftFrame = next;
		next += _framesPerChar;
		_firstWalkingTurnRightFrame = next;
		next += _framesPerChar;
	} else {
		// Zero means no walking turns; the animators and cutWalkShort test for it.
		_firstWalkingTurnLeftFrame = 0;
		_firstWalkingTurnRightFrame = 0;
	}
	if (_walkData.usingSlowInFrames) {
		for (int d = 0; d < 8; d++) {
			_firstSlowInFrame[d] = next;
			next += _walkData.nSlowInFrames[d];
		}
	}
	if (_walkData.usingSlowOutFrames)
		_firstSlowOutFrame = next;
	_numberOfSlowOutFrames = _walkData.usingSlowOutFrames;
	return true;
}

bool Router::addEntry(WalkData *walkAnim, int32 frame, int32 step, int32 dir) {
	if (_stepCount >= kWalkEntriesForFrames) {
		// The flag is needed because addSlowInFrames returns 0 both when the buffer is full and
		// when there is no slow-in to add.
		_walkOverflow = 1;
		return false;
	}
	WalkData &w = walkAnim[_stepCount++];
	w.frame = (uint16)frame;
	w.step = (uint8)step;
	w.dir = (uint8)dir;
	w.x = (int16)_moduleX;
	w.y = (int16)_moduleY;
	return true;
}

// Goes the shorter way round, and a half turn goes right: 7 to 1 is a difference of 2 and passes
// through 0, while 1 to 7 is 6 and goes left. dir ends equal to to. The two must differ on entry,
// or the loop would make a full circle.
bool Router::turnOnTheSpot(WalkData *walkAnim, int32 &dir, int32 to) {
	const int32 turnDir = ((to - dir) & 7) >= 1 && ((to - dir) & 7) <= 4 ? 1 : -1;
	const int32 base = turnDir == 1 ? _firstStandingTurnRightFrame : _firstStandingTurnLeftFrame;
	// With turn frames, the turn opens on one for the old direction before dir changes.
	if (_walkData.usingStandingTurnFrames && !addEntry(walkAnim, dir + base, 0, dir))
		return false;
	do {
		dir = (dir + turnDir) & 7;
		if (!addEntry(walkAnim, dir + base, 0, dir))
			return false;
	} while (dir != to);
	return true;
}

int32 Router::addSlowInFrames(WalkData *walkAnim) {
	if (!_walkData.usingSlowInFrames || _modularPath[1].num <= 0)
		return 0;
	for (int32 i = 0; i < _walkData.nSlowInFrames[_currentDir & 7]; i++)
		if (!addEntry(walkAnim, _firstSlowInFrame[_currentDir & 7] + i, 0, _currentDir))
			return 0;
	return 1;
}

bool Router::addSlowOutFrames(WalkData *walkAnim) {
	if (!_numberOfSlowOutFrames || _lastCount < _framesPerStep)
		return true;
	// The last whole step is redrawn as slow-out, with its positions kept.
	const int32 slowOutFrameNo = _lastCount - _framesPerStep;
	debug(5, "SLOW OUT: slowOutFrameNo(%d) = _lastCount(%d) - _framesPerStep(%d)", slowOutFrameNo, _lastCount,
	      _framesPerStep);
	for (int32 i = slowOutFrameNo; i < _lastCount; i++) {
		const int32 f = walkAnim[i].frame;
		// Slow-out frames are stored _numberOfSlowOutFrames to a step. With 6 frames a step and 8
		// of slow-out, walk frame 20 is frame 2 of step 3 and becomes first + 20 + 3 * 2, which is
		// first + 3 * 8 + 2.
		walkAnim[i].frame = (uint16)(f + _firstSlowOutFrame + (f / _framesPerStep) * (_numberOfSlowOutFrames - _framesPerStep));
		walkAnim[i].step = 0;
		debug(5, "walkAnim[%d].frame = %d", i, walkAnim[i].frame);
	}
	// Frames beyond a step's length follow on the spot: 8 against 6 adds two entries at the last
	// position.
	for (int32 i = _framesPerStep; i < _numberOfSlowOutFrames; i++) {
		if (_stepCount >= kWalkEntriesForFrames)
			return false;
		walkAnim[_stepCount] = walkAnim[_stepCount - 1];
		walkAnim[_stepCount].frame++;
		walkAnim[_stepCount].step = 0;
		debug(5, "EXTRA FRAMES: walkAnim[%d].frame = %d", _stepCount, walkAnim[_stepCount].frame);
		_stepCount++;
	}
	return true;
}

// Besides printing, this writes the entries that end the walk. They go into the three places
// addEntry keeps free, and _stepCount is not moved, so it stays the index of the first of them.
void Router::printWalk(WalkData *walkAnim) {
	// The end entries: frame 512, step 99.
	for (int i = 0; i < 3; i++) {
		WalkData &w = walkAnim[_stepCount + i];
		w.frame = kEndOfWalk;
		w.step = kEndStep;
		w.x = (int16)_moduleX;
		w.y = (int16)_moduleY;
		w.dir = (uint8)(_currentDir & 7);
	}
	debug(5, "THE WALKDATA:");
	for (int i = 0; i <= _stepCount; i++)
		debug(5, "walkAnim[%d].frame=%d", i, walkAnim[i].frame);
	debug(5, "routeFinder RouteSize is %d", _stepCount);
}

// Returns 1 with a finished walk, or 0 when the buffer fills up or the path has no end module.
int32 Router::slidyWalkAnimator(WalkData *walkAnim) {
	_walkOverflow = 0;
	int32 lastDir = _modularPath[0].dir & 7;
	_currentDir = _modularPath[1].dir;
	if (_currentDir == kDirAny)
		_currentDir = lastDir;
	_currentDir &= 7;
	_moduleX = _startX;
	_moduleY = _startY;
	_stepCount = 0;

	debug(5, "SLIDY: STARTING THE WALK");
	if (!addEntry(walkAnim, lastDir + _framesPerChar, 0, lastDir))
		return 0;
	debug(5, "SLIDY: TURNING TO START THE WALK");
	if (_currentDir != lastDir) {
		if (!turnOnTheSpot(walkAnim, lastDir, _currentDir))
			return 0;
		// The turn's last entry already faces the walking direction, so it is dropped and the
		// first walking frame takes its place.
		_stepCount--;
	}
	addSlowInFrames(walkAnim);
	if (_walkOverflow)
		return 0;

	debug(5, "SLIDY: THE WALK");
	// An offset into a direction's cycle: 0 picks its first step and _framesPerStep its second. It
	// flips after each step so that the legs alternate.
	int32 left = _walkData.leadingLeg[_currentDir] == 0 ? 0 : _framesPerStep;
	int32 lastRealDir = _currentDir;
	_lastCount = _stepCount;
	// 99 stands for no direction walked yet.
	_currentDir = 99;
	lastDir = 99;
	int32 p = 0;
	// Positions carry 16 fraction bits, so the small scaled moves do not lose their remainders
	// from frame to frame.
	int64 moduleX16 = (int64)_moduleX * 65536, moduleY16 = (int64)_moduleY * 65536;

	do {
		while (p < kRouteSize && _modularPath[p].num == 0) {
			// Passes finished modules, remembering the old direction for the walking turn and
			// where the next module's entries begin.
			p++;
			if (_currentDir != 99)
				lastRealDir = _currentDir;
			lastDir = _currentDir;
			_lastCount = _stepCount;
		}
		if (p >= kRouteSize)
			return 0;
		_currentDir = _modularPath[p].dir;
		if (_currentDir >= 8)
			break;

		// One step.
		int32 frame = left + _currentDir * 2 * _framesPerStep;
		left = left ? 0 : _framesPerStep;
		// Taken once a step, from the y where it starts, so a step keeps one size. 65536 is full
		// size: at 32768 a dx of 8 moves 4 pixels.
		const int64 scale = (int64)_scaleA * _moduleY + _scaleB;
		for (int32 k = 0; k < _framesPerStep; k++) {
			moduleX16 += _walkData.dx[frame] * scale;
			moduleY16 += _walkData.dy[frame] * scale;
			_moduleX = (int32)(moduleX16 >> 16);
			_moduleY = (int32)(moduleY16 >> 16);
			if (!addEntry(walkAnim, frame, k, _currentDir))
				return 0;
			frame++;
		}

		PathModule &module = _modularPath[p];
		// A negative product means that the point now lies behind the step's direction. At x 204
		// with the point at 200 and a step of +40, -4 * 40 is negative. If steps never got there,
		// the full buffer would end the loop.
		if ((int64)(module.x - _moduleX) * _stepDx[_currentDir] < 0 ||
		    (int64)(module.y - _moduleY) * _stepDy[_currentDir] < 0) {
			// Past the module's point: spread the error over its frames.
			module.num = 0;
			int32 frames = _stepCount - _lastCount;
			int32 errorX = module.x - walkAnim[_stepCount - 1].x;
			int32 errorY = module.y - walkAnim[_stepCount - 1].y;
			if (frames > _framesPerStep && _stepCount >= 7) {
				// Compares with the entry six frames before the last, which ends the previous step
				// when a step has 6 frames. The new step is dropped if that error was under a
				// third of the present one: 10 against 40 drops it, 15 keeps it.
				const int32 lastErrorX = module.x - walkAnim[_stepCount - 7].x;
				const int32 lastErrorY = module.y - walkAnim[_stepCount - 7].y;
				const bool closer = _stepDx[_currentDir] == 0 ? 3 * abs(lastErrorY) < abs(errorY)
				                                             : 3 * abs(lastErrorX) < abs(errorX);
				if (closer) {
					_stepCount -= _framesPerStep;
					// The dropped step's leg has to lead again, so the flip is undone.
					left = left ? 0 : _framesPerStep;
				}
			}
			errorX = module.x - walkAnim[_stepCount - 1].x;
			errorY = module.y - walkAnim[_stepCount - 1].y;
			if (errorX) {
				frames = _stepCount - _lastCount;
				// The shift grows evenly, so the last frame lands exactly on the point. An error
				// of 6 over 12 frames moves the sixth by 3 and the twelfth by 6.
				for (int32 i = 1; i <= frames; i++)
					walkAnim[_lastCount + i - 1].x = (int16)(walkAnim[_lastCount + i - 1].x + (i * errorX) / frames);
			}
			if (errorY) {
				frames = _stepCount - _lastCount;
				for (int32 i = 1; i <= frames; i++)
					walkAnim[_lastCount + i - 1].y = (int16)(walkAnim[_lastCount + i - 1].y + (i * errorY) / frames);
			}
			frames = _stepCount - _lastCount;
			if (frames < _framesPerStep)
				_currentDir = 99;
			if (_currentDir != 99)
				lastRealDir = _currentDir;
			if (lastDir != 99 && _currentDir != 99 && _walkData.usingWalkingTurnFrames) {
				// Bends of one or two eighths get turn frames, and the other values cover the wrap
				// from 7 to 0: going from 7 to 0 gives -7, a right turn. The frames changed are
				// the last step before the bend. Turn sets are laid out like the walk frames, so
				// adding the base is enough.
				const int32 d = _currentDir - lastDir;
				int32 base = 0;
				if (d == -1 || d == 7 || d == -2 || d == 6)
					base = _firstWalkingTurnLeftFrame;
				else if (d == -7 || d == 1 || d == -6 || d == 2)
					base = _firstWalkingTurnRightFrame;
				if (base)
					for (int32 i = MAX(0, _lastCount - _framesPerStep); i < _lastCount; i++)
						walkAnim[i].frame = (uint16)(walkAnim[i].frame + base);
				lastDir = _currentDir;
			}
			_lastCount = _stepCount;
			// The next module starts from the corrected place, so neither the overshoot nor its
			// fraction is carried on.
			_moduleX = walkAnim[_stepCount - 1].x;
			_moduleY = walkAnim[_stepCount - 1].y;
			moduleX16 = (int64)_moduleX * 65536;
			moduleY16 = (int64)_moduleY * 65536;
		}
	} while (_modularPath[p].dir < 8);

	if (!addSlowOutFrames(walkAnim))
		return 0;

	if (_targetDir == kDirAny) {
		// With no direction asked for, the mega ends facing the way it last walked.
		_targetDir = lastRealDir;
		if (!addEntry(walkAnim, lastRealDir + _firstStandFrame, 0, lastRealDir))
			return 0;
	}
	if (_targetDir != lastRealDir) {
		if (!turnOnTheSpot(walkAnim, lastRealDir, _targetDir & 7))
			return 0;
		// The turn's last entry becomes the standing frame, so the walk does not end on a turn
		// frame.
		walkAnim[_stepCount - 1].frame = (uint16)(_targetDir + _firstStandFrame);
	} else if (!addEntry(walkAnim, lastRealDir + _firstStandFrame, 0, lastRealDir)) {
		return 0;
	}
	_currentDir = _targetDir;
	printWalk(walkAnim);
	return 1;
}

// Returns the index of the path's end module, or 0 when there is no usable walk. The path's points
// are moved to where the whole steps really end.
int32 Router::solidWalkAnimator(WalkData *walkAnim) {
	_walkOverflow = 0;
	int32 lastDir = _modularPath[0].dir & 7;
	_currentDir = _modularPath[1].dir & 7;
	_moduleX = _startX;
	_moduleY = _startY;
	_stepCount = 0;

	debug(5, "SOLID: STARTING THE WALK");
	if (!addEntry(walkAnim, lastDir + _framesPerChar, 0, lastDir))
		return 0;
	debug(5, "SOLID: TURNING TO START THE WALK");
	if (_currentDir != lastDir) {
		if (!turnOnTheSpot(walkAnim, lastDir, _currentDir))
			return 0;
		_stepCount--;
	}
	bool slowStart = addSlowInFrames(walkAnim) != 0;
	if (_walkOverflow)
		return 0;

	debug(5, "SOLID: THE WALK");
	int32 left = _walkData.leadingLeg[_currentDir] == 0 ? 0 : _framesPerStep;
	_lastCount = _stepCount;
	int32 lastRealDir = 99;
	_currentDir = 99;
	int32 lastWalked = _modularPath[1].dir & 7;
	int64 moduleX16 = (int64)_moduleX * 65536, moduleY16 = (int64)_moduleY * 65536;

	// Module 0 supplies just the start point and the first facing, so walking begins with module
	// 1.
	int32 p = 1;
	for (; p < kRouteSize && _modularPath[p].dir < 8; p++) {
		PathModule &module = _modularPath[p];
		while (module.num > 0) {
			_currentDir = module.dir;
			lastWalked = _currentDir;
			int32 frame = left + _currentDir * 2 * _framesPerStep;
			left = left ? 0 : _framesPerStep;
			const int64 scale = (int64)_scaleA * _moduleY + _scaleB;
			for (int32 k = 0; k < _framesPerStep; k++) {
				moduleX16 += _walkData.dx[frame] * scale;
				moduleY16 += _walkData.dy[frame] * scale;
				_moduleX = (int32)(moduleX16 >> 16);
				_moduleY = (int32)(moduleY16 >> 16);
				if (!addEntry(walkAnim, frame, k, _currentDir))
					return 0;
				frame++;
			}
			if ((int64)(module.x - _moduleX) * _stepDx[_currentDir] < 0 ||
			    (int64)(module.y - _moduleY) * _stepDy[_currentDir] < 0) {
				// A solid walk takes only whole steps: the one that passed goes.
				module.num = 0;
				// Takes back the step that went past: its entries, its leg and its movement. The
				// position comes from the last entry that is left.
				_stepCount -= _framesPerStep;
				left = left ? 0 : _framesPerStep;
				_moduleX = walkAnim[_stepCount - 1].x;
				_moduleY = walkAnim[_stepCount - 1].y;
				moduleX16 = (int64)_moduleX * 65536;
				moduleY16 = (int64)_moduleY * 65536;
				// Later checks then test the line really walked, and not the one the route had
				// planned.
				module.x = _moduleX;
				module.y = _moduleY;
				// Not one whole step fitted into this module. Its slow-in goes as well, since it
				// would lead into a walk that does not happen, and 99 keeps the module out of the
				// walking turns.
				if (_stepCount - _lastCount < _framesPerStep) {
					if (slowStart) {
						const int32 n = MIN(_walkData.nSlowInFrames[_currentDir & 7], _lastCount);
						_stepCount -= n;
						_lastCount -= n;
						slowStart = false;
					}
					_currentDir = 99;
				}
				if (lastRealDir != 99 && _currentDir != 99 && _walkData.usingWalkingTurnFrames) {
					const int32 d = _currentDir - lastRealDir;
					int32 base = 0;
					if (d == -1 || d == 7 || d == -2 || d == 6)
						base = _firstWalkingTurnLeftFrame;
					else if (d == -7 || d == 1 || d == -6 || d == 2)
						base = _firstWalkingTurnRightFrame;
					if (base)
						for (int32 i = MAX(0, _lastCount - _framesPerStep); i < _lastCount; i++)
							walkAnim[i].frame = (uint16)(walkAnim[i].frame + base);
				}
				_lastCount = _stepCount;
			}
		}
		lastRealDir = _currentDir;
		// The slow-in belongs to the first module, so later ones must not remove it.
		slowStart = false;
	}
	if (p >= kRouteSize)
		return 0;

	if (!addSlowOutFrames(walkAnim))
		return 0;
	if (!addEntry(walkAnim, _framesPerChar + lastWalked, 0, lastWalked))
		return 0;
	_currentDir = lastWalked;
	printWalk(walkAnim);

	// The walk is used only when its straight lines between the module points are clear
	// and it does not end on a bar.
	for (int32 i = 0; i < p; i++)
		if (!checkSegment(_modularPath[i].x, _modularPath[i].y, _modularPath[i + 1].x, _modularPath[i + 1].y))
			return 0;
	_targetDir = lastWalked;
	if (targetOnBar(_moduleX, _moduleY)) {
		debug(5, "Solid walk target was on a line %d %d", (int)_moduleX, (int)_moduleY);
		return 0;
	}
	return p;
}

// Starts at the mega's place in the walk and overwrites what follows. It needs an index of at
// least 1, since the entry before it may be copied, and stops early enough to leave room for the
// end entry.
void Router::cutWalkShort(byte *ob_mega, byte *ob_walkdata) {
	debug(5, "EARLY SLOW-OUT");
	if (!readWalkData(ob_walkdata))
		return;
	debug(5, "********************************");
	debug(5, "_framesPerStep = %d", _framesPerStep);
	debug(5, "_numberOfSlowOutFrames = %d", _numberOfSlowOutFrames);
	debug(5, "_firstWalkingTurnLeftFrame = %d", _firstWalkingTurnLeftFrame);
	debug(5, "_firstWalkingTurnRightFrame = %d", _firstWalkingTurnRightFrame);
	debug(5, "_firstSlowOutFrame = %d", _firstSlowOutFrame);
	debug(5, "********************************");

	WalkData *walkAnim = getRouteSlot();
	const MegaRecord mega(ob_mega);
	int32 i = mega.getWalkPc();
	// The rest of the walk is rewritten in its own buffer, which has its end.
	const int32 last = kWalkSlotEntries - 1;
	if (!walkAnim || i < 1 || i >= last)
		return;

	if (_walkData.usingSlowOutFrames) {
		do {
			debug(5, "STEP NUMBER: walkAnim[%d].step = %d", i, walkAnim[i].step);
			debug(5, "ORIGINAL FRAME: walkAnim[%d].frame = %d", i, walkAnim[i].frame);
			int32 f = walkAnim[i].frame;
			// Turn frames are first mapped back to walk frames. Right turns are numbered above
			// left ones and so have to be tested first: with bases 120 and 216, frame 230 becomes
			// 14.
			if (_firstWalkingTurnRightFrame && f >= _firstWalkingTurnRightFrame) {
				f -= _firstWalkingTurnRightFrame;
				debug(5, "MAPPED TO WALK: walkAnim[%d].frame = %d  (walking turn-right frame --> walk frame)", i, f);
			} else if (_firstWalkingTurnLeftFrame && f >= _firstWalkingTurnLeftFrame) {
				f -= _firstWalkingTurnLeftFrame;
				debug(5, "MAPPED TO WALK: walkAnim[%d].frame = %d  (walking turn-left frame --> walk frame)", i, f);
			}
			// Keeps the place within the step: with 6 frames a step and 8 of slow-out, frame 20
			// becomes first + 3 * 8 + 2. The loop runs on until an entry with step 0, where the
			// next step begins, or the end of the walk.
			walkAnim[i].frame = (uint16)(_firstSlowOutFrame + (f / _framesPerStep) * _numberOfSlowOutFrames + f % _framesPerStep);
			walkAnim[i].step = 0;
			debug(5, "SLOW-OUT FRAME: walkAnim[%d].frame = %d", i, walkAnim[i].frame);
			i++;
		} while (i < last && walkAnim[i].step > 0 && walkAnim[i].step != kEndStep);
		for (int32 n = _framesPerStep; n < _numberOfSlowOutFrames && i < last; n++) {
			walkAnim[i] = walkAnim[i - 1];
			walkAnim[i].frame++;
			walkAnim[i].step = 0;
			debug(5, "EXTRA FRAME: walkAnim[%d].frame = %d", i, walkAnim[i].frame);
			i++;
		}
	} else {
		// Without slow-out frames the mega stops dead, on one standing frame at the previous
		// entry's place and direction.
		walkAnim[i] = walkAnim[i - 1];
		walkAnim[i].frame = (uint16)(_firstStandFrame + walkAnim[i - 1].dir);
		walkAnim[i].step = 0;
		i++;
	}
	// Placed right after the new tail, this hides whatever remains of the old walk behind it.
	walkAnim[i].frame = kEndOfWalk;
	walkAnim[i].step = kEndStep;
}

} // End of namespace Sword2
