// A built version 5 game played through the platform's events: the player clicks a verb,
// then an object in the room; the game's input script queues the sentence, the sentence
// script gets verb and object and walks the ego along the boxes to the object, and the
// screen shows the verb and the ego where it stopped.
#include "scumm/actor.h"
#include "scumm/gfx.h"
#include "scumm/object.h"
#include "scumm/scumm_v5.h"
#include "scumm/verbs.h"
#include "support/scumm/boxes.h"
#include "support/scumm/charset.h"
#include "support/scumm/costume.h"
#include "support/scumm/image.h"
#include "support/scumm/objects.h"
#include "support/scumm/script_v5.h"

#include "play_fixture.h"
#include "script_fixture.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace ScummTest {
namespace play_v5_test {

using namespace ScummTestData;

// Version 5 variable numbers the game's scripts use.
const unsigned kEgoVar = 1, kVirtMouseX = 20, kVirtMouseY = 21, kVerbScriptVar = 32, kSentenceScriptVar = 33;
const int kVerbWalk = 11, kObject = 40;

// The ego: a solid 8 x 12 picture of colour 1 (palette entry 33 on the screen), feet at
// the bottom centre, the same in every direction and walk frame.
std::string egoCostume() {
	CostumePicture p;
	p.width = 8;
	p.height = 12;
	p.relX = -4;
	p.relY = -12;
	p.pixels.assign(8 * 12, 1);
	CostumeSpec spec;
	for (int i = 0; i < 16; i++)
		spec.palette.push_back((uint8_t)(32 + i));
	spec.commands = {0}; // command 0: picture 0 of limb 0
	spec.limbs = {{p}};
	for (int frame = 1; frame <= 3; frame++)
		for (int dir = 0; dir < 4; dir++)
			spec.anims[frame * 4 + dir] = {{0, 0, 0, false}};
	return costumeBlock(kCostumeBig, spec);
}

// Boot: the verb and sentence scripts named, the ego dressed and put in room 1 at the top of
// the U's left arm, the box matrix made, a "walk" verb at (20, 150), cursor and input on.
std::string bootScript() {
	V5Script s;
	s.ins("o5_move", {result(kVerbScriptVar), wordOp(lit(20))})
	    .ins("o5_move", {result(kSentenceScriptVar), wordOp(lit(21))})
	    .ins("o5_move", {result(kEgoVar), wordOp(lit(1))})
	    .ins("o5_cursorCommand", {rawByte(13), byteOp(lit(1))}) // charset 1
	    .ins("o5_actorOps", {byteOp(lit(1))})
	    .raw(u8(1) + u8(1) + u8(0xFF)) // costume 1
	    .ins("o5_loadRoom", {byteOp(lit(1))})
	    .ins("o5_matrixOps", {rawByte(4)})
	    .ins("o5_putActorInRoom", {byteOp(lit(1)), byteOp(lit(1))})
	    .ins("o5_putActor", {byteOp(lit(1)), wordOp(lit(30)), wordOp(lit(40))});
	s.ins("o5_verbOps", {byteOp(lit(kVerbWalk))})
	    .raw(u8(9) + u8(5) + le16(20) + le16(150) + u8(6) + u8(2) + std::string("walk", 5) + u8(3) + u8(5) + u8(4) +
	         u8(14) + u8(0xFF))
	    .ins("o5_cursorCommand", {rawByte(1)})  // cursor on
	    .ins("o5_cursorCommand", {rawByte(3)})  // user input on
	    .ins("o5_stopObjectCode", {});
	return s.code();
}

// Input script: a verb click remembers the verb (global 200); a room click finds the object
// under the mouse (global 203) and queues the sentence.
std::string inputScript() {
	V5Script s;
	s.ins("o5_isEqual", {varRead(localVar(0)), wordOp(lit(1)), jump("room")})
	    .ins("o5_move", {result(200), wordOp(var(localVar(1)))})
	    .ins("o5_stopObjectCode", {})
	    .label("room")
	    .ins("o5_isEqual", {varRead(localVar(0)), wordOp(lit(2)), jump("end")})
	    .ins("o5_findObject", {result(203), byteOp(var(kVirtMouseX)), byteOp(var(kVirtMouseY))})
	    .ins("o5_doSentence", {byteOp(var(200)), wordOp(var(203)), wordOp(lit(0))})
	    .label("end")
	    .ins("o5_stopObjectCode", {});
	return s.code();
}

// Sentence script: its three arguments to globals 210 to 212, then the ego walks to the object.
std::string sentenceScript() {
	V5Script s;
	s.ins("o5_move", {result(210), wordOp(var(localVar(0)))})
	    .ins("o5_move", {result(211), wordOp(var(localVar(1)))})
	    .ins("o5_move", {result(212), wordOp(var(localVar(2)))})
	    .ins("o5_walkActorToObject", {byteOp(var(kEgoVar)), wordOp(var(localVar(1)))})
	    .ins("o5_stopObjectCode", {});
	return s.code();
}

class PlayV5 : public ScriptFixture {
protected:
	Picture background = testPicture(320, 144, 4, 5);

