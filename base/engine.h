// The base class of every game engine and the services it hands each engine.
#ifndef BASE_ENGINE_H
#define BASE_ENGINE_H

#include "common/str.h"

class GameDetector;
class OSystem;

namespace Audio {
class Mixer;
}

namespace Common {
class SaveFileManager;
class Timer;
}

class Engine {
public:
	OSystem *_system;      // not owned
	Audio::Mixer *_mixer;  // owned
	Common::Timer *_timer; // g_timer, not owned

protected:
	const Common::String _gameDataPath;    // "path" when the engine was made
	Common::SaveFileManager *_saveFileMan; // owned

private:
	int _autosavePeriod; // seconds, 0 = never

public:
	// Takes the platform, a new mixer, the timer manager, a save-file manager and the
	// game path, adds the path to the file search list and becomes g_engine.
	explicit Engine(OSystem *system);
	// Empties the file search list, deletes the mixer and the save-file manager.
	virtual ~Engine();

	// Sets the engine up; 0 = success.
	virtual int init(GameDetector &detector) = 0;
	// Runs the game until it ends; 0 ends the program, anything else returns to the launcher.
	virtual int run() = 0;
	// "" when the game has no path.
	virtual const char *getGameDataPath() const;
	// Writes into out (1024 bytes, terminated) the text that error() prints for in.
	virtual void formatErrorMessage(const char *in, char *out) = 0;

	// Applies gfx_mode, aspect_ratio and fullscreen; called inside the engine's graphics
	// transaction.
	void initCommonGraphics(GameDetector &detector);
	// Engines that play CD audio call it before they read the "cdrom" setting.
	void checkCD();
	// lastSaveTime: getMillis() at the last save. True when the autosave period has
	// passed since then (never with a period of 0).
	bool isAutosaveDue(int lastSaveTime) const;

	Common::SaveFileManager *getSaveFileManager() const { return _saveFileMan; }

private:
	Engine(const Engine &);
	Engine &operator=(const Engine &);
};

// The engine that exists right now, null when none.
extern Engine *g_engine;

#endif
