// Seeds of the HE 8.0 script fuzz target, from the SCUMM test data builder.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/he80_script.h"

namespace {

using namespace ScummTestData;

// Makes three scripts for a fuzz target: line drawing, cursor changes, and string and sound
// queries. Pushed operands precede the instruction that pops them. Each script stops itself and is
// returned as its own seed.
FuzzSeeds::Seeds he80ScriptSeeds(const std::string &) {
	HE80Script lines, cursor, text;
	// The lines differ in slope: 100 across by 40 down, 45 by 85, and an exact diagonal of 10 by
	// 10.
	lines.push(0).push(0).push(100).push(40).push(7).push(3).ins("o80_drawLine", 66)
	    .push(5).push(5).push(50).push(90).push(1).push(4).ins("o80_drawLine", 63)
	    .push(10).push(10).push(20).push(20).push(1).push(1).ins("o80_drawLine", 55)
	    .push(1).push(3).ins("o80_drawWizPolygon")
	    .ins("o6_stopObjectCode");
	cursor.push(1).ins("o80_cursorCommand", 19)
	    .push(1).push(0).ins("o80_cursorCommand", 60)
	    .ins("o80_cursorCommand", 145).ins("o80_cursorCommand", 148).ins("o80_cursorCommand", 151)
	    .push(1).push(2).push(3).push(3).ins("o80_cursorCommand", 157)
	    .push(40).push(2).ins("o80_setState")
	    .ins("o6_stopObjectCode");
	// The string has a leading space, a sign and a trailing letter around its digits. This script
	// never sets variable 110, so the second conversion works on whatever it holds.
	text.pushText(" -123x").ins("o72_arrayOps", 7).word(100)
	    .pushVar(100).ins("o80_stringToInt").setVar(101)
	    .pushVar(110).ins("o80_stringToInt").setVar(102)
	    .push(9).ins("o80_loadSBNG", 232).ins("o80_loadSBNG", 217)
	    .push(3).push(27).ins("o80_getSoundVar").setVar(103)
	    .ins("o6_stopObjectCode");
	return {{"lines", lines.code()}, {"cursor", cursor.code()}, {"text", text.code()}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_he80_script, he80ScriptSeeds);
