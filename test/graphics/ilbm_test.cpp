// Chunky IFF pictures: headers, colour maps, plain and byte-run bodies, chunk and form
// bounds, and broken, truncated and random files.
#include "graphics/ilbm.h"

#include "common/debug.h"
#include "common/stream.h"
#include "common/util.h"
#include "graphics/surface.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<byte>;

void putBE32(Bytes &b, uint32 v) {
	for (int shift = 24; shift >= 0; shift -= 8)
		b.push_back((byte)(v >> shift));
}
void putBE16(Bytes &b, uint16 v) {
	b.push_back((byte)(v >> 8));
	b.push_back((byte)v);
}
void putTag(Bytes &b, const char *tag) {
	b.insert(b.end(), tag, tag + 4);
}

// Builds an IFF file chunk by chunk.
struct IffBuilder {
	Bytes chunks;

	// size: the size field; by default the data's length. An odd length gets its pad byte.
	IffBuilder &chunk(const char *tag, const Bytes &data, long size = -1) {
		putTag(chunks, tag);
		putBE32(chunks, size < 0 ? (uint32)data.size() : (uint32)size);
		chunks.insert(chunks.end(), data.begin(), data.end());
		if (data.size() & 1)
			chunks.push_back(0);
		return *this;
	}
	IffBuilder &bmhd(uint16 w, uint16 h, byte planes, byte compression) {
		Bytes d;
		putBE16(d, w);
		putBE16(d, h);
		putBE16(d, 0);       // x
		putBE16(d, 0);       // y
		d.push_back(planes);
		d.push_back(0);      // masking
		d.push_back(compression);
		d.push_back(0);      // pad
		putBE16(d, 0);       // transparent colour
		d.push_back(10);     // aspect
		d.push_back(11);
		putBE16(d, (uint16)w);
		putBE16(d, (uint16)h);
		return chunk("BMHD", d);
	}
	// A colour map of n colours, colour i = (i, 2i, 3i).
	IffBuilder &cmap(int n) {
		Bytes d;
		for (int i = 0; i < n; i++) {
			d.push_back((byte)i);
			d.push_back((byte)(2 * i));
			d.push_back((byte)(3 * i));
		}
		return chunk("CMAP", d);
	}
	// sizeDelta is added to the correct form size.
	Bytes file(const char *type = "PBM ", long sizeDelta = 0) const {
		Bytes f;
		putTag(f, "FORM");
		putBE32(f, (uint32)(4 + chunks.size() + sizeDelta));
		putTag(f, type);
		f.insert(f.end(), chunks.begin(), chunks.end());
		return f;
	}
};

// error() would end the program; here it jumps back to decode() with its message.
jmp_buf gErrorJump;
std::string gErrorMessage;

void captureMessage(const char *message, char *out, size_t outSize) {
	gErrorMessage = message;
	snprintf(out, outSize, "%s", message);
}
void jumpBack() {
	longjmp(gErrorJump, 1);
}

struct Decoded {
	bool ok = false;
	std::string error; // the fatal message when !ok
	Graphics::Surface surface = {};
	byte *palette = nullptr;

	~Decoded() {
		surface.free();
		free(palette);
	}
	int pixel(int x, int y) const { return ((const byte *)surface.pixels)[y * surface.pitch + x]; }
	Bytes pixels() const {
		const byte *p = (const byte *)surface.pixels;
		return Bytes(p, p + surface.w * surface.h);
	}
};

// The decoder keeps what it allocated in r, so a jump out of it loses nothing.
void decode(const Bytes &data, Decoded &r) {
	Common::MemoryReadStream stream(data.data(), (uint32)data.size());
	gErrorMessage.clear();
	Common::setErrorFormatter(captureMessage);
	Common::setErrorQuit(jumpBack);
	if (setjmp(gErrorJump) == 0) {
		Graphics::decodeILBM(stream, r.surface, r.palette);
		r.ok = true;
	} else {
		r.ok = false;
		r.error = gErrorMessage;
	}
	Common::setErrorFormatter(nullptr);
	Common::setErrorQuit(nullptr);
}

std::string errorOf(const Bytes &data) {
	Decoded r;
	decode(data, r);
	return r.ok ? "(decoded)" : r.error;
}

