// SCUMM classic costumes: every header style and format loaded and drawn, animations decoded
// and advanced, mirroring, clipping, scaling, masks, shadows, palettes, and damaged costumes.
#include "scumm/actor.h"
#include "scumm/costume.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "support/scumm/costume.h"
#include "support/scumm/image.h"

#include "scumm_fixture.h"

#include <cstring>

namespace ScummTest {
namespace costume_test {

using namespace ScummTestData;

const byte kFill = 0xEE;

// A picture of colours 1..colours-1 with transparent holes and runs longer than one byte.
CostumePicture picture(int w, int h, int colours, int seed) {
	CostumePicture p;
	p.width = w;
	p.height = h;
	p.pixels.resize((size_t)w * h);
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++) {
			int v = ((x * 7 + y * 3 + seed) / 5) % colours;
			if (y > h / 2 && x < w / 3)
				v = 2; // a long run
			p.pixels[(size_t)y * w + x] = (uint8_t)v;
		}
	return p;
}

// One limb with one picture, shown by animation 1 (frame 0 facing right) and 0 (facing left).
CostumeSpec oneLimb(int format, const CostumePicture &pic, int version = 5) {
	CostumeSpec spec;
	spec.version = version;
	spec.format = format;
	const int colours = format == 0x57 ? 0 : (format == 0x59 || format == 0x61) ? 32 : 16;
	for (int i = 0; i < colours; i++)
		spec.palette.push_back((uint8_t)(100 + i));
	spec.commands = {0};
	spec.limbs = {{pic}};
	spec.anims[0] = {{0, 0, 0, false}};
	spec.anims[1] = {{0, 0, 0, false}};
	return spec;
}

class ScummCostume : public ScummFixture {
protected:
	void SetUp() override {
		ScummFixture::SetUp();
		Game game(5);
		// A room with one z-plane, clear everywhere.
		Picture flat(320, 144);
		std::vector<std::string> plane(40, encodeMask(std::vector<uint8_t>(144, 0)));
		game.addRoom(1, 1, roomHeader(5, 320, 144) + roomImageV5(imageBlock(kBigImage, encodePicture(flat, 1), {plane}), 2));
		game.count[kCostumeResource] = 20;
		e = startBuilt(game, "monkey2");
		withoutConsole(e);
		e->startScene(1);
		lights(11);
		a = &e->_actors[1];
		for (int i = 0; i < 256; i++)
			a->_palette[i] = 255;
		a->_costume = 3;
		a->_facing = 90;
		a->_cost.reset();
	}
	void lights(int value) {
		if (e->VAR_CURRENT_LIGHTS != 0xFF)
			*e->varAddress(e->VAR_CURRENT_LIGHTS, "VAR_CURRENT_LIGHTS", __FILE__, __LINE__) = value;
	}
	void put(int id, const std::string &data) {
		e->res.nukeResource(Scumm::rtCostume, id);
		byte *p = e->res.createResource(Scumm::rtCostume, id, (uint32)data.size());
		memcpy(p, data.data(), data.size());
	}
	Scumm::VirtScreen &main() { return e->_virtScreens[Scumm::kMainVirtScreen]; }
	byte pixel(int x, int y) { return *main().getPixels(x, y); }
	void clear() {
		Scumm::VirtScreen &vs = main();
		for (int y = 0; y < vs.h; y++)
			memset(vs.getPixels(0, y), kFill, vs.w);
	}
	// The actor's frame decoded and drawn at (x, y) by a renderer of the engine.
	byte draw(int x, int y, int frame = 0, byte scale = 255, int zbuf = 0) {
		e->_costumeLoader->costumeDecodeData(a, frame, 0xFFFFFFFF);
		return drawOnly(x, y, scale, zbuf);
	}
	byte drawOnly(int x, int y, byte scale = 255, int zbuf = 0) {
		r.reset(new Scumm::ClassicCostumeRenderer(e));
		r->_actorID = 1;
		r->_actorX = x;
		r->_actorY = y;
		r->_scaleX = r->_scaleY = scale;
		r->_zbuf = (byte)zbuf;
		r->_shadowTable = shadow;
		r->_shadowMode = shadowMode;
		r->_drawTop = 0x7FFFFFFF;
		r->_drawBottom = 0;
		r->setCostume(a->_costume, 0);
		r->setPalette(a->_palette);
		r->setFacing(a);
		return r->drawCostume(main(), e->gdi._numStrips, a, false);
	}
	// The screen expected after pic's pixels are put at (x0, y0): mirrored left to right from
	// x0, else right to left from x0 (8-pixel columns in order within a column for 0x57).
	std::vector<byte> expected(const CostumePicture &pic, int x0, int y0, bool mirrored, bool v1,
	                           byte (*colour)(int, void *), void *data) {
		Scumm::VirtScreen &vs = main();
		std::vector<byte> out((size_t)vs.w * vs.h, kFill);
		for (int py = 0; py < pic.height; py++)
			for (int px = 0; px < pic.width; px++) {
				const int c = pic.pixels[(size_t)py * pic.width + (v1 ? px & ~1 : px)];
				if (!c)
					continue;
				int x;
				if (mirrored)
					x = x0 + px;
				else if (v1)
					x = x0 - 8 * (px / 8) + (7 - px % 8);
				else
					x = x0 - px;
				const int y = y0 + py;
				if (x >= 0 && x < vs.w && y >= 0 && y < vs.h)
					out[(size_t)y * vs.w + x] = colour(c, data);
			}
		return out;
	}
	std::vector<byte> screen() {
		Scumm::VirtScreen &vs = main();
		std::vector<byte> out((size_t)vs.w * vs.h);
		for (int y = 0; y < vs.h; y++)
			memcpy(&out[(size_t)y * vs.w], vs.getPixels(0, y), vs.w);
		return out;
	}
	static byte costumeColour(int c, void *) { return (byte)(100 + c); }

