// The version 8 game played from its start to its end through the engine's main loop: the
// pointer moves onto what the screen shows and clicks there; the game is saved through the
// main menu on the deck, quit, started again on the same folder and loaded, and then played
// down into the hold and on to the end that its last script brings.
#include "scumm/actor.h"
#include "scumm/imuse_digi/dimuse.h"
#include "scumm/scumm.h"
#include "support/scumm/v8_game.h"

#include "game_play_base.h"

#include <algorithm>
#include <set>
#include <string>

namespace ScummTest {
namespace game_play_v8_test {

using namespace ScummTestData;
namespace G = ScummTestData::V8Game;
using game_play::Director;

// Plays a whole version 8 game as two Director sessions and judges it by what reaches the screen
// and the mixer. Steps are queued with a condition to wait for and checks or input to follow;
// texts are recognised by their count of coloured pixels, and objects by comparing the screen with
// reference pictures. A hook run on every frame fires the timer, plays out the audio and gathers
// evidence about the walking that later steps read. The first session must end in a save before
// the second can load it, and the loudness measured on the deck in the first is the yardstick for
// the second.
class GamePlayV8 : public game_play::PlayFixture {
protected:
	void SetUp() override {
		// The call names ScummFixture itself, so a SetUp of PlayFixture would be passed over; the
		// game's files are then written here.
		ScummFixture::SetUp();
		writeFiles(G::files());
	}
	const char *target() const override { return G::kTarget; }
	int screenWidth() const override { return G::kScreenWidth; }

	static bool onEgo(const Scumm::Actor *ego, int x, int y) { return PlayFixture::onEgo(ego, x, y, G::kEgoWidth, G::kEgoHeight); }
	using PlayFixture::ink;
	// Without the using-declaration above, this overload would hide the base's two-argument ink
	// and the call here would not compile.
	int ink(uint8_t colour) const { return ink(colour, G::Area{0, 0, G::kScreenWidth, G::kScreenHeight}); }
	// The area stops at the panel's top, so nothing drawn among the verbs or icons can add to the
	// count that is compared with a line's ink.
	int talkInk() const { return ink(G::kTalkColour, G::Area{0, 0, G::kScreenWidth, G::kPanelTop}); }
	G::Area talkArea() const { return inkArea(G::kTalkColour, G::Area{0, 0, G::kScreenWidth, G::kPanelTop}); }
	// Pixels of a picture placed at (px, py) of the room that the screen shows otherwise,
	// outside the ego's rectangle and the talk text with its outline.
	int differences(const Picture &p, int px, int py, const Scumm::Actor *ego) const {
		G::Area text = {0, 0, 0, 0};
		if (talkInk() > 0) {
			text = talkArea();
			// The area found covers the letters' own colour, so it grows by 3 on every side to
			// take in the outline: x 50 and width 100 become x 47 and width 106.
			text = {text.x - 3, text.y - 3, text.width + 6, text.height + 6};
		}
		int n = 0;
		for (int y = 0; y < p.height; y++)
			for (int x = 0; x < p.width; x++) {
				// The same pair serves as the room position and as the argument of pixel, with no
				// scroll added in between.
				const int rx = px + x, ry = py + y;
				if (!text.contains(rx, ry) && !onEgo(ego, rx, ry))
					n += pixel(rx, ry) != p.at(x, y);
			}
		return n;
	}
	// The room above the panel.
	int roomDifferences(int room, const Scumm::Actor *ego) const {
		Picture all = G::roomPicture(room);
		all.height = G::kPanelTop;
		// The width is unchanged, so cutting the vector's end drops the bottom rows and keeps its
		// size in step with the new height.
		all.pixels.resize((size_t)all.width * all.height);
		return differences(all, 0, 0, ego);
	}
	// The object's picture is its changed look, such as bare planks or an open hatch, so 0 means
	// that the change is on screen.
	int objectDifferences(int object, const Scumm::Actor *ego) const {
		const G::Area a = G::objectArea(object);
		return differences(G::objectPicture(object), a.x, a.y, ego);
	}
	// The opposite check: the room's own picture has the key lying there and the hatch closed, so
	// a match means the object still has its first look.
	bool showsBackground(int room, int object, const Scumm::Actor *ego) const {
		const G::Area a = G::objectArea(object);
		return differences(cut(G::roomPicture(room), a), a.x, a.y, ego) == 0;
	}
	// The pixels of the room an object's image changes, outside the ego's rectangle.
	int imageChange(int room, int object, const Scumm::Actor *ego) const {
		// Serves as the expected value of roomDifferences after an object has changed; if the two
		// are equal, nothing else in the room differs.
		return PlayFixture::imageChange(G::roomPicture(room), G::objectPicture(object), G::objectArea(object),
		                                [=](int x, int y) { return onEgo(ego, x, y); });
	}

