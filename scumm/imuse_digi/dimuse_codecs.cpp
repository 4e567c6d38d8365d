// Bundle block decoders: LZ, delta filters, 12-bit rearrangements and the ADPCM of speech.
#include "scumm/imuse_digi/dimuse_codecs.h"

#include "common/debug.h"
#include "common/util.h"
#include "sound/adpcm.h"

#include <cstdlib>
#include <cstring>

namespace Scumm {
namespace BundleCodecs {

namespace {

// Zeroed bytes past the end of every temporary: the rearrangements reach one byte past the
// block for lengths that are a multiple of 12.
const int32 kSpare = 4;

byte g_imcBitWidth[89];
bool g_imcTablesBuilt = false;

// Index adjustment by packet width (2..7) and data bits; rows 64 wide.
int8 g_indexAdjust[8][64];
bool g_adjustBuilt = false;

void buildAdjustTable() {
	static const int8 row2[] = {-1, 4};
	static const int8 row3[] = {-1, -1, 2, 8};
	static const int8 row4[] = {-1, -1, -1, -1, 1, 2, 4, 6};
	static const int8 row5[] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 12, 16, 32};
	static const int8 row6[] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
	                            1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32};
	memset(g_indexAdjust, 0, sizeof(g_indexAdjust));
	memcpy(g_indexAdjust[2], row2, sizeof(row2));
	memcpy(g_indexAdjust[3], row3, sizeof(row3));
	memcpy(g_indexAdjust[4], row4, sizeof(row4));
	memcpy(g_indexAdjust[5], row5, sizeof(row5));
	memcpy(g_indexAdjust[6], row6, sizeof(row6));
	for (int i = 0; i < 32; i++) {
		g_indexAdjust[7][i] = -1;
		g_indexAdjust[7][32 + i] = (int8)(i + 1);
	}
	g_adjustBuilt = true;
}

void deltaPass(byte *buf, int32 from, int32 n) {
	for (int32 i = from; i < n; i++)
		buf[i] = (byte)(buf[i] + buf[i - 1]);
}

// The three rearrangements of 12-bit data: s holds c high bytes and then the low nibbles; t
// gets the packed form. Both hold n + kSpare bytes, the spare ones zero.
void arrangeA(const byte *s, byte *t, int32 n, byte last) {
	const int32 c = (8 * n) / 12;
	for (int32 i = 0; i < c; i++) {
		const byte v = s[i];
		if ((i & 1) == 0) {
			const int32 k = 12 * i / 8;
			t[k] = (byte)((s[c + i / 2] & 0x0F) | ((v & 0x0F) << 4));
			t[k + 1] = (byte)(v >> 4);
		} else {
			const int32 k = 12 * (i - 1) / 8;
			t[k + 2] = (byte)((s[c + (i - 1) / 2 + 1] >> 4) | ((v & 0x0F) << 4));
			t[k + 1] |= v & 0xF0;
		}
	}
	t[(3 * c - 3) / 2 + 1] |= last & 0xF0;
}

void arrangeB(const byte *s, byte *t, int32 n) {
	const int32 c = (8 * n) / 12;
	t[0] = (byte)(s[c] >> 4);
	for (int32 i = 1; i <= c; i++) {
		const byte v = s[i - 1];
		const byte w = s[c + i / 2];
		if ((i & 1) == 0) {
			const int32 k = 12 * i / 8;
			t[k] = (byte)(v >> 4);
			t[k - 1] = (byte)((w >> 4) | ((v & 0x0F) << 4));
		} else {
			const int32 k = 12 * (i - 1) / 8;
			t[k] |= v & 0xF0;
			t[k + 1] = (byte)((w & 0x0F) | ((v & 0x0F) << 4));
		}
	}
}

void arrangeC(const byte *s, byte *t, int32 n) {
	const int32 c = (8 * n) / 12;
	t[0] = s[n - 1];
	t[n - 1] = s[c - 1];
	for (int32 i = 0; i < c - 1; i++) {
		const byte v = s[i];
		const byte w = s[c + i / 2];
		if ((i & 1) == 0) {
			const int32 k = 12 * i / 8;
			t[k + 2] = (byte)(v >> 4);
			t[k + 1] = (byte)((w & 0x0F) | ((v & 0x0F) << 4));
		} else {
			const int32 k = 12 * (i - 1) / 8;
			t[k + 2] |= v & 0xF0;
			t[k + 3] = (byte)((w >> 4) | ((v & 0x0F) << 4));
		}
	}
}

// Codecs 4 to 6 and 10 to 12: the 12-bit data of the first n output bytes rearranged in place.
void rearrange(int32 codec, byte *out, int32 n) {
	if ((8 * n) / 12 == 0)
		return; // fewer than two bytes: no whole sample
	byte *work = (byte *)calloc(2 * (n + kSpare), 1);
	if (!work)
		error("BundleCodecs::decompressCodec() out of memory for a block of %d bytes", n);
	byte *s = work;
	byte *t = work + n + kSpare;
	if (codec >= 10) {
		// Interleave: the first third and the second third of the bytes alternate.
		memcpy(s, out, n);
		const int32 m = n / 3;
		for (int32 j = m - 1; j >= 0; j--) {
			s[2 * j] = out[j];
			s[2 * j + 1] = out[m + j];
		}
	} else {
		memcpy(s, out, n);
	}
	const int32 c = (8 * n) / 12;
	switch (codec) {
	case 4:
		arrangeA(s, t, n, s[c - 1]);
		break;
	case 10:
		arrangeA(s, t, n, s[c]);
		break;
	case 5:
	case 11:
		arrangeB(s, t, n);
		break;
	default:
		arrangeC(s, t, n);
		break;
	}
	memcpy(out, t, n);
	free(work);
}

// Codecs 13 and 15: 4096 big-endian samples, channels interleaved.
int32 decodeAdpcm(const byte *src, int32 srcSize, byte *dst, int channels) {
	memset(dst, 0, kBlockSize);
	if (!g_imcTablesBuilt)
		initializeImcTables();
	auto at = [&](int32 i) -> uint32 { return i >= 0 && i < srcSize ? src[i] : 0; };

	int32 pos = 2;
	int32 outStart = 0;
	int32 remaining = kBlockSize / 2;
	int32 tablePos[2] = {0, 0};
	int32 value[2] = {0, 0};
	const uint32 firstWord = (at(0) << 8) | at(1);
	if (firstWord != 0) {
		// Raw samples first; a word past the block is cut to it.
		const int32 raw = (int32)MIN<uint32>(firstWord, kBlockSize) & ~1;
		const int32 avail = MAX<int32>(0, MIN<int32>(raw, srcSize - 2));
		memcpy(dst, src + 2, avail);
		outStart = raw;
		pos += (int32)firstWord;
		remaining -= raw / 2;
	} else {
		for (int ch = 0; ch < channels; ch++) {
			tablePos[ch] = CLIP<int32>((int32)at(pos), 0, 88);
			const int32 seed = (int32)((at(pos + 5) << 24) | (at(pos + 6) << 16) | (at(pos + 7) << 8) | at(pos + 8));
			value[ch] = CLIP<int32>(seed, -32768, 32767);
			pos += 9;
		}
	}

	uint32 bitPos = 0;
	for (int ch = 0; ch < channels; ch++) {
		int32 count = remaining;
		if (channels == 2)
			count = ch == 0 ? (remaining + 1) / 2 : remaining / 2;
		int32 p = tablePos[ch];
		int32 v = value[ch];
		int32 outIndex = ch;
		for (int32 i = 0; i < count; i++) {
			const int w = g_imcBitWidth[p];
			const int32 byteAt = pos + (int32)(bitPos >> 3);
			uint32 word = (at(byteAt) << 8) | at(byteAt + 1);
			word = (word << (bitPos & 7)) & 0xFFFF;
			const uint32 packet = word >> (16 - w);
			bitPos += w;
			const uint32 signMask = 1u << (w - 1);
			const uint32 data = packet & (signMask - 1);
			int32 delta = (kImaStepSize[p] * (int32)(2 * data + 1)) >> (w - 1);
			if (packet & signMask)
				delta = -delta;
			v = CLIP<int32>(v + delta, -32768, 32767);
			const int32 o = outStart + 2 * outIndex;
			if (o + 1 < kBlockSize) {
				dst[o] = (byte)(v >> 8);
				dst[o + 1] = (byte)v;
			}
			p = CLIP<int32>(p + g_indexAdjust[w][data], 0, 88);
			outIndex += channels;
		}
	}
	return kBlockSize;
}

} // End of anonymous namespace

