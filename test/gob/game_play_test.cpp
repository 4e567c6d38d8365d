// The builder's small adventure in the CD edition's layout, played from start to end
// through the engine's main loop as a player would: pointer moves and clicks on what the
// screen shows. The game keeps no saves, so the middle of the play is a quit and a new
// engine on the same folder, which must start the game afresh. Each step checks the frame
// the platform got, the goblin's cell and frame, the pocket, the samples on the mixer and
// the CD ranges asked for.
#include "gob_fixture.h"

#include "gob/game.h"
#include "gob/goblin.h"
#include "gob/sound.h"
#include "support/gob/gob_adventure.h"

#include <functional>
#include <set>

namespace game_play_test {

using namespace GobTest;
typedef AdventureLayout L;

// One step of the play: it acts once it has been ready for settle milliseconds.
struct Step {
	std::string what;
	std::function<bool()> ready;
	std::function<void()> act;
	uint32_t settle = 300;
};

class GobAdventurePlay : public EngineFixture {
protected:
	void SetUp() override {
		EngineFixture::SetUp();
		ASSERT_TRUE(writeAdventure(_game.path()));
		_md5 = md5Text(_game.file("intro.stk"));
		_table[0] = {"gob1", "Gobliiins (CD)", 0x11, _md5.c_str()};
		_table[1] = {nullptr, nullptr, 0, nullptr};
		_font = adventureFont();
		_system.afterTick = [this] { tick(); };
	}

	// Plays the steps in a new engine until the game ends; false when a step was not
	// reached in time.
	bool play(std::vector<Step> steps) {
		_steps = std::move(steps);
		_next = 0;
		_readySince = -1;
		_failed.clear();
		_start = _system.millis;
		Gob::GobEngine *vm = makeEngine();
		EXPECT_EQ(vm->run(), 0);
		_engine.reset();
		EXPECT_EQ(_failed, "");
		EXPECT_EQ(_next, _steps.size()) << "the game ended before: " << (_next < _steps.size() ? _steps[_next].what : "");
		return _failed.empty() && _next == _steps.size();
	}

