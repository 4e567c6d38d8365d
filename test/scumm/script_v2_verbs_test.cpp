// SCUMM versions 1 and 2: sentences and the sentence line, verbs, the interface state,
// cut-scenes, overrides and picking objects up.
#include "common/config-manager.h"
#include "common/util.h"
#include "scumm/verbs.h"

#include "script_v2_fixture.h"

namespace ScummTest {
namespace script_v2_verbs_test {

using namespace ScummTestData;

// The tests assemble small scripts, run them on an engine made by startOld and then read engine
// fields and script variables. Most need the same setup: objects come from named() and setRoom(),
// verbs from makeVerb(), and _userState must have the right bit set before a sentence will print.
class ScriptV2Verbs : public ScriptV2Fixture {
protected:
	// A verb in slot (1-based) with an id and a name, made by the game's own opcode.
	void makeVerb(Scumm::ScummEngine *e, int slot, int id, const std::string &name, int prep = 0) {
		// The opcode counts slots from zero, so slot - 1 goes into the script and slot 4 here ends
		// up in _verbs[4]. The operands 1 and 2 are the position in units of 8 pixels, which gives
		// the 8 and 16 that the verb table test expects before a version's own offset.
		run(e, OldScript().insOp(0x7A, {oldByte(id), oldByte(1), oldByte(2), vb(slot - 1), oldByte(prep), oldText(name)})
		           .ins("o5_stopObjectCode", {})
		           .code());
	}
	// Builds an object with only a number and a name. Tests that need a preposition or verb code
	// fill those fields in on the returned copy before setRoom().
	static OldObjectCode named(int number, const std::string &name) {
		OldObjectCode o;
		o.number = number;
		o.name = name;
		return o;
	}
	static std::string line(Scumm::ScummEngine_v2 *e) { return (const char *)e->_sentenceLine; }
};

// The low bits of the state choose what changes: 0x04 the interface, 0x02 the cursor, 0x01 the
// freezing of scripts. The bits above carry the new values: 0x08 frozen, 0x10 cursor on, 0xE0 the
// interface parts. So 0x05 replaces the interface with 0 and unfreezes, but leaves the cursor
// alone because 0x02 is clear.
TEST_F(ScriptV2Verbs, UserStateBits) {
	struct Case {
		const char *platform;
		int before, state;
		int after;
		bool frozen;
		int cursor; // -1 unchanged
	};
	const Case cases[] = {
	    {nullptr, 0xE0, 0x0F, 0x00, true, 0},    // interface off, scripts frozen, cursor hidden
	    {nullptr, 0x00, 0xF7, 0xE0, false, 1},   // all on again
	    {nullptr, 0xE0, 0x05, 0x00, false, -1},  // interface only
	    {nullptr, 0x40, 0x00, 0x40, false, -1},  // nothing
	    {"nes", 0x1F, 0x64, 0x7F, false, -1},    // the NES replaces only bits 0xE0
	    {"nes", 0x0F, 0x12, 0x1F, false, 1},     // and mirrors the cursor in 0x10
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.state));
		Scumm::ScummEngine_v2 *e = startOld("maniac", c.platform, c.platform ? 1 : 2);
		// The script stops at its break and keeps its slot, so there is a running script whose
		// frozen flag can be read after the call.
		putScript(e, 9, OldScript().ins("o5_breakHere", {}).code() + '\0');
		e->runScript(9, false, false, nullptr);
		e->_userState = (uint16)c.before;
		// 7 is neither of the values the call can set, so finding it afterwards proves that the
		// cursor was not touched.
		e->_cursorState = 7;
		e->applyUserState((byte)c.state);
		EXPECT_EQ(e->_userState, c.after);
		EXPECT_EQ((e->vm.slot[slotOf(e, 9)].status & Scumm::kScriptFrozen) != 0, c.frozen);
		EXPECT_EQ(e->_cursorState, c.cursor < 0 ? 7 : c.cursor);
		// When the cursor bit is given, _userPut takes the same value as _cursorState.
		if (c.cursor >= 0) {
			EXPECT_EQ(e->_userPut, c.cursor);
		}
	}
}

