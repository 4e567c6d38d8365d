// Animated objects over script cells and MULT animations: the step that erases, redraws in
// order and advances them, and MULTs playing their static, animation, palette, fade, text
// and sound keys.
#include "gob_fixture.h"

#include "gob/mult.h"
#include "gob/scenery.h"
#include "gob/sound.h"
#include "support/test_util.h"

namespace mult_test {

using namespace GobTest;

// Object i uses cell kX + i for x and kY + i for y. The starts lie ten cells apart, so an eleventh
// object's x would land on the first one's y.
const int kX = 100, kY = 110, kAnim = 120; // first cells of the objects' x, y and bytes
const int kBackground = 1;

class GobMultTest : public DrawDataFixture {
protected:
	// Resources: 0 a 16 x 8 sprite, colour 5 on the left half and 6 on the right; 1 its
	// piece table (piece 0 the left half, 1 the right); 2 a static; 3 an animation.
	TotFile scene() {
		// Resources are named by their place in the list, so the order they are pushed in matters:
		// the picture helper adds 0 and 1, then the static becomes 2 and the animation 3. Tests
		// that append more resources start at 4.
		TotFile tot;
		addTwoColourPicture(tot);
		ResourceItem stat, anim;
		// All three layers of the static draw the same thing, piece 1 (colour 6) at (0, 190), so a
		// test can look at one pixel whichever layer is chosen.
		StaticLayer plain{-1, {{1, 1, 0, 0, 190, 0}}};
		stat.data = staticResource({plain, plain, plain});
		// Layer 0 shows colour 5, then colour 6 in the same place, then colour 5 again 8 pixels
		// further right. The three frames can therefore be told apart by reading the pixels at x
		// and x + 8. The deltas of 20 and 2 count only for objects whose type moves them at the
		// end of a cycle.
		AnimLayer walk;
		walk.deltaX = 20;
		walk.deltaY = 2;
		walk.frames = {{{1, 0, 0, 0}}, {{1, 1, 0, 0}}, {{1, 0, 8, 0}}};
		// Layer 1 has a single frame of colour 6, so an object playing it looks the same at every
		// step.
		AnimLayer still;
		still.frames = {{{1, 1, 0, 0}}};
		anim.data = animResource({walk, still});
		tot.resources.push_back(stat);
		tot.resources.push_back(anim);
		return tot;
	}
	// The picture part shared by both descriptions: piece table 1, then the 16 x 8 size and
	// resource 0 of the sprite that the pieces are cut from.
	static void picture(ScriptAssembler &s) { s.w(1).w(16).w(8).w(0); }
	static void animDesc(ScriptAssembler &s, int slot) {
		s.e(num(slot)).w(1).w(3);
		picture(s);
	}
	static void staticDesc(ScriptAssembler &s, int slot) {
		s.e(num(slot)).w(0).w(1).w(2);
		picture(s);
	}
	// Loads the animation into slot 0 and makes count objects over the whole screen.
	void objects(int count) {
		// The back surface gets its colour before the objects are made, so a pixel that reads
		// kBackground later was either never drawn on or has been erased.
		memset(back(), kBackground, 64000);
		TotFile tot = scene();
		tot.script.block([&] {
			ScriptAssembler &s = tot.script;
			// Operation 16 loads the animation and operation 20 makes the objects, giving the
			// area, the count and the first cells of x, y and the animation bytes.
			s.cmd("drawOperations").b(16);
			animDesc(s, 0);
			s.cmd("drawOperations").b(20).w(0).w(0).w(320).w(200).w(count).r(var(kX)).r(var(kY)).r(var(kAnim));
		});
		run(tot);
		// A failed ASSERT returns from this helper only; the test that called it runs on.
		ASSERT_EQ(Gob::mult_objCount, count);
	}
	// The animation records live inside the script's variables, 4 * inter_animDataSize bytes
	// apart. The address is worked out again at each call, so it follows inter_variables when that
	// block is replaced.
	Gob::Mult_AnimDesc *anim(int i) {
		return (Gob::Mult_AnimDesc *)(Gob::inter_variables + 4 * kAnim + 4 * Gob::inter_animDataSize * i);
	}
	// Shows object i playing layer at (x, y).
	void show(int i, int layer, int x, int y, int order = 0, int type = 0, int maxTick = 0) {
		setCell(kX + i, x);
		setCell(kY + i, y);
		Gob::Mult_AnimDesc *a = anim(i);
		// Clearing the whole record first gives animation 0, frame 0, not static and not paused,
		// so each test sets only what it is about.
		memset(a, 0, sizeof(*a));
		a->layer = (byte)layer;
		a->order = (byte)order;
		a->animType = (byte)type;
		a->maxTick = (byte)maxTick;
	}
	int px(int x, int y) { return back()[y * 320 + x]; }
};

TEST_F(GobMultTest, ObjectsDrawTheirFrameAndAdvance) {
	objects(1);
	// With a max tick of 1 every second step draws: calls 2, 4 and 6 show frames 0, 1 and 2, and
	// the calls between them only count.
	show(0, 0, 40, 30, 0, 0, 1);
	Gob::mult_animate();
	EXPECT_EQ(px(40, 30), kBackground) << "max tick 1: the first step only counts";
	Gob::mult_animate();
	EXPECT_EQ(px(40, 30), 5) << "frame 0 drawn at the cells' position";
	EXPECT_EQ(Gob::mult_objects[0].prevLeft, 40);
	// The bounds are inclusive: a piece 8 pixels wide at x 40 ends at 47.
	EXPECT_EQ(Gob::mult_objects[0].prevRight, 47);
	EXPECT_EQ(anim(0)->frame, 1);
	Gob::mult_animate();
	Gob::mult_animate();
	EXPECT_EQ(px(40, 30), 6) << "frame 1 replaces frame 0";
	Gob::mult_animate();
	Gob::mult_animate();
	EXPECT_EQ(px(40, 30), kBackground) << "frame 2 lies 8 pixels on; what it left is erased";
	EXPECT_EQ(px(48, 30), 5);
	EXPECT_EQ(anim(0)->newCycle, 1) << "the layer's end was reached";
}

TEST_F(GobMultTest, AnimationTypesEndTheirLayer) {
	// What the object must hold after the layer has ended, with x and the animation bytes as the
	// step left them.
	struct Case {
		int type;
		int frame, layer, animation, paused, isStatic, animType, x;
	};
	const Case cases[] = {
	    {0, 0, 0, 0, 0, 0, 0, 40},  // loops
	    {1, 0, 0, 0, 0, 0, 1, 60},  // moves by the layer's deltas
	    {2, 0, 1, 0, 0, 0, 2, 40},  // goes on with the new layer
	    {3, 0, 0, 0, 0, 0, 4, 40},  // pauses at the next step
	    {5, 0, 0, 0, 0, 1, 5, 40},  // disappears
	    {6, 2, 0, 0, 1, 0, 6, 40},  // stays on the last frame
	    {9, 3, 0, 0, 0, 0, 9, 40},  // other types leave the values
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.type);
		objects(1);
		show(0, 0, 40, 30, 0, c.type);
		// Set for every type, though only type 2 may take it up; the other cases expect layer 0 to
		// stay.
		anim(0)->newLayer = 1;
		// Layer 0 has three frames and the max tick is 0, so the third step is the one that
		// reaches the layer's end. Type 1 then moves from (40, 30) to (60, 32), type 6 goes back
		// to frame 2, and type 9 is left at frame 3, one past the last.
		for (int i = 0; i < 3; i++)
			Gob::mult_animate();
		EXPECT_EQ(anim(0)->frame, c.frame);
		EXPECT_EQ(anim(0)->layer, c.layer);
		EXPECT_EQ(anim(0)->isPaused, c.paused);
		EXPECT_EQ(anim(0)->isStatic, c.isStatic);
		EXPECT_EQ(anim(0)->animType, c.animType);
		EXPECT_EQ(anim(0)->newCycle, 1);
		EXPECT_EQ(cell(kX), c.x);
		EXPECT_EQ(cell(kY), c.type == 1 ? 32 : 30);
		// Objects and scenery are freed after each case, so the next one loads the animation and
		// makes its object anew.
		Gob::mult_freeMultObjects();
		Gob::scen_freeAll();
	}
	objects(1);
	// Type 3 turns into type 4 when its layer ends. Starting with type 4 shows the other half of
	// that pair: it pauses at the very first step and does not advance.
	show(0, 0, 40, 30, 0, 4);
	Gob::mult_animate();
	EXPECT_EQ(anim(0)->isPaused, 1) << "type 4 pauses on frame 0";
	EXPECT_EQ(anim(0)->frame, 0);
}

