// The state of the Queen game world: tables, rooms and room change, Joe, persons, inventory.
#ifndef QUEEN_LOGIC_H
#define QUEEN_LOGIC_H

#include "common/array.h"
#include "common/str.h"
#include "queen/structs.h"

namespace Queen {

class Credits;
class Journal;
class QueenEngine;
struct SavedGame;

class Logic {
public:
	explicit Logic(QueenEngine *vm);
	virtual ~Logic();

	// Reads the game's tables; a damaged file ends in error(). Called once the engine
	// owns this object, so what was read before the message is freed with it.
	void readQueenJas();

	// ---- rooms ----
	uint16 currentRoom() const { return _currentRoom; }
	void currentRoom(uint16 room);
	uint16 oldRoom() const { return _oldRoom; }
	void oldRoom(uint16 room);
	uint16 newRoom() const { return _newRoom; }
	void newRoom(uint16 room);

	// ---- tables ----
	ObjectData *objectData(int index) const;
	uint16 roomData(int room) const;
	uint16 objMax(int room) const;
	// Sound effect of a room (0 none; always 0 in the demo).
	uint16 roomSfx(int room) const;
	GraphicData *graphicData(int index) const;
	ItemData *itemData(int index) const;
	uint16 itemDataCount() const { return _numItems; }
	ObjectDescData *objectDescription(uint16 index) const;
	uint16 objectDescriptionCount() const { return _numObjectDesc; }
	WalkOffData *walkOffData(int index) const;
	uint16 walkOffCount() const { return _numWalkOffs; }
	const FurnitureData *furnitureData(int index) const;
	uint16 furnitureCount() const { return _numFurniture; }
	const ActorData *actorData(int index) const;
	uint16 actorCount() const { return _numActors; }
	const GraphicAnim *graphicAnim(int index) const;
	uint16 graphicAnimCount() const { return _numGraphicAnim; }

	uint16 numRooms() const { return _numRooms; }
	uint16 numNames() const { return _numNames; }
	uint16 numObjects() const { return _numObjects; }
	uint16 numDescriptions() const { return _numDescriptions; }
	uint16 numGraphics() const { return _numGraphics; }

	// Absolute object number from a number relative to the current room.
	uint16 findObjectGlobalNumber(uint16 roomObjNum) const { return roomObjNum + roomData(_currentRoom); }

	// ---- game state and texts ----
	int16 gameState(int index) const;
	void gameState(int index, int16 newValue);
	TalkSelected *talkSelected(int index);

	const char *roomName(uint16 roomNum) const;
	const char *objectName(uint16 objNum) const;
	const char *objectTextualDescription(uint16 objNum) const;
	const char *joeResponse(int i) const;
	const char *verbName(Verb v) const;
	const char *actorName(uint16 index) const;
	const char *actorAnim(uint16 index) const;
	const char *actorFile(uint16 index) const;
	uint16 numAAnim() const { return _aAnim.size() - 1; }
	uint16 numAName() const { return _aName.size() - 1; }
	uint16 numAFile() const { return _aFile.size() - 1; }

	int16 entryObj() const { return _entryObj; }
	void entryObj(int16 obj) { _entryObj = obj; }

	// ---- Joe ----
	uint16 joeFacing() const { return _joe.facing; }
	void joeFacing(uint16 dir) { _joe.facing = dir; }
	uint16 joeX() const { return _joe.x; }
	uint16 joeY() const { return _joe.y; }
	void joePos(uint16 x, uint16 y) { _joe.x = x; _joe.y = y; }
	JoeWalkMode joeWalk() const { return _joe.walk; }
	void joeWalk(JoeWalkMode walking);
	uint16 joeScale() const { return _joe.scale; }
	void joeScale(uint16 scale) { _joe.scale = scale; }
	uint16 joeCutFacing() const { return _joe.cutFacing; }
	void joeCutFacing(uint16 dir) { _joe.cutFacing = dir; }
	uint16 joePrevFacing() const { return _joe.prevFacing; }
	void joePrevFacing(uint16 dir) { _joe.prevFacing = dir; }

