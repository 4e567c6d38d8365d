// Built games played for a stretch through the main loop, every frame's screen and palette
// and the sound mixed beside it pinned by their digests: a busy room's walking actors in
// either version's costumes, its talker saying one line again or two by turns, its verbs lit
// under the pointer, renamed and taken away, the version 8 deck and the HE 9.0 hall with their
// heroes walking.
// A change that is only to be faster must leave every one of them as it was.
#include "scumm/actor.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "support/scumm/busy_room.h"
#include "support/scumm/he8_game.h"
#include "support/scumm/v8_game.h"
#include "support/play_digest.h"

#include "scumm_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace ScummTest {
namespace play_digests_test {

using namespace ScummTestData;

struct Walk {
	int left, right, y;
	int mouseX, mouseY;
};

struct DigestCase {
	const char *name;
	std::function<Files()> files;
	const char *target;
	// The hero walks between left and right along y, the pointer resting on (mouseX, mouseY);
	// left 0: the game's own scripts move everyone.
	Walk walk;
	uint64_t pictures, sounds;
	// Run after each frame shown, before the next: what the case changes as it plays.
	std::function<void(Scumm::ScummEngine *, TestSupport::RecordingSystem *, int frame)> poke;
};

Files busyRoom(int version7, bool figures, bool changingLines = false) {
	return BusyRoom::files(BusyRoom::kFlavours[version7], figures, 8, changingLines);
}

Walk deckWalk() {
	const V8Game::Area key = V8Game::objectArea(V8Game::kKeyObject);
	return {80, 560, 370, key.x + key.width / 2, key.y + key.height / 2};
}

Walk hallWalk() {
	const He8Game::Area door = He8Game::objectArea(He8Game::kDoorObject);
	return {40, 280, 170, door.x + door.width / 2, door.y + door.height / 2};
}

const int kFrames = 240;

// The pointer over each verb in turn and off them again, the verbs lit in a colour of their
// own; a verb renamed, one taken away, and the whole screen redrawn as a room entry does.
void verbsInPlay(Scumm::ScummEngine *e, TestSupport::RecordingSystem *system, int frame, int version7) {
	const int verbY = BusyRoom::kFlavours[version7].verbY;
	// Frames on which a verb was lit under the pointer.
	static int lit;
	if (frame == 0)
		lit = 0;
	if (!e->_verbs)
		return;
	lit += e->_verbMouseOver > 0;
	if (frame == kFrames - 1) {
		EXPECT_GT(lit, 0) << "no verb was lit under the pointer";
	}
	if (frame == 5)
		for (int slot = 1; slot < e->_numVerbs; slot++)
			e->_verbs[slot].hicolor = 14;
	if (frame >= 10 && frame % 12 == 0) {
		const int k = frame / 12 % 8;
		system->pushMouse(OSystem::kEventMouseMove, k < 6 ? 20 + 52 * k : 150, k < 6 ? verbY + 3 : 100);
	}
	if (frame == 70) {
		const std::string name = "Push it";
		byte *p = e->res.createResource(Scumm::rtVerb, 3, (uint32)name.size() + 1);
		memcpy(p, name.c_str(), name.size() + 1);
		if (!version7)
			e->drawVerb(3, 0);
	}
	if (frame == 110)
		e->killVerb(5);
	if (frame == 150)
		e->_fullScreenRefresh = true;
}

const DigestCase kCases[] = {
    {"v6_busy_room", [] { return busyRoom(0, false); }, "tentacle", {}, 0xc70fbddc987574f0ull, 0x716a87756b820ecfull, nullptr},
    {"v6_busy_room_figures", [] { return busyRoom(0, true); }, "tentacle", {}, 0xb2fbddf0433e6e5bull, 0x716a87756b820ecfull, nullptr},
    {"v7_busy_room", [] { return busyRoom(1, false); }, "dig", {}, 0x5c89ef898dec1aa5ull, 0xebb1b29f7bc45b35ull, nullptr},
    {"v7_busy_room_figures", [] { return busyRoom(1, true); }, "dig", {}, 0x960a6168e1412bfbull, 0xebb1b29f7bc45b35ull, nullptr},
    {"v6_busy_room_changing_lines", [] { return busyRoom(0, true, true); }, "tentacle", {}, 0x35414cfca1d92e79ull, 0x716a87756b820ecfull, nullptr},
    {"v7_busy_room_changing_lines", [] { return busyRoom(1, true, true); }, "dig", {}, 0xea603878e5b0fd69ull, 0xebb1b29f7bc45b35ull, nullptr},
    {"v6_busy_room_verbs", [] { return busyRoom(0, true); }, "tentacle", {}, 0xb836da21a24e1a2bull, 0x716a87756b820ecfull,
     [](Scumm::ScummEngine *e, TestSupport::RecordingSystem *s, int f) { verbsInPlay(e, s, f, 0); }},
    {"v7_busy_room_verbs", [] { return busyRoom(1, true); }, "dig", {}, 0x076b7c7688fadc12ull, 0xebb1b29f7bc45b35ull,
     [](Scumm::ScummEngine *e, TestSupport::RecordingSystem *s, int f) { verbsInPlay(e, s, f, 1); }},
    {"v8_deck", V8Game::files, V8Game::kTarget, deckWalk(), 0xe8fbeb8e22d7bd5cull, 0x1285dd842a6888d1ull, nullptr},
    {"he90_hall", He8Game::files, He8Game::kTarget, hallWalk(), 0x46e86127bd19330bull, 0x55c170b8b77a1b25ull, nullptr},
};

void PrintTo(const DigestCase &c, std::ostream *os) {
	*os << c.name;
}

class PlayDigests : public ScummFixture, public testing::WithParamInterface<DigestCase> {};

TEST_P(PlayDigests, EveryFrameAndItsSoundAreAsPinned) {
	const DigestCase &c = GetParam();
	set("music_driver", "adlib");
	set("subtitles", "true");
	writeFiles(c.files());
	Scumm::ScummEngine *e = create(c.target);
	ASSERT_NE(e, nullptr);
	ASSERT_EQ(e->init(*_detector), 0);
	withoutConsole(e);
	e->_randomSource.setSeed(1234);
	if (std::string(c.target) == He8Game::kTarget)
		e->putOwner(He8Game::kKeyObject, 1);

	TestSupport::PlayDigest digest;
	int frames = 0, leg = 0, walked = 0;
	long loud = 0;
	std::vector<int16_t> mixed(1024);
	_system->onUpdateScreen = [&]() {
		digest.shown(*_system);
		// The timer of a frame's time (iMUSE Digital mixes on it), then the frame's sound.
		for (int ms = 0; ms < 20; ms += std::max(1, _system->timerInterval))
			_system->fireTimer();
		if (_system->mix((byte *)mixed.data(), (int)mixed.size() * 2)) {
			digest.heard(mixed.data(), mixed.size());
			for (int16_t v : mixed)
				loud += v > 256 || v < -256;
		}
		Scumm::Actor &ego = e->_actors[1];
		if (c.walk.left && frames >= 5 && ego._room == e->_currentRoom) {
			if (frames == 5)
				_system->pushMouse(OSystem::kEventMouseMove, c.walk.mouseX, c.walk.mouseY);
			if (!ego._moving) {
				leg ^= 1;
				ego.startWalk(leg ? c.walk.right : c.walk.left, c.walk.y, -1);
			}
			walked += ego._moving != 0;
		}
		if (c.poke)
			c.poke(e, _system, frames);
		if (++frames == kFrames) {
			OSystem::Event quit;
			quit.type = OSystem::kEventQuit;
			_system->pushEvent(quit);
		}
	};
	EXPECT_EQ(e->run(), 0);
	_system->onUpdateScreen = nullptr;

	EXPECT_GE(frames, kFrames);
	if (c.walk.left) {
		EXPECT_GT(walked, 0) << "the hero never walked";
	}
	EXPECT_GT(loud, 0) << "no sound was heard";
	EXPECT_EQ(digest.pictures, c.pictures) << std::hex << "0x" << digest.pictures;
	EXPECT_EQ(digest.samples, c.sounds) << std::hex << "0x" << digest.samples;
}

INSTANTIATE_TEST_SUITE_P(BuiltGames, PlayDigests, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DigestCase> &info) { return std::string(info.param.name); });

} // namespace play_digests_test
} // End of namespace ScummTest
