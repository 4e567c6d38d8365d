// SCUMM engine objects: what the constructor settles from the game and the configuration; the
// room change.
#include "scumm/actor.h"
#include "scumm/scumm_v5.h"

#include "support/scumm/image.h"

#include "scumm_fixture.h"

namespace ScummTest {
namespace {

using namespace ScummTestData;

class ScummEngineSetup : public ScummFixture {
protected:
	// Gives the engine a fresh folder holding nothing but a token index file, enough for the
	// constructor. The row is used without a null test, so gameid has to be one the game table
	// knows.
	Scumm::ScummEngine *make(const char *gameid) {
		_game.reset(new TestSupport::TempDir());
		const Scumm::ScummGameEntry *row = Scumm::findGameEntry(gameid);
		// Versions below 4 keep their index in 00.LFL, and its first two bytes differ between
		// version 3 and the older ones. The explicit length of 6 is needed because the literals
		// contain zeros, which would otherwise end the string.
		if (row->version < 4)
			_game->writeFile("00.LFL", row->version == 3 ? std::string("\xFF\xFE\0\0\0\0", 6) : std::string("\xCE\xF5\0\0\0\0", 6));
		else
			_game->writeFile(std::string(gameid) + ".000", "index");
		return create(gameid);
	}
	// Removes the key from both the transient and the active domain, testing for it first in each.
	// The configuration outlives an engine, so a key left by one case would decide the next.
	void clear(const char *key) {
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		if (cm.hasKey(key, Common::ConfigManager::kTransientDomain))
			cm.removeKey(key, Common::ConfigManager::kTransientDomain);
		if (!cm.getActiveDomain().isEmpty() && cm.hasKey(key, cm.getActiveDomain()))
			cm.removeKey(key, cm.getActiveDomain());
	}
};

TEST_F(ScummEngineSetup, RenderModesFallBackWhereTheGameLacksThem) {
	struct Case {
		const char *gameid;
		const char *mode;
		int expected;
		bool highRes;
	};
	const Case cases[] = {
		{"monkey", "cga", Common::kRenderModeDefault, false},       // 256 colours
		{"loom", "ega", Common::kRenderModeEGA, false},             // 16 colours
		{"loom", "amiga", Common::kRenderModeAmiga, false},
		{"loom", "hercAmber", Common::kRenderModeDefault, false},   // version 3, not EGA Monkey Island
		{"maniac", "hercGreen", Common::kRenderModeHercGreen, true},
		{"maniac", "nonsense", Common::kRenderModeDefault, false},
		{"tentacle", "hercAmber", Common::kRenderModeDefault, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.gameid) + " " + c.mode);
		set("render_mode", c.mode);
		Scumm::ScummEngine *e = make(c.gameid);
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->_renderMode, c.expected);
		EXPECT_EQ((e->_gameFeatures & Scumm::GF_HIGH_RES) != 0, c.highRes);
		// The Hercules buffer exists exactly when the high-resolution flag is set; the game's own
		// screen stays 320 by 200 even then.
		EXPECT_EQ(e->_hercBuf != nullptr, c.highRes);
		EXPECT_EQ(e->_screenWidth, 320);
		EXPECT_EQ(e->_screenHeight, 200);
		ASSERT_NE(e->_compositeBuf, nullptr);
		// Touches the last byte of a 64000-byte buffer, and below that of a 252000-byte one.
		// Nothing is compared: a buffer that is too short shows up when a memory checker watches
		// the run.
		e->_compositeBuf[320 * 200 - 1] = 1;
		if (e->_hercBuf)
			e->_hercBuf[720 * 350 - 1] = 1;
	}
}

