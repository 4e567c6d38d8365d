// Shared pieces of the console and debugger tests: reading the console's text rows back
// from the overlay, and a dialog under the console that feeds it timed input.
#ifndef TEST_GUI_CONSOLE_FIXTURE_H
#define TEST_GUI_CONSOLE_FIXTURE_H

#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/surface.h"
#include "gui/console.h"
#include "gui/dialog.h"
#include "gui/newgui.h"
#include "support/recording_system.h"
#include "support/readable_console.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace ConsoleTest {

using TestSupport::ReadableConsole;

// The console font on the handheld's 320x240 overlay: 5x7 glyphs in rows of 9 pixels,
// 61 characters per line, 17 rows.
enum { kCharWidth = 5,
	   kGlyphHeight = 7,
	   kRowHeight = 9,
	   kLineWidth = 61,
	   kRows = 17 };

// Reads text rows of an open console (box at y = 0) from overlay pixels: a cell's pixels
// in the text colour are matched against every printable glyph of the console font.
class OverlayReader {
public:
	OverlayReader() {
		const Graphics::Font *font = Graphics::FontManager::instance().getFontByUsage(Graphics::kConsoleFont);
		Graphics::Surface s = {};
		for (int c = 32; c < 127; c++) {
			s.create(kCharWidth, kGlyphHeight, 2);
			font->drawChar(&s, (uint16)c, 0, 0, 1);
			std::string mask;
			for (int i = 0; i < kCharWidth * kGlyphHeight; i++)
				mask += ((const uint16 *)s.pixels)[i] ? '#' : '.';
			_glyphs.push_back(mask);
			s.free();
		}
	}

	// Row r of the overlay snapshot, trailing blanks removed; '?' for a cell that is no
	// glyph (the caret, for one).
	std::string row(const std::vector<OverlayColor> &overlay, int overlayWidth, int r, OverlayColor text) const {
		std::string out;
		for (int col = 0; col < kLineWidth; col++) {
			const int x0 = 1 + col * kCharWidth;
			const int y0 = 2 + r * kRowHeight;
			std::string mask;
			for (int y = 0; y < kGlyphHeight; y++)
				for (int x = 0; x < kCharWidth; x++)
					mask += overlay[(y0 + y) * overlayWidth + x0 + x] == text ? '#' : '.';
			char c = '?';
			for (size_t g = 0; g < _glyphs.size(); g++) {
				if (_glyphs[g] == mask) {
					c = (char)(32 + g);
					break;
				}
			}
			out += c;
		}
		while (!out.empty() && out.back() == ' ')
			out.pop_back();
		return out;
	}

private:
	std::vector<std::string> _glyphs;
};

// One step of a script: an action run at the first frame at or after a time.
struct Step {
	uint32 atMillis; // after the script's start
	std::function<void()> action;
};

// A dialog under the console that draws nothing; each time the stack is drawn it runs
// the steps that are due. The loop draws only after a change, so the driver keeps it
// drawing with a Right key per frame, which the console answers with a redraw and
// nothing else while the cursor is at the end of the input. The script thus advances
// once per loop iteration while the console above it runs. It closes the console
// (when given) if the script is done and the console still runs a second later.
class ScriptDriver : public GUI::Dialog {
public:
	ScriptDriver(TestSupport::RecordingSystem &sys)
	    : Dialog(0, 0, 1, 1), _sys(sys) {}

	GUI::Dialog *guard = nullptr;
	std::deque<Step> steps;
	uint32 start = 0;
	int frames = 0;

	void drawDialog() override {
		frames++;
		const uint32 now = _sys.millis - start;
		while (!steps.empty() && steps.front().atMillis <= now) {
			Step s = steps.front();
			steps.pop_front();
			_lastStep = s.atMillis;
			s.action();
		}
		if (steps.empty() && guard && guard->isVisible() && now > _lastStep + 1000)
			guard->close();
		_sys.pushKey(275, 0);
	}

	// Keys as the platform reports them: ASCII for printable keys, no modifiers.
	void typeAt(uint32 t, const std::string &text) {
		for (char c : text)
			keyAt(t, (uint8)c, (uint8)c);
	}
	void keyAt(uint32 t, int keycode, uint16 ascii = 0, byte flags = 0) {
		steps.push_back({t, [this, keycode, ascii, flags] { _sys.pushKey(keycode, ascii, flags); }});
	}
	void at(uint32 t, std::function<void()> action) { steps.push_back({t, action}); }

private:
	TestSupport::RecordingSystem &_sys;
	uint32 _lastStep = 0;
};

} // End of namespace ConsoleTest

#endif
