// Palettes: the current palette and its dirty range, fixed palettes, room palettes, colour
// cycling, the palette fade, shadow tables, darkening, desaturation, the nearest colour.
#include "common/endian.h"
#include "common/system.h"
#include "common/util.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/util.h"

#include <cstdlib>
#include <cstring>

namespace Scumm {

namespace {

// Keeps 256 colours in _currentPalette as red, green and blue bytes and hands the changed part to
// the system. Fixed tables, room palettes, cycling, fades, darkening and desaturation write that
// array and widen one dirty range through setDirtyColors; updatePalette sends the range and
// empties it, so a change shows only after that call. Room palettes are found in the room resource
// and then copied in by setPaletteFromPtr. Shadow tables hold colour numbers and not colours, so
// cycling has to turn them along with the palette.
struct FixedColour {
	// The entry number is stored with the colour, so a table may leave numbers out: kCGAPalette
	// jumps from 3 to 7, and the entries between keep what they had.
	byte index, r, g, b;
};

const FixedColour kC64Palette[] = {
	{0, 0, 0, 0}, {1, 253, 254, 252}, {2, 190, 26, 36}, {3, 48, 230, 198}, {4, 180, 26, 226}, {5, 31, 210, 30},
	{6, 33, 27, 174}, {7, 223, 246, 10}, {8, 184, 65, 4}, {9, 106, 51, 4}, {10, 254, 74, 87}, {11, 66, 69, 64},
	{12, 112, 116, 111}, {13, 89, 254, 89}, {14, 95, 83, 254}, {15, 164, 167, 162}, {16, 255, 85, 255}};
const FixedColour kAmigaPalette[] = {
	{0, 0, 0, 0}, {1, 0, 0, 187}, {2, 0, 187, 0}, {3, 0, 187, 187}, {4, 187, 0, 0}, {5, 187, 0, 187},
	{6, 187, 119, 0}, {7, 187, 187, 187}, {8, 119, 119, 119}, {9, 119, 119, 255}, {10, 0, 255, 0},
	{11, 0, 255, 255}, {12, 255, 136, 136}, {13, 255, 0, 255}, {14, 255, 255, 0}, {15, 255, 255, 255}};
const FixedColour kEGAPalette[] = {
	{0, 0, 0, 0}, {1, 0, 0, 170}, {2, 0, 170, 0}, {3, 0, 170, 170}, {4, 170, 0, 0}, {5, 170, 0, 170},
	{6, 170, 85, 0}, {7, 170, 170, 170}, {8, 85, 85, 85}, {9, 85, 85, 255}, {10, 85, 255, 85},
	{11, 85, 255, 255}, {12, 255, 85, 85}, {13, 255, 85, 255}, {14, 255, 255, 85}, {15, 255, 255, 255}};
const FixedColour kCGAPalette[] = {
	{0, 0, 0, 0}, {1, 0, 168, 168}, {2, 168, 0, 168}, {3, 168, 168, 168}, {7, 170, 170, 170}, {8, 85, 85, 85},
	{15, 255, 255, 255}};
const FixedColour kV1Palette[] = {
	{0, 0, 0, 0}, {1, 255, 255, 255}, {2, 170, 0, 0}, {3, 0, 170, 170}, {4, 170, 0, 170}, {5, 0, 170, 0},
	{6, 0, 0, 170}, {7, 255, 255, 85}, {8, 255, 85, 85}, {9, 170, 85, 0}, {10, 255, 85, 85}, {11, 85, 85, 85},
	{12, 170, 170, 170}, {13, 85, 255, 85}, {14, 85, 85, 255}, {15, 85, 85, 85}, {16, 255, 85, 255}};
const byte kNESPalette[64][3] = {
	{36, 36, 36}, {0, 36, 146}, {0, 0, 219}, {109, 73, 219}, {146, 0, 109}, {182, 0, 109}, {182, 36, 0},
	{146, 73, 0}, {109, 73, 0}, {36, 73, 0}, {0, 109, 36}, {0, 146, 0}, {0, 73, 73}, {0, 0, 0}, {0, 0, 0},
	{0, 0, 0}, {182, 182, 182}, {0, 109, 219}, {0, 73, 255}, {146, 0, 255}, {182, 0, 255}, {255, 0, 146},
	{255, 0, 0}, {219, 109, 0}, {146, 109, 0}, {36, 146, 0}, {0, 146, 0}, {0, 182, 109}, {0, 146, 146},
	{109, 109, 109}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {109, 182, 255}, {146, 146, 255}, {219, 109, 255},
	{255, 0, 255}, {255, 109, 255}, {255, 146, 0}, {255, 182, 0}, {219, 219, 0}, {109, 219, 0}, {0, 255, 0},
	{73, 255, 219}, {0, 255, 255}, {73, 73, 73}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {182, 219, 255},
	{219, 182, 255}, {255, 182, 255}, {255, 146, 255}, {255, 182, 182}, {255, 219, 146}, {255, 255, 73},
	{255, 255, 109}, {182, 255, 73}, {146, 255, 109}, {73, 255, 219}, {146, 219, 255}, {146, 146, 146},
	{0, 0, 0}, {0, 0, 0}};

// Colour numbers that scripts give: the tables hold 256 entries.
int clampColour(int c) {
	return CLIP(c, 0, 255);
}

} // End of anonymous namespace

#define SCUMM_FIXED_PALETTE(table)                                                                                      \
	for (const FixedColour &c : table)                                                                                  \
		setPalColor(c.index, c.r, c.g, c.b);

void ScummEngine::setupC64Palette() {
	SCUMM_FIXED_PALETTE(kC64Palette)
}

void ScummEngine::setupAmigaPalette() {
	SCUMM_FIXED_PALETTE(kAmigaPalette)
}

void ScummEngine::setupEGAPalette() {
	SCUMM_FIXED_PALETTE(kEGAPalette)
}

void ScummEngine::setupCGAPalette() {
	SCUMM_FIXED_PALETTE(kCGAPalette)
}

void ScummEngine::setupV1Palette() {
	// Zak changes entry 15 after the loop, since the table would otherwise overwrite it.
	SCUMM_FIXED_PALETTE(kV1Palette)
	if (_gameId == GID_ZAK)
		setPalColor(15, 170, 170, 170);
}

#undef SCUMM_FIXED_PALETTE

void ScummEngine::setupHercPalette() {
	setPalColor(0, 0, 0, 0);
	if (_renderMode == Common::kRenderModeHercAmber)
		setPalColor(1, 174, 105, 56);
	else
		setPalColor(1, 0, 255, 0);
	setPalColor(7, 170, 170, 170);
	setPalColor(8, 85, 85, 85);
	setPalColor(15, 255, 255, 255);
}

void ScummEngine::setupNESPalette() {
	for (int i = 0; i < 64; i++)
		setPalColor(i, kNESPalette[i][0], kNESPalette[i][1], kNESPalette[i][2]);
}

// There is one span, both ends included, and it grows until updatePalette resets it to 256 and -1.
// Marking 2 to 3 and then 200 to 201 sends 2 to 201.
void ScummEngine::setDirtyColors(int min, int max) {
	if (_palDirtyFirst > min)
		_palDirtyFirst = min;
	if (_palDirtyLast < max)
		_palDirtyLast = max;
}

// A negative numcolor takes the count from the block; with a count given, ptr must already point
// at the first colour.
void ScummEngine::setPaletteFromPtr(const byte *ptr, int numcolor) {
	const byte *limit = searchLimit(ptr);
	if (numcolor < 0) {
		// Small-header blocks put a little-endian word before the colours. It counts bytes, so 768
		// gives 256 colours, except with GF_V3_256_COLOURS, where it counts colours.
		if (_gameFeatures & GF_SMALL_BLOCK_HEADER) {
			numcolor = READ_LE_UINT16(ptr);
			if (!(_gameFeatures & GF_V3_256_COLOURS))
				numcolor /= 3;
			ptr += 2;
		} else {
			numcolor = getResourceDataSize(ptr) / 3;
		}
	}
	checkRange(256, 0, numcolor, "Too many colors (%d) in Palette");
	// The count comes from the file: only the colours the block holds are read.
	if (limit && ptr + 3 * numcolor > limit) {
		warning("Palette of %d colours passes the end of its block", numcolor);
		numcolor = ptr < limit ? (int)(limit - ptr) / 3 : 0;
	}

	byte *dest = _currentPalette;
	for (int i = 0; i < numcolor; i++, ptr += 3, dest += 3) {
		// Colour 15 is always taken, and below 15 a near-white is skipped only from HE 74 on. Both
		// pointers move in the loop header, so a skipped colour does not shift the later ones.
		const byte r = ptr[0], g = ptr[1], b = ptr[2];
		// Versions 5 and 6 keep the near-white colours that the room leaves alone.
		if ((_version == 5 || _version == 6) && r >= 252 && g >= 252 && b >= 252 && i != 15 &&
		    !(i < 15 && _heversion < 74))
			continue;
		dest[0] = r;
		dest[1] = g;
		dest[2] = b;
	}
	// The base copy is the unscaled source for darkenPalette and desaturatePalette, so it is taken
	// once the loop has stored the new colours.
	if (_heversion >= 90 || _version == 8)
		memcpy(_basePalette, _currentPalette, sizeof(_basePalette));
	setDirtyColors(0, numcolor - 1);
}

void ScummEngine::updatePalette() {
	if (_palDirtyLast == -1)
		return;

	const bool noir = _gameId == GID_SAMNMAX && readVar(0x8000);
	const int first = _palDirtyFirst;
	const int num = _palDirtyLast - first + 1;
	byte colors[256 * 4];
	for (int i = first; i <= _palDirtyLast; i++) {
		int entry = i;
		// Here the screen shows colour i through the shadow table: with _shadowPalette[5] at 9,
		// screen colour 5 gets the bytes of entry 9, while the output position stays 5.
		if ((_gameFeatures & GF_SMALL_BLOCK_HEADER) && _version > 2 && _shadowPalette && i < _shadowPaletteSize)
			entry = _shadowPalette[i];
		const byte *c = _currentPalette + 3 * entry;
		byte *out = colors + 4 * (i - first);
		if (noir) {
			const byte grey = (byte)(0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2] + 0.5);
			out[0] = out[1] = out[2] = grey;
		} else {
			out[0] = c[0];
			out[1] = c[1];
			out[2] = c[2];
		}
		out[3] = 0;
	}
	_system->setPalette(colors, first, num);
	_palDirtyFirst = 256;
	_palDirtyLast = -1;
}

