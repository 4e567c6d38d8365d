// SCUMM script tests of versions 1 and 2 and of the C64 edition: an engine of the game with
// its bands, actors, an empty room 1 whose objects the test gives, and scripts put straight
// into memory.
#ifndef TEST_SCUMM_SCRIPT_V2_FIXTURE_H
#define TEST_SCUMM_SCRIPT_V2_FIXTURE_H

#include "scumm/actor.h"
#include "scumm/charset.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/scumm_v2.h"
#include "support/scumm/assembler.h"
#include "support/scumm/blocks.h"
#include "support/scumm/index_old.h"

#include "scumm_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace ScummTest {

class ScriptV2Fixture : public ScummFixture {
protected:
	// platform: a configuration code ("nes", "c64") or null; version 1 or 2.
	Scumm::ScummEngine_v2 *startOld(const char *gameid = "maniac", const char *platform = nullptr, int version = 2) {
		using namespace ScummTestData;
		if (platform)
			set("platform", platform);
		_game->writeFile("00.LFL", scramble(enhancedV2Index(OldIndex()), kOldDataKey));
		Scumm::ScummEngine *e = create(gameid);
		withoutConsole(e);
		e->_version = (uint8)version;
		e->mapEngineVariables();
		e->_numActors = 13;
		e->_numCostumes = 80;
		e->_numRooms = 5;
		e->_numScripts = 200;
		e->_numSounds = 100;
		e->_numGlobalObjects = 100;
		e->readMAXS(0);
		e->_numVerbs = 30;
		e->allocateArrays();
		e->allocResTypeData(Scumm::rtBuffer, 0, 10, "buffer", 0);
		e->res._maxHeapThreshold = 64u << 20;
		e->res._minHeapThreshold = 32u << 20;
		e->setupOpcodes();
		Scumm::Actor::initActorClass(e);
		e->_actors = new Scumm::Actor[13];
		for (int i = 0; i < 13; i++) {
			e->_actors[i]._number = i;
			e->_actors[i].initActor(1);
		}
		e->initScreens(16, 144);
		e->_roomWidth = 320;
		e->_roomHeight = 128;
		e->_currentRoom = 1;
		e->_roomResource = 1;
		setRoom(e, {});
		e->initBGBuffers(128);
		for (int i = 0; i < 256; i++)
			e->_roomColorMap[i] = (byte)i;
		return static_cast<Scumm::ScummEngine_v2 *>(e);
	}

	// Room 1 holding the object code blocks one after the other, listed in its header (the
	// count at byte 20, image and code offsets from byte 28); each becomes a local object of
	// the room, read as the room loader reads it.
	void setRoom(Scumm::ScummEngine *e, const std::vector<ScummTestData::OldObjectCode> &objects) {
		const size_t n = objects.size();
		std::string room(28 + 4 * n, '\0');
		room[20] = (char)n;
		std::vector<uint32_t> offsets;
		for (size_t i = 0; i < n; i++) {
			offsets.push_back((uint32_t)room.size());
			room[28 + 2 * n + 2 * i] = (char)(room.size() & 0xFF);
			room[28 + 2 * n + 2 * i + 1] = (char)(room.size() >> 8);
			room += ScummTestData::oldObjectCode(objects[i], e->_gamePlatform == Common::kPlatformC64);
		}
		room[0] = (char)(room.size() & 0xFF);
		room[1] = (char)(room.size() >> 8);
		e->res.nukeResource(Scumm::rtRoom, 1);
		byte *p = e->res.createResource(Scumm::rtRoom, 1, (uint32)room.size());
		memcpy(p, room.data(), room.size());
		for (int i = 1; i < e->_numLocalObjects; i++)
			e->_objs[i] = Scumm::ObjectData();
		for (size_t i = 0; i < n; i++) {
			Scumm::ObjectData &od = e->_objs[i + 1];
			od.OBCDoffset = offsets[i];
			e->setupRoomObject(&od, p);
			e->_objectOwners[od.number] = e->_roomOwnerCode;
		}
	}

	// Global script n holds the code, in the old-bundle block form.
	static void putScript(Scumm::ScummEngine *e, int number, const std::string &code) {
		const std::string whole = ScummTestData::oldBlock(0x4353, code);
		e->res.nukeResource(Scumm::rtScript, number);
		byte *p = e->res.createResource(Scumm::rtScript, number, (uint32)whole.size());
		memcpy(p, whole.data(), whole.size());
	}

	// The tests' own script: not 2, 4 or 5, which these versions give roles.
	enum { kTestScript = 20 };

	// Puts the code in as a global script and runs it until it yields or ends.
	static void run(Scumm::ScummEngine *e, const std::string &code, int number = kTestScript) {
		putScript(e, number, code);
		e->runScript(number, false, false, nullptr);
	}

	static int32 &var(Scumm::ScummEngine *e, int n) { return e->_globalVars[n]; }

	// The slot that runs global script n; -1 none.
	static int slotOf(Scumm::ScummEngine *e, int n) {
		for (int i = 0; i < Scumm::NUM_SCRIPT_SLOT; i++)
			if (e->vm.slot[i].number == n && e->vm.slot[i].status != Scumm::kScriptDead)
				return i;
		return -1;
	}

	// The text drawing of the version, for tests that look at text on the screen.
	static void withCharset(Scumm::ScummEngine *e) {
		delete e->_charset;
		e->_charset = new Scumm::CharsetRendererV2(e, e->_gameLanguage);
	}
};

} // End of namespace ScummTest

#endif
