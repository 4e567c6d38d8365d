// SMUSH tests: a version 7 or 8 game in a room, its folder holding the files a test writes.
#ifndef TEST_SCUMM_SMUSH_SMUSH_FIXTURE_H
#define TEST_SCUMM_SMUSH_SMUSH_FIXTURE_H

#include "scumm/scumm.h"
#include "support/scumm/image.h"
#include "support/scumm/smush.h"

#include "../scumm_fixture.h"

#include <string>

namespace ScummTest {

class SmushFixture : public ScummFixture {
protected:
	// The Dig (320x200) unless another game is named; version 8 games are 640x480.
	Scumm::ScummEngine *startGame(const char *gameid = "dig") {
		const std::string id = gameid;
		const int version = id == "comi" ? 8 : 7;
		Scumm::ScummEngine *e = version == 8 ? enterRoom(8, gameid, ScummTestData::minimalRoom(8, 640, 480))
		                                     : enterRoom(7, gameid, ScummTestData::minimalRoom(7, 320, 200));
		return e;
	}
	void writeFile(const std::string &name, const std::string &data) { _game->writeFile(name, data); }
};

} // End of namespace ScummTest

#endif
