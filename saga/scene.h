// Saga scenes: descriptions and resource lists, the scene queue, loading and ending a
// scene through its events, the background, walk mask, doors and the scene's texts.
#ifndef SAGA_SCENE_H
#define SAGA_SCENE_H

#include "common/list.h"
#include "common/rect.h"
#include "saga/saga.h"

#include <cstddef>

namespace Saga {

class ChangedBlocks;
class FrameKey;
class ObjectMap;
class Surface;
struct ResourceContext;

enum SceneFlags {
	kSceneFlagIsometric = 0x1,
	kSceneFlagShowInterface = 0x2
};

enum SceneLoadFlags {
	kLoadFromResource = 0, // sceneId is a description resource
	kLoadFromLUT = 1,      // sceneId is a scene number
	kLoadFromMemory = 2    // the description is given
};

enum SceneTransitionType {
	kSceneCut = 0,
	kSceneFade = 1
};

enum {
	kNoChapterChange = -2,
	kSceneDoorsCount = 16,
	kPuzzleSceneNumber = 26
};

enum SceneProcs {
	kSceneProcBegin = 0,
	kSceneProcEnd = 1
};

// What a scene resource list entry holds.
enum SagaResourceTypes {
	SAGA_UNKNOWN = 0,
	SAGA_ACTOR = 1,
	SAGA_OBJECT = 2,
	SAGA_BG_IMAGE = 3,
	SAGA_BG_MASK = 4,
	SAGA_STRINGS = 5,
	SAGA_OBJECT_MAP = 6,
	SAGA_ACTION_MAP = 7,
	SAGA_ISO_IMAGES = 8,
	SAGA_ISO_MAP = 9,
	SAGA_ISO_PLATFORMS = 10,
	SAGA_ISO_METATILES = 11,
	SAGA_ENTRY = 12,
	SAGA_ANIM = 13,
	SAGA_ISO_MULTI = 14,
	SAGA_PAL_ANIM = 15,
	SAGA_FACES = 16,
	SAGA_PALETTE = 17
};

struct SceneResource {
	uint32 resourceId;
	int resourceType;
	byte *data; // loaded, owned by the scene
	size_t size;
	bool invalid;
};

struct SceneDescription {
	int16 flags;
	int16 resourceListResourceId;
	int16 endSlope;   // min scale row
	int16 beginSlope; // full scale row
	uint16 scriptModuleNumber;
	uint16 sceneScriptEntrypointNumber;
	uint16 startScriptEntrypointNumber;
	int16 musicResourceId;
	// Only for a scene given in memory.
	SceneResource *resourceList;
	size_t resourceListCount;
};

struct SceneEntry {
	int x, y, z;
	int facing;
};

struct SceneBitmap {
	int loaded;
	int w, h;
	byte *buffer; // decoded pixels
	size_t bufferLength;
	byte *resource; // the raw resource, kept while the scene lives
	size_t resourceLength;
	byte palette[256 * 3];
};

struct BGInfo {
	Common::Rect bounds;
	byte *buffer;
};

struct TextListEntry {
	bool display;
	bool useRect;
	Common::Point point;
	Common::Rect rect;
	int knownColor;
	int effectKnownColor;
	int flags; // font flags
	int font;  // font role
	const char *text;

	TextListEntry()
	    : display(false), useRect(false), knownColor(0), effectKnownColor(0), flags(0), font(0), text(nullptr) {}
};

// The scene's texts. Entries keep their address until removed.
class TextList {
public:
	typedef Common::List<TextListEntry> List;

