// The Queen engine: Flight of the Amazon Queen (full game, demo and interview).
#ifndef QUEEN_QUEEN_H
#define QUEEN_QUEEN_H

#include "base/engine.h"
#include "common/util.h"

#include <functional>

class GameDetector;

namespace Common {
class InSaveFile;
}

// Registers the Queen engine's plugin with the plugin registry.
void Engine_QUEEN_registerPlugin();

namespace Queen {

struct GameStateHeader;
class BankManager;
class Command;
class Debugger;
class Display;
class Graphics;
class Grid;
class Input;
class Logic;
class Music;
class Resource;
class SceneAnimation;
class Sound;
class Walk;

class QueenEngine : public Engine {
public:
	QueenEngine(GameDetector *detector, OSystem *system);
	~QueenEngine() override;

	int init(GameDetector &detector) override;
	int run() override;
	void formatErrorMessage(const char *in, char *out) override;

	// One frame of the game; the main loop passes true, every waiting loop false.
	void update(bool checkPlayerInput = false);
	// One pass of the main loop: a room change, a pending command or a frame.
	void mainLoopStep();

	bool canLoadOrSave() const;
	void registerDefaultSettings();
	void readOptionSettings();
	void writeOptionSettings();
	void checkOptionSettings();

	void saveGameState(uint16 slot, const char *desc);
	// Where a failed save or a refused load is told to the player; unset, a message box
	// shows it (tests set it).
	std::function<void(const char *message)> messageHook;
	// False when nothing was loaded; a file that is there but refused is warned of and
	// told to the player.
	bool loadGameState(uint16 slot);
	// The open slot file (the caller deletes it) with its header read, or null; the
	// header is all zeros unless the file starts with the save tag.
	Common::InSaveFile *readGameStateHeader(uint16 slot, GameStateHeader *gsh);
	void makeGameStateName(uint16 slot, char *buf) const;
	void findGameStateDescriptions(char descriptions[100][32]);

	SceneAnimation *sceneAnimation() const { return _sceneAnimation; }
	BankManager *bankMan() const { return _bankMan; }
	Command *command() const { return _command; }
	Debugger *debugger() const { return _debugger; }
	Display *display() const { return _display; }
	Graphics *graphics() const { return _graphics; }
	Grid *grid() const { return _grid; }
	Input *input() const { return _input; }
	Logic *logic() const { return _logic; }
	Music *music() const { return _music; }
	Resource *resource() const { return _resource; }
	Sound *sound() const { return _sound; }
	Walk *walk() const { return _walk; }

	Common::RandomSource &randomizer() { return _randomizer; }

	int talkSpeed() const { return _talkSpeed; }
	void talkSpeed(int speed) { _talkSpeed = speed; }
	bool subtitles() const { return _subtitles; }
	void subtitles(bool enable) { _subtitles = enable; }
	void quitGame() { _quit = true; }
	bool quitRequested() const { return _quit; }

	enum {
		SAVESTATE_CUR_VER = 1,
		AUTOSAVE_SLOT = 255,
		QUICKSAVE_SLOT = 0,
		IDLE_SCREENSAVER_MS = 300000,
		MIN_TEXT_SPEED = 4,
		MAX_TEXT_SPEED = 100,
		DEFAULT_TALK_SPEED = 21
	};

private:
	QueenEngine(const QueenEngine &);
	QueenEngine &operator=(const QueenEngine &);
	// Shows a failed save's message (format with one %s for the file name).
	void tellSaveFailed(const char *format, const char *name);
	// Warns of a refused save file and shows the message.
	void refuseLoad(const char *message);
	void tellPlayer(const char *text);

	Common::RandomSource _randomizer;
	int _talkSpeed;
	bool _subtitles;
	bool _quit;
	uint32 _lastSaveTime;

	SceneAnimation *_sceneAnimation;
	BankManager *_bankMan;
	Command *_command;
	Debugger *_debugger;
	Display *_display;
	Graphics *_graphics;
	Grid *_grid;
	Input *_input;
	Logic *_logic;
	Music *_music;
	Resource *_resource;
	Sound *_sound;
	Walk *_walk;
};

} // End of namespace Queen

#endif