// The operand packs two values: the high byte goes through the user state logic and the low byte
// into VAR_CURSORSTATE. 0xF705 therefore turns the interface on with 0xF7 and stores 5, while the
// low byte of 0x0F00 keeps the 3 set before it.
TEST_F(ScriptV2Verbs, CursorCommand) {
	Scumm::ScummEngine_v2 *e = startOld();
	e->_userState = 0xE0;
	var(e, e->VAR_CURSORSTATE) = 3;
	run(e, OldScript().ins("o2_cursorCommand", {vw(0x0F00)}).ins("o5_stopObjectCode", {}).code());
	EXPECT_EQ(e->_userState, 0);
	EXPECT_EQ(e->_cursorState, 0);
	EXPECT_EQ(var(e, e->VAR_CURSORSTATE), 3) << "a low byte of 0 leaves it";
	run(e, OldScript().ins("o2_cursorCommand", {vw(0xF705)}).ins("o5_stopObjectCode", {}).code());
	EXPECT_EQ(e->_userState, 0xE0);
	EXPECT_EQ(var(e, e->VAR_CURSORSTATE), 5);
}

TEST_F(ScriptV2Verbs, VerbsGetKeysColoursAndNames) {
	struct Case {
		const char *game;
		const char *platform;
		int version;
		bool demo;
		int slot;
		char key;
		int color, hicolor, dimcolor;
		int x, y;
	};
	// The keys follow the slots, five to a keyboard row: slot 1 is q, slot 6 is a, slot 15 is b,
	// and slot 16 has none. Demo mode changes only the normal colour, 2 to 13 in version 2 and 5
	// to 16 in version 1. The rows also differ in position: version 1 of maniac adds 8 to y, and
	// the NES adds 8 to x.
	const Case cases[] = {
	    {"maniac", nullptr, 2, false, 1, 'q', 2, 14, 8, 8, 16},
	    {"maniac", nullptr, 2, true, 15, 'b', 13, 14, 8, 8, 16},
	    {"zak", nullptr, 2, false, 16, 0, 2, 14, 8, 8, 16},
	    {"maniac", nullptr, 1, false, 6, 'a', 5, 7, 11, 8, 24},  // below the sentence line
	    {"maniac", nullptr, 1, true, 6, 'a', 16, 7, 11, 8, 24},
	    {"zak", nullptr, 1, false, 2, 'w', 5, 7, 11, 8, 16},
	    {"maniac", "nes", 1, false, 3, 'e', 1, 1, 1, 16, 16},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.game) + " v" + std::to_string(c.version) + " slot " + std::to_string(c.slot));
		Scumm::ScummEngine_v2 *e = startOld(c.game, c.platform, c.version);
		e->_demoModeOn = c.demo;
		// Must be set before the verb is made, because the new verb takes its charset from this
		// text slot.
		e->_string[0]._default.charset = 3;
		makeVerb(e, c.slot, 44, "Push", 2);
		const Scumm::VerbSlot &vs = e->_verbs[c.slot];
		EXPECT_EQ(vs.verbid, 44);
		EXPECT_EQ(vs.key, (uint8)c.key);
		EXPECT_EQ(vs.color, c.color);
		EXPECT_EQ(vs.hicolor, c.hicolor);
		EXPECT_EQ(vs.dimcolor, c.dimcolor);
		EXPECT_EQ(vs.curRect.left, c.x);
		EXPECT_EQ(vs.curRect.top, c.y);
		EXPECT_EQ(vs.prep, 2);
		EXPECT_EQ(vs.charset_nr, 3);
		EXPECT_EQ(vs.curmode, 1);
		EXPECT_STREQ((const char *)e->getResourceAddress(Scumm::rtVerb, c.slot), "Push");
	}

	Scumm::ScummEngine_v2 *e = startOld();
	makeVerb(e, 4, 44, "Push");
	// A first byte of 0xFF changes a mode instead of making a verb. It finds the verb by its id,
	// 44, and sets curmode to 2.
	run(e, OldScript().insOp(0x7A, {oldByte(0xFF), oldByte(44), oldByte(2)}).ins("o5_stopObjectCode", {}).code());
	EXPECT_EQ(e->_verbs[4].curmode, 2);
	// A first byte of 0 deletes, and this form names the slot rather than the id: the zero-based 3
	// is _verbs[4].
	run(e, OldScript().insOp(0x7A, {oldByte(0), vb(3)}).ins("o5_stopObjectCode", {}).code());
	EXPECT_EQ(e->_verbs[4].verbid, 0);
	// A slot past the table is refused.
	EXPECT_DEATH(makeVerb(e, 30, 44, "Push"), "0 < slot && slot < _numVerbs");
}

