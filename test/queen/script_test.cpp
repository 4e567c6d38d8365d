// Commands from the panel against the command tables, a conversation and a cut-scene, on
// a small synthetic world.
#include "queen/command.h"
#include "queen/display.h"
#include "queen/graphics.h"
#include "queen/grid.h"
#include "queen/input.h"
#include "queen/logic.h"
#include "queen/queen.h"
#include "queen/state.h"

#include "script_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

using namespace QueenTest;

namespace {

enum {
	kLamp = 2,
	kGuard = 3,
	kItemThree = 3
};

class QueenScript : public ::testing::Test {
protected:
	void make(const World &w, const std::map<std::string, std::string> &extra = {}) {
		harness.reset();
		std::map<std::string, std::string> e = smallWorldEntries(w, "CEM10");
		for (const auto &x : extra)
			e[x.first] = x.second;
		folder.reset(new GameFolder(e));
		harness.reset(new EngineHarness(folder->dir.path()));
		logic()->start();
		logic()->entryObj(1);
		vm()->mainLoopStep();
		ASSERT_EQ(1, logic()->currentRoom());
	}
	Queen::QueenEngine *vm() { return harness->engine; }
	Queen::Logic *logic() { return vm()->logic(); }
	Queen::BobSlot *joe() { return vm()->graphics()->bob(0); }
	TestSupport::RecordingSystem &sys() { return harness->system; }

