// Fuzz target: findWay and getMoveTableSize over a random walk mask page from a random
// start to a random target, with tables of several sizes.
// Links with: pellmar_kyra pellmar_testdata_kyra
#include "kyra_fuzz.h"

#include "kyra/screen.h"

#include <algorithm>
#include <cstring>

// data[0..7]: start and target (x and y, 16-bit little-endian each); data[8]: the table
// size; the mask page follows, repeated to fill the page.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 10)
		return 0;
	Kyra::KyraEngine *vm = KyraFuzz::engine();
	uint8 *mask = vm->screen()->getPagePtr(5);
	// The pattern repeated by doubling: the page is filled for every input.
	const size_t n = std::min(size - 9, (size_t)64000);
	memcpy(mask, data + 9, n);
	for (size_t filled = n; filled < 64000; filled *= 2)
		memcpy(mask + filled, mask, std::min(filled, 64000 - filled));
	auto word = [&](int at) { return (int)(int16)(data[at] | data[at + 1] << 8); };
	const int sizes[4] = {150, 1, 20, 149};
	int32 table[151];
	for (int i = 0; i < 2; ++i) {
		memset(table, 0xFF, sizeof(table));
		const int tableSize = sizes[(data[8] + i) & 3];
		FuzzSupport::guarded([&] {
			vm->findWay(word(0), word(2), word(4), word(6), table, tableSize);
			table[tableSize] = 8;
			vm->getMoveTableSize(table);
		});
	}
	return 0;
}
