// Random play on the real game: pointer, clicks, keys, journal saves and loads, for a few thousand frames.
#include "common/config-manager.h"
#include "queen/logic.h"
#include "queen/queen.h"

#include "queen_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
using namespace QueenTest;


TEST(QueenRandomPlay, NothingFatalInAFewThousandFrames) {
	const std::string data = realDataDir();
	if (data.empty()) GTEST_SKIP();
	const int frames = 2000;
	// saves land in the game folder: a copy of it by link
	TestSupport::TempDir dir;
	symlink((data + "/queen.1c").c_str(), (dir.path() + "/queen.1c").c_str());
	HookedSystem platform;
	std::unique_ptr<EngineHarness> h;
	Common::RandomSource rnd;
	rnd.setSeed(1);
	auto rand = [&rnd]() { return (int)rnd.getRandomNumber(0x7FFF); };
	long idle = 0;
	auto start = [&]() {
		platform.onIdle = nullptr;
		h.reset();
		h.reset(new EngineHarness(dir.path(), false, &platform));
		h->engine->logic()->start();
	};
	start();
	std::function<void()> monkey = [&]() {
		if (++idle == 400000) {
			ADD_FAILURE() << "stuck in room " << h->engine->logic()->currentRoom();
			h->engine->quitGame();
		}
		const int r = rand() % 100;
		const int x = rand() % 320, y = rand() % 200;
		if (r < 30)
			platform.pushMouse(OSystem::kEventMouseMove, x, y);
		else if (r < 55)
			platform.pushMouse(OSystem::kEventLButtonDown, x, (r & 1) ? 150 + rand() % 50 : y);
		else if (r < 60)
			platform.pushMouse(OSystem::kEventRButtonDown, x, y);
		else if (r < 75) {
			static const int keys[] = { 282, 286, 27, 27, '1', '2', '3', '4', '5', '0', 'o', 'c', 'm', 'g', 'l', 'p',
			                            't', 'u', 'x', 13, 32, 32, ',', '.', 8, 287, 292 };
			const int k = keys[rand() % (sizeof(keys) / sizeof(keys[0]))];
			platform.pushKey(k, (uint16)(k < 256 ? k : 0));
		} else if (r < 77) {
			// a save or a load through the journal
			platform.pushKey(282, 0);
			if (rand() & 1) {
				platform.pushMouse(OSystem::kEventLButtonDown, 64, 72);
				platform.pushKey('a', 'a');
				platform.pushKey(13, 13);
			} else {
				platform.pushMouse(OSystem::kEventLButtonDown, 64, 24);
				platform.pushMouse(OSystem::kEventLButtonDown, 64, 72);
			}
		}
	};
	platform.onIdle = monkey;
	for (int i = 0; i < frames; ++i) {
		idle = 0;
		h->engine->mainLoopStep();
		// the journal's quit: a new game
		if (h->engine->quitRequested()) {
			start();
			platform.onIdle = monkey;
		}
	}
	platform.onIdle = nullptr;
	EXPECT_FALSE(h->engine->quitRequested());
	EXPECT_NE(0, h->engine->logic()->currentRoom());
	h.reset();
	// the journal's option changes are written to the configuration: later tests start clean
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	const Common::String domain = cm.getActiveDomain().isEmpty() ? Common::String(Common::ConfigManager::kApplicationDomain) : cm.getActiveDomain();
	for (const char *key : { "music_volume", "music_mute", "sfx_mute", "talkspeed", "speech_mute", "subtitles" })
		if (cm.hasKey(key, domain))
			cm.removeKey(key, domain);
}
