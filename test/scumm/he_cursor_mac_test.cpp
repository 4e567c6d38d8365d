// HE cursors from Macintosh programs: the executable's names, bare forks and MacBinary,
// "crsr" 1000 + id, black-and-white and 1- to 8-bit colour cursors with their palettes, and
// broken forks and cursors.
#include "common/endian.h"
#include "scumm/resource_v7he.h"
#include "scumm/scumm_he.h"
#include "scumm_fixture.h"
#include "support/scumm/executables.h"

#include <cstring>

namespace ScummTest {
namespace he_cursor_mac_test {

using ScummTestData::MacCursor;
using ScummTestData::MacResource;
using ScummTestData::Files;

// Rows of alternating bits shifted by the row; the mask clears the last column.
MacCursor cursor(int bits, int seed = 0) {
	MacCursor c;
	for (int y = 0; y < 16; y++) {
		// A seed alters the picture only where the row's top bit is clear. Row 3 is 0xA5C3 >> 3 =
		// 0x14B8, so seed 3 turns it into 0x94B8; row 0 already has the bit, so seed 0 leaves the
		// plain pattern.
		c.picture[y] = (uint16_t)(0xA5C3 >> (y % 4) | (y == seed ? 0x8000 : 0));
		c.mask[y] = 0xFFFE;
	}
	c.hotX = 5;
	c.hotY = 11;
	c.bits = bits;
	// With 0 bits the index and colour lists stay empty, which stands for a crsr that has only its
	// black-and-white picture.
	if (bits) {
		const int colours = 1 << bits;
		// 7 shares no factor with a power of two, so the indices run through all the colours. With
		// 2 bits and seed 2 they begin 2, 1, 0, 3.
		for (int i = 0; i < 256; i++)
			c.indices.push_back((uint8_t)((i * 7 + seed) % colours));
		// The three channels step at different rates, so swapped channels show up: colour 1 is
		// 0x112233. The mask drops what overflows 24 bits at the high indices.
		for (int i = 0; i < colours; i++)
			c.colours.push_back((uint32_t)(i * 0x010203 + 0x102030) & 0xFFFFFF);
	}
	return c;
}

// The black-and-white picture with the mask.
std::vector<byte> blackAndWhite(const MacCursor &c) {
	std::vector<byte> out;
	for (int i = 0; i < 256; i++) {
		// Bit 15 is the leftmost pixel of a row, so pixel 17 is row 1, bit 14.
		const int y = i / 16, bit = 15 - i % 16;
		// The mask is asked first: a pixel outside it is 255 even if its picture bit is set.
		// Inside it, a set bit is 15 and a clear one 0.
		out.push_back(!((c.mask[y] >> bit) & 1) ? 255 : ((c.picture[y] >> bit) & 1) ? 15 : 0);
	}
	return out;
}

// The colour picture with the mask.
std::vector<byte> colour(const MacCursor &c) {
	// The transparent pixels come from the black-and-white picture, since the colour data has no
	// mask of its own. Only pixels inside the mask take their colour index.
	std::vector<byte> out = blackAndWhite(c);
	for (int i = 0; i < 256; i++)
		if (out[i] != 255)
			out[i] = c.indices[i];
	return out;
}

// The CURS resource is a decoy with the id of the second crsr, so a lookup by id alone would pick
// the wrong data. It also makes crsr the second type and pushes the first crsr 72 bytes into the
// data area, on which later tests build their offsets.
std::string fork(const std::vector<MacCursor> &cursors, int firstId = 1001) {
	std::vector<MacResource> res;
	MacResource other;
	other.type = "CURS";
	other.id = (int16_t)(firstId + 1);
	other.data = std::string(68, '\x11');
	res.push_back(other);
	for (size_t i = 0; i < cursors.size(); i++) {
		MacResource r;
		r.type = "crsr";
		r.id = (int16_t)(firstId + i);
		r.name = i ? "" : "arrow";
		r.data = ScummTestData::macCrsr(cursors[i]);
		res.push_back(r);
	}
	return ScummTestData::macResourceFork(res);
}

// Denies only the cursor palette feature and passes every other question on, so a test using it
// differs from the rest in that one answer.
class NoCursorPaletteSystem : public TestSupport::RecordingSystem {
public:
	bool hasFeature(Feature f) override { return f != kFeatureCursorPalette && RecordingSystem::hasFeature(f); }
};

// Each start puts the program files into the game folder before it creates the engine, then hands
// out the extractor the engine made for itself. Tests that loop call _engine.reset() at the end of
// a round, so that one engine is gone before the next is made.
class HECursorMac : public ScummFixture {
protected:
	// The Macintosh puttzoo, its files named as the Macintosh release names them ("PuttZoo
	// (0)" ...) or, without substitution, as the Windows one does.
	Scumm::MacResExtractor *start(const Files &exeFiles, bool substituted = true, OSystem *system = nullptr) {
		if (substituted) {
			_game->writeFile("PuttZoo (0)", "x");
		} else {
			_game->writeFile("puttzoo.he0", "x");
			set("platform", "macintosh");
		}
		for (const auto &f : exeFiles)
			_game->writeFile(f.first, f.second);
		e = static_cast<Scumm::ScummEngine_v70he *>(create("puttzoo", nullptr, system));
		EXPECT_NE(e, nullptr);
		withoutConsole(e);
		// The cast gives null if the engine chose an extractor for another platform. The check is
		// EXPECT because ASSERT cannot be used in a function that returns a value.
		ext = dynamic_cast<Scumm::MacResExtractor *>(e->_resExtractor);
		EXPECT_NE(ext, nullptr);
		return ext;
	}

