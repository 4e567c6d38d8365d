// Fuzz target: SKIP chunks of the input (length from a byte of the input) handed to INSANE,
// as the full game and as the PC demo read them, over flags the input sets first.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm_insane_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 2 || size > 4096)
		return 0;
	Scumm::Insane *ins = InsaneFuzz::insane();
	Scumm::ScummEngine *vm = ins->_vm;
	const uint32 features = vm->_gameFeatures;
	if (data[0] & 1)
		vm->_gameFeatures |= Scumm::GF_DEMO_VERSION;
	for (int i = 0; i < 128; i++)
		ins->_flagBits[i] = (uint8)((data[0] >> 1) & (i & 7));
	FuzzSupport::guarded([&] {
		size_t pos = 1;
		while (pos < size) {
			size_t n = data[pos++] & 7;
			if (n > size - pos)
				n = size - pos;
			std::string chunk = ScummTestData::smushChunk("SKIP", std::string((const char *)data + pos, n));
			Scumm::MemoryChunk c((byte *)&chunk[0]);
			ins->handleSkipChunk(c);
			pos += n;
		}
	});
	vm->_gameFeatures = features;
	return 0;
}
