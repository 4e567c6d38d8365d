// The builder's small Inherit the Earth game played from start to end through the engine's
// main loop, as a player would: pointer moves and clicks on what the screen shows, the key
// taken and used on the door, a save through the option panel, quit through its quit box,
// a new engine on the folder, the load through the panel, the way out and the end the
// garden's script reaches. Each step checks the frame, the palette, Rif's place and frame,
// the text, the inventory strip, the effects in the mixer and the notes the songs send.
#include "game_play_fixture.h"

#include "saga/actor.h"
#include "saga/interface.h"
#include "saga/render.h"
#include "saga/scene.h"
#include "saga/sound.h"
#include "common/savefile.h"
#include "support/saga/small_game.h"
#include "support/play_steps.h"
#include "support/ticking_system.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <set>

using namespace SagaTest;
using SagaData::SmallGameLayout;

namespace game_play_test {

// Screen places of the interface, from the panels' tables.
const Common::Point kPickUpVerb(52 + 28, 148 + 26 + 5);
const Common::Point kWalkToVerb(52 + 28, 148 + 4 + 5);
const Common::Point kOpenVerb(110 + 28, 148 + 4 + 5);
const Common::Point kUseVerb(110 + 28, 148 + 26 + 5);
const Common::Point kFirstBox(181 + 13, 148 + 6 + 9);
const Common::Point kSaveReminder(308 + 6, 137 + 6);
// The option panel at (8, 8), its quit box at (64, 54) and its save box at (74, 44).
const Common::Point kOptionSave(8 + 241 + 28, 8 + 98 + 8);
const Common::Point kOptionLoad(8 + 164 + 28, 8 + 98 + 8);
const Common::Point kOptionContinue(8 + 13 + 67, 8 + 98 + 8);
const Common::Point kOptionQuit(8 + 13 + 67, 8 + 79 + 8);
const Common::Point kQuitQuit(64 + 11 + 30, 54 + 17 + 8);
const Common::Point kSaveBoxSave(74 + 11 + 30, 44 + 37 + 8);
const int kStatusTextColor = 186, kStatusBackground = 15;
// The save list's second line (the first is the new save's).
const Common::Point kSaveListLine1(8 + 166 + 20, 8 + 20 + 1 + 9 + 4);

class SagaGamePlay : public SagaPlayFixture {
protected:
	void SetUp() override { setUpGame(SagaData::smallGame(), "ite", 320); }
	static const SmallGameLayout &l() { return SagaData::smallGameLayout(); }

	// A play from the intro to the garden: the intro's animation, dissolves and narration,
	// the cellar's walks, speech coming and going, verbs and the status line under the
	// pointer, the key taken into the inventory, the option panel over the scene and gone
	// again, the door opening and the way into the garden.
	std::vector<Step> introToGarden(uint32 &begun) {
		return {
		    { "the intro", [this]() { return introShown(); }, [this, &begun]() { begun = _system.millis; }, 0 },
		    { "its animation and the next scenes play", [this, &begun]() { return _system.millis - begun >= 15000 || cellarShown(); },
		      [this]() {
			      if (!cellarShown())
				      key(27);
		      },
		      0 },
		    { "the cellar, quiet", [this]() { return cellarShown() && silentScene(); },
		      [this]() {
			      point(Common::Point(l().keyX, l().keyY - 5));
			      point(Common::Point(l().doorLeft + 10, 100));
			      click(Common::Point(200, 110));
		      } },
		    { "east", [this]() { return quiet() && std::abs(rifX() - 200) < 4; },
		      [this]() {
			      click(kPickUpVerb);
			      point(Common::Point(l().keyX, l().keyY - 5));
		      } },
		    { "the status line names the key", [this]() { return statusShows("Pick Up the key"); },
		      [this]() { click(Common::Point(l().keyX, l().keyY - 5)); } },
		    { "the key found", [this]() { return says(l().found); }, nullptr, 0 },
		    { "the key in the box", [this]() { return quiet() && keyInFirstBox(); }, [this]() { click(kFirstBox); } },
		    { "Rif looks at it", [this]() { return says(l().looked); }, nullptr, 0 },
		    { "the options", [this]() { return quiet(); }, [this]() { click(kSaveReminder); } },
		    { "the option panel; continue", [this]() { return optionPanelShown(); }, [this]() { click(kOptionContinue); } },
		    { "the key on the door", [this]() { return ui()->getMode() == Saga::kModeMain && quiet(); },
		      [this]() {
			      click(kUseVerb);
			      click(kFirstBox);
			      click(Common::Point(l().doorLeft + 10, 100));
		      } },
		    { "the door opens", [this]() { return says(l().opened); }, nullptr, 0 },
		    { "walk out", [this]() { return quiet(); },
		      [this]() {
			      click(kWalkToVerb);
			      click(Common::Point(l().exitLeft + 10, 100));
		      } },
		    { "the garden", [this]() { return gardenShown(); }, nullptr, 0 },
		    { "the garden's script ends the game", [this]() { return says(l().farewell); }, nullptr, 0 },
		};
	}

