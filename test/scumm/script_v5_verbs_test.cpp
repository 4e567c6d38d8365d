// SCUMM versions 3 to 5: the verb, saved-verb, cursor and sentence opcodes.
#include "scumm/verbs.h"

#include "script_fixture.h"

#include <vector>

namespace ScummTest {
namespace script_v5_verbs_test {

using namespace ScummTestData;

// Runs verb, cursor and sentence opcodes and inspects the verb table, cursor state and sentence
// queue they leave behind. Verbs are found through getVerbSlot by id and save id, where slot 0
// means that there is no such verb. Several scripts pause at o5_breakHere so that a test can look
// at the state halfway, then call runAllScripts to carry on. Null from run() means that no engine
// was built, so callers assert on it before going further.
class ScummV5Verbs : public ScriptFixture {
protected:
	// Runs code as script 2 of a built version 5 game, the string resource 3 holding "open".
	Scumm::ScummEngine_v5 *run(const std::string &code) {
		Scumm::ScummEngine_v5 *e = freshV5(code);
		if (!e)
			return nullptr;
		// Five bytes hold the four letters and the closing zero. The string has to exist before
		// the script starts, because a verb may take its name from it.
		byte *text = e->res.createResource(Scumm::rtString, 3, 5);
		memcpy(text, "open", 5);
		e->runScript(2, false, false, nullptr);
		return e;
	}
	// The result points into the engine's own table, so it shows later changes to that slot and is
	// no snapshot.
	static const Scumm::VerbSlot *verb(Scumm::ScummEngine *e, int id, int saveId = 0) {
		const int slot = e->getVerbSlot(id, saveId);
		return slot ? &e->_verbs[slot] : nullptr;
	}
	// An empty result does not tell a missing verb from one without text; use verb() where that
	// matters.
	static std::string verbName(Scumm::ScummEngine *e, int id, int saveId = 0) {
		const byte *p = e->getResourceAddress(Scumm::rtVerb, e->getVerbSlot(id, saveId));
		return p ? std::string((const char *)p) : std::string();
	}
};

// A verbOps opcode for verb with the sub-opcodes given as raw bytes.
std::string verbOps(int verb, const std::string &subs) {
	V5Script s;
	// The closing 0xFF is added here, so callers pass only sub-opcodes. No stop opcode follows,
	// which lets several results be chained with raw().
	s.ins("o5_verbOps", {byteOp(lit(verb))}).raw(subs).raw(u8(0xFF));
	return s.code();
}

TEST_F(ScummV5Verbs, ANewVerbIsMadePlacedAndShownInOneOpcode) {
	V5Script s;
	// Sub-opcode 9 comes first because it makes the verb that the others change. The name needs
	// its zero, but unlike the text of a print it does not end the list: colours, key and centring
	// follow it.
	s.raw(verbOps(21, u8(9) + u8(5) + le16(40) + le16(150) + u8(6) + u8(2) + std::string("walk", 5) + u8(3) + u8(7) +
	                      u8(4) + u8(12) + u8(16) + u8(9) + u8(18) + u8('w') + u8(19) + u8(23) + u8(5)))
	    .raw(verbOps(22, u8(9) + u8(0x14) + le16(3) + u8(17)))
	    .ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = run(s.code());
	ASSERT_NE(e, nullptr);
	const Scumm::VerbSlot *v = verb(e, 21);
	ASSERT_NE(v, nullptr);
	EXPECT_EQ(v->curRect.left, 40);
	EXPECT_EQ(v->curRect.top, 150);
	EXPECT_EQ(v->curmode, 1);
	EXPECT_EQ(v->color, 7);
	EXPECT_EQ(v->hicolor, 12);
	EXPECT_EQ(v->dimcolor, 9);
	EXPECT_EQ(v->key, 'w');
	EXPECT_TRUE(v->center);
	EXPECT_EQ(v->bkcolor, 5);
	EXPECT_EQ(v->type, 0);
	EXPECT_EQ(verbName(e, 21), "walk");
	const Scumm::VerbSlot *w = verb(e, 22);
	ASSERT_NE(w, nullptr);
	EXPECT_EQ(w->curmode, 2);
	// The script sets no dim colour for verb 22, so 8 is what a new verb starts with.
	EXPECT_EQ(w->dimcolor, 8);
	EXPECT_EQ(verbName(e, 22), "open");
}

TEST_F(ScummV5Verbs, VerbsAreOffDeletedAndTheirSlotsReused) {
	V5Script s;
	// The break leaves verb 21 switched off but still present, so its slot can be noted before the
	// second half deletes it and makes verb 23.
	s.raw(verbOps(21, u8(9) + u8(6)))
	    .raw(verbOps(21, u8(7)))
	    .ins("o5_move", {result(100), wordOp(lit(1))})
	    .ins("o5_breakHere", {})
	    .raw(verbOps(21, u8(8)))
	    .raw(verbOps(23, u8(9)))
	    .ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = run(s.code());
	ASSERT_NE(e, nullptr);
	const int slot = e->getVerbSlot(21, 0);
	ASSERT_NE(slot, 0);
	EXPECT_EQ(e->_verbs[slot].curmode, 0);
	e->runAllScripts();
	EXPECT_EQ(e->getVerbSlot(21, 0), 0);
	// The new verb takes the slot just freed, so a slot number kept across a deletion may mean
	// another verb.
	EXPECT_EQ(e->getVerbSlot(23, 0), slot);
}

TEST_F(ScummV5Verbs, SavedVerbsComeBackAndTheirReplacementsGo) {
	V5Script s;
	// Saving moves verbs 30 and 31 from save id 0 to save id 4, which leaves id 30 free for a
	// second verb named "new". Restoring removes that replacement and brings both back. The last
	// stretch saves verb 30 under 5 and deletes it there.
	s.raw(verbOps(30, u8(9) + u8(2) + std::string("old", 4)))
	    .raw(verbOps(31, u8(9)))
	    .ins("o5_saveRestoreVerbs", {rawByte(1), rawByte(30), rawByte(31), rawByte(4)})
	    .raw(verbOps(30, u8(9) + u8(2) + std::string("new", 4)))
	    .ins("o5_move", {result(100), wordOp(lit(1))})
	    .ins("o5_breakHere", {})
	    .ins("o5_saveRestoreVerbs", {rawByte(2), rawByte(30), rawByte(31), rawByte(4)})
	    .ins("o5_breakHere", {})
	    .ins("o5_saveRestoreVerbs", {rawByte(1), rawByte(30), rawByte(30), rawByte(5)})
	    .ins("o5_saveRestoreVerbs", {rawByte(3), rawByte(30), rawByte(30), rawByte(5)})
	    .ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = run(s.code());
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(verbName(e, 30), "new");
	EXPECT_EQ(verbName(e, 30, 4), "old");
	EXPECT_NE(verb(e, 31, 4), nullptr);
	// Verb 31 got no replacement, so while it is saved nothing answers to its id.
	EXPECT_EQ(verb(e, 31), nullptr);
	e->runAllScripts();
	EXPECT_EQ(verbName(e, 30), "old");
	EXPECT_EQ(verb(e, 30, 4), nullptr);
	EXPECT_NE(verb(e, 31), nullptr);
	e->runAllScripts();
	EXPECT_EQ(verb(e, 30), nullptr);
	EXPECT_EQ(verb(e, 30, 5), nullptr);
}

TEST_F(ScummV5Verbs, VerbPositionsOfTheMacintoshIndy3AndLoomCd) {
	struct Case {
		const char *gameid;
		int platform;
		int gameIdOverride; // -1 keep
		int verb;
		int x, y;
	};
	// Each script asks for 100, 50. Verb 107 on the Macintosh moves left by 54 and down by 16, and
	// verb 13 goes to x 190. In the Loom CD version verb 90 moves up by 7, while verb 96 stays
	// where it was put.
	const Case cases[] = {
		{"indy3", Common::kPlatformMacintosh, -1, 107, 100 - 54, 50 + 16},
		{"indy3", Common::kPlatformMacintosh, -1, 13, 190, 50},
		{"indy3", Common::kPlatformPC, -1, 107, 100, 50},
		{"loom", Common::kPlatformPC, Scumm::GID_LOOM_CD, 90, 100, 43},
		{"loom", Common::kPlatformPC, Scumm::GID_LOOM_CD, 96, 100, 50},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.verb);
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine_v5 *e = oldEngine(c.gameid, false);
		// Platform and game id are replaced after the engine is built but before the script runs,
		// so the shifts must be decided while the opcode executes.
		e->_gamePlatform = c.platform;
		if (c.gameIdOverride >= 0)
			e->_gameId = (uint8)c.gameIdOverride;
		// The zero byte is the stop opcode.
		putScript(e, 2, verbOps(c.verb, u8(9) + u8(5) + le16(100) + le16(50)) + std::string(1, '\0'));
		e->runScript(2, false, false, nullptr);
		const Scumm::VerbSlot *v = verb(e, c.verb);
		ASSERT_NE(v, nullptr);
		EXPECT_EQ(v->curRect.left, c.x);
		EXPECT_EQ(v->curRect.top, c.y);
	}
}

TEST_F(ScummV5Verbs, CursorAndUserInput) {
	V5Script s;
	// The cursor state goes 1, 2, 3 and back to 2, since 5 raises it and 6 lowers it. User input
	// goes 1, 0, -1 through 3 and two 8s. Both are counters, not flags, and may fall below zero.
	s.ins("o5_cursorCommand", {rawByte(1)})
	    .ins("o5_cursorCommand", {rawByte(5)})
	    .ins("o5_cursorCommand", {rawByte(5)})
	    .ins("o5_cursorCommand", {rawByte(6)})
	    .ins("o5_cursorCommand", {rawByte(3)})
	    .ins("o5_cursorCommand", {rawByte(8)})
	    .ins("o5_cursorCommand", {rawByte(8)})
	    .ins("o5_cursorCommand", {rawByte(12), rawByte(2)})
	    .insOp(0x2C, {rawByte(14), list({lit(3), lit(4), lit(5)})})
	    .ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = run(s.code());
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->_cursorState, 2);
	EXPECT_EQ(global(e, e->VAR_CURSORSTATE), 2);
	EXPECT_EQ(e->_userPut, -1);
	EXPECT_EQ(global(e, e->VAR_USERPUT), -1);
	EXPECT_EQ(e->_currentCursor, 2);
	EXPECT_EQ(e->_charsetColorMap[0], 3);
	EXPECT_EQ(e->_charsetColorMap[2], 5);
	// The list has three colours, so entry 3 of the map is left alone.
	EXPECT_EQ(e->_charsetColorMap[3], 0);

