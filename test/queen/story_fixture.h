// The story on the real data, played by clicks on what the screen shows: sentences from the
// panel, conversations answered by the option text shown, places picked on the map, and the
// story in stretches, each going on from a save that the one before it made in the same run.
#ifndef TEST_QUEEN_STORY_FIXTURE_H
#define TEST_QUEEN_STORY_FIXTURE_H

#include "queen/command.h"
#include "queen/display.h"
#include "queen/graphics.h"
#include "queen/grid.h"
#include "queen/input.h"
#include "queen/logic.h"
#include "queen/queen.h"

#include "script_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace QueenTest {

// Panel zones of the verbs.
enum StoryVerb {
	kStoryOpen = 1,
	kStoryClose = 2,
	kStoryMove = 3,
	kStoryGive = 4,
	kStoryLookAt = 5,
	kStoryPickUp = 6,
	kStoryTalkTo = 7,
	kStoryUse = 8,
	kStoryWalkTo = 0 // no verb: a click walks there
};

// A subject of a sentence: a room object, or an inventory item (a negative number).
typedef int StorySubject;
inline StorySubject item(int n) {
	return -n;
}

// What one sentence made happen.
struct Happened {
	std::vector<std::string> said;
	std::vector<std::string> scenes;  // cut-scenes played
	std::vector<std::string> talks;   // conversations held
	std::vector<std::string> credits; // credits started
	bool completed = false;           // the game's end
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

inline std::vector<std::string> namesAfter(const std::string &text, const std::string &key, char end = '"') {
	std::vector<std::string> out;
	size_t p = 0;
	while ((p = text.find(key, p)) != std::string::npos) {
		p += key.size();
		out.push_back(text.substr(p, text.find(end, p) - p));
	}
	return out;
}

class QueenStory : public ::testing::Test {
protected:
	// The stretches of the story, in the order they are played.
	enum Stretch {
		kHotelToTraderBob,
		kTraderBobToTheAmazons,
		kTheFlodaCamp,
		kToTheTemple,
		kTheTemple,
		kByRocketToTheValley,
		kTheValleyToTheEnd,
		kStretchCount
	};

	void SetUp() override {
		dir = realDataDir();
		if (dir.empty())
			return;
		harness.reset(new EngineHarness(gameFolder(), false, &platform));
		// the options of each conversation, chosen by their text as they show
		platform.onIdle = [this]() { answerMenu(); };
	}
	void TearDown() override {
		platform.onIdle = nullptr;
		harness.reset();
	}

	// The stretches themselves, one a source file.
	void playHotelToTraderBob();
	void playTraderBobToTheAmazons();
	void playTheFlodaCamp();
	void playToTheTemple();
	void playTheTemple();
	void playByRocketToTheValley();
	void playTheValleyToTheEnd();

	// Plays the stretch: first those before it, or the save that the last of them left in
	// this run; then it, and its own save when it did not stop short.
	void play(Stretch s) {
		reach(s);
		if (::testing::Test::HasFatalFailure())
			return;
		switch (s) {
		case kHotelToTraderBob:
			playHotelToTraderBob();
			break;
		case kTraderBobToTheAmazons:
			playTraderBobToTheAmazons();
			break;
		case kTheFlodaCamp:
			playTheFlodaCamp();
			break;
		case kToTheTemple:
			playToTheTemple();
			break;
		case kTheTemple:
			playTheTemple();
			break;
		case kByRocketToTheValley:
			playByRocketToTheValley();
			break;
		case kTheValleyToTheEnd:
			playTheValleyToTheEnd();
			break;
		default:
			FAIL() << "no stretch " << s;
		}
		if (::testing::Test::HasFatalFailure() || vm()->quitRequested())
			return;
		vm()->saveGameState(saveSlot(s), "story");
		stretchSaved()[s] = true;
	}
	void reach(Stretch s) {
		if (s == kHotelToTraderBob) {
			logic()->start();
			return;
		}
		const Stretch before = (Stretch)(s - 1);
		if (!stretchSaved()[before]) {
			play(before);
			return;
		}
		logic()->start();
		ASSERT_TRUE(vm()->loadGameState(saveSlot(before))) << "the save after stretch " << before;
		vm()->mainLoopStep();
		answering = true;
	}
	static uint16 saveSlot(Stretch s) { return (uint16)(10 + s); }
	static bool *stretchSaved() {
		static bool saved[kStretchCount];
		return saved;
	}
	// A game folder of the run's own, where the saves land: the data by link.
	std::string gameFolder() {
		static TestSupport::TempDir *folder = nullptr;
		if (!folder) {
			folder = new TestSupport::TempDir;
			if (symlink((dir + "/queen.1c").c_str(), folder->file("queen.1c").c_str()) != 0)
				ADD_FAILURE() << "no link to the game data in " << folder->path();
		}
		return folder->path();
	}

	Queen::QueenEngine *vm() { return harness->engine; }
	Queen::Logic *logic() { return vm()->logic(); }

