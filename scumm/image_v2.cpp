// The pictures of versions 1 and 2: C64 character cells, NES tiles, and the version 2 column
// streams with their strip table.
#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace Scumm {

namespace {

// A read cursor over a resource: running past its end is a clear error, never a stray read.
class DataCursor {
public:
	DataCursor(const byte *start, const byte *end, const char *what) : _p(start), _start(start), _end(end), _what(what) {}
	byte next() {
		if (_p >= _end)
			error("%s ends inside its data", _what);
		return *_p++;
	}
	int32 offset() const { return (int32)(_p - _start); }
	void seek(int32 off) {
		if (off < 0 || off > _end - _start)
			error("%s: position %d lies outside it", _what, off);
		_p = _start + off;
	}

private:
	const byte *_p;
	const byte *_start;
	const byte *_end;
	const char *_what;
};

// Where an image's memory ends; the caller's own memory is trusted as the image code does.
const byte *limitOf(const byte *p) {
	// searchLimit() gives the end of the block that holds p. When it finds none, a distance of
	// 0x7FFFFFF bytes serves as the bound, and the data's own lengths decide where reading stops.
	const byte *end = searchLimit(p);
	return end ? end : p + 0x7FFFFFF;
}

// The NES packing, whose runs carry over from one row to the next.
class NesUnpacker {
public:
	NesUnpacker(const byte *src, const byte *end, const char *what) : _in(src, end, what) {}
	byte next() {
		// A loop, because a command whose low seven bits are 0 yields nothing and the next one
		// must be read. 0x83 hands out the next three bytes, while 0x03 reads one byte and repeats
		// it three times. The count stays in the object between calls, so one unpacker must serve
		// a whole table.
		while (_count == 0) {
			const byte cmd = _in.next();
			_count = cmd & 0x7F;
			_literal = (cmd & 0x80) != 0;
			if (!_literal && _count)
				_value = _in.next();
		}
		_count--;
		return _literal ? _in.next() : _value;
	}

private:
	DataCursor _in;
	int _count = 0;
	bool _literal = false;
	byte _value = 0;
};

// Byte at offset off of a room resource, which must hold it.
uint16 roomWord(const byte *room, const byte *end, int off, const char *what) {
	// The value is a little-endian word, so two bytes must be there. Checking the highest offset
	// first, as unpackC64Room() does with 18, also covers the plain byte reads below it.
	if (end - room < off + 2)
		error("%s: its header is cut short", what);
	return READ_LE_UINT16(room + off);
}

// The mask byte of a strip's line in plane 1, or null outside the planes.
byte *maskByte(Gdi &gdi, int strip, int line) {
	byte *planes = gdi._vm->getResourceAddress(rtBuffer, 9);
	if (!planes || strip < 0 || line < 0 || strip >= gdi._numStrips)
		return nullptr;
	const int64 off = (int64)line * gdi._numStrips + strip;
	if (off >= (int64)gdi._numStrips * gdi._zPlaneHeight)
		return nullptr;
	return planes + gdi._planeOffsets[1] + off;
}

// How many of lines 8-pixel lines from dst lie inside the buffer that holds dst: a picture
// taller than the band is cut at the band's end.
int linesThatFit(const byte *dst, int pitch, int lines) {
	const byte *end = searchLimit(dst);
	if (!end)
		return lines;
	// The last line needs 8 bytes, not a whole pitch. With a pitch of 320 and 3208 bytes left,
	// 3200 / 320 + 1 gives 11 lines; with 3207 it is 10. A pitch of 0 must not reach the division.
	if (end - dst < 8 || pitch <= 0)
		return 0;
	return (int)MIN<int64>(lines, (int64)(end - dst - 8) / pitch + 1);
}

// The four pixels pairs of a C64 character byte.
inline void c64Line(byte *dst, byte c, const byte *colors) {
	// The highest bits are leftmost: 0x1B, binary 00 01 10 11, draws colors 0, 1, 2 and 3, two
	// pixels each.
	dst[0] = dst[1] = colors[(c >> 6) & 3];
	dst[2] = dst[3] = colors[(c >> 4) & 3];
	dst[4] = dst[5] = colors[(c >> 2) & 3];
	dst[6] = dst[7] = colors[c & 3];
}

// A v2 colour command: bit 7 a repeat run of d & 127, else a set run of d >> 4; run 0
// takes the next byte.
inline void v2Command(DataCursor &in, int &run, int &color) {
	const byte d = in.next();
	// The whole byte is kept, because callers test its bit 7 at later pixels and take the colour
	// from its low four bits. 0x35 sets colour 5 for 3 pixels, 0x85 repeats for 5, and 0x05 sets
	// colour 5 for as many pixels as the next byte says.
	color = d;
	run = (d & 0x80) ? (d & 0x7F) : (d >> 4);
	if (run == 0)
		run = in.next();
}

const int kV2MaxStrips = 120;
// The line colour arrays in generateStripTable() and drawStripsV2() have this size, and whole
// arrays are copied to and from StripTable, so its lineColors rows must change along with it.
const int kV2MaxHeight = 128;

} // End of anonymous namespace

