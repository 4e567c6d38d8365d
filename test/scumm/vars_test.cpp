// SCUMM engine variables: their numbers by version, their start values, the guarded access.
#include "scumm/scumm_he.h"
#include "scumm/scumm_v6.h"
#include "scumm/scumm_v7.h"
#include "sound/mididrv.h"

#include "scumm_fixture.h"

namespace ScummTest {
namespace {

using namespace ScummTestData;

// The guarded access as engine code makes it.
int32 &guarded(Scumm::ScummEngine *e, byte var, const char *name) {
	// The file and line passed on are those of this helper, which is why the fatal message names
	// vars_test.cpp. The result is a reference, so a test can assign through it, and the check
	// runs before the assignment.
	return *e->varAddress(var, name, __FILE__, __LINE__);
}

class ScummVariables : public ScummFixture {
protected:
	// The engine of a game, its variables mapped, without reading any index.
	Scumm::ScummEngine *mapped(const char *gameid) {
		// The game's row in the engine's table decides which placeholder index file is written, so
		// that create finds a game of the right kind.
		const Scumm::ScummGameEntry *row = Scumm::findGameEntry(gameid);
		// A fresh directory for each call keeps one case's files away from the next. Files a test
		// adds must therefore be written after this call.
		_game.reset(new TestSupport::TempDir());
		if (row->version < 4)
			_game->writeFile("00.LFL", std::string("\xFF\xFE\0\0\0\0", 6));
		else
			_game->writeFile(std::string(gameid) + (row->heversion ? ".he0" : row->version >= 7 ? ".la0" : ".000"), "x");
		Scumm::ScummEngine *e = create(gameid);
		// Only the numbers are set here. The variables themselves have no storage of the chosen
		// size until a test sets _numVariables and calls allocateArrays.
		e->mapEngineVariables();
		return e;
	}
};

TEST_F(ScummVariables, NumbersByVersion) {
	struct Case {
		const char *gameid;
		// A pointer to member lets one loop read a different field in each row. It reaches members
		// of the base engine only; those of the subclasses need the casts of the next test.
		byte Scumm::ScummEngine::*member;
		const char *name;
		int number; // 0xFF: unmapped
	};
	using E = Scumm::ScummEngine;
	const Case cases[] = {
		{"maniac", &E::VAR_KEYPRESS, "VAR_KEYPRESS", 39},
		{"maniac", &E::VAR_CHARCOUNT, "VAR_CHARCOUNT", 7},
		{"maniac", &E::VAR_TMR_1, "VAR_TMR_1", 0xFF},
		{"indy3", &E::VAR_EGO, "VAR_EGO", 1},
		{"indy3", &E::VAR_SCROLL_SCRIPT, "VAR_SCROLL_SCRIPT", 0xFF},
		{"indy3", &E::VAR_DEBUGMODE, "VAR_DEBUGMODE", 0xFF},
		{"monkey", &E::VAR_SCROLL_SCRIPT, "VAR_SCROLL_SCRIPT", 27},
		{"monkey", &E::VAR_SOUNDPARAM, "VAR_SOUNDPARAM", 0xFF}, // only Loom CD has it in version 4
		{"monkey", &E::VAR_V5_TALK_STRING_Y, "VAR_V5_TALK_STRING_Y", 54},
		{"monkey2", &E::VAR_ROOM_FLAG, "VAR_ROOM_FLAG", 70},
		{"monkey2", &E::VAR_HIDE_SUBTITLES, "VAR_HIDE_SUBTITLES", 60},
		{"tentacle", &E::VAR_VOICE_MODE, "VAR_VOICE_MODE", 60},
		{"tentacle", &E::VAR_CUSTOMSCALETABLE, "VAR_CUSTOMSCALETABLE", 0xFF},
		{"samnmax", &E::VAR_CUSTOMSCALETABLE, "VAR_CUSTOMSCALETABLE", 123},
		{"samnmax", &E::VAR_V6_SOUNDMODE, "VAR_V6_SOUNDMODE", 9},
		{"puttputt", &E::VAR_HIDE_SUBTITLES, "VAR_HIDE_SUBTITLES", 60},
		{"freddi", &E::VAR_MACHINE_SPEED, "VAR_MACHINE_SPEED", 6},
		{"freddi", &E::VAR_CURRENTDRIVE, "VAR_CURRENTDRIVE", 0xFF},
		{"airport", &E::VAR_MACHINE_SPEED, "VAR_MACHINE_SPEED", 0xFF},
		{"airport", &E::VAR_EGO, "VAR_EGO", 9},
		{"airport", &E::VAR_SKIP_RESET_TALK_ACTOR, "VAR_SKIP_RESET_TALK_ACTOR", 0xFF},
		{"lost", &E::VAR_SKIP_RESET_TALK_ACTOR, "VAR_SKIP_RESET_TALK_ACTOR", 125},
		{"ft", &E::VAR_CUSTOMSCALETABLE, "VAR_CUSTOMSCALETABLE", 119},
		{"dig", &E::VAR_CUSTOMSCALETABLE, "VAR_CUSTOMSCALETABLE", 0xFF},
		{"ft", &E::VAR_VOICE_BUNDLE_LOADED, "VAR_VOICE_BUNDLE_LOADED", 136},
		{"comi", &E::VAR_LANGUAGE, "VAR_LANGUAGE", 41},
		{"comi", &E::VAR_RESTART_KEY, "VAR_RESTART_KEY", 0xFF},
	};
	for (const Case &c : cases) {
		Scumm::ScummEngine *e = mapped(c.gameid);
		EXPECT_EQ(e->*c.member, c.number) << c.gameid << " " << c.name;
	}
}

TEST_F(ScummVariables, SubclassVariablesByVersion) {
	// static_cast checks nothing at run time, so each game id here must be one whose engine really
	// is of the class named.
	Scumm::ScummEngine_v6 *dott = static_cast<Scumm::ScummEngine_v6 *>(mapped("tentacle"));
	EXPECT_EQ(dott->VAR_TIMEDATE_YEAR, 119);
	EXPECT_EQ(dott->VAR_TIMEDATE_SECOND, 0xFF);
	Scumm::ScummEngine_v6 *ft = static_cast<Scumm::ScummEngine_v6 *>(mapped("ft"));
	EXPECT_EQ(ft->VAR_VIDEONAME, 123);
	Scumm::ScummEngine_v70he *freddi = static_cast<Scumm::ScummEngine_v70he *>(mapped("freddi"));
	// The same variable moves between versions: 9 here and 88 in airport, where the table above
	// has 9 as VAR_EGO.
	EXPECT_EQ(freddi->VAR_NUM_SOUND_CHANNELS, 9);
	EXPECT_EQ(freddi->VAR_WIZ_TCOLOR, 0xFF);
	Scumm::ScummEngine_v72he *airport = static_cast<Scumm::ScummEngine_v72he *>(mapped("airport"));
	EXPECT_EQ(airport->VAR_NUM_SOUND_CHANNELS, 88);
	EXPECT_EQ(airport->VAR_NUM_ROOMS, 68);
	EXPECT_EQ(airport->VAR_PLATFORM, 0xFF);
	EXPECT_EQ(airport->VAR_WIZ_TCOLOR, 0xFF);
	Scumm::ScummEngine_v72he *pajama = static_cast<Scumm::ScummEngine_v72he *>(mapped("pajama"));
	EXPECT_EQ(pajama->VAR_PLATFORM, 78);
	Scumm::ScummEngine_v72he *football = static_cast<Scumm::ScummEngine_v72he *>(mapped("football"));
	EXPECT_EQ(football->VAR_WIZ_TCOLOR, 117);
	EXPECT_EQ(football->VAR_NUM_PALETTES, 130);
	EXPECT_EQ(football->VAR_SCRIPT_CYCLE, 103);
}

TEST_F(ScummVariables, UnmappedAndMissingVariablesAreFatal) {
	Scumm::ScummEngine *e = mapped("indy3");
	// With 800 variables the unmapped number 0xFF, 255, would be inside the array, so the access
	// must fail because the variable is unmapped and not because the array is short.
	e->_numVariables = 800;
	e->allocateArrays();
	EXPECT_DEATH(guarded(e, e->VAR_DEBUGMODE, "VAR_DEBUGMODE") = 1, "Illegal access to variable VAR_DEBUGMODE in file .*vars_test.cpp, line [0-9]+");
	// A MAXS may declare fewer variables than the numbering uses.
	Game game(8);
	game.addRoom(1, 1, block("RMHD", ""));
	// Too few for comi, whose start values include variable 128.
	game.sizes.variables = 100;
	_game.reset(new TestSupport::TempDir());
	writeFiles(game.files("comi"));
	Scumm::ScummEngine *comi = create("comi");
	// The second alternative accepts whichever variable is the first to be refused.
	EXPECT_DEATH(comi->init(*_detector), "Illegal access to variable VAR_CAMERA_THRESHOLD_X|Illegal access to variable VAR_");
	// The death test ran init in a child process, so this engine is still untouched and has to be
	// mapped and given its 100 variables by hand.
	comi->mapEngineVariables();
	comi->_numVariables = 100;
	comi->allocateArrays();
	EXPECT_DEATH(guarded(comi, comi->VAR_BLAST_ABOVE_TEXT, "VAR_BLAST_ABOVE_TEXT") = 1, "Illegal access to variable VAR_BLAST_ABOVE_TEXT");
	// Comparing addresses shows that an allowed access yields the element itself, here number 1,
	// and not a copy.
	EXPECT_EQ(&guarded(comi, comi->VAR_ROOM_WIDTH, "VAR_ROOM_WIDTH"), &comi->_globalVars[1]);
}

TEST_F(ScummVariables, StartValues) {
	struct Case {
		int version, he;
		const char *gameid;
		// Numbers are written out because their use differs by version: 54 starts at -80 in
		// monkey2 and at 200 in tentacle.
		std::vector<std::pair<int, int>> values; // (variable number, value)
	};
	const Case cases[] = {
		{5, 0, "monkey2", {{40, 1400}, {51, 1}, {67, 1}, {54, -80}, {9, 11}, {37, 4}, {59, 3}, {10, 0}, {49, 19}, {48, 3}}},
		{6, 0, "tentacle", {{76, 10000}, {41, 320}, {54, 200}, {37, 4}, {48, 3}}},
		{6, 61, "puttmoon", {{6, 2}, {64, 1}, {65, 1}}},
		{6, 71, "freddi", {{6, 13}, {9, 8}, {14, 1}, {10, 2}}},
		{7, 0, "ft", {{32, 10000}, {114, 60}, {33, 0}, {37, 5}, {115, 4}}},
		{8, 0, "comi", {{42, 1}, {41, 0}, {128, 60}, {39, 0}}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.gameid);
		_game.reset(new TestSupport::TempDir());
		Game game = smallGame(c.version, c.he);
		// The values are read straight from the array without the guard, so it must reach past
		// 128, the highest number listed. The driver is fixed as well, because the sound card
		// variable depends on it.
		game.sizes.variables = 200;
		set("music_driver", "adlib");
		Scumm::ScummEngine *e = startBuilt(game, c.gameid);
		ASSERT_NE(e, nullptr);
		for (const auto &v : c.values)
			EXPECT_EQ(e->_globalVars[v.first], v.second) << "variable " << v.first;
	}
}

TEST_F(ScummVariables, TheSoundCardByDriver) {
	struct Case {
		const char *gameid, *driver;
		int value;
	};
	// In monkey2 adlib and mt32 both give 3, and only the null driver gives 0; the Roland value 4
	// appears in the version 4 game tested below.
	const Case cases[] = {
		{"monkey2", "null", 0}, {"monkey2", "adlib", 3}, {"monkey2", "mt32", 3}, {"tentacle", "null", 0},
	};
	for (const Case &c : cases) {
		// The directory is replaced first, so that what the case writes is there when the engine
		// starts.
		_game.reset(new TestSupport::TempDir());
		if (!strcmp(c.driver, "mt32"))
			writeMT32Roms();
		set("music_driver", c.driver);
		Scumm::ScummEngine *e = startBuilt(smallGame(Scumm::findGameEntry(c.gameid)->version), c.gameid);
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->_globalVars[e->VAR_SOUNDCARD], c.value) << c.gameid << " " << c.driver;
	}
}

TEST_F(ScummVariables, RestartWritesTheLanguageAgain) {
	set("language", "de");
	Scumm::ScummEngine *e = startBuilt(smallGame(8), "comi");
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->_globalVars[41], Common::kLanguageGerman);
	// A value the engine would not choose, so the last check passes only if restart writes the
	// variable again.
	e->_globalVars[41] = 77;
	e->restart();
	EXPECT_EQ(e->_globalVars[41], Common::kLanguageGerman);
}

