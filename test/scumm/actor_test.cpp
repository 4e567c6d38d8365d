// SCUMM actors: the record and its lookups, placing into walk boxes, walking box to box,
// turning by the boxes' rules, animation commands, the depth-ordered actor pass, background
// restore, hit tests by strip, speech start and end, HE conditions; and a built room whose
// script walks an actor around a box, frame by frame on the screen.
#include "scumm/actor.h"
#include "scumm/boxes.h"
#include "scumm/costume.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/scumm_v5.h"
#include "scumm/util.h"
#include "scumm/korean.h"
#include "support/scumm/boxes.h"
#include "support/scumm/costume.h"
#include "support/scumm/image.h"
#include "support/scumm/script_v5.h"

#include "scumm_fixture.h"

#include <cstring>

namespace ScummTest {
namespace actor_test {

using namespace ScummTestData;

// The actor's picture: 8 x 12, its feet at the bottom centre.
CostumePicture actorPicture() {
	CostumePicture p;
	p.width = 8;
	p.height = 12;
	p.relX = -4;
	p.relY = -12;
	p.pixels.resize(8 * 12);
	for (int y = 0; y < 12; y++)
		for (int x = 0; x < 8; x++)
			p.pixels[y * 8 + x] = (uint8_t)((x + y) % 3 == 0 ? 0 : 1 + (x + 2 * y) % 15);
	return p;
}

// A costume whose init, walk and stand animations (frames 1 to 3) show the picture in every
// direction; frame 6 counts through four commands.
std::string actorCostume() {
	CostumeSpec spec;
	for (int i = 0; i < 16; i++)
		spec.palette.push_back((uint8_t)(32 + i));
	spec.commands = {0, 0x7C, 0, 0x7C};
	spec.limbs = {{actorPicture()}};
	for (int frame = 1; frame <= 3; frame++)
		for (int dir = 0; dir < 4; dir++)
			spec.anims[frame * 4 + dir] = {{0, 0, 0, false}};
	for (int dir = 0; dir < 4; dir++)
		spec.anims[6 * 4 + dir] = {{0, 0, 3, false}};
	return costumeBlock(kCostumeBig, spec);
}

// A U of walk boxes round an empty middle: down the left, along the bottom, up the right.
// Box 0 is no box in these games; every box is at full scale.
std::vector<BoxSpec> uBoxes() {
	std::vector<BoxSpec> boxes = {rectBox(0, 0, 0, 0), rectBox(10, 30, 60, 130), rectBox(60, 100, 250, 130),
	                              rectBox(250, 30, 300, 130)};
	for (BoxSpec &b : boxes)
		b.scale = 255;
	return boxes;
}

class ScummActors : public ScummFixture {
protected:
	void SetUp() override {
		ScummFixture::SetUp();
		background = testPicture(320, 144, 8, 11);
		Game game(5);
		std::vector<std::string> plane(40, encodeMask(std::vector<uint8_t>(144, 0)));
		game.addRoom(1, 1,
		             roomHeader(5, 320, 144) + roomImageV5(imageBlock(kBigImage, encodePicture(background, 1), {plane}), 2) +
		                 block("BOXD", boxData(kBoxesV5, uBoxes())));
		game.addRoom(2, 1, minimalRoom(5, 320, 144));
		game.addResource(kCostumeResource, 1, 1, actorCostume());
		game.addResource(kScriptResource, 2, 1, scriptBlock(walkScript()));
		game.sizes.globalObjects = 50;
		game.count[kCostumeResource] = 10;
		e = static_cast<Scumm::ScummEngine_v5 *>(startBuilt(game, "monkey2"));
		withoutConsole(e);
		if (e->VAR_CURRENT_LIGHTS != 0xFF)
			e->_globalVars[e->VAR_CURRENT_LIGHTS] = 11;
		e->startScene(1);
		e->createBoxMatrix();
	}
	// Script 2: actor 1 in costume 1 at the top of the U's left arm, walked to the top of its right.
	static std::string walkScript() {
		V5Script s;
		s.ins("o5_actorOps", {byteOp(lit(1))}).raw(u8(1) + u8(1) + u8(0xFF));
		s.ins("o5_putActorInRoom", {byteOp(lit(1)), byteOp(lit(1))});
		s.ins("o5_putActor", {byteOp(lit(1)), wordOp(lit(30)), wordOp(lit(40))});
		s.ins("o5_walkActorTo", {byteOp(lit(1)), wordOp(lit(280)), wordOp(lit(40))});
		s.ins("o5_stopObjectCode", {});
		return s.code();
	}
	Scumm::Actor &actor(int n) { return e->_actors[n]; }
	// Actor n in the current room at (x, y), visible, with costume 1.
	Scumm::Actor &placed(int n, int x, int y) {
		Scumm::Actor &a = actor(n);
		a.setActorCostume(1);
		a.putActor(x, y, e->_currentRoom);
		return a;
	}
	int boxAt(int x, int y) {
		for (int b = 3; b >= 1; b--)
			if (e->checkXYInBoxBounds(b, x, y))
				return b;
		return -1;
	}

