// Tests of the copy-on-write string: sharing, growth, empty forms and edits.
#include "common/str.h"

#include <gtest/gtest.h>

#include <cstring>

using Common::String;

namespace {

// Exposes the buffer bookkeeping so sharing and growth can be checked.
class ProbeString : public String {
public:
	using String::String;
	using String::operator=;
	// Inherited constructors leave out the base class's copy constructor, so building a probe from
	// a plain String needs its own.
	ProbeString(const String &s) : String(s) {}
	int capacity() const { return _capacity; }
	const char *buffer() const { return _str; }
	// Counts the strings that share the buffer, this one included.
	int refCount() const { return *_refCount; }
};

TEST(StringTest, EmptyForms) {
	// Empty strings come in two forms. A literal "" allocates a buffer, while the default,
	// zero-length and null-pointer constructions have none; the loop below checks that callers
	// can't tell them apart.
	ProbeString nullForm;
	ProbeString allocated("");
	ProbeString zeroLen("abc", 0);
	ProbeString fromNull((const char *)nullptr);

	EXPECT_EQ(nullptr, nullForm.buffer());
	EXPECT_NE(nullptr, allocated.buffer());
	EXPECT_EQ(nullptr, zeroLen.buffer());
	EXPECT_EQ(nullptr, fromNull.buffer());
	for (const ProbeString *s : {&nullForm, &allocated, &zeroLen, &fromNull}) {
		EXPECT_TRUE(s->isEmpty());
		EXPECT_EQ(0, s->size());
		EXPECT_EQ(0, s->capacity());
		EXPECT_STREQ("", s->c_str());
		EXPECT_TRUE(*s == "");
	}
	EXPECT_TRUE(nullForm == allocated);
	EXPECT_TRUE(String::emptyString.isEmpty());
}

TEST(StringTest, LengthLimitedConstructionKeepsEmbeddedZeros) {
	ProbeString abc("abcdef", 3);
	EXPECT_STREQ("abc", abc.c_str());
	EXPECT_EQ(3, abc.size());
	EXPECT_EQ(3, abc.capacity());

	ProbeString withZero("a\0b", 3);
	EXPECT_EQ(3, withZero.size());
	// Four bytes are compared, so the terminator after the embedded zero and the b is checked too.
	EXPECT_EQ(0, memcmp(withZero.buffer(), "a\0b\0", 4));
	// Comparison stops at the zero byte.
	EXPECT_TRUE(withZero == "a");
}

TEST(StringTest, CopySharesUntilChanged) {
	const char *text = "hello world";
	const int n = (int)strlen(text);
	ProbeString t(text);
	ProbeString s(t);
	EXPECT_EQ(t.buffer(), s.buffer());
	EXPECT_EQ(2, t.refCount());

	// The first change to a shared string moves it to a buffer of its own. The new capacity is the
	// new length plus 32: 12 + 32 = 44, which is n + 33. The other string keeps its old buffer,
	// and both counts go back to 1.
	s += '!';
	EXPECT_STREQ("hello world", t.c_str());
	EXPECT_STREQ("hello world!", s.c_str());
	EXPECT_NE(t.buffer(), s.buffer());
	EXPECT_EQ(n, t.capacity());
	EXPECT_EQ(n + 33, s.capacity());
	EXPECT_EQ(1, t.refCount());
	EXPECT_EQ(1, s.refCount());
}

TEST(StringTest, EveryChangeLeavesTheSharerAlone) {
	// Each case pairs a mutating call with its result. The lambdas capture nothing, so they
	// convert to plain function pointers.
	struct Case {
		const char *name;
		void (*change)(String &);
		const char *expected;
	};
	const Case cases[] = {
		{"toLowercase", [](String &s) { s.toLowercase(); }, "mixed case!"},
		{"toUppercase", [](String &s) { s.toUppercase(); }, "MIXED CASE!"},
		{"deleteLastChar", [](String &s) { s.deleteLastChar(); }, "MixED CasE"},
		{"deleteChar", [](String &s) { s.deleteChar(0); }, "ixED CasE!"},
		{"insertChar", [](String &s) { s.insertChar('x', 1); }, "MxixED CasE!"},
		{"append C string", [](String &s) { s += "?"; }, "MixED CasE!?"},
		{"assign C string", [](String &s) { s = "other"; }, "other"},
		{"assign char", [](String &s) { s = 'z'; }, "z"},
		{"clear", [](String &s) { s.clear(); }, ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		String original("MixED CasE!");
		// The copy shares the buffer of original, so a change made in place without separating
		// first would show up in both.
		String copy(original);
		c.change(copy);
		EXPECT_STREQ(c.expected, copy.c_str());
		EXPECT_STREQ("MixED CasE!", original.c_str());
	}
}

TEST(StringTest, GrowthIsAdditive) {
	ProbeString s;
	// Growing reserves 32 characters beyond the new length: 1 + 32 = 33. The next 32 appends fill
	// that space without moving the buffer, and the 34th character then gives 34 + 32 = 66.
	s += 'a';
	EXPECT_EQ(33, s.capacity());
	const char *first = s.buffer();
	for (int i = 0; i < 32; i++)
		s += 'b';
	EXPECT_EQ(33, s.size());
	EXPECT_EQ(33, s.capacity());
	EXPECT_EQ(first, s.buffer());
	s += 'c';
	EXPECT_EQ(66, s.capacity());
	EXPECT_EQ(34, s.size());
	EXPECT_EQ('a', s[0]);
	EXPECT_EQ('c', s[33]);
}

TEST(StringTest, ClearAndEmptyAssignment) {
	// Clearing a string that is already empty keeps its buffer, whereas clearing one with text
	// lets the buffer go. Assigning "" follows the same rule below.
	ProbeString allocated("");
	const char *buf = allocated.buffer();
	allocated.clear();
	EXPECT_EQ(buf, allocated.buffer());
	EXPECT_EQ(0, allocated.capacity());

	ProbeString full("text");
	full.clear();
	EXPECT_EQ(nullptr, full.buffer());
	EXPECT_TRUE(full.isEmpty());

	ProbeString stillEmpty("");
	buf = stillEmpty.buffer();
	stillEmpty = "";
	EXPECT_EQ(buf, stillEmpty.buffer());

	ProbeString nonEmpty("text");
	nonEmpty = "";
	EXPECT_EQ(nullptr, nonEmpty.buffer());
	EXPECT_EQ(0, nonEmpty.capacity());
	EXPECT_EQ(1, nonEmpty.refCount());
}

TEST(StringTest, InsertAndDeleteBounds) {
	String s("abc");
	// Insertion takes positions 0 to size(), so 3 appends to "abc". Positions outside that range
	// are ignored without an error.
	s.insertChar('d', 3);
	EXPECT_STREQ("abcd", s.c_str());
	s.insertChar('x', 5);
	s.insertChar('x', -1);
	EXPECT_STREQ("abcd", s.c_str());
	s.insertChar('0', 0);
	EXPECT_STREQ("0abcd", s.c_str());
	s.deleteChar(-1);
	// Deletion stops one earlier than insertion: size() is already out of range and changes
	// nothing.
	s.deleteChar(s.size());
	EXPECT_STREQ("0abcd", s.c_str());
	s.deleteChar(2);
	EXPECT_STREQ("0acd", s.c_str());
	s.deleteChar(3);
	EXPECT_STREQ("0ac", s.c_str());
	EXPECT_EQ(3, s.size());

	// Deleting from a string without a buffer does nothing, and inserting at 0 has to allocate
	// one.
	String empty;
	empty.deleteLastChar();
	empty.deleteChar(0);
	EXPECT_TRUE(empty.isEmpty());
	empty.insertChar('q', 0);
	EXPECT_STREQ("q", empty.c_str());
}

TEST(StringTest, PrefixAndSuffix) {
	String s("filename.ext");
	EXPECT_TRUE(s.hasPrefix(""));
	EXPECT_TRUE(s.hasSuffix(""));
	// An empty prefix or suffix matches even a string that has no buffer.
	EXPECT_TRUE(String().hasPrefix(""));
	EXPECT_TRUE(String().hasSuffix(""));
	EXPECT_TRUE(s.hasPrefix("file"));
	EXPECT_FALSE(s.hasPrefix("File"));
	EXPECT_FALSE(s.hasPrefix("filename.ext2"));
	EXPECT_TRUE(s.hasSuffix(".ext"));
	EXPECT_TRUE(s.hasSuffix("filename.ext"));
	// The suffix is longer than the string, so the length has to be checked before counting back
	// from the end.
	EXPECT_FALSE(s.hasSuffix("xfilename.ext"));
	EXPECT_FALSE(s.hasSuffix(".EXT"));
}

TEST(StringTest, ComparisonIsByteOrder) {
	String upperB("B"), lowerA("a");
	// Capital B is 66 and small a is 97, so capitals sort first. The order is that of unsigned
	// bytes, whatever the sign of char.
	EXPECT_TRUE(upperB < lowerA);
	EXPECT_TRUE(upperB <= lowerA);
	EXPECT_TRUE(lowerA > upperB);
	EXPECT_TRUE(lowerA >= upperB);
	EXPECT_FALSE(String("word") == String("WORD"));
	EXPECT_TRUE(String("word") != "WORD");
	EXPECT_TRUE("word" == String("word"));
	EXPECT_TRUE("Word" != String("word"));
	// Bytes above 127 sort after ASCII.
	EXPECT_TRUE(String("z") < String("\xB0\xA1"));
	EXPECT_TRUE(String("abc") <= String("abc"));
}

TEST(StringTest, Concatenation) {
	String a("foo"), b("bar");
	EXPECT_STREQ("foobar", (a + b).c_str());
	EXPECT_STREQ("xfoo", ("x" + a).c_str());
	EXPECT_STREQ("foox", (a + "x").c_str());
	EXPECT_STREQ("foo", a.c_str());

	String self("ab");
	// Source and target are the same object, and the buffer must grow from 2 to 4 characters, so
	// the old text has to survive until it is copied.
	self += self;
	EXPECT_STREQ("abab", self.c_str());

	// Appending a tail of one's own buffer, first with growth, then in place
	// where source and destination overlap.
	String big("0123456789");
	// The first append needs 15 characters and moves to a larger buffer. The second adds 10 and
	// fits in place, where its first character overwrites the terminator that ends the source, so
	// the length must be taken beforehand.
	big += big.c_str() + 5;
	big += big.c_str() + 5;
	EXPECT_EQ(25, big.size());
	EXPECT_STREQ("0123456789567895678956789", big.c_str());
}

TEST(StringTest, AssignmentSharesAndSelfAssignmentIsHarmless) {
	ProbeString a("one");
	ProbeString b("two");
	b = a;
	EXPECT_EQ(a.buffer(), b.buffer());
	EXPECT_EQ(2, a.refCount());
	const auto &self = b;
	// Assigning a string to itself must leave the count at 2, since a and b still share the
	// buffer.
	b = self;
	EXPECT_STREQ("one", b.c_str());
	EXPECT_EQ(2, a.refCount());

	String c("abcdef");
	// The source points into the string's own buffer, which therefore must not be released before
	// the text is copied.
	c = c.c_str() + 2;
	EXPECT_STREQ("cdef", c.c_str());
}

TEST(StringTest, CaseMappingIsAscii) {
	// Only A to Z and a to z are mapped; the two bytes above 127 have to come through both calls
	// unchanged.
	String s("Aa\xC1\xE1Zz09");
	s.toLowercase();
	EXPECT_STREQ("aa\xC1\xE1zz09", s.c_str());
	s.toUppercase();
	EXPECT_STREQ("AA\xC1\xE1ZZ09", s.c_str());
	String empty("");
	empty.toUppercase();
	EXPECT_TRUE(empty.isEmpty());
}

TEST(StringTest, StringListHoldsCopies) {
	Common::StringList list;
	String line("first");
	list.push_back(line);
	// The list entry and line may share a buffer up to here; the append must separate them.
	line += " changed";
	list.push_back("second");
	ASSERT_EQ(2, list.size());
	EXPECT_STREQ("first", list[0].c_str());
	EXPECT_STREQ("second", list[1].c_str());
}

using StringDeathTest = ::testing::Test;

TEST_F(StringDeathTest, AssertionsOnMisuse) {
	String s("abc");
	// Index 3 is the terminator. It exists in the buffer, but indexing stops at the last
	// character.
	EXPECT_DEATH((void)s[3], "_str && idx >= 0 && idx < _len");
	EXPECT_DEATH((void)s[-1], "_str && idx >= 0 && idx < _len");
	EXPECT_DEATH((void)String()[0], "_str && idx >= 0 && idx < _len");
	EXPECT_DEATH((void)s.hasPrefix(nullptr), "x != 0");
	EXPECT_DEATH((void)s.hasSuffix(nullptr), "x != 0");
	// The cast selects the overload for C strings.
	EXPECT_DEATH((void)(s == (const char *)nullptr), "x != 0");
	EXPECT_DEATH((void)(s != (const char *)nullptr), "x != 0");
}

} // End of anonymous namespace
