// The in-game journal: save, load and the options, in a modal loop of its own.
#include "queen/journal.h"

#include "common/debug.h"
#include "common/system.h"
#include "queen/bankman.h"
#include "queen/display.h"
#include "queen/graphics.h"
#include "queen/grid.h"
#include "queen/logic.h"
#include "queen/music.h"
#include "queen/queen.h"
#include "queen/resource.h"
#include "queen/sound.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace Queen {

namespace {

// Runs the save, load and options screen and then hands the display back to the game. show() opens
// the page and passes events to onKey(), onClick() and onWheel() until _closeRequest is no longer
// CR_RUNNING. What a handler does depends on _mode: the plain page, a yes/no question whose
// subject is in _question, or the info box. Handlers change state, redraw the bobs and texts
// concerned and show the result with presentFrame(). _page and _slot together name the selected
// save; _edit holds the description being typed.
enum {
	kKeyBackspace = 8,
	kKeyReturn = 13,
	kKeyEscape = 27
};

enum {
	// Description text and typing cursor share these values: row 3 starts at 9 + 3 * 13 = 48. The
	// click zones in setupJournal() repeat the 13 as a literal, so a new line height has to be
	// changed there too.
	kEditX = 136,
	kEditY = 9,
	kEditMaxWidth = 146,
	kLineHeight = 13,
	kMaxTextLength = 30 // one more character may follow
};

// The room zones of the journal picture, by zone number.
const Box kZones[] = {
	Box(32, 8, 96, 40),      // 1 load
	Box(32, 56, 96, 88),     // 2 save / yes
	Box(32, 104, 96, 136),   // 3 back to the game / no
	Box(32, 152, 96, 184),   // 4 quit
	Box(136, 169, 265, 176), // 5 text speed
	Box(197, 155, 231, 164), // 6 sound effects
	Box(136, 182, 265, 189)  // 7 music volume
};

} // End of anonymous namespace

Journal::Journal(QueenEngine *vm)
    : _mode(M_NORMAL), _closeRequest(CR_RUNNING), _page(0), _slot(0), _joeX(0), _joeY(0), _question(Q_NONE),
      _panelTextCount(0), _system(vm->_system), _vm(vm) {
	memset(&_edit, 0, sizeof(_edit));
	memset(_descriptions, 0, sizeof(_descriptions));
	memset(_panelTextY, 0, sizeof(_panelTextY));
}

void Journal::show() {
	openJournal();
	while (_closeRequest == CR_RUNNING) {
		OSystem::Event event;
		// The test of _closeRequest comes first, so events behind the one that closes the journal
		// stay queued for the game.
		while (_closeRequest == CR_RUNNING && _system->pollEvent(event)) {
			switch (event.type) {
			case OSystem::kEventKeyDown:
				onKey(event.kbd.ascii, event.kbd.keycode);
				break;
			case OSystem::kEventLButtonDown:
				onClick(event.mouse.x, event.mouse.y);
				break;
			case OSystem::kEventWheelUp:
				onWheel(-1);
				break;
			case OSystem::kEventWheelDown:
				onWheel(1);
				break;
			case OSystem::kEventQuit:
				_system->quit();
				// Should the platform come back, the game ends all the same.
				_vm->quitGame();
				_closeRequest = CR_RETURN;
				break;
			default:
				break;
			}
		}
		_system->delayMillis(20);
		_system->updateScreen();
	}
	closeJournal();
}

void Journal::openJournal() {
	// Taken now because setupJournal() clears the bobs; returnToGame() puts Joe back at this spot.
	const BobSlot *joe = _vm->graphics()->bob(0);
	_joeX = joe->x;
	_joeY = joe->y;

	_mode = M_NORMAL;
	_system = _vm->_system;
	_page = _slot = 0;
	_question = Q_NONE;
	memset(&_edit, 0, sizeof(_edit));
	_panelTextCount = 0;
	// Zeroed before the lookup, so a slot it leaves alone has an empty description, which
	// onClick() treats as nothing to load.
	memset(_descriptions, 0, sizeof(_descriptions));
	_vm->findGameStateDescriptions(_descriptions);

	setupJournal();
	drawAll();
	presentFrame();
	_vm->display()->palFadeIn(JOURNAL_ROOM);
	_closeRequest = CR_RUNNING;
}

