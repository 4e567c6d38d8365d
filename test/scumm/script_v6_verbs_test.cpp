// SCUMM versions 6 and 7: the cursor, verb, text, blast-object, sound, resource and system
// opcodes, and a built game whose boot script reaches its first line of text.
#include "script_v6_fixture.h"

#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/verbs.h"
#include "support/scumm/charset.h"

#include <cstring>
#include <functional>

namespace ScummTest {
namespace script_v6_verbs_test {

using namespace ScummTestData;

// Most tests run a script of sub-opcodes and then compare the engine's cursor, verb, text and
// resource state with it. Settings accumulate: one sub-opcode picks the verb and later ones change
// it without naming it again, so the order within a script matters. The last test instead builds a
// whole game and drives its main loop until text reaches the screen.
class ScummV6Verbs : public ScriptV6Fixture {};

TEST_F(ScummV6Verbs, CursorAndUserInputCounters) {
	struct Case {
		const char *what;
		std::vector<unsigned> subs;
		int cursor, userput;
	};
	// 144 and 145 set the cursor state to 1 and 0, while 148 and 149 count it up and down; 146,
	// 147, 150 and 151 do the same for user input. The second row goes 0, then -1, as there is no
	// lower limit. The third goes 0, 1, 2, 1, so user input may pass 1, which is fatal for the
	// cursor.
	const Case cases[] = {
		{"on and off", {144, 146}, 1, 1},
		{"counted down below 0", {145, 149}, -1, 0},
		{"user input counted", {147, 150, 150, 151}, 0, 1},
		{"one up from 0", {145, 148}, 1, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		V6Script s;
		for (unsigned sub : c.subs)
			s.ins("o6_cursorCommand", sub);
		s.ins("o6_stopObjectCode");
		Scumm::ScummEngine_v6 *e = run(s.code());
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->_cursorState, c.cursor);
		EXPECT_EQ(e->_userPut, c.userput);
		// Scripts see these states through the variables, so both copies have to agree after each
		// change.
		EXPECT_EQ(e->_globalVars[e->VAR_CURSORSTATE], c.cursor);
		EXPECT_EQ(e->_globalVars[e->VAR_USERPUT], c.userput);
	}
}

TEST_F(ScummV6Verbs, CursorSettings) {
	V6Script s;
	s.push(5).push(6).ins("o6_cursorCommand", 154)
	    .pushList({1, 2, 3}).ins("o6_cursorCommand", 157)
	    .ins("o6_stopObjectCode");
	Scumm::ScummEngine_v6 *e = startV6({{2, s.code()}});
	ASSERT_NE(e, nullptr);
	// The colour list is also stored under the charset of text slot 1, so this has to be set
	// before the script runs. That is why the second colour is looked for in _charsetData[2].
	e->_string[1]._default.charset = 2;
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(e->_cursor.hotX, 5);
	EXPECT_EQ(e->_cursor.hotY, 6);
	EXPECT_EQ(e->_charsetColorMap[0], 1);
	EXPECT_EQ(e->_charsetColorMap[2], 3);
	EXPECT_EQ(e->_charsetColorMap[3], 0) << "past the list";
	EXPECT_EQ(e->_charsetData[2][1], 2);
	EXPECT_EQ(e->_scummStackPos, 0);
}

TEST_F(ScummV6Verbs, FatalCases) {
	struct Case {
		const char *what;
		std::function<void(V6Script &)> ops;
		const char *message;
	};
	// The rows with several opcodes first bring the engine to the point of failure. In the first,
	// 145 sets the state to 0, one 148 makes it 1 and the next would make it 2. In the last, room
	// 2 is loaded first so that the message has a known room to end with.
	const Case cases[] = {
		{"cursor state past 1", [](V6Script &s) { s.ins("o6_cursorCommand", 145).ins("o6_cursorCommand", 148)
		                                              .ins("o6_cursorCommand", 148); },
		 "Cursor state greater than 1 in script"},
		{"unknown cursor op", [](V6Script &s) { s.ins("o6_cursorCommand", 1); }, "o6_cursorCommand: default case 1"},
		{"unknown verb op", [](V6Script &s) { s.push(5).ins("o6_verbOps", 196).ins("o6_verbOps", 1); },
		 "o6_verbops: default case 1"},
		{"unknown verb save op", [](V6Script &s) { s.push(1).push(2).push(3).ins("o6_saveRestoreVerbs", 144); },
		 "o6_saveRestoreVerbs: default case"},
		{"text case 73", [](V6Script &s) { s.ins("o6_printText", 73); }, "decodeParseString: case 73"},
		{"unknown text case", [](V6Script &s) { s.ins("o6_printText", 1); }, "decodeParseString: default case 0x1"},
		{"clear heap", [](V6Script &s) { s.ins("o6_resourceRoutines", 116); }, "clear heap not working yet"},
		{"unknown resource op", [](V6Script &s) { s.ins("o6_resourceRoutines", 99); },
		 "o6_resourceRoutines: default case 99"},
		{"unknown system op", [](V6Script &s) { s.ins("o6_systemOps", 1); }, "o6_systemOps invalid case 1"},
		{"locking a sound past the table", [](V6Script &s) { s.pushWord(30000).ins("o6_resourceRoutines", 109); },
		 "Illegal Glob type"},
		// The room named is the one the request came from.
		{"loading a costume past its directory",
		 [](V6Script &s) { s.push(2).ins("o6_loadRoom").pushWord(3000).ins("o6_resourceRoutines", 102); },
		 "costume 3000 undefined [0-9]+ 2"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		V6Script s;
		c.ops(s);
		s.ins("o6_stopObjectCode");
		Scumm::ScummEngine_v6 *e = startV6({{2, s.code()}});
		ASSERT_NE(e, nullptr);
		EXPECT_DEATH(e->runScript(2, false, false, nullptr), c.message);
	}
}

TEST_F(ScummV6Verbs, NewVerbsAndTheirSettings) {
	V6Script s;
	// 196 makes 20 the current verb and 132 creates it; the settings that follow apply to that
	// verb. 129, 136 and 132 take no value from the stack, and 125 reads its text from the code
	// right behind it. Global 100 is set after the text, so it becomes 1 only if the script
	// resumes at the right byte.
	s.push(20).ins("o6_verbOps", 196).ins("o6_verbOps", 132)
	    .push(7).ins("o6_verbOps", 126).push(8).ins("o6_verbOps", 127)
	    .push(30).push(40).ins("o6_verbOps", 128).ins("o6_verbOps", 129)
	    .push(9).ins("o6_verbOps", 133).push('k').ins("o6_verbOps", 135).ins("o6_verbOps", 136)
	    .push(4).ins("o6_verbOps", 140).ins("o6_verbOps", 125).text("Look")
	    .push(1).setVar(100).ins("o6_stopObjectCode");
	Scumm::ScummEngine_v6 *e = run(s.code());
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(global(e, 100), 1);
	const int slot = e->getVerbSlot(20, 0);
	// Slot 0 means that no such verb was found, so the test has to stop here instead of reading
	// the settings of the wrong slot.
	ASSERT_GT(slot, 0);
	const Scumm::VerbSlot &vs = e->_verbs[slot];
	EXPECT_EQ(vs.color, 7);
	EXPECT_EQ(vs.hicolor, 8);
	EXPECT_EQ(vs.curRect.left, 30);
	EXPECT_EQ(vs.curRect.top, 40);
	EXPECT_EQ(vs.curmode, 1);
	EXPECT_EQ(vs.dimcolor, 9);
	EXPECT_EQ(vs.key, 'k');
	EXPECT_TRUE(vs.center);
	EXPECT_EQ(vs.bkcolor, 4);
	EXPECT_STREQ((const char *)e->getResourceAddress(Scumm::rtVerb, slot), "Look");

	// A second new-verb on the same id resets that slot in place.
	V6Script again;
	again.push(20).ins("o6_verbOps", 196).ins("o6_verbOps", 132).ins("o6_stopObjectCode");
	// A fresh engine runs the full setup as script 2 and the repeated creation as script 3, so the
	// second creation meets a verb whose settings are all changed.
	Scumm::ScummEngine_v6 *e2 = startV6({{2, s.code()}, {3, again.code()}});
	ASSERT_NE(e2, nullptr);
	e2->runScript(2, false, false, nullptr);
	const int first = e2->getVerbSlot(20, 0);
	e2->runScript(3, false, false, nullptr);
	// The slot stays the same, but colour 7 is back to 2, dim colour 9 to 8, and the centring is
	// off.
	EXPECT_EQ(e2->getVerbSlot(20, 0), first);
	EXPECT_EQ(e2->_verbs[first].color, 2);
	EXPECT_EQ(e2->_verbs[first].dimcolor, 8);
	EXPECT_FALSE(e2->_verbs[first].center);
}

// A save takes a first id, a last id and the number to save under, and getVerbSlot finds a verb
// only under its present number, with 0 for verbs in use. Saving 20 to 22 under 6 therefore passes
// over 21, which is no longer under 0.
TEST_F(ScummV6Verbs, SavingVerbsSkipsThoseAlreadySaved) {
	V6Script s;
	for (int id : {20, 21, 22})
		s.push(id).ins("o6_verbOps", 196).ins("o6_verbOps", 132);
	// 21 saved under 5 first; then 20..22 under 6: 21 keeps 5.
	s.push(21).push(21).push(5).ins("o6_saveRestoreVerbs", 141)
	    .push(20).push(22).push(6).ins("o6_saveRestoreVerbs", 141)
	    .ins("o6_stopObjectCode");
	Scumm::ScummEngine_v6 *e = run(s.code());
	ASSERT_NE(e, nullptr);
	EXPECT_NE(e->getVerbSlot(21, 5), 0);
	EXPECT_NE(e->getVerbSlot(20, 6), 0);
	EXPECT_NE(e->getVerbSlot(22, 6), 0);
	EXPECT_EQ(e->getVerbSlot(21, 6), 0);

	V6Script restore;
	// 142 brings the verbs saved under 6 back to 0, and 143 deletes 21 from under 5. The numbers
	// must match those of the saving script, or neither would find its verbs.
	restore.push(20).push(22).push(6).ins("o6_saveRestoreVerbs", 142)
	    .push(21).push(21).push(5).ins("o6_saveRestoreVerbs", 143).ins("o6_stopObjectCode");
	e = startV6({{2, s.code()}, {3, restore.code()}});
	ASSERT_NE(e, nullptr);
	e->runScript(2, false, false, nullptr);
	e->runScript(3, false, false, nullptr);
	EXPECT_NE(e->getVerbSlot(20, 0), 0);
	EXPECT_NE(e->getVerbSlot(22, 0), 0);
	EXPECT_EQ(e->getVerbSlot(21, 5), 0) << "deleted";
}

TEST_F(ScummV6Verbs, TextSlotSubOperations) {
	V6Script s;
	// 0xFF copies the current settings into the defaults, so what comes before it is found in
	// _default and the 72 after it is not.
	s.push(30).push(40).ins("o6_printText", 65).push(7).ins("o6_printText", 66).push(200).ins("o6_printText", 67)
	    .ins("o6_printText", 69).ins("o6_printText", 74).ins("o6_printText", 0xFF)
	    .ins("o6_printText", 72)
	    .push(1).setVar(100).ins("o6_stopObjectCode");
	Scumm::ScummEngine_v6 *e = run(s.code());
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(global(e, 100), 1);
	const Scumm::StringTab &st = e->_string[1];
	EXPECT_EQ(st._default.xpos, 30);
	EXPECT_EQ(st._default.ypos, 40);
	EXPECT_EQ(st._default.color, 7);
	EXPECT_EQ(st._default.right, 200);
	EXPECT_TRUE(st._default.center);
	EXPECT_TRUE(st._default.no_talk_anim);
	EXPECT_FALSE(st._default.overhead);
	// 72 after the save: the current values only.
	EXPECT_TRUE(st.overhead);
	// The current flag is off at the end although the saved one is on, so the two must be read
	// separately.
	EXPECT_FALSE(st.no_talk_anim);
}

TEST_F(ScummV6Verbs, PrintingAsAnActor) {
	struct Case {
		const char *what;
		std::function<void(V6Script &)> ops;
		int actor;
	};
	// printEgo needs no value from the script because it supplies the actor from VAR_EGO itself.
	// printActor has to pop its 5, which the check for an empty stack confirms.
	const Case cases[] = {
		{"printEgo pushes the ego", [](V6Script &s) { s.ins("o6_printEgo", 0xFE); }, 3},
		{"printActor pops the actor", [](V6Script &s) { s.push(5).ins("o6_printActor", 0xFE); }, 5},
		{"printLine is for no actor", [](V6Script &s) { s.ins("o6_printLine", 0xFE); }, 0xFF},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		V6Script s;
		c.ops(s);
		s.ins("o6_stopObjectCode");
		Scumm::ScummEngine_v6 *e = startV6({{2, s.code()}});
		ASSERT_NE(e, nullptr);
		e->_globalVars[e->VAR_EGO] = 3;
		// A start value that no row expects, so an opcode that leaves the field alone cannot pass.
		e->_actorToPrintStrFor = 9;
		e->runScript(2, false, false, nullptr);
		EXPECT_EQ(e->_actorToPrintStrFor, c.actor);
		EXPECT_EQ(e->_scummStackPos, 0);
	}
}

TEST_F(ScummV6Verbs, TalkingPassesOverTheLine) {
	V6Script s;
	// The text stands in the code between two opcodes. If its end were misjudged, the following
	// bytes would run as the wrong opcodes and global 100 would not become 1.
	s.push(2).ins("o6_talkActor").text("Hi there").push(1).setVar(100).ins("o6_stopObjectCode");
	Scumm::ScummEngine_v6 *e = run(s.code());
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(global(e, 100), 1);
	EXPECT_EQ(e->_actorToPrintStrFor, 2);
	EXPECT_STREQ((const char *)e->_charsetBuffer, "Hi there");
}

TEST_F(ScummV6Verbs, ResourceLocksMapPseudoRooms) {
	V6Script s;
	s.push(130).ins("o6_resourceRoutines", 111).push(3).ins("o6_resourceRoutines", 108)
	    .pushWord(5000).ins("o6_resourceRoutines", 108) // past the global scripts: ignored
	    .ins("o6_stopObjectCode");
	Scumm::ScummEngine_v6 *e = startV6({{2, s.code()}, {3, V6Script().ins("o6_stopObjectCode").code()}});
	ASSERT_NE(e, nullptr);
	// Room numbers from 128 up are looked up in this map by their low seven bits: 130 gives entry
	// 2, which leads to room 1. The lock is therefore expected on room 1.
	e->_roomNumberMap[2] = 1;
	e->runScript(2, false, false, nullptr);
	EXPECT_TRUE(e->res.isLocked(Scumm::rtRoom, 1));
	EXPECT_TRUE(e->res.isLocked(Scumm::rtScript, 3));
	EXPECT_EQ(e->_scummStackPos, 0);

	V6Script unlock;
	// 115 unlocks the room through the same mapping. Script 3 is then loaded with 100, locked with
	// 108 and given up with 104, which leaves it in memory with its lock.
	unlock.push(130).ins("o6_resourceRoutines", 115).push(3).ins("o6_resourceRoutines", 100)
	    .push(3).ins("o6_resourceRoutines", 108).push(3).ins("o6_resourceRoutines", 104).ins("o6_stopObjectCode");
	// The engine is new, so script 2 has to set the locks again before script 4 can work on them,
	// and the map entry has to be filled again too.
	e = startV6({{2, s.code()}, {3, V6Script().ins("o6_stopObjectCode").code()}, {4, unlock.code()}});
	ASSERT_NE(e, nullptr);
	e->_roomNumberMap[2] = 1;
	e->runScript(2, false, false, nullptr);
	e->runScript(4, false, false, nullptr);
	EXPECT_FALSE(e->res.isLocked(Scumm::rtRoom, 1));
	EXPECT_TRUE(e->res.isResourceLoaded(Scumm::rtScript, 3));
	// The mask drops the top bit and compares the seven bits below it, which must all be set.
	EXPECT_EQ(e->res.flags[Scumm::rtScript][3] & 0x7F, 0x7F) << "marked to expire first";
	EXPECT_TRUE(e->res.isLocked(Scumm::rtScript, 3)) << "the lock stays";
}

TEST_F(ScummV6Verbs, QuitEndsTheGame) {
	Scumm::ScummEngine_v6 *e = run(V6Script().ins("o6_systemOps", 160).ins("o6_stopObjectCode").code());
	ASSERT_NE(e, nullptr);
	// The opcode only raises a request, so the script and the engine can still be examined
	// afterwards.
	EXPECT_TRUE(e->_quitRequested);
}

TEST_F(ScummV6Verbs, StartSoundTakesAnOffsetFromHE61On) {
	ScummTestData::Game game(6, 61);
	game.addRoom(1, 1, minimalRoom(6, 320, 200));
	game.addResource(kScriptResource, 1, 1, scriptBlock("\x65"));
	Scumm::ScummEngine *he = startBuilt(game, "puttmoon");
	ASSERT_NE(he, nullptr);
	Scumm::ScummEngine_v6 *e = static_cast<Scumm::ScummEngine_v6 *>(he);
	// The handler is called directly, without a script. Of the three values it takes two, the
	// sound and its offset, and leaves one.
	e->push(1);
	e->push(2);
	e->push(3);
	e->o6_startSound();
	EXPECT_EQ(e->_scummStackPos, 1);

	// Here only the 1 is taken. The store then gets the 7, where a handler that also took an
	// offset would have left it nothing.
	Scumm::ScummEngine_v6 *v6 = run(V6Script().push(7).push(1).ins("o6_startSound").setVar(100).ins("o6_stopObjectCode").code());
	ASSERT_NE(v6, nullptr);
	EXPECT_EQ(global(v6, 100), 7) << "one value taken";
}

TEST_F(ScummV6Verbs, TheBootScriptOfABuiltGameShowsItsFirstLine) {
	V6Script boot;
	// The script turns on the cursor and user input, selects charset 1, sets up verb 20 with the
	// text Go, and saves the place (40, 60) and colour 15 as the defaults of the line before
	// printing HHH. It then yields for ever, so that it is still alive while the main loop draws.
	boot.ins("o6_cursorCommand", 144).ins("o6_cursorCommand", 146)
	    .push(1).ins("o6_cursorCommand", 156)
	    .push(20).ins("o6_verbOps", 196).ins("o6_verbOps", 132).push(10).push(170).ins("o6_verbOps", 128)
	    .ins("o6_verbOps", 125).text("Go").ins("o6_verbOps", 129).ins("o6_verbOps", 255)
	    .push(40).push(60).ins("o6_printLine", 65).push(15).ins("o6_printLine", 66)
	    .ins("o6_printLine", 71).ins("o6_printLine", 0xFF)
	    .ins("o6_printLine", 75).text("HHH")
	    .label("wait").ins("o6_breakHere").jump("o6_jump", "wait");
	_costumes.clear();
	using namespace ScummTestData;
	Game game(6);
	game.addRoom(1, 1, minimalRoom(6, 320, 200));
	game.addResource(kScriptResource, 1, 1, scriptBlock(boot.code()));
	// The charset holds just the letters the script prints. The glyphs are solid blocks of 4 by 8
	// pixels, which makes the number of drawn pixels exact.
	game.addResource(kCharsetResource, 1, 1, charBlock(1, 8, 128, {{'H', solidGlyph(4, 8, 1)}, {'G', solidGlyph(4, 8, 1)},
	                                                               {'o', solidGlyph(4, 8, 1)}}));
	Scumm::ScummEngine *e = startBuilt(game, "tentacle");
	ASSERT_NE(e, nullptr);
	withoutConsole(e);
	e->startScene(1);
	e->runBootscript();
	for (int i = 0; i < 5; i++)
		e->scummLoop(1);
	EXPECT_STREQ((const char *)e->_charsetBuffer, "HHH");
	EXPECT_NE(e->_globalVars[e->VAR_HAVE_MSG], 0);
	EXPECT_EQ(e->_cursorState, 1);
	EXPECT_NE(e->getVerbSlot(20, 0), 0);
	// The line's glyphs are drawn in colour 15 from (40, 60) on: three 4-pixel letters.
	const Graphics::Surface &text = e->_charset->_textSurface;
	int lit = 0;
	// Each comparison adds 0 or 1. The letters fill columns 40 to 51, but the count goes on to
	// column 59, so a glyph too wide or a stray pixel would raise it above 3 * 4 * 8 = 96.
	for (int y = 60; y < 68; y++)
		for (int x = 40; x < 60; x++)
			lit += ((const byte *)text.pixels)[y * text.pitch + x] == 15;
	EXPECT_EQ(lit, 3 * 4 * 8);

}

} // End of namespace script_v6_verbs_test
} // End of namespace ScummTest
