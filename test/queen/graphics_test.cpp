// Bobs: movement, animation, depth order, scaling, clipping, texts; and the frame banks.
#include "queen/graphics.h"

#include "queen/bankman.h"
#include "queen/display.h"
#include "queen/logic.h"
#include "queen/sound.h"

#include "queen_fixture.h"
#include "support/play_digest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace QueenTest;
using Queen::BobSlot;

namespace {

std::string patternBank();

class QueenBobs : public ::testing::Test {
protected:
	void SetUp() override {
		std::map<std::string, std::string> e = smallWorldEntries(smallWorld(), "CEM10");
		std::vector<Frame> frames = {
			{ 40, 40, 20, 39, 30 }, { 4, 2, 0, 0, 31 }, { 3, 3, 0, 0, 32 }, { 10, 10, 0, 0, 33 },
		};
		e["TEST.BBK"] = makeBbk(frames);
		std::vector<Frame> many(109, Frame{ 1, 1, 0, 0, 1 });
		e["MANY.BBK"] = makeBbk(many);
		many.push_back(Frame{ 1, 1, 0, 0, 1 });
		e["TOOMANY.BBK"] = makeBbk(many);
		std::string cut = makeBbk(frames);
		cut.resize(cut.size() - 5);
		e["CUT.BBK"] = cut;
		e["PATTERN.BBK"] = patternBank();
		folder.reset(new GameFolder(e));
		harness.reset(new EngineHarness(folder->dir.path()));
	}
	void TearDown() override {
		harness.reset();
		folder.reset();
	}
	Queen::Graphics *g() { return harness->engine->graphics(); }
	Queen::BankManager *bm() { return harness->engine->bankMan(); }
	Queen::Display *d() { return harness->engine->display(); }

	std::unique_ptr<GameFolder> folder;
	std::unique_ptr<EngineHarness> harness;
};

// Frames with transparent margins, holes and solid runs of every length.
std::string patternBank() {
	auto pixel = [](int w, int x, int y) -> uint8_t {
		const int left = (y * 7) % 13, right = w - (y * 5) % 11;
		if (x < left || x >= right)
			return 0;
		if (y % 4 == 1 && (x * 3 + y) % 17 == 0)
			return 0; // holes
		return (uint8_t)(100 + (x * 5 + y * 3) % 90);
	};
	const int sizes[][2] = { { 61, 23 }, { 9, 5 }, { 130, 12 }, { 33, 40 } };
	std::string bank;
	putLE16(bank, 4);
	for (const auto &s : sizes) {
		putLE16(bank, s[0]);
		putLE16(bank, s[1]);
		putLE16(bank, s[0] / 2);
		putLE16(bank, s[1] - 1);
		for (int y = 0; y < s[1]; ++y)
			for (int x = 0; x < s[0]; ++x)
				bank += (char)pixel(s[0], x, y);
	}
	return bank;
}

BobSlot freshBob() {
	BobSlot b = BobSlot();
	b.clear();
	return b;
}

} // End of anonymous namespace

TEST(QueenBobSlot, MovesAlongALine) {
	BobSlot b = freshBob();
	b.x = 0;
	b.y = 0;
	b.move(10, 4, 1);
	EXPECT_TRUE(b.moving);
	EXPECT_TRUE(b.xmajor);
	EXPECT_EQ(1, b.x); // one step is taken at once
	int steps = 1;
	while (b.moving && steps < 100) {
		b.moveOneStep();
		++steps;
	}
	EXPECT_EQ(10, b.x);
	EXPECT_EQ(4, b.y);
	EXPECT_EQ(11, steps); // ten steps and the arrival

	b.move(10, -20, 0); // speed at least 1, y major
	EXPECT_EQ(1, b.speed);
	EXPECT_FALSE(b.xmajor);
	EXPECT_EQ(-1, b.ydir);
	while (b.moving)
		b.moveOneStep();
	EXPECT_EQ(-20, b.y);
}

