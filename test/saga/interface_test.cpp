// The interface: modes, the main panel on the screen, the status line, the inventory and
// the player's verbs and clicks, in a built ITE scene.
#include "actor_fixture.h"

#include "common/stream.h"
#include "saga/events.h"
#include "saga/font.h"
#include "saga/gfx.h"
#include "saga/interface.h"
#include "saga/render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace SagaTest;
using SagaData::GameBuilder;
using SagaData::ScriptAssembler;

namespace interface_test {

// The ids carry the kind of thing in their high bits and its number in the low ones: 0x2001 is
// actor 1, 0x4000 object 0 and 0x6001 hit zone 1. The tests compare these same values with the
// hover, action and script words.
enum {
	kDoor = 0x6000,   // object map zone 0
	kNoWalk = 0x6001, // zone 1: the protagonist only turns
	kRope = 0x4000,   // ITE object 0, put into the scene
	kEeah = 0x2001
};

// Zone 0 "the door" at (200, 60)-(240, 90) runs entry 1; zone 1 at (20, 60)-(50, 90) has
// the no-walk flag and a use verb with a second object; entry 1 stores its thread's
// action, object and second object in common words 102, 104 and 106 and counts in 100.
ActorScene interfaceScene() {
	// The third argument of a hit zone picks its name from the strings and the fourth its script
	// entry, so the door has name 0 and the lever name 1 while both run entry 1. Tests that need
	// another zone replace objectZones in their own copy of this layout.
	ActorScene layout;
	layout.strings = { "the door", "the lever" };
	layout.objectZones = { SagaData::makeHitZone(0x01, 0, 0, 1, { { 200, 60, 240, 90 } }, false),
		                   SagaData::makeHitZone(0x05, 0x80 | 8, 1, 1, { { 20, 60, 50, 90 } }, false) };
	// The assembler starts at the offset where code begins behind a table of two entry points, so
	// a.here() gives an address that can go into that table as it stands.
	ScriptAssembler a(false, SagaData::moduleCodeBase(2));
	// Entry 0 only returns. It fills the first place of the table so that the recording script
	// becomes entry 1.
	a.enter(0).op("opReturnV");
	const int entry1 = a.here();
	a.enter(0);
	// Thread variables are numbered by word but addressed by byte, hence the factor of 2. The
	// common words sit at even addresses for the same reason.
	a.var("opGetInt", Saga::kAddressThread, 2 * Saga::kThreadVarAction).var("opPutIntV", Saga::kAddressCommon, 102);
	a.var("opGetInt", Saga::kAddressThread, 2 * Saga::kThreadVarObject).var("opPutIntV", Saga::kAddressCommon, 104);
	a.var("opGetInt", Saga::kAddressThread, 2 * Saga::kThreadVarWithObject)
	    .var("opPutIntV", Saga::kAddressCommon, 106);
	// The counter goes up last, after the three stores, so a count of 1 in word 100 means that the
	// script ran through once and that words 102 to 106 are filled.
	a.var("opIncV", Saga::kAddressCommon, 100).op("opReturnV");
	layout.module.code = SagaData::makeModule({ SagaData::moduleCodeBase(2), entry1 }, 4, a.code(), false);
	layout.module.strings = { "zero" };
	return layout;
}

class SagaInterfaceTest : public SagaActorSceneTest {
protected:
	// The scene with Eeah standing at (250, 100) and the rope lying at (100, 60).
	void SetUp() override {
		// The setting is made before the scene is entered, so that the whole set-up already runs
		// with subtitles on; one test below reads the spoken text.
		setTransient("subtitles", "true");
		enter(interfaceScene(), false);
		eeah()->_location = at(250, 100);
		Saga::ObjData *rope = actor()->getObj(kRope);
		// The scene number must be that of the entered scene for the rope to lie in it. Its script
		// entry is 1, the recording script that the zones use too.
		rope->_sceneNumber = 2;
		rope->_location = at(100, 60);
		rope->_spriteListResourceId = 3;
		rope->_scriptEntrypointNumber = 1;
		rope->_interactBits = 1;
		harness->steps(1);
	}
	Saga::Interface *ui() { return vm()->_interface; }
	Saga::ActorData *eeah() { return actor()->getActor(kEeah); }
	const std::vector<byte> &screen() { return harness->system.screen; }
	// The palette index at a point, read row by row from a screen 320 wide. It holds for the ITE
	// tests; the IHNM screen is 640 wide and is indexed by hand further down.
	int pixel(int x, int y) { return screen()[(size_t)y * 320 + x]; }
	// The frame's hover takes the pointer of the frame before.
	void move(int x, int y) {
		// Two steps are needed: the first takes in the new position and the second works out what
		// lies under it. After one step the hover object would still belong to the old point.
		harness->system.pushMouse(OSystem::kEventMouseMove, x, y);
		harness->steps(2);
	}
	// The pointer rests over the point first, as a player's does.
	void click(int x, int y, bool left = true) {
		move(x, y);
		// Press and release go into the same step, so the button is not seen as held and nothing
		// that repeats while held can run on.
		harness->system.pushMouse(left ? OSystem::kEventLButtonDown : OSystem::kEventRButtonDown, x, y);
		harness->system.pushMouse(left ? OSystem::kEventLButtonUp : OSystem::kEventRButtonUp, x, y);
		harness->steps(1);
	}
	// A verb button's centre on the screen (the panel is at y 148).
	Common::Point verbAt(int verb) {
		// Button positions are relative to the panel, so 148 is added to y but nothing to x. The
		// int16 casts are there because the sums are int and Point is given int16 values.
		const Saga::UiButton *b = ui()->verbButton(verb);
		return Common::Point((int16)(b->left + b->width / 2), (int16)(148 + b->top + b->height / 2));
	}
	void clickVerb(int verb) {
		const Common::Point p = verbAt(verb);
		click(p.x, p.y);
	}
	// Steps until the protagonist stops and the queued script ran.
	void settle() {
		// The walk has to end first, since the script is queued on arrival; the further steps give
		// the queued script time to run.
		walkOut(rif());
		harness->steps(3);
	}
};

TEST_F(SagaInterfaceTest, ModesAndTheSaveReminder) {
	// Each act starts from the main mode, which the loop sets again after its checks, and leaves
	// the interface in the state that the three expected values describe.
	struct Case {
		const char *what;
		std::function<void()> act;
		int mode, reminder;
		bool inventoryShown;
	} cases[] = {
		{ "the main mode", [this] { ui()->setMode(Saga::kModeMain); }, Saga::kModeMain, 1, true },
		{ "a conversation hides the inventory", [this] { ui()->setMode(Saga::kModeConverse); },
		  Saga::kModeConverse, 0, false },
		{ "disabled: no panel", [this] {
			  // Disabling takes the mode and the reminder away but leaves the inventory marked as
			  // shown, unlike a conversation.
			  ui()->setMode(Saga::kModeMain);
			  ui()->disable();
		  },
		  Saga::kModeNone, 0, true },
		{ "enabled again: back to the main mode", [this] {
			  ui()->setMode(Saga::kModeMain);
			  ui()->disable();
			  ui()->enable();
		  },
		  Saga::kModeMain, 1, true },
		{ "a cutaway's mode restored keeps the reminder off", [this] {
			  // Setting the main mode afresh gives reminder 1, but restoring it does not: the
			  // cutaway turned the reminder off and restoreMode brings back the mode alone.
			  ui()->setMode(Saga::kModeMain);
			  ui()->rememberMode();
			  ui()->setMode(Saga::kModeCutaway);
			  ui()->restoreMode();
		  },
		  Saga::kModeMain, 0, true },
		{ "two placards: the first stored mode stays", [this] {
			  // The second rememberMode finds a mode already stored and keeps it, so the restore
			  // goes back to the main mode and not to the placard. The conversation set in between
			  // hid the inventory, and restoring does not show it again, hence false in the last
			  // column.
			  ui()->setMode(Saga::kModeMain);
			  ui()->rememberMode();
			  ui()->setMode(Saga::kModePlacard);
			  captured([this] { ui()->rememberMode(); });
			  ui()->setMode(Saga::kModeConverse);
			  ui()->restoreMode();
		  },
		  Saga::kModeMain, 0, false },
		{ "a lone restore keeps the mode", [this] {
			  ui()->setMode(Saga::kModeConverse);
			  // With nothing stored, restoreMode reports it and leaves the mode as it is. The
			  // output is captured so that the message itself can be checked.
			  const std::string err = captured([this] { ui()->restoreMode(); });
			  EXPECT_NE(std::string::npos, err.find("no mode stored"));
		  },
		  Saga::kModeConverse, 0, false },
	};
	for (const Case &c : cases) {
		c.act();
		EXPECT_EQ(c.mode, ui()->getMode()) << c.what;
		EXPECT_EQ(c.reminder, ui()->getSaveReminderState()) << c.what;
		EXPECT_EQ(c.inventoryShown, ui()->inventoryShown()) << c.what;
		ui()->setMode(Saga::kModeMain);
	}
}

TEST_F(SagaInterfaceTest, TheMainPanelOnTheScreen) {
	// The rope goes into the first box and portrait 1 to the left side; redraw and one step then
	// bring both to the screen, where the pixels are read.
	ui()->inventoryAdd(kRope);
	ui()->setLeftPortrait(1);
	ui()->redraw();
	harness->steps(1);
	// The panel picture, the walk verb pressed (sprite 1), pick up idle (sprite 4).
	EXPECT_EQ(GameBuilder::kMainPanelColor, pixel(170, 190));
	const Saga::UiButton *walk = ui()->verbButton(Saga::kVerbWalkTo);
	const Saga::UiButton *pick = ui()->verbButton(Saga::kVerbPickUp);
	// The test sprites are filled with a base colour plus their own number, so one pixel tells
	// which sprite was drawn and therefore whether the button is pressed or idle.
	EXPECT_EQ(GameBuilder::kVerbSpriteColor + walk->pressedSprite, pixel(walk->left + 45, 148 + walk->top + 1));
	EXPECT_EQ(GameBuilder::kVerbSpriteColor + pick->idleSprite, pixel(pick->left + 45, 148 + pick->top + 1));
	// The portrait, an inventory box with the rope's sprite (colour 33, centred less its
	// anchor) and an empty one.
	EXPECT_EQ(GameBuilder::kPortraitColor + 1, pixel(5 + 20, 152 + 20));
	// The first box starts at (181, 154). Its pixel at (8, 2) belongs to the rope's sprite, while
	// (2, 14) in the same box lies outside the sprite and shows the box colour 11. The next box
	// starts 32 pixels to the right, at 213.
	EXPECT_EQ(33, pixel(181 + 8, 154 + 2));
	EXPECT_EQ(11, pixel(181 + 2, 154 + 14));
	EXPECT_EQ(11, pixel(213 + 2, 154 + 2));
	// The status line: its background and the verb in the status text colour.
	EXPECT_STREQ("Walk to", ui()->statusText());
	// The status line covers rows 137 to 147, which is 11 * 320 = 3520 pixels. Over 2000 of
	// background colour 15 shows that the line is filled, and a few of colour 186 that text was
	// drawn on it, without tying the test to the shapes of the letters.
	int background = 0, text = 0;
	for (int x = 0; x < 320; x++)
		for (int y = 137; y < 148; y++) {
			background += pixel(x, y) == 15;
			text += pixel(x, y) == 186;
		}
	EXPECT_GT(background, 2000);
	EXPECT_GT(text, 5);
}

TEST_F(SagaInterfaceTest, VerbButtonsFollowThePointer) {
	const Common::Point look = verbAt(Saga::kVerbLookAt);
	move(look.x, look.y);
	EXPECT_EQ(1, ui()->verbButton(Saga::kVerbLookAt)->state) << "highlighted";
	// The pointer leaves the panel for the scene and comes back over another button, so the look
	// verb must have lost its highlight on the way.
	move(look.x, 10);
	move(verbAt(Saga::kVerbOpen).x, verbAt(Saga::kVerbOpen).y);
	EXPECT_EQ(0, ui()->verbButton(Saga::kVerbLookAt)->state);
	EXPECT_EQ(1, ui()->verbButton(Saga::kVerbOpen)->state);
	clickVerb(Saga::kVerbLookAt);
	EXPECT_EQ(Saga::kVerbLookAt, script()->_panelVerb);
	EXPECT_STREQ("Look At", ui()->statusText());
	// The right button verb follows what is under the pointer.
	move(220, 75);
	EXPECT_EQ(kDoor, script()->_hoverObject);
	EXPECT_STREQ("Look At the door", ui()->statusText());
	move(250, 95);
	EXPECT_EQ(kEeah, script()->_hoverObject);
	EXPECT_EQ(Saga::kVerbTalkTo, script()->_rightVerb);
	move(100, 55);
	EXPECT_EQ(kRope, script()->_hoverObject);
	EXPECT_EQ(Saga::kVerbLookAt, script()->_rightVerb);
	// Into the panel once: the scene's object is forgotten.
	move(100, 170);
	EXPECT_EQ(0, script()->_hoverObject);
	EXPECT_EQ(Saga::kVerbNone, script()->_rightVerb);
}

// The verb decides which kinds of things can be pointed at; anything else counts as object 0, as
// empty ground does. The same point gives different answers: Eeah at (250, 95) answers to Talk To
// and Use but not to Pick Up, Open or Give.
TEST_F(SagaInterfaceTest, WhatEachVerbCanPoint) {
	struct Case {
		int verb;
		Common::Point at;
		uint16 object;
	} cases[] = {
		{ Saga::kVerbTalkTo, { 100, 55 }, 0 },   // not the rope
		{ Saga::kVerbTalkTo, { 220, 75 }, 0 },   // nor the door
		{ Saga::kVerbTalkTo, { 250, 95 }, kEeah },
		{ Saga::kVerbPickUp, { 250, 95 }, 0 },   // nor Eeah
		{ Saga::kVerbOpen, { 250, 95 }, 0 },
		{ Saga::kVerbGive, { 250, 95 }, 0 },     // not without something to give
		{ Saga::kVerbUse, { 250, 95 }, kEeah },  // a follower
		{ Saga::kVerbPickUp, { 100, 55 }, kRope },
		{ Saga::kVerbOpen, { 220, 75 }, kDoor },
		{ Saga::kVerbWalkTo, { 160, 30 }, 0 },
	};
	for (const Case &c : cases) {
		// The verb is reset before each case so that no chosen object is carried over, and the
		// pointer is tracked by a direct call, which needs no steps.
		script()->resetVerb(c.verb);
		script()->trackPointer(c.at);
		EXPECT_EQ(c.object, script()->_hoverObject) << c.verb << " at " << c.at.x << "," << c.at.y;
		EXPECT_EQ(c.object, script()->_pointedObject[0]) << c.verb;
	}
}

TEST_F(SagaInterfaceTest, AZoneThatOnlyWalksMakesTheLeftButtonWalk) {
	ActorScene layout = interfaceScene();
	// This is the door of the usual layout with 13 in place of 0 as the second argument. With that
	// both buttons walk, although the verb chosen on the panel stays Look At.
	layout.objectZones = { SagaData::makeHitZone(0x01, 13, 0, 1, { { 200, 60, 240, 90 } }, false) };
	enter(layout);
	harness->steps(1);
	script()->resetVerb(Saga::kVerbLookAt);
	script()->trackPointer(Common::Point(220, 75));
	EXPECT_EQ(Saga::kVerbWalkTo, script()->_leftVerb);
	EXPECT_EQ(Saga::kVerbWalkTo, script()->_rightVerb);
	EXPECT_EQ(Saga::kVerbLookAt, script()->_panelVerb);
}

TEST_F(SagaInterfaceTest, OpeningTheDoorWalksThereAndRunsItsScript) {
	clickVerb(Saga::kVerbOpen);
	click(220, 75);
	// The click only starts the walk and notes the verb; the script has to wait for the arrival,
	// so its counter is still 0 here.
	EXPECT_EQ(Saga::kActionWalkShort, rif()->_currentAction);
	EXPECT_EQ(Saga::kVerbOpen, script()->_actionVerb);
	EXPECT_EQ(0, common(100)) << "not before the walk ends";
	settle();
	// Locations are in quarter pixels: the clicked point (220, 75) becomes (880, 300, 0). Rif ends
	// exactly there because the zone lacks the no-walk flag.
	EXPECT_EQ(Saga::Location(220 * 4, 75 * 4, 0), rif()->_location);
	EXPECT_EQ(1, common(100));
	EXPECT_EQ(Saga::kVerbOpen, common(102));
	EXPECT_EQ(kDoor, (uint16)common(104));
	EXPECT_EQ(Saga::kVerbNone, script()->_actionVerb);
	EXPECT_EQ(Saga::kVerbWalkTo, script()->_panelVerb) << "back to the rest verb";
}

TEST_F(SagaInterfaceTest, AnActionWithoutAScriptSpeaksTheExcuse) {
	ActorScene layout = interfaceScene();
	// The only change to the door is script entry 0 in place of 1. Entry 0 means no script here,
	// so after the walk the protagonist speaks the line for the refused verb and the counter stays
	// at 0.
	layout.objectZones = { SagaData::makeHitZone(0x01, 0, 0, 0, { { 200, 60, 240, 90 } }, false) };
	enter(layout);
	harness->steps(1);
	clickVerb(Saga::kVerbPickUp);
	click(220, 75);
	settle();
	ASSERT_TRUE(actor()->isSpeaking());
	EXPECT_STREQ("I can't pick that up.", actor()->activeSpeech().strings[0]);
	EXPECT_EQ(0, common(100));
}

TEST_F(SagaInterfaceTest, ANoWalkZoneActsAtOnceAndUseSwapsToTheZone) {
	// Use the rope (it takes a second object) with the lever zone: the zone's script runs
	// with the lever first, at once, and Rif only turns.
	ui()->inventoryAdd(kRope);
	clickVerb(Saga::kVerbUse);
	// The point lies in the first inventory box, which starts at (181, 154) and holds the rope.
	// This click chooses the first object and the status line then waits for the second.
	click(181 + 13, 154 + 9);
	EXPECT_TRUE(script()->_firstChosen);
	EXPECT_STREQ("Use the rope with ", ui()->statusText());
	// The position is kept to prove that no walk took place. The next click, at (35, 75), is the
	// middle of the lever's zone.
	const Saga::Location before = rif()->_location;
	click(35, 75);
	harness->steps(3);
	EXPECT_EQ(before, rif()->_location);
	EXPECT_EQ(1, common(100));
	EXPECT_EQ(Saga::kVerbUse, common(102));
	// The order is turned round: the rope was chosen first but arrives as the second object, and
	// the lever, whose script runs, as the first.
	EXPECT_EQ(kNoWalk, (uint16)common(104));
	EXPECT_EQ(kRope, (uint16)common(106));
}

TEST_F(SagaInterfaceTest, GivingNamesBothObjects) {
	ui()->inventoryAdd(kRope);
	clickVerb(Saga::kVerbGive);
	move(181 + 13, 154 + 9);
	click(181 + 13, 154 + 9);
	// The remaining checks make sense only with the rope chosen as the first object, so the test
	// stops here if it is not.
	ASSERT_TRUE(script()->_firstChosen);
	move(250, 95);
	EXPECT_EQ(kEeah, script()->_pointedObject[1]);
	EXPECT_STREQ("Give the rope to Eeah", ui()->statusText());
	// The choice is made by a direct call with no step after it, so the action fields are read
	// before a frame can act on them.
	script()->pickPointerObject(true);
	EXPECT_EQ(Saga::kVerbGive, script()->_actionVerb);
	EXPECT_EQ(kRope, script()->_actionObject[0]);
	EXPECT_EQ(kEeah, script()->_actionObject[1]);
}

TEST_F(SagaInterfaceTest, TheStatusLineHoldsWhatFits) {
	// The lengths stand at the limit, one past it and far past it: 127 is kept whole, while 128
	// and 300 are both cut to 127.
	for (size_t length : { (size_t)127, (size_t)128, (size_t)300 }) {
		const std::string text(length, 'a');
		captured([&] { ui()->setStatusText(text.c_str()); });
		EXPECT_EQ(std::min<size_t>(length, 127), strlen(ui()->statusText())) << length;
	}
	ui()->setStatusText("before");
	// While the placard flag is set a new status text is dropped, not kept for later, so the old
	// one is still there.
	vm()->_render->setFlag(Saga::kRenderPlacard);
	ui()->setStatusText("during a placard");
	EXPECT_STREQ("before", ui()->statusText());
	vm()->_render->clearFlag(Saga::kRenderPlacard);
	// The second argument replaces the usual text colour. The step afterwards draws the line, so
	// that bytes outside the plain letters also go through the font.
	ui()->setStatusText("\x01\xFE\x7F odd bytes", 96);
	EXPECT_EQ(96, ui()->statusTextColor());
	harness->steps(1);
}

TEST_F(SagaInterfaceTest, TheInventoryKeepsTheNewestFirst) {
	// The inventory holds 24 objects. Two ids take turns, so the same object may be in it more
	// than once and each copy counts.
	for (int i = 0; i < 25; i++)
		ui()->inventoryAdd((uint16)(0x4000 + (i % 2)));
	EXPECT_EQ(24, ui()->inventoryCount()) << "the 25th is ignored";
	ui()->inventoryClear();
	// An object is added at the front: 0x4001 goes in first and is pushed to index 1 by 0x4000.
	for (uint16 id : { 0x4001, 0x4000 })
		ui()->inventoryAdd(id);
	EXPECT_EQ(0x4000, ui()->inventoryItem(0));
	EXPECT_EQ(1, ui()->inventoryIndexOf(0x4001));
	ui()->inventoryRemove(0x4000);
	EXPECT_EQ(0x4001, ui()->inventoryItem(0));
	ui()->inventoryRemove(0x4000);
	EXPECT_EQ(1, ui()->inventoryCount()) << "absent: nothing";
	EXPECT_EQ(-1, ui()->inventoryIndexOf(0x4123));

	// The panel shows two rows of four, and recalculating moves the first shown object by whole
	// rows until pos is visible. Nine objects fill three rows, so the last possible first object
	// is 4: position 7 still fits with first 0, while position 8 needs 4. With 24 objects there
	// are six rows, and position 23 gives 16. An empty inventory gives 0 whatever pos is.
	struct Case {
		int count, pos, first, lastFirst;
	} cases[] = { { 9, 0, 0, 4 }, { 4, 0, 0, 0 }, { 9, 7, 0, 4 }, { 9, 8, 4, 4 }, { 0, 5, 0, 0 }, { 24, 23, 16, 16 } };
	for (const Case &c : cases) {
		ui()->inventoryClear();
		for (int i = 0; i < c.count; i++)
			ui()->inventoryAdd(0x4000);
		ui()->inventoryRecalc(c.pos);
		EXPECT_EQ(c.first, ui()->inventoryFirst()) << c.count << " " << c.pos;
		EXPECT_EQ(c.lastFirst, ui()->inventoryLastFirst()) << c.count << " " << c.pos;
	}
	// Scrolling moves by one object, within the ends.
	ui()->inventoryClear();
	for (int i = 0; i < 9; i++)
		ui()->inventoryAdd(0x4000);
	ui()->inventoryScroll(-1);
	EXPECT_EQ(0, ui()->inventoryFirst());
	// Six scrolls are asked for but the first object stops at 4, the last start possible for nine
	// objects.
	for (int i = 0; i < 6; i++)
		ui()->inventoryScroll(1);
	EXPECT_EQ(4, ui()->inventoryFirst());
	// Boxes are chosen by the digits from '1' and counted from the first shown object: '2' is 4 +
	// 1 = 5. '8' would be 4 + 7 = 11, past the last index 8, so nothing is selected.
	ui()->inventorySelectBox('2');
	EXPECT_EQ(5, ui()->inventorySelected());
	ui()->inventorySelectBox('8');
	EXPECT_EQ(-1, ui()->inventorySelected());
}

TEST_F(SagaInterfaceTest, TheDownArrowScrollsWhileHeld) {
	for (int i = 0; i < 9; i++)
		ui()->inventoryAdd(0x4000);
	// This point is (310, 191), the same as in the press below. The whole click scrolls by one;
	// the press without a release then goes on from 1 up to the limit of 4.
	click(306 + 4, 148 + 41 + 2);
	EXPECT_EQ(1, ui()->inventoryFirst());
	harness->system.pushMouse(OSystem::kEventLButtonDown, 310, 191);
	for (int i = 0; i < 10; i++)
		harness->steps(1);
	EXPECT_EQ(4, ui()->inventoryFirst()) << "stops at the last row";
}

TEST_F(SagaInterfaceTest, InventoryStateReadsBackWhole) {
	for (uint16 id : { 0x4001, 0x4000, 0x4001 })
		ui()->inventoryAdd(id);
	byte buffer[64];
	Common::MemoryWriteStream out(buffer, sizeof(buffer));
	ui()->saveInventoryState(out);
	// The saved form is a 16-bit count and then 16-bit ids, low byte first: 03 00 for three
	// objects, 01 40 for 0x4001. The explicit length 8 is needed because the bytes contain zeros,
	// which would end a plain C string.
	EXPECT_EQ(std::string("\x03\x00\x01\x40\x00\x40\x01\x40", 8), std::string((const char *)buffer, 8));
	ui()->inventoryClear();
	Common::MemoryReadStream in(buffer, 8);
	ASSERT_TRUE(ui()->loadInventoryState(in));
	EXPECT_EQ(3, ui()->inventoryCount());
	EXPECT_EQ(0x4000, ui()->inventoryItem(1));

	// Cut short: refused, the inventory left alone.
	Common::MemoryReadStream cut(buffer, 5);
	EXPECT_FALSE(ui()->loadInventoryState(cut));
	EXPECT_EQ(3, ui()->inventoryCount());

	// Thirty stored: the first 24 kept, the rest read past.
	std::string many = std::string("\x1E\x00", 2);
	for (int i = 0; i < 30; i++)
		many += std::string(1, (char)i) + std::string("\x40", 1);
	many += "Z";
	Common::MemoryReadStream longer((const byte *)many.data(), (uint32)many.size());
	ASSERT_TRUE(ui()->loadInventoryState(longer));
	EXPECT_EQ(24, ui()->inventoryCount());
	EXPECT_EQ(0x4017, ui()->inventoryItem(23));
	EXPECT_EQ(62u, longer.pos());
}

TEST_F(SagaInterfaceTest, TheSaveReminderOpensTheOptions) {
	ui()->setMode(Saga::kModeMain);
	// The reminder is turned off after the mode is set, since setting the main mode turns it on.
	// The second setMode below uses just that to bring it back for the same click.
	ui()->setSaveReminderState(0);
	click(312, 140);
	EXPECT_EQ(Saga::kModeMain, ui()->getMode()) << "no reminder shown";
	ui()->setMode(Saga::kModeMain);
	click(312, 140);
	EXPECT_EQ(Saga::kModeOptions, ui()->getMode());
}

// ---- the conversation panel ----

class SagaConverseTest : public SagaInterfaceTest {
protected:
	// Words of "a " until the next would pass the width: exactly as wide as a line.
	std::string fullLine() {
		std::string text = "a";
		// The width is measured with the conversation's own font and limit, so the result fits in
		// one line while one more " a" would not. The tests use it to stand exactly on the edge of
		// wrapping.
		Saga::Font *font = vm()->_font;
		while (font->getStringWidth(font->fontForRole(0), (text + " a").c_str(), 0, 0) <= ui()->converseTextWidth())
			text += " a";
		return text;
	}
	int count(int colour, int top, int bottom) {
		int n = 0;
		// Counts the pixels of one colour in the text columns, 60 to 247. The bullets are drawn to
		// the left of these and are left out; bottom is not included.
		for (int y = top; y < bottom; y++)
			for (int x = 60; x < 248; x++)
				n += pixel(x, y) == colour;
		return n;
	}
};

TEST_F(SagaConverseTest, RepliesWrapAtTheTextWidth) {
	const std::string line = fullLine();
	// converseAddText returns true when the reply could not be added, so false is the good result
	// here.
	EXPECT_FALSE(ui()->converseAddText(line.c_str(), 7, 0, 0));
	EXPECT_EQ(1, ui()->converseLineCount()) << "exactly as wide: one line";
	EXPECT_FALSE(ui()->converseAddText((line + " b").c_str(), 8, 1, 12));
	ASSERT_EQ(3, ui()->converseLineCount()) << "one word more breaks at the last space that fits";
	EXPECT_EQ(line, ui()->converseLine(1).text);
	EXPECT_STREQ("b", ui()->converseLine(2).text);
	EXPECT_EQ(1, ui()->converseLine(2).lineInReply);
	EXPECT_EQ(1, ui()->converseLine(2).replyIndex);
	EXPECT_EQ(8, ui()->converseLine(2).replyId);
	EXPECT_EQ(12, ui()->converseLine(2).replyBit);
	// A single word past the width adds nothing.
	EXPECT_TRUE(ui()->converseAddText(std::string(200, 'w').c_str(), 9, 0, 0));
	EXPECT_EQ(3, ui()->converseLineCount());
	EXPECT_EQ(2, ui()->converseReplyCount());
	// Game text past 127 bytes is cut, not fatal.
	std::string longReply;
	for (int i = 0; i < 150; i++)
		longReply += "a ";
	captured([&] { EXPECT_FALSE(ui()->converseAddText(longReply.c_str(), 10, 0, 0)); });
	int chars = 0;
	// The 300 bytes are cut to 127: 64 letters with 63 spaces between them. Each break drops one
	// space, so adding 1 for every line gives 127 plus 1 for the last line, which dropped none.
	for (int i = 3; i < ui()->converseLineCount(); i++)
		chars += (int)strlen(ui()->converseLine(i).text) + 1;
	EXPECT_EQ(128, chars) << "127 bytes and the spaces the lines dropped";
	// The table holds 64 lines.
	ui()->converseReset();
	// One short line per reply fills the table exactly; the 65th is refused with true.
	for (int i = 0; i < 64; i++)
		ASSERT_FALSE(ui()->converseAddText("x", i, 0, 0));
	EXPECT_TRUE(ui()->converseAddText("x", 64, 0, 0));
	ui()->converseReset();
	EXPECT_EQ(0, ui()->converseLineCount());
	EXPECT_EQ(-1, ui()->converseLine(0).replyIndex);
}

TEST_F(SagaConverseTest, ScrollingAndChoosingByKey) {
	for (int i = 0; i < 6; i++)
		ui()->converseAddText("x", 100 + i, 0, 0);
	ui()->setMode(Saga::kModeConverse);
	// Four lines are visible at a time, so with six the last possible first line is 6 - 4 = 2.
	EXPECT_EQ(2, ui()->converseLastFirstLine());
	for (int i = 0; i < 3; i++)
		ui()->converseScroll(1);
	EXPECT_EQ(2, ui()->converseFirstLine()) << "the third scroll does nothing";
	ui()->converseScroll(-1);
	EXPECT_EQ(1, ui()->converseFirstLine());

	ui()->converseReset();
	ui()->converseAddText("x", 1, 0, 0);
	ui()->converseAddText("y", 2, 0, 0);
	ui()->setMode(Saga::kModeConverse);
	// Only two lines exist, so the key for the third must neither choose a reply nor leave the
	// conversation.
	harness->system.pushKey('3', '3');
	harness->steps(1);
	EXPECT_EQ(Saga::kModeConverse, ui()->getMode()) << "no third line";
	EXPECT_EQ(-1, ui()->converseHighlighted());

	ui()->converseReset();
	for (int i = 0; i < 5; i++)
		ui()->converseAddText("x", i, 0, 0);
	ui()->setMode(Saga::kModeConverse);
	ui()->converseScroll(1);
	ui()->converseScroll(1);
	ui()->converseChoose('4');
	EXPECT_EQ(-1, ui()->converseHighlighted()) << "row 3 is past the last line";
	EXPECT_EQ(Saga::kModeConverse, ui()->getMode());
	harness->system.pushKey('x', 'x');
	harness->steps(1);
	EXPECT_EQ(Saga::kModeMain, ui()->getMode()) << "'x' leaves";
}

TEST_F(SagaConverseTest, AWholeReplyLightsUp) {
	const std::string line = fullLine();
	ui()->converseAddText("short", 1, 0, 0);
	// The second reply wraps into three lines, two full ones and "b", which makes four with the
	// short reply and fills the four visible rows.
	ui()->converseAddText((line + " " + line + " b").c_str(), 2, 0, 0);
	ASSERT_EQ(4, ui()->converseLineCount());
	ui()->setMode(Saga::kModeConverse);
	harness->steps(1);
	EXPECT_EQ(11, pixel(53, 155)) << "the bullet column";
	// Colour 147 is the text at rest and colour 1 the highlighted text. Before the pointer comes
	// in there must be none of the second.
	EXPECT_GT(count(147, 154, 194), 0);
	EXPECT_EQ(0, count(1, 154, 194));
	// Rows are 10 pixels high from y 154 on. The pointer is at y 179, in row (179 - 154) / 10 = 2,
	// yet rows 1 to 3 must all change colour because they belong to one reply.
	move(150, 148 + 26 + 5); // the reply's second line
	EXPECT_EQ(2, ui()->converseHighlighted());
	EXPECT_EQ(0, count(1, 154, 164)) << "the other reply stays";
	for (int row = 1; row < 4; row++)
		EXPECT_GT(count(1, 154 + row * 10, 164 + row * 10), 0) << "line " << row;
	// The bullet (the font's glyph 0xB7) only before a reply's first line.
	auto bulletArea = [this](int row) {
		int n = 0;
		for (int y = 154 + row * 10; y < 164 + row * 10; y++)
			for (int x = 54; x < 60; x++)
				n += pixel(x, y) == 186;
		return n;
	};
	EXPECT_GT(bulletArea(0), 0);
	EXPECT_GT(bulletArea(1), 0);
	EXPECT_EQ(0, bulletArea(2));
	move(10, 190);
	EXPECT_EQ(-1, ui()->converseHighlighted()) << "off every button";
}

// ---- keys ----

TEST_F(SagaInterfaceTest, KeysOfTheMainPanel) {
	struct Case {
		uint16 key;
		bool used;
		int panelVerb;
	} cases[] = { { 'l', true, Saga::kVerbLookAt }, { 'w', true, Saga::kVerbWalkTo }, { '-', true, Saga::kVerbWalkTo },
		          { 'q', false, Saga::kVerbWalkTo }, { 'g', true, Saga::kVerbGive } };
	for (const Case &c : cases) {
		EXPECT_EQ(c.used, ui()->keyPress(c.key)) << (char)c.key;
		EXPECT_EQ(c.panelVerb, script()->_panelVerb) << (char)c.key;
	}
	ui()->setSaveReminderState(0);
	EXPECT_FALSE(ui()->keyPress(15));
	EXPECT_EQ(Saga::kModeMain, ui()->getMode()) << "Ctrl-O without the reminder";
	ui()->setSaveReminderState(1);
	EXPECT_TRUE(ui()->keyPress(15));
	EXPECT_EQ(Saga::kModeOptions, ui()->getMode());
}

TEST_F(SagaInterfaceTest, TheStatusInputRepeatsAHeldKey) {
	ui()->openStatusInput();
	ASSERT_TRUE(ui()->textInputActive());
	OSystem::Event down;
	down.type = OSystem::kEventKeyDown;
	down.kbd.keycode = '7';
	down.kbd.ascii = '7';
	// Only the key-down event is sent, so the key counts as held until the key-up further down.
	harness->system.pushEvent(down);
	auto stepAndTick = [this](int n) {
		// Each turn runs one frame and then the timer once, which stands for 10 ms of holding the
		// key.
		for (int i = 0; i < n; i++) {
			harness->steps(1);
			harness->system.fireTimer();
		}
	};
	// 33 turns are 330 ms, just short of the first repeat at 350. Four more make 370 and give the
	// second 7; ten more make 470 and pass the repeats at 400 and 450, so there are four.
	stepAndTick(33);
	EXPECT_STREQ("7", ui()->_statusInputText) << "nothing before 350 ms";
	stepAndTick(4);
	EXPECT_STREQ("77", ui()->_statusInputText);
	stepAndTick(10);
	EXPECT_STREQ("7777", ui()->_statusInputText) << "then every 50 ms";
	OSystem::Event up;
	up.type = OSystem::kEventKeyUp;
	harness->system.pushEvent(up);
	stepAndTick(20);
	EXPECT_STREQ("7777", ui()->_statusInputText) << "released";
	EXPECT_STREQ("7777", ui()->statusText());
	// The steps are "7777" to "777" by the backspace, no change by '#', then "777x" and "777x ".
	for (uint16 key : { (uint16)8, (uint16)'#', (uint16)'x', (uint16)' ' })
		ui()->keyPress(key);
	EXPECT_STREQ("777x ", ui()->_statusInputText) << "backspace, a refused '#', a letter and a space";
	// Esc closes the input with result 2 and also ends the key repeat, so no held key can go on
	// typing.
	ui()->keyPress(27);
	EXPECT_FALSE(ui()->textInputActive());
	EXPECT_EQ(2, ui()->_statusInputResult);
	EXPECT_EQ(0, ui()->keyRepeatPhase());
	EXPECT_STREQ("777x ", ui()->statusText()) << "the typed text stays";
}

TEST_F(SagaInterfaceTest, TheMapComesAndGoes) {
	ui()->setMode(Saga::kModeMap);
	EXPECT_TRUE(vm()->_render->getFlags() & Saga::kRenderMapPanel);
	EXPECT_EQ(0, ui()->getSaveReminderState());
	const std::vector<uint8_t> map = SagaData::patternPixels(320, 200, 86);
	harness->steps(1);
	// The map is a known pattern over the full 320 by 200 screen, so two far apart pixels, at
	// index y * 320 + x, show that it was drawn from the top left corner and not merely over the
	// scene part.
	EXPECT_EQ(map[10 * 320 + 10], pixel(10, 10));
	EXPECT_EQ(map[100 * 320 + 200], pixel(200, 100));
	harness->system.pushKey(27, 27);
	harness->steps(1);
	EXPECT_EQ(Saga::kModeMain, ui()->getMode()) << "any key, even Esc";
	EXPECT_FALSE(vm()->_render->getFlags() & Saga::kRenderMapPanel);
}

TEST_F(SagaInterfaceTest, EscStopsSpeechAndTellsTheScripts) {
	const char *line = "Hello there";
	actor()->speak(1, &line, 1, -1, 0);
	harness->steps(1);
	ASSERT_TRUE(actor()->isSpeaking());
	ui()->rememberMode();
	ui()->setMode(Saga::kModeCutaway);
	// The counter is zeroed before each half so that it shows exactly one press of Esc each time.
	vm()->_framesEsc = 0;
	EXPECT_TRUE(ui()->keyPress(27));
	EXPECT_EQ(1, vm()->_framesEsc);
	harness->steps(1);
	EXPECT_FALSE(actor()->isSpeaking());
	// With aborting speech disabled only the skip is reported.
	script()->_skipSpeeches = false;
	actor()->speak(1, &line, 1, -1, 0);
	harness->steps(1);
	ui()->_abortSpeechesDisabled = true;
	vm()->_framesEsc = 0;
	ui()->keyPress(27);
	harness->steps(1);
	EXPECT_TRUE(actor()->isSpeaking());
	EXPECT_EQ(1, vm()->_framesEsc);
	// Takes back the mode stored before the cutaway, which also empties the store again.
	ui()->restoreMode();
}

// ---- IHNM: choosing a chapter, the boss screen, the portrait colour ----

class SagaIhnmInterfaceTest : public EngineTest {
protected:
	// Through the intro into chapter 8's scene, where choosing a chapter starts.
	void SetUp() override {
		SagaData::GameBuilder g(kRowIhnm);
		g.addIntro();
		start(g);
		vm()->_scene->startScene();
		// The loop is bounded at 120000 ms in steps of 10, so an intro that does not end fails the
		// assertion instead of hanging. A fatal failure in SetUp also keeps the test body from
		// running.
		for (int t = 0; t < 120000 && !vm()->_scene->isGameStarted(); t += 10)
			vm()->mainLoopStep();
		ASSERT_TRUE(vm()->_scene->isGameStarted());
		// The scene's fade in.
		for (int i = 0; i < 200 && ui()->getFadeMode() != Saga::kNoFade; i++)
			vm()->mainLoopStep();
		ASSERT_EQ(Saga::kNoFade, ui()->getFadeMode());
	}
	Saga::Interface *ui() { return vm()->_interface; }
};

TEST_F(SagaIhnmInterfaceTest, ChapterSelectionClicksGoToObjects) {
	ASSERT_EQ(Saga::kModeChapterSelection, ui()->getMode());
	Saga::ActorData *other = vm()->_actor->getActor(0x2001);
	// An entry number of its own lets the test recognise it in the queued event below.
	other->_scriptEntrypointNumber = 6;
	// The other actor stands at (400, 400) quarter pixels: (100, 100) on the screen.
	const int before = vm()->_events->size();
	ui()->pointerEvent(Common::Point(100, 95), Saga::kUpdatePointerMoved);
	EXPECT_EQ(0x2001, vm()->_script->_hoverObject);
	ui()->pointerEvent(Common::Point(100, 95), Saga::kUpdateLeftClick);
	ASSERT_EQ(before + 1, vm()->_events->size());
	const Saga::Event *e = vm()->_events->list().back();
	// The code holds more than the event's type, so it is masked before comparing. The parameters
	// carry the script entry, the verb Use and the clicked actor.
	EXPECT_EQ(Saga::kEventScript, e->code & Saga::kEventMask);
	EXPECT_EQ(6, e->param2);
	EXPECT_EQ(Saga::kVerbUse, e->param3);
	EXPECT_EQ(0x2001, e->param4);
	EXPECT_EQ(0x2001, e->param6);
	// Nothing under the pointer: nothing queued.
	ui()->pointerEvent(Common::Point(600, 20), Saga::kUpdatePointerMoved);
	ui()->pointerEvent(Common::Point(600, 20), Saga::kUpdateLeftClick);
	EXPECT_EQ(before + 1, vm()->_events->size());
}

TEST_F(SagaIhnmInterfaceTest, TheBossScreenAndBack) {
	ui()->setMode(Saga::kModeMain);
	harness->steps(1);
	const std::vector<uint8_t> boss = SagaData::patternPixels(640, 480, 19);
	ui()->bossKey();
	EXPECT_EQ(Saga::kModeBossKey, ui()->getMode());
	// The second press must not store the boss screen as the mode to go back to; the return to the
	// main mode at the end shows that the first stored mode survived.
	ui()->bossKey();
	EXPECT_EQ(Saga::kModeBossKey, ui()->getMode()) << "a second press does nothing";
	harness->steps(1);
	// The picture covers the whole 640 by 480 screen, and the compared pixel is at (320, 200).
	EXPECT_EQ(boss[640 * 200 + 320], harness->system.screen[640 * 200 + 320]);
	harness->system.pushKey('a', 'a');
	harness->steps(1);
	EXPECT_EQ(Saga::kModeMain, ui()->getMode());
	EXPECT_FALSE(vm()->_render->getFlags() & Saga::kRenderNoScene);
}

TEST_F(SagaIhnmInterfaceTest, ThePortraitColourFollowsTheBarometer) {
	ui()->setMode(Saga::kModeMain);
	ui()->setPortraitBgColor(300, 100, 200);
	// Only the low byte is kept: 300 - 256 = 44. The cases below start from the colour 44, 100,
	// 200.
	EXPECT_EQ(44, ui()->portraitColor()[0]) << "kept to a byte";
	struct Case {
		int barometer;
		int red, green, blue;
	} cases[] = { { 128, 22, 50, 100 }, { 0, 0, 0, 0 }, { 256, 255, 255, 255 }, { 1000, 255, 255, 255 } };
	// The colour is scaled by the barometer over 256: at 128 it is halved to 22, 50, 100, and at 0
	// it is black. From 256 on it is not the plain colour but full white.
	for (const Case &c : cases) {
		vm()->_spiritualBarometer = c.barometer;
		// The palette entry is written while the panel is drawn, so a new barometer value needs a
		// redraw before entry 254 can be read.
		ui()->redraw();
		const byte *entry = vm()->_screen->currentPaletteEntry(254);
		EXPECT_EQ(std::vector<int>({ c.red, c.green, c.blue }), std::vector<int>({ entry[0], entry[1], entry[2] }))
		    << c.barometer;
	}
}

TEST_F(SagaIhnmInterfaceTest, TheOptionsWithoutButtonsLetThePlayerBack) {
	ui()->setMode(Saga::kModeMain);
	// A function key has no character, so the code 286 is passed with ASCII 0.
	harness->system.pushKey(286, 0); // F5
	harness->steps(2);
	ASSERT_EQ(Saga::kModeOptions, ui()->getMode());
	// Esc is the way out that needs no button, so the player can get back to the main panel even
	// when the options offer nothing to click.
	harness->system.pushKey(27, 27);
	harness->steps(2);
	EXPECT_EQ(Saga::kModeMain, ui()->getMode());
}

} // End of namespace interface_test