TEST_F(GobMultTest, AStaticObjectIsErasedOnce) {
	objects(1);
	show(0, 0, 40, 30);
	Gob::mult_animate();
	ASSERT_EQ(px(40, 30), 5);
	anim(0)->isStatic = 1;
	// The count is reset so that rects() holds only what the next step marks.
	Gob::draw_invalidatedCount = 0;
	Gob::mult_animate();
	EXPECT_EQ(px(40, 30), kBackground);
	// A prevLeft of -1 records that the object has nothing on screen, which is why the step after
	// this one has nothing to erase.
	EXPECT_EQ(Gob::mult_objects[0].prevLeft, -1);
	EXPECT_EQ(rects().size(), 1u) << "the erased area is marked for the screen";
	Gob::draw_invalidatedCount = 0;
	Gob::mult_animate();
	EXPECT_TRUE(rects().empty()) << "nothing advances and nothing is on screen: nothing is drawn";
}

TEST_F(GobMultTest, OrdersAndOverlapsDecideWhatShows) {
	objects(3);
	// Object 0 covers x 40 to 47 and object 1 covers 44 to 51, so they share 44 to 47. Pixel 44
	// tells which of them was drawn last, and pixel 51 belongs to object 1 alone. The orders run
	// against the indices, so drawing by index would give the wrong colour.
	show(0, 1, 40, 30, 2); // colour 6, in front
	show(1, 0, 44, 30, 1); // colour 5, behind, overlapping its right half
	show(2, 1, 200, 100, 0);
	Gob::mult_animate();
	EXPECT_EQ(px(44, 30), 6) << "the higher order is drawn later";
	EXPECT_EQ(px(51, 30), 5);
	EXPECT_EQ(anim(0)->intersected, 1);
	EXPECT_EQ(anim(2)->intersected, Gob::kMultNoIntersect);

	// Object 0 pauses; object 1 moves on over it and must not leave it erased.
	anim(0)->isPaused = 1;
	Gob::mult_animate();
	EXPECT_EQ(px(40, 30), 6) << "the paused object is redrawn inside the moving one's area";
	EXPECT_EQ(px(44, 30), 6);
}

