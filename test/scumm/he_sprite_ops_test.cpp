// HE sprite and sprite-group opcodes: each sub-operation of the HE 9.0 and HE 10.0 numberings
// run through its engine's opcode table on a built game, the operand orders and the version
// differences, the failures, and games whose scripts set up a sprite scene drawn frame by frame.
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/sprite_he.h"
#include "support/scumm/he_game.h"
#include "support/scumm/image.h"
#include "support/scumm/sprite_scripts.h"
#include "support/scumm/wiz.h"

#include "scumm_fixture.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ScummTest {
namespace he_sprite_ops_test {

using namespace ScummTestData;
using Scumm::Sprite;
using Scumm::SpriteGroup;
using Scumm::SpriteInfo;

// The highest valid sprite number, so 33 is the first one refused. The engine's table has one
// record more, since record 0 exists as well.
const int kSprites = 32;
const int kGroups = 64; // at least 64
// None of the pictures here uses this colour, so every pixel of an image is drawn.
const int kTransparent = 5;

// An RLE image state of w x h in one colour, hotspot (sx, sy).
WizState solid(int w, int h, int colour) {
	WizState s;
	s.compression = 1;
	s.transparent = kTransparent;
	s.picture = wizPicture(w, h, [colour](int, int) { return colour; });
	return s;
}

// Image 1: 8 x 8 of colour 9; image 2: four 6 x 6 states of colours 10 to 13.
std::map<int, std::string> sceneImages() {
	// The four states have consecutive colours, so a pixel on the screen tells which state was
	// drawn: 10 plus the state number.
	return {{1, awizImage(solid(8, 8, 9))},
	        {2, multImage({solid(6, 6, 10), solid(6, 6, 11), solid(6, 6, 12), solid(6, 6, 13)})}};
}

// A game of one of the HE 9.0 and 10.0 engines.
struct GameCase {
	const char *gameid;
	int he;
};

// googletest finds this function by its name and uses it to show the game id in its output instead
// of the raw bytes of the struct.
void PrintTo(const GameCase &c, std::ostream *os) {
	*os << c.gameid;
}

// start builds the game and sets _he and _e, on which the other helpers rely: script() picks the
// opcode numbering by _he, and run, result and the accessors work on _e. Tests set up sprites
// directly through sp(), run opcodes with run or result, then read the records through spr and grp
// or the screen through pixel.
class SpriteOps : public ScummFixture {
protected:
	// The game of that id built with kSprites sprites, images by number in room 1 and global
	// scripts by number (script 1 only ends when none is given); started in room 1.
	Scumm::ScummEngine_v90he *start(const GameCase &c, const std::map<int, std::string> &images = sceneImages(),
	                                const std::map<int, std::string> &scripts = {}) {
		// This must be set before script() is used for the default boot script below, or the
		// script would be written in the numbering of the wrong table.
		_he = c.he;
		Game game(6, c.he);
		// From HE 8.0 on the room picture is a BMAP block; this one is all colour 1.
		Picture room(640, 480);
		room.pixels.assign(room.pixels.size(), 1);
		// A palette of greys: from HE 9.9 on drawing maps each colour through the palette.
		std::vector<uint8_t> greys;
		// Each entry is three equal components, one each for red, green and blue.
		for (int i = 0; i < 256; i++)
			greys.insert(greys.end(), 3, (uint8_t)(i / 2));
		game.addRoom(1, 1, roomHeader(6, 640, 480) + clutBlock(greys));
		game.addResource(kRoomImageResource, 1, 1, roomImageV5(bmapBlock(room, 150), 1));
		game.sizes.sprites = kSprites;
		game.sizes.images = 20;
		game.sizes.palettes = 8; // HE 9.9 and later
		for (const auto &i : images)
			game.addResource(kImageResource, i.first, 1, i.second);
		for (const auto &s : scripts)
			game.addResource(kScriptResource, s.first, 1, scriptBlock(s.second));
		if (!scripts.count(1))
			game.addResource(kScriptResource, 1, 1, scriptBlock(script().ins("o6_stopObjectCode").code()));
		Scumm::ScummEngine *e = startBuilt(game, c.gameid);
		// The fatal ASSERT form works only in functions that return nothing, so the failure is
		// recorded here and null is returned; callers assert on that.
		EXPECT_NE(e, nullptr);
		if (!e)
			return nullptr;
		withoutConsole(e);
		e->startScene(1);
		_e = static_cast<Scumm::ScummEngine_v90he *>(e);
		return _e;
	}
	HESpriteScript script() const { return HESpriteScript(_he >= 100 ? HETable::kHE100 : HETable::kHE90); }

	// Runs the code through the engine's table, opcode by opcode, to its end.
	void run(const HESpriteScript &s) {
		// The engine keeps raw pointers into these bytes, so they are held in a member that
		// outlives the call and not in a temporary.
		_code = s.code();
		const byte *base = (const byte *)_code.data();
		_e->_lastCodePtr = nullptr;
		_e->_scriptOrgPointer = _e->_scriptPointer = base;
		_e->_scriptCodeEnd = base + _code.size();
		// Each handler reads its own constants from the code, so after it returns the pointer
		// stands at the next opcode. The loop suits straight code that simply runs out; scripts
		// with breaks or endless loops are run as real scripts instead.
		while (_e->_scriptPointer < base + _code.size())
			_e->executeOpcode(_e->fetchScriptByte());
	}
	// Runs code that leaves one value and returns it; the stack must hold nothing else.
	int result(const HESpriteScript &s) {
		run(s);
		// The count catches a handler that takes the wrong number of operands even when its answer
		// happens to be right.
		EXPECT_EQ(_e->_scummStackPos, 1) << "operands left or taken";
		return _e->_scummStackPos > 0 ? _e->pop() : -12345;
	}
	Sprite &sp() { return *_e->_sprite; }
	// The sprite number is the index itself, with no offset, and the returned reference is valid
	// only for the engine of the latest start.
	SpriteInfo &spr(int s) { return _e->_sprite->_spriteTable[s]; }
	SpriteGroup &grp(int g) { return _e->_sprite->_spriteGroups[g]; }
	Scumm::VirtScreen &screen() { return _e->_virtScreens[Scumm::kMainVirtScreen]; }
	int pixel(int x, int y) { return *screen().getPixels(x, y); }

	// One frame's sprite passes as the engine runs them, actors left out.
	void spriteFrame() {
		// The order matters: the sprites are sorted before the two drawing passes go through them,
		// and the update with its movement comes last. After a frame a moving sprite's x is
		// therefore already one step past the place where it was drawn.
		sp().resetBackground();
		sp().sortActiveSprites();
		sp().setRedrawFlags(false);
		sp().processImages(true);
		sp().setRedrawFlags(true);
		sp().processImages(false);
		sp().updateImages();
	}

