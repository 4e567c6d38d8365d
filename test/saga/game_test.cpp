// Game descriptions and detection: every published version from a built folder, the purge
// of smaller matches, the language and platform pass, Macintosh names, unknown sums.
#include "saga/game.h"

#include "base/plugins.h"
#include "common/file.h"
#include "common/fs.h"

#include "saga_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <unistd.h>

using namespace SagaTest;
using SagaData::GameBuilder;

namespace {

FSList listing(const TestSupport::TempDir &dir) {
	return FilesystemNode(Common::String(dir.path().c_str())).listDir(AbstractFilesystemNode::kListAll);
}

// The rows of the builder's MD5 lines for a table of detection.
struct RowTable {
	explicit RowTable(const std::string &text) { table.addRows(Common::String(text.c_str())); }
	Saga::MD5Table table;
};

TEST(SagaDetection, PluginListsBothGames) {
	const PluginManager::RegisterFunc regs[] = { Engine_SAGA_registerPlugin, nullptr };
	PluginManager::instance().loadPlugins(regs);
	const Plugin *saga = nullptr;
	const PluginList &plugins = PluginManager::instance().getPlugins();
	for (int i = 0; i < (int)plugins.size(); i++)
		if (!strcmp(plugins[i]->getName(), "SAGA Engine"))
			saga = plugins[i];
	ASSERT_NE(nullptr, saga);
	GameList games = saga->getSupportedGames();
	ASSERT_EQ(2, (int)games.size());
	EXPECT_STREQ("ite", games[0].gameid);
	EXPECT_STREQ("Inherit the Earth", games[0].description);
	EXPECT_EQ(0u, games[0].features);
	EXPECT_STREQ("ihnm", games[1].gameid);
	EXPECT_STREQ("I Have No Mouth and I Must Scream", games[1].description);
	EXPECT_EQ((uint32)kGameFeature1xDefault, games[1].features);
}

TEST(SagaDetection, EveryVersionFromItsFolder) {
	for (const SagaData::GameRow &row : SagaData::gameRows()) {
		GameBuilder game(row.row);
		// Versions that share their file names are told apart by their sums.
		game.put(SagaData::kScript, 1, "release " + std::to_string(row.row));
		GameFolder folder(game);
		// The launcher's scan of the folder, the built-in rows with the folder's.
		DetectedGameList found = Saga::detectGames(listing(folder.dir));
		ASSERT_EQ(1, (int)found.size()) << row.row;
		EXPECT_STREQ(Saga::gameDescriptions[row.row].title, found[0].description) << row.row;
		EXPECT_STREQ(row.name.c_str(), found[0].gameid);
		EXPECT_EQ(Saga::gameDescriptions[row.row].language, found[0].language);
		EXPECT_EQ(Saga::gameDescriptions[row.row].platform, found[0].platform);

		// The engine's own pass over the search path finds the same description.
		Common::File::resetDefaultDirectories();
		Common::File::addDefaultDirectory(folder.dir.path().c_str());
		int *matches = nullptr;
		found = Saga::detectGames(FSList(), &matches);
		Common::File::resetDefaultDirectories();
		ASSERT_EQ(1, (int)found.size()) << row.row;
		EXPECT_EQ(row.row, matches[0]);
		EXPECT_EQ(-1, matches[1]);
		delete[] matches;
	}
}

TEST(SagaDetection, WithoutKnownSumsNothingIsFound) {
	GameBuilder game(kRowIteDosCD);
	GameFolder folder(game, true);
	testing::internal::CaptureStdout();
	DetectedGameList found = Saga::detectGames(listing(folder.dir));
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(0, (int)found.size());
	// The report names each hashed file once, in name order.
	EXPECT_NE(std::string::npos, out.find("MD5s of your game version are unknown. Please, report following data to\n"
	                                      "Pellmar team along with your game name and version:\n"));
	const size_t ite = out.find("ite.rsc: "), scripts = out.find("scripts.rsc: ");
	ASSERT_NE(std::string::npos, ite);
	ASSERT_NE(std::string::npos, scripts);
	EXPECT_LT(ite, scripts);
	EXPECT_EQ(ite, out.rfind("ite.rsc: "));
}

TEST(SagaDetection, LargerMatchPurgesSmaller) {
	// A folder with the files of both the DOS CD (four files) and the floppy (three).
	GameBuilder cd(kRowIteDosCD);
	GameFolder folder(cd, true);
	const SagaData::GameBuilder floppy(kRowIteFloppy);
	std::string rows = cd.md5Rows();
	for (const std::string &name : floppy.row().md5Files)
		rows += "1 " + SagaData::md5First5000(cd.fileBytes(name)) + " " + name + "\n";
	RowTable t(rows);
	int *matches = nullptr;
	Common::File::resetDefaultDirectories();
	Common::File::addDefaultDirectory(folder.dir.path().c_str());
	DetectedGameList found = Saga::detectGames(FSList(), &matches, t.table);
	Common::File::resetDefaultDirectories();
	ASSERT_EQ(1, (int)found.size());
	EXPECT_EQ(kRowIteDosCD, matches[0]);
	delete[] matches;
}

TEST(SagaDetection, OnlyTheRightSumsMatch) {
	// German and English DOS CDs share their names; the sums decide.
	GameBuilder cd(kRowIteDosCD);
	GameFolder folder(cd, true);
	std::string german;
	for (const std::string &name : cd.row().md5Files)
		german += "18 " + SagaData::md5First5000(cd.fileBytes(name)) + " " + name + "\n";
	RowTable t(german);
	DetectedGameList found = Saga::detectGames(listing(folder.dir), nullptr, t.table);
	ASSERT_EQ(1, (int)found.size());
	EXPECT_STREQ("Inherit the Earth (De DOS CD Version)", found[0].description);
	EXPECT_EQ(1, found[0].language);
}

TEST(SagaDetection, MacintoshNamesNeedTheirCase) {
	GameBuilder mac(kRowIteMacCD);
	GameFolder folder(mac);
	EXPECT_EQ(1, (int)Saga::detectGames(listing(folder.dir)).size());
	rename((folder.dir.path() + "/ITE Voices.bin").c_str(), (folder.dir.path() + "/ite voices.bin").c_str());
	EXPECT_EQ(0, (int)Saga::detectGames(listing(folder.dir)).size());
}

TEST(SagaDetection, RowsFileReplacesTheRowsOfItsIds) {
	Saga::MD5Table table;
	const int before = table.size();
	table.addRows(Common::String("# comment\n\n"
	                             "2 0123456789ABCDEF0123456789abcdef ite.rsc\n"
	                             "2 00000000000000000000000000000000 Some File.bin\n"
	                             "bad line\n"
	                             "3 123 short.rsc\n"));
	// Game 2 had four rows; two stand in their place.
	EXPECT_EQ(before - 2, table.size());
	int rows = 0;
	for (int i = 0; i < table.size(); i++) {
		if (table[i].id != 2)
			continue;
		rows++;
		if (!strcmp(table[i].fileName, "ite.rsc")) {
			EXPECT_STREQ("0123456789abcdef0123456789abcdef", table[i].md5);
			EXPECT_FALSE(table[i].caseSensitive);
		} else {
			EXPECT_STREQ("Some File.bin", table[i].fileName);
			EXPECT_TRUE(table[i].caseSensitive);
		}
	}
	EXPECT_EQ(2, rows);
}

TEST(SagaDetection, BuiltInTables) {
	int perId[32] = {};
	for (int i = 0; i < Saga::kGameMD5Count; i++)
		perId[Saga::gameMD5[i].id]++;
	for (int i = 0; i < Saga::kGameDescriptionCount; i++) {
		const Saga::GameDescription &g = Saga::gameDescriptions[i];
		// Every file of a description has an MD5 row of its id.
		for (int f = 0; f < g.filesCount; f++) {
			bool found = false;
			for (int r = 0; r < Saga::kGameMD5Count; r++)
				found |= Saga::gameMD5[r].id == g.gameId && !strcmp(Saga::gameMD5[r].fileName, g.filesDescriptions[f].fileName);
			EXPECT_TRUE(found) << g.title << " " << g.filesDescriptions[f].fileName;
		}
		EXPECT_GE(perId[g.gameId], g.filesCount) << g.title;
	}
	// The sums the published files are known by.
	EXPECT_STREQ("8f4315a9bb10ec839253108a032c8b54", Saga::gameMD5[4].md5);
	EXPECT_STREQ("50a0d2d7003c926a3832d503c8534e90", Saga::gameMD5[8].md5);
}

} // End of anonymous namespace
