// Goblins and objects: frames and states advancing, drawing in depth order with frame
// sounds, the scripts' goblin commands, and the controlled goblin walking, climbing and
// handling items in a built scene, frame by frame.
#include "goblin_scene.h"

#include "gob/collision.h"
#include "gob/sound.h"
#include "support/test_util.h"

namespace goblin_test {

using namespace GobTest;

// Drives the engine's goblin code partly through small generated scripts and partly by direct
// calls, then checks object fields, map grids, script cells and screen pixels. A test first builds
// the scene, with or without a map file, and later script blocks run on the globals the earlier
// ones left, so their order matters. Records made by hand join the engine's lists by pointer and
// are taken out again before the base fixture resets the state. Cell 59 carries query results back
// to the tests, and while set it also blocks switching control. The walking tests repeat one
// script frame until the path ends or a frame limit is reached.
class GobGoblinTest : public GoblinSceneFixture {
protected:
	// A record over the scene's animation with entry 0 of the given states on a layer.
	Gob::Gob_ObjDesc *record(std::initializer_list<std::pair<int, int>> stateLayers, int states = 40) {
		Gob::Gob_ObjDesc *o = Gob::gob_newObject((int16)states);
		for (const auto &sl : stateLayers) {
			Gob::Gob_StateDesc *d = (Gob::Gob_StateDesc *)calloc(1, sizeof(Gob::Gob_StateDesc));
			d->layer = (int16)sl.second;
			// The slot has to be set to -1 because the zero left by calloc is a real sound slot,
			// as the byte form 0x0100 in the drawing test shows for its sound A.
			d->sndSlot = -1;
			o->ownStateTable[sl.first][0] = d;
		}
		// Kept so that TearDown can free the record, whether or not the test puts it in one of the
		// engine's slots.
		_made.push_back(o);
		return o;
	}
	void TearDown() override {
		// The list goes first because it points at the records. Then the slots naming a record are
		// emptied and the record is freed, so the reset in the base TearDown meets no pointer to
		// freed memory.
		util_deleteListOnly();
		for (Gob::Gob_ObjDesc *o : _made) {
			for (auto &slot : Gob::gob_goblins)
				if (slot == o)
					slot = nullptr;
			for (auto &slot : Gob::gob_objects)
				if (slot == o)
					slot = nullptr;
			Gob::gob_freeObject(o);
		}
		GoblinSceneFixture::TearDown();
	}
	static void util_deleteListOnly() {
		Gob::util_deleteList(Gob::gob_objList);
		Gob::gob_objList = nullptr;
	}
	// Runs a block of commands as a script of its own.
	void commands(const std::function<void(ScriptAssembler &)> &body) {
		// This TOT has no resource table. The block relies on the animations, maps, goblins and
		// variables that an earlier runScene or loadScene left in the globals, since run()
		// replaces the script data and not the scene.
		TotFile tot;
		tot.script.block([&] { body(tot.script); });
		run(tot);
	}
	// Loads the floor scene with these changes and places the goblins.
	void loadScene(const std::function<void(MapObjectsFile &)> &change,
	               std::initializer_list<std::pair<int, int>> cells = {{5, 20}, {2, 22}, {3, 24}}) {
		MapObjectsFile m = floorScene();
		change(m);
		writeMap("scene.avo", m);
		// The name goes to byte offset 800, which is cell 200 at four bytes a cell, and command
		// 1000 below is given that cell number. The script names scene.map while the file on disk
		// is scene.avo.
		Gob::var_writeStr(200 * 4, "scene.map");
		runScene([&](ScriptAssembler &s) {
			goblinCmd(s, 1000, {200});
			placeGoblins(s, cells);
		});
	}
	std::vector<Gob::Gob_ObjDesc *> _made;
};

TEST_F(GobGoblinTest, FramesAndStatesAdvance) {
	runScene([](ScriptAssembler &) {});
	Gob::gob_initList();
	Gob::Gob_ObjDesc *slow = record({{0, kWalkLayer}});
	Gob::Gob_ObjDesc *fast = record({{0, kWalkLayer}});
	Gob::Gob_ObjDesc *once = record({{0, kStillLayer}, {1, kWalkLayer}});
	Gob::gob_initObject(slow, 1);
	Gob::gob_initObject(fast, 1);
	Gob::gob_initObject(once, 1);
	// After two calls the slow object has moved one frame and the fast one two. The third object
	// plays a one-frame layer, so its state ends at once and its next state is used up, which
	// leaves -1 there.
	slow->maxTick = 3;
	once->nextState = 1;
	Gob::gob_animateObjects();
	Gob::gob_animateObjects();
	EXPECT_EQ(slow->frame, 1) << "max tick 3 advances every second call";
	EXPECT_EQ(fast->frame, 2) << "max tick 1 every call";
	EXPECT_EQ(once->state, 1) << "the one-frame state ended into the next state";
	EXPECT_EQ(once->nextState, -1);
	// The fast object stands at frame 2, so seven more calls would carry it to 9 if nothing held
	// it at 6, the last of the seven walk frames.
	for (int i = 0; i < kWalkFrames; i++)
		Gob::gob_animateObjects();
	EXPECT_EQ(fast->frame, kWalkFrames - 1) << "without a next state and loop 0 it stops on its last frame";
	EXPECT_EQ(fast->toRedraw, 0);

	// A queued state of 45 plays state 5 of goblin 3's table.
	Gob::Gob_ObjDesc *g3 = record({{45, kWalkLayer}}, 70);
	Gob::gob_goblins[3] = g3;
	Gob::Gob_ObjDesc *borrow = record({{0, kStillLayer}});
	Gob::gob_initObject(borrow, 1);
	borrow->statesFrom = 3;
	// A borrowed state is queued 40 above its entry in the other goblin's table: 85 - 40 = 45,
	// which is the entry filled in for goblin 3 and lies inside its 70 states.
	borrow->queuedState = 85;
	Gob::gob_animateObjects();
	EXPECT_EQ(borrow->state, 45);
	EXPECT_EQ(borrow->stateTable, g3->stateTable);
	EXPECT_EQ(borrow->queuedState, -1);

	// States outside the tables, as scripts may set them, are refused.
	borrow->queuedState = 40 + 75;
	// The borrowed entry would be 75, past the 70 states of goblin 3, and the message gives the
	// queued number 115. State 63 is tried only when the walk layer ends, so the loop runs for a
	// whole layer of seven frames.
	once->nextState = 63;
	std::string err = TestSupport::captureStderr([] {
		for (int i = 0; i < kWalkFrames; i++)
			Gob::gob_animateObjects();
	});
	EXPECT_NE(err.find("state 115 outside a table of 70"), std::string::npos) << err;
	EXPECT_NE(err.find("state 63 outside a table of 40"), std::string::npos);
	// No map was loaded here, so goblin slot 2 is still empty and there is no table to borrow
	// from.
	borrow->statesFrom = 2;
	borrow->queuedState = 41;
	err = TestSupport::captureStderr([] { Gob::gob_animateObjects(); });
	EXPECT_NE(err.find("states of goblin 2 are asked for, but it does not exist"), std::string::npos) << err;
}

TEST_F(GobGoblinTest, DrawingFollowsDepthWithFrameSounds) {
	runScene([](ScriptAssembler &) {});
	Gob::gob_initList();
	Gob::Gob_ObjDesc *a = record({{0, kStillLayer}});
	Gob::Gob_ObjDesc *b = record({{0, kStillLayer}});
	Gob::Gob_ObjDesc *front = record({{0, kWalkLayer}});
	for (Gob::Gob_ObjDesc *o : {a, b, front})
		Gob::gob_initObject(o, 1);
	// The still layer paints colour 6 and the walk layer colour 5, both 8 pixels wide. The first
	// two objects cover columns 100 to 107 and the front one 104 to 111, so the colour at column
	// 104 tells which was drawn last.
	a->x = b->x = 100;
	a->y = b->y = 50;
	front->x = 104;
	front->y = 50;
	a->order = b->order = 3;
	front->order = 5;
	Gob::gob_goblins[1] = a;
	Gob::gob_currentGoblin = 1;
	Gob::gob_drawObjects();
	EXPECT_EQ(Gob::gob_objList->head->next->data, a) << "the controlled goblin comes after its equals";
	EXPECT_EQ(Gob::gob_objList->tail->data, front);
	EXPECT_EQ(px(100, 50), 6);
	EXPECT_EQ(px(104, 50), 5) << "the higher order is drawn in front";
	EXPECT_EQ(a->right, 107);

	// Type 3 is erased once and becomes hidden.
	b->type = 3;
	// Both objects at x 100 must go, because they cover the same pixels: if either stayed, the
	// pixel at (100, 50) would still be 6 and not the background's 0.
	a->type = 3;
	Gob::gob_drawObjects();
	EXPECT_EQ(a->type, 1);
	EXPECT_EQ(a->left, 0);
	EXPECT_EQ(px(100, 50), 0) << "the saved background is back";
	EXPECT_EQ(px(104, 50), 5) << "the object in front is redrawn where the erased one was";

	// Sounds in byte form: B (high bytes) at frame 3, A (low bytes) at frame 5.
	Gob::Snd_SoundDesc *sounds[2];
	// The frequency, zero from calloc, serves as the sign that a sound was started: it stays 0
	// until the frame named for that sound is drawn.
	for (int i = 0; i < 2; i++) {
		sounds[i] = (Gob::Snd_SoundDesc *)calloc(1, sizeof(Gob::Snd_SoundDesc));
		sounds[i]->handle = -1;
		Gob::gob_soundData[i] = sounds[i];
	}
	Gob::Gob_StateDesc *d = front->ownStateTable[0][0];
	d->sndSlot = 0x0100;  // B slot 1, A slot 0
	d->sndFreq = 0x2050;  // B 32 x 100 Hz, A 80 x 100 Hz
	d->sndRepeat = 0x0101;
	d->sndFrame = 0x0305;
	// No animation call runs in this part, so the test sets the frame itself and asks for a redraw
	// before each draw.
	front->toRedraw = 1;
	front->frame = 3;
	Gob::gob_drawObjects();
	EXPECT_EQ(sounds[1]->frequency, 3200);
	EXPECT_EQ(sounds[0]->frequency, 0);
	front->toRedraw = 1;
	front->frame = 5;
	Gob::gob_drawObjects();
	EXPECT_EQ(sounds[0]->frequency, 8000);
	// A single sound naming a slot past the table is refused.
	d->sndFrame = 5;
	d->sndSlot = 40;
	front->toRedraw = 1;
	std::string err = TestSupport::captureStderr([] { Gob::gob_drawObjects(); });
	EXPECT_NE(err.find("sound slot 40 outside 0 to 14"), std::string::npos) << err;
	// The slots are emptied before the descriptors are freed, so the reset in TearDown finds no
	// pointer to them.
	for (auto &s : Gob::gob_soundData)
		s = nullptr;
	free(sounds[0]);
	free(sounds[1]);
}

TEST_F(GobGoblinTest, CommandsSetAndQueryFields) {
	loadScene([](MapObjectsFile &m) { m.objects = {objectRecord(40, 50)}; });
	Gob::Gob_ObjDesc *obj = Gob::gob_objects[0];
	Gob::gob_destObject = obj;
	// The object starts hidden, so the table's last row, command 8 with value 0, has to show it.
	obj->type = 1;
	struct Case {
		int set, query, value, mirror;
	};
	// Each row gives the setting command, its query, a value and the cell that mirrors the field.
	// The query is 20 above the setter up to command 10 and 21 above from command 12 on, because
	// 32 is a query of its own, tried after the loop.
	const Case cases[] = {{1, 21, 7, 82},   {2, 22, 3, 83},  {3, 23, 9, 85},  {4, 24, 44, 84}, {5, 25, 12, 93},
	                      {6, 26, 2, 98},   {7, 27, 4, 99},  {9, 29, 1, 94},  {10, 30, 1, 102}, {12, 33, 123, 86},
	                      {13, 34, -7, 87}, {14, 35, 1, 92}, {15, 36, 77, 103}, {16, 37, 5, 96}, {8, 28, 0, 95}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.set);
		// No row uses 999, so a query that wrote nothing would leave it there and fail the check.
		setCell(59, 999);
		commands([&](ScriptAssembler &s) {
			goblinCmd(s, c.set, {0, c.value});
			goblinCmd(s, c.query, {0});
		});
		EXPECT_EQ(cell(59), c.value);
		EXPECT_EQ(cell(c.mirror), c.value) << "the destination object's cell follows";
		// The goblin forms address goblin 1.
		commands([&](ScriptAssembler &s) {
			goblinCmd(s, c.set + 90, {1, c.value});
			goblinCmd(s, c.query + 90, {1});
		});
		EXPECT_EQ(cell(59), c.value);
	}
	EXPECT_EQ(obj->toRedraw, 1) << "type 0 shows the object and redraws it";
	commands([](ScriptAssembler &s) {
		// The first row left the object in state 7, which its record does not define. State 0
		// plays the one-frame still layer, whose last frame is 0.
		goblinCmd(s, 1, {0, 0});
		goblinCmd(s, 32, {0});
	});
	EXPECT_EQ(cell(59), 0) << "the still layer's last frame";

