// Tests of the cache of pointer surfaces: a look is found again only when every input is
// the same, and the one used least recently gives way.
#include "backends/gp2x/pointer-cache.h"

#include <gtest/gtest.h>

#include <vector>

namespace pointer_cache_test {

struct Inputs {
	std::vector<byte> image = std::vector<byte>(6 * 4, 3);
	byte palette[256 * 4] = {};
	// The look points into this object's own image and palette, so the Inputs must outlive it, and
	// bytes changed later show through a look already taken.
	Gp2x::PointerLook look() const { return {image.data(), 6, 4, 255, palette, 1, 1, 1, false, 0xF800}; }
};

// A surface put in the place the cache gives for look.
SDL_Surface *keep(Gp2x::PointerCache &cache, const Gp2x::PointerLook &look, int w = 6, int h = 4) {
	SDL_Surface *&slot = cache.make(look);
	// A reused place may still hold the surface of the look that gave way; it is freed before the
	// pointer is overwritten, or it would leak.
	if (slot)
		SDL_FreeSurface(slot);
	slot = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
	return slot;
}

TEST(PointerCacheTest, ALookIsFoundOnlyWithAllItsInputs) {
	Inputs in;
	Gp2x::PointerCache cache;
	int w = 0, h = 0;
	EXPECT_EQ(nullptr, cache.find(in.look(), w, h));
	// The 3 x 2 surface differs from the 6 x 4 image, so the sizes checked below can't come from
	// the look.
	SDL_Surface *s = keep(cache, in.look(), 3, 2);
	EXPECT_EQ(s, cache.find(in.look(), w, h));
	EXPECT_EQ(3, w);
	EXPECT_EQ(2, h);

	// Every pixel is 3, so colour 3 is in use and colour 200 is not. Pixel 23 is the last of 24,
	// and 4 x 6 keeps that byte count, so only the dimensions differ.
	struct Change {
		const char *what;
		void (*apply)(Inputs &in, Gp2x::PointerLook &l);
	} changes[] = {
	    {"a pixel", [](Inputs &i, Gp2x::PointerLook &) { i.image[23] = 4; }},
	    {"a colour", [](Inputs &i, Gp2x::PointerLook &) { i.palette[3 * 4 + 2] = 1; }},
	    {"an unused colour", [](Inputs &i, Gp2x::PointerLook &) { i.palette[200 * 4] = 1; }},
	    {"the shape", [](Inputs &, Gp2x::PointerLook &l) { l.w = 4, l.h = 6; }},
	    {"the key colour", [](Inputs &, Gp2x::PointerLook &l) { l.keyColor = 3; }},
	    {"the reduction", [](Inputs &, Gp2x::PointerLook &l) { l.reduction = 2; }},
	    {"the target scale", [](Inputs &, Gp2x::PointerLook &l) { l.targetScale = 2; }},
	    {"the scale", [](Inputs &, Gp2x::PointerLook &l) { l.scaleFactor = 2; }},
	    {"the stretch", [](Inputs &, Gp2x::PointerLook &l) { l.aspect = true; }},
	    {"the pixel format", [](Inputs &, Gp2x::PointerLook &l) { l.pixelMask = 0x7C00; }},
	};
	// Fresh inputs each time keep the changes from adding up.
	for (const Change &c : changes) {
		Inputs other;
		Gp2x::PointerLook l = other.look();
		c.apply(other, l);
		EXPECT_EQ(nullptr, cache.find(l, w, h)) << c.what;
	}
}

TEST(PointerCacheTest, TheLeastRecentlyUsedGivesWay) {
	// One look more than the cache holds, told apart by the first pixel alone.
	Inputs in[Gp2x::PointerCache::kEntries + 1];
	for (int i = 0; i <= Gp2x::PointerCache::kEntries; ++i)
		in[i].image[0] = (byte)i;
	Gp2x::PointerCache cache;
	int w, h;
	for (int i = 0; i < Gp2x::PointerCache::kEntries; ++i)
		keep(cache, in[i].look());
	// The first used again: the second is now the oldest.
	ASSERT_NE(nullptr, cache.find(in[0].look(), w, h));
	keep(cache, in[Gp2x::PointerCache::kEntries].look());
	EXPECT_EQ(nullptr, cache.find(in[1].look(), w, h));
	for (int i = 0; i <= Gp2x::PointerCache::kEntries; ++i) {
		if (i != 1) {
			EXPECT_NE(nullptr, cache.find(in[i].look(), w, h)) << i;
		}
	}
	// The loop above has just found entry 0, so the miss below is due to the clear.
	cache.clear();
	EXPECT_EQ(nullptr, cache.find(in[0].look(), w, h));
}

} // namespace pointer_cache_test
