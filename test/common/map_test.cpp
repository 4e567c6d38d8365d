// Tests of the ordered map: comparators, lookup, removal, merge and iteration.
#include "common/map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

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
	int height() const { return heightOf(_root); }
	// Empty when the tree is a valid red-black tree whose links all agree, else what is
	// wrong: a black root, no red node with a red child, the same number of black nodes on
	// every path, and each child's parent link pointing back.
	std::string fault() const {
		if (!_root)
			return "";
		if (_root->_red)
			return "red root";
		if (_root->_parent != _header)
			return "root's parent is not the sentinel";
		std::string why;
		blackHeight(_root, why);
		return why;
	}

private:
	static int heightOf(const Node *n) { return n ? 1 + std::max(heightOf(n->_left), heightOf(n->_right)) : 0; }
	static int blackHeight(const Node *n, std::string &why) {
		if (!n)
			return 1;
		for (const Node *c : {n->_left, n->_right}) {
			if (c && c->_parent != n)
				why = "broken parent link at " + std::to_string(c->_key);
			if (c && n->_red && c->_red)
				why = "red child of a red node at " + std::to_string(c->_key);
		}
		const int l = blackHeight(n->_left, why), r = blackHeight(n->_right, why);
		if (l != r)
			why = "black heights differ below " + std::to_string(n->_key);
		return l + (n->_red ? 0 : 1);
	}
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
	const int root = m.rootKey();
	m.remove(root);
	EXPECT_TRUE(m.rootHasHeaderParent());
	EXPECT_NE(root, m.rootKey());
	EXPECT_EQ("", m.fault());
	m.remove(42);
	EXPECT_EQ(6u, intKeys(m).size() / 2);
	for (int k : {1, 2, 3, 4, 5, 6, 7})
		m.remove(k);
	EXPECT_TRUE(m.isEmpty());
	EXPECT_TRUE(m.begin() == m.end());
}

// Inserts and removals in every order keep the tree valid, shallow and equal to a
// reference map.
TEST(MapTest, StaysBalancedAndInStepWithAReference) {
	struct Case {
		const char *name;
		std::vector<int> keys;
	};
	std::vector<int> ascending, descending, shuffled;
	for (int i = 0; i < 2000; i++) {
		ascending.push_back(i);
		descending.push_back(1999 - i);
		shuffled.push_back((i * 7919) % 2000);
	}
	const Case cases[] = {{"ascending", ascending}, {"descending", descending}, {"shuffled", shuffled}};
	for (const Case &c : cases) {
		ProbeMap m;
		std::map<int, int> ref;
		for (int k : c.keys) {
			m[k] = k + 1;
			ref[k] = k + 1;
		}
		ASSERT_EQ("", m.fault()) << c.name;
		// A red-black tree of n nodes is at most 2 log2(n + 1) deep: 22 for 2000.
		EXPECT_LE(m.height(), 22) << c.name;
		uint32 state = 12345;
		for (int step = 0; step < 3000; step++) {
			state = state * 1103515245u + 12345u;
			const int k = (int)((state >> 8) % 2500);
			if (state & 0x80000000u) {
				m.remove(k);
				ref.erase(k);
			} else {
				m[k] = step;
				ref[k] = step;
			}
			if (step % 500 == 0) {
				ASSERT_EQ("", m.fault()) << c.name << " step " << step;
			}
		}
		ASSERT_EQ("", m.fault()) << c.name;
		std::string expected;
		for (const auto &kv : ref)
			expected += std::to_string(kv.first) + ",";
		EXPECT_EQ(expected, intKeys(m)) << c.name;
		for (const auto &kv : ref)
			EXPECT_EQ(kv.second, m[kv.first]) << c.name;
		for (const auto &kv : ref)
			m.remove(kv.first);
		EXPECT_TRUE(m.isEmpty()) << c.name;
	}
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
	const auto &self = b;
	b = self;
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
