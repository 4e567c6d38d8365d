// SCUMM test data: strip and mask encoders, image blocks in every directory form, and the room
// blocks around them (RMHD, CLUT, PALS, CYCL, TRNS, SCAL).
#ifndef TEST_SUPPORT_SCUMM_IMAGE_H
#define TEST_SUPPORT_SCUMM_IMAGE_H

#include <cstdint>
#include <string>
#include <vector>

namespace ScummTestData {

// A picture: width x height colour values, row by row.
struct Picture {
	int width = 0, height = 0;
	std::vector<uint8_t> pixels;
	Picture() {}
	Picture(int w, int h) : width(w), height(h), pixels((size_t)w * h, 0) {}
	uint8_t &at(int x, int y) { return pixels[(size_t)y * width + x]; }
	uint8_t at(int x, int y) const { return pixels[(size_t)y * width + x]; }
	// The 8 columns of strip s.
	std::vector<uint8_t> strip(int s) const;
};

// A picture of colour values below 2^bits, with runs, steps and jumps for the codecs to meet.
Picture testPicture(int width, int height, int bits, uint32_t seed);
// A figure of 40 x 80 as costumes draw them, in colours 1 to colours - 1: clear (0) at its
// sides, between its arms and its legs and under its chin, its clothes in patches some
// pixels tall.
Picture figurePicture(int colours);

// One strip (8 x height values, row by row) in a codec, the code byte first (none for the
// 16-colour games' own form, codec 0 here). Codes: 1 raw (rows; columns when v3Columns),
// 2 runs, 3 nibbles, 4 local palette, 7 delta, 8/9 3DO, 10 16-colour, 11-49 basic
// vertical and horizontal, 60-129 complex, 130-149 HE. Transparent variants take the
// values as they are (the key colour among them is the caller's business).
std::string encodeStrip(int code, const std::vector<uint8_t> &strip, int height, bool v3Columns = false);
// Codes that the encoder makes, for the tests that walk them all.
std::vector<int> allStripCodes();

// A mask column of height bytes in the run code of the z-planes.
std::string encodeMask(const std::vector<uint8_t> &column);

// A room or object image in one of the directory forms. planes[i] holds, per strip, a mask
// column (empty: the strip has no mask in that plane).
enum ImageForm {
	kBigImage,        // SMAP and ZP01-04 blocks (versions 5 to 7)
	kSmallImage,      // LE32 directory, planes chained behind it
	kSixteenImage,    // LE16 directory (16-colour games)
	kV8Image          // directory 24 bytes in, plane directories through byte 12
};
std::string imageBlock(ImageForm form, const std::vector<std::string> &strips,
                       const std::vector<std::vector<std::string>> &planes = {});
// The strips of a picture in one codec.
std::vector<std::string> encodePicture(const Picture &picture, int code, bool v3Columns = false);

// An HE background: BMAP with the code byte and the whole picture in the HE codec.
std::string bmapBlock(const Picture &picture, int code);
// HE 7.2 TMSK block: per strip an LE16 offset at 8 + 2n, then the runs.
std::string tmskBlock(const std::vector<std::string> &columns);

// RMHD payload of a version: width, height, object count (version 8: z-planes and key colour).
std::string roomHeader(int version, int width, int height, int objects = 0, int zplanes = 0, int keyColor = 255);
// A complete room image of versions 5 and 6: RMIM{RMIH{planes - 1}, IM00{image}}.
std::string roomImageV5(const std::string &image, int planes);
// What a room needs to be entered: a header and, before version 8, a room image of flat
// raw strips with one z-plane.
std::string minimalRoom(int version, int width, int height);
// 256 colours, R, G, B each.
std::string clutBlock(const std::vector<uint8_t> &rgb);
// PALS{WRAP{OFFS{offsets}, APAL...}} with the palettes in order.
std::string palsBlock(const std::vector<std::vector<uint8_t>> &palettes);
// CYCL records: index, 2 unused, BE16 rate, BE16 flags, start, end; ended by 0.
struct CycleRecord {
	int index, rate, flags, start, end;
};
std::string cyclBlock(const std::vector<CycleRecord> &records);
std::string trnsBlock(int colour);
// SCAL: four slots {scale 1, y 1, scale 2, y 2}, 16 bits (32 in version 8).
std::string scalBlock(const std::vector<std::vector<int>> &slots, bool wide = false);

} // End of namespace ScummTestData

#endif
