// Stretches of play on the small adventure pinned by a digest of the pictures the platform
// showed (each new picture with its time), of the cursors it showed with them, and of every
// sample the mixer made on the way:
// work done to make the main loop cheaper must leave them as they were.
#include "support/sword2/adventure.h"
#include "sword2_fixture.h"

#include "common/util.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace Sword2Test {
namespace frames_digest_test {

using namespace Sword2Data;

// The pointer to a screen position before pass `at`, a click there four passes later (the pointer
// is seen over a thing a pass or two after it came).
struct PassClick {
	int at, x, y;
};

struct PlayCase {
	const char *name;
	bool layered; // the cellar with every kind of layer
	std::vector<PassClick> clicks;
	int passes;
	uint64_t pictures, sounds, cursors;
};

class Sword2PlayFixture : public Sword2Fixture {
protected:
	// The pointer as shown: its image, size, hot spot and whether it is seen.
	TestSupport::Fnv1a pointerShown() const {
		TestSupport::Fnv1a shape;
		shape.add(_system.cursor.data(), _system.cursor.size());
		const int32_t place[] = {(int32_t)_system.cursorW, (int32_t)_system.cursorH, _system.cursorHotspotX,
		                         _system.cursorHotspotY, _system.mouseVisible};
		shape.add(place, sizeof(place));
		return shape;
	}
	// The picture as shown: the screen and its colours.
	TestSupport::Fnv1a pictureShown() const {
		TestSupport::Fnv1a one;
		one.add(_system.screen.data(), _system.screen.size());
		one.add(_system.palette, sizeof(_system.palette));
		return one;
	}
	void SetUp() override {
		Sword2Fixture::SetUp();
		clearStoredOptions();
		set("subtitles", "true");
		// The random effects and idles must fall the same in every run.
		Common::RandomSource::fixSeed(1);
	}
	void TearDown() override {
		_system.afterTick = nullptr;
		_system.onUpdateScreen = nullptr;
		_engine.reset();
		Sword2Fixture::TearDown();
	}
};

class Sword2FramesDigest : public Sword2PlayFixture, public testing::WithParamInterface<PlayCase> {};

TEST_P(Sword2FramesDigest, PicturesAndSamplesStayAsTheyWere) {
	const PlayCase &c = GetParam();
	TestSupport::Fnv1a pictures, sounds, cursors;
	uint64_t last = 0, lastCursor = 0;
	int cursorChanges = 0;
	int changed = 0;
	long loud = 0;
	_system.onUpdateScreen = [&] {
		// The cursor shown with the picture, each new one with its time.
		const TestSupport::Fnv1a shape = pointerShown();
		if (shape.value != lastCursor) {
			lastCursor = shape.value;
			cursorChanges++;
			cursors.add(&shape.value, sizeof(shape.value));
			cursors.add(&_system.millis, sizeof(_system.millis));
		}
		const TestSupport::Fnv1a one = pictureShown();
		if (one.value == last)
			return;
		last = one.value;
		changed++;
		pictures.add(&one.value, sizeof(one.value));
		pictures.add(&_system.millis, sizeof(_system.millis));
	};
	_system.afterTick = [&] {
		// The sound device plays 10 ms a tick, as the audio thread would.
		int16 out[220 * 2];
		static_cast<TestSupport::RecordingSystem *>(OSystem::instance())->mix((byte *)out, sizeof(out));
		sounds.add(out, sizeof(out));
		for (int16 v : out)
			loud += v != 0;
	};
	start(adventureGame(c.layered));
	size_t next = 0;
	for (int pass = 0; pass < c.passes; pass++) {
		if (next < c.clicks.size() && pass == c.clicks[next].at)
			_system.pushMouse(OSystem::kEventMouseMove, c.clicks[next].x, c.clicks[next].y);
		if (next < c.clicks.size() && pass == c.clicks[next].at + 4) {
			_system.pushMouse(OSystem::kEventLButtonDown, c.clicks[next].x, c.clicks[next].y);
			_system.pushMouse(OSystem::kEventLButtonUp, c.clicks[next].x, c.clicks[next].y);
			next++;
		}
		_engine->runMainLoopPass();
	}
	// The stretch must be play worth pinning: a picture that moves and a sound that is heard.
	EXPECT_GT(changed * 10, c.passes) << "pictures that differ from the one before";
	EXPECT_GT(loud, 0) << "samples that are not silence";
	EXPECT_EQ(pictures.value, c.pictures) << std::hex << "pictures 0x" << pictures.value;
	EXPECT_EQ(sounds.value, c.sounds) << std::hex << "sounds 0x" << sounds.value;
	EXPECT_GT(cursorChanges, 1) << "an animated pointer";
	EXPECT_EQ(cursors.value, c.cursors) << std::hex << "cursors 0x" << cursors.value;
}

const int kTop = 40; // the game area's first screen row

// The cycles end on their deadlines, where the 10 ms slices ended them on the first slice past
// (0 to 9 ms later): the same pictures and pointers come up to 9 ms sooner, and the sound paced
// by the clock lies up to 9 ms differently under them (the order test below shows pictures,
// pointers, sound and state unchanged cycle by cycle).
const PlayCase kPlays[] = {
    // George walks to one end of the cellar, to the other and back.
    {"CellarWalks", false, {{30, 120, 380}, {110, 520, 380}, {200, 120, 380}}, 280, 0x169979956c1e7c92ull, 0x9a6c9a46171678b7ull,
     0x21aa731a0ebaee1aull},
    // He walks to the key, takes it with a clink and says so under a subtitle.
    {"CellarKey", false, {{30, kKeyX + 10, kTop + kKeyY + 4}}, 200, 0xb4e140976fef2e3eull, 0x0c743ed1c6f67f2dull,
     0x56470aff6b02db97ull},
    // The same walks past the pillar, under the dots, the hole in the wall above.
    {"LayeredCellarWalks", true, {{30, 120, 380}, {110, 520, 380}, {200, 120, 380}}, 280, 0xe0077be994e18308ull, 0x9a6c9a46171678b7ull,
     0x21aa731a0ebaee1aull},
};

INSTANTIATE_TEST_SUITE_P(Plays, Sword2FramesDigest, testing::ValuesIn(kPlays),
                         [](const testing::TestParamInfo<PlayCase> &i) { return std::string(i.param.name); });

// The same kind of play told apart from its timing: the pictures and the pointers in the order shown,
// the sound mixed a cycle's worth after every pass (so each sound sits at the cycle that started
// it, whatever the clock said), the global variables at the end, and, on their own, the times
// of the pictures and pointers.
struct PassMove {
	int at, x, y;
};

struct OrderCase {
	const char *name;
	std::vector<PassClick> clicks;
	std::vector<PassMove> moves; // the pointer alone, no click
	int passes;
	bool bar; // the inventory bar zooms in and out on the way
	uint64_t order, pointers, sounds, state, times;
};

class Sword2FramesInOrder : public Sword2PlayFixture, public testing::WithParamInterface<OrderCase> {};

TEST_P(Sword2FramesInOrder, PicturesSoundsAndStateStayInTheirCycles) {
	const OrderCase &c = GetParam();
	TestSupport::Fnv1a order, pointers, sounds, state, times;
	uint64_t last = 0, lastCursor = 0;
	int changed = 0, cursorChanges = 0, barPictures = 0;
	long loud = 0;
	_system.onUpdateScreen = [&] {
		const TestSupport::Fnv1a shape = pointerShown();
		const TestSupport::Fnv1a one = pictureShown();
		// Pictures and pointers each in their own order: a new pointer shown a moment before the
		// picture that came with it is no change of either.
		if (shape.value != lastCursor) {
			cursorChanges++;
			lastCursor = shape.value;
			pointers.add(&shape.value, sizeof(shape.value));
			times.add(&_system.millis, sizeof(_system.millis));
		}
		if (one.value != last) {
			changed++;
			last = one.value;
			const std::vector<byte> &screen = _system.screen;
			barPictures += std::any_of(screen.end() - 40 * 640, screen.end(), [](byte b) { return b != 0; });
			order.add(&one.value, sizeof(one.value));
			times.add(&_system.millis, sizeof(_system.millis));
		}
	};
	start(adventureGame(false));
	size_t next = 0, nextMove = 0;
	for (int pass = 0; pass < c.passes; pass++) {
		if (next < c.clicks.size() && pass == c.clicks[next].at)
			_system.pushMouse(OSystem::kEventMouseMove, c.clicks[next].x, c.clicks[next].y);
		if (next < c.clicks.size() && pass == c.clicks[next].at + 4) {
			_system.pushMouse(OSystem::kEventLButtonDown, c.clicks[next].x, c.clicks[next].y);
			_system.pushMouse(OSystem::kEventLButtonUp, c.clicks[next].x, c.clicks[next].y);
			next++;
		}
		if (nextMove < c.moves.size() && pass == c.moves[nextMove].at) {
			_system.pushMouse(OSystem::kEventMouseMove, c.moves[nextMove].x, c.moves[nextMove].y);
			nextMove++;
		}
		_engine->runMainLoopPass();
		int16 out[1830 * 2];
		static_cast<TestSupport::RecordingSystem *>(OSystem::instance())->mix((byte *)out, sizeof(out));
		sounds.add(out, sizeof(out));
		for (int16 v : out)
			loud += v != 0;
	}
	for (uint32_t v = 0; v < _engine->_logic->varCount(); v++) {
		const int32_t value = _engine->_logic->readVar(v);
		state.add(&value, sizeof(value));
	}
	EXPECT_GT(changed * 10, c.passes) << "pictures that differ from the one before";
	EXPECT_GT(loud, 0) << "samples that are not silence";
	EXPECT_GT(cursorChanges, 1) << "an animated pointer";
	if (c.bar) {
		EXPECT_GT(barPictures, 8) << "pictures of the bar opening and closing";
	}
	EXPECT_EQ(order.value, c.order) << std::hex << "order 0x" << order.value;
	EXPECT_EQ(pointers.value, c.pointers) << std::hex << "pointers 0x" << pointers.value;
	EXPECT_EQ(sounds.value, c.sounds) << std::hex << "sounds 0x" << sounds.value;
	EXPECT_EQ(state.value, c.state) << std::hex << "state 0x" << state.value;
	EXPECT_EQ(times.value, c.times) << std::hex << "times 0x" << times.value;
}

// Only the times differ from 10 ms slices: each picture and pointer comes 0 to 9 ms sooner, as
// the cycle it belongs to ends on its deadline, not on the first slice past it.
const OrderCase kOrders[] = {
    {"CellarWalks", {{30, 120, 380}, {110, 520, 380}, {200, 120, 380}}, {}, 280, false, 0xf4a9ba12b0fe0081ull,
     0xcbb40d92c56211a3ull, 0x63d5638db876d997ull, 0xdf4828bde685968dull, 0x0b4e1c8cc18cfb21ull},
    // He takes the key, then the pointer opens the inventory bar at the bottom and leaves it.
    {"CellarKeyInventory", {{30, kKeyX + 10, kTop + kKeyY + 4}}, {{150, 300, 465}, {200, 300, 240}}, 240, true,
     0xd7b9197472211fd8ull, 0x7beeb3e832a158dcull, 0x0f07d011ccf5cf24ull, 0xc750d981b1fe808aull, 0x03dce39dda28efe3ull},
};

INSTANTIATE_TEST_SUITE_P(Plays, Sword2FramesInOrder, testing::ValuesIn(kOrders),
                         [](const testing::TestParamInfo<OrderCase> &i) { return std::string(i.param.name); });

// A click at each moment of a pass of the main loop: how many passes later the game has it.
// The game takes input at the start of a cycle, so this pins which cycle sees input that came when.
// The idle at the end of a pass reads the input once more on its deadline: sleeping 10 ms at a
// time its last read was the slice before, so a click in the last few ms of a pass (offset 81)
// waited for the cycle after; now it is seen a cycle sooner, none later.
TEST_F(Sword2PlayFixture, InputIsSeenInTheCycleItCameIn) {
	std::string seen;
	for (uint32 offset = 0; offset < 90; offset += 3) {
		start(adventureGame(false));
		_system.timed.clear();
		_system.events.clear();
		cycles(40);
		const uint32 from = _system.millis;
		for (int type : {OSystem::kEventMouseMove, OSystem::kEventLButtonDown, OSystem::kEventLButtonUp}) {
			OSystem::Event e;
			e.type = type;
			e.mouse.x = 500;
			e.mouse.y = 380;
			_system.pushAt(from + offset, e);
		}
		const int32_t before = _engine->_logic->readVar(Sword2::kVarClickX);
		int passes = 1;
		for (; passes < 6; passes++) {
			_engine->runMainLoopPass();
			if (_engine->_logic->readVar(Sword2::kVarClickX) != before)
				break;
		}
		seen += passes < 6 ? (char)('0' + passes) : '-';
		_engine.reset();
	}
	EXPECT_EQ(seen, "222222222222222222222222222233");
}

// The reads a fade's palettes and a joystick pointer's steps are taken at stay 10 ms apart;
// with neither, the idle at the end of a pass sleeps on to its next menu step or deadline.
TEST_F(Sword2PlayFixture, IdlesReadTheInputOftenWhileFadingOrWhileThePointerMoves) {
	start(adventureGame(false));
	std::vector<uint> fading, moving, resting;
	auto pass = [&](std::vector<uint> &into) {
		_system.sleeps.clear();
		_engine->runMainLoopPass();
		into.insert(into.end(), _system.sleeps.begin(), _system.sleeps.end());
	};
	// The passes the fade lasts through, not the one it ends in.
	for (;;) {
		std::vector<uint> one;
		pass(one);
		if (_engine->_screen->getFadeStatus() != Sword2::kFadeUp)
			break;
		fading.insert(fading.end(), one.begin(), one.end());
	}
	for (int i = 0; i < 10; i++)
		pass(resting);
	for (int i = 0; i < 10; i++) {
		_system.pushMouse(OSystem::kEventMouseMove, 300 + i, 300);
		pass(moving);
	}
	for (const std::vector<uint> *sleeps : {&fading, &moving}) {
		ASSERT_FALSE(sleeps->empty());
		EXPECT_LE(*std::max_element(sleeps->begin(), sleeps->end()), 10u);
	}
	EXPECT_GT(*std::max_element(resting.begin(), resting.end()), 40u);
}

} // End of namespace frames_digest_test
} // End of namespace Sword2Test
