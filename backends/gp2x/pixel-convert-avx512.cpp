// The conversion with AVX-512 byte permutes: sixty-four indices a step, each looked up in
// the low and the high bytes of the palette's pixels at once. Compiled alone with the
// instruction set on, which is why it holds nothing that other files share.
#include "backends/gp2x/pixel-convert-wide.h"

#if defined(PELLMAR_WIDE_CONVERT_AVX512VBMI) && defined(__AVX512VBMI__) && defined(__AVX512BW__)

#include <immintrin.h>

namespace Gp2x {

namespace {

// A 256-byte table as four registers.
struct ByteTable {
	explicit ByteTable(const byte *t)
	    : q0(_mm512_loadu_si512(t)), q1(_mm512_loadu_si512(t + 64)), q2(_mm512_loadu_si512(t + 128)),
	      q3(_mm512_loadu_si512(t + 192)) {}
	// Each byte of indices looked up: a permute of two registers takes its low seven bits,
	// the top bit picks which pair.
	__m512i lookup(__m512i indices, __mmask64 top) const {
		return _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(q0, indices, q1), _mm512_permutex2var_epi8(q2, indices, q3));
	}
	__m512i q0, q1, q2, q3;
};

} // End of anonymous namespace

void convert8To16Wide(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height,
                      const byte *low, const byte *high) {
	const ByteTable lows(low), highs(high);
	// Interleaving bytes works within 16-byte lanes: the indices' 8-byte halves are put in
	// the order that leaves the pixels in order after it.
	const __m512i order = _mm512_set_epi64(7, 3, 6, 2, 5, 1, 4, 0);
	// 64 pixels from indices: the first 32 and the second.
	auto step = [&](__m512i indices, __m512i &first, __m512i &second) {
		// The zero-masked form: GCC 12 warns of the plain one's undefined fill.
		indices = _mm512_maskz_permutexvar_epi64((__mmask8)0xFF, order, indices);
		const __mmask64 top = _mm512_movepi8_mask(indices);
		const __m512i lo = lows.lookup(indices, top), hi = highs.lookup(indices, top);
		first = _mm512_unpacklo_epi8(lo, hi);
		second = _mm512_unpackhi_epi8(lo, hi);
	};
	for (int y = 0; y < height; ++y) {
		int x = 0;
		__m512i first, second;
		for (; x + 64 <= width; x += 64) {
			step(_mm512_loadu_si512(src + x), first, second);
			_mm512_storeu_si512(dst + 2 * x, first);
			_mm512_storeu_si512(dst + 2 * x + 64, second);
		}
		if (x < width) {
			// The row's end: masked lanes are neither read nor written.
			const uint64 lanes = ~0ull >> (64 - (width - x));
			step(_mm512_maskz_loadu_epi8(lanes, src + x), first, second);
			_mm512_mask_storeu_epi16(dst + 2 * x, (__mmask32)lanes, first);
			_mm512_mask_storeu_epi16(dst + 2 * x + 64, (__mmask32)(lanes >> 32), second);
		}
		src += srcPitch;
		dst += dstPitch;
	}
}

} // End of namespace Gp2x

#endif
