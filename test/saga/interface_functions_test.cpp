// The script functions of objects, scenes, doors and zones, and of speech, text, placards
// and the interface; and a built game played by recorded events: the rope picked up and
// used on the door, a reply chosen from Eeah's conversation, and the way out.
#include "actor_fixture.h"

#include "saga/events.h"
#include "saga/interface.h"
#include "saga/objectmap.h"
#include "saga/render.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace SagaTest;
using SagaData::ScriptAssembler;

namespace interface_functions_test {

// Assembles small script programs, runs them in an entered scene and reads the outcome from the
// common buffer and from the engine's objects. A Program emits code into an assembler;
// programScene wraps it as entry 0 of a module, and run enters that scene, applies the test's
// setup and starts the thread, in that order. Scripts report through words of the common buffer,
// whose addresses are byte offsets and so go up in twos. The played game instead queues mouse and
// key events and steps the whole harness, with scripts started by what is clicked.
typedef std::function<void(ScriptAssembler &)> Program;

// getObj takes kRope and getActor takes kEeah, while kDoor stands for the one object zone of each
// layout below.
enum {
	kDoor = 0x6000,
	kRope = 0x4000,
	kEeah = 0x2001
};

// The arguments are pushed from last to first, which leaves the first on top of the stack. With
// keep the result stays on the stack for the next instruction, here mostly an opPutIntV.
void call(ScriptAssembler &a, const char *function, const std::vector<int> &args, bool keep = false) {
	for (auto it = args.rbegin(); it != args.rend(); ++it)
		a.constint(*it);
	a.ccall(function, (int)args.size(), keep);
}

// Entry 0 runs the program and counts in common word 100; entry 1 records its thread's
// action, object and second object in words 102, 104 and 106 and counts in 120.
ActorScene programScene(const Program &program) {
	ActorScene layout;
	layout.strings = { "the door" };
	// The door's script is entry 1, which run also gives to the rope, so an action on either is
	// recorded by the same code.
	layout.objectZones = { SagaData::makeHitZone(0x01, 0, 0, 1, { { 200, 60, 240, 90 } }, false) };
	ScriptAssembler a(false, SagaData::moduleCodeBase(2));
	a.enter(0);
	program(a);
	// Reached when the calls of the program have returned, so a wait that is still open, or a
	// scene change, leaves word 100 at zero.
	a.var("opIncV", Saga::kAddressCommon, 100).op("opReturnV");
	// The length of entry 0 depends on the program, so the start of entry 1 has to be read here,
	// after its last instruction.
	const int entry1 = a.here();
	a.enter(0);
	// Thread variables are numbered by word but addressed by byte, hence the factor of two.
	a.var("opGetInt", Saga::kAddressThread, 2 * Saga::kThreadVarAction).var("opPutIntV", Saga::kAddressCommon, 102);
	a.var("opGetInt", Saga::kAddressThread, 2 * Saga::kThreadVarObject).var("opPutIntV", Saga::kAddressCommon, 104);
	a.var("opGetInt", Saga::kAddressThread, 2 * Saga::kThreadVarWithObject)
	    .var("opPutIntV", Saga::kAddressCommon, 106);
	a.var("opIncV", Saga::kAddressCommon, 120).op("opReturnV");
	// The 2 given to moduleCodeBase has to match the number of entries listed here and the base
	// the assembler started from, or the entry offsets would miss the code.
	layout.module.code = SagaData::makeModule({ SagaData::moduleCodeBase(2), entry1 }, 4, a.code(), false);
	layout.module.strings = { "zero", "Together now", "A placard", "" };
	// Parallel to the strings: string 1 has voice 5, and string 2 has 4001, which lies outside the
	// range the speech test accepts.
	layout.module.voices = { 0, 5, 4001, 7 };
	return layout;
}

class SagaInterfaceFunctionsTest : public SagaActorSceneTest {
protected:
	// Can be called several times in one test, since each call enters the scene afresh. The setup
	// comes after the rope's defaults, so it can override them, and before the thread exists, so
	// the program sees its changes.
	void run(const Program &program, const std::function<void()> &setup = nullptr) {
		enter(programScene(program), false);
		Saga::ObjData *rope = actor()->getObj(kRope);
		rope->_sceneNumber = 2;
		rope->_scriptEntrypointNumber = 1;
		if (setup)
			setup();
		thread = script()->createThread(0, 0);
		threads();
	}
	// Steps the scripts alone. Fades, queued events and walking need harness->steps.
	void threads() {
		for (int i = 0; i < 20; i++)
			script()->stepThreads(0);
	}
	Saga::Interface *ui() { return vm()->_interface; }
	Saga::ObjData *rope() { return actor()->getObj(kRope); }
	// Exactly 1, not merely non-zero: a second run in the same test passes only if entering the
	// scene has put the count back to zero.
	bool done() { return common(100) == 1; }
	// Set by run. The tests read it while the program is still waiting.
	Saga::ScriptThread *thread = nullptr;
};

TEST_F(SagaInterfaceFunctionsTest, ObjectsAndTheInventory) {
	struct Case {
		const char *what;
		Program program;
		std::function<void()> check;
	} cases[] = {
		{ "taken twice, carried once",
		  [](ScriptAssembler &a) {
			  call(a, "sfTakeObject", { kRope });
			  call(a, "sfTakeObject", { kRope });
			  call(a, "sfIsCarried", { kRope }, true);
			  a.var("opPutIntV", Saga::kAddressCommon, 110);
			  call(a, "sfIsCarried", { kEeah }, true);
			  a.var("opPutIntV", Saga::kAddressCommon, 112);
		  },
		  [this] {
			  // The second take must not add the rope again. A carried object has scene number -1.
			  EXPECT_EQ(1, ui()->inventoryCount());
			  EXPECT_EQ(-1, rope()->_sceneNumber);
			  EXPECT_EQ(1, common(110));
			  EXPECT_EQ(0, common(112)) << "not an object";
		  } },
		{ "images counted from the tenth sprite",
		  [](ScriptAssembler &a) {
			  call(a, "sfSetObjImage", { kRope, 5 });
			  call(a, "sfGetObjImage", { kRope }, true);
			  a.var("opPutIntV", Saga::kAddressCommon, 110);
			  call(a, "sfSetObjName", { kRope, 9 });
		  },
		  [this] {
			  // Script image numbers are nine below the sprite numbers: 5 is stored as 5 + 9 = 14,
			  // and reading it back gives 14 - 9 = 5.
			  EXPECT_EQ(14, rope()->_spriteListResourceId);
			  EXPECT_EQ(5, common(110));
			  EXPECT_STREQ("the key", vm()->getObjectName(kRope));
		  } },
		{ "dropped from the inventory into the scene",
		  [](ScriptAssembler &a) {
			  call(a, "sfTakeObject", { kRope });
			  // The 2 is an image number, not a scene: it becomes sprite 2 + 9 = 11. The scene is
			  // the current one, as the later drop with image 1 also ends in scene 2.
			  call(a, "sfDropObject", { kRope, 2, 70, 80 });
		  },
		  [this] {
			  EXPECT_EQ(0, ui()->inventoryCount());
			  EXPECT_EQ(2, rope()->_sceneNumber);
			  EXPECT_EQ(11, rope()->_spriteListResourceId);
			  // The script's coordinates go in as given, without the scaling that at() applies to
			  // screen positions.
			  EXPECT_EQ(Saga::Location(70, 80, 0), rope()->_location);
		  } },
	};
	for (const Case &c : cases) {
		run(c.program);
		EXPECT_TRUE(done()) << c.what;
		c.check();
	}
	// Dropped from another scene: the inventory is not touched.
	run([](ScriptAssembler &a) { call(a, "sfDropObject", { kRope, 1, 10, 10 }); },
	    [this] {
		    // Scene 7 rather than -1 means the rope is not carried, and the other object gives the
		    // inventory a count of one that has to stay.
		    rope()->_sceneNumber = 7;
		    ui()->inventoryAdd(0x4001);
	    });
	EXPECT_EQ(1, ui()->inventoryCount());
	EXPECT_EQ(2, rope()->_sceneNumber);
}

TEST_F(SagaInterfaceFunctionsTest, ActionsScenesDoorsAndZones) {
	run([](ScriptAssembler &a) {
		// The first argument names the object whose script runs; the action, object and second
		// object after it become the new thread's variables.
		call(a, "sfScriptDoAction", { kRope, 5, kRope, kDoor });
		call(a, "sfScriptDoAction", { kDoor, 8, kDoor, 0 });
		call(a, "sfScriptOpenDoor", { 3 });
		call(a, "sfScriptCloseDoor", { 4 });
		call(a, "sfSetDoorState", { 5, 7 });
		call(a, "sfEnableZone", { kDoor, 0 });
		call(a, "sfSceneEq", { 2 }, true);
		a.var("opPutIntV", Saga::kAddressCommon, 110);
		call(a, "sfSceneEq", { 3 }, true);
		a.var("opPutIntV", Saga::kAddressCommon, 112);
		call(a, "sfScriptSceneID", {}, true);
		a.var("opPutIntV", Saga::kAddressCommon, 114);
	});
	ASSERT_TRUE(done());
	EXPECT_EQ(1, common(110));
	EXPECT_EQ(0, common(112));
	EXPECT_EQ(2, common(114));
	// An open door has state 0 and a closed one 0xFF; sfSetDoorState stores its number unchanged.
	EXPECT_EQ(0, vm()->_scene->getDoorState(3));
	EXPECT_EQ(0xFF, vm()->_scene->getDoorState(4));
	EXPECT_EQ(7, vm()->_scene->getDoorState(5));
	script()->resetVerb(Saga::kVerbOpen);
	// The point lies inside the door's rectangle, 200 to 240 by 60 to 90, so an enabled zone would
	// be found here.
	script()->trackPointer(Common::Point(220, 75));
	EXPECT_EQ(0, script()->_hoverObject) << "the door's zone is off";
	// Both actions ran as threads of their own, the newest (the door's) first.
	harness->steps(2);
	EXPECT_EQ(2, common(120));
	// Both threads write the same words and the rope's runs last, so its values are the ones left:
	// action 5 on the rope, with the door as second object.
	EXPECT_EQ(5, common(102));
	EXPECT_EQ(kRope, (uint16)common(104));
	EXPECT_EQ(kDoor, (uint16)common(106));
	// An object without an entry queues nothing.
	run([](ScriptAssembler &a) { call(a, "sfScriptDoAction", { kRope, 5, kRope, 0 }); },
	    [this] { rope()->_scriptEntrypointNumber = 0; });
	harness->steps(2);
	EXPECT_EQ(0, common(120));
}

TEST_F(SagaInterfaceFunctionsTest, GoingToAnotherSceneOrQuitting) {
	run([](ScriptAssembler &a) { call(a, "sfScriptGotoScene", { -1, 0 }); });
	// Scene -1 asks to quit and leaves the current scene in place.
	EXPECT_TRUE(vm()->quitRequested());
	EXPECT_EQ(2, vm()->_scene->currentSceneNumber());
	// The mode is moved to converse first, so that finding the main mode afterwards shows the
	// scene change has reset it.
	run([](ScriptAssembler &a) { call(a, "sfScriptGotoScene", { 3, 0 }); },
	    [this] { ui()->setMode(Saga::kModeConverse); });
	EXPECT_EQ(3, vm()->_scene->currentSceneNumber());
	EXPECT_EQ(Saga::kModeMain, ui()->getMode());
	EXPECT_FALSE(done()) << "the thread ends with its scene";
}

TEST_F(SagaInterfaceFunctionsTest, SpeechAndText) {
	run([](ScriptAssembler &a) {
		call(a, "sfScriptText", { 1, 0, 99, 160, 50 });
	});
	// Unlike sfSimulSpeech, sfScriptText does not wait: the program has finished while the text is
	// still up.
	ASSERT_TRUE(done());
	const Saga::ActiveSpeech &speech = actor()->activeSpeech();
	ASSERT_TRUE(actor()->isSpeaking());
	EXPECT_STREQ("Together now", speech.strings[0]);
	EXPECT_EQ(99, speech.speechColor[0]);
	EXPECT_EQ(0, speech.actorIds[0]) << "in a box, nobody's";
	EXPECT_EQ(50 - 6, speech.speechBox.top);
	EXPECT_EQ(160, (speech.speechBox.left + speech.speechBox.right) / 2);

	// Simultaneous speech: the voice of the string when the table has one in range.
	struct Case {
		int string;
		int sample;
	} cases[] = { { 0, -1 }, { 1, 5 }, { 2, -1 }, { 3, 7 } };
	for (const Case &c : cases) {
		// After the string come the number of actors and then that many ids.
		run([&](ScriptAssembler &a) { call(a, "sfSimulSpeech", { c.string, 2, 1, kEeah }); });
		EXPECT_FALSE(done()) << "waits for the speech";
		EXPECT_EQ(Saga::kWaitTypeSpeech, thread->_waitType);
		EXPECT_EQ(2, actor()->activeSpeech().actorsCount);
		// -1 means no voice: string 0 has voice 0 and string 2 a number out of range. String 3 is
		// empty but still plays its voice 7.
		EXPECT_EQ(c.sample, actor()->activeSpeech().sampleResourceId) << c.string;
	}
	EXPECT_EXIT(run([](ScriptAssembler &a) { call(a, "sfSimulSpeech", { 1, 9, 1, 1, 1, 1, 1, 1, 1, 1, 1 }); }),
	            ::testing::ExitedWithCode(1), "sfSimulSpeech actorsCount=0x9 exceed ACTOR_SPEECH_ACTORS_MAX");
}

TEST_F(SagaInterfaceFunctionsTest, ModesFromScripts) {
	run([](ScriptAssembler &a) {
		call(a, "sfLockUser", { 1 });
		call(a, "sfMainMode", {});
	});
	// sfMainMode has to undo the lock set just before it, or the interface would stay inactive.
	EXPECT_EQ(Saga::kModeMain, ui()->getMode());
	EXPECT_TRUE(ui()->isActive());
	for (bool shown : { true, false }) {
		run([](ScriptAssembler &a) { call(a, "sfPreDialog", {}); },
		    [&] { ui()->setMode(shown ? Saga::kModeMain : Saga::kModeConverse); });
		// The result is the same whether the main panel or a conversation was up before.
		EXPECT_EQ(Saga::kModeNone, ui()->getMode()) << shown;
		EXPECT_FALSE(ui()->isActive());
	}
}

TEST_F(SagaInterfaceFunctionsTest, NumbersFromTheStatusLine) {
	struct Case {
		const char *typed;
		uint16 last;
		// Enter (13) takes the leading digits, so "12ab" gives 12 and no text gives 0. Esc (27)
		// gives -1 whatever was typed.
		int result;
	} cases[] = { { "12ab", 13, 12 }, { "7", 27, -1 }, { "", 13, 0 } };
	for (const Case &c : cases) {
		run([](ScriptAssembler &a) {
			call(a, "sfGetNumber", {}, true);
			a.var("opPutIntV", Saga::kAddressCommon, 110);
		});
		ASSERT_TRUE(ui()->textInputActive());
		EXPECT_EQ(Saga::kWaitTypeStatusTextInput, thread->_waitType);
		for (const char *p = c.typed; *p; p++)
			ui()->keyPress((uint16)*p);
		ui()->keyPress(c.last);
		// The last key closes the input, but the thread picks up the result when the scripts are
		// stepped again.
		threads();
		ASSERT_TRUE(done()) << c.typed;
		EXPECT_EQ(c.result, common(110)) << c.typed;
		// Back at 0, so the next request does not find the old answer.
		EXPECT_EQ(0, ui()->_statusInputResult);
	}
}

TEST_F(SagaInterfaceFunctionsTest, PlacardsFadeInAndOut) {
	run([](ScriptAssembler &a) {
		call(a, "sfPlacard", { 2 });
		call(a, "sfPlacardOff", {});
	},
	    [this] { ui()->setMode(Saga::kModeMain); });
	// The first part of sfPlacard has run: mode and text entry exist, but the text stays hidden
	// until the fade allows it.
	EXPECT_EQ(Saga::kModePlacard, ui()->getMode());
	ASSERT_NE(nullptr, script()->_shownPlacard);
	Saga::TextListEntry *entry = script()->_shownPlacard;
	EXPECT_STREQ("A placard", entry->text);
	int steps = 0;
	// Waits for both the entry and the render flag. The step counter goes on into the second loop,
	// so 300 bounds the two together.
	while (!(entry->display && (vm()->_render->getFlags() & Saga::kRenderPlacard)) && steps++ < 100)
		harness->steps(1);
	EXPECT_TRUE(entry->display);
	EXPECT_FALSE(done());
	ui()->setStatusText("kept off");
	EXPECT_STRNE("kept off", ui()->statusText()) << "no status text over a placard";
	while (!done() && steps++ < 300)
		harness->steps(1);
	ASSERT_TRUE(done());
	EXPECT_EQ(Saga::kModeMain, ui()->getMode());
	EXPECT_FALSE(vm()->_render->getFlags() & Saga::kRenderPlacard);
	// From here on entry serves as an address to look for; its text must not be read once the list
	// has dropped it.
	EXPECT_FALSE(vm()->_scene->_textList.contains(entry));
	EXPECT_EQ(nullptr, script()->_shownPlacard);
}

TEST_F(SagaInterfaceFunctionsTest, APlacardOffWithoutAPlacard) {
	run([](ScriptAssembler &a) { call(a, "sfPlacardOff", {}); },
	    [this] { ui()->setMode(Saga::kModeMain); });
	// With no text to remove, the script must still get through its waits and leave the mode as it
	// was.
	harness->steps(80);
	EXPECT_TRUE(done());
	EXPECT_EQ(Saga::kModeMain, ui()->getMode());
	EXPECT_FALSE(vm()->_render->getFlags() & Saga::kRenderPlacard);
}

// ---- a game played by recorded events ----

// Scene 2: the rope lies at (100, 60) and runs entry 2 (it is taken); the door zone runs
// entry 3 (common 110 = action, 112 = object, 114 = second object); Eeah runs entry 4,
// a conversation of two replies whose choice goes to common 116; the exit zone at the
// left edge leads to scene 3.
ActorScene playedScene() {
	ActorScene layout;
	layout.strings = { "the door" };
	layout.objectZones = { SagaData::makeHitZone(0x01, 0, 0, 3, { { 200, 60, 240, 90 } }, false) };
	// The third number of a zone depends on its use: 0 is the index of the door's name, while 3 is
	// the scene the exit leads to.
	layout.actionZones = { SagaData::makeHitZone(Saga::kHitZoneEnabled | 0x02, 0, 3, 0, { { 0, 60, 12, 120 } }, false) };
	ScriptAssembler a(false, SagaData::moduleCodeBase(5));
	std::vector<int> entries;
	// Entries 0 and 1 just return. They fill the places below 2, as an object whose entry is 0
	// starts no script.
	entries.push_back(a.here());
	a.enter(0).op("opReturnV");
	entries.push_back(a.here());
	a.enter(0).op("opReturnV");
	entries.push_back(a.here());
	a.enter(0);
	call(a, "sfTakeObject", { kRope });
	a.op("opReturnV");
	entries.push_back(a.here());
	a.enter(0);
	a.var("opGetInt", Saga::kAddressThread, 2 * Saga::kThreadVarAction).var("opPutIntV", Saga::kAddressCommon, 110);
	a.var("opGetInt", Saga::kAddressThread, 2 * Saga::kThreadVarObject).var("opPutIntV", Saga::kAddressCommon, 112);
	a.var("opGetInt", Saga::kAddressThread, 2 * Saga::kThreadVarWithObject)
	    .var("opPutIntV", Saga::kAddressCommon, 114);
	a.op("opReturnV");
	entries.push_back(a.here());
	a.enter(0).op("opDialogBegin");
	// The first number of a reply is the value opDialogEnd leaves when it is chosen. The second
	// reply also carries flag 1 and bit 5, by which it is remembered as said.
	a.strlit(1).reply(1, 0, 0).strlit(2).reply(2, 1, 5);
	a.op("opDialogEnd").var("opPutIntV", Saga::kAddressCommon, 116).op("opReturnV");
	layout.module.code = SagaData::makeModule(entries, 4, a.code(), false);
	layout.module.strings = { "zero", "Where are we?", "Let us go on." };
	return layout;
}

class SagaPlayedGameTest : public SagaActorSceneTest {
protected:
	void move(int x, int y) {
		harness->system.pushMouse(OSystem::kEventMouseMove, x, y);
		harness->steps(2);
	}
	// The move is stepped first, so that the pointer already rests on its target when the button
	// goes down.
	void click(int x, int y) {
		move(x, y);
		harness->system.pushMouse(OSystem::kEventLButtonDown, x, y);
		harness->system.pushMouse(OSystem::kEventLButtonUp, x, y);
		harness->steps(1);
	}
	void key(char c) {
		harness->system.pushKey(c, (uint16)c);
		harness->steps(1);
	}
	// Steps until the protagonist stands and the scripts have run.
	void settle() {
		// The click's own step must have started the walk, or this loop ends at once. The cap
		// turns a walk without end into a failed check instead of a hang.
		for (int i = 0; i < 3000 && rif()->_currentAction != Saga::kActionIdle; i++)
			harness->steps(1);
		harness->steps(3);
	}
};

TEST_F(SagaPlayedGameTest, PickUseTalkAndLeave) {
	setTransient("subtitles", "true");
	enter(playedScene(), false);
	Saga::ObjData *rope = actor()->getObj(kRope);
	rope->_sceneNumber = 2;
	rope->_location = at(100, 60);
	rope->_spriteListResourceId = 3;
	rope->_scriptEntrypointNumber = 2;
	rope->_interactBits = 1;
	Saga::ActorData *eeah = actor()->getActor(kEeah);
	// As a follower Eeah could leave the place where the test clicks.
	eeah->_flags &= ~Saga::kFlagFollower;
	eeah->_location = at(250, 100);
	eeah->_scriptEntrypointNumber = 4;
	Saga::Interface *ui = vm()->_interface;
	harness->steps(2);

	// Pick the rope up: Rif walks to it and its script puts it into the inventory.
	key('p');
	// The click goes five pixels above the rope's position, as it does for Eeah later, to meet the
	// sprite rather than the point it stands on.
	click(100, 55);
	settle();
	ASSERT_EQ(1, ui->inventoryCount());
	EXPECT_EQ(kRope, ui->inventoryItem(0));
	EXPECT_EQ(-1, rope->_sceneNumber);

	// Use it on the door: the door's script runs with the rope as the second object.
	key('u');
	// Two clicks make up the action: the first inventory slot gives the rope, then the middle of
	// the door's zone gives the target, whose script runs.
	click(181 + 13, 154 + 9);
	click(220, 75);
	settle();
	EXPECT_EQ(Saga::kVerbUse, common(110));
	EXPECT_EQ(kDoor, (uint16)common(112));
	EXPECT_EQ(kRope, (uint16)common(114));

	// Talk to Eeah and take the second reply.
	key('t');
	click(250, 95);
	harness->steps(3);
	ASSERT_EQ(Saga::kModeConverse, ui->getMode());
	ASSERT_EQ(2, ui->converseLineCount());
	click(100, 148 + 16 + 5);
	harness->steps(2);
	EXPECT_EQ(2, common(116)) << "the reply on the thread's stack";
	EXPECT_EQ(nullptr, script()->_conversingThread);
	const Saga::ModuleData &module = script()->module(0);
	// The bit lies in the module's own part of the common buffer, which begins at staticOffset.
	EXPECT_TRUE(script()->commonBuffer()[module.staticOffset] & (1 << 5)) << "said once";

	// Back to the main panel by script, then out by the exit.
	ui->setMode(Saga::kModeMain);
	ui->enable();
	key('w');
	click(5, 90);
	for (int i = 0; i < 3000 && vm()->_scene->currentSceneNumber() == 2; i++)
		harness->steps(1);
	EXPECT_EQ(3, vm()->_scene->currentSceneNumber());
	EXPECT_EQ(1, ui->inventoryCount()) << "the rope goes along";
}

} // End of namespace interface_functions_test
