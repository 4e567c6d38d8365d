// Costumes: the renderer base shared by every family, and the classic costumes of
// versions 1 to 6 (their loader, animation and column RLE renderer).
#include "scumm/costume.h"

#include "common/endian.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/costume_images.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/sound.h"
#include "scumm/util.h"

#include <cstring>

namespace Scumm {

// A script variable of the costume's engine, through the engine's guarded access.
#define ENGINE_VAR(x) (*_vm->varAddress(_vm->x, #x, __FILE__, __LINE__))

namespace {

// 8-bit bit reversal.
constexpr byte reverseBits(int v) {
	byte r = 0;
	// Bit b lands on bit 7 - b, so 1 gives 128 and 6 gives 96.
	for (int b = 0; b < 8; b++)
		if (v & (1 << b))
			r |= (byte)(0x80 >> b);
	return r;
}

// Both halves are worked out at compile time. The first 128 entries are listed and all odd. The
// rest reverse the bits of i - 128, which has no bit 7, so they are all even: entry 128 is 0,
// entry 129 is 128 and entry 130 is 64.
struct SmallScaleTable {
	byte entries[256];
	constexpr SmallScaleTable() : entries() {
		constexpr byte kFirstHalf[128] = {
		    255, 253, 125, 189, 61,  221, 93,  157, 29,  237, 109, 173, 45,  205, 77,  141, 13,  245, 117,
		    181, 53,  213, 85,  149, 21,  229, 101, 165, 37,  197, 69,  133, 5,   249, 121, 185, 57,  217,
		    89,  153, 25,  233, 105, 169, 41,  201, 73,  137, 9,   241, 113, 177, 49,  209, 81,  145, 17,
		    225, 97,  161, 33,  193, 65,  129, 1,   251, 123, 187, 59,  219, 91,  155, 27,  235, 107, 171,
		    43,  203, 75,  139, 11,  243, 115, 179, 51,  211, 83,  147, 19,  227, 99,  163, 35,  195, 67,
		    131, 3,   247, 119, 183, 55,  215, 87,  151, 23,  231, 103, 167, 39,  199, 71,  135, 7,   239,
		    111, 175, 47,  207, 79,  143, 15,  223, 95,  159, 31,  191, 63,  127};
		for (int i = 0; i < 128; i++)
			entries[i] = kFirstHalf[i];
		for (int i = 128; i < 256; i++)
			entries[i] = reverseBits(i - 128);
	}
};

constexpr SmallScaleTable kSmallScaleTable;

} // namespace

// The exported array is spelled out entry by entry from the constexpr table, eight to a ROW and 64
// to a ROW64, so it holds its values before any dynamic initialisation runs.
const byte smallCostumeScaleTable[256] = {
#define ROW(i) kSmallScaleTable.entries[i], kSmallScaleTable.entries[i + 1], kSmallScaleTable.entries[i + 2], \
	kSmallScaleTable.entries[i + 3], kSmallScaleTable.entries[i + 4], kSmallScaleTable.entries[i + 5], \
	kSmallScaleTable.entries[i + 6], kSmallScaleTable.entries[i + 7]
#define ROW64(i) ROW(i), ROW(i + 8), ROW(i + 16), ROW(i + 24), ROW(i + 32), ROW(i + 40), ROW(i + 48), ROW(i + 56)
    ROW64(0), ROW64(64), ROW64(128), ROW64(192)
#undef ROW64
#undef ROW
};

// ---- the renderer base ----

byte BaseCostumeRenderer::drawCostume(const VirtScreen &vs, int numStrips, const Actor *a, bool drawToBackBuf) {
	// Drawing starts on a strip boundary, so that a target column's low three bits pick its
	// z-plane bit. With scrollX 13 the shift is 5: the target begins 5 pixels further left, the
	// actor moves 5 to the right to stay in place, and mainRoutine() skips 13 / 8 = 1 plane byte.
	const int shift = vs.scrollX & 7;
	byte *start = drawToBackBuf && vs.backPixels ? vs.getBackPixels(0, 0) : vs.getPixels(0, 0);
	_out = vs;
	_out.pixels = start - shift;
	_out.w = vs.pitch;
	_out.h = vs.h;
	_actorX += shift;
	_numStrips = numStrips;

	// The move offsets add up from limb to limb, as drawLimb() adds each picture's own move after
	// placing it. They must be reset for each actor, and the limbs must be drawn in ascending
	// order.
	_xmove = _ymove = 0;
	if ((_vm->_gameFeatures & GF_OLD_BUNDLE) && _vm->_version != 1) {
		_xmove = -72;
		_ymove = -100;
	}

	// The limbs' results are bits: 3 means that some limb was cut at an edge and another was not.
	byte result = 0;
	for (int limb = 0; limb < 16; limb++)
		result |= drawLimb(a, limb);
	return result;
}

BaseCostumeRenderer::BaseCostumeRenderer(ScummEngine *vm) : _vm(vm), _images(new CostumeImages()) {
}

BaseCostumeRenderer::~BaseCostumeRenderer() {
}

// Runs carry on across column ends, so columns can be skipped just by reading their pixels off.
// With a height of 10, two columns are 20 pixels: if 15 are gone and a run of 8 comes, 5 are
// dropped and 3 stay pending in repcolor and replen.
void BaseCostumeRenderer::skipCelLines(CostumeCodecState &v1, int count) {
	int64 left = (int64)count * _height;
	const byte *src = _srcptr;
	const byte *end = v1.srcEnd ? v1.srcEnd : _srcEnd;
	int color = 0, len = 0;
	// When the skipped pixels end exactly with a run, or the stream gives out, nothing is pending
	// and the decoder begins by reading a new run.
	v1.replen = 0;
	while (left > 0 && readCostumeRun(src, end, v1.shr, v1.mask, color, len)) {
		if (len > left) {
			v1.repcolor = (byte)color;
			v1.replen = (byte)(len - left);
			break;
		}
		left -= len;
	}
	// Moving the source pointer also tells proc3() that the picture no longer starts at
	// _pictureStart, so it can't be put down from a whole image.
	_srcptr = src;
}

// ---- classic costumes: the loader ----

ClassicCostumeLoader::ClassicCostumeLoader(ScummEngine *vm) : BaseCostumeLoader(vm) {
}

uint16 ClassicCostumeLoader::readOffset(const byte *p) const {
	return inside(p, 2) ? READ_LE_UINT16(p) : 0;
}

const byte *ClassicCostumeLoader::at(uint32 offset, uint32 n) const {
	// The size of the offset is tested before it is added, since a very large one could wrap a
	// 32-bit pointer round to an address that looks valid.
	if (!_adjBase || offset > 0x7FFFFFFF)
		return nullptr;
	const byte *p = _adjBase + offset;
	return inside(p, n) ? p : nullptr;
}

byte ClassicCostumeLoader::command(uint32 j) const {
	const byte *p = _animCmds ? _animCmds + j : nullptr;
	return inside(p, 1) ? *p : 0x7B;
}

void ClassicCostumeLoader::loadCostume(int id) {
	byte *ptr = _vm->getResourceAddress(rtCostume, id);
	// Each actor's draw asks again for its costume: one read before, still in its block,
	// is what a reading now would give.
	if (ptr && _baseptr && id == _id && ptr == _start && _vm->res.blockChanges() == _readAt)
		return;
	// Everything is cleared before the new costume is read. When the resource is missing or too
	// short, _baseptr stays null, which is what costumeDecodeData() and drawLimb() test before
	// using any table.
	_id = id;
	_start = _end = _adjBase = _baseptr = nullptr;
	_animCmds = _dataOffsets = _palette = _frameOffsets = nullptr;
	_numColors = _numAnim = _format = 0;
	_mirror = false;
	if (!ptr)
		return;
	_readAt = _vm->res.blockChanges();
	_start = ptr;
	_end = ptr + ResourceManager::blockSize(ptr);

	const bool oldBundle = (_vm->_gameFeatures & GF_OLD_BUNDLE) != 0;
	// The base is chosen so that the same fields sit at the same distances for each block layout:
	// the animation count at 6, the format at 7 and the palette at 8. For old bundles it lies 2
	// bytes before the resource, so byte 6 there is the resource's byte 4.
	if (oldBundle)
		_baseptr = ptr - 2;
	else if (_vm->_gameFeatures & GF_SMALL_BLOCK_HEADER)
		_baseptr = ptr;
	else if (_vm->_version >= 6)
		_baseptr = ptr + 8;
	else
		_baseptr = ptr + 2;

	// The test is on bytes 6 and 7 rather than on the base, which may itself lie before the
	// resource.
	if (!inside(_baseptr + 6, 2)) {
		warning("Costume %d is too short (%u bytes)", id, (uint)(_end - _start));
		_baseptr = nullptr;
		return;
	}
	_numAnim = _baseptr[6];
	// The low seven bits are the format and the top bit is the mirror flag: 0xD8 is format 0x58,
	// mirrored.
	_format = _baseptr[7] & 0x7F;
	_mirror = (_baseptr[7] & 0x80) != 0;
	switch (_format) {
	case 0x57:
		_numColors = 0;
		break;
	case 0x58:
	case 0x60:
		_numColors = 16;
		break;
	case 0x59:
	case 0x61:
		_numColors = 32;
		break;
	default:
		error("Costume %d with format 0x%X is invalid", id, _format);
	}

	// This is how many palette bytes the costume stores, which may differ from its number of
	// colours: old bundles store one, or none in format 0x57. Each table after the palette moves
	// by this amount.
	int paletteSize = _numColors;
	if (oldBundle)
		paletteSize = _format == 0x57 ? 0 : 1;
	_adjBase = _baseptr + (oldBundle ? 2 : 0) + (_format == 0x57 ? 4 : 0);
	_palette = _baseptr + 8;
	_frameOffsets = _baseptr + 10 + paletteSize;
	// The limb table before it holds 2 bytes a limb, 16 for the 8 limbs of format 0x57 and 32 for
	// 16 limbs, hence 26 and 42. With 16 palette bytes the command offset is at 24, the limb table
	// at 26 and the animation table at 58.
	_dataOffsets = _baseptr + (_format == 0x57 ? 26 : 42) + paletteSize;
	const uint16 cmds = readOffset(_baseptr + 8 + paletteSize);
	_animCmds = _adjBase + cmds;
}

// A definition is a limb mask followed by an entry for each set bit: a command index and, unless
// that index means "no picture", a byte with the length and the play-once flag. Only limbs also
// selected by usemask have their state changed.
void ClassicCostumeLoader::costumeDecodeData(Actor *a, int frame, uint usemask) {
	loadCostume(a->_costume);
	if (!_baseptr)
		return;

	// Each frame has four entries, one per direction: frame 3 in direction 2 is entry 14. _numAnim
	// works as the highest index, so an entry equal to it is accepted.
	const int anim = angleToOldDirection(a->_facing) + frame * 4;
	if (anim > _numAnim)
		return;
	const uint16 offset = readOffset(_dataOffsets + anim * 2);
	// A zero offset marks an animation the costume does not define; readOffset() gives the same
	// zero for an entry outside the costume. Either way the actor keeps its state.
	if (!offset)
		return;

	// A definition that runs past the costume's end stops where the bytes stop.
	const byte *p = at(offset);
	if (!p)
		return;
	auto next = [&](int &out) {
		if (!inside(p, 1))
			return false;
		out = *p++;
		return true;
	};
	int b0, b1;
	uint mask;
	if (_vm->_version == 1) {
		if (!next(b0))
			return;
		// Version 1 stores 8 mask bits. They are moved up so that limb 0 is on bit 15, as with the
		// two-byte mask.
		mask = (uint)b0 << 8;
	} else {
		if (!next(b0) || !next(b1))
			return;
		mask = (uint)(b0 | (b1 << 8));
	}

	CostumeData &cost = a->_cost;
	// Both masks shift left together, so bit 15 stands for the current limb: 0xA000 names limbs 0
	// and 2. The loop ends once no named limb is left in the low 16 bits.
	for (int limb = 0; limb < 16 && (mask & 0xFFFF); limb++, mask <<= 1, usemask <<= 1) {
		if (!(mask & 0x8000))
			continue;
		uint j;
		if (_vm->_version <= 3) {
			if (!next(b0))
				return;
			// The one-byte "no picture" value is widened, so that the tests below work for both
			// index sizes.
			j = b0 == 0xFF ? 0xFFFF : (uint)b0;
		} else {
			if (!next(b0) || !next(b1))
				return;
			j = (uint)(b0 | (b1 << 8));
		}
		int extra = 0;
		if (j != 0xFFFF && !next(extra))
			return;
		// This test comes after the entry's bytes are read. Skipping an unselected limb any
		// earlier would leave its bytes to be taken for the next limb's entry.
		if (!(usemask & 0x8000))
			continue;
		if (j == 0xFFFF) {
			// 0xFFFF switches the limb off: increaseAnims() and drawLimb() both pass over it.
			cost.curpos[limb] = 0xFFFF;
			cost.start[limb] = 0;
			cost.frame[limb] = (uint16)frame;
			continue;
		}
		const byte cmd = command(j) & 0x7F;
		// When the first command is 0x7A or 0x79, the entry just starts or stops the limb being
		// drawn. Its position and range stay as they were.
		if (cmd == 0x7A) {
			cost.stopped &= ~(1 << limb);
		} else if (cmd == 0x79) {
			cost.stopped |= 1 << limb;
		} else {
			cost.curpos[limb] = cost.start[limb] = (uint16)j;
			// The range includes its last command. With j 20 and extra 0x83 it runs from 20 to 23,
			// and bit 15 of curpos makes it stay at 23 rather than start again.
			cost.end[limb] = (uint16)(j + (extra & 0x7F));
			if (extra & 0x80)
				cost.curpos[limb] |= 0x8000;
			cost.frame[limb] = (uint16)frame;
		}
	}
}

byte ClassicCostumeLoader::increaseAnims(Actor *a) {
	byte r = 0;
	for (int limb = 0; limb < 16; limb++)
		if (a->_cost.curpos[limb] != 0xFFFF)
			r += increaseAnim(a, limb);
	// The sum is the number of limbs whose command changed, from 0 to 16.
	return r;
}

byte ClassicCostumeLoader::increaseAnim(Actor *a, int limb) {
	CostumeData &cost = a->_cost;
	const uint16 highflag = cost.curpos[limb] & 0x8000;
	uint16 i = cost.curpos[limb] & 0x7FFF;
	const uint16 start = cost.start[limb], end = cost.end[limb];
	// The command before the step is kept, to tell at the end whether the limb now shows something
	// else.
	const byte code = command(i) & 0x7F;
	if (_vm->_version <= 3 && (command(i) & 0x80))
		cost.soundCounter++;

	// A range of nothing but counting and sound commands would never end a step: one
	// pass over it at most.
	const uint32 limit = (uint32)(uint16)(end - start) + 2;
	for (uint32 steps = 0;; steps++) {
		// Without the flag the position goes round: for a range of 20 to 23, 23 is followed by 20.
		// With it the position moves up to the end and stays there.
		if (!highflag) {
			if (i < end)
				i++;
			else
				i = start;
		} else if (i != end) {
			i++;
		}
		const byte nc = command(i) & 0x7F;
		bool skipped = false;
		// Counting and sound commands take effect in passing: they are carried out and the loop
		// moves on, so that a step ends on a command for the limb itself.
		if (nc == 0x7C) {
			cost.animCounter++;
			skipped = true;
		} else if (_vm->_version < 6 && nc == 0x78) {
			cost.soundCounter++;
			skipped = true;
		} else if (_vm->_version >= 6 && nc >= 0x71 && nc <= 0x78) {
			// Codes 0x71 to 0x78 choose one of the actor's eight sounds. For _heversion 60 the
			// order is reversed, so 0x71 is slot 7 there and slot 0 otherwise.
			const int slot = _vm->_heversion == 60 ? 0x78 - nc : nc - 0x71;
			if (_vm->_soundFrontEnd)
				_vm->_soundFrontEnd->addSoundToQueue(a->_sound[slot]);
			skipped = true;
		}
		// A range of a single command has nowhere to move on to, so the step ends on it even when
		// it is a counting or sound command.
		if (skipped && start != end) {
			if (steps < limit)
				continue;
			warning("Costume %d: limb %d of actor %d loops over commands without a picture", _id, limb, a->_number);
		}
		// The play-once flag was taken off for the arithmetic and has to go back, or the next step
		// would loop.
		cost.curpos[limb] = (uint16)(i | highflag);
		return (command(i) & 0x7F) != code;
	}
}

// ---- classic costumes: the renderer ----

namespace {

// Classic columns: one the scale drops is drawn over by the next; none past the target's
// edge. The scale index ends where the next column would read it.
struct ClassicColumnStep {
	// Being a compile-time constant, this lets drawScaledCostumeColumns() leave out its test for
	// hidden columns.
	static const bool kHides = false;
	const byte *table;
	bool scaled;
	byte limit, index;
	int step, x, width;
	// A dropped column gives a step of 0, so the column after it lands on the same x and draws
	// over it. At the target's edge it returns before the index moves, just as the column loop at
	// the end of proc3() does.
	intptr_t operator()(bool &) {
		intptr_t d = 0;
		if (!scaled || table[index] < limit) {
			x += step;
			if (x < 0 || x >= width)
				return kCostumeColumnsEnd;
			d = step;
		}
		index = (byte)(index + step);
		return d;
	}
};

} // namespace

ClassicCostumeRenderer::ClassicCostumeRenderer(ScummEngine *vm) : BaseCostumeRenderer(vm), _loaded(vm) {
}

void ClassicCostumeRenderer::setCostume(int costume, int) {
	_loaded.loadCostume(costume);
}

void ClassicCostumeRenderer::setFacing(const Actor *a) {
	// The costume's own mirror flag is read here, so setCostume() has to come first. The same
	// holds for setPalette(), which goes by the loaded format.
	_mirror = angleToOldDirection(a->_facing) != 0 || _loaded._mirror;
}

void ClassicCostumeRenderer::setPalette(byte *palette) {
	if (_loaded._format == 0x57) {
		memcpy(_palette, palette, 13);
	} else if (_vm->_gameFeatures & GF_OLD_BUNDLE) {
		if (ENGINE_VAR(VAR_CURRENT_LIGHTS) & 8) {
			memcpy(_palette, palette, 16);
		} else {
			// With bit 3 of VAR_CURRENT_LIGHTS clear, every colour becomes 8 except number 12,
			// which becomes 0.
			memset(_palette, 8, 16);
			_palette[12] = 0;
		}
		// An old bundle's single palette byte names the colour number that takes colour 0's value:
		// a byte of 5 copies entry 0 to entry 5. The mask keeps the index within the 32 entries.
		if (_loaded.inside(_loaded._palette, 1))
			_palette[_loaded._palette[0] & 31] = _palette[0];
	} else if (_vm->VAR_CURRENT_LIGHTS != 0xFF && !(ENGINE_VAR(VAR_CURRENT_LIGHTS) & 8)) {
		memset(_palette, 8, _loaded._numColors);
		_palette[12] = 0;
	} else {
		// The costume's colours stand where the actor's are 255: those inside the costume, each
		// tested only where they do not all lie inside it.
		const int n = _loaded._numColors;
		const bool whole = _loaded.inside(_loaded._palette, n);
		for (int i = 0; i < n; i++) {
			if (palette[i] != 255)
				_palette[i] = palette[i];
			else
				_palette[i] = whole || _loaded.inside(_loaded._palette + i, 1) ? _loaded._palette[i] : 0;
		}
	}
}

// The limb's current command is its picture number. Two tables lead to the picture, the limb's
// offset and then the picture's, both counted from the adjusted base. The returns before the moves
// are added leave the position of later limbs unchanged.
byte ClassicCostumeRenderer::drawLimb(const Actor *a, int limb) {
	const CostumeData &cost = a->_cost;
	if (!_loaded._baseptr || cost.curpos[limb] == 0xFFFF || (cost.stopped & (1 << limb)))
		return 0;
	// Version 1 costumes have 8 limbs; their table ends there.
	if (_loaded._format == 0x57 && limb >= 8)
		return 0;

	const byte code = _loaded.command(cost.curpos[limb] & 0x7FFF) & 0x7F;
	if (code == 0x7B)
		return 0;
	if ((_vm->_gameFeatures & GF_V3_256_COLOURS) && code > 120)
		return 0;

	const uint16 table = _loaded.readOffset(_loaded._frameOffsets + limb * 2);
	const byte *pictures = _loaded.at(table);
	const byte *pic = pictures ? _loaded.at(_loaded.readOffset(pictures + code * 2), 6) : nullptr;
	if (!pic)
		return 0;

	int relX, relY, moveX, moveY;
	if (_loaded._format == 0x57) {
		// Format 0x57 has a six-byte header of single bytes, with the horizontal values in units
		// of 8 pixels: a width byte of 3 is 24 pixels.
		_width = pic[0] * 8;
		_height = pic[1];
		relX = (int8)pic[2] * 8;
		relY = -(int8)pic[3];
		moveX = (int8)pic[4] * 8;
		moveY = (int8)pic[5];
		_srcptr = pic + 6;
	} else {
		if (!_loaded.inside(pic, 12))
			return 0;
		_width = READ_LE_UINT16(pic);
		_height = READ_LE_UINT16(pic + 2);
		relX = (int16)READ_LE_UINT16(pic + 4);
		relY = (int16)READ_LE_UINT16(pic + 6);
		moveX = (int16)READ_LE_UINT16(pic + 8);
		moveY = (int16)READ_LE_UINT16(pic + 10);
		_srcptr = pic + 12;
		if (_loaded._format == 0x60 || _loaded._format == 0x61) {
			if (!_loaded.inside(pic, 14))
				return 0;
			const byte ex1 = pic[12], ex2 = pic[13];
			_srcptr = pic + 14;
			// Two 0xFF bytes mean that the picture has its own pixels. Otherwise they name a limb
			// and one of its pictures, from which only the run data behind its 14-byte header is
			// taken; the size and offsets stay those of this picture.
			if (ex1 != 0xFF || ex2 != 0xFF) {
				if (ex1 >= 16) {
					warning("Costume %d: picture %d of limb %d borrows from limb %d", _loaded._id, code, limb, ex1);
					return 0;
				}
				const byte *other = _loaded.at(_loaded.readOffset(_loaded._frameOffsets + ex1 * 2));
				const byte *src = other ? _loaded.at((uint32)_loaded.readOffset(other + ex2 * 2) + 14) : nullptr;
				if (!src)
					return 0;
				_srcptr = src;
			}
		}
	}
	_srcEnd = _loaded._end;

	// The picture's relative offset counts for this limb alone, while its move is added afterwards
	// and carries on to the limbs drawn later. Vertical moves are stored with up as positive,
	// hence the subtraction.
	const int xmoveCur = _xmove + relX;
	const int ymoveCur = _ymove + relY;
	_xmove += moveX;
	_ymove -= moveY;
	// Taken before mainRoutine() skips any columns, so that proc3() can tell whether it has the
	// picture from its first run.
	_pictureStart = _srcptr;
	return mainRoutine(xmoveCur, ymoveCur);
}

bool ClassicCostumeRenderer::masked(const CostumeCodecState &v1, int x) const {
	if (!v1.mask_ptr)
		return false;
	const byte *m = v1.mask_ptr + (x >> 3);
	return m >= v1.maskBegin && m < v1.maskEnd && (*m & (0x80 >> (x & 7)));
}

// Places the picture, scaled or not, works out which columns fall on the target, updates the drawn
// area and the z-plane pointers, then hands over to the decoder for the format. The source
// pointer, width and height must have been set by drawLimb().
byte ClassicCostumeRenderer::mainRoutine(int xmoveCur, int ymoveCur) {
	// Zeroing the state leaves no run pending and mask_ptr null, which the decoders take as no
	// z-plane.
	CostumeCodecState v1 = {};
	v1.scaletable = smallCostumeScaleTable;
	// The same byte splits differently by colour count: 0x35 is colour 3 for 5 pixels with 16
	// colours, but colour 6 for 5 pixels with 32.
	if (_loaded._numColors == 32) {
		v1.mask = 7;
		v1.shr = 3;
	} else {
		v1.mask = 15;
		v1.shr = 4;
	}
	v1.srcEnd = _srcEnd;

	const bool v1Format = _loaded._format == 0x57;
	const bool amiga = _vm->_version == 5 && _vm->_gamePlatform == Common::kPlatformAmiga;
	const bool unscaled = _scaleX == 255 && _scaleY == 255;
	const byte *table = v1.scaletable;
	const int targetW = _out.w, targetH = _out.h;

	v1.x = _actorX;
	v1.y = _actorY;
	int skip = 0;
	Common::Rect rect;
	if (unscaled) {
		if (_mirror)
			v1.x += xmoveCur;
		else
			v1.x -= xmoveCur;
		v1.y += ymoveCur;
		if (_mirror) {
			rect.left = v1.x;
			rect.right = v1.x + _width;
		} else {
			// Unmirrored pictures are drawn leftwards from x, so their columns cover x - width + 1
			// to x, and rect.right is the first column drawn.
			rect.left = v1.x - _width;
			rect.right = v1.x;
		}
		rect.top = v1.y;
		rect.bottom = v1.y + _height;
	} else {
		// The offset becomes a positive count for the loops below, and its sign lives on in step.
		int step = -1;
		if (xmoveCur < 0) {
			xmoveCur = -xmoveCur;
			step = 1;
		}
		byte startIndex;
		if (_mirror) {
			byte idx = (byte)(128 - xmoveCur);
			// Offsets shrink as pictures do: x moves once for each table entry below the scale. An
			// offset of 4 at scale 128 reads entries 124 to 127, which are 31, 191, 63 and 127;
			// three are below 128, so x moves by 3.
			for (int i = 0; i < xmoveCur; i++)
				if (table[idx++] < _scaleX)
					v1.x -= step;
			rect.left = rect.right = v1.x;
			idx = startIndex = (byte)(128 - xmoveCur);
			// The edge walks over the source columns to measure the scaled width. Columns before
			// the target are counted, and startIndex follows them so that the decoder drops the
			// same columns as were dropped here.
			for (int i = 0; i < _width; i++) {
				if (rect.right < 0) {
					skip++;
					startIndex = idx;
				}
				if (table[idx++] < _scaleX)
					rect.right++;
			}
		} else {
			byte idx = (byte)(xmoveCur + 128);
			for (int i = 0; i < xmoveCur; i++)
				if (table[idx--] < _scaleX)
					v1.x += step;
			rect.left = rect.right = v1.x;
			idx = startIndex = (byte)(xmoveCur + 128);
			for (int i = 0; i < _width; i++) {
				if (rect.left >= targetW) {
					skip++;
					startIndex = idx;
				}
				if (table[idx--] < _scaleX)
					rect.left--;
			}
		}
		_scaleIndexX = startIndex;
		// startIndex belongs to the last column counted, so that column has to be decoded too, and
		// one fewer is skipped.
		if (skip)
			skip--;

		const int ymoves = ABS(ymoveCur);
		byte idx = (byte)(128 - ymoves);
		for (int i = 0; i < ymoves; i++)
			if (table[idx++] < _scaleY)
				v1.y += ymoveCur >= 0 ? 1 : -1;
		rect.top = rect.bottom = v1.y;
		idx = (byte)(128 - ymoves);
		for (int i = 0; i < _height; i++)
			if (table[idx++] < _scaleY)
				rect.bottom++;
		// The decoders start the rows at the index used for measuring rect.bottom, so the rows
		// they keep match the height worked out here.
		_scaleIndexY = (byte)(128 - ymoves);
	}

	v1.scaleXstep = _mirror ? 1 : -1;
	v1.skip_width = _width;

	// The area is marked before the tests that may end the drawing. It gets one pixel more on the
	// right as an unmirrored picture also draws at rect.right, or 8 in version 1, whose columns
	// are 8 pixels wide.
	_vm->markRectAsDirty(kMainVirtScreen, rect.left, rect.right + (_vm->_version == 1 ? 8 : 1), rect.top,
	                     rect.bottom, _actorID);

	if (rect.top >= targetH || rect.bottom <= 0)
		return 0;
	if (rect.left >= targetW || rect.right <= 0)
		return 0;

	byte result = 1;
	// These two decoders test each pixel against the target, so they start from the first column.
	// Format 0x57 also packs its runs differently, and skipCelLines() would misread them.
	const bool noSkip = amiga || v1Format;
	if (_mirror) {
		if (unscaled)
			skip = -v1.x;
		if (skip > 0) {
			if (!noSkip) {
				v1.skip_width -= skip;
				skipCelLines(v1, skip);
				v1.x = 0;
			}
		} else {
			// Columns past the far edge come last in the stream, so there is nothing to read off;
			// the decoder simply stops sooner.
			skip = rect.right - targetW;
			if (skip <= 0)
				result = 2;
			else
				v1.skip_width -= skip;
		}
	} else {
		if (unscaled)
			skip = rect.right - targetW;
		if (skip > 0) {
			if (!noSkip) {
				v1.skip_width -= skip;
				skipCelLines(v1, skip);
				v1.x = targetW - 1;
			}
		} else {
			// The leftmost column is at rect.left + 1, so with rect.left at -4 the columns at -3,
			// -2 and -1 are cut, which makes 3. The result is 2 when nothing is cut.
			skip = (v1Format ? -8 : -1) - rect.left;
			if (skip <= 0)
				result = 2;
			else
				v1.skip_width -= skip;
		}
	}

	if (v1.skip_width <= 0)
		return 0;
	if (rect.left < 0)
		rect.left = 0;
	if (rect.top < 0)
		rect.top = 0;
	if (rect.top > targetH)
		rect.top = targetH;
	if (rect.bottom > targetH)
		rect.bottom = targetH;
	// The drawn range is only widened here, so that it comes to cover all limbs of the actor.
	if (_drawTop > rect.top)
		_drawTop = rect.top;
	if (_drawBottom < rect.bottom)
		_drawBottom = rect.bottom;
	if (rect.top + _height >= 256)
		return 2;

	// The z-plane rows: one bit per pixel, the target's column 0 on a strip's first bit.
	byte *planes = _vm->getResourceAddress(rtBuffer, 9);
	if (planes && _zbuf < 8 && _zbuf < _vm->gdi._numZBuffer) {
		const uint32 size = ResourceManager::blockSize(planes);
		v1.maskBegin = planes;
		v1.maskEnd = planes + size;
		v1.maskPitch = _numStrips;
		const VirtScreen &vs = _vm->_virtScreens[kMainVirtScreen];
		// For a line above the target this points before the wanted plane's first row, so it is
		// not to be read directly: maskBegin and maskEnd tell the decoders which bytes they may
		// test.
		v1.mask_ptr = planes + _vm->gdi._planeOffsets[_zbuf] + (intptr_t)v1.y * _numStrips + vs.scrollX / 8;
	}

	if (v1Format)
		procC64(v1, _actorID);
	else if (amiga)
		proc3_ami(v1);
	else
		proc3(v1);
	return result;
}

// Tries the quickest way that fits. An unscaled picture comes from its stored image or the
// unscaled decoder, a scaled one with no plane bits under it from the scaled decoder, and the rest
// goes through the run loop at the end. Each way leaves _scaleIndexX where its columns stopped.
void ClassicCostumeRenderer::proc3(CostumeCodecState &v1) {
	byte *pixels = (byte *)_out.pixels;
	const int pitch = _out.pitch, targetW = _out.w, targetH = _out.h;
	const byte *table = v1.scaletable;
	const byte *src = _srcptr, *end = v1.srcEnd;
	const bool scaleX = _scaleX != 255;
	// The z-plane is read by offsets from its first byte, so that rows above or below it are
	// only numbers.
	const bool masked = v1.mask_ptr != nullptr;
	const byte *plane = v1.maskBegin;
	const uintptr_t planeSize = masked ? (uintptr_t)(v1.maskEnd - v1.maskBegin) : 0;
	const intptr_t planePitch = masked ? v1.maskPitch : 0;
	const intptr_t maskStart = masked ? (intptr_t)v1.mask_ptr - (intptr_t)plane : 0;

	// The vertical scale keeps the same rows in every column, kept row j j rows below the
	// column's top: where each row lands is worked out once per picture. A picture of no
	// height is one endless column, worked out 256 rows at a time.
	const bool endless = _height == 0;
	const int height = endless ? 256 : _height;
	_rowSpots.resize((size_t)height);
	CostumeRowSpot *spots = _rowSpots.data();
	int firstKept = 0; // kept rows above this part of an endless column
	int numKept = 0;
	// The plane bytes of the columns the picture may reach: where none holds a bit, nothing
	// needs testing.
	const int lastX = v1.x + v1.scaleXstep * (v1.skip_width - 1);
	// Only bytes under columns that can be drawn matter, hence the clipping. Eight columns going
	// left from x 20 end at 13, which gives plane bytes 1 to 2.
	const intptr_t firstByte = CLIP(MIN(v1.x, lastX), 0, targetW - 1) >> 3;
	const intptr_t lastByte = CLIP(MAX(v1.x, lastX), 0, targetW - 1) >> 3;
	bool uncovered = true, straight = false;
	auto fillRows = [&]() {
		numKept = 0;
		for (int r = 0; r < height; r++) {
			CostumeRowSpot &s = spots[r];
			s.dst = -1;
			s.mask = 0;
			// Full scale needs its own test: table entry 0 is 255, which is not below 255, so the
			// table alone would drop a row.
			if (_scaleY == 255 || table[(byte)(_scaleIndexY + r)] < _scaleY) {
				const int j = firstKept + numKept++;
				if (v1.y + j >= 0 && v1.y + j < targetH) {
					s.dst = (intptr_t)(v1.y + j) * pitch;
					s.mask = maskStart + j * planePitch;
				}
			}
		}
		uncovered = costumeRowsUncovered(spots, height, plane, planeSize, firstByte, lastByte);
		straight = uncovered && costumeRowsStraight(spots, height, pitch);
	};
	// Each colour number's colour, and the table it shades what is under it through instead.
	const bool shadowAll = (_shadowMode & 0x20) && _shadowTable;
	const int colourCount = 256 >> v1.shr;
	CostumeRunColours runColours;
	const byte *colours = runColours.colours;
	const byte *const *lookups = runColours.lookups;
	// With mode bit 0x20 every colour shades what lies under it; otherwise only those whose
	// palette entry is 13 do. Without a shadow table all are drawn plainly.
	for (int c = 0; c < colourCount; c++)
		runColours.set(c, _palette[c], shadowAll || (_palette[c] == 13 && _shadowTable) ? _shadowTable : nullptr);
	// The kept rows land straight below each other, so that those on the target lie on the
	// lines from y + firstKept: each run's kept rows are drawn as one, by the unscaled decoder
	// where every row is kept and every column lands on the target (testing each pixel against
	// the plane where some bit lies under them), else by the scaled one where no bit does.
	if (!endless && v1.x >= 0 && v1.x < targetW) {
		int *kept = nullptr;
		int keptRows = height;
		if (_scaleY != 255 || scaleX) {
			// These are running totals with one more entry than there are rows: kept, dropped,
			// kept gives 0, 1, 1, 2. A run from row r to row s thus covers kept rows kept[r] up to
			// kept[s] without looking at each row.
			_keptRows.resize((size_t)height + 1);
			kept = _keptRows.data();
			kept[0] = 0;
			for (int r = 0; r < height; r++)
				kept[r + 1] = kept[r] + (_scaleY == 255 || table[(byte)(_scaleIndexY + r)] < _scaleY);
			keptRows = kept[height];
		}
		// Cuts the kept rows to the target: with y at -3, a height of 20 and a target 200 high,
		// rows 3 up to 20 are drawn.
		const int firstKept = CLIP(-v1.y, 0, keptRows), endKept = CLIP(targetH - v1.y, firstKept, keptRows);
		const bool clear = costumeAreaUncovered(maskStart + firstKept * planePitch, planePitch, endKept - firstKept,
		                                        plane, planeSize, firstByte, lastByte);
		const intptr_t top = v1.x + (intptr_t)v1.y * pitch;
		if (!kept && lastX >= 0 && lastX < targetW) {
			// A picture drawn whole from its start, as walking actors are frame after frame, is
			// put down from its image once it has been seen; the decoder would have ended
			// with no column left.
			if (clear && src == _pictureStart && !v1.replen &&
			    _images->draw(src, end, v1.shr, _width, height, v1.scaleXstep, runColours, pixels, top, pitch,
			                  v1.skip_width, firstKept, endKept)) {
				// The image replaces the decoder, so the index moves as if all the columns had
				// been stepped through.
				_scaleIndexX = (byte)(_scaleIndexX + (v1.skip_width - 1) * v1.scaleXstep);
				return;
			}
			// Unscaled: under plane bits, each pixel tested.
			const CostumePlaneRows planeRows = {plane, planeSize, maskStart, planePitch, height};
			const UnscaledCostumeColumns draw =
			    unscaledCostumeColumns(v1.shr, firstKept > 0 || endKept < height, !clear);
			const int left = draw(src, end, pixels, top, pitch, v1.scaleXstep, v1.x, v1.skip_width, height,
			                      v1.repcolor, v1.replen, firstKept, endKept, &planeRows, runColours);
			// Unscaled columns still step the scale index, once between each two.
			_scaleIndexX = (byte)(_scaleIndexX + (v1.skip_width - 1 - left) * v1.scaleXstep);
			return;
		}
		if (clear) {
			// An unscaled picture gets here when its last column lies off the target. The scaled
			// decoder stops at the edge but needs a row table, so each row is entered as kept.
			if (!kept) {
				_keptRows.resize((size_t)height + 1);
				kept = _keptRows.data();
				for (int r = 0; r <= height; r++)
					kept[r] = r;
			}
			ClassicColumnStep next = {table, scaleX, _scaleX, _scaleIndexX, v1.scaleXstep, v1.x, targetW};
			scaledCostumeColumns<ClassicColumnStep>(v1.shr)(src, end, pixels, top, pitch, next, v1.skip_width, height,
			                                                v1.repcolor, v1.replen, kept, firstKept, endKept,
			                                                runColours);
			_scaleIndexX = next.index;
			return;
		}
	}
	// What is left is a picture of no height, one whose first column lies off the target, or one
	// with plane bits under it that the unscaled decoder cannot take.
	fillRows();

	int x = v1.x;
	int columns = v1.skip_width;
	int color = v1.repcolor, len = v1.replen;
	// The first column may lie just outside, such as x equal to targetW when going left. Its runs
	// are still used up undrawn, and the next column lands on targetW - 1.
	bool columnShown = x >= 0 && x < targetW;
	byte *column = pixels + x;
	intptr_t maskByte = x >> 3;
	byte maskBit = (byte)(0x80 >> (x & 7));
	int row = 0;
	// In locals: every pixel stored could be any of the members or the state to the compiler,
	// which would reload them after it. The column's scale index is handed back at the end.
	const byte shr = v1.shr, lenMask = v1.mask, scaleLimit = _scaleX;
	const int step = v1.scaleXstep;
	byte scaleIndexX = _scaleIndexX;

	// Runs go on from one column into the next; transparent runs are passed over whole.
	for (;;) {
		if (!len && !readCostumeRun(src, end, shr, lenMask, color, len))
			break;
		while (len > 0) {
			// A run is cut at the column's bottom: with a height of 10, at row 7, a run of 8 draws
			// 3 rows here and 5 at the top of the next column.
			const int n = MIN(len, height - row);
			if (color && columnShown && straight)
				drawStraightCostumeRun(column + spots[row].dst, n, pitch, colours[color], lookups[color]);
			else if (color && columnShown && uncovered)
				drawUncoveredCostumeRun(spots + row, n, column, colours[color], lookups[color]);
			else if (color && columnShown)
				drawCostumeRun(spots + row, n, column, plane, planeSize, maskByte, maskBit, colours[color], lookups[color]);
			row += n;
			len -= n;
			if (row < height)
				continue;
			row = 0;
			if (endless) {
				firstKept += numKept;
				fillRows();
				continue;
			}
			// Source columns are counted, including those the scale drops, as their pixels are in
			// the stream all the same.
			if (--columns == 0) {
				_scaleIndexX = scaleIndexX;
				return;
			}
			if (!scaleX || table[scaleIndexX] < scaleLimit) {
				x += step;
				if (x < 0 || x >= targetW) {
					_scaleIndexX = scaleIndexX;
					return;
				}
				columnShown = true;
				column = pixels + x;
				maskByte = x >> 3;
				maskBit = (byte)(0x80 >> (x & 7));
			}
			scaleIndexX = (byte)(scaleIndexX + step);
		}
	}
	_scaleIndexX = scaleIndexX;
}

// Here the runs go along the rows instead of down the columns. Scale, edges and z-plane are tested
// for each pixel, so nothing has to be skipped beforehand.
void ClassicCostumeRenderer::proc3_ami(CostumeCodecState &v1) {
	byte *pixels = (byte *)_out.pixels;
	const int pitch = _out.pitch, targetW = _out.w, targetH = _out.h;
	const byte *table = v1.scaletable;
	const byte *src = _srcptr, *end = v1.srcEnd;

	int x = v1.x, y = v1.y;
	const int startX = x;
	const byte startIndexX = _scaleIndexX;
	int rows = _height, cols = _width;
	const byte *maskRow = v1.mask_ptr;
	int color = v1.repcolor, len = v1.replen;
	if (!rows || !cols)
		return;

	for (;;) {
		if (!len && !readCostumeRun(src, end, v1.shr, v1.mask, color, len))
			return;
		for (; len > 0; len--) {
			if (color && (_scaleY == 255 || table[_scaleIndexY] < _scaleY) && x >= 0 && x < targetW && y >= 0 &&
			    y < targetH) {
				const byte *m = maskRow ? maskRow + (x >> 3) : nullptr;
				if (!(m && m >= v1.maskBegin && m < v1.maskEnd && (*m & (0x80 >> (x & 7)))))
					pixels[(intptr_t)y * pitch + x] = _palette[color];
			}
			// x moves on only past a kept column, so the pixel after a dropped one is put in the
			// same place.
			if (_scaleX == 255 || table[_scaleIndexX] < _scaleX)
				x += v1.scaleXstep;
			_scaleIndexX = (byte)(_scaleIndexX + v1.scaleXstep);
			if (--cols == 0) {
				if (--rows == 0 || y >= targetH)
					return;
				if (x != startX) {
					y++;
					if (maskRow)
						maskRow += v1.maskPitch;
				}
				x = startX;
				// Each row starts from the same index again, so the same columns are dropped all
				// the way down.
				_scaleIndexX = startIndexX;
				_scaleIndexY++;
				cols = _width;
			}
		}
	}
}

// Columns of bytes, 8 pixels wide, are drawn from top to bottom. Each byte holds four two-bit
// colour numbers, and number 0 is transparent. The scale plays no part here.
void ClassicCostumeRenderer::procC64(CostumeCodecState &v1, int actor) {
	static const byte kManiacColor1[25] = {8, 8, 8, 8, 4, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
	static const byte kManiacColor2[25] = {0, 7, 2, 6, 9, 1, 3, 7, 7, 1, 1, 9, 1, 4, 5, 5, 4, 1, 0, 5, 4, 2, 2, 7, 7};

	byte pal[4] = {0, 0, 0, 0};
	const bool lights = _vm->VAR_CURRENT_LIGHTS == 0xFF || (ENGINE_VAR(VAR_CURRENT_LIGHTS) & 8);
	if (lights) {
		if (_vm->_gameId == GID_MANIAC) {
			pal[1] = actor < 25 ? kManiacColor1[actor] : 8;
			pal[2] = actor < 25 ? kManiacColor2[actor] : 0;
		} else {
			pal[1] = _vm->_gamePlatform == Common::kPlatformC64 ? 10 : 8;
			pal[2] = _palette[actor & 31];
		}
	} else {
		// With the lights bit clear, numbers 2 and 3 both become 11 and number 1 stays 0.
		pal[2] = pal[3] = 11;
	}

	byte *pixels = (byte *)_out.pixels;
	const int pitch = _out.pitch, targetW = _out.w, targetH = _out.h;
	const byte *src = _srcptr, *end = v1.srcEnd;
	int x = v1.x, y = v1.y;
	int rows = _height, columns = _width / 8;
	const byte *maskRow = v1.mask_ptr;
	if (rows <= 0 || columns <= 0)
		return;

	while (src && src < end) {
		const byte b = *src++;
		const int n = b & 0x7F;
		// The top bit tells a repeat from plain bytes: 0x83 0x1B puts 0x1B on three rows, while
		// 0x03 is followed by three bytes, one for each row.
		const bool run = (b & 0x80) != 0;
		byte value = 0;
		if (run) {
			if (src >= end)
				return;
			value = *src++;
		}
		for (int k = 0; k < n; k++) {
			byte c = value;
			if (!run) {
				if (src >= end)
					return;
				c = *src++;
			}
			if (y >= 0 && y < targetH) {
				for (int p = 0; p < 4; p++) {
					// The byte is read from its high pair when mirrored and from its low pair
					// otherwise: 0x1B gives 0, 1, 2, 3 from the left, or 3, 2, 1, 0.
					const int pair = _mirror ? (c >> (6 - 2 * p)) & 3 : (c >> (2 * p)) & 3;
					if (!pair)
						continue;
					for (int q = 0; q < 2; q++) {
						const int px = x + 2 * p + q;
						if (px < 0 || px >= targetW)
							continue;
						const byte *m = maskRow ? maskRow + (px >> 3) : nullptr;
						if (m && m >= v1.maskBegin && m < v1.maskEnd && (*m & (0x80 >> (px & 7))))
							continue;
						pixels[(intptr_t)y * pitch + px] = pal[pair];
					}
				}
			}
			y++;
			if (maskRow)
				maskRow += v1.maskPitch;
			// The next column starts at the top again, in both the target and the z-plane, while a
			// repeat carries on into it with the same value.
			if (--rows == 0) {
				if (--columns == 0)
					return;
				rows = _height;
				y = v1.y;
				maskRow = v1.mask_ptr;
				x += 8 * v1.scaleXstep;
				// Drawing ends only at the edge it is heading for. Columns that start off the
				// opposite edge are decoded until they reach the target.
				if ((v1.scaleXstep > 0 && x >= targetW) || (v1.scaleXstep < 0 && x + 8 <= 0))
					return;
			}
		}
	}
}

#undef ENGINE_VAR

} // End of namespace Scumm
