// A framed one-line text field.
#ifndef GUI_EDITTEXTWIDGET_H
#define GUI_EDITTEXTWIDGET_H

#include "gui/editable.h"

namespace GUI {

// Edited while it has the focus. Return keeps the text and gives the focus up; Escape
// brings back the text it had when editing started.
class EditTextWidget : public EditableWidget {
public:
	// Placed at y - 1 with height h + 2.
	EditTextWidget(GuiObject *boss, int x, int y, int w, int h, const Common::String &text,
	               int ws = kNormalWidgetSize);

	// Also the text Escape goes back to.
	void setEditString(const Common::String &str) override;

	void handleMouseDown(int x, int y, int button, int clickCount) override;
	bool wantsFocus() override { return true; }
	void drawWidget(bool hilite) override;

	void startEditMode() override {}
	void endEditMode() override;
	void abortEditMode() override;
	Common::Rect getEditRect() const override;

	void onFocusGained() override {}
	void onFocusLost() override;

protected:
	Common::String _backupString;
};

} // End of namespace GUI

#endif