TEST_F(GobMultTest, ScriptsSetAndMeasureObjects) {
	objects(2);
	TotFile tot = scene();
	ScriptAssembler &s = tot.script;
	s.block([&] {
		// Operation 23 takes the object, its x and y, then eleven entries for its animation bytes.
		// An entry of 99 is followed by the value to store; an entry of 0 leaves the byte as it
		// was.
		s.cmd("drawOperations").b(23).e(num(1)).e(num(70)).e(num(20));
		// Bytes: animation 0, layer skipped, frame 1, then the rest skipped.
		s.b(99).e(num(0)).b(0).b(99).e(num(1));
		for (int i = 3; i < 11; i++) {
			if (i == 6)
				s.b(99).e(num(0)); // shown
			else
				s.b(0);
		}
		// Operation 25 writes left, top, right and bottom to the four cells. Frame 1 is 8 x 8 at
		// (70, 20), so they become 70, 20, 77 and 27.
		s.cmd("drawOperations").b(25).e(num(1)).r(var(40)).r(var(41)).r(var(42)).r(var(43));
		s.cmd("drawOperations").b(23).e(num(7)).e(num(1)).e(num(1));
		// The entries of a refused object must still be read from the script, or the assignment
		// after them would be taken from the wrong place.
		for (int i = 0; i < 11; i++)
			s.b(99).e(num(3));
		s.assign(var(44), num(9));
	});
	// Set before the script runs: the layer is skipped there and must stay 0, while isStatic must
	// be cleared by the entry at index 6.
	anim(1)->layer = 0;
	anim(1)->isStatic = 1;
	std::string err = TestSupport::captureStderr([&] { run(tot); });
	EXPECT_EQ(cell(kX + 1), 70);
	EXPECT_EQ(cell(kY + 1), 20);
	EXPECT_EQ(anim(1)->frame, 1);
	EXPECT_EQ(anim(1)->isStatic, 0);
	EXPECT_EQ(cell(40), 70);
	EXPECT_EQ(cell(41), 20);
	EXPECT_EQ(cell(42), 77);
	EXPECT_EQ(cell(43), 27);
	EXPECT_NE(err.find("mult_interLoadMult: test.tot: object 7 of 2"), std::string::npos) << err;
	EXPECT_EQ(cell(44), 9) << "the script goes on after a refused object";
}

