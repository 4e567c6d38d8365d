// Shared pieces of the Gob tests: a script loaded as the running TOT without an engine,
// and an engine over a game folder written by the builder.
#ifndef TEST_GOB_GOB_FIXTURE_H
#define TEST_GOB_GOB_FIXTURE_H

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/file.h"
#include "common/md5.h"
#include "gob/dataio.h"
#include "gob/game.h"
#include "gob/gob.h"
#include "gob/inter.h"
#include "gob/parse.h"
#include "gob/util.h"
#include "support/gob/gob_builder.h"
#include "support/recording_system.h"
#include "support/temp_dir.h"
#include "support/ticking_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace GobTest {

inline std::string md5Text(const std::string &path) {
	byte digest[16];
	if (!Common::md5_file(path.c_str(), digest, 0, 1024 * 1024))
		return std::string();
	char text[33];
	for (int i = 0; i < 16; i++)
		snprintf(text + i * 2, 3, "%02x", digest[i]);
	return text;
}

// The globals of a fresh engine and a TOT in memory whose script the test runs.
class ScriptFixture : public testing::Test {
protected:
	void SetUp() override {
		_system = &TestSupport::recordingSystem();
		Gob::gob_resetState();
		Gob::inter_growVariables(4 * 256);
	}
	void TearDown() override { Gob::gob_resetState(); }

	// Makes the TOT data the running one: the header, then code at offset 128.
	void load(const TotFile &tot) {
		const Bytes data = tot.build();
		free(Gob::game_totFileData);
		Gob::game_totFileData = (byte *)malloc(data.size());
		memcpy(Gob::game_totFileData, data.data(), data.size());
		Gob::game_totSize = (uint32)data.size();
		strcpy(Gob::game_curTotFile, "test.tot");
		const uint32 res = data[52] | (data[53] << 8) | (data[54] << 16) | ((uint32)data[55] << 24);
		Gob::game_totResourceTable = res == 0xFFFFFFFF ? nullptr : Gob::game_totFileData + res;
		Gob::inter_execPos = Gob::game_totFileData + 128;
		Gob::inter_initControlVars();
	}
	// Only code: a TOT whose script is these bytes.
	void loadCode(const Bytes &code) {
		TotFile tot;
		tot.script.bytes(code);
		load(tot);
	}
	// An expression alone, placed as code.
	void loadExpr(const Expr &x, uint8_t stop = 99) {
		Bytes code = x.code;
		code.push_back(stop);
		loadCode(code);
	}
	// Runs the script from its start as the TOT loop does.
	void run(const TotFile &tot) {
		load(tot);
		Gob::inter_setPos((int32)(Gob::game_totFileData[100] | (Gob::game_totFileData[101] << 8)));
		Gob::inter_callSub(2);
	}
	int32_t cell(int i) { return (int32_t)Gob::VAR(i); }
	void setCell(int i, int32_t v) { Gob::WRITE_VAR(i, (uint32)v); }
	std::string strVarText(int i) {
		char buf[200];
		Gob::var_readStr(i * 4, buf);
		return buf;
	}

	TestSupport::RecordingSystem *_system = nullptr;
};

// An engine over a game folder written by the builder, with an edition table that
// knows the folder's intro.stk.
class EngineFixture : public testing::Test {
protected:
	void SetUp() override {
		TestSupport::recordingSystem();
		_home.reset(new TestSupport::TempDir());
		_oldHome = getenv("HOME") ? getenv("HOME") : "";
		setenv("HOME", _home->path().c_str(), 1);
		_detector.reset(new GameDetector());
	}
	void TearDown() override {
		_engine.reset();
		_detector.reset();
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		for (const char *key : {"path", "language", "cdrom"})
			if (cm.hasKey(key, Common::ConfigManager::kTransientDomain))
				cm.removeKey(key, Common::ConfigManager::kTransientDomain);
		Common::File::resetDefaultDirectories();
		setenv("HOME", _oldHome.c_str(), 1);
	}
	void set(const char *key, const std::string &value) {
		Common::ConfigManager::instance().set(key, value.c_str(), Common::ConfigManager::kTransientDomain);
	}
	void write(const std::string &name, const Bytes &data) { _game.writeFile(name, toString(data)); }
	// Writes intro.stk and knows its digest as an edition with these features.
	void writeIntro(const StkWriter &stk, uint32_t features = 0x01, const char *description = "Built Gobliiins") {
		write("intro.stk", stk.build());
		_md5 = md5Text(_game.file("intro.stk"));
		_table[0] = {"gob1", description, features, _md5.c_str()};
		_table[1] = {nullptr, nullptr, 0, nullptr};
	}
	Gob::GobEngine *makeEngine(bool withInit = true) {
		set("path", _game.path() + "/");
		_engine.reset(new Gob::GobEngine(_detector.get(), &_system, _table));
		if (withInit) {
			EXPECT_EQ(_engine->init(*_detector), 0);
		}
		return _engine.get();
	}
	std::string fileText(const std::string &name) { return _game.readFile(name); }

	TestSupport::TickingSystem _system;
	TestSupport::TempDir _game;
	std::unique_ptr<TestSupport::TempDir> _home;
	std::string _oldHome;
	std::string _md5;
	Gob::GobGameDescription _table[2] = {};
	std::unique_ptr<GameDetector> _detector;
	std::unique_ptr<Gob::GobEngine> _engine;
};

// The 32-bit little-endian value at offset o of s.
inline int32_t le32At(const std::string &s, size_t o) {
	return (int32_t)((uint8_t)s[o] | ((uint8_t)s[o + 1] << 8) | ((uint8_t)s[o + 2] << 16) | ((uint32_t)(uint8_t)s[o + 3] << 24));
}

} // End of namespace GobTest

#endif
