// Seeds of the HE 7.0 script fuzz target, from the SCUMM test data builder.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/he70_script.h"
#include "support/scumm/script_v6.h"

namespace {

using namespace ScummTestData;

// The first byte picks the game: activity (HE 7.0), freddi (HE 7.1).
FuzzSeeds::Seeds he70ScriptSeeds(const std::string &) {
	V6Script strings, objects, sound;
	// The o70_ names are looked up with he70Opcode and written as raw bytes, while ins takes the
	// o6_ names. The steps feed each other through variables: 100 is the text, 101 its copy, 102
	// the two joined ("kelp seedskelp seeds", 20 characters) and 103 a part of 102. Moving a step
	// ahead of the one that sets its variable would leave it without its string.
	strings.push(0).ins("o6_arrayOps", 205).word(100).text("kelp seeds")
	    .pushVar(100).byte(he70Opcode("o70_copyString")).setVar(101)
	    .pushVar(100).pushVar(101).byte(he70Opcode("o70_concatString")).setVar(102)
	    .pushVar(102).push(2).push(6).byte(he70Opcode("o70_appendString")).setVar(103)
	    .pushVar(100).pushVar(103).byte(he70Opcode("o70_compareString")).setVar(104)
	    .pushVar(102).byte(he70Opcode("o70_getStringLen")).setVar(105)
	    .pushVar(102).push(-1).push(-1).byte(he70Opcode("o70_getStringWidth")).setVar(106)
	    .pushVar(102).push(0).push(20).byte(he70Opcode("o70_getStringLenForWidth")).setVar(107)
	    .pushVar(102).push(12).push(0).push('e').byte(he70Opcode("o70_getCharIndexInString")).setVar(108)
	    .ins("o6_stopObjectCode");
	// The polygon gets 5 and then four corners: 10,10, 60,10, 60,50 and 10,50. The hit test at
	// 20,20 lies inside that rectangle, so it has to come after the polygon is set.
	objects.push(30).push(0).byte(he70Opcode("o70_pickupObject"))
	    .push(30).byte(he70Opcode("o70_getActorRoom")).setVar(100)
	    .push(30).byte(he70Opcode("o70_resourceRoutines")).byte(233)
	    .push(2).byte(he70Opcode("o70_resourceRoutines")).byte(111)
	    .byte(he70Opcode("o70_resourceRoutines")).byte(116)
	    .push(5).push(10).push(10).push(60).push(10).push(60).push(50).push(10).push(50)
	    .byte(he70Opcode("o70_polygonOps")).byte(69)
	    .push(20).push(20).byte(he70Opcode("o70_polygonHit")).setVar(101)
	    .pushList({42, 10, 20, 300, 180}).byte(he70Opcode("o70_kernelSetFunctions"))
	    .pushList({24}).byte(he70Opcode("o70_kernelSetFunctions"))
	    .ins("o6_stopObjectCode");
	// Sub-operations 245 and 255 get no push here. A push too many or too few would shift what the
	// later instructions pop.
	sound.push(7).byte(he70Opcode("o70_startSound")).byte(232)
	    .push(100).byte(he70Opcode("o70_startSound")).byte(231)
	    .byte(he70Opcode("o70_startSound")).byte(245)
	    .byte(he70Opcode("o70_startSound")).byte(255)
	    .push(8).push(1).byte(he70Opcode("o70_startSound")).byte(25)
	    .push(1).byte(he70Opcode("o70_isResourceLoaded")).byte(18).setVar(100)
	    .byte(he70Opcode("o70_setWindowCaption")).byte(1).text("Freddi Fish")
	    .ins("o6_stopObjectCode");
	// The count-and-character constructor keeps the zero byte, which a plain "\0" literal would
	// lose by ending the string at once. The objects script goes in twice, so both games run the
	// same bytes.
	return {{"strings", std::string(1, '\0') + strings.code()},
	        {"objects", std::string(1, '\0') + objects.code()},
	        {"objects71", std::string(1, '\1') + objects.code()},
	        {"sound", std::string(1, '\1') + sound.code()}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_he70_script, he70ScriptSeeds);
