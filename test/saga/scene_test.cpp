// Scenes: descriptions and resource lists, the walk mask, doors and entries, loading a
// scene through its events onto the screen, fades, the scene queue, substitutes and the
// IHNM chapters.
#include "saga/interface.h"
#include "saga/scene.h"

#include "saga/events.h"
#include "saga/gfx.h"
#include "saga/render.h"
#include "saga/rscfile.h"

#include "saga_fixture.h"

#include <gtest/gtest.h>

using namespace SagaTest;
using SagaData::GameBuilder;
using SagaData::SceneSpec;

namespace {

// Fixture for the scene tests. A test builds a game with basicGame or richGame, calls start to
// write it to a folder and bring an engine up over it, then drives the engine's real scene object.
// start may be called again within one test, and each call replaces both engine and folder.
class SagaSceneTest : public ::testing::Test {
protected:
	void start(const GameBuilder &g) {
		// The old harness has to go before the new one is made. Its destructor removes the "path"
		// and "music_driver" settings, so if it ran after the new constructor it would wipe the
		// values just set. It also lets the old engine close while its folder still exists.
		harness.reset();
		folder.reset(new GameFolder(g));
		harness.reset(new EngineHarness(folder->dir.path()));
		ASSERT_EQ(0, harness->initResult);
	}
	void TearDown() override {
		harness.reset();
		clearSagaSettings();
	}
	Saga::SagaEngine *vm() { return harness->vm(); }
	Saga::Scene *scene() { return vm()->_scene; }
	// The game's screen row y as the platform holds it.
	std::vector<uint8_t> screenRow(int y, int x0, int n) {
		const std::vector<byte> &s = harness->system.screen;
		const int w = harness->system.getWidth();
		// The screen holds one byte per pixel with rows of getWidth() bytes, so row y begins at y
		// * w. The caller keeps x0 + n within the row, since nothing is clamped here.
		return std::vector<uint8_t>(s.begin() + y * w + x0, s.begin() + y * w + x0 + n);
	}

	// Declared before the harness so that it is destroyed after it, and the engine never outlives
	// the files it was opened on.
	std::unique_ptr<GameFolder> folder;
	std::unique_ptr<EngineHarness> harness;
};

// An ITE game whose scene 2 has picture, mask, strings and entries.
GameBuilder richGame(int row, int bgWidth = 320) {
	// Scene 1 comes from basicGame, so tests can move between a plain scene and this one. bgWidth
	// narrows only the picture, while the mask stays 320 by 137.
	GameBuilder g = basicGame(row);
	SceneSpec s;
	s.flags = Saga::kSceneFlagShowInterface;
	s.minScaleRow = 40;
	s.fullScaleRow = 120;
	s.module = 1;
	s.sceneScript = 2;
	s.startScript = 1;
	s.music = 9;
	s.resources.push_back({ kTypeBackground, scenePicture(g, bgWidth, 137, 2) });
	// Type 1 and depth 7 make every mask byte 0x17, so the whole scene counts as door 1.
	s.resources.push_back({ kTypeMask, maskPicture(g, 320, 137, 1, 7) });
	s.resources.push_back({ kTypeStrings, SagaData::makeStrings({ "door", "window" }, g.bigEndian()) });
	s.resources.push_back({ kTypeEntries, SagaData::makeEntryList({ { 10, 20, 0, 1 }, { -30, 40, 5, 3 } }, g.bigEndian()) });
	g.addScene(2, s);
	// Module 1: three entries that each return at once.
	SagaData::ScriptAssembler a(false, SagaData::moduleCodeBase(3));
	a.enter(0).op("opReturnV");
	// The three entries all point at the second routine, past the first one at the start of the
	// code. The 3 given to moduleCodeBase above matches the number of entries listed below.
	const int end = a.here();
	a.enter(0).op("opReturnV");
	SagaData::ModuleSpec m;
	m.code = SagaData::makeModule({ end, end, end }, 4, a.code(), g.bigEndian());
	m.strings = { "x" };
	g.addModule(0, m);
	g.addModule(1, m);
	return g;
}

TEST_F(SagaSceneTest, SceneReachesTheScreen) {
	// One little-endian and one big-endian version, so the same expectations cover both ways of
	// reading the scene's resources.
	for (int row : { (int)kRowIteDosCD, (int)kRowIteMacCD }) {
		GameBuilder g = richGame(row);
		start(g);
		scene()->changeScene(2, 0, Saga::kSceneCut);
		ASSERT_TRUE(scene()->isSceneLoaded());
		EXPECT_EQ(2, scene()->currentSceneNumber());
		EXPECT_TRUE(scene()->isGameStarted());
		EXPECT_EQ(Saga::kModeMain, vm()->_interface->getMode());
		harness->steps(2);
		const std::vector<uint8_t> pixels = SagaData::patternPixels(320, 137, 2);
		// The first, a middle and the last row of the 137-row picture, compared over the full
		// width.
		for (int y : { 0, 50, 136 })
			EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + y * 320, pixels.begin() + y * 320 + 320), screenRow(y, 0, 320))
			    << row << " row " << y;
		// The picture's palette is the screen's.
		const std::vector<uint8_t> pal = SagaData::rampPalette(2);
		// Colour 10 is checked by its first component: the picture's palette has three bytes a
		// colour (10 * 3 = 30), the platform's has four.
		EXPECT_EQ(pal[30], harness->system.palette[10 * 4]);
		EXPECT_EQ(1, scene()->getScriptModuleNumber());
		EXPECT_EQ(9, scene()->getDescription().musicResourceId);
		int a, b;
		scene()->getDepthSlopes(a, b);
		// The slopes are the picture's height less the two scale rows, 17 for the full-scale row
		// and 97 for the minimum-scale row.
		EXPECT_EQ(137 - 120, a);
		EXPECT_EQ(137 - 40, b);
		EXPECT_STREQ("window", scene()->sceneStrings().getString(1));
		ASSERT_EQ(2, scene()->getEntryCount());
		EXPECT_EQ(-30, scene()->getSceneEntry(1)->x);
		EXPECT_EQ(3, scene()->getSceneEntry(1)->facing);
		// An index equal to the entry count gives null and does not end the program.
		EXPECT_EQ(nullptr, scene()->getSceneEntry(2));
	}
}

