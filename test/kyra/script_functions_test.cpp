// The script-function table on a built game: its layout, arguments and texts from the
// script's stack and TEXT chunk, the functions over flags, characters, the player's
// status, scale rows, items, walks and rooms, and the drawing ones over scene animations,
// movies, region copies and Brynn's note, called from scripts and by slot.
#include "kyra/kyra.h"

#include "kyra/screen.h"
#include "kyra/sound.h"
#include "kyra/sprites.h"
#include "kyra/wsamovie.h"
#include "kyra_fixture.h"
#include "support/kyra/emc_assembler.h"
#include "support/play_digest.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <initializer_list>
#include <string>

namespace {

using KyraTest::EmcAssembler;

// Runs script functions in two ways: call() invokes a table slot directly on a stack it lays out
// itself, while runScript() assembles, loads and interprets a whole script. Both work on the same
// _data and _state, so a test can load a script for its texts and then call functions that look
// them up.
class ScriptFunctionsTest : public KyraTest::GameFixture {
protected:
	void SetUp() override {
		GameFixture::SetUp();
		// runScript and TearDown unload _data even if no script was ever loaded, so its pointers
		// have to start as null and not as garbage.
		memset(&_data, 0, sizeof(_data));
		memset(&_state, 0, sizeof(_state));
	}
	void TearDown() override {
		// The script is unloaded through _vm, which belongs to the base fixture, so this has to
		// come before the base's own teardown.
		_vm->scriptInterpreter()->unloadScript(&_data);
		GameFixture::TearDown();
	}
	// Calls the function of that slot with the arguments on a fresh stack.
	int call(const std::string &name, std::initializer_list<int> args) {
		const int slot = EmcAssembler::slotOf(name);
		EXPECT_GE(slot, 0) << name;
		// EXPECT_GE does not stop the function, so this return keeps a negative slot from indexing
		// the table.
		if (slot < 0)
			return 0;
		_state.dataPtr = &_data;
		// Lays the arguments out as a script's pushes would: three of them put sp at 57 and fill
		// words 57, 58 and 59, with the first argument at sp. The functions count their arguments
		// from sp upwards.
		_state.sp = (uint16)(60 - args.size());
		int i = 0;
		for (int a : args)
			_state.stack[_state.sp + i++] = (int16)a;
		return (_vm->*Kyra::KyraEngine::_opcodeTable[slot])(&_state);
	}
	// Loads the script and runs its function 0 to its end through the interpreter.
	void runScript(const EmcAssembler &a) {
		KyraTest::writeFile(_game.file("TEST.EMC"), a.build());
		Kyra::ScriptHelper *helper = _vm->scriptInterpreter();
		// A test may run several scripts one after another on the same _data, so the previous one
		// is released before its pointers are overwritten.
		helper->unloadScript(&_data);
		helper->loadScript("TEST.EMC", &_data, Kyra::KyraEngine::_opcodeTable, Kyra::KyraEngine::_opcodeTableSize);
		helper->initScript(&_state, &_data);
		// A failed ASSERT leaves just this helper, not the test that called it; the test goes on
		// with a script that did not run.
		ASSERT_TRUE(helper->startScript(&_state, 0));
		helper->runScriptToEnd(&_state);
	}
	// Pushes the arguments (the first one last, so it is at sp) and calls the function.
	static EmcAssembler &callWith(EmcAssembler &a, const std::string &name, std::initializer_list<int> args) {
		// The stack grows downwards, so for {3, 77} the 77 is pushed first and the 3 last.
		for (auto it = args.end(); it != args.begin();)
			a.op("push", *--it);
		a.function(name);
		// The called function leaves its arguments where they are. The caller drops them here, or
		// each call in a script would use up more of the stack.
		return a.op("addSP", (int)args.size());
	}

