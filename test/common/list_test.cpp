// Tests of the linked list: insertion at both ends and before a position, erase, copies.
#include "common/list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds small integer lists and compares them as vectors, so one check covers both the order and
// the number of elements. Iterators serve as positions: insert places before one, erase removes
// the one given and hands back its successor, and end() is valid for inserting but not for
// erasing.
typedef Common::List<int> IntList;

std::vector<int> contents(const IntList &l) {
	std::vector<int> v;
	for (IntList::const_iterator i = l.begin(); i != l.end(); ++i)
		v.push_back(*i);
	return v;
}

TEST(ListTest, EmptyList) {
	IntList l;
	EXPECT_TRUE(l.isEmpty());
	EXPECT_EQ(0, l.size());
	EXPECT_TRUE(l.begin() == l.end());
}

TEST(ListTest, PushAndInsert) {
	IntList l;
	l.push_back(2);
	l.push_front(1);
	l.push_back(4);
	IntList::iterator pos = l.begin();
	++pos;
	++pos;
	// pos has moved two steps, from 1 past 2 to 4, so 3 lands between 2 and 4.
	IntList::iterator added = l.insert(pos, 3);
	EXPECT_EQ(3, *added);
	l.insert(l.end(), 5);
	EXPECT_EQ(std::vector<int>({1, 2, 3, 4, 5}), contents(l));
	EXPECT_EQ(5, l.size());
	EXPECT_EQ(1, l.front());
	EXPECT_EQ(5, l.back());

	// Walking back from the end.
	IntList::iterator i = l.end();
	--i;
	EXPECT_EQ(5, *i);
	i--;
	EXPECT_EQ(4, *i);
}

TEST(ListTest, EraseReturnsTheNextNode) {
	IntList l;
	for (int i = 0; i < 6; i++)
		l.push_back(i);
	// Erase the even values while walking.
	IntList::iterator i = l.begin();
	// Only the odd branch advances, since erase already returns the following node; stepping again
	// would skip an element, and the old iterator refers to a removed node.
	while (i != l.end()) {
		if (*i % 2 == 0)
			i = l.erase(i);
		else
			++i;
	}
	EXPECT_EQ(std::vector<int>({1, 3, 5}), contents(l));
	IntList::iterator last = l.begin();
	++last;
	++last;
	EXPECT_TRUE(l.erase(last) == l.end());
	l.clear();
	EXPECT_TRUE(l.isEmpty());
	// Adding after clear() shows that the emptied list can still be used.
	l.push_back(7);
	EXPECT_EQ(std::vector<int>({7}), contents(l));
}

TEST(ListTest, CopiesAreIndependent) {
	IntList a;
	a.push_back(1);
	a.push_back(2);
	IntList b(a);
	b.push_back(3);
	*b.begin() = 10;
	EXPECT_EQ(std::vector<int>({1, 2}), contents(a));
	EXPECT_EQ(std::vector<int>({10, 2, 3}), contents(b));
	a = b;
	const auto &self = a;
	// Self-assignment must keep the elements, which a plain clear-then-copy would lose.
	a = self;
	EXPECT_EQ(std::vector<int>({10, 2, 3}), contents(a));
}

TEST(ListTest, ArrowReachesMembers) {
	struct Item {
		int id;
	};
	Common::List<Item> l;
	l.push_back(Item{42});
	EXPECT_EQ(42, l.begin()->id);
}

using ListDeathTest = ::testing::Test;

TEST_F(ListDeathTest, EraseEndAndDereferenceNull) {
	IntList l;
	EXPECT_DEATH(l.erase(l.end()), "pos != end\\(\\)");
	// A default-constructed iterator belongs to no list, so dereferencing it must stop on the
	// assertion naming _node.
	IntList::iterator none;
	EXPECT_DEATH((void)*none, "_node");
}

} // End of anonymous namespace
