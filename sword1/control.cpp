// Broken Sword 1: the control panel: its panels built from the game's panel resources, buttons
// and knobs, its own 83 ms input loop, the confirmation box and the CD request.
#include "sword1/control.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/system.h"
#include "common/util.h"
#include "sword1/logic.h"
#include "sword1/mouse.h"
#include "sword1/music.h"
#include "sword1/resman.h"
#include "sword1/sound.h"
#include "sword1/sword1.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace Sword1 {

namespace {

const int kPanelWidth = 640;
const int kPanelHeight = 480;
const uint32 kFrameMillis = 83;
const uint32 kKeyReadMillis = 42;

enum : uint32 {
	kFont = 0x04050000,
	kRedFont = 0x04050002,
	kCzechFont = 0x04000005,
	kCzechRedFont = 0x04000006,
	kPanelPalette = 0x04050003,
	kMainPanel = 0x04050004,
	kDeathPanel = 0x0405001B,
	kSavePanel = 0x04050012,
	kVolumePanel = 0x0405000F,
	kConfirmPanel = 0x0405000E,
	kTextButton = 0x0405000A,
	kButton = 0x04050001,
	kSlotButtons = 0x04050013, // four, taking turns
	kScrollButtons = 0x04050017, // four
	kVolumeKnob = 0x04050011,
	kVolumeLights = 0x04050010
};

// Panel texts.
enum {
	kTextInsertCd = 1,
	kTextPressKey = 2,
	kTextWrongCd = 3,
	kTextSave = 4,
	kTextRestore = 5,
	kTextRestart = 6,
	kTextStart = 7,
	kTextQuit = 8,
	kTextVolume = 10,
	kTextText = 11,
	kTextDone = 12,
	kTextOk = 13,
	kTextCancel = 14,
	kTextMusic = 15,
	kTextSpeech = 16,
	kTextFx = 17,
	kTextTheEnd = 18
};

// Button ids.
enum {
	kButtonDone = 1,
	kButtonVolumeDone = 2,
	kButtonSave = 3,
	kButtonRestore = 4,
	kButtonRestart = 5,
	kButtonQuit = 6,
	kButtonVolume = 8,
	kButtonSubtitles = 9,
	kButtonScrollUpFast = 11,
	kButtonScrollUp = 12,
	kButtonScrollDown = 13,
	kButtonScrollDownFast = 14,
	kButtonSlot1 = 15,
	kButtonSlot8 = 22,
	kButtonSaveOk = 23,
	kButtonSaveCancel = 24
};

// Pointer button bits of one frame.
enum {
	kLeftDown = 2,
	kLeftUp = 4,
	kWheelUp = 32,
	kWheelDown = 64
};

enum { kEnter = 1, kEscape = 2 };

// {x, y, resource low 16 bits (in 0405xxxx), id, key flag}
const uint16 kDeathButtons[3][5] = {{250, 264, 1, kButtonRestore, 0}, {250, 300, 1, kButtonRestart, kEnter},
                                    {250, 336, 1, kButtonQuit, kEscape}};
const uint16 kMainButtons[7][5] = {{145, 228, 1, kButtonSave, 0},      {145, 264, 1, kButtonRestore, 0},
                                   {145, 300, 1, kButtonRestart, 0},   {145, 336, 1, kButtonQuit, kEscape},
                                   {475, 228, 1, kButtonVolume, 0},    {475, 264, 0x0A, kButtonSubtitles, 0},
                                   {475, 372, 1, kButtonDone, kEnter}};
const uint16 kSaveButtons[14][5] = {
	{114, 72, 0x13, 15, 0},       {114, 108, 0x14, 16, 0},       {114, 144, 0x15, 17, 0},
	{114, 180, 0x16, 18, 0},      {114, 216, 0x13, 19, 0},       {114, 252, 0x14, 20, 0},
	{114, 288, 0x15, 21, 0},      {114, 324, 0x16, 22, 0},       {516, 65, 0x17, kButtonScrollUpFast, 0},
	{516, 85, 0x18, kButtonScrollUp, 0}, {516, 329, 0x19, kButtonScrollDown, 0}, {516, 350, 0x1A, kButtonScrollDownFast, 0},
	{125, 378, 1, kButtonSaveOk, kEnter}, {462, 378, 1, kButtonSaveCancel, kEscape}};
const uint16 kVolumeButtons[4][5] = {{478, 378, 1, kButtonVolumeDone, kEnter}, {138, 135, 0x11, 0, 0},
                                     {273, 135, 0x11, 0, 0}, {404, 135, 0x11, 0, 0}};

uint32 panelId(uint16 low) {
	return 0x04050000u | low;
}

} // End of anonymous namespace

