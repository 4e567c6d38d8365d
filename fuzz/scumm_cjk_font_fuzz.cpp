// Fuzz target: two-byte font files made of the input (the Korean single font and multi-font
// sets, the Japanese font and the FM-TOWNS ROM), loaded as engine start does, then glyphs
// looked up for every kind of byte pair and a charset's font set chosen.
// Links with: pellmar_scumm
#include "scumm/charset.h"
#include "scumm/resource.h"
#include "scumm_fuzz_engine.h"

#include <cstdio>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static Scumm::ScummEngine *vm = nullptr;
	if (!vm) {
		vm = ScummFuzz::makeEngine("monkey2");
		vm->allocResTypeData(Scumm::rtCharset, 0, 4, "charset", 0);
	}
	if (size < 1 || size > 1 << 18)
		return 0;
	// Byte 0: the language and how many multi-font sets the rest makes.
	const int form = data[0];
	data++;
	size--;
	static const char *const names[] = {"korean.fnt", "japanese.fnt", "fmt_fnt.rom"};
	for (const char *name : names)
		FuzzSupport::writeScratchFile(name, data, size);
	const int sets = form >> 4;
	for (int n = 0; n < 16; n++) {
		char name[16];
		snprintf(name, sizeof(name), "korean%02d.fnt", n);
		FuzzSupport::writeScratchFile(name, data, n < sets ? size : 0);
	}
	FuzzSupport::guarded([&] {
		Scumm::g_currentScummEngine = vm;
		vm->_gameLanguage = form & 1 ? Common::kLanguageJapanese : Common::kLanguageKorean;
		vm->_version = form & 2 ? 5 : 6;
		vm->loadDoubleByteFont();
		for (int first = 0x80; first < 0x100; first += 7)
			for (int second = 0x40; second < 0x100; second += 11)
				if (const byte *g = vm->getDoubleByteGlyph(first | (second << 8)))
					(void)*(volatile const byte *)(g + ((vm->_cjkWidth + 7) / 8) * vm->_cjkHeight - 1);
		if (vm->_multiFontMode) {
			for (int set = 0; set < 25; set++)
				vm->selectDoubleByteFontSet(set);
		}
	});
	vm->_version = 5;
	vm->freeDoubleByteFonts();
	vm->_cjkMode = vm->_multiFontMode = false;
	return 0;
}
