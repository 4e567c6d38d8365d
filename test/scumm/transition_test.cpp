// SCUMM room transitions on the recording platform: strip patterns, dissolves and scrolls
// bring the main band to the screen frame by frame; unknown codes end the game.
#include "support/scumm/image.h"

#include "scumm_fixture.h"

namespace ScummTest {
namespace transition_test {

using namespace ScummTestData;

class ScummTransitions : public ScummFixture {
protected:
	Scumm::ScummEngine *enter(const char *gameid = "tentacle") {
		Game game(6);
		game.addRoom(1, 1, minimalRoom(6, 320, 144));
		Scumm::ScummEngine *e = startBuilt(game, gameid);
		withoutConsole(e);
		e->startScene(1);
		_vs = &e->_virtScreens[Scumm::kMainVirtScreen];
		return e;
	}
	// The band's visible pixels: colour 1 + (x + 3y) % 200.
	void paint(int offset = 0) {
		for (int y = 0; y < _vs->h; y++)
			for (int x = 0; x < _vs->w; x++)
				*_vs->getPixels(x, y) = (byte)(1 + (x + 3 * y + offset) % 200);
	}
	byte shown(int x, int y) const { return _system->screen[(_vs->topLine + y) * 320 + x]; }
	// Band pixels that the screen shows as painted.
	int shownPixels(int offset = 0) const {
		int n = 0;
		for (int y = 0; y < _vs->h; y++)
			for (int x = 0; x < _vs->w; x++)
				n += shown(x, y) == (byte)(1 + (x + 3 * y + offset) % 200);
		return n;
	}
	void clearScreen() { std::fill(_system->screen.begin(), _system->screen.end(), 0); }
	Scumm::VirtScreen *_vs = nullptr;
};

TEST_F(ScummTransitions, EveryInEffectShowsTheBand) {
	struct Case {
		int code;
		int updates;   // screen updates the effect makes
		int stripsShown; // strips of the 128-line band on the screen afterwards
	};
	// The left-to-right pattern reaches strip 31 only.
	const Case cases[] = {
		{1, 13, 40}, {2, 25, 40}, {3, 25, 40}, {4, 25, 40}, {5, 9, 40}, {6, 16, 32},
		{128, 9, 40}, {134, 9, 40}, {135, 9, 40},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.code);
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine *e = enter();
		paint();
		clearScreen();
		const int before = _system->updateCount;
		e->fadeIn(c.code);
		EXPECT_EQ(_system->updateCount - before, c.updates);
		EXPECT_EQ(_vs->h, 128);
		EXPECT_EQ(shownPixels(), 8 * 128 * c.stripsShown);
		EXPECT_TRUE(e->_screenVisible);
	}
}

TEST_F(ScummTransitions, OutEffects) {
	Scumm::ScummEngine *e = enter();
	paint();
	e->fadeIn(0);
	// Black at once.
	e->fadeOut(129);
	EXPECT_EQ(shown(10, 10), 0);
	EXPECT_EQ(*_vs->getPixels(10, 10), 0);
	EXPECT_FALSE(e->_screenVisible);
	// Another fade-out without a fade-in between changes nothing.
	*_vs->getPixels(10, 10) = 9;
	e->fadeOut(1);
	EXPECT_EQ(*_vs->getPixels(10, 10), 9);

	// A dissolve out leaves the band black on the screen.
	paint();
	e->fadeIn(0);
	const int before = _system->updateCount;
	e->fadeOut(128);
	EXPECT_EQ(_system->updateCount - before, 9); // 1440 blocks of 8 x 4, 172 a refresh
	EXPECT_EQ(shownPixels(), 0);

	e->fadeIn(0);
	EXPECT_DEATH(e->fadeOut(130), "fadeOut: default case 130");
	EXPECT_DEATH(e->fadeIn(7), "Unknown screen effect, 7");
	e->fadeIn(129); // nothing, but shown
	EXPECT_TRUE(e->_screenVisible);
}

TEST_F(ScummTransitions, ScrollsMoveTheOldPictureOut) {
	// The first frame of each direction: 128 / 25 = 5 lines or 320 / 25 = 12 columns in.
	for (int code : {133, 132, 131, 130}) {
		SCOPED_TRACE(code);
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine *e = enter();
		paint(50); // the old room
		e->fadeIn(0);
		e->_roomEnterEffect = (byte)code;
		e->fadeOut(0);
		ASSERT_NE(e->_scrollSnapshot, nullptr);
		paint(); // the new room
		clearScreen();
		std::vector<byte> first;
		_system->onUpdateScreen = [&] {
			if (first.empty())
				first = _system->screen;
		};
		e->fadeIn(code);
		_system->onUpdateScreen = nullptr;
		EXPECT_EQ(e->_scrollSnapshot, nullptr);
		ASSERT_FALSE(first.empty());
		auto at = [&](int x, int y) { return first[(_vs->topLine + y) * 320 + x]; };
		auto fresh = [](int x, int y) { return (byte)(1 + (x + 3 * y) % 200); };
		auto old = [](int x, int y) { return (byte)(1 + (x + 3 * y + 50) % 200); };
		switch (code) {
		case 133:
			EXPECT_EQ(at(7, 123), fresh(7, 0));
			EXPECT_EQ(at(7, 0), old(7, 5));
			break;
		case 132:
			EXPECT_EQ(at(7, 0), fresh(7, 123));
			EXPECT_EQ(at(7, 5), old(7, 0));
			break;
		case 131:
			EXPECT_EQ(at(308, 3), fresh(0, 3));
			EXPECT_EQ(at(0, 3), old(12, 3));
			break;
		default:
			EXPECT_EQ(at(0, 3), fresh(308, 3));
			EXPECT_EQ(at(12, 3), old(0, 3));
			break;
		}
	}

	// Without a snapshot only the new picture moves in.
	_game.reset(new TestSupport::TempDir());
	Scumm::ScummEngine *e = enter();
	paint();
	testing::internal::CaptureStderr();
	e->fadeIn(130);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("scrollEffect: No scroll buffer. This may look bad"),
	          std::string::npos);
}

} // End of namespace transition_test
} // End of namespace ScummTest