	// Empty and outside slots: the command's words are read, nothing else happens.
	setCell(59, 555);
	// Object 5 is an empty slot within range. Object 25, goblin 7, column 26 and item 20 lie
	// beyond their tables, and for those the message is checked.
	std::string err = TestSupport::captureStderr([&] {
		commands([](ScriptAssembler &s) {
			goblinCmd(s, 21, {5});
			goblinCmd(s, 21, {25});
			goblinCmd(s, 111, {7});
			goblinCmd(s, 44, {26, 3, 1});
			goblinCmd(s, 40, {3, 3, 20});
			s.cmd("goblin").w(31).w(3).w(1).w(2).w(3);
			s.assign(var(40), num(1));
		});
	});
	EXPECT_EQ(cell(59), 555);
	EXPECT_EQ(cell(40), 1) << "the script goes on after an unknown command's parameters";
	EXPECT_NE(err.find("object 25 outside 0 to 19"), std::string::npos) << err;
	EXPECT_NE(err.find("goblin 7 outside 0 to 3"), std::string::npos);
	EXPECT_NE(err.find("cell (26, 3) outside the 26 x 28 grid"), std::string::npos);
	EXPECT_NE(err.find("item 20 outside 0 to 19"), std::string::npos);
	EXPECT_NE(err.find("gob_interFunc: Unknown command 31!"), std::string::npos);
}

