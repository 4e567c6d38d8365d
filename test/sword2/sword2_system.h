// The Broken Sword 2 tests' platform: the ticking platform that also lists the rectangles
// copied to the screen and the palette ranges set.
#ifndef TEST_SWORD2_SWORD2_SYSTEM_H
#define TEST_SWORD2_SWORD2_SYSTEM_H

#include "support/ticking_system.h"

#include <deque>
#include <utility>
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
	// Input that arrives at a time of the clock: reads from then on see it.
	void pushAt(uint32 at, const Event &event) { timed.push_back({at, event}); }
	bool pollEvent(Event &event) override {
		while (!timed.empty() && timed.front().first <= millis) {
			pushEvent(timed.front().second);
			timed.pop_front();
		}
		return TickingSystem::pollEvent(event);
	}
	void delayMillis(uint msecs) override {
		sleeps.push_back(msecs);
		TickingSystem::delayMillis(msecs);
	}

	std::deque<std::pair<uint32, Event>> timed;
	std::vector<uint> sleeps; // each delayMillis asked for

	std::vector<CopiedRect> rects;
	std::vector<std::pair<int, int>> paletteCalls;
};

} // End of namespace Sword2Test

#endif
