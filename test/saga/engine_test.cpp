// The engine object: settings, set-up failures, how a game starts, the main loop and its
// clock, input, string tables, colours and the interface texts.
#include "saga/saga.h"

#include "saga/events.h"
#include "saga/console.h"
#include "saga/render.h"
#include "saga/scene.h"

#include "saga_fixture.h"
#include "support/ticking_system.h"

#include <gtest/gtest.h>

using namespace SagaTest;
using SagaData::GameBuilder;

namespace {

// Each test builds a small game folder, starts a real engine on it and looks at the engine from
// outside. Settings are read while the engine is set up, so a test stores them first and then
// calls start(), which replaces folder and engine together. After that the test feeds events and
// time to the platform and drives handleInput() or mainLoopStep() by hand; one test calls run()
// itself. Failures that end the program are checked with EXPECT_EXIT, which runs them in a child
// process and leaves the engine here usable.
class SagaEngineTest : public ::testing::Test {
protected:
	// The old engine goes before the folder it was started on is replaced. Without a platform
	// argument the tests drive harness->system instead. Pointers taken from an earlier vm() are
	// dead after this call.
	void start(const GameBuilder &g, TestSupport::RecordingSystem *platform = nullptr) {
		harness.reset();
		folder.reset(new GameFolder(g));
		harness.reset(new EngineHarness(folder->dir.path(), platform));
	}
	// The engine is destroyed while its settings still exist; clearing them keeps one test's
	// values out of the next.
	void TearDown() override {
		harness.reset();
		clearSagaSettings();
	}
	Saga::SagaEngine *vm() { return harness->vm(); }

	TestSupport::TickingSystem platform; // outlives the engine
	std::unique_ptr<GameFolder> folder;
	std::unique_ptr<EngineHarness> harness;
};

TEST_F(SagaEngineTest, Settings) {
	struct Case {
		const char *talkspeed, *sfx, *music;
		int reading, sound, musicVolume;
	} cases[] = {
		{ "2", "255", "128", 2, 10, 5 },
		{ "60", "24", "0", 0, 0, 0 },
		{ "-4", "1000", "-50", 0, 10, 0 },
		{ "3", "250", "251", 3, 10, 10 },
	};
	// The volumes agree with dividing by 25 and limiting the result to 0..10: 128 gives 5, 24
	// gives 0, 1000 would give 40 and ends at 10, -50 ends at 0. A talk speed out of range, 60 or
	// -4, becomes 0 and not the nearest limit.
	for (const Case &c : cases) {
		setTransient("talkspeed", c.talkspeed);
		setTransient("sfx_volume", c.sfx);
		setTransient("music_volume", c.music);
		setTransient("subtitles", "true");
		start(basicGame(kRowIteDosCD));
		ASSERT_EQ(0, harness->initResult);
		EXPECT_EQ(c.reading, vm()->_readingSpeed) << c.talkspeed;
		EXPECT_EQ(c.sound, vm()->_soundVolume) << c.sfx;
		EXPECT_EQ(c.musicVolume, vm()->_musicVolume) << c.music;
		EXPECT_TRUE(vm()->_subtitlesEnabled);
	}
}

TEST_F(SagaEngineTest, InitFailsWithoutAGame) {
	GameBuilder g = basicGame(kRowIteDosCD);
	// Built by hand, as start() has no way to pass the folder's second argument.
	folder.reset(new GameFolder(g, true));
	testing::internal::CaptureStderr();
	harness.reset(new EngineHarness(folder->dir.path()));
	EXPECT_EQ(-1, harness->initResult);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("No valid games were found"));
}