// A number out of range is clamped, so 300 writes entry 255. On HE 70 the mapped entry is the one
// written and marked. Version 8 updates the base palette too, or darkenPalette would bring the old
// colour back.
void ScummEngine::setPalColor(int idx, int r, int g, int b) {
	idx = clampColour(idx);
	if (_heversion == 70)
		idx = _he70PaletteMap[idx];
	_currentPalette[idx * 3 + 0] = (byte)r;
	_currentPalette[idx * 3 + 1] = (byte)g;
	_currentPalette[idx * 3 + 2] = (byte)b;
	if (_version == 8) {
		_basePalette[idx * 3 + 0] = (byte)r;
		_basePalette[idx * 3 + 1] = (byte)g;
		_basePalette[idx * 3 + 2] = (byte)b;
	}
	setDirtyColors(idx, idx);
}

void ScummEngine::copyPalColor(int dst, int src) {
	// The cast makes a negative number very large, so one comparison covers both ends.
	if ((uint)dst > 255 || (uint)src > 255)
		error("copyPalColor: invalid values, %d, %d", dst, src);
	memcpy(_currentPalette + 3 * dst, _currentPalette + 3 * src, 3);
	setDirtyColors(dst, dst);
}

void ScummEngine::swapPalColors(int a, int b) {
	if ((uint)a > 255 || (uint)b > 255)
		error("swapPalColors: invalid values, %d, %d", a, b);
	for (int i = 0; i < 3; i++)
		SWAP(_currentPalette[3 * a + i], _currentPalette[3 * b + i]);
	setDirtyColors(a, a);
	setDirtyColors(b, b);
}