TEST_F(GobGoblinTest, CommandsPlaceItemsAndGoblins) {
	loadScene([](MapObjectsFile &) {});
	commands([](ScriptAssembler &s) {
		goblinCmd(s, 40, {25, 0, 7}); // one cell only
		// An item also covers the column to its right and the row above, so (7, 21) reaches (8,
		// 20). Item 3 finds the high bytes free and item 9 then gets the low ones, which gives
		// 0x0309.
		goblinCmd(s, 40, {7, 21, 3});
		goblinCmd(s, 40, {7, 21, 9}); // the high bytes are taken: the low ones
		goblinCmd(s, 41, {8, 21});
		// The result is copied out of cell 59 at once, since the next query in the same block
		// writes there too.
		s.assign(var(41), var(59));
		goblinCmd(s, 44, {20, 10, 6});
		goblinCmd(s, 250, {1, 12, 21});
		goblinCmd(s, 502, {1});
		s.assign(var(42), var(59));
		goblinCmd(s, 53, {1});
		s.assign(var(43), var(59));
	});
	EXPECT_EQ(Gob::map_itemMap[0][25], 0x0700);
	EXPECT_EQ(Gob::map_itemMap[0][24], 0);
	EXPECT_EQ(Gob::map_itemMap[21][7], 0x0309);
	EXPECT_EQ(Gob::map_itemMap[20][8], 0x0309);
	EXPECT_EQ(Gob::map_itemMap[22][7], 0);
	EXPECT_EQ(cell(41), 3) << "the high byte first";
	// The place to stand for an item is two columns to its left here: 7 - 2 = 5. The pick-up test
	// relies on the same distance, 18 - 2 = 16.
	EXPECT_EQ(Gob::map_itemPositions[3].x, 5);
	EXPECT_EQ(Gob::map_itemPositions[3].orient, 4);
	EXPECT_EQ(Gob::map_passMap[10][20], 6);
	EXPECT_EQ(cellOf(1), std::make_pair(12, 21));
	EXPECT_EQ(cell(42), 12);
	EXPECT_EQ(cell(43), 10);
	EXPECT_EQ(goblin(1)->state, 21);

	Gob::map_itemMap[21][7] = 0x0003;
	commands([](ScriptAssembler &s) { goblinCmd(s, 41, {7, 21}); });
	EXPECT_EQ(cell(59), 3) << "only a low byte";

	// Command 1005 with its second cell set moves with action 3 (cell 59 clear lets clicks walk).
	setCell(59, 0);
	setCell(70, 0);
	setCell(71, 1);
	// A grid cell is 12 x 6 pixels, so this click falls in column 8, row 21, which is on the
	// floor.
	Gob::inter_mouseX = 100;
	Gob::inter_mouseY = 130;
	commands([](ScriptAssembler &s) { goblinCmd(s, 1005, {70, 71}); });
	EXPECT_EQ(Gob::gob_action, 3);
}