// ---- buttons ----

ControlButton::ControlButton(uint16 x, uint16 y, uint32 resId, uint8 id, uint8 flag, ResMan *resMan, uint8 *dstBuf,
                             OSystem *system)
    : _id(id), _flag(flag), _frameIdx(0), _x(x), _y(y), _width(0), _height(0), _resId(resId), _resMan(resMan),
      _dstBuf(dstBuf), _system(system) {
	byte *res = _resMan->resOpenAndFetch(_resId);
	uint32 left = 0;
	const byte *frame = _resMan->fetchFrame(res, 0, &left);
	_width = READ_LE_UINT16(frame + kFrameWidth);
	_height = READ_LE_UINT16(frame + kFrameHeight);
	if (_x == 0 && _y == 0) {
		_x = (uint16)MAX(0, (kPanelWidth - _width) / 2);
		_y = (uint16)MAX(0, (kPanelHeight - _height) / 2);
	}
}

ControlButton::~ControlButton() {
	_resMan->resClose(_resId);
}

bool ControlButton::wasClicked(uint16 mouseX, uint16 mouseY) const {
	return mouseX >= _x && mouseX < _x + _width && mouseY >= _y && mouseY < _y + _height;
}

void ControlButton::setSelected(uint8 selected) {
	_frameIdx = selected;
	draw();
}

void ControlButton::draw() {
	byte *res = _resMan->fetchRes(_resId);
	// A one-frame button shows that frame pressed too.
	const uint32 frame = _frameIdx < _resMan->frameCount(res) ? _frameIdx : 0;
	uint32 left = 0;
	const byte *f = _resMan->fetchFrame(res, frame, &left);
	const uint16 w = READ_LE_UINT16(f + kFrameWidth), h = READ_LE_UINT16(f + kFrameHeight);
	if ((uint64)w * h > left - kFrameHeaderSize)
		error("panel button %08X: frame %u's %u x %u pixels run past the resource", _resId, frame, w, h);
	const byte *src = f + kFrameHeaderSize;
	for (int y = 0; y < h && _y + y < kPanelHeight; y++)
		for (int x = 0; x < w && _x + x < kPanelWidth; x++)
			if (src[y * w + x])
				_dstBuf[(_y + y) * kPanelWidth + _x + x] = src[y * w + x];
	const int cw = MIN((int)w, kPanelWidth - _x), ch = MIN((int)h, kPanelHeight - _y);
	if (cw > 0 && ch > 0)
		_system->copyRectToScreen(_dstBuf + _y * kPanelWidth + _x, kPanelWidth, _x, _y, cw, ch);
}

// ---- the panel ----

