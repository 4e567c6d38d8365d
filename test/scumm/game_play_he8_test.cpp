// The HE 9.0 game of he8_game.h played from its start to its end through the engine's main
// loop: the pointer moves onto what the screen shows and clicks there; the game is saved
// through the main menu in the middle, quit, started again on the same folder and loaded,
// and then played on to the end that its last script brings.
#include "game_play_base.h"

#include "sound/mixer.h"
#include "support/scumm/he8_game.h"

#include <set>
#include <string>

namespace ScummTest {
namespace game_play_he8_test {

using namespace ScummTestData;
namespace H = ScummTestData::He8Game;
using game_play::Director;

class GamePlayHe8 : public game_play::PlayFixture {
protected:
	void SetUp() override {
		ScummFixture::SetUp();
		writeFiles(H::files());
	}
	const char *target() const override { return H::kTarget; }
	int screenWidth() const override { return H::kRoomWidth; }

	static bool onEgo(const Scumm::Actor *ego, int x, int y) { return PlayFixture::onEgo(ego, x, y, H::kEgoWidth, H::kEgoHeight); }
	int talkInk() const { return ink(H::kTalkColour, H::Area{0, 0, H::kRoomWidth, H::kRoomHeight}); }
	// Pixels of a picture placed at (px, py) that the screen shows otherwise, outside the
	// actor, the text and the icons.
	int differences(const Picture &p, int px, int py, const Scumm::Actor *ego) const {
		int n = 0;
		for (int y = 0; y < p.height; y++)
			for (int x = 0; x < p.width; x++) {
				const int rx = px + x, ry = py + y;
				const uint8_t shown = pixel(rx, ry);
				if (shown == H::kTalkColour || onEgo(ego, rx, ry) || H::iconArea(0).contains(rx, ry) ||
				    H::iconArea(1).contains(rx, ry))
					continue;
				n += shown != p.at(x, y);
			}
		return n;
	}
	int roomDifferences(int room, const Scumm::Actor *ego, std::initializer_list<int> opened = {}) const {
		Picture all = H::roomPicture(room);
		for (int object : opened) {
			const H::Area a = H::objectArea(object);
			const Picture image = H::objectPicture(object);
			for (int y = 0; y < a.height; y++)
				for (int x = 0; x < a.width; x++)
					all.at(a.x + x, a.y + y) = image.at(x, y);
		}
		return differences(all, 0, 0, ego);
	}
	int objectDifferences(int object, const Scumm::Actor *ego) const {
		const H::Area a = H::objectArea(object);
		return differences(H::objectPicture(object), a.x, a.y, ego);
	}
	int iconInk(int place, uint8_t colour) const { return ink(colour, H::iconArea(place)); }
	static int fullIcon() { return (H::kIconWidth - 4) * (H::kIconHeight - 4); }
	static H::Place middle(const H::Area &a) { return {a.x + a.width / 2, a.y + a.height / 2}; }
	bool playing(int sound) const { return _e->_mixer->isSoundIDActive(sound); }
};

TEST_F(GamePlayHe8, FromTheStartToTheEndWithASaveAndALoadInTheMiddle) {
	Scumm::ScummEngine *&e = _e;
	const Scumm::Actor *ego = nullptr;
	auto body = [&]() { return pixel(ego->_pos.x, ego->_pos.y - H::kEgoHeight / 2); };
	auto at = [&](const H::Place &p) { return ego->_pos.x == p.x && ego->_pos.y == p.y && !ego->_moving; };
	std::set<uint8_t> walkColours;
	auto watchWalk = [&]() {
		if (e && ego && ego->_visible && ego->_moving && e->_currentRoom != 0)
			walkColours.insert(body());
	};
	auto onObject = [](int object) { return [=]() { return middle(H::objectArea(object)); }; };

	// ---- the first session: the key, then a save ----
	{
		Director d(*_system);
		d.everyFrame = watchWalk;
		// The first frame shows the screen before the room is drawn in it.
		auto drawn = [&]() { return e->_currentRoom == H::kHall && ego->_visible && body() == H::kEgoStandColour; };
		d.then("the hall with Freddi standing in it", drawn, [&]() {
			EXPECT_EQ(e->_heversion, 90);
			EXPECT_EQ(roomDifferences(H::kHall, ego), 0) << "the hall's picture, the key and the closed door";
			EXPECT_TRUE(at(H::kEgoStart));
			EXPECT_EQ(iconInk(0, H::kKeyIconColour), 0) << "nothing held";
			expectPalette(H::palette(), {0, 7, H::kEgoStandColour, H::kTalkColour});
			EXPECT_TRUE(playing(H::kHallMusic)) << "the hall's music";
			EXPECT_GT(loudSamples(4), 500u) << "heard in the mix";
		});
		moveAndClick(d, "the key", onObject(H::kKeyObject));
		d.then("Freddi walks to the key and takes it", [&]() { return talkInk() > 0 && !ego->_moving; }, [&]() {
			EXPECT_TRUE(at(H::walkPlace(H::kKeyObject))) << "Freddi at " << ego->_pos.x << ", " << ego->_pos.y;
			EXPECT_EQ(walkColours, (std::set<uint8_t>{H::kEgoWalkColours[0], H::kEgoWalkColours[1]}))
			    << "both walk frames, and no other picture";
			EXPECT_EQ(talkInk(), H::textInk(H::kKeyTaken)) << "his line";
			EXPECT_EQ(body(), H::kEgoTalkColour) << "he talks";
			EXPECT_EQ(objectDifferences(H::kKeyObject, ego), 0) << "the key is gone from the floor";
			EXPECT_EQ(e->getOwner(H::kKeyObject), 1);
		});
		d.then("his line is gone", [&]() { return talkInk() == 0; }, [&]() {
			EXPECT_EQ(body(), H::kEgoStandColour) << "he stands again";
			EXPECT_EQ(iconInk(0, H::kKeyIconColour), fullIcon()) << "the key's icon, drawn by the frame script's next pass";
			press(319);
		});
		if (!saveAndRun(d, ego))
			return;
	}

	// ---- the second session: the load, the door, the inner hall, the end ----
	bool endShown = false;
	{
		Director d(*_system);
		d.everyFrame = [&]() {
			watchWalk();
			if (e && e->_currentRoom == H::kInnerHall && talkInk() == H::textInk(H::kTheEnd))
				endShown = true;
		};
		auto drawn = [&]() { return e->_currentRoom == H::kHall && ego->_visible && body() == H::kEgoStandColour; };
		d.then("a new game", drawn, [&]() {
			EXPECT_TRUE(at(H::kEgoStart));
			EXPECT_EQ(roomDifferences(H::kHall, ego), 0) << "the key lies on the floor";
			EXPECT_EQ(iconInk(0, H::kKeyIconColour), 0);
			press(319);
		});
		load(d);
		d.then("the saved game", [&]() { return !_system->overlayVisible && at(H::walkPlace(H::kKeyObject)); }, [&]() {
			EXPECT_EQ(e->_currentRoom, H::kHall);
			EXPECT_EQ(body(), H::kEgoStandColour);
			EXPECT_EQ(roomDifferences(H::kHall, ego, {H::kKeyObject}), 0) << "the hall without the key";
			EXPECT_EQ(iconInk(0, H::kKeyIconColour), fullIcon()) << "the key's icon";
		});
		// The load stopped every sound; the game's own frame script starts the room's song again.
		d.then("the hall's music again", [&]() { return playing(H::kHallMusic); },
		       [&]() { EXPECT_GT(loudSamples(4), 500u) << "heard in the mix"; });
		// The door is locked.
		moveAndClick(d, "the door", onObject(H::kDoorObject));
		d.then("Freddi at the door, saying it is locked", [&]() { return talkInk() > 0 && !ego->_moving; }, [&]() {
			EXPECT_TRUE(at(H::walkPlace(H::kDoorObject)));
			EXPECT_EQ(talkInk(), H::textInk(H::kLocked));
		});
		d.then("his line is gone", [&]() { return talkInk() == 0; }, nullptr);
		// The key on the door.
		moveAndClick(d, "the key's icon", []() { return middle(H::iconArea(0)); });
		moveAndClick(d, "the door", onObject(H::kDoorObject));
		d.then("the door opens", [&]() { return talkInk() > 0; }, [&]() {
			EXPECT_EQ(talkInk(), H::textInk(H::kDoorOpens));
			EXPECT_EQ(objectDifferences(H::kDoorObject, ego), 0) << "the open door";
			EXPECT_FALSE(e->getClass(H::kDoorObject, H::kLockedClass)) << "no longer locked";
			EXPECT_TRUE(playing(H::kDoorSound)) << "the door's sound plays";
		});
		d.then("his line is gone", [&]() { return talkInk() == 0; }, nullptr);
		moveAndClick(d, "the open door", onObject(H::kDoorObject));
		d.then("the inner hall", [&]() { return e->_currentRoom == H::kInnerHall && ego->_visible && !ego->_moving; },
		       [&]() {
			       EXPECT_TRUE(at(H::kInnerHallWalk));
			       EXPECT_EQ(roomDifferences(H::kInnerHall, ego), 0) << "the inner hall's picture";
			       EXPECT_FALSE(playing(H::kHallMusic)) << "the hall's music ends";
			       EXPECT_TRUE(playing(H::kInnerHallMusic)) << "the inner hall's begins";
			       EXPECT_EQ(iconInk(0, H::kKeyIconColour), fullIcon()) << "the key is still held";
		       });
		moveAndClick(d, "the idol", onObject(H::kIdolObject));
		d.then("Freddi takes the idol", [&]() { return talkInk() > 0 && !ego->_moving; }, [&]() {
			EXPECT_TRUE(at(H::walkPlace(H::kIdolObject)));
			EXPECT_EQ(talkInk(), H::textInk(H::kIdolTaken));
			EXPECT_EQ(objectDifferences(H::kIdolObject, ego), 0) << "the idol is gone";
		});
		// Drawn by the frame script's next pass.
		d.then("the idol's icon", [&]() { return iconInk(1, H::kIdolIconColour) == fullIcon(); }, nullptr);
		runSession(d, ego);
		if (!e)
			return;
	}
	EXPECT_TRUE(endShown) << "the closing words";
	EXPECT_TRUE(e->_quitRequested) << "the game ended itself";
	EXPECT_FALSE(playing(H::kInnerHallMusic)) << "its music stopped";
}

} // namespace game_play_he8_test
} // End of namespace ScummTest