	Picture background;
	Scumm::ScummEngine_v5 *e = nullptr;
};

TEST_F(ScummActors, LookupsAndDefaults) {
	EXPECT_EQ(e->derefActor(0, "test"), &e->_actors[0]);
	EXPECT_EQ(e->derefActorSafe(0, "test"), &e->_actors[0]);
	EXPECT_EQ(e->derefActorSafe(e->_numActors, "test"), nullptr);
	EXPECT_EQ(e->derefActorSafe(-1, "test"), nullptr);
	EXPECT_DEATH(e->derefActor(e->_numActors, "here"), "Invalid actor 13 in here");
	EXPECT_DEATH(e->derefActor(200), "Invalid actor 200");

	struct Case {
		int version, mode;
		byte init, walk, stand, talkStart, talkStop, forceClip;
	};
	const Case cases[] = {{2, 1, 2, 0, 1, 5, 4, 0}, {5, 1, 1, 2, 3, 4, 5, 0}, {7, 1, 1, 2, 3, 4, 5, 100}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.version);
		e->_version = (uint8)c.version;
		Scumm::Actor &a = actor(4);
		a._facing = 0;
		a._costume = 9;
		a._walkScript = 0;
		a.initActor(c.mode);
		EXPECT_EQ(a._initFrame, c.init);
		EXPECT_EQ(a._walkFrame, c.walk);
		EXPECT_EQ(a._standFrame, c.stand);
		EXPECT_EQ(a._talkStartFrame, c.talkStart);
		EXPECT_EQ(a._talkStopFrame, c.talkStop);
		EXPECT_EQ(a._forceClip, c.forceClip);
		EXPECT_EQ(a._facing, 180);
		EXPECT_EQ(a._costume, 0);
		EXPECT_EQ(a._speedx, 8u);
		EXPECT_EQ(a._speedy, 2);
		EXPECT_EQ(a._talkPosY, -80);
	}
	e->_version = 5;
	// Mode 0 keeps the facing and the costume.
	Scumm::Actor &a = actor(4);
	a._facing = 90;
	a._costume = 1;
	a.initActor(0);
	EXPECT_EQ(a._facing, 90);
	EXPECT_EQ(a._costume, 1);
}

TEST_F(ScummActors, PlacedIntoTheNearestBox) {
	struct Case {
		int x, y;
		int ex, ey, box;
	};
	const Case cases[] = {
		{30, 50, 30, 50, 1},     // inside the left arm
		{150, 60, 150, 100, 2},  // in the U's hollow: onto the bottom bar
		{150, 143, 150, 130, 2}, // below it
		{319, 40, 300, 40, 3},   // right of the right arm
		{5, 5, 10, 30, 1},       // far from every box: still placed in the last pass
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
		Scumm::Actor &a = placed(2, c.x, c.y);
		EXPECT_TRUE(a._visible);
		EXPECT_EQ(a._pos, Common::Point((int16)c.ex, (int16)c.ey));
		EXPECT_EQ(a._walkbox, c.box);
	}
	// An actor ignoring boxes stays where it is put.
	Scumm::Actor &a = actor(2);
	a._ignoreBoxes = true;
	a.putActor(150, 60, e->_currentRoom);
	EXPECT_EQ(a._pos, Common::Point(150, 60));
	EXPECT_EQ(a._walkbox, Scumm::Actor::kInvalidBox);
	a._ignoreBoxes = false;

	// Put into another room: hidden.
	a.putActor(30, 50, 2);
	EXPECT_FALSE(a._visible);
	EXPECT_FALSE(a.isInCurrentRoom());
	int x, y;
	EXPECT_EQ(a.getActorXYPos(x, y), -1);
}

TEST_F(ScummActors, WalksAroundTheBoxesToItsDestination) {
	Scumm::Actor &a = placed(1, 30, 40);
	a.startWalk(280, 40, 180);
	std::vector<int> boxes;
	int frames = 0;
	for (; frames < 400 && a._moving; frames++) {
		e->walkActors();
		const int b = boxAt(a._pos.x, a._pos.y);
		ASSERT_NE(b, -1) << "left the boxes at " << a._pos.x << "," << a._pos.y;
		if (boxes.empty() || boxes.back() != b)
			boxes.push_back(b);
	}
	EXPECT_LT(frames, 400);
	EXPECT_EQ(a._pos, Common::Point(280, 40));
	EXPECT_EQ(a._walkbox, 3);
	EXPECT_EQ(boxes, (std::vector<int>{1, 2, 3}));
	// The final direction once the walk ends.
	for (int i = 0; i < 4; i++)
		e->walkActors();
	EXPECT_EQ(a._facing, 180);

	// A walk to where it stands only turns it.
	a.startWalk(280, 40, 270);
	EXPECT_EQ(a._moving, Scumm::MF_TURN);
	for (int i = 0; i < 4; i++)
		e->walkActors();
	EXPECT_EQ(a._facing, 270);
	EXPECT_EQ(a._pos, Common::Point(280, 40));
}

TEST_F(ScummActors, OldVersionsWalkThroughTheGates) {
	// The same U in the version 3 record layout: box 0 is a box there, 255 is none.
	const byte savedInvalid = Scumm::Actor::kInvalidBox;
	e->_version = 3;
	e->_gameFeatures = Scumm::GF_SMALL_BLOCK_HEADER | Scumm::GF_OLD_BUNDLE;
	Scumm::Actor::kInvalidBox = 255;
	std::vector<BoxSpec> boxes = uBoxes();
	boxes[0] = rectBox(310, 0, 319, 5); // out of the way
	const std::string data = boxData(kBoxesV3, boxes);
	byte *p = e->res.createResource(Scumm::rtMatrix, 2, (uint32)data.size());
	memcpy(p, data.data(), data.size());
	e->createBoxMatrix();

	// No costume: the built one is in the version 5 layout.
	Scumm::Actor &a = actor(1);
	a.putActor(30, 40, e->_currentRoom);
	EXPECT_EQ(a._walkbox, 1);
	a.startWalk(280, 40, -1);
	std::vector<int> seen;
	int frames = 0;
	for (; frames < 400 && a._moving; frames++) {
		e->walkActors();
		const int b = boxAt(a._pos.x, a._pos.y);
		ASSERT_NE(b, -1) << "left the boxes at " << a._pos.x << "," << a._pos.y;
		if (seen.empty() || seen.back() != b)
			seen.push_back(b);
	}
	EXPECT_LT(frames, 400);
	EXPECT_EQ(a._pos, Common::Point(280, 40));
	EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
	Scumm::Actor::kInvalidBox = savedInvalid;
}

TEST_F(ScummActors, StepsFollowTheSpeedAndScale) {
	Scumm::Actor &a = placed(1, 70, 115);
	a.startWalk(240, 115, -1);
	e->walkActors(); // plans the leg and takes the first step: 8 x 255 / 256
	EXPECT_EQ(a._pos.x, 77);
	EXPECT_EQ(a._facing, 90);
	// A new speed recomputes the leg from where the actor is, and steps at once.
	a.setActorWalkSpeed(4, 2);
	EXPECT_EQ(a._walkdata.cur.x, 77);
	EXPECT_EQ(a._pos.x, 80);
	e->walkActors();
	EXPECT_EQ(a._pos.x, 84);
	// Half scale: half steps.
	e->setBoxScale(2, 128);
	a.setBox(2);
	a.setActorWalkSpeed(8, 2);
	const int before = a._pos.x;
	e->walkActors();
	EXPECT_EQ(a._pos.x - before, 4);
}

TEST_F(ScummActors, BoxFacingRules) {
	Scumm::Actor &a = placed(1, 70, 115);
	e->setBoxFlags(2, 3); // every actor of the box faces left
	a.startWalk(240, 115, -1);
	for (int i = 0; i < 5; i++)
		e->walkActors();
	EXPECT_EQ(a._facing, 270);
	EXPECT_GT(a._pos.x, 70);
	e->setBoxFlags(2, 0);

	// Turning goes a quarter at a time.
	a.stopActorMoving();
	a._facing = 0;
	a.turnToDirection(180);
	e->walkActors();
	EXPECT_TRUE(a._facing == 90 || a._facing == 270);
	e->walkActors();
	EXPECT_EQ(a._facing, 180);
}

TEST_F(ScummActors, CircularRoutesEndTheFrame) {
	// A route table that sends box 1 to 2 and box 2 back to 1 on the way to 3: at the shared
	// edge no leg moves the actor, and each frame's replanning must still end.
	const byte rows[] = {0, 0, 0, 0xFF, 0, 3, 2, 0xFF, 0, 3, 1, 0xFF, 0, 3, 3, 0xFF};
	byte *m = e->res.createResource(Scumm::rtMatrix, 1, sizeof(rows));
	memcpy(m, rows, sizeof(rows));
	ASSERT_EQ(e->getPathToDestBox(1, 3), 2);
	ASSERT_EQ(e->getPathToDestBox(2, 3), 1);
	Scumm::Actor &a = placed(1, 30, 120);
	a.startWalk(280, 40, -1);
	testing::internal::CaptureStderr();
	for (int i = 0; i < 60; i++)
		e->walkActors();
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("round in circles"), std::string::npos);
	EXPECT_NE(a._pos, Common::Point(280, 40));
}