	Scumm::ScummEngine *e = nullptr;
	Scumm::Actor *a = nullptr;
	std::unique_ptr<Scumm::ClassicCostumeRenderer> r;
	const byte *shadow = nullptr;
	byte shadowMode = 0;
};

TEST_F(ScummCostume, EveryHeaderAndFormatDrawsItsPicture) {
	struct Case {
		const char *what;
		CostumeHeader header;
		int version;
		uint32 features;
		int format;
	};
	const Case cases[] = {
		{"version 5, 16 colours", kCostumeBig, 5, 0, 0x58},
		{"version 5, 32 colours", kCostumeBig, 5, 0, 0x59},
		{"version 5, 0x60", kCostumeBig, 5, 0, 0x60},
		{"version 5, 0x61", kCostumeBig, 5, 0, 0x61},
		{"version 6", kCostumeBigV6, 6, 0, 0x59},
		{"version 4", kCostumeSmall, 4, Scumm::GF_SMALL_BLOCK_HEADER, 0x58},
		{"version 3, old bundle", kCostumeOldBundle, 3, Scumm::GF_SMALL_BLOCK_HEADER | Scumm::GF_OLD_BUNDLE, 0x58},
		{"version 1", kCostumeOldBundle, 1, Scumm::GF_SMALL_BLOCK_HEADER | Scumm::GF_OLD_BUNDLE, 0x57},
	};
	for (const Case &c : cases) {
		for (int facing : {90, 270}) {
			SCOPED_TRACE(testing::Message() << c.what << ", facing " << facing);
			e->_version = (uint8)c.version;
			e->_gameFeatures = c.features;
			const bool v1 = c.format == 0x57;
			const bool oldBundle = (c.features & Scumm::GF_OLD_BUNDLE) != 0;
			const int colours = v1 ? 4 : (c.format == 0x59 || c.format == 0x61) ? 32 : 16;
			CostumePicture pic = picture(v1 ? 16 : 13, 9, colours, c.format);
			pic.relX = v1 ? 8 : 5;
			pic.relY = -4;
			CostumeSpec spec = oneLimb(c.format, pic, c.version);
			if (oldBundle && !v1) {
				spec.palette = {9};
				for (int i = 0; i < 16; i++)
					a->_palette[i] = (byte)(100 + i);
			}
			put(3, costumeBlock(c.header, spec));
			a->_facing = (uint16)facing;
			clear();
			EXPECT_EQ(draw(150, 110), 2);

			auto &ld = static_cast<Scumm::ClassicCostumeLoader &>(*e->_costumeLoader);
			EXPECT_EQ(ld._format, c.format);
			EXPECT_EQ(ld._numColors, v1 ? 0 : colours);
			EXPECT_EQ(a->_cost.curpos[0], 0);

			const bool mirrored = facing != 270;
			const int xmove = oldBundle && !v1 ? -72 : 0, ymove = oldBundle && !v1 ? -100 : 0;
			const int xmoveCur = xmove + pic.relX;
			const int ymoveCur = v1 ? ymove - pic.relY : ymove + pic.relY;
			const int x0 = mirrored ? 150 + xmoveCur : 150 - xmoveCur;
			struct Colours {
				bool v1, oldBundle;
				const byte *palette;
			} data = {v1, oldBundle && !v1, r->_palette};
			auto colour = [](int col, void *d) -> byte {
				const Colours &cs = *(const Colours *)d;
				if (cs.v1)
					return col == 1 ? 8 : col == 2 ? 101 : 0;
				if (cs.oldBundle && col == 9)
					return 100; // the costume's palette byte names the colour that takes colour 0's
				return (byte)(100 + col);
			};
			EXPECT_EQ(screen(), expected(pic, x0, 110 + ymoveCur, mirrored, v1, colour, &data));
		}
	}
}

TEST_F(ScummCostume, AmigaPicturesAreReadRowByRow) {
	e->_gamePlatform = Common::kPlatformAmiga;
	const CostumePicture pic = picture(14, 10, 16, 6);
	CostumePicture rows = pic;
	// The row stream is the column stream of the turned picture.
	std::vector<uint8_t> turned((size_t)pic.width * pic.height);
	for (int y = 0; y < pic.height; y++)
		for (int x = 0; x < pic.width; x++)
			turned[(size_t)x * pic.height + y] = pic.pixels[(size_t)y * pic.width + x];
	rows.raw = encodeCostumeRle(turned, pic.height, pic.width, 4);
	put(3, costumeBlock(kCostumeBig, oneLimb(0x58, rows)));
	for (int facing : {90, 270}) {
		for (int x : {100, 5, 315}) {
			SCOPED_TRACE(testing::Message() << "facing " << facing << " at " << x);
			a->_facing = (uint16)facing;
			clear();
			draw(x, 30);
			EXPECT_EQ(screen(), expected(pic, x, 30, facing == 90, false, costumeColour, nullptr));
		}
	}
}

TEST_F(ScummCostume, InvalidFormatIsFatal) {
	CostumeSpec spec = oneLimb(0x58, picture(8, 8, 16, 1));
	spec.format = 0x42;
	put(7, costumeBlock(kCostumeBig, spec));
	EXPECT_DEATH(e->_costumeLoader->loadCostume(7), "Costume 7 with format 0x42 is invalid");
}

TEST_F(ScummCostume, ACostumeWhoseBlockChangedIsReadAgain) {
	Scumm::ClassicCostumeLoader &loader = static_cast<Scumm::ClassicCostumeLoader &>(*e->_costumeLoader);
	const CostumeSpec plain = oneLimb(0x58, picture(8, 8, 16, 1));
	CostumeSpec mirrored = plain;
	mirrored.mirror = true;
	const std::string first = costumeBlock(kCostumeBig, plain), second = costumeBlock(kCostumeBig, mirrored);
	ASSERT_EQ(first.size(), second.size());

	put(3, first);
	loader.loadCostume(3);
	EXPECT_FALSE(loader._mirror);
	// Put again under its number, in a new block.
	put(3, second);
	loader.loadCostume(3);
	EXPECT_TRUE(loader._mirror);
	// Asked again, as each draw does.
	loader.loadCostume(3);
	EXPECT_TRUE(loader._mirror);
	// Another costume and back.
	put(4, first);
	loader.loadCostume(4);
	EXPECT_FALSE(loader._mirror);
	loader.loadCostume(3);
	EXPECT_TRUE(loader._mirror);
	// A block freed and another made where it lay: the same address, other bytes.
	memcpy(e->getResourceAddress(Scumm::rtCostume, 3), first.data(), first.size());
	put(5, first);
	loader.loadCostume(3);
	EXPECT_FALSE(loader._mirror);
	EXPECT_EQ(loader._start, e->getResourceAddress(Scumm::rtCostume, 3));
}

TEST_F(ScummCostume, AnimationsDecodeAndAdvance) {
	// Commands: picture 0, 1, 2 (a loop of three), a count, picture 3, stop, restart.
	CostumeSpec spec = oneLimb(0x58, picture(8, 8, 16, 1));
	spec.commands = {0, 1, 2, 0x7C, 3, 0x79, 0x7A, 0x7C, 0x7C, 4};
	spec.limbs.resize(3, spec.limbs[0]);
	spec.anims[1] = {{0, 0, 2, false}, {1, 0, 2, true}, {2, -1, 0, false}};
	spec.anims[5] = {{0, 5, 0, false}};   // frame 1: stop limb 0
	spec.anims[9] = {{0, 6, 0, false}};   // frame 2: restart it
	spec.anims[13] = {{0, 2, 2, false}};  // frame 3: picture 2, a count, picture 3
	spec.anims[17] = {{0, 7, 1, false}};  // frame 4: nothing but counts
	put(3, costumeBlock(kCostumeBig, spec));
	Scumm::BaseCostumeLoader &ld = *e->_costumeLoader;
	Scumm::CostumeData &cost = a->_cost;

	cost.curpos[2] = 9;
	ld.costumeDecodeData(a, 0, 0xFFFFFFFF);
	EXPECT_EQ(cost.curpos[0], 0);
	EXPECT_EQ(cost.end[0], 2);
	EXPECT_EQ(cost.curpos[1], 0x8000);
	EXPECT_EQ(cost.curpos[2], 0xFFFF); // cleared by its 0xFFFF entry
	EXPECT_EQ(cost.frame[2], 0);

	// Limb 0 loops 0 1 2 0; limb 1 plays once and stays on 2.
	const uint16 loop[] = {1, 2, 0, 1};
	const uint16 once[] = {0x8001, 0x8002, 0x8002, 0x8002};
	const byte changed[] = {2, 2, 1, 1};
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(ld.increaseAnims(a), changed[i]) << i;
		EXPECT_EQ(cost.curpos[0], loop[i]) << i;
		EXPECT_EQ(cost.curpos[1], once[i]) << i;
	}

