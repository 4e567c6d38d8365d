// Fuzz target: a charset resource made of the input, read as a CHAR charset (versions 4 and
// 5), a version 3 font or with two-byte glyphs, then a text measured, broken into lines and
// printed through it onto the text surface and straight into the screen.
// Links with: pellmar_scumm
#include "scumm/charset.h"
#include "scumm/resource.h"
#include "scumm_fuzz_engine.h"

#include <cstring>

namespace {

Scumm::ScummEngine *prepare() {
	Scumm::ScummEngine *vm = ScummFuzz::makeEngine("monkey2");
	Scumm::g_currentScummEngine = vm;
	vm->allocResTypeData(Scumm::rtBuffer, 0, 10, "buffer", 0);
	vm->allocResTypeData(Scumm::rtCharset, 0, 4, "charset", 0);
	vm->_numCharsets = 4;
	vm->initScreens(16, 160);
	return vm;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static Scumm::ScummEngine *vm = nullptr;
	static Scumm::CharsetRendererClassic *classic = nullptr;
	static Scumm::CharsetRendererV3 *v3 = nullptr;
	if (!vm) {
		vm = prepare();
		classic = new Scumm::CharsetRendererClassic(vm);
		v3 = new Scumm::CharsetRendererV3(vm);
	}
	if (size < 2 || size > 1 << 16)
		return 0;
	// Byte 0: the renderer, version and two-byte mode; byte 1: the text's length.
	const int form = data[0];
	const size_t textLen = MIN<size_t>(data[1], size - 2);
	const byte *text = data + 2;
	const size_t resSize = size - 2 - textLen;
	FuzzSupport::guarded([&] {
		Scumm::g_currentScummEngine = vm;
		byte *p = vm->res.createResource(Scumm::rtCharset, 1, (uint32)resSize);
		if (resSize)
			memcpy(p, text + textLen, resSize);
		vm->_version = form & 1 ? 4 : 5;
		vm->_cjkMode = form & 2;
		static byte glyphs[2350 * 32];
		vm->_cjkFontData = glyphs;
		vm->_cjkFontSize = form & 4 ? sizeof(glyphs) : 100;
		vm->_cjkWidth = vm->_cjkHeight = 16;
		Scumm::CharsetRenderer *cr = form & 8 ? (Scumm::CharsetRenderer *)v3 : classic;
		cr->setCurID(1);
		cr->_ignoreCharsetMask = form & 16;
		cr->_blitAlso = form & 32;
		cr->_top = 16 + (form >> 6) * 50;
		cr->_left = cr->_startLeft = 0;
		cr->_right = 319;
		cr->_firstChar = true;
		cr->setColor(form);
		byte buf[300];
		memcpy(buf, text, textLen);
		memset(buf + textLen, 0, sizeof(buf) - textLen);
		cr->getStringWidth(0, buf, (int)sizeof(buf));
		cr->addLinebreaks(0, buf, 0, 100, (int)sizeof(buf));
		for (size_t i = 0; i < textLen; i++) {
			int chr = buf[i];
			if (vm->_cjkMode && (chr & 0x80) && i + 1 < textLen)
				chr |= buf[++i] << 8;
			cr->printChar(chr);
		}
	});
	vm->_version = 5;
	vm->_cjkMode = false;
	return 0;
}