	int _he = 90;
	Scumm::ScummEngine_v90he *_e = nullptr;
	std::string _code;
};

// The engines whose range selection takes two values: an HE 9.9 game on the HE 9.0 table and
// an HE 10.0 game on its own.
class BothTables : public SpriteOps, public ::testing::WithParamInterface<GameCase> {
protected:
	// A failed assertion in SetUp keeps the test body from running, so the tests of this class can
	// use _e without checking it.
	void SetUp() override {
		SpriteOps::SetUp();
		ASSERT_NE(start(GetParam()), nullptr);
	}
	// The selection stays in force for the writes added after it, so a test appends its operands
	// and the next sub-operation to the returned script.
	HESpriteScript range(int first, int last) {
		HESpriteScript s = script();
		s.push(first).push(last).ins("setSpriteInfo", SpriteSet::kRange);
		return s;
	}
	bool he100() const { return GetParam().he >= 100; }
};

INSTANTIATE_TEST_SUITE_P(Tables, BothTables,
                         ::testing::Values(GameCase{"football", 99}, GameCase{"basketball", 100}),
                         [](const ::testing::TestParamInfo<GameCase> &i) { return std::string(i.param.gameid); });

// ---- sprite reads ----

// Sprite 5 with a distinct value in every field the reads give.
void dressSprite(Sprite &sp) {
	// The image is set before the state, since state 2 exists only in an image with enough states,
	// and image 2 has four.
	sp.setSpriteImage(5, 2);
	sp.setSpriteImageState(5, 2);
	sp.setSpritePosition(5, 17, 23);
	sp.setSpriteDist(5, -3, 4);
	sp.setSpriteGroup(5, 7);
	// The group's position shifts its members on the screen: the display position becomes 17 + 10
	// = 27 and 23 + 20 = 43, while x and y stay 17 and 23.
	sp.setGroupPosition(7, 10, 20);
	sp.setSpritePriority(5, -2);
	sp.setSpriteExtraImage(5, 11);
	sp.setSpritePalette(5, 3);
	sp.setSpriteScale(5, 300);
	sp.setSpriteAnimSpeed(5, 6);
	sp.setSpriteShadow(5, 12);
	sp.setSpriteSpotImage(5, 13);
	sp.setSpriteUserValue(5, 0, 99);
	// The setting and the flag run in opposite directions: erase type 0 turns the no-erase flag
	// on, so the read answers 1.
	sp.setSpriteFlagEraseType(5, 0);     // no erase
	sp.setSpriteFlagUpdateType(5, 2);    // no smart update
	sp.setSpriteFlagXFlipped(5, 1);
	sp.setSpriteFlagRemapPalette(5, 1);
	// Class 5 is bit 4, so the whole set of classes reads as 0x10.
	sp.setSpriteClass(5, 5, 1);
	sp.setSpriteGeneralProperty(5, 0x7D, 44);
}

struct ReadCase {
	const char *what;
	HESubOp sub;
	std::vector<int> after; // pushed after the sprite
	// Some sub-operations take a list with its count on top, where even an empty list pushes a
	// count; the others take plain values.
	bool list;              // after is a counted list
	int expected;
};

// The expected values follow from dressSprite, and the size and state count from image 2. In the
// class rows a number with 0x80 asks for the class and one without asks for its absence. So {0x85,
// 3} holds, for class 5 is set and 3 is not, while {0x85, 5} contradicts itself. An empty list
// gives the class bits instead of a yes or no.
const ReadCase kReads[] = {
	{"x", SpriteGet::kX, {}, false, 17},
	{"y", SpriteGet::kY, {}, false, 23},
	{"width", SpriteGet::kWidth, {}, false, 6},
	{"height", SpriteGet::kHeight, {}, false, 6},
	{"dx", SpriteGet::kDx, {}, false, -3},
	{"dy", SpriteGet::kDy, {}, false, 4},
	{"state count", SpriteGet::kStateCount, {}, false, 4},
	{"group", SpriteGet::kGroup, {}, false, 7},
	{"display x", SpriteGet::kDisplayX, {}, false, 27},
	{"display y", SpriteGet::kDisplayY, {}, false, 43},
	{"x-flipped", SpriteGet::kFlag, {0}, false, 1},
	{"y-flipped", SpriteGet::kFlag, {1}, false, 0},
	{"active", SpriteGet::kFlag, {2}, false, 1},
	{"draw into background", SpriteGet::kFlag, {3}, false, 0},
	{"remap palette", SpriteGet::kFlag, {4}, false, 1},
	{"flag 7", SpriteGet::kFlag, {7}, false, 0},
	{"priority", SpriteGet::kPriority, {}, false, -2},
	{"state", SpriteGet::kState, {}, false, 2},
	{"extra image", SpriteGet::kExtraImage, {}, false, 11},
	{"image", SpriteGet::kImage, {}, false, 2},
	{"no erase", SpriteGet::kNoErase, {}, false, 1},
	{"auto animation", SpriteGet::kAutoAnim, {}, false, 1},
	{"palette", SpriteGet::kPalette, {}, false, 3},
	{"scale", SpriteGet::kScale, {}, false, 300},
	{"animation speed", SpriteGet::kAnimSpeed, {}, false, 6},
	{"shadow", SpriteGet::kShadow, {}, false, 12},
	{"smart update", SpriteGet::kSmartUpdate, {}, false, 0},
	{"class bits", SpriteGet::kClass, {}, true, 0x10},
	{"classes that hold", SpriteGet::kClass, {0x85, 3}, true, 1},
	{"a class that fails", SpriteGet::kClass, {0x85, 5}, true, 0},
	{"general property 0x7D", SpriteGet::kGeneralProperty, {0x7D}, false, 44},
	{"spot image", SpriteGet::kSpotImage, {}, false, 13},
	{"user value", SpriteGet::kUserValue, {555}, false, 99},
};

// The sprite number goes below the other operands. The script is returned by reference so that the
// sub-operation can be chained onto it.
HESpriteScript &pushCase(HESpriteScript &s, int sprite, const ReadCase &c) {
	s.push(sprite);
	if (c.list)
		s.pushList(c.after);
	else
		for (int v : c.after)
			s.push(v);
	return s;
}

TEST_P(BothTables, SpriteReadsPushTheFieldAndTakeTheirOperands) {
	// Reads change nothing in the sprite, so it is set up once for all the cases.
	dressSprite(sp());
	for (const ReadCase &c : kReads) {
		SCOPED_TRACE(c.what);
		HESpriteScript s = script();
		EXPECT_EQ(result(pushCase(s, 5, c).ins("getSpriteInfo", c.sub)), c.expected);
	}
}

TEST_P(BothTables, SpriteZeroIsAnsweredWithoutTheManager) {
	// Sprite 0 has no record to read: the no-erase flag and the speed answer 1, the rest 0.
	dressSprite(sp());
	for (const ReadCase &c : kReads) {
		SCOPED_TRACE(c.what);
		// The HE 9.0 number is enough to recognise the sub-operation, whichever table the test is
		// running on.
		const bool one = c.sub.he90 == SpriteGet::kNoErase.he90 || c.sub.he90 == SpriteGet::kAnimSpeed.he90;
		HESpriteScript s = script();
		EXPECT_EQ(result(pushCase(s, 0, c).ins("getSpriteInfo", c.sub)), one ? 1 : 0);
	}
}

TEST_P(BothTables, FindSpriteTakesTypeAndClassesAndAnswersTheTopmost) {
	sp().setSpriteImage(4, 1);
	sp().setSpritePosition(4, 100, 100);
	sp().setSpriteClass(4, 5, 1);
	sp().setSpriteImage(6, 1);
	sp().setSpritePosition(6, 104, 104);
	sp().setSpritePriority(6, 1);
	// A whole frame is run so that the sprites are sorted and drawn before they are looked for.
	spriteFrame();
	// Sprite 4 covers 100 to 107 and sprite 6 covers 104 to 111 on both axes, so (106, 106) lies
	// in both and (102, 102) only in sprite 4. Asking for class 5 leaves 4 as the answer, and
	// excluding it leaves 6. Point 112 is one past the last pixel of sprite 6, yet type 1 still
	// counts it.
	struct {
		int x, y, group, type;
		std::vector<int> classes;
		int expected;
	} cases[] = {
	    {102, 102, 0, 0, {}, 4},   {106, 106, 0, 0, {}, 6}, // the higher priority on top
	    {106, 106, 0, 0, {0x85}, 4}, {106, 106, 0, 0, {5}, 6}, {102, 102, 0, 0, {5}, 0},
	    {99, 99, 0, 0, {}, 0},    {112, 112, 0, 0, {}, 0},   // past the pixels,
	    {112, 112, 0, 1, {}, 6},  // but on the bounds' edge, which type 1 tests
	    {102, 102, 3, 0, {}, 0},  // in no group 3
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.type) + " classes " + std::to_string(c.classes.size()));
		HESpriteScript s = script();
		s.push(c.x).push(c.y).push(c.group).push(c.type).pushList(c.classes);
		EXPECT_EQ(result(s.ins("getSpriteInfo", SpriteGet::kFind)), c.expected);
	}
}