Bytes pixelRange(int n) {
	Bytes b;
	for (int i = 0; i < n; i++)
		b.push_back((byte)(i + 1));
	return b;
}

TEST(IlbmTest, PlainBodyFillsTheSurfaceAndTheColourMapThePalette) {
	const Bytes body = pixelRange(12);
	const Bytes file = IffBuilder().bmhd(4, 3, 8, 0).cmap(256).chunk("BODY", body).file();
	Decoded r;
	decode(file, r);
	ASSERT_TRUE(r.ok) << r.error;
	EXPECT_EQ(r.surface.w, 4);
	EXPECT_EQ(r.surface.h, 3);
	EXPECT_EQ(r.surface.pitch, 4);
	EXPECT_EQ(r.surface.bytesPerPixel, 1);
	EXPECT_EQ(r.pixels(), body);
	ASSERT_NE(r.palette, nullptr);
	for (int i : {0, 1, 100, 255}) {
		EXPECT_EQ(r.palette[3 * i], (byte)i);
		EXPECT_EQ(r.palette[3 * i + 1], (byte)(2 * i));
		EXPECT_EQ(r.palette[3 * i + 2], (byte)(3 * i));
	}
}

TEST(IlbmTest, ByteRunBody) {
	// 0xFF repeats the next byte twice, 0x80 does nothing, 0x02 copies three bytes,
	// 0xFD repeats four times.
	const Bytes packed = {0xFF, 7, 0x80, 0x02, 1, 2, 3, 0xFD, 9};
	const Bytes file = IffBuilder().bmhd(3, 3, 4, 1).cmap(16).chunk("BODY", packed).file();
	Decoded r;
	decode(file, r);
	ASSERT_TRUE(r.ok) << r.error;
	EXPECT_EQ(r.pixels(), (Bytes{7, 7, 1, 2, 3, 9, 9, 9, 9}));
}

TEST(IlbmTest, PaletteHoldsThreeBytesPerColourOfTheDepth) {
	// 5 planes: 32 colours, 96 bytes; the colour map must provide all of them.
	Decoded r;
	decode(IffBuilder().bmhd(2, 2, 5, 0).cmap(32).file(), r);
	ASSERT_TRUE(r.ok) << r.error;
	EXPECT_EQ(r.palette[95], (byte)(3 * 31));
	EXPECT_EQ(errorOf(IffBuilder().bmhd(2, 2, 5, 0).cmap(31).file()), "Chunk overead");
	// A longer map is read as far as the palette goes, the rest skipped.
	EXPECT_EQ(errorOf(IffBuilder().bmhd(2, 2, 5, 0).cmap(40).file()), "(decoded)");
}

TEST(IlbmTest, PaletteWithoutColourMapIsBlack) {
	Decoded r;
	decode(IffBuilder().bmhd(2, 2, 8, 0).file(), r);
	ASSERT_TRUE(r.ok) << r.error;
	ASSERT_NE(r.palette, nullptr);
	for (int i = 0; i < 768; i++)
		ASSERT_EQ(r.palette[i], 0) << i;
}

TEST(IlbmTest, SkippedChunksAndOddSizesWithTheirPadByte) {
	const Bytes file = IffBuilder()
	                       .chunk("GRAB", {1, 2, 3})
	                       .bmhd(2, 1, 1, 0)
	                       .chunk("CRNG", {0, 0, 0, 0, 0, 0, 0, 0})
	                       .chunk("DPPS", {5})
	                       .chunk("BODY", {4, 5, 6}) // one byte past the picture, odd size
	                       .chunk("TINY", {})
	                       .file();
	Decoded r;
	decode(file, r);
	ASSERT_TRUE(r.ok) << r.error;
	EXPECT_EQ(r.pixels(), (Bytes{4, 5}));
}

TEST(IlbmTest, FormMustEndExactlyWithItsLastChunk) {
	const IffBuilder b = IffBuilder().bmhd(1, 1, 1, 0).chunk("BODY", {3, 0});
	EXPECT_EQ(errorOf(b.file("PBM ", 0)), "(decoded)");
	EXPECT_EQ(errorOf(b.file("PBM ", 1)), "Chunk overead");
	EXPECT_EQ(errorOf(b.file("PBM ", -1)), "Chunk overead");
	EXPECT_EQ(errorOf(b.file("PBM ", -3)), "Chunk overead");
}

