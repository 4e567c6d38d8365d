// SCUMM versions 3 to 5: the print opcodes' text slots and the string resource opcodes.
#include "script_fixture.h"

#include <string>

namespace ScummTest {
namespace script_v5_text_test {

using namespace ScummTestData;

// Assembles short print and string scripts, runs each as script 2 and compares the engine's text
// slots, string resources and globals with the operands in the script. The version 5 tests hand
// finished code to freshV5, while the version 3 test puts its script into an engine from
// oldEngine. Globals 100 and 101 carry results out of the scripts, and the last test expects the
// engine to stop with a message.
class ScummV5Text : public ScriptFixture {};

TEST_F(ScummV5Text, PrintingSetsTheSlotOfItsActor) {
	V5Script s;
	// The first print has no text and closes its list with 0xFF. The second ends with its text, so
	// it needs no 0xFF; the length 6 keeps the zero after "Hello", without which the following
	// move would be read as text.
	s.ins("o5_print", {byteOp(lit(254))}).raw(u8(0) + le16(30) + le16(40) + u8(1) + u8(7) + u8(4) + u8(0xFF))
	    .ins("o5_print", {byteOp(lit(1))}).raw(u8(2) + le16(200) + u8(7) + u8(15)).raw(std::string("Hello", 6))
	    .ins("o5_move", {result(100), wordOp(lit(1))})
	    .ins("o5_stopObjectCode", {});
	// the text prints in charset 1
	_charsets[1] = ScummTestData::charBlock(1, 8, 128, {{'H', ScummTestData::solidGlyph(4, 8, 1)}});
	Scumm::ScummEngine_v5 *e = freshV5(s.code());
	ASSERT_NE(e, nullptr);
	e->initCharset(1);
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(global(e, 100), 1) << "the text is passed over";
	// No text: the new values become slot 1's defaults.
	EXPECT_EQ(e->_string[1]._default.xpos, 30);
	EXPECT_EQ(e->_string[1]._default.ypos, 40);
	EXPECT_EQ(e->_string[1]._default.color, 7);
	EXPECT_TRUE(e->_string[1]._default.center);
	// With text: slot 0 keeps its defaults in version 5.
	EXPECT_EQ(e->_string[0].right, 200);
	EXPECT_TRUE(e->_string[0].overhead);
	EXPECT_NE(e->_string[0]._default.right, 200);
}

TEST_F(ScummV5Text, Version3PrintsKeepTheirPlace) {
	Scumm::ScummEngine_v5 *e = oldEngine("loom", false);
	V5Script s;
	// This print carries text, yet its position and height must still reach the defaults of slot
	// 0, unlike the version 5 print above, where 200 stays out of them.
	s.ins("o5_print", {byteOp(lit(1))}).raw(u8(0) + le16(12) + le16(34) + u8(6) + le16(9) + u8(15)).raw(std::string("a", 2))
	    .ins("o5_stopObjectCode", {});
	putScript(e, 2, s.code());
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(e->_string[0]._default.xpos, 12);
	EXPECT_EQ(e->_string[0]._default.ypos, 34);
	EXPECT_EQ(e->_string[0]._default.height, 9);
}

TEST_F(ScummV5Text, StringResources) {
	V5Script s;
	s.ins("o5_stringOps", {}).raw(u8(1) + u8(3)).raw(std::string("abc", 4))       // string 3 = "abc"
	    .ins("o5_stringOps", {}).raw(u8(2) + u8(4) + u8(3))                        // string 4 = copy of 3
	    .ins("o5_stringOps", {}).raw(u8(3) + u8(4) + u8(1) + u8('X'))              // 4[1] = 'X'
	    .ins("o5_stringOps", {}).raw(u8(4) + le16(100) + u8(4) + u8(2))            // g100 = 4[2]
	    .ins("o5_stringOps", {}).raw(u8(3) + u8(4) + u8(200) + u8('Y'))            // past the end
	    .ins("o5_stringOps", {}).raw(u8(5) + u8(5) + u8(10))                       // 10 zero bytes
	    .ins("o5_stringOps", {}).raw(u8(5) + u8(6) + u8(0))                        // freed
	    .ins("o5_getStringWidth", {result(101), byteOp(lit(3))})
	    .ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = freshV5(s.code());
	ASSERT_NE(e, nullptr);
	// String 6 must exist beforehand; otherwise the null check below would hold even if size 0
	// freed nothing.
	byte *six = e->res.createResource(Scumm::rtString, 6, 2);
	six[0] = 'z';
	e->runScript(2, false, false, nullptr);
	EXPECT_STREQ((const char *)e->getResourceAddress(Scumm::rtString, 3), "abc");
	// The copy has its own bytes: string 3 is still "abc". The write at index 200 lies past the
	// four bytes of string 4 and changes nothing.
	EXPECT_STREQ((const char *)e->getResourceAddress(Scumm::rtString, 4), "aXc");
	EXPECT_EQ(global(e, 100), 'c');
	ASSERT_NE(e->getResourceAddress(Scumm::rtString, 5), nullptr);
	EXPECT_EQ(Scumm::ResourceManager::blockSize(e->getResourceAddress(Scumm::rtString, 5)), 10u);
	EXPECT_EQ(e->getResourceAddress(Scumm::rtString, 6), nullptr);
	EXPECT_GT(global(e, 101), 0);
}

TEST_F(ScummV5Text, FatalTextOpcodes) {
	struct Case {
		std::string code;
		const char *message;
	};
	V5Script case3, case5, case8, missing, read;
	// The words 1 and 2 come back in the message, which shows that the operands are read before
	// the engine gives up.
	case3.ins("o5_print", {byteOp(lit(1))}).raw(u8(3) + le16(1) + le16(2));
	case5.ins("o5_print", {byteOp(lit(1))}).raw(u8(5));
	case8.ins("o5_print", {byteOp(lit(1))}).raw(u8(8) + le16(1) + le16(2));
	missing.ins("o5_stringOps", {}).raw(u8(3) + u8(9) + u8(0) + u8(1));
	read.ins("o5_stringOps", {}).raw(u8(4) + le16(100) + u8(9) + u8(0));
	const Case cases[] = {
		{case3.code(), "decodeParseString: Unhandled case 3: 1, 2"},
		{case5.code(), "decodeParseString: Unhandled case 5"},
		{case8.code(), "decodeParseString: Unhandled case 8"},
		{missing.code(), "String 9 does not exist"},
		{read.code(), "String 9 does not exist"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		Scumm::ScummEngine_v5 *e = freshV5(c.code);
		ASSERT_NE(e, nullptr);
		// The death test runs in a child process, so the engine of this process does not run the
		// script.
		EXPECT_DEATH(e->runScript(2, false, false, nullptr), c.message);
	}
}

} // End of namespace script_v5_text_test
} // End of namespace ScummTest
