// The camera: which part of a room the screen shows, placed, following an actor or panning;
// versions 1 to 6 in whole strips, versions 7 and 8 in x and y with thresholds and speed.
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/charset.h"
#include "scumm/scumm.h"
#include "scumm/scumm_v7.h"

namespace Scumm {

// A variable that the version does not define counts as 0 here.
int ScummEngine::varIfDefined(byte var) {
	return var == 0xFF ? 0 : VAR(var);
}

// The position variables are written before the script starts, so the script reads where the
// camera stands now. Without a scroll script they stay untouched here.
void ScummEngine::runScrollScript() {
	if (varIfDefined(VAR_SCROLL_SCRIPT)) {
		VAR(VAR_CAMERA_POS_X) = camera._cur.x;
		if (_gameFeatures & GF_XY_CAMERA)
			VAR(VAR_CAMERA_POS_Y) = camera._cur.y;
		runScript(VAR(VAR_SCROLL_SCRIPT), false, false, nullptr);
	}
}

// The upper limit is tested last and wins if the limits cross: with 200 as minimum and 160 as
// maximum, 100 becomes 200 and then 160.
void ScummEngine::clampCameraPoint(Common::Point *pt) {
	if (pt->x < VAR(VAR_CAMERA_MIN_X))
		pt->x = (int16)VAR(VAR_CAMERA_MIN_X);
	if (pt->x > VAR(VAR_CAMERA_MAX_X))
		pt->x = (int16)VAR(VAR_CAMERA_MAX_X);
	if (pt->y < VAR(VAR_CAMERA_MIN_Y))
		pt->y = (int16)VAR(VAR_CAMERA_MIN_Y);
	if (pt->y > VAR(VAR_CAMERA_MAX_Y))
		pt->y = (int16)VAR(VAR_CAMERA_MAX_Y);
}

void ScummEngine::keepCameraInScreen(Common::Point *pt) const {
	// The limits come from scripts and from rooms smaller than the screen: the centre
	// stays at least half a screen in.
	if (pt->x < _screenWidth / 2)
		pt->x = (int16)(_screenWidth / 2);
	if (pt->y < _screenHeight / 2)
		pt->y = (int16)(_screenHeight / 2);
}

// The visible strips, top line and scroll offset all derive from camera._cur here, so they stay
// stale after a change of _cur until this runs.
void ScummEngine::cameraMoved() {
	if (_gameFeatures & GF_XY_CAMERA) {
		keepCameraInScreen(&camera._cur);
	} else {
		// A room narrower than the screen keeps the centre at half the screen.
		if (camera._cur.x > _roomWidth - _screenWidth / 2)
			camera._cur.x = (int16)(_roomWidth - _screenWidth / 2);
		// This test comes second so that it wins in a narrow room: with a room of 240 and a screen
		// of 320, the centre first becomes 80 and is then raised to 160.
		if (camera._cur.x < _screenWidth / 2)
			camera._cur.x = (int16)(_screenWidth / 2);
	}

	// With 40 strips and x at 165, this gives 20 - 20 = 0, and the last strip is 39.
	_firstVisibleStrip = camera._cur.x / 8 - gdi._numStrips / 2;
	_lastVisibleStrip = _firstVisibleStrip + gdi._numStrips - 1;
	// textTarget() subtracts this line to turn a band's rows into rows of the text surface.
	_screenTopLine = camera._cur.y - _screenHeight / 2;
	// An x/y camera scrolls by the pixel, the others by whole strips: x at 165 on a 320 screen
	// gives 5 here, but 0 below.
	if (_gameFeatures & GF_XY_CAMERA)
		_virtScreens[kMainVirtScreen].scrollX = (uint16)(camera._cur.x - _screenWidth / 2);
	else
		_virtScreens[kMainVirtScreen].scrollX = (uint16)(8 * _firstVisibleStrip);
}

// ---- versions 1 to 6 ----

void ScummEngine::setCameraPositionDirect(int x) {
	camera._mode = kCameraNormal;
	camera._cur.x = (int16)x;
	setCameraAt(x, 0);
	camera._chasing = false;
}

// While an actor is followed, a position within half a screen only becomes the target, and
// moveCamera() walks there. On a 320 screen, going from 160 to 300 walks and to 400 jumps. Strips
// and scroll offset are left to the next cameraMoved().
void ScummEngine::setCameraAt(int posX, int) {
	if (camera._mode != kCameraFollowActor || ABS(posX - camera._cur.x) > _screenWidth / 2)
		camera._cur.x = (int16)posX;
	camera._target.x = (int16)posX;

	if (camera._cur.x < VAR(VAR_CAMERA_MIN_X))
		camera._cur.x = (int16)VAR(VAR_CAMERA_MIN_X);
	if (camera._cur.x > VAR(VAR_CAMERA_MAX_X))
		camera._cur.x = (int16)VAR(VAR_CAMERA_MAX_X);

	runScrollScript();

	if (camera._cur.x != camera._previous.x && _charset && _charset->_hasMask && _version > 3)
		stopTalk();
}

void ScummEngine::setCameraFollows(Actor *a) {
	camera._mode = kCameraFollowActor;
	camera._followedActor = (uint8)a->_number;

	// The mode is set again after startScene() so that following holds whatever mode the new scene
	// leaves.
	if (a->_room != _currentRoom) {
		startScene(a->_room, nullptr, 0);
		camera._mode = kCameraFollowActor;
		camera._cur.x = a->_pos.x;
		setCameraAt(camera._cur.x, 0);
	}

	// The actor's strip on the screen: x at 400 with first strip 10 gives 40. Between the two
	// edges the camera stays put.
	const int t = a->_pos.x / 8 - _firstVisibleStrip;
	if (t < camera._leftEdge || t > camera._rightEdge)
		setCameraAt(a->_pos.x, 0);

	setActorRedrawFlags();
	runInventoryScript(0);
}

// One step per call: return inside the limits, else choose a target, step towards it, then refresh
// the view and run the scroll script if x changed.
void ScummEngine::moveCamera() {
	const int pos = camera._cur.x;
	// Steps of 8 then land on strip borders. The unrounded value is kept in pos, so the rounding
	// alone can count as a move at the end.
	camera._cur.x &= ~7;
	const bool fast = varIfDefined(VAR_CAMERA_FAST_X) != 0;

	// Outside the limits the call only moves back towards them: no target is chosen and the scroll
	// script does not run.
	if (camera._cur.x < VAR(VAR_CAMERA_MIN_X)) {
		if (fast)
			camera._cur.x = (int16)VAR(VAR_CAMERA_MIN_X);
		else
			camera._cur.x += 8;
		cameraMoved();
		return;
	}
	if (camera._cur.x > VAR(VAR_CAMERA_MAX_X)) {
		if (fast)
			camera._cur.x = (int16)VAR(VAR_CAMERA_MAX_X);
		else
			camera._cur.x -= 8;
		cameraMoved();
		return;
	}

	Actor *a = nullptr;
	if (camera._mode == kCameraFollowActor) {
		a = derefActor(camera._followedActor, "moveCamera");
		const int t = a->_pos.x / 8 - _firstVisibleStrip;
		if (t < camera._leftEdge || t > camera._rightEdge) {
			if (fast) {
				// t counts strips, so the target lies 80 pixels, or ten strips, beyond the actor
				// in the direction it left.
				if (t > 35)
					camera._target.x = (int16)(a->_pos.x + 80);
				if (t < 5)
					camera._target.x = (int16)(a->_pos.x - 80);
			} else {
				camera._chasing = true;
			}
		}
	}

	// Chasing outlasts the edge test above: the target is renewed from the actor on each call,
	// even once it is back between the edges.
	if (camera._chasing) {
		a = derefActor(camera._followedActor, "moveCamera(2)");
		camera._target.x = a->_pos.x;
	}

	// An actor beyond a limit draws the camera only as far as that limit.
	if (camera._target.x < VAR(VAR_CAMERA_MIN_X))
		camera._target.x = (int16)VAR(VAR_CAMERA_MIN_X);
	if (camera._target.x > VAR(VAR_CAMERA_MAX_X))
		camera._target.x = (int16)VAR(VAR_CAMERA_MAX_X);

	if (fast) {
		camera._cur.x = camera._target.x;
	} else {
		// The second test undoes an overshoot: from 160 towards 164 the first gives 168 and the
		// second returns to 160, so the camera rests instead of swinging.
		if (camera._cur.x < camera._target.x)
			camera._cur.x += 8;
		if (camera._cur.x > camera._target.x)
			camera._cur.x -= 8;
	}

	// Strips are compared, not pixels, because the stepped position is a multiple of 8 and the
	// actor's need not be.
	if (camera._chasing && a && camera._cur.x / 8 == a->_pos.x / 8)
		camera._chasing = false;

	cameraMoved();
	if (camera._cur.x != pos)
		runScrollScript();
}

// Only the target is set; moveCamera() does the travelling. Chasing must end, or the actor's
// position would replace the target.
void ScummEngine::panCameraTo(int x, int) {
	camera._target.x = (int16)x;
	camera._mode = kCameraPanning;
	camera._chasing = false;
}

void ScummEngine::actorFollowCamera(int act) {
	if (_gameFeatures & GF_XY_CAMERA)
		return;
	const int old = camera._followedActor;
	setCameraFollows(derefActor(act, "actorFollowCamera"));
	if (camera._followedActor != old)
		runInventoryScript(0);
	camera._chasing = false;
}

// ---- versions 7 and 8 ----

void ScummEngine_v7::setCameraAt(int posX, int posY) {
	const Common::Point old = camera._cur;
	camera._cur.x = (int16)posX;
	camera._cur.y = (int16)posY;
	// The half-screen limit comes after the script limits and so has the last word.
	clampCameraPoint(&camera._cur);
	keepCameraInScreen(&camera._cur);
	// With target and position equal, moveCamera() has no distance left to cover.
	camera._target = camera._cur;
	VAR(VAR_CAMERA_DEST_X) = camera._target.x;
	VAR(VAR_CAMERA_DEST_Y) = camera._target.y;

	if (camera._cur.x != old.x || camera._cur.y != old.y) {
		runScrollScript();
		// Text placed in this frame already uses the new view.
		cameraMoved();
	}
}

void ScummEngine_v7::setCameraFollows(Actor *a) {
	const int old = camera._followedActor;
	camera._followedActor = (uint8)a->_number;
	VAR(VAR_CAMERA_FOLLOWED_ACTOR) = a->_number;

	if (a->_room != _currentRoom)
		startScene(a->_room, nullptr, 0);

	// An actor nearer than this is left to moveCamera(), which scrolls instead of jumping.
	const int dx = ABS(a->_pos.x - camera._cur.x);
	const int dy = ABS(a->_pos.y - camera._cur.y);
	if (dx > VAR(VAR_CAMERA_THRESHOLD_X) || dy > VAR(VAR_CAMERA_THRESHOLD_Y) || dx > _screenWidth / 2 ||
	    dy > _screenHeight / 2)
		setCameraAt(a->_pos.x, a->_pos.y);

	if (a->_number != old)
		runInventoryScript(0);
}

void ScummEngine_v7::moveCamera() {
	const Common::Point old = camera._cur;
	Actor *a = nullptr;

	if (camera._followedActor) {
		a = derefActor(camera._followedActor, "moveCamera");
		if (ABS(camera._cur.x - a->_pos.x) > VAR(VAR_CAMERA_THRESHOLD_X) ||
		    ABS(camera._cur.y - a->_pos.y) > VAR(VAR_CAMERA_THRESHOLD_Y)) {
			camera._chasing = true;
			// A threshold of 0 ties that axis to the actor: it jumps there at once, without using
			// the speed.
			if (VAR(VAR_CAMERA_THRESHOLD_X) == 0)
				camera._cur.x = a->_pos.x;
			if (VAR(VAR_CAMERA_THRESHOLD_Y) == 0)
				camera._cur.y = a->_pos.y;
			clampCameraPoint(&camera._cur);
		}
	} else {
		camera._chasing = false;
	}

	if (camera._chasing) {
		// The actor is not null here, since chasing was cleared above when none is followed. The
		// destination variables get its position before clamping.
		camera._target = a->_pos;
		VAR(VAR_CAMERA_DEST_X) = a->_pos.x;
		VAR(VAR_CAMERA_DEST_Y) = a->_pos.y;
	}

	keepCameraInScreen(&camera._cur);
	clampCameraPoint(&camera._target);
	keepCameraInScreen(&camera._target);

	if (camera._cur.x < camera._target.x) {
		// The step is cut at the target: from 160 with speed 8 towards 165 it ends on 165.
		camera._cur.x = (int16)MIN<int>(camera._cur.x + VAR(VAR_CAMERA_SPEED_X), camera._target.x);
	} else if (camera._cur.x > camera._target.x) {
		camera._cur.x = (int16)MAX<int>(camera._cur.x - VAR(VAR_CAMERA_SPEED_X), camera._target.x);
	}
	if (camera._cur.y < camera._target.y) {
		camera._cur.y = (int16)MIN<int>(camera._cur.y + VAR(VAR_CAMERA_SPEED_Y), camera._target.y);
	} else if (camera._cur.y > camera._target.y) {
		camera._cur.y = (int16)MAX<int>(camera._cur.y - VAR(VAR_CAMERA_SPEED_Y), camera._target.y);
	}

	// Arrival zeroes the speed, so the first call of the next trip moves nothing and only raises
	// the speed to at least 8.
	if (camera._cur.x == camera._target.x && camera._cur.y == camera._target.y) {
		camera._chasing = false;
		camera._speedSum.x = camera._speedSum.y = 0;
		VAR(VAR_CAMERA_SPEED_X) = VAR(VAR_CAMERA_SPEED_Y) = 0;
	} else {
		// The sum grows on every call, so the speed rises faster and faster: with 100 as
		// acceleration, a speed of 8 and a sum of 100, the next speeds are 10 and 13.
		camera._speedSum.x = (int16)(camera._speedSum.x + VAR(VAR_CAMERA_ACCEL_X));
		camera._speedSum.y = (int16)(camera._speedSum.y + VAR(VAR_CAMERA_ACCEL_Y));
		VAR(VAR_CAMERA_SPEED_X) += camera._speedSum.x / 100;
		VAR(VAR_CAMERA_SPEED_Y) += camera._speedSum.y / 100;
		if (VAR(VAR_CAMERA_SPEED_X) < 8)
			VAR(VAR_CAMERA_SPEED_X) = 8;
		if (VAR(VAR_CAMERA_SPEED_Y) < 8)
			VAR(VAR_CAMERA_SPEED_Y) = 8;
	}

	cameraMoved();

	// The variables follow each move even without a scroll script, unlike in runScrollScript().
	if (camera._cur.x != old.x || camera._cur.y != old.y) {
		VAR(VAR_CAMERA_POS_X) = camera._cur.x;
		VAR(VAR_CAMERA_POS_Y) = camera._cur.y;
		if (varIfDefined(VAR_SCROLL_SCRIPT))
			runScript(VAR(VAR_SCROLL_SCRIPT), false, false, nullptr);
	}
}

void ScummEngine_v7::panCameraTo(int x, int y) {
	// With no followed actor, moveCamera() stops chasing and keeps the target set here.
	camera._followedActor = 0;
	VAR(VAR_CAMERA_FOLLOWED_ACTOR) = 0;
	camera._target.x = (int16)x;
	camera._target.y = (int16)y;
	VAR(VAR_CAMERA_DEST_X) = x;
	VAR(VAR_CAMERA_DEST_Y) = y;
}

} // End of namespace Scumm
