// Fuzz target: an FNT font loaded and used to print every character code.
// Links with: pellmar_kyra
#include "fuzz_support.h"
#include "kyra/screen.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	Kyra::Screen screen(nullptr, nullptr);
	uint8 *font = (uint8 *)malloc(size ? size : 1);
	memcpy(font, data, size);
	FuzzSupport::guarded([&] {
		screen.loadFont(Kyra::Screen::FID_8_FNT, font, (uint32)size);
		screen.setFont(Kyra::Screen::FID_8_FNT);
		char text[256];
		for (int i = 0; i < 255; ++i)
			text[i] = (char)(i + 1);
		text[255] = 0;
		screen.getTextWidth(text);
		screen.printText(text, 0, 0, 1, 2);
		screen.printText(text, 300, 190, 3, 0);
	});
	return 0;
}
