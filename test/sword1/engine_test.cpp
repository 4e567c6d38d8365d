// The Sword1 engine: its plugin and detection, the data check, and whole games headless.
#include "engine_fixture.h"

#include "base/gameDetector.h"
#include "base/plugins.h"
#include "common/config-manager.h"
#include "common/fs.h"
#include "common/timer.h"
#include "sword1/message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Sword1Data;

namespace {

using Common::ConfigManager;
using Sword1Test::Sword1EngineTest;

// Registers this one engine through a list that ends with a null, then looks it up by name. The
// result is null if it is not there, so callers must check before using it.
const Plugin *swordPlugin() {
	const PluginManager::RegisterFunc registrations[] = {Engine_SWORD1_registerPlugin, nullptr};
	PluginManager &pm = PluginManager::instance();
	pm.loadPlugins(registrations);
	for (const Plugin *p : pm.getPlugins())
		if (!strcmp(p->getName(), "Broken Sword"))
			return p;
	return nullptr;
}

TEST(Sword1PluginTest, ListsBothGamesAndDetectsTheirFolders) {
	const Plugin *sword = swordPlugin();
	ASSERT_NE(sword, nullptr);
	GameList games = sword->getSupportedGames();
	ASSERT_EQ(games.size(), 2u);
	EXPECT_STREQ(games[0].gameid, "sword1");
	EXPECT_EQ(games[0].features, 0x40000000u);
	EXPECT_STREQ(games[1].description, "Broken Sword 1 (Demo)");
	// The demo's features differ from those of the full game in the lowest bit alone; the fixture
	// passes the same two values when it starts an engine.
	EXPECT_EQ(games[1].features, 0x40000001u);

	struct Case {
		std::vector<std::string> files;
		const char *detected; // null: nothing
	};
	// The four data files are needed, in upper or lower case, either in the folder itself or one
	// level down in "clusters". A "cows.mad", there or in "speech", makes it the demo. Files
	// deeper down or in a folder of another name do not count.
	const Case cases[] = {
		{{"swordres.rif", "general.clu", "compacts.clu", "scripts.clu"}, "sword1"},
		{{"SWORDRES.RIF", "General.clu", "compacts.clu", "scripts.clu", "cows.mad"}, "sword1demo"},
		{{"swordres.rif", "clusters/general.clu", "CLUSTERS/compacts.clu", "scripts.clu"}, "sword1"},
		{{"swordres.rif", "general.clu", "compacts.clu", "speech/cows.mad", "clusters/scripts.clu"}, "sword1demo"},
		{{"swordres.rif", "general.clu", "compacts.clu"}, nullptr},
		{{"swordres.rif", "general.clu", "compacts.clu", "clusters/deeper/scripts.clu"}, nullptr},
		{{"swordres.rif", "general.clu", "compacts.clu", "other/scripts.clu"}, nullptr},
	};
	for (const Case &c : cases) {
		TestSupport::TempDir dir;
		for (const std::string &f : c.files)
			dir.writeFile(f, "x");
		// Folders must be in the listing too, as the detection has to look inside "clusters" and
		// "speech".
		FSList files = FilesystemNode(dir.path().c_str()).listDir(AbstractFilesystemNode::kListAll);
		DetectedGameList found = sword->detectGames(files);
		ASSERT_EQ(found.size(), c.detected ? 1u : 0u) << c.files.back();
		if (c.detected) {
			EXPECT_STREQ(found[0].gameid, c.detected);
			EXPECT_EQ(found[0].language, -1);
		}
	}
}

TEST_F(Sword1EngineTest, ANewGameEntersRoomOneAndPlaysItsScripts) {
	Sword1::SwordEngine *engine = start(standardGame(), kFullGame);
	EXPECT_NE(_initWarnings.find("Unable to find the speech files"), std::string::npos);
	EXPECT_NE(std::find(_system.log.begin(), _system.log.end(), "initSize 640 480 -1"), _system.log.end());
	// These are filled in by the frame hook, because the values exist only while the game runs:
	// the use count of the parallax and the steps of the fade are gone once run() returns.
	uint32_t parallaxUsers = 0;
	int red8 = -1, red16 = -1, red15 = -1;
	_system.onFrame = [&](int frame) {
		if (frame == 1)
			parallaxUsers = engine->resMan()->handleOf(0x06010008)->users;
		if (frame == 8)
			red8 = _system.palette[4 * 5];
		if (frame == 15)
			red15 = _system.palette[4 * 5];
		if (frame == 16)
			red16 = _system.palette[4 * 5];
	};
	// The quit is sent when the update count equals this number, so a value that the count has
	// already passed would not end the run.
	_system.quitAfter = 120;
	EXPECT_EQ(engine->run(), 0);

	EXPECT_EQ(parallaxUsers, 1u) << "room 1 with its parallax";
	// The fade takes 16 updates and the full red is 40 * 4 = 160, so halfway, on the eighth, it
	// stands at 80.
	EXPECT_EQ(red8, 40 * 4 * 8 / 16);
	EXPECT_LT(red15, 160);
	EXPECT_EQ(red16, 160) << "the palette is whole on the sixteenth update";
	EXPECT_EQ(var(Sword1::PLAYER_SCREEN), 1);
	EXPECT_EQ(var(Sword1::SHOWN_SCREEN), 1);
	EXPECT_EQ(var(Sword1::MOUSE_MODE), 1) << "the player's script gave control";
	EXPECT_EQ(var(501), 7);
	const int32_t cycles = var(500);
	// The number of game cycles is close to the 120 updates but not tied to it exactly, so later
	// checks work from the counted cycles and not from 120.
	EXPECT_GE(cycles, 115);
	EXPECT_LE(cycles, 120);
	EXPECT_EQ(var(502), cycles) << "the player's script ran as often";
	uint16_t live[150];
	engine->objectMan()->saveLiveList(live);
	EXPECT_EQ(live[1], 1);
	EXPECT_EQ(live[2], 1) << "the traveller entered section 2";
	EXPECT_EQ(live[128], 1);
	Sword1::Object *player = engine->objectMan()->fetchObject(Sword1::kPlayerId);
	EXPECT_EQ(player->get(Sword1::kObjXcoord), 481);
	EXPECT_EQ(player->get(Sword1::kObjFrame), 4 + 96);
	EXPECT_EQ(player->get(Sword1::kObjPlace), 0x10000);
	// The sprite moved 2 pixels a cycle and the last frame shows it there.
	engine->objectMan()->megaEntering(1);
	const int32_t x = engine->objectMan()->fetchObject(0x10001)->get(Sword1::kObjAnimX);
	EXPECT_EQ(x, 300 + 2 * cycles);
	const int32_t scroll = var(Sword1::SCROLL_X);
	// The scroll centres the player: his 481 less the 128 of the coordinate offset and the scroll
	// of 33 gives column 320 of 640.
	EXPECT_EQ(scroll, 481 - 448);
	// The picture starts 40 rows down and game coordinates have 128 taken off, so y 300 plus 2 is
	// row 214. Two pixels right of the sprite's edge its colour 200 must show, and three pixels
	// left of it the background's 10, which pins the edge to the last cycle's position.
	EXPECT_EQ(_system.screen[640 * (40 + 300 - 128 + 2) + (x - 128 - scroll + 2)], 200);
	EXPECT_EQ(_system.screen[640 * (40 + 300 - 128 + 2) + (x - 128 - scroll - 3)], 10);
}

TEST_F(Sword1EngineTest, TheDemoBootsWithItsVariablesRenumbered) {
	GameFolder game = standardGame();
	game.player = ScriptModule();
	// The script is written with the demo's own variable numbers. The loop at the end keeps it
	// running, giving up its turn each cycle, until the quit arrives.
	game.player.script(0).push(33).popVar(397).push(44).popVar(698).label("w").call("fnQuit").skip("w");
	Sword1::SwordEngine *engine = start(game, kDemo, true);
	EXPECT_EQ(_initWarnings.find("looks like"), std::string::npos);
	_system.quitAfter = 5;
	engine->run();
	EXPECT_EQ(var(Sword1::DEMO_FLAG), 1);
	// The shift grows along the table: the demo's 397 arrives as 398, one further, and its 698 as
	// 700, two further.
	EXPECT_EQ(var(398), 33);
	EXPECT_EQ(var(700), 44);
	EXPECT_TRUE(Sword1::SwordEngine::_systemVars.isDemo);
}

TEST_F(Sword1EngineTest, TheDataCheckWarnsAndStops) {
	struct Case {
		FolderKind kind;
		bool asDemo;
		const char *warning;
		uint8_t cdSwapping;
	};
	const Case cases[] = {
		{kFullGame, true, "looks like a full version but you are starting it as a demo version", 0},
		{kDemo, false, "looks like a demo version but you are starting it as a full version", 0},
		{kNoCd2, false, "CD2 data files not found.", 1},
	};
	// Each kind of folder gets a directory of its own, so files written for one case cannot hide
	// what is missing in the next.
	for (const Case &c : cases) {
		TestSupport::TempDir folder;
		start(standardGame(), c.kind, c.asDemo, folder.path());
		EXPECT_NE(_initWarnings.find(c.warning), std::string::npos) << c.warning;
		EXPECT_EQ(Sword1::SwordEngine::_systemVars.cdSwapping, c.cdSwapping) << c.warning;
		// The engine goes before its folder is deleted, and the search directories are cleared so
		// that the next engine does not look for files in the old place.
		_engine.reset();
		Common::File::resetDefaultDirectories();
	}
	// With "speech1.cl3" CD 1 needs no other form; CD 2's speech is still missing.
	writeFile(_data.path() + "/speech1.cl3", Bytes());
	start(standardGame(), kFullGame);
	EXPECT_NE(_initWarnings.find("Unable to find the speech file from CD 2."), std::string::npos) << _initWarnings;
	_engine.reset();
}

TEST_F(Sword1EngineTest, MissingFilesAreListedAndTheImportantOnesStop) {
	GameFolder game = standardGame();
	game.write(_data.path(), kFullGame);
	writeFile(_data.path() + "/speech1.clu", Bytes());
	writeFile(_data.path() + "/speech2.clu", Bytes());
	std::remove((_data.path() + "/paris3.clu").c_str());
	std::remove((_data.path() + "/train.clu").c_str());
	set("path", _data.path() + "/");
	_detector->_game.features = 0x40000000;
	// The engine is made by hand because start() would write the folder again and bring back the
	// two files just removed.
	_engine.reset(new Sword1::SwordEngine(_detector.get(), &_system));
	testing::internal::CaptureStderr();
	_engine->init(*_detector);
	const std::string err = testing::internal::GetCapturedStderr();
	ASSERT_EQ(_boxes.size(), 1u);
	// Position 0 is asked for, so the message must begin with the count. The list that follows
	// names each file with the CD it is on.
	EXPECT_EQ(_boxes[0].find("2 files are missing.\n"), 0u) << _boxes[0];
	EXPECT_NE(_boxes[0].find("\"paris3.clu\" (CD 1)\n\"train.clu\" (CD 2)\n"), std::string::npos) << _boxes[0];
	EXPECT_NE(err.find("2 files missing"), std::string::npos);
	_engine.reset();
	Common::File::resetDefaultDirectories();
	std::remove((_data.path() + "/swordres.rif").c_str());
	_engine.reset(new Sword1::SwordEngine(_detector.get(), &_system));
	// The statement runs in a child process, whose _boxes cannot be seen here, so the hook prints
	// the message to stderr, where the death test looks for it. The two other files are put back
	// first to leave "swordres.rif" as the missing one.
	EXPECT_DEATH(
	    {
		    Sword1::messageBoxHook = nullptr;
		    Sword1::messageBoxHook = [](const char *text) { fprintf(stderr, "BOX[%s]", text); };
		    std::remove((_data.path() + "/paris3.clu").c_str());
		    writeFile(_data.path() + "/paris3.clu", Bytes());
		    writeFile(_data.path() + "/train.clu", Bytes());
		    _engine->init(*_detector);
	    },
	    "BOX\\[The file \"swordres.rif\" is missing and the game doesn't work without it.\nPlease copy it from CD 1");
}

TEST_F(Sword1EngineTest, CdSwappingAsksForTheOtherCd) {
	Sword1::SwordEngine *engine = start(standardGame(), kNoCd2);
	Sword1::SystemState &state = Sword1::SwordEngine::_systemVars;
	struct Step {
		int32_t screen;
		uint32_t cd;
	};
	// 0 needs either CD: the first screen takes CD 1; 19 is on CD 2; 44 either.
	const Step steps[] = {{0, 1}, {19, 2}, {44, 2}, {1, 1}};
	// Each change asks for the disc, which the player puts in and presses a key.
	writeFile(_data.path() + "/cd1.id", Bytes(1, 1));
	// Both discs are present from the start, so a request is met at the first key press.
	writeFile(_data.path() + "/cd2.id", Bytes(1, 2));
	// The steps build on each other: screen 44 takes either disc and so keeps the CD 2 that screen
	// 19 asked for, and screen 1 then forces the change back. The key is queued before the call
	// because the request does not return without one.
	for (const Step &s : steps) {
		Sword1::Logic::_scriptVars[Sword1::PLAYER_SCREEN] = s.screen;
		_system.pushKey(32, 32);
		engine->checkCdForScreen();
		EXPECT_EQ(state.currentCd, s.cd) << s.screen;
	}
	// Screens run from 0 to 149, so 150 is the first number past the table.
	Sword1::Logic::_scriptVars[Sword1::PLAYER_SCREEN] = 150;
	EXPECT_DEATH(engine->checkCdForScreen(), "the player's screen 150 is past the 150 screens");
}

TEST_F(Sword1EngineTest, SettingsAndBootParameter) {
	set("music_volume", "300");
	set("language", "de");
	set("subtitles", "true");
	set("boot_param", "0");
	Sword1::SwordEngine *engine = start(standardGame(), kFullGame);
	uint8_t l = 0, r = 0;
	engine->music()->giveVolume(&l, &r);
	// The setting of 300 is cut to the largest volume; stored in a byte without that it would
	// become 44.
	EXPECT_EQ(l, 255);
	EXPECT_EQ(Sword1::SwordEngine::_systemVars.language, 2);
	EXPECT_EQ(Sword1::SwordEngine::_systemVars.subtitlesOn, 1);
	_system.quitAfter = 2;
	engine->run();
	EXPECT_EQ(var(Sword1::PLAYER_SCREEN), 1) << "boot_param 0 starts a new game";
	// Start position 12: room 12 (two layers), its section's objects; the start gives the player
	// no place, so he stands as his record has him.
	set("boot_param", "12");
	_engine.reset();
	Common::File::resetDefaultDirectories();
	GameFolder game = standardGame();
	game.res.add(0x07040001, background(640, 400, 33));
	game.res.add(0x07040002, layer({Bytes(128, 0)}));
	game.res.add(0x07040003, maskGrid(640, 400, {}));
	// The room's 184 colours and the 72 of the second palette together fill the 256 entries.
	game.res.add(0x07040000, palette(184, 50, 10, 10));
	game.res.add(0x07010000, palette(72, 10, 50, 10));
	game.res.add(id(2, 4, 3), objectList({}));
	engine = start(game, kFullGame);
	_system.quitAfter = 40;
	EXPECT_EQ(engine->run(), 0);
	EXPECT_EQ(var(Sword1::PLAYER_SCREEN), 12);
	EXPECT_EQ(var(Sword1::SHOWN_SCREEN), 12);
	// Row 40 + 200 and column 320 are the middle of the screen. 33 is the colour given to room
	// 12's background above, so it cannot come from room 1.
	EXPECT_EQ(_system.screen[640 * (40 + 200) + 320], 33) << "room 12's picture";
	Sword1::Object *player = engine->objectMan()->fetchObject(Sword1::kPlayerId);
	EXPECT_EQ(player->get(Sword1::kObjScreen), 12);
	// A position without a script still stops.
	set("boot_param", "13");
	_engine.reset();
	Common::File::resetDefaultDirectories();
	engine = start(standardGame(), kFullGame);
	// The engine starts up normally with this setting; the position is looked up in run(), so that
	// is where it stops.
	EXPECT_DEATH(engine->run(), "Starting in Section 13 is not supported");
}

} // End of anonymous namespace
