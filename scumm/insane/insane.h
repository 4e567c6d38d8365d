// Full Throttle's action sequences: the road, the fights and their videos, steered frame by
// frame from inside the SMUSH player.
#ifndef SCUMM_INSANE_INSANE_H
#define SCUMM_INSANE_INSANE_H

#include "common/types.h"

namespace Scumm {

class Chunk;
class NutRenderer;
class ScummEngine;
class SmushPlayer;

// Enemy ids: rows of _enemies.
enum {
	EN_ROTT1 = 0,
	EN_ROTT2 = 1,
	EN_ROTT3 = 2,
	EN_VULTF1 = 3,
	EN_VULTM1 = 4,
	EN_VULTF2 = 5,
	EN_VULTM2 = 6,
	EN_CAVE = 7,
	EN_BOSS = 8,
	EN_TORQUE = 9 // handler number of the player's controls
};

class Insane {
public:
	enum {
		kEnemies = 9,
		kBranches = 21,
		kProps = 139,
		kPropSequences = 58,
		kFlagBits = 128,
		kListSize = 101,
		kWeapons = 8,
		kActs = 4,
		kRoadFrames = 1300
	};
	static const uint32 kTagSKIP = 0x534B4950, kTagIACT = 0x49414354;

	struct EnemyRecord {
		int32 handler;       // number given to enemyHandler
		int32 initializer;   // number given to enemyInitializer, -1 none
		int16 timesMet;
		int32 maxDamage;
		int32 unavailable;   // nonzero: out of the game
		int32 weapon;        // 0..7
		int32 sound;         // parameter index of its engine sound
		char sanFile[20];    // video of its defeat
		int32 act2Costume, act1Costume, act0Costume; // parameter indices, 0 none
		int16 extraCostume;
		int32 maxFrame;
		int32 appearAnim;
	};

	struct ActRecord {
		int32 actor;  // SCUMM actor number
		uint8 state;
		int32 room;   // nonzero: placed in the scene
		int32 animLean;
		int32 lean;
		int32 frame;  // frames since the last costume or animation change
	};

	struct FighterRecord {
		int32 damage;
		int32 maxDamage;
		int32 phase;
		int32 frame;
		int32 lean;
		int32 steer;
		int32 speed;
		int32 x;
		int32 y;
		int32 yOffset;
		int32 xOffset;
		int16 weaponKind;
		int16 prevWeaponKind;
		int16 facingWanted;
		int16 facing;
		bool lost;
		bool swinging;
		bool blocking;
		bool unused; // only ever cleared
		bool held;   // stands still while a prop sequence plays
		int32 propStep;
		int32 inPropScene;
		int32 propSound; // parameter index of the prop sound that plays, 0 none
		int32 weapon;    // -1 none
		bool inventory[kWeapons];
		int32 chance;
		int32 handler;   // -1 none
		ActRecord act[kActs];
	};

	struct BranchRecord {
		int32 scene;              // 0: the row is not defined
		byte *Insane::*flu;       // the frame-offset buffer member
		const char *sanFile;
		int32 startFrame;
		int32 numFrames;
	};

	struct PropRecord {
		int32 fighter;   // 0 the player, 1 the enemy, -1 none
		int32 sound;     // parameter index
		int32 textId;
		uint8 r, g, b;
		int32 counter;
		int32 maxCounter;
		int32 next;      // next step, 0 at the last
	};

	explicit Insane(ScummEngine *vm);
	~Insane();

	// ---- entry points (engine and SMUSH player) ----

	void setSmushParams(int32 speed);
	// Runs one sequence to its end; arrayId is the SCUMM array of its parameters and results.
	void runScene(int32 arrayId);
	void escapeKeyHandler();
	void beforeFrame();
	// dst the player's frame buffer, maxFrame the video's frame count less one.
	void afterFrame(byte *dst, int32 codecParam, int32 curFrame, int32 maxFrame);
	void handleSkipChunk(Chunk &chunk);
	void dispatchIACT(byte *dst, int32 codecParam, int32 setupsan1, int32 setupsan2, Chunk &b, int32 size,
	                  int32 flags);
	// The 128 flags; a number outside 0..127 reads clear and is not stored (with a warning).
	bool isBitSet(int n);
	void setBit(int n);
	void clearBit(int n);