TEST_F(GobGoblinTest, CommandsStartStatesAndPositions) {
	loadScene([](MapObjectsFile &m) { m.objects = {objectRecord(200, 120)}; });
	Gob::Gob_ObjDesc *obj = Gob::gob_objects[0];
	obj->type = 1;
	obj->idleTime = 0;
	commands([](ScriptAssembler &s) { goblinCmd(s, 251, {0, 20}); }); // the still layer starts at (30, 40)
	EXPECT_EQ(goblin(0)->state, 20);
	EXPECT_EQ(goblin(0)->x, 30);
	EXPECT_EQ(cell(64), 30);
	EXPECT_EQ(cell(65), 40);
	EXPECT_EQ(cell(60), 20) << "goblin 0 is controlled: its cells follow";
	commands([](ScriptAssembler &s) {
		goblinCmd(s, 252, {0, 0});
		// With a last parameter of 0 the middle one is a state, here 19. Otherwise the two are a
		// cell, as in the later call with 7 and 22, which puts the goblin there in state 21.
		goblinCmd(s, 150, {1, 19, 0});
		goblinCmd(s, 152, {0, 1});
		goblinCmd(s, 500, {0});
		goblinCmd(s, 602, {2});
		goblinCmd(s, 603, {0, 2});
	});
	EXPECT_EQ(obj->type, 0);
	EXPECT_EQ(obj->toRedraw, 1);
	EXPECT_EQ(obj->x, 30);
	EXPECT_EQ(obj->loop, 1);
	EXPECT_EQ(goblin(1)->state, 19);
	EXPECT_EQ(goblin(1)->queuedState, 19);
	EXPECT_EQ(Gob::gob_positionsFromScript, 1);
	EXPECT_EQ(cell(63), 19);
	EXPECT_EQ(obj->frame, 0);
	// The new idle time is not a fixed number, so a range is checked. The 0 set at the start shows
	// that it was renewed.
	EXPECT_GE(obj->idleTime, 50) << "the idle restart on the last frame";
	EXPECT_LT(obj->idleTime, 150);
	EXPECT_EQ(goblin(2)->visible, 0);
	EXPECT_EQ(cell(59), 0) << "apart: no overlap";

	commands([](ScriptAssembler &s) { goblinCmd(s, 150, {1, 7, 22}); });
	EXPECT_EQ(cellOf(1), std::make_pair(7, 22));
	EXPECT_EQ(goblin(1)->state, 21);
	EXPECT_EQ(Gob::map_gobX, 7);
	EXPECT_EQ(Gob::gob_destY, 22);
	EXPECT_EQ(cell(62), -1);
	EXPECT_EQ(Gob::gob_positionsFromScript, 0);
	// The still layer's own start of (30, 40) gives way to the cell: x is 84, and y is 131, so the
	// last row of the 8-pixel sprite is at 138, where grid row 23 begins.
	EXPECT_EQ(goblin(1)->x, 7 * 12) << "frame 0 of its layer placed on the cell";
	EXPECT_EQ(goblin(1)->y, 22 * 6 + 6 - 7);
}

