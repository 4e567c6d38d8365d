// SCUMM messages: escape codes converted (numbers, verbs, names, strings, Korean particles),
// the buffer bound, version 8 arguments, and the language bundles of The Dig and COMI.
#include "scumm/resource.h"
#include "scumm/scumm_v7.h"
#include "scumm/verbs.h"
#include "support/scumm/image.h"

#include "scumm_fixture.h"

#include <cstring>

namespace ScummTest {
namespace string_messages_test {

using namespace ScummTestData;

// Drives the engine's message converter and its translation lookup directly, without drawing
// anything. Each test starts an engine in a minimal room, plants the variables, verbs, names and
// strings that a message refers to, then compares the converted bytes with the expected ones. The
// bundle tests also write a language file and call the translation step by itself. Engine state
// set in a test carries over to its later checks, so the order of the lines within a test matters.
class Messages : public ScummFixture {
protected:
	Scumm::ScummEngine *start(int version = 5, const char *gameid = "monkey2", const Files &extra = {}) {
		// The files have to be in place before the engine starts, as the bundle tests expect the
		// language file to be loaded once start returns.
		writeFiles(extra);
		Scumm::ScummEngine *e = enterRoom(version, gameid, minimalRoom(version, 320, 144));
		return e;
	}
	// The size comes from the std::string, so zeros inside the text are kept, and one terminating
	// zero is stored after it.
	static void putResource(Scumm::ScummEngine *e, int type, int n, const std::string &text) {
		byte *p = e->res.createResource(type, n, (uint32)text.size() + 1);
		memcpy(p, text.c_str(), text.size() + 1);
	}
	// The message is copied by its length, because code arguments may hold zeros, and gets its own
	// terminator. The result is likewise built from the returned length n, not up to the first
	// zero.
	static std::string convert(Scumm::ScummEngine *e, const std::string &msg, int size = 256) {
		std::vector<byte> in(msg.begin(), msg.end());
		in.push_back(0);
		std::vector<byte> out(size);
		const int n = e->convertMessageToString(in.data(), out.data(), size);
		return std::string((const char *)out.data(), n);
	}
	// Variable 100 holds value.
	static void setVar(Scumm::ScummEngine *e, int var, int value) { e->writeVar(var, value); }
};

TEST_F(Messages, EscapeCodesTurnIntoText) {
	Scumm::ScummEngine *e = start();
	// Messages name these variables in two bytes, low byte first: \x64\x00 is 100, \x65\x00 is 101
	// and \x66\x00 is 102.
	setVar(e, 100, -42);
	setVar(e, 101, 7);   // a verb id
	setVar(e, 102, 300); // an object
	// The verb's text is stored under its slot, not its id: variable 101 gives 7, slot 3 has
	// verbid 7, so resource 3 supplies "open".
	e->_verbs[3].verbid = 7;
	e->_verbs[3].type = 0;
	e->_verbs[3].saveid = 0;
	putResource(e, Scumm::rtVerb, 3, "open");
	e->_newNames[0] = 300;
	putResource(e, Scumm::rtObjectName, 0, "door");
	// The std::string stops at the literal's \x00, so the terminator added by putResource serves
	// as the high byte of the argument.
	putResource(e, Scumm::rtString, 2, "key\xFF\x04\x64\x00");
	struct Case {
		const char *name;
		std::string msg, text;
	} cases[] = {
	    {"a negative number", std::string("n=\xFF\x04\x64\x00!", 7), "n=-42!"},
	    {"a verb", std::string("\xFF\x05\x65\x00 it", 7), "open it"},
	    {"a name", std::string("the \xFF\x06\x66\x00", 8), "the door"},
	    {"a string, converted itself", std::string("a \xFF\x07\x02\x00", 6), "a key-42"},
	    {"codes copied through", "a\xFF\x01" "b\xFF\x02\xFF\x03\xFF\x08", "a\xFF\x01" "b\xFF\x02\xFF\x03\xFF\x08"},
	    {"codes with arguments", std::string("\xFF\x0C\x05\x00x\xFF\x0E\x01\x00", 9), std::string("\xFF\x0C\x05\x00x\xFF\x0E\x01\x00", 9)},
	    {"@ dropped", "a@b", "ab"},
	    {"no verb", std::string("[\xFF\x05\x64\x00]", 6), "[]"},
	    {"no string 0", std::string("[\xFF\x07\x00\x00]", 6), "[]"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(convert(e, c.msg), c.text) << c.name;
	// A resource whose last code's argument is cut by its end.
	byte *cut = e->res.createResource(Scumm::rtString, 6, 4);
	// The four bytes fill the resource: x, the code and the low byte of its argument, with no high
	// byte and no terminator. Only the x before the code may come out.
	memcpy(cut, "x\xFF\x04\x64", 4);
	byte out[16];
	EXPECT_EQ(e->convertMessageToString(cut, out, sizeof(out)), 1);
	EXPECT_STREQ((const char *)out, "x");
	EXPECT_EQ(e->convertMessageToString(nullptr, (byte *)"", 1), 0);
}

TEST_F(Messages, UnknownCodesAndAFullBufferAreErrors) {
	Scumm::ScummEngine *e = start();
	// EXPECT_DEATH runs its statement in a child process, so this engine can still be used
	// afterwards.
	EXPECT_DEATH(convert(e, "a\xFF\x0B" "xyz"), "string escape sequence 11 unknown");
	EXPECT_DEATH(convert(e, "abcdef", 4), "buffer overflow");
	// Of the six digits, three fit in the 4 bytes beside the terminator.
	setVar(e, 100, 123456);
	// A number cut to the room left, then the rest overflows.
	EXPECT_EQ(convert(e, std::string("\xFF\x04\x64\x00", 4), 4), "123");
}

TEST_F(Messages, AStringThatInsertsItselfEnds) {
	Scumm::ScummEngine *e = start();
	// The outer message adds no text of its own. Seven nested levels add "ab" each, 14 characters,
	// and the next insertion adds nothing and raises no error.
	putResource(e, Scumm::rtString, 2, std::string("ab\xFF\x07\x02\x00", 6));
	EXPECT_EQ(convert(e, std::string("\xFF\x07\x02\x00", 4)), "ababababababab"); // 8 levels with the outer one
}

TEST_F(Messages, VersionEightArgumentsTakeFourBytes) {
	Scumm::ScummEngine *e = start(8, "comi");
	setVar(e, 100, 5);
	EXPECT_EQ(convert(e, std::string("\xFF\x04\x64\x00\x00\x00", 6)), "5");
	// All four argument bytes must be copied: if two were taken, the next zero would end the
	// message before the b. The literal is split because b is a hex digit and would join the
	// escape.
	const std::string colour("a\xFF\x0C\x05\x00\x00\x00" "b", 8);
	EXPECT_EQ(convert(e, colour), colour);
}

// A Korean game with two-byte text on: particles after the names inserted before them.
TEST_F(Messages, KoreanParticlesFollowTheFinalConsonant) {
	Scumm::ScummEngine *e = start();
	e->_cjkMode = true;
	const std::string book = "\xC3\xA5", sea = "\xB9\xD9\xB4\xD9", road = "\xB1\xE6"; // chaek, bada, gil
	putResource(e, Scumm::rtString, 2, book);
	putResource(e, Scumm::rtString, 3, sea);
	putResource(e, Scumm::rtString, 4, road);
	putResource(e, Scumm::rtString, 5, "Bob");
	auto particle = [&](int string, int k) {
		// Inserts the string, then repeats code 7 with 0x80 as the argument's high byte, which
		// asks for particle k instead of string k.
		return convert(e, std::string("\xFF\x07", 2) + (char)string + '\0' + "\xFF\x07" + (char)k + "\x80");
	};
	struct Case {
		int string, k;
		std::string text;
	} cases[] = {
	    {2, 3, book + "\xC0\xBB"}, // eul
	    {3, 3, sea + "\xB8\xA6"},  // reul
	    {3, 2, sea + "\xB0\xA1"},  // ga
	    {2, 5, book + "\xC0\xBA"}, // eun
	    {2, 0, book + "\xC0\xB8"}, // eu(ro)
	    {4, 0, road},              // after rieul: nothing
	    {3, 0, sea},
	    {4, 3, road + "\xC0\xBB"},
	    {5, 3, "Bob\xB8\xA6"},     // no Hangul: the first of the pair
	    {2, 6, book},              // not defined
	};
	// The same word can take either form: road ends in rieul, which counts as an open syllable for
	// k 0, so nothing is added, but as a closed one for k 3.
	for (const Case &c : cases)
		EXPECT_EQ(particle(c.string, c.k), c.text) << c.string << " " << c.k;

	// Monkey Island 2's verbs take their particle after the name before them.
	setVar(e, 101, 10);
	e->_verbs[2].verbid = 10;
	putResource(e, Scumm::rtVerb, 2, "give");
	// With 0x80 in the high byte, the particle appears in place of the verb's text "give".
	EXPECT_EQ(convert(e, std::string("\xFF\x07\x03\x00\xFF\x05\x65\x80", 8)), sea + "\xBF\xCD"); // wa
	e->_cjkMode = false;
	EXPECT_EQ(convert(e, std::string("\xFF\x07\x03\x00\xFF\x05\x65\x00", 8)), sea + "give");
}

TEST_F(Messages, TheDigBundleTranslatesTaggedLines) {
	// An @ line opens a section and its numbered lines are the entries, found by a three-digit
	// number: 7 under @NEW answers to NEW.007.
	const std::string bundle =
	    "!header\r\nh\r\n@CATHPLAT\r\n068/Links\r\n070/Rechts %___ und %___\r\n# note\r\n@NEW\r\n7/Schwaches Licht\r\n"
	    "8 no slash\r\n@PU\r\n1/never\n@SKY\r\n008/Ausgang";
	Scumm::ScummEngine_v7 *e = static_cast<Scumm::ScummEngine_v7 *>(start(7, "dig", {{"language.bnd", bundle}}));
	ASSERT_TRUE(e->_existLanguageFile);
	byte out[432];
	struct Case {
		const char *name;
		std::string msg, text, tag;
	} cases[] = {
	    {"a section's entry", "/CATHPLAT.068/left", "Links", "CATHPLAT.068"},
	    {"a tag in lower case", "/cathplat.068/left", "Links", "CATHPLAT.068"},
	    {"a fixed-up line", "faint light", "Schwaches Licht", "NEW.007"},
	    {"the last line, without a line end", "exit", "Ausgang", "SKY.008"},
	    {"untranslated, its codes kept", "/NEW.099/a\xFF\x01" "b", "a\xFF\x01" "b", "NEW.099"},
	    {"no tag", "plain", "plain", ""},
	    {"a bad line is skipped", "/NEW.008/x", "x", "NEW.008"},
	    {"escapes fill the blanks", std::string("/CATHPLAT.070/right \xFF\x04\x01\x00 \xFF\x04\x02\x00", 29),
	     std::string("Rechts \xFF\x04\x01\x00 und \xFF\x04\x02\x00", 18), "CATHPLAT.070"},
	};
	for (const Case &c : cases) {
		memset(out, 0, sizeof(out));
		e->translateText((const byte *)c.msg.c_str(), out, sizeof(out));
		// Compared by length, since escape arguments hold zeros that would end a C string early.
		EXPECT_EQ(std::string((const char *)out, c.text.size()), c.text) << c.name;
		// The tag is kept even when no entry matches: NEW.099 shows the message's own text but is
		// still recorded.
		EXPECT_STREQ(e->_lastStringTag, c.tag.c_str()) << c.name;
	}
	// A tag too long for its 12 characters is cut; PU_M001 is never looked up.
	e->translateText((const byte *)"/PU_M001/text", out, sizeof(out));
	EXPECT_STREQ((const char *)out, "text");
	e->translateText((const byte *)"/ABCDEFGHIJKLMNOP/t", out, sizeof(out));
	EXPECT_STREQ(e->_lastStringTag, "ABCDEFGHIJKL");
	// The destination's size holds.
	byte small[4];
	e->translateText((const byte *)"/CATHPLAT.068/left", small, sizeof(small));
	EXPECT_STREQ((const char *)small, "Lin");
}

TEST_F(Messages, ScrambledDigEntriesStayUntranslatedAndUnknownLinesAreErrors) {
	Scumm::ScummEngine_v7 *e =
	    static_cast<Scumm::ScummEngine_v7 *>(start(7, "dig", {{"language.bnd", "@A\r\n001/plain\r\ne\r\n002/\x13\x14\r\n"}}));
	byte out[64];
	e->translateText((const byte *)"/A.001/x", out, sizeof(out));
	EXPECT_STREQ((const char *)out, "plain");
	// The entry follows the e line, so the text behind the tag is used instead of its bytes.
	e->translateText((const byte *)"/A.002/y", out, sizeof(out));
	EXPECT_STREQ((const char *)out, "y");
	_game->writeFile("language.bnd", "@A\r\n?what\r\n");
	// The pattern has to match the engine's spelling letter for letter.
	EXPECT_DEATH(e->loadLanguageBundle(), "Unknwon languag.bnd entry found: '\\?what'");
}

TEST_F(Messages, TheCurseOfMonkeyIslandBundleHasUpperCaseTagsAndLineBreaks) {
	const std::string tab = "greet01\tHello\\nthere\r\nNOSPACE\r\nlongertag9 skipped\r\nBYE01 Bye";
	Scumm::ScummEngine_v7 *e = static_cast<Scumm::ScummEngine_v7 *>(start(8, "comi", {{"language.tab", tab}}));
	ASSERT_TRUE(e->_existLanguageFile);
	// Four lines give two entries: NOSPACE has no separator, and longertag9 is skipped.
	EXPECT_EQ(e->_languageIndexSize, 2);
	byte out[64];
	e->translateText((const byte *)"/GREET01/hi", out, sizeof(out));
	// The file holds a backslash and an n, which become a real line break.
	EXPECT_STREQ((const char *)out, "Hello\nthere");
	e->translateText((const byte *)"/bye01/bye", out, sizeof(out));
	EXPECT_STREQ((const char *)out, "Bye");
	// Messages of version 8 go through the bundle before their codes.
	EXPECT_EQ(convert(e, "/BYE01/bye"), "Bye");
}

TEST_F(Messages, WithoutABundleLinesStayAsTheyAre) {
	Scumm::ScummEngine_v7 *e = static_cast<Scumm::ScummEngine_v7 *>(start(7, "dig"));
	EXPECT_FALSE(e->_existLanguageFile);
	// The tag is cut off even when there is no bundle to look it up in.
	EXPECT_EQ(convert(e, "/CATHPLAT.068/left"), "left");
}

} // End of namespace string_messages_test
} // End of namespace ScummTest
