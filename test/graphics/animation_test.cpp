// The cut-scene base: no movie opens, the colour tables and their rebuilding, and the
// centred YUV 4:2:0 conversion.
#include "graphics/animation.h"

#include "common/scaler/scaler.h"
#include "support/recording_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A platform that packs colours as 555 or 565 and counts the conversions.
class PixelFormatSystem : public TestSupport::RecordingSystem {
public:
	// Has to agree with the format given to setScalerPixelFormat, so a test that changes one
	// changes both.
	int format = 565;
	// Calls the tests make themselves to work out expected colours count too, so compare it before
	// making any.
	int conversions = 0;
	OverlayColor RGBToColor(uint8 r, uint8 g, uint8 b) override {
		conversions++;
		// Green keeps five bits here and six in the 565 form below, so white is 0x7FFF in one and
		// 0xFFFF in the other.
		if (format == 555)
			return (OverlayColor)(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
		return (OverlayColor)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
	}
};

class TestPlayer : public Graphics::BaseAnimationState {
public:
	std::vector<OverlayColor> frame;

	// The base is built before frame exists, so _overlay can be set in the body but not through
	// the base's constructor. 0xBEEF marks pixels no frame has covered.
	TestPlayer(OSystem *sys, int w, int h) : BaseAnimationState(nullptr, sys, w, h), frame(w * h, 0xBEEF) {
		_overlay = frame.data();
	}
	void drawYUV(int width, int height, byte *const *planes) override { plotYUV(width, height, planes); }

