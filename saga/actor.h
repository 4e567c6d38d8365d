// The actor manager: actor and object records, their frames and sprites, actions and
// walking, path finding, speech, placement, drawing and the draw order.
#ifndef SAGA_ACTOR_H
#define SAGA_ACTOR_H

#include "common/list.h"
#include "common/rect.h"
#include "saga/saga.h"
#include "saga/gfx.h"
#include "saga/sprite.h"

#include <algorithm>
#include <vector>

namespace Saga {

class HitZone;
struct ResourceContext;

enum ActorActions {
	kActionIdle = 0,
	kActionWalkShort = 1,
	kActionWalkLong = 2,
	kActionWalkFacing = 3,
	kActionSpeaking = 4,
	kActionLoopFrames = 8,
	kActionBounceFrames = 9,
	kActionFrozen = 10,
	kActionFalling = 11,
	kActionClimbing = 12
};

enum ActorFlags {
	kFlagProtagonist = 0x01,
	kFlagFollower = 0x02,
	kFlagCycle = 0x04,
	kFlagFaster = 0x08,
	kFlagFastest = 0x10,
	kFlagExtended = 0x20
};

enum ActorWalkFlags {
	kWalkNoCollide = 0x0001,
	kWalkNoFollow = 0x0002,
	kWalkCollided = 0x0004,
	kWalkBackwards = 0x0008,
	kWalkContinuous = 0x0010,
	kWalkFinalFace = 0x0020,
	kWalkFaceMask = 0x01C0,
	kWalkRandom = 0x0400
};

enum ActorFrameTypes {
	kFrameStand = 0,
	kFrameWalk = 1,
	kFrameSpeak = 2,
	kFrameGive = 3,
	kFrameGesture = 4,
	kFrameWait = 5,
	kFramePickUp = 6,
	kFrameLook = 7
};

enum SpeechFlags {
	kSpeakNoAnimate = 0x01,
	kSpeakAsync = 0x02,
	kSpeakSlow = 0x04
};

enum {
	kActorSpeechStringMax = 16,
	kActorSpeechActorMax = 8,
	kMaxPathBarriers = 16,
	kIteActorCount = 181,
	kIteObjectCount = 39,
	kIhnmActorRecordSize = 228,
	kIhnmObjectRecordSize = 52,
	kDragonActorIndex = 133,
	kActorFrameListRecordSize = 16
};

enum PathCellType {
	kPathCellEmpty = -1,
	kPathCellBarrier = 0x57
};

struct Location {
	int32 x, y, z;
	Location() : x(0), y(0), z(0) {}
	Location(int32 nx, int32 ny, int32 nz) : x(nx), y(ny), z(nz) {}
	bool operator==(const Location &o) const { return x == o.x && y == o.y && z == o.z; }
	bool operator!=(const Location &o) const { return !(*this == o); }
	Location operator-(const Location &o) const { return Location(x - o.x, y - o.y, z - o.z); }
	void addXY(const Location &o) {
		x += o.x;
		y += o.y;
	}
	void toScreenPointXY(Common::Point &p) const {
		p.x = (int16)(x / 4);
		p.y = (int16)(y / 4);
	}
};

struct ActorFrameRange {
	int frameIndex;
	int frameCount;
};

// Ranges by direction slot: 0 right, 1 left, 2 back, 3 front.
struct ActorFrameSet {
	ActorFrameRange directions[4];
};

// A record's scene number. Each write that changes one is counted, so that a list of the
// objects in the scene made from them stands until the next such write.
class SceneNumber {
public:
	explicit SceneNumber(int32 value = 0) : _value(value) { s_changes++; }
	SceneNumber(const SceneNumber &other) : _value(other._value) { s_changes++; }
	operator int32() const { return _value; }
	SceneNumber &operator=(int32 value) {
		if (value != _value) {
			_value = value;
			s_changes++;
		}
		return *this;
	}
	SceneNumber &operator=(const SceneNumber &other) { return *this = other._value; }
	static uint32 changes() { return s_changes; }

private:
	int32 _value;
	static uint32 s_changes;
};

struct CommonObjectData {
	bool _disabled;
	int32 _index;
	uint16 _id;
	int32 _scriptEntrypointNumber;
	uint16 _flags;
	int32 _nameIndex;
	SceneNumber _sceneNumber;
	int32 _spriteListResourceId;
	Location _location;
	Common::Point _screenPosition;
	int32 _screenDepth;
	int32 _screenScale;
	bool _isActor;