TEST_F(ScriptV2Verbs, SentenceLine) {
	struct Case {
		int language;
		int prep;
		const char *expected;
	};
	// The word between the objects depends on both the language and the preposition number.
	// Numbers 0 and 5 add no word and no extra space, so the line is just verb and objects.
	const Case cases[] = {
	    {Common::kLanguageEnglishUS, 2, "Use key with door"}, {Common::kLanguageGerman, 4, "Use key zu door"},
	    {Common::kLanguageFrench, 4, "Use key < door"},      {Common::kLanguageItalian, 3, "Use key su door"},
	    {Common::kLanguageSpanish, 1, "Use key en door"},    {Common::kLanguageSwedish, 1, "Use key in door"},
	    {Common::kLanguageEnglishUS, 0, "Use key door"},     {Common::kLanguageEnglishUS, 5, "Use key door"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.expected);
		Scumm::ScummEngine_v2 *e = startOld("zak");
		e->_gameLanguage = c.language;
		setRoom(e, {named(40, "key"), named(41, "door")});
		makeVerb(e, 1, 7, "Use");
		// 0x20 is the bit for the sentence line. Without it the sentence is not drawn, as
		// SentenceLineIsCutAndBounded checks.
		e->_userState = 0x20;
		// The printed word comes from this variable, not from an operand of o2_doSentence, so it
		// has to be set before the script runs.
		var(e, e->VAR_SENTENCE_PREPOSITION) = c.prep;
		// The last operand is the mode. Mode 2 prints the sentence and fills the VAR_SENTENCE
		// variables; SentencesQueueAndRun covers modes 0 and 1.
		run(e, OldScript().ins("o2_doSentence", {vb(7), vw(40), vw(41), oldByte(2)}).ins("o5_stopObjectCode", {}).code());
		EXPECT_EQ(line(e), c.expected);
		EXPECT_EQ(var(e, e->VAR_SENTENCE_VERB), 7);
		EXPECT_EQ(var(e, e->VAR_SENTENCE_OBJECT1), 40);
		EXPECT_EQ(var(e, e->VAR_SENTENCE_OBJECT2), 41);
		EXPECT_EQ(e->_sentenceNum, 0) << "a printed sentence leaves the queue";
	}
}

TEST_F(ScriptV2Verbs, SentenceLineIsCutAndBounded) {
	Scumm::ScummEngine_v2 *e = startOld("zak");
	// Names that together run far past the line and the buffer; '@' takes no room.
	setRoom(e, {named(40, std::string(30, '@') + std::string(150, 'k')), named(41, std::string(200, 'd'))});
	makeVerb(e, 1, 7, "Use");
	e->_userState = 0x20;
	run(e, OldScript().ins("o2_doSentence", {vb(7), vw(40), vw(41), oldByte(2)}).ins("o5_stopObjectCode", {}).code());
	// The line holds 40 visible characters: 4 for the verb and its space plus 36 letters. The 30
	// '@' stay in the text but are not counted, and the second name no longer fits at all.
	EXPECT_EQ(line(e), "Use " + std::string(30, '@') + std::string(36, 'k'));

	// Nothing is drawn while the sentence line is off, or for a verb without a name.
	e->_sentenceLine[0] = 0;
	// The other two interface bits stay on, so the empty line can only come from the missing 0x20.
	e->_userState = 0xC0;
	run(e, OldScript().ins("o2_doSentence", {vb(7), vw(40), vw(0), oldByte(2)}).ins("o5_stopObjectCode", {}).code());
	EXPECT_EQ(line(e), "");
	e->_userState = 0x20;
	// The line is enabled again, but no verb has id 8, so there is no name to print.
	run(e, OldScript().ins("o2_doSentence", {vb(8), vw(40), vw(0), oldByte(2)}).ins("o5_stopObjectCode", {}).code());
	EXPECT_EQ(line(e), "");
}

