// The about box: version, notices and credits scrolling up over the darkened screen.
#ifndef GUI_ABOUT_H
#define GUI_ABOUT_H

#include "common/str.h"
#include "graphics/surface.h"
#include "gui/dialog.h"

namespace GUI {

// A line of the text starts with format codes: \C, \L, \R align it (centre is the
// default), \c0 .. \c4 pick the text, highlight, frame, shadow or background colour.
// A mouse-button release, or a key with a character pressed and released while the box
// is open, closes it. Shift scrolls four times as fast, Alt scrolls back.
class AboutDialog : public Dialog {
public:
	AboutDialog();
	~AboutDialog() override;

	void open() override;
	void close() override;
	void drawDialog() override;
	void handleIdleTick() override;
	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleKeyDown(uint16 ascii, int keycode, int modifiers) override;
	void handleKeyUp(uint16 ascii, int keycode, int modifiers) override;
	void handleScreenChanged() override;

	// Splits off the leading codes and adds the rest, word-wrapped, as lines that each
	// start with the same codes.
	void addLine(const char *str);

	const Common::StringList &lines() const { return _lines; }
	int scrollPos() const { return _scrollPos; }
	int lineHeight() const { return _lineHeight; }

	// The credits as built in, and their number of lines.
	static const char *const *credits(int *count);

protected:
	int _scrollPos;
	uint32 _scrollTime;
	Common::StringList _lines;
	int _lineHeight;
	uint8 _modifiers;
	bool _willClose;
	Graphics::Surface _canvas; // the darkened background, saved at the first draw
	int _xOff, _yOff;
};

} // End of namespace GUI

#endif
