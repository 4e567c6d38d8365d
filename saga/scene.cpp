// The scene manager: the queue of scenes, loading a scene with its chain of events,
// ending it, the demos' substitute screens, and drawing the background and texts.
#include "saga/isomap.h"
#include "saga/console.h"
#include "saga/scene.h"

#include "common/debug.h"
#include "common/file.h"
#include "graphics/ilbm.h"
#include "graphics/surface.h"
#include "saga/actor.h"
#include "saga/puzzle.h"
#include "saga/animation.h"
#include "saga/events.h"
#include "saga/font.h"
#include "saga/interface.h"
#include "saga/objectmap.h"
#include "saga/palanim.h"
#include "saga/gfx.h"
#include "saga/render.h"
#include "saga/rscfile.h"
#include "saga/script.h"
#include "saga/sndres.h"
#include "saga/sound.h"

#include <cstdlib>
#include <cstring>

namespace Saga {

namespace {

// One row pairs a scene number with the picture file, title and message that showSubstitute draws
// in its place. With kFeatureSceneSubstitutes set, changeScene(7, ...) shows tycho.bbm and loads
// no scene.
struct SceneSubstitute {
	int sceneId;
	const char *image;
	const char *title;
	const char *message;
};

// The demos show these places as a picture with a few words instead of the scene.
const SceneSubstitute kSceneSubstitutes[] = {
	{ 7, "tycho.bbm", "The Home of Tycho Northpaw",
	  "Tycho the old otter keeps his maps and his secrets here, beside the river." },
	{ 27, "sanctuar.bbm", "The Sanctuary of the Orb",
	  "Deep in the hills the Orb of Storms waits for the one who can wake it." },
	{ 5, "ratdoor.bbm", "The Rat Complex",
	  "Behind this door the rats trade in rumours, and every tunnel has its price." },
	{ 2, "ferrets.bbm", "The Ferret Village",
	  "The ferrets welcome traders with music, and strangers with questions." },
	{ 67, "elkenter.bbm", "The Realm of the Forest King",
	  "Only those the Elk King summons may pass the great gates of his forest." },
	{ 3, "boarhall.bbm", "The Great Hall of the Boar King",
	  "The boars feast here, loud and proud, beneath the banners of their king." }
};

// Length of each half of a fade. A faded change takes twice this, 640 ms, plus whatever the start
// script chained between the halves needs.
const int kFadeDuration = 320; // ms

// The palette the scene fades out from; it must outlive the fade event.
byte g_fadeOutPalette[256 * 3];

} // End of anonymous namespace

// Fetches the scene context first, because the table of scene resources is read through it. No
// scene is loaded here; startScene or changeScene does that later.
Scene::Scene(SagaEngine *vm)
    : _vm(vm), _sceneContext(nullptr), _sceneLUT(nullptr), _sceneCount(0), _sceneLoaded(false), _sceneNumber(0),
      _outsetSceneNumber(0), _sceneResourceId(0), _inGame(false), _loadDescription(false), _chapterNumber(0),
      _resourceList(nullptr), _resourceListCount(0), _sceneProc(nullptr), _entryList(nullptr), _entryListCount(0) {
	memset(&_sceneDescription, 0, sizeof(_sceneDescription));
	_objectMap = new ObjectMap(_vm);
	_actionMap = new ObjectMap(_vm);
	memset(&_bg, 0, sizeof(_bg));
	memset(&_bgMask, 0, sizeof(_bgMask));
	resetDoors();

	_sceneContext = _vm->_resource->findContext(kFileResource, 0);
	if (!_sceneContext)
		error("Scene::Scene() scene context not found");

	const uint32 lutResourceId = _vm->_resource->convertResourceId(_vm->getResourceDescription()->sceneLUTResourceId);
	debug(3, "Loading scene LUT from resource %i", (int)lutResourceId);
	byte *data;
	size_t size;
	_vm->_resource->loadResource(_sceneContext, lutResourceId, data, size);
	if (size == 0) {
		free(data);
		error("Scene::Scene() sceneLUTLength == 0");
	}
	// The parser makes its own array of size / 2 entries, so the raw data can go at once. A
	// resource of 200 bytes gives 100 entries, for scene numbers 0 to 99.
	_sceneLUT = parseSceneLUT(data, size, _sceneContext->isBigEndian, _sceneCount);
	free(data);
	for (int i = 0; i < _sceneCount; i++)
		debug(8, "sceneNumber %i has resourceId %i", i, _sceneLUT[i]);
	debug(3, "LUT has %d entries.", _sceneCount);
}

// Each array is released the way its parser allocated it: free() for the scene table, delete[] for
// the entry list. The bitmaps' raw resource pointers refer to data that freeResourceList has
// already released, and freeBitmap only clears them.
Scene::~Scene() {
	delete _objectMap;
	delete _actionMap;
	free(_sceneLUT);
	delete[] _entryList;
	freeResourceList();
	freeBitmap(_bg);
	freeBitmap(_bgMask);
}

// A number outside 0 to _sceneCount - 1 is reported as an error, so callers that take numbers from
// outside must check the range first, as consoleSceneChange does.
int Scene::getSceneResourceId(int sceneNumber) const {
	if (sceneNumber < 0 || sceneNumber >= _sceneCount)
		error("getSceneResourceId: wrong sceneNumber %i", sceneNumber);
	return _sceneLUT[sceneNumber];
}

// The loaded data is freed for every list, since loadScene fills the entries in all cases. The
// array itself is freed only when _loadDescription is set; for a scene given in memory it belongs
// to whoever made the description. Clearing the data pointers keeps that array from holding
// dangling ones.
void Scene::freeResourceList() {
	if (_resourceList) {
		for (size_t i = 0; i < _resourceListCount; i++) {
			free(_resourceList[i].data);
			_resourceList[i].data = nullptr;
		}
		if (_loadDescription)
			free(_resourceList);
	}
	_resourceList = nullptr;
	_resourceListCount = 0;
}

// Frees only the decoded pixels and resets the sizes, so a second call does no harm. The palette
// bytes are left as they were.
void Scene::freeBitmap(SceneBitmap &bitmap) {
	free(bitmap.buffer);
	bitmap.buffer = nullptr;
	bitmap.bufferLength = 0;
	// The raw resource belongs to the resource list.
	bitmap.resource = nullptr;
	bitmap.resourceLength = 0;
	bitmap.loaded = 0;
	bitmap.w = bitmap.h = 0;
}

// Fills the queue with the game's intro scenes and loads the first. The loaded scene's entry stays
// at the front of the queue while it runs, which nextScene and skipScene both count on.
void Scene::startScene() {
	if (_sceneLoaded)
		error("Scene::start(): Error: Can't start game...scene already loaded");
	if (_inGame)
		error("Scene::start(): Error: Can't start game...game already started");

	_vm->_events->queue(Event(kEventOneShot, kEventCursor, kEventHide));

	switch (_vm->getGameType()) {
	case kGameTypeITE:
	case kGameTypeIHNM:
		if (_vm->isITE())
			queueIteIntro();
		else
			queueIhnmIntro();
		break;
	default:
		error("Scene::start(): Error: Can't start game... gametype not supported");
	}

	if (!_sceneQueue.isEmpty())
		loadScene(_sceneQueue.front());
}

// Ends the running scene, removes its entry from the front and loads the one behind it. With A, B,
// C queued and A running, A is dropped and B loaded. After the last entry nothing is loaded.
void Scene::nextScene() {
	if (!_sceneLoaded)
		error("Scene::next(): Error: Can't advance scene...no scene loaded");
	if (_inGame)
		error("Scene::next(): Error: Can't advance scene...game already started");
	endScene();
	if (_sceneQueue.isEmpty())
		return;
	_sceneQueue.erase(_sceneQueue.begin());
	if (!_sceneQueue.isEmpty())
		loadScene(_sceneQueue.front());
}

// Jumps to the next queued scene marked as a skip target. With A, B, C, D queued, A running and C
// marked, A and B are removed and C is loaded.
void Scene::skipScene() {
	if (!_sceneLoaded)
		error("Scene::skip(): Error: Can't skip scene...no scene loaded");
	if (_inGame)
		error("Scene::skip(): Error: Can't skip scene...game already started");
	if (_sceneQueue.isEmpty())
		error("Scene::skip(): Error: Can't skip scene...no scenes in queue");

	// The search starts at the second entry because the front one is the running scene, which may
	// itself be a skip target.
	Common::List<LoadSceneParams>::iterator target = _sceneQueue.begin();
	for (++target; target != _sceneQueue.end(); ++target)
		if (target->sceneSkipTarget)
			break;
	// Without a later target the queue is untouched and the running scene goes on.
	if (target == _sceneQueue.end())
		return;
	// Erasing the front entries leaves the target iterator valid in a linked list. The running
	// scene's entry may go before endScene, which works from the _sceneProc and _sceneDescription
	// members and not from the queue.
	while (_sceneQueue.begin() != target)
		_sceneQueue.erase(_sceneQueue.begin());
	endScene();
	loadScene(_sceneQueue.front());
}

// Returns true for any scene in the table, even when its picture can't be opened; the texts are
// then drawn over what the back buffer already holds. The current scene is not ended.
bool Scene::showSubstitute(int sceneNumber) {
	const SceneSubstitute *substitute = nullptr;
	for (const SceneSubstitute &s : kSceneSubstitutes)
		if (s.sceneId == sceneNumber)
			substitute = &s;
	if (!substitute)
		return false;

	_vm->_interface->setMode(kModeSceneSubstitute);
	Surface &backBuffer = _vm->_screen->backBuffer();
	Common::File file;
	if (file.open(substitute->image)) {
		// The decoder's palette holds 2^planes colours; the planes are in the header,
		// the first chunk of the form.
		byte head[29];
		// In an ILBM file the form header takes 12 bytes, then come the chunk's name and length,
		// and the plane count is byte 8 of its contents: 12 + 8 + 8 = 28. A count of 5 gives 32
		// colours; one above 8 or an unexpected header gives 0.
		int colors = 0;
		if (file.read(head, sizeof(head)) == sizeof(head) && !memcmp(head + 12, "BMHD", 4))
			colors = head[28] <= 8 ? 1 << head[28] : 0;
		// The header bytes were consumed above, and the decoder has to see the form from its
		// start.
		file.seek(0, SEEK_SET);
		Graphics::Surface picture;
		memset(&picture, 0, sizeof(picture));
		byte *palette = nullptr;
		Graphics::decodeILBM(file, picture, palette);
		// A picture larger than the screen is cut at its edges.
		const int w = MIN<int>(picture.w, backBuffer.w);
		const int h = MIN<int>(picture.h, backBuffer.h);
		// Copied row by row because the picture's pitch may differ from the back buffer's.
		for (int y = 0; y < h; y++)
			memcpy(backBuffer.getBasePtr(0, y), (const byte *)picture.pixels + y * picture.pitch, w);
		// Writing through getBasePtr bypasses the back buffer's record of changes, so the copied
		// area is reported by hand.
		backBuffer.markChanged(0, 0, w, h);
		picture.free();
		if (palette) {
			// setPalette gets all 256 colours, while the decoder's palette may be shorter. For 32
			// colours only 96 bytes are copied and the rest stays black; copying 768 would read
			// past its end.
			byte full[768];
			memset(full, 0, sizeof(full));
			memcpy(full, palette, colors * 3);
			_vm->_screen->setPalette(full);
			::free(palette);
		}
	}

	_vm->_interface->setStatusText("Click or Press Return to continue. Press Q to quit.", 96);
	const int white = _vm->KnownColor2ColorId(kKnownColorBrightWhite);
	const int shadow = _vm->KnownColor2ColorId(kKnownColorWhite);
	const int logicalWidth = _vm->getDisplayInfo().logicalWidth;
	const int height = getHeight();
	Font *font = _vm->_font;
	// The title sits at the top and the message in the last 33 rows of the scene height. At a
	// width of 320 the message rectangle runs from x 24 to 309.
	font->drawTextInRect(font->fontForRole(1), &backBuffer, substitute->title, Common::Rect(0, 7, logicalWidth, 27),
	                     white, shadow, kFontEffectOutline);
	font->drawTextInRect(font->fontForRole(1), &backBuffer, substitute->message,
	                     Common::Rect(24, height - 33, logicalWidth - 11, height), white, shadow, kFontEffectOutline);
	return true;
}

// Builds the load parameters for a scene number, ends the current scene and loads the new one. A
// substitute screen is tried first and, if shown, leaves the loaded scene as it is.
void Scene::changeScene(int16 sceneNumber, int actorsEntrance, int transitionType, int chapter) {
	debug(5, "Scene::changeScene(%d, %d, %d, %d)", sceneNumber, actorsEntrance, transitionType, chapter);
	if ((_vm->getFeatures() & kFeatureSceneSubstitutes) && showSubstitute(sceneNumber))
		return;

	LoadSceneParams sceneParams;
	sceneParams.sceneDescriptor = sceneNumber;
	sceneParams.loadFlag = kLoadFromLUT;
	sceneParams.sceneDescription = nullptr;
	sceneParams.sceneProc = nullptr;
	sceneParams.sceneSkipTarget = false;
	sceneParams.transitionType = transitionType;
	sceneParams.actorsEntrance = actorsEntrance;
	sceneParams.chapter = chapter;
	// A scene number of -2 means no new scene. The current one is kept, and for a chapter change
	// in IHNM loadScene returns as soon as changeChapter is done.
	if (sceneNumber != -2)
		endScene();
	loadScene(sceneParams);
}

// Replaces the chapter's global resources and script modules, and resets the inventory and
// interface. loadScene calls it before touching any scene state, and for a descriptor of -2 it is
// the whole change.
void Scene::changeChapter(const LoadSceneParams &loadSceneParams) {
	if (loadSceneParams.loadFlag != kLoadFromLUT)
		error("loadScene wrong usage");
	if (loadSceneParams.chapter == 6)
		_vm->_interface->setLeftPortrait(0);
	_vm->_anim->freeCutawayList();
	// The old scene's threads run the modules' code and speak their strings.
	_vm->_script->abortThreads();
	_vm->_actor->abortAllSpeeches();
	_vm->_script->unloadModules();
	// Emptied before the new chapter's resources are loaded; object 0x4000 is then added after
	// them, so the chapter begins with that entry.
	_vm->_interface->inventoryClear();
	_vm->_resource->loadGlobalResources(loadSceneParams.chapter, loadSceneParams.actorsEntrance);
	_vm->_interface->inventoryAdd(0x4000);
	_vm->_interface->enable();
	if (loadSceneParams.chapter == -1 || loadSceneParams.chapter == 8)
		_vm->_interface->setMode(kModeChapterSelection);
	else
		_vm->_interface->setMode(kModeMain);
	// From here on startScene, nextScene and skipScene refuse to run, as they serve only the
	// scenes before the game.
	_inGame = true;
	_vm->_script->resetVerb(kVerbWalkTo);
}

// Resolves the descriptor to a description and resource list, loads and processes the resources,
// then queues the events that show the scene and run its scripts. The parameters are not const
// because the descriptor may be replaced below; for a queued scene that changes the queue's entry.
void Scene::loadScene(LoadSceneParams &loadSceneParams) {
	if (_vm->isIHNM() && loadSceneParams.chapter != kNoChapterChange) {
		changeChapter(loadSceneParams);
		if (loadSceneParams.sceneDescriptor == -2)
			return;
	}

	// Loading over a scene would lose its resource list and bitmaps, so endScene must have run
	// first.
	if (_sceneLoaded)
		error("Scene::loadScene(): Error, a scene is already loaded");
	_loadDescription = true;

	// In IHNM a number of 0 or less, such as -1, selects the scene named by the current meta
	// resource.
	if (_vm->isIHNM() && loadSceneParams.loadFlag == kLoadFromLUT && loadSceneParams.sceneDescriptor <= 0)
		loadSceneParams.sceneDescriptor = _vm->_resource->getMetaResource().sceneIndex;

	switch (loadSceneParams.loadFlag) {
	// Scenes loaded by resource get number 0 and those from memory -1, so the tests for a number
	// above 0 further down leave the actors alone for both.
	case kLoadFromResource:
		_sceneNumber = 0;
		_sceneResourceId = loadSceneParams.sceneDescriptor;
		break;
	case kLoadFromLUT:
		_sceneNumber = loadSceneParams.sceneDescriptor;
		_sceneResourceId = getSceneResourceId(_sceneNumber);
		break;
	case kLoadFromMemory:
		_sceneNumber = -1;
		_sceneResourceId = -1;
		assert(loadSceneParams.sceneDescription != nullptr);
		assert(loadSceneParams.sceneDescription->resourceList != nullptr);
		_loadDescription = false;
		// The description is copied but its resource list is shared: the data loaded below is
		// stored in the caller's own array, and freeResourceList later frees that data without the
		// array.
		_sceneDescription = *loadSceneParams.sceneDescription;
		_resourceList = loadSceneParams.sceneDescription->resourceList;
		_resourceListCount = loadSceneParams.sceneDescription->resourceListCount;
		break;
	default:
		break;
	}

	debug(3, "Loading scene number %d:", _sceneNumber);
	if (_loadDescription) {
		debug(3, "Loading scene resource %i", _sceneResourceId);
		loadSceneDescriptor(_sceneResourceId);
		if (_sceneDescription.resourceListResourceId != 0)
			loadSceneResourceList((uint16)_sceneDescription.resourceListResourceId);
		else
			freeResourceList();
	} else {
		debug(3, "Loading memory scene resource");
	}

	// Entries already marked invalid are passed over. The size is tested before the comparison so
	// that a resource shorter than 6 bytes is not read past its end.
	for (size_t i = 0; i < _resourceListCount; i++) {
		SceneResource &resource = _resourceList[i];
		if (resource.invalid)
			continue;
		_vm->_resource->loadResource(_sceneContext, resource.resourceId, resource.data, resource.size);
		if (resource.size >= 6 && !memcmp(resource.data, "DUMMY!", 6)) {
			resource.invalid = true;
			warning("DUMMY resource %i", (int)resource.resourceId);
		}
	}

	processSceneResources();

	// The outset scene number follows only isometric scenes and those whose background fills the
	// scene area. At a logical width of 320, a background 200 wide keeps the earlier number.
	if (_sceneDescription.flags & kSceneFlagIsometric) {
		_sceneClip = Common::Rect(0, 0, (int16)_vm->getDisplayInfo().logicalWidth, (int16)getHeight());
		_outsetSceneNumber = _sceneNumber;
	} else {
		BGInfo bgInfo;
		getBackgroundInfo(bgInfo);
		_sceneClip = bgInfo.bounds;
		if (_bg.w >= _vm->getDisplayInfo().logicalWidth && _bg.h >= getHeight())
			_outsetSceneNumber = _sceneNumber;
	}

	// Set before the scene procedure and the actors' update, since isIsometric() answers false
	// until then.
	_sceneLoaded = true;

	EventQueue *events = _vm->_events;
	Event *q_event = events->queue(Event(kEventOneShot, kEventGraphics, kEventClearFlag, kRenderPlacard));

	// For a fade, q_event moves to a new chain that runs in order: fade to black, display the
	// background, run the start script, fade in. The background is thus swapped while the screen
	// is black. For a cut, the start script hangs on the placard event.
	const bool fade = loadSceneParams.transitionType == kSceneFade;
	if (fade) {
		_vm->_interface->setFadeMode(kFadeOut);
		_vm->_screen->currentPalette(g_fadeOutPalette);
		// A chain of its own, beside the placard event's.
		q_event = events->queue(Event::paletteFade(kEventPalToBlack, kFadeDuration, g_fadeOutPalette));
		events->chain(q_event, Event(kEventImmediate, kEventInterface, kEventSetFadeMode, kNoFade));
		events->chain(q_event, Event(kEventImmediate, kEventBackground, kEventDisplay, 0));
	}

	// Entry point 0 means no start script. The event is chained before the fade in, so the script
	// can arrange the scene while nothing is visible.
	if (_sceneDescription.startScriptEntrypointNumber > 0)
		events->chain(q_event, Event::script(kEventExecBlocking, _sceneDescription.scriptModuleNumber,
		                                     _sceneDescription.startScriptEntrypointNumber, 0, _sceneNumber,
		                                     loadSceneParams.actorsEntrance, 0));

	if (fade) {
		events->chain(q_event, Event(kEventImmediate, kEventInterface, kEventSetFadeMode, kFadeIn));
		events->chain(q_event, Event::paletteFade(kEventBlackToPal, kFadeDuration, _bg.palette));
		events->chain(q_event, Event(kEventImmediate, kEventInterface, kEventSetFadeMode, kNoFade));
	}

	// A scene with its own procedure sets itself up: the default sound stop, music, background,
	// palette cycling and scene script below are all skipped. The pointer is kept so that endScene
	// can call it again with kSceneProcEnd.
	_sceneProc = loadSceneParams.sceneProc;
	if (_sceneProc) {
		(this->*_sceneProc)(kSceneProcBegin);
	} else {
		// In ITE the first scene without a procedure marks the start of play and ends the use of
		// the scene queue.
		if (_vm->isITE() && !_inGame) {
			_inGame = true;
			_vm->_interface->setMode(kModeMain);
		}
		_vm->_sound->stopAll();

		if (_vm->isITE()) {
			// Resource 0 is a valid piece of music; only a negative number stops the music.
			if (_sceneDescription.musicResourceId >= 0) {
				Event music(kEventOneShot, kEventMusic, kEventPlay, _sceneDescription.musicResourceId);
				music.param2 = 0xFFFF;
				events->queue(music);
			} else {
				events->queue(Event(kEventOneShot, kEventMusic, kEventStop));
			}
		}
		events->queue(Event(kEventOneShot, kEventBackground, kEventDisplay, 1));
		events->queue(Event(kEventOneShot, kEventPalAnim, kEventCycleStart));
		// Unlike the start script, this one is queued outside the chain, does not block and
		// receives kVerbEnter.
		if (_sceneDescription.sceneScriptEntrypointNumber > 0)
			events->queue(Event::script(kEventExecNonBlocking, _sceneDescription.scriptModuleNumber,
			                            _sceneDescription.sceneScriptEntrypointNumber, kVerbEnter, _sceneNumber,
			                            loadSceneParams.actorsEntrance, 0));
		debug(3, "Scene started");
	}

	// The puzzle scene, number 26, starts the puzzle in place of the usual actor placement.
	if (_sceneNumber > 0 && _sceneNumber != kPuzzleSceneNumber)
		_vm->_actor->updateActorsScene(loadSceneParams.actorsEntrance);
	else if (_sceneNumber == kPuzzleSceneNumber)
		_vm->_puzzle->start();

	if (_sceneDescription.flags & kSceneFlagShowInterface)
		events->queue(Event(kEventOneShot, kEventInterface, kEventActivate));
}

// Undoes loadScene and does nothing without a loaded scene. The order matters: the procedure and
// the threads finish while the scene's data still exists, the background is saved next, and only
// then is anything freed.
void Scene::endScene() {
	if (!_sceneLoaded)
		return;
	debug(3, "Ending scene...");

	if (_sceneProc)
		(this->*_sceneProc)(kSceneProcEnd);

	_vm->_script->abortThreads();
	_vm->_script->_skipSpeeches = false;
	// Its text list goes with the scene.
	_vm->_script->_shownPlacard = nullptr;

	// Keeps a picture in the background surface after the scene is gone. In play, a plain scene
	// leaves its clean background; an isometric scene, or one before the game, leaves the whole
	// back buffer as last drawn. This needs _bg and the flags, so it comes before both are
	// cleared.
	Surface *background = _vm->_render->getBackGroundSurface();
	if (!(_sceneDescription.flags & kSceneFlagIsometric) && _inGame) {
		if (_bg.buffer) {
			BGInfo bgInfo;
			getBackgroundInfo(bgInfo);
			background->blit(bgInfo.bounds, bgInfo.buffer);
		}
	} else {
		Surface &backBuffer = _vm->_screen->backBuffer();
		background->blit(Common::Rect(0, 0, backBuffer.w, backBuffer.h), (const byte *)backBuffer.pixels);
	}

	freeBitmap(_bg);
	freeBitmap(_bgMask);
	freeResourceList();
	memset(&_sceneDescription, 0, sizeof(_sceneDescription));

	_vm->_anim->reset();
	_vm->_palanim->freePalAnim();
	_objectMap->clear();
	_actionMap->clear();
	delete[] _entryList;
	_entryList = nullptr;
	_entryListCount = 0;
	_sceneStrings.freeMem();
	_vm->_isoMap->freeResources();
	// Events still waiting, such as a chained start script, were meant for this scene and would
	// otherwise run in the next.
	_vm->_events->clearList();
	_textList.clear();

	_sceneLoaded = false;
	_sceneProc = nullptr;
}

// Takes numbers from 1 to _sceneCount - 1. Text that is not a number becomes 0 through atoi and is
// refused. The queue is cleared so that no intro scenes remain behind the chosen one.
void Scene::consoleSceneChange(int argc, const char **argv) {
	if (argc != 2)
		return;
	const int sceneNumber = atoi(argv[1]);
	if (sceneNumber <= 0 || sceneNumber >= _sceneCount) {
		_vm->_console->consolePrintf("Invalid scene number.\n");
		return;
	}
	clearSceneQueue();
	changeScene((int16)sceneNumber, 0, kSceneCut, kNoChapterChange);
}

void Scene::drawBackground() {
	restoreBackground(nullptr);
	if (!isIsometric())
		_vm->_screen->backBuffer().markChanged(backgroundArea());
}

// Uses the background surface's full height unless the scene's clip ends above it; then the scene
// height applies. With a surface and back buffer of 200 rows, a clip ending at 137 and a scene
// height of 137, the area has 137 rows. The limits to both surfaces keep the copies inside their
// pixels.
Common::Rect Scene::backgroundArea() {
	Surface *background = _vm->_render->getBackGroundSurface();
	Surface &backBuffer = _vm->_screen->backBuffer();
	int height = background->h;
	if (_sceneClip.bottom < height)
		height = getHeight();
	height = MAX(0, MIN<int>(height, MIN<int>(background->h, backBuffer.h)));
	const int width = MIN<int>(background->w, backBuffer.w);
	return Common::Rect(0, 0, (int16)width, (int16)height);
}

// An isometric map is redrawn whole, whatever blocks are given. A plain scene is copied from the
// background surface, either by marked rectangles or in full.
void Scene::restoreBackground(const ChangedBlocks *only) {
	if (isIsometric()) {
		_vm->_isoMap->followCenterActor(false);
		_vm->_isoMap->drawMap(&_vm->_screen->backBuffer());
		return;
	}
	Surface *background = _vm->_render->getBackGroundSurface();
	Surface &backBuffer = _vm->_screen->backBuffer();
	const Common::Rect area = backgroundArea();
	const int width = area.width(), height = area.height();
	if (only) {
		only->forEachRect([&](Common::Rect r) {
			// Marked rectangles may reach past the scene. In an area of 320 by 137, one from (300,
			// 130) to (330, 150) shrinks to 20 columns and 7 rows; one wholly outside becomes
			// empty and is dropped.
			r.clip(area);
			if (r.isEmpty())
				return;
			for (int y = r.top; y < r.bottom; y++)
				memcpy(backBuffer.getBasePtr(r.left, y), background->getBasePtr(r.left, y), r.width());
		});
		return;
	}
	// Rows of the same pitch as the width, as in every plain scene, go in one copy.
	if (height > 0 && background->pitch == width && backBuffer.pitch == width) {
		memcpy(backBuffer.getBasePtr(0, 0), background->getBasePtr(0, 0), (size_t)width * height);
		return;
	}
	for (int y = 0; y < height; y++)
		memcpy(backBuffer.getBasePtr(0, y), background->getBasePtr(0, y), width);
}

// Draws in list order, so a later entry covers an earlier one where they overlap. Hidden entries
// and those without text stay in the list but are passed over.
void Scene::drawTexts(Surface *surface) {
	for (TextList::List::iterator it = _textList.begin(); it != _textList.end(); ++it) {
		const TextListEntry &entry = *it;
		if (!entry.display || !entry.text)
			continue;
		const int color = _vm->KnownColor2ColorId(entry.knownColor);
		const int effectColor = _vm->KnownColor2ColorId(entry.effectKnownColor);
		const FontId font = _vm->_font->fontForRole(entry.font);
		if (entry.useRect)
			_vm->_font->drawTextInRect(font, surface, entry.text, entry.rect, color, effectColor, entry.flags);
		else
			_vm->_font->drawText(font, surface, entry.text, entry.point, color, effectColor, entry.flags);
	}
}

// Has to skip the same entries and cover the same fields as drawTexts. A field that affects
// drawing but is missing here would let a changed text give an unchanged key.
void Scene::addTextsKey(FrameKey &key) const {
	for (TextList::List::const_iterator it = _textList.begin(); it != _textList.end(); ++it) {
		const TextListEntry &entry = *it;
		if (!entry.display || !entry.text)
			continue;
		key.add(entry.knownColor);
		key.add(entry.effectKnownColor);
		key.add(entry.font);
		key.add(entry.flags);
		key.add(entry.useRect);
		// Only the position in use is added, so a change to the unused point or rectangle does not
		// alter the key.
		if (entry.useRect)
			key.add(entry.rect);
		else
			key.add(entry.point);
		key.addText(entry.text);
	}
}

} // End of namespace Saga