TEST_F(ScummEngineSetup, SpeechAndSubtitleSettings) {
	struct Case {
		const char *speechMute, *subtitles, *noSubtitles;
		int mode;
		const char *subtitlesAfter;
	};
	// Muted speech gives mode 2 and forces subtitles on. The setting is compared as text, which is
	// why the row where they had been off expects "1" and not "true". A null entry leaves the key
	// unset.
	const Case cases[] = {
		{"false", "false", nullptr, 0, "false"},
		{"false", "true", nullptr, 1, "true"},
		{"true", "false", nullptr, 2, "1"},
		{"true", "true", nullptr, 2, "true"},
		{"false", nullptr, "true", 0, "false"},
		{"false", nullptr, "false", 1, "true"},
		{"false", "true", "true", 1, "true"}, // "subtitles" present: only the notice
	};
	for (const Case &c : cases) {
		clear("subtitles");
		clear("nosubtitles");
		set("speech_mute", c.speechMute);
		if (c.subtitles)
			set("subtitles", c.subtitles);
		if (c.noSubtitles)
			set("nosubtitles", c.noSubtitles);
		// The notice is printed while the engine is being constructed, so the capture has to
		// surround make().
		testing::internal::CaptureStdout();
		Scumm::ScummEngine *e = make("tentacle");
		std::string out = testing::internal::GetCapturedStdout();
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->_speechTextMode, c.mode) << c.speechMute << c.subtitles;
		EXPECT_EQ(Common::ConfigManager::instance().get("subtitles"), c.subtitlesAfter);
		// Both sides are truth values: the notice must appear whenever the old key is set, even
		// where "subtitles" overrules it, and must be absent otherwise.
		EXPECT_EQ(out.find("Configuration key 'nosubtitles' is deprecated. Use 'subtitles' instead") != std::string::npos,
		          c.noSubtitles != nullptr);
	}
}

TEST_F(ScummEngineSetup, SettingsOfTheRun) {
	set("confirm_exit", "true");
	set("demo_mode", "true");
	set("boot_param", "7");
	Scumm::ScummEngine *e = make("tentacle");
	ASSERT_NE(e, nullptr);
	EXPECT_TRUE(e->_askBeforeQuit);
	EXPECT_TRUE(e->_demoModeOn);
	EXPECT_EQ(e->_bootParameter, 7);
	EXPECT_EQ(e->_debugModeOn, 1);
	EXPECT_EQ(e->_allowedMusicDrivers, 0xa);
	EXPECT_EQ(e->_resourceHeaderSize, 8);
	EXPECT_EQ(e->_numLocalScripts, 60);
	EXPECT_EQ(e->_runningScriptSlot, 0xFF);
	EXPECT_EQ(e->VAR_EGO, 0xFF);
	// These calls replace the game folder, so everything asked of the first engine comes before
	// them.
	EXPECT_EQ(make("monkey")->_resourceHeaderSize, 6);
	EXPECT_EQ(make("loom")->_resourceHeaderSize, 4);
}

TEST_F(ScummEngineSetup, TheBaseNameMustBeAFileOfTheFolder) {
	// A name with a path separator, the parent folder or an empty name is passed over, and the
	// game's id is used in its place.
	for (const char *bad : {"../tentacle", "sub/tentacle", "..", ""}) {
		set("basename", bad);
		Scumm::ScummEngine *e = make("tentacle");
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->_fileBaseName, "tentacle") << bad;
	}
	set("basename", "dott");
	// The folder still holds tentacle.000, so the constructor takes an acceptable base name
	// without needing a file to match it.
	EXPECT_EQ(make("tentacle")->_fileBaseName, "dott");
}

TEST_F(ScummEngineSetup, AnUnknownDigestIsReported) {
	testing::internal::CaptureStdout();
	Scumm::ScummEngine *e = make("tentacle");
	std::string out = testing::internal::GetCapturedStdout();
	ASSERT_NE(e, nullptr);
	// The index file holds just the word "index", which is no known game's data. The text before
	// and after the digest is searched for separately, so the test doesn't depend on the digest
	// itself.
	EXPECT_NE(out.find("Unknown MD5 ("), std::string::npos);
	EXPECT_NE(out.find(")! Please report the details (language, platform, etc.) of this game to the Pellmar team"), std::string::npos);
}

class ScummRoomChange : public ScummFixture {
protected:
	Scumm::ScummEngine *start(int version) {
		Game game(version);
		// Both rooms are 640 wide, twice the screen, so the two camera limits differ. Room 1 is
		// also taller than the screen in version 7, which the vertical limits need.
		game.addRoom(1, 1, minimalRoom(version, 640, version == 7 ? 480 : 200));
		game.addRoom(2, 1, minimalRoom(version, 640, 200));
		Scumm::ScummEngine *e = startBuilt(game, version == 5 ? "monkey2" : "ft");
		withoutConsole(e);
		return e;
	}
};