	void tick() {
		// The mixer pulls what the game plays; note the samples that sound.
		for (Gob::Snd_SoundDesc *d : Gob::game_soundSamples)
			noteSound(d);
		for (Gob::Snd_SoundDesc *d : Gob::gob_soundData)
			noteSound(d);
		std::vector<byte> buf(2048);
		static_cast<TestSupport::RecordingSystem *>(OSystem::instance())->mix(buf.data(), (int)buf.size());
		if (_releaseAt && _system.millis >= _releaseAt) {
			event(OSystem::kEventLButtonUp, _clickX, _clickY);
			_releaseAt = 0;
		}
		if (!_failed.empty() || _next >= _steps.size())
			return;
		if (_system.millis - _start > 600000) {
			_failed = "timed out before: " + _steps[_next].what;
			event(OSystem::kEventQuit, 0, 0);
			return;
		}
		Step &s = _steps[_next];
		if (!s.ready()) {
			_readySince = -1;
			return;
		}
		if (_readySince < 0)
			_readySince = (int64_t)_system.millis;
		if (_system.millis - (uint64_t)_readySince < s.settle)
			return;
		SCOPED_TRACE(s.what);
		_readySince = -1;
		_next++;
		if (s.act)
			s.act();
	}
	void noteSound(Gob::Snd_SoundDesc *d) {
		if (d && d->handle != -1 && _engine && _engine->_mixer->isSoundHandleActive(d->handle))
			_sounded.insert(d->size);
	}
	void event(int type, int x, int y) {
		OSystem::Event e;
		e.type = type;
		e.mouse = Common::Point((int16)x, (int16)y);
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
	// Whether text stands at (x, y) in the adventure's font, colour 15 on back.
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
	Gob::Gob_ObjDesc *goblin0() { return Gob::gob_goblins[0]; }
	std::pair<int, int> goblinCell() { return {Gob::gob_goblinPositions[0].x, Gob::gob_goblinPositions[0].y}; }
	bool standing() { return goblin0() && Gob::gob_pathExistence == 0 && goblin0()->state >= 18 && goblin0()->state <= 19; }

	// The title screen, checked, then a click.
	Step title(uint32_t *frame) {
		return {"the title screen",
		        [this] { return inTot("intro.tot") && _system.updateCount > 0 && showsText(L::title(), L::kTitleX, L::kTitleY, 9); },
		        [this, frame] {
			        EXPECT_EQ(px(300, 190), 9) << "the title's background";
			        EXPECT_EQ(px(5, 5), 9) << "no cursor is loaded: the blank one under the pointer shows the background";
			        *frame = sum(0, 0, 320, 200);
			        EXPECT_TRUE(cd().cdPlaying);
			        EXPECT_EQ(cd().cdStart, L::kTitleFirst) << "the title music";
			        EXPECT_EQ(cd().cdDuration, 750);
			        EXPECT_EQ(_sounded.count(4000), 1u) << "the title's sample sounded";
			        click(160, 100);
		        }};
	}
	// Room one as it starts, checked.
	Step roomOne(const std::function<void()> &then) {
		return {"room one",
		        [this] { return inTot("avt001.tot") && standing() && goblin0()->left != 0; },
		        [this, then] {
			        EXPECT_EQ(px(200, 180), L::kRoom1Floor);
			        EXPECT_EQ(px(200, 100), L::kRoom1Wall);
			        EXPECT_EQ(px(5, 5), 3) << "the sky";
			        EXPECT_EQ(px(45, 45), 11) << "the window of the room's static";
			        EXPECT_EQ(px(L::kKeyX + 4, L::kKeyY + 1), 14) << "the key lies on the floor";
			        EXPECT_EQ(px(L::kDoorX + 10, L::kDoorY + 10), 13) << "the door is shut";
			        EXPECT_EQ(goblinCell(), std::make_pair(L::kGoblinCellX, L::kGoblinCellY));
			        const int gx = goblin0()->left, gy = goblin0()->top;
			        EXPECT_EQ(gx, L::kGoblinCellX * 12);
			        EXPECT_EQ(goblin0()->bottom, L::kGoblinCellY * 6 + 6) << "the goblin's feet below its cell";
			        EXPECT_EQ(px(gx + 4, gy + 1), 14) << "the goblin's head";
			        EXPECT_EQ(Gob::gob_itemIdInPocket, 0) << "the pocket is empty";
			        EXPECT_EQ(Gob::gob_itemObjInPocket, -1);
			        EXPECT_TRUE(cd().cdPlaying);
			        EXPECT_EQ(cd().cdStart, L::kRoom1First) << "the room's music";
			        then();
		        }};
	}

	std::vector<Step> _steps;
	size_t _next = 0;
	int64_t _readySince = -1;
	uint64_t _start = 0;
	uint64_t _releaseAt = 0;
	int _clickX = 0, _clickY = 0;
	std::string _failed;
	std::set<int32> _sounded;
	Bytes _font;
};

TEST_F(GobAdventurePlay, TheGameIsPlayedToItsEnd) {
	// First run: the title, room one, then the player quits.
	uint32_t firstTitle = 0, secondTitle = 0;
	ASSERT_TRUE(play({title(&firstTitle), roomOne([this] { event(OSystem::kEventQuit, 0, 0); })}));
	EXPECT_GE(_system.quitCount, 1);

	// A new engine on the same folder: the game starts as it did, the key on the floor.
	_sounded.clear();
	const int quits = _system.quitCount;
	
	std::vector<Step> steps = {
	    title(&secondTitle), roomOne([this] { click(L::kKeyX + 1, L::kKeyY + 1); }),
	    {"the goblin walks to the key",
	     [] { return Gob::gob_pathExistence != 0; },
	     [] {
		     EXPECT_EQ(Gob::gob_action, 4) << "a click on the key takes it";
		     EXPECT_EQ(Gob::gob_destItemId, 1);
	     },
	     0},
	    {"the goblin has the key",
	     [this] { return Gob::gob_itemIdInPocket == 1 && standing(); },
	     [this] {
		     EXPECT_EQ(Gob::gob_itemObjInPocket, 0);
		     EXPECT_NE(px(L::kKeyX + 4, L::kKeyY + 1), 14) << "the key is gone from the floor";
		     EXPECT_EQ(_sounded.count(L::kPickSamples), 1u) << "the pick-up sound";
		     EXPECT_LE(abs(goblinCell().first - 9), 2) << "the goblin went to the key";
		     click(L::kDoorX + 2, L::kDoorY + 2);
	     }},
	    {"the door opens",
	     [this] { return px(L::kDoorX + 10, L::kDoorY + 10) != 13 && standing(); },
	     [this] {
		     EXPECT_EQ(px(L::kDoorX + 1, L::kDoorY + 10), 5) << "the open door's edge";
		     EXPECT_EQ(_sounded.count(L::kDoorSamples), 1u) << "the door's sound";
		     EXPECT_EQ(Gob::gob_itemIdInPocket, 0) << "the key was used";
		     EXPECT_EQ(goblinCell(), std::make_pair(21, 21)) << "the goblin stands at the door";
		     click(L::kExitCellX * 12 + 5, L::kExitCellY * 6 + 2);
	     }},
	    {"room two",
	     [this] { return inTot("avt002.tot") && standing() && goblin0()->left != 0; },
	     [this] {
		     EXPECT_EQ(px(200, 180), L::kRoom2Floor);
		     EXPECT_EQ(px(5, 5), 1);
		     EXPECT_EQ(goblinCell(), std::make_pair(L::kGoblinCellX, L::kGoblinCellY));
		     EXPECT_EQ(cd().cdStart, L::kRoom2First) << "room two's music";
		     click(L::kChestCellX * 12 + 5, L::kChestCellY * 6 + 2);
	     }},
	    {"the end", [this] { return inTot("avt002.tot") && showsText(L::endText(), L::kEndX, L::kEndY, 1); },
	     [this] { EXPECT_EQ(goblinCell(), std::make_pair(L::kChestCellX, L::kChestCellY)); }, 0},
	};
	ASSERT_TRUE(play(steps));
	EXPECT_EQ(secondTitle, firstTitle) << "the second start shows the same title";
	EXPECT_EQ(_system.quitCount, quits + 1) << "the script's end ended the game";
}

} // End of namespace game_play_test