// Looks up palette number index in the OFFS table of a WRAP block, whose 32-bit little-endian
// offsets count from the start of the OFFS data. Failures return null and leave the message to the
// caller.
const byte *ScummEngine::findPaletteInWrap(const byte *block, int index) {
	const byte *wrap = findResource(makeTag('W', 'R', 'A', 'P'), block);
	if (!wrap)
		return nullptr;
	const byte *offs = findResourceData(makeTag('O', 'F', 'F', 'S'), wrap);
	if (!offs)
		return nullptr;
	const int count = getResourceDataSize(offs) / 4;
	if (index < 0 || index >= count)
		return nullptr;
	const byte *palette = offs + READ_LE_UINT32(offs + 4 * index);
	// The offset comes from the file: the palette must lie inside the resource.
	const byte *limit = searchLimit(block);
	if (palette < offs || (limit && palette + 768 > limit))
		return nullptr;
	return palette;
}

// With _CLUT_offs set there is one palette and palindex is ignored. Both stored offsets are
// applied to the room passed in, so they must belong to it. The result is never null, as missing
// data ends in error().
const byte *ScummEngine::getPalettePtr(int palindex, int room) {
	const byte *cptr = getResourceAddress(rtRoom, room);
	if (!cptr)
		error("Room %d: data not found (palette %d)", room, palindex);
	if (_CLUT_offs)
		return cptr + _CLUT_offs;
	const byte *pal = _PALS_offs ? findPaletteInWrap(cptr + _PALS_offs, palindex) : nullptr;
	if (!pal)
		error("Room %d has no palette %d", room, palindex);
	return pal;
}