// Options are written on each way out. After CR_LOADED the return step is left out, since it would
// put the old position of Joe into the loaded game.
void Journal::closeJournal() {
	_vm->writeOptionSettings();
	_vm->display()->clearTexts(0, GAME_SCREEN_HEIGHT - 1);
	_vm->graphics()->cameraBob(0);
	if (_closeRequest == CR_RETURN)
		returnToGame();
}

void Journal::setupJournal() {
	Display *display = _vm->display();
	BankManager *bankMan = _vm->bankMan();

	display->palFadeOut(_vm->logic()->currentRoom());
	display->setHorizontalScroll(0);
	display->fullscreen(true);
	_vm->graphics()->clearBobs();
	display->clearTexts(0, GAME_SCREEN_HEIGHT - 1);
	bankMan->eraseFrames(false);
	display->textCurrentColor(TEXT_COLOR);

	Grid *grid = _vm->grid();
	// The journal borrows the room's zone table, so the room's own zones are gone until the room
	// is set up again.
	grid->clear(GS_ROOM);
	for (int i = 0; i < ARRAYSIZE(kZones); ++i)
		grid->setZone(GS_ROOM, (uint16)(i + 1), kZones[i]);
	for (int k = 0; k < NUM_SAVES_PER_PAGE; ++k)
		grid->setZone(GS_ROOM, (uint16)(ZN_DESC_1 + k), 131, (uint16)(7 + 13 * k), 290, (uint16)(18 + 13 * k));
	for (int k = 0; k < NUM_SAVE_PAGES; ++k)
		grid->setZone(GS_ROOM, (uint16)(ZN_PAGE_A + k), 300, (uint16)(4 + 15 * k), 319, (uint16)(17 + 15 * k));
	grid->setZone(GS_ROOM, ZN_INFO_BOX, 273, 146, 295, 189);
	grid->setZone(GS_ROOM, ZN_MUSIC_TOGGLE, 109, 181, 135, 190);
	grid->setZone(GS_ROOM, ZN_VOICE_TOGGLE, 134, 155, 168, 164);
	grid->setZone(GS_ROOM, ZN_TEXT_TOGGLE, 109, 168, 135, 177);

	display->loadRoom("journal", JOURNAL_ROOM);
	bankMan->load("journal.BBK", JOURNAL_BANK);
	for (int f = 1; f <= 20; ++f) {
		const int slot = JOURNAL_FRAMES + f;
		bankMan->unpack((uint32)f, (uint32)slot, JOURNAL_BANK);
		BobFrame *bf = bankMan->fetchFrame((uint32)slot);
		bf->xhotspot = 0;
		bf->yhotspot = (f == FRAME_INFO_BOX) ? 200 : 0;
	}
	bankMan->close(JOURNAL_BANK);
}

void Journal::drawAll() {
	drawMainButtons();
	drawOptions();
	drawSlotPage();
	drawSlotCursor();
}

void Journal::presentFrame() {
	Graphics *graphics = _vm->graphics();
	Display *display = _vm->display();
	// The order matters: composeFrame() comes before the bobs, and the typing cursor is drawn
	// after them so that it lies on top. For slot 2 the cursor is a line at y 9 + 26 + 8 = 43.
	graphics->sortBobs();
	display->composeFrame();
	graphics->drawBobs();
	if (_edit.active) {
		const int16 x = (int16)(kEditX + _edit.cursorX);
		const int16 y = (int16)(kEditY + kLineHeight * _slot + 8);
		display->drawBox(x, y, (int16)(x + 6), y, TEXT_COLOR);
	}
	display->forceFullRefresh();
	display->update();
	_system->updateScreen();
}

void Journal::clearPanelTexts() {
	for (int i = 0; i < _panelTextCount; ++i)
		_vm->display()->clearTexts((uint16)_panelTextY[i], (uint16)_panelTextY[i]);
	_panelTextCount = 0;
}

