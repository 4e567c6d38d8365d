// A labelled choice box and the menu it opens.
#ifndef GUI_POPUPWIDGET_H
#define GUI_POPUPWIDGET_H

#include "common/array.h"
#include "gui/dialog.h"
#include "gui/widget.h"

namespace GUI {

enum : uint32 {
	kPopUpItemSelectedCmd = fourCC("POPs") // data: the picked entry's tag
};

// A label, then a framed field with the selected entry and a pair of arrows. A click
// opens a menu of all entries; picking another entry sends kPopUpItemSelectedCmd.
class PopUpWidget : public Widget, public CommandSender {
	friend class PopUpDialog;

public:
	struct Entry {
		Common::String name; // empty: a separator line
		uint32 tag;
	};

	// Placed at y - 1 with height h + 2. labelWidth 0 with a label: the label's width.
	PopUpWidget(GuiObject *boss, int x, int y, int w, int h, const Common::String &label, uint labelWidth = 0,
	            int ws = kNormalWidgetSize);

	void handleMouseDown(int x, int y, int button, int clickCount) override;

	void appendEntry(const Common::String &entry, uint32 tag = (uint32)-1);
	void clearEntries();
	int numEntries() const { return _entries.size(); }

	// These select without redrawing and send nothing. An index outside the entries
	// selects nothing; an unknown tag changes nothing.
	void setSelected(int item);
	void setSelectedTag(uint32 tag);
	int getSelected() const { return _selectedItem; }
	// (uint32)-1 when nothing is selected.
	uint32 getSelectedTag() const { return _selectedItem >= 0 ? _entries[_selectedItem].tag : (uint32)-1; }
	Common::String getSelectedString() const {
		return _selectedItem >= 0 ? _entries[_selectedItem].name : Common::String();
	}

	void drawWidget(bool hilite) override;

protected:
	Common::Array<Entry> _entries;
	int _selectedItem;
	Common::String _label;
	int _labelWidth;
};

// The menu of a pop-up, in one column or, when one would not fit the overlay, two; its
// result is the chosen entry, -1 after Escape.
class PopUpDialog : public Dialog {
public:
	// clickX, clickY: the opening press in overlay coordinates.
	PopUpDialog(PopUpWidget *boss, int clickX, int clickY);

	void drawDialog() override;

	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleMouseWheel(int x, int y, int direction) override;
	void handleKeyDown(uint16 ascii, int keycode, int modifiers) override;
	void handleMouseMoved(int x, int y, int button) override;

	int getSelection() const { return _selection; }
	bool isTwoColumns() const { return _twoColumns; }
	int entriesPerColumn() const { return _entriesPerColumn; }
	// The entry at a menu-relative point, -1 for none.
	int findItem(int x, int y) const;

protected:
	PopUpWidget *_popUpBoss;
	int _clickX, _clickY; // the opening press relative to the menu; -1 once used
	int _selection;
	uint32 _openTime;     // (uint32)-1 once used
	bool _twoColumns;
	int _entriesPerColumn;

	void drawMenuEntry(int entry, bool hilite);
	void setSelection(int item);
	bool isSeparator(int item) const;
	void moveUp();
	void moveDown();
};

} // End of namespace GUI

#endif
