// HE sprites: the tables and their checks, a scene drawn through the Wiz renderer into the
// screen (priorities, groups, clipping, animation, motion, hit tests), and the tables saved,
// loaded and refused when damaged.
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/serializer.h"
#include "scumm/sprite_he.h"
#include "scumm/wiz_he.h"
#include "support/memory_saves.h"
#include "support/scumm/wiz.h"

#include "scumm_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace ScummTest {
namespace he_sprite_test {

using namespace ScummTestData;
using Scumm::Sprite;
using Scumm::SpriteInfo;

// Sprite numbers run from 1 to kSprites inclusive; the tests below expect 0 and 33 to be fatal.
const int kSprites = 32;
const int kGroups = 64;
// SetUp puts this colour into the engine's variable and the test pictures name it too, so a fill
// given to solid() must be some other colour to be seen.
const int kTransparent = 5;

// An HE 9.0 engine over a game whose index uses the 7.1 layout the builder writes.
class SpriteEngine : public Scumm::ScummEngine_v90he {
public:
	using ScummEngine_v90he::ScummEngine_v90he;
	// The qualified call goes straight to the v6 reader, because the index block has the older
	// layout. The sprite count is then set by hand, during init, so that the tables come out with
	// kSprites entries.
	void readMAXS(int blockSize) override {
		ScummEngine_v6::readMAXS(blockSize);
		_numSprites = kSprites;
	}
};

class Sprites : public ScummFixture {
protected:
	// A plain view of the engine that _engine owns, kept for access to the derived type; sp in
	// turn points at that engine's own sprite object. Neither is deleted here.
	SpriteEngine *e = nullptr;
	Sprite *sp = nullptr;

	void SetUp() override {
		ScummFixture::SetUp();
		Game game = smallGame(6, 71);
		writeFiles(game.files("freddi3"));
		_detector->setTarget("freddi3");
		Common::ConfigManager::instance().set("gameid", "freddi3");
		set("path", _game->path() + "/");
		_detector->_game.gameid = "freddi3";
		Scumm::ScummGameEntry gs = *Scumm::findGameEntry("freddi3");
		gs.features |= Scumm::GF_HIGH_RES;
		const byte md5[16] = {0};
		// The fixture's earlier engine goes first. Relying on the later reset(e) alone would
		// destroy it only after the new one had been constructed, with two engines alive in
		// between.
		_engine.reset();
		e = new SpriteEngine(_detector.get(), _system, gs, md5, 0);
		_engine.reset(e);
		// A fatal failure here leaves SetUp and skips the test body, so no test runs with sp still
		// null.
		ASSERT_EQ(e->init(*_detector), 0);
		withoutConsole(e);
		e->_fullRedraw = false;
		// Forty slots, numbered 0 to 39. The tests fill them through image(), and the damaged save
		// uses 40 as the first number out of range.
		e->allocResTypeData(Scumm::rtImage, Scumm::makeTag('A', 'W', 'I', 'Z'), 40, "images",
		                    Scumm::kDynamicResTypeMode);
		// VAR_WIZ_TCOLOR holds the number of a variable, not a colour; the colour itself goes into
		// global 117 on the next line.
		e->VAR_WIZ_TCOLOR = 117;
		e->globalVar(117) = kTransparent;
		sp = e->_sprite;
		// Background 1, front 2: a restored pixel shows 1.
		Scumm::VirtScreen &vs = screen();
		memset(vs.backPixels, 1, (size_t)vs.pitch * vs.h);
		memset(vs.pixels, 2, (size_t)vs.pitch * vs.h);
	}

	Scumm::VirtScreen &screen() { return e->_virtScreens[Scumm::kMainVirtScreen]; }
	// Reads the front buffer, so a result of 2 means never touched, 1 means restored from the
	// background, and anything else is a sprite's colour.
	int pixel(int x, int y) { return *screen().getPixels(x, y); }

