// The dialog base: a modal window that owns widgets and routes input events to them.
#ifndef GUI_DIALOG_H
#define GUI_DIALOG_H

#include "common/str.h"
#include "gui/object.h"

namespace GUI {

class ButtonWidget;
class CheckboxWidget;
class SliderWidget;
class PopUpWidget;
class Widget;

// Mouse coordinates a dialog receives are relative to its top-left corner (_x, _y, in
// overlay pixels). runModal() returns the result: positive when accepted, 0 after a
// plain close, -1 after Escape.
class Dialog : public GuiObject {
public:
	Dialog(int16 x, int16 y, uint16 w, uint16 h);
	// Deletes the widgets.
	~Dialog() override;

	int16 getAbsX() const override { return _x; }
	int16 getAbsY() const override { return _y; }
	bool isVisible() const override { return _visible; }
	// Asks the GUI manager to draw the whole stack again.
	void draw() override;
	void releaseFocus() override;
	// Closes on kCloseCmd; other codes are ignored.
	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;

	// open(), the GUI loop until the dialog is closed, then the result.
	virtual int runModal();
	// Result 0, visible, pushed on the GUI stack; the newest widget that wants the focus
	// gets it.
	virtual void open();
	// Hidden and popped; the widget under the pointer is left, the focus released.
	virtual void close();
	virtual void drawDialog();

	// Events from the GUI loop.
	virtual void handleIdleTick();
	virtual void handleMouseDown(int x, int y, int button, int clickCount);
	virtual void handleMouseUp(int x, int y, int button, int clickCount);
	virtual void handleMouseWheel(int x, int y, int direction);
	virtual void handleKeyDown(uint16 ascii, int keycode, int modifiers);
	virtual void handleKeyUp(uint16 ascii, int keycode, int modifiers);
	virtual void handleMouseMoved(int x, int y, int button);
	virtual void handleScreenChanged();

	int getResult() const { return _result; }
	void setResult(int result) { _result = result; }

	// The widget at a dialog-relative point, or null.
	Widget *findWidget(int x, int y);

	// Standard widgets, linked into boss (this dialog or a container widget) and owned by
	// it. size 2 (kBigWidgetSize) gives the big variant.
	ButtonWidget *addButton(GuiObject *boss, int x, int y, const Common::String &label, uint32 cmd, char hotkey, int size);
	CheckboxWidget *addCheckbox(GuiObject *boss, int x, int y, const Common::String &label, uint32 cmd, char hotkey, int size);
	SliderWidget *addSlider(GuiObject *boss, int x, int y, uint32 cmd, int size);
	// A pop-up one font height + 2 high; labelWidth 0 sizes the label to its text.
	PopUpWidget *addPopUp(GuiObject *boss, int x, int y, int w, const Common::String &label, uint labelWidth, int size);

protected:
	Widget *_mouseWidget;   // under the pointer
	Widget *_focusedWidget; // gets keys and idle ticks
	Widget *_dragWidget;    // took the last button press, until the release
	bool _visible;
	int _result;

	// Gives the focus to w after taking it from the widget that had it.
	void setFocusWidget(Widget *w);
};

} // End of namespace GUI

#endif
