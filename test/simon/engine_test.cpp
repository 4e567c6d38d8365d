// The engine object: the target upgrade, set-up from the settings, the event pump and VGA
// clock, and whole runs of built games on the ticking platform.
#include "simon_fixture.h"

#include "common/file.h"
#include "simon/sound.h"
#include "sound/mixer.h"

#include <algorithm>

using namespace SimonTest;
using namespace SimonData;

namespace {

class EngineTest : public EngineFixture {
protected:
	bool logged(const std::string &line) const {
		return std::find(_system.log.begin(), _system.log.end(), line) != _system.log.end();
	}
	void key(int keycode, byte flags = 0) { _system.pushKey(keycode, (uint16)keycode, flags); }
};

TEST_F(EngineTest, OldTargetsAreUpgraded) {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	const Common::String oldDomain = cm.getActiveDomain();
	cm.loadConfigFile(_home->file("simon.ini").c_str());
	struct Case {
		const char *target, *gameid, *platform;
	} cases[] = {
		{"simon1talkie", "simon1", "pc"},
		{"simon1acorn", "simon1", "acorn"},
		{"simon2mac", "simon2", "macintosh"},
		{"simon1", "simon1", nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.target);
		_detector->setTarget(c.target);
		_detector->_game.gameid = c.target;
		testing::internal::CaptureStderr();
		Engine *engine = Simon::Engine_SIMON_create(_detector.get(), &_system);
		const std::string err = testing::internal::GetCapturedStderr();
		delete engine;
		EXPECT_STREQ(c.gameid, _detector->_game.gameid);
		if (c.platform) {
			EXPECT_STREQ(c.gameid, cm.get("gameid").c_str());
			EXPECT_STREQ(c.platform, cm.get("platform").c_str());
			EXPECT_NE(std::string::npos, err.find(std::string("Target upgraded from ") + c.target + " to " + c.gameid));
			EXPECT_NE(std::string::npos, _home->readFile("simon.ini").find(std::string("[") + c.target + "]\ngameid=" + c.gameid));
		} else {
			EXPECT_FALSE(cm.hasKey("platform", c.target));
			EXPECT_EQ(std::string::npos, err.find("Target upgraded"));
		}
		cm.removeGameDomain(c.target);
	}
	if (!oldDomain.isEmpty())
		cm.setActiveDomain(oldDomain);
}

TEST_F(EngineTest, PerGameConstants) {
	struct Case {
		int row;
		int tables, text, opcodes, vgaSize, tablesSize, music, effects, width, height;
	} cases[] = {
		{kRowDosCd, 394, 365, 64, 1000000, 50000, 329, 0, 320, 200},
		{kRowSimon2Talkie, 395, 375, 75, 2000000, 100000, 282, 415, 320, 200},
		{kRowFeeble, 0, 0, 85, 7500000, 200000, 0, 0, 640, 480},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.row);
		_engine.reset();
		_system.log.clear();
		Simon::SimonEngine *vm = makeEngine(c.row);
		EXPECT_EQ(c.tables, vm->_tablesEntryBase);
		EXPECT_EQ(c.text, vm->_textEntryBase);
		EXPECT_EQ(c.opcodes, vm->_vgaOpcodeCount);
		EXPECT_EQ(c.vgaSize, vm->_vgaBufferSize);
		EXPECT_EQ(c.tablesSize, vm->_tablesMemSize);
		EXPECT_EQ(c.music, vm->_musicEntryBase);
		EXPECT_EQ(c.effects, vm->_effectsEntryBase);
		EXPECT_EQ(1, vm->_vgaDelayBase);
		EXPECT_TRUE(logged("initSize " + std::to_string(c.width) + " " + std::to_string(c.height) + " -1"));
		EXPECT_EQ(c.row == kRowFeeble, logged("setGraphicsMode 1"));
		EXPECT_TRUE(logged("setFeatureState 3 1"));
	}
}