TEST_F(SpriteOps, FindSpriteOperandsFollowTheHEVersion) {
	// HE 9.8 adds the type and HE 9.9 the class list. Pushing one operand too many or too few for
	// the version would trip the stack check in result.
	const struct {
		GameCase game;
		bool type, classes;
	} cases[] = {
	    {{"baseball", 90}, false, false}, {{"pajama2", 95}, false, false},
	    {{"lost", 98}, true, false},      {{"football", 99}, true, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.game.gameid);
		ASSERT_NE(start(c.game), nullptr);
		sp().setSpriteImage(4, 1);
		sp().setSpritePosition(4, 100, 100);
		sp().setSpriteClass(4, 5, 1);
		spriteFrame();
		HESpriteScript s = script();
		s.push(102).push(102).push(0);
		if (c.type)
			s.push(1);
		if (c.classes)
			s.pushList({0x05}); // a class the sprite has: nothing is found
		// The list excludes class 5, which sprite 4 has. An answer of 0 proves that the list was
		// really applied, and the older versions, which have no list, still find 4.
		EXPECT_EQ(result(s.ins("getSpriteInfo", SpriteGet::kFind)), c.classes ? 0 : 4);
	}
}

// ---- sprite writes ----

struct WriteCase {
	const char *what;
	HESubOp sub;
	std::vector<int> operands;
	// Folds the fields of interest into one number, so that a row can check what changed together
	// with what had to stay.
	std::function<int(const SpriteInfo &)> field;
	int expected;
};

int flagBit(const SpriteInfo &s, uint32 flag) {
	// The flag masks have different values, so the result is brought to 0 or 1 to be compared and
	// combined with others.
	return (s.flags & flag) ? 1 : 0;
}

