// Fuzz target: a NUT font made of the input, loaded as the version 8 charset and the video
// subtitles load it, then every glyph measured and drawn with its outline and as a frame.
// Links with: pellmar_scumm
#include "scumm/nut_renderer.h"
#include "scumm_fuzz_engine.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static Scumm::ScummEngine *vm = nullptr;
	if (!vm)
		vm = ScummFuzz::makeEngine("comi");
	if (size > 1 << 18)
		return 0;
	FuzzSupport::writeScratchFile("fuzz.nut", data, size);
	FuzzSupport::guarded([&] {
		Scumm::g_currentScummEngine = vm;
		Scumm::NutRenderer nut(vm);
		nut.loadFont("fuzz.nut");
		static std::vector<byte> screen((size_t)vm->_screenWidth * vm->_screenHeight);
		Graphics::Surface s;
		s.pixels = screen.data();
		s.w = (uint16)vm->_screenWidth;
		s.h = (uint16)vm->_screenHeight;
		s.pitch = s.w;
		s.bytesPerPixel = 1;
		for (int c = 0; c < nut.getNumChars(); c++) {
			const int x = nut.getCharWidth(c) - 8, y = nut.getCharHeight(c) - 8;
			nut.drawShadowChar(s, c, x, y, 1, true);
			nut.drawFrame(screen.data(), c, vm->_screenWidth - x, vm->_screenHeight - y);
		}
	});
	return 0;
}