	// ---- controller and scene flow ----

	int32 readParam(int32 i);
	void writeParam(int32 i, int32 v);
	void queueSceneSwitch(int32 scene, byte *flu, const char *sanFile, int32 flags, int32 extra, int32 startFrame,
	                      int32 numFrames);
	// Queues row r of _branchTable; rows that are not defined queue nothing.
	void queueBranch(int32 r);
	int32 smush_setupSanWithFlu(const char *sanFile, int32 flags, int32 step1, int32 step2, int32 extra, byte *flu,
	                            int32 startFrame);
	void smush_setupFromStart(const char *sanFile, int32 flags, int32 step1, int32 step2, int32 extra);
	void smush_setupSanFile(const char *sanFile, int32 offset, int32 startFrame);
	void smush_rewindCurrentSan(int32 flags, int32 step1, int32 step2);
	// The byte offset of frame startFrame in a ".flu" buffer; fatal, naming the file, when the
	// table does not reach it.
	int32 fluFrameOffset(const byte *flu, int32 startFrame);
	void playSan(const char *sanFile, byte *flu, int32 startFrame);
	int32 initScene(int32 scene);
	void stopSceneSounds(int32 scene);
	void endPropState();
	void shutCurrentScene();
	void finishVideo();
	void smush_warpPointer(int32 x, int32 y, int32 buttons);
	void parkActors();
	void readScriptParams();
	void writeScriptParams();
	void resetPlayer();
	void resetPlayerCostumes();
	// The player's costumes and layers for a fight, and its fight stance.
	void dressPlayer();
	void readyPlayer();
	void placePlayer(int32 costumeParam);
	int32 readPointerInput();
	int32 readKeyboardInput();
	int32 enemyHandler(int32 n, int32 actor1, int32 actor2, int32 chance);
	int32 enemyInitializer(int32 n, int32 actor1, int32 actor2, int32 chance);
	bool isPcDemo() const;
	bool isDemo() const;

	// ---- scene data, costumes and frame procedures ----