void initializeImcTables() {
	for (int i = 0; i < 89; i++) {
		int32 v = (2 * kImaStepSize[i]) / 7;
		int bits = 0;
		while (v) {
			v >>= 1;
			bits++;
		}
		g_imcBitWidth[i] = (byte)CLIP(bits, 2, 7);
	}
	if (!g_adjustBuilt)
		buildAdjustTable();
	g_imcTablesBuilt = true;
}

byte imcBitWidth(int position) {
	if (!g_imcTablesBuilt)
		initializeImcTables();
	return g_imcBitWidth[CLIP(position, 0, 88)];
}

int32 decodeLzBlock(const byte *src, int32 srcSize, byte *dst, int32 dstSize) {
	if (srcSize < 2)
		return 0;
	int32 sp = 2, dp = 0;
	uint32 mask = src[0] | (src[1] << 8);
	int bitsLeft = 16;
	bool dry = false;
	// The next control bit; -1 once the input has no control word left.
	auto bit = [&]() -> int {
		if (dry)
			return -1;
		const int b = mask & 1;
		mask >>= 1;
		if (--bitsLeft == 0) {
			// The new control word comes before any data byte of this step.
			if (sp + 2 > srcSize) {
				dry = true;
			} else {
				mask = src[sp] | (src[sp + 1] << 8);
				sp += 2;
			}
			bitsLeft = 16;
		}
		return b;
	};

	for (;;) {
		int b = bit();
		if (b < 0)
			break;
		if (b) {
			if (sp >= srcSize || dp >= dstSize)
				break;
			dst[dp++] = src[sp++];
			continue;
		}
		b = bit();
		if (b < 0)
			break;
		int32 count, dist;
		if (b) {
			if (sp + 2 > srcSize)
				break;
			const int b0 = src[sp], b1 = src[sp + 1];
			sp += 2;
			dist = (b0 | ((b1 & 0xF0) << 4)) - 4096;
			count = (b1 & 0x0F) + 3;
			if (count == 3) {
				if (sp >= srcSize || src[sp++] == 0)
					break;
			}
		} else {
			const int h = bit();
			const int l = bit();
			if (h < 0 || l < 0 || sp >= srcSize)
				break;
			count = h * 2 + l + 3;
			dist = src[sp++] - 256;
		}
		if (dp + dist < 0)
			break; // a reference before the block's start: damaged data
		const bool full = count > dstSize - dp;
		if (full)
			count = dstSize - dp;
		for (int32 i = 0; i < count; i++, dp++)
			dst[dp] = dst[dp + dist];
		if (full)
			break;
	}
	return dp;
}

