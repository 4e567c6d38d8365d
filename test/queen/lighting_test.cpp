// The lighting of Joe's colours by where he stands ("dynalum", from a room's ".msk" and
// ".lum" files) and the lights switched off and on, on a small synthetic world.
#include "queen/display.h"
#include "queen/graphics.h"
#include "queen/logic.h"
#include "queen/queen.h"

#include "queen_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace QueenTest;

namespace {

// The light cells of "ROOMA" (4x4 pixels, 160 to a row, 50 rows): light 0 on the left
// half, 1 on the right, 2 on row 37 (lines 148 to 151), 3 in the top left cell.
std::string lightMask(size_t size = 160 * 50) {
	std::string m(size, '\0');
	for (size_t i = 0; i < m.size(); ++i) {
		const size_t cx = i % 160, cy = i / 160;
		m[i] = (char)(cy == 37 ? 2 : (cx >= 80 ? 1 : 0));
	}
	m[0] = 3;
	return m;
}

// Red, green, blue offsets of the four lights (times 4 when applied): light 1 saturates
// red and empties green.
const int8 kLights[4][3] = { { 10, -10, 0 }, { 100, -100, 5 }, { -3, 3, 1 }, { 1, 2, 3 } };

std::string lightTable() {
	std::string s;
	for (const auto &l : kLights)
		for (int8 v : l)
			s += (char)v;
	return s;
}

class QueenLighting : public ::testing::Test {
protected:
	// The small world with the light files of room 1's picture (or without the table).
	void make(bool withTable = true, const std::string &mask = lightMask()) {
		harness.reset();
		std::map<std::string, std::string> e = smallWorldEntries(smallWorld(), "CEM10");
		e["ROOMA.MSK"] = mask;
		if (withTable)
			e["ROOMA.LUM"] = lightTable();
		folder.reset(new GameFolder(e));
		harness.reset(new EngineHarness(folder->dir.path()));
	}
	void TearDown() override { harness.reset(); }
	Queen::QueenEngine *vm() { return harness->engine; }
	Queen::Display *display() { return vm()->display(); }
	TestSupport::RecordingSystem &sys() { return harness->system; }

	// Colour c component k as light l makes it.
	int lit(int c, int k, int l) {
		const int v = display()->roomPal()[c * 3 + k] + 4 * kLights[l][k];
		return v < 0 ? 0 : (v > 255 ? 255 : v);
	}
	// Whether Joe's colours show light l (or, l -1, the room's own colours), in the screen
	// colours and, when sent, on the platform.
	void expectJoeColours(int l, bool sent, const std::string &what) {
		for (int c = 144; c <= 159; ++c) {
			for (int k = 0; k < 3; ++k) {
				const int want = l < 0 ? display()->roomPal()[c * 3 + k] : lit(c, k, l);
				ASSERT_EQ(want, display()->screenPal()[c * 3 + k]) << what << " colour " << c << "." << k;
				if (sent) {
					ASSERT_EQ(want, sys().palette[c * 4 + k]) << what << " colour " << c << "." << k;
				}
			}
		}
	}
	bool nothingPending() { return display()->palDirtyMin() == 144 && display()->palDirtyMax() == 144; }

	std::unique_ptr<GameFolder> folder;
	std::unique_ptr<EngineHarness> harness;
};

} // End of anonymous namespace

TEST_F(QueenLighting, JoesColoursFollowTheLightWhereHeStands) {
	make();
	display()->loadRoom("ROOMA", 1);
	display()->palFadeIn(1);
	display()->update();
	struct Case {
		int16 x, y;
		int light;
	} cases[] = {
		{ 100, 100, 0 },
		{ 400, 100, 1 },
		{ 100, 190, 2 }, // below the room: the row of line 149
		{ -5, -5, 3 },   // clamped to the top left cell
		{ 639, 60, 1 },
	};
	for (const Case &c : cases) {
		const std::string what = std::to_string(c.x) + "," + std::to_string(c.y);
		display()->dynalumUpdate(c.x, c.y);
		expectJoeColours(c.light, false, what);
		EXPECT_GE(144, display()->palDirtyMin()) << what;
		EXPECT_LE(159, display()->palDirtyMax()) << what;
		// the colours after Joe's are the room's
		EXPECT_EQ(0, memcmp(display()->roomPal() + 160 * 3, display()->screenPal() + 160 * 3, 3)) << what;
		display()->update();
		expectJoeColours(c.light, true, what);
		EXPECT_TRUE(nothingPending()) << what;
	}

	// another cell with the same light changes and sends nothing
	display()->dynalumUpdate(500, 20);
	EXPECT_TRUE(nothingPending());
	display()->dynalumUpdate(340, 20);
	expectJoeColours(1, true, "same light");
	EXPECT_TRUE(nothingPending());
}

TEST_F(QueenLighting, WhereThereIsNoLighting) {
	struct Case {
		uint16 room;
		bool table;
		bool lit;
	} cases[] = {
		{ 1, true, true },
		{ 1, false, false }, // a mask without its table
		{ 92, true, false }, // rooms that switch colours at once have no lighting
		{ 120, true, false },
	};
	for (const Case &c : cases) {
		make(c.table);
		display()->loadRoom("ROOMA", c.room);
		display()->palFadeIn(c.room);
		display()->update();
		display()->dynalumUpdate(400, 100);
		expectJoeColours(c.lit ? 1 : -1, false, "room " + std::to_string(c.room));
	}

	// a room change to a picture without light files leaves the lighting off
	make();
	display()->loadRoom("ROOMA", 1);
	display()->loadRoom("ROOMB", 2);
	display()->palFadeIn(2);
	display()->update();
	display()->dynalumUpdate(400, 100);
	expectJoeColours(-1, false, "room 2");
}