// The steps match the first four boxes of kZones, with tops at 8, 56, 104 and 152; the old titles
// go first because the new set may be shorter.
void Journal::drawButtons(const int *frames, const int *titles, int count) {
	clearPanelTexts();
	for (int i = 0; i < count; ++i) {
		BobSlot *bob = _vm->graphics()->bob(BOB_LEFT_RECT_1 + i);
		bob->curPos(32, (int16)(8 + 48 * i));
		bob->frameNum = (uint16)(JOURNAL_FRAMES + frames[i]);
		drawPanelText(20 + 48 * i, _vm->logic()->joeResponse(titles[i]));
	}
}

void Journal::drawMainButtons() {
	static const int frames[] = { FRAME_BLUE_1, FRAME_BLUE_2, FRAME_BLUE_1, FRAME_ORANGE };
	static const int titles[] = { 33, 32, 30, 31 };
	drawButtons(frames, titles, 4);
}

// The first button shows the question; the second and third land on the zones that onClick() reads
// as ZN_YES and ZN_NO. The fourth button and the option bobs are hidden until drawAll() places
// them again.
void Journal::drawConfirmButtons(int titleNum) {
	static const int frames[] = { FRAME_GREY, FRAME_BLUE_1, FRAME_BLUE_2 };
	const int titles[] = { titleNum, 34, 35 };
	drawButtons(frames, titles, 3);
	static const int hidden[] = { BOB_LEFT_RECT_4, BOB_TALK_SPEED, BOB_SFX_TOGGLE, BOB_MUSIC_VOLUME,
	                              BOB_SPEECH_TOGGLE, BOB_TEXT_TOGGLE, BOB_MUSIC_TOGGLE };
	for (int i = 0; i < ARRAYSIZE(hidden); ++i)
		_vm->graphics()->bob(hidden[i])->active = false;
}

// Splits at the first blank and calls itself for both parts, giving one word per line. Two words
// at y 20 land at 15 and 25; with three, the rest is split again around 25, so the lines are 15,
// 20 and 30. The copy is needed because the text is cut in place.
void Journal::drawPanelText(int y, const char *text) {
	debug(7, "Journal::drawPanelText(%d, '%s')", y, text);
	char buf[128];
	snprintf(buf, sizeof(buf), "%s", text);
	char *blank = strchr(buf, ' ');
	if (blank) {
		*blank = '\0';
		if (_vm->resource()->getLanguage() == 'H') {
			drawPanelText(y - 5, blank + 1);
			drawPanelText(y + 5, buf);
		} else {
			drawPanelText(y - 5, buf);
			drawPanelText(y + 5, blank + 1);
		}
		return;
	}
	// Titles come from the game data, so a long one ends the game with a message.
	if (_panelTextCount >= MAX_PANEL_TEXTS)
		error("Journal::drawPanelText(): too many words in the button titles (_panelTextCount < MAX_PANEL_TEXTS)");
	_panelTextY[_panelTextCount++] = y;
	int x = (128 - (int)_vm->display()->textWidth(buf)) / 2;
	if (x < 0)
		x = 0;
	_vm->display()->setText((uint16)x, (uint16)y, buf, false);
}

// Maps 0..maxValue to x 136..266, multiplying before the division to keep precision: volume 127 of
// 255 gives 64 + 136 = 200. onClick() holds the reverse formulas.
void Journal::drawSlider(int value, int maxValue, int bobNum, int16 y, int frame) {
	BobSlot *bob = _vm->graphics()->bob(bobNum);
	bob->curPos((int16)(value * 130 / maxValue + 136), y);
	bob->frameNum = (uint16)(JOURNAL_FRAMES + frame);
}

void Journal::drawToggle(bool on, int bobNum, int16 x, int16 y, int frame) {
	BobSlot *bob = _vm->graphics()->bob(bobNum);
	if (on) {
		bob->curPos(x, y);
		bob->frameNum = (uint16)(JOURNAL_FRAMES + frame);
	} else {
		bob->active = false;
	}
}

