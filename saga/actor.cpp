// Actor and object records: ITE's tables, IHNM's chapter lists, frames, sprites and ids.
#include "saga/actor.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "saga/rscfile.h"
#include "saga/scene.h"
#include "saga/sprite.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Saga {

namespace {

// Direction to frame slot: up uses the back slot, down the front, halves right and left.
const int kDirectionToSlot[8] = { 2, 0, 0, 0, 3, 1, 1, 1 };

// The current action and the two directions are not looked at, so a row with nothing else set
// still counts as empty. The constructor disables the actors of such rows.
bool emptyRow(const ActorTableData &r) {
	return !r.flags && !r.nameIndex && !r.sceneIndex && !r.x && !r.y && !r.z && !r.spriteListResourceId &&
	       !r.frameListResourceId && !r.scriptEntrypointNumber && !r.speechColor;
}

// Counterpart for objects: a row with all these fields zero leaves its object disabled.
bool emptyRow(const ObjectTableData &r) {
	return !r.nameIndex && !r.sceneIndex && !r.x && !r.y && !r.z && !r.spriteListResourceId &&
	       !r.scriptEntrypointNumber && !r.interactBits;
}

} // End of anonymous namespace

// Filled on the first call and kept for the whole run, so the pointer stays valid. Rows not
// assigned here stay zero, which emptyRow recognises, and their actors exist but are disabled.
const ActorTableData *iteActorTable() {
	static ActorTableData table[kIteActorCount];
	static bool filled = false;
	if (!filled) {
		memset(table, 0, sizeof(table));
		table[0] = { 0x21, 0, 1, 0, 0, 0, 37, 135, 0, 1, 0, 0, 0 };
		table[1] = { 0x22, 1, 1, 0, 0, 0, 45, 177, 1, 132, 0, 0, 0 };
		table[2] = { 0x22, 2, 1, 0, 0, 0, 48, 143, 2, 161, 0, 0, 0 };
		table[kDragonActorIndex] = { 0, 57, 272, 909, 909, 48, 121, 213, 0, 171, 0, 0, 0 };
		filled = true;
	}
	return table;
}

// Works like iteActorTable: filled once, with the unassigned rows left zero so that their objects
// are disabled.
const ObjectTableData *iteObjectTable() {
	static ObjectTableData table[kIteObjectCount];
	static bool filled = false;
	if (!filled) {
		memset(table, 0, sizeof(table));
		table[0] = { 8, 49, 1256, 760, 0, 9, 5, 2 };
		table[1] = { 9, 52, 1080, 1864, 0, 68, 4, 1 };
		filled = true;
	}
	return table;
}

uint32 SceneNumber::s_changes = 0;

// Keeps the attached list sorted and free of duplicates: setting the flag of index 1 turns {0, 2}
// into {0, 1, 2}, and clearing it takes the 1 out again. Before attach only the value changes.
InSceneFlag &InSceneFlag::operator=(bool value) {
	// The list holds an index exactly while its flag is true. Without this early return, setting
	// twice would insert the index twice, and clearing twice would erase another actor's entry.
	if (value == _value)
		return *this;
	_value = value;
	if (_list) {
		auto at = std::lower_bound(_list->begin(), _list->end(), _index);
		if (value)
			_list->insert(at, _index);
		else
			_list->erase(at);
	}
	return *this;
}

// A flag that is already true enters the list at once. Call it once per flag, since it does not
// remove the index from an earlier list.
void InSceneFlag::attach(std::vector<int> *list, int index) {
	_list = list;
	_index = index;
	if (_value)
		_list->insert(std::lower_bound(_list->begin(), _list->end(), _index), _index);
}

