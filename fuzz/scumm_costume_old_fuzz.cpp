// Fuzz target: NES and C64 costumes loaded, animated and drawn. Byte 0 picks the family and
// the actor's facing and walking, byte 1 the frame, byte 2 the animation position; the rest
// is the costume and, for the NES, split four ways into its sprite tables too.
// Links with: pellmar_scumm
#include "scumm/actor.h"
#include "scumm/costume.h"
#include "scumm/resource.h"
#include "scumm_old_fuzz_engine.h"

#include <cstring>
#include <memory>


extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static Scumm::ScummEngine *engines[2] = {nullptr, nullptr};
	if (!engines[0]) {
		ScummFuzz::fuzzDetector();
		engines[0] = ScummFuzz::makeOldEngineInRoom("maniac", Common::kPlatformC64, 1);
		engines[1] = ScummFuzz::makeOldEngineInRoom("maniac", Common::kPlatformNES, 1);
	}
	if (size < 4 || size > 1 << 16)
		return 0;
	const bool nes = data[0] & 1;
	Scumm::ScummEngine *vm = engines[nes];
	Scumm::g_currentScummEngine = vm;
	Scumm::Actor::initActorClass(vm);
	const uint8_t *body = data + 3;
	const size_t len = size - 3;
	const int id = (data[0] >> 1) % 26;
	FuzzSupport::guarded([&] {
		byte *res = vm->res.createResource(Scumm::rtCostume, id, (uint32)len);
		memcpy(res, body, len);
		// The NES sprite tables: quarters of the input.
		const size_t q = len / 4;
		vm->_nesCostumeDescriptors = body;
		vm->_nesCostumeDescriptorsSize = (uint32)q;
		vm->_nesCostumeLengths = body + q;
		vm->_nesCostumeLengthsSize = (uint32)q;
		vm->_nesCostumeOffsets = body + 2 * q;
		vm->_nesCostumeOffsetsSize = (uint32)q;
		vm->_nesCostumeData = body + 3 * q;
		vm->_nesCostumeDataSize = (uint32)(len - 3 * q);

		std::unique_ptr<Scumm::Actor> actor(new Scumm::Actor());
		actor->_number = (byte)(data[1] % 30);
		actor->_facing = (uint16)(((data[0] >> 6) & 3) * 90);
		actor->_moving = (data[0] >> 5) & 1;
		actor->_width = 24;
		actor->_cost.reset();
		std::unique_ptr<Scumm::BaseCostumeLoader> loader;
		std::unique_ptr<Scumm::BaseCostumeRenderer> renderer;
		if (nes) {
			loader.reset(new Scumm::NESCostumeLoader(vm));
			renderer.reset(new Scumm::NESCostumeRenderer(vm));
		} else {
			loader.reset(new Scumm::C64CostumeLoader(vm));
			renderer.reset(new Scumm::C64CostumeRenderer(vm));
		}
		loader->loadCostume(id);
		loader->costumeDecodeData(actor.get(), data[1] % 8, 0xFFFF);
		for (int i = 0; i < data[2] % 4; i++)
			loader->increaseAnims(actor.get());
		renderer->_actorID = actor->_number;
		renderer->_actorX = data[2];
		renderer->_actorY = 20 + data[1] % 100;
		renderer->_zbuf = data[2] & 1;
		renderer->setCostume(id, 0);
		renderer->drawCostume(vm->_virtScreens[Scumm::kMainVirtScreen], vm->gdi._numStrips, actor.get(), false);
	});
	// Gone here even when a fatal message ended the input: a block an input left would
	// change how the next one's resources are made and found.
	vm->res.nukeResource(Scumm::rtCostume, id);
	vm->_nesCostumeDescriptors = vm->_nesCostumeLengths = vm->_nesCostumeOffsets = vm->_nesCostumeData = nullptr;
	vm->_nesCostumeDescriptorsSize = vm->_nesCostumeLengthsSize = vm->_nesCostumeOffsetsSize = vm->_nesCostumeDataSize = 0;
	return 0;
}
