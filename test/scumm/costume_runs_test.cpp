// Costume pictures through their run decoders, classic costumes and AKOS codec 1: pictures of
// one-pixel runs, figures, long runs and runs of every length, at several scales, both
// facings, cut at each edge or off the target, under z-plane bits in parts or all over, and
// shaded. The pixels, what each draw returns, the rows it says it drew and the strips it
// marked are pinned by their digests.
#include "scumm/actor.h"
#include "scumm/akos.h"
#include "scumm/costume.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "support/scumm/akos.h"
#include "support/scumm/costume.h"
#include "support/scumm/image.h"

#include "scumm_fixture.h"

#include <cstring>
#include <memory>

namespace ScummTest {
namespace costume_runs_test {

using namespace ScummTestData;

// Draws generated pictures with the classic and AKOS codec 1 costume renderers and folds what the
// draws leave behind into one 32-bit digest per case and picture, compared with a stored constant.
// A generator makes colour numbers, a fixture encodes them into a costume, fillPlane sets the mask
// bits, and the fixture's draw() resets the target, draws and adds the results. The digest depends
// on order, so the sequence of spots, scales and facings, and of the values added within a draw,
// is part of the expected constants. Reordering a loop or adding a value changes them even when
// the pixels stay the same.
struct Digest {
	uint32 value = 2166136261u;
	// Takes the value low byte first, whatever the host's byte order: 0x0102 goes in as 02, 01,
	// 00, 00. Narrower values such as a bool are widened and also count as four bytes.
	void add(uint32 v) {
		for (int i = 0; i < 4; i++, v >>= 8)
			value = (value ^ (v & 0xFF)) * 16777619u;
	}
	void add(const byte *p, size_t n) {
		for (size_t i = 0; i < n; i++)
			value = (value ^ p[i]) * 16777619u;
	}
};

// The pictures: colour numbers row by row, 0 transparent.
struct Pixels {
	int width, height;
	// Row-major, width * height entries, with pixel (x, y) at y * width + x. The numbers must stay
	// below the colour count of the format the picture is encoded in.
	std::vector<uint8_t> pixels;
};

// Colours 1..colours-1 changing at every pixel, with holes at the sides and across (the busy
// room's actors).
Pixels onePixelRuns(int w, int h, int colours) {
	Pixels p{w, h, std::vector<uint8_t>((size_t)w * h)};
	// For 24 x 48 pixels and 16 colours, columns 0-3 and 20-23 and rows 18-23 and 42-47 are holes.
	// The rest takes 1 + (x + y) % 15, so a step down or across always changes the colour.
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
			p.pixels[(size_t)y * w + x] =
			    (uint8_t)((x < w / 6 || x >= w - w / 6 || (y / 6) % 4 == 3) ? 0 : 1 + (x + y) % (colours - 1));
	return p;
}

// One-pixel runs with one-pixel holes between some of them, and columns that end in a
// one-pixel run: runs that may be taken several at a time, and where that must stop.
Pixels scatteredHoles(int w, int h, int colours) {
	Pixels p{w, h, std::vector<uint8_t>((size_t)w * h)};
	// The first rule makes a hole at every seventh row of a column, the second a two-row hole
	// every nine rows in every fourth column. They can join: column 1 is empty at rows 9, 10 and
	// 11. Going down, the colour moves by 3 modulo colours - 1, so coloured neighbours differ for
	// 16, 32 and 64 colours.
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
			p.pixels[(size_t)y * w + x] =
			    (uint8_t)((x * 3 + y) % 7 == 0 || (x % 4 == 1 && y % 9 < 2) ? 0 : 1 + (x * 5 + y * 3) % (colours - 1));
	return p;
}

Pixels figure() {
	const Picture f = figurePicture(16);
	return Pixels{f.width, f.height, f.pixels};
}

// Holes longer than a column, rows of the shadow colour 13, and a run longer than a byte's
// length field.
Pixels longRuns() {
	Pixels p{37, 70, std::vector<uint8_t>(37 * 70)};
	for (int y = 0; y < p.height; y++)
		for (int x = 0; x < p.width; x++) {
			// Dividing by 5 gives base runs of one or two rows: in column 0, rows 0-1 are colour
			// 1, rows 2-3 colour 2 and row 4 colour 3. The result stays within 1..15, which fits
			// the 16-colour formats.
			uint8_t v = (uint8_t)(1 + ((x * 7 + y * 3) / 5) % 15);
			// The order of these tests decides overlaps: holes win over the rows of 13, and those
			// over the block of colour 2. In column 0, row 45 is 13, row 46 is 2 and row 54 is a
			// hole.
			if ((y / 9 + x / 6) % 3 == 0)
				v = 0;
			else if (y % 7 == 3)
				v = 13;
			else if (y > 40 && x < 12)
				v = 2;
			p.pixels[(size_t)y * p.width + x] = v;
		}
	return p;
}

// Solid runs of every length from 1 to 23 down each column, each column starting its lengths
// at another one, some runs transparent: runs that end at each row of an unrolled store.
Pixels runsOfEveryLength(int w, int h, int colours) {
	Pixels p{w, h, std::vector<uint8_t>((size_t)w * h)};
	for (int x = 0; x < w; x++) {
		// Starting at x shifts the lengths from column to column: column 0 has runs of 1, 2, 3 and
		// so on, column 1 starts with 2, and column 22 has 23 and then 1 again. Runs whose number
		// leaves 4 modulo 5 are transparent, first those of length 5, 10, 15 and 20.
		int run = x, y = 0;
		while (y < h) {
			const int n = 1 + run % 23;
			const uint8_t v = run % 5 == 4 ? 0 : (uint8_t)(1 + (run * 3 + x) % (colours - 1));
			// The test on y cuts the last run at the bottom. In column 0 of a 93-row picture the
			// runs 1 to 13 fill 91 rows, so just two rows of the 14-row run are stored.
			for (int i = 0; i < n && y < h; i++, y++)
				p.pixels[(size_t)y * w + x] = v;
			run++;
		}
	}
	return p;
}

// Where the actor stands: the pictures hang from it, centred.
struct Spot {
	int x, y;
};

struct ScalePair {
	byte x, y;
};
// 255 on both axes draws 1:1. Pairs with a single 255 scale one axis alone, and 254 is the value
// next to full size.
const ScalePair kScales[] = {{255, 255}, {255, 190}, {200, 255}, {150, 150}, {100, 60}, {40, 210}, {254, 254}};

// The z-plane under the pictures.
enum Plane { kNoPlane, kClearPlane, kPlaneInParts, kPlaneAllOver };

// Bits of plane 1 for the strips and lines of a target.
void fillPlane(Scumm::ScummEngine *e, Plane plane, int strips, int lines) {
	for (int y = 0; y < lines; y++)
		for (int s = 0; s < strips; s++) {
			// One byte covers the eight pixels of a strip on one line, and a set bit hides the
			// pixel under it. kNoPlane and kClearPlane both leave the byte 0.
			byte v = 0;
			if (plane == kPlaneAllOver)
				v = (byte)((y + s) % 3 ? 0 : 0xA5 >> (y & 3));
			else if (plane == kPlaneInParts)
				v = (byte)((s >= strips / 2 - 2 && s < strips / 2 + 1 && y >= lines / 2 && y < lines / 2 + 20) ? 0xFF
				           : (s == 0 || s == strips - 1) && y >= lines / 3 ? 0x3C
				           : y >= 10 && y < 14 ? 0x81 : 0);
			*e->gdi.getMaskBuffer(s, y, 1) = v;
		}
}

// The rows a draw says it drew and the strips it marked.
void addDrawn(Digest &d, const Scumm::BaseCostumeRenderer &r, const Scumm::VirtScreen &vs, int strips) {
	// Both draw() methods reset these fields and the dirty ranges beforehand. Without that, marks
	// of an earlier draw would enter this digest.
	d.add((uint32)r._drawTop);
	d.add((uint32)r._drawBottom);
	for (int s = 0; s < strips; s++) {
		d.add(vs.dirtyTop[s]);
		d.add(vs.dirtyBottom[s]);
	}
}

// ---- classic costumes ----

class ClassicRuns : public ScummFixture {
public:
	void SetUp() override {
		ScummFixture::SetUp();
		Game game(5);
		Picture flat(320, 144);
		// One encoded mask for each of the 40 strips of a 320-pixel room. The room needs this
		// plane so that there is a plane 1 buffer for fillPlane to write to.
		std::vector<std::string> plane(40, encodeMask(std::vector<uint8_t>(144, 0)));
		game.addRoom(1, 1, roomHeader(5, 320, 144) + roomImageV5(imageBlock(kBigImage, encodePicture(flat, 1), {plane}), 2));
		// The built game holds no costume of its own. This count makes room for number 3, which
		// put() creates directly.
		game.count[kCostumeResource] = 20;
		e = startBuilt(game, "monkey2");
		withoutConsole(e);
		e->startScene(1);
		*e->varAddress(e->VAR_CURRENT_LIGHTS, "VAR_CURRENT_LIGHTS", __FILE__, __LINE__) = 11;
		a = &e->_actors[1];
		for (int i = 0; i < 256; i++)
			a->_palette[i] = (byte)(100 + i);
		// Colour 13 keeps its own number because a pixel of that palette value is shaded when a
		// shadow table is set. The other entries become 100 + i, so they cannot be taken for it.
		a->_palette[13] = 13;
		a->_costume = 3;
		a->_cost.reset();
		for (int i = 0; i < 256; i++)
			shadow[i] = (byte)(i ^ 0x3C);
	}
	void put(const Pixels &p, int format) {
		CostumePicture pic;
		pic.width = p.width;
		pic.height = p.height;
		// Centres the picture across and puts its bottom edge at the actor's y. The division
		// rounds towards zero, so a width of 37 gives -18.
		pic.relX = -p.width / 2;
		pic.relY = -p.height;
		pic.pixels = p.pixels;
		CostumeSpec spec;
		spec.format = format;
		for (int i = 0; i < (format == 0x59 ? 32 : 16); i++)
			spec.palette.push_back((uint8_t)(100 + i));
		spec.commands = {0};
		spec.limbs = {{pic}};
		// Animation 0 is the one shown facing left and animation 1 the one facing right. Both show
		// the same picture, so either facing has something to draw.
		spec.anims[0] = {{0, 0, 0, false}};
		spec.anims[1] = {{0, 0, 0, false}};
		const std::string data = costumeBlock(kCostumeBig, spec);
		// Replaces the costume under the same number while the renderer lives on, so a later draw
		// must not reuse anything it kept from the old block.
		e->res.nukeResource(Scumm::rtCostume, 3);
		memcpy(e->res.createResource(Scumm::rtCostume, 3, (uint32)data.size()), data.data(), data.size());
	}
	// One draw, its results added to the digest; the pixels it changed counted.
	void draw(Digest &d, int &changed, Spot at, ScalePair scale, bool left, int zbuf, const byte *table, byte mode) {
		Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
		// The background varies by position, so shaded pixels depend on where they land. The
		// modulus 251 does not divide the row width: on a 320-pixel screen each row is shifted by
		// 69 from the one above.
		for (int y = 0; y < vs.h; y++)
			for (int x = 0; x < vs.w; x++)
				*vs.getPixels(x, y) = (byte)((y * vs.w + x) % 251);
		vs.setDirtyRange(vs.h, 0);
		// The facing has to be set before decoding, since it selects the animation that is
		// decoded.
		a->_facing = left ? 270 : 90;
		e->_costumeLoader->costumeDecodeData(a, 0, 0xFFFFFFFF);
		// One renderer for every draw, as the engine keeps one: pictures it saw before are put
		// down as they were drawn.
		if (!renderer)
			renderer.reset(new Scumm::ClassicCostumeRenderer(e));
		Scumm::ClassicCostumeRenderer &r = *renderer;
		r._actorID = 1;
		r._actorX = at.x;
		r._actorY = at.y;
		r._scaleX = scale.x;
		r._scaleY = scale.y;
		r._zbuf = (byte)zbuf;
		r._shadowTable = table;
		r._shadowMode = mode;
		r._drawTop = 0x7FFFFFFF;
		r._drawBottom = 0;
		r.setCostume(a->_costume, 0);
		r.setPalette(a->_palette);
		r.setFacing(a);
		// The return value is pinned too: 2 for a picture drawn uncut, 1 for one cut at a side and
		// 0 for one off the screen.
		d.add(r.drawCostume(vs, e->gdi._numStrips, a, false));
		addDrawn(d, r, vs, e->gdi._numStrips);
		for (int y = 0; y < vs.h; y++) {
			const byte *row = vs.getPixels(0, y);
			// Added row by row over the visible width, so bytes between the end of one row and the
			// start of the next stay out of the digest.
			d.add(row, vs.w);
			for (int x = 0; x < vs.w; x++)
				changed += row[x] != (byte)((y * vs.w + x) % 251);
		}
	}