const std::vector<WriteCase> &writeCases() {
	// The starting values come from dressRow: position (10, 20), distance (6, 9). Writing dx 7
	// gives 7 * 100 + 9 = 709, which shows that dy was kept. A move by (2, 3) gives 12 * 100 + 23
	// = 1223. Animation speed 4 gives 44, because the counter is set along with the speed. Update
	// type 2 clears smart update and keeps erase alone, so 0 * 10 + 1 = 1.
	static const std::vector<WriteCase> cases = {
	    {"dx keeps dy", SpriteSet::kDx, {7}, [](const SpriteInfo &s) { return s.dx * 100 + s.dy; }, 709},
	    {"dy keeps dx", SpriteSet::kDy, {8}, [](const SpriteInfo &s) { return s.dx * 100 + s.dy; }, 608},
	    {"group", SpriteSet::kGroup, {4}, [](const SpriteInfo &s) { return s.group; }, 4},
	    {"x-flipped", SpriteSet::kFlag, {1, 0}, [](const SpriteInfo &s) { return flagBit(s, Scumm::kSFXFlipped); }, 1},
	    {"y-flipped", SpriteSet::kFlag, {1, 1}, [](const SpriteInfo &s) { return flagBit(s, Scumm::kSFYFlipped); }, 1},
	    {"inactive", SpriteSet::kFlag, {0, 2}, [](const SpriteInfo &s) { return flagBit(s, Scumm::kSFActive); }, 0},
	    {"into background", SpriteSet::kFlag, {1, 3},
	     [](const SpriteInfo &s) { return flagBit(s, Scumm::kSFDrawBackground); }, 1},
	    {"remap", SpriteSet::kFlag, {1, 4}, [](const SpriteInfo &s) { return flagBit(s, Scumm::kSFRemapPalette); }, 1},
	    {"flag 9 changes nothing", SpriteSet::kFlag, {0, 9}, [](const SpriteInfo &s) { return (int)s.flags; },
	     (int)(Scumm::kSFActive | Scumm::kSFAutoAnim | Scumm::kSFSmartUpdate | Scumm::kSFEraseAlone |
	           Scumm::kSFNeedErase | Scumm::kSFNeedRedraw)},
	    {"priority", SpriteSet::kPriority, {-4}, [](const SpriteInfo &s) { return s.priority; }, -4},
	    {"move", SpriteSet::kMove, {2, 3}, [](const SpriteInfo &s) { return s.x * 100 + s.y; }, 1223},
	    {"state", SpriteSet::kState, {3}, [](const SpriteInfo &s) { return s.imageState; }, 3},
	    {"angle", SpriteSet::kAngle, {90}, [](const SpriteInfo &s) { return s.angle; }, 90},
	    {"extra image", SpriteSet::kExtraImage, {11}, [](const SpriteInfo &s) { return s.extraImage; }, 11},
	    {"image", SpriteSet::kImage, {1}, [](const SpriteInfo &s) { return s.image * 10 + s.numStates; }, 11},
	    {"position", SpriteSet::kPosition, {30, 40}, [](const SpriteInfo &s) { return s.x * 100 + s.y; }, 3040},
	    {"no erase", SpriteSet::kEraseType, {0}, [](const SpriteInfo &s) { return flagBit(s, Scumm::kSFNoErase); }, 1},
	    {"distance", SpriteSet::kDist, {5, -5}, [](const SpriteInfo &s) { return s.dx * 100 + s.dy; }, 495},
	    {"no auto animation", SpriteSet::kAutoAnim, {0},
	     [](const SpriteInfo &s) { return flagBit(s, Scumm::kSFAutoAnim); }, 0},
	    {"palette", SpriteSet::kPalette, {3}, [](const SpriteInfo &s) { return s.palette; }, 3},
	    {"scale", SpriteSet::kScale, {128}, [](const SpriteInfo &s) { return s.scale; }, 128},
	    {"animation speed", SpriteSet::kAnimSpeed, {4}, [](const SpriteInfo &s) { return s.animSpeed * 10 + s.animCounter; }, 44},
	    {"shadow", SpriteSet::kShadow, {12}, [](const SpriteInfo &s) { return s.shadow; }, 12},
	    {"update type 2", SpriteSet::kUpdateType, {2},
	     [](const SpriteInfo &s) { return flagBit(s, Scumm::kSFSmartUpdate) * 10 + flagBit(s, Scumm::kSFEraseAlone); }, 1},
	    {"general property 0x7B", SpriteSet::kGeneralProperty, {0x7B, 6}, [](const SpriteInfo &s) { return s.extraFlags; }, 6},
	    {"spot image", SpriteSet::kSpotImage, {13}, [](const SpriteInfo &s) { return s.spotImage; }, 13},
	    {"user value", SpriteSet::kUserValue, {1, 77}, [](const SpriteInfo &s) { return s.userValue; }, 77},
	    {"reset", SpriteSet::kResetSprite, {}, [](const SpriteInfo &s) { return s.image + s.x + s.dx + s.priority; }, 0},
	};
	return cases;
}

// Sprites 1 to 8 at (10, 20) with image 2, moving (6, 9), priority 1.
void dressRow(Sprite &sp) {
	// All eight sprites get the same values, so a copy of one can be compared with any other that
	// should not have changed.
	for (int i = 1; i <= 8; i++) {
		sp.setSpriteImage(i, 2);
		sp.setSpritePosition(i, 10, 20);
		sp.setSpriteDist(i, 6, 9);
		sp.setSpritePriority(i, 1);
		sp.setSpriteField390(i, 5);
	}
}

TEST_P(BothTables, SpriteWritesChangeEverySpriteOfTheRangeAndNoOther) {
	for (const WriteCase &c : writeCases()) {
		SCOPED_TRACE(c.what);
		// Each case starts from fresh tables, so a value written by an earlier row cannot pass for
		// the result of this one.
		sp().resetTables(false);
		dressRow(sp());
		// Sprite 2 lies just below the range and 6 just above it. As both were set up alike, this
		// one copy serves for checking both.
		const SpriteInfo outside = spr(2);
		HESpriteScript s = range(3, 5);
		for (int v : c.operands)
			s.push(v);
		run(s.ins("setSpriteInfo", c.sub));
		EXPECT_EQ(_e->_scummStackPos, 0);
		for (int i = 3; i <= 5; i++)
			EXPECT_EQ(c.field(spr(i)), c.expected) << "sprite " << i;
		// Comparing the whole record catches a stray write to any field, not just to the one under
		// test.
		EXPECT_EQ(memcmp(&spr(2), &outside, sizeof(SpriteInfo)), 0);
		EXPECT_EQ(memcmp(&spr(6), &outside, sizeof(SpriteInfo)), 0);
	}
}

TEST_F(SpriteOps, TheSpriteWritesOnlyHE100Has) {
	ASSERT_NE(start({"basketball", 100}), nullptr);
	dressRow(sp());
	run(script().push(2).push(3).ins("setSpriteInfo", SpriteSet::kRange).push(8).ins("setSpriteInfo", SpriteSet::kField390));
	EXPECT_EQ(spr(2).field390Value, 8);
	EXPECT_EQ(spr(3).field390Value, 8);
	// The 5 is what dressRow gave it; sprite 4 is outside the range 2 to 3.
	EXPECT_EQ(spr(4).field390Value, 5);
	// No range is selected here: the one from the run before is still in force, so sprites 2 and 3
	// are the ones cleared.
	run(script().ins("setSpriteInfo", SpriteSet::kClearField390));
	EXPECT_EQ(spr(2).field390Value, 0);
	EXPECT_EQ(spr(3).field390Value, 0);

	// A string of any length is taken off the string stack and dropped.
	const SpriteInfo before = spr(2);
	run(script().pushString(std::string(200, 'n')).ins("setSpriteInfo", SpriteSet::kString));
	EXPECT_EQ(_e->_scummStackPos, 0);
	// A length of 1 is the resting value of the string stack; it is the same in a run that pushes
	// no string at all.
	EXPECT_EQ(_e->_stringStackLength, 1);
	EXPECT_EQ(memcmp(&spr(2), &before, sizeof(SpriteInfo)), 0);
}