	TextListEntry *addEntry(const TextListEntry &entry) {
		return &*_list.insert(_list.end(), entry);
	}
	// Nothing for an entry not (or no longer) in the list.
	void remove(const TextListEntry *entry) {
		for (List::iterator it = _list.begin(); it != _list.end(); ++it)
			if (&*it == entry) {
				_list.erase(it);
				return;
			}
	}
	bool contains(const TextListEntry *entry) const {
		for (List::const_iterator it = _list.begin(); it != _list.end(); ++it)
			if (&*it == entry)
				return true;
		return false;
	}
	void clear() { _list.clear(); }
	int size() const { return _list.size(); }
	List::iterator begin() { return _list.begin(); }
	List::iterator end() { return _list.end(); }
	List::const_iterator begin() const { return _list.begin(); }
	List::const_iterator end() const { return _list.end(); }

private:
	List _list;
};

// Parsers of the scene resources, in the scene context's byte order.
// A description of any length but 16 is all zero.
void parseSceneDescription(const byte *data, size_t size, bool bigEndian, SceneDescription &desc);
// A new zeroed array (free it with free()) of size / 4 entries; none for a size not a
// multiple of 4. resourceCount marks the entries whose resource does not exist.
SceneResource *parseResourceList(const byte *data, size_t size, bool bigEndian, uint32 resourceCount, size_t &count);
// size / 2 entries into a new array (free()).
int *parseSceneLUT(const byte *data, size_t size, bool bigEndian, int &count);
// size / 8 entries into a new array (delete[]).
SceneEntry *parseEntryList(const byte *data, size_t size, bool bigEndian, int &count);

class Scene;
typedef int (Scene::*SceneProc)(int param);

struct LoadSceneParams {
	int32 sceneDescriptor; // scene number or description resource, per loadFlag
	int loadFlag;          // SceneLoadFlags
	SceneDescription *sceneDescription;
	SceneProc sceneProc;
	bool sceneSkipTarget;
	int transitionType; // SceneTransitionType
	int actorsEntrance;
	int chapter; // kNoChapterChange: none

	LoadSceneParams()
	    : sceneDescriptor(0), loadFlag(kLoadFromLUT), sceneDescription(nullptr), sceneProc(nullptr),
	      sceneSkipTarget(false), transitionType(kSceneCut), actorsEntrance(0), chapter(kNoChapterChange) {}
};

class Scene {
public:
	explicit Scene(SagaEngine *vm);
	~Scene();

	// Scene queue and changes.
	void startScene();
	void nextScene();
	void skipScene();
	void changeScene(int16 sceneNumber, int actorsEntrance, int transitionType, int chapter = kNoChapterChange);
	void loadScene(LoadSceneParams &loadSceneParams);
	void endScene();
	void queueScene(const LoadSceneParams &sceneQueue) { _sceneQueue.push_back(sceneQueue); }
	void clearSceneQueue() { _sceneQueue.clear(); }
	int sceneQueueSize() const { return _sceneQueue.size(); }

	// Each frame. drawBackground copies the whole background to the back buffer (a write
	// the back buffer records); restoreBackground copies only the blocks marked in only
	// (all for none) and records nothing, for the frame's composer to send.
	void drawBackground();
	void restoreBackground(const ChangedBlocks *only);
	// Where the background is copied: the scene's rows of a plain scene.
	Common::Rect backgroundArea();
	void drawTexts(Surface *surface);
	// What drawTexts would draw now, added to key.
	void addTextsKey(FrameKey &key) const;

	// Loaded scene.
	bool isSceneLoaded() const { return _sceneLoaded; }
	bool isGameStarted() const { return _inGame; }
	void setGameStarted() { _inGame = true; }
	int currentSceneNumber() const { return _sceneNumber; }
	int getOutsetSceneNumber() const { return _outsetSceneNumber; }
	void setOutsetSceneNumber(int n) { _outsetSceneNumber = n; }
	int currentSceneResourceId() const { return _sceneResourceId; }
	int getSceneCount() const { return _sceneCount; }
	int getSceneResourceId(int sceneNumber) const;
	bool isIsometric() const { return _sceneLoaded && (_sceneDescription.flags & kSceneFlagIsometric); }
	const SceneDescription &getDescription() const { return _sceneDescription; }
	int getScriptModuleNumber() const { return _sceneDescription.scriptModuleNumber; }
	const Common::Rect &getSceneClip() const { return _sceneClip; }
	int currentChapterNumber() const { return _chapterNumber; }
	void setChapterNumber(int ch) { _chapterNumber = ch; }
	// The layout's scene height, the logical height while choosing a chapter.
	int getHeight() const;