// Starts as the owner of a null frame pointer, which free accepts, so an actor without frames can
// be destroyed like any other.
ActorData::ActorData()
    : _frames(nullptr), _framesOwned(true), _framesCount(0), _frameListResourceId(0), _speechColor(0),
      _inScene(), _actorFlags(0), _currentAction(0), _facingDirection(0), _actionDirection(0), _actionCycle(0),
      _targetObject(0), _lastZone(nullptr), _cycleFrameSequence(0), _cycleDelay(0), _cycleTimeCount(0),
      _cycleFlags(0), _fallVelocity(0), _fallAcceleration(0), _fallPosition(0), _dragonBaseFrame(0),
      _dragonStepCycle(0), _dragonMoveType(0), _frameNumber(0), _walkStepsCount(0), _walkStepIndex(0),
      _walkFrameSequence(0) {
	_isActor = true;
}

ActorData::~ActorData() {
	freeFrames();
}

// The frames are either the actor's own calloc block or a place inside _protagStates set by
// pointAtState; only the first may be freed. Ownership goes back to true with a null pointer, so a
// second call does no harm.
void ActorData::freeFrames() {
	if (_framesOwned)
		free(_frames);
	_frames = nullptr;
	_framesOwned = true;
	_framesCount = 0;
}

// The count, not the vector's size, tells how many points are in use. A slot left from a longer
// walk is overwritten, and the vector grows only when the count has reached its size.
void ActorData::addWalkStepPoint(const Common::Point &p) {
	if ((int)_walkStepsPoints.size() <= _walkStepsCount)
		_walkStepsPoints.resize(_walkStepsCount + 1);
	_walkStepsPoints[_walkStepsCount++] = p;
}

// Zeroes the string entries without freeing anything they refer to.
void ActiveSpeech::reset() {
	memset(speechColor, 0, sizeof(speechColor));
	memset(outlineColor, 0, sizeof(outlineColor));
	speechFlags = 0;
	memset(strings, 0, sizeof(strings));
	speechBox = Common::Rect();
	drawRect = Common::Rect();
	stringsCount = 0;
	slowModeCharIndex = 0;
	memset(actorIds, 0, sizeof(actorIds));
	actorsCount = 0;
	sampleResourceId = -1;
	playing = false;
	playingTime = 0;
}