	CommonObjectData()
	    : _disabled(false), _index(0), _id(0), _scriptEntrypointNumber(0), _flags(0), _nameIndex(0), _sceneNumber(0),
	      _spriteListResourceId(0), _screenDepth(0), _screenScale(256), _isActor(false) {}
	virtual ~CommonObjectData() {}
};

struct ObjData : public CommonObjectData {
	uint16 _interactBits;
	ObjData() : _interactBits(0) {}
};

// An actor's in-scene flag. Writing it keeps the owner's list of the indexes of the actors in
// the scene, in actor order, so the loops of every pass skip the many actors out of it
// without touching their records.
class InSceneFlag {
public:
	InSceneFlag() : _value(false), _list(nullptr), _index(0) {}
	operator bool() const { return _value; }
	InSceneFlag &operator=(bool value);
	InSceneFlag &operator=(const InSceneFlag &other) { return *this = other._value; }
	// Kept in the list from now on; entered at once if set.
	void attach(std::vector<int> *list, int index);

private:
	InSceneFlag(const InSceneFlag &);

	bool _value;
	std::vector<int> *_list;
	int _index;
};

struct ActorData : public CommonObjectData {
	SpriteList _spriteList;
	ActorFrameSet *_frames; // owned unless it points into the protagonist states
	bool _framesOwned;
	int32 _framesCount;
	int32 _frameListResourceId;
	byte _speechColor;
	InSceneFlag _inScene;
	uint16 _actorFlags;
	int32 _currentAction;
	int32 _facingDirection;
	int32 _actionDirection;
	int32 _actionCycle;
	uint16 _targetObject;
	const HitZone *_lastZone;
	int32 _cycleFrameSequence;
	byte _cycleDelay;
	byte _cycleTimeCount;
	byte _cycleFlags;
	int16 _fallVelocity;
	int16 _fallAcceleration;
	int16 _fallPosition;
	byte _dragonBaseFrame;
	byte _dragonStepCycle;
	byte _dragonMoveType;
	int32 _frameNumber;
	std::vector<byte> _tileDirections;
	std::vector<Common::Point> _walkStepsPoints;
	int32 _walkStepsCount;
	int32 _walkStepIndex;
	Location _finalTarget;
	Location _partialTarget;
	int32 _walkFrameSequence;

	ActorData();
	~ActorData() override;
	void freeFrames();
	void addWalkStepPoint(const Common::Point &p);

private:
	ActorData(const ActorData &);
	ActorData &operator=(const ActorData &);
};

// One row of ITE's compiled-in actor table.
struct ActorTableData {
	byte flags;
	byte nameIndex;
	int32 sceneIndex;
	int16 x, y, z;
	int32 spriteListResourceId;
	int32 frameListResourceId;
	byte scriptEntrypointNumber;
	byte speechColor;
	byte currentAction;
	byte facingDirection;
	byte actionDirection;
};

// One row of ITE's compiled-in object table.
struct ObjectTableData {
	byte nameIndex;
	int32 sceneIndex;
	int16 x, y, z;
	int32 spriteListResourceId;
	byte scriptEntrypointNumber;
	uint16 interactBits;
};

// ITE's tables: the rows known here, the others empty (no such character or object).
const ActorTableData *iteActorTable();
const ObjectTableData *iteObjectTable();

struct ActiveSpeech {
	int speechColor[kActorSpeechActorMax];
	int outlineColor[kActorSpeechActorMax];
	int speechFlags;
	const char *strings[kActorSpeechStringMax];
	Common::Rect speechBox;
	Common::Rect drawRect;
	int stringsCount;
	int slowModeCharIndex;
	uint16 actorIds[kActorSpeechActorMax];
	int actorsCount;
	int sampleResourceId;
	bool playing;
	int playingTime;

	ActiveSpeech() { reset(); }
	void reset();
};

// Back to front.
typedef std::vector<CommonObjectData *> DrawList;

class Actor {
public:
	// ITE's records come from the tables given (the built-in ones by default).
	explicit Actor(SagaEngine *vm, const ActorTableData *actorTable = nullptr, int actorTableCount = kIteActorCount,
	               const ObjectTableData *objectTable = nullptr, int objectTableCount = kIteObjectCount);
	~Actor();

	// Records.
	ActorData *getActor(uint16 actorId);
	ObjData *getObj(uint16 objId);
	bool validActorId(uint16 id) const { return id == 1 || (id >= 0x2000 && id < ((_actorsCount & 0x1FFF) | 0x2000)); }
	bool validObjId(uint16 id) const { return id >= 0x4000 && id < ((_objsCount & 0x1FFF) | 0x4000); }
	bool isActorId(uint16 id) const { return validActorId(id); }
	bool isObjId(uint16 id) const { return validObjId(id); }
	int actorIdToIndex(uint16 id) const { return id == 1 ? (_protagonist ? _protagonist->_index : 0) : id & 0x1FFF; }
	uint16 actorIndexToId(int index) const { return index == 0 && _vm->isITE() ? 1 : (uint16)(0x2000 | index); }
	int actorsCount() const { return _actorsCount; }
	int objsCount() const { return _objsCount; }
	ActorData *actorAt(int index) { return _actors[index]; }
	// The first index from `from` on of an actor in the scene, or -1. Looked up afresh at each
	// step, a loop sees flags changed on the way as a loop over every actor would.
	int nextInScene(int from) const {
		auto at = std::lower_bound(_inSceneActors.begin(), _inSceneActors.end(), from);
		return at == _inSceneActors.end() ? -1 : *at;
	}
	ObjData *objAt(int index) { return _objs[index]; }
	const char *getActorName(uint16 actorId);
	const char *getObjectName(uint16 objId);

