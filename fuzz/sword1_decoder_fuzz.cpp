// Fuzz target: the Broken Sword 1 sprite decoders and the scaler, at several scales.
// Links with: pellmar_sword1
#include "fuzz_support.h"
#include "sword1/screen.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 4)
		return 0;
	// The first bytes choose the frame's size; the rest is the packed data.
	const uint16 w = (uint16)(1 + data[0] % 200), h = (uint16)(1 + data[1] % 200);
	const uint32 scale = (uint32)data[2] * 3;
	const byte *packed = data + 4;
	const uint32 packedSize = (uint32)size - 4;
	std::vector<byte> pixels((size_t)w * h), scaled(Sword1::Screen::kUnpackBufferSize);
	typedef uint32 (*Decoder)(const byte *, uint32, byte *, uint32);
	const Decoder decoders[] = {Sword1::Screen::unpackRuns7, Sword1::Screen::unpackZeroRuns, Sword1::Screen::unpackFillCopy};
	const Decoder decode = decoders[data[3] % 3];
	decode(packed, packedSize, pixels.data(), (uint32)pixels.size());
	uint16 outW, outH;
	for (uint32 s : {scale, 256u, 128u, 1u})
		Sword1::Screen::shrinkSprite(pixels.data(), w, h, s, scaled.data(), (uint32)scaled.size(), &outW, &outH);
	return 0;
}
