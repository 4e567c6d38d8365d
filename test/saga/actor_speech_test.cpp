// The actors on screen (positions, scale and depth, draw order, masked sprites, the
// pointer test) and their speech (box placement, timing, slow strings, several strings
// and speakers, skipping, the waiters woken 333 ms later).
#include "actor_fixture.h"

#include "saga/font.h"
#include "saga/gfx.h"
#include "saga/render.h"

#include <gtest/gtest.h>

#include <functional>

using namespace SagaTest;
using Saga::Location;

namespace {

class SagaActorDrawTest : public SagaActorSceneTest {
protected:
	// Frozen at a frame so that idling does not change it.
	void pose(Saga::ActorData *a, int x, int y, int frame = 0) {
		a->_flags &= ~Saga::kFlagFollower;
		a->_location = at(x, y);
		a->_currentAction = Saga::kActionFrozen;
		a->_frameNumber = frame;
		a->_inScene = true;
	}
	int screen(int x, int y) { return harness->system.screen[y * 320 + x]; }
	std::vector<uint16> drawOrder() {
		actor()->buildDrawList();
		std::vector<uint16> ids;
		for (Saga::CommonObjectData *d : actor()->drawList())
			ids.push_back(d->_id);
		return ids;
	}
};

TEST_F(SagaActorDrawTest, BackToFrontByYLessZ) {
	enter(ActorScene(), false);
	Saga::ActorData *f1 = actor()->getActor(0x2001), *f2 = actor()->getActor(0x2002);
	pose(rif(), 100, 100);
	pose(f1, 150, 100); // the same key: table order
	pose(f2, 200, 80);
	Saga::ObjData *obj = actor()->getObj(0x4000);
	obj->_sceneNumber = 2;
	obj->_location = at(250, 100); // the same key again: objects after actors
	EXPECT_EQ(std::vector<uint16>({ 0x2002, 1, 0x2001, 0x4000 }), drawOrder());
	// Below the floor (negative z) an actor comes to the front.
	f2->_location = Location(at(200, 80).x, at(200, 80).y, -100);
	EXPECT_EQ(std::vector<uint16>({ 1, 0x2001, 0x4000, 0x2002 }), drawOrder());
	// 63 pixels off the left edge is near the screen, 64 is not.
	f2->_location = Location(-63 * 4, at(0, 80).y, 0);
	EXPECT_EQ(4u, drawOrder().size());
	f2->_location.x = -64 * 4;
	EXPECT_EQ(std::vector<uint16>({ 1, 0x2001, 0x4000 }), drawOrder());
	// Objects of other scenes and actors out of the scene are not in the list.
	obj->_sceneNumber = 3;
	f1->_inScene = false;
	EXPECT_EQ(std::vector<uint16>({ 1 }), drawOrder());
}

// The objects drawn are those of the scene shown, in table order, through their scene
// numbers written, scene changes, disabled flags and the list cleared.
TEST_F(SagaActorDrawTest, TheObjectsDrawnAreThoseOfTheScene) {
	enter(ActorScene());
	const int count = actor()->objsCount();
	ASSERT_GT(count, 6);
	const int last = count - 1;
	for (int i = 0; i < count; i++) {
		actor()->objAt(i)->_sceneNumber = 7;
		actor()->objAt(i)->_disabled = false;
		actor()->objAt(i)->_location = at(20 + i * 5, 100); // one key: table order
	}
	auto drawn = [&] {
		std::vector<int> d;
		for (uint16 id : drawOrder())
			if (id >= 0x4000)
				d.push_back(id - 0x4000);
		return d;
	};
	auto place = [&](int i, int scene) { return [=] { actor()->objAt(i)->_sceneNumber = scene; }; };
	const struct {
		const char *what;
		std::function<void()> change;
		std::vector<int> drawn;
	} steps[] = {
		{ "none in the scene", [] {}, {} },
		{ "one put in", place(3, 2), { 3 } },
		{ "the first", place(0, 2), { 0, 3 } },
		{ "the last", place(last, 2), { 0, 3, last } },
		{ "put in again", place(3, 2), { 0, 3, last } },
		{ "taken", place(0, -1), { 3, last } },
		{ "disabled", [&] { actor()->objAt(last)->_disabled = true; }, { 3 } },
		{ "enabled", [&] { actor()->objAt(last)->_disabled = false; }, { 3, last } },
		{ "to the other scene", [&] { vm()->_scene->changeScene(3, 0, Saga::kSceneCut); }, {} },
		{ "one put in there", place(5, 3), { 5 } },
		{ "one taken from the first", place(3, -1), { 5 } },
		{ "and back", [&] { vm()->_scene->changeScene(2, 0, Saga::kSceneCut); }, { last } },
		{ "dropped here", place(0, 2), { 0, last } },
		{ "the list cleared", [&] { actor()->clearObjList(); }, {} },
	};
	for (const auto &s : steps) {
		s.change();
		EXPECT_EQ(s.drawn, drawn()) << s.what;
	}
}

TEST_F(SagaActorDrawTest, ScaleAndDepthFromTheDepthRows) {
	struct Case {
		int minScaleRow, fullScaleRow;
		int m; // rows above the bottom
		int scale, depth;
	} cases[] = {
		// Rows 100 and 200 above the bottom of the 137 rows.
		{ -63, 37, 150, 128, 11 }, { -63, 37, 100, 256, 8 }, { -63, 37, 120, 205, 9 }, { -63, 37, 200, 1, 15 },
		{ -63, 37, 0, 256, 1 },
		// A scene whose smallest row is the bottom: full size, depth 0.
		{ 137, 37, 50, 256, 0 }, { 137, 137, 0, 256, 0 },
	};
	for (const Case &c : cases) {
		ActorScene layout;
		layout.minScaleRow = c.minScaleRow;
		layout.fullScaleRow = c.fullScaleRow;
		enter(layout);
		rif()->_location = Location(640, (137 - c.m) * 4, 0);
		actor()->computeScreenPosition(rif());
		EXPECT_EQ(c.scale, rif()->_screenScale) << c.minScaleRow << " " << c.m;
		EXPECT_EQ(c.depth, rif()->_screenDepth) << c.minScaleRow << " " << c.m;
	}
}

TEST_F(SagaActorDrawTest, SpritesReachTheScreenBehindTheMask) {
	// A pillar in front of every depth from x 160.
	ActorScene layout;
	layout.mask = [](int x, int) { return x >= 160 && x < 170 ? 0x00 : kFloor; };
	enter(layout);
	pose(rif(), 160, 100, 3);
	Saga::ObjData *obj = actor()->getObj(0x4000);
	obj->_sceneNumber = 2;
	obj->_location = at(100, 120);
	harness->steps(1);
	// Frame 3: colour 103, 8 x 16 above the feet, centred; the pillar hides its right half.
	EXPECT_EQ(2, screen(156, 90)) << "the transparent first column";
	EXPECT_EQ(103, screen(157, 90));
	EXPECT_EQ(103, screen(159, 84));
	EXPECT_EQ(2, screen(159, 83));
	EXPECT_EQ(2, screen(161, 90));
	EXPECT_EQ(2, screen(159, 100));
	// The object: image 9 of the main list (10 x 10, colour 39).
	EXPECT_EQ(39, screen(100, 115));
	EXPECT_EQ(8, rif()->_spriteList.spriteCount) << "loaded for the first draw";
	// Without entrances nothing is drawn.
	vm()->_scene->changeScene(1, 0, Saga::kSceneCut);
	harness->steps(1);
	EXPECT_NE(103, screen(157, 90));
}

TEST_F(SagaActorDrawTest, WhatLiesUnderThePointer) {
	enter(ActorScene(), false);
	Saga::ActorData *f1 = actor()->getActor(0x2001);
	actor()->getActor(0x2002)->_inScene = false;
	pose(rif(), 160, 100);
	pose(f1, 162, 95); // further back, overlapping
	Saga::ObjData *obj = actor()->getObj(0x4000);
	obj->_sceneNumber = 2;
	obj->_location = at(60, 100);
	struct Case {
		int x, y;
		bool skipProtagonist;
		uint16 id;
	} cases[] = {
		{ 161, 90, false, 0x2001 }, // both: the one further back
		{ 158, 98, false, 1 },      { 158, 98, true, 0 },   { 156, 98, false, 0 }, // Rif's transparent column
		{ 60, 95, false, 0x4000 },  { 55, 95, false, 0 },   { 160, 140, false, 0 }, // below the scene
		{ 165, 80, true, 0x2001 },
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.id, actor()->objectAt(Common::Point(c.x, c.y), c.skipProtagonist)) << c.x << "," << c.y;
	// A frame outside the sprite list is neither drawn nor found.
	rif()->_frameNumber = 8;
	EXPECT_EQ(0, actor()->objectAt(Common::Point(158, 98), false));
}

// The pointer test of each frame (the hovered object) sees the actors as that frame drew
// them, whether they moved, left or changed frames since the last one, with or without an
// event in the frame; and a test after the frame sees later changes.
TEST_F(SagaActorDrawTest, EachFramesPointerTestSeesWhatTheFrameDrew) {
	enter(ActorScene(), false);
	Saga::ActorData *f1 = actor()->getActor(0x2001);
	actor()->getActor(0x2002)->_inScene = false;
	pose(rif(), 100, 100);
	pose(f1, 200, 100);
	harness->system.pushMouse(OSystem::kEventMouseMove, 200, 92);
	harness->steps(1);
	const struct {
		const char *what;
		std::function<void()> change;
		bool event;
		uint16 hovered;
	} frames[] = {
		{ "still", [] {}, false, 0x2001 },
		{ "moved away", [&] { f1->_location = at(260, 100); }, false, 0 },
		{ "back", [&] { f1->_location = at(200, 100); }, false, 0x2001 },
		{ "back, with an event", [&] { f1->_location = at(262, 100); }, true, 0 },
		{ "returned, with an event", [&] { f1->_location = at(200, 100); }, true, 0x2001 },
		{ "out of the scene", [&] { f1->_inScene = false; }, false, 0 },
		{ "in again", [&] { f1->_inScene = true; }, false, 0x2001 },
		{ "a frame past the list", [&] { f1->_frameNumber = 8; }, false, 0 },
		{ "a frame of the list", [&] { f1->_frameNumber = 2; }, false, 0x2001 },
	};
	for (const auto &f : frames) {
		f.change();
		if (f.event)
			harness->system.pushMouse(OSystem::kEventMouseMove, 200, 92);
		harness->steps(1);
		EXPECT_EQ(f.hovered, script()->_hoverObject) << f.what;
		EXPECT_EQ(f.hovered != 0, screen(200, 92) == 100 + f1->_frameNumber) << f.what;
	}
	f1->_location = at(40, 100);
	EXPECT_EQ(0, actor()->objectAt(Common::Point(200, 92), true)) << "after the frame";
	EXPECT_EQ(0x2001, actor()->objectAt(Common::Point(40, 92), true)) << "after the frame";
}

// A frame draws the scene again only when what it shows changed: each change below makes
// the next frame draw it, and the frame after that (nothing changed) draws nothing. The
// harness checks each frame that draws nothing against one drawn whole, and the platform's
// screen must show the back buffer.
TEST_F(SagaActorDrawTest, AFrameDrawsTheSceneAgainOnlyWhenWhatItShowsChanged) {
	enter(ActorScene(), false);
	vm()->_readingSpeed = 3;
	vm()->_subtitlesEnabled = true;
	Saga::ActorData *f1 = actor()->getActor(0x2001);
	actor()->getActor(0x2002)->_inScene = false;
	pose(rif(), 100, 100);
	pose(f1, 200, 100);
	Saga::Surface &bb = vm()->_screen->backBuffer();
	char words[] = "words";
	char said[] = "said";
	Saga::TextListEntry text;
	text.display = true;
	text.point = Common::Point(20, 20);
	text.text = words;
	Saga::TextListEntry *entry = nullptr;
	char below[] = "below";
	Saga::TextListEntry low = text;
	low.point = Common::Point(200, 150);
	low.text = below;
	const struct {
		const char *what;
		std::function<void()> change;
		bool drawn;
	} cases[] = {
		{ "an actor moved", [&] { f1->_location = at(210, 100); }, true },
		{ "an actor's frame", [&] { f1->_frameNumber = 3; }, true },
		{ "a text put up", [&] { entry = vm()->_scene->_textList.addEntry(text); }, true },
		{ "its words changed where they lie", [&] { words[1] = 'a'; }, true },
		{ "the text moved", [&] { entry->point.x += 5; }, true },
		{ "the text hidden", [&] { entry->display = false; }, true },
		{ "speech", [&] {
			  const char *strings[] = { said };
			  actor()->speak(1, strings, 1, -1, Saga::kSpeakNoAnimate);
			  actor()->stepSpeech(0);
		  }, true },
		{ "its words changed where they lie", [&] { said[0] = 'p'; }, true },
		{ "written over the scene", [&] { bb.fillRect(Common::Rect(150, 60, 170, 70), 9); }, true },
		{ "written below the scene, away from what it drew", [&] { bb.fillRect(Common::Rect(10, 150, 30, 156), 9); }, false },
		{ "a text below the scene", [&] { vm()->_scene->_textList.addEntry(low); }, true },
		{ "written under that text", [&] { bb.fillRect(Common::Rect(195, 148, 260, 162), 9); }, true },
		{ "the background changed", [&] { vm()->_render->getBackGroundSurface()->fillRect(Common::Rect(0, 0, 8, 8), 5); }, true },
		{ "the actors hidden", [&] { vm()->_render->setFlag(Saga::kRenderNoActors); }, true },
		{ "shown again", [&] { vm()->_render->clearFlag(Saga::kRenderNoActors); }, true },
		{ "an actor's images loaded again", [&] { f1->_spriteList.freeMem(); }, true },
	};
	harness->steps(2);
	auto showsBackBuffer = [&] {
		for (int y = 0; y < bb.h; y++)
			if (memcmp(bb.getBasePtr(0, y), &harness->system.screen[(size_t)y * bb.w], bb.w))
				return false;
		return true;
	};
	for (const auto &c : cases) {
		c.change();
		int skipped = Saga::Render::skippedFrames();
		harness->steps(1);
		EXPECT_EQ(c.drawn, Saga::Render::skippedFrames() == skipped) << c.what;
		EXPECT_TRUE(showsBackBuffer()) << c.what;
		skipped = Saga::Render::skippedFrames();
		harness->steps(1);
		EXPECT_EQ(skipped + 1, Saga::Render::skippedFrames()) << "the frame after: " << c.what;
		EXPECT_TRUE(showsBackBuffer()) << "the frame after: " << c.what;
	}
	EXPECT_EQ(100 + 3, screen(210, 92)) << "the actor as drawn last";
}

const char *const kTwentyTwo = "abcdefghijklmnopqrstuv";

class SagaSpeechTest : public SagaActorSceneTest {
protected:
	void say(const std::vector<const char *> &strings, int flags = 0, uint16 id = 1) {
		actor()->speak(id, const_cast<const char **>(strings.data()), (int)strings.size(), -1, flags);
	}
	const Saga::ActiveSpeech &speech() { return actor()->activeSpeech(); }
	// A module whose entry 0 says string 0 (with the flags) and then counts in common 100.
	ActorScene speakingScene(int flags = 0) {
		ActorScene layout;
		SagaData::ScriptAssembler a(false, SagaData::moduleCodeBase(1));
		a.enter(0).strlit(0).speak(1, 1, flags).var("opIncV", Saga::kAddressCommon, 100).op("opReturnV");
		layout.module.code = SagaData::makeModule({ SagaData::moduleCodeBase(1) }, 4, a.code(), false);
		layout.module.strings = { kTwentyTwo };
		return layout;
	}
	// Speech and threads advanced together, ms at a time, until done or the limit.
	int runUntil(const std::function<bool()> &done, int ms, int limit) {
		int t = 0;
		while (!done() && t < limit) {
			actor()->stepSpeech(ms);
			script()->stepThreads(ms);
			t += ms;
		}
		return t;
	}
};

TEST_F(SagaSpeechTest, BoxesFollowTheSpeaker) {
	enter(ActorScene());
	struct Case {
		int x, left, right;
	} cases[] = { { 300, 210, 310 }, { 20, 10, 130 }, { 160, 10, 310 }, { 100, 10, 190 }, { 250, 190, 310 }, { 75, 10, 140 } };
	for (const Case &c : cases) {
		rif()->_location = at(c.x, 100);
		say({ "hi" });
		EXPECT_EQ(c.left, speech().speechBox.left) << c.x;
		EXPECT_EQ(c.right, speech().speechBox.right) << c.x;
	}
}

TEST_F(SagaSpeechTest, ReadingSpeedTimesAStringWithoutVoice) {
	struct Case {
		int speed, ms;
	} cases[] = { { 0, 1000 }, { 1, 2000 }, { 2, 4000 }, { 3, 0x7FFFFF } };
	for (const Case &c : cases) {
		enter(ActorScene());
		vm()->_readingSpeed = c.speed;
		say({ kTwentyTwo });
		actor()->stepSpeech(0);
		ASSERT_TRUE(speech().playing);
		EXPECT_EQ(c.ms, speech().playingTime) << c.speed;
		EXPECT_EQ(Saga::kActionSpeaking, rif()->_currentAction);
		if (c.speed == 3)
			continue;
		actor()->stepSpeech(c.ms - 1);
		EXPECT_EQ(1, speech().stringsCount) << c.speed;
		actor()->stepSpeech(1);
		EXPECT_EQ(0, speech().stringsCount) << c.speed;
		EXPECT_EQ(Saga::kActionIdle, rif()->_currentAction);
	}
}

TEST_F(SagaSpeechTest, StringsOneAfterAnother) {
	enter(ActorScene());
	vm()->_readingSpeed = 0;
	say({ kTwentyTwo, "abcdefghijk", "abc" });
	std::vector<int> times;
	for (int i = 0; i < 3; i++) {
		actor()->stepSpeech(0);
		times.push_back(speech().playingTime);
		actor()->stepSpeech(speech().playingTime);
		EXPECT_EQ(2 - i, speech().stringsCount);
	}
	EXPECT_EQ(std::vector<int>({ 1000, 500, 136 }), times);
	// No animation: the speaker's action stays.
	rif()->_currentAction = Saga::kActionFrozen;
	say({ "abc" }, Saga::kSpeakNoAnimate);
	actor()->stepSpeech(0);
	EXPECT_EQ(Saga::kActionFrozen, rif()->_currentAction);
	// Stopping ends the current string at the next step.
	say({ kTwentyTwo, "abc" });
	actor()->stepSpeech(0);
	actor()->stopSpeech();
	actor()->stepSpeech(0);
	EXPECT_EQ(1, speech().stringsCount);
}

TEST_F(SagaSpeechTest, SlowStringsShowOneCharacterAtATime) {
	enter(ActorScene());
	say({ "abc" }, Saga::kSpeakSlow);
	std::vector<int> shown;
	std::string err = captured([&] {
		for (int i = 0; i < 3; i++) {
			actor()->stepSpeech(0);
			EXPECT_EQ(750, speech().playingTime) << "the string's length x 250";
			shown.push_back(speech().slowModeCharIndex);
			actor()->stepSpeech(750);
		}
	});
	EXPECT_EQ(std::vector<int>({ 0, 1, 2 }), shown);
	EXPECT_EQ(0, speech().stringsCount);
	EXPECT_NE(std::string::npos, err.find("Slow string encountered!"));
	say({ "" }, Saga::kSpeakSlow);
	EXPECT_EXIT(actor()->stepSpeech(0), ::testing::ExitedWithCode(1), "Wrong string index");
}

TEST_F(SagaSpeechTest, TheTextAboveTheHead) {
	enter(ActorScene());
	rif()->_location = at(160, 100);
	say({ "Hello" });
	actor()->stepSpeech(0);
	const Common::Rect r = speech().drawRect;
	EXPECT_EQ(std::max(10, (100 - 50 - r.height()) / 2), r.top);
	EXPECT_EQ(speech().speechBox.left, r.left);
	EXPECT_EQ(speech().speechBox.width(), r.width());
	// A text taller than 40 rows gets the width of the screen less 100.
	std::string longText;
	for (int i = 0; i < 30; i++)
		longText += "word ";
	rif()->_location = at(100, 100);
	say({ longText.c_str() });
	actor()->stepSpeech(0);
	EXPECT_EQ(220, speech().drawRect.width());
	// Drawn in the speaker's colour with the outline.
	vm()->_subtitlesEnabled = true;
	rif()->_location = at(160, 100);
	say({ "Hello" });
	actor()->stepSpeech(0);
	Saga::Surface &bb = vm()->_screen->backBuffer();
	memset(bb.pixels, 0xEE, (size_t)bb.w * bb.h);
	actor()->drawSpeechText();
	int text = 0, outline = 0, outside = 0;
	for (int y = 0; y < bb.h; y++)
		for (int x = 0; x < bb.w; x++) {
			const int p = *bb.getBasePtr(x, y);
			const bool inside = speech().drawRect.contains(Common::Point(x, y));
			text += inside && p == rif()->_speechColor;
			outline += inside && p == 15;
			// The outline may pass the rectangle by a pixel.
			const Common::Rect &d = speech().drawRect;
			const bool near = x >= d.left - 1 && x <= d.right && y >= d.top - 1 && y <= d.bottom;
			outside += !near && p != 0xEE;
		}
	EXPECT_GT(text, 0);
	EXPECT_GT(outline, 0);
	EXPECT_EQ(0, outside);
	// Subtitles off in a game with voices: nothing.
	vm()->_subtitlesEnabled = false;
	memset(bb.pixels, 0xEE, (size_t)bb.w * bb.h);
	actor()->drawSpeechText();
	EXPECT_EQ(0xEE, *bb.getBasePtr(r.left + r.width() / 2, r.top + r.height() / 2));
}

TEST_F(SagaSpeechTest, SpeakersTogether) {
	enter(ActorScene(), false);
	Saga::ActorData *f1 = actor()->getActor(0x2001);
	rif()->_location = at(100, 100);
	f1->_location = at(250, 40);
	uint16 ids[2] = { 1, 0x2001 };
	vm()->_subtitlesEnabled = true;
	actor()->speakTogether("Yes", ids, 2, 0, -1);
	actor()->stepSpeech(0);
	Saga::Surface &bb = vm()->_screen->backBuffer();
	memset(bb.pixels, 0xEE, (size_t)bb.w * bb.h);
	actor()->drawSpeechText();
	Saga::Font *font = vm()->_font;
	const Saga::FontId id = font->fontForRole(4);
	const int w = font->getStringWidth(id, "Yes", 0, 0), h = font->lineHeight(id);
	// Above each head, clamped into the scene, in each one's colour, without outline.
	struct Spot {
		int x, y, color;
	} spots[] = { { 100 - w / 2, 100 - 58, rif()->_speechColor }, { 250 - w / 2, 10, f1->_speechColor } };
	for (const Spot &s : spots) {
		int found = 0;
		for (int y = s.y; y < s.y + h; y++)
			for (int x = s.x; x < s.x + w; x++)
				found += *bb.getBasePtr(x, y) == s.color;
		EXPECT_GT(found, 0) << s.x << "," << s.y;
	}
}

TEST_F(SagaSpeechTest, WaitersWake333MillisecondsAfterTheLastString) {
	enter(speakingScene());
	vm()->_readingSpeed = 0;
	script()->createThread(0, 0);
	script()->stepThreads(0);
	ASSERT_TRUE(actor()->isSpeaking());
	// The first step shows the string, 1000 ms later it is gone.
	const int spoken = runUntil([&] { return !actor()->isSpeaking(); }, 1, 3000);
	EXPECT_EQ(1 + 1000, spoken);
	EXPECT_EQ(0, common(100));
	// The step that ended the speech counted the first millisecond of the delay.
	const int woken = runUntil([&] { return common(100) != 0; }, 1, 1000);
	EXPECT_EQ(333, 1 + woken);
}

TEST_F(SagaSpeechTest, SkippingEndsSpeechAtOnce) {
	for (bool playing : { false, true }) {
		enter(speakingScene());
		script()->createThread(0, 0);
		script()->stepThreads(0);
		if (playing)
			actor()->stepSpeech(0);
		script()->_skipSpeeches = true;
		actor()->stepSpeech(10);
		EXPECT_FALSE(actor()->isSpeaking()) << playing;
		script()->_skipSpeeches = false;
		script()->stepThreads(10);
		EXPECT_EQ(1, common(100)) << "woken at once";
	}
	// Stopping all speech with aborting allowed skips, and the threads run on.
	enter(speakingScene());
	script()->createThread(0, 0);
	script()->stepThreads(0);
	actor()->stepSpeech(0);
	script()->_abortEnabled = true;
	actor()->stopAllSpeech();
	EXPECT_TRUE(script()->_skipSpeeches);
}

TEST_F(SagaSpeechTest, SpeakingInABox) {
	enter(speakingScene());
	script()->createThread(0, 0);
	script()->stepThreads(0);
	actor()->stepSpeech(0);
	// The box speech wakes the waiting thread and takes the slot.
	const char *strings[1] = { "Boxed" };
	actor()->speakInBox(Common::Rect(40, 20, 200, 60), strings, 1, 7, 0);
	script()->stepThreads(0);
	EXPECT_EQ(1, common(100));
	const Common::Rect box = speech().speechBox;
	EXPECT_EQ(std::vector<int>({ 40, 20, 200, 60 }), std::vector<int>({ box.left, box.top, box.right, box.bottom }));
	EXPECT_EQ(0, speech().actorIds[0]);
	EXPECT_EQ(7, speech().sampleResourceId) << "a CD version keeps the sample";
	actor()->stepSpeech(0);
	const Common::Rect r = speech().drawRect;
	EXPECT_EQ(40, r.left);
	EXPECT_EQ(20 + (40 - r.height()) / 2, r.top) << "centred in the box";
}

} // End of anonymous namespace