	// Only limb 0 is selected: limb 1 keeps its state.
	ld.costumeDecodeData(a, 1, 0x8000);
	EXPECT_EQ(cost.stopped, 1);
	EXPECT_EQ(cost.curpos[1], 0x8002);
	ld.costumeDecodeData(a, 2, 0x8000);
	EXPECT_EQ(cost.stopped, 0);

	// A count command is stepped over and counted.
	ld.costumeDecodeData(a, 3, 0x8000);
	cost.animCounter = 0;
	EXPECT_EQ(ld.increaseAnims(a), 1); // limb 0 moves to the count, then on to picture 3
	EXPECT_EQ(cost.curpos[0], 4);
	EXPECT_EQ(cost.animCounter, 1);

	// A range of counts alone ends after one pass instead of looping for ever.
	ld.costumeDecodeData(a, 4, 0x8000);
	cost.animCounter = 0;
	ld.increaseAnims(a);
	EXPECT_LE(cost.animCounter, 4);
	EXPECT_GE(cost.curpos[0], 7);
	EXPECT_LE(cost.curpos[0], 8);

	// Animations past the costume's count decode nothing.
	cost.reset();
	ld.costumeDecodeData(a, 40, 0xFFFFFFFF);
	EXPECT_EQ(cost.curpos[0], 0xFFFF);
}

