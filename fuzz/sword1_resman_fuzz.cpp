// Fuzz target: the Broken Sword 1 resource description "swordres.rif", opening the resources
// and frames it names from cluster files made of the same bytes.
// Links with: pellmar_sword1
#include "fuzz_support.h"
#include "sword1/message.h"
#include "sword1/resman.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	Sword1::messageBoxHook = [](const char *) {};
	FuzzSupport::writeScratchFile("swordres.rif", data, size);
	for (const char *name : {"scripts.clu", "compacts.clu", "text.clu", "general.clu"})
		FuzzSupport::writeScratchFile(name, data, size);
	FuzzSupport::guarded([&] {
		Sword1::ResMan res("swordres.rif");
		int opened = 0;
		for (uint32 c = 1; c <= 4; c++)
			for (uint32 g = 0; g < 4; g++)
				for (uint32 r = 0; r < 4 && opened < 32; r++) {
					const uint32 id = c << 24 | g << 16 | r;
					if (!res.isValidId(id))
						continue;
					opened++;
					byte *bytes = res.resOpenAndFetch(id);
					if (Sword1::ResMan::resSize(bytes) >= 24) {
						const uint32 frames = res.frameCount(bytes);
						for (uint32 f = 0; f < frames && f < 4; f++)
							res.fetchFrame(bytes, f);
					}
					res.resClose(id);
				}
	});
	return 0;
}
