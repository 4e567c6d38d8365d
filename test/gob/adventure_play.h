// The player of the small built adventures: steps that wait until the screen shows what
// they expect and then act with pointer moves, clicks and keys through the platform's
// events, while the mixer is pulled and what sounds is noted. Every picture shown goes
// into a digest that the plays pin.
#ifndef TEST_GOB_ADVENTURE_PLAY_H
#define TEST_GOB_ADVENTURE_PLAY_H

#include "gob_fixture.h"

#include "gob/game.h"
#include "gob/goblin.h"
#include "gob/sound.h"
#include "support/gob/gob_rooms.h"
#include "support/play_digest.h"
#include "support/play_steps.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace GobTest {

using TestSupport::PlayStep;

class AdventurePlay : public EngineFixture {
protected:
	void SetUp() override {
		EngineFixture::SetUp();
		_system.afterTick = [this] { tick(); };
		_system.onUpdateScreen = [this] { _digest.shown(_system); };
	}

	// Plays the steps in a new engine until the game ends; false when a step was not
	// reached in time.
	bool play(std::vector<PlayStep> steps) {
		_runner.reset(new TestSupport::StepRunner(_system, std::move(steps), 120000));
		_stopped = false;
		Gob::GobEngine *vm = makeEngine();
		vm->_rnd.setSeed(1234);
		EXPECT_EQ(vm->run(), 0);
		_engine.reset();
		EXPECT_TRUE(_runner->finished()) << _runner->taken() << " of " << _runner->size() << " steps taken";
		return _runner->finished() && !_stopped;
	}

	void tick() {
		// The mixer pulls what the game plays; note the samples and tones that sound.
		for (Gob::Snd_SoundDesc *d : Gob::game_soundSamples)
			noteSound(d);
		for (Gob::Snd_SoundDesc *d : Gob::gob_soundData)
			noteSound(d);
		if (_engine && Gob::snd_speakerHandle != -1 && _engine->_mixer->isSoundHandleActive(Gob::snd_speakerHandle)) {
			const uint32_t half = Gob::snd_speakerStream.halfWaveLength();
			if (Gob::snd_speakerStream.remainingSamples() && (_tones.empty() || _tones.back() != half))
				_tones.push_back(half);
		}
		std::vector<byte> buf(2048);
		static_cast<TestSupport::RecordingSystem *>(OSystem::instance())->mix(buf.data(), (int)buf.size());
		if (_releaseAt && _system.millis >= _releaseAt) {
			event(OSystem::kEventLButtonUp, _clickX, _clickY);
			_releaseAt = 0;
		}
		if (!_runner || _stopped)
			return;
		_runner->tick();
		// A step that could not go on ends the game rather than leaving it to wait.
		if (testing::Test::HasFatalFailure()) {
			_stopped = true;
			event(OSystem::kEventQuit, 0, 0);
		}
	}
	void noteSound(Gob::Snd_SoundDesc *d) {
		if (d && d->handle != -1 && _engine && _engine->_mixer->isSoundHandleActive(d->handle))
			_sounded.insert(d->size);
	}
	void event(int type, int x, int y, int key = 0) {
		OSystem::Event e;
		e.type = type;
		e.mouse = Common::Point((int16)x, (int16)y);
		e.kbd.keycode = key;
		e.kbd.ascii = (uint16)key;
		_system.pushEvent(e);
	}
	// A press held for 150 ms, so that a frame of the game sees the button down.
	void click(int x, int y) {
		_clickX = x;
		_clickY = y;
		event(OSystem::kEventMouseMove, x, y);
		event(OSystem::kEventLButtonDown, x, y);
		_releaseAt = _system.millis + 150;
	}
	void press(int key) {
		event(OSystem::kEventKeyDown, _clickX, _clickY, key);
		event(OSystem::kEventKeyUp, _clickX, _clickY, key);
	}

