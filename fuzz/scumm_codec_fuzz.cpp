// Fuzz target: every SCUMM strip codec and the mask decoders over one strip of the input,
// read from a buffer of exactly its size into a strip of exactly its height.
// Links with: pellmar_scumm
#include "scumm_fuzz_engine.h"

#include <cstring>
#include <vector>

namespace {

// Every code the strip decoder knows, each palette-bit width of the basic and complex ones.
std::vector<int> allCodes() {
	std::vector<int> codes = {1, 2, 3, 4, 7, 8, 9, 10};
	for (int group : {10, 20, 30, 40, 60, 80, 100, 120, 130, 140})
		for (int bits = 4; bits <= 8; bits++)
			codes.push_back(group + bits);
	return codes;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static Scumm::ScummEngine *vm = nullptr;
	static const std::vector<int> codes = allCodes();
	if (!vm)
		vm = ScummFuzz::makeEngine("tentacle");
	if (size < 2 || size > 1 << 16)
		return 0;
	// The first byte gives the height, the second the platform and the colour mode.
	const int height = 1 + data[0];
	const byte mode = data[1];
	std::vector<byte> src(data + 2, data + size);
	FuzzSupport::guarded([&] {
		Scumm::g_currentScummEngine = vm;
		vm->_gamePlatform = (mode & 1) ? Common::kPlatformAmiga : Common::kPlatformPC;
		for (int i = 0; i < 256; i++)
			vm->_roomColorMap[i] = (byte)i;
		Scumm::Gdi &gdi = vm->gdi;
		std::vector<byte> dst((size_t)8 * height);
		std::vector<byte> mask(height);
		// The strip after the code byte, in a buffer of its own size.
		std::vector<byte> strip(src.size() + 1);
		if (!src.empty())
			memcpy(strip.data() + 1, src.data(), src.size());
		for (int code : codes) {
			strip[0] = (byte)code;
			vm->_gameFeatures &= ~Scumm::GF_16_COLOURS;
			gdi.decompressBitmap(dst.data(), 8, strip.data(), height, strip.data() + strip.size());
		}
		vm->_gameFeatures |= Scumm::GF_16_COLOURS;
		if (!src.empty())
			gdi.decompressBitmap(dst.data(), 8, src.data(), height, src.data() + src.size());
		vm->_gameFeatures &= ~Scumm::GF_16_COLOURS;
		if (src.empty())
			return;
		const byte *end = src.data() + src.size();
		gdi.decodeMaskStrip(mask.data(), src.data(), height, end);
		gdi.decodeMaskStripOr(mask.data(), src.data(), height, end);
		const size_t half = src.size() / 2;
		gdi.decodeMaskStripTmsk(mask.data(), src.data(), src.data() + half, height, src.data() + half, end);
		// The HE codec over a wider strip.
		const int width = 1 + (mode >> 4);
		std::vector<byte> wide((size_t)width * height);
		gdi.decodeStripHE(wide.data(), width, src.data(), width, height, (mode & 2) != 0, end);
	});
	return 0;
}
