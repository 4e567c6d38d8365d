// The busy room of either version played while its actors are hidden and shown again, sent
// out of the room and back, put partly and wholly past every edge of the screen, some
// standing still under the walkers, with the lights off for a while and a full redraw asked
// for: every frame's picture pinned by its digest, so that the bookkeeping of what actors
// cover and what is restored under them can be made faster without changing a pixel.
#include "scumm/actor.h"
#include "scumm/scumm.h"
#include "support/scumm/busy_room.h"
#include "support/play_digest.h"

#include "scumm_fixture.h"

#include <ostream>
#include <string>

namespace ScummTest {
namespace actor_redraw_digests_test {

using namespace ScummTestData;

enum What { kHide, kShow, kPlace, kRaise, kLeave, kReturn, kLightsOff, kLightsOn, kFullRedraw };

struct Happening {
	int frame;
	What what;
	int actor, x, y;
};

const Happening kHappenings[] = {
    {10, kHide, 3, 0, 0},      {40, kShow, 3, 0, 0},      {15, kPlace, 4, -10, 100},  {45, kPlace, 4, 318, 120},
    {75, kRaise, 4, 0, 60},    {85, kRaise, 4, 0, 85},    {95, kRaise, 4, 0, -60},   {105, kRaise, 4, 0, -100},
    {110, kRaise, 4, 0, -140}, {115, kRaise, 4, 0, 0},    {135, kPlace, 4, -60, 100},
    {140, kPlace, 4, 400, 100},
    {60, kLeave, 5, 0, 0},     {90, kReturn, 5, 100, 100}, {150, kLightsOff, 0, 0, 0}, {170, kLightsOn, 0, 0, 0},
    {180, kFullRedraw, 0, 0, 0}, {200, kHide, 6, 0, 0},   {201, kHide, 7, 0, 0},     {205, kShow, 6, 0, 0},
};

// From frame 20 on these actors stand where they are, turned as they face, and the others walk
// over them: only what the others touch of their strips draws them again.
const int kStandFrom = 20;
const int kStanding[] = {8, 9, 10};

struct RedrawCase {
	const char *name;
	int version7;
	bool figures;
	uint64_t pictures;
};

void PrintTo(const RedrawCase &c, std::ostream *os) {
	*os << c.name;
}

const RedrawCase kCases[] = {
    {"v6", 0, false, 0x14b433900a2aa8d8ull},
    {"v6_figures", 0, true, 0xc205645419af43d0ull},
    {"v7", 1, false, 0xf97d428c8d5584c4ull},
    {"v7_figures", 1, true, 0x48b03a0df97b3a48ull},
};

const int kFrames = 240;

class ActorRedrawDigests : public ScummFixture, public testing::WithParamInterface<RedrawCase> {};

TEST_P(ActorRedrawDigests, EveryFrameIsAsPinned) {
	const RedrawCase &c = GetParam();
	const BusyRoom::Flavour &f = BusyRoom::kFlavours[c.version7];
	set("music_driver", "null");
	set("subtitles", "true");
	writeFiles(BusyRoom::files(f, c.figures, 8));
	Scumm::ScummEngine *e = create(f.gameid);
	ASSERT_NE(e, nullptr);
	ASSERT_EQ(e->init(*_detector), 0);
	withoutConsole(e);
	e->_randomSource.setSeed(1234);

	TestSupport::PlayDigest digest;
	int frames = 0;
	// The pin covers what it says: an actor drawn partly past the top and the bottom of the
	// screen, and frames without light.
	bool pastTop = false, pastBottom = false, dark = false;
	_system->onUpdateScreen = [&]() {
		digest.shown(*_system);
		for (const Happening &h : kHappenings) {
			if (h.frame != frames)
				continue;
			Scumm::Actor &a = e->_actors[h.actor];
			switch (h.what) {
			case kHide:
				a.hideActor();
				break;
			case kShow:
				a.showActor();
				break;
			case kPlace:
				// Set as it is, past the boxes that would keep it in.
				a._pos = Common::Point(h.x, h.y);
				a._needRedraw = true;
				break;
			case kRaise:
				// Drawn that much higher (lower when negative) than it stands.
				a._elevation = h.y;
				a._needRedraw = true;
				break;
			case kLeave:
				a.putActor(a._pos.x, a._pos.y, 0);
				break;
			case kReturn:
				a.putActor(h.x, h.y, e->_currentRoom);
				a.showActor();
				break;
			case kLightsOff:
			case kLightsOn:
				if (e->VAR_CURRENT_LIGHTS != 0xFF)
					*e->varAddress(e->VAR_CURRENT_LIGHTS, "VAR_CURRENT_LIGHTS", __FILE__, __LINE__) = h.what == kLightsOn ? 11 : 0;
				break;
			case kFullRedraw:
				e->_fullRedraw = true;
				break;
			}
		}
		if (frames >= kStandFrom) {
			for (int a : kStanding) {
				Scumm::Actor &still = e->_actors[a];
				still._moving = Scumm::MF_TURN;
				still._targetFacing = still._facing;
			}
		}
		const Scumm::Actor &moved = e->_actors[4];
		// What is drawn is clipped to the screen: a figure cut at the top or the bottom.
		const int screenHeight = e->_virtScreens[Scumm::kMainVirtScreen].h, tall = c.figures ? 80 : 48;
		pastTop = pastTop || (moved._top == 0 && moved._bottom > 0 && moved._bottom < tall - 1);
		pastBottom = pastBottom || (moved._bottom == screenHeight && moved._top > screenHeight - tall + 1);
		dark = dark || !e->screenLightOn();
		if (++frames == kFrames) {
			OSystem::Event quit;
			quit.type = OSystem::kEventQuit;
			_system->pushEvent(quit);
		}
	};
	EXPECT_EQ(e->run(), 0);
	_system->onUpdateScreen = nullptr;

	EXPECT_GE(frames, kFrames);
	EXPECT_TRUE(pastTop);
	EXPECT_TRUE(pastBottom);
	if (e->VAR_CURRENT_LIGHTS != 0xFF) {
		EXPECT_TRUE(dark);
	}
	EXPECT_EQ(digest.pictures, c.pictures) << std::hex << "0x" << digest.pictures;
}

INSTANTIATE_TEST_SUITE_P(BusyRoom, ActorRedrawDigests, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RedrawCase> &info) { return std::string(info.param.name); });

} // namespace actor_redraw_digests_test
} // End of namespace ScummTest