	void image(int n, const std::string &data) {
		byte *p = e->res.createResource(Scumm::rtImage, n, (uint32)data.size());
		memcpy(p, data.data(), data.size());
	}
	// An RLE state of w x h filled with colour, hotspot (sx, sy).
	static WizState solid(int w, int h, int colour, int sx = 0, int sy = 0) {
		WizState s;
		s.compression = 1;
		s.transparent = kTransparent;
		s.picture = wizPicture(w, h, [colour](int, int) { return colour; });
		if (sx || sy) {
			s.spot = true;
			s.spotX = sx;
			s.spotY = sy;
		}
		return s;
	}
	// One frame's sprite passes as the engine runs them, actors left out.
	void frame() {
		// The order matters: old pictures are erased before the list is sorted and the new ones
		// are drawn. The false/true pair is the pass before the actors, for negative priorities,
		// and the pass after them. Motion and animation come last, so a position or state read
		// after frame() is the one the next frame will draw.
		sp->resetBackground();
		sp->sortActiveSprites();
		sp->setRedrawFlags(false);
		sp->processImages(true);
		sp->setRedrawFlags(true);
		sp->processImages(false);
		sp->updateImages();
	}
	void placed(int s, int img, int x, int y) {
		sp->setSpriteImage(s, img);
		sp->setSpritePosition(s, x, y);
	}

