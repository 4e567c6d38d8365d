// Humongous 7.0: the string-array operations on both array kinds, the sound starter, the
// resource, system and kernel operations, polygons, and scripts of built games using them.
#include "he_fixture.h"

#include "scumm/actor.h"
#include "scumm/charset.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/sound.h"
#include "scumm/wiz_he.h"
#include "support/scumm/charset.h"
#include "support/scumm/he70_script.h"
#include "support/scumm/image.h"
#include "support/scumm/objects.h"

#include <cstring>
#include <string>
#include <vector>

namespace ScummTest {
namespace he_script_v70he_test {

using namespace ScummTestData;

// The engines whose arrays the string operations meet: version 6 arrays (HE 7.0, 7.1) and
// the HE 7.2 ones.
struct EngineKind {
	const char *gameid;
	int he;
};
// Tests looping over these build a new engine for each entry. The order matters: start70 takes
// entry 0 and start71 casts the engine of entry 1.
const EngineKind kStringEngines[] = {{"activity", 70}, {"freddi", 71}, {"puttzoo", 72}};

class HE70Script_ : public HEFixture {
protected:
	// The engine is built as the class of its version but returned as the HE 7.0 base, so one test
	// body can serve all three.
	Scumm::ScummEngine_v70he *start(const EngineKind &k, const std::map<int, std::string> &scripts = {}) {
		if (k.he >= 72)
			return startHE<Scumm::ScummEngine_v72he>(k.gameid, k.he, scripts);
		return startHE<Scumm::ScummEngine_v70he>(k.gameid, k.he, scripts);
	}
	Scumm::ScummEngine_v70he *start70() { return start(kStringEngines[0]); }
	Scumm::ScummEngine_v71he *start71() { return static_cast<Scumm::ScummEngine_v71he *>(start(kStringEngines[1])); }

	// A game whose room 1 holds object 30 (16 x 16 at 40, 24), in the room and started.
	template <class Engine>
	Engine *startWithObject(const char *gameid, int he, const std::map<int, std::string> &scripts) {
		_game.reset(new TestSupport::TempDir());
		Game game(6, he);
		ObjectSpec o;
		o.number = 30;
		o.x = 40;
		o.y = 24;
		o.width = 16;
		o.height = 16;
		o.name = "kelp";
		// From HE 7.0 on the object images lie in the room-image resource.
		game.addRoom(1, 1, roomHeader(6, 320, 200, 1) + objectCode(6, o));
		game.addResource(kRoomImageResource, 1, 1,
		                 block("RMIM", block("RMIH", le16(0)) +
		                                   block("IM00", imageBlock(kBigImage, encodePicture(Picture(320, 200), 1))) +
		                                   objectImage(6, o)));
		// A second, plain room lets tests place an actor elsewhere or leave room 1.
		addHERoom(game, 2, 320, 200);
		for (const auto &s : scripts)
			game.addResource(kScriptResource, s.first, 1, scriptBlock(s.second));
		game.objects[30] = GlobalObject{0, 0, 1, 0, ""};
		// No sound or costume is added, but their tables get entries, so that number 1 can be
		// locked while 5000 lies outside.
		game.count[kSoundResource] = 10;
		game.count[kCostumeResource] = 10;
		game.sizes.globalObjects = 100;
		Scumm::ScummEngine *e = startBuilt(game, gameid);
		if (!e)
			return nullptr;
		withoutConsole(e);
		// Entering the room brings in its objects; until then getObjectIndex would have no object
		// 30 to find.
		e->startScene(1);
		return static_cast<Engine *>(e);
	}

