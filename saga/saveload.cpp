// Save games: file names, the list the panels show, writing the game's state, and reading
// a save whole and checking it before it replaces the running game.
#include "saga/isomap.h"
#include "saga/saga.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "common/savefile.h"
#include "saga/actor.h"
#include "saga/events.h"
#include "saga/interface.h"
#include "saga/music.h"
#include "saga/render.h"
#include "saga/rscfile.h"
#include "saga/scene.h"
#include "saga/script.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace Saga {

namespace {

// On disk these are the bytes 53 41 47 41. Both fillSaveList and loadFromBytes test this word to
// tell a save from a foreign file.
const uint32 kSaveType = 0x41474153; // "SAGA" read little-endian
// Highest version that loads. Version 2 added the fall fields, 3 the dragon fields and 5 the
// title, so a new field needs a higher number here and a matching test in loadFromBytes.
const uint32 kSaveVersion = 5;
const int kTitleSize = 80;

// Reverses the four bytes: 0x05000000 becomes 5.
uint32 swap32(uint32 v) {
	return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

// Little-endian bytes of the file being written.
class SaveWriter {
public:
	void u8(int v) { _b.push_back((byte)v); }
	// Takes int so that negative coordinates pass through: -2 is written as FE FF, which s16le
	// reads back as -2.
	void u16(int v) {
		u8(v & 0xFF);
		u8((v >> 8) & 0xFF);
	}
	// The low half goes first, which keeps the whole word little-endian.
	void u32(uint32 v) {
		u16((int)(v & 0xFFFF));
		u16((int)(v >> 16));
	}
	void bytes(const void *p, size_t n) { _b.insert(_b.end(), (const byte *)p, (const byte *)p + n); }
	const std::vector<byte> &data() const { return _b; }

private:
	std::vector<byte> _b;
};

// The part actors and objects share, with the widths used in the file: 38 bytes in all.
struct SavedCommon {
	uint16 flags;
	int32 nameIndex, sceneNumber, spriteListResourceId;
	int32 x, y, z;
	int16 screenX, screenY;
	int32 screenDepth, screenScale;
};

// One actor's record, held apart from ActorData so that a refused file leaves the running actors
// alone. The two vectors have their own counts in the file, so records differ in length.
struct SavedActor {
	SavedCommon common;
	uint16 actorFlags;
	int32 currentAction, facingDirection, actionDirection, actionCycle;
	uint16 targetObject;
	int32 cycleFrameSequence;
	byte cycleDelay, cycleTimeCount, cycleFlags;
	int16 fallVelocity, fallAcceleration, fallPosition;
	byte dragonBaseFrame, dragonStepCycle, dragonMoveType;
	int32 frameNumber;
	std::vector<byte> tileDirections;
	std::vector<Common::Point> walkSteps;
	int32 walkStepsCount, walkStepIndex;
	Location finalTarget, partialTarget;
	int32 walkFrameSequence;
};

// Everything a save holds, read before any of it is used.
struct SavedGame {
	// Holds the version after any byte swap, so later tests can compare it directly.
	uint32 version = 0;
	// One byte longer than the field in the file, because a 28-character name is stored without a
	// terminator.
	char name[kSaveNameSize + 1] = {};
	int32 fullScreenScene = 0, sceneNumber = 0;
	// This and the ethics points are in the file for IHNM only; for ITE they stay zero and are not
	// applied.
	uint32 globalFlags = 0;
	int16 ethics[8] = {};
	std::vector<uint16> inventory;
	int16 protagonistState = 0;
	std::vector<SavedActor> actors;
	std::vector<SavedCommon> objects;
	// Keeps the size given in the file, which may differ from the script's buffer; the copy at the
	// end of the load takes the smaller of the two.
	std::vector<byte> common;
	int16 markerX = 0, markerY = 0;
};

// The order and widths must match readCommon exactly, since the file has no field tags and one
// slip would shift everything after it.
void writeCommon(SaveWriter &w, const CommonObjectData &o) {
	w.u16(o._flags);
	w.u32((uint32)o._nameIndex);
	w.u32((uint32)o._sceneNumber);
	w.u32((uint32)o._spriteListResourceId);
	w.u32((uint32)o._location.x);
	w.u32((uint32)o._location.y);
	w.u32((uint32)o._location.z);
	w.u16(o._screenPosition.x);
	w.u16(o._screenPosition.y);
	w.u32((uint32)o._screenDepth);
	w.u32((uint32)o._screenScale);
}

// Does not test for the end of the data itself; loadFromBytes asks the reader whether it failed
// before any of these values are used.
void readCommon(Common::ByteReader &r, SavedCommon &c) {
	c.flags = r.u16le();
	c.nameIndex = r.s32le();
	c.sceneNumber = r.s32le();
	c.spriteListResourceId = r.s32le();
	c.x = r.s32le();
	c.y = r.s32le();
	c.z = r.s32le();
	c.screenX = r.s16le();
	c.screenY = r.s16le();
	c.screenDepth = r.s32le();
	c.screenScale = r.s32le();
}

void applyCommon(const SavedCommon &c, CommonObjectData &o) {
	o._flags = c.flags;
	o._nameIndex = c.nameIndex;
	o._sceneNumber = c.sceneNumber;
	o._spriteListResourceId = c.spriteListResourceId;
	o._location = Location(c.x, c.y, c.z);
	o._screenPosition = Common::Point(c.screenX, c.screenY);
	o._screenDepth = c.screenDepth;
	o._screenScale = c.screenScale;
}

Location readLocation(Common::ByteReader &r) {
	Location l;
	l.x = r.s32le();
	l.y = r.s32le();
	l.z = r.s32le();
	return l;
}

void writeLocation(SaveWriter &w, const Location &l) {
	w.u32((uint32)l.x);
	w.u32((uint32)l.y);
	w.u32((uint32)l.z);
}

} // End of anonymous namespace

// Pads the slot to two digits: target "ite" and slot 7 give "ite.s07".
Common::String SagaEngine::calcSaveFileName(uint slot) const {
	char suffix[16];
	snprintf(suffix, sizeof(suffix), ".s%02u", slot);
	return _targetName + suffix;
}

// Rebuilds the list from the files on disk, in ascending slot order. The panel line numbers of
// getSaveFileName and findSaveSlot depend on that order and on the two counts set here.
void SagaEngine::fillSaveList() {
	// kMaxSaves is 96, exactly two digits, so cutting two characters off "ite.s96" leaves the
	// common prefix "ite.s".
	const Common::String name = calcSaveFileName(kMaxSaves);
	const Common::String prefix(name.c_str(), name.size() - 2);
	bool marks[kMaxSaves];
	for (bool &m : marks)
		m = false;
	_saveFileMan->listSavefiles(prefix.c_str(), marks, kMaxSaves);
	// Counts the marked slots, while _saveFilesCount below counts only files with a good header.
	// Whether the two are equal decides how panel lines map to entries.
	_saveFilesMaxCount = 0;
	for (bool m : marks)
		_saveFilesMaxCount += m;
	// An unused entry gets a slot number no real slot can equal.
	for (SaveFileData &s : _saveFiles) {
		s.name[0] = 0;
		s.slotNumber = (uint)-1;
	}
	_saveFilesCount = 0;
	for (uint slot = 0; slot < kMaxSaves; slot++) {
		if (!marks[slot])
			continue;
		Common::InSaveFile *in = _saveFileMan->openForLoading(calcSaveFileName(slot).c_str());
		if (!in)
			continue;
		byte header[kSaveHeaderSize];
		// A file shorter than 40 bytes fails here, and the test below then stops before it looks
		// at the unfilled header.
		const bool whole = in->read(header, sizeof(header)) == sizeof(header);
		delete in;
		Common::ByteReader r(header, sizeof(header));
		// Another program's file with a save's name is left out of the list.
		if (!whole || r.u32le() != kSaveType) {
			warning("SagaEngine::fillSaveList: \"%s\" is not a save game", calcSaveFileName(slot).c_str());
			continue;
		}
		SaveFileData &s = _saveFiles[_saveFilesCount++];
		// The name follows three 32-bit words (type, zero, version), so it starts at byte 12 and
		// ends at 40, the end of the header.
		memcpy(s.name, header + 12, kSaveNameSize);
		s.name[kSaveNameSize] = 0;
		s.slotNumber = slot;
	}
}

const char *SagaEngine::getSaveFileName(uint index) {
	if (index >= _saveFilesMaxCount)
		error("getSaveFileName wrong idx");
	if (_saveFilesCount == _saveFilesMaxCount)
		return _saveFiles[_saveFilesCount - 1 - index].name;
	if (index == 0)
		return getInterfaceText(44);
	return _saveFiles[_saveFilesCount - index].name;
}

// The inverse of getSaveFileName: it gives a panel line, not a slot number. Of several saves with
// one name the lowest slot is found; with no match lineNumber is left untouched.
bool SagaEngine::findSaveSlot(const char *name, uint &lineNumber) const {
	for (uint k = 0; k < _saveFilesCount; k++)
		if (!strcmp(_saveFiles[k].name, name)) {
			lineNumber = _saveFilesCount == _saveFilesMaxCount ? _saveFilesCount - 1 - k : _saveFilesCount - k;
			return true;
		}
	return false;
}

// Gives the lowest slot no listed save holds, so gaps are filled first: with 0, 1 and 3 taken it
// returns 2. With equal counts it ends the program.
uint SagaEngine::getNewSaveSlotNumber() const {
	if (_saveFilesCount < _saveFilesMaxCount) {
		for (uint slot = 0; slot < kMaxSaves; slot++) {
			bool used = false;
			for (uint k = 0; k < _saveFilesCount && !used; k++)
				used = _saveFiles[k].slotNumber == slot;
			if (!used)
				return slot;
		}
	}
	error("getNewSaveSlotNumber save list is full");
}

// Builds the complete save in memory and opens the file only afterwards. The order of writes here
// is the file format, and loadFromBytes must read it in step.
bool SagaEngine::save(const char *fileName, const char *saveName) {
	SaveWriter w;
	w.u32(kSaveType);
	// The loader reads this word and ignores it.
	w.u32(0);
	w.u32(kSaveVersion);
	// A name of the field's size or more fills it without a terminator.
	char name[kSaveNameSize] = {};
	memcpy(name, saveName, strnlen(saveName, kSaveNameSize));
	w.bytes(name, kSaveNameSize);
	char title[kTitleSize] = {};
	// A title of 80 characters or more fills the field without a terminator; the loader reads it
	// into 81 bytes for that reason.
	strncpy(title, _gameDescription->title ? _gameDescription->title : "", kTitleSize);
	w.bytes(title, kTitleSize);
	w.u32((uint32)_scene->getOutsetSceneNumber());
	w.u32((uint32)_scene->currentSceneNumber());
	// Nothing in the file marks this block as present; the loader decides by the same isIHNM test.
	if (isIHNM()) {
		w.u32(_globalFlags);
		for (int16 e : _ethicsPoints)
			w.u16(e);
	}
	w.u16(_interface->inventoryCount());
	for (int i = 0; i < _interface->inventoryCount(); i++)
		w.u16(_interface->inventoryItem(i));

	w.u16(_actor->getProtagonistState());
	// The number of actors is not written, nor that of objects below. The loader takes both from
	// the running game, so a save fits only a game with tables of the same length.
	for (int i = 0; i < _actor->actorsCount(); i++) {
		const ActorData *a = _actor->actorAt(i);
		writeCommon(w, *a);
		w.u16(a->_actorFlags);
		w.u32((uint32)a->_currentAction);
		w.u32((uint32)a->_facingDirection);
		w.u32((uint32)a->_actionDirection);
		w.u32((uint32)a->_actionCycle);
		w.u16(a->_targetObject);
		w.u32((uint32)a->_cycleFrameSequence);
		w.u8(a->_cycleDelay);
		w.u8(a->_cycleTimeCount);
		w.u8(a->_cycleFlags);
		w.u16(a->_fallVelocity);
		w.u16(a->_fallAcceleration);
		w.u16(a->_fallPosition);
		w.u8(a->_dragonBaseFrame);
		w.u8(a->_dragonStepCycle);
		w.u8(a->_dragonMoveType);
		w.u32((uint32)a->_frameNumber);
		w.u32((uint32)a->_tileDirections.size());
		w.bytes(a->_tileDirections.data(), a->_tileDirections.size());
		// Writes every stored point, then separately the count in use, which may be smaller.
		w.u32((uint32)a->_walkStepsPoints.size());
		for (const Common::Point &p : a->_walkStepsPoints) {
			w.u16(p.x);
			w.u16(p.y);
		}
		w.u32((uint32)a->_walkStepsCount);
		w.u32((uint32)a->_walkStepIndex);
		writeLocation(w, a->_finalTarget);
		writeLocation(w, a->_partialTarget);
		w.u32((uint32)a->_walkFrameSequence);
	}
	for (int i = 0; i < _actor->objsCount(); i++)
		writeCommon(w, *_actor->objAt(i));
	// The size goes before the bytes so that a game with another buffer size can still find the
	// map marker behind them.
	w.u16(kScriptCommonBufferSize);
	w.bytes(_script->commonBuffer(), kScriptCommonBufferSize);
	const Common::Point marker = _isoMap->mapMarker();
	w.u16(marker.x);
	w.u16(marker.y);

	Common::OutSaveFile *out = _saveFileMan->openForSaving(fileName);
	if (!out) {
		warning("SagaEngine::save: \"%s\" cannot be created", fileName);
		return false;
	}
	const bool written = out->write(w.data().data(), (uint32)w.data().size()) == w.data().size();
	// finalize stands first so that it runs even after a short write.
	const bool done = out->finalize() && written;
	delete out;
	if (!done)
		warning("SagaEngine::save: \"%s\" could not be written; the old save is kept", fileName);
	return done;
}

bool SagaEngine::load(const char *fileName) {
	Common::InSaveFile *in = _saveFileMan->openForLoading(fileName);
	if (!in)
		return false;
	std::vector<byte> file;
	byte chunk[4096];
	// A short read ends the loop. A file of exactly 8192 bytes takes a third read, which returns
	// 0.
	for (;;) {
		const uint32 n = in->read(chunk, sizeof(chunk));
		file.insert(file.end(), chunk, chunk + n);
		if (n < sizeof(chunk))
			break;
	}
	// Must be asked before the stream is deleted.
	const bool whole = in->readToEnd();
	delete in;
	if (!whole) {
		warning("SagaEngine::load: \"%s\" is not loaded: the file is damaged", fileName);
		return false;
	}
	return loadFromBytes(file.data(), file.size(), fileName);
}

namespace {

// The move types of a dragon's turns, whose four steps its action cycle counts down.
const int kDragonTurnMoves = 4, kDragonTurnMovesEnd = 12;

// What the running game would take from the save as numbers of its own things: the scenes'
// resources, names in the string tables, sprite lists, directions and object ids.
const char *checkSavedGame(SagaEngine &vm, const SavedGame &g) {
	// Static because the caller uses the returned text after this function ends; the next call
	// overwrites it.
	static char why[96];
	Resource &res = *vm._resource;
	const Actor &actors = *vm._actor;
	ResourceContext *resources = res.findContext(kFileResource);
	// Without a resource context every id fails. The sign is tested before the cast, which would
	// turn -1 into a huge id.
	auto resourceOk = [&](int32 id) { return resources && id >= 0 && res.validResourceId(resources, (uint32)id); };
	// loadFromBytes has already checked both numbers against the scene count, so they can be
	// looked up here.
	for (int32 scene : {g.fullScreenScene, g.sceneNumber})
		if (!resourceOk(vm._scene->getSceneResourceId(scene)))
			return "a scene whose resource the game does not have";
	for (size_t i = 0; i < g.actors.size(); i++) {
		const SavedActor &a = g.actors[i];
		// Stays null for a good actor; the chain below keeps only the first fault. For instance,
		// dragon move type 6 with action cycle 5 is refused, with cycle 4 it passes.
		const char *fault = nullptr;
		if (a.facingDirection < 0 || a.facingDirection > 7)
			fault = "faces none of the 8 directions";
		// An actor keeps its name and sprites from the game's table; a save of another release
		// may have its own, which the game must also have.
		else if (a.common.nameIndex != vm._actor->actorAt((int)i)->_nameIndex &&
		         (a.common.nameIndex < 0 || a.common.nameIndex >= actors._actorsStrings.stringsCount))
			fault = "has a name the game does not have";
		else if (a.common.spriteListResourceId != vm._actor->actorAt((int)i)->_spriteListResourceId &&
		         a.common.spriteListResourceId != 0 && !resourceOk(a.common.spriteListResourceId))
			fault = "has sprites the game does not have";
		else if (a.dragonMoveType >= kDragonTurnMoves && a.dragonMoveType < kDragonTurnMovesEnd && a.actionCycle > 4)
			fault = "turns past the four steps of a turn";
		if (fault) {
			// Gives, for example, "actor 3 faces none of the 8 directions".
			snprintf(why, sizeof(why), "actor %d %s", (int)i, fault);
			return why;
		}
	}
	// The two games keep their object names in different tables, so the index must be measured
	// against the right one.
	const StringList &objectNames = vm.isIHNM() ? actors._objectsStrings : vm._script->mainStrings();
	for (size_t i = 0; i < g.objects.size(); i++) {
		const int32 name = g.objects[i].nameIndex;
		// A name equal to the running game's passes without a range test, as with the actors.
		if (name != vm._actor->objAt((int)i)->_nameIndex && (name < 0 || name >= objectNames.stringsCount)) {
			snprintf(why, sizeof(why), "object %d has a name the game does not have", (int)i);
			return why;
		}
	}
	for (uint16 item : g.inventory)
		if (!actors.isObjId(item))
			return "the inventory holds something that is no object of the game";
	return nullptr;
}

} // End of anonymous namespace

// Works in two phases: everything is read into g and checked, then copied to the game. Any new
// check that can refuse belongs in the first phase, since nothing in the second can be undone.
bool SagaEngine::loadFromBytes(const byte *data, size_t size, const char *fileName) {
	auto refuse = [&](const char *why) {
		warning("SagaEngine::load: \"%s\" is not loaded: %s", fileName, why);
		return false;
	};
	Common::ByteReader r(data, (uint32)size);
	SavedGame g;
	const uint32 type = r.u32le();
	r.u32le();
	g.version = r.u32le();
	r.bytes(g.name, kSaveNameSize);
	if (r.failed())
		return refuse("the file is cut short");
	// A version above 5 is taken as written in the other byte order: 0x03000000 becomes 3. Values
	// that make no sense either way are refused by the range test below.
	if (g.version > kSaveVersion)
		g.version = swap32(g.version);
	debug(2, "Save version: %x", g.version);
	if (type != kSaveType)
		return refuse("SagaEngine::load wrong format");
	if (g.version < 1 || g.version > kSaveVersion)
		return refuse("an unknown version");
	if (g.version < 4)
		warning("This savegame is not endian-safe. There may be problems");
	// Older saves go straight on to the scene numbers. The title is read to get past it and to log
	// it; it is not compared with the running game.
	if (g.version >= 5) {
		char title[kTitleSize + 1] = {};
		r.bytes(title, kTitleSize);
		debug(0, "Save is for: %s", title);
	}
	g.fullScreenScene = r.s32le();
	g.sceneNumber = r.s32le();
	if (isIHNM()) {
		g.globalFlags = r.u32le();
		for (int16 &e : g.ethics)
			e = r.s16le();
	}
	const uint16 inventoryCount = r.u16le();
	if (!r.need((uint32)inventoryCount * 2))
		return refuse("the inventory is cut short");
	for (int i = 0; i < inventoryCount; i++)
		g.inventory.push_back(r.u16le());

	g.protagonistState = r.s16le();
	g.actors.resize(_actor->actorsCount());
	for (SavedActor &a : g.actors) {
		readCommon(r, a.common);
		a.actorFlags = r.u16le();
		a.currentAction = r.s32le();
		a.facingDirection = r.s32le();
		a.actionDirection = r.s32le();
		a.actionCycle = r.s32le();
		a.targetObject = r.u16le();
		a.cycleFrameSequence = r.s32le();
		a.cycleDelay = r.u8();
		a.cycleTimeCount = r.u8();
		a.cycleFlags = r.u8();
		// Version 1 has no fall fields and versions below 3 no dragon fields; zeros stand in so
		// that the values copied later are defined.
		a.fallVelocity = a.fallAcceleration = a.fallPosition = 0;
		if (g.version > 1) {
			a.fallVelocity = r.s16le();
			a.fallAcceleration = r.s16le();
			a.fallPosition = r.s16le();
		}
		a.dragonBaseFrame = a.dragonStepCycle = a.dragonMoveType = 0;
		if (g.version > 2) {
			a.dragonBaseFrame = r.u8();
			a.dragonStepCycle = r.u8();
			a.dragonMoveType = r.u8();
		}
		a.frameNumber = r.s32le();
		const uint32 directions = r.u32le();
		// The count comes from the file, so it is compared with the bytes left before resize; a
		// damaged one could otherwise ask for gigabytes.
		if (r.failed() || !r.need(directions))
			return refuse("an actor's path is cut short");
		a.tileDirections.resize(directions);
		if (directions)
			r.bytes(a.tileDirections.data(), directions);
		const uint32 steps = r.u32le();
		// Divides instead of multiplying: 0x40000001 steps times 4 would wrap to 4 in 32 bits and
		// pass.
		if (r.failed() || steps > r.remaining() / 4)
			return refuse("an actor's walk is cut short");
		a.walkSteps.resize(steps);
		for (Common::Point &p : a.walkSteps) {
			p.x = r.s16le();
			p.y = r.s16le();
		}
		a.walkStepsCount = r.s32le();
		a.walkStepIndex = r.s32le();
		a.finalTarget = readLocation(r);
		a.partialTarget = readLocation(r);
		a.walkFrameSequence = r.s32le();
		// The index may pass the count: a walk that found no way keeps the index it set.
		if (a.walkStepsCount < 0 || (uint32)a.walkStepsCount > steps || a.walkStepIndex < 0)
			return refuse("an actor's walk does not fit its steps");
	}
	g.objects.resize(_actor->objsCount());
	for (SavedCommon &o : g.objects)
		readCommon(r, o);
	const uint16 commonSize = r.u16le();
	if (!r.need(commonSize))
		return refuse("the script variables are cut short");
	g.common.resize(commonSize);
	if (commonSize)
		r.bytes(g.common.data(), commonSize);
	g.markerX = r.s16le();
	g.markerY = r.s16le();
	// Also catches a short read in the objects, which are not tested one by one.
	if (r.failed())
		return refuse("the file is cut short");
	// The scenes and states the save names must be this game's.
	const int scenes = _scene->getSceneCount();
	if (g.fullScreenScene < 0 || g.fullScreenScene >= scenes || g.sceneNumber < 0 || g.sceneNumber >= scenes)
		return refuse("a scene the game does not have");
	// State 0 passes even in a game without protagonist states, where it is not applied.
	if (g.protagonistState < 0 || (g.protagonistState > 0 && g.protagonistState >= _actor->protagonistStatesCount()))
		return refuse("a protagonist state the game does not have");
	if (const char *why = checkSavedGame(*this, g))
		return refuse(why);

	// Checked: now it replaces the running game.
	_saveHeaderVersion = g.version;
	if (isIHNM()) {
		_globalFlags = g.globalFlags;
		memcpy(_ethicsPoints, g.ethics, sizeof(_ethicsPoints));
	}
	_interface->inventoryClear();
	// Items are added from last to first. Those beyond kInventorySize are dropped from the end of
	// the saved list.
	for (int i = MIN<int>((int)g.inventory.size(), kInventorySize) - 1; i >= 0; i--)
		_interface->inventoryAdd(g.inventory[i]);
	_interface->inventoryRecalc(0);
	if (_actor->protagonistStatesCount() > 0)
		_actor->setProtagonistState(g.protagonistState);
	for (int i = 0; i < _actor->actorsCount(); i++) {
		const SavedActor &s = g.actors[i];
		ActorData *a = _actor->actorAt(i);
		applyCommon(s.common, *a);
		a->_actorFlags = s.actorFlags;
		a->_currentAction = s.currentAction;
		a->_facingDirection = s.facingDirection;
		a->_actionDirection = s.actionDirection;
		a->_actionCycle = s.actionCycle;
		a->_targetObject = s.targetObject;
		a->_cycleFrameSequence = s.cycleFrameSequence;
		a->_cycleDelay = s.cycleDelay;
		a->_cycleTimeCount = s.cycleTimeCount;
		a->_cycleFlags = s.cycleFlags;
		a->_fallVelocity = s.fallVelocity;
		a->_fallAcceleration = s.fallAcceleration;
		a->_fallPosition = s.fallPosition;
		a->_dragonBaseFrame = s.dragonBaseFrame;
		a->_dragonStepCycle = s.dragonStepCycle;
		a->_dragonMoveType = s.dragonMoveType;
		a->_frameNumber = s.frameNumber;
		a->_tileDirections = s.tileDirections;
		a->_walkStepsPoints = s.walkSteps;
		a->_walkStepsCount = s.walkStepsCount;
		a->_walkStepIndex = s.walkStepIndex;
		a->_finalTarget = s.finalTarget;
		a->_partialTarget = s.partialTarget;
		a->_walkFrameSequence = s.walkFrameSequence;
		// A pointer is not part of the save, so the value from before the load is dropped.
		a->_lastZone = nullptr;
		// This ITE actor gets a fixed x and y whatever the save says; its z stays as saved.
		if (isITE() && i == 122) {
			a->_location.x = 130;
			a->_location.y = 55;
		}
	}
	for (int i = 0; i < _actor->objsCount(); i++)
		applyCommon(g.objects[i], *_actor->objAt(i));
	// A smaller saved block overwrites only the start of the buffer and leaves the rest as it was.
	if (!g.common.empty())
		memcpy(_script->commonBuffer(), g.common.data(), MIN<size_t>(g.common.size(), kScriptCommonBufferSize));

	// Remembered before muting, so the scene changes below run at volume 0 and the player's
	// setting returns afterwards.
	const int musicVolume = _music->volume();
	_music->setVolume(0, 1);
	_isoMap->setMapMarker(g.markerX, g.markerY);
	// Drops scenes the game was still waiting to show before the load, ahead of the change to the
	// saved one.
	_scene->clearSceneQueue();
	_scene->changeScene((int16)g.fullScreenScene, -1, kSceneCut, kNoChapterChange);
	_events->step(0);
	// When the scenes differ, the first is drawn once without actors before the second replaces
	// it. The flag is cleared at once so that later frames are not affected.
	if (g.sceneNumber != g.fullScreenScene) {
		_render->setFlag(kRenderNoActors);
		_render->drawScene();
		_render->clearFlag(kRenderNoActors);
		_scene->changeScene((int16)g.sceneNumber, -1, kSceneCut, kNoChapterChange);
		_events->step(0);
	}
	_music->setVolume(musicVolume, 1);
	_interface->redraw();
	return true;
}

} // End of namespace Saga
