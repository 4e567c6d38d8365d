// Seeds of the HE cursor fuzz targets: Windows executables and Macintosh forks of the test
// data builder.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/blocks.h"
#include "support/scumm/executables.h"

namespace {

using namespace ScummTestData;

// Three groups numbered 1 to 3, the cursor numbers the seeds begin with. Their pictures are
// numbered from 10, 20 and 30, which keeps them from overlapping.
std::vector<WinResource> winCursors() {
	std::vector<WinResource> res;
	WinCursorPicture mono = WinCursorPicture::make(32, 32, 1, [](int x, int y) { return (x ^ y) & 1u; });
	mono.hotX = 4;
	// The largest value is 15 * 15 = 225, which fits in the 8 bits of a pixel.
	WinCursorPicture colour = WinCursorPicture::make(16, 16, 8, [](int x, int y) { return (uint32_t)(x * y); });
	colour.topDown = true;
	WinCursorPicture empty;
	empty.empty = true;
	addWinCursorGroup(res, 1, {mono}, 10);
	// The empty picture comes first, so a reader has to get past it to reach the usable one. 0x407
	// and 0x409 are Windows language numbers.
	addWinCursorGroup(res, 2, {empty, colour}, 20, 0x407);
	addWinCursorGroup(res, 3, {colour}, 30, 0x409, "3");
	return res;
}

// The cursor number, then the executable (see scumm_he_cursor_win_fuzz.cpp).
FuzzSeeds::Seeds winSeeds(const std::string &) {
	const std::vector<WinResource> res = winCursors();
	return {
	    {"ne", u8(1) + neExecutable(res, 4)},
	    {"ne0", u8(2) + neExecutable(res, 0)},
	    {"pe", u8(2) + peExecutable(res)},
	    {"pe_named", u8(3) + peExecutable(res)},
	};
}

MacCursor macCursor(int bits) {
	MacCursor c;
	for (int y = 0; y < 16; y++) {
		c.picture[y] = (uint16_t)(0x5A5A >> (y & 3));
		c.mask[y] = (uint16_t)(0xFFFF << (y & 1));
	}
	c.hotX = 1;
	c.hotY = 2;
	c.bits = bits;
	// With 0 bits the cursor has just its picture and mask. Otherwise it gets 16 * 16 = 256
	// indices, wrapped so that each has a colour in the table of 1 << bits entries.
	if (bits) {
		for (int i = 0; i < 256; i++)
			c.indices.push_back((uint8_t)(i % (1 << bits)));
		for (int i = 0; i < (1 << bits); i++)
			c.colours.push_back((uint32_t)i * 0x030507);
	}
	return c;
}

// The cursor number, then the file (see scumm_he_cursor_mac_fuzz.cpp).
FuzzSeeds::Seeds macSeeds(const std::string &) {
	std::vector<MacResource> res;
	for (int bits : {0, 1, 2, 4, 8}) {
		MacResource r;
		r.type = "crsr";
		// The ids are 1000, 1001, 1002, 1004 and 1008, and the seeds' first bytes are the same
		// numbers without the 1000.
		r.id = (int16_t)(1000 + bits);
		r.name = bits ? "" : "plain";
		r.data = macCrsr(macCursor(bits));
		res.push_back(r);
	}
	const std::string fork = macResourceFork(res);
	return {
	    {"bare1", u8(1) + fork},
	    {"bare8", u8(8) + fork},
	    {"macbinary4", u8(4) + macBinary("Zoo", std::string(300, 'd'), fork)},
	    {"macbinary0", u8(0) + macBinary("Zoo", "", fork)},
	};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_he_cursor_win, winSeeds);
PELLMAR_FUZZ_SEEDS(scumm_he_cursor_mac, macSeeds);