// ---- C64 ----

void Gdi::unpackC64Data(const byte *src, const byte *end, byte *dst, int size) {
	DataCursor in(src, end, "C64 packed picture");
	// The stream opens with four bytes that short runs name by number. 0xA5 has 1 in bits 5 and 6
	// and a length of 5 + 1, so it writes common[1] six times without a value byte of its own.
	byte common[4];
	for (int i = 0; i < 4; i++)
		common[i] = in.next();
	while (size > 0) {
		const byte cmd = in.next();
		if (cmd & 0x80) {
			const int n = MIN((cmd & 31) + 1, size);
			memset(dst, common[(cmd >> 5) & 3], n);
			dst += n;
			size -= n;
		} else if (cmd & 0x40) {
			const int n = MIN((cmd & 63) + 1, size);
			memset(dst, in.next(), n);
			dst += n;
			size -= n;
		} else {
			// Commands 0 to 63 copy 1 to 64 bytes. Those beyond size are read but not stored.
			for (int n = cmd + 1; n > 0; n--) {
				const byte v = in.next();
				if (size > 0) {
					*dst++ = v;
					size--;
				}
			}
		}
	}
}

void Gdi::unpackC64Room(const byte *room) {
	const byte *end = limitOf(room);
	const char *what = "C64 room";
	// The word at 18 is the last header field used, so this one check lets the sizes and colours
	// at 4 to 9 be read directly.
	roomWord(room, end, 18, what);
	const int columns = room[4], rows = room[5];
	if (columns * rows > 4096)
		error("C64 room %d of %d x %d cells does not fit the cell tables", _vm->_roomResource, columns, rows);
	_c64RoomColumns = columns;
	_c64RoomRows = rows;
	for (int i = 0; i < 4; i++)
		_c64Colors[i] = room[6 + i];
	const int cells = columns * rows;
	const uint16 offsets[5] = {roomWord(room, end, 10, what), roomWord(room, end, 12, what), roomWord(room, end, 14, what),
	                           roomWord(room, end, 16, what), roomWord(room, end, 18, what)};
	for (uint16 off : offsets)
		if (off >= end - room)
			error("C64 room %d: a table at %d lies past its end", _vm->_roomResource, off);
	unpackC64Data(room + offsets[0], end, _c64Charset, sizeof(_c64Charset));
	unpackC64Data(room + offsets[1], end, _c64RoomCells, cells);
	unpackC64Data(room + offsets[2], end, _c64RoomColors, cells);
	unpackC64Data(room + offsets[3], end, _c64MaskCells, cells);
	const uint16 maskSize = roomWord(room, end, offsets[4], what);
	if (maskSize > sizeof(_c64MaskChars))
		error("C64 room %d: %d bytes of mask characters do not fit", _vm->_roomResource, maskSize);
	unpackC64Data(room + offsets[4] + 2, end, _c64MaskChars, maskSize);
}

