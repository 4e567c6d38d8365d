// What the play-throughs of the builder's small games share: a game folder and a home
// with the sequencer's FIFO, an engine on them run through its main loop on a virtual
// clock, the player's pointer and keys as the platform delivers them, and what the
// player sees and hears (the screen, the letters of a font, the mixer, the notes).
#ifndef TEST_SAGA_GAME_PLAY_FIXTURE_H
#define TEST_SAGA_GAME_PLAY_FIXTURE_H

#include "saga_fixture.h"

#include "saga/actor.h"
#include "saga/gfx.h"
#include "saga/interface.h"
#include "saga/render.h"
#include "saga/scene.h"
#include "saga/sound.h"
#include "support/play_digest.h"
#include "support/play_steps.h"
#include "support/ticking_system.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace SagaTest {

class SagaPlayFixture : public ::testing::Test {
protected:
	typedef TestSupport::PlayStep Step;

	// The game's folder written, the settings of a player who hears everything.
	void setUpGame(const SagaData::GameBuilder &game, const char *target, int screenWidth) {
		_screenWidth = screenWidth;
		_home.reset(new TestSupport::TempDir());
		_oldHome = getenv("HOME") ? getenv("HOME") : "";
		setenv("HOME", _home->path().c_str(), 1);
		// The songs go to the sequencer driver, whose device is a FIFO read here.
		ASSERT_TRUE(_sequencer.open(_home->path()));
		game.writeTo(_data.path());
		setTransient("path", _data.path());
		setTransient("music_driver", "seq");
		setTransient("music_volume", "255");
		setTransient("sfx_volume", "255");
		setTransient("subtitles", "true");
		_detector._targetName = target;
		// The process's platform, which the engine's mixer plays through.
		_platform = &TestSupport::recordingSystem();
		_platform->soundAvailable = true;
		_timer.reset(new Common::Timer(&_system));
		_system.onUpdateScreen = [this]() {
			if (_watchingPictures) {
				const uint64_t before = _digest.last;
				_digest.shown(_system);
				if (_digest.last != before)
					_stateDigest = TestSupport::PlayDigest::fold(_stateDigest,
					                                             (uint32)TestSupport::PlayDigest::ofNumbers(stateNumbers()));
			}
			if (_watchingFrames)
				frameShown();
		};
	}
	void TearDown() override {
		_system.onUpdateScreen = nullptr;
		_watchingPictures = _watchingFrames = false;
		EXPECT_EQ(_mismatches, Saga::Render::restoreMismatches()) << "frames whose background was not put back whole";
		_engine.reset();
		_timer.reset();
		if (_platform)
			_platform->soundAvailable = false;
		clearSagaSettings();
		removeTransient("music_driver");
		setenv("HOME", _oldHome.c_str(), 1);
		Common::File::resetDefaultDirectories();
	}

	// A new engine on the game's folder, set up.
	Saga::SagaEngine *start() {
		_engine.reset();
		_sequencer.clear();
		// Every frame that puts back only the changed blocks is checked against the whole.
		Saga::Render::checkRestores(true);
		_mismatches = Saga::Render::restoreMismatches();
		_engine.reset(new Saga::SagaEngine(&_detector, &_system));
		EXPECT_EQ(0, _engine->init(_detector));
		return _engine.get();
	}

