// The version 2 game played from its start to its end through the engine's main loop, on the
// PC speaker and on the PCjr: the pointer moves onto what the screen shows and clicks there,
// the verbs, the sentence line and the inventory being the engine's own; the game is saved
// through the main menu in the middle, quit, started again on the same folder and loaded,
// and played on to its end, after which it starts again.
#include "game_play.h"

#include "scumm/player_v2.h"
#include "support/scumm/v2_game.h"

namespace ScummTest {
namespace game_play_v2_test {

namespace V = ScummTestData::V2Game;

class GamePlayV2 : public game_play::GamePlay {
protected:
	ScummTestData::Files gameFiles() const override { return V::files(); }
	const char *target() const override { return V::kTarget; }
	int version() const override { return 2; }

	// Pixels of a colour in an area of the screen.
	int inkIn(uint8_t colour, int x, int y, int w, int h) const { return ink(colour, V::Area{x, y, w, h}); }
	// A line of text in the 8-pixel font from (x, y) in the colour: ink in the cell of
	// every character but a space, none in a space's cell or after the text up to right.
	bool textAt(uint8_t colour, int x, int y, const std::string &text, int right = 320) const {
		for (size_t i = 0; i < text.size(); i++) {
			const int cell = inkIn(colour, x + (int)i * V::kCharWidth, y, V::kCharWidth, V::kFontHeight);
			if ((text[i] != ' ') != (cell > 0))
				return false;
		}
		const int after = x + (int)text.size() * V::kCharWidth;
		return after >= right || inkIn(colour, after, y, right - after, V::kFontHeight) == 0;
	}
	bool lineSays(const std::string &text) const { return textAt(V::kSentenceColour, 0, V::kBandTop, text); }
	// The inventory's first name box: the left half of the band's line 32.
	static const int kInventoryY = V::kBandTop + 32;
	bool inventoryShows(const std::string &name) const {
		return textAt(V::kInventoryColour, 0, kInventoryY, name, 144) && inkIn(V::kInventoryColour, 176, kInventoryY, 144, 16) == 0 &&
		       inkIn(V::kInventoryColour, 0, kInventoryY + 8, 144, 8) == 0;
	}
	bool verbShown(int verb, uint8_t colour) const {
		const V::Place p = V::verbPlace(verb);
		return textAt(colour, p.x, p.y, V::verbName(verb), p.x + 80);
	}

	// The talk colour's pixels above the verb band, and how wide they reach.
	int talkInk() const { return inkIn(V::kTalkColour, 0, 0, 320, V::kBandTop); }
	int talkWidth() const { return inkArea(V::kTalkColour, V::Area{0, 0, 320, V::kBandTop}).width; }
	// A line of n characters spoken: as wide as its characters, the first and last of which
	// may have blank columns.
	bool speaks(const std::string &line) const {
		const int w = talkWidth(), n = (int)line.size() * V::kCharWidth;
		return talkInk() > 0 && w <= n && w > n - 2 * V::kCharWidth;
	}

	// The ego's rectangle on the screen, with a pixel to spare: version 2 draws actors 8
	// pixels right of their position, 16 when they face left.
	bool onEgo(const Scumm::Actor *ego, int sx, int sy) const {
		return ego && sx >= ego->_pos.x - 1 && sx <= ego->_pos.x + 8 + V::kEgoWidth + 1 &&
		       sy - V::kRoomTop >= ego->_pos.y - V::kEgoHeight - 1 && sy - V::kRoomTop <= ego->_pos.y + 1;
	}
	// Pixels of a picture placed at (px, py) of the room that the screen shows otherwise,
	// outside the ego and the spoken text.
	int differs(const ScummTestData::Picture &p, int px, int py, const Scumm::Actor *ego) const {
		int n = 0;
		for (int y = 0; y < p.height; y++)
			for (int x = 0; x < p.width; x++) {
				const int sx = px + x, sy = py + y + V::kRoomTop;
				const uint8_t shown = pixel(sx, sy);
				if (shown != V::kTalkColour && !onEgo(ego, sx, sy))
					n += shown != p.at(x, y);
			}
		return n;
	}
	int roomDiffers(int room, const Scumm::Actor *ego) const { return differs(V::roomPicture(room), 0, 0, ego); }
	// An object's area against its image (drawn), or against the room's picture (not drawn).
	bool imageShown(int object, const Scumm::Actor *ego) const {
		const V::Area a = V::objectArea(object);
		return differs(V::objectPicture(object), a.x, a.y, ego) == 0;
	}
	bool backgroundShown(int room, int object, const Scumm::Actor *ego) const {
		const V::Area a = V::objectArea(object);
		return differs(cut(V::roomPicture(room), a), a.x, a.y, ego) == 0;
	}
	// The pixels of a room an object's image changes, outside the ego.
	int imageChange(int room, int object, const Scumm::Actor *ego) const {
		return PlayFixture::imageChange(V::roomPicture(room), V::objectPicture(object), V::objectArea(object),
		                                [=](int x, int y) { return onEgo(ego, x, y + V::kRoomTop); });
	}

