// Humongous 8.0: the rows the HE 8.0 table changes, its handlers, and lines of pixels, actors
// and Wiz images.
#include "he_fixture.h"

#include "scumm/actor.h"
#include "scumm/gfx.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/wiz_he.h"
#include "support/scumm/charset.h"
#include "support/scumm/he80_script.h"
#include "support/scumm/wiz.h"

#include <climits>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace ScummTest {
namespace he_script_v80he_test {

using namespace ScummTestData;
using Points = std::set<std::pair<int, int>>;

// Runs the engine's HE 8.0 opcode handlers and drawing calls on small prepared scenes, then checks
// the pixels, stack, variables and engine fields they leave. Handler tests push the arguments,
// feed the byte that follows an opcode where it has one, and call the handler directly; the last
// two tests run whole scripts instead. Drawing tests fill the screen buffers with known colours
// first, because pointsNot reports whatever differs from a given colour. Wiz images are built in
// memory and must be stored with image() before a line, cursor or polygon names them by number.
class HE80Script_ : public HEFixture {
protected:
	// Boots the engine with the given scripts and brings it to the state the tests count on. A
	// failed start comes back as null, so callers assert on the result before touching it.
	Scumm::ScummEngine_v80he *start(const std::map<int, std::string> &scripts = {}) {
		Scumm::ScummEngine_v80he *e = startHE<Scumm::ScummEngine_v80he>("pajama", 80, scripts);
		if (!e)
			return nullptr;
		// While this flag is set, Wiz images are queued instead of drawn, so it is cleared to let
		// them reach the screen at once. The test of queued images raises it again by itself.
		e->_fullRedraw = false;
		// image() creates resources by number, so the table needs room for those numbers. It is
		// allocated only when it has fewer than 10 entries, which leaves a larger table as it is.
		if (e->res.num[Scumm::rtImage] < 10)
			e->allocResTypeData(Scumm::rtImage, Scumm::makeTag('A', 'W', 'I', 'Z'), 10, "images",
			                    Scumm::kDynamicResTypeMode);
		return e;
	}
	// Copies the encoded image into a new resource of exactly its size, so the engine finds it as
	// image n. The slot must exist already, which start() sees to.
	static void image(Scumm::ScummEngine *e, int n, const std::string &data) {
		byte *p = e->res.createResource(Scumm::rtImage, n, (uint32)data.size());
		memcpy(p, data.data(), data.size());
	}
	// Only the picture is set and the other fields keep their defaults; a test that needs a
	// hotspot adds it to the returned state before encoding it.
	static WizState rawState(const WizPicture &p) {
		WizState s;
		s.picture = p;
		return s;
	}
	static Scumm::VirtScreen &mainScreen(Scumm::ScummEngine *e) { return e->_virtScreens[Scumm::kMainVirtScreen]; }
	// Every buffer of the main screen to one colour.
	static void fill(Scumm::ScummEngine *e, byte front, byte back) {
		Scumm::VirtScreen &vs = mainScreen(e);
		// The length is pitch times height, not width times height, so bytes between the end of
		// one row and the start of the next are set too.
		memset(vs.pixels, front, (size_t)vs.pitch * vs.h);
		memset(vs.backPixels, back, (size_t)vs.pitch * vs.h);
	}
	// The points of the main screen whose front pixel is not the colour, in screen lines.
	static Points pointsNot(Scumm::ScummEngine *e, byte colour) {
		// Rows are read relative to the band and stored with topLine added, so the result compares
		// directly with coordinates passed to drawLine. Being a set, it counts places, not draws:
		// a pixel written twice appears once.
		Scumm::VirtScreen &vs = mainScreen(e);
		Points p;
		for (int y = 0; y < vs.h; y++)
			for (int x = 0; x < vs.w; x++)
				if (*vs.getPixels(x, y) != colour)
					p.insert({x, y + vs.topLine});
		return p;
	}
	// Moves a shape written from (0, 0) to where it was drawn, so one list of points serves any
	// position.
	static Points shifted(const Points &p, int dx, int dy) {
		Points out;
		for (const auto &q : p)
			out.insert({q.first + dx, q.second + dy});
		return out;
	}
};

TEST_F(HE80Script_, TheTableTakesTheHE80Rows) {
	Scumm::ScummEngine_v80he *e = start();
	ASSERT_NE(e, nullptr);
	struct Case {
		byte opcode;
		const char *name;
	};
	// The rows naming o6_invalid matter as much as the others: they check that these opcodes have
	// no working handler in this table, so one carried over from an earlier table would fail here.
	const Case cases[] = {
		{0x45, "o80_loadSBNG"},     {0x46, "o80_getFileSize"},   {0x48, "o80_stringToInt"},
		{0x49, "o80_getSoundVar"},  {0x4A, "o80_localizeArrayToRoom"}, {0x4D, "o80_readConfigFile"},
		{0x4E, "o80_writeConfigFile"}, {0x69, "o6_invalid"},     {0x6B, "o80_cursorCommand"},
		{0x70, "o80_setState"},     {0x76, "o6_invalid"},        {0x94, "o6_invalid"},
		{0x9E, "o6_invalid"},       {0xA5, "o6_invalid"},        {0xAC, "o80_drawWizPolygon"},
		{0xE0, "o80_drawLine"},     {0xE3, "o80_pickVarRandom"},
	};
	for (const Case &c : cases)
		EXPECT_STREQ(e->getOpcodeDesc(c.opcode), c.name) << (int)c.opcode;
}

TEST_F(HE80Script_, LinesDrawTheirEndsAndEveryStepthPointBetween) {
	Scumm::ScummEngine_v80he *e = start();
	ASSERT_NE(e, nullptr);
	const int top = mainScreen(e).topLine;
	struct Case {
		const char *what;
		int x1, y1, x, y, step;
		Points points; // from (0, 0)
	};
	// These points are exact, not merely close. At x = 4 the true height is 1.6 yet the point is
	// (4, 1), while at x = 2 a true 0.8 gives (2, 1). A line routine that rounds to the nearest
	// row would fail.
	const Points shallow = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 3}, {8, 3}, {9, 3}, {10, 4}};
	// Stepping counts from the first point after the start, not from the start itself. With step 3
	// that gives x = 1, 4, 7 and 10, with the start added; with step 4 it gives 1, 5 and 9, and
	// the end at 10 is added although the step misses it.
	const Points everyThird = {{0, 0}, {1, 0}, {4, 1}, {7, 3}, {10, 4}};
	const Case cases[] = {
		{"one point per column", 0, 0, 10, 4, 1, shallow},
		{"every third", 0, 0, 10, 4, 3, everyThird},
		{"a negative step as its size", 0, 0, 10, 4, -3, everyThird},
		{"step 0 as 1", 0, 0, 10, 4, 0, shallow},
		{"the end off the step", 0, 0, 10, 4, 4, {{0, 0}, {1, 0}, {5, 2}, {9, 3}, {10, 4}}},
		{"backwards",
		 10, 4, 0, 0, 1,
		 {{10, 4}, {9, 4}, {8, 3}, {7, 3}, {6, 3}, {5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 1}, {0, 0}}},
		{"steep", 0, 0, 2, 5, 1, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}}},
		{"one point", 3, 3, 3, 3, 1, {{3, 3}}},
	};
	// drawLine takes screen lines, so the band's top is added. The offset also keeps the shapes
	// away from the screen's edges, where missing points could be mistaken for clipping.
	const int ox = 40, oy = top + 30;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		fill(e, 0, 0);
		e->drawLine(ox + c.x1, oy + c.y1, ox + c.x, oy + c.y, c.step, 1, 7);
		EXPECT_EQ(pointsNot(e, 0), shifted(c.points, ox, oy));
	}

}

