// The control panel: the options screen over the game (restore, save, quit, restart, effects,
// music or text and speech, game speed, music volume), the 999-slot save and restore lists,
// and the save games they read and write.
#include "sky/control.h"

#include "common/bytereader.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/savefile.h"
#include "common/system.h"
#include "gui/message.h"
#include "sky/compact.h"
#include "sky/disk.h"
#include "sky/logic.h"
#include "sky/mouse.h"
#include "sky/musicbase.h"
#include "sky/screen.h"
#include "sky/sky.h"
#include "sky/sound.h"
#include "sky/struc.h"
#include "sky/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Sky {

namespace {

const uint16 kPanelPaletteOld = 60509; // game versions up to 330
const uint16 kPanelPalette = 60510;
// Nine files in a row from this number fill the sprite slots 0 to 8, so slot 3 comes from file
// 60503.
const uint16 kFirstPanelFile = 60500;
// A marker rather than a text number: showHoverText draws kAutosaveLabel when a button carries it.
const uint32 kAutosaveText = 0xFFFF;
const char kAutosaveLabel[] = "Restore Autosave";
const char kNamesFile[] = "SKY-QX.SAV";
// A save file is read only when its block is no larger than this.
const uint32 kMaxReadBlock = 4 * Control::kMaxSaveBlock;
// Upper bound for what loadNames reads. writeNames drops the number prefix and adds one 0 per
// name, so a full table still fits.
const uint32 kNamesFileMax = Control::kMaxSaveGames * Control::kMaxTextLen;

// The panel's sprite slots.
enum {
	// The first nine slots stand in the order of the files that initPanel loads, so they cannot be
	// reordered or have a slot put between them. The last two are filled on their own: one from
	// file 60509, one built in memory.
	kSprPanel,
	kSprButton,
	kSprButtonDown,
	kSprSavePanel,
	kSprYesNo,
	kSprSlide,
	kSprSlode,
	kSprSlode2,
	kSprSlide2,
	kSprMusicBodge,
	kSprCross
};

// Click routines.
enum {
	// Numbering starts at 1 because an _onClick of 0 marks an element that does nothing when
	// clicked.
	kRestoreGamePanel = 1,
	kSaveGamePanel,
	kSaveAGame,
	kRestoreAGame,
	kSpCancel,
	kShiftDownFast,
	kShiftDownSlow,
	kShiftUpFast,
	kShiftUpSlow,
	kSpeedSlide,
	kMusicSlide,
	kToggleFx,
	kToggleMs,
	kToggleText,
	kExit,
	kRestart,
	kQuitToDos,
	kRestoreAuto
};

// At 27 by 22 pixels the cross takes 594 bytes behind its header.
enum { kCrossW = 27, kCrossH = 22 };

// The row is the language number and the column is the upper or lower line. showGameOver falls
// back to row 0 for a language of 8 or more.
const char *const kGameOverLines[8][2] = {
	{"Game over player one", "BE VIGILANT"},
	{"Das Spiel ist aus.", "SEI WACHSAM"},
	{"Game over joueur 1", "SOYEZ VIGILANTS"},
	{"Game over player one", "BE VIGILANT"},
	{"SPELET *r SLUT, Agent 1.", "VAR VAKSAM"},
	{"Game over giocatore 1", "SIATE VIGILANTI"},
	{"Fim de jogo para o jogador um", "BE VIGILANT"},
	{"Game over player one", "BE VIGILANT"},
};

// Writes the low byte first and moves the caller's pointer on, so a run of calls lays out
// consecutive fields. There is no bounds check: the caller has to have room left.
void putLE16(byte *&p, uint16 v) {
	p[0] = (byte)v;
	p[1] = (byte)(v >> 8);
	p += 2;
}

// Low half first as well: 0x12345678 is stored as 78 56 34 12.
void putLE32(byte *&p, uint32 v) {
	putLE16(p, (uint16)v);
	putLE16(p, (uint16)(v >> 16));
}

// The cross over a switched-off text or speech marker: a thick X, 255 transparent.
std::vector<byte> buildCross() {
	// The buffer starts zeroed, so every header field not set below stays 0.
	std::vector<byte> sprite(kDataFileHeaderSize + kCrossW * kCrossH, 0);
	byte *hdr = sprite.data();
	hdr[kHeaderWidth] = kCrossW;
	hdr[kHeaderHeight] = kCrossH;
	// The frame size 594 is 0x252, stored as 0x52 and then 0x02, the byte order READ_LE_UINT16
	// expects.
	hdr[kHeaderFrameSize] = (byte)((kCrossW * kCrossH) & 0xFF);
	hdr[kHeaderFrameSize + 1] = (byte)((kCrossW * kCrossH) >> 8);
	byte *pix = hdr + kDataFileHeaderSize;
	for (int y = 0; y < kCrossH; y++)
		for (int x = 0; x < kCrossW; x++) {
			// d1 is 0 on the diagonal from the top left and d2 on the mirrored one. The limit 2 *
			// 27 = 54 allows a distance of two pixels sideways, as one pixel in x counts 22: in
			// row 0 the first arm covers x 0 to 2.
			const int d1 = x * kCrossH - y * kCrossW;
			const int d2 = x * kCrossH - (kCrossH - 1 - y) * kCrossW;
			const bool on = ABS(d1) <= 2 * kCrossW || ABS(d2) <= 2 * kCrossW;
			pix[y * kCrossW + x] = on ? 37 : 255;
		}
	return sprite;
}

// Text beyond 1023 characters is cut, and vsnprintf still ends it with a 0.
void formatProblem(Common::String &out, const char *format, ...) {
	char buf[1024];
	va_list va;
	va_start(va, format);
	vsnprintf(buf, sizeof(buf), format, va);
	va_end(va);
	out = buf;
}

} // End of anonymous namespace

// ---- panel elements ----

ConResource::ConResource(const byte *spriteData, uint32 spriteSize, uint32 numSprites, uint32 curSprite, uint16 x,
                         uint16 y, uint32 text, uint8 onClick, OSystem *system, byte *screen)
    : _spriteData(spriteData), _spriteSize(spriteData ? spriteSize : 0), _numSprites(numSprites),
      _curSprite(curSprite), _x(x), _y(y), _text(text), _onClick(onClick), _system(system), _screen(screen),
      _spriteGeneration(1) {
}

// The element only borrows the data, so whoever rendered or loaded it frees it. The generation
// count tells TextResource that the sprite changed even if the new data happens to lie at the
// address of the old, freed one.
void ConResource::setSprite(const byte *spriteData, uint32 spriteSize) {
	_spriteData = spriteData;
	_spriteSize = spriteData ? spriteSize : 0;
	_spriteGeneration++;
}

// Missing data, or data too short for a header, counts as a width of 0, so callers need no null
// test.
uint16 ConResource::spriteWidth() const {
	return _spriteSize >= kDataFileHeaderSize ? READ_LE_UINT16(_spriteData + kHeaderWidth) : 0;
}

uint16 ConResource::spriteHeight() const {
	return _spriteSize >= kDataFileHeaderSize ? READ_LE_UINT16(_spriteData + kHeaderHeight) : 0;
}

// Both edges are inclusive: a sprite 10 wide at x 100 reacts from 100 to 110.
bool ConResource::isMouseOver(uint32 mouseX, uint32 mouseY) const {
	return mouseX >= _x && mouseY >= _y && mouseX <= (uint32)_x + spriteWidth() && mouseY <= (uint32)_y + spriteHeight();
}

// Finds the pixels of frame _curSprite, or returns null if that frame does not lie completely
// inside the data. drawToScreen then draws nothing, which is how a sprite that failed to load is
// tolerated.
const byte *ConResource::framePixels() const {
	if (_spriteSize < kDataFileHeaderSize)
		return nullptr;
	const uint32 w = READ_LE_UINT16(_spriteData + kHeaderWidth);
	const uint32 h = READ_LE_UINT16(_spriteData + kHeaderHeight);
	uint32 frameSize = READ_LE_UINT16(_spriteData + kHeaderFrameSize);
	// A header without a frame size is taken as a single frame of w * h bytes.
	if (!frameSize)
		frameSize = w * h;
	const uint32 start = kDataFileHeaderSize + _curSprite * frameSize;
	// The start is compared with the size before the subtraction. In the other order the unsigned
	// difference could wrap to a huge number and let a bad frame through.
	if (w * h > frameSize || start > _spriteSize || w * h > _spriteSize - start)
		return nullptr;
	return _spriteData + start;
}

// Draws into the shared panel buffer and hands the same rectangle to the system; the callers
// follow with updateScreen. With doMask, pixels of value 0 leave the background as it is,
// otherwise the whole rectangle is overwritten.
void ConResource::drawToScreen(bool doMask) {
	const byte *pixels = framePixels();
	if (!pixels)
		return;
	const uint32 w = spriteWidth(), h = spriteHeight();
	if (_x >= Control::kPanelWidth || _y >= Control::kPanelHeight)
		return;
	// Only the right and bottom edges need clipping, since x and y are unsigned and were tested
	// just above.
	const uint32 cw = MIN<uint32>(w, Control::kPanelWidth - _x);
	const uint32 ch = MIN<uint32>(h, Control::kPanelHeight - _y);
	byte *dest = _screen + _y * Control::kPanelWidth + _x;
	for (uint32 y = 0; y < ch; y++) {
		// Source rows are stepped by the full sprite width even when fewer pixels are copied, or a
		// clipped sprite would come out slanted.
		const byte *src = pixels + y * w;
		byte *out = dest + y * Control::kPanelWidth;
		if (doMask) {
			for (uint32 x = 0; x < cw; x++)
				if (src[x])
					out[x] = src[x];
		} else {
			memcpy(out, src, cw);
		}
	}
	_system->copyRectToScreen(dest, Control::kPanelWidth, _x, _y, cw, ch);
}

TextResource::TextResource(const byte *spriteData, uint32 spriteSize, uint32 numSprites, uint32 curSprite, uint16 x,
                           uint16 y, uint32 text, uint8 onClick, OSystem *system, byte *screen)
    : ConResource(spriteData, spriteSize, numSprites, curSprite, x, y, text, onClick, system, screen),
      _oldX(Control::kPanelWidth), _oldY(0), _savedW(0), _savedH(0), _drawnGeneration(0) {
	// Holds the background under the drawn text, in rows of kSaveWidth bytes. An _oldX of
	// kPanelWidth, as set above, means that nothing is saved at the moment.
	_oldScreen = (byte *)calloc(kSaveWidth * kSaveHeight, 1);
}

TextResource::~TextResource() {
	free(_oldScreen);
}

// Takes the text out of the panel buffer without touching the system's screen, and forgets the
// saved background. Call it before something is redrawn beneath the text: the next drawToScreen
// then saves the new background and draws again, even if text and position are unchanged.
void TextResource::flushForRedraw() {
	if (_oldX < Control::kPanelWidth) {
		const uint32 rows = MIN<uint32>(_savedH, 12);
		for (uint32 y = 0; y < rows; y++)
			memcpy(_screen + (_oldY + y) * Control::kPanelWidth + _oldX, _oldScreen + y * kSaveWidth, _savedW);
	}
	_oldX = Control::kPanelWidth;
}

