// SCUMM script tests: a built version 5 game with the scripts a test gives, and engines of
// versions 3 and 4 whose scripts are put straight into memory.
#ifndef TEST_SCUMM_SCRIPT_FIXTURE_H
#define TEST_SCUMM_SCRIPT_FIXTURE_H

#include "scumm/actor.h"
#include "scumm/object.h"
#include "scumm/scumm_v5.h"
#include "support/scumm/charset.h"
#include "support/scumm/image.h"
#include "support/scumm/objects.h"
#include "support/scumm/script_v5.h"

#include "scumm_fixture.h"

#include <cstring>
#include <map>
#include <string>

namespace ScummTest {

class ScriptFixture : public ScummFixture {
protected:
	// Global scripts by number, and what room 1 holds beside its header and image.
	Scumm::ScummEngine_v5 *startV5(const std::map<int, std::string> &scripts, const std::string &room1 = "",
	                               const char *gameid = "monkey2", OSystem *system = nullptr,
	                               const std::string &room2 = "") {
		using namespace ScummTestData;
		Game game(5);
		game.addRoom(1, 1, minimalRoom(5, 320, 200) + room1);
		game.addRoom(2, 1, room2.empty() ? minimalRoom(5, 320, 200) : room2);
		for (const auto &s : scripts)
			game.addResource(kScriptResource, s.first, 1, scriptBlock(s.second));
		for (const auto &c : _costumes)
			game.addResource(kCostumeResource, c.first, 1, c.second);
		for (const auto &c : _charsets)
			game.addResource(kCharsetResource, c.first, 1, c.second);
		game.objects[40] = GlobalObject{0, 0, 1, 0, ""};
		game.sizes.globalObjects = 100;
		Scumm::ScummEngine *e = startBuilt(game, gameid, 0, system);
		if (!e)
			return nullptr;
		withoutConsole(e);
		return static_cast<Scumm::ScummEngine_v5 *>(e);
	}

	// Costume and charset blocks by number that startV5 puts in room 1.
	std::map<int, std::string> _costumes;
	std::map<int, std::string> _charsets;

	// A version 5 room whose object 40 has an image and the given code block.
	static std::string roomWithObject40(const std::string &objectCode) {
		using namespace ScummTestData;
		ObjectSpec o;
		o.number = 40;
		return ScummTestData::roomHeader(5, 320, 200, 1) +
		       roomImageV5(imageBlock(kBigImage, encodePicture(Picture(320, 200), 1)), 1) +
		       objectImage(5, o) + objectCode;
	}

	// startV5 in a new game folder with the code as script 2.
	Scumm::ScummEngine_v5 *freshV5(const std::string &code) {
		_game.reset(new TestSupport::TempDir());
		return startV5({{2, code}});
	}

	// An engine of a version 3 or 4 game with room for variables and scripts but no data
	// files: scripts are given to it with putScript.
	Scumm::ScummEngine_v5 *oldEngine(const char *gameid, bool oldBundle) {
		_game->writeFile("00.LFL", std::string("\xFF\xFE\0\0\0\0", 6));
		Scumm::ScummEngine *e = create(gameid);
		if (oldBundle)
			e->_gameFeatures |= Scumm::GF_OLD_BUNDLE;
		else
			e->_gameFeatures &= ~Scumm::GF_OLD_BUNDLE;
		e->_resourceHeaderSize = oldBundle ? 4 : 6;
		e->mapEngineVariables();
		e->_numVariables = 800;
		e->_numBitVariables = 2048;
		e->_numVerbs = 10;
		e->_numGlobalScripts = 200;
		e->_numScripts = 200;
		e->_numGlobalObjects = 50;
		e->_numLocalObjects = 20;
		e->_numInventory = 10;
		e->allocateArrays();
		e->allocResTypeData(Scumm::rtScript, Scumm::makeTag('S', 'C', 'R', 'P'), 200, "script",
		                    Scumm::kDynamicResTypeMode);
		e->setupOpcodes();
		Scumm::Actor::initActorClass(e);
		e->_numActors = 13;
		e->_actors = new Scumm::Actor[13];
		for (int i = 0; i < 13; i++)
			e->_actors[i]._number = i;
		withoutConsole(e);
		return static_cast<Scumm::ScummEngine_v5 *>(e);
	}

	// A global script in memory, in the small or old-bundle block form of the engine.
	static void putScript(Scumm::ScummEngine *e, int number, const std::string &code) {
		using namespace ScummTestData;
		const std::string whole = (e->_gameFeatures & Scumm::GF_OLD_BUNDLE) ? oldBlock(0x4353, code)
		                                                                      : smallBlock("SC", code);
		byte *p = e->res.createResource(Scumm::rtScript, number, (uint32)whole.size());
		memcpy(p, whole.data(), whole.size());
	}

	// The object of the current room with its code block at offset in the room.
	static void placeRoomObject(Scumm::ScummEngine *e, int slot, int object, uint32 offset) {
		e->_objs[slot].number = (uint16)object;
		e->_objs[slot].OBCDoffset = offset;
		e->_objs[slot].flObjectIndex = 0;
		e->_objectOwners[object] = e->_roomOwnerCode;
	}

	// Where a sub-block with this tag starts in the room resource.
	static uint32 offsetInRoom(Scumm::ScummEngine *e, const char *tag) {
		const byte *room = e->getResourceAddress(Scumm::rtRoom, e->_roomResource);
		const uint32 size = Scumm::ResourceManager::blockSize(room);
		for (uint32 i = 0; i + 4 <= size; i++) {
			if (memcmp(room + i, tag, 4) == 0)
				return i;
		}
		return 0;
	}

	static int global(Scumm::ScummEngine *e, int n) { return e->_globalVars[n]; }
};

// A script that, each frame, appends its digit to global 110 and yields.
inline std::string tickingScript(int digit) {
	ScummTestData::V5Script s;
	s.label("loop")
	    .ins("o5_multiply", {ScummTestData::result(110), ScummTestData::wordOp(ScummTestData::lit(10))})
	    .ins("o5_add", {ScummTestData::result(110), ScummTestData::wordOp(ScummTestData::lit(digit))})
	    .ins("o5_breakHere", {})
	    .ins("o5_jumpRelative", {ScummTestData::jump("loop")});
	return s.code();
}

// Assembles one script from instructions.
inline std::string code(ScummTestData::V5Script &s) {
	return s.code();
}

} // End of namespace ScummTest

#endif
