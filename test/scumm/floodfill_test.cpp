// HE flood fill: regions of every shape against a plain neighbour-by-neighbour fill, clip
// boxes, seeds that change nothing, and the screen fill with its two buffers.
#include "scumm/floodfill_he.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/wiz_he.h"


#include "support/scumm/wiz.h"

#include "he_room_fixture.h"

#include <cstring>
#include <deque>
#include <map>
#include <vector>

namespace ScummTest {
namespace floodfill_test {

using namespace ScummTestData;

// A picture of one byte a pixel, rows as text: '.' is colour 0, '#' colour 1, other
// characters their own code.
struct Canvas {
	int w = 0, h = 0;
	std::vector<byte> pixels;

	// The first row sets the width, so there must be at least one row and the rows must be equally
	// long.
	explicit Canvas(const std::vector<std::string> &rows) {
		h = (int)rows.size();
		w = (int)rows[0].size();
		for (const std::string &r : rows)
			for (char c : r)
				pixels.push_back(c == '.' ? 0 : c == '#' ? 1 : (byte)c);
	}
	Canvas(int width, int height, byte colour) : w(width), h(height), pixels(width * height, colour) {}
	// Row by row, without a bounds check: callers must test the coordinates first, as
	// referenceFill does for neighbours.
	byte &at(int x, int y) { return pixels[y * w + x]; }
};

// Builds a box whose right and bottom belong to the area. It does not sort its arguments, so it
// can also make the inverted box that stands for "nothing painted".
Common::Rect inclusive(int left, int top, int right, int bottom) {
	Common::Rect r;
	r.left = (int16)left;
	r.top = (int16)top;
	r.right = (int16)right;
	r.bottom = (int16)bottom;
	return r;
}

// The area of the seed's colour reached through left, right, up and down neighbours inside
// the inclusive clip, painted; also its bounding box.
Canvas referenceFill(Canvas p, int x, int y, const Common::Rect &clip, byte colour, Common::Rect &box) {
	// Starts inverted, so the first pixel painted sets all four sides through min and max.
	box = inclusive(12345, 12345, -12345, -12345);
	const byte from = p.at(x, y);
	// Needed for the loop to end: with equal colours a painted pixel would still look unpainted
	// and be queued again and again. The box is left inverted.
	if (from == colour)
		return p;
	std::deque<std::pair<int, int>> todo{{x, y}};
	// Pixels are painted when queued, not when taken out, so none enters the queue twice.
	p.at(x, y) = colour;
	while (!todo.empty()) {
		const std::pair<int, int> c = todo.front();
		todo.pop_front();
		box.left = std::min<int16>(box.left, (int16)c.first);
		box.right = std::max<int16>(box.right, (int16)c.first);
		box.top = std::min<int16>(box.top, (int16)c.second);
		box.bottom = std::max<int16>(box.bottom, (int16)c.second);
		const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
		for (int k = 0; k < 4; k++) {
			const int nx = c.first + dx[k], ny = c.second + dy[k];
			// The picture's edges are tested as well as the clip, because a clip may be larger
			// than the picture. The seed itself is not tested, so the caller must choose it inside
			// both.
			if (nx < 0 || ny < 0 || nx >= p.w || ny >= p.h || nx < clip.left || nx > clip.right || ny < clip.top ||
			    ny > clip.bottom || p.at(nx, ny) != from)
				continue;
			p.at(nx, ny) = colour;
			todo.push_back({nx, ny});
		}
	}
	return p;
}

// The fill as the engine runs it over the picture.
Common::Rect fill(Canvas &p, int x, int y, const Common::Rect &clip, byte colour) {
	// The width is given twice, as width and as pitch, since rows follow each other without
	// padding. The colour to replace is read from the seed before anything is painted.
	Scumm::FloodFillState ffs(p.pixels.data(), p.w, p.h, p.w, clip, p.at(x, y), colour);
	// With equal colours the fill is not run, and the returned box is the one the state was built
	// with.
	if (ffs.color1 != ffs.color2)
		Scumm::floodFillProcess(x, y, ffs);
	return ffs.dirtyBox;
}

std::string show(const Canvas &p) {
	std::string out;
	for (int y = 0; y < p.h; y++) {
		// Colours below 10 appear as their digit and others as '*', so two colours such as 0x12
		// and 0x34 look the same in a comparison.
		for (int x = 0; x < p.w; x++)
			out += p.pixels[y * p.w + x] < 10 ? (char)('0' + p.pixels[y * p.w + x]) : '*';
		out += '\n';
	}
	return out;
}

// A comb: teeth one pixel wide, joined at the bottom, so each row holds many spans.
Canvas comb(int w, int h) {
	Canvas p(w, h, 0);
	// The walls stand on odd columns and stop above the last row. The open even columns therefore
	// meet only there: at width 64 a row above it holds 32 separate one-pixel spans.
	for (int x = 1; x < w; x += 2)
		for (int y = 0; y < h - 1; y++)
			p.at(x, y) = 1;
	return p;
}

// A spiral corridor, walls one pixel wide.
Canvas spiral(int n) {
	// Starts as solid wall and carves the corridor with one moving point. A side moves in by 2
	// after the corridor has run along it or past its corner, which keeps one pixel of wall
	// between turns. For n = 5: along row 0 to column 4, down to row 4, back to column 0, up to
	// row 2, then right to the centre (2, 2), where top becomes 4, passes bottom and ends the
	// loop.
	Canvas p(n, n, 1);
	int left = 0, top = 0, right = n - 1, bottom = n - 1;
	int x = 0, y = 0;
	p.at(0, 0) = 0;
	while (left <= right && top <= bottom) {
		for (; x < right; x++)
			p.at(x + 1, y) = 0;
		top += 2;
		if (top > bottom)
			break;
		for (; y < bottom; y++)
			p.at(x, y + 1) = 0;
		right -= 2;
		if (left > right)
			break;
		for (; x > left; x--)
			p.at(x - 1, y) = 0;
		bottom -= 2;
		if (top > bottom)
			break;
		for (; y > top; y--)
			p.at(x, y - 1) = 0;
		left += 2;
	}
	return p;
}

// Noise of two colours, the same every run.
Canvas noise(int w, int h, uint32_t seed, int percentWall) {
	Canvas p(w, h, 0);
	for (byte &b : p.pixels) {
		// Unsigned arithmetic wraps the same way everywhere, so a seed gives the same picture on
		// each platform. The colour is taken from bit 16 upwards because the low bits of such a
		// generator repeat quickly.
		seed = seed * 1103515245u + 12345u;
		b = (int)((seed >> 16) % 100) < percentWall ? 1 : 0;
	}
	return p;
}

TEST(ScummFloodFill, RegionsOfEveryShapeMatchANeighbourFill) {
	struct Case {
		const char *what;
		Canvas picture;
		int x, y;
	} cases[] = {
	    {"one-pixel outline", Canvas({"..........", ".######...", ".#....#...", ".#....#...", ".######...",
	                                   ".........."}),
	     3, 2},
	    {"outside of the outline", Canvas({"..........", ".######...", ".#....#...", ".#....#...", ".######...",
	                                        ".........."}),
	     0, 0},
	    {"U turned down", Canvas({"#######", "#.....#", "#.###.#", "#.# #.#", "#.#.#.#", "#.#.#.#"}), 1, 5},
	    {"comb seeded at a tip", comb(64, 9), 0, 0},
	    {"comb seeded below", comb(64, 9), 31, 8},
	    {"wide comb, short", comb(641, 3), 640, 0},
	    {"spiral", spiral(41), 0, 0},
	    {"noise, sparse walls", noise(97, 61, 7, 30), 48, 30},
	    {"noise, dense walls", noise(97, 61, 11, 45), 0, 0},
	    {"checked diagonals", Canvas({".#.#.#", "#.#.#.", ".#.#.#", "#.#.#."}), 2, 2},
	    {"single pixel", Canvas({"#"}), 0, 0},
	};
	for (Case &c : cases) {
		// The engine's fill works in place, so it gets a copy and the reference starts from the
		// untouched picture. Colour 7 is in none of the pictures and prints as a digit of its own.
		Canvas mine = c.picture;
		const Common::Rect all = inclusive(0, 0, c.picture.w - 1, c.picture.h - 1);
		Common::Rect expectedBox;
		const Canvas expected = referenceFill(c.picture, c.x, c.y, all, 7, expectedBox);
		const Common::Rect box = fill(mine, c.x, c.y, all, 7);
		EXPECT_EQ(show(mine), show(expected)) << c.what;
		EXPECT_EQ(box.left, expectedBox.left) << c.what;
		EXPECT_EQ(box.top, expectedBox.top) << c.what;
		EXPECT_EQ(box.right, expectedBox.right) << c.what;
		EXPECT_EQ(box.bottom, expectedBox.bottom) << c.what;
	}
}

TEST(ScummFloodFill, ClipBoxesStopTheFillAtTheirColumnsAndRows) {
	struct Case {
		Common::Rect clip;
		int x, y;
	} cases[] = {
	    {inclusive(2, 1, 5, 3), 3, 2},
	    {inclusive(0, 0, 0, 0), 0, 0},
	    {inclusive(3, 0, 3, 7), 3, 4},   // one column
	    {inclusive(0, 4, 9, 4), 6, 4},   // one row
	    {inclusive(-5, -5, 40, 40), 1, 1}, // larger than the picture
	};
	for (const Case &c : cases) {
		Canvas p = noise(10, 8, 3, 20);
		// The noise may have put a wall on the seed, so the seed is opened by hand before the
		// picture is copied for both fills.
		p.at(c.x, c.y) = 0;
		Canvas mine = p;
		Common::Rect expectedBox;
		const Canvas expected = referenceFill(p, c.x, c.y, c.clip, 9, expectedBox);
		const Common::Rect box = fill(mine, c.x, c.y, c.clip, 9);
		EXPECT_EQ(show(mine), show(expected)) << c.clip.left << "," << c.clip.top;
		EXPECT_EQ(box.right, expectedBox.right);
		EXPECT_EQ(box.bottom, expectedBox.bottom);
	}
}

TEST(ScummFloodFill, ASeedOfTheFillColourChangesNothing) {
	Canvas p({"..#", ".##", "..."});
	const Canvas before = p;
	// Old and new colour are both 1 here, and a state that has painted nothing must not report
	// itself dirty.
	Scumm::FloodFillState ffs(p.pixels.data(), p.w, p.h, p.w, inclusive(0, 0, 2, 2), 1, 1);
	EXPECT_FALSE(ffs.dirty());
	// The seed (2, 0) is a '#', already of colour 1.
	const Common::Rect box = fill(p, 2, 0, inclusive(0, 0, 2, 2), 1);
	EXPECT_EQ(show(p), show(before));
	EXPECT_GT(box.left, box.right) << "the dirty box stays empty";
}

class ScummScreenFloodFill : public HERoomFixture {
protected:
	// A frame of colour 3 from (100, 50) to (199, 149) on a screen of 0.
	static void frame(byte *pixels, int pitch) {
		// One loop draws all four sides: i runs over columns 100 to 199, and i - 50 over rows 50
		// to 149. The interior is therefore columns 101 to 198 and rows 51 to 148.
		for (int i = 100; i < 200; i++) {
			pixels[50 * pitch + i] = pixels[149 * pitch + i] = 3;
			pixels[(i - 50) * pitch + 100] = pixels[(i - 50) * pitch + 199] = 3;
		}
	}
};

TEST_F(ScummScreenFloodFill, FrontBufferFillIsMarkedAndReported) {
	Scumm::ScummEngine *e = enterHE();
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	memset(vs.getPixels(0, 0), 0, vs.pitch * vs.h);
	frame(vs.getPixels(0, 0), vs.pitch);
	// Marks the strips clean, so that dirty values found later come from the fill.
	for (int i = 0; i < Scumm::kVirtScreenStrips; i++)
		vs.dirtyTop[i] = vs.dirtyBottom[i] = 0;
	// Cleared first, so the 1 read afterwards must have been set by floodFill.
	e->globalVar(119) = 0;
	Scumm::FloodFillParameters ffp{inclusive(0, 0, 639, 479), 150, 100, 0x0C};
	Scumm::floodFill(ffp, e);
	EXPECT_EQ(e->globalVar(119), 1);
	EXPECT_EQ(*vs.getPixels(101, 51), 0x0C);
	EXPECT_EQ(*vs.getPixels(198, 148), 0x0C);
	EXPECT_EQ(*vs.getPixels(100, 51), 3) << "the frame stays";
	EXPECT_EQ(*vs.getPixels(99, 51), 0) << "outside the frame stays";
	// The interior's strips are dirty down to its last row, the others clean.
	EXPECT_LE(vs.dirtyTop[101 / 8], 51);
	// Strips are 8 pixels wide: columns 101 and 198 fall in strips 12 and 24, and column 300 in
	// strip 37, beyond the frame. The bottom is exclusive, so last row 148 needs at least 149.
	EXPECT_GE(vs.dirtyBottom[101 / 8], 149);
	EXPECT_GE(vs.dirtyBottom[198 / 8], 149);
	EXPECT_EQ(vs.dirtyBottom[300 / 8], 0);
}

TEST_F(ScummScreenFloodFill, BackBufferFillIsShownWholeOnTheFront) {
	Scumm::ScummEngine *e = enterHE();
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	ASSERT_NE(vs.backPixels, nullptr);
	memset(vs.getBackPixels(0, 0), 0, vs.pitch * vs.h);
	// The front gets a colour that neither the back buffer nor the fill uses, so a copied pixel
	// can be told from an untouched one.
	memset(vs.getPixels(0, 0), 9, vs.pitch * vs.h);
	frame(vs.getBackPixels(0, 0), vs.pitch);
	// The bit 0x8000 sends the fill to the back buffer, and the low byte 0x21 is the colour.
	Scumm::FloodFillParameters ffp{inclusive(0, 0, 639, 479), 150, 100, 0x8000 | 0x21};
	Scumm::floodFill(ffp, e);
	EXPECT_EQ(*vs.getBackPixels(150, 100), 0x21);
	// Its last column and row reach the front too.
	for (const std::pair<int, int> &p : {std::make_pair(101, 51), std::make_pair(198, 148), std::make_pair(150, 148),
	                                     std::make_pair(198, 100)})
		EXPECT_EQ(*vs.getPixels(p.first, p.second), 0x21) << p.first << ", " << p.second;
	EXPECT_EQ(*vs.getPixels(250, 100), 9) << "outside the filled area the front is untouched";
}

TEST_F(ScummScreenFloodFill, SeedsOffTheScreenOrOfTheFillColourDoNothing) {
	Scumm::ScummEngine *e = enterHE();
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	memset(vs.getPixels(0, 0), 4, vs.pitch * vs.h);
	struct Case {
		int x, y, colour;
	} cases[] = {{-1, 10, 5}, {10, -1, 5}, {640, 10, 5}, {10, 480, 5}, {10, 10, 4}};
	for (const Case &c : cases) {
		e->globalVar(119) = 0;
		Scumm::FloodFillParameters ffp{inclusive(-100, -100, 1000, 1000), c.x, c.y, c.colour};
		Scumm::floodFill(ffp, e);
		// The variable becomes 1 even when nothing was painted.
		EXPECT_EQ(e->globalVar(119), 1);
		EXPECT_EQ(*vs.getPixels(10, 10), 4) << c.x << ", " << c.y;
	}
}

// One image state of the canvas, compressed as given (the pixels then stand as they are);
// its WIZD holding only rows rows when not negative.
WizState wizState(const Canvas &c, int compression = 0, int rows = -1) {
	WizState st;
	st.compression = compression;
	st.picture = wizPicture(c.w, c.h, [&c](int x, int y) { return c.pixels[y * c.w + x]; });
	// The override stores the pixels raw, whatever the compression says. With a row count it cuts
	// the data while the picture keeps its full height: 3 rows of a 12-pixel canvas leave 36
	// bytes.
	if (compression || rows >= 0)
		st.wizdOverride = std::string(c.pixels.begin(), c.pixels.begin() + c.w * (rows < 0 ? c.h : rows));
	return st;
}

// A request is filled in place in the image resource, so stateAfter runs it and reads the WIZD
// block back. Images must use the width of _picture, because the height shown is worked out from
// it.
class ScummImageFloodFill : public ScummScreenFloodFill {
protected:
	// The wall splits the picture into two areas. A fill from (3, 3) leaves the box through the
	// gap in row 4 and takes the lower right, while one from (0, 0) goes round the top and left.
	const Canvas _picture = Canvas({"............", ".######.....", ".#....#.....", ".#....######", ".#..........",
	                                ".######....."});
	// The image's state pixels after the request, as text.
	std::string stateAfter(int image, int state, const Scumm::WizParameters &params) {
		wiz().fillWizFlood(params);
		uint32_t size = 0;
		const byte *wizd = wiz().findWizBlock(Scumm::makeTag('W', 'I', 'Z', 'D'), image, state, &size);
		Canvas c = _picture;
		c.pixels.assign(wizd, wizd + size);
		// The height follows from the data found, so a block of 36 bytes is shown as 3 rows of 12.
		c.h = (int)size / c.w;
		return show(c);
	}
	// The seed travels in the left and top of fillBox. Colour 5 is always stored, but it counts
	// just when the flags include kWPFFillColor, and the state likewise needs kWPFState.
	static Scumm::WizParameters request(int image, int x, int y, int flags, int state = 0) {
		Scumm::WizParameters p = {};
		p.img.resNum = image;
		p.img.state = state;
		p.processFlags = flags;
		p.fillBox.left = (int16)x;
		p.fillBox.top = (int16)y;
		p.fillColor = 5;
		return p;
	}
};

TEST_F(ScummImageFloodFill, FillsTheSeedsAreaOfTheState) {
	enterHE("", {{1, awizImage(wizState(_picture))}, {2, multImage({wizState(Canvas(12, 6, 9)), wizState(_picture)})}});
	const int box = Scumm::kWPFFillBox, colour = Scumm::kWPFFillColor;
	Common::Rect expectedBox;
	const std::string inside = show(referenceFill(_picture, 3, 3, inclusive(0, 0, 11, 5), 5, expectedBox));
	EXPECT_EQ(stateAfter(1, 0, request(1, 3, 3, box | colour)), inside);
	// State 1 of a MULT image, its state 0 left alone.
	EXPECT_EQ(stateAfter(2, 1, request(2, 3, 3, box | colour | Scumm::kWPFState, 1)), inside);
	// With no flags the request fills nothing, so this merely reads state 0 after state 1 was
	// filled.
	EXPECT_EQ(stateAfter(2, 0, request(2, 3, 3, 0)), show(Canvas(12, 6, 9)));
	// Without its flag the state given is not used: state 0 is filled.
	EXPECT_EQ(stateAfter(2, 0, request(2, 3, 3, box | colour, 1)), show(Canvas(12, 6, 5)));
}

TEST_F(ScummImageFloodFill, ClipBoxesColoursAndSeedsOutside) {
	const int box = Scumm::kWPFFillBox, colour = Scumm::kWPFFillColor, clip = Scumm::kWPFClipBox;
	struct Case {
		const char *what;
		int x, y, flags;
		Common::Rect clipBox;      // of the request, its right and bottom filled too
		bool fills;
		Common::Rect expectedClip; // inclusive
		// Compared through show, where 0x34 appears as '*'.
		byte expectedColour;
	} cases[] = {
	    {"clip box", 8, 0, box | colour | clip, Common::Rect(0, 0, 10, 3), true, inclusive(0, 0, 10, 3), 5},
	    {"clip box past the image", 0, 5, box | colour | clip, Common::Rect(-5, 4, 50, 60), true,
	     inclusive(0, 4, 11, 5), 5},
	    {"colour of variable 93", 0, 0, box, Common::Rect(), true, inclusive(0, 0, 11, 5), 0x34},
	    {"no fill point", 0, 0, colour, Common::Rect(), false, Common::Rect(), 0},
	    {"seed outside the image", 12, 0, box | colour, Common::Rect(), false, Common::Rect(), 0},
	    {"seed outside the clip box", 0, 0, box | colour | clip, Common::Rect(2, 2, 5, 5), false, Common::Rect(), 0},
	    {"clip box off the image", 0, 0, box | colour | clip, Common::Rect(12, 0, 20, 6), false, Common::Rect(), 0},
	};
	for (const Case &c : cases) {
		// The image is loaded anew for each case because the fill before has changed the resource.
		enterHE("", {{1, awizImage(wizState(_picture))}});
		// The colour is the low byte of the variable: 0x1234 fills with 0x34.
		_engine->globalVar(93) = 0x1234;
		Scumm::WizParameters p = request(1, c.x, c.y, c.flags);
		p.box = c.clipBox;
		Common::Rect expectedBox;
		const std::string expected =
		    c.fills ? show(referenceFill(_picture, c.x, c.y, c.expectedClip, c.expectedColour, expectedBox))
		            : show(_picture);
		// A request that must not fill is compared with the unchanged picture, so a stray pixel
		// would show.
		EXPECT_EQ(stateAfter(1, 0, p), expected) << c.what;
	}
}

TEST_F(ScummImageFloodFill, ShortPixelDataIsFilledOverTheRowsItHolds) {
	enterHE("", {{1, awizImage(wizState(_picture, 0, 3))}});
	Canvas top = _picture;
	// The reference works on the three rows present, with its clip ending at row 2, while the
	// image still claims six.
	top.pixels.resize(12 * 3);
	top.h = 3;
	Common::Rect expectedBox;
	EXPECT_EQ(stateAfter(1, 0, request(1, 0, 0, Scumm::kWPFFillBox | Scumm::kWPFFillColor)),
	          show(referenceFill(top, 0, 0, inclusive(0, 0, 11, 2), 5, expectedBox)));
	// A seed on a row the data lacks changes nothing.
	EXPECT_EQ(stateAfter(1, 0, request(1, 0, 4, Scumm::kWPFFillBox | Scumm::kWPFFillColor)),
	          show(referenceFill(top, 0, 0, inclusive(0, 0, 11, 2), 5, expectedBox)));
}

TEST_F(ScummImageFloodFill, CompressedImagesEndTheGame) {
	// The state is marked as compression 1. The fill changes pixels directly in the data, so it
	// insists on uncompressed images, and the expected text is that of its check.
	enterHE("", {{1, awizImage(wizState(_picture, 1))}});
	EXPECT_DEATH(wiz().fillWizFlood(request(1, 0, 0, Scumm::kWPFFillBox)), "c == 0");
}

} // End of namespace floodfill_test
} // End of namespace ScummTest