TEST_F(GobGoblinTest, ClicksNextToWallsChooseTheNearerSide) {
	Gob::map_reset();
	Gob::map_passMap[20][8] = 1;
	Gob::map_passMap[20][12] = 1;
	Gob::gob_action = 0;
	for (int mod : {5, 6}) {
		SCOPED_TRACE(mod);
		// Column 8 ends at pixel 107 and column 12 begins at 144. A click at 125 is 18 pixels from
		// the left one and 19 from the right one, and at 126 it is the other way round.
		const int16 px = (int16)(10 * 12 + mod), py = 20 * 6;
		Gob::gob_destFromClick(px, py);
		Gob::gob_adjustDest(px, py);
		EXPECT_EQ(Gob::gob_destX, mod == 5 ? 8 : 12) << "18 against 19 pixels";
		EXPECT_EQ(Gob::gob_destY, 20);
	}
}

TEST_F(GobGoblinTest, OnlyGoblinOneClimbsItsLadder) {
	loadScene(
	    [](MapObjectsFile &m) {
		    // The value 6 marks a ladder in column 5, rows 15 to 19, just above the floor. Goblin
		    // 0 starts at its foot and goblin 1 on its lowest cell, and the click below aims at
		    // row 16.
		    for (int y = 15; y < 20; y++)
			    m.pass[y][5] = 6;
	    },
	    {{5, 20}, {5, 19}, {3, 24}});
	Gob::inter_mouseX = 5 * 12 + 2;
	Gob::inter_mouseY = 16 * 6 + 2;
	Gob::gob_moveGoblin(0, 1, 0);
	EXPECT_EQ(Gob::gob_pathExistence, 0) << "goblin 0 stops below the ladder";
	EXPECT_EQ(goblin(0)->nextState, 18);

	Gob::gob_currentGoblin = 1;
	Gob::gob_lastGoblin = 5;
	Gob::gob_moveGoblin(1, 1, 0);
	EXPECT_EQ(goblin(1)->nextState, 28) << "goblin 1 climbs";
	EXPECT_EQ(Gob::gob_pathExistence, 1);
	for (int i = 0; i < 3 * kWalkFrames; i++)
		Gob::gob_moveGoblin(1, 0, 0);
	EXPECT_LT(cellOf(1).second, 19) << "up the ladder";
	EXPECT_EQ(cellOf(1).first, 5);

	// Switching away from a goblin on a ladder does nothing.
	Gob::gob_goblinPositions[1] = {5, 17};
	// Frame 0 is also set before switches that succeed in the next test, so here it is the ladder
	// cell that holds control back.
	goblin(1)->frame = 0;
	Gob::gob_switchGoblin(0);
	EXPECT_EQ(Gob::gob_currentGoblin, 1);
}