	uint8 puzzleAttemptCount() const { return _puzzleAttemptCount; }
	void puzzleAttemptCount(uint8 count) { _puzzleAttemptCount = count; }

	const WalkOffData *walkOffPointForObject(int16 obj) const;
	uint16 objectForPerson(uint16 bobNum) const;

	// ---- room display and change ----
	void start();
	void update();
	void changeRoom();
	void displayRoom(uint16 room, int mode, uint16 joeScale, int comPanel, bool inCutaway);
	void eraseRoom();
	void setupRoom(const char *room, int comPanel, bool inCutaway);
	void handleSpecialArea(Direction facing, uint16 areaNum, uint16 walkDataNum);
	void handleMapRoom();
	void sceneStart();
	void sceneStop();
	void sceneReset() { _scene = 0; }
	int scene() const { return _scene; }
	void setupRestoredGame();
	void executeSpecialMove(uint16 sm);
	void removeHotelItemsFromInventory();

	// ---- Joe and the persons ----
	void setupJoe();
	void loadJoeBanks(const char *animBank, const char *standBank);
	void setupJoeInRoom(bool autoPosition, uint16 scale);
	void joeFace();
	void joeGrab(int16 grabState);
	void joeUseCostumeD(bool showCut);
	void joeUseCostumeNormal(bool showCut);
	void joeUseCostumeU();
	uint16 findBob(uint16 obj) const;
	uint16 findFrame(uint16 obj) const;
	uint16 findPersonNumber(uint16 obj, uint16 room) const;
	const ActorData *findActor(uint16 noun, const char *name = nullptr) const;
	bool initPerson(uint16 noun, const char *actorName, bool loadBank, Person &pp);
	void joeSpeak(uint16 descNum, bool objectType = false);
	void makePersonSpeak(const char *sentence, Person *person, const char *voiceFilePrefix);
	void startDialogue(const char *dlgFile, int personInRoom, char *cutaway);
	void playCutaway(const char *cutFile, char *next = nullptr);

	// ---- inventory ----
	void inventorySetup();
	uint16 findInventoryItem(int invSlot) const;
	void inventoryRefresh();
	int16 previousInventoryItem(int16 first) const;
	int16 nextInventoryItem(int16 first) const;
	void removeDuplicateItems();
	uint16 numItemsInventory() const;
	void inventoryInsertItem(uint16 itemNum, bool refresh = true);
	void inventoryDeleteItem(uint16 itemNum, bool refresh = true);
	void inventoryScroll(uint16 count, bool up);
	void objectCopy(int srcIndex, int dstIndex);

	Credits *credits() const { return _credits; }
	// Takes over the credits; null stops them.
	void credits(Credits *credits);
	// Stops any credits and rolls the named credits file.
	void startCredits(const char *filename);
	// Removes the credits' texts (lines 0..199) and stops them.
	void stopCredits();
	Journal *journal() const { return _journal; }

	virtual void useJournal() = 0;

	// The save-game section (inventory, Joe, room, tables, game state, talk memory);
	// loading puts Joe's saved place into joe.x and joe.y for the room display.
	void saveState(byte *&ptr) const;
	void loadState(const SavedGame &game);

	enum {
		JOE_RESPONSE_MAX = 40,
		GAME_STATE_COUNT = Queen::GAME_STATE_COUNT
	};

protected:
	// Shows the room itself when it needs special code; true when it did.
	virtual bool changeToSpecialRoom() = 0;
	// Runs special move sm; false when there is none with that number.
	virtual bool handleSpecialMove(uint16 sm) = 0;

	void playIntro(bool demo);

	uint16 _currentRoom;
	uint16 _oldRoom;
	uint16 _newRoom;

