// The isometric map: its five tables in both byte orders, the bad lengths it refuses,
// the edge types, doors, drawing with the occlusion pass, coordinates and the view.
#include "saga/gfx.h"
#include "saga/isomap.h"
#include "saga/render.h"

#include "iso_fixture.h"

namespace isomap_test {

using namespace SagaTest;
using SagaData::Bytes;

TEST_F(SagaIsoTest, TablesReadInBothByteOrders) {
	for (int row : { kRowIteDosCD, kRowIteWyrmMac }) {
		IsoLayout layout;
		// Place (2, 3) of the special platform is tile (58, 59) of the map, as the platform starts
		// at 7 * 8 = 56.
		layout.walls = { { 2, 3 } };
		enterIso(layout, row);
		ASSERT_TRUE(vm()->_scene->isIsometric()) << row;
		// The three counts are the sizes of the vectors that isoResources() writes.
		EXPECT_EQ(6, iso()->tilesCount());
		EXPECT_EQ(2, iso()->platformsCount());
		EXPECT_EQ(2, iso()->metaTilesCount());
		EXPECT_EQ(3, iso()->edgeType());
		// Tile (5, 5) lies at map place (0, 0), which holds meta tile 0 and so the plain floor
		// platform.
		EXPECT_EQ(kIsoFloor, iso()->getTile(5, 5, 0));
		EXPECT_EQ(kIsoWall, iso()->getTile(58, 59, 0));
		EXPECT_EQ(0, iso()->getTile(58, 59, 1)) << "no platform on level 1";
		const Saga::IsoTile *wall = iso()->tileAt(58, 59, 0);
		ASSERT_NE(nullptr, wall);
		EXPECT_EQ(0xFFFF, wall->terrainMask);
		// Both halves of the fixture's terrainKinds, 0x33, hold 3.
		EXPECT_EQ(3, wall->foregroundKind());
		EXPECT_EQ(16, wall->height);
	}
}

TEST_F(SagaIsoTest, BadLengthsAreRefused) {
	enterIso(IsoLayout());
	const Bytes le(false);
	struct Case {
		const char *name;
		std::function<void(Saga::IsoMap *)> load;
		const char *message;
	} cases[] = {
		{ "empty images", [](Saga::IsoMap *m) { m->loadImages(nullptr, 0); }, "IsoMap::loadImages wrong resourceLength" },
		{ "directory past the end",
		  [](Saga::IsoMap *m) {
			  // This is one record of eight bytes whose 16-bit field, 800, points far beyond the
			  // resource's end.
			  const std::string d = Bytes().u8(16).u8(1).u16le(800).u32le(0).str();
			  m->loadImages((const byte *)d.data(), d.size());
		  },
		  "IsoMap::loadImages wrong resourceLength" },
		{ "map of 512", [](Saga::IsoMap *m) { std::string d(512, 0); m->loadMap((const byte *)d.data(), d.size()); },
		  "IsoMap::loadMap wrong resourceLength" },
		{ "map of 516", [](Saga::IsoMap *m) { std::string d(516, 0); m->loadMap((const byte *)d.data(), d.size()); },
		  "IsoMap::loadMap wrong resourceLength" },
		{ "empty platforms", [](Saga::IsoMap *m) { m->loadPlatforms(nullptr, 0); },
		  "IsoMap::loadPlatforms wrong resourceLength" },
		{ "empty meta tiles", [](Saga::IsoMap *m) { m->loadMetaTiles(nullptr, 0); },
		  "IsoMap::loadMetaTiles wrong resourceLength" },
		{ "multi of one byte", [](Saga::IsoMap *m) { m->loadMulti((const byte *)"x", 1); },
		  "IsoMap::loadMetaTiles wrong resourceLength" },
		{ "multi records past the end",
		  [](Saga::IsoMap *m) {
			  // The leading count promises three records, but the 20 bytes after it cannot hold
			  // them.
			  const std::string d = Bytes().u16le(3).zeros(20).str();
			  m->loadMulti((const byte *)d.data(), d.size());
		  },
		  "IsoMap::loadMetaTiles wrong resourceLength" },
		{ "door past the table", [](Saga::IsoMap *m) { m->setTileDoorState(0, 1); },
		  "setTileDoorState: doorNumber >= _multiCount" },
	};
	// EXPECT_EXIT runs the call in a child process, so the exit ends just that child and the
	// loaded map stays as it was for the next case.
	for (const Case &c : cases)
		EXPECT_EXIT(c.load(iso()), ::testing::ExitedWithCode(1), c.message) << c.name;
}

TEST_F(SagaIsoTest, EdgeTypesAnswerOutsideTheMap) {
	// Tile (186, 59) lies at map place (23, 7), past the map's right edge.
	struct Case {
		// Inside its platform the tile is 186 & 7 = 2 and 59 & 7 = 3, the place of the wall. A
		// wall in the answer therefore means meta tile 1 was used, a floor meta tile 0. For type
		// 4, place 23 & 15 is 7; for type 3, 23 is held at 15.
		int edgeType;
		int tile;
	} cases[] = {
		{ 0, 0 },        // nothing there
		{ 1, kIsoFloor }, // meta tile 0
		{ 2, kIsoWall },  // meta tile 1: the special platform's (2, 3)
		{ 3, kIsoFloor }, // the border place (15, 7)
		{ 4, kIsoWall },  // the map repeats: place (7, 7)
		{ 9, kIsoFloor }, // any other: meta tile 0
	};
	for (const Case &c : cases) {
		IsoLayout layout;
		layout.edgeType = c.edgeType;
		layout.walls = { { 2, 3 } };
		enterIso(layout);
		EXPECT_EQ(c.tile, iso()->getTile(186, 59, 0)) << "edge type " << c.edgeType;
	}
}

TEST_F(SagaIsoTest, TileNumbersPastTheTableNameNoTile) {
	IsoLayout layout;
	layout.edit = [](std::vector<SagaData::IsoTileSpec> &, std::vector<SagaData::IsoPlatformSpec> &p,
	                 std::vector<SagaData::IsoMetaTileSpec> &) { p[1].tiles[0][0] = 40; };
	enterIso(layout);
	// getTile() hands back the stored number unchecked, while tileAt() compares it with the six
	// tiles of the table and gives null.
	EXPECT_EQ(40, iso()->getTile(56, 56, 0));
	EXPECT_EQ(nullptr, iso()->tileAt(56, 56, 0));
	// Edge type 0 answers tile number 0 outside the map, and tileAt() turns that into null.
	// Callers of tileAt() must therefore be ready for null.
	layout.edgeType = 0;
	enterIso(layout);
	EXPECT_EQ(nullptr, iso()->tileAt(-1, 3, 0)) << "outside the map: no tile";
}

TEST_F(SagaIsoTest, DoorsShowTheTileOfTheirState) {
	// A 1 x 2 door at tile (58, 58) of level 0, two states: floor/marked, then wall/wall.
	IsoLayout layout;
	SagaData::IsoMultiSpec door;
	// The door's position is given in tiles of the whole map, so (58, 58) matches tiles[2][2] of
	// the special platform.
	door.u = 58;
	door.v = 58;
	door.uSize = 1;
	door.vSize = 2;
	door.stateCount = 2;
	// The tile numbers are stored state by state, two parts in each: state 0 uses entries 0 and 1,
	// state 1 entries 2 and 3.
	layout.multi = SagaData::makeIsoMulti({ door }, { kIsoFloor, kIsoMarked, kIsoWall, kIsoWall }, false);
	layout.edit = [](std::vector<SagaData::IsoTileSpec> &, std::vector<SagaData::IsoPlatformSpec> &p,
	                 std::vector<SagaData::IsoMetaTileSpec> &) {
		// The top bit marks a door part instead of a plain tile number. The part's v is stored
		// from bit 11 up, so part (0, 1) is 0x8000 + 0x800 = 0x8800. The cast is needed because
		// the stored tile numbers are signed.
		p[1].tiles[2][2] = (int16_t)0x8000;                       // part (0, 0)
		p[1].tiles[2][3] = (int16_t)(0x8000 | (1 << 11));          // part (0, 1)
		p[1].tiles[4][4] = (int16_t)0x8000;                       // no object there
	};
	enterIso(layout);
	ASSERT_EQ(1, iso()->multiCount());
	EXPECT_EQ(0, iso()->multi(0).offset);
	ASSERT_NE(nullptr, iso()->tileAt(58, 58, 0));
	// The mask rule tells the tiles apart: floor has attributes 0 and the marked tile 15.
	EXPECT_EQ(0, iso()->tileAt(58, 58, 0)->maskRule()) << "floor in state 0";
	ASSERT_NE(nullptr, iso()->tileAt(58, 59, 0));
	EXPECT_EQ(15, iso()->tileAt(58, 59, 0)->maskRule()) << "marked tile in state 0";
	// State 1 picks entries 2 and 3, both walls, which are recognised by their full terrain mask.
	iso()->setTileDoorState(0, 1);
	EXPECT_EQ(0xFFFF, iso()->tileAt(58, 58, 0)->terrainMask);
	EXPECT_EQ(0xFFFF, iso()->tileAt(58, 59, 0)->terrainMask);
	// No matching object: tile 1.
	const Saga::IsoTile *none = iso()->tileAt(60, 60, 0);
	ASSERT_NE(nullptr, none);
	// Only tile 1 was given the terrain kinds 0x11 in the fixture, so this value identifies it.
	EXPECT_EQ(0x11, none->terrainKinds);
	// A state past the data is refused.
	iso()->setTileDoorState(0, 9);
	EXPECT_EXIT(iso()->tileAt(58, 58, 0), ::testing::ExitedWithCode(1), "wrong multiTileEntryData->offset");
}

TEST_F(SagaIsoTest, ScreenPointsAndLocationsMeet) {
	enterIso(IsoLayout());
	const Saga::Location at = tile(3, 4);
	const Common::Point p = iso()->project(at);
	Saga::Location back;
	iso()->screenToLocation(p, back);
	// Screen points are whole pixels, so the way there and back may be off by one unit.
	EXPECT_NEAR(at.x, back.x, 1);
	EXPECT_NEAR(at.y, back.y, 1);
	// One screen point fits many heights, so the location found takes the protagonist's z.
	EXPECT_EQ(rif()->_location.z, back.z);
	// Despite its name, the result is in location units, 16 to a tile, and not in tile numbers.
	const Common::Point uv = iso()->tileCoordsOfScreenPoint(p);
	EXPECT_NEAR(at.x, uv.x, 1);
	EXPECT_NEAR(at.y, uv.y, 1);
}

TEST_F(SagaIsoTest, TheViewJumpsOrSlidesAfterTheCentreActor) {
	enterIso(IsoLayout());
	// The scene start jumped: the protagonist is near the middle of the scene.
	Common::Point p = iso()->project(rif()->_location);
	// 160 is the middle of the 320 pixel wide screen.
	EXPECT_NEAR(160, p.x, 33);
	const Common::Point before = iso()->viewScroll();
	rif()->_location.x += 40; // 40 units: the view is more than 4 but at most 100 off
	iso()->followCenterActor(false);
	const Common::Point after = iso()->viewScroll();
	EXPECT_EQ(4, after.x - before.x) << "a slide moves 4 pixels a frame";
	// This comes on top of what the slide has not yet made up, so the view is well past the 100 at
	// which it jumps.
	rif()->_location.x += 400;
	iso()->followCenterActor(false);
	p = iso()->project(rif()->_location);
	EXPECT_NEAR(160, p.x, 32) << "more than 100 off: at once";
}

// The back buffer's pixel at a screen point.
int pixelAt(Saga::SagaEngine *vm, int x, int y) {
	// Rows are pitch bytes apart, which need not equal the width. The point is not checked, so it
	// has to lie on the surface.
	Saga::Surface &s = vm->_screen->backBuffer();
	return ((const byte *)s.pixels)[y * s.pitch + x];
}

TEST_F(SagaIsoTest, TheMapDrawsItsTilesAndTheEdge) {
	for (int edgeType : { 0, 3 }) {
		IsoLayout layout;
		layout.edgeType = edgeType;
		layout.marked = { { 0, 0 } };
		enterIso(layout);
		// The view is moved far from the protagonist, to where the area outside the map comes into
		// the picture.
		iso()->setViewScroll(Common::Point(0, 1000));
		iso()->drawMap(&vm()->_screen->backBuffer());
		std::set<int> colours;
		// Just the scene's rows are read; the screen below them does not belong to the map.
		for (int y = 0; y < vm()->_scene->getHeight(); y++)
			for (int x = 0; x < 320; x++)
				colours.insert(pixelAt(vm(), x, y));
		EXPECT_TRUE(colours.count(50)) << edgeType;
		// With edge type 3 the border tiles continue outwards, so colour 0 is expected for type 0
		// alone.
		if (edgeType == 0) {
			EXPECT_TRUE(colours.count(0)) << "outside the map stays colour 0";
		}
	}
}

TEST_F(SagaIsoTest, TileOneAndTheHighestLevels) {
	IsoLayout layout;
	layout.edit = [](std::vector<SagaData::IsoTileSpec> &t, std::vector<SagaData::IsoPlatformSpec> &p,
	                 std::vector<SagaData::IsoMetaTileSpec> &m) {
		// Tile 1 gets a colour of its own and fills the whole plain, so one drawn tile would show
		// up as 90.
		t[1].pixels.assign(32 * 16, 90);
		for (int u = 0; u < 8; u++)
			for (int v = 0; v < 8; v++)
				p[0].tiles[u][v] = 1;
		m[0].highestPlatform = 40; // read as 0
		m[1].highestPlatform = 17; // only the 16 stored levels exist
		// The special platform is stacked on every stored level, so a loop up to 17 would run past
		// the 16 entries of the stack.
		for (int level = 1; level < 16; level++)
			m[1].stack[level] = 1;
	};
	enterIso(layout);
	iso()->drawMap(&vm()->_screen->backBuffer());
	std::set<int> colours;
	for (int y = 0; y < vm()->_scene->getHeight(); y++)
		for (int x = 0; x < 320; x++)
			colours.insert(pixelAt(vm(), x, y));
	EXPECT_FALSE(colours.count(90)) << "tile 1 is not drawn in the normal pass";
	EXPECT_TRUE(colours.count(50));
}

TEST_F(SagaIsoTest, TilesInFrontOfASpriteAreDrawnOverIt) {
	IsoLayout layout;
	layout.marked = { { 2, 2 } };
	enterIso(layout);
	// A sprite of colour 99 covering the marked tile's picture.
	Saga::SpriteList sprites;
	// The block is 128 pixels wide against the tile's 32, so the tile's colour is hidden unless it
	// is drawn again after the sprite.
	const std::string data = SagaData::makeSpriteList({ SagaData::blockSprite(128, 128, 99, -64, -96) }, false, false);
	vm()->_sprite->loadList((const byte *)data.data(), data.size(), false, false, sprites);
	Saga::Surface &bb = vm()->_screen->backBuffer();
	const Saga::Location marked = tile(2, 2);
	const Common::Point at = iso()->project(marked);
	struct Case {
		// At z 0 the marked tile covers the sprite. At z 20 the sprite is higher than the tile's
		// 16 and stays in front.
		int dz;
		bool covered;
	} cases[] = { { 0, true }, { 20, false } };
	for (const Case &c : cases) {
		// With the buffer cleared and no drawMap() call, colour 70 can come only from the tiles
		// drawn over the sprite.
		memset(bb.pixels, 0, (size_t)bb.pitch * bb.h);
		// The sprite stands one tile behind the marked tile (lower u and v).
		const Saga::Location behind(marked.x - 16, marked.y - 16, c.dz);
		// The sprite is drawn at the marked tile's screen point but sorted by its own location, so
		// the two cases differ in z alone.
		iso()->drawOccludedSprite(&bb, sprites, 0, behind, at, 256);
		bool sawMarked = false;
		for (int y = 0; y < vm()->_scene->getHeight(); y++)
			for (int x = 0; x < 320; x++)
				sawMarked |= pixelAt(vm(), x, y) == 70;
		EXPECT_EQ(c.covered, sawMarked) << "z " << c.dz;
	}
}

} // End of namespace isomap_test
