// Fuzz target: an ITE digital music track of any length and byte order streamed and
// drained, looping or not, in reads of sizes the input gives.
// Links with: pellmar_saga pellmar_testdata_saga
#include "common/file.h"
#include "saga/music.h"
#include "saga/rscfile.h"
#include "saga_fuzz_engine.h"

#include <cstdio>

namespace {

Saga::SagaEngine *builtEngine() {
	static Saga::SagaEngine *engine = nullptr;
	if (!engine) {
		// Row 5 has a digital music file.
		SagaData::GameBuilder game(5);
		SagaData::SceneSpec scene;
		scene.resources.push_back({ 2, SagaData::makeImage(320, 137, SagaData::patternPixels(320, 137, 1),
		                                                   SagaData::rampPalette(1), false) });
		game.addScene(1, scene);
		engine = FuzzSupport::makeSagaEngine(game, "music");
	}
	return engine;
}

} // End of anonymous namespace

// Input: flags (bit 0 looping, bit 1 big-endian), the read sizes' seed, the track.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 2)
		return 0;
	Saga::SagaEngine *vm = builtEngine();
	const std::string path = FuzzSupport::scratchDir() + "/music/track.bin";
	FILE *f = fopen(path.c_str(), "wb");
	if (!f)
		return 0;
	fwrite(data + 2, 1, size - 2, f);
	fclose(f);
	Common::File file;
	if (!file.open(path.c_str()))
		return 0;
	Saga::ResourceData entry = { 0, (uint32)(size - 2), nullptr };
	Saga::ResourceContext context = {};
	context.fileName = "track.bin";
	context.fileType = Saga::kFileMusic;
	context.file = &file;
	context.isBigEndian = (data[0] & 2) != 0;
	context.table = &entry;
	context.count = 1;
	Saga::RAWInputStream stream(vm, &context, 0, (data[0] & 1) != 0);
	int16 buffer[5000];
	uint32 seed = data[1];
	// A looping track never drains: read a bounded amount.
	for (int reads = 0; reads < 40 && !stream.isDrained(); reads++) {
		seed = seed * 1103515245 + 12345;
		stream.readBuffer(buffer, (int)(seed >> 16) % 5000);
	}
	context.file = nullptr;
	context.table = nullptr;
	return 0;
}
