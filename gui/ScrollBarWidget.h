// The vertical scroll bar beside lists and the console.
#ifndef GUI_SCROLLBARWIDGET_H
#define GUI_SCROLLBARWIDGET_H

#include "gui/widget.h"

namespace GUI {

enum : uint32 {
	kSetPositionCmd = fourCC("SETP") // data: the new first visible entry
};

// Arrows at both ends, page areas and a draggable thumb over a model of _numEntries
// entries, _entriesPerPage of them visible from _currentPos on. The owner sets the model
// and calls recalc(); each change the user makes is sent as kSetPositionCmd.
class ScrollBarWidget : public Widget, public CommandSender {
public:
	ScrollBarWidget(GuiObject *boss, int x, int y, int w, int h);

	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleMouseWheel(int x, int y, int direction) override;
	void handleMouseMoved(int x, int y, int button) override;
	void handleMouseEntered(int button) override;
	void handleMouseLeft(int button) override;
	// No auto-repeat: an arrow moves one entry per press.
	void handleIdleTick() override {}

	// The thumb's size and place from the model; no redraw.
	void recalc();

	void drawWidget(bool hilite) override;

	enum Part {
		kNoPart = 0,
		kUpArrowPart = 1,
		kDownArrowPart = 2,
		kSliderPart = 3,
		kPageUpPart = 4,
		kPageDownPart = 5
	};

protected:
	int _part;          // under the pointer
	int _sliderHeight;  // thumb, in pixels from the bar's top
	int _sliderPos;
	int _draggingPart;  // pressed with the button still down
	int _sliderDeltaMouseDownPos;

public:
	int _numEntries;
	int _entriesPerPage;
	int _currentPos;

	int part() const { return _part; }
	int draggingPart() const { return _draggingPart; }
	int sliderPos() const { return _sliderPos; }
	int sliderHeight() const { return _sliderHeight; }

protected:
	bool isScrollable() const { return _numEntries > _entriesPerPage; }
	// Clamps _currentPos to the model; when it ends up other than oldPos, recalculates,
	// redraws and reports the new position.
	void checkBounds(int oldPos);
	int partAt(int y) const;
};

} // End of namespace GUI

#endif
