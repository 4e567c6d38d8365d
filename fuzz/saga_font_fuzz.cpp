// Fuzz target: a Saga font loaded in the byte order of bit 0, a line drawn in its normal
// and outline styles, every byte value among the text.
// Links with: pellmar_saga
#include "fuzz_support.h"
#include "saga/font.h"
#include "saga/gfx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	FuzzSupport::guarded([&] {
		Saga::FontData font;
		font.load(data + 1, size - 1, data[0] & 1);
		Saga::Surface surface;
		surface.create(64, 24, 1);
		char text[257];
		for (int i = 0; i < 256; i++)
			text[i] = (char)(i == 0 ? ' ' : i);
		text[256] = 0;
		font.draw(&surface, text, Saga::FontData::kAllText, Common::Point(-3, -2), 1, 2, Saga::kFontEffectOutline);
		font.draw(&surface, text, Saga::FontData::kAllText, Common::Point(1, 4), 1, 2, Saga::kFontEffectShadow | Saga::kFontEffectNoMap);
		font.stringWidth(text, Saga::FontData::kAllText, Saga::kFontEffectOutline);
	});
	return 0;
}
