// Scene descriptions, resource lists and what each listed resource becomes; the walk
// mask, the background and the doors.
#include "saga/isomap.h"
#include "saga/scene.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "saga/animation.h"
#include "saga/gfx.h"
#include "saga/interface.h"
#include "saga/objectmap.h"
#include "saga/palanim.h"
#include "saga/image.h"
#include "saga/rscfile.h"

#include <cstdlib>
#include <cstring>

namespace Saga {

namespace {

// The index is the resourceType read from a scene's resource list. The run of SAGA_ANIM starts at
// 14 here and in the table below, and processSceneResources() subtracts that 14, so an entry added
// before it would shift the animation numbers.
const int kIteResourceTypes[26] = {
	SAGA_ACTOR, SAGA_OBJECT, SAGA_BG_IMAGE, SAGA_BG_MASK, SAGA_UNKNOWN,
	SAGA_STRINGS, SAGA_OBJECT_MAP, SAGA_ACTION_MAP, SAGA_ISO_IMAGES, SAGA_ISO_MAP,
	SAGA_ISO_PLATFORMS, SAGA_ISO_METATILES, SAGA_ENTRY, SAGA_UNKNOWN,
	SAGA_ANIM, SAGA_ANIM, SAGA_ANIM, SAGA_ANIM, SAGA_ANIM, SAGA_ANIM, SAGA_ANIM, SAGA_ANIM,
	SAGA_ISO_MULTI, SAGA_PAL_ANIM, SAGA_FACES, SAGA_PALETTE
};

// Two more animation slots than the other table, 14 to 23 instead of 14 to 21, push the last four
// kinds up by two: SAGA_PALETTE is type 27 here and 25 there. Type 1 also differs, being
// SAGA_UNKNOWN here.
const int kIhnmResourceTypes[28] = {
	SAGA_ACTOR, SAGA_UNKNOWN, SAGA_BG_IMAGE, SAGA_BG_MASK, SAGA_UNKNOWN,
	SAGA_STRINGS, SAGA_OBJECT_MAP, SAGA_ACTION_MAP, SAGA_ISO_IMAGES, SAGA_ISO_MAP,
	SAGA_ISO_PLATFORMS, SAGA_ISO_METATILES, SAGA_ENTRY, SAGA_UNKNOWN,
	SAGA_ANIM, SAGA_ANIM, SAGA_ANIM, SAGA_ANIM, SAGA_ANIM, SAGA_ANIM, SAGA_ANIM, SAGA_ANIM,
	SAGA_ANIM, SAGA_ANIM, SAGA_ISO_MULTI, SAGA_PAL_ANIM, SAGA_FACES, SAGA_PALETTE
};

// Zero lets actors through and anything else blocks, as isWalkable() reads it. Doors 1 and 10 to
// 15 therefore start blocked, while 0 and 2 to 9 start open.
const int kInitialDoors[kSceneDoorsCount] = { 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255 };

// Builds the value from single bytes, so neither the host's byte order nor the alignment of p
// matters. The bytes 0x12 0x34 give 0x1234 when bigEndian is set and 0x3412 otherwise.
uint16 readWord(const byte *p, bool bigEndian) {
	return bigEndian ? (uint16)((p[0] << 8) | p[1]) : (uint16)(p[0] | (p[1] << 8));
}

} // End of anonymous namespace

// The count goes with the table because the two games' tables differ in length; callers must check
// a type against it before indexing.
void Scene::getResourceTypes(const int *&types, int &typesCount) const {
	if (_vm->isIHNM()) {
		types = kIhnmResourceTypes;
		typesCount = ARRAYSIZE(kIhnmResourceTypes);
	} else {
		types = kIteResourceTypes;
		typesCount = ARRAYSIZE(kIteResourceTypes);
	}
}

// The chapter selection uses the whole logical height, other modes only the scene's part. The
// mask's clipping, the background's centring and the depth slopes all follow this value, so it
// must be asked for again after a mode change.
int Scene::getHeight() const {
	if (_vm->_interface->getMode() == kModeChapterSelection)
		return _vm->getDisplayInfo().logicalHeight;
	return _vm->getDisplayInfo().sceneHeight;
}

// Eight 16-bit words, exactly 16 bytes. Any other size is no error: the description simply stays
// all zero. The end slope is stored before the begin slope. Words cast to int16 can be negative,
// so 0xFFFF becomes -1, while the three script numbers are passed on unsigned.
void parseSceneDescription(const byte *data, size_t size, bool bigEndian, SceneDescription &desc) {
	memset(&desc, 0, sizeof(desc));
	if (size != 16)
		return;
	desc.flags = (int16)readWord(data, bigEndian);
	desc.resourceListResourceId = (int16)readWord(data + 2, bigEndian);
	desc.endSlope = (int16)readWord(data + 4, bigEndian);
	desc.beginSlope = (int16)readWord(data + 6, bigEndian);
	desc.scriptModuleNumber = readWord(data + 8, bigEndian);
	desc.sceneScriptEntrypointNumber = readWord(data + 10, bigEndian);
	desc.startScriptEntrypointNumber = readWord(data + 12, bigEndian);
	desc.musicResourceId = (int16)readWord(data + 14, bigEndian);
}

// Each entry takes four bytes, an id and then a type, so 12 bytes give three entries. An empty
// list or a size that is no multiple of four returns null with count 0, which leaves loops over
// the count nothing to do. The list comes from calloc() and must be released with free().
SceneResource *parseResourceList(const byte *data, size_t size, bool bigEndian, uint32 resourceCount, size_t &count) {
	count = 0;
	if (size == 0 || size % 4 != 0)
		return nullptr;
	SceneResource *list = (SceneResource *)calloc(size / 4, sizeof(SceneResource));
	if (!list)
		error("%s Memory allocation error.", "Scene::loadSceneResourceList()");
	count = size / 4;
	for (size_t i = 0; i < count; i++) {
		list[i].resourceId = readWord(data + i * 4, bigEndian);
		list[i].resourceType = readWord(data + i * 4 + 2, bigEndian);
		// An id at or past the context's resource count can't be loaded. The entry is kept but
		// marked, and processSceneResources() passes over it.
		list[i].invalid = list[i].resourceId >= resourceCount;
	}
	return list;
}

// A trailing odd byte is dropped by the division, so 7 bytes give three numbers. The caller owns
// the table and releases it with free().
int *parseSceneLUT(const byte *data, size_t size, bool bigEndian, int &count) {
	count = (int)(size / 2);
	// At least one element is requested, since malloc(0) may return null and would look like a
	// failed allocation.
	int *lut = (int *)malloc(sizeof(int) * (count > 0 ? count : 1));
	if (!lut)
		error("%s Memory allocation error.", "Scene::Scene()");
	for (int i = 0; i < count; i++)
		lut[i] = readWord(data + i * 2, bigEndian);
	return lut;
}

// Entries are eight bytes each and leftover bytes are ignored: 20 bytes give two entries. Unlike
// the two parsers above, this one allocates with new[], so the result needs delete[]. It is never
// null, even for no entries.
SceneEntry *parseEntryList(const byte *data, size_t size, bool bigEndian, int &count) {
	count = (int)(size / 8);
	SceneEntry *entries = new SceneEntry[count > 0 ? count : 1];
	for (int i = 0; i < count; i++) {
		const byte *p = data + i * 8;
		entries[i].x = (int16)readWord(p, bigEndian);
		entries[i].y = (int16)readWord(p + 2, bigEndian);
		entries[i].z = (int16)readWord(p + 4, bigEndian);
		entries[i].facing = (int16)readWord(p + 6, bigEndian);
	}
	return entries;
}

// Id 0 means no description, and the zeroed one stands. The raw resource is only needed while it
// is parsed and is freed here.
void Scene::loadSceneDescriptor(uint32 resourceId) {
	memset(&_sceneDescription, 0, sizeof(_sceneDescription));
	if (resourceId == 0)
		return;
	byte *data;
	size_t size;
	_vm->_resource->loadResource(_sceneContext, resourceId, data, size);
	parseSceneDescription(data, size, _sceneContext->isBigEndian, _sceneDescription);
	free(data);
}

// Reads only ids and types. The calloc() in parseResourceList() leaves each entry's data and size
// zero, so the contents must be filled in before processSceneResources() hands them out.
void Scene::loadSceneResourceList(uint32 resourceId) {
	freeResourceList();
	byte *data;
	size_t size;
	_vm->_resource->loadResource(_sceneContext, resourceId, data, size);
	_resourceList = parseResourceList(data, size, _sceneContext->isBigEndian, _sceneContext->count, _resourceListCount);
	free(data);
	debug(3, "Scene resource list contains %i entries", (int)_resourceListCount);
	debug(3, "Loading scene resource list");
}

// The old list must be released before a new scene is loaded. A second entry list within one scene
// stops here too, instead of leaking the first.
void Scene::loadSceneEntryList(const byte *resourcePointer, size_t resourceLength) {
	if (_entryList)
		error("Scene::loadSceneEntryList entryList != NULL");
	_entryList = parseEntryList(resourcePointer, resourceLength, _sceneContext->isBigEndian, _entryListCount);
}

// The bitmap keeps a pointer to the resource's own data, not a copy, so that data must outlive the
// bitmap. The decoded pixels go into a separate buffer. isMask only selects the error text.
void Scene::loadBitmap(SceneBitmap &bitmap, SceneResource &resource, bool flip, bool isMask) {
	bitmap.resource = resource.data;
	bitmap.resourceLength = resource.size;
	bitmap.loaded = 1;
	if (resource.size <= kImageDataOffset)
		error("decodeBGImage() Image size is way too small (%d)", (int)resource.size);
	// The last argument is the inverse of flip: the background passes false and so hands over
	// true, the mask the other way round.
	if (_vm->decodeBGImage(resource.data, resource.size, bitmap.buffer, bitmap.bufferLength, bitmap.w, bitmap.h,
	                       !flip) != 0) {
		if (isMask)
			error("Scene::processSceneResources() Error loading background mask resource %i", (int)resource.resourceId);
		error("Scene::processSceneResources() Error loading background resource %i", (int)resource.resourceId);
	}
	// An image may come without a palette; bitmap.palette then keeps what it held.
	const byte *palette = _vm->imagePalette(resource.data, resource.size);
	if (palette)
		memcpy(bitmap.palette, palette, sizeof(bitmap.palette));
}

// Hands the entries on in list order. The scene description must already be loaded, as its flags
// decide whether isometric resources are allowed, and both bitmaps must be unloaded, or the
// duplicate checks end the program.
void Scene::processSceneResources() {
	const int *types;
	int typesCount;
	getResourceTypes(types, typesCount);

	for (size_t i = 0; i < _resourceListCount; i++) {
		SceneResource &resource = _resourceList[i];
		if (resource.invalid)
			continue;
		// The check must come before the table lookup. Type 26 is an error with the 26-entry table
		// but a valid SAGA_FACES with the 28-entry one.
		if (resource.resourceType < 0 || resource.resourceType >= typesCount)
			error("Scene::processSceneResources() wrong resource type %i", resource.resourceType);
		const int kind = types[resource.resourceType];
		const byte *data = resource.data;
		const size_t size = resource.size;
		switch (kind) {
		case SAGA_UNKNOWN:
			warning("UNKNOWN resourceType %i", resource.resourceType);
			break;
		case SAGA_ACTOR:
			warning("STUB: unimplemeted handler of SAGA_ACTOR resource");
			break;
		case SAGA_OBJECT:
			break;
		case SAGA_BG_IMAGE:
			if (_bg.loaded)
				error("Scene::processSceneResources() Multiple background resources encountered");
			debug(3, "Loading background resource.");
			loadBitmap(_bg, resource, false, false);
			break;
		case SAGA_BG_MASK:
			if (_bgMask.loaded)
				error("Scene::ProcessSceneResources(): Duplicate background mask resource encountered");
			debug(3, "Loading BACKGROUND MASK resource.");
			loadBitmap(_bgMask, resource, true, true);
			// Only the part under the scene counts.
			_bgMask.w = MIN<int>(_bgMask.w, _vm->getDisplayInfo().logicalWidth);
			_bgMask.h = MIN<int>(_bgMask.h, getHeight());
			debug(4, "BACKGROUND MASK width=%d height=%d length=%d", _bgMask.w, _bgMask.h, (int)_bgMask.bufferLength);
			break;
		case SAGA_STRINGS:
			debug(3, "Loading scene strings resource...");
			_vm->loadStrings(_sceneStrings, data, size);
			break;
		case SAGA_OBJECT_MAP:
			debug(3, "Loading object map resource...");
			_objectMap->load(data, size);
			break;
		case SAGA_ACTION_MAP:
			debug(3, "Loading action map resource...");
			_actionMap->load(data, size);
			break;
		case SAGA_ISO_IMAGES:
		case SAGA_ISO_MAP:
		case SAGA_ISO_PLATFORMS:
		case SAGA_ISO_METATILES:
		case SAGA_ISO_MULTI: {
			if (!(_sceneDescription.flags & kSceneFlagIsometric))
				error("Scene::ProcessSceneResources(): not Iso mode");
			static const char *const kIsoMessages[] = {
				"Loading isometric images resource.", "Loading isometric map resource.",
				"Loading isometric platforms resource.", "Loading isometric metatiles resource."
			};
			// The message index relies on the first four isometric kinds having consecutive enum
			// values in this order. SAGA_ISO_MULTI is kept out of that lookup and has its own
			// text.
			debug(3, "%s", kind == SAGA_ISO_MULTI ? "Loading isometric multi resource." : kIsoMessages[kind - SAGA_ISO_IMAGES]);
			switch (kind) {
			case SAGA_ISO_IMAGES:
				_vm->_isoMap->loadImages(data, size);
				break;
			case SAGA_ISO_MAP:
				_vm->_isoMap->loadMap(data, size);
				break;
			case SAGA_ISO_PLATFORMS:
				_vm->_isoMap->loadPlatforms(data, size);
				break;
			case SAGA_ISO_METATILES:
				_vm->_isoMap->loadMetaTiles(data, size);
				break;
			default:
				_vm->_isoMap->loadMulti(data, size);
				break;
			}
			break;
		}
		case SAGA_ENTRY:
			debug(3, "Loading entry list resource...");
			loadSceneEntryList(data, size);
			break;
		case SAGA_ANIM:
			debug(3, "Loading animation resource animId=%i", resource.resourceType - 14);
			// Type 14 is animation 0; with the longer table type 23 is animation 9.
			_vm->_anim->load((uint16)(resource.resourceType - 14), data, size);
			break;
		case SAGA_PAL_ANIM:
			debug(3, "Loading palette animation resource.");
			_vm->_palanim->loadPalAnim(data, size);
			break;
		case SAGA_FACES:
			// Only the id is passed on here, not the loaded data.
			if (_vm->isITE())
				_vm->_interface->setRightPortraitList(resource.resourceId);
			break;
		case SAGA_PALETTE:
			// A palette is 256 colours of three bytes, 768 in all. setPalette() gets no size, so a
			// short resource has to be caught here.
			if (size < 768)
				error("Too small scene palette %i", (int)size);
			_vm->_screen->setPalette(data);
			break;
		default:
			error("Scene::ProcessSceneResources() Encountered unknown resource type %i", kind);
		}
	}
}

// The upper four bits of a mask byte are the type, 0 to 15, which isWalkable() uses as a door
// number: 0x3F gives 3. Without a mask the type is 0.
int Scene::getBGMaskType(const Common::Point &testPoint) {
	if (!_bgMask.loaded)
		return 0;
	// Only the combined offset is checked, not x and y. With a width of 320 the point (-1, 1)
	// gives 319 and passes, so callers should ask validBGMaskPoint() first.
	const int offset = testPoint.x + testPoint.y * _bgMask.w;
	if (offset < 0 || (size_t)offset >= _bgMask.bufferLength)
		error("Scene::getBGMaskType offset 0x%X exceed bufferLength 0x%X", (unsigned)offset,
		      (unsigned)_bgMask.bufferLength);
	return (_bgMask.buffer[offset] >> 4) & 0x0F;
}

bool Scene::validBGMaskPoint(const Common::Point &testPoint) {
	if (!_bgMask.loaded)
		error("Scene::validBGMaskPoint _bgMask not loaded");
	return testPoint.x >= 0 && testPoint.x < _bgMask.w && testPoint.y >= 0 && testPoint.y < _bgMask.h;
}

// No mask, or a point outside it, counts as walkable. This test also keeps the two calls it makes
// from ending the program, as each has a case that does.
bool Scene::isWalkable(const Common::Point &testPoint) {
	if (!_bgMask.loaded || !validBGMaskPoint(testPoint))
		return true;
	return getDoorState(getBGMaskType(testPoint)) == 0;
}

// Returns true only if the point was moved. A point already inside is left alone, even on the
// bottom row, but a moved one never ends there: with a mask of 100 by 50, (120, 60) becomes (99,
// 48), while (5, 49) stays.
bool Scene::clampToMask(Common::Point &testPoint) {
	if (!_bgMask.loaded)
		return false;
	Common::Point p = testPoint;
	p.x = (int16)CLIP<int>(p.x, 0, _bgMask.w - 1);
	p.y = (int16)CLIP<int>(p.y, 0, _bgMask.h - 1);
	if (p.x == testPoint.x && p.y == testPoint.y)
		return false;
	if (p.y >= _bgMask.h - 1)
		p.y = (int16)(_bgMask.h - 2);
	testPoint = p;
	return true;
}

// For callers that can't do without a mask; the variant below reports its absence instead.
void Scene::getBGMaskInfo(int &width, int &height, byte *&buffer, size_t &bufferLength) {
	if (!getBGMaskInfoIfLoaded(width, height, buffer, bufferLength))
		error("Scene::getBGMaskInfo _bgMask not loaded");
}

// On false the outputs are left untouched. The buffer handed out is the scene's own, so the caller
// must not free it.
bool Scene::getBGMaskInfoIfLoaded(int &width, int &height, byte *&buffer, size_t &bufferLength) {
	if (!_bgMask.loaded)
		return false;
	width = _bgMask.w;
	height = _bgMask.h;
	buffer = _bgMask.buffer;
	bufferLength = _bgMask.bufferLength;
	return true;
}

// An image smaller than the display is centred, a larger one starts at 0 and runs past the edge.
// At a logical width of 320, an image 300 wide gets left 10 and right 310.
void Scene::getBackgroundInfo(BGInfo &bgInfo) {
	bgInfo.buffer = _bg.buffer;
	const int logicalWidth = _vm->getDisplayInfo().logicalWidth;
	const int height = getHeight();
	const int left = _bg.w < logicalWidth ? (logicalWidth - _bg.w) / 2 : 0;
	const int top = _bg.h < height ? (height - _bg.h) / 2 : 0;
	bgInfo.bounds.left = (int16)left;
	bgInfo.bounds.top = (int16)top;
	bgInfo.bounds.right = (int16)(left + _bg.w);
	bgInfo.bounds.bottom = (int16)(top + _bg.h);
}

// The description counts slopes up from the bottom, callers get them from the top: at height 137 a
// stored 30 becomes 107.
void Scene::getDepthSlopes(int &beginSlope, int &endSlope) {
	const int height = getHeight();
	beginSlope = height - _sceneDescription.beginSlope;
	endSlope = height - _sceneDescription.endSlope;
}

void Scene::setDoorState(int doorNumber, int doorState) {
	if (doorNumber < 0 || doorNumber >= kSceneDoorsCount)
		error("Scene::setDoorState wrong doorNumber");
	_sceneDoors[doorNumber] = doorState;
}

int Scene::getDoorState(int doorNumber) {
	if (doorNumber < 0 || doorNumber >= kSceneDoorsCount)
		error("Scene::getDoorState wrong doorNumber");
	return _sceneDoors[doorNumber];
}

// The copy is bytewise, so _sceneDoors and kInitialDoors must keep the same element type and
// length.
void Scene::resetDoors() {
	memcpy(_sceneDoors, kInitialDoors, sizeof(_sceneDoors));
}

} // End of namespace Saga

namespace Saga {

// The zone holds only an index into the scene's strings, so the object map and the strings must
// both come from the current scene.
const char *Scene::getHitZoneName(int zoneIndex) {
	HitZone *zone = _objectMap->getHitZone((int16)zoneIndex);
	return _sceneStrings.getString(zone->getNameIndex());
}

void Scene::drawObjectMaps(Surface *surface, const Common::Point &point) {
	_objectMap->draw(surface, point, 1, 15);
	_actionMap->draw(surface, point, 101, 15);
}

} // End of namespace Saga
