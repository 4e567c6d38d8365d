// Seeds of the HE 9.0 and 10.0 interpreter target, from the SCUMM test data builder.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/he90_script.h"

namespace {

using namespace ScummTestData;

// Stack arithmetic, object and actor queries, kernel functions (logicOp: an operation the
// game's logic module knows) and script starts in the table's numbering; script 2 waits in
// a loop.
std::string opcodeTour(HETable t, bool he100, int logicOp) {
	HEScript s(t);
	s.push(17).push(5).ins("o90_dup_n").word(2).ins("o90_mod").ins("o90_max").push(3).ins("o90_shl").push(40)
	    .ins("o90_shr").push(6).ins("o90_xor").push(1).push(2).ins("o90_cond").setVar(100);
	s.push(1).pushList({5 | 0x80}).ins("o90_findAllObjectsWithClassOf").setVar(101);
	s.push(80).ins("o90_getObjectData", 57).ins("o90_getObjectData", 32).ins("o90_getObjectData", 36);
	s.ins("o6_add").ins("o90_getObjectData", 52).ins("o6_add").setVar(102);
	s.pushList({1969, 2, -1}).ins("o90_kernelSetFunctions").pushList({1969, 2}).ins("o90_kernelGetFunctions");
	s.push(2).push(1).push(1).ins("o90_getActorData").ins("o6_add").setVar(103);
	s.pushList({1001, 30}).ins("o90_kernelGetFunctions").setVar(104);
	s.pushList({2001, logicOp, 1, 1, 100}).ins("o90_kernelGetFunctions").setVar(105);
	s.pushList({21}).ins("o90_kernelSetFunctions").pushList({42, 0, 0, 100, 100}).ins("o90_kernelSetFunctions");
	s.push(2).ins("o90_getActorAnimProgress").setVar(106);
	s.push(2);
	if (he100)
		s.pushList({7}).ins("o100_startScript", 129);
	else
		s.push(1).pushList({7}).ins("o90_startScriptUnk", 200);
	s.push(2).push(3).pushList({}).ins(he100 ? "o100_jumpToScriptUnk" : "o90_jumpToScriptUnk", 195);
	return s.code();
}

// The first byte picks the game: baseball, puttrace, football, basketball.
FuzzSeeds::Seeds he90ScriptSeeds(const std::string &) {
	return {{"he90", std::string(1, '\0') + opcodeTour(HETable::kHE90, false, 1003)},
	        {"he98", std::string(1, '\1') + opcodeTour(HETable::kHE90, false, 1003)},
	        {"he99", std::string(1, '\2') + opcodeTour(HETable::kHE90, false, 1004)},
	        {"he100", std::string(1, '\3') + opcodeTour(HETable::kHE100, true, 1003)}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_he90_script, he90ScriptSeeds);
