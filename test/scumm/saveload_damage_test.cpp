// SCUMM save games changed by a byte: a built version 6 game saved mid-play, one byte of a field
// the running game takes as an object, script, offset, box or actor changed in the state and
// the file written back whole; the same value put in the running game ends it, the load refuses
// it with its reason, and the game goes on from where it was.
#include "common/savefile.h"
#include "scumm/actor.h"
#include "scumm/object.h"
#include "scumm/scumm_v6.h"
#include "scumm/verbs.h"
#include "support/scumm/game_v6.h"

#include "dialog_driver.h"
#include "scumm_fixture.h"

#include <memory>
#include <string>

namespace ScummTest {
namespace saveload_damage_test {

using namespace ScummTestData;
typedef PlayingGameV6 G;
typedef Scumm::ScummEngine_v6 E;

// The state starts after the header, the 160 x 120 thumbnail and the information block.
const size_t kStateStart = 44 + 14 + 160 * 120 * 2 + 26;

class ScummDamagedSaves : public ScummFixture {
protected:
	E *start() {
		E *e = static_cast<E *>(startBuilt(playingGameV6(), "tentacle"));
		if (!e)
			return nullptr;
		withoutConsole(e);
		e->runBootscript();
		play(e, 20);
		return e;
	}
	// Frames of the main loop with the pointer passing over the room and the verbs.
	void play(E *e, int frames) {
		for (int i = 0; i < frames; i++) {
			if (i % 5 == 2)
				_system->pushMouse(OSystem::kEventMouseMove, 10 + (i * 37) % 300, 20 + (i * 53) % 160);
			e->pollInputEvents();
			e->scummLoop(1);
		}
	}
	static int scriptSlot(E *e, int number, int where) {
		for (int i = 1; i < Scumm::NUM_SCRIPT_SLOT; i++)
			if (e->vm.slot[i].status != Scumm::ssDead && e->vm.slot[i].number == number && e->vm.slot[i].where == where)
				return i;
		return -1;
	}
};

// The local object slots and script slots of the game when it was saved: a damaged number no
// longer finds its own.
int s_pictureSlot, s_overlaySlot, s_pictureCode, s_roomScript, s_ticker;

Scumm::ObjectData &picture(E *e) {
	return e->_objs[s_pictureSlot];
}
Scumm::ObjectData &overlay(E *e) {
	return e->_objs[s_overlaySlot];
}

// A field of the running game: how to read and set it, its width in the file, and the byte of
// it the damage changes, to what.
struct Field {
	const char *name;
	int (*get)(E *e);
	void (*set)(E *e, int v);
	int byteIndex;
	int byteValue;
	const char *ends;   // how the running game stops on it ("": a wild read the sanitizer stops)
	const char *reason; // part of the load's message
};

// Whether a wild read surely stops the program: only the sanitizer makes it so; elsewhere it
// may land on memory that happens to be there.
#if defined(__SANITIZE_ADDRESS__)
const bool kWildReadsStop = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const bool kWildReadsStop = true;
#else
const bool kWildReadsStop = false;
#endif
#else
const bool kWildReadsStop = false;
#endif

int with(int value, int byteIndex, int byteValue) {
	return (value & ~(0xFF << (8 * byteIndex))) | (byteValue << (8 * byteIndex));
}

TEST_F(ScummDamagedSaves, AByteThatWouldEndTheGameIsRefusedAndTheGameGoesOn) {
	E *e = start();
	ASSERT_NE(e, nullptr);
	ASSERT_GT(e->_globalVars[G::kTickVar], 10) << "the ticker runs";
	ASSERT_GT(e->_globalVars[G::kRoomTickVar], 10) << "the room script runs";
	s_pictureSlot = e->getObjectIndex(G::kPicture);
	s_overlaySlot = e->getObjectIndex(G::kOverlay);
	s_pictureCode = scriptSlot(e, G::kPicture, Scumm::WIO_ROOM);
	s_roomScript = scriptSlot(e, G::kRoomScript, Scumm::WIO_LOCAL);
	s_ticker = scriptSlot(e, G::kTicker, Scumm::WIO_GLOBAL);
	ASSERT_GE(s_pictureSlot, 1);
	ASSERT_GE(s_overlaySlot, 1);
	ASSERT_GT(s_pictureCode, 0);
	ASSERT_GT(s_roomScript, 0);
	ASSERT_GT(s_ticker, 0);
	ASSERT_TRUE(e->_actors[G::kEgo]._moving) << "the ego walks across the U";

	// The fields, each with a byte that the game, running on, would stop on.
	const Field fields[] = {
	    {"object 40's number, to 296",
	     [](E *e) { return (int)picture(e).number; },
	     [](E *e, int v) { picture(e).number = (uint16)v; }, 1, 0x01, "Object 296 out of range in getState",
	     "number 296 is past the 100 objects"},
	    {"object 41's image offset",
	     [](E *e) { return (int)overlay(e).OBIMoffset; },
	     [](E *e, int v) { overlay(e).OBIMoffset = (uint32)v; }, 2, 0x7F, "", "its image at"},
	    {"object 40's width, to more strips than its image has",
	     [](E *e) { return (int)picture(e).width; },
	     [](E *e, int v) { picture(e).width = (uint16)v; }, 0, 0xF0, "Trying to draw a non-existant strip",
	     "its number, size or parent"},
	    {"the position of object 40's running code",
	     [](E *e) { return (int)e->vm.slot[s_pictureCode].codeOffset; },
	     [](E *e, int v) { e->vm.slot[s_pictureCode].codeOffset = (uint32)v; }, 1, 0x01, "",
	     "is outside the code of 40"},
	    {"the position of the room script",
	     [](E *e) { return (int)e->vm.slot[s_roomScript].codeOffset; },
	     [](E *e, int v) { e->vm.slot[s_roomScript].codeOffset = (uint32)v; }, 2,
	     0x01, "reads past its code", "past the"},
	    {"the ticker's script number, to one the game lacks",
	     [](E *e) { return (int)e->vm.slot[s_ticker].number; },
	     [](E *e, int v) { e->vm.slot[s_ticker].number = (uint16)v; }, 0, 0x63,
	     "Script 99: its code", "global script 99 is not one of the game's"},
	    {"the ticker's kind, to floating-object code",
	     [](E *e) { return (int)e->vm.slot[s_ticker].where; },
	     [](E *e, int v) { e->vm.slot[s_ticker].where = (byte)v; }, 0,
	     Scumm::WIO_FLOBJECT, "floating object 2: the object is not in the room", "the code of 2 (kind 4) is not there"},
	    {"the walking ego's box, past the room's four",
	     [](E *e) { return (int)e->_actors[G::kEgo]._walkbox; },
	     [](E *e, int v) { e->_actors[G::kEgo]._walkbox = (byte)v; }, 0, 9, "Illegal box 9", "walk box 9 is past the room's 4"},
	    {"the talking actor, to a negative one",
	     [](E *e) { return e->_globalVars[e->VAR_TALK_ACTOR]; },
	     [](E *e, int v) { e->_globalVars[e->VAR_TALK_ACTOR] = v; }, 3, 0xFF, "Invalid actor -[0-9]+ in stopTalk", "the talking actor"},
	};

	ASSERT_TRUE(e->saveState(1, false));
	std::string whole = readSave(e, 1);
	ASSERT_GT(whole.size(), kStateStart);
	for (const Field &f : fields) {
		SCOPED_TRACE(f.name);
		// Where the field lies: the one place a save with it changed differs.
		const int value = f.get(e);
		f.set(e, value ^ 0x5A5A);
		ASSERT_TRUE(e->saveState(2, false));
		f.set(e, value);
		const std::string marked = readSave(e, 2);
		ASSERT_EQ(marked.size(), whole.size());
		size_t at = kStateStart;
		while (at < whole.size() && whole[at] == marked[at])
			at++;
		ASSERT_LT(at, whole.size());

		// The running game given the value stops, through a fatal message or worse.
		const int damaged = with(value, f.byteIndex, f.byteValue);
		if (*f.ends || kWildReadsStop) {
			EXPECT_DEATH(
			    {
				    f.set(e, damaged);
				    play(e, 120);
			    },
			    f.ends);
		}

		// The file with that one byte changed, written back as a whole save.
		std::string file = whole;
		file[at + f.byteIndex] = (char)f.byteValue;
		writeSave(e, 3, file);
		const int ticks = e->_globalVars[G::kTickVar], roomTicks = e->_globalVars[G::kRoomTickVar];
		const int ego = e->_actors[G::kEgo]._pos.x;
		testing::internal::CaptureStderr();
		EXPECT_FALSE(e->loadState(3, false));
		const std::string message = testing::internal::GetCapturedStderr();
		EXPECT_NE(message.find("Failed to load game state from file 'tentacle.s03': "), std::string::npos) << message;
		EXPECT_NE(message.find(f.reason), std::string::npos) << message;

		// The game is the one before the load, and goes on.
		EXPECT_EQ(f.get(e), value);
		EXPECT_EQ(e->_globalVars[G::kTickVar], ticks);
		EXPECT_EQ(e->_actors[G::kEgo]._pos.x, ego);
		play(e, 10);
		EXPECT_EQ(e->_globalVars[G::kTickVar], ticks + 10);
		EXPECT_EQ(e->_globalVars[G::kRoomTickVar], roomTicks + 10);
		EXPECT_EQ(e->_globalVars[G::kStateVar], e->getState(G::kPicture));
		// The save of the game as it now is, for the next field.
		ASSERT_TRUE(e->saveState(1, false));
		whole = readSave(e, 1);
	}

	// The player's load, through the main loop: the refusal shows its box, which the player
	// closes, and the game goes on.
	{
		// Slot 3 holds the last damaged file.
		const int ticks = e->_globalVars[G::kTickVar];
		writeSave(e, 4, readSave(e, 3));
		DialogDriver driver(*_system);
		driver.atNextFrame([&driver] { driver.key(27, 27); });
		e->requestLoad(4);
		e->scummLoop(1);
		EXPECT_GT(driver.frames(), 0) << "a message box was shown";
		EXPECT_EQ(e->_pendingSaveLoad, 0);
		EXPECT_EQ(e->_globalVars[G::kTickVar], ticks + 1) << "the loop ran its scripts on the running game";
	}

	// The file as saved loads, and the game goes on from it.
	ASSERT_TRUE(e->saveState(1, false));
	const int ticks = e->_globalVars[G::kTickVar];
	play(e, 5);
	ASSERT_TRUE(e->loadState(1, false));
	EXPECT_EQ(e->_globalVars[G::kTickVar], ticks);
	play(e, 10);
	EXPECT_EQ(e->_globalVars[G::kTickVar], ticks + 10);
}

} // End of namespace saveload_damage_test
} // End of namespace ScummTest

namespace ScummTest {
namespace saveload_damage_test {

// Not every changed value is damage: an actor may stand left of the room, and a layer may be any
// number a script gives. A save of such a game loads, and the game walks and sorts its actors.
TEST_F(ScummDamagedSaves, ActorsLeftOfTheRoomOrOnFarLayersRunOn) {
	E *e = start();
	ASSERT_NE(e, nullptr);
	Scumm::Actor &ego = e->_actors[G::kEgo];
	ego._ignoreBoxes = true;
	ego.putActor(-40, 110, 1);
	ego.startWalk(100, 110, -1);
	e->_actors[G::kTalker]._layer = 2000000;
	ego._layer = -2000000;
	ASSERT_TRUE(e->saveState(1, false));
	ASSERT_TRUE(e->loadState(1, false));
	EXPECT_EQ(e->_actors[G::kTalker]._layer, 2000000);
	const int x = ego._pos.x;
	EXPECT_LT(x, 0);
	play(e, 5);
	EXPECT_GT(ego._pos.x, x) << "the ego walks on from left of the room";
}

} // End of namespace saveload_damage_test
} // End of namespace ScummTest