TEST_F(SagaSceneTest, MaskDoorsAndClamping) {
	start(richGame(kRowIteDosCD));
	// No mask: everything walkable, type 0.
	EXPECT_TRUE(scene()->isWalkable(Common::Point(5, 5)));
	EXPECT_EQ(0, scene()->getBGMaskType(Common::Point(5, 5)));
	scene()->changeScene(2, 0, Saga::kSceneCut);
	EXPECT_EQ(1, scene()->getBGMaskType(Common::Point(5, 5)));
	// After the reset door 1 blocks, and with the mask all type 1 that closes every point of it.
	// State 0 then opens the door again.
	scene()->resetDoors();
	EXPECT_FALSE(scene()->isWalkable(Common::Point(5, 5)));
	scene()->setDoorState(1, 0);
	EXPECT_TRUE(scene()->isWalkable(Common::Point(5, 5)));
	EXPECT_TRUE(scene()->isWalkable(Common::Point(400, 5))); // outside the mask

	// Both coordinates are out of range. x rises to 0 and y drops to 135, one row short of the
	// mask's last row, 136. The result is true only when the point had to be moved, as the second
	// point shows.
	Common::Point p(-5, 200);
	EXPECT_TRUE(scene()->clampToMask(p));
	EXPECT_EQ(0, p.x);
	EXPECT_EQ(135, p.y);
	Common::Point q(10, 10);
	EXPECT_FALSE(scene()->clampToMask(q));
	EXPECT_EQ(10, q.x);

	// Row 200 of a 320-wide mask is offset 64000 (0xFA00), past the 320 * 137 = 43840 (0xAB40)
	// bytes held. EXPECT_EXIT runs the call in a child process, so this engine carries on
	// unchanged after the exit.
	EXPECT_EXIT(scene()->getBGMaskType(Common::Point(0, 200)), ::testing::ExitedWithCode(1),
	            "Scene::getBGMaskType offset 0xFA00 exceed bufferLength 0xAB40");
	// A mask type is the upper four bits of a byte, so doors run from 0 to 15 and 16 is the first
	// number refused.
	EXPECT_EXIT(scene()->setDoorState(16, 0), ::testing::ExitedWithCode(1), "Scene::setDoorState wrong doorNumber");
}