	// Reads the whole file into *buffer (owned by this object); a missing file warns and
	// gives an empty buffer, whose first use then fails naming the file. size gets the byte
	// count.
	void loadDataFile(const char *name, byte **buffer, uint32 *size = nullptr);
	// Fatal when parameter p names a resource number outside the game's table.
	void checkResource(int type, int32 p, int32 res);
	int32 smlayer_requestCostume(int32 p, int32 phase);
	int32 smlayer_requestSound(int32 p, int32 flag, int32 phase);
	bool loadSceneData(int32 scene, int32 flag, int32 phase);
	void setSceneCostumes(int32 scene);
	void setEnemyCostumes();
	void smlayer_setActorCostume(int32 fighter, int32 act, int32 costume);
	void smlayer_putActor(int32 fighter, int32 act, int32 x, int32 y, int32 room);
	void smlayer_setActorLayer(int32 fighter, int32 act, int32 layer);
	void smlayer_setActorFacing(int32 fighter, int32 act, int32 frame, int32 direction);
	bool smlayer_actorNeedRedraw(int32 fighter, int32 act);
	void smlayer_setPlayerFrame(int32 fighter, int32 anim);
	void smlayer_setEnemyFrame(int32 fighter, int32 anim);
	bool startParamSound(int32 p, int32 priority);
	// Starts sound p while near holds unless it plays, else stops it.
	void soundWhileNear(int32 p, bool near);
	bool smlayer_playSfx(int32 p);
	bool smlayer_playVoice(int32 p);
	void smlayer_stopSound(int32 p);
	bool smlayer_soundPlaying(int32 p);
	void smlayer_setSoundPan(int32 p, int32 pan);
	void smlayer_setSoundPriority(int32 p, int32 priority);
	// Palettes are the first 768 bytes of a ".rip" buffer.
	void smlayer_setPalette(byte *palette, int32 ignored = 0);
	void smlayer_drawSprite(byte *dst, int32 codecParam, int32 x, int32 y, int32 ignored, NutRenderer *font,
	                        int32 sprite);
	void smlayer_showStatusMsg(int32 ignored0, byte *dst, int32 codecParam, int32 x, int32 y, int32 ignored1,
	                           int32 ignored2, int32 flags, const char *format, const char *text);
	const char *handleTrsTag(int32 id);
	void prepareScenePropScene(int32 n, bool holdPlayer, bool holdEnemy);
	void stepPropScene(byte *dst, int32 codecParam, int32 curFrame);
	int32 weaponMaxRange(int32 fighter);
	int32 weaponMinRange(int32 fighter);
	int32 weaponDamage(int32 fighter);
	int32 leanToShift(int32 l);
	int32 hittableState(int32 state);
	int32 switchAllowedState(int32 state);
	int32 strikeAllowedState(int32 state);
	void sceneRoad(byte *dst, int32 codecParam, int32 curFrame, int32 maxFrame);
	void sceneTurnOff(byte *dst, int32 codecParam, int32 curFrame, int32 maxFrame);
	void sceneFight(byte *dst, int32 codecParam, int32 curFrame, int32 maxFrame);
	void sceneVista(byte *dst, int32 codecParam, int32 curFrame, int32 maxFrame);
	void sceneRanch(byte *dst, int32 codecParam, int32 curFrame, int32 maxFrame);
	void sceneBackToMine(byte *dst, int32 codecParam, int32 curFrame, int32 maxFrame);
	void scenePlayerBeaten(byte *dst, int32 codecParam, int32 curFrame, int32 maxFrame);
	void scenePlayerThrown(byte *dst, int32 codecParam, int32 curFrame, int32 maxFrame);
	void sceneEnemyBeaten(byte *dst, int32 codecParam, int32 curFrame, int32 maxFrame);
	void scenePickUp(byte *dst, int32 codecParam, int32 curFrame, int32 maxFrame);
	void sceneApproach(byte *dst, int32 codecParam, int32 curFrame, int32 maxFrame);
	void sceneDustCrash(byte *dst, int32 codecParam, int32 curFrame, int32 maxFrame);
	void scenePassing(byte *dst, int32 codecParam, int32 curFrame, int32 maxFrame);
	void sceneGoggles(byte *dst, int32 codecParam, int32 curFrame, int32 maxFrame);
	void sceneGogglesSwitch(byte *dst, int32 codecParam, int32 curFrame, int32 maxFrame);
	void sceneFinalFight(byte *dst, int32 codecParam, int32 curFrame, int32 maxFrame);
	// The end of the second vista road and of the ranch road (also their escape key).
	void leaveVistaRoad();
	void leaveRanchRoad();
	// The dust-crash file scene 4 leads to, by parameters 6 and 4.
	const char *dustCrashFile();

	// ---- IACT records ----

	void iactMineRoad(byte *dst, int32 codecParam, Chunk &b);
	void iactFight(byte *dst, int32 codecParam, Chunk &b);
	void iactRoadExits(byte *dst, int32 codecParam, Chunk &b, bool ranch);
	void iactGoggles(byte *dst, int32 codecParam, Chunk &b);
	void iactGogglesText(byte *dst, int32 codecParam, int32 textId);
	void branchOffer(int32 tag);

	// ---- fighters, weapons and enemies (insane_ben.cpp, insane_weapons.cpp, insane_enemy.cpp) ----