TEST_F(ScummRoomChange, EnteringARoom) {
	Scumm::ScummEngine *e = start(5);
	// Shown first, so that finding the actor hidden afterwards proves that the room change did it.
	e->_actors[3].showActor();
	e->startScene(2);
	EXPECT_EQ(e->_currentRoom, 2);
	EXPECT_EQ(e->_roomResource, 2);
	EXPECT_EQ(e->_globalVars[4], 2);
	EXPECT_EQ(e->_globalVars[72], 2);
	EXPECT_EQ(e->_globalVars[22], 2);
	// The limits keep the camera's centre half a screen from either edge: 160 on the left and 640
	// - 160 = 480 on the right.
	EXPECT_EQ(e->_globalVars[17], 160);
	EXPECT_EQ(e->_globalVars[18], 640 - 160);
	EXPECT_EQ(e->_globalVars[70], 1); // the room was loaded as the current one
	EXPECT_TRUE(e->res.isResourceLoaded(Scumm::rtRoom, 2));
	EXPECT_FALSE(e->_actors[3]._visible);
	EXPECT_EQ(e->camera._mode, Scumm::kCameraNormal);
	EXPECT_EQ(e->camera._cur.x, 160);
	EXPECT_EQ(e->camera._cur.y, 100);
	EXPECT_TRUE(e->_screenEffectPending);
	for (int i = 0; i < 256; i++)
		ASSERT_EQ(e->_roomColorMap[i], i);
}

TEST_F(ScummRoomChange, HighRoomNumbersAreMapped) {
	Scumm::ScummEngine *e = start(5);
	// Room numbers from 128 up go through the map by their low seven bits: 131 - 128 = 3, and
	// entry 3 names resource 1. The current room keeps the number 131.
	e->_roomNumberMap[3] = 1;
	e->startScene(131);
	EXPECT_EQ(e->_currentRoom, 131);
	EXPECT_EQ(e->_roomResource, 1);
	EXPECT_TRUE(e->res.isResourceLoaded(Scumm::rtRoom, 1));
}

TEST_F(ScummRoomChange, RoomZeroClearsTheRoom) {
	Scumm::ScummEngine *e = start(5);
	e->startScene(2);
	// Cleared, and the camera limit set to an odd value, so that a later change could come just
	// from entering room 0.
	e->_screenEffectPending = false;
	e->_globalVars[17] = 1234;
	e->startScene(0);
	EXPECT_EQ(e->_currentRoom, 0);
	EXPECT_EQ(e->_globalVars[4], 0);
	EXPECT_EQ(e->_globalVars[17], 1234); // no camera limits for room 0
	EXPECT_EQ(e->_numObjectsInRoom, 0);
	EXPECT_EQ(e->_entryCodeOffset, 0u);
	EXPECT_FALSE(e->_screenEffectPending);
}

TEST_F(ScummRoomChange, TheXyCameraHasVerticalLimits) {
	Scumm::ScummEngine *e = start(7);
	e->startScene(1);
	EXPECT_EQ(e->_globalVars[103], 100);
	// Half the 200-line screen is kept at the top and bottom, so the centre moves between 100 and
	// 380.
	EXPECT_EQ(e->_globalVars[104], 480 - 100);
}

TEST_F(ScummRoomChange, LeavingInsideACutsceneIsFatal) {
	Scumm::ScummEngine *e = start(5);
	e->_runningScriptSlot = 3;
	e->vm.slot[3].where = Scumm::WIO_LOCAL;
	e->vm.slot[3].number = 201;
	e->vm.slot[3].cutsceneOverride = 1;
	// The death check runs in a child process, so here the room is still unchanged and slot 3
	// still set up for the next check.
	EXPECT_DEATH(e->startScene(2), "Script 201 stopped with active cutscene/override in exit");
	e->vm.slot[3].where = Scumm::WIO_ROOM;
	EXPECT_DEATH(e->startScene(2), "Object 201 stopped with active cutscene/override in exit");
	// Global scripts keep running.
	e->vm.slot[3].where = Scumm::WIO_GLOBAL;
	e->startScene(2);
	// The override is still set: a global script is neither stopped nor treated as an error.
	EXPECT_EQ(e->_runningScriptSlot, 3);
	e->vm.slot[3].where = Scumm::WIO_LOCAL;
	e->vm.slot[3].cutsceneOverride = 0;
	e->startScene(1);
	// Without an override, the local script is stopped quietly and no slot counts as running any
	// more.
	EXPECT_EQ(e->_runningScriptSlot, 0xFF);
}

TEST_F(ScummRoomChange, AnActorAtAnObjectNotInTheRoomIsFatal) {
	Scumm::ScummEngine *e = start(5);
	EXPECT_DEATH(e->startScene(2, &e->_actors[1], 55), "startScene: Object 55 is not in room 2");
}

} // End of anonymous namespace
} // End of namespace ScummTest