// An object brings no shapes or base colours: it draws with those the last unpackC64Room() left.
// Its stream holds three planes of columns * rows bytes, row by row: characters, colours, masks.
// At 16 x 24 pixels that is 2 x 3 cells and 18 bytes.
void Gdi::unpackC64Object(const byte *image, int width, int height) {
	const int columns = width / 8, rows = height / 8;
	if (columns * rows * 3 > (int)sizeof(_c64ObjectCells) || columns < 0 || rows < 0)
		error("C64 object of %d x %d pixels does not fit the cell table", width, height);
	_c64ObjectColumns = columns;
	_c64ObjectRows = rows;
	unpackC64Data(image, limitOf(image), _c64ObjectCells, columns * rows * 3);
}

void Gdi::drawStripC64Background(byte *dst, int dstPitch, int stripnr, int height) {
	if (stripnr < 0 || stripnr >= _c64RoomColumns)
		return;
	byte colors[4];
	memcpy(colors, _c64Colors, 4);
	const int rows = MIN(height / 8, _c64RoomRows);
	const int fit = linesThatFit(dst, dstPitch, rows * 8);
	for (int y = 0; y < rows && y * 8 < fit; y++) {
		// Room cells lie column by column: with 16 rows, row 3 of strip 2 is cell 35. Object cells
		// lie row by row.
		const int cell = y + stripnr * _c64RoomRows;
		colors[3] = _c64RoomColors[cell] & 7;
		// Zak's colour change: the map's first entry 255 swaps in two colours of the map.
		if (_vm->_roomColorMap[0] == 255) {
			colors[2] = _vm->_roomColorMap[2];
			colors[1] = _vm->_roomColorMap[1];
		}
		const byte *chr = _c64Charset + _c64RoomCells[cell] * 8;
		for (int i = 0; i < 8 && y * 8 + i < fit; i++, dst += dstPitch)
			c64Line(dst, chr[i], colors);
	}
}

void Gdi::drawStripC64Object(byte *dst, int dstPitch, int stripnr, int width, int height) {
	const int columns = width / 8, rows = height / 8;
	// The cell table holds one object at a time, so an image of another size than the one last
	// unpacked draws nothing. Equal sizes can't be told apart: unpackC64Object() must have run for
	// this very object.
	if (stripnr < 0 || stripnr >= columns || columns != _c64ObjectColumns || rows != _c64ObjectRows)
		return;
	byte colors[4];
	memcpy(colors, _c64Colors, 4);
	const int fit = linesThatFit(dst, dstPitch, rows * 8);
	for (int y = 0; y < rows && y * 8 < fit; y++) {
		// The colour plane comes after the characters. With 2 x 3 cells, row 1 of strip 0 has its
		// character at byte 2 and its colour at (1 + 3) * 2 = 8.
		colors[3] = _c64ObjectCells[(y + rows) * columns + stripnr] & 7;
		const byte *chr = _c64Charset + _c64ObjectCells[y * columns + stripnr] * 8;
		for (int i = 0; i < 8 && y * 8 + i < fit; i++, dst += dstPitch)
			c64Line(dst, chr[i], colors);
	}
}

// The mask character comes from the object's third plane or from the room's mask cells. stripnr is
// the place in the mask plane, imageStrip the place in the picture, and the two may differ.
void Gdi::drawMaskC64(int stripnr, int top, int height, int imageStrip) {
	const int rows = height / 8;
	for (int y = 0; y < rows; y++) {
		int chr;
		if (_drawingObject) {
			if (imageStrip < 0 || imageStrip >= _c64ObjectColumns || rows != _c64ObjectRows)
				return;
			chr = _c64ObjectCells[(y + 2 * rows) * _c64ObjectColumns + imageStrip];
		} else {
			if (imageStrip < 0 || imageStrip >= _c64RoomColumns || y >= _c64RoomRows)
				return;
			chr = _c64MaskCells[y + imageStrip * _c64RoomRows];
		}
		// Stored inverted: a set bit lets the picture through.
		for (int i = 0; i < 8; i++) {
			byte *m = maskByte(*this, stripnr, top + y * 8 + i);
			if (m)
				*m = (byte)~_c64MaskChars[chr * 8 + i];
		}
	}
}

// ---- NES ----

