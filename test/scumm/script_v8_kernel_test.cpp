// SCUMM version 8: the kernel set and get functions and the registry values.
#include "script_v6_fixture.h"

#include "common/config-manager.h"
#include "scumm/resource.h"
#include "support/scumm/script_v8.h"

#include <functional>

namespace ScummTest {
namespace script_v8_kernel_test {

using namespace ScummTestData;

// Kernel calls are made from a small script: a list whose first item selects the function and
// whose other items are its arguments. The helper assembles that script, lets the test prepare the
// engine, runs it and returns the engine for checking. Tests that need an argument known only at
// run time, or that expect a fatal error, build the script themselves.
class ScummV8Kernel : public ScriptV6Fixture {
protected:
	// Runs the kernel function of the list (set or get, the result into global 100).
	Scumm::ScummEngine_v8 *kernel(bool get, std::initializer_list<int32_t> list,
	                              const std::function<void(V8Script &)> &before,
	                              const std::function<void(Scumm::ScummEngine_v8 *)> &prep) {
		V8Script s;
		before(s);
		s.pushList(list).ins(get ? "o8_kernelGetFunctions" : "o8_kernelSetFunctions");
		// Only the get functions push a result. After a set function this store would pop from an
		// empty stack.
		if (get)
			s.setVar(100);
		s.ins("o6_stopObjectCode");
		Scumm::ScummEngine_v8 *e = startV8({{2, s.code()}});
		if (!e)
			return nullptr;
		// The engine state has to be changed after the start and before the run, as the kernel
		// function reads it during runScript.
		prep(e);
		e->runScript(2, false, false, nullptr);
		return e;
	}
};

// Stand for no extra code before the call and no change to the engine.
void none(V8Script &) {}
void nothing(Scumm::ScummEngine_v8 *) {}

TEST_F(ScummV8Kernel, RegistryValues) {
	struct Case {
		const char *name;
		int expected;
	};
	// The volumes come back as half of the settings below: 192 gives 96, 100 gives 50 and 128
	// gives 64. The two switches come back as 0 and 1. The last row differs from the first only in
	// its capitals and must give -1, so names are compared with their case.
	const Case cases[] = {
		{"Music Volume", 96}, {"SFX Volume", 50}, {"Voice Volume", 64}, {"Text Status", 0},
		{"Object Names", 1}, {"Saveload Page", 14}, {"", -1}, {"music volume", -1},
	};
	set("music_volume", "192");
	set("sfx_volume", "100");
	set("speech_volume", "128");
	set("subtitles", "false");
	set("object_labels", "true");
	// The name in a string array whose id is the list's second item.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		V8Script s;
		// The string is stored first and variable 120 receives its array id. That id is known only
		// at run time, so the list is pushed by hand: function 224, the id, then the count 2.
		s.push(0).ins("o8_arrayOps", 20).dword(120).text(c.name)
		    .push(224).pushVar(120).push(2).ins("o8_kernelGetFunctions").setVar(100).ins("o6_stopObjectCode");
		Scumm::ScummEngine_v8 *e = startV8({{2, s.code()}});
		ASSERT_NE(e, nullptr);
		e->runScript(2, false, false, nullptr);
		EXPECT_EQ(global(e, 100), c.expected);
	}
}

TEST_F(ScummV8Kernel, TheBlastObjectQueuedLastIsFound) {
	// The point (15, 15) lies in both rectangles, which overlap from 10 to 40 each way. The answer
	// 42 shows that the queue is searched from its end, so the object drawn on top wins.
	Scumm::ScummEngine_v8 *e = kernel(true, {216, 15, 15}, none, [](Scumm::ScummEngine_v8 *e) {
		e->camera._cur.x = 320; // a multiple of 8: no shift
		const int top = e->_virtScreens[Scumm::kMainVirtScreen].topLine;
		e->_blastObjectQueue[0].number = 41;
		e->_blastObjectQueue[0].rect = Common::Rect(0, top, 40, top + 40);
		e->_blastObjectQueue[1].number = 42;
		e->_blastObjectQueue[1].rect = Common::Rect(10, top + 10, 50, top + 50);
		e->_blastObjectQueuePos = 2;
	});
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(global(e, 100), 42);

	// The same queue, but object 42 now carries the class in bit 31. The search has to pass over
	// it and go on to 41 rather than report nothing.
	e = kernel(true, {216, 15, 15}, none, [](Scumm::ScummEngine_v8 *e) {
		e->camera._cur.x = 320;
		const int top = e->_virtScreens[Scumm::kMainVirtScreen].topLine;
		e->_blastObjectQueue[0].number = 41;
		e->_blastObjectQueue[0].rect = Common::Rect(0, top, 40, top + 40);
		e->_blastObjectQueue[1].number = 42;
		e->_blastObjectQueue[1].rect = Common::Rect(10, top + 10, 50, top + 50);
		e->_blastObjectQueuePos = 2;
		e->_objectClasses[42] = 1u << 31; // untouchable
	});
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(global(e, 100), 41);
}

TEST_F(ScummV8Kernel, GetFunctions) {
	struct Case {
		const char *what;
		std::initializer_list<int32_t> list;
		std::function<void(Scumm::ScummEngine_v8 *)> prep;
		int expected;
	};
	// The last two rows need no preparation: a point in no box gives -1, and function 225 gives 0
	// when no digital music plays.
	const Case cases[] = {
		{"a key", {211, 'z'}, [](Scumm::ScummEngine_v8 *e) { e->_keyHeldMap[(int)'z'] = true; }, 1},
		{"a talk frame", {220, 3}, [](Scumm::ScummEngine_v8 *e) { e->_actors[3]._talkStartFrame = 9; }, 9},
		{"no box", {115, 5, 5}, nothing, -1},
		{"the music position without digital music", {225}, nothing, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Scumm::ScummEngine_v8 *e = kernel(true, c.list, none, c.prep);
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(global(e, 100), c.expected);
		EXPECT_EQ(e->_scummStackPos, 0);
	}
}

TEST_F(ScummV8Kernel, SetFunctions) {
	struct Case {
		const char *what;
		std::initializer_list<int32_t> list;
		std::function<void(Scumm::ScummEngine_v8 *)> check;
	};
	// Some rows have an empty check. They show that the function is accepted without a fatal error
	// and that its whole list is popped, which the loop tests for each row.
	const Case cases[] = {
		{"the key script", {29, 27, 55}, [](Scumm::ScummEngine_v8 *e) {
			 EXPECT_EQ(e->_hotKey, 27);
			 EXPECT_EQ(e->_hotKeyScript, 55);
		 }},
		{"a load request", {27, 4}, [](Scumm::ScummEngine_v8 *e) {
			 EXPECT_EQ(e->_pendingSaveLoad, 2);
			 EXPECT_EQ(e->_pendingSlot, 4);
			 EXPECT_FALSE(e->_pendingIsTemporary);
		 }},
		{"blast texts removed", {24}, [](Scumm::ScummEngine_v8 *e) { EXPECT_EQ(e->_blastTextQueuePos, 0); }},
		{"logged only", {28, 1, 2, 3, 4, 5, 6}, [](Scumm::ScummEngine_v8 *) {}},
		{"accepted", {15}, [](Scumm::ScummEngine_v8 *) {}},
		{"a save name of slot 0 is never asked for", {25, 0, 120}, [](Scumm::ScummEngine_v8 *) {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Scumm::ScummEngine_v8 *e = kernel(false, c.list, none, [](Scumm::ScummEngine_v8 *e) {
			// Gives the queue one entry before the call, so that the 0 expected of function 24 is
			// its own work and not the starting state.
			e->_blastTextQueuePos = 1;
		});
		ASSERT_NE(e, nullptr);
		c.check(e);
		EXPECT_EQ(e->_scummStackPos, 0);
	}
}

TEST_F(ScummV8Kernel, QuittingWithoutConfirmation) {
	set("confirm_exit", "false");
	// The setting is made before this call because the helper starts the engine. With it off,
	// function 34 raises the quit request without waiting for an answer.
	Scumm::ScummEngine_v8 *e = kernel(false, {34}, none, nothing);
	ASSERT_NE(e, nullptr);
	EXPECT_TRUE(e->_quitRequested);
}

TEST_F(ScummV8Kernel, FatalCases) {
	struct Case {
		const char *what;
		std::initializer_list<int32_t> list;
		bool get;
		const char *message;
	};
	// The length in the messages counts the function number too: {2, 1} is reported as 2 and {1}
	// as 1.
	const Case cases[] = {
		{"an unknown set function", {2, 1}, false, "o8_kernelSetFunctions: default case 0x2 \\(len = 2\\)"},
		{"an unknown get function", {1}, true, "o8_kernelGetFunctions: default case 0x1 \\(len = 1\\)"},
		{"locking an object outside the room", {11, 41}, false, "object 41 is not in the room"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		V8Script s;
		// The get function has no store after it, as the run is expected to end inside the call.
		// The helper is not used because only runScript may stand inside EXPECT_DEATH; a failed
		// start would otherwise be hidden in it.
		s.pushList(c.list).ins(c.get ? "o8_kernelGetFunctions" : "o8_kernelSetFunctions").ins("o6_stopObjectCode");
		Scumm::ScummEngine_v8 *e = startV8({{2, s.code()}});
		ASSERT_NE(e, nullptr);
		EXPECT_DEATH(e->runScript(2, false, false, nullptr), c.message);
	}
}

} // End of namespace script_v8_kernel_test
} // End of namespace ScummTest
