// The Saga engine: Inherit the Earth and I Have No Mouth and I Must Scream.
#ifndef SAGA_SAGA_H
#define SAGA_SAGA_H

#include "base/engine.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/util.h"
#include "saga/displayinfo.h"
#include "saga/game.h"

#include <cstddef>

class GameDetector;
class MidiDriver;

// Registers the Saga engine's plugin with the plugin registry.
void Engine_SAGA_registerPlugin();

namespace Saga {

class Actor;
class Anim;
class Console;
class Sprite;
class EventQueue;
class Font;
class Interface;
class IsoMap;
class Music;
class PalAnim;
class Puzzle;
class Render;
class Resource;
class Scene;
class Screen;
class Script;
class SndRes;
class Sound;

// A string table loaded from a resource: an owned, terminated copy of its bytes and
// pointers into it.
struct StringList {
	byte *stringsPointer = nullptr;
	int stringsCount = 0;
	const char **strings = nullptr;

	StringList() {}
	~StringList() { freeMem(); }
	void freeMem();
	// An index outside the table ends the program.
	const char *getString(int index) const;

private:
	StringList(const StringList &);
	StringList &operator=(const StringList &);
};

// Fills table from a string-table resource (16-bit offsets in the byte order, then the
// strings). An empty resource or an offset past it ends the program.
void loadStringList(StringList &table, const byte *data, size_t length, bool bigEndian);

// Known colours, turned into palette indexes per game.
enum KnownColor {
	kKnownColorTransparent = 0,
	kKnownColorBrightWhite = 1,
	kKnownColorWhite = 2,
	kKnownColorBlack = 3,
	kKnownColorSubtitleTextColor = 4,
	kKnownColorVerbText = 5,
	kKnownColorVerbTextShadow = 6
};

// The verbs of the player.
enum VerbTypeIds {
	kVerbNone = 0,
	kVerbPickUp = 1,
	kVerbLookAt = 2,
	kVerbWalkTo = 3,
	kVerbTalkTo = 4,
	kVerbOpen = 5,
	kVerbClose = 6,
	kVerbGive = 7,
	kVerbUse = 8,
	kVerbEnter = 10
};

enum {
	kTextCount = 51 // interface texts of ITE
};

enum {
	kMaxSaves = 96,
	kSaveHeaderSize = 40,
	kSaveNameSize = 28
};

// A save in the list the panels show.
struct SaveFileData {
	char name[kSaveNameSize + 1]; // terminated here; not always in the file
	uint slotNumber;
};

enum SagaInputUpdate {
	kUpdatePointerMoved = 1,
	kUpdateLeftClick = 2,
	kUpdateRightClick = 4,
	kUpdateWheelUp = 8,
	kUpdateWheelDown = 16
};

class SagaEngine : public Engine {
public:
	SagaEngine(GameDetector *detector, OSystem *system);
	~SagaEngine() override;

	int init(GameDetector &detector) override;
	int run() override;
	void formatErrorMessage(const char *in, char *out) override;
	// Whether the passes step the actors (the puzzle steps only the speech).
	bool actorsStep() const;

	// One pass of the main loop after the game started, then one slice of sleep.
	void mainLoopStep();
	// A pass's work: the timed updates, then the frame.
	void mainLoopWork();
	// The slices the loop may sleep after a pass and give the same pictures, sounds and
	// state as passes a slice apart.
	int slicesToSleep();
	// Drains the platform's events; called by the frame renderer once per frame.
	void handleInput();

	// Fills table from a string-table resource of length bytes.
	void loadStrings(StringList &table, const byte *data, size_t length);
	// The display name of an actor, object or hit zone; "" when it has none.
	const char *getObjectName(uint16 objectId);
	int KnownColor2ColorId(int knownColor);
	const char *getInterfaceText(int id) const;
	// The excuse for a verb that does nothing; text null (resource left alone) for others.
	void getExcuseInfo(int verb, const char *&text, int &soundResourceId) const;

	// Background image codec; 0 or -1. IHNM pictures are flipped unless keepOrientation.
	int decodeBGImage(const byte *image, size_t imageSize, byte *&outBuffer, size_t &outBufferLength, int &width,
	                  int &height, bool keepOrientation = false);
	const byte *imagePalette(const byte *image, size_t imageSize);

	bool loadGame();