// Moves or changes the text in three steps: put back the old background, save the one at the new
// place, draw. The first has to come before the second, or where both places overlap the old text
// would be saved as background.
void TextResource::drawToScreen(bool doMask) {
	(void)doMask;
	// Same place and same sprite generation: nothing to do. Without a sprite the code goes on, so
	// that the old text is erased.
	if (_oldX == _x && _oldY == _y && _spriteData && _drawnGeneration == _spriteGeneration)
		return;
	if (_oldX < Control::kPanelWidth) {
		for (uint32 y = 0; y < _savedH; y++)
			memcpy(_screen + (_oldY + y) * Control::kPanelWidth + _oldX, _oldScreen + y * kSaveWidth, _savedW);
		_system->copyRectToScreen(_screen + _oldY * Control::kPanelWidth + _oldX, Control::kPanelWidth, _oldX, _oldY,
		                          _savedW, _savedH);
	}
	const byte *pixels = framePixels();
	// With no text to show, or a place off the screen, the old text is already gone, and the mark
	// records that no background is held. The lower limit here is the game screen's height, not
	// the panel's.
	if (!pixels || _x >= Control::kPanelWidth || _y >= kGameScreenHeight) {
		_oldX = Control::kPanelWidth;
		return;
	}
	const uint32 w = spriteWidth(), h = spriteHeight();
	uint32 cpWidth = _x < 137 ? kSaveWidth : Control::kPanelWidth - _x;
	// The width ends up no larger than the sprite or the space to the right edge, and left of x
	// 137 no larger than a row of the save buffer.
	cpWidth = MIN<uint32>(MIN<uint32>(cpWidth, w), Control::kPanelWidth - _x);
	uint32 cpHeight = MIN<uint32>(h, kSaveHeight);
	if (_y + cpHeight > kGameScreenHeight)
		cpHeight = kGameScreenHeight - _y;
	byte *dest = _screen + _y * Control::kPanelWidth + _x;
	for (uint32 y = 0; y < cpHeight; y++) {
		// Each row is saved before text goes over it.
		memcpy(_oldScreen + y * kSaveWidth, dest + y * Control::kPanelWidth, cpWidth);
		const byte *src = pixels + y * w;
		for (uint32 x = 0; x < cpWidth; x++)
			if (src[x])
				dest[y * Control::kPanelWidth + x] = src[x];
	}
	_system->copyRectToScreen(dest, Control::kPanelWidth, _x, _y, cpWidth, cpHeight);
	// These fields describe the saved rectangle for the next erase, and let an unchanged redraw
	// return early.
	_oldX = _x;
	_oldY = _y;
	_savedW = (uint16)cpWidth;
	_savedH = (uint16)cpHeight;
	_drawnGeneration = _spriteGeneration;
}

ControlStatus::ControlStatus(Text *text, OSystem *system, byte *screen)
    : _textData(nullptr), _skyText(text), _system(system), _screenBuf(screen) {
	// The status line sits at a fixed place, x 64 and y 163, and gets its sprite with the first
	// setToText.
	_statusText = new TextResource(nullptr, 0, 1, 0, 64, 163, 0, 0, system, screen);
}

ControlStatus::~ControlStatus() {
	// _statusText merely points at this data and does not free it, so each is released once.
	free(_textData);
	delete _statusText;
}

// Between the free and setSprite the element still points at the old data, so nothing may draw it
// in that gap. The new text goes to the system at once, but the caller has to call updateScreen.
void ControlStatus::setToText(const char *newText) {
	free(_textData);
	RenderedText t = _skyText->renderText(newText, nullptr, false, TextResource::kSaveWidth, 255);
	_textData = t.textData;
	_statusText->setSprite(_textData, Text::spriteSize(_textData));
	_statusText->drawToScreen(true);
}

// Works like the variant above, with a numbered game text instead of a string.
void ControlStatus::setToText(uint16 textNum) {
	free(_textData);
	RenderedText t = _skyText->renderText(textNum, nullptr, false, TextResource::kSaveWidth, 255);
	_textData = t.textData;
	_statusText->setSprite(_textData, Text::spriteSize(_textData));
	_statusText->drawToScreen(true);
}

// The flush forces a real redraw. drawMainPanel has just blanked the buffer, and without the flush
// an unchanged text would return early and be missing.
void ControlStatus::drawToScreen() {
	_statusText->flushForRedraw();
	_statusText->drawToScreen(true);
}

// ---- the control panel ----

Control::Control(Common::SaveFileManager *saveFileMan, Screen *screen, Disk *disk, Mouse *mouse, Text *text,
                 MusicBase *music, Logic *logic, Sound *sound, SkyCompact *compact, OSystem *system)
    : _selectedGame(0), _saveFileMan(saveFileMan), _skyCompact(compact), _skyScreen(screen), _skyDisk(disk),
      _skyMouse(mouse), _skyText(text), _skyMusic(music), _skyLogic(logic), _skySound(sound), _system(system),
      _mouseX(0), _mouseY(0), _mouseClicked(false), _clickLatched(false), _keyCount(0), _screenBuf(nullptr),
      _curButton(nullptr), _curButtonText(0), _saveListTop(0), _listNames(nullptr), _savedCharSet(0), _savedMouse(Mouse::kMouseNormal),
      _enteredTextWidth(0), _textSprite(nullptr), _text(nullptr), _panelOpen(false), _statusBar(nullptr) {
	// Empty slots have to be null from the start: a slot that initPanel does not fill is still
	// freed by removePanel and may be given to an element.
	memset(_sprites, 0, sizeof(_sprites));
}

// The elements exist only between initPanel and removePanel, and _panelOpen tells whether there is
// something to release.
Control::~Control() {
	if (_panelOpen)
		removePanel();
}

// Keeps the text in _lastMessage and logs it, then passes it to messageHook if one is set, or else
// shows a dialog that waits for the user. Afterwards the cursor is the normal one, whatever it was
// before.
void Control::displayMessage(const char *format, ...) {
	char buf[1024];
	va_list va;
	va_start(va, format);
	vsnprintf(buf, sizeof(buf), format, va);
	va_end(va);
	_lastMessage = buf;
	warning("%s", buf);
	if (messageHook) {
		messageHook(buf);
	} else {
		GUI::MessageDialog dialog(buf, "OK");
		dialog.runModal();
	}
	_skyMouse->setCursor(Mouse::kMouseNormal, 0, 0);
}

// The slot owns the loaded data until removePanel frees it. The size has to be asked for right
// after the load, as it belongs to the latest one.
void Control::loadSprite(Sprite &s, uint16 fileNr) {
	s.data = _skyDisk->loadFile(fileNr);
	s.size = s.data ? _skyDisk->lastLoadSize() : 0;
}

// Several elements can share one sprite slot, each with its own _curSprite. The buffer pointer is
// copied here, so initPanel has to allocate _screenBuf before the first call.
ConResource *Control::createResource(const Sprite &s, uint32 numSprites, uint32 curSprite, int16 x, int16 y,
                                     uint32 text, uint8 onClick) {
	return new ConResource(s.data, s.size, numSprites, curSprite, (uint16)x, (uint16)y, text, onClick, _system,
	                       _screenBuf);
}

// Loads the sprites and builds the elements of both the main panel and the slot list, but draws
// nothing. Each call needs a matching removePanel, which leavePanel makes for the interactive
// screens.
void Control::initPanel() {
	_screenBuf = (byte *)calloc(kPanelWidth * kPanelHeight, 1);
	for (uint16 i = 0; i < 9; i++)
		loadSprite(_sprites[i], (uint16)(kFirstPanelFile + i));
	// Below 368 the slot stays empty and _bodge draws nothing. Up to version 330 the same file
	// number is the panel's palette, so it must not be loaded as a sprite there.
	if (SkyEngine::_systemVars.gameVersion >= 368)
		loadSprite(_sprites[kSprMusicBodge], 60509);
	const std::vector<byte> cross = buildCross();
	// Copied into malloc memory because removePanel releases every slot with free.
	_sprites[kSprCross].data = (byte *)malloc(cross.size());
	memcpy(_sprites[kSprCross].data, cross.data(), cross.size());
	_sprites[kSprCross].size = (uint32)cross.size();

	// Places the music handle for the current volume, four volume steps to a pixel: 127 gives y
	// 59, 63 gives 64 / 4 + 59 = 75, and 0 gives 90. doMusicSlide turns y back into a volume.
	const uint32 volY = (127 - MIN<uint32>(_skyMusic->musicVolume(), 127)) / 4 + 59;
	// The reverse of the formula in doSpeedSlide: 50 ms gives (50 - 2) / 8 + 103 = 109. A value
	// below 2 is treated as 2, which keeps the subtraction from wrapping.
	const uint32 spdY = (SkyEngine::_systemVars.frameMillis >= 2 ? (SkyEngine::_systemVars.frameMillis - 2) / 8 : 0) + 103;

	// The flag means off, so it is inverted here. Frame 2 with text 28758 stands for on, frame 0
	// with 28759 for off, the same pairs that toggleFx sets.
	const bool fxOn = !(SkyEngine::_systemVars.flags & kFlagFxOff);
	_controlPanel = createResource(_sprites[kSprPanel], 1, 0, 60, 10, 0, 0);
	_exitButton = createResource(_sprites[kSprButton], 3, 0, 76, 135, 28722, kExit);
	_slide = createResource(_sprites[kSprSlide2], 1, 0, 79, (int16)spdY, 28767, kSpeedSlide);
	_slide2 = createResource(_sprites[kSprSlide2], 1, 0, 79, (int16)volY, 28686, kMusicSlide);
	_slode = createResource(_sprites[kSprSlode2], 1, 0, 69, 59, 0, 0);
	_restorePanButton = createResource(_sprites[kSprButton], 3, 0, 118, 29, 28723, kRestoreGamePanel);
	_savePanButton = createResource(_sprites[kSprButton], 3, 0, 118, 49, 28720, kSaveGamePanel);
	_dosPanButton = createResource(_sprites[kSprButton], 3, 0, 118, 69, 28765, kQuitToDos);
	_restartPanButton = createResource(_sprites[kSprButton], 3, 0, 118, 89, 28766, kRestart);
	_fxPanButton = createResource(_sprites[kSprButton], 3, fxOn ? 2 : 0, 118, 109, fxOn ? 28758 : 28759, kToggleFx);
	if (SkyEngine::isCdVersion())
		_musicPanButton = createResource(_sprites[kSprButton], 3, 0, 118, 129, 28724, kToggleText);
	else
		_musicPanButton = createResource(_sprites[kSprButton], 3, 0, 118, 129, 28763, kToggleMs);
	_bodge = createResource(_sprites[kSprMusicBodge], 2, 1, 158, 125, 0, 0);
	_yesNo = createResource(_sprites[kSprYesNo], 1, 0, 58, 50, 0, 0);

	// The label that follows the pointer. It has no sprite until showHoverText renders one.
	_text = new TextResource(nullptr, 0, 1, 0, 0, 0, 0, 0, _system, _screenBuf);
	_curButtonText = 0;
	_textSprite = nullptr;

	// openControlPanel tests these in order and stops at the first element under the pointer.
	_controlPanLookList[0] = _exitButton;
	_controlPanLookList[1] = _restorePanButton;
	_controlPanLookList[2] = _savePanButton;
	_controlPanLookList[3] = _dosPanButton;
	_controlPanLookList[4] = _restartPanButton;
	_controlPanLookList[5] = _fxPanButton;
	_controlPanLookList[6] = _musicPanButton;
	_controlPanLookList[7] = _slide;
	_controlPanLookList[8] = _slide2;

	// The save and restore list.
	_savePanel = createResource(_sprites[kSprSavePanel], 1, 0, 20, 20, 0, 0);
	_saveButton = createResource(_sprites[kSprButton], 3, 0, 49, 149, 28720, kSaveAGame);
	_downFastButton = createResource(_sprites[kSprButtonDown], 1, 0, 232, 134, 0, kShiftDownFast);
	_downSlowButton = createResource(_sprites[kSprButtonDown], 1, 0, 232, 124, 0, kShiftDownSlow);
	_upFastButton = createResource(_sprites[kSprButtonDown], 1, 0, 232, 30, 0, kShiftUpFast);
	_upSlowButton = createResource(_sprites[kSprButtonDown], 1, 0, 232, 41, 0, kShiftUpSlow);
	_quitButton = createResource(_sprites[kSprButton], 3, 0, 92, 149, 28721, kSpCancel);
	_restoreButton = createResource(_sprites[kSprButton], 3, 0, 49, 149, 28723, kRestoreAGame);
	_autoSaveButton = createResource(_sprites[kSprButton], 3, 0, 135, 149, kAutosaveText, kRestoreAuto);

	// Entry 0 is the list's main action: runSlotList also triggers it with the Enter key.
	_savePanLookList[0] = _saveButton;
	_restorePanLookList[0] = _restoreButton;
	_restorePanLookList[1] = _savePanLookList[1] = _downSlowButton;
	_restorePanLookList[2] = _savePanLookList[2] = _downFastButton;
	_restorePanLookList[3] = _savePanLookList[3] = _upFastButton;
	_restorePanLookList[4] = _savePanLookList[4] = _upSlowButton;
	_restorePanLookList[5] = _savePanLookList[5] = _quitButton;
	// The autosave button has to stay last, because runSlotList hides it by using a list length of
	// 6 instead of 7.
	_restorePanLookList[6] = _autoSaveButton;

	_statusBar = new ControlStatus(_skyText, _system, _screenBuf);
	// From here on buildSaveBlock takes font and cursor from the _saved fields, as the panel is
	// about to change the live ones.
	_panelOpen = true;
}

