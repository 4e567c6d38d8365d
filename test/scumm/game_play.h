// The small game of v5_game.h played from its start to its end through the engine's main
// loop, in whichever version's byte code it is built: the pointer moves onto what the screen
// shows and clicks there; the game is saved through the main menu in the middle, quit,
// started again on the same folder and loaded, and then played on to the end that its last
// script brings. It is played with the AdLib driver, its songs heard in the mix, and with
// the sequencer driver, its songs' notes read from the device.
#ifndef TEST_SCUMM_GAME_PLAY_H
#define TEST_SCUMM_GAME_PLAY_H

#include "scumm/actor.h"
#include "scumm/imuse.h"
#include "scumm/object.h"
#include "scumm/scumm.h"
#include "sound/mixer.h"
#include "support/scumm/v5_game.h"

#include "game_play_base.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ScummTest {
namespace game_play {

using namespace ScummTestData;
namespace G = ScummTestData::V5Game;

// Colours the ego's body showed while it walked.
struct WalkWatch {
	std::set<uint8_t> colours;
	int frames = 0;
};

// The game is played with each music driver: AdLib, whose songs are heard in the mix, and
// the sequencer, whose device is a FIFO read here for the songs' notes.
class GamePlay : public PlayFixture, public testing::WithParamInterface<const char *> {
protected:
	void SetUp() override {
		ScummFixture::SetUp();
		if (sequencer()) {
			const std::string fifo = _home->path() + "/sequencer";
			ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
			_fifoFd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
			ASSERT_GE(_fifoFd, 0);
			setenv("PELLMAR_MIDI", fifo.c_str(), 1);
			unsetenv("PELLMAR_MIDIPORT");
		}
		set("music_driver", GetParam());
		writeFiles(gameFiles());
	}
	void TearDown() override {
		// The engine's driver sends its last notes as it ends, while the FIFO still has a reader.
		_engine.reset();
		if (_fifoFd >= 0)
			close(_fifoFd);
		unsetenv("PELLMAR_MIDI");
		ScummFixture::TearDown();
	}
	// The game's files and the version whose byte code its scripts are in.
	virtual ScummTestData::Files gameFiles() const = 0;
	virtual int version() const = 0;

	bool sequencer() const { return std::string(GetParam()) == "seq"; }
	// Whether a song plays, and whether a sound effect is heard, by the version's sound engine.
	virtual int musicStatus(int sound) const { return _e->_imusePlayer ? _e->_imusePlayer->getSoundStatus(sound) : -1; }
	virtual bool soundPlays(int sound) const { return _e->_mixer->isSoundIDActive(sound); }
	// Whether a room's entry code changes the songs by the first frame that shows the room.
	virtual bool songsChangeAtOnce() const { return true; }
	// Where the inner hall's floor is clicked at the screen's right edge.
	virtual G::Place rightFloor() const { return {310, 130}; }
	int _fifoFd = -1;

	// Every frame on the sequencer: the timer that plays its music, then the notes struck,
	// from the device's 4-byte packets (the second byte of each a MIDI byte).
	std::vector<int> _notes;
	byte _status = 0;
	std::vector<byte> _data, _packets;
	virtual void musicFrame() {
		if (!sequencer())
			return;
		_system->fireTimer();
		byte buf[4096];
		ssize_t n;
		while ((n = read(_fifoFd, buf, sizeof(buf))) > 0)
			_packets.insert(_packets.end(), buf, buf + n);
		size_t at = 0;
		for (; at + 4 <= _packets.size(); at += 4) {
			const byte b = _packets[at + 1];
			if (b & 0x80) {
				_status = b;
				_data.clear();
				continue;
			}
			_data.push_back(b);
			if ((_status >> 4) == 0x9 && _data.size() == 2 && _data[1])
				_notes.push_back(_data[0]);
			if (_data.size() == 2 || ((_status >> 4) >= 0xC && (_status >> 4) <= 0xD))
				_data.clear();
		}
		_packets.erase(_packets.begin(), _packets.begin() + (std::ptrdiff_t)at);
	}
	int struck(int note) const { return (int)std::count(_notes.begin(), _notes.end(), note); }
	// A step: a song is heard in the mix (AdLib), or its note is struck on the sequencer.
	virtual void songPlays(Director &d, const std::string &what, int note) {
		if (sequencer())
			d.then(what, [=]() { return struck(note) > 0; }, nullptr);
		else
			d.then(what, nullptr, [=]() { EXPECT_GT(listen(), 500u) << what; });
	}

