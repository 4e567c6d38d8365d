// Fuzz target: the input as a ".flu" frame-offset file, read as INSANE reads it at start, and
// the offsets of the frames its first two bytes name looked up.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm_insane_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 2 || size > 1 << 14)
		return 0;
	Scumm::Insane *ins = InsaneFuzz::insane();
	FuzzSupport::writeScratchFile("minedriv.flu", data + 2, size - 2);
	ins->loadDataFile("minedriv.flu", &ins->_minedrivFlu, &ins->_dataFiles[7].size);
	const int32 frame = (int16)(data[0] | (data[1] << 8));
	for (int32 f : {frame, frame / 30 * 30 + 30, 0})
		FuzzSupport::guarded([&] { ins->fluFrameOffset(ins->_minedrivFlu, f); });
	return 0;
}
