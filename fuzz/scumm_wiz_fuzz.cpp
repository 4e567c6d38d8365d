// Fuzz target: the input as a Wiz image (AWIZ, MULT or anything) drawn at a position and clip
// box of its first bytes into the screen, into another image and into memory, and queried.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "common/endian.h"
#include "scumm/resource.h"
#include "scumm/wiz_he.h"
#include "scumm_fuzz_engine.h"
#include "support/scumm/wiz.h"

#include <cstdlib>
#include <cstring>

namespace {

Scumm::ScummEngine_v70he *prepare() {
	Scumm::ScummEngine_v70he *vm = static_cast<Scumm::ScummEngine_v70he *>(ScummFuzz::makeEngine("freddi"));
	Scumm::g_currentScummEngine = vm;
	vm->allocResTypeData(Scumm::rtBuffer, 0, 10, "buffer", 0);
	vm->allocResTypeData(Scumm::rtImage, Scumm::makeTag('A', 'W', 'I', 'Z'), 8, "images", 0);
	vm->initScreens(0, 480);
	ScummTestData::WizState target;
	target.picture = ScummTestData::wizPicture(64, 48, [](int x, int y) { return x ^ y; });
	const std::string dst = ScummTestData::awizImage(target);
	memcpy(vm->res.createResource(Scumm::rtImage, 2, (uint32)dst.size()), dst.data(), dst.size());
	return vm;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static Scumm::ScummEngine_v70he *vm = prepare();
	if (size < 12 || size > 1 << 20)
		return 0;
	// Bytes 0-1: x, 2-3: y (signed), 4-7: clip box, 8: flags, 9: state, 10-11 unused.
	const int x = (int16)READ_LE_UINT16(data), y = (int16)READ_LE_UINT16(data + 2);
	// Scripts give boxes of any corners, inverted ones too.
	Common::Rect box;
	box.left = (int16)((int8)data[4] * 4);
	box.top = (int16)((int8)data[5] * 4);
	box.right = (int16)((int8)data[6] * 8 + 256);
	box.bottom = (int16)((int8)data[7] * 8 + 256);
	const int flags = data[8] & (Scumm::kWIFFlipX | Scumm::kWIFFlipY | Scumm::kWIFDrawFront);
	const int state = data[9] % 3;
	FuzzSupport::guarded([&] {
		Scumm::g_currentScummEngine = vm;
		byte *p = vm->res.createResource(Scumm::rtImage, 1, (uint32)(size - 12));
		memcpy(p, data + 12, size - 12);
		Scumm::Wiz *wiz = vm->_wiz;
		const Common::Rect *clip = data[8] & 1 ? &box : nullptr;
		wiz->drawWizImage(1, state, x, y, 0, 0, 0, clip, flags, 0, 0);
		wiz->drawWizImage(1, state, x / 64, y / 64, 0, 0, 0, clip, flags, 2, 0);
		free(wiz->drawWizImage(1, state, 0, 0, 0, 0, 0, nullptr, Scumm::kWIFDrawToMemory, 0, 0));
		wiz->isWizPixelNonTransparent(1, state, x & 63, y & 63, flags);
		wiz->getWizImageStates(1);
	});
	return 0;
}
