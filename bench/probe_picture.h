// What the probes loaded into the real program look at: whether a display surface shows
// more than black.
#ifndef BENCH_PROBE_PICTURE_H
#define BENCH_PROBE_PICTURE_H

#include <SDL.h>

namespace Probe {

inline bool showsPicture(const SDL_Surface *s) {
	for (int y = 0; y < s->h; ++y) {
		const unsigned char *row = (const unsigned char *)s->pixels + y * s->pitch;
		for (int x = 0; x < s->w * s->format->BytesPerPixel; ++x)
			if (row[x])
				return true;
	}
	return false;
}

} // End of namespace Probe

#endif
