// The costumes of the NES and C64 releases: NES sprite lists over the costume tile set, and
// C64 bitmaps of double-width pixels.
#include "common/endian.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/costume.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/util.h"

#include <cstring>

// A script variable of the costume's engine, through the engine's guarded access.
#define OLD_COSTUME_VAR(x) (*_vm->varAddress(_vm->x, #x, __FILE__, __LINE__))

namespace Scumm {

namespace {

// The costume set of each NES costume.
const byte kNesCostumeSets[25] = {0, 3, 1, 6, 8, 2, 0, 7, 12, 4, 9, 10, 18, 11, 20, 13, 17, 15, 14, 16, 23, 0, 1, 5, 22};
// The sprite palette with the lights off.
const byte kNesDefaultPalette[16] = {0, 0, 45, 61, 0, 0, 45, 61, 0, 0, 45, 61, 0, 0, 45, 61};
// The C64 colour of each actor and costume.
const byte kC64ActorColors[25] = {0, 7, 2, 6, 9, 1, 3, 7, 7, 1, 1, 9, 1, 4, 5, 5, 4, 1, 0, 5, 4, 2, 2, 7, 7};

// An absent resource gets a null end, which tableByte then treats as an empty table.
const byte *resourceEnd(const byte *p) {
	return p ? searchLimit(p) : nullptr;
}

// Byte i of a table of size bytes; 0 outside it.
inline byte at(const byte *table, uint32 size, uint32 i) {
	return table && i < size ? table[i] : 0;
}

} // End of anonymous namespace

// ---- NES ----

NESCostumeLoader::NESCostumeLoader(ScummEngine *vm) : BaseCostumeLoader(vm) {
}

// The animation table starts two bytes into the resource. When the resource is absent the pointers
// end up null, so tableByte answers 0 and drawLimb draws nothing.
void NESCostumeLoader::loadCostume(int id) {
	_id = id;
	_baseptr = _vm->getResourceAddress(rtCostume, id);
	_end = resourceEnd(_baseptr);
	_dataOffsets = _baseptr ? _baseptr + 2 : nullptr;
	_numAnim = 23;
}

byte NESCostumeLoader::tableByte(uint32 i) const {
	// The order of the pointers is tested before they are subtracted: a resource shorter than two
	// bytes would give a negative difference, which turns into a huge size as uint32.
	if (!_dataOffsets || !_end || _dataOffsets > _end || i >= (uint32)(_end - _dataOffsets))
		return 0;
	return _dataOffsets[i];
}

// A frame has four animations, one for each direction, and 23 is the last: frame 5 facing
// direction 3 gives 3 + 5 * 4 = 23. A larger number leaves the actor's state as it was. Only limb
// 0 is used, since its sprite list holds the whole figure.
void NESCostumeLoader::costumeDecodeData(Actor *a, int frame, uint) {
	const int anim = angleToOldDirection(a->_facing) + frame * 4;
	if (anim > 23)
		return;
	a->_cost.curpos[0] = 0;
	a->_cost.start[0] = 0;
	// An animation has two table bytes: where its entries start, read by drawLimb, and how many
	// there are, used here as the end position.
	a->_cost.end[0] = tableByte(2 * anim + 1);
	a->_cost.frame[0] = (uint16)frame;
}

// Steps the running limbs and counts those whose position changed. With start 0 and end 3 the
// positions go 0, 1, 2, 0; with end 1 the position wraps back to 0 at once and doesn't count as a
// change.
byte NESCostumeLoader::increaseAnims(Actor *a) {
	int changed = 0;
	for (int i = 0; i < 16; i++) {
		uint16 &pos = a->_cost.curpos[i];
		if (pos == 0xFFFF)
			continue;
		const uint16 old = pos;
		pos++;
		if (pos >= a->_cost.end[i])
			pos = a->_cost.start[i];
		changed += pos != old;
	}
	return (byte)changed;
}

NESCostumeRenderer::NESCostumeRenderer(ScummEngine *vm) : BaseCostumeRenderer(vm), _loaded(vm) {
}

// Nothing to store: drawLimb picks the colours itself, from the engine's sprite palette or the one
// for lights off.
void NESCostumeRenderer::setPalette(byte *) {
}

void NESCostumeRenderer::setFacing(const Actor *) {
}

void NESCostumeRenderer::setCostume(int costume, int) {
	_loaded.loadCostume(costume);
}

byte NESCostumeRenderer::drawLimb(const Actor *a, int limb) {
	if (a->_cost.curpos[limb] == 0xFFFF || !_loaded._baseptr)
		return 0;
	// The costume-set table knows 25 costumes; others have no sprites.
	if (_loaded._id < 0 || _loaded._id >= 25)
		return 0;

	// A variable index of 0xFF means that the engine has no such variable, and the lights then
	// count as on.
	const bool lights = _vm->VAR_CURRENT_LIGHTS == 0xFF || (OLD_COSTUME_VAR(VAR_CURRENT_LIGHTS) & 1);
	const byte *palette = lights ? _vm->_nesPalette[1] : kNesDefaultPalette;

	const int dir = angleToOldDirection(a->_facing);
	const int anim = a->_cost.frame[limb] * 4 + dir;
	// The inner look-up gives the offset of the animation's entries, counted from the same table
	// start, and curpos picks one of them.
	const byte entry = _loaded.tableByte(_loaded.tableByte(2 * anim) + a->_cost.curpos[limb]);

	const byte *desc = _vm->_nesCostumeDescriptors;
	const uint32 descSize = _vm->_nesCostumeDescriptorsSize;
	const int costumeSet = kNesCostumeSets[_loaded._id];
	// The set's base is a signed 16-bit little-endian number, so it may be negative: bytes FE FF
	// give -2, and entry 5 then leads to item 3.
	const int set = (int16)(at(desc, descSize, 2 * costumeSet) | (at(desc, descSize, 2 * costumeSet + 1) << 8));
	const int item = set + entry;
	// Every look-up lies inside its table, or the limb stays empty.
	if ((uint32)(2 * costumeSet + 1) >= descSize || item < 0 || (uint32)item >= _vm->_nesCostumeLengthsSize ||
	    (uint32)(2 * item + 1) >= _vm->_nesCostumeOffsetsSize)
		return 0;
	// The stored length is one less than the number of sprites, so 0 still means one sprite. A
	// sprite takes three bytes in the list.
	const int sprites = at(_vm->_nesCostumeLengths, _vm->_nesCostumeLengthsSize, item) + 1;
	const uint32 list = at(_vm->_nesCostumeOffsets, _vm->_nesCostumeOffsetsSize, 2 * item) |
	                    (at(_vm->_nesCostumeOffsets, _vm->_nesCostumeOffsetsSize, 2 * item + 1) << 8);
	const byte *data = _vm->_nesCostumeData;
	const uint32 dataSize = _vm->_nesCostumeDataSize;
	if (!data || (uint64)list + 3 * (uint64)sprites > dataSize)
		return 0;

	const bool mirrored = dir == 1;
	// The bounds start inside out, so left < right holds below only if a sprite was drawn.
	int left = 239, right = 0, top = 239, bottom = 0;
	byte *planes = _vm->getResourceAddress(rtBuffer, 9);
	const uint32 planeSize = planes ? ResourceManager::blockSize(planes) : 0;
	const int scroll = _vm->_virtScreens[kMainVirtScreen].scrollX / 8;
	byte *out = (byte *)_out.pixels;

	// Drawn from last to first, so that sprites earlier in the list end up on top.
	for (int i = sprites - 1; i >= 0; i--) {
		const byte *s = data + list + 3 * i;
		const bool flip = (s[0] & 0x80) != 0;
		// Bit 7 is the flip flag and the low seven bits are a signed offset. The shift left drops
		// the flag and the shift back extends the sign: 0x90 gives 16 with the flip set, 0xFF
		// gives -1.
		const int y = (int8)(s[0] << 1) >> 1;
		const byte *tile = _vm->_nesPatternTable[0] + s[1] * 16;
		// The upper six bits are the signed x offset, the lower two the palette: 0xFD gives x -1
		// and palette 1.
		int x = (int8)s[2] >> 2;
		const int pal = s[2] & 3;
		if (mirrored)
			x = -x;
		const int px = _actorX + x, py = _actorY + y;
		// A sprite is drawn whole or left out, which is why the pixel loops below write without
		// testing the target's edges.
		if (px < 0 || px + 8 >= _out.w || py < 0 || py + 8 >= _out.h)
			continue;
		// A flipped sprite in a mirrored figure comes out unflipped, as the two reversals cancel.
		const bool reverse = flip != mirrored;
		for (int row = 0; row < 8; row++) {
			// A tile is 16 bytes: eight rows of the low bit plane, then eight of the high one.
			const byte c0 = tile[row], c1 = tile[row + 8];
			const int line = py + row;
			const byte *mask = nullptr;
			if (_zbuf && planes) {
				const int64 off = _vm->gdi._planeOffsets[1] + (int64)line * _numStrips + scroll;
				if (off >= 0 && off < planeSize)
					mask = planes + off;
			}
			for (int col = 0; col < 8; col++) {
				const int bit = reverse ? col : 7 - col;
				const int p0 = (c0 >> bit) & 1, p1 = (c1 >> bit) & 1;
				if (!(p0 | p1))
					continue;
				const int tx = px + col;
				// A set mask bit hides the pixel; the highest bit of a mask byte belongs to the
				// leftmost of its eight pixels.
				if (mask && mask + (tx >> 3) < planes + planeSize && (mask[tx >> 3] & (0x80 >> (tx & 7))))
					continue;
				out[(size_t)line * _out.pitch + tx] = palette[p0 | (p1 << 1) | (pal << 2)];
			}
		}
		left = MIN(left, px);
		right = MAX(right, px + 8);
		top = MIN(top, py);
		bottom = MAX(bottom, py + 8);
	}

	_drawTop = top;
	_drawBottom = bottom;
	if (left < right)
		_vm->markRectAsDirty(kMainVirtScreen, left, right, top, bottom, _actorID);
	return 0;
}

// ---- C64 ----

C64CostumeLoader::C64CostumeLoader(ScummEngine *vm) : ClassicCostumeLoader(vm) {
}

void C64CostumeLoader::loadCostume(int id) {
	const byte *res = _vm->getResourceAddress(rtCostume, id);
	_id = id;
	_start = res;
	_end = resourceEnd(res);
	_format = 0x57;
	_numColors = 0;
	_numAnim = 0;
	_mirror = false;
	// The colour table knows 25 costumes.
	_palette = id >= 0 && id < 25 ? &kC64ActorColors[id] : nullptr;
	_maxHeight = 0;
	// The nine header bytes must be present before the offsets at 5 and 7 are read. The null
	// _animCmds set here is what drawLimb tests to skip the costume.
	if (!res || !inside(res, 9)) {
		_baseptr = _frameOffsets = _animCmds = _dataOffsets = nullptr;
		return;
	}
	_baseptr = res + 9;
	_frameOffsets = _baseptr + READ_LE_UINT16(res + 5);
	_dataOffsets = res;
	_animCmds = _baseptr + READ_LE_UINT16(res + 7);

	// picture() needs the pointers set above, so this comes last. The height is the largest upward
	// offset among the limbs' first pictures plus one, or 0 if there are none.
	int maxY = -1;
	for (int limb = 0; limb < 8; limb++) {
		const byte *pic = picture(limb, 0);
		if (pic)
			maxY = MAX(maxY, (int)pic[3]);
	}
	_maxHeight = maxY + 1;
}

// Follows a chain of byte tables from limb and frame to a picture, testing each step against the
// resource; null if one falls outside.
const byte *C64CostumeLoader::picture(int limb, int frame) const {
	if (!_baseptr)
		return nullptr;
	const byte *fo = _frameOffsets;
	auto byteAt = [&](const byte *base, uint32 i, int &out) {
		if (!inside(base + i, 1))
			return false;
		out = base[i];
		return true;
	};
	int a, b, c, pos, low, high;
	// The low and high bytes of the picture's offset lie in separate tables, _start[4] apart. The
	// index of the high byte wraps at 256: pos 0xF0 with a distance of 0x20 reads byte 0x10.
	if (!byteAt(fo, limb, a) || !byteAt(fo, a + frame, b) || !byteAt(fo, b, c) || !byteAt(_baseptr, c, pos) ||
	    !byteAt(_baseptr, pos + 2, low) || !byteAt(_baseptr, (pos + _start[4]) & 0xFF, high))
		return nullptr;
	const byte *pic = _baseptr + low + 256 * high;
	// The six header bytes are tested first, because the size of the bitmap is read from them.
	if (!inside(pic, 6) || !inside(pic, 6 + pic[0] * pic[1]))
		return nullptr;
	return pic;
}

// No positions to step: drawLimb chooses the picture from the actor's facing and movement at the
// time of drawing.
byte C64CostumeLoader::increaseAnims(Actor *) {
	return 0;
}

void C64CostumeLoader::costumeDecodeData(Actor *, int, uint) {
}

C64CostumeRenderer::C64CostumeRenderer(ScummEngine *vm) : BaseCostumeRenderer(vm), _loaded(vm) {
}

void C64CostumeRenderer::setPalette(byte *) {
}

void C64CostumeRenderer::setFacing(const Actor *) {
}

void C64CostumeRenderer::setCostume(int costume, int) {
	_loaded.loadCostume(costume);
}

byte C64CostumeRenderer::drawLimb(const Actor *a, int limb) {
	if (limb >= 8)
		return 0;
	// Limb 0 resets the vertical extent that the later limbs widen, so it has to be drawn first.
	if (limb == 0) {
		_drawTop = 200;
		_drawBottom = 0;
	}
	if (!_loaded._animCmds)
		return 0;
	const int standing = a->_moving == 0 ? 1 : 0;
	const int dir = angleToOldDirection(a->_facing);
	// Eight commands, one per limb, for each direction: four groups for moving, then four for
	// standing. Limb 3 standing in direction 2 reads command 3 + (2 + 4) * 8 = 51.
	const byte *cmd = _loaded._animCmds + limb + (dir + 4 * standing) * 8;
	if (!_loaded.inside(cmd, 1))
		return 0;
	const byte entry = *cmd;
	const bool mirrored = (entry & 0x80) != 0;
	const byte *pic = _loaded.picture(limb, entry & 0x7F);
	if (!pic || !pic[0] || !pic[1])
		return 0;
	const int width = pic[0], height = pic[1], xpos = pic[2], ypos = pic[3];

	// Value 0 is never drawn, 1 and 3 are fixed colours, and 2 takes the colour of the actor's
	// number.
	byte palette[4] = {0, 10, a->_number < 25 ? kC64ActorColors[a->_number] : (byte)0, 0};
	const int x = _actorX - (int)a->_width / 2 + 4 + (mirrored ? (xpos ? (xpos - 1) * 8 : 0) : xpos * 8);
	const int y = _actorY - ypos;
	byte *out = (byte *)_out.pixels;
	const byte *rows = pic + 6;

	for (int r = 0; r < height; r++) {
		const int line = y + r;
		if (line < 0 || line >= _out.h)
			continue;
		for (int j = 0; j < width; j++) {
			const byte c = rows[r * width + j];
			int cx;
			if (!mirrored)
				cx = x + 8 * j;
			else if (xpos <= 1)
				cx = x + 8 * (width - j - 1);
			else if (xpos == 2)
				cx = x + 8 * (width - j - 2);
			else
				cx = x;
			for (int k = 0; k < 4; k++) {
				// A byte holds four two-bit pixels, leftmost in the top bits, and mirroring reads
				// them from the bottom: 0x1B gives 0, 1, 2, 3, or 3, 2, 1, 0 mirrored. Each is
				// drawn two columns wide, so a byte covers eight.
				const int value = mirrored ? (c >> (2 * k)) & 3 : (c >> (6 - 2 * k)) & 3;
				if (!value)
					continue;
				for (int dx = 0; dx < 2; dx++) {
					const int px = cx + 2 * k + dx;
					if (px >= 0 && px < _out.w)
						out[(size_t)line * _out.pitch + px] = palette[value];
				}
			}
		}
	}

	_drawTop = MIN(_drawTop, y);
	_drawBottom = MAX(_drawBottom, y + height);
	_vm->markRectAsDirty(kMainVirtScreen, x, x + 8 * width, y, y + height, _actorID);
	return 0;
}

} // End of namespace Scumm
