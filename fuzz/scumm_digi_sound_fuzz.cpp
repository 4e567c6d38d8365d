// Fuzz target: an iMUS or Creative Voice header (first byte even) or a region map (odd), then
// every region read as the mixing step reads it.
// Links with: pellmar_scumm
#include "fuzz_support.h"
#include "scumm/imuse_digi/dimuse_sndmgr.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	std::vector<byte> sound(data + 1, data + size);
	Scumm::ImuseDigiSndMgr mgr(nullptr);
	Scumm::ImuseDigiSndMgr::soundStruct *h = mgr.allocSlot();
	FuzzSupport::guarded([&] {
		h->resourceData = sound.data();
		h->resourceSize = (uint32)sound.size();
		const bool ok = data[0] & 1 ? mgr.prepareSoundFromRMAP(sound.data(), (uint32)sound.size(), h)
		                            : mgr.prepareSound(sound.data(), (uint32)sound.size(), h);
		if (!ok)
			return;
		for (int r = 0; r < mgr.getNumRegions(h) && r < 16; r++) {
			for (int32 offset = 0; offset < 4096; offset += 1000) {
				byte *buf = nullptr;
				mgr.getDataFromRegion(h, r, &buf, offset, 1500);
				free(buf);
			}
			mgr.getJumpIdByRegionAndHookId(h, r, 0);
		}
		for (int j = 0; j < mgr.getNumJumps(h) && j < 16; j++)
			mgr.getRegionIdByJumpId(h, j);
	});
	h->resourceData = nullptr; // not the manager's to unlock
	mgr.closeSound(h);
	return 0;
}
