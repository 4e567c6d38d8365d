// The builder's small I Have No Mouth game played from start to end through the engine's
// main loop, as a player would: Esc out of the intro, a click on Gorrister's portrait in
// the chapter choice, the key taken in the hall and used on the door, the way out and the
// end the yard's script reaches. Each step checks the frame, the palette, Gorrister's place
// and frame, the text, the inventory strip, the effects in the mixer and the songs' notes.
// The game has no save of its own: its option, save and load panels have no buttons.
#include "game_play_fixture.h"

#include "saga/actor.h"
#include "saga/interface.h"
#include "saga/scene.h"
#include "saga/script.h"
#include "support/saga/ihnm_game.h"

#include <cstdlib>
#include <set>

using namespace SagaTest;
using SagaData::IhnmGameLayout;

namespace game_play_ihnm_test {

// Screen places of the interface, from the panel's tables: the main panel at (0, 328).
const int kPanelTop = 328;
const Common::Point kWalkToVerb(106 + 57, kPanelTop + 12 + 15);
const Common::Point kLookAtVerb(106 + 57, kPanelTop + 44 + 15);
const Common::Point kUseVerb(106 + 57, kPanelTop + 108 + 15);
// Inventory boxes of 54 x 54 from (357, 18), 64 apart.
const Common::Point kFirstBox(357 + 27, kPanelTop + 18 + 27);
const int kStatusTop = 304, kStatusHeight = 24, kStatusTextColor = 253, kStatusBackground = 250;
const int kSceneHeight = 304;

class SagaIhnmGamePlay : public SagaPlayFixture {
protected:
	void SetUp() override { setUpGame(SagaData::ihnmGame(), "ihnm", 640); }
	static const IhnmGameLayout &l() { return SagaData::ihnmGameLayout(); }

