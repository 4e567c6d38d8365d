// Fuzz target: vc10_draw over a Simon image file in each game's form, with every kind of
// flag, palette, window and position.
// Links with: pellmar_simon pellmar_testdata_simon
#include "simon_fuzz.h"
#include "support/simon/simon_data.h"

// data[0]: bits 0-1 the game, bits 2-7 select flags and palettes; data[1..2]: positions;
// the image file follows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 3)
		return 0;
	const int g = data[0] & 3;
	const int rows[4] = {SimonFuzz::kRowCd, SimonFuzz::kRowSimon2, SimonFuzz::kRowFeeble, SimonFuzz::kRowCd};
	SimonFuzz::detector();
	SimonFuzz::writeFiles(SimonFuzz::miniGame(SimonData::kSimon1DosFloppy));
	SimonFuzz::Engine vm = SimonFuzz::engine(rows[g], 0);
	vm->allocScreenBuffers();
	const std::string file((const char *)data + 3, size - 3);
	vm->_zoneImages = (const byte *)file.data();
	vm->_zoneImagesSize = (uint32)file.size();
	const uint flagSets[8] = {0, 1, 2, 0x20, 0x40, 0x04, 0x80, 0x11};
	const uint palettes[4] = {0, 3, 12, 1};
	for (int image = 1; image <= 6; image++) {
		const uint flags = flagSets[(data[0] >> 2) & 7] | (image & 1 ? 2 : 0);
		const uint palette = palettes[(data[0] >> 5) & 3];
		const int x = (int8_t)data[1] + image, y = (int8_t)data[2] - image;
		vm->_vgaWindowNum = (uint16)((data[0] >> 4) + image) % 34;
		vm->_variableArray[252] = (int16)(int8_t)data[1];
		byte record[10];
		vm->toGameUint16(record, (uint)image);
		vm->toGameUint16(record + 2, palette);
		vm->toGameUint16(record + 4, (uint)x);
		vm->toGameUint16(record + 6, (uint)y);
		int n = 9;
		if (g == 0 || g == 3) {
			record[8] = (byte)(flags >> 8);
			record[9] = (byte)flags;
			n = 10;
		} else {
			record[8] = (byte)flags;
		}
		vm->setVgaScript(record, record, record + n);
		FuzzSupport::guarded([&] { vm->vc10_draw(); });
	}
	return 0;
}
