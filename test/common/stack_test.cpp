// Tests of the bounded stack used for the dialog stack.
#include "common/stack.h"

#include <gtest/gtest.h>

namespace {

struct Dialog {};
typedef Common::FixedStack<Dialog *, 10> DialogStack;

TEST(FixedStackTest, PushPopTop) {
	Dialog d[10];
	DialogStack s;
	EXPECT_EQ(0, s.size());
	EXPECT_EQ(nullptr, s.top());
	for (int i = 0; i < 10; i++)
		s.push(&d[i]);
	EXPECT_EQ(10, s.size());
	EXPECT_EQ(&d[9], s.top());
	EXPECT_EQ(&d[0], s[0]);
	EXPECT_EQ(&d[9], s.pop());
	// The popped slot is emptied, and indexing is bounded by the capacity.
	EXPECT_EQ(nullptr, s[9]);
	EXPECT_EQ(9, s.size());
	while (s.size() > 0)
		s.pop();
	EXPECT_EQ(nullptr, s.top());
}

using FixedStackDeathTest = ::testing::Test;

TEST_F(FixedStackDeathTest, OverflowUnderflowAndIndex) {
	Dialog d;
	DialogStack s;
	EXPECT_DEATH(s.pop(), "_size > 0");
	for (int i = 0; i < 10; i++)
		s.push(&d);
	EXPECT_DEATH(s.push(&d), "_size < MAX_SIZE");
	EXPECT_DEATH((void)s[10], "0 <= i && i < MAX_SIZE");
	EXPECT_DEATH((void)s[-1], "0 <= i && i < MAX_SIZE");
}

} // End of anonymous namespace
