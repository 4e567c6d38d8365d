// SCUMM versions 1 and 2 and the C64 edition: an engine made ready to run scripts put
// straight into memory, for the tests, fuzz targets and benchmarks of their interpreters.
#ifndef TEST_SUPPORT_SCUMM_OLD_SCRIPT_ENGINE_H
#define TEST_SUPPORT_SCUMM_OLD_SCRIPT_ENGINE_H

#include "scumm/actor.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"

#include <cstring>
#include <string>

namespace ScummTestData {

// Variables, tables of the game's sizes, numVerbs verb slots, the opcode table and 13
// actors; version 1 or 2.
inline void prepareOldScriptEngine(Scumm::ScummEngine *vm, int version, int numVerbs) {
	vm->_version = (uint8)version;
	vm->mapEngineVariables();
	vm->_numActors = 13;
	vm->_numCostumes = 80;
	vm->_numRooms = 5;
	vm->_numScripts = 200;
	vm->_numSounds = 100;
	vm->_numGlobalObjects = 100;
	vm->readMAXS(0);
	vm->_numVerbs = numVerbs;
	vm->allocateArrays();
	vm->allocResTypeData(Scumm::rtBuffer, 0, 10, "buffer", 0);
	vm->setupOpcodes();
	Scumm::Actor::initActorClass(vm);
	vm->_actors = new Scumm::Actor[13];
	for (int i = 0; i < 13; i++) {
		vm->_actors[i]._number = i;
		vm->_actors[i].initActor(1);
	}
}

// A resource of the engine holding the bytes.
inline void putOldResource(Scumm::ScummEngine *vm, int type, int idx, const std::string &data) {
	vm->res.nukeResource(type, idx);
	byte *p = vm->res.createResource(type, idx, (uint32)data.size());
	memcpy(p, data.data(), data.size());
}

} // End of namespace ScummTestData

#endif