Control::Control(Common::SaveFileManager *saveFileMan, ResMan *resMan, ObjectMan *objMan, OSystem *system, Mouse *mouse,
                 Sound *sound, Music *music)
    : _restoreBuf(nullptr), _saveFiles(0), _saveScrollPos(0), _selectedSavegame(kNoButton), _cursorTick(0),
      _cursorVisible(false), _numButtons(0), _buttonPressed(kNoButton),
      _language(SwordEngine::_systemVars.language < 7 ? SwordEngine::_systemVars.language : 0),
      _saveFileMan(saveFileMan), _objMan(objMan), _resMan(resMan), _system(system), _mouse(mouse), _music(music),
      _sound(sound), _fontId(kFont), _redFontId(kRedFont), _font(nullptr), _redFont(nullptr), _screenBuf(nullptr),
      _keyPressed(0), _keyRepeat(0), _keyRepeatTime(0), _mouseX(0), _mouseY(0), _mouseState(0), _mouseDown(false),
      _panelResult(0), _panelState(0) {
	memset(_saveNames, 0, sizeof(_saveNames));
	memset(_oldName, 0, sizeof(_oldName));
	memset(_buttons, 0, sizeof(_buttons));
	if (SwordEngine::_systemVars.language == 5) {
		_fontId = kCzechFont;
		_redFontId = kCzechRedFont;
	}
}

Control::~Control() {
	destroyButtons();
	free(_restoreBuf);
	free(_screenBuf);
}

void Control::lockFonts() {
	_font = _resMan->resOpenAndFetch(_fontId);
	_redFont = _resMan->resOpenAndFetch(_redFontId);
}

void Control::unlockFonts() {
	_resMan->resClose(_fontId);
	_resMan->resClose(_redFontId);
	_font = _redFont = nullptr;
}

void Control::loadPanelPalette() {
	const byte *pal = _resMan->resOpenAndFetch(kPanelPalette);
	if (ResMan::resSize(pal) < 255 * 3) {
		_resMan->resClose(kPanelPalette);
		error("panel palette %08X: %u bytes hold no 255 colours", kPanelPalette, ResMan::resSize(pal));
	}
	byte colours[256 * 4];
	memset(colours, 0, 4);
	for (int c = 1; c < 256; c++)
		for (int k = 0; k < 3; k++)
			colours[4 * c + k] = (byte)(MIN(pal[3 * (c - 1) + k], (byte)63) * 4);
	for (int c = 1; c < 256; c++)
		colours[4 * c + 3] = 0;
	_resMan->resClose(kPanelPalette);
	_system->setPalette(colours, 0, 256);
}

void Control::showScreen() {
	_system->copyRectToScreen(_screenBuf, kPanelWidth, 0, 0, kPanelWidth, kPanelHeight);
	_system->updateScreen();
}

uint8 Control::showPanel() {
	_buttonPressed = kNoButton;
	_keyPressed = 0;
	_numButtons = 0;
	_panelResult = 0;
	_screenBuf = (uint8 *)calloc(kPanelWidth * kPanelHeight, 1);
	if (!_screenBuf)
		error("Control::showPanel: no memory for the panel");
	showScreen();
	_sound->leaveScreen();
	lockFonts();
	loadPanelPalette();
	_mouse->controlPanel(true);
	_music->startMusic(61, 1);

	uint8 state = kStateMain, newState = kStateMain;
	bool cursorWasVisible = false;
	do {
		if (newState) {
			state = newState;
			_panelState = state;
			destroyButtons();
			memset(_screenBuf, 0, kPanelWidth * kPanelHeight);
			if (state != kStateSave)
				_cursorVisible = false;
			switch (state) {
			case kStateMain:
				setupMainPanel();
				break;
			case kStateSave:
			case kStateRestore:
				setupSaveRestorePanel(state == kStateSave);
				break;
			case kStateVolume:
				setupVolumePanel();
				break;
			default:
				break;
			}
			showScreen();
		}
		if (state == kStateSave) {
			_system->setFeatureState(OSystem::kFeatureTextInput, _selectedSavegame < kMaxSaveFiles);
			if (++_cursorTick == 7) {
				_cursorVisible = true;
			} else if (_cursorTick >= 14) {
				_cursorVisible = false;
				_cursorTick = 0;
			}
			if (_keyPressed)
				editSlotName(_keyPressed);
			else if (_cursorVisible != cursorWasVisible)
				drawSlotNames();
			cursorWasVisible = _cursorVisible;
		}
		_system->updateScreen();
		pollPanelInput(kFrameMillis);
		newState = pollClicks(state);
	} while (newState != kStateClose && _panelResult == 0 && !SwordEngine::_systemVars.quitRequested);

	destroyButtons();
	unlockFonts();
	memset(_screenBuf, 0, kPanelWidth * kPanelHeight);
	showScreen();
	free(_screenBuf);
	_screenBuf = nullptr;
	_mouse->controlPanel(false);
	_music->startMusic(Logic::_scriptVars[CURRENT_MUSIC], 1);
	return _panelResult;
}

