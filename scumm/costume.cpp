// Costumes: the renderer base shared by every family, and the classic costumes of
// versions 1 to 6 (their loader, animation and column RLE renderer).
#include "scumm/costume.h"

#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"

namespace Scumm {

namespace {

// 8-bit bit reversal.
constexpr byte reverseBits(int v) {
	byte r = 0;
	for (int b = 0; b < 8; b++)
		if (v & (1 << b))
			r |= (byte)(0x80 >> b);
	return r;
}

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
	const int shift = vs.scrollX & 7;
	byte *start = drawToBackBuf && vs.backPixels ? vs.getBackPixels(0, 0) : vs.getPixels(0, 0);
	_out = vs;
	_out.pixels = start - shift;
	_out.w = vs.pitch;
	_out.h = vs.h;
	_actorX += shift;
	_numStrips = numStrips;

	_xmove = _ymove = 0;
	if ((_vm->_gameFeatures & GF_OLD_BUNDLE) && _vm->_version != 1) {
		_xmove = -72;
		_ymove = -100;
	}

	byte result = 0;
	for (int limb = 0; limb < 16; limb++)
		result |= drawLimb(a, limb);
	return result;
}

void BaseCostumeRenderer::skipCelLines(CostumeCodecState &v1, int count) {
	int left = count * _height;
	const byte *src = _srcptr;
	const byte *end = v1.srcEnd ? v1.srcEnd : _srcEnd;
	while (left > 0) {
		if (end && src >= end) {
			v1.replen = 0;
			_srcptr = src;
			return;
		}
		const byte b = *src++;
		v1.repcolor = (byte)(b >> v1.shr);
		int len = b & v1.mask;
		if (!len) {
			if (end && src >= end) {
				v1.replen = 0;
				_srcptr = src;
				return;
			}
			len = *src++;
		}
		if (len > left) {
			v1.replen = (byte)(len - left);
			_srcptr = src;
			return;
		}
		left -= len;
	}
	v1.replen = 0;
	_srcptr = src;
}

} // End of namespace Scumm