TEST_F(EngineTest, VolumesAndMusicSettings) {
	set("sfx_volume", "100");
	set("music_volume", "150");
	set("music_mute", "true");
	set("slow_down", "3");
	Simon::SimonEngine *vm = makeEngine(kRowDosCd);
	EXPECT_EQ(100, vm->_mixer->getVolumeForSoundType(Audio::Mixer::kSoundTypeEffects));
	EXPECT_EQ(150, vm->_mixer->getVolumeForSoundType(Audio::Mixer::kSoundTypeMusic));
	EXPECT_EQ(150, vm->midi().getMasterVolume());
	EXPECT_TRUE(vm->midi().isPaused());
	EXPECT_EQ(1, vm->_musicPaused);
	EXPECT_EQ(3, vm->_slowDown);
	EXPECT_EQ(kMidiDriverNull, vm->_midiDriver);
	vm->setSfxVolume(40);
	EXPECT_EQ(40, vm->_mixer->getVolumeForSoundType(Audio::Mixer::kSoundTypeEffects));

	_engine.reset();
	set("slow_down", "0");
	vm = makeEngine(kRowDosCd);
	EXPECT_EQ(1, vm->_slowDown);
}

TEST_F(EngineTest, SubtitlesBySettings) {
	struct Case {
		int row;
		const char *language, *subtitles, *speechMute;
		int expected;
	} cases[] = {
		{kRowDosCd, "fr", nullptr, nullptr, 1},  // Simon 1 past English and German keeps them on
		{kRowDosCd, "fr", "false", nullptr, 0},
		{kRowDosCd, "", nullptr, nullptr, 1},    // no language counts as past German
		{kRowDosCd, "de", nullptr, nullptr, 0},  // the setting's default
		{kRowDosCd, "en", "true", nullptr, 1},
		{kRowSimon2Hebrew, "hb", nullptr, nullptr, 1},
		{kRowSimon2Talkie, "en", "false", "true", 1}, // no speech: subtitles
		{kRowSimon2Talkie, "en", "false", nullptr, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.row) + c.language);
		_engine.reset();
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		for (const char *k : {"subtitles", "speech_mute"})
			if (cm.hasKey(k, Common::ConfigManager::kTransientDomain))
				cm.removeKey(k, Common::ConfigManager::kTransientDomain);
		set("language", c.language);
		if (c.subtitles)
			set("subtitles", c.subtitles);
		if (c.speechMute)
			set("speech_mute", c.speechMute);
		Simon::SimonEngine *vm = makeEngine(c.row);
		EXPECT_EQ(c.expected, vm->_subtitles);
		EXPECT_EQ(c.speechMute ? 0 : 1, vm->_speech);
	}
}

TEST_F(EngineTest, LanguageFoldersJoinTheSearchPath) {
	writeGame({{"french/FRONLY", "fr"}, {"german/DEONLY", "de"}, {"voices/VOICES1.DAT", "v"}});
	set("language", "fr");
	makeEngine(kRowDosCd);
	EXPECT_TRUE(Common::File().open("FRONLY"));
	_engine.reset();
	set("language", "de");
	makeEngine(kRowDosCd);
	EXPECT_FALSE(Common::File().open("DEONLY"));
	EXPECT_FALSE(Common::File().open("FRONLY"));
	EXPECT_FALSE(Common::File().open("VOICES1.DAT"));
	_engine.reset();
	makeEngine(kRowSimon2Talkie);
	EXPECT_TRUE(Common::File().open("VOICES1.DAT"));
}