TEST_F(GobMultTest, DamagedObjectTablesAreRefused) {
	TotFile tot = scene();
	tot.script.block([&] {
		// The count and the area are ones that objects() gets accepted; here the animation bytes
		// start at cell 250 instead of 120.
		tot.script.cmd("drawOperations").b(20).w(0).w(0).w(320).w(200).w(3).r(var(100)).r(var(110)).r(var(250));
	});
	std::string err = TestSupport::captureStderr([&] { run(tot); });
	EXPECT_NE(err.find("3 objects of a 320 x 200 area refused"), std::string::npos) << err;
	EXPECT_EQ(Gob::mult_objects, nullptr);
	Gob::mult_animate(); // nothing to do

	objects(2);
	TotFile again = scene();
	again.script.block([&] {
		again.script.cmd("drawOperations").b(20).w(0).w(0).w(320).w(200).w(3).r(var(kX)).r(var(kY)).r(var(kAnim));
	});
	// The exit is checked in a child process, where the request for 3 objects meets the 2 that
	// objects() made.
	EXPECT_EXIT(run(again), testing::ExitedWithCode(1), "Object count changed, but storage didn't \\(old count = 2");
}

// ---- MULTs ----

class GobMultPlayTest : public GobMultTest {
protected:
	void SetUp() override {
		// The palette in use is pointed at draw_vgaPalette, which the palette test fills before
		// playing and reads again afterwards.
		GobMultTest::SetUp();
		Gob::draw_paletteDesc->vgaPal = Gob::draw_vgaPalette;
	}
	// The MULT as EXT item 0 and the script that loads it and plays it.
	void play(const MultFile &mult, const std::function<void(ScriptAssembler &)> &descriptions, bool escape = false) {
		std::vector<ResourceItem> items(1);
		items[0].data = mult.build();
		Bytes common;
		_dir.writeFile("test.ext", toString(extFile(items, common)));
		strcpy(Gob::game_curExtFile, "test.ext");
		memset(back(), kBackground, 64000);
		TotFile tot = scene();
		ScriptAssembler &s = tot.script;
		// Number 30000 stands for EXT item 0. The descriptions come straight after it because the
		// loader reads them from the script, statics before animations, as many as the MULT names.
		s.block([&] {
			s.cmd("drawOperations").b(0).w(30000);
			descriptions(s);
			// Cell 57 tells how playing ended: it holds the frame after an end frame or a text key
			// of command 1, and stays -1 when the keys run out or Escape stops it.
			s.assign(var(57), num(-1));
			s.cmd("drawOperations").b(1).w(escape ? 1 : 0);
		});
		// The steps are taken singly because the EXT table has to be opened after the TOT is
		// loaded and before its script runs.
		load(tot);
		loadExt();
		// Bytes 100 and 101 of the TOT hold the script's start, low byte first: 0x80 and 0x00 give
		// 128.
		Gob::inter_setPos((int32)(Gob::game_totFileData[100] | (Gob::game_totFileData[101] << 8)));
		Gob::inter_callSub(2);
	}
	void loadExt() {
		// A test may play several MULTs, so the table and file of the one before are let go before
		// the new ones are opened.
		free(Gob::game_extTable);
		Gob::game_extTable = nullptr;
		if (Gob::game_extHandle >= 0)
			Gob::data_closeData(Gob::game_extHandle);
		Gob::game_loadExtTable();
	}
};