TEST_F(SagaSceneTest, NarrowPictureIsFramed) {
	start(richGame(kRowIteDosCD, 256));
	scene()->changeScene(2, 0, Saga::kSceneCut);
	Saga::BGInfo info;
	scene()->getBackgroundInfo(info);
	// The 256-wide picture is centred in 320 columns: (320 - 256) / 2 = 32 on each side, so it
	// covers columns 32 to 287 and right is exclusive.
	EXPECT_EQ(32, info.bounds.left);
	EXPECT_EQ(288, info.bounds.right);
	EXPECT_EQ(0, info.bounds.top);
	harness->steps(1);
	Saga::Surface *bg = vm()->_render->getBackGroundSurface();
	// The frame is colour 15 and two pixels wide at the sides. On the left it takes columns 30 and
	// 31, and column 29 is still 0.
	EXPECT_EQ(15, *bg->getBasePtr(30, 50));
	EXPECT_EQ(15, *bg->getBasePtr(31, 0));
	EXPECT_EQ(15, *bg->getBasePtr(289, 136));
	EXPECT_EQ(15, *bg->getBasePtr(100, 137)); // the strip under it
	EXPECT_EQ(SagaData::patternPixels(256, 137, 2)[0], *bg->getBasePtr(32, 0));
	EXPECT_EQ(0, *bg->getBasePtr(29, 50));
}

TEST_F(SagaSceneTest, DescriptionAndListSizes) {
	GameBuilder g = basicGame(kRowIteDosCD);
	// Neither length is taken as a description. Every byte is 1, so if the bytes were read the
	// flags and module number checked below would not be 0.
	for (int n : { 15, 17 }) {
		SceneSpec s;
		s.rawDescription = std::string((size_t)n, '\x01');
		g.addScene(n == 15 ? 3 : 4, s);
	}
	SceneSpec six;
	six.rawList = std::string(6, '\0');
	g.addScene(5, six);
	SceneSpec eight;
	eight.rawList = SagaData::makeResourceList({ { 0, 1 }, { 0, 1 } }, false); // two ignored objects
	g.addScene(6, eight);
	start(g);
	// None of these scenes has a picture, and each must still count as loaded.
	for (int n : { 3, 4, 5, 6 }) {
		scene()->changeScene((int16)n, 0, Saga::kSceneCut);
		EXPECT_TRUE(scene()->isSceneLoaded()) << n;
		EXPECT_EQ(0, scene()->getDescription().flags) << n;
		EXPECT_EQ(0, scene()->getDescription().scriptModuleNumber) << n;
	}
}

TEST_F(SagaSceneTest, DummyResources) {
	GameBuilder g = basicGame(kRowIteDosCD);
	SceneSpec dummy;
	dummy.resources.push_back({ kTypeBackground, "DUMMY!" });
	g.addScene(3, dummy);
	SceneSpec notDummy;
	// Without the exclamation mark the five bytes are not recognised as a dummy and go to the
	// image decoder, whose message reports that size.
	notDummy.resources.push_back({ kTypeBackground, "DUMMY" });
	g.addScene(4, notDummy);
	start(g);
	testing::internal::CaptureStderr();
	scene()->changeScene(3, 0, Saga::kSceneCut);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("DUMMY resource"));
	EXPECT_TRUE(scene()->isSceneLoaded());
	EXPECT_EXIT(scene()->changeScene(4, 0, Saga::kSceneCut), ::testing::ExitedWithCode(1),
	            "Image size is way too small \\(5\\)");
}

TEST_F(SagaSceneTest, BadScenesEndTheProgram) {
	GameBuilder g = basicGame(kRowIteDosCD);
	SceneSpec badType;
	// The table for this game has 26 types, 0 to 25, so 26 is the first number outside it.
	badType.resources.push_back({ 26, "x" });
	g.addScene(3, badType);
	SceneSpec smallPalette;
	// Type 25 is this game's palette. 256 colours of three bytes take 768 bytes, and 700 falls
	// short.
	smallPalette.resources.push_back({ 25, std::string(700, '\0') });
	g.addScene(4, smallPalette);
	SceneSpec twoPictures;
	twoPictures.resources.push_back({ kTypeBackground, scenePicture(g, 8, 8, 1) });
	twoPictures.resources.push_back({ kTypeBackground, scenePicture(g, 8, 8, 1) });
	g.addScene(5, twoPictures);
	SceneSpec iso;
	iso.resources.push_back({ 9, "iso" });
	g.addScene(6, iso);
	start(g);
	struct Case {
		int scene;
		const char *message;
	} cases[] = {
		{ 3, "Scene::processSceneResources\\(\\) wrong resource type 26" },
		{ 4, "Too small scene palette 700" },
		{ 5, "Multiple background resources encountered" },
		{ 6, "not Iso mode" },
		{ 9, "getSceneResourceId: wrong sceneNumber 9" },
	};
	// Each failing load happens in its own child process, so no case leaves a half-loaded scene
	// for the next. Scene 9 was never added to the game.
	for (const Case &c : cases)
		EXPECT_EXIT(scene()->changeScene((int16)c.scene, 0, Saga::kSceneCut), ::testing::ExitedWithCode(1), c.message)
		    << c.scene;
	scene()->changeScene(1, 0, Saga::kSceneCut);
	// changeScene can replace a loaded scene, but loadScene called directly refuses while one is
	// still loaded.
	Saga::LoadSceneParams again;
	again.sceneDescriptor = 1;
	EXPECT_EXIT(scene()->loadScene(again), ::testing::ExitedWithCode(1), "a scene is already loaded");
}

