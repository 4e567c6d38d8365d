// Room and object images: strip directories, z-planes, drawing strip by strip into a band,
// HE backgrounds, and copying the clean background back.
#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/scumm_he.h"
#include "scumm/wiz_he.h"

#include <cassert>
#include <cstring>
#include <vector>

namespace Scumm {

namespace {

// The data of an image: where a read of n bytes at p still lies inside it.
struct ImageBounds {
	// start is the first byte of the data, end the one just past the last.
	const byte *start;
	const byte *end;
	// p <= end is tested before the subtraction, so the difference cannot be negative and turn
	// into a huge size_t. For 10 bytes and p at start + 8, n = 2 holds and n = 3 does not.
	bool holds(const byte *p, size_t n) const { return p >= start && p <= end && (size_t)(end - p) >= n; }
};

// Where searchLimit gives no end, one 0x7FFFFFF bytes on is used, so that callers need no separate
// case for it.
ImageBounds boundsOf(const byte *image) {
	const byte *end = searchLimit(image);
	// Memory of the caller's own is trusted to be large enough.
	return ImageBounds{image, end ? end : image + 0x7FFFFFF};
}

} // End of anonymous namespace

// The strip count and the planes start at 0. resetStripCount has to run before initBGBuffers,
// which sizes the planes by the count, and both before anything is drawn.
Gdi::Gdi(ScummEngine *vm)
    : _vm(vm), _numZBuffer(0), _numStrips(0), _colorOffset(0), _colorMap(vm->_roomColorMap), _keyColor(0),
      _paletteBits(0), _paletteMask(0), _columnRewind(0), _zPlanesOff(false), _drawingObject(false),
      _v2Strips(nullptr), _leftmostStrip(true), _zPlaneHeight(0) {
	memset(_planeOffsets, 0, sizeof(_planeOffsets));
}

Gdi::~Gdi() {
	freeStripTable(_v2Strips);
}

// A 320 pixel wide screen has 40 strips. From version 7 on there is one more, because a window
// that starts inside a strip touches 41 of them.
void Gdi::resetStripCount() {
	_numStrips = _vm->_screenWidth / 8 + (_vm->_version >= 7 ? 1 : 0);
}

// Prepares what the strip drawing of the old versions needs: version 1 decodes the room
// beforehand, version 2 builds a table of its strips, handing in the previous table. Later
// versions read their strip directory while drawing, so here they take over just the key colour.
void Gdi::roomChanged(byte *room, uint32 imageOffset, byte keyColor) {
	if (_vm->_version == 1) {
		if (_vm->_gamePlatform == Common::kPlatformNES)
			decodeNESRoom(room);
		else
			unpackC64Room(room);
	} else if (_vm->_version == 2) {
		_v2Strips = generateStripTable(room + imageOffset, _vm->_roomWidth, _vm->_roomHeight, _v2Strips);
	}
	_keyColor = keyColor;
}

// x counts strips and y lines; a plane has one byte for 8 pixels of a line. With 40 strips, x = 3
// and y = 2 give byte 83 of plane z. Nothing is range-checked, so callers keep x, y and z within
// the planes; the result is null while there is no plane buffer.
byte *Gdi::getMaskBuffer(int x, int y, int z) {
	byte *planes = _vm->getResourceAddress(rtBuffer, 9);
	if (!planes)
		return nullptr;
	return planes + _planeOffsets[z] + y * _numStrips + x;
}

// Here x is a pixel column of the window: 20 with a scroll of 16 is room pixel 36, strip 4.
byte *ScummEngine::maskBufferAt(int x, int y, int z) {
	return gdi.getMaskBuffer((x + _virtScreens[kMainVirtScreen].scrollX) / 8, y, z);
}

// Counts the z-planes of the current room and makes one buffer, resource 9, that holds them one
// after the other. Plane 0 is included in the count.
void ScummEngine::initBGBuffers(int height) {
	if (_version >= 7)
		initVirtScreen(kMainVirtScreen, _virtScreens[kMainVirtScreen].topLine, _screenWidth, height, true, true);

	const byte *room = getResourceAddress(_heversion >= 70 ? rtRoomImage : rtRoom, _roomResource);
	if (!room)
		error("Room %d: data not found (initBGBuffers)", _roomResource);
	const ImageBounds bounds = boundsOf(room);

	int planes = 1;
	if (_version <= 3) {
		planes = 2;
	} else if (_gameFeatures & GF_SMALL_BLOCK_HEADER) {
		// The first offset leads over the strip directory, and each plane then starts with its own
		// length, 0 ending the chain. A directory with two planes behind it counts 1, 2, 3 and
		// stops at the 0. The count ends at 4.
		const byte *ptr = findResourceData(makeTag('S', 'M', 'A', 'P'), room);
		planes = 0;
		if (ptr && bounds.holds(ptr, 4)) {
			uint32 off = (_gameFeatures & GF_16_COLOURS) ? READ_LE_UINT16(ptr) : READ_LE_UINT32(ptr);
			while (off && planes < 4) {
				planes++;
				ptr += off;
				if (!bounds.holds(ptr, 2))
					break;
				off = READ_LE_UINT16(ptr);
			}
		}
	} else if (_version == 8) {
		const byte *rmhd = findResource(makeTag('R', 'M', 'H', 'D'), room);
		if (!rmhd || !bounds.holds(rmhd, 28))
			error("Room %d: no room header", _roomResource);
		const uint32 count = READ_LE_UINT32(rmhd + 24);
		// A count of 8 or more becomes 9, which the range check below refuses; a huge value is
		// thus never converted to int.
		planes = count > 8 ? 9 : (int)count + 1;
	} else {
		const byte *image = room;
		if (_heversion < 70)
			image = findResource(makeTag('R', 'M', 'I', 'M'), room);
		const byte *rmih = image ? findResource(makeTag('R', 'M', 'I', 'H'), image) : nullptr;
		if (!rmih || !bounds.holds(rmih, 10))
			error("Room %d: no room image header", _roomResource);
		// The 16-bit count follows the 8 bytes of tag and size and leaves plane 0 out, hence the +
		// 1.
		planes = READ_LE_UINT16(rmih + 8) + 1;
	}

	// _planeOffsets is filled for 8 planes, so no more can be addressed.
	if (planes < 1 || planes > 8)
		error("Room %d has %d z-planes; 1 to 8 are possible", _roomResource, planes);
	gdi._numZBuffer = planes;

	// Planes are a few lines taller than the band. For a height of 144 before version 7 that is
	// 148 lines, and with 40 strips 5920 bytes a plane.
	gdi._zPlaneHeight = height + (_version >= 7 ? 10 : 4);
	const uint32 planeSize = (uint32)gdi._numStrips * gdi._zPlaneHeight;
	byte *buffer = res.createResource(rtBuffer, 9, planeSize * planes);
	memset(buffer, 0, planeSize * planes);
	// Numbers past the last plane are given the last plane's offset. With 2 planes, z = 5 leads to
	// plane 1 and not outside the buffer.
	for (int i = 0; i < 8; i++)
		gdi._planeOffsets[i] = planeSize * MIN(i, planes - 1);
}

// Fills list[0] with the colour data and list[i] with the data of plane i, null where the image
// has none, and returns the number of planes. The early returns leave later entries as they were,
// so callers pass a zeroed list of 9.
int Gdi::getZPlanes(const byte *image, const byte **list, bool bmapImage) const {
	const ImageBounds bounds = boundsOf(image);
	const uint32 features = _vm->_gameFeatures;
	if ((features & GF_SMALL_BLOCK_HEADER) || _vm->_version == 8)
		list[0] = image;
	else if (bmapImage)
		list[0] = _vm->findResource(makeTag('B', 'M', 'A', 'P'), image);
	else
		list[0] = _vm->findResource(makeTag('S', 'M', 'A', 'P'), image);

	// With planes switched off the callers' loops over the result do not run.
	if (_zPlanesOff)
		return 0;
	const int numzbuf = _numZBuffer;
	if (numzbuf <= 1 || _vm->_version <= 2)
		return numzbuf;
	assert(numzbuf <= 9);

	// Cleared first, so that leaving early on data that ends too soon still gives null for the
	// rest.
	for (int i = 1; i < numzbuf; i++)
		list[i] = nullptr;

	if (features & GF_SMALL_BLOCK_HEADER) {
		// The planes are chained behind the strip directory, each starting with its length.
		const byte *p = image;
		if (!bounds.holds(p, 4))
			return numzbuf;
		// The directory starts with its own length, which leads to plane 1.
		p += (features & GF_16_COLOURS) ? READ_LE_UINT16(p) : READ_LE_UINT32(p);
		for (int i = 1; i < numzbuf; i++) {
			if (!bounds.holds(p, 4))
				break;
			// In this format a leading 0 stands for a missing plane. The step below is then 0 too,
			// so the planes after it come out as null as well.
			list[i] = ((features & GF_V3_256_COLOURS) && READ_LE_UINT32(p) == 0) ? nullptr : p;
			p += READ_LE_UINT16(p);
		}
	} else if (_vm->_version == 8) {
		if (!bounds.holds(image, 16))
			return numzbuf;
		// The size at image + 12 leads over the strip data to the plane table. Its first 8 bytes
		// are skipped: the entry of plane 1 is at z + 8.
		const byte *z = image + 24 + READ_BE_UINT32(image + 12);
		for (int i = 1; i < numzbuf; i++) {
			const byte *entry = z + 4 + 4 * i;
			if (!bounds.holds(entry, 4))
				break;
			// The offset is a signed 32-bit step from 16 bytes past the directory, as the
			// data's 32-bit pointers added it: a plane right behind the table lies before that.
			const int64 at = (int64)(z - image) + (int32)READ_LE_UINT32(entry) + 16;
			// With the table at 1000 and a single plane right behind its 12 bytes, the entry is -4
			// and at becomes 1000 - 4 + 16 = 1012. The 64-bit sum lets a negative result be
			// refused; the plane's first 8 bytes must lie inside the image too.
			const int64 size = bounds.end - image;
			list[i] = at >= 0 && at + 8 <= size ? image + at : nullptr;
		}
	} else {
		static const char *const kPlaneTags[] = {"ZP01", "ZP02", "ZP03", "ZP04"};
		// There are four tags, so planes from 5 on keep the null set above.
		for (int i = 1; i < numzbuf && i <= 4; i++) {
			const char *t = kPlaneTags[i - 1];
			list[i] = _vm->findResource(makeTag(t[0], t[1], t[2], t[3]), image);
		}
	}
	return numzbuf;
}

namespace {

// Where strip n's data lies in its directory; false when the directory has no such strip.
bool stripOffset(const ScummEngine &vm, const byte *smap, const ImageBounds &bounds, int n, uint32 &offset,
                 uint32 &length) {
	if (n < 0)
		return false;
	// Three layouts: 16-bit length and offsets, 32-bit ones, and a block with an 8-byte header
	// whose size is big-endian while its offsets are little-endian. The entry of strip 3 is at
	// byte 8, 16 or 20. Offsets count from the start of the directory.
	const uint32 features = vm._gameFeatures;
	if (features & GF_16_COLOURS) {
		if (!bounds.holds(smap, 2))
			return false;
		length = READ_LE_UINT16(smap);
		// The entry must begin before the directory's stated length: with 82, strip 39 at byte 80
		// is accepted and strip 40 is not. The offset read from it is left for the caller to
		// compare with the length.
		if ((uint32)(2 * n + 2) >= length || !bounds.holds(smap + 2 + 2 * n, 2))
			return false;
		offset = READ_LE_UINT16(smap + 2 + 2 * n);
	} else if (features & GF_SMALL_BLOCK_HEADER) {
		if (!bounds.holds(smap, 4))
			return false;
		length = READ_LE_UINT32(smap);
		if ((uint32)(4 * n + 4) >= length || !bounds.holds(smap + 4 + 4 * n, 4))
			return false;
		offset = READ_LE_UINT32(smap + 4 + 4 * n);
	} else {
		if (!bounds.holds(smap, 8))
			return false;
		length = READ_BE_UINT32(smap + 4);
		if ((uint32)(4 * n + 8) >= length || !bounds.holds(smap + 8 + 4 * n, 4))
			return false;
		offset = READ_LE_UINT32(smap + 8 + 4 * n);
	}
	return true;
}

// The mask offset of strip n in a plane directory, 0 when it has none.
uint32 maskOffset(const ScummEngine &vm, const byte *plane, const ImageBounds &bounds, int n) {
	// The order of the tests matters, since a game can have several of these flags:
	// GF_V3_256_COLOURS goes together with GF_SMALL_BLOCK_HEADER and needs its 4-byte start, so it
	// is asked first.
	const uint32 features = vm._gameFeatures;
	const byte *entry;
	int size = 2;
	if (vm._version == 8) {
		entry = plane + 8 + 4 * n;
		size = 4;
	} else if (features & GF_OLD_BUNDLE) {
		entry = plane + 2 * n;
	} else if (features & GF_V3_256_COLOURS) {
		entry = plane + 4 + 2 * n;
	} else if (features & (GF_16_COLOURS | GF_SMALL_BLOCK_HEADER)) {
		entry = plane + 2 + 2 * n;
	} else {
		entry = plane + 8 + 2 * n;
	}
	// An entry outside the image counts as a strip without a mask.
	if (!bounds.holds(entry, size))
		return 0;
	return size == 4 ? READ_LE_UINT32(entry) : READ_LE_UINT16(entry);
}

} // End of anonymous namespace

// Draws numstrip strips of the image, from stripnr on, at room strip x and line y; shift moves
// them right by 0 to 7 pixels. Each strip is clipped, marked dirty, decoded, copied to the front
// buffer if there are two, and then has its masks written to the z-planes.
void Gdi::drawBitmap(const byte *image, VirtScreen *vs, int x, int y, int width, int height, int stripnr,
                     int numstrip, byte flag, int shift) {
	assert(image);
	assert(height > 0);
	assert(shift >= 0 && shift < 8);
	const ImageBounds bounds = boundsOf(image);
	const bool lightOn = _vm->screenLightOn();
	_drawingObject = (flag & kDrawObjectImage) != 0;
	const int version = _vm->_version;

	// The version 1 strip functions get no image pointer: they draw from what is unpacked here or,
	// for a C64 background, by roomChanged.
	if (version == 1) {
		if (_vm->_gamePlatform == Common::kPlatformNES)
			prepareNESObject(image, x, y, width, height);
		else if (_drawingObject)
			unpackC64Object(image, width, height);
	}

	const byte *smap;
	if (_vm->_gameFeatures & GF_SMALL_BLOCK_HEADER)
		smap = image;
	else if (version == 8)
		smap = image + 24;
	else
		smap = _vm->findResource(makeTag('S', 'M', 'A', 'P'), image);
	if (!smap)
		error("drawBitmap: the image has no strip directory");

	// Zeroed because getZPlanes may return before it has set every entry.
	const byte *zplaneList[9] = {};
	const int numzbuf = getZPlanes(image, zplaneList, false);
	const byte *tmsk = nullptr;
	if (_vm->_heversion >= 72)
		tmsk = _vm->findResource(makeTag('T', 'M', 'S', 'K'), image);

	if (y + height > vs->h)
		warning("Gdi::drawBitmap, strip drawn to %d below window bottom %d", y + height, vs->h);

	// A pointer that has gone down height lines gets to the top of the next column by subtracting
	// this: for pitch 320 and height 100, 32000 down and 31999 back is one pixel to the right.
	_columnRewind = height * vs->pitch - 1;
	// Version 2 is decoded here in one go, before the clipping. The loop below still marks its
	// strips dirty and copies them to the front.
	if (version == 2)
		drawStripsV2(image, vs, x, y, width, height, stripnr, numstrip);

	// Strips left of the window are skipped. For x = 2 and a scroll of 40 pixels, sx is -3: three
	// strips fewer, starting three further into the image, at x = 5.
	int sx = x - vs->scrollX / 8;
	if (sx < 0) {
		numstrip -= -sx;
		stripnr += -sx;
		x = vs->scrollX / 8;
		sx = 0;
	}
	// The strip count is cut to what is left of the room (or of the band, if wider), to the
	// request and to the screen strips right of sx. A result of 0 or less draws nothing.
	int limit = MAX(_vm->_roomWidth, (int)vs->w) / 8 - x;
	limit = MIN(limit, numstrip);
	limit = MIN(limit, _numStrips - sx);

	// Where the band's buffers end, and how many lines of a strip fit below y.
	const uint32 bufferSize = ResourceManager::blockSize((byte *)vs->pixels);
	const int visibleLines = MIN(height, (int)vs->h - y);
	std::vector<byte> scratch;

	for (int k = 0; k < limit; k++, stripnr++, sx++, x++) {
		if (y < 0 || visibleLines <= 0 || sx >= kVirtScreenStrips)
			break;
		// The end of the last visible line must lie inside the buffer; the test is done in 64 bits
		// so that the sum cannot wrap.
		const uint32 dstOffset = (uint32)y * vs->pitch + 8 * x + shift;
		if ((uint64)dstOffset + (uint64)(visibleLines - 1) * vs->pitch + 8 > bufferSize)
			break;

		// The screen strips the strip's columns land on: with the window between strip edges
		// (a camera that scrolls by pixels) it straddles two of them.
		const int screenLeft = 8 * x + shift - vs->scrollX;
		// A strip at screen pixel 12 covers 12 to 19 and marks strips 1 and 2; one at -4 marks
		// strip 0 alone.
		for (int s = MAX(screenLeft, 0) / 8; s <= (screenLeft + 7) / 8 && s < kVirtScreenStrips; s++) {
			// The range is only widened, so that changes marked earlier are kept.
			vs->dirtyTop[s] = (uint16)MIN<int>(vs->dirtyTop[s], y);
			vs->dirtyBottom[s] = (uint16)MAX<int>(vs->dirtyBottom[s], y + visibleLines);
		}

		byte *dst = (vs->doubleBuffered ? vs->backPixels : (byte *)vs->pixels) + dstOffset;
		bool transparentStrip = false;
		// The strip at x = 0 has no pixels of the room to its left.
		_leftmostStrip = x == 0;

		if (version == 1) {
			if (_vm->_gamePlatform == Common::kPlatformNES)
				drawStripNES(dst, vs->pitch, x, y, height);
			else if (_drawingObject)
				drawStripC64Object(dst, vs->pitch, stripnr, width, height);
			else
				drawStripC64Background(dst, vs->pitch, stripnr, height);
		} else if (version >= 3) {
			uint32 offset = 0, length = 0;
			if (!stripOffset(*_vm, smap, bounds, stripnr, offset, length) || offset >= length)
				error("drawBitmap: Trying to draw a non-existant strip");
			const byte *data = smap + offset;
			if (visibleLines == height) {
				transparentStrip = decompressBitmap(dst, vs->pitch, data, height, bounds.end);
			} else {
				// A strip reaching below the band decodes whole elsewhere and its visible
				// lines are copied. Column 0 holds the left neighbour that some codecs repeat.
				const int pitch = 9;
				// The lines already in the band are put in first, so pixels that the codec leaves
				// out come back unchanged.
				scratch.assign((size_t)pitch * height, 0);
				for (int line = 0; line < visibleLines; line++) {
					if (_leftmostStrip)
						memcpy(&scratch[pitch * line + 1], dst + line * vs->pitch, 8);
					else
						memcpy(&scratch[pitch * line], dst + line * vs->pitch - 1, 9);
				}
				// The codecs step by _columnRewind, which has to match the pitch of 9 while they
				// write to scratch. It is put back for the strips that follow.
				const int rewind = _columnRewind;
				_columnRewind = height * pitch - 1;
				transparentStrip = decompressBitmap(scratch.data() + 1, pitch, data, height, bounds.end);
				_columnRewind = rewind;
				for (int line = 0; line < visibleLines; line++)
					memcpy(dst + line * vs->pitch, &scratch[pitch * line + 1], 8);
			}
		}

		// In the dark the front is cleared while the back buffer keeps the picture, so
		// resetBackground can bring it back once the light is on.
		if (vs->doubleBuffered) {
			byte *front = (byte *)vs->pixels + dstOffset;
			if (lightOn)
				copyStrip8(front, vs->pitch, dst, visibleLines);
			else
				clearStrip8(front, vs->pitch, visibleLines);
		}

		// For these versions kDrawMaskOr applies whatever the strip's codec reported.
		if (version == 8 || _vm->_heversion >= 60)
			transparentStrip = true;

		if (version <= 2) {
			if (version == 1) {
				if (_vm->_gamePlatform == Common::kPlatformNES)
					drawMaskNES(x, y, height);
				else
					drawMaskC64(x, y, height, stripnr);
			}
			continue;
		}
		if (_zPlanesOff)
			continue;

		// The mask lines that fit the plane buffer: byte x + (y + line) * strips of a plane.
		const int planeBytes = _numStrips * _zPlaneHeight;
		const int lines = MIN(height, (planeBytes - 1 - x) / MAX(_numStrips, 1) - y + 1);
		if (lines <= 0 || x >= planeBytes || !_vm->getResourceAddress(rtBuffer, 9))
			continue;

		// The mask of plane 1 is written to all planes, plane 0 included. A strip without a mask
		// leaves them as they are.
		if ((flag & kDrawMaskAllPlanes) && numzbuf > 1 && zplaneList[1]) {
			const uint32 off = maskOffset(*_vm, zplaneList[1], bounds, stripnr);
			for (int i = 0; i < numzbuf; i++) {
				byte *mask = getMaskBuffer(x, y, i);
				if (!off)
					continue;
				if (transparentStrip && (flag & kDrawMaskOr))
					decodeMaskStripOr(mask, zplaneList[1] + off, lines, bounds.end);
				else
					decodeMaskStrip(mask, zplaneList[1] + off, lines, bounds.end);
			}
			continue;
		}
		// Normally plane i gets its own mask. Entry 0 is the colour data, so the loop starts at 1.
		for (int i = 1; i < numzbuf; i++) {
			if (!zplaneList[i])
				continue;
			const uint32 off = maskOffset(*_vm, zplaneList[i], bounds, stripnr);
			byte *mask = getMaskBuffer(x, y, i);
			if (off) {
				const byte *maskData = zplaneList[i] + off;
				// An image with a TMSK block is decoded through it, and kDrawMaskOr is then not
				// looked at.
				if (tmsk) {
					const uint32 tmskOff = maskOffset(*_vm, tmsk, bounds, stripnr);
					decodeMaskStripTmsk(mask, tmsk + tmskOff, maskData, lines, bounds.end, bounds.end);
				} else if (transparentStrip && (flag & kDrawMaskOr)) {
					decodeMaskStripOr(mask, maskData, lines, bounds.end);
				} else {
					decodeMaskStrip(mask, maskData, lines, bounds.end);
				}
			} else if (!(transparentStrip && (flag & kDrawMaskOr))) {
				// No mask means nothing in front here, so the strip's byte is cleared on each
				// line. When masks are being added with kDrawMaskOr the old ones have to stay, and
				// this is skipped.
				for (int line = 0; line < lines; line++)
					mask[line * _numStrips] = 0;
			}
		}
	}
}

// Draws a whole background at once into the back buffer, copies the window to the front and then
// writes the masks strip by strip.
void Gdi::drawBMAPBg(const byte *image, VirtScreen *vs) {
	const ImageBounds bounds = boundsOf(image);
	const byte *bmap = _vm->findResourceData(makeTag('B', 'M', 'A', 'P'), image);
	if (!bmap || !bounds.holds(bmap, 1))
		error("drawBMAPBg: the image has no BMAP block");

	const byte code = bmap[0];
	// The last decimal digit of the code is the bits per pixel value, the rest picks the method:
	// 137 is method 13 with 7 bits and mask 0x7F. For 0 and 9 the mask is 0, since 8 - 9 would be
	// a negative shift. Both fields must be set before decodeStripHE, which is not passed them.
	_paletteBits = code % 10;
	_paletteMask = (_paletteBits == 0 || _paletteBits == 9) ? 0 : (byte)(0xFF >> (8 - _paletteBits));
	byte *dst = vs->backPixels + 8 * _vm->_firstVisibleStrip;
	// The band's width and height must fit the buffer behind the window.
	if (8 * _vm->_firstVisibleStrip + (uint32)vs->h * vs->pitch > ResourceManager::blockSize(vs->backPixels))
		return;

	switch (code / 10) {
	case 13:
		decodeStripHE(dst, vs->pitch, bmap + 1, vs->w, vs->h, false, bounds.end);
		break;
	case 14:
		decodeStripHE(dst, vs->pitch, bmap + 1, vs->w, vs->h, true, bounds.end);
		break;
	case 15:
		if (bounds.holds(bmap, 2))
			for (int line = 0; line < vs->h; line++)
				memset(dst + line * vs->pitch, bmap[1], vs->w);
		break;
	// An unknown code leaves the back buffer as it was; the copy and the masks still follow.
	default:
		debug(0, "Gdi::drawBMAPBg: default case %d", code / 10);
		break;
	}

	copyVirtScreenBuffers(Common::Rect(0, 0, vs->w, vs->h));

	const byte *zplaneList[9] = {};
	const int numzbuf = getZPlanes(image, zplaneList, true);
	if (numzbuf <= 1 || !_vm->getResourceAddress(rtBuffer, 9))
		return;
	// The masks must not run past the end of a plane if the band is taller.
	const int lines = MIN((int)vs->h, _zPlaneHeight);
	for (int stripnr = 0; stripnr < _numStrips; stripnr++) {
		for (int i = 1; i < numzbuf; i++) {
			if (!zplaneList[i] || !bounds.holds(zplaneList[i] + 8 + 2 * stripnr, 2))
				continue;
			// Offset 0 stands for no mask, and the strip's plane bytes are left alone.
			const uint32 off = READ_LE_UINT16(zplaneList[i] + 8 + 2 * stripnr);
			if (off)
				decodeMaskStrip(getMaskBuffer(stripnr, 0, i), zplaneList[i] + off, lines, bounds.end);
		}
	}
}

void Gdi::drawBMAPObject(const byte *image, VirtScreen *vs, int obj, int x, int y, int w, int h) {
	(void)obj;
	const ImageBounds bounds = boundsOf(image);
	const byte *bmap = _vm->findResourceData(makeTag('B', 'M', 'A', 'P'), image);
	if (!bmap || !bounds.holds(bmap, 1))
		error("drawBMAPObject: the image has no BMAP block");
	const int scrX = 8 * _vm->_firstVisibleStrip;
	// The image is drawn for these two codes. With others the back buffer is unchanged, but its
	// part under the object is still copied to the front.
	if (bmap[0] == 8 || bmap[0] == 9) {
		Common::Rect clip(0, 0, vs->w, vs->h);
		Wiz::copyWizImage(vs->backPixels + scrX, bmap + 1, vs->pitch, vs->h, x - scrX, y, w, h, &clip, 0, nullptr,
		                  nullptr);
	}
	Common::Rect rect(x, y, x + w, y + h);
	Common::Rect screen(scrX, 0, scrX + vs->w, vs->h);
	if (rect.intersects(screen)) {
		// The room rectangle is cut to the window and then made relative to it: with scrX = 80,
		// columns 60 to 100 become 80 to 100 and then 0 to 20.
		rect.clip(screen);
		rect.left -= scrX;
		rect.right -= scrX;
		copyVirtScreenBuffers(rect);
	}
}

// Copies a window rectangle from the back buffer to the front and marks it dirty, passing dirtybit
// on. right and bottom are exclusive.
void Gdi::copyVirtScreenBuffers(Common::Rect rect, int dirtybit) {
	debug(1, "copyVirtScreenBuffers: Left %d Right %d Top %d Bottom %d", rect.left, rect.right, rect.top, rect.bottom);
	VirtScreen *vs = &_vm->_virtScreens[kMainVirtScreen];
	if (rect.top > vs->h || rect.bottom < 0 || rect.left > vs->w || rect.right < 0)
		return;
	const int left = CLIP<int>(rect.left, 0, vs->w - 1), right = CLIP<int>(rect.right, 0, vs->w);
	const int top = CLIP<int>(rect.top, 0, vs->h - 1), bottom = CLIP<int>(rect.bottom, 0, vs->h);
	const int rw = right - left, rh = bottom - top;
	// An empty rectangle, or a screen without a back buffer, has nothing to copy.
	if (rw <= 0 || rh <= 0 || !vs->backPixels)
		return;
	assert(rw <= _vm->_screenWidth && rw > 0);
	assert(rh <= _vm->_screenHeight && rh > 0);
	for (int line = 0; line < rh; line++)
		memcpy(vs->getPixels(left, top + line), vs->getBackPixels(left, top + line), rw);
	_vm->markRectAsDirty(kMainVirtScreen, left, right, top, bottom, dirtybit);
}

// Restores the lines top to bottom - 1 of one window strip from the back buffer, or clears them
// while the light is off.
void Gdi::resetBackground(int top, int bottom, int strip) {
	VirtScreen *vs = &_vm->_virtScreens[kMainVirtScreen];
	top = MAX(top, 0);
	bottom = MIN(bottom, (int)vs->h);
	if (top >= bottom)
		return;
	assert(0 <= strip && strip < _numStrips);
	// Strips from kVirtScreenStrips on have no dirty entry but are restored all the same.
	if (strip < kVirtScreenStrips) {
		vs->dirtyTop[strip] = (uint16)MIN<int>(vs->dirtyTop[strip], top);
		vs->dirtyBottom[strip] = (uint16)MAX<int>(vs->dirtyBottom[strip], bottom);
	}
	const uint32 offset = 8 * (vs->scrollX / 8 + strip) + top * vs->pitch;
	if (_vm->screenLightOn())
		copyStrip8((byte *)vs->pixels + offset, vs->pitch, vs->backPixels + offset, bottom - top);
	else
		clearStrip8((byte *)vs->pixels + offset, vs->pitch, bottom - top);
}

namespace {

// The first bit at or after from that is set (kSet) or clear in the words; count when there
// is none.
template<bool kSet>
inline int nextBit(const uint32 *words, int count, int from) {
	int w = from / 32;
	// Tested before the word is read, as from may lie past the last word.
	if (w * 32 >= count)
		return count;
	// Inverting the word lets one search find clear bits too. The mask drops the bits before from:
	// for 40, the low 8 bits of word 1.
	uint32 m = (kSet ? words[w] : ~words[w]) & (0xFFFFFFFFu << (from % 32));
	while (!m) {
		if (++w * 32 >= count)
			return count;
		m = kSet ? words[w] : ~words[w];
	}
	// m is not 0 here, which __builtin_ctz requires. The last word can have matching bits past
	// count, so the result is capped.
	return MIN(count, 32 * w + __builtin_ctz(m));
}

// Lines of kWords * 8 bytes from src to dst: a fixed size copies without a call.
template<int kWords>
void copyLines(byte *dst, const byte *src, int pitch, int lines) {
	for (int line = 0; line < lines; line++, dst += pitch, src += pitch)
		memcpy(dst, src, 8 * kWords);
}

void copyLines(byte *dst, const byte *src, int pitch, int lines, int width) {
	typedef void (*Copy)(byte *, const byte *, int, int);
	static const Copy kFixed[] = {nullptr, copyLines<1>, copyLines<2>, copyLines<3>, copyLines<4>,
	                              copyLines<5>, copyLines<6>, copyLines<7>, copyLines<8>};
	// A width of 24 picks copyLines<3>. Width 0 must not get here, since entry 0 is null.
	if (width % 8 == 0 && width / 8 < (int)ARRAYSIZE(kFixed) && width > 0) {
		kFixed[width / 8](dst, src, pitch, lines);
		return;
	}
	for (int line = 0; line < lines; line++, dst += pitch, src += pitch)
		memcpy(dst, src, width);
}

} // End of anonymous namespace

// Does the work of resetBackground for many strips at once: counts[i] ranges of strip i start at
// rows[i * perStrip]. Starts and ends are first listed by line, then the lines are walked
// downwards with one bit per strip telling whether it is covered. With a single bit, ranges of the
// same strip may touch but must not overlap.
void Gdi::resetBackgroundRows(const StripRows *rows, int perStrip, const int *counts, int strips) {
	VirtScreen *vs = &_vm->_virtScreens[kMainVirtScreen];
	const int kMaxStrips = 80, kMaxLines = 1024, kMaxEvents = 2 * kMaxStrips * 16;
	assert(strips <= _numStrips && strips <= kMaxStrips);
	// The lines where ranges start or end, each with a list of the strips whose ranges start
	// there and one of those whose ranges end there; a line's lists are made when it is first
	// marked.
	int16 starts[kMaxLines + 1], ends[kMaxLines + 1], strip[kMaxEvents], nextEvent[kMaxEvents];
	uint32 marked[(kMaxLines + 32) / 32] = {};
	auto mark = [&](int y) {
		const uint32 bit = 1u << (y % 32);
		if (!(marked[y / 32] & bit)) {
			marked[y / 32] |= bit;
			starts[y] = ends[y] = -1;
		}
	};
	// An inverted range: if nothing is listed, top stays at or above bottom and the function
	// returns early.
	int top = vs->h, bottom = 0, events = 0;
	for (int i = 0; i < strips; i++) {
		for (int k = 0; k < counts[i]; k++) {
			const int t = MAX(rows[i * perStrip + k].top, 0), b = MIN(rows[i * perStrip + k].bottom, (int)vs->h);
			if (t >= b)
				continue;
			if (i < kVirtScreenStrips) {
				vs->dirtyTop[i] = (uint16)MIN<int>(vs->dirtyTop[i], t);
				vs->dirtyBottom[i] = (uint16)MAX<int>(vs->dirtyBottom[i], b);
			}
			// A range the tables do not hold is restored on its own.
			if (b > kMaxLines || events + 2 > kMaxEvents) {
				resetBackground(t, b, i);
				continue;
			}
			top = MIN(top, t);
			bottom = MAX(bottom, b);
			mark(t);
			mark(b);
			strip[events] = (int16)i;
			// Each event goes to the head of its line's list, with -1 as the end of the chain.
			nextEvent[events] = starts[t];
			starts[t] = (int16)events++;
			strip[events] = (int16)i;
			nextEvent[events] = ends[b];
			ends[b] = (int16)events++;
		}
	}
	if (top >= bottom)
		return;
	const bool light = _vm->screenLightOn();
	// Stretches of lines over which no range starts or ends: the strips that cover them, side
	// by side in memory, are restored together.
	uint32 covered[3] = {0, 0, 0};
	for (int y = top; y < bottom;) {
		// A range of a strip may end where its next one starts.
		for (int e = ends[y]; e >= 0; e = nextEvent[e])
			covered[strip[e] / 32] &= ~(1u << (strip[e] % 32));
		for (int e = starts[y]; e >= 0; e = nextEvent[e])
			covered[strip[e] / 32] |= 1u << (strip[e] % 32);
		// The last range's end is marked: the next mark is at most bottom.
		const int stop = nextBit<true>(marked, kMaxLines + 1, y + 1);
		// Each run of neighbouring covered strips is one block: strips 3, 4 and 5 give from = 3,
		// to = 6 and a width of 24.
		for (int from = nextBit<true>(covered, strips, 0); from < strips;) {
			const int to = nextBit<false>(covered, strips, from);
			const int width = 8 * (to - from);
			const uint32 offset = 8 * (vs->scrollX / 8 + from) + y * vs->pitch;
			byte *dst = (byte *)vs->pixels + offset;
			if (light) {
				copyLines(dst, vs->backPixels + offset, vs->pitch, stop - y, width);
			} else {
				for (int line = y; line < stop; line++, dst += vs->pitch)
					memset(dst, 0, width);
			}
			from = nextBit<true>(covered, strips, to);
		}
		y = stop;
	}
}

// Both pointers move by dstPitch, so the source must have the same pitch as the target.
void copyStrip8(byte *dst, int dstPitch, const byte *src, int height) {
	for (int i = 0; i < height; i++, dst += dstPitch, src += dstPitch)
		memcpy(dst, src, 8);
}

// Fills 8 pixels of each line with colour 0; a height of 0 or less does nothing.
void clearStrip8(byte *dst, int dstPitch, int height) {
	for (int i = 0; i < height; i++, dst += dstPitch)
		memset(dst, 0, 8);
}

} // End of namespace Scumm
