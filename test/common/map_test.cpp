// Tests of the ordered map: comparators, lookup, removal, merge and iteration.
#include "common/map.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Common::String;
typedef Common::Map<String, int, Common::IgnoreCaseComparator> CaseMap;
typedef Common::Map<String, int, Common::DefaultComparator<String> > ExactMap;
typedef Common::Map<int, int> IntMap;

template<class M>
std::string keys(const M &m) {
	std::string s;
	for (typename M::const_iterator i = m.begin(); i != m.end(); ++i)
		s += i->_key.c_str();
	return s;
}

std::string intKeys(const IntMap &m) {
	std::string s;
	for (IntMap::const_iterator i = m.begin(); i != m.end(); ++i)
		s += std::to_string(i->_key) + ",";
	return s;
}

class ProbeMap : public IntMap {
public:
	int rootKey() const { return _root->_key; }
	bool rootHasHeaderParent() const { return _root->_parent == _header; }
};

TEST(MapTest, ComparatorsDecideOrderAndEquality) {
	CaseMap folded;
	ExactMap exact;
	for (const char *k : {"b", "A", "c"}) {
		folded[k] = 1;
		exact[k] = 1;
	}
	EXPECT_EQ("Abc", keys(folded));
	EXPECT_EQ("Abc", keys(exact));
	EXPECT_TRUE(folded.contains("B"));
	EXPECT_FALSE(exact.contains("B"));

	// Case-folded order differs from byte order for "_" against letters.
	CaseMap f2;
	ExactMap e2;
	for (const char *k : {"a", "_", "B"}) {
		f2[k] = 1;
		e2[k] = 1;
	}
	EXPECT_EQ("_aB", keys(f2));
	EXPECT_EQ("B_a", keys(e2));
}

TEST(MapTest, LookupCreatesOnlyThroughMutableIndex) {
	CaseMap m;
	EXPECT_TRUE(m.isEmpty());
	EXPECT_TRUE(m.begin() == m.end());
	m["Key"] = 5;
	EXPECT_EQ(5, m["KEY"]);
	EXPECT_EQ(0, m["other"]);
	EXPECT_EQ("Keyother", keys(m));
	const CaseMap &c = m;
	EXPECT_EQ(5, c["key"]);
	EXPECT_FALSE(m.contains("missing"));
	EXPECT_FALSE(m.isEmpty());
	m.clear();
	EXPECT_TRUE(m.isEmpty());
	m["again"] = 1;
	EXPECT_EQ("again", keys(m));
}

TEST(MapTest, RemovalKeepsOrder) {
	// Shapes: a balanced tree, chains both ways and a zig-zag; every key removed
	// in turn from a fresh map must leave the others reachable and in order.
	const std::vector<std::vector<int> > shapes = {
		{4, 2, 6, 1, 3, 5, 7},
		{1, 2, 3, 4, 5},
		{5, 4, 3, 2, 1},
		{1, 5, 2, 4, 3},
	};
	for (const std::vector<int> &shape : shapes) {
		for (int victim : shape) {
			IntMap m;
			for (int k : shape)
				m[k] = k * 10;
			m.remove(victim);
			std::string expected;
			for (int k = 1; k <= (int)shape.size() + 2; k++) {
				bool present = false;
				for (int s : shape)
					present |= (s == k);
				if (present && k != victim)
					expected += std::to_string(k) + ",";
			}
			EXPECT_EQ(expected, intKeys(m)) << "removing " << victim;
			EXPECT_FALSE(m.contains(victim));
			for (int k : shape) {
				if (k != victim) {
					EXPECT_EQ(k * 10, m[k]);
				}
			}
			// New keys still land in the right place after a removal.
			m[0] = 0;
			m[100] = 0;
			EXPECT_EQ("0," + expected + "100,", intKeys(m));
		}
	}
}

TEST(MapTest, RemovingTheRootWithTwoChildren) {
	ProbeMap m;
	for (int k : {4, 2, 6, 1, 3, 5, 7})
		m[k] = k;
	m.remove(4);
	// The right child takes the root's place; the left subtree hangs below 5.
	EXPECT_EQ(6, m.rootKey());
	EXPECT_TRUE(m.rootHasHeaderParent());
	EXPECT_EQ("1,2,3,5,6,7,", intKeys(m));
	m.remove(42);
	EXPECT_EQ("1,2,3,5,6,7,", intKeys(m));
	for (int k : {6, 1, 2, 3, 5, 7})
		m.remove(k);
	EXPECT_TRUE(m.isEmpty());
}

TEST(MapTest, MergeAndCopy) {
	CaseMap a, b;
	a["one"] = 1;
	a["two"] = 2;
	b["TWO"] = 22;
	b["three"] = 3;
	a.merge(b);
	EXPECT_EQ(22, a["two"]);
	EXPECT_EQ(3, a["three"]);
	// The existing key keeps its spelling.
	EXPECT_EQ("onethreetwo", keys(a));

	CaseMap copy(a);
	copy["one"] = 100;
	EXPECT_EQ(1, a["one"]);
	b = a;
	b = b;
	EXPECT_EQ("onethreetwo", keys(b));
	EXPECT_EQ(22, b["TWO"]);
}

TEST(MapTest, LongChainsAreHandled) {
	// Sorted insertion builds a chain; copying and destroying it must not recurse.
	IntMap m;
	for (int i = 0; i < 3000; i++)
		m[i] = i;
	IntMap copy(m);
	int expected = 0;
	for (IntMap::const_iterator i = copy.begin(); i != copy.end(); ++i)
		EXPECT_EQ(expected++, i->_value);
	EXPECT_EQ(3000, expected);
}

using MapDeathTest = ::testing::Test;

TEST_F(MapDeathTest, ConstLookupOfMissingKeyAndEndIterator) {
	const CaseMap m;
	EXPECT_DEATH((void)m["missing"], "node != 0");
	EXPECT_DEATH((void)m.begin()->_key, "_node != 0");
}

} // End of anonymous namespace