int Gdi::unpackNESTiles(const byte *src, const byte *end, byte *dst, int dstSize) {
	if (end - src < 3)
		error("NES tile set is cut short");
	// The length word counts itself; the set never reaches past its resource.
	const byte *stop = MIN(end, src + 2 + READ_LE_UINT16(src));
	int written = 0;
	// Unpack until the set's bytes are used up; a set larger than the table is cut.
	const byte *p = src + 3;
	while (p < stop) {
		const byte cmd = *p++;
		const int n = cmd & 0x7F;
		if (cmd & 0x80) {
			for (int i = 0; i < n; i++) {
				if (p >= stop)
					error("NES tile set ends inside its data");
				const byte v = *p++;
				// Literals past the table's end are still read, so that p stays in step with the
				// commands. A repeat run can simply stop, as its single value byte is already
				// consumed.
				if (written < dstSize)
					dst[written++] = v;
			}
		} else {
			if (p >= stop)
				error("NES tile set ends inside its data");
			const byte v = *p++;
			for (int i = 0; i < n && written < dstSize; i++)
				dst[written++] = v;
		}
	}
	return written;
}

void ScummEngine::decodeNESBaseTiles() {
	const byte *set = getResourceAddress(rtCostume, 37);
	if (!set)
		error("NES base tile set (costume 37) is missing");
	const byte *end = limitOf(set);
	if (end - set < 3)
		error("NES tile set is cut short");
	// This must run before decodeNESRoom(), which puts the room's tiles behind this many base
	// tiles of 16 bytes each. Both share pattern table 1; costume tiles go to table 0.
	_nesBaseTiles = set[2];
	gdi.unpackNESTiles(set, end, _nesPatternTable[1], sizeof(_nesPatternTable[1]));
}

void ScummEngine::loadNESCostumeSet(int n) {
	if (n != 0 && n != 1)
		error("NES costume set %d does not exist", n);
	_nesCostumeSet = n;
	// The two sets interleave: set 0 takes costumes 25, 27, 29 and 31 for its tables, 33 for tiles
	// and 35 for the palette; set 1 takes the numbers one higher.
	const int first = 25 + n;
	const byte *tables[4];
	uint32 sizes[4];
	for (int i = 0; i < 4; i++) {
		const byte *p = getResourceAddress(rtCostume, first + 2 * i);
		if (!p)
			error("NES costume set %d: resource %d is missing", n, first + 2 * i);
		// Kept across later loads: the renderer reads them for as long as the set is on.
		res.lock(rtCostume, first + 2 * i);
		const uint32 size = (uint32)(limitOf(p) - p);
		if (size < 2)
			error("NES costume set %d: resource %d is cut short", n, first + 2 * i);
		tables[i] = p + 2;
		sizes[i] = size - 2;
	}
	_nesCostumeDescriptors = tables[0];
	_nesCostumeDescriptorsSize = sizes[0];
	_nesCostumeLengths = tables[1];
	_nesCostumeLengthsSize = sizes[1];
	_nesCostumeOffsets = tables[2];
	_nesCostumeOffsetsSize = sizes[2];
	_nesCostumeData = tables[3];
	_nesCostumeDataSize = sizes[3];

	const byte *tiles = getResourceAddress(rtCostume, first + 8);
	if (!tiles)
		error("NES costume set %d: its tiles are missing", n);
	// A tile set shorter than the table would otherwise leave tiles of the previous costume set
	// behind it.
	memset(_nesPatternTable[0], 0, sizeof(_nesPatternTable[0]));
	gdi.unpackNESTiles(tiles, limitOf(tiles), _nesPatternTable[0], sizeof(_nesPatternTable[0]));

	const byte *palette = getResourceAddress(rtCostume, first + 10);
	if (!palette || limitOf(palette) - palette < 18)
		error("NES costume set %d: its palette is missing", n);
	for (int i = 0; i < 16; i++) {
		byte c = palette[2 + i];
		// 0x00 and 0x1D trade places here as in decodeNESRoom(), so both halves of _nesPalette use
		// the same colour numbers.
		if (c == 0x1D)
			c = 0x00;
		else if (c == 0x00)
			c = 0x1D;
		_nesPalette[1][i] = c;
	}
}