void Control::createButtons(const uint16 (*table)[5], int count) {
	for (int i = 0; i < count && _numButtons < kMaxButtons; i++) {
		ControlButton *b = new ControlButton(table[i][0], table[i][1], panelId(table[i][2]), (uint8)table[i][3],
		                                     (uint8)table[i][4], _resMan, _screenBuf, _system);
		_buttons[_numButtons++] = b;
		b->draw();
	}
}

void Control::destroyButtons() {
	for (int i = 0; i < _numButtons; i++) {
		delete _buttons[i];
		_buttons[i] = nullptr;
	}
	_numButtons = 0;
	_buttonPressed = kNoButton;
}

void Control::drawBackground(uint32 resId, bool atTop) {
	const byte *res = _resMan->resOpenAndFetch(resId);
	uint16 w, h;
	panelFrame(res, 0, &w, &h);
	blitFrame(res, 0, MAX(0, (kPanelWidth - w) / 2), atTop ? 0 : MAX(0, (kPanelHeight - h) / 2), false);
	_resMan->resClose(resId);
}

void Control::setupMainPanel() {
	const uint8 mode = SwordEngine::_systemVars.panelMode;
	uint32 background = kMainPanel + (_language <= 4 ? _language : 0);
	if (mode == kPanelDeath)
		background = kDeathPanel;
	drawBackground(background, false);
	if (mode == kPanelNormal) {
		createButtons(kMainButtons, 7);
		for (int i = 0; i < _numButtons; i++)
			if (_buttons[i]->_id == kButtonSubtitles)
				_buttons[i]->setSelected(SwordEngine::_systemVars.subtitlesOn);
		drawText(text(kTextSave), 180, 228, 0);
		drawText(text(kTextDone), 460, 372, 2);
		drawText(text(kTextRestore), 180, 264, 0);
		drawText(text(kTextRestart), 180, 300, 0);
		drawText(text(kTextQuit), 180, 336, 0);
		drawText(text(kTextVolume), 460, 228, 2);
		drawText(text(kTextText), 460, 264, 2);
	} else {
		createButtons(kDeathButtons, 3);
		drawText(text(kTextRestore), 285, 264, 0);
		drawText(text(mode == kPanelStartup ? kTextStart : kTextRestart), 285, 300, 0);
		drawText(text(kTextQuit), 285, 336, 0);
		if (mode == kPanelEnd)
			drawText(text(kTextTheEnd), 480, 228, 2);
	}
}

void Control::setupSaveRestorePanel(bool saving) {
	drawBackground(kSavePanel, true);
	createButtons(kSaveButtons, 14);
	drawText(text(kTextCancel), 452, 378, 2);
	drawText(text(saving ? kTextSave : kTextRestore), 155, 378, 0);
	readSlotNames();
	_selectedSavegame = kNoButton;
	drawSlotNames();
}

void Control::setupVolumePanel() {
	drawBackground(kVolumePanel, false);
	drawText(text(kTextMusic), 149, 79, 0);
	drawText(text(kTextSpeech), 320, 79, 1);
	drawText(text(kTextFx), 438, 79, 0);
	createButtons(kVolumeButtons, 4);
	drawText(text(kTextDone), 468, 378, 2);
	for (uint8 knob = 1; knob <= 3; knob++)
		drawVolumeLights(knob);
}

