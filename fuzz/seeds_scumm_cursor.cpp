// Seeds of the HE cursor fuzz targets: Windows executables and Macintosh forks of the test
// data builder.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/blocks.h"
#include "support/scumm/executables.h"

namespace {

using namespace ScummTestData;

std::vector<WinResource> winCursors() {
	std::vector<WinResource> res;
	WinCursorPicture mono = WinCursorPicture::make(32, 32, 1, [](int x, int y) { return (x ^ y) & 1u; });
	mono.hotX = 4;
	WinCursorPicture colour = WinCursorPicture::make(16, 16, 8, [](int x, int y) { return (uint32_t)(x * y); });
	colour.topDown = true;
	WinCursorPicture empty;
	empty.empty = true;
	addWinCursorGroup(res, 1, {mono}, 10);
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

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_he_cursor_win, winSeeds);