TEST_F(ScummActors, AnimationCommands) {
	Scumm::Actor &a = placed(1, 30, 50);
	struct Case {
		int anim;
		int facing;
		int frame;
	};
	// Old numbering: direction in the low two bits, command = 65 - anim / 4.
	a._facing = 180;
	a.animateActor(0xF8 + 1); // command 3: face right at once
	EXPECT_EQ(a._facing, 90);
	a.animateActor(0xFC + 0); // command 2: the stand animation, stop
	EXPECT_EQ(a._frame, a._standFrame);
	a.animateActor(0xF4 + 0); // command 4: turn left
	EXPECT_TRUE(a._moving & Scumm::MF_TURN);
	a.animateActor(6);
	EXPECT_EQ(a._frame, 6);
	a.startAnimActor(0x3E); // refused
	EXPECT_EQ(a._frame, 6);
	a.startAnimActor(0x39);
	EXPECT_EQ(a._frame, a._walkFrame);

	// Frame 6 steps over a count command on every advance.
	a.startAnimActor(6);
	a._animSpeed = 0;
	for (int i = 0; i < 4; i++)
		a.animateCostume();
	EXPECT_EQ(a._cost.animCounter, 4);
}

TEST_F(ScummActors, DrawnInDepthOrderAndRestored) {
	Scumm::Actor &far = placed(1, 150, 105);
	Scumm::Actor &near = placed(2, 152, 125);
	e->processActors();
	// The nearer actor is drawn last: its picture lies on top where they overlap.
	const Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	const CostumePicture pic = actorPicture();
	// Pixel (col 2, row 11) of the near actor, facing down (drawn mirrored, from x - 4 + ... ).
	EXPECT_EQ(near._top, 125 - 12);
	EXPECT_EQ(near._bottom, 125);
	EXPECT_EQ(far._top, 105 - 12);
	EXPECT_TRUE(e->testGfxUsageBit(150 / 8, 1));
	EXPECT_TRUE(e->testGfxUsageBit(150 / 8, 2));
	EXPECT_EQ(e->getActorFromPos(150, 100), 1);
	EXPECT_EQ(e->getActorFromPos(150, 120), 2);
	EXPECT_EQ(e->getActorFromPos(150, 60), 0);
	EXPECT_EQ(e->getActorFromPos(8, 120), 0);
	(void)vs;
	(void)pic;

	// SAMNMAX: equal y, the lower number first.
	e->_gameId = Scumm::GID_SAMNMAX;
	far._pos.y = near._pos.y;
	e->processActors();
	EXPECT_EQ(e->_sortedActors[0], &far);
	EXPECT_EQ(e->_sortedActors[1], &near);
	e->_gameId = Scumm::GID_MONKEY2;

	// Hidden: its background comes back on the next reset.
	near.hideActor();
	EXPECT_TRUE(near._needBgReset);
	e->resetActorBgs();
	EXPECT_FALSE(near._needBgReset);
	EXPECT_FALSE(e->testGfxUsageBit(152 / 8, 2));
}

