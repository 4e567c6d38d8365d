// The base of the controls that edit one line of text with a blinking caret.
#ifndef GUI_EDITABLE_H
#define GUI_EDITABLE_H

#include "common/rect.h"
#include "common/str.h"
#include "gui/widget.h"

namespace GUI {

// Owns the text, the caret and the horizontal scroll offset, and handles the editing
// keys. The text is a growing string: a line of any length can be edited.
class EditableWidget : public Widget {
public:
	EditableWidget(GuiObject *boss, int x, int y, int w, int h);
	~EditableWidget() override;

	// The caret goes to the end, and the text scrolls so that its end shows.
	virtual void setEditString(const Common::String &str);
	virtual const Common::String &getEditString() const { return _editString; }

	virtual void startEditMode() = 0;
	virtual void endEditMode() = 0;
	virtual void abortEditMode() = 0;

	// The text area, relative to the widget.
	virtual Common::Rect getEditRect() const = 0;
	// Pixels from the text area's left edge to the caret.
	virtual int getCaretOffset() const;
	// Inserts c at pos when it is printable; false when refused.
	virtual bool tryInsertChar(char c, int pos);

	bool handleKeyDown(uint16 ascii, int keycode, int modifiers) override;
	// Blinks the caret every 300 ms.
	void handleIdleTick() override;

	int getCaretPos() const { return _caretPos; }
	int getEditScrollOffset() const { return _editScrollOffset; }
	bool isCaretVisible() const { return _caretVisible; }

protected:
	Common::String _editString;
	bool _caretVisible;
	uint32 _caretTime;
	int _caretPos;
	bool _caretInverse; // drawn in the background colour, erased in the highlight colour
	int _editScrollOffset;

	// True when the text had to scroll.
	bool setCaretPos(int newPos);
	// Keeps the caret inside the text area; true when the offset moved to reach it.
	bool adjustOffset();
	void drawCaret(bool erase);
	int editRectWidth() const;
};

} // End of namespace GUI

#endif
