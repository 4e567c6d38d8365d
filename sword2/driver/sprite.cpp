// Broken Sword 2: sprites: the two run-length formats and raw frames, mirroring, scaling,
// shading by the light mask, blending, clipping to the game area; the light mask itself and
// the surfaces drawn straight to the platform.
#include "sword2/screen.h"

#include "common/debug.h"
#include "common/util.h"
#include "sword2/sword2.h"

#include <cstdlib>
#include <cstring>

namespace Sword2 {

namespace {

// A fill of n pixels that the output has room for. Packets are short: where the output has
// room past them, two words cover a short one (the bytes past it belong to later packets,
// which write them again) without a call.
inline byte *fillPacket(byte *out, uint32 n, byte colour, bool room) {
	if (n <= 16 && room) {
		const uint64 word = colour * 0x0101010101010101ull;
		memcpy(out, &word, 8);
		memcpy(out + 8, &word, 8);
	} else {
		memset(out, colour, n);
	}
	return out + n;
}

// A raw packet of n pixels (not 0) that the output has room for, from src; null if the input
// ends first.
inline const byte *rawPacket(byte *&out, uint32 n, const byte *src, const byte *end, bool room, const byte *colourTable) {
	if (colourTable) {
		const uint32 bytes = (n + 1) / 2;
		if ((uint32)(end - src) < bytes)
			return nullptr;
		for (uint32 i = 0; i < n; i++)
			out[i] = colourTable[(i & 1) ? (src[i / 2] & 0x0F) : (src[i / 2] >> 4)];
		src += bytes;
	} else {
		if ((uint32)(end - src) < n)
			return nullptr;
		if (n <= 16 && room && end - src >= 16) {
			memcpy(out, src, 8);
			memcpy(out + 8, src + 8, 8);
		} else {
			memcpy(out, src, n);
		}
		src += n;
	}
	out += n;
	return src;
}

// Fill and raw packets in turn, starting with a fill. The output must come out exactly,
// and no packet may reach past the input. With a colour table the raw packets hold two
// pixels a byte, high nibble first.
// On success used, where given, is the number of input bytes read: the output depends on those
// alone.
bool decodeRunLength(byte *dest, uint32 size, const byte *src, uint32 srcLength, const byte *colourTable,
                     uint32 *used = nullptr) {
	const byte *const start = src, *const end = src + srcLength;
	byte *out = dest;
	byte *const outEnd = dest + size;
	// While the output has room for two of the longest packets and a word past them, and the
	// input holds a whole fill and the raw length after it, the pair needs no bounds test but
	// the raw bytes'.
	while (outEnd - out >= 2 * 255 + 16 && end - src >= 3) {
		const uint32 n = *src++;
		if (n) {
			out = fillPacket(out, n, src[0], true);
			src++;
		}
		const uint32 r = *src++;
		if (r && !(src = rawPacket(out, r, src, end, true, colourTable)))
			return false;
	}
	// From here each packet is checked.
	while (out < outEnd) {
		if (src >= end)
			return false;
		uint32 n = *src++;
		if (n) {
			if (src >= end || n > (uint32)(outEnd - out))
				return false;
			out = fillPacket(out, n, *src++, outEnd - out >= 16);
		}
		if (out == outEnd)
			break;
		if (src >= end)
			return false;
		n = *src++;
		// An empty raw packet, common between fills, is passed by a branch rather than by
		// adding its length, so the next packet is not kept waiting for this one's byte.
		if (!n)
			continue;
		if (n > (uint32)(outEnd - out) || !(src = rawPacket(out, n, src, end, outEnd - out >= 16, colourTable)))
			return false;
	}
	if (used)
		*used = (uint32)(src - start);
	return true;
}

// Whether run-length data of that length can yield that many pixels: a fill packet gives at
// most 255 from two bytes. Checked before the output is allocated.
bool runLengthCanFill(uint64 pixels, uint32 dataLength) {
	return pixels <= (uint64)dataLength * 128 + 255;
}

// w x h bytes, never 0 so that an empty frame has an address.
byte *allocPixels(uint32 w, uint32 h) {
	const uint32 size = w * h;
	return (byte *)malloc(size ? size : 1);
}

// The first free item of a table, or else the least recently used.
template <typename T, int n, typename Used> T *freeOrOldest(T (&items)[n], Used used) {
	T *oldest = &items[0];
	for (T &item : items) {
		if (!used(item))
			return &item;
		if (item.lastUse < oldest->lastUse)
			oldest = &item;
	}
	return oldest;
}

// Whether s is unpacked through its colour table.
bool usesColourTable(const SpriteInfo &s) {
	return (s.type >> 8) == 0;
}

} // End of anonymous namespace

FrameCache::FrameCache() : _held(0), _clock(0), _seenNext(0) {
	memset(_entries, 0, sizeof(_entries));
	memset(_scaled, 0, sizeof(_scaled));
	memset(_seen, 0, sizeof(_seen));
}

FrameCache::~FrameCache() {
	clear();
}

void FrameCache::drop(Scaled &k) {
	_held -= (uint32)k.w * k.h + k.mixedCount * 4;
	free(k.pixels);
	free(k.mixed);
	memset(&k, 0, sizeof(k));
}

void FrameCache::drop(Entry &e) {
	const int entry = (int)(&e - _entries);
	for (Scaled &k : _scaled)
		if (k.pixels && k.entry == entry)
			drop(k);
	_held -= e.used + (uint32)e.w * e.h;
	free(e.packed);
	free(e.pixels);
	memset(&e, 0, sizeof(e));
}

void FrameCache::clear() {
	for (Entry &e : _entries)
		if (e.data)
			drop(e);
	memset(_seen, 0, sizeof(_seen));
}

bool FrameCache::seenBefore(const SpriteInfo &s) {
	for (Seen &n : _seen) {
		if (n.data == s.data && n.length == s.dataLength && n.w == s.w && n.h == s.h) {
			n.data = nullptr;
			return true;
		}
	}
	Seen &n = _seen[_seenNext++ % kEntries];
	n.data = s.data;
	n.length = s.dataLength;
	n.w = s.w;
	n.h = s.h;
	return false;
}

bool FrameCache::matches(const Entry &e, const SpriteInfo &s) const {
	if (e.w != s.w || e.h != s.h || e.hasTable != usesColourTable(s) || s.dataLength < e.used)
		return false;
	if (e.hasTable && (!s.colourTable || memcmp(e.table, s.colourTable, sizeof(e.table))))
		return false;
	return !memcmp(e.packed, s.data, e.used);
}

int FrameCache::find(const SpriteInfo &s) {
	for (Entry &e : _entries) {
		if (e.data != s.data)
			continue;
		if (!matches(e, s)) {
			drop(e);
			return -1;
		}
		e.lastUse = ++_clock;
		return (int)(&e - _entries);
	}
	return -1;
}

bool FrameCache::makeRoom(uint32 size, const Entry *spare) {
	while (_held + size > kBudget) {
		// The oldest of the frames (but spare) and the scalings goes first.
		Entry *oldest = nullptr;
		Scaled *oldestScaled = nullptr;
		for (Entry &e : _entries)
			if (e.data && &e != spare && (!oldest || e.lastUse < oldest->lastUse))
				oldest = &e;
		for (Scaled &k : _scaled)
			if (k.pixels && (!oldestScaled || k.lastUse < oldestScaled->lastUse))
				oldestScaled = &k;
		if (oldestScaled && (!oldest || oldestScaled->lastUse < oldest->lastUse))
			drop(*oldestScaled);
		else if (oldest)
			drop(*oldest);
		else
			return false;
	}
	return true;
}

int FrameCache::keep(const SpriteInfo &s, byte *pixels, uint32 used) {
	const uint32 size = used + (uint32)s.w * s.h;
	// A frame that would take more than a quarter of the budget would push out too many others.
	if (size > kBudget / 4 || !makeRoom(size, nullptr))
		return -1;
	Entry *slot = freeOrOldest(_entries, [](const Entry &e) { return e.data != nullptr; });
	if (slot->data)
		drop(*slot);
	byte *packed = (byte *)malloc(used ? used : 1);
	if (!packed)
		return -1;
	memcpy(packed, s.data, used);
	slot->data = s.data;
	slot->packed = packed;
	slot->pixels = pixels;
	slot->used = used;
	slot->lastUse = ++_clock;
	slot->w = s.w;
	slot->h = s.h;
	slot->hasTable = usesColourTable(s);
	if (slot->hasTable)
		memcpy(slot->table, s.colourTable, sizeof(slot->table));
	_held += size;
	return (int)(slot - _entries);
}

const byte *FrameCache::scaled(int entry, uint16 w, uint16 h, bool flipped, uint32 colours, const ScaleWindow &window,
                               MixedPixels &mixed) {
	for (Scaled &k : _scaled) {
		if (!k.pixels || k.entry != entry || k.w != w || k.h != h || k.flipped != flipped || k.colours != colours)
			continue;
		const ScaleWindow &kw = k.window;
		if (window.left < kw.left || window.top < kw.top || window.right > kw.right || window.bottom > kw.bottom)
			return nullptr;
		k.lastUse = ++_clock;
		mixed.at = k.mixed;
		mixed.count = mixed.capacity = k.mixedCount;
		return k.pixels;
	}
	return nullptr;
}

void FrameCache::keepScaled(int entry, const byte *pixels, uint16 w, uint16 h, bool flipped, uint32 colours,
                            const ScaleWindow &window, const MixedPixels &mixed) {
	// A scaling of the same frame and size made over another window gives way.
	Scaled *slot = nullptr;
	for (Scaled &k : _scaled)
		if (k.pixels && k.entry == entry && k.w == w && k.h == h && k.flipped == flipped)
			drop(k);
	if (mixed.count > mixed.capacity)
		return;
	const uint32 size = (uint32)w * h + mixed.count * 4;
	if (size > kBudget / 4 || !makeRoom(size, &_entries[entry]))
		return;
	slot = freeOrOldest(_scaled, [](const Scaled &k) { return k.pixels != nullptr; });
	if (slot->pixels)
		drop(*slot);
	const uint32 pixelCount = (uint32)w * h;
	slot->pixels = (byte *)malloc(pixelCount ? pixelCount : 1);
	slot->mixed = (uint32 *)malloc(mixed.count ? mixed.count * 4 : 1);
	if (!slot->pixels || !slot->mixed) {
		free(slot->pixels);
		free(slot->mixed);
		memset(slot, 0, sizeof(*slot));
		return;
	}
	memcpy(slot->pixels, pixels, pixelCount);
	if (mixed.count)
		memcpy(slot->mixed, mixed.at, mixed.count * 4);
	slot->mixedCount = mixed.count;
	slot->entry = entry;
	slot->lastUse = ++_clock;
	slot->w = w;
	slot->h = h;
	slot->flipped = flipped;
	slot->colours = colours;
	slot->window = window;
	_held += size;
}

int32 Screen::drawSprite(SpriteInfo *s) {
	if (s->w == 0 || s->h == 0)
		return 0;
	const uint32 w = s->w, h = s->h;
	// The pixels drawn from; the steps that change them work on a copy of their own (owned).
	const byte *sprite;
	byte *owned = nullptr;
	// The frame cache's entry for a run-length frame, or -1.
	int kept = -1;
	// Whether the frame was drawn before: only then are it and its scaling kept, so that a
	// frame drawn once pays nothing for them.
	bool drawnBefore = false;

	if (s->type & kSpriteNoCompression) {
		if ((uint64)w * h > s->dataLength)
			return kErrDecompression;
		sprite = s->data;
	} else if ((kept = _frameCache.find(*s)) >= 0) {
		sprite = _frameCache.pixels(kept);
		drawnBefore = true;
	} else {
		if (!runLengthCanFill((uint64)w * h, s->dataLength))
			return kErrDecompression;
		owned = allocPixels(w, h);
		if (!owned)
			return kErrOutOfMemory;
		const bool table = usesColourTable(*s);
		uint32 used = 0;
		if ((table && !s->colourTable) ||
		    !decodeRunLength(owned, w * h, s->data, s->dataLength, table ? s->colourTable : nullptr, &used)) {
			free(owned);
			return kErrDecompression;
		}
		sprite = owned;
		drawnBefore = _frameCache.seenBefore(*s);
		if (drawnBefore && (kept = _frameCache.keep(*s, owned, used)) >= 0)
			owned = nullptr;
	}

	if (s->type & kSpriteFlip) {
		byte *flipped = allocPixels(w, h);
		if (!flipped) {
			free(owned);
			return kErrOutOfMemory;
		}
		for (uint32 y = 0; y < h; y++)
			for (uint32 x = 0; x < w; x++)
				flipped[y * w + x] = sprite[y * w + w - 1 - x];
		free(owned);
		owned = flipped;
		sprite = flipped;
	}

	int px = s->x, py = s->y;
	if (!(s->type & kSpriteDisplayAlign)) {
		px += _parallaxScrollX;
		py += _parallaxScrollY;
	}
	py += kMenuDeep;
	int left = px, top = py;
	if (!(s->type & kSpriteDisplayAlign)) {
		left -= _scrollX;
		top -= _scrollY;
	}
	const uint32 scale = s->scale ? s->scale : 256;
	const bool scaled = scale != 256;
	const int width = scaled ? s->scaledWidth : (int)w;
	const int height = scaled ? s->scaledHeight : (int)h;
	int right = left + width, bottom = top + height;
	const int backX = left, backY = top;
	int srcLeft = 0, srcTop = 0;

	if (left > kScreenWide || top > kScreenDeep - kMenuDeep || right < 0 || bottom <= kMenuDeep - 1) {
		free(owned);
		return 0;
	}

	if (top <= kMenuDeep - 1) {
		srcTop = kMenuDeep - top;
		top = kMenuDeep;
	}
	if (bottom > kScreenDeep - kMenuDeep)
		bottom = kScreenDeep - kMenuDeep;
	if (left < 0) {
		srcLeft = -left;
		left = 0;
	}
	if (right > kScreenWide)
		right = kScreenWide;

	const int drawWide = MAX(0, right - left), drawDeep = MAX(0, bottom - top);
	int spriteWidth = (int)w;
	if (scaled) {
		if (s->scaledWidth > kMaxScaledSize || s->scaledHeight > kMaxScaledSize) {
			free(owned);
			return kErrScaleTooLarge;
		}
		byte *scaledBuf = allocPixels(s->scaledWidth, s->scaledHeight);
		if (!scaledBuf) {
			free(owned);
			return kErrOutOfMemory;
		}
		// Only the part that shows is scaled.
		const ScaleWindow window = {srcLeft, srcTop, srcLeft + drawWide, srcTop + drawDeep};
		if (_renderCaps & kRenderSmoothScale) {
			const SmoothScaleColours colours = {_palette, _paletteMatch, _buffer, _screenWide, _screenDeep};
			const bool flipped = (s->type & kSpriteFlip) != 0;
			const int sw = s->scaledWidth, sh = s->scaledHeight;
			MixedPixels mixed = {nullptr, 0, 0};
			const byte *known =
			    kept >= 0 ? _frameCache.scaled(kept, (uint16)sw, (uint16)sh, flipped, _mixesVersion, window, mixed) : nullptr;
			if (known) {
				// Only the pixels that show the screen are mixed again.
				for (int y = window.top; y < window.bottom; y++)
					memcpy(scaledBuf + y * sw + window.left, known + y * sw + window.left, window.right - window.left);
				smoothScaleMixed(scaledBuf, sw, sh, sprite, (int)w, (int)w, (int)h, window, backX, backY, colours, true, mixed);
			} else {
				const uint32 area = (uint32)drawWide * drawDeep;
				mixed.at = drawnBefore && kept >= 0 ? (uint32 *)malloc(area ? area * 4 : 4) : nullptr;
				mixed.capacity = mixed.at ? area : 0;
				smoothScale(scaledBuf, sw, sh, sprite, (int)w, (int)w, (int)h, window, backX, backY, colours, true,
				            mixed.at ? &mixed : nullptr);
				if (mixed.at)
					_frameCache.keepScaled(kept, scaledBuf, (uint16)sw, (uint16)sh, flipped, _mixesVersion, window, mixed);
				free(mixed.at);
			}
		} else {
			nearestScale(scaledBuf, s->scaledWidth, s->scaledHeight, sprite, (int)w, (int)w, (int)h, window);
		}
		free(owned);
		owned = scaledBuf;
		sprite = scaledBuf;
		spriteWidth = s->scaledWidth;
	}

	const bool shaded = (_renderCaps & kRenderShading) && _lightMask && (scaled || (s->type & kSpriteShadow)) &&
	                    drawWide > 0 && drawDeep > 0;
	// Exact blending shades each pixel on its way; the other ways shade the sprite first.
	const bool blendExact = (s->type & kSpriteBlend) && (_renderCaps & kRenderBlend);
	// Only the columns over the location have a mask; the members are read once, as the
	// stores into the sprite could alias them.
	const int locationWide = _locationWide, locationDeep = _locationDeep;
	const int maskLeft = left + _scrollX, maskTop = top - kMenuDeep + _scrollY;
	const int firstX = MAX(0, -maskLeft), endX = MIN(drawWide, locationWide - maskLeft);
	const byte *const lightMask = _lightMask;
	int shownStrength = -1;
	const byte *shade = nullptr;
	// The mask line under sprite line y, or null.
	auto maskRow = [&](int y) -> const byte * {
		const int maskY = maskTop + y;
		return maskY >= 0 && maskY < locationDeep ? lightMask + maskY * locationWide : nullptr;
	};
	// Pixel p (not clear) of column x in [firstX, endX), darkened by its mask.
	auto shadeOf = [&](byte p, const byte *maskLine, int x) -> byte {
		const int m = maskLine[maskLeft + x];
		if (!m)
			return p;
		// Kept by the mask value itself: strengths past 32 shade as 32.
		if (m != shownStrength) {
			shade = shadeTable(m > 32 ? 32 : m);
			shownStrength = m;
		}
		return shade[p];
	};
	if (shaded && !blendExact) {
		if (!owned) {
			owned = allocPixels(w, h);
			if (!owned)
				return kErrOutOfMemory;
			memcpy(owned, sprite, w * h);
			sprite = owned;
		}
		for (int y = 0; y < drawDeep; y++) {
			const byte *maskLine = maskRow(y);
			if (!maskLine)
				continue;
			byte *line = owned + (srcTop + y) * spriteWidth + srcLeft;
			for (int x = firstX; x < endX; x++)
				if (line[x])
					line[x] = shadeOf(line[x], maskLine, x);
		}
	}

	const byte *src = sprite + srcTop * spriteWidth + srcLeft;
	byte *dst = _buffer + top * _screenWide + left;
	if (s->type & kSpriteBlend) {
		if (_renderCaps & kRenderBlend) {
			int n = s->blend >> 8;
			if (n > 8)
				n = 8;
			const int screenWide = _screenWide;
			// The columns over the mask, [shadeFrom, shadeTo), apart from the others.
			const int shadeFrom = MIN(firstX, drawWide), shadeTo = MAX(shadeFrom, endX);
			for (int y = 0; y < drawDeep; y++) {
				const byte *from = src + y * spriteWidth;
				byte *to = dst + y * screenWide;
				const byte *maskLine = shaded ? maskRow(y) : nullptr;
				if (!maskLine) {
					blendSpan(to, from, 0, drawWide, n);
					continue;
				}
				blendSpan(to, from, 0, shadeFrom, n);
				const byte *mask = maskLine + maskLeft;
				for (int x = shadeFrom; x < shadeTo; x++) {
					byte p = from[x];
					if (!p)
						continue;
					const int m = mask[x];
					if (m) {
						if (m != shownStrength) {
							shade = shadeTable(m > 32 ? 32 : m);
							shownStrength = m;
						}
						// A pixel shaded down to colour 0 is clear, as it is when shaded first.
						if (!(p = shade[p]))
							continue;
					}
					to[x] = blendColour(p, to[x], n);
				}
				blendSpan(to, from, shadeTo, drawWide, n);
			}
		} else {
			for (int y = 0; y < drawDeep; y++)
				for (int x = (y & 1); x < drawWide; x += 2)
					if (src[y * spriteWidth + x])
						dst[y * _screenWide + x] = src[y * spriteWidth + x];
		}
	} else if (s->type & kSpriteTrans) {
		for (int y = 0; y < drawDeep; y++)
			copyOpaque(dst + y * _screenWide, src + y * spriteWidth, drawWide);
	} else {
		for (int y = 0; y < drawDeep; y++)
			memcpy(dst + y * _screenWide, src + y * spriteWidth, drawWide > 0 ? drawWide : 0);
	}

	free(owned);
	if (drawWide > 0 && drawDeep > 0) {
		markDirtyCells((int16)left, (int16)top, (int16)(right - 1), (int16)(bottom - 1));
		markDrawn(left, top, right - 1, bottom - 1);
	}
	return 0;
}

int32 Screen::openLightMask(SpriteInfo *s) {
	if (_lightMask)
		return kErrMaskNotClosed;
	if (!runLengthCanFill((uint64)s->w * s->h, s->dataLength))
		return kErrDecompression;
	_lightMask = allocPixels(s->w, s->h);
	if (!_lightMask)
		return kErrOutOfMemory;
	if (!decodeRunLength(_lightMask, (uint32)s->w * s->h, s->data, s->dataLength, nullptr))
		return kErrDecompression;
	return 0;
}

int32 Screen::closeLightMask() {
	if (!_lightMask)
		return kErrMaskNotOpen;
	free(_lightMask);
	_lightMask = nullptr;
	return 0;
}

int32 Screen::createSurface(SpriteInfo *s, byte **surface) {
	*surface = nullptr;
	const uint64 pixels = (uint64)s->w * s->h;
	if ((s->type & kSpriteNoCompression) ? pixels > s->dataLength : !runLengthCanFill(pixels, s->dataLength))
		return kErrDecompression;
	*surface = allocPixels(s->w, s->h);
	if (!*surface)
		return kErrOutOfMemory;
	const uint32 size = (uint32)s->w * s->h;
	bool ok;
	if (s->type & kSpriteNoCompression) {
		ok = size <= s->dataLength;
		if (ok)
			memcpy(*surface, s->data, size);
	} else {
		ok = decodeRunLength(*surface, size, s->data, s->dataLength, nullptr);
	}
	if (!ok) {
		free(*surface);
		*surface = nullptr;
		return kErrDecompression;
	}
	return 0;
}

void Screen::drawSurface(SpriteInfo *s, byte *surface, Common::Rect *clipRect) {
	int left = s->x, top = s->y, right = s->x + s->w, bottom = s->y + s->h;
	// The screen bounds every surface, a clipping rectangle or not.
	int clipLeft = 0, clipTop = 0, clipRight = _screenWide, clipBottom = _screenDeep;
	if (clipRect) {
		clipLeft = MAX<int>(clipLeft, clipRect->left);
		clipTop = MAX<int>(clipTop, clipRect->top);
		clipRight = MIN<int>(clipRight, clipRect->right);
		clipBottom = MIN<int>(clipBottom, clipRect->bottom);
	}
	const int srcX = left < clipLeft ? clipLeft - left : 0;
	const int srcY = top < clipTop ? clipTop - top : 0;
	left = MAX(left, clipLeft);
	top = MAX(top, clipTop);
	right = MIN(right, clipRight);
	bottom = MIN(bottom, clipBottom);
	if (right <= left || bottom <= top)
		return;

	const byte *src = surface + srcY * s->w + srcX;
	byte *dst = _buffer + top * _screenWide + left;
	for (int y = 0; y < bottom - top; y++)
		for (int x = 0; x < right - left; x++)
			if (src[y * s->w + x])
				dst[y * _screenWide + x] = src[y * s->w + x];
	markDrawn(left, top, right - 1, bottom - 1);
	Common::Rect rd;
	rd.left = (int16)left;
	rd.top = (int16)top;
	rd.right = (int16)right;
	rd.bottom = (int16)bottom;
	updateRect(&rd);
}

void Screen::deleteSurface(byte *surface) {
	free(surface);
}

} // End of namespace Sword2
