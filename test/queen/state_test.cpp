// The packed state word of objects and items.
#include "queen/state.h"

#include <gtest/gtest.h>

using namespace Queen;

// Pins down the bit layout of the packed state word: which bits each find function reads, and
// which ones the alter functions may change.
TEST(QueenState, ZeroWord) {
	EXPECT_EQ(0, findGrab(0));
	EXPECT_EQ(DIR_BACK, findDirection(0));
	EXPECT_EQ(VERB_NONE, findDefaultVerb(0));
	// These three flags are stored inverted: a clear bit reads as 1.
	EXPECT_EQ(1, findOn(0));
	EXPECT_EQ(1, findTalk(0));
	EXPECT_EQ(1, findUse(0));
}

TEST(QueenState, Fields) {
	EXPECT_EQ(3, findGrab(0x0003));
	EXPECT_EQ(DIR_RIGHT, findDirection(1 << 2));
	EXPECT_EQ(DIR_LEFT, findDirection(2 << 2));
	EXPECT_EQ(DIR_FRONT, findDirection(3 << 2));
	EXPECT_EQ(0, findOn(1 << 8));
	EXPECT_EQ(0, findTalk(1 << 9));
	EXPECT_EQ(0, findUse(1 << 10));
}

TEST(QueenState, DefaultVerbRoundTrip) {
	const Verb verbs[] = { VERB_OPEN, VERB_CLOSE, VERB_MOVE, VERB_GIVE, VERB_USE, VERB_PICK_UP, VERB_TALK_TO,
		                   VERB_LOOK_AT };
	for (Verb v : verbs) {
		// Starts with every bit set, so that a bit wrongly cleared outside 0x00F0 shows up.
		uint16 s = 0xFFFF;
		alterDefaultVerb(&s, v);
		EXPECT_EQ(v, findDefaultVerb(s)) << v;
		EXPECT_EQ(0xFF0F, s & 0xFF0F) << v; // the other bits stay
	}
	uint16 s = 0x0060;
	// A verb outside the list above is stored so that it reads back as none.
	alterDefaultVerb(&s, (Verb)4);
	EXPECT_EQ(VERB_NONE, findDefaultVerb(s));
	alterDefaultVerb(&s, VERB_WALK_TO);
	EXPECT_EQ(VERB_NONE, findDefaultVerb(s));
}

TEST(QueenState, AlterOn) {
	uint16 s = 0;
	alterOn(&s, 0);
	EXPECT_EQ(0x100, s);
	alterOn(&s, 5); // other values change nothing
	EXPECT_EQ(0x100, s);
	alterOn(&s, 1);
	EXPECT_EQ(0, s);
}