TEST_F(EngineTest, VgaClockPeriods) {
	struct Case {
		int row;
		const char *slowDown;
		bool fast;
		uint32 tick;   // _lastAnimTick after delay(1000): ticks run before each sleep
		uint32 millis; // sleeps come in slices of 20 ms times the slow-down
	} cases[] = {
		{kRowDosCd, "1", false, 950, 1000},
		{kRowSimon2Talkie, "1", false, 945, 1000},
		{kRowSimon2Talkie, "2", false, 900, 1000},
		{kRowDosCd, "2", false, 900, 1000},
		{kRowFeeble, "3", false, 900, 1020},
		{kRowSimon2Talkie, "2", true, 990, 1000},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.row) + " " + c.slowDown);
		_engine.reset();
		set("slow_down", c.slowDown);
		Simon::SimonEngine *vm = makeEngine(c.row);
		vm->_fastMode = c.fast;
		_system.millis = 0;
		_system.slept = 0;
		vm->delay(1000);
		EXPECT_EQ(c.millis, _system.millis);
		EXPECT_EQ(c.tick, vm->_lastAnimTick);
	}
}

TEST_F(EngineTest, StalledClockCatchesUpOnce) {
	Simon::SimonEngine *vm = makeEngine(kRowDosCd);
	// Two periods behind: two ticks, one period each.
	_system.millis = 100;
	_system.slept = 0;
	vm->delay(0);
	EXPECT_EQ(100u, vm->_lastAnimTick);
	EXPECT_EQ(0u, _system.slept);
	// Three or more behind: the clock jumps to the present.
	_system.millis = 100 + 170;
	vm->delay(0);
	EXPECT_EQ(270u, vm->_lastAnimTick);
	// Paused: no tick.
	vm->_pause = 1;
	_system.millis = 400;
	vm->delay(0);
	EXPECT_EQ(270u, vm->_lastAnimTick);
}

// A wait sleeps until what is due, but keeps the pace of the loop that slept a slice (20 ms
// times the slow-down, at most the amount) at a time: the ticks due before its last slice
// run inside it, it returns at the first slice at or past the amount.
TEST_F(EngineTest, WaitsKeepThePaceOfTheirSlices) {
	struct Case {
		int row;
		const char *slowDown;
		uint32 start, lastTick; // the clock and _lastAnimTick at the call
		uint amount;
	} cases[] = {
		{kRowDosCd, "1", 0, 0, 100},      {kRowDosCd, "1", 30, 0, 100},    {kRowDosCd, "1", 37, 0, 100},
		{kRowDosCd, "1", 45, 0, 100},     {kRowDosCd, "1", 7, 0, 10},      {kRowDosCd, "1", 48, 0, 5},
		{kRowDosCd, "1", 13, 0, 1000},    {kRowDosCd, "1", 0, 0, 30},      {kRowSimon2Talkie, "1", 31, 0, 100},
		{kRowSimon2Talkie, "1", 44, 0, 90}, {kRowSimon2Talkie, "2", 10, 0, 100}, {kRowFeeble, "3", 5, 0, 100},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.row) + " slow " + c.slowDown + " at " + std::to_string(c.start) + " for " +
		             std::to_string(c.amount));
		_engine.reset();
		set("slow_down", c.slowDown);
		Simon::SimonEngine *vm = makeEngine(c.row);
		// The loop of slices: a look at start and after each slice before the end.
		const uint32 period = vm->tickPeriod(), slice = 20 * (uint32)atoi(c.slowDown);
		const uint32 step = c.amount < slice ? c.amount : slice;
		uint32 tick = c.lastTick, look = c.start, ticks = 0;
		for (; look < c.start + c.amount; look += step)
			for (; tick + period <= look; ticks++)
				tick += period;
		_system.millis = c.start;
		vm->_lastAnimTick = c.lastTick;
		const uint16 frames = vm->_vgaFrameCount;
		vm->delay(c.amount);
		EXPECT_EQ(look, _system.millis);
		EXPECT_EQ(tick, vm->_lastAnimTick);
		EXPECT_EQ(ticks, (uint32)(uint16)(vm->_vgaFrameCount - frames));
	}
}

