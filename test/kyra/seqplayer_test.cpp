// The sequence player on a built floppy game: loops and their counts, a loop without end
// that still hears Escape and the window's quit, skipping to the next break, and sequences
// whose bytes or operands are bad.
#include "kyra/kyra.h"

#include "kyra/seqplayer.h"
#include "kyra_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace seqplayer_test {

// Floppy and demo opcodes.
enum {
	kWsaPlayFrame = 2,
	kWsaPlayNext = 3,
	kWait = 6,
	// kLoopInit is followed by a loop number in one byte. kLoopInc repeats that number and adds a
	// 16-bit count, low byte first, where 0 means a loop without end.
	kLoopInit = 10,
	kLoopInc = 11,
	kBreak = 19,
	kFillRect = 23,
	kEnd = 29
};

std::vector<uint8_t> fill(int x1, int y1, int x2, int y2, int colour) {
	// The x values take two bytes, low byte first, and the y values one. An x of 1000 becomes
	// 0xE8, 0x03, and a y must stay below 256.
	return {kFillRect, (uint8_t)x1, (uint8_t)(x1 >> 8), (uint8_t)y1, (uint8_t)x2, (uint8_t)(x2 >> 8), (uint8_t)y2, (uint8_t)colour, 0};
}

// A braced list cannot stand beside an operator, so the tests wrap their pieces in
// std::vector<uint8_t> before joining them.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t> &b) {
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

class KyraSeqPlayerTest : public KyraTest::GameFixture {
protected:
	bool play(const std::vector<uint8_t> &seq, bool skippable) {
		return _vm->seq()->playSequence(seq.data(), (uint32_t)seq.size(), skippable);
	}
	// The result is a reference, so a test can clear a pixel before playing and read it
	// afterwards.
	uint8_t &pixel0(int x, int y) { return _vm->screen()->getPagePtr(0)[y * 320 + x]; }
};

TEST_F(KyraSeqPlayerTest, ALoopRunsItsBodyOnceMoreThanItsCount) {
	for (int count : {3, 1}) {
		SCOPED_TRACE(count);
		// The body waits 6 ticks, 100 ms.
		const std::vector<uint8_t> seq = {kLoopInit, 4, kWait, 6, 0, kLoopInc, 4, (uint8_t)count, 0, kEnd};
		const uint32_t start = _system.getMillis();
		EXPECT_FALSE(play(seq, true));
		const uint32_t elapsed = _system.getMillis() - start;
		// Adding 50 rounds to the nearest 100 ms, so a little extra time does no harm: with count
		// 3, 430 ms still gives 4 passes.
		EXPECT_EQ((uint32_t)count + 1, (elapsed + 50) / 100) << elapsed << " ms";
	}
}

TEST_F(KyraSeqPlayerTest, EscapeEndsALoopWithoutEndAtTheNextBreak) {
	// Cleared first, so that a 7 here can come only from the fill behind the break.
	pixel0(5, 5) = 0;
	const std::vector<uint8_t> seq = std::vector<uint8_t>{kLoopInit, 0} + fill(0, 0, 3, 3, 9) +
	                                 std::vector<uint8_t>{kLoopInc, 0, 0, 0, kBreak} + fill(4, 4, 6, 6, 7) +
	                                 std::vector<uint8_t>{kEnd};
	// Escape is waiting before the sequence starts, yet the loop's fill is still drawn.
	key(27);
	EXPECT_TRUE(play(seq, true));
	EXPECT_EQ(9, pixel0(1, 1)) << "the loop ran";
	EXPECT_EQ(7, pixel0(5, 5)) << "the sequence went on after its break";
}

