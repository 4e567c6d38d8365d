// Fuzz target: a Saga resource file read as an RSC file, as a MacBinary container (data
// fork and 'Midi' resources) or as a patch file over a main file, by the first byte;
// every resource then loads.
// Links with: pellmar_saga
#include "fuzz_support.h"
#include "saga/game.h"
#include "saga/rscfile.h"

#include <cstdlib>

namespace {

// A main file with a few resources, for the patch file to patch.
const uint8_t kMainFile[] = { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i',
	                          0, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, // table: two entries
	                          9, 0, 0, 0, 2, 0, 0, 0 };                   // trailer

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	const int mode = data[0] % 4;
	FuzzSupport::writeScratchFile("fuzz.rsc", data + 1, size - 1);
	FuzzSupport::writeScratchFile("main.rsc", kMainFile, sizeof(kMainFile));
	Saga::GameFileDescription files[2] = { { "fuzz.rsc", Saga::kFileResource }, { nullptr, 0 } };
	int count = 1;
	switch (mode) {
	case 1:
		files[0].fileType = Saga::kFileResource | Saga::kFileMacBinary;
		break;
	case 2:
		files[0].fileType = Saga::kFileMusicGM | Saga::kFileMacBinary;
		break;
	case 3:
		files[0] = { "main.rsc", Saga::kFileResource };
		files[1] = { "fuzz.rsc", Saga::kFileResource | Saga::kFilePatch };
		count = 2;
		break;
	default:
		break;
	}
	Saga::GameDescription game = {};
	game.filesCount = count;
	game.filesDescriptions = files;
	game.features = data[0] & 0x10 ? Saga::kFeatureBigEndian : 0;
	FuzzSupport::guarded([&] {
		Saga::Resource resource(nullptr, &game);
		if (!resource.createContexts())
			return;
		for (int c = 0; c < resource.contextsCount(); c++) {
			Saga::ResourceContext *context = resource.context(c);
			for (uint32 i = 0; i < context->count && i < 64; i++) {
				byte *buffer;
				size_t length;
				resource.loadResource(context, i, buffer, length);
				free(buffer);
			}
		}
	});
	return 0;
}
