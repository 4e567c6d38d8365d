// SCUMM tests: a scratch home and configuration, a game folder built by the test, and engine
// creation through the plugin as the program does it.
#ifndef TEST_SCUMM_SCUMM_FIXTURE_H
#define TEST_SCUMM_SCUMM_FIXTURE_H

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/fs.h"
#include "common/md5.h"
#include "common/savefile.h"
#include "common/timer.h"
#include "scumm/debugger.h"
#include "scumm/detection.h"
#include "scumm/scumm.h"
#include "support/mt32_roms.h"
#include "support/recording_system.h"
#include "support/scumm/blocks.h"
#include "support/scumm/game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace ScummTest {

class ScummFixture : public testing::Test {
protected:
	void SetUp() override {
		_system = &TestSupport::recordingSystem();
		_home.reset(new TestSupport::TempDir());
		_oldHome = getenv("HOME") ? getenv("HOME") : "";
		setenv("HOME", _home->path().c_str(), 1);
		Common::ConfigManager::instance().loadConfigFile(_home->file("pellmar.ini").c_str());
		_detector.reset(new GameDetector());
		_timer.reset(new Common::Timer(_system));
		_game.reset(new TestSupport::TempDir());
	}
	void TearDown() override {
		_engine.reset();
		Scumm::setDetectionTables(nullptr);
		_timer.reset();
		_detector.reset();
		Common::ConfigManager::instance().loadConfigFile(_home->file("pellmar.ini").c_str());
		setenv("HOME", _oldHome.c_str(), 1);
	}

	// A setting for this run only.
	void set(const char *key, const std::string &value) {
		Common::ConfigManager::instance().set(key, value.c_str(), Common::ConfigManager::kTransientDomain);
	}

	// Synthetic MT-32 ROMs in the game folder, for games that play on the MT-32 driver.
	void writeMT32Roms() {
		const MT32Test::Bytes &control = MT32Test::standardControlROM();
		const MT32Test::Bytes &pcm = MT32Test::standardPCMROM();
		_game->writeFile("MT32_CONTROL.ROM", std::string(control.begin(), control.end()));
		_game->writeFile("MT32_PCM.ROM", std::string(pcm.begin(), pcm.end()));
	}

	void writeFiles(const ScummTestData::Files &files) {
		for (const auto &f : files)
			_game->writeFile(f.first, f.second);
	}

	// The digest text of a file's first megabyte, as detection computes it.
	std::string md5Of(const std::string &name) {
		byte digest[16];
		EXPECT_TRUE(Common::md5_file(_game->file(name).c_str(), digest, nullptr, 1024 * 1024));
		char text[33];
		for (int i = 0; i < 16; i++)
			snprintf(text + 2 * i, 3, "%02x", digest[i]);
		return text;
	}

	FSList listing() {
		return FilesystemNode(Common::String(_game->path().c_str())).listDir(FilesystemNode::kListAll);
	}

	// The target's engine made through the plugin, as the program makes it; null when
	// none of the game's files is there.
	Scumm::ScummEngine *create(const char *target, const char *gameid = nullptr, OSystem *system = nullptr) {
		_detector->setTarget(target);
		Common::ConfigManager::instance().set("gameid", gameid ? gameid : target);
		set("path", _game->path() + "/");
		_detector->_game.gameid = gameid ? gameid : target;
		// One engine at a time, as in the program: the old one empties the file search list.
		_engine.reset();
		_engine.reset(static_cast<Scumm::ScummEngine *>(Scumm::Engine_SCUMM_create(_detector.get(), system ? system : _system)));
		return _engine.get();
	}

	// The built game's files in the folder, its engine, and the index read as start-up reads it.
	Scumm::ScummEngine *openBuilt(const ScummTestData::Game &game, const char *gameid, uint8_t key = 0) {
		writeFiles(game.files(gameid, key));
		Scumm::ScummEngine *engine = create(gameid);
		if (engine) {
			engine->_numActors = 13;
			engine->readIndexFile();
		}
		return engine;
	}

	// The built game started as the program starts it: created, then init.
	Scumm::ScummEngine *startBuilt(const ScummTestData::Game &game, const char *gameid, uint8_t key = 0,
	                               OSystem *system = nullptr) {
		writeFiles(game.files(gameid, key));
		Scumm::ScummEngine *engine = create(gameid, nullptr, system);
		if (engine) {
			EXPECT_EQ(engine->init(*_detector), 0);
		}
		return engine;
	}

