// SCUMM script tests of versions 6 and 7: a built game with the stack-machine scripts a test
// gives and the arrays its index lists.
#ifndef TEST_SCUMM_SCRIPT_V6_FIXTURE_H
#define TEST_SCUMM_SCRIPT_V6_FIXTURE_H

#include "scumm/actor.h"
#include "scumm/scumm_v6.h"
#include "scumm/scumm_v7.h"
#include "support/scumm/image.h"
#include "support/scumm/script_v6.h"

#include "scumm_fixture.h"

#include <map>
#include <string>

namespace ScummTest {

class ScriptV6Fixture : public ScummFixture {
protected:
	// A game of the version with global scripts by number and room 1 of the given width;
	// arrays is the index's AARY payload (none when empty). Started, in room 1.
	Scumm::ScummEngine_v6 *startV6(const std::map<int, std::string> &scripts, const char *gameid = "tentacle",
	                               int version = 6, const std::string &arrays = "", int roomWidth = 320,
	                               const std::string &room1 = "") {
		using namespace ScummTestData;
		_game.reset(new TestSupport::TempDir());
		Game game(version);
		game.addRoom(1, 1, minimalRoom(version, roomWidth, 200) + room1);
		game.addRoom(2, 1, minimalRoom(version, 320, 200));
		if (version == 8) {
			game.addResource(kRoomScriptResource, 1, 1, block("RMSC", ""));
			game.addResource(kRoomScriptResource, 2, 2, block("RMSC", ""));
		}
		for (const auto &s : scripts)
			game.addResource(kScriptResource, s.first, 1, scriptBlock(s.second));
		for (const auto &c : _costumes)
			game.addResource(kCostumeResource, c.first, 1, c.second);
		game.arrays = arrays;
		game.sizes.globalObjects = 100;
		game.objects[40] = GlobalObject{0, 0, 1, 0, ""};
		Scumm::ScummEngine *e = startBuilt(game, gameid);
		if (!e)
			return nullptr;
		withoutConsole(e);
		e->startScene(1);
		return static_cast<Scumm::ScummEngine_v6 *>(e);
	}

	// A version 8 game: scripts by number, the index's AARY payload.
	Scumm::ScummEngine_v8 *startV8(const std::map<int, std::string> &scripts, const std::string &arrays = "") {
		return static_cast<Scumm::ScummEngine_v8 *>(startV6(scripts, "comi", 8, arrays));
	}

	// The code run as script 2 of a fresh version 6 game (or of the game given).
	Scumm::ScummEngine_v6 *run(const std::string &code, const char *gameid = "tentacle", int version = 6) {
		Scumm::ScummEngine_v6 *e = startV6({{2, code}}, gameid, version);
		if (e)
			e->runScript(2, false, false, nullptr);
		return e;
	}

	static int global(Scumm::ScummEngine *e, int n) { return e->_globalVars[n]; }

	std::map<int, std::string> _costumes;
};

} // End of namespace ScummTest

#endif
