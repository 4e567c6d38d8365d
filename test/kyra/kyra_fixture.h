// Shared pieces of the Kyrandia tests: a screen on the recording platform, and an engine
// over a built game folder with an edition table that knows the folder's digest.
#ifndef TEST_KYRA_KYRA_FIXTURE_H
#define TEST_KYRA_KYRA_FIXTURE_H

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/file.h"
#include "kyra/kyra.h"
#include "kyra/screen.h"
#include "support/kyra/kyra_builder.h"
#include "support/recording_system.h"
#include "support/temp_dir.h"
#include "support/ticking_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace KyraTest {

// A screen of its own (no engine) on the recording platform.
class ScreenFixture : public testing::Test {
protected:
	void SetUp() override {
		_system = &TestSupport::recordingSystem();
		_screen.reset(new Kyra::Screen(nullptr, _system));
	}
	uint8_t *page(int n) { return _screen->getPagePtr(n); }
	uint8_t &pixel(int n, int x, int y) { return page(n)[y * 320 + x]; }

	TestSupport::RecordingSystem *_system = nullptr;
	std::unique_ptr<Kyra::Screen> _screen;
};

// An engine over a game folder written by the builder.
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
		for (const char *key : {"path", "music_driver", "native_mt32"})
			if (cm.hasKey(key, Common::ConfigManager::kTransientDomain))
				cm.removeKey(key, Common::ConfigManager::kTransientDomain);
		Common::File::resetDefaultDirectories();
		setenv("HOME", _oldHome.c_str(), 1);
	}
	void set(const char *key, const std::string &value) {
		Common::ConfigManager::instance().set(key, value.c_str(), Common::ConfigManager::kTransientDomain);
	}
	// Writes the edition's folder and a table of one row that knows its digest.
	void writeGame(const EditionFolder &edition, const char *description = "Built Kyrandia") {
		ASSERT_TRUE(writeEditionFolder(_game.path(), edition));
		_md5 = md5OfFile(_game.file(edition.checkFile));
		_checkFile = edition.checkFile;
		_table[0] = {"kyra1", description, 0, edition.features, _md5.c_str(), _checkFile.c_str()};
		_table[1] = {nullptr, nullptr, 0, 0, nullptr, nullptr};
	}
	Kyra::KyraEngine *makeEngine(bool withInit = true) {
		set("path", _game.path() + "/");
		set("music_driver", "null");
		_engine.reset(new Kyra::KyraEngine(_detector.get(), &_system, _table));
		if (withInit) {
			EXPECT_EQ(_engine->init(*_detector), 0);
		}
		return _engine.get();
	}
	// A built game of that edition, its tables loaded and start-up run (room 5 entered).
	Kyra::KyraEngine *startGame(const EditionFolder &edition) {
		writeGame(edition);
		Kyra::KyraEngine *vm = makeEngine();
		vm->res_loadResources(0);
		vm->loadFonts();
		vm->startup();
		return vm;
	}
	void key(int keycode, int flags = 0) { _system.pushKey(keycode, (uint16_t)keycode, (byte)flags); }
	// Escape every 200 ms of the clock from now on: the first skips the intro, a later one
	// ends the main loop.
	void escapeRepeatedly() {
		const uint32_t start = _system.millis;
		_system.afterTick = [this, start] {
			if ((_system.millis - start) % 200 == 0)
				key(27);
		};
	}

	TestSupport::TickingSystem _system;
	TestSupport::TempDir _game;
	std::unique_ptr<TestSupport::TempDir> _home;
	std::string _oldHome;
	std::string _md5;
	std::string _checkFile;
	Kyra::KyraGameDescription _table[2] = {};
	std::unique_ptr<GameDetector> _detector;
	std::unique_ptr<Kyra::KyraEngine> _engine;
};

// A built floppy game started into room 5, with helpers to draw its walk mask, place the
// player and lay items in the room.
class GameFixture : public EngineFixture {
protected:
	void SetUp() override {
		EngineFixture::SetUp();
		_vm = startGame(floppyEdition());
		openMask();
	}
	// Every pixel walkable, layer 1.
	void openMask() { memset(_vm->screen()->getPagePtr(5), 1, 64000); }
	// Unwalkable pixels, both corners included.
	void wall(int x1, int y1, int x2, int y2) {
		for (int y = y1; y <= y2; ++y)
			for (int x = x1; x <= x2; ++x)
				_vm->screen()->getPagePtr(5)[y * 320 + x] |= 0x80;
	}
	void placePlayer(int x, int y, int facing = 2, int frame = 7) {
		Kyra::Character *p = _vm->_currentCharacter;
		p->x1 = p->x2 = (int16)x;
		p->y1 = p->y2 = (int16)y;
		p->facing = (uint8)facing;
		p->currentAnimFrame = (uint16)frame;
	}
	Kyra::Room &room() { return _vm->_roomTable[_vm->_currentRoom]; }
	void put(int slot, int item, int x, int y) {
		room().itemsTable[slot] = (uint8)item;
		room().itemsXPos[slot] = (uint16)x;
		room().itemsYPos[slot] = (uint8)y;
	}

	Kyra::KyraEngine *_vm = nullptr;
};

} // End of namespace KyraTest

#endif
