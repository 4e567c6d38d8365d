// The engine classes of versions 1 and 2 and of the C64 edition of Maniac Mansion.
#ifndef SCUMM_SCUMM_V2_H
#define SCUMM_SCUMM_V2_H

#include "scumm/scumm_v5.h"

namespace Scumm {

class ScummEngine_v2 : public ScummEngine_v3old {
public:
	ScummEngine_v2(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	               int substResFileNameIndex);
	~ScummEngine_v2() override;

	void initEngineVariables() override;
	void scummInit() override;
	void setupOpcodes() override;
	void executeOpcode(byte i) override;
	const char *getOpcodeDesc(byte i) override;
	void readIndexFile() override;
	void readGlobalObjects() override;
	void loadCharset(int no) override;

	// The boxes of the inventory, arrows and sentence line, by platform.
	void initV2MouseOver();
	void initNESMouseOver();

	int32 _inventoryOffset = 0; // first inventory item shown

	// The inventory name boxes 0-3, the arrows 4 and 5, the sentence line 6; y from the
	// verb band's top line.
	struct MouseOverBox {
		Common::Rect rect;
		uint8 color;
		uint8 hicolor;
	};
	MouseOverBox _mouseOverBoxesV2[7] = {};
	int8 _mouseOverBoxV2 = -1; // the highlighted box
	void handleMouseOver(bool updateInventory) override;
	void redrawV2Inventory();
	void checkV2Inventory(int x, int y);
	void checkV2MouseOver(Common::Point pos);

	// ---- the script machine of versions 1 and 2 ----

	typedef void (ScummEngine_v2::*OpcodeProcV2)();
	struct OpcodeEntryV2 {
		OpcodeProcV2 proc;
		const char *desc;
	};

	void runInventoryScript(int i) override;
	// The result variable: one byte.
	void getResultPos() override;
	// Variables 14 to 16 name the variable whose number they hold.
	int readVar(uint var) override;
	void writeVar(uint var, int value) override;
	// The inline text of a print opcode: bytes up to a 0, control codes below 8.
	void decodeParseString() override;
	// A variable operand: one byte.
	int getVar() override;
	// The object-state family: the object operand, then the bits tested or changed.
	virtual void testObjectStateBits(int mask);
	virtual void testObjectStateBitsClear(int mask);
	virtual void setObjectStateBits(int mask);
	virtual void clearObjectStateBits(int mask);
	// Their work once the object is known: the jump skipped when (state & mask) is non-zero
	// exactly when set holds; the bits set or cleared.
	void testStateOf(int obj, int mask, bool set);
	void changeStateOf(int obj, int mask, bool set);
	// An indirect result: the result variable is the value of the variable whose number follows.
	void fetchIndirectResultVar();
	// A 16-bit jump offset follows: skipped when skip holds, else taken. Always two bytes,
	// whatever width the class gives its other words.
	void jumpUnless(bool skip);
	// Byte offset of an object's code block; fatal when the block is absent or shorter.
	byte objectCodeByte(int object, int offset, const char *where);
	// Global variable var, checked with the read or write message.
	int32 &checkedGlobal(int var, bool write);

	// The interface: sentence line 0x20, inventory 0x40, verbs 0x80; freeze 0x01 (with 0x08
	// freezing), cursor 0x02 (0x10 shows it), interface 0x04.
	void applyUserState(byte state);
	void clearSentenceVars();
	// Stops the sentence queue and the sentence script.
	void dropSentences();
	// The sentence line drawn last, as handed to the text drawing.
	byte _sentenceLine[260] = {};

	// ---- variables and arithmetic ----
	void o2_assignVarByte();
	void o2_assignVarWordIndirect();
	void o2_add();
	void o2_subtract();
	void o2_addIndirect();
	void o2_subIndirect();
	void o2_setBitVar();
	void o2_getBitVar();
	void o2_isGreater();
	void o2_isGreaterEqual();
	void o2_isLess();
	void o2_isLessEqual();

