// Shared piece of the INSANE fuzz targets: a built Full Throttle started once, with the action
// sequences' data files, its parameter array and a SMUSH player in INSANE mode attached.
#ifndef FUZZ_SCUMM_INSANE_FUZZ_H
#define FUZZ_SCUMM_INSANE_FUZZ_H

#include "common/timer.h"
#include "scumm/insane/insane.h"
#include "scumm/smush/chunk.h"
#include "scumm/smush/smush_player.h"
#include "scumm_fuzz_engine.h"
#include "support/scumm/game.h"
#include "support/scumm/image.h"
#include "support/scumm/insane.h"
#include "support/scumm/nut.h"
#include "support/scumm/smush.h"

#include <cstring>
#include <string>
#include <vector>

namespace InsaneFuzz {

inline void writeScratch(const std::string &name, const std::string &data) {
	FuzzSupport::writeScratchFile(name.c_str(), (const uint8_t *)data.data(), data.size());
}

inline Scumm::Insane *insane() {
	static Scumm::ScummEngine *vm = nullptr;
	static Scumm::SmushPlayer *player = nullptr;
	// The two fighters as the game set them up: an input moves them and changes their state.
	static Scumm::Insane::FighterRecord fighters[2];
	if (!vm) {
		GameDetector &detector = ScummFuzz::fuzzDetector();
		ScummTestData::Game game(7);
		game.addRoom(1, 1, ScummTestData::minimalRoom(7, 320, 200));
		for (const auto &f : game.files("ft"))
			writeScratch(f.first, f.second);
		for (const auto &f : ScummTestData::insaneDataFiles())
			writeScratch(f.first, f.second);
		std::vector<ScummTestData::NutGlyph> glyphs;
		for (int c = 0; c < 128; c++)
			glyphs.push_back(ScummTestData::nutGlyph(21, 4, 6, 1));
		for (const char *name : {"scummfnt.nut", "techfnt.nut", "titlfnt.nut", "specfnt.nut"})
			writeScratch(name, ScummTestData::nutFont(glyphs));
		writeScratch("mineroad.trs", ScummTestData::trsFile({{5000, "an object"}, {5001, "the exit"}}));
		writeScratch("fuzz.san", ScummTestData::actionVideo({{}, {}}));
		new Common::Timer(ScummFuzz::silentSystem());
		vm = ScummFuzz::makeEngine("ft");
		vm->init(detector);
		delete vm->_debugConsole;
		vm->_debugConsole = nullptr;
		vm->startScene(1);
		static_cast<Scumm::ScummEngine_v6 *>(vm)->defineArray(233, Scumm::ScummEngine_v6::kArrayTypeInt, 0, 400);
		player = new Scumm::SmushPlayer(vm, 12);
		player->setInsaneMode(true);
		player->_seekFile = "fuzz.san";
		player->_seekPos = 0;
		player->setupAnim("fuzz.san");
		player->init();
		memcpy(fighters, vm->_insaneLogic->_fighters, sizeof(fighters));
	}
	Scumm::g_currentScummEngine = vm;
	Scumm::Insane *ins = vm->_insaneLogic;
	ins->_paramArray = 233;
	ins->_smushPlayer = player;
	memcpy(ins->_fighters, fighters, sizeof(fighters));
	// No colours waiting to be shown, as after a frame: an input's are shown by no frame.
	player->_paletteChangeFirst = 256;
	player->_paletteChangeLast = -1;
	return ins;
}

} // End of namespace InsaneFuzz

#endif