// Releases the elements first, then the sprites and the buffer they point into.
void Control::removePanel() {
	ConResource *all[] = {_controlPanel, _exitButton, _slide, _slide2, _slode, _restorePanButton, _savePanButton,
	                      _dosPanButton, _restartPanButton, _fxPanButton, _musicPanButton, _bodge, _yesNo, _savePanel,
	                      _saveButton, _downFastButton, _downSlowButton, _upFastButton, _upSlowButton, _quitButton,
	                      _restoreButton, _autoSaveButton};
	for (ConResource *r : all)
		delete r;
	delete _text;
	_text = nullptr;
	delete _statusBar;
	_statusBar = nullptr;
	free(_textSprite);
	_textSprite = nullptr;
	for (Sprite &s : _sprites) {
		free(s.data);
		// Cleared slots matter for the next opening, which may leave the music slot unfilled.
		s.data = nullptr;
		s.size = 0;
	}
	free(_screenBuf);
	_screenBuf = nullptr;
	_curButton = nullptr;
	_panelOpen = false;
}

void Control::setPanelPalette() {
	_skyScreen->setPalette(SkyEngine::_systemVars.gameVersion <= 330 ? kPanelPaletteOld : kPanelPalette);
}

// Blanks the system's screen from a buffer of its own and leaves _screenBuf alone.
void Control::clearWholeScreen() {
	std::vector<byte> blank(kPanelWidth * kPanelHeight, 0);
	_system->copyRectToScreen(blank.data(), kPanelWidth, 0, 0, kPanelWidth, kPanelHeight);
	_system->updateScreen();
}

// Gives the screen back to the game. It needs _screenBuf for the blank picture, so removePanel
// comes after that.
void Control::leavePanel() {
	memset(_screenBuf, 0, kPanelWidth * kPanelHeight);
	_system->copyRectToScreen(_screenBuf, kPanelWidth, 0, 0, kPanelWidth, kPanelHeight);
	if (!SkyEngine::_systemVars.quitGame)
		_system->updateScreen();
	_skyScreen->forceRefresh();
	// currentPalette, _savedMouse and _savedCharSet may have been replaced by a restored game in
	// the meantime. Applying them here is what makes the restored palette, cursor and font take
	// effect.
	_skyScreen->setPaletteData(_skyLogic->paletteData(SkyEngine::_systemVars.currentPalette));
	removePanel();
	_skyMouse->setCursor(_savedMouse, 0, 0);
	_skyText->selectFont(_savedCharSet < Text::kNumFonts ? _savedCharSet : 0);
}

// Runs the options screen until it is left, pumping events in steps of 50 ms. Each round finds the
// element under the pointer, shows its label and passes a click to handleClick, whose result
// decides whether the panel closes.
void Control::openControlPanel() {
	if (SkyEngine::isDemoVersion())
		return;
	initPanel();
	// The font has to be noted before font 0 is selected, or leavePanel would bring back the
	// panel's font instead of the game's.
	_savedCharSet = _skyText->currentFont();
	_skyText->selectFont(0);
	clearWholeScreen();
	setPanelPalette();
	drawMainPanel();
	_savedMouse = _skyMouse->currentCursor();
	_skyMouse->setCursor(Mouse::kMouseNormal, 0, 0);

	bool quitPanel = false;
	_curButton = nullptr;
	_clickLatched = false;
	while (!quitPanel && !SkyEngine::_systemVars.quitGame) {
		_text->drawToScreen(true);
		_system->updateScreen();
		// Cleared in each round so that a button held down counts as one click. The slides need it
		// still set when their handler starts, so it is cleared before the pump and not after it.
		_mouseClicked = false;
		pumpEvents(50);
		if (keyPumped(27)) {
			quitPanel = true;
			break;
		}
		const bool clicked = takeClick();
		bool haveButton = false;
		for (ConResource *b : _controlPanLookList) {
			if (!b->isMouseOver(_mouseX, _mouseY))
				continue;
			haveButton = true;
			showHoverText(b);
			if (clicked && b->_onClick) {
				const uint16 clickRes = handleClick(b);
				// Once the game is quitting, nothing more is drawn.
				if (!_panelOpen || SkyEngine::_systemVars.quitGame)
					break;
				// The click may have covered the panel with the slot list or a question, so
				// everything is drawn again. The label is taken out first and drawn last, which
				// makes it save the fresh background.
				_text->flushForRedraw();
				drawMainPanel();
				_text->drawToScreen(true);
				// A cancelled list, a failed save or a failed restore leads back to the main panel
				// instead.
				if (clickRes == kQuitPanel || clickRes == kGameSaved || clickRes == kGameRestored)
					quitPanel = true;
			}
			break;
		}
		if (!haveButton)
			showHoverText(nullptr);
	}
	leavePanel();
}

// Drawn by hand because 255 is the transparent value in this sprite, while ConResource leaves out
// 0. The pixels are clipped one by one, but the final copy takes the full 27 by 22 rectangle, so x
// and y have to leave room for it.
void Control::drawCross(uint16 x, uint16 y) {
	const Sprite &c = _sprites[kSprCross];
	const byte *pix = c.data + kDataFileHeaderSize;
	for (int row = 0; row < kCrossH; row++)
		for (int col = 0; col < kCrossW; col++) {
			const byte v = pix[row * kCrossW + col];
			if (v != 255 && x + col < kPanelWidth && y + row < kPanelHeight)
				_screenBuf[(y + row) * kPanelWidth + x + col] = v;
		}
	_system->copyRectToScreen(_screenBuf + y * kPanelWidth + x, kPanelWidth, x, y, kCrossW, kCrossH);
}

// Redraws the markers first, which wipes crosses from an earlier state, then crosses out what is
// switched off: speech at x 151, text at x 173.
void Control::drawTextCross(uint32 flags) {
	_bodge->drawToScreen(false);
	if (!(flags & kFlagAllowSpeech))
		drawCross(151, 124);
	if (!(flags & kFlagAllowText))
		drawCross(173, 124);
}

// Redraws from back to front, so the panel picture comes first. _slode lies beneath both handles
// and has to precede them.
void Control::drawMainPanel() {
	memset(_screenBuf, 0, kPanelWidth * kPanelHeight);
	// The blank copy also clears whatever the slot list left outside the panel picture.
	_system->copyRectToScreen(_screenBuf, kPanelWidth, 0, 0, kPanelWidth, kPanelHeight);
	_controlPanel->drawToScreen(false);
	_exitButton->drawToScreen(false);
	_savePanButton->drawToScreen(false);
	_restorePanButton->drawToScreen(false);
	_dosPanButton->drawToScreen(false);
	_restartPanButton->drawToScreen(false);
	_fxPanButton->drawToScreen(false);
	_musicPanButton->drawToScreen(false);
	_slode->drawToScreen(true);
	_slide->drawToScreen(true);
	_slide2->drawToScreen(true);
	_bodge->drawToScreen(true);
	if (SkyEngine::isCdVersion())
		drawTextCross(SkyEngine::_systemVars.flags & (kFlagAllowText | kFlagAllowSpeech));
	_statusBar->drawToScreen();
}

// Prepares the label without drawing it; the caller's loop does that through _text. Rendering
// happens only when the text number changes, while the position follows the pointer with each
// call. Null removes the label.
void Control::showHoverText(ConResource *pButton) {
	if (!pButton) {
		free(_textSprite);
		_textSprite = nullptr;
		_curButtonText = 0;
		_text->setSprite(nullptr, 0);
		_curButton = nullptr;
		return;
	}
	_curButton = pButton;
	if (pButton->_text != _curButtonText) {
		free(_textSprite);
		_textSprite = nullptr;
		_curButtonText = pButton->_text;
		// A text number of 0, as on the arrow buttons, means no label.
		if (pButton->_text) {
			RenderedText t = pButton->_text == kAutosaveText
			                     ? _skyText->renderText(kAutosaveLabel, nullptr, false, TextResource::kSaveWidth, 255)
			                     : _skyText->renderText((uint16)pButton->_text, nullptr, false, TextResource::kSaveWidth,
			                                            255);
			_textSprite = t.textData;
		}
		_text->setSprite(_textSprite, _textSprite ? Text::spriteSize(_textSprite) : 0);
	}
	// 12 pixels to the right of the pointer and 16 above it, held at the top edge: a pointer at
	// (100, 10) puts the label at (112, 0).
	_text->setXY((uint16)(_mouseX + 12), (uint16)MAX(_mouseY - 16, 0));
}

// Handles events for ms milliseconds, or until the game quits. The mouse fields carry over between
// calls, but the key list starts empty with each one, so keys have to be read before the next
// pump, including the one inside flashButton.
void Control::pumpEvents(uint32 ms) {
	const uint32 start = _system->getMillis();
	_keyCount = 0;
	for (;;) {
		OSystem::Event event;
		while (_system->pollEvent(event)) {
			switch (event.type) {
			case OSystem::kEventKeyDown: {
				// Keys typed faster than the pump runs all count; a function key's value is
				// not a character, so F10 (291) is not "#".
				const uint16 key = event.kbd.keycode == 8 ? 8 : event.kbd.ascii;
				// Once the list is full, further keys of this pump are dropped.
				if (key && key < 256 && _keyCount < kMaxPumpedKeys)
					_keys[_keyCount++] = (uint8)key;
				break;
			}
			case OSystem::kEventMouseMove:
				_mouseX = event.mouse.x;
				_mouseY = event.mouse.y;
				break;
			case OSystem::kEventLButtonDown:
				_mouseX = event.mouse.x;
				_mouseY = event.mouse.y;
				_mouseClicked = true;
				// Stays set after the release, which clears only _mouseClicked, so a quick press
				// is still seen by takeClick.
				_clickLatched = true;
				break;
			case OSystem::kEventLButtonUp:
				_mouseClicked = false;
				_skyMouse->leftButtonUp();
				break;
			case OSystem::kEventQuit:
				SkyEngine::_systemVars.quitGame = 1;
				break;
			default:
				break;
			}
		}
		const uint32 now = _system->getMillis();
		// The unsigned difference stays right when the millisecond counter wraps around.
		if (now - start >= ms || SkyEngine::_systemVars.quitGame)
			return;
		// Sleeps at most 20 ms at a time, so events are picked up promptly: a wait of 50 ms is
		// split into about 20, 20 and 10.
		_system->delayMillis(MIN<uint32>(ms - (now - start), 20));
	}
}

