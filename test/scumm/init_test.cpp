// SCUMM engine start: screen, CD, music player, language and Korean modes, tables, restart.
#include "scumm/actor.h"
#include "scumm/akos.h"
#include "scumm/charset.h"
#include "scumm/costume.h"
#include "scumm/imuse.h"
#include "scumm/imuse_digi/dimuse.h"
#include "scumm/insane/insane.h"
#include "scumm/korean.h"
#include "scumm/player_v2.h"
#include "scumm/scumm_he.h"
#include "scumm/verbs.h"
#include "sound/mixer.h"

#include "scumm_fixture.h"

#include <algorithm>
#include <typeinfo>

namespace ScummTest {
namespace {

using namespace ScummTestData;

// Starts engines for many games on a system that records its calls, then checks the state the
// start has left behind. Most tests put a small game into the temporary directory, set
// configuration keys, start the engine through the fixture and read its fields, the mixer or the
// recorded log. Settings have to be made before the engine is created, and a test that searches
// the log clears it first. The last test upsets a running engine and calls restart() to see what
// comes back.
bool logged(const TestSupport::RecordingSystem &system, const std::string &line) {
	return std::find(system.log.begin(), system.log.end(), line) != system.log.end();
}

class ScummInit : public ScummFixture {};

TEST_F(ScummInit, TheScreenByGame) {
	struct Case {
		int version, he;
		const char *gameid;
		bool force1x;
		const char *initSize;
		bool oneX;
	};
	// Only the forced row drops the scale from 2 to 1. The 640 by 480 games keep a scale of 2 but
	// are expected to ask for graphics mode 1.
	const Case cases[] = {
		{6, 0, "tentacle", false, "initSize 320 200 2", false},
		{6, 0, "tentacle", true, "initSize 320 200 1", false},
		{8, 0, "comi", false, "initSize 640 480 2", true},
		{6, 71, "freddi", false, "initSize 640 480 2", true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.gameid);
		_game.reset(new TestSupport::TempDir());
		_system->log.clear();
		// Written in every row, false included, or the true of the second row would carry over
		// into the third.
		_detector->_force1xOverlay = c.force1x;
		Scumm::ScummEngine *e = startBuilt(smallGame(c.version, c.he), c.gameid);
		ASSERT_NE(e, nullptr);
		EXPECT_TRUE(logged(*_system, "beginGFXTransaction"));
		EXPECT_TRUE(logged(*_system, c.initSize));
		EXPECT_EQ(logged(*_system, "setGraphicsMode 1"), c.oneX);
		EXPECT_TRUE(logged(*_system, "endGFXTransaction"));
	}
}

TEST_F(ScummInit, PartsByVersion) {
	struct Case {
		int version, he;
		const char *gameid;
		int actors;
		byte owner;
		uint32 heap;
		const std::type_info &charset;
		const std::type_info &costume;
	};
	// The HE 6.1 row shows that version alone does not decide: it shares version 6 with samnmax
	// but gets the Akos renderer, 13 actors and a heap limit of 6 * 1024 * 1024.
	const Case cases[] = {
		{5, 0, "monkey2", 13, 15, 550000, typeid(Scumm::CharsetRendererClassic), typeid(Scumm::ClassicCostumeRenderer)},
		{6, 0, "samnmax", 30, 15, 550000, typeid(Scumm::CharsetRendererClassic), typeid(Scumm::ClassicCostumeRenderer)},
		{6, 61, "puttmoon", 13, 15, 6291456, typeid(Scumm::CharsetRendererClassic), typeid(Scumm::AkosRenderer)},
		{7, 0, "dig", 30, 255, 6291456, typeid(Scumm::CharsetRendererClassic), typeid(Scumm::AkosRenderer)},
		{8, 0, "comi", 80, 255, 6291456, typeid(Scumm::CharsetRendererNut), typeid(Scumm::AkosRenderer)},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.gameid);
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine *e = startBuilt(smallGame(c.version, c.he), c.gameid);
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->_numActors, c.actors);
		EXPECT_EQ(e->_roomOwnerCode, c.owner);
		EXPECT_EQ(e->res._maxHeapThreshold, c.heap);
		EXPECT_EQ(e->res._minHeapThreshold, 400000u);
		// typeid throws std::bad_typeid on a dereferenced null pointer, so the charset is checked
		// first.
		ASSERT_NE(e->_charset, nullptr);
		EXPECT_EQ(typeid(*e->_charset), c.charset);
		EXPECT_EQ(typeid(*e->_costumeRenderer), c.costume);
		EXPECT_NE(e->_soundFrontEnd, nullptr);
		EXPECT_NE(e->_debugConsole, nullptr);
		EXPECT_EQ(e->res.num[Scumm::rtBuffer], 10);
		EXPECT_EQ(e->_actors[c.actors - 1]._number, c.actors - 1);
		EXPECT_EQ(e->_mousePos, Common::Point(104, 56));
		EXPECT_EQ(e->_screenEffect, 129);
		EXPECT_TRUE(e->_fullRedraw);
		EXPECT_EQ(e->_string[1].xpos, 2);
		EXPECT_EQ(e->_string[1].ypos, 5);
		EXPECT_EQ(e->_string[1].color, 15);
		EXPECT_EQ(e->_verbs[1].color, 2);
		EXPECT_EQ(e->_verbs[1].charset_nr, 1);
		EXPECT_EQ(e->_verbs[1].curRect.right, e->_screenWidth - 1);
		EXPECT_EQ(e->_verbs[1].oldRect.left, -1);
	}
}

