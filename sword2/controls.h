// Broken Sword 2: the control panel: its font, the modal dialog with its widgets drawn from
// the game's own graphics, and the dialogs: the questions, options, save and restore.
#ifndef SWORD2_CONTROLS_H
#define SWORD2_CONTROLS_H

#include "common/rect.h"
#include "common/types.h"
#include "sword2/screen.h"

namespace Sword2 {

// Declares the panel font, the widgets and the modal dialogs built from them. A widget keeps a
// pointer to its parent dialog, and a dialog keeps a fixed array of widgets. The modal loop hands
// input and ticks to the widgets through virtual handlers, which are empty in Widget, so a kind of
// widget overrides just those it reacts to. A dialog's onAction() receives the widget concerned
// and a number. MiniDialog is the base of the three questions, and SaveRestoreDialog serves both
// saving and restoring, told apart by its mode.
class Sword2Engine;
class Dialog;
struct PendingKey;

// The control-panel font: glyphs for the characters 32 to 255, frames of a font resource.
class PanelFont {
public:
	PanelFont(Sword2Engine *vm, uint32 fontId);
	~PanelFont();

	// Line (textId & 0xFFFF) of text (textId >> 16) without its number, cut to size - 1.
	void fetchText(uint32 textId, char *buf, size_t size);
	int getCharWidth(uint8 c) const;
	int getCharHeight(uint8 c) const;
	int getTextWidth(const char *text) const;
	int getTextWidth(uint32 textId);
	// alignment: 0 left, 1 right (x is the right end), 2 centred.
	void drawText(const char *text, int x, int y, int alignment = 0);
	void drawText(uint32 textId, int x, int y, int alignment = 0);

	// Names for the alignment values of drawText(), whose default 0 is kAlignLeft.
	enum { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2 };
	uint32 fontId() const { return _fontId; }

private:
	struct Glyph {
		byte *data;
		int32 width, height;
	};
	Sword2Engine *_vm;
	// 224 is 255 - 32 + 1, one entry for each character the font covers. Codes below 32 have none.
	Glyph _glyphs[224];
	uint32 _fontId;
};

// A control with several looks: the state is an index into the sprites, and the hit rectangle is
// kept apart from the images. Coordinates and images belong to the derived kinds and the dialogs
// to set.
class Widget {
public:
	Widget(Dialog *parent, int states);
	// Virtual, so that deleting a button or slider through a Widget pointer runs its own
	// destructor too.
	virtual ~Widget();

	void createSurfaceImage(int state, uint32 res, int x, int y, uint32 frame);
	void createSurfaceImages(uint32 res, int x, int y);
	void linkSurfaceImage(Widget *from, int state, int x, int y);
	void linkSurfaceImages(Widget *from, int x, int y);
	void setHitRect(int x, int y, int width, int height);
	bool isHit(int16 x, int16 y) const;
	void setState(int state);
	int getState() const { return _state; }
	const Common::Rect &hitRect() const { return _hitRect; }
	// The index is not checked: state must lie between 0 and _numStates - 1.
	SpriteInfo *sprite(int state) { return &_sprites[state]; }

	// C++ takes a default argument from the static type of the call, so the overrides in Slider
	// and Slot repeat the same nullptr. Keep them equal.
	virtual void paint(Common::Rect *clip = nullptr);
	virtual void onMouseEnter() {}
	virtual void onMouseExit() {}
	virtual void onMouseMove(int, int) {}
	virtual void onMouseDown(int, int) {}
	virtual void onMouseUp(int, int) {}
	virtual void onWheelUp(int, int) {}
	virtual void onWheelDown(int, int) {}
	virtual void onKey(const PendingKey *) {}
	virtual void onTick() {}
	virtual void releaseMouse(int, int) {}

protected:
	struct Surface {
		byte *surface;
		bool owned;
	};
	Sword2Engine *_vm;
	Dialog *_parent;
	SpriteInfo *_sprites;
	Surface *_surfaces;
	int _numStates;
	int _state;
	Common::Rect _hitRect;
};

class Dialog {
public:
	// Size of the fixed _widgets array. SaveRestoreDialog alone has members for 1 + 8 + 4 + 2 = 15
	// widgets, so raise this before giving a dialog more than 25.
	enum { kMaxWidgets = 25 };

