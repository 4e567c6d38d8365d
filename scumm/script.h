// The script machine's state: slots, nesting, sentences and cut-scenes.
#ifndef SCUMM_SCRIPT_H
#define SCUMM_SCRIPT_H

#include "common/types.h"

namespace Scumm {

enum {
	NUM_SCRIPT_SLOT = 80,
	NUM_LOCALVARS = 26,
	kMaxScriptNesting = 16,
	kMaxCutsceneNum = 5,
	NUM_SENTENCE = 6
};

// Where a slot's code lives.
enum ScriptKind {
	WIO_INVENTORY = 0, // object code of an object in the inventory
	WIO_ROOM = 1,      // object code of an object in the room
	WIO_GLOBAL = 2,    // a global script
	WIO_LOCAL = 3,     // a local script of the room
	WIO_FLOBJECT = 4   // object code of a floating object
};

enum ScriptStatus {
	ssDead = 0,
	ssPaused = 1,
	ssRunning = 2
};

struct ScriptSlot {
	uint32 offs;        // code offset in its resource
	int32 delay;
	uint16 number;      // script number, or the object's number for object code
	uint16 delayFrameCount;
	bool freezeResistant, recursive;
	bool didexec;
	byte status;        // ScriptStatus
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

struct VirtualMachineState {
	uint32 cutScenePtr[kMaxCutsceneNum];
	byte cutSceneScript[kMaxCutsceneNum];
	int16 cutSceneData[kMaxCutsceneNum];
	int16 cutSceneScriptIndex;
	byte cutSceneStackPointer;
	ScriptSlot slot[NUM_SCRIPT_SLOT];
	int32 localvar[NUM_SCRIPT_SLOT][NUM_LOCALVARS];
	NestedScript nest[kMaxScriptNesting];
	byte numNestedScripts;
};

} // End of namespace Scumm

#endif
