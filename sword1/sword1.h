// Broken Sword 1: the engine object, its shared state and its plugin entry.
#ifndef SWORD1_SWORD1_H
#define SWORD1_SWORD1_H

#include "base/engine.h"
#include "common/types.h"

class GameDetector;

namespace Sword1 {

class Control;
class Logic;
class Menu;
class Mouse;
class Music;
class ObjectMan;
class ResMan;
class Screen;
class Sound;

// Engine-wide state shared by the engine's parts.
struct SystemState {
	uint8 cdSwapping;     // the CD 2 files are absent: the player changes CDs
	uint32 currentCd;     // 0 before the first screen, then 1 or 2
	uint32 justRestored;  // a saved game was just restored
	uint8 quitRequested;  // every loop ends when set
	uint8 panelMode;      // next control panel: 0 normal, 1 death, 2 end, 3 start-up
	uint8 forceRestart;
	uint8 fadeOnScreenChange;
	uint8 subtitlesOn;
	uint8 language; // 0 English, 1 French, 2 German, 3 Italian, 4 Spanish, 5 Czech, 6 Portuguese
	uint8 isDemo;
};

enum {
	kPanelNormal = 0,
	kPanelDeath = 1,
	kPanelEnd = 2,
	kPanelStartup = 3
};

// Bits of the button events of one frame.
enum {
	kBsLeftDown = 2,
	kBsLeftUp = 4,
	kBsRightDown = 8,
	kBsRightUp = 16
};

class SwordEngine : public Engine {
public:
	SwordEngine(GameDetector *detector, OSystem *system);
	// Deletes the parts in reverse order of creation.
	~SwordEngine() override;

	int init(GameDetector &detector) override;
	int run() override;
	void formatErrorMessage(const char *in, char *out) override;

	// Reads pending events until ms have passed (at least once, and again at the end),
	// sleeping as long as sleepBeforePoll allows between reads.
	void waitAndPollInput(int32 ms);

	// How long a wait may sleep before its next read of the events: what is left of it (ms),
	// at most cap, and at most 10 while the pointer has moved in the last 100 ms: a joystick
	// pointer steps at most once a read, so it keeps its pace only if read as often as before.
	static uint32 sleepBeforePoll(uint32 now, uint32 left, uint32 cap);
	// Called with the time a pointer motion is read.
	static void pointerMoved(uint32 now) { _pointerMovedAt = now; }

	static SystemState _systemVars;

	// One screen-and-frame loop: 0 quit, 1 restore, 2 restart.
	int mainLoop();
	// What run() does before its loop (boot position, start-up panel), and the loop itself.
	void startGame();
	void resetGameState();
	void checkCdForScreen();

	// The parts, for the tests.
	ResMan *resMan() const { return _resMan; }
	ObjectMan *objectMan() const { return _objectMan; }
	Mouse *mouse() const { return _mouse; }
	Screen *screen() const { return _screen; }
	Music *music() const { return _music; }
	Sound *sound() const { return _sound; }
	Menu *menu() const { return _menu; }
	Logic *logic() const { return _logic; }
	Control *control() const { return _control; }
	uint32 features() const { return _features; }

private:
	static uint32 _pointerMovedAt;
	void checkDataFiles();
	void showFileErrorMsg(uint8 type, const bool *fileExists);

	uint32 _features;
	ResMan *_resMan;
	ObjectMan *_objectMan;
	Mouse *_mouse;
	Screen *_screen;
	Music *_music;
	Sound *_sound;
	Menu *_menu;
	Logic *_logic;
	Control *_control;

	uint16 _mouseCoordX, _mouseCoordY;
	uint16 _mouseButtons;
	uint8 _keyPressed;
};

} // End of namespace Sword1

// Registers the engine with the plugin manager.
void Engine_SWORD1_registerPlugin();

#endif