void ScummEngine::setCurrentPalette(int palindex) {
	_roomPaletteIndex = palindex;
	setPaletteFromPtr(getPalettePtr(palindex, _roomResource), -1);
}

// Searches the given room for its PALS block instead of using the stored offsets.
// _roomPaletteIndex stays as it was, so buildShadowPalette still reads the palette that
// setCurrentPalette chose.
void ScummEngine::setRoomPalette(int palindex, int room) {
	const byte *roomptr = getResourceAddress(rtRoom, room);
	if (!roomptr)
		error("Room %d: data not found (palette %d)", room, palindex);
	const byte *pals = findResource(makeTag('P', 'A', 'L', 'S'), roomptr);
	const byte *rgbs = pals ? findPaletteInWrap(pals, palindex) : nullptr;
	if (!rgbs)
		error("Room %d has no palette %d", room, palindex);
	setPaletteFromPtr(rgbs, -1);
}

void ScummEngine::initColorCycles(const byte *data) {
	memset(_colorCycles, 0, sizeof(_colorCycles));
	const byte *limit = searchLimit(data);
	if (!limit)
		limit = data + 0x10000;

	if (_gameFeatures & GF_SMALL_BLOCK_HEADER) {
		for (int i = 0; i < 16 && data + 4 <= limit; i++, data += 4) {
			// A record is a big-endian rate, then the first and last colour. Skipped records keep
			// their place, so record i always belongs to cycle i; a rate of 0 must be skipped
			// before the division.
			const int rate = READ_BE_UINT16(data);
			const byte start = data[2], end = data[3];
			if (rate == 0 || rate == 0x0AAA || start >= end)
				continue;
			_colorCycles[i].counter = 0;
			// A higher rate means a shorter delay: 0x100 gives 64 and 0x200 gives 32. A delay of 0
			// marks a cycle as off.
			_colorCycles[i].delay = (uint16)(0x4000 / rate);
			_colorCycles[i].flags = 2;
			_colorCycles[i].start = start;
			_colorCycles[i].end = end;
		}
		return;
	}

	memset(_cycledColors, 0, sizeof(_cycledColors));
	// Records until an index of 0, and never past the block.
	while (data < limit && *data) {
		const int j = *data++ - 1;
		if (j < 0 || j >= 16)
			error("Invalid color cycle index %d", j + 1);
		// After the index byte a record takes eight more: two skipped, two of rate, two of flags,
		// then the first and last colour.
		if (limit - data < 8)
			break;
		ColorCycle &cycle = _colorCycles[j];
		data += 2;
		const int rate = READ_BE_UINT16(data);
		cycle.delay = rate ? (uint16)(0x4000 / rate) : 0;
		cycle.counter = 0;
		cycle.flags = READ_BE_UINT16(data + 2);
		cycle.start = data[4];
		cycle.end = data[5];
		data += 6;
		for (int c = cycle.start; c <= cycle.end; c++)
			_cycledColors[c] = 1;
	}
}

