// Fuzz target: iMUSE Digital's saved rows loaded into a built Dig with one sound resource,
// then mixed for a few steps.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm/imuse_digi/dimuse.h"
#include "scumm/serializer.h"
#include "scumm_fuzz_engine.h"
#include "support/memory_saves.h"
#include "support/scumm/blocks.h"
#include "support/scumm/digital.h"
#include "support/scumm/game.h"
#include "support/scumm/image.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	using namespace ScummTestData;
	static Scumm::ScummEngine *engine = nullptr;
	if (!engine) {
		DigiSound s;
		s.bits = 16;
		s.freq = 11025;
		s.samples = std::string(20000, '\x10');
		s.regions = {{0, 10000}, {10000, 10000}};
		s.jumps = {{10000, 0, 3, 200}};
		std::string imus = imusSound(s);
		imus.replace(4, 4, be32((uint32_t)imus.size() - 8));
		Game game(7);
		game.addRoom(1, 1, minimalRoom(7, 640, 480));
		game.addResource(kSoundResource, 1, 1, block("SOUN", imus));
		// The music bundle too: saved rows may name bundle sounds, whose bundle must be there.
		const std::string bundle = plainBundle({{"a.imx", imusSound(s), {1}}});
		FuzzSupport::writeScratchFile("digmusic.bun", (const uint8_t *)bundle.data(), bundle.size());
		for (const auto &f : game.files("dig"))
			FuzzSupport::writeScratchFile(f.first.c_str(), (const uint8_t *)f.second.data(), f.second.size());
		engine = ScummFuzz::makeEngine("dig");
		if (!engine || engine->init(ScummFuzz::fuzzDetector()) != 0)
			return 0;
	}
	Scumm::IMuseDigital *imuse = engine->_imuseDigitalPlayer;
	if (!imuse)
		return 0;
	FuzzSupport::guarded([&] {
		TestSupport::MemorySaves::In in(std::string((const char *)data, size));
		Scumm::Serializer ser(&in, nullptr, size > 0 ? 31 + data[0] % 32 : 62);
		in.pos = size > 0 ? 1 : 0;
		imuse->saveOrLoad(&ser);
		for (int i = 0; i < 4; i++)
			imuse->callback();
		imuse->flushTracks();
		imuse->refreshScripts();
	});
	imuse->stopAllSounds();
	imuse->resetState();
	return 0;
}
