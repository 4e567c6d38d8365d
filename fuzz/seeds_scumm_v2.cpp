// Seeds of the version 1/2 and C64 script fuzz targets, written with the test assembler.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/assembler.h"

namespace {

using namespace ScummTestData;

FuzzSeeds::Seeds v2ScriptSeeds(const std::string &) {
	OldScript arithmetic, objects, sentences, interface;
	// Variable 100 starts at 3 and gains 1 on each pass, so the value compared with 9 is 4, then
	// 5, and so on. The bit written follows the variable too, while the bit read has a fixed
	// operand. delay24 emits the operand of o2_delay and must stay right behind it.
	arithmetic.ins("o2_assignVarByte", {oldResult(100), oldByte(3)})
	    .label("loop")
	    .ins("o2_add", {oldResult(100), vw(1)})
	    .ins("o2_setBitVar", {oldWord(30), vbVar(100), vb(1)})
	    .ins("o2_getBitVar", {oldResult(101), oldWord(30), vb(5)})
	    .ins("o2_assignVarWordIndirect", {oldResult(15), vw(7)})
	    .ins("o2_isLess", {oldVar(100), vw(9), oldJump("loop")})
	    .ins("o2_delay", {})
	    .delay24(0xFFFFF0)
	    .ins("o5_stopObjectCode", {});
	// The jump refers to "end" before the label is placed; when taken, it passes over the
	// preposition and the pickup.
	objects.ins("o2_setState08", {vw(40)})
	    .ins("o2_drawObject", {vw(41), vb(0xFF), vb(0)})
	    .ins("o2_ifClassOfIs", {vw(40), vb(0x10), oldJump("end")})
	    .ins("o2_setObjPreposition", {vw(40), oldByte(3)})
	    .ins("o2_pickupObject", {vw(41)})
	    .label("end")
	    .ins("o5_stopObjectCode", {});
	sentences.insOp(0x7A, {oldByte(5), oldByte(1), oldByte(18), vb(0), oldByte(0), oldText("Open")})
	    .ins("o2_cursorCommand", {vw(0xF700)})
	    .ins("o2_doSentence", {vb(5), vw(40), vw(41), oldByte(2)})
	    .ins("o2_doSentence", {vb(5), vw(40), vw(0), oldByte(0)})
	    .ins("o2_waitForSentence", {})
	    .ins("o2_doSentence", {vb(253), vw(41), vw(0), oldByte(1)})
	    .ins("o5_stopObjectCode", {});
	// The jump must directly follow o2_beginOverride, which records it as the place to resume when
	// the cutscene is skipped and steps over it otherwise. The normal path thus goes through
	// o5_breakHere.
	interface.ins("o2_cutscene", {})
	    .ins("o2_beginOverride", {})
	    .ins("o5_jumpRelative", {oldJump("end")})
	    .ins("o5_breakHere", {})
	    .label("end")
	    .ins("o2_endCutscene", {})
	    .ins("o5_print", {vb(0xFF), oldText(std::string("Hi\x04\x64 there", 10))})
	    .ins("o2_lights", {vb(2), oldByte(0), oldByte(0)})
	    .ins("o5_stopObjectCode", {});
	// The seeds are bare bytecode with no flags byte in front.
	return {{"arithmetic", arithmetic.code()}, {"objects", objects.code()}, {"sentences", sentences.code()},
	        {"interface", interface.code()}};
}

FuzzSeeds::Seeds c64ScriptSeeds(const std::string &) {
	// The dialect is set at construction, before any instruction is added.
	OldScript flow(OldDialect::kC64), interface(OldDialect::kC64);
	// The same counting loop as in the version 2 script, but the comparison takes its 9 as a byte
	// operand, not a word.
	flow.ins("o5_move", {oldResult(100), vw(3)})
	    .label("loop")
	    .ins("o2_add", {oldResult(100), vw(1)})
	    .ins("o_isLess", {oldVar(100), vb(9), oldJump("loop")})
	    .insOp(0x8F, {activeObject()})
	    .ins("o_getClosestObjActor", {oldResult(101), vb(3)})
	    .ins("o_setActorBitVar", {vb(1), vb(2), vb(3)})
	    .ins("o5_stopObjectCode", {});
	// The label sits right behind the jump, so the override and the normal path meet at the print.
	interface.ins("o_cursorCommand", {oldByte(3)})
	    .ins("o_beginOverride", {})
	    .ins("o_jumpRelative", {oldJump("end")})
	    .label("end")
	    .ins("o_print_c64", {oldByte(0xFF), oldText("One/two")})
	    .ins("o_lights", {vb(1)})
	    .ins("o_stopCurrentScript", {});
	return {{"flow", flow.code()}, {"interface", interface.code()}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_v2_script, v2ScriptSeeds);
PELLMAR_FUZZ_SEEDS(scumm_c64_script, c64ScriptSeeds);
