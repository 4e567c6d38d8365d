// Whether the compiler builds and the processor runs the byte permutes, masks and masked
// loads and stores of the conversion's AVX-512 path: exit status 0 when it gives the
// right bytes.
#include <immintrin.h>

#include <cstdint>

int main() {
	alignas(64) uint8_t table[256], indices[64], out[128] = {};
	for (int i = 0; i < 256; ++i)
		table[i] = (uint8_t)(255 - i);
	for (int i = 0; i < 64; ++i)
		indices[i] = (uint8_t)(i * 5);
	const __m512i q0 = _mm512_loadu_si512(table), q1 = _mm512_loadu_si512(table + 64);
	const __m512i q2 = _mm512_loadu_si512(table + 128), q3 = _mm512_loadu_si512(table + 192);
	__m512i v = _mm512_maskz_loadu_epi8(~0ull >> 1, indices);
	v = _mm512_permutexvar_epi64(_mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0), v);
	const __mmask64 top = _mm512_movepi8_mask(v);
	const __m512i r = _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(q0, v, q1), _mm512_permutex2var_epi8(q2, v, q3));
	_mm512_mask_storeu_epi16(out, ~0u, _mm512_unpacklo_epi8(r, r));
	_mm512_storeu_si512(out + 64, _mm512_unpackhi_epi8(r, r));
	// Byte 0 of lane 1 of the low interleave holds index 16's entry; the last, masked out, index 0's.
	return out[0] == 255 && out[16] == (uint8_t)(255 - 80) && out[126] == 255 ? 0 : 1;
}
