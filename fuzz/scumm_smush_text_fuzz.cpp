// Fuzz target: a SMUSH ".trs" text resource of the input parsed, and its ids looked up.
// Links with: pellmar_scumm
#include "scumm/smush/smush_font.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 1 << 16)
		return 0;
	std::vector<char> buffer(data, data + size);
	buffer.push_back(0);
	Scumm::StringResource sr;
	sr.init(buffer.data(), (int32)size);
	for (int id = 0; id < 16; id++)
		sr.get(id);
	return 0;
}
