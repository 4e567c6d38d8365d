// Packing a row of a saved screen rectangle into runs and literals, a window of positions at a
// time: the packet starts of a whole window come out of bit masks of equal neighbours at once,
// so that only the writing of the packets goes one after the other.
#include "scumm/he_screen_pack.h"

#include "common/util.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Scumm {

namespace {

// A row of up to this many bytes is one window.
enum { kWindow = 2048, kWords = kWindow / 64 };

// Eight bytes at a time: the first byte in memory is the lowest of the value.
inline uint64 loadBytes8(const byte *p) {
	uint64 v;
	memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
	v = __builtin_bswap64(v);
#endif
	return v;
}

// The top bit of each byte of v that is 0, and of no other.
inline uint64 zeroByteMask(uint64 v) {
	const uint64 low7 = 0x7F7F7F7F7F7F7F7FULL;
	return ~(((v & low7) + low7) | v) & 0x8080808080808080ULL;
}

inline int bitCount(uint64 x) {
#if defined(__POPCNT__)
	return __builtin_popcountll(x);
#else
	// Without the instruction the builtin is a library call.
	x -= (x >> 1) & 0x5555555555555555ULL;
	x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
	x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
	return (int)((x * 0x0101010101010101ULL) >> 56);
#endif
}

// a + b + carry (0 or 1) into sum; the carry out.
inline uint64 addWithCarry(uint64 a, uint64 b, uint64 carry, uint64 *sum) {
	uint64 partial;
	const bool c1 = __builtin_add_overflow(a, b, &partial);
	const bool c2 = __builtin_add_overflow(partial, carry, sum);
	return c1 | c2;
}

inline bool bitAt(const uint64 *bits, int k) { return (bits[k >> 6] >> (k & 63)) & 1; }

// The first position in from .. to - 1 whose bit is set (clear when inverted), else to.
inline int firstBit(const uint64 *bits, int from, int to, uint64 invert) {
	int w = from >> 6;
	uint64 m = (bits[w] ^ invert) & (~0ULL << (from & 63));
	while (!m) {
		if (++w * 64 >= to)
			return to;
		m = bits[w] ^ invert;
	}
	return MIN(w * 64 + __builtin_ctzll(m), to);
}

// Bit k of at (k below kStep) and of word (below 64): p[k] == p[k + 1].
template <bool kSimd>
struct EqualBits {
	enum { kStep = 8 };
	static uint64 at(const byte *p) {
		const uint64 z = zeroByteMask(loadBytes8(p) ^ loadBytes8(p + 1));
		return ((z >> 7) * 0x0102040810204080ULL) >> 56;
	}
	static uint64 word(const byte *p) {
		return at(p) | at(p + 8) << 8 | at(p + 16) << 16 | at(p + 24) << 24 | at(p + 32) << 32 |
		       at(p + 40) << 40 | at(p + 48) << 48 | at(p + 56) << 56;
	}
};

#if defined(__SSE2__)
template <>
struct EqualBits<true> {
	enum { kStep = 16 };
	static uint64 at(const byte *p) {
		const __m128i a = _mm_loadu_si128((const __m128i *)p);
		const __m128i b = _mm_loadu_si128((const __m128i *)(p + 1));
		return (uint32)_mm_movemask_epi8(_mm_cmpeq_epi8(a, b));
	}
	static uint64 word(const byte *p) { return at(p) | at(p + 16) << 16 | at(p + 32) << 32 | at(p + 48) << 48; }
};
#endif

// The equal neighbours and the packet starts of a window of a row, as if a packet began at its
// first position; bits past what the window knows read as 0.
struct PackWindow {
	uint64 pairs[kWords + 3];   // bit k: the bytes at k and k + 1 are equal
	uint64 triples[kWords + 3]; // bit k: those at k, k + 1 and k + 2 are
	uint64 starts[kWords + 1];  // bit k: a packet starts at k
	// The starts whose packet has its 16 bytes in the row, then a word whose top bit ends the
	// walk through them with a packet too long for the short way.
	uint64 quick[kWords + 2];

	// Pair words 0 .. words - 1: bits 0 .. positions - 1 from p[0 .. positions], the rest 0.
	template <bool kSimd>
	void fillPairs(const byte *p, int positions, int words) {
		typedef EqualBits<kSimd> Equal;
		const int kStep = Equal::kStep;
		int w = 0;
		for (; w * 64 + 64 <= positions; w++)
			pairs[w] = Equal::word(p + w * 64);
		if (w < words) {
			// The last bits: a step that would read past p[positions] is read ending there.
			const int i = w * 64;
			uint64 word = 0;
			if (positions >= kStep) {
				for (int k = 0; i + k < positions; k += kStep) {
					const int at = MIN(i + k, positions - kStep);
					word |= (Equal::at(p + at) >> (i + k - at)) << k;
				}
			} else {
				for (int k = 0; k < positions; k++)
					if (p[k] == p[k + 1])
						word |= (uint64)1 << k;
			}
			pairs[w++] = word;
		}
		for (; w < words; w++)
			pairs[w] = 0;
	}

