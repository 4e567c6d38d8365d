// The engine classes of versions 3 to 5.
#ifndef SCUMM_SCUMM_V5_H
#define SCUMM_SCUMM_V5_H

#include "scumm/scumm.h"

namespace Scumm {

class ScummEngine_v5 : public ScummEngine {
public:
	ScummEngine_v5(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	               int substResFileNameIndex);
	~ScummEngine_v5() override;

	void initEngineVariables() override;
	void setupOpcodes() override;
	void executeOpcode(byte i) override;
	const char *getOpcodeDesc(byte i) override;
	void readMAXS(int blockSize) override;

	// The text-format sub-opcodes and the inline text of a print opcode.
	virtual void decodeParseString();

	typedef void (ScummEngine_v5::*OpcodeProcV5)();
	struct OpcodeEntryV5 {
		OpcodeProcV5 proc;
		const char *desc;
	};
	const OpcodeEntryV5 *_opcodesV5 = nullptr;

	// Operands: the opcode byte's bit (PARAM_1 0x80, PARAM_2 0x40, PARAM_3 0x20) tells a
	// variable from a literal.
	enum { PARAM_1 = 0x80, PARAM_2 = 0x40, PARAM_3 = 0x20 };
	virtual int getVar();
	virtual int getVarOrDirectByte(byte mask);
	virtual int getVarOrDirectWord(byte mask);
	// Up to 16 word operands until 0xFF into args (kWordListSize entries, the rest 0); the count.
	int fetchWordList(int *args);
	void jumpRelative(bool cond);

	// ---- flow, arithmetic, expressions ----
	void o5_jumpRelative();
	void o5_isEqual();
	void o5_isNotEqual();
	void o5_isGreater();
	void o5_isGreaterEqual();
	void o5_isLess();
	void o5_lessOrEqual();
	void o5_equalZero();
	void o5_notEqualZero();
	void o5_move();
	void o5_add();
	void o5_subtract();
	void o5_multiply();
	void o5_divide();
	void o5_and();
	void o5_or();
	void o5_increment();
	void o5_decrement();
	void o5_getRandomNr();
	void o5_setVarRange();
	void o5_expression();
	void o5_debug();

	// ---- script control ----
	void o5_startScript();
	void o5_chainScript();
	void o5_startObject();
	void o5_stopScript();
	void o5_stopObjectScript();
	void o5_stopObjectCode();
	void o5_isScriptRunning();
	void o5_breakHere();
	void o5_delay();
	void o5_delayVariable();
	void o5_freezeScripts();
	void o5_cutscene();
	void o5_endCutscene();
	void o5_beginOverride();
	void o5_wait();
	void o5_soundKludge();

	// ---- actors ----
	void o5_actorOps();
	void o5_putActor();
	void o5_putActorAtObject();
	void o5_putActorInRoom();
	void o5_walkActorTo();
	void o5_walkActorToObject();
	void o5_walkActorToActor();
	void o5_faceActor();
	void o5_animateActor();
	void o5_actorFollowCamera();
	void o5_getActorCostume();
	void o5_getActorElevation();
	void o5_getActorFacing();
	void o5_getActorMoving();
	void o5_getActorRoom();
	void o5_getActorScale();
	void o5_getActorWalkBox();
	void o5_getActorWidth();
	void o5_getActorX();
	void o5_getActorY();
	void o5_getAnimCounter();
	void o5_actorFromPos();
	void o5_getDist();
	void o5_getClosestObjActor();
	void o5_isActorInBox();

	// ---- objects, classes, inventory ----
	void o5_drawObject();
	void o5_setState();
	void o5_getObjectState();
	void o5_ifState();
	void o5_ifNotState();
	void o5_setClass();
	void o5_ifClassOfIs();
	void o5_getObjectOwner();
	void o5_setOwnerOf();
	void o5_pickupObject();
	void o5_pickupObjectOld();
	void o5_findInventory();
	void o5_getInventoryCount();
	void o5_findObject();
	void o5_setObjectName();
	void o5_getVerbEntrypoint();

	// ---- rooms, resources, camera, palettes, boxes ----
	void o5_loadRoom();
	void o5_loadRoomWithEgo();
	void o5_pseudoRoom();
	void o5_resourceRoutines();
	void o5_setCameraAt();
	void o5_panCameraTo();
	void o5_oldRoomEffect();
	void o5_lights();
	void o5_roomOps();
	void o5_matrixOps();
	void o5_drawBox();

	// ---- text and strings ----
	void o5_print();
	void o5_printEgo();
	void o5_stringOps();
	void o5_getStringWidth();

	// ---- sound, save and load, system ----
	void o5_startSound();
	void o5_startMusic();
	void o5_stopMusic();
	void o5_stopSound();
	void o5_isSoundRunning();
	void o5_saveLoadGame();
	void o5_saveLoadVars();
	void o5_systemOps();
	// Variable files: the operands are read and named, nothing is written or read.
	void saveVars();
	void loadVars();

	// ---- verbs, cursor, sentences ----
	void o5_verbOps();
	void o5_saveRestoreVerbs();
	void o5_cursorCommand();
	void o5_doSentence();
	// Built-in cursor index takes the image of a character of the current charset.
	void redefineBuiltinCursorFromChar(int index, int chr);
	void redefineBuiltinCursorHotspot(int index, int x, int y);

	// The built-in cursors: four 16-pixel bitmaps (bit 15 leftmost) and their hotspots;
	// _currentCursor picks one. Their colour cycles while the animation is on.
	uint16 _builtinCursorImages[4][17];
	byte _builtinCursorHotspots[8];
	void initBuiltinCursors();
	void animateCursor() override;
	void saveOrLoad(Serializer *s) override;
	// idx: the animation colour, 0 to 3.
	void showBuiltinCursor(int idx);
};

class ScummEngine_v4 : public ScummEngine_v5 {
public:
	ScummEngine_v4(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	               int substResFileNameIndex);
	~ScummEngine_v4() override;

	void readMAXS(int blockSize) override;
	void readGlobalObjects() override;
	void readIndexFile() override;
	void loadCharset(int no) override;
};

class ScummEngine_v3 : public ScummEngine_v4 {
public:
	ScummEngine_v3(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	               int substResFileNameIndex);
	~ScummEngine_v3() override;

	void readRoomOffsets() override;
	void loadCharset(int no) override;
};

class ScummEngine_v3old : public ScummEngine_v3 {
public:
	ScummEngine_v3old(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	                  int substResFileNameIndex);
	~ScummEngine_v3old() override;

	void readResTypeList(int id, uint32 tag, const char *name) override;
	void readIndexFile() override;
	void initRoomSubBlocks() override;
	void resetRoomSubBlocks() override;
};

} // End of namespace Scumm

#endif
