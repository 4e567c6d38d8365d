// Fuzz target: drawIcon over a random icon file in each platform's form (PC, Simon 2's
// two layers, the Amiga's planes), icons by number at positions on and off the screen.
// Links with: pellmar_simon pellmar_testdata_simon
#include "simon_fuzz.h"
#include "support/simon/simon_data.h"

#include <cstdlib>
#include <cstring>

// data[0]: bits 0-1 the game; data[1..2]: the window's column and row; data[3]: the first
// icon number; the icon file follows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 4)
		return 0;
	const int rows[4] = {SimonFuzz::kRowCd, SimonFuzz::kRowSimon2, SimonFuzz::kRowAmiga, SimonFuzz::kRowFloppy};
	SimonFuzz::detector();
	static bool written = false;
	if (!written) {
		SimonData::writeFiles(FuzzSupport::scratchDir(), SimonData::miniGame(SimonData::kSimon1DosFloppy));
		written = true;
	}
	SimonFuzz::Engine vm = SimonFuzz::engine(rows[data[0] & 3], 0);
	vm->allocScreenBuffers();
	free(vm->_iconFileData);
	vm->_iconFileSize = (uint32)(size - 4);
	vm->_iconFileData = (byte *)malloc(size > 4 ? size - 4 : 1);
	memcpy(vm->_iconFileData, data + 4, size - 4);
	Simon::TextWindowRecord window;
	memset(&window, 0, sizeof(window));
	window.x = data[1] % 48;
	window.y = data[2];
	for (uint i = 0; i < 6; i++)
		FuzzSupport::guarded([&] { vm->drawIcon(&window, data[3] + i * 37, i % 4, i / 4); });
	return 0;
}
