// Two-byte fonts of the Japanese, Chinese and Korean releases: loading the font files (and
// the Korean multi-font sets), and finding the glyph of a two-byte character.
#include "common/debug.h"
#include "common/file.h"
#include "common/util.h"
#include "scumm/korean.h"
#include "scumm/scumm.h"

#include <cstdlib>
#include <cstring>

namespace Scumm {

namespace {

// Loads the two-byte glyph bitmaps of a game and turns character codes into pointers into them.
// loadDoubleByteFont first drops the old fonts, then keeps either one font or, for some Korean
// games, several numbered sets. With several sets no glyph can be found until
// selectDoubleByteFontSet copies one set's pointer and metrics into the current-font fields.
// getDoubleByteGlyph reads those fields, so its pointers last until the fonts are freed or loaded
// again.
enum {
	kKoreanGlyphs = 2350,
	kJapaneseGlyphs = 1024,
	kChineseGlyphs = 1,
	kTownsGlyphs = 8192
};

// The FM-TOWNS Kanji ROM's glyph of a Shift-JIS character; 0 for codes it lacks.
int townsKanjiIndex(int f, int s) {
	// Rounds s down to a value one below a multiple of 32: 0x40 gives 0x3F, and 0x9F gives itself.
	int base = s - ((s + 1) % 32);
	enum { kKana, kKanji, kEnhanced } kind = kKana;
	if (f >= 0xE0 && f <= 0xEA)
		kind = kEnhanced;
	else if (f >= 0x88 && f <= 0x9F)
		kind = kKanji;

	int c = 0, p = 0;
	// Kanji from lead 0x90 with base 0x9F onwards lie in a later part of the ROM: at lead 0x90
	// rowChunk jumps from 16 to 48.
	if (f > 0xE8 || (f == 0xE8 && base >= 0x9F) || f > 0x90 || (f == 0x90 && base >= 0x9F)) {
		c = 48;
		p = -8;
	}
	int rowChunk;
	if (kind == kKana)
		rowChunk = (f - 0x81) * 2;
	else if (kind == kKanji)
		rowChunk = c + 2 * (p + f - 0x88);
	else
		rowChunk = c + 2 * (p + f - 0xE0);

	// These trail bytes belong to the neighbouring block. For 0xBE the new base gives s - base =
	// -1, which cr = 1 brings back to column 0.
	if (base == 0x7F && s == 0x7F)
		base = 0x5F;
	else if (base == 0x9F && s == 0xBE)
		base = 0xBF;
	else if (base == 0xBF && s == 0xDE)
		base = 0xDF;

	struct Row {
		int base, cr, chunk[3];
	};
	// Each row is a block of trail bytes: its base, a column correction, and a starting chunk for
	// kana, kanji and enhanced codes. A chunk is 32 glyphs.
	static const Row kRows[] = {{0x3F, 0, {1, 31, 111}},  {0x5F, 0, {17, 47, 127}}, {0x7F, -1, {9, 63, 143}},
	                            {0x9F, 1, {2, 32, 112}},  {0xBF, 1, {18, 48, 128}}, {0xDF, 1, {10, 64, 144}}};
	for (const Row &r : kRows) {
		if (r.base != base)
			continue;
		const int chunk = r.chunk[kind];
		// Example: 0x88 0x9F is kanji with base 0x9F and rowChunk 0, so the index is (0 + 32) * 32
		// + 0 + 1 = 1025. Leads below 0x81 can make it negative, which getDoubleByteGlyph rejects.
		const int index = (rowChunk + chunk) * 32 + (s - base) + r.cr;
		debug(6, "Kanji: %c%c f 0x%x s 0x%x base 0x%x c %d p %d chunk %d cr %d index %d", f, s, f, s, base, c, p,
		      chunk, r.cr, index);
		return index;
	}
	debug(4, "Invalid Char! f %x s %x base %x c %d p %d", f, s, base, c, p);
	return 0;
}

// Reads a two-byte font file: the 4-byte header, then up to count glyphs. The glyphs read
// are returned (null when none); size gets their bytes.
byte *readFontFile(Common::File &file, int count, int &shadowKind, int &width, int &height, uint32 &size) {
	byte head[4];
	size = 0;
	// A zero width or height would make glyphBytes 0, and the remainder taken below would divide
	// by it.
	if (file.read(head, 4) != 4 || !head[2] || !head[3])
		return nullptr;
	shadowKind = head[1];
	width = head[2];
	height = head[3];
	const uint32 glyphBytes = (uint32)((width + 7) / 8) * height;
	byte *data = (byte *)calloc(count, glyphBytes);
	if (!data)
		return nullptr;
	size = file.read(data, glyphBytes * count);
	// A short file keeps its whole glyphs: with 32-byte glyphs, 100 bytes read count as 96.
	size -= size % glyphBytes;
	if (!size) {
		free(data);
		return nullptr;
	}
	return data;
}

} // End of anonymous namespace

void ScummEngine::freeDoubleByteFonts() {
	free(_cjkOwnedFont);
	_cjkOwnedFont = nullptr;
	for (int i = 0; i < kMultiFonts; i++) {
		free(_multiFontData[i]);
		_multiFontData[i] = nullptr;
		_multiFontSize[i] = 0;
	}
	// This pointer merely aliases one of the buffers freed above, so it is cleared and not freed.
	_cjkFontData = nullptr;
	_cjkFontSize = 0;
	_multiFontCount = 0;
}

void ScummEngine::selectDoubleByteFontSet(int n) {
	// A set that did not load leaves the previous selection in place.
	if (n < 0 || n >= kMultiFonts || !_multiFontData[n])
		return;
	_cjkFontData = _multiFontData[n];
	_cjkFontSize = _multiFontSize[n];
	_cjkWidth = _multiFontWidth[n];
	_cjkHeight = _multiFontHeight[n];
	_cjkShadowKind = _multiFontShadowKind[n];
	_doubleByteHeight = _cjkHeight;
}

void ScummEngine::loadDoubleByteFont() {
	_cjkMode = false;
	// Must come before any loading, since the buffer pointers are overwritten below.
	freeDoubleByteFonts();
	const char *path = getGameDataPath();
	const char *folder = path && *path ? path : nullptr;

	if (_gameLanguage == Common::kLanguageJapanese && _version <= 5) {
		_cjkWidth = _cjkHeight = 16;
		_cjkShadowKind = 0;
		Common::File rom;
		if (rom.open("fmt_fnt.rom", Common::File::kFileReadMode, folder)) {
			_cjkMode = true;
			debug(2, "Loading FM-TOWNS Kanji rom");
			_cjkOwnedFont = (byte *)calloc(kTownsGlyphs, 32);
			if (_cjkOwnedFont) {
				_cjkFontSize = rom.read(_cjkOwnedFont, kTownsGlyphs * 32);
				_cjkFontData = _cjkOwnedFont;
			}
		}
		_doubleByteHeight = _cjkHeight;
		return;
	}

	const char *name = nullptr;
	int count = 0;
	_multiFontMode = false;
	if (_gameLanguage == Common::kLanguageJapanese) {
		name = _gameId == GID_DIG ? "kanji16.fnt" : "japanese.fnt";
		count = kJapaneseGlyphs;
	} else if (_gameLanguage == Common::kLanguageChinese) {
		if (_gameId == GID_COMI) {
			name = "chinese.fnt";
			count = kChineseGlyphs;
		}
	} else if (_gameLanguage == Common::kLanguageKorean) {
		name = "korean.fnt";
		count = kKoreanGlyphs;
		_multiFontMode = _version < 7 || _gameId == GID_FT;
	}
	if (!name)
		return;

	if (_multiFontMode) {
		warning("Loading Korean Multi Font System");
		_cjkMode = true;
		// Sets keep their file number, so a missing file leaves a gap with null data.
		for (int n = 0; n < kMultiFonts; n++) {
			char file[16];
			snprintf(file, sizeof(file), "korean%02d.fnt", n);
			Common::File f;
			if (!f.open(file, Common::File::kFileReadMode, folder))
				continue;
			int kind = 0, w = 0, h = 0;
			uint32 size = 0;
			_multiFontData[n] = readFontFile(f, kKoreanGlyphs, kind, w, h, size);
			if (!_multiFontData[n])
				continue;
			_multiFontShadowKind[n] = kind;
			_multiFontWidth[n] = w;
			_multiFontHeight[n] = h;
			_multiFontSize[n] = size;
			warning("#%d, size %d", n, (int)size);
			_multiFontCount++;
		}
		if (_multiFontCount) {
			warning("%d fonts are loaded", _multiFontCount);
			// Each charset picks its set when it is chosen.
			_cjkFontData = nullptr;
			_cjkFontSize = 0;
			return;
		}
		warning("Cannot load any font for multi font");
		// With no set loaded, falls through to the single korean.fnt.
		_multiFontMode = false;
		_cjkMode = false;
	}

	warning("Loading CJK Single Font System");
	Common::File f;
	const Common::String base = folder ? folder : "";
	// No separator is added, so the folder must end in one.
	const Common::String resource = base + "resource/", video = base + "video/";
	if (f.open(name, Common::File::kFileReadMode, folder) ||
	    f.open(name, Common::File::kFileReadMode, resource.c_str()) ||
	    f.open(name, Common::File::kFileReadMode, video.c_str())) {
		warning("Loading Font");
		_cjkMode = true;
		// If the header is rejected these zeros become the metrics, and getDoubleByteGlyph then
		// finds no glyph.
		int kind = 0, w = 0, h = 0;
		uint32 size = 0;
		_cjkOwnedFont = readFontFile(f, count, kind, w, h, size);
		_cjkFontData = _cjkOwnedFont;
		_cjkFontSize = size;
		_cjkShadowKind = kind;
		_cjkWidth = w;
		_cjkHeight = h;
		_doubleByteHeight = h;
	} else {
		warning("Couldn't load any font");
	}
}

const byte *ScummEngine::getDoubleByteGlyph(int chr) const {
	// The lead byte is in the low half of chr, the trail byte in the high half.
	const int first = chr & 0xFF, second = (chr >> 8) & 0xFF;
	int index = 0;
	if (_gameLanguage == Common::kLanguageKorean) {
		if (!isKoreanSyllable((byte)first, (byte)second))
			return nullptr;
		// Rows of 94 syllables: 0xB1 0xA2 gives 1 * 94 + 1 = 95.
		index = (first - 0xB0) * 94 + (second - 0xA1);
	} else if (_gameLanguage == Common::kLanguageJapanese) {
		index = townsKanjiIndex(first, second);
	}
	const uint32 glyphBytes = (uint32)((_cjkWidth + 7) / 8) * _cjkHeight;
	// The whole glyph must lie within the bytes read; the 64-bit product keeps a large index from
	// wrapping past the test.
	if (!_cjkFontData || !glyphBytes || index < 0 || (uint64)(index + 1) * glyphBytes > _cjkFontSize)
		return nullptr;
	return _cjkFontData + (uint32)index * glyphBytes;
}

} // End of namespace Scumm
