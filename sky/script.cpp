// The script interpreter: the stack machine that runs the game's script modules, its stack,
// and the 838 script variables with their start values.
#include "sky/logic.h"

#include "common/debug.h"
#include "common/endian.h"
#include "sky/compact.h"
#include "sky/debug.h"
#include "sky/disk.h"
#include "sky/sky.h"

#include <cstdlib>
#include <cstring>

namespace Sky {

// The array is static, so its values outlive a Logic object until resetScriptVariables rewrites
// them. Engine code outside the interpreter reads it by fixed index too, as Sound does with
// kVarScreen, so an index can't be moved without changing both the code and the script modules.
uint32 Logic::_scriptVariables[kNumScriptVars];

namespace {

struct VarValue {
	uint16 index;
	uint16 value;
};

// Start values other than 0, for every version.
const VarValue kStartValues[] = {
	{2, 141}, {109, 62}, {145, 1}, {146, 2}, {450, 8371},
	{505, 24585}, {506, 24669}, {507, 24673}, {508, 24674}, {509, 24671}, {510, 24672}, {511, 24591},
	{640, 1},
	{656, 9}, {657, 6}, {658, 5}, {659, 2}, {660, 36}, {661, 4}, {662, 38},
	{663, 20481}, {664, 20482}, {665, 20487}, {666, 20489}, {667, 20781}, {668, 20483}, {669, 20787},
	{670, 20578}, {671, 20579}, {672, 20853}, {673, 20484}, {674, 75}, {675, 70}, {676, 71},
	{678, 1}, {693, 3}, {704, 1}, {709, 1}, {710, 1}, {711, 1}, {719, 1}, {720, 1},
	{721, 16385}, {722, 16408}, {723, 16397}, {724, 16386}, {725, 16387}, {726, 16413}, {727, 16405},
	{728, 16388}, {729, 64}, {730, 65}, {731, 66}, {732, 16412}, {733, 16398}, {734, 16396}, {735, 16392},
	{736, 16389}, {737, 67}, {738, 68}, {739, 16390}, {740, 69}, {741, 16683},
	{793, 1}, {797, 1}, {798, 1}, {804, 1}, {805, 1}, {807, 1}, {806, 16731}, {808, 2},
	{817, 1}, {818, 1}, {819, 1}, {820, 1}, {821, 1},
};

// Variables 352-414: the speech and object references that differ in version 288.
const uint32 kFirstVersionVar = 352;
// Entry i is the start value of variable 352 + i. Entry 15, for example, is 104 here and 118 in
// the other table, and goes to variable 367. Both tables must keep the length that the loop in
// resetScriptVariables counts to.
const uint16 kVersionVars288[63] = {
	4265, 4258, 4257, 4267, 35, 4182, 4183, 4211, 4213, 44, 8457, 8300, 8461, 8462, 8458, 104, 8460, 8453, 8454,
	8456, 8416, 8417, 8337, 8338, 8463, 47, 48, 49, 50, 12615, 12544, 12545, 12546, 12616, 12617, 12618, 12485,
	12486, 12491, 12619, 8464, 12620, 12514, 12621, 12556, 8313, 12601, 12602, 79, 8246, 8346, 8347, 8358, 8311,
	12600, 8312, 77, 0, 0, 56, 57, 78, 59,
};
const uint16 kVersionVarsOthers[63] = {
	4265, 4258, 4257, 4267, 35, 4182, 4183, 4211, 4213, 44, 8457, 8300, 8461, 8462, 8458, 118, 8460, 8453, 8454,
	8456, 8416, 8417, 8337, 8338, 8463, 47, 48, 49, 50, 12601, 12530, 12531, 12532, 12602, 12603, 12604, 12471,
	12472, 12477, 12605, 8464, 12606, 12500, 12607, 12542, 8313, 12587, 12588, 93, 8246, 8346, 8347, 8358, 8311,
	12586, 8312, 91, 0, 0, 56, 57, 92, 59,
};

// These numbers stand in the module data, so they can't be renumbered. Operands follow a command
// in the same stream of words. Jump distances are stored in bytes and halved on use, because the
// interpreter's position counts 16-bit words.
enum {
	kPushVariable = 0,
	kLessThan = 1,
	kPushNumber = 2,
	kNotEqual = 3,
	kIfAnd = 4,
	kSkipZero = 5,
	kPopVar = 6,
	kMinus = 7,
	kPlus = 8,
	kSkipAlways = 9,
	kIfOr = 10,
	kCallMcode = 11,
	kMoreThan = 12,
	kScriptExit = 13,
	kSwitch = 14,
	kPushOffset = 15,
	kPopOffset = 16,
	kIsEqual = 17,
	kSkipNz = 18,
	kScriptExit2 = 19,
	kRestartScript = 20
};

} // End of anonymous namespace

// Zeroes every variable first, since the start table lists only the others, then adds the 63
// values that depend on the version. gameVersion must be set before this runs, or version 288
// would get the other table.
void Logic::resetScriptVariables() {
	memset(_scriptVariables, 0, sizeof(_scriptVariables));
	for (const VarValue &v : kStartValues)
		_scriptVariables[v.index] = v.value;
	const uint16 *versionVars = SkyEngine::_systemVars.gameVersion == 288 ? kVersionVars288 : kVersionVarsOthers;
	for (uint32 i = 0; i < 63; i++)
		_scriptVariables[kFirstVersionVar + i] = versionVars[i];
}

// _stackCount is the index of the next free slot: push writes there and then counts up, pop counts
// down and then reads.
void Logic::push(uint32 value) {
	if (_stackCount >= kMaxStack)
		error("Stack overflow");
	_stack[_stackCount++] = value;
}

uint32 Logic::pop() {
	if (_stackCount == 0)
		error("No items on Stack to pop");
	return _stack[--_stackCount];
}

// Reads a module from disk on first use and keeps it in _moduleList, so later calls return the
// same pointer. The words are converted from little-endian once, here, and script can index them
// directly. An odd last byte is dropped: 7 bytes give 3 words.
const uint16 *Logic::loadModule(uint16 module, uint32 *words) {
	if (!_moduleList[module]) {
		byte *data = _skyDisk->loadScriptFile((uint16)(kFileFirstModule + module));
		if (!data)
			error("Script module %d (file %d) is not on the data disk", module, kFileFirstModule + module);
		const uint32 count = _skyDisk->lastLoadSize() / 2;
		// malloc(0) may return null, which the test above would take for a module not yet loaded,
		// so an empty file still asks for one word.
		uint16 *w = (uint16 *)malloc((count ? count : 1) * sizeof(uint16));
		for (uint32 i = 0; i < count; i++)
			w[i] = READ_LE_UINT16(data + i * 2);
		free(data);
		_moduleList[module] = w;
		_moduleWords[module] = count;
	}
	*words = _moduleWords[module];
	return _moduleList[module];
}

namespace {

// Counts one level of script nesting for as long as it lives.
struct ScriptNesting {
	// Holds a reference to the caller's counter, so the destructor lowers it on whichever return
	// path script takes.
	explicit ScriptNesting(uint32 &depth) : _depth(depth) { _depth++; }
	~ScriptNesting() { _depth--; }
	uint32 &_depth;
};

} // End of anonymous namespace

// Runs a script until it ends or an mcode asks for a pause. The top four bits of scriptNo pick the
// module and the low twelve an entry in the table of start positions at its beginning: 0x3005 is
// module 3, entry 5. The result is 0 for a finished script, otherwise the word position to pass
// back as offset to continue.
uint16 Logic::script(uint16 scriptNo, uint16 offset) {
	// A script whose mcode runs a logic mode that comes back to the same script never ends;
	// stop it before the stack runs out.
	if (_scriptDepth >= kMaxScriptDepth)
		error("Compact %d: scripts nest more than %d deep (script %x)", (int)_skyCompact->findIdByPointer(_compact),
		      (int)kMaxScriptDepth, scriptNo);
	ScriptNesting nesting(_scriptDepth);
	for (;;) {
		debug(3, "Doing Script %x", ((uint32)offset << 16) | scriptNo);
		const uint16 module = scriptNo >> 12;
		uint32 words;
		const uint16 *code = loadModule(module, &words);
		// Every word the script reads is checked against the end of its module.
		auto fetch = [&](uint32 pos) -> uint16 {
			if (pos >= words)
				error("Script %x: position %u past the end of module %d (%u words)", scriptNo, pos, module, words);
			return code[pos];
		};

		uint32 pos = offset ? offset : fetch(scriptNo & 0xFFF);
		// These keep their values from command to command, so an mcode called with fewer than
		// three arguments receives what earlier commands left in the rest. A restart sets them to
		// 0 again.
		uint32 a = 0, b = 0, c = 0;
		bool restart = false;
		while (!restart) {
			const uint16 command = fetch(pos++);
			if (gDebugLevel >= 6)
				Debug::script(command, code + pos, pos < words ? words - pos : 0);
			switch (command) {
			case kPushVariable:
				push(varAt(fetch(pos++)));
				break;
			case kLessThan:
				// The right operand was pushed last and comes off first: after pushing 3 and 5, a
				// is 5, b is 3 and the result is 1. The order matters equally for kMinus and
				// kMoreThan.
				a = pop();
				b = pop();
				push(b < a);
				break;
			case kPushNumber:
				push(fetch(pos++));
				break;
			case kNotEqual:
				a = pop();
				b = pop();
				push(b != a);
				break;
			case kIfAnd:
				a = pop();
				b = pop();
				push(a && b);
				break;
			case kSkipZero: {
				const uint16 skip = fetch(pos++);
				if (!pop())
					pos += skip >> 1;
				break;
			}
			case kPopVar: {
				const uint16 var = fetch(pos++);
				// The value stays in the second operand slot: a call that passes only its
				// first argument sends it (section 3's start wakes Joey so).
				b = pop();
				varAt(var) = b;
				break;
			}
			case kMinus:
				a = pop();
				b = pop();
				push(b - a);
				break;
			case kPlus:
				a = pop();
				b = pop();
				push(b + a);
				break;
			case kSkipAlways:
				// The distance counts from the word after the operand, hence the extra step: an
				// operand of 8 at position 20 leads to 20 + 4 + 1 = 25.
				pos += fetch(pos) >> 1;
				pos++;
				break;
			case kIfOr:
				a = pop();
				b = pop();
				push(a || b);
				break;
			case kCallMcode: {
				const uint16 args = fetch(pos++);
				// The operand steps by 4 for each table entry, so 40 calls entry 10.
				const uint16 mcode = (uint16)(fetch(pos++) / 4);
				if (args > 3)
					error("a <= 3");
				switch (args) {
				case 3:
					c = pop();
					// fall through
				case 2:
					b = pop();
					// fall through
				case 1:
					a = pop();
					break;
				default:
					break;
				}
				if (mcode >= kNumMcodes)
					error("Script %x calls mcode %d, the last is %d", scriptNo, mcode, kNumMcodes - 1);
				Debug::mcode(mcode, a, b, c);
				// Puts the script's own compact back after the call, so a change made inside the
				// mcode does not carry over to the commands that follow.
				Compact *saved = _compact;
				const bool goOn = (this->*_mcodeTable[mcode])(a, b, c);
				_compact = saved;
				if (!goOn) {
					// pos is already past the call, so a resumed script goes on with the next
					// command and does not repeat the mcode.
					if (pos > 0xFFFF)
						error("Script %x pauses at position %u, past what a resume offset holds", scriptNo, pos);
					return (uint16)pos;
				}
				break;
			}
			case kMoreThan:
				a = pop();
				b = pop();
				push(b > a);
				break;
			case kScriptExit:
			case kScriptExit2:
				return 0;
			case kSwitch: {
				// After the count come pairs of value and distance, then one default distance,
				// each distance counted from its own word. With count 2 and the first pair at 10,
				// the default lies at 14, and a default of 6 leads to 14 + 3 = 17.
				const uint16 count = fetch(pos++);
				a = pop();
				bool found = false;
				for (uint16 i = 0; i < count; i++) {
					const uint16 value = fetch(pos);
					const uint32 dWord = pos + 1;
					if (value == a) {
						pos = dWord + (fetch(dWord) >> 1);
						found = true;
						break;
					}
					pos += 2;
				}
				if (!found)
					pos += fetch(pos) >> 1;
				break;
			}
			case kPushOffset:
				push(*_skyCompact->elementPointer(current(), fetch(pos++)));
				break;
			case kPopOffset: {
				const uint16 element = fetch(pos++);
				*_skyCompact->elementPointer(current(), element) = (uint16)pop();
				break;
			}
			case kIsEqual:
				a = pop();
				b = pop();
				push(b == a);
				break;
			case kSkipNz: {
				// Read as signed, unlike the other skips, so it can also jump back: -6 moves three
				// words towards the start.
				const int16 skip = (int16)fetch(pos++);
				if (pop())
					pos = (uint32)((int32)pos + skip / 2);
				break;
			}
			case kRestartScript:
				// With the offset cleared, the outer loop looks up the start position again, even
				// if this call resumed in the middle.
				offset = 0;
				restart = true;
				break;
			default:
				error("Unknown script command: %d", command);
			}
		}
	}
}

} // End of namespace Sky
