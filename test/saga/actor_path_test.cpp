// Routes found over grids of both games' sizes drawn from fixed seeds (open fields, mazes,
// noise, walled-in rooms, doors), pinned bit for bit: the search may get faster, never find
// other routes or leave other cells.
#include "saga_fixture.h"

#include "saga/actor.h"
#include "saga/scene.h"

#include <gtest/gtest.h>

using namespace SagaTest;

namespace {

enum GridKind { kOpen, kMaze, kSparseNoise, kDenseNoise, kRooms, kDoors };

const uint8_t kFloorByte = 0x0F, kWallByte = 0xAF;

// A fixed-seed generator; one draw per statement, as argument order is unspecified.
struct Draw {
	uint32_t seed;
	int operator()(int n) {
		seed = seed * 1103515245u + 12345u;
		return (int)((seed >> 16) % (uint32_t)n);
	}
};

struct Fnv {
	uint64_t value = 14695981039346656037ULL;
	void add(uint16_t v) { value = (value ^ v) * 1099511628211ULL; }
};

void wallRect(std::vector<uint8_t> &m, int w, int h, int x0, int y0, int x1, int y1, uint8_t b) {
	for (int y = std::max(0, y0); y < std::min(h, y1); y++)
		for (int x = std::max(0, x0); x < std::min(w, x1); x++)
			m[(size_t)y * w + x] = b;
}

// Mask bytes of the kind: the type in the high four bits, a depth in the low ones (drawn
// at random, so that runs of one type differ in their bytes).
std::vector<uint8_t> makeGrid(GridKind kind, int w, int h, Draw &draw) {
	std::vector<uint8_t> m((size_t)w * h);
	for (uint8_t &b : m) {
		const int depth = draw(3) ? 0x0F : draw(16);
		b = (uint8_t)depth;
	}
	auto setWall = [&](int x, int y) {
		if (x >= 0 && x < w && y >= 0 && y < h)
			m[(size_t)y * w + x] = (uint8_t)(0xA0 | (m[(size_t)y * w + x] & 0x0F));
	};
	switch (kind) {
	case kOpen:
		for (int i = 0; i < 6; i++) {
			const int x = draw(w), y = draw(h);
			const int rw = 2 + draw(w / 5), rh = 2 + draw(h / 3);
			wallRect(m, w, h, x, y, x + rw, y + rh, kWallByte);
		}
		break;
	case kMaze:
		for (int x = 10 + draw(10); x + 3 < w; x += 12 + draw(20)) {
			const int gap = draw(h - 8), size = 3 + draw(12);
			const int thick = 1 + draw(3);
			for (int y = 0; y < h; y++)
				if (y < gap || y >= gap + size)
					for (int t = 0; t < thick; t++)
						setWall(x + t, y);
		}
		// A few cross walls, some of them closing a corridor.
		for (int i = 0; i < 8; i++) {
			const int y = draw(h), x = draw(w), len = 5 + draw(60);
			for (int k = 0; k < len; k++)
				setWall(x + k, y);
		}
		break;
	case kSparseNoise:
	case kDenseNoise: {
		const int percent = kind == kSparseNoise ? 30 : 55;
		for (int y = 0; y < h; y++)
			for (int x = 0; x < w; x++)
				if (draw(100) < percent)
					setWall(x, y);
		break;
	}
	case kRooms:
		for (int i = 0; i < 10; i++) {
			const int cx = draw(w), cy = draw(h), r = 2 + draw(20);
			const bool open = draw(3) == 0;
			for (int y = cy - r; y <= cy + r; y++)
				for (int x = cx - r; x <= cx + r; x++)
					if (std::max(std::abs(x - cx), std::abs(y - cy)) == r && !(open && y == cy && x > cx))
						setWall(x, y);
		}
		break;
	case kDoors:
		// Stripes of door types 0 to 15, some doors shut.
		for (int x = 0, type = 0; x < w; type = (type + 1 + draw(5)) % 16) {
			const int width = 1 + draw(18);
			for (int y = 0; y < h; y++)
				for (int k = x; k < std::min(w, x + width); k++)
					if (y % 40 < 30 || type == 0)
						m[(size_t)y * w + k] = (uint8_t)(type << 4 | (m[(size_t)y * w + k] & 0x0F));
			x += width;
		}
		break;
	}
	return m;
}

// A point on a wall of the mask, or (w / 2, h / 2) when there is none near the draws.
Common::Point wallPoint(const std::vector<uint8_t> &m, int w, int h, Draw &draw) {
	for (int tries = 0; tries < 200; tries++) {
		const int x = draw(w);
		const int y = draw(h);
		if ((m[(size_t)y * w + x] >> 4) == 0x0A)
			return Common::Point((int16)x, (int16)y);
	}
	return Common::Point((int16)(w / 2), (int16)(h / 2));
}

class SagaPathPinTest : public EngineTest {
protected:
	// The game's scene 1 with a mask of its full size, entered.
	void enterScene(int row) {
		SagaData::GameBuilder g(row);
		const bool ihnm = g.row().ihnm;
		_w = ihnm ? 640 : 320;
		_h = ihnm ? 304 : 137;
		SagaData::SceneSpec scene;
		scene.resources.push_back({ kTypeBackground, scenePicture(g, _w, _h, 5) });
		scene.resources.push_back({ kTypeMask, maskPicture(g, _w, _h, 0, 15) });
		g.addScene(1, scene);
		start(g);
		vm()->_scene->changeScene(1, 0, Saga::kSceneCut);
	}
	// The scene's own mask, overwritten with the bytes given.
	void setMask(const std::vector<uint8_t> &bytes) {
		int mw, mh;
		byte *mask;
		size_t length;
		ASSERT_TRUE(vm()->_scene->getBGMaskInfoIfLoaded(mw, mh, mask, length));
		ASSERT_EQ(_w, mw);
		ASSERT_EQ(_h, mh);
		ASSERT_EQ(bytes.size(), length);
		memcpy(mask, bytes.data(), length);
	}
	int _w = 0, _h = 0;
};

// For each grid: the walks' corners, and every cell of the grid after a walk that did not
// reach its goal (the fill then ran over every cell it could reach).
TEST_F(SagaPathPinTest, RoutesAndCellsOverGridsOfBothGamesStayTheSame) {
	const struct {
		int row;
		GridKind kind;
		uint64_t routes, cells;
	} cases[] = {
		{ kRowIteDosCD, kOpen, 0x77f9fd84ee24a826ULL, 0x70891bbb1b531f05ULL },
		{ kRowIteDosCD, kMaze, 0xe76e64b21bc1f788ULL, 0xbb5ca1f8f73c056cULL },
		{ kRowIteDosCD, kSparseNoise, 0xb90bce4b21a17c45ULL, 0x773a88532c40d7a2ULL },
		{ kRowIteDosCD, kDenseNoise, 0x2e88f3dfab47940eULL, 0x298fa009b5dfe5dbULL },
		{ kRowIteDosCD, kRooms, 0x21e7fd83acdc7d11ULL, 0x5a5c72e018b81420ULL },
		{ kRowIteDosCD, kDoors, 0x68f28a8ad622f7a3ULL, 0xcc3c8d8c65ba85e1ULL },
		{ kRowIhnm, kOpen, 0xfd42a3345be38e1eULL, 0x603c63e1e86182aaULL },
		{ kRowIhnm, kMaze, 0x7553ed375624acbULL, 0xff7819c8fcd661cULL },
		{ kRowIhnm, kSparseNoise, 0x9c00806351e7aa64ULL, 0xd8bb0212c0ea5de1ULL },
		{ kRowIhnm, kDenseNoise, 0x74ca8e5dc958896aULL, 0x5214ebf078167903ULL },
		{ kRowIhnm, kRooms, 0x1c2e736ebc059178ULL, 0xd850e97a076d0ac9ULL },
		{ kRowIhnm, kDoors, 0x9d79e8ffcd77fbd0ULL, 0xcc3593d44b5d432fULL },
	};
	int lastRow = -1;
	int reached = 0, missed = 0;
	for (const auto &c : cases) {
		if (c.row != lastRow) {
			enterScene(c.row);
			lastRow = c.row;
		}
		const int w = _w, h = _h;
		Draw draw{ (uint32_t)(c.kind * 7919 + c.row) };
		const std::vector<uint8_t> mask = makeGrid(c.kind, w, h, draw);
		setMask(mask);
		for (int door = 0; door < 16; door++)
			vm()->_scene->setDoorState(door, door == 10 || (c.kind == kDoors && door % 3 == 1) ? 1 : 0);
		// Other actors' boxes, clipped to the grid; the last case of each game, as they stay.
		if (c.kind == kDoors)
			for (int i = 0; i < 5; i++) {
				const int16 x = (int16)(draw(w + 40) - 20);
				const int16 y = (int16)(draw(h + 40) - 20);
				vm()->_actor->addBarrier(Common::Rect(x, y, (int16)(x + 32), (int16)(y + 9)));
			}
		std::vector<std::pair<Common::Point, Common::Point>> walks = {
			{ Common::Point(0, 0), Common::Point((int16)(w - 1), (int16)(h - 1)) },
			{ Common::Point((int16)(w - 1), 0), Common::Point(0, (int16)(h - 1)) },
			{ Common::Point(0, (int16)(h / 2)), Common::Point((int16)(w - 1), (int16)(h / 3)) },
			{ Common::Point((int16)(w / 2), 0), Common::Point((int16)(w / 3), (int16)(h - 1)) },
			{ Common::Point(-3, (int16)(h / 2)), Common::Point((int16)(w / 2), (int16)(h / 2)) },
			{ Common::Point((int16)(w / 2), (int16)(h + 5)), Common::Point(10, 10) },
			{ Common::Point(20, 20), Common::Point((int16)(w + 7), (int16)(h - 2)) },
			{ Common::Point(30, 30), Common::Point(30, 30) },
		};
		for (int i = 0; i < 6; i++) {
			const int16 fromX = (int16)draw(w);
			const int16 fromY = (int16)draw(h);
			Common::Point to = wallPoint(mask, w, h, draw);
			if (i >= 2) {
				to.x = (int16)draw(w);
				to.y = (int16)draw(h);
			}
			walks.push_back({ Common::Point(fromX, fromY), to });
		}
		Fnv routes, cells;
		Saga::ActorData walker;
		for (const auto &walk : walks) {
			vm()->_actor->findPath(&walker, walk.first, walk.second);
			routes.add((uint16_t)walker._walkStepsCount);
			for (int i = 0; i < walker._walkStepsCount; i++) {
				routes.add((uint16_t)walker._walkStepsPoints[i].x);
				routes.add((uint16_t)walker._walkStepsPoints[i].y);
			}
			ASSERT_GE(walker._walkStepsCount, 1);
			EXPECT_EQ(walk.first, walker._walkStepsPoints[0]);
			if (walker._walkStepsPoints[walker._walkStepsCount - 1] == walk.second) {
				reached++;
				continue;
			}
			missed++;
			Common::Point p;
			for (p.y = 0; p.y < h; p.y++)
				for (p.x = 0; p.x < w; p.x++)
					cells.add((uint8_t)vm()->_actor->getPathCell(p));
		}
		EXPECT_EQ(c.routes, routes.value) << c.row << " kind " << c.kind << std::hex << ": routes 0x" << routes.value;
		EXPECT_EQ(c.cells, cells.value) << c.row << " kind " << c.kind << std::hex << ": cells 0x" << cells.value;
	}
	EXPECT_GT(reached, 40);
	EXPECT_GT(missed, 40);
}

} // End of anonymous namespace
