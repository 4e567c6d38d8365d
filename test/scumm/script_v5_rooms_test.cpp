// SCUMM versions 3 to 5: the room, resource, camera, lights, room-setting and walk-box
// opcodes.
#include "common/savefile.h"
#include "scumm/actor.h"
#include "scumm/object.h"

#include "script_fixture.h"

#include <string>

namespace ScummTest {
namespace script_v5_rooms_test {

using namespace ScummTestData;

// Scripts built from raw opcode bytes change rooms, screens, lights and resources, and the checks
// read the resulting engine fields. Most tests pass their script through ended, which appends a
// write of 1 to global 199; finding that 1 shows that each opcode before it consumed exactly its
// own operands and let the script go on. The helper run enters room 1 first and then either runs
// script 2 at once or leaves that to the test, which can first prepare strings, files or a death
// check. Tests of older versions, and the one needing object 40, build their engines themselves.
class ScummV5Rooms : public ScriptFixture {
protected:
	// Script 2 is the code, run at once in room 1 of a built version 5 game.
	Scumm::ScummEngine_v5 *run(const std::string &code, bool runNow = true) {
		Scumm::ScummEngine_v5 *e = freshV5(code);
		if (!e)
			return nullptr;
		e->startScene(1);
		// Tests pass false when something must exist before the script starts, or when the run is
		// expected to kill the process and so belongs inside EXPECT_DEATH.
		if (runNow)
			e->runScript(2, false, false, nullptr);
		return e;
	}
	// The code with a last opcode that marks it as run to its end.
	static std::string ended(V5Script &s) {
		// This appends to the caller's script, so calling it twice on one script would leave a
		// second, unreachable ending.
		s.ins("o5_move", {result(199), wordOp(lit(1))}).ins("o5_stopObjectCode", {});
		return s.code();
	}
};

TEST_F(ScummV5Rooms, RoomSettings) {
	V5Script s;
	// The requested limits 0 and 900 are both pulled to 160: on a 320-pixel screen the camera
	// centre of a room one screen wide has no other place to be.
	s.ins("o5_roomOps", {}).raw(u8(1) + le16(0) + le16(900))                 // scroll limits
	    .ins("o5_roomOps", {}).raw(u8(16) + u8(3) + u8(1))                   // cycle 3, speed 1
	    .ins("o5_roomOps", {}).raw(u8(16) + u8(4) + u8(0))                   // cycle 4, stopped
	    .ins("o5_roomOps", {}).raw(u8(10) + le16(0x0201))                    // switch effects
	    .ins("o5_roomOps", {}).raw(u8(9) + u8(1) + u8(0))                    // a save at the frame's end
	    .ins("o5_roomOps", {}).raw(u8(5));                                   // shake on
	Scumm::ScummEngine_v5 *e = run(ended(s));
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(global(e, 199), 1);
	EXPECT_EQ(global(e, e->VAR_CAMERA_MIN_X), 160) << "a room one screen wide";
	EXPECT_EQ(global(e, e->VAR_CAMERA_MAX_X), 160);
	// Scripts number colour cycles from 1 and the array starts at 0, so cycle 3 is entry 2. A
	// speed of 0 gives a delay of 0, which stands for a stopped cycle.
	EXPECT_EQ(e->_colorCycles[2].delay, 215);
	EXPECT_EQ(e->_colorCycles[3].delay, 0);
	// The operand 0x0201 packs two effects: the low byte 1 is for entering and the high byte 2 for
	// leaving.
	EXPECT_EQ(e->_roomEnterEffect, 1);
	EXPECT_EQ(e->_roomExitEffect, 2);
	// The opcode leaves a request behind instead of saving in the middle of a script. Slot 99 is
	// not among the script's operands; it goes with the temporary flag.
	EXPECT_EQ(e->_pendingSaveLoad, 1);
	EXPECT_EQ(e->_pendingSlot, 99);
	EXPECT_TRUE(e->_pendingIsTemporary);
	EXPECT_TRUE(e->_shakeOn);
}

TEST_F(ScummV5Rooms, TheScreenBandStaysOnTheScreen) {
	// A band of 16 to 144 is taken as it is, 128 lines high. With 150 and 100 the bottom lies
	// above the top, and one line is kept. With -5 and 900 both ends are cut to the screen, giving
	// 0 to 200.
	struct Case {
		int top, bottom, wantTop, wantHeight;
	} cases[] = {{16, 144, 16, 128}, {150, 100, 150, 1}, {-5, 900, 0, 200}};
	for (const Case &c : cases) {
		V5Script s;
		// The cast stores -5 as 0xFFFB, which the engine has to read back as a signed word for the
		// top to be cut to 0.
		s.ins("o5_roomOps", {}).raw(u8(3) + le16((uint16_t)c.top) + le16((uint16_t)c.bottom));
		Scumm::ScummEngine_v5 *e = run(ended(s));
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(global(e, 199), 1) << c.top << " " << c.bottom;
		EXPECT_EQ(e->_virtScreens[Scumm::kMainVirtScreen].topLine, c.wantTop) << c.top << " " << c.bottom;
		EXPECT_EQ(e->_virtScreens[Scumm::kMainVirtScreen].h, c.wantHeight) << c.top << " " << c.bottom;
	}
}

TEST_F(ScummV5Rooms, AStringGoesToAFileAndBack) {
	V5Script s;
	// Sub-opcode 13 writes string 3 to the named file and 14 reads a file into a string. The
	// length 12 takes in the zero after the eleven characters of "strings.txt"; the name in the
	// script ends there. The 300-character name must be refused yet read to its end, or the next
	// opcode would start inside it.
	s.ins("o5_roomOps", {}).raw(u8(13) + u8(3)).raw(std::string("strings.txt", 12))
	    .ins("o5_roomOps", {}).raw(u8(14) + u8(4)).raw(std::string("strings.txt", 12))
	    .ins("o5_roomOps", {}).raw(u8(13) + u8(3)).raw(std::string(300, 'n') + std::string(1, '\0'))
	    .ins("o5_roomOps", {}).raw(u8(14) + u8(5)).raw(std::string("missing.txt", 12));
	Scumm::ScummEngine_v5 *e = run(ended(s), false);
	ASSERT_NE(e, nullptr);
	// String 3 has to exist before the script saves it, which is why the run was held back. Six
	// bytes hold "hello" and its zero.
	byte *text = e->res.createResource(Scumm::rtString, 3, 6);
	memcpy(text, "hello", 6);
	// A nonzero start value shows that the script's file operations really write the 0 expected
	// below.
	e->_globalVars[e->VAR_SOUNDRESULT] = 7;
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(global(e, 199), 1) << "a refused name is passed over";
	EXPECT_EQ(global(e, e->VAR_SOUNDRESULT), 0);
	ASSERT_NE(e->getResourceAddress(Scumm::rtString, 4), nullptr);
	EXPECT_STREQ((const char *)e->getResourceAddress(Scumm::rtString, 4), "hello");
	// A load from a file that does not exist creates no string at all, not an empty one.
	EXPECT_EQ(e->getResourceAddress(Scumm::rtString, 5), nullptr);
}

TEST_F(ScummV5Rooms, ALongStringFileIsReadUpToItsBound) {
	V5Script s;
	s.ins("o5_roomOps", {}).raw(u8(14) + u8(4)).raw(std::string("big.txt", 8));
	Scumm::ScummEngine_v5 *e = run(ended(s), false);
	ASSERT_NE(e, nullptr);
	Common::OutSaveFile *f = e->getSaveFileManager()->openForSaving("big.txt");
	ASSERT_NE(f, nullptr);
	// The file is larger than the 64 KB that are kept and holds no zero byte. The strlen below
	// therefore also shows that the loaded string is terminated right after its last kept byte.
	const std::string big(100 * 1024, 'x');
	f->write(big.data(), (uint32)big.size());
	// The file must be finalized before it is deleted, and both must happen before the script
	// opens it for reading.
	EXPECT_TRUE(f->finalize());
	delete f;
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(global(e, 199), 1);
	EXPECT_EQ(strlen((const char *)e->getResourceAddress(Scumm::rtString, 4)), 64u * 1024u);
}

TEST_F(ScummV5Rooms, RoomsCameraLightsAndPseudoRooms) {
	V5Script s;
	// The byte list of o5_pseudoRoom ends at 0. An entry with 0x80 maps the number in its low
	// seven bits to room 30, so 0x85 and 0x86 fill entries 5 and 6. The camera, matrix and box
	// opcodes further on are covered by global 199 alone: a misread operand would throw the script
	// off before its end.
	s.ins("o5_pseudoRoom", {rawByte(30), rawByte(0x85), rawByte(0x86), rawByte(0x05), rawByte(0)})
	    .ins("o5_setCameraAt", {wordOp(lit(200))})
	    .ins("o5_lights", {byteOp(lit(6)), rawByte(0), rawByte(0)})
	    .ins("o5_lights", {byteOp(lit(4)), rawByte(3), rawByte(1)})
	    .ins("o5_matrixOps", {rawByte(1), rawByte(2), rawByte(0x80)})
	    .ins("o5_matrixOps", {rawByte(4)})
	    .ins("o5_drawBox", {wordOp(lit(1)), wordOp(lit(2))}).raw(u8(0) + le16(3) + le16(4) + u8(5))
	    .ins("o5_loadRoom", {byteOp(lit(2))});
	Scumm::ScummEngine_v5 *e = run(ended(s));
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->_roomNumberMap[5], 30);
	EXPECT_EQ(e->_roomNumberMap[6], 30);
	EXPECT_EQ(e->_roomNumberMap[0], 0);
	// The last byte of o5_lights picks the target. With 0 the value 6 becomes the current lights;
	// with 1 the values 4 and 3 size the flashlight, and the lights stay at 6.
	EXPECT_EQ(global(e, e->VAR_CURRENT_LIGHTS), 6);
	EXPECT_EQ(e->_flashlight.stripsX, 4);
	EXPECT_EQ(e->_flashlight.stripsY, 3);
	EXPECT_EQ(e->_currentRoom, 2);
	EXPECT_EQ(global(e, 199), 1) << "a global script goes on in the new room";
}

TEST_F(ScummV5Rooms, LoadRoomWithEgoEntersAtTheObject) {
	V5Script s;
	// Two more words follow the object and the room, the first being -1 as a signed value. They
	// belong to this opcode and must be consumed for the script to reach its end.
	s.ins("o5_loadRoomWithEgo", {wordOp(lit(40)), byteOp(lit(2))}).raw(le16(0xFFFF) + le16(0));
	// The helper run offers no way to supply a room holding object 40, so the game is built here.
	_game.reset(new TestSupport::TempDir());
	Scumm::ScummEngine_v5 *e = startV5({{2, ended(s)}}, "", "monkey2", nullptr, roomWithObject40(objectCodeV5(40, {})));
	ASSERT_NE(e, nullptr);
	e->startScene(1);
	// The actor to bring along is taken from this variable, so it must be set before the script
	// runs; the check on actor 1's room depends on it.
	e->_globalVars[e->VAR_EGO] = 1;
	e->_objectOwners[40] = e->_roomOwnerCode;
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(e->_currentRoom, 2);
	EXPECT_EQ(e->_actors[1]._room, 2);
	EXPECT_EQ(global(e, e->VAR_WALKTO_OBJ), 0);
	EXPECT_EQ(global(e, 199), 1);
}

TEST_F(ScummV5Rooms, ResourceRoutines) {
	V5Script s;
	// In 0x91 the bit 0x80 marks a variable operand, leaving sub-opcode 17. Its operand is then a
	// two-byte variable number instead of one byte. Script 250 does not exist, and asking for it
	// must not stop the script.
	s.ins("o5_resourceRoutines", {}).raw(u8(9) + u8(2))       // lock script 2
	    .ins("o5_resourceRoutines", {}).raw(u8(0x91) + le16(100)) // 17 with a variable operand
	    .ins("o5_resourceRoutines", {}).raw(u8(1) + u8(250))      // no such script
	    .ins("o5_resourceRoutines", {}).raw(u8(4) + u8(2));       // load room 2
	Scumm::ScummEngine_v5 *e = run(ended(s));
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(global(e, 199), 1);
	EXPECT_TRUE(e->res.isLocked(Scumm::rtScript, 2));
	EXPECT_TRUE(e->res.isResourceLoaded(Scumm::rtRoom, 2));
}

TEST_F(ScummV5Rooms, FatalRoomOpcodes) {
	struct Case {
		const char *name;
		std::string code;
		const char *message;
	};
	V5Script roomColor, scale0, scale21, cycle, sub, res20, resDefault;
	roomColor.ins("o5_roomOps", {}).raw(u8(2) + le16(1) + le16(2));
	// The last byte is the scale slot. Slots 0 and 21 lie just outside the accepted range, so the
	// two scripts test both of its ends.
	scale0.ins("o5_roomOps", {}).raw(u8(7) + u8(1) + u8(2) + u8(1) + u8(3) + u8(4) + u8(1) + u8(0));
	scale21.ins("o5_roomOps", {}).raw(u8(7) + u8(1) + u8(2) + u8(1) + u8(3) + u8(4) + u8(1) + u8(21));
	cycle.ins("o5_roomOps", {}).raw(u8(16) + u8(17) + u8(1));
	sub.ins("o5_roomOps", {}).raw(u8(17));
	// The byte 0x21 is 33, the number quoted in the message; it is sub-opcode 1 with the bit 0x20
	// added.
	res20.ins("o5_resourceRoutines", {}).raw(u8(0x21) + u8(1));
	resDefault.ins("o5_resourceRoutines", {}).raw(u8(30) + u8(1));
	const Case cases[] = {
		{"room colour", roomColor.code(), "room-color is no longer a valid command"},
		{"scale slot 0", scale0.code(), "Illegal scale slot \\(0\\)"},
		{"scale slot 21", scale21.code(), "Illegal scale slot \\(21\\)"},
		{"colour cycle", cycle.code(), "color cycle out of range \\(17\\)"},
		{"sub-opcode", sub.code(), "o5_roomOps: unknown subopcode 17"},
		{"bit 0x20", res20.code(), "Oops, this shouldn't happen: o5_resourceRoutines opcode 33"},
		{"default", resDefault.code(), "o5_resourceRoutines: default case 30"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Holding the run back lets it happen inside EXPECT_DEATH, which executes it in a child
		// process and matches the message as a regular expression, hence the escaped brackets.
		Scumm::ScummEngine_v5 *e = run(c.code, false);
		ASSERT_NE(e, nullptr);
		EXPECT_DEATH(e->runScript(2, false, false, nullptr), c.message);
	}
}

TEST_F(ScummV5Rooms, SmallHeaderRoomColoursAreChecked) {
	Scumm::ScummEngine_v5 *e = oldEngine("monkey", false);
	V5Script s;
	// The colour comes first and the slot second, so entry 5 receives 9. Version 5 rejects this
	// same sub-opcode as fatal.
	s.ins("o5_roomOps", {}).raw(u8(2) + le16(9) + le16(5)).ins("o5_stopObjectCode", {});
	putScript(e, 2, s.code());
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(e->_roomColorMap[5], 9);
	V5Script bad;
	// Slot 256 is one past the last entry that a byte can select.
	bad.ins("o5_roomOps", {}).raw(u8(2) + le16(9) + le16(256));
	putScript(e, 3, bad.code());
	EXPECT_DEATH(e->runScript(3, false, false, nullptr), "Illegal room color slot \\(256\\)");
}

// The old room-effect operation sets the effects of the next room change; on the FM-TOWNS
// in version 3 only effect 4 is its own: the band is restored and nothing else changes.
TEST_F(ScummV5Rooms, OldRoomEffectsSetTheNextRoomChange) {
	struct Case {
		const char *platform;
		int effect;
		int enter, exit; // -1: unchanged
	};
	// The low byte is the entering effect and the high byte the leaving one: 0x0503 gives 3 and 5.
	// The same 0x0102 has to act alike on both platforms, so that effect 4 alone stands out on the
	// FM-TOWNS.
	const Case cases[] = {
		{"pc", 0x0102, 2, 1},
		{"fmtowns", 0x0102, 2, 1},
		{"fmtowns", 0x0503, 3, 5},
		{"fmtowns", 4, -1, -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.platform) + " " + std::to_string(c.effect));
		_game.reset(new TestSupport::TempDir());
		set("platform", c.platform);
		Scumm::ScummEngine_v5 *e = oldEngine("indy3", false);
		ASSERT_EQ(e->_version, 3);
		e->allocResTypeData(Scumm::rtBuffer, 0, 10, "buffer", 0);
		e->initScreens(16, 144);
		// No case uses 7 or 8, so finding them afterwards means that the effects were left alone.
		e->_roomEnterEffect = 7;
		e->_roomExitEffect = 8;
		V5Script s;
		s.ins("o5_oldRoomEffect", {}).raw(u8(3) + le16(c.effect)).ins("o5_stopObjectCode", {});
		putScript(e, 2, s.code());
		// The special effect 4 is recognised by a word it prints. Capture has to end before the
		// checks so that their own output is not swallowed.
		testing::internal::CaptureStdout();
		e->runScript(2, false, false, nullptr);
		const std::string said = testing::internal::GetCapturedStdout();
		EXPECT_EQ(e->_roomEnterEffect, c.enter < 0 ? 7 : c.enter);
		EXPECT_EQ(e->_roomExitEffect, c.exit < 0 ? 8 : c.exit);
		EXPECT_EQ(said.find("ODDBALL") != std::string::npos, c.enter < 0) << said;
	}
}

} // End of namespace script_v5_rooms_test
} // End of namespace ScummTest
