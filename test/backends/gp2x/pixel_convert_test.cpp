// Palette indices to 16-bit pixels: every width round the chunks of sixteen and of
// sixty-four, rows pitches apart, sources and targets at any offset, and nothing written
// past a row's pixels.
#include "backends/gp2x/pixel-convert.h"

#include "common/scaler/scaler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace PixelConvertTestCases {

// Entries of a palette as the table takes them.
struct Palette {
	const char *name;
	uint16 (*entry)(int index);
};

const Palette kPalettes[] = {
    {"scattered", [](int i) { return (uint16)(i * 40503u + 7); }},
    {"all bits set but one", [](int i) { return (uint16)~(1u << (i & 15)); }},
    {"zero and all ones", [](int i) { return (uint16)(i & 1 ? 0xFFFF : 0); }},
    // Index and entry share no pattern in their bytes.
    {"high byte alone", [](int i) { return (uint16)((255 - i) << 8); }},
};

typedef void (*Convert)(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height,
                        const Gp2x::PixelTable &table);

// The path the program takes, the plain one that is the reference on every machine, and the
// words one of 64-bit machines, tested on every machine.
const struct {
	const char *name;
	Convert convert;
} kPaths[] = {
    {"chosen", Gp2x::convert8To16}, {"plain", Gp2x::convert8To16Plain}, {"words", Gp2x::convert8To16Words}};

// Converts width x height of src at srcOffset into a target that starts dstOffset pixels
// into a buffer filled with a guard, and checks every pixel of the buffer.
void check(Convert convert, const Palette &palette, int width, int height, int srcOffset, int dstOffset, int srcPitch,
           int dstPitch) {
	Gp2x::PixelTable table;
	for (int i = 0; i < 256; ++i)
		table.set(i, palette.entry(i));
	std::vector<byte> src(srcOffset + srcPitch * height + 64);
	uint32 seed = (uint32)(width * 131 + srcOffset);
	for (byte &b : src) {
		seed = seed * 1103515245 + 12345;
		b = (byte)(seed >> 16);
	}
	const int dstWords = dstOffset + dstPitch / 2 * height + 64;
	std::vector<uint16> dst(dstWords, 0xBEEF);
	convert(src.data() + srcOffset, srcPitch, (uint8 *)(dst.data() + dstOffset), dstPitch, width, height, table);
	for (int i = 0; i < dstWords; ++i) {
		const int at = i - dstOffset, y = at >= 0 ? at / (dstPitch / 2) : -1, x = at - y * (dstPitch / 2);
		const bool inside = at >= 0 && y < height && x < width;
		const uint16 want = inside ? palette.entry(src[srcOffset + y * srcPitch + x]) : 0xBEEF;
		ASSERT_EQ(want, dst[i]) << palette.name << ": width " << width << " src offset " << srcOffset << " dst offset "
		                        << dstOffset << " at " << x << ", " << y;
	}
}

TEST(PixelConvertTest, EachIndexBecomesItsTableEntry) {
	for (const auto &path : kPaths) {
		SCOPED_TRACE(path.name);
		// Every width up to past two chunks of sixty-four, at sources and targets on and off
		// every alignment, rows apart by pitches wider than the rows.
		for (int width = 0; width <= 140; ++width)
			for (int offset : {0, 1, 3, 63})
				check(path.convert, kPalettes[0], width, 3, offset, offset % 32 + 1, 144, 2 * 150);
		for (const Palette &p : kPalettes)
			for (int dstOffset : {0, 1, 2, 3, 31, 32})
				check(path.convert, p, 320, 2, 0, dstOffset, 320, 640 + 6);
	}
}

// A whole frame with the rows packed end to end, and one row of the widest game screen.
TEST(PixelConvertTest, PackedAndWideRows) {
	for (const auto &path : kPaths) {
		SCOPED_TRACE(path.name);
		check(path.convert, kPalettes[0], 320, 200, 0, 0, 320, 640);
		check(path.convert, kPalettes[1], 640, 1, 5, 7, 640, 1280);
		check(path.convert, kPalettes[2], 1, 17, 0, 0, 1, 2);
	}
}

// A width below one converts nothing and writes nothing, whatever its low bits.
TEST(PixelConvertTest, NoWidthWritesNothing) {
	for (const auto &path : kPaths) {
		SCOPED_TRACE(path.name);
		for (int width : {0, -1, -2, -8, -15, -16, -17})
			check(path.convert, kPalettes[0], width, 3, 0, 0, 32, 64);
	}
}