// Looks only at the keys of the latest pump.
bool Control::keyPumped(uint8 key) const {
	for (uint32 i = 0; i < _keyCount; i++)
		if (_keys[i] == key)
			return true;
	return false;
}

bool Control::takeClick() {
	// A press counts even when it was released within the same pump.
	const bool clicked = _mouseClicked || _clickLatched;
	// The latch is used up here, while _mouseClicked stays set until the release or until the
	// calling loop clears it.
	_clickLatched = false;
	return clicked;
}

// Shows the next frame for 150 ms as a pressed look. An element already at its last frame is left
// alone, such as the one-frame arrows or the effects button while it shows frame 2.
void Control::flashButton(ConResource *pButton) {
	if (pButton->_curSprite + 1 >= pButton->_numSprites)
		return;
	pButton->_curSprite++;
	pButton->drawToScreen(false);
	_system->updateScreen();
	pumpEvents(150);
	pButton->_curSprite--;
	pButton->drawToScreen(false);
	_system->updateScreen();
}

// Carries out an element's click routine. The returned code is read by openControlPanel and
// runSlotList, which decide from it whether to close, refresh or carry on.
uint16 Control::handleClick(ConResource *pButton) {
	switch (pButton->_onClick) {
	case 0:
		return kNoResult;
	case kRestoreGamePanel:
		if (!mayOpenSlots())
			return kCancelPressed;
		flashButton(pButton);
		return runSlotList(false);
	case kSaveGamePanel:
		if (!mayOpenSlots())
			return kCancelPressed;
		flashButton(pButton);
		return runSlotList(true);
	case kSaveAGame:
		flashButton(pButton);
		// _listNames points at the edited names while the save list runs, so the slot and its new
		// name are written together.
		return writeSlot(_listNames);
	case kRestoreAGame:
		flashButton(pButton);
		return restoreGameFromFile(false);
	case kRestoreAuto:
		flashButton(pButton);
		return restoreGameFromFile(true);
	case kSpCancel:
		flashButton(pButton);
		return kCancelPressed;
	case kShiftDownFast:
		flashButton(pButton);
		return shiftDown(9);
	case kShiftDownSlow:
		flashButton(pButton);
		return shiftDown(1);
	case kShiftUpFast:
		flashButton(pButton);
		return shiftUp(9);
	case kShiftUpSlow:
		flashButton(pButton);
		return shiftUp(1);
	case kSpeedSlide:
		// No flash for the slides: it would pump events for 150 ms, and a release in that time
		// would end the drag before it began.
		return doSpeedSlide();
	case kMusicSlide:
		doMusicSlide();
		return kNoResult;
	case kToggleFx:
		toggleFx(pButton);
		return kToggledFx;
	case kToggleMs:
		flashButton(pButton);
		toggleMusic(pButton);
		return kToggledFx;
	case kToggleText:
		flashButton(pButton);
		return toggleText();
	case kExit:
		flashButton(pButton);
		return kQuitPanel;
	case kRestart:
		flashButton(pButton);
		if (askYesNo("Restart?")) {
			// The restart works like a restored game, so the result is the same and closes the
			// panel.
			restartFromBeginning();
			return kGameRestored;
		}
		return kNoResult;
	case kQuitToDos:
		flashButton(pButton);
		// Setting the flag is enough, since each panel loop tests it.
		if (askYesNo("Quit to DOS?"))
			SkyEngine::_systemVars.quitGame = 1;
		return kNoResult;
	default:
		error("Control::handleClick: unknown routine: %X", pButton->_onClick);
	}
}

// Draws the question over the panel and waits for a click on one of the two answers. Quitting
// counts as no. The box is not erased here; openControlPanel redraws the panel after the click has
// been handled.
bool Control::askYesNo(const char *question) {
	_yesNo->drawToScreen(true);
	const uint16 boxWidth = _yesNo->spriteWidth();
	RenderedText t = _skyText->renderText(question, nullptr, true, (uint16)(boxWidth > 8 ? boxWidth - 8 : 8), 37);
	const uint16 textHeight = READ_LE_UINT16(t.textData + kHeaderHeight);
	// Centres the text in a height of 28 pixels below y 54: a text 12 high starts at 54 + 8 = 62.
	// Taller text starts at 54.
	ConResource dlgText(t.textData, Text::spriteSize(t.textData), 1, 0, 62,
	                    (uint16)(54 + (textHeight < 28 ? (28 - textHeight) / 2 : 0)), 0, 0, _system, _screenBuf);
	dlgText.drawToScreen(true);
	uint16 cursor = Mouse::kMouseNormal;
	_skyMouse->setCursor(cursor, 0, 0);
	int answer = -1;
	// Drops a press latched before the question appeared, so it cannot answer it.
	_clickLatched = false;
	while (answer < 0 && !SkyEngine::_systemVars.quitGame) {
		_system->updateScreen();
		pumpEvents(50);
		// The answers are part of the box picture and not elements of their own, so their areas
		// are given as fixed screen coordinates, both 38 by 28 pixels.
		const bool inYes = _mouseX >= 77 && _mouseX <= 114 && _mouseY >= 83 && _mouseY <= 110;
		const bool inNo = _mouseX >= 156 && _mouseX <= 193 && _mouseY >= 83 && _mouseY <= 110;
		const uint16 wanted = (inYes || inNo) ? Mouse::kMouseCross : Mouse::kMouseNormal;
		if (wanted != cursor) {
			cursor = wanted;
			_skyMouse->setCursor(cursor, 0, 0);
		}
		// A click outside both areas is used up without effect.
		if (takeClick()) {
			if (inYes)
				answer = 1;
			else if (inNo)
				answer = 0;
		}
	}
	free(t.textData);
	if (cursor != Mouse::kMouseNormal)
		_skyMouse->setCursor(Mouse::kMouseNormal, 0, 0);
	return answer == 1;
}

// Follows the mouse while the button is held. The handle moves by the distance from where the drag
// began, so it does not jump to the pointer. The new speed is stored on release.
uint16 Control::doSpeedSlide() {
	const int startMouseY = _mouseY;
	const uint16 startY = _slide->_y;
	// Keeps the present speed if the loop does not run at all.
	uint16 frameLength = SkyEngine::_systemVars.frameMillis;
	while (_mouseClicked && !SkyEngine::_systemVars.quitGame) {
		pumpEvents(50);
		int y = startY + (_mouseY - startMouseY);
		y = CLIP(y, 103, 114);
		// The neighbours of 109 snap to it, which makes the 50 ms setting easy to hit.
		if (y == 108 || y == 110)
			y = 109;
		if (y != _slide->_y) {
			// _slode covers the old handle and the other slide's too, so both handles are drawn
			// again after it.
			_slode->drawToScreen(false);
			_slide->_y = (uint16)y;
			_slide->drawToScreen(true);
			_slide2->drawToScreen(true);
			_system->updateScreen();
		}
		// Turns the position into milliseconds per frame: y 103 gives 2, 109 gives 50 and 114
		// gives 90.
		frameLength = (uint16)(8 * _slide->_y - 822);
	}
	// The press that began the drag must not count again as a click in the panel's loop.
	_clickLatched = false;
	SkyEngine::_systemVars.frameMillis = frameLength;
	return kSpeedChanged;
}

// Works like doSpeedSlide, except that the volume changes during the drag so the player hears it.
void Control::doMusicSlide() {
	const int startMouseY = _mouseY;
	const uint16 startY = _slide2->_y;
	while (_mouseClicked && !SkyEngine::_systemVars.quitGame) {
		pumpEvents(50);
		int y = startY + (_mouseY - startMouseY);
		y = CLIP(y, 59, 91);
		if (y != _slide2->_y) {
			_slode->drawToScreen(false);
			_slide->drawToScreen(true);
			_slide2->_y = (uint16)y;
			_slide2->drawToScreen(true);
			_system->updateScreen();
			// The mask drops 256, so y 59 gives 256 & 255 = 0 and volume 127, and y 60 gives 123.
			// At y 91 the term is 128, the result is -1, and the test below turns it into 0.
			int volume = 127 - ((4 * y + 20) & 255);
			if (volume & 0x80)
				volume = 0;
			_skyMusic->setMusicVolume((uint16)volume);
		}
	}
	_clickLatched = false;
}

// Changes the flag, the button's frame and its text together. The new text number makes
// showHoverText render the label again while the pointer is still on the button.
void Control::toggleFx(ConResource *pButton) {
	SkyEngine::_systemVars.flags ^= kFlagFxOff;
	if (SkyEngine::_systemVars.flags & kFlagFxOff) {
		pButton->_curSprite = 0;
		pButton->_text = 28759;
	} else {
		pButton->_curSprite = 2;
		pButton->_text = 28758;
	}
	_statusBar->setToText((uint16)pButton->_text);
	pButton->drawToScreen(true);
	showHoverText(pButton);
	_system->updateScreen();
}

// The button looks the same in both states, so the status line alone tells the player the result.
// Only the low four bits of currentMusic select the tune.
void Control::toggleMusic(ConResource *pButton) {
	(void)pButton;
	if (SkyEngine::_systemVars.flags & kFlagMusicOff) {
		SkyEngine::_systemVars.flags &= ~kFlagMusicOff;
		_skyMusic->startMusic(SkyEngine::_systemVars.currentMusic & 15);
		_statusBar->setToText((uint16)28760);
	} else {
		SkyEngine::_systemVars.flags |= kFlagMusicOff;
		_skyMusic->startMusic(0);
		_statusBar->setToText((uint16)28761);
	}
}

// Steps from text to speech, from speech to both, and from both back to text. The last branch also
// catches neither being set, so one of them is on after each click.
uint16 Control::toggleText() {
	uint32 flags = SkyEngine::_systemVars.flags & (kFlagAllowText | kFlagAllowSpeech);
	uint16 statusText;
	if (flags == kFlagAllowText) {
		flags = kFlagAllowSpeech;
		statusText = 28693;
	} else if (flags == kFlagAllowSpeech) {
		flags = kFlagAllowSpeech | kFlagAllowText;
		statusText = 28724;
	} else {
		flags = kFlagAllowText;
		statusText = 28707;
	}
	// Replaces these two bits and keeps every other flag.
	SkyEngine::_systemVars.flags = (SkyEngine::_systemVars.flags & ~(kFlagAllowText | kFlagAllowSpeech)) | flags;
	Common::ConfigManager::instance().setBool("subtitles", (flags & kFlagAllowText) != 0);
	drawTextCross(flags);
	_statusBar->setToText(statusText);
	_system->updateScreen();
	return kToggledFx;
}

// Moves the first visible slot, at most so far that the last nine fill the list. With 999 slots
// the limit is 990: a fast step from 985 ends there instead of at 994. At the end it reports
// kNoResult, which spares the redraw.
uint16 Control::shiftDown(uint8 speed) {
	const uint16 last = kMaxSaveGames - 9;
	if (_saveListTop >= last)
		return kNoResult;
	if (speed == 9)
		_saveListTop = (uint16)MIN<uint32>(_saveListTop + 9u, last);
	else
		_saveListTop++;
	return kShiftDown;
}