	uint16 _numRooms;
	uint16 _numNames;
	uint16 _numObjects;
	uint16 _numDescriptions;
	uint16 _numItems;
	uint16 _numGraphics;
	uint16 _numWalkOffs;
	uint16 _numObjectDesc;
	uint16 _numFurniture;
	uint16 _numActors;
	uint16 _numGraphicAnim;

	ObjectData *_objectData;
	uint16 *_roomData;
	uint16 *_sfxName; // null in the demo
	ItemData *_itemData;
	GraphicData *_graphicData;
	WalkOffData *_walkOffData;
	ObjectDescData *_objectDescription;
	FurnitureData *_furnitureData;
	ActorData *_actorData;
	GraphicAnim *_graphicAnim;

	Common::Array<Common::String> _objDescription;
	Common::Array<Common::String> _objName;
	Common::Array<Common::String> _roomName;
	Common::Array<Common::String> _verbName;
	Common::Array<Common::String> _joeResponse;
	Common::Array<Common::String> _aAnim;
	Common::Array<Common::String> _aName;
	Common::Array<Common::String> _aFile;

	int16 _entryObj;

	struct {
		uint16 x, y;
		uint16 facing, cutFacing, prevFacing;
		JoeWalkMode walk;
		uint16 scale;
	} _joe;

	int16 _gameState[GAME_STATE_COUNT];
	TalkSelected _talkSelected[TALK_SELECTED_COUNT];
	int16 _inventoryItem[4];
	uint8 _puzzleAttemptCount;
	int _scene;

	Credits *_credits;
	Journal *_journal;
	QueenEngine *_vm;

private:
	Logic(const Logic &);
	Logic &operator=(const Logic &);
};

class LogicDemo : public Logic {
public:
	explicit LogicDemo(QueenEngine *vm) : Logic(vm) {}
	void useJournal() override;

protected:
	bool changeToSpecialRoom() override;
	bool handleSpecialMove(uint16 sm) override;
};

class LogicInterview : public Logic {
public:
	explicit LogicInterview(QueenEngine *vm) : Logic(vm) {}
	void useJournal() override;

protected:
	bool changeToSpecialRoom() override;
	bool handleSpecialMove(uint16 sm) override;
};

class LogicGame : public Logic {
public:
	explicit LogicGame(QueenEngine *vm) : Logic(vm) {}
	void useJournal() override;

	enum { SPECIAL_MOVE_COUNT = 40 };

protected:
	bool changeToSpecialRoom() override;
	bool handleSpecialMove(uint16 sm) override;

private:
	typedef void (LogicGame::*SpecialMoveProc)();
	static const SpecialMoveProc _specialMoves[SPECIAL_MOVE_COUNT];

	// One engine frame without player input.
	void frame();
	// The camera leaves its bob; the scroll moves to target by step a frame.
	void scrollTo(int target, int step);

	void smCostumeD();
	void smCostumeNormal();
	void smCostumeU();
	void smPalCostumeD();
	void smPalNormal();
	void smStartLoopingScene();
	void smStopLoopingScene();
	void smStartShakingScene();
	void smStopShakingScene();
	void smPersonGrows();
	void smPersonGrowsAgain();
	void smBobShrinks();
	void smEndGame();
	void smPanRightFollowBob1();
	void smCameraOnJoe();
	void smPanRightSlowly();
	void smPanLeft();
	void smSetGameState167();
	void smPanRight();
	void smLightsOff();
	void smLightsOn();
	void smAreaOn();
	void smPanToJoe();
	void smSetGameState85();
	void smPanLeftTo144();
	void smPanRightPushingBobs();
	void smFlyIn();
	void smFlyAway();
	void smGrowAndFade();
	void smWaitSceneIndex60();
	void smShake();
	void smPuzzleAttempt();
	void smRise();
	void smParallaxPan();
	void smFlash();
	void smPanRightThreeBobs();
	void smPanLeftPushingBob21();
};

} // End of namespace Queen

#endif