	// A new string array holding the bytes; its id.
	static int makeString(Scumm::ScummEngine_v70he *e, const std::string &text) {
		// Array accessors take the number of a variable that holds the id, so variable 0 is used
		// for that and loses its former value. No closing 0 is written: textOf needs the array to
		// hold one after the text.
		const int id = e->setupStringArray((int)text.size());
		e->writeVar(0, id);
		// The cast to byte keeps values such as 0xE9 or 0xFF from turning negative where char is
		// signed.
		for (size_t i = 0; i < text.size(); i++)
			e->writeArray(0, 0, (int)i, (byte)text[i]);
		return id;
	}
	// The text of a string array up to its first 0, read through the engine's accessors.
	static std::string textOf(Scumm::ScummEngine_v70he *e, int id) {
		// Variable 0 is put back at the end, so looking at a text does not change what the
		// operation under test left there.
		const int saved = e->readVar(0);
		e->writeVar(0, id);
		std::string s;
		// The loop has no limit of its own: an array without a 0 ends in the bounds error of
		// readArray.
		for (int i = 0;; i++) {
			const int c = e->readArray(0, 0, i);
			if (!c)
				break;
			s += (char)c;
		}
		e->writeVar(0, saved);
		return s;
	}
	// A charset made the default of text slot 0: glyph widths 5 for 'a', 3 - 1 for 'b',
	// 4 + 2 for 'c', none for 'd'; 100 characters.
	static void loadMeasuringCharset(Scumm::ScummEngine_v70he *e, int id = 2) {
		// With 100 characters the codes run from 0 to 99, so 'd', which is 100, lies just past the
		// table.
		putCharset(e, id, charBlock(1, 8, 100, {{'a', solidGlyph(5, 8, 1)},
		                                        {'b', solidGlyph(3, 8, 1, -1)},
		                                        {'c', solidGlyph(4, 8, 1, 2)}}));
		e->_string[0]._default.charset = (byte)id;
	}
	// The resource is exactly as long as the block, so a test can hand in a cut block and have the
	// data really end there.
	static void putCharset(Scumm::ScummEngine_v70he *e, int id, const std::string &block) {
		byte *p = e->res.createResource(Scumm::rtCharset, id, (uint32)block.size());
		memcpy(p, block.data(), block.size());
	}
	// As a vector the four sides compare in one step, and a failure prints them all.
	static std::vector<int> sides(const Common::Rect &r) { return {r.left, r.top, r.right, r.bottom}; }
	// Gives the first waiting entry for the sound, or null if it is not queued. The pointer looks
	// into the queue itself, so it must be fetched again after a further request.
	static const Scumm::SoundQue2Entry *queued(Scumm::ScummEngine *e, int sound) {
		for (int i = 0; i < e->_soundFrontEnd->_soundQue2Pos; i++)
			if (e->_soundFrontEnd->_soundQue2[i].sound == sound)
				return &e->_soundFrontEnd->_soundQue2[i];
		return nullptr;
	}
};

TEST_F(HE70Script_, CopyAppendAndConcatBuildNewArraysOfBothKinds) {
	for (const EngineKind &k : kStringEngines) {
		SCOPED_TRACE(k.he);
		Scumm::ScummEngine_v70he *e = start(k);
		ASSERT_NE(e, nullptr);

		const char *copies[] = {"hello", "", "x"};
		for (const char *text : copies) {
			const int src = makeString(e, text);
			e->push(src);
			e->o70_copyString();
			const int dst = e->pop();
			// The copy must be an array of its own. Variable 0 holds the new id, as the operation
			// builds its result through that variable.
			EXPECT_NE(dst, src);
			EXPECT_EQ(e->readVar(0), dst);
			EXPECT_EQ(textOf(e, dst), text);
			EXPECT_EQ(textOf(e, src), text);
		}

		struct Append {
			const char *text;
			int start, end;
			const char *expected;
		};
		// Both ends count, so 2 to 4 of "abcdef" is "cde". An end before the start gives an empty
		// text, while an end of -1 means up to the end of the text.
		const Append appends[] = {
			{"abcdef", 2, 4, "cde"}, {"abcdef", 0, 0, "a"}, {"abcdef", 5, 5, "f"},
			{"abcdef", 3, 2, ""},    {"abcdef", 0, -1, "abcdef"},
		};
		for (const Append &c : appends) {
			SCOPED_TRACE(c.start * 100 + c.end);
			e->push(makeString(e, c.text));
			e->push(c.start);
			e->push(c.end);
			e->o70_appendString();
			EXPECT_EQ(textOf(e, e->pop()), c.expected);
		}

		struct Concat {
			const char *a, *b, *expected;
		};
		const Concat concats[] = {{"ab", "cd", "abcd"}, {"", "xy", "xy"}, {"ab", "", "ab"}, {"", "", ""}};
		for (const Concat &c : concats) {
			SCOPED_TRACE(std::string(c.a) + "+" + c.b);
			e->push(makeString(e, c.a));
			e->push(makeString(e, c.b));
			e->o70_concatString();
			EXPECT_EQ(textOf(e, e->pop()), c.expected);
		}
	}
}

TEST_F(HE70Script_, AppendingPastTheSourceFailsAtTheArrayEnd) {
	Scumm::ScummEngine_v70he *e = start70();
	ASSERT_NE(e, nullptr);
	e->push(makeString(e, "ab"));
	e->push(0);
	// 0 to 40 asks for 41 characters of a text of two. The error names array 0 because that is the
	// variable the source is read through.
	e->push(40);
	EXPECT_DEATH(e->o70_appendString(), "readArray: array 0 out of bounds");
	// Ranges no array can hold are refused when the array is made.
	pushAll(e, {makeString(e, "ab"), -5, 0x7FFFFFFF});
	// The span from -5 to 0x7FFFFFFF does not fit an int, so the pattern leaves the reported count
	// open. Death tests run in a child process, so the values of the call before still lie below
	// these on the stack.
	EXPECT_DEATH(e->o70_appendString(), "defineArray: array 0 of 1 x [0-9]+ elements");
	// An id that holds no array at all.
	e->push(49);
	EXPECT_DEATH(e->o70_copyString(), "readArray: invalid array 0 \\(49\\)");
}

TEST_F(HE70Script_, CompareOrdersByTheFirstDifferingByte) {
	struct Case {
		const char *a, *b;
		int expected;
	};
	// A text that is the beginning of the other is the smaller one. Bytes compare unsigned: 0xE9
	// is 233 and beats 'z' at 122, though as a signed char it would be -23.
	const Case cases[] = {
		{"ab", "abc", -1}, {"abc", "ab", 1}, {"abc", "abc", 0}, {"b", "a", 1},
		{"a", "b", -1},    {"", "", 0},      {"\xE9", "z", 1},
	};
	for (const EngineKind &k : kStringEngines) {
		SCOPED_TRACE(k.he);
		Scumm::ScummEngine_v70he *e = start(k);
		ASSERT_NE(e, nullptr);
		for (const Case &c : cases) {
			SCOPED_TRACE(std::string(c.a) + "/" + c.b);
			e->push(makeString(e, c.a));
			e->push(makeString(e, c.b));
			e->o70_compareString();
			EXPECT_EQ(e->pop(), c.expected);
		}
		const int good = makeString(e, "ok");
		// The second operand is looked at first.
		pushAll(e, {0, 0});
		EXPECT_DEATH(e->o70_compareString(), "o70_compareString: Reference to zeroed array pointer \\(0\\)");
		// The first operand is good here, so 48 must be the one named; in the next call the second
		// is good and the check has to reach the first.
		pushAll(e, {good, 48});
		EXPECT_DEATH(e->o70_compareString(), "o70_compareString: Reference to zeroed array pointer \\(48\\)");
		pushAll(e, {-7, good});
		EXPECT_DEATH(e->o70_compareString(), "o70_compareString: Reference to zeroed array pointer \\(-7\\)");
	}
}

TEST_F(HE70Script_, LengthsCountEscapeCodesWithTheirArguments) {
	struct Case {
		std::string text;
		int expected;
	};
	// Texts with a 0 inside need their length spelled out. The "B" is a literal of its own because
	// it would otherwise be read as one more hex digit of the escape before it.
	const Case cases[] = {
		{"hello", 5},
		{"", 0},
		// 0xFF 4 takes two argument bytes, the zero among them.
		{std::string("A\xFF\x04\x05\x00" "B", 6), 6},
		{std::string("A\xFF\x01" "B", 4), 4},
	};
	for (const EngineKind &k : kStringEngines) {
		SCOPED_TRACE(k.he);
		Scumm::ScummEngine_v70he *e = start(k);
		ASSERT_NE(e, nullptr);
		for (const Case &c : cases) {
			e->push(makeString(e, c.text));
			e->o70_getStringLen();
			EXPECT_EQ(e->pop(), c.expected) << c.text;
		}
		e->push(0);
		EXPECT_DEATH(e->o70_getStringLen(), "o70_getStringLen: Reference to zeroed array pointer \\(0\\)");
		e->push(5000);
		EXPECT_DEATH(e->o70_getStringLen(), "o70_getStringLen: Reference to zeroed array pointer \\(5000\\)");
	}
}

TEST_F(HE70Script_, CharIndexSearchesForwardOrBackwardWithinTheText) {
	struct Case {
		int start, end, value, expected;
	};
	// A start above the end searches backward: from 5 down to 1 the first 'b' is at 4. Both ends
	// count and are pulled into the text, so -3 acts as 0 and 99 finds 'c' at 2. Value 0 matches
	// the closing 0 at 6, and -1 means not found.
	const Case cases[] = {
		{0, 5, 'b', 1},   {5, 1, 'b', 4},  {5, 1, 'a', 3}, {4, 4, 'b', 4},   {0, 99, 'c', 2},
		{-3, 2, 'a', 0},  {2, -1, 'a', 0}, {0, 5, 'z', -1}, {0, 6, 0, 6}, {3, 1, 'a', 3},
		{2, 1, 'a', -1},
	};
	for (const EngineKind &k : kStringEngines) {
		SCOPED_TRACE(k.he);
		Scumm::ScummEngine_v70he *e = start(k);
		ASSERT_NE(e, nullptr);
		const int id = makeString(e, "abcabc");
		for (const Case &c : cases) {
			SCOPED_TRACE(c.start * 1000 + c.end);
			pushAll(e, {id, c.start, c.end, c.value});
			e->o70_getCharIndexInString();
			EXPECT_EQ(e->pop(), c.expected);
		}
	}
}

TEST_F(HE70Script_, WidthsComeFromTheDefaultCharsetOfTextSlotZero) {
	for (const EngineKind &k : kStringEngines) {
		SCOPED_TRACE(k.he);
		Scumm::ScummEngine_v70he *e = start(k);
		ASSERT_NE(e, nullptr);
		const int id = makeString(e, "abcd");

		// Without the charset loaded both measures give 0.
		e->_string[0]._default.charset = 5;
		// Drops the charset in case the game had loaded it, so both measures really meet an empty
		// slot.
		e->res.nukeResource(Scumm::rtCharset, 5);
		pushAll(e, {id, -1, -1});
		e->o70_getStringWidth();
		EXPECT_EQ(e->pop(), 0);
		pushAll(e, {id, 0, 3});
		e->o70_getStringLenForWidth();
		EXPECT_EQ(e->pop(), 0);

		loadMeasuringCharset(e);
		struct Char {
			int chr, width;
		};
		// Only the low byte of a character counts: 0x161 measures as 0x61, 'a'. 150 is past the
		// 100 characters and measures 0.
		const Char chars[] = {{'a', 5}, {'b', 2}, {'c', 6}, {'d', 0}, {0x161, 5}, {150, 0}};
		for (const Char &c : chars)
			EXPECT_EQ(e->getStringCharWidth(c.chr), c.width) << c.chr;

		struct Width {
			int start, end, expected;
		};
		// The range includes both ends, and -1, -1 means the whole text: 5 + 2 + 6 + 0 = 13. An
		// end of 40 is cut to the text and gives the same 13.
		const Width widths[] = {{-1, -1, 13}, {0, 1, 7}, {1, 2, 8}, {2, 2, 6}, {0, 40, 13}, {3, 3, 0}};
		for (const Width &c : widths) {
			SCOPED_TRACE(c.start * 100 + c.end);
			pushAll(e, {id, c.start, c.end});
			e->o70_getStringWidth();
			EXPECT_EQ(e->pop(), c.expected);
		}

		// The result is the index of the character at which the sum reaches the width: 6 is passed
		// by 'b' at sum 7, giving 1. If the sum stays below, as for 14, or the start is at or past
		// the end, it is the text's length, 4.
		struct Fit {
			int start, width, expected;
		};
		// Running sums from 0: 5, 7, 13, 13.
		const Fit fits[] = {{0, 5, 0}, {0, 6, 1}, {0, 7, 1}, {0, 12, 2}, {0, 14, 4},
		                    {1, 2, 1}, {1, 3, 2}, {0, 0, 0}, {4, 1, 4}, {9, 1, 4}};
		for (const Fit &c : fits) {
			SCOPED_TRACE(c.start * 100 + c.width);
			pushAll(e, {id, c.start, c.width});
			e->o70_getStringLenForWidth();
			EXPECT_EQ(e->pop(), c.expected);
		}
	}
}

TEST_F(HE70Script_, DamagedCharsetsMeasureTheirMissingGlyphsAsZero) {
	Scumm::ScummEngine_v70he *e = start70();
	ASSERT_NE(e, nullptr);
	std::string good = charBlock(1, 8, 100, {{'a', solidGlyph(5, 8, 1)}, {'b', solidGlyph(3, 8, 1)}});
	e->_string[0]._default.charset = 3;

	// The glyph table cut in the offset of 'b', and with it every glyph.
	putCharset(e, 3, good.substr(0, 33 + 4 * 'b' + 2));
	// The cut falls two bytes into the four-byte offset of 'b'. The offset of 'a' is still whole,
	// but the glyph it points to is gone, so both give 0.
	EXPECT_EQ(e->getStringCharWidth('b'), 0);
	EXPECT_EQ(e->getStringCharWidth('a'), 0);
	// Cut in the glyph of 'b', which lies after that of 'a'.
	putCharset(e, 3, good.substr(0, good.size() - 5));
	EXPECT_EQ(e->getStringCharWidth('a'), 5);
	EXPECT_EQ(e->getStringCharWidth('b'), 0);
	// An offset that points past the block.
	std::string far = good;
	// Each offset takes four bytes, lowest first, so this sets the highest byte of the one for 'a'
	// and sends it far past the block. 'b' keeps its own offset and width.
	far[33 + 4 * 'a' + 3] = 0x7F;
	putCharset(e, 3, far);
	EXPECT_EQ(e->getStringCharWidth('a'), 0);
	EXPECT_EQ(e->getStringCharWidth('b'), 3);
	// A block too short for the table's header.
	putCharset(e, 3, good.substr(0, 30));
	EXPECT_EQ(e->getStringCharWidth('a'), 0);
	// A whole text must measure 0 as well instead of stopping with an error.
	const int id = makeString(e, "ab");
	pushAll(e, {id, -1, -1});
	e->o70_getStringWidth();
	EXPECT_EQ(e->pop(), 0);
}

TEST_F(HE70Script_, StartSoundCollectsItsRequestUntilTheLastByte) {
	Scumm::ScummEngine_v70he *e = start70();
	ASSERT_NE(e, nullptr);
	// Sub-operation 232 takes its default channel from this variable, so a value other than 0 is
	// needed to see it arrive.
	e->_globalVars[e->VAR_MUSIC_CHANNEL] = 3;
	auto op = [&](int sub, std::initializer_list<int> values) {
		pushAll(e, values);
		feed(e, std::string(1, (char)sub));
		e->o70_startSound();
	};

	// 232 names the sound with its defaults; the flag sub-operations add up; 255 queues.
	op(231, {500});
	// Naming the sound puts the offset back from 500 to 0. Offset, frequency and channel must
	// therefore be given after 232, or they are lost.
	op(232, {7});
	EXPECT_EQ(e->_heSndOffset, 0);
	EXPECT_EQ(e->_heSndFrequency, 11025);
	EXPECT_EQ(e->_heSndChannel, 3);
	op(224, {22050});
	EXPECT_EQ(e->_heSndFrequency, 22050);
	op(231, {1234});
	op(230, {2});
	// These four take no value and add one bit each: together 4 + 2 + 1 + 16 = 23. Nothing may be
	// queued before 255.
	op(9, {});
	op(164, {});
	op(245, {});
	op(56, {});
	EXPECT_EQ(queued(e, 7), nullptr);
	op(255, {});
	const Scumm::SoundQue2Entry *q = queued(e, 7);
	ASSERT_NE(q, nullptr);
	EXPECT_EQ(q->offset, 1234);
	EXPECT_EQ(q->channel, 2);
	EXPECT_EQ(q->flags, 4 | 2 | 1 | 16);
	EXPECT_EQ(e->_heSndFlags, 0);

	// 25 queues at once and leaves flag 16 for the next request.
	op(25, {9, 77});
	// The offset 1234 and channel 2 of the earlier request must not show up here: this sound is
	// queued with 0 for both.
	q = queued(e, 9);
	ASSERT_NE(q, nullptr);
	EXPECT_EQ(q->offset, 0);
	EXPECT_EQ(q->channel, 0);
	EXPECT_EQ(q->flags, 8);
	EXPECT_EQ(e->_heSndFlags, 16);
	op(232, {11});
	op(255, {});
	q = queued(e, 11);
	ASSERT_NE(q, nullptr);
	// 232 leaves the flags alone, so the 16 left by the request before travels with this sound.
	EXPECT_EQ(q->flags, 16);
	EXPECT_EQ(q->channel, 3);

	// 23 names the sound and takes its three values.
	e->push(1000);
	// The sound is the deepest of the three values. The 1000 pushed before them must be on top
	// afterwards, which shows that exactly three were taken.
	op(23, {12, 40, 5});
	EXPECT_EQ(e->_heSndSoundId, 12);
	EXPECT_EQ(e->pop(), 1000);

	feed(e, std::string(1, (char)100));
	EXPECT_DEATH(e->o70_startSound(), "o70_startSound invalid case 100");
}

TEST_F(HE70Script_, PickingUpMarksTheObjectTakenOnlyInHE70) {
	struct Case {
		const char *gameid;
		int he;
		bool taken;
	};
	const Case cases[] = {{"activity", 70, true}, {"freddi", 71, false}};
	V6Script inventory;
	// The script copies its first argument to variable 120, so finding 30 there proves that it ran
	// and was told which object was picked up.
	inventory.pushVar(v6Local(0)).setVar(120).ins("o6_stopObjectCode");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.he);
		Scumm::ScummEngine_v70he *e =
		    startWithObject<Scumm::ScummEngine_v70he>(c.gameid, c.he, {{1, stopCode(6)}, {3, inventory.code()}});
		ASSERT_NE(e, nullptr);
		ASSERT_GE(e->getObjectIndex(30), 0);
		e->_globalVars[e->VAR_EGO] = 2;
		e->_globalVars[e->VAR_INVENTORY_SCRIPT] = 3;
		// Starting from state 0, a state of 1 can only come from the pickup. HE 7.1 leaves both
		// the state and class 32 alone.
		e->putState(30, 0);
		// Room 0: the object's own room.
		pushAll(e, {30, 0});
		e->o70_pickupObject();
		EXPECT_EQ(e->getOwner(30), 2);
		EXPECT_EQ(e->findInventory(2, 1), 30);
		EXPECT_EQ(e->readVar(120), 30);
		EXPECT_EQ(e->getClass(30, 32), c.taken);
		EXPECT_EQ(e->getState(30), c.taken ? 1 : 0);
		pushAll(e, {31, 1});
		EXPECT_DEATH(e->o70_pickupObject(), "Object 31 not found in room 1");
	}
}

