// The Broken Sword 2 tests' platform: the ticking platform that also lists the rectangles
// copied to the screen and the palette ranges set.
#ifndef TEST_SWORD2_SWORD2_SYSTEM_H
#define TEST_SWORD2_SWORD2_SYSTEM_H

#include "support/ticking_system.h"

#include <vector>

namespace Sword2Test {

struct CopiedRect {
	int x, y, w, h;
	bool operator==(const CopiedRect &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

class Sword2System : public TestSupport::TickingSystem {
public:
	void copyRectToScreen(const byte *buf, int pitch, int x, int y, int w, int h) override {
		rects.push_back({x, y, w, h});
		TickingSystem::copyRectToScreen(buf, pitch, x, y, w, h);
	}
	void setPalette(const byte *colors, uint start, uint num) override {
		paletteCalls.push_back({(int)start, (int)num});
		TickingSystem::setPalette(colors, start, num);
	}
	// The screen pixel, palette index.
	byte pixel(int x, int y) { return screen[y * getWidth() + x]; }

	std::vector<CopiedRect> rects;
	std::vector<std::pair<int, int>> paletteCalls;
};

} // End of namespace Sword2Test

#endif