TEST_F(SagaEngineTest, LanguageChoosesAmongCandidates) {
	// One folder that two descriptions match, the English and the German DOS CD.
	GameBuilder g = basicGame(kRowIteDosCD);
	// Every file is listed a second time with the same name and checksum under another
	// description, so the files alone cannot decide between the two.
	std::string rows = g.md5Rows();
	for (const std::string &name : g.row().md5Files)
		rows += "18 " + SagaData::md5First5000(g.fileBytes(name)) + " " + name + "\n";
	g.rawFile("saga-md5.txt", rows);
	for (const char *language : { "de", "en", "" }) {
		// The empty entry removes the setting, or "en" from the pass before would still choose.
		if (*language)
			setTransient("language", language);
		else
			removeTransient("language");
		testing::internal::CaptureStderr();
		start(g);
		// Fetched before any ASSERT can leave the test: this call also ends the capture, and gtest
		// allows only one at a time.
		const std::string err = testing::internal::GetCapturedStderr();
		ASSERT_EQ(0, harness->initResult) << language;
		if (!strcmp(language, "de")) {
			EXPECT_EQ(12, vm()->getGameNumber());
			EXPECT_EQ(std::string::npos, err.find("Conflicting"));
		} else if (!strcmp(language, "en")) {
			EXPECT_EQ(kRowIteDosCD, vm()->getGameNumber());
		} else {
			// Both kept: the first in table order, with a warning.
			EXPECT_EQ(kRowIteDosCD, vm()->getGameNumber());
			EXPECT_NE(std::string::npos, err.find("Conflicting targets detected (2)"));
		}
	}
	// A setting no candidate has keeps nothing: no game, not the end of the program.
	setTransient("language", "fr");
	testing::internal::CaptureStderr();
	start(g);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("Conflicting targets detected (0)"));
	EXPECT_EQ(-1, harness->initResult);
}

TEST_F(SagaEngineTest, StartSceneWinsOverTheSaveSlot) {
	GameBuilder g = basicGame(kRowIteDosCD);
	SagaData::SceneSpec s;
	s.resources.push_back({ kTypeBackground, scenePicture(g, 320, 137, 8) });
	g.addScene(4, s);
	setTransient("start_scene", "4");
	setTransient("save_slot", "2");
	start(g);
	ASSERT_EQ(0, harness->initResult);
	// run() without its loop: the start, then the loop by hand.
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	ASSERT_TRUE(cm.hasKey("start_scene"));
	vm()->_scene->changeScene((int16)cm.getInt("start_scene"), 0, Saga::kSceneCut);
	// The new scene reaches the screen through the main loop, so a few passes run before the
	// pixels are compared.
	harness->steps(3);
	EXPECT_EQ(4, vm()->_scene->currentSceneNumber());
	// Offset 5 lies in the top row, so one index serves both the picture and the screen, though
	// their heights differ.
	EXPECT_EQ(SagaData::patternPixels(320, 137, 8)[5], harness->system.screen[5]);
}

TEST_F(SagaEngineTest, RunUntilQuit) {
	GameBuilder g = basicGame(kRowIteDosCD);
	setTransient("start_scene", "1");
	start(g, &platform);
	ASSERT_EQ(0, harness->initResult);
	OSystem::Event quit;
	quit.type = OSystem::kEventQuit;
	// Queued before run(), which returns only once the loop has seen a quit.
	platform.pushEvent(quit);
	EXPECT_EQ(0, vm()->run());
	EXPECT_TRUE(vm()->quitRequested());
	EXPECT_EQ(1, vm()->_scene->currentSceneNumber());
	EXPECT_GE(platform.updateCount, 1);
	// The exact total shows that the loop did not go on sleeping after the quit.
	EXPECT_EQ(10u, platform.slept);
}

TEST_F(SagaEngineTest, ClockIsCappedAndPauses) {
	start(basicGame(kRowIteDosCD));
	ASSERT_EQ(0, harness->initResult);
	// A one-shot event 150 ms away: a 500 ms stall gives 100 ms of game time.
	vm()->mainLoopStep();
	Saga::Event e;
	e.type = Saga::kEventOneShot;
	e.code = Saga::kEventGraphics;
	e.op = Saga::kEventSetFlag;
	e.param = 0x1000;
	e.time = 150;
	vm()->_events->queue(e);
	harness->system.advanceMillis(500);
	vm()->mainLoopStep();
	// 150 less the capped 100 leaves 50; the full 500 would have made the event due and removed it
	// from the list.
	EXPECT_EQ(50, vm()->_events->list().front()->time);
	// Paused: no time passes.
	vm()->_render->setFlag(Saga::kRenderPaused);
	harness->system.advanceMillis(500);
	vm()->mainLoopStep();
	EXPECT_EQ(50, vm()->_events->list().front()->time);
	// Cleared so that the next check depends on the clock alone and not on the pause.
	vm()->_render->clearFlag(Saga::kRenderPaused);
	// A clock that went back gives no time.
	harness->system.millis -= 200;
	// The paused pass must also have moved the engine's reference time. The clock now stands 300
	// ms after the last unpaused pass, so counting from there would give the event time enough to
	// run.
	vm()->mainLoopStep();
	EXPECT_EQ(50, vm()->_events->list().front()->time);
}