	// The built game started, without its console, and in room 1; null when it has none of
	// its files.
	Scumm::ScummEngine *enterBuilt(const ScummTestData::Game &game, const char *gameid) {
		Scumm::ScummEngine *e = startBuilt(game, gameid);
		if (!e)
			return nullptr;
		withoutConsole(e);
		e->startScene(1);
		return e;
	}

	// A game of the version whose room 1 holds the blocks, started and in the room; version 8
	// rooms get their scripts block.
	Scumm::ScummEngine *enterRoom(int version, const char *gameid, const std::string &room) {
		ScummTestData::Game game(version);
		game.addRoom(1, 1, room);
		if (version == 8)
			game.addResource(ScummTestData::kRoomScriptResource, 1, 1, ScummTestData::block("RMSC", ""));
		Scumm::ScummEngine *e = startBuilt(game, gameid);
		withoutConsole(e);
		e->startScene(1);
		return e;
	}

	// Runs the step with a scratch folder holding "dumps/" as the working folder, where the
	// engine writes its dumps; gives the folder.
	static std::unique_ptr<TestSupport::TempDir> inDumpFolder(const std::function<void()> &step) {
		std::unique_ptr<TestSupport::TempDir> work(new TestSupport::TempDir());
		work->makeDir("dumps");
		char old[1024];
		EXPECT_NE(getcwd(old, sizeof(old)), nullptr);
		EXPECT_EQ(chdir(work->path().c_str()), 0);
		step();
		EXPECT_EQ(chdir(old), 0);
		return work;
	}

	// Fatal errors end a death test at once instead of opening the console first.
	static void withoutConsole(Scumm::ScummEngine *engine) {
		delete engine->_debugConsole;
		engine->_debugConsole = nullptr;
	}

	// The one opcode of a stack-machine script that only ends: version 8 has its own table.
	static std::string stopCode(int version) { return version == 8 ? "\x7B" : "\x65"; }

	// A small game of the version: two rooms with headers, a script.
	static ScummTestData::Game smallGame(int version, int he = 0) {
		using namespace ScummTestData;
		Game game(version, he);
		game.addRoom(1, 1, block("RMHD", le16(320) + le16(200) + le16(0)));
		game.addRoom(2, 1, block("RMHD", le16(640) + le16(200) + le16(0)));
		game.addResource(kScriptResource, 1, 1, scriptBlock(version >= 6 ? stopCode(version) : "boot"));
		game.objects[5] = GlobalObject{1, 0, 1, 0, "thing"};
		return game;
	}

	// The raw bytes of a save file in the game folder (the save manager undoes its gzip), and
	// a file of these bytes written through it.
	static std::string readSave(Scumm::ScummEngine *e, int slot, bool temporary = false) {
		char name[256];
		e->makeSavegameName(name, slot, temporary);
		std::unique_ptr<Common::InSaveFile> in(e->getSaveFileManager()->openForLoading(name));
		std::string bytes;
		char buf[4096];
		uint32 n;
		while (in && (n = in->read(buf, sizeof(buf))) > 0)
			bytes.append(buf, n);
		return bytes;
	}
	static void writeSave(Scumm::ScummEngine *e, int slot, const std::string &bytes, bool temporary = false) {
		char name[256];
		e->makeSavegameName(name, slot, temporary);
		std::unique_ptr<Common::OutSaveFile> out(e->getSaveFileManager()->openForSaving(name));
		ASSERT_NE(out, nullptr);
		out->write(bytes.data(), (uint32)bytes.size());
		ASSERT_TRUE(out->finalize());
	}

	// Loud values heard in buffers of 1024 samples of the platform's audio; 0 when it gives none.
	uint64_t loudSamples(int buffers) {
		std::vector<int16_t> buffer(1024);
		uint64_t loud = 0;
		for (int i = 0; i < buffers; i++) {
			if (!_system->mix((byte *)buffer.data(), (int)buffer.size() * 2))
				return 0;
			for (int16_t v : buffer)
				loud += std::abs(v) > 64;
		}
		return loud;
	}

	TestSupport::RecordingSystem *_system = nullptr;
	std::unique_ptr<TestSupport::TempDir> _home;
	std::unique_ptr<TestSupport::TempDir> _game;
	std::string _oldHome;
	std::unique_ptr<GameDetector> _detector;
	std::unique_ptr<Common::Timer> _timer;
	std::unique_ptr<Scumm::ScummEngine> _engine;
};

} // End of namespace ScummTest

#endif