	// Save games. A save that cannot be written is reported false with the old one kept;
	// a file that is not a whole save of this game is refused before anything changes.
	Common::String calcSaveFileName(uint slot) const;
	void fillSaveList();
	const char *getSaveFileName(uint index);
	bool findSaveSlot(const char *name, uint &lineNumber) const;
	uint getNewSaveSlotNumber() const;
	bool save(const char *fileName, const char *saveName);
	bool load(const char *fileName);
	// A save's bytes; fileName names it in the messages.
	bool loadFromBytes(const byte *data, size_t size, const char *fileName);
	uint saveFilesCount() const { return _saveFilesCount; }
	uint saveFilesMaxCount() const { return _saveFilesMaxCount; }
	const SaveFileData &saveFile(uint i) const { return _saveFiles[i]; }
	uint32 saveHeaderVersion() const { return _saveHeaderVersion; }

	// The selected game.
	int getGameType() const { return _gameDescription->gameType; }
	bool isITE() const { return getGameType() == kGameTypeITE; }
	bool isIHNM() const { return getGameType() == kGameTypeIHNM; }
	uint32 getFeatures() const { return _gameDescription->features; }
	bool isBigEndian() const { return (getFeatures() & kFeatureBigEndian) != 0; }
	int getLanguage() const { return _gameDescription->language; }
	int getPlatform() const { return _gameDescription->platform; }
	int getGameId() const { return _gameDescription->gameId; }
	int getStartSceneNumber() const { return _gameDescription->startSceneNumber; }
	const GameResourceDescription *getResourceDescription() const { return _gameDescription->resourceDescription; }
	const GameFontDescription *getFontDescription(int index) const;
	int getFontsCount() const { return _gameDescription->fontsCount; }
	const GameSoundInfo *getSfxInfo() const { return _gameDescription->sfxInfo; }
	const GameSoundInfo *getSpeechInfo() const { return _gameDescription->speechInfo; }
	const GameSoundInfo *getMusicInfo() const { return _gameDescription->musicInfo; }
	const GameDescription *getGameDescription() const { return _gameDescription; }
	int getGameNumber() const { return _gameNumber; }
	const DisplayLayout &getDisplayInfo() const { return _gameDisplayInfo; }
	const Common::Rect &getDisplayClip() const { return _displayClip; }
	const Common::String &getTargetName() const { return _targetName; }

	Common::Point mousePos() const { return _mousePos; }
	bool leftMouseButtonPressed() const { return _leftMouseButtonPressed; }
	bool rightMouseButtonPressed() const { return _rightMouseButtonPressed; }
	bool quitRequested() const { return _quit; }
	void quitGame() { _quit = true; }

	Common::RandomSource &randomSource() { return _rnd; }

	// IHNM state kept in save games.
	uint32 _globalFlags;
	int16 _ethicsPoints[8];
	int _spiritualBarometer;

	int _soundVolume; // 0..10
	int _musicVolume; // 0..10
	bool _subtitlesEnabled;
	int _readingSpeed; // 0..3
	// What the Esc handling reports to scripts: 1 in the game proper, 2 in the intro.
	int _framesEsc;

	// Components, owned.
	Anim *_anim;
	Console *_console;
	EventQueue *_events;
	Font *_font;
	Interface *_interface;
	IsoMap *_isoMap;
	PalAnim *_palanim;
	Puzzle *_puzzle;
	Script *_script;
	Actor *_actor;
	Sprite *_sprite;
	Render *_render;
	Resource *_resource;
	Scene *_scene;
	Screen *_screen;
	SndRes *_sndRes;
	Sound *_sound;
	Music *_music;

	// The music driver made by init, until a music player takes it.
	MidiDriver *_midiDriver;
	bool _nativeMT32;
	bool _adlib;

private:
	SagaEngine(const SagaEngine &);
	SagaEngine &operator=(const SagaEngine &);

	SaveFileData _saveFiles[kMaxSaves];
	uint _saveFilesCount;
	uint _saveFilesMaxCount;
	uint32 _saveHeaderVersion;

	Common::RandomSource _rnd;
	uint32 _previousTicks;
	Common::String _targetName;

	Common::Point _mousePos;
	bool _leftMouseButtonPressed;
	bool _rightMouseButtonPressed;
	bool _quit;
	int _passesAfterInput; // passes still a slice apart after input

	int _gameNumber;
	const GameDescription *_gameDescription;
	Common::Rect _displayClip;
	DisplayLayout _gameDisplayInfo;
};

} // End of namespace Saga

#endif
