// Seeds of the HE 7.2 interpreter fuzz target, from the SCUMM test data builder.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/he72_script.h"

namespace {

using namespace ScummTestData;

// Assembles four stack-machine scripts that seed an interpreter fuzz target with object, image,
// actor and text instructions. Values are pushed first and popped by the instruction after them,
// and many query results go to variables from 100 up. The scripts are built separately, so a
// change to one leaves the bytes of the others alone.
FuzzSeeds::Seeds he72ScriptSeeds(const std::string &) {
	HE72Script objects, images, actors, text;
	// 0x85 is class 5 with bit 0x80 set. The 70000 in the last list does not fit 16 bits, where it
	// would wrap to 4464, so it needs a wider push.
	objects.push(1).ins("o72_setTimer", 158)
	    .push(65).push(65).ins("o72_findObject").setVar(100)
	    .push(65).push(65).pushList({0x85, 3}).ins("o72_findObjectWithClassOf").setVar(101)
	    .push(40).push(2).push(3).push(1).ins("o72_drawObject", 62)
	    .push(1).ins("o72_findAllObjects").setVar(102)
	    .push(40).ins("o72_getObjectImageX").setVar(103)
	    .push(1).ins("o72_getTimer", 50).setVar(104)
	    .push(2).pushList({7, 70000}).ins("o72_startScript", 200)
	    .ins("o6_stopObjectCode");
	// The capture into 4 comes before the print of 4, which uses the same number. The pixel read
	// at 12,22 lies within the captured area, 10,20 to 17,25.
	images.push(3).push(10).push(20).push(0).ins("o72_drawWizImage")
	    .push(4).push(10).push(20).push(17).push(25).ins("o72_captureWizImage")
	    .push(4).ins("o72_printWizImage")
	    .push(12).push(22).ins("o72_getPixel", 8).setVar(100)
	    .pushList({1, 0, 0, 40, 30}).ins("o72_kernelGetFunctions").setVar(101)
	    .push(2).ins("o72_getResourceSize").setVar(102)
	    .ins("o72_systemOps", 26)
	    .ins("o6_stopObjectCode");
	actors.push(1).ins("o72_actorOps", 197)
	    .pushList({0x81, 2}).ins("o72_actorOps", 21)
	    .push(3).pushString("hello").ins("o72_actorOps", 225)
	    .pushString("Keeper").ins("o72_actorOps", 88)
	    .push(0).push(0).push(200).push(150).ins("o72_actorOps", 64)
	    .push(16).push(150).ins("o72_roomOps", 174)
	    .push(7).ins("o72_verbOps", 196).ins("o72_verbOps", 132).pushString("Go").ins("o72_verbOps", 125)
	    .ins("o6_stopObjectCode");
	// Strings come in two ways: text() puts them inline after the instruction, pushString() hands
	// them over on the stack before it.
	text.push(225).ins("o72_talkActor").text("hi")
	    .push(3).push(0).ins("o6_printText").byte(0xC2).text("n=%d")
	    .push(1).ins("o6_printLine").byte(0xE1)
	    .pushString("What?").ins("o72_debugInput").setVar(100)
	    .pushString("Zoo").ins("o72_setWindowCaption").byte(1)
	    .push(1).pushString("t").ins("o72_traceStatus")
	    .ins("o72_resetCutscene")
	    .ins("o6_stopObjectCode");
	return {{"objects", objects.code()}, {"images", images.code()}, {"actors", actors.code()}, {"text", text.code()}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_he72_script, he72ScriptSeeds);
