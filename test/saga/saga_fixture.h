// A Saga engine over a built game folder on the recording platform.
#ifndef TEST_SAGA_SAGA_FIXTURE_H
#define TEST_SAGA_SAGA_FIXTURE_H

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/timer.h"
#include "saga/render.h"
#include "saga/saga.h"
#include "support/recording_system.h"
#include "support/saga/saga_builder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace SagaTest {

inline void setTransient(const char *key, const std::string &value) {
	Common::ConfigManager::instance().set(key, value.c_str(), Common::ConfigManager::kTransientDomain);
}

inline void removeTransient(const char *key) {
	Common::ConfigManager::instance().removeKey(key, Common::ConfigManager::kTransientDomain);
}

// The settings the tests change, removed again.
inline void clearSagaSettings() {
	const char *keys[] = { "path", "start_scene", "boot_param", "save_slot", "language", "platform", "talkspeed",
		                   "sfx_volume", "music_volume", "subtitles", "music_driver", "native_mt32" };
	for (const char *k : keys)
		removeTransient(k);
}

// A folder written from a builder.
struct GameFolder {
	explicit GameFolder(const SagaData::GameBuilder &game, bool withoutMd5 = false) { game.writeTo(dir.path(), withoutMd5); }
	TestSupport::TempDir dir;
};

// The engine made and set up over a folder; init's result in initResult.
class EngineHarness {
public:
	explicit EngineHarness(const std::string &dir, TestSupport::RecordingSystem *platform = nullptr)
	    : system(platform ? *platform : TestSupport::recordingSystem()) {
		TestSupport::recordingSystem().soundAvailable = false;
		setTransient("path", dir);
		setTransient("music_driver", "null");
		timer.reset(new Common::Timer(&system));
		// Every frame that puts back only the changed blocks is checked against the whole.
		Saga::Render::checkRestores(true);
		mismatches = Saga::Render::restoreMismatches();
		engine.reset(new Saga::SagaEngine(&detector, &system));
		Common::setErrorFormatter(nullptr);
		initResult = engine->init(detector);
	}
	~EngineHarness() {
		EXPECT_EQ(mismatches, Saga::Render::restoreMismatches()) << "frames whose background was not put back whole";
		engine.reset();
		timer.reset();
		removeTransient("path");
		removeTransient("music_driver");
	}

	Saga::SagaEngine *vm() { return engine.get(); }
	// n passes of the main loop.
	void steps(int n) {
		for (int i = 0; i < n; i++)
			engine->mainLoopStep();
	}

	TestSupport::RecordingSystem &system;
	GameDetector detector;
	std::unique_ptr<Common::Timer> timer;
	std::unique_ptr<Saga::SagaEngine> engine;
	int initResult = -1;
	int mismatches = 0;
};

// Row numbers of descriptions the tests use most.
enum {
	kRowIteDosCD = 11,  // ite.rsc, scripts.rsc, sounds.rsc, voices.rsc; little-endian
	kRowIteMacCD = 3,   // MacBinary, big-endian, Macintosh numbering
	kRowIteWyrmMac = 4, // big-endian RSC files, Macintosh
	kRowIteMultiCD = 8, // a voice file of the other byte order
	kRowIteDemo = 0,
	kRowIteFloppy = 15,
	kRowIhnmDemo = 16,
	kRowIhnm = 17
};

// Resource type numbers of scene resource lists (the same in both games up to 21).
enum {
	kTypeBackground = 2,
	kTypeMask = 3,
	kTypeStrings = 5,
	kTypeEntries = 12,
	kTypeAnim0 = 14
};

// A scene picture; masks are stored upside down in IHNM.
inline std::string scenePicture(const SagaData::GameBuilder &g, int w, int h, int seed, bool mask = false) {
	return SagaData::makeImage(w, h, SagaData::patternPixels(w, h, seed), SagaData::rampPalette(seed), g.bigEndian(),
	                           mask && g.row().ihnm);
}

// A mask: every byte (type << 4) | depth.
inline std::string maskPicture(const SagaData::GameBuilder &g, int w, int h, int type, int depth) {
	return SagaData::makeImage(w, h, std::vector<uint8_t>((size_t)w * h, (uint8_t)(type << 4 | depth)),
	                           SagaData::rampPalette(0), g.bigEndian(), g.row().ihnm);
}

// A version with scene 1: a full-size background; IHNM also its chapter 8.
inline SagaData::GameBuilder basicGame(int row) {
	SagaData::GameBuilder g(row);
	const bool ihnm = g.row().ihnm;
	SagaData::SceneSpec scene;
	scene.resources.push_back({ kTypeBackground, scenePicture(g, ihnm ? 640 : 320, ihnm ? 304 : 137, 5) });
	g.addScene(1, scene);
	return g;
}

// Types the lines, each with Enter, into the console once it has slid open: the keys go
// in at the first screen update two seconds (platform clock) from now.
inline void typeIntoConsole(TestSupport::RecordingSystem &system, const std::vector<std::string> &lines) {
	const uint32 from = system.millis + 2000;
	std::shared_ptr<bool> typed(new bool(false));
	system.onUpdateScreen = [&system, from, lines, typed]() {
		if (*typed || system.millis < from)
			return;
		*typed = true;
		for (const std::string &line : lines) {
			for (char c : line)
				system.pushKey(c, (uint16)c);
			system.pushKey(13, 13);
		}
	};
}

// Tests over an engine made for each game they start.
class EngineTest : public ::testing::Test {
protected:
	void start(const SagaData::GameBuilder &game, TestSupport::RecordingSystem *platform = nullptr) {
		harness.reset();
		folder.reset(new GameFolder(game));
		harness.reset(new EngineHarness(folder->dir.path(), platform));
		ASSERT_EQ(0, harness->initResult);
	}
	void start(int row) { start(basicGame(row)); }
	void TearDown() override {
		harness.reset();
		clearSagaSettings();
	}
	Saga::SagaEngine *vm() { return harness->vm(); }

	std::unique_ptr<GameFolder> folder;
	std::unique_ptr<EngineHarness> harness;
};

} // End of namespace SagaTest

#endif
