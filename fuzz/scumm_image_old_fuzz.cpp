// Fuzz target: the room and object pictures of versions 1 and 2 (version 2 column streams,
// C64 cells, NES tiles) decoded and drawn strip by strip into the main band and its mask.
// Byte 0 picks the form, byte 1 the first strip, byte 2 the strips drawn; the rest is the
// picture, which also serves as the NES tile sets.
// Links with: pellmar_scumm
#include "scumm/resource.h"
#include "scumm_old_fuzz_engine.h"

#include <cstring>


extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static Scumm::ScummEngine *engines[3] = {nullptr, nullptr, nullptr};
	if (!engines[0]) {
		ScummFuzz::fuzzDetector();
		engines[0] = ScummFuzz::makeOldEngineInRoom("zak", Common::kPlatformPC, 2);
		engines[1] = ScummFuzz::makeOldEngineInRoom("maniac", Common::kPlatformC64, 1);
		engines[2] = ScummFuzz::makeOldEngineInRoom("maniac", Common::kPlatformNES, 1);
	}
	if (size < 3 || size > 1 << 18)
		return 0;
	const int form = data[0] % 6;
	Scumm::ScummEngine *vm = engines[form / 2];
	const bool object = form & 1;
	FuzzSupport::guarded([&] {
		Scumm::g_currentScummEngine = vm;
		// The picture as the room (behind an old-bundle header) and as an object image.
		byte *room = vm->res.createResource(Scumm::rtRoom, 2, (uint32)(size - 3 + 4));
		memcpy(room + 4, data + 3, size - 3);
		room[0] = (byte)(size + 1);
		room[1] = (byte)((size + 1) >> 8);
		vm->_roomResource = 2;
		if (form / 2 == 2) {
			for (int set : {37, 37 + (size > 3 && size > 20 ? data[3 + 16] % 40 : 0)}) {
				// An old game keeps a loaded costume on a new load: the old set goes first.
				vm->res.nukeResource(Scumm::rtCostume, set);
				byte *tiles = vm->res.createResource(Scumm::rtCostume, set, (uint32)(size - 3));
				memcpy(tiles, data + 3, size - 3);
			}
			vm->decodeNESBaseTiles();
		}
		Scumm::VirtScreen *vs = &vm->_virtScreens[Scumm::kMainVirtScreen];
		const int numstrip = 1 + data[2] % 40;
		if (!object) {
			vm->gdi.roomChanged(room, form / 2 == 0 ? 4 : 0, 0);
			vm->gdi.drawBitmap(room + (form / 2 == 0 ? 4 : 0), vs, data[1] % 40, 0, 320, 128, data[1] % 40, numstrip, 0);
		} else {
			const int w = 8 * (1 + data[1] % 16), h = 8 * (1 + data[2] % 16);
			vm->gdi.drawBitmap(room + 4, vs, data[1] % 24, 8, w, h, 0, w / 8, Scumm::Gdi::kDrawObjectImage);
		}
	});
	vm->res.nukeResource(Scumm::rtRoom, 2);
	vm->_roomResource = 1;
	return 0;
}