TEST_F(HE80Script_, ALineOfWildLengthIsNotDrawn) {
	Scumm::ScummEngine_v80he *e = start();
	ASSERT_NE(e, nullptr);
	fill(e, 0, 0);
	// Far ends a script's arithmetic made: the line would take minutes.
	e->drawLine(0, 0, INT_MAX, 1, 1, 1, 7);
	// Both the distance from INT_MIN to INT_MAX and the size of a step of INT_MIN are too large
	// for an int, so the length check has to work them out in a wider type.
	e->drawLine(INT_MIN, 0, INT_MAX, 0, INT_MIN, 1, 7);
	EXPECT_TRUE(pointsNot(e, 0).empty());
	// One of 65535 steps still is.
	e->drawLine(-65535 + 5, 1, 5, 1, 1, 1, 7);
	// The line runs from x = -65530 to 5 in steps of one, and only x = 0 to 5 lie on the screen,
	// which makes six pixels.
	EXPECT_EQ(pointsNot(e, 0).size(), 6u);
}

TEST_F(HE80Script_, PixelFlagsWriteOrCopyBetweenTheBuffers) {
	Scumm::ScummEngine_v80he *e = start();
	ASSERT_NE(e, nullptr);
	Scumm::VirtScreen &vs = mainScreen(e);
	// drawPixel takes the screen line y, while getPixels and getBackPixels take the row inside the
	// band; the two differ by topLine.
	const int x = 21, row = 13, y = row + vs.topLine;
	struct Case {
		int flags;
		byte front, back;
	};
	// Front starts at 7 and back at 9, so each expected value tells its source: 12 is the colour
	// written, 7 came from the front buffer and 9 from the back buffer.
	const Case cases[] = {
		{12, 12, 9},                 // the front only
		{0x8000 | 12, 12, 12},       // both buffers
		{0x1000000 | 12, 12, 12},
		{0x4000 | 12, 7, 7},         // front to back, the colour ignored
		{0x2000000, 7, 7},
		{0x2000 | 12, 9, 9},         // back to front
		{0x4000000, 9, 9},
		{0x4000 | 0x2000, 7, 7},     // the first copy wins
		{0x8000 | 0x2000 | 12, 9, 9}, // a copy before a colour
		{0x1FF, 0xFF, 9},            // the low byte alone is the colour
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
		fill(e, 7, 9);
		// The marks are cleared for each case; otherwise the strip dirtied by one case would
		// satisfy the check for the next.
		for (int i = 0; i < Scumm::kVirtScreenStrips; i++)
			vs.dirtyTop[i] = vs.dirtyBottom[i] = 0;
		e->drawPixel(x, y, c.flags);
		EXPECT_EQ(*vs.getPixels(x, row), c.front);
		EXPECT_EQ(*vs.getBackPixels(x, row), c.back);
		EXPECT_EQ(*vs.getPixels(x + 1, row), 7);
		EXPECT_EQ(*vs.getBackPixels(x, row + 1), 9);
		// The pixel's strip is to be redrawn over its line.
		EXPECT_LE(vs.dirtyTop[x / 8], row);
		// The bottom mark lies one past the last changed row. For x = 21 and row 13 that is strip
		// 2, whose bottom must be at least 14.
		EXPECT_GE(vs.dirtyBottom[x / 8], row + 1);
	}
	EXPECT_DEATH(e->drawPixel(x, y, 0x8000000 | 3), "drawPixel: unsupported flag 0x8000003");
}