	Scumm::ScummEngine *e = nullptr;
	Scumm::Actor *a = nullptr;
	// Created by the first draw() and kept for all cases of a test. Each test has a fresh fixture,
	// so nothing carries over between tests.
	std::unique_ptr<Scumm::ClassicCostumeRenderer> renderer;
	byte shadow[256];
};

TEST_F(ClassicRuns, PicturesDrawnAtEveryScaleEdgeAndPlaneArePinned) {
	ASSERT_GE(e->gdi._numZBuffer, 2);
	struct Kind {
		const char *what;
		Pixels pixels;
		int format;
	};
	const Kind kinds[] = {
	    {"one-pixel runs", onePixelRuns(24, 48, 16), 0x58},
	    {"figure", figure(), 0x58},
	    {"long runs", longRuns(), 0x58},
	    {"32 colours", onePixelRuns(30, 40, 32), 0x59},
	};
	const Spot spots[] = {{150, 100}, {6, 100}, {314, 100}, {150, 30}, {150, 170}, {3, 25}, {318, 165}, {360, 100}};
	struct Case {
		const char *what;
		Plane plane;
		bool shade;
		byte mode;
		uint32 digest[4]; // per kind
	};
	// The first two rows hold the same digests: testing a plane without bits must give the same
	// result as testing none. Shadow mode 0x20 shades all drawn pixels through the table, while
	// mode 0 with a table shades just colour 13.
	const Case cases[] = {
	    {"plain", kNoPlane, false, 0, {0x2EFFF862, 0x22E52372, 0x28F80AF3, 0xA16638E1}},
	    {"clear plane", kClearPlane, false, 0, {0x2EFFF862, 0x22E52372, 0x28F80AF3, 0xA16638E1}},
	    {"plane in parts", kPlaneInParts, false, 0, {0x12E0517F, 0x22EFDF6D, 0x3B5163DF, 0xD798FC5F}},
	    {"plane all over", kPlaneAllOver, false, 0, {0xA777BB19, 0x253361A3, 0x7A7D773D, 0xB685176B}},
	    {"colour 13 shaded", kNoPlane, true, 0, {0x2016A6E4, 0x7BE97E9E, 0xFD31B480, 0x4D491B78}},
	    {"all shaded, plane in parts", kPlaneInParts, true, 0x20, {0xE332BC7D, 0x27DA7B78, 0xB2A0CB60, 0xF1717F7}},
	};
	for (const Case &c : cases) {
		// The plane is cleared even when it will not be tested, so bits of the previous case do
		// not linger in the buffer.
		fillPlane(e, c.plane == kNoPlane ? kClearPlane : c.plane, e->gdi._numStrips, 144);
		for (int k = 0; k < 4; k++) {
			SCOPED_TRACE(testing::Message() << c.what << ", " << kinds[k].what);
			put(kinds[k].pixels, kinds[k].format);
			// One digest spans 8 spots, 7 scale pairs and 2 facings, 112 draws in all, so a
			// mismatch names the case and picture but not the draw.
			Digest d;
			int changed = 0;
			for (const Spot &at : spots)
				for (const ScalePair &s : kScales)
					for (int left = 0; left < 2; left++)
						draw(d, changed, at, s, left != 0, c.plane == kNoPlane ? 0 : 1, c.shade ? shadow : nullptr, c.mode);
			EXPECT_GT(changed, 0);
			// A mismatch prints the new value in hex without leading zeros, which is why some
			// constants have seven digits or fewer.
			EXPECT_EQ(d.value, c.digest[k]) << "0x" << std::hex << d.value;
		}
	}
}

// Runs where the decoders' ways part: each picture (16 and 32 colours) plain, under plane bits
// in parts and shaded, unscaled and scaled, at the spots given.
struct RunsCase {
	const char *what;
	Plane plane;
	bool shade;
	// The classic tests give two values and leave the third zero and unread. The AKOS tests use
	// all three, for 16, 32 and 64 colours.
	uint32 digest[3]; // per picture
};

// The picture maker is a plain function pointer, so a lambda passed here must not capture
// anything. Its colour count for k has to match the format chosen below: 16 for k = 0, 32 for k =
// 1.
void expectClassicRunsPinned(ClassicRuns &t, Pixels (*picture)(int k), const RunsCase (&cases)[3],
                             const std::vector<Spot> &spots) {
	const ScalePair scales[] = {{255, 255}, {150, 200}};
	for (const RunsCase &c : cases) {
		fillPlane(t.e, c.plane == kNoPlane ? kClearPlane : c.plane, t.e->gdi._numStrips, 144);
		for (int k = 0; k < 2; k++) {
			SCOPED_TRACE(testing::Message() << c.what << ", " << (k ? 32 : 16) << " colours");
			t.put(picture(k), k ? 0x59 : 0x58);
			Digest d;
			int changed = 0;
			for (const Spot &at : spots)
				for (const ScalePair &s : scales)
					for (int left = 0; left < 2; left++)
						t.draw(d, changed, at, s, left != 0, c.plane == kNoPlane ? 0 : 1, c.shade ? t.shadow : nullptr, 0);
			EXPECT_GT(changed, 0);
			EXPECT_EQ(d.value, c.digest[k]) << "0x" << std::hex << d.value;
		}
	}
}

TEST_F(ClassicRuns, OnePixelRunsBetweenHolesArePinned) {
	const RunsCase cases[] = {
	    {"plain", kNoPlane, false, {0x2513B112, 0xFB3C7B07}},
	    {"plane in parts", kPlaneInParts, false, {0x60781DE8, 0x49FD375F}},
	    {"colour 13 shaded", kNoPlane, true, {0xEEE203FD, 0x928CA8AB}},
	};
	expectClassicRunsPinned(
	    *this, [](int k) { return scatteredHoles(23, 41 + k * 6, k ? 32 : 16); }, cases,
	    {{150, 100}, {6, 100}, {314, 100}, {150, 30}, {150, 170}});
}

TEST_F(ClassicRuns, RunsOfEveryLengthArePinned) {
	const RunsCase cases[] = {
	    {"plain", kNoPlane, false, {0x97DE8D4A, 0x5F8409C0}},
	    {"plane in parts", kPlaneInParts, false, {0xAFA5546C, 0x29D03890}},
	    {"colour 13 shaded", kNoPlane, true, {0x9F30ECAC, 0x3AC3DBFC}},
	};
	// The 93 rows leave room for whole runs of up to 23. At y = 40 the top 53 rows are cut, so
	// runs also begin partway through, and the spot 3,35 cuts the left side as well.
	expectClassicRunsPinned(
	    *this, [](int k) { return runsOfEveryLength(27, 93, k ? 32 : 16); }, cases,
	    {{150, 100}, {6, 100}, {314, 100}, {150, 40}, {150, 170}, {3, 35}});
}


// ---- AKOS codec 1 ----

class AkosRuns : public ScummFixture {
public:
	static const int kW = 200, kH = 120;