TEST_F(ScummCostume, OldVersionsCountSoundsAndUseByteIndexes) {
	CostumeSpec spec = oneLimb(0x58, picture(8, 8, 16, 1), 3);
	spec.commands = {0x80, 0x81, 0x78, 0x02};
	spec.anims[1] = {{0, 0, 3, false}};
	e->_version = 3;
	e->_gameFeatures = Scumm::GF_SMALL_BLOCK_HEADER | Scumm::GF_OLD_BUNDLE;
	put(3, costumeBlock(kCostumeOldBundle, spec));
	e->_costumeLoader->costumeDecodeData(a, 0, 0xFFFFFFFF);
	EXPECT_EQ(a->_cost.curpos[0], 0);
	a->_cost.soundCounter = 0;
	e->_costumeLoader->increaseAnims(a); // leaves a sound picture
	EXPECT_EQ(a->_cost.soundCounter, 1);
	e->_costumeLoader->increaseAnims(a); // leaves another, then 0x78 counts one more
	EXPECT_EQ(a->_cost.soundCounter, 3);
	EXPECT_EQ(a->_cost.curpos[0], 3);
}

TEST_F(ScummCostume, ClippedAtTheEdges) {
	const CostumePicture pic = picture(20, 10, 16, 3);
	put(3, costumeBlock(kCostumeBig, oneLimb(0x58, pic)));
	// A picture facing left whose columns are skipped at the right edge starts on the last
	// column of the screen, one further left than where it would lie uncut.
	struct Case {
		int x, y, facing;
		byte result;
		int shift;
	};
	const Case cases[] = {
		{100, 50, 90, 2, 0}, {-5, 50, 90, 1, 0},   {310, 50, 90, 1, 0},  {100, -4, 90, 2, 0},
		{5, 50, 270, 1, 0},  {330, 50, 270, 1, -1}, {-30, 50, 90, 0, 0}, {100, 200, 90, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " facing " << c.facing);
		a->_facing = (uint16)c.facing;
		clear();
		EXPECT_EQ(draw(c.x, c.y), c.result);
		EXPECT_EQ(screen(), expected(pic, c.x + c.shift, c.y, c.facing == 90, false, costumeColour, nullptr));
	}
	// The drawn extent.
	clear();
	draw(100, 40);
	EXPECT_EQ(r->_drawTop, 40);
	EXPECT_EQ(r->_drawBottom, 50);
}

