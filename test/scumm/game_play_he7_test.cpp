// The Humongous 7.0 game played from its start to its end through the engine's main loop: one
// click on a thing does what it offers, an icon of the inventory strip holds its thing for
// the next click; the game is saved through the main menu in the middle, quit, started again
// on the same folder and loaded, and then played on to the end that its last script brings.
#include "game_play.h"

#include "scumm/sound.h"
#include "support/scumm/he7_game.h"

namespace ScummTest {
namespace game_play_he7_test {

namespace H = ScummTestData::HE7Game;
using game_play::Director;

class GamePlayHE7 : public game_play::GamePlay {
protected:
	ScummTestData::Files gameFiles() const override { return H::files(); }
	const char *target() const override { return H::kTarget; }
	int version() const override { return 6; }

	bool plays(int sound) const { return _e->_mixer->isSoundIDActive(sound); }
	// The sound that HE channel n plays (the game's music channel 1, its sound channel 2).
	int onChannel(int n) const { return _e->_soundFrontEnd->isSoundRunning(Scumm::Sound::kHEChannelBase + n); }
	// The icon of inventory place n, framed, in its colour.
	int iconInk(uint8_t colour, int place) const { return ink(colour, iconArea(place)); }
	static int fullIcon() { return (H::kIconWidth - 4) * (H::kIconHeight - 4); }
};

TEST_P(GamePlayHE7, FromTheStartToTheEndWithASaveAndALoadInTheMiddle) {
	Scumm::ScummEngine *&e = _e;
	const Scumm::Actor *ego = nullptr;
	auto body = [&]() { return roomPixel(ego->_pos.x, ego->_pos.y - H::kEgoHeight / 2); };
	auto at = [&](const H::Place &p) { return ego->_pos.x == p.x && ego->_pos.y == p.y && !ego->_moving; };
	auto shownAt = [&](int object) {
		const H::Place m = middle(H::objectArea(object));
		return H::Place{m.x - left(), m.y};
	};
	auto onObject = [&](int object) { return [=]() { return shownAt(object); }; };
	auto onIcon = [&](int place) { return [=]() { return middle(iconArea(place)); }; };
	// The room shows once its fade-in has begun.
	auto drawn = [&]() { return ink(0, H::Area{0, 0, 320, H::kRoomHeight}) < 320 * H::kRoomHeight; };
	// The colours of Indy's body while he walked; the frames in which he stood behind the
	// hall's pillar, and his pixels drawn over it.
	std::set<uint8_t> walkColours;
	int behindPillar = 0, overPillar = 0;
	auto watchWalk = [&]() {
		if (!e || !ego || !ego->_visible || !ego->_moving || e->_currentRoom == 0)
			return;
		const H::Area &p = H::kPillar;
		if (!p.contains(ego->_pos.x, ego->_pos.y - H::kEgoHeight / 2)) {
			walkColours.insert((uint8_t)body());
			return;
		}
		if (e->_currentRoom != H::kHall)
			return;
		behindPillar++;
		const ScummTestData::Picture room = H::roomPicture(H::kHall);
		for (int y = ego->_pos.y - H::kEgoHeight; y < ego->_pos.y; y++)
			for (int x = ego->_pos.x - H::kEgoWidth / 2; x < ego->_pos.x + H::kEgoWidth / 2; x++)
				if (p.contains(x, y))
					overPillar += pixel(x, y) != room.at(x, y);
	};

	// ---- the first session: the key, then a save ----
	{
		Director d(*_system);
		d.everyFrame = watchWalk;
		d.then("the hall with Indy in it", [&]() { return e->_currentRoom == H::kHall && ego->_visible && drawn(); }, [&]() {
			EXPECT_EQ(e->_heversion, 70);
			EXPECT_TRUE(at(H::kEgoStart));
			EXPECT_EQ(body(), H::kEgoStandColour) << "Indy stands";
			EXPECT_EQ(ink(H::kKeyIconColour), 0) << "nothing held";
			expectPalette(H::palette(), {0, 7, H::kEgoStandColour, H::kTalkColour});
			EXPECT_TRUE(plays(H::kHallSong)) << "the hall's song from the music file";
			EXPECT_EQ(onChannel(1), H::kHallSong) << "on the music channel";
			EXPECT_GT(listen(), 500u) << "and it is heard";
		});
		moveAndClick(d, "the key", onObject(H::kKeyObject));
		d.then("Indy walks to the key and takes it", [&]() { return talkInk() > 0 && !ego->_moving; }, [&]() {
			EXPECT_TRUE(at(H::walkPlace(H::kKeyObject))) << "Indy at " << ego->_pos.x << ", " << ego->_pos.y;
			EXPECT_EQ(walkColours, (std::set<uint8_t>{H::kEgoWalkColours[0], H::kEgoWalkColours[1]}))
			    << "both walk frames, and no other picture";
			EXPECT_EQ(talkInk(), H::textInk(H::kKeyTaken)) << "his line";
			const H::Area text = talkArea();
			EXPECT_TRUE(text.x <= ego->_pos.x - left() && ego->_pos.x - left() < text.x + text.width &&
			            text.y + text.height <= ego->_pos.y - H::kEgoHeight)
			    << "over his head";
			EXPECT_EQ(body(), H::kEgoTalkColour) << "he talks";
			EXPECT_EQ(objectDifferences(H::kKeyObject, ego), 0) << "the key is gone from the floor";
			EXPECT_EQ(iconInk(H::kKeyIconColour, 0), fullIcon()) << "the key's icon in the strip";
			EXPECT_EQ(e->getOwner(H::kKeyObject), 1);
		});
		d.then("his line is gone", [&]() { return talkInk() == 0; }, [&]() {
			EXPECT_EQ(body(), H::kEgoStandColour) << "he stands again";
			EXPECT_GT(behindPillar, 0) << "Indy walked behind the pillar";
			EXPECT_EQ(overPillar, 0) << "which hid him";
			press(319);
		});
		if (!saveAndRun(d, ego))
			return;
	}

	// ---- the second session: the load, the door, the inner hall, the end ----
	walkColours.clear();
	bool endShown = false;
	{
		Director d(*_system);
		d.everyFrame = [&]() {
			watchWalk();
			if (e && talkInk() == H::textInk(H::kTheEnd) && e->_currentRoom == H::kInnerHall)
				endShown = true;
		};
		d.then("a new game", [&]() { return e->_currentRoom == H::kHall && ego->_visible && drawn(); }, [&]() {
			EXPECT_TRUE(at(H::kEgoStart));
			EXPECT_TRUE(showsBackground(H::kHall, H::kKeyObject, ego)) << "the key lies on the floor";
			EXPECT_EQ(ink(H::kKeyIconColour), 0);
			press(319);
		});
		load(d);
		d.then("the saved game", [&]() { return !_system->overlayVisible && at(H::walkPlace(H::kKeyObject)); }, [&]() {
			EXPECT_EQ(e->_currentRoom, H::kHall);
			EXPECT_EQ(body(), H::kEgoStandColour);
			EXPECT_EQ(objectDifferences(H::kKeyObject, ego), 0) << "the key is not on the floor";
			EXPECT_EQ(roomDifferences(H::kHall, ego), imageChange(H::kHall, H::kKeyObject, ego)) << "the rest of the hall";
			EXPECT_TRUE(showsBackground(H::kHall, H::kDoorObject, ego)) << "the door is closed";
			EXPECT_EQ(iconInk(H::kKeyIconColour, 0), fullIcon()) << "the key's icon";
		});
		// The door is locked.
		moveAndClick(d, "the door", onObject(H::kDoorObject));
		d.then("Indy at the door, saying it is locked", [&]() { return talkInk() > 0 && !ego->_moving; }, [&]() {
			EXPECT_TRUE(at(H::walkPlace(H::kDoorObject)));
			EXPECT_EQ(talkInk(), H::textInk(H::kLocked));
			EXPECT_TRUE(showsBackground(H::kHall, H::kDoorObject, ego));
		});
		d.then("his line is gone", [&]() { return talkInk() == 0; }, nullptr);
		// The key on the door.
		moveAndClick(d, "the key's icon", onIcon(0));
		moveAndClick(d, "the door", onObject(H::kDoorObject));
		d.then("the door opens", [&]() { return talkInk() > 0; }, [&]() {
			EXPECT_EQ(talkInk(), H::textInk(H::kDoorOpens));
			EXPECT_EQ(objectDifferences(H::kDoorObject, ego), 0) << "the open door";
			EXPECT_FALSE(e->getClass(H::kDoorObject, H::kLockedClass)) << "no longer locked";
			EXPECT_TRUE(plays(H::kDoorSound)) << "the door's sound plays";
			EXPECT_EQ(onChannel(2), H::kDoorSound) << "on the sound channel";
		});
		d.then("his line is gone", [&]() { return talkInk() == 0; }, nullptr);
		// Through the door.
		moveAndClick(d, "the open door", onObject(H::kDoorObject));
		d.then("the inner hall", [&]() { return e->_currentRoom == H::kInnerHall && ego->_visible; }, [&]() {
			EXPECT_FALSE(plays(H::kHallSong)) << "the hall's song ends";
			EXPECT_TRUE(plays(H::kInnerHallSong)) << "the inner hall's begins";
			EXPECT_EQ(onChannel(1), H::kInnerHallSong) << "on the music channel";
		});
		d.then("Indy walks in and looks round", [&]() { return talkInk() > 0; }, [&]() {
			EXPECT_TRUE(at(H::kInnerHallWalk));
			EXPECT_EQ(talkInk(), H::textInk(H::kArrived));
		});
		d.then("his line is gone", [&]() { return talkInk() == 0; }, [&]() {
			EXPECT_EQ(roomDifferences(H::kInnerHall, ego), 0) << "the inner hall's picture";
			EXPECT_EQ(left(), 0);
			EXPECT_EQ(iconInk(H::kKeyIconColour, 0), fullIcon()) << "the key's icon is still in the strip";
		});
		// The idol lies beyond the screen's right edge: Indy walks that way first.
		const H::Place floor = {310, 130};
		moveAndClick(d, "the floor at the right edge", [=]() { return floor; });
		d.then("Indy walks right and the camera follows", [&]() { return ego->_moving; }, nullptr);
		d.then("Indy stops", [&]() { return !ego->_moving; }, [&]() {
			EXPECT_EQ(ego->_pos.x, floor.x) << "he walked to where the room was clicked";
			EXPECT_GT(left(), 0) << "the camera followed him";
			EXPECT_TRUE(showsBackground(H::kInnerHall, H::kIdolObject, ego)) << "the idol comes into view";
			EXPECT_EQ(roomDifferences(H::kInnerHall, ego), 0) << "the part of the inner hall the camera shows";
		});
		moveAndClick(d, "the idol", onObject(H::kIdolObject));
		d.then("Indy takes the idol", [&]() { return talkInk() > 0 && !ego->_moving; }, [&]() {
			EXPECT_TRUE(at(H::walkPlace(H::kIdolObject)));
			EXPECT_EQ(talkInk(), H::textInk(H::kIdolTaken));
			EXPECT_EQ(objectDifferences(H::kIdolObject, ego), 0) << "the idol is gone";
			EXPECT_EQ(iconInk(H::kIdolIconColour, 1), fullIcon()) << "the idol's icon beside the key's";
		});
		runSession(d, ego);
		if (!e)
			return;
	}
	EXPECT_TRUE(endShown) << "the closing words";
	EXPECT_TRUE(e->_quitRequested) << "the game ended itself";
	EXPECT_FALSE(plays(H::kInnerHallSong)) << "its song stopped";
}

INSTANTIATE_TEST_SUITE_P(MusicFile, GamePlayHE7, testing::Values("adlib"));

} // namespace game_play_he7_test
} // End of namespace ScummTest
