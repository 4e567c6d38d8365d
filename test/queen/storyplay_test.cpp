// The story on the real data, played by clicks on what the screen shows: out of the hotel
// room by a rope of sheets, the theatre's back stage, the bellboy's key, Lola's dress, the
// lobby, the chase to the dock and the flight, the crash in the jungle, the lily pad to the
// river bank, the jungle's first paths and the map to Trader Bob.
#include "queen/command.h"
#include "queen/display.h"
#include "queen/graphics.h"
#include "queen/grid.h"
#include "queen/input.h"
#include "queen/logic.h"
#include "queen/queen.h"

#include "script_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace QueenTest;

namespace {

// Panel zones of the verbs.
enum {
	kStoryOpen = 1,
	kStoryMove = 3,
	kStoryGive = 4,
	kStoryLookAt = 5,
	kStoryPickUp = 6,
	kStoryTalkTo = 7,
	kStoryUse = 8,
	kStoryWalkTo = 0 // no verb: a click walks there
};

// A subject of a sentence: a room object, or an inventory item (a negative number).
typedef int Subject;
Subject item(int n) {
	return -n;
}

// What one sentence made happen.
struct Happened {
	std::vector<std::string> said;
	std::vector<std::string> scenes; // cut-scenes played
	std::vector<std::string> talks;  // conversations held
	bool saidOne(const std::string &words) const {
		for (const std::string &s : said)
			if (s.find(words) != std::string::npos)
				return true;
		return false;
	}
	bool played(const std::string &scene) const {
		return std::find(scenes.begin(), scenes.end(), scene) != scenes.end();
	}
};

std::vector<std::string> namesAfter(const std::string &text, const std::string &key) {
	std::vector<std::string> out;
	size_t p = 0;
	while ((p = text.find(key, p)) != std::string::npos) {
		p += key.size();
		out.push_back(text.substr(p, text.find('"', p) - p));
	}
	return out;
}

class QueenStory : public ::testing::Test {
protected:
	void SetUp() override {
		dir = realDataDir();
		if (dir.empty())
			return;
		harness.reset(new EngineHarness(dir, false, &platform));
		// the options of each conversation, chosen by their text as they show
		platform.onIdle = [this]() { answerMenu(); };
	}
	void TearDown() override {
		platform.onIdle = nullptr;
		harness.reset();
	}

	Queen::QueenEngine *vm() { return harness->engine; }
	Queen::Logic *logic() { return vm()->logic(); }

	// The options shown on the panel during a conversation, top to bottom.
	std::vector<std::string> shownOptions() {
		std::vector<std::string> rows;
		for (int r = 0; r < 4; ++r) {
			const std::string t = vm()->display()->lineText((uint16)(156 + 10 * r));
			if (!t.empty())
				rows.push_back(t);
		}
		return rows;
	}
	void answerMenu() {
		if (!answering)
			return;
		if (mapTarget && logic()->currentRoom() == 7) {
			chooseOnTheMap();
			return;
		}
		if (++polls > 2000000) {
			if (polls == 2000001)
				ADD_FAILURE() << "the game waits for something the story does not give";
			vm()->quitGame();
			return;
		}
		const std::vector<std::string> rows = shownOptions();
		if (rows.empty() || rows == lastMenu)
			return;
		lastMenu = rows;
		if (answers.empty()) {
			ADD_FAILURE() << "a conversation asks more than the story answers: " << rows[0];
			platform.pushKey(27, 27);
			return;
		}
		const std::string want = answers.front();
		answers.pop_front();
		for (size_t i = 0; i < rows.size(); ++i) {
			if (rows[i].compare(0, want.size(), want) == 0) {
				platform.pushKey('1' + (int)i, (uint16)('1' + i));
				return;
			}
		}
		ADD_FAILURE() << "no option '" << want << "' among '" << rows[0] << "'...";
		platform.pushKey('1', '1');
	}

	// The map follows the pointer, its view scrolling with it (screen x s shows map x 2s):
	// the pointer over the place, its name shown, then the click.
	void chooseOnTheMap() {
		const Queen::Box &b = vm()->grid()->objectBox((uint16)mapTarget);
		const int x = (b.x1 + b.x2) / 4, y = (b.y1 + MIN<int>(b.y2, 149)) / 2;
		if (vm()->input()->mousePosX() != x || vm()->input()->mousePosY() != y) {
			platform.pushMouse(OSystem::kEventMouseMove, x, y);
			return;
		}
		if (vm()->display()->horizontalScroll() != x || !vm()->display()->lineText(5)[0])
			return;
		mapShown = vm()->display()->lineText(5);
		platform.pushMouse(OSystem::kEventLButtonDown, x, y);
		mapTarget = 0;
	}

