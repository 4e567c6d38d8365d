// The pointer images last made ready for the display, kept so that one shown again (the
// frames of an animated pointer in turn) is not converted and shrunk again.
#ifndef BACKENDS_GP2X_POINTER_CACHE_H
#define BACKENDS_GP2X_POINTER_CACHE_H

#include "common/types.h"

#include <SDL.h>

#include <vector>

namespace Gp2x {

// Everything a pointer's display surface is made from.
struct PointerLook {
	const byte *image; // w x h palette indices
	int w, h;
	byte keyColor;
	const byte *palette; // 256 entries of 4 bytes, the ones the image is drawn with
	int reduction;       // the factor it is shrunk by; 1 when it is not
	int targetScale, scaleFactor;
	bool aspect;      // stretched from 200 to 240 lines
	uint32 pixelMask; // the pixel format's masks, folded
};

class PointerCache {
public:
	enum { kEntries = 4 };

	PointerCache() = default;
	PointerCache(const PointerCache &) = delete;
	PointerCache &operator=(const PointerCache &) = delete;
	~PointerCache() { clear(); }

	// The surface made for look before, its size in scaledW and scaledH; nullptr when
	// none is held.
	SDL_Surface *find(const PointerLook &look, int &scaledW, int &scaledH);
	// The place to keep look's surface in, the entry used least recently given up for it:
	// it holds nullptr or a surface made for another look, which the caller replaces or
	// fills. What it holds then is the cache's.
	SDL_Surface *&make(const PointerLook &look);
	// Frees every surface.
	void clear();

private:
	struct Entry {
		SDL_Surface *surface = nullptr;
		uint32 lastUse = 0;
		int w = 0, h = 0, reduction = 0, targetScale = 0, scaleFactor = 0;
		byte keyColor = 0;
		bool aspect = false;
		uint32 pixelMask = 0;
		std::vector<byte> image;
		byte palette[256 * 4] = {};
		bool matches(const PointerLook &look) const;
	};
	Entry _entries[kEntries];
	uint32 _uses = 0;
};

} // End of namespace Gp2x

#endif