// Waiting for a tick 10 ms at a time, in one call: it returns when the call that ran the tick
// (or saw input) would have, and draws the random numbers those calls drew.
TEST_F(EngineTest, WaitingForATickIsTheLoopOfItsCalls) {
	struct Case {
		int row;
		uint32 start, lastTick;
		int keyAt; // the clock at which a key comes, -1 none
	} cases[] = {
		{kRowDosCd, 1000, 1000, -1},         {kRowDosCd, 1003, 1000, -1}, {kRowDosCd, 1050, 1000, -1},
		{kRowDosCd, 1020, 1000, 1000},       {kRowDosCd, 1020, 1000, 1025}, {kRowDosCd, 1001, 1000, 1045},
		{kRowSimon2Talkie, 1012, 1035, -1},  {kRowSimon2Talkie, 1040, 1000, -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.row) + " at " + std::to_string(c.start) + " key " + std::to_string(c.keyAt));
		uint32 endAt[2], tickAt[2];
		uint rnd[2];
		int pressed[2];
		for (int once = 0; once < 2; once++) {
			_engine.reset();
			Simon::SimonEngine *vm = makeEngine(c.row);
			vm->_rnd.setSeed(1234);
			vm->_keyPressed = 0;
			_system.events.clear();
			_system.millis = c.start;
			vm->_lastAnimTick = c.lastTick;
			if (c.keyAt >= 0 && (uint32)c.keyAt <= c.start)
				key(';');
			_system.afterTick = [&]() {
				if (c.keyAt > (int)c.start && _system.millis == (uint32)c.keyAt)
					key(';');
			};
			const uint16 frames = vm->_vgaFrameCount;
			do {
				if (once)
					vm->delayUntilTick(10);
				else
					vm->delay(10);
			} while (vm->_vgaFrameCount == frames && !vm->_keyPressed);
			_system.afterTick = nullptr;
			endAt[once] = _system.millis;
			tickAt[once] = vm->_lastAnimTick;
			rnd[once] = vm->_rnd.getRandomNumber(0xFFFF);
			pressed[once] = vm->_keyPressed;
		}
		EXPECT_EQ(pressed[0], pressed[1]);
		EXPECT_EQ(tickAt[0], tickAt[1]);
		if (c.keyAt < 0 || (uint32)c.keyAt <= c.start) {
			EXPECT_EQ(endAt[0], endAt[1]);
			EXPECT_EQ(rnd[0], rnd[1]);
		} else {
			// Input that comes while it sleeps is seen at the tick, up to 50 ms later.
			EXPECT_GE(endAt[1], endAt[0]);
			EXPECT_LE(endAt[1], endAt[0] + 50);
		}
	}
}

TEST_F(EngineTest, QuickKeys) {
	Simon::SimonEngine *vm = makeEngine(kRowDosCd);
	vm->_mouseHideCount = 1;
	key('0', OSystem::kKeyFlagCtrl);
	vm->delay(0);
	EXPECT_EQ(2, vm->_quickRequestKind);
	EXPECT_EQ(10, vm->_quickRequestSlot);
	EXPECT_STREQ("Quicksave 10", vm->_quickRequestName);
	key('3', OSystem::kKeyFlagAlt);
	vm->delay(0);
	EXPECT_EQ(1, vm->_quickRequestKind);
	EXPECT_EQ(3, vm->_quickRequestSlot);
	EXPECT_STREQ("Quicksave 3", vm->_quickRequestName);
	// Ctrl with Shift is no quick key.
	key('4', OSystem::kKeyFlagCtrl | OSystem::kKeyFlagShift);
	vm->delay(0);
	EXPECT_EQ(3, vm->_quickRequestSlot);
	EXPECT_EQ('4', vm->_keyPressed);
}

TEST_F(EngineTest, CtrlAOpensTheAboutBox) {
	Simon::SimonEngine *vm = makeEngine(kRowDosCd);
	// The box runs on the program's platform; a click there closes it.
	_platform->pushMouse(OSystem::kEventLButtonDown, 50, 50);
	_platform->pushMouse(OSystem::kEventLButtonUp, 50, 50);
	key('a', OSystem::kKeyFlagCtrl);
	vm->delay(0);
	EXPECT_TRUE(_platform->events.empty());
	EXPECT_EQ('a', vm->_keyPressed);
}