// A repeatable sequence of numbers, each below the n asked for.
class Random {
public:
	explicit Random(uint32 seed) : _seed(seed) {}
	uint32 operator()(uint32 n) {
		_seed = _seed * 1103515245 + 12345;
		return (_seed >> 8) % n;
	}

private:
	uint32 _seed;
};

Gp2x::PixelTable randomTable(Random &next) {
	Gp2x::PixelTable table;
	for (int i = 0; i < 256; ++i)
		table.set(i, (uint16)next(65536));
	return table;
}

bool chosenPathIsNotPlain() {
	return strcmp(Gp2x::convert8To16Path(), "plain") != 0;
}

// The program's path (wide or words) and the plain one give the same bytes over random
// tables, shapes and places, the untouched bytes round them included.
TEST(PixelConvertTest, WidePathMatchesPlain) {
	if (!chosenPathIsNotPlain())
		GTEST_SKIP() << "this build converts by the plain path";
	Random next(77);
	for (int round = 0; round < 300; ++round) {
		const Gp2x::PixelTable table = randomTable(next);
		const int width = (int)next(700), height = 1 + (int)next(5);
		const int srcPitch = width + (int)next(70), dstPitch = 2 * (width + (int)next(70));
		const int srcOffset = (int)next(64), dstOffset = (int)next(64);
		std::vector<byte> src(srcOffset + srcPitch * height + 64);
		for (byte &b : src)
			b = (byte)next(256);
		std::vector<uint16> wide(dstOffset + dstPitch / 2 * height + 64), plain;
		for (uint16 &w : wide)
			w = (uint16)next(65536);
		plain = wide;
		Gp2x::convert8To16(src.data() + srcOffset, srcPitch, (uint8 *)(wide.data() + dstOffset), dstPitch, width, height, table);
		Gp2x::convert8To16Plain(src.data() + srcOffset, srcPitch, (uint8 *)(plain.data() + dstOffset), dstPitch, width, height,
		                        table);
		ASSERT_TRUE(wide == plain) << Gp2x::convert8To16Path() << ": round " << round << ", " << width << "x" << height;
	}
}

typedef int (*ConvertAndStretch)(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height,
                                 int firstGameRow, const Gp2x::PixelTable &table);

// Converted and stretched in one pass, a path and the plain one give the same bytes:
// rectangles starting on every row of a group, of every height round whole groups, widths
// round the chunks, in both pixel formats, the bytes round them untouched.
void checkStretchMatchesPlain(ConvertAndStretch convertAndStretch) {
	Random next(5);
	for (int format : {565, 555}) {
		setScalerPixelFormat(format);
		for (int round = 0; round < 200; ++round) {
			const Gp2x::PixelTable table = randomTable(next);
			const int width = round < 20 ? round : 1 + (int)next(kStretchRowsMaxWidth);
			const int height = round % 23, firstGameRow = (int)next(190);
			const int srcPitch = width + (int)next(9), dstPitch = 2 * (width + (int)next(9));
			std::vector<byte> src(srcPitch * height + 64);
			for (byte &b : src)
				b = (byte)next(256);
			std::vector<uint16> wide(dstPitch / 2 * 30 + 64), plain;
			for (uint16 &w : wide)
				w = (uint16)next(65536);
			plain = wide;
			const int n = convertAndStretch(src.data(), srcPitch, (uint8 *)(wide.data() + 1), dstPitch, width, height,
			                                firstGameRow, table);
			const int m = Gp2x::convertAndStretchPlain(src.data(), srcPitch, (uint8 *)(plain.data() + 1), dstPitch, width,
			                                           height, firstGameRow, table);
			ASSERT_EQ(m, n);
			ASSERT_TRUE(wide == plain) << format << ": round " << round << ", " << width << "x" << height << " from row "
			                           << firstGameRow;
		}
	}
	setScalerPixelFormat(565);
}

TEST(PixelConvertTest, WideStretchMatchesPlain) {
	if (!chosenPathIsNotPlain())
		GTEST_SKIP() << "this build converts by the plain path";
	checkStretchMatchesPlain(Gp2x::convertAndStretch);
}

TEST(PixelConvertTest, WordsStretchMatchesPlain) {
	checkStretchMatchesPlain(Gp2x::convertAndStretchWords);
}

} // namespace PixelConvertTestCases