	std::string save() {
		TestSupport::MemorySaves saves;
		TestSupport::MemorySaves::Out out(&saves, "s");
		// The direction is chosen by which stream is given: with only an output the shared routine
		// writes, and with only an input, as in load(), it reads.
		Scumm::Serializer s(nullptr, &out, Scumm::kSavegameVersion);
		sp->saveOrLoadSpriteData(&s);
		EXPECT_FALSE(s.failed());
		return out.bytes;
	}
	// Returns null when the load succeeded, otherwise the reason it was refused.
	const char *load(const std::string &bytes) {
		TestSupport::MemorySaves::In in(bytes);
		Scumm::Serializer s(&in, nullptr, Scumm::kSavegameVersion);
		sp->saveOrLoadSpriteData(&s);
		return s.failure();
	}
};

// As text, a failed comparison prints all four edges at once.
std::string rectText(const Common::Rect &r) {
	return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
	       std::to_string(r.bottom);
}

// ---- tables ----

TEST_F(Sprites, TablesAreSizedAndEveryGroupStartsAtOneToOne) {
	EXPECT_EQ(sp->_numSprites, kSprites);
	EXPECT_EQ(sp->_numGroups, kGroups);
	EXPECT_EQ(sp->_numImages, 64);
	for (int g = 1; g <= kGroups; g++) {
		EXPECT_EQ(sp->getGroupXDiv(g), 1) << g;
		EXPECT_EQ(sp->getGroupYDiv(g), 1) << g;
	}
	// The highest group: a scale set on it must not divide by zero.
	image(1, awizImage(solid(4, 4, 9)));
	placed(3, 1, 100, 50);
	sp->setSpriteGroup(3, kGroups);
	// The multiplier scales the position and not the size: x 100 becomes 200 while the picture
	// stays 4 wide, giving 200 to 204.
	sp->setGroupXMul(kGroups, 2);
	Common::Rect r;
	sp->getSpriteBounds(3, true, r);
	EXPECT_EQ(rectText(r), "200,50,204,54");
}

TEST_F(Sprites, OutOfRangeNumbersAndValuesAreFatal) {
	struct Case {
		const char *name;
		std::function<void(Sprite *)> call;
		// A pattern looked for in the error output, so part of the full message is enough.
		const char *message;
	} cases[] = {
	    {"sprite 0", [](Sprite *s) { s->getSpriteImage(0); }, "Invalid sprite 0"},
	    {"sprite past the table", [](Sprite *s) { s->setSpritePriority(kSprites + 1, 1); }, "Invalid sprite 33"},
	    {"group 0", [](Sprite *s) { s->getGroupPriority(0); }, "Invalid sprite group 0"},
	    {"sprite's group", [](Sprite *s) { s->setSpriteGroup(1, kGroups + 1); }, "Invalid sprite group 65"},
	    {"update type", [](Sprite *s) { s->setSpriteFlagUpdateType(1, 3); },
	     "setSpriteFlagUpdateType: Invalid value 3"},
	    {"property read", [](Sprite *s) { s->getSpriteGeneralProperty(1, 0x7C); },
	     "getSpriteGeneralProperty: Invalid type 124"},
	    {"property write", [](Sprite *s) { s->setSpriteGeneralProperty(1, 1, 0); },
	     "setSpriteGeneralProperty: Invalid value 1"},
	    {"x divisor", [](Sprite *s) { s->setGroupScale_x_ratio_div(1, 0); },
	     "setGroupScale_x_ratio_div: Divisor must not be 0"},
	    {"y divisor", [](Sprite *s) { s->setGroupScale_y_ratio_div(1, 0); },
	     "setGroupScale_y_ratio_div: Divisor must not be 0"},
	    {"class", [](Sprite *s) { const int c[] = {33}; s->getSpriteClass(1, 1, c); }, "class 33 out of range"},
	};
	// Each call dies in a child process, so the tables in this process stay as they were for the
	// next case.
	for (const Case &c : cases)
		EXPECT_DEATH(c.call(sp), c.message) << c.name;
}

TEST_F(Sprites, ImagesStatesAndFlags) {
	image(1, multImage({solid(4, 4, 9), solid(4, 4, 10), solid(4, 4, 11), solid(4, 4, 12)}));
	sp->setSpriteImage(2, 1);
	EXPECT_EQ(sp->getSpriteImageStateCount(2), 4);
	EXPECT_EQ(sp->getSpriteFlagActive(2), 1);
	EXPECT_EQ(sp->getSpriteFlagSmartUpdate(2), 1);
	EXPECT_EQ(sp->getSpriteFlagAutoAnim(2), 1);
	// States are clamped to the image's range: with four states 9 becomes 3, and -4 becomes 0.
	sp->setSpriteImageState(2, 9);
	EXPECT_EQ(sp->getSpriteImageState(2), 3);
	sp->setSpriteImageState(2, -4);
	EXPECT_EQ(sp->getSpriteImageState(2), 0);

	// Type 0 clears both flags, type 1 sets both and type 2 sets only the lone erase. Type 2 runs
	// last, which leaves kSFEraseAlone set for the check after the image is taken away.
	struct UpdateCase {
		int type;
		uint32 smart, alone;
	} updates[] = {{0, 0, 0}, {1, Scumm::kSFSmartUpdate, Scumm::kSFEraseAlone}, {2, 0, Scumm::kSFEraseAlone}};
	for (const UpdateCase &u : updates) {
		sp->setSpriteFlagUpdateType(2, u.type);
		EXPECT_EQ(sp->_spriteTable[2].flags & Scumm::kSFSmartUpdate, u.smart) << u.type;
		EXPECT_EQ(sp->_spriteTable[2].flags & Scumm::kSFEraseAlone, u.alone) << u.type;
	}

	sp->setSpriteAnimSpeed(2, 3);
	// Property 0x7E does not keep the 10 written to it; it reads back as 3, the speed set just
	// before.
	sp->setSpriteGeneralProperty(2, 0x7E, 10);
	EXPECT_EQ(sp->getSpriteGeneralProperty(2, 0x7E), 3);

	// Taking the image away keeps only the erase of what was drawn.
	sp->setSpriteImage(2, 0);
	EXPECT_EQ(sp->_spriteTable[2].flags, (uint32)(Scumm::kSFEraseAlone | Scumm::kSFNeedErase));
	EXPECT_EQ(sp->getSpriteImageStateCount(2), 0);
	// With erase type 0 there is no erase to wait for, so removing the image clears the whole flag
	// word.
	sp->setSpriteFlagEraseType(2, 0);
	sp->setSpriteImage(2, 0);
	EXPECT_EQ(sp->_spriteTable[2].flags, 0u);
}

TEST_F(Sprites, ClassesAndGroupMembers) {
	// Class n is bit n - 1 of the mask, so class 5 reads back as 1 << 4. Asking with no class
	// arguments returns the whole mask.
	sp->setSpriteClass(4, 5, 1);
	sp->setSpriteClass(4, 33, 1); // out of range: no change
	EXPECT_EQ(sp->getSpriteClass(4, 0, nullptr), 1 << 4);
	// A class number with 0x80 added asks that the sprite has the class, a plain number that it
	// lacks it. All entries in a list must hold: 0x85 with 6 passes because class 5 is set and
	// class 6 is not.
	const int has5[] = {0x85}, lacks5[] = {5}, has5lacks6[] = {0x85, 6};
	EXPECT_EQ(sp->getSpriteClass(4, 1, has5), 1);
	EXPECT_EQ(sp->getSpriteClass(4, 1, lacks5), 0);
	EXPECT_EQ(sp->getSpriteClass(4, 2, has5lacks6), 1);

	sp->setSpriteGroup(3, 2);
	sp->setSpriteGroup(7, 2);
	sp->setSpriteGroup(kSprites, 2); // the highest sprite is never a member
	EXPECT_EQ(sp->getGroupSpriteArray(5), 0);

	sp->moveGroupMembers(2, 4, -2);
	EXPECT_EQ(sp->_spriteTable[7].x, 4);
	EXPECT_EQ(sp->_spriteTable[7].y, -2);
	EXPECT_EQ(sp->_spriteTable[kSprites].x, 0);
	// Sprites 3 and 7 change group together, while the highest sprite keeps its number 2, since
	// the member walk passes it by.
	sp->setGroupMembersGroup(2, 6);
	EXPECT_EQ(sp->getSpriteGroup(3), 6);
	EXPECT_EQ(sp->getSpriteGroup(kSprites), 2);
}

// ---- the scene ----

TEST_F(Sprites, PrioritiesSplitAroundTheActors) {
	image(1, awizImage(solid(8, 8, 9)));
	image(2, awizImage(solid(8, 8, 10)));
	placed(1, 1, 10, 10);
	sp->setSpritePriority(1, 5);
	placed(2, 2, 12, 12);
	sp->setSpritePriority(2, -1);
	// The steps of frame() are written out so that the screen can be examined between the two
	// drawing passes. Point (13, 13) lies in both sprites, (11, 11) only in sprite 1.
	sp->resetBackground();
	sp->sortActiveSprites();
	ASSERT_EQ(sp->_numActiveSprites, 2);
	// The list is sorted by rising priority, so the first entry is the first drawn and the lowest
	// on screen.
	EXPECT_EQ(sp->_activeSprites[0]->id, 2);
	sp->setRedrawFlags(false);
	sp->processImages(true);
	EXPECT_EQ(pixel(13, 13), 10);
	EXPECT_EQ(pixel(11, 11), 2); // the other waits for the pass after the actors
	sp->setRedrawFlags(true);
	sp->processImages(false);
	EXPECT_EQ(pixel(11, 11), 9);
	EXPECT_EQ(pixel(13, 13), 9); // drawn over the lower one
}

TEST_F(Sprites, GroupsOffsetScaleAndClip) {
	image(1, awizImage(solid(10, 10, 9)));
	placed(1, 1, 100, 20);
	sp->setSpriteGroup(1, 3);
	sp->setGroupPosition(3, 10, 0);
	// The scale applies before the offset: 100 / 2 + 10 = 60. Adding the offset first would have
	// given 55.
	sp->setGroupScale_x_ratio_div(3, 2);
	frame();
	EXPECT_EQ(sp->_spriteTable[1].drawX, 60);
	EXPECT_EQ(pixel(60, 20), 9);
	EXPECT_EQ(pixel(59, 20), 2);

	// A clip rectangle ending where the member starts hides it.
	placed(2, 1, 100, 60);
	sp->setSpriteGroup(2, 4);
	// The right edge is exclusive: the sprite starts at x 100 and a limit of 100 leaves no column
	// of it.
	sp->setGroupBounds(4, 0, 0, 100, 100);
	frame();
	EXPECT_EQ(pixel(100, 60), 2);
	// An inverted box, left greater than right, marks a sprite with nothing drawn.
	EXPECT_EQ(rectText(sp->_spriteTable[2].bbox), "1234,1234,-1234,-1234");
	// Part inside: clipped to the rectangle.
	sp->setGroupBounds(4, 0, 0, 105, 100);
	frame();
	EXPECT_EQ(pixel(104, 60), 9);
	EXPECT_EQ(pixel(105, 60), 2);
	sp->clearGroupBounds(4);
	frame();
	EXPECT_EQ(pixel(109, 60), 9);
}

TEST_F(Sprites, EraseRestoresTheBackgroundAndMotionMoves) {
	image(1, awizImage(solid(6, 6, 9)));
	placed(1, 1, 30, 30);
	// Ten pixels a frame is more than the picture's width of 6, so the old and new places do not
	// overlap and each can be checked alone.
	sp->setSpriteDist(1, 10, 0);
	frame();
	EXPECT_EQ(pixel(30, 30), 9);
	EXPECT_EQ(sp->_spriteTable[1].x, 40);
	frame(); // erased where it was, drawn where it moved
	EXPECT_EQ(pixel(30, 30), 1);
	EXPECT_EQ(pixel(40, 30), 9);

	// Without an image it stays in the list until its last picture is erased.
	sp->setSpriteDist(1, 0, 0);
	// The sprite's x has already moved on to 50, so the erase has to go by where the picture was
	// last drawn, at 40.
	sp->setSpriteImage(1, 0);
	frame();
	EXPECT_EQ(pixel(40, 30), 1);
}

TEST_F(Sprites, AutomaticAnimationAdvancesEveryOtherFrame) {
	image(1, multImage({solid(4, 4, 9), solid(4, 4, 10), solid(4, 4, 11), solid(4, 4, 12)}));
	placed(1, 1, 0, 0);
	sp->setSpriteAnimSpeed(1, 2);
	std::vector<int> states;
	// Nine frames are enough to see the wrap from state 3 back to 0. At speed 2 the first step
	// shows after the second frame, then one follows every two frames.
	for (int i = 0; i < 9; i++) {
		frame();
		states.push_back(sp->getSpriteImageState(1));
	}
	EXPECT_EQ(states, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 0, 0}));
}