	Scumm::ScummEngine_v5 *start(Player *player) {
		// A U of boxes round an empty middle (box 0 is no box); the object stands above the
		// top of the right arm, its walk position there.
		std::vector<BoxSpec> boxes = {rectBox(0, 0, 0, 0), rectBox(10, 30, 60, 130), rectBox(60, 100, 250, 130),
		                              rectBox(250, 30, 300, 130)};
		for (BoxSpec &b : boxes)
			b.scale = 255;
		ObjectSpec o;
		o.number = kObject;
		o.x = 264;
		o.y = 8;
		o.width = 24;
		o.height = 16;
		o.walkX = 280;
		o.walkY = 40;
		o.name = "door";
		std::vector<std::string> plane(40, encodeMask(std::vector<uint8_t>(144, 0)));
		const std::string room = roomHeader(5, 320, 144, 1) +
		                         roomImageV5(imageBlock(kBigImage, encodePicture(background, 1), {plane}), 2) +
		                         block("BOXD", boxData(kBoxesV5, boxes)) + objectImage(5, o) + objectCode(5, o);
		std::map<int, CharGlyph> glyphs;
		for (int c = 32; c < 128; c++)
			glyphs[c] = solidGlyph(4, 6, 1);
		Game game(5);
		game.addRoom(1, 1, room);
		game.addResource(kCostumeResource, 1, 1, egoCostume());
		game.addResource(kCharsetResource, 1, 1, charBlock(1, 8, 128, glyphs));
		game.addResource(kScriptResource, 1, 1, scriptBlock(bootScript()));
		game.addResource(kScriptResource, 20, 1, scriptBlock(inputScript()));
		game.addResource(kScriptResource, 21, 1, scriptBlock(sentenceScript()));
		game.objects[kObject] = GlobalObject{15, 0, 1, 0, ""}; // owned by the room
		game.sizes.globalObjects = 100;
		game.count[kCostumeResource] = 10;
		Scumm::ScummEngine *e = startBuilt(game, "monkey2", 0, player);
		if (!e)
			return nullptr;
		withoutConsole(e);
		return static_cast<Scumm::ScummEngine_v5 *>(e);
	}
};

TEST_F(PlayV5, AVerbAndAnObjectClickedWalkTheEgoToTheObject) {
	Player player;
	Scumm::ScummEngine_v5 *e = nullptr;
	// The pointer moves, and a frame later the button is pressed there, as a player's hand does.
	player.at[3] = [](Player &p) { p.move(22, 152); }; // the verb
	player.at[4] = [](Player &p) { p.click(22, 152); };
	// The object, 8 lines into it: the room starts below the text line at the top.
	int top = 0;
	player.at[6] = [&](Player &p) { p.move(270, top + 16); };
	player.at[7] = [&](Player &p) { p.click(270, top + 16); };
	int lowest = 0; // the ego's lowest point on the way: the U's bottom, not straight across
	player.done = [&] {
		lowest = std::max(lowest, (int)e->_actors[1]._pos.y);
		return e->_actors[1]._pos == Common::Point(280, 40) && !e->_actors[1]._moving;
	};
	e = start(&player);
	ASSERT_NE(e, nullptr);
	top = e->_virtScreens[Scumm::kMainVirtScreen].topLine;
	EXPECT_EQ(e->run(), 0);
	EXPECT_LT(player.frames, 600) << "the ego never reached the object";

	EXPECT_EQ(e->_globalVars[200], kVerbWalk);
	EXPECT_EQ(e->_globalVars[203], kObject);
	EXPECT_EQ(e->_globalVars[210], kVerbWalk) << "the sentence script's verb";
	EXPECT_EQ(e->_globalVars[211], kObject) << "its first object";
	EXPECT_EQ(e->_globalVars[212], 0);
	const Scumm::Actor &ego = e->_actors[1];
	EXPECT_EQ(ego._pos, Common::Point(280, 40));
	EXPECT_EQ(ego._room, 1);
	EXPECT_GE(lowest, 100) << "the ego walked round through the bottom box";

	// The last frame on the platform's screen: the ego's picture where it stopped, the room
	// picture where it started, the verb in its colour below the room.
	EXPECT_EQ(player.shown(280, top + 34), 33);
	EXPECT_EQ(player.shown(30, top + 34), background.at(30, 34));
	EXPECT_EQ(player.shown(20, 150), 5);
}

// A save loaded by Ctrl+digit shows the verb again while the pointer rests in the room.
TEST_F(PlayV5, ALoadedSaveShowsTheVerb) {
	Player player;
	player.at[3] = [](Player &p) { p.move(150, 60); };
	player.at[9] = [](Player &p) { EXPECT_EQ(p.shown(20, 150), 5) << "before the save"; };
	player.at[10] = [](Player &p) { p.pushKey('1', '1', OSystem::kKeyFlagAlt); };
	player.at[20] = [](Player &p) { p.pushKey('1', '1', OSystem::kKeyFlagCtrl); };
	player.done = [&] { return player.frames > 30; };
	Scumm::ScummEngine_v5 *e = start(&player);
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->run(), 0);
	EXPECT_EQ(player.shown(20, 150), 5) << "after the load";
}