	void click(int x, int y) {
		platform.pushMouse(OSystem::kEventMouseMove, x, y);
		platform.pushMouse(OSystem::kEventLButtonDown, x, y);
		vm()->mainLoopStep();
	}
	void clickZone(uint16 zone) {
		const Queen::Box &b = vm()->grid()->zone(Queen::GS_PANEL, zone);
		click((b.x1 + b.x2) / 2, 150 + (b.y1 + b.y2) / 2);
	}
	// A room object where the screen shows it; an item in its inventory slot, the strip
	// scrolled down until it shows.
	void clickSubject(Subject s) {
		if (s > 0) {
			const Queen::Box &b = vm()->grid()->objectBox((uint16)s);
			const int x = (b.x1 + b.x2) / 2 - vm()->display()->horizontalScroll();
			ASSERT_TRUE(x >= 0 && x < 320) << "object " << s << " is off the screen";
			click(x, (b.y1 + b.y2) / 2);
			return;
		}
		for (int tries = 0; tries < 30; ++tries) {
			for (int slot = 0; slot < 4; ++slot)
				if (logic()->findInventoryItem(slot) == (uint16)-s) {
					clickZone((uint16)(11 + slot));
					return;
				}
			clickZone(10);
		}
		FAIL() << "item " << -s << " is not in the inventory";
	}

	// A sentence from the panel, then its answers chosen in the conversations it opens:
	// what was said and played until Joe is free again.
	Happened act(uint16 verbZone, std::initializer_list<Subject> subjects,
	             std::initializer_list<const char *> options = {}) {
		answers.assign(options.begin(), options.end());
		lastMenu.clear();
		polls = 0;
		TraceCapture trace;
		if (verbZone != kStoryWalkTo)
			clickZone(verbZone);
		for (Subject s : subjects)
			clickSubject(s);
		for (int i = 0; i < 8 && (logic()->joeWalk() == Queen::JWM_EXECUTE || logic()->newRoom() != 0); ++i)
			vm()->mainLoopStep();
		vm()->mainLoopStep();
		Happened h;
		h.said = trace.sentences();
		h.scenes = namesAfter(trace.text(), "----- Cutaway::load(\"");
		h.talks = namesAfter(trace.text(), "----- talk(\"");
		EXPECT_TRUE(answers.empty()) << answers.size() << " answers left, the first '" << answers.front() << "'";
		return h;
	}

	// The names of the items Joe carries.
	std::set<std::string> carried() {
		std::set<std::string> out;
		for (uint16 i = 1; i <= logic()->itemDataCount(); ++i)
			if (logic()->itemData(i)->name > 0)
				out.insert(logic()->objectName((uint16)logic()->itemData(i)->name));
		return out;
	}
	bool carries(const char *name) { return carried().count(name) != 0; }

	std::string dir;
	HookedSystem platform;
	std::unique_ptr<EngineHarness> harness;
	std::deque<std::string> answers;
	std::vector<std::string> lastMenu;
	long polls = 0;
	bool answering = false; // from the end of the intro on
	int mapTarget = 0;       // the place to choose when the map shows
	std::string mapShown;    // the name the map showed under the pointer
};

// Objects of the hotel and its theatre (rooms 70 to 73) and of the chase (74).
enum {
	kHotelSheets = 535,
	kCurtainCord = 531,
	kHotelWig = 528,
	kHotelRadiator = 541,
	kHotelChest = 529,
	kStageLadder = 550,
	kCrowbars = 557,
	kBreasts = 556,
	kSheetRope = 561,
	kLolasDoor = 551,
	kLobbyDoor = 559,
	kBackStageDoor = 582,
	kDressingRoomDoor = 566,
	kLola = 571,
	kBellboy = 585,
	kLolasKey = 581,
	kTruck = 584,
	kHay = 591,
	kRicosCar = 588,
	kDuffleBag = 1,
	kSparky = 2,
	kHatch = 6,
	kLilyStem = 7,
	kGiantLilyPad = 9,
	kPiranhas = 10,
	kPropeller = 12,
	kPathToTheBridge = 21,
	kPathToTheVine = 22,
	kPathFromTheBridge = 27,
	kSupportRope = 28,
	kPathBackToTheBank = 34,
	kVine = 35,
	kPathToTheGorilla = 36,
	kGorilla = 37,
	kPinnacle = 39,
	kMapTraderBob = 47
};
enum {
	kItemWig = 49,
	kItemTowel = 50,
	kItemOtherSheet = 51,
	kItemSheet = 52,
	kItemSheetRope = 53,
	kItemCrowbar = 54,
	kItemDress = 56,
	kItemKey = 57,
	kItemOil = 60,
	kItemKnife = 3,
	kItemBeefJerky = 5,
	kItemPropeller = 6,
	kItemVine = 8
};

} // End of anonymous namespace