TEST_F(GobMultPlayTest, KeysPlayToTheLastAndSetTheFrame) {
	MultFile m;
	m.statics = 2;
	m.anims = 1;
	// Layer 4 of 3 + 3: the second static's layer 1; the last key is at frame 5.
	m.staticKeys = {{0, 4}, {5, -1}};
	// Object 0 starts at frame 1 and walks through its layer in frames 1 to 3. It then moves from
	// (60, 40) to (80, 42), shows its frame 0 at frame 4 and its frame 1, colour 6, at frame 5.
	m.animKeys[0] = {{1, 0, 60, 40, 0}};
	m.animKeys[1] = {{1, 1, 90, 40, 0}, {3, -1, 0, 0, 0}};
	play(m, [](ScriptAssembler &s) {
		staticDesc(s, 0);
		staticDesc(s, 1);
		animDesc(s, 0);
	});
	// Both descriptions name one resource: the second shares the first's slot.
	EXPECT_EQ(Gob::mult_staticLoaded[0], 1);
	EXPECT_EQ(Gob::mult_staticLoaded[1], 0);
	EXPECT_EQ(Gob::scen_curStatic, 0);
	EXPECT_EQ(Gob::scen_curStaticLayer, 1);
	EXPECT_EQ(px(0, 190), 6) << "the static layer is drawn";
	EXPECT_EQ(px(80, 42), 6) << "object 0 walked a cycle, moved by the deltas, and shows frame 1";
	EXPECT_EQ(px(60, 40), kBackground);
	EXPECT_EQ(px(90, 40), kBackground) << "object 1 was hidden at frame 3";
	EXPECT_EQ(cell(57), -1) << "stopped when no key remained ahead";
	EXPECT_EQ(Gob::mult_frame, 6);
	EXPECT_EQ(Gob::mult_objects, nullptr) << "its own objects are freed";
	// The objects went when playing ended, but the scenery stays loaded until this call.
	Gob::mult_freeMult();
	EXPECT_EQ(Gob::scen_staticPictCount[0], -1) << "the statics it loaded are freed";
	EXPECT_EQ(Gob::scen_animPictCount[0], 0);
}

