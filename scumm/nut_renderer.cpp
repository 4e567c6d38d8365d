// NUT fonts: the ANIM container's frames decoded into glyphs, and their drawing with an
// outline, as two-byte characters and as the action sequences' frames.
#include "scumm/nut_renderer.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "scumm/file.h"
#include "scumm/scumm.h"

#include <cstdlib>
#include <cstring>

namespace Scumm {

namespace {

// Loads a font file into one byte-per-pixel image per character and draws those images, clipped,
// into 8-bit surfaces or a screen buffer. loadFont walks the container chunk by chunk and hands
// the image data to a decoder chosen by codec; pixels the decoder leaves alone stay 0, which the
// drawing code treats as transparent. Outlined drawing builds a second image per glyph on first
// use and keeps it until freeGlyphs. Two-byte characters come from the engine's own bitmaps
// instead and are drawn in repeated passes.
const uint32 kTagANIM = 0x414E494D, kTagAHDR = 0x41484452, kTagFRME = 0x46524D45, kTagFOBJ = 0x464F424A;

// The outline first, in colour 0, then the glyph.
const int8 kShadowPasses[7][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {1, 2}, {2, 1}, {0, 0}};

} // End of anonymous namespace

NutRenderer::NutRenderer(ScummEngine *vm) : _vm(vm), _loaded(false), _numChars(0) {
	memset(_chars, 0, sizeof(_chars));
}

NutRenderer::~NutRenderer() {
	freeGlyphs();
}

// Clears the pointers and the count as well, so a reload followed by the destructor does not free
// a glyph twice.
void NutRenderer::freeGlyphs() {
	for (int i = 0; i < _numChars; i++) {
		free(_chars[i].src);
		_chars[i].src = nullptr;
		free(_chars[i].outline);
		_chars[i].outline = nullptr;
	}
	_numChars = 0;
	_loaded = false;
}

// A row is a 16-bit byte count followed by pairs: pixels to skip, then the run length less one and
// that many pixel bytes. A row holding skip 2, length field 2 and three bytes has a count of 7 and
// fills x 2 to 4. Skipped pixels keep what dst held, so dst must be zeroed beforehand.
void NutRenderer::decodeRows(byte *dst, const byte *src, uint32 srcSize, int width, int height) {
	Common::ByteReader r(src, srcSize);
	for (int y = 0; y < height && !r.failed(); y++) {
		const uint16 lineSize = r.u16le();
		// The next row begins after the count, whatever the pairs consumed.
		Common::ByteReader line = r.take(lineSize);
		byte *out = dst + y * width;
		int x = 0;
		while (x < width && line.remaining() >= 4 && !line.failed()) {
			x += line.u16le();
			const int n = line.u16le() + 1;
			// Pixels beyond the width are still consumed from the row but not stored, so a long
			// run cannot spill into the next row.
			for (int i = 0; i < n && !line.atEnd(); i++, x++) {
				const byte value = line.u8();
				if (x >= 0 && x < width)
					out[x] = value;
			}
		}
	}
}

bool NutRenderer::loadFont(const char *filename) {
	if (_loaded) {
		debug(0, "NutRenderer::loadFont() Font already loaded, ok, loading...");
		freeGlyphs();
	}
	ScummFile file;
	if (!_vm->openFile(file, filename))
		error("NutRenderer::loadFont() Can't open font file: %s", filename);
	if (file.readUint32BE() != kTagANIM)
		error("NutRenderer::loadFont() there is no ANIM chunk in font header");
	// The stated length is cut to what follows the 8-byte chunk header, and then again to what was
	// really read, so later offsets are checked against real data.
	uint32 length = file.readUint32BE();
	const uint32 available = file.size() > 8 ? file.size() - 8 : 0;
	length = MIN(length, available);
	byte *data = (byte *)malloc(length ? length : 1);
	if (!data)
		error("NutRenderer::loadFont() out of memory for %s", filename);
	length = file.read(data, length);
	file.close();

	Common::ByteReader r(data, length);
	if (r.u32be() != kTagAHDR) {
		free(data);
		error("NutRenderer::loadFont() there is no AHDR chunk in font header");
	}
	const uint32 headerSize = r.u32be();
	// The inner MIN keeps the unsigned subtraction from wrapping when fewer than 8 bytes were
	// read.
	Common::ByteReader header = r.sub(8, MIN(headerSize, length - MIN<uint32>(length, 8)));
	header.skip(2);
	const int numChars = header.u16le();
	if (numChars > (int)(sizeof(_chars) / sizeof(_chars[0]))) {
		free(data);
		error("NutRenderer::loadFont(%s) holds %d characters, more than %d", filename, numChars,
		      (int)(sizeof(_chars) / sizeof(_chars[0])));
	}

	// The walk starts with AHDR as the current chunk, so the first step lands on the first FRME: a
	// header size of 768 gives 0 + 8 + 768 = 776. The sum is 64-bit because a huge chunk size
	// would wrap in 32 bits and could point back into the data.
	uint32 offset = 0, chunkSize = headerSize;
	for (int i = 0; i < numChars; i++) {
		// Step over the current chunk to the next FRME, which holds an FOBJ 8 bytes in.
		const uint64 next = (uint64)offset + 8 + chunkSize;
		Common::ByteReader frame = next <= length ? r.sub((uint32)next, length - (uint32)next) : Common::ByteReader();
		if (next > length || frame.u32be() != kTagFRME || frame.failed()) {
			free(data);
			error("NutRenderer::loadFont(%s) there is no FRME chunk %d (offset %x)", filename, i, (uint32)next);
		}
		offset = (uint32)next;
		chunkSize = frame.u32be();
		if (frame.u32be() != kTagFOBJ || frame.failed()) {
			free(data);
			error("NutRenderer::loadFont(%s) there is no FOBJ chunk in FRME chunk %d (offset %x)", filename, i,
			      offset);
		}
		const uint32 objSize = frame.u32be();
		Common::ByteReader obj = frame.take(MIN(objSize, frame.remaining()));
		const int codec = obj.u16le();
		Glyph &g = _chars[i];
		g.xoffs = (int16)obj.u16le();
		g.yoffs = (int16)obj.u16le();
		g.width = obj.u16le();
		g.height = obj.u16le();
		obj.skip(4);
		// Width and height each reach 65535, so their product needs 64 bits. The limit is 1048576
		// pixels: 1024 x 1024 still passes.
		if (obj.failed() || (int64)g.width * g.height > 1 << 20) {
			free(data);
			error("NutRenderer::loadFont(%s) character %d: frame object cut short or too large", filename, i);
		}
		// Zero-filled because the row decoder writes only the coded runs; the extra byte keeps a
		// glyph without area from asking for 0 bytes.
		g.src = (byte *)calloc((size_t)g.width * g.height + 1, 1);
		g.outline = nullptr;
		// Counted as soon as the glyph has its memory, so that freeGlyphs covers the glyphs made
		// so far even if a later one fails.
		_numChars = i + 1;
		const byte *image = obj.current();
		const uint32 imageSize = obj.remaining();
		if (codec == 1) {
			if (image)
				smushDecodeCodec1(g.src, image, 0, 0, g.width, g.height, g.width, imageSize);
		} else if (codec == 21 || codec == 44) {
			if (image)
				decodeRows(g.src, image, imageSize, g.width, g.height);
		} else {
			free(data);
			error("NutRenderer::loadFont: unknown codec: %d", codec);
		}
	}
	free(data);
	_numChars = numChars;
	_loaded = true;
	return true;
}

int NutRenderer::getCharWidth(int chr) {
	if (!_loaded)
		error("NutRenderer::getCharWidth() Font is not loaded");
	// Only bit 7 is tested, so in two-byte mode characters 128 to 255 get the two-byte size even
	// if the font has glyphs there.
	if (_vm->_cjkMode && (chr & 0x80))
		return _vm->_cjkWidth / 2;
	if (chr < 0 || chr >= _numChars)
		error("invalid character in NutRenderer::getCharWidth : %d (%d)", chr, _numChars);
	return _chars[chr].width;
}

int NutRenderer::getCharHeight(int chr) {
	if (!_loaded)
		error("NutRenderer::getCharHeight() Font is not loaded");
	if (_vm->_cjkMode && (chr & 0x80))
		return _vm->_cjkHeight;
	if (chr < 0 || chr >= _numChars)
		error("invalid character in NutRenderer::getCharHeight : %d (%d)", chr, _numChars);
	return _chars[chr].height;
}

const byte *NutRenderer::outlineOf(int chr) {
	if (chr < 0 || chr >= _numChars || !_chars[chr].src)
		return nullptr;
	Glyph &g = _chars[chr];
	if (!g.outline) {
		// The passes shift the glyph by -1 to 2 pixels both ways, so the picture spans columns -1
		// to width + 1, which is width + 3. The + 1 in the index below moves column -1 to 0. The
		// last pass writes 2 over any 1, so the glyph wins over its own outline.
		const int w = g.width + 3;
		g.outline = (byte *)calloc((size_t)w * (g.height + 3), 1);
		for (int pass = 0; pass < 7; pass++) {
			const byte mark = pass == 6 ? 2 : 1;
			for (int row = 0; row < g.height; row++)
				for (int col = 0; col < g.width; col++)
					if (g.src[row * g.width + col])
						g.outline[(row + 1 + kShadowPasses[pass][1]) * w + col + 1 + kShadowPasses[pass][0]] = mark;
		}
	}
	return g.outline;
}

void NutRenderer::drawShadowChar(Graphics::Surface &s, int chr, int x, int y, byte color, bool showShadow) {
	if (!_loaded)
		error("NutRenderer::drawShadowChar() Font is not loaded");
	if (showShadow && !(chr > 255 && _vm->_cjkMode)) {
		// The outline's passes and the glyph in one: the glyph over its outline.
		const byte *outline = outlineOf(chr);
		if (!outline)
			return;
		const Glyph &g = _chars[chr];
		const int w = g.width + 3, h = g.height + 3;
		const int left = x - 1, top = y - 1;
		const int x0 = MAX(0, -left), x1 = MIN(w, (int)s.w - left);
		const int y0 = MAX(0, -top), y1 = MIN(h, (int)s.h - top);
		// Indexed by the outline's marks: 1 gives black, 2 gives color. Mark 0 is skipped below,
		// so the first entry only fills the place.
		const byte colours[3] = {0, 0, color};
		for (int row = y0; row < y1; row++) {
			const byte *src = outline + row * w;
			byte *dst = (byte *)s.pixels + (top + row) * s.pitch + left;
			for (int col = x0; col < x1; col++)
				if (src[col])
					dst[col] = colours[src[col]];
		}
		return;
	}
	// Two-byte characters have no stored outline, so they are drawn seven times, the shifted black
	// copies first and the coloured one last. Without a shadow only pass 6 runs.
	for (int pass = showShadow ? 0 : 6; pass < 7; pass++) {
		const int px = x + kShadowPasses[pass][0], py = y + kShadowPasses[pass][1];
		const byte c = pass == 6 ? color : 0;
		if (chr > 255 && _vm->_cjkMode)
			draw2byte(s, chr, px, py, c);
		else
			drawChar(s, chr, px, py, c);
	}
}

void NutRenderer::drawChar(Graphics::Surface &s, int chr, int x, int y, byte color) {
	if (chr < 0 || chr >= _numChars || !_chars[chr].src)
		return;
	const Glyph &g = _chars[chr];
	// The clip limits are glyph columns: at x = -3 drawing starts at column 3. When the glyph lies
	// wholly outside, x1 is not above x0 and nothing is drawn.
	const int x0 = MAX(0, -x), x1 = MIN((int)g.width, (int)s.w - x);
	const int y0 = MAX(0, -y), y1 = MIN((int)g.height, (int)s.h - y);
	for (int row = y0; row < y1; row++) {
		const byte *src = g.src + row * g.width;
		byte *dst = (byte *)s.pixels + (y + row) * s.pitch + x;
		for (int col = x0; col < x1; col++)
			if (src[col])
				dst[col] = color;
	}
}

void NutRenderer::draw2byte(Graphics::Surface &s, int chr, int x, int y, byte color) {
	if (!_loaded)
		error("NutRenderer::draw2byte() Font is not loaded");
	const byte *glyph = _vm->getDoubleByteGlyph(chr);
	if (!glyph)
		return;
	// One bit per pixel, the leftmost in the high bit, with rows padded to whole bytes. At width
	// 12 a row takes 2 bytes, and column 9 is mask 0x40 of the second.
	const int width = _vm->_cjkWidth, height = _vm->_cjkHeight, rowBytes = (width + 7) / 8;
	const int x0 = MAX(0, -x), x1 = MIN(width, (int)s.w - x);
	const int y0 = MAX(0, -y), y1 = MIN(height, (int)s.h - y);
	for (int row = y0; row < y1; row++) {
		const byte *bits = glyph + row * rowBytes;
		byte *dst = (byte *)s.pixels + (y + row) * s.pitch + x;
		for (int col = x0; col < x1; col++)
			if (bits[col >> 3] & (0x80 >> (col & 7)))
				dst[col] = color;
	}
}

// dst must hold _screenWidth x _screenHeight bytes without padding, because the screen width
// serves as its pitch.
void NutRenderer::drawFrame(byte *dst, int chr, int x, int y) {
	if (chr < 0 || chr >= _numChars || !_chars[chr].src)
		return;
	const Glyph &g = _chars[chr];
	const int screenW = _vm->_screenWidth, screenH = _vm->_screenHeight;
	const int x0 = MAX(0, -x), x1 = MIN((int)g.width, screenW - x);
	const int y0 = MAX(0, -y), y1 = MIN((int)g.height, screenH - y);
	for (int row = y0; row < y1; row++) {
		const byte *src = g.src + row * g.width;
		byte *out = dst + (y + row) * screenW + x;
		for (int col = x0; col < x1; col++)
			if (src[col] != 0 && src[col] != 231)
				out[col] = src[col];
	}
}

} // End of namespace Scumm
