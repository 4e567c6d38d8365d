// SCUMM play tests: the platform that plays a built game as a player does, with pointer moves,
// clicks and keys by frame number, and the frame the player last saw.
#ifndef TEST_SCUMM_PLAY_FIXTURE_H
#define TEST_SCUMM_PLAY_FIXTURE_H

#include "common/rect.h"
#include "support/recording_system.h"

#include <functional>
#include <map>
#include <vector>

namespace ScummTest {

// Events by frame number; the game is asked to quit after the last one once the test's
// condition holds, or at the frame limit.
class Player : public TestSupport::RecordingSystem {
public:
	std::map<int, std::function<void(Player &)>> at;
	std::function<bool()> done;
	int frames = 0;
	int frameLimit = 600;
	// Every rectangle copied to the screen, when recording is on.
	bool recordCopies = false;
	std::vector<Common::Rect> copies;
	void copyRectToScreen(const byte *buf, int pitch, int x, int y, int w, int h) override {
		RecordingSystem::copyRectToScreen(buf, pitch, x, y, w, h);
		if (recordCopies)
			copies.push_back(Common::Rect((int16)x, (int16)y, (int16)(x + w), (int16)(y + h)));
	}
	void updateScreen() override {
		RecordingSystem::updateScreen();
		++frames;
		auto it = at.find(frames);
		if (it != at.end())
			it->second(*this);
		const int last = at.empty() ? 0 : at.rbegin()->first;
		if (frames > frameLimit || (frames > last && done && done())) {
			Event quit;
			quit.type = kEventQuit;
			pushEvent(quit);
		}
	}
	void move(int x, int y) { pushMouse(kEventMouseMove, x, y); }
	void click(int x, int y) {
		pushMouse(kEventLButtonDown, x, y);
		pushMouse(kEventLButtonUp, x, y);
	}
	// The colour the player sees at a point of the game screen.
	byte shown(int x, int y) { return screen[(size_t)y * getWidth() + x]; }
	// The pixels of an area that show the colour; colour -1 counts every one but black.
	int count(int colour, int left, int top, int right, int bottom) {
		int n = 0;
		for (int y = top; y < bottom; y++)
			for (int x = left; x < right; x++)
				n += colour < 0 ? shown(x, y) != 0 : shown(x, y) == colour;
		return n;
	}
};

} // End of namespace ScummTest

#endif
