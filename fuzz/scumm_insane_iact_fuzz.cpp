// Fuzz target: IACT records of the input handed to INSANE in the scene its first byte picks;
// each record's length is a byte of the input, so records also come short and long.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm_insane_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 2 || size > 4096)
		return 0;
	static const uint8 kScenes[] = {1, 3, 4, 5, 6, 13, 17, 21, 2};
	Scumm::Insane *ins = InsaneFuzz::insane();
	FuzzSupport::guarded([&] {
		ins->_currentScene = kScenes[data[0] % sizeof(kScenes)];
		ins->_scenePaused = 0;
		ins->_switchQueued = false;
		ins->_sceneDataLoading = 0;
		size_t pos = 1;
		while (pos < size) {
			size_t n = data[pos++] & 31;
			if (n > size - pos)
				n = size - pos;
			std::string chunk = ScummTestData::smushChunk("IACT", std::string((const char *)data + pos, n));
			Scumm::MemoryChunk c((byte *)&chunk[0]);
			ins->dispatchIACT(ins->_smushPlayer->_dst, 0, 0, 0, c, 0, 0);
			pos += n;
		}
	});
	return 0;
}
