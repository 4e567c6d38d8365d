// SCUMM test data: a version 6 game that plays by itself, built from rooms, objects, a costume,
// a charset and stack-machine scripts.
#include "support/scumm/game_v6.h"

#include "support/scumm/blocks.h"
#include "support/scumm/boxes.h"
#include "support/scumm/charset.h"
#include "support/scumm/costume.h"
#include "support/scumm/image.h"
#include "support/scumm/objects.h"
#include "support/scumm/script_v6.h"

namespace ScummTestData {

namespace {

typedef PlayingGameV6 G;

// Version 6 variables of the engine: the ego's actor, whether a line is being shown.
const unsigned kEgoVar = 1, kHaveMsgVar = 3;

// An 8 x 12 figure, feet at the bottom centre, in every direction and frame.
std::string figureCostume() {
	CostumePicture p;
	p.width = 8;
	p.height = 12;
	p.relX = -4;
	p.relY = -12;
	p.pixels.resize(8 * 12);
	for (size_t i = 0; i < p.pixels.size(); i++)
		p.pixels[i] = (uint8_t)(1 + i % 7);
	return oneFigureCostume(p);
}

// An object image of one colour.
std::string solidImage(int width, int height, uint8_t colour) {
	Picture p(width, height);
	for (uint8_t &px : p.pixels)
		px = colour;
	return imageBlock(kBigImage, encodePicture(p, 1));
}

// An object of one image in one colour.
ObjectSpec solidObject(int number, int x, int y, int width, int height, const char *name, uint8_t colour) {
	ObjectSpec o;
	o.number = number;
	o.x = x;
	o.y = y;
	o.width = width;
	o.height = height;
	o.name = name;
	o.images = {solidImage(width, height, colour)};
	return o;
}

// One verb entry whose code follows the table's end.
std::string verbTable(int verb, const std::string &code) {
	return u8(verb) + le16(8 + 3 + 1) + u8(0) + code;
}

std::string pictureLoop() {
	V6Script s;
	s.label("loop").push(G::kPicture).ins("o6_getState").setVar(G::kStateVar).ins("o6_breakHere").jump("o6_jump", "loop");
	return s.code();
}

std::string roomScript() {
	V6Script s;
	s.label("loop")
	    .push(G::kOverlay)
	    .push(G::kOverlay).ins("o6_getState").push(1).ins("o6_eq").push(0).ins("o6_eq")
	    .ins("o6_setState")
	    .pushVar(G::kRoomTickVar).push(1).ins("o6_add").setVar(G::kRoomTickVar)
	    .ins("o6_breakHere")
	    .jump("o6_jump", "loop");
	return s.code();
}

std::string entryScript() {
	V6Script s;
	s.push(0).push(G::kRoomScript).pushList({}).ins("o6_startScript").ins("o6_stopObjectCode");
	return s.code();
}

std::string roomOne() {
	std::vector<BoxSpec> boxes = {rectBox(0, 0, 0, 0), rectBox(10, 30, 60, 130), rectBox(60, 100, 250, 130),
	                              rectBox(250, 30, 300, 130)};
	for (BoxSpec &b : boxes)
		b.scale = 255;

	ObjectSpec picture = solidObject(G::kPicture, 160, 16, 32, 16, "picture", 5);
	picture.images.push_back(solidImage(32, 16, 6));
	picture.verbs = verbTable(G::kPictureVerb, pictureLoop());
	ObjectSpec overlay = solidObject(G::kOverlay, 168, 20, 8, 8, "overlay", 7);
	overlay.parent = 1; // the first object of the room's list
	overlay.parentState = 1;
	ObjectSpec pickup = solidObject(G::kPickup, 80, 112, 16, 8, "key", 8);
	pickup.verbs = verbTable(G::kPictureVerb, std::string(1, '\x65'));

	std::vector<std::string> plane(40, encodeMask(std::vector<uint8_t>(144, 0)));
	const std::string localScript = u8(G::kRoomScript) + roomScript();
	return roomHeader(6, 320, 144, 3) +
	       roomImageV5(imageBlock(kBigImage, encodePicture(testPicture(320, 144, 4, 7), 1), {plane}), 2) +
	       block("BOXD", boxData(kBoxesV5, boxes)) + objectImage(6, picture) + objectImage(6, overlay) +
	       objectImage(6, pickup) + objectCode(6, picture) + objectCode(6, overlay) + objectCode(6, pickup) +
	       block("ENCD", entryScript()) + block("LSCR", localScript);
}

std::string bootScript() {
	V6Script s;
	s.ins("o6_cursorCommand", 144).ins("o6_cursorCommand", 146).push(1).ins("o6_cursorCommand", 156);
	s.push(20).ins("o6_verbOps", 196).ins("o6_verbOps", 132).push(10).push(150).ins("o6_verbOps", 128)
	    .ins("o6_verbOps", 125).text("Go").ins("o6_verbOps", 129).ins("o6_verbOps", 255);
	s.push(21).ins("o6_verbOps", 196).ins("o6_verbOps", 132).push(60).push(150).ins("o6_verbOps", 128)
	    .ins("o6_verbOps", 125).text("Look").ins("o6_verbOps", 129).ins("o6_verbOps", 255);
	s.push(G::kEgo).setVar(kEgoVar);
	for (int actor : {G::kEgo, G::kTalker})
		s.push(actor).ins("o6_actorOps", 197).push(1).ins("o6_actorOps", 76);
	s.push(1).ins("o6_loadRoom");
	s.push(G::kEgo).push(30).push(40).push(1).ins("o6_putActorAtXY");
	s.push(G::kTalker).push(200).push(120).push(1).ins("o6_putActorAtXY");
	s.ins("o6_createBoxMatrix");
	s.push(G::kEgo).push(280).push(40).ins("o6_walkActorTo");
	s.push(0).push(G::kPicture).push(G::kPictureVerb).pushList({}).ins("o6_startObject");
	s.push(0).push(G::kTicker).pushList({}).ins("o6_startScript");
	s.push(G::kPickup).push(1).ins("o6_pickupObject");
	s.push(G::kTalker).ins("o6_talkActor").text("HHH");
	s.ins("o6_stopObjectCode");
	return s.code();
}

// Every frame: the count, the pickup's owner; the ego walks on to the other end of the U when it
// stands, and actor 2 starts its line again when it is silent.
std::string tickerScript() {
	V6Script s;
	s.label("loop")
	    .pushVar(G::kTickVar).push(1).ins("o6_add").setVar(G::kTickVar)
	    .push(G::kPickup).ins("o6_getOwner").setVar(G::kOwnerVar)
	    .push(G::kEgo).ins("o6_getActorMoving").jump("o6_if", "walking")
	    .push(G::kEgo).ins("o6_getObjectX").push(150).ins("o6_lt").jump("o6_if", "left")
	    .push(G::kEgo).push(30).push(40).ins("o6_walkActorTo").jump("o6_jump", "walking")
	    .label("left")
	    .push(G::kEgo).push(280).push(40).ins("o6_walkActorTo")
	    .label("walking")
	    .pushVar(kHaveMsgVar).jump("o6_if", "talking")
	    .push(G::kTalker).ins("o6_talkActor").text("HHH")
	    .label("talking")
	    .ins("o6_breakHere")
	    .jump("o6_jump", "loop");
	return s.code();
}

} // End of anonymous namespace

Game playingGameV6() {
	Game game(6);
	game.addRoom(1, 1, roomOne());
	game.addRoom(2, 1, minimalRoom(6, 320, 144));
	game.addResource(kScriptResource, 1, 1, scriptBlock(bootScript()));
	game.addResource(kScriptResource, G::kTicker, 1, scriptBlock(tickerScript()));
	game.addResource(kCostumeResource, 1, 1, figureCostume());
	std::map<int, CharGlyph> glyphs;
	for (int c = 32; c < 128; c++)
		glyphs[c] = solidGlyph(4, 6, 1);
	game.addResource(kCharsetResource, 1, 1, charBlock(1, 8, 128, glyphs));
	game.objects[G::kPicture] = GlobalObject{15, 1, 1, 0, ""};
	game.objects[G::kOverlay] = GlobalObject{15, 1, 1, 0, ""};
	game.objects[G::kPickup] = GlobalObject{15, 1, 1, 0, ""};
	game.sizes.globalObjects = 100;
	game.count[kCostumeResource] = 10;
	return game;
}

} // End of namespace ScummTestData
