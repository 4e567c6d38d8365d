// The intros: ITE's nine scenes with their animations, narration and credits into the
// first game scene, skipping to it, and IHNM's three scenes into chapter 8.
#include "saga/interface.h"
#include "saga/animation.h"
#include "saga/events.h"
#include "saga/gfx.h"
#include "saga/render.h"
#include "saga/scene.h"

#include "saga_fixture.h"

#include <gtest/gtest.h>

using namespace SagaTest;

namespace {

class SagaIntroTest : public EngineTest {
protected:
	void start(int row) {
		SagaData::GameBuilder g(row);
		g.addIntro();
		EngineTest::start(g);
		scene()->startScene();
	}
	Saga::Scene *scene() { return vm()->_scene; }
	// Runs the main loop until the scene is the one of that description resource (or the
	// game's first scene for -1); the milliseconds it took, -1 when it never came.
	int runUntilScene(int resource, int limitMs = 200000) {
		for (int t = 0; t < limitMs; t += 10) {
			if (resource == -1 ? scene()->isGameStarted() && scene()->isSceneLoaded()
			                   : scene()->currentSceneResourceId() == resource)
				return t;
			vm()->mainLoopStep();
		}
		return -1;
	}
	int visibleTexts() {
		int n = 0;
		for (Saga::TextList::List::iterator it = scene()->_textList.begin(); it != scene()->_textList.end(); ++it)
			n += it->display;
		return n;
	}
	// Pixels of the frame that the background does not explain: drawn text.
	int textPixels() {
		Saga::Surface &bb = vm()->_screen->backBuffer();
		Saga::Surface *bg = vm()->_render->getBackGroundSurface();
		int n = 0;
		for (int y = 0; y < 137; y++)
			for (int x = 0; x < bb.w; x++)
				n += *bb.getBasePtr(x, y) != *bg->getBasePtr(x, y);
		return n;
	}
};

TEST_F(SagaIntroTest, QueueAndLinkedAnimationsByRelease) {
	struct Case {
		int row;
		int lastAnimation;
	} cases[] = { { kRowIteDosCD, 5 }, { kRowIteWyrmMac, 3 }, { 5, 2 }, { kRowIteFloppy, 5 } };
	for (const Case &c : cases) {
		start(c.row);
		EXPECT_EQ(10, scene()->sceneQueueSize());
		const int first = c.row == kRowIteWyrmMac ? 1536 : 1538;
		EXPECT_EQ(first, scene()->currentSceneResourceId()) << c.row;
		EXPECT_EQ(0, scene()->currentSceneNumber());
		Saga::Anim *anim = vm()->_anim;
		for (int i = 0; i < c.lastAnimation; i++)
			EXPECT_EQ(i + 1, anim->animation((uint16)i)->linkId) << c.row << " " << i;
		EXPECT_EQ(-1, anim->animation((uint16)c.lastAnimation)->linkId);
		EXPECT_EQ(Saga::kAnimEndsScene, anim->animation((uint16)c.lastAnimation)->flags);
		EXPECT_EQ(90, anim->getFrameTime(0));
	}
}

TEST_F(SagaIntroTest, TheIntroPlaysIntoTheFirstScene) {
	start(kRowIteDosCD);
	// The animations hand over one after the other, the last ends the scene.
	ASSERT_GE(runUntilScene(1542), 0);
	EXPECT_FALSE(scene()->isGameStarted());
	// Narration, after the fade: the first line shows and stays its length x 90 ms (no
	// voices here).
	harness->steps(80);
	EXPECT_EQ(1, visibleTexts());
	Saga::TextListEntry &line = *scene()->_textList.begin();
	EXPECT_EQ(170, line.rect.top);
	EXPECT_TRUE(line.useRect);

	// The first credits: shown together 9 s into the scene (after its fade), gone 4 s later.
	ASSERT_GE(runUntilScene(1556), 0);
	int shownAt = -1, goneAt = -1, shown = 0, pixels = 0;
	for (int t = 0; t < 20000 && goneAt < 0; t += 10) {
		vm()->mainLoopStep();
		const int visible = visibleTexts();
		if (shownAt < 0 && visible > 0) {
			shownAt = t;
			shown = visible;
			pixels = textPixels();
		} else if (shownAt >= 0 && visible == 0) {
			goneAt = t;
		}
	}
	EXPECT_GE(shownAt, 9000);
	EXPECT_LE(shownAt, 9000 + 700); // the fade holds the events behind it
	EXPECT_NEAR(4000, goneAt - shownAt, 20);
	// English DOS CD: the headings and texts of its language and release.
	EXPECT_EQ(6, shown);
	EXPECT_GT(pixels, 0);

	const int t = runUntilScene(-1);
	ASSERT_GE(t, 0);
	EXPECT_EQ(32, scene()->currentSceneNumber());
	EXPECT_EQ(1, scene()->sceneQueueSize());
	harness->steps(80);
	EXPECT_EQ(SagaData::patternPixels(320, 137, 99)[1000], harness->system.screen[1000]);
}

TEST_F(SagaIntroTest, GermanNarrationSitsHigher) {
	start(12);
	ASSERT_GE(runUntilScene(1542), 0);
	harness->steps(80);
	ASSERT_EQ(1, visibleTexts());
	EXPECT_EQ(160, scene()->_textList.begin()->rect.top);
	EXPECT_NE(std::string::npos, std::string(scene()->_textList.begin()->text).find("Menschen"));
}

TEST_F(SagaIntroTest, SkippingLandsInTheFirstScene) {
	start(kRowIteDosCD);
	harness->steps(5);
	scene()->skipScene();
	EXPECT_EQ(32, scene()->currentSceneNumber());
	EXPECT_TRUE(scene()->isGameStarted());
	EXPECT_EQ(1, scene()->sceneQueueSize());
}

TEST_F(SagaIntroTest, IhnmIntroIntoChapterEight) {
	start(kRowIhnm);
	EXPECT_EQ(Saga::kModeVideo, vm()->_interface->getMode());
	EXPECT_EQ(4, scene()->sceneQueueSize());
	EXPECT_EQ(-1, scene()->currentSceneNumber());
	EXPECT_EQ(80, vm()->_anim->getFrameTime(0));
	EXPECT_EQ(Saga::kAnimEndsScene, vm()->_anim->animation(0)->flags);
	harness->steps(3);
	// The first picture, resource 30.
	EXPECT_EQ(SagaData::patternPixels(640, 480, 40)[640 * 100 + 300], harness->system.screen[640 * 100 + 300]);

	for (int t = 0; t < 120000 && !scene()->isGameStarted(); t += 10)
		vm()->mainLoopStep();
	ASSERT_TRUE(scene()->isGameStarted());
	EXPECT_EQ(8, scene()->currentChapterNumber());
	EXPECT_EQ(3, scene()->currentSceneNumber());
	EXPECT_EQ(Saga::kModeChapterSelection, vm()->_interface->getMode());
}

TEST_F(SagaIntroTest, IhnmTitleWaitsForItsMusic) {
	start(kRowIhnm);
	// To the third scene, then look at its next-scene event.
	for (int t = 0; t < 120000 && scene()->sceneQueueSize() > 2; t += 10)
		vm()->mainLoopStep();
	ASSERT_EQ(2, scene()->sceneQueueSize());
	int wait = -1;
	for (const Saga::Event *e : vm()->_events->list()) {
		for (const Saga::Event *c = e; c; c = c->chain)
			if ((c->code & Saga::kEventMask) == Saga::kEventScene)
				wait = c->time;
	}
	EXPECT_EQ(vm()->_adlib ? 19500 : 28750, wait);
}

} // End of anonymous namespace
