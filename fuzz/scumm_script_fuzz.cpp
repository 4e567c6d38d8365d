// Fuzz target: the version 5 script interpreter running the input as the boot script of a
// built game, for a bounded number of frames.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm_fuzz_engine.h"
#include "scumm_fuzz_game.h"
#include "scumm/actor.h"
#include "scumm/debugger.h"
#include "support/scumm/boxes.h"
#include "support/scumm/charset.h"
#include "support/scumm/costume.h"
#include "support/scumm/game.h"
#include "support/scumm/image.h"
#include "support/scumm/objects.h"
#include "support/scumm/script_v5.h"

#include <map>
#include <memory>
#include <string>

namespace {

using namespace ScummTestData;

const int kFrames = 8;

// The game's files with the input as script 1; script 2 is a second script to start and
// stop, room 1 the room the game starts in: walk boxes, local script 200, entry code and
// object 40 with an image and code for two verbs; costume 1 and charset 1 for the actors
// and verbs the input makes, the ego actor 1 already in the room.
std::string costume() {
	CostumePicture p;
	p.width = 8;
	p.height = 8;
	p.relX = -4;
	p.relY = -8;
	p.pixels.assign(64, 1);
	CostumeSpec spec;
	spec.palette.assign(16, 2);
	spec.commands = {0};
	spec.limbs = {{p}};
	for (int frame = 1; frame <= 6; frame++)
		for (int dir = 0; dir < 4; dir++)
			spec.anims[frame * 4 + dir] = {{0, 0, 0, false}};
	return costumeBlock(kCostumeBig, spec);
}

std::string room() {
	std::vector<BoxSpec> boxes = {rectBox(0, 0, 0, 0), rectBox(10, 30, 60, 130), rectBox(60, 100, 250, 130),
	                              rectBox(250, 30, 300, 130)};
	for (BoxSpec &b : boxes)
		b.scale = 255;
	ObjectSpec o;
	o.number = 40;
	o.x = 264;
	o.y = 8;
	o.width = 24;
	o.height = 16;
	o.walkX = 280;
	o.walkY = 40;
	o.images = {imageBlock(kBigImage, encodePicture(Picture(24, 16), 1))};
	const std::string small = std::string(1, '\0'); // o5_stopObjectCode
	return roomHeader(5, 320, 144, 1) + roomImageV5(imageBlock(kBigImage, encodePicture(Picture(320, 144), 68)), 1) +
	       block("BOXD", boxData(kBoxesV5, boxes)) + block("LSCR", u8(200) + small) + block("ENCD", small) +
	       objectImage(5, o) + objectCodeV5(40, {{1, small}, {0xFF, std::string("\x80\x00", 2)}});
}

std::string charset() {
	std::map<int, CharGlyph> glyphs;
	for (int c = 32; c < 128; c++)
		glyphs[c] = solidGlyph(4, 6, 1);
	return charBlock(1, 8, 128, glyphs);
}

Game makeGame() {
	Game game(5);
	game.addRoom(1, 1, room());
	game.addRoom(2, 1, ScummFuzz::flatRoom(5, 320, 200));
	game.addResource(kScriptResource, 2, 1, scriptBlock(std::string("\x80\x18\xFD\xFF", 4)));
	game.addResource(kCostumeResource, 1, 1, costume());
	game.addResource(kCharsetResource, 1, 1, charset());
	game.objects[40] = GlobalObject{15, 0, 1, 0, ""};
	game.sizes.globalObjects = 100;
	game.count[kCostumeResource] = 10;
	return game;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 4096)
		return 0;
	ScummFuzz::fuzzDetector();
	static const Game base = makeGame();
	ScummFuzz::writeGame(base, "monkey2", std::string((const char *)data, size));
	// The ego in costume 1 at the top of the boxes' left arm, the charset loaded.
	ScummFuzz::runBootFrames("monkey2", kFrames, [](Scumm::ScummEngine *engine) {
		engine->createBoxMatrix();
		engine->loadCharset(1);
		engine->writeVar(engine->VAR_EGO, 1);
		Scumm::Actor &ego = engine->_actors[1];
		ego.setActorCostume(1);
		ego.putActor(30, 40, 1);
	});
	return 0;
}
