// Fuzz target: the tagged sub-block search of HE resources (heFindResource, findWrappedBlock)
// over a block tree from the input: the first four bytes are the tag looked for, the next the
// state; the rest is the block, its outer size made to fit the input as a loaded resource's.
// Links with: pellmar_scumm
#include "scumm_fuzz_engine.h"
#include "common/endian.h"

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 5 + 8)
		return 0;
	ScummFuzz::fuzzDetector();
	static std::unique_ptr<Scumm::ScummEngine> engine;
	if (!engine)
		engine.reset(ScummFuzz::makeEngine("puttzoo"));
	Scumm::ScummEngine_v70he *he = static_cast<Scumm::ScummEngine_v70he *>(engine.get());
	const uint32 tag = READ_BE_UINT32(data);
	const int state = data[4] % 8;
	std::vector<byte> block(data + 5, data + size);
	WRITE_BE_UINT32(block.data() + 4, (uint32)block.size());
	FuzzSupport::guarded([&] { he->heFindResource(tag, block.data()); });
	FuzzSupport::guarded([&] { he->findWrappedBlock(tag, block.data(), state, false); });
	return 0;
}
