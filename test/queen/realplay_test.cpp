// Playing the real game headless: walking, a command from the panel, a conversation, a cut-scene.
#include "queen/bankman.h"
#include "queen/command.h"
#include "queen/display.h"
#include "queen/graphics.h"
#include "queen/grid.h"
#include "queen/input.h"
#include "queen/logic.h"
#include "queen/queen.h"
#include "queen/sceneanim.h"
#include "queen/sound.h"
#include "queen/walk.h"

#include "script_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

using namespace QueenTest;

namespace {

#define REQUIRE_REAL_DATA(dir)                                                                       \
	const std::string dir = realDataDir();                                                           \
	if (dir.empty())                                                                                 \
	GTEST_SKIP() << "queen.1c not found (PELLMAR_GAMES or ~/.cache/pellmar-games/queen)"

// Objects of room 70, the hotel room where the game starts.
enum {
	kChest = 529,
	kRadiator = 541,
	kAnderson = 548
};

class QueenRealPlay : public ::testing::Test {
protected:
	// From the start of the game through the intro into room 70.
	void startGame(const std::string &dir) {
		harness.reset(new EngineHarness(dir));
		logic()->start();
		vm()->mainLoopStep();
		ASSERT_EQ(70, logic()->currentRoom());
		for (int i = 0; i < 3; ++i)
			vm()->mainLoopStep();
	}
	Queen::QueenEngine *vm() { return harness->engine; }
	Queen::Logic *logic() { return vm()->logic(); }
	Queen::BobSlot *joe() { return vm()->graphics()->bob(0); }
	TestSupport::RecordingSystem &sys() { return harness->system; }

	// A left click at a screen point, handled by the next frame.
	void click(int x, int y) {
		sys().pushMouse(OSystem::kEventMouseMove, x, y);
		sys().pushMouse(OSystem::kEventLButtonDown, x, y);
		vm()->mainLoopStep();
	}
	void clickVerb(uint16 zone) {
		const Queen::Box &b = vm()->grid()->zone(Queen::GS_PANEL, zone);
		click((b.x1 + b.x2) / 2, 150 + (b.y1 + b.y2) / 2);
	}
	void clickObject(uint16 obj) {
		const Queen::Box &b = vm()->grid()->objectBox(obj);
		click((b.x1 + b.x2) / 2 - vm()->display()->horizontalScroll(), (b.y1 + b.y2) / 2);
	}
	// "Look at" (panel zone 5) on an object, run to its end; the sentences said.
	std::vector<std::string> lookAt(uint16 obj, std::string *text = nullptr) {
		clickVerb(5);
		EXPECT_STREQ(logic()->verbName(Queen::VERB_LOOK_AT), vm()->command()->sentence().text());
		TraceCapture trace;
		clickObject(obj);
		EXPECT_EQ(Queen::JWM_EXECUTE, logic()->joeWalk());
		vm()->mainLoopStep(); // executes the sentence
		if (text)
			*text = trace.text();
		return trace.sentences();
	}

	std::unique_ptr<EngineHarness> harness;
};

} // End of anonymous namespace

TEST_F(QueenRealPlay, JoeWalksToAPointOfTheFirstRoom) {
	REQUIRE_REAL_DATA(dir);
	startGame(dir);
	// the final position of the intro's last scene
	EXPECT_EQ(78, joe()->x);
	EXPECT_EQ(125, joe()->y);

	// a point in another area of the room, next to Joe's
	Queen::Grid *grid = vm()->grid();
	const uint16 from = grid->findAreaForPos(Queen::GS_ROOM, (uint16)joe()->x, (uint16)joe()->y);
	ASSERT_NE(0, from);
	const uint16 count = grid->areaMax(70);
	const uint16 mask = (uint16)ABS(grid->area(70, from)->mapNeighbours);
	uint16 to = 0;
	for (uint16 i = 1; i <= count && !to; ++i)
		if ((mask & (1 << (count - i))) && grid->area(70, i)->mapNeighbours >= 0)
			to = i;
	ASSERT_NE(0, to) << "area " << from << " of room 70 has no plain neighbour";
	const Queen::Box &b = grid->area(70, to)->box;
	const int16 x = (int16)((b.x1 + b.x2) / 2), y = (int16)((b.y1 + b.y2) / 2);

	const uint32 t0 = sys().millis;
	EXPECT_EQ(0, vm()->walk()->moveJoe(0, x, y, false));
	EXPECT_EQ(x, joe()->x);
	EXPECT_EQ(y, joe()->y);
	EXPECT_FALSE(joe()->moving);
	EXPECT_GT(sys().millis - t0, 100u); // he walked, frame by frame
	EXPECT_EQ(grid->area(70, to)->calcScale(y), logic()->joeScale());
}

