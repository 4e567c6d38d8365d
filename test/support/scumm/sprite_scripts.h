// SCUMM test data: scripts of the HE 9.0 and HE 10.0 opcode tables that drive sprites and
// sprite groups, with the sub-operation bytes of both numberings.
#ifndef TEST_SUPPORT_SCUMM_SPRITE_SCRIPTS_H
#define TEST_SUPPORT_SCUMM_SPRITE_SCRIPTS_H

#include "support/scumm/assembler.h"
#include "support/scumm/he90_script.h"

#include <string>
#include <vector>

namespace ScummTestData {

// A sub-operation's byte in each table; kNoSubOp where a table lacks it.
struct HESubOp {
	unsigned he90, he100;
};
const unsigned kNoSubOp = 0x100;

// The sprite reads.
namespace SpriteGet {
const HESubOp kX{30, 85}, kY{31, 86}, kWidth{32, 84}, kHeight{33, 39}, kDx{34, 75}, kDy{35, 76};
const HESubOp kStateCount{36, 26}, kGroup{37, 38}, kDisplayX{38, 30}, kDisplayY{39, 31};
const HESubOp kFlag{42, 60}, kPriority{43, 59}, kFind{45, 33}, kState{52, 73};
const HESubOp kExtraImage{62, 7}, kImage{63, 40}, kNoErase{68, 32}, kAutoAnim{82, 3};
const HESubOp kPalette{86, 57}, kScale{92, 65}, kAnimSpeed{97, 4}, kShadow{98, 70};
const HESubOp kSmartUpdate{124, 82}, kClass{125, 16}, kGeneralProperty{139, 54};
const HESubOp kSpotImage{140, 48}, kUserValue{198, 83};
} // namespace SpriteGet

// The sprite writes.
namespace SpriteSet {
const HESubOp kRange{57, 0}, kDx{34, 75}, kDy{35, 76}, kGroup{37, 38}, kFlag{42, 60};
const HESubOp kPriority{43, 59}, kMove{44, 49}, kState{52, 73}, kAngle{53, 2};
const HESubOp kExtraImage{62, 7}, kImage{63, 40}, kPosition{65, 6}, kEraseType{68, 32};
const HESubOp kDist{77, 74}, kAutoAnim{82, 3}, kPalette{86, 57}, kScale{92, 65};
const HESubOp kAnimSpeed{97, 4}, kShadow{98, 70}, kUpdateType{124, 82}, kClasses{125, 16};
const HESubOp kGeneralProperty{139, 54}, kSpotImage{140, 48}, kResetTables{158, 61};
const HESubOp kUserValue{198, 83}, kResetSprite{217, 53};
const HESubOp kString{kNoSubOp, 52}, kField390{kNoSubOp, 88}, kClearField390{kNoSubOp, 89};
} // namespace SpriteSet

// The group reads.
namespace GroupGet {
const HESubOp kSpriteArray{8, 5}, kX{30, 85}, kY{31, 86}, kScale{42, 60}, kPriority{43, 59};
const HESubOp kDstResNum{63, 40}, kTwoValues{139, 54};
} // namespace GroupGet

// The group writes.
namespace GroupSet {
const HESubOp kSelect{57, 0}, kMembers{37, 38}, kScale{42, 60}, kPriority{43, 59}, kMove{44, 49};
const HESubOp kDstResNum{63, 40}, kPosition{65, 6}, kBounds{67, 18}, kClearBounds{93, 89};
const HESubOp kReset{217, 53}, kString{kNoSubOp, 52}, kTwoValues{kNoSubOp, 54};
} // namespace GroupSet

// The byte of a handler in the table: the stack, flow and variable handlers by their own names
// ("o6_pushByte", "o72_getScriptString"), the four sprite handlers by their names without
// prefix ("getSpriteInfo"). Unknown names are assertion failures.
unsigned heSpriteScriptOpcode(HETable table, const std::string &handler);

// Values go on the stack before the opcode that takes them, as in every stack-machine script.
class HESpriteScript : public ScriptAssembler {
public:
	explicit HESpriteScript(HETable table) : _table(table) {}

	HESpriteScript &ins(const std::string &handler);
	// The handler with the sub-operation byte of this table.
	HESpriteScript &ins(const std::string &handler, HESubOp sub);
	// The handler with a raw sub-operation byte (for bytes no table defines).
	HESpriteScript &insRaw(const std::string &handler, unsigned sub);
	// o6_pushByte for 0..255, o6_pushWord for the rest of the 16-bit range, else o72_pushDWord.
	HESpriteScript &push(int value);
	HESpriteScript &pushVar(unsigned var);
	// A counted list: the items, then their count.
	HESpriteScript &pushList(const std::vector<int> &items);
	// A string on the string stack and the -1 that names it.
	HESpriteScript &pushString(const std::string &s);
	// o6_writeWordVar: the top of the stack into the variable.
	HESpriteScript &setVar(unsigned var);
	// A jump opcode (o6_jump, o6_if, o6_ifNot) to the label.
	HESpriteScript &jump(const std::string &handler, const std::string &label);
	HESpriteScript &label(const std::string &name) {
		ScriptAssembler::label(name);
		return *this;
	}

private:
	HETable _table;
};

} // End of namespace ScummTestData

#endif