void Journal::drawOptions() {
	// Runs before the values are read, so a setting just changed by a click is drawn as this check
	// leaves it.
	_vm->checkOptionSettings();
	Sound *sound = _vm->sound();
	drawSlider(_vm->talkSpeed(), QueenEngine::MAX_TEXT_SPEED, BOB_TALK_SPEED, 164, FRAME_BLUE_PIN);
	drawSlider(_vm->music()->volume(), 255, BOB_MUSIC_VOLUME, 177, FRAME_GREEN_PIN);
	drawToggle(sound->sfxOn(), BOB_SFX_TOGGLE, 221, 155, FRAME_CHECK_BOX);
	drawToggle(sound->speechOn(), BOB_SPEECH_TOGGLE, 158, 155, FRAME_CHECK_BOX);
	drawToggle(_vm->subtitles(), BOB_TEXT_TOGGLE, 125, 167, FRAME_CHECK_BOX);
	drawToggle(sound->musicOn(), BOB_MUSIC_TOGGLE, 125, 181, FRAME_CHECK_BOX);
}

void Journal::drawSlotPage() {
	for (int row = 0; row < NUM_SAVES_PER_PAGE; ++row) {
		const int y = kEditY + kLineHeight * row;
		// With ten rows a page, page 2 and row 3 give slot 23, shown to the player as 24.
		const int slot = _page * NUM_SAVES_PER_PAGE + row;
		_vm->display()->setText(kEditX, (uint16)y, _descriptions[slot], false);
		char number[12];
		snprintf(number, sizeof(number), "%d", slot + 1);
		_vm->display()->setText(109, (uint16)(y + 1), number, false);
	}
	BobSlot *bob = _vm->graphics()->bob(BOB_SAVE_PAGE);
	bob->curPos(300, (int16)(3 + 15 * _page));
	bob->frameNum = (uint16)(JOURNAL_FRAMES + _page + 6);
}

void Journal::drawSlotCursor() {
	BobSlot *bob = _vm->graphics()->bob(BOB_SAVE_DESC);
	bob->curPos(130, (int16)(6 + kLineHeight * _slot));
	bob->frameNum = JOURNAL_FRAMES + 17;
}

void Journal::drawInfo() {
	BobSlot *bob = _vm->graphics()->bob(BOB_INFO_BOX);
	bob->curPos(72, 221);
	bob->frameNum = JOURNAL_FRAMES + FRAME_INFO_BOX;

	const char *ver = _vm->resource()->versionString();
	Display *display = _vm->display();
	const char *platform = nullptr;
	// Case matters in this letter: 'a' and 'A', and 'c' and 'C', are different platforms. An
	// unknown letter leaves the line out.
	switch (ver[0]) {
	case 'P':
		platform = "PC Hard Drive";
		break;
	case 'C':
		platform = "PC CD-ROM";
		break;
	case 'a':
		platform = "Amiga A500/600";
		break;
	case 'A':
		platform = "Amiga A1200";
		break;
	case 'c':
		platform = "Amiga CD-32";
		break;
	default:
		break;
	}
	if (platform)
		display->setTextCentered(132, platform, false);

	const char *language = nullptr;
	switch (ver[1]) {
	case 'E':
		language = "English";
		break;
	case 'F':
		// The literal is split because a hex escape takes as many hex digits as follow, and the
		// 'a' would be read as part of it.
		language = "Fran\x87" "ais";
		break;
	case 'G':
		language = "Deutsch";
		break;
	case 'H':
		language = "Hebrew";
		break;
	case 'I':
		language = "Italiano";
		break;
	case 'S':
		language = "Espa\xa4" "ol";
		break;
	default:
		break;
	}
	if (language)
		display->setTextCentered(144, language, false);

	char versionText[16];
	snprintf(versionText, sizeof(versionText), "Version %c.%c%c", ver[2], ver[3], ver[4]);
	display->setTextCentered(156, versionText, false);
}