	// The room column at the screen's left edge.
	virtual int left() const { return _e->_firstVisibleStrip * 8; }
	// A room point's pixel on the screen (the room starts at the screen's top), or -1 when
	// the camera does not show it.
	int roomPixel(int x, int y) const {
		x -= left();
		return x < 0 || x >= 320 ? -1 : pixel(x, y);
	}
	static bool onEgo(const Scumm::Actor *ego, int x, int y) { return PlayFixture::onEgo(ego, x, y, G::kEgoWidth, G::kEgoHeight); }

	using PlayFixture::ink;
	int ink(uint8_t colour) const { return ink(colour, G::Area{0, 0, 320, 200}); }
	// The talk colour's pixels on the screen, and the rectangle they cover.
	int talkInk() const { return ink(G::kTalkColour, G::Area{0, 0, 320, G::kRoomHeight}); }
	G::Area talkArea() const { return inkArea(G::kTalkColour, G::Area{0, 0, 320, G::kRoomHeight}); }

	// Pixels of a picture placed at (px, py) in the room that the screen shows otherwise,
	// outside the ego's rectangle and the text over the room.
	int differences(const Picture &p, int px, int py, const Scumm::Actor *ego = nullptr) const {
		int n = 0;
		for (int y = 0; y < p.height; y++)
			for (int x = 0; x < p.width; x++) {
				const int rx = px + x, ry = py + y, shown = roomPixel(rx, ry);
				if (shown >= 0 && shown != G::kTalkColour && !onEgo(ego, rx, ry))
					n += shown != p.at(x, y);
			}
		return n;
	}
	int roomDifferences(int room, const Scumm::Actor *ego) const {
		return differences(G::roomPicture(room), 0, 0, ego);
	}
	// An object's area against its image of state 1, or against the room's picture (which
	// shows the object in its state 0).
	int objectDifferences(int object, const Scumm::Actor *ego) const {
		const G::Area a = G::objectArea(object);
		return differences(G::objectPicture(object), a.x, a.y, ego);
	}
	bool showsBackground(int room, int object, const Scumm::Actor *ego) const {
		const G::Area a = G::objectArea(object);
		return differences(cut(G::roomPicture(room), a), a.x, a.y, ego) == 0;
	}
	// The pixels of the room that an object's image changes, outside the ego's rectangle.
	int imageChange(int room, int object, const Scumm::Actor *ego) const {
		return PlayFixture::imageChange(G::roomPicture(room), G::objectPicture(object), G::objectArea(object),
		                                [=](int x, int y) { return onEgo(ego, x, y); });
	}

	// The sentence line and the verbs' text areas.
	static G::Area lineArea() { return {0, G::verbPlace(G::kSentenceLine).y, 320, G::kFontHeight}; }
	static G::Area verbArea(int verb) {
		const G::Place p = G::verbPlace(verb);
		return {p.x, p.y, G::textWidth(G::verbName(verb)) + 2, G::kFontHeight};
	}
	static G::Area iconArea(int place) {
		const G::Place p = G::verbPlace(G::kFirstInventoryVerb + place);
		return {p.x, p.y, G::kIconWidth, G::kIconHeight};
	}
	bool lineSays(const std::string &text) const { return ink(G::kSentenceColour, lineArea()) == G::textInk(text); }
	// The point in the middle of a shown thing.
	static G::Place middle(const G::Area &a) { return {a.x + a.width / 2, a.y + a.height / 2}; }

	// Loud samples in more than a beat of the songs (about 0.7 seconds) of the platform's audio.
	uint64_t listen() { return loudSamples(30); }

	// The four verbs of the panel, each in its colour.
	void expectVerbs() const {
		for (int verb : {G::kWalkTo, G::kPickUp, G::kUse, G::kOpen})
			EXPECT_EQ(ink(G::kVerbColour, verbArea(verb)), G::textInk(G::verbName(verb))) << G::verbName(verb);
	}