TEST_F(EngineTest, EventsReachTheGame) {
	for (int row : {kRowDosCd, kRowSimon2Talkie}) {
		_engine.reset();
		Simon::SimonEngine *vm = makeEngine(row);
		key('f', OSystem::kKeyFlagCtrl);
		vm->delay(0);
		EXPECT_EQ(1, vm->_fastMode);
		key('f', OSystem::kKeyFlagCtrl);
		key('x');
		vm->delay(0);
		EXPECT_EQ(0, vm->_fastMode);
		EXPECT_EQ('x', vm->_keyPressed);
		_system.pushKey(8, 8);
		vm->delay(0);
		EXPECT_EQ(8, vm->_keyPressed);

		_system.pushMouse(OSystem::kEventMouseMove, 123, 45);
		_system.pushMouse(OSystem::kEventLButtonDown, 123, 45);
		_system.pushMouse(OSystem::kEventLButtonDown, 123, 45);
		_system.pushMouse(OSystem::kEventRButtonDown, 123, 45);
		vm->delay(0);
		EXPECT_EQ(123, vm->_eventMouseX);
		EXPECT_EQ(45, vm->_eventMouseY);
		EXPECT_EQ(2, vm->_leftButtonDown);
		EXPECT_EQ(row == kRowDosCd ? 1 : 0, vm->_skipSpeech);
		EXPECT_EQ(row == kRowDosCd ? 0 : 1, vm->_exitCutscene);

		OSystem::Event quit;
		quit.type = OSystem::kEventQuit;
		_system.pushEvent(quit);
		_system.pushKey('y', 'y');
		const int quits = _system.quitCount;
		vm->delay(500);
		EXPECT_TRUE(vm->quitRequested());
		EXPECT_EQ(quits + 1, _system.quitCount);
		// Nothing after the quit is taken; the wait ends at once.
		EXPECT_EQ(8, vm->_keyPressed);
		const uint32 now = _system.millis;
		vm->delay(500);
		EXPECT_EQ(now, _system.millis);
		_system.events.clear();
	}
}

// Whole games: loaded, started and quit by the platform; run returns.
TEST_F(EngineTest, BuiltGamesRunUntilQuit) {
	set("language", "en");
	for (int row : {kRowDosCd, kRowSimon2Talkie, kRowFeeble, kRowDosFloppy, kRowAmigaFloppy, kRowAcornCd}) {
		SCOPED_TRACE(row);
		_engine.reset();
		_data.reset(new TestSupport::TempDir());
		writeGame(miniGame(editionOf(row)));
		Simon::SimonEngine *vm = makeEngine(row);
		runGame(vm, 3000);
		EXPECT_TRUE(vm->quitRequested());
		EXPECT_GE(_system.millis, 3000u);
		EXPECT_LT(_system.millis, 3200u);
		EXPECT_GE(vm->_lastAnimTick, 2900u);
		// The start-up's time event for subroutine 1 has run in the main loop's idle step.
		EXPECT_EQ(nullptr, vm->_timeEventList);
		EXPECT_EQ(vm->derefItem(1), vm->_playerItem);
		EXPECT_EQ(200, vm->_mouseHideCount);
		EXPECT_EQ(row == kRowFeeble || row == kRowDosFloppy || row == kRowAmigaFloppy, vm->_gameOffsets == nullptr);
		// Floppies always show them; English talkies by the setting's default.
		EXPECT_EQ((vm->getFeatures() & Simon::kFeatureTalkie) ? 0 : 1, vm->_subtitles);
		EXPECT_EQ(stdout, vm->_dumpFile);
	}
}

TEST_F(EngineTest, ErrorsKeepTheirText) {
	Simon::SimonEngine *vm = makeEngine(kRowDosCd);
	char out[1024];
	vm->formatErrorMessage("Recursion error", out);
	EXPECT_STREQ("Recursion error", out);
}

} // End of anonymous namespace