	void loadActorList(int protagonistIndex, int actorCount, int actorsResourceId, int protagStatesCount,
	                   int protagStatesResourceId);
	// The same from resource bytes; states null: no states resource.
	void loadActorList(int protagonistIndex, int actorCount, const byte *data, size_t size, int protagStatesCount,
	                   const byte *states, size_t statesSize);
	void loadObjList(int objectCount, int objectsResourceId);
	void loadObjList(int objectCount, const byte *data, size_t size);
	void clearActorList();
	void clearObjList();
	bool loadActorResources(ActorData *actor);
	void loadActorSprites(ActorData *actor);
	void setProtagonistState(int state);
	int getProtagonistState() const { return _protagState; }
	int protagonistStatesCount() const { return _protagStatesCount; }
	int getFrameType(int frameType);
	ActorFrameRange *getActorFrameRange(uint16 actorId, int frameType);
	// Frame records from a frame list resource in the byte order.
	static ActorFrameSet *readFrameList(const byte *data, size_t size, bool bigEndian, int &count);

	// Actions and walking.
	void updateActors(int msec);
	void stepActions(int msec, bool setup);
	bool startWalk(uint16 actorId, const Location &toLocation);
	bool finishWalk(uint16 actorId, bool recurse = false);
	bool followProtagonist(ActorData *actor);
	void enterStepZone(ActorData *actor, const HitZone *hitZone, bool leaving, bool stopped);
	void useExitZone(uint16 actorId, const HitZone *hitZone);
	void cmActorWalkTo(int argc, const char **argv);
	// ITE's dragon: one action step of its chase after the protagonist.
	void stepDragon(ActorData *actor);
	int actionDivisor() const { return _handleActionDiv; }
	// The elapsed ms after which updateActors next acts (0: at its next call); large when
	// nothing of it waits on time.
	int msecUntilDue() const;
	void toggleActionDivisor() { _handleActionDiv = _handleActionDiv == 15 ? 50 : 15; }

	// Path finding.
	void findPath(ActorData *actor, const Common::Point &fromPoint, const Common::Point &toPoint);
	bool isLineClear(const Common::Point &point1, const Common::Point &point2);
	int fillPathArray(const Common::Point &fromPoint, const Common::Point &toPoint, Common::Point &bestPoint);
	// The same from a start outside the grid, whose steps each test the bounds.
	int fillPathArrayFromOutside(const Common::Point &fromPoint, const Common::Point &toPoint, Common::Point &bestPoint);
	void setActorPath(ActorData *actor, const Common::Point &fromPoint, const Common::Point &toPoint);
	void addBarrier(const Common::Rect &rect);
	int barrierCount() const { return _barrierCount; }
	void setPathCell(const Common::Point &p, int8 value);
	int8 getPathCell(const Common::Point &p);

	// Speech.
	void speak(uint16 actorId, const char **strings, int stringsCount, int sampleResourceId, int speechFlags);
	void speakInBox(const Common::Rect &box, const char **strings, int stringsCount, int sampleResourceId,
	                int speechFlags);
	void speakTogether(const char *text, uint16 *actorIds, int actorIdsCount, int speechFlags, int sampleResourceId);
	void stopSpeech();
	void stopAllSpeech();
	void stepSpeech(int msec);
	void drawSpeechText();
	bool isSpeaking() const { return _activeSpeech.stringsCount > 0; }
	// Empties the speech slot without waking anybody (its strings are about to go).
	void abortAllSpeeches() { _activeSpeech.reset(); }
	const ActiveSpeech &activeSpeech() const { return _activeSpeech; }
	// The first speaker's colours, for a speech in a box.
	void setSpeechColors(int speechColor, int outlineColor) {
		_activeSpeech.speechColor[0] = speechColor;
		_activeSpeech.outlineColor[0] = outlineColor;
	}
	Common::Rect _speechBoxScript;

