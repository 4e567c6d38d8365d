// The HE palette slots and the HE 9.9 palette operations that work on slot 1.
#include "scumm/scumm_he.h"

#include <string.h>

#include "common/debug.h"
#include "common/system.h"
#include "common/util.h"
#include "scumm/util.h"
#include "scumm/wiz_he.h"

namespace Scumm {

namespace {

// Works with palette slots of 1024 bytes, each holding 256 colours and a remap table. Slot 1 is
// the game palette, and block 0 of _hePalettes keeps the colours as last loaded, for darkenPalette
// to scale. The ScummEngine_v99he methods change slot 1 and mark the dirty range, which
// updatePalette sends; while _hePalettes is null they hand over to ScummEngine_v90he. Slots can
// also be filled from costumes, images, rooms or other slots, through getHEPaletteIndex.
const int kSlotSize = 1024;
// The colours take 256 * 3 bytes, and the 256 remap entries after them fill the slot.
const int kRemapOffset = 768;

// The RGBS payload must hold all 256 colours before a slot takes them.
const byte *fullRgbsOf(ScummEngine *vm, const byte *data) {
	const byte *rgbs = vm->findResourceData(makeTag('R', 'G', 'B', 'S'), data);
	if (!rgbs)
		error("Assertion failed: rgbs");
	// setHEPaletteFromPtr copies 768 bytes without a check of its own, so a shorter block must
	// stop here.
	if (vm->getResourceDataSize(rgbs) < 768)
		error("RGBS block of %d bytes holds no full palette", vm->getResourceDataSize(rgbs));
	return rgbs;
}

} // End of anonymous namespace

// Gives dst the number of the nearest game colour for each src colour from 10 to 245. The ten
// entries at either end of dst are not written.
void ScummEngine_v70he::remapHEPalette(const byte *src, byte *dst) {
	const byte *target = _currentPalette;
	if (_heversion >= 99)
		target = static_cast<ScummEngine_v99he *>(this)->getHEPaletteIndex(1);

	for (int i = 10; i <= 245; i++) {
		const byte *s = src + 3 * i;
		int best = -1;
		int bestDist = 0;
		for (int j = 10; j <= 245; j++) {
			const byte *t = target + 3 * j;
			const int dr = s[0] - t[0], dg = s[1] - t[1], db = s[2] - t[2];
			const int d = dr * dr + dg * dg + db * db;
			// Equal distances go to the later colour.
			if (best < 0 || d <= bestDist) {
				best = j;
				bestDist = d;
			}
		}
		dst[i] = (byte)best;
	}
}

// Slot 0 is read as slot 1, so block 0 cannot be reached from here. As that block comes first,
// _hePalettes needs room for _numPalettes + 1 blocks.
byte *ScummEngine_v90he::getHEPaletteIndex(int palSlot) {
	if (palSlot == 0)
		palSlot = 1;
	if (palSlot < 1 || palSlot > _numPalettes)
		error("Assertion failed: palSlot >= 1 && palSlot <= _numPalettes (%d)", palSlot);
	// The cast holds only for a ScummEngine_v99he object, so the version is tested first.
	byte *pals = _heversion >= 99 ? static_cast<ScummEngine_v99he *>(this)->_hePalettes : nullptr;
	// Only the HE 9.9 start makes the slots.
	if (!pals)
		error("Palette slot %d asked for in a game without palette slots", palSlot);
	return pals + palSlot * kSlotSize;
}

// Compares red and green only. Ties keep the lower number, and a start above end returns start.
int ScummEngine_v90he::getHEPaletteNearestColor(int palSlot, int r, int g, int start, int end) {
	checkRange(_numPalettes, 1, palSlot, "Invalid palette %d");
	checkRange(255, 0, start, "Invalid palette slot %d");
	checkRange(255, 0, end, "Invalid palette slot %d");
	const byte *pal = getHEPaletteIndex(palSlot);
	int best = start;
	int bestDist = 0x7FFFFFFF;
	for (int i = start; i <= end; i++) {
		const int dr = r - pal[3 * i], dg = g - pal[3 * i + 1];
		// Green counts double: 10 off in red costs 100, 10 off in green costs 200.
		const int d = dr * dr + 2 * dg * dg;
		if (d == 0)
			return i;
		if (d < bestDist) {
			bestDist = d;
			best = i;
		}
	}
	return best;
}

int ScummEngine_v90he::getHEPaletteColorComponent(int palSlot, int color, int component) {
	checkRange(_numPalettes, 1, palSlot, "Invalid palette %d");
	checkRange(255, 0, color, "Invalid palette slot %d");
	// The remainder keeps component within the colour: 1 is green, and so is 4.
	return getHEPaletteIndex(palSlot)[3 * color + component % 3];
}

int ScummEngine_v90he::getHEPaletteColor(int palSlot, int color) {
	checkRange(_numPalettes, 1, palSlot, "Invalid palette %d");
	checkRange(255, 0, color, "Invalid palette slot %d");
	// Returns the remap entry and not a colour: the number itself after setHEPaletteColor, the
	// slot 1 number after copyHEPaletteColor.
	return getHEPaletteIndex(palSlot)[kRemapOffset + color];
}

void ScummEngine_v90he::setHEPaletteColor(int palSlot, uint8 color, uint8 r, uint8 g, uint8 b) {
	debug(7, "setHEPaletteColor(%d, %d, %d, %d, %d)", palSlot, color, r, g, b);
	checkRange(_numPalettes, 1, palSlot, "Invalid palette %d");
	byte *pal = getHEPaletteIndex(palSlot);
	pal[3 * color] = r;
	pal[3 * color + 1] = g;
	pal[3 * color + 2] = b;
	pal[kRemapOffset + color] = color;
}

void ScummEngine_v90he::setHEPaletteFromPtr(int palSlot, const uint8 *palData) {
	checkRange(_numPalettes, 1, palSlot, "Invalid palette %d");
	byte *pal = getHEPaletteIndex(palSlot);
	memcpy(pal, palData, 768);
	// The new colours belong to this slot, so remaps left by earlier copies are dropped.
	for (int i = 0; i < 256; i++)
		pal[kRemapOffset + i] = (byte)i;
}

void ScummEngine_v90he::setHEPaletteFromCostume(int palSlot, int resId) {
	debug(7, "setHEPaletteFromCostume(%d, %d)", palSlot, resId);
	checkRange(_numPalettes, 1, palSlot, "Invalid palette %d");
	const byte *data = getResourceAddress(rtCostume, resId);
	if (!data)
		error("Assertion failed: data");
	setHEPaletteFromPtr(palSlot, fullRgbsOf(this, data));
}

void ScummEngine_v90he::setHEPaletteFromImage(int palSlot, int resId, int state) {
	debug(7, "setHEPaletteFromImage(%d, %d, %d)", palSlot, resId, state);
	checkRange(_numPalettes, 1, palSlot, "Invalid palette %d");
	if (!getResourceAddress(rtImage, resId))
		error("Assertion failed: data");
	uint32 size = 0;
	const byte *rgbs = _wiz->findWizBlock(makeTag('R', 'G', 'B', 'S'), resId, state, &size);
	if (!rgbs)
		error("Assertion failed: rgbs");
	// This block does not come through fullRgbsOf, so the size test is repeated here.
	if (size < 768)
		error("RGBS block of %u bytes holds no full palette", size);
	setHEPaletteFromPtr(palSlot, rgbs);
}

void ScummEngine_v90he::setHEPaletteFromRoom(int palSlot, int resId, int state) {
	debug(7, "setHEPaletteFromRoom(%d, %d, %d)", palSlot, resId, state);
	checkRange(_numPalettes, 1, palSlot, "Invalid palette %d");
	const byte *data = getResourceAddress(rtRoom, resId);
	if (!data)
		error("Assertion failed: data");
	const byte *pals = findResource(makeTag('P', 'A', 'L', 'S'), data);
	if (!pals)
		error("Assertion failed: pals");
	const byte *rgbs = findPaletteInWrap(pals, state);
	if (!rgbs)
		error("Assertion failed: rgbs");
	setHEPaletteFromPtr(palSlot, rgbs);
}

void ScummEngine_v90he::restoreHEPalette(int palSlot) {
	debug(7, "restoreHEPalette(%d)", palSlot);
	checkRange(_numPalettes, 1, palSlot, "Invalid palette %d");
	// Slot 1 is the source itself, and memcpy must not get overlapping areas. Copying the whole
	// slot brings the remap table along.
	if (palSlot != 1)
		memcpy(getHEPaletteIndex(palSlot), getHEPaletteIndex(1), kSlotSize);
}

void ScummEngine_v90he::copyHEPalette(int dstPalSlot, int srcPalSlot) {
	debug(7, "copyHEPalette(%d, %d)", dstPalSlot, srcPalSlot);
	// getHEPaletteIndex would take 0 as slot 1, so both numbers are tested here first and 0 is an
	// error.
	if (dstPalSlot < 1 || dstPalSlot > _numPalettes)
		error("Assertion failed: dstPalSlot >= 1 && dstPalSlot <= _numPalettes (%d)", dstPalSlot);
	if (srcPalSlot < 1 || srcPalSlot > _numPalettes)
		error("Assertion failed: srcPalSlot >= 1 && srcPalSlot <= _numPalettes (%d)", srcPalSlot);
	if (dstPalSlot != srcPalSlot)
		memcpy(getHEPaletteIndex(dstPalSlot), getHEPaletteIndex(srcPalSlot), kSlotSize);
}

void ScummEngine_v90he::copyHEPaletteColor(int palSlot, uint8 dstColor, uint8 srcColor) {
	debug(7, "copyHEPaletteColor(%d, %d, %d)", palSlot, dstColor, srcColor);
	checkRange(_numPalettes, 1, palSlot, "Invalid palette %d");
	byte *dst = getHEPaletteIndex(palSlot);
	const byte *src = getHEPaletteIndex(1);
	memcpy(dst + 3 * dstColor, src + 3 * srcColor, 3);
	// The entry remembers where the colour came from: after copying 20 to 30, getHEPaletteColor
	// returns 20 for colour 30.
	dst[kRemapOffset + dstColor] = srcColor;
}

// ---- HE 9.9: the game palette is slot 1 ----

void ScummEngine_v99he::setPaletteFromPtr(const byte *ptr, int numcolor) {
	if (!_hePalettes)
		return ScummEngine_v90he::setPaletteFromPtr(ptr, numcolor);
	if (numcolor < 0)
		numcolor = getResourceDataSize(ptr) / 3;
	checkRange(256, 0, numcolor, "Too many colors (%d) in Palette");
	// The count may come from the file: only the colours the block holds are read.
	const byte *limit = searchLimit(ptr);
	if (limit && ptr + 3 * numcolor > limit) {
		warning("Palette of %d colours passes the end of its block", numcolor);
		numcolor = ptr < limit ? (int)(limit - ptr) / 3 : 0;
	}

	byte *pal = _hePalettes + kSlotSize;
	for (int i = 0; i < numcolor; i++, ptr += 3) {
		// Near-white colours keep what the slot has, except colour 15.
		if (i != 15 && ptr[0] >= 252 && ptr[1] >= 252 && ptr[2] >= 252)
			continue;
		memcpy(pal + 3 * i, ptr, 3);
		pal[kRemapOffset + i] = (byte)i;
	}
	// Taken after the loop, so block 0 also gets the colours that the loop skipped. setPalColor
	// and copyPalColor leave this block alone.
	memcpy(_hePalettes, pal, 768);
	// The ten colours at each end map to themselves even when the loop skipped them or the block
	// was short; remapHEPalette leaves out the same ones.
	for (int i = 0; i < 10; i++)
		pal[kRemapOffset + i] = (byte)i;
	for (int i = 246; i < 256; i++)
		pal[kRemapOffset + i] = (byte)i;
	if (numcolor > 0)
		setDirtyColors(0, numcolor - 1);
}

void ScummEngine_v99he::setPalColor(int index, int r, int g, int b) {
	if (!_hePalettes)
		return ScummEngine_v90he::setPalColor(index, r, g, b);
	// A number outside 0 to 255 is an error here, where ScummEngine::setPalColor clamps it.
	checkRange(255, 0, index, "Invalid palette slot %d");
	byte *pal = _hePalettes + kSlotSize;
	pal[3 * index] = (byte)r;
	pal[3 * index + 1] = (byte)g;
	pal[3 * index + 2] = (byte)b;
	pal[kRemapOffset + index] = (byte)index;
	setDirtyColors(index, index);
}

void ScummEngine_v99he::copyPalColor(int dst, int src) {
	if ((uint)dst > 255 || (uint)src > 255)
		error("copyPalColor: invalid values, %d, %d", dst, src);
	if (!_hePalettes)
		return ScummEngine_v90he::copyPalColor(dst, src);
	byte *pal = _hePalettes + kSlotSize;
	memmove(pal + 3 * dst, pal + 3 * src, 3);
	// The bytes now stand in slot 1 under dst, so dst maps to itself and not to src.
	pal[kRemapOffset + dst] = (byte)dst;
	setDirtyColors(dst, dst);
}

void ScummEngine_v99he::darkenPalette(int redScale, int greenScale, int blueScale, int startColor, int endColor) {
	if (!_hePalettes)
		return ScummEngine_v90he::darkenPalette(redScale, greenScale, blueScale, startColor, endColor);
	// Unlike clampColour, this leaves a range wholly above 255 empty: 300 to 400 becomes 300 to
	// 255 and nothing is changed.
	startColor = MAX(startColor, 0);
	endColor = MIN(endColor, 255);
	if (startColor > endColor)
		return;
	byte *pal = _hePalettes + kSlotSize;
	// Scaling from block 0 keeps repeated calls from adding up, and a scale of 255 brings the
	// loaded colour back.
	const byte *ref = _hePalettes;
	const int scales[3] = {redScale, greenScale, blueScale};
	for (int i = startColor; i <= endColor; i++) {
		for (int c = 0; c < 3; c++) {
			const int v = scales[c] * ref[3 * i + c] / 255;
			// Without the clip a large scale would wrap in the byte: 200 at 510 gives 400, stored
			// as 255.
			pal[3 * i + c] = (byte)CLIP(v, 0, 255);
		}
		pal[kRemapOffset + i] = (byte)i;
	}
	setDirtyColors(startColor, endColor);
}

void ScummEngine_v99he::updatePalette() {
	if (!_hePalettes)
		return ScummEngine_v90he::updatePalette();
	if (_palDirtyLast == -1)
		return;
	const int first = _palDirtyFirst;
	const int num = _palDirtyLast - first + 1;
	const byte *pal = _hePalettes + kSlotSize;
	byte colors[256 * 4];
	// The output starts at 0 whatever first is, since setPalette takes first separately. Slot 1 is
	// sent as it stands, without its remap table.
	for (int i = 0; i < num; i++) {
		colors[4 * i] = pal[3 * (first + i)];
		colors[4 * i + 1] = pal[3 * (first + i) + 1];
		colors[4 * i + 2] = pal[3 * (first + i) + 2];
		colors[4 * i + 3] = 0;
	}
	_system->setPalette(colors, first, num);
	_palDirtyFirst = 256;
	_palDirtyLast = -1;
}

} // End of namespace Scumm
