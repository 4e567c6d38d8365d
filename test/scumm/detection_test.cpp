// SCUMM detection: the game list, the name tables, detection in a folder and engine creation.
#include "scumm/scumm_he.h"
#include "scumm/scumm_v2.h"
#include "scumm/scumm_v5.h"
#include "scumm/scumm_v7.h"

#include "scumm_fixture.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

namespace ScummTest {
namespace {

using namespace ScummTestData;

// The indices pin the layout: 64 games fill 0 to 63 and 28 obsolete targets fill 64 to 91. A game
// added to the table shifts the second group, so the size and the fixed indices here must change
// together, as must the 92 in the plugin test at the end.
TEST(ScummGameList, ListsEveryGameThenTheObsoleteTargets) {
	GameList games = Scumm::Engine_SCUMM_gameList();
	ASSERT_EQ(games.size(), 64 + 28);
	EXPECT_STREQ(games[0].gameid, "maniac");
	EXPECT_STREQ(games[63].gameid, "Soccer2004");
	EXPECT_STREQ(games[64].gameid, "comidemo");
	EXPECT_STREQ(games[64].description, "Obsolete Target");
	EXPECT_EQ(games[64].features, 0u);
	EXPECT_STREQ(games[91].gameid, "zakTowns");
	EXPECT_EQ(games[12].features, 0x4000000eu); // comi
}

TEST(ScummSubstituteNames, EachNameYieldsItsSubstitutesInTurn) {
	struct Case {
		const char *name;
		std::vector<std::pair<int, std::string>> expected;
	};
	// The numbers are row indices in one table shared by all names, which is why they have gaps:
	// "00.LFL" skips 6 because that row belongs to "01.LFL". A name without an extension, such as
	// "atlantis", visits the same rows and gets substitutes without one.
	const Case cases[] = {
		{"atlantis.000", {{9, "Fate of Atlantis Data"}, {10, "fate.000"}, {11, "playfate.000"}, {12, "indy4.000"}, {13, "indydemo.000"}}},
		{"00.LFL", {{1, "Maniac Mansion (E).prg"}, {2, "Maniac Mansion (F).prg"}, {3, "Maniac Mansion (SW).prg"},
		            {4, "Maniac Mansion (U).prg"}, {5, "maniac1.d64"}, {7, "zak1.d64"}}},
		{"01.LFL", {{6, "maniac2.d64"}, {8, "zak2.d64"}}},
		{"atlantis", {{9, "Fate of Atlantis Data"}, {10, "fate"}, {11, "playfate"}, {12, "indy4"}, {13, "indydemo"}}},
	};
	for (const Case &c : cases) {
		std::vector<std::pair<int, std::string>> got;
		char buf[128];
		// The last argument is the row to start from and the result is the row that matched, so
		// passing i + 1 resumes after it. Passing i again would return the same row for ever. The
		// walk starts at 1 and ends at -1.
		for (int i = Scumm::generateSubstituteFileName(c.name, buf, sizeof(buf), 1); i != -1;
		     i = Scumm::generateSubstituteFileName(c.name, buf, sizeof(buf), i + 1))
			got.push_back(std::make_pair(i, std::string(buf)));
		EXPECT_EQ(got, c.expected) << c.name;
	}
}

// Makes the same walk as the test above but drops the row indices, for checks where only the names
// matter.
std::vector<std::string> substitutesOf(const char *name) {
	std::vector<std::string> out;
	char buf[128];
	for (int i = Scumm::generateSubstituteFileName(name, buf, sizeof(buf), 1); i != -1;
	     i = Scumm::generateSubstituteFileName(name, buf, sizeof(buf), i + 1))
		out.push_back(buf);
	return out;
}

TEST(ScummSubstituteNames, KindsBuildTheirNames) {
	struct Case {
		const char *name;
		const char *substitute;
	};
	const Case cases[] = {
		{"freddi.he0", "Freddi Fish (0)"},    // kind 0
		{"freddi.he3", "Freddi Fish"},        // "3" drops the suffix
		{"fbear.he0", "Fatty Bear 0"},        // kind 1
		{"freddi.(a)", "Freddi Fish (a)"},    // the character before ")"
		{"freddi.he1", "freddemo.he1"},       // kind 2 keeps the extension
		{"tentacle.000", "Day Of The Tentacle Data"}, // kind 3
		{"monkey.000", "mi2demo.000"},        // the rows of "monkey2" agree with "monkey"
	};
	// A name can have several substitutes, so each case only asks that its own is somewhere in the
	// list. "freddi.he0", for example, may also yield names of other kinds.
	for (const Case &c : cases) {
		std::vector<std::string> all = substitutesOf(c.name);
		EXPECT_NE(std::find(all.begin(), all.end(), c.substitute), all.end()) << c.name << " -> " << c.substitute;
	}
	// Here the whole list is compared, so a second substitute or a duplicate would fail.
	EXPECT_TRUE(substitutesOf("monkey2.000") == std::vector<std::string>{"mi2demo.000"});

	// The buffer starts with known text so that a failed lookup that wrote to it would show. Row 0
	// is not a valid start: it gives -1 even for a name that has substitutes.
	char buf[8] = "keep";
	EXPECT_EQ(Scumm::generateSubstituteFileName("atlantis.000", buf, sizeof(buf), 0), -1);
	EXPECT_EQ(Scumm::generateSubstituteFileName("nosuchgame.000", buf, sizeof(buf), 1), -1);
	EXPECT_STREQ(buf, "keep");
	// The bound cuts the name.
	EXPECT_EQ(Scumm::generateSubstituteFileName("atlantis.000", buf, sizeof(buf), 1), 9);
	// Eight bytes hold seven characters and the terminator, so "Fate of Atlantis Data" ends after
	// "Fate of". The call still returns row 9, so the result does not tell a caller that the name
	// was cut.
	EXPECT_STREQ(buf, "Fate of");
}

TEST(ScummMd5Table, SearchIsExactAndSorted) {
	EXPECT_STREQ(Scumm::findMd5Entry("22d07d6c386c9c25aca5dac2a0c0d94b")->gameid, "maniac");
	EXPECT_STREQ(Scumm::findMd5Entry("ff05c07990061d97647f059c48c1d05a")->gameid, "zak");
	EXPECT_STREQ(Scumm::findMd5Entry("0305e850382b812fec6e5998ef88a966")->gameid, "pajama");
	// The same digest as the first one above, in upper case: the comparison does not fold case, so
	// digests must be looked up in lower case.
	EXPECT_EQ(Scumm::findMd5Entry("22D07D6C386C9C25ACA5DAC2A0C0D94B"), nullptr);
	EXPECT_EQ(Scumm::findMd5Entry("00000000000000000000000000000000"), nullptr);
	const Scumm::DetectionTables &t = Scumm::builtinDetectionTables();
	// Starts at 1 because each row is compared with the one before it. Equal neighbours pass; only
	// a descending pair fails.
	for (int i = 1; i < t.md5Count; i++)
		EXPECT_LE(strcmp(t.md5Table[i - 1].md5, t.md5Table[i].md5), 0);
	// Rows without a known key take no part.
	EXPECT_EQ(Scumm::findMd5Variant(""), nullptr);
}

// A minimal version 6 index: what detection reads is only the file's name and digest.
std::string smallIndex(int version, int he = 0) {
	Game game(version, he);
	game.addRoom(1, 1, block("RMHD", le16(320) + le16(200) + le16(0)));
	return game.index();
}

// Adds nothing to the fixture; TEST_F takes the suite's name from the class, so this keeps the
// detection tests apart from the creation tests below.
class ScummDetection : public ScummFixture {};

TEST_F(ScummDetection, AnUnknownIndexIsDetectedByItsName) {
	_game->writeFile("monkey2.000", smallIndex(5));
	DetectedGameList found = Scumm::Engine_SCUMM_detectGames(listing());
	ASSERT_EQ(found.size(), 1);
	EXPECT_STREQ(found[0].gameid, "monkey2");
	// The digest of this generated file is not in the built-in table, so language and platform
	// stay at -1, meaning not known.
	EXPECT_EQ(found[0].language, -1);
	EXPECT_EQ(found[0].platform, -1);
}

TEST_F(ScummDetection, LfFolderListsEveryLaterRowUntilTheDigestIsKnown) {
	_game->writeFile("000.LFL", smallIndex(5));
	DetectedGameList found = Scumm::Engine_SCUMM_detectGames(listing());
	// The expected count is taken from the game table itself, up to its null row, so adding a game
	// does not break the test. Versions below 4 are left out because "000.LFL" does not bring them
	// up.
	int later = 0;
	for (const Scumm::ScummGameEntry *g = Scumm::builtinDetectionTables().games; g->gameid; g++)
		later += g->version >= 4;
	EXPECT_EQ((int)found.size(), later);

	// With the digest in the table only the recognised game is left.
	std::string md5 = md5Of("000.LFL");
	// The row spells the game in capitals while the result below is "tentacle", so the match
	// ignores case and the game table's spelling is reported. The row borrows the characters of
	// md5, which must therefore outlive it. The null row ends the table and is not part of
	// md5Count.
	const Scumm::Md5GameEntry md5Table[] = {{md5.c_str(), "TENTACLE", Common::kLanguageGerman, Common::kPlatformPC}, {nullptr, nullptr, -1, -1}};
	Scumm::DetectionTables tables = Scumm::builtinDetectionTables();
	tables.md5Table = md5Table;
	tables.md5Count = 1;
	Scumm::setDetectionTables(&tables);
	found = Scumm::Engine_SCUMM_detectGames(listing());
	ASSERT_EQ(found.size(), 1);
	EXPECT_STREQ(found[0].gameid, "tentacle");
	EXPECT_EQ(found[0].language, Common::kLanguageGerman);
	EXPECT_EQ(found[0].platform, Common::kPlatformPC);
}

TEST_F(ScummDetection, TwoKnownReleasesInOneFolderAreBothListed) {
	_game->writeFile("monkey2.000", smallIndex(5));
	_game->writeFile("tentacle.000", smallIndex(6) + "x");
	std::string a = md5Of("monkey2.000"), b = md5Of("tentacle.000");
	Scumm::Md5GameEntry rows[] = {{a.c_str(), "monkey2", 0, 0}, {b.c_str(), "tentacle", 1, 0}, {nullptr, nullptr, -1, -1}};
	// The table has to be in ascending digest order, and which file has the smaller digest depends
	// on its bytes, so the two rows are put in order at run time. This is also why the array is
	// not const.
	if (strcmp(rows[0].md5, rows[1].md5) > 0)
		std::swap(rows[0], rows[1]);
	Scumm::DetectionTables tables = Scumm::builtinDetectionTables();
	tables.md5Table = rows;
	tables.md5Count = 2;
	Scumm::setDetectionTables(&tables);
	DetectedGameList found = Scumm::Engine_SCUMM_detectGames(listing());
	ASSERT_EQ(found.size(), 2);
}

TEST_F(ScummDetection, OldGamesAreCheckedByTheirFirstBytes) {
	// "00.LFL" is a name of every row; the rows before version 4 also test the first bytes.
	struct Case {
		std::string header;
		std::vector<std::string> oldRows; // the rows of versions 1 to 3 that accept the file
		int platform;                     // of the first row
	};
	// The length 6 is given because the headers contain zero bytes, at which a plain C string
	// would end. "0R" is a separate literal because "\0" followed directly by the digit 0 would be
	// read as one octal escape and lose a byte.
	const Case cases[] = {
		{std::string("\xCE\xF5\0\0\0\0", 6), {"maniac", "zak"}, -1},
		{std::string("\xA0\x07\xA5\xBC\0\0", 6), {"maniac"}, Common::kPlatformNES},
		{std::string("\xBC\xB9\0\0\0\0", 6), {"maniac"}, Common::kPlatformNES},
		{std::string("\x31\x0A\0\0\0\0", 6), {"maniac", "zak"}, Common::kPlatformC64},
		{std::string("\xCD\xFE\0\0\0\0", 6), {"maniac", "zak"}, Common::kPlatformC64},
		{std::string("\xFF\xFE\0\0\0\0", 6), {"maniac", "zak", "indy3", "loom"}, -1},
		{std::string("\0\0\0\0" "0R", 6), {}, -1},
		{std::string("\0\0\0\0\0\0", 6), {}, -1},
	};
	for (const Case &c : cases) {
		_game->writeFile("00.LFL", c.header + "rest of the file");
		DetectedGameList found = Scumm::Engine_SCUMM_detectGames(listing());
		std::vector<std::string> oldRows;
		for (int i = 0; i < (int)found.size(); i++) {
			const Scumm::ScummGameEntry *row = Scumm::findGameEntry(found[i].gameid);
			// Rows from version 4 on accept the name whatever the bytes are, so they are filtered
			// out before comparing.
			if (row->version < 4)
				oldRows.push_back(found[i].gameid);
		}
		EXPECT_EQ(oldRows, c.oldRows);
		// Without an accepted old row, the first result would be a later game, to which the
		// expected platform does not apply.
		if (!c.oldRows.empty()) {
			EXPECT_EQ(found[0].platform, c.platform);
		}
	}
}

TEST_F(ScummDetection, MacintoshHeNamesGiveTheMacintoshPlatform) {
	_game->writeFile("Freddi Fish (0)", smallIndex(6, 71));
	std::string md5 = md5Of("Freddi Fish (0)");
	// The digest row says Windows on purpose: the expected Macintosh can then only come from the
	// form of the file's name, which overrides the row.
	const Scumm::Md5GameEntry rows[] = {{md5.c_str(), "freddi", 0, Common::kPlatformWindows}, {nullptr, nullptr, -1, -1}};
	Scumm::DetectionTables tables = Scumm::builtinDetectionTables();
	tables.md5Table = rows;
	tables.md5Count = 1;
	Scumm::setDetectionTables(&tables);
	DetectedGameList found = Scumm::Engine_SCUMM_detectGames(listing());
	ASSERT_EQ(found.size(), 1);
	EXPECT_STREQ(found[0].gameid, "freddi");
	EXPECT_EQ(found[0].platform, Common::kPlatformMacintosh);
}

TEST_F(ScummDetection, DirectoriesAndOtherFilesAreNotGames) {
	// The name alone would match a game, so this checks that the entry's kind is tested as well.
	_game->makeDir("tentacle.000");
	_game->writeFile("readme.txt", "x");
	EXPECT_TRUE(Scumm::Engine_SCUMM_detectGames(listing()).isEmpty());
}

class ScummCreation : public ScummFixture {};

TEST_F(ScummCreation, EachVersionGetsItsEngineClass) {
	struct Case {
		const char *gameid;
		const char *file;
		int version, heversion;
		// A reference, because type_info objects cannot be copied; the ones typeid yields live
		// until the program ends.
		const std::type_info &type;
		int width, height;
	};
	// The HE number need not equal the one in the class name: 73 gets the v72he class and 98 the
	// v90he class, so a class also serves later numbers. The 640x480 rows are version 8 and the HE
	// numbers above 70.
	const Case cases[] = {
		{"monkey2", "monkey2.000", 5, 0, typeid(Scumm::ScummEngine_v5), 320, 200},
		{"tentacle", "tentacle.000", 6, 0, typeid(Scumm::ScummEngine_v6), 320, 200},
		{"ft", "ft.la0", 7, 0, typeid(Scumm::ScummEngine_v7), 320, 200},
		{"comi", "comi.la0", 8, 0, typeid(Scumm::ScummEngine_v8), 640, 480},
		{"puttputt", "puttputt.he0", 6, 61, typeid(Scumm::ScummEngine_v60he), 320, 200},
		{"activity", "activity.he0", 6, 70, typeid(Scumm::ScummEngine_v70he), 320, 200},
		{"freddi", "freddi.he0", 6, 71, typeid(Scumm::ScummEngine_v71he), 640, 480},
		{"farm", "farm.he0", 6, 73, typeid(Scumm::ScummEngine_v72he), 640, 480},
		{"pajama", "pajama.he0", 6, 80, typeid(Scumm::ScummEngine_v80he), 640, 480},
		{"lost", "lost.he0", 6, 98, typeid(Scumm::ScummEngine_v90he), 640, 480},
		{"football", "football.he0", 6, 99, typeid(Scumm::ScummEngine_v99he), 640, 480},
		{"basketball", "basketball.he0", 6, 100, typeid(Scumm::ScummEngine_v100he), 640, 480},
		{"indy3", "00.LFL", 3, 0, typeid(Scumm::ScummEngine_v3old), 320, 200},
		{"monkey", "000.LFL", 4, 0, typeid(Scumm::ScummEngine_v4), 320, 200},
		{"maniac", "00.LFL", 2, 0, typeid(Scumm::ScummEngine_v2), 320, 200},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.gameid);
		// A new folder for each case keeps an earlier index from being found; "indy3" and "maniac"
		// both use "00.LFL".
		_game.reset(new TestSupport::TempDir());
		_game->writeFile(c.file, "index");
		Scumm::ScummEngine *engine = create(c.gameid);
		ASSERT_NE(engine, nullptr);
		// Dereferencing gives the object's dynamic type, and the comparison is exact: a class
		// derived from the expected one would fail.
		EXPECT_EQ(typeid(*engine), c.type);
		EXPECT_EQ(engine->_version, c.version);
		EXPECT_EQ(engine->_heversion, c.heversion);
		EXPECT_EQ(engine->_screenWidth, c.width);
		EXPECT_EQ(engine->_screenHeight, c.height);
		EXPECT_EQ(engine->_configTarget, c.gameid);
		EXPECT_EQ(engine->_fileBaseName, c.gameid);
		EXPECT_EQ(Scumm::g_currentScummEngine, engine);
		// Destroying the engine must also clear the global pointer. The local pointer dangles from
		// here on.
		_engine.reset();
		EXPECT_EQ(Scumm::g_currentScummEngine, nullptr);
	}
}

TEST_F(ScummCreation, HighResolutionComesAboveHe70) {
	_game->writeFile("activity.he0", "x");
	EXPECT_FALSE(create("activity")->_gameFeatures & Scumm::GF_HIGH_RES);
	_game->writeFile("catalog.he0", "x");
	EXPECT_TRUE(create("catalog")->_gameFeatures & Scumm::GF_HIGH_RES);
}

TEST_F(ScummCreation, NoDataFileGivesNoEngine) {
	// A known game without its data gives null, whereas an unknown game id ends the program, as
	// tested below.
	EXPECT_EQ(create("tentacle"), nullptr);
}

TEST_F(ScummCreation, SubstituteNamesAreFound) {
	_game->writeFile("fate.000", "x");
	Scumm::ScummEngine *engine = create("atlantis");
	ASSERT_NE(engine, nullptr);
	// Row 10 is the "fate.000" row of the substitute table, so the engine remembers which
	// substitute was found.
	EXPECT_EQ(engine->_substResFileNameIndex, 10);
	EXPECT_EQ(engine->_gamePlatform, Common::kPlatformPC);

	_game->writeFile("Freddi Fish (0)", "x");
	engine = create("freddi");
	ASSERT_NE(engine, nullptr);
	EXPECT_EQ(engine->_gamePlatform, Common::kPlatformMacintosh);
}

TEST_F(ScummCreation, ObsoleteTargetsAreRewrittenAndSaved) {
	_game->writeFile("000.LFL", "x");
	Scumm::ScummEngine *engine = create("monkeyVGA", "monkeyVGA");
	ASSERT_NE(engine, nullptr);
	EXPECT_STREQ(_detector->_game.gameid, "monkey");
	EXPECT_EQ(Common::ConfigManager::instance().get("gameid"), "monkey");
	EXPECT_NE(_home->readFile("pellmar.ini").find("gameid=monkey"), std::string::npos);

	// No old row accepts these bytes in the detection test above, yet this target gets an engine.
	// Its height is 240, against 200 for "indy3" in the table of classes.
	_game->writeFile("00.LFL", std::string("\0\0\0\0" "0R", 6));
	engine = create("indy3towns", "indy3towns");
	ASSERT_NE(engine, nullptr);
	EXPECT_EQ(Common::ConfigManager::instance().get("platform"), "fmtowns");
	EXPECT_EQ(engine->_gamePlatform, Common::kPlatformFMTowns);
	EXPECT_EQ(engine->_allowedMusicDrivers, 0x4);
	EXPECT_EQ(engine->_screenHeight, 240);
}

TEST_F(ScummCreation, AVariantRowCorrectsTheGame) {
	_game->writeFile("monkey.000", "monkey cd");
	std::string md5 = md5Of("monkey.000");
	const Scumm::ScummGameEntry variants[] = {
		{md5.c_str(), "Monkey Island 1 (CD)", Scumm::GID_MONKEY_CD, 5, 0, 0x2, 0x210, Common::kPlatformPC},
		{nullptr, nullptr, 0, 0, 0, 0, 0, -1}};
	Scumm::DetectionTables tables = Scumm::builtinDetectionTables();
	tables.md5Variants = variants;
	Scumm::setDetectionTables(&tables);

	Scumm::ScummEngine *engine = create("monkey");
	ASSERT_NE(engine, nullptr);
	// The game table alone gives "monkey" a version 4 engine, as tested above; the variant row's
	// version 5 changes the class, and its description becomes the caption.
	EXPECT_EQ(typeid(*engine), typeid(Scumm::ScummEngine_v5));
	EXPECT_EQ(engine->_gameId, Scumm::GID_MONKEY_CD);
	EXPECT_EQ(_system->caption, "Monkey Island 1 (CD)");

	// A configured digest picks the row for another file; the engine keeps the file's own.
	_game->writeFile("monkey.000", "another release");
	std::string own = md5Of("monkey.000");
	set("target_md5", md5);
	engine = create("monkey");
	ASSERT_NE(engine, nullptr);
	EXPECT_EQ(engine->_gameId, Scumm::GID_MONKEY_CD);
	// Room for 32 hex digits and the terminator. Each call writes two digits and a null that the
	// next call overwrites; the last null lands at index 32.
	char text[33];
	for (int i = 0; i < 16; i++)
		snprintf(text + 2 * i, 3, "%02x", engine->_gameMD5[i]);
	EXPECT_EQ(own, text);
}

TEST_F(ScummCreation, AConfiguredPlatformWins) {
	_game->writeFile("tentacle.000", "x");
	set("platform", "macintosh");
	EXPECT_EQ(create("tentacle")->_gamePlatform, Common::kPlatformMacintosh);
}

TEST_F(ScummCreation, UnknownGamesAndVersionsAreFatal) {
	// The death check runs the statement in a child process, so the test itself goes on and can
	// install another table.
	EXPECT_DEATH(create("nosuchgame"), "Invalid game 'nosuchgame'");
	_game->writeFile("odd.000", "x");
	// Version 9 has no engine class. The file written above is needed, since a game without data
	// gives null instead of this error.
	const Scumm::ScummGameEntry games[] = {{"odd", "Odd", 0, 9, 0, 0, 0, 0}, {nullptr, nullptr, 0, 0, 0, 0, 0, -1}};
	Scumm::DetectionTables tables = Scumm::builtinDetectionTables();
	tables.games = games;
	Scumm::setDetectionTables(&tables);
	EXPECT_DEATH(create("odd"), "Engine_SCUMM_create\\(\\): Unknown version of game engine");
}

TEST_F(ScummCreation, ThePluginDescribesTheEngine) {
	const PluginManager::RegisterFunc registrations[] = {Engine_SCUMM_registerPlugin, nullptr};
	// Unloading first makes plugin 0 the one registered here; unloading at the end leaves the
	// shared manager empty for other tests.
	PluginManager::instance().unloadAllPlugins();
	PluginManager::instance().loadPlugins(registrations);
	const PluginList &plugins = PluginManager::instance().getPlugins();
	ASSERT_FALSE(plugins.isEmpty());
	EXPECT_STREQ(plugins[0]->getName(), "Scumm Engine");
	EXPECT_EQ(plugins[0]->getSupportedGames().size(), 92);
	PluginManager::instance().unloadAllPlugins();
}

} // End of anonymous namespace
} // End of namespace ScummTest