TEST_F(ScriptV2Verbs, NesSentenceLine) {
	Scumm::ScummEngine_v2 *e = startOld("maniac", "nes", 1);
	setRoom(e, {named(40, std::string(40, 'k')), named(41, "door")});
	// On the NES the prepositions are read from costume resource 78: two leading bytes, then
	// entries of eight bytes padded with zeros. Preposition 2 picks the third entry, "with", since
	// entry 0 is empty.
	std::string words(2, '\0');
	for (const char *w : {"", "in", "with", "on", "to"}) {
		std::string entry(w);
		entry.resize(8, '\0');
		words += entry;
	}
	e->res.createResource(Scumm::rtCostume, 78, (uint32)words.size());
	memcpy(e->getResourceAddress(Scumm::rtCostume, 78), words.data(), words.size());
	makeVerb(e, 1, 7, "Use");
	e->_userState = 0x80; // any of the three bits shows it on the NES
	var(e, e->VAR_SENTENCE_PREPOSITION) = 2;
	run(e, OldScript().ins("o2_doSentence", {vb(7), vw(40), vw(41), oldByte(2)}).ins("o5_stopObjectCode", {}).code());
	// The first row holds 30 characters, the verb with its space and 26 letters of the name. The
	// two bytes 0xFF 0x08 are inserted there, and the remaining 14 letters follow with the
	// preposition and the second name.
	const std::string expected = "Use " + std::string(26, 'k') + "\xFF\x08" + std::string(14, 'k') + "with door";
	EXPECT_EQ(line(e), expected.substr(0, 4 + 26 + 2 + 14 + 9));
	EXPECT_EQ(e->_string[2].xpos, 16);
	EXPECT_EQ(e->_string[2].color, 0);
}

// In version 1 the engine works out the preposition itself when it prints. The verb's own value
// wins, so {2, 4, 40} gives 2; a verb value of 0xFF passes the choice to the first object's code
// block, so {0xFF, 4, 40} gives 4. With no code block the result is 0.
TEST_F(ScriptV2Verbs, Version1DefaultPreposition) {
	struct Case {
		int verbPrep;
		int objectPrep;
		int object; // the sentence's first object: 40 is the key; an actor and an object not
		            // in the room have no code block, so they name no preposition
		int expected;
	};
	for (const Case &c : {Case{2, 4, 40, 2}, Case{0xFF, 4, 40, 4}, Case{0xFF, 0, 40, 0}, Case{0xFF, 4, 3, 0},
	                      Case{0xFF, 4, 45, 0}}) {
		Scumm::ScummEngine_v2 *e = startOld("maniac", nullptr, 1);
		OldObjectCode o = named(40, "key");
		o.preposition = (uint8_t)c.objectPrep;
		setRoom(e, {o, named(41, "door")});
		makeVerb(e, 1, 7, "Use", c.verbPrep);
		e->_userState = 0x20;
		run(e, OldScript().ins("o2_doSentence", {vb(7), vw(c.object), vw(0), oldByte(2)}).ins("o5_stopObjectCode", {}).code());
		EXPECT_EQ(var(e, e->VAR_SENTENCE_PREPOSITION), c.expected) << c.verbPrep << " " << c.object;
		EXPECT_EQ(e->_string[2].color, 16);
	}
}

