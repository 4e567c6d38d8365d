// Tests of the growable array: additive growth, insertion, removal and copies.
#include "common/array.h"
#include "common/str.h"

#include <gtest/gtest.h>

namespace {

// Opens the array's inner members to the tests. The "this->" is needed because the base class
// depends on T, so a bare name would not be looked up there.
template<class T>
class ProbeArray : public Common::Array<T> {
public:
	int capacity() const { return this->_capacity; }
	const T *data() const { return this->_data; }
};

TEST(ArrayTest, GrowthIsAdditive) {
	ProbeArray<int> a;
	EXPECT_EQ(0, a.capacity());
	EXPECT_EQ(nullptr, a.data());
	EXPECT_TRUE(a.isEmpty());
	// Growth makes room for the needed size plus 32: the first element gives 1 + 32 = 33, and the
	// 34th gives 34 + 32 = 66.
	a.push_back(0);
	EXPECT_EQ(33, a.capacity());
	for (int i = 1; i < 33; i++)
		a.push_back(i);
	EXPECT_EQ(33, a.capacity());
	a.push_back(33);
	EXPECT_EQ(66, a.capacity());
	ASSERT_EQ(34, a.size());
	for (int i = 0; i < 34; i++)
		EXPECT_EQ(i, a[i]);
}

TEST(ArrayTest, AssignmentAndCopy) {
	ProbeArray<int> empty;
	ProbeArray<int> target;
	target.push_back(5);
	target = empty;
	EXPECT_EQ(0, target.size());
	// Assigning an empty array still allocates: 0 + 32 = 32.
	EXPECT_EQ(32, target.capacity());

	Common::Array<Common::String> src;
	src.push_back("a");
	src.push_back("b");
	Common::Array<Common::String> copy(src);
	copy[0] = "changed";
	EXPECT_STREQ("a", src[0].c_str());
	ASSERT_EQ(2, copy.size());
	EXPECT_STREQ("b", copy[1].c_str());

	const auto &self = copy;
	copy = self;
	EXPECT_EQ(2, copy.size());
	EXPECT_STREQ("changed", copy[0].c_str());
}

TEST(ArrayTest, PushBackArrayAppendsInOrder) {
	Common::Array<int> a, b;
	a.push_back(1);
	b.push_back(2);
	b.push_back(3);
	a.push_back(b);
	// Appending an array to itself takes three elements to six, so it must stop at the old size.
	a.push_back(a);
	const int expected[] = {1, 2, 3, 1, 2, 3};
	ASSERT_EQ(6, a.size());
	int i = 0;
	for (Common::Array<int>::const_iterator it = a.begin(); it != a.end(); ++it)
		EXPECT_EQ(expected[i++], *it);
}

// 33 elements fill the storage, so the next push_back moves it while its argument still refers to
// an element inside.
TEST(ArrayTest, PushBackOfOwnElementSurvivesGrowth) {
	Common::Array<Common::String> a;
	for (int i = 0; i < 33; i++)
		a.push_back("x");
	a[0] = "first";
	a.push_back(a[0]);
	EXPECT_STREQ("first", a[33].c_str());
	a.insert_at(0, a[33]);
	EXPECT_STREQ("first", a[0].c_str());
}

TEST(ArrayTest, InsertAt) {
	Common::Array<int> a;
	a.insert_at(0, 2);
	a.insert_at(0, 1);
	// An index equal to the size appends: 1, 2 becomes 1, 2, 4 before 3 goes in between.
	a.insert_at(2, 4);
	a.insert_at(2, 3);
	ASSERT_EQ(4, a.size());
	for (int i = 0; i < 4; i++)
		EXPECT_EQ(i + 1, a[i]);
}

TEST(ArrayTest, RemoveAtFrontBackResize) {
	Common::Array<int> a;
	for (int i = 0; i < 5; i++)
		a.push_back(i);
	EXPECT_EQ(2, a.remove_at(2));
	ASSERT_EQ(4, a.size());
	EXPECT_EQ(3, a[2]);
	EXPECT_EQ(0, a.front());
	EXPECT_EQ(4, a.back());
	a.resize(2);
	EXPECT_EQ(2, a.size());
	// The old 3 and 4 must not come back when the array grows again.
	a.resize(4);
	EXPECT_EQ(0, a[2]);
	EXPECT_EQ(0, a[3]);
	a.clear();
	EXPECT_TRUE(a.isEmpty());
	EXPECT_EQ(a.begin(), a.end());
}

using ArrayDeathTest = ::testing::Test;

// The patterns are the text of the assertions. Only insert_at accepts an index equal to the size,
// so with one element it first fails at 2.
TEST_F(ArrayDeathTest, IndexAssertions) {
	Common::Array<int> a;
	a.push_back(1);
	EXPECT_DEATH(a[1], "idx >= 0 && idx < _size");
	EXPECT_DEATH(a[-1], "idx >= 0 && idx < _size");
	EXPECT_DEATH(a.insert_at(2, 0), "idx >= 0 && idx <= _size");
	EXPECT_DEATH(a.insert_at(-1, 0), "idx >= 0 && idx <= _size");
	EXPECT_DEATH(a.remove_at(1), "idx >= 0 && idx < _size");
	const Common::Array<int> &c = a;
	EXPECT_DEATH(c[1], "idx >= 0 && idx < _size");
}

} // End of anonymous namespace