TEST_F(SagaSceneTest, FadeOutThenIn) {
	start(richGame(kRowIteDosCD));
	scene()->changeScene(1, 0, Saga::kSceneCut);
	// The first scene's palette has to reach the platform before its brightness is taken as the
	// starting value.
	harness->steps(2);
	const int before = harness->system.palette[40 * 4];
	scene()->changeScene(2, 0, Saga::kSceneFade);
	EXPECT_EQ(Saga::kFadeOut, vm()->_interface->getFadeMode());
	// The placard flag's event and the fade run side by side: two chains and the rest.
	vm()->_render->setFlag(Saga::kRenderPlacard);
	// A step of 0 runs what is already due without moving the fade on in time.
	vm()->_events->step(0);
	EXPECT_FALSE(vm()->_render->getFlags() & Saga::kRenderPlacard);
	vm()->_events->step(160);
	const int half = harness->system.palette[40 * 4];
	EXPECT_LT(half, before);
	// The two steps of 160 carry the fade out to its end, where colour 40 is fully black.
	vm()->_events->step(160);
	EXPECT_EQ(0, harness->system.palette[40 * 4]);
	// Then the fade in to the new picture's palette.
	for (int i = 0; i < 40; i++)
		vm()->_events->step(10);
	EXPECT_EQ(Saga::kNoFade, vm()->_interface->getFadeMode());
	EXPECT_EQ(SagaData::rampPalette(2)[120], harness->system.palette[40 * 4]);
	EXPECT_EQ(0, vm()->_events->size());
}

TEST_F(SagaSceneTest, EndingASceneFreesItAndKeepsThePicture) {
	start(richGame(kRowIteDosCD));
	scene()->changeScene(2, 0, Saga::kSceneCut);
	// A text entry left in the scene's list shows that ending the scene clears the list too.
	Saga::TextListEntry e;
	e.text = "placard";
	scene()->_textList.addEntry(e);
	scene()->endScene();
	EXPECT_FALSE(scene()->isSceneLoaded());
	EXPECT_EQ(0, scene()->_textList.size());
	EXPECT_EQ(0, vm()->_events->size());
	EXPECT_EQ(0, scene()->getEntryCount());
	EXPECT_EQ(0, scene()->sceneStrings().stringsCount);
	EXPECT_TRUE(scene()->isWalkable(Common::Point(5, 5)));
	// The pixel at (1, 1) is index 320 + 1 = 321. The background surface keeps it although the
	// scene's own resources are gone.
	EXPECT_EQ(SagaData::patternPixels(320, 137, 2)[321], *vm()->_render->getBackGroundSurface()->getBasePtr(1, 1));
	scene()->endScene(); // nothing loaded: nothing happens
}