// Escape cancels an open question and stays in the journal, while in normal mode it leaves. Keys
// do nothing while the info box is open.
void Journal::onKey(uint16 ascii, int keyCode) {
	switch (_mode) {
	case M_NORMAL:
		if (keyCode == kKeyEscape)
			_closeRequest = CR_RETURN;
		break;
	case M_YES_NO:
		if (keyCode == kKeyEscape) {
			endConfirmation();
			presentFrame();
		} else if (_edit.active) {
			typeKey(ascii, keyCode);
		}
		break;
	default:
		break;
	}
}

void Journal::onWheel(int delta) {
	if (_mode != M_NORMAL)
		return;
	// Steps through the slots across pages: from page 0, row 9, one step down gives slot 10, which
	// is page 1, row 0. At either end the selection stays put.
	const int next = selectedSlot() + delta;
	if (next < 0 || next >= NUM_SAVES_PER_PAGE * NUM_SAVE_PAGES)
		return;
	_page = next / NUM_SAVES_PER_PAGE;
	_slot = next % NUM_SAVES_PER_PAGE;
	drawSlotPage();
	drawSlotCursor();
	presentFrame();
}

void Journal::onClick(int16 x, int16 y) {
	// Screen coordinates serve as zone coordinates because setupJournal() set the scroll to 0.
	const int zone = _vm->grid()->findZoneForPos(GS_ROOM, (uint16)x, (uint16)y);
	Sound *sound = _vm->sound();

	switch (_mode) {
	case M_NORMAL:
		switch (zone) {
		case ZN_REVIEW_ENTRY:
			askConfirmation(Q_LOAD, 33);
			break;
		case ZN_MAKE_ENTRY:
			startTextEntry(_descriptions[selectedSlot()]);
			askConfirmation(Q_SAVE, 32);
			break;
		case ZN_CLOSE:
			_closeRequest = CR_RETURN;
			break;
		case ZN_GIVEUP:
			askConfirmation(Q_QUIT, 31);
			break;
		case ZN_TEXT_SPEED:
			// Reverse of drawSlider(): x 136 gives 0 and x 201 gives 6500 / 130 = 50. The right
			// edge of the zone, 265, gives 99.
			_vm->talkSpeed((x * 100 - 13600) / 130);
			drawOptions();
			break;
		case ZN_SFX_TOGGLE:
			sound->toggleSfx();
			drawOptions();
			break;
		case ZN_MUSIC_VOLUME:
			_vm->music()->setVolume((x * 255 - 34680) / 130);
			drawOptions();
			break;
		case ZN_INFO_BOX:
			openInfoBox();
			break;
		case ZN_MUSIC_TOGGLE:
			sound->toggleMusic();
			if (sound->musicOn())
				sound->playSong(sound->lastOverride());
			else
				_vm->music()->stopSong();
			drawOptions();
			break;
		case ZN_VOICE_TOGGLE:
			sound->toggleSpeech();
			drawOptions();
			break;
		case ZN_TEXT_TOGGLE:
			_vm->subtitles(!_vm->subtitles());
			drawOptions();
			break;
		default:
			if (zone >= ZN_DESC_1 && zone <= ZN_DESC_10) {
				_slot = zone - ZN_DESC_1;
				drawSlotCursor();
			} else if (zone >= ZN_PAGE_A && zone <= ZN_PAGE_J) {
				_page = zone - ZN_PAGE_A;
				drawSlotPage();
			}
			break;
		}
		if (_closeRequest == CR_RUNNING)
			presentFrame();
		break;

	case M_INFO_BOX:
		closeInfoBox();
		presentFrame();
		break;

	case M_YES_NO:
		if (zone == ZN_YES) {
			_mode = M_NORMAL;
			const int slot = selectedSlot();
			switch (_question) {
			case Q_LOAD:
				// An empty description is taken as a slot without a save, so the question just
				// closes.
				if (_descriptions[slot][0]) {
					_vm->graphics()->clearBobs();
					_vm->display()->palFadeOut(JOURNAL_ROOM);
					_vm->music()->stopSong();
					if (_vm->loadGameState((uint16)slot)) {
						_vm->display()->clearTexts(0, GAME_SCREEN_HEIGHT - 1);
						_closeRequest = CR_LOADED;
					} else {
						// The game is as it was: show its room again, with its music.
						if (sound->musicOn())
							sound->playSong(sound->lastOverride());
						_closeRequest = CR_RETURN;
					}
				} else {
					endConfirmation();
				}
				break;
			case Q_SAVE:
				// An empty name saves nothing and ends the question; Return in typeKey() with no
				// text leaves it open instead.
				if (_edit.text[0]) {
					endTextEntry();
					_vm->saveGameState((uint16)slot, _edit.text);
					_closeRequest = CR_RETURN;
				} else {
					endConfirmation();
				}
				break;
			case Q_QUIT:
				_closeRequest = CR_RETURN;
				_vm->quitGame();
				break;
			default:
				endConfirmation();
				break;
			}
		} else if (zone == ZN_NO) {
			endConfirmation();
		}
		if (_closeRequest == CR_RUNNING)
			presentFrame();
		break;

	default:
		break;
	}
}