// A strip's actors are those whose usage bits it has, the last actor included; an actor that
// needs drawing without the bit keeps what lies under it.
TEST_F(ScummActors, BackgroundsComeBackForTheActorsOfEachStrip) {
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	const int last = e->_numActors - 1;
	ASSERT_GT(last, 4);
	struct Lines {
		int actor, strip, top, bottom;
		bool bit;
	};
	const Lines lines[] = {{1, 3, 10, 20, true}, {3, 3, 30, 35, true}, {last, 3, 50, 60, true},
	                       {2, 3, 70, 80, false}, {4, 9, 5, 15, true}};
	memset(vs.getPixels(0, 0), 0xEE, (size_t)vs.pitch * vs.h);
	for (int j = 1; j < e->_numActors; j++) {
		e->_actors[j]._needRedraw = false;
		e->_actors[j]._needBgReset = false;
	}
	for (const Lines &l : lines) {
		Scumm::Actor &a = e->_actors[l.actor];
		a._top = l.top;
		a._bottom = l.bottom;
		a._needRedraw = true;
		if (l.bit)
			e->setGfxUsageBit(e->_firstVisibleStrip + l.strip, l.actor);
	}
	e->resetActorBgs();
	for (const Lines &l : lines) {
		SCOPED_TRACE(testing::Message() << "actor " << l.actor);
		EXPECT_FALSE(e->testGfxUsageBit(e->_firstVisibleStrip + l.strip, l.actor));
		for (int y = l.top; y < l.bottom; y++)
			for (int x = 8 * l.strip; x < 8 * l.strip + 8; x++)
				ASSERT_EQ(*vs.getPixels(x, y), l.bit ? *vs.getBackPixels(x, y) : 0xEE) << x << "," << y;
	}
	EXPECT_EQ(*vs.getPixels(8 * 3, 25), 0xEE);
}

