// SCUMM version 2 end to end: a built Zak McKracken game runs its boot script, which makes a
// verb and switches the interface on; clicks on the verb and on an object through the
// platform build the sentence line and run the object's code with the sentence's verb and
// object.
#include "scumm/gfx.h"
#include "scumm/verbs.h"
#include "support/scumm/assembler.h"
#include "support/scumm/blocks.h"
#include "support/scumm/image_old.h"
#include "support/scumm/index_old.h"

#include "play_fixture.h"
#include "scumm_fixture.h"

namespace ScummTest {
namespace script_v2_game_test {

using namespace ScummTestData;

class ScriptV2Game : public ScummFixture {
protected:
	// 00.LFL and 01.LFL: room 1 of 320 x 128 with object 40 and scripts 1, 2 and 4 after it;
	// a boot script given replaces the one below.
	void writeGame(const OldScript *bootScript = nullptr) {
		OldScript boot, sentence, input;
		// The boot script: verb 5 "Open" in slot 1 at cell (1, 19), the interface and the
		// cursor on, then room 1.
		boot.insOp(0x7A, {oldByte(5), oldByte(1), oldByte(19), vb(0), oldByte(0), oldText("Open")})
		    .ins("o2_cursorCommand", {vw(0xF701)})
		    .ins("o5_loadRoom", {vb(1)})
		    .ins("o5_stopObjectCode", {});
		if (bootScript)
			boot = *bootScript;
		// The sentence script runs the queued sentence's object code at once.
		sentence.ins("o2_doSentence", {vbVar(8), vwVar(9), vwVar(10), oldByte(1)}).ins("o5_stopObjectCode", {});
		// The input script: a verb click (area 1, the verb in variable 33) makes it the
		// sentence's verb and prints the line; a room click queues the verb with the object
		// under the pointer.
		input.ins("o5_isEqual", {oldVar(32), vw(1), oldJump("room")})
		    .ins("o5_move", {oldResult(26), vwVar(33)})
		    .ins("o2_doSentence", {vbVar(26), vw(0), vw(0), oldByte(2)})
		    .ins("o5_stopObjectCode", {})
		    .label("room")
		    .ins("o2_findObject", {oldResult(34), vbVar(30), vbVar(31)})
		    .ins("o2_doSentence", {vbVar(26), vwVar(34), vw(0), oldByte(0)})
		    .ins("o5_stopObjectCode", {});

		OldObjectCode door;
		door.number = 40;
		door.x = 2;
		door.y = 2;
		door.width = 4;
		door.height = 4;
		door.name = "door";
		door.verbs = {{5, OldScript()
		                      .ins("o5_move", {oldResult(70), vwVar(8)})
		                      .ins("o5_move", {oldResult(71), vwVar(9)})
		                      .ins("o2_setState04", {vw(40)})
		                      .ins("o5_stopObjectCode", {})
		                      .code()}};

		std::vector<std::vector<uint8_t>> mask(40, std::vector<uint8_t>(128, 0));
		const std::string room = v2Room(320, 128, v2Image(Picture(320, 128), mask), {oldObjectCode(door)});

		std::string file = room;
		OldIndex index;
		index.objects.resize(100);
		index.objects[40].owner = 0x0F;
		index.rooms.resize(3);
		index.rooms[1] = OldEntry{1, 0};
		index.costumes.resize(3);
		index.sounds.resize(3);
		index.scripts.resize(10);
		for (const auto &s : {std::make_pair(1, &boot), std::make_pair(2, &sentence), std::make_pair(4, &input)}) {
			index.scripts[s.first] = OldEntry{1, (uint16_t)file.size()};
			file += oldBlock(0x4353, s.second->code());
		}
		_game->writeFile("00.LFL", scramble(enhancedV2Index(index), kOldDataKey));
		_game->writeFile("01.LFL", scramble(file, kOldDataKey));
	}

	// The written game started on the player's platform and played until it quits; null
	// when it does not start.
	Scumm::ScummEngine *play(Player &player) {
		Scumm::ScummEngine *e = create("zak", nullptr, &player);
		if (!e)
			return nullptr;
		withoutConsole(e);
		if (e->init(*_detector) != 0)
			return nullptr;
		EXPECT_EQ(e->run(), 0);
		return e;
	}

