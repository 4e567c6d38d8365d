// Shared pieces of the GUI tests: the recording platform set up for a 320x240 overlay,
// a dialog run by a script of idle ticks, and a widget that records what it is told.
#ifndef TEST_GUI_GUI_FIXTURE_H
#define TEST_GUI_GUI_FIXTURE_H

#include "gui/dialog.h"
#include "gui/newgui.h"
#include "gui/widget.h"
#include "support/recording_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace GuiTest {

// Key codes the GUI tests press.
namespace Keys {
enum {
	kBackspace = 8, kTab = 9, kEnter = 10, kReturn = 13, kEscape = 27, kDelete = 127,
	kUp = 273, kDown = 274, kRight = 275, kLeft = 276, kHome = 278, kEnd = 279, kPageUp = 280, kPageDown = 281
};
} // End of namespace Keys

// A dialog whose idle ticks run a test's script; every event it gets is logged before
// the base class handles it. It closes by itself after 2000 ticks so that a broken test
// cannot hang.
class ScriptedDialog : public GUI::Dialog {
public:
	ScriptedDialog(int x, int y, int w, int h) : Dialog((int16)x, (int16)y, (uint16)w, (uint16)h) {}

	// Called at the start of each loop iteration with its number (0 first).
	std::function<void(int tick)> onTick;
	std::vector<std::string> events;
	std::vector<uint32> commands;
	int ticks = 0;
	int screenChanges = 0;

	void handleIdleTick() override {
		const int tick = ticks++;
		if (tick >= 2000) {
			close();
			return;
		}
		if (onTick)
			onTick(tick);
		Dialog::handleIdleTick();
	}
	void handleKeyDown(uint16 ascii, int keycode, int modifiers) override {
		log("keydown", ascii, keycode, modifiers);
		Dialog::handleKeyDown(ascii, keycode, modifiers);
	}
	void handleKeyUp(uint16 ascii, int keycode, int modifiers) override {
		log("keyup", ascii, keycode, modifiers);
		Dialog::handleKeyUp(ascii, keycode, modifiers);
	}
	void handleMouseDown(int x, int y, int button, int clickCount) override {
		log("down", x, y, button, clickCount);
		Dialog::handleMouseDown(x, y, button, clickCount);
	}
	void handleMouseUp(int x, int y, int button, int clickCount) override {
		log("up", x, y, button, clickCount);
		Dialog::handleMouseUp(x, y, button, clickCount);
	}
	void handleMouseMoved(int x, int y, int button) override {
		log("move", x, y, button);
		Dialog::handleMouseMoved(x, y, button);
	}
	void handleMouseWheel(int x, int y, int direction) override {
		log("wheel", x, y, direction);
		Dialog::handleMouseWheel(x, y, direction);
	}
	void handleScreenChanged() override { screenChanges++; }
	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override {
		commands.push_back(cmd);
		commands.push_back(data);
		Dialog::handleCommand(sender, cmd, data);
	}

	bool hasFocus(GUI::Widget *w) const { return _focusedWidget == w; }
	GUI::Widget *mouseWidget() const { return _mouseWidget; }
	GUI::Widget *dragWidget() const { return _dragWidget; }

	// "name a b c ...".
	template<typename... Args>
	void log(const char *name, Args... args) {
		std::string s = name;
		for (int v : {(int)args...})
			s += " " + std::to_string(v);
		events.push_back(s);
	}
};

// A widget that records the calls it gets, as "name a b ...".
class SpyWidget : public GUI::Widget {
public:
	SpyWidget(GUI::GuiObject *boss, int x, int y, int w, int h, bool focus = false, uint16 flags = GUI::kWidgetEnabled)
		: Widget(boss, x, y, w, h), _wantsFocus(focus), handleKeys(false) {
		_flags = flags;
	}
	~SpyWidget() override {
		if (destroyed)
			++*destroyed;
	}

	std::vector<std::string> calls;
	bool _wantsFocus;
	bool handleKeys;           // handleKeyDown answers this
	int *destroyed = nullptr;  // counted up by the destructor
	int drawCount = 0;

	void add(const std::string &name, std::initializer_list<int> args = {}) {
		std::string s = name;
		for (int v : args)
			s += " " + std::to_string(v);
		calls.push_back(s);
	}
	std::string last() const { return calls.empty() ? "" : calls.back(); }

	void handleMouseDown(int x, int y, int button, int clickCount) override { add("down", {x, y, button, clickCount}); }
	void handleMouseUp(int x, int y, int button, int clickCount) override { add("up", {x, y, button, clickCount}); }
	void handleMouseEntered(int button) override { add("entered", {button}); }
	void handleMouseLeft(int button) override { add("left", {button}); }
	void handleMouseMoved(int x, int y, int button) override { add("moved", {x, y, button}); }
	void handleMouseWheel(int x, int y, int direction) override { add("wheel", {x, y, direction}); }
	bool handleKeyDown(uint16 ascii, int keycode, int modifiers) override {
		add("keydown", {ascii, keycode, modifiers});
		return handleKeys;
	}
	bool handleKeyUp(uint16 ascii, int keycode, int modifiers) override {
		add("keyup", {ascii, keycode, modifiers});
		return handleKeys;
	}
	void handleIdleTick() override { add("tick"); }
	bool wantsFocus() override { return _wantsFocus; }
	void onFocusGained() override { add("focus"); }
	void onFocusLost() override { add("unfocus"); }
	void drawWidget(bool hilite) override {
		drawCount++;
		(void)hilite;
	}
};

// The recording platform with a 320x240 overlay, cleared, for each test.
class GuiFixture : public testing::Test {
protected:
	TestSupport::RecordingSystem *sys = nullptr;

	void SetUp() override {
		sys = &TestSupport::recordingSystem();
		sys->initSize(320, 240, 1);
		sys->log.clear();
	}

	OverlayColor pixel(int x, int y) const { return sys->overlay[y * 320 + x]; }
	OverlayColor rgb(int r, int g, int b) const { return sys->RGBToColor((uint8)r, (uint8)g, (uint8)b); }

	// Runs the dialog; check() runs at tick 1, when the dialog has been drawn once, and
	// the dialog then closes.
	int runAndCheck(ScriptedDialog &d, const std::function<void()> &check) {
		d.onTick = [&](int tick) {
			if (tick == 1) {
				check();
				d.close();
			}
		};
		return d.runModal();
	}
};

} // End of namespace GuiTest

#endif
