// The plugin, its game list and the detection of an edition by its files' checksums.
#include "simon_fixture.h"

#include "base/plugins.h"
#include "common/fs.h"
#include "common/md5.h"

#include <cstdio>

using namespace SimonTest;
using namespace SimonData;

namespace {

// The checksum the tables hold: MD5 of the first 5000 bytes, in lower-case hex.
std::string sumOf(const std::string &data) {
	Common::MD5Context ctx;
	Common::md5_begin(&ctx);
	Common::md5_add(&ctx, (const byte *)data.data(), (uint32)(data.size() < 5000 ? data.size() : 5000));
	byte digest[16];
	Common::md5_end(&ctx, digest);
	char hex[33];
	// Each pass writes two digits and a terminator, and the next pass overwrites that terminator.
	// The last one lands in hex[32], which is why the buffer has 33 bytes.
	for (int i = 0; i < 16; i++)
		snprintf(hex + 2 * i, 3, "%02x", digest[i]);
	return hex;
}

// Lists directories as well as files, so a folder lying beside the game files is handed to the
// detector too.
FSList listing(const std::string &dir) {
	return FilesystemNode(Common::String(dir.c_str())).listDir(AbstractFilesystemNode::kListAll);
}

const Simon::GameFileDescription kTestFiles[] = {{"gamepc", Simon::GAME_BASEFILE}, {"tbllist", Simon::GAME_TBLFILE}};

// Two editions over the same two files: A with both sums, B with one of them.
struct TestTables {
	// The rows of md5s keep c_str() pointers into these two strings, and tables points at the
	// arrays of this same object. A copy of a TestTables would still refer to the original, so
	// each test builds its own and keeps it alive while probing.
	std::string gamepcSum, tbllistSum;
	Simon::GameDescription games[2];
	Simon::GameMD5 md5s[4];
	Simon::DetectionTables tables;

