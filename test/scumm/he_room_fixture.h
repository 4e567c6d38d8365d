// SCUMM tests of the HE picture code: an HE game entered in a 640 x 480 room, with images
// put in memory and its Wiz renderer at hand.
#ifndef TEST_SCUMM_HE_ROOM_FIXTURE_H
#define TEST_SCUMM_HE_ROOM_FIXTURE_H

#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/wiz_he.h"
#include "support/scumm/image.h"

#include "scumm_fixture.h"

#include <cstring>
#include <map>
#include <string>

namespace ScummTest {

class HERoomFixture : public ScummFixture {
protected:
	// The game entered in room 1, which holds the extra blocks; images by number.
	Scumm::ScummEngine_v71he *enterHE(const std::string &roomBlocks = "",
	                                  const std::map<int, std::string> &images = {}) {
		using namespace ScummTestData;
		Game game(6, 71);
		game.addRoom(1, 1, block("RMHD", le16(640) + le16(480) + le16(0)) + roomBlocks);
		game.addResource(kRoomImageResource, 1, 1, roomImageV5(bmapBlock(Picture(640, 480), 150), 1));
		game.addResource(kScriptResource, 1, 1, scriptBlock(stopCode(6)));
		Scumm::ScummEngine *e = startBuilt(game, "freddi");
		EXPECT_NE(e, nullptr);
		withoutConsole(e);
		// Rooms carry polygons from HE 8.0 on; the 7.1 engine stands in for the later ones.
		e->_heversion = 80;
		e->startScene(1);
		// Images from HE 7.2 on; here they are put in memory as a script's load would.
		e->allocResTypeData(Scumm::rtImage, Scumm::makeTag('A', 'W', 'I', 'Z'), 10, "images",
		                    Scumm::kDynamicResTypeMode);
		for (const auto &i : images) {
			byte *p = e->res.createResource(Scumm::rtImage, i.first, (uint32)i.second.size());
			memcpy(p, i.second.data(), i.second.size());
		}
		return static_cast<Scumm::ScummEngine_v71he *>(e);
	}
	Scumm::Wiz &wiz() { return *static_cast<Scumm::ScummEngine_v70he *>(_engine.get())->_wiz; }
};

} // End of namespace ScummTest

#endif