TEST_F(QueenStory, FromTheHotelRoomThroughTheJungleToTraderBob) {
	if (dir.empty())
		GTEST_SKIP() << "queen.1c not found (PELLMAR_GAMES or ~/.cache/pellmar-games/queen)";
	logic()->start();
	vm()->mainLoopStep(); // the intro, into the hotel room
	for (int i = 0; i < 3; ++i)
		vm()->mainLoopStep();
	ASSERT_EQ(70, logic()->currentRoom());
	EXPECT_EQ((std::set<std::string>{ "bat", "journal" }), carried());
	answering = true;

	// The hotel room: the door is locked, the window sealed; a rope of the bed's sheets.
	Happened h = act(kStoryPickUp, { kHotelSheets });
	EXPECT_TRUE(carries("sheet"));
	h = act(kStoryPickUp, { kHotelSheets });
	EXPECT_TRUE(carries("other sheet"));
	h = act(kStoryUse, { item(kItemSheet), item(kItemOtherSheet) });
	EXPECT_TRUE(h.played("c70h.CUT"));
	EXPECT_TRUE(carries("sheet rope"));
	EXPECT_FALSE(carries("sheet"));
	h = act(kStoryUse, { item(kItemSheetRope), kHotelRadiator });
	EXPECT_TRUE(h.saidOne("There, that should do the trick.")) << h.said.size();
	EXPECT_FALSE(carries("sheet rope"));
	// down the rope into the theatre's back stage
	h = act(kStoryUse, { kHotelRadiator });
	EXPECT_TRUE(h.played("c70b.CUT"));
	ASSERT_EQ(71, logic()->currentRoom());

	// A crowbar from the box the ladder reaches; Lola's room is locked.
	h = act(kStoryPickUp, { kCrowbars });
	EXPECT_TRUE(h.saidOne("I can't quite reach it...")) << "the box is too high without the ladder";
	h = act(kStoryMove, { kStageLadder });
	EXPECT_TRUE(h.played("c71a.CUT"));
	h = act(kStoryPickUp, { kCrowbars });
	EXPECT_TRUE(carries("crowbar"));
	h = act(kStoryOpen, { kLolasDoor });
	EXPECT_TRUE(h.saidOne("It's locked"));

	// The lobby: the bellboy keeps Lola's key for her friends.
	h = act(kStoryWalkTo, { kLobbyDoor });
	ASSERT_EQ(73, logic()->currentRoom());
	h = act(kStoryPickUp, { kLolasKey });
	EXPECT_TRUE(h.played("c73d.CUT"));
	EXPECT_TRUE(h.saidOne("Hey, that key belongs to Miss Lola!"));
	EXPECT_FALSE(carries("key"));
	h = act(kStoryTalkTo, { kBellboy },
	        { "About that key on", "I need to borrow", "About that key again", "I'm Lola's friend" });
	EXPECT_EQ(std::vector<std::string>{ "laris.DOG" }, h.talks);
	EXPECT_TRUE(h.saidOne("Sorry pal, but that key belongs to Miss Lola."));
	h = act(kStoryPickUp, { kLolasKey });
	EXPECT_TRUE(carries("key"));

	// Lola lets Joe in and will help him, once she has a towel.
	h = act(kStoryWalkTo, { kBackStageDoor });
	ASSERT_EQ(71, logic()->currentRoom());
	h = act(kStoryUse, { item(kItemKey), kLolasDoor });
	EXPECT_TRUE(h.saidOne("It fits"));
	h = act(kStoryWalkTo, { kLolasDoor },
	        { "It's been a while.", "How are things?", "This is serious.", "Anderson's goons have me trapped" });
	EXPECT_EQ(72, logic()->currentRoom());
	EXPECT_TRUE(h.played("c72c.CUT"));
	EXPECT_EQ(std::vector<std::string>{ "lola1.dog" }, h.talks);
	EXPECT_TRUE(h.saidOne("Thanks Lola, you're the best."));

	// The towel: up the rope, the chest forced open with the crowbar.
	h = act(kStoryWalkTo, { kDressingRoomDoor });
	ASSERT_EQ(71, logic()->currentRoom());
	h = act(kStoryUse, { kSheetRope });
	EXPECT_TRUE(h.played("c71c.CUT"));
	ASSERT_EQ(70, logic()->currentRoom());
	h = act(kStoryUse, { item(kItemCrowbar), kHotelChest });
	EXPECT_TRUE(h.played("c70a.CUT"));
	h = act(kStoryLookAt, { kHotelChest });
	EXPECT_TRUE(h.saidOne("Well what do you know, I just found a towel!"));
	EXPECT_TRUE(carries("towel"));
	// and the wig behind the curtain
	h = act(kStoryUse, { kCurtainCord });
	h = act(kStoryPickUp, { kHotelWig });
	EXPECT_TRUE(carries("wig"));
	h = act(kStoryUse, { kHotelRadiator });
	ASSERT_EQ(71, logic()->currentRoom());

	// Lola's dress for the towel, and what goes with it.
	h = act(kStoryWalkTo, { kLolasDoor });
	ASSERT_EQ(72, logic()->currentRoom());
	h = act(kStoryGive, { item(kItemTowel), kLola });
	EXPECT_TRUE(h.played("c72b.CUT"));
	EXPECT_TRUE(h.saidOne("Here's your towel Lola."));
	EXPECT_EQ(71, logic()->currentRoom());
	EXPECT_TRUE(carries("dress"));
	EXPECT_FALSE(carries("towel"));
	h = act(kStoryUse, { item(kItemDress) });
	EXPECT_TRUE(h.saidOne("I need some more feminine stuff to compliment the dress")) << "only the wig so far";
	h = act(kStoryPickUp, { kBreasts });
	h = act(kStoryUse, { item(kItemDress) });
	EXPECT_TRUE(h.played("cdres.CUT"));
	EXPECT_EQ(2, logic()->gameState(19)) << "Joe in the dress";
	EXPECT_TRUE(carries("clothes"));
	EXPECT_FALSE(carries("wig"));

	// Through the lobby in disguise (the laboratory scene plays meanwhile) and off in the
	// truck, Rico after it.
	::testing::internal::CaptureStderr();
	h = act(kStoryWalkTo, { kLobbyDoor });
	const std::string err = ::testing::internal::GetCapturedStderr();
	ASSERT_EQ(73, logic()->currentRoom());
	EXPECT_TRUE(h.played("c39a.CUT"));
	EXPECT_TRUE(h.saidOne("I want you to witness the testing of my dino ray."));
	EXPECT_EQ("", err) << "the laboratory scene plays as its data say";
	h = act(kStoryWalkTo, { kTruck });
	EXPECT_TRUE(h.played("c73e.CUT"));
	ASSERT_EQ(74, logic()->currentRoom());

	// The oil under the hay stops Rico's car; at the dock Anderson has the last word, then
	// the flight.
	h = act(kStoryPickUp, { kHay });
	EXPECT_TRUE(h.saidOne("Wait a minute..."));
	EXPECT_TRUE(carries("hay"));
	h = act(kStoryPickUp, { kHay });
	EXPECT_TRUE(carries("oil"));
	h = act(kStoryUse, { item(kItemOil), kRicosCar },
	        { "At least I don't look like", "I've heard that you're", "Oh yeah, you ain't seen nothing" });
	EXPECT_TRUE(h.played("c74a.CUT"));
	EXPECT_TRUE(h.played("c75b.CUT"));
	EXPECT_EQ(std::vector<std::string>{ "and1.dog" }, h.talks);
	// the plane down in the jungle: Joe in his own clothes, the hotel's things gone
	ASSERT_EQ(1, logic()->currentRoom());
	EXPECT_EQ(0, logic()->gameState(19));
	EXPECT_EQ((std::set<std::string>{ "bat", "journal" }), carried());

	// The crash site: a knife and a lighter in the duffle bag, beef jerky from Sparky.
	h = act(kStoryOpen, { kDuffleBag });
	h = act(kStoryLookAt, { kDuffleBag });
	EXPECT_TRUE(h.saidOne("I just found a knife and a lighter!"));
	EXPECT_TRUE(carries("knife"));
	EXPECT_TRUE(carries("lighter"));
	h = act(kStoryTalkTo, { kSparky }, { "What supplies", "I'm starved", "What? A mechanic?", "Hang in there." });
	EXPECT_EQ(std::vector<std::string>{ "sparky1.DOG" }, h.talks);
	EXPECT_TRUE(carries("beef jerky"));
	h = act(kStoryOpen, { kHatch });
	h = act(kStoryWalkTo, { kHatch });
	ASSERT_EQ(2, logic()->currentRoom());

	// Outside on the water: the piranhas fed, the lily pad cut loose, the propeller for a
	// paddle, and all three row to the bank.
	h = act(kStoryPickUp, { kPropeller });
	EXPECT_TRUE(h.saidOne("There's no way I'm gonna put my arm in the water"));
	h = act(kStoryGive, { item(kItemBeefJerky), kPiranhas });
	EXPECT_TRUE(h.played("c2b.CUT"));
	EXPECT_TRUE(carries("rest of beef jerky"));
	h = act(kStoryUse, { item(kItemKnife), kLilyStem });
	EXPECT_TRUE(h.saidOne("That should do the trick"));
	h = act(kStoryPickUp, { kPropeller });
	EXPECT_TRUE(carries("propeller"));
	h = act(kStoryUse, { item(kItemPropeller), kGiantLilyPad });
	EXPECT_TRUE(h.played("c2a.CUT"));
	EXPECT_TRUE(h.saidOne("I'm going to row this lily pad to the bank."));
	EXPECT_TRUE(h.saidOne("Could you see if they have any Commander Rocket comics?")) << "Sparky's favour";
	ASSERT_EQ(3, logic()->currentRoom());
	EXPECT_FALSE(carries("propeller"));

	// The jungle: a parrot's message on the first path, a vine cut from a tree.
	h = act(kStoryWalkTo, { kPathToTheVine });
	ASSERT_EQ(5, logic()->currentRoom());
	EXPECT_TRUE(h.played("c5c.CUT"));
	EXPECT_TRUE(h.saidOne("Princess Azura is in trouble!"));
	h = act(kStoryUse, { item(kItemKnife), kVine });
	EXPECT_TRUE(h.played("c5a.CUT"));
	EXPECT_TRUE(carries("vine"));
	// the broken bridge mended with it
	h = act(kStoryWalkTo, { kPathBackToTheBank });
	ASSERT_EQ(3, logic()->currentRoom());
	h = act(kStoryWalkTo, { kPathToTheBridge });
	ASSERT_EQ(4, logic()->currentRoom());
	EXPECT_TRUE(h.played("c4b.CUT"));
	h = act(kStoryUse, { item(kItemVine), kSupportRope });
	EXPECT_TRUE(h.played("c4a.CUT"));
	EXPECT_FALSE(carries("vine"));

	// The gorilla on the way to the pinnacle goes once Joe tells him where he is.
	h = act(kStoryWalkTo, { kPathFromTheBridge });
	h = act(kStoryWalkTo, { kPathToTheVine });
	h = act(kStoryWalkTo, { kPathToTheGorilla });
	ASSERT_EQ(6, logic()->currentRoom());
	h = act(kStoryWalkTo, { kPinnacle });
	EXPECT_TRUE(h.played("c6c.CUT"));
	EXPECT_TRUE(h.saidOne("I don't think the gorilla is gonna let me through"));
	EXPECT_EQ(6, logic()->currentRoom());
	h = act(kStoryTalkTo, { kGorilla },
	        { "Sorry pal, but I don't speak", "Say, you're a gorilla", "I thought gorillas came from Africa",
	          "This is South America" });
	EXPECT_EQ(std::vector<std::string>{ "ape.DOG" }, h.talks);
	EXPECT_TRUE(h.played("c6a.CUT"));
	EXPECT_TRUE(h.saidOne("A phantom primate."));
	EXPECT_GT(0, logic()->objectData(kGorilla)->name) << "the gorilla is gone";

	// From the pinnacle the map: Trader Bob's place.
	mapTarget = kMapTraderBob;
	h = act(kStoryWalkTo, { kPinnacle });
	EXPECT_TRUE(h.played("c3a.cut"));
	EXPECT_EQ(" Trader Bob", mapShown);
	EXPECT_EQ(20, logic()->currentRoom());
	EXPECT_FALSE(vm()->quitRequested());
}