TEST_F(GobGoblinTest, ControlSwitchesBetweenShownGoblins) {
	loadScene([](MapObjectsFile &) {});
	setCell(59, 0);
	Gob::gob_moveGoblin(0, 0, 0); // reads goblin 0's cell
	// An argument of 0 asks for the next shown goblin in turn, and a higher number n asks for
	// goblin n - 1, so 3 means goblin 2.
	Gob::gob_switchGoblin(0);
	EXPECT_EQ(Gob::gob_currentGoblin, 1);
	EXPECT_EQ(cell(106), 1);
	EXPECT_EQ(goblin(0)->autoAnimate, 1);
	EXPECT_EQ(goblin(0)->state, 21);
	EXPECT_EQ(goblin(1)->autoAnimate, 0);
	EXPECT_EQ(goblin(1)->state, 19) << "facing left: the left stand";
	EXPECT_EQ(Gob::gob_destX, 2);
	EXPECT_EQ(Gob::gob_destY, 22);
	EXPECT_EQ(cellOf(0), std::make_pair(5, 20));

	goblin(2)->type = 1;
	Gob::gob_moveGoblin(1, 0, 0);
	goblin(1)->frame = 0;
	Gob::gob_switchGoblin(0);
	EXPECT_EQ(Gob::gob_currentGoblin, 0) << "goblin 2 is hidden: the next one after it";
	Gob::gob_switchGoblin(3);
	EXPECT_EQ(Gob::gob_currentGoblin, 0) << "a hidden goblin is not handed control";
	setCell(59, 1);
	// This asks for goblin 1, which is shown and could take control, so the refusal comes from
	// cell 59.
	Gob::gob_switchGoblin(2);
	EXPECT_EQ(Gob::gob_currentGoblin, 0) << "cell 59 set: nothing";

	// Command 2005 hands control back to goblin 0 and puts the carried item down.
	setCell(59, 0);
	goblin(2)->type = 0;
	Gob::gob_moveGoblin(0, 0, 0);
	goblin(0)->frame = 0;
	Gob::gob_switchGoblin(3);
	ASSERT_EQ(Gob::gob_currentGoblin, 2);
	Gob::gob_itemObjInPocket = Gob::kGobCarriedObject;
	Gob::gob_itemIdInPocket = 2;
	// Command 2005 needs repeated calls: the first changes goblins and starts the act state, and a
	// later one puts the item down at frame 10. Nothing animates between the two blocks, so the
	// test moves the frame on by hand.
	commands([](ScriptAssembler &s) { goblinCmd(s, 2005, {}); });
	EXPECT_EQ(Gob::gob_currentGoblin, 0);
	EXPECT_EQ(cell(106), 0);
	EXPECT_EQ(goblin(2)->state, 21);
	EXPECT_EQ(goblin(0)->state, 10) << "on its last frame with an item: the act state";
	EXPECT_EQ(Gob::gob_itemIdInPocket, 2) << "not yet at frame 10";
	goblin(0)->frame = 10;
	commands([](ScriptAssembler &s) { goblinCmd(s, 2005, {}); });
	EXPECT_EQ(Gob::gob_itemObjInPocket, -1);
	EXPECT_EQ(Gob::gob_itemIdInPocket, -1);
	EXPECT_EQ(Gob::gob_objects[Gob::kGobCarriedObject]->type, 0) << "the carried object is shown at the feet";
}

TEST_F(GobGoblinTest, CarryingAnItemExchangesItWithTheAimedOne) {
	loadScene([](MapObjectsFile &m) {
		m.objects = {objectRecord(200, 120), objectRecord(20, 20)};
		m.itemTable = true;
		// The position in this table is the item number and the value its object: item 2 belongs
		// to object 1 and item 4 to object 0. The 100s stand for items without an object in this
		// scene.
		m.itemObjects = {100, 100, 1, 100, 0};
	});
	Gob::gob_objects[0]->pickable = 1;
	Gob::gob_objects[1]->type = 1;
	Gob::map_itemMap[21][18] = Gob::map_itemMap[21][19] = 0x0400;
	Gob::map_itemPositions[4] = {16, 21, 4};
	Gob::map_itemPositions[2] = {0, 0, 0};
	Gob::gob_itemObjInPocket = 1;
	Gob::gob_itemIdInPocket = 2;
	// Item 4 sits in the high byte of its cells (0x0400), and this flag tells the exchange to work
	// on that byte, so item 2 ends up there as 0x0200.
	Gob::gob_destItemIsHigh = 1;
	goblin(0)->frame = 9;
	Gob::gob_handleItemAction(4);
	EXPECT_EQ(Gob::gob_itemObjInPocket, 0);
	EXPECT_EQ(Gob::gob_itemIdInPocket, 4);
	EXPECT_EQ(Gob::map_itemMap[21][18], 0x0200) << "the carried item takes the aimed one's cells";
	EXPECT_EQ(Gob::map_itemMap[21][19], 0x0200);
	EXPECT_EQ(Gob::map_itemPositions[2].x, 16);
	EXPECT_EQ(Gob::map_itemPositions[2].orient, 4);
	EXPECT_EQ(Gob::map_itemPositions[4].x, 0);
	// Type 3 is a passing value: the next draw erases the object and turns it into type 1, hidden.
	EXPECT_EQ(Gob::gob_objects[0]->type, 3) << "the aimed object goes";
	EXPECT_EQ(Gob::gob_objects[1]->type, 0) << "the carried one is shown";

	// Not at frame 9: nothing.
	goblin(0)->frame = 8;
	Gob::gob_handleItemAction(2);
	EXPECT_EQ(Gob::gob_itemIdInPocket, 4);
}

