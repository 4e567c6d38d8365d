// Fuzz target: the SCUMM sub-block searches over a resource made of the input, in big and
// small headers, by tag and by iterator.
// Links with: pellmar_scumm
#include "scumm_fuzz_engine.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static Scumm::ScummEngine *big = nullptr;
	if (!big) {
		big = ScummFuzz::makeEngine("activity");
		big->allocResTypeData(Scumm::rtTemp, 0, 2, "temp", 0);
	}
	if (size < 8 || size > 1 << 20)
		return 0;
	FuzzSupport::guarded([&] {
		Scumm::g_currentScummEngine = big;
		byte *block = big->res.createResource(Scumm::rtTemp, 1, (uint32)size);
		memcpy(block, data, size);
		static const uint32 kTags[] = {Scumm::makeTag('R', 'M', 'H', 'D'), Scumm::makeTag('O', 'B', 'C', 'D'),
		                               Scumm::makeTag('B', 'O', 'X', 'D'), Scumm::makeTag('A', 'W', 'I', 'Z')};
		for (uint32 tag : kTags) {
			big->findResource(tag, block);
			while (big->findResource(tag, nullptr)) {
			}
			Scumm::ResourceIterator it(block, false);
			while (it.findNext(tag)) {
			}
			Scumm::findResourceSmall(tag, block);
			Scumm::ResourceIterator smallIt(block, true);
			while (smallIt.findNext(tag)) {
			}
		}
		big->res.nukeResource(Scumm::rtTemp, 1);
	});
	return 0;
}
