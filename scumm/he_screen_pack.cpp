// Packing a row of a saved screen rectangle into runs and literals, a window of positions at a
// time: the packet starts of a whole window come out of bit masks of equal neighbours at once,
// so that only the writing of the packets goes one after the other.
#include "scumm/he_screen_pack.h"

#include "common/endian.h"
#include "common/util.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Scumm {

// The helpers' names are kept apart from those of the other files of a unity batch.
namespace HEScreenPack {
namespace {

// A row of up to this many bytes is one window.
enum { kWindow = 2048, kWords = kWindow / 64 };

// The top bit of each byte of v that is 0, and of no other.
inline uint64 zeroByteMask(uint64 v) {
	const uint64 low7 = 0x7F7F7F7F7F7F7F7FULL;
	return ~(((v & low7) + low7) | v) & 0x8080808080808080ULL;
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
		const uint64 z = zeroByteMask(loadLE64(p) ^ loadLE64(p + 1));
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
	uint64 pairs[kWords + 4];   // bit k: the bytes at k and k + 1 are equal
	uint64 triples[kWords + 3]; // bit k: those at k, k + 1 and k + 2 are
	// Bit k: a packet starts at k, for the packets whose 16 bytes from their start lie in the
	// row; then a word whose top bit ends the walk through them with a packet too long for
	// the short way.
	uint64 starts[kWords + 2];
	// In the row's last window: its starts from word tailWord on, with the row's end as one
	// (tailWord -1 in other windows); then a word that ends a walk.
	uint64 tail[3];
	int tailWord;

	// The pair words: bits 0 .. positions - 1 from p[0 .. positions], then three words of 0.
	template <bool kSimd>
	void fillPairs(const byte *p, int positions) {
		typedef EqualBits<kSimd> Equal;
		int w = 0;
		for (; w * 64 + 64 <= positions; w++)
			pairs[w] = Equal::word(p + w * 64);
		const int rest = positions - w * 64;
		if (rest > 0) {
			// The last bits, from the word that ends where the positions do.
			uint64 word = 0;
			if (positions >= 64) {
				word = Equal::word(p + positions - 64) >> (64 - rest);
			} else if (positions >= Equal::kStep) {
				// A short row: steps, the last one ending where the positions do.
				for (int k = 0; k < positions; k += Equal::kStep) {
					const int at = MIN(k, positions - (int)Equal::kStep);
					word |= (Equal::at(p + at) >> (k - at)) << k;
				}
			} else {
				for (int k = 0; k < positions; k++)
					if (p[k] == p[k + 1])
						word |= (uint64)1 << k;
			}
			pairs[w++] = word;
		}
		pairs[w] = pairs[w + 1] = pairs[w + 2] = 0;
	}

	// The masks of count positions from p, avail bytes left in the row.
	template <bool kSimd>
	void build(const byte *p, int avail, int count) {
		const int words = (count + 63) / 64;
		// A packet decides on the bytes up to 127 past its start; a window that is not the
		// row's last is left 136 positions before its end.
		fillPairs<kSimd>(p, MIN(avail - 1, count + 64));
		triples[words] = triples[words + 1] = triples[words + 2] = 0;

		// A packet starts at the first byte of three or more equal ones, and at the first of a
		// group of equal bytes that follows a run: after three or more equal, or after two
		// equal that were a run themselves. Which groups of two are runs is a carry of an
		// addition: the third byte of three or more equal makes one, the bytes of two or more
		// equal pass it on and a single byte stops it.
		uint64 prevPairs = 0, carry = 1;
		for (int w = 0; w < words; w++) {
			const uint64 pr = pairs[w];
			const uint64 after1 = (pr << 1) | (prevPairs >> 63); // bit k: byte k equals k - 1
			const uint64 after2 = (pr << 2) | (prevPairs >> 62); // and k - 2 equals it too
			const uint64 tr = pr & ((pr >> 1) | (pairs[w + 1] << 63));
			const uint64 pass = pr | after1;
			uint64 sum;
			carry = addWithCarry(after1 & after2, pass, carry, &sum);
			// At the first byte of a group nothing is made and pass is pr: the carry into it
			// is its bit of sum ^ pr.
			starts[w] = ~after1 & ((sum ^ pr) | tr);
			triples[w] = tr;
			prevPairs = pr;
		}
		starts[words] = 0;

		// The short way reads 16 bytes from a packet's start: it takes the starts before end,
		// then a word whose top bit ends its walk with a packet too long for it.
		const int end = quickEnd(avail, count);
		if (avail != count) {
			tailWord = -1;
			starts[end >> 6] &= ((uint64)1 << (end & 63)) - 1;
			starts[(end >> 6) + 1] = (uint64)1 << 63;
			return;
		}
		// The row's last window: the row's end is a packet end too. The short way also takes
		// the first start at or past end, as the end of its last packet; the starts from there
		// on are kept in tail for the last bytes, copied.
		const int w0 = end >> 6;
		tailWord = w0;
		tail[0] = w0 < words ? starts[w0] : 0;
		tail[1] = w0 + 1 < words ? starts[w0 + 1] : 0;
		tail[(count >> 6) - w0] |= (uint64)1 << (count & 63);
		tail[2] = (uint64)1 << 63;
		const uint64 past = tail[0] & (~(uint64)0 << (end & 63));
		const int stop = past ? w0 * 64 + __builtin_ctzll(past) : (w0 + 1) * 64 + __builtin_ctzll(tail[1]);
		const uint64 bit = (uint64)1 << (stop & 63);
		starts[stop >> 6] = (starts[stop >> 6] | bit) & (bit | (bit - 1));
		starts[(stop >> 6) + 1] = (uint64)1 << 63;
	}

	// Where the packets stop whose 16 bytes from their start lie in the row.
	static int quickEnd(int avail, int count) { return MAX(MIN(count, avail - 15), 0); }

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

// The bytes a packet takes, by its control byte.
struct Advance {
	byte size[256];
	constexpr Advance() : size() {
		for (int c = 0; c < 256; c++)
			size[c] = (byte)(c & 1 ? 2 : c / 2 + 2);
	}
};
constexpr Advance kAdvance;

inline byte *emitPacket(byte *out, const byte *p, int n, bool run) {
	out[0] = (byte)(2 * n - 2 + run);
	if (run) {
		out[1] = p[0];
		return out + 2;
	}
	// Near the row's end: a few moves that read no byte past the literal.
	byte *d = out + 1;
	if (n > 16) {
		memcpy(d, p, n);
	} else if (n >= 8) {
		memcpy(d, p, 8);
		memcpy(d + n - 8, p + n - 8, 8);
	} else if (n >= 4) {
		memcpy(d, p, 4);
		memcpy(d + n - 4, p + n - 4, 4);
	} else {
		d[0] = p[0];
		d[n >> 1] = p[n >> 1];
		d[n - 1] = p[n - 1];
	}
	return out + n + 1;
}

// Packets of up to 16 bytes, their bytes copied 16 at a time, from s on while the start bits
// say where the next one begins: bits[w] holds the starts from position at, pairs[w] the pair
// bits there; q is the byte at s, with 16 bytes readable from each start reached. Returns
// the start it stopped at, whose packet is longer or unknown.
inline size_t shortPackets(const uint64 *bits, const uint64 *pairs, size_t w, size_t at, size_t s,
                           const byte *q, byte *&out) {
	uint64 m = bits[w] & (~(uint64)1 << (s & 63));
	uint64 pw = pairs[w];
	unsigned run = (pw >> (s & 63)) & 1;
	byte *o = out;
	for (;;) {
		while (!m) {
			m = bits[++w];
			pw = pairs[w];
			at += 64;
		}
		const unsigned bit = (unsigned)__builtin_ctzll(m);
		const size_t e = at + bit;
		const size_t n = e - s;
		if (n > 16)
			break;
		m &= m - 1;
		const unsigned control = (unsigned)(2 * n - 2) + run;
		o[0] = (byte)control;
		memcpy(o + 1, q, 16);
		o += kAdvance.size[control];
		run = (pw >> bit) & 1;
		q += n;
		s = e;
	}
	out = o;
	return s;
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
		const int quickEnd = PackWindow::quickEnd(avail, count);
		byte *out = stage;
		int next = count; // where the next window starts
		size_t s = 0;     // the start of the next packet
		for (;;) {
			if ((int)s < quickEnd && bitAt(win.starts, (int)s)) {
				// The short way: packets of up to 16 bytes, their bytes copied 16 at a time.
				s = shortPackets(win.starts, win.pairs, s >> 6, s & ~(size_t)63, s, p + s, out);
			}
			if (win.tailWord >= 0 && (int)s < count && (int)s >= quickEnd &&
			    bitAt(win.tail, (int)s - win.tailWord * 64)) {
				// The row's last bytes, from a copy with room to read 16 bytes on.
				byte copy[48];
				const int from = MAX(avail - 32, 0);
				if (avail >= 32)
					memcpy(copy, p + from, 32);
				else
					memcpy(copy, p, avail);
				const size_t w = (s >> 6) - win.tailWord;
				s = shortPackets(win.tail, win.pairs + win.tailWord, w, s & ~(size_t)63, s, copy + (s - from), out);
			}
			// The rest one by one: longer packets, runs past 128 bytes, literals cut at 128 and
			// the packets near a window's end. The short way takes over again at a start of the
			// masks: from there the packets are as they say.
			if ((int)s >= count)
				break;
			if (!last && (int)s + 136 > count) {
				next = (int)s;
				break;
			}
			int n;
			const bool run = win.packetAt((int)s, avail, &n);
			out = emitPacket(out, p + s, n, run);
			s += n;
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
} // End of namespace HEScreenPack

int heScreenPackRow(byte *dst, const byte *src, int len, bool simd) {
	return simd ? HEScreenPack::packRow<true>(dst, src, len) : HEScreenPack::packRow<false>(dst, src, len);
}

} // End of namespace Scumm
