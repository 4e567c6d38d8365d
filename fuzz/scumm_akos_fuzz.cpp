// Fuzz target: an AKOS costume made of the input, its animation decoded for a facing and
// frame, stepped and drawn limb by limb (scaled, mirrored, hit-tested) onto a surface, and
// the commands its steps queue run, in a version 7 game and in HE 6.1 and 7.1 games.
// Links with: pellmar_scumm
#include "scumm/actor.h"
#include "scumm/akos.h"
#include "scumm/resource.h"
#include "scumm_fuzz_engine.h"

#include <cstring>
#include <vector>

namespace {

Scumm::ScummEngine *engineFor(int pick) {
	static const char *const kGames[3] = {"dig", "puttmoon", "freddi"};
	static Scumm::ScummEngine *engines[3] = {};
	// All three on the first input: an engine made by a later one would count as its code.
	for (Scumm::ScummEngine *&vm : engines) {
		if (vm)
			continue;
		vm = ScummFuzz::makeEngine(kGames[&vm - engines]);
		Scumm::Actor::initActorClass(vm);
		vm->allocResTypeData(Scumm::rtCostume, 0, 4, "costume", 0);
		vm->allocResTypeData(Scumm::rtBuffer, 0, 10, "buffer", 0);
		vm->allocResTypeData(Scumm::rtImage, 0, 4, "image", 0);
		vm->allocResTypeData(Scumm::rtString, 0, 4, "string", 0);
		vm->_numActors = 3;
		vm->_actors = new Scumm::Actor[3];
		for (int i = 0; i < 3; i++)
			vm->_actors[i]._number = (byte)i;
		vm->_costumeLoader = new Scumm::AkosCostumeLoader(vm);
		// A block made and freed: the manager's list of blocks grows its room on the first
		// one, and which engine an input picks first would count that as its code.
		vm->res.createResource(Scumm::rtCostume, 1, 1);
		vm->res.nukeResource(Scumm::rtCostume, 1);
		// The resources' ages begun, as the first block made begins them: else the first
		// input an engine plays would age them and the others not.
		vm->res._expireCounter = 0xFF;
	}
	return engines[pick];
}

} // End of anonymous namespace

// The game, facing and frame, drawing flags, scale, x and y; then the costume block.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 8 || size > 1 << 16)
		return 0;
	Scumm::ScummEngine *vm = engineFor(data[0] % 3);
	// A renderer of its own, made here and freed at the end: the pictures an earlier input
	// left kept would change which code this one runs, and so would freeing them.
	vm->_costumeRenderer = new Scumm::AkosRenderer(vm);
	FuzzSupport::guarded([&] {
		Scumm::g_currentScummEngine = vm;
		Scumm::Actor::initActorClass(vm);
		byte *costume = vm->res.createResource(Scumm::rtCostume, 1, (uint32)(size - 8));
		memcpy(costume, data + 8, size - 8);
		Scumm::Actor *a = &vm->_actors[1];
		a->_costume = 1;
		a->_cost.reset();
		a->_facing = (uint16)((data[1] & 7) * 45);
		memset(a->_palette, 255, sizeof(a->_palette));
		memset(a->_animVariable, 0, sizeof(a->_animVariable));
		vm->_akosQueuePos = 0;

		Scumm::AkosCostumeLoader *loader = static_cast<Scumm::AkosCostumeLoader *>(vm->_costumeLoader);
		Scumm::AkosRenderer *r = static_cast<Scumm::AkosRenderer *>(vm->_costumeRenderer);
		loader->costumeDecodeData(a, data[1] >> 3, 0xFFFF);

		std::vector<byte> surface(320 * 200, 0);
		const byte flags = data[2];
		for (int frame = 0; frame < 6; frame++) {
			r->setCostume(1, 0);
			r->setPalette(a->_palette);
			r->setFacing(a);
			r->_out.pixels = surface.data();
			r->_out.w = r->_out.pitch = 320;
			r->_out.h = 200;
			r->_out.bytesPerPixel = 1;
			r->_actorX = (int8)data[4] * 3;
			r->_actorY = data[5];
			r->_scaleX = r->_scaleY = (flags & 1) ? data[3] : 255;
			r->_shadowMode = 0;
			r->_zbuf = 0;
			r->_xmove = r->_ymove = 0;
			r->_drawTop = 0x7FFFFFFF;
			r->_drawBottom = 0;
			// Only codec 1 can hit-test; the others refuse it by a stated fatal message.
			r->_actorHitMode = (flags & 2) && r->_codec == 1;
			r->_actorHitX = (int16)data[6];
			r->_actorHitY = (int16)data[7];
			for (int limb = 0; limb < 16; limb++)
				r->drawLimb(a, limb);
			r->_actorHitMode = false;
			loader->increaseAnims(a);
			vm->akos_processQueue();
			a->_costume = 1;
		}
		vm->_bompActorPalettePtr = nullptr;
		vm->res.nukeResource(Scumm::rtCostume, 1);
	});
	{
		// The costume gone again, as before the first input: the next one's block replaces none.
		const FuzzSupport::UncountedScope uncounted;
		vm->res.nukeResource(Scumm::rtCostume, 1);
	}
	delete vm->_costumeRenderer;
	vm->_costumeRenderer = nullptr;
	return 0;
}