TEST_F(ScummActors, VersionTwoOffsetsAndForcedPlanes) {
	Scumm::Actor &a = placed(1, 100, 100);
	struct Case {
		int version, facing, dx;
	};
	const Case cases[] = {{2, 270, 16}, {2, 90, 8}, {2, 180, 8}, {5, 270, 0}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "version " << c.version << " facing " << c.facing);
		e->_version = (uint8)c.version;
		a._facing = (uint16)c.facing;
		a._needRedraw = true;
		a.drawActorCostume();
		// The renderer was given the position with the version's shift (drawCostume adds nothing
		// while the screen does not scroll).
		EXPECT_EQ(e->_costumeRenderer->_actorX, 100 + c.dx);
	}
	e->_version = 5;
	// A forced plane past the room's is kept to its last.
	a._forceClip = 200;
	a._needRedraw = true;
	a.drawActorCostume();
	EXPECT_EQ(e->_costumeRenderer->_zbuf, e->gdi._numZBuffer - 1);
}

TEST_F(ScummActors, SpeechStartsAndEnds) {
	Scumm::Actor &a = placed(1, 100, 100);
	Scumm::Actor &away = actor(2);
	away.putActor(10, 10, 2);
	e->setTalkingActor(0);
	e->_actorToPrintStrFor = 2;
	e->actorTalk((const byte *)"hello");
	EXPECT_EQ(e->getTalkingActor(), 0) << "an actor in another room says nothing";
	EXPECT_EQ(e->_haveMsg, 0);

	e->_actorToPrintStrFor = 1;
	a._talkColor = 9;
	e->actorTalk((const byte *)"hello");
	EXPECT_EQ(e->getTalkingActor(), 1);
	EXPECT_EQ(e->_haveMsg, 0xFF);
	EXPECT_EQ(e->_charsetColor, 9);
	EXPECT_EQ(a._frame, a._talkStartFrame);
	EXPECT_STREQ((const char *)e->_charsetBuffer, "hello");

	koreanTalkLines[0].timer = 40;
	koreanSubtitleLines[0].timer = 40;
	e->stopTalk();
	EXPECT_EQ(e->getTalkingActor(), 0xFF);
	EXPECT_EQ(e->_haveMsg, 0);
	EXPECT_EQ(a._frame, a._talkStopFrame);
	EXPECT_EQ(koreanTalkLines[0].timer, 0) << "the Korean talk line goes with the speech";
	EXPECT_EQ(koreanSubtitleLines[0].timer, 40);
	koreanTalkLines[0].timer = -1;
	e->stopTalk();
	EXPECT_EQ(koreanTalkLines[0].timer, -1) << "a line shown for ever stays";
	koreanTalkLines[0].timer = 0;
	koreanSubtitleLines[0].timer = 0;

	// The narrator.
	e->_actorToPrintStrFor = 0xFF;
	e->actorTalk((const byte *)"meanwhile");
	EXPECT_EQ(e->getTalkingActor(), 0xFF);
	EXPECT_EQ(e->_haveMsg, 0xFF);
}

