// The pointer images last made ready for the display.
#include "backends/gp2x/pointer-cache.h"

#include <cstring>

namespace Gp2x {

// Finds finished pointer surfaces by comparing all they were made from, sizes before pixels so
// that memcmp stays within look's image. find and make stamp entries from one counter, which
// orders them by last use.
bool PointerCache::Entry::matches(const PointerLook &look) const {
	return surface && w == look.w && h == look.h && keyColor == look.keyColor && reduction == look.reduction &&
	       targetScale == look.targetScale && scaleFactor == look.scaleFactor && aspect == look.aspect &&
	       pixelMask == look.pixelMask && memcmp(image.data(), look.image, image.size()) == 0 &&
	       memcmp(palette, look.palette, sizeof(palette)) == 0;
}

SDL_Surface *PointerCache::find(const PointerLook &look, int &scaledW, int &scaledH) {
	for (Entry &e : _entries) {
		if (!e.matches(look))
			continue;
		e.lastUse = ++_uses;
		scaledW = e.surface->w;
		scaledH = e.surface->h;
		return e.surface;
	}
	return nullptr;
}

SDL_Surface *&PointerCache::make(const PointerLook &look) {
	Entry *victim = &_entries[0];
	for (Entry &e : _entries) {
		// An empty slot is taken first; otherwise the lowest stamp loses: of 5, 2, 7, 4 the
		// second.
		if (!e.surface) {
			victim = &e;
			break;
		}
		if (e.lastUse < victim->lastUse)
			victim = &e;
	}
	Entry &e = *victim;
	e.lastUse = ++_uses;
	e.w = look.w;
	e.h = look.h;
	e.keyColor = look.keyColor;
	e.reduction = look.reduction;
	e.targetScale = look.targetScale;
	e.scaleFactor = look.scaleFactor;
	e.aspect = look.aspect;
	e.pixelMask = look.pixelMask;
	e.image.assign(look.image, look.image + (size_t)look.w * look.h);
	memcpy(e.palette, look.palette, sizeof(e.palette));
	// The entry already carries look's key, so an old surface left here would be found as look's;
	// a null one never matches.
	return e.surface;
}

void PointerCache::clear() {
	for (Entry &e : _entries) {
		if (e.surface)
			SDL_FreeSurface(e.surface);
		// Drops the freed pointer, so that the destructor's clear does not free it again.
		e = Entry();
	}
}

} // End of namespace Gp2x
