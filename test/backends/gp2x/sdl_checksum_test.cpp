// The dirty-block checksums against their definition, on screens of several widths.
#include "backends/gp2x/sdl-system.h"

#include <gtest/gtest.h>

#include <vector>

namespace sdl_checksum_test {

class ChecksumSystem : public OSystem_SDL {
public:
	const uint32 *checksums() const { return _blockChecksums; }
};

// s1 = 1, s2 = 0; for each byte of the block row by row s1 += byte, s2 += s1.
uint32 definition(const byte *p, int pitch) {
	uint32 s1 = 1, s2 = 0;
	for (int y = 0; y < 8; ++y)
		for (int x = 0; x < 8; ++x) {
			s1 += p[y * pitch + x];
			s2 += s1;
		}
	return (s1 % 65521) + ((s2 % 65521) << 16);
}

TEST(ChecksumTest, EveryBlockMatchesTheDefinition) {
	// Rows of blocks past the chunks of sixteen (where there is a wide path) and not a
	// multiple of four leave one to three blocks to the single-block path; 255s give the
	// largest sums.
	struct Case {
		int w, h;
		bool allMax;
	} cases[] = {{320, 200, false}, {320, 200, true}, {264, 192, false}, {304, 16, true}, {312, 24, false},
	             {8, 8, true}, {32, 8, true}, {128, 16, true}, {136, 8, false}, {640, 480, false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
		ChecksumSystem sys;
		sys.initBackend();
		sys.initSize(c.w, c.h, 1);
		std::vector<uint32> store(c.w * c.h / 4);
		byte *frame = (byte *)store.data();
		uint32 seed = 99;
		for (int i = 0; i < c.w * c.h; ++i) {
			seed = seed * 1103515245 + 12345;
			frame[i] = c.allMax ? 255 : (byte)(seed >> 16);
		}
		sys.makeChecksums(frame);
		const int blocksX = c.w / 8;
		for (int by = 0; by < c.h / 8; ++by)
			for (int bx = 0; bx < blocksX; ++bx)
				ASSERT_EQ(definition(frame + by * 8 * c.w + bx * 8, c.w), sys.checksums()[by * blocksX + bx]) << bx << "," << by;
	}
}

// Blocks whose second sum lies on and just below each multiple of the modulus, where the
// reduction must subtract once or not at all.
TEST(ChecksumTest, SumsAtTheModulusEdges) {
	const int width = 128, blocks = width / 8;
	std::vector<uint32> store(width * 8 / 4);
	byte *frame = (byte *)store.data();
	for (int b = 0; b < blocks; ++b) {
		// s2 = 64 + the sum of byte (k, i) times (8 - i) + 8 x (7 - k), filled greedily
		// from the heaviest byte down, the last byte (weight 1) taking what is left.
		uint32 left = (uint32)(b / 2 + 1) * 65521 - (b & 1) - 64;
		for (int k = 0; k < 8; ++k)
			for (int i = 0; i < 8; ++i) {
				const uint32 weight = (8 - i) + 8 * (7 - k);
				const uint32 x = left / weight < 255 ? left / weight : 255;
				frame[k * width + b * 8 + i] = (byte)x;
				left -= x * weight;
			}
		ASSERT_EQ(0u, left) << b;
	}
	ChecksumSystem sys;
	sys.initBackend();
	sys.initSize(width, 8, 1);
	sys.makeChecksums(frame);
	for (int b = 0; b < blocks; ++b)
		EXPECT_EQ(definition(frame + b * 8, width), sys.checksums()[b]) << b;
}

} // namespace sdl_checksum_test
