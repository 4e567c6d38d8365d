// SCUMM verbs over a built game: text verbs drawn and highlighted under the mouse, the slot
// that wins a click, centred verbs, and clicks and keys reaching the input script.
#include "scumm/charset.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/scumm_v2.h"
#include "scumm/verbs.h"
#include "support/scumm/charset.h"
#include "support/scumm/image.h"
#include "support/scumm/objects.h"
#include "support/scumm/script_v5.h"

#include "script_fixture.h"

#include <cstring>

namespace ScummTest {
namespace verbs_test {

using namespace ScummTestData;

class Verbs : public ScriptFixture {
protected:
	// A version 5 game whose charset 1 draws 4 x 6 glyphs of value 1, and whose script 20,
	// the verb script, stores its three arguments in globals 200 to 202.
	Scumm::ScummEngine_v5 *start() {
		std::map<int, CharGlyph> glyphs;
		for (int c = 32; c < 128; c++)
			glyphs[c] = solidGlyph(4, 6, 1);
		V5Script verb;
		verb.ins("o5_move", {result(200), wordOp(var(0x4000))})
		    .ins("o5_move", {result(201), wordOp(var(0x4001))})
		    .ins("o5_move", {result(202), wordOp(var(0x4002))})
		    .ins("o5_stopObjectCode", {});
		Game game(5);
		game.addRoom(1, 1, minimalRoom(5, 320, 200));
		game.addResource(kCharsetResource, 1, 1, charBlock(1, 8, 128, glyphs));
		game.addResource(kScriptResource, 20, 1, scriptBlock(verb.code()));
		Scumm::ScummEngine *e = startBuilt(game, "monkey2");
		withoutConsole(e);
		e->startScene(1);
		e->loadCharset(1);
		e->writeVar(e->VAR_VERB_SCRIPT, 20);
		e->_userPut = 1;
		e->_cursorState = 1;
		return static_cast<Scumm::ScummEngine_v5 *>(e);
	}
	// A shown text verb in slot at (x, y) of the screen.
	static void addVerb(Scumm::ScummEngine *e, int slot, int id, int x, int y, const char *text, byte hicolor = 14) {
		Scumm::VerbSlot &vs = e->_verbs[slot];
		vs = Scumm::VerbSlot();
		vs.verbid = (uint16)id;
		vs.curRect.left = (int16)x;
		vs.curRect.top = (int16)y;
		vs.oldRect.left = -1;
		vs.color = 5;
		vs.hicolor = hicolor;
		vs.dimcolor = 8;
		vs.charset_nr = 1;
		vs.curmode = 1;
		byte *p = e->res.createResource(Scumm::rtVerb, slot, (uint32)strlen(text) + 1);
		memcpy(p, text, strlen(text) + 1);
		e->drawVerb(slot, 0);
	}
	static byte screenAt(Scumm::ScummEngine *e, int x, int y) {
		Scumm::VirtScreen *vs = e->findVirtScreen(y);
		return *vs->getPixels(x, y - vs->topLine);
	}
	static int global(Scumm::ScummEngine *e, int n) { return e->_globalVars[n]; }
};

TEST_F(Verbs, TextVerbsDrawAndLightUpUnderTheMouse) {
	Scumm::ScummEngine_v5 *e = start();
	addVerb(e, 1, 11, 20, 150, "Open");
	addVerb(e, 2, 12, 100, 150, "Go", 0); // never highlighted
	EXPECT_EQ(screenAt(e, 20, 150), 5);
	const Scumm::VerbSlot &open = e->_verbs[1];
	EXPECT_EQ(open.curRect.right, 36);
	EXPECT_EQ(open.curRect.bottom, 156);
	EXPECT_EQ(open.oldRect.left, 20);

	// While a complete redraw is due nothing is highlighted.
	e->_fullScreenRefresh = true;
	e->_mousePos = Common::Point(22, 152);
	e->handleMouseOver(false);
	EXPECT_EQ(e->_verbMouseOver, 0);
	e->_fullScreenRefresh = false;
	e->handleMouseOver(false);
	EXPECT_EQ(e->_verbMouseOver, 1);
	EXPECT_EQ(screenAt(e, 20, 150), 14);
	e->_mousePos = Common::Point(101, 152);
	e->handleMouseOver(false);
	EXPECT_EQ(e->_verbMouseOver, 2);
	EXPECT_EQ(screenAt(e, 20, 150), 5); // back to normal
	EXPECT_EQ(screenAt(e, 100, 150), 5); // hicolor 0: drawn normally

	// Dimmed, then gone.
	e->_verbs[1].curmode = 2;
	e->drawVerb(1, 0);
	EXPECT_EQ(screenAt(e, 20, 150), 8);
	e->killVerb(1);
	EXPECT_EQ(e->_verbs[1].verbid, 0);
	EXPECT_NE(screenAt(e, 20, 150), 8);
	EXPECT_EQ(e->getResourceAddress(Scumm::rtVerb, 1), nullptr);
}

TEST_F(Verbs, TheHigherSlotWinsAndCentredVerbsReachLeft) {
	Scumm::ScummEngine_v5 *e = start();
	addVerb(e, 3, 30, 40, 160, "AAAA");
	addVerb(e, 5, 50, 44, 160, "BB");
	EXPECT_EQ(e->findVerbAtPos(46, 162), 5);
	EXPECT_EQ(e->findVerbAtPos(41, 162), 3);
	e->_verbs[5].saveid = 1; // saved away: not clickable
	EXPECT_EQ(e->findVerbAtPos(46, 162), 3);
	e->_verbs[5].saveid = 0;
	// A centred verb stored at left 100, right 108, is hit from 92 on.
	Scumm::VerbSlot &c = e->_verbs[6];
	c = Scumm::VerbSlot();
	c.verbid = 60;
	c.curmode = 1;
	c.center = true;
	c.curRect = Common::Rect(100, 170, 108, 176);
	EXPECT_EQ(e->findVerbAtPos(93, 172), 6);
	EXPECT_EQ(e->findVerbAtPos(91, 172), 0);
	EXPECT_EQ(e->getVerbSlot(50, 0), 5);
	EXPECT_EQ(e->getVerbSlot(50, 1), 0);
}

TEST_F(Verbs, ClicksAndKeysReachTheInputScript) {
	Scumm::ScummEngine_v5 *e = start();
	addVerb(e, 1, 11, 20, 150, "Open");
	e->_verbs[1].key = 'o';
	struct Case {
		const char *name;
		uint16 stat;
		Common::Point mouse;
		int area, value, mode;
	} cases[] = {
	    {"a verb's key", 'o', Common::Point(0, 0), 1, 11, 1},
	    {"another key", 'q', Common::Point(0, 0), 4, 'q', 1},
	    {"a left click on the verb", 0xC000, Common::Point(22, 152), 1, 11, 1},
	    {"a right click on the verb", 0x4000, Common::Point(22, 152), 1, 11, 2},
	    {"a click in the room", 0x8000, Common::Point(100, 60), 2, 0, 1},
	};
	for (const Case &c : cases) {
		e->_globalVars[200] = e->_globalVars[201] = e->_globalVars[202] = -1;
		e->_mouseAndKeyboardStat = c.stat;
		e->_mousePos = c.mouse;
		e->checkExecVerbs();
		EXPECT_EQ(global(e, 200), c.area) << c.name;
		EXPECT_EQ(global(e, 201), c.value) << c.name;
		EXPECT_EQ(global(e, 202), c.mode) << c.name;
	}
	// Codes between keys and clicks, and no input while the user may not act.
	e->_globalVars[200] = -1;
	e->_mouseAndKeyboardStat = 600;
	e->checkExecVerbs();
	e->_userPut = 0;
	e->_mouseAndKeyboardStat = 'q';
	e->checkExecVerbs();
	EXPECT_EQ(global(e, 200), -1);
}

TEST_F(Verbs, AtlantisDigitsAreTheNumberPad) {
	Scumm::ScummEngine_v5 *e = start();
	e->_gameId = Scumm::GID_ATLANTIS;
	e->_mouseAndKeyboardStat = '5';
	e->checkExecVerbs();
	EXPECT_EQ(global(e, 200), 4);
	EXPECT_EQ(global(e, 201), 332);
	e->_gameId = Scumm::GID_MONKEY2;
}

// An image verb draws the object's picture at its size. Version 8's image header begins with
// the object's name; its size lies further on.
TEST_F(Verbs, AnImageVerbHasTheSizeOfItsObjectsImage) {
	struct Case {
		int version;
		const char *gameid;
	};
	for (const Case &c : {Case{6, "tentacle"}, Case{8, "comi"}}) {
		SCOPED_TRACE(c.gameid);
		_game.reset(new TestSupport::TempDir());
		Picture icon(24, 16);
		for (int y = 0; y < 16; y++)
			for (int x = 0; x < 24; x++)
				icon.at(x, y) = (x == 0 || y == 0 || x == 23 || y == 15) ? 9 : 7;
		ObjectSpec o;
		o.number = 140;
		o.width = 24;
		o.height = 16;
		o.name = "icon";
		const std::string strips = imageBlock(c.version == 8 ? kV8Image : kBigImage, encodePicture(icon, 1));
		o.images = {strips};
		Game game(c.version);
		std::string room = roomHeader(c.version, 320, 200, 1);
		if (c.version == 8)
			room += block("IMAG", block("WRAP", block("OFFS", le32(12)) + imageBlock(kV8Image, encodePicture(Picture(320, 200), 1))));
		else
			room += roomImageV5(imageBlock(kBigImage, encodePicture(Picture(320, 200), 1)), 1);
		room += objectImage(c.version, o);
		game.addRoom(1, 1, room + (c.version == 8 ? "" : objectCode(c.version, o)));
		if (c.version == 8)
			game.addResource(kRoomScriptResource, 1, 1, block("RMSC", objectCode(8, o)));
		game.objects[140] = GlobalObject{c.version == 8 ? 255 : 15, 0, 1, 0, o.name};
		Scumm::ScummEngine *e = startBuilt(game, c.gameid);
		ASSERT_NE(e, nullptr);
		withoutConsole(e);
		e->startScene(1);
		Scumm::VerbSlot &vs = e->_verbs[2];
		vs = Scumm::VerbSlot();
		vs.verbid = 20;
		vs.curmode = 1;
		vs.type = 1; // an image
		vs.curRect.left = 40;
		vs.curRect.top = 100;
		e->setVerbObject(1, 140, 2);
		ASSERT_NE(e->getResourceAddress(Scumm::rtVerb, 2), nullptr);
		e->drawVerb(2, 0);
		EXPECT_EQ(vs.curRect.right, 64);
		EXPECT_EQ(vs.curRect.bottom, 116);
		EXPECT_EQ(screenAt(e, 40, 100), 9) << "the frame's corner";
		EXPECT_EQ(screenAt(e, 52, 108), 7) << "the middle";
		EXPECT_EQ(screenAt(e, 63, 115), 9) << "the far corner";
	}
}

} // End of namespace verbs_test
} // End of namespace ScummTest
