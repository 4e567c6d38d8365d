// Wiz image files, remapping, blank images, fills, pixel queries, the histogram, image cursors
// and the actors' auxiliary frames.
#include "scumm/wiz_he.h"

#include <stdlib.h>
#include <string.h>

#include "base/engine.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/savefile.h"
#include "common/str.h"
#include "common/util.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"

namespace Scumm {

namespace {

// Images files larger than this are refused before anything is allocated.
const uint32 kMaxImageFileSize = 16 * 1024 * 1024;
// Global script variable that takes the outcome of an image operation: 0 for success, -1 for an
// image that is refused or cannot be used, -3 for a file that cannot be opened.
const int kVarFileResult = 119;

// The file part of a script's name: the files stay in one folder.
bool imageFileName(const char *given, Common::String &name) {
	// The name is copied so the separators can be rewritten without touching the caller's string.
	// strncpy adds no terminator when the name fills the buffer, so the last byte is set by hand.
	char buf[512];
	strncpy(buf, given, sizeof(buf) - 1);
	buf[sizeof(buf) - 1] = 0;
	const char *base = buf;
	for (char *p = buf; *p; p++) {
		// The backslash is turned into a slash before the separator test below, so both kinds move
		// the base on. "C:\games\a.wiz" ends up as "a.wiz".
		if (*p == '\\')
			*p = '/';
		if (*p == '/' || *p == ':')
			base = p + 1;
	}
	// A name that ends in a separator leaves nothing after it, and the two dot names are folders,
	// so none of these yields a file.
	if (!*base || !strcmp(base, ".") || !strcmp(base, ".."))
		return false;
	name = base;
	return true;
}

// Loading passes true for gameLoaded and saving passes false, so a save leaves VAR_GAME_LOADED
// alone. An index of 0xFF means the running game has no such variable.
void setFileResult(ScummEngine_v70he *vm, int value, bool gameLoaded) {
	if (gameLoaded && vm->VAR_GAME_LOADED != 0xFF)
		vm->globalVar(vm->VAR_GAME_LOADED) = value;
	vm->globalVar(kVarFileResult) = value;
}

// The state's raw pixels and size for the fills; false when the image is missing.
struct RawTarget {
	// Points into the image resource itself and is not owned here. Row y starts at pixels + y * w,
	// so w is the pitch as well as the width.
	byte *pixels;
	int w, h;
};

} // End of anonymous namespace

// ---- image files ----

void Wiz::processWizImageLoad(const WizParameters &params) {
	if (!(params.processFlags & kWPFFileName))
		return;
	char given[261];
	// The name field is taken as 260 raw bytes that may lack a terminator, so the copy has one
	// byte more to end it.
	memcpy(given, params.fileName, 260);
	given[260] = 0;
	Common::String name;
	Common::File f;
	const char *saveDir = _vm->getSaveFileManager()->getSavePath();
	const bool named = imageFileName(given, name);
	// The save folder is tried first, so a file written by processWizImageSave is found before one
	// of the same name elsewhere. An absent or empty save path skips straight to the default
	// search.
	if (!named || !((saveDir && *saveDir && f.open(name.c_str(), Common::File::kFileReadMode, saveDir)) ||
	                f.open(name.c_str(), Common::File::kFileReadMode))) {
		setFileResult(_vm, -3, true);
		debug(0, "Unable to open for read '%s'", given);
		return;
	}
	byte head[8];
	if (f.read(head, 8) == 8) {
		const uint32 tag = READ_BE_UINT32(head);
		if (tag == makeTag('A', 'W', 'I', 'Z') || tag == makeTag('M', 'U', 'L', 'T')) {
			// The size after the tag is big-endian and counts the 8 header bytes too, which is why
			// anything below 8 is refused.
			const uint32 size = READ_BE_UINT32(head + 4);
			const uint32 fileSize = f.size();
			// The claimed size is checked against the file before it is allocated.
			if (size < 8 || size > kMaxImageFileSize || size > fileSize) {
				warning("Image file '%s' claims %u bytes of %u", given, size, fileSize);
				setFileResult(_vm, -1, true);
				f.close();
				return;
			}
			// The resource keeps its tag and size, so the read starts over from the beginning of
			// the file.
			f.seek(0, SEEK_SET);
			const int resNum = params.img.resNum;
			byte *p = _vm->res.createResource(rtImage, resNum, size);
			if (f.read(p, size) != size) {
				// The block is dropped before the fatal error so that no half-filled image stays
				// under this number.
				_vm->res.nukeResource(rtImage, resNum);
				error("i/o error when reading '%s'", given);
			}
			_vm->res.lock(rtImage, resNum);
			setFileResult(_vm, 0, true);
			f.close();
			return;
		}
	}
	// Reached when the file is shorter than 8 bytes or starts with another tag; the image resource
	// has not been touched then.
	setFileResult(_vm, -1, true);
	f.close();
}

// Write mode 0 writes the image, mode 1 does nothing and leaves the result variable as it was,
// mode 2 just reports -1, and other modes are fatal.
void Wiz::processWizImageSave(const WizParameters &params) {
	if (!(params.processFlags & kWPFFileName))
		return;
	switch (params.fileWriteMode) {
	case 0: {
		char given[261];
		memcpy(given, params.fileName, 260);
		given[260] = 0;
		const byte *p = _vm->getResourceAddress(rtImage, params.img.resNum);
		if (!p) {
			warning("processWizImage: image %d to save does not exist", params.img.resNum);
			setFileResult(_vm, -1, false);
			return;
		}
		// The number of bytes written comes from the image's own header, so it is held against the
		// real block size first. A block too short to have a header gives 0, which the next test
		// refuses.
		const uint32 have = ResourceManager::blockSize(p);
		const uint32 size = have >= 8 ? READ_BE_UINT32(p + 4) : 0;
		if (size < 8 || size > have) {
			warning("processWizImage: image %d claims %u bytes of %u", params.img.resNum, size, have);
			setFileResult(_vm, -1, false);
			return;
		}
		Common::String name;
		Common::File f;
		const char *saveDir = _vm->getSaveFileManager()->getSavePath();
		if (!imageFileName(given, name) || !f.open(name.c_str(), Common::File::kFileWriteMode, saveDir)) {
			debug(0, "Unable to open for write '%s'", given);
			setFileResult(_vm, -3, false);
			return;
		}
		if (f.write(p, size) != size)
			error("i/o error when writing '%s'", given);
		f.close();
		if (f.hasIoError())
			error("i/o error when writing '%s'", given);
		setFileResult(_vm, 0, false);
		break;
	}
	case 1:
		break;
	case 2:
		setFileResult(_vm, -1, false);
		break;
	default:
		error("processWizImage: processMode 4 unhandled fileWriteMode %d", params.fileWriteMode);
	}
}

// ---- remapping and blank images ----

void Wiz::remapWizImagePal(const WizParameters &params) {
	if (params.processFlags & kWPFRemap)
		setRemapEntries(params.img.resNum, (params.processFlags & kWPFState) ? params.img.state : 0, params);
}

// Edits the colour table of one image state in place, inside the loaded resource, so later users
// of that state see the change. A missing image or RMAP block is fatal.
void Wiz::setRemapEntries(int resNum, int state, const WizParameters &params) {
	if (!_vm->getResourceAddress(rtImage, resNum))
		error("Assertion failed: iwiz");
	uint32 size = 0;
	byte *rmap = const_cast<byte *>(findWizBlock(makeTag('R', 'M', 'A', 'P'), resNum, state, &size));
	if (!rmap)
		error("Assertion failed: rmap");
	// The block's data is a 4-byte marker followed by one byte for each of the 256 colours, 260 in
	// total.
	if (size < 260)
		error("Wiz image %d state %d: RMAP of %u bytes", resNum, state, size);
	WRITE_BE_UINT32(rmap, kRemapMarker);
	const int count = CLIP(params.remapCount, 0, 256);
	for (int i = 0; i < count; i++) {
		// remapEntries lists which colours change, while remapNewColor is indexed by the colour
		// and not by i. With remapEntries[0] = 5 and remapNewColor[5] = 40, the byte at rmap[9]
		// becomes 40.
		const byte e = params.remapEntries[i];
		rmap[4 + e] = params.remapNewColor[e];
	}
}

// Builds a complete single-state raw image in memory, block by block at fixed offsets. Width,
// height and spot that the flags do not give default to 640, 480 and 0, 0.
void Wiz::createWizEmptyImage(const WizParameters &params) {
	debug(1, "ScummEngine_v90he::createWizEmptyImage(%d, %d, %d)", params.img.resNum, params.emptyWidth,
	      params.emptyHeight);
	const int pf = params.processFlags;
	const int w = (pf & kWPFEmptyWidth) ? params.emptyWidth : 640;
	const int h = (pf & kWPFEmptyHeight) ? params.emptyHeight : 480;
	const int hx = (pf & kWPFPosition) ? params.img.x1 : 0;
	const int hy = (pf & kWPFPosition) ? params.img.y1 : 0;
	const int resNum = params.img.resNum;
	// A size a rectangle cannot hold, or one too big to allocate, is refused.
	if (w < 0 || h < 0 || w > 0x7FFF || h > 0x7FFF || (uint64)w * h > kMaxImageFileSize ||
	    resNum < 0 || resNum >= _vm->res.num[rtImage]) {
		warning("createWizEmptyImage: image %d of %d x %d refused", resNum, w, h);
		_vm->globalVar(kVarFileResult) = -1;
		return;
	}
	// The 1096 bytes are the AWIZ header (8), WIZH (20), RGBS (776), SPOT (16), RMAP (268) and the
	// WIZD header (8). A 640 x 480 image takes 307200 + 1096 = 308296 bytes. The offsets below
	// depend on this order.
	const uint32 size = (uint32)(w * h) + 1096;
	byte *p = _vm->res.createResource(rtImage, resNum, size);
	_vm->globalVar(kVarFileResult) = 0;
	const byte *palPtr = _vm->_currentPalette;
	// From version 99 on, the colours come from palette slot 1 when the engine has its own
	// palettes; otherwise the current palette is used.
	if (_vm->_heversion >= 99 && static_cast<ScummEngine_v99he *>(_vm)->_hePalettes)
		palPtr = static_cast<ScummEngine_v99he *>(_vm)->getHEPaletteIndex(1);
	WRITE_BE_UINT32(p, makeTag('A', 'W', 'I', 'Z'));
	WRITE_BE_UINT32(p + 4, size);
	WRITE_BE_UINT32(p + 8, makeTag('W', 'I', 'Z', 'H'));
	WRITE_BE_UINT32(p + 12, 20);
	// Compression type 0 means raw pixels, the one type fillTarget accepts. Tags and block sizes
	// are big-endian, but the values inside WIZH and SPOT are little-endian.
	WRITE_LE_UINT32(p + 16, 0);
	WRITE_LE_UINT32(p + 20, w);
	WRITE_LE_UINT32(p + 24, h);
	WRITE_BE_UINT32(p + 28, makeTag('R', 'G', 'B', 'S'));
	WRITE_BE_UINT32(p + 32, 776);
	memcpy(p + 36, palPtr, 768);
	WRITE_BE_UINT32(p + 804, makeTag('S', 'P', 'O', 'T'));
	WRITE_BE_UINT32(p + 808, 16);
	WRITE_LE_UINT32(p + 812, hx);
	WRITE_LE_UINT32(p + 816, hy);
	WRITE_BE_UINT32(p + 820, makeTag('R', 'M', 'A', 'P'));
	WRITE_BE_UINT32(p + 824, 268);
	// The marker starts as 0 and the table maps each colour to itself, so the image has no
	// remapping until setRemapEntries writes both.
	WRITE_BE_UINT32(p + 828, 0);
	for (int i = 0; i < 256; i++)
		p[832 + i] = (byte)i;
	WRITE_BE_UINT32(p + 1088, makeTag('W', 'I', 'Z', 'D'));
	WRITE_BE_UINT32(p + 1092, (uint32)(w * h) + 8);
	memset(p + 1096, 0, (size_t)w * h);
}

// ---- fills ----

namespace {

// The raw state the fills draw into, its area (the clip box applied) and colour.
bool fillTarget(Wiz *wiz, ScummEngine_v70he *vm, const WizParameters &params, RawTarget &t, Common::Rect &area,
                byte &color) {
	// Shared start of the three fills. A false return means there is nothing to draw, either
	// because the image is missing or because the clip box lies outside it; a damaged or
	// compressed image is fatal.
	const int pf = params.processFlags;
	const int resNum = params.img.resNum;
	const int state = (pf & kWPFState) ? params.img.state : 0;
	if (resNum < 0 || resNum >= vm->res.num[rtImage] || !vm->getResourceAddress(rtImage, resNum))
		return false;
	uint32 hsize = 0, dsize = 0;
	const byte *wizh = wiz->findWizBlock(makeTag('W', 'I', 'Z', 'H'), resNum, state, &hsize);
	if (!wizh || hsize < 12)
		error("Assertion failed: wizh");
	// The fills write single bytes at y * w + x, which has no meaning in compressed data.
	if (READ_LE_UINT32(wizh) != 0)
		error("Assertion failed: c == 0");
	const int32 w = (int32)READ_LE_UINT32(wizh + 4), h = (int32)READ_LE_UINT32(wizh + 8);
	if (w < 0 || h < 0 || w > 0x7FFF || h > 0x7FFF)
		error("Wiz image %d state %d: size %d x %d", resNum, state, w, h);
	byte *wizd = const_cast<byte *>(wiz->findWizBlock(makeTag('W', 'I', 'Z', 'D'), resNum, state, &dsize));
	if (!wizd)
		error("Assertion failed: wizd");
	t.pixels = wizd;
	// The row count below comes from the smaller of the header and the data: at width 100 and
	// height 50, a block of 4250 bytes gives 42 rows.
	t.w = w;
	// Only the rows the pixels hold are written.
	t.h = w ? (int)MIN<uint32>((uint32)h, dsize / (uint32)w) : 0;
	area = Common::Rect(0, 0, (int16)t.w, (int16)t.h);
	if (pf & kWPFClipBox) {
		const Common::Rect &b = params.box;
		// Right and bottom are exclusive, so a box that merely touches the area counts as a miss:
		// with an area of 0..100, a box starting at 100 fails.
		if (!(b.left < area.right && b.right > area.left && b.top < area.bottom && b.bottom > area.top))
			return false;
		area.left = MAX(area.left, b.left);
		area.top = MAX(area.top, b.top);
		area.right = MIN(area.right, b.right);
		area.bottom = MIN(area.bottom, b.bottom);
	}
	// Without the colour flag, the fill colour is the low byte of global variable 93.
	color = (pf & kWPFFillColor) ? (byte)params.fillColor : (byte)vm->globalVar(93);
	return true;
}

} // End of anonymous namespace

// Fills the part of the fill box that lies in the target area, or the whole area when no fill box
// is given.
void Wiz::fillWizRect(const WizParameters &params) {
	RawTarget t;
	Common::Rect area;
	byte color;
	if (!fillTarget(this, _vm, params, t, area, color))
		return;
	Common::Rect r = area;
	if (params.processFlags & kWPFFillBox) {
		const Common::Rect &b = params.fillBox;
		if (!(b.left < area.right && b.right > area.left && b.top < area.bottom && b.bottom > area.top))
			return;
		r.left = MAX(area.left, b.left);
		r.top = MAX(area.top, b.top);
		r.right = MIN(area.right, b.right);
		r.bottom = MIN(area.bottom, b.bottom);
	}
	// A box with its sides swapped can pass the overlap test: left 50 and right 10 in an area of
	// 0..100 gives a width of -40. MAX turns that into 0, as memset would take it for a huge size.
	for (int y = r.top; y < r.bottom; y++)
		memset(t.pixels + y * t.w + r.left, color, MAX(r.right - r.left, 0));
}

// Draws a line between the two corners of the fill box with whole-number error steps. Both end
// points are drawn, whereas fillWizRect leaves out the right and bottom edges.
void Wiz::fillWizLine(const WizParameters &params) {
	if (!(params.processFlags & kWPFFillBox))
		return;
	RawTarget t;
	Common::Rect area;
	byte color;
	if (!fillTarget(this, _vm, params, t, area, color))
		return;
	int x = params.fillBox.left, y = params.fillBox.top;
	const int x2 = params.fillBox.right, y2 = params.fillBox.bottom;
	const int dx = x2 > x ? 1 : (x2 < x ? -1 : 0), dy = y2 > y ? 1 : (y2 < y ? -1 : 0);
	const int ax = ABS(x2 - x), ay = ABS(y2 - y);
	// Clipping is done pixel by pixel and not on the end points, so a partly hidden line keeps the
	// same pixels it would have unclipped.
	auto plot = [&](int px, int py) {
		if (px >= area.left && px < area.right && py >= area.top && py < area.bottom)
			t.pixels[py * t.w + px] = color;
	};
	plot(x, y);
	// The major axis moves every step, the minor one when the error says.
	const bool steep = ax < ay;
	const int dMajor = steep ? dy : dx, dMinor = steep ? dx : dy;
	const int aMajor = steep ? ay : ax, aMinor = steep ? ax : ay;
	// These are references to x and y, so moving major or minor also moves the point that plot is
	// given.
	int &major = steep ? y : x;
	int &minor = steep ? x : y;
	const int end = steep ? y2 : x2;
	// From (0,0) to (5,2), e starts at 2 * 2 - 5 = -1 and then goes 3, -3, 1, -5, -1. The points
	// drawn are (0,0), (1,0), (2,1), (3,1), (4,2) and (5,2).
	int e = 2 * aMinor - aMajor;
	// The major axis moves by one towards its end each time, so it meets it exactly. When both
	// corners are equal the loop does not run and the first plot is the whole line.
	while (major != end) {
		if (e > 0) {
			minor += dMinor;
			e += 2 * (aMinor - aMajor);
		} else {
			e += 2 * aMinor;
		}
		major += dMajor;
		plot(x, y);
	}
}

void Wiz::fillWizPixel(const WizParameters &params) {
	if (!(params.processFlags & kWPFFillBox))
		return;
	RawTarget t;
	Common::Rect area;
	byte color;
	if (!fillTarget(this, _vm, params, t, area, color))
		return;
	// A single point is needed, so the left and top of the fill box are used and its other corner
	// is ignored.
	const int x = params.fillBox.left, y = params.fillBox.top;
	if (x >= area.left && x < area.right && y >= area.top && y < area.bottom)
		t.pixels[y * t.w + x] = color;
}

// ---- pixel queries ----

namespace {

// One line of an RLE picture and its byte count; false past the data.
bool rleLineAt(const byte *data, uint32 srcSize, int y, const byte *&line, uint32 &lineSize) {
	// Each line starts with a 16-bit little-endian byte count and there is no index, so reaching
	// line y means stepping over the ones before it.
	uint32 pos = 0;
	for (int i = 0;; i++) {
		// The check subtracts from srcSize instead of adding to pos, and tests for fewer than 2
		// bytes first, so that neither side can wrap around.
		if (srcSize < 2 || pos > srcSize - 2)
			return false;
		const uint32 n = READ_LE_UINT16(data + pos);
		if (n > srcSize - pos - 2)
			return false;
		if (i == y) {
			line = data + pos + 2;
			lineSize = n;
			return true;
		}
		pos += 2 + n;
	}
}

// The code covering pixel x of a line: 0 none (the line ends first), 1 skip, 2 run, 3 literal,
// with the pixel's colour for runs and literals.
int rleCodeAt(const byte *line, uint32 n, int x, byte &color) {
	// Bytes 0x05, 0x0E, 0x07 mean skip 2 pixels, then a run of (0x0E >> 2) + 1 = 4 pixels of
	// colour 7. For x = 3 the skip leaves x = 1, which falls in the run, so the result is 2 with
	// colour 7.
	uint32 p = 0;
	while (p < n) {
		const byte code = line[p++];
		int len;
		uint32 dataLen;
		int kind;
		if (code & 1) {
			len = code >> 1;
			dataLen = 0;
			kind = 1;
		} else if (code & 2) {
			len = (code >> 2) + 1;
			dataLen = 1;
			kind = 2;
		} else {
			len = (code >> 2) + 1;
			dataLen = len;
			kind = 3;
		}
		if (x < len) {
			if (kind == 2) {
				// A code whose data is cut off is treated like a line that ended early. color is
				// set only for results 2 and 3, so callers must check the result first.
				if (p >= n)
					return 0;
				color = line[p];
			} else if (kind == 3) {
				if ((uint32)x >= n - p)
					return 0;
				color = line[p + x];
			}
			return kind;
		}
		// x is kept relative to the start of the next code, so no running column count is needed.
		x -= len;
		if (dataLen > n - p)
			return 0;
		p += dataLen;
	}
	return 0;
}

} // End of anonymous namespace

int Wiz::getRawWizPixelColor(const byte *data, uint32 srcSize, int x, int y, int w, int h, int color) {
	if (x < 0 || y < 0 || x >= w || y >= h)
		return color;
	// Worked out in 64 bits and compared with the data size, so a pixel beyond short data gives
	// the fallback colour.
	const uint64 at = (uint64)y * w + x;
	return at < srcSize ? data[at] : color;
}

int Wiz::isRLEWizPixelNonTransparent(const byte *data, uint32 srcSize, int x, int y, int w, int h) {
	if (x < 0 || y < 0 || x >= w || y >= h)
		return 0;
	const byte *line;
	uint32 n;
	if (!rleLineAt(data, srcSize, y, line, n) || n == 0)
		return 0;
	byte c;
	const int kind = rleCodeAt(line, n, x, c);
	// Runs and literals count as solid whatever their colour; skips, and pixels after the end of
	// the line, count as transparent.
	return kind >= 2 ? 1 : 0;
}

int Wiz::getRLEWizPixelColor(const byte *data, uint32 srcSize, int x, int y, int w, int h, int color) {
	if (x < 0 || y < 0 || x >= w || y >= h)
		return color;
	const byte *line;
	uint32 n;
	if (!rleLineAt(data, srcSize, y, line, n) || n == 0)
		return color;
	byte c = 0;
	const int kind = rleCodeAt(line, n, x, c);
	return kind >= 2 ? c : color;
}

namespace {

// The state's header and pixels for a query; fatal when missing.
void queryImage(Wiz *wiz, ScummEngine_v70he *vm, int resNum, int state, int32 &comp, int32 &w, int32 &h,
                const byte *&wizd, uint32 &dsize) {
	if (!vm->getResourceAddress(rtImage, resNum))
		error("Assertion failed: data");
	uint32 hsize = 0;
	const byte *wizh = wiz->findWizBlock(makeTag('W', 'I', 'Z', 'H'), resNum, state, &hsize);
	if (!wizh || hsize < 12)
		error("Assertion failed: wizh");
	comp = (int32)READ_LE_UINT32(wizh);
	w = (int32)READ_LE_UINT32(wizh + 4);
	h = (int32)READ_LE_UINT32(wizh + 8);
	wizd = wiz->findWizBlock(makeTag('W', 'I', 'Z', 'D'), resNum, state, &dsize);
	if (!wizd)
		error("Assertion failed: wizd");
}

} // End of anonymous namespace

int Wiz::isWizPixelNonTransparent(int resNum, int state, int x, int y, int flags) {
	int32 comp, w, h;
	const byte *wizd;
	uint32 dsize;
	queryImage(this, _vm, resNum, state, comp, w, h, wizd, dsize);
	if (x < 0 || y < 0 || x >= w || y >= h)
		return 0;
	// Mirroring comes after the range check and keeps the point inside: at width 10, column 3
	// becomes 10 - 3 - 1 = 6.
	if (flags & kWIFFlipX)
		x = w - x - 1;
	if (flags & kWIFFlipY)
		y = h - y - 1;
	switch (comp) {
	// Before version 99, raw images are reported as transparent everywhere. From then on a pixel
	// is solid when it differs from the transparent colour, which is also the fallback, so missing
	// data reads as transparent.
	case 0:
		if (_vm->_heversion < 99)
			return 0;
		return getRawWizPixelColor(wizd, dsize, x, y, w, h, wizTransColorVar()) != wizTransColorVar() ? 1 : 0;
	case 1:
		return isRLEWizPixelNonTransparent(wizd, dsize, x, y, w, h);
	case 2:
		debug(0, "isWizPixelNonTransparent: Unhandled wiz compression type %d", comp);
		return 0;
	default:
		error("isWizPixelNonTransparent: Unhandled wiz compression type %d", comp);
	}
}

// The point is taken as given, without mirroring. Points outside the image are left to the two
// pixel helpers, which answer with the transparent colour.
int Wiz::getWizPixelColor(int resNum, int state, int x, int y, int flags) {
	(void)flags;
	int32 comp, w, h;
	const byte *wizd;
	uint32 dsize;
	queryImage(this, _vm, resNum, state, comp, w, h, wizd, dsize);
	switch (comp) {
	case 0:
		if (_vm->_heversion < 99)
			return wizTransColorVar();
		return getRawWizPixelColor(wizd, dsize, x, y, w, h, wizTransColorVar());
	case 1:
		return getRLEWizPixelColor(wizd, dsize, x, y, w, h, wizTransColorVar());
	default:
		error("getWizPixelColor: Unhandled wiz compression type %d", comp);
	}
}

int Wiz::wizTransColorVar() {
	return *_vm->varAddress(_vm->VAR_WIZ_TCOLOR, "_vm->VAR_WIZ_TCOLOR", __FILE__, __LINE__);
}

// ---- histogram ----

void Wiz::computeRawWizHistogram(uint32 *histogram, const byte *data, uint32 srcSize, int srcPitch,
                                 const Common::Rect &rCapt) {
	// Expects a rectangle already clipped to the image, as computeWizHistogram supplies. It stops
	// at the first row that runs past the data, since later rows lie further on still; counts made
	// so far stay.
	for (int y = rCapt.top; y < rCapt.bottom; y++) {
		const uint64 rowStart = (uint64)y * srcPitch + rCapt.left;
		if (rowStart + rCapt.width() > srcSize)
			return;
		const byte *row = data + rowStart;
		for (int x = 0; x < rCapt.width(); x++)
			histogram[row[x]]++;
	}
}

void Wiz::computeRLEWizHistogram(uint32 *histogram, const byte *data, uint32 srcSize, const Common::Rect &rCapt) {
	for (int y = rCapt.top; y < rCapt.bottom; y++) {
		const byte *line;
		uint32 n;
		if (!rleLineAt(data, srcSize, y, line, n))
			return;
		// Pixels left..right of the line, walked like the decoder.
		int x = 0;
		uint32 p = 0;
		while (p < n && x < rCapt.right) {
			const byte code = line[p++];
			if (code & 1) {
				x += code >> 1;
			} else if (code & 2) {
				const int len = (code >> 2) + 1;
				if (p >= n)
					break;
				const byte c = line[p++];
				// A run adds just its overlap with the rectangle: 6 pixels from column 4 against
				// columns 6 to 8 (exclusive) go from 6 to 8 and add 2.
				const int from = MAX<int>(x, rCapt.left), to = MIN<int>(x + len, rCapt.right);
				if (to > from)
					histogram[c] += to - from;
				x += len;
			} else {
				const int len = (code >> 2) + 1;
				// A literal cut short counts the pixels that are there; p then reaches n and the
				// line ends.
				const int avail = (int)MIN<uint32>((uint32)len, n - p);
				for (int i = 0; i < avail; i++) {
					if (x + i >= rCapt.left && x + i < rCapt.right)
						histogram[line[p + i]]++;
				}
				p += avail;
				x += len;
			}
		}
	}
}

int ScummEngine_v90he::computeWizHistogram(int resNum, int state, int x1, int y1, int x2, int y2) {
	// Variable 0 is cleared first so that its value after defineArray shows whether an array was
	// made. It holds the 256-entry array for the counts and is also the return value.
	writeVar(0, 0);
	defineArray(0, kArrayTypeDword, 0, 0, 0, 255);
	if (readVar(0) != 0) {
		int32 comp, w, h;
		const byte *wizd;
		uint32 dsize;
		queryImage(_wiz, this, resNum, state, comp, w, h, wizd, dsize);
		// x2 and y2 are inclusive, hence the + 1: columns 0 to 9 are ten pixels wide. 64 bits keep
		// the sum from overflowing at the largest int.
		const int64 l = x1, t = y1, r = (int64)x2 + 1, b = (int64)y2 + 1;
		// A rectangle that misses the image writes no counts. Otherwise it is clipped to the image
		// before being narrowed to the 16-bit fields of Rect.
		if (l < w && r > 0 && t < h && b > 0 && l < r && t < b) {
			const Common::Rect rCapt((int16)MAX<int64>(l, 0), (int16)MAX<int64>(t, 0), (int16)MIN<int64>(r, w),
			                         (int16)MIN<int64>(b, h));
			uint32 histogram[256];
			memset(histogram, 0, sizeof(histogram));
			if (comp == 0)
				Wiz::computeRawWizHistogram(histogram, wizd, dsize, w, rCapt);
			else if (comp == 1)
				Wiz::computeRLEWizHistogram(histogram, wizd, dsize, rCapt);
			else
				error("computeWizHistogram: Unhandled wiz compression type %d", comp);
			for (int i = 0; i < 256; i++)
				writeArray(0, 0, i, (int)histogram[i]);
		}
	}
	return readVar(0);
}

// ---- image cursors ----

void Wiz::loadWizCursor(int resNum) {
	int16 x, y;
	loadImgSpot(resNum, 0, x, y);
	// The image's spot becomes the cursor's hotspot, held to 0..32 on both axes.
	x = (int16)CLIP<int>(x, 0, 32);
	y = (int16)CLIP<int>(y, 0, 32);
	// The picture is drawn into a memory buffer that this method must free, which it does once
	// grabCursor has returned.
	byte *cursor = drawWizImage(resNum, 0, 0, 0, 0, 0, 0, nullptr, kWIFDrawToMemory, 0, 0);
	int32 w, h;
	getWizImageDim(resNum, 0, w, h);
	_vm->grabCursor(cursor, w, h, w);
	free(cursor);
	_vm->setCursorHotspot(x, y);
}

// ---- auxiliary frames ----

void Wiz::copyAuxImage(byte *dst, byte *background, const byte *src, uint32 srcSize, int dstw, int dsth, int x,
                       int y, int w, int h) {
	// The edges are worked out in 64 bits so that x + w cannot overflow, then clipped to the
	// destination, whose pitch is dstw.
	const int64 l = MAX<int64>(x, 0), t = MAX<int64>(y, 0);
	const int64 r = MIN<int64>((int64)x + w, dstw), b = MIN<int64>((int64)y + h, dsth);
	if (l >= r || t >= b)
		return;
	const int width = (int)(r - l);
	uint32 pos = 0;
	for (int64 row = t; row < b; row++) {
		if (srcSize < 2 || pos > srcSize - 2)
			return;
		uint32 n = READ_LE_UINT16(src + pos);
		pos += 2;
		// A line that claims more bytes than remain is cut to what is there; the next row then
		// finds no length and the copy ends.
		n = MIN(n, srcSize - pos);
		const byte *line = src + pos;
		pos += n;
		byte *d = dst + row * dstw + l;
		const byte *bg = background ? background + row * dstw + l : nullptr;
		// Pixels still free in the clipped row. Each length is cut to this, so a long code cannot
		// write past the right edge.
		int left = width;
		uint32 p = 0;
		while (left > 0 && p < n) {
			const byte code = line[p++];
			if (code & 1) {
				const int len = MIN(code >> 1, left);
				d += len;
				if (bg)
					bg += len;
				left -= len;
			} else if (code & 2) {
				const int len = MIN((code >> 2) + 1, left);
				if (p >= n)
					break;
				memset(d, line[p++], len);
				d += len;
				if (bg)
					bg += len;
				left -= len;
			} else {
				const int len = MIN((code >> 2) + 1, left);
				// Unlike in the picture lines above, this code has no pixel bytes after it, so p
				// stays put. It restores that many pixels from the background, or leaves the
				// destination as it is when there is none.
				if (bg) {
					memcpy(d, bg, len);
					bg += len;
				}
				d += len;
				left -= len;
			}
		}
	}
}

void Wiz::copyAuxImage(byte *dst, byte *background, const byte *src, int dstw, int dsth, int x, int y, int w,
                       int h) {
	// Callers without a size get the bytes left in the resource from src on as the limit.
	copyAuxImage(dst, background, src, resourceBytesFrom(src), dstw, dsth, x, y, w, h);
}

} // End of namespace Scumm