	static V::Place onObject(int object) {
		const V::Area a = V::objectArea(object);
		return {a.x + a.width / 2, a.y + a.height / 2 + V::kRoomTop};
	}
	static V::Place onVerb(int verb) {
		const V::Place p = V::verbPlace(verb);
		return {p.x + 12, p.y + 3};
	}
	// Steps: the pointer onto a thing, then a click once the screen answered.
	void pointAndClick(game_play::Director &d, const std::string &what, V::Place p, std::function<bool()> answered) {
		moveAndClick(d, what, [=]() { return p; }, answered);
	}
	void chooseVerb(game_play::Director &d, int verb) {
		pointAndClick(d, V::verbName(verb), onVerb(verb), [=]() { return verbShown(verb, V::kVerbHighlight); });
		d.then(std::string("the line says ") + V::verbName(verb), [=]() { return lineSays(V::verbName(verb)); }, nullptr);
	}

	int soundStatus(int sound) const { return _e->_musicPlayer ? _e->_musicPlayer->getSoundStatus(sound) : -1; }
	// A step: the sound plays, and is heard in the platform's audio.
	void heard(game_play::Director &d, const std::string &what, int sound) {
		d.then(what, [=]() { return soundStatus(sound) == 1; }, [=]() { EXPECT_GT(listen(), 500u) << what; });
	}
};

TEST_P(GamePlayV2, FromTheStartToTheEndWithASaveAndALoadInTheMiddle) {
	Scumm::ScummEngine *&e = _e;
	const Scumm::Actor *ego = nullptr;
	auto at = [&](V::Place p) { return ego->_pos.x == p.x && ego->_pos.y == p.y && !ego->_moving; };
	// A point of the ego's body whichever way he faces.
	auto body = [&]() { return pixel(ego->_pos.x + 12, ego->_pos.y - V::kEgoHeight / 2 + V::kRoomTop); };
	std::set<uint8_t> walkColours;
	int walkFrames = 0;
	// The game's restart makes its actors anew.
	auto watchWalk = [&]() {
		if (e && e->_actors)
			ego = &e->_actors[1];
		if (e && ego && ego->_visible && ego->_moving && e->_currentRoom != 0) {
			walkColours.insert(body());
			walkFrames++;
		}
	};
	auto inHall = [&]() { return e->_currentRoom == V::kHall && ego->_visible && lineSays("Walk to"); };

	// ---- the first session: the key, then a save ----
	{
		game_play::Director d(*_system);
		d.everyFrame = watchWalk;
		d.then("the hall with Dave in it", inHall, [&]() {
			EXPECT_EQ(e->_version, 2);
			EXPECT_EQ(roomDiffers(V::kHall, ego), 0) << "the hall's picture, the key and the closed door in it";
			EXPECT_TRUE(at(V::kEgoStart)) << ego->_pos.x << ", " << ego->_pos.y;
			EXPECT_EQ(body(), V::kEgoStandColour) << "Dave stands";
			for (int verb : {V::kWalkTo, V::kPickUp, V::kUse, V::kOpen})
				EXPECT_TRUE(verbShown(verb, V::kVerbColour)) << V::verbName(verb);
			EXPECT_EQ(inkIn(V::kInventoryColour, 0, kInventoryY, 320, 16), 0) << "nothing held";
		});
		heard(d, "the hall's music", V::kHallMusic);
		d.then("the pointer onto the key", nullptr, [&]() { move(onObject(V::kKeyObject)); });
		d.then("the line names the key", [&]() { return lineSays("Walk to key"); }, nullptr);
		chooseVerb(d, V::kPickUp);
		pointAndClick(d, "the key", onObject(V::kKeyObject), [&]() { return lineSays("Pick up key"); });
		d.then("Dave walks to the key and takes it", [&]() { return talkInk() > 0 && !ego->_moving; }, [&]() {
			EXPECT_TRUE(at(V::walkPlace(V::kKeyObject))) << "Dave at " << ego->_pos.x << ", " << ego->_pos.y;
			EXPECT_GT(walkFrames, 3);
			EXPECT_EQ(walkColours, (std::set<uint8_t>{V::kEgoWalkColours[0], V::kEgoWalkColours[1]}))
			    << "both walk frames, and no other picture";
			EXPECT_TRUE(speaks(V::kKeyTaken)) << "his line, " << talkWidth() << " pixels wide";
			EXPECT_EQ(body(), V::kEgoTalkColour) << "he talks";
			EXPECT_TRUE(imageShown(V::kKeyObject, ego)) << "the key is gone from the floor";
			EXPECT_TRUE(inventoryShows("key"));
			EXPECT_EQ(e->getOwner(V::kKeyObject), 1);
		});
		d.then("his line is gone", [&]() { return talkInk() == 0; }, [&]() {
			EXPECT_EQ(body(), V::kEgoStandColour) << "he stands again";
			EXPECT_EQ(roomDiffers(V::kHall, ego), imageChange(V::kHall, V::kKeyObject, ego));
			press(319);
		});
		if (!saveAndRun(d, ego))
			return;
	}

	// ---- the second session: the load, the door, the inner hall, the end ----
	walkColours.clear();
	walkFrames = 0;
	bool endShown = false;
	{
		game_play::Director d(*_system);
		d.everyFrame = [&]() {
			watchWalk();
			if (e && e->_currentRoom == V::kInnerHall && textAt(V::kTalkColour, 0, 0, V::kTheEnd))
				endShown = true;
		};
		d.then("a new game", inHall, [&]() {
			EXPECT_TRUE(at(V::kEgoStart));
			EXPECT_TRUE(backgroundShown(V::kHall, V::kKeyObject, ego)) << "the key lies on the floor";
			press(319);
		});
		load(d);
		d.then("the saved game", [&]() { return !_system->overlayVisible && at(V::walkPlace(V::kKeyObject)) && lineSays("Walk to"); },
		       [&]() {
			       EXPECT_EQ(e->_currentRoom, V::kHall);
			       EXPECT_EQ(body(), V::kEgoStandColour);
			       EXPECT_EQ(roomDiffers(V::kHall, ego), imageChange(V::kHall, V::kKeyObject, ego)) << "the hall without the key";
			       EXPECT_TRUE(backgroundShown(V::kHall, V::kDoorObject, ego)) << "the door is closed";
			       EXPECT_TRUE(inventoryShows("key"));
			       for (int verb : {V::kWalkTo, V::kPickUp, V::kUse, V::kOpen})
				       EXPECT_TRUE(verbShown(verb, V::kVerbColour)) << V::verbName(verb);
			       // Loading stops every sound, and version 2 keeps no record of what played.
			       EXPECT_EQ(soundStatus(V::kHallMusic), 0);
		       });
		// The door is locked. The verbs' slots have keys: Open's is the fourth, "r".
		d.then("the key of Open", nullptr, [&]() { press('r'); });
		d.then("the line says Open", [&]() { return lineSays("Open"); }, nullptr);
		pointAndClick(d, "the door", onObject(V::kDoorObject), [&]() { return lineSays("Open door"); });
		d.then("Dave at the door, saying it is locked", [&]() { return talkInk() > 0 && !ego->_moving; }, [&]() {
			EXPECT_TRUE(at(V::walkPlace(V::kDoorObject)));
			EXPECT_TRUE(speaks(V::kLocked));
			EXPECT_TRUE(backgroundShown(V::kHall, V::kDoorObject, ego));
		});
		d.then("his line is gone", [&]() { return talkInk() == 0; }, nullptr);
		// The key with the door.
		chooseVerb(d, V::kUse);
		pointAndClick(d, "the key in the inventory", {20, kInventoryY + 3}, [&]() {
			return textAt(V::kVerbHighlight, 0, kInventoryY, "key", 144);
		});
		d.then("the line waits for what to use the key with", [&]() { return lineSays("Use key with"); },
		       [&]() { move(onObject(V::kDoorObject)); });
		d.then("the line names the door", [&]() { return lineSays("Use key with door"); },
		       [&]() { click(onObject(V::kDoorObject)); });
		d.then("the door opens", [&]() { return talkInk() > 0; }, [&]() {
			EXPECT_TRUE(speaks(V::kDoorOpens));
			EXPECT_TRUE(imageShown(V::kDoorObject, ego)) << "the open door";
			EXPECT_EQ(e->getState(V::kDoorObject) & 0x08, 0x08);
			EXPECT_EQ(soundStatus(V::kDoorSound), 1) << "the door's sound plays";
			EXPECT_GT(listen(), 100u);
		});
		d.then("his line is gone", [&]() { return talkInk() == 0; }, nullptr);
		// Through the door.
		pointAndClick(d, "the open door", onObject(V::kDoorObject), [&]() { return lineSays("Walk to door"); });
		d.then("the inner hall", [&]() { return e->_currentRoom == V::kInnerHall && ego->_visible; }, [&]() {
			EXPECT_EQ(soundStatus(V::kHallMusic), 0) << "the hall's music ends";
		});
		heard(d, "the inner hall's music", V::kInnerHallMusic);
		d.then("Dave walks in and looks round", [&]() { return talkInk() > 0; }, [&]() {
			EXPECT_TRUE(at(V::kInnerHallWalk)) << ego->_pos.x << ", " << ego->_pos.y;
			EXPECT_TRUE(speaks(V::kArrived));
		});
		d.then("his line is gone", [&]() { return talkInk() == 0; }, [&]() {
			EXPECT_EQ(roomDiffers(V::kInnerHall, ego), 0) << "the inner hall's picture";
			EXPECT_TRUE(inventoryShows("key"));
		});
		// A click on the floor walks there, to the 8-pixel column and the even line.
		pointAndClick(d, "the floor", {100, V::kRoomTop + 121}, [&]() { return lineSays("Walk to"); });
		d.then("Dave walks to where the floor was clicked", [&]() { return ego->_moving; }, nullptr);
		d.then("Dave stops", [&]() { return !ego->_moving; }, [&]() {
			EXPECT_TRUE(at(V::Place{96, 120})) << ego->_pos.x << ", " << ego->_pos.y;
			EXPECT_EQ(body(), V::kEgoStandColour);
		});
		chooseVerb(d, V::kPickUp);
		pointAndClick(d, "the idol", onObject(V::kIdolObject), [&]() { return lineSays("Pick up idol"); });
		d.then("Dave takes the idol", [&]() { return talkInk() > 0 && !ego->_moving; }, [&]() {
			EXPECT_TRUE(at(V::walkPlace(V::kIdolObject)));
			EXPECT_TRUE(speaks(V::kIdolTaken));
			EXPECT_TRUE(imageShown(V::kIdolObject, ego)) << "the idol is gone";
			EXPECT_EQ(e->getOwner(V::kIdolObject), 1);
		});
		d.then("the closing words", [&]() { return endShown; }, [&]() {
			EXPECT_EQ(e->_userState & 0xE0, 0) << "no verbs, inventory or sentence line in the closing scene";
			EXPECT_EQ(inkIn(V::kVerbColour, 0, V::kBandTop, 320, 56), 0);
		});
		d.then("the game starts again", inHall, [&]() {
			EXPECT_TRUE(at(V::kEgoStart));
			EXPECT_TRUE(backgroundShown(V::kHall, V::kKeyObject, ego)) << "the key lies on the floor again";
			EXPECT_EQ(inkIn(V::kInventoryColour, 0, kInventoryY, 320, 16), 0) << "nothing held";
		});
		heard(d, "the hall's music from the start", V::kHallMusic);
		d.then("the main menu", nullptr, [&]() { press(319); });
		menuButton(d, "Quit");
		runSession(d, ego);
	}
	EXPECT_TRUE(endShown) << "the closing words";
}

INSTANTIATE_TEST_SUITE_P(MusicDrivers, GamePlayV2, testing::Values("pcspk", "pcjr"));

} // namespace game_play_v2_test
} // End of namespace ScummTest
