// Fuzz target: the input as a Wiz image file loaded by a script's request, then drawn.
// Links with: pellmar_scumm
#include "scumm/resource.h"
#include "scumm/wiz_he.h"
#include "scumm_fuzz_engine.h"

#include <cstdlib>
#include <cstring>

namespace {

// Writes the input to a scratch file and has the engine load it as image 1 through a
// processWizImage request, then draws its state 0 if the load took. One engine, built on the first
// call, serves the whole run, so each load starts by dropping the image of the one before.
Scumm::ScummEngine_v70he *prepareFileEngine() {
	Scumm::ScummEngine_v70he *vm = static_cast<Scumm::ScummEngine_v70he *>(ScummFuzz::makeEngine("freddi"));
	Scumm::g_currentScummEngine = vm;
	vm->allocResTypeData(Scumm::rtBuffer, 0, 10, "buffer", 0);
	vm->allocResTypeData(Scumm::rtImage, Scumm::makeTag('A', 'W', 'I', 'Z'), 4, "images", 0);
	vm->initScreens(0, 480);
	vm->_numVariables = 256;
	vm->_globalVars = (int32 *)calloc(256, sizeof(int32));
	return vm;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static Scumm::ScummEngine_v70he *vm = prepareFileEngine();
	if (size > 1 << 20)
		return 0;
	FuzzSupport::writeScratchFile("fuzz.wiz", data, size);
	FuzzSupport::guarded([&] {
		Scumm::g_currentScummEngine = vm;
		// An image left by an earlier input would pass the loaded check below even when this load
		// fails.
		vm->res.nukeResource(Scumm::rtImage, 1);
		Scumm::WizParameters params;
		memset(&params, 0, sizeof(params));
		params.processMode = 3;
		params.processFlags = Scumm::kWPFFileName;
		params.img.resNum = 1;
		strcpy(params.fileName, "..\\fuzz.wiz");
		vm->_wiz->processWizImage(params);
		if (vm->res.isResourceLoaded(Scumm::rtImage, 1))
			vm->_wiz->drawWizImage(1, 0, 3, 4, 0, 0, 0, nullptr, 0, 0, 0);
	});
	return 0;
}