	void updatePlayer(bool active);
	void updateEnemy(bool active);
	int32 playerHandler(int32 actor1, int32 actor2, int32 chance);
	int32 playerMove();
	int32 enemyMove();
	int32 roadSteer(bool move);
	void roadControls(int32 buttons);
	void roadLeanPose();
	void playerLean(int32 buttons);
	void enemyLean(int32 buttons);
	void playerButtons(int32 buttons);
	void enemyButtons(int32 buttons);
	void switchPlayerWeapon();
	void switchEnemyWeapon();
	void playerWeaponPose();
	void enemyWeaponPose();
	void playerTalk();
	void enemyTalk();
	void playerLeanPose();
	void enemyLeanPose();

	int32 playerBlow(int32 apply, int32 allowParry);
	int32 enemyBlow(int32 apply, int32 allowParry);
	bool playerThreatens();
	bool enemyThreatens();
	void enemyPain();
	void playerPain();
	void playerWeaponAction(int32 buttons);
	void enemyWeaponAction(int32 buttons);

	// Handler and initializer of enemy kind 0..8.
	int32 enemy0handler(int32 actor1, int32 actor2, int32 chance);
	int32 enemy1handler(int32 actor1, int32 actor2, int32 chance);
	int32 enemy2handler(int32 actor1, int32 actor2, int32 chance);
	int32 enemy3handler(int32 actor1, int32 actor2, int32 chance);
	int32 enemy4handler(int32 actor1, int32 actor2, int32 chance);
	int32 enemy5handler(int32 actor1, int32 actor2, int32 chance);
	int32 enemy6handler(int32 actor1, int32 actor2, int32 chance);
	int32 enemy7handler(int32 actor1, int32 actor2, int32 chance);
	int32 enemy8handler(int32 actor1, int32 actor2, int32 chance);
	int32 enemy0initializer(int32 actor1, int32 actor2, int32 chance);
	int32 enemy1initializer(int32 actor1, int32 actor2, int32 chance);
	int32 enemy2initializer(int32 actor1, int32 actor2, int32 chance);
	int32 enemy3initializer(int32 actor1, int32 actor2, int32 chance);
	int32 enemy4initializer(int32 actor1, int32 actor2, int32 chance);
	int32 enemy5initializer(int32 actor1, int32 actor2, int32 chance);
	int32 enemy6initializer(int32 actor1, int32 actor2, int32 chance);
	int32 enemy7initializer(int32 actor1, int32 actor2, int32 chance);
	int32 enemy8initializer(int32 actor1, int32 actor2, int32 chance);
	void chooseEnemy();
	void removeEnemyFromMetList(int32 en);
	void removeUnavailableEnemies();
	bool scenePropSoundsReady(int32 prop);

	// Helpers of the fighter, weapon and enemy code.
	int32 bumpSound() const;
	int32 fighterButtons(int32 fighter);
	bool validEnemy() const;
	void takeTurnOff(int32 scene, const char *sanFile);
	void leanStep(int32 fighter);
	bool nextHeldWeapon(int32 fighter);
	void weaponPose(int32 fighter);
	PropRecord *propLine(int32 fighter);
	void talk(int32 fighter);
	void leanPose(int32 fighter);
	bool enemyInPlayerReach();
	bool playerInEnemyReach();
	void blowSounds(int32 fighter, int32 hitSfx, int32 parrySfx);
	void demoBlowSounds(int32 fighter, int32 demoHitSfx, int32 hitSfx, int32 parrySfx, bool demoParrySound);
	bool caveStrike();
	void crashVideo(bool firstTime);
	void playerGrab();
	void enemyDefeatVideo();
	void enemyCaveDefeat(int32 f);
	bool sharedWeaponStep(int32 fighter);
	void weaponReadyStance(int32 fighter);
	void weaponRecovery(int32 fighter, int32 facing);
	void weaponChangeStep(int32 fighter);
	int32 rnd(int32 max);
	int32 steerTowards(int32 actor1, int32 actor2) const;
	int32 fighterDistance(int32 actor1, int32 actor2) const;
	void steerFromEdges(FighterRecord &f, int32 leftEdge, bool nearRight);
	bool cheatKeyHeld();
	void cheat(int32 kind);
	void taunt(int32 kind, int32 flag, int32 prop);
	void taunts(int32 kind, int32 actor1, int32 actor2);
	int32 rangeFighter(int32 kind, int32 actor1, int32 actor2, int32 probability);
	int32 initEnemyKind(int32 kind);
	bool inMetList(int32 enemy) const;
	void appendMetEnemy(int32 enemy);