	static G::Area lineArea() { return {0, G::verbPlace(G::kSentenceLine).y, G::kScreenWidth, G::kFontHeight}; }
	static G::Area verbArea(int verb) {
		const G::Place p = G::verbPlace(verb);
		return {p.x, p.y, G::textWidth(G::verbName(verb)) + 2, G::kFontHeight};
	}
	static G::Area iconArea(int place) {
		// Inventory places are verbs with consecutive numbers, so place 0 is the first icon and
		// place 1 the second.
		const G::Place p = G::verbPlace(G::kFirstInventoryVerb + place);
		return {p.x, p.y, G::kIconWidth, G::kIconHeight};
	}
	// This compares amounts of ink and does not read letters: "Walk to " stops matching once "key"
	// is drawn behind it, because the extra letters raise the count.
	bool lineSays(const std::string &text) const { return ink(G::kSentenceColour, lineArea()) == G::textInk(text); }
	void expectVerbs() const {
		// The verbs must be in their plain colour, so the pointer may not rest on one of them when
		// this is called: a verb under it is drawn in the highlight colour.
		for (int verb : {G::kWalkTo, G::kPickUp, G::kUse, G::kOpen})
			EXPECT_EQ(ink(G::kVerbColour, verbArea(verb)), G::textInk(G::verbName(verb))) << G::verbName(verb);
	}
	// The icon's inside, in its colour.
	static int iconInk() { return (G::kIconWidth - 4) * (G::kIconHeight - 4); }
	static G::Place middle(const G::Area &a) { return {a.x + a.width / 2, a.y + a.height / 2}; }