TEST(QueenBobSlot, NormalAnimationWrapsOrRebounds) {
	BobSlot b = freshBob();
	b.animNormal(5, 7, 1, false, false);
	uint16 seen[6];
	for (int i = 0; i < 6; ++i) {
		b.animOneStep();
		seen[i] = b.frameNum;
	}
	const uint16 wrap[] = { 6, 7, 5, 6, 7, 5 };
	EXPECT_EQ(0, memcmp(seen, wrap, sizeof(wrap)));

	b.animNormal(5, 7, 2, true, true);
	EXPECT_TRUE(b.xflip);
	for (int i = 0; i < 6; ++i) {
		b.animOneStep();
		b.animOneStep(); // speed 2: a frame every second step
		seen[i] = b.frameNum;
	}
	const uint16 rebound[] = { 6, 7, 6, 5, 6, 7 };
	EXPECT_EQ(0, memcmp(seen, rebound, sizeof(rebound)));
}

TEST(QueenBobSlot, StringAnimationLoops) {
	const Queen::AnimFrame anim[] = { { 10, 4 }, { 11, 8 }, { 0, 0 } };
	BobSlot b = freshBob();
	b.animString(anim);
	EXPECT_EQ(10, b.frameNum);
	EXPECT_EQ(1, b.anim.speed); // speed / 4
	b.animOneStep();
	EXPECT_EQ(11, b.frameNum);
	b.animOneStep();
	EXPECT_EQ(11, b.frameNum);
	b.animOneStep();
	EXPECT_EQ(10, b.frameNum);
}

TEST(QueenBobSlot, WalkSpeedFollowsScale) {
	BobSlot b = freshBob();
	b.xmajor = true;
	b.scale = 50;
	b.scaleWalkSpeed(6);
	EXPECT_EQ(3, b.speed);
	b.xmajor = false;
	b.scaleWalkSpeed(6);
	EXPECT_EQ(1, b.speed);
	b.scale = 10;
	b.scaleWalkSpeed(6);
	EXPECT_EQ(1, b.speed);
}

TEST_F(QueenBobs, DepthOrderBySlotOnEqualY) {
	g()->clearBobs();
	bm()->load("TEST.BBK", 15);
	bm()->unpack(2, 50, 15);
	g()->bob(30)->curPos(10, 60);
	g()->bob(30)->frameNum = 50;
	g()->bob(10)->curPos(10, 60);
	g()->bob(10)->frameNum = 50;
	g()->bob(20)->curPos(10, 40);
	g()->bob(20)->frameNum = 50;
	g()->sortBobs();
	ASSERT_EQ(3, g()->sortedBobsCount());
	EXPECT_EQ(g()->bob(20), g()->sortedBob(0));
	EXPECT_EQ(g()->bob(10), g()->sortedBob(1));
	EXPECT_EQ(g()->bob(30), g()->sortedBob(2));
}

TEST_F(QueenBobs, FramesAboveFiveHundredPlayTheRoomSound) {
	g()->clearBobs();
	harness->engine->logic()->currentRoom(2); // its sound effect is 7
	const Queen::AnimFrame anim[] = { { 1, 4 }, { 503, 4 }, { 0, 0 } };
	BobSlot *b = g()->bob(5);
	b->animString(anim);
	g()->sortBobs();
	EXPECT_EQ(3, b->frameNum);
}

