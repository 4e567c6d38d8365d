// Broken Sword 2: the engine object that owns every part of the engine, its main loop,
// input and settings, and the plugin entry.
#ifndef SWORD2_SWORD2_H
#define SWORD2_SWORD2_H

#include "base/engine.h"
#include "common/str.h"
#include "common/types.h"
#include "common/util.h"
#include "sword2/protocol.h"

class GameDetector;

namespace Common {
class SaveFileManager;
}

namespace Sword2 {

class Debugger;
class FontRenderer;
class Logic;
class MemoryManager;
class Mouse;
class ResourceManager;
class Screen;
class Sound;

enum { kFeatureDemo = 1 };

// Event mask bits and mouse button codes share one set of values.
enum {
	kButtonLeftDown = 1,
	kButtonLeftUp = 2,
	kButtonRightDown = 4,
	kButtonRightUp = 8,
	kWheelUp = 16,
	kWheelDown = 32,
	kKeysAndMotion = 64 // mask bit only
};

struct PendingMouseEvent {
	bool pending;
	uint16 buttons; // one of the button codes
};

struct PendingKey {
	bool pending;
	uint32 repeatAt; // milliseconds; 0 = no auto-repeat armed
	uint16 ascii;
	int32 keycode;
	int32 modifiers; // the back end's flags: 1 Ctrl, 2 Alt, 4 Shift
};

// One start point of the start menu.
struct StartUp {
	char description[100]; // always terminated
	uint32 res;            // screen manager
	uint32 key;            // script that starts it
};

class Sword2Engine : public Engine {
public:
	enum { kMaxStartups = 100 };

	Sword2Engine(GameDetector *detector, OSystem *system);
	~Sword2Engine() override;

	int init(GameDetector &detector) override;
	int run() override;
	void formatErrorMessage(const char *in, char *out) override;

	// Input: the back end's events become the pending key and mouse event.
	void pollInput();
	PendingKey *takeKey();
	PendingMouseEvent *takeMouseEvent();
	bool hasMouseEvent() const { return _mouseEvent.pending; }
	// A set bit discards that kind of event; returns the previous mask.
	uint32 setEventMask(uint32 mask);
	void flushInput();

	void requestQuit() { _quitRequested = true; }
	bool quitRequested() const { return _quitRequested; }
	uint32 millis();
	// Keeps the menus and the screen alive until millis() reaches time.
	void idleUntil(uint32 time);

	// One game cycle, and one pass of the main loop (the cycle and the display).
	void runCycle();
	void runMainLoopPass();
	void startGame();
	void restart();
	void pauseEngine();
	void resumeEngine();
	bool isPaused() const { return _paused; }
	void openPersistentResources();

	void registerSettingDefaults();
	void loadSettings();
	void storeSettings();

	// Start menu: screen managers listed in "startup.inf" register their start points.
	bool initStartMenu();
	void registerStartPoint(int32 key, const char *name);
	void runStart(int32 index);

	// Fonts by the language of the game data, and the window caption.
	void setFontsForLanguage(int language);
	void chooseFontsAndCaption();

	// Section accessors over a resource returned by openResource; a section that does
	// not lie inside its resource is fatal, naming the resource.
	byte *fetchPalette(byte *screenRes);
	byte *fetchPaletteMatchTable(byte *screenRes);
	byte *fetchScreenHeader(byte *screenRes);
	byte *fetchLayerHeader(byte *screenRes, uint16 layerNo);
	byte *fetchShadingMask(byte *screenRes);
	byte *fetchBackgroundParallaxLayer(byte *screenRes, int layer);
	byte *fetchBackgroundLayer(byte *screenRes);
	byte *fetchForegroundParallaxLayer(byte *screenRes, int layer);
	byte *fetchAnimHeader(byte *animRes);
	byte *fetchFrameEntry(byte *animRes, uint16 frameNo);
	byte *fetchFrameHeader(byte *animRes, uint16 frameNo);
	// The line (its 2-byte number first); past the last line a shared "Missing line"
	// text whose number reads 0.
	byte *fetchTextLine(byte *textRes, uint32 lineNo);
	bool checkTextLine(byte *textRes, uint32 lineNo);
	uint32 textLineCount(byte *textRes);
	// The bytes of a loaded resource; fatal for an address that starts none.
	uint32 resourceSize(const byte *res) const;
	// res + offset, fatal unless length bytes lie there inside the resource.
	byte *section(byte *res, uint32 offset, uint32 length, const char *what);
	MScreenHeader readScreenOffsets(byte *screenRes);

	// Save games: result codes, the image's size, saving and restoring a slot.
	enum { kSaveOk = 0, kSaveErrFileOpen = 1, kSaveErrIncompatible = 2, kSaveErrWriteFail = 4 };
	uint32 saveBufferSize();
	uint32 saveGame(uint16 slot, const char *description);
	uint32 saveData(uint16 slot, const byte *buffer, uint32 size);
	uint32 restoreGame(uint16 slot);
	uint32 restoreData(uint16 slot, byte *buffer, uint32 size);
	// Checks the image whole, then rebuilds the game from it; frees the buffer.
	uint32 restoreFromBuffer(byte *buffer, uint32 size);
	// Whether the image passes every check restoreFromBuffer makes before it changes anything.
	bool saveIsUsable(const byte *buffer, uint32 size);
	// description: 64 bytes, always terminated.
	uint32 getSaveDescription(uint16 slot, char *description);
	bool saveExists(uint16 slot);
	bool anySaveExists();
	static uint32 calcChecksum(const byte *data, uint32 size);
	// A line of the messages text shown full-screen.
	void showSaveMessage(uint32 line);

	// The end credits, as the script function plays them.
	void playCredits();

	uint32 _eventMask;
	PendingMouseEvent _mouseEvent;
	PendingKey _keyboardEvent;
	uint32 _bootParam;
	int32 _saveSlot;

	uint32 _totalStartups;
	uint32 _totalScreenManagers;
	uint32 _startRes;
	bool _subtitles;
	StartUp _startList[kMaxStartups];

	bool _quitRequested;
	uint32 _pointerMovedAt; // when pollInput last read a pointer motion
	uint32 _features;
	Common::String _targetName;

	MemoryManager *_memory;
	ResourceManager *_resman;
	Sound *_sound;
	Screen *_screen;
	Mouse *_mouse;
	Logic *_logic;
	FontRenderer *_fontRenderer;
	Debugger *_debugger;

	Common::RandomSource _random;
	// Where the save games go: the engine's save-file manager unless replaced (not owned).
	Common::SaveFileManager *_saves;

	uint32 _speechFont;
	uint32 _controlsFont;
	uint32 _redFont;

	bool _sfxLogging;
	uint32 _cycleCount;
	bool _paused;
	bool _detailLowered;

private:
	char _missingLine[128];
};

} // End of namespace Sword2

// Registers the engine with the plugin manager.
void Engine_SWORD2_registerPlugin();

#endif