// A verb's image is an object's OBIM block, looked up where the room keeps its images: from
// HE 7.0 on in the room image beside the background.
TEST_F(HE70Script_, VerbImagesComeFromTheObjectImagesOfTheRoomImage) {
	for (const EngineKind &k : kStringEngines) {
		SCOPED_TRACE(k.he);
		Scumm::ScummEngine_v70he *e = startWithObject<Scumm::ScummEngine_v70he>(k.gameid, k.he, {{1, stopCode(6)}});
		ASSERT_NE(e, nullptr);
		// The arguments are room 1, object 30 and verb 1; the image is then looked for under the
		// verb's number.
		e->setVerbObject(1, 30, 1);
		const byte *image = e->getResourceAddress(Scumm::rtVerb, 1);
		ASSERT_NE(image, nullptr);
		EXPECT_EQ(std::string((const char *)image, 4), "OBIM");
		EXPECT_EQ(e->getObjectIdFromOBIM(image), 30);
	}
}

TEST_F(HE70Script_, ActorRoomAsksTheObjectTableAboveTheActors) {
	Scumm::ScummEngine_v70he *e = startWithObject<Scumm::ScummEngine_v70he>("activity", 70, {{1, stopCode(6)}});
	ASSERT_NE(e, nullptr);
	// Actor 3 is put into room 2 while room 1 is shown, so the answer must come from the actor and
	// not from the current room.
	e->derefActor(3)->putActor(10, 10, 2);
	e->push(3);
	e->o70_getActorRoom();
	EXPECT_EQ(e->pop(), 2);
	e->push(30);
	e->o70_getActorRoom();
	EXPECT_EQ(e->pop(), 1);
	e->push(-1);
	EXPECT_DEATH(e->o70_getActorRoom(), "Invalid actor -1 in o70_getActorRoom");
}