TEST_F(GobMultPlayTest, PaletteCyclesRotateTheirColours) {
	// Each of the first 64 colours holds its own number, so a value found later tells which colour
	// it came from.
	for (int c = 0; c < 256; c++)
		memset(Gob::draw_vgaPalette + 3 * c, c % 64, 3);
	MultFile m;
	MultPalKey cycle = {};
	cycle.frame = 0;
	// A rate of 3 rotates at frames 0 and 3 of the six played. One rotation gives colour 4 the
	// value of 8, 8 that of 11 and 11 that of 4; the second leaves 11, 4 and 8 in them.
	cycle.rates[0] = 3;
	cycle.subst[0][0] = 5;
	cycle.subst[1][0] = 9;
	cycle.subst[2][0] = 12;
	m.palKeys = {cycle};
	m.staticKeys = {{5, -1}}; // keeps frames 0 to 4 playing
	play(m, [](ScriptAssembler &) {});
	EXPECT_EQ(Gob::mult_frame, 6);
	// Rotated at frames 0 and 3: colour 4 (entry 5) has 11's, 8 has 4's, 11 has 8's.
	EXPECT_EQ(Gob::mult_palAnimPalette[4 * 3], 11);
	EXPECT_EQ(Gob::mult_palAnimPalette[8 * 3], 4);
	EXPECT_EQ(Gob::mult_palAnimPalette[11 * 3], 8);
	EXPECT_EQ(Gob::mult_palAnimPalette[5 * 3], 5) << "colours not listed stay";
	EXPECT_EQ(Gob::vid_curPalette[4 * 3], 11) << "the cycled palette is shown";
	EXPECT_EQ(Gob::draw_vgaPalette[4 * 3], 4) << "the palette in use when playing started is kept";
}

TEST_F(GobMultPlayTest, SoundKeysShareSlotsByResource) {
	MultFile m;
	// Commands 1 and 4 each take a resource number from the script, command 3 takes 6 bytes, and
	// command 5 takes twice its third value, here 2 x 2 bytes.
	m.soundKeys = {{0, 1, 8000, 0, 1}, {1, 1, 9000, 0, 1}, {2, 4, 7000, 0, 1}, {2, 3, 0, 0, 0}, {2, 5, 2, 0, 0},
	               {3, 1, 6000, 0, 1}};
	TotFile withSounds = scene();
	for (int i = 0; i < 3; i++) {
		ResourceItem snd;
		snd.data = soundResource(Bytes(64, (uint8_t)(0x80 + i)), 11025);
		withSounds.resources.push_back(snd);
	}
	// The descriptions: resource 4 twice, then 5, a 6-byte block, 2 x 2 bytes, then 6.
	std::vector<ResourceItem> items(1);
	// Set up by hand because play() builds its own scene, which has no sound resources.
	items[0].data = m.build();
	Bytes common;
	_dir.writeFile("test.ext", toString(extFile(items, common)));
	strcpy(Gob::game_curExtFile, "test.ext");
	ScriptAssembler &s = withSounds.script;
	s.block([&] {
		s.cmd("drawOperations").b(0).w(30000);
		s.w(4).w(4).w(5).w(0).w(0).w(0).w(0).w(0).w(6);
		s.assign(var(50), num(1));
		s.assign(var(57), num(-1));
		s.cmd("drawOperations").b(1).w(0);
	});
	load(withSounds);
	loadExt();
	Gob::inter_setPos((int32)(Gob::game_totFileData[100] | (Gob::game_totFileData[101] << 8)));
	Gob::inter_callSub(2);
	EXPECT_EQ(cell(50), 1) << "the script goes on after the sound descriptions";
	// Slots are given out from 19 downwards: resource 4 gets 19 for both its keys, 5 gets 18 and 6
	// gets 17, so 16 stays empty.
	ASSERT_NE(Gob::game_soundSamples[19], nullptr);
	ASSERT_NE(Gob::game_soundSamples[18], nullptr);
	ASSERT_NE(Gob::game_soundSamples[17], nullptr);
	EXPECT_EQ(Gob::game_soundSamples[16], nullptr);
	EXPECT_EQ(Gob::game_soundSamples[19]->frequency, 9000) << "the second key played the shared slot";
	EXPECT_EQ(Gob::game_soundSamples[18]->frequency, 7000);
	EXPECT_EQ(Gob::game_soundSamples[17]->frequency, 6000);
	EXPECT_EQ(Gob::game_soundSamples[17]->data[0], 0x82);
	EXPECT_EQ(Gob::mult_frame, 5);
	Gob::mult_freeMult();
	EXPECT_EQ(Gob::game_soundSamples[19], nullptr) << "freeing the MULT frees its slots";
	EXPECT_EQ(Gob::game_soundSamples[17], nullptr);
}