TEST_F(ScummCostume, ScaledPicturesKeepTheTablesRowsAndColumns) {
	const CostumePicture pic = picture(40, 30, 16, 5);
	put(3, costumeBlock(kCostumeBig, oneLimb(0x58, pic)));
	for (byte scale : {255, 200, 128, 60}) {
		for (int facing : {90, 270}) {
			SCOPED_TRACE(testing::Message() << "scale " << (int)scale << " facing " << facing);
			a->_facing = (uint16)facing;
			clear();
			draw(120, 60, 0, scale);
			// The kept columns and rows, counted as the table keeps them from index 128.
			int cols = 0, rows = 0;
			for (int i = 0; i < 40; i++)
				if (Scumm::smallCostumeScaleTable[(byte)(facing == 90 ? 128 + i : 128 - i)] < scale)
					cols++;
			for (int i = 0; i < 30; i++)
				if (Scumm::smallCostumeScaleTable[(byte)(128 + i)] < scale)
					rows++;
			if (scale == 255)
				cols = 40, rows = 30;
			int minX = 999, maxX = -1, minY = 999, maxY = -1;
			for (int y = 0; y < main().h; y++)
				for (int x = 0; x < main().w; x++)
					if (pixel(x, y) != kFill) {
						minX = std::min(minX, x);
						maxX = std::max(maxX, x);
						minY = std::min(minY, y);
						maxY = std::max(maxY, y);
					}
			// A dropped column is drawn over by the next one, so one more may show.
			EXPECT_LE(maxX - minX + 1, cols + 1);
			EXPECT_GE(maxX - minX + 1, cols - 1);
			EXPECT_LE(maxY - minY + 1, rows);
			EXPECT_GE(maxY - minY + 1, rows - 2);
			EXPECT_GE(minY, 60);
		}
	}
	// Scale 255 on both axes is drawn 1:1.
	a->_facing = 90;
	clear();
	draw(120, 60, 0, 255);
	EXPECT_EQ(screen(), expected(pic, 120, 60, true, false, costumeColour, nullptr));
}