TEST_F(QueenRealPlay, LookAtFromThePanelSaysTheDescription) {
	REQUIRE_REAL_DATA(dir);
	startGame(dir);
	// no command answers "look at radiator": Joe says its description
	const Queen::ObjectData *radiator = logic()->objectData(kRadiator);
	ASSERT_STREQ("radiator", logic()->objectName((uint16)radiator->name));
	std::vector<std::string> said = lookAt(kRadiator);
	ASSERT_EQ(1u, said.size());
	EXPECT_EQ(logic()->objectTextualDescription(radiator->description), said[0]);
	// he walked to the radiator's walk position first
	EXPECT_EQ(radiator->x, joe()->x);
	EXPECT_EQ(radiator->y, joe()->y);

	// "look at chest" matches commands of the tables whose conditions all fail with no
	// answer of their own: Joe falls back to the chest's description
	const Queen::Command *cmd = vm()->command();
	int matching = 0;
	for (uint16 i = 1; i <= cmd->numCmdList(); ++i)
		if (cmd->cmdList(i).verb == Queen::VERB_LOOK_AT && cmd->cmdList(i).nounObj1 == kChest &&
		    cmd->cmdList(i).nounObj2 == 0)
			++matching;
	ASSERT_EQ(3, matching);
	std::string text;
	said = lookAt(kChest, &text);
	char line[80];
	snprintf(line, sizeof(line), "Command::executeCurrentAction() - comMax=%d subj1=%X subj2=0", matching, kChest);
	EXPECT_NE(std::string::npos, text.find(line)) << text;
	EXPECT_NE(std::string::npos, text.find("Command::setConditions() - GS[47] == 0 (should be 1)")) << text;
	ASSERT_EQ(1u, said.size());
	EXPECT_EQ(logic()->objectTextualDescription(logic()->objectData(kChest)->description), said[0]);
}

TEST_F(QueenRealPlay, ConversationStartsFromItsDialogueFile) {
	REQUIRE_REAL_DATA(dir);
	harness.reset(new EngineHarness(dir));
	logic()->start();
	logic()->gameState(117, 1); // past the intro
	logic()->entryObj((int16)(logic()->roomData(1) + 1));
	logic()->newRoom(1);
	vm()->mainLoopStep();
	ASSERT_EQ(1, logic()->currentRoom());
	// Sparky (object 2 of room 1) talks through "sparky1.dog"; Escape ends the talk early.
	// The data marks the persons one can talk to with bit 9 of the state word.
	EXPECT_NE(0, logic()->objectData(logic()->roomData(1) + 2)->state & 0x200);
	char next[20] = "x";
	vm()->input()->canQuit(true); // as after the intro's scenes
	sys().pushKey(27, 27);
	TraceCapture trace;
	logic()->startDialogue("sparky1.dog", 2, next);
	EXPECT_TRUE(trace.has("----- talk(\"sparky1.dog\") -----")) << trace.text();
	const std::vector<std::string> said = trace.sentences();
	// Joe's opening line and Sparky's first line come from the file, then the answer to a
	// talk cut short
	ASSERT_EQ(3u, said.size()) << trace.text();
	EXPECT_EQ("How are things, Sparky?*03", said[0]);
	EXPECT_EQ("Could be better Joe.*00The plane is pretty badly damaged.", said[1]);
	EXPECT_TRUE(trace.has("person 'SPARKY' and voice files with prefix '51   1P'")) << trace.text();
	EXPECT_EQ(logic()->joeResponse(15), said.back());
	EXPECT_STREQ("", next);
	EXPECT_FALSE(vm()->input()->talkQuit());
	EXPECT_FALSE(vm()->display()->fullscreen());
}

