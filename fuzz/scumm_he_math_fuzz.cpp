// Fuzz target: the math, geometry, array and sorting opcodes of the HE 9.0 and HE 10.0
// tables, run as the boot script of a built game with sprites and an image. The input is a
// list of instructions: a byte choosing the handler, then its operands (pushed values of one
// to five bytes, a sub-operation mostly among the handler's own, variable numbers), so that
// most of each input reaches the handlers instead of ending on an opcode they do not know.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm/sprite_he.h"
#include "scumm_fuzz_engine.h"
#include "scumm_fuzz_game.h"
#include "support/scumm/game.h"
#include "support/scumm/he_game.h"
#include "support/scumm/he_math_script.h"
#include "support/scumm/wiz.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace ScummTestData;

const int kFrames = 1;

struct Input {
	const uint8_t *p;
	size_t left;
	unsigned byte() {
		if (!left)
			return 0;
		left--;
		return *p++;
	}
	// Small values most of the time, with -1 and wide ones among them.
	int value() {
		const unsigned kind = byte();
		switch (kind & 7) {
		case 0: return -1;
		case 1: return (int16_t)(byte() | byte() << 8);
		case 2: return (int)(byte() | byte() << 8 | byte() << 16 | (uint32_t)byte() << 24);
		default: return (int)(kind >> 3) - 4;
		}
	}
};

struct Handler {
	const char *name;
	int operands;   // values pushed before it; -1: a counted list of up to 6 first
	const char *subs; // its sub-operation bytes, none when empty
	int variables;  // variable numbers after it
	bool he90Only, he100Only;
};

const Handler kHandlers[] = {
    {"o90_sin", 1, "", 0, false, false},
    {"o90_cos", 1, "", 0, false, false},
    {"o90_sqrt", 1, "", 0, false, false},
    {"o90_atan2", 2, "", 0, false, false},
    {"o90_getSegmentAngle", 4, "", 0, false, false},
    {"o90_getDistanceBetweenPoints", 6, "\x17\x18\x1C\x1D", 0, false, false},
    {"o90_getLinesIntersectionPoint", 8, "", 2, false, false},
    {"o90_getPolygonOverlap", 1, "", 0, false, false}, // the lists come from the input too
    {"o90_sortArray", 5, "\x81\x86", 1, false, false},
    {"o90_dim2dim2Array", 5, "\x02\x03\x04\x05\x06\x07", 1, true, false},
    {"o90_redim2dimArray", 4, "\x04\x05\x06", 1, true, false},
    {"o72_arrayOps", -1, "\x07\xC2\x7E\x7F\x80\xD0\xD4", 1, true, false},
    {"o100_arrayOps", -1, "\x23\x4D\x80\x81\x82\x83\x85", 1, false, true},
    {"o100_dimArray", 1, "\x29\x2C\x2D\x4D\x2A\x2B\x87", 1, false, true},
    {"o100_dim2dimArray", 2, "\x29\x2C\x2D\x4D\x2A\x2B", 1, false, true},
    {"o100_dim2dim2Array", 5, "\x29\x2C\x2D\x4D\x2A\x2B", 1, false, true},
    {"o100_redimArray", 2, "\x2D\x2A\x2B", 1, false, true},
    {"o100_redim2dimArray", 4, "\x2D\x2A\x2B", 1, false, true},
};

