// SCUMM camera: placing, panning and following in 8-pixel steps (versions 1-6) and with
// thresholds, speed and acceleration (versions 7 and 8); the visible strips and scroll offset;
// limits from scripts and rooms narrower than the screen.
#include "scumm/actor.h"
#include "support/scumm/image.h"

#include "scumm_fixture.h"

namespace ScummTest {
namespace camera_test {

using namespace ScummTestData;

class ScummCamera : public ScummFixture {
protected:
	// The game's room 1 of the size, entered.
	Scumm::ScummEngine *enter(int version, const char *gameid, int width, int height) {
		return enterRoom(version, gameid, minimalRoom(version, width, height));
	}
	static int &var(Scumm::ScummEngine *e, byte v) { return (int &)e->_globalVars[v]; }
	// Camera x after each of n frames.
	static std::vector<int> frames(Scumm::ScummEngine *e, int n) {
		std::vector<int> xs;
		for (int i = 0; i < n; i++) {
			e->moveCamera();
			xs.push_back(e->camera._cur.x);
		}
		return xs;
	}
};

TEST_F(ScummCamera, ClassicPlacingAndPanning) {
	Scumm::ScummEngine *e = enter(6, "tentacle", 960, 144);
	EXPECT_EQ(e->camera._cur.x, 160);
	EXPECT_EQ(var(e, e->VAR_CAMERA_MAX_X), 800);

	e->setCameraAt(500, 0);
	EXPECT_EQ(e->camera._cur.x, 500);
	e->moveCamera();
	// The camera rests on a multiple of 8; the view follows in whole strips.
	EXPECT_EQ(e->camera._cur.x, 496);
	EXPECT_EQ(e->_firstVisibleStrip, 496 / 8 - 20);
	EXPECT_EQ(e->_lastVisibleStrip, e->_firstVisibleStrip + 39);
	EXPECT_EQ(e->_virtScreens[Scumm::kMainVirtScreen].scrollX, 8 * e->_firstVisibleStrip);

	// A pan moves 8 pixels a frame and stops at its target.
	e->panCameraTo(536, 0);
	EXPECT_EQ(e->camera._mode, Scumm::kCameraPanning);
	EXPECT_EQ(frames(e, 7), (std::vector<int>{504, 512, 520, 528, 536, 536, 536}));
	// Targets past the limits stop at them.
	e->panCameraTo(5000, 0);
	for (int i = 0; i < 60; i++)
		e->moveCamera();
	EXPECT_EQ(e->camera._cur.x, 800);
	// Fast: at once.
	var(e, e->VAR_CAMERA_FAST_X) = 1;
	e->panCameraTo(200, 0);
	EXPECT_EQ(frames(e, 1), (std::vector<int>{200}));
	var(e, e->VAR_CAMERA_FAST_X) = 0;

	// Outside the script limits the camera walks back 8 pixels a frame.
	var(e, e->VAR_CAMERA_MIN_X) = 240;
	EXPECT_EQ(frames(e, 3), (std::vector<int>{208, 216, 224}));

	// setCameraPositionDirect places and stops following.
	e->setCameraPositionDirect(400);
	EXPECT_EQ(e->camera._mode, Scumm::kCameraNormal);
	EXPECT_EQ(e->camera._cur.x, 400);
	EXPECT_FALSE(e->camera._chasing);
}

TEST_F(ScummCamera, ClassicFollowing) {
	Scumm::ScummEngine *e = enter(6, "tentacle", 960, 144);
	Scumm::Actor *a = &e->_actors[1];
	a->_room = 1;
	a->_pos.x = 200;
	e->actorFollowCamera(1);
	EXPECT_EQ(e->camera._mode, Scumm::kCameraFollowActor);
	EXPECT_EQ(e->camera._followedActor, 1);
	EXPECT_EQ(e->camera._cur.x, 160); // inside the edges: no move
	EXPECT_EQ(frames(e, 2), (std::vector<int>{160, 160}));

	// Past the right edge (strip 30 of the view) a chase starts and ends on the actor's strip.
	a->_pos.x = 8 * 31 + 4;
	std::vector<int> xs = frames(e, 20);
	EXPECT_EQ(xs[0], 168);
	EXPECT_EQ(xs[1], 176);
	EXPECT_EQ(e->camera._cur.x / 8, a->_pos.x / 8);
	EXPECT_FALSE(e->camera._chasing);

	// Fast: an actor far right of the view puts the target 80 pixels beyond it.
	var(e, e->VAR_CAMERA_FAST_X) = 1;
	a->_pos.x = (short)(8 * e->_firstVisibleStrip + 8 * 38);
	e->moveCamera();
	EXPECT_EQ(e->camera._cur.x, MIN(a->_pos.x + 80, 800));

	// An unknown followed actor is fatal.
	e->camera._followedActor = 77;
	EXPECT_DEATH(e->moveCamera(), "Invalid actor 77 in moveCamera");
}

TEST_F(ScummCamera, TheScrollScriptLearnsThePosition) {
	Game game(6);
	game.addRoom(1, 1, minimalRoom(6, 960, 144));
	game.addResource(kScriptResource, 3, 1, scriptBlock("\x65") /* o6_stopObjectCode */);
	Scumm::ScummEngine *e = startBuilt(game, "tentacle");
	withoutConsole(e);
	e->startScene(1);
	var(e, e->VAR_SCROLL_SCRIPT) = 3;
	e->setCameraAt(400, 0);
	EXPECT_EQ(var(e, e->VAR_CAMERA_POS_X), 400);
	e->panCameraTo(480, 0);
	e->moveCamera();
	EXPECT_EQ(var(e, e->VAR_CAMERA_POS_X), 408);
}

TEST_F(ScummCamera, RoomsNarrowerThanTheScreen) {
	Scumm::ScummEngine *e = enter(6, "tentacle", 200, 144);
	e->setCameraAt(0, 0);
	e->moveCamera();
	EXPECT_EQ(e->camera._cur.x, 160);
	EXPECT_EQ(e->_firstVisibleStrip, 0);
	EXPECT_EQ(e->_virtScreens[Scumm::kMainVirtScreen].scrollX, 0);
}

TEST_F(ScummCamera, XYCameraSpeedAndAcceleration) {
	Scumm::ScummEngine *e = enter(7, "ft", 960, 400);
	ASSERT_TRUE(e->_gameFeatures & Scumm::GF_XY_CAMERA);
	EXPECT_EQ(e->camera._cur.x, 160);
	EXPECT_EQ(e->camera._cur.y, 100);

	e->setCameraAt(500, 250);
	EXPECT_EQ(var(e, e->VAR_CAMERA_DEST_X), 500);
	EXPECT_EQ(var(e, e->VAR_CAMERA_DEST_Y), 250);
	// The view is pixel-exact in both directions.
	EXPECT_EQ(e->_virtScreens[Scumm::kMainVirtScreen].scrollX, 340);
	EXPECT_EQ(e->_screenTopLine, 150);

	var(e, e->VAR_CAMERA_SPEED_X) = 0;
	var(e, e->VAR_CAMERA_SPEED_Y) = 0;
	e->panCameraTo(700, 250);
	// Speed 0, then at least 8, growing by the summed acceleration / 100.
	EXPECT_EQ(frames(e, 4), (std::vector<int>{500, 508, 518, 531}));
	EXPECT_EQ(var(e, e->VAR_CAMERA_SPEED_X), 8 + 2 + 3 + 4);
	for (int i = 0; i < 20; i++)
		e->moveCamera();
	EXPECT_EQ(e->camera._cur.x, 700);
	EXPECT_EQ(var(e, e->VAR_CAMERA_SPEED_X), 0);
	EXPECT_EQ(e->camera._speedSum.x, 0);
	EXPECT_EQ(var(e, e->VAR_CAMERA_POS_X), 700);

	// Following: past the threshold the camera chases; a pan stops following.
	Scumm::Actor *a = &e->_actors[2];
	a->_room = 1;
	a->_pos = Common::Point(300, 250);
	var(e, e->VAR_CAMERA_THRESHOLD_X) = 50;
	var(e, e->VAR_CAMERA_THRESHOLD_Y) = 50;
	e->setCameraFollows(a);
	EXPECT_EQ(e->camera._cur.x, 300); // far from the camera: placed at once
	EXPECT_EQ(var(e, e->VAR_CAMERA_FOLLOWED_ACTOR), 2);
	a->_pos.x = 380;
	e->moveCamera();
	EXPECT_TRUE(e->camera._chasing);
	EXPECT_EQ(e->camera._target.x, 380);
	e->panCameraTo(600, 250);
	EXPECT_EQ(e->camera._followedActor, 0);
	EXPECT_EQ(var(e, e->VAR_CAMERA_FOLLOWED_ACTOR), 0);
	// A threshold of 0 snaps to the actor.
	e->setCameraFollows(a);
	var(e, e->VAR_CAMERA_THRESHOLD_X) = 0;
	a->_pos.x = 420;
	e->moveCamera();
	EXPECT_EQ(e->camera._cur.x, 420);
}

TEST_F(ScummCamera, XYCameraLimitsFromScripts) {
	struct Case {
		int width, height, minX, minY, x, y, wantX, wantY;
	};
	// Scripts' limits and rooms smaller than the screen keep the centre half a screen in.
	const Case cases[] = {
		{960, 400, 0, 0, 0, 0, 160, 100},
		{960, 400, 160, 100, 2000, 2000, 800, 300},
		{200, 120, 160, 100, 500, 500, 160, 100},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " to " << c.x << "," << c.y);
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine *e = enter(7, "ft", c.width, c.height);
		var(e, e->VAR_CAMERA_MIN_X) = c.minX;
		var(e, e->VAR_CAMERA_MIN_Y) = c.minY;
		e->setCameraAt(c.x, c.y);
		EXPECT_EQ(e->camera._cur.x, c.wantX);
		EXPECT_EQ(e->camera._cur.y, c.wantY);
		e->panCameraTo(c.x, c.y);
		for (int i = 0; i < 5; i++)
			e->moveCamera();
		EXPECT_EQ(e->camera._cur.x, c.wantX);
		EXPECT_EQ(e->camera._cur.y, c.wantY);
	}
}

} // End of namespace camera_test
} // End of namespace ScummTest