// The number of values goes by the game and not by the version alone: of the two HE 9.8 games here
// one takes a single sprite and the other a pair. A pair may come in either order, so both 7, 3
// and 3, 7 select sprites 3 to 7.
TEST_F(SpriteOps, RangeSelectionTakesOneOrTwoValuesByGame) {
	const struct {
		GameCase game;
		std::vector<int> pushed;
		int first, last;
	} cases[] = {
	    {{"baseball", 90}, {7}, 7, 7},
	    {{"lost", 98}, {7}, 7, 7},
	    {{"freddi4", 98}, {7, 3}, 3, 7}, // its game entry asks for the pair
	    {{"football", 99}, {7, 3}, 3, 7},
	    {{"football", 99}, {3, 7}, 3, 7},
	    {{"basketball", 100}, {7, 3}, 3, 7},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.game.gameid);
		ASSERT_NE(start(c.game), nullptr);
		HESpriteScript s = script();
		for (int v : c.pushed)
			s.push(v);
		// The written priority differs from the default 0, so the check below shows exactly which
		// sprites the selection reached.
		run(s.ins("setSpriteInfo", SpriteSet::kRange).push(-6).ins("setSpriteInfo", SpriteSet::kPriority));
		EXPECT_EQ(_e->_scummStackPos, 0);
		for (int i = 1; i < 10; i++)
			EXPECT_EQ(spr(i).priority, i >= c.first && i <= c.last ? -6 : 0) << "sprite " << i;
	}
}

TEST_P(BothTables, ARangeFromZeroStartsAtOneAndAnEmptyOneDoesNothing) {
	// Sprite 0 is no real sprite, so the range 0 to 2 writes to 1 and 2 only.
	run(range(0, 2).push(9).ins("setSpriteInfo", SpriteSet::kPriority));
	EXPECT_EQ(spr(1).priority, 9);
	EXPECT_EQ(spr(2).priority, 9);
	EXPECT_EQ(spr(3).priority, 0);

	// 0..0 reaches no sprite, yet the operands are taken.
	run(range(0, 0).push(4).push(4).ins("setSpriteInfo", SpriteSet::kPosition).push(3).ins("setSpriteInfo", SpriteSet::kPriority));
	EXPECT_EQ(_e->_scummStackPos, 0);
	// The 9 is from the first script. It would have become 3 if an empty range had still reached
	// sprite 1.
	EXPECT_EQ(spr(1).priority, 9);
	EXPECT_EQ(spr(1).x, 0);
}

TEST_P(BothTables, ClassListsApplyFromTheLastEntry) {
	// Working from the last entry to the first makes the place of a 0, which clears all classes,
	// decisive: {0x83, 0} clears and then sets class 3, leaving 0x04, while {0, 0x83} ends with
	// nothing. Without a 0 the entries add to what is there: 0x10 with 0x04 and 0x20 gives 0x34.
	const struct {
		int first;
		std::vector<int> list;
		int classes; // of sprites first..3 afterwards, from 0x10 (class 5)
	} cases[] = {
	    {2, {0x83, 0x86}, 0x34},  // classes 3 and 6 set
	    {2, {0x05}, 0},           // class 5 cleared
	    {2, {0x83, 0}, 0x04},     // cleared first, then class 3
	    {2, {0, 0x83}, 0},        // class 3, then all cleared
	    {2, {}, 0x10},            // an empty list changes nothing
	    {0, {0}, 0x10},           // nor does a range from 0
	    {2, {0xA1}, 0x10},        // class 33 is no class
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.first) + " / " + std::to_string(c.list.size()));
		// Sprites 1 to 4 are put back to class 5 alone before each case, since the tables are not
		// reset in between.
		for (int i = 1; i <= 4; i++) {
			sp().clearSpriteClasses(i);
			sp().setSpriteClass(i, 5, 1);
		}
		run(range(c.first, 3).pushList(c.list).ins("setSpriteInfo", SpriteSet::kClasses));
		EXPECT_EQ(_e->_scummStackPos, 0);
		// For the range from 0 the check starts at sprite 1. Unlike the other writes, which begin
		// at 1 in that case, the class list then changes no sprite at all.
		for (int i = c.first ? c.first : 1; i <= 3; i++)
			EXPECT_EQ(spr(i).classFlags, c.classes) << "sprite " << i;
		EXPECT_EQ(spr(4).classFlags, 0x10);
		// Sprite 1 is outside the range only when the range starts at 2.
		if (c.first) {
			EXPECT_EQ(spr(1).classFlags, 0x10);
		}
	}
}

TEST_P(BothTables, ResetTablesRunsOnceWhateverTheRange) {
	dressRow(sp());
	sp().setGroupPriority(3, 7);
	// Background and screen are filled with different colours, so a 1 read from the screen
	// afterwards can only have come from the background.
	memset(screen().backPixels, 1, (size_t)screen().pitch * screen().h);
	memset(screen().pixels, 2, (size_t)screen().pitch * screen().h);
	// The range 0 to 0 reaches no sprite, which shows that this sub-operation works on the whole
	// tables and does not depend on the selection.
	run(range(0, 0).ins("setSpriteInfo", SpriteSet::kResetTables));
	for (int i = 1; i <= 8; i++)
		EXPECT_EQ(spr(i).image, 0) << "sprite " << i;
	EXPECT_EQ(grp(3).priority, 0);
	// The neutral scale is 1 over 1, so a cleared group has a divisor of 1 and not 0.
	EXPECT_EQ(grp(3).scale_x_ratio_div, 1);
	EXPECT_EQ(pixel(300, 200), 1) << "the screen is copied from the background";
}

// ---- group reads ----

void dressGroup(Sprite &sp) {
	sp.setGroupPosition(6, 15, -5);
	sp.setGroupPriority(6, 8);
	sp.setGroupDstResNum(6, 3);
	// The four scale parts get different values, so a read with the wrong selector cannot give the
	// right number.
	sp.setGroupXMul(6, 2);
	sp.setGroupScale_x_ratio_div(6, 3);
	sp.setGroupYMul(6, 4);
	sp.setGroupScale_y_ratio_div(6, 5);
}

TEST_P(BothTables, GroupReadsPushTheGroupsValues) {
	// An unknown scale selector simply reads 0 here, whereas writing with one stops the program. A
	// group without sprites gives 0 in place of an array number.
	dressGroup(sp());
	const struct {
		const char *what;
		HESubOp sub;
		std::vector<int> after;
		int expected;
	} cases[] = {
	    {"x", GroupGet::kX, {}, 15},           {"y", GroupGet::kY, {}, -5},
	    {"x multiplier", GroupGet::kScale, {0}, 2}, {"x divisor", GroupGet::kScale, {1}, 3},
	    {"y multiplier", GroupGet::kScale, {2}, 4}, {"y divisor", GroupGet::kScale, {3}, 5},
	    {"scale 4", GroupGet::kScale, {4}, 0},  {"priority", GroupGet::kPriority, {}, 8},
	    {"image", GroupGet::kDstResNum, {}, 3}, {"two values", GroupGet::kTwoValues, {1}, 0},
	    {"no sprites", GroupGet::kSpriteArray, {}, 0},
	};
	for (const auto &c : cases)
		for (int g : {6, 0}) {
			// Group 0 means no group: it takes the same operands as a real one, and each read
			// answers 0.
			SCOPED_TRACE(std::string(c.what) + " of group " + std::to_string(g));
			HESpriteScript s = script();
			s.push(g);
			for (int v : c.after)
				s.push(v);
			EXPECT_EQ(result(s.ins("getSpriteGroupInfo", c.sub)), g ? c.expected : 0);
		}
}

