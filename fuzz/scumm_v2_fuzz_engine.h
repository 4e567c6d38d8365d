// The version 1/2 and C64 script fuzz targets' game: an engine with its bands, actors, verbs,
// a room whose two objects carry verb code, and the input as global script 1, run for a few
// frames.
#ifndef FUZZ_SCUMM_V2_FUZZ_ENGINE_H
#define FUZZ_SCUMM_V2_FUZZ_ENGINE_H

#include "scumm/actor.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/scumm_v2.h"
#include "scumm_old_fuzz_engine.h"
#include "support/scumm/assembler.h"
#include "support/scumm/blocks.h"
#include "support/scumm/old_script_engine.h"

#include <cstring>
#include <memory>
#include <string>

namespace ScummFuzz {

// Verb slots enough for every literal slot operand (255 + 1): only a slot taken from a
// variable can fail o2_verbOps' assertion.
const int kV2FuzzVerbs = 257;

inline Scumm::ScummEngine_v2 *makeV2ScriptEngine(const char *gameid, int platform, int version) {
	using namespace ScummTestData;
	// A new engine for each input, over the default folders it would find alone.
	FuzzSupport::resetDefaultDirectories();
	Scumm::ScummEngine *vm = makeOldEngine(gameid, platform);
	Scumm::g_currentScummEngine = vm;
	// A fatal message ends the run instead of opening the console.
	delete vm->_debugConsole;
	vm->_debugConsole = nullptr;
	prepareOldScriptEngine(vm, version, kV2FuzzVerbs);
	vm->initScreens(16, 144);
	vm->_roomWidth = 320;
	vm->_roomHeight = 128;
	vm->_currentRoom = 1;
	vm->_roomResource = 1;

	// The room: two objects listed in its header, each with code for verbs 5 and 253.
	const bool c64 = platform == Common::kPlatformC64;
	const OldDialect dialect = c64 ? OldDialect::kC64 : OldDialect::kV2;
	std::string room(28 + 8, '\0');
	room[20] = 2;
	for (int i = 0; i < 2; i++) {
		OldObjectCode o;
		o.number = 40 + i;
		o.x = 2 + 10 * i;
		o.y = 2;
		o.width = 4;
		o.height = 4;
		o.classes = 0x10;
		o.preposition = 2;
		o.verbs = {{5, OldScript(dialect).ins("o5_breakHere", {}).code() + '\0'},
		           {253, std::string(1, '\0')}};
		room[28 + 4 + 2 * i] = (char)room.size();
		room += oldObjectCode(o, c64);
	}
	room[0] = (char)room.size();
	room[1] = (char)(room.size() >> 8);
	putOldResource(vm, Scumm::rtRoom, 1, room);
	const byte *roomData = vm->getResourceAddress(Scumm::rtRoom, 1);
	for (int i = 0; i < 2; i++) {
		Scumm::ObjectData &od = vm->_objs[i + 1];
		od.OBCDoffset = (byte)room[28 + 4 + 2 * i];
		vm->setupRoomObject(&od, roomData);
		vm->_objectOwners[od.number] = vm->_roomOwnerCode;
	}
	vm->initBGBuffers(128);
	for (int i = 0; i < 256; i++)
		vm->_roomColorMap[i] = (byte)i;
	return static_cast<Scumm::ScummEngine_v2 *>(vm);
}

// Runs the input as script 1 and then frames of the script machine.
inline void runV2Script(Scumm::ScummEngine_v2 *vm, const std::string &code, int frames) {
	ScummTestData::putOldResource(vm, Scumm::rtScript, 1, ScummTestData::oldBlock(0x4353, code));
	// Script 2, the sentence script, yields and ends.
	ScummTestData::putOldResource(vm, Scumm::rtScript, 2, ScummTestData::oldBlock(0x4353, std::string("\x80\x00", 2)));
	vm->runScript(1, false, false, nullptr);
	for (int i = 0; i < frames && !vm->_quitRequested; i++) {
		vm->decreaseScriptDelay(1);
		vm->runAllScripts();
		vm->runPendingSentenceScript();
	}
}

} // End of namespace ScummFuzz

#endif