// Sets up the path grid for both games, then fills actors and objects for ITE from the tables. If
// a table is null the built-in one is used with the caller's count, which therefore must not
// exceed kIteActorCount or kIteObjectCount.
Actor::Actor(SagaEngine *vm, const ActorTableData *actorTable, int actorTableCount, const ObjectTableData *objectTable,
             int objectTableCount)
    : _protagonist(nullptr), _centerActor(nullptr), _dragonHunt(true), _vm(vm), _actorContext(nullptr),
      _actorsCount(0), _actors(nullptr), _objsCount(0), _objs(nullptr), _objsInSceneKnown(false), _objsInSceneOf(0),
      _objsInSceneAt(0), _lastTickMsec(0), _handleActionDiv(15), _frameDrawList(false),
      _protagState(0), _protagStates(nullptr), _protagStatesCount(0), _pathCells(nullptr), _pathPitch(0), _xCellCount(0),
      _yCellCount(0), _barrierCount(0), _pathListIndex(0) {
	_emptyRange.frameIndex = 0;
	_emptyRange.frameCount = 0;

	_xCellCount = _vm->getDisplayInfo().logicalWidth;
	_yCellCount = pathSceneHeight();
	// One extra cell on each side of a row, and one extra row above and below, form a border of
	// barriers round the grid.
	_pathPitch = _xCellCount + 2;
	_pathGrid.assign((size_t)_pathPitch * (_yCellCount + 2), (byte)kPathCellBarrier);
	// Points at cell (0, 0) behind the border: with a width of 320 the pitch is 322 and the offset
	// 323. Cell (-1, -1) is then the first byte of the grid, so a search can look one cell past
	// the edge.
	_pathCells = _pathGrid.data() + _pathPitch + 1;
	_pathRect.left = 0;
	_pathRect.right = (int16)_xCellCount;
	_pathRect.top = (int16)_vm->getDisplayInfo().pathStartY;
	_pathRect.bottom = (int16)_yCellCount;

	_actorContext = _vm->_resource->findContext(kFileResource);
	if (!_actorContext)
		error("Actor::Actor() resource context not found");

	// IHNM gets its actors and objects later, chapter by chapter, through loadActorList and
	// loadObjList.
	if (!_vm->isITE())
		return;

	byte *data;
	size_t size;
	_vm->_resource->loadResource(_actorContext, _vm->getResourceDescription()->actorsStringsResourceId, data, size);
	_vm->loadStrings(_actorsStrings, data, size);
	free(data);

	if (!actorTable)
		actorTable = iteActorTable();
	if (!objectTable)
		objectTable = iteObjectTable();

	_actorsCount = actorTableCount;
	// At least one entry is allocated, so an empty table still gives a block that can be freed.
	_actors = (ActorData **)calloc(_actorsCount ? _actorsCount : 1, sizeof(ActorData *));
	for (int i = 0; i < _actorsCount; i++) {
		const ActorTableData &row = actorTable[i];
		ActorData *actor = new ActorData();
		_actors[i] = actor;
		actor->_id = actorIndexToId(i);
		actor->_index = i;
		// Attached before anything sets the flag, so that _inSceneActors misses no change.
		actor->_inScene.attach(&_inSceneActors, i);
		debug(9, "init actor id=%d index=%d", actor->_id, actor->_index);
		// Rows not known here stand for nobody.
		if (emptyRow(row)) {
			// The record keeps its place in the array, because ids are turned into indexes
			// directly; getActor refuses it.
			actor->_disabled = true;
			continue;
		}
		actor->_nameIndex = row.nameIndex;
		actor->_scriptEntrypointNumber = row.scriptEntrypointNumber;
		actor->_spriteListResourceId = row.spriteListResourceId;
		actor->_frameListResourceId = row.frameListResourceId;
		actor->_speechColor = row.speechColor;
		actor->_sceneNumber = row.sceneIndex;
		actor->_flags = row.flags;
		actor->_currentAction = row.currentAction;
		actor->_facingDirection = row.facingDirection;
		actor->_actionDirection = row.actionDirection;
		actor->_location = Location(row.x, row.y, row.z);
		if (!loadActorResources(actor)) {
			warning("Disabling actor Id=%d index=%d", actor->_id, actor->_index);
			actor->_disabled = true;
		}
	}
	// Row 0 is the protagonist. If it is disabled there is none, and getActor with id 1 then ends
	// in an error.
	if (_actorsCount > 0 && !_actors[0]->_disabled)
		_protagonist = _centerActor = _actors[0];

	_objsCount = objectTableCount;
	_objs = (ObjData **)calloc(_objsCount ? _objsCount : 1, sizeof(ObjData *));
	for (int i = 0; i < _objsCount; i++) {
		const ObjectTableData &row = objectTable[i];
		ObjData *obj = new ObjData();
		_objs[i] = obj;
		// Objects carry 0x4000 plus their index, so index 3 becomes 0x4003, and getObj masks the
		// index out again.
		obj->_id = (uint16)(0x4000 | i);
		obj->_index = i;
		debug(9, "init obj id=%d index=%d", obj->_id, obj->_index);
		if (emptyRow(row)) {
			obj->_disabled = true;
			continue;
		}
		obj->_nameIndex = row.nameIndex;
		obj->_scriptEntrypointNumber = row.scriptEntrypointNumber;
		obj->_spriteListResourceId = row.spriteListResourceId;
		obj->_sceneNumber = row.sceneIndex;
		obj->_interactBits = row.interactBits;
		obj->_location = Location(row.x, row.y, row.z);
	}
}

// The actors go before _protagStates, because the protagonist's frames may point into that table.
Actor::~Actor() {
	_actorsStrings.freeMem();
	_objectsStrings.freeMem();
	clearActorList();
	clearObjList();
	free(_protagStates);
	_drawList.clear();
}