// Pictures of long transparent and coloured runs drawn at every scale pair, both facings,
// cut at each edge, under a patterned z-plane and through the shadow table: the screens are
// pinned by their digests, taken from the renderer that walked every pixel.
TEST_F(ScummCostume, ScaledCutMaskedAndShadedPicturesArePinned) {
	CostumePicture pic = picture(37, 70, 16, 9);
	for (int y = 0; y < pic.height; y++)
		for (int x = 0; x < pic.width; x++)
			if ((y / 9 + x / 6) % 3 == 0)
				pic.pixels[(size_t)y * pic.width + x] = 0; // runs of holes longer than a column
			else if (y % 7 == 3)
				pic.pixels[(size_t)y * pic.width + x] = 13; // the shadow colour
	pic.relX = 4;
	pic.relY = -30;
	put(3, costumeBlock(kCostumeBig, oneLimb(0x58, pic)));
	for (int i = 0; i < 16; i++)
		a->_palette[i] = (byte)(100 + i);
	a->_palette[13] = 13;
	byte table[256];
	for (int i = 0; i < 256; i++)
		table[i] = (byte)(i ^ 0x3C);
	// Z-plane 1: a checker of bytes over lines 40 to 99.
	ASSERT_GE(e->gdi._numZBuffer, 2);
	for (int y = 40; y < 100; y++)
		for (int strip = 0; strip < 40; strip++)
			*e->gdi.getMaskBuffer(strip, y, 1) = (byte)((y + strip) % 3 ? 0 : 0xA5 >> (y & 3));

	struct Case {
		const char *what;
		int x, y;
		byte scaleX, scaleY;
		int zbuf;
		byte shadowMode;
		uint32 digest[2]; // facing right, facing left
	};
	const Case cases[] = {
		{"whole", 150, 60, 255, 255, 0, 0, {0xF4BB98FE, 0x86A78E36}},
		{"scaled across", 150, 60, 200, 255, 0, 0, {0xA66E5A42, 0xD8302BE4}},
		{"scaled down", 150, 60, 255, 128, 0, 0, {0x3F18C8A4, 0xCD9BA44}},
		{"scaled both", 150, 60, 128, 60, 0, 0, {0x5DE1FD55, 0x2E9EDFAC}},
		{"small", 150, 60, 30, 90, 0, 0, {0x99FA96AC, 0xDA7A964C}},
		{"cut left", 10, 60, 255, 255, 0, 0, {0x5D6DE1F6, 0xF4BB7137}},
		{"cut left, scaled", 10, 60, 180, 180, 0, 0, {0x97902951, 0xAB44D216}},
		{"cut right", 305, 60, 255, 255, 0, 0, {0xCCF37B1D, 0x3E03E66C}},
		{"cut right, scaled", 305, 60, 180, 200, 0, 0, {0x5DD99DB3, 0x65C77517}},
		{"cut at the top", 150, 10, 255, 255, 0, 0, {0xE0E64F13, 0xF144E67B}},
		{"cut at the top, scaled", 150, 20, 160, 160, 0, 0, {0xEB236F9D, 0xAE30BD23}},
		{"cut at the bottom", 150, 130, 255, 255, 0, 0, {0x93F37816, 0xEEAFA19A}},
		{"cut at the bottom, scaled", 150, 125, 220, 140, 0, 0, {0xE7DC8C30, 0xF6AF9ECC}},
		{"masked", 150, 60, 255, 255, 1, 0, {0xE3082D0, 0xCC7B4EA2}},
		{"masked, scaled, cut", 8, 110, 170, 190, 1, 0, {0x4C71A374, 0xDFFA8CF3}},
		{"masked by a plane clear under it", 150, 139, 255, 255, 1, 0x01, {0xD8BCC56D, 0x2BB72B9}},
		{"shaded colour 13", 150, 60, 255, 255, 0, 0x01, {0xD4AEE3BA, 0x1F3292E2}},
		{"shaded all, masked, scaled", 150, 60, 150, 210, 1, 0x20, {0xA5E7D221, 0x56A2CBE1}},
	};
	for (const Case &c : cases) {
		for (int f = 0; f < 2; f++) {
			SCOPED_TRACE(testing::Message() << c.what << (f ? ", facing left" : ", facing right"));
			a->_facing = f ? 270 : 90;
			shadow = c.shadowMode ? table : nullptr;
			shadowMode = c.shadowMode & 0x20;
			clear();
			e->_costumeLoader->costumeDecodeData(a, 0, 0xFFFFFFFF);
			r.reset(new Scumm::ClassicCostumeRenderer(e));
			r->_actorID = 1;
			r->_actorX = c.x;
			r->_actorY = c.y;
			r->_scaleX = c.scaleX;
			r->_scaleY = c.scaleY;
			r->_zbuf = (byte)c.zbuf;
			r->_shadowTable = shadow;
			r->_shadowMode = shadowMode;
			r->_drawTop = 0x7FFFFFFF;
			r->_drawBottom = 0;
			r->setCostume(a->_costume, 0);
			r->setPalette(a->_palette);
			r->setFacing(a);
			r->drawCostume(main(), e->gdi._numStrips, a, false);
			uint32 digest = 2166136261u;
			int drawn = 0;
			for (byte v : screen()) {
				digest = (digest ^ v) * 16777619u;
				drawn += v != kFill;
			}
			EXPECT_GT(drawn, 0);
			EXPECT_EQ(digest, c.digest[f]) << "0x" << std::hex << digest;
		}
	}
	shadow = nullptr;
	shadowMode = 0;
}

