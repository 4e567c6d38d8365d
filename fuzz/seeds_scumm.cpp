// Seeds of the SCUMM fuzz targets, from games built by the SCUMM test data builder.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/game.h"
#include "support/scumm/script_v5.h"

namespace {

using namespace ScummTestData;

Game seedGame(int version, int he) {
	Game game(version, he);
	game.addRoom(1, 1, block("RMHD", le16(320) + le16(200) + le16(0)) + block("BOXD", "boxes"));
	game.addRoom(2, 1, block("RMHD", le16(640) + le16(200) + le16(0)));
	game.addResource(kScriptResource, 1, 1, scriptBlock("code"));
	game.objects[3] = GlobalObject{1, 2, 1, 4, "thing"};
	game.roomNames[1] = "first";
	return game;
}

// The first byte picks the game as the target does: monkey2, tentacle, ft, comi, puttmoon, freddi.
FuzzSeeds::Seeds indexSeeds(const std::string &) {
	struct Pick {
		int version, he;
	};
	const Pick picks[] = {{5, 0}, {6, 0}, {7, 0}, {8, 0}, {6, 61}, {6, 71}};
	FuzzSeeds::Seeds seeds;
	for (int i = 0; i < 6; i++) {
		Game game = seedGame(picks[i].version, picks[i].he);
		if (picks[i].version >= 7)
			game.audioNames = {"TRACK1"};
		seeds.push_back({"index" + std::to_string(i), u8(i) + game.index()});
	}
	return seeds;
}

FuzzSeeds::Seeds blockSeeds(const std::string &) {
	return {
		{"room", block("ROOM", block("RMHD", "hd") + block("BOXD", "boxes") + block("OBCD", block("CDHD", "c")))},
		{"small", smallBlock("RO", smallBlock("HD", "hd") + smallBlock("BX", "boxes"))},
		{"wrap", block("WRAP", block("OFFS", le32(8)) + block("AWIZ", "1") + block("AWIZ", "2"))},
	};
}

FuzzSeeds::Seeds bundleSeeds(const std::string &) {
	return {{"bundle", bundle({{"monkey.000", "index"}, {"MONKEY.001", std::string(300, 'r')}})}};
}

// Boot scripts: arithmetic and jumps, script starts, a cut-scene with its override, waits.
FuzzSeeds::Seeds scriptSeeds(const std::string &) {
	V5Script arithmetic, starts, cutscene, waits;
	arithmetic.ins("o5_move", {result(100), wordOp(lit(3))})
	    .label("loop")
	    .ins("o5_add", {result(100), wordOp(lit(1))})
	    .expression(101, {{1, var(100)}, {1, lit(2)}, {4, lit(0)}})
	    .ins("o5_lessOrEqual", {varRead(100), wordOp(lit(9)), jump("loop")})
	    .ins("o5_setVarRange", {result(110), rawByte(2), rawByte(1), rawByte(2)})
	    .ins("o5_stopObjectCode", {});
	starts.ins("o5_startScript", {byteOp(lit(2)), list({lit(1), var(100)})})
	    .ins("o5_isScriptRunning", {result(100), byteOp(lit(2))})
	    .ins("o5_stopScript", {byteOp(lit(2))})
	    .ins("o5_breakHere", {})
	    .ins("o5_chainScript", {byteOp(lit(2)), list({})});
	cutscene.ins("o5_cutscene", {list({lit(7)})})
	    .ins("o5_beginOverride", {rawByte(1)})
	    .ins("o5_jumpRelative", {jump("end")})
	    .label("wait")
	    .ins("o5_breakHere", {})
	    .ins("o5_jumpRelative", {jump("wait")})
	    .label("end")
	    .ins("o5_endCutscene", {})
	    .ins("o5_stopObjectCode", {});
	waits.ins("o5_delay", {rawByte(2), rawByte(0), rawByte(0)})
	    .ins("o5_wait", {rawByte(2)})
	    .ins("o5_freezeScripts", {byteOp(lit(1))})
	    .ins("o5_freezeScripts", {byteOp(lit(0))})
	    .ins("o5_stopObjectCode", {});
	return {{"arithmetic", arithmetic.code()}, {"starts", starts.code()}, {"cutscene", cutscene.code()},
	        {"waits", waits.code()}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_index, indexSeeds);
PELLMAR_FUZZ_SEEDS(scumm_block, blockSeeds);
PELLMAR_FUZZ_SEEDS(scumm_bundle, bundleSeeds);
PELLMAR_FUZZ_SEEDS(scumm_script, scriptSeeds);
