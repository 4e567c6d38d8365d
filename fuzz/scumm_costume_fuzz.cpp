// Fuzz target: a classic costume made of the input in each header style, its animations
// decoded and stepped, and every limb drawn mirrored or not, scaled or not, masked and
// shadowed, at a position the input picks.
// Links with: pellmar_scumm
#include "scumm/actor.h"
#include "scumm/costume.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm_fuzz_engine.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Form {
	int version;
	uint32 features;
	int platform;
};

const Form kForms[6] = {{1, Scumm::GF_SMALL_BLOCK_HEADER | Scumm::GF_OLD_BUNDLE, 0},
                        {3, Scumm::GF_SMALL_BLOCK_HEADER | Scumm::GF_OLD_BUNDLE, 0},
                        {4, Scumm::GF_SMALL_BLOCK_HEADER, 0},
                        {5, 0, 0},
                        {5, 0, Common::kPlatformAmiga},
                        {6, 0, 0}};

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static Scumm::ScummEngine *vm = nullptr;
	static Scumm::Actor *actor = nullptr;
	static std::vector<byte> pixels(320 * 144);
	static byte shadows[256];
	if (!vm) {
		vm = ScummFuzz::makeEngine("monkey2");
		vm->allocResTypeData(Scumm::rtCostume, 0, 4, "costume", 0);
		vm->allocResTypeData(Scumm::rtBuffer, 0, 10, "buffer", 0);
		vm->_numVariables = 800;
		vm->_globalVars = (int32 *)calloc(800, sizeof(int32));
		vm->VAR_CURRENT_LIGHTS = 9;
		vm->gdi._numStrips = 40;
		vm->gdi._numZBuffer = 2;
		vm->gdi._planeOffsets[1] = 40 * 144;
		byte *planes = vm->res.createResource(Scumm::rtBuffer, 9, 2 * 40 * 144);
		for (int i = 0; i < 2 * 40 * 144; i++)
			planes[i] = (byte)(i * 37 >> 3);
		for (int i = 0; i < 256; i++)
			shadows[i] = (byte)(255 - i);
		Scumm::Actor::initActorClass(vm);
		actor = new Scumm::Actor();
		actor->_number = 1;
	}
	if (size < 8 || size > 1 << 16)
		return 0;
	// Form, facing, frame, scales, position and flags; then the costume block.
	const Form form = kForms[data[0] % 6];
	const int facing = (data[1] & 3) * 90;
	const int frame = data[2] & 15;
	FuzzSupport::guarded([&] {
		Scumm::g_currentScummEngine = vm;
		vm->_version = (uint8)form.version;
		vm->_gameFeatures = form.features;
		vm->_gamePlatform = form.platform;
		vm->_globalVars[9] = data[7] & 8;
		byte *cost = vm->res.createResource(Scumm::rtCostume, 1, (uint32)(size - 8));
		memcpy(cost, data + 8, size - 8);
		actor->_costume = 1;
		actor->_facing = (uint16)facing;
		actor->_cost.reset();
		for (int i = 0; i < 256; i++)
			actor->_palette[i] = (byte)((i & 1) ? 255 : i);

		Scumm::VirtScreen vs = {};
		vs.pixels = pixels.data();
		vs.w = vs.pitch = 320;
		vs.h = 144;
		vs.bytesPerPixel = 1;
		Scumm::ClassicCostumeLoader loader(vm);
		Scumm::ClassicCostumeRenderer renderer(vm);
		loader.costumeDecodeData(actor, frame, 0xFFFFFFFF);
		for (int step = 0; step < 3; step++) {
			renderer._actorID = 1;
			renderer._actorX = (int8)data[5] * 3;
			renderer._actorY = (int8)data[6] + 60;
			renderer._scaleX = data[3];
			renderer._scaleY = data[4];
			renderer._zbuf = data[7] & 1;
			renderer._shadowMode = (data[7] & 2) ? 0x20 : 0;
			renderer._shadowTable = (data[7] & 4) ? shadows : nullptr;
			renderer.setCostume(1, 0);
			renderer.setPalette(actor->_palette);
			renderer.setFacing(actor);
			renderer.drawCostume(vs, 40, actor, false);
			loader.increaseAnims(actor);
		}
	});
	// Gone here even when a fatal message ended the input: a block an input left would
	// change how the next one's resources are made and found.
	vm->res.nukeResource(Scumm::rtCostume, 1);
	return 0;
}