TEST_F(GobGoblinTest, FieldsReachTheScriptAndComeBack) {
	loadScene([](MapObjectsFile &m) { m.objects = {objectRecord(200, 120)}; });
	Gob::Gob_ObjDesc *obj = Gob::gob_objects[0];
	Gob::gob_destObject = obj;
	goblin(0)->x = 77;
	goblin(0)->idleTime = 5;
	// The export has to come before the import below. It fills the cells from the current fields,
	// so the import changes just the values the test overwrites in between.
	Gob::gob_exportVars(1, 2, 3);
	EXPECT_EQ(cell(107), 3);
	EXPECT_EQ(cell(108), 1);
	EXPECT_EQ(cell(109), 2);
	EXPECT_EQ(cell(64), 77);
	EXPECT_EQ(cell(81), 5);
	EXPECT_EQ(cell(86), 200);
	EXPECT_EQ(cell(105), 0) << "the last frame of the object's layer";
	// Cleared so that a 1 seen later can come only from an import. Moving the object leaves it 0,
	// while changing its type sets it.
	obj->toRedraw = 0;
	setCell(64, 90);
	setCell(87, 130);
	setCell(114, 3);
	Gob::gob_importVars();
	EXPECT_EQ(goblin(0)->x, 90);
	EXPECT_EQ(obj->y, 130);
	EXPECT_EQ(obj->toRedraw, 0) << "same state and type: no redraw";
	EXPECT_EQ(Gob::gob_itemObjInPocket, 3);
	setCell(95, 1);
	Gob::gob_importVars();
	EXPECT_EQ(obj->toRedraw, 1) << "a changed type is redrawn";
}

// Adds a whole game frame to the scene tests, so that moving, item handling and drawing work on
// each other in the order a scene script runs them.
class GobGoblinWalkTest : public GobGoblinTest {
protected:
	// One game frame of a goblin scene script: move (a click when asked), treat the item,
	// animate and draw the objects, and step the animated objects.
	void frame(bool click, int action) {
		// The action reaches both the click command and the item command through cell 201. Cell
		// 202 must stay 0 for this, because a set second cell makes command 1005 move with action
		// 3.
		setCell(201, action);
		commands([&](ScriptAssembler &s) {
			if (click)
				goblinCmd(s, 1005, {201, 202});
			else
				goblinCmd(s, 1010, {});
			goblinCmd(s, 1009, {201, 203, 202});
			goblinCmd(s, 1002, {});
			goblinCmd(s, 1003, {});
			s.cmd("drawOperations").b(22);
		});
	}
	// Frames until the walk ends (at most limit); the cells goblin 0 passed, and the frame
	// (counted from the walk's start) at which it reached each.
	std::vector<std::pair<int, int>> walk(int limit, std::vector<int> *frames = nullptr) {
		// The list opens with the starting cell, which has no frame number, so the frames list is
		// one entry shorter. Frames spent on the same cell add nothing.
		std::vector<std::pair<int, int>> cells = {cellOf(0)};
		for (int i = 0; i < limit && Gob::gob_pathExistence != 0; i++) {
			frame(false, Gob::gob_action);
			if (cellOf(0) != cells.back()) {
				cells.push_back(cellOf(0));
				if (frames)
					frames->push_back(i + 1);
			}
		}
		return cells;
	}
};