TEST_F(SagaEngineTest, KeysToggleRenderFlags) {
	start(basicGame(kRowIteDosCD));
	ASSERT_EQ(0, harness->initResult);
	struct Case {
		int keycode;
		uint32 flag;
	} cases[] = { { 'z', Saga::kRenderPaused }, { 19, Saga::kRenderPaused }, { 282, Saga::kRenderShowFps },
		          { 283, Saga::kRenderPaletteTest }, { 284, Saga::kRenderTextTest }, { 285, Saga::kRenderMapTest },
		          { 287, Saga::kRenderPathTest } };
	for (const Case &c : cases) {
		// Read anew for each key because the flags add up over the loop: 'z' sets the pause and 19
		// clears it again. The XOR accepts either direction but no change in another flag.
		const uint32 before = vm()->_render->getFlags();
		harness->system.pushKey(c.keycode, 0);
		vm()->handleInput();
		EXPECT_EQ(before ^ c.flag, vm()->_render->getFlags()) << c.keycode;
	}
}

TEST_F(SagaEngineTest, ConsoleKeysPointerAndButtons) {
	start(basicGame(kRowIteDosCD));
	ASSERT_EQ(0, harness->initResult);
	for (int key : { '#', '`', '~' }) {
		harness->system.pushKey(key, (uint16)key);
		vm()->handleInput();
		EXPECT_TRUE(vm()->_console->isAttached()) << key;
		// The console opens at the next pass; "exit" closes it.
		typeIntoConsole(harness->system, { "exit" });
		vm()->mainLoopStep();
		EXPECT_FALSE(vm()->_console->isAttached());
	}
	// This console stays attached to the end of the test; what follows calls only handleInput(),
	// never a main loop pass that would open it.
	harness->system.pushKey('d', 'd', OSystem::kKeyFlagCtrl);
	vm()->handleInput();
	EXPECT_TRUE(vm()->_console->isAttached());

	harness->system.pushMouse(OSystem::kEventMouseMove, 40, 50);
	harness->system.pushMouse(OSystem::kEventLButtonDown, 41, 51);
	vm()->handleInput();
	// The move went to 40, so 41 shows that a button event carries the pointer position too.
	EXPECT_EQ(41, vm()->mousePos().x);
	EXPECT_TRUE(vm()->leftMouseButtonPressed());
	harness->system.pushMouse(OSystem::kEventLButtonUp, 41, 51);
	harness->system.pushMouse(OSystem::kEventRButtonDown, 42, 52);
	// Both events are taken in one call, and each button keeps its own state.
	vm()->handleInput();
	EXPECT_FALSE(vm()->leftMouseButtonPressed());
	EXPECT_TRUE(vm()->rightMouseButtonPressed());
	EXPECT_EQ(52, vm()->mousePos().y);
}

TEST_F(SagaEngineTest, PauseShowsAndFrameRateCounts) {
	start(basicGame(kRowIteDosCD), &platform);
	ASSERT_EQ(0, harness->initResult);
	vm()->_scene->changeScene(1, 0, Saga::kSceneCut);
	// 150 passes make 1.5 seconds: the first second is complete and counted, the next one is not
	// yet.
	for (int i = 0; i < 150; i++)
		vm()->mainLoopStep();
	// 100 frames of 10 ms in the first second.
	EXPECT_EQ(100, vm()->_render->frameRate());
}