TEST_F(QueenLighting, FadeInShowsJoeLitAlready) {
	make();
	display()->loadRoom("ROOMA", 1);
	display()->palFadeIn(1, true, 400, 100);
	// the fade's last step sent the lit colours
	expectJoeColours(1, true, "lit fade");
	EXPECT_EQ(display()->roomPal()[30 * 3], sys().palette[30 * 4]);

	make();
	display()->loadRoom("ROOMA", 1);
	display()->palFadeIn(1, false, 400, 100);
	expectJoeColours(-1, true, "plain fade");
}

TEST_F(QueenLighting, EachFrameLightsJoeUnlessTheLightsAreOff) {
	make();
	Queen::Logic *logic = vm()->logic();
	logic->start();
	logic->entryObj(1);
	vm()->mainLoopStep();
	ASSERT_EQ(1, logic->currentRoom());
	Queen::BobSlot *joe = vm()->graphics()->bob(0);
	ASSERT_TRUE(joe->active);

	joe->x = 400;
	joe->y = 100;
	vm()->update();
	expectJoeColours(1, true, "right half");
	joe->x = 100;
	vm()->update();
	expectJoeColours(0, true, "left half");

	// lights off: colours 16..223 go black at once and Joe's stay so wherever he goes
	logic->executeSpecialMove(21);
	EXPECT_FALSE(display()->palScrollable());
	for (int c = 16; c <= 223; ++c)
		ASSERT_EQ(0, sys().palette[c * 4]) << c;
	joe->x = 400;
	vm()->update();
	for (int c = 144; c <= 159; ++c)
		for (int k = 0; k < 3; ++k)
			ASSERT_EQ(0, display()->screenPal()[c * 3 + k]) << c;

	// lights on: the room's colours again, and lighting runs
	logic->executeSpecialMove(22);
	EXPECT_TRUE(display()->palScrollable());
	EXPECT_EQ(display()->roomPal()[100 * 3], sys().palette[100 * 4]);
	joe->x = 400;
	vm()->update();
	expectJoeColours(1, true, "lights on");
}

TEST_F(QueenLighting, LightsOffAndOnByRoom) {
	struct Case {
		uint16 room;
		int first; // the first colour switched
	} cases[] = { { 2, 16 }, { 103, 32 } };
	for (const Case &c : cases) {
		make();
		Queen::Display *d = display();
		const std::string what = "room " + std::to_string(c.room);
		d->loadRoom("ROOMA", c.room);
		d->palFadeIn(c.room);
		d->update();
		std::vector<uint8> before(d->screenPal(), d->screenPal() + 256 * 3);

		d->palCustomLightsOff(c.room);
		EXPECT_FALSE(d->palScrollable()) << what;
		for (int i = 0; i < 256; ++i) {
			const bool off = i >= c.first && i <= 223;
			for (int k = 0; k < 3; ++k) {
				ASSERT_EQ(off ? 0 : before[i * 3 + k], d->screenPal()[i * 3 + k]) << what << " colour " << i;
				ASSERT_EQ(off ? 0 : before[i * 3 + k], sys().palette[i * 4 + k]) << what << " colour " << i;
			}
		}
		// no colour cycling in the dark (room 2 rotates 120..127 on odd frames)
		d->palCustomScroll(c.room);
		d->palCustomScroll(c.room);
		EXPECT_EQ(0, d->screenPal()[120 * 3]) << what;
		EXPECT_TRUE(nothingPending()) << what;

		// from black: lights on restores up to 223 from its first colour
		d->palFadeOut(c.room);
		d->palCustomLightsOn(c.room);
		EXPECT_TRUE(d->palScrollable()) << what;
		EXPECT_EQ(0, d->palDirtyMin()) << what;
		EXPECT_EQ(223, d->palDirtyMax()) << what;
		for (int i = 0; i < 256; ++i) {
			const bool on = i >= (c.room == 103 ? 32 : 0) && i <= 223;
			for (int k = 0; k < 3; ++k) {
				ASSERT_EQ(on ? d->roomPal()[i * 3 + k] : 0, d->screenPal()[i * 3 + k]) << what << " colour " << i;
				if (on) {
					ASSERT_EQ(d->roomPal()[i * 3 + k], sys().palette[i * 4 + k]) << what << " colour " << i;
				}
			}
		}
	}
}

TEST_F(QueenLighting, BadLightFiles) {
	// a mask too short for where Joe stands
	EXPECT_EXIT(
		{
			make(true, lightMask(160 * 10));
			display()->loadRoom("ROOMA", 1);
			display()->dynalumUpdate(100, 100);
		},
		::testing::ExitedWithCode(1), "offset < _dynalum.mskSize");
	// a mask naming a light the table lacks
	std::string mask = lightMask();
	mask[(100 / 4) * 160 + 100 / 4] = 9;
	EXPECT_EXIT(
		{
			make(true, mask);
			display()->loadRoom("ROOMA", 1);
			display()->dynalumUpdate(100, 100);
		},
		::testing::ExitedWithCode(1), "light 9 past the 12 bytes");
}