	// What the game shows, for a step waited for in vain.
	std::string state() const override {
		const Saga::ActiveSpeech &sp = _engine->_actor->activeSpeech();
		return "scene " + std::to_string(_engine->_scene->currentSceneNumber()) + ", mode " +
		       std::to_string(_engine->_interface->getMode()) + ", Rif at " + std::to_string(rifX()) + "," +
		       std::to_string(rifY()) + " action " + std::to_string(rif()->_currentAction) + " frame " +
		       std::to_string(rif()->_frameNumber) + ", cellar " + std::to_string(cellarShown()) + ", garden " +
		       std::to_string(gardenShown()) + ", " + std::to_string(_sequencer.notes.size()) + " notes, speech " +
		       (sp.stringsCount ? sp.strings[0] : "(none)") + ", inventory " +
		       std::to_string(_engine->_interface->inventoryCount()) + ", status \"" +
		       _engine->_interface->statusText() + "\"";
	}
	// ---- what the player sees ----
	// The scene's picture, away from the actors and the text: the whole band of rows
	// from 124 down to the status line (where the followers' feet may stand), and the wall (or sky) rows 0 to 9.
	// The intro's first narration: its picture (the whole screen) in its colours above
	// the lines of text.
	bool introShown() const {
		const std::vector<uint8_t> p = SagaData::patternPixels(320, 200, 61);
		for (int y = 0; y < 160; y++)
			for (int x = 0; x < 320; x++)
				if (screenAt(x, y) != p[(size_t)y * 320 + x])
					return false;
		const std::vector<uint8_t> c = SagaData::rampPalette(61);
		for (int i = 0; i < 256; i++)
			for (int k = 0; k < 3; k++)
				if (_system.palette[i * 4 + k] != c[(size_t)i * 3 + k])
					return false;
		return true;
	}
	static bool actorColour(int c) { return c >= 100 && c < 108; }
	bool cellarShown() const {
		for (int x = 0; x < 320; x++) {
			for (int y = 0; y < 10; y++) {
				const bool door = x >= l().doorLeft && x < l().doorRight && y >= l().doorTop;
				if (screenAt(x, y) != (door ? l().doorColor : l().wallColor))
					return false;
			}
			for (int y = 124; y < 137; y++) {
				const bool door = x >= l().doorLeft && x < l().doorRight;
				if (screenAt(x, y) != (door ? l().doorColor : l().floorColor) && !actorColour(screenAt(x, y)))
					return false;
			}
		}
		return paletteOf(32);
	}
	bool gardenShown() const {
		for (int x = 0; x < 320; x++) {
			for (int y = 0; y < 10; y++)
				if (screenAt(x, y) != l().gardenSkyColor)
					return false;
			for (int y = 124; y < 137; y++)
				if (screenAt(x, y) != l().gardenGrassColor && !actorColour(screenAt(x, y)))
					return false;
		}
		return paletteOf(33);
	}
	bool paletteOf(int seed) const {
		const std::vector<uint8_t> p = SagaData::rampPalette(seed);
		for (int c : { l().wallColor, l().floorColor, l().gardenSkyColor, 100, 101 })
			for (int k = 0; k < 3; k++)
				if (_system.palette[c * 4 + k] != p[(size_t)c * 3 + k])
					return false;
		return true;
	}
	Saga::Interface *ui() const { return _engine->_interface; }
	Saga::ActorData *rif() const { return _engine->_actor->getActor(1); }
	int rifX() const { return rif()->_location.x / 4; }
	int rifY() const { return rif()->_location.y / 4; }
	// Rif as drawn: his frame's colour (100 + frame) in the 7 x 16 block above his feet,
	// but where a follower (drawn in the same colours) stands in front of him.
	bool rifShown(int frame) const {
		if (rif()->_frameNumber != frame)
			return false;
		int his = 0;
		for (int y = rifY() - 16; y < rifY(); y++)
			for (int x = rifX() - 3; x < rifX() + 4; x++) {
				if (!actorColour(screenAt(x, y)))
					return false;
				his += screenAt(x, y) == 100 + frame;
			}
		return his >= 7 * 16 / 2;
	}
	bool idle() const { return rif()->_currentAction == Saga::kActionIdle; }
	// The key lying in the cellar: its 9 x 10 block (the first column is transparent).
	bool keyOnTheFloor() const {
		const int x = l().keyX + l().keyAnchorX + 1, y = l().keyY + l().keyAnchorY;
		return count(x, y, x + l().keyWidth - 1, y + l().keyHeight, l().keyColor) == (l().keyWidth - 1) * l().keyHeight;
	}
	bool keyInTheScene() const { return count(0, 0, 320, 137, l().keyColor) > 0; }
	// In the first inventory box (27 x 18 at 181, 154): centred, moved by its anchor.
	bool keyInFirstBox() const {
		const int x = 181 + l().keyAnchorX + (27 - l().keyWidth) / 2 + 1, y = 154 + l().keyAnchorY + (18 - l().keyHeight) / 2;
		return count(x, y, x + l().keyWidth - 1, y + l().keyHeight, l().keyColor) == (l().keyWidth - 1) * l().keyHeight;
	}
	// What Rif says: the engine's sentence and its letters in his colour over the scene.
	bool says(const std::string &text) const {
		const Saga::ActiveSpeech &s = _engine->_actor->activeSpeech();
		if (s.stringsCount == 0 || text != s.strings[0])
			return false;
		return count(0, 0, 320, 137, rif()->_speechColor) > 10;
	}
	// The status line: the engine's text, its letters in the status colour over the
	// status line's background (left of the save reminder, whose sprite reaches x 304).
	bool statusShows(const std::string &text) const {
		if (text != _engine->_interface->statusText())
			return false;
		const int ink = count(0, 137, 300, 148, kStatusTextColor);
		return ink > 10 && ink + count(0, 137, 300, 148, kStatusBackground) == 300 * 11;
	}
	// The fonts of the release are 8, 9 and 10 rows high.
	bool inTheGamesFont(const std::string &text) const {
		for (int h = 8; h <= 10; h++)
			if (lettersShown(text, h, rif()->_speechColor, 137))
				return true;
		return false;
	}
	bool quiet() const { return silentScene() && idle(); }
	bool silentScene() const {
		return _engine->_actor->activeSpeech().stringsCount == 0 && count(0, 0, 320, 137, rif()->_speechColor) == 0;
	}
	bool panelShown(int colour, int x0, int y0, int x1, int y1) const {
		return count(x0, y0, x1, y1, colour) > (x1 - x0) * (y1 - y0) / 2;
	}
	bool optionPanelShown() const {
		return _engine->_interface->getMode() == Saga::kModeOptions &&
		       count(8, 8, 8 + 304, 8 + 184, SagaData::GameBuilder::kOptionPanelColor) > 0;
	}
};

// A stretch of play in the cellar: Rif walks east and west, takes the key and tries the
// door. The pictures shown and when, the samples and the notes are pinned, so that work on
// the engine's speed keeps them as they were.
TEST_F(SagaGamePlay, AStretchOfPlayShowsAndSoundsAsBefore) {
	// The game's chances (the followers' ways) as in every run.
	start()->randomSource().setSeed(1);
	uint32 begun = 0;
	auto at = [&](int x) { return [this, x]() { return idle() && silentScene() && std::abs(rifX() - x) < 4; }; };
	std::vector<Step> steps = {
	    { "the intro", [&]() { return introShown(); }, [&]() { key(27); } },
	    { "the cellar, quiet", [&]() { return cellarShown() && silentScene(); },
	      [&]() {
		      watchPictures();
		      _sequencer.notes.clear();
		      begun = _system.millis;
		      click(Common::Point(200, 110));
	      } },
	    { "east", at(200), [&]() { click(Common::Point(40, 105)); } },
	    { "west", at(40),
	      [&]() {
		      click(kPickUpVerb);
		      click(Common::Point(l().keyX, l().keyY - 5));
	      } },
	    { "the key found", [&]() { return says(l().found); }, nullptr, 0 },
	    { "then the door", [&]() { return silentScene() && idle(); },
	      [&]() {
		      click(kOpenVerb);
		      click(Common::Point(l().doorLeft + 10, 100));
	      } },
	    { "it is locked", [&]() { return says(l().locked); }, nullptr, 0 },
	    { "quiet again", [&]() { return silentScene() && idle(); },
	      [&]() {
		      OSystem::Event e;
		      e.type = OSystem::kEventQuit;
		      _system.pushEvent(e);
	      } },
	};
	ASSERT_TRUE(play(steps));
	_system.onUpdateScreen = nullptr;
	const uint64_t notes = TestSupport::PlayDigest::ofNumbers(_sequencer.notes);
	// Digests of the play as it was when they were taken; a change of the game's output
	// that is meant takes new ones. The clicks here come at any 10 ms tick; the main loop
	// polls input only at the slice before each update and at least every 50 ms, so it may
	// see a click up to 40 ms later than a loop that polled every slice, and the times of
	// the play after it (so its length and the samples heard in it) move with it. The plays
	// with their input on the polling grid pin that nothing else changes.
	EXPECT_EQ(0xa690f13662825feeULL, _digest.pictures) << std::hex << _digest.pictures << std::dec << " over " << _system.millis - begun << " ms";
	EXPECT_EQ(0x248eb92b89edaf71ULL, _digest.samples) << std::hex << _digest.samples;
	EXPECT_EQ(0x889b0a8e224addfbULL, notes) << std::hex << notes << std::dec << " from " << _sequencer.notes.size() << " notes";
	EXPECT_EQ(0xcd6a76d7458d3585ULL, _stateDigest) << std::hex << _stateDigest;
}

// Every frame of a play from the intro to the garden, as the engine composes it and as the
// platform then shows it: the intro's animation, dissolves and narration, the cellar's
// walks, speech coming and going, verbs and the status line under the pointer, the key taken
// into the inventory, the option panel over the scene and gone again, the door opening
// and the way into the garden. Pinned so that work on how a frame is composed keeps them.
TEST_F(SagaGamePlay, EveryFrameOfAPlayAsBefore) {
	start()->randomSource().setSeed(1);
	watchFrames();
	uint32 begun = 0;
	std::vector<Step> steps = introToGarden(begun);
	const int skippedBefore = Saga::Render::skippedFrames();
	EXPECT_TRUE(play(steps, 25000));
	EXPECT_EQ(0, _frames.screenNotBackBuffer) << "of " << _frames.count << " frames";
	// Frames of a still scene draw nothing of it (the fixture checks each of them).
	EXPECT_GT(Saga::Render::skippedFrames(), skippedBefore);
	// Digests of the frames as they were when they were taken; a change of the game's output
	// that is meant takes new ones. The first two fold every frame presented, one a pass of
	// the main loop, which sleeps until its next update rather than a slice at a time; and
	// the input here comes at any tick, which the loop may see up to 40 ms later (see the
	// stretch of play above).
	EXPECT_EQ(0x66e422fa21c7fcaeULL, _frames.backBuffer) << std::hex << _frames.backBuffer << std::dec << " over " << _frames.count << " frames";
	EXPECT_EQ(0x66e422fa21c7fcaeULL, _frames.screen) << std::hex << _frames.screen;
	EXPECT_EQ(0x9e8b19f1d1e037edULL, _frames.changed) << std::hex << _frames.changed << std::dec << " over " << _frames.changes << " changes";
}

// The same play with its input on a 50 ms grid of the clock: every picture shown and when,
// every frame unlike the one before and when, the samples, the notes and the game's state
// beside each picture, pinned so that work on how the main loop waits keeps them.
TEST_F(SagaGamePlay, APlayWithInputOnAGridShowsSoundsAndActsAsBefore) {
	start()->randomSource().setSeed(1);
	_inputOnGrid = true;
	watchPictures();
	watchFrames();
	uint32 begun = 0;
	EXPECT_TRUE(play(introToGarden(begun), 25000));
	_system.onUpdateScreen = nullptr;
	EXPECT_EQ(0, _frames.screenNotBackBuffer) << "of " << _frames.count << " frames";
	const uint64_t notes = TestSupport::PlayDigest::ofNumbers(_sequencer.notes);
	EXPECT_EQ(0x331d9000a056bbbcULL, _digest.pictures) << std::hex << _digest.pictures << std::dec << " over " << _system.millis << " ms";
	EXPECT_EQ(0xb21ae9c2240618f7ULL, _frames.changed) << std::hex << _frames.changed << std::dec << " over " << _frames.changes << " changes";
	EXPECT_EQ(0xbb2484ae450814c3ULL, _digest.samples) << std::hex << _digest.samples;
	EXPECT_EQ(0x423c264a25bebee3ULL, notes) << std::hex << notes << std::dec << " from " << _sequencer.notes.size() << " notes";
	EXPECT_EQ(0x8e1a6d860f4c069dULL, _stateDigest) << std::hex << _stateDigest;
}

// The main loop sleeps until its next update, but sees a key that comes meanwhile by the
// next multiple of 50 ms of the clock, also while the game is paused and nothing updates.
TEST_F(SagaGamePlay, KeysThatComeWhileTheLoopSleepsAreSeenWithin50ms) {
	start()->randomSource().setSeed(1);
	// Each 'z' toggles the pause, at these ms after a multiple of 50, 300 ms apart.
	const uint32 offsets[] = { 0, 10, 20, 30, 40, 0, 30, 10 };
	const size_t n = sizeof(offsets) / sizeof(offsets[0]);
	std::vector<uint32> pushed, seen;
	std::vector<Step> steps = {
	    { "the intro", [&]() { return introShown(); }, [&]() { key(27); } },
	    { "the cellar, quiet", [&]() { return cellarShown() && quiet(); },
	      [&]() {
		      const uint32 from = (_system.millis / 50 + 2) * 50;
		      for (size_t i = 0; i < n; i++) {
			      const uint32 at = from + 300 * (uint32)i + offsets[i];
			      _inputs.push_back({ at, [this, at, &pushed]() {
				                         pushed.push_back(at);
				                         key('z');
			                         } });
		      }
		      bool paused = false;
		      _watch = [this, paused, &seen]() mutable {
			      const bool now = (_engine->_render->getFlags() & Saga::kRenderPaused) != 0;
			      if (now != paused)
				      seen.push_back(_system.millis);
			      paused = now;
		      };
	      } },
	    { "every key seen", [&]() { return seen.size() == n; },
	      [&]() {
		      OSystem::Event e;
		      e.type = OSystem::kEventQuit;
		      _system.pushEvent(e);
	      },
	      0 },
	};
	ASSERT_TRUE(play(steps));
	ASSERT_EQ(n, pushed.size());
	ASSERT_EQ(n, seen.size());
	for (size_t i = 0; i < n; i++) {
		// Seen in the pass at the first multiple of 50 from the key's arrival (or earlier),
		// which the watch, at the tick after that pass, reports.
		const uint32 poll = (pushed[i] + 49) / 50 * 50;
		EXPECT_GT(seen[i], pushed[i]) << i;
		EXPECT_LE(seen[i], poll + 10) << i << ": the key came at " << pushed[i];
	}
}

TEST_F(SagaGamePlay, FromTheIntroToTheGardenWithASaveBetween) {
	Saga::SagaEngine *vm = start();
	Saga::Interface *ui = vm->_interface;
	// Rif on his way: every frame drawn as the engine has it, the walking frames among them.
	// The key, lying lower, is drawn in front of him where they meet.
	auto watchWalk = [&]() {
		SagaPlayFixture::watchWalk([&]() { return keyOnTheFloor() && std::abs(rifX() - l().keyX) < 10; },
		                           [&](int frame) { return rifShown(frame); });
	};
	Saga::Location saved;

	std::vector<Step> first = {
	    { "the intro's narration", [&]() { return introShown(); }, nullptr, 1000 },
	    { "Esc leaves the intro for the cellar", [&]() { return true; }, [&]() { key(27); } },
	    { "the cellar, Rif at the door he came in by, the cellar's song",
	      [&]() { return cellarShown() && rifX() == l().entryX && rifY() == l().entryY && heardNote(l().cellarNote); },
	      [&]() {
		      EXPECT_EQ(l().cellar, vm->_scene->currentSceneNumber());
		      EXPECT_TRUE(keyOnTheFloor());
		      EXPECT_TRUE(rifShown(rif()->_frameNumber)) << rif()->_frameNumber;
		      EXPECT_EQ(Saga::kModeMain, ui->getMode());
	      } },
	    { "Rif wonders where the way out is, in the game's letters", [&]() { return says(l().greeting); },
	      [&]() { EXPECT_TRUE(inTheGamesFont(l().greeting)); }, 0 },
	    { "then the pick-up verb, and the pointer on the key", [&]() { return silentScene(); },
	      [&]() {
		      click(kPickUpVerb);
		      point(Common::Point(l().keyX, l().keyY - 5));
	      } },
	    { "the status line names the verb and the key", [&]() { return statusShows("Pick Up the key"); },
	      [&]() {
		      watchWalk();
		      click(Common::Point(l().keyX, l().keyY - 5));
	      } },
	    { "Rif walks to the key", [&]() { return rif()->_currentAction != Saga::kActionIdle; },
	      [&]() { EXPECT_FALSE(keyInFirstBox()); }, 0 },
	    { "he takes it: the effect plays, the key is in the first box and gone from the floor",
	      [&]() { return says(l().found); },
	      [&]() {
		      EXPECT_EQ(3u, _walkFrames.size()) << "walking frames seen";
		      EXPECT_GT(_walkSteps, 10);
		      EXPECT_TRUE(effectHeard());
		      EXPECT_TRUE(keyInFirstBox());
		      EXPECT_FALSE(keyInTheScene());
		      ASSERT_EQ(1, ui->inventoryCount());
		      EXPECT_EQ(l().key, ui->inventoryItem(0));
		      EXPECT_LT(std::abs(rifX() - l().keyX), 30);
		      _watch = nullptr;
	      },
	      0 },
	    { "a click on it in the box", [&]() { return silentScene() && idle(); }, [&]() { click(kFirstBox); } },
	    { "Rif looks at it", [&]() { return says(l().looked); },
	      [&]() {
		      EXPECT_TRUE(inTheGamesFont(l().looked));
		      EXPECT_TRUE(keyInFirstBox());
	      },
	      0 },
	    { "the door will not open by hand", [&]() { return silentScene() && idle(); },
	      [&]() {
		      click(kOpenVerb);
		      click(Common::Point(l().doorLeft + 10, 100));
	      } },
	    { "it is locked", [&]() { return says(l().locked); }, [&]() { EXPECT_LT(rifX(), l().maskDoorLeft); }, 0 },
	    { "the key on the door", [&]() { return silentScene() && idle(); },
	      [&]() {
		      click(kUseVerb);
		      click(kFirstBox);
		      click(Common::Point(l().doorLeft + 10, 100));
	      } },
	    { "the door opens", [&]() { return says(l().opened); }, [&]() { EXPECT_TRUE(effectHeard()); }, 0 },
	    { "the save reminder opens the options", [&]() { return silentScene() && idle(); },
	      [&]() {
		      saved = rif()->_location;
		      click(kSaveReminder);
	      } },
	    { "the option panel; its Save", [&]() { return optionPanelShown(); }, [&]() { click(kOptionSave); } },
	    { "the save box takes a name", [&]() { return ui->getMode() == Saga::kModeSave; }, [&]() { type("middle"); } },
	    { "and saves it", [&]() { return true; }, [&]() { click(kSaveBoxSave); } },
	    { "the saved game in the list; quit the game", [&]() { return optionPanelShown(); },
	      [&]() {
		      ASSERT_EQ(1u, vm->saveFilesCount());
		      EXPECT_STREQ("middle", vm->saveFile(0).name);
		      Common::InSaveFile *file = vm->getSaveFileManager()->openForLoading("ite.s00");
		      EXPECT_NE(nullptr, file) << "the first slot's file, named after the game";
		      delete file;
		      click(kOptionQuit);
	      } },
	    { "the quit box: quit", [&]() { return ui->getMode() == Saga::kModeQuit; }, [&]() { click(kQuitQuit); } },
	};
	ASSERT_TRUE(play(first));

	// A new engine on the same folder: the intro skipped again, the cellar as at the
	// start, then the save.
	vm = start();
	ui = vm->_interface;
	std::vector<Step> second = {
	    { "the intro again", [&]() { return introShown(); }, [&]() { key(27); } },
	    { "the cellar as new: the key on the floor, the door shut",
	      [&]() { return cellarShown() && keyOnTheFloor() && silentScene(); },
	      [&]() {
		      EXPECT_EQ(0, ui->inventoryCount());
		      click(kSaveReminder);
	      } },
	    { "the options: the saved line", [&]() { return optionPanelShown(); }, [&]() { click(kSaveListLine1); } },
	    { "load it", [&]() { return true; }, [&]() { click(kOptionLoad); } },
	    { "the game as saved: the key in the first box, Rif by the door",
	      [&]() { return ui->getMode() == Saga::kModeMain && cellarShown() && keyInFirstBox(); },
	      [&]() {
		      EXPECT_FALSE(keyInTheScene());
		      EXPECT_EQ(saved, rif()->_location);
		      EXPECT_TRUE(rifShown(rif()->_frameNumber));
		      EXPECT_TRUE(heardNote(l().cellarNote));
	      } },
	    { "walk to the way out", [&]() { return silentScene() && idle(); },
	      [&]() {
		      watchWalk();
		      click(kWalkToVerb);
		      click(Common::Point(l().exitLeft + 10, 100));
	      } },
	    { "through the door, which the save left open", [&]() { return rifX() >= l().maskDoorRight; }, nullptr, 0 },
	    { "the garden, its song", [&]() { return gardenShown() && heardNote(l().gardenNote); },
	      [&]() {
		      EXPECT_EQ(3u, _walkFrames.size()) << "walking frames seen";
		      EXPECT_EQ(l().garden, vm->_scene->currentSceneNumber());
		      EXPECT_EQ(l().gardenEntryX, rifX());
		      EXPECT_EQ(l().gardenEntryY, rifY());
		      EXPECT_TRUE(keyInFirstBox()) << "the key goes along";
		      _watch = nullptr;
	      } },
	    { "Rif is free: the garden's script ends the game", [&]() { return says(l().farewell); },
	      [&]() { EXPECT_TRUE(inTheGamesFont(l().farewell)); }, 0 },
	};
	EXPECT_TRUE(play(second));
}

} // End of namespace game_play_test
