// Fuzz target: a module's code resource from the input, run from each of its first entry
// points for 1,000 slices in a built Inherit the Earth scene.
// Links with: pellmar_saga pellmar_testdata_saga
#include "saga/scene.h"
#include "saga/script.h"
#include "saga_fuzz_engine.h"

namespace {

SagaData::GameBuilder builtGame() {
	SagaData::GameBuilder game(11);
	SagaData::SceneSpec scene;
	scene.resources.push_back({ 2, SagaData::makeImage(320, 137, SagaData::patternPixels(320, 137, 1),
	                                                   SagaData::rampPalette(1), false) });
	game.addScene(1, scene);
	return game;
}

const FuzzSupport::SagaFuzzGame &fuzzGame() {
	static const FuzzSupport::SagaFuzzGame game(builtGame(), "game", [](Saga::SagaEngine *vm) {
		vm->_scene->changeScene(1, 0, Saga::kSceneCut);
	});
	return game;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	Saga::ModuleData module;
	// A script can change any part of the engine: each input has one of its own, gone
	// before its module.
	const std::unique_ptr<Saga::SagaEngine> vm = fuzzGame().engine();
	Saga::Script *script = vm->_script;
	static const char strings[] = "\x04\x00\x06\x00one\x00two\x00";
	vm->loadStrings(module.strings, (const byte *)strings, sizeof(strings) - 1);
	FuzzSupport::guarded([&] {
		Saga::Script::readModuleBase(module, data, size, false);
		for (int e = 0; e < module.entryPointsCount && e < 4; e++)
			script->createThread(module, 0, (uint16)e);
		for (int i = 0; i < 1000 && !script->threads().isEmpty(); i++)
			script->stepThreads(10);
	});
	return 0;
}
