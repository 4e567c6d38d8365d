// Seeds of the HE 10.0 script fuzz target, from the SCUMM test data builder.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/he100_script.h"

namespace {

using namespace ScummTestData;

// Builds four bytecode scripts as starting inputs for a fuzz target: actors and rooms, files,
// court resources, and printed text. Operands are pushed before the instruction that pops them, so
// the order of the calls is the order of the bytes. Some results are parked in variables from 100
// up, where later instructions can fetch them. Each script ends with o6_stopObjectCode and becomes
// one named seed.
FuzzSeeds::Seeds he100ScriptSeeds(const std::string &) {
	HE100Script actors, files, court, text;
	actors.push(1).ins("o100_actorOps", 129)
	    .push(11).ins("o100_actorOps", 141)
	    .push(-30).push(70).ins("o100_actorOps", 143)
	    .push(3).pushString("Go team!").ins("o100_actorOps", 78)
	    .push(1).push(2).push(2).ins("o100_actorOps", 22)
	    .push(2).ins("o100_actorOps", 142)
	    .push(100).push(80).ins("o100_actorOps", 6)
	    .push(1).ins("o100_wait", 128).word(0)
	    .ins("o100_cursorCommand", 134).ins("o100_cursorCommand", 139)
	    .push(5).ins("o100_cursorCommand", 128)
	    .push(0).push(900).ins("o100_roomOps", 139)
	    .push(12).ins("o100_startSound", 132).ins("o100_startSound", 55).ins("o100_startSound", 92)
	    .ins("o6_stopObjectCode");
	// Variable 100 holds the handle of whichever file is open, so the close must come before the
	// second open overwrites it. What the third read leaves in 103 outlives stats.dat and is what
	// the first write sends to out.dat. The byte(0) after sub-operation 5 is inline data, not a
	// stack operand.
	files.pushString("stats.dat").push(1).ins("o72_openFile").setVar(100)
	    .pushVar(100).ins("o100_readFile", 42).setVar(101)
	    .pushVar(100).ins("o100_readFile", 43).setVar(102)
	    .pushVar(100).push(0).ins("o100_readFile", 5).byte(0).setVar(103)
	    .pushVar(100).ins("o60_closeFile")
	    .pushString("out.dat").push(2).ins("o72_openFile").setVar(100)
	    .pushVar(100).pushVar(103).ins("o100_writeFile", 5).byte(0)
	    .pushVar(100).push(-2).ins("o100_writeFile", 43)
	    .pushVar(100).ins("o60_closeFile")
	    .ins("o6_stopObjectCode");
	// The routines work on 7 before its size and loaded state are asked for, so the queries meet
	// whatever state those left.
	court.push(7).ins("o100_resourceRoutines", 25).ins("o100_resourceRoutines", 47)
	    .ins("o100_resourceRoutines", 132)
	    .push(7).ins("o100_getResourceSize", 25).setVar(100)
	    .push(7).ins("o100_isResourceLoaded", 25).setVar(101)
	    .push(40).push(2).push(3).ins("o100_drawObject", 6)
	    .push(0).push(0).push(100).push(40).push(12).push(3).ins("o100_drawLine", 20)
	    .push(77).ins("o100_loadSBNG", 0)
	    .ins("o100_systemOps", 128).ins("o100_systemOps", 136)
	    .ins("o6_stopObjectCode");
	text.push(10).push(20).ins("o6_printText", 6).ins("o6_printText", 79).text("Half time")
	    .push(21).push(17).push(1).ins("o6_printLine", 35).text("Score %d to %d")
	    .push(2).ins("o6_printLine", 78)
	    .push(1).ins("o6_printActor", 91).ins("o6_printActor", 79).text("Nice")
	    .push(4).push(1).ins("o6_printText", 21)
	    .ins("o6_stopObjectCode");
	return {{"actors", actors.code()}, {"files", files.code()}, {"court", court.code()}, {"text", text.code()}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_he100_script, he100ScriptSeeds);