void Gdi::decodeNESRoom(const byte *room) {
	const byte *end = limitOf(room);
	const char *what = "NES room";
	const int width = roomWord(room, end, 4, what);
	// Two empty columns on each side must fit the 64 of a tile row.
	if (width > 60)
		error("NES room %d is %d tiles wide; 60 fit", _vm->_roomResource, width);
	_vm->_nesFirstStrip = width < 32 ? (32 - width) / 2 : 0;

	const uint16 gfxOff = roomWord(room, end, 10, what);
	const uint16 attrOff = roomWord(room, end, 12, what);
	const uint16 maskOff = roomWord(room, end, 14, what);
	if (gfxOff + 17 > end - room || attrOff >= end - room || maskOff >= end - room)
		error("NES room %d: a table lies past its end", _vm->_roomResource);

	const byte *gfx = room + gfxOff;
	const int set = gfx[0];
	if (set >= 40)
		error("NES room %d uses tile set %d; the cartridge has 40", _vm->_roomResource, set);
	const byte *tiles = _vm->getResourceAddress(rtCostume, 37 + set);
	if (!tiles)
		error("NES room %d: tile set %d is missing", _vm->_roomResource, set);
	const int base = _vm->_nesBaseTiles * 16;
	unpackNESTiles(tiles, limitOf(tiles), _vm->_nesPatternTable[1] + base, (int)sizeof(_vm->_nesPatternTable[1]) - base);

	for (int i = 0; i < 16; i++) {
		byte c = gfx[1 + i];
		// The order of the tests matters: 0x0D turns into 0x1D first and so ends as 0x00.
		if (c == 0x0D)
			c = 0x1D;
		if (c == 0x1D)
			c = 0x00;
		else if (c == 0x00)
			c = 0x1D;
		_vm->_nesPalette[0][i] = c;
	}

	NesUnpacker tileData(gfx + 17, end, "NES room tiles");
	memset(_nesTiles, 0, sizeof(_nesTiles));
	// The stream runs row by row. The two columns on the left stay 0, so room column x sits at x +
	// 2, where drawStripNES() looks for it.
	for (int y = 0; y < 16; y++)
		for (int x = 0; x < width; x++)
			_nesTiles[y][x + 2] = tileData.next();
	// Objects are later written into the copies, while the room's own tables stay as decoded.
	// _drawingObject chooses between them when drawing.
	memcpy(_nesObjectTiles, _nesTiles, sizeof(_nesTiles));

	NesUnpacker attrData(room + attrOff, end, "NES room attributes");
	// At width 28 the index jumps from 8 to 16, from 24 to 32 and from 40 to 48, so 32 bytes are
	// read instead of 64.
	for (int i = 0; i < 64;) {
		_nesAttributes[i++] = attrData.next();
		// A 28-tile room has attributes for half of each row pair.
		if (width == 28 && (i & 7) == 0)
			i += 8;
	}
	memcpy(_nesObjectAttributes, _nesAttributes, sizeof(_nesAttributes));

	memset(_nesMasks, 0, sizeof(_nesMasks));
	const byte *mask = room + maskOff;
	const int count = mask[0];
	_nesHasMasks = count != 0;
	if (_nesHasMasks) {
		if (count != 1)
			debug(0, "NES room %i has irregular mask count %i!", _vm->_currentRoom, count);
		if (end - mask < 2)
			error("NES room %d: its masks are cut short", _vm->_roomResource);
		// A mask row has one bit per strip. Bytes beyond the eighth are read and dropped to keep
		// the following rows aligned.
		const int maskWidth = mask[1];
		NesUnpacker maskData(mask + 2, end, "NES room masks");
		for (int y = 0; y < 16; y++)
			for (int x = 0; x < maskWidth; x++) {
				const byte v = maskData.next();
				if (x < 8)
					_nesMasks[y][x] = v;
			}
	}
	memcpy(_nesObjectMasks, _nesMasks, sizeof(_nesMasks));
}