	// The iMUSE Digital track that plays a sound, or null.
	Scumm::IMuseDigital::Track *track(int soundId) const {
		// Needs a running engine with a digital player. A track that has been asked to stop no
		// longer counts as playing.
		Scumm::IMuseDigital *imuse = _e->_imuseDigitalPlayer;
		for (Scumm::IMuseDigital::Track *t : imuse->_tracks)
			if (t->used && !t->stopRequested && t->soundId == soundId)
				return t;
		return nullptr;
	}
	// The music tracks that play (the one that fades out among them), by their songs.
	std::set<std::string> music() const {
		// Being a set, it holds a song once even if two tracks carry it, as can happen while one
		// of them fades.
		std::set<std::string> songs;
		for (Scumm::IMuseDigital::Track *t : _e->_imuseDigitalPlayer->_tracks)
			if (t->used && !t->stopRequested && t->volGroupId == Scumm::IMuseDigital::kVolGroupMusic)
				songs.insert(t->soundName);
		return songs;
	}
	// The platform's audio is played out as the clock runs, as a sound card would: what the
	// mixer gives for the time since the last call, and the largest sample in it.
	uint32 _mixedUntil = 0;
	int playOut() {
		const uint32 now = _system->millis;
		// If the clock went back or leapt by more than a minute, the mark restarts at now, which
		// gives 0 frames. Testing for a smaller now first matters because the unsigned subtraction
		// would wrap.
		if (now < _mixedUntil || now - _mixedUntil > 60000)
			_mixedUntil = now;
		// Milliseconds become stereo frames: 100 ms at a rate of 44100 would be 4410 frames, so
		// 8820 samples and 17640 bytes.
		const size_t frames = (size_t)(now - _mixedUntil) * (size_t)_system->outputRate / 1000;
		_mixedUntil = now;
		std::vector<int16_t> buffer(2 * frames);
		// With no frames the mixer is not called at all, and silence is reported.
		if (!frames || !_system->mix((byte *)buffer.data(), (int)buffer.size() * 2))
			return 0;
		int most = 0;
		for (int16_t v : buffer)
			most = std::max(most, std::abs((int)v));
		return most;
	}
	// The largest sample heard in a fifth of a second, after another fifth to settle.
	int heard() {
		// These two rounds also use up whatever time has passed since the last playOut, so older
		// sound cannot enter the measurement. A call moves the clock on by 400 ms altogether.
		for (int i = 0; i < 2; i++) {
			_system->advanceMillis(100);
			_system->fireTimer();
			playOut();
		}
		int most = 0;
		for (int i = 0; i < 2; i++) {
			_system->advanceMillis(100);
			// The timer goes first because it feeds the digital tracks that playOut then draws
			// from.
			_system->fireTimer();
			most = std::max(most, playOut());
		}
		return most;
	}
};

TEST_F(GamePlayV8, FromTheStartToTheEndWithASaveAndALoadInTheMiddle) {
	// A reference to the fixture's pointer, so the lambdas below follow _e when it changes between
	// the sessions; a copy would keep the old engine's address.
	Scumm::ScummEngine *&e = _e;
	const Scumm::Actor *ego = nullptr;
	// The actor's position is at his feet, so half his height up lies the middle of his body,
	// whose colour tells standing, walking and talking apart.
	auto body = [&]() { return (int)pixel(ego->_pos.x, ego->_pos.y - G::kEgoHeight / 2); };
	auto at = [&](const G::Place &p) { return ego->_pos.x == p.x && ego->_pos.y == p.y && !ego->_moving; };
	std::set<int> walkColours;
	int deckLoudness = 0;
	int walkFrames = 0;
	// Frames in which Guybrush stood behind the mast, his pixels drawn over it and beside it.
	int behindMast = 0, overMast = 0, besideMast = 0;
	auto everyFrame = [&]() {
		// Timer and audio come before the early return, so the sound runs on in frames where there
		// is no engine, no ego or no walking.
		_system->fireTimer();
		playOut();
		// Walking, not the turn to face what he walked to.
		if (!e || !ego || !ego->_visible || e->_currentRoom == 0 ||
		    !(ego->_moving & (Scumm::MF_NEW_LEG | Scumm::MF_IN_LEG | Scumm::MF_LAST_LEG)))
			return;
		const G::Area &m = G::kMast;
		// True when his width lies wholly to one side of the mast. With a width of 16 and a mast
		// from x 100, he is clear at x 92 (92 + 8 = 100) and overlaps it at 93.
		if (e->_currentRoom != G::kDeck || ego->_pos.x + G::kEgoWidth / 2 <= m.x || ego->_pos.x - G::kEgoWidth / 2 >= m.x + m.width) {
			// Sampled only clear of the mast, since behind it body() could read the mast's colour
			// and spoil the set.
			walkColours.insert(body());
			return;
		}
		behindMast++;
		const Picture deck = G::roomPicture(G::kDeck);
		for (int y = ego->_pos.y - G::kEgoHeight; y < ego->_pos.y; y++)
			for (int x = ego->_pos.x - G::kEgoWidth / 2; x < ego->_pos.x + G::kEgoWidth / 2; x++) {
				// Inside the mast's rectangle any departure from the empty deck counts against the
				// hiding. Outside it his own colours are counted, which proves that he was drawn
				// at all; without that, an absent figure would pass too.
				const uint8_t shown = pixel(x, y);
				if (m.contains(x, y))
					overMast += shown != deck.at(x, y);
				else
					besideMast += shown >= G::kEgoStandColour && shown <= G::kEgoTalkColour;
			}
		walkFrames++;
	};
	// The inner lambda copies the object number because it outlives this call, and it works out
	// the place when it is run.
	auto onObject = [&](int object) { return [=]() { return middle(G::objectArea(object)); }; };
	auto onVerb = [&](int verb) { return [=]() { return middle(verbArea(verb)); }; };

	// ---- the first session: the key, then a save ----
	{
		Director d(*_system);
		// The Director gets a copy of the function, but its captures are references, so the
		// counters it changes are the ones declared above.
		d.everyFrame = everyFrame;
		d.then("the deck with Guybrush on it", [&]() { return e->_currentRoom == G::kDeck && ego->_visible && lineSays("Walk to "); },
		       [&]() {
			       EXPECT_EQ(e->_version, 8);
			       EXPECT_EQ(roomDifferences(G::kDeck, ego), 0) << "the deck, the key and the closed hatch on it";
			       EXPECT_TRUE(at(G::kEgoStart));
			       EXPECT_EQ(body(), G::kEgoStandColour) << "he stands";
			       expectVerbs();
			       // Searches the whole screen, so the icon may not appear in any inventory place.
			       EXPECT_EQ(ink(G::kKeyIconColour), 0) << "nothing held";
			       expectPalette(G::palette(), {0, 7, G::kEgoStandColour, G::kTalkColour});
			       EXPECT_EQ(music(), std::set<std::string>{G::kDeckSong}) << "the deck's music";
			       // Kept as the reference for three later checks: the music after the load, the
			       // hatch's sound over it, and the hold's quieter or louder wave.
			       deckLoudness = heard();
			       EXPECT_GT(deckLoudness, 0) << "its wave in the mix";
		       });
		d.then("the pointer onto the key", nullptr, [&]() { move(onObject(G::kKeyObject)()); });
		d.then("the line names the key", [&]() { return lineSays("Walk to key"); }, nullptr);
		moveAndClick(d, "Pick up", onVerb(G::kPickUp),
		             [&]() { return ink(G::kVerbHighlight, verbArea(G::kPickUp)) == G::textInk("Pick up"); });
		moveAndClick(d, "the key", onObject(G::kKeyObject), [&]() { return lineSays("Pick up key"); });
		// Waiting for _moving to clear as well lets the turn towards the key finish, which the
		// position check in at() also demands.
		d.then("Guybrush walks to the key and takes it", [&]() { return talkInk() > 0 && !ego->_moving; }, [&]() {
			EXPECT_TRUE(at(G::walkPlace(G::kKeyObject))) << "at " << ego->_pos.x << ", " << ego->_pos.y;
			EXPECT_GT(walkFrames, 3);
			EXPECT_EQ(walkColours, (std::set<int>{G::kEgoWalkColours[0], G::kEgoWalkColours[1]}))
			    << "both walk pictures, and no other";
			EXPECT_EQ(talkInk(), G::textInk(G::kKeyTaken)) << "his line";
			const G::Area text = talkArea();
			EXPECT_LE(std::abs(text.x + text.width / 2 - ego->_pos.x), 4) << "centred on him";
			EXPECT_LE(text.y + text.height, ego->_pos.y - G::kEgoHeight) << "over his head";
			EXPECT_GT(text.y, ego->_pos.y - 100) << "not far above";
			EXPECT_EQ(body(), G::kEgoTalkColour) << "he talks";
			EXPECT_EQ(objectDifferences(G::kKeyObject, ego), 0) << "the key is gone from the planks";
			EXPECT_EQ(ink(G::kKeyIconColour, iconArea(0)), iconInk()) << "the key's icon";
			EXPECT_EQ(e->getOwner(G::kKeyObject), 1);
		});
		d.then("his line is gone", [&]() { return talkInk() == 0; }, [&]() {
			EXPECT_EQ(body(), G::kEgoStandColour) << "he stands again";
			EXPECT_GT(behindMast, 0) << "he walked behind the mast";
			EXPECT_EQ(overMast, 0) << "which hid him";
			EXPECT_GT(besideMast, 0) << "where it stands, and not beside it";
			press(319); // F5
		});
		// The steps above have only been queued so far, while ego is still null; they are played
		// from here. Without a save there is nothing to load, so the test ends.
		if (!saveAndRun(d, ego))
			return;
	}

	// ---- the second session: the load, the hatch, the hold, the end ----
	walkColours.clear();
	// Cleared so that the walking colours checked at the treasure come from this session alone.
	walkFrames = 0;
	bool endShown = false;
	{
		Director d(*_system);
		d.everyFrame = [&]() {
			everyFrame();
			// Noted as it happens, because the words can no longer be read off the screen once the
			// session has ended.
			if (e && e->_currentRoom == G::kHold && talkInk() == G::textInk(G::kTheEnd))
				endShown = true;
		};
		// The new game is seen with the key back on the planks before loading, so the state found
		// afterwards must come from the save.
		d.then("a new game", [&]() { return e->_currentRoom == G::kDeck && ego->_visible && lineSays("Walk to "); }, [&]() {
			EXPECT_TRUE(at(G::kEgoStart));
			EXPECT_TRUE(showsBackground(G::kDeck, G::kKeyObject, ego)) << "the key lies on the planks";
			EXPECT_EQ(ink(G::kKeyIconColour), 0);
			press(319);
		});
		load(d);
		// His place beside the key tells the loaded game from the new one, in which he stands at
		// the start.
		d.then("the saved game", [&]() { return !_system->overlayVisible && at(G::walkPlace(G::kKeyObject)) && lineSays("Walk to "); },
		       [&]() {
			       EXPECT_EQ(e->_currentRoom, G::kDeck);
			       EXPECT_EQ(body(), G::kEgoStandColour);
			       EXPECT_EQ(objectDifferences(G::kKeyObject, ego), 0) << "the key is not on the planks";
			       EXPECT_EQ(roomDifferences(G::kDeck, ego), imageChange(G::kDeck, G::kKeyObject, ego)) << "the rest of the deck";
			       EXPECT_TRUE(showsBackground(G::kDeck, G::kHatchObject, ego)) << "the hatch is closed";
			       EXPECT_EQ(ink(G::kKeyIconColour, iconArea(0)), iconInk()) << "the key's icon";
			       expectVerbs();
			       EXPECT_EQ(music(), std::set<std::string>{G::kDeckSong}) << "the deck's music again";
			       EXPECT_EQ(heard(), deckLoudness);
		       });
		// The hatch is locked.
		moveAndClick(d, "Open", onVerb(G::kOpen), [&]() { return ink(G::kVerbHighlight, verbArea(G::kOpen)) > 0; });
		moveAndClick(d, "the hatch", onObject(G::kHatchObject), [&]() { return lineSays("Open hatch"); });
		d.then("Guybrush at the hatch, saying it is locked", [&]() { return talkInk() > 0 && !ego->_moving; }, [&]() {
			EXPECT_TRUE(at(G::walkPlace(G::kHatchObject)));
			EXPECT_EQ(talkInk(), G::textInk(G::kLocked));
			EXPECT_TRUE(showsBackground(G::kDeck, G::kHatchObject, ego));
		});
		// The key on the hatch.
		d.then("his line is gone", [&]() { return talkInk() == 0; }, nullptr);
		moveAndClick(d, "Use", onVerb(G::kUse), [&]() { return ink(G::kVerbHighlight, verbArea(G::kUse)) > 0; });
		// The line does not name an icon under the pointer: it still reads "Use " at the click,
		// and the key's name follows afterwards.
		moveAndClick(d, "the key's icon", [&]() { return middle(iconArea(0)); }, [&]() { return lineSays("Use "); });
		d.then("the line waits for what to use the key with", [&]() { return lineSays("Use key with "); },
		       [&]() { move(onObject(G::kHatchObject)()); });
		d.then("the line names the hatch", [&]() { return lineSays("Use key with hatch"); },
		       [&]() { click(onObject(G::kHatchObject)()); });
		d.then("the hatch opens", [&]() { return talkInk() > 0; }, [&]() {
			EXPECT_EQ(talkInk(), G::textInk(G::kHatchOpens));
			EXPECT_EQ(objectDifferences(G::kHatchObject, ego), 0) << "the open hatch";
			EXPECT_EQ(e->getState(G::kHatchObject), 1);
			EXPECT_FALSE(e->getClass(G::kHatchObject, G::kLockedClass)) << "no longer locked";
			// Looked up before heard(), which moves the clock on and might outlast the sound.
			EXPECT_NE(track(G::kHatchSound), nullptr) << "the hatch's sound plays";
			EXPECT_GT(heard(), deckLoudness) << "over the music";
		});
		d.then("his line is gone", [&]() { return talkInk() == 0; }, nullptr);
		// Through the hatch.
		moveAndClick(d, "the open hatch", onObject(G::kHatchObject), [&]() { return lineSays("Walk to hatch"); });
		d.then("the hold", [&]() { return e->_currentRoom == G::kHold && ego->_visible; }, [&]() {
			// Asks only whether the hold's song is among the tracks, since the deck's may still be
			// fading; the exact set is checked after his line.
			EXPECT_EQ(music().count(G::kHoldSong), 1u) << "the hold's music, from the second disk's bundle";
		});
		d.then("Guybrush walks down and looks round", [&]() { return talkInk() > 0; }, [&]() {
			EXPECT_TRUE(at(G::kHoldWalk));
			EXPECT_EQ(talkInk(), G::textInk(G::kArrived));
		});
		d.then("his line is gone", [&]() { return talkInk() == 0; }, [&]() {
			EXPECT_EQ(roomDifferences(G::kHold, ego), 0) << "the hold's picture";
			EXPECT_EQ(music(), std::set<std::string>{G::kHoldSong}) << "the deck's music has faded";
			// Loudness follows the wave's level: at half the deck's level, a reading of 600 would
			// become 300, give or take 2 for rounding. It needs the hold's song alone, hence its
			// place after the check above.
			EXPECT_NEAR(heard(), deckLoudness * G::kHoldLevel / G::kDeckLevel, 2) << "the hold's wave";
		});
		moveAndClick(d, "Pick up", onVerb(G::kPickUp), [&]() { return ink(G::kVerbHighlight, verbArea(G::kPickUp)) > 0; });
		moveAndClick(d, "the treasure", onObject(G::kTreasureObject), [&]() { return lineSays("Pick up treasure"); });
		d.then("Guybrush takes the treasure", [&]() { return talkInk() > 0 && !ego->_moving; }, [&]() {
			EXPECT_TRUE(at(G::walkPlace(G::kTreasureObject)));
			// His words are still up: roomDifferences leaves their area out but imageChange does
			// not, so the two agree only while the text is clear of the treasure.
			EXPECT_EQ(roomDifferences(G::kHold, ego), imageChange(G::kHold, G::kTreasureObject, ego));
			EXPECT_EQ(talkInk(), G::textInk(G::kTreasureTaken));
			EXPECT_EQ(objectDifferences(G::kTreasureObject, ego), 0) << "the treasure is gone";
			// The key still fills place 0, so the treasure appears in place 1.
			EXPECT_EQ(ink(G::kTreasureIconColour, iconArea(1)), iconInk());
			EXPECT_EQ(walkColours, (std::set<int>{G::kEgoWalkColours[0], G::kEgoWalkColours[1]}));
		});
		runSession(d, ego);
		// The closing checks read the engine, so they are skipped if the session left none.
		if (!e)
			return;
	}
	EXPECT_TRUE(endShown) << "the closing words";
	EXPECT_TRUE(e->_quitRequested) << "the game ended itself";
	EXPECT_TRUE(music().empty()) << "the music faded at the end";
}

} // namespace game_play_v8_test
} // End of namespace ScummTest
