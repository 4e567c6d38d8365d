// The script machine's state: slots, nesting, sentences and cut-scenes.
#ifndef SCUMM_SCRIPT_H
#define SCUMM_SCRIPT_H

#include "common/types.h"

namespace Scumm {

enum {
	NUM_SCRIPT_SLOT = 80,
	NUM_LOCALVARS = 26,
	NUM_SCRIPT_ARGS = 25,    // arguments a start copies into the locals
	kMaxScriptNesting = 16,  // nest records kept (and saved)
	kMaxNestedScripts = 15,  // of which a run may use this many
	kMaxCutsceneNum = 5,
	NUM_SENTENCE = 6,
	kScriptStackSize = 150,
	kWordListSize = 16
};

// Where a slot's code lives.
enum ScriptKind {
	WIO_INVENTORY = 0, // object code of an object in the inventory
	WIO_ROOM = 1,      // object code of an object in the room, and the room's entry and exit code
	WIO_GLOBAL = 2,    // a global script
	WIO_LOCAL = 3,     // a local script of the room
	WIO_FLOBJECT = 4,  // object code of a floating object
	kWhereInventory = WIO_INVENTORY,
	kWhereRoom = WIO_ROOM,
	kWhereGlobal = WIO_GLOBAL,
	kWhereLocal = WIO_LOCAL,
	kWhereFlObject = WIO_FLOBJECT
};

enum ScriptStatus {
	ssDead = 0,
	ssPaused = 1,
	ssRunning = 2,
	kScriptDead = ssDead,
	kScriptPaused = ssPaused,
	kScriptRunning = ssRunning,
	kScriptFrozen = 0x80 // on top of the status
};

struct ScriptSlot {
	uint32 codeOffset;  // next opcode, from the code base; saved when the script stops executing
	int32 delay;
	uint16 number;      // script number, or the object's number for object code; 0 dead
	uint16 delayFrameCount;
	bool freezeResistant, recursive;
	bool didExecute;    // ran an opcode in this pass of runAllScripts
	byte status;        // ScriptStatus, 0x80 frozen
	byte where;         // ScriptKind
	byte freezeCount;
	byte cutsceneOverride;
	byte cycle;
};

struct NestedScript {
	uint16 number;
	uint8 where;
	uint8 slot;
};

struct SentenceTab {
	byte verb;
	byte preposition;
	uint16 objectA;
	uint16 objectB;
	uint8 freezeCount;
};
typedef SentenceTab Sentence;

struct VirtualMachineState {
	uint32 cutScenePtr[kMaxCutsceneNum];   // override point per level, 0 none
	byte cutSceneScript[kMaxCutsceneNum];  // slot that set it
	int16 cutSceneData[kMaxCutsceneNum];
	int16 cutSceneScriptIndex;             // slot beginning a cut-scene, 0xFF none
	byte cutSceneStackPointer;
	ScriptSlot slot[NUM_SCRIPT_SLOT];
	int32 localvar[NUM_SCRIPT_SLOT][NUM_LOCALVARS];
	NestedScript nest[kMaxScriptNesting];
	byte numNestedScripts;
};

} // End of namespace Scumm

#endif
