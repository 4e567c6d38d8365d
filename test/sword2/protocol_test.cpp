// The resource layouts and the section accessors: text lines, palettes, frames, and
// sections that do not lie inside their resource.
#include "common/endian.h"
#include "sword2/protocol.h"
#include "sword2/resman.h"

#include "sword2_fixture.h"

namespace Sword2Test {
namespace {

using namespace Sword2Data;

// Builds small games whose resources are sound or damaged on purpose, then fetches sections
// through the engine and checks the addresses, contents and fatal messages. Each test fills a
// Game, starts it and gets the raw bytes of a resource through open. Resource data begins after a
// 44-byte header, so the expected palette, layer and frame addresses add 44 to the stored offsets,
// while text line offsets already count from the start of the resource.
class Sword2ProtocolTest : public Sword2Fixture {
protected:
	// The resource is released before its pointer is returned, so the bytes stay readable only
	// while the cache keeps them, and callers have nothing to close.
	byte *open(uint32 n) {
		byte *p = _engine->_resman->openResource(n);
		_engine->_resman->closeResource(n);
		return p;
	}
};

// A screen resource whose nine offsets are given, with size bytes behind them.
Bytes screenPayload(const std::vector<uint32> &offsets, size_t size) {
	Bytes b;
	for (uint32 o : offsets)
		put32(b, o);
	// The nine offsets take 36 bytes; the 0x55 filler makes untouched bytes recognisable later.
	b.resize(36 + size, 0x55);
	return b;
}

TEST_F(Sword2ProtocolTest, TextLinesAndTheMissingLine) {
	Game g = smallGame();
	g.add(810, kText, "lines", textPayload({{10, "zero"}, {11, "one"}, {12, "two"}, {13, "three"}, {14, "four"}}));
	const std::string fullName(34, 'n');
	g.add(811, kText, fullName, textPayload({{0, "x"}}));
	start(g);
	byte *text = open(810);
	EXPECT_EQ(_engine->textLineCount(text), 5u);
	EXPECT_TRUE(_engine->checkTextLine(text, 4));
	EXPECT_FALSE(_engine->checkTextLine(text, 5));
	byte *line = _engine->fetchTextLine(text, 3);
	// A line starts with its 16-bit number, here the 13 stored with it and not its index 3; the
	// text follows two bytes in.
	EXPECT_EQ(READ_LE_UINT16(line), 13);
	EXPECT_STREQ((char *)line + 2, "three");
	line = _engine->fetchTextLine(text, 7);
	EXPECT_EQ(READ_LE_UINT16(line), 0);
	EXPECT_STREQ((char *)line + 2, "Missing line 7 of lines (only 0..4)");
	// A name that fills its field has no NUL; the message still ends after it.
	line = _engine->fetchTextLine(open(811), 1);
	EXPECT_EQ(std::string((char *)line + 2), "Missing line 1 of " + fullName + " (only 0..0)");
}

TEST_F(Sword2ProtocolTest, DamagedTextLinesAreRefused) {
	Game g = smallGame();
	Bytes pastEnd = textPayload({{0, "a"}, {1, "b"}});
	set32(pastEnd, 8, 5000);
	g.add(812, kText, "past", pastEnd);
	Bytes noNul = textPayload({{0, "abc"}});
	// Dropping the last byte removes the NUL that ends the only line.
	noNul.pop_back();
	g.add(813, kText, "open", noNul);
	Bytes shortTable;
	put32(shortTable, 1000);
	g.add(814, kText, "table", shortTable);
	start(g);
	EXPECT_DEATH(_engine->fetchTextLine(open(812), 1), "Resource \"past\": text line at offset 5000");
	EXPECT_DEATH(_engine->fetchTextLine(open(813), 0), "Text resource \"open\": line 0 has no end");
	EXPECT_DEATH(_engine->fetchTextLine(open(814), 999), "Resource \"table\": text line offset at offset 4044");
}

TEST_F(Sword2ProtocolTest, ThePaletteStartsBlackAndSectionsMustFit) {
	Game g = smallGame();
	// palette at 36, screen header at 1060 (6 bytes, then the background layer), layers at 1070
	Bytes screen = screenPayload({36, 0, 0, 1060, 0, 0, 1070, 0, 0}, 1100);
	// Nonzero bytes in the first colour show that fetchPalette clears it inside the resource
	// itself.
	for (int i = 0; i < 4; i++)
		screen[36 + i] = 0x77;
	g.add(820, kScreen, "room", screen);
	start(g);
	byte *room = open(820);
	byte *palette = _engine->fetchPalette(room);
	EXPECT_EQ(palette, room + 44 + 36);
	EXPECT_EQ(READ_LE_UINT32(palette), 0u);
	EXPECT_EQ(READ_LE_UINT32(room + 44 + 36), 0u);
	EXPECT_EQ(palette[4], 0x55);
	EXPECT_EQ(_engine->fetchScreenHeader(room), room + 44 + 1060);
	EXPECT_EQ(_engine->fetchBackgroundLayer(room), room + 44 + 1066);
	EXPECT_EQ(_engine->fetchLayerHeader(room, 1), room + 44 + 1086);
	// The match table of 262,144 bytes does not fit in this resource.
	EXPECT_DEATH(_engine->fetchPaletteMatchTable(room), "Resource \"room\": palette match table at offset 44");
	// Layer 4 would start at 44 + 1070 + 4 * 16 = 1178, but the resource ends at 44 + 36 + 1100 =
	// 1180, two bytes later.
	EXPECT_DEATH(_engine->fetchLayerHeader(room, 4), "layer header at offset 1178 \\(16 bytes\\) lies past its end");
}

TEST_F(Sword2ProtocolTest, FrameTableEntriesAndHeaders) {
	Game g = smallGame();
	FrameSpec feet;
	feet.x = -20;
	feet.y = -90;
	feet.type = 1;
	feet.w = 40;
	feet.h = 90;
	FrameSpec plain;
	plain.x = 100;
	plain.y = 50;
	plain.w = 3;
	plain.h = 2;
	g.add(830, kAnimation, "walk", animationPayload({plain, feet}));
	Bytes badOffset = animationPayload({plain});
	// The frame table follows the 15-byte animation header, and a frame's offset lies four bytes
	// into its entry. With the resource header, 100000 is reported as 100044.
	set32(badOffset, 15 + 4, 100000);
	g.add(831, kAnimation, "bad", badOffset);
	start(g);
	byte *anim = open(830);
	Sword2::AnimationHeader head;
	head.read(_engine->fetchAnimHeader(anim));
	EXPECT_EQ(head.noAnimFrames, 2);
	Sword2::FrameTableEntry entry;
	entry.read(_engine->fetchFrameEntry(anim, 1));
	EXPECT_EQ(entry.x, -20);
	EXPECT_EQ(entry.y, -90);
	EXPECT_EQ(entry.frameType & Sword2::kFrameOffset, Sword2::kFrameOffset);
	Sword2::FrameHeader frame;
	frame.read(_engine->fetchFrameHeader(anim, 1));
	EXPECT_EQ(frame.width, 40);
	EXPECT_EQ(frame.height, 90);
	entry.read(_engine->fetchFrameEntry(anim, 0));
	EXPECT_EQ(entry.frameType & Sword2::kFrameOffset, 0);
	EXPECT_DEATH(_engine->fetchFrameEntry(anim, 2), "Animation \"walk\" has no frame 2 \\(only 2\\)");
	EXPECT_DEATH(_engine->fetchFrameHeader(open(831), 0), "Resource \"bad\": frame header at offset 100044");
}

} // End of anonymous namespace
} // End of namespace Sword2Test
