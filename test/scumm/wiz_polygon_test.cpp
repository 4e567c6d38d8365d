// HE polygons: hit tests on square and concave shapes, slots stored by scripts and erased,
// the room's POLD block (also damaged), and the turned corners used for rotated images.
#include "scumm/scumm_he.h"
#include "scumm/wiz_he.h"
#include "support/scumm/polygons.h"
#include "support/scumm/wiz.h"


#include "he_room_fixture.h"

namespace ScummTest {
namespace wiz_polygon_test {

using namespace ScummTestData;

// Stores four-cornered polygons, from script-like calls or a room's POLD block, and checks what
// the Wiz code then finds by hit test or draws through them. A test first enters a game with
// enterHE or start, since wiz() and the screen helpers work on the engine this sets up. Polygons
// then go into a table of slots, and hit tests and drawing look them up there by id. The mapping
// tests paint known pictures through such polygons and compare single pixels, or a hash of the
// whole back buffer, with what the corner order implies. Errors that end the game are checked with
// EXPECT_DEATH, which runs the statement in a child process, so the slots of the test itself stay
// as they were.
class ScummWizPolygons : public HERoomFixture {};

// Images mapped onto polygons: a 5 x 4 picture whose pixel (x, y) is 10 + x + 10 y, but for
// (1, 1), which holds the transparent colour 5.
class ScummWizPolygonMapping : public HERoomFixture {
protected:
	// At the default size the values run from 10 to 44, apart from the one transparent pixel. They
	// cannot be confused with the screen fills 1 and 2, the 0 of an empty destination image or the
	// 255 of a transparent pixel.
	static WizPicture picture(int w = 5, int h = 4) {
		return wizPicture(w, h, [](int x, int y) { return x == 1 && y == 1 ? 5 : 10 + x + 10 * y; });
	}
	static std::string raw(const WizPicture &p) {
		WizState st;
		st.picture = p;
		return awizImage(st);
	}
	// Enters a game holding the given images, keyed by number. Call it before front() or back(),
	// which read the current engine's screen; calling it again inside a loop gives each case
	// freshly filled buffers.
	Scumm::ScummEngine_v71he *start(const std::map<int, std::string> &images) {
		Scumm::ScummEngine_v71he *e = enterHE("", images);
		// The variable exists from HE 9.5 on; this game gets one to test with.
		e->VAR_WIZ_TCOLOR = 117;
		// 117 is the variable's number and 5 the colour stored in it. The 5 must agree with the
		// one in picture() and shown(), or the expected 255 would no longer match.
		e->globalVar(117) = 5;
		Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
		// The two buffers get different fills, so a test can tell an untouched pixel from a drawn
		// one and also see which buffer a draw went to.
		memset(vs.getPixels(0, 0), 1, vs.pitch * vs.h);
		memset(vs.getBackPixels(0, 0), 2, vs.pitch * vs.h);
		return e;
	}
	byte front(int x, int y) { return *_engine->_virtScreens[Scumm::kMainVirtScreen].getPixels(x, y); }
	byte back(int x, int y) { return *_engine->_virtScreens[Scumm::kMainVirtScreen].getBackPixels(x, y); }
	// What the picture shows at (x, y), transparent pixels as 255.
	static int shown(const WizPicture &p, int x, int y) { return p.at(x, y) == 5 ? 255 : p.at(x, y); }
};

TEST_F(ScummWizPolygons, PointsInsideOnEdgesAndOutside) {
	enterHE();
	// A square from 10 to 20, and a dart whose notch points at (8, 10).
	wiz().polygonStore(1, false, 10, 10, 20, 10, 20, 20, 10, 20);
	wiz().polygonStore(2, false, 100, 100, 120, 110, 100, 120, 108, 110);
	// On row 110 the dart is solid only from its notch at x = 108 to its tip at 120, so 112 hits
	// and 104 does not. On row 103 the notch edge is at 100 + 8 * 3 / 10 = 102.4 and the outer
	// edge at 106, so 104 hits and 102 misses. Row 117 mirrors this.
	struct Case {
		int id, x, y;
		bool hit;
	} cases[] = {
	    {1, 15, 15, true},   {1, 15, 10, true},  {1, 20, 15, true},  {1, 15, 20, true},  {1, 10, 15, true},
	    {1, 10, 10, true},   {1, 20, 20, true},  {1, 20, 10, true},  {1, 21, 15, false}, {1, 9, 15, false},
	    {1, 15, 21, false},  {1, 15, 9, false},  {2, 112, 110, true}, {2, 104, 110, false},
	    {2, 104, 103, true}, {2, 102, 103, false}, {2, 104, 117, true}, {2, 102, 117, false},
	    {2, 121, 110, false},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(wiz().polygonHit(c.id, c.x, c.y), c.hit ? c.id : 0) << c.id << " at " << c.x << ", " << c.y;
		// Id 0 searches whatever polygons are stored and returns the id found. The two shapes do
		// not overlap, so the answer must be the same as when asking by id.
		EXPECT_EQ(wiz().polygonHit(0, c.x, c.y), c.hit ? c.id : 0) << "any id at " << c.x << ", " << c.y;
	}
	// A point of one polygon asked of another is no hit.
	EXPECT_EQ(wiz().polygonHit(2, 15, 15), 0);
}

TEST_F(ScummWizPolygons, FirstSlotWinsAndSameIdsAreEachTested) {
	enterHE();
	// This polygon encloses the next one, so (20, 20) lies in both and only the slot order decides
	// which id comes back.
	wiz().polygonStore(7, false, 0, 0, 50, 0, 50, 50, 0, 50);
	wiz().polygonStore(3, false, 10, 10, 40, 10, 40, 40, 10, 40);
	wiz().polygonStore(7, false, 200, 200, 210, 200, 210, 210, 200, 210);
	EXPECT_EQ(wiz().polygonHit(0, 20, 20), 7) << "slot order, not id order";
	EXPECT_EQ(wiz().polygonHit(3, 20, 20), 3);
	// The first polygon with id 7 ends at 50 and misses this point. The search has to go on past a
	// matching id whose shape was not hit.
	EXPECT_EQ(wiz().polygonHit(7, 205, 205), 7) << "the second slot of id 7";
	EXPECT_EQ(wiz().polygonHit(0, 300, 300), 0) << "free slots never match";
}

TEST_F(ScummWizPolygons, SlotsFillUpAndEraseByRange) {
	enterHE();
	for (int i = 1; i <= 200; i++)
		wiz().polygonStore(i, false, 0, 0, 1, 0, 1, 1, 0, 1);
	EXPECT_DEATH(wiz().polygonStore(201, false, 0, 0, 1, 0, 1, 1, 0, 1), "out of polygon slot, max = 200");
	// Both ends of the range are included, so this frees exactly three slots: 5, 6 and 7.
	wiz().polygonErase(5, 7);
	for (int id : {4, 5, 6, 7, 8})
		EXPECT_EQ(wiz().polygonDefined(id), id >= 5 && id <= 7 ? 0 : 1) << id;
	// The freed slots take new polygons, and nothing more.
	for (int i = 0; i < 3; i++)
		wiz().polygonStore(300 + i, false, 0, 0, 1, 0, 1, 1, 0, 1);
	EXPECT_EQ(wiz().polygonDefined(302), 1);
	EXPECT_DEATH(wiz().polygonStore(400, false, 0, 0, 1, 0, 1, 1, 0, 1), "out of polygon slot");
}

TEST_F(ScummWizPolygons, RoomPolygonsLoadAndGoWithTheRoom) {
	RoomPolygon door{41, {10, 60, 60, 10}, {10, 10, 90, 90}};
	RoomPolygon window{42, {300, 340, 330, 310}, {20, 25, 60, 55}};
	Scumm::ScummEngine_v71he *e = enterHE(poldBlock({door, window}));
	EXPECT_EQ(wiz().polygonHit(0, 30, 30), 41);
	EXPECT_EQ(wiz().polygonHit(0, 320, 40), 42);
	EXPECT_EQ(wiz().polygonHit(0, 200, 40), 0);
	// A script's polygon outlives the room's.
	wiz().polygonStore(5, false, 500, 300, 520, 300, 520, 320, 500, 320);
	// This drops the polygons that came from the POLD block, while polygon 5, stored by a call,
	// keeps its slot.
	e->clearDrawQueues();
	EXPECT_EQ(wiz().polygonDefined(41), 0);
	EXPECT_EQ(wiz().polygonDefined(42), 0);
	EXPECT_EQ(wiz().polygonHit(0, 510, 310), 5);
}

TEST_F(ScummWizPolygons, DamagedPoldBlocksReadOnlyWhatTheyHold) {
	RoomPolygon a{1, {0, 10, 10, 0}, {0, 0, 10, 10}};
	RoomPolygon b{2, {20, 30, 30, 20}, {0, 0, 10, 10}};
	// The number of polygons read is limited both by the count and by the whole records present. A
	// count of 5 over two records gives two, and a count of 0 gives none although two records
	// follow. With 0xFFFFFFFF, a size worked out as count times record length would wrap in 32
	// bits, so it cannot serve as the bound.
	struct Case {
		const char *what;
		std::string pold;
		bool first, second;
	} cases[] = {
	    {"count larger than the block", poldBlock({a, b}, 5), true, true},
	    {"count of the whole range", poldBlock({a}, 0xFFFFFFFF), true, false},
	    {"second record cut short", block("POLD", le32(2) + polygonRecords({a, b}).substr(0, 60)), true, false},
	    {"count alone", block("POLD", le32(3)), false, false},
	    {"no count", block("POLD", ""), false, false},
	    {"count zero", poldBlock({a, b}, 0), false, false},
	};
	for (const Case &c : cases) {
		enterHE(c.pold);
		EXPECT_EQ(wiz().polygonDefined(1), c.first ? 1 : 0) << c.what;
		EXPECT_EQ(wiz().polygonDefined(2), c.second ? 1 : 0) << c.what;
	}
}

TEST_F(ScummWizPolygons, PolygonsOfOtherThanFourPointsEndTheGame) {
	// The trailing 3 is the point count written to the record; the four coordinate pairs are still
	// given. Loading the room is enough to end the game, with no hit test or drawing needed.
	RoomPolygon tri{1, {0, 10, 10, 0}, {0, 0, 10, 10}, 3};
	EXPECT_DEATH(enterHE(poldBlock({tri})), "Illegal polygon with 3 points");
}

TEST_F(ScummWizPolygons, TurnedCornersAndTheirRectangle) {
	struct Case {
		int angle;
		int x, y; // of the point (10, 4)
	} cases[] = {
	    // Truncated toward zero: cos 90 is not quite 0, so -4 comes out as -3.99... and -3.
	    {0, 10, 4}, {90, -3, 10}, {180, -10, -3}, {270, 3, -10}, {45, 4, 9}, {-90, 4, -10},
	};
	// The point turns about the origin in place: x' = x cos - y sin and y' = x sin + y cos. At 45
	// degrees this gives 6 * 0.707 = 4.24 and 14 * 0.707 = 9.9, cut to 4 and 9. The angles 270 and
	// -90 mean the same turn yet give x = 3 and x = 4, so bringing angles into one range first
	// would change results.
	for (const Case &c : cases) {
		Common::Point p(10, 4);
		Scumm::Wiz::polygonRotatePoints(&p, 1, c.angle);
		EXPECT_EQ(p.x, c.x) << c.angle;
		EXPECT_EQ(p.y, c.y) << c.angle;
	}
	Common::Point pts[3] = {Common::Point(-3, 5), Common::Point(7, -2), Common::Point(0, 0)};
	Common::Rect r;
	Scumm::Wiz::polygonCalcBoundBox(pts, 3, r);
	EXPECT_EQ(r.left, -3);
	EXPECT_EQ(r.top, -2);
	EXPECT_EQ(r.right, 8) << "right and bottom lie one past the last point";
	EXPECT_EQ(r.bottom, 6);
}

TEST_F(ScummWizPolygons, MappingOntoAnUndefinedPolygonEndsTheGame) {
	enterHE();
	EXPECT_DEATH(wiz().drawWizPolygon(1, 0, 9, 0, 0, 0, 0), "Polygon 9 is not defined");
}

TEST_F(ScummWizPolygonMapping, ThePicturesOwnRectangleShowsItMirroredOrTurned) {
	const WizPicture pic = picture();
	// The picture's top left, top right, bottom right and bottom left corners go to the polygon's
	// points in that order. The four cases cover the same rectangle and differ only in where the
	// list starts and which way it runs: with point 0 at x = 104, the picture's left column lands
	// on the right.
	struct Case {
		const char *what;
		int x[4], y[4];
		bool flipX, flipY;
	} cases[] = {
	    {"as it is", {100, 104, 104, 100}, {50, 50, 53, 53}, false, false},
	    {"mirrored", {104, 100, 100, 104}, {50, 50, 53, 53}, true, false},
	    {"upside down", {100, 104, 104, 100}, {53, 53, 50, 50}, false, true},
	    {"half a turn", {104, 100, 100, 104}, {53, 53, 50, 50}, true, true},
	};
	for (const Case &c : cases) {
		start({{1, raw(pic)}});
		wiz().polygonStore(3, false, c.x[0], c.y[0], c.x[1], c.y[1], c.x[2], c.y[2], c.x[3], c.y[3]);
		// The first argument is the image, the third the polygon, the fourth the flags and the
		// sixth the destination image, where 0 stands for the screen.
		wiz().drawWizPolygon(1, 0, 3, 0, 0, 0, 0);
		for (int y = 0; y < 4; y++)
			for (int x = 0; x < 5; x++) {
				// The transparent pixel is expected as 255, not as the background's 2: mapping
				// writes it instead of leaving a hole.
				const int want = shown(pic, c.flipX ? 4 - x : x, c.flipY ? 3 - y : y);
				EXPECT_EQ(back(100 + x, 50 + y), want) << c.what << " at " << x << ", " << y;
				EXPECT_EQ(front(100 + x, 50 + y), want) << c.what << ": the area reaches the front";
			}
		// The pixels just left, right and below the 5 x 4 area must keep their fill, which catches
		// a mapping that runs one too far.
		EXPECT_EQ(back(99, 50), 2) << c.what;
		EXPECT_EQ(back(105, 53), 2) << c.what;
		EXPECT_EQ(front(100, 54), 1) << c.what;
	}
}

TEST_F(ScummWizPolygonMapping, ATurnedSquareTakesTheCornersWhereTheyGo) {
	const WizPicture pic = wizPicture(3, 3, [](int x, int y) { return 20 + x + 3 * y; });
	Scumm::ScummEngine_v71he *e = start({{1, raw(pic)}});
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	// Clearing the dirty rows first makes sure that the values checked at the end come from this
	// draw.
	for (int i = 0; i < Scumm::kVirtScreenStrips; i++)
		vs.dirtyTop[i] = vs.dirtyBottom[i] = 0;
	// A diamond around (20, 14) reaching 4 pixels each way, its points in clockwise order from the
	// top. The point (17, 11) is 3 + 3 = 6 steps from the centre, so it lies outside although it
	// is within the bounding box.
	wiz().polygonStore(8, false, 20, 10, 24, 14, 20, 18, 16, 14);
	wiz().drawWizPolygon(1, 0, 8, Scumm::kWIFDrawFront, 0, 0, 0);
	EXPECT_EQ(front(20, 10), pic.at(0, 0));
	EXPECT_EQ(front(24, 14), pic.at(2, 0));
	EXPECT_EQ(front(20, 18), pic.at(2, 2));
	EXPECT_EQ(front(16, 14), pic.at(0, 2));
	EXPECT_EQ(front(20, 14), pic.at(1, 1));
	EXPECT_EQ(front(17, 11), 1) << "outside the diamond";
	EXPECT_EQ(back(20, 14), 2) << "the front alone is drawn";
	// Row 18 is drawn; a strip's dirty bottom is the row past its last.
	EXPECT_GE(vs.dirtyBottom[16 / 8], 19);
	// Column 24 is the first of strip 3. An area that left out its last column would mark strip 2
	// alone.
	EXPECT_GE(vs.dirtyBottom[24 / 8], 19);
}

TEST_F(ScummWizPolygonMapping, IntoAnImageBoundedByItsPixels) {
	const WizPicture pic = picture();
	WizState dest;
	dest.picture = wizPicture(30, 20, [](int, int) { return 0; });
	WizState shortDest = dest;
	// The image's stated height stays 20 while its pixel data holds only 300 bytes, so a bound
	// taken from the height would allow writes past the data.
	shortDest.wizdOverride = std::string(30 * 10, '\0'); // 10 of its 20 rows
	start({{1, raw(pic)}, {2, awizImage(dest)}, {3, awizImage(shortDest)}});
	wiz().polygonStore(3, false, 10, 5, 14, 5, 14, 8, 10, 8);
	wiz().drawWizPolygon(1, 0, 3, 0, 0, 2, 0);
	uint32 size = 0;
	// Drawing into an image changes its WIZD data in memory, so the result is read from there:
	// pixel (x, y) is at y * 30 + x.
	const byte *d = wiz().findWizBlock(Scumm::makeTag('W', 'I', 'Z', 'D'), 2, 0, &size);
	ASSERT_EQ(size, 600u);
	for (int y = 0; y < 4; y++)
		for (int x = 0; x < 5; x++)
			EXPECT_EQ(d[(5 + y) * 30 + 10 + x], shown(pic, x, y)) << x << ", " << y;
	EXPECT_EQ(d[5 * 30 + 9], 0);
	EXPECT_EQ(d[9 * 30 + 10], 0);
	// The short image takes the polygon in its rows, and refuses one past them.
	wiz().drawWizPolygon(1, 0, 3, 0, 0, 3, 0);
	// Its lowest points are on row 9, the last of the ten rows held. As on the screen, a corner
	// may go no further than the last row but one, so row 8 of polygon 3 passes and row 9 is
	// refused.
	wiz().polygonStore(4, false, 10, 5, 14, 5, 14, 9, 10, 9);
	EXPECT_DEATH(wiz().drawWizPolygon(1, 0, 4, 0, 0, 3, 0), "Invalid coords polygon 4");
}

// Screen-sized mappings: the screen's largest rectangle, a slightly turned one, a half-size and
// a stretched one, and shrunk or enlarged a little while turned either way; the screen's bytes
// are pinned.
TEST_F(ScummWizPolygonMapping, LargeMappingsDrawAsPinned) {
	// About every fifth pixel is transparent, in a slanted pattern; the others take the low byte
	// of x ^ y. Pixel (0, 0) is 5, while (2, 1) has 27 % 5 = 2 and so becomes 3. Neighbours mostly
	// differ, so a sampling shift of one pixel alters the hash.
	auto pattern = [](int x, int y) { return (x * 7 + y * 13) % 5 == 0 ? 5 : (x ^ y) & 0xFF; };
	struct Case {
		int w, h; // the picture's size
		int x[4], y[4];
		uint64_t hash;
	} cases[] = {
	    {640, 480, {0, 638, 638, 0}, {0, 0, 478, 478}, 0x358D164756D7B616ULL},
	    {640, 480, {4, 638, 634, 0}, {0, 6, 478, 472}, 0xF12180DAE78A1672ULL},
	    {640, 480, {10, 329, 329, 10}, {20, 20, 259, 259}, 0x9856563A8F185F6BULL},
	    {640, 480, {3, 600, 590, 13}, {7, 2, 300, 310}, 0x09F61084A02654F2ULL},
	    {640, 480, {5, 630, 636, 11}, {8, 2, 470, 476}, 0xD12438FB30024894ULL},
	    {640, 480, {9, 631, 622, 0}, {4, 11, 478, 471}, 0xEF36BFEC2F3CF773ULL},
	    // Enlarged a little while turned either way.
	    {600, 440, {2, 636, 630, 0}, {0, 5, 470, 464}, 0xDFA0530712FB985CULL},
	    {600, 440, {6, 638, 632, 1}, {9, 1, 474, 477}, 0x36652136608BA4ADULL},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " at corner " << c.x[0] << "," << c.y[0]);
		Scumm::ScummEngine_v71he *e = start({{1, raw(wizPicture(c.w, c.h, pattern))}});
		wiz().polygonStore(1, false, c.x[0], c.y[0], c.x[1], c.y[1], c.x[2], c.y[2], c.x[3], c.y[3]);
		wiz().drawWizPolygon(1, 0, 1, 0, 0, 0, 0);
		Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
		// Each byte is mixed in by xor and then a multiplication that wraps at 64 bits, so
		// position counts as well as value. Background pixels are included, which means a stray
		// write outside the polygon also changes the result. Changing the seed, the multiplier or
		// the scan order invalidates all the pinned values.
		uint64_t h = 1469598103934665603ULL;
		for (int y = 0; y < vs.h; y++)
			for (int x = 0; x < vs.w; x++)
				h = (h ^ back(x, y)) * 1099511628211ULL;
		EXPECT_EQ(h, c.hash);
	}
}

TEST_F(ScummWizPolygonMapping, PolygonsOffTheDestinationOrMisshapedEndTheGame) {
	start({{1, raw(picture())}});
	// Each case breaks one limit of the 640 x 480 screen: x = 639, x = -1, y = 479 and y = -3.
	// Corners may run from 0 to 638 and from 0 to 478.
	struct Case {
		int x0, y0, x1, y1;
	} cases[] = {{600, 10, 639, 20}, {-1, 10, 20, 20}, {10, 470, 20, 479}, {10, -3, 20, 5}};
	for (const Case &c : cases) {
		// The id is used again in each round, and an older polygon 1 left in an earlier slot would
		// be found first.
		wiz().polygonErase(1, 1);
		wiz().polygonStore(1, false, c.x0, c.y0, c.x1, c.y0, c.x1, c.y1, c.x0, c.y1);
		EXPECT_DEATH(wiz().drawWizPolygon(1, 0, 1, 0, 0, 0, 0), "Invalid coords polygon 1") << c.x0 << ", " << c.y0;
	}
	// The last column and row that may be reached.
	wiz().polygonErase(1, 1);
	wiz().polygonStore(1, false, 600, 440, 638, 440, 638, 478, 600, 478);
	wiz().drawWizPolygon(1, 0, 1, 0, 0, 0, 0);
	EXPECT_EQ(back(638, 478), shown(picture(), 4, 3));
	// Four corners are not kept as a count of 4: the same polygon drew a moment ago, and forcing
	// the field to 4 makes the draw refuse it.
	wiz()._polygons[0].pointCount = 4;
	EXPECT_DEATH(wiz().drawWizPolygon(1, 0, 1, 0, 0, 0, 0), "Invalid point count 4 for Polygon 1");
}

TEST_F(ScummWizPolygonMapping, TurnedOrScaledImagesDrawPlainAroundTheirCentre) {
	const WizPicture pic = wizPicture(6, 4, [](int x, int y) { return 30 + x + 6 * y; });
	start({{1, raw(pic)}});
	// The scale moves the top left corner but the picture keeps its 6 x 4 size. At 256 the corner
	// is (100 - 3, 100 - 2); at 512 the half sizes double, giving (94, 96); at 128 the half width
	// of 1.5 loses its fraction, giving (99, 99).
	struct Case {
		int scale, left, top; // where the plain picture lands for the centre (100, 100)
	} cases[] = {{256, 97, 98}, {512, 94, 96}, {128, 99, 99}};
	for (const Case &c : cases) {
		// The engine is kept between cases, so the last picture has to be wiped. Otherwise (100,
		// 99), checked as background at scale 512, would still hold a pixel drawn at scale 256.
		memset(_engine->_virtScreens[Scumm::kMainVirtScreen].getBackPixels(0, 0), 2, 640 * 480);
		wiz().drawWizComplexPolygon(1, 0, 100, 100, 0, 0, c.scale, nullptr, 0, 0, 0);
		EXPECT_EQ(back(c.left, c.top), pic.at(0, 0)) << c.scale;
		EXPECT_EQ(back(c.left + 5, c.top + 3), pic.at(5, 3)) << c.scale;
		EXPECT_EQ(back(c.left - 1, c.top), 2) << c.scale;
		EXPECT_EQ(back(c.left + 6, c.top + 3), 2) << c.scale;
	}
}

} // End of namespace wiz_polygon_test
} // End of namespace ScummTest