TEST_F(SagaSceneTest, QueueNextAndSkip) {
	// IHNM's plain scenes do not start the game, so its queue can advance.
	GameBuilder g = basicGame(kRowIhnmDemo);
	SceneSpec s;
	s.resources.push_back({ kTypeBackground, scenePicture(g, 640, 304, 3) });
	g.addScene(2, s);
	start(g);
	// The queue becomes scene 1, scene 2, then scene 1 again as the skip target. Its head stands
	// for the scene that is playing, so scene 1 is also loaded directly below before the queue is
	// advanced.
	Saga::LoadSceneParams p;
	p.loadFlag = Saga::kLoadFromLUT;
	p.sceneDescriptor = 1;
	scene()->queueScene(p);
	p.sceneDescriptor = 2;
	scene()->queueScene(p);
	p.sceneDescriptor = 1;
	p.sceneSkipTarget = true;
	scene()->queueScene(p);
	Saga::LoadSceneParams first;
	first.sceneDescriptor = 1;
	scene()->loadScene(first);
	EXPECT_FALSE(scene()->isGameStarted());

	// The scene event ends the scene, and its own record with it, in the middle of the step.
	Saga::Event next;
	next.type = Saga::kEventOneShot;
	next.code = Saga::kEventScene;
	next.op = Saga::kEventEnd;
	vm()->_events->queue(next);
	// This event waits behind the scene's end. Ending a scene empties the event list, so flag
	// 0x1000 must never be set.
	Saga::Event after;
	after.type = Saga::kEventOneShot;
	after.code = Saga::kEventGraphics;
	after.op = Saga::kEventSetFlag;
	after.param = 0x1000;
	vm()->_events->queue(after);
	harness->steps(2);
	EXPECT_EQ(2, scene()->currentSceneNumber());
	// Advancing dropped the old head and loaded scene 2, which stays in the queue as the new head
	// with the skip target behind it.
	EXPECT_EQ(2, scene()->sceneQueueSize());
	EXPECT_FALSE(vm()->_render->getFlags() & 0x1000);
	// Index 700 of the 640-wide picture is row 1, column 60.
	EXPECT_EQ(SagaData::patternPixels(640, 304, 3)[700], screenRow(1, 60, 1)[0]);

	// Skipping drops entries up to the next skip target and loads that one, leaving it as the only
	// entry.
	scene()->skipScene();
	EXPECT_EQ(1, scene()->currentSceneNumber());
	EXPECT_EQ(1, scene()->sceneQueueSize());
	// The head is itself a skip target, but the search starts behind it, so the queue and the
	// loaded scene stay as they are.
	scene()->skipScene(); // no target after the head
	EXPECT_EQ(1, scene()->sceneQueueSize());
	EXPECT_TRUE(scene()->isSceneLoaded());
}

TEST_F(SagaSceneTest, QueueOperationsNeedTheIntro) {
	start(richGame(kRowIteDosCD));
	// The loaded check comes before the started check, so the first message needs an engine with
	// no scene. Loading any plain scene in this game starts it, which gives the other messages.
	EXPECT_EXIT(scene()->nextScene(), ::testing::ExitedWithCode(1), "Can't advance scene...no scene loaded");
	scene()->changeScene(1, 0, Saga::kSceneCut);
	EXPECT_EXIT(scene()->nextScene(), ::testing::ExitedWithCode(1), "Can't advance scene...game already started");
	EXPECT_EXIT(scene()->skipScene(), ::testing::ExitedWithCode(1), "Can't skip scene...game already started");
	EXPECT_EXIT(scene()->startScene(), ::testing::ExitedWithCode(1), "scene already loaded");
}

TEST_F(SagaSceneTest, ResourceTypeTables) {
	struct Case {
		int row, type, kind;
	} cases[] = {
		{ kRowIteDosCD, 1, Saga::SAGA_OBJECT }, { kRowIhnm, 1, Saga::SAGA_UNKNOWN },
		{ kRowIteDosCD, 22, Saga::SAGA_ISO_MULTI }, { kRowIhnm, 22, Saga::SAGA_ANIM },
		{ kRowIteDosCD, 25, Saga::SAGA_PALETTE }, { kRowIhnm, 27, Saga::SAGA_PALETTE },
		{ kRowIhnm, 24, Saga::SAGA_ISO_MULTI }, { kRowIteDosCD, 13, Saga::SAGA_UNKNOWN },
	};
	// The types from 22 on differ between the games: 22 is isometric in one and an animation in
	// the other, and the palette is 25 or 27. The tables differ in length as well, so each type
	// has to be looked up in its own game's table.
	for (const Case &c : cases) {
		start(basicGame(c.row));
		const int *types;
		int count;
		scene()->getResourceTypes(types, count);
		EXPECT_EQ(c.row == kRowIhnm ? 28 : 26, count);
		EXPECT_EQ(c.kind, types[c.type]) << c.row << " " << c.type;
	}
}

