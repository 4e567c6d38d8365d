// A scrolling list of strings with selection, type-ahead and in-place editing.
#ifndef GUI_LISTWIDGET_H
#define GUI_LISTWIDGET_H

#include "common/str.h"
#include "gui/editable.h"

namespace GUI {

class ScrollBarWidget;

enum {
	kListNumberingOff = -1,
	kListNumberingZero = 0,
	kListNumberingOne = 1
};

enum : uint32 {
	kListItemDoubleClickedCmd = fourCC("LIdb"), // data: the selected index
	kListItemActivatedCmd = fourCC("LIac"),     // Return on an entry, or an edit ended
	kListSelectionChangedCmd = fourCC("Lsch")   // data: the new selection, -1 for none
};

// Tells its boss what happens through the three commands above. Keeps a scroll bar of
// its own in the boss's chain, at its right.
class ListWidget : public EditableWidget, public CommandSender {
public:
	ListWidget(GuiObject *boss, int x, int y, int w, int h, int ws = kNormalWidgetSize);
	~ListWidget() override;

	// Nothing selected afterwards, no edit going on; no redraw.
	void setList(const Common::StringList &list);
	const Common::StringList &getList() const { return _list; }
	// item: -1 .. number of entries - 1.
	void setSelected(int item);
	int getSelected() const { return _selectedItem; }
	// The selected entry's text; empty for none.
	Common::String getSelectedString() const;
	void scrollTo(int item);
	int getCurrentPos() const { return _currentPos; }
	int getEntriesPerPage() const { return _entriesPerPage; }
	void setNumberingMode(int numberingMode) { _numberingMode = numberingMode; }
	void setEditable(bool editable) { _editable = editable; }
	bool isEditing() const { return _editMode; }
	ScrollBarWidget *getScrollBar() const { return _scrollBar; }

	void scrollBarRecalc();
	void scrollToCurrent();
	// The entry index at a widget-relative point; may be past the last entry.
	int findItem(int x, int y) const;

	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleMouseWheel(int x, int y, int direction) override;
	bool handleKeyDown(uint16 ascii, int keycode, int modifiers) override;
	bool handleKeyUp(uint16 ascii, int keycode, int modifiers) override;
	void handleIdleTick() override;
	bool wantsFocus() override { return true; }
	void drawWidget(bool hilite) override;
	void onFocusLost() override;

	void startEditMode() override;
	// Stores the edit into the selected entry and activates it.
	void endEditMode() override;
	// Drops the edit; the entry keeps its text.
	void abortEditMode() override;
	Common::Rect getEditRect() const override;

protected:
	Common::StringList _list;
	bool _editable;
	bool _editMode;
	int _numberingMode;
	int _currentPos;
	int _entriesPerPage;
	int _selectedItem;
	ScrollBarWidget *_scrollBar;
	int _currentKeyDown;
	Common::String _quickSelectStr;
	uint32 _quickSelectTime;

	int lineHeight() const;
	void setTextInput(bool on);
	void quickSelect(char c);
};

} // End of namespace GUI

#endif
