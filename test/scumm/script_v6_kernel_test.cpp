// SCUMM versions 6 and 7: the kernel set and get functions and the key state.
#include "script_v6_fixture.h"

#include "common/config-manager.h"
#include "scumm/verbs.h"
#include "scumm/object.h"
#include "scumm/verbs.h"

#include <functional>

namespace ScummTest {
namespace script_v6_kernel_test {

using namespace ScummTestData;

// Runs the two kernel opcodes from one-script games. The get and set helpers each build a script
// that pushes the argument list, runs the opcode and stops, then start a new game with it as
// script 2. The prep callback changes the engine after room 1 has been entered and before the
// script runs, so entering the room cannot overwrite what it sets. Both helpers return null when
// the game does not start, so a test asserts on the pointer before reading any state.
class ScummV6Kernel : public ScriptV6Fixture {
protected:
	// The kernel get function of the list, its value into global 100.
	Scumm::ScummEngine_v6 *get(const std::vector<int> &list, const std::function<void(Scumm::ScummEngine_v6 *)> &prep,
	                           const char *gameid = "tentacle", int version = 6) {
		V6Script s;
		// The opcode leaves its value on the script stack and setVar moves it into global 100,
		// where the tests read it with global().
		s.pushList(list).ins("o6_kernelGetFunctions").setVar(100).ins("o6_stopObjectCode");
		Scumm::ScummEngine_v6 *e = startV6({{2, s.code()}}, gameid, version);
		if (!e)
			return nullptr;
		prep(e);
		e->runScript(2, false, false, nullptr);
		return e;
	}
	Scumm::ScummEngine_v6 *set(const std::vector<int> &list, const std::function<void(Scumm::ScummEngine_v6 *)> &prep,
	                           const char *gameid = "tentacle", int version = 6) {
		V6Script s;
		s.pushList(list).ins("o6_kernelSetFunctions").ins("o6_stopObjectCode");
		Scumm::ScummEngine_v6 *e = startV6({{2, s.code()}}, gameid, version);
		if (!e)
			return nullptr;
		prep(e);
		e->runScript(2, false, false, nullptr);
		return e;
	}
};

void nothing(Scumm::ScummEngine_v6 *) {}

TEST_F(ScummV6Kernel, KeyStates) {
	struct Case {
		int key;
		std::vector<int> held;
		int expected;
	};
	// The high bits of a code choose which entry is read: 0x2041 reads 0x41 itself, but 0x4041
	// reads entry 1 and 0x8001 reads entry 155. A code below the map, such as -5, must give 0 just
	// as one past its end does.
	const Case cases[] = {
		{0x148, {56}, 1},        // up: the keypad 8 too
		{0x148, {57}, 0},
		{0x14E, {317}, 0},       // needs both
		{0x14E, {317, 303}, 1},
		{0x153, {127}, 1},
		{315, {282}, 1},         // F1
		{345, {287}, 1},         // Shift-F6 reads F6
		{0x2041, {0x41}, 1},     // a gray key
		{0x4041, {1}, 1},
		{0x8001, {155}, 1},
		{0x145, {0x145}, 0},     // numlock is never held
		{'a', {'a'}, 1},
		{600, {}, 0},            // past the map
		{-5, {}, 0},
	};
	// getKeyState is called directly, so the script is only there to let the game start and one
	// engine serves all the rows.
	Scumm::ScummEngine_v6 *e = startV6({{2, V6Script().ins("o6_stopObjectCode").code()}});
	ASSERT_NE(e, nullptr);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key);
		// The engine is shared between rows, so keys held by an earlier one must be dropped: key
		// 56 from the first row would otherwise turn the second row's 0 into 1.
		memset(e->_keyHeldMap, 0, sizeof(e->_keyHeldMap));
		for (int k : c.held)
			e->_keyHeldMap[k] = true;
		EXPECT_EQ(e->getKeyState(c.key), c.expected);
	}
}

