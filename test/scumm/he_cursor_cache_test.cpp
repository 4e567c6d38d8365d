// HE cursor cache: one conversion per cursor while it is cached, the oldest conversion
// replaced when full, palettes only where the back end has a cursor palette, and a cursor
// that cannot be had keeping the current one.
#include "scumm/resource_v7he.h"
#include "scumm/scumm_he.h"
#include "scumm_fixture.h"

#include <cstring>
#include <set>

namespace ScummTest {
namespace he_cursor_cache_test {

// An extractor whose cursor n is a 3 x 2 image of n with hotspot (n, n + 1) and, for odd n,
// a two-colour palette; ids in `missing` have no data.
class CountingExtractor : public Scumm::ResExtractor {
public:
	explicit CountingExtractor(Scumm::ScummEngine_v70he *vm) : ResExtractor(vm) {}

	int extractResource(int id, byte **buf) override {
		extractions.push_back(id);
		if (missing.count(id)) {
			*buf = nullptr;
			return 0;
		}
		*buf = new byte[1];
		(*buf)[0] = (byte)id;
		return 1;
	}
	int convertIcons(byte *data, int size, byte **pixels, int *w, int *h, int *hotX, int *hotY, int *key,
	                 byte **colors, int *colorCount) override {
		if (size < 1)
			return -1;
		const int n = data[0];
		*w = 3;
		*h = 2;
		*pixels = new byte[6];
		memset(*pixels, n, 6);
		(*pixels)[5] = 255;
		*hotX = n;
		*hotY = n + 1;
		*key = 0;
		*colors = nullptr;
		*colorCount = 0;
		if (n & 1) {
			*colors = new byte[8]{(byte)n, 2, 3, 0, 4, 5, 6, 0};
			*colorCount = 2;
		}
		return 1;
	}

	std::vector<int> extractions;
	std::set<int> missing;
};

class NoCursorPaletteSystem : public TestSupport::RecordingSystem {
public:
	bool hasFeature(Feature f) override { return f != kFeatureCursorPalette && RecordingSystem::hasFeature(f); }
};

class HECursorCache : public ScummFixture {
protected:
	CountingExtractor *start(OSystem *system = nullptr) {
		_game->writeFile("puttzoo.he0", "x");
		e = static_cast<Scumm::ScummEngine_v70he *>(create("puttzoo", nullptr, system));
		EXPECT_NE(e, nullptr);
		delete e->_resExtractor;
		ext = new CountingExtractor(e);
		e->_resExtractor = ext;
		return ext;
	}
	// The cursor the back end shows.
	void expectShown(TestSupport::RecordingSystem &sys, int n) {
		EXPECT_EQ(sys.cursorW, 3u);
		EXPECT_EQ(sys.cursorH, 2u);
		EXPECT_EQ(sys.cursor, (std::vector<byte>{(byte)n, (byte)n, (byte)n, (byte)n, (byte)n, 255}));
		EXPECT_EQ(sys.cursorHotspotX, n);
		EXPECT_EQ(sys.cursorHotspotY, n + 1);
		EXPECT_EQ(sys.cursorKeyColor, 255);
	}

	Scumm::ScummEngine_v70he *e = nullptr;
	CountingExtractor *ext = nullptr;
};

TEST_F(HECursorCache, ACachedCursorIsConvertedOnce) {
	start();
	e->setCursorFromImg(4, (uint)-1, 1);
	expectShown(*_system, 4);
	e->setCursorFromImg(6, (uint)-1, 1);
	e->setCursorFromImg(4, (uint)-1, 1);
	expectShown(*_system, 4);
	EXPECT_EQ(ext->extractions, (std::vector<int>{4, 6}));
	ASSERT_NE(ext->lookupCachedCursor(4), nullptr);
	EXPECT_EQ(ext->lookupCachedCursor(4) - ext->_cache, 0);
	EXPECT_EQ(ext->lookupCachedCursor(5), nullptr);
}

TEST_F(HECursorCache, AFullCacheReplacesTheOldestConversion) {
	start();
	for (int id = 1; id <= 10; id++) {
		_system->advanceMillis(10);
		ext->setCursor(id);
		// Showing cursor 1 again does not make its conversion any younger.
		ext->setCursor(1);
	}
	EXPECT_EQ(ext->extractions.size(), 10u);
	_system->advanceMillis(10);
	ext->setCursor(11);
	EXPECT_EQ(ext->lookupCachedCursor(1), nullptr);
	for (int id = 2; id <= 11; id++)
		EXPECT_NE(ext->lookupCachedCursor(id), nullptr) << id;
	_system->advanceMillis(10);
	ext->setCursor(1);
	expectShown(*_system, 1);
	EXPECT_EQ(ext->extractions.size(), 12u);
	EXPECT_EQ(ext->extractions.back(), 1);
	EXPECT_EQ(ext->lookupCachedCursor(2), nullptr); // now the oldest
}

TEST_F(HECursorCache, ReplacementOnEqualTimesTakesTheFirstEntry) {
	start();
	for (int id = 1; id <= 10; id++)
		ext->setCursor(id);
	ext->setCursor(11);
	ASSERT_NE(ext->lookupCachedCursor(11), nullptr);
	EXPECT_EQ(ext->lookupCachedCursor(11) - ext->_cache, 0);
}

TEST_F(HECursorCache, AMissingCursorKeepsTheCurrentOneAndItsEntryFree) {
	start();
	ext->missing.insert(9);
	ext->setCursor(2);
	const std::vector<byte> shown = _system->cursor;
	ext->setCursor(9);
	expectShown(*_system, 2);
	EXPECT_EQ(_system->cursor, shown);
	EXPECT_EQ(ext->lookupCachedCursor(9), nullptr);
	for (int i = 1; i < Scumm::ResExtractor::kCacheSize; i++)
		EXPECT_FALSE(ext->_cache[i].valid) << i;
	// Asked again, the executable is asked again.
	ext->setCursor(9);
	EXPECT_EQ(ext->extractions, (std::vector<int>{2, 9, 9}));
}

TEST_F(HECursorCache, PalettesGoToBackEndsWithACursorPalette) {
	start();
	memset(_system->cursorPalette, 0xEE, sizeof(_system->cursorPalette));
	ext->setCursor(2); // no palette
	EXPECT_EQ(_system->cursorPalette[0], 0xEE);
	ext->setCursor(3);
	EXPECT_EQ(std::vector<byte>(_system->cursorPalette, _system->cursorPalette + 9),
	          (std::vector<byte>{3, 2, 3, 0, 4, 5, 6, 0, 0xEE}));
	// From the cache too.
	memset(_system->cursorPalette, 0xEE, sizeof(_system->cursorPalette));
	ext->setCursor(3);
	EXPECT_EQ(_system->cursorPalette[0], 3);
}

TEST_F(HECursorCache, NoCursorPaletteNoPalette) {
	NoCursorPaletteSystem sys;
	memset(sys.cursorPalette, 0xEE, sizeof(sys.cursorPalette));
	start(&sys);
	ext->setCursor(5);
	expectShown(sys, 5);
	EXPECT_EQ(sys.cursorPalette[0], 0xEE);
	_engine.reset();
}

} // namespace he_cursor_cache_test
} // End of namespace ScummTest