	TestTables(const std::string &gamepc, const std::string &tbllist, bool sameWeight = false)
	    : gamepcSum(sumOf(gamepc)), tbllistSum(sumOf(tbllist)) {
		// Both editions name the same two files, so file names alone cannot tell them apart. Only
		// the checksum rows, tied to an edition by the ids 100 and 101, make the difference.
		games[0] = {"simon1", Simon::GType_SIMON1, 100, "Edition A", 2, kTestFiles, Simon::kFeatureSeparateFiles,
		            Common::kLanguageGerman, Common::kPlatformPC};
		games[1] = {"simon2", Simon::GType_SIMON2, 101, "Edition B", 2, kTestFiles, 0, Common::kLanguageFrench,
		            Common::kPlatformAmiga};
		md5s[0] = {100, gamepcSum.c_str(), "gamepc", false};
		md5s[1] = {100, tbllistSum.c_str(), "tbllist", false};
		md5s[2] = {101, gamepcSum.c_str(), "gamepc", false};
		// A row of no game when B is to weigh less.
		md5s[3] = {sameWeight ? 101 : 999, tbllistSum.c_str(), "tbllist", false};
		// The counts are given by hand and must follow the sizes of games and md5s.
		tables = {games, 2, md5s, 4};
	}
};

class DetectionTest : public EngineFixture {};

TEST_F(DetectionTest, PluginAndGameList) {
	// The null entry ends the list of register functions.
	const PluginManager::RegisterFunc regs[] = {Engine_SIMON_registerPlugin, nullptr};
	PluginManager::instance().loadPlugins(regs);
	const Plugin *simon = nullptr;
	for (const Plugin *p : PluginManager::instance().getPlugins())
		if (!strcmp(p->getName(), "Simon the Sorcerer"))
			simon = p;
	ASSERT_NE(nullptr, simon);
	GameList games = simon->getSupportedGames();
	// An assertion that stops the test, because entries 0 and 13 are read below.
	ASSERT_EQ(14, games.size());
	EXPECT_STREQ("feeble", games[0].gameid);
	EXPECT_STREQ("The Feeble Files", games[0].description);
	EXPECT_STREQ("Simon the Sorcerer 2 Talkie (Amiga or Mac)", games[13].description);
	// The id is looked up in capitals and still finds the lower-case entry.
	EXPECT_STREQ("simon1talkie", simon->findGame("SIMON1TALKIE").gameid);

	const Simon::DetectionTables &t = Simon::gameTables();
	EXPECT_EQ(41, t.gameCount);
	EXPECT_EQ(188, t.md5Count);
	// Adds up the flags as 0 or 1, which gives the number of rows whose file name must match in
	// case.
	int caseRows = 0;
	for (int i = 0; i < t.md5Count; i++)
		caseRows += t.md5s[i].caseSensitive;
	EXPECT_EQ(24, caseRows);
	EXPECT_STREQ("Simon the Sorcerer 2 (DOS CD)", t.games[27].description);
	// The id is a field of its own and not the position in the table: the entry at index 27 has id
	// 28.
	EXPECT_EQ(28, t.games[27].gameId);
}

TEST_F(DetectionTest, SumsPickTheEdition) {
	// The run of 6000 letters is longer than the 5000 bytes that are summed, so neither the tail
	// nor anything appended to it changes the sum.
	const std::string gamepc = std::string(6000, 'g') + "tail that the sums do not cover", tbllist = "tbl";
	writeGame({{"GAMEPC", gamepc}, {"tbllist", tbllist}, {"other", "x"}});
	_data->makeDir("subfolder");
	{
		// B has fewer sums: dropped.
		TestTables t(gamepc, tbllist);
		// The detector prints while it probes. The output is captured and dropped here, since only
		// the returned list matters.
		testing::internal::CaptureStdout();
		DetectedGameList found = Simon::detectGames(listing(_data->path()), t.tables);
		testing::internal::GetCapturedStdout();
		ASSERT_EQ(1, found.size());
		EXPECT_STREQ("Edition A", found[0].description);
		EXPECT_STREQ("simon1", found[0].gameid);
		EXPECT_EQ(Common::kLanguageGerman, found[0].language);
		EXPECT_EQ(Common::kPlatformPC, found[0].platform);
		EXPECT_EQ((uint32)Simon::kFeatureSeparateFiles, found[0].features);
	}
	{
		// As many sums each: both.
		TestTables t(gamepc, tbllist, true);
		testing::internal::CaptureStdout();
		DetectedGameList found = Simon::detectGames(listing(_data->path()), t.tables);
		testing::internal::GetCapturedStdout();
		EXPECT_EQ(2, found.size());
	}
	{
		// Bytes past the first 5000 do not count.
		TestTables t(gamepc + "more", tbllist);
		// Both versions of gamepc begin with the same 5000 letters, so their sums agree. The three
		// bytes of tbllist are summed whole.
		testing::internal::CaptureStdout();
		DetectedGameList found = Simon::detectGames(listing(_data->path()), t.tables);
		testing::internal::GetCapturedStdout();
		ASSERT_EQ(1, found.size());
		EXPECT_STREQ("Edition A", found[0].description);
	}
	{
		// Files that differ: neither.
		TestTables t("another game", "other tbllist");
		testing::internal::CaptureStdout();
		DetectedGameList found = Simon::detectGames(listing(_data->path()), t.tables);
		testing::internal::GetCapturedStdout();
		EXPECT_EQ(0, found.size());
	}
}

TEST_F(DetectionTest, ProbeThroughTheSearchPath) {
	const std::string gamepc = "game", tbllist = "list";
	writeGame({{"GAMEPC", gamepc}, {"TBLLIST", tbllist}});
	TestTables t(gamepc, tbllist);
	// With no file list the files are sought through the default directories, and none of those
	// holds the game yet.
	EXPECT_EQ(-1, Simon::detectGame(nullptr, 0, -1, t.tables));
	Common::File::addDefaultDirectory((_data->path() + "/").c_str());
	testing::internal::CaptureStdout();
	// The third argument is the index to go on from: -1 yields 0, 0 yields 1, and 1 yields -1
	// because no further edition follows. Edition B is returned here although it matches one sum
	// fewer than A, whereas detectGames drops it.
	EXPECT_EQ(0, Simon::detectGame(nullptr, 0, -1, t.tables));
	EXPECT_EQ(1, Simon::detectGame(nullptr, 0, 0, t.tables));
	EXPECT_EQ(-1, Simon::detectGame(nullptr, 0, 1, t.tables));
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(std::string::npos, out.find("MD5s of your game version are unknown"));
}

TEST_F(DetectionTest, UnknownFilesAreReported) {
	writeGame({{"GAMEPC", "not a known game"}, {"icon.dat", "icons"}, {"tbllist", "t"}, {"stripped.txt", "s"}, {"GAME32", "g"}});
	testing::internal::CaptureStdout();
	DetectedGameList found = Simon::detectGames(listing(_data->path()));
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(0, found.size());
	EXPECT_NE(std::string::npos, out.find("MD5s of your game version are unknown. Please, report following data to\n"
	                                      "Pellmar team along with your game name and version:\n"));
	// Every probed file, in byte order of the names; both spellings of GAMEPC.
	const size_t gamepc = out.find("GAMEPC: " + sumOf("not a known game") + "\n");
	// The file was written as GAME32, but the report is expected to name it in lower case.
	// Capitals sort before small letters in byte order, so GAMEPC comes first, then game32, then
	// icon.dat.
	const size_t game32 = out.find("game32: " + sumOf("g") + "\n");
	const size_t icon = out.find("icon.dat: " + sumOf("icons") + "\n");
	EXPECT_NE(std::string::npos, gamepc);
	EXPECT_NE(std::string::npos, game32);
	EXPECT_LT(gamepc, game32);
	EXPECT_LT(game32, icon);
	EXPECT_NE(std::string::npos, out.find("gamepc: " + sumOf("not a known game")));
	EXPECT_EQ(std::string::npos, out.find("other"));

	// A probe from a later start says nothing.
	testing::internal::CaptureStdout();
	FSList files = listing(_data->path());
	// Starting from 3 finds nothing either, but the report of unknown sums must not be printed
	// again.
	EXPECT_EQ(-1, Simon::detectGame(&files, 1, 3));
	EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

TEST_F(DetectionTest, InitWithoutAGame) {
	writeGame({{"GAMEPC", "unknown"}});
	set("path", _data->path() + "/");
	_engine.reset(new Simon::SimonEngine(_detector.get(), &_system));
	// Both streams are captured: the report of unknown sums goes to stdout and is dropped, while
	// the message checked below is looked for on stderr.
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	EXPECT_EQ(-1, _engine->init(*_detector));
	testing::internal::GetCapturedStdout();
	EXPECT_NE(std::string::npos,
	          testing::internal::GetCapturedStderr().find("No valid games were found in the specified directory."));
}

} // End of anonymous namespace