// Returns kShiftDown as well, because that code tells runSlotList that the list has moved, in
// either direction.
uint16 Control::shiftUp(uint8 speed) {
	if (!_saveListTop)
		return kNoResult;
	if (speed == 9)
		_saveListTop = _saveListTop >= 9 ? (uint16)(_saveListTop - 9) : 0;
	else
		_saveListTop--;
	return kShiftDown;
}

// ---- the save and restore list ----

uint32 Control::nameWidth(const char *name) {
	return _skyText->measureText(name);
}

// Renders the nine visible names into entries 0 to 8 and the text cursor into entry 9, freeing
// what was there. The array has to be zeroed before the first call, and firstNum must leave nine
// slots, which the shift methods ensure.
void Control::setUpGameSprites(const char *names, Sprite *nameSprites, uint16 firstNum, uint16 selectedGame) {
	for (uint16 i = 0; i < 9; i++) {
		free(nameSprites[i].data);
		const uint16 slot = (uint16)(firstNum + i);
		const char *name = names + slot * kMaxTextLen;
		// Names are drawn in colour 37. The selected one needs another, because showSprites fills
		// the bar behind it with 37.
		RenderedText t = _skyText->renderText(name, nullptr, false, TextResource::kSaveWidth,
		                                      slot == selectedGame ? 0 : 37);
		nameSprites[i].data = t.textData;
		nameSprites[i].size = Text::spriteSize(t.textData);
		// Remembered for showSprites, which puts the cursor behind the name.
		if (slot == selectedGame)
			_enteredTextWidth = t.textWidth;
	}
	free(nameSprites[9].data);
	RenderedText cursor = _skyText->renderText("-", nullptr, false, 15, 0);
	nameSprites[9].data = cursor.textData;
	nameSprites[9].size = Text::spriteSize(cursor.textData);
}

// Draws the rows 12 pixels apart, the first at y 32 and the ninth at 128. Old rows are not erased
// here, so runSlotList draws _savePanel first.
void Control::showSprites(Sprite *nameSprites, bool allowSave) {
	for (uint16 i = 0; i < 9; i++) {
		const uint16 y = (uint16)(32 + 12 * i);
		const bool selected = (uint16)(_saveListTop + i) == _selectedGame;
		if (selected) {
			for (uint16 row = 0; row < 11; row++)
				memset(_screenBuf + (y + row) * kPanelWidth + 38, 37, 184);
		}
		// A name that wrapped shows its first line only.
		ConResource line(nameSprites[i].data, nameSprites[i].size, 1, 0, 38, y, 0, 0, _system, _screenBuf);
		// The height in the header is lowered for the draw and then put back, so the header
		// matches its pixels again.
		const uint16 h = line.spriteHeight();
		if (h > 12) {
			byte *d = (byte *)nameSprites[i].data;
			WRITE_LE_UINT16(d + kHeaderHeight, 12);
			line.drawToScreen(selected);
			WRITE_LE_UINT16(d + kHeaderHeight, h);
		} else {
			line.drawToScreen(selected);
		}
		if (selected && allowSave) {
			// One pixel behind the end of the name, which begins at x 38.
			ConResource cursor(nameSprites[9].data, nameSprites[9].size, 1, 0, (uint16)(_enteredTextWidth + 39),
			                   (uint16)(36 + 12 * i), 0, 0, _system, _screenBuf);
			cursor.drawToScreen(true);
		}
		// The bar was written straight into the buffer, so the whole row has to be sent to the
		// system.
		_system->copyRectToScreen(_screenBuf + y * kPanelWidth + 38, kPanelWidth, 38, y, 184, 12);
	}
}