TEST_F(ScriptV2Verbs, SentencesQueueAndRun) {
	Scumm::ScummEngine_v2 *e = startOld();
	OldObjectCode door = named(40, "door");
	// Verb 5 copies its context into variables 60 and 61, which shows both that it ran and with
	// what. The code for 253 sets variable 62 and then breaks, so its slot stays occupied and its
	// flags can be read.
	door.verbs = {{5, OldScript()
	                      .ins("o5_move", {oldResult(60), vwVar(8)})   // the active verb
	                      .ins("o5_move", {oldResult(61), vwVar(10)})  // the second object
	                      .ins("o5_stopObjectCode", {})
	                      .code()},
	              {253, OldScript().ins("o2_assignVarByte", {oldResult(62), oldByte(1)}).ins("o5_breakHere", {}).code() + '\0'}};
	setRoom(e, {door, named(41, "key")});

	// Mode 0: queued for the sentence script.
	run(e, OldScript().ins("o2_doSentence", {vb(5), vw(40), vw(41), oldByte(0)}).ins("o5_stopObjectCode", {}).code());
	ASSERT_EQ(e->_sentenceNum, 1);
	EXPECT_EQ(e->_sentence[0].verb, 5);
	EXPECT_EQ(e->_sentence[0].objectB, 41);
	EXPECT_EQ(e->_sentence[0].preposition, 1);
	// Nothing may have run yet: in mode 0 the sentence only waits in the queue, and the object's
	// code has not been started.
	EXPECT_EQ(var(e, 60), 0);

	// 0xFC empties the queue, 0xFB resets the sentence to the backup verb.
	var(e, e->VAR_BACKUP_VERB) = 9;
	var(e, e->VAR_SENTENCE_OBJECT1) = 40;
	// The sentence queued above is still waiting, which gives 0xFC something to clear. Both
	// special verbs take no further operands, so the next opcode follows directly after the verb
	// byte.
	run(e, OldScript().ins("o2_doSentence", {vb(0xFC)}).ins("o2_doSentence", {vb(0xFB)}).ins("o5_stopObjectCode", {}).code());
	EXPECT_EQ(e->_sentenceNum, 0);
	EXPECT_EQ(var(e, e->VAR_SENTENCE_VERB), 9);
	EXPECT_EQ(var(e, e->VAR_SENTENCE_OBJECT1), 0);

	// Mode 1: the object's code for the verb runs at once.
	run(e, OldScript().ins("o2_doSentence", {vb(5), vw(40), vw(41), oldByte(1)}).ins("o5_stopObjectCode", {}).code());
	EXPECT_EQ(e->_sentenceNum, 0);
	EXPECT_EQ(var(e, 60), 5);
	EXPECT_EQ(var(e, 61), 41);

	// Verb 250 runs the object's code for 253, which keeps running while scripts freeze.
	run(e, OldScript().ins("o2_doSentence", {vb(250), vw(40), vw(0), oldByte(1)}).ins("o5_stopObjectCode", {}).code());
	EXPECT_EQ(var(e, 62), 1);
	// Object code runs under the object's number, so the slot is looked up with 40 and not with a
	// script number.
	const int slot = slotOf(e, 40);
	ASSERT_NE(slot, -1);
	EXPECT_TRUE(e->vm.slot[slot].freezeResistant);
	EXPECT_TRUE(e->vm.slot[slot].recursive);
	// The same again takes the same slot.
	run(e, OldScript().ins("o2_doSentence", {vb(250), vw(40), vw(0), oldByte(1)}).ins("o5_stopObjectCode", {}).code());
	EXPECT_EQ(slotOf(e, 40), slot);
	// Verb 254 stops the object's scripts.
	run(e, OldScript().ins("o2_doSentence", {vb(254), vw(40), vw(0), oldByte(1)}).ins("o5_stopObjectCode", {}).code());
	EXPECT_EQ(slotOf(e, 40), -1);

	// The script has no ending opcode because the unknown mode stops the engine before it would be
	// reached.
	EXPECT_DEATH(run(e, OldScript().ins("o2_doSentence", {vb(5), vw(40), vw(0), oldByte(3)}).code()),
	             "o2_doSentence: unknown subopcode 3");
}

// The opcode repeats for as long as a sentence is queued. The assignment after it is the probe:
// variable 60 stays 0 until the queue is empty and the scripts get another pass.
TEST_F(ScriptV2Verbs, WaitForSentence) {
	Scumm::ScummEngine_v2 *e = startOld();
	e->doSentence(5, 40, 0);
	run(e, OldScript().ins("o2_waitForSentence", {}).ins("o2_assignVarByte", {oldResult(60), oldByte(1)}).code() + '\0', 9);
	EXPECT_EQ(var(e, 60), 0);
	e->_sentenceNum = 0;
	e->runAllScripts();
	EXPECT_EQ(var(e, 60), 1);
}

