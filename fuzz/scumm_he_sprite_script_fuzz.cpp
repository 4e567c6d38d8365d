// Fuzz target: the HE 9.0, 9.9 and 10.0 interpreters running the input as the boot script of
// a built game with sprites and two Wiz images, for a bounded number of frames; the first byte
// picks the game.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm_fuzz_engine.h"
#include "scumm_fuzz_game.h"
#include "support/scumm/game.h"
#include "support/scumm/image.h"
#include "support/scumm/wiz.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ScummTestData;

const int kFrames = 8;

WizState solid(int w, int h, int colour) {
	WizState s;
	s.compression = 1;
	s.picture = wizPicture(w, h, [colour](int, int) { return colour; });
	return s;
}

Game makeGame(int he) {
	Game game(6, he);
	std::vector<uint8_t> greys;
	for (int i = 0; i < 256; i++)
		greys.insert(greys.end(), 3, (uint8_t)(i / 2));
	Picture room(640, 480);
	room.pixels.assign(room.pixels.size(), 1);
	game.addRoom(1, 1, roomHeader(6, 640, 480) + clutBlock(greys));
	game.addResource(kRoomImageResource, 1, 1, roomImageV5(bmapBlock(room, 150), 1));
	game.sizes.sprites = 32;
	game.sizes.images = 8;
	game.sizes.palettes = 4;
	game.addResource(kImageResource, 1, 1, awizImage(solid(8, 8, 9)));
	game.addResource(kImageResource, 2, 1, multImage({solid(6, 6, 10), solid(12, 4, 11)}));
	return game;
}

Scumm::ScummEngine *makeEngine(const char *gameid) {
	GameDetector &detector = ScummFuzz::fuzzDetector();
	detector._targetName = gameid;
	Scumm::ScummGameEntry game = *Scumm::findGameEntry(gameid);
	game.features |= Scumm::GF_HIGH_RES;
	const byte md5[16] = {0};
	OSystem *system = ScummFuzz::silentSystem();
	Scumm::ScummEngine *e;
	if (game.heversion >= 100)
		e = new Scumm::ScummEngine_v100he(&detector, system, game, md5, 0);
	else if (game.heversion >= 99)
		e = new Scumm::ScummEngine_v99he(&detector, system, game, md5, 0);
	else
		e = new Scumm::ScummEngine_v90he(&detector, system, game, md5, 0);
	e->_runawayOpcodeLimit = ScummFuzz::kFuzzRunawayOpcodes;
	return e;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1 || size > 4096)
		return 0;
	GameDetector &detector = ScummFuzz::fuzzDetector();
	static const struct {
		const char *gameid;
		int he;
	} kGames[] = {{"baseball", 90}, {"lost", 98}, {"football", 99}, {"basketball", 100}};
	const auto &g = kGames[data[0] % 4];
	static const Game bases[4] = {makeGame(kGames[0].he), makeGame(kGames[1].he), makeGame(kGames[2].he), makeGame(kGames[3].he)};
	ScummFuzz::writeGame(bases[data[0] % 4], g.gameid, std::string((const char *)data + 1, size - 1));
	// A new engine for each input, over the default folders it would find alone.
	FuzzSupport::resetDefaultDirectories();
	FuzzSupport::guarded([&] {
		std::unique_ptr<Scumm::ScummEngine> engine(makeEngine(g.gameid));
		if (engine->init(detector) != 0)
			return;
		delete engine->_debugConsole;
		engine->_debugConsole = nullptr;
		engine->startScene(1);
		engine->runBootscript();
		for (int i = 0; i < kFrames && !engine->_quitRequested; i++)
			engine->scummLoop(1);
	});
	return 0;
}