void Journal::askConfirmation(int question, int titleNum) {
	_mode = M_YES_NO;
	_question = question;
	drawConfirmButtons(titleNum);
}

void Journal::endConfirmation() {
	_mode = M_NORMAL;
	if (_question == Q_SAVE)
		endTextEntry();
	// The slot list is drawn again from _descriptions, which drops whatever was typed.
	drawAll();
}

void Journal::openInfoBox() {
	_mode = M_INFO_BOX;
	_vm->display()->clearTexts(0, GAME_SCREEN_HEIGHT - 1);
	drawInfo();
}

void Journal::closeInfoBox() {
	_vm->display()->clearTexts(0, GAME_SCREEN_HEIGHT - 1);
	_vm->graphics()->bob(BOB_INFO_BOX)->active = false;
	drawAll();
	_mode = M_NORMAL;
}

void Journal::startTextEntry(const char *text) {
	_system->setFeatureState(OSystem::kFeatureTextInput, true);
	_edit.active = true;
	snprintf(_edit.text, sizeof(_edit.text), "%s", text);
	_edit.length = (int)strlen(_edit.text);
	_edit.cursorX = _vm->display()->textWidth(_edit.text);
}

void Journal::typeKey(uint16 ascii, int keyCode) {
	bool changed = false;
	if (keyCode == kKeyBackspace || ascii == kKeyBackspace) {
		if (_edit.length > 0) {
			_edit.text[--_edit.length] = '\0';
			changed = true;
		}
	} else if (keyCode == kKeyReturn || ascii == kKeyReturn || ascii == '\n') {
		if (_edit.text[0]) {
			endTextEntry();
			_vm->saveGameState((uint16)selectedSlot(), _edit.text);
			_closeRequest = CR_RETURN;
		}
	} else if (ascii >= 32 && ascii < 127 && isprint(ascii) && _edit.length <= kMaxTextLength &&
	           _vm->display()->textWidth(_edit.text) < kEditMaxWidth) {
		// Both limits are tested before the character is added: 30 characters still let in a 31st,
		// and the last one may pass kEditMaxWidth. The buffer needs 32 bytes with the closing
		// zero.
		_edit.text[_edit.length++] = (char)ascii;
		_edit.text[_edit.length] = '\0';
		changed = true;
	}
	if (changed) {
		_vm->display()->setText(kEditX, (uint16)(kEditY + kLineHeight * _slot), _edit.text, false);
		_edit.cursorX = _vm->display()->textWidth(_edit.text);
		presentFrame();
	}
}

void Journal::endTextEntry() {
	_system->setFeatureState(OSystem::kFeatureTextInput, false);
	_edit.active = false;
}

// Position and facing are set before displayRoom(), and oldRoom is the current room itself, as the
// player has not come from another one. The room has to be built again because setupJournal()
// replaced its zones, bobs and frames.
void Journal::returnToGame() {
	Logic *logic = _vm->logic();
	_vm->display()->fullscreen(false);
	logic->joePos((uint16)_joeX, (uint16)_joeY);
	logic->joeCutFacing(logic->joeFacing());
	logic->oldRoom(logic->currentRoom());
	logic->displayRoom(logic->currentRoom(), 1, 0, 0, false);
}

} // End of namespace Queen
