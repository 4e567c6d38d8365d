// Humongous 9.0 and 10.0: the sprite and sprite-group opcodes. Both generations drive the
// same sprite-manager operations; HE 10.0 renumbered the sub-operations, so each opcode maps
// its byte to an operation through one table that holds both numberings.
#include "common/debug.h"
#include "common/util.h"
#include "scumm/scumm_he.h"
#include "scumm/sprite_he.h"

namespace Scumm {

namespace script_v90he_sprite {

// Table rows store these member pointers, and the handlers call them as (sp.*row.fn)(id) or
// (sp.*row.fn)(id, value). A manager method fits a row directly if it takes exactly these
// arguments; one with more operands or results needs an operation of its own.
typedef int (Sprite::*Getter)(int id);
typedef void (Sprite::*Setter)(int id, int value);

// A sub-operation's byte in the HE 9.0 and the HE 10.0 set (-1 where a set lacks it), and,
// for the plain ones, the sprite-manager operation: a read of the sprite or group, or a write
// of the one value the script pushes.
template <class Op, class Fn>
struct SubOp {
	// Signed and wider than a byte so that -1 can mark a gap: a sub-operation read from one script
	// byte cannot equal it.
	int16 he90, he100;
	Op op;
	// Null where the handler's switch does the work itself. Rows that end in a plain or default
	// branch are called through this pointer without a check, so they must fill it in.
	Fn fn;
};

// Scans the column of the chosen generation and returns the first match, so a number may stand
// once per column. The same byte can mean different things: among the sprite reads, 30 is the x
// position in HE 9.0 but the display x in HE 10.0. A null result is what the opcodes turn into an
// error.
template <class Op, class Fn, size_t N>
const SubOp<Op, Fn> *findSubOp(const SubOp<Op, Fn> (&table)[N], bool he100, int sub) {
	for (const SubOp<Op, Fn> &row : table)
		if ((he100 ? row.he100 : row.he90) == sub)
			return &row;
	return nullptr;
}

// The kinds other than kPlain need extra operands, pick one half of a pair, or differ in what they
// answer for sprite 0. kNoErase and kAnimSpeed are of the last sort: they still read through the
// row's pointer.
enum class SpriteGet {
	kPlain, kX, kY, kWidth, kHeight, kDx, kDy, kFlag, kFind, kNoErase, kAnimSpeed, kClass,
	kGeneralProperty, kUserValue
};

const SubOp<SpriteGet, Getter> kSpriteGets[] = {
	{30, 85, SpriteGet::kX, nullptr},
	{31, 86, SpriteGet::kY, nullptr},
	{32, 84, SpriteGet::kWidth, nullptr},
	{33, 39, SpriteGet::kHeight, nullptr},
	{34, 75, SpriteGet::kDx, nullptr},
	{35, 76, SpriteGet::kDy, nullptr},
	{36, 26, SpriteGet::kPlain, &Sprite::getSpriteImageStateCount},
	{37, 38, SpriteGet::kPlain, &Sprite::getSpriteGroup},
	{38, 30, SpriteGet::kPlain, &Sprite::getSpriteDisplayX},
	{39, 31, SpriteGet::kPlain, &Sprite::getSpriteDisplayY},
	{42, 60, SpriteGet::kFlag, nullptr},
	{43, 59, SpriteGet::kPlain, &Sprite::getSpritePriority},
	{45, 33, SpriteGet::kFind, nullptr},
	{52, 73, SpriteGet::kPlain, &Sprite::getSpriteImageState},
	{62, 7, SpriteGet::kPlain, &Sprite::getSpriteExtraImage},
	{63, 40, SpriteGet::kPlain, &Sprite::getSpriteImage},
	{68, 32, SpriteGet::kNoErase, &Sprite::getSpriteFlagNoErase},
	{82, 3, SpriteGet::kPlain, &Sprite::getSpriteFlagAutoAnim},
	{86, 57, SpriteGet::kPlain, &Sprite::getSpritePalette},
	{92, 65, SpriteGet::kPlain, &Sprite::getSpriteScale},
	{97, 4, SpriteGet::kAnimSpeed, &Sprite::getSpriteAnimSpeed},
	{98, 70, SpriteGet::kPlain, &Sprite::getSpriteShadow},
	{124, 82, SpriteGet::kPlain, &Sprite::getSpriteFlagSmartUpdate},
	{125, 16, SpriteGet::kClass, nullptr},
	{139, 54, SpriteGet::kGeneralProperty, nullptr},
	{140, 48, SpriteGet::kPlain, &Sprite::getSpriteSpotImage},
	{198, 83, SpriteGet::kUserValue, nullptr},
};

// An operation gets its own kind when it takes something other than one value, changes half of a
// pair, or does not work on the current range, as kRange and kResetTables do.
enum class SpriteSet {
	kPlain, kRange, kDx, kDy, kFlag, kMove, kPosition, kDist, kClasses, kGeneralProperty,
	kResetTables, kUserValue, kResetSprite, kDropString, kClearField390
};

const SubOp<SpriteSet, Setter> kSpriteSets[] = {
	{57, 0, SpriteSet::kRange, nullptr},
	{34, 75, SpriteSet::kDx, nullptr},
	{35, 76, SpriteSet::kDy, nullptr},
	{37, 38, SpriteSet::kPlain, &Sprite::setSpriteGroup},
	{42, 60, SpriteSet::kFlag, nullptr},
	{43, 59, SpriteSet::kPlain, &Sprite::setSpritePriority},
	{44, 49, SpriteSet::kMove, nullptr},
	{52, 73, SpriteSet::kPlain, &Sprite::setSpriteImageState},
	{53, 2, SpriteSet::kPlain, &Sprite::setSpriteAngle},
	{62, 7, SpriteSet::kPlain, &Sprite::setSpriteExtraImage},
	{63, 40, SpriteSet::kPlain, &Sprite::setSpriteImage},
	{65, 6, SpriteSet::kPosition, nullptr},
	{68, 32, SpriteSet::kPlain, &Sprite::setSpriteFlagEraseType},
	{77, 74, SpriteSet::kDist, nullptr},
	{82, 3, SpriteSet::kPlain, &Sprite::setSpriteFlagAutoAnim},
	{86, 57, SpriteSet::kPlain, &Sprite::setSpritePalette},
	{92, 65, SpriteSet::kPlain, &Sprite::setSpriteScale},
	{97, 4, SpriteSet::kPlain, &Sprite::setSpriteAnimSpeed},
	{98, 70, SpriteSet::kPlain, &Sprite::setSpriteShadow},
	{124, 82, SpriteSet::kPlain, &Sprite::setSpriteFlagUpdateType},
	{125, 16, SpriteSet::kClasses, nullptr},
	{139, 54, SpriteSet::kGeneralProperty, nullptr},
	{140, 48, SpriteSet::kPlain, &Sprite::setSpriteSpotImage},
	{158, 61, SpriteSet::kResetTables, nullptr},
	{198, 83, SpriteSet::kUserValue, nullptr},
	{217, 53, SpriteSet::kResetSprite, nullptr},
	{-1, 52, SpriteSet::kDropString, nullptr},
	{-1, 88, SpriteSet::kPlain, &Sprite::setSpriteField390},
	{-1, 89, SpriteSet::kClearField390, nullptr},
};

// kX and kY share one position read, kScale takes a selector above the group number, and kDropTwo
// takes two operands and answers 0 without asking the manager.
enum class GroupGet { kPlain, kSpriteArray, kX, kY, kScale, kDropTwo };

const SubOp<GroupGet, Getter> kGroupGets[] = {
	{8, 5, GroupGet::kPlain, &Sprite::getGroupSpriteArray},
	{30, 85, GroupGet::kX, nullptr},
	{31, 86, GroupGet::kY, nullptr},
	{42, 60, GroupGet::kScale, nullptr},
	{43, 59, GroupGet::kPlain, &Sprite::getGroupPriority},
	{63, 40, GroupGet::kPlain, &Sprite::getGroupDstResNum},
	{139, 54, GroupGet::kDropTwo, nullptr},
};

enum class GroupSet {
	kPlain, kSelect, kMembers, kScale, kMove, kPosition, kBounds, kClearBounds, kReset,
	kDropString, kDropTwo
};

// Numbers are unique within a table, not across tables: HE 10.0 byte 89 clears the bounds here,
// but clears field 390 in the sprite table. The rows with -1 can be reached from HE 10.0 scripts
// alone.
const SubOp<GroupSet, Setter> kGroupSets[] = {
	{57, 0, GroupSet::kSelect, nullptr},
	{37, 38, GroupSet::kMembers, nullptr},
	{42, 60, GroupSet::kScale, nullptr},
	{43, 59, GroupSet::kPlain, &Sprite::setGroupPriority},
	{44, 49, GroupSet::kMove, nullptr},
	{63, 40, GroupSet::kPlain, &Sprite::setGroupDstResNum},
	{65, 6, GroupSet::kPosition, nullptr},
	{67, 18, GroupSet::kBounds, nullptr},
	{93, 89, GroupSet::kClearBounds, nullptr},
	{217, 53, GroupSet::kReset, nullptr},
	{-1, 52, GroupSet::kDropString, nullptr},
	{-1, 54, GroupSet::kDropTwo, nullptr},
};

// What the find-sprite read pops besides x, y and group: HE 9.0 and 9.5 nothing, HE 9.8 the
// type, HE 9.9 and 10.0 the type and a counted class list.
enum class FindOperands { kPlain, kType, kTypeAndClasses };

// Tests from the newest version down, so 99 and above take the class list too, 98 takes the type,
// and anything lower takes neither. A wrong answer here would leave operands on the stack or pop
// values that belong to other code.
FindOperands findOperandsOf(int heversion) {
	if (heversion >= 99)
		return FindOperands::kTypeAndClasses;
	return heversion >= 98 ? FindOperands::kType : FindOperands::kPlain;
}

// A string the script hands over and the opcode drops. The buffer holds any string the string
// stack can, so a long one is popped whole rather than overflowing.
void dropString(ScummEngine_v90he &vm) {
	byte text[sizeof(vm._stringStack)];
	vm.copyScriptString(text, sizeof(text));
}

// Works in two steps, because extra operands lie above the sprite number: first pop those, then
// pop the sprite and read it. Every path through to the end pushes one answer. The row must come
// from kSpriteGets, as the default branch calls its pointer.
void getSpriteInfo(ScummEngine_v90he &vm, const SubOp<SpriteGet, Getter> &row, FindOperands find) {
	Sprite &sp = *vm._sprite;
	int classes[16];
	int num = 0, extra = 0;
	switch (row.op) {
	case SpriteGet::kFind: {
		int type = 0;
		// Operands come off in the reverse of the order they were pushed, so the optional ones,
		// class list and then type, have to go before group, y and x. Where the version lacks
		// them, type and num keep their 0.
		if (find == FindOperands::kTypeAndClasses)
			num = vm.getStackList(classes, ARRAYSIZE(classes));
		if (find != FindOperands::kPlain)
			type = vm.pop();
		const int group = vm.pop();
		const int y = vm.pop();
		const int x = vm.pop();
		vm.push(sp.findSprite(x, y, group, type, num, classes));
		// Returns here because a search names no sprite; going on would pop one value too many.
		return;
	}
	case SpriteGet::kClass:
		// The list lies above the sprite number, so it is taken now and kept in classes and num
		// until the read below.
		num = vm.getStackList(classes, ARRAYSIZE(classes));
		break;
	case SpriteGet::kFlag:
	case SpriteGet::kGeneralProperty:
	case SpriteGet::kUserValue:
		// For a flag this is the selector, for a general property the number of the property.
		extra = vm.pop();
		break;
	default:
		break;
	}

	const int s = vm.pop();
	// Sprite 0 is answered here without calling the manager. The operands are already gone by now,
	// so the stack stays balanced. The no-erase and animation speed reads answer 1, the others 0.
	if (!s) {
		vm.push(row.op == SpriteGet::kNoErase || row.op == SpriteGet::kAnimSpeed ? 1 : 0);
		return;
	}
	// The manager returns positions, sizes and distances in pairs; both halves are fetched and the
	// operation picks one.
	int32 a = 0, b = 0;
	int value = 0;
	switch (row.op) {
	case SpriteGet::kX:
	case SpriteGet::kY:
		sp.getSpritePosition(s, a, b);
		value = row.op == SpriteGet::kX ? a : b;
		break;
	case SpriteGet::kWidth:
	case SpriteGet::kHeight:
		sp.getSpriteImageDim(s, a, b);
		value = row.op == SpriteGet::kWidth ? a : b;
		break;
	case SpriteGet::kDx:
	case SpriteGet::kDy:
		sp.getSpriteDist(s, a, b);
		value = row.op == SpriteGet::kDx ? a : b;
		break;
	case SpriteGet::kFlag: {
		// The position in this array is the selector the script passes: 0 reads x flip, 1 y flip,
		// 2 active, 3 draw background, 4 remap palette. Reordering it would change what scripts
		// read.
		static const Getter kFlags[] = {&Sprite::getSpriteFlagXFlipped, &Sprite::getSpriteFlagYFlipped,
		                                &Sprite::getSpriteFlagActive, &Sprite::getSpriteFlagDrawBackground,
		                                &Sprite::getSpriteFlagRemapPalette};
		// A selector outside 0 to 4 is not an error here: value keeps its 0 and that is pushed.
		if (extra >= 0 && extra < (int)ARRAYSIZE(kFlags))
			value = (sp.*kFlags[extra])(s);
		break;
	}
	case SpriteGet::kClass: value = sp.getSpriteClass(s, num, classes); break;
	case SpriteGet::kGeneralProperty: value = sp.getSpriteGeneralProperty(s, extra); break;
	case SpriteGet::kUserValue: value = sp.getSpriteUserValue(s); break; // the extra value is not used
	// Reached by kPlain, kNoErase and kAnimSpeed, whose rows carry a getter.
	default: value = (sp.*row.fn)(s); break;
	}
	vm.push(value);
}

// Calls f on every sprite of the current range; a first of 0 stands for sprite 1.
template <class F>
void forSpriteRange(ScummEngine_v90he &vm, F f) {
	// A range of 0 to 3 visits 1, 2 and 3. A range of 0 to 0 visits nothing, since the loop starts
	// at 1 and the last is 0, so an unset range makes the setters do nothing.
	const int last = vm._curMaxSpriteId;
	for (int i = vm._curSpriteId ? vm._curSpriteId : 1; i <= last; i++)
		f(i);
}

// Writes to the sprites of the range that an earlier kRange left in the engine, so a script
// selects first and then sends its changes. Operands are popped once, outside the loop, which
// keeps the stack balanced even when the range is empty. rangeOfTwo tells whether kRange itself
// takes one number or two.
void setSpriteInfo(ScummEngine_v90he &vm, const SubOp<SpriteSet, Setter> &row, bool rangeOfTwo) {
	Sprite &sp = *vm._sprite;
	switch (row.op) {
	case SpriteSet::kPlain: {
		const int value = vm.pop();
		forSpriteRange(vm, [&](int i) { (sp.*row.fn)(i, value); });
		break;
	}
	case SpriteSet::kRange:
		if (rangeOfTwo) {
			// The ends may come in either order: pushing 7 and then 3 gives first 7 and last 3,
			// which are swapped into the range 3 to 7. Without the swap the loops would visit
			// nothing.
			int last = vm.pop();
			int first = vm.pop();
			if (last < first)
				SWAP(first, last);
			vm._curSpriteId = first;
			vm._curMaxSpriteId = last;
		} else {
			// One number serves as both ends, so later changes touch that one sprite; 0 selects
			// none.
			vm._curSpriteId = vm._curMaxSpriteId = vm.pop();
		}
		break;
	case SpriteSet::kDx:
	case SpriteSet::kDy: {
		const int value = vm.pop();
		forSpriteRange(vm, [&](int i) {
			int32 dx, dy;
			// The manager sets both distances together, so the current pair is read first and the
			// untouched half is written back. Each sprite thus keeps its own other component.
			sp.getSpriteDist(i, dx, dy);
			if (row.op == SpriteSet::kDx)
				sp.setSpriteDist(i, value, dy);
			else
				sp.setSpriteDist(i, dx, value);
		});
		break;
	}
	case SpriteSet::kFlag: {
		static const Setter kFlags[] = {&Sprite::setSpriteFlagXFlipped, &Sprite::setSpriteFlagYFlipped,
		                                &Sprite::setSpriteFlagActive, &Sprite::setSpriteFlagDrawBackground,
		                                &Sprite::setSpriteFlagRemapPalette};
		// The selector lies on top of the value. It indexes kFlags in the same order as the flag
		// read uses, and one outside 0 to 4 is ignored once both operands are popped.
		const int which = vm.pop();
		const int value = vm.pop();
		if (which >= 0 && which < (int)ARRAYSIZE(kFlags))
			forSpriteRange(vm, [&](int i) { (sp.*kFlags[which])(i, value); });
		break;
	}
	case SpriteSet::kMove:
	case SpriteSet::kPosition:
	case SpriteSet::kDist: {
		// The second coordinate comes off first. All three operations share this operand order and
		// differ in the manager call alone.
		const int b = vm.pop();
		const int a = vm.pop();
		forSpriteRange(vm, [&](int i) {
			if (row.op == SpriteSet::kMove)
				sp.moveSprite(i, a, b);
			else if (row.op == SpriteSet::kPosition)
				sp.setSpritePosition(i, a, b);
			else
				sp.setSpriteDist(i, a, b);
		});
		break;
	}
	case SpriteSet::kClasses: {
		int classes[16];
		const int num = vm.getStackList(classes, ARRAYSIZE(classes));
		// This branch does not use forSpriteRange, and a first of 0 means something else here: a
		// range of 0 to 3 is skipped entirely instead of starting at sprite 1. The list has been
		// popped by then.
		const int first = vm._curSpriteId, last = vm._curMaxSpriteId;
		if (!first || !last || !num)
			break;
		// The last listed condition is applied first, so an earlier 0 clears what it set.
		for (int c = num - 1; c >= 0; c--) {
			const int e = classes[c];
			for (int i = first; i <= last; i++) {
				// An entry of 0 clears the sprite's classes. Otherwise the low seven bits are the
				// class and bit 7 goes along as the state: 0x85 passes class 5 with 0x80, 0x05
				// passes class 5 with 0.
				if (e == 0)
					sp.clearSpriteClasses(i);
				else
					sp.setSpriteClass(i, e & 0x7F, e & 0x80);
			}
		}
		break;
	}
	case SpriteSet::kGeneralProperty:
	case SpriteSet::kUserValue: {
		// The value lies above the number that says which property or user value it is for.
		const int value = vm.pop();
		const int first = vm.pop();
		forSpriteRange(vm, [&](int i) {
			if (row.op == SpriteSet::kGeneralProperty)
				sp.setSpriteGeneralProperty(i, first, value);
			else
				sp.setSpriteUserValue(i, first, value);
		});
		break;
	}
	case SpriteSet::kResetTables:
		// Takes no operand and ignores the current range.
		sp.resetTables(true);
		break;
	case SpriteSet::kResetSprite:
		forSpriteRange(vm, [&](int i) { sp.resetSprite(i); });
		break;
	case SpriteSet::kDropString:
		dropString(vm);
		break;
	case SpriteSet::kClearField390:
		// Uses the same setter as the plain field 390 row, but with a fixed 0, so nothing is
		// popped.
		forSpriteRange(vm, [&](int i) { sp.setSpriteField390(i, 0); });
		break;
	}
}

void getSpriteGroupInfo(ScummEngine_v90he &vm, const SubOp<GroupGet, Getter> &row) {
	Sprite &sp = *vm._sprite;
	int which = 0;
	// For these two operations a further operand lies above the group number and must go first;
	// for kDropTwo it is then unused.
	if (row.op == GroupGet::kScale || row.op == GroupGet::kDropTwo)
		which = vm.pop();
	const int g = vm.pop();
	// Group 0 and the dropped operation both answer 0, after their operands are off the stack.
	if (!g || row.op == GroupGet::kDropTwo) {
		vm.push(0);
		return;
	}
	int32 x = 0, y = 0;
	int value = 0;
	switch (row.op) {
	case GroupGet::kX:
	case GroupGet::kY:
		sp.getGroupPosition(g, x, y);
		value = row.op == GroupGet::kX ? x : y;
		break;
	case GroupGet::kScale: {
		// Selectors run 0 x multiplier, 1 x divisor, 2 y multiplier, 3 y divisor. An unknown one
		// pushes 0, whereas the matching write stops with an error if a group is selected.
		static const Getter kRatios[] = {&Sprite::getGroupXMul, &Sprite::getGroupXDiv, &Sprite::getGroupYMul,
		                                 &Sprite::getGroupYDiv};
		if (which >= 0 && which < (int)ARRAYSIZE(kRatios))
			value = (sp.*kRatios[which])(g);
		break;
	}
	default: value = (sp.*row.fn)(g); break;
	}
	vm.push(value);
}

// name, memberSub and scaleSub make the handler's own messages for an unknown member operation
// or scale selector: the sub-operation numbers it shows for the two.
void setSpriteGroupInfo(ScummEngine_v90he &vm, const SubOp<GroupSet, Setter> &row, const char *name,
                        int memberSub, int scaleSub) {
	Sprite &sp = *vm._sprite;
	// The group comes from an earlier kSelect, so that must run first. With group 0 the operands
	// are still popped, but no group is changed.
	const int g = vm._curSpriteGroupId;
	switch (row.op) {
	case GroupSet::kPlain: {
		const int value = vm.pop();
		if (g)
			(sp.*row.fn)(g, value);
		break;
	}
	case GroupSet::kSelect:
		vm._curSpriteGroupId = vm.pop();
		break;
	case GroupSet::kMembers: {
		// Indexed directly by the selector: 6 reaches the animation speed setter, for example. The
		// null slots must not be called: 0 is refused by the range check, and 1 and 5 are handled
		// in branches of their own.
		static const Setter kMembers[] = {nullptr, nullptr, &Sprite::setGroupMembersPriority,
		                                  &Sprite::setGroupMembersGroup, &Sprite::setGroupMembersUpdateType,
		                                  nullptr, &Sprite::setGroupMembersAnimSpeed,
		                                  &Sprite::setGroupMembersAutoAnimFlag, &Sprite::setGroupMembersShadow};
		const int m = vm.pop();
		// Checked before anything more is popped, since the number of operands depends on m. It
		// applies even when no group is selected.
		if (m < 1 || m >= (int)ARRAYSIZE(kMembers))
			error("%s subOp %d: Unknown case %d", name, memberSub, m);
		if (m == 1) {
			const int dy = vm.pop();
			const int dx = vm.pop();
			if (g)
				sp.moveGroupMembers(g, dx, dy);
		} else if (m == 5) {
			// This selector has no operand, so there is nothing to pop when the group is 0.
			if (g)
				sp.setGroupMembersResetSprite(g);
		} else {
			const int value = vm.pop();
			if (g)
				(sp.*kMembers[m])(g, value);
		}
		break;
	}
	case GroupSet::kScale: {
		static const Setter kRatios[] = {&Sprite::setGroupXMul, &Sprite::setGroupScale_x_ratio_div,
		                                 &Sprite::setGroupYMul, &Sprite::setGroupScale_y_ratio_div};
		const int which = vm.pop();
		const int value = vm.pop();
		// Leaves before the selector is checked, so a wrong selector is reported only while a
		// group is selected. Both operands are already popped.
		if (!g)
			break;
		if (which < 0 || which >= (int)ARRAYSIZE(kRatios))
			error("%s subOp %d: Unknown case %d", name, scaleSub, which);
		(sp.*kRatios[which])(g, value);
		break;
	}
	case GroupSet::kMove:
	case GroupSet::kPosition: {
		const int y = vm.pop();
		const int x = vm.pop();
		if (g && row.op == GroupSet::kMove)
			sp.moveGroup(g, x, y);
		else if (g)
			sp.setGroupPosition(g, x, y);
		break;
	}
	case GroupSet::kBounds: {
		// Popped in reverse: the script pushes left, top, right, bottom.
		const int bottom = vm.pop();
		const int right = vm.pop();
		const int top = vm.pop();
		const int left = vm.pop();
		if (g)
			sp.setGroupBounds(g, left, top, right, bottom);
		break;
	}
	case GroupSet::kClearBounds:
		if (g)
			sp.clearGroupBounds(g);
		break;
	case GroupSet::kReset:
		if (g)
			sp.resetGroup(g);
		break;
	case GroupSet::kDropString:
		dropString(vm);
		break;
	case GroupSet::kDropTwo:
		// Both operands are unused, but must leave the stack so that the next operation finds its
		// own.
		vm.pop();
		vm.pop();
		break;
	}
}

} // namespace script_v90he_sprite

using namespace script_v90he_sprite;

void ScummEngine_v90he::o90_getSpriteInfo() {
	const int sub = fetchScriptByte();
	// The messages show the byte less 30, so byte 45 appears as 15; the lookup uses the byte as
	// read.
	debug(1, "o90_getSpriteInfo (%d)", sub - 30);
	const auto *row = findSubOp(kSpriteGets, false, sub);
	if (!row)
		error("o90_getSpriteInfo: Unknown case %d", sub - 30);
	getSpriteInfo(*this, *row, findOperandsOf(_heversion));
}

void ScummEngine_v90he::o90_setSpriteInfo() {
	const int sub = fetchScriptByte();
	debug(1, "o90_setSpriteInfo (%d)", sub - 34);
	const auto *row = findSubOp(kSpriteSets, false, sub);
	if (!row)
		error("o90_setSpriteInfo: Unknown case %d", sub - 34);
	// HE versions above 98 select a range by two numbers, as do games that carry the GF_HE_98_PLUS
	// feature; the rest pass one sprite number.
	setSpriteInfo(*this, *row, _heversion > 98 || (_gameFeatures & GF_HE_98_PLUS));
}

void ScummEngine_v90he::o90_getSpriteGroupInfo() {
	const int sub = fetchScriptByte();
	debug(1, "o90_getSpriteGroupInfo (%d)", sub);
	const auto *row = findSubOp(kGroupGets, false, sub);
	if (!row)
		error("o90_getSpriteGroupInfo: Unknown case %d", sub);
	getSpriteGroupInfo(*this, *row);
}

void ScummEngine_v90he::o90_setSpriteGroupInfo() {
	const int sub = fetchScriptByte();
	debug(1, "o90_setSpriteGroupInfo (%d)", sub - 37);
	const auto *row = findSubOp(kGroupSets, false, sub);
	if (!row)
		error("o90_setSpriteGroupInfo: Unknown case %d", sub - 37);
	// These are the HE 9.0 bytes of the kMembers and kScale rows, 37 and 42, less the 37 the debug
	// line above subtracts, so the messages show 0 and 5.
	setSpriteGroupInfo(*this, *row, "o90_setSpriteGroupInfo", 37 - 37, 42 - 37);
}

void ScummEngine_v100he::o100_getSpriteInfo() {
	const int sub = fetchScriptByte();
	debug(1, "o100_getSpriteInfo (%d)", sub);
	const auto *row = findSubOp(kSpriteGets, true, sub);
	if (!row)
		error("o100_getSpriteInfo: Unknown case %d", sub);
	// Nothing depends on the version in this set: the search takes both type and class list.
	getSpriteInfo(*this, *row, FindOperands::kTypeAndClasses);
}

void ScummEngine_v100he::o100_setSpriteInfo() {
	const int sub = fetchScriptByte();
	debug(1, "o100_setSpriteInfo (%d)", sub);
	const auto *row = findSubOp(kSpriteSets, true, sub);
	if (!row)
		error("o100_setSpriteInfo: Unknown case %d", sub);
	setSpriteInfo(*this, *row, true);
}

void ScummEngine_v100he::o100_getSpriteGroupInfo() {
	const int sub = fetchScriptByte();
	debug(1, "o100_getSpriteGroupInfo (%d)", sub);
	const auto *row = findSubOp(kGroupGets, true, sub);
	if (!row)
		error("o100_getSpriteGroupInfo: Unknown case %d", sub);
	getSpriteGroupInfo(*this, *row);
}

void ScummEngine_v100he::o100_setSpriteGroupInfo() {
	const int sub = fetchScriptByte();
	debug(1, "o100_setSpriteGroupInfo (%d)", sub);
	const auto *row = findSubOp(kGroupSets, true, sub);
	if (!row)
		error("o100_setSpriteGroupInfo: Unknown case %d", sub);
	// The HE 10.0 bytes of the kMembers and kScale rows, shown as they are. They must follow the
	// table if it changes.
	setSpriteGroupInfo(*this, *row, "o100_setSpriteGroupInfo", 38, 60);
}

} // End of namespace Scumm
