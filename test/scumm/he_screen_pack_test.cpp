// Humongous screen-rectangle packing: the packed bytes of fixed rows and screens, pinned, so
// that a faster packer stays bit for bit what saved games and scripts hold.
#include "he_fixture.h"

#include "scumm/gfx.h"
#include "scumm/he_screen_pack.h"

#include <cstring>
#include <vector>

namespace ScummTest {
namespace he_screen_pack_test {

using Bytes = std::vector<byte>;

// FNV-1a over the bytes.
uint64_t digest(const Bytes &b) {
	uint64_t h = 1469598103934665603ull;
	for (byte c : b) {
		h ^= c;
		h *= 1099511628211ull;
	}
	return h;
}

// Each row packed after the other; the count-only form must agree row by row.
Bytes packRows(const std::vector<Bytes> &rows) {
	Bytes out;
	for (const Bytes &row : rows) {
		Bytes dst(2 * row.size() + 8, 0xEE);
		const int n = Scumm::ScummEngine_v60he::virtScreenSavePack(dst.data(), row.data(), (int)row.size(), 0);
		EXPECT_EQ(n, Scumm::ScummEngine_v60he::virtScreenSavePack(nullptr, row.data(), (int)row.size(), 0));
		EXPECT_EQ(dst[n], 0xEE) << "written past the packed bytes";
		out.insert(out.end(), dst.begin(), dst.begin() + n);
	}
	return out;
}

Bytes repeat(int n, byte c) { return Bytes((size_t)n, c); }
Bytes distinct(int n, int from) {
	Bytes b;
	for (int i = 0; i < n; i++)
		b.push_back((byte)(from + i));
	return b;
}
Bytes join(std::initializer_list<Bytes> parts) {
	Bytes b;
	for (const Bytes &p : parts)
		b.insert(b.end(), p.begin(), p.end());
	return b;
}

// Rows at the edges of the packets: runs and literals about 128 long, triples and pairs at
// the places that end a literal or not, rows of one to three bytes.
std::vector<Bytes> edgeRows() {
	std::vector<Bytes> rows;
	for (int n : {1, 2, 3, 4, 127, 128, 129, 130, 255, 256, 257, 300})
		rows.push_back(repeat(n, 9));
	for (int n : {1, 2, 3, 124, 125, 126, 127, 128, 129, 130, 200, 256, 257}) {
		rows.push_back(distinct(n, 1));
		rows.push_back(join({distinct(n, 1), repeat(3, 200)}));
		rows.push_back(join({distinct(n, 1), repeat(2, 200), distinct(5, 60)}));
		rows.push_back(join({distinct(n, 1), repeat(3, 200), distinct(2, 60)}));
		rows.push_back(join({repeat(2, 7), distinct(n, 30), repeat(129, 8)}));
	}
	rows.push_back({1, 2, 2});
	rows.push_back({1, 1, 2});
	rows.push_back({1, 2, 1, 2, 2, 1, 1, 1});
	return rows;
}

// Rows of a seeded generator: few values make runs, pairs and triples everywhere.
std::vector<Bytes> generatedRows() {
	uint32 seed = 20261216;
	auto next = [&] {
		seed = seed * 1664525 + 1013904223;
		return (int)(seed >> 8);
	};
	std::vector<Bytes> rows;
	for (int round = 0; round < 600; round++) {
		Bytes row((size_t)(1 + next() % 900));
		const int values = 1 + next() % 5;
		for (size_t i = 0; i < row.size(); i++) {
			switch (round % 3) {
			case 0:
				row[i] = (byte)(next() % 300 == 0 ? next() : 4);
				break;
			case 1:
				row[i] = (byte)next();
				break;
			default:
				row[i] = (byte)(next() % 6 == 0 ? next() : next() % values);
			}
		}
		rows.push_back(row);
	}
	return rows;
}

// Rows longer than the packer's window of 2048 positions, with runs and literals across its
// end.
std::vector<Bytes> longRows() {
	uint32 seed = 77;
	auto next = [&] {
		seed = seed * 1664525 + 1013904223;
		return (int)(seed >> 8);
	};
	std::vector<Bytes> rows;
	for (int len : {2047, 2048, 2049, 2050, 2051, 2100, 4100, 6000}) {
		for (int kind = 0; kind < 3; kind++) {
			Bytes row((size_t)len);
			for (int i = 0; i < len; i++)
				row[i] = (byte)(kind == 0 ? (next() % 40 == 0 ? next() : 3) : kind == 1 ? next() : next() % 3);
			rows.push_back(row);
		}
		rows.push_back(join({distinct(1990, 0), repeat(len - 1990, 6)}));
		rows.push_back(join({repeat(1990, 6), distinct(len - 1990, 9)}));
	}
	return rows;
}

// The benchmark's screen: short runs between stretches of changing bytes.
std::vector<Bytes> screenRows(int w, int h) {
	std::vector<Bytes> rows;
	for (int y = 0; y < h; y++) {
		Bytes row((size_t)w);
		for (int x = 0; x < w; x++)
			row[x] = (byte)((x / 6) % 3 == 0 ? y : x * 7 + y);
		rows.push_back(row);
	}
	return rows;
}

struct PinnedCase {
	const char *what;
	std::vector<Bytes> rows;
	size_t size;
	uint64_t digest;
};

std::vector<PinnedCase> pinnedCases() {
	return {
		{"edges", edgeRows(), 8459, 8165856088552745483ull},
		{"generated", generatedRows(), 183081, 16229610363928000848ull},
		{"long rows", longRows(), 69154, 12211285674913050967ull},
		{"a 640 x 480 screen", screenRows(640, 480), 255360, 10945120548079498307ull},
	};
}

TEST(HEScreenPack, RowsPackToThePinnedBytes) {
	for (const PinnedCase &c : pinnedCases()) {
		SCOPED_TRACE(c.what);
		const Bytes packed = packRows(c.rows);
		EXPECT_EQ(packed.size(), c.size);
		EXPECT_EQ(digest(packed), c.digest);
	}
}

// The word-at-a-time path (the handheld's) and the SSE2 one give the same bytes, and neither
// writes a byte past the packet bytes, however the row ends.
TEST(HEScreenPack, BothPathsPackToThePinnedBytes) {
	for (bool simd : {false, true}) {
		for (const PinnedCase &c : pinnedCases()) {
			SCOPED_TRACE(testing::Message() << c.what << (simd ? " (SSE2)" : " (words)"));
			Bytes packed;
			for (const Bytes &row : c.rows) {
				Bytes dst(2 * row.size() + 40, 0xEE);
				const int n = Scumm::heScreenPackRow(dst.data(), row.data(), (int)row.size(), simd);
				ASSERT_EQ(n, Scumm::heScreenPackRow(nullptr, row.data(), (int)row.size(), simd));
				for (size_t i = (size_t)n; i < dst.size(); i++)
					ASSERT_EQ(dst[i], 0xEE) << "written past the packet bytes, at " << i;
				packed.insert(packed.end(), dst.begin(), dst.begin() + n);
			}
			EXPECT_EQ(packed.size(), c.size);
			EXPECT_EQ(digest(packed), c.digest);
		}
	}
}

class HEScreenPackRect : public HEFixture {};

TEST_F(HEScreenPackRect, ARectangleOfTheRoomPacksToThePinnedBytes) {
	Scumm::ScummEngine_v60he *e = startHE("puttputt", 61);
	ASSERT_NE(e, nullptr);
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	ASSERT_NE(vs.backPixels, nullptr);
	for (int y = 0; y < vs.h; y++)
		for (int x = 0; x < vs.w; x++)
			*vs.getBackPixels(x, y) = (byte)((x / 5) % 3 == 0 ? y : (x * 13) ^ y);
	struct Case {
		int x1, y1, x2, y2;
		size_t size;
		uint64_t digest;
	};
	const int top = vs.topLine;
	const Case cases[] = {
		{0, top, vs.w - 1, top + vs.h - 1, 35200, 5174754847938257155ull},
		{7, top + 3, 201, top + 90, 14960, 10455454947498342779ull},
		{-20, top - 5, 30, top + 10, 297, 11864640625780259994ull},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.x1);
		const int n = e->packVirtScreenRect(nullptr, c.x1, c.y1, c.x2, c.y2);
		Bytes dst((size_t)n + 1, 0xEE);
		EXPECT_EQ(e->packVirtScreenRect(dst.data(), c.x1, c.y1, c.x2, c.y2), n);
		EXPECT_EQ(dst[n], 0xEE);
		dst.pop_back();
		EXPECT_EQ(dst.size(), c.size);
		EXPECT_EQ(digest(dst), c.digest);
	}
}

} // namespace he_screen_pack_test
} // End of namespace ScummTest