TEST_F(HE70Script_, ResourceRoutinesLockLoadAndFree) {
	Scumm::ScummEngine_v70he *e = startWithObject<Scumm::ScummEngine_v70he>("activity", 70, {{1, stopCode(6)}, {2, stopCode(6)}});
	ASSERT_NE(e, nullptr);
	Scumm::ResourceManager &res = e->res;
	auto op = [&](int sub, std::initializer_list<int> values) {
		pushAll(e, values);
		feed(e, std::string(1, (char)sub));
		e->o70_resourceRoutines();
	};

	// 116 and 239 take nothing from the stack.
	e->push(55);
	// The 55 lies where a value would be. If either call popped something, it would no longer be
	// on top.
	op(116, {});
	op(239, {});
	EXPECT_EQ(e->pop(), 55);
	// The ignored ones take their value.
	e->push(56);
	op(120, {1});
	op(203, {1});
	EXPECT_EQ(e->pop(), 56);

	op(100, {2});
	EXPECT_TRUE(res.isResourceLoaded(Scumm::rtScript, 2));
	op(108, {2});
	EXPECT_TRUE(res.isLocked(Scumm::rtScript, 2));
	op(112, {2});
	EXPECT_FALSE(res.isLocked(Scumm::rtScript, 2));
	// Scripts past the global ones are left alone.
	op(108, {e->_numGlobalScripts});

	// The counter is the low seven bits of the flags, and 0x7F is its highest value. The mask
	// leaves the remaining bit out of the comparison.
	op(104, {2});
	EXPECT_EQ(res.flags[Scumm::rtScript][2] & 0x7F, 0x7F);
	// A resource not in memory has no counter to set.
	op(105, {1});
	EXPECT_FALSE(res.isResourceLoaded(Scumm::rtSound, 1));

	// A room and its image are two resources from HE 7.0 on, so loading, ageing and locking must
	// each reach both.
	op(103, {2});
	EXPECT_TRUE(res.isResourceLoaded(Scumm::rtRoom, 2));
	EXPECT_TRUE(res.isResourceLoaded(Scumm::rtRoomImage, 2));
	op(107, {2});
	EXPECT_EQ(res.flags[Scumm::rtRoom][2] & 0x7F, 0x7F);
	EXPECT_EQ(res.flags[Scumm::rtRoomImage][2] & 0x7F, 0x7F);

	// Room numbers above 127 go through the pseudo-room map.
	e->_roomNumberMap[5] = 2;
	// 133 loses its high bit and becomes entry 5 of the map, which says 2; the lock has to land on
	// room 2 and its image.
	op(111, {128 + 5});
	EXPECT_TRUE(res.isLocked(Scumm::rtRoom, 2));
	EXPECT_TRUE(res.isLocked(Scumm::rtRoomImage, 2));
	op(115, {128 + 5});
	EXPECT_FALSE(res.isLocked(Scumm::rtRoom, 2));
	EXPECT_FALSE(res.isLocked(Scumm::rtRoomImage, 2));

	op(109, {1});
	// A lock needs just an entry in the table: sound 1 was found not to be in memory a few steps
	// above.
	EXPECT_TRUE(res.isLocked(Scumm::rtSound, 1));
	op(113, {1});
	EXPECT_FALSE(res.isLocked(Scumm::rtSound, 1));
	op(110, {1});
	EXPECT_TRUE(res.isLocked(Scumm::rtCostume, 1));
	op(114, {1});
	EXPECT_FALSE(res.isLocked(Scumm::rtCostume, 1));

	// The floating-object image of an object in the room.
	const int slot = e->getObjectIndex(30);
	ASSERT_GE(slot, 0);
	// The object is tied by hand to floating image 4. The sub-operations get the object's number,
	// 30, but must lock the resource named by this index.
	e->_objs[slot].flObjectIndex = 4;
	res.createResource(Scumm::rtFlObject, 4, 16);
	op(233, {30});
	EXPECT_TRUE(res.isLocked(Scumm::rtFlObject, 4));
	op(235, {30});
	EXPECT_FALSE(res.isLocked(Scumm::rtFlObject, 4));
	// Objects not in the room have none.
	op(233, {31});

	putCharset(e, 6, charBlock(1, 8, 10, {}));
	op(118, {6});
	EXPECT_FALSE(res.isResourceLoaded(Scumm::rtCharset, 6));

	feed(e, std::string(1, (char)124));
	e->push(1);
	EXPECT_DEATH(e->o70_resourceRoutines(), "o70_resourceRoutines: default case 124");
	feed(e, std::string(1, (char)109));
	// The sound table of this game has far fewer entries, so the number is refused by the resource
	// manager and not by the handler.
	e->push(5000);
	EXPECT_DEATH(e->o70_resourceRoutines(), "Illegal Glob type");
}