TEST_F(QueenBobs, ScaledFramesShrink) {
	bm()->load("TEST.BBK", 15);
	bm()->unpack(1, 50, 15);
	const Queen::BobFrame *bf = bm()->fetchFrame(50);
	g()->shrinkFrame(bf, 50);
	EXPECT_EQ(20, g()->shrinkBuffer().width);
	EXPECT_EQ(20, g()->shrinkBuffer().height);
	EXPECT_EQ(30, g()->shrinkBuffer().data[0]);
	g()->shrinkFrame(bf, 1); // (40 + 50) / 100 = 0: nothing drawn
	EXPECT_EQ(0, g()->shrinkBuffer().width);

	// a scaled bob draws its shrunk frame
	memset(d()->screen(), 0, 320 * 200);
	BobSlot b = freshBob();
	b.scale = 50;
	b.frameNum = 50;
	g()->drawBob(&b, bf, &Queen::Graphics::_gameScreenBox, 100, 50);
	EXPECT_EQ(30, d()->screen()[50 * 320 + 100]);
	EXPECT_EQ(30, d()->screen()[69 * 320 + 119]);
	EXPECT_EQ(0, d()->screen()[70 * 320 + 100]);
	EXPECT_EQ(0, d()->screen()[50 * 320 + 120]);
	b.scale = 1;
	memset(d()->screen(), 0, 320 * 200);
	g()->drawBob(&b, bf, &Queen::Graphics::_gameScreenBox, 100, 50);
	EXPECT_EQ(0, d()->screen()[50 * 320 + 100]);
}

TEST_F(QueenBobs, ClippingToTheBoxAndMirroring) {
	bm()->load("TEST.BBK", 15);
	bm()->unpack(1, 50, 15);
	const Queen::BobFrame *bf = bm()->fetchFrame(50);
	memset(d()->screen(), 0, 320 * 200);
	BobSlot b = freshBob();
	b.frameNum = 50;
	// half outside on the left and at the room's bottom
	g()->drawBob(&b, bf, &Queen::Graphics::_gameScreenBox, -20, 130);
	EXPECT_EQ(30, d()->screen()[130 * 320 + 0]);
	EXPECT_EQ(30, d()->screen()[149 * 320 + 19]);
	EXPECT_EQ(0, d()->screen()[130 * 320 + 20]);
	EXPECT_EQ(0, d()->screen()[150 * 320 + 0]);
	// a bob's own box, even one reaching outside the screen, limits it
	b.box = Queen::Box(-50, -50, 400, 300);
	memset(d()->screen(), 0, 320 * 200);
	g()->drawBob(&b, bf, &Queen::Graphics::_gameScreenBox, 300, 190);
	EXPECT_EQ(30, d()->screen()[199 * 320 + 319]);

	// mirrored and clipped on the right: the visible part is the mirrored left edge
	b = freshBob();
	Queen::BobFrame f;
	const uint8 px[4] = { 1, 2, 3, 4 };
	f.width = 4;
	f.height = 1;
	f.xhotspot = f.yhotspot = 0;
	f.data = const_cast<uint8 *>(px);
	b.xflip = true;
	memset(d()->screen(), 0, 320 * 200);
	g()->drawBob(&b, &f, &Queen::Graphics::_gameScreenBox, 318, 0);
	EXPECT_EQ(4, d()->screen()[318]);
	EXPECT_EQ(3, d()->screen()[319]);
}

TEST_F(QueenBobs, BobTextAboveABobNearTheTop) {
	bm()->load("TEST.BBK", 15);
	bm()->unpack(1, 50, 15);
	BobSlot *b = g()->bob(1);
	b->curPos(40, 30);
	b->frameNum = 50;
	g()->setBobText(b, "Hello there", 0, 0, 10, 0);
	// the text would go above line 0: it moves to line 0 beside the bob
	int line = -1;
	for (int y = 0; y < 200 && line < 0; ++y)
		if (d()->lineText(y)[0])
			line = y;
	ASSERT_EQ(1, line); // line 0 is stored on line 1
	EXPECT_STREQ("Hello there.", d()->lineText(1));
	EXPECT_EQ(40 + 20, d()->lineX(1)); // on the right half of a bob on the left half

	d()->clearTexts(0, 199);
	b->curPos(250, 30);
	g()->setBobText(b, "Hello there", 0, 0, 10, 0);
	EXPECT_EQ(250 - (d()->textWidth("Hello there.") + 20), d()->lineX(1));
}

