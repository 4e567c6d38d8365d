// SMUSH subtitle font and text resources.
#include "scumm/smush/smush_font.h"

#include "common/debug.h"
#include "scumm/debugger.h"
#include "scumm/file.h"
#include "scumm/scumm.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace Scumm {

// XORed with the bytes that follow the header of an encoded text file.
const byte kEncodedTextKey = 0xCC;

namespace {

// Bytes before the encoded text begins; only the first four of them are checked.
const int kEncodedHeaderSize = 16;

bool isWrapSeparator(char c) {
	return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // End of anonymous namespace

// ---- font ----

SmushFont::SmushFont(ScummEngine *vm, bool useGlyphColors, bool newColors)
    : NutRenderer(vm), _color(-1), _newColors(newColors), _glyphColors(useGlyphColors) {}

int SmushFont::getStringWidth(const char *str) {
	assert(str);
	if (!_loaded)
		error("SmushFont::getStringWidth() Font is not loaded");
	int width = 0;
	while (*str) {
		const byte c = (byte)*str;
		// A byte with its top bit set starts a two-byte character in this mode. The extra 1
		// matches the advance that draw2byte() returns, so measured and drawn widths agree.
		if ((c & 0x80) && _vm->_cjkMode) {
			width += _vm->_cjkWidth + 1;
			str++;
			// A string may end after the first byte of a pair; stepping on would pass its
			// terminator.
			if (*str)
				str++;
		} else {
			width += getCharWidth(c);
			str++;
		}
	}
	return width;
}

int SmushFont::getStringHeight(const char *str) {
	assert(str);
	if (!_loaded)
		error("SmushFont::getStringHeight() Font is not loaded");
	// The tallest character decides, and an empty string has height 0, so an empty line does not
	// move the following ones down.
	int height = 0;
	for (; *str; str++) {
		const int h = getCharHeight((byte)*str);
		if (h > height)
			height = h;
	}
	return height;
}

int SmushFont::drawChar(byte *buffer, int dstWidth, int dstHeight, int x, int y, byte chr) {
	if (chr >= _numChars)
		return 0;
	const Glyph &g = _chars[chr];
	// A colour of -1 means none was set, and 1 is used.
	const byte c = _color == -1 ? 1 : (byte)(_color & 0xFF);
	for (int j = 0; j < g.height; j++) {
		// Clipping is done for each row and pixel, so a glyph partly outside the buffer still
		// shows its visible part and returns its full width.
		const int py = y + j;
		if (py < 0 || py >= dstHeight)
			continue;
		const byte *src = g.src + j * g.width;
		byte *dst = buffer + py * dstWidth;
		for (int i = 0; i < g.width; i++) {
			const int px = x + i;
			const byte v = src[i];
			if (v == 0 || px < 0 || px >= dstWidth)
				continue;
			// Glyph colours are copied unchanged. With new colours, a value that is the negative
			// of c as a signed byte becomes 0xFF: 255 for c = 1. This is tested before 0xE1 turns
			// to 0, so for c = 31, where 0xE1 is -31, 0xFF wins. In the remaining case 1 becomes
			// the colour and other values 0.
			if (_glyphColors)
				dst[px] = v;
			else if (_newColors)
				dst[px] = (int8)v == -(int)c ? 0xFF : v == 0xE1 ? 0 : v;
			else
				dst[px] = v == 1 ? c : 0;
		}
	}
	return g.width;
}

int SmushFont::draw2byte(byte *buffer, int dstWidth, int dstHeight, int x, int y, int code) {
	const int w = _vm->_cjkWidth, h = _vm->_cjkHeight;
	const byte *glyph = _vm->getDoubleByteGlyph(code);
	if (_vm->_gameId == GID_COMI)
		y += 7;
	else if (_vm->_gameId == GID_DIG)
		y += 2;
	byte colour = _color == -1 ? 1 : (byte)(_color & 0xFF);
	// The order of these tests matters: the fixed 1 for GID_FT overrides both the set colour and
	// 0xFF.
	if (_newColors)
		colour = 0xFF;
	if (_vm->_gameId == GID_FT)
		colour = 1;
	// A character without a glyph still takes up its width, so the rest of the line stays in
	// place.
	if (!glyph)
		return w + 1;
	// Rows are padded to whole bytes, with the leftmost pixel in the highest bit. For w = 12 a row
	// has 2 bytes, and column 10 is bit 0x20 of the second.
	const int rowBytes = (w + 7) / 8;
	auto put = [&](int px, int py, byte v) {
		if (px >= 0 && px < dstWidth && py >= 0 && py < dstHeight)
			buffer[py * dstWidth + px] = v;
	};
	for (int row = 0; row < h; row++)
		for (int col = 0; col < w; col++) {
			if (!(glyph[row * rowBytes + col / 8] & (0x80 >> (col & 7))))
				continue;
			// A shadow of 0 goes to the right, below and diagonally. These places come later in
			// the scan, so a set pixel there is drawn over the shadow and never covered by it.
			put(x + col + 1, y + row, 0);
			put(x + col, y + row + 1, 0);
			put(x + col + 1, y + row + 1, 0);
			put(x + col, y + row, colour);
		}
	return w + 1;
}

void SmushFont::drawSubstring(const char *str, byte *buffer, int dstWidth, int dstHeight, int x, int y) {
	// Text wider than the space its caller centred or shifted it in starts at the left edge of the
	// buffer.
	if (x < 0)
		x = 0;
	for (; *str; str++) {
		const byte c = (byte)*str;
		if ((c & 0x80) && _vm->_cjkMode && str[1]) {
			// The first byte is the low half of the code: B0 followed by A1 gives 0xA1B0.
			x += draw2byte(buffer, dstWidth, dstHeight, x, y, c | ((byte)str[1] << 8));
			str++;
		} else {
			x += drawChar(buffer, dstWidth, dstHeight, x, y, c);
		}
	}
}

void SmushFont::drawString(const char *str, byte *buffer, int dstWidth, int dstHeight, int x, int y, bool center) {
	debugChannel(DEBUG_SMUSH, "SmushFont::drawString(%s, %d, %d, %d)", str, x, y, center);
	while (str) {
		const char *nl = strchr(str, '\n');
		std::string line;
		if (nl) {
			// The byte before the line break (a CR) is not drawn.
			line.assign(str, nl > str ? (size_t)(nl - str - 1) : 0);
			str = nl + 1;
		} else {
			line = str;
			str = nullptr;
		}
		// When centring, x is the middle of the line, and each line is measured by itself.
		const int lx = center ? x - getStringWidth(line.c_str()) / 2 : x;
		drawSubstring(line.c_str(), buffer, dstWidth, dstHeight, lx, y);
		y += getStringHeight(line.c_str());
	}
}

void SmushFont::drawStringWrap(const char *str, byte *buffer, int dstWidth, int dstHeight, int x, int y, int left,
                               int right, bool center) {
	debugChannel(DEBUG_SMUSH, "SmushFont::drawStringWrap(%s, %d, %d, %d, %d, %d)", str, x, y, left, right, center);
	const int maxWidth = right - left;
	std::vector<std::string> words;
	std::string word;
	for (const char *p = str;; p++) {
		// Separators in a row yield empty words, which are kept and add their own space when lines
		// are joined. The end of the text also stores a word, so there is at least one line.
		if (*p == 0 || isWrapSeparator(*p)) {
			words.push_back(word);
			word.clear();
			if (*p == 0)
				break;
		} else {
			word += *p;
		}
	}
	const int space = getCharWidth(' ');
	std::vector<std::string> lines;
	std::vector<int> widths;
	int widest = 0, total = 0;
	size_t i = 0;
	while (i < words.size()) {
		std::string line = words[i];
		int width = getStringWidth(line.c_str());
		for (i++; i < words.size(); i++) {
			const int w = getStringWidth(words[i].c_str());
			// Lines stay narrower than maxWidth: with 60 used, a space of 4 and a word of 36, a
			// limit of 100 already breaks. A single word that is too wide is not split and gets a
			// line of its own.
			if (width + space + w >= maxWidth)
				break;
			line += ' ';
			line += words[i];
			width += w + space;
		}
		lines.push_back(line);
		widths.push_back(width);
		if (width > widest)
			widest = width;
		total += getStringHeight(line.c_str());
	}
	// Moves the block up when its last line would go below the buffer.
	if (y > dstHeight - total)
		y = dstHeight - total;
	if (center) {
		// Half the widest line, rounded up, keeps the common centre far enough from both limits.
		// If the text is wider than the space, the second test wins and the right limit is the one
		// kept.
		const int half = (widest + 1) / 2;
		int cx = left + maxWidth / 2;
		if (cx < left + half)
			cx = left + half;
		if (cx > right - half)
			cx = right - half;
		for (size_t l = 0; l < lines.size(); l++) {
			drawSubstring(lines[l].c_str(), buffer, dstWidth, dstHeight, cx - widths[l] / 2, y);
			y += getStringHeight(lines[l].c_str());
		}
	} else {
		// Moves the text left until its widest line fits; should x fall below 0, drawSubstring()
		// raises it to 0.
		if (x > dstWidth - widest)
			x = dstWidth - widest;
		for (size_t l = 0; l < lines.size(); l++) {
			drawSubstring(lines[l].c_str(), buffer, dstWidth, dstHeight, x, y);
			y += getStringHeight(lines[l].c_str());
		}
	}
}

// ---- text resources ----

bool StringResource::init(char *buffer, int32 length) {
	// The searches below stop at a zero byte, so buffer[length] must be 0, which getStrings()
	// provides.
	char *const end = buffer + length;
	char *pos = buffer;
	while (pos < end) {
		char *defStart = strchr(pos, '#');
		if (!defStart)
			break;
		char *defEnd = strchr(defStart, '\n');
		if (!defEnd) {
			warning("StringResource: definition without a text at offset %d", (int)(defStart - buffer));
			break;
		}
		// The id is the last number on the definition line: going back from the line end skips a
		// CR or other trailing characters, so "#define ABC 12" gives 12.
		char *idEnd = defEnd;
		while (idEnd > defStart && !(idEnd[-1] >= '0' && idEnd[-1] <= '9'))
			idEnd--;
		if (idEnd == defStart) {
			warning("StringResource: definition without an id at offset %d", (int)(defStart - buffer));
			pos = defEnd + 1;
			continue;
		}
		char *idStart = idEnd;
		// At most nine digits are taken, which keeps the value within 32 bits.
		while (idStart > defStart && idStart[-1] >= '0' && idStart[-1] <= '9' && idEnd - idStart < 9)
			idStart--;
		const int32 id = (int32)atol(std::string(idStart, idEnd).c_str());
		char *dataStart = defEnd;
		while (*dataStart == '\r' || *dataStart == '\n')
			dataStart++;
		char *dataEnd = strstr(dataStart, "\r\n\r\n");
		char *nextDef = strstr(dataStart, "\r\n#");
		// The text ends at an empty line or at the next definition, whichever comes first.
		if (!dataEnd || (nextDef && nextDef < dataEnd))
			dataEnd = nextDef;
		// The last text has neither, and runs up to the final two bytes of the buffer.
		if (!dataEnd)
			dataEnd = end - 2;
		// A definition close to the end could otherwise give an end before its start.
		if (dataEnd < dataStart)
			dataEnd = dataStart;
		std::string text;
		for (char *p = dataStart; p < dataEnd;) {
			// A line break followed by // continues the text, so "Hello\r\n//world" becomes "Hello
			// world".
			if (dataEnd - p >= 4 && !memcmp(p, "\r\n//", 4)) {
				text += ' ';
				p += 4;
			} else if (dataEnd - p >= 3 && !memcmp(p, "\n//", 3)) {
				text += ' ';
				p += 3;
			} else {
				text += *p++;
			}
		}
		Entry e;
		e.id = id;
		// Going through c_str() cuts the text at its first zero byte.
		e.text = text.c_str();
		_strings.push_back(e);
		pos = dataEnd + 2;
	}
	return true;
}

const char *StringResource::get(int id) {
	// Repeated requests for the same id skip the search. Of entries with equal ids, the first one
	// loaded is found.
	if (id == _lastId)
		return _lastString;
	debugChannel(DEBUG_SMUSH, "StringResource::get(%d)", id);
	for (const Entry &e : _strings) {
		if (e.id == id) {
			_lastId = id;
			_lastString = e.text.c_str();
			return _lastString;
		}
	}
	warning("invalid string id : %d", id);
	// Clearing the id makes the next request for an unknown string search and warn again.
	_lastId = -1;
	_lastString = "unknown string";
	return _lastString;
}

// Returns null if the file cannot be opened or read in full; otherwise the caller owns the new
// object.
StringResource *getStrings(ScummEngine *vm, const char *file, bool isEncoded) {
	debugChannel(DEBUG_SMUSH, "trying to read text ressources from %s", file);
	ScummFile theFile;
	if (!vm->openFile(theFile, file, false))
		return nullptr;
	const int32 length = (int32)theFile.size();
	char *filebuffer = (char *)malloc((size_t)length + 1);
	assert(filebuffer);
	if (length > 0 && theFile.read(filebuffer, (uint32)length) != (uint32)length) {
		free(filebuffer);
		warning("%s: text resource cut short", file);
		return nullptr;
	}
	filebuffer[length] = 0;
	char *text = filebuffer;
	int32 textLength = length;
	if (isEncoded) {
		// Without the ETRS mark the file is read again as plain text. The second call passes
		// false, so this cannot repeat.
		if (length <= kEncodedHeaderSize || memcmp(filebuffer, "ETRS", 4) != 0) {
			free(filebuffer);
			return getStrings(vm, file, false);
		}
		textLength = length - kEncodedHeaderSize;
		text = (char *)malloc((size_t)textLength + 1);
		assert(text);
		for (int32 i = 0; i < textLength; i++)
			text[i] = (char)(filebuffer[kEncodedHeaderSize + i] ^ kEncodedTextKey);
		text[textLength] = 0;
		free(filebuffer);
	}
	StringResource *sr = new StringResource();
	sr->init(text, textLength);
	// The entries hold their own copies of the strings, so the buffer is no longer needed.
	free(text);
	return sr;
}

} // End of namespace Scumm