// Zero stops every cycle, and 1 to 16 stop the one stored at i - 1. The colours stay at the
// position they had reached.
void ScummEngine::stopCycle(int i) {
	checkRange(16, 0, i, "Stop Cycle %d Out Of Range");
	if (i == 0) {
		for (ColorCycle &c : _colorCycles)
			c.delay = 0;
	} else {
		_colorCycles[i - 1].delay = 0;
	}
}

namespace {

// Rotates count entries of size bytes each by one position.
void rotateEntries(byte *first, int count, int size, bool forward) {
	// Holds one entry, so size may be at most 8; callers use 1, 3 and 6. Forward turns A B C into
	// C A B, backward into B C A.
	byte tmp[8];
	if (forward) {
		memcpy(tmp, first + (count - 1) * size, size);
		memmove(first + size, first, (count - 1) * size);
		memcpy(first, tmp, size);
	} else {
		memcpy(tmp, first, size);
		memmove(first, first + size, (count - 1) * size);
		memcpy(first + (count - 1) * size, tmp, size);
	}
}

} // End of anonymous namespace

void ScummEngine::cyclePalette() {
	const int add = MAX(VAR(VAR_TIMER), VAR(VAR_TIMER_NEXT));
	for (ColorCycle &cycle : _colorCycles) {
		if (!cycle.delay || cycle.start > cycle.end)
			continue;
		cycle.counter += add;
		if (cycle.counter < cycle.delay)
			continue;
		// The remainder carries over to keep the pace, but a call makes one step at most: with a
		// delay of 64, a counter of 200 turns once and keeps 8.
		cycle.counter %= cycle.delay;
		setDirtyColors(cycle.start, cycle.end);

		const bool forward = !(cycle.flags & 2);
		const int count = cycle.end - cycle.start + 1;
		if (count > 1) {
			rotateEntries(_currentPalette + 3 * cycle.start, count, 3, forward);
			// A running fade must turn too, or the next palManipulate call would write the colours
			// back at their old places. _palFadeCurrent has 16-bit parts, hence 6 bytes a colour.
			if (_palFadeSteps && _palFadeTarget && _palFadeCurrent) {
				rotateEntries(_palFadeTarget + 3 * cycle.start, count, 3, forward);
				rotateEntries((byte *)(_palFadeCurrent + 3 * cycle.start), count, 6, forward);
			}
		}
		const int tables = _version >= 7 ? 8 : 1;
		if (_shadowPalette && count > 1) {
			for (int t = 0; t < tables && (t + 1) * 256 <= _shadowPaletteSize; t++) {
				byte *table = _shadowPalette + 256 * t;
				for (int i = 0; i < 256; i++) {
					const int v = table[i];
					// Table values that name a moved colour must follow it. For 10 to 13 going
					// forward, 13 becomes (3 + 1) % 4 + 10 = 10; going backward, 10 becomes (0 +
					// 3) % 4 + 10 = 13. The entries at those positions are then turned as well.
					if (v >= cycle.start && v <= cycle.end)
						table[i] = (byte)((v - cycle.start + (forward ? 1 : count - 1)) % count + cycle.start);
				}
				rotateEntries(table + cycle.start, count, 1, forward);
			}
		}
	}
}

