// iMUSE Digital tests: a built Dig, Full Throttle or Curse of Monkey Island with sound
// resources in room 1 and bundle files beside it, started as the program starts it.
#ifndef TEST_SCUMM_IMUSE_DIGI_DIGI_FIXTURE_H
#define TEST_SCUMM_IMUSE_DIGI_DIGI_FIXTURE_H

#include "scumm/scumm.h"
#include "support/scumm/blocks.h"
#include "support/scumm/digital.h"
#include "support/scumm/game.h"
#include "support/scumm/image.h"

#include "../scumm_fixture.h"

#include <map>
#include <string>

namespace ScummTest {

class DigiFixture : public ScummFixture {
protected:
	// The game of that id (version 8 for "comi", else 7) with the sounds as resources of
	// room 1 (each the stored sound, "iMUS" or "Crea") and the extra files in its folder.
	Scumm::ScummEngine *startDigi(const char *gameid, const std::map<int, std::string> &sounds,
	                              const ScummTestData::Files &extra = {}, OSystem *system = nullptr,
	                              const std::vector<std::string> &audioNames = {}) {
		using namespace ScummTestData;
		const int version = std::string(gameid).compare(0, 4, "comi") == 0 ? 8 : 7;
		Game game(version);
		game.addRoom(1, 1, minimalRoom(version, 640, 480));
		if (version == 8)
			game.addResource(kRoomScriptResource, 1, 1, block("RMSC", ""));
		for (const auto &s : sounds)
			game.addResource(kSoundResource, s.first, 1, block("SOUN", s.second));
		game.audioNames = audioNames;
		writeFiles(extra);
		Scumm::ScummEngine *e = startBuilt(game, gameid, 0, system);
		withoutConsole(e);
		return e;
	}
	static int &var(Scumm::ScummEngine *e, byte v) { return (int &)*e->varAddress(v, "test", __FILE__, __LINE__); }
};

} // End of namespace ScummTest

#endif