TEST_F(SagaSceneTest, SubstituteScreens) {
	// The Macintosh demo shows a picture with its title instead of scene 7.
	GameBuilder g = basicGame(1);
	std::string ilbm;
	{
		// An uncompressed 4 by 2 picture with one byte per pixel, in big-endian chunks. The header
		// chunk is 20 bytes, the colour map 256 * 3 = 768 and the body 4 * 2 = 8.
		SagaData::Bytes body(true);
		body.raw("BMHD").u32(20).u16(4).u16(2).u32(0).u8(8).u8(0).u8(0).u8(0).u16(0).u8(1).u8(1).u16(4).u16(2);
		body.raw("CMAP").u32(768).raw(std::string(768, '\x22'));
		body.raw("BODY").u32(8).raw(std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
		SagaData::Bytes form(true);
		// The form's size counts the four bytes of its type name as well as the chunks.
		form.raw("FORM").u32((uint32_t)body.size() + 4).raw("PBM ").raw(body.str());
		ilbm = form.str();
	}
	g.rawFile("tycho.bbm", ilbm);
	start(g);
	scene()->changeScene(1, 0, Saga::kSceneCut);
	scene()->changeScene(7, 0, Saga::kSceneCut);
	// The substitute is not loaded as a scene, so the number stays that of the last real one.
	EXPECT_EQ(1, scene()->currentSceneNumber());
	EXPECT_EQ(Saga::kModeSceneSubstitute, vm()->_interface->getMode());
	EXPECT_STREQ("Click or Press Return to continue. Press Q to quit.", vm()->_interface->statusText());
	Saga::Surface &bb = vm()->_screen->backBuffer();
	// The body holds 1 to 8 in order: (2, 0) is the third byte, and (3, 1) is byte 1 * 4 + 3
	// counted from 0, which holds 8.
	EXPECT_EQ(3, *bb.getBasePtr(2, 0));
	EXPECT_EQ(8, *bb.getBasePtr(3, 1));
	EXPECT_EQ(0x22, harness->system.palette[9 * 4]);
	// A missing picture leaves the screen and still changes the mode.
	scene()->changeScene(27, 0, Saga::kSceneCut);
	EXPECT_EQ(3, *bb.getBasePtr(2, 0));
}

TEST_F(SagaSceneTest, IhnmChapterChange) {
	GameBuilder g = basicGame(kRowIhnm);
	SceneSpec s;
	s.resources.push_back({ kTypeBackground, scenePicture(g, 640, 304, 6) });
	g.addScene(3, s);
	// The second number is the chapter's start scene: 3 for chapter 8 and 1 for chapter 2.
	g.addChapter(8, 3);
	g.addChapter(2, 1);
	start(g);
	EXPECT_FALSE(scene()->isGameStarted());
	// A value other than 0, so that the reset made by the chapter change can be seen.
	vm()->_spiritualBarometer = 40;
	// Chapter -1 is chapter 8; scene 0 is the chapter's own start scene.
	scene()->changeScene(0, 0, Saga::kSceneCut, -1);
	EXPECT_TRUE(scene()->isGameStarted());
	EXPECT_EQ(8, scene()->currentChapterNumber());
	EXPECT_EQ(3, scene()->currentSceneNumber());
	EXPECT_EQ(0, vm()->_spiritualBarometer);
	EXPECT_EQ(Saga::kModeChapterSelection, vm()->_interface->getMode());
	// Chapter 8 uses the full 480 rows even though its picture is only 304 high.
	EXPECT_EQ(480, scene()->getHeight());
	// Scene -2 changes only the chapter.
	scene()->changeScene(-2, 0, Saga::kSceneCut, 2);
	EXPECT_EQ(2, scene()->currentChapterNumber());
	// Scene 3 stays loaded while the chapter data already names scene 1 as the start scene of
	// chapter 2.
	EXPECT_EQ(3, scene()->currentSceneNumber());
	EXPECT_EQ(1, vm()->_resource->getMetaResource().sceneIndex);
	EXPECT_EQ(Saga::kModeMain, vm()->_interface->getMode());
	EXPECT_EXIT(scene()->changeScene(-2, 0, Saga::kSceneCut, 9), ::testing::ExitedWithCode(1), "wrong chapter 9");
	// Chapter 3 has no description resource of 50 bytes.
	EXPECT_EXIT(scene()->changeScene(-2, 0, Saga::kSceneCut, 3), ::testing::ExitedWithCode(1),
	            "wrong metaResource");
}

} // End of anonymous namespace
