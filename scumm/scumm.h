// The SCUMM engine: game identity, the engine class with its virtual operations, the plugin entry.
#ifndef SCUMM_SCUMM_H
#define SCUMM_SCUMM_H

#include "base/engine.h"
#include "common/debug.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"
#include "common/util.h"
#include "scumm/boxes.h"
#include "scumm/charset.h"
#include "scumm/debugger.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/script.h"
#include "scumm/vars.h"

#include <cassert>

class GameDetector;

namespace GUI {
class Dialog;
}

namespace Common {
class InSaveFile;
class OutSaveFile;
}

namespace Graphics {
struct Surface;
}

namespace Scumm {

// Game ids; the numbers are stored in the game tables.
enum GameId {
	GID_TENTACLE = 0,
	GID_MONKEY2 = 1,
	GID_ATLANTIS = 2,
	GID_MONKEY_CD = 3,
	GID_SAMNMAX = 4,
	GID_MONKEY_EGA = 5,
	GID_PASS = 6,
	GID_LOOM_CD = 7,
	GID_ZAK_TOWNS = 8,
	GID_INDY3 = 9,
	GID_LOOM = 10,
	GID_FT = 11,
	GID_DIG = 12,
	GID_MONKEY_VGA = 13,
	GID_COMI = 14,
	GID_MANIAC = 15,
	GID_ZAK = 16,
	GID_MONKEY_SEGA = 17,
	GID_HE = 18,
	GID_PUTTPUTT_DEMO = 19,
	GID_FBEAR = 20,
	GID_FUNPACK = 21,
	GID_FREDDI2 = 22,
	GID_WATER = 23,
	GID_PUTTRACE = 24,
	GID_FUNSHOP = 25,
	GID_FOOTBALL = 26
};

// Bits of the game's feature word.
enum GameFeatures {
	GF_XY_CAMERA = 0x2,             // version 7 and 8 camera, moving in x and y
	GF_AKOS_COSTUMES = 0x4,
	GF_DIGITAL_IMUSE = 0x8,
	GF_XOR_DATA = 0x10,             // data files scrambled by a one-byte key
	GF_SMALL_BLOCK_HEADER = 0x20,   // 32-bit LE size, then a 2-character tag
	GF_OLD_BUNDLE = 0x40,           // 16-bit LE size, then a 2-byte tag
	GF_16_COLOURS = 0x80,
	GF_V3_256_COLOURS = 0x100,
	GF_CD_AUDIO_TRACKS = 0x200,
	GF_NO_BOX_SCALING = 0x400,
	GF_SHORT_LOCAL_INDEX = 0x800,
	GF_HE_BUILTIN_CURSOR = 0x1000,
	GF_HE_BRACKET_TAGS = 0x2000,
	GF_HE_98_PLUS = 0x4000,
	GF_HE_RESERVED_15 = 0x8000,
	GF_HE_RESERVED_16 = 0x10000,
	GF_DEMO_VERSION = 0x20000,
	GF_HIGH_RES = 0x40000000        // 640x480, or a back end at scale 1
};

// One row of the game table; the MD5 variant table uses the same layout with the
// release's md5 text in gameid. The table ends with a null gameid.
struct ScummGameEntry {
	const char *gameid;
	const char *description;
	uint8 id;        // GameId
	uint8 version;   // 1 to 8
	uint8 heversion; // 0, or 60 to 100
	int32 midi;      // kMidiFlag... bits of the music drivers the game allows
	uint32 features; // GF_... bits
	int32 platform;  // Common::Platform, -1 none
};

class Actor;
class BaseCostumeLoader;
class BaseCostumeRenderer;
class BaseScummFile;
class CharsetRenderer;
class IMuse;
class IMuseDigital;
class Insane;
class MusicEngine;
struct FindObjectInRoom;
struct ObjectData;
class ScummDebugger;
class Serializer;
struct SaveInfo;
class Sound;
struct VerbSlot;

// The SCUMM engine. Its members are grouped by the subsystem that owns them; each group
// lives in a file of its own under scumm/members/, included into the class below.
class ScummEngine : public Engine {
public:
	// The row is the corrected copy made by creation, md5 the digest of the detection
	// file, substResFileNameIndex the substitute under which that file was found (0: its
	// standard name).
	ScummEngine(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	            int substResFileNameIndex);
	~ScummEngine() override;

	// ---- virtual operations, in the order of the class's operation table ----

	int init(GameDetector &detector) override;
	int run() override;
	void formatErrorMessage(const char *in, char *out) override;