TEST_F(HE80Script_, PixelsStayInsideTheScreenTheyFall) {
	Scumm::ScummEngine_v80he *e = start();
	ASSERT_NE(e, nullptr);
	// A room band 320 wide over the top rows, verbs below it with no background buffer.
	const int split = e->_screenHeight - 40;
	e->initScreens(0, split);
	// The main band is set up again at half the 640 width, so that a pixel can be on the screen
	// and still outside the band it falls in.
	e->initVirtScreen(Scumm::kMainVirtScreen, 0, 320, split, true, true);
	Scumm::VirtScreen &room = e->_virtScreens[Scumm::kMainVirtScreen];
	Scumm::VirtScreen &verbs = e->_virtScreens[Scumm::kVerbVirtScreen];
	ASSERT_EQ(verbs.topLine, split);
	ASSERT_GT(verbs.h, 10);
	ASSERT_EQ(verbs.backPixels, nullptr);
	const size_t roomBytes = (size_t)room.pitch * room.h, verbBytes = (size_t)verbs.pitch * verbs.h;
	byte *const roomPixels = (byte *)room.pixels, *const verbPixels = (byte *)verbs.pixels;
	memset(roomPixels, 1, roomBytes);
	memset(room.backPixels, 2, roomBytes);
	memset(verbPixels, 3, verbBytes);
	// Whole buffers are kept for comparison, so a stray write anywhere in them shows up, not just
	// one near the tested point.
	const std::vector<byte> roomFront(roomPixels, roomPixels + roomBytes);
	const std::vector<byte> roomBack(room.backPixels, room.backPixels + roomBytes);
	const std::vector<byte> verbFront(verbPixels, verbPixels + verbBytes);

	struct Case {
		const char *what;
		int x, y, flags;
	};
	// Each of these must change nothing in any of the three buffers. The two at x = 320 and 639
	// show that the limit is the width of the band under the pixel, not that of the screen.
	const Case nothing[] = {
		{"left of the screen", -1, 5, 0x8000 | 40},
		{"past 640", 640, 5, 0x8000 | 40},
		{"past the room band's width", 320, 5, 0x8000 | 40},
		{"far right on the band's last line", 639, split - 1, 0x8000 | 40},
		{"above the screen", 5, -1, 40},
		{"below every band", 5, e->_screenHeight, 40},
		{"a copy from a band with no background", 5, split + 3, 0x2000},
		{"a copy into a band with no background", 5, split + 3, 0x4000},
	};
	for (const Case &c : nothing) {
		SCOPED_TRACE(c.what);
		e->drawPixel(c.x, c.y, c.flags);
		EXPECT_EQ(std::vector<byte>(roomPixels, roomPixels + roomBytes), roomFront);
		EXPECT_EQ(std::vector<byte>(room.backPixels, room.backPixels + roomBytes), roomBack);
		EXPECT_EQ(std::vector<byte>(verbPixels, verbPixels + verbBytes), verbFront);
	}

	// A lower band's rows count from its own top line.
	e->drawPixel(6, split + 3, 0x8000 | 41);
	EXPECT_EQ(*verbs.getPixels(6, 3), 41);
	EXPECT_EQ(std::vector<byte>(roomPixels, roomPixels + roomBytes), roomFront);
	// This is the last column and last row of the room band. It must still be drawn, as the
	// counterpart to x = 320 being refused.
	e->drawPixel(319, split - 1, 42);
	EXPECT_EQ(*room.getPixels(319, split - 1), 42);
}