TEST_F(Sprites, FindSpriteTestsPixelsBoxesAndClasses) {
	// A ring: the middle is transparent.
	WizState ring;
	ring.compression = 1;
	ring.transparent = kTransparent;
	// Offsets 2 to 5 both ways are transparent, so with the sprite at (50, 50) the point (53, 53)
	// falls in the hole.
	ring.picture = wizPicture(8, 8, [](int x, int y) { return x >= 2 && x < 6 && y >= 2 && y < 6 ? kTransparent : 9; });
	image(1, awizImage(ring));
	placed(1, 1, 50, 50);
	placed(2, 1, 200, 50);
	sp->setSpriteClass(2, 5, 1);
	frame();

	struct Case {
		const char *name;
		// Type 0 tests the picture's pixels and type 1 its box. The box test counts the far edge
		// too: an 8 wide picture at 50 is still hit at 58.
		int x, y, type;
		std::vector<int> classes;
		int found;
	} cases[] = {
	    {"on a pixel", 50, 50, 0, {}, 1},
	    {"in the hole", 53, 53, 0, {}, 0},
	    {"box test ignores the hole", 53, 53, 1, {}, 1},
	    {"box edge included", 58, 58, 1, {}, 1},
	    {"outside", 70, 50, 1, {}, 0},
	    {"has class 5", 200, 50, 0, {0x85}, 2},
	    {"lacks class 5", 200, 50, 0, {5}, 0},
	    {"lacks class 5, the other", 50, 50, 0, {5}, 1},
	};
	for (const Case &c : cases)
		EXPECT_EQ(sp->findSprite(c.x, c.y, 0, c.type, (int)c.classes.size(), c.classes.data()), c.found) << c.name;
	// Topmost first.
	placed(3, 1, 52, 50);
	// Point (52, 50) is a solid pixel of both sprite 1 and sprite 3, so only the higher priority
	// decides.
	sp->setSpritePriority(3, 1);
	frame();
	EXPECT_EQ(sp->findSprite(52, 50, 0, 0, 0, nullptr), 3);
	// The third argument narrows the search: the same point that gives sprite 3 with 0 gives
	// nothing with 7.
	EXPECT_EQ(sp->findSprite(52, 50, 7, 0, 0, nullptr), 0);
}

