// Keys, pointer and buttons of the Queen engine, read once a frame, and the frame pacing.
#ifndef QUEEN_INPUT_H
#define QUEEN_INPUT_H

#include "queen/defs.h"

class OSystem;

namespace Queen {

class Input {
public:
	enum {
		MOUSE_LBUTTON = 1,
		MOUSE_RBUTTON = 2
	};
	enum {
		DELAY_SHORT = 10,
		DELAY_NORMAL = 100,
		DELAY_SCREEN_BLANKER = 5 * 60 * 1000
	};
	enum {
		READ_STEP = 20,         // a wait's reads fall on these steps from its start
		READ_GAP_MAX = 50,      // and are at most this far apart
		POINTER_READS_FOR = 100 // every step read for this long after a pointer motion
	};
	enum {
		KEY_ESCAPE = 27,
		KEY_SPACE = 32,
		KEY_F1 = 282,
		KEY_F5 = 286,
		KEY_F6 = 287,
		KEY_F11 = 292
	};

	// language: the data file's language letter; another letter is fatal.
	Input(char language, OSystem *system);

	// Waits one frame (100 ms, 10 ms in fast mode) while collecting the events.
	void delay();
	// Waits amount ms (0: one poll), polling the events at its start and then on 20 ms steps
	// from it, at most 50 ms apart and on every step while the pointer moves; the last read
	// is on the last step before the end, as when every step was read.
	void delay(uint amount);
	// Maps the pending key; returns it (0 none) and clears it.
	int checkKeys();

	bool fastMode() const { return _fastMode; }
	void fastMode(bool fm) { _fastMode = fm; }

	Verb keyVerb() const { return _keyVerb; }
	void clearKeyVerb() { _keyVerb = VERB_NONE; }

	bool cutawayRunning() const { return _cutawayRunning; }
	void cutawayRunning(bool running) { _cutawayRunning = running; }
	bool cutawayQuit() const { return _cutawayQuit; }
	void cutawayQuitReset() { _cutawayQuit = false; }
	bool canQuit() const { return _canQuit; }
	void canQuit(bool cq) { _canQuit = cq; }
	void dialogueRunning(bool running) { _dialogueRunning = running; }
	bool dialogueRunning() const { return _dialogueRunning; }
	bool talkQuit() const { return _talkQuit; }
	void talkQuitReset() { _talkQuit = false; }

	bool quickSave() const { return _quickSave; }
	void quickSaveReset() { _quickSave = false; }
	bool quickLoad() const { return _quickLoad; }
	void quickLoadReset() { _quickLoad = false; }
	bool debugger() const { return _debugger; }
	void debuggerReset() { _debugger = false; }

	int inKey() const { return _inKey; }
	int mousePosX() const { return _mouseX; }
	int mousePosY() const { return _mouseY; }
	int mouseButton() const { return _mouseButton; }
	void clearMouseButton() { _mouseButton = 0; }
	uint32 idleTime() const { return _idleTime; }

private:
	void pollEvents();

	OSystem *_system;
	bool _fastMode;
	Verb _keyVerb;
	bool _cutawayRunning;
	bool _canQuit;
	bool _cutawayQuit;
	bool _dialogueRunning;
	bool _talkQuit;
	bool _quickSave;
	bool _quickLoad;
	bool _debugger;
	int _inKey;
	int _mouseX, _mouseY;
	int _mouseButton;
	uint32 _idleTime;
	uint32 _pointerMovedAt;
	const char *_currentCommandKeys;

	static const Verb _verbKeys[8];
};

} // End of namespace Queen

#endif