TEST_F(ScummInit, TheMusicPlayerByRule) {
	struct Case {
		const char *gameid;
		const char *driver;
		const char *player; // "imuse", "digital", "v2", "none"
		bool pcjr;
	};
	const Case cases[] = {
		{"monkey2", "adlib", "imuse", false},
		{"tentacle", "null", "imuse", false},
		{"puttputt", "adlib", "imuse", false}, // HE 6.1, below 6.2
		{"activity", "auto", "none", false},
		{"dig", "auto", "digital", false},
		{"maniac", "pcspk", "v2", false},
		{"maniac", "pcjr", "v2", true},
		{"indy3", "pcjr", "v2", true},
		{"indy3", "adlib", "imuse", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.gameid) + " " + c.driver);
		_game.reset(new TestSupport::TempDir());
		const Scumm::ScummGameEntry *row = Scumm::findGameEntry(c.gameid);
		// The index file is named by the table row: 00.LFL below version 4, otherwise the game id
		// with .he0, .la0 or .000, so dig gets dig.la0. The length 6 is passed because the text
		// holds zero bytes, and a plain C string would end at the first.
		if (row->version < 4)
			_game->writeFile("00.LFL", std::string("\xFF\xFE\0\0\0\0", 6));
		else
			_game->writeFile(std::string(c.gameid) + (row->heversion ? ".he0" : row->version >= 7 ? ".la0" : ".000"), "x");
		set("music_driver", c.driver);
		Scumm::ScummEngine *e = create(c.gameid);
		ASSERT_NE(e, nullptr);
		e->chooseMusicEngine(e->_allowedMusicDrivers);
		std::string player = "none";
		// The null test comes first: where no player was made, all the pointers may be null and
		// would compare equal, and "none" would be reported as "imuse".
		if (e->_musicPlayer && e->_musicPlayer == e->_imusePlayer)
			player = "imuse";
		else if (e->_musicPlayer && e->_musicPlayer == e->_imuseDigitalPlayer)
			player = "digital";
		else if (dynamic_cast<Scumm::Player_V2 *>(e->_musicPlayer))
			player = "v2";
		EXPECT_EQ(player, c.player);
		if (player == "v2") {
			EXPECT_EQ(static_cast<Scumm::Player_V2 *>(e->_musicPlayer)->_pcjr, c.pcjr);
		}
	}
}

