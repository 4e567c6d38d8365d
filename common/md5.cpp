// MD5 message digest (RFC 1321) and md5_file.
#include "common/md5.h"

#include "common/debug.h"
#include "common/file.h"

#include <cstring>

namespace Common {

namespace {

// Computes MD5 digests of data fed in pieces or read from a file. md5_begin sets up the context,
// md5_add cuts the input into 64-byte blocks for md5_block, and md5_end pads and writes the
// digest. The context carries the state between calls: the low six bits of the byte count tell how
// much of its buffer is pending. Words are assembled byte by byte, so the host's byte order and
// the data's alignment don't matter.
inline uint32 getLE32(const byte *p) {
	return (uint32)p[0] | ((uint32)p[1] << 8) | ((uint32)p[2] << 16) | ((uint32)p[3] << 24);
}

inline void putLE32(uint32 v, byte *p) {
	p[0] = (byte)v;
	p[1] = (byte)(v >> 8);
	p[2] = (byte)(v >> 16);
	p[3] = (byte)(v >> 24);
}

// n must be 1 to 31, since shifting a 32-bit value by 32 is undefined; the steps below use 4 to
// 23.
inline uint32 rotl(uint32 x, int n) {
	return (x << n) | (x >> (32 - n));
}

// Needs not be a multiple of 64: after a first read of 1000 bytes, 15 blocks are digested and 40
// bytes wait in the context.
const uint32 kReadChunk = 1000;

} // End of anonymous namespace

void md5_begin(MD5Context *ctx) {
	ctx->total[0] = 0;
	ctx->total[1] = 0;
	ctx->state[0] = 0x67452301;
	ctx->state[1] = 0xEFCDAB89;
	ctx->state[2] = 0x98BADCFE;
	ctx->state[3] = 0x10325476;
}

void md5_block(MD5Context *ctx, const byte block[64]) {
	uint32 x[16];
	for (int i = 0; i < 16; i++)
		x[i] = getLE32(block + i * 4);

	uint32 a = ctx->state[0];
	uint32 b = ctx->state[1];
	uint32 c = ctx->state[2];
	uint32 d = ctx->state[3];

// Picks the bits of y where x is 1 and those of z where x is 0; MD5_G picks in the same way, with
// z choosing between x and y.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// Expands to two statements, so it can't be the body of an unbraced if. Callers rotate the four
// variable names instead of moving values, and after four steps the names are back in place.
#define MD5_STEP(f, a, b, c, d, k, s, t) \
	a += f(b, c, d) + x[k] + (t); \
	a = rotl(a, s) + b

	MD5_STEP(MD5_F, a, b, c, d, 0, 7, 0xD76AA478);
	MD5_STEP(MD5_F, d, a, b, c, 1, 12, 0xE8C7B756);
	MD5_STEP(MD5_F, c, d, a, b, 2, 17, 0x242070DB);
	MD5_STEP(MD5_F, b, c, d, a, 3, 22, 0xC1BDCEEE);
	MD5_STEP(MD5_F, a, b, c, d, 4, 7, 0xF57C0FAF);
	MD5_STEP(MD5_F, d, a, b, c, 5, 12, 0x4787C62A);
	MD5_STEP(MD5_F, c, d, a, b, 6, 17, 0xA8304613);
	MD5_STEP(MD5_F, b, c, d, a, 7, 22, 0xFD469501);
	MD5_STEP(MD5_F, a, b, c, d, 8, 7, 0x698098D8);
	MD5_STEP(MD5_F, d, a, b, c, 9, 12, 0x8B44F7AF);
	MD5_STEP(MD5_F, c, d, a, b, 10, 17, 0xFFFF5BB1);
	MD5_STEP(MD5_F, b, c, d, a, 11, 22, 0x895CD7BE);
	MD5_STEP(MD5_F, a, b, c, d, 12, 7, 0x6B901122);
	MD5_STEP(MD5_F, d, a, b, c, 13, 12, 0xFD987193);
	MD5_STEP(MD5_F, c, d, a, b, 14, 17, 0xA679438E);
	MD5_STEP(MD5_F, b, c, d, a, 15, 22, 0x49B40821);

	// Each later round takes the words in another order, modulo 16: this one starts at 1 and
	// advances by 5 (1, 6, 11, 0), the next starts at 5 and advances by 3, the last starts at 0
	// and advances by 7.
	MD5_STEP(MD5_G, a, b, c, d, 1, 5, 0xF61E2562);
	MD5_STEP(MD5_G, d, a, b, c, 6, 9, 0xC040B340);
	MD5_STEP(MD5_G, c, d, a, b, 11, 14, 0x265E5A51);
	MD5_STEP(MD5_G, b, c, d, a, 0, 20, 0xE9B6C7AA);
	MD5_STEP(MD5_G, a, b, c, d, 5, 5, 0xD62F105D);
	MD5_STEP(MD5_G, d, a, b, c, 10, 9, 0x02441453);
	MD5_STEP(MD5_G, c, d, a, b, 15, 14, 0xD8A1E681);
	MD5_STEP(MD5_G, b, c, d, a, 4, 20, 0xE7D3FBC8);
	MD5_STEP(MD5_G, a, b, c, d, 9, 5, 0x21E1CDE6);
	MD5_STEP(MD5_G, d, a, b, c, 14, 9, 0xC33707D6);
	MD5_STEP(MD5_G, c, d, a, b, 3, 14, 0xF4D50D87);
	MD5_STEP(MD5_G, b, c, d, a, 8, 20, 0x455A14ED);
	MD5_STEP(MD5_G, a, b, c, d, 13, 5, 0xA9E3E905);
	MD5_STEP(MD5_G, d, a, b, c, 2, 9, 0xFCEFA3F8);
	MD5_STEP(MD5_G, c, d, a, b, 7, 14, 0x676F02D9);
	MD5_STEP(MD5_G, b, c, d, a, 12, 20, 0x8D2A4C8A);

	MD5_STEP(MD5_H, a, b, c, d, 5, 4, 0xFFFA3942);
	MD5_STEP(MD5_H, d, a, b, c, 8, 11, 0x8771F681);
	MD5_STEP(MD5_H, c, d, a, b, 11, 16, 0x6D9D6122);
	MD5_STEP(MD5_H, b, c, d, a, 14, 23, 0xFDE5380C);
	MD5_STEP(MD5_H, a, b, c, d, 1, 4, 0xA4BEEA44);
	MD5_STEP(MD5_H, d, a, b, c, 4, 11, 0x4BDECFA9);
	MD5_STEP(MD5_H, c, d, a, b, 7, 16, 0xF6BB4B60);
	MD5_STEP(MD5_H, b, c, d, a, 10, 23, 0xBEBFBC70);
	MD5_STEP(MD5_H, a, b, c, d, 13, 4, 0x289B7EC6);
	MD5_STEP(MD5_H, d, a, b, c, 0, 11, 0xEAA127FA);
	MD5_STEP(MD5_H, c, d, a, b, 3, 16, 0xD4EF3085);
	MD5_STEP(MD5_H, b, c, d, a, 6, 23, 0x04881D05);
	MD5_STEP(MD5_H, a, b, c, d, 9, 4, 0xD9D4D039);
	MD5_STEP(MD5_H, d, a, b, c, 12, 11, 0xE6DB99E5);
	MD5_STEP(MD5_H, c, d, a, b, 15, 16, 0x1FA27CF8);
	MD5_STEP(MD5_H, b, c, d, a, 2, 23, 0xC4AC5665);

	MD5_STEP(MD5_I, a, b, c, d, 0, 6, 0xF4292244);
	MD5_STEP(MD5_I, d, a, b, c, 7, 10, 0x432AFF97);
	MD5_STEP(MD5_I, c, d, a, b, 14, 15, 0xAB9423A7);
	MD5_STEP(MD5_I, b, c, d, a, 5, 21, 0xFC93A039);
	MD5_STEP(MD5_I, a, b, c, d, 12, 6, 0x655B59C3);
	MD5_STEP(MD5_I, d, a, b, c, 3, 10, 0x8F0CCC92);
	MD5_STEP(MD5_I, c, d, a, b, 10, 15, 0xFFEFF47D);
	MD5_STEP(MD5_I, b, c, d, a, 1, 21, 0x85845DD1);
	MD5_STEP(MD5_I, a, b, c, d, 8, 6, 0x6FA87E4F);
	MD5_STEP(MD5_I, d, a, b, c, 15, 10, 0xFE2CE6E0);
	MD5_STEP(MD5_I, c, d, a, b, 6, 15, 0xA3014314);
	MD5_STEP(MD5_I, b, c, d, a, 13, 21, 0x4E0811A1);
	MD5_STEP(MD5_I, a, b, c, d, 4, 6, 0xF7537E82);
	MD5_STEP(MD5_I, d, a, b, c, 11, 10, 0xBD3AF235);
	MD5_STEP(MD5_I, c, d, a, b, 2, 15, 0x2AD7D2BB);
	MD5_STEP(MD5_I, b, c, d, a, 9, 21, 0xEB86D391);

#undef MD5_STEP
#undef MD5_I
#undef MD5_H
#undef MD5_G
#undef MD5_F

	// Adding to the old state, not replacing it, chains this block to the ones before.
	ctx->state[0] += a;
	ctx->state[1] += b;
	ctx->state[2] += c;
	ctx->state[3] += d;
}

void md5_add(MD5Context *ctx, const byte *data, uint32 length) {
	if (length == 0)
		return;

	uint32 left = ctx->total[0] & 0x3F;
	const uint32 fill = 64 - left;

	ctx->total[0] += length;
	// An unsigned sum smaller than what was added has wrapped, so carry into the high word.
	if (ctx->total[0] < length)
		ctx->total[1]++;

	// With 10 bytes pending and 100 arriving, 54 complete the buffered block and the other 46 go
	// to the buffer's start. If the input can't fill the block, it is only appended below.
	if (left && length >= fill) {
		memcpy(ctx->buffer + left, data, fill);
		md5_block(ctx, ctx->buffer);
		data += fill;
		length -= fill;
		left = 0;
	}

	while (length >= 64) {
		md5_block(ctx, data);
		data += 64;
		length -= 64;
	}

	if (length)
		memcpy(ctx->buffer + left, data, length);
}

// Padding goes through md5_add and changes the context, so call md5_begin before using it for
// another message.
void md5_end(MD5Context *ctx, byte digest[16]) {
	static const byte padding[64] = {0x80};

	// The bit count, taken before the padding changes the byte count.
	byte lengthBytes[8];
	putLE32(ctx->total[0] << 3, lengthBytes);
	// The three bits shifted out of the low word move up here: 0x20000000 bytes give a low word of
	// 0 and a high word of 1.
	putLE32((ctx->total[1] << 3) | (ctx->total[0] >> 29), lengthBytes + 4);

	const uint32 last = ctx->total[0] & 0x3F;
	// Leaves exactly 8 bytes of a block for the length. With 3 bytes pending, 53 are added; with
	// 60, there is no room, so 60 are added and the length ends a second block.
	const uint32 padCount = (last < 56) ? (56 - last) : (120 - last);
	md5_add(ctx, padding, padCount);
	md5_add(ctx, lengthBytes, 8);

	for (int i = 0; i < 4; i++)
		putLE32(ctx->state[i], digest + i * 4);
}

bool md5_file(const char *name, byte digest[16], const char *directory, uint32 length) {
	File file;
	if (!file.open(name, File::kFileReadMode, directory)) {
		warning("md5_file couldn't open '%s'", name);
		return false;
	}

	byte buf[kReadChunk];
	const bool limited = length != 0;
	// A limit of 1500 reads at most 1000 bytes, then at most the 500 left, so nothing past the
	// limit is digested.
	uint32 readSize = (limited && length < kReadChunk) ? length : kReadChunk;

	MD5Context ctx;
	md5_begin(&ctx);
	for (;;) {
		const uint32 got = file.read(buf, readSize);
		if (got == 0)
			break;
		md5_add(&ctx, buf, got);
		if (limited) {
			length -= got;
			if (length == 0)
				break;
			if (length < readSize)
				readSize = length;
		}
	}
	md5_end(&ctx, digest);
	file.close();
	return true;
}

} // End of namespace Common
