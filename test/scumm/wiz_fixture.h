// HE Wiz tests: an HE 7.1 game started with room for images, and image helpers.
#ifndef TEST_SCUMM_WIZ_FIXTURE_H
#define TEST_SCUMM_WIZ_FIXTURE_H

#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/wiz_he.h"
#include "support/scumm/wiz.h"

#include "scumm_fixture.h"

#include <cstring>
#include <vector>

namespace ScummTest {

class WizFixture : public ScummFixture {
protected:
	Scumm::ScummEngine_v70he *e = nullptr;
	Scumm::Wiz *wiz = nullptr;

	// The game started, not in a room; images are made by the tests.
	void start() {
		ScummTestData::Game game = smallGame(6, 71);
		e = static_cast<Scumm::ScummEngine_v70he *>(startBuilt(game, "freddi"));
		ASSERT_TRUE(e);
		withoutConsole(e);
		e->_fullRedraw = false;
		e->allocResTypeData(Scumm::rtImage, Scumm::makeTag('A', 'W', 'I', 'Z'), 40, "images",
		                    Scumm::kDynamicResTypeMode);
		// The variable exists from HE 9.5 on; this game gets one to test with.
		e->VAR_WIZ_TCOLOR = 117;
		e->globalVar(117) = 5;
		wiz = e->_wiz;
	}
	void image(int n, const std::string &data) {
		byte *p = e->res.createResource(Scumm::rtImage, n, (uint32)data.size());
		memcpy(p, data.data(), data.size());
	}
	std::vector<uint8_t> pixelsOf(int n, int state = 0) {
		uint32 size = 0;
		const byte *d = wiz->findWizBlock(Scumm::makeTag('W', 'I', 'Z', 'D'), n, state, &size);
		return d ? std::vector<uint8_t>(d, d + size) : std::vector<uint8_t>();
	}
	static ScummTestData::WizState rawState(const ScummTestData::WizPicture &p) {
		ScummTestData::WizState s;
		s.picture = p;
		return s;
	}
};

} // End of namespace ScummTest

#endif