// ---- saves ----

TEST_F(Sprites, TablesSurviveASaveAndTheDrawListIsRebuilt) {
	image(1, awizImage(solid(6, 6, 9)));
	placed(1, 1, 30, 30);
	placed(2, 1, 60, 30);
	sp->setSpritePriority(2, -3);
	sp->setSpriteGroup(2, 5);
	sp->setGroupPosition(5, 3, 4);
	sp->setGroupXMul(5, 3);
	sp->setSpriteUserValue(1, 0, 77);
	// Class 32 is the top bit of the mask, which makes the value negative as an int.
	sp->setSpriteClass(1, 32, 1);
	placed(kSprites, 1, 90, 90); // never saved
	frame();
	const std::string bytes = save();
	// Everything is stored as 4-byte values: two blocks of 32 sprite entries with 38 values each,
	// then 64 groups with 14, or 13312 bytes. Entry 0 takes a place in the sprite block, so the
	// highest sprite has none.
	EXPECT_EQ(bytes.size(), (size_t)(2 * kSprites * 38 + kGroups * 14) * 4);
	const std::vector<SpriteInfo> before(sp->_spriteTable, sp->_spriteTable + kSprites);

	// Clearing first means that whatever matches afterwards came from the save.
	sp->resetTables(false);
	ASSERT_EQ(load(bytes), nullptr);
	for (int i = 1; i < kSprites; i++)
		EXPECT_EQ(memcmp(&before[i], &sp->_spriteTable[i], sizeof(SpriteInfo)), 0) << i;
	EXPECT_EQ(sp->getGroupXMul(5), 3);
	EXPECT_EQ(sp->getSpriteClass(1, 0, nullptr), (int)0x80000000);
	EXPECT_EQ(sp->getSpriteImage(kSprites), 0);
	// Sprite 2 comes first again because of its priority of -3, and the highest sprite is gone
	// from the list.
	ASSERT_EQ(sp->_numActiveSprites, 2);
	EXPECT_EQ(sp->_activeSprites[0]->id, 2);
	// The next frame runs on the loaded list.
	sp->moveSprite(1, 1, 0);
	// The loaded entry must still know where it was drawn: the move is one pixel, so column 30 has
	// to be restored and column 31 drawn.
	frame();
	EXPECT_EQ(pixel(30, 30), 1);
	EXPECT_EQ(pixel(31, 30), 9);
}

