// The plugin and its detection, the engine's settings, frame and main loop.
#include "queen/queen.h"

#include "base/plugins.h"
#include "common/build-variant.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/fs.h"
#include "queen/command.h"
#include "queen/display.h"
#include "queen/graphics.h"
#include "queen/input.h"
#include "queen/logic.h"
#include "queen/resource.h"
#include "queen/sound.h"

#include "queen_fixture.h"
#include "script_fixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace QueenTest;

namespace {

DetectedGameList detectIn(const TestSupport::TempDir &dir) {
	const PluginManager::RegisterFunc regs[] = { Engine_QUEEN_registerPlugin, nullptr };
	PluginManager::instance().loadPlugins(regs);
	FSList files = FilesystemNode(Common::String(dir.path().c_str())).listDir(AbstractFilesystemNode::kListAll);
	return PluginManager::instance().detectGames(files);
}

void sparseFile(const TestSupport::TempDir &dir, const char *name, long size) {
	FILE *f = fopen(dir.file(name).c_str(), "wb");
	ASSERT_NE(nullptr, f);
	ASSERT_EQ(0, fseek(f, size - 1, SEEK_SET));
	fputc(0, f);
	fclose(f);
}

} // End of anonymous namespace

TEST(QueenPlugin, GameList) {
	const PluginManager::RegisterFunc regs[] = { Engine_QUEEN_registerPlugin, nullptr };
	PluginManager::instance().loadPlugins(regs);
	const Plugin *queen = nullptr;
	for (int i = 0; i < (int)PluginManager::instance().getPlugins().size(); ++i)
		if (!strcmp(PluginManager::instance().getPlugins()[i]->getName(), "Flight of the Amazon Queen"))
			queen = PluginManager::instance().getPlugins()[i];
	ASSERT_NE(nullptr, queen);
	GameList games = queen->getSupportedGames();
	ASSERT_EQ(3, (int)games.size());
	EXPECT_STREQ("Flight of the Amazon Queen (Demo)", games[1].description);
	EXPECT_STREQ("Flight of the Amazon Queen (Interview)", games[2].description);
	for (int i = 0; i < 3; ++i) {
		EXPECT_STREQ("queen", games[i].gameid);
		EXPECT_EQ(0u, games[i].features);
	}
}

TEST(QueenPlugin, DetectsByFileSizeAndHeader) {
	struct Case {
		const char *file;
		long size;          // for "queen.1"
		const char *header; // for "queen.1c"
		const char *description;
	} cases[] = {
		{ "queen.1", 3732177, nullptr, "Flight of the Amazon Queen (Demo)" },
		{ "QUEEN.1", 3724538, nullptr, "Flight of the Amazon Queen (Demo)" },
		{ "queen.1", 1915913, nullptr, "Flight of the Amazon Queen (Interview)" },
		{ "queen.1", 2000000, nullptr, "Flight of the Amazon Queen" },
		{ "queen.1c", 0, "QTBLCEM10", "Flight of the Amazon Queen" },
		{ "queen.1c", 0, "qtblpe100", "Flight of the Amazon Queen (Demo)" },
		{ "Queen.1C", 0, "QTBLPEINT", "Flight of the Amazon Queen (Interview)" },
		{ "queen.1c", 0, "XXXXCEM10", nullptr },
		{ "queen.2", 3732177, nullptr, nullptr },
	};
	for (const Case &c : cases) {
		TestSupport::TempDir dir;
		if (c.header)
			dir.writeFile(c.file, std::string(c.header) + std::string(20, '\0'));
		else
			sparseFile(dir, c.file, c.size);
		DetectedGameList games = detectIn(dir);
		if (!c.description) {
			EXPECT_EQ(0, (int)games.size()) << c.file;
			continue;
		}
		ASSERT_EQ(1, (int)games.size()) << c.file;
		EXPECT_STREQ(c.description, games[0].description) << c.file;
		EXPECT_EQ(-1, games[0].language);
	}
}