std::string script(HETable table, Input in) {
	HETableScript s(table);
	while (in.left) {
		const Handler &h = kHandlers[in.byte() % (sizeof(kHandlers) / sizeof(kHandlers[0]))];
		if ((table == HETable::kHE90 && h.he100Only) || (table == HETable::kHE100 && h.he90Only))
			continue;
		if (h.operands < 0) {
			for (int i = (int)(in.byte() % 10); i > 0; i--)
				s.push(in.value());
			const int n = (int)(in.byte() % 7);
			for (int i = 0; i < n; i++)
				s.push(in.value());
			s.push(n);
		} else {
			for (int i = 0; i < h.operands; i++)
				s.push(in.value());
		}
		if (!strcmp(h.name, "o90_getPolygonOverlap")) {
			for (int list = 0; list < 2; list++) {
				const int n = (int)(in.byte() % 10);
				for (int i = 0; i < n; i++)
					s.push(in.value());
				s.push(n);
			}
		}
		s.ins(h.name);
		// Mostly a sub-operation the handler knows, now and then any byte.
		if (*h.subs) {
			const unsigned pick = in.byte();
			s.byte(pick >= 240 ? in.byte() : (uint8_t)h.subs[pick % strlen(h.subs)]);
		}
		// Array variables 100 to 103, the string array of variable 0 among them.
		for (int i = 0; i < h.variables; i++)
			s.word(in.byte() % 5 == 4 ? 0 : 100 + in.byte() % 4);
	}
	return s.stop().code();
}

Game makeGame(int he) {
	Game game(6, he);
	addHERoom(game, 1, 640, 480);
	addHERoom(game, 2, 320, 200);
	game.sizes.globalObjects = 50;
	game.sizes.sprites = 8;
	game.sizes.images = 4;
	game.arrays = heArrayRecords({{100, 3, 3, 2}, {101, 0, 9, 1}});
	return game;
}

Scumm::ScummEngine *makeGameEngine(const char *gameid, int he) {
	if (he < 100)
		return ScummFuzz::makeEngine(gameid);
	// The HE 10.0 class, whose table numbers the opcodes anew.
	GameDetector &detector = ScummFuzz::fuzzDetector();
	detector._targetName = gameid;
	Scumm::ScummGameEntry game = *Scumm::findGameEntry(gameid);
	game.features |= Scumm::GF_HIGH_RES;
	const byte md5[16] = {0};
	Scumm::ScummEngine *e = new Scumm::ScummEngine_v100he(&detector, ScummFuzz::silentSystem(), game, md5, 0);
	e->_runawayOpcodeLimit = ScummFuzz::kFuzzRunawayOpcodes;
	return e;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1 || size > 2048)
		return 0;
	GameDetector &detector = ScummFuzz::fuzzDetector();
	struct Choice {
		const char *gameid;
		int he;
	};
	static const Choice kGames[] = {{"baseball", 90}, {"freddi4", 98}, {"basketball", 100}};
	const Choice &c = kGames[data[0] % 3];
	const HETable table = c.he >= 100 ? HETable::kHE100 : HETable::kHE90;
	static const Game bases[3] = {makeGame(kGames[0].he), makeGame(kGames[1].he), makeGame(kGames[2].he)};
	ScummFuzz::writeGame(bases[data[0] % 3], c.gameid, script(table, Input{data + 1, size - 1}));
	// A new engine for each input, over the default folders it would find alone.
	FuzzSupport::resetDefaultDirectories();
	FuzzSupport::guarded([&] {
		std::unique_ptr<Scumm::ScummEngine> engine(makeGameEngine(c.gameid, c.he));
		if (engine->init(detector) != 0)
			return;
		delete engine->_debugConsole;
		engine->_debugConsole = nullptr;
		engine->startScene(1);
		// Sprites 1 and 2 show a 10 x 10 image, sprite 2 in group 1.
		Scumm::ScummEngine_v90he *he = static_cast<Scumm::ScummEngine_v90he *>(engine.get());
		WizState state;
		state.picture = wizPicture(10, 10, [](int x, int y) { return (x + y) & 7; });
		const std::string image = awizImage(state);
		byte *p = he->res.createResource(Scumm::rtImage, 1, (uint32)image.size());
		if (p && he->_sprite && he->_sprite->_numSprites >= 3) {
			memcpy(p, image.data(), image.size());
			he->_sprite->setSpriteImage(1, 1);
			he->_sprite->setSpriteImage(2, 1);
			he->_sprite->setSpritePosition(2, 5, 5);
			he->_sprite->setSpriteGroup(2, 1);
		}
		engine->runBootscript();
		for (int i = 0; i < kFrames && !engine->_quitRequested; i++)
			engine->scummLoop(1);
	});
	return 0;
}