// The constructor calls this too, possibly without a scene; the display's scene height then stands
// in.
int Actor::pathSceneHeight() const {
	return _vm->_scene ? _vm->_scene->getHeight() : _vm->getDisplayInfo().sceneHeight;
}

// Drops the protagonist, the centre actor and the draw list along with the records, as they would
// refer to deleted actors. The null array and zero count allow a second call. The protagonist
// states are kept.
void Actor::clearActorList() {
	for (int i = 0; i < _actorsCount; i++)
		delete _actors[i];
	free(_actors);
	_actors = nullptr;
	_actorsCount = 0;
	_inSceneActors.clear();
	_protagonist = nullptr;
	_centerActor = nullptr;
	_drawList.clear();
	forgetDraws();
}

void Actor::clearObjList() {
	for (int i = 0; i < _objsCount; i++)
		delete _objs[i];
	free(_objs);
	_objs = nullptr;
	_objsCount = 0;
	_objsInScene.clear();
	// The emptied list must not pass for a finished one, so it is marked as not known.
	_objsInSceneKnown = false;
	_drawList.clear();
	forgetDraws();
}

// Id 1 stands for the protagonist, whoever that is at the moment. For other ids the low 13 bits
// are the index, so 0x2003 is actor 3. Wrong and disabled ids end in an error, not in null.
ActorData *Actor::getActor(uint16 actorId) {
	if (actorId == 1) {
		if (!_protagonist)
			error("_protagonist == NULL");
		return _protagonist;
	}
	if (!validActorId(actorId)) {
		warning("Actor::getActor Wrong actorId 0x%X", actorId);
		error("Actor::getActor Wrong actorId 0x%X", actorId);
	}
	ActorData *actor = _actors[actorId & 0x1FFF];
	if (actor->_disabled)
		error("Actor::getActor disabled actorId 0x%X", actorId);
	return actor;
}

// Objects have no short id like the protagonist's 1; 0x4005 gives index 5. Wrong and disabled ids
// end in an error.
ObjData *Actor::getObj(uint16 objId) {
	if (!validObjId(objId))
		error("Actor::getObj Wrong objId 0x%X", objId);
	ObjData *obj = _objs[objId & 0x1FFF];
	if (obj->_disabled)
		error("Actor::getObj disabled objId 0x%X", objId);
	return obj;
}

// Goes through getActor, so id 1 names the protagonist and a disabled actor's name cannot be asked
// for.
const char *Actor::getActorName(uint16 actorId) {
	const ActorData *actor = getActor(actorId);
	return _actorsStrings.getString(actor->_nameIndex);
}

const char *Actor::getObjectName(uint16 objId) {
	const ObjData *obj = getObj(objId);
	return _objectsStrings.getString(obj->_nameIndex);
}

// Each record holds four slots of a first frame and a signed frame count. The caller owns the
// returned block and must release it with free, as freeFrames does.
ActorFrameSet *Actor::readFrameList(const byte *data, size_t size, bool bigEndian, int &count) {
	// The division drops an incomplete record at the end. Data shorter than one record gives count
	// 0 but still a valid block.
	count = (int)(size / kActorFrameListRecordSize);
	ActorFrameSet *frames = (ActorFrameSet *)calloc(count ? count : 1, sizeof(ActorFrameSet));
	if (!frames)
		error("%s Memory allocation error.", "Actor::loadActorResources");
	MemoryReadStreamEndian readS(data, (uint32)size, bigEndian);
	for (int i = 0; i < count; i++) {
		for (int slot = 0; slot < 4; slot++) {
			frames[i].directions[slot].frameIndex = readS.readUint16();
			int frameCount = readS.readSint16();
			// A negative count would be a modulus and a random range: no frames.
			if (frameCount < 0) {
				warning("frameCount < 0 (%d)", frameCount);
				frameCount = 0;
			}
			frames[i].directions[slot].frameCount = frameCount;
		}
	}
	return frames;
}

