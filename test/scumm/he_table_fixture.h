// Humongous 9.0 and 10.0 tests: a built game whose scripts are written for its opcode table
// (script 1 only ends), entered in a 640 x 480 room.
#ifndef TEST_SCUMM_HE_TABLE_FIXTURE_H
#define TEST_SCUMM_HE_TABLE_FIXTURE_H

#include "support/scumm/he_math_script.h"

#include "he_fixture.h"

#include <map>
#include <string>

namespace ScummTest {

class HETableFixture : public HEFixture {
protected:
	// The game of that id (HE 9.0 "baseball", 9.5 "pajama2", 9.8 "freddi4", 9.9 "football",
	// 10.0 "basketball") with scripts by number and the sprite and image counts given.
	template <class Engine = Scumm::ScummEngine_v90he>
	Engine *startTable(const char *gameid, int he, const std::map<int, std::string> &scripts = {}, int sprites = 0,
	                   int images = 0) {
		using namespace ScummTestData;
		_game.reset(new TestSupport::TempDir());
		Game game(6, he);
		addHERoom(game, 1, 640, 480);
		game.addResource(kScriptResource, 1, 1, scriptBlock(HETableScript(tableOf(he)).stop().code()));
		for (const auto &s : scripts)
			game.addResource(kScriptResource, s.first, 1, scriptBlock(s.second));
		game.sizes.globalObjects = 100;
		game.sizes.sprites = sprites;
		game.sizes.images = images;
		Scumm::ScummEngine *e = startBuilt(game, gameid);
		if (!e)
			return nullptr;
		withoutConsole(e);
		e->startScene(1);
		return static_cast<Engine *>(e);
	}
	static ScummTestData::HETable tableOf(int he) {
		return he >= 100 ? ScummTestData::HETable::kHE100 : ScummTestData::HETable::kHE90;
	}
};

} // End of namespace ScummTest

#endif
