// Animations: the frame stream in both forms, playback by frame events, loops, counts and
// links, ending the scene, and the IHNM cutaways.
#include "saga/interface.h"
#include "saga/animation.h"

#include "saga/events.h"
#include "saga/gfx.h"
#include "saga/render.h"
#include "saga/rscfile.h"
#include "saga/scene.h"

#include "saga_fixture.h"

#include <gtest/gtest.h>

using namespace SagaTest;
using SagaData::FrameStream;

namespace {

// Holds one animation and a pixel buffer filled with 0xEE. The tests here paint no 0xEE in the
// small hand-built frames, so that value marks a pixel the decoder left alone and tells it apart
// from one written with 0.
struct Clip {
	Clip(int w, int h, const std::vector<std::string> &frames, bool longForm = false, int loopByte = 0) {
		data = SagaData::makeAnimation(w, h, frames, loopByte, false);
		anim.load((const byte *)data.data(), data.size(), false, longForm);
		pixels.assign((size_t)w * h, 0xEE);
	}
	// The longForm given here must match the one given to the constructor, because the clip is
	// indexed there and decoded here by separate calls.
	void decode(int frame, bool longForm = false) {
		Saga::decodeFrame(&anim, anim.frameOffsets[frame], pixels.data(), pixels.size(), longForm);
	}
	int at(int x, int y) const { return pixels[(size_t)y * anim.screenWidth + x]; }
	std::string data;
	Saga::AnimClip anim;
	std::vector<uint8_t> pixels;
};

TEST(SagaAnimFrames, MarkersOfBothForms) {
	for (bool longForm : { false, true }) {
		FrameStream f(longForm);
		// On the 20 by 5 screen the literal covers x 2 to 4 of row 1 and the fill x 5 and 6. After
		// the row end the long literal takes x 3 and 4 of row 3, reposition(3) moves from 5 to 8,
		// the one-pixel fill ends at 9, skip(2) leads to 11, and the long fill covers 11 to 13.
		f.start(2, 1).literal({ 5, 0, 7 }).fill(2, 0).noop().rowEnd(1, 2).longLiteral({ 8, 9 }).reposition(3).fill(1, 4)
		    .skip(2).longFill(3, 6).end();
		Clip c(20, 5, { f.str() }, longForm);
		c.decode(0, longForm);
		EXPECT_EQ(5, c.at(2, 1));
		EXPECT_EQ(0xEE, c.at(3, 1)) << "a literal 0 leaves the pixel";
		EXPECT_EQ(7, c.at(4, 1));
		EXPECT_EQ(0, c.at(5, 1)) << "a fill writes 0";
		EXPECT_EQ(0, c.at(6, 1));
		// The row end counts from the frame start: (2 + 1, 1 + 2).
		EXPECT_EQ(8, c.at(3, 3));
		EXPECT_EQ(9, c.at(4, 3));
		EXPECT_EQ(4, c.at(8, 3));
		EXPECT_EQ(0xEE, c.at(9, 3));
		EXPECT_EQ(6, c.at(11, 3));
		EXPECT_EQ(6, c.at(13, 3));
	}
}

// The rectangle a frame reports must hold every pixel it wrote (the screen shows only what
// changed): runs within a row, a run over a row's end, and a fill of 0.
TEST(SagaAnimFrames, TheWrittenRectangleHoldsEveryWrite) {
	// Right and bottom are exclusive. In the first case the runs cover x 2 to 4 in row 1 and 3 to
	// 5 in row 3, hence (2, 1, 6, 4). In the second, four pixels from (18, 2) spill into x 0 and 1
	// of row 3, so the rectangle widens to the whole row, 0 to 20.
	struct Case {
		const char *what;
		std::string frame;
		Common::Rect want;
	} cases[] = {
		{ "runs in rows", FrameStream(false).start(2, 1).literal({ 5, 0, 7 }).rowEnd(1, 2).fill(3, 4).end().str(),
		  Common::Rect(2, 1, 6, 4) },
		{ "a run past the row's end", FrameStream(false).start(18, 2).fill(4, 9).end().str(), Common::Rect(0, 2, 20, 4) },
		{ "a fill of 0", FrameStream(false).start(7, 4).fill(2, 0).end().str(), Common::Rect(7, 4, 9, 5) },
		{ "no run", FrameStream(false).start(7, 4).end().str(), Common::Rect() },
	};
	for (const Case &c : cases) {
		Clip clip(20, 5, { c.frame });
		clip.pixels.assign(clip.pixels.size(), 0xEE);
		// Starts out non-empty so that the "no run" case proves decodeFrame resets the rectangle
		// instead of leaving or extending what the caller passed.
		Common::Rect written(1, 1, 2, 2);
		Saga::decodeFrame(&clip.anim, clip.anim.frameOffsets[0], clip.pixels.data(), clip.pixels.size(), false, &written);
		EXPECT_EQ(c.want.left, written.left) << c.what;
		EXPECT_EQ(c.want.top, written.top) << c.what;
		EXPECT_EQ(c.want.right, written.right) << c.what;
		EXPECT_EQ(c.want.bottom, written.bottom) << c.what;
		// Checks the rectangle against the buffer itself, independently of the expected numbers: a
		// pixel that no longer holds 0xEE must lie inside it.
		for (int y = 0; y < 5; y++)
			for (int x = 0; x < 20; x++)
				if (clip.at(x, y) != 0xEE) {
					EXPECT_TRUE(written.contains(x, y)) << c.what << ": " << x << "," << y;
				}
	}
}

// Guards the upper bound of the write check: the last pixel, offset 63999 of 320 by 200, must
// still be accepted, in the short form and at 640 by 480 in the long form.
TEST(SagaAnimFrames, AFullScreenFrameMayWriteTheLastPixel) {
	const std::vector<uint8_t> pixels = SagaData::patternPixels(320, 200, 7);
	Clip c(320, 200, { SagaData::fullFrame(pixels, 320, 200, false) });
	c.decode(0);
	EXPECT_EQ(pixels, c.pixels);
	const std::vector<uint8_t> big = SagaData::patternPixels(640, 480, 8);
	Clip d(640, 480, { SagaData::fullFrame(big, 640, 480, true) }, true);
	d.decode(0, true);
	EXPECT_EQ(big, d.pixels);
}

// Errors here exit the process with code 1, so they run as death tests in a child process and are
// told apart by the text on stderr. In the first case the screen has 40 pixels and the fill starts
// at offset 3 * 10 + 8 = 38, so its third pixel would land on 40, one past the last.
TEST(SagaAnimFrames, BadStreamsEndTheProgram) {
	struct Case {
		const char *what;
		std::string frame;
		const char *message;
	} cases[] = {
		{ "past the end", FrameStream(false).start(8, 3).fill(3, 1).end().str(), "VALIDATE_WRITE_POINTER" },
		{ "before the start", FrameStream(false).start(0, 0).reposition(-1).end().str(), "VALIDATE_WRITE_POINTER" },
		{ "write before any position", FrameStream(false).fill(2, 1).end().str(), "VALIDATE_WRITE_POINTER" },
		{ "skip before any position", FrameStream(false).skip(2).end().str(), "VALIDATE_WRITE_POINTER" },
		{ "unknown marker", FrameStream(false).start(0, 0).raw("\x05").end().str(), "unknown RLE marker 5" },
	};
	for (const Case &c : cases)
		EXPECT_EXIT(
		    {
			    Clip clip(10, 4, { c.frame });
			    clip.decode(0);
		    },
		    ::testing::ExitedWithCode(1), c.message)
		    << c.what;
	// Streams that the index walk refuses.
	EXPECT_EXIT(Clip(10, 4, { FrameStream(false).start(0, 0).fill(2, 1).str() }), ::testing::ExitedWithCode(1),
	            "Encountered unknown RLE marker");
	EXPECT_EXIT(Clip(10, 4, { FrameStream(false).start(0, 0).raw("\x10\x00\x09\x01").str() }),
	            ::testing::ExitedWithCode(1), "Encountered unknown RLE marker");
	EXPECT_EXIT(Clip(10, 4, { "\x02\x3F" }), ::testing::ExitedWithCode(1), "Encountered unknown RLE marker 2");
	// Clip builds its data through makeAnimation, so data shorter than a header has to be handed
	// to load directly.
	EXPECT_EXIT(
	    {
		    Saga::AnimClip a;
		    a.load((const byte *)"\x01\x02\x03", 3, false, false);
	    },
	    ::testing::ExitedWithCode(1), "header needs 12");
}

// Frame f paints pixel (f, 0) with 10 + f.
std::vector<std::string> countingFrames(int count, bool longForm = false) {
	// A pixel of its own for frame f lets a test read bg(f, 0) to learn whether that frame has
	// been drawn. The count must not exceed the screen width, or the mark falls into the next row.
	std::vector<std::string> frames;
	for (int f = 0; f < count; f++)
		frames.push_back(FrameStream(longForm).start(f, 0).fill(1, 10 + f).end().str());
	return frames;
}

class SagaAnimTest : public EngineTest {
protected:
	// Resources from extra() must be in the builder before the engine starts on it, and the screen
	// size can be read only afterwards. Since load() builds its clips with w and h, call start()
	// first.
	void start(int row) {
		SagaData::GameBuilder g = basicGame(row);
		extra(g);
		EngineTest::start(g);
		w = vm()->getDisplayInfo().logicalWidth;
		h = vm()->getDisplayInfo().logicalHeight;
	}
	virtual void extra(SagaData::GameBuilder &) {}
	Saga::Anim *anim() { return vm()->_anim; }
	void load(int id, int frames, int loopByte = 0) {
		const std::string data = SagaData::makeAnimation(w, h, countingFrames(frames, vm()->isIHNM()), loopByte, false);
		anim()->load((uint16)id, (const byte *)data.data(), data.size());
	}
	// Reads the background surface, where clips are decoded, so no screen redraw is needed before
	// checking a frame.
	int bg(int x, int y) { return *vm()->_render->getBackGroundSurface()->getBasePtr(x, y); }