const uint8 *Control::panelFrame(const uint8 *resource, uint32 frame, uint16 *width, uint16 *height) const {
	uint32 left = 0;
	const byte *f = _resMan->fetchFrame(resource, frame, &left);
	*width = READ_LE_UINT16(f + kFrameWidth);
	*height = READ_LE_UINT16(f + kFrameHeight);
	if ((uint64)*width * *height > left - kFrameHeaderSize)
		error("panel resource %08X: frame %u's %u x %u pixels run past the resource", ResMan::resIdOf(resource),
		      frame, *width, *height);
	return f + kFrameHeaderSize;
}

void Control::blitFrame(const uint8 *resource, uint32 frame, int x, int y, bool transparent) {
	uint16 w, h;
	const uint8 *src = panelFrame(resource, frame, &w, &h);
	for (int row = 0; row < h && y + row < kPanelHeight; row++) {
		if (y + row < 0)
			continue;
		for (int col = 0; col < w && x + col < kPanelWidth; col++)
			if (x + col >= 0 && (!transparent || src[row * w + col]))
				_screenBuf[(y + row) * kPanelWidth + x + col] = src[row * w + col];
	}
}

uint16 Control::textWidth(const uint8 *font, const char *str) const {
	const uint32 glyphs = _resMan->frameCount(font);
	int width = 0;
	for (const uint8 *c = (const uint8 *)str; *c; c++) {
		if (*c < 32 || (uint32)(*c - 32) >= glyphs)
			continue;
		uint16 w, h;
		panelFrame(font, *c - 32, &w, &h);
		width += w - 3;
	}
	return (uint16)MAX(width, 0);
}

void Control::drawText(const char *str, uint16 x, uint16 y, uint8 mode) {
	const uint8 *font = (mode & 128) ? _redFont : _font;
	const uint16 width = textWidth(font, str);
	int pen = x;
	if ((mode & 3) == 1)
		pen = x - width / 2;
	else if ((mode & 3) == 2)
		pen = x - width;
	const int left = MAX(pen, 0);
	const uint32 glyphs = _resMan->frameCount(font);
	for (const uint8 *c = (const uint8 *)str; *c; c++) {
		if (*c < 32 || (uint32)(*c - 32) >= glyphs)
			continue;
		uint16 w, h;
		panelFrame(font, *c - 32, &w, &h);
		blitFrame(font, *c - 32, pen, y, true);
		pen += w - 3;
	}
	const int cw = MIN(width + 3, kPanelWidth - left), ch = MIN(28, kPanelHeight - (int)y);
	if (cw > 0 && ch > 0)
		_system->copyRectToScreen(_screenBuf + y * kPanelWidth + left, kPanelWidth, left, y, cw, ch);
}