TEST_F(HE70Script_, ImagesAreLockedAndFreedFromHE72On) {
	Scumm::ScummEngine_v72he *e = startHE72();
	ASSERT_NE(e, nullptr);
	// Makes a table of ten images for the test, so that number 3 has an entry to be created in.
	e->allocResTypeData(Scumm::rtImage, Scumm::makeTag('A', 'W', 'I', 'Z'), 10, "images", Scumm::kDynamicResTypeMode);
	e->res.createResource(Scumm::rtImage, 3, 32);
	auto op = [&](int sub, int r) {
		e->push(r);
		feed(e, std::string(1, (char)sub));
		e->o70_resourceRoutines();
	};
	op(202, 3);
	EXPECT_TRUE(e->res.isLocked(Scumm::rtImage, 3));
	op(159, 3);
	EXPECT_FALSE(e->res.isLocked(Scumm::rtImage, 3));
	op(192, 3);
	EXPECT_FALSE(e->res.isResourceLoaded(Scumm::rtImage, 3));
}

TEST_F(HE70Script_, IsResourceLoadedAnswersAHundred) {
	Scumm::ScummEngine_v70he *e = start70();
	ASSERT_NE(e, nullptr);
	const int subs[] = {18, 226, 227, 228, 229};
	// Resource 7 is never loaded by the test, yet the answer is 100. The 42 below shows that one
	// value is taken for the one given back.
	for (int sub : subs) {
		pushAll(e, {42, 7});
		feed(e, std::string(1, (char)sub));
		e->o70_isResourceLoaded();
		EXPECT_EQ(e->pop(), 100);
		EXPECT_EQ(e->pop(), 42);
	}
	e->push(1);
	feed(e, std::string(1, (char)19));
	EXPECT_DEATH(e->o70_isResourceLoaded(), "o70_isResourceLoaded: default case 19");
}