// A room lower than the main band shows its picture and black below it, entered after a
// taller room.
TEST_F(PlayV5, ARoomLowerThanTheBandShowsBlackBelowIt) {
	const Picture tall = testPicture(320, 144, 4, 6), low = testPicture(320, 120, 4, 7);
	V5Script boot;
	boot.ins("o5_loadRoom", {byteOp(lit(2))});
	for (int i = 0; i < 3; i++)
		boot.ins("o5_breakHere", {});
	boot.ins("o5_loadRoom", {byteOp(lit(3))}).label("wait").ins("o5_breakHere", {}).ins("o5_jumpRelative", {jump("wait")});
	Game game(5);
	game.addRoom(1, 1, minimalRoom(5, 320, 144));
	game.addRoom(2, 1, roomHeader(5, 320, 144) + roomImageV5(imageBlock(kBigImage, encodePicture(tall, 1)), 1));
	game.addRoom(3, 1, roomHeader(5, 320, 120) + roomImageV5(imageBlock(kBigImage, encodePicture(low, 1)), 1));
	game.addResource(kScriptResource, 1, 1, scriptBlock(boot.code()));
	Player player;
	player.done = [&] { return player.frames > 10; };
	Scumm::ScummEngine *e = startBuilt(game, "monkey2", 0, &player);
	ASSERT_NE(e, nullptr);
	withoutConsole(e);
	EXPECT_EQ(e->run(), 0);
	ASSERT_EQ(e->_currentRoom, 3);
	const int top = e->_virtScreens[Scumm::kMainVirtScreen].topLine;
	int wrong = 0;
	for (int y = 0; y < 120; y++)
		for (int x = 0; x < 320; x++)
			wrong += player.shown(x, top + y) != low.at(x, y);
	EXPECT_EQ(wrong, 0) << "the room's picture";
	EXPECT_EQ(player.count(-1, 0, top + 120, 320, top + 128), 0) << "the band below the room";
}

// An actor's overhead line is wrapped and placed so that every letter shows, near the right
// edge, in the middle and near the left edge.
TEST_F(PlayV5, OverheadTalkKeepsEveryLetterOnTheScreen) {
	const std::string line = "Welcome to the first GPL Scumm game !!!";
	const int letters = (int)std::count_if(line.begin(), line.end(), [](char ch) { return ch != ' '; });
	for (int x : {300, 160, 20}) {
		SCOPED_TRACE("actor at x " + std::to_string(x));
		V5Script boot;
		boot.ins("o5_cursorCommand", {rawByte(13), byteOp(lit(1))}) // charset 1
		    .ins("o5_loadRoom", {byteOp(lit(1))})
		    .ins("o5_putActorInRoom", {byteOp(lit(1)), byteOp(lit(1))})
		    .ins("o5_putActor", {byteOp(lit(1)), wordOp(lit(x)), wordOp(lit(100))})
		    .ins("o5_actorOps", {byteOp(lit(1))}).raw(u8(12) + u8(200) + u8(0xFF))
		    .ins("o5_print", {byteOp(lit(1))}).raw(u8(4) + u8(7) + u8(15) + line + std::string(1, '\0'))
		    .label("wait").ins("o5_breakHere", {}).ins("o5_jumpRelative", {jump("wait")});
		std::map<int, CharGlyph> glyphs;
		for (int c = 33; c < 128; c++)
			glyphs[c] = solidGlyph(8, 8, 1);
		glyphs[' '] = solidGlyph(8, 8, 0);
		Game game(5);
		game.addRoom(1, 1, minimalRoom(5, 320, 144));
		game.addResource(kCharsetResource, 1, 1, charBlock(1, 8, 128, glyphs));
		game.addResource(kScriptResource, 1, 1, scriptBlock(boot.code()));
		game.sizes.globalObjects = 100;
		Player player;
		player.done = [&] { return player.frames > 5; };
		Scumm::ScummEngine *e = startBuilt(game, "monkey2", 0, &player);
		ASSERT_NE(e, nullptr);
		withoutConsole(e);
		EXPECT_EQ(e->run(), 0);
		EXPECT_EQ(player.count(200, 0, 0, 320, 200), letters * 8 * 8) << "the pixels of every letter";
	}
}

} // namespace play_v5_test
} // End of namespace ScummTest