	// The options shown on the panel during a conversation, top to bottom; none while the
	// panel's zones are not options across its width (a cut-scene's own text on those lines).
	std::vector<std::string> shownOptions() {
		std::vector<std::string> rows;
		bool choosing = false;
		for (uint16 z = 1; z <= 4; ++z) {
			if (!vm()->grid()->zoneValid(Queen::GS_PANEL, z))
				continue;
			const Queen::Box &b = vm()->grid()->zone(Queen::GS_PANEL, z);
			choosing = choosing || (b.x1 == 0 && b.x2 >= 300);
		}
		if (!choosing)
			return rows;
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
		// a long scene without a click blanks the screen: the player moves the mouse
		if (vm()->input()->idleTime() >= Queen::Input::DELAY_SCREEN_BLANKER) {
			platform.pushMouse(OSystem::kEventMouseMove, vm()->input()->mousePosX(), vm()->input()->mousePosY());
			return;
		}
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
	// A room object out of view: Joe walks toward it, by clicks on the floor in view nearest
	// to it (no object there), until the view scrolls it in.
	bool inView(uint16 obj) {
		const Queen::Box &b = vm()->grid()->objectBox(obj);
		const int x = (b.x1 + b.x2) / 2 - vm()->display()->horizontalScroll();
		return x >= 0 && x < 320;
	}
	bool onAnObject(int x, int y) {
		const uint16 room = logic()->currentRoom();
		for (uint16 o = (uint16)(logic()->roomData(room) + 1); o <= logic()->roomData(room + 1); ++o) {
			const Queen::Box &b = vm()->grid()->objectBox(o);
			if (logic()->objectData(o)->name > 0 && x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2)
				return true;
		}
		return false;
	}
	void bringIntoView(uint16 obj) {
		const uint16 room = logic()->currentRoom();
		for (int tries = 0; tries < 6 && !inView(obj); ++tries) {
			const Queen::Box &b = vm()->grid()->objectBox(obj);
			const int target = (b.x1 + b.x2) / 2, scroll = vm()->display()->horizontalScroll();
			int bestX = -1, bestY = 0, bestDistance = 1 << 30;
			for (uint16 a = 1; a <= vm()->grid()->areaMax(room); ++a) {
				const Queen::Area *area = vm()->grid()->area(room, a);
				if (area->mapNeighbours <= 0)
					continue; // off, or a special area that starts a scene
				const int x1 = MAX<int>(area->box.x1, scroll), x2 = MIN<int>(area->box.x2, scroll + 319);
				const int y1 = area->box.y1, y2 = MIN<int>(area->box.y2, 149);
				for (int x = x1; x <= x2; ++x)
					for (int y = y1; y <= y2; y += 4)
						if (ABS(x - target) < bestDistance && !onAnObject(x, y)) {
							bestDistance = ABS(x - target);
							bestX = x;
							bestY = y;
						}
			}
			ASSERT_LE(0, bestX) << "no floor in view toward object " << obj;
			click(bestX - scroll, bestY);
			for (int i = 0; i < 4 && logic()->joeWalk() == Queen::JWM_EXECUTE; ++i)
				vm()->mainLoopStep();
		}
	}

	// A room object where the screen shows it; an item in its inventory slot, the strip
	// scrolled down until it shows.
	void clickSubject(StorySubject s) {
		if (s > 0) {
			const uint16 room = logic()->currentRoom();
			ASSERT_TRUE(s > logic()->roomData(room) && s <= logic()->roomData(room + 1))
			    << "object " << s << " is not in room " << room;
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
	Happened act(uint16 verbZone, std::initializer_list<StorySubject> subjects,
	             std::initializer_list<const char *> options = {}) {
		Happened h;
		if (::testing::Test::HasFatalFailure())
			return h; // the story went astray already: no sentence on top of it
		answers.assign(options.begin(), options.end());
		lastMenu.clear();
		polls = 0;
		TraceCapture trace;
		for (StorySubject s : subjects)
			if (s > 0)
				bringIntoView((uint16)s);
		if (verbZone != kStoryWalkTo)
			clickZone(verbZone);
		for (StorySubject s : subjects)
			clickSubject(s);
		for (int i = 0; i < 8 && (logic()->joeWalk() == Queen::JWM_EXECUTE || logic()->newRoom() != 0); ++i)
			vm()->mainLoopStep();
		vm()->mainLoopStep();
		h.said = trace.sentences();
		h.scenes = namesAfter(trace.text(), "----- Cutaway::load(\"");
		h.talks = namesAfter(trace.text(), "----- talk(\"");
		h.credits = namesAfter(trace.text(), "Starting credits '", '\'');
		h.completed = trace.text().find("Game completed.") != std::string::npos;
		EXPECT_TRUE(answers.empty()) << answers.size() << " answers left, the first '" << answers.front() << "'";
		return h;
	}

	// Joe leaves by each exit in turn, each into the room given.
	struct Way {
		int exit;
		int room;
	};
	void walkThrough(std::initializer_list<Way> ways) {
		for (const Way &w : ways) {
			act(kStoryWalkTo, {w.exit});
			ASSERT_EQ(w.room, logic()->currentRoom()) << "out by object " << w.exit;
		}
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
	int mapTarget = 0;      // the place to choose when the map shows
	std::string mapShown;   // the name the map showed under the pointer
};

} // End of namespace QueenTest

#endif