TEST_F(GobGoblinWalkTest, AClickBeyondAWallWalksAlongTheWayPoints) {
	loadScene([](MapObjectsFile &m) {
		// One cell of row 20 is blocked, with three open cells above it in row 19 as the way
		// round. The four way points lead over them, and the other 36 entries repeat the last
		// point.
		m.pass[20][10] = 0;
		for (int x = 9; x <= 11; x++)
			m.pass[19][x] = 1;
		const int points[4][2] = {{8, 20}, {9, 19}, {11, 19}, {12, 20}};
		for (int i = 0; i < 40; i++) {
			m.wayPoints[i][0] = (int16_t)points[i < 4 ? i : 3][0];
			m.wayPoints[i][1] = (int16_t)points[i < 4 ? i : 3][1];
		}
	});
	// The scene's animated object plays the walk layer too.
	commands([](ScriptAssembler &s) {
		s.cmd("drawOperations").b(23).e(num(0)).e(num(150)).e(num(10));
		for (int i = 0; i < 11; i++) {
			if (i == 6)
				s.b(99).e(num(0)); // shown
			else
				s.b(0);
		}
	});
	setCell(202, 0);
	Gob::inter_mouseX = 15 * 12 + 3;
	Gob::inter_mouseY = 20 * 6 + 2;
	frame(true, 0);
	EXPECT_EQ(Gob::gob_pathExistence, 3) << "the wall is in the way: along the way points";
	EXPECT_EQ(Gob::gob_destX, 15);
	EXPECT_EQ(Gob::map_stepX, 11) << "the last way point reachable directly";
	EXPECT_EQ(cellOf(0), std::make_pair(5, 20)) << "the first frame turns";
	std::vector<int> frames;
	const std::vector<std::pair<int, int>> cells = walk(400, &frames);
	ASSERT_GT(cells.size(), 1u);
	// One turn frame more, then a cell at frame 3 and at the end (7) of each walk animation.
	EXPECT_EQ(frames, std::vector<int>({2, 5, 9, 12, 15, 18, 21, 24, 28, 31}));
	for (size_t i = 1; i < cells.size(); i++) {
		EXPECT_LE(abs(cells[i].first - cells[i - 1].first), 1);
		EXPECT_LE(abs(cells[i].second - cells[i - 1].second), 1);
		EXPECT_NE(Gob::map_passMap[cells[i].second][cells[i].first], 0) << "never on a blocked cell";
	}
	EXPECT_NE(std::find(cells.begin(), cells.end(), std::make_pair(10, 19)), cells.end()) << "round the wall";
	EXPECT_EQ(cells.back(), std::make_pair(15, 20));
	EXPECT_EQ(Gob::gob_pathExistence, 0);
	EXPECT_NE(Gob::mult_objects[0].prevLeft, -1) << "the animated object is on screen";
}

TEST_F(GobGoblinWalkTest, AClickOnAnItemPicksItUpAndAnotherPutsItDown) {
	loadScene([](MapObjectsFile &m) {
		m.objects = {objectRecord(200, 120)};
		m.itemTable = true;
		m.itemObjects = {100, 100, 100, 100, 0};
	});
	commands([](ScriptAssembler &s) {
		goblinCmd(s, 40, {18, 21, 4});
		goblinCmd(s, 10, {0, 1}); // pickable
		goblinCmd(s, 201, {-1});
		goblinCmd(s, 200, {0});
	});
	setCell(202, 0);
	// Plain division would put this click in cell (17, 19). The 7 and 12 pixels taken off make up
	// for the shift of a click with action 4: 210 + 7 is in column 18 and 115 + 12 in row 21, the
	// item's cell.
	Gob::inter_mouseX = 18 * 12 - 7 + 1;
	Gob::inter_mouseY = 21 * 6 - 12 + 1;
	frame(true, 4);
	EXPECT_EQ(Gob::gob_destItemId, 4);
	EXPECT_EQ(Gob::gob_destX, 16) << "the goblin stands where it reaches the object";
	EXPECT_EQ(Gob::gob_destY, 20);
	walk(400);
	EXPECT_EQ(cellOf(0), std::make_pair(16, 20));
	// The limit of three passes through the act layer makes a pick-up that never comes fail the
	// check below and not hang the test.
	for (int i = 0; i < 3 * kActFrames && Gob::gob_itemIdInPocket != 4; i++)
		frame(false, 4);
	EXPECT_EQ(Gob::gob_itemIdInPocket, 4) << "in the pocket";
	EXPECT_EQ(Gob::gob_itemObjInPocket, 0);
	for (int y = 0; y < 28; y++)
		for (int x = 0; x < 26; x++)
			EXPECT_EQ(Gob::map_itemMap[y][x] >> 8, 0) << "gone from every cell";
	EXPECT_EQ(Gob::map_itemPositions[4].x, 0);
	EXPECT_EQ(Gob::gob_objects[0]->type, 1) << "the object was hidden";

	// Put it down on an empty floor cell further on.
	for (int i = 0; i < 2 * kActFrames; i++)
		frame(false, 0);
	// Action 3 has a shift of its own, 6 and 7 pixels, so this click means cell (20, 20).
	Gob::inter_mouseX = 20 * 12 - 6 + 1;
	Gob::inter_mouseY = 20 * 6 - 7 + 1;
	frame(true, 3);
	EXPECT_EQ(Gob::gob_destItemId, 0) << "the drop point";
	walk(400);
	for (int i = 0; i < 3 * kActFrames && Gob::gob_itemIdInPocket == 4; i++)
		frame(false, 3);
	EXPECT_EQ(Gob::gob_itemObjInPocket, -1);
	// The goblin's real cell is used because the test does not settle where exactly it stops. The
	// item was put down there in the high byte.
	const auto g = cellOf(0);
	EXPECT_EQ(Gob::map_itemMap[g.second][g.first] >> 8, 4) << "on the goblin's cell";
	EXPECT_EQ(Gob::gob_objects[0]->type, 0) << "shown again";
	EXPECT_EQ(Gob::gob_objects[0]->pickable, 1);
}

} // End of namespace goblin_test