// Edits a name in place. The slot number at its start is protected: backspace stops at
// kNamePrefixLen.
void Control::handleKeyPress(uint8 key, char *textBuf) {
	const size_t len = strlen(textBuf);
	if (key == 8) {
		if (len > kNamePrefixLen)
			textBuf[len - 1] = 0;
		return;
	}
	static const char kAllowed[] = " ,().='-&+!?\"";
	// The test for a nonzero key is needed because strchr would find the closing 0 of the list.
	const bool allowed = (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z') || (key >= '0' && key <= '9') ||
	                     (key && strchr(kAllowed, key));
	if (!allowed)
		return;
	// The width is measured before the character is added, so a name may go past kMaxNameWidth by
	// one character. The length test keeps room for the closing 0.
	if (nameWidth(textBuf) <= kMaxNameWidth && len < kMaxTextLen - 1) {
		textBuf[len] = (char)key;
		textBuf[len + 1] = 0;
	}
}

// Runs the save or the restore list and returns the code of the last action. Names are edited in a
// local copy that reaches the disk only with a save, so cancelling discards the typing.
uint16 Control::runSlotList(bool allowSave) {
	// Keys typed on the main panel must not end up in a name.
	_keyCount = 0;
	showHoverText(nullptr);
	_text->drawToScreen(true);
	if (allowSave)
		_system->setFeatureState(OSystem::kFeatureTextInput, true);

	ConResource **lookList;
	uint16 lookListLen;
	if (allowSave) {
		lookList = _savePanLookList;
		lookListLen = 6;
	} else {
		lookList = _restorePanLookList;
		// Checked once on opening: the autosave button is offered only if its file can be opened.
		lookListLen = hasAutosaveFile() ? 7 : 6;
	}
	const bool withAutoSave = lookListLen == 7;

	std::vector<char> names(kMaxSaveGames * kMaxTextLen);
	loadNames(names.data());
	// Points into the local vector, so it has to be cleared before this method returns.
	_listNames = allowSave ? names.data() : nullptr;
	Sprite nameSprites[10];
	// setUpGameSprites frees each entry before filling it, so they have to start as null.
	memset(nameSprites, 0, sizeof(nameSprites));

	_saveListTop = 0;
	_selectedGame = 0;
	bool quitPanel = false;
	bool refreshNames = true;
	uint16 clickRes = 0;
	_clickLatched = false;

	while (!quitPanel && !SkyEngine::_systemVars.quitGame) {
		if (refreshNames) {
			// The label is removed before the list is redrawn, and the draw below the block then
			// saves the new background.
			_text->flushForRedraw();
			_savePanel->drawToScreen(false);
			_quitButton->drawToScreen(false);
			if (withAutoSave)
				_autoSaveButton->drawToScreen(false);
			setUpGameSprites(names.data(), nameSprites, _saveListTop, _selectedGame);
			showSprites(nameSprites, allowSave);
			refreshNames = false;
		}
		_text->drawToScreen(true);
		_system->updateScreen();
		_mouseClicked = false;
		pumpEvents(50);

		if (keyPumped(27)) {
			clickRes = kCancelPressed;
			break;
		}
		const bool clicked = takeClick();
		ConResource *act = nullptr;
		// Keys in the order typed; Enter acts on what was typed before it.
		for (uint32 k = 0; k < _keyCount && !act; k++) {
			const uint8 key = _keys[k];
			// Does the same as a click on entry 0, which is the save or the restore button.
			if (key == 13 || key == 15) {
				act = lookList[0];
			} else if (allowSave) {
				handleKeyPress(key, names.data() + _selectedGame * kMaxTextLen);
				refreshNames = true;
			}
		}

		bool haveButton = false;
		for (uint16 i = 0; i < lookListLen && !act; i++) {
			if (!lookList[i]->isMouseOver(_mouseX, _mouseY))
				continue;
			showHoverText(lookList[i]);
			haveButton = true;
			if (clicked && lookList[i]->_onClick)
				act = lookList[i];
			break;
		}
		if (act) {
			clickRes = handleClick(act);
			if (SkyEngine::_systemVars.quitGame)
				break;
			switch (clickRes) {
			case kShiftDown:
				// After a shift the old selection may be out of view, so the top row is selected.
				_selectedGame = _saveListTop;
				refreshNames = true;
				break;
			case kSaveFailed:
				displayMessage("Could not save game in directory '%s'", _saveFileMan->getSavePath());
				// The list closes, but openControlPanel does not close on this code, so the player
				// is back on the main panel.
				quitPanel = true;
				break;
			case kGameSaved:
				// The save wrote the names with the slot.
				quitPanel = true;
				break;
			case kGameRestored:
			case kCancelPressed:
				quitPanel = true;
				break;
			case kRestoreFailed:
				// The list stays open for another choice.
				refreshNames = true;
				break;
			default:
				break;
			}
			// The click has been used by a button and must not also select a row.
			continue;
		}
		if (clicked && _mouseX >= 38 && _mouseX <= 222 && _mouseY >= 32 && _mouseY <= 139) {
			// The 108 pixels from 32 to 139 are nine rows of 12. A click at y 57 gives 25 / 12 =
			// 2, the third row, counted from _saveListTop.
			_selectedGame = (uint16)(_saveListTop + (_mouseY - 32) / 12);
			refreshNames = true;
		}
		if (!haveButton)
			showHoverText(nullptr);
	}

	for (Sprite &s : nameSprites)
		free(s.data);
	_listNames = nullptr;
	if (allowSave)
		_system->setFeatureState(OSystem::kFeatureTextInput, false);
	return clickRes;
}

// Opens the restore list without the main panel. The result is not needed: leavePanel applies the
// saved fields, which hold either the restored game's values or those noted here.
void Control::openRestoreList() {
	if (SkyEngine::isDemoVersion())
		return;
	initPanel();
	_savedCharSet = _skyText->currentFont();
	_skyText->selectFont(0);
	clearWholeScreen();
	setPanelPalette();
	_savedMouse = _skyMouse->currentCursor();
	_skyMouse->setCursor(Mouse::kMouseNormal, 0, 0);
	runSlotList(false);
	leavePanel();
}

// Restores a game without showing a list. Slot 0 means the autosave and slot n the file n - 1, so
// slot 1 reads SKY-QX.000. The panel is set up for its buffer and palette, not for input.
uint16 Control::restoreFromStart(uint16 slot) {
	initPanel();
	// Font and cursor are noted before the read, because parseSaveData replaces them when it
	// succeeds.
	_savedCharSet = _skyText->currentFont();
	_savedMouse = _skyMouse->currentCursor();
	_skyText->selectFont(0);
	_system->copyRectToScreen(_screenBuf, kPanelWidth, 0, 0, kPanelWidth, kPanelHeight);
	_system->updateScreen();
	setPanelPalette();
	_skyMouse->setCursor(Mouse::kMouseNormal, 0, 0);

	uint16 result;
	if (slot == 0) {
		result = readSaveFile(true);
	} else {
		_selectedGame = (uint16)(slot - 1);
		result = readSaveFile(false);
	}

	if (result == kGameRestored) {
		_skyScreen->clearScreen();
		_skyScreen->forceRefresh();
		_skyScreen->setPaletteData(_skyLogic->paletteData(SkyEngine::_systemVars.currentPalette));
	} else {
		// After a failure the game's own picture and the startup palette come back.
		_system->copyRectToScreen(_screenBuf, kPanelWidth, 0, 0, kPanelWidth, kPanelHeight);
		_skyScreen->showScreenData(_skyScreen->giveCurrent());
		_skyScreen->setPalette(kFileStartupPalette);
	}
	_skyText->selectFont(_savedCharSet < Text::kNumFonts ? _savedCharSet : 0);
	_skyMouse->setCursor(_savedMouse, 0, 0);
	removePanel();
	return result;
}

// Starts again by feeding the game's reset data through parseSaveData, so a restart sets the same
// state as a restore. Versions below 268 are left as they are.
void Control::restartFromBeginning() {
	if (SkyEngine::_systemVars.gameVersion < 268)
		return;
	uint32 size = 0;
	byte *image = _skyCompact->buildResetImage((uint16)SkyEngine::_systemVars.gameVersion, &size);
	const uint16 result = parseSaveData(image, size);
	free(image);
	// There is no earlier state to return to, so refused reset data ends the program.
	if (result != kGameRestored)
		error("Unable to start the game from its reset data");
	_skyScreen->forceRefresh();
	_skyScreen->clearScreen();
	_skyScreen->setPaletteData(_skyLogic->paletteData(SkyEngine::_systemVars.currentPalette));
	// parseSaveData has just put the cursor type of the reset data into _savedMouse.
	_skyMouse->setCursor(_savedMouse, 0, 0);
	SkyEngine::_systemVars.pastIntro = 1;
}

// Draws the two lines into the game's current picture, so the scene stays visible behind them. It
// uses none of the panel's elements or buffers.
void Control::showGameOver() {
	_skyText->selectFont(0);
	if (_skyScreen->sequenceRunning())
		_skyScreen->abortSequence();
	const uint16 language = SkyEngine::_systemVars.language < 8 ? SkyEngine::_systemVars.language : 0;
	byte *picture = _skyScreen->giveCurrent();
	const uint16 lines[2] = {80, 104};
	for (int i = 0; i < 2; i++) {
		// Rendered at the full panel width, so a text row and a picture row have the same length
		// and one index fits both.
		RenderedText t = _skyText->renderText(kGameOverLines[language][i], nullptr, true, kPanelWidth, 255);
		const uint32 h = READ_LE_UINT16(t.textData + kHeaderHeight);
		const byte *src = t.textData + kDataFileHeaderSize;
		for (uint32 y = 0; y < h && lines[i] + y < kPanelHeight; y++)
			for (uint32 x = 0; x < kPanelWidth; x++)
				if (src[y * kPanelWidth + x])
					picture[(lines[i] + y) * kPanelWidth + x] = src[y * kPanelWidth + x];
		free(t.textData);
	}
	_skyScreen->dimPalette();
	_skyScreen->showScreenData(picture);
	_system->updateScreen();
}

// ---- save games ----

bool Control::mayOpenSlots() {
	// A talk waiting for the player's choice is not part of a save, so neither list opens until
	// the choice is made.
	if (SkyEngine::_systemVars.flags & kFlagChoosing)
		return false;
	const uint32 screen = Logic::_scriptVariables[kVarScreen];
	// Lets through screens 0 to 81, 85 and 90 to 100. It refuses 82 to 84, 86 to 89 and everything
	// above 100.
	return screen <= 100 && (screen == 85 || screen < 82 || screen > 89);
}

// All CD releases share one name, which fits the rule in checkSaveData that they load each other's
// saves. Other releases put their number in the name: 331 gives SKY-QX331.ASD.
void Control::autosaveName(char *name, size_t size) const {
	if (SkyEngine::isCdVersion())
		snprintf(name, size, "SKY-QX-CD.ASD");
	else
		snprintf(name, size, "SKY-QX%03d.ASD", (int)SkyEngine::_systemVars.gameVersion);
}

// Writes the game state into dest, which has to hold kMaxSaveBlock bytes, and returns the length
// or 0 if the compacts do not fit. The order of the fields is the file format: checkSaveData and
// parseSaveData read them in the same order, so the three have to change together.
uint32 Control::buildSaveBlock(byte *dest) {
	// The first four bytes are left for the total size, which is known only at the end.
	byte *p = dest + 4;
	putLE32(p, kSaveRevision);
	putLE32(p, SkyEngine::_systemVars.gameVersion);
	putLE16(p, _skySound->_savedSounds[0]);
	putLE16(p, _skySound->_savedSounds[1]);
	putLE32(p, SkyEngine::_systemVars.currentMusic);
	// From inside the panel, the font and cursor the game had when it opened.
	putLE32(p, _panelOpen ? _savedCharSet : _skyText->currentFont());
	putLE32(p, _panelOpen ? _savedMouse : _skyMouse->currentCursor());
	putLE32(p, SkyEngine::_systemVars.currentPalette);
	for (uint32 i = 0; i < kNumScriptVars; i++)
		putLE32(p, Logic::_scriptVariables[i]);
	const uint32 *files = _skyDisk->loadedFilesList();
	for (uint32 i = 0; i < Disk::kMaxCachedFiles; i++)
		putLE32(p, files[i]);
	for (uint16 s = 0; s < _skyCompact->numSaveIds(); s++) {
		uint16 elems = 0;
		const uint16 *words = (const uint16 *)_skyCompact->fetchCptInfo(_skyCompact->saveIds()[s], &elems);
		// An entry the game does not have adds no words. The reading side skips it in the same
		// way, so the entries after it stay in step.
		if (!words)
			elems = 0;
		// Tested before each compact is written, so the buffer is not overrun.
		if ((uint32)(p - dest) + elems * 2u > (uint32)kMaxSaveBlock) {
			warning("Save block larger than %d bytes", kMaxSaveBlock);
			return 0;
		}
		for (uint16 w = 0; w < elems; w++)
			putLE16(p, words[w]);
	}
	const uint32 size = (uint32)(p - dest);
	// putLE32 moves its pointer, so a copy is passed. The stored size includes its own four bytes.
	byte *start = dest;
	putLE32(start, size);
	return size;
}

// Writes the selected slot and, if names is not null, the names file with it.
uint16 Control::writeSlot(const char *names) {
	char name[32];
	// The number in the file name counts from 0: the slot listed as 1 is SKY-QX.000.
	snprintf(name, sizeof(name), "SKY-QX.%03d", _selectedGame);
	Common::OutSaveFile *out = _saveFileMan ? _saveFileMan->openForSaving(name) : nullptr;
	if (!out)
		return kSaveFailed;
	std::vector<byte> block(kMaxSaveBlock);
	const uint32 size = buildSaveBlock(block.data());
	bool ok = size != 0 && out->write(block.data(), size) == size;
	// Flushed before the error test, so that errors in buffered data are seen too.
	out->flush();
	ok = ok && !out->hasIoError();
	// The names file is written in full before either file takes its place, and the two
	// renames follow each other at once: a save cut short leaves both old or both new but
	// for the moment between the renames. Until finalize succeeds the slot's previous save
	// stays in place.
	Common::OutSaveFile *namesOut = nullptr;
	bool namesOk = true;
	if (ok && names) {
		namesOut = _saveFileMan->openForSaving(kNamesFile);
		namesOk = namesOut && writeNames(*namesOut, names);
	}
	ok = ok && namesOk && out->finalize();
	delete out;
	if (namesOut) {
		// The names file takes its place only after the slot's file has.
		namesOk = namesOk && ok && namesOut->finalize();
		delete namesOut;
	}
	// The game itself is stored at this point, so a problem with the names is reported but still
	// counts as saved.
	if (ok && !namesOk)
		displayMessage("Unable to store Savegame names to file SKY-QX.SAV in directory %s", _saveFileMan->getSavePath());
	return ok ? kGameSaved : kSaveFailed;
}

// Writes the same block as a slot, but under the autosave's name and without touching the names
// file.
void Control::writeAutosave() {
	char name[32];
	autosaveName(name, sizeof(name));
	const char *path = _saveFileMan ? _saveFileMan->getSavePath() : "";
	Common::OutSaveFile *out = _saveFileMan ? _saveFileMan->openForSaving(name) : nullptr;
	if (!out) {
		displayMessage("Unable to create autosave file '%s' in directory '%s'", name, path);
		return;
	}
	std::vector<byte> block(kMaxSaveBlock);
	const uint32 size = buildSaveBlock(block.data());
	bool ok = size != 0 && out->write(block.data(), size) == size;
	out->flush();
	ok = ok && !out->hasIoError();
	ok = out->finalize() && ok;
	delete out;
	if (!ok)
		displayMessage("Unable to write autosave file '%s' in directory '%s'. Disk full?", name, path);
}

// Only tries to open the file. A damaged autosave still gets its button and is refused later by
// readSaveFile.
bool Control::hasAutosaveFile() {
	char name[32];
	autosaveName(name, sizeof(name));
	Common::InSaveFile *in = _saveFileMan ? _saveFileMan->openForLoading(name) : nullptr;
	delete in;
	return in != nullptr;
}

// Fills every entry with its number, then adds the names from the file. There they stand without
// numbers, one after another, each ended by a 0, so the position decides the slot. Without a file
// the entries keep just their numbers.
void Control::loadNames(char *names) {
	memset(names, 0, kMaxSaveGames * kMaxTextLen);
	for (uint16 i = 0; i < kMaxSaveGames; i++)
		snprintf(names + i * kMaxTextLen, kMaxTextLen, "%3d: ", i + 1);
	Common::InSaveFile *in = _saveFileMan ? _saveFileMan->openForLoading(kNamesFile) : nullptr;
	if (!in)
		return;
	std::vector<char> data(kNamesFileMax + 1, 0);
	const uint32 got = in->read(data.data(), kNamesFileMax);
	delete in;

	// Names are cut to what a slot can hold and the font can show, so a damaged file
	// cannot break the list.
	uint32 pos = 0, damaged = 0;
	for (uint16 i = 0; i < kMaxSaveGames && pos < got; i++) {
		char *entry = names + i * kMaxTextLen;
		size_t len = kNamePrefixLen;
		bool cut = false;
		for (; pos < got && data[pos]; pos++) {
			const uint8 c = (uint8)data[pos];
			// A character that is refused is skipped, not the rest of the file: the loop runs on
			// to the closing 0, so the next name still goes to the right slot.
			if (c < 32 || c > 159 || len >= kMaxTextLen - 1) {
				cut = true;
				continue;
			}
			entry[len++] = (char)c;
			entry[len] = 0;
		}
		pos++;
		// Shortens from the end until the name fits on one line, but leaves the number untouched.
		while (len > kNamePrefixLen && nameWidth(entry) >= TextResource::kSaveWidth) {
			entry[--len] = 0;
			cut = true;
		}
		// Adds 1 per name, however many characters it lost.
		damaged += cut;
	}
	if (damaged)
		warning("%d names of %s were damaged and have been cut short", (int)damaged, kNamesFile);
}

// Writes the names without numbers and underscores. An empty name still gets its 0, which keeps
// the later ones in place: the names A, nothing, B become 41 00 00 42 00.
bool Control::writeNames(Common::OutSaveFile &file, const char *names) {
	std::vector<char> out;
	for (uint16 i = 0; i < kMaxSaveGames; i++) {
		const char *name = names + i * kMaxTextLen + kNamePrefixLen;
		for (uint32 k = 0; k < kMaxTextLen - kNamePrefixLen && name[k]; k++)
			if (name[k] != '_')
				out.push_back(name[k]);
		out.push_back(0);
	}
	const bool ok = file.write(out.data(), (uint32)out.size()) == out.size();
	file.flush();
	return ok && !file.hasIoError();
}

// Writes the names file by itself, while writeSlot ties it to a slot's save.
void Control::saveNames(const char *names) {
	Common::OutSaveFile *file = _saveFileMan ? _saveFileMan->openForSaving(kNamesFile) : nullptr;
	bool ok = file != nullptr;
	if (file) {
		ok = writeNames(*file, names);
		ok = file->finalize() && ok;
		delete file;
	}
	if (!ok)
		displayMessage("Unable to store Savegame names to file SKY-QX.SAV in directory %s",
		               _saveFileMan ? _saveFileMan->getSavePath() : "");
}

uint16 Control::restoreGameFromFile(bool autoSave) {
	return readSaveFile(autoSave);
}

// Reads the autosave or the selected slot completely into memory and passes it to parseSaveData. A
// file that cannot be opened fails without a message, a damaged one with a message.
uint16 Control::readSaveFile(bool autoSave) {
	char name[32];
	if (autoSave)
		autosaveName(name, sizeof(name));
	else
		snprintf(name, sizeof(name), "SKY-QX.%03d", _selectedGame);
	Common::InSaveFile *in = _saveFileMan ? _saveFileMan->openForLoading(name) : nullptr;
	if (!in)
		return kRestoreFailed;
	byte sizeBytes[4];
	uint32 size = 0;
	std::vector<byte> block;
	bool ok = in->read(sizeBytes, 4) == 4;
	if (ok) {
		size = READ_LE_UINT32(sizeBytes);
		// The size comes from the file, so it is limited before memory is reserved. The lower
		// bound of 4 keeps size - 4 from wrapping.
		ok = size >= 4 && size <= kMaxReadBlock;
	}
	if (ok) {
		block.resize(size);
		// The size field goes back to the front, as the parser counts its offsets from there.
		memcpy(block.data(), sizeBytes, 4);
		ok = in->read(block.data() + 4, size - 4) == size - 4;
	}
	// Damage behind the block (a wrong check sum, a cut trailer) refuses the file too.
	ok = ok && in->readToEnd();
	delete in;
	if (!ok) {
		displayMessage("Can't read from file '%s'", name);
		return kRestoreFailed;
	}
	const uint16 result = parseSaveData(block.data(), size);
	SkyEngine::_systemVars.pastIntro = 1;
	return result;
}

bool Control::validCompactId(uint32 id) {
	// The top 4 bits of an id select the data list and the low 12 the entry: 0x3012 is entry 0x12
	// of list 3. Both are tested before the fetch.
	if (id > 0xFFFF || (id >> 12) >= _skyCompact->numDataLists() || (id & 0xFFF) >= _skyCompact->dataListLength((uint16)(id >> 12)))
		return false;
	const void *cpt = _skyCompact->fetchCpt((uint16)id);
	// checkSaveData uses this for the palette, so at least 384 words have to remain from that
	// place on.
	return cpt && _skyCompact->wordsFrom(cpt) >= 384;
}

// Reads one compact in the layout used before revision 6, where a flags word tells which parts
// follow. With apply false it only checks, with apply true it also writes. Both runs move srcPos
// over the same bytes, so a block that passed the check can be imported without reading past its
// end.
bool Control::importOldCompact(Common::String &problem, Compact *destCpt, const byte *&srcPos, const byte *end,
                               uint16 numElems, uint16 type, const char *name, bool apply) {
	(void)type;
	uint16 *cptWords = (uint16 *)destCpt;
	char msg[512];
	auto read16 = [&](uint16 &v) {
		if (end - srcPos < 2)
			return false;
		v = READ_LE_UINT16(srcPos);
		srcPos += 2;
		return true;
	};
	// Words beyond the end of the compact are dropped, and in the checking run all of them are.
	auto put = [&](uint32 word, uint16 v) {
		if (apply && word < numElems)
			cptWords[word] = v;
	};
	uint16 flags;
	if (!read16(flags)) {
		problem = "Savegame data ends inside a compact";
		return false;
	}
	// Each flag promises words up to a certain index, so a compact too short for them cannot match
	// the record. This is settled before anything is written.
	if (((flags & 1) || (flags & 0x40)) && numElems < 54)
		goto sizeMismatch;
	if ((flags & 2) && numElems <= 66)
		goto sizeMismatch;
	if ((flags & 4) && numElems <= 79)
		goto sizeMismatch;
	if (((flags & 8) || (flags & 0x10)) && numElems < 93)
		goto sizeMismatch;
	{
		// The enclosing block keeps these variables out of scope at the label below; the jumps
		// above could not pass their initialisation otherwise.
		if (flags & 0x20) {
			uint16 grafType, target, pos;
			if (!read16(grafType) || !read16(target) || !read16(pos)) {
				problem = "Savegame data ends inside a compact";
				return false;
			}
			uint16 progId = 0;
			switch (grafType) {
			case 0:
				progId = 0;
				break;
			case 1:
				// Word 53 is in none of the runs copied below, so this is the value the game's own
				// compact holds.
				progId = numElems > 53 ? cptWords[53] : 0;
				break;
			case 2:
				progId = target;
				break;
			case 3: {
				if (target >= 690) {
					snprintf(msg, sizeof(msg), "Illegal GrafixProg type encountered for compact %s", name);
					problem = msg;
					return false;
				}
				// The checking run leaves progId at 0, which has no effect because put writes
				// nothing then.
				if (apply)
					progId = *_skyCompact->elementPointer(destCpt, target);
				break;
			}
			case 4:
				progId = _skyCompact->word(_skyCompact->fetchCpt(kCptTalkTable), target);
				break;
			default:
				snprintf(msg, sizeof(msg), "Illegal GrafixProg type encountered for compact %s", name);
				problem = msg;
				return false;
			}
			put(23, progId);
			put(24, pos);
		}
		// The words of this part are counted and skipped, while 48 and 49 get fixed values.
		// Without the flag both are cleared, so no old value survives the restore.
		if (flags & 0x40) {
			put(48, 315);
			put(49, 1);
			uint16 n;
			if (!read16(n) || (uint32)(end - srcPos) < 2u * n) {
				problem = "Savegame data ends inside a compact";
				return false;
			}
			srcPos += 2 * n;
		} else if (numElems > 48) {
			put(48, 0);
			put(49, 0);
		}
		// The record's words in order, and where each goes.
		auto copyRun = [&](uint32 first, uint32 count) {
			for (uint32 i = 0; i < count; i++) {
				uint16 v;
				if (!read16(v))
					return false;
				put(first + i, v);
			}
			return true;
		};
		// The basic part is 26 words for 0 to 28. Word 5 is not in the record, and 23 and 24 were
		// dealt with above.
		bool ok = copyRun(0, 5) && copyRun(6, 17) && copyRun(25, 4);
		if (ok && (flags & 1))
			ok = copyRun(29, 19) && copyRun(50, 3) && copyRun(54, 1);
		// The bits 2, 4, 8 and 16 announce the size sets 0 to 3. Four words of each are stored:
		// set 2 goes to 55 + 28 = 83 up to 86.
		for (uint32 set = 0; ok && set < 4; set++)
			if (flags & (2 << set))
				ok = copyRun(55 + 14 * set, 4);
		if (!ok) {
			problem = "Savegame data ends inside a compact";
			return false;
		}
		return true;
	}
sizeMismatch:
	snprintf(msg, sizeof(msg), "Cpt %s: Savedata doesn't match cpt size (%d)!\n", name, numElems);
	problem = msg;
	return false;
}

// Decides whether a block can be restored, without changing the game. On refusal it returns false
// with the reason in problem.
bool Control::checkSaveData(const byte *block, uint32 blockSize, Common::String &problem) {
	Common::ByteReader r(block, blockSize);
	const uint32 size = r.u32le();
	const uint32 revision = r.u32le();
	const uint32 version = r.u32le();
	if (r.failed()) {
		formatProblem(problem, "Can't read from file: the save block is only %d bytes long", (int)blockSize);
		return false;
	}
	// Together with the next test this leaves revisions 5 and 6.
	if (revision >= 7) {
		formatProblem(problem, "Unknown save file revision (%d)", (int)revision);
		return false;
	}
	if (revision <= 4) {
		formatProblem(problem, "This savegame version is unsupported.");
		return false;
	}
	// A CD release loads the saves of the other CD releases, and no version it does not know.
	if (version != SkyEngine::_systemVars.gameVersion &&
	    !(SkyEngine::isCdVersion() && SkyEngine::isCdVersionNumber(version))) {
		formatProblem(problem, "This savegame was created by\nBeneath a Steel Sky v0.0%03d\nIt cannot be loaded by this version (v0.0%3d)",
		               (int)version, (int)SkyEngine::_systemVars.gameVersion);
		return false;
	}

	r.skip(2 * 2 + 4); // the remembered effects and the music
	const uint32 charSet = r.u32le();
	r.skip(4); // the mouse cursor
	const uint32 palette = r.u32le();
	r.skip(kNumScriptVars * 4 + Disk::kMaxCachedFiles * 4);
	const uint32 compactStart = r.offset();

	uint32 expected = 0;
	const uint16 numIds = _skyCompact->numSaveIds();
	if (r.failed()) {
		// Serves only as the expected size in the message, since the block ends inside its header.
		expected = kSaveHeaderSize;
	} else if (revision == 6) {
		// In revision 6 each compact is stored in full, so the right length follows from the
		// game's own tables.
		expected = kSaveHeaderSize;
		for (uint16 s = 0; s < numIds; s++) {
			uint16 elems = 0;
			if (!_skyCompact->fetchCptInfo(_skyCompact->saveIds()[s], &elems))
				elems = 0;
			expected += 2u * elems;
		}
	} else {
		// The older layout: walk it once without writing to learn whether it fits.
		const byte *pos = block + compactStart;
		const byte *end = block + blockSize;
		// The last two entries are left out here because the older layout stores them separately,
		// with 3 and 13 words. Writing s + 2 on the left avoids a wrap when there are fewer than
		// two ids.
		for (uint16 s = 0; s + 2 < numIds && problem.isEmpty(); s++) {
			uint16 elems = 0, type = 0;
			char name[256];
			Compact *cpt = _skyCompact->fetchCptInfo(_skyCompact->saveIds()[s], &elems, &type, name);
			if (!cpt)
				continue;
			if (type == 1) {
				importOldCompact(problem, cpt, pos, end, elems, type, name, false);
			} else if (type == 6) {
				if (elems != 32)
					problem = "numElems == 32";
				else if (end - pos < 64)
					problem = "Savegame data ends inside a compact";
				else
					pos += 64;
			} else {
				if ((uint32)(end - pos) < 2u * elems)
					problem = "Savegame data ends inside a compact";
				else
					pos += 2 * elems;
			}
		}
		expected = (uint32)(pos - block) + 2 * (3 + 13);
	}
	if (problem.isEmpty() && (palette > 0xFFFF || !validCompactId(palette)))
		problem = "The savegame names no palette";
	if (problem.isEmpty() && charSet >= Text::kNumFonts)
		problem = "The savegame names no font";
	if (!problem.isEmpty())
		return false;
	// The stored size, the real size and the computed size all have to agree. A difference means
	// that the compacts would be read out of step.
	if (r.failed() || expected != blockSize || size != blockSize) {
		formatProblem(problem, "Restore failed! Savegame data = %d bytes. Expected size: %d", (int)blockSize, (int)expected);
		return false;
	}
	return checkSavedState(block, revision, compactStart, problem);
}

bool Control::checkSavedState(const byte *block, uint32 revision, uint32 compactStart, Common::String &problem) {
	// Fields that would end the game once it runs on: checked against the game's own tables
	// before anything is restored.
	const byte *vars = block + kSaveHeaderSize - kNumScriptVars * 4 - Disk::kMaxCachedFiles * 4;
	// The variables and the file list end the header, which is why vars was found by counting back
	// from its size.
	const byte *files = vars + kNumScriptVars * 4;
	const uint32 layer = READ_LE_UINT32(vars + 4 * kVarLayer0Id);
	if (layer) {
		bool listed = false;
		for (uint32 i = 0; i < Disk::kMaxCachedFiles && !listed; i++) {
			const uint32 f = READ_LE_UINT32(files + 4 * i);
			if (!f)
				break;
			// The low 11 bits of a file number hold the item: 0x0807 matches layer 7. The file
			// also has to be on the disk.
			listed = (f & 0x7FF) == layer && _skyDisk->hasFile((uint16)f);
		}
		if (!listed) {
			formatProblem(problem, "Restore failed! The savegame's background (item %d) is not among its files", (int)layer);
			return false;
		}
	}
	// The draw lists: every variable from the first list on, up to a 0, is drawn as a list.
	for (uint32 v = kVarDrawListNo; v < kNumScriptVars; v++) {
		const uint32 id = READ_LE_UINT32(vars + 4 * v);
		if (!id)
			break;
		if (id == 0xFFFF)
			continue;
		if (id > 0xFFFF || (id >> 12) >= _skyCompact->numDataLists() ||
		    (id & 0xFFF) >= _skyCompact->dataListLength((uint16)(id >> 12))) {
			formatProblem(problem, "Restore failed! Draw list %d names no compact (%u)", (int)(v - kVarDrawListNo), id);
			return false;
		}
	}
	// The lists the logic, the mouse and the scripts' pointer start from.
	const struct {
		uint32 var;
		const char *what;
	} listVars[] = {{kVarLogicListNo, "logic list"}, {kVarMouseListNo, "mouse list"}};
	for (const auto &l : listVars) {
		const uint32 id = READ_LE_UINT32(vars + 4 * l.var);
		// Besides being in range, an id other than 0 has to lead to a compact that exists.
		if (id > 0xFFFF || !inRangeId((uint16)id) || (id && !_skyCompact->fetchCpt((uint16)id))) {
			formatProblem(problem, "Restore failed! The savegame's %s names no compact (%u)", l.what, id);
			return false;
		}
	}
	const uint32 special = READ_LE_UINT32(vars + 4 * kVarSpecialItem);
	if (special != 0xFFFFFFFF && (special > 0xFFFF || !inRangeId((uint16)special))) {
		formatProblem(problem, "Restore failed! The item under the pointer names no compact (%u)", special);
		return false;
	}
	if (!scriptExists(READ_LE_UINT32(vars + 4 * kVarGetOff))) {
		formatProblem(problem, "Restore failed! The pointer's leave script %u is not in the game",
		              READ_LE_UINT32(vars + 4 * kVarGetOff));
		return false;
	}
	// The older layout has no plain word array to look at here; its records were checked while
	// checkSaveData walked them.
	if (revision != 6)
		return true;
	const byte *pos = block + compactStart;
	for (uint16 s = 0; s < _skyCompact->numSaveIds(); s++) {
		const uint16 id = _skyCompact->saveIds()[s];
		uint16 elems = 0, type = 0;
		// A missing compact has no words in the block, so pos stays where it is.
		if (!_skyCompact->fetchCptInfo(id, &elems, &type))
			continue;
		if (!checkSavedCompact(id, type, pos, elems, problem))
			return false;
		pos += 2 * elems;
	}
	return true;
}

bool Control::inRangeId(uint16 id) const {
	return (id >> 12) < _skyCompact->numDataLists() && (id & 0xFFF) < _skyCompact->dataListLength((uint16)(id >> 12));
}

bool Control::scriptExists(uint32 script) const {
	// Low 16 bits the script, its top 4 bits the module; the module must be on the disk.
	return _skyDisk->hasFile((uint16)(kFileFirstModule + ((script & 0xFFFF) >> 12)));
}

// Checks the words as they stand in the save, not the running game's compact. Only types 1, 5 and
// 6 have rules here; others pass.
bool Control::checkSavedCompact(uint16 id, uint16 type, const byte *words, uint16 elems, Common::String &problem) {
	// A word past the end reads as 0, which most of the tests below take as none.
	auto word = [&](uint32 i) { return i < elems ? READ_LE_UINT16(words + 2 * i) : (uint16)0; };
	// Returns false in each case, so a test can report and refuse in one statement.
	auto bad = [&](const char *field, uint32 value) {
		formatProblem(problem, "Restore failed! Compact %d: %s %u names nothing the game has", (int)id, field, value);
		return false;
	};
	if (type == 6) {
		// A route: {distance, direction} pairs up to a 0 distance.
		for (uint32 i = 0; i + 1 < elems && word(i); i += 2)
			if (word(i + 1) > 4)
				return bad("route direction", word(i + 1));
		return true;
	}
	if (type == 5) {
		// A get-to table: {target, script} pairs.
		for (uint32 i = 0; i + 1 < elems; i += 2)
			if (word(i) != 0xFFFF && !scriptExists(word(i + 1)))
				return bad("get-to script", word(i + 1));
		return true;
	}
	if (type != 1 || !elems)
		return true;
	const uint16 logic = word(0);
	if (logic >= Logic::kNumLogicModes) {
		formatProblem(problem, "Restore failed! Compact %d: unknown logic mode %d", (int)id, (int)logic);
		return false;
	}
	// Words that name compacts: 0 (and for some 0xFFFF) is none; any other value is fetched
	// once the game runs on.
	const struct {
		uint32 word;
		const char *field;
		bool noneMayBeFFFF;
	} idFields[] = {{4, "place", false},          {5, "get-to table", false}, {23, "graphics program", true},
	                {45, "speech text", true},     {48, "turn program", false}, {50, "blocker", true},
	                {53, "route data", false}};
	for (const auto &f : idFields) {
		const uint16 v = word(f.word);
		if (f.word < elems && v && !(f.noneMayBeFFFF && v == 0xFFFF) && !inRangeId(v))
			return bad(f.field, v);
	}
	// In this mode word 21 is tested even when it is 0, unlike the ids in the table above.
	if (logic == 10 && !inRangeId(word(21)))
		return bad("listen target", word(21));
	if (elems > 26) {
		const uint16 mode = word(26);
		// Leaves the levels 0, 4, 8 and 12.
		if (mode % 4 || mode > 12) {
			formatProblem(problem, "Restore failed! Compact %d: invalid script level %d", (int)id, (int)mode);
			return false;
		}
		// The script of a level is at word 27 + level / 2, so level 8 checks words 27, 29 and 31.
		// Levels above the current one are not looked at.
		for (uint32 level = 0; level <= mode && 27u + level / 2 < elems; level += 4)
			if (!scriptExists(word(27 + level / 2)))
				return bad("script", word(27 + level / 2));
	}
	if (elems > 35 && word(35) > 4)
		return bad("direction", word(35));
	if (elems >= kCompactWords) {
		const uint16 megaSet = word(54);
		// Leaves 0, 144, 288 and 432, one value for each of the four size sets.
		if (megaSet % 144 || megaSet > 3 * 144) {
			formatProblem(problem, "Restore failed! Compact %d: invalid mega set %d", (int)id, (int)megaSet);
			return false;
		}
		// The walk and stand animations and the turn table of every size set.
		for (uint32 set = 0; set < 4; set++)
			for (uint32 w = 4; w < 14; w++) {
				// A set has 14 words and the first four are not ids. For set 0 this covers words
				// 59 to 68.
				const uint16 v = word(55 + 14 * set + w);
				if (v && !inRangeId(v))
					return bad("animation of a size set", v);
			}
	}
	return true;
}

uint16 Control::parseSaveData(const byte *block, uint32 blockSize) {
	// Everything is read and checked before anything of the running game changes.
	Common::String problem;
	if (!checkSaveData(block, blockSize, problem)) {
		// Passed through %s so that a percent sign in the text is not taken as a format.
		displayMessage("%s", problem.c_str());
		return kRestoreFailed;
	}
	Common::ByteReader r(block, blockSize);
	// The size and, further down, the version have been checked already, so they are skipped.
	r.skip(4);
	const uint32 revision = r.u32le();
	r.skip(4);
	uint16 savedSounds[2];
	savedSounds[0] = r.u16le();
	savedSounds[1] = r.u16le();
	const uint16 music = (uint16)r.u32le();
	const uint32 charSet = r.u32le();
	const uint16 mouseType = (uint16)r.u32le();
	const uint32 palette = r.u32le();
	Common::ByteReader vars = r.take(kNumScriptVars * 4);
	// Kept aside because the files are reloaded only after the compacts have been restored.
	uint32 files[Disk::kMaxCachedFiles];
	for (uint32 i = 0; i < Disk::kMaxCachedFiles; i++)
		files[i] = r.u32le();
	const uint32 compactStart = r.offset();
	const uint16 numIds = _skyCompact->numSaveIds();

	// No save holds an open chooser (saving waits for the choice), so a restore or a restart
	// from the panel during a talk ends it; left set, it would refuse every later save.
	SkyEngine::_systemVars.flags = (SkyEngine::_systemVars.flags & ~kFlagChoosing) | kFlagGameRestored;
	_skySound->_savedSounds[0] = savedSounds[0];
	_skySound->_savedSounds[1] = savedSounds[1];
	_skySound->requeueSavedSounds();
	_skyLogic->restoreScriptVariables(vars.data());

	const byte *pos = block + compactStart;
	const byte *end = block + blockSize;
	if (revision == 6) {
		// Goes through the ids in the order buildSaveBlock used, and skips missing ones without
		// moving pos.
		for (uint16 s = 0; s < numIds; s++) {
			uint16 elems = 0;
			uint16 *words = (uint16 *)_skyCompact->fetchCptInfo(_skyCompact->saveIds()[s], &elems);
			if (!words)
				continue;
			for (uint16 w = 0; w < elems; w++, pos += 2)
				words[w] = READ_LE_UINT16(pos);
		}
	} else {
		for (uint16 s = 0; s + 2 < numIds; s++) {
			uint16 elems = 0, type = 0;
			char name[256];
			Compact *cpt = _skyCompact->fetchCptInfo(_skyCompact->saveIds()[s], &elems, &type, name);
			if (!cpt)
				continue;
			if (type == 1) {
				// The result needs no test: checkSaveData has walked the same bytes and found no
				// problem.
				importOldCompact(problem, cpt, pos, end, elems, type, name, true);
			} else {
				uint16 *words = (uint16 *)cpt;
				const uint16 n = type == 6 ? 32 : elems;
				for (uint16 w = 0; w < n; w++, pos += 2)
					words[w] = READ_LE_UINT16(pos);
			}
		}
		// Pairs of compact id and word count for the two entries that end the older layout.
		const uint16 lastTwo[2][2] = {{191, 3}, {194, 13}};
		for (const auto &t : lastTwo) {
			uint16 *words = (uint16 *)_skyCompact->fetchCpt(t[0]);
			const uint32 room = words ? _skyCompact->wordsFrom(words) : 0;
			// pos moves on even where a word has no room, so the second entry is read from the
			// right place.
			for (uint16 w = 0; w < t[1]; w++, pos += 2)
				if (w < room)
					words[w] = READ_LE_UINT16(pos);
		}
	}
	// This has to follow the copying, because it overrides the status that the save gave the text
	// compacts.
	for (uint16 id = kCptText1; id <= kCptText11; id++) {
		Compact *text = _skyCompact->fetchCpt(id);
		if (text)
			text->status = 0;
	}

	_skyDisk->reloadFileList(files);
	// Stored even while the music is off, so that toggleMusic can start the right tune later.
	SkyEngine::_systemVars.currentMusic = music;
	if (!(SkyEngine::_systemVars.flags & kFlagMusicOff))
		_skyMusic->startMusic(music & 15);
	// Font, cursor and palette are only noted here. leavePanel and restoreFromStart apply all
	// three once the panel's work is done.
	_savedCharSet = charSet;
	_savedMouse = mouseType;
	SkyEngine::_systemVars.currentPalette = palette;
	return kGameRestored;
}

} // End of namespace Sky