	// Runs the main loop through the steps; each must come within limit ms of the one
	// before. True when every step ran and the game then ended by itself.
	bool play(std::vector<Step> steps, uint32 limit = 20000) {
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
	// What the game shows, for a step waited for in vain.
	virtual std::string state() const = 0;

	// Watches the protagonist (actor 1) walk from now on: every frame he is drawn in must show
	// (shown) unless hidden() has something in front of him. Gathers the walking frames he
	// took and the steps he made into _walkFrames and _walkSteps.
	void watchWalk(std::function<bool()> hidden, std::function<bool(int)> shown) {
		_walkFrames.clear();
		_walkSteps = 0;
		_walkX = _engine->_actor->getActor(1)->_location.x / 4;
		_watch = [this, hidden, shown]() {
			const Saga::ActorData *him = _engine->_actor->getActor(1);
			const int x = him->_location.x / 4;
			if (him->_currentAction != Saga::kActionWalkShort && him->_currentAction != Saga::kActionWalkLong)
				return;
			EXPECT_TRUE(hidden() || shown(him->_frameNumber)) << "frame " << him->_frameNumber << " at " << x;
			if (him->_frameNumber >= 1 && him->_frameNumber <= 3)
				_walkFrames.insert(him->_frameNumber);
			_walkSteps += x != _walkX;
			_walkX = x;
		};
	}

	// The game's state beside each picture: the scene, the mode, the protagonist, the speech,
	// the inventory and the render flags.
	std::vector<int> stateNumbers() const {
		std::vector<int> n = { _engine->_scene->currentSceneNumber(), _engine->_interface->getMode(),
			                   _engine->_actor->activeSpeech().stringsCount, _engine->_interface->inventoryCount(),
			                   (int)_engine->_render->getFlags() };
		if (const Saga::ActorData *a = _engine->_actor->_protagonist)
			n.insert(n.end(), { a->_location.x, a->_location.y, a->_location.z, a->_currentAction, a->_frameNumber,
			                    a->_facingDirection });
		return n;
	}

	// ---- input as the platform delivers it ----
	// With the input on the grid, the clicks, points and keys go in at multiples of kInputGrid
	// ms of the clock, where the main loop polls however long it sleeps between.
	enum { kInputGrid = 50 };
	uint32 nextInputAt() const {
		const uint32 at = _inputs.empty() ? _system.millis : _inputs.back().first + 100;
		return _inputOnGrid ? (at + kInputGrid - 1) / kInputGrid * kInputGrid : at;
	}
	void moveTo(const Common::Point &p) { _system.pushMouse(OSystem::kEventMouseMove, p.x, p.y); }
	void press(const Common::Point &p) {
		moveTo(p);
		_system.pushMouse(OSystem::kEventLButtonDown, p.x, p.y);
	}
	void release(const Common::Point &p) { _system.pushMouse(OSystem::kEventLButtonUp, p.x, p.y); }
	// The pointer goes there, and the button is pressed and let go a moment later, once the
	// game has seen what is under the pointer. Clicks one after the other queue up.
	void click(const Common::Point &p) {
		const uint32 at = nextInputAt();
		_inputs.push_back({ at, [this, p]() { moveTo(p); } });
		_inputs.push_back({ at + 100, [this, p]() {
			                   press(p);
			                   release(p);
		                   } });
	}
	// The pointer goes there after the input queued before.
	void point(const Common::Point &p) {
		_inputs.push_back({ nextInputAt(), [this, p]() { moveTo(p); } });
	}
	void key(int k) {
		if (_inputOnGrid)
			_inputs.push_back({ nextInputAt(), [this, k]() { _system.pushKey(k, (uint16)k); } });
		else
			_system.pushKey(k, (uint16)k);
	}
	void type(const std::string &text) {
		for (char c : text)
			_system.pushKey(c, (uint16)c);
	}

	// ---- what the player sees and hears ----
	int screenAt(int x, int y) const { return _system.screen[(size_t)(y * _screenWidth + x)]; }
	int count(int x0, int y0, int x1, int y1, int colour) const {
		int n = 0;
		for (int y = y0; y < y1; y++)
			for (int x = x0; x < x1; x++)
				n += screenAt(x, y) == colour;
		return n;
	}
	// The sentence's letters as the builder's font of that height draws them (a glyph's
	// set bits in the speaker's colour, its advance after it), somewhere above row bottom.
	bool lettersShown(const std::string &text, int height, int colour, int bottom) const {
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
		for (int y0 = 0; y0 + height <= bottom; y0++)
			for (int x0 = 0; x0 + pen <= _screenWidth; x0++) {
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
	// An effect in the mixer, and heard in its output.
	bool effectHeard() const {
		return _engine->_mixer->hasActiveChannelOfType(Audio::Mixer::kSoundTypeEffects) && _heard;
	}
	bool heardNote(int note) const {
		return std::find(_sequencer.notes.begin(), _sequencer.notes.end(), note) != _sequencer.notes.end();
	}
	// 10 ms of the mixer's output, as the audio device takes it.
	void pullMixer() {
		std::vector<int16> out((size_t)(_platform->outputRate / 100) * 2);
		_platform->mix((byte *)out.data(), (int)(out.size() * sizeof(int16)));
		_heard = std::any_of(out.begin(), out.end(), [](int16 v) { return v != 0; });
		_digest.heard(out.data(), out.size());
	}
	// From now on, what the player sees and hears into _digest.
	void watchPictures() {
		_digest.reset();
		_stateDigest = TestSupport::PlayDigest::kBasis;
		_watchingPictures = true;
	}
	// From now on, each frame the engine presents: its back buffer and the platform's screen
	// then, into _frames. The screen must show the whole back buffer at every frame.
	void watchFrames() {
		_frames = Frames();
		_watchingFrames = true;
	}
	// changed: each frame unlike the one before, back buffer and screen, with its time.
	struct Frames {
		uint64_t backBuffer = TestSupport::PlayDigest::kBasis, screen = TestSupport::PlayDigest::kBasis;
		uint64_t changed = TestSupport::PlayDigest::kBasis, lastBackBuffer = 0, lastScreen = 0;
		int count = 0, screenNotBackBuffer = 0, changes = 0;
	};
	void frameShown() {
		const Saga::Surface &b = _engine->_screen->backBuffer();
		uint64_t hb = TestSupport::PlayDigest::kBasis;
		bool same = (int)_system.screen.size() == b.w * b.h;
		for (int y = 0; y < b.h; y++) {
			const byte *row = (const byte *)b.pixels + y * b.pitch;
			for (int x = 0; x < b.w; x++)
				hb = TestSupport::PlayDigest::fold(hb, row[x]);
			same = same && !memcmp(row, &_system.screen[(size_t)y * b.w], b.w);
		}
		uint64_t hs = TestSupport::PlayDigest::kBasis;
		for (byte v : _system.screen)
			hs = TestSupport::PlayDigest::fold(hs, v);
		_frames.backBuffer = TestSupport::PlayDigest::fold(_frames.backBuffer, (uint32)hb ^ (uint32)(hb >> 32));
		_frames.screen = TestSupport::PlayDigest::fold(_frames.screen, (uint32)hs ^ (uint32)(hs >> 32));
		_frames.count++;
		_frames.screenNotBackBuffer += !same;
		if (hb != _frames.lastBackBuffer || hs != _frames.lastScreen) {
			_frames.lastBackBuffer = hb;
			_frames.lastScreen = hs;
			_frames.changes++;
			_frames.changed = TestSupport::PlayDigest::fold(
			    TestSupport::PlayDigest::fold(
			        TestSupport::PlayDigest::fold(_frames.changed, (uint32)hb ^ (uint32)(hb >> 32)),
			        (uint32)hs ^ (uint32)(hs >> 32)),
			    _system.millis);
		}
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
	int _screenWidth = 320;
	bool _heard = false;
	TestSupport::PlayDigest _digest;
	uint64_t _stateDigest = TestSupport::PlayDigest::kBasis;
	bool _watchingPictures = false, _watchingFrames = false, _inputOnGrid = false;
	int _mismatches = 0;
	Frames _frames;
	std::deque<std::pair<uint32, std::function<void()>>> _inputs;
	// Runs at every timer tick while the game plays.
	std::function<void()> _watch;
	std::set<int> _walkFrames;
	int _walkSteps = 0, _walkX = 0;
};

} // End of namespace SagaTest

#endif