	// Resources of the loaded scene.
	void getBackgroundInfo(BGInfo &bgInfo);
	const byte *getBGPalette() const { return _bg.palette; }
	int getBGMaskType(const Common::Point &testPoint);
	bool validBGMaskPoint(const Common::Point &testPoint);
	bool isWalkable(const Common::Point &testPoint);
	bool canWalk(const Common::Point &testPoint) { return isWalkable(testPoint); }
	bool clampToMask(Common::Point &testPoint);
	void getBGMaskInfo(int &width, int &height, byte *&buffer, size_t &bufferLength);
	// As getBGMaskInfo; false without a mask.
	bool getBGMaskInfoIfLoaded(int &width, int &height, byte *&buffer, size_t &bufferLength);
	void getDepthSlopes(int &beginSlope, int &endSlope);
	const SceneEntry *getSceneEntry(int index) const {
		return index >= 0 && index < _entryListCount ? &_entryList[index] : nullptr;
	}
	int getEntryCount() const { return _entryListCount; }
	const StringList &sceneStrings() const { return _sceneStrings; }

	void setDoorState(int doorNumber, int doorState);
	int getDoorState(int doorNumber);
	void resetDoors();

	// The description and resource list readers, also for the console.
	void getResourceTypes(const int *&types, int &typesCount) const;
	void loadSceneDescriptor(uint32 resourceId);
	void loadSceneResourceList(uint32 resourceId);
	void loadSceneEntryList(const byte *resourcePointer, size_t resourceLength);
	void processSceneResources();

	// The zone's name of the object map; a zone outside the map ends the program.
	const char *getHitZoneName(int zoneIndex);
	// The console's scene change: one argument, the scene number.
	void consoleSceneChange(int argc, const char **argv);
	// The maps' outlines, the zone under the point highlighted.
	void drawObjectMaps(Surface *surface, const Common::Point &point);
	// The intros: the scenes they queue and their procedures.
	int queueIteIntro();
	int queueIhnmIntro();
	int introAnimProc(int param);
	int introNarrationProc1(int param);
	int introNarrationProc2(int param);
	int introNarrationProc3(int param);
	int introNarrationProc4(int param);
	int introCreditsProc1(int param);
	int introCreditsProc2(int param);
	int introCreditsProc3(int param);
	int introEndProc(int param);
	int ihnmIntroProc1(int param);
	int ihnmIntroProc2(int param);
	int ihnmIntroProc3(int param);

	TextList _textList;
	ObjectMap *_objectMap;
	ObjectMap *_actionMap;

private:
	Scene(const Scene &);
	Scene &operator=(const Scene &);

	// Scene substitutes of the demos; true when the scene is one of them.
	bool showSubstitute(int sceneNumber);
	void freeResourceList();
	void freeBitmap(SceneBitmap &bitmap);
	void loadBitmap(SceneBitmap &bitmap, SceneResource &resource, bool flip, bool isMask);
	void changeChapter(const LoadSceneParams &loadSceneParams);

	SagaEngine *_vm;
	ResourceContext *_sceneContext;
	int *_sceneLUT;
	int _sceneCount;

	Common::List<LoadSceneParams> _sceneQueue;
	bool _sceneLoaded;
	int _sceneNumber;
	int _outsetSceneNumber;
	int _sceneResourceId;
	bool _inGame;
	bool _loadDescription; // the resource list is owned
	int _chapterNumber;
	SceneDescription _sceneDescription;
	SceneResource *_resourceList;
	size_t _resourceListCount;
	SceneProc _sceneProc;
	Common::Rect _sceneClip;
	SceneBitmap _bg;
	SceneBitmap _bgMask;
	SceneEntry *_entryList;
	int _entryListCount;
	StringList _sceneStrings;
	int _sceneDoors[kSceneDoorsCount];
};

} // End of namespace Saga

#endif
