// Fuzz target: The Curse of Monkey Island's IACT audio stream of the input, cut into
// payloads whose sizes the input gives, assembled into blocks and decoded.
// Links with: pellmar_scumm
#include "scumm/smush/smush_player.h"
#include "scumm_fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 1 << 17)
		return 0;
	static Scumm::ScummEngine *vm = ScummFuzz::makeEngine("comi");
	Scumm::SmushPlayer p(vm, 12);
	size_t pos = 0;
	while (pos < size) {
		size_t n = (size_t)data[pos++] * 16 + 1;
		if (n > size - pos)
			n = size - pos;
		p.handleIactAudio(data + pos, (int32)n);
		pos += n;
	}
	return 0;
}