	// The CD manager plays through the process's platform object.
	TestSupport::RecordingSystem &cd() { return *static_cast<TestSupport::RecordingSystem *>(OSystem::instance()); }
	int px(int x, int y) { return _system.screen[y * 320 + x]; }
	uint32_t sum(int x0, int y0, int w, int h) {
		uint32_t s = 0;
		for (int y = y0; y < y0 + h; y++)
			for (int x = x0; x < x0 + w; x++)
				s = s * 31 + px(x, y);
		return s;
	}
	// Whether text stands at (x, y) in the 8 x 8 font _font, colour 15 on back.
	bool showsText(const char *text, int x, int y, int back) {
		for (int i = 0; text[i]; i++) {
			const int c = (uint8_t)text[i];
			for (int r = 0; r < 8; r++) {
				const uint8_t bits = _font[4 + (c - 32) * 8 + r];
				for (int b = 0; b < 8; b++)
					if (px(x + 8 * i + b, y + r) != ((bits & (0x80 >> b)) ? 15 : back))
						return false;
			}
		}
		return true;
	}
	bool inTot(const char *name) { return strcmp(Gob::game_curTotFile, name) == 0; }
	Gob::Gob_ObjDesc *goblin(int i = 0) { return Gob::gob_goblins[i]; }
	std::pair<int, int> goblinCell(int i = 0) { return {Gob::gob_goblinPositions[i].x, Gob::gob_goblinPositions[i].y}; }
	// The goblin stands still (no walk under way for the one steered).
	bool standing(int i = 0) {
		return goblin(i) && Gob::gob_pathExistence == 0 && goblin(i)->state >= 18 && goblin(i)->state <= 19;
	}

	// Room one's steps, alike in both games: a click on the key sends the goblin, which
	// takes it (then: what the player does next); a click on the door opens it with the
	// key, and a click sends the goblin through the doorway.
	PlayStep walksToKey() {
		return {"the goblin walks to the key", [] { return Gob::gob_pathExistence != 0; },
		        [] {
			        EXPECT_EQ(Gob::gob_action, 4) << "a click on the key takes it";
			        EXPECT_EQ(Gob::gob_destItemId, 1);
		        },
		        0};
	}
	PlayStep hasKey(int pickSamples, const std::function<void()> &then) {
		typedef RoomLayout R;
		return {"the goblin has the key", [this] { return Gob::gob_itemIdInPocket == 1 && standing(); },
		        [this, pickSamples, then] {
			        EXPECT_EQ(Gob::gob_itemObjInPocket, 0);
			        EXPECT_NE(px(R::kKeyX + 4, R::kKeyY + 1), 14) << "the key is gone from the floor";
			        EXPECT_EQ(_sounded.count(pickSamples), 1u) << "the pick-up sound";
			        EXPECT_LE(abs(goblinCell().first - 9), 2) << "the goblin went to the key";
			        then();
		        }};
	}
	PlayStep opensDoor(int doorSamples) {
		typedef RoomLayout R;
		return {"the door opens", [this] { return px(R::kDoorX + 10, R::kDoorY + 10) != 13 && standing(); },
		        [this, doorSamples] {
			        EXPECT_EQ(px(R::kDoorX + 1, R::kDoorY + 10), 5) << "the open door's edge";
			        EXPECT_EQ(_sounded.count(doorSamples), 1u) << "the door's sound";
			        EXPECT_EQ(Gob::gob_itemIdInPocket, 0) << "the key was used";
			        EXPECT_EQ(goblinCell(), std::make_pair(21, 21)) << "the goblin stands at the door";
			        click(R::kExitCellX * 12 + 5, R::kExitCellY * 6 + 2);
		        }};
	}

	std::unique_ptr<TestSupport::StepRunner> _runner;
	bool _stopped = false;
	uint64_t _releaseAt = 0;
	int _clickX = 0, _clickY = 0;
	std::set<int32> _sounded;
	// Every picture the platform was shown, over all the plays of a test.
	TestSupport::PlayDigest _digest;
	// The speaker's half-wave lengths in the order they sounded.
	std::vector<uint32_t> _tones;
	Bytes _font;
};

} // End of namespace GobTest

#endif