namespace {

class QueenEngineTest : public ::testing::Test {
protected:
	void start(const char *version = "CEM10") {
		harness.reset();
		std::map<std::string, std::string> e = smallWorldEntries(smallWorld(), version);
		// the demo's and the interview's tables end their version text elsewhere
		const bool demo = !strcmp(version, "PE100"), interview = !strcmp(version, "PEint");
		if (demo || interview) {
			std::string jas = makeJas(smallWorld(), version, demo);
			jas.resize(demo ? 72104 : 3320);
			jas += version;
			jas += '\0';
			e["QUEEN.JAS"] = jas;
		}
		folder.reset(new GameFolder(e, version));
		harness.reset(new EngineHarness(folder->dir.path()));
	}
	void TearDown() override {
		harness.reset();
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		const char *keys[] = { "talkspeed", "speech_mute", "subtitles", "sfx_mute" };
		for (const char *k : keys)
			cm.removeKey(k, Common::ConfigManager::kTransientDomain);
	}
	void setTransient(const char *key, const char *value) {
		Common::ConfigManager::instance().set(key, value, Common::ConfigManager::kTransientDomain);
	}
	Queen::QueenEngine *vm() { return harness->engine; }

	std::unique_ptr<GameFolder> folder;
	std::unique_ptr<EngineHarness> harness;
};

} // End of anonymous namespace

TEST_F(QueenEngineTest, InitSizesTheScreen) {
	start();
	bool sized = false;
	for (const std::string &l : harness->system.log)
		sized |= l.compare(0, 12, "initSize 320") == 0 && l.find(" 200") != std::string::npos;
	EXPECT_TRUE(sized);
	EXPECT_EQ(21, vm()->talkSpeed());
	EXPECT_TRUE(vm()->subtitles());
	EXPECT_TRUE(vm()->canLoadOrSave());
}

TEST_F(QueenEngineTest, TheOlderBuildDefaultsToFullMasterVolume) {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	cm.registerDefault("master_volume", 192);
	start();
	EXPECT_EQ(192, cm.getInt("master_volume")) << "pellmar leaves the key alone";
	Common::setOlderBuild(true);
	start();
	Common::setOlderBuild(false);
	EXPECT_EQ(255, cm.getInt("master_volume")) << "for the rest of the run";
	setTransient("master_volume", "40");
	EXPECT_EQ(40, cm.getInt("master_volume")) << "a setting still wins";
	cm.removeKey("master_volume", Common::ConfigManager::kTransientDomain);
	cm.registerDefault("master_volume", 192);
}

TEST_F(QueenEngineTest, TalkSpeedIsClamped) {
	setTransient("talkspeed", "0");
	start();
	EXPECT_EQ(4, vm()->talkSpeed());
	setTransient("talkspeed", "250");
	start();
	EXPECT_EQ(100, vm()->talkSpeed());
}

TEST_F(QueenEngineTest, SpeechOffMeansSubtitles) {
	setTransient("speech_mute", "true");
	setTransient("subtitles", "false");
	start();
	EXPECT_FALSE(vm()->sound()->speechOn());
	EXPECT_TRUE(vm()->subtitles());
}

TEST_F(QueenEngineTest, DemoHasNoSpeechAndNoSaves) {
	setTransient("speech_mute", "false");
	setTransient("subtitles", "false");
	start("PE100");
	EXPECT_FALSE(vm()->sound()->speechOn());
	EXPECT_TRUE(vm()->subtitles());
	EXPECT_FALSE(vm()->canLoadOrSave());
}

TEST_F(QueenEngineTest, NoSavesDuringACutScene) {
	start();
	vm()->input()->cutawayRunning(true);
	EXPECT_FALSE(vm()->canLoadOrSave());
	// a quick-save request stays pending until the cut-scene ends
	harness->system.pushKey(292, 0);
	vm()->update(false);
	EXPECT_TRUE(vm()->input()->quickSave());
	vm()->input()->cutawayRunning(false);
	vm()->update(false);
	EXPECT_FALSE(vm()->input()->quickSave());
}

TEST_F(QueenEngineTest, SaveNames) {
	start();
	char name[20];
	vm()->makeGameStateName(7, name);
	EXPECT_STREQ("queen.s07", name);
	vm()->makeGameStateName(255, name);
	EXPECT_STREQ("queen.asd", name);
}

TEST_F(QueenEngineTest, FramePacingAndTheMainLoop) {
	start();
	vm()->logic()->start();
	vm()->logic()->entryObj(1);
	vm()->mainLoopStep(); // the room change
	EXPECT_EQ(1, vm()->logic()->currentRoom());
	const uint32 t = harness->system.millis;
	vm()->mainLoopStep(); // one frame
	EXPECT_EQ(t + 100, harness->system.millis);
	// a key reaches the engine within the frame
	harness->system.pushKey('o', 'o');
	vm()->mainLoopStep();
	EXPECT_EQ(Queen::VERB_OPEN, vm()->command()->state().action);
	// a pending command goes to the command code (here Joe cannot reach the click and
	// says so), then the frames go on in the normal mode
	vm()->logic()->joeWalk(Queen::JWM_EXECUTE);
	vm()->mainLoopStep();
	EXPECT_NE(Queen::JWM_EXECUTE, vm()->logic()->joeWalk());
	vm()->mainLoopStep();
	EXPECT_EQ(Queen::JWM_NORMAL, vm()->logic()->joeWalk());
}

