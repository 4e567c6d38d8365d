// The in-game journal: save, load and the options, in a modal loop of its own.
#ifndef QUEEN_JOURNAL_H
#define QUEEN_JOURNAL_H

#include "queen/defs.h"

class OSystem;

namespace Queen {

class QueenEngine;

class Journal {
public:
	explicit Journal(QueenEngine *vm);

	// Runs the journal until it closes.
	void show();

	enum {
		JOURNAL_BANK = 8,
		JOURNAL_FRAMES = 40,
		JOURNAL_ROOM = 200,
		TEXT_COLOR = 248,
		NUM_SAVES_PER_PAGE = 10,
		NUM_SAVE_PAGES = 10,
		SAVE_DESC_LENGTH = 32,
		MAX_PANEL_TEXTS = 8
	};

	// The zones of the journal picture.
	enum {
		ZN_REVIEW_ENTRY = 1,
		ZN_MAKE_ENTRY = 2,
		ZN_YES = ZN_MAKE_ENTRY,
		ZN_CLOSE = 3,
		ZN_NO = ZN_CLOSE,
		ZN_GIVEUP = 4,
		ZN_TEXT_SPEED = 5,
		ZN_SFX_TOGGLE = 6,
		ZN_MUSIC_VOLUME = 7,
		ZN_DESC_1 = 8,
		ZN_DESC_10 = 17,
		ZN_PAGE_A = 18,
		ZN_PAGE_J = 27,
		ZN_INFO_BOX = 28,
		ZN_MUSIC_TOGGLE = 29,
		ZN_VOICE_TOGGLE = 30,
		ZN_TEXT_TOGGLE = 31
	};

	// The bobs of the journal.
	enum {
		BOB_LEFT_RECT_1 = 1,
		BOB_LEFT_RECT_2 = 2,
		BOB_LEFT_RECT_3 = 3,
		BOB_LEFT_RECT_4 = 4,
		BOB_TALK_SPEED = 5,
		BOB_SFX_TOGGLE = 6,
		BOB_MUSIC_VOLUME = 7,
		BOB_SAVE_DESC = 8,
		BOB_SAVE_PAGE = 9,
		BOB_SPEECH_TOGGLE = 10,
		BOB_TEXT_TOGGLE = 11,
		BOB_MUSIC_TOGGLE = 12,
		BOB_INFO_BOX = 13
	};

	// Frames of "journal.BBK", shown at frame slot JOURNAL_FRAMES + frame.
	enum {
		FRAME_BLUE_1 = 1,
		FRAME_BLUE_2 = 2,
		FRAME_ORANGE = 3,
		FRAME_GREY = 5,
		FRAME_CHECK_BOX = 16,
		FRAME_BLUE_PIN = 18,
		FRAME_GREEN_PIN = 19,
		FRAME_INFO_BOX = 20
	};

	enum Mode {
		M_NORMAL = 0,
		M_INFO_BOX = 1,
		M_YES_NO = 2
	};

	enum CloseRequest {
		CR_RUNNING = 0,
		CR_LOADED = 1,
		CR_RETURN = 2
	};

	enum Question {
		Q_NONE = 0,
		Q_LOAD = 1,
		Q_SAVE = 2,
		Q_QUIT = 4
	};

	// The parts of show() around its event loop: the journal set up on the screen, and
	// the options written and the room given back.
	void openJournal();
	void closeJournal();

	// ---- for tests ----
	int closeRequest() const { return _closeRequest; }
	int mode() const { return _mode; }
	int page() const { return _page; }
	int slot() const { return _slot; }
	int question() const { return _question; }
	bool textEntryActive() const { return _edit.active; }
	const char *textEntry() const { return _edit.text; }
	const char *description(int slot) const { return _descriptions[slot]; }

	// Steps of the journal, run by show() from the events.
	void onKey(uint16 ascii, int keyCode);
	void onClick(int16 x, int16 y);
	void onWheel(int delta);
	void drawPanelText(int y, const char *text);

private:
	Journal(const Journal &);
	Journal &operator=(const Journal &);

	void setupJournal();
	void drawAll();
	void presentFrame();
	void drawButtons(const int *frames, const int *titles, int count);
	void drawMainButtons();
	void drawConfirmButtons(int titleNum);
	void drawOptions();
	void drawSlider(int value, int maxValue, int bobNum, int16 y, int frame);
	void drawToggle(bool on, int bobNum, int16 x, int16 y, int frame);
	void drawSlotPage();
	void drawSlotCursor();
	void drawInfo();
	void clearPanelTexts();
	void askConfirmation(int question, int titleNum);
	void endConfirmation();
	void openInfoBox();
	void closeInfoBox();
	void startTextEntry(const char *text);
	void typeKey(uint16 ascii, int keyCode);
	void endTextEntry();
	void showTextEntry();
	void returnToGame();
	int selectedSlot() const { return _page * NUM_SAVES_PER_PAGE + _slot; }

	int _mode;
	int _closeRequest;
	int _page;
	int _slot;
	int16 _joeX, _joeY;
	int _question;

	struct {
		bool active;
		int cursorX;
		int length;
		char text[SAVE_DESC_LENGTH];
	} _edit;

	char _descriptions[NUM_SAVES_PER_PAGE * NUM_SAVE_PAGES][SAVE_DESC_LENGTH];

	int _panelTextCount;
	int _panelTextY[MAX_PANEL_TEXTS];

	OSystem *_system;
	QueenEngine *_vm;
};

} // End of namespace Queen

#endif
