// INSANE: one frame of a mine fight (both fighters' controls and AI, their movement, lean,
// weapon machines, heads and the placement of their eight actors) per iteration, as a share of
// the action video's frame period of 1/14 s (target: at most 1%).
#include "scumm/insane/insane.h"
#include "scumm/scumm_v6.h"
#include "support/scumm/image.h"
#include "support/scumm/insane.h"

#include "bench_checks.h"
#include "scumm_bench_game.h"

#include <benchmark/benchmark.h>

namespace scumm_insane_bench {

const double kFrameRate = 14;

void BM_FightFrame(benchmark::State &state) {
	ScummBench::BenchGame game;
	ScummTestData::Game built(7);
	built.addRoom(1, 1, ScummTestData::minimalRoom(7, 320, 200));
	built.sizes.globalObjects = 100; // the fighters' actors are looked up as objects too
	ScummTestData::Files files = built.files("ft");
	for (const auto &f : ScummTestData::insaneDataFiles())
		files.push_back(f);
	game.start(files, "ft");
	Scumm::ScummEngine *vm = game.engine;
	static_cast<Scumm::ScummEngine_v6 *>(vm)->defineArray(233, Scumm::ScummEngine_v6::kArrayTypeInt, 0, 400);
	Scumm::Insane *ins = vm->_insaneLogic;
	ins->_paramArray = 233;
	ins->_sceneRoom = 1;
	ins->_currentScene = 3;
	ins->_currentEnemy = (int32)state.range(0);
	ins->setEnemyCostumes();
	Scumm::Insane::FighterRecord &ben = ins->_fighters[0];
	Scumm::Insane::FighterRecord &foe = ins->_fighters[1];
	for (int i = 0; i < Scumm::Insane::kWeapons; i++)
		ben.inventory[i] = true;
	// Nobody is beaten: the fight goes on for every iteration.
	ben.maxDamage = foe.maxDamage = 0x7FFFFFFF;

	int &left = (int &)*vm->varAddress(vm->VAR_LEFTBTN_HOLD, "bench", __FILE__, __LINE__);
	int &right = (int &)*vm->varAddress(vm->VAR_RIGHTBTN_HOLD, "bench", __FILE__, __LINE__);
	int32 frame = 1;
	const int32 before[4] = {ben.x, ben.steer, foe.x, foe.steer};
	for (auto _ : state) {
		// The pointer sweeps across the screen, the buttons come and go.
		vm->_mousePos.x = (int16)((frame * 7) % 320);
		vm->_mousePos.y = 100;
		left = frame % 10 < 3;
		right = frame % 37 == 0;
		ins->sceneFight(nullptr, 0, frame, 1299);
		for (auto &f : ins->_fighters) {
			f.frame++;
			for (auto &a : f.act)
				a.frame++;
		}
		ins->_propScene = 0;
		frame = frame % 1200 + 1;
	}
	state.counters["period_pct"] = benchmark::Counter((double)state.iterations() / kFrameRate / 100.0,
	                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
	state.counters["resident_MB"] = Bench::residentMB();
	// The mouse steers Ben and the enemy fights back: someone moved.
	const int32 after[4] = {ben.x, ben.steer, foe.x, foe.steer};
	Bench::check(state, memcmp(before, after, sizeof(before)) != 0, "nobody moved in the fight");
}
BENCHMARK(BM_FightFrame)->Arg(Scumm::EN_ROTT1)->Arg(Scumm::EN_VULTF2)->Arg(Scumm::EN_CAVE);

} // namespace scumm_insane_bench