	// Builds and starts a whole game, because the costume is part of its data. It can be called
	// several times in a test, and e then refers to the newest engine, so pointers taken from it
	// earlier must not be kept.
	void start(const Pixels &p, int colourBits) {
		AkosCostume costume;
		costume.codec = 1;
		for (int i = 0; i < (1 << colourBits); i++)
			costume.palette.push_back((uint8_t)(100 + i));
		costume.aksq = akosPictureCode(0);
		costume.animations.push_back(akosAnimation({{0, 2, 0, 0}}));
		costume.pictures.push_back({(uint16_t)p.width, (uint16_t)p.height, (int16_t)(-p.width / 2), (int16_t)-p.height, 0,
		                            0, encodeAkosCodec1(p.pixels, p.width, p.height, colourBits)});
		_game.reset(new TestSupport::TempDir());
		Game game(7);
		// A room with one z-plane, clear everywhere.
		Picture flat(320, 200);
		std::vector<std::string> plane(40, encodeMask(std::vector<uint8_t>(200, 0)));
		game.addRoom(1, 1, roomHeader(7, 320, 200, 0, 1) + roomImageV5(imageBlock(kBigImage, encodePicture(flat, 1), {plane}), 2));
		game.addResource(kCostumeResource, 1, 1, costume.build());
		e = startBuilt(game, "dig");
		withoutConsole(e);
		e->startScene(1);
		// Within each 256 entries the factor 7 keeps the values distinct, and i >> 8 adds the
		// number of the block, so blocks differ: entry 0 is 0, while entry 256 is 1793, kept as 1.
		for (int i = 0; i < 2048; i++)
			e->_shadowPalette[i] = (byte)(i * 7 + (i >> 8));
		// Has an entry for every pair of byte values. Index 0x1234 gives 0x34 ^ 0x12 ^ 0x5A =
		// 0x7C.
		xmap.resize(65536);
		for (size_t i = 0; i < xmap.size(); i++)
			xmap[i] = (byte)(i ^ (i >> 8) ^ 0x5A);
	}
	Scumm::AkosRenderer *renderer(ScalePair scale, bool mirror, int zbuf, byte mode, bool he) {
		// The cast holds because the game started here is a version 7 one, whose costumes are
		// AKOS. The renderer belongs to the engine and must not be deleted by the caller.
		Scumm::AkosRenderer *r = static_cast<Scumm::AkosRenderer *>(e->_costumeRenderer);
		r->setCostume(1, 0);
		byte actorPalette[256];
		// 255 leaves a colour as the costume's own palette has it, here 100 + i.
		memset(actorPalette, 255, sizeof(actorPalette));
		r->setPalette(actorPalette);
		// These two must follow setPalette(), which would overwrite them.
		r->_palette[13] = 13;
		r->_palette[5] = 5; // below 8: shaded by the shadow palette
		// Pixels go to the fixture's own tightly packed surface, hence a pitch equal to the width.
		// Dirty strips are still read from the main virtual screen.
		r->_out.pixels = surface.data();
		r->_out.w = r->_out.pitch = kW;
		r->_out.h = kH;
		r->_out.bytesPerPixel = 1;
		r->_scaleX = scale.x;
		r->_scaleY = scale.y;
		r->_zbuf = (byte)zbuf;
		r->_mirror = mirror;
		r->_shadowMode = mode;
		// The table and the HE colour map are never set together: mode 3 takes the shadow palette
		// without HE and the map with it, and mode 0 gets neither.
		r->_shadowTable = mode == 1 || (mode == 3 && !he) ? e->_shadowPalette : nullptr;
		r->_xmap = he ? xmap.data() : nullptr;
		r->_xmapSize = he ? (uint32)xmap.size() : 0;
		return r;
	}
	void draw(Digest &d, int &changed, Spot at, ScalePair scale, bool mirror, int zbuf, byte mode, bool he, bool hits) {
		e->_heversion = he ? 90 : 0;
		Scumm::AkosRenderer *r = renderer(scale, mirror, zbuf, mode, he);
		Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
		// Hit tests come before the surface is filled, so nothing they might write can reach the
		// pixel digest. Steps of 7 across and 9 down make 29 x 14 = 406 probes per draw.
		if (hits) {
			r->_actorHitMode = true;
			for (int y = 0; y < kH; y += 9)
				for (int x = 0; x < kW; x += 7) {
					// Position, movement and result are set again for each probe, so none builds
					// on what the one before left.
					r->_actorX = at.x;
					r->_actorY = at.y;
					r->_xmove = r->_ymove = 0;
					r->_actorHitX = (int16)x;
					r->_actorHitY = (int16)y;
					r->_actorHitResult = false;
					r->drawLimbCode(0, 0, 0);
					d.add(r->_actorHitResult);
				}
			// Must be off again before the real draw below.
			r->_actorHitMode = false;
		}
		for (size_t i = 0; i < surface.size(); i++)
			surface[i] = (byte)(i % 251);
		vs.setDirtyRange(vs.h, 0);
		r->_actorX = at.x;
		r->_actorY = at.y;
		r->_xmove = r->_ymove = 0;
		r->_drawTop = 0x7FFFFFFF;
		r->_drawBottom = 0;
		d.add(r->drawLimbCode(0, 0, 0));
		addDrawn(d, *r, vs, e->gdi._numStrips);
		d.add(surface.data(), surface.size());
		for (size_t i = 0; i < surface.size(); i++)
			changed += surface[i] != (byte)(i % 251);
		// Restored so that the HE setting does not reach code that runs between draws.
		e->_heversion = 0;
	}