// Writes an object's tiles, palettes and masks over the object copies of the room's tables, for
// drawStripNES() and drawMaskNES() to read. x counts tiles, while y, width and height are pixels.
// The three parts share one stream, so a cell outside the tables is still read and just not
// stored.
void Gdi::prepareNESObject(const byte *image, int x, int y, int width, int height) {
	if (!_drawingObject)
		return;
	_nesObjectLeft = x;
	NesUnpacker in(image, limitOf(image), "NES object image");
	const int top = y / 8, rows = height / 8, columns = width / 8;
	for (int row = top; row < top + rows; row++)
		for (int k = 0; k < columns; k++) {
			const byte tile = in.next();
			const int col = x + 2 + k;
			if (row >= 0 && row < 16 && col >= 0 && col < 64)
				_nesObjectTiles[row][col] = tile;
		}

	// A 2-bit palette per 2 x 2 tiles, four to a byte, low bits first.
	for (int row = top; row < top + rows; row += 2) {
		byte bits = 0;
		for (int k = 0; k < (columns + 1) / 2; k++) {
			if ((k & 3) == 0)
				bits = in.next();
			const int value = (bits >> (2 * (k & 3))) & 3;
			const int col = x + 2 + 2 * k;
			if (row < 0 || row >= 16 || col < 0 || col >= 64)
				continue;
			// Four by four tiles share a byte, two bits for each 2 x 2 block. For row 6, column
			// 10, idx is 16 + 2 = 18 and shift is 4 + 2 = 6. drawStripNES() uses the same formula,
			// so the two must change together.
			const int idx = ((row << 2) & 0x30) | ((col >> 2) & 15);
			const int shift = ((row & 2) << 1) | (col & 2);
			_nesObjectAttributes[idx] = (byte)((_nesObjectAttributes[idx] & ~(3 << shift)) | (value << shift));
		}
	}

	if (!_nesHasMasks)
		return;
	// start and maskWidth count mask bytes of eight strips. An object may begin or end inside a
	// byte, so the keep values say which room bits survive in its outer bytes; inner bytes are
	// replaced. At a width of 1 leftKeep alone applies.
	const int start = in.next(), maskWidth = in.next();
	const byte leftKeep = in.next(), rightKeep = in.next();
	for (int row = top; row < top + rows; row++)
		for (int i = 0; i < maskWidth; i++) {
			const byte v = in.next();
			const int col = start + i;
			if (row < 0 || row >= 16 || col >= 8)
				continue;
			byte &m = _nesObjectMasks[row][col];
			if (i == 0)
				m = (byte)((m & leftKeep) | v);
			else if (i == maskWidth - 1)
				m = (byte)((m & rightKeep) | v);
			else
				m = v;
		}
}

void Gdi::drawStripNES(byte *dst, int dstPitch, int stripnr, int top, int height) {
	const int x = stripnr + 2;
	if (x > 63 || x < 0) {
		debug(0, "NES tried to render invalid strip %i", stripnr);
		return;
	}
	const byte(*tiles)[64] = _drawingObject ? _nesObjectTiles : _nesTiles;
	const byte *attributes = _drawingObject ? _nesObjectAttributes : _nesAttributes;
	const byte *patterns = _vm->_nesPatternTable[1];
	const byte *palette = _vm->_nesPalette[0];
	int line = 0;
	const int fit = linesThatFit(dst, dstPitch, height);
	for (int y = top / 8; y < top / 8 + height / 8 && y < 16 && line < fit; y++) {
		const int p = (attributes[((y << 2) & 0x30) | ((x >> 2) & 15)] >> (((y & 2) << 1) | (x & 2))) & 3;
		const byte *tile = patterns + tiles[y][x] * 16;
		for (int i = 0; i < 8 && line < fit; i++, line++, dst += dstPitch) {
			// A tile is two bit planes of 8 bytes. With both bits set and p at 2, the palette
			// index is 1 + 2 + 8 = 11. The mask gets a bit wherever the two plane bits are not
			// both 0.
			const byte c0 = tile[i], c1 = tile[i + 8];
			for (int j = 0; j < 8; j++)
				dst[j] = palette[((c0 >> (7 - j)) & 1) | (((c1 >> (7 - j)) & 1) << 1) | (p << 2)];
			byte *m = maskByte(*this, stripnr, top + line);
			if (m)
				*m = c0 | c1;
		}
	}
}

