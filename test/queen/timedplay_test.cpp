// The real game played on a virtual clock with input at set times of it: every picture shown
// with its time, every sample mixed (music, effects, speech) and the state at the end pinned,
// so that work on how the engine waits or draws keeps what the player sees, hears and does.
#include "common/util.h"
#include "queen/command.h"
#include "queen/display.h"
#include "queen/graphics.h"
#include "queen/grid.h"
#include "queen/input.h"
#include "queen/logic.h"
#include "queen/music.h"
#include "queen/queen.h"
#include "queen/sound.h"

#include "support/play_digest.h"
#include "queen_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace QueenTest;

namespace {

enum { kRadiator = 541, kAnderson = 548 };

// Hands each event over at the first read at or after its time; every 10 ms of the clock it
// mixes 10 ms of sound, as a sound card would pull it.
class TimedSystem : public TestSupport::RecordingSystem {
public:
	void at(uint32 time, const Event &event) { _due.insert(std::make_pair(time, event)); }
	void mouseAt(uint32 time, int type, int x, int y) {
		Event e;
		e.type = type;
		e.mouse = Common::Point((int16)x, (int16)y);
		at(time, e);
	}
	void keyAt(uint32 time, int keycode, byte flags = 0) {
		Event e;
		e.type = kEventKeyDown;
		e.kbd.keycode = keycode;
		e.kbd.ascii = (uint16)keycode;
		e.kbd.flags = flags;
		at(time, e);
		e.type = kEventKeyUp;
		at(time, e);
	}
	bool pending() const { return !_due.empty(); }

	bool pollEvent(Event &event) override {
		if (_due.empty() || _due.begin()->first > millis)
			return false;
		event = _due.begin()->second;
		_due.erase(_due.begin());
		if (event.type == kEventMouseMove || event.type == kEventLButtonDown || event.type == kEventRButtonDown) {
			mouseX = event.mouse.x;
			mouseY = event.mouse.y;
		}
		return true;
	}
	void delayMillis(uint msecs) override {
		for (uint i = 0; i < msecs; ++i) {
			++millis;
			if (millis % 10 == 0)
				mixTo(millis);
		}
	}

	// The process's platform object, which holds the mixer's callback.
	TestSupport::RecordingSystem *mixer = nullptr;
	TestSupport::PlayDigest digest;
	int changedPictures = 0;
	int loudSamples = 0;

private:
	void mixTo(uint32 now) {
		const uint64_t want = (uint64_t)now * (uint32)outputRate / 1000;
		if (want <= _mixed)
			return;
		const size_t frames = (size_t)(want - _mixed);
		_mixed = want;
		_buf.assign(frames * 2, 0);
		if (!mixer)
			return;
		mixer->mix((byte *)_buf.data(), (int)(_buf.size() * 2));
		digest.heard(_buf.data(), _buf.size());
		for (int16_t s : _buf)
			loudSamples += s != 0;
	}

	std::multimap<uint32, Event> _due;
	uint64_t _mixed = 0;
	std::vector<int16_t> _buf;
};

class QueenTimedPlay : public ::testing::Test {
protected:
	void TearDown() override {
		harness.reset();
		Common::ConfigManager::instance().removeKey("music_driver", Common::ConfigManager::kTransientDomain);
	}
	void start(const std::string &dir) {
		// the display's and the music's own random sources too, not seeded from the clock
		Common::RandomSource::fixSeed(90);
		// taken before the engine: asked for again, the object is reset and loses the mixer
		platform.mixer = &TestSupport::recordingSystem();
		harness.reset(new EngineHarness(dir, true, &platform, "adlib"));
		platform.onUpdateScreen = [this]() {
			const uint64_t before = platform.digest.last;
			platform.digest.shown(platform);
			platform.changedPictures += platform.digest.last != before;
		};
		vm()->sound()->musicToggle(true);
		vm()->music()->setVolume(200);
		logic()->start();
	}
	Queen::QueenEngine *vm() { return harness->engine; }
	Queen::Logic *logic() { return vm()->logic(); }

	// The middle of an object's box on the screen, and of a verb's zone on the panel.
	Common::Point objectPoint(uint16 obj) {
		const Queen::Box &b = vm()->grid()->objectBox(obj);
		return Common::Point((int16)((b.x1 + b.x2) / 2 - vm()->display()->horizontalScroll()),
		                     (int16)((b.y1 + b.y2) / 2));
	}
	Common::Point verbPoint(uint16 zone) {
		const Queen::Box &b = vm()->grid()->zone(Queen::GS_PANEL, zone);
		return Common::Point((int16)((b.x1 + b.x2) / 2), (int16)(150 + (b.y1 + b.y2) / 2));
	}
	void clickAt(uint32 time, Common::Point p) {
		platform.mouseAt(time, OSystem::kEventMouseMove, p.x, p.y);
		platform.mouseAt(time, OSystem::kEventLButtonDown, p.x, p.y);
	}