TEST_F(KyraSeqPlayerTest, TheWindowsQuitEndsALoopWithoutEnd) {
	const std::vector<uint8_t> seq = std::vector<uint8_t>{kLoopInit, 0} + fill(0, 0, 3, 3, 9) +
	                                 std::vector<uint8_t>{kLoopInc, 0, 0, 0, kEnd};
	OSystem::Event quit;
	quit.type = OSystem::kEventQuit;
	_system.pushEvent(quit);
	// The sequence is not skippable, so the quit event has to work without the Escape path. The
	// result is false here, while the skip by Escape returns true.
	EXPECT_FALSE(play(seq, false));
	EXPECT_TRUE(_vm->quitFlag());
}

TEST_F(KyraSeqPlayerTest, AnInstructionLimitEndsALoopWithoutEnd) {
	const std::vector<uint8_t> seq = std::vector<uint8_t>{kLoopInit, 0} + fill(0, 0, 3, 3, 9) +
	                                 std::vector<uint8_t>{kLoopInc, 0, 0, 0, kEnd};
	// A pass through the loop is two instructions, a fill and a kLoopInc, so 50 leaves room for
	// many passes.
	_vm->seq()->_instructionLimit = 50;
	EXPECT_FALSE(play(seq, false));
	EXPECT_EQ(9, pixel0(1, 1)) << "the loop ran";
	// Tells this ending apart from the one by the window's quit.
	EXPECT_FALSE(_vm->quitFlag());
	// Each sequence has the whole limit.
	pixel0(1, 1) = 0;
	// If the count carried over from the first sequence, this one would stop before its fill and
	// the pixel would stay 0.
	EXPECT_FALSE(play(seq, false));
	EXPECT_EQ(9, pixel0(1, 1));
}

TEST_F(KyraSeqPlayerTest, BadSequencesEndOrDoNothing) {
	struct Case {
		const char *what;
		std::vector<uint8_t> seq;
		bool drawn; // whether the fill at (5, 5) runs
	};
	// The fill with 7 shows whether the player went on after the bad part. Loop number 20 ends the
	// sequence, while an unstarted loop, the movie slots 12 and 200, frame 0xFF (-1) and an
	// oversized fill are passed over or cut. Without kEnd the sequence ends where its bytes do.
	const Case cases[] = {
	    {"no end instruction", fill(4, 4, 6, 6, 7), true},
	    {"cut inside an instruction", fill(4, 4, 6, 6, 7) + std::vector<uint8_t>{kFillRect, 1, 0}, true},
	    {"a loop number past the loops ends it", std::vector<uint8_t>{kLoopInit, 20} + fill(4, 4, 6, 6, 7) + std::vector<uint8_t>{kEnd}, false},
	    {"a loop that was never started", std::vector<uint8_t>{kLoopInc, 3, 2, 0} + fill(4, 4, 6, 6, 7) + std::vector<uint8_t>{kEnd}, true},
	    {"movie slot 12", std::vector<uint8_t>{kWsaPlayFrame, 12, 1, 10, 0, 10, kWsaPlayNext, 200} + fill(4, 4, 6, 6, 7) + std::vector<uint8_t>{kEnd}, true},
	    {"a negative frame of an empty slot", std::vector<uint8_t>{kWsaPlayFrame, 0, 0xFF, 10, 0, 10} + fill(4, 4, 6, 6, 7) + std::vector<uint8_t>{kEnd}, true},
	    {"a fill past the page", fill(300, 190, 1000, 250, 3) + fill(4, 4, 6, 6, 7) + std::vector<uint8_t>{kEnd}, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		pixel0(5, 5) = 0;
		EXPECT_FALSE(play(c.seq, false));
		EXPECT_EQ(c.drawn ? 7 : 0, pixel0(5, 5));
	}
}

TEST_F(KyraSeqPlayerTest, AnOpcodePastTheTableEndsTheProgram) {
	// kEnd is 29, so 30 is the first number after the opcodes listed above.
	const std::vector<uint8_t> seq = {30, kEnd};
	EXPECT_DEATH(play(seq, false), "Invalid sequence opcode 30");
}

} // End of namespace seqplayer_test
