// Seeds of the Humongous fuzz targets, from the SCUMM test data builder.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/game.h"
#include "support/scumm/he_game.h"
#include "support/scumm/image.h"
#include "support/scumm/polygons.h"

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

// Width and height less 1, the seed point, the clip box and the fill colour (a byte each),
// then the pixels (two bits each), repeated to fill the picture.
FuzzSeeds::Seeds floodFillSeeds(const std::string &) {
	auto fill = [](int w, int h, int sx, int sy, int clipLeft, int clipTop, int clipW, int clipH, int colour,
	               const Picture &p) {
		std::string s = {(char)(w - 1), (char)(h - 1), (char)(sx + 1), (char)(sy + 1), (char)(clipLeft + 4),
		                 (char)(clipTop + 4), (char)clipW, (char)clipH, (char)colour};
		for (uint8_t v : p.pixels)
			s += (char)(v & 3);
		return s;
	};
	Picture rings(40, 30);
	for (int y = 0; y < 30; y++)
		for (int x = 0; x < 40; x++)
			rings.at(x, y) = (uint8_t)(((x - 20) * (x - 20) + (y - 15) * (y - 15)) / 40 % 3);
	return {{"rings", fill(40, 30, 20, 15, 0, 0, 40, 30, 3, rings)},
	        {"clipped", fill(32, 20, 5, 5, -3, 2, 20, 30, 1, testPicture(32, 20, 2, 7))},
	        {"edge", fill(16, 16, -1, 8, 0, 0, 16, 16, 2, testPicture(16, 16, 1, 3))}};
}

// The POLD block after its tag: its size field, then the polygons.
FuzzSeeds::Seeds poldSeeds(const std::string &) {
	const std::vector<RoomPolygon> polygons = {{1, {0, 30, 30, 0}, {0, 0, 20, 20}},
	                                           {2, {10, 60, 50, 5}, {10, 12, 40, 33}},
	                                           {7, {5, 5, 5, 5}, {1, 1, 1, 1}}};
	return {{"three", poldBlock(polygons).substr(4)}, {"one", poldBlock({polygons[1]}).substr(4)},
	        {"counted-short", poldBlock(polygons, 5).substr(4)}};
}

// The math target's instruction stream: a handler byte, its operands (a kind byte, here a
// small value), the pick of its sub-operation, its array variables. Byte 0 picks the game.
FuzzSeeds::Seeds heMathSeeds(const std::string &) {
	auto small = [](int v) { return (char)(((v + 4) << 3) | 3); };
	// Handler number, operands, whether it takes a sub-operation, its variables.
	struct Op {
		int handler, operands;
		bool sub;
		int variables;
	};
	const Op ops[] = {{0, 1, false, 0}, {1, 1, false, 0}, {2, 1, false, 0}, {3, 2, false, 0}, {4, 4, false, 0},
	                  {5, 6, true, 0},  {6, 8, false, 2}, {8, 5, true, 1},  {9, 5, true, 1},  {10, 4, true, 1},
	                  {13, 1, true, 1}, {14, 2, true, 1}, {15, 5, true, 1}, {16, 2, true, 1}, {17, 4, true, 1}};
	FuzzSeeds::Seeds seeds;
	for (int game = 0; game < 3; game++) {
		std::string s(1, (char)game);
		for (const Op &op : ops) {
			s += (char)op.handler;
			for (int i = 0; i < op.operands; i++)
				s += small((i * 3 + op.handler) % 20 - 2);
			if (op.sub)
				s += (char)(op.handler % 5);
			for (int i = 0; i < op.variables; i++)
				s += std::string{(char)0, (char)i};
		}
		// An array operation with its counted list.
		s += std::string{(char)11, (char)3, small(1), small(2), small(3), (char)2, small(4), small(5), (char)1, (char)0, (char)1};
		seeds.push_back({"ops" + std::to_string(game), s});
	}
	return seeds;
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_floodfill, floodFillSeeds);
PELLMAR_FUZZ_SEEDS(scumm_pold, poldSeeds);
PELLMAR_FUZZ_SEEDS(scumm_he_math, heMathSeeds);
PELLMAR_FUZZ_SEEDS(scumm_he_script, heScriptSeeds);
PELLMAR_FUZZ_SEEDS(scumm_he_index, heIndexSeeds);
PELLMAR_FUZZ_SEEDS(scumm_he_blocks, heBlockSeeds);