	int w = 0, h = 0;
};

TEST_F(SagaAnimTest, OneFramePlaysOnceAndPauses) {
	start(kRowIteDosCD);
	load(0, 1);
	// A clip plays one frame less than it has until its count is set.
	anim()->play(0, 0, true);
	// With one frame the default count is 0, so the clip is done before it draws anything.
	EXPECT_EQ(0, bg(0, 0));
	EXPECT_EQ(Saga::kAnimPause, anim()->animation(0)->state);
	anim()->setRepeatCount(0, 1);
	anim()->play(0, 0, true);
	EXPECT_EQ(10, bg(0, 0));
	EXPECT_EQ(Saga::kAnimPause, anim()->animation(0)->state);
	// The clip was built with loop byte 0 and has no frame to go back to, which shows as -1; the
	// byte 1 used in the next test gives frame 0.
	EXPECT_EQ(-1, anim()->currentFrame(0));
	vm()->_events->step(1000);
	EXPECT_EQ(0, vm()->_events->size());
}

// With a count of 3 and a delay of 50, play draws frame 0 at once, the events at 50 and 100 draw
// frames 1 and 2, and the one at 150 finds the count used up. Clip 0 then rewinds and pauses while
// clip 1 starts within the same step.
TEST_F(SagaAnimTest, CountsLoopsAndLinks) {
	start(kRowIteDosCD);
	load(0, 5, 1); // loops to frame 0
	load(1, 2);
	anim()->setRepeatCount(0, 3);
	anim()->setFrameDelay(0, 50);
	anim()->setLink(0, 1);
	EXPECT_EQ(50, anim()->getFrameTime(1)) << "the link takes the delay";
	anim()->play(0, 0, true);
	EXPECT_EQ(10, bg(0, 0));
	vm()->_events->step(50);
	EXPECT_EQ(11, bg(1, 0));
	vm()->_events->step(50);
	EXPECT_EQ(12, bg(2, 0));
	EXPECT_NE(13, bg(3, 0));
	// The count is done: the next event hands over to clip 1 at once.
	vm()->_events->step(50);
	EXPECT_EQ(Saga::kAnimPause, anim()->animation(0)->state);
	EXPECT_EQ(0, anim()->currentFrame(0));
	EXPECT_EQ(0, anim()->animation(0)->completed);
	EXPECT_EQ(Saga::kAnimPlaying, anim()->animation(1)->state);
	EXPECT_EQ(10, bg(0, 0));
	// The current frame is the next one to draw, so 1 means that clip 1 has already shown its
	// frame 0.
	EXPECT_EQ(1, anim()->currentFrame(1));
}

TEST_F(SagaAnimTest, EndlessCountAndEndingTheScene) {
	start(kRowIteDosCD);
	load(0, 2, 1);
	anim()->setRepeatCount(0, -1);
	anim()->animation(0);
	// Starts the counter just below its limit to avoid tens of thousands of plays. With an endless
	// count it must stay at 65535 and not wrap to 0.
	const_cast<Saga::AnimClip *>(anim()->animation(0))->completed = 65534;
	anim()->play(0, 0, true);
	anim()->play(0, 0, false);
	EXPECT_EQ(65535, anim()->animation(0)->completed);
	anim()->play(0, 0, false);
	EXPECT_EQ(65535, anim()->animation(0)->completed);
	EXPECT_EQ(Saga::kAnimPlaying, anim()->animation(0)->state);

	load(2, 1);
	anim()->addFlags(2, Saga::kAnimEndsScene);
	// A one-frame clip has a default count of 0, so it is finished on its first play and reaches
	// the scene-ending branch without drawing.
	anim()->play(2, 0, true);
	anim()->play(2, -5, true); // done: the scene ends a frame later
	bool sceneEvent = false;
	// Other events may be queued too, so the whole list is searched. The expected time shows that
	// the negative start time is carried over: -5 plus a frame time of 140 gives 135.
	for (const Saga::Event *e : vm()->_events->list())
		sceneEvent |= (e->code & Saga::kEventMask) == Saga::kEventScene && e->op == Saga::kEventEnd && e->time == 135;
	EXPECT_TRUE(sceneEvent);
	anim()->removeFlags(2, Saga::kAnimEndsScene);
	EXPECT_EQ(0, anim()->animation(2)->flags);
}

TEST_F(SagaAnimTest, RingOfEmptyClipsIsBounded) {
	start(kRowIteDosCD);
	load(0, 1);
	load(1, 1);
	// A count of 0 makes both clips finish without drawing, so they hand over to each other with
	// no time passing. Without a bound, step(0) would not return.
	anim()->setRepeatCount(0, 0);
	anim()->setRepeatCount(1, 0);
	anim()->setLink(0, 1);
	anim()->setLink(1, 0);
	anim()->play(0, 0, true);
	// Handed back and forth within one step until the bound, then a frame's time.
	vm()->_events->step(0);
	// Must be an ASSERT, since front() on an empty list is undefined.
	ASSERT_EQ(1, vm()->_events->size());
	EXPECT_GT(vm()->_events->list().front()->time, 0);
}

TEST_F(SagaAnimTest, SlotsAndIds) {
	start(kRowIteDosCD);
	EXPECT_EXIT(anim()->play(3, 0, true), ::testing::ExitedWithCode(1), "validateAnimationId: animId=3 unassigned");
	// 12 is the first id out of range; the slots end at 11.
	EXPECT_EXIT(anim()->pause(12), ::testing::ExitedWithCode(1), "validateAnimationId: animId out of range");
	EXPECT_EXIT(load(12, 1), ::testing::ExitedWithCode(1), "Anim::load could not find unused animation slot");
	load(10, 2);
	anim()->play(10, 0, true); // id 10 plays without a cutaway
	EXPECT_EQ(10, bg(0, 0));
	load(11, 2);
	anim()->play(11, 0, true); // 11 only with one
	EXPECT_EQ(Saga::kAnimPause, anim()->animation(11)->state);
	// The slot of id 10 outlives a reset.
	anim()->reset();
	EXPECT_FALSE(anim()->hasAnimation(0));
	EXPECT_TRUE(anim()->hasAnimation(10));
}

class SagaCutawayTest : public SagaAnimTest {
protected:
	void extra(SagaData::GameBuilder &g) override {
		g.put(SagaData::kResource, 700, SagaData::makeImage(640, 480, SagaData::patternPixels(640, 480, 12),
		                                                    SagaData::rampPalette(12), false, true));
		g.put(SagaData::kResource, 701, SagaData::makeAnimation(640, 480, countingFrames(4, true), 0, false));
		// A row holds the picture, the animation, the number of cycles and the frame rate. The
		// second row's rate of 0 is there to provoke the warning checked below.
		g.put(SagaData::kResource, 702, SagaData::makeCutawayTable({ { 700, 701, 2, 10 }, { 700, 701, 1, 0 } }));
	}
};

TEST_F(SagaCutawayTest, PlaysAndReturns) {
	start(kRowIhnm);
	byte *table;
	size_t size;
	vm()->_resource->loadResource(vm()->_resource->findContext(Saga::kFileResource), 702, table, size);
	anim()->loadCutawayList(table, size);
	// The table is freed before the first cutaway is read, so the list must not point into this
	// buffer.
	free(table);
	ASSERT_EQ(2, anim()->cutawayCount());
	EXPECT_EQ(701, anim()->cutaway(0).animResourceId);
	// The mode set here is the one that returnFromCutaway is expected to restore.
	vm()->_interface->setMode(Saga::kModeMain);
	load(3, 3);
	anim()->play(3, 0, true);

	anim()->playCutaway(0, false);
	EXPECT_TRUE(anim()->isCutawayActive());
	EXPECT_EQ(Saga::kModeCutaway, vm()->_interface->getMode());
	EXPECT_FALSE(harness->system.mouseVisible);
	ASSERT_TRUE(anim()->hasAnimation(11)) << "the last free slot";
	EXPECT_EQ(2, anim()->animation(11)->cycles);
	// The table's rate of 10 frames a second becomes 1000 / 10 = 100 milliseconds a frame.
	EXPECT_EQ(100, anim()->getFrameTime(11));
	// The picture (upside down in the file) fills the background, the first frame on it.
	EXPECT_EQ(SagaData::patternPixels(640, 480, 12)[5 * 640 + 100], bg(100, 5));
	EXPECT_EQ(10, bg(0, 0));
	// The picture's palette has 3 bytes a colour and the system's has 4, so colour 10 starts at 30
	// in one and at 40 in the other.
	EXPECT_EQ(SagaData::rampPalette(12)[30], harness->system.palette[10 * 4]);
	// Scene clips wait while the cutaway plays.
	anim()->play(3, 0, true);
	EXPECT_EQ(1, anim()->currentFrame(3));

	// Both calls warn on stderr and let the program go on, unlike the errors above that exit.
	testing::internal::CaptureStderr();
	anim()->playCutaway(1, false);
	anim()->playCutaway(5, false);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(std::string::npos, err.find("frame rate of 0"));
	EXPECT_NE(std::string::npos, err.find("cutaway 5 not in the table"));

	anim()->returnFromCutaway();
	EXPECT_FALSE(anim()->isCutawayActive());
	EXPECT_FALSE(anim()->hasAnimation(11));
	EXPECT_EQ(Saga::kModeMain, vm()->_interface->getMode());
	EXPECT_TRUE(harness->system.mouseVisible);
	// The clip stood at frame 1 throughout the cutaway; returning plays it on by one frame without
	// another call to play.
	EXPECT_EQ(2, anim()->currentFrame(3)) << "the scene clip goes on";
}

} // End of anonymous namespace