int32 decompressCodec(int32 codec, byte *compInput, byte *compOutput, int32 inputSize) {
	if (inputSize < 0)
		inputSize = 0;
	// The caller's buffer has one zero byte past the block, which the LZ data may end in.
	const int32 lzInput = inputSize + 1;
	int32 n;
	switch (codec) {
	case 0:
		n = MIN<int32>(inputSize, kBlockSize);
		memcpy(compOutput, compInput, n);
		return n;
	case 1:
		return decodeLzBlock(compInput, lzInput, compOutput, kBlockSize);
	case 2:
		n = decodeLzBlock(compInput, lzInput, compOutput, kBlockSize);
		deltaPass(compOutput, 1, n);
		return n;
	case 3:
	case 4:
	case 5:
	case 6:
	case 10:
	case 11:
	case 12:
		n = decodeLzBlock(compInput, lzInput, compOutput, kBlockSize);
		deltaPass(compOutput, 2, n);
		deltaPass(compOutput, 1, n);
		if (codec != 3)
			rearrange(codec, compOutput, n);
		return n;
	case 13:
		return decodeAdpcm(compInput, lzInput, compOutput, 1);
	case 15:
		return decodeAdpcm(compInput, lzInput, compOutput, 2);
	default:
		error("BundleCodecs::decompressCodec() Unknown codec %d!", codec);
	}
}

int32 unpack12BitSamples(const byte *src, byte **dst, int32 size) {
	const int32 groups = size > 0 ? size / 3 : 0;
	*dst = nullptr;
	if (groups == 0)
		return 0;
	byte *out = (byte *)malloc(groups * 4);
	if (!out)
		error("BundleCodecs::unpack12BitSamples() out of memory for %d bytes", groups * 4);
	*dst = out;
	for (int32 i = 0; i < groups; i++) {
		const uint32 p = src[0], q = src[1], r = src[2];
		src += 3;
		const uint16 a = (uint16)(((((q & 0x0F) << 8) | p) << 4) - 0x8000);
		const uint16 b = (uint16)(((((q & 0xF0) << 4) | r) << 4) - 0x8000);
		out[0] = (byte)(a >> 8);
		out[1] = (byte)a;
		out[2] = (byte)(b >> 8);
		out[3] = (byte)b;
		out += 4;
	}
	return groups * 4;
}

} // End of namespace BundleCodecs
} // End of namespace Scumm