void Control::pollPanelInput(uint32 ms) {
	_keyPressed = 0;
	_mouseState = 0;
	const uint32 start = _system->getMillis();
	for (;;) {
		OSystem::Event event;
		while (_system->pollEvent(event)) {
			switch (event.type) {
			case OSystem::kEventKeyDown:
				_keyPressed = event.kbd.keycode == 8 ? 8 : (uint8)(event.kbd.ascii & 0xFF);
				_keyRepeat = _keyPressed;
				_keyRepeatTime = _system->getMillis() + 400;
				return;
			case OSystem::kEventKeyUp:
				_keyRepeat = 0;
				break;
			case OSystem::kEventMouseMove:
				_mouseX = (uint16)event.mouse.x;
				_mouseY = (uint16)event.mouse.y;
				SwordEngine::pointerMoved(_system->getMillis());
				break;
			case OSystem::kEventLButtonDown:
				_mouseX = (uint16)event.mouse.x;
				_mouseY = (uint16)event.mouse.y;
				_mouseDown = true;
				_mouseState |= kLeftDown;
				break;
			case OSystem::kEventLButtonUp:
				_mouseX = (uint16)event.mouse.x;
				_mouseY = (uint16)event.mouse.y;
				_mouseDown = false;
				_mouseState |= kLeftUp;
				break;
			case OSystem::kEventWheelUp:
				_mouseState |= kWheelUp;
				break;
			case OSystem::kEventWheelDown:
				_mouseState |= kWheelDown;
				break;
			case OSystem::kEventQuit:
				SwordEngine::_systemVars.quitRequested = 1;
				break;
			default:
				break;
			}
		}
		if (_keyRepeat && start >= _keyRepeatTime) {
			_keyPressed = _keyRepeat;
			_keyRepeatTime = start + 100;
			return;
		}
		const uint32 now = _system->getMillis();
		if (now - start >= ms)
			return;
		// A key ends the wait at once: read at least every kKeyReadMillis, so it is seen soon.
		_system->delayMillis(SwordEngine::sleepBeforePoll(now, ms - (now - start), kKeyReadMillis));
	}
}

uint8 Control::pollClicks(uint8 state) {
	int buttons = _numButtons;
	if (state == kStateVolume) {
		dragVolumeKnob();
		buttons = 1;
	}
	if (_keyPressed == 27 || _keyPressed == 13) {
		const uint8 flag = _keyPressed == 27 ? kEscape : kEnter;
		for (int i = 0; i < buttons; i++)
			if (_buttons[i]->_flag == flag)
				return buttonAction(_buttons[i]->_id, state);
	}
	if (_mouseState & kLeftDown) {
		for (int i = 0; i < buttons; i++)
			if (_buttons[i]->wasClicked(_mouseX, _mouseY)) {
				_buttonPressed = (uint8)i;
				_buttons[i]->setSelected(1);
				if (_buttons[i]->_id >= kButtonSlot1 && _buttons[i]->_id <= kButtonSlot8)
					drawSlotNames();
				break;
			}
	}
	if ((_mouseState & kLeftUp) && _buttonPressed < buttons) {
		ControlButton *b = _buttons[_buttonPressed];
		_buttonPressed = kNoButton;
		const bool slot = b->_id >= kButtonSlot1 && b->_id <= kButtonSlot8;
		if (b->wasClicked(_mouseX, _mouseY)) {
			if (!slot)
				b->setSelected(0);
			return buttonAction(b->_id, state);
		}
		b->setSelected(0);
		if (slot)
			drawSlotNames();
	}
	const uint8 wheel = (_mouseState & kWheelUp) ? kButtonScrollUp : (_mouseState & kWheelDown) ? kButtonScrollDown : 0;
	if (wheel)
		for (int i = 0; i < buttons; i++)
			if (_buttons[i]->_id == wheel)
				return buttonAction(wheel, state);
	return 0;
}

uint8 Control::buttonAction(uint8 id, uint8 state) {
	SystemState &vars = SwordEngine::_systemVars;
	if (state == kStateMain) {
		switch (id) {
		case kButtonDone:
			return kStateClose;
		case kButtonSave:
			return kStateSave;
		case kButtonRestore:
			return kStateRestore;
		case kButtonVolume:
			return kStateVolume;
		case kButtonRestart:
			if (vars.panelMode != kPanelNormal || askConfirm(kTextRestart))
				_panelResult |= kControlRestart;
			return 0;
		case kButtonQuit:
			if (askConfirm(kTextQuit))
				vars.quitRequested = 1;
			return 0;
		case kButtonSubtitles:
			vars.subtitlesOn ^= 1;
			for (int i = 0; i < _numButtons; i++)
				if (_buttons[i]->_id == kButtonSubtitles)
					_buttons[i]->setSelected(vars.subtitlesOn);
			return 0;
		default:
			return 0;
		}
	}
	if (state == kStateSave || state == kStateRestore) {
		const bool saving = state == kStateSave;
		if (id >= kButtonScrollUpFast && id <= kButtonScrollDownFast) {
			scrollSlots(id, saving);
		} else if (id >= kButtonSlot1 && id <= kButtonSlot8) {
			selectSlot(id, saving);
		} else if (id == kButtonSaveOk) {
			if (saving) {
				_system->setFeatureState(OSystem::kFeatureTextInput, false);
				if (saveSelectedSlot())
					return kStateClose;
			} else if (loadSelectedSlot()) {
				_panelResult |= kControlRestore;
				return kStateMain;
			}
		} else if (id == kButtonSaveCancel) {
			_system->setFeatureState(OSystem::kFeatureTextInput, false);
			return kStateMain;
		}
		return 0;
	}
	return id;
}