TEST_F(ScummV6Kernel, GetFunctions) {
	struct Case {
		const char *what;
		std::vector<int> list;
		std::function<void(Scumm::ScummEngine_v6 *)> prep;
		int expected;
	};
	// The first number of a list is the sub-function and the rest are its arguments: {113, 5, 7}
	// asks for the pixel at x 5, y 7.
	const Case cases[] = {
		{"a pixel", {113, 5, 7}, [](Scumm::ScummEngine_v6 *e) {
			 Scumm::VirtScreen &vs = e->_virtScreens[0];
			 ((byte *)vs.pixels)[7 * vs.pitch + 5] = 0x33;
		 }, 0x33},
		{"a pixel left of the screen", {113, -1, 0}, nothing, 0},
		{"a pixel below the screen", {113, 0, 5000}, nothing, 0},
		{"a key", {211, 'x'}, [](Scumm::ScummEngine_v6 *e) { e->_keyHeldMap['x'] = true; }, 1},
		{"an actor's frame", {212, 3}, [](Scumm::ScummEngine_v6 *e) { e->_actors[3]._frame = 6; }, 6},
		{"a verb's left", {213, 20}, [](Scumm::ScummEngine_v6 *e) {
			 // The verb is found by its id 20, not by its slot 1. Left and top differ, so
			 // returning the wrong edge fails.
			 e->_verbs[1].verbid = 20;
			 e->_verbs[1].curRect.left = 44;
			 e->_verbs[1].curRect.top = 55;
		 }, 44},
		{"a verb's top", {214, 20}, [](Scumm::ScummEngine_v6 *e) {
			 e->_verbs[1].verbid = 20;
			 e->_verbs[1].curRect.top = 55;
		 }, 55},
		{"valid extra box flags", {215, 2}, [](Scumm::ScummEngine_v6 *e) { e->_extraBoxFlags[2] = 0x01C0; }, 0x01C0},
		{"an object's place and size", {207, 40}, [](Scumm::ScummEngine_v6 *e) {
			 // The object is likewise found by number. The negative x shows that the sign survives
			 // the way through the stack into the global.
			 e->_objs[1].number = 40;
			 e->_objs[1].x = -8;
		 }, -8},
		{"an object's height", {210, 40}, [](Scumm::ScummEngine_v6 *e) {
			 e->_objs[1].number = 40;
			 e->_objs[1].height = 16;
		 }, 16},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Scumm::ScummEngine_v6 *e = get(c.list, c.prep);
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(global(e, 100), c.expected);
		// The list, its count and the result must all have been taken off; a leftover would not
		// show in global 100.
		EXPECT_EQ(e->_scummStackPos, 0);
	}
}