// Reads the frame list only; the sprites wait for loadActorSprites. It returns false just when
// both ids are 0 outside ITE, while in ITE a missing frame list is accepted at once.
bool Actor::loadActorResources(ActorData *actor) {
	bool gotSomething = false;
	if (actor->_frameListResourceId == 0) {
		warning("Frame List ID = 0 for actor index %d", actor->_index);
		if (_vm->isITE())
			return true;
	} else {
		debug(9, "Loading frame resource id %d", actor->_frameListResourceId);
		byte *data;
		size_t size;
		_vm->_resource->loadResource(_actorContext, actor->_frameListResourceId, data, size);
		int count;
		ActorFrameSet *frames = readFrameList(data, size, _actorContext->isBigEndian, count);
		debug(9, "Frame resource contains %d frames (res length is %d)", count, (int)size);
		free(data);
		// The old frames go once the new ones are read completely, and freeFrames also resets the
		// count, so both fields are set after it.
		actor->freeFrames();
		actor->_frames = frames;
		actor->_framesCount = count;
		gotSomething = true;
	}
	if (actor->_spriteListResourceId == 0) {
		warning("Sprite List ID = 0 for actor index %d", actor->_index);
		return gotSomething;
	}
	return true;
}

// Finds the highest first frame the actor's slots name and loads the sprite list. Extended actors
// get the following resources appended until that frame exists: for frame 150, a list of 100
// sprites and then one of 60 end the loop at 160.
void Actor::loadActorSprites(ActorData *actor) {
	int lastFrame = 0;
	for (int i = 0; i < actor->_framesCount; i++)
		for (int slot = 0; slot < 4; slot++)
			lastFrame = MAX(lastFrame, actor->_frames[i].directions[slot].frameIndex);
	debug(9, "Loading actor sprite resource id %d", actor->_spriteListResourceId);
	_vm->_sprite->loadList(actor->_spriteListResourceId, actor->_spriteList);
	if (!(actor->_flags & kFlagExtended))
		return;
	int resourceId = actor->_spriteListResourceId;
	while (lastFrame >= actor->_spriteList.spriteCount) {
		// The continuation of a sprite list is expected under the next resource id, so the ids
		// must follow one another.
		resourceId++;
		if (!_vm->_resource->validResourceId(_actorContext, resourceId)) {
			warning("Actor %d: sprite list ends at resource %d before frame %d", actor->_index, resourceId, lastFrame);
			return;
		}
		debug(9, "Appending to actor sprite list %d", resourceId);
		const int before = actor->_spriteList.spriteCount;
		_vm->_sprite->loadList(resourceId, actor->_spriteList);
		// A resource that adds nothing would have the next one tried for ever.
		if (actor->_spriteList.spriteCount == before) {
			warning("Actor %d: sprite resource %d adds no sprite before frame %d", actor->_index, resourceId, lastFrame);
			return;
		}
	}
}

// Copies both resources into vectors and hands them to the overload below. A states id of 0 means
// the chapter brings no protagonist states, which is passed on as a null pointer.
void Actor::loadActorList(int protagonistIndex, int actorCount, int actorsResourceId, int protagStatesCount,
                          int protagStatesResourceId) {
	byte *data, *states = nullptr;
	size_t size, statesSize = 0;
	_vm->_resource->loadResource(_actorContext, actorsResourceId, data, size);
	if (protagStatesResourceId)
		_vm->_resource->loadResource(_actorContext, protagStatesResourceId, states, statesSize);
	// The resources go before any refusal.
	std::vector<byte> actors(data, data + size), stateBytes(states, states + statesSize);
	free(data);
	free(states);
	loadActorList(protagonistIndex, actorCount, actors.data(), actors.size(), protagStatesCount,
	              protagStatesResourceId ? stateBytes.data() : nullptr, stateBytes.size());
}

