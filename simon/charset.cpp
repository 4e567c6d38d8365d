// Simon engine: spoken text: subtitles laid out in balanced lines and rendered into the
// charset image of an animation zone, speech with its talking animation, and the pointer.
#include "simon/simon.h"

#include "common/debug.h"
#include "common/system.h"
#include "simon/sound.h"

#include <cstring>
#include <string>

namespace Simon {

namespace {

// Codes 64 to 90 of the Hebrew window font; every other code is 6 pixels wide.
const uint8 kHebrewLetterWidths[27] = {5, 5, 4, 6, 5, 3, 4, 5, 6, 3, 5, 5, 4, 6, 5, 3, 4, 6, 5, 6, 6, 6, 5, 5, 5, 6, 5};

// The text image of a subtitle inside a zone's image file.
struct SubtitleImage {
	byte *file;
	uint32 fileSize;
	byte *data;     // the image's pixels
	uint32 room;    // bytes of them that may be written
};

} // End of anonymous namespace

uint SimonEngine::hebrewLetterWidth(uint ch) {
	return (ch >= 64 && ch <= 90) ? kHebrewLetterWidths[ch - 64] : 6;
}

void SimonEngine::printText(uint spriteId, uint colour, const char *text, int x, int y, int width) {
	const int n = (int)strlen(text);
	// An empty text has no line to show.
	if (n == 0)
		return;
	int m = width / 6;
	if (m < 1)
		m = 1;
	const int p = n / (n / m + 1) + 1;

	int k = (n + 3) / 3;
	if (getGameType() == GType_SIMON1 && (getFeatures() & kFeatureTalkie)) {
		if (_variableArray[141] == 0)
			_variableArray[141] = 9;
		_variableArray[85] = (int16)(k * _variableArray[141]);
	} else {
		if (_variableArray[86] == 0)
			k /= 2;
		else if (_variableArray[86] == 2)
			k *= 2;
		_variableArray[85] = (int16)(k * 5);
	}

	std::string lines;
	int height = 10;
	int pos = 0;
	while (pos < n) {
		const int rest = n - pos;
		int l;
		bool skip = true;
		if (rest <= m) {
			l = rest;
		} else {
			l = -1;
			if (p < m) {
				int i = pos + p;
				while (i < n && text[i] != ' ')
					i++;
				if (i < n && i - pos <= m)
					l = i - pos;
			}
			if (l < 0) {
				int i = m;
				while (i > 0 && text[pos + i] != ' ')
					i--;
				l = i;
				// A word longer than the line is cut, not lost.
				if (l == 0) {
					l = m;
					skip = false;
				}
			}
			height += 10;
			y -= 10;
		}
		lines.append((size_t)((m - l + 1) / 2), ' ');
		lines.append(text + pos, (size_t)l);
		lines += '\n';
		pos += l + (skip ? 1 : 0);
	}
	lines.pop_back();

	if (getGameType() == GType_SIMON1)
		killSprite(spriteId + 199);
	else
		killSprite(2, spriteId);

	const uint c = (colour * 3 + 192) & 0xFF;
	if (getPlatform() == Common::kPlatformAmiga)
		renderStringPlanar(spriteId, c, (uint)width, (uint)height, lines.c_str());
	else
		render_string(spriteId, c, (uint)width, (uint)height, lines.c_str());

	const uint window = getGameFlag(133) ? 4 : 3;
	x /= 8;
	if (y <= 1)
		y = 2;
	if (getGameType() == GType_SIMON1)
		loadSprite(window, 2, spriteId + 199, x, y, 12);
	else
		loadSprite(window, 2, spriteId, x, y, 12);
}

namespace {

// Finds the subtitle image of spriteId and writes its size into its entry; false when
// the zone or the image is missing.
bool openSubtitleImage(SimonEngine *vm, uint spriteId, uint width, uint height, SubtitleImage &out) {
	const uint zone = spriteId < 100 ? 2 : 3;
	const uint image = spriteId < 100 ? spriteId : spriteId - 100;
	VgaZoneEntry &z = vm->_vgaBufferPointers[zone];
	if (!z.imageFile) {
		warning("Subtitle %d: zone %d holds no charset", spriteId, zone);
		return false;
	}
	const uint32 entry = image * 8;
	if (entry + 8 > z.imageSize) {
		warning("Subtitle %d: image %d past zone %d's image file", spriteId, image, zone);
		return false;
	}
	// The image is drawn anew in the zone's file: no frame drawn from it stands.
	vm->_vgaLoads++;
	byte *e = z.imageFile + entry;
	uint32 offset;
	if (vm->getGameType() == GType_FF) {
		offset = (uint32)e[0] | ((uint32)e[1] << 8) | ((uint32)e[2] << 16) | ((uint32)e[3] << 24);
		e[4] = (byte)height;
		e[5] = (byte)((height >> 8) & 0x7F);
		e[6] = (byte)width;
		e[7] = (byte)(width >> 8);
	} else {
		offset = ((uint32)e[0] << 24) | ((uint32)e[1] << 16) | ((uint32)e[2] << 8) | e[3];
		e[4] = (byte)((height >> 8) & 0x7F);
		e[5] = (byte)height;
		e[6] = (byte)(width >> 8);
		e[7] = (byte)width;
	}
	if (offset >= z.imageSize) {
		warning("Subtitle %d: image %d starts past zone %d's image file", spriteId, image, zone);
		return false;
	}
	out.file = z.imageFile;
	out.fileSize = z.imageSize;
	out.data = z.imageFile + offset;
	uint32 room = image == 1 ? 8000 : 4000;
	if (room > z.imageSize - offset)
		room = z.imageSize - offset;
	out.room = room;
	memset(out.data, 0, room);
	return true;
}

// Writes one pixel of the text image, inside the part it may use.
inline void putTextPixel(SubtitleImage &img, int64 at, byte value) {
	if (at >= 0 && at < (int64)img.room)
		img.data[at] = value;
}

} // End of anonymous namespace

void SimonEngine::render_string(uint spriteId, uint colour, uint width, uint height, const char *text) {
	SubtitleImage img;
	if (!openSubtitleImage(this, spriteId, width, height, img))
		return;
	const bool hebrew = _language == Common::kLanguageHebrew;
	int64 lineStart = hebrew ? (int64)width - 1 : 0;
	int64 pos = lineStart;
	for (const byte *p = (const byte *)text; *p; p++) {
		const uint ch = *p;
		if (ch == 10) {
			lineStart += 10 * (int64)width;
			pos = lineStart;
			continue;
		}
		if (ch == ' ') {
			pos += hebrew ? -6 : 6;
			continue;
		}
		if (ch < 32)
			continue;
		const uint32 info = 48 + (ch - 32) * 4;
		if (info + 4 > img.fileSize)
			continue;
		const byte *g = img.file + info;
		const uint32 glyphOffset = g[0] | (g[1] << 8);
		const int h = g[2], w = g[3];
		if (w <= 0 || w >= 50 || h <= 0 || h >= 50 || glyphOffset + (uint32)(w * h) > img.fileSize)
			continue;
		const byte *src = img.file + glyphOffset;
		if (hebrew)
			pos -= w - 1;
		for (int r = 0; r < h; r++) {
			for (int c = 0; c < w; c++) {
				const byte v = src[r * w + c];
				if (v)
					putTextPixel(img, pos + (int64)r * width + c, v == 15 ? 207 : (byte)(v + colour));
			}
		}
		if (!hebrew)
			pos += w - 1;
	}
}

void SimonEngine::renderStringPlanar(uint spriteId, uint colour, uint width, uint height, const char *text) {
	SubtitleImage img;
	if (!openSubtitleImage(this, spriteId, width, height, img))
		return;
	// The Amiga's font: 41-byte records from the image's entry on, rows of 4 bytes (bit 7
	// of the first leftmost), the width in byte 40.
	const uint image = spriteId < 100 ? spriteId : spriteId - 100;
	const uint32 fontStart = image * 8;
	int64 lineStart = 0, pos = 0;
	for (const byte *p = (const byte *)text; *p; p++) {
		const uint ch = *p;
		if (ch == 10) {
			lineStart += 10 * (int64)width;
			pos = lineStart;
			continue;
		}
		if (ch < 33) {
			pos += 6;
			continue;
		}
		const uint32 record = fontStart + 41 * ch;
		if (record + 41 > img.fileSize)
			continue;
		const byte *g = img.file + record;
		int w = g[40];
		if (w > 32)
			w = 32;
		for (int r = 0; r < 9; r++) {
			const uint32 bits = ((uint32)g[r * 4] << 24) | ((uint32)g[r * 4 + 1] << 16) | ((uint32)g[r * 4 + 2] << 8) | g[r * 4 + 3];
			for (int c = 0; c < w; c++)
				if (bits & (0x80000000u >> c))
					putTextPixel(img, pos + (int64)r * width + c, (byte)colour);
		}
		pos += w;
	}
}

void SimonEngine::endSpeech(int talkVariable, uint sprite) {
	if (_subtitles)
		return;
	if (!getGameFlag(14) && !getGameFlag(28)) {
		setGameFlag(14, true);
		_variableArray[100] = (int16)talkVariable;
		loadSprite(4, 1, sprite, 0, 0, 0);
		waitForVgaIdent(130);
	}
	_speechWaitDone = 1;
}

void SimonEngine::playSpeech(uint speechId, uint spriteId) {
	if (getGameType() == GType_SIMON1) {
		if (speechId == 9999) {
			endSpeech(15, 130);
			return;
		}
		if (_subtitles && _waitVga200) {
			loadSprite(4, 2, 204, 0, 0, 0);
			waitForVgaIdent(204);
			killSprite(204);
		}
		killSprite(spriteId + 201);
		_sound->playVoice(speechId);
		loadSprite(4, 2, spriteId + 201, 0, 0, 0);
		return;
	}

	if (speechId == 0xFFFF) {
		endSpeech(5, 30);
		return;
	}
	const bool hebrew = _language == Common::kLanguageHebrew;
	if (_subtitles && !hebrew) {
		_sound->playVoice(speechId);
		return;
	}
	if (_subtitles && _waitVga200) {
		loadSprite(4, 2, 5, 0, 0, 0);
		waitForVgaIdent(205);
		killSprite(2, 5);
	}
	killSprite(2, spriteId + 2);
	_sound->playVoice(speechId);
	loadSprite(4, 2, spriteId + 2, 0, 0, 0);
}

namespace {

enum {
	kPointerSize = 16,
	kPointerClear = 255,
	kPointerInk = 15,
	kPointerEdge = 0
};

// Draws this program's own pointers: 0 an arrow; 1 to 10 Simon 2's shapes, a cross hair
// whose centre mark tells the verb shapes apart.
void buildPointerImage(int shape, byte *out) {
	memset(out, kPointerClear, kPointerSize * kPointerSize);
	auto put = [out](int x, int y, byte c) {
		if (x >= 0 && x < kPointerSize && y >= 0 && y < kPointerSize)
			out[y * kPointerSize + x] = c;
	};
	if (shape == 0) {
		// A triangle with its tip at the hot spot, edged so that it shows on any picture.
		for (int y = 0; y < 11; y++) {
			const int right = y < 7 ? y : 10 - y;
			for (int x = 0; x <= right; x++)
				put(x, y, (x == 0 || x == right || y == 10) ? kPointerEdge : kPointerInk);
		}
		return;
	}
	for (int i = 0; i < kPointerSize - 1; i++) {
		if (i < 5 || i > 9) {
			put(i, 7, kPointerInk);
			put(7, i, kPointerInk);
			put(i, 8, kPointerEdge);
			put(8, i, kPointerEdge);
		}
	}
	// Shape 10 (waiting for an object) gets a ring; the verb shapes 1 to 9 a dot pattern.
	if (shape == 10) {
		for (int d = -2; d <= 2; d++) {
			put(7 + d, 5, kPointerInk);
			put(7 + d, 9, kPointerInk);
			put(5, 7 + d, kPointerInk);
			put(9, 7 + d, kPointerInk);
		}
	} else {
		const int marks = shape;
		for (int i = 0; i < marks && i < 9; i++)
			put(6 + i % 3, 6 + i / 3, kPointerInk);
	}
}

} // End of anonymous namespace

void SimonEngine::setPointerImage() {
	const int shape = getGameType() == GType_SIMON2 ? 1 + (_mouseCursor >= 0 && _mouseCursor <= 9 ? _mouseCursor : 0) : 0;
	if (shape == _pointerImageShown)
		return;
	_pointerImageShown = shape;
	byte image[kPointerSize * kPointerSize];
	buildPointerImage(shape, image);
	const int hot = shape == 0 ? 0 : 7;
	_system->setMouseCursor(image, kPointerSize, kPointerSize, hot, hot, kPointerClear);
}

} // End of namespace Simon