	// Turning the cursor off more often than on keeps it hidden.
	V5Script off;
	off.ins("o5_cursorCommand", {rawByte(2)}).ins("o5_cursorCommand", {rawByte(6)}).ins("o5_stopObjectCode", {});
	e = run(off.code());
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->_cursorState, -1);
	EXPECT_EQ(global(e, e->VAR_CURSORSTATE), -1);
}

TEST_F(ScummV5Verbs, SentencesFromTheScript) {
	V5Script s;
	// The preposition follows the second object: 0 gives 0 and 41 gives 1. The third sentence
	// names object 40 twice and is queued all the same. The 0xFE form takes no objects and empties
	// the queue.
	s.ins("o5_doSentence", {byteOp(lit(3)), wordOp(lit(40)), wordOp(lit(0))})
	    .ins("o5_doSentence", {byteOp(lit(4)), wordOp(var(101)), wordOp(lit(41))})
	    .ins("o5_doSentence", {byteOp(lit(5)), wordOp(lit(40)), wordOp(lit(40))})
	    .ins("o5_move", {result(100), wordOp(lit(1))})
	    .ins("o5_breakHere", {})
	    .ins("o5_doSentence", {byteOp(lit(0xFE))})
	    .ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = run(s.code());
	ASSERT_NE(e, nullptr);
	ASSERT_EQ(e->_sentenceNum, 3);
	EXPECT_EQ(e->_sentence[0].preposition, 0);
	// Nothing sets global 101, so the first object is read as 0.
	EXPECT_EQ(e->_sentence[1].objectA, 0);
	EXPECT_EQ(e->_sentence[1].objectB, 41);
	EXPECT_EQ(e->_sentence[1].preposition, 1);
	EXPECT_EQ(e->_sentence[2].objectB, 40) << "no checks when the script queues";
	e->runAllScripts();
	EXPECT_EQ(e->_sentenceNum, 0);

	V5Script many;
	for (int i = 0; i < 7; i++)
		many.ins("o5_doSentence", {byteOp(lit(3)), wordOp(lit(40 + i)), wordOp(lit(0))});
	many.ins("o5_stopObjectCode", {});
	e = run(many.code());
	ASSERT_NE(e, nullptr);
	// The objects run from 40 to 46, so entry 5 holding 45 shows that the queue keeps its order
	// and that a later sentence does not overwrite an earlier one.
	EXPECT_EQ(e->_sentenceNum, Scumm::NUM_SENTENCE);
	EXPECT_EQ(e->_sentence[5].objectA, 45);
}