// Replaces the chapter's actors. The old ones are deleted before the first check, so after a
// refused list the manager is empty and does not hold a mixture.
void Actor::loadActorList(int protagonistIndex, int actorCount, const byte *data, size_t size, int protagStatesCount,
                          const byte *states, size_t statesSize) {
	clearActorList();
	// The length must match exactly, so a list made for another actor count is refused before a
	// record is read.
	if (actorCount < 0 || size != (size_t)actorCount * kIhnmActorRecordSize)
		error("Actor::loadActorList wrong actorlist length");
	if (actorCount > 0 && (protagonistIndex < 0 || protagonistIndex >= actorCount))
		error("Actor::loadActorList protagonist %d of %d actors", protagonistIndex, actorCount);
	// A state takes 16 bytes: four slots with two 16-bit numbers each. Extra bytes at the end are
	// tolerated.
	if (states && (protagStatesCount < 0 || (size_t)protagStatesCount * 16 > statesSize))
		error("Actor::loadActorList %d protagonist states in %d bytes", protagStatesCount, (int)statesSize);

	// Read into a table of its own: a refused list leaves the manager without actors.
	std::vector<ActorData *> records;
	// The first fault stops the loop and is reported after the records are deleted, so nothing
	// read so far leaks.
	std::string fault;
	for (int i = 0; i < actorCount && fault.empty(); i++) {
		ActorData *actor = new ActorData();
		records.push_back(actor);
		actor->_id = (uint16)(0x2000 | i);
		actor->_index = i;
		debug(4, "init actor id=0x%x index=%d", actor->_id, actor->_index);
		Common::ByteReader r(data + (size_t)i * kIhnmActorRecordSize, kIhnmActorRecordSize);
		r.skip(5);
		actor->_flags = r.u8();
		actor->_nameIndex = r.u16le();
		actor->_sceneNumber = r.s32le();
		actor->_location.x = r.u16le();
		actor->_location.y = r.u16le();
		actor->_location.z = r.u16le();
		actor->_screenPosition.x = r.s16le();
		actor->_screenPosition.y = r.s16le();
		actor->_screenScale = r.s16le();
		actor->_screenDepth = r.s16le();
		actor->_spriteListResourceId = r.s32le();
		actor->_frameListResourceId = r.s32le();
		debug(4, "%d: %d, %d [%d]", i, actor->_spriteListResourceId, actor->_frameListResourceId, actor->_nameIndex);
		actor->_scriptEntrypointNumber = r.s32le();
		r.skip(12);
		actor->_speechColor = r.u8();
		actor->_currentAction = r.u8();
		actor->_facingDirection = r.u8();
		actor->_actionDirection = r.u8();
		actor->_actionCycle = r.u16le();
		actor->_frameNumber = r.u16le();
		actor->_finalTarget.x = r.u16le();
		actor->_finalTarget.y = r.u16le();
		actor->_finalTarget.z = r.u16le();
		actor->_partialTarget.x = r.u16le();
		actor->_partialTarget.y = r.u16le();
		actor->_partialTarget.z = r.u16le();
		// From here on several fields are read only to check that they are zero; a record with a
		// walk already under way is refused.
		if (r.u16le() != 0)
			fault = "Actor::loadActorList movementSpeed != 0";
		for (int j = 0; j < 128 && fault.empty(); j++)
			if (r.u8() != 0)
				fault = "Actor::loadActorList walk[128] != 0";
		// The 128 bytes before this end exactly at 200, so the seek moves the reader only when a
		// fault cut the loop short.
		r.seek(200);
		if (fault.empty() && r.u8() != 0)
			fault = "Actor::loadActorList walkStepCount != 0";
		if (fault.empty() && r.u8() != 0)
			fault = "Actor::loadActorList walkStepIndex != 0";
		// Passes over bytes 202 to 213, which are neither stored nor checked.
		r.seek(214);
		actor->_targetObject = r.u16le();
		actor->_actorFlags = r.u16le();
		r.skip(4);
		for (int j = 0; j < 6 && fault.empty(); j++)
			if (r.u8() != 0)
				fault = "Actor::loadActorList acv[" + std::to_string(j) + "] != 0";
	}
	if (!fault.empty()) {
		for (ActorData *actor : records)
			delete actor;
		error("%s", fault.c_str());
	}

	_actorsCount = actorCount;
	_actors = (ActorData **)calloc(_actorsCount ? _actorsCount : 1, sizeof(ActorData *));
	for (int i = 0; i < _actorsCount; i++) {
		_actors[i] = records[i];
		// The flags join the list only now, so refused records never touch _inSceneActors.
		_actors[i]->_inScene.attach(&_inSceneActors, i);
	}
	if (_actorsCount > 0) {
		// kFlagExtended makes loadActorSprites go on through the following resources for this
		// actor.
		_actors[protagonistIndex]->_flags |= kFlagProtagonist | kFlagExtended;
		// Loads frames for the first actor with the protagonist flag, which can be an earlier one
		// whose own record carries it. The others get no frames here.
		for (int i = 0; i < _actorsCount; i++) {
			if (_actors[i]->_flags & kFlagProtagonist) {
				loadActorResources(_actors[i]);
				break;
			}
		}
		_centerActor = _protagonist = _actors[protagonistIndex];
	}
	_protagState = 0;

	if (states) {
		// The actors that could point into the old table were deleted by clearActorList at the
		// top.
		free(_protagStates);
		_protagStates = (ActorFrameSet *)calloc(protagStatesCount ? protagStatesCount : 1, sizeof(ActorFrameSet));
		Common::ByteReader r(states, (uint32)statesSize);
		for (int i = 0; i < protagStatesCount; i++)
			for (int slot = 0; slot < 4; slot++) {
				_protagStates[i].directions[slot].frameIndex = r.u16le();
				_protagStates[i].directions[slot].frameCount = r.u16le();
			}
		_protagStatesCount = protagStatesCount;
		// Comes after loadActorResources on purpose: pointAtState takes the number of frames from
		// the list loaded there before it swaps the frames.
		if (_protagonist && protagStatesCount > 0)
			pointAtState(_protagonist, _protagState);
	}
	_protagStatesCount = protagStatesCount;
}