	// Both pointers refer to the running engine and are stale after _engine.reset() until the next
	// start.
	Scumm::ScummEngine_v70he *e = nullptr;
	Scumm::MacResExtractor *ext = nullptr;
};

// Asking for the second cursor means that the answer must be the crsr 1002, not the first crsr and
// not the CURS with the same id. The junk in PuttZoo.rsrc must not matter when PuttZoo itself
// holds a fork.
TEST_F(HECursorMac, TheProgramByItsNames) {
	const std::string bare = fork({cursor(0), cursor(0, 3)});
	const std::string binary = ScummTestData::macBinary("PuttZoo", std::string(1000, 'd'), bare);
	const struct {
		const char *what;
		Files files;
		bool substituted;
	} cases[] = {
	    {"bare fork", {{"PuttZoo", bare}}, true},
	    {"MacBinary", {{"PuttZoo.bin", binary}}, true},
	    {"rsrc", {{"PuttZoo.rsrc", bare}}, true},
	    {"MacBinary first", {{"PuttZoo", binary}, {"PuttZoo.rsrc", "junk"}}, true},
	    {"no substitution", {{"puttzoo.he3.rsrc", bare}}, false},
	    {"no substitution MacBinary", {{"puttzoo.he3", binary}}, false},
	};
	for (const auto &c : cases) {
		start(c.files, c.substituted);
		// This goes through the engine's own call, while most tests below call the extractor
		// directly.
		e->setCursorFromImg(2, (uint)-1, 1);
		EXPECT_EQ(_system->cursor, blackAndWhite(cursor(0, 3))) << c.what;
		EXPECT_EQ(_system->cursorW, 16u) << c.what;
		EXPECT_EQ(_system->cursorHotspotX, 5) << c.what;
		EXPECT_EQ(_system->cursorHotspotY, 11) << c.what;
		_engine.reset();
	}
}

TEST_F(HECursorMac, MacBinaryForksStartBehindTheRoundedDataFork) {
	const std::string bare = fork({cursor(0)});
	start({{"PuttZoo", ScummTestData::macBinary("PuttZoo", std::string(1000, 'd'), bare)}});
	byte *buf = nullptr;
	// The extraction makes the extractor read the fork; the checks below look at what that leaves
	// in its fields. The buffer is handed over to the caller, who frees it with delete[].
	EXPECT_GT(ext->extractResource(1, &buf), 0);
	delete[] buf;
	// The 128-byte MacBinary header comes first, then the data fork of 1000 bytes, padded to the
	// next multiple of 128, which is 1024.
	EXPECT_EQ(ext->_forkOffset, 128 + 1024);
	EXPECT_EQ(ext->_dataAreaOffset, 128 + 1024 + 256);
	// The sizes are asserted before the lists are indexed. Type 0 is the CURS decoy, type 1 the
	// crsr.
	ASSERT_EQ(ext->_typeList.size(), 2u);
	EXPECT_STREQ(ext->_typeList[1].id, "crsr");
	ASSERT_EQ(ext->_referenceLists[1].size(), 1u);
	EXPECT_STREQ(ext->_referenceLists[1][0].name.data(), "arrow");
}

TEST_F(HECursorMac, ColourCursorsWithTheirPalettes) {
	for (int bits : {1, 2, 4, 8}) {
		const MacCursor c = cursor(bits, 2);
		start({{"PuttZoo", fork({cursor(bits), c})}});
		// 0xEE marks the palette bytes that the cursor does not write. Without it, entries left
		// over could not be told from entries set.
		memset(_system->cursorPalette, 0xEE, sizeof(_system->cursorPalette));
		ext->setCursor(2);
		const std::string what = std::to_string(bits) + " bits";
		EXPECT_EQ(_system->cursor, colour(c)) << what;
		const int count = 1 << bits;
		for (int i = 0; i < count; i++) {
			const uint32_t rgb = c.colours[i];
			EXPECT_EQ(_system->cursorPalette[i * 4], (byte)(rgb >> 16)) << what << " colour " << i;
			EXPECT_EQ(_system->cursorPalette[i * 4 + 1], (byte)(rgb >> 8)) << what;
			EXPECT_EQ(_system->cursorPalette[i * 4 + 2], (byte)rgb) << what;
			// The fourth byte must be written as 0, not left at the 0xEE of the fill.
			EXPECT_EQ(_system->cursorPalette[i * 4 + 3], 0) << what;
		}
		// The entry behind the last colour must be untouched, such as byte 64 for 4 bits. With 8
		// bits the 256 colours fill the palette and no entry is left to look at.
		if (count < 256) {
			EXPECT_EQ(_system->cursorPalette[count * 4], 0xEE) << what;
		}
		_engine.reset();
	}
}

TEST_F(HECursorMac, WithoutACursorPaletteTheBlackAndWhitePicture) {
	// The system lives on this test's stack while the engine belongs to the fixture, so the engine
	// has to be ended before the test returns. The reset in the last line does that.
	NoCursorPaletteSystem sys;
	const MacCursor c = cursor(4, 1);
	start({{"PuttZoo", fork({c})}}, true, &sys);
	ext->setCursor(1);
	EXPECT_EQ(sys.cursor, blackAndWhite(c));
	ASSERT_NE(ext->lookupCachedCursor(1), nullptr);
	EXPECT_EQ(ext->lookupCachedCursor(1)->colors, nullptr);
	_engine.reset();
}

TEST_F(HECursorMac, NoRowBytesNoColours) {
	const MacCursor c = cursor(0, 4);
	// The system is the usual one, which takes palettes, so here it is the resource alone that
	// keeps the cursor black and white.
	start({{"PuttZoo", fork({c})}});
	ext->setCursor(1);
	EXPECT_EQ(_system->cursor, blackAndWhite(c));
	EXPECT_EQ(ext->lookupCachedCursor(1)->colors, nullptr);
}

TEST_F(HECursorMac, BytesBehindTheColourTableAreAccepted) {
	MacCursor c = cursor(8, 5);
	// Four bytes follow the end of the colour table. They must not count as damage, so the cursor
	// still comes out in colour.
	c.trailing = "more";
	start({{"PuttZoo", fork({c})}});
	ext->setCursor(1);
	EXPECT_EQ(_system->cursor, colour(c));
}

// A crsr resource's fields, from its start.
enum { kRowBytes = 100, kBottom = 106, kRight = 108, kPixels = 146 };

// Stores the value high byte first, as Macintosh resources do. The data is taken by value, so the
// caller's good cursor can be patched again for the next case.
std::string patched16(std::string data, size_t at, uint16_t value) {
	data[at] = (char)(value >> 8);
	data[at + 1] = (char)value;
	return data;
}

// A fork holding one crsr 1001 made of these bytes.
std::string forkOf(const std::string &crsr) {
	MacResource r;
	r.type = "crsr";
	r.id = 1001;
	r.data = crsr;
	return ScummTestData::macResourceFork({r});
}

TEST_F(HECursorMac, BadColourPartsKeepTheBlackAndWhitePicture) {
	const MacCursor c = cursor(1, 6);
	const std::string good = ScummTestData::macCrsr(c);
	// Pixel data four times the bitmap: what lies past 256 pixels is not written.
	std::string wide = patched16(good, kRight, 64);
	// 64 by 16 pixels of one bit take 128 bytes. The 32 real bytes stay in front and 96 go in
	// behind them, so the first 256 pixels are unchanged and the colour table must be found 96
	// bytes further on.
	wide.insert(kPixels + 32, std::string(96, '\xFF'));
	const struct {
		const char *what;
		std::string crsr;
		bool coloured;
	} cases[] = {
	    {"row bytes above the height", patched16(good, kRowBytes, 0x8000 | 32), false},
	    {"no height", patched16(good, kBottom, 0), false},
	    {"upside-down bounds", patched16(good, kBottom, 0xFFF0), false},
	    {"no width", patched16(good, kRight, 0), false},
	    {"colour table cut", good.substr(0, good.size() - 3), false},
	    {"pixels cut", good.substr(0, kPixels + 10), false},
	    {"wide pixel data", wide, true},
	};
	for (const auto &k : cases) {
		start({{"PuttZoo", forkOf(k.crsr)}});
		ext->setCursor(1);
		// The patches and cuts leave the bytes before offset 100 alone, so the black-and-white
		// picture can be shown in every case. The cached cursor must agree with the screen:
		// colours are kept only when they were used.
		EXPECT_EQ(_system->cursor, k.coloured ? colour(c) : blackAndWhite(c)) << k.what;
		EXPECT_EQ(ext->lookupCachedCursor(1)->colors != nullptr, k.coloured) << k.what;
		_engine.reset();
	}
}

TEST_F(HECursorMac, ACutBlackAndWhitePictureKeepsTheShownCursor) {
	std::vector<MacResource> res;
	MacResource good, cut;
	good.type = cut.type = "crsr";
	good.id = 1001;
	good.data = ScummTestData::macCrsr(cursor(0));
	cut.id = 1002;
	// 60 bytes end inside the black-and-white part, so unlike the colour damage above there is no
	// picture to fall back on.
	cut.data = good.data.substr(0, 60);
	res.push_back(good);
	res.push_back(cut);
	start({{"PuttZoo", ScummTestData::macResourceFork(res)}});
	// The good cursor goes first so that there is one to keep. The cut one must fail without
	// ending the program, and must not enter the cache.
	ext->setCursor(1);
	ext->setCursor(2);
	EXPECT_EQ(_system->cursor, blackAndWhite(cursor(0)));
	EXPECT_EQ(ext->lookupCachedCursor(2), nullptr);
}

TEST_F(HECursorMac, MissingProgramsForksAndCursorsAreFatal) {
	const std::string good = fork({cursor(0)});
	std::string longResource = good;
	// The crsr's length in the data area (behind the CURS resource of 4 + 68 bytes).
	longResource.replace(256 + 72, 4, ScummTestData::be32(0x10000));
	std::string badMap = good;
	// Bytes 4 to 7 of a fork hold the offset of its resource map, here moved far behind the end of
	// the file.
	badMap.replace(4, 4, ScummTestData::be32(0x7FFFFFF0));
	const struct {
		const char *what;
		Files files;
		int id;
		const char *message;
	} cases[] = {
	    {"no program", {}, 1, "Cannot open file any of files 'PuttZoo', 'PuttZoo.bin', 'PuttZoo.rsrc"},
	    {"no fork", {{"PuttZoo", std::string(300, 'z')}}, 1, "Resource fork is missing in file 'PuttZoo'"},
	    {"too short for a fork", {{"PuttZoo", "abc"}}, 1, "Resource fork is missing in file 'PuttZoo'"},
	    {"map past the end", {{"PuttZoo", badMap}}, 1, "Resource fork is missing in file 'PuttZoo'"},
	    {"no such cursor", {{"PuttZoo", good}}, 9, "There is no cursor ID #1009"},
	    {"length past the data", {{"PuttZoo", longResource}}, 1, "runs past the data area"},
	};
	// The case without files runs first, before another case has written a PuttZoo into the
	// folder. Starting the engine works in each case; the error comes only when a cursor is asked
	// for.
	for (const auto &c : cases) {
		start(c.files);
		EXPECT_DEATH(ext->setCursor(c.id), c.message) << c.what;
		_engine.reset();
	}
}

TEST_F(HECursorMac, AReferenceListPastTheMapFindsNoCursor) {
	std::string f = fork({cursor(0)});
	// The crsr type (the second) lists far more cursors than the map holds.
	const uint32 map = READ_BE_UINT32(f.data() + 4);
	// 30 bytes lead to the first type entry, 8 skip the CURS entry and 4 the name "crsr", which
	// leaves the type's count. It is stored less one, so 0x0FFF claims 4096 cursors where there is
	// one.
	f.replace(map + 30 + 8 + 4, 2, std::string("\x0F\xFF", 2));
	start({{"PuttZoo", f}});
	EXPECT_DEATH(ext->setCursor(1), "There is no cursor ID #1001");
}

} // namespace he_cursor_mac_test
} // End of namespace ScummTest
