// Static and animated scenery: loading by script with shared sprites, rendering by draw
// order, repairing a box, animation frames drawn, measured and clipped.
#include "gob_fixture.h"

#include "gob/collision.h"
#include "gob/scenery.h"
#include "support/test_util.h"

namespace scenery_test {

using namespace GobTest;

class GobSceneryTest : public DrawFixture {
protected:
	// Resources: 0 a 16 x 8 sprite, colour 5 on the left half and 6 on the right; 1 its
	// piece table (piece 0 the left half, 1 the right); 2 a static; 3 an animation.
	TotFile scene(const std::vector<StaticLayer> &statics, const std::vector<AnimLayer> &anims) {
		TotFile tot;
		addTwoColourPicture(tot);
		ResourceItem stat, anim;
		stat.data = staticResource(statics);
		anim.data = animResource(anims);
		tot.resources.push_back(stat);
		tot.resources.push_back(anim);
		return tot;
	}
	// One picture description: piece table 1, width 16, height 8, sprite resource 0. It follows
	// the static's or animation's own numbers in the script.
	static void picture(ScriptAssembler &s) { s.w(1).w(16).w(8).w(0); }
	static void loadStatic(ScriptAssembler &s, int slot) {
		// The slot, a list of one entry (-1), the count of pictures (1) and the static's resource
		// (2). The picture descriptions must follow in that number.
		s.cmd("drawOperations").b(26).e(num(slot)).w(1).w(-1).w(1).w(2);
		picture(s);
	}
	static void loadAnim(ScriptAssembler &s, int slot) {
		// An animation has no list before its picture count: slot, one picture, resource 3.
		s.cmd("drawOperations").b(16).e(num(slot)).w(1).w(3);
		picture(s);
	}
	void runBlock(TotFile &tot, const std::function<void(ScriptAssembler &)> &body) {
		tot.script.block([&] { body(tot.script); });
		run(tot);
	}
	std::vector<StaticLayer> overlapping() {
		// Each plane gives picture, piece, draw order, x and y; pictures count from 1. The left
		// half covers x 10 to 17 and the right half x 14 to 21, so they overlap at 14 to 17. The
		// plane listed first has the higher order, which tells sorting by order apart from drawing
		// in list order.
		return {{-1, {{1, 0, 1, 10, 10, 0}, {1, 1, 0, 14, 10, 0}}}};
	}
	std::vector<AnimLayer> walking() {
		AnimLayer a;
		a.first = 11;
		a.posX = 100;
		a.posY = 50;
		a.deltaX = 7;
		a.deltaY = 8;
		// Frame 0 puts both halves side by side, x 100 to 115 at the layer's own position. Frame 1
		// has one piece at -131, too far left for a signed byte, so it tests the extended offset.
		a.frames = {{{1, 0, 0, 0}, {1, 1, 8, 0}}, {{1, 0, -131, 0}}};
		return {a};
	}
};

TEST_F(GobSceneryTest, StaticsRenderTheirPlanesByDrawOrder) {
	TotFile tot = scene(overlapping(), {});
	runBlock(tot, [&](ScriptAssembler &s) {
		loadStatic(s, 0);
		s.cmd("drawOperations").b(28).e(num(0)).e(num(0));
	});
	EXPECT_EQ(back()[10 * 320 + 10], 5);
	EXPECT_EQ(back()[10 * 320 + 14], 5) << "order 1 is drawn over order 0";
	EXPECT_EQ(back()[10 * 320 + 18], 6);
	EXPECT_EQ(back()[10 * 320 + 21], 6);
	EXPECT_EQ(back()[10 * 320 + 22], 0);
	EXPECT_EQ(Gob::scen_staticPictCount[0], 1);
	EXPECT_EQ(Gob::scen_staticPictToSprite[0][0], 19) << "the highest empty sprite slot";

	// Repairing a box: only what lies inside comes back.
	memset(back(), 0, 64000);
	Gob::scen_curStatic = 0;
	Gob::scen_curStaticLayer = 0;
	// The box includes its right and bottom edges: x 14 to 16, y 10 to 11. The pixels tested at x
	// 13, x 18 and row 12 lie just outside or beyond it.
	Gob::scen_toRedrawLeft = 14;
	Gob::scen_toRedrawRight = 16;
	Gob::scen_toRedrawTop = 10;
	Gob::scen_toRedrawBottom = 11;
	Gob::scen_updateStatic(0);
	EXPECT_EQ(back()[10 * 320 + 14], 5);
	EXPECT_EQ(back()[11 * 320 + 16], 5);
	EXPECT_EQ(back()[10 * 320 + 13], 0);
	EXPECT_EQ(back()[12 * 320 + 14], 0);
	EXPECT_EQ(back()[10 * 320 + 18], 0);
}

TEST_F(GobSceneryTest, SpritesAreSharedByResource) {
	TotFile tot = scene(overlapping(), walking());
	runBlock(tot, [&](ScriptAssembler &s) {
		loadStatic(s, 0);
		loadStatic(s, 1);
		loadAnim(s, 0);
	});
	// Two statics and one animation name the same sprite resource, so they hold one slot with
	// three references and slot 18 stays empty.
	EXPECT_EQ(Gob::scen_spriteRefCount[19], 3);
	EXPECT_EQ(Gob::draw_spritesArray[18], nullptr);
	// The scenery outlives the TOT that loaded it, so a second script can free static 0 and
	// animation 0. One reference is then left, held by static 1, and the sprite goes with it.
	TotFile frees = scene(overlapping(), walking());
	runBlock(frees, [&](ScriptAssembler &s) {
		s.cmd("drawOperations").b(27).e(num(0));
		s.cmd("drawOperations").b(17).e(num(0));
	});
	EXPECT_NE(Gob::draw_spritesArray[19], nullptr) << "the second static still uses it";
	EXPECT_EQ(Gob::scen_staticPictCount[0], -1);
	Gob::scen_freeStatic(1);
	EXPECT_EQ(Gob::draw_spritesArray[19], nullptr);
	EXPECT_EQ(Gob::scen_spriteResId[19], -1);
}

TEST_F(GobSceneryTest, SearchingFindsALoadedStatic) {
	TotFile tot = scene(overlapping(), {});
	runBlock(tot, [&](ScriptAssembler &s) { loadStatic(s, 4); });
	TotFile again = scene(overlapping(), {});
	// These are the bare arguments without a command, as scen_loadStatic is called directly. They
	// ask for slot 7, but the search finds the resource already in slot 4 and returns that.
	again.script.e(num(7)).w(1).w(-1).w(1).w(2);
	picture(again.script);
	// A marker behind the description: reading it next proves that the search also moved the
	// script past the pictures it did not load.
	again.script.w(0x1234);
	load(again);
	EXPECT_EQ(Gob::scen_loadStatic(1), 4);
	EXPECT_EQ(Gob::inter_load16(), 0x1234) << "past its picture list";
}

TEST_F(GobSceneryTest, AnimationFramesDrawAndMeasure) {
	TotFile tot = scene({}, walking());
	runBlock(tot, [&](ScriptAssembler &s) {
		loadAnim(s, 0);
		// The value 1000 stands for the layer's own position, so frame 0 is drawn at (100, 50).
		s.cmd("drawOperations").b(18).e(num(1000)).e(num(1000)).e(num(0)).e(num(0)).e(num(0)).w(0);
		// Stores the layer's step in x and y, its first frame number and its frame count in
		// variables 30 to 33.
		s.cmd("drawOperations").b(24).e(num(0)).e(num(0)).r(var(30)).r(var(31)).r(var(32)).r(var(33));
	});
	EXPECT_EQ(back()[50 * 320 + 100], 5);
	EXPECT_EQ(back()[57 * 320 + 115], 6);
	EXPECT_EQ(Gob::scen_toRedrawLeft, 100);
	EXPECT_EQ(Gob::scen_toRedrawRight, 115);
	EXPECT_EQ(Gob::scen_toRedrawBottom, 57);
	EXPECT_EQ(cell(30), 7);
	EXPECT_EQ(cell(31), 8);
	EXPECT_EQ(cell(32), 11);
	EXPECT_EQ(cell(33), 2);

	// The last argument 0 measures without drawing. The x of 200 replaces the layer's 100, so the
	// box starts at 200 - 131 = 69.
	Gob::scen_updateAnim(0, 1, 0, 0, 200, 0, 0);
	EXPECT_EQ(Gob::scen_toRedrawLeft, 69) << "x offset -3 with high part 1 is -131";
	Gob::scen_updateAnim(0, 5, 0, 0, 200, 0, 1);
	EXPECT_EQ(Gob::scen_toRedrawLeft, 69) << "a frame past the count leaves the box";

	const int16 captures = *Gob::scen_captureCounter;
	Gob::scen_updateAnim(0, 0, 0, 1, 0, 0, 1);
	EXPECT_EQ(*Gob::scen_captureCounter, captures + 1) << "flag 1 saves the background first";
	EXPECT_EQ(Gob::game_captureCount, 1);
	// Drops the background saved by flag 1 again.
	Gob::game_capturePop(0);

	memset(back(), 0, 64000);
	// The area covers x 104 to 111. Frame 0 spans 100 to 115, so flag 2 leaves four pixels of
	// colour 5 and four of colour 6.
	Gob::mult_animLeft = 104;
	Gob::mult_animTop = 0;
	Gob::mult_animWidth = 8;
	Gob::mult_animHeight = 200;
	Gob::scen_updateAnim(0, 0, 0, 2, 1000, 1000, 1);
	EXPECT_EQ(back()[50 * 320 + 103], 0) << "clipped to the animation area";
	EXPECT_EQ(back()[50 * 320 + 104], 5);
	EXPECT_EQ(back()[50 * 320 + 111], 6);
	EXPECT_EQ(back()[50 * 320 + 112], 0);
}

TEST_F(GobSceneryTest, DamagedScenesAreRefused) {
	// Picture 0 and piece 9 do not exist; the third plane is valid and must still be drawn at (30,
	// 30).
	std::vector<StaticLayer> bad = {{-1, {{0, 0, 0, 0, 0, 0}, {1, 9, 0, 0, 0, 0}, {1, 0, 0, 30, 30, 0}}}};
	TotFile tot = scene(bad, {});
	std::string err = TestSupport::captureStderr([&] {
		runBlock(tot, [&](ScriptAssembler &s) {
			loadStatic(s, 0);
			s.cmd("drawOperations").b(28).e(num(0)).e(num(0));
			s.cmd("drawOperations").b(26).e(num(10)).w(0).w(1).w(2);
			picture(s);
			s.cmd("drawOperations").b(26).e(num(1)).w(0).w(8).w(2);
			// A refused description still has its pictures in the script. All eight must be
			// skipped, or the assignment after them would be read from the wrong place.
			for (int i = 0; i < 8; i++)
				picture(s);
			s.assign(var(40), num(1));
		});
	});
	EXPECT_NE(err.find("piece 0 of picture 0 is not loaded"), std::string::npos) << err;
	EXPECT_NE(err.find("piece 9 of picture 1 is not loaded"), std::string::npos);
	EXPECT_NE(err.find("slot 10 with 1 pictures refused"), std::string::npos);
	EXPECT_NE(err.find("slot 1 with 8 pictures refused"), std::string::npos);
	EXPECT_EQ(back()[30 * 320 + 30], 5) << "the good plane is drawn";
	EXPECT_EQ(cell(40), 1) << "the script goes on after the refused descriptions";

	Bytes cut = staticResource(overlapping());
	set16(cut, 2, 500); // the layer's offset passes the resource
	TotFile broken = scene({}, {});
	// Replaces the static, resource 2, with the damaged copy.
	broken.resources[2].data = cut;
	err = TestSupport::captureStderr([&] { runBlock(broken, [&](ScriptAssembler &s) { loadStatic(s, 0); }); });
	EXPECT_NE(err.find("layer 0 of static 2 passes its resource"), std::string::npos);
	EXPECT_EQ(Gob::scen_statics[0].layersCount, 0);
}

} // End of namespace scenery_test
