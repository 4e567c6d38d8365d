// Stretches of play on built games pinned by a digest of the pictures the platform showed
// (each new picture with its time) and of every sample the mixer made on the way: work done to
// make the main loop cheaper must leave both as they were.
#include "engine_fixture.h"

#include "common/util.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Sword1Test {
namespace frames_digest_test {

namespace Small = Sword1Data::SmallGame;

// A click at frame `at` on a room position (the screen place is taken from the scroll then).
struct RoomClick {
	int at, x, y;
};

struct PlayCase {
	const char *name;
	std::function<void(const std::string &)> write;
	std::vector<RoomClick> clicks;
	int frames;
	uint64_t pictures, sounds;
};

// Moves to and clicks a room position, placed on the screen by the scroll at that moment.
class RoomPlay : public Sword1EngineTest {
protected:
	void clickRoom(const RoomClick &k) {
		const int x = k.x - 128 - Sword1::Logic::_scriptVars[Sword1::SCROLL_X];
		const int y = k.y - 128 + 40 - Sword1::Logic::_scriptVars[Sword1::SCROLL_Y];
		_system.pushMouse(OSystem::kEventMouseMove, x, y);
		_system.pushMouse(OSystem::kEventLButtonDown, x, y);
		_system.pushMouse(OSystem::kEventLButtonUp, x, y);
	}
};

class Sword1FramesDigest : public RoomPlay, public testing::WithParamInterface<PlayCase> {};

TEST_P(Sword1FramesDigest, FramesAndSamplesStayAsTheyWere) {
	const PlayCase &c = GetParam();
	// The room's random effects must fall the same in every run.
	Common::RandomSource::fixSeed(1);
	set("subtitles", "true");
	c.write(_data.path());
	launch(_data.path());
	TestSupport::RecordingSystem &audio = *(TestSupport::RecordingSystem *)OSystem::instance();
	TestSupport::Fnv1a pictures, sounds;
	uint32_t lastMix = _system.millis;
	uint64_t lastFrame = 0;
	int changed = 0;
	long loud = 0;
	size_t nextClick = 0;
	_system.onFrame = [&](int frame) {
		TestSupport::Fnv1a one;
		one.add(_system.screen.data(), _system.screen.size());
		one.add(_system.palette, sizeof(_system.palette));
		if (one.value != lastFrame) {
			lastFrame = one.value;
			changed++;
			pictures.add(&one.value, sizeof(one.value));
			pictures.add(&_system.millis, sizeof(_system.millis));
		}
		// The sound device plays 20 ms at a time, as far as the clock has come.
		for (; lastMix + 20 <= _system.millis; lastMix += 20) {
			int16_t mix[441 * 2];
			audio.mix((byte *)mix, (int)sizeof(mix));
			sounds.add(mix, sizeof(mix));
			for (int16_t v : mix)
				loud += v != 0;
		}
		if (nextClick < c.clicks.size() && frame >= c.clicks[nextClick].at) {
			clickRoom(c.clicks[nextClick++]);
		}
	};
	_system.quitAfter = c.frames;
	EXPECT_EQ(_engine->run(), 0);
	_system.onFrame = nullptr;
	// The stretch must be play worth pinning: a picture that moves and a sound that is heard.
	EXPECT_GT(changed * 10, c.frames) << "frames that differ from the one before";
	EXPECT_GT(loud, 0) << "samples that are not silence";
	EXPECT_EQ(pictures.value, c.pictures) << std::hex << "pictures 0x" << pictures.value;
	EXPECT_EQ(sounds.value, c.sounds) << std::hex << "sounds 0x" << sounds.value;
}

// The times are those of frames 83 ms long, a half frame of 41 and one of 42: the waits end on
// their deadlines. Sleeping 10 ms at a time they ended on the next slice, at 50 and 90, so the
// same pictures came later and the clock-paced sound lay differently under them (the order test
// below shows pictures, sound and state unchanged frame by frame).
const PlayCase kPlays[] = {
    {"BusyRoom", [](const std::string &dir) { Sword1Data::writeBusyRoom(dir); }, {}, 300, 0xc014a0fed0ee94ebull, 0x7d2c79f841d1b7b3ull},
    // George walks round the bar to the key, takes it and says so.
    {"SmallGameKey", [](const std::string &dir) { Small::write(dir); },
     {{20, Small::kKeyX + Small::kKeyW / 2, Small::kKeyY + Small::kKeyH / 2}}, 400, 0xaa32104da8869b4eull, 0x03b9274b2bbf9833ull},
};

INSTANTIATE_TEST_SUITE_P(Plays, Sword1FramesDigest, testing::ValuesIn(kPlays),
                         [](const testing::TestParamInfo<PlayCase> &i) { return std::string(i.param.name); });

// The same plays told apart from their timing: the pictures in the order shown, the sound mixed
// a frame's worth at every picture (so each sound sits at the frame that started it, whatever
// the clock said), the script variables at the end, and, on their own, the times of the pictures.
struct OrderCase {
	const char *name;
	std::function<void(const std::string &)> write;
	std::vector<RoomClick> clicks;
	int frames;
	uint64_t order, sounds, state, times;
};

class Sword1FramesInOrder : public RoomPlay, public testing::WithParamInterface<OrderCase> {};

TEST_P(Sword1FramesInOrder, PicturesSoundsAndStateStayInTheirFrames) {
	const OrderCase &c = GetParam();
	Common::RandomSource::fixSeed(1);
	set("subtitles", "true");
	c.write(_data.path());
	launch(_data.path());
	TestSupport::RecordingSystem &audio = *(TestSupport::RecordingSystem *)OSystem::instance();
	TestSupport::Fnv1a order, sounds, times, state;
	uint64_t lastFrame = 0;
	int changed = 0;
	long loud = 0;
	size_t nextClick = 0;
	_system.onFrame = [&](int frame) {
		TestSupport::Fnv1a one;
		one.add(_system.screen.data(), _system.screen.size());
		one.add(_system.palette, sizeof(_system.palette));
		if (one.value != lastFrame) {
			lastFrame = one.value;
			changed++;
			order.add(&one.value, sizeof(one.value));
			times.add(&_system.millis, sizeof(_system.millis));
		}
		int16_t mix[1830 * 2];
		audio.mix((byte *)mix, (int)sizeof(mix));
		sounds.add(mix, sizeof(mix));
		for (int16_t v : mix)
			loud += v != 0;
		if (nextClick < c.clicks.size() && frame >= c.clicks[nextClick].at) {
			clickRoom(c.clicks[nextClick++]);
		}
	};
	_system.quitAfter = c.frames;
	EXPECT_EQ(_engine->run(), 0);
	_system.onFrame = nullptr;
	state.add(Sword1::Logic::_scriptVars, sizeof(Sword1::Logic::_scriptVars));
	EXPECT_GT(changed * 10, c.frames) << "frames that differ from the one before";
	EXPECT_GT(loud, 0) << "samples that are not silence";
	EXPECT_EQ(order.value, c.order) << std::hex << "order 0x" << order.value;
	EXPECT_EQ(sounds.value, c.sounds) << std::hex << "sounds 0x" << sounds.value;
	EXPECT_EQ(state.value, c.state) << std::hex << "state 0x" << state.value;
	EXPECT_EQ(times.value, c.times) << std::hex << "times 0x" << times.value;
}

// Only the times differ from 10 ms slices: frames of 83 ms where the slices made them 90.
const OrderCase kOrders[] = {
    {"BusyRoom", [](const std::string &dir) { Sword1Data::writeBusyRoom(dir); }, {}, 300, 0xcc8b9f59ee2e712bull, 0xec36f88c72cd766bull,
     0x770f53e6ab1bf228ull, 0xa9294ef0166bc2afull},
    {"SmallGameKey", [](const std::string &dir) { Small::write(dir); },
     {{20, Small::kKeyX + Small::kKeyW / 2, Small::kKeyY + Small::kKeyH / 2}}, 400, 0x95fe4d8afef5faf4ull, 0xec367447a75ff93full,
     0x8a32cb51055d2a17ull, 0x5d8cc3a101196ae5ull},
};

INSTANTIATE_TEST_SUITE_P(Plays, Sword1FramesInOrder, testing::ValuesIn(kOrders),
                         [](const testing::TestParamInfo<OrderCase> &i) { return std::string(i.param.name); });

// The pointer moved at each moment of a frame: how many pictures later the game has it. The
// game takes input between frames, so this pins which frame sees input that came when.
// The picture is shown 41 ms into the frame and the frame ends 42 ms later with a last read of
// the input. Sleeping 10 ms at a time, the picture came at 50 ms, the last read at 80 and the
// frame ended at 90, so input of the last 10 ms waited for the next frame: offsets 33 to 42
// are now seen a frame sooner, none later.
TEST_F(Sword1EngineTest, InputIsSeenInTheFrameItCameIn) {
	std::string seen;
	for (uint32 offset = 0; offset < 90; offset += 3) {
		Common::RandomSource::fixSeed(1);
		Small::write(_data.path());
		launch(_data.path());
		int movedAt = -1, seenAt = -1;
		_system.timed.clear();
		_system.events.clear();
		_system.updateCount = 0;
		_system.onFrame = [&](int frame) {
			if (frame == 30) {
				OSystem::Event move;
				move.type = OSystem::kEventMouseMove;
				move.mouse.x = 300;
				move.mouse.y = 300;
				_system.pushAt(_system.millis + offset, move);
				movedAt = frame;
			} else if (movedAt > 0 && seenAt < 0 && var(Sword1::POINTER_Y) == 300 + var(Sword1::SCROLL_Y) + 88) {
				seenAt = frame;
			}
		};
		_system.quitAfter = 40;
		EXPECT_EQ(_engine->run(), 0);
		_system.onFrame = nullptr;
		seen += seenAt < 0 ? '-' : (char)('0' + seenAt - movedAt);
	}
	EXPECT_EQ(seen, "111111111111111222222222222222");
}

// A joystick pointer steps at most once a read of the input, so while the pointer moves the
// waits read it every 10 ms as they always did; at rest they sleep to their deadlines.
TEST_F(Sword1EngineTest, WaitsReadTheInputOftenWhileThePointerMoves) {
	Small::write(_data.path());
	launch(_data.path());
	std::vector<uint> moving, resting;
	_system.onFrame = [&](int frame) {
		std::vector<uint> &into = frame > 20 && frame <= 30 ? moving : resting;
		into.insert(into.end(), _system.sleeps.begin(), _system.sleeps.end());
		_system.sleeps.clear();
		if (frame >= 20 && frame < 30)
			_system.pushMouse(OSystem::kEventMouseMove, 300 + frame, 300);
	};
	_system.quitAfter = 45;
	EXPECT_EQ(_engine->run(), 0);
	_system.onFrame = nullptr;
	ASSERT_FALSE(moving.empty());
	for (uint ms : moving)
		EXPECT_LE(ms, 10u);
	EXPECT_GT(*std::max_element(resting.begin(), resting.end()), 40u);
}

} // End of namespace frames_digest_test
} // End of namespace Sword1Test
