// The engine on a built game: detection, start-up, the game cycles running the run list,
// the session change, the boot parameter, input and the settings.
#include "base/plugins.h"
#include "common/config-manager.h"
#include "common/fs.h"
#include "sound/mixer.h"
#include "sword2/defs.h"
#include "sword2/console.h"
#include "sword2/logic.h"
#include "sword2/mouse.h"
#include "sword2/resman.h"
#include "sword2/screen.h"
#include "sword2/sound.h"

#include "sword2_fixture.h"

#include <algorithm>

namespace Sword2Test {
namespace {

using namespace Sword2Data;

// One folder to detect in: the files written into it, and the game ids expected back, in the order
// the plugin returns them.
struct DetectCase {
	std::vector<std::string> files;
	std::vector<std::string> games;
};

// Each row gets a fresh folder, and its listing goes to the one plugin with the engine's name. The
// ids are compared as whole vectors, so a missing game, an extra one or a changed order fails the
// row.
TEST(Sword2DetectTest, EachRowByItsFile) {
	const std::vector<DetectCase> cases = {
	    {{"players.clu"}, {"sword2", "sword2demo"}},
	    {{"PLAYERS.CLU", "resource.inf"}, {"sword2", "sword2demo"}},
	    {{"r2ctlns.ocx"}, {"sword2alt"}},
	    {{"r2ctlns.ocx", "players.clu"}, {"sword2", "sword2alt", "sword2demo"}},
	    {{"resource.inf", "resource.tab"}, {}},
	};
	// The null entry ends the list, as no count is passed with it.
	const PluginManager::RegisterFunc regs[] = {Engine_SWORD2_registerPlugin, nullptr};
	PluginManager &pm = PluginManager::instance();
	pm.loadPlugins(regs);
	for (const DetectCase &c : cases) {
		TestSupport::TempDir dir;
		for (const std::string &f : c.files)
			dir.writeFile(f, "x");
		// A folder of that name is not a file.
		dir.makeDir("players.clu.d");
		// The listing takes in folders as well as files, so the detector is handed the folder made
		// above too. The last row expects no game in spite of it.
		const FSList files = FilesystemNode(dir.path().c_str()).listDir(AbstractFilesystemNode::kListAll);
		// Declared inside the loop so that one row's games cannot carry over into the next.
		DetectedGameList found;
		for (const Plugin *p : pm.getPlugins())
			if (!strcmp(p->getName(), "Broken Sword 2"))
				found = p->detectGames(files);
		std::vector<std::string> ids;
		for (int i = 0; i < found.size(); i++)
			ids.push_back(found[i].gameid);
		EXPECT_EQ(ids, c.games) << c.files[0];
	}
}

class Sword2EngineTest : public Sword2Fixture {
protected:
	// Looked up through the engine at each call, so it is valid only between start() and the
	// engine's reset.
	Sword2::Logic *logic() { return _engine->_logic; }
	int32 var(uint32 n) { return logic()->readVar(n); }
};

// Runs past the session change and accounts for every cycle through counters that the game's
// scripts keep in global variables. The cycle of the change belongs to both sessions, which is
// where the extra ones in the expected values come from.
TEST_F(Sword2EngineTest, StartsTheScreenManagerAndRunsTheSessions) {
	start(smallGame());
	EXPECT_EQ(var(kVarScreenManager), 949);
	EXPECT_EQ(var(Sword2::kVarDemo), 0);
	EXPECT_EQ(logic()->currentRunList(), (uint32)kFirstRunList);
	// The two screen managers of "startup.inf" registered their start points.
	ASSERT_EQ(_engine->_totalScreenManagers, 2u);
	ASSERT_EQ(_engine->_totalStartups, 2u);
	EXPECT_STREQ(_engine->_startList[0].description, "Start 949");
	EXPECT_EQ(_engine->_startList[1].res, 950u);
	// Resources 1 and 8 stay open.
	EXPECT_EQ(_engine->_resman->resList()[1].refCount, 1);
	EXPECT_EQ(_engine->_resman->resList()[8].refCount, 1);

	// Must lie beyond kSessionChangeCycle, or the second session would never be seen.
	const int n = 130;
	cycles(n);
	EXPECT_EQ(_engine->_cycleCount, (uint32)n);
	EXPECT_EQ(var(kVarCounter), kSessionChangeCycle);
	EXPECT_EQ(var(kVarCounterService), kSessionChangeCycle);
	// The player is in both run lists, so it runs twice in the cycle of the change.
	const int playerRuns = n + 1;
	EXPECT_EQ(var(kVarPlayerService), playerRuns);
	// The player pauses on every second run: 131 runs give (131 - 1) / 2 = 65 pauses.
	EXPECT_EQ(var(kVarPlayerPauses), (playerRuns - 1) / 2);
	EXPECT_EQ(var(kVarEventCycle), kEventCycle);
	EXPECT_EQ(var(kVarSyncSeen), kSyncValue);
	// This counter starts level with kVarCounter but misses the cycle of the change, so it ends
	// one behind.
	EXPECT_EQ(var(kVarKilledCounter), kSessionChangeCycle - 1);
	// The new run list already runs in the cycle that sets it. With kVarCounter this adds up to n
	// + 1, the shared cycle being counted twice.
	EXPECT_EQ(var(kVarSecondSession), n - kSessionChangeCycle + 1);
	EXPECT_EQ(logic()->currentRunList(), (uint32)kSecondRunList);
	// The kill list went with the session: object 203 left memory, the others stayed.
	EXPECT_EQ(_engine->_resman->resList()[203].ptr, nullptr);
	EXPECT_NE(_engine->_resman->resList()[202].ptr, nullptr);
	EXPECT_EQ(logic()->killCount(), 0u);
	EXPECT_EQ(logic()->eventCount(), 0u);

	// The receiver is back at level 0 after its event, and the player sits in a pause.
	byte *receiver = _engine->_resman->openResource(202);
	// The hub lies 44 bytes into the object's resource. It is read in place, so the resource stays
	// open until the checks on it are done.
	Sword2::ObjectHub hub(receiver + 44);
	EXPECT_EQ(hub.getLogicLevel(), 0u);
	// A script id holds the resource number in its upper 16 bits and the script's index in the
	// lower: 202 * 65536 + 3 is script 3 of object 202 itself.
	EXPECT_EQ(hub.getScriptId(1), 202u * 65536 + 3);
	_engine->_resman->closeResource(202);
	byte *player = _engine->_resman->openResource(8);
	const Sword2::LogicRecord playerLogic(player + 44 + 44 + 4 + kPlayerLogicOffset);
	EXPECT_EQ(playerLogic.getLooping(), 1);
	// An odd number of runs leaves the player within a pause, an even one between two. Here 131 %
	// 2 is 1, so the flag is still set.
	EXPECT_EQ(playerLogic.getPause(), playerRuns % 2 ? 1 : 0);
	_engine->_resman->closeResource(8);
}

// Stops one cycle short of the sync, so that the single cycle after it has to both send the sync
// and deliver it.
TEST_F(Sword2EngineTest, TheSyncReachesALaterReceiverInItsCycleAndIsGoneAfter) {
	start(smallGame());
	cycles(kSyncFromCycle - 1);
	EXPECT_EQ(var(kVarSyncSeen), 0);
	cycles(1);
	EXPECT_EQ(var(kVarSyncSeen), kSyncValue);
	// Cleared when the receiver has run.
	for (int i = 0; i < Sword2::Logic::kMaxSyncs; i++)
		EXPECT_EQ(logic()->syncs()[i].id, 0);
}

// The same start path with the demo flag: it shows in kVarDemo and picks screen manager 19 where
// the full game takes 949.
TEST_F(Sword2EngineTest, TheDemoBootsScreenManager19) {
	start(smallGame(kDemoRelease), true);
	EXPECT_EQ(var(Sword2::kVarDemo), 1);
	EXPECT_EQ(var(kVarScreenManager), 19);
	EXPECT_EQ(_engine->_totalScreenManagers, 1u);
}

TEST_F(Sword2EngineTest, BootParamBootsThatScreenManagerEvenInTheDemo) {
	set("boot_param", "950");
	// The parameter is set before this call because start-up is what reads it.
	start(smallGame(kDemoRelease), true);
	EXPECT_EQ(var(kVarScreenManager), 950);
	cycles(5);
	EXPECT_EQ(logic()->currentRunList(), (uint32)kBootRunList);
	// The booted session counts all five cycles and the first session's counter stays at 0, so the
	// usual start never ran on the way.
	EXPECT_EQ(var(kVarSecondSession), 5);
	EXPECT_EQ(var(kVarCounter), 0);
}

TEST_F(Sword2EngineTest, ACycleWithoutRunListDoesNothingButTheMouseAndSound) {
	Game g = smallGame();
	// A screen manager whose start sets no session.
	ScriptObject idle;
	// Both scripts hold nothing but their end, so screen manager 949 starts and finishes without
	// setting a run list.
	idle.beginScript();
	idle.code.end();
	idle.beginScript();
	idle.code.end();
	g.addScreenManager(949, "sm_start", idle);
	start(g);
	// The cycle asks for the console, for a start command: it would open at the next pass.
	cycles(1);
	EXPECT_EQ(logic()->currentRunList(), 0u);
	EXPECT_EQ(var(kVarCounter), 0);
	EXPECT_TRUE(_engine->_debugger->isAttached());
}

// Drives the real loop on the simulated clock. The hook queues a quit once 83 * 20 = 1660 ms have
// passed, and run() must then return 0.
TEST_F(Sword2EngineTest, RunPacesTheCyclesAndEndsOnQuit) {
	start(smallGame());
	const uint32 before = _system.millis;
	OSystem::Event quit;
	quit.type = OSystem::kEventQuit;
	_system.afterTick = [&]() {
		// The last two conditions keep a single quit in play: none is added while events wait to
		// be read or once the quit has been taken.
		if (_system.millis - before >= 83 * 20 && _system.events.empty() && !_engine->quitRequested())
			_system.pushEvent(quit);
	};
	EXPECT_EQ(_engine->run(), 0);
	// The hook refers to locals of this test, so it must be gone before they are.
	_system.afterTick = nullptr;
	// Before any location a cycle idles 83 ms in 10 ms steps.
	EXPECT_GE(_engine->_cycleCount, 18u);
	// Cycles of 83 ms make 1660 / 83 = 20, and cycles rounded up to 90 ms make 18. One more is
	// allowed for the cycle the quit falls in.
	EXPECT_LE(_engine->_cycleCount, 21u);
}

TEST_F(Sword2EngineTest, PauseStopsTheCyclesAndOnlyPlainOrShiftedKeysAct) {
	start(smallGame());
	struct KeyCase {
		int keycode;
		uint16 ascii;
		byte flags;
		bool pausedAfter;
	};
	// The rows build on each other, as the paused state carries over: the third pauses the game
	// and the fourth, with Shift, resumes it. Reordering them changes the expected values.
	const KeyCase cases[] = {
	    {'p', 'p', OSystem::kKeyFlagAlt, false},
	    {'p', 'p', OSystem::kKeyFlagCtrl, false},
	    {'p', 'p', 0, true},
	    {'p', 'P', OSystem::kKeyFlagShift, false},
	    {'x', 'x', 0, false},
	};
	for (const KeyCase &c : cases) {
		_system.pushKey(c.keycode, c.ascii, c.flags);
		_engine->pollInput();
		cycles(1);
		EXPECT_EQ(_engine->isPaused(), c.pausedAfter) << c.keycode << " " << (int)c.flags;
		// The key is released before the next one, so nothing repeats.
		OSystem::Event up;
		up.type = OSystem::kEventKeyUp;
		_system.pushEvent(up);
		_engine->pollInput();
	}
	_system.pushKey('p', 'p');
	_engine->pollInput();
	cycles(1);
	ASSERT_TRUE(_engine->isPaused());
	// Read while paused, as the mark that the next five cycles must not move.
	const int32 counted = var(kVarCounter);
	cycles(5);
	EXPECT_EQ(var(kVarCounter), counted);
	_system.pushKey('p', 'p');
	_engine->pollInput();
	cycles(1);
	EXPECT_FALSE(_engine->isPaused());
	// The cycle that takes the key also runs the game, so resuming costs no extra cycle.
	EXPECT_EQ(var(kVarCounter), counted + 1);
}

// Plays on and dirties a global first, so that the values checked afterwards can only come from a
// fresh start.
TEST_F(Sword2EngineTest, RestartBeginsTheGameAgainFromTheFilesGlobals) {
	start(smallGame());
	cycles(120);
	logic()->writeVar(Sword2::kVarPlayerDead, 1);
	_engine->restart();
	// The start screen manager ran again and the first session with it.
	EXPECT_EQ(var(kVarScreenManager), 949);
	EXPECT_EQ(logic()->currentRunList(), (uint32)kFirstRunList);
	// No cycle is asked for after restart(), so the 1 comes from a cycle that restart() runs
	// itself.
	EXPECT_EQ(var(kVarCounter), 1);
	EXPECT_EQ(var(kVarKilledCounter), 1);
	EXPECT_EQ(var(Sword2::kVarPlayerDead), 0);
	EXPECT_EQ(var(Sword2::kVarDemo), 0);
	EXPECT_EQ(_engine->_screen->getScreenInfo()->newPalette, 99);
	// Still one hold on each: a count of 2 would mean the restart had opened them again on top of
	// the first hold.
	EXPECT_EQ(_engine->_resman->resList()[1].refCount, 1);
	EXPECT_EQ(_engine->_resman->resList()[8].refCount, 1);
}

TEST_F(Sword2EngineTest, TheCreditsKeyActsOnlyInTheFullGame) {
	for (bool demo : {false, true}) {
		start(smallGame(demo ? kDemoRelease : kFullRelease), demo);
		_system.pushKey('c', 'c');
		_engine->pollInput();
		cycles(1);
		// The palette request serves as the trace of the credits: 99 once they have run, 0 where
		// the key was ignored.
		EXPECT_EQ(_engine->_screen->getScreenInfo()->newPalette, demo ? 0 : 99) << demo;
		// Drops this engine before the next round starts another with the other release.
		_engine.reset();
	}
}

TEST_F(Sword2EngineTest, AHeldKeyRepeatsAfter400MsThenEvery100) {
	start(smallGame());
	OSystem::Event down;
	down.type = OSystem::kEventKeyDown;
	down.kbd.keycode = down.kbd.ascii = 'a';
	_system.pushEvent(down);
	_engine->pollInput();
	// Takes the press itself out of the way, so that what the loop collects is repeats alone.
	ASSERT_NE(_engine->takeKey(), nullptr);
	const uint32 pressed = _system.millis;
	std::vector<uint32> repeats;
	while (_system.millis < pressed + 700) {
		// The clock moves by single milliseconds, so each repeat is caught at its exact time. The
		// last pass polls at 700, which is why that repeat is in the list.
		_system.millis++;
		_engine->pollInput();
		if (_engine->takeKey())
			repeats.push_back(_system.millis - pressed);
	}
	EXPECT_EQ(repeats, (std::vector<uint32>{400, 500, 600, 700}));
	// A release stops it whatever the mask says.
	_engine->setEventMask(Sword2::kKeysAndMotion);
	OSystem::Event up;
	up.type = OSystem::kEventKeyUp;
	_system.pushEvent(up);
	_engine->pollInput();
	// Well beyond both the first delay and the repeat interval, so a key still held would have
	// shown up.
	_system.millis += 1000;
	_engine->pollInput();
	EXPECT_EQ(_engine->takeKey(), nullptr);
	// Nor do presses or motion get through that mask.
	_system.pushEvent(down);
	_system.pushMouse(OSystem::kEventMouseMove, 100, 200);
	_engine->pollInput();
	EXPECT_EQ(_engine->takeKey(), nullptr);
	int x, y;
	_engine->_mouse->getPos(x, y);
	// Had the motion got through, screen row 200 would have become 200 - 40 = 160.
	EXPECT_NE(y, 160);
}

// A mask names the kinds of event to discard. Each event is pushed and polled alone, so one row's
// result cannot hide another's.
TEST_F(Sword2EngineTest, TheDefaultMaskLetsOnlyPressesThrough) {
	start(smallGame());
	const struct {
		int type;
		uint16 buttons; // 0: discarded
	} cases[] = {
	    {OSystem::kEventLButtonDown, Sword2::kButtonLeftDown}, {OSystem::kEventLButtonUp, 0},
	    {OSystem::kEventRButtonDown, Sword2::kButtonRightDown}, {OSystem::kEventRButtonUp, 0},
	    {OSystem::kEventWheelUp, 0},                            {OSystem::kEventWheelDown, 0},
	};
	for (const auto &c : cases) {
		_system.pushMouse(c.type, 10, 60);
		_engine->pollInput();
		Sword2::PendingMouseEvent *me = _engine->takeMouseEvent();
		// No pending event comes back as null, which is counted as 0 to match the discarded rows.
		EXPECT_EQ(me ? me->buttons : 0, c.buttons) << c.type;
	}
	// Pointer rows count from the top of the game area.
	_system.pushMouse(OSystem::kEventMouseMove, 10, 60);
	_engine->pollInput();
	int x, y;
	_engine->_mouse->getPos(x, y);
	EXPECT_EQ(x, 10);
	// The game area begins 40 rows down the screen, so row 60 becomes 20.
	EXPECT_EQ(y, 20);
	// With no mask every kind comes through, a later event overwriting an unread one.
	_engine->setEventMask(0);
	_system.pushMouse(OSystem::kEventLButtonDown, 0, 0);
	_system.pushMouse(OSystem::kEventWheelDown, 0, 0);
	_engine->pollInput();
	ASSERT_TRUE(_engine->hasMouseEvent());
	EXPECT_EQ(_engine->takeMouseEvent()->buttons, Sword2::kWheelDown);
	// Taking the event empties the single slot, and the overwritten press does not come back.
	EXPECT_FALSE(_engine->hasMouseEvent());
}

// No option is set before the start, so these are the engine's own defaults.
TEST_F(Sword2EngineTest, SettingsDefaultToDetailTwoAndNothingMuted) {
	start(smallGame());
	EXPECT_EQ(_engine->_screen->getRenderDetail(), 2);
	EXPECT_FALSE(_engine->_sound->isMusicMute());
	EXPECT_FALSE(_engine->_sound->isSpeechMute());
	EXPECT_FALSE(_engine->_sound->isSfxMute());
	EXPECT_FALSE(_engine->_sound->isReverseStereo());
	EXPECT_FALSE(_engine->_subtitles);
}

TEST_F(Sword2EngineTest, SettingsGoToTheSoundScreenAndMixerAndBack) {
	set("music_volume", "100");
	set("sfx_mute", "true");
	set("gfx_details", "3");
	set("subtitles", "true");
	set("reverse_stereo", "true");
	start(smallGame());
	EXPECT_EQ(_engine->_mixer->getVolumeForSoundType(Audio::Mixer::kSoundTypeMusic), 100);
	// Speech volume was not set above, so this is its default, which setting the music volume must
	// leave alone.
	EXPECT_EQ(_engine->_mixer->getVolumeForSoundType(Audio::Mixer::kSoundTypeSpeech), 192);
	EXPECT_TRUE(_engine->_sound->isSfxMute());
	EXPECT_FALSE(_engine->_sound->isMusicMute());
	EXPECT_EQ(_engine->_screen->getRenderDetail(), 3);
	EXPECT_TRUE(_engine->_subtitles);
	EXPECT_TRUE(_engine->_sound->isReverseStereo());
	EXPECT_TRUE(_engine->_mouse->getObjectLabels());

	Common::ConfigManager &cm = Common::ConfigManager::instance();
	// Changed on the mixer and the sound object, not in the configuration, so the values read back
	// below must have been carried there by storeSettings().
	_engine->_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeEffects, 77);
	_engine->_sound->setMusicMuted(true);
	_engine->storeSettings();
	// The volume is stored as set even though effects are muted at this point.
	EXPECT_EQ(cm.getInt("sfx_volume"), 77);
	EXPECT_TRUE(cm.getBool("music_mute"));
}

} // End of anonymous namespace
} // End of namespace Sword2Test
