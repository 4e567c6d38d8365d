// The widget base and the simple widgets: label, button, check box, slider, picture.
#ifndef GUI_WIDGET_H
#define GUI_WIDGET_H

#include "common/str.h"
#include "graphics/font.h"
#include "graphics/surface.h"
#include "gui/object.h"

namespace GUI {

class Dialog;

enum {
	kWidgetEnabled = 0x001,     // reacts to input; drawn in the text colour
	kWidgetInvisible = 0x002,
	kWidgetHilite = 0x004,      // under the pointer
	kWidgetBorder = 0x008,      // 3-D frame around it
	kWidgetInvBorder = 0x010,   // the frame's colours exchanged (pressed)
	kWidgetClearBg = 0x020,     // background filled before drawing
	kWidgetWantsTickle = 0x080, // idle ticks while focused
	kWidgetTrackMouse = 0x100,  // mouse moves while under the pointer
	kWidgetRetainFocus = 0x200  // keeps the focus after a button release
};

// Type tags.
enum : uint32 {
	kStaticTextWidget = fourCC("TEXT"),
	kButtonWidget = fourCC("BTTN"),
	kCheckboxWidget = fourCC("CHKB"),
	kSliderWidget = fourCC("SLDE"),
	kGraphicsWidget = fourCC("GFXW"),
	kPopUpWidget = fourCC("POPU"),
	kScrollBarWidget = fourCC("SCRB"),
	kTabWidget = fourCC("TABW"),
	kEditTextWidget = fourCC("EDIT"),
	kListWidget = fourCC("LIST")
};

// The layout a widget is built for: big on overlays of at least 400x300.
enum WidgetSize {
	kNormalWidgetSize = 1,
	kBigWidgetSize = 2
};

// Base of every control. Positions are relative to the boss; mouse coordinates a
// widget receives are relative to its own top-left corner.
class Widget : public GuiObject {
public:
	uint32 _type;       // type tag; 0 for a plain widget
	GuiObject *_boss;   // a dialog, or a container such as a tab widget
	Widget *_next;      // next (older) widget of the boss's chain
	uint16 _id;
	uint16 _flags;      // kWidget* bits
	bool _hasFocus;

	// Links the new widget in front of the boss's chain.
	Widget(GuiObject *boss, int x, int y, int w, int h);
	// Deletes the rest of the chain.
	~Widget() override;

	// Passed on to the boss.
	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	int16 getAbsX() const override { return (int16)(_x + _boss->getChildX()); }
	int16 getAbsY() const override { return (int16)(_y + _boss->getChildY()); }
	bool isVisible() const override { return !(_flags & kWidgetInvisible); }
	// Background, frame and contents at the absolute position, copied to the overlay,
	// then the own children; nothing when this widget or its boss is hidden.
	void draw() override;
	// Asks the boss.
	void releaseFocus() override;

	virtual void handleMouseDown(int x, int y, int button, int clickCount) { (void)x; (void)y; (void)button; (void)clickCount; }
	virtual void handleMouseUp(int x, int y, int button, int clickCount) { (void)x; (void)y; (void)button; (void)clickCount; }
	virtual void handleMouseEntered(int button) { (void)button; }
	virtual void handleMouseLeft(int button) { (void)button; }
	virtual void handleMouseMoved(int x, int y, int button) { (void)x; (void)y; (void)button; }
	virtual void handleMouseWheel(int x, int y, int direction) { (void)x; (void)y; (void)direction; }
	// True when the key was used.
	virtual bool handleKeyDown(uint16 ascii, int keycode, int modifiers) { (void)ascii; (void)keycode; (void)modifiers; return false; }
	virtual bool handleKeyUp(uint16 ascii, int keycode, int modifiers) { (void)ascii; (void)keycode; (void)modifiers; return false; }
	virtual void handleIdleTick() {}
	virtual bool wantsFocus() { return false; }

