// Collision areas, captures and input fields: clicks, keys and time-outs choosing areas,
// text and numeric input with the answer check, the collision and capture stacks.
#include "gob_fixture.h"

#include "gob/collision.h"
#include "gob/cdrom.h"
#include "gob/collision.h"
#include "gob/draw.h"
#include "gob/drawcmd.h"
#include "gob/sound.h"
#include "gob/video.h"
#include "support/test_util.h"

#include <utility>

namespace collision_test {

using namespace GobTest;

// Checks how an area gets chosen and what that leaves in the script's variables, in two ways. The
// first group assembles a whole game, runs it to its end on queued mouse and key events, and reads
// the variables back from the file the chosen block wrote. The second calls the collision and
// capture functions directly on a table it allocates itself. Events have to be queued before
// play() is called, since play() returns only when the game is over.
typedef ScriptAssembler::CollisionHeader Header;

// A game whose intro.tot runs a collisions block; events arrive on the virtual clock and
// the chosen block writes the variables to "vars.dat".
class GobCollisionGameTest : public TimedEventFixture {
protected:
	// Keys come 20 ms apart. ms is a copy, so the caller has to leave room before its next event:
	// five letters from 1100 on end at 1180.
	void typeText(uint32_t ms, const std::string &text) {
		for (char c : text) {
			at(ms, OSystem::kEventKeyDown, 0, 0, (unsigned char)c);
			ms += 20;
		}
	}
	// Gives a block body that sets cell 60 to the marker and then saves cells 0 to 63, 256 bytes;
	// the assignment has to come first to be in the file. The body holds s by reference, so it
	// must be used while that assembler lives.
	static ScriptAssembler::Body dump(ScriptAssembler &s, int marker) {
		return [&s, marker] {
			s.assign(var(60), num(marker));
			s.writeData(str("vars.dat"), var(0), 4 * 64, 0);
		};
	}
	// Runs the game with the collisions block that make adds.
	void play(const std::function<void(ScriptAssembler &)> &make) {
		TotFile intro;
		ScriptAssembler &s = intro.script;
		s.block([&] { s.call("wait"); });
		s.label("wait");
		make(s);
		StkWriter stk;
		stk.add("intro.tot", intro.build()).add("jeulet1.let", letFont(8, 8, 32, 127, 0xFF));
		writeIntro(stk);
		_engine.reset(); // the old engine's end empties the file search list
		Gob::GobEngine *vm = makeEngine();
		_system.millis = 1000;
		TestSupport::captureStderr([&] { vm->run(); });
	}
	// -999 stands for a file too short to hold the cell: cell 60 needs 60 * 4 + 4 = 244 bytes.
	int32_t v(int i) {
		const std::string data = fileText("vars.dat");
		return data.size() >= (size_t)(i * 4 + 4) ? le32At(data, i * 4) : -999;
	}
	std::string s(int i) {
		const std::string data = fileText("vars.dat");
		return data.size() > (size_t)i * 4 ? std::string(data.c_str() + i * 4) : std::string("<none>");
	}

};

TEST_F(GobCollisionGameTest, AClickChoosesTheAreaUnderThePointer) {
	at(1100, OSystem::kEventMouseMove, 120, 15);
	at(1150, OSystem::kEventLButtonDown, 120, 15);
	at(1300, OSystem::kEventLButtonUp, 120, 15);
	play([](ScriptAssembler &s) {
		s.collisions(Header(), [&] {
			s.clickArea(2, 10, 10, 50, 20, 0, 5, 0, dump(s, 1));
			s.clickArea(2, 100, 10, 50, 20, 0, 7, 0, dump(s, 2));
		});
	});
	EXPECT_EQ(v(60), 2);
	EXPECT_EQ(v(16), 7) << "the item's result value";
	EXPECT_EQ(v(2), 120);
	EXPECT_EQ(v(3), 15);
}

TEST_F(GobCollisionGameTest, ARightClickOutsideIsEscape) {
	at(1100, OSystem::kEventMouseMove, 200, 150);
	at(1150, OSystem::kEventLButtonDown, 200, 150);
	at(1200, OSystem::kEventLButtonUp, 200, 150);
	at(1400, OSystem::kEventRButtonDown, 200, 150);
	at(1500, OSystem::kEventRButtonUp, 200, 150);
	play([](ScriptAssembler &s) {
		s.collisions(Header(), [&] {
			// 0x011B is the key code Escape arrives as, so the right click picks this area though
			// the pointer is far from it.
			s.clickArea(2, 10, 10, 50, 20, 0x011B, 3, 0, dump(s, 9));
			s.clickArea(2, 100, 100, 5, 5, 0, 4, 0, dump(s, 8));
		});
	});
	EXPECT_EQ(v(60), 9) << "the left click outside chose nothing, the right one gave Escape";
}

TEST_F(GobCollisionGameTest, KeysChooseAreasByTheirKeys) {
	at(1100, OSystem::kEventKeyDown, 0, 0, 'q');
	play([](ScriptAssembler &s) {
		s.collisions(Header(), [&] {
			s.clickArea(2, 10, 10, 5, 5, 'x', 1, 0, dump(s, 1));
			s.clickArea(2, 20, 10, 5, 5, 0x7FFF, 2, 0, dump(s, 2));
		});
	});
	EXPECT_EQ(v(60), 2) << "0x7FFF takes any key";
}

TEST_F(GobCollisionGameTest, TypedTextIsStoredInUpperCase) {
	typeText(1100, "abc");
	at(1200, OSystem::kEventKeyDown, 0, 0, 13);
	play([](ScriptAssembler &s) {
		s.collisions(Header(), [&] { s.inputField(4, 10, 10, 8, 10, strVar(40), 0, 1, 15, {}, dump(s, 4)); });
	});
	EXPECT_EQ(v(60), 4);
	EXPECT_EQ(s(40), "ABC");
	// A field without answers to compare leaves 2 in its cell, and the overall result in cell 17
	// is still 1.
	EXPECT_EQ(v(18), 2);
	EXPECT_EQ(v(17), 1);
}

TEST_F(GobCollisionGameTest, NumericFieldsTakeDigitsAndCommas) {
	typeText(1100, "1.5x 2");
	at(1300, OSystem::kEventKeyDown, 0, 0, 13);
	play([](ScriptAssembler &s) {
		s.collisions(Header(), [&] { s.inputField(10, 10, 10, 8, 10, strVar(40), 0, 1, 15, {}, dump(s, 1)); });
	});
	EXPECT_EQ(s(40), "1,52") << "the letter is dropped, the space removed at the end";
}

TEST_F(GobCollisionGameTest, EditingKeysMoveAndDelete) {
	typeText(1100, "abcd");
	// The cursor stands after d; two steps left put it between b and c. Removing b and c leaves
	// "ad" with the cursor in the middle, where z goes in.
	at(1200, OSystem::kEventKeyDown, 0, 0, 276); // left
	at(1220, OSystem::kEventKeyDown, 0, 0, 276);
	at(1240, OSystem::kEventKeyDown, 0, 0, 8);   // backspace: b goes
	at(1260, OSystem::kEventKeyDown, 0, 0, 127); // delete: c goes
	at(1280, OSystem::kEventKeyDown, 0, 0, 'z');
	at(1300, OSystem::kEventKeyDown, 0, 0, 13);
	play([](ScriptAssembler &s) {
		s.collisions(Header(), [&] { s.inputField(4, 10, 10, 8, 10, strVar(40), 0, 1, 15, {}, dump(s, 1)); });
	});
	EXPECT_EQ(s(40), "AZD");
}

TEST_F(GobCollisionGameTest, AnswersAreCheckedWhenTheValidatingAreaIsChosen) {
	typeText(1100, "paris");
	at(1200, OSystem::kEventKeyDown, 0, 0, 274); // down: the next field
	typeText(1300, "Rome");
	at(1400, OSystem::kEventKeyDown, 0, 0, 274);
	typeText(1500, "bonn");
	at(1600, OSystem::kEventKeyDown, 0, 0, 282); // F1 chooses the validating area
	play([](ScriptAssembler &s) {
		s.collisions(Header(), [&] {
			// "paris" passes against "Paris" and "Rome" against "rome", so type 6 ignores case,
			// while "bonn" fails against "Berlin". The fields' own blocks write marker 7, which
			// would show if one of them had ended the input.
			s.inputField(6, 10, 10, 8, 10, strVar(40), 0, 1, 15, {"Paris", "PARIS!"}, dump(s, 7));
			s.inputField(6, 10, 30, 8, 10, strVar(50), 0, 1, 15, {"rome"}, dump(s, 7));
			s.inputField(8, 10, 50, 8, 10, strVar(70), 0, 1, 15, {"Berlin"}, dump(s, 7));
			s.clickArea(20, 200, 10, 20, 20, 0x3B00, 9, 0, dump(s, 20));
		});
	});
	EXPECT_EQ(v(60), 20);
	// Cells 18 to 20 hold one result for each field in order, 1 for right and 0 for wrong; a
	// single 0 makes cell 17 0.
	EXPECT_EQ(v(18), 1);
	EXPECT_EQ(v(19), 1);
	EXPECT_EQ(v(20), 0);
	EXPECT_EQ(v(17), 0) << "two of three answers";
}

TEST_F(GobCollisionGameTest, TimeOutsChooseByTheHeader) {
	Header h;
	// With timeArea set, time counts tens of milliseconds: 5 ends the wait 50 ms after the start
	// at 1000.
	h.time = 5;
	h.timeArea = 2;
	play([&](ScriptAssembler &s) {
		s.collisions(h, [&] {
			s.clickArea(2, 10, 10, 5, 5, 'x', 1, 0, dump(s, 1));
			s.clickArea(2, 20, 10, 5, 5, 'y', 2, 0, dump(s, 2));
		});
	});
	EXPECT_EQ(v(60), 2);
	EXPECT_LT(_system.millis, 1200u) << "5 tens of milliseconds";

	// With timeArea left at its default, the same 5 counts seconds, so the clock has to reach 1000
	// + 5000.
	Header longer;
	longer.time = 5;
	play([&](ScriptAssembler &s) {
		s.collisions(longer, [&] { s.clickArea(2, 10, 10, 5, 5, 'x', 1, 0, dump(s, 3)); });
	});
	EXPECT_EQ(v(60), 3);
	EXPECT_GE(_system.millis, 6000u) << "5 seconds";
}

TEST_F(GobCollisionGameTest, HoverAreasRunTheirBlocks) {
	at(1100, OSystem::kEventMouseMove, 15, 15);
	at(1200, OSystem::kEventMouseMove, 200, 150);
	at(1300, OSystem::kEventKeyDown, 0, 0, 'k');
	play([](ScriptAssembler &s) {
		s.collisions(Header(), [&] {
			// Counters instead of flags, so a block that ran again while the pointer rested would
			// show as 2 or more.
			s.hoverArea(0, 10, 10, 20, 20, 0, 0, 0, [&] { s.assign(var(61), {var(61), op("+"), num(1)}); },
			            [&] { s.assign(var(62), {var(62), op("+"), num(1)}); });
			s.clickArea(2, 100, 100, 5, 5, 'k', 1, 0, dump(s, 5));
		});
	});
	EXPECT_EQ(v(60), 5);
	EXPECT_EQ(v(61), 1) << "entered once";
	EXPECT_EQ(v(62), 1) << "left once";
}

class GobCollisionTest : public DrawFixture {
protected:
	void SetUp() override {
		DrawFixture::SetUp();
		Gob::game_collisionAreas = (Gob::Game_Collision *)calloc(Gob::kCollisionCount, sizeof(Gob::Game_Collision));
		// A free record is marked by a left of -1, which calloc's zeros are not, so the table has
		// to be cleared before use.
		Gob::game_clearCollisions();
	}
	int16 add(int16 id, int16 left, int16 flags, int16 key) {
		return Gob::game_addNewCollision(id, left, 0, (int16)(left + 9), 9, flags, key, 0, 0);
	}
};

TEST_F(GobCollisionTest, ThePointerFindsAreasByTypeAndButton) {
	// All four areas cover the pointer, so only the flags decide: the lowest hex digit is the
	// type, the next one the button, 0 for left and 1 for right.
	add((int16)0x8000, 0, 0x0101, 1); // a script byte keeps it from the mouse
	add((int16)0x8001, 0, 0x12, 2);   // click area, right button
	add((int16)0x8002, 0, 0x02, 3);   // click area, left button
	add((int16)0x8003, 0, 0x01, 4);   // hover and click
	Gob::inter_mouseX = 5;
	Gob::inter_mouseY = 5;
	int16 id, index;
	Gob::game_mouseButtons = 1;
	EXPECT_EQ(Gob::game_checkMousePoint(0, &id, &index), 3);
	EXPECT_EQ(index, 2);
	Gob::game_mouseButtons = 2;
	EXPECT_EQ(Gob::game_checkMousePoint(0, &id, &index), 2);
	EXPECT_EQ(Gob::game_checkMousePoint(1, &id, &index), 4) << "hover: types 0 and 1";
	Gob::inter_mouseX = 50;
	EXPECT_EQ(Gob::game_checkMousePoint(0, &id, &index), 0x011B) << "a right click outside is Escape";
	Gob::game_mouseButtons = 1;
	EXPECT_EQ(Gob::game_checkMousePoint(0, &id, &index), 0);
	EXPECT_EQ(id, 0);
}

TEST_F(GobCollisionTest, SetsOfAreasAreSavedAndRestored) {
	add((int16)0x8000, 0, 2, 1);
	add(5, 20, 2, 2);
	add((int16)0x8001, 40, 2, 3);
	// Records 0 and 2 are saved and freed. The new area then takes record 0, so the saved ones
	// come back at 2 and 3, not at their old places.
	Gob::game_pushCollisions(0);
	EXPECT_EQ(Gob::game_collisionAreas[0].left, -1);
	EXPECT_EQ(Gob::game_collisionAreas[1].id, 5) << "only block areas are saved";
	add((int16)0x8000, 60, 2, 9);
	Gob::game_popCollisions();
	EXPECT_EQ(Gob::game_collisionAreas[0].key, 9);
	EXPECT_EQ(Gob::game_collisionAreas[2].key, 1) << "restored from the first free record on";
	EXPECT_EQ(Gob::game_collisionAreas[3].key, 3);
	Gob::game_freeCollision((int16)0x8000);
	EXPECT_EQ(Gob::game_collisionAreas[0].left, -1);
	EXPECT_EQ(Gob::game_collisionAreas[2].left, -1);

	Gob::game_clearCollisions();
	add((int16)0x8000, 0, 2, 1);
	add((int16)0x8001, 20, 2, 2);
	// The first push takes both areas, the next two take empty sets. The sets come back last in,
	// first out, so the third pop below is the one that needs two free records.
	Gob::game_pushCollisions(1);
	Gob::game_pushCollisions(1);
	Gob::game_pushCollisions(1);
	EXPECT_EXIT(Gob::game_pushCollisions(1), testing::ExitedWithCode(1), "a fourth set of collision areas");
	for (int i = 0; i < Gob::kCollisionCount; i++)
		add((int16)i, 0, 2, 1);
	EXPECT_EXIT(add(1, 0, 2, 1), testing::ExitedWithCode(1), "game_addNewCollision: Collision array full!");
	Gob::game_popCollisions(); // the two empty sets fit anywhere
	Gob::game_popCollisions();
	EXPECT_EXIT(Gob::game_popCollisions(), testing::ExitedWithCode(1), "do not fit the table");
}

TEST_F(GobCollisionTest, CapturesRestoreThePicture) {
	// 251 does not divide the row length, so neighbouring rows differ, and the pixels checked
	// below are not zero, which a cleared picture would match.
	for (int i = 0; i < 64000; i++)
		back()[i] = (byte)(i % 251);
	const Bytes before(back(), back() + 64000);
	Gob::game_capturePush(21, 30, 40, 10);
	ASSERT_NE(Gob::draw_spritesArray[30], nullptr);
	// Columns 21 to 60 widen to 16 to 63, which is 48; the restore still touches only 21 to 60.
	EXPECT_EQ(Gob::draw_spritesArray[30]->width, 48) << "16-pixel columns";
	memset(back(), 0, 64000);
	Gob::game_capturePop(1);
	EXPECT_EQ(Gob::draw_spritesArray[30], nullptr);
	EXPECT_EQ(back()[30 * 320 + 21], before[30 * 320 + 21]);
	EXPECT_EQ(back()[39 * 320 + 60], before[39 * 320 + 60]);
	EXPECT_EQ(back()[40 * 320 + 21], 0) << "only the captured area";
	EXPECT_EQ(back()[30 * 320 + 61], 0);
	Gob::game_capturePop(1); // none left: nothing
	for (int i = 0; i < 20; i++)
		Gob::game_capturePush(0, 0, 16, 16);
	EXPECT_EXIT(Gob::game_capturePush(0, 0, 16, 16), testing::ExitedWithCode(1), "Capture stack overflow!");
	for (int i = 0; i < 20; i++)
		Gob::game_capturePop(0);
}

TEST_F(GobCollisionTest, OversizedBlocksAreRefused) {
	TotFile tot;
	// The 21st field is one past the limit. The block opens the script, hence offset 128 in the
	// message.
	tot.script.collisions(Header(), [&] {
		for (int i = 0; i < 21; i++)
			tot.script.inputField(3, 0, (int16)(i * 9), 4, 8, strVar((int16)(40 + i)), 0, 1, 2, {}, {});
	});
	load(tot);
	EXPECT_EXIT(Gob::game_collisionsBlock(), testing::ExitedWithCode(1),
	            "test.tot: block at offset 128 has more than 20 input fields");
}

} // End of namespace collision_test