	void click(int x, int y) {
		sys().pushMouse(OSystem::kEventMouseMove, x, y);
		sys().pushMouse(OSystem::kEventLButtonDown, x, y);
		vm()->mainLoopStep();
	}
	// "Look at" (panel zone 5) on an object of room 1, run to its end: what was said.
	std::vector<std::string> lookAt(uint16 obj) {
		const Queen::Box &v = vm()->grid()->zone(Queen::GS_PANEL, 5);
		click((v.x1 + v.x2) / 2, 150 + (v.y1 + v.y2) / 2);
		TraceCapture trace;
		const Queen::Box &b = vm()->grid()->objectBox(obj);
		click((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2);
		EXPECT_EQ(Queen::JWM_EXECUTE, logic()->joeWalk());
		vm()->mainLoopStep();
		return trace.sentences();
	}

	// A sentence from the panel: the verb of panel zone verbZone, then each subject (an
	// object of room 1, or an inventory slot as -1 - slot), run to its end: what was said.
	std::vector<std::string> sentence(uint16 verbZone, std::initializer_list<int> subjects) {
		auto clickZone = [this](uint16 zone) {
			const Queen::Box &v = vm()->grid()->zone(Queen::GS_PANEL, zone);
			click((v.x1 + v.x2) / 2, 150 + (v.y1 + v.y2) / 2);
		};
		clickZone(verbZone);
		TraceCapture trace;
		for (int subject : subjects) {
			if (subject < 0) {
				clickZone((uint16)(11 - 1 - subject));
			} else {
				const Queen::Box &b = vm()->grid()->objectBox((uint16)subject);
				click((b.x1 + b.x2) / 2 - vm()->display()->horizontalScroll(), (b.y1 + b.y2) / 2);
			}
		}
		for (int i = 0; i < 3 && logic()->joeWalk() == Queen::JWM_EXECUTE; ++i)
			vm()->mainLoopStep();
		return trace.sentences();
	}

	std::unique_ptr<GameFolder> folder;
	std::unique_ptr<EngineHarness> harness;
};

// Panel zones of the verbs.
enum { kZoneOpen = 1, kZoneClose = 2, kZoneMove = 3, kZoneGive = 4, kZoneLookAt = 5, kZonePickUp = 6,
       kZoneTalkTo = 7, kZoneUse = 8 };

// Two "look at lamp" commands: the first needs game state 5 at 1; the second sets game
// state 6 to 3 with the answer "A clock", hides the guard and gives item 3.
World lampCommands() {
	World w = smallWorld();
	// verb, noun1, noun2, song, areas, objects, items, conditions, image, special
	w.cmdList = {
		{ Queen::VERB_LOOK_AT, kLamp, 0, 0, 0, 0, 0, 1, 0, 0 },
		{ Queen::VERB_LOOK_AT, kLamp, 0, 0, 0, 1, 1, 1, 0, 0 },
	};
	// command, slot, value, answer
	w.cmdGameState = { { 1, 5, 1, 0 }, { 2, -6, 3, 5 } };
	w.cmdObject = { { 2, -kGuard, 0 } };
	w.cmdInventory = { { 2, kItemThree, 0 } };
	return w;
}

} // End of anonymous namespace

TEST_F(QueenScript, LookAtWithoutACommandSaysTheDescription) {
	make(smallWorld());
	const std::vector<std::string> said = lookAt(kLamp);
	ASSERT_EQ(1u, said.size());
	EXPECT_EQ("A lamp", said[0]);
	EXPECT_EQ(0, vm()->command()->state().action);
}

TEST_F(QueenScript, TheFirstCommandWhoseConditionsHoldRuns) {
	make(lampCommands());
	// game state 5 is 0: the first command fails, the second runs with its answer
	std::vector<std::string> said = lookAt(kLamp);
	EXPECT_EQ(3, logic()->gameState(6));
	EXPECT_GT(0, logic()->objectData(kGuard)->name);
	EXPECT_LT(0, logic()->itemData(kItemThree)->name);
	EXPECT_EQ(kItemThree, logic()->findInventoryItem(0));
	ASSERT_EQ(1u, said.size());
	EXPECT_EQ("A clock", said[0]);

	// with game state 5 at 1 the first command runs: no settings, no answer, so the
	// description; the second one's settings stay away
	make(lampCommands());
	logic()->gameState(5, 1);
	said = lookAt(kLamp);
	EXPECT_EQ(0, logic()->gameState(6));
	EXPECT_LT(0, logic()->objectData(kGuard)->name);
	ASSERT_EQ(1u, said.size());
	EXPECT_EQ("A lamp", said[0]);
}

TEST_F(QueenScript, FailedLastConditionGivesItsAnswer) {
	World w = smallWorld();
	w.cmdList = { { Queen::VERB_LOOK_AT, kLamp, 0, 0, 0, 0, 0, 1, 0, 0 } };
	w.cmdGameState = { { 1, 5, 1, 6 } };
	make(w);
	const std::vector<std::string> said = lookAt(kLamp);
	ASSERT_EQ(1u, said.size());
	EXPECT_EQ("A box", said[0]);
}

TEST_F(QueenScript, ConversationWithOneOptionRunsWithoutAClick) {
	Dog d;
	d.dialogueKey = 2;
	d.voiceKey = 7;
	d.items[0][0] = 9; // game state 9 at 4 gives item 3
	d.items[0][1] = 4;
	d.items[0][2] = kItemThree;
	std::array<DogNode, 6> level{};
	level[0] = { 1, 0, 0, 0 };
	level[1] = { 10, -1, 9, 4 }; // the one option: ends the talk, game state 9 := 4
	d.levels = { level };
	d.joeLines = { { 10, "Bye then" } };
	d.personLines = { { 1, "Hello Joe" }, { 10, "Goodbye" } };
	World w = smallWorld();
	w.objects[kGuard - 1][6] = 0x200; // a person one can talk to
	make(w, { { "TEST.DOG", makeDog(d) } });

	char next[20] = "x";
	TraceCapture trace;
	logic()->startDialogue("test.dog", kGuard, next);
	const std::vector<std::string> said = trace.sentences();
	// Joe has no opening line here: his empty one says nothing
	ASSERT_EQ(4u, said.size()) << trace.text();
	EXPECT_EQ("", said[0]);
	EXPECT_EQ("Hello Joe", said[1]);
	EXPECT_EQ("Bye then", said[2]);
	EXPECT_EQ("Goodbye", said[3]);
	EXPECT_TRUE(trace.has("person 'GUARD' and voice files with prefix ' 7   1P'")) << trace.text();
	EXPECT_TRUE(trace.has("person 'JOE' and voice files with prefix ' 7   aJ'")) << trace.text();
	EXPECT_STREQ("", next);
	EXPECT_EQ(4, logic()->gameState(9));
	EXPECT_LT(0, logic()->itemData(kItemThree)->name);
	EXPECT_TRUE(logic()->talkSelected(2)->hasTalkedTo);
	EXPECT_FALSE(vm()->display()->fullscreen());
}

namespace {

// A scene of one shown text, leaving game state 7 at 2, the guard hidden and Joe at
// (200, 130) in room 1.
Cut textScene(int countSign) {
	Cut c;
	c.objectCountSign = countSign;
	CutRecord text;
	text.set(kObject, -4).set(kSpecial, 5).set(kStartX, 160).set(kStartY, 50);
	text.text = "Hello there";
	c.records = { text };
	c.gameStates = { { -7, 2, -kGuard, 0, 0, 0 } };
	c.joeRoom = 1;
	c.joeX = 200;
	c.joeY = 130;
	return c;
}

} // End of anonymous namespace

namespace script_test {

struct Refused {};
void throwRefused() {
	throw Refused();
}

} // End of namespace script_test

// A damaged cut-scene ends in error(); where error() does not end the process (the fuzz
// targets), the scene and its file are still freed (the leak checker of the sanitizer
// build fails this test otherwise).
TEST_F(QueenScript, DamagedCutSceneFreesWhatItLoaded) {
	const std::string whole = makeCut(textScene(1));
	make(smallWorld(), { { "CUT.CUT", whole.substr(0, 26) } });
	Common::setErrorQuit(script_test::throwRefused);
	char next[20] = "";
	EXPECT_THROW(logic()->playCutaway("cut.cut", next), script_test::Refused);
	Common::setErrorQuit(nullptr);
}

TEST_F(QueenScript, CutSceneLeavesItsStateWhetherSkippedOrNot) {
	struct Case {
		int countSign;
		bool escape;
		bool shortRun; // the text was cut short
	} cases[] = {
		{ 1, false, false },
		{ 1, true, true },
		{ -1, true, false }, // this scene cannot be skipped
	};
	for (const Case &c : cases) {
		make(smallWorld(), { { "TEST.CUT", makeCut(textScene(c.countSign)) } });
		vm()->input()->canQuit(true);
		if (c.escape) {
			// Escape pressed as the scene starts (the scene's first frames read it)
			vm()->input()->cutawayRunning(true);
			sys().pushKey(27, 27);
		}
		char next[20] = "x";
		const uint32 t0 = sys().millis;
		TraceCapture trace(7);
		logic()->playCutaway("test.cut", next);
		EXPECT_STREQ("", next);
		EXPECT_TRUE(trace.has("Setting text 'Hello there")) << c.countSign << c.escape;
		// the text stays its time: 150 characters' worth at the default talk speed, 42 frames
		if (c.shortRun)
			EXPECT_LT(sys().millis - t0, 500u) << c.countSign << c.escape;
		else
			EXPECT_GT(sys().millis - t0, 42u * 20) << c.countSign << c.escape;
		EXPECT_EQ(2, logic()->gameState(7));
		EXPECT_GT(0, logic()->objectData(kGuard)->name);
		EXPECT_EQ(200, joe()->x);
		EXPECT_EQ(130, joe()->y);
		EXPECT_FALSE(vm()->input()->cutawayRunning());
		EXPECT_FALSE(vm()->input()->cutawayQuit());
	}
}

// A skipped scene's final objects set their frames from a bank; one naming a frame the bank
// lacks (the real intro's does, skipped at the right moment) leaves the object as it was.
TEST_F(QueenScript, SkippedCutSceneSetsFinalFramesTheBankHolds) {
	const struct {
		int frame;
		uint8 colour; // of the lamp's frame afterwards; ROOMA.BBK's frame n is colour 99 + n
	} cases[] = { { 3, 102 }, { -8, 107 }, { 9, 0 }, { 500, 0 } };
	for (const auto &c : cases) {
		Cut cut = textScene(1);
		cut.finalObjects = { { kLamp, 0, 0, 0, 1, c.frame, 0 } };
		make(smallWorld(), { { "TEST.CUT", makeCut(cut) } });
		const uint16 slot = logic()->findFrame(kLamp);
		ASSERT_NE(0, slot);
		const uint8 *before = vm()->bankMan()->frameSlot(slot).data;
		vm()->input()->canQuit(true);
		vm()->input()->cutawayRunning(true);
		sys().pushKey(27, 27);
		char next[20] = "x";
		logic()->playCutaway("test.cut", next);
		const Queen::BobFrame &after = vm()->bankMan()->frameSlot(slot);
		if (c.colour) {
			ASSERT_NE(nullptr, after.data) << c.frame;
			EXPECT_EQ(c.colour, after.data[0]) << c.frame;
			EXPECT_EQ(slot, vm()->graphics()->bob(logic()->findBob(kLamp))->frameNum) << c.frame;
		} else {
			EXPECT_EQ(before, after.data) << c.frame;
		}
		EXPECT_EQ(1, logic()->currentRoom()) << c.frame;
	}
}

// A cut-scene's animation that sends a bob somewhere and hides it: hidden bobs do not move,
// so the block must not wait for it to arrive. The same with the bob shown, which arrives.
TEST_F(QueenScript, AnimationBlockEndsWithAHiddenMovingBob) {
	for (int unpackFrame : { 0, 1 }) {
		Cut c;
		CutRecord r;
		r.set(kObject, 0).set(kAnimList, 1).set(kExecute, 1);
		r.block = true;
		// Joe's bob: unpackFrame, speed, bank, mx, my, cx, cy, scale, song
		r.anims = { { 0, unpackFrame, 0, 0, 150, 120, 0, 0, 100, 0 } };
		c.records = { r };
		make(smallWorld(), { { "TEST.CUT", makeCut(c) } });
		char next[20] = "x";
		const uint32 t0 = sys().millis;
		logic()->playCutaway("test.cut", next);
		EXPECT_LT(sys().millis - t0, 20000u) << unpackFrame;
		if (unpackFrame) {
			EXPECT_EQ(150, joe()->x);
			EXPECT_EQ(120, joe()->y);
		}
	}
}

// The moves that pan, fly, grow and shrink bobs or start and stop the scene animations,
// each from a fresh world: what they leave behind.
// Opening a closed door opens its pair on the far side of the exit when a command for that
// one exists (taking its picture); closing closes both, and a closed exit is refused; used,
// an open exit is walked through.
TEST_F(QueenScript, DoorsOpenAndCloseWithTheirPair) {
	World w = smallWorld();
	uint16 closed = 0x0004 | 0x0400; // "use" needs no second subject
	Queen::alterOn(&closed, 0);
	w.objects[0][6] = closed;
	w.objects[0][4] = -4;
	w.objects[3][6] = closed;
	w.objects[3][4] = -1;
	// verb, noun1, noun2, song, areas, objects, items, conditions, image, special
	w.cmdList = {
		{ Queen::VERB_OPEN, 1, 0, 0, 0, 0, 0, 0, 0, 0 },
		{ Queen::VERB_OPEN, 4, 0, 0, 0, 0, 0, 0, 2, 0 },
		{ Queen::VERB_CLOSE, 1, 0, 0, 0, 0, 0, 0, 0, 0 },
		{ Queen::VERB_CLOSE, 4, 0, 0, 0, 0, 0, 0, 0, 0 },
	};
	make(w);
	Queen::ObjectData *here = logic()->objectData(1), *there = logic()->objectData(4);

	// a closed exit: walking there takes Joe nowhere
	auto walkToDoor = [this]() {
		const Queen::Box &b = vm()->grid()->objectBox(1);
		click((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2);
		for (int i = 0; i < 3; ++i)
			vm()->mainLoopStep();
	};
	walkToDoor();
	EXPECT_EQ(0, logic()->newRoom());
	EXPECT_EQ(1, logic()->currentRoom());

	sentence(kZoneOpen, { 1 });
	EXPECT_EQ(1, Queen::findOn(here->state));
	EXPECT_EQ(4, here->entryObj);
	EXPECT_EQ(1, Queen::findOn(there->state));
	EXPECT_EQ(1, there->entryObj);
	EXPECT_EQ(2, there->image) << "the pair's command gives its picture";

	// open again: "already open"
	EXPECT_EQ(std::vector<std::string>{ "Response 9" }, sentence(kZoneOpen, { 1 }));

	sentence(kZoneClose, { 1 });
	EXPECT_EQ(0, Queen::findOn(here->state));
	EXPECT_EQ(-4, here->entryObj);
	EXPECT_EQ(0, Queen::findOn(there->state));
	EXPECT_EQ(-1, there->entryObj);
	EXPECT_EQ(std::vector<std::string>{ "Response 10" }, sentence(kZoneClose, { 1 }));

	// open, then used: Joe walks out to the room of the door's pair
	sentence(kZoneOpen, { 1 });
	sentence(kZoneUse, { 1 });
	EXPECT_TRUE(logic()->newRoom() == 2 || logic()->currentRoom() == 2) << logic()->newRoom();
}

// A command's area rows switch areas of any room on (positive) or off.
TEST_F(QueenScript, CommandsSwitchAreas) {
	World w = smallWorld();
	w.rooms[1].areas[0][0] = -w.rooms[1].areas[0][0] - 1; // area 1 of room 2 starts off
	w.cmdList = { { Queen::VERB_MOVE, kLamp, 0, 0, 1, 0, 0, 0, 0, 0 } };
	// command, area, room
	w.cmdArea = { { 1, -2, 1 }, { 1, 1, 2 } };
	make(w);
	ASSERT_LT(0, vm()->grid()->area(1, 2)->mapNeighbours);
	ASSERT_GT(0, vm()->grid()->area(2, 1)->mapNeighbours);
	sentence(kZoneMove, { kLamp });
	EXPECT_GT(0, vm()->grid()->area(1, 2)->mapNeighbours);
	EXPECT_LT(0, vm()->grid()->area(2, 1)->mapNeighbours);
}

// An object's description sequence: what looking at it again and again says, by the
// sequence's type. The lamp's descriptions run from 2 to 4.
TEST_F(QueenScript, DescriptionSequences) {
	struct Case {
		int type, seqCount;
		std::vector<std::string> said;
	} cases[] = {
		{ 2, 2, { "A guard", "Door four", "A lamp", "A guard" } },  // round and round
		{ 3, 2, { "A guard", "Door four", "Door four", "Door four" } }, // to the last, then stays
		{ 4, 3, { "A guard", "A guard" } },                          // any other type: as it was
	};
	for (const Case &c : cases) {
		World w = smallWorld();
		w.descriptions[3] = "Door four";
		w.objectDescs = { { kLamp, c.type, 4, c.seqCount } };
		make(w);
		for (size_t i = 0; i < c.said.size(); ++i) {
			const std::vector<std::string> said = lookAt(kLamp);
			ASSERT_EQ(1u, said.size());
			EXPECT_EQ(c.said[i], said[0]) << "type " << c.type << " look " << i;
		}
	}
	// type 0: the first description while nothing was said, then another one each time; type
	// 1 never repeats the last
	for (int type : { 0, 1 }) {
		World w = smallWorld();
		w.descriptions[3] = "Door four";
		w.objectDescs = { { kLamp, type, 4, 0 } };
		make(w);
		std::string last = lookAt(kLamp).at(0);
		if (type == 0) {
			EXPECT_EQ("A lamp", last);
		}
		for (int i = 0; i < 8; ++i) {
			const std::string now = lookAt(kLamp).at(0);
			EXPECT_NE(last, now) << "type " << type;
			EXPECT_TRUE(now == "A lamp" || now == "A guard" || now == "Door four") << now;
			last = now;
		}
	}
}

// An object of the data without a description (0) is looked at in silence: no text, no
// voice and no complaint about the data.
TEST_F(QueenScript, LookingAtAnObjectWithoutDescriptionSaysNothing) {
	World w = smallWorld();
	w.objects[kLamp - 1][3] = 0;
	make(w);
	::testing::internal::CaptureStderr();
	const std::vector<std::string> said = lookAt(kLamp);
	const std::string err = ::testing::internal::GetCapturedStderr();
	EXPECT_TRUE(said.empty()) << said.size();
	EXPECT_EQ(std::string::npos, err.find("WARNING")) << err;
}

// Joe's answers when no command fits the sentence.
TEST_F(QueenScript, StockAnswersWithoutACommand) {
	struct Case {
		const char *what;
		uint16 verbZone;
		std::vector<int> subjects;
		std::vector<std::string> oneOf; // empty: nothing said
	} cases[] = {
		{ "open", kZoneOpen, { kLamp }, { "Response 1" } },
		{ "close", kZoneClose, { kLamp }, { "Response 2" } },
		{ "move a person", kZoneMove, { kGuard }, { "Response 18" } },
		{ "move a thing", kZoneMove, { kLamp }, { "Response 3" } },
		{ "give an item to a person", kZoneGive, { -1, kGuard }, { "Response 27", "Response 28", "Response 29" } },
		{ "give an item to a thing", kZoneGive, { -1, kLamp }, {} },
		{ "give an item to an item", kZoneGive, { -1, -2 }, { "Response 11" } },
		{ "give a thing", kZoneGive, { kLamp, kGuard }, { "Response 12" } },
		{ "pick up an item", kZonePickUp, { -1 }, { "Response 14" } },
		{ "pick up a person", kZonePickUp, { kGuard }, { "Response 20" } },
		{ "pick up a thing", kZonePickUp, { kLamp }, { "Response 5", "Response 6", "Response 7", "Response 8" } },
		{ "talk to a thing", kZoneTalkTo, { kLamp }, { "Response 24", "Response 25", "Response 26" } },
		{ "use an item without a second text", kZoneUse, { -1, kLamp }, { "Response 2" } },
		{ "use an item with one", kZoneUse, { -2, kLamp }, { "A clock" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		World w = smallWorld();
		w.items[1][4] = 5; // item 2's second description: "A clock"
		make(w);
		std::vector<std::string> said;
		if (c.subjects.size() == 1)
			said = sentence(c.verbZone, { c.subjects[0] });
		else
			said = sentence(c.verbZone, { c.subjects[0], c.subjects[1] });
		if (c.oneOf.empty()) {
			EXPECT_TRUE(said.empty()) << said.size();
			continue;
		}
		ASSERT_EQ(1u, said.size());
		EXPECT_NE(c.oneOf.end(), std::find(c.oneOf.begin(), c.oneOf.end(), said[0])) << said[0];
	}
}

TEST_F(QueenScript, PansFlightsAndScenesOfTheSpecialMoves) {
	const std::map<std::string, std::string> banks = {
		{ "JOEU_A.BBK", sameFrames(20, 16, 40, 150) }, { "JOEU_B.BBK", sameFrames(9, 16, 40, 170) },
		{ "JOED_A.BBK", sameFrames(20, 16, 40, 150) }, { "JOED_B.BBK", sameFrames(9, 16, 40, 170) },
		{ "ROOMA.BBK", sameFrames(40, 12, 16, 100) }, // the fly-in unpacks frames past 18
	};
	using Check = std::function<void()>;
	struct Case {
		uint16 move;
		Check before, after;
	};
	auto bob = [&](int n) { return vm()->graphics()->bob((uint32)n); };
	auto scroll = [&]() { return (int)vm()->display()->horizontalScroll(); };
	auto setScroll = [&](int v) { vm()->display()->setHorizontalScroll((uint16)v); };
	auto nothing = []() {};
	std::vector<byte> saved;
	auto keepPalette = [&]() { saved.assign(sys().palette, sys().palette + sizeof(sys().palette)); };
	auto samePalette = [&]() {
		EXPECT_EQ(0, memcmp(saved.data(), sys().palette, saved.size())) << "the room's palette is back";
	};
	const Case cases[] = {
		{ 37, keepPalette, samePalette },
		// the normal palette, as the change to costume U (move 4) sets it, over costume D's
		{ 6,
		  [&]() {
			  logic()->executeSpecialMove(4);
			  const byte *pal = vm()->display()->screenPal();
			  saved.assign(pal + 144 * 3, pal + 160 * 3);
			  logic()->executeSpecialMove(5);
			  ASSERT_NE(0, memcmp(saved.data(), pal + 144 * 3, saved.size()));
		  },
		  [&]() {
			  EXPECT_EQ(0, memcmp(saved.data(), vm()->display()->screenPal() + 144 * 3, saved.size()));
		  } },
		{ 7, nothing,
		  [&]() { EXPECT_EQ(1, vm()->sceneAnimation()->state()); } },
		{ 8,
		  [&]() {
			  vm()->sceneAnimation()->state(1);
			  bob(7)->active = true;
		  },
		  [&]() {
			  EXPECT_EQ(0, vm()->sceneAnimation()->state());
			  EXPECT_FALSE(bob(7)->active);
		  } },
		{ 9, nothing,
		  [&]() {
			  EXPECT_EQ(1, vm()->sceneAnimation()->state());
			  EXPECT_EQ(1, logic()->gameState(148));
		  } },
		{ 10, [&]() { vm()->sceneAnimation()->state(1); },
		  [&]() { EXPECT_EQ(0, vm()->sceneAnimation()->state()); } },
		{ 11, [&]() { bob(5)->animating = false; },
		  [&]() {
			  EXPECT_EQ(38, bob(5)->frameNum);
			  EXPECT_EQ(160, bob(5)->x);
			  EXPECT_EQ(200, bob(5)->y);
			  EXPECT_EQ(98, bob(5)->scale);
			  EXPECT_EQ(1, logic()->gameState(157));
		  } },
		{ 12, nothing, [&]() { EXPECT_EQ(98, bob(5)->scale); } },
		{ 13, nothing, [&]() { EXPECT_EQ(35, bob(6)->scale); } },
		{ 15, nothing,
		  [&]() {
			  EXPECT_EQ(320, scroll());
			  EXPECT_EQ(1, vm()->graphics()->cameraBob());
		  } },
		{ 16, [&]() { vm()->graphics()->cameraBob(-1); },
		  [&]() { EXPECT_EQ(0, vm()->graphics()->cameraBob()); } },
		{ 18, [&]() { setScroll(102); },
		  [&]() {
			  EXPECT_EQ(0, scroll());
			  EXPECT_EQ(-1, vm()->graphics()->cameraBob());
			  EXPECT_FALSE(vm()->input()->fastMode());
		  } },
		{ 24, [&]() { bob(0)->x = 400; },
		  [&]() {
			  EXPECT_EQ(240, scroll()) << "x - 160";
			  EXPECT_EQ(0, vm()->graphics()->cameraBob());
		  } },
		{ 24, [&]() { setScroll(200), bob(0)->x = 100; },
		  [&]() { EXPECT_EQ(0, scroll()); } },
		{ 24, [&]() { bob(0)->x = 600; },
		  [&]() { EXPECT_EQ(320, scroll()); } },
		{ 26, [&]() { setScroll(320); },
		  [&]() { EXPECT_EQ(144, scroll()); } },
		{ 26, [&]() { setScroll(100); },
		  [&]() { EXPECT_EQ(100, scroll()) << "not below 144: stays"; } },
		{ 27,
		  [&]() {
			  bob(5)->x = 100;
			  bob(6)->x = 100;
		  },
		  [&]() {
			  EXPECT_EQ(320, scroll());
			  // 40 steps: 8 each until bob 6 is more than 128 ahead, which never happens
			  EXPECT_EQ(420, bob(5)->x);
			  EXPECT_EQ(420, bob(6)->x);
		  } },
		{ 27,
		  [&]() {
			  bob(5)->x = 100;
			  bob(6)->x = 300;
		  },
		  [&]() {
			  // bob 6 is 200 ahead: bob 5 gains 4 a step until the gap is 128 (18 steps)
			  EXPECT_EQ(320, scroll());
			  EXPECT_LE(bob(6)->x - bob(5)->x, 132);
			  EXPECT_GT(bob(5)->x, 100 + 40 * 8);
		  } },
		{ 28, nothing,
		  [&]() {
			  // the last steps take bobs 5 and 6 from x 163 to -27, 10 at a time
			  EXPECT_EQ(-27, bob(5)->x);
			  EXPECT_EQ(-27, bob(6)->x);
			  EXPECT_EQ(100, bob(5)->scale);
			  EXPECT_EQ(0, scroll());
		  } },
		{ 29,
		  [&]() {
			  bob(7)->x = 300;
			  bob(7)->y = 100;
		  },
		  [&]() {
			  EXPECT_LE(bob(7)->x, 150);
			  EXPECT_LT(bob(7)->scale, 100);
		  } },
		{ 30, [&]() { bob(7)->active = true; },
		  [&]() {
			  EXPECT_FALSE(bob(7)->active);
			  EXPECT_EQ(100, bob(20)->scale);
			  EXPECT_EQ(160, bob(20)->x);
			  EXPECT_EQ(100, bob(20)->y);
		  } },
		{ 32, nothing, [&]() { EXPECT_EQ(0, sys().shakePos) << "shaken and back"; } },
		{ 34, nothing,
		  [&]() {
			  EXPECT_EQ(100, bob(5)->scale);
			  EXPECT_EQ(161, bob(5)->x);
			  EXPECT_LT(bob(5)->y, 200) << "it rose";
			  EXPECT_FALSE(bob(5)->animating);
		  } },
		{ 36,
		  [&]() {
			  for (int b : { 1, 20, 21, 22, 23, 24, 25, 26 })
				  bob(b)->x = 1000;
		  },
		  [&]() {
			  // 20 steps of 8 up to 160
			  EXPECT_EQ(160, scroll());
			  EXPECT_EQ(1000 + 115 - 20 * 16, bob(20)->x);
			  EXPECT_EQ(1000 + 160 - 20 * 16, bob(22)->x);
			  EXPECT_EQ(1000 + 320 - 20 * 24, bob(1)->x);
			  EXPECT_EQ(1000 + 480 - 20 * 32, bob(26)->x);
			  EXPECT_FALSE(vm()->input()->fastMode());
		  } },
		{ 38,
		  [&]() {
			  for (int b : { 20, 21, 22, 23, 24 })
				  bob(b)->x = 1000;
		  },
		  [&]() {
			  // 290 steps of 1 from 0
			  EXPECT_EQ(290, scroll());
			  EXPECT_EQ(1000 + 560 - 2 * 290, bob(20)->x);
			  EXPECT_EQ(1000 + 30 - 290, bob(21)->x);
			  EXPECT_EQ(1000 + 540 - 3 * 290, bob(22)->x);
			  EXPECT_EQ(1000 - 2 * 290, bob(23)->x);
			  EXPECT_FALSE(vm()->input()->fastMode());
		  } },
		{ 39,
		  [&]() {
			  setScroll(300);
			  bob(21)->x = 200;
			  bob(22)->x = 0;
		  },
		  [&]() {
			  // 60 steps of 5 down to 0; bob 21 stays, being past 135
			  EXPECT_EQ(0, scroll());
			  EXPECT_EQ(200, bob(21)->x);
			  EXPECT_EQ(60 * 5, bob(22)->x);
			  EXPECT_FALSE(vm()->input()->fastMode());
		  } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.move);
		make(smallWorld(), banks);
		c.before();
		logic()->executeSpecialMove(c.move);
		c.after();
		EXPECT_FALSE(vm()->quitRequested());
	}
}

// Move 35 has no handler, nor has any number past the table: a warning and nothing done.
TEST_F(QueenScript, MovesWithoutAHandlerAreWarnedAbout) {
	make(smallWorld());
	for (uint16 move : { 0, 1, 35, 40, 65535 }) {
		::testing::internal::CaptureStderr();
		logic()->executeSpecialMove(move);
		const std::string said = ::testing::internal::GetCapturedStderr();
		EXPECT_NE(std::string::npos, said.find("unhandled / invalid special move : " + std::to_string(move))) << said;
	}
}

TEST_F(QueenScript, SpecialMovesOfTheFullGame) {
	const std::map<std::string, std::string> banks = {
		{ "JOEU_A.BBK", sameFrames(20, 16, 40, 150) }, { "JOEU_B.BBK", sameFrames(9, 16, 40, 170) },
		{ "JOED_A.BBK", sameFrames(20, 16, 40, 150) }, { "JOED_B.BBK", sameFrames(9, 16, 40, 170) },
	};
	struct Case {
		uint16 move;
		int slot, value; // a game state the move sets
	} cases[] = {
		{ 19, 167, 1 }, { 25, 85, 1 }, { 4, 19, 1 }, { 2, 19, 2 }, { 3, 19, 0 },
	};
	for (const Case &c : cases) {
		make(smallWorld(), banks);
		logic()->gameState(c.slot, (int16)(c.value + 5));
		logic()->executeSpecialMove(c.move);
		EXPECT_EQ(c.value, logic()->gameState(c.slot)) << c.move;
	}

	// the costume-D palette for colours 144..159
	make(smallWorld(), banks);
	logic()->executeSpecialMove(5);
	EXPECT_EQ(0x50, vm()->display()->screenPal()[145 * 3]);
	EXPECT_EQ(0x47, sys().palette[151 * 4]);

	// a pan to the right edge of the wide room, 16 pixels a frame
	make(smallWorld(), banks);
	const int updates = sys().updateCount;
	logic()->executeSpecialMove(20);
	EXPECT_EQ(320, vm()->display()->horizontalScroll());
	EXPECT_GE(sys().updateCount - updates, 20);

	// a skipped slow pan stops at once and leaves fast mode off
	make(smallWorld(), banks);
	vm()->input()->cutawayRunning(true);
	vm()->input()->canQuit(true);
	sys().pushKey(27, 27);
	logic()->executeSpecialMove(17);
	EXPECT_LT(vm()->display()->horizontalScroll(), 285);
	EXPECT_FALSE(vm()->input()->fastMode());

	// every fourth puzzle attempt starts the count again
	for (int i = 1; i <= 5; ++i) {
		logic()->executeSpecialMove(33);
		EXPECT_EQ(i % 4, logic()->puzzleAttemptCount()) << i;
	}

	// the end of the game
	logic()->executeSpecialMove(14);
	EXPECT_TRUE(vm()->quitRequested());
}
