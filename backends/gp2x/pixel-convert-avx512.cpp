// The conversion with AVX-512 byte permutes: sixty-four indices a step, each looked up in
// the low and the high bytes of the palette's pixels at once; the aspect stretch of whole
// groups of rows converted on the way; and sixteen dirty-block checksums at once. Compiled
// alone with the instruction set on, which is why it holds nothing that other files share.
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

// 64 indices to 64 pixels: the first 32 and the second.
class Converter {
public:
	Converter(const byte *low, const byte *high)
	    : _lows(low), _highs(high), _order(_mm512_set_epi64(7, 3, 6, 2, 5, 1, 4, 0)) {}
	void convert(__m512i indices, __m512i &first, __m512i &second) const {
		// Interleaving bytes works within 16-byte lanes: the indices' 8-byte halves are put
		// in the order that leaves the pixels in order after it. The zero-masked form: GCC
		// 12 warns of the plain one's undefined fill.
		indices = _mm512_maskz_permutexvar_epi64((__mmask8)0xFF, _order, indices);
		const __mmask64 top = _mm512_movepi8_mask(indices);
		const __m512i lo = _lows.lookup(indices, top), hi = _highs.lookup(indices, top);
		first = _mm512_unpacklo_epi8(lo, hi);
		second = _mm512_unpackhi_epi8(lo, hi);
	}

private:
	ByteTable _lows, _highs;
	__m512i _order;
};

// 64-bit lanes shifted, and narrowed to 32 bits. The zero-masked forms, as GCC 12 warns of
// the plain ones' undefined fill once they are inlined here.
template <int N>
__m512i shiftLeft64(__m512i v) {
	return _mm512_maskz_slli_epi64((__mmask8)0xFF, v, N);
}

template <int N>
__m512i shiftRight64(__m512i v) {
	return _mm512_maskz_srli_epi64((__mmask8)0xFF, v, N);
}

__m256i narrow64To32(__m512i v) {
	return _mm512_maskz_cvtepi64_epi32((__mmask8)0xFF, v);
}

// The lanes of the 64 columns from x on that lie before width.
uint64 lanesBefore(int width, int x) {
	return width - x >= 64 ? ~0ull : ~0ull >> (64 - (width - x));
}

// Stores the 64 pixels of a chunk, the masked lanes left alone.
void storeChunk(uint8 *d, uint64 lanes, __m512i first, __m512i second) {
	if (lanes == ~0ull) {
		_mm512_storeu_si512(d, first);
		_mm512_storeu_si512(d + 64, second);
	} else {
		_mm512_mask_storeu_epi16(d, (__mmask32)lanes, first);
		_mm512_mask_storeu_epi16(d + 64, (__mmask32)(lanes >> 32), second);
	}
}

} // End of anonymous namespace

void convert8To16Wide(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height,
                      const byte *low, const byte *high) {
	const Converter converter(low, high);
	for (int y = 0; y < height; ++y) {
		__m512i first, second;
		for (int x = 0; x < width; x += 64) {
			// At the row's end masked lanes are neither read nor written.
			const uint64 lanes = lanesBefore(width, x);
			converter.convert(_mm512_maskz_loadu_epi8(lanes, src + x), first, second);
			storeChunk(dst + 2 * x, lanes, first, second);
		}
		src += srcPitch;
		dst += dstPitch;
	}
}

