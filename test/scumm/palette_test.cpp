// SCUMM palettes: room palettes of CLUT and PALS rooms handed to the back end, the kept
// near-white colours, noir mode, colour cycles, the fade, shadow tables, darkening and
// desaturation, the nearest-colour search, and scripts' colour numbers out of range.
#include "scumm/resource.h"
#include "support/scumm/image.h"

#include "scumm_fixture.h"

#include <cstring>

namespace ScummTest {
namespace palette_test {

using namespace ScummTestData;

// A palette whose colour i is (i, 255 - i, i / 2), with near-white colours where asked.
std::vector<uint8_t> rampPalette(const std::vector<int> &white = {}) {
	std::vector<uint8_t> rgb(768);
	for (int i = 0; i < 256; i++) {
		rgb[3 * i] = (uint8_t)i;
		rgb[3 * i + 1] = (uint8_t)(255 - i);
		rgb[3 * i + 2] = (uint8_t)(i / 2);
	}
	for (int w : white)
		rgb[3 * w] = rgb[3 * w + 1] = rgb[3 * w + 2] = 252;
	return rgb;
}

std::vector<uint8_t> flatPalette(uint8_t r, uint8_t g, uint8_t b) {
	std::vector<uint8_t> rgb(768);
	for (int i = 0; i < 256; i++) {
		rgb[3 * i] = r;
		rgb[3 * i + 1] = g;
		rgb[3 * i + 2] = b;
	}
	return rgb;
}

class ScummPalettes : public ScummFixture {
protected:
	// The game's room 1 holds the extra blocks; the engine started and in the room.
	Scumm::ScummEngine *enter(int version, const char *gameid, const std::string &extra) {
		std::string room;
		if (version == 8)
			room = roomHeader(8, 320, 144) + block("IMAG", block("WRAP", block("OFFS", le32(8)) + block("SMAP", "")));
		else
			room = minimalRoom(version, 320, 144);
		return enterRoom(version, gameid, room + extra);
	}
	// The colour the back end was given.
	std::vector<int> shown(int i) const {
		return {_system->palette[4 * i], _system->palette[4 * i + 1], _system->palette[4 * i + 2]};
	}
	static std::vector<int> current(Scumm::ScummEngine *e, int i) {
		return {e->_currentPalette[3 * i], e->_currentPalette[3 * i + 1], e->_currentPalette[3 * i + 2]};
	}
	// A block as a resource of the engine, so that its end is known.
	static const byte *resource(Scumm::ScummEngine *e, const std::string &data, int idx = 1) {
		byte *p = e->res.createResource(Scumm::rtTemp, idx, (uint32)data.size());
		memcpy(p, data.data(), data.size());
		return p;
	}
};

TEST_F(ScummPalettes, RoomPalettesReachTheBackEnd) {
	struct Case {
		int version;
		const char *gameid;
		bool pals;
	};
	const Case cases[] = {{5, "monkey2", false}, {6, "tentacle", false}, {6, "tentacle", true}, {8, "comi", true}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.gameid + std::string(c.pals ? " PALS" : " CLUT"));
		_game.reset(new TestSupport::TempDir());
		const std::string pal = c.pals ? palsBlock({flatPalette(1, 2, 3), rampPalette()}) : clutBlock(rampPalette());
		Scumm::ScummEngine *e = enter(c.version, c.gameid, pal);
		if (c.pals)
			e->setCurrentPalette(1);
		EXPECT_EQ(e->_palDirtyFirst, 0);
		EXPECT_EQ(e->_palDirtyLast, 255);
		e->updatePalette();
		for (int i : {0, 1, 100, 254})
			EXPECT_EQ(shown(i), (std::vector<int>{i, 255 - i, i / 2})) << i;
		// The range is handed over once.
		EXPECT_EQ(e->_palDirtyFirst, 256);
		EXPECT_EQ(e->_palDirtyLast, -1);
		e->setPalColor(7, 9, 8, 7);
		EXPECT_EQ(e->_palDirtyFirst, 7);
		EXPECT_EQ(e->_palDirtyLast, 7);
		e->updatePalette();
		EXPECT_EQ(shown(7), (std::vector<int>{9, 8, 7}));
		if (c.pals) {
			EXPECT_DEATH(e->setCurrentPalette(2), "Room 1 has no palette 2");
			e->setRoomPalette(0, 1);
			EXPECT_EQ(current(e, 77), (std::vector<int>{1, 2, 3}));
		}
	}
}

TEST_F(ScummPalettes, NearWhiteColoursKeepTheirValue) {
	struct Case {
		int version, he, colour;
		bool copied;
	};
	const Case cases[] = {
		{6, 0, 40, false}, {6, 0, 15, true}, {6, 0, 3, true},  {5, 0, 200, false},
		{6, 74, 3, false}, {6, 74, 15, true}, {8, 0, 40, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.version << "/" << c.he << " colour " << c.colour);
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine *e = enter(c.version, c.version == 5 ? "monkey2" : c.version == 8 ? "comi" : "tentacle", "");
		e->_heversion = (uint8)c.he;
		e->_currentPalette[3 * c.colour] = 5;
		e->setPaletteFromPtr(resource(e, clutBlock(rampPalette({c.colour}))) + 8);
		EXPECT_EQ(e->_currentPalette[3 * c.colour], c.copied ? 252 : 5);
		EXPECT_EQ(e->_currentPalette[3 * 99], 99); // ordinary colours always are
	}
}

TEST_F(ScummPalettes, DamagedPalettes) {
	Scumm::ScummEngine *e = enter(6, "tentacle", "");
	// A short CLUT gives only the colours it holds.
	memset(e->_currentPalette, 7, sizeof(e->_currentPalette));
	e->setPaletteFromPtr(resource(e, block("CLUT", std::string(30, '\x11'))) + 8);
	EXPECT_EQ(e->_currentPalette[29], 0x11);
	EXPECT_EQ(e->_currentPalette[30], 7);
	EXPECT_DEATH(e->setPaletteFromPtr(resource(e, clutBlock({})) + 8, 300),
	            "Too many colors \\(300\\) in Palette");
	// Small headers: a count, or a size in bytes; the colours never pass the block.
	e->_gameFeatures |= Scumm::GF_SMALL_BLOCK_HEADER;
	memset(e->_currentPalette, 7, sizeof(e->_currentPalette));
	e->setPaletteFromPtr(resource(e, smallBlock("PA", le16(6) + std::string(6, '\x22'))) + 6);
	EXPECT_EQ(e->_currentPalette[5], 0x22);
	EXPECT_EQ(e->_currentPalette[6], 7);
	e->_gameFeatures |= Scumm::GF_V3_256_COLOURS;
	e->setPaletteFromPtr(resource(e, smallBlock("PA", le16(200) + std::string(9, '\x33'))) + 6);
	EXPECT_EQ(e->_currentPalette[8], 0x33);
	EXPECT_EQ(e->_currentPalette[9], 7);
	e->_gameFeatures &= ~(Scumm::GF_SMALL_BLOCK_HEADER | Scumm::GF_V3_256_COLOURS);

	// A PALS offset outside its block finds no palette.
	const byte *pals = resource(e, block("PALS", block("WRAP", block("OFFS", le32(5000)) + block("APAL", "x"))));
	EXPECT_EQ(e->findPaletteInWrap(pals, 0), nullptr);
	EXPECT_EQ(e->findPaletteInWrap(pals, 1), nullptr);
	EXPECT_EQ(e->findPaletteInWrap(resource(e, block("PALS", block("OFFS", le32(8)))), 0), nullptr);

	// Colour numbers from scripts stay inside the palette.
	e->setPalColor(300, 1, 2, 3);
	EXPECT_EQ(current(e, 255), (std::vector<int>{1, 2, 3}));
	e->setPalColor(-4, 4, 5, 6);
	EXPECT_EQ(current(e, 0), (std::vector<int>{4, 5, 6}));
	EXPECT_DEATH(e->copyPalColor(256, 1), "copyPalColor: invalid values, 256, 1");
	EXPECT_DEATH(e->swapPalColors(1, 999), "swapPalColors: invalid values, 1, 999");
	e->copyPalColor(10, 255);
	EXPECT_EQ(current(e, 10), (std::vector<int>{1, 2, 3}));
	e->swapPalColors(10, 0);
	EXPECT_EQ(current(e, 10), (std::vector<int>{4, 5, 6}));
	EXPECT_EQ(current(e, 0), (std::vector<int>{1, 2, 3}));
}

TEST_F(ScummPalettes, NoirModeShowsGrey) {
	Scumm::ScummEngine *e = enter(6, "samnmax", clutBlock(rampPalette()));
	e->setPalColor(20, 255, 0, 0);
	e->writeVar(0x8000, 1);
	e->updatePalette();
	EXPECT_EQ(shown(20), (std::vector<int>{76, 76, 76}));
	EXPECT_EQ(current(e, 20), (std::vector<int>{255, 0, 0})); // the palette itself keeps its colour
	e->writeVar(0x8000, 0);
	e->setDirtyColors(20, 20);
	e->updatePalette();
	EXPECT_EQ(shown(20), (std::vector<int>{255, 0, 0}));
}

TEST_F(ScummPalettes, ColourCycles) {
	// Cycle 1 runs forward over 10..12 every 0x4000 / 0x4000 = 1 tick; cycle 2 backward
	// over 20..22 every 2 ticks; cycle 3 has rate 0 and stays off.
	Scumm::ScummEngine *e = enter(6, "tentacle",
	                              clutBlock(rampPalette()) +
	                                  cyclBlock({{1, 0x4000, 0, 10, 12}, {2, 0x2000, 2, 20, 22}, {3, 0, 0, 30, 31}}));
	EXPECT_EQ(e->_colorCycles[0].delay, 1);
	EXPECT_EQ(e->_colorCycles[1].delay, 2);
	EXPECT_EQ(e->_colorCycles[2].delay, 0);
	EXPECT_EQ(e->_cycledColors[11], 1);
	EXPECT_EQ(e->_cycledColors[13], 0);
	e->_globalVars[e->VAR_TIMER] = 1;
	e->_globalVars[e->VAR_TIMER_NEXT] = 0;
	e->updatePalette();
	// The shadow table follows its colours.
	e->_shadowPalette[5] = 12;
	e->cyclePalette();
	EXPECT_EQ(current(e, 10)[0], 12); // forward: end moves to start
	EXPECT_EQ(current(e, 11)[0], 10);
	EXPECT_EQ(current(e, 12)[0], 11);
	EXPECT_EQ(current(e, 20)[0], 20); // not yet
	EXPECT_EQ(e->_shadowPalette[5], 10);
	EXPECT_EQ(e->_palDirtyFirst, 10);
	EXPECT_EQ(e->_palDirtyLast, 12);
	e->cyclePalette();
	EXPECT_EQ(current(e, 20)[0], 21); // backward: start takes start + 1, end the old start
	EXPECT_EQ(current(e, 22)[0], 20);

	e->stopCycle(2);
	EXPECT_EQ(e->_colorCycles[1].delay, 0);
	EXPECT_EQ(e->_colorCycles[0].delay, 1);
	e->stopCycle(0);
	EXPECT_EQ(e->_colorCycles[0].delay, 0);
	EXPECT_DEATH(e->stopCycle(17), "Stop Cycle 17 Out Of Range");

	// Records with an index outside 1..16 end the game; a block without its closing 0
	// is read no further than its end.
	EXPECT_DEATH(e->initColorCycles(resource(e, block("CYCL", u8(17) + std::string(8, '\0') + u8(0))) + 8),
	            "Invalid color cycle index 17");
	e->initColorCycles(resource(e, block("CYCL", u8(1) + le16(0) + u8(0x40) + u8(0) + le16(0) + u8(1) + u8(3))) + 8);
	EXPECT_EQ(e->_colorCycles[0].end, 3);
	e->initColorCycles(resource(e, block("CYCL", u8(1) + u8(0) + u8(0))) + 8);
	EXPECT_EQ(e->_colorCycles[0].delay, 0);

	// Small headers: 16 records of rate, start, end; rate 0x0AAA or start >= end stay off.
	e->_gameFeatures |= Scumm::GF_SMALL_BLOCK_HEADER;
	std::string records = u8(0x10) + u8(0) + u8(4) + u8(8) + u8(0x0A) + u8(0xAA) + u8(1) + u8(2) + u8(0x10) + u8(0) +
	                      u8(9) + u8(9);
	e->initColorCycles(resource(e, smallBlock("CC", records)) + 6);
	EXPECT_EQ(e->_colorCycles[0].delay, 0x4000 / 0x1000);
	EXPECT_EQ(e->_colorCycles[0].flags, 2);
	EXPECT_EQ(e->_colorCycles[0].start, 4);
	EXPECT_EQ(e->_colorCycles[1].delay, 0);
	EXPECT_EQ(e->_colorCycles[2].delay, 0);
}

TEST_F(ScummPalettes, TheFadeReachesItsTarget) {
	// Version 6: palette 1 of the room is the target.
	Scumm::ScummEngine *e = enter(6, "tentacle", palsBlock({flatPalette(0, 0, 0), flatPalette(200, 100, 10)}));
	e->palManipulateInit(1, 16, 32, 4);
	e->palManipulate();
	EXPECT_EQ(current(e, 16), (std::vector<int>{50, 25, 2}));
	EXPECT_EQ(current(e, 32), (std::vector<int>{0, 0, 0})); // the end is outside the range
	for (int i = 0; i < 3; i++)
		e->palManipulate();
	EXPECT_EQ(current(e, 31), (std::vector<int>{200, 100, 10}));
	EXPECT_EQ(e->_palFadeSteps, 0);
	e->setPalColor(31, 1, 1, 1);
	e->palManipulate(); // over: nothing changes
	EXPECT_EQ(current(e, 31), (std::vector<int>{1, 1, 1}));
	// Ranges from scripts stay inside the palette.
	e->palManipulateInit(1, -20, 999, 1);
	e->palManipulate();
	EXPECT_EQ(current(e, 0), (std::vector<int>{200, 100, 10}));
	EXPECT_EQ(current(e, 254), (std::vector<int>{200, 100, 10}));
}

TEST_F(ScummPalettes, TheVersion5FadeReadsItsStrings) {
	Scumm::ScummEngine *e = enter(5, "monkey2", clutBlock(flatPalette(9, 9, 9)));
	EXPECT_DEATH(e->palManipulateInit(10, 0, 4, 1),
	            "palManipulateInit\\(10,0,4,1\\): Cannot obtain string resources 10, 11 and 12");
	// Red, green and blue targets by colour number; colours past a string keep theirs.
	const std::string targets[3] = {std::string(8, '\x40'), std::string(8, '\x50'), std::string(2, '\x60')};
	for (int i = 0; i < 3; i++) {
		byte *s = e->res.createResource(Scumm::rtString, 10 + i, (uint32)targets[i].size());
		memcpy(s, targets[i].data(), targets[i].size());
	}
	e->palManipulateInit(10, 0, 6, 1);
	e->palManipulate();
	EXPECT_EQ(current(e, 1), (std::vector<int>{0x40, 0x50, 0x60}));
	EXPECT_EQ(current(e, 5), (std::vector<int>{0x40, 0x50, 9}));
}

TEST_F(ScummPalettes, ShadowsDarkeningAndDesaturation) {
	Scumm::ScummEngine *e = enter(8, "comi", palsBlock({rampPalette()}));
	// Version 8 darkens from the base palette, capped at 255.
	e->darkenPalette(510, 255, 0, 100, 101);
	EXPECT_EQ(current(e, 100), (std::vector<int>{200, 155, 0}));
	EXPECT_EQ(current(e, 102), (std::vector<int>{102, 153, 51}));
	e->darkenPalette(255, 255, 255, -50, 500); // clamped to the palette
	EXPECT_EQ(current(e, 255), (std::vector<int>{255, 0, 127}));
	e->darkenPalette(0, 0, 0, 20, 10); // an empty range
	EXPECT_EQ(current(e, 15), (std::vector<int>{15, 240, 7}));

	// Desaturation: a grey colour only changes its lightness; full scales keep a colour.
	e->setPalColor(40, 100, 100, 100);
	e->setPalColor(41, 200, 40, 40);
	e->desaturatePalette(255, 255, 128, 40, 40);
	EXPECT_EQ(current(e, 40), (std::vector<int>{50, 50, 50}));
	e->desaturatePalette(255, 255, 255, 41, 41);
	EXPECT_EQ(current(e, 41), (std::vector<int>{200, 40, 40}));
	e->desaturatePalette(255, 0, 255, 41, 41); // no saturation: grey of the same lightness
	EXPECT_EQ(current(e, 41), (std::vector<int>{120, 120, 120}));

	// Shadow slots.
	EXPECT_DEATH(e->setupShadowPalette(8, 255, 255, 255, 0, 10),
	            "setupShadowPalette: invalid slot 8");
	EXPECT_DEATH(e->setupShadowPalette(1, 255, 255, 255, 10, 300),
	            "setupShadowPalette: invalid range from 10 to 300");
	e->setupShadowPalette(2, 256, 256, 256, 60, 60);
	EXPECT_EQ(e->_shadowPalette[512 + 59], 59);
	EXPECT_EQ(e->_shadowPalette[512 + 60], 60); // its own colour is the nearest

	// The nearest colour: exact (components & ~3) first, from colour 24 in version 8.
	e->setPalColor(30, 252, 252, 252);
	EXPECT_EQ(e->remapPaletteColor(255, 255, 255, -1), 30);
	e->setPalColor(30, 0, 0, 0);
	e->setPalColor(200, 252, 252, 252);
	// Far from everything with a threshold: the highest near-white colour takes it.
	const int got = e->remapPaletteColor(3, 200, 250, 1);
	EXPECT_EQ(got, 200);
	EXPECT_EQ(current(e, 200), (std::vector<int>{0, 200, 248}));
	e->desaturatePalette(255, 255, 255, -3, 999); // clamped to the palette
}

TEST_F(ScummPalettes, Version6ShadowTableAndDarkening) {
	std::vector<uint8_t> pal = rampPalette();
	Scumm::ScummEngine *e = enter(6, "samnmax", clutBlock(pal));
	e->_shadowPalette[70] = 3;
	// Each colour's nearest in 0..255 at half brightness; Sam & Max first resets the table.
	e->buildShadowPalette(128, 128, 128, 0, 255, 60, 62);
	EXPECT_EQ(e->_shadowPalette[70], 70);
	for (int i = 60; i < 62; i++) {
		const int r = (128 * (pal[3 * i] / 4)) >> 8, g = (128 * (pal[3 * i + 1] / 4)) >> 8,
		          b = (128 * (pal[3 * i + 2] / 4)) >> 8;
		int best = 32000, bestIndex = 0;
		for (int j = 0; j < 256; j++) {
			const int d = abs(pal[3 * j] / 4 - r) + abs(pal[3 * j + 1] / 4 - g) + abs(pal[3 * j + 2] / 4 - b);
			if (d < best) {
				best = d;
				bestIndex = j;
			}
		}
		EXPECT_EQ(e->_shadowPalette[i], bestIndex) << i;
	}
	EXPECT_EQ(e->_shadowPalette[62], 62); // the end is outside the range
	e->buildShadowPalette(255, 255, 255, -9, 900, -9, 900);
	// Before version 7 only slot 0 exists.
	e->setupShadowPalette(3, 0, 0, 0, 0, 255);

	// Darkening from the room palette, capped at 252.
	e->darkenPalette(510, 510, 510, 200, 200);
	EXPECT_EQ(current(e, 200), (std::vector<int>{252, 110, 200}));
}

TEST_F(ScummPalettes, FixedPalettes) {
	Scumm::ScummEngine *e = enter(6, "tentacle", "");
	struct Case {
		void (Scumm::ScummEngine::*setup)();
		int colour;
		std::vector<int> rgb;
	};
	const Case cases[] = {
		{&Scumm::ScummEngine::setupEGAPalette, 6, {170, 85, 0}},
		{&Scumm::ScummEngine::setupAmigaPalette, 12, {255, 136, 136}},
		{&Scumm::ScummEngine::setupC64Palette, 16, {255, 85, 255}},
		{&Scumm::ScummEngine::setupCGAPalette, 2, {168, 0, 168}},
		{&Scumm::ScummEngine::setupV1Palette, 15, {85, 85, 85}},
		{&Scumm::ScummEngine::setupNESPalette, 43, {73, 255, 219}},
	};
	for (const Case &c : cases) {
		(e->*c.setup)();
		EXPECT_EQ(current(e, c.colour), c.rgb) << c.colour;
	}
	e->_renderMode = Common::kRenderModeHercAmber;
	e->setupHercPalette();
	EXPECT_EQ(current(e, 1), (std::vector<int>{174, 105, 56}));
	e->_renderMode = Common::kRenderModeHercGreen;
	e->setupHercPalette();
	EXPECT_EQ(current(e, 1), (std::vector<int>{0, 255, 0}));
}

} // End of namespace palette_test
} // End of namespace ScummTest