bool Control::askConfirm(uint8 question) {
	// The panel comes back as it was once answered.
	uint8 *saved = (uint8 *)malloc(kPanelWidth * kPanelHeight);
	if (!saved)
		error("Control::askConfirm: no memory");
	memcpy(saved, _screenBuf, kPanelWidth * kPanelHeight);
	drawBackground(kConfirmPanel, false);
	drawText(text(question), 320, 160, 1);
	ControlButton ok(260, 232, kButton, 0, 0, _resMan, _screenBuf, _system);
	ControlButton cancel(260, 296, kButton, 0, 0, _resMan, _screenBuf, _system);
	drawText(text(kTextOk), 380, 232, 2);
	drawText(text(kTextCancel), 380, 296, 2);
	showScreen();
	ControlButton *pressed = nullptr;
	int answer = -1;
	while (answer < 0 && !SwordEngine::_systemVars.quitRequested) {
		ok.draw();
		cancel.draw();
		_system->updateScreen();
		pollPanelInput(kFrameMillis);
		if (_keyPressed == 27)
			answer = 0;
		else if (_keyPressed == 13)
			answer = 1;
		if (_mouseState & kLeftDown) {
			for (ControlButton *b : {&ok, &cancel})
				if (b->wasClicked(_mouseX, _mouseY)) {
					pressed = b;
					b->setSelected(1);
				}
		}
		if ((_mouseState & kLeftUp) && pressed) {
			if (pressed->wasClicked(_mouseX, _mouseY))
				answer = pressed == &ok ? 1 : 0;
			pressed->setSelected(0);
			pressed = nullptr;
		}
	}
	memcpy(_screenBuf, saved, kPanelWidth * kPanelHeight);
	free(saved);
	showScreen();
	return answer == 1;
}

void Control::dragVolumeKnob() {
	if (_mouseState & kLeftUp)
		for (int i = 1; i < _numButtons; i++)
			_buttons[i]->setSelected(0);
	if (!_mouseDown)
		return;
	for (uint8 knob = 1; knob <= 3 && knob < _numButtons; knob++) {
		ControlButton *b = _buttons[knob];
		if (!b->wasClicked(_mouseX, _mouseY))
			continue;
		const int dx = _mouseX - (b->x() + 48), dy = _mouseY - (b->y() + 48);
		const int distance = (int)sqrt((double)(dx * dx + dy * dy));
		uint8 direction = 0;
		if (distance >= 8 && distance <= 42) {
			if (dx > 8)
				direction = dy < -8 ? 2 : (dy > 8 ? 4 : 3);
			else if (dx < -8)
				direction = dy < -8 ? 8 : (dy > 8 ? 6 : 7);
			else
				direction = dy < -8 ? 1 : (dy > 8 ? 5 : 0);
		}
		b->setSelected(direction);
		adjustVolume(knob, direction);
	}
}