// Prepares a fade that palManipulate carries out in time steps; end itself is left out. Up to
// version 5 the targets are three strings, for red, green and blue, indexed by colour number;
// later versions take palette resID of the current room.
void ScummEngine::palManipulateInit(int resID, int start, int end, int time) {
	start = clampColour(start);
	end = CLIP(end, 0, 256);

	byte *targets[3] = {nullptr, nullptr, nullptr};
	uint32 targetSize[3] = {0, 0, 0};
	const byte *roomPalette = nullptr;
	if (_version <= 5) {
		for (int i = 0; i < 3; i++) {
			targets[i] = getResourceAddress(rtString, resID + i);
			if (targets[i])
				targetSize[i] = ResourceManager::blockSize(targets[i]);
		}
		if (!targets[0] || !targets[1] || !targets[2])
			error("palManipulateInit(%d,%d,%d,%d): Cannot obtain string resources %d, %d and %d", resID, start, end,
			      time, resID, resID + 1, resID + 2);
	} else {
		roomPalette = getPalettePtr(resID, _roomResource);
	}

	_palFadeStart = (byte)start;
	// The cast would turn 256 into 0 and leave palManipulate an empty range.
	_palFadeEnd = (byte)MIN(end, 255);
	// Zero keeps the fade off while the arrays are refilled; the real count is stored last.
	_palFadeSteps = 0;
	if (!_palFadeTarget)
		_palFadeTarget = (byte *)calloc(768, 1);
	if (!_palFadeCurrent)
		_palFadeCurrent = (uint16 *)calloc(768, sizeof(uint16));
	if (!_palFadeTarget || !_palFadeCurrent)
		error("Out of memory while allocating %d", 768 * 3);

	for (int i = start; i < end; i++) {
		for (int c = 0; c < 3; c++) {
			byte target;
			if (roomPalette)
				target = roomPalette[3 * i + c];
			else
				// A string shorter than the colour numbers leaves those colours where they are.
				target = (uint32)i < targetSize[c] ? targets[c][i] : _currentPalette[3 * i + c];
			_palFadeTarget[3 * i + c] = target;
			_palFadeCurrent[3 * i + c] = (uint16)(_currentPalette[3 * i + c] << 8);
		}
	}
	_palFadeSteps = (uint16)time;
}

void ScummEngine::palManipulate() {
	if (!_palFadeSteps || !_palFadeTarget || !_palFadeCurrent)
		return;
	for (int i = _palFadeStart; i < _palFadeEnd; i++) {
		for (int c = 0; c < 3; c++) {
			int k = _palFadeCurrent[3 * i + c];
			// Values carry eight fraction bits. From 100 to 200 in 4 steps, 25600 gains 25600 / 4
			// = 6400 and shows as 125. The last step divides by 1 and so lands exactly on the
			// target, whatever earlier divisions dropped.
			k += (_palFadeTarget[3 * i + c] * 256 - k) / _palFadeSteps;
			_palFadeCurrent[3 * i + c] = (uint16)k;
			_currentPalette[3 * i + c] = (byte)(k >> 8);
		}
	}
	setDirtyColors(_palFadeStart, _palFadeEnd);
	_palFadeSteps--;
}

// Fills one of eight tables with the nearest current colour to each scaled one; colours outside
// the range map to themselves. A slot beyond _shadowPaletteSize is passed over without an error.
void ScummEngine::setupShadowPalette(int slot, int redScale, int greenScale, int blueScale, int startColor,
                                     int endColor) {
	if (slot < 0 || slot > 7)
		error("setupShadowPalette: invalid slot %d", slot);
	if (startColor < 0 || startColor > 255 || endColor < startColor || endColor > 255)
		error("setupShadowPalette: invalid range from %d to %d", startColor, endColor);
	if (!_shadowPalette || (slot + 1) * 256 > _shadowPaletteSize)
		return;
	byte *table = _shadowPalette + 256 * slot;
	for (int i = 0; i < 256; i++)
		table[i] = (byte)i;
	for (int i = startColor; i <= endColor; i++) {
		const byte *c = _currentPalette + 3 * i;
		// A scale of 256 keeps a part as it is, and 128 turns 200 into 100. The threshold of -1
		// stops remapPaletteColor from changing the palette.
		table[i] = (byte)remapPaletteColor((c[0] * redScale) >> 8, (c[1] * greenScale) >> 8, (c[2] * blueScale) >> 8, -1);
	}
}

