// The Kyrandia frame decoders on a full page and a scaled, layered 48-row character frame,
// each against a memcpy of its output (the game's frame is 50 ms).
#include "kyra/screen.h"
#include "kyra/script.h"
#include "support/kyra/emc_assembler.h"
#include "support/kyra/kyra_builder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using KyraTest::Bytes;

// A room-like picture: bands, gradients and some noise.
Bytes roomPicture() {
	Bytes image(64000);
	uint32_t seed = 7;
	for (int y = 0; y < 200; ++y) {
		for (int x = 0; x < 320; ++x) {
			seed = seed * 1103515245 + 12345;
			uint8_t v = (uint8_t)(16 + y / 8 + (x / 40) * 3);
			if ((seed >> 24) < 40)
				v = (uint8_t)(seed >> 16);
			image[y * 320 + x] = v;
		}
	}
	return image;
}

void BM_MemcpyPage(benchmark::State &state) {
	const Bytes image = roomPicture();
	std::vector<uint8_t> page(64000);
	for (auto _ : state) {
		memcpy(page.data(), image.data(), 64000);
		benchmark::DoNotOptimize(page.data());
	}
	state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_MemcpyPage);

void BM_DecodeFrame3Page(benchmark::State &state) {
	const Bytes encoded = KyraTest::encodeRunLength(roomPicture());
	std::vector<uint8_t> page(64000);
	for (auto _ : state) {
		Kyra::Screen::decodeFrame3(encoded.data(), (uint32)encoded.size(), page.data(), 64000);
		benchmark::DoNotOptimize(page.data());
	}
	state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_DecodeFrame3Page);

void BM_DecodeFrame4Page(benchmark::State &state) {
	const Bytes encoded = KyraTest::encodeLCW(roomPicture());
	std::vector<uint8_t> page(64000);
	for (auto _ : state) {
		Kyra::Screen::decodeFrame4(encoded.data(), (uint32)encoded.size(), page.data(), 64000);
		benchmark::DoNotOptimize(page.data());
	}
	state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_DecodeFrame4Page);

void BM_DecodeFrameDeltaPage(benchmark::State &state) {
	const Bytes from = roomPicture();
	Bytes to = from;
	for (size_t i = 0; i < to.size(); i += 3)
		to[i] ^= (uint8_t)(i >> 5);
	const Bytes delta = KyraTest::encodeXorDelta(from, to);
	std::vector<uint8_t> page(64000 + 1024);
	for (auto _ : state) {
		Kyra::Screen::decodeFrameDeltaPage(page.data(), (uint32)page.size(), delta.data(), (uint32)delta.size(), 320);
		benchmark::DoNotOptimize(page.data());
	}
	state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_DecodeFrameDeltaPage);

// A 24 x 48 character frame, LCW-compressed, drawn at 90% scale behind the mask's layers.
void BM_DrawShapeScaledLayered(benchmark::State &state) {
	Kyra::Screen screen(nullptr, nullptr);
	screen.setAnimBlockPtr(3750);
	screen.setShapePages(5, 4);
	uint8 *mask = screen.getPagePtr(5);
	for (int i = 0; i < 64000; ++i)
		mask[i] = (uint8)((i % 320) > 160 ? 5 : 1);
	Bytes pixels(24 * 48);
	for (size_t i = 0; i < pixels.size(); ++i)
		pixels[i] = (uint8_t)((i % 24) < 3 || (i % 24) > 20 ? 0 : 1 + i % 60);
	const Bytes shape = KyraTest::shapeFile(24, 48, pixels, false, true);
	for (auto _ : state) {
		screen.drawShape(2, shape.data(), 150, 80, 0, 0x0804, 3, 230, 230);
		benchmark::DoNotOptimize(screen.getPagePtr(2));
	}
}
BENCHMARK(BM_DrawShapeScaledLayered);

void BM_MemcpyShapeBlock(benchmark::State &state) {
	std::vector<uint8_t> src(24 * 48, 5), page(64000);
	for (auto _ : state) {
		for (int y = 0; y < 48; ++y)
			memcpy(page.data() + (80 + y) * 320 + 150, src.data() + y * 24, 24);
		benchmark::DoNotOptimize(page.data());
	}
}
BENCHMARK(BM_MemcpyShapeBlock);

// EMC dispatch: a counting loop of eight instructions a pass, run to its end.
void BM_EmcCountingLoop(benchmark::State &state) {
	KyraTest::EmcAssembler a;
	a.entry(0, "loop").label("loop").op("pushVar", 0).op("push", 1).eval("add").op("popVar", 0).op("pushVar", 0)
	    .op("push", 30000).eval("lt").ifNotJmp("end").jmp("loop");
	a.label("end").op("setRetAndJmp");
	const Bytes file = a.build();
	Kyra::ScriptHelper helper(nullptr);
	Kyra::ScriptData data;
	memset(&data, 0, sizeof(data));
	uint8 *copy = (uint8 *)malloc(file.size());
	memcpy(copy, file.data(), file.size());
	helper.loadScriptData("BENCH.EMC", copy, (uint32)file.size(), &data, nullptr, 0);
	int64_t instructions = 0;
	for (auto _ : state) {
		Kyra::ScriptState s;
		memset(&s, 0, sizeof(s));
		helper.initScript(&s, &data);
		helper.startScript(&s, 0);
		while (helper.runScript(&s))
			++instructions;
	}
	helper.unloadScript(&data);
	state.counters["instructions/s"] = benchmark::Counter((double)instructions, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EmcCountingLoop);

} // End of anonymous namespace