TEST_F(HE70Script_, SystemOpsQuitAndPassTheirStrings) {
	Scumm::ScummEngine_v70he *e = start70();
	ASSERT_NE(e, nullptr);
	// The inline names are passed over, whatever their length.
	const std::string longName(300, 'n');
	// The 0x2A behind the closing 0 must be the next byte fetched; a name cut short or read too
	// far would leave the script at another place.
	for (int sub : {251, 252}) {
		feed(e, std::string(1, (char)sub) + longName + std::string(1, '\0') + "\x2A");
		e->o70_systemOps();
		EXPECT_EQ(e->fetchScriptByte(), 0x2A);
	}
	// These two take the id of a string array from the stack instead of a name from the script.
	for (int sub : {250, 253}) {
		e->push(makeString(e, longName));
		feed(e, std::string(1, (char)sub));
		e->o70_systemOps();
		// An id without an array is only named.
		e->push(0);
		feed(e, std::string(1, (char)sub));
		e->o70_systemOps();
	}
	EXPECT_FALSE(e->_quitRequested);
	for (int sub : {160, 244}) {
		// Cleared each time, so that each of the two sub-operations has to ask for the end by
		// itself.
		e->_quitRequested = false;
		feed(e, std::string(1, (char)sub));
		e->o70_systemOps();
		EXPECT_TRUE(e->_quitRequested);
	}
	feed(e, std::string(1, (char)159));
	EXPECT_DEATH(e->o70_systemOps(), "o70_systemOps invalid case 159");

	// The window caption stays; its string is passed over.
	feed(e, std::string(1, (char)1) + "Freddi Fish" + std::string(1, '\0') + "\x2B");
	e->o70_setWindowCaption();
	EXPECT_EQ(e->fetchScriptByte(), 0x2B);
}

