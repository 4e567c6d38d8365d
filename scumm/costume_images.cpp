// Unscaled costume pictures kept as images with their masks, put down again row by row.
#include "scumm/costume_images.h"

#include <cstring>

namespace Scumm {

namespace {

// The bytes of the runs that cover width x height pixels from src, or 0 when the stream ends
// before them.
size_t coveringRuns(const byte *src, const byte *end, int shr, int width, int height) {
	const uint32 total = (uint32)width * (uint32)height, lengthMask = (1u << shr) - 1;
	uint32 covered = 0;
	const byte *p = src;
	while (covered < total) {
		if (p >= end)
			return 0;
		uint32 len = *p++ & lengthMask;
		if (!len) {
			if (p >= end)
				return 0;
			len = *p++;
		}
		covered += len;
	}
	return (size_t)(p - src);
}

} // End of anonymous namespace

bool CostumeImages::matches(const Image &im, const byte *src, const byte *end, int shr, int width, int height,
                            int step, const CostumeRunColours &c) const {
	const size_t n = im.runs.size();
	return n && im.width == width && im.height == height && im.shr == shr && im.step == step &&
	       (size_t)(end - src) >= n && !memcmp(im.runs.data(), src, n) &&
	       !memcmp(im.colours + 1, c.colours + 1, (256 >> shr) - 1);
}

void CostumeImages::capture(Image &im, const byte *src, const byte *end, const CostumeRunColours &c) {
	// Decoded twice, onto 0 and onto 255: a pixel the runs wrote holds the same value in both.
	const size_t size = (size_t)im.width * im.height;
	_scratch.resize(2 * size);
	byte *const passes[2] = {_scratch.data(), _scratch.data() + size};
	const UnscaledCostumeColumns decode = unscaledCostumeColumns(im.shr, false, false);
	const intptr_t first = im.step > 0 ? 0 : im.width - 1;
	for (int pass = 0; pass < 2; pass++) {
		memset(passes[pass], pass ? 0xFF : 0x00, size);
		decode(src, end, passes[pass], first, im.width, im.step, (int)first, im.width, im.height, 0, 0, 0, im.height,
		       nullptr, c);
	}
	im.pixels.assign(passes[0], passes[0] + size);
	im.spans.clear();
	im.rowSpans.resize((size_t)im.height + 1);
	for (int r = 0; r < im.height; r++) {
		im.rowSpans[r] = (uint32)im.spans.size();
		const byte *a = passes[0] + (size_t)r * im.width, *b = passes[1] + (size_t)r * im.width;
		for (int x = 0; x < im.width;) {
			if (a[x] != b[x]) {
				x++;
				continue;
			}
			const int from = x;
			while (x < im.width && a[x] == b[x])
				x++;
			im.spans.push_back({(uint32)(r * im.width + from), (uint16)r, (uint16)from, (uint16)(x - from)});
		}
	}
	im.rowSpans[im.height] = (uint32)im.spans.size();
	im.captured = true;
}

namespace {

// The first and the last k bytes of n (k to 2k) copied.
template<size_t k>
inline void copyEnds(byte *d, const byte *s, int n) {
	byte a[k], b[k];
	memcpy(a, s, k);
	memcpy(b, s + n - k, k);
	memcpy(d, a, k);
	memcpy(d + n - k, b, k);
}

// n bytes (at least 1) copied in a few stores that may overlap.
inline void copySpan(byte *d, const byte *s, int n) {
	if (n >= 16) {
		byte w[16];
		int k = 0;
		for (; k + 32 < n; k += 16) {
			memcpy(w, s + k, 16);
			memcpy(d + k, w, 16);
		}
		copyEnds<16>(d + k, s + k, n - k);
	} else if (n >= 8) {
		copyEnds<8>(d, s, n);
	} else if (n >= 4) {
		copyEnds<4>(d, s, n);
	} else {
		d[0] = s[0];
		d[n >> 1] = s[n >> 1];
		d[n - 1] = s[n - 1];
	}
}

} // End of anonymous namespace

bool CostumeImages::draw(const byte *src, const byte *end, int shr, int width, int height, int step,
                         const CostumeRunColours &c, byte *pixels, intptr_t top, intptr_t pitch, int columns,
                         int firstRow, int endRow) {
	if (!src || end <= src || width <= 0 || height <= 0 || width > 0xFFFF ||
	    (uint32)width * (uint32)height > kMaxPixels || shr < 2 || shr > 4)
		return false;
	const int colourCount = 256 >> shr;
	for (int k = 1; k < colourCount; k++)
		if (c.lookups[k])
			return false;
	_clock++;
	// Pictures come in the same order frame after frame, and one is often drawn for several
	// actors in a row: the search starts at the last found.
	Image *image = nullptr;
	for (int k = 0; k < _used; k++) {
		const int i = (_last + k) % _used;
		if (matches(_images[i], src, end, shr, width, height, step, c)) {
			image = &_images[i];
			_last = i;
			break;
		}
	}
	if (!image) {
		const size_t n = coveringRuns(src, end, shr, width, height);
		if (!n)
			return false;
		Image *oldest = &_images[0];
		if (_used < kImages) {
			oldest = &_images[_used++];
		} else {
			for (Image &im : _images)
				if (im.lastUse < oldest->lastUse)
					oldest = &im;
		}
		Image &im = *oldest;
		im.runs.assign(src, src + n);
		im.shr = shr;
		im.width = width;
		im.height = height;
		im.step = step;
		memcpy(im.colours, c.colours, sizeof(im.colours));
		im.lastUse = _clock;
		im.captured = false;
		return false;
	}
	image->lastUse = _clock;
	if (!image->captured)
		capture(*image, src, end, c);

	// The picture's columns drawn, as they lie in the image.
	const int from = step > 0 ? 0 : width - columns, to = step > 0 ? columns : width;
	// Offsets, not addresses: the image's row 0 and its columns not drawn may lie off the target.
	const intptr_t left = top - (step > 0 ? 0 : width - 1);
	const byte *const image0 = image->pixels.data();
	const Span *span = image->spans.data() + image->rowSpans[firstRow];
	const Span *const last = image->spans.data() + image->rowSpans[endRow];
	if (from == 0 && to == width) {
		for (; span != last; span++)
			copySpan(pixels + (left + span->row * pitch + span->start), image0 + span->image, span->length);
		return true;
	}
	for (; span != last; span++) {
		const int a = MAX<int>(span->start, from), b = MIN<int>(span->start + span->length, to);
		if (a < b)
			copySpan(pixels + (left + span->row * pitch + a), image0 + span->image + (a - span->start), b - a);
	}
	return true;
}

} // End of namespace Scumm