	explicit Dialog(Sword2Engine *vm);
	virtual ~Dialog();

	void registerWidget(Widget *widget);
	virtual void paint();
	virtual void setResult(int32 result);
	virtual int32 runModal();
	// One turn of the modal loop: menus, display, input to the widgets, their ticks, 20 ms.
	void runPass();
	virtual void onAction(Widget *, int32 = 0) {}

	Sword2Engine *engine() const { return _vm; }
	int32 widgetCount() const { return _numWidgets; }
	// Valid for i from 0 to widgetCount() - 1; nothing is checked here.
	Widget *widget(int i) const { return _widgets[i]; }
	bool isFinished() const { return _finish; }

protected:
	int32 _numWidgets;
	Widget *_widgets[kMaxWidgets];
	bool _finish;
	int32 _result;
	Sword2Engine *_vm;
	int _oldX, _oldY; // the pointer at the last turn
};

// A press shows state 1 and leaving the button shows state 0 again, so a press dragged off the
// button does not stay drawn as pressed.
class Button : public Widget {
public:
	Button(Dialog *parent, int x, int y, int w, int h) : Widget(parent, 2) { setHitRect(x, y, w, h); }
	void onMouseExit() override { setState(0); }
	void onMouseDown(int, int) override { setState(1); }
	void onMouseUp(int, int) override;
};

// Its onMouseUp() merely puts the state back to 0, so the work of a press has to be done in
// onMouseDown() and onTick(), not on release as a Button can do it.
class ScrollButton : public Widget {
public:
	ScrollButton(Dialog *parent, int x, int y, int w, int h) : Widget(parent, 2), _holdCounter(0) {
		setHitRect(x, y, w, h);
	}
	void onMouseExit() override { setState(0); }
	void onMouseDown(int, int) override;
	void onMouseUp(int, int) override { setState(0); }
	void onTick() override;

private:
	int32 _holdCounter;
};

class Switch : public Widget {
public:
	Switch(Dialog *parent, int x, int y, int w, int h)
	    : Widget(parent, 2), _holding(false), _value(false), _upState(0), _downState(1) {
		setHitRect(x, y, w, h);
	}
	// Exchanges the images used for up and down by assigning fixed numbers, so a second call does
	// not swap them back. Neither the value nor the state now shown changes.
	void reverseStates() {
		_upState = 1;
		_downState = 0;
	}
	void setValue(bool value);
	bool getValue() const { return _value; }
	void onMouseExit() override;
	void onMouseDown(int, int) override;
	void onMouseUp(int, int) override;

private:
	bool _holding, _value;
	int32 _upState, _downState;
};

class Slider : public Widget {
public:
	enum { kKnobWidth = 38 };
	// The background is another widget, held in _background; base may be left out and is then
	// null.
	Slider(Dialog *parent, Widget *background, int max, int x, int y, int w, int h, int step, Widget *base = nullptr);
	void paint(Common::Rect *clip = nullptr) override;
	void onMouseMove(int x, int y) override;
	void onMouseDown(int x, int y) override;
	void onTick() override;
	// Slider has no onMouseUp() of its own, so this handler, empty in the other widgets, is where
	// a release ends the drag.
	void releaseMouse(int, int) override { _dragging = false; }
	void setValue(int value);
	int getValue() const { return _value; }
	int posForValue(int value) const;
	int valueForPos(int pos) const;

private:
	void moveKnob(int pos);

	Widget *_background;
	bool _dragging;
	int32 _value, _targetValue, _maxValue, _valueStep, _dragOffset;
};

class Slot : public Widget {
public:
	Slot(Dialog *parent, int x, int y, int w, int h);
	void setMode(int mode) { _mode = mode; }
	void setY(int y);
	// The row's position is read from the sprite of state 0, so setY() has to keep that sprite up
	// to date.
	int getY() const { return _sprites[0].y; }
	void setText(PanelFont *font, int slot, const char *text);
	// Points into the slot itself: the text lasts as long as the slot and changes when _text does.
	const char *getText() const { return _text; }
	void setEditable(bool editable);
	bool isEditable() const { return _editing; }
	void setClickable(bool clickable) { _clickable = clickable; }
	void paint(Common::Rect *clip = nullptr) override;
	void onMouseDown(int x, int y) override;
	void onWheelUp(int x, int y) override;
	void onWheelDown(int x, int y) override;
	void onKey(const PendingKey *key) override;
	void onTick() override;