TEST_F(QueenBobs, BobTextCutsLines) {
	// a line ends at the first blank after the twentieth character
	g()->setBobText(g()->bob(1), "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa bb cc", 0, 100, 10, 1);
	EXPECT_STREQ("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa ", d()->lineText(100));
	EXPECT_STREQ("bb cc.", d()->lineText(109));
	d()->clearTexts(0, 199);
	g()->setBobText(g()->bob(1), "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 0, 100, 10, 2);
	EXPECT_STREQ("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.", d()->lineText(100));
	EXPECT_STREQ("", d()->lineText(109));
	// mode 2 centres the text
	EXPECT_EQ(160 - d()->textWidth("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.") / 2, d()->lineX(100));
}

TEST_F(QueenBobs, PersonAnimationFrames) {
	// frames 5, 503 and 5: one frame unpacked; 503 maps to that slot plus 500
	Queen::ActorData ad;
	ad.bobNum = 2;
	ad.bankNum = 15;
	bm()->load("TEST.BBK", 15);
	const uint16 last = g()->setupPersonAnim(&ad, "003,004,503,008,003,004,000,000", 60);
	EXPECT_EQ(61, last);
	EXPECT_EQ(61, g()->personFrames(2));
	BobSlot *b = g()->bob(2);
	ASSERT_TRUE(b->animating);
	EXPECT_EQ(61, b->anim.string.buffer[0].frame);
	EXPECT_EQ(561, b->anim.string.buffer[1].frame);
	EXPECT_EQ(61, b->anim.string.buffer[2].frame);
	EXPECT_EQ(0, b->anim.string.buffer[3].frame);
	EXPECT_EQ(2, g()->countAnimFrames("003,004,501,008,000,000"));
}

TEST_F(QueenBobs, PanelPictures) {
	harness->engine->logic()->start();
	// slots 1, 3 and 4 come from the control bank; the arrows sit 200 lines lower
	EXPECT_EQ(200 + 7, bm()->fetchFrame(3)->yhotspot);
	EXPECT_EQ(0, bm()->bankFrameCount(17));
	g()->drawInventoryItem(0, 182, 14);
	EXPECT_EQ(226, d()->panel()[14 * 320 + 182]);
	bm()->unpack(1, 8, 14);
	g()->drawInventoryItem(8, 182, 14);
	EXPECT_EQ(210, d()->panel()[14 * 320 + 182]);
	g()->setupPanelArrows();
	EXPECT_EQ(311, g()->bob(62)->x);
	EXPECT_EQ(375, g()->bob(63)->y);
	// the cursor is frame 1
	EXPECT_EQ(8u, harness->system.cursorW);
}

TEST_F(QueenBobs, BankManager) {
	bm()->load("TEST.BBK", 3);
	EXPECT_EQ(4, bm()->bankFrameCount(3));
	bm()->load("test.bbk", 3); // the same name in another case: kept
	EXPECT_EQ(4, bm()->bankFrameCount(3));
	bm()->unpack(4, 100, 3);
	bm()->close(3);
	// unpacked frames outlive their bank
	EXPECT_EQ(10, bm()->fetchFrame(100)->width);
	EXPECT_EQ(33, bm()->fetchFrame(100)->data[99]);

	// overpack of a smaller frame keeps the slot's size
	bm()->load("TEST.BBK", 3);
	bm()->overpack(3, 100, 3);
	EXPECT_EQ(10, bm()->fetchFrame(100)->width);
	EXPECT_EQ(32, bm()->fetchFrame(100)->data[0]);
	EXPECT_EQ(33, bm()->fetchFrame(100)->data[9]);
	// a larger one replaces it
	bm()->overpack(1, 100, 3);
	EXPECT_EQ(40, bm()->fetchFrame(100)->width);

	bm()->unpack(1, 37, 3);
	bm()->unpack(1, 38, 3);
	bm()->eraseFrames(false);
	EXPECT_NE(nullptr, bm()->frameSlot(37).data);
	EXPECT_EQ(nullptr, bm()->frameSlot(38).data);

	bm()->load("MANY.BBK", 4);
	EXPECT_EQ(109, bm()->bankFrameCount(4));
	EXPECT_EXIT(bm()->load("TOOMANY.BBK", 5), ::testing::ExitedWithCode(1), "entries < MAX_BANK_SIZE");
	EXPECT_EXIT(bm()->load("CUT.BBK", 5), ::testing::ExitedWithCode(1), "runs past the bank");
	EXPECT_EXIT(bm()->unpack(5, 10, 3), ::testing::ExitedWithCode(1), "has no frame 5");
	// A slot that holds nothing, or past the table, reads as an empty frame (damaged tables
	// name such frames); a slot past the table is an error to write to.
	for (uint32 slot : {200u, 100000u}) {
		const Queen::BobFrame *empty = bm()->fetchFrame(slot);
		EXPECT_EQ(0, empty->width);
		EXPECT_EQ(0, empty->height);
	}
	EXPECT_EXIT(bm()->unpack(1, 100000, 3), ::testing::ExitedWithCode(1), "no frame slot 100000");
	EXPECT_EXIT(bm()->load("TEST.BBK", 18), ::testing::ExitedWithCode(1), "no bank slot 18");
	EXPECT_EXIT(bm()->unpack(1, 10, 18), ::testing::ExitedWithCode(1), "no bank slot 18");
}

// A person record of the data file may name an empty file: nothing is loaded, and a frame
// asked of that slot is an error naming the bank, not an assertion.
TEST_F(QueenBobs, EmptyBankNameLoadsNothing) {
	bm()->load("", 6);
	EXPECT_EQ(0, bm()->bankFrameCount(6));
	EXPECT_EXIT(bm()->unpack(1, 10, 6), ::testing::ExitedWithCode(1), "bank 6 \\(''\\) has no frame 1");
	EXPECT_EXIT(bm()->overpack(1, 10, 6), ::testing::ExitedWithCode(1), "bank 6 \\(''\\) has no frame 1");
	bm()->load("TEST.BBK", 6);
	bm()->load("", 6); // keeps what the slot holds
	EXPECT_EQ(4, bm()->bankFrameCount(6));
}

// The pattern bank's frames drawn plain and mirrored, clipped on each side and by a bob's own
// box, after an overpack too: the pixels over a patterned screen, pinned.
TEST_F(QueenBobs, PatternedFramesPixelsPinned) {
	bm()->load("PATTERN.BBK", 15);

	const struct {
		int x, y;
		bool xflip;
		bool ownBox;
	} places[] = {
		{ 100, 50, false, false }, { 100, 50, true, false },  { -20, 10, false, false }, { -20, 10, true, false },
		{ 290, 140, false, false }, { 290, 140, true, false }, { 5, -7, false, false },  { 300, 190, true, true },
		{ 40, 60, false, true },   { 40, 60, true, true },
	};
	uint64_t h = TestSupport::PlayDigest::kBasis;
	for (uint32 frame = 1; frame <= 5; ++frame) {
		if (frame <= 4)
			bm()->unpack(frame, 50, 15);
		else
			bm()->overpack(2, 50, 15); // a small frame over the last one's pixels
		const Queen::BobFrame *bf = bm()->fetchFrame(50);
		for (const auto &p : places) {
			uint8 *screen = d()->screen();
			for (int i = 0; i < 320 * 200; ++i)
				screen[i] = (uint8)(i * 11 + i / 320);
			BobSlot b = freshBob();
			b.frameNum = 50;
			b.xflip = p.xflip;
			if (p.ownBox)
				b.box = Queen::Box(30, 55, 310, 195);
			g()->drawBob(&b, bf, &Queen::Graphics::_gameScreenBox, (int16)p.x, (int16)p.y);
			for (int i = 0; i < 320 * 200; ++i)
				h = TestSupport::PlayDigest::fold(h, screen[i]);
		}
	}
	EXPECT_EQ(0xab1e3c4b26a1856cULL, h) << std::hex << h;
}
