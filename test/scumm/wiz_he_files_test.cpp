// HE Wiz image files, remapping, blank images, fills, pixel queries, histograms, image cursors
// and the actors' auxiliary frames.
#include "common/endian.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/wiz_he.h"
#include "support/scumm/wiz.h"

#include "wiz_fixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace ScummTest {
namespace wiz_he_files_test {

using namespace ScummTestData;
using Scumm::Wiz;

// Runs requests through processWizImage on a started game and checks them by the value left in a
// result variable, by the bytes of the image resource, or by the message the program dies with.
// Apart from the histogram and auxiliary frame tests, which call static Wiz functions on plain
// buffers, the tests first call start(), which creates the engine and the image resource type.
// They then usually put an image in a slot with image(), build a request with request(), run it
// and read the pixels or blocks back.
class WizEditing : public WizFixture {
protected:
	// Clears the whole structure first, so a field that a test does not set is 0 and a flag that
	// it does not pass is off. The cast to void * keeps the compiler from warning about memset
	// over members that have constructors.
	static Scumm::WizParameters request(int mode, int resNum, int flags) {
		Scumm::WizParameters p;
		memset((void *)&p, 0, sizeof(p));
		p.processMode = mode;
		p.img.resNum = resNum;
		p.processFlags = flags;
		return p;
	}
	// Copies at most one byte less than the array holds, so the zero that request() left at the
	// end still terminates a long name. strncpy also pads with zeros, so a parameter block can be
	// given a shorter second name without keeping the tail of the first.
	static void name(Scumm::WizParameters &p, const char *text) {
		p.processFlags |= Scumm::kWPFFileName;
		strncpy(p.fileName, text, sizeof(p.fileName) - 1);
	}
	// The tests set this variable to 77 before a request when they must tell a written 0 from a
	// request that wrote nothing.
	int result() { return e->globalVar(119); }
	int loaded() { return e->globalVar(e->VAR_GAME_LOADED); }
	// A file that cannot be opened gives an empty string, which is how the save test sees that
	// nothing was written.
	std::string readFile(const std::string &path) {
		std::ifstream in(path, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
};

// Mode 3 loads a file into a slot and mode 4 saves a slot to a file. A result of 0 is success, -1
// a file or image that is refused, and -3 a name that leads to no file.
TEST_F(WizEditing, ImageFilesLoadAndSaveInTheGameFolderOnly) {
	start();
	WizState s = rawState(wizPicture(3, 2, [](int x, int y) { return 10 * y + x; }));
	s.rgbs = true;
	const std::string awiz = awizImage(s);
	// Bytes after the image are not part of it.
	_game->writeFile("pic.wiz", awiz + "tail");
	const std::string mult = multImage({s, s});
	_game->writeFile("multi.wiz", mult);
	// The file is longer than the size it claims, so it is the RIFF tag that has it refused.
	_game->writeFile("riff.wiz", "RIFF" + be32(100) + std::string(100, '\0'));
	// Here the tag is right but the size is not: the file has 28 bytes in all. The next file ends
	// after its tag and has no size to read.
	_game->writeFile("big.wiz", "AWIZ" + be32(0x7FFFFFFF) + std::string(20, '\0'));
	_game->writeFile("short.wiz", "AWIZ");

	// The expected result must appear in both variables, 119 and the one VAR_GAME_LOADED points
	// to. An empty resource string means that the slot must stay empty.
	struct Case {
		const char *file;
		int result;
		std::string resource;
	} cases[] = {
	    {"pic.wiz", 0, awiz},
	    // A script's folders are not followed: the name is looked up in the game folder.
	    {"..\\..\\elsewhere\\pic.wiz", 0, awiz},
	    {"c:/games/multi.wiz", 0, mult},
	    {"riff.wiz", -1, ""},
	    {"big.wiz", -1, ""},
	    {"short.wiz", -1, ""},
	    {"missing.wiz", -3, ""},
	    {"..", -3, ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		// Empties the slot so that an image loaded by the case before cannot pass for this one's,
		// and presets a result that no case expects.
		e->res.nukeResource(Scumm::rtImage, 3);
		e->globalVar(119) = 77;
		Scumm::WizParameters p = request(3, 3, 0);
		name(p, c.file);
		wiz->processWizImage(p);
		EXPECT_EQ(result(), c.result);
		EXPECT_EQ(loaded(), c.result);
		const byte *res = e->getResourceAddress(Scumm::rtImage, 3);
		if (c.resource.empty()) {
			EXPECT_FALSE(res);
		} else {
			ASSERT_TRUE(res);
			EXPECT_EQ(std::string((const char *)res, Scumm::ResourceManager::blockSize(res)), c.resource);
			EXPECT_TRUE(e->res.isLocked(Scumm::rtImage, 3));
		}
	}
	// Without a name nothing happens.
	e->globalVar(119) = 77;
	wiz->processWizImage(request(3, 3, 0));
	EXPECT_EQ(result(), 77);

	// Saving writes the image as its size says, under its plain name.
	image(4, awiz + std::string(6, 'x'));
	Scumm::WizParameters p = request(4, 4, 0);
	name(p, "sub\\dir\\saved.wiz");
	wiz->processWizImage(p);
	EXPECT_EQ(result(), 0);
	EXPECT_EQ(readFile(_game->file("saved.wiz")), awiz);
	// Modes 1 and 2 write nothing.
	e->globalVar(119) = 77;
	name(p, "other.wiz");
	// Both modes leave the file unwritten but report differently: mode 1 does not touch the
	// result, mode 2 sets it to -1.
	p.fileWriteMode = 1;
	wiz->processWizImage(p);
	EXPECT_EQ(result(), 77);
	p.fileWriteMode = 2;
	wiz->processWizImage(p);
	EXPECT_EQ(result(), -1);
	EXPECT_EQ(readFile(_game->file("other.wiz")), "");
	// An image whose size claims more than it holds is not written.
	image(5, "AWIZ" + be32(5000) + std::string(8, '\0'));
	// The header claims 5000 bytes while the slot holds 16: tag, size and eight zeros.
	p = request(4, 5, 0);
	name(p, "liar.wiz");
	wiz->processWizImage(p);
	EXPECT_EQ(result(), -1);
	// Slot 6 was never filled. Saving it is reported as -1 and does not stop the program, unlike
	// remapping a missing image in the next test.
	p = request(4, 6, 0);
	name(p, "none.wiz");
	wiz->processWizImage(p);
	EXPECT_EQ(result(), -1);
	// The request still names the empty slot 6, so an unknown write mode is fatal even when there
	// is no image to write.
	p.fileWriteMode = 3;
	EXPECT_DEATH(wiz->processWizImage(p), "processWizImage: processMode 4 unhandled fileWriteMode 3");
}

// Two equal states are stored and one is remapped, which shows that the request changes the state
// it names and leaves its neighbour alone.
TEST_F(WizEditing, RemapRequestsMarkTheTable) {
	start();
	WizState s = rawState(wizPicture(1, 1, [](int, int) { return 0; }));
	s.rmap = true;
	image(1, multImage({s, s}));
	Scumm::WizParameters p = request(6, 1, Scumm::kWPFRemap | Scumm::kWPFState);
	p.img.state = 1;
	// remapEntries lists the colours to change, while remapNewColor is indexed by the colour
	// itself and not by the place in the list. The second entry is 200, so its new colour is at
	// remapNewColor[200].
	p.remapCount = 2;
	p.remapEntries[0] = 7;
	p.remapEntries[1] = 200;
	p.remapNewColor[7] = 70;
	p.remapNewColor[200] = 20;
	wiz->processWizImage(p);
	// An RMAP block begins with a four byte marker and the table follows, hence the 4 added to
	// each colour: the entry for colour 7 is at r1[11]. Colour 8 was not listed and maps to
	// itself.
	const byte *r1 = wiz->findWizBlock(Scumm::makeTag('R', 'M', 'A', 'P'), 1, 1);
	const byte *r0 = wiz->findWizBlock(Scumm::makeTag('R', 'M', 'A', 'P'), 1, 0);
	EXPECT_EQ(READ_BE_UINT32(r1), Wiz::kRemapMarker);
	EXPECT_EQ(r1[4 + 7], 70);
	EXPECT_EQ(r1[4 + 200], 20);
	EXPECT_EQ(r1[4 + 8], 8);
	// State 0 still has a zero marker, so its table was not touched.
	EXPECT_EQ(READ_BE_UINT32(r0), 0u);
	// A count this large would run far past remapEntries if it were followed. The check is simply
	// that the call returns.
	p.remapCount = 1 << 30;
	wiz->processWizImage(p);
	EXPECT_DEATH(wiz->processWizImage(request(6, 9, Scumm::kWPFRemap)), "iwiz");
}

// The offsets below follow from the order of the blocks: AWIZ header 8, WIZH 20, RGBS 776, SPOT
// 16, RMAP 268 and WIZD header 8 add up to 1096 bytes before the pixels. A 5 x 2 image thus has
// size 1106 and its WIZD size 18. Tags' sizes are big endian, the WIZH fields little endian.
TEST_F(WizEditing, BlankImagesAreLaidOutAndBounded) {
	start();
	// Red equals the colour number, so the RGBS byte for colour 50, at 36 + 3 * 50, must be 50.
	for (int i = 0; i < 256; i++)
		e->setPalColor(i, i, 1, 2);
	// The first case passes no flags, so its 3, 3, 9 and 9 must be ignored: the image gets the
	// default 640 x 480 and a hotspot of 0, 0.
	struct Case {
		int flags, w, h, x, y;
		int wantW, wantH;
	} cases[] = {
	    {0, 3, 3, 9, 9, 640, 480},
	    {Scumm::kWPFEmptyWidth | Scumm::kWPFEmptyHeight | Scumm::kWPFPosition, 5, 2, 40, -3, 5, 2},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.wantW);
		Scumm::WizParameters p = request(8, 2, c.flags);
		p.emptyWidth = c.w;
		p.emptyHeight = c.h;
		p.img.x1 = c.x;
		p.img.y1 = c.y;
		wiz->processWizImage(p);
		EXPECT_EQ(result(), 0);
		const byte *res = e->getResourceAddress(Scumm::rtImage, 2);
		ASSERT_TRUE(res);
		const uint32 n = (uint32)(c.wantW * c.wantH);
		EXPECT_EQ(READ_BE_UINT32(res + 4), n + 1096);
		EXPECT_EQ(READ_LE_UINT32(res + 16), 0u);
		EXPECT_EQ(READ_LE_UINT32(res + 20), (uint32)c.wantW);
		EXPECT_EQ(res[36 + 3 * 50], 50);
		EXPECT_EQ(std::string((const char *)res + 804, 4), "SPOT");
		EXPECT_EQ(std::string((const char *)res + 820, 4), "RMAP");
		EXPECT_EQ(res[832 + 99], 99);
		EXPECT_EQ(READ_BE_UINT32(res + 1092), n + 8);
		EXPECT_EQ(pixelsOf(2), std::vector<uint8_t>(n, 0));
		int16 hx, hy;
		wiz->loadImgSpot(2, 0, hx, hy);
		EXPECT_EQ(hx, (c.flags & Scumm::kWPFPosition) ? c.x : 0);
		EXPECT_EQ(hy, (c.flags & Scumm::kWPFPosition) ? c.y : 0);
	}
	// Sizes no image can have are refused.
	for (int w : {-1, 100000}) {
		// The width alone is flagged, so the height is the default. A refused request reports -1
		// and leaves the slot empty.
		Scumm::WizParameters p = request(8, 3, Scumm::kWPFEmptyWidth);
		p.emptyWidth = w;
		wiz->processWizImage(p);
		EXPECT_EQ(result(), -1);
		EXPECT_FALSE(e->getResourceAddress(Scumm::rtImage, 3));
	}
}

// Mode 9 fills an area, mode 10 draws a line and mode 11 sets one pixel. Each test starts from an
// image of zeros, so counting a colour gives the number of pixels painted.
TEST_F(WizEditing, FillsStayInsideTheImageAndItsClipBox) {
	start();
	const int W = 16, H = 12;
	auto blank = [&]() { image(1, awizImage(rawState(wizPicture(W, H, [](int, int) { return 0; })))); };
	auto count = [&](int color) {
		int n = 0;
		for (uint8_t c : pixelsOf(1))
			n += c == color;
		return n;
	};
	e->globalVar(93) = 0x133; // its low byte is the default colour

	// For an area the right and bottom edges are outside: (2, 3, 6, 5) paints 4 x 2 = 8 pixels,
	// and (-5, -5, 3, 2) keeps 3 x 2 = 6 inside the image. For a line fillBox holds its two end
	// points, and for a pixel its left and top are the point.
	struct Case {
		const char *name;
		int mode, flags;
		Common::Rect fillBox, box;
		int color, painted;
	} cases[] = {
	    {"whole image", 9, 0, Common::Rect(), Common::Rect(), 0x33, W * H},
	    {"rectangle", 9, Scumm::kWPFFillBox | Scumm::kWPFFillColor, Common::Rect(2, 3, 6, 5), Common::Rect(), 7, 8},
	    {"rectangle clipped by the image", 9, Scumm::kWPFFillBox | Scumm::kWPFFillColor, Common::Rect(-5, -5, 3, 2),
	     Common::Rect(), 7, 6},
	    {"rectangle outside", 9, Scumm::kWPFFillBox | Scumm::kWPFFillColor, Common::Rect(20, 20, 30, 30),
	     Common::Rect(), 7, 0},
	    {"clip box", 9, Scumm::kWPFClipBox | Scumm::kWPFFillColor, Common::Rect(), Common::Rect(0, 0, 2, 2), 7, 4},
	    {"clip box outside", 9, Scumm::kWPFClipBox | Scumm::kWPFFillColor, Common::Rect(), Common::Rect(30, 0, 40, 2),
	     7, 0},
	    {"pixel", 11, Scumm::kWPFFillBox | Scumm::kWPFFillColor, Common::Rect(3, 4, 3, 4), Common::Rect(), 7, 1},
	    {"pixel outside", 11, Scumm::kWPFFillBox | Scumm::kWPFFillColor, Common::Rect(16, 4, 16, 4), Common::Rect(),
	     7, 0},
	    {"pixel without its point", 11, Scumm::kWPFFillColor, Common::Rect(), Common::Rect(), 7, 0},
	    {"line leaving the image", 10, Scumm::kWPFFillBox | Scumm::kWPFFillColor, Common::Rect(-4, 0, 20, 0),
	     Common::Rect(), 7, W},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		blank();
		Scumm::WizParameters p = request(c.mode, 1, c.flags);
		p.fillBox = c.fillBox;
		p.box = c.box;
		p.fillColor = c.color;
		wiz->processWizImage(p);
		EXPECT_EQ(count(c.color), c.painted);
	}

	// The line from (10, 10) to (13, 11).
	blank();
	// Both ends are painted. The line is 3 wide and 1 high, so it has one pixel in each of 4
	// columns and steps down between columns 11 and 12.
	Scumm::WizParameters p = request(10, 1, Scumm::kWPFFillBox | Scumm::kWPFFillColor);
	p.fillBox = Common::Rect(10, 10, 13, 11);
	p.fillColor = 9;
	wiz->processWizImage(p);
	std::vector<uint8_t> px = pixelsOf(1);
	for (auto pt : std::vector<std::pair<int, int>>{{10, 10}, {11, 10}, {12, 11}, {13, 11}})
		EXPECT_EQ(px[pt.second * W + pt.first], 9) << pt.first << "," << pt.second;
	EXPECT_EQ(count(9), 4);
	// Steep and backwards.
	blank();
	// The box is a pair of end points here, so right may be less than left. The line goes up 9
	// rows and back 2 columns, which gives one pixel in each of 10 rows.
	p.fillBox.left = 5;
	p.fillBox.top = 9;
	p.fillBox.right = 3;
	p.fillBox.bottom = 0;
	wiz->processWizImage(p);
	EXPECT_EQ(count(9), 10);
	EXPECT_EQ(pixelsOf(1)[9 * W + 5], 9);
	EXPECT_EQ(pixelsOf(1)[0 * W + 3], 9);

	// Pixels that lie beyond a short WIZD are not written.
	WizState shortOne = rawState(wizPicture(W, H, [](int, int) { return 0; }));
	// The header still says 16 x 12, but the block has 32 bytes, two rows.
	shortOne.wizdOverride = std::string(W * 2, '\0');
	image(1, awizImage(shortOne));
	// fillColor is 0 and its flag is off, so the 0x33 counted next comes from variable 93.
	wiz->processWizImage(request(9, 1, 0));
	EXPECT_EQ(count(0x33), W * 2);

	// A missing image is left alone; an RLE one cannot be filled.
	wiz->processWizImage(request(9, 20, 0));
	WizState rle = rawState(wizPicture(2, 2, [](int, int) { return 1; }));
	rle.compression = 1;
	image(2, awizImage(rle));
	EXPECT_DEATH(wiz->processWizImage(request(9, 2, 0)), "c == 0");
}

// Asks two questions of the same pixel: whether the hit test finds it opaque, and which colour it
// has. Where there is no pixel to read, the colour is the value of VAR_WIZ_TCOLOR, which start()
// sets to 5.
TEST_F(WizEditing, PixelQueriesFollowTheEncoding) {
	start();
	// RLE: skip 2, run of 3 of colour 8, literal 4 5.
	WizState rle;
	rle.compression = 1;
	rle.picture.w = 7;
	rle.picture.h = 2;
	// The first line has 6 code bytes. 05 is (2 << 1) | 1, a skip of 2; 0A is (2 << 2) | 2, a run
	// of 3; 04 is 1 << 2, a literal of 2. The second line has no codes and is transparent
	// throughout.
	rle.wizdOverride = le16(6) + "\x05\x0a\x08\x04\x04\x05" + le16(0);
	image(1, awizImage(rle));
	WizState raw = rawState(wizPicture(10, 2, [](int x, int y) { return y == 0 && x == 9 ? 5 : 20 + x; }));
	image(2, awizImage(raw));

	// In the RLE image column 6 has colour 5 and is opaque all the same, since a literal wrote it.
	// Flipped, x 0 asks for that column. For the raw image the flip moves the hit test to column
	// 9, which is transparent, while the colour returned is 20, that of column 0.
	struct Case {
		int res, he, x, y, flags;
		int opaque, color;
	} cases[] = {
	    {1, 90, 0, 0, 0, 0, 5},   {1, 90, 1, 0, 0, 0, 5},   {1, 90, 2, 0, 0, 1, 8},
	    {1, 90, 4, 0, 0, 1, 8},   {1, 90, 5, 0, 0, 1, 4},   {1, 90, 6, 0, 0, 1, 5},
	    {1, 90, 3, 1, 0, 0, 5},   {1, 90, 7, 0, 0, 0, 5},   {1, 90, -1, 0, 0, 0, 5},
	    {1, 90, 0, 0, Scumm::kWIFFlipX, 1, 5},
	    // Raw images below HE 9.9 are never opaque to the hit test; their colour is the variable's.
	    {2, 90, 3, 0, 0, 0, 5},   {2, 99, 3, 0, 0, 1, 23},  {2, 99, 9, 0, 0, 0, 5},
	    {2, 99, 0, 0, Scumm::kWIFFlipX, 0, 20}, {2, 99, 12, 0, 0, 0, 5},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "image " << c.res << " HE " << c.he << " at " << c.x << "," << c.y);
		e->_heversion = (uint8)c.he;
		EXPECT_EQ(wiz->isWizPixelNonTransparent(c.res, 0, c.x, c.y, c.flags), c.opaque);
		EXPECT_EQ(wiz->getWizPixelColor(c.res, 0, c.x, c.y, c.flags), c.color);
	}
	e->_heversion = 71;
	// The two queries treat an encoding they cannot read differently: the hit test answers 0, the
	// colour query stops the program.
	WizState two = rawState(wizPicture(2, 2, [](int, int) { return 1; }));
	two.compression = 2;
	image(3, awizImage(two));
	EXPECT_EQ(wiz->isWizPixelNonTransparent(3, 0, 0, 0, 0), 0);
	EXPECT_DEATH(wiz->getWizPixelColor(3, 0, 0, 0, 0), "getWizPixelColor: Unhandled wiz compression type 2");
	e->VAR_WIZ_TCOLOR = 0xFF;
	EXPECT_DEATH(wiz->getWizPixelColor(2, 0, 0, 0, 0), "_vm->VAR_WIZ_TCOLOR");
}

TEST(WizHistogram, CountsThePixelsOfTheArea) {
	// Columns 0 to 2 hold 1; the others hold 2, with 5 in the middle row. That makes 9 ones, 6
	// twos and 3 fives. Since 5 is the transparent colour given to the encoder, the fives become
	// skips.
	const WizPicture pic = wizPicture(6, 3, [](int x, int y) { return x < 3 ? 1 : (y == 1 ? 5 : 2); });
	const std::string rle = wizRleLines(pic, 5);
	// The second area covers columns 2 to 4 of rows 1 and 2: column 2 gives 2 ones, row 2 gives 2
	// twos, and the fives in row 1 are not compared.
	struct Case {
		Common::Rect r;
		uint32 ones, twos;
	} cases[] = {{Common::Rect(0, 0, 6, 3), 9, 6}, {Common::Rect(2, 1, 5, 3), 2, 2}, {Common::Rect(4, 0, 5, 1), 0, 1}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.r.left << "," << c.r.top);
		uint32 raw[256] = {}, coded[256] = {};
		Wiz::computeRawWizHistogram(raw, pic.pixels.data(), (uint32)pic.pixels.size(), 6, c.r);
		Wiz::computeRLEWizHistogram(coded, (const byte *)rle.data(), (uint32)rle.size(), c.r);
		EXPECT_EQ(raw[1], c.ones);
		EXPECT_EQ(raw[2], c.twos);
		EXPECT_EQ(coded[1], c.ones);
		EXPECT_EQ(coded[2], c.twos);
		// Skipped pixels count nothing.
		EXPECT_EQ(coded[5], 0u);
	}
	// Rows past the data end the count.
	uint32 raw[256] = {};
	// Twelve bytes are two rows of 6, although the area asks for three rows.
	Wiz::computeRawWizHistogram(raw, pic.pixels.data(), 12, 6, Common::Rect(0, 0, 6, 3));
	EXPECT_EQ(raw[1] + raw[2] + raw[5], 12u);
}

TEST_F(WizEditing, ImageCursorsTakeTheirClampedHotspot) {
	start();
	// Column 0 has the game's transparent colour 5. The hotspot of 40, -3 lies outside the allowed
	// range on both axes, so it is brought to 32 and 0.
	WizState s = rawState(wizPicture(4, 3, [](int x, int) { return x == 0 ? 5 : 30 + x; }));
	s.spot = true;
	s.spotX = 40;
	s.spotY = -3;
	image(1, awizImage(s));
	wiz->loadWizCursor(1);
	EXPECT_EQ(e->_cursor.hotX, 32);
	EXPECT_EQ(e->_cursor.hotY, 0);
	EXPECT_EQ(e->_cursor.width, 4);
	EXPECT_EQ(e->_cursor.height, 3);
	// Transparent pixels become the cursor's own transparent colour.
	EXPECT_EQ(e->_cursorPixels[0], 255);
	EXPECT_EQ(e->_cursorPixels[1], 31);
}

// Auxiliary frames use codes shaped like those of RLE images, but the third kind carries no
// colours: it copies from the background at the column being drawn. In the frame below 08 is (3 -
// 1) << 2, a copy of 3, and 1E is (7 << 2) | 2, a fill of 8.
TEST(WizAuxFrames, CodesFillCopyAndSkipInsideTheScreen) {
	const int W = 8, H = 3;
	// Line 0: skip 1, fill 2 with 7, copy 3 from the background; line 1 empty; line 2 fill 8.
	const std::string frame = le16(4) + "\x03\x06\x07\x08" + le16(0) + le16(2) + std::string("\x1E\x09", 2);
	struct Case {
		int x, y;
		std::vector<uint8_t> row0, row2;
	} cases[] = {
	    {0, 0, {0, 7, 7, 63, 64, 65, 0, 0}, {9, 9, 9, 9, 9, 9, 9, 9}},
	    {3, 0, {0, 0, 0, 0, 7, 7, 66, 67}, {0, 0, 0, 9, 9, 9, 9, 9}},
	    // Clipped on the left: the frame's codes start at the clipped edge.
	    {-2, 0, {0, 7, 7, 63, 64, 65, 0, 0}, {9, 9, 9, 9, 9, 9, 0, 0}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.x);
		std::vector<uint8_t> dst(W * H, 0), bg(W * H);
		// A background byte tells its column: 63 was copied from column 3. At x 3 the copy falls
		// on columns 6 and 7, gives 66 and 67, and is cut at the screen's edge.
		for (int i = 0; i < W * H; i++)
			bg[i] = (uint8_t)(60 + i % W);
		Wiz::copyAuxImage(dst.data(), bg.data(), (const byte *)frame.data(), (uint32)frame.size(), W, H, c.x, c.y, 8,
		                  3);
		EXPECT_EQ(std::vector<uint8_t>(dst.begin(), dst.begin() + W), c.row0);
		EXPECT_EQ(std::vector<uint8_t>(dst.begin() + W, dst.begin() + 2 * W), std::vector<uint8_t>(W, 0));
		EXPECT_EQ(std::vector<uint8_t>(dst.begin() + 2 * W, dst.end()), c.row2);
	}
	// A frame whose lines claim more than it holds.
	const std::string broken = le16(500) + "\x06";
	// The block is exactly as long as the three bytes of data, so a memory checker sees a read
	// past them. The line claims 500 code bytes and holds one, a fill that lacks its colour.
	uint8_t *heap = (uint8_t *)malloc(broken.size());
	memcpy(heap, broken.data(), broken.size());
	std::vector<uint8_t> dst(W * H, 0);
	Wiz::copyAuxImage(dst.data(), nullptr, heap, (uint32)broken.size(), W, H, 0, 0, 8, 3);
	free(heap);
	// The frame lies wholly off the screen, so the missing background must not be read either.
	Wiz::copyAuxImage(dst.data(), nullptr, (const byte *)frame.data(), (uint32)frame.size(), W, H, 50, 50, 8, 3);
}

} // End of namespace wiz_he_files_test
} // End of namespace ScummTest