TEST_F(GobMultPlayTest, EscapeEndsPlayingOnlyWhenAsked) {
	MultFile m;
	// The key at frame 1000 keeps the MULT going, so stopping at frame 1 can only come from
	// Escape.
	m.staticKeys = {{1000, -1}};
	Gob::util_addKey(27);
	play(m, [](ScriptAssembler &) {}, true);
	EXPECT_EQ(Gob::mult_frame, 1) << "Escape stops after the first frame";
	EXPECT_EQ(cell(57), -1);
	Gob::mult_freeMult();

	m.staticKeys = {{3, -1}};
	Gob::util_addKey(27);
	play(m, [](ScriptAssembler &) {}, false);
	EXPECT_EQ(Gob::mult_frame, 4) << "without the check the key does not stop it";
	Gob::mult_freeMult();
	// Clears the keys so that an Escape left unread cannot reach the plays below.
	Gob::util_clearKeyBuf();

	// A text key of command 1 ends playing at its frame, as the end frame does.
	m.staticKeys = {{30, -1}};
	m.textKeys = {{2, 1}};
	play(m, [](ScriptAssembler &) {}, false);
	EXPECT_EQ(cell(57), 2);
	// Start and end frame are both 7, so one frame of the MULT still loaded is played and the
	// counter ends at 8.
	Gob::mult_playMult(7, 7, 1, 0);
	EXPECT_EQ(cell(57), 7) << "a single frame as the input wait plays it";
	EXPECT_EQ(Gob::mult_frame, 8);
}

TEST_F(GobMultPlayTest, DamagedMultsAreBounded) {
	MultFile m;
	m.statics = 12;
	m.anims = 1;
	// Layer 40 lies past the 10 statics kept, which have 3 layers each, and would also lie past
	// all 12. The animation has just 2 layers, so 9 is out of range too.
	m.staticKeys = {{0, 40}};
	m.animKeys[2] = {{0, 9, 0, 0, 0}};
	MultFadeKey fade{0, 0, 7, 0};
	m.fadeKeys = {fade};
	std::string err = TestSupport::captureStderr([&] {
		play(m, [](ScriptAssembler &s) {
			for (int i = 0; i < 12; i++)
				staticDesc(s, i % 10);
			animDesc(s, 0);
		});
	});
	EXPECT_NE(err.find("names 12 statics and 1 animations; the first 10 of each are kept"), std::string::npos) << err;
	EXPECT_NE(err.find("static layer 40 passes the MULT's statics"), std::string::npos);
	EXPECT_NE(err.find("animation layer 9 passes the MULT's animations"), std::string::npos);
	EXPECT_NE(err.find("fade palette 7 outside 0 to 3"), std::string::npos);
	Gob::mult_freeMult();

	// Key tables cut short by the resource's end.
	MultFile many;
	many.soundKeys = {{0, 0, 0, 0, 0}};
	Bytes data = many.build();
	// Cutting 10 bytes off the end leaves the single sound key incomplete. That table is then
	// dropped with a count of 0, while the MULT itself stays loaded.
	data.resize(data.size() - 10);
	std::vector<ResourceItem> items(1);
	items[0].data = data;
	Bytes common;
	_dir.writeFile("test.ext", toString(extFile(items, common)));
	TotFile tot = scene();
	tot.script.block([&] { tot.script.cmd("drawOperations").b(0).w(30000); });
	load(tot);
	loadExt();
	err = TestSupport::captureStderr([&] {
		Gob::inter_setPos((int32)(Gob::game_totFileData[100] | (Gob::game_totFileData[101] << 8)));
		Gob::inter_callSub(2);
	});
	EXPECT_NE(err.find("1 sound keys pass the resource"), std::string::npos) << err;
	ASSERT_NE(Gob::mult_multData, nullptr);
	EXPECT_EQ(Gob::mult_multData->sndKeysCount, 0);
}

} // End of namespace mult_test
