// Humongous tests: a built HE game of the version with the scripts and index arrays a test
// gives, and handlers called on code the test hands them.
#ifndef TEST_SCUMM_HE_FIXTURE_H
#define TEST_SCUMM_HE_FIXTURE_H

#include "scumm/scumm_he.h"
#include "support/scumm/he_game.h"
#include "support/scumm/image.h"

#include "scumm_fixture.h"

#include <functional>
#include <map>
#include <string>

namespace ScummTest {

class HEFixture : public ScummFixture {
protected:
	// The game of that id (its HE version from the detection table: puttputt 61, freddi 71,
	// puttzoo 72, pajama 80, baseball 90, football 99) with global scripts by number and two
	// rooms; arrays is the index's AARY payload; extra adds to the game. Started, in room 1.
	template <class Engine = Scumm::ScummEngine_v60he>
	Engine *startHE(const char *gameid, int he, const std::map<int, std::string> &scripts = {},
	                const std::string &arrays = "",
	                const std::function<void(ScummTestData::Game &)> &extra = nullptr) {
		using namespace ScummTestData;
		_game.reset(new TestSupport::TempDir());
		Game game(6, he);
		addHERoom(game, 1, 320, 200);
		addHERoom(game, 2, 320, 200);
		for (const auto &s : scripts)
			game.addResource(kScriptResource, s.first, 1, scriptBlock(s.second));
		if (scripts.empty())
			game.addResource(kScriptResource, 1, 1, scriptBlock(stopCode(6)));
		game.arrays = arrays;
		game.sizes.globalObjects = 100;
		if (extra)
			extra(game);
		Scumm::ScummEngine *e = startBuilt(game, gameid);
		if (!e)
			return nullptr;
		withoutConsole(e);
		e->startScene(1);
		return static_cast<Engine *>(e);
	}
	Scumm::ScummEngine_v72he *startHE72(const std::string &arrays = "") {
		return startHE<Scumm::ScummEngine_v72he>("puttzoo", 72, {}, arrays);
	}
	Scumm::ScummEngine_v80he *startHE80() { return startHE<Scumm::ScummEngine_v80he>("pajama", 80); }

	// The handlers that follow read their constants from code.
	void feed(Scumm::ScummEngine *e, const std::string &code) {
		_code = code + std::string(8, '\0');
		e->_lastCodePtr = nullptr;
		e->_scriptOrgPointer = e->_scriptPointer = (const byte *)_code.data();
		e->_scriptCodeEnd = e->_scriptOrgPointer + _code.size();
	}
	static void pushAll(Scumm::ScummEngine *e, std::initializer_list<int> values) {
		for (int v : values)
			e->push(v);
	}
	// The texts a string array holds, up to its first zero.
	static std::string arrayText(Scumm::ScummEngine_v72he *e, int var) {
		std::string s;
		Scumm::ScummEngine_v72he::ArrayHeader *ah = e->lookupHEArray(var);
		for (int c = ah->dim1start(); c <= ah->dim1end(); c++) {
			const int v = e->readArray(var, ah->dim2start(), c);
			if (!v)
				break;
			s += (char)v;
		}
		return s;
	}

	std::string _code;
};

} // End of namespace ScummTest

#endif