	// The masks of count positions from p, avail bytes left in the row.
	template <bool kSimd>
	void build(const byte *p, int avail, int count) {
		const int words = (count + 63) / 64;
		// A packet decides on the bytes up to 127 past its start; a window that is not the
		// row's last is left 136 positions before its end.
		fillPairs<kSimd>(p, MIN(avail - 1, count + 64), words + 3);
		triples[words] = triples[words + 1] = triples[words + 2] = 0;

		// A packet starts at the first byte of three or more equal ones, and at the first of a
		// group of equal bytes that follows a run: after three or more equal, or after two
		// equal that were a run themselves. Which groups of two are runs is a carry that the
		// last byte of three or more equal makes, two equal pass on and a single byte stops:
		// one addition finds them all (the inner bytes of a longer group may pass it on too,
		// as their group's last byte makes one anyway).
		uint64 prevPairs = 0, carry = 1;
		for (int w = 0; w < words; w++) {
			const uint64 pr = pairs[w];
			const uint64 after1 = (pr << 1) | (prevPairs >> 63); // bit k: byte k equals k - 1
			const uint64 after2 = (pr << 2) | (prevPairs >> 62);
			const uint64 tr = pr & ((pr >> 1) | (pairs[w + 1] << 63));
			const uint64 make = after1 & after2 & ~pr;
			const uint64 pass = pr | after1;
			uint64 sum;
			carry = addWithCarry(make, pass, carry, &sum);
			starts[w] = quick[w] = ~after1 & ((sum ^ make ^ pass) | tr);
			triples[w] = tr;
			prevPairs = pr;
		}
		starts[words] = 0;
		if (count & 63)
			starts[words - 1] &= ((uint64)1 << (count & 63)) - 1;

		// The quick starts end where a packet's 16 bytes would pass the row's end.
		const int quickEnd = MAX(MIN(count, avail - 15), 0);
		const int qw = quickEnd >> 6;
		quick[qw] = starts[qw] & (((uint64)1 << (quickEnd & 63)) - 1);
		quick[qw + 1] = (uint64)1 << 63;
	}

	// The packet at q found in the masks alone, for the places the starts do not know: runs
	// past 128 bytes, literals cut at 128. Its length in n; true for a run.
	bool packetAt(int q, int avail, int *n) const {
		if (bitAt(pairs, q)) {
			*n = firstBit(pairs, q, q + 127, ~0ULL) - q + 1;
			return true;
		}
		const int t = firstBit(triples, q + 1, q + 126, 0);
		*n = t < q + 126 ? t - q : MIN(avail - q, 128);
		return false;
	}
};

inline byte *emitPacket(byte *out, const byte *p, int n, bool run) {
	out[0] = (byte)(2 * n - 2 + run);
	if (run) {
		out[1] = p[0];
		return out + 2;
	}
	memcpy(out + 1, p, n);
	return out + n + 1;
}

template <bool kSimd>
int packRow(byte *dst, const byte *src, int len) {
	PackWindow win;
	// A window's packets, then copied to dst: the packets are written 16 bytes at a time.
	byte stage[kWindow + kWindow / 64 + 64];
	int size = 0;
	for (int base = 0; base < len;) {
		const byte *p = src + base;
		const int avail = len - base;
		const int count = MIN(avail, (int)kWindow);
		const bool last = count == avail;
		win.build<kSimd>(p, avail, count);
		const int quickEnd = MAX(MIN(count, avail - 15), 0);
		byte *out = stage;
		int next = count; // where the next window starts
		size_t s = 0;     // the start of the next packet, a start of the masks
		for (;;) {
			if ((int)s < quickEnd) {
				// The short way: packets of up to 16 bytes, their bytes copied 16 at a time.
				size_t w = s >> 6;
				uint64 m = win.quick[w] & (~(uint64)1 << (s & 63));
				for (;;) {
					while (!m)
						m = win.quick[++w];
					const size_t e = w * 64 + __builtin_ctzll(m);
					m &= m - 1;
					const size_t n = e - s;
					if (n > 16)
						break;
					const byte *q = p + s;
					const size_t run = q[0] == q[1];
					out[0] = (byte)(2 * n - 2 + run);
					memcpy(out + 1, q, 16);
					out += run ? 2 : n + 1;
					s = e;
				}
			}
			if ((int)s >= count)
				break;
			// The packet at s the long way; its end is the next start, if the window has it.
			const int e = firstBit(win.starts, (int)s + 1, count, 0);
			const int n = e - (int)s;
			const bool run = bitAt(win.pairs, (int)s);
			const bool known = e < count || last;
			if (known && (run ? n <= 128 : n <= 125 || (e == count && n <= 128))) {
				out = emitPacket(out, p + s, n, run);
				s = e;
				continue;
			}
			// A run past 128 bytes or a literal cut at 128: the packets after it start
			// elsewhere than the masks say until one starts where they do.
			int q = (int)s;
			for (;;) {
				if (!last && q + 136 > count) {
					next = q;
					break;
				}
				int m;
				const bool r = win.packetAt(q, avail, &m);
				out = emitPacket(out, p + q, m, r);
				q += m;
				if (q >= count || bitAt(win.starts, q))
					break;
			}
			if (next != count || q >= count)
				break;
			s = q;
		}
		const int written = (int)(out - stage);
		if (dst) {
			memcpy(dst, stage, written);
			dst += written;
		}
		size += written;
		base += next;
	}
	return size;
}

} // End of anonymous namespace

int heScreenPackRow(byte *dst, const byte *src, int len, bool simd) {
	return simd ? packRow<true>(dst, src, len) : packRow<false>(dst, src, len);
}

} // End of namespace Scumm