	// Drawing.
	bool computeScreenPosition(CommonObjectData *commonObjectData);
	void buildDrawList();
	bool getSpriteParams(CommonObjectData *commonObjectData, int &frameNumber, SpriteList *&spriteList);
	void drawSceneActors();
	// What drawSceneActors would draw now, added to key; the frame's draw list is made for it.
	void addFrameKey(FrameKey &key);
	uint16 objectAt(const Common::Point &point, bool skipProtagonist);
	// The frame's pointer test finds the actors in the list the frame drew them from, which
	// stays theirs until the frame ends or an event comes (only events move them between).
	void frameDrawListDone() { _frameDrawList = false; }
	// The draws made for the frame point into the lists: made again once a list is freed.
	void forgetDraws() {
		_draws.clear();
		_frameDrawList = false;
	}
	void drawPathOverlay() {}
	const DrawList &drawList() const { return _drawList; }

	// Placement.
	void realLocation(Location &location, uint16 objectId, uint16 walkFlags);
	void faceTowardsPoint(uint16 actorId, const Location &toLocation);
	void faceTowardsObject(uint16 actorId, uint16 objectId);
	bool isFollowerSpot(const Location &location);
	void updateActorsScene(int actorsEntrance);

	ActorData *_protagonist;
	ActorData *_centerActor;
	StringList _actorsStrings;
	StringList _objectsStrings;
	bool _dragonHunt;

private:
	Actor(const Actor &);
	Actor &operator=(const Actor &);

	void traceToNodes();
	void pruneNodes();
	void compactNodes();
	void nodesToPath();
	void straightenPath();
	int fillPathBarriers();
	// The grid's cells from the mask (its type in each byte's high four bits) and the doors.
	void fillGridFromMask(const byte *mask, int maskWidth, int maskHeight, const bool *doorsOpen);
	ActorFrameRange *frameRangeOf(ActorData *actor, int frameType);
	// The action cycle wrapped into the frame type's range, and its frame shown.
	void showCycleFrame(ActorData *actor, int frameType);
	// The speech slot's strings and their state; the speakers are the caller's.
	void fillSpeech(const char **strings, int stringsCount, int sampleResourceId, int speechFlags);
	void pointAtState(ActorData *actor, int state);
	// The frame's draw list and its images.
	void prepareDraws();
	bool speechShown() const;
	int pathSceneHeight() const;

	SagaEngine *_vm;
	ResourceContext *_actorContext;

	int _actorsCount;
	ActorData **_actors;
	std::vector<int> _inSceneActors; // ascending
	int _objsCount;
	ObjData **_objs;
	// The indexes of the objects whose scene number is _objsInSceneOf, ascending, made when
	// scene numbers had changed SceneNumber::changes() times (_objsInSceneAt).
	std::vector<int> _objsInScene;
	bool _objsInSceneKnown;
	int _objsInSceneOf;
	uint32 _objsInSceneAt;

	int _lastTickMsec;
	int _handleActionDiv;
	DrawList _drawList;
	std::vector<int32> _drawKeys; // beside _drawList while it is made
	// The images of the frame's draw list, made with it.
	struct Draw {
		CommonObjectData *object;
		SpriteList *spriteList;
		int frameNumber;
	};
	std::vector<Draw> _draws;
	bool _frameDrawList;
	ActiveSpeech _activeSpeech;
	int _protagState;
	ActorFrameSet *_protagStates;
	int _protagStatesCount;

	// Path finding. The grid lies inside a border of barriers (in _pathGrid), so that the
	// fill's steps need no bounds test; _pathCells is its cell (0, 0).
	std::vector<byte> _pathGrid;
	byte *_pathCells;
	int _pathPitch;
	int _xCellCount, _yCellCount;
	Common::Rect _pathRect;
	Common::Rect _barrierList[kMaxPathBarriers];
	int _barrierCount;
	struct PathDirectionData {
		int8 direction;
		int16 x, y;
	};
	std::vector<PathDirectionData> _pathDirectionList;
	// The fill's queue of cells.
	std::vector<uint32> _fillQueue;
	// The grids the mask made under the doors of the last walk searches, with the mask they
	// were made from: a search over the same mask and doors starts from a copy. Two, as the
	// protagonist and the others walk with two doors each way.
	struct MaskGrid {
		bool doorsOpen[16]; // one door a mask type (a byte's high four bits)
		std::vector<byte> cells;
	};
	MaskGrid _maskGrids[2];
	int _maskGridCount = 0, _nextMaskGrid = 0;
	std::vector<byte> _gridMask;
	int _gridMaskWidth = 0, _gridMaskHeight = 0;
	std::vector<Common::Point> _pathList;
	// The route traced back from the goal, before it becomes the path list.
	std::vector<Common::Point> _traceBuffer;
	int _pathListIndex;
	struct PathNode {
		Common::Point point;
		int32 link;
	};
	std::vector<PathNode> _pathNodeList;
	std::vector<PathNode> _newPathNodeList;
	ActorFrameRange _emptyRange;
};

// Points of the line from point1 (excluded) to point2 into out, at most capacity; the
// number written.
int rasterLine(Common::Point *out, int capacity, const Common::Point &point1, const Common::Point &point2);

} // End of namespace Saga

#endif
