// SCUMM dialog tests: input queued on the recording platform before a dialog runs, clicks
// on widgets by their place, and a guard that ends a dialog that never closes.
#ifndef TEST_SCUMM_DIALOG_DRIVER_H
#define TEST_SCUMM_DIALOG_DRIVER_H

#include "common/savefile.h"
#include "gui/dialog.h"
#include "gui/newgui.h"
#include "gui/widget.h"
#include "support/recording_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ScummTest {

class DialogDriver {
public:
	explicit DialogDriver(TestSupport::RecordingSystem &system) : _system(system) {
		_system.events.clear();
		_system.onUpdateScreen = [this]() { frame(); };
	}
	~DialogDriver() {
		_system.onUpdateScreen = nullptr;
		_system.events.clear();
	}

	// Runs once at the next frame the GUI shows (the dialog on top has been drawn), then is
	// forgotten; it may queue more input.
	void atNextFrame(std::function<void()> step) { _step = step; }

	void key(int keycode, uint16 ascii) { _system.pushKey(keycode, ascii); }
	// A press and release of the left button at an overlay point.
	void click(int x, int y) {
		_system.pushMouse(OSystem::kEventLButtonDown, x, y);
		_system.pushMouse(OSystem::kEventLButtonUp, x, y);
	}
	// A click in the middle of the widget.
	void click(const GUI::Widget *w) { click(w->getAbsX() + w->_w / 2, w->getAbsY() + w->_h / 2); }

	int frames() const { return _frames; }

private:
	TestSupport::RecordingSystem &_system;
	std::function<void()> _step;
	int _frames = 0;

	void frame() {
		_frames++;
		if (_step && _system.events.empty()) {
			std::function<void()> step = _step;
			_step = nullptr;
			step();
		}
		// About half a minute of the GUI's clock without the dialog closing: a test fault.
		if (_frames == 3000) {
			ADD_FAILURE() << "the dialog did not close";
			g_gui.closeTopDialog();
		}
	}
};

// The first button of the dialog with the label, or null.
inline GUI::ButtonWidget *findButton(GUI::GuiObject *dialog, const char *label) {
	for (GUI::Widget *w = dialog->_firstWidget; w; w = w->_next) {
		if (w->_type == GUI::kButtonWidget && static_cast<GUI::ButtonWidget *>(w)->labelText() == label)
			return static_cast<GUI::ButtonWidget *>(w);
	}
	return nullptr;
}

// A save file that holds only the 44-byte header: the tag, size 0, the version (little-endian,
// as the handheld writes it) and the name in 32 bytes.
inline void writeSaveHeader(Common::SaveFileManager *saves, const char *file, const std::string &name,
                            uint32 version = 62, const char *tag = "TQRL") {
	std::string header(tag, 4);
	header += std::string(4, '\0');
	for (int i = 0; i < 4; i++)
		header += (char)(version >> (8 * i));
	std::string field = name.substr(0, 32);
	field.resize(32, '\0');
	header += field;
	Common::OutSaveFile *out = saves->openForSaving(file);
	ASSERT_NE(out, nullptr);
	out->write(header.data(), (uint32)header.size());
	EXPECT_TRUE(out->finalize());
	delete out;
}

} // End of namespace ScummTest

#endif
