// A 640 x 480 Wiz image mapped onto a polygon covering the screen, against a memcpy of the
// bytes it writes (target: at most 8x).
#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/wiz_he.h"
#include "support/scumm/image.h"
#include "support/scumm/wiz.h"

#include "bench_checks.h"
#include "scumm_bench_game.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace ScummTestData;

// The largest polygon the screen takes: its bound must stay inside by a column and a row.
const int kW = 639, kH = 479;

void BM_MemcpyPolygonArea(benchmark::State &state) {
	std::vector<uint8_t> src(640 * 480, 3), dst(640 * 480);
	for (auto _ : state) {
		for (int y = 0; y < kH; y++)
			memcpy(dst.data() + y * 640, src.data() + y * 640, kW);
		benchmark::DoNotOptimize(dst.data());
		benchmark::ClobberMemory();
	}
	Bench::check(state, Bench::countOtherThan(dst.data(), dst.size(), 0) == (size_t)kW * kH, "nothing was copied");
	state.SetBytesProcessed(state.iterations() * (int64_t)kW * kH);
}
BENCHMARK(BM_MemcpyPolygonArea);

// The picture mapped onto the screen's largest rectangle (argument 0), or onto a slightly
// turned quadrilateral (1), where every row steps through the picture on both axes.
void BM_WizPolygonMapping(benchmark::State &state) {
	Game game(6, 71);
	game.addRoom(1, 1, block("RMHD", le16(640) + le16(480) + le16(0)));
	game.addResource(kRoomImageResource, 1, 1, roomImageV5(bmapBlock(Picture(640, 480), 150), 1));
	game.addResource(kScriptResource, 1, 1, scriptBlock("\x65"));
	ScummBench::BenchGame bench;
	bench.start(game.files("freddi"), "freddi", {{"gfx_mode", "1x"}});
	Scumm::ScummEngine_v70he *e = static_cast<Scumm::ScummEngine_v70he *>(bench.engine);
	e->allocResTypeData(Scumm::rtImage, Scumm::makeTag('A', 'W', 'I', 'Z'), 4, "images", Scumm::kDynamicResTypeMode);
	WizState st;
	st.picture = wizPicture(640, 480, [](int x, int y) { return (x * 7 + y * 13) & 0xFF; });
	const std::string img = awizImage(st);
	memcpy(e->res.createResource(Scumm::rtImage, 1, (uint32)img.size()), img.data(), img.size());
	if (state.range(0))
		e->_wiz->polygonStore(1, false, 4, 0, kW - 1, 6, kW - 5, kH - 1, 0, kH - 7);
	else
		e->_wiz->polygonStore(1, false, 0, 0, kW - 1, 0, kW - 1, kH - 1, 0, kH - 1);
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	memset(vs.pixels, 0, (size_t)vs.pitch * vs.h);
	for (auto _ : state) {
		e->_wiz->drawWizPolygon(1, 0, 1, Scumm::kWIFDrawFront, 0, 0, 0);
		benchmark::ClobberMemory();
	}
	Bench::check(state, Bench::countOtherThan(vs.pixels, (size_t)vs.pitch * vs.h, 0) > (size_t)kW * kH / 2, "the image was not mapped");
	state.SetBytesProcessed(state.iterations() * (int64_t)kW * kH);
	delete bench.engine;
}
BENCHMARK(BM_WizPolygonMapping)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // End of anonymous namespace