TEST_F(QueenRealPlay, SkippedCutSceneStillLeavesItsFinalState) {
	REQUIRE_REAL_DATA(dir);
	startGame(dir);
	// play the intro's last scene again, skipped at once: Anderson is brought back first
	Queen::ObjectData *anderson = logic()->objectData(kAnderson);
	anderson->name = (int16)ABS(anderson->name);
	joe()->curPos(150, 130);
	logic()->currentRoom(73);
	logic()->entryObj(584);
	logic()->displayRoom(73, 1, 100, 2, true);
	char next[20] = "x";
	sys().pushKey(27, 27);
	logic()->playCutaway("c70d.cut", next);
	EXPECT_STREQ("", next);
	EXPECT_EQ(70, logic()->currentRoom());
	EXPECT_EQ(0, logic()->newRoom());
	EXPECT_GT(0, anderson->name); // its game-state records ran
	EXPECT_EQ(78, joe()->x);
	EXPECT_EQ(125, joe()->y);
	EXPECT_FALSE(vm()->input()->cutawayRunning());
}

namespace {

// The real game in room 1 with Sparky, on a platform that lets the test answer each set of
// options the panel shows.
class QueenRealTalk : public ::testing::Test {
protected:
	// Into the room, past the intro: skipped by setting its state, or played.
	void startInRoom(const std::string &dir, uint16 room, bool playIntro = false) {
		harness.reset(new EngineHarness(dir, false, &platform));
		logic()->start();
		if (playIntro) {
			vm()->mainLoopStep();
			ASSERT_EQ(70, logic()->currentRoom());
		} else {
			logic()->gameState(117, 1);
		}
		logic()->entryObj((int16)(logic()->roomData(room) + 1));
		logic()->newRoom(room);
		vm()->mainLoopStep();
		ASSERT_EQ(room, logic()->currentRoom());
		vm()->input()->canQuit(true);
	}
	void TearDown() override {
		platform.onIdle = nullptr;
		harness.reset();
	}
	Queen::QueenEngine *vm() { return harness->engine; }
	Queen::Logic *logic() { return vm()->logic(); }

	// Talks to Sparky; each new set of options shown is kept (rows 1 to 4), with the
	// conversation memories of that moment, and answered with the next key (then Escape).
	std::vector<std::vector<std::string>> talk(const std::string &keys) {
		std::vector<std::vector<std::string>> menus;
		memories.clear();
		int idle = 0;
		platform.onIdle = [&]() {
			if (++idle > 50000) {
				ADD_FAILURE() << "the conversation never ended";
				vm()->quitGame();
				return;
			}
			std::vector<std::string> rows;
			for (int r = 0; r < 4; ++r) {
				const std::string t = vm()->display()->lineText((uint16)(156 + 10 * r));
				if (!t.empty())
					rows.push_back(t);
			}
			if (rows.empty() || (!menus.empty() && menus.back() == rows))
				return;
			menus.push_back(rows);
			std::vector<Queen::TalkSelected> memory;
			for (int i = 0; i < Queen::TALK_SELECTED_COUNT; ++i)
				memory.push_back(*logic()->talkSelected((uint16)i));
			memories.push_back(memory);
			const char k = menus.size() <= keys.size() ? keys[menus.size() - 1] : 27;
			platform.pushKey(k, (uint16)k);
		};
		char next[20] = "x";
		logic()->startDialogue("sparky1.dog", 2, next);
		platform.onIdle = nullptr;
		EXPECT_STREQ("", next);
		return menus;
	}