	// ---- objects ----
	void o2_ifState08();
	void o2_ifNotState08();
	void o2_ifState04();
	void o2_ifNotState04();
	void o2_ifState02();
	void o2_ifNotState02();
	void o2_ifState01();
	void o2_ifNotState01();
	void o2_setState08();
	void o2_clearState08();
	void o2_setState04();
	void o2_clearState04();
	void o2_setState02();
	void o2_clearState02();
	void o2_setState01();
	void o2_clearState01();
	void o2_ifClassOfIs();
	void o2_setObjPreposition();
	void o2_getObjPreposition();
	void o2_drawObject();
	void o2_setOwnerOf();
	void o2_findObject();
	void o2_pickupObject();

	// ---- actors ----
	void o2_putActor();
	void o2_walkActorTo();
	void o2_walkActorToObject();
	void o2_putActorAtObject();
	void o2_getActorElevation();
	void o2_setActorElevation();
	void o2_animateActor();
	void o2_getActorX();
	void o2_getActorY();
	void o2_actorFromPos();
	void o2_getActorWalkBox();
	void o2_actorOps();
	void o2_waitForActor();
	void o2_loadRoomWithEgo();

	// ---- scripts and timing ----
	void o2_startScript();
	void o2_stopScript();
	void o2_chainScript();
	void o2_delay();
	void o2_waitForMessage();
	void o2_restart();
	void o2_dummy();

	// ---- resources, rooms, lights, camera ----
	void o2_resourceRoutines();
	void o2_roomOps();
	void o2_lights();
	void o2_setBoxFlags();
	void o2_setCameraAt();
	void o2_panCameraTo();
	void o2_switchCostumeSet();

	// ---- sentences, verbs, interface ----
	void o2_doSentence();
	void o2_drawSentence();
	void o2_waitForSentence();
	void o2_verbOps();
	void o2_cursorCommand();
	void o2_cutscene();
	void o2_endCutscene();
	void o2_beginOverride();
};

class ScummEngine_c64 : public ScummEngine_v2 {
public:
	ScummEngine_c64(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	                int substResFileNameIndex);
	~ScummEngine_c64() override;

	void scummInit() override;
	void setupOpcodes() override;
	void executeOpcode(byte i) override;
	const char *getOpcodeDesc(byte i) override;

	// The C64 edition's fixed verbs.
	void initC64Verbs();

	// The C64 interface state, 0 at start.
	int32 _currentAction;
	int32 _currentMode;
	int32 _activeVerb = 0, _activeObject = 0;
	void checkExecVerbs() override;

	// ---- the C64 script machine: every operand one byte ----

	typedef void (ScummEngine_c64::*OpcodeProcC64)();
	struct OpcodeEntryC64 {
		OpcodeProcC64 proc;
		const char *desc;
	};

	// One byte.
	uint fetchScriptWord() override;
	int getVarOrDirectWord(byte mask) override;
	void decodeParseString() override;
	void testObjectStateBits(int mask) override;
	void testObjectStateBitsClear(int mask) override;
	void setObjectStateBits(int mask) override;
	void clearObjectStateBits(int mask) override;
	// With bit 0x40 in the opcode the active object, else one byte.
	int fetchObjectOperand();

	void o_isEqual();
	void o_isNotEqual();
	void o_isGreater();
	void o_isGreaterEqual();
	void o_isLess();
	void o_isLessEqual();
	void o_equalZero();
	void o_notEqualZero();
	void o_jumpRelative();
	void o_setState08();
	void o_clearState08();
	void o_stopCurrentScript();
	void o_beginOverride();
	void o_loadSound();
	void o_loadScript();
	void o_loadRoom();
	void o_lockSound();
	void o_unlockSound();
	void o_lockScript();
	void o_unlockScript();
	void o_lockRoom();
	void o_unlockRoom();
	void o_loadActor();
	void o_lockActor();
	void o_unlockActor();
	void o_animateActor();
	void o_getActorMoving();
	void o_putActorAtObject();
	void o_getClosestObjActor();
	void o_loadRoomWithEgo();
	void o_print_c64();
	void o_printEgo_c64();
	void o_cursorCommand();
	void o_lights();
	void o_setActorBitVar();
	void o_getActorBitVar();
	void o_doSentence();
	void o_unknown2();
	void o_unknown3();
	void o_badOpcode();
	void o_nop();
};

} // End of namespace Scumm

#endif
