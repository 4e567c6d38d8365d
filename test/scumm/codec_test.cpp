// SCUMM strip codecs: every codec and palette width decodes the builder's strips back to their
// pixels; hand-made streams for the forms the encoder does not make; truncated data; masks.
#include "scumm/gfx.h"
#include "support/scumm/image.h"

#include "scumm_fixture.h"

#include <vector>

namespace ScummTest {
namespace {

using namespace ScummTestData;

// A picture whose colours a codec can hold: the literal width of the bit-stream codecs, 16
// colours of two banks for the nibbles, at most 128 colours for the local palette.
Picture pictureFor(int code, int height, uint32_t seed) {
	int bits = 8;
	if (code >= 11)
		bits = code % 10;
	else if (code == 3)
		bits = 5;
	else if (code == 10)
		bits = 4;
	else if (code == 4)
		bits = 7;
	return testPicture(8, height, bits, seed);
}

class ScummCodecs : public ScummFixture {
protected:
	void SetUp() override {
		ScummFixture::SetUp();
		_game->writeFile("tentacle.000", "x");
		e = create("tentacle");
		for (int i = 0; i < 256; i++)
			e->_roomColorMap[i] = (byte)i;
		e->gdi._numStrips = 40;
	}
	// The strip decoded into an 8 x height buffer first filled with fill.
	std::vector<byte> decode(const std::string &data, int height, byte fill = 0xEE, bool *transparent = nullptr) {
		std::vector<byte> out((size_t)8 * height, fill);
		bool t = e->gdi.decompressBitmap(out.data(), 8, (const byte *)data.data(), height,
		                                 (const byte *)data.data() + data.size());
		if (transparent)
			*transparent = t;
		return out;
	}
	Scumm::ScummEngine *e = nullptr;
};

TEST_F(ScummCodecs, EveryCodecGivesBackItsPixels) {
	const int height = 144;
	for (int code : allStripCodes()) {
		Picture picture = pictureFor(code, height, code);
		// The transparent variants skip the key colour: no pixel has it here.
		e->gdi._keyColor = 255;
		for (uint8_t &v : picture.pixels)
			if (v == 255)
				v = 254;
		const std::string data = encodeStrip(code, picture.strip(0), height);
		bool transparent = false;
		std::vector<byte> got = decode(data, height, 0xEE, &transparent);
		EXPECT_EQ(std::vector<byte>(picture.pixels.begin(), picture.pixels.end()), got) << "code " << code;
		const int family = code / 10;
		const bool shouldBeTransparent = code == 8 || family == 3 || family == 4 || family == 8 || family == 12 || family == 14;
		EXPECT_EQ(transparent, shouldBeTransparent) << "code " << code;
	}
}

TEST_F(ScummCodecs, TheColourMapAndTheKeyColour) {
	for (int i = 0; i < 256; i++)
		e->_roomColorMap[i] = (byte)(255 - i);
	Picture p = testPicture(8, 16, 6, 3);
	// Raw strips are stored as they are; the others go through the map.
	EXPECT_EQ(decode(encodeStrip(1, p.strip(0), 16), 16), std::vector<byte>(p.pixels.begin(), p.pixels.end()));
	std::vector<byte> mapped = decode(encodeStrip(16, p.strip(0), 16), 16);
	for (size_t i = 0; i < mapped.size(); i++)
		ASSERT_EQ(mapped[i], 255 - p.pixels[i]);

	// Transparent variants leave the key colour's pixels alone.
	for (int i = 0; i < 256; i++)
		e->_roomColorMap[i] = (byte)i;
	e->gdi._keyColor = p.pixels[0];
	for (int code : {36, 46, 86, 8, 146}) {
		std::vector<byte> got = decode(encodeStrip(code, p.strip(0), 16), 16, 0xEE);
		for (size_t i = 0; i < got.size(); i++)
			ASSERT_EQ(got[i], p.pixels[i] == e->gdi._keyColor ? 0xEE : p.pixels[i]) << "code " << code << " pixel " << i;
	}
}

TEST_F(ScummCodecs, SixteenColourForms) {
	// Copies of the pixel to the left (bit 7 alone), then two alternating colours (bits 7
	// and 6), then copies again.
	std::string data16 = std::string("\x82\xC3\x12\x82", 4);
	std::vector<byte> buffer(16 * 2, 0);
	// The strip at column 8 of a 16-pixel-wide buffer: its left neighbour is column 7.
	for (int y = 0; y < 2; y++)
		buffer[y * 16 + 7] = (byte)(40 + y);
	e->gdi._leftmostStrip = false;
	e->gdi.decodeStrip16Colour(buffer.data() + 8, 16, (const byte *)data16.data(), 2,
	                          (const byte *)data16.data() + data16.size());
	const byte expected[2][4] = {{40, 1, 1, 1}, {41, 2, 2, 0}};
	for (int y = 0; y < 2; y++)
		for (int x = 0; x < 4; x++)
			EXPECT_EQ(buffer[y * 16 + 8 + x], expected[y][x]) << x << "," << y;
	// The leftmost strip of a buffer copies colour 0.
	e->gdi._leftmostStrip = true;
	std::vector<byte> left(16, 9);
	std::string copy = "\x81";
	e->gdi.decodeStrip16Colour(left.data(), 8, (const byte *)copy.data(), 2, (const byte *)copy.data() + 1);
	EXPECT_EQ(left[0], 0);
	// In 16-colour games 0x0A is colour data, not a codec number.
	e->_gameFeatures |= Scumm::GF_16_COLOURS;
	std::string data = encodeStrip(0, std::vector<uint8_t>(16, 10), 2);
	ASSERT_EQ(data[0], '\x0A');
	std::vector<byte> got = decode(data, 2);
	EXPECT_EQ(got, std::vector<byte>(16, 10));
}

TEST_F(ScummCodecs, TruncatedStripsStopWhereTheirDataEnds) {
	for (int code : allStripCodes()) {
		Picture p = pictureFor(code, 64, 9);
		std::string data = encodeStrip(code, p.strip(0), 64);
		for (size_t cut : {(size_t)1, data.size() / 2, data.size() - 1}) {
			std::string part = data.substr(0, cut);
			// The sanitizer build sees any read past the copy.
			std::vector<byte> got = decode(part, 64);
			ASSERT_EQ(got.size(), 512u);
		}
	}
}

TEST_F(ScummCodecs, UnknownCodesAreFatal) {
	for (int code : {0, 5, 6})
		EXPECT_DEATH(decode(std::string(1, (char)code) + "xxxx", 4), "Gdi::decompressBitmap: default case " + std::to_string(code));
	EXPECT_DEATH(decode(std::string(1, (char)55) + "xxxx", 4), "Gdi::decompressBitmap: default case 5");
	EXPECT_DEATH(decode(std::string(1, (char)151) + "xxxx", 4), "Gdi::decompressBitmap: default case 15");
}

TEST_F(ScummCodecs, MaskRuns) {
	std::vector<uint8_t> column = {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xF0, 0x81, 0, 0, 0, 0x42};
	std::string data = encodeMask(column);
	std::vector<byte> plane(40 * column.size(), 0x11);
	e->gdi.decodeMaskStrip(plane.data(), (const byte *)data.data(), (int)column.size(), (const byte *)data.data() + data.size());
	for (size_t i = 0; i < column.size(); i++)
		EXPECT_EQ(plane[40 * i], column[i]) << i;
	EXPECT_EQ(plane[1], 0x11); // the next strip's column stays

	std::vector<byte> ored(40 * column.size(), 0x10);
	e->gdi.decodeMaskStripOr(ored.data(), (const byte *)data.data(), (int)column.size(), (const byte *)data.data() + data.size());
	for (size_t i = 0; i < column.size(); i++)
		EXPECT_EQ(ored[40 * i], column[i] | 0x10) << i;

	// With a TMSK line its bits are cleared even where the mask sets them.
	std::vector<uint8_t> cut(column.size(), 0x0F);
	std::string tmsk = encodeMask(cut);
	std::vector<byte> combined(40 * column.size(), 0x30);
	e->gdi.decodeMaskStripTmsk(combined.data(), (const byte *)tmsk.data(), (const byte *)data.data(), (int)column.size(),
	                           (const byte *)tmsk.data() + tmsk.size(), (const byte *)data.data() + data.size());
	for (size_t i = 0; i < column.size(); i++)
		EXPECT_EQ(combined[40 * i], (byte)((0x30 | column[i]) & ~0x0F)) << i;

	// A count of 0 stands for 256 lines.
	std::string zero = std::string("\x80\x5A", 2);
	std::vector<byte> tall(40 * 300, 0);
	e->gdi.decodeMaskStrip(tall.data(), (const byte *)zero.data(), 300, (const byte *)zero.data() + 2);
	EXPECT_EQ(tall[40 * 255], 0x5A);
	EXPECT_EQ(tall[40 * 256], 0);
}

} // End of anonymous namespace
} // End of namespace ScummTest