	std::string state() const override {
		const Saga::ActiveSpeech &sp = _engine->_actor->activeSpeech();
		std::string s = "scene " + std::to_string(_engine->_scene->currentSceneNumber()) + " chapter " +
		                std::to_string(_engine->_scene->currentChapterNumber()) + ", mode " +
		                std::to_string(_engine->_interface->getMode()) + ", started " +
		                std::to_string(_engine->_scene->isGameStarted());
		if (_engine->_actor->actorsCount() > 0)
			s += ", Gorrister at " + std::to_string(hisX()) + "," + std::to_string(hisY()) + " action " +
			     std::to_string(him()->_currentAction) + " frame " + std::to_string(him()->_frameNumber);
		s += ", hall " + std::to_string(hallShown()) + ", yard " + std::to_string(yardShown()) + ", " +
		     std::to_string(_sequencer.notes.size()) + " notes, speech " + (sp.stringsCount ? sp.strings[0] : "(none)") +
		     ", inventory " + std::to_string(_engine->_interface->inventoryCount()) + ", status \"" +
		     _engine->_interface->statusText() + "\", hover " + std::to_string(_engine->_script->_hoverObject);
		return s;
	}
	// ---- what the player sees and hears ----
	bool paletteIs(int colour, const std::vector<uint8_t> &p) const {
		for (int k = 0; k < 3; k++)
			if (_system.palette[colour * 4 + k] != p[(size_t)colour * 3 + k])
				return false;
		return true;
	}
	// The intro's first picture (a pattern of the whole screen) in its colours, below the
	// band its animation paints.
	bool introShown() const {
		const std::vector<uint8_t> p = SagaData::patternPixels(640, 480, 40);
		for (int y = 100; y < 480; y++)
			for (int x = 0; x < 640; x++)
				if (screenAt(x, y) != p[(size_t)y * 640 + x])
					return false;
		const std::vector<uint8_t> c = SagaData::rampPalette(40);
		for (int i = 0; i < 248; i += 7)
			if (!paletteIs(i, c))
				return false;
		return true;
	}
	// The chapter choice: its one colour over the whole screen around Gorrister's portrait
	// (whose sprite's first column is transparent).
	bool selectionShown() const {
		const int x0 = l().portraitX - l().portraitWidth / 2, y0 = l().portraitY - l().portraitHeight;
		const int portrait = count(x0 + 1, y0, x0 + l().portraitWidth, l().portraitY, l().portraitColor);
		return portrait == (l().portraitWidth - 1) * l().portraitHeight &&
		       count(0, 0, 640, 480, l().selectionColor) == 640 * 480 - (l().portraitWidth - 1) * l().portraitHeight &&
		       paletteIs(l().selectionColor, SagaData::rampPalette(50));
	}
	static bool actorColour(int c) { return c >= 120 && c < 128; }
	// The hall's picture away from the actors and the text: the top rows of the wall and
	// the door, the bottom rows of the floor.
	bool hallShown() const {
		for (int x = 0; x < 640; x++) {
			const bool door = x >= l().doorLeft && x < l().doorRight;
			for (int y = 0; y < 10; y++)
				if (screenAt(x, y) != l().wallColor)
					return false;
			for (int y = 70; y < 80; y++)
				if (screenAt(x, y) != (door ? l().doorColor : l().wallColor))
					return false;
			for (int y = 290; y < kSceneHeight; y++)
				if (screenAt(x, y) != (door ? l().doorColor : l().floorColor) && !actorColour(screenAt(x, y)))
					return false;
		}
		return paletteIs(l().wallColor, SagaData::rampPalette(51)) && paletteIs(l().floorColor, SagaData::rampPalette(51));
	}
	bool yardShown() const {
		for (int x = 0; x < 640; x++) {
			for (int y = 0; y < 10; y++)
				if (screenAt(x, y) != l().skyColor)
					return false;
			for (int y = 290; y < kSceneHeight; y++)
				if (screenAt(x, y) != l().groundColor && !actorColour(screenAt(x, y)))
					return false;
		}
		return paletteIs(l().skyColor, SagaData::rampPalette(52));
	}
	Saga::ActorData *him() const { return _engine->_actor->getActor(1); }
	int hisX() const { return him()->_location.x / 4; }
	int hisY() const { return him()->_location.y / 4; }
	// Gorrister as drawn: his frame's colour in the block above his feet (his sprite is
	// 16 x 48, its first column transparent).
	bool heIsShown(int frame) const {
		if (him()->_frameNumber != frame)
			return false;
		const int x0 = hisX() - l().actorWidth / 2 + 1, y0 = hisY() - l().actorHeight;
		return count(x0, y0, x0 + l().actorWidth - 1, hisY(), l().frameColor + frame) ==
		       (l().actorWidth - 1) * l().actorHeight;
	}
	bool idle() const { return him()->_currentAction == Saga::kActionIdle; }
	// An object's block (its first column transparent) with its bottom centre at (x, y).
	bool blockAt(int x, int y, int colour) const {
		const int x0 = x - l().keyWidth / 2 + 1, y0 = y - l().keyHeight;
		return count(x0, y0, x0 + l().keyWidth - 1, y, colour) == (l().keyWidth - 1) * l().keyHeight;
	}
	bool keyOnTheFloor() const { return blockAt(l().keyX, l().keyY, l().keyColor); }
	bool keyInTheScene() const { return count(0, 0, 640, kSceneHeight, l().keyColor) > 0; }
	// An inventory sprite centred in its box: 54 x 54 at (left, 346).
	bool inBox(int left, int colour) const {
		const int x0 = left + (54 - l().keyWidth) / 2 + 1, y0 = kPanelTop + 18 + (54 - l().keyHeight) / 2;
		return count(x0, y0, x0 + l().keyWidth - 1, y0 + l().keyHeight, colour) == (l().keyWidth - 1) * l().keyHeight;
	}
	bool says(const std::string &text) const {
		const Saga::ActiveSpeech &s = _engine->_actor->activeSpeech();
		if (s.stringsCount == 0 || text != s.strings[0])
			return false;
		return count(0, 0, 640, kSceneHeight, l().speechColor) > 10;
	}
	bool silentScene() const {
		return _engine->_actor->activeSpeech().stringsCount == 0 &&
		       count(0, 0, 640, kSceneHeight, l().speechColor) == 0;
	}
	bool statusShows(const std::string &text) const {
		if (text != _engine->_interface->statusText())
			return false;
		const int ink = count(0, kStatusTop, 600, kStatusTop + kStatusHeight, kStatusTextColor);
		return ink > 10 &&
		       ink + count(0, kStatusTop, 600, kStatusTop + kStatusHeight, kStatusBackground) == 600 * kStatusHeight;
	}
	// Speech is drawn in the release's font of role 4, the seventh: 14 rows high here.
	bool inTheGamesFont(const std::string &text) const { return lettersShown(text, 14, l().speechColor, kSceneHeight); }
	// The play from the intro through Gorrister's chapter to its end; onGrid: with the
	// input on the grid and the pictures watched.
	void throughGorristersChapter(bool onGrid = false) {
		Saga::SagaEngine *vm = start();
		vm->randomSource().setSeed(1);
		watchFrames();
		if (onGrid) {
			_inputOnGrid = true;
			watchPictures();
		}
		Saga::Interface *ui = vm->_interface;
		auto watchWalk = [&]() {
			SagaPlayFixture::watchWalk([&]() { return keyOnTheFloor() && std::abs(hisX() - l().keyX) < 20; },
			                           [&](int frame) { return heIsShown(frame); });
		};
		const Common::Point portrait(l().portraitX, l().portraitY - l().portraitHeight / 2);
		const Common::Point keyOnFloor(l().keyX, l().keyY - l().keyHeight / 2);
		const Common::Point door(l().doorLeft + 20, 200);

		std::vector<Step> game = {
		    { "the intro's first picture", [&]() { return introShown(); },
		      [&]() { EXPECT_EQ(Saga::kModeVideo, ui->getMode()); }, 0 },
		    { "Esc leaves the intro for the chapter choice", [&]() { return true; }, [&]() { key(27); } },
		    { "the chapter choice and Gorrister's portrait", [&]() { return selectionShown(); },
		      [&]() {
			      EXPECT_EQ(Saga::kModeChapterSelection, ui->getMode());
			      EXPECT_EQ(8, vm->_scene->currentChapterNumber());
			      EXPECT_EQ(l().selection, vm->_scene->currentSceneNumber());
			      click(portrait);
		      } },
		    { "Gorrister's chapter: the hall, Gorrister where he comes in, the hall's song",
		      [&]() {
			      return vm->_scene->currentChapterNumber() == l().chapter && hallShown() && hisX() == l().entryX &&
			             hisY() == l().entryY && heardNote(l().hallNote);
		      },
		      [&]() {
			      EXPECT_EQ(l().hall, vm->_scene->currentSceneNumber());
			      EXPECT_EQ(Saga::kModeMain, ui->getMode());
			      EXPECT_TRUE(keyOnTheFloor());
			      EXPECT_TRUE(heIsShown(him()->_frameNumber)) << him()->_frameNumber;
			      ASSERT_EQ(1, ui->inventoryCount()) << "the chapter's first object is carried";
			      EXPECT_EQ(l().photo, ui->inventoryItem(0));
			      EXPECT_TRUE(inBox(357, l().photoColor));
		      } },
		    { "Gorrister has been here before, in the game's letters", [&]() { return says(l().greeting); },
		      [&]() { EXPECT_TRUE(inTheGamesFont(l().greeting)); }, 0 },
		    { "then the use verb, and the pointer on the key", [&]() { return silentScene(); },
		      [&]() {
			      click(kUseVerb);
			      point(keyOnFloor);
		      } },
		    { "the status line names the verb and the key", [&]() { return statusShows("Use the key"); },
		      [&]() {
			      watchWalk();
			      click(keyOnFloor);
		      } },
		    { "Gorrister walks to the key", [&]() { return !idle(); }, nullptr, 0 },
		    { "he takes it: the effect plays, the key is in the first box and gone from the floor",
		      [&]() { return says(l().found); },
		      [&]() {
			      EXPECT_EQ(3u, _walkFrames.size()) << "walking frames seen";
			      EXPECT_GT(_walkSteps, 10);
			      EXPECT_TRUE(effectHeard());
			      EXPECT_FALSE(keyInTheScene());
			      ASSERT_EQ(2, ui->inventoryCount());
			      EXPECT_EQ(l().key, ui->inventoryItem(0));
			      EXPECT_EQ(l().photo, ui->inventoryItem(1));
			      EXPECT_TRUE(inBox(357, l().keyColor));
			      EXPECT_TRUE(inBox(421, l().photoColor));
			      EXPECT_LT(std::abs(hisX() - l().keyX), 40);
			      _watch = nullptr;
		      },
		      0 },
		    { "a look at it in the box", [&]() { return silentScene() && idle(); },
		      [&]() {
			      click(kLookAtVerb);
			      click(kFirstBox);
		      } },
		    { "it is cold", [&]() { return says(l().looked); }, [&]() { EXPECT_TRUE(inTheGamesFont(l().looked)); }, 0 },
		    { "F5 for the options", [&]() { return silentScene() && idle(); }, [&]() { key(286); } },
		    { "the option panel over the whole screen, with nothing on it to save with",
		      [&]() {
			      return ui->getMode() == Saga::kModeOptions &&
			             count(0, 0, 640, 480, SagaData::GameBuilder::kOptionPanelColor) == 640 * 480;
		      },
		      [&]() { key(27); } },
		    { "Esc leads back to the hall as it was", [&]() { return ui->getMode() == Saga::kModeMain && hallShown(); },
		      [&]() {
			      EXPECT_TRUE(inBox(357, l().keyColor));
			      EXPECT_TRUE(inBox(421, l().photoColor));
		      } },
		    { "the door will not open by hand", [&]() { return silentScene() && idle(); },
		      [&]() {
			      click(kUseVerb);
			      click(door);
		      } },
		    { "it will not move", [&]() { return says(l().locked); }, [&]() { EXPECT_LT(hisX(), l().maskDoorLeft); }, 0 },
		    { "the key on the door", [&]() { return silentScene() && idle(); },
		      [&]() {
			      click(kUseVerb);
			      click(kFirstBox);
			      click(door);
		      } },
		    { "the lock gives", [&]() { return says(l().opened); }, [&]() { EXPECT_TRUE(effectHeard()); }, 0 },
		    { "walk to the way out", [&]() { return silentScene() && idle(); },
		      [&]() {
			      watchWalk();
			      click(kWalkToVerb);
			      click(Common::Point(l().exitLeft + 20, 250));
		      } },
		    { "through the open door", [&]() { return hisX() >= l().maskDoorRight; }, nullptr, 0 },
		    { "the yard, its song", [&]() { return yardShown() && heardNote(l().yardNote); },
		      [&]() {
			      EXPECT_EQ(3u, _walkFrames.size()) << "walking frames seen";
			      EXPECT_EQ(l().yard, vm->_scene->currentSceneNumber());
			      EXPECT_EQ(l().yardEntryX, hisX());
			      EXPECT_EQ(l().yardEntryY, hisY());
			      EXPECT_TRUE(inBox(357, l().keyColor)) << "the key goes along";
			      _watch = nullptr;
		      } },
		    { "it is over: the yard's script ends the game", [&]() { return says(l().farewell); },
		      [&]() { EXPECT_TRUE(inTheGamesFont(l().farewell)); }, 0 },
		};
		EXPECT_TRUE(play(game));
	}
};

TEST_F(SagaIhnmGamePlay, FromTheIntroThroughGorristersChapterToTheEnd) {
	throughGorristersChapter();
	// Every frame as the engine composed it and the platform showed it, pinned so that work
	// on how a frame is composed keeps them; a change of the game's output that is meant
	// takes new digests. The first two fold every frame presented, one a pass of the main
	// loop, which sleeps until its next update rather than a slice at a time; and the input
	// here comes at any tick, which the loop may see up to 40 ms later (it polls at the
	// slice before each update and at least every 50 ms), so the frames' times move with
	// it. The play with its input on the polling grid pins that nothing else changes.
	EXPECT_EQ(0, _frames.screenNotBackBuffer) << "of " << _frames.count << " frames";
	EXPECT_EQ(0x9ee11d0ead2940d1ULL, _frames.backBuffer) << std::hex << _frames.backBuffer << std::dec << " over " << _frames.count << " frames";
	EXPECT_EQ(0x9ee11d0ead2940d1ULL, _frames.screen) << std::hex << _frames.screen;
	EXPECT_EQ(0x808d2c9dfe8682b7ULL, _frames.changed) << std::hex << _frames.changed << std::dec << " over " << _frames.changes << " changes";
}

// The same play with its input on a 50 ms grid of the clock: every picture shown and when,
// every frame unlike the one before and when, the samples, the notes and the game's state
// beside each picture, pinned so that work on how the main loop waits keeps them.
TEST_F(SagaIhnmGamePlay, APlayWithInputOnAGridShowsSoundsAndActsAsBefore) {
	throughGorristersChapter(true);
	_system.onUpdateScreen = nullptr;
	EXPECT_EQ(0, _frames.screenNotBackBuffer) << "of " << _frames.count << " frames";
	const uint64_t notes = TestSupport::PlayDigest::ofNumbers(_sequencer.notes);
	EXPECT_EQ(0xf346cd88f3d509bdULL, _digest.pictures) << std::hex << _digest.pictures << std::dec << " over " << _system.millis << " ms";
	EXPECT_EQ(0x3538a20877952e95ULL, _frames.changed) << std::hex << _frames.changed << std::dec << " over " << _frames.changes << " changes";
	EXPECT_EQ(0x4319903201be5addULL, _digest.samples) << std::hex << _digest.samples;
	EXPECT_EQ(0xdb0dea5dd041a1efULL, notes) << std::hex << notes << std::dec << " from " << _sequencer.notes.size() << " notes";
	EXPECT_EQ(0x28542ba4889f9e7dULL, _stateDigest) << std::hex << _stateDigest;
}

} // End of namespace game_play_ihnm_test