// A Roland driver in the DOS Monkey Island 1 asks for the Roland patch of the EGA release
// only, DISK09.LEC; the version 4 release needs none. Both tell the game they have a Roland.
TEST_F(ScummVariables, OnlyTheEgaMonkeyIslandAsksForItsRolandPatch) {
	struct Case {
		const char *what;
		bool ega, patch, warned;
	};
	const Case cases[] = {
		{"version 4", false, false, false},
		{"EGA without the patch", true, false, true},
		{"EGA with the patch", true, true, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// The engine is mapped but not started, so the test can set the game id and the driver
		// itself before the start values are written.
		Scumm::ScummEngine *e = mapped("monkey");
		if (c.patch)
			_game->writeFile("DISK09.LEC", "x");
		// initEngineVariables writes into the array, so it needs its storage first.
		e->_numVariables = 800;
		e->allocateArrays();
		// Changed after the mapping, so the variable numbers remain those of the version 4 game
		// while the start values see the EGA release.
		if (c.ega)
			e->_gameId = Scumm::GID_MONKEY_EGA;
		e->_musicDriver = kMidiDriverMT32;
		testing::internal::CaptureStderr();
		e->initEngineVariables();
		const std::string said = testing::internal::GetCapturedStderr();
		// The warning must appear in exactly the one case where the EGA release lacks the file.
		EXPECT_EQ(said.find("Native MIDI support requires Roland patch from LucasArts") != std::string::npos, c.warned)
		    << said;
		// Expected in all three cases: a missing patch brings a warning but does not change the
		// card reported to the game.
		EXPECT_EQ(e->_globalVars[e->VAR_SOUNDCARD], 4);
	}
}

} // End of anonymous namespace
} // End of namespace ScummTest