	// One frame with a left click at the screen point.
	void clickAt(Scumm::ScummEngine *e, int x, int y) {
		_system->pushMouse(OSystem::kEventMouseMove, x, y);
		_system->pushMouse(OSystem::kEventLButtonDown, x, y);
		e->pollInputEvents();
		e->scummLoop(1);
		_system->pushMouse(OSystem::kEventLButtonUp, x, y);
		e->pollInputEvents();
		e->scummLoop(1);
	}
};

TEST_F(ScriptV2Game, BootVerbAndObjectClicksRunTheSentence) {
	writeGame();
	Scumm::ScummEngine *e = create("zak");
	ASSERT_NE(e, nullptr);
	withoutConsole(e);
	ASSERT_EQ(e->init(*_detector), 0);
	e->runBootscript();
	e->scummLoop(1);

	ASSERT_EQ(e->_currentRoom, 1);
	EXPECT_EQ(e->_userState, 0xE0);
	EXPECT_EQ(e->_verbs[1].verbid, 5);
	EXPECT_EQ(e->_verbs[1].key, 'q');
	const Scumm::VirtScreen &band = e->_virtScreens[Scumm::kVerbVirtScreen];

	// The verb: the sentence line shows its name in colour 13.
	clickAt(e, 12, 19 * 8 + 3);
	EXPECT_EQ(e->_globalVars[26], 5);
	bool drawn = false;
	for (int y = 0; y < 8 && y < band.h; y++)
		for (int x = 0; x < 40; x++)
			drawn |= band.getPixels(0, 0)[y * band.pitch + x] == 13;
	EXPECT_TRUE(drawn) << "the sentence line";

	// The object: its code runs with the sentence's verb and object.
	clickAt(e, 30, e->_virtScreens[Scumm::kMainVirtScreen].topLine + 30);
	EXPECT_EQ(e->_globalVars[70], 5);
	EXPECT_EQ(e->_globalVars[71], 40);
	EXPECT_EQ(e->getState(40) & 0x04, 0x04);
	EXPECT_EQ(e->_globalVars[18], 1) << "the sentence script is told that the object has code for the verb";
}

// The game's own menu saves and loads from a script: the load replaces the script's code
// with the file's, and the script goes on after the opcode that saved, told by the result.
TEST_F(ScriptV2Game, AScriptLoadsWhatItSaved) {
	OldScript boot;
	boot.ins("o5_loadRoom", {vb(1)})
	    .ins("o5_saveLoadGame", {oldResult(50), vb(0x80)}) // save to slot 1
	    .ins("o5_increment", {oldResult(51)})
	    .ins("o5_isEqual", {oldVar(50), vw(3), oldJump("load")})
	    .ins("o5_stopObjectCode", {})
	    .label("load")
	    .ins("o5_move", {oldResult(52), vw(7)})
	    .ins("o5_saveLoadGame", {oldResult(50), vb(0x40)}) // load slot 1
	    .ins("o5_move", {oldResult(53), vw(9)})
	    .ins("o5_stopObjectCode", {});
	writeGame(&boot);
	Scumm::ScummEngine *e = create("zak");
	ASSERT_NE(e, nullptr);
	withoutConsole(e);
	ASSERT_EQ(e->init(*_detector), 0);
	e->runBootscript();

	EXPECT_EQ(e->_globalVars[50], 3) << "loaded";
	EXPECT_EQ(e->_globalVars[51], 1) << "the saved count, once more after the load";
	EXPECT_EQ(e->_globalVars[52], 0) << "saved before the load was asked";
	EXPECT_EQ(e->_globalVars[53], 0) << "the opcodes after the load belong to the replaced state";
	EXPECT_FALSE(e->isScriptRunning(1));
}

// A save loaded by Ctrl+digit shows the verbs and the inventory again, though the pointer
// rests in the room and nothing is clicked.
TEST_F(ScriptV2Game, ALoadedSaveShowsTheVerbsAndTheInventory) {
	OldScript boot;
	boot.ins("o5_move", {oldResult(0), vw(1)}) // the ego is actor 1
	    .ins("o5_loadRoom", {vb(1)})
	    .ins("o2_pickupObject", {vw(40)})
	    .insOp(0x7A, {oldByte(5), oldByte(1), oldByte(19), vb(0), oldByte(0), oldText("Open")})
	    .ins("o2_cursorCommand", {vw(0xF701)})
	    .ins("o5_stopObjectCode", {});
	writeGame(&boot);
	Player player;
	// Lit pixels of the verb "Open" at cell (1, 19) and of the first inventory box, which
	// lies 32 lines into the verb band (its top at line 144).
	auto lit = [&](int left, int top, int right, int bottom) { return player.count(-1, left, top, right, bottom); };
	int verbBefore = 0, inventoryBefore = 0;
	player.at[5] = [](Player &p) { p.move(100, 60); };
	// The room's strip transition shows its steps as frames of their own.
	player.at[39] = [&](Player &) {
		verbBefore = lit(8, 152, 48, 160);
		inventoryBefore = lit(0, 176, 144, 184);
	};
	player.at[40] = [](Player &p) { p.pushKey('1', '1', OSystem::kKeyFlagAlt); };
	player.at[50] = [](Player &p) { p.pushKey('1', '1', OSystem::kKeyFlagCtrl); };
	player.done = [&] { return player.frames > 60; };
	Scumm::ScummEngine *e = play(player);
	ASSERT_NE(e, nullptr);
	EXPECT_GT(verbBefore, 0);
	EXPECT_GT(inventoryBefore, 0);
	EXPECT_EQ(lit(8, 152, 48, 160), verbBefore) << "the verb after the load";
	EXPECT_EQ(lit(0, 176, 144, 184), inventoryBefore) << "the inventory after the load";
}

// The room-colour operation of a room's script reaches the picture: colour 0 of the room
// shows as colour 9 once the room is drawn again.
TEST_F(ScriptV2Game, TheRoomColourOperationRecoloursThePicture) {
	OldScript boot;
	boot.ins("o2_lights", {vb(2), oldByte(0), oldByte(0)}) // the room lit
	    .ins("o5_loadRoom", {vb(1)})
	    .ins("o5_breakHere", {})
	    .ins("o2_roomOps", {vb(9), vb(0), oldByte(2)})
	    .ins("o5_stopObjectCode", {});
	writeGame(&boot);
	Player player;
	player.done = [&] { return player.frames > 60; };
	Scumm::ScummEngine *e = play(player);
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->_roomColorMap[0], 9);
	EXPECT_EQ(player.count(9, 0, 16, 320, 144), 320 * 128) << "the room in its new colour";
}

} // namespace script_v2_game_test
} // End of namespace ScummTest
