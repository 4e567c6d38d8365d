// The engine class of version 6, base of versions 7 and 8 and of the HE games.
#ifndef SCUMM_SCUMM_V6_H
#define SCUMM_SCUMM_V6_H

#include "scumm/scumm.h"

namespace Scumm {

class ScummEngine_v6 : public ScummEngine {
public:
	ScummEngine_v6(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	               int substResFileNameIndex);
	~ScummEngine_v6() override;

	void mapEngineVariables() override;
	void scummInit() override;
	void setupOpcodes() override;
	void executeOpcode(byte i) override;
	const char *getOpcodeDesc(byte i) override;
	// Past the 6-byte array header.
	const byte *getStringAddress(int i) override;
	void readArrayFromIndexFile(uint32 blockSize) override;
	void readMAXS(int blockSize) override;
	void drawDirtyScreenParts() override;

	// The blast objects and texts drawn over the picture for one frame.
	void drawBlastObjects();
	void removeBlastObjects();
	void drawBlastTexts();
	void removeBlastTexts();

	// One object image drawn over the scene for one frame.
	struct BlastObject {
		uint16 number;
		Common::Rect rect;
		int16 scaleX, scaleY; // 255: 100 %
		uint16 image;
		int16 mode;           // shadow mode when both scales are 255
	};
	enum { kBlastObjectQueueSize = 200 };
	BlastObject _blastObjectQueue[kBlastObjectQueueSize] = {};
	int32 _blastObjectQueuePos = 0;

	// A text drawn over the picture for one frame.
	struct BlastText {
		int16 xpos, ypos;
		uint8 color;
		uint8 charset;
		byte text[256]; // converted
		bool center;
		Common::Rect rect; // what the text covered when drawn
	};
	enum { kBlastTextQueueSize = 50 };
	BlastText _blastTextQueue[kBlastTextQueueSize] = {};
	int32 _blastTextQueuePos = 0;
	// Converts text into the next blast text; a full queue drops it with a warning.
	void enqueueText(const byte *text, int x, int y, byte color, byte charset, bool center);
	// The next blast text set up but for its text; null, with the warning, when the queue is full.
	BlastText *nextBlastText(int x, int y, byte color, byte charset, bool center);

	void clearDrawQueues() override;
	// Width and height 0: the object's own size.
	void enqueueObject(int object, int x, int y, int width, int height, int scaleX, int scaleY, int image, int mode);
	void drawBlastObject(BlastObject *eo);
	void removeBlastObject(BlastObject *eo);


	// ---- the stack machine ----
	typedef void (ScummEngine_v6::*OpcodeProcV6)();
	struct OpcodeEntryV6 {
		OpcodeProcV6 proc;
		const char *desc;
	};
	const OpcodeEntryV6 *_opcodesV6 = nullptr;

	// Pops a counted list (count on top) into list[0..capacity-1], the deepest item first;
	// the rest is 0. The count.
	int getStackList(int *list, int capacity);
	// The object and its room: one value from version 7 on (the room looked up), two before.
	void popObjectWithRoom(int *obj, int *room);

	// ---- script arrays ----
	enum ArrayTypeV6 {
		kArrayTypeBit = 1,
		kArrayTypeNibble = 2,
		kArrayTypeByte = 3,
		kArrayTypeString = 4,
		kArrayTypeInt = 5
	};
	// The 6-byte header of an array resource: dim1, type, dim2 as 16-bit little-endian
	// values, then dim1 x dim2 elements row after row.
	struct ArrayHeader {
		byte raw[6];
		uint16 dim1() const { return (uint16)(raw[0] | (raw[1] << 8)); }
		uint16 type() const { return (uint16)(raw[2] | (raw[3] << 8)); }
		uint16 dim2() const { return (uint16)(raw[4] | (raw[5] << 8)); }
		byte *data() { return raw + 6; }
		const byte *data() const { return raw + 6; }
	};
	// Makes an array of dim2 + 1 rows of dim1 + 1 elements and stores its id in arrayVar.
	ArrayHeader *defineArray(int arrayVar, int type, int dim2, int dim1);
	void nukeArray(int arrayVar);
	int findFreeArrayId();
	ArrayHeader *lookupArray(int arrayVar);
	virtual int readArray(int arrayVar, int idx, int base);
	virtual void writeArray(int arrayVar, int idx, int base, int value);
	void shuffleArray(int arrayVar, int start, int end);
	// A loaded save may hold array headers of a big-endian machine: each whose sizes fit
	// its resource only when swapped is swapped, once.
	void fixLoadedArrayHeaders();
	// Whether the array resource at block claims no more elements than the block holds.
	virtual bool arrayFitsItsBlock(const byte *block) const;
	void saveOrLoad(Serializer *s) override;