TEST_F(ScummCostume, MasksShadowsAndLights) {
	CostumePicture pic = picture(16, 8, 16, 2);
	for (auto &v : pic.pixels)
		v = 13; // the shadow colour of the actor palette
	pic.pixels[0] = 1;
	put(3, costumeBlock(kCostumeBig, oneLimb(0x58, pic)));
	for (int i = 0; i < 16; i++)
		a->_palette[i] = (byte)i; // colour 13 stays 13
	byte table[256];
	for (int i = 0; i < 256; i++)
		table[i] = (byte)(i ^ 0x55);
	shadow = table;
	clear();
	draw(40, 20);
	EXPECT_EQ(pixel(41, 21), kFill ^ 0x55);
	EXPECT_EQ(pixel(40, 20), 1);

	// Shadow mode 0x20 shades every pixel through the table.
	shadowMode = 0x20;
	clear();
	draw(40, 20);
	EXPECT_EQ(pixel(40, 20), kFill ^ 0x55);
	EXPECT_EQ(pixel(41, 21), kFill ^ 0x55);
	shadowMode = 0;
	shadow = nullptr;

	// A z-plane bit hides the pixel under it.
	ASSERT_GE(e->gdi._numZBuffer, 2);
	byte *m = e->gdi.getMaskBuffer(5, 22, 1);
	ASSERT_TRUE(m);
	*m = 0x80; // pixel 40 of line 22
	clear();
	draw(40, 20, 0, 255, 1);
	EXPECT_EQ(pixel(40, 22), kFill);
	EXPECT_EQ(pixel(41, 22), 13);
	clear();
	draw(40, 20, 0, 255, 0);
	EXPECT_EQ(pixel(40, 22), 13);
	*m = 0;

	// Lights off: every colour 8, colour 12 transparent.
	if (e->VAR_CURRENT_LIGHTS != 0xFF) {
		lights(0);
		clear();
		draw(40, 20);
		EXPECT_EQ(pixel(41, 21), 8);
		lights(11);
	}
}

TEST_F(ScummCostume, TallPicturesAndOldBundleOffsets) {
	// A picture whose top + height reaches 256 is not drawn but counts as uncut.
	CostumePicture tall = picture(8, 250, 16, 1);
	tall.relY = 10;
	put(3, costumeBlock(kCostumeBig, oneLimb(0x58, tall)));
	clear();
	EXPECT_EQ(draw(50, 0), 2);
	EXPECT_EQ(screen(), std::vector<byte>(main().w * main().h, kFill));

	// Old-bundle limbs start 72 left and 100 up of the actor.
	e->_version = 3;
	e->_gameFeatures = Scumm::GF_SMALL_BLOCK_HEADER | Scumm::GF_OLD_BUNDLE;
	const CostumePicture pic = picture(8, 8, 8, 1);
	CostumeSpec spec = oneLimb(0x58, pic, 3);
	spec.palette = {15};
	for (int i = 0; i < 16; i++)
		a->_palette[i] = (byte)(100 + i);
	put(3, costumeBlock(kCostumeOldBundle, spec));
	clear();
	draw(150, 130);
	EXPECT_EQ(screen(), expected(pic, 150 - 72, 30, true, false, costumeColour, nullptr));
}

