// Fuzz target: a Saga animation loaded (short frames, or long by bit 0) and every frame
// decoded into a buffer of its screen size.
// Links with: pellmar_saga
#include "fuzz_support.h"
#include "saga/animation.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	const bool longForm = data[0] & 1, bigEndian = data[0] & 2;
	FuzzSupport::guarded([&] {
		Saga::AnimClip anim;
		anim.load(data + 1, size - 1, bigEndian, longForm);
		const size_t length = (size_t)anim.screenWidth * anim.screenHeight;
		if (length > (1u << 22))
			return;
		std::vector<uint8_t> buffer(length + 1);
		for (int f = 0; f <= anim.maxFrame; f++)
			Saga::decodeFrame(&anim, anim.frameOffsets[f], buffer.data(), length, longForm);
	});
	return 0;
}
