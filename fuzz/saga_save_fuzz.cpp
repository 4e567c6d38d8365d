// Fuzz target: a save game read into a built Inherit the Earth game: refused, or loaded
// and its scene entered.
// Links with: pellmar_saga pellmar_testdata_saga
#include "saga/scene.h"
#include "saga_fuzz_engine.h"

namespace {

Saga::SagaEngine *builtEngine() {
	static Saga::SagaEngine *engine = nullptr;
	if (engine)
		return engine;
	SagaData::GameBuilder game(11);
	for (int n = 1; n <= 3; n++) {
		SagaData::SceneSpec scene;
		scene.resources.push_back({ 2, SagaData::makeImage(320, 137, SagaData::patternPixels(320, 137, n),
		                                                   SagaData::rampPalette(n), false) });
		scene.resources.push_back({ 12, SagaData::makeEntryList({ { 100, 100, 0, 2 } }, false) });
		game.addScene(n, scene);
	}
	engine = FuzzSupport::makeSagaEngine(game, "save");
	engine->_scene->changeScene(1, 0, Saga::kSceneCut);
	return engine;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	Saga::SagaEngine *vm = builtEngine();
	vm->loadFromBytes(data, size, "fuzz");
	return 0;
}