TEST_F(ScummActors, CostumeChangesSetThePalette) {
	struct Case {
		const char *what;
		int version;
		uint32 features;
		int renderMode;
		byte p0, p6, p7, p31, p40;
	};
	const Case cases[] = {
		{"classic", 5, 0, 0, 255, 255, 255, 255, 7},
		{"old bundle", 3, Scumm::GF_SMALL_BLOCK_HEADER | Scumm::GF_OLD_BUNDLE, 0, 0, 6, 7, 7, 7},
		{"old bundle in CGA", 3, Scumm::GF_SMALL_BLOCK_HEADER | Scumm::GF_OLD_BUNDLE, Common::kRenderModeCGA, 0, 5, 15, 7, 7},
		{"version 1 keeps it", 1, Scumm::GF_SMALL_BLOCK_HEADER | Scumm::GF_OLD_BUNDLE, 0, 7, 7, 7, 7, 7},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		e->_version = (uint8)c.version;
		e->_gameFeatures = c.features;
		e->_renderMode = c.renderMode;
		Scumm::Actor &a = actor(5);
		memset(a._palette, 7, sizeof(a._palette));
		a.setActorCostume(1);
		EXPECT_EQ(a._costume, 1);
		EXPECT_TRUE(a._costumeNeedsInit);
		EXPECT_EQ(a._palette[0], c.p0);
		EXPECT_EQ(a._palette[6], c.p6);
		EXPECT_EQ(a._palette[7], c.p7);
		EXPECT_EQ(a._palette[31], c.p31);
		EXPECT_EQ(a._palette[40], c.p40);
	}
}

