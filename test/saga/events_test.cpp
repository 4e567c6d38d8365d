// The event queue: timing, chains and lateness, continuous and immediate effects, the
// handlers the queue reaches in this engine.
#include "saga/events.h"

#include "saga/gfx.h"
#include "saga/render.h"
#include "saga/scene.h"

#include "saga_fixture.h"

#include <gtest/gtest.h>

using namespace SagaTest;
using Saga::Event;

namespace {

// Events are queued on a real engine's queue, and step() is called with the milliseconds that have
// passed, so no clock is involved. What an event did is read where it shows: in the render flags,
// in the palette sent to the platform, in the pixels of a surface or in the scene's text list.
// Most tests use flag events, since one bit tells whether an event has run. The size of the queue
// tells whether it was also removed.
class SagaEventsTest : public ::testing::Test {
protected:
	// A failed ASSERT here keeps the test body from running, so the tests may use the engine
	// without checking it.
	void SetUp() override {
		game.reset(new SagaData::GameBuilder(basicGame(kRowIteDosCD)));
		folder.reset(new GameFolder(*game));
		harness.reset(new EngineHarness(folder->dir.path()));
		ASSERT_EQ(0, harness->initResult);
	}
	void TearDown() override {
		harness.reset();
		clearSagaSettings();
	}
	Saga::EventQueue *events() { return harness->vm()->_events; }
	uint32 flags() { return harness->vm()->_render->getFlags(); }

	static Event flagEvent(int type, int op, int flag, int time) {
		Event e;
		e.type = type;
		e.code = Saga::kEventGraphics;
		e.op = op;
		e.param = flag;
		e.time = time;
		return e;
	}
	// The event gets a pointer to the fixture's palette and no copy, so a test fills the array
	// before stepping the queue.
	Event fadeEvent(int type, int time, int duration) {
		Event e;
		e.type = type;
		e.code = Saga::kEventPalette;
		e.op = Saga::kEventPalToBlack;
		e.time = time;
		e.duration = duration;
		e.data = palette;
		return e;
	}
	// The platform's palette has four bytes a colour, red first, while the palette of the event
	// has three (768 for 256 colours).
	int sentRed(int i) { return harness->system.palette[i * 4]; }

