// HE palette slots: slot operations and their range checks, nearest colours, remap tables,
// and the HE 9.9 game palette on slot 1 with slot 0 as the darkening reference.
#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/wiz_he.h"
#include "support/scumm/image.h"
#include "support/scumm/wiz.h"

#include "scumm_fixture.h"

#include <cstdlib>
#include <cstring>
#include <functional>

namespace ScummTest {
namespace palette_he_test {

using namespace ScummTestData;

// The ramps differ from each other, so a swapped channel shows: with rampR, rampG and rampB as
// red, green and blue, colour 40 is (40, 215, 20).
uint8_t rampR(int i) { return (uint8_t)i; }
uint8_t rampG(int i) { return (uint8_t)(255 - i); }
uint8_t rampB(int i) { return (uint8_t)(i / 2); }
uint8_t zero(int) { return 0; }

// A slot takes 1024 bytes: 256 colours of three bytes, then at 768 a remap table of one byte per
// colour. The helpers read the engine's table directly and check no range, so they take slots 0 to
// 3 only. The engine pointer is null until make() has run.
class HEPalettes : public ScummFixture {
protected:
	Scumm::ScummEngine_v99he *e = nullptr;

	// An HE 9.9 engine with three palette slots and room for resources; not started.
	void make() {
		writeFiles(smallGame(6, 99).files("puttcircus", 0));
		// The cast is unchecked: the game id and the files written above must give an engine of
		// this class.
		e = static_cast<Scumm::ScummEngine_v99he *>(create("puttcircus"));
		ASSERT_TRUE(e);
		withoutConsole(e);
		e->_numPalettes = 3;
		// Three slots counted from 1, and slot 0 before them, make four blocks. They start as
		// zeros, which later tests rely on for colours that were not taken.
		e->_hePalettes = (byte *)calloc(4 * 1024, 1);
		const uint32 awiz = Scumm::makeTag('A', 'W', 'I', 'Z');
		// Ten entries of each kind, so resource numbers in the tests stay below 10.
		e->allocResTypeData(Scumm::rtImage, awiz, 10, "images", Scumm::kDynamicResTypeMode);
		e->allocResTypeData(Scumm::rtCostume, Scumm::makeTag('A', 'K', 'O', 'S'), 10, "costumes",
		                    Scumm::kDynamicResTypeMode);
		e->allocResTypeData(Scumm::rtRoom, Scumm::makeTag('R', 'O', 'O', 'M'), 10, "rooms", Scumm::kDynamicResTypeMode);
	}
	void resource(int type, int n, const std::string &data) {
		byte *p = e->res.createResource(type, n, (uint32)data.size());
		memcpy(p, data.data(), data.size());
	}
	const byte *slot(int n) { return e->_hePalettes + 1024 * n; }
	std::vector<int> colour(int s, int i) { return {slot(s)[3 * i], slot(s)[3 * i + 1], slot(s)[3 * i + 2]}; }
	int remap(int s, int i) { return slot(s)[768 + i]; }
};

TEST_F(HEPalettes, SlotsTakePalettesFromDataImagesCostumesAndRooms) {
	// A fatal assertion inside make() only returns from make(); this wrapper ends the test too,
	// before the null engine is used.
	ASSERT_NO_FATAL_FAILURE(make());
	const std::vector<uint8_t> ramp = wizPalette(rampR, rampG, rampB);
	e->setHEPaletteFromPtr(2, ramp.data());
	EXPECT_EQ(colour(2, 40), (std::vector<int>{40, 215, 20}));
	EXPECT_EQ(remap(2, 40), 40);

	// Two states with different palettes show that the state number counts: colour 100 is (0, 100,
	// 0) in state 0 and (50, 0, 0) in state 1.
	WizState s;
	s.picture = wizPicture(1, 1, [](int, int) { return 0; });
	s.rgbs = true;
	s.palette = wizPalette(zero, rampR, zero);
	WizState other = s;
	other.palette = wizPalette(rampB, zero, zero);
	resource(Scumm::rtImage, 1, multImage({s, other}));
	e->setHEPaletteFromImage(3, 1, 1);
	EXPECT_EQ(colour(3, 100), (std::vector<int>{50, 0, 0}));

	resource(Scumm::rtCostume, 2, costumeWithRgbs(wizPalette(zero, zero, rampR)));
	// The blue ramp in slot 1 is also the source of the copies further down.
	e->setHEPaletteFromCostume(1, 2);
	EXPECT_EQ(colour(1, 9), (std::vector<int>{0, 0, 9}));

	// The first of the two palettes is all black, so 255 - 5 = 250 in red can only come from
	// palette 1.
	resource(Scumm::rtRoom, 3,
	         block("ROOM", block("RMHD", le16(320) + le16(200) + le16(0)) +
	                           palsBlock({wizPalette(zero, zero, zero), wizPalette(rampG, zero, zero)})));
	e->setHEPaletteFromRoom(2, 3, 1);
	EXPECT_EQ(colour(2, 5), (std::vector<int>{250, 0, 0}));

	// One colour, and copies from slot 1.
	e->setHEPaletteColor(2, 7, 1, 2, 3);
	EXPECT_EQ(colour(2, 7), (std::vector<int>{1, 2, 3}));
	// Component 4 gives green, as 4 % 3 = 1 does. Added to the offset unwrapped, it would reach
	// the green of colour 8, which is 0 here.
	EXPECT_EQ(e->getHEPaletteColorComponent(2, 7, 4), 2);
	e->copyHEPaletteColor(2, 8, 9);
	EXPECT_EQ(colour(2, 8), (std::vector<int>{0, 0, 9}));
	EXPECT_EQ(e->getHEPaletteColor(2, 8), 9);
	e->restoreHEPalette(3);
	// All 1024 bytes are compared, so the remap table must be copied along with the colours.
	EXPECT_EQ(memcmp(slot(3), slot(1), 1024), 0);
	e->copyHEPalette(3, 2);
	EXPECT_EQ(memcmp(slot(3), slot(2), 1024), 0);
	// Slot 0 means slot 1 where a slot's address is asked.
	EXPECT_EQ(e->getHEPaletteIndex(0), slot(1));

	// Each call dies in a child process, so the images that some of them create never reach this
	// engine and the cases don't depend on each other. The message is a pattern looked for in the
	// error output.
	struct Death {
		const char *name;
		std::function<void()> call;
		const char *message;
	} deaths[] = {
	    {"slot past the count", [&] { e->setHEPaletteColor(4, 1, 1, 1, 1); }, "Invalid palette 4"},
	    {"colour past 255", [&] { e->getHEPaletteColor(1, 256); }, "Invalid palette slot 256"},
	    {"address of slot 5", [&] { e->getHEPaletteIndex(5); }, "palSlot >= 1 && palSlot <= _numPalettes"},
	    {"copy into slot 0", [&] { e->copyHEPalette(0, 1); }, "dstPalSlot >= 1"},
	    {"image without RGBS", [&] {
		     WizState bare;
		     bare.picture = wizPicture(1, 1, [](int, int) { return 0; });
		     resource(Scumm::rtImage, 4, awizImage(bare));
		     e->setHEPaletteFromImage(1, 4, 0);
	     }, "rgbs"},
	    {"missing room", [&] { e->setHEPaletteFromRoom(1, 9, 0); }, "data"},
	    {"short RGBS", [&] {
		     WizState half = s;
		     // 300 bytes hold 100 colours, where a slot needs 768 bytes for its 256.
		     half.palette.resize(300);
		     resource(Scumm::rtImage, 5, awizImage(half));
		     e->setHEPaletteFromImage(1, 5, 0);
	     }, "no full palette"},
	};
	for (const Death &d : deaths) {
		SCOPED_TRACE(d.name);
		EXPECT_DEATH(d.call(), d.message);
	}
}

TEST_F(HEPalettes, NearestColoursWeighGreenTwiceAndIgnoreBlue) {
	ASSERT_NO_FATAL_FAILURE(make());
	// Colours not set below are (200, 200, 200), at 40000 + 2 * 40000 = 120000 from black, far
	// behind the chosen ones.
	std::vector<uint8_t> pal(768, 200);
	auto set = [&](int i, int r, int g, int b) {
		pal[3 * i] = (uint8_t)r;
		pal[3 * i + 1] = (uint8_t)g;
		pal[3 * i + 2] = (uint8_t)b;
	};
	set(10, 10, 0, 0);  // red off by 10: 100
	set(11, 0, 8, 0);   // green off by 8: 128
	set(12, 0, 7, 0);   // green off by 7: 98
	set(13, 3, 6, 99);  // 9 + 72 = 81, blue ignored
	set(14, 0, 0, 250); // exact but for blue
	e->setHEPaletteFromPtr(1, pal.data());
	// The searches are for black. Among 10 to 12 the distances are 100, 128 and 98, so 12 wins. In
	// 15 to 20 all are equal and the first is kept, and a range that ends before it starts gives
	// its start.
	struct Case {
		int start, end, want;
	} cases[] = {{10, 12, 12}, {10, 13, 13}, {10, 20, 14}, {15, 20, 15}, {10, 5, 10}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
		EXPECT_EQ(e->getHEPaletteNearestColor(1, 0, 0, c.start, c.end), c.want);
	}
}

TEST_F(HEPalettes, RemapTablesPickTheLastOfEqualMatches) {
	ASSERT_NO_FATAL_FAILURE(make());
	std::vector<uint8_t> target(768, 255);
	target[3 * 20] = target[3 * 20 + 1] = target[3 * 20 + 2] = 40;
	target[3 * 30] = target[3 * 30 + 1] = target[3 * 30 + 2] = 40;
	// Colours outside 10..245 of the target are never chosen.
	target[3 * 5] = target[3 * 5 + 1] = target[3 * 5 + 2] = 0;
	// Written straight into slot 1, the palette the remap searches; only the 768 colour bytes are
	// replaced.
	memcpy(e->_hePalettes + 1024, target.data(), 768);
	std::vector<uint8_t> src(768, 0);
	src[3 * 12] = src[3 * 12 + 1] = src[3 * 12 + 2] = 40;
	// The filler 77 marks entries left unwritten: only source colours 10 to 245 get a match, so 9
	// and 246 keep it.
	std::vector<uint8_t> table(256, 77);
	e->remapHEPalette(src.data(), table.data());
	// Target colours 20 and 30 both match exactly, and the later one wins.
	EXPECT_EQ(table[12], 30);
	EXPECT_EQ(table[13], 30); // black is nearest to the greys
	EXPECT_EQ(table[9], 77);
	EXPECT_EQ(table[246], 77);
}

TEST_F(HEPalettes, TheGamePaletteIsSlotOne) {
	ASSERT_NO_FATAL_FAILURE(make());
	std::vector<uint8_t> pal = wizPalette(rampR, rampG, rampB);
	auto set = [&](int i, int r, int g, int b) {
		pal[3 * i] = (uint8_t)r;
		pal[3 * i + 1] = (uint8_t)g;
		pal[3 * i + 2] = (uint8_t)b;
	};
	set(200, 255, 252, 253);
	set(15, 255, 255, 255);
	set(30, 255, 100, 0);
	e->setPaletteFromPtr(pal.data(), 256);
	// Colour 200 keeps the zero it was allocated with, while colour 15 is taken although it is
	// pure white.
	EXPECT_EQ(colour(1, 200), (std::vector<int>{0, 0, 0})); // near-white colours are not taken
	EXPECT_EQ(colour(1, 15), (std::vector<int>{255, 255, 255}));
	EXPECT_EQ(colour(0, 30), (std::vector<int>{255, 100, 0}));
	EXPECT_EQ(remap(1, 30), 30);
	EXPECT_EQ(e->_palDirtyFirst, 0);
	EXPECT_EQ(e->_palDirtyLast, 255);

	e->updatePalette();
	// The platform's palette has four bytes per colour, unlike the three of a slot.
	EXPECT_EQ(_system->palette[4 * 30], 255);
	EXPECT_EQ(_system->palette[4 * 30 + 1], 100);
	// First 256 and last -1 form an empty range, which the next changed colour can widen from
	// either side.
	EXPECT_EQ(e->_palDirtyLast, -1);
	EXPECT_EQ(e->_palDirtyFirst, 256);

	e->darkenPalette(128, 128, 128, 0, 255);
	// 255 * 128 / 255 = 128 and 100 * 128 / 255 = 50, rounded down. Slot 0 must keep the full
	// colour for the next darkening.
	EXPECT_EQ(colour(1, 30), (std::vector<int>{128, 50, 0}));
	EXPECT_EQ(colour(0, 30), (std::vector<int>{255, 100, 0}));
	// Darkening again starts from the reference, not from the darker colours.
	e->darkenPalette(255, 255, 255, 30, 30);
	EXPECT_EQ(colour(1, 30), (std::vector<int>{255, 100, 0}));
	e->darkenPalette(128, 128, 128, -40, 900); // clamped to the palette

	e->setPalColor(40, 1, 2, 3);
	EXPECT_EQ(colour(1, 40), (std::vector<int>{1, 2, 3}));
	e->copyPalColor(41, 40);
	EXPECT_EQ(colour(1, 41), (std::vector<int>{1, 2, 3}));
	// The copy takes the colour only: entry 41 still maps to itself, not to 40.
	EXPECT_EQ(remap(1, 41), 41);
	EXPECT_DEATH(e->copyPalColor(256, 0), "copyPalColor: invalid values, 256, 0");
	EXPECT_DEATH(e->setPaletteFromPtr(pal.data(), 300), "Too many colors \\(300\\) in Palette");
	// restoreHEPalette(1) changes nothing.
	std::vector<uint8_t> before(slot(1), slot(1) + 1024);
	e->restoreHEPalette(1);
	EXPECT_EQ(std::vector<uint8_t>(slot(1), slot(1) + 1024), before);
}

TEST_F(HEPalettes, ImagesDrawThroughTheirPaletteSlot) {
	ASSERT_NO_FATAL_FAILURE(make());
	std::vector<uint8_t> table(768, 0);
	e->setHEPaletteFromPtr(1, table.data());
	e->setHEPaletteFromPtr(2, table.data());
	// Both slots have the same black colours, so only these remap entries tell them apart. They
	// are changed after the palettes are set, because setting a palette writes the remap table as
	// well.
	e->_hePalettes[1024 + 768 + 9] = 90;
	e->_hePalettes[2048 + 768 + 9] = 91;
	WizState s;
	s.picture = wizPicture(1, 1, [](int, int) { return 9; });
	resource(Scumm::rtImage, 1, awizImage(s));
	for (int palette : {0, 1, 2}) {
		// Drawing to memory returns a buffer that the caller must free. Palette 0 is expected to
		// give 90, the same as slot 1.
		byte *out = e->_wiz->drawWizImage(1, 0, 0, 0, 0, 0, 0, nullptr, Scumm::kWIFDrawToMemory, 0, palette);
		EXPECT_EQ(out[0], palette == 2 ? 91 : 90) << palette;
		free(out);
	}
}

TEST_F(HEPalettes, GamesBeforeHE99HaveNoSlots) {
	writeFiles(smallGame(6, 90).files("spyfox", 0));
	Scumm::ScummEngine_v90he *old = static_cast<Scumm::ScummEngine_v90he *>(create("spyfox"));
	ASSERT_TRUE(old);
	withoutConsole(old);
	// With a count of 2, slot 1 is within range, so the call dies for want of slots and not for
	// its number.
	old->_numPalettes = 2;
	EXPECT_DEATH(old->getHEPaletteIndex(1), "without palette slots");
}

} // End of namespace palette_he_test
} // End of namespace ScummTest