	// ---- handlers ----
	void o6_abs();
	void o6_actorFollowCamera();
	void o6_actorOps();
	void o6_add();
	void o6_animateActor();
	void o6_arrayOps();
	void o6_band();
	void o6_beginOverride();
	void o6_bor();
	void o6_breakHere();
	void o6_byteArrayDec();
	void o6_byteArrayInc();
	void o6_byteArrayIndexedRead();
	void o6_byteArrayIndexedWrite();
	void o6_byteArrayRead();
	void o6_byteArrayWrite();
	void o6_byteVarDec();
	void o6_byteVarInc();
	void o6_createBoxMatrix();
	void o6_cursorCommand();
	void o6_cutscene();
	void o6_delay();
	void o6_delayFrames();
	void o6_delayMinutes();
	void o6_delaySeconds();
	void o6_dim2dimArray();
	void o6_dimArray();
	void o6_distObjectObject();
	void o6_distObjectPt();
	void o6_distPtPt();
	void o6_div();
	void o6_doSentence();
	void o6_drawBlastObject();
	void o6_drawBox();
	void o6_drawObject();
	void o6_drawObjectAt();
	void o6_dummy();
	void o6_dup();
	void o6_endCutscene();
	void o6_endOverride();
	void o6_eq();
	void o6_faceActor();
	void o6_findAllObjects();
	void o6_findInventory();
	void o6_findObject();
	void o6_freezeUnfreeze();
	void o6_ge();
	void o6_getActorAnimCounter1();
	void o6_getActorCostume();
	void o6_getActorElevation();
	void o6_getActorFromXY();
	void o6_getActorLayer();
	void o6_getActorMoving();
	void o6_getActorRoom();
	void o6_getActorScaleX();
	void o6_getActorWalkBox();
	void o6_getActorWidth();
	void o6_getAnimateVariable();
	void o6_getDateTime();
	void o6_getInventoryCount();
	void o6_getObjectNewDir();
	void o6_getObjectOldDir();
	void o6_getObjectX();
	void o6_getObjectY();
	void o6_getOwner();
	void o6_getPixel();
	void o6_getRandomNumber();
	void o6_getRandomNumberRange();
	void o6_getState();
	void o6_getVerbEntrypoint();
	void o6_getVerbFromXY();
	void o6_gt();
	void o6_if();
	void o6_ifClassOfIs();
	void o6_ifNot();
	void o6_invalid();
	void o6_isActorInBox();
	void o6_isAnyOf();
	void o6_isRoomScriptRunning();
	void o6_isScriptRunning();
	void o6_isSoundRunning();
	void o6_jump();
	void o6_jumpToScript();
	void o6_kernelGetFunctions();
	void o6_kernelSetFunctions();
	void o6_land();
	void o6_le();
	void o6_loadRoom();
	void o6_loadRoomWithEgo();
	void o6_lor();
	void o6_lt();
	void o6_mul();
	void o6_neq();
	void o6_not();
	void o6_panCameraTo();
	void o6_pickOneOf();
	void o6_pickOneOfDefault();
	void o6_pickVarRandom();
	void o6_pickupObject();
	void o6_pop();
	void o6_printActor();
	void o6_printDebug();
	void o6_printEgo();
	void o6_printLine();
	void o6_printSystem();
	void o6_printText();
	void o6_pseudoRoom();
	void o6_pushByte();
	void o6_pushByteVar();
	void o6_pushWord();
	void o6_pushWordVar();
	void o6_putActorAtObject();
	void o6_putActorAtXY();
	void o6_resourceRoutines();
	void o6_roomOps();
	// Room sub-operations that versions 6 to 8 share, their operands from the stack.
	void roomOpPaletteColor();
	void roomOpDarken(bool oneScale);
	void roomOpScreenEffects();
	void roomOpPalManipulate();
	void o6_saveRestoreVerbs();
	void o6_setBlastObjectWindow();
	void o6_setBoxFlags();
	void o6_setBoxSet();
	void o6_setCameraAt();
	void o6_setClass();
	void o6_setObjectName();
	void o6_setOwner();
	void o6_setState();
	void o6_shuffle();
	void o6_soundKludge();
	void o6_stampObject();
	void o6_startMusic();
	void o6_startObject();
	void o6_startObjectQuick();
	void o6_startScript();
	void o6_startScriptQuick();
	void o6_startScriptQuick2();
	void o6_startSound();
	void o6_stopMusic();
	void o6_stopObjectCode();
	void o6_stopObjectScript();
	void o6_stopScript();
	void o6_stopSentence();
	void o6_stopSound();
	void o6_stopTalking();
	void o6_sub();
	void o6_systemOps();
	void o6_talkActor();
	void o6_talkEgo();
	void o6_verbOps();
	void o6_wait();
	void o6_walkActorTo();
	void o6_walkActorToObj();
	void o6_wordArrayDec();
	void o6_wordArrayInc();
	void o6_wordArrayIndexedRead();
	void o6_wordArrayIndexedWrite();
	void o6_wordArrayRead();
	void o6_wordArrayWrite();
	void o6_wordVarDec();
	void o6_wordVarInc();
	void o6_writeByteVar();
	void o6_writeWordVar();

	// One sub-operation of o6_actorOps (by its version 6 code) on the actor; false for a code
	// it does not know.
	bool actorOp(Actor *a, int sub);
	// One sub-operation of o6_verbOps (version 6 code) on the current verb; false likewise.
	// So too those of o6_cursorCommand, of o6_arrayOps on the array, and the text sub-operation
	// b of the print opcodes on text slot m.
	bool verbOp(int sub);
	bool cursorOp(int sub);
	bool arrayOp(int sub, int array);
	bool textOp(int m, int n, int b);
	// The text-slot sub-operation of the print opcodes: slot m; n: 0xFE also pops the actor.
	virtual void decodeParseString(int m, int n);
	// The current verb and actor of the multi-purpose opcodes.
	int32 _curVerb = 0, _curVerbSlot = 0;
	byte _curActor = 0;
	// The SMUSH frame rate of version 7 videos, 0 until set.
	int32 _smushFrameRate = 0;
	bool _insaneRunning = false;
	// Whether the key, a game key code, is held: 1 or 0.
	int getKeyState(int key);
	// Whether a video name names one file of the game folder: no folders, no way out of it.
	static bool isGameFolderFileName(const char *name);
	// Day of the Tentacle's request for the nested Maniac Mansion, which is not started.
	void startManiac();

	SCUMM_V6_ENGINE_VARIABLES(SCUMM_DECLARE_ENGINE_VARIABLE)
};

} // End of namespace Scumm

#endif