	HookedSystem platform;
	std::unique_ptr<EngineHarness> harness;
	std::vector<std::vector<Queen::TalkSelected>> memories;
};

bool contains(const std::vector<std::string> &v, const std::string &s) {
	return std::find(v.begin(), v.end(), s) != v.end();
}

} // End of anonymous namespace

TEST_F(QueenRealTalk, ConversationGoesOnPastItsFirstChoice) {
	REQUIRE_REAL_DATA(dir);
	startInRoom(dir, 1);
	Queen::TalkSelected before[Queen::TALK_SELECTED_COUNT];
	for (int i = 0; i < Queen::TALK_SELECTED_COUNT; ++i)
		before[i] = *logic()->talkSelected((uint16)i);

	// the first option; then the second of the three left, "What supplies do we have?";
	// Escape on the options its answer opens
	TraceCapture trace;
	const std::vector<std::vector<std::string>> menus = talk("12");
	const std::vector<std::string> said = trace.sentences();
	ASSERT_EQ(3u, menus.size()) << trace.text();
	const std::vector<std::string> opening = { "How long will it take you to fix her?", "Can you stop the water leak?",
		                                       "What supplies do we have?", "Hang in there." };
	EXPECT_EQ(opening, menus[0]);
	// the option taken is used up, the others keep their order
	const std::vector<std::string> left(opening.begin() + 1, opening.end());
	EXPECT_EQ(left, menus[1]);
	// a new level of the tree
	EXPECT_TRUE(contains(menus[2], "I'm starved. I'd love some beef jerky.")) << menus[2][0];
	EXPECT_FALSE(contains(menus[2], "Can you stop the water leak?"));

	// Joe says each option taken and Sparky answers it, from their voice files
	auto at = [&](const std::string &s) { return std::find(said.begin(), said.end(), s) - said.begin(); };
	const long fix = at("How long will it take you to fix her?*02");
	const long supplies = at("What supplies do we have?*04*02");
	ASSERT_LT(fix, (long)said.size()) << trace.text();
	ASSERT_LT(supplies, (long)said.size()) << trace.text();
	EXPECT_LT(fix, supplies);
	EXPECT_EQ(0u, said[fix + 1].find("Fix her?")) << said[fix + 1];
	EXPECT_EQ(0u, said[supplies + 1].find("Just about everything's been water damaged")) << said[supplies + 1];
	EXPECT_TRUE(trace.has("person 'JOE' and voice files with prefix '51   6J'")) << trace.text();
	EXPECT_TRUE(trace.has("person 'SPARKY' and voice files with prefix '51   6P'")) << trace.text();
	// Escape: Joe's answer to a talk cut short
	EXPECT_EQ(logic()->joeResponse(15), said.back());
	EXPECT_FALSE(vm()->input()->talkQuit());

	// The conversation's memory: the used-up first option stays so; the third, used up
	// when taken, gets its old value back from Escape; Sparky is not marked as talked to.
	int changed = -1;
	for (int i = 0; i < Queen::TALK_SELECTED_COUNT; ++i) {
		const Queen::TalkSelected &t = *logic()->talkSelected((uint16)i);
		if (memcmp(t.values, before[i].values, sizeof(t.values)) != 0 || t.hasTalkedTo != before[i].hasTalkedTo) {
			EXPECT_EQ(-1, changed) << "a second record changed: " << i;
			changed = i;
		}
	}
	ASSERT_NE(-1, changed);
	const Queen::TalkSelected &memory = *logic()->talkSelected((uint16)changed);
	EXPECT_EQ(-1, memories[1][changed].values[0]);
	EXPECT_EQ(-1, memories[2][changed].values[2]);
	EXPECT_EQ(-1, memory.values[0]);
	EXPECT_EQ(0, memory.values[2]);
	EXPECT_FALSE(memory.hasTalkedTo);

	// Talking again starts from the options left.
	TraceCapture again;
	const std::vector<std::vector<std::string>> second = talk("");
	ASSERT_EQ(1u, second.size()) << again.text();
	EXPECT_EQ(left, second[0]);
}