TEST_F(ScummV6Kernel, SetFunctionsOfVersion6) {
	struct Case {
		const char *what;
		std::vector<int> list;
		std::function<void(Scumm::ScummEngine_v6 *)> prep;
		std::function<void(Scumm::ScummEngine_v6 *)> check;
	};
	// In {111, 3, 1, 2} the actor is 3 and the values 1 and 2 combine to mode 3, so using just one
	// of them fails. The last row, sub-function 3, has nothing to check: it holds that version 6
	// takes it without a fatal error, while version 7 refuses it in FatalKernelCases.
	const Case cases[] = {
		{"an actor's x scale", {107, 3, 120}, nothing, [](Scumm::ScummEngine_v6 *e) {
			 // The y scale is checked too, so that an operation scaling both axes would fail.
			 EXPECT_EQ(e->_actors[3]._scalex, 120);
			 EXPECT_EQ(e->_actors[3]._scaley, 255);
			 EXPECT_TRUE(e->_actors[3]._needRedraw);
		 }},
		{"shadow mode from two values", {111, 3, 1, 2}, nothing,
		 [](Scumm::ScummEngine_v6 *e) { EXPECT_EQ(e->_actors[3]._shadowMode, 3); }},
		{"colours swapped", {120, 1, 2}, [](Scumm::ScummEngine_v6 *e) {
			 // A colour takes three bytes, so colour 1 starts at index 3 and colour 2 at index 6.
			 // Only the first component is set and compared.
			 e->_currentPalette[3] = 9;
			 e->_currentPalette[6] = 4;
		 }, [](Scumm::ScummEngine_v6 *e) { EXPECT_EQ(e->_currentPalette[3], 4); EXPECT_EQ(e->_currentPalette[6], 9); }},
		{"a colour copied", {123, 2, 1}, [](Scumm::ScummEngine_v6 *e) { e->_currentPalette[6] = 77; },
		 [](Scumm::ScummEngine_v6 *e) { EXPECT_EQ(e->_currentPalette[3], 77); }},
		{"the save-sound switch", {124, 1}, nothing, [](Scumm::ScummEngine_v6 *e) { EXPECT_TRUE(e->_saveSoundFlag); }},
		{"accepted", {3}, nothing, [](Scumm::ScummEngine_v6 *) {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Scumm::ScummEngine_v6 *e = set(c.list, c.prep);
		ASSERT_NE(e, nullptr);
		c.check(e);
		EXPECT_EQ(e->_scummStackPos, 0);
	}
}

TEST_F(ScummV6Kernel, AShadowTableFromSixItems) {
	// A grey ramp: colour i is (i, i, i); 100/256 of colour 200 is nearest to colour 76.
	std::vector<uint8_t> ramp;
	for (int i = 0; i < 256; i++)
		ramp.insert(ramp.end(), {(uint8_t)i, (uint8_t)i, (uint8_t)i});
	V6Script s;
	// With the 108 this makes six items, the count the sub-function insists on; FatalKernelCases
	// gives it five.
	s.pushList({108, 0, 255, 100, 100, 100}).ins("o6_kernelSetFunctions").ins("o6_stopObjectCode");
	// The ramp goes in as a block of room 1, so it is the current palette by the time the script
	// builds the table from it.
	Scumm::ScummEngine_v6 *e = startV6({{2, s.code()}}, "tentacle", 6, "", 320, clutBlock(ramp));
	ASSERT_NE(e, nullptr);
	e->runScript(2, false, false, nullptr);
	ASSERT_NE(e->_shadowPalette, nullptr);
	EXPECT_EQ(e->_shadowPalette[200], 76);
	EXPECT_EQ(e->_shadowPalette[0], 0);
}

TEST_F(ScummV6Kernel, SetFunctionsOfVersion7) {
	Scumm::ScummEngine_v6 *e = set({15, 12}, nothing, "ft", 7);
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->_smushFrameRate, 12);

	e = set({215, 0}, nothing, "ft", 7);
	ASSERT_NE(e, nullptr);
	// Both values are tried, because a single one would also pass if the setting already held it.
	EXPECT_FALSE(Common::ConfigManager::instance().getBool("subtitles"));
	e = set({215, 1}, nothing, "ft", 7);
	ASSERT_NE(e, nullptr);
	EXPECT_TRUE(Common::ConfigManager::instance().getBool("subtitles"));

	// A rectangle reaching past the screen's corner is clipped to it.
	e = set({4, 310, 190, 40, 40}, nothing, "ft", 7);
	ASSERT_NE(e, nullptr);
	// On a screen of 320 by 200, 320 - 310 leaves 10 columns and 200 - 190 leaves 10 rows of the
	// 40 by 40 asked for.
	EXPECT_EQ(e->_cursor.width, 10);
	EXPECT_EQ(e->_cursor.height, 10);
}

TEST_F(ScummV6Kernel, TheVideoOfSq3PlaysAt14Frames) {
	const int videoVar = 123;
	V6Script s;
	// Each list is pushed by hand as its items and then their count: {15, 12} sets the rate to 12,
	// arrayOps stores the name in the variable, and {6, 0} starts the video.
	s.push(15).push(12).push(2).ins("o6_kernelSetFunctions")
	    .push(0).ins("o6_arrayOps", 205).word(videoVar).text("sq3.san")
	    .push(6).push(0).push(2).ins("o6_kernelSetFunctions").ins("o6_stopObjectCode");
	Scumm::ScummEngine_v6 *e = startV6({{2, s.code()}}, "ft", 7);
	ASSERT_NE(e, nullptr);
	// The script was assembled before there was an engine to ask, so this ties the number written
	// into it to the variable the engine uses.
	ASSERT_EQ(e->VAR_VIDEONAME, videoVar);
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(e->_smushFrameRate, 14);
}

TEST_F(ScummV6Kernel, FatalKernelCases) {
	struct Case {
		const char *what;
		const char *gameid;
		int version;
		std::vector<int> list;
		bool get;
		const char *message;
	};
	// The messages are regular expressions, hence the escaped brackets. The param count includes
	// the sub-function: {3, 1} counts as 2.
	const Case cases[] = {
		{"five items for a shadow table", "tentacle", 6, {108, 0, 255, 1, 2}, false,
		 "o6_kernelSetFunctions sub op 108: expected 6 params but got 5"},
		{"an unknown set function", "tentacle", 6, {200}, false, "o6_kernelSetFunctions: default case 200 \\(param count 1\\)"},
		{"an unknown set function of version 7", "ft", 7, {3, 1}, false,
		 "o6_kernelSetFunctions: default case 3 \\(param count 2\\)"},
		{"version 7's stub", "ft", 7, {114}, false, "o6_kernelSetFunctions: stub114\\(\\)"},
		{"114 outside Sam & Max", "tentacle", 6, {114}, false, "stub o6_kernelSetFunctions_114\\(\\)"},
		{"an unknown get function", "tentacle", 6, {1}, true, "o6_kernelGetFunctions: default case 1"},
		{"an object outside the room", "tentacle", 6, {208, 41}, true, "object 41 is not in the room"},
		{"a cursor larger than a cursor", "tentacle", 6, {4, 0, 0, 320, 200}, false, "grabCursor: grabbed cursor too big"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		V6Script s;
		s.pushList(c.list).ins(c.get ? "o6_kernelGetFunctions" : "o6_kernelSetFunctions").ins("o6_stopObjectCode");
		Scumm::ScummEngine_v6 *e = startV6({{2, s.code()}}, c.gameid, c.version);
		ASSERT_NE(e, nullptr);
		// Only the script runs inside the death check; the game is started before it, so a failure
		// to start is not taken for the expected message.
		EXPECT_DEATH(e->runScript(2, false, false, nullptr), c.message);
	}
}

} // End of namespace script_v6_kernel_test
} // End of namespace ScummTest