	// What the play leaves that matters: where Joe stands and how, the room, the game's
	// state words, the inventory, the command line, the idle count and the fast mode.
	uint64_t stateDigest() {
		std::vector<int> s;
		const Queen::BobSlot *joe = vm()->graphics()->bob(0);
		s.push_back(logic()->currentRoom());
		s.push_back(joe->x);
		s.push_back(joe->y);
		s.push_back(joe->frameNum);
		s.push_back(joe->moving);
		s.push_back(logic()->joeFacing());
		for (int i = 0; i < Queen::GAME_STATE_COUNT; ++i)
			s.push_back(logic()->gameState(i));
		for (int i = 0; i < 4; ++i)
			s.push_back(logic()->findInventoryItem(i));
		for (const char *c = vm()->command()->sentence().text(); *c; ++c)
			s.push_back(*c);
		s.push_back((int)vm()->input()->idleTime());
		s.push_back(vm()->input()->fastMode());
		return TestSupport::PlayDigest::ofNumbers(s);
	}

	TimedSystem platform;
	std::unique_ptr<EngineHarness> harness;
};

} // End of anonymous namespace

// The intro, then the hotel room: pointer moves over its objects, a verb key and a click on
// the radiator (Joe walks there and speaks), a text skipped with the space bar, a walk by a
// click on the floor, a verb from the panel on Anderson, a stretch in fast mode. The input
// comes at odd times of the clock, so it falls in every part of a frame's wait. The waits
// read the input less often than on every 20 ms step, but last on the same step, so each frame
// sees the same input: nothing here may differ, not even a picture's time.
TEST_F(QueenTimedPlay, IntroAndHotelRoomShowSoundAndActTheSame) {
	const std::string dir = realDataDir();
	if (dir.empty())
		GTEST_SKIP() << "queen.1c not found (PELLMAR_GAMES or ~/.cache/pellmar-games/queen)";
	start(dir);
	vm()->mainLoopStep(); // the intro, into the hotel room
	ASSERT_EQ(70, logic()->currentRoom());
	const uint32 introEnd = platform.millis;
	const uint64_t introPictures = platform.digest.pictures;
	const int introChanged = platform.changedPictures;

	const uint32 t = introEnd;
	const Common::Point radiator = objectPoint(kRadiator), anderson = objectPoint(kAnderson);
	platform.mouseAt(t + 233, OSystem::kEventMouseMove, 20, 60);
	platform.mouseAt(t + 417, OSystem::kEventMouseMove, radiator.x, radiator.y);
	platform.mouseAt(t + 655, OSystem::kEventMouseMove, anderson.x, anderson.y);
	platform.keyAt(t + 1291, 'l');
	clickAt(t + 1587, radiator);
	platform.keyAt(t + 4093, ' ');
	clickAt(t + 9381, Common::Point(200, 130));
	platform.mouseAt(t + 10449, OSystem::kEventMouseMove, 250, 120);
	clickAt(t + 11007, verbPoint(5));
	clickAt(t + 11298, anderson);
	platform.keyAt(t + 17789, 'f', OSystem::kKeyFlagCtrl);
	clickAt(t + 18345, Common::Point(100, 135));
	platform.keyAt(t + 19921, 'f', OSystem::kKeyFlagCtrl);
	platform.mouseAt(t + 20463, OSystem::kEventMouseMove, 160, 100);
	while (platform.millis < t + 24000)
		vm()->mainLoopStep();
	EXPECT_FALSE(platform.pending());
	EXPECT_EQ(100, vm()->graphics()->bob(0)->x) << "Joe walked to the last click";
	EXPECT_EQ(135, vm()->graphics()->bob(0)->y);

	EXPECT_GT(introChanged, 100);
	EXPECT_GT(platform.changedPictures, introChanged + 20);
	EXPECT_GT(platform.loudSamples, 100000) << "music and speech are heard";
	const uint64_t pictures = platform.digest.pictures, samples = platform.digest.samples, state = stateDigest();
	EXPECT_EQ(289850u, introEnd) << "the intro lasts that long on the clock";
	EXPECT_EQ(0x2e217d91c471b633ULL, introPictures) << std::hex << introPictures;
	EXPECT_EQ(2303, introChanged);
	EXPECT_EQ(0x2af0d62890a9bec5ULL, pictures) << std::hex << pictures;
	EXPECT_EQ(0x659a7a5b7b555591ULL, samples) << std::hex << samples;
	EXPECT_EQ(0x1534de5fbbd94ab0ULL, state) << std::hex << state;
	EXPECT_EQ(2414, platform.changedPictures);
}