void stretchGroupsWide(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int groups,
                       const byte *low, const byte *high, int format) {
	const Converter converter(low, high);
	// (p + q) / 2 in each channel, (p + 3q) / 4 as two of them: the stretch's blends, on
	// 32 pixels at once.
	const __m512i keep = _mm512_set1_epi16((short)(format == 565 ? 0xFFFF : 0x7FFF));
	const __m512i halves = _mm512_set1_epi16(format == 565 ? 0x7BEF : 0x3DEF);
	auto half = [&](__m512i p, __m512i q) {
		return _mm512_add_epi16(_mm512_and_si512(_mm512_and_si512(p, q), keep),
		                        _mm512_and_si512(_mm512_srli_epi16(_mm512_xor_si512(p, q), 1), halves));
	};
	auto quarter = [&](__m512i p, __m512i q) { return half(half(p, q), q); };
	for (int g = 0; g < groups; ++g) {
		const byte *s = src + (uint32)g * 5 * srcPitch;
		uint8 *d = dst + (uint32)g * 6 * dstPitch;
		for (int x = 0; x < width; x += 64) {
			const uint64 lanes = lanesBefore(width, x);
			// Each row named on its own: arrays of them here went through the stack.
			auto load = [&](int k, __m512i &first, __m512i &second) {
				converter.convert(_mm512_maskz_loadu_epi8(lanes, s + k * srcPitch + x), first, second);
			};
			auto put = [&](int r, __m512i first, __m512i second) { storeChunk(d + r * dstPitch + 2 * x, lanes, first, second); };
			__m512i a0, b0, a1, b1, a2, b2, a3, b3, a4, b4;
			load(0, a0, b0);
			load(1, a1, b1);
			load(2, a2, b2);
			load(3, a3, b3);
			load(4, a4, b4);
			put(0, a0, b0);
			put(1, quarter(a0, a1), quarter(b0, b1));
			put(2, half(a1, a2), half(b1, b2));
			put(3, half(a2, a3), half(b2, b3));
			put(4, quarter(a4, a3), quarter(b4, b3));
			put(5, a4, b4);
		}
	}
}

void blockChecksums16Wide(const byte *p, int pitch, uint32 *out) {
	// Per block, with x(k, i) byte i of row k: s1 = 1 + the sum of all bytes, s2 = 64 + 8 x
	// the sum of (7 - k) x(k, i) + the sum of (8 - i) x(k, i). Eight blocks a register: a
	// sum of absolute differences from 0 gives each block's row sum in its 64-bit lane, and
	// the row sums' running total added before each row gives the (7 - k) weights.
	const __m512i zero = _mm512_setzero_si512();
	const __m512i weights = _mm512_set1_epi64(0x0102030405060708ll); // bytes 8, 7, ..., 1
	for (int half = 0; half < 2; ++half) {
		__m512i rows = zero, earlier = zero, weighted = zero;
		const byte *q = p + half * 64;
#pragma GCC unroll 8
		for (int k = 0; k < 8; ++k) {
			const __m512i v = _mm512_loadu_si512(q + k * pitch);
			earlier = _mm512_add_epi64(earlier, rows);
			rows = _mm512_add_epi64(rows, _mm512_sad_epu8(v, zero));
			// Byte pairs times their weights, at most 15 x 255 a pair and 8 rows of them.
			weighted = _mm512_add_epi16(weighted, _mm512_maddubs_epi16(v, weights));
		}
		// The weighted pairs added up per block, in its 64-bit lane.
		__m512i w = _mm512_madd_epi16(weighted, _mm512_set1_epi16(1));
		w = _mm512_and_si512(_mm512_add_epi64(w, shiftRight64<32>(w)), _mm512_set1_epi64(0xFFFFFFFF));
		const __m512i s1 = _mm512_add_epi64(rows, _mm512_set1_epi64(1));
		const __m512i s2 = _mm512_add_epi64(_mm512_add_epi64(shiftLeft64<3>(earlier), w), _mm512_set1_epi64(64));
		// s1 < 65521 and s2 < 9 x 65536. As 65536 leaves 15, s2's top bits fold down to
		// below 2 x 65521, and one conditional subtraction is left.
		const __m512i top = shiftRight64<16>(s2);
		__m512i r = _mm512_add_epi64(_mm512_and_si512(s2, _mm512_set1_epi64(0xFFFF)), _mm512_sub_epi64(shiftLeft64<4>(top), top));
		r = _mm512_mask_sub_epi64(r, _mm512_cmpgt_epi64_mask(r, _mm512_set1_epi64(65520)), r, _mm512_set1_epi64(65521));
		_mm256_storeu_si256((__m256i *)(out + half * 8), narrow64To32(_mm512_add_epi64(s1, shiftLeft64<16>(r))));
	}
}

} // End of namespace Gp2x

#endif