// Works on the mask drawStripNES() has written and so must come after it: a strip whose bit is set
// keeps the picture's shape, the others are cleared, as are all strips of a room without masks.
// The two empty tile columns don't count here: strip 10 is bit 2 of byte 1.
void Gdi::drawMaskNES(int stripnr, int top, int height) {
	const int x = stripnr;
	if (x > 63 || x < 0) {
		debug(0, "NES tried to mask invalid strip %i", stripnr);
		return;
	}
	const byte(*masks)[8] = _drawingObject ? _nesObjectMasks : _nesMasks;
	int line = 0;
	for (int y = top / 8; y < top / 8 + height / 8 && y < 16; y++) {
		const bool keep = _nesHasMasks && (masks[y][x >> 3] & (1 << (x & 7)));
		for (int i = 0; i < 8; i++, line++) {
			byte *m = maskByte(*this, stripnr, top + line);
			if (m && !keep)
				*m = 0;
		}
	}
}

// ---- version 2 ----

void freeStripTable(StripTable *table) {
	free(table);
}

// Walks both streams once without drawing and records their state at the start of each strip, so
// that drawStripsV2() can begin there. A table passed in is refilled; with null a new one is made,
// which the caller owns and gives to freeStripTable().
StripTable *Gdi::generateStripTable(const byte *src, int width, int height, StripTable *table) {
	if (width < 0 || height < 0 || width / 8 > kV2MaxStrips || height > kV2MaxHeight)
		error("Version 2 room of %d x %d pixels: at most %d x %d can be drawn", width, height, kV2MaxStrips * 8,
		      kV2MaxHeight);
	// A table made here is freed again should a damaged stream end the decoding.
	std::unique_ptr<StripTable, void (*)(StripTable *)> fresh(nullptr, freeStripTable);
	if (!table) {
		table = (StripTable *)calloc(1, sizeof(StripTable));
		if (!table)
			error("Out of memory while allocating %d", (int)sizeof(StripTable));
		fresh.reset(table);
	}
	table->colorStrips = table->maskStrips = 0;
	if (width < 8 || height == 0) {
		fresh.release();
		return table;
	}

	DataCursor in(src, limitOf(src), "Version 2 room image");
	int run = 1, color = 0;
	byte lineColors[kV2MaxHeight] = {};
	for (int x = 0; x < width; x++) {
		if ((x % 8) == 0) {
			// Saved before the strip's first --run, the point where drawStripsV2() resumes. The
			// run is one more than the pixels it still covers: a run of 3 begun on a strip's last
			// line is stored as 3 with two pixels to go, and colorOffset already points at the
			// next command.
			table->colorRun[x / 8] = run;
			table->colorValue[x / 8] = color;
			table->colorOffset[x / 8] = in.offset();
			memcpy(table->lineColors[x / 8], lineColors, sizeof(lineColors));
			table->colorStrips = x / 8 + 1;
		}
		for (int y = 0; y < height; y++) {
			if (--run == 0)
				v2Command(in, run, color);
			if (!(color & 0x80))
				lineColors[y] = color & 15;
		}
	}

	// The mask stream starts where the colour stream ends, which is why the loop above has to
	// decode the full width first.
	int x = 0, lines = height, stripsLeft = width / 8;
	for (;;) {
		int count = in.next();
		const int runFlag = count & 0x80;
		int32 valueOffset = 0;
		if (runFlag) {
			count &= 0x7F;
			valueOffset = in.offset();
			in.next();
		}
		// A count of 0 never ends by itself: the run lasts until the last strip is complete.
		do {
			if (!runFlag) {
				valueOffset = in.offset();
				in.next();
			}
			if (lines == height) {
				table->maskOffset[x] = valueOffset;
				// The rest of the run is stored with its flag. At 16 lines a run of 20 (0x94)
				// covers strip 0 and leaves 4, so strip 1 gets 0x84 and the offset of the same
				// value byte. For literals the offset is the strip's first byte.
				table->maskRun[x] = count | runFlag;
				table->maskStrips = x + 1;
			}
			if (--lines == 0) {
				if (--stripsLeft == 0) {
					fresh.release();
					return table;
				}
				x++;
				lines = height;
			}
		} while (count == 0 || --count != 0);
	}
}