// The raw resource is copied and freed first, so a refused list does not leak it.
void Actor::loadObjList(int objectCount, int objectsResourceId) {
	byte *data;
	size_t size;
	_vm->_resource->loadResource(_actorContext, objectsResourceId, data, size);
	std::vector<byte> objects(data, data + size);
	free(data);
	loadObjList(objectCount, objects.data(), objects.size());
}

// Here the data may be longer than the objects need, unlike the actor list, whose length must
// match exactly.
void Actor::loadObjList(int objectCount, const byte *data, size_t size) {
	clearObjList();
	if (objectCount < 0 || (size_t)objectCount * kIhnmObjectRecordSize > size)
		error("Actor::loadObjList %d objects in %d bytes", objectCount, (int)size);
	_objsCount = objectCount;
	_objs = (ObjData **)calloc(_objsCount ? _objsCount : 1, sizeof(ObjData *));
	bool wrongFrames = false;
	for (int i = 0; i < _objsCount; i++) {
		ObjData *obj = new ObjData();
		_objs[i] = obj;
		obj->_id = (uint16)(0x4000 | i);
		obj->_index = i;
		debug(9, "init object id=%d index=%d", obj->_id, obj->_index);
		Common::ByteReader r(data + (size_t)i * kIhnmObjectRecordSize, kIhnmObjectRecordSize);
		r.skip(5);
		obj->_flags = r.u8();
		obj->_nameIndex = r.u16le();
		obj->_sceneNumber = r.s32le();
		obj->_location.x = r.u16le();
		obj->_location.y = r.u16le();
		obj->_location.z = r.u16le();
		obj->_screenPosition.x = r.s16le();
		obj->_screenPosition.y = r.s16le();
		obj->_screenScale = r.s16le();
		obj->_screenDepth = r.s16le();
		obj->_spriteListResourceId = r.s32le();
		// The fault is only noted, so that all records are read before clearObjList removes them
		// together and the list is refused.
		wrongFrames |= r.s32le() != 0;
		obj->_scriptEntrypointNumber = r.s32le();
		r.skip(12);
		obj->_interactBits = r.u16le();
	}
	if (wrongFrames) {
		clearObjList();
		error("Actor::loadObjList frameListResourceId != 0");
	}
}

