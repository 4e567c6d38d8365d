// Tests of the save-game thumbnails, made from a platform whose screen the test sets.
#include "common/scaler/thumbnail.h"

#include "common/scaler/scaler.h"
#include "graphics/surface.h"
#include "support/recording_system.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The recording platform with a game screen that can be copied out (or not).
class ThumbnailSystem : public TestSupport::RecordingSystem {
public:
	// Makes grabRawScreen fail; platform() clears it again for the next test.
	bool grabFails = false;

	// Copies the 8-bit screen in one block, which works as long as the surface rows follow each
	// other without padding. On failure the surface is not touched.
	bool grabRawScreen(Graphics::Surface *surf) override {
		if (grabFails)
			return false;
		surf->create((uint16)getWidth(), (uint16)getHeight(), 1);
		memcpy(surf->pixels, screen.data(), screen.size());
		return true;
	}
};

// Set by the factory below and shared by the tests of this file; it lives until the process ends.
ThumbnailSystem *s_system = nullptr;

OSystem *createThumbnailSystem() {
	s_system = new ThumbnailSystem();
	return s_system;
}

// The first call registers the factory and has OSystem::instance() run it, which sets s_system.
// Later calls reuse that object, so the reset is what keeps one test's screen from reaching the
// next.
ThumbnailSystem &platform() {
	if (!s_system) {
		OSystem::setCreateFunc(createThumbnailSystem);
		OSystem::instance();
	}
	s_system->reset();
	s_system->grabFails = false;
	return *s_system;
}