TEST_F(ScummInit, IMuseSettings) {
	set("music_driver", "mt32");
	set("enable_gs", "true");
	set("tempo", "150");
	writeMT32Roms();
	_game->writeFile("monkey2.000", "x");
	Scumm::ScummEngine *e = create("monkey2");
	e->chooseMusicEngine(e->_allowedMusicDrivers);
	ASSERT_NE(e->_imusePlayer, nullptr);
	EXPECT_TRUE(e->_nativeMT32Mode);
	EXPECT_TRUE(e->_gsMode);
	EXPECT_EQ(e->_imusePlayer->_properties[Scumm::IMuse::PROP_TEMPO_BASE], 150u);
	EXPECT_EQ(e->_imusePlayer->_properties[Scumm::IMuse::PROP_NATIVE_MT32], 1u);
	EXPECT_EQ(e->_imusePlayer->_properties[Scumm::IMuse::PROP_GS], 1u);
	EXPECT_NE(e->_imusePlayer->_nativeDriver, nullptr);
	EXPECT_EQ(e->_imusePlayer->_adlibDriver, nullptr);

	// Day of the Tentacle never uses GS.
	_game->writeFile("tentacle.000", "x");
	e = create("tentacle");
	e->chooseMusicEngine(e->_allowedMusicDrivers);
	// enable_gs is still true from above, so the false here comes from the game and not from the
	// setting.
	EXPECT_FALSE(e->_gsMode);
}

TEST_F(ScummInit, VolumesGoToThePlayerAndTheMixer) {
	set("music_volume", "100");
	set("sfx_volume", "300");
	set("speech_volume", "-20");
	Scumm::ScummEngine *e = startBuilt(smallGame(6), "tentacle");
	ASSERT_NE(e, nullptr);
	// Volumes are held to 0 to 256: 100 passes unchanged, 300 becomes 256 and -20 becomes 0.
	EXPECT_EQ(e->_mixer->getVolumeForSoundType(Audio::Mixer::kSoundTypeMusic), 100);
	EXPECT_EQ(e->_mixer->getVolumeForSoundType(Audio::Mixer::kSoundTypeEffects), 256);
	EXPECT_EQ(e->_mixer->getVolumeForSoundType(Audio::Mixer::kSoundTypeSpeech), 0);
}

TEST_F(ScummInit, TheCdDrive) {
	const Scumm::ScummGameEntry variants[] = {
		{"cd", "Monkey Island 1 (CD)", Scumm::GID_MONKEY_CD, 5, 0, 0x2, 0x210, Common::kPlatformPC},
		{nullptr, nullptr, 0, 0, 0, 0, 0, -1}};
	// Starts from the built-in tables and swaps only the MD5 variants, so the game ids are still
	// found as usual. With target_md5 set to "cd", the row above then matches.
	Scumm::DetectionTables tables = Scumm::builtinDetectionTables();
	tables.md5Variants = variants;
	Scumm::setDetectionTables(&tables);
	set("target_md5", "cd");
	struct Case {
		const char *cdrom;
		bool opened;
	};
	// The row without a setting comes first, because nothing in the loop removes the cdrom key
	// once it is set.
	for (const Case &c : {Case{nullptr, true}, Case{"-1", false}, Case{"2", true}}) {
		_game.reset(new TestSupport::TempDir());
		_system->log.clear();
		if (c.cdrom)
			set("cdrom", c.cdrom);
		Scumm::ScummEngine *e = startBuilt(smallGame(5), "monkey");
		ASSERT_NE(e, nullptr);
		bool opened = false;
		for (const std::string &line : _system->log)
			opened |= line.compare(0, 6, "openCD") == 0;
		EXPECT_EQ(opened, c.opened) << (c.cdrom ? c.cdrom : "(default)");
		EXPECT_EQ(e->_globalVars[74], 1225);
	}
}