TEST_F(HE70Script_, KernelFunctionsSwitchDrawingAndClipping) {
	Scumm::ScummEngine_v71he *e = start71();
	ASSERT_NE(e, nullptr);
	// Pushes the function number and its arguments, then how many there are. That count includes
	// the function number, so {27, 1, 2} is reported as 3.
	auto kernel = [&](std::initializer_list<int> args) {
		for (int a : args)
			e->push(a);
		e->push((int)args.size());
		e->o70_kernelSetFunctions();
	};
	Scumm::Actor *a = e->derefActor(2);

	kernel({21});
	EXPECT_EQ(e->_skipObjectDrawing, 1);
	kernel({22});
	EXPECT_EQ(e->_skipObjectDrawing, 0);

	// Cleared first, so that the mark seen below must come from function 24.
	a->_needRedraw = false;
	kernel({24});
	EXPECT_TRUE(e->_skipProcessActors);
	EXPECT_TRUE(a->_needRedraw);
	kernel({25});
	EXPECT_FALSE(e->_skipProcessActors);

	e->_fullRedraw = false;
	kernel({23});
	EXPECT_TRUE(e->_fullRedraw);

	a->_auxBlock.visible = true;
	a->_auxBlock.r = Common::Rect(4, 5, 20, 30);
	// Function 20 puts the actor's block into the engine's list with its rectangle unchanged.
	kernel({20, 2});
	ASSERT_EQ(e->_auxBlocksNum, 1);
	EXPECT_EQ(sides(e->_auxBlocks[0].r), sides(Common::Rect(4, 5, 20, 30)));
	// Function 26 leaves a rectangle whose bottom and right lie before its top and left, so it
	// covers nothing.
	kernel({26, 2});
	EXPECT_EQ(a->_auxBlock.r.top, 0);
	EXPECT_EQ(a->_auxBlock.r.left, 0);
	EXPECT_EQ(a->_auxBlock.r.bottom, -2);
	EXPECT_EQ(a->_auxBlock.r.right, -1);

	a->_clipOverride = Common::Rect(0, 0, 640, 480);
	// Only the bottom is replaced; the other three sides of the actor's clipping keep their
	// values.
	kernel({30, 2, 150});
	EXPECT_EQ(sides(a->_clipOverride), sides(Common::Rect(0, 0, 640, 150)));

	kernel({42, 10, 20, 300, 180});
	EXPECT_TRUE(e->_wiz->_clipOverrideEnabled);
	EXPECT_EQ(sides(e->_wiz->_clipOverride), sides(Common::Rect(10, 20, 300, 180)));
	kernel({43});
	EXPECT_FALSE(e->_wiz->_clipOverrideEnabled);

	EXPECT_DEATH(kernel({20, 90}), "Invalid actor 90 in o70_kernelSetFunctions: 20");
	EXPECT_DEATH(kernel({27, 1, 2}), "o70_kernelSetFunctions: default case 27 \\(param count 3\\)");
}

TEST_F(HE70Script_, TheHE70EngineHasNoActorQueues) {
	Scumm::ScummEngine_v70he *e = start70();
	ASSERT_NE(e, nullptr);
	Scumm::Actor *a = e->derefActor(2);
	a->_auxBlock.visible = true;
	a->_needRedraw = false;
	// Both functions get actor 2 and must be accepted. The redraw mark is looked at after the
	// pair, so it does not tell which of them set it.
	for (int f : {20, 24}) {
		e->push(f);
		e->push(2);
		e->push(2);
		e->o70_kernelSetFunctions();
	}
	EXPECT_TRUE(a->_needRedraw);
}

TEST_F(HE70Script_, PolygonsAreStoredHitAndErased) {
	Scumm::ScummEngine_v70he *e = start70();
	ASSERT_NE(e, nullptr);
	Scumm::Wiz &wiz = *e->_wiz;
	// Stores an upright rectangle as a polygon: the id first, then the four corners in order
	// around it, starting at the upper left.
	auto store = [&](int sub, int id, int x1, int y1, int x2, int y2) {
		pushAll(e, {id, x1, y1, x2, y1, x2, y2, x1, y2});
		feed(e, std::string(1, (char)sub));
		e->o70_polygonOps();
	};
	// Gives the id of the polygon under the point, or 0 if there is none, so ids must not be 0.
	auto hit = [&](int x, int y) {
		pushAll(e, {x, y});
		e->o70_polygonHit();
		return e->pop();
	};
	store(68, 5, 10, 10, 50, 40);
	store(69, 6, 100, 100, 140, 130);
	store(246, 7, 200, 10, 220, 30);
	store(248, 8, 0, 150, 20, 170);
	EXPECT_EQ(hit(20, 20), 5);
	EXPECT_EQ(hit(120, 110), 6);
	EXPECT_EQ(hit(210, 20), 7);
	EXPECT_EQ(hit(10, 160), 8);
	EXPECT_EQ(hit(80, 80), 0);
	int localFlags = 0;
	// Gathers the flags as one bit per polygon, id 5 being bit 0. The sum 2 + 8 means that 6 and 8
	// carry the flag, the ones stored by 69 and 248. Entries with id 0 are free and would shift by
	// a negative amount.
	for (const Scumm::Wiz::WizPolygon &p : wiz._polygons)
		if (p.id)
			localFlags |= p.flag << (p.id - 5);
	EXPECT_EQ(localFlags, 2 | 8);

	for (int sub : {28, 247}) {
		store(68, 9, 300, 0, 310, 10);
		// The two values are a range, both ends included: 7 goes along with 6 and 9, while 5
		// stays.
		pushAll(e, {6, 9});
		feed(e, std::string(1, (char)sub));
		e->o70_polygonOps();
		EXPECT_EQ(hit(20, 20), 5);
		EXPECT_EQ(hit(120, 110), 0);
		EXPECT_EQ(hit(210, 20), 0);
		EXPECT_EQ(hit(305, 5), 0);
		// Stores 6 again for the second round, which stores 9 itself, so that 247 also has
		// something to erase.
		store(69, 6, 100, 100, 140, 130);
	}
	feed(e, std::string(1, (char)70));
	EXPECT_DEATH(e->o70_polygonOps(), "o70_polygonOps: default case 70");
}