	// ---- state ----

	ScummEngine *_vm;
	SmushPlayer *_smushPlayer;
	int32 _frameRate;
	bool _running;
	int32 _paramArray;
	int32 _costumeListRead, _costumeListWrite;
	int32 _costumeList[kListSize];
	int32 _soundListRead, _soundListWrite;
	int32 _soundList[kListSize];
	uint8 _currentScene;
	uint8 _nextScene;
	uint8 _previousScene;
	int32 _currentEnemy;
	int32 _propScene;
	int32 _propStep;
	const char *_propText;
	int16 _costumesPending;
	int16 _sceneDataLoading;
	int16 _scenePaused;
	bool _switchQueued;
	int32 _soundListWrapped;
	int32 _frameKey;
	bool _cheatUsed;
	bool _skidding;
	int32 _keyDirX, _keyDirY;
	int32 _keySpeedX, _keySpeedY;
	int32 _keyRestX, _keyRestY;
	int32 _fightOnly;
	bool _playerWeaponSwitchLatched, _playerAttackLatched;
	int32 _playerInControl;
	bool _enemyAttackLatched, _enemyWeaponSwitchLatched;
	int32 _enemyCounters[9][9];
	int32 _parkRoom;
	int32 _sceneRoom;
	byte *_roadrashRip, *_roadrsh2Rip, *_roadrsh3Rip, *_goglpaltRip;
	byte *_tovista1Flu, *_tovista2Flu, *_toranchFlu, *_minedrivFlu, *_minefiteFlu;
	NutRenderer *_bencutFont, *_bensgoggFont, *_iconsFont, *_icons2Font;
	bool _sanSetUp;
	bool _loadingPicture;
	int32 _fightFrame, _roadFrame;
	int32 _frameCounter;
	int32 _branchOffer;
	int32 _branch;
	int16 _enemyTauntFlags[10][10];
	uint8 _flagBits[kFlagBits];
	int16 _roadChoice;
	int16 _code326, _code322, _code328, _code325, _code323;
	bool _branchSeen, _exitSeenA, _exitSeenB, _gogglesCue, _exitSeenC, _objectSeen, _mineCue;
	int32 _approachAnim;
	int32 _code327, _code324;
	bool _loadingFrame;
	int32 _fearCount, _pushCount;
	int32 _metEnemiesListTail;
	int32 _metEnemiesList[12];
	EnemyRecord _enemies[kEnemies];
	BranchRecord _branchTable[kBranches];
	PropRecord _propTable[kProps];
	FighterRecord _fighters[2];

	// The data files as read: sizes bound every lookup, names go into messages.
	struct DataFile {
		const char *name;
		byte *Insane::*buffer;
		uint32 size;
	};
	enum { kDataFiles = 9 };
	DataFile _dataFiles[kDataFiles];
	// The last SAN set-up, for the log and the tests: flags, steps and frame.
	int32 _setupFlags, _setupStep1, _setupStep2, _setupFrame;
	// Fonts by file name, for messages.
	const char *fontName(const NutRenderer *font) const;

	// The size of a data buffer (0 when missing) and its file name.
	uint32 dataSize(const byte *buffer) const;
	const char *dataName(const byte *buffer) const;

	// The header row of each prop sequence.
	static const int32 kPropHeaders[kPropSequences];

	void initEnemies();
	void initFighters();
	void initBranches();
	void initProps();
	void frameSoundWork(int32 scene);
	void engineSounds();
	void keepSound(int32 p, bool raisePriority);
	void panSound(int32 p, int32 fighter);
	NutRenderer *loadFontFile(const char *name);

private:
	Insane(const Insane &);
	Insane &operator=(const Insane &);
};

} // End of namespace Scumm

#endif
