// Wiz images: block lookup, the raw and RLE codecs, drawing, the draw queue, captures and
// the process requests.
#include "scumm/wiz_he.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"

namespace Scumm {

namespace {

// The payload of the first child of the block at block[0..avail) with the tag.
const byte *findChild(uint32 tag, const byte *block, uint32 avail, uint32 *outSize) {
	// A block opens with a 4-byte tag and a 4-byte big-endian size, so fewer than 8 bytes cannot
	// hold even a header.
	if (avail < 8)
		return nullptr;
	// The stored size counts the 8 header bytes too. It is cut to avail so that a size too large
	// for the data cannot lead the walk past its end.
	uint32 total = READ_BE_UINT32(block + 4);
	if (total > avail)
		total = avail;
	uint32 off = 8;
	while (off + 8 <= total) {
		const uint32 sz = READ_BE_UINT32(block + off + 4);
		// A size below 8 would stall the walk or step into the middle of a header, and one above
		// total - off would leave the block. Either ends the search as not found, and outSize
		// keeps its old value.
		if (sz < 8 || sz > total - off)
			return nullptr;
		if (READ_BE_UINT32(block + off) == tag) {
			// The caller gets the payload's size: a child stored with size 20 yields 12.
			// Subtracting 8 from the returned pointer leads back to the child's header, which
			// findWizBlockIn and getWizImageStates rely on.
			if (outSize)
				*outSize = sz - 8;
			return block + off + 8;
		}
		off += sz;
	}
	return nullptr;
}

} // End of anonymous namespace

uint32 Wiz::resourceBytesFrom(const byte *p) {
	// With no limit known for p the count is the largest uint32, so the decoder's size checks
	// hardly bind. A p at or past the limit gives 0, and then nothing is decoded.
	const byte *limit = searchLimit(p);
	if (!limit)
		return 0xFFFFFFFF;
	return limit > p ? (uint32)(limit - p) : 0;
}

Wiz::Wiz(ScummEngine_v70he *vm) : _vm(vm), _imagesNum(0), _clipOverrideEnabled(false) {
	memset(_images, 0, sizeof(_images));
	_clipOverride = Common::Rect(0, 0, 0, 0);
}

Wiz::~Wiz() {
}

// ---- block lookup ----

const byte *Wiz::findWizBlockIn(uint32 tag, const byte *res, uint32 resSize, int state, uint32 *size) {
	if (!res || resSize < 8)
		return nullptr;
	// A negative state, or a resource that is not a MULT, is searched directly. A single image
	// therefore ignores the state number it is asked for.
	if (state < 0 || READ_BE_UINT32(res) != makeTag('M', 'U', 'L', 'T'))
		return findChild(tag, res, resSize, size);

	uint32 avail = READ_BE_UINT32(res + 4);
	if (avail > resSize)
		avail = resSize;
	const byte *wrap = findChild(makeTag('W', 'R', 'A', 'P'), res, avail, nullptr);
	if (wrap) {
		// findChild wants the start of a block, header included, so the payload pointer steps back
		// over the 8 header bytes. The same is done for DEFA below.
		wrap -= 8;
		uint32 offsSize = 0;
		const byte *offs = findChild(makeTag('O', 'F', 'F', 'S'), wrap, (uint32)(res + avail - wrap), &offsSize);
		if (!offs)
			return nullptr;
		// OFFS is a table of 4-byte entries, so state 2 reads payload bytes 8 to 11 and a 12-byte
		// payload allows states 0 to 2. A state past the table is a hard error, not a fallback to
		// DEFA.
		if ((uint32)state >= offsSize / 4)
			error("Wiz image has no state %d (it has %u)", state, offsSize / 4);
		// Each entry is the state's AWIZ block, counted from the OFFS block.
		const uint32 entry = READ_LE_UINT32(offs + 4 * state);
		// The offset is checked as a subtraction from avail because blockAt + entry could wrap
		// around in 32 bits. Entries that point outside the resource fall through to DEFA.
		const uint32 blockAt = (uint32)(offs - 8 - res);
		if (entry <= avail && blockAt <= avail - entry) {
			const byte *stateBlock = offs - 8 + entry;
			// When the state's own block lacks the tag the search goes on to DEFA, so blocks that
			// states have in common can be stored there once.
			const byte *found = findChild(tag, stateBlock, (uint32)(res + avail - stateBlock), size);
			if (found)
				return found;
		}
	} else {
		// A MULT without a WRAP block gives nothing, and its DEFA is not consulted.
		return nullptr;
	}
	const byte *defa = findChild(makeTag('D', 'E', 'F', 'A'), res, avail, nullptr);
	if (!defa)
		return nullptr;
	return findChild(tag, defa - 8, (uint32)(res + avail - (defa - 8)), size);
}

const byte *Wiz::findWizBlock(uint32 tag, int resNum, int state, uint32 *size) {
	const byte *res = _vm->getResourceAddress(rtImage, resNum);
	if (!res)
		return nullptr;
	// The block's own size becomes the bound for all the nested searches.
	return findWizBlockIn(tag, res, ResourceManager::blockSize(res), state, size);
}

int Wiz::transparentColor() {
	// 0xFF as the variable's number is taken to mean that there is no such variable. The result -1
	// equals no byte, so code comparing pixels with it treats them all as opaque.
	if (_vm->VAR_WIZ_TCOLOR == 0xFF)
		return -1;
	return _vm->globalVar(_vm->VAR_WIZ_TCOLOR);
}

// ---- clipping ----

bool Wiz::calcClipRects(int dstw, int dsth, int srcx, int srcy, int srcw, int srch, const Common::Rect *rect,
                        Common::Rect &srcRect, Common::Rect &dstRect) {
	// In 64 bits: positions come from scripts and sizes from files.
	int64 sl = 0, st = 0, sr = srcw, sb = srch;
	// srcx and srcy are where the picture's top left corner goes on the destination, not a place
	// inside the source. The clip box is in destination coordinates as well.
	int64 dl = srcx, dt = srcy, dr = (int64)srcx + srcw, db = (int64)srcy + srch;
	int64 cl = 0, ct = 0, cr = dstw, cb = dsth;
	if (rect) {
		if (!(rect->left < dstw && rect->right > 0 && rect->top < dsth && rect->bottom > 0))
			return false;
		cl = MAX<int64>(cl, rect->left);
		ct = MAX<int64>(ct, rect->top);
		cr = MIN<int64>(cr, rect->right);
		cb = MIN<int64>(cb, rect->bottom);
	}
	// Each cut is made on both rectangles, so they keep the same width and height. A picture at
	// srcy -5 with the clip top at 0 gets st 5 and dt 0: its first five rows are dropped.
	if (dt < ct) {
		st += ct - dt;
		dt = ct;
	}
	if (db > cb) {
		sb -= db - cb;
		db = cb;
	}
	if (dl < cl) {
		sl += cl - dl;
		dl = cl;
	}
	if (dr > cr) {
		sr -= dr - cr;
		dr = cr;
	}
	// Sides that cross mean the picture lies wholly outside. Sides that merely meet pass, so true
	// can come with an empty rectangle and callers must test for that themselves.
	if (sl > sr || st > sb || dl > dr || dt > db)
		return false;
	// After the cuts the source sides lie within 0..srcw and 0..srch, and the destination sides
	// within the clip. The casts lose nothing while the sizes fit in 16 bits, which readWizHeader
	// enforces for pictures read from resources.
	srcRect.left = (int16)sl;
	srcRect.top = (int16)st;
	srcRect.right = (int16)sr;
	srcRect.bottom = (int16)sb;
	dstRect.left = (int16)dl;
	dstRect.top = (int16)dt;
	dstRect.right = (int16)dr;
	dstRect.bottom = (int16)db;
	return true;
}

// ---- the RLE decoder ----

namespace {

// One pixel of colour c over d: through the palette, then the shadow table.
template<bool kXmap, bool kPal>
inline byte wizPixel(byte c, byte under, const byte *pal, const byte *xmap) {
	if (kPal)
		c = pal[c];
	// The shadow table has 256 rows of 256 bytes, the row picked by the new colour and the column
	// by the pixel already there. Colour 2 over colour 3 reads entry 515.
	return kXmap ? xmap[c * 256 + under] : c;
}

#ifdef __SSE2__
// n bytes (8 to 64) of v, or of s when given, in stores that overlap rather than a loop whose
// length changes with every code. Every store lies inside d[0, n) and every load in s[0, n).
inline void storeExact(byte *d, const byte *s, __m128i v, int n) {
	if (n >= 16) {
		// For n 20 the offsets are 0, 4, 4, 4, covering bytes 0 to 15 and 4 to 19. For n 64 they
		// are 0, 16, 32, 48 with no overlap. The last store always ends exactly at d + n.
		const int o1 = MIN(16, n - 16), o2 = MIN(32, n - 16), o3 = n - 16;
		if (s) {
			const __m128i a = _mm_loadu_si128((const __m128i *)s), b = _mm_loadu_si128((const __m128i *)(s + o1)),
			              c = _mm_loadu_si128((const __m128i *)(s + o2)), e = _mm_loadu_si128((const __m128i *)(s + o3));
			_mm_storeu_si128((__m128i *)d, a);
			_mm_storeu_si128((__m128i *)(d + o1), b);
			_mm_storeu_si128((__m128i *)(d + o2), c);
			_mm_storeu_si128((__m128i *)(d + o3), e);
		} else {
			_mm_storeu_si128((__m128i *)d, v);
			_mm_storeu_si128((__m128i *)(d + o1), v);
			_mm_storeu_si128((__m128i *)(d + o2), v);
			_mm_storeu_si128((__m128i *)(d + o3), v);
		}
		return;
	}
	// storeAny sends only spans of 8 bytes on here.
	uint64 lo, hi;
	// Two 8-byte stores cover 8 to 15 bytes: for n 11 they begin at 0 and 3 and overlap in five
	// bytes.
	if (s) {
		memcpy(&lo, s, 8);
		memcpy(&hi, s + n - 8, 8);
	} else {
		_mm_storel_epi64((__m128i *)&lo, v);
		// Storing v at any offset works only because each of its bytes is the same colour, as
		// wizFill's set1 makes it.
		hi = lo;
	}
	memcpy(d, &lo, 8);
	memcpy(d + n - 8, &hi, 8);
}
#endif

#ifdef __SSE2__
// n bytes (sizeof(T) to twice that) of v's low byte, or of s when given, in two stores.
template<typename T>
inline void storeTwo(byte *d, const byte *s, __m128i v, int n) {
	// With uint32 and n 6 the stores begin at 0 and 2; with uint16 and n 3 at 0 and 1. An n below
	// sizeof(T) would put the second store in front of d.
	T lo = (T)_mm_cvtsi128_si32(v), hi = lo;
	if (s) {
		memcpy(&lo, s, sizeof(T));
		memcpy(&hi, s + n - sizeof(T), sizeof(T));
	}
	memcpy(d, &lo, sizeof(T));
	memcpy(d + n - sizeof(T), &hi, sizeof(T));
}

// n bytes (1 to 64) of v's low byte, or of s when given, in at most four stores.
inline void storeAny(byte *d, const byte *s, __m128i v, int n) {
	// The last branch writes a byte whatever n is, so n must be at least 1. Both callers test that
	// first.
	if (n >= 8) {
		storeExact(d, s, v, n);
	} else if (n >= 4) {
		storeTwo<uint32>(d, s, v, n);
	} else if (n >= 2) {
		storeTwo<uint16>(d, s, v, n);
	} else {
		*d = s ? *s : (byte)_mm_cvtsi128_si32(v);
	}
}
#endif

template<bool kXmap, bool kPal>
inline void wizSpan(byte *d, const byte *s, int n, const byte *pal, const byte *xmap) {
	if (!kXmap && !kPal) {
		// Lone pixels are the commonest literals (soft edges, single details).
		if (n == 1) {
			*d = *s;
			return;
		}
#ifdef __SSE2__
		// A literal code covers at most 64 pixels, so with SSE2 only an empty span is left for the
		// memcpy below, which then copies nothing.
		if (n >= 2 && n <= 64) {
			storeAny(d, s, _mm_setzero_si128(), n);
			return;
		}
#endif
		memcpy(d, s, n);
		return;
	}
	// The loop goes pixel by pixel because the shadow table needs the old d[i] before it is
	// overwritten, and the palette needs a lookup for each source byte.
	for (int i = 0; i < n; i++)
		d[i] = wizPixel<kXmap, kPal>(s[i], d[i], pal, xmap);
}

template<bool kXmap, bool kPal>
inline void wizFill(byte *d, byte c, int n, const byte *pal, const byte *xmap) {
	// Without a shadow the result does not depend on what lies beneath, so the palette is looked
	// up once and the whole run is stored as one colour.
	if (!kXmap) {
#ifdef __SSE2__
		if (n >= 1 && n <= 64) {
			storeAny(d, nullptr, _mm_set1_epi8((char)(kPal ? pal[c] : c)), n);
			return;
		}
#endif
		if (n > 0)
			memset(d, kPal ? pal[c] : c, n);
		return;
	}
	// Under a shadow even a run of one colour can give different results, since each pixel mixes
	// with its own background.
	for (int i = 0; i < n; i++)
		d[i] = wizPixel<kXmap, kPal>(c, d[i], pal, xmap);
}

// The line decoder's speed on x86 hangs on where its code falls, far more than on its
// instruction count: GCC's ran up to twice as slow when it began 8, 16 or 20 bytes past a
// 32-byte boundary, and clang's swung by 20% between its placements. So its start is pinned
// where each compiler's code ran fastest, and does not move with the size of the code before
// it; the shape of a broken line's last literal is chosen the same way (both shapes give the
// same pixels).
#if defined(__clang__)
#define WIZ_DECODER_ALIGN __attribute__((aligned(64)))
#define WIZ_LITERAL_CLAMP_EXITS 0
#elif defined(__GNUC__)
#define WIZ_DECODER_ALIGN __attribute__((aligned(32)))
#define WIZ_LITERAL_CLAMP_EXITS 1
#else
#define WIZ_DECODER_ALIGN
#define WIZ_LITERAL_CLAMP_EXITS 1
#endif

// One line's codes from pixel skip on, at most w pixels, into d.
template<bool kXmap, bool kPal>
WIZ_DECODER_ALIGN void decodeRleLine(byte *d, const byte *line, uint32 n, int skip, int w, const byte *pal,
                                     const byte *xmap) {
	// The low bits of a code choose its kind. Bit 0 set skips code >> 1 pixels, bit 1 set fills
	// (code >> 2) + 1 pixels with the next byte, and neither set copies that many literal bytes.
	// So 0x07 skips 3, 0x0E fills 4, and 0x08 is followed by 3 literal bytes.
	uint32 p = 0;
	// This loop consumes the part cut off at the left. Nothing is drawn until a code reaches past
	// skip, and then only its remainder: with skip 5 a fill of 8 draws 3 pixels at d.
	while (skip > 0 && p < n) {
		const byte code = line[p++];
		if (code & 1) {
			const int len = code >> 1;
			if (len > skip) {
				// Transparent pixels just move d on. The jump may exceed w, which leaves w
				// negative and keeps the second loop from starting.
				const int over = len - skip;
				d += over;
				w -= over;
				skip = 0;
			} else {
				skip -= len;
			}
		} else if (code & 2) {
			const int len = (code >> 2) + 1;
			// A fill code with its colour byte missing ends the line, and the rest of the row
			// keeps its old pixels.
			if (p >= n)
				return;
			const byte c = line[p++];
			if (len > skip) {
				const int over = MIN(len - skip, w);
				if (over > 0) {
					wizFill<kXmap, kPal>(d, c, over, pal, xmap);
					d += over;
					w -= over;
				}
				skip = 0;
			} else {
				skip -= len;
			}
		} else {
			const int len = (code >> 2) + 1;
			// avail is how many of the literal's bytes are really there, while len stays the
			// number of pixels the code claims.
			const int avail = (int)MIN<uint32>(n - p, (uint32)len);
			if (len > skip) {
				// The line's bytes end the literal early in a broken picture.
				const int over = MIN(MIN(len - skip, w), avail - skip);
				// avail - skip is negative when the data ends inside the part cut off at the left,
				// and then nothing is copied.
				if (over > 0) {
					wizSpan<kXmap, kPal>(d, line + p + skip, over, pal, xmap);
					d += over;
					w -= over;
				}
				skip = 0;
			} else {
				skip -= len;
			}
			// The literal's bytes are passed over even when all of them were clipped, or the next
			// code would be read from pixel data. Adding avail and not len keeps p from going
			// beyond n.
			p += avail;
		}
	}
	// The line ends when the window is full or the bytes run out. Pixels that no code reached keep
	// what the destination held.
	while (w > 0 && p < n) {
		const byte code = line[p++];
		if (code & 1) {
			const int len = code >> 1;
			d += len;
			w -= len;
		} else if (code & 2) {
			if (p >= n)
				return;
			// Cutting the run to w keeps it from writing past the right edge of the window.
			const int len = MIN((code >> 2) + 1, w);
			wizFill<kXmap, kPal>(d, line[p++], len, pal, xmap);
			d += len;
			w -= len;
		} else {
			// Tested apart from the clip so that the next code's place hangs on this literal's
			// length alone (cartoon pictures are a third literals).
			uint32 len = (code >> 2) + 1;
			// This must come before the copy, since a literal may claim more bytes than the line
			// has left. Comparing n - p is sound in unsigned arithmetic because p never passes n.
			if (__builtin_expect(n - p < len, 0)) {
				// The line's bytes end the literal early in a broken picture.
#if WIZ_LITERAL_CLAMP_EXITS
				wizSpan<kXmap, kPal>(d, line + p, MIN((int)(n - p), w), pal, xmap);
				// No code can follow a literal that used up the line, so returning here gives the
				// same pixels as letting the loop end with p equal to n.
				return;
#else
				len = n - p;
#endif
			}
			const int take = MIN((int)len, w);
			wizSpan<kXmap, kPal>(d, line + p, take, pal, xmap);
			d += take;
			w -= take;
			// p moves by the whole literal even when take was clipped. In that case w has reached
			// 0 and the loop stops anyway.
			p += len;
		}
	}
}

// Made by the compiler: no first call builds it, so every call runs the same code.
struct IdentityMap {
	byte map[256];
	constexpr IdentityMap() : map() {
		for (int i = 0; i < 256; i++)
			map[i] = (byte)i;
	}
};

// Maps each colour to itself, which lets code that indexes a palette run unchanged when the caller
// gave none.
const byte *identityMap() {
	static constexpr IdentityMap m;
	return m.map;
}

} // End of anonymous namespace

// Each line of the picture is a 16-bit little-endian byte count followed by that many bytes of
// codes. dst must already point at the first visible pixel, since srcRect only says what to leave
// out of the source.
void Wiz::decompressWizImage(byte *dst, int dstPitch, const byte *src, uint32 srcSize, const Common::Rect &srcRect,
                             int flags, const byte *palPtr, const byte *xmapPtr) {
	if (flags & kWIFFlipX)
		debug(0, "decompressWizImage: Unhandled flag kWIFFlipX");
	if (flags & kWIFFlipY)
		debug(0, "decompressWizImage: Unhandled flag kWIFFlipY");
	const byte *pal = palPtr ? palPtr : identityMap();
	// One of four instances is picked once per picture, so the pixel loops need no tests for a
	// palette or a shadow.
	void (*decodeLine)(byte *, const byte *, uint32, int, int, const byte *, const byte *);
	if (xmapPtr)
		decodeLine = palPtr ? decodeRleLine<true, true> : decodeRleLine<true, false>;
	else
		decodeLine = palPtr ? decodeRleLine<false, true> : decodeRleLine<false, false>;
	uint32 pos = 0;
	// Lines vary in length, so the rows cut off at the top can only be passed by hopping from
	// count to count.
	for (int i = 0; i < srcRect.top; i++) {
		// srcSize is tested first because srcSize - 2 would wrap to a huge number for a size of 0
		// or 1. When the data ends early the remaining rows stay as they were.
		if (srcSize < 2 || pos > srcSize - 2)
			return;
		pos += 2 + READ_LE_UINT16(src + pos);
	}
	const int w = srcRect.width();
	for (int y = srcRect.top; y < srcRect.bottom; y++, dst += dstPitch) {
		if (srcSize < 2 || pos > srcSize - 2)
			return;
		uint32 n = READ_LE_UINT16(src + pos);
		pos += 2;
		// The count comes from the data, so it is cut to the bytes that remain. A count of 0 is a
		// fully transparent line: nothing is drawn, but dst still moves down a row.
		n = MIN(n, srcSize - pos);
		if (n)
			decodeLine(dst, src + pos, n, srcRect.left, w, pal, xmapPtr);
		pos += n;
	}
}

// Here xmapPtr comes before palPtr, the reverse of the overload it calls. Both are const byte
// pointers, so the compiler will not notice a swap.
void Wiz::decompressWizImage(byte *dst, int dstPitch, const Common::Rect &srcRect, const byte *src,
                             const byte *xmapPtr, const byte *palPtr) {
	decompressWizImage(dst, dstPitch, src, resourceBytesFrom(src), srcRect, 0, palPtr, xmapPtr);
}

void Wiz::copyWizImage(byte *dst, const byte *src, uint32 srcSize, int dstw, int dsth, int srcx, int srcy, int srcw,
                       int srch, const Common::Rect *rect, int flags, const byte *palPtr, const byte *xmapPtr) {
	Common::Rect srcRect, dstRect;
	if (!calcClipRects(dstw, dsth, srcx, srcy, srcw, srch, rect, srcRect, dstRect))
		return;
	// calcClipRects also succeeds when the rectangles only touch, so the empty case is caught
	// here.
	if (srcRect.isEmpty())
		return;
	// dstw is both the clip width and the distance between rows. drawWizImage passes the pitch for
	// it and relies on the clip box to keep pixels out of any padding.
	dst += dstRect.top * dstw + dstRect.left;
	decompressWizImage(dst, dstw, src, srcSize, srcRect, flags, palPtr, xmapPtr);
}

void Wiz::copyWizImage(byte *dst, const byte *src, int dstw, int dsth, int srcx, int srcy, int srcw, int srch,
                       const Common::Rect *rect, int flags, const byte *palPtr, const byte *xmapPtr) {
	copyWizImage(dst, src, resourceBytesFrom(src), dstw, dsth, srcx, srcy, srcw, srch, rect, flags, palPtr, xmapPtr);
}

// ---- raw pictures ----

namespace {

// The bytes of src other than t over dst, sixteen at a time without branches (random
// transparency defeats a branch predictor).
void copyOpaqueBytes(byte *dst, const byte *src, int w, byte t) {
	int x = 0;
#if defined(__SSE2__)
	const __m128i tt = _mm_set1_epi8((char)t);
	// dst ^ ((dst ^ src) & opaque) takes src where it is not t.
#define PELLMAR_OPAQUE16(at)                                                                                    \
	{                                                                                                             \
		const __m128i sv = _mm_loadu_si128((const __m128i *)(src + (at)));                                        \
		const __m128i dv = _mm_loadu_si128((const __m128i *)(dst + (at)));                                        \
		const __m128i keep = _mm_cmpeq_epi8(sv, tt);                                                              \
		_mm_storeu_si128((__m128i *)(dst + (at)), _mm_or_si128(_mm_andnot_si128(keep, sv), _mm_and_si128(keep, dv))); \
	}
	// Four blocks per turn while 64 pixels remain, then single blocks of 16, then whatever is
	// left.
	for (; x + 64 <= w; x += 64) {
		PELLMAR_OPAQUE16(x)
		PELLMAR_OPAQUE16(x + 16)
		PELLMAR_OPAQUE16(x + 32)
		PELLMAR_OPAQUE16(x + 48)
	}
	for (; x + 16 <= w; x += 16)
		PELLMAR_OPAQUE16(x)
	// Taking the last 16 again changes nothing already taken.
	if (x < w && w >= 16) {
		// For w 40 the loops stop at x 32, and the block at 24 covers the last 8 pixels. Rows
		// shorter than 16 cannot do this, as w - 16 would lie before the row, so they use the byte
		// loop at the end.
		PELLMAR_OPAQUE16(w - 16)
		return;
	}
#undef PELLMAR_OPAQUE16
#elif defined(__GNUC__) || defined(__clang__)
	typedef uint8 V16 __attribute__((vector_size(16)));
	typedef int8 M16 __attribute__((vector_size(16)));
	V16 tt;
	const int lanes = (int)sizeof(V16);
	for (int i = 0; i < lanes; i++)
		tt[i] = t;
	for (; x + lanes <= w; x += lanes) {
		V16 sv, dv;
		memcpy(&sv, src + x, lanes);
		memcpy(&dv, dst + x, lanes);
		// The comparison sets every bit of a lane that equals t, so keep selects the old
		// destination byte there and the source byte elsewhere.
		const V16 keep = (V16)(M16)(sv == tt);
		dv = (sv & ~keep) | (dv & keep);
		memcpy(dst + x, &dv, lanes);
	}
#else
	const uint64 ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
	const uint64 tt = ones * t;
	for (; x + 8 <= w; x += 8) {
		uint64 sv, dv;
		memcpy(&sv, src + x, 8);
		memcpy(&dv, dst + x, 8);
		const uint64 diff = sv ^ tt;
		// High bit of each byte set where the byte differs from t.
		const uint64 opaque = (((diff & ~highs) + ~highs) | diff) & highs;
		// The shift leaves 1 in each opaque byte, and multiplying by 0xFF widens that to a full
		// byte mask, again without a carry between bytes.
		const uint64 mask = (opaque >> 7) * 0xFF;
		dv = (sv & mask) | (dv & ~mask);
		memcpy(dst + x, &dv, 8);
	}
#endif
	// Handles the pixels too few for a whole block, one at a time.
	for (; x < w; x++) {
		if (src[x] != t)
			dst[x] = src[x];
	}
}

// Raw pictures of bpp bytes a pixel, the colour in the first.
void copyRawPixels(byte *dst, const byte *src, uint32 srcSize, int bpp, int dstw, int dsth, int srcx, int srcy,
                   int srcw, int srch, const Common::Rect *rect, int flags, const byte *palPtr, int transColor) {
	Common::Rect srcRect, dstRect;
	if (!Wiz::calcClipRects(dstw, dsth, srcx, srcy, srcw, srch, rect, srcRect, dstRect))
		return;
	// The flips only move the source window; the pixels keep their order.
	if (flags & kWIFFlipX) {
		// With srcw 100, a visible window of 0..30 becomes 70..100. A picture that was not clipped
		// maps onto itself, so the flag changes nothing for it.
		const int16 l = srcRect.left;
		srcRect.left = (int16)(srcw - srcRect.right);
		srcRect.right = (int16)(srcw - l);
	}
	if (flags & kWIFFlipY) {
		const int16 t = srcRect.top;
		srcRect.top = (int16)(srch - srcRect.bottom);
		srcRect.bottom = (int16)(srch - t);
	}
	const int w = srcRect.width();
	int h = srcRect.height();
	if (w <= 0 || h <= 0)
		return;
	const uint32 rowBytes = (uint32)srcw * bpp;
	// Only the rows the data holds are drawn.
	const uint64 need = (uint64)srcRect.top * rowBytes + (uint64)(srcRect.left + w) * bpp;
	if (need > srcSize)
		h = 0;
	else
		h = (int)MIN<uint64>((uint64)h, (srcSize - need) / rowBytes + 1);
	// Each row after the first costs rowBytes more. A one-byte picture 10 wide with 35 bytes,
	// drawn at full width from row 0, has need 10 and gets 25 / 10 + 1 = 3 rows.
	dst += dstRect.top * dstw + dstRect.left;
	src += (uint32)srcRect.top * rowBytes + (uint32)srcRect.left * bpp;
	for (int y = 0; y < h; y++, dst += dstw, src += rowBytes) {
		if (bpp == 1 && !palPtr && transColor < 0) {
			memcpy(dst, src, w);
		} else if (bpp == 1 && !palPtr) {
			copyOpaqueBytes(dst, src, w, (byte)transColor);
		} else {
			const byte *pal = palPtr ? palPtr : identityMap();
			for (int x = 0; x < w; x++) {
				const byte c = src[x * bpp];
				// Transparency is judged on the stored colour, before the palette changes it. A
				// transColor of -1 never equals c, so every pixel is drawn.
				if (c != transColor)
					dst[x] = pal[c];
			}
		}
	}
}

} // End of anonymous namespace

void Wiz::copyRawWizImage(byte *dst, const byte *src, uint32 srcSize, int dstw, int dsth, int srcx, int srcy,
                          int srcw, int srch, const Common::Rect *rect, int flags, const byte *palPtr,
                          int transColor) {
	copyRawPixels(dst, src, srcSize, 1, dstw, dsth, srcx, srcy, srcw, srch, rect, flags, palPtr, transColor);
}

void Wiz::copyRaw16BitWizImage(byte *dst, const byte *src, uint32 srcSize, int dstw, int dsth, int srcx, int srcy,
                               int srcw, int srch, const Common::Rect *rect, int flags, const byte *palPtr,
                               int transColor) {
	copyRawPixels(dst, src, srcSize, 2, dstw, dsth, srcx, srcy, srcw, srch, rect, flags, palPtr, transColor);
}

// ---- encoders ----

uint32 Wiz::wizPackType0(byte *dst, const byte *src, int srcPitch, const Common::Rect &rCapt, byte transColor) {
	debug(9, "wizPackType0(%d, [%d,%d,%d,%d])", transColor, rCapt.left, rCapt.top, rCapt.right, rCapt.bottom);
	const int w = rCapt.width(), h = rCapt.height();
	// A null dst only asks for the size, which lets captureWizImage create the resource before
	// packing into it. The rows are written back to back, without line counts or padding.
	if (dst) {
		src += rCapt.top * srcPitch + rCapt.left;
		for (int y = 0; y < h; y++, src += srcPitch, dst += w)
			memcpy(dst, src, w);
	}
	return (uint32)w * h;
}

namespace {

// Counts the bytes and, when dst is given, also writes them. size doubles as the write position,
// so the measuring pass and the writing pass cannot disagree on the length.
struct PackOut {
	byte *dst;
	uint32 size;
	void put(byte b) {
		if (dst)
			dst[size] = b;
		size++;
	}
	void literal(const byte *buf, int k) {
		// k must be 1 to 64, as only six bits hold k - 1; 64 gives 0xFC.
		put((byte)((k - 1) << 2));
		for (int i = 0; i < k; i++)
			put(buf[i]);
	}
	void run(int count, byte color, byte transColor) {
		// A transparent run keeps its count in seven bits and may reach 127. A coloured run stores
		// count - 1 in six bits and may reach 64.
		if (color == transColor) {
			put((byte)((count << 1) | 1));
		} else {
			put((byte)(((count - 1) << 2) | 2));
			put(color);
		}
	}
};

} // End of anonymous namespace

uint32 Wiz::wizPackType1(byte *dst, const byte *src, int srcPitch, const Common::Rect &rCapt, byte transColor) {
	debug(9, "wizPackType1(%d, [%d,%d,%d,%d])", transColor, rCapt.left, rCapt.top, rCapt.right, rCapt.bottom);
	PackOut out = {dst, 0};
	const int w = rCapt.width(), h = rCapt.height();
	for (int y = 0; y < h; y++) {
		const byte *row = src + (rCapt.top + y) * srcPitch + rCapt.left;
		const uint32 lineStart = out.size;
		// Two bytes are reserved for the line's length, which is known only once its codes are
		// out.
		out.put(0);
		out.put(0);
		byte buf[64];
		// diff counts pixels waiting in buf for a literal and same counts the current run. At most
		// one of them is nonzero after each pixel, which is why the order of the two flushes at
		// the end does not matter.
		int diff = 0, same = 0;
		byte prev = w > 0 ? row[0] : 0;
		for (int i = 1; i < w; i++) {
			const byte c = row[i];
			if (i == 1) {
				if (c == prev)
					same = 1;
				else
					buf[diff++] = prev;
			}
			if (c == prev) {
				// The last buffered pixel turns out to open the run, so it leaves the literal and
				// is counted in same. With 3 not transparent, the row 1 2 3 3 3 packs to 04 01 02
				// 0A 03.
				if (diff) {
					same = 1;
					if (diff > 1)
						out.literal(buf, diff - 1);
					diff = 0;
				}
				same++;
				// A run is flushed at the longest length its code can express. 0xFF and 0xFE are
				// what run() would write for 127 transparent and 64 coloured pixels.
				if (c == transColor && same == 127) {
					out.put(0xFF);
					same = 0;
				} else if (c != transColor && same == 64) {
					out.put(0xFE);
					out.put(c);
					same = 0;
				}
			} else {
				if (same) {
					out.run(same, prev, transColor);
					same = 0;
				}
				buf[diff++] = c;
				// buf holds 64 pixels, which is also the longest literal, so it has to be emptied
				// before the next one arrives.
				if (diff == 64) {
					out.literal(buf, 64);
					diff = 0;
				}
			}
			prev = c;
		}
		if (same)
			out.run(same, prev, transColor);
		if (diff)
			out.literal(buf, diff);
		if (dst) {
			// The length leaves out its own two bytes and is stored low byte first, as
			// decompressWizImage reads it.
			const uint32 n = out.size - lineStart - 2;
			dst[lineStart] = (byte)n;
			dst[lineStart + 1] = (byte)(n >> 8);
		}
	}
	return out.size;
}

// ---- block queries ----

namespace {

// A state's header: compression, width, height.
struct WizHeader {
	int32 comp, w, h;
};

// Returns false only when the state has no WIZH block. A header that is too short or has an
// impossible size stops the program through error(), so callers may use the sizes without checking
// them.
bool readWizHeader(Wiz *wiz, int resNum, int state, WizHeader &hdr) {
	uint32 size = 0;
	const byte *wizh = wiz->findWizBlock(makeTag('W', 'I', 'Z', 'H'), resNum, state, &size);
	if (!wizh)
		return false;
	if (size < 12)
		error("Wiz image %d state %d: WIZH of %u bytes", resNum, state, size);
	hdr.comp = (int32)READ_LE_UINT32(wizh);
	hdr.w = (int32)READ_LE_UINT32(wizh + 4);
	hdr.h = (int32)READ_LE_UINT32(wizh + 8);
	// Sizes past what a rectangle holds are no picture.
	if (hdr.w < 0 || hdr.h < 0 || hdr.w > 0x7FFF || hdr.h > 0x7FFF)
		error("Wiz image %d state %d: size %d x %d", resNum, state, hdr.w, hdr.h);
	return true;
}

} // End of anonymous namespace

void Wiz::getWizImageDim(int resNum, int state, int32 &w, int32 &h) {
	if (!_vm->getResourceAddress(rtImage, resNum))
		error("Assertion failed: dataPtr");
	WizHeader hdr;
	if (!readWizHeader(this, resNum, state, hdr))
		error("Assertion failed: wizh");
	w = hdr.w;
	h = hdr.h;
}

int Wiz::getWizImageStates(int resNum) {
	const byte *res = _vm->getResourceAddress(rtImage, resNum);
	if (!res)
		error("Assertion failed: dataPtr");
	const uint32 resSize = ResourceManager::blockSize(res);
	if (resSize < 8 || READ_BE_UINT32(res) != makeTag('M', 'U', 'L', 'T'))
		return 1;
	// State -1 makes findWizBlockIn look at the MULT's own children and not inside a state.
	const byte *wrap = findWizBlockIn(makeTag('W', 'R', 'A', 'P'), res, resSize, -1);
	if (!wrap)
		return 1;
	uint32 offsSize = 0;
	const byte *offs = findWizBlockIn(makeTag('O', 'F', 'F', 'S'), wrap - 8, (uint32)(res + resSize - (wrap - 8)), -1,
	                                  &offsSize);
	if (!offs)
		return 1;
	// Each entry takes 4 bytes, so 20 bytes mean 5 states. findWizBlockIn applies the same bound,
	// and valid states run from 0 to this count less one.
	return (int)(offsSize / 4);
}

void Wiz::loadImgSpot(int resNum, int state, int16 &x, int16 &y) {
	if (!_vm->getResourceAddress(rtImage, resNum))
		error("Assertion failed: dataPtr");
	uint32 size = 0;
	const byte *spot = findWizBlock(makeTag('S', 'P', 'O', 'T'), resNum, state, &size);
	// x is read from bytes 0 and 1 and y from bytes 4 and 5, so 6 bytes are enough. An image
	// without a usable SPOT has its spot at 0, 0.
	if (spot && size >= 6) {
		x = (int16)READ_LE_UINT16(spot);
		y = (int16)READ_LE_UINT16(spot + 4);
	} else {
		x = y = 0;
	}
}

int Wiz::getWizImageData(int resNum, int state, int type) {
	if (!_vm->getResourceAddress(rtImage, resNum))
		error("Assertion failed: dataPtr");
	// Type 0 returns the compression number from the header; types 1 to 4 only report whether a
	// block exists for the state, DEFA included.
	switch (type) {
	case 0: {
		WizHeader hdr;
		if (!readWizHeader(this, resNum, state, hdr))
			error("Assertion failed: wizh");
		return hdr.comp;
	}
	case 1:
		return findWizBlock(makeTag('R', 'G', 'B', 'S'), resNum, state) ? 1 : 0;
	case 2:
		return findWizBlock(makeTag('R', 'M', 'A', 'P'), resNum, state) ? 1 : 0;
	case 3:
		return findWizBlock(makeTag('T', 'R', 'N', 'S'), resNum, state) ? 1 : 0;
	case 4:
		return findWizBlock(makeTag('X', 'M', 'A', 'P'), resNum, state) ? 1 : 0;
	default:
		error("getWizImageData: Unknown type %d", type);
	}
}

// ---- drawing ----

byte *Wiz::drawWizImage(int resNum, int state, int x1, int y1, int zorder, int shadow, int field_390,
                        const Common::Rect *clipBox, int flags, int dstResNum, int palette) {
	debug(2, "drawWizImage(resNum %d, x1 %d y1 %d flags 0x%X zorder %d shadow %d field_390 %d dstResNum %d palette %d)",
	      resNum, x1, y1, flags, zorder, shadow, field_390, dstResNum, palette);

	const byte *palPtr = nullptr;
	// The cast is valid only for engines of version 99 and up, so the version test has to come
	// first.
	if (_vm->_heversion >= 99) {
		ScummEngine_v99he *he = static_cast<ScummEngine_v99he *>(_vm);
		// Palette 0 stands for slot 1. The first 768 bytes of a slot are the colours, as
		// captureWizImage copies them, and the 256-byte map used for drawing comes after them.
		if (he->_hePalettes)
			palPtr = he->getHEPaletteIndex(palette ? palette : 1) + 768;
	}

	const byte *xmapPtr = nullptr;
	if (shadow) {
		if (!_vm->getResourceAddress(rtImage, shadow))
			error("Assertion failed: dataPtr");
		uint32 xmapSize = 0;
		xmapPtr = findWizBlock(makeTag('X', 'M', 'A', 'P'), shadow, -1, &xmapSize);
		if (!xmapPtr)
			error("Assertion failed: xmapPtr");
		// wizPixel indexes the table with c * 256 + under, up to 65535, so a shorter block would
		// be read past its end.
		if (xmapSize < 65536)
			error("Wiz image %d: XMAP of %u bytes, not 65536", shadow, xmapSize);
	}

	if (!_vm->getResourceAddress(rtImage, resNum))
		error("Assertion failed: dataPtr");
	WizHeader hdr;
	if (!readWizHeader(this, resNum, state, hdr))
		error("Assertion failed: wizh");
	uint32 wizdSize = 0;
	const byte *wizd = findWizBlock(makeTag('W', 'I', 'Z', 'D'), resNum, state, &wizdSize);
	if (!wizd)
		error("Assertion failed: wizd");
	debug(2, "wiz_header.comp = %d wiz_header.w = %d wiz_header.h = %d", hdr.comp, hdr.w, hdr.h);

	if (flags & kWIFUsePalette) {
		uint32 size = 0;
		const byte *pal = findWizBlock(makeTag('R', 'G', 'B', 'S'), resNum, state, &size);
		if (!pal)
			error("Assertion failed: pal");
		_vm->setPaletteFromPtr(pal, MIN<uint32>(size / 3, 256));
	}
	byte *rmap = nullptr;
	if (flags & kWIFRemap) {
		uint32 size = 0;
		// The const is cast away because remapHEPalette is handed the map inside the resource to
		// fill in, not a copy.
		rmap = const_cast<byte *>(findWizBlock(makeTag('R', 'M', 'A', 'P'), resNum, state, &size));
		if (!rmap)
			error("Assertion failed: rmap");
		// 4 bytes of marker and the 256-byte map after them make 260.
		if (size < 260)
			error("Wiz image %d state %d: RMAP of %u bytes", resNum, state, size);
		// From version 81 on, a map whose first four bytes hold kRemapMarker is used as it stands.
		// Otherwise it is worked out again from the picture's RGBS colours on every draw.
		if (_vm->_heversion < 81 || READ_BE_UINT32(rmap) != kRemapMarker) {
			uint32 rgbsSize = 0;
			const byte *rgbs = findWizBlock(makeTag('R', 'G', 'B', 'S'), resNum, state, &rgbsSize);
			if (!rgbs)
				error("Assertion failed: rgbs");
			if (rgbsSize < 768)
				error("Wiz image %d state %d: RGBS of %u bytes", resNum, state, rgbsSize);
			_vm->remapHEPalette(rgbs, rmap + 4);
		}
	}
	if (flags & kWIFPrintImage)
		error("WizImage printing is unimplemented");

	byte *dst = nullptr;
	int dstw, dsth, dstPitch;
	VirtScreen *vs = &_vm->_virtScreens[kMainVirtScreen];
	if (flags & kWIFDrawToMemory) {
		dstw = dstPitch = hdr.w;
		dsth = hdr.h;
		// At least one byte is requested, so a null result can only mean that memory ran out, even
		// for an empty picture.
		dst = (byte *)malloc(MAX<size_t>((size_t)dstw * dsth, 1));
		if (!dst)
			error("Out of memory while allocating %d", dstw * dsth);
		// Pixels the picture leaves transparent stay 255 in the new buffer.
		memset(dst, 255, (size_t)dstw * dsth);
	} else if (dstResNum) {
		if (!_vm->getResourceAddress(rtImage, dstResNum))
			error("Assertion failed: dstPtr");
		WizHeader dh;
		if (!readWizHeader(this, dstResNum, 0, dh))
			error("Assertion failed: dst");
		uint32 dstSize = 0;
		// The destination image's WIZD payload is written directly as one byte per pixel, always
		// that of state 0.
		dst = const_cast<byte *>(findWizBlock(makeTag('W', 'I', 'Z', 'D'), dstResNum, 0, &dstSize));
		if (!dst)
			error("Assertion failed: dst");
		_vm->res.lock(rtImage, dstResNum);
		dstw = dstPitch = dh.w;
		// Only the rows the destination's pixels hold are written.
		dsth = dh.w ? (int)MIN<uint32>((uint32)dh.h, dstSize / (uint32)dh.w) : 0;
	} else {
		dst = (flags & kWIFDrawFront) || !vs->backPixels ? vs->getPixels(0, 0) : vs->getBackPixels(0, 0);
		dstw = vs->w;
		dsth = vs->h;
		dstPitch = vs->pitch;
	}

	Common::Rect rScreen(0, 0, (int16)dstw, (int16)dsth);
	// A box given by the caller takes precedence; _clipOverride is used only when there is none.
	if (clipBox || _clipOverrideEnabled) {
		const Common::Rect &box = clipBox ? *clipBox : _clipOverride;
		if (!(box.left < rScreen.right && box.right > 0 && box.top < rScreen.bottom && box.bottom > 0)) {
			// The caller gets null and so could never free the buffer, which is why it is released
			// here.
			if (flags & kWIFDrawToMemory)
				free(dst);
			return nullptr;
		}
		rScreen.left = MAX(rScreen.left, box.left);
		rScreen.top = MAX(rScreen.top, box.top);
		rScreen.right = MIN(rScreen.right, box.right);
		rScreen.bottom = MIN(rScreen.bottom, box.bottom);
		if (rScreen.left > rScreen.right || rScreen.top > rScreen.bottom) {
			if (flags & kWIFDrawToMemory)
				free(dst);
			return nullptr;
		}
	}

	// The remap table replaces any palette chosen above. It starts after the 4-byte marker.
	if (flags & kWIFRemap)
		palPtr = rmap + 4;

	int transColor = transparentColor();
	// A TRNS block makes a raw picture fully opaque. RLE pictures are not affected, since their
	// transparency is in the codes and transColor is not passed to them.
	if (findWizBlock(makeTag('T', 'R', 'N', 'S'), resNum, state))
		transColor = -1;

	switch (hdr.comp) {
	case 0:
		// The raw copiers take no shadow table, so xmapPtr matters for compression 1 only.
		copyRawWizImage(dst, wizd, wizdSize, dstPitch, dsth, x1, y1, hdr.w, hdr.h, &rScreen, flags, palPtr,
		                transColor);
		break;
	case 1:
		if (flags & 0x80)
			debug(0, "drawWizImage: Unhandled flag 0x80");
		if (flags & 0x100)
			debug(0, "drawWizImage: Unhandled flag 0x100");
		copyWizImage(dst, wizd, wizdSize, dstPitch, dsth, x1, y1, hdr.w, hdr.h, &rScreen, flags, palPtr, xmapPtr);
		break;
	case 2:
		copyRaw16BitWizImage(dst, wizd, wizdSize, dstPitch, dsth, x1, y1, hdr.w, hdr.h, &rScreen, flags, palPtr,
		                     transColor);
		break;
	default:
		if (flags & kWIFDrawToMemory)
			free(dst);
		error("drawWizImage: Unhandled wiz compression type %d", hdr.comp);
	}

	// Only drawing to the screen needs the update below. A buffer made for kWIFDrawToMemory came
	// from malloc and now belongs to the caller.
	if ((flags & kWIFDrawToMemory) || dstResNum)
		return dst;

	// The drawn area of the screen reaches the front buffer.
	const int64 l = MAX<int64>(x1, rScreen.left), t = MAX<int64>(y1, rScreen.top);
	const int64 r = MIN<int64>((int64)x1 + hdr.w, rScreen.right), b = MIN<int64>((int64)y1 + hdr.h, rScreen.bottom);
	// A picture wholly clipped away changed no pixels, so no update is requested.
	if (l < r && t < b) {
		const Common::Rect area((int16)l, (int16)t, (int16)r, (int16)b);
		if ((flags & kWIFBlitToScreen) || !(flags & kWIFDrawFront))
			_vm->gdi.copyVirtScreenBuffers(area);
		else
			_vm->markRectAsDirty(kMainVirtScreen, area.left, area.right, area.top, area.bottom + 1);
	}
	return dst;
}

void Wiz::displayWizImage(const WizImage &wi) {
	// During a full redraw the image is only recorded, and flushWizBuffer draws it later. A full
	// queue drops the new image and keeps those already waiting.
	if (_vm->_fullRedraw) {
		if (_imagesNum >= kNumImages) {
			warning("Wiz draw queue full: image %d dropped", wi.resNum);
			return;
		}
		WizImage &q = _images[_imagesNum++];
		q = wi;
		// The direct draw below passes 0 for these four, so they are cleared here to make a queued
		// image look the same.
		q.zorder = q.shadow = q.field_390 = q.palette = 0;
	} else if (wi.flags & kWIFPolygon) {
		drawWizPolygon(wi.resNum, wi.state, wi.x1, wi.flags, 0, 0, 0);
	} else {
		drawWizImage(wi.resNum, wi.state, wi.x1, wi.y1, 0, 0, 0, nullptr, wi.flags, 0, 0);
	}
}

void Wiz::flushWizBuffer() {
	// Draws may queue no more while the queue empties.
	const int n = _imagesNum;
	// Images are drawn in the order they were queued, so later ones cover earlier ones. No clip
	// box is passed, which leaves _clipOverride, as set at the time of the flush, to limit
	// drawWizImage.
	for (int i = 0; i < n; i++) {
		const WizImage &q = _images[i];
		if (q.flags & kWIFPolygon)
			drawWizPolygon(q.resNum, q.state, q.x1, q.flags, q.shadow, 0, q.palette);
		else
			drawWizImage(q.resNum, q.state, q.x1, q.y1, q.zorder, q.shadow, q.field_390, nullptr, q.flags, 0,
			             q.palette);
	}
	_imagesNum = 0;
}

void Wiz::clearWizBuffer() {
	// The waiting images are forgotten without being drawn; their slots are simply overwritten
	// later.
	_imagesNum = 0;
}

// ---- process requests ----

void Wiz::displayWizComplexImage(const WizParameters &params) {
	// processFlags tells which fields of params were filled in. The rest may hold anything, so
	// each one read here gets a default when its bit is clear.
	const int pf = params.processFlags;
	const int resNum = params.img.resNum;
	const int state = (pf & kWPFState) ? params.img.state : 0;
	const int x1 = (pf & kWPFPosition) ? params.img.x1 : 0;
	const int y1 = (pf & kWPFPosition) ? params.img.y1 : 0;
	const int shadow = (pf & kWPFShadow) ? params.img.shadow : 0;
	int flags = (pf & kWPFFlags) ? params.img.flags : 0;
	const int palette = (pf & kWPFPalette) ? params.img.palette : 0;
	const int field_390 = (pf & kWPFField390) ? params.img.field_390 : 0;
	const int scale = (pf & kWPFScale) ? params.scale : 256;
	const int angle = (pf & kWPFAngle) ? params.angle : 0;
	const Common::Rect *r = (pf & kWPFClipBox) ? &params.box : nullptr;
	const int dstResNum = (pf & kWPFDstResNum) ? params.dstResNum : 0;
	const int extra = (pf & kWPFExtraImage) ? params.extraImage : 0;
	if (pf & kWPFExtraImage)
		debug(0, "displayWizComplexImage() unhandled flag 0x80000");
	if (pf & kWPFField390)
		debug(0, "displayWizComplexImage() unhandled flag 0x200000");

	if (pf & kWPFRemap) {
		// The entries have to be set before the draw, because kWIFRemap makes drawWizImage take
		// its colours from the image's RMAP block.
		setRemapEntries(resNum, state, params);
		flags |= kWIFRemap;
	}

	// Only draws to the screen wait for the flush. One aimed at another image resource is carried
	// out at once, even during a full redraw.
	if (_vm->_fullRedraw && dstResNum == 0) {
		// The queue entry filled below records neither scale nor angle, so such a request cannot
		// be put off.
		if (extra != 0 || (pf & (kWPFScale | kWPFAngle)))
			error("Can't do this command in the enter script.");
		if (_imagesNum >= kNumImages) {
			warning("Wiz draw queue full: image %d dropped", resNum);
			return;
		}
		WizImage &q = _images[_imagesNum++];
		q.resNum = resNum;
		q.x1 = x1;
		q.y1 = y1;
		q.zorder = params.img.zorder;
		q.state = state;
		q.flags = flags;
		q.shadow = shadow;
		q.field_390 = field_390;
		q.palette = palette;
		return;
	}
	if (extra != 0)
		return;
	// Scale or angle decides first, so a request that also has kWIFPolygon set still goes to
	// drawWizComplexPolygon.
	if (pf & (kWPFScale | kWPFAngle)) {
		drawWizComplexPolygon(resNum, state, x1, y1, shadow, angle, scale, r, flags, dstResNum, palette);
	} else if (flags & kWIFPolygon) {
		drawWizPolygon(resNum, state, x1, flags, shadow, dstResNum, palette);
	} else {
		drawWizImage(resNum, state, x1, y1, params.img.zorder, shadow, field_390, r, flags, dstResNum, palette);
	}
}

void Wiz::captureWizImage(int resNum, const Common::Rect &r, bool backBuffer, int compType) {
	debug(5, "ScummEngine_v72he::captureWizImage(%d, %d, [%d,%d,%d,%d])", resNum, compType, r.left, r.top, r.right,
	      r.bottom);
	VirtScreen *vs = &_vm->_virtScreens[kMainVirtScreen];
	const byte *src = backBuffer && vs->backPixels ? vs->getBackPixels(0, 0) : vs->getPixels(0, 0);
	Common::Rect rCapt(0, 0, (int16)vs->w, (int16)vs->h);
	// A rectangle that is invalid or entirely off the screen returns before any resource is
	// created. Otherwise the capture is cut to the part on the screen.
	if (!r.isValidRect() || !rCapt.intersects(r))
		return;
	rCapt.clip(r);

	// Without the variable transparentColor() would return -1, which as a byte is 255, so 5 is
	// used in its place.
	const byte tcolor = _vm->VAR_WIZ_TCOLOR == 0xFF ? 5 : (byte)transparentColor();
	const byte *palPtr = _vm->_currentPalette;
	if (_vm->_heversion >= 99 && static_cast<ScummEngine_v99he *>(_vm)->_hePalettes)
		palPtr = static_cast<ScummEngine_v99he *>(_vm)->getHEPaletteIndex(1);

	// The first pass has no destination and only measures, since the resource must be created at
	// its final size.
	uint32 packed;
	if (compType == 0)
		packed = wizPackType0(nullptr, src, vs->pitch, rCapt, tcolor);
	else if (compType == 1)
		packed = wizPackType1(nullptr, src, vs->pitch, rCapt, tcolor);
	else
		error("unhandled compression type %d", compType);
	// Rounds up to an even number: 7 becomes 8 and 8 stays 8.
	const uint32 d = (packed + 1) & ~1u;

	// 1080 is the AWIZ header of 8, WIZH of 20, RGBS of 776, RMAP of 268 and the WIZD header of 8.
	// The pixels start right after that.
	byte *p = _vm->res.createResource(rtImage, resNum, d + 1080);
	WRITE_BE_UINT32(p, makeTag('A', 'W', 'I', 'Z'));
	WRITE_BE_UINT32(p + 4, d + 1080);
	WRITE_BE_UINT32(p + 8, makeTag('W', 'I', 'Z', 'H'));
	WRITE_BE_UINT32(p + 12, 20);
	WRITE_LE_UINT32(p + 16, compType);
	WRITE_LE_UINT32(p + 20, rCapt.width());
	WRITE_LE_UINT32(p + 24, rCapt.height());
	WRITE_BE_UINT32(p + 28, makeTag('R', 'G', 'B', 'S'));
	WRITE_BE_UINT32(p + 32, 776);
	memcpy(p + 36, palPtr, 768);
	WRITE_BE_UINT32(p + 804, makeTag('R', 'M', 'A', 'P'));
	// 8 bytes of header, 4 of marker and 256 of map. The map starts out sending each colour to
	// itself.
	WRITE_BE_UINT32(p + 808, 268);
	WRITE_BE_UINT32(p + 812, 0);
	for (int i = 0; i < 256; i++)
		p[816 + i] = (byte)i;
	WRITE_BE_UINT32(p + 1072, makeTag('W', 'I', 'Z', 'D'));
	WRITE_BE_UINT32(p + 1076, d + 8);
	// The second pass must get the same arguments as the first, or the packed data would not fit
	// the size reserved for it.
	if (compType == 0)
		wizPackType0(p + 1080, src, vs->pitch, rCapt, tcolor);
	else
		wizPackType1(p + 1080, src, vs->pitch, rCapt, tcolor);
}

void Wiz::processWizImage(const WizParameters &params) {
	debug(0, "processWizImage: processMode %d", params.processMode);
	switch (params.processMode) {
	// These modes are accepted and do nothing, while an unlisted mode is an error.
	case 0:
	case 7:
	case 13:
	case 14:
	case 15:
	case 17:
		break;
	case 1:
		displayWizComplexImage(params);
		break;
	case 2:
		// For a capture, kWIFBlitToScreen does not concern drawing: it chooses the back buffer as
		// the source.
		captureWizImage(params.img.resNum, params.box, (params.img.flags & kWIFBlitToScreen) != 0,
		                params.compressionType);
		break;
	case 3:
		processWizImageLoad(params);
		break;
	case 4:
		processWizImageSave(params);
		break;
	case 6:
		remapWizImagePal(params);
		break;
	case 8:
		createWizEmptyImage(params);
		break;
	case 9:
		fillWizRect(params);
		break;
	case 10:
		fillWizLine(params);
		break;
	case 11:
		fillWizPixel(params);
		break;
	case 12:
		fillWizFlood(params);
		break;
	case 16:
		error("Render Font String");
	default:
		error("Unhandled processWizImage mode %d", params.processMode);
	}
}

} // End of namespace Scumm
