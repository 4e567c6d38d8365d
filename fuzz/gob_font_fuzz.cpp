// Fuzz target: a .let font loaded, and every glyph it claims touched.
// Links with: pellmar_gob
#include "gob/util.h"
#include "gob_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	FuzzSupport::resetGob();
	FuzzSupport::writeScratchFile("fuzz.let", data, size);
	Gob::FontDesc *font = Gob::util_loadFont("fuzz.let");
	if (font) {
		unsigned sum = 0;
		const int count = font->lastChar - font->firstChar + 1;
		for (int i = 0; i < count * font->glyphSize; i++)
			sum += font->glyphData[i];
		if (font->widthTable)
			for (int i = 0; i < count; i++)
				sum += font->widthTable[i];
		(void)sum;
	}
	Gob::util_freeFont(font);
	Gob::gob_resetState();
	return 0;
}
