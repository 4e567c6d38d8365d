// The GUI manager: the dialog stack, the modal event loop, colours, font and drawing.
#ifndef GUI_NEWGUI_H
#define GUI_NEWGUI_H

#include "common/singleton.h"
#include "common/stack.h"
#include "common/str.h"
#include "common/system.h"
#include "graphics/font.h"
#include "graphics/surface.h"

#include <vector>

namespace GUI {

class Dialog;

// Milliseconds of the platform's clock; the GUI's timers use it.
uint32 getMillis();

// Milliseconds between two blinks of a text caret.
const uint32 kCaretBlinkTime = 300;

// One object for the process. While a dialog runs, the platform shows its 16-bit overlay
// and the GUI keeps a private copy of it (the screen) in which every dialog and widget
// draws; addDirtyRect copies a changed rectangle to the platform. All coordinates are
// overlay pixels. Between dialogs the screen is empty and drawing does nothing.
class NewGui : public Common::Singleton<NewGui> {
public:
	// Runs the dialog on top of the stack until it is popped; nothing with an empty
	// stack. The outermost loop turns the overlay on and off; nested ones share it.
	void runLoop();
	// Pushes a dialog (at most 10 are open) and asks for a full redraw.
	void openDialog(Dialog *dialog);
	// Pops the top dialog, whichever dialog asks, and asks for a full redraw.
	void closeTopDialog();

	const Graphics::Font *getFont() const { return _font; }
	int getFontHeight() const { return _font->getFontHeight(); }
	int getStringWidth(const Common::String &str) const { return _font->getStringWidth(str); }
	int getCharWidth(byte c) const { return _font->getCharWidth(c); }

	// Drawing into the screen copy; clipped to it. Lines include both ends; rectangles
	// are (x, y) to (x + w, y + h) with w, h >= 0.
	// Two-pixel frame: top and left in colorA, bottom and right in colorB, corners cut.
	void box(int x, int y, int width, int height, OverlayColor colorA, OverlayColor colorB);
	void hLine(int x, int y, int x2, OverlayColor color);
	void vLine(int x, int y, int y2, OverlayColor color);
	void drawLine(int x0, int y0, int x1, int y1, OverlayColor color);
	void fillRect(int x, int y, int w, int h, OverlayColor color);
	void frameRect(int x, int y, int w, int h, OverlayColor color);
	// Mixes color into the rectangle: level parts of it to one part of the old picture.
	void blendRect(int x, int y, int w, int h, OverlayColor color, int level);
	// A dialog's background: blended over the game screen, but filled over another dialog,
	// whose widgets would otherwise show through (a dialog draws its whole box).
	void dialogBackground(const Dialog *dialog, int x, int y, int w, int h);
	// Makes s a new 16-bit copy of the rectangle; the caller frees it with s->free().
	// The old contents of s are not released.
	void copyToSurface(Graphics::Surface *s, int x, int y, int w, int h);
	// Copies a 16-bit surface with its top-left corner at (x, y).
	void drawSurface(const Graphics::Surface &s, int x, int y);
	// Copies the rectangle to the platform's overlay.
	void addDirtyRect(int x, int y, int w, int h);
	// font null: the current GUI font.
	void drawChar(byte chr, int x, int y, OverlayColor color, const Graphics::Font *font = nullptr);
	void drawString(const Common::String &str, int x, int y, int w, OverlayColor color,
	                Graphics::TextAlignment align = Graphics::kTextAlignLeft, int deltax = 0,
	                bool useEllipsis = true);
	// Address of pixel (x, y) of the screen copy.
	OverlayColor *pixelAt(int x, int y) {
		return (OverlayColor *)((byte *)_screen.pixels + x * _screen.bytesPerPixel + y * _screen.pitch);
	}

	// The colour scheme, set whenever a loop starts and when the screen changes.
	OverlayColor _color;       // light frame
	OverlayColor _shadowcolor; // dark frame
	OverlayColor _bgcolor;     // background
	OverlayColor _textcolor;
	OverlayColor _textcolorhi; // highlighted text

protected:
	friend class Common::Singleton<NewGui>;
	friend class Dialog;
	NewGui();

	OSystem *_system;
	Graphics::Surface _screen; // pixels only while the GUI is active
	int _screenPitch;          // pixels per row of _screen
	bool _needRedraw;          // draw the whole stack at the next iteration
	Common::FixedStack<Dialog *, 10> _dialogStack;
	bool _stateIsSaved;
	const Graphics::Font *_font;

	struct {
		uint16 ascii;
		uint8 flags;
		int keycode; // 0: no key held
	} _currentKeyDown;
	uint32 _keyRepeatTime;

	struct {
		int16 x, y;
		uint32 time;
		int count;
	} _lastClick;

	bool _oldCursorMode;
	int _cursorAnimateCounter;
	uint32 _cursorAnimateTimer;
	byte _cursor[2048]; // the first 256 bytes are the 16 x 16 pointer
	// blendRect's results by pixel value: the blend in the low half, in the high half the
	// number of the key it was made for (so a new key needs no clearing).
	enum { kBlendLayoutWords = 11 };
	struct BlendKey {
		OverlayColor color;
		int level;
		uint16 layout[kBlendLayoutWords];
	};
	std::vector<uint32> _blendMemo;
	BlendKey _blendKey;
	bool _blendKeyValid;
	uint16 _blendCall;

	// The platform's colour conversions as a few values: a change of the overlay's pixel
	// layout changes them.
	void blendLayout(uint16 layout[kBlendLayoutWords]);
	void saveState();
	void restoreState();
	void updateColors();
	void updateFont();
	void animateCursor();
	// (x, y, w, h) clipped to the screen; may be empty.
	Common::Rect clipToScreen(int x, int y, int w, int h) const;
};

} // End of namespace GUI

#define g_gui (GUI::NewGui::instance())

#endif