TEST_P(BothTables, TheGroupsSpriteListIsANewArray) {
	sp().setSpriteGroup(3, 6);
	sp().setSpriteGroup(7, 6);
	sp().setSpriteGroup(8, 2);
	sp().setSpriteGroup(kSprites, 6); // the highest sprite is never listed
	const int array = result(script().push(6).ins("getSpriteGroupInfo", GroupGet::kSpriteArray));
	ASSERT_NE(array, 0);
	// readArray finds an array through a variable, so the number the opcode returned is stored in
	// variable 0 first.
	_e->writeVar(0, array);
	std::vector<int> got;
	for (int i = 0; i <= 2; i++)
		got.push_back(_e->readArray(0, 0, i));
	// Element 0 is the number of sprites, and the members follow from the highest number down.
	// Sprite 8 is in another group and is left out.
	EXPECT_EQ(got, (std::vector<int>{2, 7, 3}));
}

// ---- group writes ----

TEST_P(BothTables, GroupWritesChangeTheCurrentGroup) {
	// Several fields are packed into one number. A multiplier of 2 with the scaled mark gives 2 *
	// 10 + 1 = 21, and a move by (3, 4) from (10, 10) gives 1314. The bounds 1, 2, 30, 40 with the
	// flag set give 10000000 + 1000000 + 200000 + 3000 + 40 = 11203040. After a reset only the
	// multiplier 1 remains.
	const struct {
		const char *what;
		HESubOp sub;
		std::vector<int> operands;
		std::function<int(const SpriteGroup &)> field;
		int expected;
	} cases[] = {
	    {"x multiplier", GroupSet::kScale, {2, 0}, [](const SpriteGroup &g) { return g.scale_x_ratio_mul * 10 + g.isScaled; }, 21},
	    {"x divisor", GroupSet::kScale, {3, 1}, [](const SpriteGroup &g) { return g.scale_x_ratio_div; }, 3},
	    {"y multiplier", GroupSet::kScale, {4, 2}, [](const SpriteGroup &g) { return g.scale_y_ratio_mul; }, 4},
	    {"y divisor", GroupSet::kScale, {5, 3}, [](const SpriteGroup &g) { return g.scale_y_ratio_div; }, 5},
	    {"priority", GroupSet::kPriority, {8}, [](const SpriteGroup &g) { return g.priority; }, 8},
	    {"move", GroupSet::kMove, {3, 4}, [](const SpriteGroup &g) { return g.offsetX * 100 + g.offsetY; }, 1314},
	    {"image", GroupSet::kDstResNum, {3}, [](const SpriteGroup &g) { return g.dstResNum; }, 3},
	    {"position", GroupSet::kPosition, {15, 25}, [](const SpriteGroup &g) { return g.offsetX * 100 + g.offsetY; }, 1525},
	    {"bounds", GroupSet::kBounds, {1, 2, 30, 40},
	     [](const SpriteGroup &g) {
		     return g.flags * 10000000 + g.bbox.left * 1000000 + g.bbox.top * 100000 + g.bbox.right * 100 + g.bbox.bottom;
	     },
	     11203040},
	    {"no bounds", GroupSet::kClearBounds, {}, [](const SpriteGroup &g) { return g.flags; }, 0},
	    {"reset", GroupSet::kReset, {}, [](const SpriteGroup &g) { return g.offsetX + g.flags + g.scale_x_ratio_mul; }, 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		sp().resetTables(false);
		sp().setGroupPosition(6, 10, 10);
		// The group gets bounds beforehand so that clearing them and resetting the group have a
		// flag to remove.
		sp().setGroupBounds(6, 0, 0, 9, 9);
		HESpriteScript s = script();
		s.push(6).ins("setSpriteGroupInfo", GroupSet::kSelect);
		for (int v : c.operands)
			s.push(v);
		run(s.ins("setSpriteGroupInfo", c.sub));
		EXPECT_EQ(_e->_scummStackPos, 0);
		EXPECT_EQ(c.field(grp(6)), c.expected);
		// The neighbouring groups still have their defaults of 0, which shows that only the
		// selected group was written.
		EXPECT_EQ(grp(5).priority + grp(7).priority + grp(7).offsetX + grp(7).dstResNum, 0);
	}
}

TEST_P(BothTables, MemberOperationsReachTheGroupsSprites) {
	// The number m picks what is done to the group's members and is pushed after the operands. The
	// values follow from dressRow: a move by (2, 3) from (10, 20) gives 1223. Operation 3 changes
	// the members' own group, and 5 resets them, which also takes them out of the group.
	const struct {
		int m;
		std::vector<int> operands;
		std::function<int(const SpriteInfo &)> field;
		int expected;
	} cases[] = {
	    {1, {2, 3}, [](const SpriteInfo &s) { return s.x * 100 + s.y; }, 1223},
	    {2, {-7}, [](const SpriteInfo &s) { return s.priority; }, -7},
	    {3, {9}, [](const SpriteInfo &s) { return s.group; }, 9},
	    {4, {0}, [](const SpriteInfo &s) { return flagBit(s, Scumm::kSFSmartUpdate); }, 0},
	    {5, {}, [](const SpriteInfo &s) { return s.image + s.group; }, 0},
	    {6, {3}, [](const SpriteInfo &s) { return s.animSpeed; }, 3},
	    {7, {0}, [](const SpriteInfo &s) { return flagBit(s, Scumm::kSFAutoAnim); }, 0},
	    {8, {12}, [](const SpriteInfo &s) { return s.shadow; }, 12},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.m);
		sp().resetTables(false);
		dressRow(sp());
		sp().setSpriteGroup(2, 6);
		sp().setSpriteGroup(4, 6);
		// Sprite 3 lies between the two members by number but is not in the group, so it shows
		// that members are picked by group and not as a range.
		const SpriteInfo outside = spr(3);
		HESpriteScript s = script();
		s.push(6).ins("setSpriteGroupInfo", GroupSet::kSelect);
		for (int v : c.operands)
			s.push(v);
		run(s.push(c.m).ins("setSpriteGroupInfo", GroupSet::kMembers));
		EXPECT_EQ(_e->_scummStackPos, 0);
		EXPECT_EQ(c.field(spr(2)), c.expected);
		EXPECT_EQ(c.field(spr(4)), c.expected);
		EXPECT_EQ(memcmp(&spr(3), &outside, sizeof(SpriteInfo)), 0);
	}
}