// Works from the palette stored in the room, so fades and darkening do not affect the result. The
// candidates include both from and to, while endColor is left out.
void ScummEngine::buildShadowPalette(int redScale, int greenScale, int blueScale, int from, int to, int startColor,
                                     int endColor) {
	from = clampColour(from);
	to = clampColour(to);
	startColor = clampColour(startColor);
	endColor = CLIP(endColor, 0, 256);
	if (!_shadowPalette || _shadowPaletteSize < 256)
		return;
	const byte *pal = getPalettePtr(_roomPaletteIndex, _roomResource);
	if (_gameId == GID_SAMNMAX)
		for (int i = 0; i < 256; i++)
			_shadowPalette[i] = (byte)i;

	for (int i = startColor; i < endColor; i++) {
		// Both sides are compared in the range 0 to 63: 200 at scale 128 becomes 50 and then 25.
		// On a tie the lowest candidate wins.
		const int r = (redScale * (pal[3 * i] / 4)) >> 8;
		const int g = (greenScale * (pal[3 * i + 1] / 4)) >> 8;
		const int b = (blueScale * (pal[3 * i + 2] / 4)) >> 8;
		int best = 32000, bestIndex = from;
		for (int j = from; j <= to; j++) {
			const int d = ABS(pal[3 * j] / 4 - r) + ABS(pal[3 * j + 1] / 4 - g) + ABS(pal[3 * j + 2] / 4 - b);
			if (d < best) {
				best = d;
				bestIndex = j;
			}
		}
		_shadowPalette[i] = (byte)bestIndex;
	}
}

// Scales the stored colours and not _currentPalette, so repeated calls do not add up.
void ScummEngine::darkenPalette(int redScale, int greenScale, int blueScale, int startColor, int endColor) {
	startColor = clampColour(startColor);
	endColor = clampColour(endColor);
	if (startColor > endColor)
		return;
	const int cap = (_version == 5 || _version == 6) && _heversion <= 60 ? 252 : 255;
	const byte *source = (_heversion >= 90 || _version == 8) ? _basePalette : getPalettePtr(_roomPaletteIndex, _roomResource);
	for (int j = startColor; j <= endColor; j++) {
		const int i = _heversion == 70 ? _he70PaletteMap[j] : j;
		const int scales[3] = {redScale, greenScale, blueScale};
		// A part of 200 at scale 128 gives 25600 / 255 = 100. The cap keeps scales above 255 from
		// wrapping in the byte.
		for (int c = 0; c < 3; c++)
			_currentPalette[3 * i + c] = (byte)MIN(source[3 * i + c] * scales[c] / 255, cap);
		// Mapped entries need not be neighbours, so each is marked by itself.
		if (_heversion == 70)
			setDirtyColors(i, i);
	}
	if (_heversion != 70)
		setDirtyColors(startColor, endColor);
}

namespace {

// Turns a hue in degrees into one colour part: it climbs from m1 to m2 by 60, holds until 180,
// falls back by 240 and then stays at m1. With m1 0 and m2 200, a hue of 30 gives 100.
int hslComponent(int m1, int m2, int h) {
	if (h > 360)
		h -= 360;
	else if (h < 0)
		h += 360;
	if (h < 60)
		return m1 + (m2 - m1) * h / 60;
	if (h < 180)
		return m2;
	if (h < 240)
		return m1 + (m2 - m1) * (240 - h) / 60;
	return m1;
}

} // End of anonymous namespace

