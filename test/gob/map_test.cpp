// The goblins' grid: step directions with the ladder rule, way points, direct and long
// paths, items in cells, and the map-object files with their unused blocks and limits.
#include "goblin_scene.h"

#include "gob/sound.h"
#include "support/test_util.h"

namespace map_test {

using namespace GobTest;

// Gives the path and map-file tests an empty grid and short helpers to fill it. The grid and way
// points are globals of Gob, so a test has to set what it relies on.
class GobMapTest : public GoblinSceneFixture {
protected:
	// The map globals keep their values between tests, so they are cleared after the base fixture
	// is ready.
	void SetUp() override {
		GoblinSceneFixture::SetUp();
		Gob::map_reset();
	}
	// Takes x before y, but the map is indexed row first. A value of 0 blocks a cell, 1 is plain
	// floor, and the direction cases use 3 and 6 for ladders.
	static void open(int x, int y, int8_t v = 1) { Gob::map_passMap[y][x] = v; }
	static void openAll() { memset(Gob::map_passMap, 1, sizeof(Gob::map_passMap)); }
	// The chain, its last point repeated to fill the 40 entries (a shorter chain finds none).
	static void wayPoints(std::initializer_list<std::pair<int, int>> points) {
		// Needs at least one point and at most kMapWayPoints, since the fill copies the entry
		// before it. With four points, entries 4 to 39 repeat entry 3.
		int i = 0;
		for (const auto &p : points)
			Gob::map_wayPoints[i++] = {(int16)p.first, (int16)p.second};
		for (; i < Gob::kMapWayPoints; i++)
			Gob::map_wayPoints[i] = Gob::map_wayPoints[i - 1];
	}
};

// Each case opens a few cells around (5, 5) and asks for one step. The start cell itself is often
// left blocked, which does not stop the goblin from leaving it.
TEST_F(GobMapTest, DirectionsStepTowardsTheTarget) {
	struct Case {
		const char *what;
		std::vector<std::array<int, 3>> cells; // x, y, value (all else blocked)
		int x0, y0, x1, y1;
		int expected;
	};
	// Straight up tries up, then up-left, then up-right. A diagonal target takes the diagonal if
	// it is open and otherwise falls back, to up or left here. A ladder value in the start cell, 3
	// or 6, puts the vertical step before an open diagonal.
	const Case cases[] = {
	    {"on the target", {{5, 5, 1}}, 5, 5, 5, 5, 0},
	    {"target off the grid", {{5, 5, 1}, {6, 5, 1}}, 5, 5, 30, 5, 0},
	    {"left", {{4, 5, 1}}, 5, 5, 0, 5, Gob::kDirLeft},
	    {"right blocked", {{4, 5, 1}}, 5, 5, 9, 5, 0},
	    {"up blocked, up-left open", {{4, 4, 1}, {6, 4, 1}}, 5, 5, 5, 0, Gob::kDirUpLeft},
	    {"up and up-left blocked", {{6, 4, 1}}, 5, 5, 5, 0, Gob::kDirUpRight},
	    {"down first", {{5, 6, 1}, {4, 6, 1}}, 5, 5, 5, 9, Gob::kDirDown},
	    {"up-right, then up", {{5, 4, 1}}, 5, 5, 9, 0, Gob::kDirUp},
	    {"down-left, then left", {{4, 5, 1}}, 5, 5, 0, 9, Gob::kDirLeft},
	    {"ladder up though the target is also left", {{5, 5, 3}, {5, 4, 1}, {4, 4, 1}}, 5, 5, 0, 0, Gob::kDirUp},
	    {"ladder of goblin 1 down", {{5, 5, 6}, {5, 6, 1}, {6, 6, 1}}, 5, 5, 9, 9, Gob::kDirDown},
	    {"plain floor takes the diagonal", {{5, 5, 1}, {5, 4, 1}, {4, 4, 1}}, 5, 5, 0, 0, Gob::kDirUpLeft},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Cells opened for the previous case would change the choice in this one.
		Gob::map_reset();
		for (const auto &cell : c.cells)
			open(cell[0], cell[1], (int8_t)cell[2]);
		EXPECT_EQ(Gob::map_getDirection(c.x0, c.y0, c.x1, c.y1), c.expected);
	}
	// A start off the grid reads nothing outside the map.
	EXPECT_EQ(Gob::map_getDirection(-3, 40, 0, 0), 0);
}

TEST_F(GobMapTest, PathsGoDirectlyOrAlongWayPoints) {
	// Row 20 with a wall at x 10; row 19 open from 9 to 11 goes round it.
	for (int x = 0; x < 26; x++)
		open(x, 20);
	// Blocks the straight walk along row 20, so a target beyond x 10 needs the detour over row 19.
	Gob::map_passMap[20][10] = 0;
	for (int x = 9; x <= 11; x++)
		open(x, 19);
	// A result of 1 means the target was reached, and 3 that the walk got stuck.
	EXPECT_EQ(Gob::map_checkDirectPath(2, 20, 8, 20), 1);
	EXPECT_EQ(Gob::map_checkDirectPath(5, 20, 15, 20), 3) << "the wall stops the straight walk";
	wayPoints({{8, 20}, {9, 19}, {11, 19}, {12, 20}});
	// Way point 0 at (8, 20) is three cells from x 5. From x 15 the nearest is (12, 20), also
	// three cells away, which fills entries 3 to 39, so the last copy wins.
	EXPECT_EQ(Gob::map_findNearestWayPoint(5, 20), 0);
	EXPECT_EQ(Gob::map_findNearestWayPoint(15, 20), 39) << "ties go to the later point";
	// These two indices bound the part of the chain that map_optimizePoints looks at, here the
	// four distinct points.
	Gob::map_nearestWayPoint = 0;
	Gob::map_nearestDest = 3;
	// Point 3 lies in the goblin's own row, so walking towards it runs into the wall. Point 2 at
	// (11, 19) draws the goblin up to row 19 and past it.
	EXPECT_EQ(Gob::map_optimizePoints(5, 20), 2) << "the last way point reachable in walking order";
	EXPECT_TRUE(Gob::map_checkLongPath(5, 20, 15, 20, 2, 3));
	// Closes the last cell of the detour, so even the full chain from 0 to 3 no longer leads round
	// the wall.
	Gob::map_passMap[19][11] = 0;
	EXPECT_FALSE(Gob::map_checkLongPath(5, 20, 15, 20, 0, 3));

	// Ties go to the later point; a point off the grid ends the chain.
	wayPoints({{3, 3}, {5, 3}, {4, 5}});
	// (3, 3) and (5, 3) are both one cell from (4, 3), and the later one, index 1, is chosen.
	EXPECT_EQ(Gob::map_findNearestWayPoint(4, 3), 1);
	// The grid is 26 cells wide, so x 26 is the first column outside it. Spoiling just the last
	// entry is enough to find nothing.
	Gob::map_wayPoints[39] = {26, 0};
	EXPECT_EQ(Gob::map_findNearestWayPoint(4, 3), -1) << "fewer than 40 usable points find none";
	// 7 is an arbitrary mark that must survive. Entry 0 is put off the grid below, which ends the
	// chain before any point counts.
	Gob::map_nearestWayPoint = 7;
	Gob::map_gobX = 4;
	Gob::map_gobY = 4;
	Gob::map_wayPoints[0] = {-1, 0};
	Gob::map_findNearestToGob();
	EXPECT_EQ(Gob::map_nearestWayPoint, 7) << "no way point found leaves the index";
}

// A cell holds two items, one per byte. The first item, 5, goes into the high byte as 0x0500, and
// the second fills the low byte, giving 0x0507.
TEST_F(GobMapTest, ItemsFillTheFreeByteOfACell) {
	Gob::map_putItem(3, 3, 5);
	EXPECT_EQ(Gob::map_itemMap[3][3], 0x0500);
	Gob::map_putItem(3, 3, 7);
	EXPECT_EQ(Gob::map_itemMap[3][3], 0x0507);
	Gob::map_putItem(26, 3, 7); // off the grid: nothing
	Gob::map_putItem(3, -1, 7);
}

// Sets distinct values in the parts of a map file, loads it and checks where they land. A part
// read with the wrong length would shift the ones after it, so the later checks also guard the
// earlier reads.
TEST_F(GobMapTest, MapObjectFilesBuildTheScene) {
	MapObjectsFile m = floorScene();
	m.pass[5][5] = 6;
	m.items[21][7] = 4;
	m.wayPoints[0][0] = 8;
	m.wayPoints[0][1] = 20;
	m.itemPositions[4][0] = 6;
	m.itemPositions[4][1] = 21;
	m.itemPositions[4][2] = 4;
	m.tableSizes = {2, 0, 3};
	// The first name gets a file below and the second does not, which checks that a missing sound
	// leaves an empty slot instead of ending the load.
	m.sounds = {"step", "missing"};
	m.goblins[0].x = 11;
	m.goblins[0].y = 12;
	m.goblins[0].order = 4;
	m.goblins[1].statesFrom = 3;
	MapState loud;
	loud.layer = kStillLayer;
	loud.spare0 = 77;
	loud.sound = true;
	loud.sndSlot = 0;
	loud.sndFreq = 9000;
	loud.sndRepeat = 2;
	loud.sndFrame = 0x0305;
	// States are keyed by state number and column. Only column 2 of state 30 is given, so column 1
	// must come out null.
	m.goblins[0].states[{30, 2}] = loud;
	MapState quiet;
	quiet.sound = false;
	// A slot number without the sound flag must be ignored, so the loaded state has -1 and not 9.
	quiet.sndSlot = 9;
	m.goblins[0].states[{31, 5}] = quiet;
	// A fourth goblin joins the three of the floor scene. Its states are needed by the later
	// checks on goblin 3.
	m.goblins.push_back(goblinRecord());
	m.objects = {objectRecord(40, 50), objectRecord(60, 70)};
	m.trailing = {false, true, false};
	m.itemTable = true;
	// Five entries for items 0 to 4. Item 5 lies beyond them and must keep the loader's default of
	// 100.
	m.itemObjects = {100, 1, -1, 0, 1};
	writeMap("scene.avo", m);
	_dir.writeFile("step.SND", std::string(100, '\x80'));
	// The map does not name this sound; the loader brings it in itself, into slot 14 behind the 14
	// slots a map may use. The sizes 100 and 50 tell the two sounds apart.
	_dir.writeFile("diamant1.snd", std::string(50, '\x90'));
	runScene([](ScriptAssembler &) {});
	// Asks for the .map name although the file on disk is scene.avo: the loader finds it by base
	// name and sets map_fromAvo.
	Gob::gob_loadObjects("scene.map");

	EXPECT_EQ(Gob::map_fromAvo, 1);
	EXPECT_STREQ(Gob::map_baseName, "scene");
	EXPECT_EQ(Gob::map_passMap[5][5], 6);
	EXPECT_EQ(Gob::map_itemMap[21][7], 4) << "item bytes go into the low byte";
	EXPECT_EQ(Gob::map_wayPoints[0].x, 8);
	EXPECT_EQ(Gob::map_itemPositions[4].orient, 4);
	// These are assertions, not expectations, because the code below indexes the goblins and
	// objects and would follow null pointers if the counts were wrong.
	ASSERT_EQ(Gob::gob_goblinCount, 4);
	ASSERT_EQ(Gob::gob_objCount, 2);
	Gob::Gob_ObjDesc *g0 = goblin(0);
	EXPECT_EQ(g0->x, 11);
	EXPECT_EQ(g0->y, 12);
	EXPECT_EQ(g0->state, 18);
	EXPECT_EQ(g0->stateTable, g0->ownStateTable);
	EXPECT_EQ(goblin(1)->statesFrom, 3);
	const Gob::Gob_StateDesc *d = g0->ownStateTable[30][2];
	ASSERT_NE(d, nullptr);
	EXPECT_EQ(d->layer, kStillLayer);
	EXPECT_EQ(d->unk0, 77);
	EXPECT_EQ(d->sndSlot, 0);
	EXPECT_EQ(d->sndFreq, 9000);
	EXPECT_EQ(d->sndFrame, 0x0305);
	ASSERT_NE(g0->ownStateTable[31][5], nullptr);
	EXPECT_EQ(g0->ownStateTable[31][5]->sndSlot, -1) << "no sound: the slot is not read";
	EXPECT_EQ(g0->ownStateTable[30][1], nullptr);

	// The loader's own states.
	EXPECT_EQ(g0->ownStateTable[39][0]->layer, 98);
	EXPECT_EQ(goblin(2)->ownStateTable[39][0]->layer, 100);
	EXPECT_EQ(goblin(1)->ownStateTable[10][0]->sndFrame, 13);
	EXPECT_EQ(goblin(2)->ownStateTable[29][0]->sndFrame, 13);
	EXPECT_EQ(goblin(0)->ownStateTable[10][0]->sndFrame, 0);
	ASSERT_EQ(goblin(3)->ownStateCount, 70);
	EXPECT_EQ(goblin(3)->ownStateTable[45][0]->animation, 9);
	EXPECT_EQ(goblin(3)->ownStateTable[45][0]->layer, 5);

	EXPECT_EQ(Gob::gob_objects[1]->x, 60);
	// The carried object is made by the loader. It has its own slot and is not part of the object
	// count of 2.
	Gob::Gob_ObjDesc *carried = Gob::gob_objects[Gob::kGobCarriedObject];
	ASSERT_NE(carried, nullptr);
	EXPECT_EQ(carried->type, 1);
	EXPECT_EQ(carried->loop, 1);
	EXPECT_EQ(carried->ownStateTable[0][0]->layer, 27);
	EXPECT_EQ(Gob::gob_itemToObject[1], 1);
	EXPECT_EQ(Gob::gob_itemToObject[2], -1);
	EXPECT_EQ(Gob::gob_itemToObject[5], 100) << "items the table does not name keep 100";

	ASSERT_NE(Gob::gob_soundData[0], nullptr);
	EXPECT_EQ(Gob::gob_soundData[0]->size, 100);
	EXPECT_EQ(Gob::gob_soundData[1], nullptr) << "a missing sound file leaves its slot empty";
	ASSERT_NE(Gob::gob_soundData[14], nullptr);
	EXPECT_EQ(Gob::gob_soundData[14]->size, 50);
	EXPECT_EQ(cell(114), -2);

	// Freed entries are set back to null, so no stale pointers stay behind in the tables.
	Gob::gob_freeAll();
	EXPECT_EQ(Gob::gob_goblins[0], nullptr);
	EXPECT_EQ(Gob::gob_soundData[14], nullptr);
}

TEST_F(GobMapTest, WithoutAnAvoFileTheGridStays) {
	MapObjectsFile m;
	m.avo = false;
	writeMap("plain.map", m);
	// Marks one cell before the load. A file without the grid part must leave it at 6.
	open(3, 3, 6);
	runScene([](ScriptAssembler &) {});
	Gob::gob_loadObjects("plain.map");
	EXPECT_EQ(Gob::map_fromAvo, 0);
	EXPECT_EQ(Gob::map_passMap[3][3], 6);
	EXPECT_NE(Gob::gob_objects[Gob::kGobCarriedObject], nullptr) << "no goblins, no objects: still the carried object";
	EXPECT_EXIT(Gob::map_load(), testing::ExitedWithCode(1), "map_load: Loading .pas/.pos files is not supported!");
}

TEST_F(GobMapTest, DamagedMapObjectFilesAreRefused) {
	struct Case {
		const char *what;
		std::function<void(MapObjectsFile &)> damage;
		const char *message;
	};
	// The counts and the name go just past what is accepted: 15 sounds against 14, ten letters
	// against 9, five goblins where four load. The messages are regular expressions, so literal
	// parentheses are escaped.
	const Case cases[] = {
	    {"too many sounds", [](MapObjectsFile &m) { m.sounds.assign(15, "s"); }, "names 15 sounds \\(at most 14\\)"},
	    {"a long sound name", [](MapObjectsFile &m) { m.sounds = {"tenletters"}; }, "\"tenletters\" is longer than 9"},
	    {"five goblins", [](MapObjectsFile &m) { m.goblins.assign(5, goblinRecord()); }, "creates 5 goblins"},
	    {"eleven objects", [](MapObjectsFile &m) { m.objects.assign(11, objectRecord(0, 0)); }, "creates 11 objects"},
	    {"more goblins than records", [](MapObjectsFile &m) { m.goblinRecords = 1; }, "creates 3 goblins from 1"},
	    {"21 item objects",
	     [](MapObjectsFile &m) {
		     m.itemTable = true;
		     m.itemObjects.assign(21, 1);
	     },
	     "objects of 21 items"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Starts from a fresh scene each time, so that one kind of damage does not add to the
		// next.
		MapObjectsFile m = floorScene();
		c.damage(m);
		writeMap("bad.avo", m);
		EXPECT_EXIT(Gob::gob_loadObjects("bad.map"), testing::ExitedWithCode(1), c.message);
	}
	// Cut anywhere, the file ends inside one of its parts.
	const Bytes whole = floorScene().build();
	// The cuts run from near the start to one byte short of the end, so even a single missing byte
	// must be noticed. The pattern leaves out the part's name, which depends on the cut.
	for (size_t cut : {(size_t)100, (size_t)1800, (size_t)2000, whole.size() - 60, whole.size() - 1}) {
		SCOPED_TRACE(cut);
		_dir.writeFile("cut.avo", toString(Bytes(whole.begin(), whole.begin() + (long)cut)));
		EXPECT_EXIT(Gob::gob_loadObjects("cut.map"), testing::ExitedWithCode(1), "cut.avo ends inside its");
	}
	// Three characters are too short even for the extension. The pattern stops before the upper
	// limit.
	EXPECT_EXIT(Gob::gob_loadObjects("abc"), testing::ExitedWithCode(1), "must have 4 to");
}

} // End of namespace map_test