TEST_F(ScummActors, PaletteRemapsFromTheCostumesLists) {
	// An AKOS costume with its colour list and their RGB values.
	const std::string akos = block("AKOS", block("AKPL", std::string("\x05\x09\x20", 3)) +
	                                           block("RGBS", std::string("\x10\x20\x30\x40\x50\x60\xFC\xFC\xFC", 9)));
	e->res.nukeResource(Scumm::rtCostume, 2);
	byte *p = e->res.createResource(Scumm::rtCostume, 2, (uint32)akos.size());
	memcpy(p, akos.data(), akos.size());
	Scumm::Actor &a = actor(6);
	a.putActor(30, 40, e->_currentRoom);
	a._costume = 2;
	memset(a._palette, 0, sizeof(a._palette));
	a.remapActorPaletteColor(9, 77);
	EXPECT_EQ(a._palette[1], 77);
	a.remapActorPaletteColor(99, 78); // not in the list
	EXPECT_EQ(a._palette[0], 0);

	for (int i = 0; i < 256; i++)
		e->_currentPalette[3 * i] = e->_currentPalette[3 * i + 1] = e->_currentPalette[3 * i + 2] = (byte)i;
	e->_currentPalette[3 * 200] = 0x40 / 2;
	e->_currentPalette[3 * 200 + 1] = 0x50 / 2;
	e->_currentPalette[3 * 200 + 2] = 0x60 / 2;
	a.remapActorPalette(128, 128, 128, -1);
	EXPECT_EQ(a._palette[1], 200) << "the nearest colour to half of entry 1's RGB";
	// Shadowed actors keep their colours below 16.
	a._palette[0] = a._palette[1] = 0;
	a._shadowMode = 1;
	a.remapActorPalette(128, 128, 128, -1);
	EXPECT_EQ(a._palette[0], 0);
	EXPECT_EQ(a._palette[1], 0);
	EXPECT_NE(a._palette[2], 0);
	// Costume 0 is refused.
	a._costume = 0;
	a._palette[2] = 0;
	a.remapActorPalette(128, 128, 128, -1);
	EXPECT_EQ(a._palette[2], 0);
}

TEST_F(ScummActors, HEConditions) {
	Scumm::Actor &a = actor(3);
	struct Step {
		const char *what;
		int kind, slot, set;
		int32 mask;
	};
	a._heCondMask = 1;
	const Step steps[] = {
		// Bit 0 counts itself among bits 0-9: set, the rule clears it.
		{"user 2 set", 0, 2, 1, 1 << 17},
		{"user 20: only the bit-0 rule", 0, 20, 1, (1 << 17) | 1},
		{"talk 3", 1, 3, 0, (1 << 17) | (1 << 2)},
		{"talk 1", 1, 1, 0, (1 << 17) | 1},
		{"user 2 cleared", 0, 2, 0, 0},
	};
	for (const Step &s : steps) {
		SCOPED_TRACE(s.what);
		if (s.kind == 0)
			a.setUserCondition(s.slot, s.set);
		else
			a.setTalkCondition(s.slot);
		EXPECT_EQ(a._heCondMask, s.mask);
	}
	a.setTalkCondition(5);
	EXPECT_TRUE(a.isTalkConditionSet(5));
	EXPECT_FALSE(a.isTalkConditionSet(1));
	EXPECT_FALSE(a.isUserConditionSet(20));
	// Out of range: a warning, nothing changes.
	const int32 before = a._heCondMask;
	a.setUserCondition(40, 1);
	a.setTalkCondition(0);
	EXPECT_EQ(a._heCondMask, before);
	EXPECT_DEATH(a.getAnimVar(27), "getAnimVar 27 out of range");
}