TEST(IlbmTest, FatalErrors) {
	struct Case {
		const char *name;
		Bytes file;
		const char *message;
	};
	Bytes empty;
	Bytes riff = IffBuilder().bmhd(1, 1, 1, 0).file();
	memcpy(riff.data(), "RIFF", 4);
	Bytes tinyForm;
	putTag(tinyForm, "FORM");
	putBE32(tinyForm, 3);
	putTag(tinyForm, "PBM ");
	const Case cases[] = {
	    {"empty input", empty, "decodeILBM() input is not a FORM type IFF file"},
	    {"RIFF", riff, "decodeILBM() input is not a FORM type IFF file"},
	    {"form size below 4", tinyForm, "Chunk overead"},
	    {"bit-plane form", IffBuilder().bmhd(1, 1, 1, 0).file("ILBM"), "decodeILBM() input is not an PBM "},
	    {"nine planes", IffBuilder().bmhd(1, 1, 9, 0).file(), "decodeILBM() depth > 8"},
	    {"pack 2", IffBuilder().bmhd(1, 1, 8, 2).file(), "decodeILBM() unsupported pack"},
	    {"unknown chunk", IffBuilder().bmhd(1, 1, 1, 0).chunk("ABCD", {}).file(), "unknown chunk : ABCD\n"},
	    {"colour map first", IffBuilder().cmap(2).bmhd(1, 1, 1, 0).file(), "wrong input chunk sequence"},
	    {"body first", IffBuilder().chunk("BODY", {1}).bmhd(1, 1, 1, 0).file(), "wrong input chunk sequence"},
	    {"short header", IffBuilder().chunk("BMHD", Bytes(18, 0)).file(), "Chunk overead"},
	    {"run past the chunk", IffBuilder().bmhd(4, 4, 8, 1).chunk("BODY", {0x05, 1, 2}).file(), "Chunk overead"},
	    {"repeat without its byte", IffBuilder().bmhd(4, 4, 8, 1).chunk("BODY", {0xFE}).file(), "Chunk overead"},
	    {"chunk size past the form", IffBuilder().bmhd(1, 1, 1, 0).chunk("TINY", {}, 0xFFFFFFFF).file(), "Chunk overead"},
	    {"chunk header past the form", IffBuilder().bmhd(1, 1, 1, 0).file("PBM ", 4), "Chunk overead"},
	    {"picture too big", IffBuilder().bmhd(65535, 65535, 8, 0).file(),
	     "decodeILBM() picture of 65535x65535 pixels is too big"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(errorOf(c.file), c.message) << c.name;
}

TEST(IlbmTest, TruncatedFilesFailAtEveryLength) {
	// Even chunk sizes: a missing pad byte at the very end is tolerated.
	const Bytes full = IffBuilder().bmhd(4, 2, 3, 1).cmap(8).chunk("BODY", {0xFD, 1, 0x03, 1, 2, 3, 4, 0x80}).file();
	ASSERT_EQ(errorOf(full), "(decoded)");
	for (size_t len = 0; len < full.size(); len++) {
		const Bytes cut(full.begin(), full.begin() + len);
		const std::string e = errorOf(cut);
		EXPECT_TRUE(e == "decodeILBM() unexpected end of input" || e == "decodeILBM() input is not a FORM type IFF file")
		    << len << ": " << e;
	}
}

// A body larger than the picture is cut at width x height, never written past it.
TEST(IlbmTest, BodyBeyondThePictureIsDropped) {
	struct Case {
		const char *name;
		byte compression;
		Bytes body;
		Bytes expected;
	};
	const Case cases[] = {
	    {"plain", 0, pixelRange(40), pixelRange(6)},
	    {"long repeat", 1, {0x81, 5}, Bytes(6, 5)},
	    {"long literal", 1, [] { Bytes b = {127}; Bytes p = pixelRange(128); b.insert(b.end(), p.begin(), p.end()); return b; }(),
	     pixelRange(6)},
	    {"many runs", 1, [] { Bytes b; for (int i = 0; i < 50; i++) { b.push_back(0x81); b.push_back((byte)i); } return b; }(),
	     Bytes(6, 0)},
	};
	for (const Case &c : cases) {
		Decoded r;
		decode(IffBuilder().bmhd(3, 2, 8, c.compression).chunk("BODY", c.body).file(), r);
		ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
		EXPECT_EQ(r.pixels(), c.expected) << c.name;
	}
}

TEST(IlbmTest, SecondHeaderReplacesPictureAndPalette) {
	// The first header's palette must not leak; the second sets the sizes used later.
	const Bytes file = IffBuilder().bmhd(2, 2, 1, 0).cmap(2).bmhd(3, 1, 8, 0).cmap(256).chunk("BODY", {9, 8, 7}).file();
	Decoded r;
	decode(file, r);
	ASSERT_TRUE(r.ok) << r.error;
	EXPECT_EQ(r.surface.w, 3);
	EXPECT_EQ(r.surface.h, 1);
	EXPECT_EQ(r.pixels(), (Bytes{9, 8, 7}));
	EXPECT_EQ(r.palette[3 * 255], 255);
}

TEST(IlbmTest, MissingFinalPadByteIsTolerated) {
	Bytes file = IffBuilder().bmhd(3, 1, 8, 0).chunk("BODY", {1, 2, 3}).file();
	file.pop_back();
	EXPECT_EQ(errorOf(file), "(decoded)");
}

TEST(IlbmTest, EmptyPicture) {
	Decoded r;
	decode(IffBuilder().bmhd(0, 5, 8, 1).chunk("BODY", {0x81, 3}).file(), r);
	ASSERT_TRUE(r.ok) << r.error;
	EXPECT_EQ(r.surface.w, 0);
	EXPECT_EQ(r.surface.h, 5);
}

// Damaged and random files: a decoded picture or one of the decoder's errors, nothing else
// (the sanitizers catch any stray access).
TEST(IlbmTest, RandomDamageGivesAnErrorOrAPicture) {
	const std::vector<Bytes> seeds = {
	    IffBuilder().bmhd(5, 4, 8, 1).cmap(256).chunk("BODY", {0xFD, 1, 0x02, 1, 2, 3, 0x80, 0xF0, 4}).file(),
	    IffBuilder().bmhd(3, 3, 2, 0).cmap(4).chunk("GRAB", {1, 2, 3}).chunk("BODY", pixelRange(9)).file(),
	};
	const char *const allowed[] = {"Chunk overead", "decodeILBM() ", "wrong input chunk sequence", "unknown chunk : "};
	Common::RandomSource rnd;
	rnd.setSeed(1234);
	int decoded = 0, failed = 0;
	for (int round = 0; round < 3000; round++) {
		Bytes f;
		if (round % 10 == 9) {
			// Pure noise behind a valid form header.
			f = IffBuilder().file();
			const int len = (int)rnd.getRandomNumber(64);
			for (int i = 0; i < len; i++)
				f.push_back((byte)rnd.getRandomNumber(255));
			f[7] = (byte)(4 + len);
		} else {
			f = seeds[round % seeds.size()];
			const int flips = 1 + (int)rnd.getRandomNumber(3);
			for (int i = 0; i < flips; i++)
				f[rnd.getRandomNumber((uint)f.size() - 1)] = (byte)rnd.getRandomNumber(255);
			if (rnd.getRandomNumber(3) == 0)
				f.resize(rnd.getRandomNumber((uint)f.size()));
		}
		Decoded r;
		decode(f, r);
		if (r.ok) {
			decoded++;
			if (!r.palette) {
				EXPECT_EQ(r.surface.pixels, nullptr) << round; // no header at all
			}
			EXPECT_EQ(r.surface.pitch, r.surface.w) << round;
			continue;
		}
		failed++;
		bool known = false;
		for (const char *prefix : allowed)
			known = known || r.error.compare(0, strlen(prefix), prefix) == 0;
		EXPECT_TRUE(known) << round << ": " << r.error;
	}
	EXPECT_GT(decoded, 0);
	EXPECT_GT(failed, 0);
}

TEST(IlbmTest, TagToText) {
	EXPECT_STREQ(Graphics::tag2str(0x424F4459), "BODY");
	EXPECT_STREQ(Graphics::tag2str(0x1B5B32FF), "?[2?") << "a damaged file's control bytes are not shown as they are";
	const char *first = Graphics::tag2str(0x41424344);
	Graphics::tag2str(0x57585958);
	EXPECT_STREQ(first, "WXYX"); // one shared buffer
}

} // End of anonymous namespace