TEST_F(ScummInit, LanguageAndKoreanModes) {
	struct Case {
		const char *gameid;
		int version;
		const char *language;
		const char *mode, *only;
		bool korean, koreanOnly, highRes;
	};
	// Korean mode needs both the kr language and v1_korean_mode, though comi and dig stay without
	// it even so. The "only" flag counts for nothing while the mode is off, as the second row
	// shows. The high-resolution flag works the other way round: comi in Korean sets it just when
	// the mode is off.
	const Case cases[] = {
		{"tentacle", 6, "kr", "true", "true", true, true, false},
		{"tentacle", 6, "kr", "false", "true", false, false, false},
		{"tentacle", 6, "en", "true", "true", false, false, false},
		{"comi", 8, "kr", "false", "false", false, false, true},
		{"comi", 8, "kr", "true", "false", false, false, false},
		{"dig", 7, "kr", "true", "false", false, false, false},
		{"tentacle", 6, "nonsense", "true", "true", false, false, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.gameid) + " " + c.language + " " + c.mode);
		_game.reset(new TestSupport::TempDir());
		set("language", c.language);
		set("v1_korean_mode", c.mode);
		set("v1_korean_only", c.only);
		testing::internal::CaptureStdout();
		Scumm::ScummEngine *e = startBuilt(smallGame(c.version), c.gameid);
		// The capture is ended before the assertion, which would leave the test on failure with
		// stdout still redirected.
		std::string out = testing::internal::GetCapturedStdout();
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(v1KoreanMode, c.korean);
		EXPECT_EQ(v1KoreanOnly, c.koreanOnly);
		EXPECT_EQ(v1HighResGame, c.highRes);
		EXPECT_EQ(out.find("V1 \xbd\xc3\xbd\xba\xc5\xdb\xc0\xbb \xbb\xe7\xbf\xeb\xc7\xd5\xb4\xcf\xb4\xd9.") != std::string::npos, c.korean);
	}
	EXPECT_EQ(_engine->_gameLanguage, -1);
	// These are globals, not engine fields, so they would outlive the engine and reach the tests
	// that follow.
	v1KoreanMode = v1KoreanOnly = v1HighResGame = false;
}

TEST_F(ScummInit, ASaveSlotInTheConfigurationWaitsForTheFirstFrame) {
	set("save_slot", "3");
	Scumm::ScummEngine *e = startBuilt(smallGame(6), "tentacle");
	ASSERT_NE(e, nullptr);
	// The start only notes the request: 2 is the same value that Ctrl with a digit sets in the
	// input tests, and the slot stays pending.
	EXPECT_EQ(e->_pendingSaveLoad, 2);
	EXPECT_EQ(e->_pendingSlot, 3);
	EXPECT_FALSE(e->_pendingIsTemporary);

	_game.reset(new TestSupport::TempDir());
	set("save_slot", "-7");
	e = startBuilt(smallGame(6), "tentacle");
	ASSERT_NE(e, nullptr);
	// A negative slot makes no request at all.
	EXPECT_EQ(e->_pendingSaveLoad, 0);
}

TEST_F(ScummInit, RestartReturnsToTheStartState) {
	Scumm::ScummEngine *e = startBuilt(smallGame(6), "tentacle");
	ASSERT_NE(e, nullptr);
	Scumm::Actor *actorsBefore = e->_actors;
	const int32 heapspace = e->_globalVars[40];
	e->_globalVars[40] = 0;
	e->_globalVars[700] = 99;
	e->_mousePos = Common::Point(1, 1);
	e->_verbs[3].verbid = 12;
	e->_currentRoom = 2;
	e->_objectOwners[5] = 3;
	e->restart();
	EXPECT_EQ(e->_globalVars[40], heapspace);
	EXPECT_EQ(e->_globalVars[700], 0);
	EXPECT_EQ(e->_mousePos, Common::Point(104, 56));
	EXPECT_EQ(e->_verbs[3].verbid, 0);
	EXPECT_EQ(e->_currentRoom, 0);
	// Not 0: the owners have to be set up again by the restart, and clearing them would not do.
	EXPECT_EQ(e->_objectOwners[5], 1);
	// The new array may lie at the old address, so comparing it with actorsBefore would prove
	// nothing.
	EXPECT_NE(e->_actors, nullptr);
	(void)actorsBefore; // freed by the restart; the sanitizer build checks that nothing leaks
}

} // End of anonymous namespace
} // End of namespace ScummTest