TEST_F(ScummCostume, DamagedCostumesDrawNothingOrWhatTheyHold) {
	const CostumePicture pic = picture(12, 12, 16, 4);
	const std::string good = costumeBlock(kCostumeBig, oneLimb(0x58, pic));
	struct Case {
		const char *what;
		std::string data;
	};
	std::vector<Case> cases;
	for (size_t cut : {4, 9, 20, 40, 60, 80, 100})
		if (cut < good.size())
			cases.push_back({"truncated", block("COST", good.substr(8, cut))});
	{
		CostumeSpec spec = oneLimb(0x58, pic);
		spec.limbs[0][0].raw = std::string("\x00\x00\x00", 3); // runs whose length bytes are missing
		cases.push_back({"runs cut short", costumeBlock(kCostumeBig, spec)});
	}
	{
		CostumeSpec spec = oneLimb(0x58, pic);
		spec.commands = {200}; // a picture number past the table
		cases.push_back({"picture past the table", costumeBlock(kCostumeBig, spec)});
	}
	{
		CostumeSpec spec = oneLimb(0x60, pic);
		spec.limbs[0][0].ex1 = 40; // a limb past the 16
		spec.limbs[0][0].ex2 = 0;
		cases.push_back({"borrowed from limb 40", costumeBlock(kCostumeBig, spec)});
	}
	{
		CostumeSpec spec = oneLimb(0x60, pic);
		spec.limbs[0][0].ex1 = 0;
		spec.limbs[0][0].ex2 = 90; // a picture past limb 0's table
		cases.push_back({"borrowed past the table", costumeBlock(kCostumeBig, spec)});
	}
	{
		CostumeSpec spec = oneLimb(0x58, pic);
		spec.limbs[0][0].width = 60000; // the data ends long before the picture
		spec.limbs[0][0].height = 3;
		spec.limbs[0][0].raw = std::string("\x13\x24\x35", 3);
		cases.push_back({"huge width", costumeBlock(kCostumeBig, spec)});
	}
	{
		CostumeSpec spec = oneLimb(0x58, pic);
		spec.anims[1] = {{0, 3000, 5, false}}; // a command index past the costume
		cases.push_back({"command index past the end", costumeBlock(kCostumeBig, spec)});
	}
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		put(3, c.data);
		clear();
		a->_cost.reset();
		draw(100, 40);
		for (int i = 0; i < 5; i++)
			e->_costumeLoader->increaseAnims(a);
		drawOnly(100, 40);
	}
	// A picture of another limb borrowed whole.
	CostumeSpec spec = oneLimb(0x60, pic);
	CostumePicture borrow = picture(12, 12, 16, 9);
	borrow.ex1 = 1;
	borrow.ex2 = 0;
	borrow.raw = "x";
	spec.limbs = {{borrow}, {pic}};
	put(3, costumeBlock(kCostumeBig, spec));
	clear();
	draw(100, 40);
	CostumePicture shown = pic;
	EXPECT_EQ(screen(), expected(shown, 100, 40, true, false, costumeColour, nullptr));
}

// Whether a picture's rows may go untested: every bit of a small plane alone, under rows that
// start before it, inside it and past its end, one byte to a whole row wide, against the
// definition, one plane byte at a time.
TEST(ScummCostumePlane, RowsAreUncoveredExactlyWhereNoTestedByteHoldsABit) {
	const int pitch = 40, lines = 6;
	const uintptr_t size = pitch * lines;
	std::vector<byte> plane(size);
	auto definition = [&](const std::vector<Scumm::CostumeRowSpot> &spots, intptr_t first, intptr_t last) {
		for (const Scumm::CostumeRowSpot &s : spots)
			for (intptr_t at = s.mask + first; s.dst >= 0 && at <= s.mask + last; at++)
				if (at >= 0 && at < (intptr_t)size && plane[(size_t)at])
					return false;
		return true;
	};
	const intptr_t starts[] = {-3 * pitch, -pitch + 5, 0, 7, 2 * pitch, 4 * pitch + 3, 5 * pitch};
	const intptr_t ranges[][2] = {{0, 0}, {3, 5}, {0, 3}, {2, 9}, {0, 7}, {5, 21}, {0, 39}, {33, 39}};
	for (int bit = -1; bit < (int)size; bit++) {
		std::fill(plane.begin(), plane.end(), 0);
		if (bit >= 0)
			plane[(size_t)bit] = (byte)(1 << (bit % 8));
		for (intptr_t start : starts)
			for (const auto &range : ranges)
				for (int rows = 1; rows <= 3; rows++) {
					std::vector<Scumm::CostumeRowSpot> spots;
					for (int r = 0; r < rows; r++)
						spots.push_back({r * 320, start + r * pitch});
					SCOPED_TRACE(testing::Message() << "bit " << bit << ", rows from " << start << ", bytes " << range[0]
					                                << " to " << range[1] << ", " << rows << " rows");
					const bool clear = definition(spots, range[0], range[1]);
					EXPECT_EQ(Scumm::costumeRowsUncovered(spots.data(), rows, plane.data(), size, range[0], range[1]), clear);
					EXPECT_EQ(Scumm::costumeAreaUncovered(start, pitch, rows, plane.data(), size, range[0], range[1]), clear);
					// A row off the target is not tested.
					spots.front().dst = -1;
					EXPECT_EQ(Scumm::costumeRowsUncovered(spots.data(), rows, plane.data(), size, range[0], range[1]),
					          definition(spots, range[0], range[1]));
				}
	}
	std::vector<Scumm::CostumeRowSpot> spots(3, {0, 0});
	EXPECT_TRUE(Scumm::costumeRowsUncovered(spots.data(), 3, nullptr, 0, 0, 39));
	EXPECT_TRUE(Scumm::costumeAreaUncovered(0, pitch, 3, nullptr, 0, 0, 39));
}

} // namespace costume_test
} // End of namespace ScummTest
