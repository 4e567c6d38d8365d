// Fuzz target: walk boxes and a route table made of the input, in the record layout of
// versions 2, 3, 4, 5 and 8: box reading, point tests, neighbours, routes read and built,
// crossing points and gates.
// Links with: pellmar_scumm
#include "scumm/actor.h"
#include "scumm/resource.h"
#include "scumm_fuzz_engine.h"

#include <cstring>

namespace {

struct Form {
	int version;
	uint32 features;
};

const Form kForms[5] = {{2, Scumm::GF_SMALL_BLOCK_HEADER | Scumm::GF_OLD_BUNDLE},
                        {3, Scumm::GF_SMALL_BLOCK_HEADER | Scumm::GF_OLD_BUNDLE},
                        {4, Scumm::GF_SMALL_BLOCK_HEADER},
                        {5, 0},
                        {8, 0}};

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static Scumm::ScummEngine *vm = nullptr;
	if (!vm) {
		vm = ScummFuzz::makeEngine("monkey2");
		vm->allocResTypeData(Scumm::rtMatrix, 0, 3, "boxes", 0);
		Scumm::Actor::initActorClass(vm);
	}
	if (size < 3 || size > 1 << 16)
		return 0;
	// Byte 0: the layout; byte 1: the box block's share of the rest; then the two blocks.
	const Form form = kForms[data[0] % 5];
	const size_t rest = size - 2;
	const size_t boxBytes = rest * data[1] / 255;
	FuzzSupport::guarded([&] {
		Scumm::g_currentScummEngine = vm;
		vm->_version = (uint8)form.version;
		vm->_gameFeatures = form.features;
		Scumm::Actor::kInvalidBox = (form.features & Scumm::GF_SMALL_BLOCK_HEADER) ? 255 : 0;
		vm->res.nukeResource(Scumm::rtMatrix, 1);
		vm->res.nukeResource(Scumm::rtMatrix, 2);
		if (boxBytes) {
			byte *boxes = vm->res.createResource(Scumm::rtMatrix, 2, (uint32)boxBytes);
			memcpy(boxes, data + 2, boxBytes);
		}
		if (rest > boxBytes) {
			byte *matrix = vm->res.createResource(Scumm::rtMatrix, 1, (uint32)(rest - boxBytes));
			memcpy(matrix, data + 2 + boxBytes, rest - boxBytes);
		}
		const int n = vm->getNumBoxes();
		Scumm::Actor actor;
		actor._pos = Common::Point(50, 50);
		actor._walkdata.dest = Common::Point(200, 120);
		for (int i = 0; i < n && i < 70; i++) {
			Scumm::BoxCoords b;
			vm->getBoxCoordinates(i, &b);
			vm->checkXYInBoxBounds(i, 60, 60);
			int16 x, y;
			vm->getClosestPtOnBox(i, 60, 60, x, y);
			vm->getBoxScaleAt(i, 60, 60);
			if (vm->getResourceAddress(Scumm::rtMatrix, 1))
				vm->getPathToDestBox((byte)i, (byte)((i * 7) % n));
			if (i + 1 < n) {
				vm->areBoxesNeighbours(i, i + 1);
				Common::Point p, p2, p3;
				actor.findPathTowards((byte)i, (byte)(i + 1), (byte)(i + 1), p);
				actor.findPathTowardsOld((byte)i, (byte)(i + 1), (byte)(i + 1), p2, p3);
			}
		}
		vm->findBoxAt(60, 60);
		if (n <= 64) {
			vm->createBoxMatrix();
			for (int i = 0; i < n; i++)
				vm->getPathToDestBox((byte)i, (byte)(n - 1 - i));
		}
	});
	return 0;
}
