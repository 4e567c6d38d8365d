// Seeds of the Humongous fuzz targets, from the SCUMM test data builder.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/game.h"
#include "support/scumm/he_game.h"
#include "support/scumm/image.h"

namespace {

using namespace ScummTestData;

// The first byte picks the game: puttputt, fbear.
FuzzSeeds::Seeds heScriptSeeds(const std::string &) {
	HE60Script files, rects, rooms;
	files.push(2).he("o60_openFile").text("c:\\hegames\\score.dat").setVar(100)
	    .pushVar(100).push(1234).push(-2).he("o60_writeFile")
	    .pushVar(100).he("o60_closeFile")
	    .push(1).he("o60_openFile").text("score.dat").setVar(101)
	    .pushVar(101).push(1).push(1).he("o60_seekFilePos")
	    .pushVar(101).push(0).he("o60_readFile").setVar(102)
	    .pushVar(101).he("o60_readFilePos").setVar(103)
	    .pushVar(101).he("o60_closeFile")
	    .ins("o6_stopObjectCode");
	rects.push(1).push(10).push(20).push(90).push(60).push(5).he("o60_kernelGetFunctions").setVar(100)
	    .push(1).pushVar(100).push(10).push(20).push(90).push(60).push(6).he("o60_kernelSetFunctions")
	    .push(9).ins("o6_dimArray", 202).word(101).pushVar(101).he("o60_localizeArrayToScript")
	    .push(0).push(4).he("o60_redimArray", 199).word(101)
	    .ins("o6_stopObjectCode");
	rooms.push(16).push(150).he("o60_roomOps", 174)
	    .push(1).he("o60_actorOps", 197).push(3).he("o60_actorOps", 225).text("hi")
	    .push(40).push(0x8001).he("o60_setState")
	    .push(100).he("o60_soundOps", 222)
	    .push(1).he("o60_wait", 168).word(0xFFFE)
	    .ins("o6_stopObjectCode");
	return {{"files", std::string(1, '\0') + files.code()},
	        {"rects", std::string(1, '\0') + rects.code()},
	        {"rooms", std::string(1, '\1') + rooms.code()}};
}

// The first byte picks the game: puttzoo, pajama, baseball, football.
FuzzSeeds::Seeds heIndexSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	const char *const names[] = {"he72", "he80", "he90", "he99"};
	const int versions[] = {72, 80, 90, 99};
	for (int i = 0; i < 4; i++) {
		Game game(6, versions[i]);
		addHERoom(game, 1, 320, 200);
		game.addResource(kScriptResource, 1, 1, scriptBlock("\x65"));
		game.objects[5] = GlobalObject{1, 2, 1, 3, ""};
		game.arrays = heArrayRecords({{110, 2, 4, 1}, {111, 0, 9, 2}});
		seeds.push_back({names[i], std::string(1, (char)i) + game.index()});
	}
	return seeds;
}

// Tag, state, then the block.
FuzzSeeds::Seeds heBlockSeeds(const std::string &) {
	const std::string mult = heMultBlock({heBlock("WIZH", "zero"), heBlock("RGBS", "pal1") + heBlock("WIZH", "one")},
	                                     heBlock("RGBS", "dflt"));
	return {{"wrapped", std::string("WIZH") + '\1' + mult},
	        {"defaults", std::string("RGBS") + '\0' + mult},
	        {"flat", std::string("WIZD") + '\0' + heBlock("AWIZ", heBlock("WIZH", "abcd") + heBlock("WIZD", "pixels"))}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_he_script, heScriptSeeds);
PELLMAR_FUZZ_SEEDS(scumm_he_index, heIndexSeeds);
PELLMAR_FUZZ_SEEDS(scumm_he_blocks, heBlockSeeds);