TEST_F(ScummV5Verbs, FatalVerbAndCursorOpcodes) {
	struct Case {
		const char *name;
		std::string code;
		const char *message;
	};
	V5Script badVerb, badSave, badCursor;
	badSave.ins("o5_saveRestoreVerbs", {rawByte(4), rawByte(1), rawByte(2), rawByte(3)});
	badCursor.ins("o5_cursorCommand", {rawByte(12), rawByte(4)});
	const Case cases[] = {
		{"verb sub-opcode", verbOps(21, u8(9) + u8(24)), "o5_verbOps: unknown subopcode 24"},
		{"save sub-opcode", badSave.code(), "o5_saveRestoreVerbs: unknown subopcode 4"},
		{"cursor id", badCursor.code(), "SO_CURSOR_SET: unsupported cursor id 4"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine_v5 *e = startV5({{2, c.code}});
		ASSERT_NE(e, nullptr);
		EXPECT_DEATH(e->runScript(2, false, false, nullptr), c.message);
	}

	// Every verb slot (1 to 99 of the game's 100) taken, then one more.
	V5Script fill;
	// Slot 0 is not handed out because it stands for no verb. Ids 1 to 99 therefore fill the table
	// and id 100 finds no room.
	for (int i = 1; i <= 100; i++)
		fill.raw(verbOps(i, u8(9)));
	_game.reset(new TestSupport::TempDir());
	Scumm::ScummEngine_v5 *e = startV5({{2, fill.code()}});
	ASSERT_NE(e, nullptr);
	EXPECT_DEATH(e->runScript(2, false, false, nullptr), "Too many verbs");
}

} // End of namespace script_v5_verbs_test
} // End of namespace ScummTest
