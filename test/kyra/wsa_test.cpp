// WSA movies built by the test: opening (own buffer, palette, the frame-count flag, no first
// frame), every frame shown either way round the loop, frames that do nothing, positions
// off the page, and damaged files refused naming them.
#include "kyra/wsamovie.h"

#include "kyra/kyra.h"
#include "kyra/screen.h"
#include "kyra_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using KyraTest::Bytes;

const int kW = 16, kH = 8;

class WsaTest : public KyraTest::GameFixture {
protected:
	// Frame k: a pattern of its own.
	static Bytes frame(int k) {
		Bytes f(kW * kH);
		for (int i = 0; i < kW * kH; ++i)
			f[i] = (uint8_t)(((i * (k + 3)) ^ (k * 29)) & 0x7F);
		return f;
	}
	static std::vector<Bytes> frames(int n) {
		std::vector<Bytes> v;
		for (int k = 0; k < n; ++k)
			v.push_back(frame(k));
		return v;
	}
	Kyra::WSAMovieV1 *open(const Bytes &file, int own, uint8 *pal = nullptr, bool cd = false) {
		return Kyra::KyraEngine::wsa_openData("TEST.WSA", file.data(), (uint32)file.size(), own, pal, cd);
	}
	// The block at (x, y) of a page.
	Bytes block(int page, int x, int y) {
		Bytes b(kW * kH);
		for (int r = 0; r < kH; ++r)
			for (int c = 0; c < kW; ++c)
				b[r * kW + c] = _vm->screen()->getPagePtr(page)[(y + r) * 320 + x + c];
		return b;
	}
};

TEST_F(WsaTest, EveryFrameEitherWayRound) {
	const std::vector<Bytes> f = frames(10);
	for (int own : {1, 0}) {
		memset(_vm->screen()->getPagePtr(2), 0, 64000);
		Kyra::WSAMovieV1 *wsa = open(KyraTest::wsaFile(f, kW, kH), own);
		ASSERT_NE(wsa, nullptr);
		EXPECT_EQ(wsa->numFrames, 10);
		EXPECT_EQ(wsa->currentFrame, 10) << "nothing shown yet";
		EXPECT_EQ((wsa->flags & Kyra::WSAMovieV1::kOwnBuffer) != 0, own == 1);
		// Frame 0 first, then a walk round the loop in both directions.
		for (int k : {0, 1, 2, 9, 1, 5, 4, 8, 0, 0, 3}) {
			_vm->wsa_play(wsa, k, 40, 30, 2);
			EXPECT_EQ(wsa->currentFrame, k);
			ASSERT_EQ(block(2, 40, 30), f[k]) << "frame " << k << (own ? " in its own buffer" : " on the page");
		}
		// Frame 11 of a 10-frame movie and negative frames do nothing; frame 10 is frame 0.
		_vm->wsa_play(wsa, 11, 40, 30, 2);
		_vm->wsa_play(wsa, -1, 40, 30, 2);
		EXPECT_EQ(block(2, 40, 30), f[3]);
		_vm->wsa_play(wsa, 10, 40, 30, 2);
		EXPECT_EQ(block(2, 40, 30), f[0]);
		EXPECT_EQ(_vm->wsa_getNumFrames(wsa), 10);
		_vm->wsa_close(wsa);
	}
	EXPECT_EQ(_vm->wsa_getNumFrames(nullptr), 0);
	_vm->wsa_close(nullptr);
}

TEST_F(WsaTest, AMovieWithoutAFirstFrameDrawsOverThePage) {
	const std::vector<Bytes> f = frames(3);
	KyraTest::WsaOptions options;
	options.firstFrame = false;
	Kyra::WSAMovieV1 *wsa = open(KyraTest::wsaFile(f, kW, kH, options), 0);
	ASSERT_NE(wsa, nullptr);
	EXPECT_TRUE(wsa->flags & Kyra::WSAMovieV1::kNoFirstFrame);
	// The page already shows frame 0; playing it leaves the page as it is.
	for (int r = 0; r < kH; ++r)
		memcpy(_vm->screen()->getPagePtr(2) + (50 + r) * 320 + 60, f[0].data() + r * kW, kW);
	_vm->wsa_play(wsa, 0, 60, 50, 2);
	EXPECT_EQ(block(2, 60, 50), f[0]);
	_vm->wsa_play(wsa, 1, 60, 50, 2);
	EXPECT_EQ(block(2, 60, 50), f[1]);
	_vm->wsa_play(wsa, 2, 60, 50, 2);
	_vm->wsa_play(wsa, 0, 60, 50, 2);
	EXPECT_EQ(block(2, 60, 50), f[0]);
	_vm->wsa_close(wsa);
}

TEST_F(WsaTest, PaletteAndCountFlag) {
	KyraTest::WsaOptions options;
	options.cd = true;
	options.countFlag = true;
	options.palette = KyraTest::testPalette();
	uint8 pal[768] = {0};
	Kyra::WSAMovieV1 *wsa = open(KyraTest::wsaFile(frames(2), kW, kH, options), 1, pal, true);
	ASSERT_NE(wsa, nullptr);
	EXPECT_EQ(wsa->numFrames, 2);
	EXPECT_TRUE(wsa->flags & Kyra::WSAMovieV1::kCountFlag);
	EXPECT_TRUE(wsa->flags & Kyra::WSAMovieV1::kHasPalette);
	EXPECT_EQ(memcmp(pal, options.palette.data(), 768), 0);
	_vm->wsa_play(wsa, 1, 0, 0, 2);
	EXPECT_EQ(block(2, 0, 0), frame(1));
	_vm->wsa_close(wsa);
}

TEST_F(WsaTest, MoviesPartlyOffThePage) {
	const std::vector<Bytes> f = frames(4);
	Kyra::WSAMovieV1 *wsa = open(KyraTest::wsaFile(f, kW, kH), 0);
	uint8 *page = _vm->screen()->getPagePtr(2);
	memset(page, 0, 64000);
	for (int k : {0, 1, 2, 3, 0})
		_vm->wsa_play(wsa, k, 312, 196, 2);
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 8; ++c)
			EXPECT_EQ(page[(196 + r) * 320 + 312 + c], f[0][r * kW + c]);
	_vm->wsa_play(wsa, 2, -8, -4, 2);
	_vm->wsa_play(wsa, 1, 40000, -9000, 2);
	_vm->wsa_close(wsa);
}

TEST_F(WsaTest, DamagedFilesAreRefused) {
	const Bytes good = KyraTest::wsaFile(frames(3), kW, kH);
	Bytes manyFrames = good;
	manyFrames[0] = 0xFF;
	manyFrames[1] = 0x70;
	Bytes wideFrames = good;
	wideFrames[3] = 0x10;
	Bytes offsetPast = good;
	offsetPast[8 + 8] = 0xFF;
	offsetPast[8 + 9] = 0xFF;
	const struct {
		Bytes file;
		const char *message;
	} cases[] = {
		{Bytes(good.begin(), good.begin() + 5), "WSA file 'TEST.WSA' of 5 bytes has no header"},
		{manyFrames, "offset table larger than the file"},
		{wideFrames, "larger than the screen"},
		{offsetPast, "frame offset 2 of 0xFFFF.* lies outside the frame data"},
		{Bytes(good.begin(), good.begin() + 20), "offset table larger than the file"},
	};
	for (const auto &c : cases)
		EXPECT_EXIT(open(c.file, 1), testing::ExitedWithCode(1), c.message);
}

} // End of anonymous namespace
