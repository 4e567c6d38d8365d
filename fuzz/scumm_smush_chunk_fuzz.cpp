// Fuzz target: a SMUSH chunk tree made of the input, walked from memory down every level,
// each chunk's data read as words, dwords and bytes.
// Links with: pellmar_scumm
#include "common/endian.h"
#include "fuzz_support.h"
#include "scumm/smush/chunk.h"

#include <memory>
#include <vector>

namespace {

void walk(Scumm::Chunk &c, int depth) {
	if (depth > 16)
		return;
	while (!c.eos()) {
		const uint32 left = c.getSize() - c.tell();
		if (left >= 8 && (c.tell() & 1) == 0) {
			std::unique_ptr<Scumm::Chunk> sub(c.subBlock());
			walk(*sub, depth + 1);
		} else if (left >= 4) {
			c.getDword();
		} else if (left >= 2) {
			c.getShort();
		} else {
			c.getChar();
		}
	}
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 1 << 16)
		return 0;
	std::vector<byte> buffer(size + 8);
	WRITE_BE_UINT32(buffer.data(), 0x414E494D);
	WRITE_BE_UINT32(buffer.data() + 4, (uint32)size);
	std::copy(data, data + size, buffer.begin() + 8);
	FuzzSupport::guarded([&] {
		Scumm::MemoryChunk root(buffer.data());
		walk(root, 0);
	});
	return 0;
}
