// Broken Sword 2: the control panel's toolkit: the panel font, the modal dialog loop and its
// buttons, scroll buttons, switches and sliders made from frames of the game's animations.
#include "sword2/controls.h"

#include "common/endian.h"
#include "common/system.h"
#include "common/util.h"
#include "sword2/defs.h"
#include "sword2/mouse.h"
#include "sword2/protocol.h"
#include "sword2/resman.h"
#include "sword2/sword2.h"

#include <cstdlib>
#include <cstring>

namespace Sword2 {

namespace {

// A frame of an open animation as a sprite: its header, pixels and how many bytes follow.
bool frameSprite(Sword2Engine *vm, byte *anim, uint32 res, uint32 frame, SpriteInfo &s, bool &mirrored, uint8 &comp) {
	AnimationHeader head;
	head.read(vm->fetchAnimHeader(anim));
	// A frame past the end is refused before its table entry is read, and the sprite is left
	// untouched.
	if (frame >= head.noAnimFrames)
		return false;
	FrameTableEntry entry;
	entry.read(vm->fetchFrameEntry(anim, (uint16)frame));
	FrameHeader fh;
	byte *fhp = vm->fetchFrameHeader(anim, (uint16)frame);
	fh.read(fhp);
	const uint32 size = vm->_resman->fetchLen(res);
	// The pixels start right behind the frame header. If that place lies past the end of the
	// resource the length becomes 0 instead of wrapping round.
	const uint32 at = (uint32)(fhp - anim) + FrameHeader::kSize;
	s.w = fh.width;
	s.h = fh.height;
	// Points into the open resource, so it must not be used after the caller closes it.
	s.data = anim + at;
	s.dataLength = size > at ? size - at : 0;
	s.blend = head.blend;
	mirrored = (entry.frameType & kFrameFlipped) != 0;
	comp = head.runTimeComp;
	return true;
}

} // End of anonymous namespace

// ---- font ----

PanelFont::PanelFont(Sword2Engine *vm, uint32 fontId) : _vm(vm), _fontId(fontId) {
	// Zeroed glyphs have no pixels and no width, so characters that the font lacks are simply not
	// drawn.
	memset(_glyphs, 0, sizeof(_glyphs));
	ResourceManager *resman = vm->_resman;
	if (!resman->resourceExists(fontId))
		return;
	byte *font = resman->openResource(fontId);
	if (resman->fetchType(font) == ANIMATION_FILE) {
		// The 224 frames stand for the characters 32 to 255 in order, so the letter A, code 65, is
		// frame 33. A font with fewer frames ends the loop early.
		for (uint32 i = 0; i < 224; i++) {
			SpriteInfo s;
			memset(&s, 0, sizeof(s));
			bool mirrored;
			uint8 comp;
			if (!frameSprite(vm, font, fontId, i, s, mirrored, comp))
				break;
			s.type = kSpriteTrans | kSpriteNoCompression;
			byte *surface = nullptr;
			// Each glyph gets a surface of its own, which is why the font resource can be closed
			// after the loop.
			if (vm->_screen->createSurface(&s, &surface) == 0 && surface) {
				_glyphs[i].data = surface;
				_glyphs[i].width = s.w;
				_glyphs[i].height = s.h;
			}
		}
	}
	resman->closeResource(fontId);
}

PanelFont::~PanelFont() {
	for (Glyph &g : _glyphs)
		if (g.data)
			_vm->_screen->deleteSurface(g.data);
}

void PanelFont::fetchText(uint32 textId, char *buf, size_t size) {
	buf[0] = 0;
	const uint32 res = textId >> 16;
	if (!size || !_vm->_resman->resourceExists(res))
		return;
	byte *text = _vm->_resman->openResource(res);
	if (_vm->_resman->fetchType(text) == TEXT_FILE) {
		// The caller's buffer bounds the copy.
		const char *line = (const char *)_vm->fetchTextLine(text, textId & 0xFFFF) + 2;
		strncpy(buf, line, size - 1);
		// strncpy writes no end mark when the line fills the buffer, so it is set by hand.
		buf[size - 1] = 0;
	}
	_vm->_resman->closeResource(res);
}

int PanelFont::getCharWidth(uint8 c) const {
	return c < 32 ? 0 : _glyphs[c - 32].width;
}

int PanelFont::getCharHeight(uint8 c) const {
	return c < 32 ? 0 : _glyphs[c - 32].height;
}

// Neighbouring characters overlap by two pixels, so widths of 10 and 12 add up to 8 + 10 = 18.
// drawText advances by the same amounts, and the two must stay in step for right and centred text
// to fit.
int PanelFont::getTextWidth(const char *text) const {
	int w = 0;
	for (const byte *p = (const byte *)text; *p; p++)
		if (*p >= 32)
			w += getCharWidth(*p) - 2;
	return w;
}

int PanelFont::getTextWidth(uint32 textId) {
	// Longer lines are cut to 255 characters, here and in drawText alike.
	char text[256];
	fetchText(textId, text, sizeof(text));
	return getTextWidth(text);
}

// x is the left edge, the right edge or the middle of the text, depending on the alignment.
void PanelFont::drawText(const char *text, int x, int y, int alignment) {
	if (alignment == kAlignRight)
		x -= getTextWidth(text);
	else if (alignment == kAlignCentre)
		x -= getTextWidth(text) / 2;
	for (const byte *p = (const byte *)text; *p; p++) {
		if (*p < 32)
			continue;
		const Glyph &g = _glyphs[*p - 32];
		if (g.data) {
			SpriteInfo s;
			memset(&s, 0, sizeof(s));
			s.x = (int16)x;
			s.y = (int16)y;
			s.w = (uint16)g.width;
			s.h = (uint16)g.height;
			_vm->_screen->drawSurface(&s, g.data, nullptr);
		}
		x += g.width - 2;
	}
}

void PanelFont::drawText(uint32 textId, int x, int y, int alignment) {
	char text[256];
	fetchText(textId, text, sizeof(text));
	drawText(text, x, y, alignment);
}

// ---- widgets ----

Widget::Widget(Dialog *parent, int states)
    : _vm(parent->engine()), _parent(parent), _numStates(states), _state(0), _hitRect(-1, -1, -1, -1) {
	// One sprite and one surface for each state. Zeroed entries mean that a state has no picture
	// yet, and paint skips such a state.
	_sprites = (SpriteInfo *)calloc(states, sizeof(SpriteInfo));
	_surfaces = (Surface *)calloc(states, sizeof(Surface));
}

Widget::~Widget() {
	// Only surfaces made by this widget are deleted. Linked ones belong to the widget they were
	// taken from.
	for (int i = 0; i < _numStates; i++)
		if (_surfaces[i].owned && _surfaces[i].surface)
			_vm->_screen->deleteSurface(_surfaces[i].surface);
	free(_sprites);
	free(_surfaces);
}

void Widget::createSurfaceImage(int state, uint32 res, int x, int y, uint32 frame) {
	SpriteInfo &s = _sprites[state];
	memset(&s, 0, sizeof(s));
	s.x = (int16)x;
	s.y = (int16)y;
	ResourceManager *resman = _vm->_resman;
	if (!resman->resourceExists(res)) {
		warning("Control panel image %u does not exist", res);
		return;
	}
	byte *anim = resman->openResource(res);
	bool mirrored = false;
	uint8 comp = 0;
	if (resman->fetchType(anim) == ANIMATION_FILE && frameSprite(_vm, anim, res, frame, s, mirrored, comp)) {
		// A runTimeComp of 0 means raw pixels, and any other value is handled as run-length data.
		s.type = kSpriteTrans | (mirrored ? kSpriteFlip : 0) | (comp == 0 ? kSpriteNoCompression : kSpriteRle256);
		byte *surface = nullptr;
		if (_vm->_screen->createSurface(&s, &surface) == 0) {
			_surfaces[state].surface = surface;
			_surfaces[state].owned = true;
		}
	} else {
		warning("Control panel image %u has no frame %u", res, frame);
	}
	s.data = nullptr; // the surface holds the pixels; the resource may go
	s.dataLength = 0;
	resman->closeResource(res);
}

// State number i shows frame number i, so the animation needs at least as many frames as the
// widget has states.
void Widget::createSurfaceImages(uint32 res, int x, int y) {
	for (int i = 0; i < _numStates; i++)
		createSurfaceImage(i, res, x, y, (uint32)i);
}

// Shares the pixels of another widget but keeps its own position, so several controls can use one
// picture. The other widget must stay alive as long as this one is painted.
void Widget::linkSurfaceImage(Widget *from, int state, int x, int y) {
	_sprites[state] = from->_sprites[state];
	_sprites[state].x = (int16)x;
	_sprites[state].y = (int16)y;
	_surfaces[state].surface = from->_surfaces[state].surface;
	_surfaces[state].owned = false;
}

void Widget::linkSurfaceImages(Widget *from, int x, int y) {
	for (int i = 0; i < _numStates && i < from->_numStates; i++)
		linkSurfaceImage(from, i, x, y);
}

// The right and bottom edges are outside the area: x 100 with width 20 covers 100 to 119.
void Widget::setHitRect(int x, int y, int width, int height) {
	_hitRect = Common::Rect((int16)x, (int16)y, (int16)(x + width), (int16)(y + height));
}

bool Widget::isHit(int16 x, int16 y) const {
	// A negative left edge, as set by the constructor, marks a widget that cannot be hit.
	return _hitRect.left >= 0 && _hitRect.left <= x && x < _hitRect.right && _hitRect.top <= y && y < _hitRect.bottom;
}

void Widget::setState(int state) {
	// Returning early saves a needless repaint when the state stays the same.
	if (state == _state)
		return;
	_state = state;
	paint();
}

void Widget::paint(Common::Rect *clip) {
	if (_state < 0 || _state >= _numStates || !_surfaces[_state].surface)
		return;
	_vm->_screen->drawSurface(&_sprites[_state], _surfaces[_state].surface, clip);
}

void Button::onMouseUp(int, int) {
	// The button acts on release, and only if it is still shown as pressed.
	if (_state != 0) {
		setState(0);
		_parent->onAction(this);
	}
}

// Acts at once on the press, unlike Button, and then repeats from onTick while it is held.
void ScrollButton::onMouseDown(int, int) {
	setState(1);
	_parent->onAction(this);
	_holdCounter = 0;
}

void ScrollButton::onTick() {
	if (_state == 0)
		return;
	_holdCounter++;
	// The first repeat comes at a count of 20, then 24, 28 and so on. With a delay of 20 ms in
	// each pass of the dialog, that is after about 0.4 seconds and then about every 80 ms.
	if (_holdCounter > 16 && (_holdCounter % 4) == 0)
		_parent->onAction(this);
}

// Changes the switch from the program, without reporting an action to the dialog.
void Switch::setValue(bool value) {
	_value = value;
	setState(value ? _downState : _upState);
}

void Switch::onMouseExit() {
	// Leaving with the button held cancels the click. A switch that is already on is shown down in
	// any case and needs no change.
	if (_holding && !_value)
		setState(_upState);
	_holding = false;
}

void Switch::onMouseDown(int, int) {
	_holding = true;
	setState(_downState);
}

void Switch::onMouseUp(int, int) {
	// Without a press on this same switch the release means nothing, for example when the pointer
	// was dragged onto it.
	if (!_holding)
		return;
	_holding = false;
	_value = !_value;
	setState(_value ? _downState : _upState);
	_parent->onAction(this, _value ? _downState : _upState);
}

Slider::Slider(Dialog *parent, Widget *background, int max, int x, int y, int w, int h, int step, Widget *base)
    : Widget(parent, 1), _background(background), _dragging(false), _value(0), _targetValue(0), _maxValue(max),
      _valueStep(step > 0 ? step : 1), _dragOffset(0) {
	// The knob's position is computed from this rectangle, so it must be set before any value is.
	setHitRect(x, y, w, h);
	if (base)
		linkSurfaceImages(base, x, y);
}

// The knob's left edge can travel the width of the slider less the width of the knob. With 100
// pixels of travel and a maximum of 16, the value 8 lies 50 pixels from the left; valueForPos
// turns this back into 8.
int Slider::posForValue(int value) const {
	const int width = _hitRect.right - _hitRect.left;
	return _hitRect.left + (_maxValue ? value * (width - kKnobWidth) / _maxValue : 0);
}

int Slider::valueForPos(int pos) const {
	const int width = _hitRect.right - _hitRect.left;
	// Without room to move there is only the value 0, and the division below would have no valid
	// divisor.
	if (width <= kKnobWidth)
		return 0;
	return (int)((double)(pos - _hitRect.left) * _maxValue / (width - kKnobWidth) + 0.5);
}

void Slider::setValue(int value) {
	// Setting the target too keeps onTick from sliding the knob back to an older one. No action is
	// reported.
	_value = _targetValue = CLIP(value, 0, _maxValue);
	_sprites[0].x = (int16)posForValue(_value);
	paint();
}

void Slider::moveKnob(int pos) {
	_sprites[0].x = (int16)pos;
	const int v = valueForPos(pos);
	if (v != _value) {
		_value = v;
		_parent->onAction(this, v);
	}
	paint();
}

// A press beside the knob only moves the target by one step, and onTick then slides the knob
// there. A press on the knob starts a drag.
void Slider::onMouseDown(int x, int) {
	const int knob = _sprites[0].x;
	if (x < knob) {
		_targetValue = MAX(_targetValue - _valueStep, 0);
	} else if (x >= knob + kKnobWidth) {
		_targetValue = MIN(_targetValue + _valueStep, _maxValue);
	} else {
		_dragging = true;
		// Remembers where the knob was gripped, so that it does not jump under the pointer.
		_dragOffset = x - knob;
	}
}

void Slider::onMouseMove(int x, int) {
	if (!_dragging)
		return;
	const int pos = CLIP<int>(x - _dragOffset, _hitRect.left, _hitRect.right - kKnobWidth);
	_sprites[0].x = (int16)pos;
	const int v = valueForPos(pos);
	// The target follows the drag; once it ends, onTick brings the knob to the exact place of the
	// chosen value.
	_targetValue = v;
	if (v != _value) {
		_value = v;
		_parent->onAction(this, v);
	}
	paint();
}

void Slider::onTick() {
	if (_dragging)
		return;
	const int target = posForValue(_targetValue), knob = _sprites[0].x;
	if (knob == target)
		return;
	// Moves at most 4 pixels in a pass and stops exactly on the target. moveKnob reports each new
	// value reached on the way.
	moveKnob(knob < target ? MIN(knob + 4, target) : MAX(knob - 4, target));
}

void Slider::paint(Common::Rect *) {
	Common::Rect r = _hitRect;
	// The background is painted first, limited to the slider's area, to wipe out the knob at its
	// old place.
	if (_background)
		_background->paint(&r);
	Widget::paint(nullptr);
}

// ---- dialog ----

Dialog::Dialog(Sword2Engine *vm) : _numWidgets(0), _finish(false), _result(0), _vm(vm), _oldX(-1), _oldY(-1) {
	memset(_widgets, 0, sizeof(_widgets));
	if (vm->_resman->resourceExists(kControlPanelPalette))
		vm->_screen->setFullPalette(kControlPanelPalette);
	vm->_screen->clearGameArea();
	vm->_screen->updateDisplay(true);
	vm->_mouse->setPointer(kNormalPointer);
}

Dialog::~Dialog() {
	for (int i = 0; i < _numWidgets; i++)
		delete _widgets[i];
	_vm->_screen->clearGameArea();
	_vm->_screen->updateDisplay(true);
}

// The dialog takes ownership and deletes the widget in its destructor. One beyond kMaxWidgets is
// deleted right away, so the caller must not go on using it.
void Dialog::registerWidget(Widget *widget) {
	if (_numWidgets < kMaxWidgets)
		_widgets[_numWidgets++] = widget;
	else
		delete widget;
}

void Dialog::paint() {
	_vm->_screen->clearGameArea();
	for (int i = 0; i < _numWidgets; i++)
		_widgets[i]->paint();
}

// Only marks the dialog as finished. The current pass still runs to its end before runModal
// returns, and a later call replaces the result.
void Dialog::setResult(int32 result) {
	_result = result;
	_finish = true;
}

int32 Dialog::runModal() {
	// The old event mask is kept and put back after the loop, so that the game goes on with the
	// events it had before.
	const uint32 oldMask = _vm->setEventMask(0);
	paint();
	// No widget can be hit at -1, so one that already lies under the pointer gets its onMouseEnter
	// in the first pass.
	_oldX = _oldY = -1;
	while (!_finish)
		runPass();
	_vm->setEventMask(oldMask);
	return _result;
}

void Dialog::runPass() {
	_vm->_mouse->animateMenus();
	_vm->_screen->updateDisplay(false);

	int x, y;
	_vm->_mouse->getPos(x, y);
	// The mouse position does not count the menu bar above the game area, while the widgets'
	// rectangles do.
	y += kMenuDeep;
	// At most one mouse event and one key are handled in each pass, and either may be null.
	PendingMouseEvent *me = _vm->takeMouseEvent();
	PendingKey *key = _vm->takeKey();
	if (key) {
		// Escape ends the dialog with 0 and Enter with 1.
		if (key->keycode == 27)
			setResult(0);
		else if (key->keycode == 13 || key->keycode == 10)
			setResult(1);
	}

	Widget *oldHit = nullptr, *newHit = nullptr;
	for (int i = 0; i < _numWidgets; i++) {
		// Where widgets overlap, the one registered last wins, which is also the one painted on
		// top.
		if (_widgets[i]->isHit((int16)_oldX, (int16)_oldY))
			oldHit = _widgets[i];
		if (_widgets[i]->isHit((int16)x, (int16)y))
			newHit = _widgets[i];
	}
	// The old widget is left before the new one is entered, so a held switch can reset itself
	// first.
	if (oldHit && oldHit != newHit)
		oldHit->onMouseExit();
	if (newHit) {
		if (newHit != oldHit)
			newHit->onMouseEnter();
		if (me) {
			switch (me->buttons) {
			case kButtonLeftDown:
				newHit->onMouseDown(x, y);
				break;
			case kButtonLeftUp:
				newHit->onMouseUp(x, y);
				break;
			case kWheelUp:
				newHit->onWheelUp(x, y);
				break;
			case kWheelDown:
				newHit->onWheelDown(x, y);
				break;
			default:
				break;
			}
		}
	}
	for (int i = 0; i < _numWidgets; i++) {
		// Every widget hears of a release, even when the pointer is elsewhere, and after the
		// widget under the pointer has had its onMouseUp.
		if (me && me->buttons == kButtonLeftUp)
			_widgets[i]->releaseMouse(x, y);
		if (x != _oldX || y != _oldY)
			_widgets[i]->onMouseMove(x, y);
		if (key)
			_widgets[i]->onKey(key);
		_widgets[i]->onTick();
	}
	_oldX = x;
	_oldY = y;
	_vm->_system->delayMillis(20);
	// A request to quit counts as cancelling and overrides a result set earlier in this pass.
	if (_vm->quitRequested())
		setResult(0);
}

} // End of namespace Sword2
