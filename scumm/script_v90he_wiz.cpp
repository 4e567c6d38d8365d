// Humongous 9.0 and 10.0: the opcodes that build Wiz image requests field by field and
// start them, query images, fill screen areas, edit the HE palette slots, and keep the video
// and font requests that nothing plays. HE 10.0 renumbered the sub-operations: its bytes are
// mapped onto the HE 9.0 ones, so one body serves both tables.
#include "common/debug.h"
#include "common/util.h"
#include "scumm/floodfill_he.h"
#include "scumm/scumm_he.h"
#include "scumm/util.h"
#include "scumm/wiz_he.h"

#include <cstring>

namespace Scumm {

namespace wizops {
namespace {

// HE 10.0 sub-operation bytes and the HE 9.0 byte each stands for.
struct OpMap {
	byte he100;
	// Wider than a byte because kOpImageData, 256, is one of the targets. That value also keeps an
	// HE 9.0 script byte from reaching the operation.
	int he90;
};

// Sub-operations HE 9.0 has no byte for.
enum { kOpImageData = 256 };

// Two bytes may share a target, as 6 and 132 both become 65, but a byte may appear once, since the
// first match wins. Some pairs cross over, such as 134 to 136 and 136 to 134, so a byte must be
// mapped exactly once.
const OpMap kWizOps100[] = {
    {0, 57},   {29, 48},   {11, 51},   {47, 49},   {64, 50},   {21, 66},   {58, 131},  {53, 217},
    {138, 133}, {136, 134}, {137, 135}, {134, 136}, {131, 141}, {129, 196}, {128, 142}, {130, 143},
    {133, 189}, {84, 32},   {39, 33},   {73, 52},   {2, 53},    {67, 54},   {7, 62},    {6, 65},
    {132, 65},  {18, 67},   {36, 47},   {57, 86},   {65, 92},   {70, 98},   {135, 137}, {54, 139},
    {68, 246},  {37, 46},   {55, 56},   {92, 255}};
// Each opcode has its own numbering: 132 sets a position in the table above, but asks for a
// histogram here.
const OpMap kWizQueries100[] = {{85, 30}, {86, 31},  {84, 32},  {39, 33},  {26, 36},
                                {33, 45}, {20, 66},  {54, kOpImageData}, {132, 130}, {131, 141}};
const OpMap kFloodOps100[] = {{0, 57}, {6, 65}, {18, 67}, {20, 66}, {67, 54}, {92, 255}};
const OpMap kPaletteOps100[] = {{0, 57}, {40, 63}, {20, 66}, {81, 70}, {25, 76},
                                {57, 86}, {63, 175}, {53, 217}, {92, 255}};
const OpMap kPaletteQueries100[] = {{33, 45}, {73, 52}, {20, 66}, {13, 132}, {53, 217}};
const OpMap kVideoOps100[] = {{47, 49}, {19, 165}, {67, 54}, {0, 57}, {40, 63}, {92, 255}};
const OpMap kVideoQueries100[] = {{26, 32}, {39, 33}, {40, 36}, {73, 52}, {84, 63}, {54, 139}};

// The HE 9.0 byte of an HE 10.0 one; -1 when it has none.
template <size_t N>
int mapOp(const OpMap (&map)[N], int b) {
	// Callers test for a negative result before they pass the operation on, and report the byte
	// the script used.
	for (const OpMap &m : map)
		if (m.he100 == b)
			return m.he90;
	return -1;
}

// Pops a box pushed left, top, right, bottom.
Common::Rect popBox(ScummEngine_v90he *vm) {
	// Filled from the bottom edge back to the left one, because the last value pushed comes off
	// first. The casts narrow the values to the rectangle's 16-bit coordinates.
	Common::Rect r;
	r.bottom = (int16)vm->pop();
	r.right = (int16)vm->pop();
	r.top = (int16)vm->pop();
	r.left = (int16)vm->pop();
	return r;
}

// Whether the op is one the Wiz request opcodes know.
bool wizRequest(ScummEngine_v90he *vm, int op, bool he100) {
	// The request lives in the engine and is built over many calls: 57 starts it, other operations
	// fill in fields and set the flag bits that mark them, and 255 hands it to the Wiz code.
	// processMode holds one action, so the last operation to set it wins.
	WizParameters &p = vm->_wizParams;
	ScummEngine_v90he::WizRequestValues &v = vm->_wizRequestValues;
	switch (op) {
	case 46:
		vm->pop();
		break;
	case 47:
		// Stores the box without setting a flag bit, unlike 67, which writes the same field and
		// marks it as the clip box.
		p.box = popBox(vm);
		break;
	case 48:
		p.processMode = 1;
		break;
	case 49:
		p.processFlags |= kWPFFileName;
		p.processMode = 3;
		vm->copyScriptString((byte *)p.fileName, sizeof(p.fileName));
		break;
	case 50:
		p.processFlags |= kWPFFileName;
		p.processMode = 4;
		// The file name is taken first and the write mode after it; swapping the two would change
		// what is read from the stack.
		vm->copyScriptString((byte *)p.fileName, sizeof(p.fileName));
		p.fileWriteMode = vm->pop();
		break;
	case 51:
		p.processFlags |= 0x300;
		p.processMode = 2;
		p.box = popBox(vm);
		p.compressionType = vm->pop();
		break;
	case 52:
		p.processFlags |= kWPFState;
		p.img.state = vm->pop();
		break;
	case 53:
		p.processFlags |= kWPFAngle;
		p.angle = vm->pop();
		break;
	case 54:
		p.processFlags |= kWPFFlags;
		// Bits are added to those already there, so several calls combine: 1 and then 4 gives 5.
		// Operation 57 clears them, and 56 replaces them.
		p.img.flags |= vm->pop();
		break;
	case 56: {
		// Draws at once, without waiting for 255. It uses the image part of the pending request,
		// so the flags, state, position and resource set there before are overwritten.
		p.img.flags = vm->pop();
		p.img.state = vm->pop();
		p.img.y1 = vm->pop();
		p.img.x1 = vm->pop();
		p.img.resNum = vm->pop();
		if (he100)
			p.spriteId = p.spriteGroup = 0;
		vm->_wiz->displayWizImage(p.img);
		break;
	}
	case 57:
		// Begins a new request. Fields such as scale or angle keep their old values, but with
		// processFlags at 0 they are no longer marked as set. The zero remapCount makes the next
		// remap operation clear its list.
		p.img.resNum = vm->pop();
		p.processMode = 0;
		p.processFlags = 0;
		p.remapCount = 0;
		p.img.flags = 0;
		v.flag100000[0] = v.flag100000[1] = 0;
		p.spriteId = p.spriteGroup = 0;
		break;
	case 62:
		p.processFlags |= kWPFExtraImage;
		p.extraImage = vm->pop();
		break;
	case 65:
	case 154:
		p.processFlags |= kWPFPosition;
		p.img.y1 = vm->pop();
		p.img.x1 = vm->pop();
		break;
	case 66:
	case 249: {
		const int newColor = vm->pop();
		const int index = vm->pop();
		p.processFlags |= kWPFRemap;
		p.processMode = 6;
		// Cleared at the first entry of a request only, so that later calls add to the list.
		if (p.remapCount == 0)
			memset(p.remapEntries, 0, sizeof(p.remapEntries));
		// The tables hold one entry a colour: a script going past them is refused.
		if (index < 0 || index > 255)
			warning("Wiz remap: colour %d is no palette index; entry ignored", index);
		else if (p.remapCount >= 256)
			warning("Wiz remap: a request holds 256 entries at most; colour %d ignored", index);
		else {
			// remapEntries lists the colours in order of arrival, while remapNewColor is indexed
			// by colour. Mapping 5 to 9 and then 7 to 2 gives the list 5, 7, with 9 stored at 5
			// and 2 at 7. Sending a colour again adds another list entry, and its last new colour
			// wins.
			p.remapEntries[p.remapCount++] = (byte)index;
			p.remapNewColor[index] = (byte)newColor;
		}
		break;
	}
	case 67:
		p.processFlags |= kWPFClipBox;
		p.box = popBox(vm);
		break;
	case 86:
		p.processFlags |= kWPFPalette;
		p.img.palette = vm->pop();
		break;
	case 92:
		p.processFlags |= kWPFScale;
		p.scale = vm->pop();
		break;
	case 98:
		p.processFlags |= kWPFShadow;
		p.img.shadow = vm->pop();
		break;
	case 131:
		p.processFlags |= 0x1102;
		p.processMode = 7;
		v.mode7[1] = vm->pop();
		v.mode7[0] = vm->pop();
		p.compressionType = vm->pop();
		break;
	case 32:
		p.processFlags |= kWPFEmptyWidth;
		p.emptyWidth = vm->pop();
		break;
	case 33:
		p.processFlags |= kWPFEmptyHeight;
		p.emptyHeight = vm->pop();
		break;
	case 133:
	case 134:
		p.processFlags |= kWPFFillColor | kWPFFillBox;
		// The two operations take the same operands and differ in the mode alone. The colour lies
		// above the box, so it is popped first.
		p.processMode = op == 133 ? 9 : 10;
		p.fillColor = vm->pop();
		p.fillBox = popBox(vm);
		break;
	case 135:
	case 136: {
		p.processFlags |= kWPFFillColor | kWPFFillBox;
		p.processMode = op == 135 ? 11 : 12;
		p.fillColor = vm->pop();
		const int16 y = (int16)vm->pop();
		const int16 x = (int16)vm->pop();
		// A single point is kept as a box whose opposite edges are equal: x 12 and y 30 give left
		// and right 12, top and bottom 30.
		p.fillBox.left = p.fillBox.right = x;
		p.fillBox.top = p.fillBox.bottom = y;
		break;
	}
	case 137:
		p.processFlags |= kWPFDstResNum;
		p.dstResNum = vm->pop();
		break;
	case 139:
		p.processFlags |= 0x100000;
		v.flag100000[1] = vm->pop();
		v.flag100000[0] = vm->pop();
		break;
	case 141:
		p.processMode = 13;
		break;
	case 142:
		p.processMode = 15;
		// The text lies above the four numbers. Counting down puts the first number pushed into
		// font[0].
		vm->copyScriptString(v.fontText[0], sizeof(v.fontText[0]));
		for (int i = 3; i >= 0; i--)
			v.font[i] = vm->pop();
		break;
	case 143:
		p.processMode = 16;
		vm->copyScriptString(v.fontText[1], sizeof(v.fontText[1]));
		// Writes the first two slots of the same font array that modes 15 and 17 use, so a later
		// font operation replaces those numbers. The text has its own buffer.
		for (int i = 1; i >= 0; i--)
			v.font[i] = vm->pop();
		break;
	case 189:
		p.processMode = 17;
		for (int i = 7; i >= 0; i--)
			v.font[i] = vm->pop();
		break;
	case 196:
		p.processMode = 14;
		break;
	case 217:
		p.processMode = 8;
		break;
	case 246: {
		const int id = vm->pop();
		// The id is stored in both image coordinates and in mode7[0], so it replaces a position
		// set earlier, and a position set later replaces it there.
		p.processFlags |= 0x23;
		p.img.flags |= kWIFPolygon;
		p.img.x1 = p.img.y1 = id;
		v.mode7[0] = id;
		break;
	}
	case 255:
		// A request without an image is passed over silently. The fields are not reset here, so a
		// script starts the next request with 57.
		if (p.img.resNum)
			vm->_wiz->processWizImage(p);
		break;
	default:
		return false;
	}
	return true;
}

// Clamps a start..end loop over palette entries: each writes colour (byte)c, so 256 turns
// do what any longer run would.
int lastColorOf(int start, int end) {
	// A range of 0 to 1000 stops at 255, one of 10 to 20 is left at 20, and an end below the start
	// gives a loop that does not run. The sum is made in 64 bits so that a large start cannot
	// overflow it.
	return (int)MIN<int64>(end, (int64)start + 255);
}
// Whether the query is known; it pushes its answer.
bool wizQuery(ScummEngine_v90he *vm, int op, const char *name) {
	Wiz *wiz = vm->_wiz;
	// Each known query takes its operands and pushes one answer. The caller's name serves the one
	// debug message below.
	switch (op) {
	case 30:
	case 31: {
		const int state = vm->pop();
		const int resNum = vm->pop();
		int16 x, y;
		wiz->loadImgSpot(resNum, state, x, y);
		vm->push(op == 30 ? x : y);
		break;
	}
	case 32:
	case 33: {
		const int state = vm->pop();
		const int resNum = vm->pop();
		int32 w, h;
		wiz->getWizImageDim(resNum, state, w, h);
		vm->push(op == 32 ? w : h);
		break;
	}
	case 36:
		vm->push(wiz->getWizImageStates(vm->pop()));
		break;
	case 45:
	case 66: {
		const int y = vm->pop();
		const int x = vm->pop();
		const int state = vm->pop();
		const int resNum = vm->pop();
		// Both pixel queries take the same four operands; the operation decides between the
		// opacity test and the colour.
		vm->push(op == 45 ? wiz->isWizPixelNonTransparent(resNum, state, x, y, 0)
		                  : wiz->getWizPixelColor(resNum, state, x, y, 0));
		break;
	}
	case kOpImageData: {
		const int type = vm->pop();
		const int state = vm->pop();
		const int resNum = vm->pop();
		vm->push(wiz->getWizImageData(resNum, state, type));
		break;
	}
	case 130: {
		int y2 = vm->pop();
		int x2 = vm->pop();
		int y1 = vm->pop();
		int x1 = vm->pop();
		const int state = vm->pop();
		const int resNum = vm->pop();
		// Four values of -1 stand for the whole image. The size is then looked up, so an image of
		// 64 by 48 gets the corners 0, 0 and 64, 48. A box with only some values at -1 is passed
		// on unchanged.
		if (x1 == -1 && y1 == -1 && x2 == -1 && y2 == -1) {
			int32 w, h;
			wiz->getWizImageDim(resNum, state, w, h);
			x1 = y1 = 0;
			x2 = w;
			y2 = h;
		}
		vm->push(vm->computeWizHistogram(resNum, state, x1, y1, x2, y2));
		break;
	}
	case 139:
		// Answers 0 after dropping two operands. The HE 10.0 table has no entry that leads here;
		// its image data query goes to kOpImageData instead.
		vm->pop();
		vm->pop();
		vm->push(0);
		break;
	case 141: {
		// One number lies above the string and one below it, and all three are dropped in that
		// order before the 0 is pushed.
		vm->pop();
		byte text[4096];
		vm->copyScriptString(text, sizeof(text));
		vm->pop();
		vm->push(0);
		// The 111 is the HE 9.0 byte less 30 and is printed for HE 10.0 as well, where the
		// script's byte was 131.
		debug(0, "%s() case 111 unhandled", name);
		break;
	}
	default:
		return false;
	}
	return true;
}
// The request lies in the saved flood-fill state: the seed, the flags, the spare value.
enum { kFloodX, kFloodY, kFloodFlags, kFloodSpare };

bool floodFillRequest(ScummEngine_v90he *vm, int op) {
	// The state stays in the engine between calls: 57 resets it, other operations set the parts,
	// and 255 runs the fill.
	ScummEngine_v90he::FloodFillState &f = vm->_floodFillState;
	switch (op) {
	case 54:
		// Kept with the state, but not passed on when the fill runs.
		f.values[kFloodSpare] = vm->pop();
		break;
	case 57:
		memset(f.values, 0, sizeof(f.values));
		// The box a fill gets when the script sets none after the reset.
		f.box = Common::Rect(0, 0, 639, 479);
		break;
	case 65:
		f.values[kFloodY] = vm->pop();
		f.values[kFloodX] = vm->pop();
		break;
	case 66:
		f.values[kFloodFlags] = vm->pop();
		break;
	case 67:
		f.box = popBox(vm);
		break;
	case 255: {
		FloodFillParameters ffp;
		// The saved values are copied into a fresh parameter block and not reset here, so another
		// 255 sends the same request again.
		ffp.box = f.box;
		ffp.x = f.values[kFloodX];
		ffp.y = f.values[kFloodY];
		ffp.flags = f.values[kFloodFlags];
		floodFill(ffp, vm);
		break;
	}
	default:
		return false;
	}
	return true;
}
// The editing sub-operations take their operands whether or not a slot is chosen.
bool paletteRequest(ScummEngine_v90he *vm, int op) {
	// Slot 0 means that none is chosen: the edits then pop their operands and change nothing. The
	// slot is read on entry, so a choice made by 57 takes effect with the next call.
	const int s = vm->_hePaletteNum;
	switch (op) {
	case 57:
		vm->_hePaletteNum = vm->pop();
		break;
	case 63: {
		const int state = vm->pop();
		const int resNum = vm->pop();
		if (s)
			vm->setHEPaletteFromImage(s, resNum, state);
		break;
	}
	case 66: {
		const int b = vm->pop();
		const int g = vm->pop();
		const int r = vm->pop();
		const int end = vm->pop();
		const int start = vm->pop();
		// The index is cut to a byte, so a range that passes 255 wraps round: 250 to 260 writes
		// 250 to 255 and then 0 to 4.
		if (s)
			for (int c = start, last = lastColorOf(start, end); c <= last; c++)
				vm->setHEPaletteColor(s, (uint8)c, (uint8)r, (uint8)g, (uint8)b);
		break;
	}
	case 70: {
		const int color = vm->pop();
		const int end = vm->pop();
		const int start = vm->pop();
		// Copies one source colour over the whole range, with the same limit and wrapping as
		// above.
		if (s)
			for (int c = start, last = lastColorOf(start, end); c <= last; c++)
				vm->copyHEPaletteColor(s, (uint8)c, (uint8)color);
		break;
	}
	case 76: {
		const int costume = vm->pop();
		if (s)
			vm->setHEPaletteFromCostume(s, costume);
		break;
	}
	case 86: {
		const int src = vm->pop();
		if (s)
			vm->copyHEPalette(s, src);
		break;
	}
	case 175: {
		const int b = vm->pop();
		const int a = vm->pop();
		if (s)
			vm->setHEPaletteFromRoom(s, a, b);
		break;
	}
	case 217:
		if (s)
			vm->restoreHEPalette(s);
		break;
	case 255:
		// Ends the editing by dropping the choice of slot; the colours already written stay.
		vm->_hePaletteNum = 0;
		break;
	default:
		return false;
	}
	return true;
}

bool paletteQuery(ScummEngine_v90he *vm, int op) {
	switch (op) {
	case 45: {
		const int end = vm->pop();
		const int start = vm->pop();
		const int slot = vm->pop();
		// This operand is not used, but it lies above g and r and has to be removed to reach them.
		vm->pop();
		const int g = vm->pop();
		const int r = vm->pop();
		vm->push(vm->getHEPaletteNearestColor(slot, r, g, start, end));
		break;
	}
	case 52: {
		const int component = vm->pop();
		const int color = vm->pop();
		const int slot = vm->pop();
		vm->push(vm->getHEPaletteColorComponent(slot, color, component));
		break;
	}
	case 66: {
		const int color = vm->pop();
		const int slot = vm->pop();
		vm->push(vm->getHEPaletteColor(slot, color));
		break;
	}
	case 132: {
		const int component = vm->pop();
		const int color = vm->pop();
		// Same as query 52, except that the slot is fixed at 1 and the script does not push one.
		vm->push(vm->getHEPaletteColorComponent(1, color, component));
		break;
	}
	case 217: {
		vm->pop();
		// Clipping turns 300 into 255 and -5 into 0. The search here is fixed to slot 1 and the
		// limits 10 and 245, where query 45 lets the script choose them.
		const int g = CLIP(vm->pop(), 0, 255);
		const int r = CLIP(vm->pop(), 0, 255);
		vm->push(vm->getHEPaletteNearestColor(1, r, g, 10, 245));
		break;
	}
	default:
		return false;
	}
	return true;
}
// b is the table's own byte: the status keeps it.
bool videoRequest(ScummEngine_v90he *vm, int op, int b, int loadByte) {
	// op selects the branch, while b is the byte as the script sent it. The two differ for HE
	// 10.0, which is why loadByte comes from the caller too.
	ScummEngine_v90he::VideoRequest &v = vm->_videoRequest;
	switch (op) {
	case 49:
		vm->copyScriptString((byte *)v.fileName, sizeof(v.fileName));
		v.status = b;
		break;
	case 165:
		v.status = b;
		break;
	case 54:
		v.flags |= vm->pop();
		break;
	case 57:
		memset(v.fileName, 0, sizeof(v.fileName));
		v.number = vm->pop();
		break;
	case 63:
		v.image = vm->pop();
		// With this bit set the flags are no longer 0, so 255 does not put in its default of 4.
		if (v.image)
			v.flags |= 2;
		break;
	case 255:
		// A load request that carries no flags gets 4. One that has any flag, or whose last status
		// was the other operation, is left as it is.
		if (v.status == loadByte && v.flags == 0)
			v.flags = 4;
		break;
	default:
		return false;
	}
	return true;
}

bool videoQuery(ScummEngine_v90he *vm, int op) {
	// Each case removes as many operands as its query takes, and all known queries then answer -1.
	switch (op) {
	case 32:
	case 33:
	case 36:
	case 52:
	case 63:
		vm->pop();
		break;
	case 139:
		vm->pop();
		vm->pop();
		break;
	default:
		return false;
	}
	vm->push(-1);
	return true;
}

} // End of anonymous namespace
} // End of namespace wizops

// ---- Wiz requests ----

void ScummEngine_v90he::o90_wizImageOps() {
	const int b = fetchScriptByte();
	// The request body runs first, so the debug line appears only for known operations. Its number
	// is the byte less 46, the lowest one the HE 9.0 set knows.
	if (!wizops::wizRequest(this, b, false))
		error("o90_wizImageOps: unhandled case %d", b - 46);
	debug(1, "o90_wizImageOps (%d)", b - 46);
}

void ScummEngine_v100he::o100_wizImageOps() {
	const int b = fetchScriptByte();
	const int op = wizops::mapOp(wizops::kWizOps100, b);
	// The mapping is tested before the body is called, and the error names the script's own byte,
	// not the mapped one.
	if (op < 0 || !wizops::wizRequest(this, op, true))
		error("o100_wizImageOps: Unknown case %d", b);
	debug(1, "o100_wizImageOps (%d)", b);
}

// ---- image queries ----

void ScummEngine_v90he::o90_getWizData() {
	const int b = fetchScriptByte();
	if (!wizops::wizQuery(this, b, "o90_getWizData"))
		error("o90_getWizData: Unknown case %d", b - 30);
}

void ScummEngine_v100he::o100_getWizData() {
	const int b = fetchScriptByte();
	const int op = wizops::mapOp(wizops::kWizQueries100, b);
	// The body can still push answers in terms of HE 9.0 operations; the byte less 20 is for the
	// message alone.
	if (op < 0 || !wizops::wizQuery(this, op, "o100_getWizData"))
		error("o100_getWizData: Unknown case %d", b - 20);
}

// ---- screen flood fill ----

void ScummEngine_v90he::o90_floodFill() {
	const int b = fetchScriptByte();
	if (!wizops::floodFillRequest(this, b))
		error("o90_floodFill: Unknown case %d", b - 54);
}

void ScummEngine_v100he::o100_floodFill() {
	const int b = fetchScriptByte();
	const int op = wizops::mapOp(wizops::kFloodOps100, b);
	if (op < 0 || !wizops::floodFillRequest(this, op))
		error("o100_floodFill: Unknown case %d", b);
}

// ---- palette slots ----

void ScummEngine_v90he::o90_paletteOps() {
	const int b = fetchScriptByte();
	if (!wizops::paletteRequest(this, b))
		error("o90_paletteOps: Unknown case %d", b - 57);
	debug(1, "o90_paletteOps (%d)", b - 57);
}

void ScummEngine_v100he::o100_paletteOps() {
	const int b = fetchScriptByte();
	const int op = wizops::mapOp(wizops::kPaletteOps100, b);
	if (op < 0 || !wizops::paletteRequest(this, op))
		error("o100_paletteOps: Unknown case %d", b);
	debug(1, "o100_paletteOps (%d)", b);
}

void ScummEngine_v90he::o90_getPaletteData() {
	const int b = fetchScriptByte();
	if (!wizops::paletteQuery(this, b))
		error("o90_getPaletteData: Unknown case %d", b - 45);
	debug(1, "o90_getPaletteData stub (%d)", b - 45);
}

void ScummEngine_v100he::o100_getPaletteData() {
	const int b = fetchScriptByte();
	const int op = wizops::mapOp(wizops::kPaletteQueries100, b);
	if (op < 0 || !wizops::paletteQuery(this, op))
		error("o100_getPaletteData: Unknown case %d", b);
	debug(0, "o100_getPaletteData stub (%d)", b);
}

// ---- video and font requests, kept but never played ----

void ScummEngine_v90he::o90_videoOps() {
	const int b = fetchScriptByte();
	// In HE 9.0 the script byte and the operation are the same, so b is passed twice, and 49 is
	// the load byte.
	if (!wizops::videoRequest(this, b, b, 49))
		error("o90_videoOps: unhandled case %d", b - 49);
	debug(0, "o90_videoOps stub (%d)", b - 49);
}

void ScummEngine_v100he::o100_videoOps() {
	const int b = fetchScriptByte();
	const int op = wizops::mapOp(wizops::kVideoOps100, b);
	// The status keeps the HE 10.0 byte, so the load byte to compare with is 47, which the table
	// maps to 49.
	if (op < 0 || !wizops::videoRequest(this, op, b, 47))
		error("o100_videoOps: unhandled case %d", b);
	debug(0, "o100_videoOps stub (%d)", b);
}

void ScummEngine_v90he::o90_getVideoData() {
	const int b = fetchScriptByte();
	if (!wizops::videoQuery(this, b))
		error("o90_getVideoData: unhandled case %d", b - 32);
	debug(0, "o90_getVideoData stub (%d)", b - 32);
}

void ScummEngine_v100he::o100_getVideoData() {
	const int b = fetchScriptByte();
	const int op = wizops::mapOp(wizops::kVideoQueries100, b);
	if (op < 0 || !wizops::videoQuery(this, op))
		error("o100_getVideoData: unhandled case %d", b - 26);
	debug(0, "o100_getVideoData stub (%d)", b - 26);
}

void ScummEngine_v90he::o90_fontUnk() {
	const int b = fetchScriptByte();
	switch (b) {
	case 0:
	case 57:
		push(1);
		break;
	case 42:
	case 60: {
		const int k = pop();
		if (k == 2) {
			// The string is taken off and dropped, and the answer is -1.
			byte name[80];
			copyScriptString(name, sizeof(name));
			push(-1);
		} else if (k == 1) {
			pop();
			// Variable 0 serves as scratch space: it is cleared, a string array with the single
			// element 0 is defined on it, and that element is set to 0. What the variable then
			// holds is pushed as the answer, so its earlier content is lost.
			writeVar(0, 0);
			defineArray(0, kArrayTypeString, 0, 0, 0, 0);
			writeArray(0, 0, 0, 0);
			push(readVar(0));
		}
		break;
	}
	default:
		error("o90_fontUnk: Unknown case %d", b);
	}
	debug(1, "o90_fontUnk stub (%d)", b);
}

} // End of namespace Scumm