void Gdi::drawStripsV2(const byte *image, VirtScreen *vs, int x, int y, int width, int height, int stripnr,
                       int numstrip) {
	if (height > kV2MaxHeight)
		error("Version 2 image of %d lines: at most %d can be drawn", height, kV2MaxHeight);
	const StripTable *table = _drawingObject ? nullptr : _v2Strips;
	if (stripnr < 0 || numstrip <= 0 || height <= 0 || width <= 0 || x < 0 || y < 0)
		return;
	if (table && (stripnr >= table->colorStrips || stripnr >= table->maskStrips))
		return;
	const int left = 8 * stripnr;
	const int right = MIN(left + 8 * numstrip, width);

	// Only the lines and columns inside the band's buffer are written.
	byte *buffer = vs->doubleBuffered ? vs->backPixels : (byte *)vs->pixels;
	const int64 bufferSize = ResourceManager::blockSize((byte *)vs->pixels);
	const int lines = MIN(height, (int)vs->h - y);
	if (!buffer || lines <= 0)
		return;
	const int64 origin = (int64)y * vs->pitch + 8 * x;
	int writable = right - left;
	// The last line must end inside the buffer too, so the space behind its start bounds the
	// width. The result may be negative: then no pixel is written, and decoding still goes on to
	// the mask.
	writable = (int)MIN<int64>(writable, bufferSize - origin - (int64)(lines - 1) * vs->pitch);
	writable = MIN(writable, (int)vs->pitch - 8 * x);
	byte *dst = buffer + origin;

	DataCursor in(image, limitOf(image), "Version 2 image");
	int run = 1, color = 0, column = 0, last = width;
	// Repeat runs draw the colour their line set last, in the room's colour numbers.
	byte lineColors[kV2MaxHeight] = {};
	if (table) {
		memcpy(lineColors, table->lineColors[stripnr], sizeof(lineColors));
		in.seek(table->colorOffset[stripnr]);
		run = table->colorRun[stripnr];
		color = table->colorValue[stripnr];
		column = left;
		last = right;
	}

	// Without a table, columns left of stripnr have a negative out: they are decoded for their
	// effect on run, color and lineColors but not written. Decoding then goes on to width, past
	// the wanted strips, to reach the mask stream.
	for (; column < last; column++) {
		const int out = column - left;
		for (int line = 0; line < height; line++) {
			if (--run == 0)
				v2Command(in, run, color);
			if (!(color & 0x80))
				lineColors[line] = color & 15;
			if (out >= 0 && out < writable && line < lines)
				dst[(size_t)line * vs->pitch + out] = _colorMap[lineColors[line]];
		}
	}

	// The mask stream: bytes fill one strip's lines from the top, then the next strip.
	int strip = 0, count = 0, runFlag = 0;
	bool pending = false;
	if (table) {
		in.seek(table->maskOffset[stripnr]);
		strip = stripnr;
		count = table->maskRun[stripnr] & 0x7F;
		runFlag = table->maskRun[stripnr] & 0x80;
		// count and runFlag come from the table here, so the first pass must not read a command
		// byte. A repeat run still fetches its value, which is what maskOffset points at.
		pending = true;
	}
	const int lastStrip = stripnr + numstrip;
	byte value = 0;
	int line = 0;
	for (;;) {
		if (!pending) {
			count = in.next();
			runFlag = count & 0x80;
			if (runFlag) {
				count &= 0x7F;
				value = in.next();
			}
		} else if (runFlag) {
			value = in.next();
		}
		pending = false;
		do {
			if (!runFlag)
				value = in.next();
			if (strip >= stripnr && line < lines) {
				byte *m = maskByte(*this, x + strip - stripnr, y + line);
				if (m)
					*m = value;
			}
			if (++line == height) {
				line = 0;
				// This is the way out for a count of 0 as well, which the loop condition alone
				// would let run on.
				if (++strip >= lastStrip || strip >= width / 8)
					return;
			}
		} while (count == 0 || --count != 0);
	}
}

} // End of namespace Scumm