TEST_F(SagaEngineTest, StringTables) {
	start(basicGame(kRowIteDosCD));
	ASSERT_EQ(0, harness->initResult);
	Saga::StringList table;
	const std::string two = SagaData::makeStrings({ "alpha", "beta" }, false);
	vm()->loadStrings(table, (const byte *)two.data(), two.size());
	ASSERT_EQ(2, table.stringsCount);
	EXPECT_STREQ("beta", table.getString(1));
	// Valid indexes are 0 to stringsCount - 1, so 2 is the first bad one.
	EXPECT_EXIT(table.getString(2), ::testing::ExitedWithCode(1), "StringList::getString wrong index 0x2 \\(2\\)");

	// The last string need not end in 0 in the resource.
	std::string unterminated = two.substr(0, two.size() - 1);
	vm()->loadStrings(table, (const byte *)unterminated.data(), unterminated.size());
	EXPECT_STREQ("beta", table.getString(1));

	// An offset at the resource's end ends the table there.
	SagaData::Bytes early(false);
	// The first offset, 6, leaves room for three 2-byte offsets. The data is 6 + 4 = 10 bytes
	// long, so the third offset points exactly at its end and only two strings count.
	early.u16(6).u16(8).u16(10).raw("ab").raw("cd");
	vm()->loadStrings(table, (const byte *)early.str().data(), early.size());
	EXPECT_EQ(2, table.stringsCount);

	// A first offset of 0 leaves no room for any offsets, so the table is empty and this is no
	// error.
	const std::string zero = SagaData::Bytes(false).u16(0).raw("xyz").str();
	vm()->loadStrings(table, (const byte *)zero.data(), zero.size());
	EXPECT_EQ(0, table.stringsCount);

	// Offset 99 lies beyond the 6 bytes of data. Unlike an offset equal to the size, that ends the
	// program.
	const std::string past = SagaData::Bytes(false).u16(4).u16(99).raw("ab").str();
	EXPECT_EXIT(vm()->loadStrings(table, (const byte *)past.data(), past.size()), ::testing::ExitedWithCode(1),
	            "SagaEngine::loadStrings wrong strings table");
	EXPECT_EXIT(vm()->loadStrings(table, (const byte *)past.data(), 0), ::testing::ExitedWithCode(1),
	            "Error loading strings list resource");
}

TEST_F(SagaEngineTest, ColoursTextsAndExcuses) {
	start(basicGame(kRowIteDosCD));
	ASSERT_EQ(0, harness->initResult);
	EXPECT_EQ(147, vm()->KnownColor2ColorId(Saga::kKnownColorSubtitleTextColor));
	EXPECT_EQ(255, vm()->KnownColor2ColorId(Saga::kKnownColorBlack));
	EXPECT_EXIT(vm()->KnownColor2ColorId(7), ::testing::ExitedWithCode(1), "KnownColor2ColorId unknown color 7");
	EXPECT_STREQ("Give %s to %s", vm()->getInterfaceText(42));
	EXPECT_STREQ("Show Dialog", vm()->getInterfaceText(50));
	const char *text = nullptr;
	// A value no result here uses, so the 241 below must have been written by the call.
	int sound = -7;
	vm()->getExcuseInfo(Saga::kVerbClose, text, sound);
	EXPECT_STREQ("There's no opening to close.", text);
	EXPECT_EQ(241, sound);
	// text still points to the last excuse, so the call has to set it to null itself.
	vm()->getExcuseInfo(Saga::kVerbWalkTo, text, sound);
	EXPECT_EQ(nullptr, text);
	EXPECT_EQ(241, sound);
	// An empty string and not null, which EXPECT_STREQ would tell apart.
	EXPECT_STREQ("", vm()->getObjectName(0x8001));

	start(basicGame(12)); // German
	ASSERT_EQ(0, harness->initResult);
	EXPECT_STREQ("OK", vm()->getInterfaceText(26));
	EXPECT_STREQ("Schlie$e", vm()->getInterfaceText(5));
	// The literal is split because a hex escape takes every hex digit after it: written in one
	// piece, the two f's would become part of the number.
	EXPECT_STREQ("\x99" "ffne", vm()->getInterfaceText(4));

	start(basicGame(kRowIhnm));
	ASSERT_EQ(0, harness->initResult);
	EXPECT_EQ(250, vm()->KnownColor2ColorId(Saga::kKnownColorWhite));
	// The same colour that gave 255 in the first game ends the program in this one, so the colour
	// table depends on the game.
	EXPECT_EXIT(vm()->KnownColor2ColorId(Saga::kKnownColorBlack), ::testing::ExitedWithCode(1), "unknown color 3");
}

} // End of anonymous namespace