	byte palette[768];
	std::unique_ptr<SagaData::GameBuilder> game;
	std::unique_ptr<GameFolder> folder;
	std::unique_ptr<EngineHarness> harness;
};

TEST_F(SagaEventsTest, OneShotRunsWhenDue) {
	events()->queue(flagEvent(Saga::kEventOneShot, Saga::kEventSetFlag, Saga::kRenderShowFps, 0));
	events()->queue(flagEvent(Saga::kEventOneShot, Saga::kEventSetFlag, Saga::kRenderTextTest, 50));
	events()->step(0);
	EXPECT_TRUE(flags() & Saga::kRenderShowFps);
	EXPECT_FALSE(flags() & Saga::kRenderTextTest);
	EXPECT_EQ(1, events()->size());
	// 49 of the 50 ms: the event must still wait for the last one.
	events()->step(49);
	EXPECT_FALSE(flags() & Saga::kRenderTextTest);
	events()->step(1);
	EXPECT_TRUE(flags() & Saga::kRenderTextTest);
	EXPECT_EQ(0, events()->size());
	events()->queue(flagEvent(Saga::kEventOneShot, Saga::kEventClearFlag, Saga::kRenderShowFps, 0));
	events()->step(0);
	EXPECT_FALSE(flags() & Saga::kRenderShowFps);
}

TEST_F(SagaEventsTest, ChainsCarryLateness) {
	Event *head = events()->queue(flagEvent(Saga::kEventOneShot, Saga::kEventSetFlag, 0x1000, 0));
	events()->chain(head, flagEvent(Saga::kEventOneShot, Saga::kEventSetFlag, 0x2000, 500));
	events()->step(30);
	ASSERT_EQ(1, events()->size());
	// The head was due at 0 and ran 30 ms late. That lateness is taken off the chained event's
	// 500, leaving 470, so a slow frame does not delay the rest of the chain.
	EXPECT_EQ(470, events()->list().front()->time);
	EXPECT_TRUE(flags() & 0x1000);
	events()->step(469);
	EXPECT_FALSE(flags() & 0x2000);
	events()->step(1);
	EXPECT_TRUE(flags() & 0x2000);
	// chain with no head is a queue.
	EXPECT_NE(nullptr, events()->chain(nullptr, flagEvent(Saga::kEventOneShot, Saga::kEventSetFlag, 0x4000, 0)));
	EXPECT_EQ(1, events()->size());
}

TEST_F(SagaEventsTest, ContinuousFadeRunsFromZeroToOne) {
	memset(palette, 200, sizeof(palette));
	events()->queue(fadeEvent(Saga::kEventContinuous, 0, 1000));
	events()->step(300);
	// The first run shows progress 0 whatever the time.
	EXPECT_EQ(200, sentRed(3));
	events()->step(200);
	// The fade is not linear: half way through, 200 has dropped only to 150, which fits 200 x (1 -
	// 0.5 x 0.5).
	EXPECT_EQ(150, sentRed(3)); // progress 0.5
	events()->step(500);
	EXPECT_EQ(0, sentRed(3));
	EXPECT_EQ(0, events()->size());

	// With no duration the first run is also the last: it shows progress 0 and the event goes. The
	// palette sent before was black, so 200 proves that it ran.
	events()->queue(fadeEvent(Saga::kEventContinuous, 0, 0));
	events()->step(0);
	EXPECT_EQ(200, sentRed(3));
	EXPECT_EQ(0, events()->size());
}

TEST_F(SagaEventsTest, ImmediateEventHoldsTheQueueBehindIt) {
	memset(palette, 100, sizeof(palette));
	events()->queue(fadeEvent(Saga::kEventImmediate, 100, 200));
	// Due at once by its own time; only the immediate event in front holds it back.
	events()->queue(flagEvent(Saga::kEventOneShot, Saga::kEventSetFlag, 0x1000, 0));
	events()->step(50);
	EXPECT_FALSE(flags() & 0x1000);
	// Events behind the immediate one do not age.
	EXPECT_EQ(0, events()->list().back()->time);
	events()->step(50); // begins
	EXPECT_FALSE(flags() & 0x1000);
	// The immediate event ends after its 200 ms, and the same step goes on to the event behind it.
	events()->step(200); // done
	EXPECT_TRUE(flags() & 0x1000);
	EXPECT_EQ(0, events()->size());
}

TEST_F(SagaEventsTest, IntervalAndUnknownEventsAreDropped) {
	// Not due for 1000 ms, so a step of 0 removes it because of its type and not its time.
	Event interval = flagEvent(Saga::kEventInterval, Saga::kEventSetFlag, 0x1000, 1000);
	events()->queue(interval);
	Event unknown = flagEvent(Saga::kEventOneShot, 0, 0, 0);
	unknown.code = 12;
	events()->queue(unknown);
	events()->step(0);
	EXPECT_EQ(0, events()->size());
	EXPECT_FALSE(flags() & 0x1000);
}

TEST_F(SagaEventsTest, ClearKeepsMarkedEvents) {
	Event kept = flagEvent(Saga::kEventOneShot, Saga::kEventSetFlag, 0x1000, 100);
	// The mark is a bit inside the code, so the queue has to leave it out when choosing the
	// handler; the flag set at the end shows that it does.
	kept.code |= Saga::kEventKeep;
	Event *head = events()->queue(flagEvent(Saga::kEventOneShot, Saga::kEventSetFlag, 0x2000, 100));
	// Chained events go with their head, marked or not by themselves.
	events()->chain(head, flagEvent(Saga::kEventOneShot, Saga::kEventSetFlag, 0x2000, 100));
	events()->queue(kept);
	events()->clearList();
	ASSERT_EQ(1, events()->size());
	events()->step(100);
	EXPECT_TRUE(flags() & 0x1000);
	EXPECT_FALSE(flags() & 0x2000);
}

TEST_F(SagaEventsTest, FillRectClipsToTheSurface) {
	Saga::Surface surface;
	surface.create(20, 10, 1);
	Event fill;
	fill.type = Saga::kEventOneShot;
	fill.code = Saga::kEventGraphics;
	fill.op = Saga::kEventFillRect;
	fill.data = &surface;
	fill.param = 6;
	fill.param2 = 8;  // top
	// Bottom and right lie outside the 20 x 10 surface, so only rows 8 and 9 and columns 15 to 19
	// may be filled. The checks take the two opposite corners, then the pixel above and the pixel
	// to the left.
	fill.param3 = 30; // bottom
	fill.param4 = 15; // left
	fill.param5 = 40; // right
	events()->queue(fill);
	events()->step(0);
	const byte *px = (const byte *)surface.pixels;
	EXPECT_EQ(6, px[9 * 20 + 19]);
	EXPECT_EQ(6, px[8 * 20 + 15]);
	EXPECT_EQ(0, px[7 * 20 + 15]);
	EXPECT_EQ(0, px[8 * 20 + 14]);
}

TEST_F(SagaEventsTest, TextEntriesShowAndGo) {
	Saga::TextListEntry entry;
	entry.text = "hello";
	// The events must point to the entry in the list, not to the local one, which the scene never
	// shows.
	Saga::TextListEntry *stored = harness->vm()->_scene->_textList.addEntry(entry);
	Event show;
	show.type = Saga::kEventOneShot;
	show.code = Saga::kEventText;
	show.op = Saga::kEventDisplay;
	show.data = stored;
	events()->queue(show);
	Event remove = show;
	remove.op = Saga::kEventRemove;
	remove.time = 10;
	events()->queue(remove);
	events()->step(0);
	EXPECT_TRUE(stored->display);
	events()->step(10);
	// The entry is gone from the list now, so stored must not be read after this step.
	EXPECT_EQ(0, harness->vm()->_scene->_textList.size());
}

TEST_F(SagaEventsTest, ManyEventsWarnButStay) {
	// Two more than the limit of 1000, each due at 10: the step of 1 runs none of them, so a
	// smaller size could only mean lost events.
	for (int i = 0; i < 1002; i++)
		events()->queue(flagEvent(Saga::kEventOneShot, Saga::kEventSetFlag, 0x1000, 10));
	testing::internal::CaptureStderr();
	events()->step(1);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(std::string::npos, err.find("WARNING: Event list exceeds 1000!"));
	EXPECT_EQ(1002, events()->size());
}

} // End of anonymous namespace