	virtual void drawWidget(bool hilite) { (void)hilite; }
	virtual void onFocusGained() {}
	virtual void onFocusLost() {}
	// Containers answer with the child at the point; others with themselves.
	virtual Widget *findWidget(int x, int y) { (void)x; (void)y; return this; }

	// The first widget of the chain whose rectangle holds the boss-relative point, asked
	// for its own findWidget; null when none.
	static Widget *findWidgetInChain(Widget *first, int x, int y);

	bool isEnabled() const { return (_flags & kWidgetEnabled) != 0; }
};

// A line of text.
class StaticTextWidget : public Widget {
public:
	StaticTextWidget(GuiObject *boss, int x, int y, int w, int h, const Common::String &text,
	                 Graphics::TextAlignment align, int ws = kNormalWidgetSize);

	// These do not redraw.
	void setLabel(const Common::String &label) { _label = label; }
	const Common::String &labelText() const { return _label; }
	// The decimal form of value.
	void setValue(int value);
	void setAlign(Graphics::TextAlignment align) { _align = align; }

	void drawWidget(bool hilite) override;

protected:
	Common::String _label;
	Graphics::TextAlignment _align;
	int _ws;
};

// A push button with a centred label. A release inside it while enabled sends its
// command with data 0 to the boss; the dialog clicks it for its hot key (any case).
class ButtonWidget : public StaticTextWidget, public CommandSender {
public:
	ButtonWidget(GuiObject *boss, int x, int y, int w, int h, const Common::String &label, uint32 cmd,
	             uint8 hotkey = 0, int ws = kNormalWidgetSize);

	uint8 getHotkey() const { return _hotkey; }

	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleMouseEntered(int button) override;
	void handleMouseLeft(int button) override;
	void drawWidget(bool hilite) override;

protected:
	uint32 _cmd;
	uint8 _hotkey; // 0: none
};

// A box with a cross and a label; each click toggles it and sends the command with the
// new state (0 or 1).
class CheckboxWidget : public ButtonWidget {
public:
	CheckboxWidget(GuiObject *boss, int x, int y, int w, int h, const Common::String &label, uint32 cmd,
	               uint8 hotkey = 0, int ws = kNormalWidgetSize);

	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleMouseEntered(int button) override { (void)button; }
	void handleMouseLeft(int button) override { (void)button; }
	void drawWidget(bool hilite) override;

	// Redraws on a change; sends the command with the state in every case.
	void setState(bool state);
	bool getState() const { return _state; }

protected:
	bool _state;
};

// A horizontal value slider, dragged with the mouse; sends its command with the value
// whenever a drag changes it, and once more on the release.
class SliderWidget : public Widget, public CommandSender {
public:
	SliderWidget(GuiObject *boss, int x, int y, int w, int h, uint32 cmd = 0);

	// These set or read the fields only: no redraw, no command.
	void setValue(int value) { _value = value; }
	int getValue() const { return _value; }
	void setMinValue(int value) { _valueMin = value; }
	void setMaxValue(int value) { _valueMax = value; }

	void handleMouseMoved(int x, int y, int button) override;
	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleMouseEntered(int button) override;
	void handleMouseLeft(int button) override;
	void drawWidget(bool hilite) override;

protected:
	uint32 _cmd;
	int _value, _valueMin, _valueMax;
	bool _isDragging;

	int valueToPos(int value) const;
	int posToValue(int pos) const;
};

// A picture (a save-game thumbnail); "No preview" without a 16-bit picture.
class GraphicsWidget : public Widget {
public:
	GraphicsWidget(GuiObject *boss, int x, int y, int w, int h);
	~GraphicsWidget() override;

	// Keeps a copy of gfx; null or a surface without pixels leaves the widget empty.
	void setGfx(const Graphics::Surface *gfx);

	void drawWidget(bool hilite) override;

protected:
	Graphics::Surface _gfx;
};

} // End of namespace GUI

#endif
