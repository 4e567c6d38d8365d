// The builder's small I Have No Mouth game played from start to end through the engine's
// main loop, as a player would: Esc out of the intro, a click on Gorrister's portrait in
// the chapter choice, the key taken in the hall and used on the door, the way out and the
// end the yard's script reaches. Each step checks the frame, the palette, Gorrister's place
// and frame, the text, the inventory strip, the effects in the mixer and the songs' notes.
// The game has no save of its own: its option, save and load panels have no buttons.
#include "saga_fixture.h"

#include "saga/actor.h"
#include "saga/interface.h"
#include "saga/scene.h"
#include "saga/script.h"
#include "saga/sound.h"
#include "support/saga/ihnm_game.h"
#include "support/play_steps.h"
#include "support/ticking_system.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <set>

using namespace SagaTest;
using SagaData::IhnmGameLayout;

namespace game_play_ihnm_test {

typedef TestSupport::PlayStep Step;

// Screen places of the interface, from the panel's tables: the main panel at (0, 328).
const int kPanelTop = 328;
const Common::Point kWalkToVerb(106 + 57, kPanelTop + 12 + 15);
const Common::Point kLookAtVerb(106 + 57, kPanelTop + 44 + 15);
const Common::Point kUseVerb(106 + 57, kPanelTop + 108 + 15);
// Inventory boxes of 54 x 54 from (357, 18), 64 apart.
const Common::Point kFirstBox(357 + 27, kPanelTop + 18 + 27);
const Common::Point kSecondBox(421 + 27, kPanelTop + 18 + 27);
const int kStatusTop = 304, kStatusHeight = 24, kStatusTextColor = 253, kStatusBackground = 250;
const int kSceneHeight = 304;

class SagaIhnmGamePlay : public ::testing::Test {
protected:
	void SetUp() override {
		_home.reset(new TestSupport::TempDir());
		_oldHome = getenv("HOME") ? getenv("HOME") : "";
		setenv("HOME", _home->path().c_str(), 1);
		ASSERT_TRUE(_sequencer.open(_home->path()));
		SagaData::ihnmGame().writeTo(_data.path());
		setTransient("path", _data.path());
		setTransient("music_driver", "seq");
		setTransient("music_volume", "255");
		setTransient("sfx_volume", "255");
		setTransient("subtitles", "true");
		_detector._targetName = "ihnm";
		_platform = &TestSupport::recordingSystem();
		_platform->soundAvailable = true;
		_timer.reset(new Common::Timer(&_system));
	}
	void TearDown() override {
		_engine.reset();
		_timer.reset();
		_platform->soundAvailable = false;
		clearSagaSettings();
		removeTransient("music_driver");
		setenv("HOME", _oldHome.c_str(), 1);
		Common::File::resetDefaultDirectories();
	}
	static const IhnmGameLayout &l() { return SagaData::ihnmGameLayout(); }

	Saga::SagaEngine *start() {
		_engine.reset();
		_sequencer.clear();
		_engine.reset(new Saga::SagaEngine(&_detector, &_system));
		EXPECT_EQ(0, _engine->init(_detector));
		return _engine.get();
	}

	bool play(std::vector<Step> steps, uint32 limit = 30000) {
		TestSupport::StepRunner runner(_system, std::move(steps), limit);
		_system.afterTick = [&]() {
			_sequencer.drain();
			pullMixer();
			if (_watch)
				_watch();
			while (!_inputs.empty() && _inputs.front().first <= _system.millis) {
				_inputs.front().second();
				_inputs.pop_front();
			}
			runner.tick(!_inputs.empty(), [this]() { return state(); });
		};
		EXPECT_EQ(0, _engine->run());
		_system.afterTick = nullptr;
		_watch = nullptr;
		EXPECT_EQ(runner.size(), runner.taken()) << "steps done";
		return runner.finished();
	}