TEST_F(HE80Script_, LinesOfWizImagesAndActors) {
	Scumm::ScummEngine_v80he *e = start();
	ASSERT_NE(e, nullptr);
	const int top = mainScreen(e).topLine;
	image(e, 1, awizImage(rawState(wizPicture(1, 1, [](int, int) { return 50; }))));
	fill(e, 0, 0);
	e->drawLine(30, top + 20, 36, top + 20, 3, 3, 1);
	// Step 3 from 30 to 36 gives the start, then 31 and 34; the next would be 37, past the end, so
	// 36 is added as the end point.
	EXPECT_EQ(pointsNot(e, 0), (Points{{30, top + 20}, {31, top + 20}, {34, top + 20}, {36, top + 20}}));

	// Entering a room, the images wait for the room's picture: the queue counts the visits,
	// each point once.
	struct Visits {
		int x1, y1, x, y, step, n;
	};
	// The last number is the expected count of queued images. A line whose two ends coincide must
	// queue one image, not two, and the step of 4 over (0, 0) to (10, 4) visits x = 0, 1, 5, 9 and
	// 10.
	const Visits visits[] = {{30, 20, 32, 20, 1, 3}, {30, 20, 30, 20, 1, 1}, {0, 0, 10, 4, 1, 11}, {0, 0, 10, 4, 4, 5}};
	for (const Visits &v : visits) {
		SCOPED_TRACE(v.n);
		fill(e, 0, 0);
		e->_fullRedraw = true;
		e->drawLine(v.x1, top + v.y1, v.x, top + v.y, v.step, 3, 1);
		// The queue's length exposes a point visited twice, which the pixels can't show. The image
		// is a single pixel, so after the flush the number of changed pixels must match it as
		// well.
		EXPECT_EQ(e->_wiz->_imagesNum, v.n);
		EXPECT_TRUE(pointsNot(e, 0).empty());
		e->_fullRedraw = false;
		e->_wiz->flushWizBuffer();
		EXPECT_EQ(pointsNot(e, 0).size(), (size_t)v.n);
	}

	// The actor is drawn at each point and left at the last.
	Scumm::Actor *a = e->derefActor(2);
	a->putActor(5, 5, 1);
	e->drawLine(10, 10, 20, 15, 5, 2, 2);
	EXPECT_EQ(a->_pos.x, 20);
	EXPECT_EQ(a->_pos.y, 15);
	// A death check runs its statement in a child process, so the engine in this process is
	// unaffected by the failure.
	EXPECT_DEATH(e->drawLine(0, 0, 1, 1, 1, 2, 999), "Invalid actor 999 in drawLine");
}

