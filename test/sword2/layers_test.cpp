// Locations: layers cut into tiles, parallax offsets, scroll limits, the light mask, and
// damaged layer data.
#include "sword2/resman.h"
#include "sword2/screen.h"
#include "support/sword2/graphics.h"

#include "sword2_fixture.h"

namespace Sword2Test {
namespace LayersCases {

using namespace Sword2Data;

const uint32 kRoom = 2000;

class Sword2LayersTest : public Sword2Fixture {
protected:
	Sword2::Screen *screen() { return _engine->_screen; }
	void startWith(const Location &l) {
		Game g = smallGame();
		g.add(kRoom, kScreen, "room", screenPayload(l));
		start(g);
		screen()->initBackground(kRoom, 0);
	}
	// The scroll position, jumped to at once.
	void scrollTo(int16 x, int16 y) {
		screen()->beginGameCycle();
		screen()->setScrollTarget(x, y);
		_system.millis += 80;
		screen()->beginFrame();
	}
	byte back(int x, int y) { return screen()->getScreen()[y * 640 + x]; }
};

TEST_F(Sword2LayersTest, ALayerIsCutIntoTilesAndEmptyOnesDropped) {
	Location l;
	l.background = Picture(640, 400, 0);
	for (int y = 0; y < 64; y++)
		for (int x = 0; x < 64; x++)
			l.background.at(x, y) = 5; // tile (0, 0): all set
	l.background.at(70, 10) = 6;       // tile (1, 0): one pixel
	l.background.at(639, 399) = 7;     // tile (9, 6): in its 16 rows
	startWith(l);
	EXPECT_EQ(screen()->xBlocks(2), 10);
	EXPECT_EQ(screen()->yBlocks(2), 7);
	const Sword2::LayerTile *const *tiles = screen()->layerTiles(2);
	int present = 0;
	for (int i = 0; i < 70; i++)
		present += tiles[i] ? 1 : 0;
	EXPECT_EQ(present, 3);
	EXPECT_EQ(tiles[0]->transparent, 0);
	EXPECT_EQ(tiles[1]->transparent, 1);
	EXPECT_EQ(tiles[69]->data[15 * 64 + 63], 7);
	// Only the background slot is set up.
	for (int slot : {0, 1, 3, 4})
		EXPECT_EQ(screen()->layerTiles(slot), nullptr);
	EXPECT_EQ(screen()->layerCount(), 5);

	// An opaque tile covers what lies beneath; a clear pixel of another shows it.
	memset(screen()->getScreen(), 9, 640 * 480);
	screen()->renderParallax(_engine->fetchBackgroundLayer(_engine->_resman->openResource(kRoom)), 2);
	_engine->_resman->closeResource(kRoom);
	EXPECT_EQ(back(0, 40), 5);
	EXPECT_EQ(back(70, 50), 6);
	EXPECT_EQ(back(71, 50), 9);
	EXPECT_EQ(back(639, 439), 7);
	EXPECT_EQ(back(639, 440), 9); // the bottom bar is not drawn over
}

struct LimitCase {
	uint16 w, h;
	uint8 flag;
	uint16 maxX, maxY;
};

TEST_F(Sword2LayersTest, ScrollLimitsFollowTheLocationsSize) {
	const LimitCase cases[] = {
	    {640, 480, 0, 0, 0}, {641, 480, 2, 1, 80}, {640, 401, 0, 0, 0},
	    // scrolling along one side only: the other stays at 0
	    {1280, 300, 2, 640, 0}, {500, 900, 2, 0, 500},
	};
	for (const LimitCase &c : cases) {
		SCOPED_TRACE(c.w * 10000 + c.h);
		Location l;
		l.background = Picture(c.w, c.h, 1);
		startWith(l);
		const Sword2::LocationState *info = screen()->getScreenInfo();
		EXPECT_EQ(info->scrollFlag, c.flag);
		EXPECT_EQ(info->maxScrollOffsetX, c.maxX);
		EXPECT_EQ(info->maxScrollOffsetY, c.maxY);
		EXPECT_EQ(info->feetX, 320);
		EXPECT_EQ(info->feetY, 340);
		_engine.reset();
	}
}

TEST_F(Sword2LayersTest, AParallaxLayerMovesByItsShareOfTheScroll) {
	Location l;
	l.background = Picture(1280, 400, 0);
	Picture parallax(800, 400, 0);
	parallax.at(160 + 5, 10) = 33;
	l.bgParallax.push_back(parallax);
	startWith(l);
	scrollTo(640, 0);
	byte *room = _engine->_resman->openResource(kRoom);
	screen()->renderParallax(_engine->fetchBackgroundParallaxLayer(room, 0), 0);
	_engine->_resman->closeResource(kRoom);
	// (800 - 640) x 640 / (1280 - 640) = 160
	EXPECT_EQ(back(5, 50), 33);
}

TEST_F(Sword2LayersTest, LinePacketsAlternateCopyAndSkip) {
	// One line, packet count 3 from column 0: copy 3 (p q r), skip 5, copy 2 (s t); then a
	// second line of raw pixels from column 4.
	Bytes data;
	put16(data, 20);
	put16(data, 2);
	put32(data, 12);
	put32(data, 12 + 12);
	put16(data, 3);
	put16(data, 0);
	for (uint8_t b : {3, 11, 12, 13, 5, 2, 14, 15})
		put8(data, b);
	put16(data, 0);
	put16(data, 4);
	for (int i = 0; i < 16; i++)
		put8(data, (uint32_t)(20 + i));
	Location l;
	l.background = Picture(20, 2);
	l.backgroundData = data;
	startWith(l);
	const Sword2::LayerTile *tile = screen()->layerTiles(2)[0];
	const byte want[] = {11, 12, 13, 0, 0, 0, 0, 0, 14, 15, 0, 0};
	for (int x = 0; x < 12; x++)
		EXPECT_EQ(tile->data[x], want[x]) << x;
	EXPECT_EQ(tile->data[64 + 3], 0);
	EXPECT_EQ(tile->data[64 + 4], 20);
	EXPECT_EQ(tile->data[64 + 19], 35);
	EXPECT_EQ(tile->data[64 + 20], 0); // beyond the layer's width
}

TEST_F(Sword2LayersTest, LinesReachingPastTheLayerAreCutAtItsEdge) {
	// Start columns and packets past the width of a 10 x 1 layer.
	Bytes data;
	put16(data, 10);
	put16(data, 1);
	put32(data, 8);
	put16(data, 1);
	put16(data, 8);
	put8(data, 6);
	for (int i = 0; i < 6; i++)
		put8(data, 50);
	Location l;
	l.background = Picture(10, 1);
	l.backgroundData = data;
	startWith(l);
	const Sword2::LayerTile *tile = screen()->layerTiles(2)[0];
	EXPECT_EQ(tile->data[8], 50);
	EXPECT_EQ(tile->data[9], 50);
	EXPECT_EQ(tile->data[10], 0);
	EXPECT_EQ(tile->data[64], 0);
}

TEST_F(Sword2LayersTest, AVeryWideLayerKeepsItsTileCount) {
	Location l;
	l.background = Picture(16384 + 64, 1, 0);
	l.background.at(16384 + 10, 0) = 4;
	startWith(l);
	EXPECT_EQ(screen()->xBlocks(2), 257);
	EXPECT_NE(screen()->layerTiles(2)[256], nullptr);
	EXPECT_EQ(screen()->layerTiles(2)[256]->data[10], 4);
}

struct BadLayerCase {
	const char *what;
	std::function<Bytes()> data;
	const char *message;
};

TEST_F(Sword2LayersTest, DamagedLayersAreRefusedNamingTheLocation) {
	const std::vector<BadLayerCase> cases = {
	    {"a line table past the end",
	     [] {
		     Bytes d;
		     put16(d, 10);
		     put16(d, 60000);
		     return d;
	     },
	     "Location room: the line table of a 10x60000 layer lies past its end"},
	    {"a line past the end",
	     [] {
		     Bytes d;
		     put16(d, 10);
		     put16(d, 1);
		     put32(d, 100000);
		     return d;
	     },
	     "Location room: line 0 of a layer lies at 100000, past its end"},
	    {"a copy packet cut off", [] {
		     Bytes d;
		     put16(d, 10);
		     put16(d, 1);
		     put32(d, 8);
		     put16(d, 1);
		     put16(d, 0);
		     put8(d, 200);
		     return d;
	     },
	     "Location room: line 0 of a layer runs past its end"},
	};
	for (const BadLayerCase &c : cases) {
		SCOPED_TRACE(c.what);
		Location l;
		l.background = Picture(10, 1);
		l.backgroundData = c.data();
		// No match table behind it: the layer ends the resource.
		l.matchTable.clear();
		Game g = smallGame();
		g.add(kRoom, kScreen, "room", screenPayload(l));
		start(g);
		EXPECT_DEATH(screen()->initBackground(kRoom, 0), c.message);
		_engine.reset();
	}
}

TEST_F(Sword2LayersTest, TheLightMaskOpensWithTheLocation) {
	Location l;
	l.background = Picture(640, 400, 1);
	l.mask = Picture(640, 400, 0);
	l.mask.at(10, 10) = 16;
	startWith(l);
	EXPECT_TRUE(screen()->getScreenInfo()->maskFlag);
	EXPECT_EQ(screen()->lightMask()[10 * 640 + 10], 16);
	// The next location closes it; a location without one leaves none.
	Location plain;
	plain.background = Picture(640, 400, 1);
	Game g = smallGame();
	g.add(kRoom, kScreen, "room", screenPayload(l));
	g.add(kRoom + 1, kScreen, "plain", screenPayload(plain));
	_engine.reset();
	start(g);
	screen()->initBackground(kRoom, 0);
	screen()->initBackground(kRoom + 1, 0);
	EXPECT_FALSE(screen()->getScreenInfo()->maskFlag);
	EXPECT_EQ(screen()->lightMask(), nullptr);
	EXPECT_EQ(screen()->closeLightMask(), Sword2::kErrMaskNotOpen);
}

TEST_F(Sword2LayersTest, AMaskThatDoesNotUnpackStopsTheGame) {
	Location l;
	l.background = Picture(640, 400, 1);
	l.mask = Picture(640, 400, 0);
	Bytes payload = screenPayload(l);
	payload.resize(payload.size() - 2); // the mask's last packet cut off
	Game g = smallGame();
	g.add(kRoom, kScreen, "room", payload);
	start(g);
	EXPECT_DEATH(screen()->initBackground(kRoom, 0), "Could not open light mask");
}

} // End of namespace LayersCases
} // End of namespace Sword2Test