	// Room for 63 characters and the terminator. The edit buffer of SaveRestoreDialog has the same
	// size, so a text that fits one fits the other.
	enum { kTextSize = 64 };

private:
	int _mode;
	PanelFont *_font;
	char _text[kTextSize];
	bool _clickable;
	bool _editing;
};

// A question with a header and two buttons.
class MiniDialog : public Dialog {
public:
	MiniDialog(Sword2Engine *vm, uint32 headerText, uint32 okText, uint32 cancelText);
	~MiniDialog() override;
	void paint() override;
	void onAction(Widget *widget, int32 result = 0) override;

protected:
	uint32 _headerText, _okText, _cancelText;
	PanelFont *_font;
	Widget *_panel;
	Button *_okButton, *_cancelButton;
};

// The start-up question: 1 start, 0 when a game was restored or the program quits.
class StartDialog : public MiniDialog {
public:
	explicit StartDialog(Sword2Engine *vm);
	int32 runModal() override;
};

// Takes painting and button handling from MiniDialog and replaces runModal() alone.
class RestartDialog : public MiniDialog {
public:
	explicit RestartDialog(Sword2Engine *vm);
	int32 runModal() override;
};

class QuitDialog : public MiniDialog {
public:
	explicit QuitDialog(Sword2Engine *vm);
	int32 runModal() override;
};

// The switches, sliders and buttons are public members, so code outside the class can reach them
// directly.
class OptionsDialog : public Dialog {
public:
	explicit OptionsDialog(Sword2Engine *vm);
	~OptionsDialog() override;
	void paint() override;
	void onAction(Widget *widget, int32 result = 0) override;

	Switch *_objectLabelsSwitch, *_subtitlesSwitch, *_reverseStereoSwitch, *_musicSwitch, *_speechSwitch, *_fxSwitch;
	Slider *_musicSlider, *_speechSlider, *_fxSlider, *_gfxSlider;
	Widget *_panel, *_gfxPreview;
	Button *_okButton, *_cancelButton;

private:
	PanelFont *_font;
};

class SaveRestoreDialog : public Dialog {
public:
	// The list shows 8 rows of 100 slots, so 100 - 8 = 92 is the highest first slot that still
	// fills all rows.
	enum { kSaveMode = 0, kRestoreMode = 1, kSlotsShown = 8, kSlots = 100 };

	SaveRestoreDialog(Sword2Engine *vm, int mode);
	~SaveRestoreDialog() override;
	void updateSlots();
	void drawEditBuffer(Slot *slot);
	void onAction(Widget *widget, int32 result = 0) override;
	void paint() override;
	void setResult(int32 result) override;
	int32 runModal() override;

	// The first save slot the list shows, kept from one dialog to the next.
	static int32 _firstSlotShown;

	int32 selectedSlot() const { return _selectedSlot; }
	const char *editBuffer() const { return _editBuffer; }
	// Here i is a row of the list, 0 to 7, not the number of a save slot.
	Slot *slotRow(int i) const { return _slotButton[i]; }
	Widget *confirmButton() const { return _okButton; }
	Widget *cancelButton() const { return _cancelButton; }
	// The index follows the order noted at _scroll, so 0 and 3 are the two zap buttons.
	Widget *scrollButton(int i) const { return _scroll[i]; }

private:
	int _mode;
	int32 _selectedSlot;
	char _editBuffer[Slot::kTextSize];
	int32 _editPos, _firstPos;
	int32 _cursorTick;
	PanelFont *_font, *_highlightFont;
	Widget *_panel;
	Slot *_slotButton[kSlotsShown];
	ScrollButton *_scroll[4]; // zap up, up, down, zap down
	Button *_okButton, *_cancelButton;
};

// Adds nothing but the mode, as RestoreDialog does, so callers need not pass it.
class SaveDialog : public SaveRestoreDialog {
public:
	explicit SaveDialog(Sword2Engine *vm) : SaveRestoreDialog(vm, kSaveMode) {}
};

class RestoreDialog : public SaveRestoreDialog {
public:
	explicit RestoreDialog(Sword2Engine *vm) : SaveRestoreDialog(vm, kRestoreMode) {}
};

} // End of namespace Sword2

#endif