// Scales hue, saturation and lightness, always starting from _basePalette; a scale of 255 keeps
// its part.
void ScummEngine::desaturatePalette(int hueScale, int satScale, int lightScale, int startColor, int endColor) {
	startColor = clampColour(startColor);
	endColor = clampColour(endColor);
	if (startColor > endColor)
		return;
	for (int i = startColor; i <= endColor; i++) {
		const int R = _basePalette[3 * i], G = _basePalette[3 * i + 1], B = _basePalette[3 * i + 2];
		const int mx = MAX(R, MAX(G, B)), mn = MIN(R, MIN(G, B));
		byte *out = _currentPalette + 3 * i;
		// A grey has no hue, and the divisions below would be by zero.
		if (mx == mn) {
			out[0] = out[1] = out[2] = (byte)(R * lightScale / 255);
			continue;
		}
		const int d = mx - mn, s = mx + mn;
		// s is twice the lightness, 0 to 510. The second divisor stays above zero, since two
		// unequal parts add up to 509 at most.
		int S = s <= 255 ? 255 * d / s : 255 * d / (510 - s);
		int H;
		if (R == mx)
			H = 60 * (G - B) / d;
		else if (G == mx)
			H = 120 + 60 * (B - R) / d;
		else
			H = 240 + 60 * (R - G) / d;
		if (H < 0)
			H += 360;
		H = H * hueScale / 255;
		S = S * satScale / 255;
		const int L = s * lightScale / 255;
		// For 200, 100, 100 with all scales at 255, d is 100, s 300, S 121 and H 0. Then m2 is 121
		// + 78 = 199 and m1 is 101, so the colour returns as 199, 101, 101; integer division costs
		// the difference.
		const int m2 = L <= 255 ? L * (S + 255) / 510 : S + L * (255 - S) / 510;
		const int m1 = L - m2;
		out[0] = (byte)hslComponent(m1, m2, H + 120);
		out[1] = (byte)hslComponent(m1, m2, H);
		out[2] = (byte)hslComponent(m1, m2, H - 120);
	}
	setDirtyColors(startColor, endColor);
}

int ScummEngine::remapPaletteColor(int r, int g, int b, int threshold) {
	// Colours are compared in steps of 4, and 252 is the largest such value in a byte.
	r = r > 254 ? 252 : (r & ~3);
	g = g > 254 ? 252 : (g & ~3);
	b = b > 254 ? 252 : (b & ~3);

	int bestItem = 0;
	uint bestSum = (uint)-1;
	// Entries 0 and 255 are never compared, and version 8 also leaves out 1 to 23. Version 7
	// passes over cycled colours, because a match with them would not last.
	for (int i = _version == 8 ? 24 : 1; i < 255; i++) {
		if (_version == 7 && _cycledColors[i])
			continue;
		const byte *c = _currentPalette + 3 * i;
		const int ar = c[0] & ~3, ag = c[1] & ~3, ab = c[2] & ~3;
		if (ar == r && ag == g && ab == b)
			return i;
		// The weights add up to 11, so the limit of 11 * threshold * threshold below equals being
		// off by threshold in all three parts.
		const uint sum = 3 * (ar - r) * (ar - r) + 6 * (ag - g) * (ag - g) + 2 * (ab - b) * (ab - b);
		if (sum < bestSum) {
			bestSum = sum;
			bestItem = i;
		}
	}

	if (threshold != -1 && bestSum > (uint)(11 * threshold * threshold)) {
		// Near-white entries count as free and are taken from the top down to 49. The rounded
		// colour is stored there; when none is free, the nearest match is returned after all.
		for (int i = 254; i > 48; i--) {
			const byte *c = _currentPalette + 3 * i;
			if (c[0] >= 252 && c[1] >= 252 && c[2] >= 252) {
				setPalColor(i, r, g, b);
				return i;
			}
		}
	}
	return bestItem;
}

// Returns true when a fixed palette was set. Version 1 goes by platform alone; other games need
// GF_16_COLOURS and go by render mode, with the platform deciding only in the default case.
bool ScummEngine::setupFixedPalette() {
	if (_version == 1) {
		if (_gamePlatform == Common::kPlatformC64)
			setupC64Palette();
		else if (_gamePlatform == Common::kPlatformNES)
			setupNESPalette();
		else
			setupV1Palette();
		return true;
	}
	if (!(_gameFeatures & GF_16_COLOURS))
		return false;
	switch (_renderMode) {
	case Common::kRenderModeEGA:
		setupEGAPalette();
		break;
	case Common::kRenderModeCGA:
		setupCGAPalette();
		break;
	case Common::kRenderModeHercGreen:
	case Common::kRenderModeHercAmber:
		setupHercPalette();
		break;
	case Common::kRenderModeAmiga:
		setupAmigaPalette();
		break;
	default:
		if (_gamePlatform == Common::kPlatformAmiga || _gamePlatform == Common::kPlatformAtariST)
			setupAmigaPalette();
		else
			setupEGAPalette();
		break;
	}
	return true;
}

} // End of namespace Scumm