TEST_P(BothTables, WithoutACurrentGroupWritesOnlyTakeTheirOperands) {
	dressRow(sp());
	sp().setSpriteGroup(2, 6);
	dressGroup(sp());
	// Both tables are copied byte by byte, record 0 included, so that a write to any sprite or
	// group would be seen.
	const std::string tablesBefore((const char *)&spr(0), sizeof(SpriteInfo) * (kSprites + 1));
	const std::string groupsBefore((const char *)&grp(0), sizeof(SpriteGroup) * (kGroups + 1));
	// The whole sequence is one script with a single stack check at the end, so each write must
	// take exactly its own operands or the ones after it go wrong.
	HESpriteScript s = script();
	s.push(0).ins("setSpriteGroupInfo", GroupSet::kSelect);
	s.push(1).push(2).push(1).ins("setSpriteGroupInfo", GroupSet::kMembers);
	s.push(5).ins("setSpriteGroupInfo", GroupSet::kMembers);
	s.push(4).push(9).ins("setSpriteGroupInfo", GroupSet::kScale); // no selector check without a group
	s.push(8).ins("setSpriteGroupInfo", GroupSet::kPriority);
	s.push(1).push(1).ins("setSpriteGroupInfo", GroupSet::kMove);
	s.push(1).push(1).ins("setSpriteGroupInfo", GroupSet::kPosition);
	s.push(2).ins("setSpriteGroupInfo", GroupSet::kDstResNum);
	s.push(1).push(2).push(3).push(4).ins("setSpriteGroupInfo", GroupSet::kBounds);
	s.ins("setSpriteGroupInfo", GroupSet::kClearBounds).ins("setSpriteGroupInfo", GroupSet::kReset);
	// These two sub-operations are in the HE 10.0 numbering only. The string must leave the string
	// stack even though there is no group to give it to.
	if (he100()) {
		s.pushString("a name").ins("setSpriteGroupInfo", GroupSet::kString);
		s.push(1).push(2).ins("setSpriteGroupInfo", GroupSet::kTwoValues);
	}
	run(s);
	EXPECT_EQ(_e->_scummStackPos, 0);
	EXPECT_EQ(_e->_stringStackLength, 1);
	EXPECT_EQ(std::string((const char *)&spr(0), tablesBefore.size()), tablesBefore);
	EXPECT_EQ(std::string((const char *)&grp(0), groupsBefore.size()), groupsBefore);
}

// ---- failures ----

TEST_P(BothTables, UnknownSubOperationsStopWithTheHandlersMessage) {
	struct Case {
		const char *handler;
		unsigned sub;
		const char *message;
	};
	// In HE 10.0 the message gives the sub-operation as it is. In HE 9.0 each handler has its own
	// offset: 40 is reported as 10, 6 or 3 depending on the handler, while 9 in getSpriteGroupInfo
	// is reported as 9.
	const std::vector<Case> cases = he100()
	    ? std::vector<Case>{{"getSpriteInfo", 1, "o100_getSpriteInfo: Unknown case 1"},
	                        {"setSpriteInfo", 1, "o100_setSpriteInfo: Unknown case 1"},
	                        {"getSpriteGroupInfo", 8, "o100_getSpriteGroupInfo: Unknown case 8"},
	                        {"setSpriteGroupInfo", 1, "o100_setSpriteGroupInfo: Unknown case 1"}}
	    : std::vector<Case>{{"getSpriteInfo", 40, "o90_getSpriteInfo: Unknown case 10"},
	                        {"setSpriteInfo", 40, "o90_setSpriteInfo: Unknown case 6"},
	                        {"getSpriteGroupInfo", 9, "o90_getSpriteGroupInfo: Unknown case 9"},
	                        {"setSpriteGroupInfo", 40, "o90_setSpriteGroupInfo: Unknown case 3"}};
	for (const Case &c : cases)
		EXPECT_DEATH(run(script().push(1).push(1).push(1).insRaw(c.handler, c.sub)), c.message) << c.handler;

	// A nested selector is reported with both numbers, that of the sub-operation and that of the
	// unknown value.
	const char *const members = he100() ? "o100_setSpriteGroupInfo subOp 38: Unknown case 9"
	                                    : "o90_setSpriteGroupInfo subOp 0: Unknown case 9";
	// Checked with no group selected too.
	EXPECT_DEATH(run(script().push(9).ins("setSpriteGroupInfo", GroupSet::kMembers)), members);
	const char *const scale = he100() ? "o100_setSpriteGroupInfo subOp 60: Unknown case 4"
	                                  : "o90_setSpriteGroupInfo subOp 5: Unknown case 4";
	// A group has to be selected first, because without one the scale write takes its operands and
	// does not look at the selector.
	EXPECT_DEATH(run(script().push(6).ins("setSpriteGroupInfo", GroupSet::kSelect).push(1).push(4).ins(
	                 "setSpriteGroupInfo", GroupSet::kScale)),
	             scale);
}

TEST_P(BothTables, NumbersOutsideTheTablesStopInTheSpriteManager) {
	EXPECT_DEATH(run(script().push(kSprites + 1).ins("getSpriteInfo", SpriteGet::kX)), "Invalid sprite 33");
	// Sprites 30 to 32 are valid, so the write gets as far as 33, and the message names that
	// number and not the end of the range.
	EXPECT_DEATH(run(range(30, 34).push(1).ins("setSpriteInfo", SpriteSet::kPriority)), "Invalid sprite 33");
	EXPECT_DEATH(run(script().push(kGroups + 1).ins("getSpriteGroupInfo", GroupGet::kPriority)),
	             "Invalid sprite group 65");
	EXPECT_DEATH(run(script().push(-1).ins("setSpriteGroupInfo", GroupSet::kSelect).push(0).ins(
	                 "setSpriteGroupInfo", GroupSet::kPriority)),
	             "Invalid sprite group -1");
	EXPECT_DEATH(run(range(1, 1).push(3).ins("setSpriteInfo", SpriteSet::kUpdateType)),
	             "setSpriteFlagUpdateType: Invalid value 3");
}

// ---- games ----