TEST_F(Sprites, DamagedSavesAreRefused) {
	image(1, awizImage(solid(6, 6, 9)));
	placed(1, 1, 30, 30);
	const std::string good = save();
	// Replaces one 4-byte value, low byte first, in a copy of the good save; the first argument
	// counts values, not bytes.
	auto patched = [&](size_t value, uint32 v) {
		std::string b = good;
		for (int k = 0; k < 4; k++)
			b[value * 4 + k] = (char)(v >> (8 * k));
		return b;
	};
	// The sprite table is the second block of 32 entries, so sprite 1 starts at value 32 * 38 + 38
	// = 1254, and the groups follow at 2432. In a sprite entry, values 3, 4 and 5 are image, state
	// and group. The image has a single state, so state 1 is already past its count.
	const size_t sprite1 = (size_t)kSprites * 38 + 38, groups = (size_t)kSprites * 38 * 2;
	struct Case {
		const char *name;
		std::string bytes;
	} cases[] = {
	    {"truncated", good.substr(0, good.size() - 3)},
	    {"group out of range", patched(sprite1 + 5, kGroups + 1)},
	    {"image out of range", patched(sprite1 + 3, 40)},
	    {"state past the count", patched(sprite1 + 4, 1)},
	    {"zero divisor", patched(groups + 14 * 3 + 11, 0)},
	};
	for (const Case &c : cases) {
		// Each case starts from empty tables, so nothing from the case before can affect the
		// result.
		sp->resetTables(false);
		EXPECT_NE(load(c.bytes), nullptr) << c.name;
		// Nothing of a refused state is left to draw.
		EXPECT_EQ(sp->_numActiveSprites, 0) << c.name;
		// Group 3 is back at one to one, even in the case whose save carries a zero divisor for
		// it.
		EXPECT_EQ(sp->getGroupXDiv(3), 1) << c.name;
	}
}

} // namespace he_sprite_test
} // End of namespace ScummTest