	Scumm::ScummEngine *e = nullptr;
	std::vector<byte> surface = std::vector<byte>((size_t)kW * kH);
	std::vector<byte> xmap;
};

TEST_F(AkosRuns, Codec1PicturesDrawnAtEveryScaleEdgeAndPlaneArePinned) {
	struct Kind {
		const char *what;
		Pixels pixels;
		int colourBits;
	};
	const Kind kinds[] = {
	    {"one-pixel runs", onePixelRuns(24, 48, 16), 4},
	    {"figure", figure(), 4},
	    {"long runs", longRuns(), 4},
	    {"32 colours", onePixelRuns(30, 40, 32), 5},
	    {"64 colours", onePixelRuns(26, 36, 64), 6},
	};
	const Spot spots[] = {{100, 80}, {6, 80}, {196, 80}, {100, 25}, {100, 140}, {3, 20}, {198, 135}, {250, 80}};
	struct Case {
		const char *what;
		Plane plane;
		byte mode;
		bool he, hits;
		uint32 digest[5]; // per kind
	};
	// Unlike in the classic test, the first two rows differ, because the hit results go into the
	// digest of the first.
	const Case cases[] = {
	    {"plain, hit-tested", kNoPlane, 0, false, true, {0x945ECFED, 0x3C40A57F, 0x17C09F8D, 0x1EF772AA, 0x29A7E1AA}},
	    {"clear plane", kClearPlane, 0, false, false, {0xB207CF0C, 0x572643F7, 0x2F16F8B1, 0x4AD8B106, 0x7DE07073}},
	    {"plane in parts, hit-tested", kPlaneInParts, 0, false, true, {0x3F7E653C, 0x31BCBF93, 0xFFE574BB, 0xB650E7AC, 0xEA4D48B9}},
	    {"plane all over", kPlaneAllOver, 0, false, false, {0x31383629, 0xF551D06C, 0x7C678462, 0xD62F950C, 0xF70292}},
	    {"colour 13 shaded", kNoPlane, 1, false, false, {0x8BB2056A, 0x6144C4B, 0x946A1B3C, 0xB41442E0, 0xE3F0EC1C}},
	    {"shadow palette, plane in parts", kPlaneInParts, 3, false, false, {0x4743D575, 0xF19F4C1D, 0x7D5E3D63, 0xA3519114, 0x56F1BB65}},
	    {"HE colour map, plane in parts", kPlaneInParts, 3, true, false, {0xBAB6118F, 0xF9D0A309, 0xB01CF0C6, 0x3BD9385B, 0x43647C5B}},
	};
	// Pictures form the outer loop here because start() rebuilds the game for each one, while
	// planes and modes can change within a running game.
	for (int k = 0; k < 5; k++) {
		start(kinds[k].pixels, kinds[k].colourBits);
		ASSERT_GE(e->gdi._numZBuffer, 2);
		for (const Case &c : cases) {
			SCOPED_TRACE(testing::Message() << c.what << ", " << kinds[k].what);
			// 200 pixels take 25 strips, and one more is filled past the right edge of the
			// surface.
			fillPlane(e, c.plane == kNoPlane ? kClearPlane : c.plane, kW / 8 + 1, kH);
			Digest d;
			int changed = 0;
			for (const Spot &at : spots)
				for (const ScalePair &s : kScales)
					for (int m = 0; m < 2; m++)
						draw(d, changed, at, s, m == 0, c.plane == kNoPlane ? 0 : 1, c.mode, c.he, c.hits);
			EXPECT_GT(changed, 0);
			EXPECT_EQ(d.value, c.digest[k]) << "0x" << std::hex << d.value;
		}
	}
}

// The same for AKOS codec 1 (16, 32 and 64 colours), colour 13 shaded by the actor's table.
void expectAkosRunsPinned(AkosRuns &t, Pixels (*picture)(int k), const RunsCase (&cases)[3],
                          const std::vector<Spot> &spots) {
	const ScalePair scales[] = {{255, 255}, {150, 200}};
	for (int k = 0; k < 3; k++) {
		// 4 + k bits give 16 << k colours, so picture(k) must keep its numbers below that.
		t.start(picture(k), 4 + k);
		for (const RunsCase &c : cases) {
			SCOPED_TRACE(testing::Message() << c.what << ", " << (16 << k) << " colours");
			fillPlane(t.e, c.plane == kNoPlane ? kClearPlane : c.plane, AkosRuns::kW / 8 + 1, AkosRuns::kH);
			Digest d;
			int changed = 0;
			for (const Spot &at : spots)
				for (const ScalePair &s : scales)
					for (int m = 0; m < 2; m++)
						t.draw(d, changed, at, s, m == 0, c.plane == kNoPlane ? 0 : 1, c.shade ? 1 : 0, false, false);
			EXPECT_GT(changed, 0);
			EXPECT_EQ(d.value, c.digest[k]) << "0x" << std::hex << d.value;
		}
	}
}

TEST_F(AkosRuns, Codec1OnePixelRunsBetweenHolesArePinned) {
	const RunsCase cases[] = {
	    {"plain", kNoPlane, false, {0x7005B3F8, 0x2AB804CF, 0xB46EBCCF}},
	    {"plane in parts", kPlaneInParts, false, {0xB02A094B, 0x64002ADC, 0x363E290F}},
	    {"colour 13 shaded", kNoPlane, true, {0x8F1012F1, 0x9CB9FA13, 0x85A20676}},
	};
	// Heights are 41, 47 and 53 rows for 16, 32 and 64 colours, so the columns end at different
	// points of the hole pattern.
	expectAkosRunsPinned(
	    *this, [](int k) { return scatteredHoles(23, 41 + k * 6, 16 << k); }, cases,
	    {{100, 80}, {6, 80}, {196, 80}, {100, 25}, {100, 140}});
}

TEST_F(AkosRuns, Codec1RunsOfEveryLengthArePinned) {
	const RunsCase cases[] = {
	    {"plain", kNoPlane, false, {0xF7133A0E, 0x60D41419, 0x6BF14F9B}},
	    {"plane in parts", kPlaneInParts, false, {0x2CAA16AF, 0x15CF0E9C, 0x4A684B95}},
	    {"colour 13 shaded", kNoPlane, true, {0xA313B45C, 0x6A4A199E, 0xAE2B8B04}},
	};
	expectAkosRunsPinned(
	    *this, [](int k) { return runsOfEveryLength(27, 93, 16 << k); }, cases,
	    {{100, 100}, {6, 100}, {196, 100}, {100, 40}, {100, 150}, {3, 35}});
}


} // End of namespace costume_runs_test
} // End of namespace ScummTest