	const int16 *colorTab() const { return _colorTab; }
	const uint16 *rgbToPix() const { return _rgbToPix; }
	int lutCalcNum() const { return _lutCalcNum; }
	Audio::SoundHandle bgSound() const { return _bgSound; }
	OverlayColor at(int x, int y) const { return frame[y * _movieWidth + x]; }
};

// Y, Cb and Cr planes of one frame.
struct Frame {
	// The colour planes have half the size rounded down, one value for a 2 by 2 block: a 3 by 3
	// frame has a single Cb and a single Cr.
	std::vector<byte> y, cb, cr;
	byte *planes[3];
	Frame(int w, int h, byte luma, byte cbv, byte crv)
		: y(w * h, luma), cb((w / 2) * (h / 2), cbv), cr((w / 2) * (h / 2), crv) {
		planes[0] = y.data();
		planes[1] = cb.data();
		planes[2] = cr.data();
	}
};

class AnimationTest : public testing::Test {
protected:
	PixelFormatSystem sys;
	// The scaler's format is global. Setting it before and after keeps the 555 test from affecting
	// others.
	void SetUp() override { setScalerPixelFormat(565); }
	void TearDown() override { setScalerPixelFormat(565); }
};

TEST_F(AnimationTest, NoMovieEverPlays) {
	TestPlayer p(&sys, 640, 480);
	EXPECT_EQ(p.bgSound(), -1);
	EXPECT_EQ(p.lutCalcNum(), 0);
	EXPECT_EQ(p.colorTab(), nullptr);
	EXPECT_FALSE(p.init("intro"));
	EXPECT_FALSE(p.decodeFrame());
	EXPECT_EQ(p.createAudioStream("no_such_movie_track"), nullptr);
}

TEST_F(AnimationTest, ColourTables) {
	TestPlayer p(&sys, 16, 16);
	p.buildLookup();
	EXPECT_EQ(p.lutCalcNum(), 565);
	const int16 *t = p.colorTab();
	// In table order these are Cr to red, Cr to green, Cb to green and Cb to blue, the order in
	// which the block test below adds them up.
	const double factors[4] = {1.4013377926421404, -0.7136038186157518, -0.34441087613293053, 1.7734138972809665};
	for (int table = 0; table < 4; table++) {
		for (int i : {0, 1, 100, 127, 128, 129, 200, 255}) {
			// Rounded toward zero, not down: entry 0 of the first table is -128 * 1.40134 =
			// -179.37, stored as -179.
			const int expected = (int)std::trunc((i - 128) * factors[table]);
			EXPECT_EQ(t[table * 256 + i], expected) << table << " " << i;
		}
	}
	const uint16 *pix = p.rgbToPix();
	for (int channel = 0; channel < 3; channel++) {
		// A channel has 768 entries: 256 for sums below zero, the 256 real values, and 256 for
		// sums past 255. Luma plus shift can thus be looked up at offset 256 without a separate
		// clamp.
		const uint16 *c = pix + channel * 768;
		for (int v : {0, 1, 128, 255}) {
			const uint8 r = channel == 0 ? (uint8)v : 0, g = channel == 1 ? (uint8)v : 0, b = channel == 2 ? (uint8)v : 0;
			EXPECT_EQ(c[256 + v], sys.RGBToColor(r, g, b));
		}
		EXPECT_EQ(c[0], c[256]);
		EXPECT_EQ(c[255], c[256]);
		EXPECT_EQ(c[512], c[511]);
		EXPECT_EQ(c[767], c[511]);
	}
}

TEST_F(AnimationTest, TablesAreRebuiltOnlyForANewPixelFormat) {
	TestPlayer p(&sys, 16, 16);
	p.buildLookup();
	const int first = sys.conversions;
	EXPECT_EQ(first, 3 * 256);
	p.buildLookup();
	EXPECT_EQ(sys.conversions, first);

	sys.format = 555;
	setScalerPixelFormat(555);
	p.buildLookup();
	EXPECT_EQ(p.lutCalcNum(), 555);
	// The new format costs one more full build of 768 conversions, while the repeated call above
	// cost none.
	EXPECT_EQ(sys.conversions, 2 * first);
	EXPECT_EQ(p.rgbToPix()[768 + 511], 0x1F << 5); // green in 555
}

TEST_F(AnimationTest, GreysBlackAndWhite) {
	TestPlayer p(&sys, 4, 2);
	p.buildLookup();
	struct Case {
		byte y, cb, cr;
		OverlayColor expected;
	};
	// Chroma 128 means no shift, so the first three are plain greys. In the last, Cr 255 adds 177
	// to red, which clamps at 255, and takes 90 from green, leaving 165.
	const Case cases[] = {
	    {0, 128, 128, 0x0000},
	    {255, 128, 128, 0xFFFF},
	    {128, 128, 128, sys.RGBToColor(128, 128, 128)},
	    // Sums past 255 clamp: full luma with a strong red shift stays white-red.
	    {255, 128, 255, (OverlayColor)(sys.RGBToColor(255, 0, 0) | sys.RGBToColor(0, 255 - 90, 0) | sys.RGBToColor(0, 0, 255))},
	};
	for (const Case &c : cases) {
		Frame f(4, 2, c.y, c.cb, c.cr);
		p.drawYUV(4, 2, f.planes);
		for (int y = 0; y < 2; y++)
			for (int x = 0; x < 4; x++)
				EXPECT_EQ(p.at(x, y), c.expected) << (int)c.y << " " << (int)c.cb << " " << (int)c.cr;
	}
}

TEST_F(AnimationTest, EachBlockUsesItsOwnColourAndEachPixelItsOwnLuma) {
	TestPlayer p(&sys, 4, 2);
	p.buildLookup();
	Frame f(4, 2, 0, 128, 128);
	// The list is as long as the plane, so the vector keeps its storage and planes[0] stays valid.
	f.y = {10, 20, 30, 40, 50, 60, 70, 80};
	f.cr[1] = 200; // the right block
	p.drawYUV(4, 2, f.planes);
	const uint16 *pix = p.rgbToPix();
	const int16 *t = p.colorTab();
	for (int y = 0; y < 2; y++) {
		for (int x = 0; x < 4; x++) {
			const int l = f.y[y * 4 + x];
			const int cr = x < 2 ? 128 : 200;
			// Green adds two shifts, one from Cr and one from Cb. Cb stays at 128 in both blocks,
			// so its shifts are zero and the right block differs through Cr alone.
			const OverlayColor expected = pix[256 + l + t[cr]] | pix[768 + 256 + l + t[256 + cr] + t[512 + 128]] |
			                              pix[1536 + 256 + l + t[768 + 128]];
			EXPECT_EQ(p.at(x, y), expected) << x << "," << y;
		}
	}
}

TEST_F(AnimationTest, SmallFrameIsCentred) {
	TestPlayer p(&sys, 8, 6);
	Frame f(4, 2, 255, 128, 128);
	p.drawYUV(4, 2, f.planes); // the tables are built on first use
	for (int y = 0; y < 6; y++)
		for (int x = 0; x < 8; x++) {
			// The margins are (8 - 4) / 2 = 2 columns and (6 - 2) / 2 = 2 rows. Outside them the
			// buffer must keep its 0xBEEF.
			const bool inside = x >= 2 && x < 6 && y >= 2 && y < 4;
			EXPECT_EQ(p.at(x, y), inside ? 0xFFFF : 0xBEEF) << x << "," << y;
		}
}

TEST_F(AnimationTest, FrameLargerThanTheMovieIsCut) {
	TestPlayer p(&sys, 4, 2);
	p.buildLookup();
	Frame f(8, 6, 0, 128, 128);
	for (int y = 0; y < 6; y++)
		for (int x = 0; x < 8; x++)
			f.y[y * 8 + x] = (byte)(y * 8 + x);
	p.drawYUV(8, 6, f.planes);
	// Offset (-2, -2): movie pixel (x, y) shows frame pixel (x + 2, y + 2).
	for (int y = 0; y < 2; y++)
		for (int x = 0; x < 4; x++) {
			// The top left movie pixel shows luma 2 * 8 + 2 = 18. Neutral chroma makes it a grey,
			// so a wrong offset gives a different shade.
			const int l = (y + 2) * 8 + x + 2;
			EXPECT_EQ(p.at(x, y), sys.RGBToColor((uint8)l, (uint8)l, (uint8)l)) << x << "," << y;
		}
}

TEST_F(AnimationTest, OddSizesLeaveTheLastColumnAndRow) {
	TestPlayer p(&sys, 3, 3);
	// One 2 by 2 block fits in 3 by 3, so the four pixels at the top left turn white and the odd
	// column and row keep the marker.
	Frame f(3, 3, 255, 128, 128);
	p.drawYUV(3, 3, f.planes);
	for (int y = 0; y < 3; y++)
		for (int x = 0; x < 3; x++)
			EXPECT_EQ(p.at(x, y), (x < 2 && y < 2) ? 0xFFFF : 0xBEEF) << x << "," << y;
}

} // End of anonymous namespace