// Drops the low bits of each channel, so 255 becomes 31 for red and blue and 63 for green.
uint16 rgb565(int r, int g, int b) {
	return (uint16)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

class ThumbnailTest : public testing::Test {
protected:
	// Clearing the palette makes index 0 black, which the tests of padded areas rely on. The empty
	// surface gives the failure tests a null pixel pointer to check and TearDown something valid
	// to free.
	void SetUp() override {
		system = &platform();
		memset(system->palette, 0, sizeof(system->palette));
		// Index 1 white, 2 pure red, 3 pure blue.
		setColor(1, 255, 255, 255);
		setColor(2, 255, 0, 0);
		setColor(3, 0, 0, 255);
		thumb = Graphics::Surface{};
	}
	void TearDown() override {
		thumb.free();
		setScalerPixelFormat(565);
	}
	// An entry takes four bytes; the fourth stays 0 from SetUp.
	void setColor(int i, byte r, byte g, byte b) {
		system->palette[i * 4] = r;
		system->palette[i * 4 + 1] = g;
		system->palette[i * 4 + 2] = b;
	}
	void screenSize(int w, int h) {
		system->initSize(w, h, 1);
	}
	// Does no clipping, so the rectangle must lie inside the current screen.
	void fill(int x0, int y0, int w, int h, byte index) {
		for (int y = y0; y < y0 + h; ++y)
			for (int x = x0; x < x0 + w; ++x)
				system->screen[y * system->getWidth() + x] = index;
	}
	// The pitch is in bytes, so the row is found through a byte pointer before the cast to pixels.
	uint16 at(int x, int y) const {
		return ((const uint16 *)((const byte *)thumb.pixels + y * thumb.pitch))[x];
	}

	ThumbnailSystem *system;
	Graphics::Surface thumb;
};

TEST_F(ThumbnailTest, ThumbnailSizes) {
	// Screens 320 wide are halved and those 640 wide quartered. A 256 wide screen is first padded
	// to 320, and a 720 wide one is cut to 640x400, which is why its 480 rows give 100 and not
	// 120.
	struct Case {
		int w, h, thumbH;
	} cases[] = {{320, 200, 100}, {320, 240, 120}, {640, 480, 120}, {640, 400, 100}, {720, 480, 100}, {256, 200, 100}};
	for (const Case &c : cases) {
		screenSize(c.w, c.h);
		ASSERT_TRUE(createThumbnailFromScreen(&thumb)) << c.w << "x" << c.h;
		EXPECT_EQ(160, thumb.w);
		EXPECT_EQ(c.thumbH, thumb.h);
		EXPECT_EQ(2, thumb.bytesPerPixel);
	}
}

TEST_F(ThumbnailTest, TwoByTwoBlocksAreAveraged) {
	screenSize(320, 200);
	fill(0, 0, 320, 200, 1);
	// The block at thumbnail pixel (3, 5): two red and two blue pixels.
	fill(6, 10, 2, 1, 2);
	fill(6, 11, 2, 1, 3);
	ASSERT_TRUE(createThumbnailFromScreen(&thumb));
	EXPECT_EQ(rgb565(255, 255, 255), at(0, 0));
	EXPECT_EQ((15 << 11) | 15, at(3, 5)); // red 31 and blue 31 halved, fractions dropped
}

TEST_F(ThumbnailTest, FourByFourBlocksForWideScreens) {
	screenSize(640, 480);
	fill(0, 0, 640, 480, 1);
	// Block (1, 1) starts at screen pixel (4, 4). Eight of its 16 pixels are red and eight white,
	// so green is 8 * 63 / 16 = 31 and blue 8 * 31 / 16 = 15.
	fill(4, 4, 4, 2, 2); // the upper half of block (1, 1) red
	ASSERT_TRUE(createThumbnailFromScreen(&thumb));
	EXPECT_EQ(rgb565(255, 255, 255), at(0, 0));
	// Red stays 31; green 63 and blue 31 averaged over half the block: 31 and 15.
	EXPECT_EQ((31 << 11) | (31 << 5) | 15, at(1, 1));
}

TEST_F(ThumbnailTest, NarrowScreensAreCentredOnBlack) {
	screenSize(256, 200);
	fill(0, 0, 256, 200, 1);
	ASSERT_TRUE(createThumbnailFromScreen(&thumb));
	const uint16 white = rgb565(255, 255, 255);
	// The 256 screen columns shrink to 128, which fill thumbnail columns 16 to 143.
	for (int x = 0; x < 160; ++x) {
		const bool inside = x >= 16 && x < 144; // 32 black columns each side, halved
		EXPECT_EQ(inside ? white : 0, at(x, 50)) << x;
	}
}

TEST_F(ThumbnailTest, WideScreensAreCutFromRow28Column41) {
	screenSize(720, 480);
	// White covers exactly the part that is copied, so a cut shifted by one row or column would
	// mix black into the pixels at its edges. Its 240 rows become thumbnail rows 20 to 79.
	fill(41, 28, 640, 240, 1);
	ASSERT_TRUE(createThumbnailFromScreen(&thumb));
	const uint16 white = rgb565(255, 255, 255);
	EXPECT_EQ(0, at(80, 19));    // rows 0..79 of the cut stay black
	EXPECT_EQ(white, at(0, 20)); // screen row 28 at cut row 80
	EXPECT_EQ(white, at(159, 79));
	EXPECT_EQ(0, at(80, 80));
}

TEST_F(ThumbnailTest, ShortWideScreensAreNotReadPastTheirEnd) {
	// Only screen rows 28 to 99 can be copied. These 72 rows fill thumbnail rows 20 to 37, and
	// what follows stays black.
	screenSize(720, 100);
	fill(0, 0, 720, 100, 1);
	ASSERT_TRUE(createThumbnailFromScreen(&thumb));
	EXPECT_EQ(100, thumb.h);
	EXPECT_EQ(rgb565(255, 255, 255), at(0, 20));
	EXPECT_EQ(0, at(0, 40)); // screen row 100 and below do not exist
}

TEST_F(ThumbnailTest, UnusualHeightsStayInsideTheThumbnail) {
	// 480 rows by 2 would be 240 thumbnail rows; 201 is odd.
	for (int h : {480, 201, 3, 1}) {
		screenSize(320, h);
		fill(0, 0, 320, h, 1);
		ASSERT_TRUE(createThumbnailFromScreen(&thumb)) << h;
		EXPECT_EQ(160, thumb.w);
		// The thumbnail keeps a standard height whatever the screen has: 480 rows give 120, while
		// 201, 3 and 1 give 100.
		EXPECT_EQ(h % 240 == 0 ? 120 : 100, thumb.h);
	}
}

TEST_F(ThumbnailTest, WidthsThatCannotBeReducedFail) {
	screenSize(400, 200);
	EXPECT_FALSE(createThumbnailFromScreen(&thumb));
	EXPECT_EQ(nullptr, thumb.pixels);
}

TEST_F(ThumbnailTest, FailedScreenCopyFails) {
	screenSize(320, 200);
	system->grabFails = true;
	EXPECT_FALSE(createThumbnailFromScreen(&thumb));
	EXPECT_EQ(nullptr, thumb.pixels);
}

TEST_F(ThumbnailTest, AlwaysFiveSixFiveAndTheFormatIsKept) {
	// Pure red is 0xF800 in 565 but would be 0x7C00 in 555, so the pixel shows which format was
	// used. TearDown puts 565 back.
	setScalerPixelFormat(555);
	screenSize(320, 200);
	fill(0, 0, 320, 200, 2);
	ASSERT_TRUE(createThumbnailFromScreen(&thumb));
	EXPECT_EQ(0xF800, at(10, 10));
	EXPECT_EQ(555, gPixelFormat);
}

TEST_F(ThumbnailTest, GrabScreen565MapsThePalette) {
	screenSize(4, 2);
	fill(0, 0, 4, 2, 3);
	// Pixel (1, 1) of a screen four wide is element 1 * 4 + 1 = 5.
	fill(1, 1, 1, 1, 2);
	Graphics::Surface s{};
	ASSERT_TRUE(grabScreen565(&s));
	EXPECT_EQ(4, s.w);
	EXPECT_EQ(2, s.h);
	const uint16 *p = (const uint16 *)s.pixels;
	EXPECT_EQ(0x001F, p[0]);
	EXPECT_EQ(0xF800, p[5]);
	s.free();
}

TEST(ThumbnailReduceTest, OtherWidthsLeaveTheOutputAlone) {
	uint16 src[400 * 2] = {0};
	uint16 dst[200] = {0};
	for (uint16 &p : dst)
		p = 0x1234;
	// Pitches are in bytes: 800 for 400 source pixels, 400 for 200 output pixels. The refusal has
	// to come before the first write.
	EXPECT_FALSE(createThumbnail((const uint8 *)src, 800, (uint8 *)dst, 400, 400, 2));
	for (uint16 p : dst)
		EXPECT_EQ(0x1234, p);
}

TEST(ThumbnailReduceTest, BlockSizesMustFit) {
	uint16 src[16] = {0}, dst[4];
	// Width 3 breaks the factor 2 reduction. In the next call the width of 4 fits and only the
	// height of 2 is wrong.
	EXPECT_DEATH(createThumbnail_2_565((const uint8 *)src, 6, (uint8 *)dst, 4, 3, 2), "width % 2 == 0");
	EXPECT_DEATH(createThumbnail_4_565((const uint8 *)src, 8, (uint8 *)dst, 4, 4, 2), "height % 4 == 0");
}

} // End of anonymous namespace
