// The built-in 8x8 fonts of versions 1 and 2: the program's 8x8 font for the ASCII codes,
// with the accented letters of German, French, Italian and Spanish on the codes those
// releases print them with.
#include "scumm/charset.h"

#include "common/util.h"
#include "graphics/builtin-fonts.h"

#include <cstring>

namespace Scumm {

namespace {

enum Accent { kNone, kGrave, kAcute, kCircumflex, kUmlaut, kTilde, kCedilla };

// A letter drawn on a code: a glyph of the 8x8 font, with an accent added to lower-case
// letters, whose top three rows are free.
struct Letter {
	byte code;
	byte base;
	Accent accent;
};

const Letter kGerman[] = {{'[', 0xC4, kNone}, {'\\', 0xD6, kNone}, {']', 0xDC, kNone}, {'{', 'a', kUmlaut},
                          {'|', 'o', kUmlaut}, {'}', 'u', kUmlaut}, {'~', 0xDF, kNone}, {0, 0, kNone}};
const Letter kFrench[] = {{'@', 0xE0, kNone},      {'[', 'a', kCircumflex}, {'\\', 'c', kCedilla}, {']', 'e', kAcute},
                          {'{', 'e', kGrave},      {'|', 'e', kCircumflex}, {'}', 'u', kGrave},   {'~', 'i', kCircumflex},
                          {'^', 'o', kCircumflex}, {0, 0, kNone}};
const Letter kItalian[] = {{'@', 0xE0, kNone}, {'[', 'e', kGrave}, {'\\', 'e', kAcute}, {']', 'i', kGrave},
                           {'{', 'o', kGrave}, {'}', 'u', kGrave}, {0, 0, kNone}};
const Letter kSpanish[] = {{'[', 0xA1, kNone}, {']', 0xBF, kNone},  {'\\', 'n', kTilde}, {'{', 0xE1, kNone},
                           {'|', 'e', kAcute}, {'}', 'i', kAcute},  {'~', 'o', kAcute},  {'@', 'u', kAcute},
                           {'^', 'u', kUmlaut}, {0, 0, kNone}};

void addAccent(byte *glyph, Accent accent) {
	switch (accent) {
	case kGrave:
		glyph[0] = 0x40, glyph[1] = 0x20;
		break;
	case kAcute:
		glyph[0] = 0x20, glyph[1] = 0x40;
		break;
	case kCircumflex:
		glyph[0] = 0x20, glyph[1] = 0x50;
		break;
	case kUmlaut:
		glyph[1] = 0x90;
		break;
	case kTilde:
		glyph[0] = 0x50, glyph[1] = 0xA0;
		break;
	case kCedilla:
		glyph[7] = 0x20;
		break;
	case kNone:
		break;
	}
}

struct BuiltInFonts {
	byte fonts[5][128 * 8];

	BuiltInFonts() {
		const Letter *letters[5] = {nullptr, kGerman, kFrench, kItalian, kSpanish};
		for (int f = 0; f < 5; f++) {
			memcpy(fonts[f], Graphics::kScummFontGlyphs, 128 * 8);
			for (const Letter *l = letters[f]; l && l->code; l++) {
				byte *glyph = fonts[f] + 8 * l->code;
				memcpy(glyph, Graphics::kScummFontGlyphs + 8 * l->base, 8);
				addAccent(glyph, l->accent);
			}
		}
	}
};

} // End of anonymous namespace

const byte *CharsetRendererV2::builtInFont(int language) {
	static const BuiltInFonts built;
	switch (language) {
	case Common::kLanguageGerman:
		return built.fonts[1];
	case Common::kLanguageFrench:
		return built.fonts[2];
	case Common::kLanguageItalian:
		return built.fonts[3];
	case Common::kLanguageSpanish:
		return built.fonts[4];
	default:
		return built.fonts[0];
	}
}

} // End of namespace Scumm
