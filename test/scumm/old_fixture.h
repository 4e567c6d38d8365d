// SCUMM tests of versions 1 and 2: an engine of the game on a platform with its bands and a
// room's data as room 1, entered as far as its picture goes.
#ifndef TEST_SCUMM_OLD_FIXTURE_H
#define TEST_SCUMM_OLD_FIXTURE_H

#include "scumm/resource.h"

#include "scumm_fixture.h"
#include "support/scumm/index_old.h"

#include <cstring>

namespace ScummTest {

class ScummOldFixture : public ScummFixture {
protected:
	// platform: a configuration code ("nes", "c64") or null for the game's own.
	Scumm::ScummEngine *enterOld(const char *gameid, const char *platform, const std::string &room, int width,
	                             int height) {
		using namespace ScummTestData;
		if (platform)
			set("platform", platform);
		_game->writeFile("00.LFL", scramble(enhancedV2Index(OldIndex()), kOldDataKey));
		Scumm::ScummEngine *e = create(gameid);
		withoutConsole(e);
		e->_numActors = 13;
		e->_numCostumes = 80;
		e->_numRooms = 5;
		e->readMAXS(0);
		e->allocateArrays();
		e->_version = e->_gamePlatform == Common::kPlatformNES || e->_gamePlatform == Common::kPlatformC64 ? 1 : 2;
		e->allocResTypeData(Scumm::rtBuffer, 0, 10, "buffer", 0);
		// The test's own resources stay until it is done with them.
		e->res._maxHeapThreshold = 64u << 20;
		e->res._minHeapThreshold = 32u << 20;
		e->initScreens(16, 144);
		byte *p = e->res.createResource(Scumm::rtRoom, 1, (uint32)room.size());
		memcpy(p, room.data(), room.size());
		e->_roomResource = 1;
		e->_roomWidth = width;
		e->_roomHeight = height;
		e->initBGBuffers(height);
		for (int i = 0; i < 256; i++)
			e->_roomColorMap[i] = (byte)i;
		return e;
	}
	// A resource of the engine holding data, so that its end is known.
	static const byte *putResource(Scumm::ScummEngine *e, int type, int idx, const std::string &data) {
		e->res.nukeResource(type, idx);
		byte *p = e->res.createResource(type, idx, (uint32)data.size());
		memcpy(p, data.data(), data.size());
		return p;
	}
};

} // End of namespace ScummTest

#endif
