// One frame of 128 active HE sprites on a 640 x 480 screen: erase, sort, draw through the Wiz
// renderer and move (target: at most 5% of the 1/60 s tick, about 833 us).
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/sprite_he.h"
#include "support/scumm/blocks.h"
#include "support/scumm/wiz.h"

#include "bench_checks.h"
#include "scumm_bench_game.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using namespace ScummTestData;

const int kSprites = 160;
const int kActive = 128;
const int kTransparent = 5;

// HE 9.0 sprites over a game whose index uses the 7.1 layout the builder writes.
class SpriteEngine : public Scumm::ScummEngine_v90he {
public:
	using ScummEngine_v90he::ScummEngine_v90he;
	void readMAXS(int blockSize) override {
		ScummEngine_v6::readMAXS(blockSize);
		_numSprites = kSprites;
	}
};

void BM_SpriteFrame128(benchmark::State &state) {
	ScummBench::BenchGame bench;
	Game game(6, 71);
	game.addRoom(1, 1, block("RMHD", le16(640) + le16(480) + le16(0)));
	game.addResource(kScriptResource, 1, 1, scriptBlock("\x65"));
	for (const auto &f : game.files("freddi3")) {
		bench.names.push_back(bench.dir + "/" + f.first);
		FILE *out = fopen(bench.names.back().c_str(), "wb");
		fwrite(f.second.data(), 1, f.second.size(), out);
		fclose(out);
	}
	Bench::benchSystem();
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	bench.detector = new GameDetector();
	cm.set("path", (bench.dir + "/").c_str(), Common::ConfigManager::kTransientDomain);
	cm.set("music_driver", "null", Common::ConfigManager::kTransientDomain);
	bench.detector->_targetName = "freddi3";
	bench.detector->_game.gameid = "freddi3";
	Scumm::ScummGameEntry gs = *Scumm::findGameEntry("freddi3");
	gs.features |= Scumm::GF_HIGH_RES;
	const byte md5[16] = {0};
	SpriteEngine *e = new SpriteEngine(bench.detector, OSystem::instance(), gs, md5, 0);
	bench.engine = e;
	e->init(*bench.detector);
	delete e->_debugConsole;
	e->_debugConsole = nullptr;
	e->allocResTypeData(Scumm::rtImage, Scumm::makeTag('A', 'W', 'I', 'Z'), 8, "images", Scumm::kDynamicResTypeMode);
	e->VAR_WIZ_TCOLOR = 117;
	e->globalVar(117) = kTransparent;

	// A 32 x 32 ball in four states: a disc with a transparent surround.
	std::vector<WizState> states;
	for (int s = 0; s < 4; s++) {
		WizState st;
		st.compression = 1;
		st.transparent = kTransparent;
		st.picture = wizPicture(32, 32, [s](int x, int y) {
			const int dx = x - 16, dy = y - 16;
			return dx * dx + dy * dy < 225 ? 20 + s + (x ^ y) % 7 : kTransparent;
		});
		states.push_back(st);
	}
	const std::string ball = multImage(states);
	byte *p = e->res.createResource(Scumm::rtImage, 1, (uint32)ball.size());
	memcpy(p, ball.data(), ball.size());

	Scumm::Sprite *sp = e->_sprite;
	for (int i = 1; i <= kActive; i++) {
		sp->setSpriteImage(i, 1);
		sp->setSpritePosition(i, (i * 37) % 600, (i * 53) % 440);
		sp->setSpriteDist(i, (i % 5) - 2, (i % 3) - 1);
		sp->setSpritePriority(i, (i % 9) - 4);
		sp->setSpriteFlagUpdateType(i, 0); // redrawn every frame: the worst case
	}
	// Past the room's first frame: images are drawn at once instead of waiting for the
	// background's redraw (which this loop never makes, so the queue filled and dropped them).
	e->_fullRedraw = false;
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	memset(vs.pixels, 0, (size_t)vs.pitch * vs.h);
	for (auto _ : state) {
		sp->resetBackground();
		sp->sortActiveSprites();
		sp->setRedrawFlags(false);
		sp->processImages(true);
		sp->setRedrawFlags(true);
		sp->processImages(false);
		sp->updateImages();
		benchmark::ClobberMemory();
	}
	// 128 balls of about 700 pixels, many of them overlapping.
	Bench::check(state, Bench::countOtherThan(vs.pixels, (size_t)vs.pitch * vs.h, 0) > 128 * 700 / 4, "the sprites were not drawn");
	delete e;
	bench.engine = nullptr;
	delete bench.detector;
	bench.detector = nullptr;
}
BENCHMARK(BM_SpriteFrame128)->Unit(benchmark::kMicrosecond);

} // End of anonymous namespace