TEST_F(HE80Script_, DrawLineTakesItsKindFromTheSubOperation) {
	Scumm::ScummEngine_v80he *e = start();
	ASSERT_NE(e, nullptr);
	const int top = mainScreen(e).topLine;
	fill(e, 0, 0);
	// x1, y1, x, y, id, step; then the code's byte.
	pushAll(e, {50, top + 8, 53, top + 8, 0x8000 | 22, 1});
	feed(e, "\x42");
	e->o80_drawLine();
	EXPECT_EQ(pointsNot(e, 0), (Points{{50, top + 8}, {51, top + 8}, {52, top + 8}, {53, top + 8}}));
	EXPECT_EQ(*mainScreen(e).getBackPixels(52, 8), 22);
	EXPECT_EQ(e->_scummStackPos, 0);
	pushAll(e, {0, 0, 1, 1, 1, 1});
	feed(e, "\x01");
	EXPECT_DEATH(e->o80_drawLine(), "o80_drawLine: default case 1");
}

TEST_F(HE80Script_, StringsReadAsDecimalNumbers) {
	Scumm::ScummEngine_v80he *e = start();
	ASSERT_NE(e, nullptr);
	struct Case {
		std::string text;
		int value;
	};
	// Leading blanks and one sign are accepted, reading stops at the first character that isn't a
	// digit, text without digits gives 0, and values beyond an int stop at its limits instead of
	// wrapping.
	const Case cases[] = {
		{"42abc", 42},
		{"", 0},
		{"abc", 0},
		{"  -17", -17},
		{"\t+8 9", 8},
		{"-", 0},
		{"2147483647", INT_MAX},
		{"99999999999", INT_MAX},
		{"-2147483648", INT_MIN},
		{"-99999999999", INT_MIN},
		// 99 characters are read, the hundredth is where the terminator stands.
		{std::string(98, ' ') + "75", 7},
		{std::string(99, ' ') + "7", 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		// The last argument is the highest index, not the length, so the array has one byte more
		// than the text.
		byte *data = e->defineArray(100, Scumm::ScummEngine_v72he::kArrayTypeString, 0, 0, 0, (int)c.text.size());
		memcpy(data, c.text.data(), c.text.size());
		e->push(e->readVar(100));
		e->o80_stringToInt();
		EXPECT_EQ(e->pop(), c.value);
	}

	// A text filling its array to the end, with no terminator, and an id with the HE 8.0 marks.
	byte *data = e->defineArray(100, Scumm::ScummEngine_v72he::kArrayTypeByte, 0, 0, 0, 1);
	data[0] = '6';
	data[1] = '1';
	// The handler must strip the added high bits before it looks up the array; with them left in,
	// the number names no array.
	e->push(e->readVar(100) | 0x33539000);
	e->o80_stringToInt();
	EXPECT_EQ(e->pop(), 61);

	// The handler's pop happens in the child process, so this 0 stays on the stack here. That does
	// no harm, as the next value is pushed above it.
	e->push(0);
	EXPECT_DEATH(e->o80_stringToInt(), "o80_stringToInt: Reference to zeroed array pointer \\(0\\)");
	e->push(77);
	EXPECT_DEATH(e->o80_stringToInt(), "o80_stringToInt: Reference to zeroed array pointer \\(77\\)");
}

TEST_F(HE80Script_, SoundBankAndSoundVariables) {
	Scumm::ScummEngine_v80he *e = start();
	ASSERT_NE(e, nullptr);
	struct Case {
		byte sub;
		int pushed;  // values on the stack before
		int left;    // values left after
		int32 bank;  // the bank value after
	};
	e->_heSndResId = 4;
	// The pushed value is 1 and the bank starts at 4, so only a command that really sets the bank
	// changes it: 232 does. 27 removes one value and leaves the bank alone, while 217 and 255 take
	// nothing.
	const Case cases[] = {{217, 0, 0, 4}, {255, 1, 1, 4}, {27, 2, 1, 4}, {232, 1, 0, 1}};
	for (const Case &c : cases) {
		SCOPED_TRACE((int)c.sub);
		e->_scummStackPos = 0;
		for (int i = 0; i < c.pushed; i++)
			e->push(1);
		feed(e, std::string(1, (char)c.sub));
		e->o80_loadSBNG();
		EXPECT_EQ(e->_scummStackPos, c.left);
		EXPECT_EQ(e->_heSndResId, c.bank);
	}
	feed(e, "\x05");
	EXPECT_DEATH(e->o80_loadSBNG(), "o80_loadSBNG: default case 5");

	// The answer varies between calls, so the test collects sixty of them and asks that exactly 1,
	// 2 and 3 turn up. The variable number cycles through 0 to 27, its whole accepted range; 28
	// and -1 are refused below.
	std::set<int> seen;
	for (int i = 0; i < 60; i++) {
		e->_scummStackPos = 0;
		pushAll(e, {12, i % 28});
		e->o80_getSoundVar();
		ASSERT_EQ(e->_scummStackPos, 1);
		seen.insert(e->pop());
	}
	EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
	pushAll(e, {12, 28});
	EXPECT_DEATH(e->o80_getSoundVar(), "Illegal sound variable 28");
	pushAll(e, {12, -1});
	EXPECT_DEATH(e->o80_getSoundVar(), "Illegal sound variable -1");
}

TEST_F(HE80Script_, SetStateKeepsFifteenBitsAndTakesTheObjectOffTheDrawQueue) {
	Scumm::ScummEngine_v80he *e = start();
	ASSERT_NE(e, nullptr);
	ASSERT_GT(e->_numLocalObjects, 2);
	// The draw queue holds indexes into _objs, not object numbers. Object 40 sits at index 2, so
	// its entry is the first one and the entry holding 1 belongs to another object.
	e->_objs[2].number = 40;
	e->_objectDrawQueue[0] = 2;
	e->_objectDrawQueue[1] = 1;
	e->_objectDrawQueueCount = 2;
	Scumm::VirtScreen &vs = mainScreen(e);
	for (int i = 0; i < Scumm::kVirtScreenStrips; i++)
		vs.dirtyTop[i] = vs.dirtyBottom[i] = 0;
	// 0x8003 has bit 15 set; keeping only the low fifteen bits leaves 3.
	pushAll(e, {40, 0x8003});
	e->o80_setState();
	EXPECT_EQ(e->getState(40), 3);
	// The entry is zeroed in place and the rest don't move up, so the other object's entry keeps
	// its position.
	EXPECT_EQ(e->_objectDrawQueue[0], 0);
	EXPECT_EQ(e->_objectDrawQueue[1], 1);
	pushAll(e, {40, 5});
	e->o80_setState();
	EXPECT_EQ(e->getState(40), 5);
	// The strips were cleared before both state changes, so a bottom of 0 everywhere shows that
	// neither asked for a redraw.
	for (int i = 0; i < Scumm::kVirtScreenStrips; i++)
		EXPECT_EQ(vs.dirtyBottom[i], 0) << "strip " << i;
	// An object not in the room only changes state.
	pushAll(e, {41, 2});
	e->o80_setState();
	EXPECT_EQ(e->getState(41), 2);
	EXPECT_EQ(e->_objectDrawQueue[1], 1);
}

TEST_F(HE80Script_, CursorCommandsCountStatesAndTakeWizImages) {
	Scumm::ScummEngine_v80he *e = start();
	ASSERT_NE(e, nullptr);
	struct Case {
		byte sub;
		int8 state, userPut; // before
		int8 stateAfter, userPutAfter;
	};
	// Both counters are signed and may go below zero: 149 and 151 take them from 0 to -1. Input
	// may also rise above 1, as 150 shows by reaching 2, whereas the cursor count may not, as the
	// death check further down shows.
	const Case cases[] = {
		{144, 0, 0, 1, 0}, {145, 1, 0, 0, 0}, {146, 0, 0, 0, 1}, {147, 0, 1, 0, 0},
		{148, 0, 0, 1, 0}, {149, 0, 0, -1, 0}, {150, 0, 1, 0, 2}, {151, 0, 0, 0, -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE((int)c.sub);
		e->_cursorState = c.state;
		e->_userPut = c.userPut;
		e->_verbMouseOver = 5;
		feed(e, std::string(1, (char)c.sub));
		e->o80_cursorCommand();
		EXPECT_EQ(e->_cursorState, c.stateAfter);
		EXPECT_EQ(e->_userPut, c.userPutAfter);
		EXPECT_EQ(e->readVar(e->VAR_CURSORSTATE), c.stateAfter);
		EXPECT_EQ(e->readVar(e->VAR_USERPUT), c.userPutAfter);
		EXPECT_EQ(e->_verbMouseOver, 5) << "no verbs to highlight";
	}

	// The text colours of the charset the texts use.
	e->_string[1]._default.charset = 2;
	// The count is on top, with that many colours below it in order. Three colours fill entries 0
	// to 2 of the map, and entry 3 stays 0.
	pushAll(e, {11, 12, 13, 3});
	feed(e, "\x9D");
	e->o80_cursorCommand();
	EXPECT_EQ(e->_charsetColorMap[0], 11);
	EXPECT_EQ(e->_charsetColorMap[2], 13);
	EXPECT_EQ(e->_charsetColorMap[3], 0);
	EXPECT_EQ(e->_charsetData[2][1], 12);

	// Image cursors; 60 drops the value above the image.
	WizState s = rawState(wizPicture(4, 3, [](int x, int) { return 30 + x; }));
	s.spot = true;
	s.spotX = 2;
	s.spotY = 1;
	image(e, 1, awizImage(s));
	image(e, 2, awizImage(rawState(wizPicture(6, 2, [](int, int) { return 40; }))));
	struct ImageCase {
		byte sub;
		std::vector<int> stack;
		int w, h, hotX;
	};
	// The cursor takes the image's size, and its hotspot when the image has one: image 1 gives
	// hotX 2, while image 2 has none and gives 0. For 60, the 77 is on top and is popped before
	// the image number.
	const ImageCase images[] = {{19, {1}, 4, 3, 2}, {20, {2}, 6, 2, 0}, {60, {1, 77}, 4, 3, 2}};
	for (const ImageCase &c : images) {
		SCOPED_TRACE((int)c.sub);
		e->_scummStackPos = 0;
		for (int v : c.stack)
			e->push(v);
		feed(e, std::string(1, (char)c.sub));
		e->o80_cursorCommand();
		EXPECT_EQ(e->_scummStackPos, 0);
		EXPECT_EQ(e->_cursor.width, c.w);
		EXPECT_EQ(e->_cursor.height, c.h);
		EXPECT_EQ(e->_cursor.hotX, c.hotX);
	}

	// 0x94 is 148, which adds one, so starting from 1 brings the count to 2 and stops the engine.
	e->_cursorState = 1;
	feed(e, "\x94");
	EXPECT_DEATH(e->o80_cursorCommand(), "Cursor state greater than 1 in script");
	// The version 6 hotspot and transparency commands are gone.
	for (const char *sub : {"\x9A", "\xD6", "\x99"}) {
		feed(e, sub);
		EXPECT_DEATH(e->o80_cursorCommand(), "o80_cursorCommand: default case");
	}
}

TEST_F(HE80Script_, WizPolygonsTakeTheImageOntoThePolygon) {
	Scumm::ScummEngine_v80he *e = start();
	ASSERT_NE(e, nullptr);
	// Each of the twenty pixels gets its own colour, 20 to 39, so a flipped, shifted or stretched
	// copy can't pass by accident.
	const WizPicture pic = wizPicture(5, 4, [](int x, int y) { return 20 + x + 5 * y; });
	image(e, 1, awizImage(rawState(pic)));
	// The corners are inclusive: 100 to 104 and 50 to 53 cover 5 by 4 pixels, the image's own
	// size, so each image pixel lands on exactly one screen pixel.
	e->_wiz->polygonStore(3, false, 100, 50, 104, 50, 104, 53, 100, 53);
	fill(e, 1, 2);
	pushAll(e, {1, 3});
	e->o80_drawWizPolygon();
	Scumm::VirtScreen &vs = mainScreen(e);
	for (int y = 0; y < 4; y++)
		for (int x = 0; x < 5; x++)
			EXPECT_EQ(*vs.getBackPixels(100 + x, 50 + y - vs.topLine), pic.at(x, y)) << x << "," << y;
	// The column just left of the polygon must keep the fill colour, which shows that the drawing
	// stops at its edge.
	EXPECT_EQ(*vs.getBackPixels(99, 50 - vs.topLine), 2);
	EXPECT_EQ(e->_scummStackPos, 0);
	pushAll(e, {1, 9});
	EXPECT_DEATH(e->o80_drawWizPolygon(), "Polygon 9 is not defined");
}

TEST_F(HE80Script_, AGameScriptRunsTheHE80Opcodes) {
	// The script has to be built before the engine exists, so the band's top line is assumed to be
	// 0 here and asserted once the engine has started.
	const int top = 0;
	HE80Script s;
	// A number typed into a text field.
	s.pushText("1234 points").ins("o72_arrayOps", 7).word(100);
	s.pushVar(100).ins("o80_stringToInt").setVar(101);
	// The cut-scene pointer: no cursor, no input.
	s.ins("o80_cursorCommand", 145).ins("o80_cursorCommand", 147);
	s.push(9).ins("o80_loadSBNG", 232);
	// A fence of every other point, its ends, into the background too.
	s.push(60).push(top + 40).push(68).push(top + 40);
	// 16384 * 2 + 99 is 32867, or 0x8063. The line's id is thus worked out by the script itself,
	// and adding does the same as combining the bits because 99 fits below bit 15.
	s.push(16384).push(2).ins("o6_mul").push(99).ins("o6_add"); // 0x8000 | 99
	s.push(2).ins("o80_drawLine", 66);
	s.push(40).push(2).ins("o80_setState");
	s.push(17).push(5).ins("o80_getSoundVar").setVar(102);
	s.ins("o6_stopObjectCode");
	Scumm::ScummEngine_v80he *e = start({{1, stopCode(6)}, {2, s.code()}});
	ASSERT_NE(e, nullptr);
	ASSERT_EQ(mainScreen(e).topLine, top);
	fill(e, 0, 0);
	// Both counters start at 1 so that the zeros expected after the script can only come from its
	// two cursor commands.
	e->_cursorState = 1;
	e->_userPut = 1;
	e->runScript(2, false, false, nullptr);

	EXPECT_EQ(e->readVar(101), 1234);
	EXPECT_EQ(e->readVar(e->VAR_CURSORSTATE), 0);
	EXPECT_EQ(e->readVar(e->VAR_USERPUT), 0);
	EXPECT_EQ(e->_heSndResId, 9);
	// Step 2 from 60 gives the start, then 61, 63, 65 and 67, and the end at 68.
	EXPECT_EQ(pointsNot(e, 0), (Points{{60, 40}, {61, 40}, {63, 40}, {65, 40}, {67, 40}, {68, 40}}));
	EXPECT_EQ(*mainScreen(e).getBackPixels(65, 40), 99);
	EXPECT_EQ(e->getState(40), 2);
	EXPECT_GE(e->readVar(102), 1);
	EXPECT_LE(e->readVar(102), 3);
	EXPECT_EQ(e->_scummStackPos, 0);
}

TEST_F(HE80Script_, TheCharsetAScriptSelectsIsReadBackFromItsVariable) {
	HE80Script s;
	// Charset 2 is selected before charset 1 and the variable is copied after each, so a value
	// that was fixed or updated only once would fail one of the two checks.
	s.push(2).ins("o80_cursorCommand", 156);
	s.pushVar(80).setVar(103);
	s.push(1).ins("o80_cursorCommand", 156);
	s.pushVar(80).setVar(104);
	s.ins("o6_stopObjectCode");
	Scumm::ScummEngine_v80he *e = startHE<Scumm::ScummEngine_v80he>(
	    "pajama", 80, {{1, stopCode(6)}, {2, s.code()}}, "", [](Game &game) {
		    for (int c = 1; c <= 2; c++)
			    game.addResource(kCharsetResource, c, 1, charBlock(1, 8, 128, {{'a', solidGlyph(4, 8, 1)}}));
	    });
	ASSERT_NE(e, nullptr);
	ASSERT_EQ(e->VAR_CURRENT_CHARSET, 80);
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(e->readVar(103), 2);
	EXPECT_EQ(e->readVar(104), 1);
	EXPECT_EQ(e->_string[0]._default.charset, 1);
}

} // namespace he_script_v80he_test
} // End of namespace ScummTest
