// Seeds of the SCUMM stack-machine fuzz targets, from the SCUMM test data builder.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/script_v6.h"
#include "support/scumm/script_v8.h"

namespace {

using namespace ScummTestData;

// The first byte picks the game: tentacle, samnmax, ft, dig.
FuzzSeeds::Seeds scriptV6Seeds(const std::string &) {
	V6Script arithmetic, arrays, starts, waits;
	// Variable 100 climbs from 3, and o6_if branches back while it is below 20, so the loop ends
	// with 20. The division truncates: 7 / 2 * 5 puts 15 in variable 101, not 17.
	arithmetic.push(3).setVar(100)
	    .label("loop")
	    .pushVar(100).push(1).ins("o6_add").setVar(100)
	    .pushVar(100).push(20).ins("o6_lt").jump("o6_if", "loop")
	    .push(7).push(2).ins("o6_div").push(5).ins("o6_mul").setVar(101)
	    .ins("o6_stopObjectCode");
	// Sizes, indexes and values go over the stack, while the array's number follows the opcode as
	// a word. Array 120 is dimensioned first, as the later write at index 3 and the shuffle of 1
	// to 5 need it to exist.
	arrays.push(9).ins("o6_dimArray", 199).word(120)
	    .push(3).push(44).ins("o6_wordArrayWrite").word(120)
	    .push(2).push(3).ins("o6_dim2dimArray", 199).word(121)
	    .push(1).pushList({5, 6}).push(0).ins("o6_arrayOps", 212).word(121)
	    .push(0).ins("o6_arrayOps", 205).word(122).text("text")
	    .pushList({1, 2, 3}).ins("o6_pickVarRandom").word(123).setVar(102)
	    .push(1).push(5).ins("o6_shuffle").word(120)
	    .ins("o6_stopObjectCode");
	// The jump has to follow o6_beginOverride directly: the interpreter remembers that spot and
	// steps over the jump, which runs only if the cutscene is skipped.
	starts.push(0).push(2).pushList({1, 2}).ins("o6_startScript")
	    .push(2).ins("o6_isScriptRunning").setVar(100)
	    .push(2).ins("o6_stopScript")
	    .pushList({7}).ins("o6_cutscene").ins("o6_beginOverride").jump("o6_jump", "end")
	    .label("end").ins("o6_endOverride").ins("o6_endCutscene")
	    .ins("o6_stopObjectCode");
	waits.push(2).ins("o6_delay").push(3).ins("o6_delayFrames").ins("o6_wait", 169)
	    .push(1).ins("o6_freezeUnfreeze").push(0).ins("o6_freezeUnfreeze")
	    .ins("o6_stopObjectCode");
	FuzzSeeds::Seeds seeds;
	int game = 0;
	for (const auto &s : {std::make_pair("arithmetic", arithmetic.code()), std::make_pair("arrays", arrays.code()),
	                      std::make_pair("starts", starts.code()), std::make_pair("waits", waits.code())}) {
		seeds.push_back({s.first, std::string(1, (char)game) + s.second});
		// Four scripts over four games give one each: arithmetic runs as 0, arrays as 1, starts as
		// 2 and waits as 3. A fifth script would wrap round to game 0.
		game = (game + 1) % 4;
	}
	return seeds;
}

// These seeds are bare code with no leading game byte, unlike the version 6 ones.
FuzzSeeds::Seeds scriptV8Seeds(const std::string &) {
	V8Script arithmetic, arrays, text;
	arithmetic.push(3).setVar(100)
	    .label("loop")
	    .pushVar(100).push(1).ins("o6_add").setVar(100)
	    .pushVar(100).push(20).ins("o6_lt").jump("o6_if", "loop")
	    .push(7).push(2).ins("o8_mod").setVar(v8Local(2)).push(1).setVar(v8Bit(5))
	    .ins("o6_stopObjectCode");
	// Version 8 operands are 32 bits wide, hence dword() for the array numbers and a value of
	// 100000, which a 16-bit word could not hold.
	arrays.push(9).ins("o8_dimArray", 10).dword(120)
	    .push(3).push(100000).ins("o6_wordArrayWrite").dword(120)
	    .pushList({1, 2}).push(0).ins("o8_arrayOps", 21).dword(121)
	    .push(0).ins("o8_arrayOps", 20).dword(122).text("text")
	    .ins("o6_stopObjectCode");
	text.push(10).push(20).ins("o8_blastText", 0xCA).ins("o8_blastText", 0xD1).text("hello")
	    .ins("o8_wait", 31).ins("o8_cameraOps", 0x32).ins("o6_stopObjectCode");
	return {{"arithmetic", arithmetic.code()}, {"arrays", arrays.code()}, {"text", text.code()}};
}

// The first byte picks the game: tentacle, ft, comi.
FuzzSeeds::Seeds aarySeeds(const std::string &) {
	// The first two seeds share the four-number version 6 record; version 8 records take three
	// numbers and have their own builder.
	return {{"v6", std::string(1, '\0') + arrayRecordsV6({{110, 2, 4, 1}, {111, 0, 9, 5}})},
	        {"v7", std::string(1, '\1') + arrayRecordsV6({{112, 0, 4095, 5}})},
	        {"v8", std::string(1, '\2') + arrayRecordsV8({{110, 4, 2}, {111, 9, 0}})}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_script_v6, scriptV6Seeds);
PELLMAR_FUZZ_SEEDS(scumm_script_v8, scriptV8Seeds);
PELLMAR_FUZZ_SEEDS(scumm_aary, aarySeeds);
