// NES sprite costumes and C64 bitmap costumes: animations, drawing, mirroring, edges, and
// costumes that do not hold what they point at.
#include "scumm/actor.h"
#include "scumm/costume.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"

#include "old_fixture.h"
#include "support/scumm/index_old.h"

#include <array>
#include <cstring>
#include <functional>
#include <memory>

namespace ScummTest {
namespace costume_old_test {

using namespace ScummTestData;

const byte kFill = 0xEE;

class ScummOldCostumes : public ScummOldFixture {
protected:
	Scumm::ScummEngine *enter(const char *platform) {
		e = enterOld("maniac", platform, std::string(16, '\0'), 320, 128);
		Scumm::Actor::initActorClass(e);
		act.reset(new Scumm::Actor());
		act->_number = 2;
		act->_facing = 90; // right: old direction 1
		act->_width = 24;
		act->_moving = 0;
		act->_cost.reset();
		return e;
	}
	void put(int id, const std::string &data) { putResource(e, Scumm::rtCostume, id, data); }
	Scumm::VirtScreen &main() { return e->_virtScreens[Scumm::kMainVirtScreen]; }
	byte pixel(int x, int y) { return *main().getPixels(x, y); }
	void clear() {
		for (int y = 0; y < main().h; y++)
			memset(main().getPixels(0, y), kFill, main().w);
	}
	int countNotFill() {
		int n = 0;
		for (int y = 0; y < main().h; y++)
			for (int x = 0; x < main().w; x++)
				n += pixel(x, y) != kFill;
		return n;
	}
	void draw(Scumm::BaseCostumeRenderer &r, int costume, int x, int y) {
		r._actorID = 2;
		r._actorX = x;
		r._actorY = y;
		r.setCostume(costume, 0);
		r.drawCostume(main(), e->gdi._numStrips, act.get(), false);
	}
	Scumm::ScummEngine *e = nullptr;
	std::unique_ptr<Scumm::Actor> act;
};

// ---- NES ----

class ScummNesCostumes : public ScummOldCostumes {
protected:
	// Costume 1 (costume set 3): animation 1 (frame 0 facing right) shows entries 0 and 1 of
	// its table; set 3 starts at item 2; item 2 + e has two sprites at offset 3 x 4 x e.
	void SetUp() override {
		ScummOldCostumes::SetUp();
		enter("nes");
		// The animation table from byte 2: pairs (start, end) per animation, then entries.
		std::string table(2 * 24, '\0');
		table[2] = 48;
		table[3] = 2;
		table += std::string("\x00\x01", 2);
		put(1, le16(table.size() + 2) + table);
		desc = le16(0) + le16(0) + le16(0) + le16(2);
		lens = std::string("\x00\x00\x01\x01", 4);
		offs = le16(0) + le16(0) + le16(0) + le16(6);
		// Sprites: flip and y, tile, x << 2 | palette.
		sprites = {{0x04, 0x05, 0x11}, {0x82, 0x05, 0xF2}, {0x00, 0x06, 0x00}, {0x7C, 0x05, 0x03}};
		data.clear();
		for (const auto &s : sprites)
			data += std::string((const char *)s.data(), 3);
		// Tiles 5 and 6 of the costume pattern table.
		for (int i = 0; i < 16; i++) {
			e->_nesPatternTable[0][5 * 16 + i] = (byte)(i < 8 ? 0xF0 >> (i % 4) : 0x0F);
			e->_nesPatternTable[0][6 * 16 + i] = (byte)(i < 8 ? 0x81 : 0x18);
		}
		for (int i = 0; i < 16; i++)
			e->_nesPalette[1][i] = (byte)(0x20 + i);
		install();
	}
	void install() {
		e->_nesCostumeDescriptors = (const byte *)desc.data();
		e->_nesCostumeDescriptorsSize = (uint32)desc.size();
		e->_nesCostumeLengths = (const byte *)lens.data();
		e->_nesCostumeLengthsSize = (uint32)lens.size();
		e->_nesCostumeOffsets = (const byte *)offs.data();
		e->_nesCostumeOffsetsSize = (uint32)offs.size();
		e->_nesCostumeData = (const byte *)data.data();
		e->_nesCostumeDataSize = (uint32)data.size();
	}
	// The pixel a sprite puts at (col, row) of its square, or -1 for none.
	int spritePixel(const std::array<byte, 3> &s, int col, int row, bool mirrored, const byte *palette) {
		const byte *tile = e->_nesPatternTable[0] + s[1] * 16;
		const bool reverse = ((s[0] & 0x80) != 0) != mirrored;
		const int bit = reverse ? col : 7 - col;
		const int p0 = (tile[row] >> bit) & 1, p1 = (tile[row + 8] >> bit) & 1;
		if (!(p0 | p1))
			return -1;
		return palette[p0 | p1 << 1 | (s[2] & 3) << 2];
	}
public:
	std::string desc, lens, offs, data;
	std::vector<std::array<byte, 3>> sprites;
};

TEST_F(ScummNesCostumes, AnimationsCycleThroughTheirEntries) {
	Scumm::NESCostumeLoader loader(e);
	loader.loadCostume(1);
	EXPECT_EQ(loader._numAnim, 23);
	loader.costumeDecodeData(act.get(), 0, 0xFFFF);
	EXPECT_EQ(act->_cost.curpos[0], 0);
	EXPECT_EQ(act->_cost.end[0], 2);
	EXPECT_EQ(act->_cost.frame[0], 0);
	EXPECT_EQ(loader.increaseAnims(act.get()), 1);
	EXPECT_EQ(act->_cost.curpos[0], 1);
	EXPECT_EQ(loader.increaseAnims(act.get()), 1);
	EXPECT_EQ(act->_cost.curpos[0], 0);
	// Frame 6 facing right is animation 25: past the table, nothing changes.
	loader.costumeDecodeData(act.get(), 6, 0xFFFF);
	EXPECT_EQ(act->_cost.frame[0], 0);
}

TEST_F(ScummNesCostumes, SpritesDrawLastToFirstMirroredAndClipped) {
	Scumm::NESCostumeLoader loader(e);
	loader.loadCostume(1);
	struct Case {
		int curpos;
		int x, y;
	};
	// Entry 0: sprites 0 and 1 (set 3 starts at item 2: two sprites at offset 0); entry 1:
	// sprites 2 and 3 of item 3.
	for (const Case &c : {Case{0, 100, 50}, Case{1, 60, 30}}) {
		SCOPED_TRACE(c.curpos);
		clear();
		loader.costumeDecodeData(act.get(), 0, 0xFFFF);
		act->_cost.curpos[0] = (uint16)c.curpos;
		Scumm::NESCostumeRenderer r(e);
		draw(r, 1, c.x, c.y);
		const int first = c.curpos == 0 ? 0 : 2;
		const int w = main().w, h = main().h;
		std::vector<int> want((size_t)w * h, -1);
		// Drawn from the last to the first: the first sprite ends on top.
		for (int i = first + 1; i >= first; i--) {
			const auto &s = sprites[i];
			const int y = (int8)(s[0] << 1) >> 1;
			const int x = -((int8)s[2] >> 2); // facing right is mirrored
			for (int row = 0; row < 8; row++)
				for (int col = 0; col < 8; col++) {
					const int v = spritePixel(s, col, row, true, e->_nesPalette[1]);
					if (v >= 0)
						want[(size_t)(c.y + y + row) * w + c.x + x + col] = v;
				}
		}
		for (int y = 0; y < h; y++)
			for (int x = 0; x < w; x++)
				ASSERT_EQ(pixel(x, y), want[(size_t)y * w + x] < 0 ? kFill : want[(size_t)y * w + x]) << x << "," << y;
	}

	// A square whose right edge would reach the target's width is not drawn at all; one
	// pixel further left it is.
	const int width = main().pitch;
	for (int shift : {0, 1}) {
		SCOPED_TRACE(shift);
		clear();
		Scumm::NESCostumeRenderer r(e);
		loader.costumeDecodeData(act.get(), 0, 0xFFFF);
		// Sprite 0 lies 4 left of the actor when mirrored; sprite 1 4 right, always outside.
		draw(r, 1, width - 4 - shift, 50);
		int drawn = 0;
		for (int y = 50; y < 70; y++)
			for (int x = width - 16; x < width; x++)
				drawn += *main().getPixels(x, y) != kFill;
		EXPECT_EQ(drawn > 0, shift == 1);
	}
}

TEST_F(ScummNesCostumes, BrokenTablesDrawNothing) {
	struct Case {
		const char *what;
		std::function<void(ScummNesCostumes &)> damage;
		int costume;
	};
	const Case cases[] = {
	    {"costume past the set table", [](ScummNesCostumes &) {}, 30},
	    {"sprite list past the data", [](ScummNesCostumes &t) { t.data.resize(4); }, 1},
	    {"offsets past the data", [](ScummNesCostumes &t) { t.offs = le16(0) + le16(0) + le16(0xFFF0) + le16(0xFFF0); }, 1},
	    {"set past the descriptors", [](ScummNesCostumes &t) { t.desc.resize(6); }, 1},
	    {"no sprite tables", [](ScummNesCostumes &t) { t.lens.clear(); t.offs.clear(); }, 1},
	};
	const std::string d = desc, l = lens, o = offs, s = data;
	const std::string costume1((const char *)e->getResourceAddress(Scumm::rtCostume, 1), 52);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		desc = d, lens = l, offs = o, data = s;
		c.damage(*this);
		install();
		if (c.costume != 1)
			put(c.costume, costume1);
		clear();
		Scumm::NESCostumeRenderer r(e);
		Scumm::NESCostumeLoader loader(e);
		loader.loadCostume(c.costume);
		loader.costumeDecodeData(act.get(), 0, 0xFFFF);
		draw(r, c.costume, 100, 50);
		EXPECT_EQ(countNotFill(), 0);
	}
}

// ---- C64 ----

class ScummC64Costumes : public ScummOldCostumes {
protected:
	void SetUp() override {
		ScummOldCostumes::SetUp();
		enter("c64");
	}
	// The costume of the look-up chain: limb 0, frame 0 leads to the picture; the other limbs
	// to an empty one. Standing facing right shows frame 0, walking right frame 0 mirrored.
	static std::string costume(const std::string &pic) {
		std::string base(0x100, '\0');
		base[0x10 + 0] = 8;
		for (int l = 1; l < 8; l++)
			base[0x10 + l] = 9;
		base[0x10 + 8] = 12;
		base[0x10 + 9] = 13;
		base[0x10 + 12] = 40;
		base[0x10 + 13] = 41;
		base[40] = 50;
		base[41] = 60;
		base[52] = 0x60;
		base[53] = 0;
		base[62] = 0;
		base[63] = 0;
		base.replace(0x60, pic.size(), pic);
		base[0x80 + 40] = 0;          // standing, right, limb 0: frame 0
		base[0x80 + 8] = (char)0x80;  // walking, right, limb 0: frame 0 mirrored
		std::string head = std::string(4, '\0') + u8(3) + le16(0x10) + le16(0x80);
		return head + base;
	}
	// Width 2, height 3, x position 1, y position 5, then the rows.
	static std::string picture(int w = 2, int h = 3, int xpos = 1, int ypos = 5) {
		std::string p = u8(w) + u8(h) + u8(xpos) + u8(ypos) + std::string(2, '\0');
		for (int i = 0; i < w * h; i++)
			p += u8((i * 0x5B + 0x1B) & 0xFF);
		return p;
	}
};

TEST_F(ScummC64Costumes, StandingAndWalkingPicturesDrawInFourColours) {
	put(4, costume(picture()));
	Scumm::C64CostumeLoader loader(e);
	loader.loadCostume(4);
	EXPECT_EQ(loader._maxHeight, 6);
	EXPECT_EQ(loader._format, 0x57);
	EXPECT_EQ(loader.increaseAnims(act.get()), 0);
	const std::string pic = picture();
	const byte palette[4] = {0, 10, 2, 0}; // actor 2's colour is 2
	struct Case {
		int moving;
		bool mirrored;
	};
	for (const Case &c : {Case{0, false}, Case{1, true}}) {
		SCOPED_TRACE(c.moving);
		act->_moving = (byte)c.moving;
		clear();
		Scumm::C64CostumeRenderer r(e);
		draw(r, 4, 100, 60);
		// x = actor x - width / 2 + 4, plus the x position's columns.
		const int x = 100 - 12 + 4 + (c.mirrored ? 0 : 8), y = 60 - 5;
		std::vector<int> want((size_t)320 * 128, kFill);
		for (int row = 0; row < 3; row++)
			for (int j = 0; j < 2; j++) {
				const byte v = (byte)pic[6 + row * 2 + j];
				const int cx = c.mirrored ? x + 8 * (2 - j - 1) : x + 8 * j;
				for (int k = 0; k < 4; k++) {
					const int value = c.mirrored ? (v >> (2 * k)) & 3 : (v >> (6 - 2 * k)) & 3;
					if (value)
						want[(size_t)(y + row) * 320 + cx + 2 * k] = want[(size_t)(y + row) * 320 + cx + 2 * k + 1] =
						    palette[value];
				}
			}
		for (int yy = 0; yy < 128; yy++)
			for (int xx = 0; xx < 320; xx++)
				ASSERT_EQ(pixel(xx, yy), want[(size_t)yy * 320 + xx]) << xx << "," << yy;
		EXPECT_EQ(r._drawTop, y);
		EXPECT_EQ(r._drawBottom, y + 3);
	}
}

TEST_F(ScummC64Costumes, EmptyAndBrokenPicturesDrawNothing) {
	struct Case {
		const char *what;
		std::string data;
		int costume;
	};
	const std::string full = costume(picture());
	const Case cases[] = {
	    {"width 0", costume(picture(0, 3)), 4},
	    {"height 0", costume(picture(2, 0)), 4},
	    {"cut inside the picture", full.substr(0, 9 + 0x60 + 8), 4},
	    {"cut inside the look-ups", full.substr(0, 9 + 0x14), 4},
	    {"header only", full.substr(0, 5), 4},
	    {"costume past the colour table", full, 30},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		put(c.costume, c.data);
		clear();
		Scumm::C64CostumeRenderer r(e);
		draw(r, c.costume, 100, 60);
		if (c.costume == 30)
			EXPECT_GT(countNotFill(), 0); // the actor's own colour still draws it
		else
			EXPECT_EQ(countNotFill(), 0);
	}
}

} // End of namespace costume_old_test
} // End of namespace ScummTest
