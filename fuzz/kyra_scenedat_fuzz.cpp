// Fuzz target: a room's DAT file loaded, its scene shapes cut and its animations set up and
// stepped for a few hundred frames of 16 ms.
// Links with: pellmar_kyra pellmar_testdata_kyra
#include "kyra_fuzz.h"

#include "kyra/sprites.h"

#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	Kyra::KyraEngine *vm = KyraFuzz::engine();
	const std::string path = FuzzSupport::scratchDir() + "/kyra/FUZZ.DAT";
	FILE *f = fopen(path.c_str(), "wb");
	if (!f)
		return 0;
	fwrite(data, 1, size, f);
	fclose(f);
	Kyra::Sprites *sprites = vm->sprites();
	Kyra::SceneExits exits;
	if (!FuzzSupport::guarded([&] {
		    sprites->loadDAT("FUZZ.DAT", exits);
		    sprites->loadSceneShapes();
		    sprites->setupSceneAnims();
	    }))
		return 0;
	FuzzSupport::guarded([&] {
		for (int frame = 0; frame < 300; ++frame) {
			sprites->updateSceneAnims();
			OSystem::instance()->delayMillis(16);
		}
	});
	sprites->freeSceneShapes();
	return 0;
}