TEST_F(HE70Script_, AnHE70GameBuildsAndMeasuresItsStringsInAScript) {
	// "Pellmar" into array 100; a copy, the two joined, compared, measured, searched.
	V6Script s;
	// Each result goes straight into a variable of its own from here on, because the next string
	// operation reuses variable 0.
	s.push(0).ins("o6_arrayOps", 205).word(100).text("Pellmar");
	s.pushVar(100).byte(he70Opcode("o70_copyString")).setVar(101);
	s.pushVar(100).pushVar(101).byte(he70Opcode("o70_concatString")).setVar(102);
	s.pushVar(100).pushVar(101).byte(he70Opcode("o70_compareString")).setVar(103);
	s.pushVar(102).byte(he70Opcode("o70_getStringLen")).setVar(104);
	// In "PellmarPellmar" the search from 3 to 9 meets the first 'm' at 4.
	s.pushVar(102).push(3).push(9).push('m').byte(he70Opcode("o70_getCharIndexInString")).setVar(105);
	s.pushVar(102).push(1).push(4).byte(he70Opcode("o70_appendString")).setVar(106);
	// A hot spot, and what lies under two points.
	s.push(3).push(10).push(10).push(60).push(10).push(60).push(50).push(10).push(50);
	s.byte(he70Opcode("o70_polygonOps")).byte(69);
	s.push(30).push(30).byte(he70Opcode("o70_polygonHit")).setVar(107);
	// The hot spot spans 10 to 60 across, so the point at 70 misses it and must give 0.
	s.push(70).push(30).byte(he70Opcode("o70_polygonHit")).setVar(108);
	// The click's sound.
	s.push(4).byte(he70Opcode("o70_startSound")).byte(232);
	// 232 came first to name the sound; this adds flag 1 and the line below queues it. No channel
	// is given, so the default must be used.
	s.byte(he70Opcode("o70_startSound")).byte(245);
	s.byte(he70Opcode("o70_startSound")).byte(255);
	s.ins("o6_stopObjectCode");

	Scumm::ScummEngine_v70he *e = startHE<Scumm::ScummEngine_v70he>("activity", 70, {{1, stopCode(6)}, {2, s.code()}});
	ASSERT_NE(e, nullptr);
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(textOf(e, e->readVar(100)), "Pellmar");
	EXPECT_EQ(textOf(e, e->readVar(101)), "Pellmar");
	EXPECT_EQ(textOf(e, e->readVar(102)), "PellmarPellmar");
	EXPECT_EQ(e->readVar(103), 0);
	EXPECT_EQ(e->readVar(104), 14);
	EXPECT_EQ(e->readVar(105), 4);
	EXPECT_EQ(textOf(e, e->readVar(106)), "ellm");
	EXPECT_EQ(e->readVar(107), 3);
	EXPECT_EQ(e->readVar(108), 0);
	const Scumm::SoundQue2Entry *q = queued(e, 4);
	ASSERT_NE(q, nullptr);
	EXPECT_EQ(q->flags, 1);
	EXPECT_EQ(q->channel, e->_globalVars[e->VAR_MUSIC_CHANNEL]);
	// Leaving the room drops its polygons.
	e->startScene(2);
	// The same point gave 3 while the script ran in the former room.
	pushAll(e, {30, 30});
	e->o70_polygonHit();
	EXPECT_EQ(e->pop(), 0);
}

TEST_F(HE70Script_, AnHE72GameRunsTheStringOperationsOnItsOwnArrays) {
	V6Script s;
	s.pushVar(100).pushVar(101).byte(he70Opcode("o70_concatString")).setVar(102);
	s.pushVar(102).push(-1).push(-1).byte(he70Opcode("o70_getStringWidth")).setVar(103);
	// In "abca" the sums are 5, 7 and 13, so a width of 11 is reached at index 2.
	s.pushVar(102).push(0).push(11).byte(he70Opcode("o70_getStringLenForWidth")).setVar(104);
	// The operands are in reverse order here: "ca" against "ab" gives 1.
	s.pushVar(101).pushVar(100).byte(he70Opcode("o70_compareString")).setVar(105);
	s.ins("o6_stopObjectCode");
	Scumm::ScummEngine_v72he *e = startHE<Scumm::ScummEngine_v72he>("puttzoo", 72, {{1, stopCode(6)}, {2, s.code()}});
	ASSERT_NE(e, nullptr);
	// Must come before the script runs, as both measures would be 0 without a charset.
	loadMeasuringCharset(e);
	// The id moves to a variable of its own because the next makeString overwrites variable 0.
	e->writeVar(100, makeString(e, "ab"));
	e->writeVar(101, makeString(e, "ca"));
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(textOf(e, e->readVar(102)), "abca");
	EXPECT_EQ(e->readVar(103), 5 + 2 + 6 + 5);
	EXPECT_EQ(e->readVar(104), 2);
	EXPECT_EQ(e->readVar(105), 1);
	// The joined text must be stored as the string kind of the HE 7.2 arrays, which its characters
	// alone would not show.
	Scumm::ScummEngine_v72he::ArrayHeader *ah = e->lookupHEArray(102);
	ASSERT_NE(ah, nullptr);
	EXPECT_EQ(ah->type(), Scumm::ScummEngine_v72he::kArrayTypeString);
}

} // End of namespace he_script_v70he_test
} // End of namespace ScummTest