// A game's boot script: sprite 1 moves right across the room; sprites 2 and 3 animate in group 3,
// which is offset by 20 and clipped above y 130, so that sprite 3 is hidden; every frame the
// script looks for the sprite at (222, 102) and keeps it in variable 100.
std::string sceneScript(HESpriteScript s, bool pairRange) {
	// The helper hides the difference in operands between the versions. Games that select one
	// sprite at a time are only given ranges whose two ends are equal.
	auto range = [&](int first, int last) -> HESpriteScript & {
		if (pairRange)
			s.push(first).push(last);
		else
			s.push(first);
		return s.ins("setSpriteInfo", SpriteSet::kRange);
	};
	range(1, 1);
	s.push(1).ins("setSpriteInfo", SpriteSet::kImage);
	s.push(40).push(50).ins("setSpriteInfo", SpriteSet::kPosition);
	// The distance is added to the position every frame, so the sprite goes 4 to the right each
	// time.
	s.push(4).push(0).ins("setSpriteInfo", SpriteSet::kDist);
	if (pairRange) {
		range(2, 3);
	} else {
		// One sprite at a time.
		range(3, 3);
		s.push(2).ins("setSpriteInfo", SpriteSet::kImage);
		s.push(3).ins("setSpriteInfo", SpriteSet::kGroup);
		s.push(200).push(100).ins("setSpriteInfo", SpriteSet::kPosition);
		range(2, 2);
	}
	s.push(2).ins("setSpriteInfo", SpriteSet::kImage);
	s.push(3).ins("setSpriteInfo", SpriteSet::kGroup);
	s.push(200).push(100).ins("setSpriteInfo", SpriteSet::kPosition);
	range(3, 3);
	// This moves sprite 3 from y 100 to 140, below the group's clip edge at 130, while sprite 2
	// stays visible.
	s.push(0).push(40).ins("setSpriteInfo", SpriteSet::kMove);
	// The selected group stays in force for the position, bounds and priority set below.
	s.push(3).ins("setSpriteGroupInfo", GroupSet::kSelect);
	s.push(20).push(0).ins("setSpriteGroupInfo", GroupSet::kPosition);
	s.push(0).push(0).push(640).push(130).ins("setSpriteGroupInfo", GroupSet::kBounds);
	s.push(5).ins("setSpriteGroupInfo", GroupSet::kPriority);
	// The break comes before the search, so that sprites have been drawn at least once when the
	// script first looks for one.
	s.label("frame").ins("o6_breakHere");
	s.push(222).push(102).push(3);
	// The later versions also expect a type and a class list. Both are given so that they restrict
	// nothing.
	if (pairRange)
		s.push(0).pushList({});
	s.ins("getSpriteInfo", SpriteGet::kFind).setVar(100);
	s.jump("o6_jump", "frame");
	return s.code();
}

// Unlike BothTables, this class does not start a game in SetUp, since the boot script has to be
// written before the game is built.
class SpriteScenes : public SpriteOps, public ::testing::WithParamInterface<GameCase> {};

INSTANTIATE_TEST_SUITE_P(Games, SpriteScenes,
                         ::testing::Values(GameCase{"baseball", 90}, GameCase{"basketball", 100}),
                         [](const ::testing::TestParamInfo<GameCase> &i) { return std::string(i.param.gameid); });

TEST_P(SpriteScenes, AScriptsSpritesAreDrawnMovedAnimatedAndFound) {
	// script() chooses its table by _he, which start would set only later, so it is set by hand
	// here.
	_he = GetParam().he;
	const std::string boot = sceneScript(script(), GetParam().he > 90);
	ASSERT_NE(start(GetParam(), sceneImages(), {{1, boot}}), nullptr);
	_e->runBootscript();
	const int kFrames = 5;
	for (int f = 0; f < kFrames; f++)
		_e->scummLoop(1);
	const int background = 1;
	// This point is far from all the sprites, so it shows the plain room picture.
	ASSERT_EQ(pixel(600, 400), background);

	// Sprite 1: drawn where it was at the start of the last frame, then moved on.
	EXPECT_EQ(spr(1).x, 40 + 4 * kFrames);
	EXPECT_EQ(spr(1).drawX, 40 + 4 * (kFrames - 1));
	EXPECT_EQ(pixel(spr(1).drawX, 50), 9);
	// The image is 8 by 8, so this is its bottom right pixel.
	EXPECT_EQ(pixel(spr(1).drawX + 7, 57), 9);
	EXPECT_EQ(pixel(40, 50), background) << "its first place is erased";
	// Sprite 2: shifted by its group, one state further each frame.
	EXPECT_EQ(spr(2).drawX, 220);
	EXPECT_EQ(pixel(220, 100), 10 + spr(2).drawnState);
	EXPECT_EQ(pixel(219, 100), background);
	// The state also moves on after drawing, and state 3 is followed by state 0.
	EXPECT_EQ(spr(2).imageState, (spr(2).drawnState + 1) % 4);
	// Sprite 3 lies wholly below the group's clip rectangle.
	EXPECT_EQ(pixel(220, 140), background);
	// The hidden sprite has no drawn area, and 1234 is the left edge its bounds then hold.
	EXPECT_EQ(spr(3).bbox.left, 1234);
	// The point (222, 102) lies within sprite 2, which covers 220 to 225 and 100 to 105.
	EXPECT_EQ(_e->readVar(100), 2);

	// Saved and loaded into a fresh engine, the scene goes on from where it was.
	ASSERT_TRUE(_e->saveState(1, false));
	// This is a copy and not a reference, because the engine that owns the record is replaced by
	// the next start.
	const SpriteInfo moving = spr(1);
	ASSERT_NE(start(GetParam(), sceneImages(), {{1, boot}}), nullptr);
	// The boot script is not run in this engine, so both the sprites and the running script have
	// to come from the saved state.
	ASSERT_TRUE(_e->loadState(1, false));
	// Loading brings back the old value 2, so the variable is cleared after the load; a 2 at the
	// end then proves that the script searched again.
	_e->writeVar(100, 0);
	_e->scummLoop(1);
	EXPECT_EQ(spr(1).x, moving.x + 4);
	EXPECT_EQ(spr(1).drawX, moving.x);
	EXPECT_EQ(pixel(moving.x, 50), 9);
	// The sprite now starts 4 pixels further right, so its former left edge must have been erased,
	// which needs the place drawn before saving to be known after loading.
	EXPECT_EQ(pixel(moving.drawX, 50), background);
	EXPECT_EQ(pixel(220, 100), 10 + spr(2).drawnState);
	EXPECT_EQ(pixel(220, 140), background);
	EXPECT_EQ(grp(3).offsetX, 20);
	EXPECT_EQ(_e->readVar(100), 2) << "the script runs on";
}

} // namespace he_sprite_ops_test
} // namespace ScummTest