	virtual void mapEngineVariables();
	virtual void initEngineVariables();
	virtual void scummInit();
	virtual void animateCursor() {}
	virtual void updatePalette();
	virtual void saveOrLoad(Serializer *s);
	virtual void setupOpcodes() = 0;
	virtual void executeOpcode(byte i) = 0;
	virtual const char *getOpcodeDesc(byte i) = 0;
	virtual void runInventoryScript(int i);
	virtual uint fetchScriptWord();
	virtual int fetchScriptWordSigned();
	virtual void getResultPos();
	virtual int readVar(uint var);
	virtual void writeVar(uint var, int value);
	virtual void allocateArrays();
	virtual void readRoomOffsets();
	virtual void readResTypeList(int id, uint32 tag, const char *name);
	virtual const byte *getStringAddress(int i);
	virtual void initRoomSubBlocks();
	virtual void resetRoomSubBlocks();
	virtual void loadRoomObjects();
	virtual void readArrayFromIndexFile(uint32 blockSize);
	virtual void readMAXS(int blockSize) = 0;
	virtual void readGlobalObjects();
	virtual void readIndexFile();
	virtual void readIndexBlock(uint32 tag, uint32 size);
	virtual void loadCharset(int no);
	virtual void setupRoomObject(ObjectData *od, const byte *room, const byte *searchptr = nullptr);
	virtual void clearDrawQueues();
	virtual int getObjectIdFromOBIM(const byte *obim);
	virtual void handleMouseOver(bool updateInventory);
	virtual void redrawVerbs();
	virtual void checkExecVerbs();
	virtual void drawVerb(int verb, int mode);
	virtual void processActors();
	virtual int getActorFromPos(int x, int y);
	virtual void actorTalk(const byte *msg);
	virtual void akos_processQueue();
	virtual void redrawBackgroundStrips();
	virtual void setCameraAt(int posX, int posY);
	virtual void setCameraFollows(Actor *a);
	virtual void moveCamera();
	virtual void panCameraTo(int x, int y);
	virtual void setPaletteFromPtr(const byte *ptr, int numcolor = -1);
	virtual void setPalColor(int index, int r, int g, int b);
	virtual void copyPalColor(int dst, int src);
	virtual void palManipulateInit(int resID, int start, int end, int time);
	virtual void darkenPalette(int redScale, int greenScale, int blueScale, int startColor, int endColor);
	virtual void drawDirtyScreenParts();
	virtual void initCharset(int charset);
	virtual bool handleNextCharsetCode(Actor *a, int *c);
	virtual void loadLanguageBundle() {}
	// Copies a message into transBuf (transBufSize bytes with the terminator), translated
	// where the game's language bundle has it.
	virtual void translateText(const byte *text, byte *transBuf, int transBufSize);

	// ---- game identity ----

	uint8 _gameId;         // GameId
	uint8 _version;        // 1 to 8
	uint8 _heversion;      // 0 for non-HE games
	uint32 _gameFeatures;  // GF_... bits
	int32 _gamePlatform;   // Common::Platform
	byte _gameMD5[16];     // digest of the detection file
	int32 _allowedMusicDrivers;
	Common::String _configTarget;
	Common::String _fileBaseName; // "basename", else the gameid
	uint16 _debugModeOn;
	bool _dumpScripts;
	int32 _bootParameter;
	bool _demoModeOn;
	int32 _speechTextMode; // 0 speech only, 1 speech and text, 2 text only
	bool _askBeforeQuit;
	int32 _renderMode;     // Common::RenderMode
	int32 _screenWidth, _screenHeight;
	byte *_compositeBuf;   // _screenWidth x _screenHeight
	byte *_hercBuf;        // 720 x 350, Hercules render modes only

	Common::RandomSource _randomSource;
	Gdi gdi;

	// Objects made by init and freed by the destructor; null until then.
	Sound *_soundFrontEnd = nullptr;
	MusicEngine *_musicPlayer = nullptr;
	IMuse *_imusePlayer = nullptr;               // _musicPlayer when it is iMUSE
	IMuseDigital *_imuseDigitalPlayer = nullptr; // _musicPlayer when it is iMUSE Digital
	CharsetRenderer *_charset = nullptr;
	BaseCostumeLoader *_costumeLoader = nullptr;
	BaseCostumeRenderer *_costumeRenderer = nullptr;
	Insane *_insaneLogic = nullptr;
	ScummDebugger *_debugConsole = nullptr;
	GUI::Dialog *_pauseBox = nullptr, *_versionBox = nullptr, *_mainMenu = nullptr;

#include "scumm/members/data.inc"
#include "scumm/members/vars.inc"
#include "scumm/members/loop.inc"
#include "scumm/members/script.inc"
#include "scumm/members/objects.inc"
#include "scumm/members/graphics.inc"
#include "scumm/members/actors.inc"
#include "scumm/members/text.inc"
#include "scumm/members/save.inc"
#include "scumm/members/sound.inc"

private:
	ScummEngine(const ScummEngine &);
	ScummEngine &operator=(const ScummEngine &);
};

// The SCUMM engine constructed last; null when none exists.
extern ScummEngine *g_currentScummEngine;

// debugChannelOn without a call, for paths taken hundreds of times a frame.
inline bool debugChannelOnInline(int channel) {
	return (g_currentScummEngine && (g_currentScummEngine->_debugChannelMask & (uint32)channel)) || gDebugLevel > 8;
}

// Hundreds of script bytes a frame: a byte of code that stayed where it was, inline.
inline byte ScummEngine::fetchScriptByte() {
	if ((!_lastCodePtr || *_lastCodePtr == _scriptOrgPointer) && _scriptPointer >= _scriptOrgPointer &&
	    _scriptPointer < _scriptCodeEnd)
		return *_scriptPointer++;
	return fetchMovedScriptByte();
}

// Asked for hundreds of times a frame, nearly always of a loaded resource: that case inline.
inline byte *ScummEngine::getResourceAddress(int type, int idx) {
	if (_heversion >= 80 && type == rtString)
		idx &= ~0x33539000;
	if (type >= rtFirst && type <= rtLast && (uint)idx < (uint)res.num[type] && res.address[type] &&
	    res.address[type][idx] && !debugChannelOnInline(DEBUG_RESOURCE)) {
		res.setResourceCounter(type, idx, 1);
		return res.address[type][idx];
	}
	return loadedResourceAddress(type, idx);
}

} // End of namespace Scumm

// Registers the engine with the plugin manager.
void Engine_SCUMM_registerPlugin();

#endif
