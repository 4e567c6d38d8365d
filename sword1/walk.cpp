// Broken Sword 1: walk data from a route: the module paths, and the slidy and solid walks with
// their turns, starts and stops, one entry per animation frame.
#include "sword1/router.h"

#include "common/util.h"
#include "sword1/sworddefs.h"

namespace Sword1 {

namespace {

// The second character with turning frames of its own.
const uint32 kTurningMegaId = 0x810000;

// The player's frames for starting to walk right and left, the raise of the last step
// before a turn, and the stops after a walk right or left.
const int32 kPlayerStartRight = 296;
const int32 kPlayerStartLeft = 299;
const int32 kRaiseAnticlockwise = 104;
// The raises are added to the frame numbers of a finished step: frame 12 becomes 116 before an
// anticlockwise turn and 212 before a clockwise one.
const int32 kRaiseClockwise = 200;

// A step walked in direction dir that began with firstFrame has raise added to all its frames, and
// the frame after is appended.
struct PlayerStop {
	int32 dir, firstFrame, raise, after;
};
// The first frames fit steps of six frames: 24 and 30 are the two feet of direction 2, 72 and 78
// those of direction 6. In the first row frames 24-29 become 302-307, and 308 follows.
const PlayerStop kPlayerStops[] = {{2, 24, 278, 308}, {2, 30, 279, 315}, {6, 72, 244, 322}, {6, 78, 245, 329}};

// 16.16 positions far past any room keep the sums in range whatever the moves say.
const int64 kAccLimit = (int64)1 << 46;

// The limit of 2^46 shifted down by 16 is 2^30, so the whole part of a clamped position fits an
// int32.
int64 clampAcc(int64 v) {
	return v > kAccLimit ? kAccLimit : (v < -kAccLimit ? -kAccLimit : v);
}

int64 absValue64(int64 v) {
	return v < 0 ? -v : v;
}

// Zero on either side is not opposite: an axis without movement can't end a leg, and neither can
// landing exactly on the point.
bool oppositeSigns(int64 a, int64 b) {
	return (a < 0 && b > 0) || (a > 0 && b < 0);
}

} // End of anonymous namespace

// The scale is linear in y and 16.16 fixed point: 65536 moves a character by the plain table
// values, 32768 by half of them.
int64 Router::scaleAt(int32 y) const {
	const int64 scale = (int64)_scaleA * y + _scaleB;
	return scale > INT32_MAX ? INT32_MAX : (scale < -INT32_MAX ? -INT32_MAX : scale);
}

// Both axes must be far enough from the last kept point. Shift 16 asks for a whole module and 19
// for an eighth: a module of 40 pixels at scale 65536 needs 40 or 5.
bool Router::keepModule(const PathPoint &p, const PathPoint &last, int shift) const {
	const int64 scale = scaleAt(p.y);
	const int64 stepX = absValue64((int64)_modX[p.dir & 7] * scale) >> shift;
	const int64 stepY = absValue64((int64)_modY[p.dir & 7] * scale) >> shift;
	return absValue64((int64)p.x - last.x) >= stepX && absValue64((int64)p.y - last.y) >= stepY;
}

// The distance is taken from the last point kept, not the last one looked at, so short moves add
// up until one is kept. The num 1 marks a leg still to be walked; the animators set it to 0 once
// it is done.
int32 Router::keepModules(int shift) {
	const PathPoint &start = _smoothPath[0];
	_modularPath[0] = {start.x, start.y, start.dir, 0};
	int32 m = 1;
	const PathPoint *last = &start;
	for (int32 p = 1; p < _smoothLength; p++)
		if (keepModule(_smoothPath[p], *last, shift)) {
			last = &_smoothPath[p];
			_modularPath[m++] = {last->x, last->y, last->dir, 1};
		}
	return m;
}

bool Router::SlidyModules() {
	int32 m = keepModules(19);
	if (m + 2 > kMaxPathPoints)
		return false;
	const PathPoint &final = _smoothPath[_smoothLength - 1];
	// The last kept point moves onto the true end of the route. When only the start was kept there
	// is no leg, and the entry added next makes the walk a mere turn.
	if (m > 1) {
		_modularPath[m - 1].x = final.x;
		_modularPath[m - 1].y = final.y;
	}
	_modularPath[m++] = {final.x, final.y, _targetDir, 0};
	_modularPath[m] = {final.x, final.y, kNoDirection, kEndOfPath};
	return true;
}

bool Router::SolidModules() {
	const PathPoint &start = _smoothPath[0];
	int32 m = keepModules(16);
	// beginWalk reads entry 1, so a route too short for one module gets a second entry with num 0,
	// which is never walked.
	if (m == 1)
		_modularPath[m++] = {start.x, start.y, start.dir, 0};
	if (m + 1 > kMaxPathPoints)
		return false;
	const PathPoint &final = _smoothPath[_smoothLength - 1];
	_modularPath[m - 1].x = final.x;
	_modularPath[m - 1].y = final.y;
	_modularPath[m] = {final.x, final.y, kNoDirection, kEndOfPath};
	return true;
}

// A full route drops the frame and sets _walkFull, so callers must test that flag before they
// treat the last entry as the one they just added.
void Router::addFrame(int32 frame, int32 x, int32 y, int32 step, int32 dir) {
	// Three entries stay for the end of the walk.
	if (_walkCount >= kRouteEntries - 3) {
		_walkFull = true;
		return;
	}
	_walk[_walkCount++] = {frame, x, y, step, dir};
}

void Router::writeEndEntries() {
	for (int i = 0; i < 3; i++)
		_walk[_walkCount++] = {kWalkEnd, 0, 0, 0, 0};
}

void Router::turnOnSpot(int32 from, int32 to, int32 x, int32 y) {
	if (from < 0 || from > 7 || to < 0 || to > 7 || from == to)
		return;
	// The shorter way round is taken, and a half turn goes right. From 7 to 1 the difference is 2,
	// so the turn passes 0; from 1 to 6 it is 5, so the turn goes back through 0 and 7.
	const int32 turn = ((to - from) & 7) <= 4 ? 1 : -1;
	const int32 base = turn > 0 ? _turnFramesRight : _turnFramesLeft;
	if (_megaId == kPlayerId || _megaId == kTurningMegaId)
		addFrame(base + from, x, y, 0, from);
	for (int32 dir = from; dir != to && !_walkFull;) {
		dir = (dir + turn) & 7;
		addFrame(base + dir, x, y, 0, dir);
	}
}

bool Router::takeStep(int32 dir) {
	// Each direction has two steps of frames, one for each foot. With six frames a step, direction
	// 2 starts at 24, or at 30 for the other foot.
	const int32 first = (_otherFoot ? _framesPerStep : 0) + _framesPerStep * 2 * dir;
	switchFoot();
	// The scale is taken once, at the y where the step begins, and holds for all its frames.
	const int64 scale = scaleAt((int32)(_accY >> 16));
	for (int32 i = 0; i < _framesPerStep; i++) {
		const int32 frame = first + i;
		_accX = clampAcc(_accX + (int64)_dx[frame] * scale);
		_accY = clampAcc(_accY + (int64)_dy[frame] * scale);
		addFrame(frame, (int32)(_accX >> 16), (int32)(_accY >> 16), i, dir);
		if (_walkFull)
			return false;
	}
	return true;
}

// Going beyond the point on one axis is enough, whatever is left on the other.
bool Router::passed(int32 dir, const PathPoint &module, int32 x, int32 y) const {
	return oppositeSigns(_modX[dir], (int64)module.x - x) || oppositeSigns(_modY[dir], (int64)module.y - y);
}

void Router::raisePreviousStep(int32 legStart, int32 prevDir, int32 dir) {
	if (_megaId != kPlayerId || prevDir < 0 || prevDir > 7 || dir < 0 || dir > 7)
		return;
	const int32 change = dir - prevDir;
	int32 raise = 0;
	// Directions wrap at 8, so 0 to 7 is a change of 7 but one eighth anticlockwise. Turns of more
	// than two eighths leave the step as it is.
	if (change == -1 || change == 7 || change == -2 || change == 6)
		raise = kRaiseAnticlockwise;
	else if (change == 1 || change == -7 || change == 2 || change == -6)
		raise = kRaiseClockwise;
	// Entry 0 is the standing frame and is never raised, hence the lower bound of 1.
	for (int32 i = MAX(legStart - _framesPerStep, (int32)1); raise && i < legStart; i++)
		_walk[i].frame += raise;
}

int32 Router::beginWalk() {
	const int32 x0 = _modularPath[0].x, y0 = _modularPath[0].y;
	const int32 currentDir = _modularPath[0].dir;
	int32 firstDir = _modularPath[1].dir;
	// 8 takes whichever way the character faces; 9 (no final direction) turns nowhere either.
	if (firstDir > 7)
		firstDir = currentDir;
	addFrame(_standFrames + currentDir, x0, y0, 0, currentDir);
	if (currentDir != firstDir) {
		turnOnSpot(currentDir, firstDir, x0, y0);
		// The first walking frame takes the place of the last turning one.
		if (!_walkFull)
			_walkCount--;
	}
	_accX = (int64)x0 * 65536;
	_accY = (int64)y0 * 65536;
	return firstDir;
}

// Takes at least one step and ends beyond the point; the slidy walk then stretches the leg back
// onto it, the solid walk drops the last step.
bool Router::walkPast(int32 dir, const PathPoint &module) {
	do {
		if (!takeStep(dir))
			return false;
	} while (!passed(dir, module, _walk[_walkCount - 1].x, _walk[_walkCount - 1].y));
	return true;
}

void Router::SlidyWalkAnimator() {
	const int32 half = _framesPerStep;
	int32 lastDir = beginWalk();
	switchFoot();
	int32 legStart = _walkCount;
	for (int32 m = 1; m < kMaxPathPoints && !_walkFull; m++) {
		PathPoint &module = _modularPath[m];
		if (module.dir < 0 || module.dir > 7)
			break;
		if (module.num == 0)
			continue;
		const int32 dir = module.dir;
		// Modules in the same direction form one leg, so a correction is spread over all entries
		// since the last change of direction.
		if (dir != lastDir)
			legStart = _walkCount;
		if (!walkPast(dir, module))
			return;
		module.num = 0;
		int32 n = _walkCount - legStart;
		// The step that went past is taken back when the point lay just past the one before.
		const int32 back = _walkCount - 7;
		// The leg must keep at least one step. The entry before the last step wins only if it is
		// more than three times nearer: 4 pixels short against 20 past takes the step back, 4
		// against 10 does not.
		if (n > half && back >= 0) {
			const WalkFrame &last = _walk[_walkCount - 1];
			const bool alongY = _modX[dir] == 0;
			const int64 dBack = absValue64(alongY ? (int64)module.y - _walk[back].y : (int64)module.x - _walk[back].x);
			const int64 dLast = absValue64(alongY ? (int64)module.y - last.y : (int64)module.x - last.x);
			if (3 * dBack < dLast) {
				_walkCount -= half;
				n -= half;
				switchFoot();
			}
		}
		// The feet slide a little so that the last entry lands on the point.
		const int64 errX = (int64)module.x - _walk[_walkCount - 1].x;
		const int64 errY = (int64)module.y - _walk[_walkCount - 1].y;
		// The share of the error grows evenly: -12 over six entries shifts them by -2, -4 and so
		// on to -12.
		for (int32 i = 1; i <= n; i++) {
			WalkFrame &e = _walk[_walkCount - n + i - 1];
			e.x = (int32)(e.x + errX * i / n);
			e.y = (int32)(e.y + errY * i / n);
		}
		const int32 legDir = n < half ? (int32)kNoDirection : dir;
		raisePreviousStep(legStart, lastDir, legDir);
		lastDir = legDir;
		// The next leg starts from the corrected position; without this the removed error would
		// come back.
		_accX = (int64)_walk[_walkCount - 1].x * 65536;
		_accY = (int64)_walk[_walkCount - 1].y * 65536;
	}
	if (_walkFull)
		return;

	const int32 x = _walk[_walkCount - 1].x, y = _walk[_walkCount - 1].y;
	const int32 endDir = lastDir > 7 ? _walk[_walkCount - 1].dir : lastDir;
	int32 target = _targetDir;
	// Target 8 keeps the direction of the walk's end. With kNoDirection none of these branches
	// applies, and the walk ends on its last walking frame.
	if (target == 8) {
		target = endDir;
		addFrame(_standFrames + endDir, x, y, 0, endDir);
	}
	if (target == endDir) {
		addFrame(_standFrames + target, x, y, 0, target);
	} else if (target <= 7) {
		turnOnSpot(endDir, target, x, y);
		if (!_walkFull)
			_walk[_walkCount - 1].frame = _standFrames + target;
	}
	if (!_walkFull)
		writeEndEntries();
}

// Returns 1 only if the walk fits the route, its stretches are clear and its end is not on a bar.
// The entries may already be written when it returns 0, so the result must be checked.
int Router::SolidWalkAnimator() {
	const int32 half = _framesPerStep;
	const int32 x0 = _modularPath[0].x, y0 = _modularPath[0].y;
	int32 lastDir = beginWalk();
	bool startFrames = false;
	const int32 firstDir = _modularPath[1].dir;
	// The three starting frames stand still at the first point; they are added only when there is
	// a leg to walk.
	if (_megaId == kPlayerId && _modularPath[1].num > 0 && (firstDir == 2 || firstDir == 6)) {
		const int32 base = firstDir == 2 ? kPlayerStartRight : kPlayerStartLeft;
		for (int32 k = 0; k < 3; k++)
			addFrame(base + k, x0, y0, 0, firstDir);
		startFrames = true;
	}
	_otherFoot = firstDir > 4;
	int32 legStart = _walkCount;
	int32 lastModule = 0;
	for (int32 m = 1; m < kMaxPathPoints && !_walkFull; m++) {
		PathPoint &module = _modularPath[m];
		if (module.num == kEndOfPath || module.dir < 0 || module.dir > 7)
			break;
		lastModule = m;
		if (module.num == 0)
			continue;
		const int32 dir = module.dir;
		if (dir != lastDir)
			legStart = _walkCount;
		if (!walkPast(dir, module))
			return 0;
		module.num = 0;
		// Whole steps only: the walk stops at the last one before the point.
		_walkCount -= half;
		switchFoot();
		// The point moves to where the walk really stops, so that the line checks at the end test
		// the path as walked.
		module.x = _walk[_walkCount - 1].x;
		module.y = _walk[_walkCount - 1].y;
		const int32 n = _walkCount - legStart;
		// No whole step fitted into the first leg, so its three starting frames go too.
		if (n < half && startFrames) {
			_walkCount -= 3;
			module.x = _walk[_walkCount - 1].x;
			module.y = _walk[_walkCount - 1].y;
		}
		startFrames = false;
		// A leg without a step leaves no direction behind. The next module then counts as a new
		// leg, and no earlier step is raised for it.
		const int32 legDir = n < half ? (int32)kNoDirection : dir;
		raisePreviousStep(legStart, lastDir, legDir);
		lastDir = legDir;
		_accX = (int64)module.x * 65536;
		_accY = (int64)module.y * 65536;
	}
	if (_walkFull)
		return 0;

	const int32 x = _walk[_walkCount - 1].x, y = _walk[_walkCount - 1].y;
	if (_megaId == kPlayerId && (lastDir == 2 || lastDir == 6) && _walkCount - half >= 1) {
		const WalkFrame &stepStart = _walk[_walkCount - half];
		for (const PlayerStop &stop : kPlayerStops)
			if (stop.dir == lastDir && stop.firstFrame == stepStart.frame && stepStart.step == 0) {
				for (int32 i = _walkCount - half; i < _walkCount; i++)
					_walk[i].frame += stop.raise;
				addFrame(stop.after, x, y, 7, lastDir);
				break;
			}
	}
	int32 standDir = _modularPath[lastModule].dir;
	if (standDir < 0 || standDir > 7)
		standDir = _walk[_walkCount - 1].dir;
	addFrame(_standFrames + standDir, x, y, 0, standDir);
	if (_walkFull)
		return 0;
	writeEndEntries();

	for (int32 m = 0; m < lastModule; m++) {
		const PathPoint &a = _modularPath[m], &b = _modularPath[m + 1];
		if (!LineClear(a.x, a.y, b.x, b.y))
			return 0;
	}
	return TargetOnBar(x, y) ? 0 : 1;
}

} // End of namespace Sword1