	// Stays loaded after runScript returns, so that call() can still reach the script's texts.
	Kyra::ScriptData _data;
	// Keeps the script's variables after a run, which is how a test reads results a script stored.
	Kyra::ScriptState _state;
};

TEST_F(ScriptFunctionsTest, TableLayout) {
	EXPECT_EQ(Kyra::KyraEngine::_opcodeTableSize, 155u);
	for (int slot : {145, 149, 154})
		EXPECT_EQ(Kyra::KyraEngine::_opcodeTable[slot], &Kyra::KyraEngine::cmd_dummy) << slot;
	// slotOf turns a name into a slot, and the engine's own name table must give the same name
	// back for it. The two would disagree if functions were inserted or reordered on one side.
	for (const char *name : {"cmd_magicInMouseItem", "cmd_queryGameFlag", "cmd_walkPlayerToPoint", "cmd_enterNewScene",
	                         "cmd_popBrandonIntoScene", "cmd_printText", "cmd_walkCharacterToPoint",
	                         "cmd_itemAppearsOnGround", "cmd_message", "cmd_setNoItemDropRegion",
	                         "cmd_setPaletteChangeFlag", "cmd_fillRect"})
		EXPECT_STREQ(Kyra::KyraEngine::_opcodeNames[EmcAssembler::slotOf(name)], name);
	// A function that only warns changes nothing.
	const std::vector<uint8_t> before(_vm->screen()->getPagePtr(0), _vm->screen()->getPagePtr(0) + 64000);
	// The rectangle covers the whole page, so any drawing at all would show in the comparison.
	EXPECT_EQ(call("cmd_fillRect", {0, 0, 319, 199, 5, 0}), 0);
	EXPECT_EQ(memcmp(before.data(), _vm->screen()->getPagePtr(0), 64000), 0);
}

TEST_F(ScriptFunctionsTest, FlagsFromAScript) {
	EmcAssembler a;
	a.entry(0, "start").label("start");
	callWith(a, "cmd_setGameFlag", {200});
	callWith(a, "cmd_setGameFlag", {201});
	// Flag 201 is set just before, so that reading 0 at the end proves the reset and not merely a
	// flag nobody touched.
	callWith(a, "cmd_resetGameFlag", {201});
	callWith(a, "cmd_queryGameFlag", {200});
	// Pushes the last function's return value and stores it in variable 5. This has to come before
	// the next call, which replaces that value.
	a.op("pushRetOrPos", 0).op("popVar", 5);
	callWith(a, "cmd_setGameFlag", {424});
	a.op("pushRetOrPos", 0).op("popVar", 6);
	// At the outermost level, with no caller to return to, this ends the script; the last check
	// below therefore finds it no longer valid.
	a.op("setRetAndJmp");
	runScript(a);
	EXPECT_EQ(_vm->queryGameFlag(200), 1);
	EXPECT_EQ(_vm->queryGameFlag(201), 0);
	EXPECT_EQ(_state.variables[5], 1) << "the query's result";
	EXPECT_EQ(_state.variables[6], 0) << "a flag past the table";
	EXPECT_FALSE(_vm->scriptInterpreter()->validScript(&_state)) << "ran to its end";
}

TEST_F(ScriptFunctionsTest, ArgumentsAndTexts) {
	// Ten words on a stack that holds six: nothing is read or changed.
	_state.sp = 55;
	_state.dataPtr = &_data;
	EXPECT_EQ(_vm->cmd_setSpecialExitList(&_state), 0);
	EXPECT_EQ(_vm->_exitList, nullptr);
	call("cmd_setSpecialExitList", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
	ASSERT_EQ(_vm->_exitList, _vm->_specialExitList);
	EXPECT_EQ(_vm->_exitList[9], 10);
	// The ten words are followed by a -1 that closes the list, so the array behind it needs eleven
	// entries.
	EXPECT_EQ(_vm->_exitList[10], -1);

	EmcAssembler a;
	a.text("Hello");
	a.text("World");
	a.entry(0, "start").label("start").op("setRetAndJmp");
	// The script does nothing when run; it is loaded for its two texts, which are numbered 0 and
	// 1.
	runScript(a);
	// Set by hand: argument 0 is at word 58 and asks for text 1, argument 1 is at word 59 and asks
	// for text 2, one past the last.
	_state.sp = 58;
	_state.stack[58] = 1;
	_state.stack[59] = 2;
	EXPECT_STREQ(_vm->stackPosString(&_state, 0), "World");
	EXPECT_EQ(_vm->stackPosString(&_state, 1), nullptr) << "no text 2";
	_state.stack[58] = -1;
	EXPECT_EQ(_vm->stackPosString(&_state, 0), nullptr);
	// A shallow copy that shares the loaded script's memory; just its text pointer is cleared, and
	// the copy must not be unloaded.
	Kyra::ScriptData noText = _data;
	noText.text = nullptr;
	_state.dataPtr = &noText;
	EXPECT_EQ(_vm->stackPosString(&_state, 0), nullptr);
	// noText is about to go out of scope, so the state is pointed back at the fixture's own data.
	_state.dataPtr = &_data;
}

TEST_F(ScriptFunctionsTest, Characters) {
	placePlayer(101, 77, 3);
	EXPECT_EQ(call("cmd_getCharacterX", {0}), 101);
	EXPECT_EQ(call("cmd_getCharacterY", {0}), 77);
	EXPECT_EQ(call("cmd_getCharactersFacing", {0}), 3);
	EXPECT_EQ(call("cmd_getCharacterX", {11}), 0);
	EXPECT_EQ(call("cmd_getCharacterX", {-1}), 0);

	// Positions are rounded down, x to a multiple of 4 and y to an even number: 103 becomes 100
	// and 81 becomes 80.
	call("cmd_changeCharactersXAndY", {0, 103, 81});
	EXPECT_EQ(_vm->_currentCharacter->x1, 100);
	EXPECT_EQ(_vm->_currentCharacter->x2, 100);
	EXPECT_EQ(_vm->_currentCharacter->y1, 80);
	// Rounding would turn -1 into -4, so it is passed through. With x at -1 the y is not rounded
	// either and stays 81.
	call("cmd_changeCharactersXAndY", {0, -1, 81});
	EXPECT_EQ(_vm->_currentCharacter->x1, -1) << "-1 is kept as it is";
	EXPECT_EQ(_vm->_currentCharacter->y1, 81);

	// The same rounding applies here: 47 becomes 44 and 63 becomes 62.
	call("cmd_placeCharacterInOtherScene", {3, 12, 47, 63, 6, 41});
	const Kyra::Character &c3 = _vm->_characterList[3];
	EXPECT_EQ(c3.sceneId, 12);
	EXPECT_EQ(c3.x1, 44);
	EXPECT_EQ(c3.y2, 62);
	EXPECT_EQ(c3.facing, 6);
	EXPECT_EQ(c3.currentAnimFrame, 41);

	// Into the player's room and out again: the anim object follows.
	call("cmd_setCharactersLocation", {3, 5});
	// Room 5 is the one the player is in, so character 3's anim object is switched on there and
	// off again when the character moves to room 9.
	EXPECT_EQ(_vm->_animStates[3].active, 1);
	call("cmd_setCharactersLocation", {3, 9});
	EXPECT_EQ(_vm->_animStates[3].active, 0);
	EXPECT_EQ(_vm->_characterList[3].sceneId, 9);

	// Character 2's movement is driven by timer 7. Character 30 in the last call does not exist,
	// and that call just has to return.
	call("cmd_setCharactersMovementDelay", {2, 13});
	EXPECT_EQ(_vm->_timers[7].countdown, 13);
	call("cmd_setCharactersMovementDelay", {30, 13});
}

TEST_F(ScriptFunctionsTest, StatusAndObjects) {
	// Returns 1 when the gem was stored. Slots 0 to 3 are valid, so both 4 and -1 are refused with
	// 0.
	EXPECT_EQ(call("cmd_setBirthstoneGem", {3, 77}), 1);
	EXPECT_EQ(_vm->_birthstoneGemTable[3], 77);
	EXPECT_EQ(call("cmd_setBirthstoneGem", {4, 77}), 0);
	EXPECT_EQ(call("cmd_setBirthstoneGem", {-1, 77}), 0);
	call("cmd_setBrandonStatusBit", {0x40});
	// The mask 0x41 shares one bit with the status 0x40. The answer is 1 rather than the matching
	// bit's value.
	EXPECT_EQ(call("cmd_queryBrandonStatusBit", {0x41}), 1);
	EXPECT_EQ(call("cmd_queryBrandonStatusBit", {0x01}), 0);
	call("cmd_setIdolGem", {2, 0x1234});
	// The table holds bytes, so 0x1234 keeps its low byte, 0x34.
	EXPECT_EQ(_vm->_idolGemsTable[2], 0x34);
	call("cmd_setIdolGem", {Kyra::KyraEngine::kNumIdolGems, 1});
	call("cmd_setItemInMarbleVase", {17});
	EXPECT_EQ(call("cmd_getItemInMarbleVase", {}), 17);
	EXPECT_EQ(call("cmd_setPaletteChangeFlag", {9}), 9);
	EXPECT_EQ(call("cmd_setScenePhasingFlag", {}), 1);
	EXPECT_EQ(call("cmd_queryScenePhasingFlag", {}), 1);
	EXPECT_EQ(call("cmd_random", {5, 5}), 5) << "an empty range gives its bound";
	// Both bounds can be drawn, so -3 and 2 are allowed results; repeated draws give a value
	// outside the range a chance to show.
	for (int i = 0; i < 20; ++i) {
		const int r = call("cmd_random", {-3, 2});
		EXPECT_GE(r, -3);
		EXPECT_LE(r, 2);
	}
	call("cmd_setSpecialEnterXAndY", {-1, -1});
	EXPECT_EQ(_vm->_currentCharacter->currentAnimFrame, 88);
	// The arguments are a corner and a size, but the table stores the opposite corner, included:
	// 10 + 5 - 1 = 14 and 20 + 6 - 1 = 25.
	call("cmd_setEntranceMouseCursorTrack", {10, 20, 5, 6, 4});
	EXPECT_EQ(_vm->_entranceMouseCursorTrack[2], 14);
	EXPECT_EQ(_vm->_entranceMouseCursorTrack[3], 25);
	EXPECT_EQ(_vm->_entranceMouseCursorTrack[4], 4);
	call("cmd_setMousePos", {33, 44});
	EXPECT_EQ(_vm->_mouseX, 33);
	EXPECT_EQ(_vm->_mouseY, 44);
}

TEST_F(ScriptFunctionsTest, ScaleRows) {
	// The ramp starts and ends on row 0, so it has no rows of its own and no row distance to
	// divide by. The rows from its end on, here all 145, get the end scale.
	EXPECT_EQ(call("cmd_setScaleMode", {0, 100, 0, 200}), 1);
	for (int row = 0; row < 145; ++row)
		ASSERT_EQ(_vm->_scaleTable[row], 200) << row;
	// Rows before 10 get 100, rows from 20 on get 200, and between them the scale climbs by 10 a
	// row: row 15 is 100 + 5 * 10 = 150.
	call("cmd_setScaleMode", {10, 100, 20, 200});
	EXPECT_EQ(_vm->_scaleTable[9], 100);
	EXPECT_EQ(_vm->_scaleTable[15], 150);
	EXPECT_EQ(_vm->_scaleTable[19], 190);
	EXPECT_EQ(_vm->_scaleTable[20], 200);
	EXPECT_EQ(_vm->_scaleMode, 1);
	call("cmd_setScaleMode", {10, 200, 20, 100});
	// Falling from 200 to 100 over 10 rows takes 10 off per row, so row 13 is 200 - 3 * 10 = 170.
	EXPECT_EQ(_vm->_scaleTable[13], 170) << "a falling ramp";
	EXPECT_EQ(call("cmd_setScaleMode", {0, 1, 300, 1}), 0) << "rows past the table";
	// The refused call has to leave the whole table alone, so row 13 still shows the ramp set
	// before it.
	EXPECT_EQ(_vm->_scaleTable[13], 170);
}

TEST_F(ScriptFunctionsTest, Items) {
	EXPECT_EQ(call("cmd_mouseIsPointer", {}), 1);
	call("cmd_createMouseItem", {2});
	EXPECT_EQ(call("cmd_mouseIsPointer", {}), 0);
	call("cmd_destroyMouseItem", {});
	EXPECT_EQ(_vm->_itemInHand, -1);

	call("cmd_dropItemInScene", {6, 150, 90});
	// Room 5's table is empty at first, so the item takes slot 0.
	EXPECT_EQ(room().itemsTable[0], 6);
	EXPECT_EQ(room().itemsXPos[0], 150);
	EXPECT_EQ(call("cmd_totalItemsInScene", {5}), 1);
	EXPECT_EQ(call("cmd_totalItemsInScene", {500}), 0);

	// A full room: item 43 goes to rooms 0-16, any other to rooms 17-36.
	for (int slot = 0; slot < 12; ++slot)
		put(slot, 1, 20 + slot * 20, 60);
	// Finds the room an item was sent to, or -1. Room 5 is skipped, since it is the full one the
	// item could not go into.
	auto roomHolding = [&](int item) {
		for (int r = 0; r < _vm->_roomTableSize; ++r)
			for (int slot = 0; slot < 12; ++slot)
				if (r != 5 && _vm->_roomTable[r].itemsTable[slot] == item)
					return r;
		return -1;
	};
	call("cmd_dropItemInScene", {43, 150, 90});
	const int r43 = roomHolding(43);
	EXPECT_GE(r43, 0);
	EXPECT_LE(r43, 16);
	call("cmd_dropItemInScene", {7, 150, 90});
	EXPECT_GE(roomHolding(7), 17);
	EXPECT_LE(roomHolding(7), 36);

	// Room 20 emptied first: the random drop above may have put item 7 there.
	for (int slot = 0; slot < 12; ++slot)
		_vm->_roomTable[20].itemsTable[slot] = 0xFF;
	call("cmd_placeItemInOffScene", {8, 100, 110, 20});
	EXPECT_EQ(_vm->_roomTable[20].itemsTable[0], 8);
	EXPECT_EQ(_vm->_roomTable[20].itemsYPos[0], 110);
	// Room 900 and, in the next call, item 300 are out of range. Nothing is compared afterwards;
	// the calls have to return without writing past a table.
	call("cmd_placeItemInOffScene", {8, 100, 110, 900});
	call("cmd_dropItemInScene", {300, 150, 90});

	// Nothing may be dropped inside a no-drop rectangle.
	call("cmd_setNoItemDropRegion", {100, 80, 40, 30});
	// The region is given as a corner and a size, so it starts at (100, 80), and (120, 100) lies
	// 20 in from both its left and top edges.
	EXPECT_FALSE(_vm->isDropable(120, 100));
}

TEST_F(ScriptFunctionsTest, WalkPlayerKeepsOrStopsTimers) {
	// The amulet timer redraws once it runs while flag 241 is set, then stops itself.
	_vm->setGameFlag(241);
	for (int keepTimers : {0, 1}) {
		placePlayer(100, 100);
		_vm->setTimerCountdown(19, 2);
		// A next run of 0 makes the timer due at once, so it fires during the walk if it is
		// allowed to run at all.
		_vm->_timers[19].nextRun = 0;
		call("cmd_walkPlayerToPoint", {160, 100, keepTimers, 1});
		EXPECT_EQ(_vm->_currentCharacter->x1, 160);
		// With keepTimers 1 the timer ran during the walk and stopped itself, leaving -1. With 0
		// it was held for the walk, so its countdown is still 2.
		EXPECT_EQ(_vm->_timers[19].countdown, keepTimers ? -1 : 2) << "keepTimers " << keepTimers;
		// Checked for both values: a timer held during the walk has to be switched on again after
		// it.
		EXPECT_EQ(_vm->_timers[19].active, 1);
	}
}

TEST_F(ScriptFunctionsTest, AWalkOutOfTheRoomEndsTheScript) {
	EmcAssembler a;
	a.entry(0, "start").label("start");
	callWith(a, "cmd_walkPlayerToPoint", {4, 100, 0, 1});
	// The marker for this test: the flag can be set only if the script goes on after the walk has
	// changed the room.
	callWith(a, "cmd_setGameFlag", {77});
	a.op("setRetAndJmp");
	placePlayer(60, 100);
	runScript(a);
	EXPECT_EQ(_vm->_currentRoom, 4);
	EXPECT_EQ(_vm->queryGameFlag(77), 0) << "the script ended with the walk";
}

TEST_F(ScriptFunctionsTest, OtherCharactersWalk) {
	Kyra::Character &npc = _vm->_characterList[1];
	// Puts the character into the player's room, with its anim object active, before it is told to
	// walk.
	npc.sceneId = 5;
	npc.x1 = 60;
	npc.y1 = 100;
	_vm->_animStates[1].active = 1;
	call("cmd_walkCharacterToPoint", {1, 120, 110});
	EXPECT_EQ(npc.x1, 120);
	EXPECT_EQ(npc.y1, 110);
	// There is no character 11; the call has to return without touching the list.
	call("cmd_walkCharacterToPoint", {11, 120, 110});
}

TEST_F(ScriptFunctionsTest, PopBrandonIntoScene) {
	call("cmd_popBrandonIntoScene", {203, 101, 4, 0});
	EXPECT_EQ(_vm->_currentCharacter->x1, 200);
	EXPECT_EQ(_vm->_currentCharacter->y1, 100);
	EXPECT_EQ(_vm->_currentCharacter->facing, 4);
	EXPECT_EQ(_vm->_currentCharacter->currentAnimFrame, 7);
	// The built shape table puts frame 7 at (-12, -46) from the foot point.
	EXPECT_EQ(_vm->_animStates[0].x1, 188);
	EXPECT_EQ(_vm->_animStates[0].y1, 54);
	// Starts with scaling off, so a call that switched it on for its own drawing and did not put
	// it back would leave another value.
	_vm->_scaleMode = 0;
	call("cmd_popBrandonIntoScene", {203, 101, 4, 1});
	EXPECT_EQ(_vm->_scaleMode, 0) << "scaling is restored";
}

TEST_F(ScriptFunctionsTest, AScriptEntersTheNextRoomWithItsMusic) {
	// Room 7 is a forest room; its click function walks the player into room 24.
	EmcAssembler a;
	// Four of the functions share the label r, which leads straight to the end. Function 1 alone
	// has a body, so entering the room runs nothing that could disturb the test.
	a.entry(0, "r").entry(2, "r").entry(3, "r").entry(5, "r").entry(1, "click").label("click");
	callWith(a, "cmd_enterNewScene", {24, 2, 0, 0, 0});
	// After storing 1 in variable 3 the click function falls through into the shared ending.
	a.op("push", 1).op("popVar", 3).label("r").op("setRetAndJmp");
	// The script has to be on disk before the room is entered, since that is when the room's
	// script is loaded.
	KyraTest::writeFile(_game.file("FOREST.EMC"), a.build());
	_vm->enterNewScene(7, 2, 0, 0, 1);
	EXPECT_EQ(_vm->_currentRoom, 7);
	const int themeBefore = _vm->_curMusicTheme;
	// If theme 2 were playing already, the last check would pass without any change of music.
	EXPECT_NE(themeBefore, 2);
	openMask();
	// The walk mask is opened and the player placed first, so that the click's own walk cannot be
	// blocked before the script runs.
	placePlayer(120, 100);
	_vm->processInput(150, 100);
	EXPECT_EQ(_vm->_currentRoom, 24);
	EXPECT_EQ(_vm->_currentCharacter->sceneId, 24);
	EXPECT_EQ(_vm->_curMusicTheme, 2) << "leaving room 7 for room 24 plays theme 2";
}

TEST_F(ScriptFunctionsTest, SceneAnimationSwitches) {
	Kyra::Sprites *sprites = _vm->sprites();
	// Switched off first, so that the switch on below has a change to make.
	call("cmd_sceneAnimOff", {1});
	EXPECT_EQ(0, sprites->_anims[1].play);
	EXPECT_EQ(0, call("cmd_sceneAnimationActive", {1}));
	call("cmd_sceneAnimOn", {1});
	EXPECT_EQ(1, sprites->_anims[1].play);
	EXPECT_EQ(1, call("cmd_sceneAnimationActive", {1}));
	call("cmd_setSceneAnimCurrXY", {1, 140, 66});
	EXPECT_EQ(140, sprites->_anims[1].x);
	EXPECT_EQ(66, sprites->_anims[1].y);
	// This pair acts on the anim object of the same number, not on the play flag checked above.
	call("cmd_internalAnimOff", {1});
	EXPECT_FALSE(sprites->_sceneAnimObjects[1].active);
	call("cmd_internalAnimOn", {1});
	EXPECT_TRUE(sprites->_sceneAnimObjects[1].active);
	// Numbers past the 11 slots do nothing.
	for (int anim : {11, -1, 300}) {
		SCOPED_TRACE(anim);
		EXPECT_EQ(0, call("cmd_sceneAnimOn", {anim}));
		EXPECT_EQ(0, call("cmd_sceneAnimationActive", {anim}));
		EXPECT_EQ(0, call("cmd_setSceneAnimCurrXY", {anim, 1, 1}));
		EXPECT_EQ(0, call("cmd_internalAnimOn", {anim}));
	}
	// Slot 1 still has the x set earlier, so none of the out-of-range numbers was folded onto it.
	EXPECT_EQ(140, sprites->_anims[1].x);

	// A slot without a script never ends its animation: the wait returns at once.
	ASSERT_EQ(nullptr, sprites->_anims[6].script);
	EXPECT_EQ(0, call("cmd_runSceneAnimUntilDone", {6}));
	EXPECT_EQ(0, call("cmd_runSceneAnimUntilDone", {11}));
}

// The wait for an animation that never ends (room 5's first, moving right) shows its steps,
// and when, as when this was taken, until Escape ends the wait.
TEST_F(ScriptFunctionsTest, AWaitForAnAnimationShowsItsStepsAsBefore) {
	TestSupport::PlayDigest digest;
	_system.onUpdateScreen = [&] { digest.shown(_system); };
	const uint32_t start = _system.millis;
	// Escape is pressed at exactly 1500 ms after the start. The animation never ends by itself, so
	// without the key the wait would not return.
	_system.afterTick = [&] {
		if (_system.millis - start == 1500)
			key(27);
	};
	EXPECT_EQ(0, call("cmd_runSceneAnimUntilDone", {0}));
	// Both callbacks hold references to locals of this test, so they are removed before those go
	// out of scope.
	_system.afterTick = nullptr;
	_system.onUpdateScreen = nullptr;
	EXPECT_TRUE(_vm->quitFlag());
	const Kyra::Sprite &a = _vm->sprites()->_anims[0];
	// Times are taken relative to the start, so the digest does not depend on how long the
	// fixture's setup ran.
	const std::vector<int> state = {(int)(_system.millis - start), a.x, a.y, (int)(a.nextRun - start), a.play};
	const uint64_t kept = TestSupport::PlayDigest::ofNumbers(state);
	// Covers the pictures shown during the wait, so a change to drawing or to the times of updates
	// alters it. The number found is printed in hex on a mismatch; the next check does the same
	// for the final state.
	EXPECT_EQ(0xd82c8c85a6a2d13fULL, digest.pictures) << std::hex << digest.pictures;
	EXPECT_EQ(0xf71a3852c91ceb2aULL, kept) << std::hex << kept << std::dec << " after " << state[0] << " ms, x " << a.x;
}

TEST_F(ScriptFunctionsTest, SceneShapesDrawOnTheirPage) {
	Kyra::Sprites *sprites = _vm->sprites();
	// Shape 0 has to exist already, or the drawing below would prove nothing.
	ASSERT_NE(nullptr, sprites->_sceneShapes[0]);
	uint8_t *page2 = _vm->screen()->getPagePtr(2);
	memset(page2 + 150 * 320, 0, 30 * 320);
	call("cmd_drawSceneAnimShape", {0, 40, 150, 0, 2});
	int inked = 0;
	for (int i = 150 * 320; i < 180 * 320; ++i)
		inked += page2[i] != 0;
	EXPECT_GT(inked, 0);
	// Shape numbers past the 50 scene shapes, or shapes not cut, draw nothing.
	memset(page2 + 150 * 320, 0, 30 * 320);
	// 50 and -1 lie outside the table, while 49 is its last entry and holds no shape in this room.
	for (int shape : {50, -1, 49}) {
		SCOPED_TRACE(shape);
		EXPECT_EQ(0, call("cmd_drawSceneAnimShape", {shape, 40, 150, 0, 2}));
		EXPECT_EQ(0, call("cmd_drawAnimShapeIntoScene", {shape, 40, 150, 0}));
	}
	for (int i = 150 * 320; i < 180 * 320; ++i)
		ASSERT_EQ(0, page2[i]) << i;
}

// The layer and the scale follow the page on the script's stack; a hidden pixel shows the
// background page (3) where the mask page (5) holds a higher layer.
TEST_F(ScriptFunctionsTest, SceneShapesDrawLayeredAndScaledFromTheScript) {
	Kyra::Screen *screen = _vm->screen();
	uint8_t *page0 = screen->getPagePtr(0);
	auto shown = [&] { return std::vector<uint8_t>(page0 + 150 * 320, page0 + 190 * 320); };
	// Clears the rows first, so each result holds one drawing alone. It goes through a real script
	// so that the arguments after the page are read from the stack just as the interpreter leaves
	// them.
	auto draw = [&](std::initializer_list<int> args) {
		memset(page0 + 150 * 320, 0, 40 * 320);
		EmcAssembler a;
		a.entry(0, "start").label("start");
		callWith(a, "cmd_drawSceneAnimShape", args).op("setRetAndJmp");
		runScript(a);
		return shown();
	};
	// The unlayered, full-size drawing is the reference that the layered ones are compared with.
	const std::vector<uint8_t> plain = draw({0, 40, 150, 0, 0});
	int inked = 0;
	for (uint8_t p : plain)
		inked += p != 0;
	ASSERT_GT(inked, 0);
	// 77 marks the background, so a pixel hidden by the mask can be told from one drawn with the
	// shape's own colour.
	memset(screen->getPagePtr(3) + 150 * 320, 77, 40 * 320);

	struct Case {
		// The order is shape, x, y, flags, page. Flag 0x800 adds a layer after the page and flag
		// 0x4 adds two scales, which come after the layer if there is one; 256 is full size.
		std::initializer_list<int> args;
		int maskLayer;
		// True where the mask's layer is higher than the shape's, as with 3 against 1. Equal
		// layers, 3 against 3, leave the shape visible.
		bool hidden;
	} cases[] = {
		{{0, 40, 150, 0x800, 0, 1}, 3, true},
		{{0, 40, 150, 0x800, 0, 3}, 3, false},
		{{0, 40, 150, 0x800, 0, 7}, 1, false},
		{{0, 40, 150, 0x804, 0, 2, 256, 256}, 5, true},
	};
	for (const Case &c : cases) {
		memset(screen->getPagePtr(5) + 150 * 320, c.maskLayer, 40 * 320);
		const std::vector<uint8_t> drawn = draw(c.args);
		// Where the shape itself is empty the page stays 0, even on hidden layers; the background
		// replaces just those pixels the shape would have coloured.
		for (size_t i = 0; i < drawn.size(); ++i)
			ASSERT_EQ(drawn[i], plain[i] == 0 ? 0 : c.hidden ? 77 : plain[i]) << c.maskLayer << " at " << i;
	}
	// Half the scale: a quarter of the pixels.
	int halved = 0;
	// No 0x800 here, so the scales follow the page directly. 128 of 256 halves both directions;
	// the bound of half the pixels leaves room for rounding around the expected quarter.
	for (uint8_t p : draw({0, 40, 150, 0x4, 0, 128, 128}))
		halved += p != 0;
	EXPECT_GT(halved, 0);
	EXPECT_LT(halved, inked / 2);
}

TEST_F(ScriptFunctionsTest, MovieFrames) {
	const int w = 16, h = 8, x = 100, y = 40;
	std::vector<KyraTest::Bytes> frames;
	// Each frame is one flat colour, 10 plus its number, so a single pixel tells which frame is on
	// a page: 14 means frame 4.
	for (int k = 0; k < 6; ++k)
		frames.push_back(KyraTest::Bytes(w * h, (uint8_t)(10 + k)));
	KyraTest::writeFile(_game.file("TEST.WSA"), KyraTest::wsaFile(frames, w, h));
	EmcAssembler a;
	a.text("TEST.WSA");
	a.entry(0, "start").label("start").op("setRetAndJmp");
	runScript(a);
	// Text 0 of the loaded script is the file's name, and 3 is the handle the movie is kept under.
	call("cmd_openWSAFile", {0, 3});
	ASSERT_NE(nullptr, _vm->_wsaObjects[3]);
	auto shown = [&](int page) { return _vm->screen()->getPagePtr(page)[(y + 2) * 320 + x + 3]; };

	_vm->_updateScreen = 0;
	call("cmd_displayWSAFrame", {4, x, y, 0, 3});
	EXPECT_EQ(14, shown(0));
	EXPECT_EQ(14, _system.screen[(y + 2) * 320 + x + 3]) << "on the platform's screen during the wait";
	// Frames 5, 4, 3 and 2: the last one stays.
	call("cmd_displayWSASequentialFrames", {5, 2, x, y, 0, 3, 0});
	EXPECT_EQ(12, shown(0));
	// Plays frames 1, 2 and 3 upwards with a repeat argument of 2; whatever the repeats, it has to
	// end on frame 3, colour 13.
	call("cmd_displayWSASequentialFrames", {1, 3, x, y, 1, 3, 2});
	EXPECT_EQ(13, shown(0));
	call("cmd_runWSAFromBeginningToEnd", {x, y, 0, 3, 0});
	EXPECT_EQ(15, shown(0)) << "the last frame";
	// Goes to page 2 and leaves page 0 on the last frame, which gives the region copy below
	// something to change.
	call("cmd_displayWSAFrameOnHidPage", {2, x, y, 0, 3});
	EXPECT_EQ(12, shown(2));

	// Another place on page 0 takes page 2's block.
	call("cmd_copyWSARegion", {x, y, w, h, 2, 0});
	EXPECT_EQ(12, shown(0));

	// Movie numbers past the ten handles and empty handles do nothing.
	for (int index : {10, -1, 5}) {
		SCOPED_TRACE(index);
		EXPECT_EQ(0, call("cmd_displayWSAFrame", {1, x, y, 0, index}));
		EXPECT_EQ(0, call("cmd_runWSAFromBeginningToEnd", {x, y, 0, index, 0}));
		EXPECT_EQ(0, call("cmd_closeWSAFile", {index}));
	}
	EXPECT_EQ(12, shown(0));
	call("cmd_closeWSAFile", {3});
	EXPECT_EQ(nullptr, _vm->_wsaObjects[3]);
	// The handle is already empty, so closing it a second time has to do nothing.
	call("cmd_closeWSAFile", {3});
}

// Every frame of a movie reaches the platform's screen while its own wait runs.
TEST_F(ScriptFunctionsTest, MovieFramesAreShownInTheirOwnWait) {
	const int w = 16, h = 8, x = 100, y = 40;
	std::vector<KyraTest::Bytes> frames;
	for (int k = 0; k < 4; ++k)
		frames.push_back(KyraTest::Bytes(w * h, (uint8_t)(20 + k)));
	KyraTest::writeFile(_game.file("TEST.WSA"), KyraTest::wsaFile(frames, w, h));
	EmcAssembler a;
	a.text("TEST.WSA");
	a.entry(0, "start").label("start").op("setRetAndJmp");
	runScript(a);
	call("cmd_openWSAFile", {0, 3});
	std::vector<int> seen;
	// Looks at the platform's screen after each tick and notes a colour when it changes. A frame
	// replaced before any tick passed would be missing from the list.
	_system.afterTick = [&] {
		const int v = _system.screen[(y + 2) * 320 + x + 3];
		if (seen.empty() || seen.back() != v)
			seen.push_back(v);
	};
	call("cmd_runWSAFromBeginningToEnd", {x, y, 5, 3, 0});
	// Starts at 2, because the movie has just stopped on frame 3 and a repeated colour would not
	// be noted again.
	call("cmd_displayWSASequentialFrames", {2, 0, x, y, 5, 3, 1});
	call("cmd_displayWSAFrame", {3, x, y, 5, 3});
	_system.afterTick = nullptr;
	// The movie's colours start at 20; lower values are what the screen showed before the first
	// frame and are dropped.
	seen.erase(std::remove_if(seen.begin(), seen.end(), [](int v) { return v < 20; }), seen.end());
	EXPECT_EQ((std::vector<int>{20, 21, 22, 23, 22, 21, 20, 23}), seen);
}

TEST_F(ScriptFunctionsTest, BrynnsNoteComesAndGoes) {
	KyraTest::Bytes note(64000, 0);
	// The note's colours are 200 to 206, apart from the 3 and 4 that mark the two pages.
	for (size_t i = 0; i < note.size(); ++i)
		note[i] = (uint8_t)(200 + i % 7);
	KyraTest::writeFile(_game.file("NOTE.CPS"), KyraTest::cpsFile(0, note, KyraTest::Bytes()));
	uint8_t *page0 = _vm->screen()->getPagePtr(0), *page2 = _vm->screen()->getPagePtr(2);
	memset(page0, 3, 64000);
	memset(page2, 4, 64000);
	// Taking away a note that is not shown only warns.
	call("cmd_specialEventRemoveBrynnsNote", {});
	EXPECT_EQ(3, page0[100]);
	call("cmd_specialEventDisplayBrynnsNote", {});
	// The note's rectangle (63, 8) to (256, 135) shows the note; outside it the screen stays.
	EXPECT_EQ(note[8 * 320 + 63], page0[8 * 320 + 63]);
	// The far corner (256, 135) is part of the rectangle, while row 136 and column 62 are the
	// first ones outside it.
	EXPECT_EQ(note[135 * 320 + 256], page0[135 * 320 + 256]);
	EXPECT_EQ(3, page0[8 * 320 + 62]);
	EXPECT_EQ(3, page0[136 * 320 + 100]);
	call("cmd_specialEventRemoveBrynnsNote", {});
	// 97 shares no factor with 320, so the samples move through all the columns instead of testing
	// the same few in each row.
	for (int i = 0; i < 64000; i += 97) {
		ASSERT_EQ(3, page0[i]) << i;
		ASSERT_EQ(4, page2[i]) << i;
	}
	// Once both pages are back as they were, neither pointer may still refer to a buffer.
	EXPECT_EQ(nullptr, _vm->_hidPage);
	EXPECT_EQ(nullptr, _vm->_screenPage);
}

} // End of anonymous namespace