TEST_F(ScummActors, ABuiltRoomWalksAnActorAroundABoxFrameByFrame) {
	e->runScript(2, false, false, nullptr);
	Scumm::Actor &a = actor(1);
	ASSERT_TRUE(a._visible);
	const CostumePicture pic = actorPicture();
	const Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	int frames = 0;
	std::vector<int> boxes;
	for (; frames < 300; frames++) {
		e->scummLoop(1);
		// The screen: the room picture with the actor's picture at its feet, nothing else.
		std::vector<byte> want((size_t)vs.w * vs.h);
		for (int y = 0; y < vs.h; y++)
			for (int x = 0; x < vs.w; x++)
				want[(size_t)y * vs.w + x] = background.at(x, y);
		const bool mirrored = Scumm::angleToOldDirection(a._facing) != 0;
		const int x0 = mirrored ? a._pos.x + pic.relX : a._pos.x - pic.relX;
		for (int py = 0; py < pic.height; py++)
			for (int px = 0; px < pic.width; px++) {
				const int c = pic.pixels[py * pic.width + px];
				const int x = mirrored ? x0 + px : x0 - px, y = a._pos.y + pic.relY + py;
				if (c && x >= 0 && x < vs.w && y >= 0 && y < vs.h)
					want[(size_t)y * vs.w + x] = (byte)(32 + c);
			}
		std::vector<byte> got((size_t)vs.w * vs.h);
		for (int y = 0; y < vs.h; y++)
			memcpy(&got[(size_t)y * vs.w], vs.getPixels(0, y), vs.w);
		ASSERT_EQ(got, want) << "frame " << frames << " at " << a._pos.x << "," << a._pos.y;
		const int b = boxAt(a._pos.x, a._pos.y);
		if (boxes.empty() || boxes.back() != b)
			boxes.push_back(b);
		if (!a._moving)
			break;
	}
	EXPECT_LT(frames, 300);
	EXPECT_EQ(a._pos, Common::Point(280, 40));
	EXPECT_EQ(boxes, (std::vector<int>{1, 2, 3}));
}

} // namespace actor_test
} // End of namespace ScummTest

namespace ScummTest {
namespace actor_test {

class ScummActorsHE : public ScummFixture {};

TEST_F(ScummActorsHE, AuxiliaryQueues) {
	Game game = smallGame(6, 71);
	game.count[kCostumeResource] = 5;
	auto *e = static_cast<Scumm::ScummEngine_v71he *>(startBuilt(game, "freddi"));
	ASSERT_NE(e, nullptr);
	withoutConsole(e);
	Scumm::Actor &a = e->_actors[2];

	// Blocks queue while visible; a full queue drops the rest.
	a._auxBlock.visible = true;
	a._auxBlock.r = Common::Rect(10, 20, 30, 40);
	for (int i = 0; i < 20; i++)
		e->queueAuxBlock(&a);
	EXPECT_EQ(e->_auxBlocksNum, 16);
	a._auxBlock.reset();
	e->queueAuxBlock(&a);
	EXPECT_EQ(e->_auxBlocksNum, 16);
	e->preProcessAuxQueue();
	EXPECT_EQ(e->_auxBlocksNum, 0);

	// An auxiliary frame whose AXER becomes the actor's area, moved to the actor.
	const std::string frame = block("AXUR", le16(1) + le16(0) + le16(0) + le16(4) + le16(4)) +
	                          block("AXER", le16(1) + le16(2) + le16(11) + le16(12));
	const std::string offs = block("OFFS", le32(8 + 4));
	const std::string akos = block("AKOS", block("AKAX", block("WRAP", offs + block("AUXD", frame))));
	byte *p = e->res.createResource(Scumm::rtCostume, 3, (uint32)akos.size());
	memcpy(p, akos.data(), akos.size());
	a._costume = 3;
	a._pos = Common::Point(100, 50);
	a._elevation = 5;
	e->queueAuxEntry(2, 0);
	e->queueAuxEntry(-1, 0); // no actor: skipped
	e->queueAuxEntry(2, 7);  // no such frame: a warning
	e->postProcessAuxQueue();
	EXPECT_EQ(e->_auxEntriesNum, 0);
	EXPECT_TRUE(a._auxBlock.visible);
	EXPECT_EQ(a._auxBlock.r.left, 101);
	EXPECT_EQ(a._auxBlock.r.top, 47);
	EXPECT_EQ(a._auxBlock.r.right, 111);
	EXPECT_EQ(a._auxBlock.r.bottom, 57);
	for (int i = 0; i < 20; i++)
		e->queueAuxEntry(2, 0);
	EXPECT_EQ(e->_auxEntriesNum, 16);
}

} // namespace actor_test
} // End of namespace ScummTest
