// Simon engine: the game-script opcodes of item tests and actions, variables, flags and
// chance, and the control flow that does not wait for the player.
#include "simon/simon.h"

#include "common/debug.h"

namespace Simon {

namespace {

// A 16-bit variable value widened with its sign, as the arithmetic works on it.
inline int32 signedValue(uint v) {
	// Cutting to 16 bits before widening makes the result independent of the upper half of the
	// argument: 0xFFFF and 0xFFFFFFFF both become -1.
	return (int16)(uint16)v;
}

} // End of anonymous namespace

// ---- item conditions ----

namespace {

// Hands a present item straight back and stops the game through error() for a null one, so callers
// can dereference the result at once. The opcode name serves only the message.
Item *needItem(Item *item, const char *opcode) {
	if (!item)
		error("%s: no item", opcode);
	return item;
}

} // End of anonymous namespace

// The parent field holds an item id, not a pointer, so the operand is read as an id too. Opcodes
// that need the parent item itself go through derefItem.
void SimonEngine::o_ptrAParentIs() {
	setScriptCondition(getPlayerItem()->parent == readItemOperandId());
}

void SimonEngine::o_ptrAParentIsNot() {
	setScriptCondition(getPlayerItem()->parent != readItemOperandId());
}

void SimonEngine::o_parentIs1() {
	setScriptCondition(needItem(readItemOperand(), "PARENT_IS_1")->parent == 1);
}

void SimonEngine::o_parentIsNot1() {
	setScriptCondition(needItem(readItemOperand(), "PARENT_ISNOT_1")->parent != 1);
}

void SimonEngine::o_parentIs() {
	Item *item = needItem(readItemOperand(), "PARENT_IS");
	setScriptCondition(item->parent == readItemOperandId());
}

void SimonEngine::o_isRoom() {
	setScriptCondition(isRoom(needItem(readItemOperand(), "IS_ROOM")));
}

void SimonEngine::o_isObject() {
	setScriptCondition(isObject(needItem(readItemOperand(), "IS_OBJECT")));
}

// Both sides are cut to 16 bits, so a negative state still matches its unsigned spelling: state -1
// equals an operand of 0xFFFF.
void SimonEngine::o_itemStateIs() {
	Item *item = needItem(readItemOperand(), "ITEM_UNK3_IS");
	setScriptCondition((uint16)item->state == (uint16)fetchWordOrVar());
}

// Tests one of the 32 property bits in the item's object record. An item without such a record, or
// a bit number of 32 or more, gives false; the range test comes before the shift because shifting
// a 32-bit value by 32 or more is undefined.
void SimonEngine::o_childHasFlag() {
	Item *item = needItem(readItemOperand(), "CHILD_HAS_FLAG");
	const uint bit = fetchByteOrVar();
	const ObjectChild *child = (const ObjectChild *)childRecordOfType(item, kObjectType);
	setScriptCondition(child && bit < 32 && (child->properties & (1u << bit)));
}

void SimonEngine::o_isSubjectPresent() {
	setScriptCondition(_subjectItem != nullptr);
}

void SimonEngine::o_isObjectPresent() {
	setScriptCondition(_objectItem != nullptr);
}

void SimonEngine::o_childDescriptionIs() {
	Item *item = needItem(readItemOperand(), "CHILD_FR2_IS");
	const uint string = readStringOperand();
	const ObjectChild *child = (const ObjectChild *)childRecordOfType(item, kObjectType);
	setScriptCondition(child && child->stringId == string);
}

// Neither operand goes through needItem, so null is a legal value here and two null operands
// compare as equal.
void SimonEngine::o_isItemEq() {
	Item *a = readItemOperand();
	setScriptCondition(a == readItemOperand());
}

// These are the item's own 16 class flags, separate from the property bits that o_childHasFlag
// reads from the object record. Bit numbers from 16 up give false.
void SimonEngine::o_hasFlag() {
	Item *item = needItem(readItemOperand(), "HAS_FLAG");
	const uint bit = fetchByteOrVar();
	setScriptCondition(bit < 16 && (item->classFlags & (1 << bit)));
}

// Compares parent ids only, so the player item counts as its own sibling, and two items with the
// same empty parent value also match.
void SimonEngine::o_isSiblingWithA() {
	Item *item = needItem(readItemOperand(), "IS_SIBLING_WITH_A");
	setScriptCondition(item->parent == getPlayerItem()->parent);
}

// Both words come from getWord, not from fetchWordOrVar as in most numeric operands here, and both
// are read before the test so that a mismatch in the first cannot leave the second unread.
void SimonEngine::o_itemAdjectiveNounIs() {
	Item *item = needItem(readItemOperand(), "ITEM_UNK1_UNK2_IS");
	const int a = getWord();
	const int n = getWord();
	setScriptCondition(item->adjective == a && item->noun == n);
}

// ---- variable, flag and chance conditions ----

void SimonEngine::o_isZero() {
	setScriptCondition(readVariableOperand() == 0);
}

void SimonEngine::o_isNotZero() {
	setScriptCondition(readVariableOperand() != 0);
}

void SimonEngine::o_isEq() {
	const uint32 v = readVariableOperand();
	setScriptCondition(v == (uint32)fetchWordOrVar());
}

void SimonEngine::o_isNeq() {
	const uint32 v = readVariableOperand();
	setScriptCondition(v != (uint32)fetchWordOrVar());
}

void SimonEngine::o_isLe() {
	const uint32 v = readVariableOperand();
	setScriptCondition((uint32)fetchWordOrVar() < v);
}

void SimonEngine::o_isGe() {
	const uint32 v = readVariableOperand();
	setScriptCondition((uint32)fetchWordOrVar() > v);
}

void SimonEngine::o_isEqF() {
	const uint a = readVariableOperand();
	setScriptCondition(a == readVariableOperand());
}

void SimonEngine::o_isNeqF() {
	const uint a = readVariableOperand();
	setScriptCondition(a != readVariableOperand());
}

// The test is strict and unsigned, with the operands in script order: 3 then 5 passes, 5 then 5
// fails.
void SimonEngine::o_isLeF() {
	const uint a = readVariableOperand();
	setScriptCondition(readVariableOperand() > a);
}

void SimonEngine::o_isGeF() {
	const uint a = readVariableOperand();
	setScriptCondition(readVariableOperand() < a);
}

// Percentage roll with a drifting bias that works against streaks. Each success in a row lowers
// _chanceBias by 5 and each failure in a row raises it by 5, while a result against the current
// drift resets it to 0. With a chance of 50 and bias 0, a success leaves -5, so the next 50 is
// rolled as 45; a failure there raises the bias back to 0.
void SimonEngine::o_chance() {
	uint32 p = fetchWordOrVar();
	if (p == 0) {
		setScriptCondition(false);
		return;
	}
	// Like 0 above, 100 is a certain outcome: it returns before the bias is applied, so it neither
	// uses nor changes _chanceBias.
	if (p == 100) {
		setScriptCondition(true);
		return;
	}
	p += _chanceBias;
	if (p == 0) {
		_chanceBias = 0;
		setScriptCondition(false);
		return;
	}
	// The roll lies between 0 and 99 inclusive, so p is the number of winning values: with p at
	// 45, rolls 0 to 44 succeed.
	if ((uint32)_rnd.getRandomNumber(99) < p) {
		_chanceBias = _chanceBias <= 0 ? (int16)(_chanceBias - 5) : 0;
		setScriptCondition(true);
	} else {
		_chanceBias = _chanceBias >= 0 ? (int16)(_chanceBias + 5) : 0;
		setScriptCondition(false);
	}
}

// The three flag arrays are separate banks with their own numbering, so the same operand names a
// different flag here than in the Bit2 and bit3 opcodes. Setting and testing must use the same
// bank.
void SimonEngine::o_isBitClear() {
	setScriptCondition(!getBitFlag(_gameFlags, fetchByteOrVar()));
}

void SimonEngine::o_isBitSet() {
	setScriptCondition(getBitFlag(_gameFlags, fetchByteOrVar()));
}

void SimonEngine::o_isBit2Clear() {
	setScriptCondition(!getBitFlag(_gameFlags2, fetchByteOrVar()));
}

void SimonEngine::o_isBit2Set() {
	setScriptCondition(getBitFlag(_gameFlags2, fetchByteOrVar()));
}

void SimonEngine::o_bit3Zero() {
	setScriptCondition(!getBitFlag(_gameFlags3, fetchByteOrVar()));
}

void SimonEngine::o_bit3NotZero() {
	setScriptCondition(getBitFlag(_gameFlags3, fetchByteOrVar()));
}

void SimonEngine::o_string2Is() {
	const uint index = fetchByteOrVar();
	const uint string = readStringOperand();
	if (index >= 20)
		error("STRING2_IS: name %d past the 20 names", index);
	setScriptCondition(string <= 19 && _nameStringIds[index] == string);
}

// ---- item actions ----

void SimonEngine::o_setNoParent() {
	setItemParent(needItem(readItemOperand(), "SET_NO_PARENT"), nullptr);
}

// The item is read in its own statement because C++ leaves the order of evaluating call arguments
// open, and the operands must leave the script in order. The new parent may be null, which
// detaches the item just as o_setNoParent does.
void SimonEngine::o_setParent() {
	Item *item = needItem(readItemOperand(), "SET_PARENT");
	setItemParent(item, readItemOperand());
}

void SimonEngine::o_setAParent() {
	setItemParent(getPlayerItem(), readItemOperand());
}

void SimonEngine::o_setChild2Bit() {
	Item *item = needItem(readItemOperand(), "SET_CHILD2_BIT");
	const uint bit = fetchByteOrVar();
	ObjectChild *child = (ObjectChild *)childRecordOfType(item, kObjectType);
	// Bits 16 and up carry no value, so setting them never moves a stored property.
	if (child && bit > 15 && bit < 32)
		child->properties |= 1u << bit;
}

void SimonEngine::o_clearChild2Bit() {
	Item *item = needItem(readItemOperand(), "CLEAR_CHILD2_BIT");
	const uint bit = fetchByteOrVar();
	ObjectChild *child = (ObjectChild *)childRecordOfType(item, kObjectType);
	if (child && bit > 15 && bit < 32)
		child->properties &= ~(1u << bit);
}

// Puts the first item under the parent of the second. The second item itself stays where it is,
// and both must exist.
void SimonEngine::o_makeSibling() {
	Item *item = needItem(readItemOperand(), "MAKE_SIBLING");
	Item *other = needItem(readItemOperand(), "MAKE_SIBLING");
	setItemParent(item, derefItem(other->parent));
}

// The limit is tested on the old value, so 30000 still steps to 30001 and only then does the count
// stop. o_decState works the same way at the bottom: 0 steps to -1 and stays there.
void SimonEngine::o_incState() {
	Item *item = needItem(readItemOperand(), "INC_UNK3");
	if (item->state <= 30000)
		setItemState(item, item->state + 1);
}

void SimonEngine::o_decState() {
	Item *item = needItem(readItemOperand(), "DEC_UNK3");
	if (item->state >= 0)
		setItemState(item, item->state - 1);
}

// The cast to signed comes before the clamp, so a negative operand ends as 0 instead of passing
// for a huge number and ending as 30000.
void SimonEngine::o_setState() {
	Item *item = needItem(readItemOperand(), "SET_UNK3");
	int32 value = (int32)fetchWordOrVar();
	if (value < 0)
		value = 0;
	if (value > 30000)
		value = 30000;
	setItemState(item, value);
}

namespace {

// Subcode 1 selects the subject item and 0 the object item; other codes are an error. The item may
// be null, which clears the selection and makes o_isSubjectPresent or o_isObjectPresent false.
void setMinusItem(SimonEngine *vm, uint code, Item *item, const char *message) {
	if (code == 1)
		vm->_subjectItem = item;
	else if (code == 0)
		vm->_objectItem = item;
	else
		error("%s", message);
}

} // End of anonymous namespace

void SimonEngine::o_setMinusItemToParent() {
	Item *item = needItem(readItemOperand(), "SET_M_TO_PARENT");
	setMinusItem(this, fetchByteOrVar(), derefItem(item->parent), "set minusitem to parent, invalid subcode");
}

void SimonEngine::o_setMinusItemToSibling() {
	Item *item = needItem(readItemOperand(), "SET_M_TO_SIBLING");
	setMinusItem(this, fetchByteOrVar(), derefItem(item->sibling), "set minusitem to sibling, invalid subcode");
}

void SimonEngine::o_setMinusItemToChild() {
	Item *item = needItem(readItemOperand(), "SET_M_TO_CHILD");
	setMinusItem(this, fetchByteOrVar(), derefItem(item->child), "set minusitem to child, invalid subcode");
}

void SimonEngine::o_setFlag() {
	Item *item = needItem(readItemOperand(), "SET_FLAG");
	const uint bit = fetchByteOrVar();
	if (bit < 16)
		item->classFlags |= (uint16)(1 << bit);
}

void SimonEngine::o_clearFlag() {
	Item *item = needItem(readItemOperand(), "CLEAR_FLAG");
	const uint bit = fetchByteOrVar();
	if (bit < 16)
		item->classFlags &= (uint16) ~(1 << bit);
}

// The item is read before the index is checked and may be null, which empties the entry.
void SimonEngine::o_setVgaItem() {
	const uint index = fetchByteOrVar();
	Item *item = readItemOperand();
	if (index >= 20)
		error("SET_VGA_ITEM: _vcItemArray index %d past its 20 entries", index);
	_vcItemArray[index] = item;
}

void SimonEngine::o_getItemState() {
	Item *item = needItem(readItemOperand(), "GET_ITEM_UNK3");
	writeVariableOperand((uint16)item->state);
}

// Moves the item with _suppressIconRefresh raised for the length of the call. The old value is put
// back rather than 0, so a caller that had already raised it keeps its setting.
void SimonEngine::o_setParentSpecial() {
	Item *item = needItem(readItemOperand(), "SET_PARENT_SPECIAL");
	Item *parent = readItemOperand();
	const uint8 old = _suppressIconRefresh;
	_suppressIconRefresh = 1;
	setItemParent(item, parent);
	_suppressIconRefresh = old;
}

// Unlike setMinusItem, which rejects unknown codes, this treats every selector other than 1 as the
// object item. o_setSubjectOrObjectFromSlot follows the same rule.
void SimonEngine::o_setSubjectOrObject() {
	const uint which = fetchByteOrVar();
	Item *item = readItemOperand();
	if (which == 1)
		_subjectItem = item;
	else
		_objectItem = item;
}

void SimonEngine::o_setItemSlot() {
	const uint index = fetchByteOrVar();
	Item *item = readItemOperand();
	if (index >= 20)
		error("SET_ARRAY6_TO: _itemSlots index %d past its 20 entries", index);
	_itemSlots[index] = item;
}

void SimonEngine::o_setSubjectOrObjectFromSlot() {
	const uint index = fetchByteOrVar();
	const uint which = fetchByteOrVar();
	if (index >= 20)
		error("SET_M1_M3_TO_ARRAY6: _itemSlots index %d past its 20 entries", index);
	if (which == 1)
		_subjectItem = _itemSlots[index];
	else
		_objectItem = _itemSlots[index];
}

// Property bits 0 to 15 each have a stored value, found through propertySlotIndex, which takes the
// bit as a mask and not as a number. The slot is looked up only when the bit is set. A missing
// record, an unset bit or a number past 15 yields 0, and the destination variable is written in
// each of these cases.
void SimonEngine::o_getItemProp() {
	Item *item = needItem(readItemOperand(), "GET_ITEM_PROP");
	const uint bit = fetchByteOrVar();
	const ObjectChild *child = (const ObjectChild *)childRecordOfType(item, kObjectType);
	int value = 0;
	if (child && bit < 16 && (child->properties & (1u << bit)))
		value = child->values[propertySlotIndex(child, 1u << bit)];
	writeVariableOperand((uint16)value);
}

// Changes only a property the item already has: an unset bit is left unset and the value is
// dropped. The operands are all consumed first, so the script position is right either way.
void SimonEngine::o_setItemProp() {
	Item *item = needItem(readItemOperand(), "SET_ITEM_PROP");
	const uint bit = fetchByteOrVar();
	const uint value = fetchWordOrVar();
	ObjectChild *child = (ObjectChild *)childRecordOfType(item, kObjectType);
	if (child && bit < 16 && (child->properties & (1u << bit)))
		child->values[propertySlotIndex(child, 1u << bit)] = (int16)value;
}

// ---- variables and flags ----

void SimonEngine::o_move() {
	// The source operand comes first in the script and the destination second, the reverse of
	// o_set, where the variable number leads.
	const uint value = readVariableOperand();
	writeVariableOperand(value);
}

void SimonEngine::o_zero() {
	writeVariableOperand(0);
}

void SimonEngine::o_set() {
	const uint var = fetchByteOrVar();
	writeVariable(var, (uint16)fetchWordOrVar());
}

// These two macros declare var, value and operand in the calling method and read the script in a
// fixed order: variable number first, then the second operand. They differ only in that operand, a
// word here and a variable in SIMON_VAR_VAR.
#define SIMON_VAR_WORD(vm) \
	const uint var = (vm)->fetchByteOrVar(); \
	const int32 value = signedValue((vm)->readVariable(var)); \
	const uint operand = (vm)->fetchWordOrVar()
#define SIMON_VAR_VAR(vm) \
	const uint var = (vm)->fetchByteOrVar(); \
	const int32 value = signedValue((vm)->readVariable(var)); \
	const uint operand = (vm)->readVariableOperand()

void SimonEngine::o_add() {
	SIMON_VAR_WORD(this);
	// The sum is formed in 32 bits and cut to 16 on storing, so it wraps: 32767 plus 1 is stored
	// as 0x8000, which reads back through signedValue as -32768.
	writeVariable(var, (uint16)(value + (int32)operand));
}

void SimonEngine::o_sub() {
	SIMON_VAR_WORD(this);
	writeVariable(var, (uint16)(value - (int32)operand));
}

void SimonEngine::o_addF() {
	SIMON_VAR_VAR(this);
	writeVariable(var, (uint16)(value + signedValue(operand)));
}

void SimonEngine::o_subF() {
	SIMON_VAR_VAR(this);
	writeVariable(var, (uint16)(value - signedValue(operand)));
}

void SimonEngine::o_mul() {
	SIMON_VAR_WORD(this);
	writeVariable(var, (uint16)(value * (int32)operand));
}

// Divides unsigned after the variable was widened with its sign, and then keeps the low 16 bits. A
// value of 100 by 7 gives 14; -6 by 2 becomes 0xFFFFFFFA / 2 = 0x7FFFFFFD, stored as 0xFFFD, or
// -3.
void SimonEngine::o_div() {
	SIMON_VAR_WORD(this);
	if (operand == 0)
		error("Division by zero in div");
	writeVariable(var, (uint16)((uint32)value / (uint32)operand));
}

void SimonEngine::o_mulF() {
	SIMON_VAR_VAR(this);
	writeVariable(var, (uint16)(value * signedValue(operand)));
}

void SimonEngine::o_divF() {
	SIMON_VAR_VAR(this);
	// The test looks at the same 16 bits that the division uses, so a divisor whose low half is
	// zero cannot slip through.
	if ((uint16)operand == 0)
		error("Division by zero in div f");
	writeVariable(var, (uint16)((uint32)value / (uint16)operand));
}

void SimonEngine::o_mod() {
	SIMON_VAR_WORD(this);
	if (operand == 0)
		error("Division by zero in mod");
	writeVariable(var, (uint16)((uint32)value % (uint32)operand));
}

void SimonEngine::o_modF() {
	SIMON_VAR_VAR(this);
	if ((uint16)operand == 0)
		error("Division by zero in mod f");
	writeVariable(var, (uint16)((uint32)value % (uint16)operand));
}

#undef SIMON_VAR_WORD
#undef SIMON_VAR_VAR

// Gives a number from 0 to range - 1, so a range of 10 yields 0 to 9. On the Amiga the result is
// the constant 4 whatever the range, but both operands are still consumed first.
void SimonEngine::o_random() {
	const uint var = fetchByteOrVar();
	const uint range = fetchWordOrVar();
	if (getPlatform() == Common::kPlatformAmiga) {
		writeVariable(var, 4);
		return;
	}
	// A range of 0 has no number in it: 0.
	writeVariable(var, (uint16)(range ? _rnd.getRandomNumber(range - 1) : 0));
}

void SimonEngine::o_setBit() {
	setBitFlag(_gameFlags, fetchByteOrVar(), true);
}

void SimonEngine::o_clearBit() {
	setBitFlag(_gameFlags, fetchByteOrVar(), false);
}

void SimonEngine::o_setBit2() {
	setBitFlag(_gameFlags2, fetchByteOrVar(), true);
}

void SimonEngine::o_clearBit2() {
	setBitFlag(_gameFlags2, fetchByteOrVar(), false);
}

void SimonEngine::o_bit3Set() {
	setBitFlag(_gameFlags3, fetchByteOrVar(), true);
}

void SimonEngine::o_bit3Clear() {
	setBitFlag(_gameFlags3, fetchByteOrVar(), false);
}

// ---- control flow ----

void SimonEngine::o_startSub() {
	Subroutine *sub = getSubroutineByID(fetchWordOrVar());
	if (sub)
		startSubroutine(sub);
}

// The timeout is read in a separate statement to keep the two operands in script order.
void SimonEngine::o_addTimeout() {
	const uint timeout = fetchWordOrVar();
	addTimeEvent(timeout, fetchWordOrVar());
}

// Consumes its operand and drops it. Without the read, the interpreter would take the operand's
// bytes for the next opcode.
void SimonEngine::o_readByteOperand() {
	fetchByteOrVar();
}

// Does nothing in Simon 1. In the other games it handles keys until _skipSpeech is set; after that
// it cuts the speech, but only if game flag 9 allows it.
void SimonEngine::o_retm10() {
	if (getGameType() == GType_SIMON1)
		return;
	if (!_skipSpeech)
		handleKeyCommand();
	else if (getGameFlag(9))
		skipSpeech();
}

void SimonEngine::o_readWordOperand() {
	fetchWordOrVar();
}

void SimonEngine::o_readWordOperandToo() {
	fetchWordOrVar();
}

void SimonEngine::o_setAdjNoun() {
	const uint which = fetchByteOrVar();
	const int16 adjective = (int16)getWord();
	const int16 noun = (int16)getWord();
	if (which == 1) {
		_sentenceAdj1 = adjective;
		_sentenceNoun1 = noun;
	} else {
		_sentenceAdj2 = adjective;
		_sentenceNoun2 = noun;
	}
}

// The clearing must come first, or the new event would be wiped along with the old ones.
void SimonEngine::o_delTimeEventsAndAddOne() {
	clearTimeEvents();
	addTimeEvent(3, 160);
}

// Runs the subroutine named in the item's room record. An item without a room record, or with an
// id that has no subroutine, is skipped without an error, but a null item stops the game.
void SimonEngine::o_startItemSub() {
	Item *item = needItem(readItemOperand(), "START_ITEM_SUB");
	const RoomChild *room = (const RoomChild *)childRecordOfType(item, kRoomType);
	if (!room)
		return;
	Subroutine *sub = getSubroutineByID(room->subroutineId);
	if (sub)
		startSubroutine(sub);
}

} // End of namespace Simon
