// AKOS costumes drawn: the colour map, mirroring, single and grouped pictures filtered by
// the HE condition bits, and the codecs 1 (column runs), 5 (BOMP), 16 (bit-packed) and 32.
#include "scumm/akos.h"

#include "common/endian.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/bomp.h"
#include "scumm/costume_images.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/scumm_he.h"
#include "scumm/util.h"
#include "scumm/wiz_he.h"

#include <cstring>
#include <vector>

namespace Scumm {

namespace {

// A rectangle of plain ints: positions made of picture offsets may pass the 16 bits of a
// Common::Rect.
struct Area {
	// Right and bottom are exclusive, so the width is right - left. clip only shrinks the area and
	// may leave left past right, which is why empty() tests with >= rather than for equality.
	int left, top, right, bottom;
	bool empty() const { return left >= right || top >= bottom; }
	void clip(int l, int t, int r, int b) {
		left = MAX(left, l);
		top = MAX(top, t);
		right = MIN(right, r);
		bottom = MIN(bottom, b);
	}
};

} // End of anonymous namespace

AkosRenderer::AkosRenderer(ScummEngine *vm) : BaseCostumeRenderer(vm) {
}

// A missing costume leaves _akos null, which drawLimbCode checks before it reads any block. The
// colour map is cleared first, so a costume without one cannot keep the map of the costume set
// before it; number 0 asks for no map.
void AkosRenderer::setCostume(int costume, int xmapNumber) {
	_akos = _vm->getResourceAddress(rtCostume, costume);
	if (!_akos)
		warning("AKOS costume %d is missing", costume);
	_blocks.find(_vm, _akos);
	_codec = _blocks.codec();
	_xmap = nullptr;
	_xmapSize = 0;
	if (xmapNumber) {
		const byte *image = _vm->getResourceAddress(rtImage, xmapNumber);
		const byte *xmap = image ? _vm->findResourceData(makeTag('X', 'M', 'A', 'P'), image) : nullptr;
		if (xmap) {
			_xmap = xmap;
			_xmapSize = (uint32)_vm->getResourceDataSize(xmap);
		} else {
			warning("AKOS costume %d: colour map %d not found", costume, xmapNumber);
		}
	}
}

// Fills _palette with one colour per entry of the costume's own AKPL list. An entry of 0xFF in the
// argument means "keep the costume's colour": with akpl[3] = 40, palette[3] = 0xFF gives 40, while
// palette[3] = 12 gives 12. An empty list leaves _palette as it was.
void AkosRenderer::setPalette(byte *palette) {
	const uint32 size = _blocks.akpl.size;
	if (!size)
		return;
	if (size > 256)
		error("akos_setPalette: %d is too many colors", (int)size);
	const byte *akpl = _blocks.akpl.ptr;

	const byte *hePalette = nullptr;
	if (_vm->_heversion >= 99 && _paletteNum) {
		const ScummEngine_v99he *he = static_cast<const ScummEngine_v99he *>(_vm);
		// Each palette slot takes 1024 bytes and the table read here starts 768 into it, so number
		// 1 gives 1792, the offset codec32 uses. When the table is found, it translates the
		// costume's colours and the argument's overrides are not used; otherwise the overrides
		// apply as usual.
		const uint32 offs = (uint32)_paletteNum * 1024 + 768;
		if (he->_hePalettes && _paletteNum <= he->_numPalettes)
			hePalette = he->_hePalettes + offs;
		else
			warning("AKOS costume: HE palette %d not found", _paletteNum);
	}
	for (uint32 i = 0; i < size; i++) {
		if (hePalette)
			_palette[i] = hePalette[akpl[i]];
		else
			_palette[i] = palette[i] != 0xFF ? palette[i] : akpl[i];
	}
	// This map works on the finished colours, so it has to come after the loop that chose between
	// override and costume colour.
	if (_vm->_heversion == 70)
		for (uint32 i = 0; i < size; i++)
			_palette[i] = _vm->_he70PaletteMap[_palette[i]];

	// Only a 256-colour costume hands its palette on through _bompActorPalettePtr. An override of
	// 0xFF for entry 0 is then kept as the literal value 0xFF instead of meaning "use the
	// costume's colour", and the pointer is not set.
	if (size == 256) {
		if (palette[0] == 0xFF)
			_palette[0] = 0xFF;
		else
			_vm->_bompActorPalettePtr = _palette;
	}
}

// Bit 0 of the costume flags forces mirroring whatever the facing; _flip is applied last, so it
// inverts that forced result too.
void AkosRenderer::setFacing(const Actor *a) {
	_mirror = angleToOldDirection(a->_facing) != 0 || (_blocks.flags() & 1);
	if (a->_flip)
		_mirror = !_mirror;
}

// Returns 0 without touching _xmove or _ymove when the limb is inactive or stopped, so such a limb
// does not shift the limbs drawn after it.
byte AkosRenderer::drawLimb(const Actor *a, int limb) {
	if (_skipLimbs)
		return 0;
	const byte type = a->_cost.active[limb];
	if (!type || (a->_cost.stopped & (1 << limb)) || (_vm->_heversion >= 70 && type == 8))
		return 0;
	return drawLimbCode(a->_cost.curpos[limb], a->_cost.heCondMaskTable[limb], a->_heCondMask);
}

// Reads the command at curpos and draws what it names: one picture, or a list of pictures with
// offsets. _xmove and _ymove carry over from limb to limb, so limbs must be drawn in order. The
// result is the OR of what the codecs return.
byte AkosRenderer::drawLimbCode(uint16 curpos, uint32 condTable, int32 condMask) {
	if (!_akos)
		return 0;
	const AkosBlock &aksq = _blocks.aksq;
	uint32 pos = curpos;
	int32 code = akosCodeAt(aksq, pos);
	if (code < 0) {
		warning("AKOS limb at 0x%X past the command stream", pos);
		return 0;
	}

	// Starts as the identity, so a picture whose place is not covered by the stored list uses the
	// condition of its own number. The stored list may replace at most 31 of the 32 entries.
	byte condIndex[32];
	for (int i = 0; i < 32; i++)
		condIndex[i] = (byte)i;
	bool useCond = false;
	if (code == AKC_C021 || code == AKC_C022) {
		const uint32 n = aksq.u8(pos + 3);
		if (n >= 32 || !aksq.holds(pos + 4, n)) {
			warning("AKOS limb at 0x%X: %u conditions do not fit", pos, n);
			return 0;
		}
		for (uint32 i = 0; i < n; i++)
			condIndex[i] = aksq.ptr[pos + 4 + i];
		useCond = true;
		code = code == AKC_C021 ? AKC_ComplexChan : AKC_ComplexChan2;
		// Moves pos so that the common header offsets fit again. With pos = 100 and n = 3, the
		// count is at 103 and the indices at 104 to 106; pos becomes 105, and the picture count
		// read at pos + 2 is byte 107, right after the list.
		pos += n + 2;
	}
	if (code == AKC_Return || code == AKC_EndSeq)
		return 0;

	if (code != AKC_ComplexChan && code != AKC_ComplexChan2) {
		if (code & 0x7000) {
			warning("AKOS limb at 0x%X: picture code 0x%X is not a picture", pos, code);
			return 0;
		}
		_pic = akosPicture(_blocks, code & 0xFFF);
		if (!_pic.data)
			return 0;
		// The picture is placed with the offsets as they stand before its own move is added; the
		// move only affects what is drawn later. Vertical moves are subtracted, while relY is
		// added. A picture without data returns above and moves nothing.
		const int xmoveCur = _xmove + _pic.relX;
		const int ymoveCur = _ymove + _pic.relY;
		_xmove += _pic.moveX;
		_ymove -= _pic.moveY;
		return drawPicture(xmoveCur, ymoveCur);
	}

	// The list form with a move has dx and dy before the count, so its pictures start at byte 7
	// instead of byte 3. The move is applied after the loop, so all pictures of the list share one
	// origin.
	int dx = 0, dy = 0;
	uint32 p;
	int count;
	if (code == AKC_ComplexChan2) {
		dx = (int16)aksq.u16le(pos + 2);
		dy = (int16)aksq.u16le(pos + 4);
		count = aksq.u8(pos + 6);
		p = pos + 7;
	} else {
		count = aksq.u8(pos + 2);
		p = pos + 3;
	}
	const bool he90 = _vm->_heversion >= 90;
	byte result = 0;
	for (int i = 0; i < count; i++) {
		// An entry is two signed 16-bit offsets and a picture number, 5 bytes in all. A number
		// byte with its top bit set takes one byte more: 0x83 followed by 0x21 is picture 0x321.
		if (!aksq.holds(p, 5)) {
			warning("AKOS limb at 0x%X: picture %d past the command stream", curpos, i);
			break;
		}
		const int xoff = (int16)aksq.u16le(p), yoff = (int16)aksq.u16le(p + 2);
		int number = aksq.ptr[p + 4];
		p += 5;
		if (number & 0x80) {
			number = ((number & 0x0F) << 8) | aksq.u8(p);
			p++;
		}
		if (useCond && _blocks.akct.ptr) {
			// Each condition is a 32-bit word, hence the factor 4. Pictures from the 33rd on have
			// no slot in condIndex and use their own number.
			const uint32 at = condTable + 4 * (uint32)(i < 32 ? condIndex[i] : i);
			uint32 c = _blocks.akct.u32le(at);
			if (!_blocks.akct.holds(at, 4))
				warning("AKOS limb at 0x%X: condition 0x%X past the condition table", curpos, at);
			uint32 shadowBits = 0;
			bool draw = true;
			if (c) {
				// The top two bits choose the test, the rest are matched against condMask. With
				// condMask = 1, the word 0x00000001 draws the picture and 0x80000001 hides it. A
				// word with no condition bits left draws whatever the mask.
				const uint32 type = c & 0xC0000000;
				c &= 0x3FFFFFFF;
				// In HE 90 and later these three bits carry shadow settings, so they must be
				// removed before the match or they would count as conditions.
				if (he90) {
					shadowBits = c & 0xE000;
					c &= ~0xE000u;
				}
				if (c) {
					const bool shared = (c & (uint32)condMask) != 0;
					draw = type == 0x80000000 ? !shared : shared;
				}
			}
			if (!draw)
				continue;
			// Set anew for each picture that passes its condition, so a shadowed picture does not
			// pass its mode to the next one in the list. Mode 3 needs the costume's colour map.
			if (he90)
				_shadowMode = (shadowBits & 0x8000) && _xmap ? 3 : 0;
		}
		_pic = akosPicture(_blocks, number);
		if (!_pic.data)
			continue;
		result |= drawPicture(_xmove + xoff, _ymove + yoff);
	}
	_xmove += dx;
	_ymove -= dy;
	return result;
}

// Copies the picture into the fields the codecs read. The positions are offsets from the actor,
// not target coordinates; each codec adds _actorX and _actorY and applies the mirroring itself.
// Only codec 1 returns anything but 0.
byte AkosRenderer::drawPicture(int xmoveCur, int ymoveCur) {
	_srcptr = _pic.data;
	_srcEnd = _pic.end;
	_width = _pic.width;
	_height = _pic.height;
	switch (_codec) {
	case 1:
		return codec1(xmoveCur, ymoveCur);
	case 5:
		return codec5(xmoveCur, ymoveCur);
	case 16:
		return codec16(xmoveCur, ymoveCur);
	case 32:
		return codec32(xmoveCur, ymoveCur);
	default:
		error("akos_drawLimb: invalid codec %d", _codec);
	}
}

// The pixels by which the screen is scrolled into an 8-pixel strip. The target begins at the
// strip's edge, so with scrollX = 21 the shift is 5 and target column 0 belongs to strip 2.
// maskView relies on this to line up plane bits with columns, and markDirty takes the shift off
// again.
int AkosRenderer::screenShift() const {
	return _vm->_virtScreens[kMainVirtScreen].scrollX & 7;
}

void AkosRenderer::markDirty(int left, int right, int top, int bottom) {
	const int shift = screenShift();
	_vm->markRectAsDirty(kMainVirtScreen, left - shift, right - shift, top, bottom, _actorID);
}

void AkosRenderer::widenDrawn(int top, int bottom) {
	if (top < _drawTop)
		_drawTop = top;
	if (bottom > _drawBottom)
		_drawBottom = bottom;
}

// Gives the z-plane from the target's top left corner, with the number of lines that can be read
// whole. A null base with 0 rows means nothing hides the actor.
AkosRenderer::MaskView AkosRenderer::maskView() const {
	MaskView m = {nullptr, 0, 0};
	const VirtScreen &vs = _vm->_virtScreens[kMainVirtScreen];
	const int firstStrip = (vs.scrollX - screenShift()) / 8;
	const byte *base = _vm->gdi.getMaskBuffer(firstStrip, 0, _zbuf);
	const int stride = _vm->gdi._numStrips;
	if (!base || stride <= 0)
		return m;
	// Every row must hold each strip of the target.
	const int bytes = (_out.w + 7) / 8 + 1;
	const byte *limit = searchLimit(base);
	int rows = _out.h;
	if (limit) {
		if (limit - base < bytes)
			return m;
		// The last row needs only the bytes it reads, not a full stride. For a target 320 wide,
		// bytes is 41; with a stride of 41 and 8000 bytes left, (8000 - 41) / 41 + 1 gives 195
		// rows, which end at byte 7995.
		rows = MIN<int>(rows, (int)((limit - base - bytes) / stride) + 1);
	}
	m.base = base;
	m.stride = stride;
	m.rows = rows;
	return m;
}

// ---- codec 1: column runs ----

// AKOS columns: one the scale drops is not shown, and the next one shown lies a step from the
// last one shown; none past the target's edge.
struct AkosColumnStep {
	static const bool kHides = true;
	AkosScaleTable entry;
	bool scaled;
	int limit, index, step, x, width;
	// Called when a column is finished: the table entry of that column decides whether the
	// following one is shown. The index moves on even for a hidden column, while x stays. The
	// column loop in codec1 does the same in the same order, so the two must be changed together.
	intptr_t operator()(bool &shown) {
		shown = !scaled || entry(index) < limit;
		index += step;
		if (!shown)
			return 0;
		x += step;
		return x < 0 || x >= width ? kCostumeColumnsEnd : step;
	}
};

// Draws a picture whose first column lands on the target, when it is unscaled with every row
// kept and every column on the target, or no z-plane bit lies under its kept rows on the
// target: true when it did. The kept rows land straight below each other, so that those on the
// target lie on the lines from y + firstKept; each run's kept rows are drawn as one, by the
// unscaled decoder (testing each pixel against the plane where some bit lies under them) or
// the scaled one.
bool AkosRenderer::drawUncovered(const CostumeCodecState &v1, const byte *src, const byte *end, int x, int y,
                                 int columns, int scaleIndexX, int scaleIndexY, const MaskView &masks,
                                 intptr_t firstByte, intptr_t lastByte, const CostumeRunColours &colours,
                                 const AkosScaleTable &entry) {
	// A false return means that nothing has been drawn and src is unread, so codec1 can go on with
	// its own row table and loop.
	const int height = _height;
	_keptRows.resize((size_t)height + 1);
	int *kept = _keptRows.data();
	// At full scale every row is kept unless the table holds 255 for it: then the kept rows
	// before each row are made only for the scaled decoder.
	const bool allKept = _scaleY == 255 && entry.noneFull(scaleIndexY, height);
	int keptRows = height;
	if (!allKept) {
		// kept[r] counts the kept rows before row r, so it is also the line, relative to y, on
		// which row r lands. Rows kept, dropped, kept give 0, 1, 1, 2; the extra last entry is the
		// total.
		kept[0] = 0;
		for (int r = 0; r < height; r++)
			kept[r + 1] = kept[r] + (entry(scaleIndexY + r) < _scaleY);
		keptRows = kept[height];
	}
	// Cuts the kept rows to the target's lines. With y = -3 the first three are passed over; with
	// y = 190, a target 200 high and 30 kept rows, endKept is 10.
	const int firstKept = CLIP(-y, 0, keptRows), endKept = CLIP(_out.h - y, firstKept, keptRows);
	// Lines past the plane's whole lines are never hidden.
	const int maskedEnd = CLIP(masks.rows - y, firstKept, endKept);
	// The size sets no real limit: it is huge with a plane and 0 without one. It is the row count
	// from maskView that keeps reads inside the plane.
	const uintptr_t planeSize = masks.base ? (uintptr_t)INTPTR_MAX : 0;
	const bool clear = costumeAreaUncovered((intptr_t)(y + firstKept) * masks.stride, masks.stride,
	                                        maskedEnd - firstKept, masks.base, planeSize, firstByte, lastByte);
	const intptr_t pitch = _out.pitch, top = x + (intptr_t)y * pitch;
	byte *pixels = (byte *)_out.pixels;
	const int lastX = x + v1.scaleXstep * (columns - 1);
	// Needs every row and column of the picture kept, and the last column on the target as well as
	// the first, which codec1 has checked; these decoders are given no edge to stop at.
	if (_scaleX == 255 && keptRows == height && lastX >= 0 && lastX < _out.w) {
		// A picture drawn whole from its start, as walking actors are frame after frame, is
		// put down from its image once it has been seen.
		if (clear && src == _pic.data && !v1.replen &&
		    _images->draw(src, end, v1.shr, _width, height, v1.scaleXstep, colours, pixels, top, pitch, columns,
		                  firstKept, endKept))
			return true;
		// Unscaled: under plane bits, each pixel tested.
		const CostumePlaneRows planeRows = {masks.base, planeSize, (intptr_t)y * masks.stride, masks.stride,
		                                    masks.rows - y};
		const UnscaledCostumeColumns draw = unscaledCostumeColumns(v1.shr, firstKept > 0 || endKept < height, !clear);
		draw(src, end, pixels, top, pitch, v1.scaleXstep, x, columns, height, v1.repcolor, v1.replen, firstKept,
		     endKept, &planeRows, colours);
		return true;
	}
	// Scaled pictures under plane bits need a test per pixel, which the scaled decoder has no
	// arguments for; codec1's loop draws them.
	if (!clear)
		return false;
	if (allKept)
		for (int r = 0; r <= height; r++)
			kept[r] = r;
	AkosColumnStep next = {entry, _scaleX != 255, _scaleX, scaleIndexX, v1.scaleXstep, x, _out.w};
	scaledCostumeColumns<AkosColumnStep>(v1.shr)(src, end, pixels, top, pitch, next, columns, height, v1.repcolor,
	                                             v1.replen, kept, firstKept, endKept, colours);
	return true;
}

byte AkosRenderer::codec1(int xmoveCur, int ymoveCur) {
	// The scale table: a custom one of the game's, else the small table in HE games.
	const byte *table = bigCostumeScaleTable;
	// Position 0 of the actor lies at the table's centre. A custom table below replaces the
	// entries and the size but not centre, which stays 384, or 128 from HE 61 on.
	int tableSize = 768, centre = 384;
	bool wrap = false;
	if (_vm->_heversion >= 61) {
		table = smallCostumeScaleTable;
		tableSize = 256;
		centre = 128;
		wrap = true;
	}
	if (_vm->VAR_CUSTOMSCALETABLE != 0xFF) {
		const int n = _vm->readVar(_vm->VAR_CUSTOMSCALETABLE);
		if (n > 0 && n < _vm->res.num[rtString] && _vm->res.isResourceLoaded(rtString, n)) {
			const byte *custom = _vm->getResourceAddress(rtString, n);
			const uint32 size = ResourceManager::blockSize(custom);
			if (custom && size) {
				table = custom;
				tableSize = (int)MIN<uint32>(size, 0x7FFFFFFF);
				wrap = false;
			}
		}
	}
	const AkosScaleTable entry = {table, tableSize, wrap};

	// A run byte holds the colour in its high bits and the length in its low bits. With 16
	// colours, 0x53 is colour 5 for 3 rows; with 32 colours, the same byte is colour 10 for 3
	// rows.
	CostumeCodecState v1 = {};
	const uint32 colors = _blocks.akpl.size;
	if (colors == 32) {
		v1.shr = 3;
		v1.mask = 7;
	} else if (colors == 64) {
		v1.shr = 2;
		v1.mask = 3;
	} else {
		v1.shr = 4;
		v1.mask = 15;
	}
	v1.srcEnd = _srcEnd;

	const int width = _width, height = _height;
	const int outW = _out.w, outH = _out.h;
	int x = _actorX, y = _actorY;
	int skip = 0;
	Area rect = {0, 0, 0, 0};
	int scaleIndexXStart;
	// Offset and rows are scaled by the same entries. A picture 50 rows high at ymoveCur = -50
	// starts at index 384 - 50 = 334; the 50 entries up to the centre both lift it and drop its
	// rows, so its bottom stays on the actor's line at each scale.
	int scaleIndexYStart = centre - ABS(ymoveCur);
	const bool unscaled = _scaleX == 255 && _scaleY == 255;

	if (unscaled) {
		// A mirrored picture runs rightwards from x, an unmirrored one leftwards. In the second
		// case the last column is x - width + 1, one to the right of rect.left, which explains the
		// +1 and -1 where columns are trimmed further down.
		if (_mirror) {
			x += xmoveCur;
			rect.left = x;
			rect.right = x + width;
		} else {
			x -= xmoveCur;
			rect.left = x - width;
			rect.right = x;
		}
		y += ymoveCur;
		rect.top = y;
		rect.bottom = y + height;
		scaleIndexXStart = _mirror ? centre - xmoveCur : centre + xmoveCur;
	} else {
		// The offset is made positive for the loops and its sign moves into step. Each pixel of it
		// counts only when its table entry is below the scale, so the offset shrinks along with
		// the picture.
		int step = -1;
		if (xmoveCur < 0) {
			xmoveCur = -xmoveCur;
			step = 1;
		}
		if (_mirror) {
			int idx = centre - xmoveCur;
			for (int i = 0; i < xmoveCur; i++)
				if (entry(idx++) < _scaleX)
					x -= step;
			int left = x, right = x;
			idx = scaleIndexXStart = centre - xmoveCur;
			for (int i = 0; i < width; i++) {
				// Counts the columns lying before the target's edge, and notes the table index of
				// the last one counted.
				if (right < 0) {
					skip++;
					scaleIndexXStart = idx;
				}
				if (entry(idx++) < _scaleX)
					right++;
			}
			rect.left = left;
			rect.right = right;
		} else {
			int idx = centre + xmoveCur;
			for (int i = 0; i < xmoveCur; i++)
				if (entry(idx--) < _scaleX)
					x += step;
			int left = x, right = x;
			idx = scaleIndexXStart = centre + xmoveCur;
			for (int i = 0; i < width; i++) {
				if (left >= outW) {
					skip++;
					scaleIndexXStart = idx;
				}
				if (entry(idx--) < _scaleX)
					left--;
			}
			rect.left = left;
			rect.right = right;
		}
		int idx = scaleIndexYStart;
		const int ystep = ymoveCur < 0 ? -1 : 1;
		for (int i = 0; i < ABS(ymoveCur); i++)
			if (entry(idx++) < _scaleY)
				y += ystep;
		int bottom = y;
		idx = scaleIndexYStart;
		for (int i = 0; i < height; i++)
			if (entry(idx++) < _scaleY)
				bottom++;
		rect.top = y;
		rect.bottom = bottom;
		// scaleIndexXStart belongs to the last column counted, so skip is lowered by one to make
		// that column the first one decoded. Changing one without the other would pair columns
		// with the wrong scale entries.
		if (skip)
			skip--;
	}

	// An override rectangle without width or height means that none is set. A picture wholly
	// outside it returns before anything is marked dirty.
	if (_vm->_heversion >= 71 && _clipOverride.left < _clipOverride.right && _clipOverride.top < _clipOverride.bottom) {
		rect.clip(_clipOverride.left, _clipOverride.top, _clipOverride.right, _clipOverride.bottom);
		if (rect.empty())
			return 1;
	}

	// In hit mode nothing is drawn, so nothing is marked dirty, and a point outside the picture's
	// bounds ends the work before any decoding.
	if (_actorHitMode) {
		if (_actorHitX < rect.left || _actorHitX >= rect.right || _actorHitY < rect.top || _actorHitY >= rect.bottom)
			return 0;
	} else {
		markDirty(rect.left, rect.right, rect.top, rect.bottom);
	}

	if (rect.top >= outH || rect.bottom <= 0 || rect.left >= outW || rect.right <= 0)
		return 0;

	// The result is 2 when no column is trimmed at either side and 1 when some are; rows cut at
	// the top or bottom do not change it.
	byte result = 1;
	int columns = width;
	v1.scaleXstep = _mirror ? 1 : -1;
	if (_mirror) {
		if (unscaled)
			skip = -x;
		// When the start side is cut, the far side is not trimmed here; the loop ends by itself
		// once x leaves the target. x moves to the edge because the skipped columns are no longer
		// decoded.
		if (skip > 0) {
			columns -= skip;
			skipCelLines(v1, skip);
			x = 0;
		} else {
			const int overhang = rect.right - outW;
			if (overhang <= 0)
				result = 2;
			else
				columns -= overhang;
		}
	} else {
		// The first column is at rect.right itself: with a target 320 wide and x = 322, columns
		// 322, 321 and 320 are off, skip is 3 and drawing starts at 319.
		if (unscaled)
			skip = rect.right - outW + 1;
		if (skip > 0) {
			columns -= skip;
			skipCelLines(v1, skip);
			x = outW - 1;
		} else if (rect.left < -1) {
			columns -= -1 - rect.left;
		} else {
			result = 2;
		}
	}
	if (columns <= 0)
		return 0;

	if (rect.left < 0)
		rect.left = 0;
	rect.top = CLIP<int>(rect.top, 0, outH);
	if (rect.bottom > outH)
		rect.bottom = outH;
	widenDrawn(rect.top, rect.bottom);

	// The decoder: column by column from the picture's start side.
	const byte *src = _srcptr;
	const byte *end = _srcEnd;
	const int pitch = _out.pitch;
	byte *pixels = (byte *)_out.pixels;
	const bool shadow1 = _shadowMode == 1 && _shadowTable;
	const bool shadow3 = _shadowMode == 3;
	if (_shadowMode == 2)
		error("codec1_spec2");
	// The map is indexed by colour * 256 plus the pixel underneath, so it must hold 256 * 256
	// bytes. The shadow palette table needs only 8 * 256 = 2048, since it is used for colours
	// below 8.
	const byte *xmap = _vm->_heversion >= 90 && _xmapSize >= 65536 ? _xmap : nullptr;
	const byte *shadow3Table =
	    _shadowTable && _shadowTable == _vm->_shadowPalette && _vm->_shadowPaletteSize >= 2048 ? _shadowTable : nullptr;

	const MaskView masks = maskView();
	// Rows past the plane's whole lines get an offset no column reaches.
	const intptr_t noMask = INTPTR_MIN / 2;
	const uintptr_t planeSize = masks.base ? (uintptr_t)INTPTR_MAX : 0;

	// The vertical scale drops the same rows from every column: where each row lands is
	// worked out once per picture. A picture of no height is one endless column, worked out
	// 256 rows at a time.
	const bool endless = height == 0;
	const int tableRows = endless ? 256 : height;
	_rowSpots.resize((size_t)tableRows);
	CostumeRowSpot *spots = _rowSpots.data();
	int nextIndexY = scaleIndexYStart;
	int nextY = y;
	int hitRow = -1; // the row of the column that lands on the hit point's line
	// The plane bytes of the columns the picture may reach: where none holds a bit, nothing
	// needs testing.
	const int lastX = x + v1.scaleXstep * (columns - 1);
	const intptr_t firstByte = CLIP(MIN(x, lastX), 0, outW - 1) >> 3;
	const intptr_t lastByte = CLIP(MAX(x, lastX), 0, outW - 1) >> 3;
	bool uncovered = true, straight = false;
	// Goes on from nextIndexY and nextY, which lets an endless column continue where the last 256
	// rows stopped. A row dropped by the scale or off the target gets dst = -1; a dropped row
	// takes no line, so the next kept row lands where it would have been. uncovered and straight
	// are worked out again for each filling.
	auto fillRows = [&]() {
		hitRow = -1;
		for (int r = 0; r < tableRows; r++) {
			CostumeRowSpot &s = spots[r];
			s.dst = -1;
			s.mask = noMask;
			if (entry(nextIndexY++) < _scaleY) {
				if (nextY == _actorHitY)
					hitRow = r;
				if (nextY >= 0 && nextY < outH) {
					s.dst = (intptr_t)nextY * pitch;
					if (nextY < masks.rows)
						s.mask = (intptr_t)nextY * masks.stride;
				}
				nextY++;
			}
		}
		uncovered = costumeRowsUncovered(spots, tableRows, masks.base, planeSize, firstByte, lastByte);
		straight = uncovered && costumeRowsStraight(spots, tableRows, pitch);
	};

	// Each colour number's colour, and the table it shades what lies under it through instead.
	const int colourCount = 256 >> v1.shr;
	CostumeRunColours runColours;
	const byte *colours = runColours.colours;
	const byte *const *lookups = runColours.lookups;
	for (int c = 0; c < colourCount; c++) {
		const byte pcolor = _palette[c];
		const byte *lookup = nullptr;
		// In mode 1 only pixels whose palette colour is 13 shade what is under them. In mode 3 the
		// costume's colour map serves for each colour; without it, the shadow palette serves for
		// colours below 8. Other colours are drawn as they are.
		if (shadow1) {
			if (pcolor == 13)
				lookup = _shadowTable;
		} else if (shadow3) {
			if (xmap)
				lookup = xmap + pcolor * 256;
			else if (shadow3Table && pcolor < 8)
				lookup = shadow3Table + pcolor * 256;
		}
		runColours.set(c, pcolor, lookup);
	}

	// Hit tests need the row that meets the hit line, and endless pictures have no row total, so
	// both go through the loop below.
	if (!_actorHitMode && !endless && x >= 0 && x < outW &&
	    drawUncovered(v1, src, end, x, y, columns, scaleIndexXStart, scaleIndexYStart, masks, firstByte, lastByte,
	                  runColours, entry))
		return result;
	fillRows();

	const bool hitMode = _actorHitMode;
	int scaleIndexX = scaleIndexXStart;
	int row = 0;
	// Whether the column is drawn, and where.
	bool shown = x >= 0 && x < outW;
	byte *column = pixels + x;
	// The plane has one bit per pixel, highest bit first: x = 13 is byte 1, bit 0x04.
	intptr_t maskByte = x >> 3;
	byte maskBit = (byte)(0x80 >> (x & 7));
	byte color = v1.repcolor;
	int len = v1.replen;
	// Skipping columns may stop inside a run; its remaining length is used up before the next byte
	// is read.
	bool pending = len > 0;

	for (;;) {
		if (!pending) {
			if (src >= end)
				break;
			const byte b = *src++;
			color = (byte)(b >> v1.shr);
			len = b & v1.mask;
			// A length of 0 means that the next byte holds it: with 16 colours, 0x50 0x14 is
			// colour 5 for 20 rows. Data ending between the two bytes ends the picture.
			if (!len) {
				if (src >= end)
					break;
				len = *src++;
			}
		}
		pending = false;
		// The run, a column's part at a time; transparent runs are passed over whole.
		while (len > 0) {
			// Runs go on across columns: at row 40 of a picture 50 high, a run of 20 gives 10 rows
			// here and 10 at the top of the next column.
			const int n = MIN(len, tableRows - row);
			if (color) {
				if (hitMode) {
					// A hit needs a run of a colour other than 0 on the point; the z-plane is not
					// consulted.
					if (x == _actorHitX && hitRow >= row && hitRow < row + n) {
						_actorHitResult = true;
						return result;
					}
				} else if (shown) {
					// Goes from the cheapest case to the dearest: rows evenly spaced and unhidden,
					// rows unhidden but uneven, and finally a plane test for each pixel.
					if (straight)
						drawStraightCostumeRun(column + spots[row].dst, n, pitch, colours[color], lookups[color]);
					else if (uncovered)
						drawUncoveredCostumeRun(spots + row, n, column, colours[color], lookups[color]);
					else
						drawCostumeRun(spots + row, n, column, masks.base, planeSize, maskByte, maskBit, colours[color],
						               lookups[color]);
				}
			}
			row += n;
			len -= n;
			if (row < tableRows)
				continue;
			row = 0;
			if (endless) {
				fillRows();
				continue;
			}
			// Ends on the column count before moving x, so surplus data after the last column is
			// not drawn.
			if (--columns == 0)
				return result;
			if (_scaleX == 255 || entry(scaleIndexX) < _scaleX) {
				x += v1.scaleXstep;
				if (x < 0 || x >= outW)
					return result;
				shown = true;
				column = pixels + x;
				maskByte = x >> 3;
				maskBit = (byte)(0x80 >> (x & 7));
			} else {
				shown = false;
			}
			// Advances for dropped columns too, since the index follows the picture's columns and
			// x follows the target's.
			scaleIndexX += v1.scaleXstep;
		}
	}
	return result;
}

// ---- codec 5: BOMP pictures ----

byte AkosRenderer::codec5(int xmoveCur, int ymoveCur) {
	if (_actorHitMode)
		error("codec5: _actorHitMode not yet implemented");
	Area rect;
	rect.left = _mirror ? _actorX + xmoveCur - 1 : _actorX - xmoveCur - _width + 1;
	rect.right = rect.left + _width;
	rect.top = _actorY + ymoveCur;
	rect.bottom = rect.top + _height;
	markDirty(rect.left, rect.right, rect.top, rect.bottom);

	Area clipped = rect;
	clipped.clip(0, 0, _out.w, _out.h);
	// The palette pointer is cleared on both returns, so a later BOMP drawing does not pick up
	// this actor's colours.
	if (clipped.empty()) {
		_vm->_bompActorPalettePtr = nullptr;
		return 0;
	}
	widenDrawn(clipped.top, clipped.bottom);

	BompDrawData bd;
	memset(&bd, 0, sizeof(bd));
	bd.dst = _out;
	bd.x = _mirror ? _actorX + xmoveCur : _actorX - xmoveCur - _width + 1;
	bd.y = rect.top;
	bd.srcwidth = _width;
	bd.srcheight = _height;
	bd.dataptr = _srcptr;
	// The scale is fixed at 255, so _scaleX and _scaleY have no effect on pictures of this codec.
	bd.scale_x = bd.scale_y = 255;
	bd.shadowMode = _shadowMode;
	// The mask from the target's (0, 0), when the plane holds every line of the target.
	const MaskView masks = maskView();
	// drawBomp receives no row count here, so a plane that is short of lines is left out
	// altogether instead of being used in part.
	bd.maskPtr = masks.rows >= _out.h ? masks.base : nullptr;
	_vm->drawBomp(bd, !_mirror);
	_vm->_bompActorPalettePtr = nullptr;
	return 0;
}

// ---- codec 16: bit-packed colour changes ----

bool Akos16Reader::setup(const byte *data, const byte *dataEnd) {
	if (!data || dataEnd - data < 4)
		return false;
	shift = data[0];
	color = data[1];
	bits = READ_LE_UINT16(data + 2);
	numbits = 16;
	src = data + 4;
	end = dataEnd;
	repeatMode = false;
	repeatCount = 0;
	if (shift < 1 || shift > 8)
		return false;
	mask = (byte)((1 << shift) - 1);
	return true;
}

// Past the end it supplies zeros, and a 0 bit is the code for "same colour", so a cut picture
// continues in its last colour.
byte Akos16Reader::next() {
	return src < end ? *src++ : 0;
}

// New bits go above the unread ones: with 5 bits left, the byte is shifted by 5 and 13 are held.
// At least 8 bits are available afterwards, enough for a whole colour or repeat count.
void Akos16Reader::refill() {
	if (numbits <= 8) {
		bits |= (uint16)(next() << numbits);
		numbits += 8;
	}
}

// Returns the current colour and reads the code for the one after it, so the header's colour is
// the first pixel. Codes are taken from the low end: 0 keeps the colour, 1 then 0 is followed by a
// new colour of shift bits, 1 then 1 is followed by a 3-bit change.
inline byte Akos16Reader::pixel() {
	const byte out = color;
	if (repeatMode) {
		if (--repeatCount <= 0)
			repeatMode = false;
		return out;
	}
	refill();
	if (!(bits & 1)) {
		bits >>= 1;
		numbits--;
	} else if (!(bits & 2)) {
		bits >>= 2;
		numbits -= 2;
		refill();
		color = (byte)(bits & mask);
		bits >>= shift;
		numbits = (byte)(numbits - shift);
		refill();
	} else {
		bits >>= 2;
		numbits -= 2;
		const int d = bits & 7;
		bits >>= 3;
		numbits -= 3;
		// The change runs from -4 to 3, so d = 6 adds 2. The value 4 would change nothing and
		// marks a repeat instead.
		if (d != 4) {
			color = (byte)(color + d - 4);
		} else {
			repeatMode = true;
			refill();
			// The count includes the pixel being returned: a byte of 5 stores 4, giving this pixel
			// and four more before the next code is read.
			repeatCount = (bits & 0xFF) - 1;
			bits >>= 8;
			numbits -= 8;
			refill();
		}
	}
	return out;
}

void Akos16Reader::decodeLine(byte *dst, int count, int dir) {
	for (int i = 0; i < count; i++) {
		*dst = pixel();
		dst += dir;
	}
}

// Pixels to be skipped must still be decoded, because codes vary in length and colours build on
// the ones before.
void Akos16Reader::skip(int64 count) {
	for (int64 i = 0; i < count; i++) {
		// Past the data every code keeps the colour: the rest of the skip changes nothing.
		if (src >= end && !bits && !repeatMode)
			return;
		pixel();
	}
}

// Each row is decoded into a line buffer, hidden pixels are turned transparent there, and the rest
// is put on the target through the shadow mode. skipBefore passes the pixels before the first
// visible one, skipAfter those between two visible rows.
void AkosRenderer::akos16Decompress(byte *dest, int pitch, const byte *src, const byte *end, int width, int height,
                                    int dir, int64 skipBefore, int skipAfter, byte transparent, int left, int top) {
	if (width <= 0 || height <= 0)
		return;
	Akos16Reader r;
	if (!r.setup(src, end)) {
		warning("AKOS codec 16 picture too short or of %d bits per colour", src && end - src >= 1 ? src[0] : 0);
		return;
	}
	std::vector<byte> line((size_t)width);
	// The buffer is kept in left to right order so that masking and shading need not know the
	// direction. For dir = -1 it is filled from its right end, and dest, which points at the
	// rightmost pixel, moves back to the leftmost.
	byte *lineStart = dir < 0 ? line.data() + width - 1 : line.data();
	if (dir < 0)
		dest -= width - 1;

	// A shadow mode whose table is absent or too small falls back to plain drawing.
	int mode = _shadowMode;
	if (mode == 1 && !_shadowTable)
		mode = 0;
	if (mode == 3 && !(_shadowTable && _shadowTable == _vm->_shadowPalette && _vm->_shadowPaletteSize >= 2048))
		mode = 0;
	const bool he70 = _vm->_heversion == 70 && _shadowTable;

	const MaskView masks = maskView();
	r.skip(skipBefore);
	for (int row = 0; row < height; row++) {
		r.decodeLine(lineStart, width, dir);
		if (const byte *mrow = masks.row(top + row))
			bompApplyMask(line.data(), mrow + (left >> 3), (byte)(0x80 >> (left & 7)), width, transparent);
		bompApplyShadow(mode, _shadowTable, line.data(), dest, width, transparent, he70);
		r.skip(skipAfter);
		dest += pitch;
	}
}

byte AkosRenderer::codec16(int xmoveCur, int ymoveCur) {
	if (_actorHitMode)
		error("codec16: _actorHitMode not yet implemented");
	const byte transparent = _vm->_heversion >= 61 ? _palette[0] : 255;
	const int width = _width, height = _height;
	int left = _mirror ? _actorX + xmoveCur : _actorX - xmoveCur - width + 1;
	int top = _actorY + ymoveCur;
	int right = left + width, bottom = top + height;

	// The bounds pixels may fall in: the target, within a valid HE clip rectangle.
	int boundLeft = 0, boundTop = 0, boundRight = _out.w, boundBottom = _out.h;
	if (_vm->_heversion >= 71 && _clipOverride.left < _clipOverride.right && _clipOverride.top < _clipOverride.bottom) {
		boundLeft = MAX<int>(boundLeft, _clipOverride.left);
		boundTop = MAX<int>(boundTop, _clipOverride.top);
		boundRight = MIN<int>(boundRight, _clipOverride.right);
		boundBottom = MIN<int>(boundBottom, _clipOverride.bottom);
		if (MAX(left, boundLeft) >= MIN(right, boundRight) || MAX(top, boundTop) >= MIN(bottom, boundBottom))
			return 0;
	}
	markDirty(left, right, top, bottom);

	// The first and last visible column and row, both inclusive, counted from the picture's left
	// and top as it appears on the target.
	int skipX = 0, lastX = width - 1, skipY = 0, lastY = height - 1;
	if (left < boundLeft) {
		skipX = boundLeft - left;
		left = boundLeft;
	}
	if (right > boundRight) {
		lastX -= right - boundRight;
		right = boundRight;
	}
	if (top < boundTop) {
		skipY = boundTop - top;
		top = boundTop;
	}
	if (bottom > boundBottom) {
		lastY -= bottom - boundBottom;
		bottom = boundBottom;
	}
	if (skipX > lastX || skipY > lastY)
		return 0;
	widenDrawn(top, bottom);

	int dir, destX;
	if (_mirror) {
		dir = 1;
		destX = left;
	} else {
		dir = -1;
		destX = right - 1;
		// Unmirrored, the data begins at the right edge, so the cuts change sides. With width 20,
		// 3 columns cut at the left and 5 at the right, skipX and lastX go from 3 and 14 to 5 and
		// 16; 12 columns remain either way.
		const int t = skipX;
		skipX = width - 1 - lastX;
		lastX = width - 1 - t;
	}
	const int outW = lastX - skipX + 1;
	const int outH = lastY - skipY + 1;
	// In that example with 2 rows cut at the top, before is 5 + 2 * 20 = 45. after is 8: the 3
	// columns left in the row and the 5 to pass at the start of the next.
	const int64 before = skipX + (int64)skipY * width;
	const int after = width - outW;
	byte *dest = (byte *)_out.pixels + top * _out.pitch + destX;
	akos16Decompress(dest, _out.pitch, _srcptr, _srcEnd, outW, outH, dir, before, after, transparent, left, top);
	return 0;
}

// ---- codec 32: HE Wiz pictures ----

byte AkosRenderer::codec32(int xmoveCur, int ymoveCur) {
	// The source rectangle is handed on as a Common::Rect, whose 16-bit fields could not hold
	// larger sizes.
	if (_width > 0x7FFF || _height > 0x7FFF) {
		warning("AKOS Wiz picture of %d x %d is too large", _width, _height);
		return 0;
	}
	Area dst;
	dst.left = _mirror ? _actorX + xmoveCur : _actorX - xmoveCur - _width + 1;
	dst.top = _actorY + ymoveCur;
	dst.right = dst.left + _width;
	dst.bottom = dst.top + _height;
	// Starts as the whole picture in its own coordinates. Each cut below takes the same amount off
	// the same side of both areas, so they keep equal sizes.
	Area src = {0, 0, _width, _height};

	Area clip = {0, 0, _out.w, _out.h};
	if (_clipOverride.left < _clipOverride.right && _clipOverride.top < _clipOverride.bottom)
		clip.clip(_clipOverride.left, _clipOverride.top, _clipOverride.right, _clipOverride.bottom);
	// Source and destination are cut together, side by side.
	if (dst.left < clip.left) {
		src.left += clip.left - dst.left;
		dst.left = clip.left;
	}
	if (dst.top < clip.top) {
		src.top += clip.top - dst.top;
		dst.top = clip.top;
	}
	if (dst.right > clip.right) {
		src.right -= dst.right - clip.right;
		dst.right = clip.right;
	}
	if (dst.bottom > clip.bottom) {
		src.bottom -= dst.bottom - clip.bottom;
		dst.bottom = clip.bottom;
	}
	if (dst.empty() || src.empty())
		return 0;
	// Unlike the other codecs, this one marks only the part left after clipping, and marks nothing
	// when that is empty.
	markDirty(dst.left, dst.right, dst.top, dst.bottom);
	widenDrawn(dst.top, dst.bottom);

	const byte *palette = nullptr;
	if (_vm->_heversion >= 99) {
		const ScummEngine_v99he *he = static_cast<const ScummEngine_v99he *>(_vm);
		if (he->_hePalettes)
			palette = he->_hePalettes + 1792;
	}
	byte *out = (byte *)_out.pixels + dst.top * _out.pitch + dst.left;
	const Common::Rect srcRect((int16)src.left, (int16)src.top, (int16)src.right, (int16)src.bottom);
	// The colour map is passed only in shadow mode 3, the mode drawLimbCode sets when a map exists
	// and the picture's condition asks for it.
	Wiz::decompressWizImage(out, _out.pitch, srcRect, _srcptr, _shadowMode == 3 ? _xmap : nullptr, palette);
	return 0;
}

} // End of namespace Scumm