// The state before the cut-scene has values that differ from those during it, so each field shows
// both the switch and the return. The queued sentence is there to be dropped, and script 9 is
// there to be frozen.
TEST_F(ScriptV2Verbs, CutsceneSwitchesTheInterfaceAndBack) {
	Scumm::ScummEngine_v2 *e = startOld();
	e->_userState = 0xE0;
	e->_userPut = 1;
	var(e, e->VAR_CURSORSTATE) = 4;
	e->doSentence(5, 40, 0);
	putScript(e, 9, OldScript().ins("o5_breakHere", {}).code() + '\0');
	e->runScript(9, false, false, nullptr);
	e->camera._mode = Scumm::kCameraNormal;

	// The break between the two opcodes leaves the first run in the middle of the cut-scene, where
	// its effects are checked. The later runAllScripts() carries on to o2_endCutscene.
	run(e, OldScript().ins("o2_cutscene", {}).ins("o5_breakHere", {}).ins("o2_endCutscene", {}).ins("o5_stopObjectCode", {}).code());
	EXPECT_EQ(e->_userState, 0);
	EXPECT_EQ(e->_cursorState, 0);
	EXPECT_EQ(var(e, e->VAR_CURSORSTATE), 200);
	EXPECT_EQ(e->_sentenceNum, 0);
	EXPECT_TRUE(e->vm.slot[slotOf(e, 9)].status & Scumm::kScriptFrozen);
	// The interface and cursor are saved in one byte: 0xE0 from _userState plus 0x10 because
	// _userPut was 1. Ending the cut-scene restores both from it.
	EXPECT_EQ(e->vm.cutSceneData[0], 0xF0);

	e->runAllScripts();
	EXPECT_EQ(e->_userState, 0xE0);
	EXPECT_EQ(e->_userPut, 1);
	EXPECT_EQ(var(e, e->VAR_CURSORSTATE), 4);
	EXPECT_FALSE(e->vm.slot[slotOf(e, 9)].status & Scumm::kScriptFrozen);

	// The Maniac Mansion demo keeps its interface through cut-scenes.
	Scumm::ScummEngine_v2 *demo = startOld();
	demo->_demoModeOn = true;
	demo->_userState = 0xE0;
	run(demo, OldScript().ins("o2_cutscene", {}).ins("o5_stopObjectCode", {}).code());
	EXPECT_EQ(demo->_userState, 0xE0);
}

// o2_beginOverride remembers where the following jump lies and then steps over it. In normal play
// the jump is not taken, so the assignment runs and variable 60 becomes 1.
TEST_F(ScriptV2Verbs, OverrideSkipsItsJump) {
	Scumm::ScummEngine_v2 *e = startOld();
	run(e, OldScript()
	           .ins("o2_beginOverride", {})
	           .ins("o5_jumpRelative", {oldJump("end")})
	           .ins("o2_assignVarByte", {oldResult(60), oldByte(1)})
	           .label("end")
	           .ins("o5_stopObjectCode", {})
	           .code());
	EXPECT_EQ(var(e, 60), 1);
	// The stored offset is that of the jump itself: 4 bytes ahead of the code and 1 for the
	// o2_beginOverride opcode.
	EXPECT_EQ(e->vm.cutScenePtr[0], 4u + 1u);
}

TEST_F(ScriptV2Verbs, PickingUpAnObject) {
	Scumm::ScummEngine_v2 *e = startOld();
	setRoom(e, {named(40, "key")});
	var(e, e->VAR_EGO) = 3;
	// The starting bit shows that picking up adds to the state rather than replacing it: 0x01 with
	// 0x0A added is 0x0B.
	e->putState(40, 0x01);
	run(e, OldScript().ins("o2_pickupObject", {vw(40)}).ins("o5_stopObjectCode", {}).code());
	EXPECT_EQ(e->getOwner(40), 3);
	EXPECT_EQ(e->getState(40), 0x0B);
	EXPECT_EQ(e->whereIsObject(40), Scumm::kWhereInventory);
	EXPECT_EQ(e->findInventory(3, 1), 40);
	// Twice, or an object that is not here: nothing more.
	run(e, OldScript().ins("o2_pickupObject", {vw(40)}).ins("o2_pickupObject", {vw(77)}).ins("o5_stopObjectCode", {}).code());
	EXPECT_EQ(e->getInventoryCount(3), 1);
	// Index 0 is fatal, whereas an object that is merely absent, such as 77 above, is skipped.
	// Script 20 in the message is the number the fixture's run() gives when none is passed.
	EXPECT_DEATH(run(e, OldScript().ins("o2_pickupObject", {vw(0)}).code()),
	             "pickupObject received invalid index 0 \\(script 20\\)");
}

} // namespace script_v2_verbs_test
} // End of namespace ScummTest