// Outside IHNM the number is merely stored. In IHNM it selects an entry of the state table, and
// the protagonist's frames move there at once.
void Actor::setProtagonistState(int state) {
	if (!_vm->isIHNM()) {
		_protagState = state;
		return;
	}
	// A state outside the chapter's table keeps the frames as they are.
	if (state < 0 || state >= _protagStatesCount || !_protagStates) {
		warning("Actor::setProtagonistState state %d of %d", state, _protagStatesCount);
		return;
	}
	_protagState = state;
	if (_protagonist)
		pointAtState(_protagonist, state);
}

// Needs a state inside the table. With 10 entries and state 8, two are left, so an actor with 5
// frame records gets 2; an actor without any gets all that are left.
void Actor::pointAtState(ActorData *actor, int state) {
	// The frame records run on from the state's entry; none may pass the table.
	const int left = _protagStatesCount - state;
	const int count = actor->_framesCount > 0 ? MIN<int>(actor->_framesCount, left) : left;
	// The count has to be worked out before this call, which sets _framesCount to 0.
	actor->freeFrames();
	actor->_frames = &_protagStates[state];
	// The pointer leads into the middle of _protagStates, and freeing it there would corrupt the
	// heap.
	actor->_framesOwned = false;
	actor->_framesCount = count;
}

// Turns a general frame type into a row of the actor's frame list. ITE uses the types as rows
// directly; IHNM has its own order, and an unknown type falls back to row 0. frameRangeOf does not
// translate, so callers have to do it first.
int Actor::getFrameType(int frameType) {
	if (_vm->isITE())
		return frameType;
	switch (frameType) {
	case kFrameStand:
		return 0;
	case kFrameWalk:
		return 5;
	case kFrameSpeak:
		return 1;
	case kFrameGesture:
		return 3;
	case kFrameWait:
		return 2;
	default:
		warning("Actor::getFrameType() unknown frame type %d", frameType);
		return 0;
	}
}

// Picks the row by frame type and the slot by facing: 0 gives slot 2, 4 gives slot 3, 1 to 3 give
// slot 0 and 5 to 7 slot 1. The pointer leads into the actor's frames and is void once they are
// replaced.
ActorFrameRange *Actor::frameRangeOf(ActorData *actor, int frameType) {
	if (actor->_disabled)
		error("Actor::getActorFrameRange Wrong actorId 0x%X", actor->_id);
	if (frameType < 0 || frameType >= actor->_framesCount || !actor->_frames) {
		warning("Actor::getActorFrameRange Wrong frameType 0x%X (%d) actorId 0x%X", frameType, actor->_framesCount,
		        actor->_id);
		// Cleared on each use, since callers get a pointer they can write through and the range is
		// shared by all actors.
		_emptyRange.frameIndex = _emptyRange.frameCount = 0;
		return &_emptyRange;
	}
	// An impossible facing would index past kDirectionToSlot, so it ends in an error, while a
	// missing frame type only yields the empty range.
	if (actor->_facingDirection < 0 || actor->_facingDirection > 7)
		error("Actor::getActorFrameRange Wrong direction 0x%X actorId 0x%X", actor->_facingDirection, actor->_id);
	return &actor->_frames[frameType].directions[kDirectionToSlot[actor->_facingDirection]];
}

ActorFrameRange *Actor::getActorFrameRange(uint16 actorId, int frameType) {
	return frameRangeOf(getActor(actorId), frameType);
}

} // End of namespace Saga
