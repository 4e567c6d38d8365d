// What the probes loaded into the real program look at: whether a display surface shows
// more than black, and a digest that tells one picture from the next.
#ifndef BENCH_PROBE_PICTURE_H
#define BENCH_PROBE_PICTURE_H

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Probe {

// Whether any byte of the surface's pixels (the bytes past each row's width left out) is
// not zero. A row is tested eight bytes at a time: a black screen is read whole.
inline bool showsPicture(const SDL_Surface *s) {
	const size_t bytes = (size_t)s->w * s->format->BytesPerPixel;
	for (int y = 0; y < s->h; ++y) {
		const unsigned char *row = (const unsigned char *)s->pixels + (size_t)y * s->pitch;
		uint64_t lit = 0;
		size_t x = 0;
		for (; x + 8 <= bytes; x += 8) {
			uint64_t word;
			memcpy(&word, row + x, 8);
			lit |= word;
		}
		for (; x < bytes; ++x)
			lit |= row[x];
		if (lit)
			return true;
	}
	return false;
}

// A digest of every fourth row of the surface (a moving sprite meets one), each row's whole
// eight-byte words.
inline uint64_t pictureDigest(const SDL_Surface *s) {
	uint64_t h = 0;
	const int words = s->w * s->format->BytesPerPixel / 8;
	for (int y = 0; y < s->h; y += 4) {
		const unsigned char *row = (const unsigned char *)s->pixels + (size_t)y * s->pitch;
		for (int x = 0; x < words; ++x) {
			uint64_t word;
			memcpy(&word, row + 8 * x, 8);
			h += word * (uint64_t)(2 * (y * words + x) + 1);
		}
	}
	return h;
}

} // End of namespace Probe

#endif