TEST_F(QueenEngineTest, ScreenSaverAfterFiveIdleMinutes) {
	start();
	vm()->logic()->start();
	vm()->logic()->entryObj(1);
	vm()->mainLoopStep();
	// Frames shown by one update; from the tenth on, the player moves the pointer.
	int frames = 0;
	TestSupport::RecordingSystem &sys = harness->system;
	sys.onUpdateScreen = [&frames, &sys] {
		if (++frames == 10)
			sys.pushMouse(OSystem::kEventMouseMove, 5, 5);
	};
	// Short of five idle minutes: an ordinary frame.
	vm()->input()->delay(299000);
	vm()->update(true);
	EXPECT_LT(frames, 10);
	// Past them: the screen saver runs until the pointer moves, then the room comes back.
	frames = 0;
	vm()->input()->delay(1000);
	EXPECT_GE(vm()->input()->idleTime(), 300000u);
	vm()->update(true);
	sys.onUpdateScreen = nullptr;
	EXPECT_GE(frames, 10);
	EXPECT_LT(vm()->input()->idleTime(), 300000u);
}

TEST_F(QueenEngineTest, FatalErrorsAreFormatted) {
	start();
	char out[1024];
	// the console opens on the message; Escape, held until the console has slid
	// down, closes it
	OSystem::Event escape;
	escape.type = OSystem::kEventKeyDown;
	escape.kbd.keycode = 27;
	escape.kbd.ascii = 27;
	harness->system.pushEvent(escape);
	vm()->formatErrorMessage("Something broke", out);
	EXPECT_STREQ("Something broke", out);
	EXPECT_EXIT(error("Bad %d", 5), ::testing::ExitedWithCode(1), "Bad 5!");
}

// The demo's own moves: the costumes of the full game, and its end naming its release;
// the journal only says it cannot save; any other move is warned about.
TEST_F(QueenEngineTest, DemoLogic) {
	start("PE100");
	Queen::Logic *logic = vm()->logic();
	logic->start();
	vm()->mainLoopStep();
	logic->executeSpecialMove(5);
	EXPECT_EQ(0x50, vm()->display()->screenPal()[145 * 3]) << "the costume-D palette";

	::testing::internal::CaptureStderr();
	logic->executeSpecialMove(7);
	EXPECT_NE(std::string::npos,
	          ::testing::internal::GetCapturedStderr().find("unhandled / invalid special move : 7"));

	{
		TraceCapture trace;
		logic->useJournal();
		const std::vector<std::string> said = trace.sentences();
		ASSERT_EQ(1u, said.size()) << trace.text();
		EXPECT_EQ("This is a demo, so I can't load or save games*14", said[0]);
	}

	TraceCapture trace(0);
	logic->executeSpecialMove(14);
	EXPECT_TRUE(trace.has("Flight of the Amazon Queen, released January 95.")) << trace.text();
	EXPECT_TRUE(vm()->quitRequested());
}

// The interview's moves: the plane flies in with the camera on it and lands, mirrored at
// scale 90, the camera back on Joe; the second ends the interview.
TEST_F(QueenEngineTest, InterviewLogic) {
	start("PEint");
	EXPECT_TRUE(vm()->resource()->isInterview());
	Queen::Logic *logic = vm()->logic();
	logic->start();
	vm()->mainLoopStep();
	logic->executeSpecialMove(1);
	Queen::BobSlot *plane = vm()->graphics()->bob(5);
	EXPECT_EQ(540, plane->x);
	EXPECT_EQ(75, plane->y);
	EXPECT_EQ(90, plane->scale);
	EXPECT_TRUE(plane->xflip);
	EXPECT_EQ(0, vm()->graphics()->cameraBob());

	::testing::internal::CaptureStderr();
	logic->executeSpecialMove(3);
	EXPECT_NE(std::string::npos,
	          ::testing::internal::GetCapturedStderr().find("unhandled / invalid special move : 3"));
	EXPECT_FALSE(vm()->quitRequested());
	logic->executeSpecialMove(2);
	EXPECT_TRUE(vm()->quitRequested());
}