// The bellboy of the hotel lobby (room 73), spoken to from the panel: through the whole
// conversation he stays drawn as a whole figure, and his picture changes as he talks.
TEST_F(QueenRealTalk, ThePersonSpokenToStaysDrawnAndTalks) {
	REQUIRE_REAL_DATA(dir);
	startInRoom(dir, 73, true); // the lobby as the intro leaves it
	const uint16 bellboy = (uint16)(logic()->roomData(73) + 5);
	ASSERT_STREQ("bellboy", logic()->objectName((uint16)ABS(logic()->objectData(bellboy)->name)));
	const uint16 bobNum = logic()->findBob(bellboy);
	ASSERT_NE(0, bobNum);
	const Queen::BobSlot *bob = vm()->graphics()->bob(bobNum);
	ASSERT_TRUE(bob->active);
	const int standingHeight = vm()->bankMan()->frameSlot(bob->frameNum).height;
	ASSERT_GT(standingHeight, 40);

	auto click = [&](int x, int y) {
		platform.pushMouse(OSystem::kEventMouseMove, x, y);
		platform.pushMouse(OSystem::kEventLButtonDown, x, y);
		vm()->mainLoopStep();
	};
	const Queen::Box &talkTo = vm()->grid()->zone(Queen::GS_PANEL, 7);
	click((talkTo.x1 + talkTo.x2) / 2, 150 + (talkTo.y1 + talkTo.y2) / 2);
	ASSERT_STREQ(logic()->verbName(Queen::VERB_TALK_TO), vm()->command()->sentence().text());

	int frames = 0, menus = 0, tooSmall = 0, hidden = 0;
	std::set<uint32> pictures;
	std::string lastMenu;
	platform.onIdle = [&]() {
		if (++frames > 20000) {
			ADD_FAILURE() << "the conversation never ended";
			vm()->quitGame();
			return;
		}
		const Queen::BobFrame &f = vm()->bankMan()->frameSlot(bob->frameNum);
		if (!bob->active)
			++hidden;
		else if (f.data == nullptr || f.height * 4 < standingHeight * 3)
			++tooSmall;
		else
			{
			uint32 h = 2166136261u ^ f.height;
			for (uint32 i = 0; i < (uint32)f.width * f.height; ++i)
				h = (h ^ f.data[i]) * 16777619u;
			pictures.insert(h);
		}
		// two choices of Joe's, then Escape
		const std::string menu = vm()->display()->lineText(156);
		if (!menu.empty() && menu != lastMenu) {
			lastMenu = menu;
			++menus;
			const char k = menus <= 2 ? '1' : 27;
			platform.pushKey(k, (uint16)k);
		}
	};
	TraceCapture trace;
	const Queen::Box &b = vm()->grid()->objectBox(bellboy);
	click((b.x1 + b.x2) / 2 - vm()->display()->horizontalScroll(), (b.y1 + b.y2) / 2);
	vm()->mainLoopStep(); // walks to him and talks
	platform.onIdle = nullptr;
	ASSERT_TRUE(trace.has("----- talk(\"laris.DOG\") -----")) << trace.text();
	EXPECT_GE(menus, 3) << trace.text();
	EXPECT_EQ(0, hidden);
	EXPECT_EQ(0, tooSmall) << "frames of " << frames << " showed the bellboy cut to less than a figure";
	EXPECT_GE(pictures.size(), 3u) << "his picture hardly changed while he spoke";
}