	// The whole game: the key, a save through the main menu, a new engine, the load, the door,
	// the inner hall and the end.
	void playFromTheStartToTheEnd() {
		Scumm::ScummEngine *&e = _e;
		const Scumm::Actor *ego = nullptr;
		auto body = [&]() { return roomPixel(ego->_pos.x, ego->_pos.y - G::kEgoHeight / 2); };
		auto at = [&](const G::Place &p) { return ego->_pos.x == p.x && ego->_pos.y == p.y && !ego->_moving; };
		WalkWatch walk;
		// Frames in which Indy stood behind the pillar, and his pixels drawn over it.
		int behindPillar = 0, overPillar = 0, besidePillar = 0;
		auto watchWalk = [&]() {
			if (!e || !ego || !ego->_visible || e->_currentRoom == 0)
				return;
			const G::Area &p = G::kPillar;
			if (e->_currentRoom != G::kHall || ego->_pos.x + G::kEgoWidth / 2 <= p.x ||
			    ego->_pos.x - G::kEgoWidth / 2 >= p.x + p.width) {
				if (ego->_moving) {
					walk.colours.insert((uint8_t)body());
					walk.frames++;
				}
				return;
			}
			behindPillar++;
			const Picture room = G::roomPicture(G::kHall);
			for (int y = ego->_pos.y - G::kEgoHeight; y < ego->_pos.y; y++)
				for (int x = ego->_pos.x - G::kEgoWidth / 2; x < ego->_pos.x + G::kEgoWidth / 2; x++) {
					const uint8_t shown = pixel(x, y);
					const bool egoColour = shown >= G::kEgoStandColour && shown <= G::kEgoTalkColour;
					if (p.contains(x, y))
						overPillar += shown != room.at(x, y);
					else
						besidePillar += egoColour;
				}
		};
		// Where the screen shows an object: its room place less the camera's.
		auto shownAt = [&](int object) {
			const G::Place m = middle(G::objectArea(object));
			return G::Place{m.x - left(), m.y};
		};
		auto onObject = [&](int object) { return [=]() { return shownAt(object); }; };
		auto onVerb = [&](int verb) { return [=]() { return middle(verbArea(verb)); }; };

		// ---- the first session: the key, then a save ----
		{
			Director d(*_system);
			d.everyFrame = [&]() {
				musicFrame();
				watchWalk();
			};
			d.then("the hall with Indy in it", [&]() { return e->_currentRoom == G::kHall && ego->_visible && lineSays("Walk to "); },
			       [&]() {
				       EXPECT_EQ(e->_version, version());
				       EXPECT_EQ(roomDifferences(G::kHall, ego), 0) << "the hall's picture, the key and the closed door in it";
				       EXPECT_TRUE(at(G::kEgoStart));
				       EXPECT_EQ(body(), G::kEgoStandColour) << "Indy stands";
				       expectVerbs();
				       EXPECT_EQ(ink(G::kKeyIconColour), 0) << "nothing held";
				       expectPalette(G::palette(), {0, 7, G::kEgoStandColour, G::kTalkColour});
				       EXPECT_EQ(musicStatus(G::kHallMusic), 1) << "the hall's music";
			       });
			songPlays(d, "the hall's song is heard", G::kHallNote);
			// The sentence line names what is under the pointer.
			d.then("the pointer onto the key", nullptr, [&]() { move(shownAt(G::kKeyObject)); });
			d.then("the line names the key", [&]() { return lineSays("Walk to key"); }, nullptr);
			moveAndClick(d, "Pick up", onVerb(G::kPickUp), [&]() {
				return ink(G::kVerbHighlight, verbArea(G::kPickUp)) == G::textInk("Pick up");
			});
			moveAndClick(d, "the key", onObject(G::kKeyObject), [&]() { return lineSays("Pick up key"); });
			d.then("Indy walks to the key and takes it", [&]() { return talkInk() > 0 && !ego->_moving; }, [&]() {
				EXPECT_TRUE(at(G::walkPlace(G::kKeyObject))) << "Indy at " << ego->_pos.x << ", " << ego->_pos.y;
				EXPECT_GT(walk.frames, 3);
				EXPECT_EQ(walk.colours, (std::set<uint8_t>{G::kEgoWalkColours[0], G::kEgoWalkColours[1]}))
				    << "both walk frames, and no other picture";
				EXPECT_EQ(talkInk(), G::textInk(G::kKeyTaken)) << "his line";
				const G::Area text = talkArea();
				EXPECT_TRUE(text.x <= ego->_pos.x - left() && ego->_pos.x - left() < text.x + text.width &&
				            text.y + text.height <= ego->_pos.y - G::kEgoHeight)
				    << "over his head";
				EXPECT_EQ(body(), G::kEgoTalkColour) << "he talks";
				EXPECT_EQ(objectDifferences(G::kKeyObject, ego), 0) << "the key is gone from the floor";
				EXPECT_EQ(ink(G::kKeyIconColour, iconArea(0)), (G::kIconWidth - 4) * (G::kIconHeight - 4)) << "the key's icon";
				EXPECT_EQ(e->getOwner(G::kKeyObject), 1);
				EXPECT_EQ(e->_inventory[0], G::kKeyObject);
			});
			d.then("his line is gone", [&]() { return talkInk() == 0; }, [&]() {
				EXPECT_EQ(body(), G::kEgoStandColour) << "he stands again";
				EXPECT_GT(behindPillar, 0) << "Indy walked behind the pillar";
				EXPECT_EQ(overPillar, 0) << "which hid him";
				EXPECT_GT(besidePillar, 0) << "where it stands, and not beside it";
				press(319);
			});
			if (!saveAndRun(d, ego))
				return;
		}

		// ---- the second session: the load, the door, the inner hall, the end ----
		walk = WalkWatch();
		bool endShown = false;
		{
			Director d(*_system);
			d.everyFrame = [&]() {
				musicFrame();
				watchWalk();
				if (e && talkInk() == G::textInk(G::kTheEnd) && e->_currentRoom == G::kInnerHall)
					endShown = true;
			};
			d.then("a new game", [&]() { return e->_currentRoom == G::kHall && ego->_visible && lineSays("Walk to "); },
			       [&]() {
				       EXPECT_TRUE(at(G::kEgoStart));
				       EXPECT_TRUE(showsBackground(G::kHall, G::kKeyObject, ego)) << "the key lies on the floor";
				       EXPECT_EQ(ink(G::kKeyIconColour), 0);
				       press(319);
			       });
			load(d);
			d.then("the saved game", [&]() { return !_system->overlayVisible && at(G::walkPlace(G::kKeyObject)) && lineSays("Walk to "); },
			       [&]() {
				       EXPECT_EQ(e->_currentRoom, G::kHall);
				       EXPECT_EQ(body(), G::kEgoStandColour);
				       EXPECT_EQ(objectDifferences(G::kKeyObject, ego), 0) << "the key is not on the floor";
				       EXPECT_EQ(roomDifferences(G::kHall, ego), imageChange(G::kHall, G::kKeyObject, ego)) << "the rest of the hall";
				       EXPECT_TRUE(showsBackground(G::kHall, G::kDoorObject, ego)) << "the door is closed";
				       EXPECT_EQ(ink(G::kKeyIconColour, iconArea(0)), (G::kIconWidth - 4) * (G::kIconHeight - 4))
				           << "the key's icon";
				       expectVerbs();
				       EXPECT_EQ(musicStatus(G::kHallMusic), 1) << "the hall's music again";
				       _notes.clear();
			       });
			songPlays(d, "the hall's song is heard again", G::kHallNote);
			// The door is locked.
			moveAndClick(d, "Open", onVerb(G::kOpen), [&]() { return ink(G::kVerbHighlight, verbArea(G::kOpen)) > 0; });
			moveAndClick(d, "the door", onObject(G::kDoorObject), [&]() { return lineSays("Open door"); });
			d.then("Indy at the door, saying it is locked", [&]() { return talkInk() > 0 && !ego->_moving; }, [&]() {
				EXPECT_TRUE(at(G::walkPlace(G::kDoorObject)));
				EXPECT_EQ(talkInk(), G::textInk(G::kLocked));
				EXPECT_TRUE(showsBackground(G::kHall, G::kDoorObject, ego));
			});
			// The key on the door.
			d.then("his line is gone", [&]() { return talkInk() == 0; }, nullptr);
			moveAndClick(d, "Use", onVerb(G::kUse), [&]() { return ink(G::kVerbHighlight, verbArea(G::kUse)) > 0; });
			moveAndClick(d, "the key's icon", [&]() { return middle(iconArea(0)); }, [&]() { return lineSays("Use "); });
			d.then("the line waits for what to use the key with", [&]() { return lineSays("Use key with "); },
			       [&]() { move(shownAt(G::kDoorObject)); });
			d.then("the line names the door", [&]() { return lineSays("Use key with door"); },
			       [&]() { click(shownAt(G::kDoorObject)); });
			d.then("the door opens", [&]() { return talkInk() > 0; }, [&]() {
				EXPECT_EQ(talkInk(), G::textInk(G::kDoorOpens));
				EXPECT_EQ(objectDifferences(G::kDoorObject, ego), 0) << "the open door";
				EXPECT_EQ(e->getState(G::kDoorObject), 1);
				EXPECT_FALSE(e->getClass(G::kDoorObject, G::kLockedClass)) << "no longer locked";
				EXPECT_TRUE(soundPlays(G::kDoorSound)) << "the door's sound plays";
			});
			d.then("his line is gone", [&]() { return talkInk() == 0; }, nullptr);
			// Through the door.
			moveAndClick(d, "the open door", onObject(G::kDoorObject), [&]() { return lineSays("Walk to door"); });
			d.then("the inner hall", [&]() { return e->_currentRoom == G::kInnerHall && ego->_visible; }, [&]() {
				if (songsChangeAtOnce()) {
					EXPECT_EQ(musicStatus(G::kHallMusic), 0) << "the hall's music ends";
					EXPECT_EQ(musicStatus(G::kInnerHallMusic), 1) << "the inner hall's begins";
				}
				_notes.clear();
			});
			if (!songsChangeAtOnce())
				d.then("the hall's music gives way to the inner hall's",
				       [&]() { return musicStatus(G::kHallMusic) == 0 && musicStatus(G::kInnerHallMusic) == 1; }, nullptr);
			songPlays(d, "the inner hall's song is heard", G::kInnerHallNote);
			d.then("Indy walks in and looks round", [&]() { return talkInk() > 0; }, [&]() {
				EXPECT_TRUE(at(G::kInnerHallWalk));
				EXPECT_EQ(talkInk(), G::textInk(G::kArrived));
				EXPECT_EQ(struck(G::kHallNote), 0) << "the hall's song is silent";
			});
			d.then("his line is gone", [&]() { return talkInk() == 0; }, [&]() {
				EXPECT_EQ(roomDifferences(G::kInnerHall, ego), 0) << "the inner hall's picture";
				EXPECT_EQ(left(), 0);
			});
			// The idol lies beyond the screen's right edge: Indy walks that way first.
			const G::Place floor = rightFloor();
			moveAndClick(d, "the floor at the right edge", [=]() { return floor; }, [&]() { return lineSays("Walk to "); });
			d.then("Indy walks right and the camera follows", [&]() { return ego->_moving; }, nullptr);
			d.then("Indy stops", [&]() { return !ego->_moving; }, [&]() {
				EXPECT_EQ(ego->_pos.x, floor.x) << "he walked to where the room was clicked";
				EXPECT_GT(left(), 0) << "the camera followed him";
				EXPECT_TRUE(showsBackground(G::kInnerHall, G::kIdolObject, ego)) << "the idol comes into view";
				EXPECT_EQ(roomDifferences(G::kInnerHall, ego), 0) << "the part of the inner hall the camera shows";
			});
			moveAndClick(d, "Pick up", onVerb(G::kPickUp), [&]() { return ink(G::kVerbHighlight, verbArea(G::kPickUp)) > 0; });
			moveAndClick(d, "the idol", onObject(G::kIdolObject), [&]() { return lineSays("Pick up idol"); });
			d.then("Indy takes the idol", [&]() { return talkInk() > 0 && !ego->_moving; }, [&]() {
				EXPECT_TRUE(at(G::walkPlace(G::kIdolObject)));
				EXPECT_EQ(roomDifferences(G::kInnerHall, ego), imageChange(G::kInnerHall, G::kIdolObject, ego));
				EXPECT_EQ(talkInk(), G::textInk(G::kIdolTaken));
				EXPECT_EQ(objectDifferences(G::kIdolObject, ego), 0) << "the idol is gone";
				EXPECT_EQ(ink(G::kIdolIconColour, iconArea(1)), (G::kIconWidth - 4) * (G::kIconHeight - 4));
			});
			runSession(d, ego);
			if (!e)
				return;
		}
		EXPECT_TRUE(endShown) << "the closing words";
		EXPECT_TRUE(e->_quitRequested) << "the game ended itself";
	}
};

} // namespace game_play
} // End of namespace ScummTest

#endif