void Control::adjustVolume(uint8 knob, uint8 direction) {
	uint8 left, right;
	if (knob == 1)
		_music->giveVolume(&left, &right);
	else if (knob == 2) {
		left = _sound->speechVolLeft;
		right = _sound->speechVolRight;
	} else {
		left = _sound->effectVolLeft;
		right = _sound->effectVolRight;
	}
	int l = left, r = right;
	switch (direction) {
	case 1: // up
		l += 8;
		r += 8;
		break;
	case 2: // up-right
		r += 8;
		break;
	case 3: // right
		r += 8;
		l -= 8;
		break;
	case 4: // down-right
		r -= 8;
		break;
	case 5: // down
		l -= 8;
		r -= 8;
		break;
	case 6: // down-left
		l -= 8;
		break;
	case 7: // left
		l += 8;
		r -= 8;
		break;
	case 8: // up-left
		l += 8;
		break;
	default:
		return;
	}
	left = (uint8)CLIP(l, 0, 255);
	right = (uint8)CLIP(r, 0, 255);
	if (knob == 1) {
		_music->setVolume(left, right);
	} else if (knob == 2) {
		_sound->speechVolLeft = left;
		_sound->speechVolRight = right;
	} else {
		_sound->effectVolLeft = left;
		_sound->effectVolRight = right;
	}
	drawVolumeLights(knob);
}

void Control::drawVolumeLights(uint8 knob) {
	uint8 volume[2];
	if (knob == 1) {
		_music->giveVolume(&volume[0], &volume[1]);
	} else if (knob == 2) {
		volume[0] = _sound->speechVolLeft;
		volume[1] = _sound->speechVolRight;
	} else {
		volume[0] = _sound->effectVolLeft;
		volume[1] = _sound->effectVolRight;
	}
	const byte *lights = _resMan->resOpenAndFetch(kVolumeLights);
	for (int side = 0; side < 2; side++) {
		const int x = kVolumeButtons[knob][0] + 20 + 32 * side, y = 135 + 116;
		uint16 w, h;
		const uint32 frame = MIN((uint32)(volume[side] + 15) / 16, _resMan->frameCount(lights) - 1);
		panelFrame(lights, frame, &w, &h);
		blitFrame(lights, frame, x, y, false);
		const int cw = MIN((int)w, kPanelWidth - x), ch = MIN((int)h, kPanelHeight - y);
		if (cw > 0 && ch > 0)
			_system->copyRectToScreen(_screenBuf + y * kPanelWidth + x, kPanelWidth, x, y, cw, ch);
	}
	_resMan->resClose(kVolumeLights);
}

void Control::requestCd() {
	_screenBuf = (uint8 *)calloc(kPanelWidth * kPanelHeight, 1);
	if (!_screenBuf)
		error("Control::requestCd: no memory for the panel");
	_font = _resMan->resOpenAndFetch(_fontId);
	loadPanelPalette();
	const uint32 cd = SwordEngine::_systemVars.currentCd;
	char line[64], marker[16];
	snprintf(line, sizeof(line), "%s%u", text(kTextInsertCd), cd);
	snprintf(marker, sizeof(marker), "cd%u.id", cd);
	while (!SwordEngine::_systemVars.quitRequested) {
		memset(_screenBuf, 0, kPanelWidth * kPanelHeight);
		drawText(line, 320, 220, 1);
		drawText(text(kTextPressKey), 320, 240, 1);
		showScreen();
		pollPanelInput(300);
		if (!_keyPressed)
			continue;
		if (Common::File::exists(marker))
			break;
		memset(_screenBuf, 0, kPanelWidth * kPanelHeight);
		drawText(text(kTextWrongCd), 320, 230, 1);
		showScreen();
		const uint32 start = _system->getMillis();
		while (_system->getMillis() - start < 2000 && !SwordEngine::_systemVars.quitRequested)
			pollPanelInput(2000 - (_system->getMillis() - start));
	}
	_resMan->resClose(_fontId);
	_font = nullptr;
	free(_screenBuf);
	_screenBuf = nullptr;
}

} // End of namespace Sword1