// The map of room 7: the view and two bobs follow the pointer, the place under it is named,
// and a click on a place with an exit takes Joe to that exit's room.
TEST_F(QueenRealTalk, TheMapTakesJoeWhereTheClickIs) {
	REQUIRE_REAL_DATA(dir);
	harness.reset(new EngineHarness(dir, false, &platform));
	logic()->start();
	logic()->gameState(117, 1);
	int chosen = 0, idle = 0, expectedRoom = 0, looping = 0;
	bool named = false, clicked = false;
	platform.onIdle = [&]() {
		if (logic()->currentRoom() != 7 || ++idle > 100000)
			return;
		if (chosen == 0) {
			for (int obj = logic()->roomData(7) + 1; obj <= logic()->roomData(8); ++obj) {
				const Queen::ObjectData *od = logic()->objectData(obj);
				if (od->name > 0 && od->entryObj > 0) {
					chosen = obj;
					expectedRoom = logic()->objectData(od->entryObj)->room;
					break;
				}
			}
			if (chosen == 0)
				return;
		}
		// the view scrolls with the pointer: screen x s shows room x 2s
		const Queen::Box &b = vm()->grid()->objectBox((uint16)chosen);
		const int x = (b.x1 + b.x2) / 4, y = (b.y1 + b.y2) / 2;
		if (clicked)
			return;
		if (vm()->input()->mousePosX() != x || vm()->input()->mousePosY() != y) {
			platform.pushMouse(OSystem::kEventMouseMove, x, y);
			return;
		}
		// the map's own loop runs once the view follows the pointer
		if (vm()->display()->horizontalScroll() != x)
			return;
		named = vm()->display()->lineText(5)[0] != 0;
		if (named || ++looping > 200) {
			platform.pushMouse(OSystem::kEventLButtonDown, x, y);
			clicked = true;
		}
	};
	logic()->entryObj(0);
	logic()->newRoom(7);
	vm()->mainLoopStep();
	platform.onIdle = nullptr;
	ASSERT_NE(0, chosen) << "no place with an exit on the map";
	EXPECT_TRUE(named) << "the place under the pointer is named";
	EXPECT_EQ(expectedRoom, logic()->newRoom());
	EXPECT_FALSE(vm()->graphics()->bob(6)->active);
	EXPECT_FALSE(vm()->graphics()->bob(7)->active);
	EXPECT_EQ(0, vm()->graphics()->cameraBob());
}

// Move 31 runs frames until the looping scene of room 74 reaches its step 60.
TEST_F(QueenRealTalk, SpecialMoveWaitsForTheLoopingSceneStep60) {
	REQUIRE_REAL_DATA(dir);
	startInRoom(dir, 74);
	logic()->executeSpecialMove(7);
	ASSERT_EQ(1, vm()->sceneAnimation()->state());
	int idle = 0;
	platform.onIdle = [&]() {
		if (++idle > 200000)
			vm()->quitGame();
	};
	logic()->executeSpecialMove(31);
	platform.onIdle = nullptr;
	EXPECT_FALSE(vm()->quitRequested()) << "the scene never reached step 60";
	EXPECT_EQ(60, vm()->sceneAnimation()->index());
}

// The laboratory scene that plays when Joe first walks to the ship's door (room 71): its
// last record names Frank of the cut-scene room 39 while the scene is in room 105, to start
// the music; Frank does not act there, and the scene goes back to Joe's room.
TEST_F(QueenRealTalk, LaboratorySceneEndsWithItsMusic) {
	REQUIRE_REAL_DATA(dir);
	startInRoom(dir, 71);
	const uint16 frank = 274;
	ASSERT_STREQ("Frank", logic()->objectName((uint16)ABS(logic()->objectData(frank)->name)));
	ASSERT_EQ(39, logic()->objectData(frank)->room);
	::testing::internal::CaptureStderr();
	TraceCapture trace;
	char next[20] = "x";
	logic()->playCutaway("c39a.CUT", next);
	const std::string err = ::testing::internal::GetCapturedStderr();
	trace.text();
	EXPECT_EQ(std::string::npos, err.find("WARNING")) << err;
	EXPECT_TRUE(trace.has("Changing from room 39 to room 105")) << trace.text();
	EXPECT_STREQ("", next);
	EXPECT_EQ(71, logic()->currentRoom());
	EXPECT_EQ(1, vm()->sound()->lastOverride());
	EXPECT_FALSE(vm()->input()->cutawayRunning());
}