	std::string state() const {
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
	// ---- input as the platform delivers it ----
	void moveTo(const Common::Point &p) { _system.pushMouse(OSystem::kEventMouseMove, p.x, p.y); }
	void press(const Common::Point &p) {
		moveTo(p);
		_system.pushMouse(OSystem::kEventLButtonDown, p.x, p.y);
	}
	void release(const Common::Point &p) { _system.pushMouse(OSystem::kEventLButtonUp, p.x, p.y); }
	void click(const Common::Point &p) {
		uint32 at = _inputs.empty() ? _system.millis : _inputs.back().first + 100;
		_inputs.push_back({ at, [this, p]() { moveTo(p); } });
		_inputs.push_back({ at + 100, [this, p]() {
			                   press(p);
			                   release(p);
		                   } });
	}
	void point(const Common::Point &p) {
		_inputs.push_back({ _inputs.empty() ? _system.millis : _inputs.back().first + 100, [this, p]() { moveTo(p); } });
	}
	void key(int k) { _system.pushKey(k, (uint16)k); }

	// ---- what the player sees and hears ----
	int screenAt(int x, int y) const { return _system.screen[(size_t)(y * 640 + x)]; }
	int count(int x0, int y0, int x1, int y1, int colour) const {
		int n = 0;
		for (int y = y0; y < y1; y++)
			for (int x = x0; x < x1; x++)
				n += screenAt(x, y) == colour;
		return n;
	}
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
	// The sentence's letters as the builder's font of that height draws them, somewhere
	// in the scene.
	bool lettersShown(const std::string &text, int height, int colour) const {
		const std::map<int, SagaData::GlyphSpec> glyphs = SagaData::standardGlyphs(height);
		std::vector<std::pair<int, int>> ink;
		int pen = 0;
		for (unsigned char c : text) {
			const SagaData::GlyphSpec &g = glyphs.at(c);
			for (int r = 0; r < (int)g.rows.size(); r++)
				for (int x = 0; x < g.width; x++)
					if (g.rows[(size_t)r] >> (g.width - 1 - x) & 1)
						ink.push_back({ pen + x, r });
			pen += g.tracking;
		}
		for (int y0 = 0; y0 + height <= kSceneHeight; y0++)
			for (int x0 = 0; x0 + pen <= 640; x0++) {
				bool all = true;
				for (const auto &p : ink)
					if (screenAt(x0 + p.first, y0 + p.second) != colour) {
						all = false;
						break;
					}
				if (all)
					return true;
			}
		return false;
	}
	// Speech is drawn in the release's font of role 4, the seventh: 14 rows high here.
	bool inTheGamesFont(const std::string &text) const { return lettersShown(text, 14, l().speechColor); }
	bool effectHeard() const {
		return _engine->_mixer->hasActiveChannelOfType(Audio::Mixer::kSoundTypeEffects) && _heard;
	}
	bool heardNote(int note) const {
		return std::find(_sequencer.notes.begin(), _sequencer.notes.end(), note) != _sequencer.notes.end();
	}
	void pullMixer() {
		std::vector<int16> out((size_t)(_platform->outputRate / 100) * 2);
		_platform->mix((byte *)out.data(), (int)(out.size() * sizeof(int16)));
		_heard = std::any_of(out.begin(), out.end(), [](int16 v) { return v != 0; });
	}

	TestSupport::TickingSystem _system;
	TestSupport::RecordingSystem *_platform = nullptr;
	TestSupport::TempDir _data;
	std::unique_ptr<TestSupport::TempDir> _home;
	std::string _oldHome;
	TestSupport::SequencerFifo _sequencer;
	GameDetector _detector;
	std::unique_ptr<Common::Timer> _timer;
	std::unique_ptr<Saga::SagaEngine> _engine;
	bool _heard = false;
	std::deque<std::pair<uint32, std::function<void()>>> _inputs;
	std::function<void()> _watch;
};

TEST_F(SagaIhnmGamePlay, FromTheIntroThroughGorristersChapterToTheEnd) {
	Saga::SagaEngine *vm = start();
	Saga::Interface *ui = vm->_interface;
	std::set<int> walkFrames;
	int steps = 0, lastX = 0;
	auto watchWalk = [&]() {
		walkFrames.clear();
		steps = 0;
		lastX = hisX();
		_watch = [&]() {
			const int a = him()->_currentAction;
			if (a != Saga::kActionWalkShort && a != Saga::kActionWalkLong)
				return;
			const bool byTheKey = keyOnTheFloor() && std::abs(hisX() - l().keyX) < 20;
			EXPECT_TRUE(byTheKey || heIsShown(him()->_frameNumber)) << "frame " << him()->_frameNumber << " at " << hisX();
			if (him()->_frameNumber >= 1 && him()->_frameNumber <= 3)
				walkFrames.insert(him()->_frameNumber);
			steps += hisX() != lastX;
			lastX = hisX();
		};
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
		      EXPECT_EQ(3u, walkFrames.size()) << "walking frames seen";
		      EXPECT_GT(steps, 10);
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
		      EXPECT_EQ(3u, walkFrames.size()) << "walking frames seen";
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

} // End of namespace game_play_ihnm_test
