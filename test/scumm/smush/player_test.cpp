// The SMUSH player: built videos played headless on the ticking platform at their rate
// and ended by their end or the cut-scene key, and frame steps one by one: palettes,
// frame objects of every codec and size, padding, store and fetch, skips, zlib objects,
// jumps and the messages of damaged files.
#include "scumm/smush/smush_player.h"
#include "scumm/gfx.h"
#include "support/scumm/blocks.h"

#include "smush_fixture.h"

#include <string>
#include <vector>

namespace ScummTest {
namespace player_test {

using namespace ScummTestData;

// Colour i is (i + seed, 255 - i, i / 2), with the red byte wrapping past 255. Colour 10 of seed 0
// is therefore (10, 245, 5), which the tests look for, and a seed of 9 makes the first byte 9
// instead of 0.
Pixels testPalette(int seed = 0) {
	Pixels p(768);
	for (int i = 0; i < 256; i++) {
		p[3 * i] = (uint8_t)(i + seed);
		p[3 * i + 1] = (uint8_t)(255 - i);
		p[3 * i + 2] = (uint8_t)(i / 2);
	}
	return p;
}

// Draws 8x8 blocks with values from 1 to 104, so no pixel is 0. Moving to the next seed changes
// every pixel: the block term moves by +16 or -96 and the low term by +1 or -7, which never cancel
// out. Tests that tell neighbouring frames apart by comparing whole pictures depend on this.
Pixels frameOf(int width, int height, int seed) {
	Pixels p((size_t)width * height);
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
			p[(size_t)y * width + x] = (uint8_t)(1 + ((x / 8 + y / 8 + seed) % 7) * 16 + (seed & 7));
	return p;
}

// The codec argument changes only the number in the object's header. The payload stays codec 1
// data, which is how the codec 3 frame is made as well.
std::string codec1Object(const Pixels &p, int width = 320, int height = 200, int codec = 1) {
	return smushFrameObject(codec, 0, 0, width, height, codec1Encode(p, width, height));
}

// The frame count in the header is taken from the list, so the two agree in each video built here.
std::string video(const std::vector<std::string> &frames, const Pixels &palette = testPalette()) {
	return smushFile(smushAnimHeader(2, (int)frames.size(), palette), frames);
}

// Tests drive the player in one of two ways: play runs its own loop against the ticking clock,
// while openVideo followed by step advances it by hand with no clock involved.
class SmushPlayerTest : public SmushFixture {
protected:
	// The fonts go into the game's folder before the engine starts, so they are there when a
	// player is made.
	Scumm::ScummEngine *start(const char *gameid = "dig") {
		writeFonts(gameid);
		return startTicking(gameid);
	}
	// Needs openVideo first, which creates _player. The first step after it reads only the header,
	// so n + 1 steps are needed to see frame n, and one step past the last frame reaches the end
	// of the video.
	void step(int n = 1) {
		for (int i = 0; i < n; i++)
			_player->parseNextFrame();
	}
};

// A video of every codec plays at its rate on the timer thread's clock and ends at its
// end: each frame reaches the platform screen, the palette with it.
TEST_F(SmushPlayerTest, VideosPlayAtTheirRateAndEnd) {
	Scumm::ScummEngine *e = start();
	std::vector<Pixels> frames;
	for (int i = 0; i < 6; i++)
		frames.push_back(frameOf(320, 200, i));
	// Codecs 37 and 47 each get a frame that stands alone, encoded against nothing, and then one
	// encoded against that frame. The second of each pair comes out right only if the decoder kept
	// the picture before it.
	const std::vector<std::string> chunks = {
	    smushFrame({codec1Object(frames[0])}),
	    smushFrame({codec1Object(frames[1], 320, 200, 3)}),
	    smushFrame({smushFrameObject(37, 0, 0, 320, 200, codec37Encode({}, frames[2], 320, 200, 0))}),
	    smushFrame({smushFrameObject(37, 0, 0, 320, 200, codec37Encode(frames[2], frames[3], 320, 200, 1))}),
	    smushFrame({smushFrameObject(47, 0, 0, 320, 200, codec47Encode({}, frames[4], 320, 200, 0))}),
	    smushFrame({smushFrameObject(47, 0, 0, 320, 200, codec47Encode(frames[4], frames[5], 320, 200, 1))}),
	};
	writeFile("intro.san", video(chunks));
	std::vector<Pixels> shown;
	std::vector<uint32> at;
	// The callback holds references to locals of this test, while _ticking belongs to the fixture
	// and outlives them. It is therefore cleared as soon as play returns.
	_ticking.onUpdateScreen = [&] {
		shown.push_back(Pixels(_ticking.screen.begin(), _ticking.screen.end()));
		at.push_back(_ticking.millis);
	};
	_ticking.mouseVisible = true;
	// Taken before playing, to check that play leaves the main screen's pitch as it found it.
	const int pitch = e->_virtScreens[Scumm::kMainVirtScreen].pitch;
	Scumm::SmushPlayer player(e, 12);
	player.play("intro.san");
	_ticking.onUpdateScreen = nullptr;

	// Each frame once, in order; a presentation may repeat none and skip none.
	std::vector<Pixels> distinct;
	for (const Pixels &p : shown)
		if (distinct.empty() || distinct.back() != p)
			distinct.push_back(p);
	ASSERT_EQ(distinct.size(), frames.size());
	for (size_t i = 0; i < frames.size(); i++)
		EXPECT_EQ(distinct[i], frames[i]) << "frame " << i;
	// 12 frames a second: 83 ms apart, give or take the 10 ms round.
	for (size_t i = 1; i < at.size(); i++)
		EXPECT_NEAR((double)(at[i] - at[i - 1]), 1000.0 / 12, 11.0) << i;
	// The platform palette is read with four bytes per colour, unlike the three of the file.
	// Colour 10 has red 10 and green 255 - 10 = 245.
	EXPECT_EQ(_ticking.palette[4 * 10], 10);
	EXPECT_EQ(_ticking.palette[4 * 10 + 1], 245);
	EXPECT_TRUE(e->_videoSkipRequested);
	EXPECT_TRUE(_ticking.mouseVisible);
	EXPECT_EQ(e->_virtScreens[Scumm::kMainVirtScreen].pitch, pitch);
	EXPECT_TRUE(e->_fullRedraw);
	EXPECT_LT(_ticking.slept, 1000u);
}

// 200 frames at 10 a second would last about 20 seconds, so stopping before 600 ms can only come
// from the key. The bound allows one frame period of 100 ms after the press at 500 ms.
TEST_F(SmushPlayerTest, TheCutSceneKeyEndsAVideo) {
	Scumm::ScummEngine *e = start();
	e->_globalVars[e->VAR_CUTSCENEEXIT_KEY] = 27;
	std::vector<std::string> chunks;
	for (int i = 0; i < 200; i++)
		chunks.push_back(smushFrame({codec1Object(frameOf(320, 200, i))}));
	writeFile("long.san", video(chunks));
	// Comparing for equality presses the key on one tick only, not on each tick from then on.
	_ticking.afterTick = [&] {
		if (_ticking.millis == 500)
			_ticking.pushKey(27, 27);
	};
	Scumm::SmushPlayer player(e, 10);
	player.play("long.san");
	_ticking.afterTick = nullptr;
	EXPECT_GE(_ticking.millis, 500u);
	EXPECT_LT(_ticking.millis, 600u);
	EXPECT_EQ(g_timer ? 0 : 1, 0);
}

TEST_F(SmushPlayerTest, QuitAndSaveRequestsEndAVideo) {
	for (int request = 0; request < 2; request++) {
		Scumm::ScummEngine *e = start();
		std::vector<std::string> chunks(100, smushFrame({codec1Object(frameOf(320, 200, 1))}));
		writeFile("long.san", video(chunks));
		// The clock belongs to the fixture and is not replaced by the second start, so both the
		// request and the bound are measured from here.
		const uint32 begin = _ticking.millis;
		_ticking.afterTick = [&] {
			// Pass 0 asks to quit and pass 1 asks for a save or load. Either has to stop a video
			// of about 10 seconds within 100 ms.
			if (_ticking.millis - begin == 300) {
				if (request == 0)
					e->_quitRequested = true;
				else
					e->_pendingSaveLoad = 1;
			}
		};
		Scumm::SmushPlayer player(e, 10);
		player.play("long.san");
		_ticking.afterTick = nullptr;
		EXPECT_LT(_ticking.millis - begin, 400u) << request;
	}
}

// The player must return without letting any time pass, leaving the mouse pointer visible and
// itself not ready.
TEST_F(SmushPlayerTest, AMissingFileOnlyWarns) {
	Scumm::ScummEngine *e = start();
	_ticking.mouseVisible = true;
	const uint32 before = _ticking.millis;
	const size_t logged = _ticking.log.size();
	Scumm::SmushPlayer player(e, 12);
	player.play("none.san");
	EXPECT_EQ(_ticking.millis, before);
	EXPECT_TRUE(_ticking.mouseVisible);
	EXPECT_EQ(_ticking.log.size(), logged);
	EXPECT_FALSE(player._playerReady);
}

// With every timer slot taken nothing would end the video: it ends at once, warned.
TEST_F(SmushPlayerTest, AVideoWithoutATimerSlotEnds) {
	Scumm::ScummEngine *e = start();
	writeFile("intro.san", video({smushFrame({codec1Object(frameOf(320, 200, 1))})}));
	struct Dummy {
		static void proc(void *) {}
	};
	// This has to come after start, because startTicking replaces the timer and would discard
	// slots filled earlier.
	for (int i = 0; i < Common::Timer::kMaxTimers; i++)
		g_timer->installTimerProc(&Dummy::proc, 100000, nullptr);
	Scumm::SmushPlayer player(e, 12);
	player.play("intro.san");
	g_timer->removeTimerProc(&Dummy::proc);
	EXPECT_LT(_ticking.millis, 100u);
}

TEST_F(SmushPlayerTest, OddSizedSubChunksArePadded) {
	Scumm::ScummEngine *e = start();
	const Pixels a = frameOf(320, 200, 3);
	// STOR has 5 bytes, so the object after it is found only if the pad byte is skipped. FTCH has
	// 7 and ends its frame, which tests the pad before the end of a frame. The store applies to
	// the object that follows it, and the fetch overwrites the picture drawn just before it.
	writeFile("odd.san", video({smushFrame({smushChunk("STOR", "abcde"), codec1Object(a)}),
	                            smushFrame({codec1Object(frameOf(320, 200, 4)), smushChunk("FTCH", "abcdefg")})}));
	openVideo(e, "odd.san");
	step(2); // the header, the first frame
	EXPECT_EQ(picture(), a);
	step();
	EXPECT_EQ(picture(), a) << "fetched";
	step();
	EXPECT_TRUE(e->_videoSkipRequested);
}

// Objects that do not fit are ignored; 384x242 goes to its own buffer; inside an action
// sequence a smaller object is decoded.
TEST_F(SmushPlayerTest, FrameObjectSizes) {
	Scumm::ScummEngine *e = start();
	const Pixels large = frameOf(384, 242, 1), screen = frameOf(320, 200, 2);
	writeFile("sizes.san",
	          video({smushFrame({codec1Object(screen)}), smushFrame({codec1Object(frameOf(640, 480, 3), 640, 480)}),
	                 smushFrame({codec1Object(frameOf(320, 100, 4), 320, 100)}),
	                 smushFrame({smushFrameObject(1, 300, 0, 320, 200, codec1Encode(screen, 320, 200))}),
	                 smushFrame({codec1Object(large, 384, 242)}),
	                 smushFrame({smushFrameObject(37, 0, 0, 320, 200, codec37Encode({}, screen, 320, 200, 0))})}));
	Scumm::SmushPlayer *p = openVideo(e, "sizes.san");
	// Kept to tell later whether the player draws into its usual buffer or into the large one.
	byte *const main = p->_dst;
	step(2);
	EXPECT_EQ(picture(), screen);
	// These three frames are 640x480, 320x100, and 320x200 placed at x = 300, and none may change
	// the picture or the buffer.
	step(3);
	EXPECT_EQ(p->_dst, main);
	EXPECT_EQ(picture(), screen) << "ignored objects left the picture";
	step();
	EXPECT_EQ(p->_dst, p->_largePictureBuffer);
	EXPECT_EQ(p->_width, 384);
	EXPECT_EQ(p->_height, 242);
	EXPECT_EQ(picture(), large);
	step();
	EXPECT_EQ(p->_dst, main);
	EXPECT_EQ(picture(), screen);

	// This destroys the first player, so p and main must not be used below.
	openVideo(e, "sizes.san");
	_player->setInsaneMode(true);
	// The header, the full frame, the 640x480 object that is still ignored, and the 320x100 one
	// that is now decoded. It replaces the upper 100 rows, and the lower 100 keep the first frame.
	step(4);
	Pixels half = screen;
	const Pixels small = frameOf(320, 100, 4);
	std::copy(small.begin(), small.end(), half.begin());
	EXPECT_EQ(picture(), half);
}

// The codec-37 decoder set up for one size decodes another after it.
TEST_F(SmushPlayerTest, DecodersFollowTheObjectSize) {
	Scumm::ScummEngine *e = start();
	const Pixels large = frameOf(384, 242, 5), screen = frameOf(320, 200, 6);
	// Each codec gets the large size first and the small one second, so its decoder has to change
	// size between two frames. The large codec 47 frame is built by hand as a header followed by
	// the raw 384 * 242 = 92928 pixels.
	writeFile("sizes.san", video({smushFrame({smushFrameObject(37, 0, 0, 384, 242, codec37Encode({}, large, 384, 242, 0))}),
	                              smushFrame({smushFrameObject(37, 0, 0, 320, 200, codec37Encode({}, screen, 320, 200, 0))}),
	                              smushFrame({smushFrameObject(47, 0, 0, 384, 242, codec47Header(0, 0, 0, 0) +
	                                                                                   std::string(large.begin(), large.end()))}),
	                              smushFrame({smushFrameObject(47, 0, 0, 320, 200, codec47Encode({}, screen, 320, 200, 0))})}));
	openVideo(e, "sizes.san");
	step(2);
	EXPECT_EQ(picture(), large);
	step();
	EXPECT_EQ(picture(), screen);
	step();
	EXPECT_EQ(picture(), large);
	step();
	EXPECT_EQ(picture(), screen);
}

TEST_F(SmushPlayerTest, DeltaPalettes) {
	Scumm::ScummEngine *e = start();
	Pixels pal(768, 0);
	std::vector<int16_t> deltas(768, 0);
	// The index counts bytes of the 768-byte palette, not colours. The expected values fit (colour
	// * 129 + delta) / 128, cut to 0..255: 200 with delta 1000 gives 26800 / 128 = 209, 255 with
	// delta 0 gives 256 and is cut to 255, and 2 with delta -300 falls below zero and gives 0.
	struct Case {
		int index;
		uint8_t colour;
		int16_t delta;
		int after;
	} cases[] = {{0, 0, 0, 0}, {1, 128, 0, 129}, {2, 255, 0, 255}, {3, 2, -300, 0}, {4, 200, 1000, 209}, {5, 100, -128, 99}};
	for (const Case &c : cases) {
		pal[c.index] = c.colour;
		deltas[c.index] = c.delta;
	}
	writeFile("xpal.san", video({smushFrame({smushDeltaPalette(deltas, pal)}), smushFrame({smushDeltaStep()}),
	                             smushFrame({smushChunk("XPAL", "abc")})},
	                            testPalette()));
	Scumm::SmushPlayer *p = openVideo(e, "xpal.san");
	// Only the header has been read, so the palette is still the one it carries.
	step(1);
	EXPECT_EQ(p->_pal[10 * 3], 10);
	// The first of these frames loads the palette and its deltas, and the second applies the
	// deltas once.
	step(2);
	for (const Case &c : cases)
		EXPECT_EQ(p->_pal[c.index], c.after) << c.index;
	// The death check runs the step in a child process, so the player in this process does not
	// move on.
	EXPECT_DEATH(step(), "SmushPlayer::handleDeltaPalette\\(\\) Wrong size for DeltaPalette");
}

TEST_F(SmushPlayerTest, StoreFetchAndSkip) {
	Scumm::ScummEngine *e = start();
	const Pixels a = frameOf(320, 200, 1), b = frameOf(320, 200, 2), large = frameOf(384, 242, 3);
	writeFile("store.san", video({smushFrame({smushFetch(), codec1Object(a)}), smushFrame({smushStore(), codec1Object(b)}),
	                              smushFrame({codec1Object(a), smushFetch()}),
	                              smushFrame({smushSkip(37), codec1Object(a)}),
	                              smushFrame({smushSkip(0), codec1Object(a)}),
	                              smushFrame({smushSkip(0xFFFFFFFFu), smushZlibFrameObject(smushFrameObjectData(1, 0, 0, 320, 200, codec1Encode(b, 320, 200))), codec1Object(b)}),
	                              smushFrame({codec1Object(large, 384, 242), smushFetch()})}));
	Scumm::SmushPlayer *p = openVideo(e, "store.san");
	step(2);
	EXPECT_EQ(picture(), a) << "a fetch before any store does nothing";
	// The first step draws b and stores it. The second draws a, and the fetch after it puts b back
	// on top.
	step(2);
	EXPECT_EQ(picture(), b) << "the stored frame comes back";
	step();
	EXPECT_EQ(picture(), b) << "skipped";
	EXPECT_FALSE(p->_skipNextObject);
	step();
	EXPECT_EQ(picture(), a) << "code 0 decides not to skip";
	step();
	EXPECT_EQ(picture(), b) << "a zlib object is skipped like any other";
	step();
	EXPECT_EQ(p->_width, 384);
	// The store is copied as one run of bytes, not row by row. The 64000 bytes of b cover 166 rows
	// of 384 and 256 bytes of the next, so its rows do not line up with those of the large
	// picture, and the rest stays as drawn.
	Pixels mixed = large;
	std::copy(b.begin(), b.end(), mixed.begin());
	EXPECT_EQ(picture(), mixed) << "a smaller stored frame fills what it holds";
}

TEST_F(SmushPlayerTest, ZlibFrameObjects) {
	Scumm::ScummEngine *e = start();
	const Pixels a = frameOf(320, 200, 7);
	const std::string data = smushFrameObjectData(1, 0, 0, 320, 200, codec1Encode(a, 320, 200));
	std::string broken = smushZlibFrameObject(data);
	// Byte 20 lies beyond the 8-byte chunk header and the 4-byte size, so the damage falls in the
	// zlib stream and not in the fields read before it.
	broken[20] ^= 0x55;
	writeFile("zlib.san", video({smushFrame({smushZlibFrameObject(data)}),
	                             smushFrame({smushChunk("ZFOB", be32(10) + zlibStored("0123456789"))}),
	                             smushFrame({smushChunk("ZFOB", be32(0x7FFFFFFF) + zlibStored(data))}),
	                             smushFrame({broken})}));
	openVideo(e, "zlib.san");
	step(2);
	EXPECT_EQ(picture(), a);
	// One object claims 10 unpacked bytes and the other 0x7FFFFFFF, too few and too many. Neither
	// is an error, and the first picture stays.
	step(2);
	EXPECT_EQ(picture(), a) << "objects of a size out of bounds are ignored";
	EXPECT_DEATH(step(), "SmushPlayer::handleZlibFrameObject\\(\\) Zlib uncompress error");
}

// A jump within the file lands at the data offset asked for and counts frames from the
// frame given; the file's palettes are ignored from then on.
TEST_F(SmushPlayerTest, JumpsWithinTheFile) {
	Scumm::ScummEngine *e = start();
	const Pixels a = frameOf(320, 200, 1), b = frameOf(320, 200, 2), c = frameOf(320, 200, 3);
	const std::string header = smushAnimHeader(2, 3, testPalette());
	const std::string f0 = smushFrame({codec1Object(a)}), f1 = smushFrame({smushNewPalette(testPalette(9)), codec1Object(b)});
	writeFile("jump.san", smushFile(header, {f0, f1, smushFrame({codec1Object(c)})}));
	Scumm::SmushPlayer *p = openVideo(e, "jump.san");
	step(2);
	// With no file name the offset counts from the start of the data, after the file's own 8-byte
	// header. The jump happens in the next step, which also plays the frame found there, so the
	// counter goes from 40 to 41.
	p->requestJump(nullptr, (int32)(header.size() + f0.size()), 40);
	step();
	EXPECT_EQ(picture(), b);
	EXPECT_EQ(p->_frame, 41);
	// The frame just played carries a palette whose first byte is 9. The 0 from the header shows
	// it was passed over.
	EXPECT_EQ(p->_pal[0], 0) << "the palette of the file is ignored";
	// With a file name the offset counts from the start of the file, hence the extra 8.
	p->requestJump("jump.san", (int32)(8 + header.size() + f0.size() + f1.size()), 7);
	step();
	EXPECT_EQ(picture(), c);
	EXPECT_TRUE(p->_audioJoinsMidTrack);
	step();
	EXPECT_TRUE(e->_videoSkipRequested);
}

TEST_F(SmushPlayerTest, DamagedVideosEndWithAMessage) {
	Scumm::ScummEngine *e = start();
	struct Case {
		const char *name;
		std::string file;
		// A regular expression looked for in the error output of the dying process. In the first
		// case 30e is 782, the 8-byte header and 774 bytes of AHDR, and 4a554e4b spells JUNK. In
		// the wrapping case, 0xFFFFFFF8 plus the 8 bytes of a chunk header comes to 0 in 32 bits.
		const char *message;
	} cases[] = {
	    {"top-level", smushFile(smushAnimHeader(2, 1), {smushChunk("JUNK", "")}), "Unknown Chunk found at 30e: 4a554e4b, 0"},
	    {"sub-chunk", video({smushFrame({smushChunk("JUNK", "ab")})}), "Unknown frame subChunk found : JUNK, 2"},
	    {"codec", video({smushFrame({smushFrameObject(5, 0, 0, 320, 200, "")})}), "Invalid codec for frame object : 5"},
	    {"header", smushFile(smushChunk("AHDR", "ab"), {}), "Chunk size is inferior than minimum required size : 2 < 774"},
	    {"palette", video({smushFrame({smushChunk("NPAL", "ab")})}), "Chunk size is inferior than minimum required size"},
	    {"object", video({smushFrame({smushChunk("FOBJ", "ab")})}), "Chunk size is inferior than minimum required size"},
	    {"wrapping size", video({smushFrame({smushChunkWithSize("FOBJ", 0xFFFFFFF8u, "")})}), "invalid seek request"},
	    {"past the file", smushChunkWithSize("ANIM", 2000, smushAnimHeader(2, 1)), "passes the end of"},
	};
	for (const Case &c : cases) {
		writeFile("bad.san", c.file);
		// Opening is part of the checked statement because some of these files are damaged at the
		// very start, before any frame is reached.
		EXPECT_DEATH(
		    {
			    openVideo(e, "bad.san");
			    step(3);
		    },
		    c.message)
		    << c.name;
	}
}

} // End of namespace player_test
} // End of namespace ScummTest
