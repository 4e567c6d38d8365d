// AKOS costumes: the costume's blocks, decoding an animation into the limbs, one step of a
// limb's command stream, and the queue of commands the steps leave for the engine.
#include "scumm/akos.h"

#include "common/bytereader.h"
#include "common/endian.h"
#include "scumm/actor.h"
#include "scumm/imuse_digi/dimuse.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/scumm_he.h"
#include "scumm/sound.h"
#include "scumm/util.h"

namespace Scumm {

// Reads outside the block, or from an absent one, give 0 instead of failing. A costume without
// AKHD therefore reports zero animations, and costumeDecodeData turns down each animation number.
uint16 AkosBlock::u16le(uint32 offset) const {
	return holds(offset, 2) ? READ_LE_UINT16(ptr + offset) : 0;
}

uint32 AkosBlock::u32le(uint32 offset) const {
	return holds(offset, 4) ? READ_LE_UINT32(ptr + offset) : 0;
}

void AkosBlocks::find(ScummEngine *vm, const byte *akos) {
	// The address alone is not enough to reuse the old result, so the count of block changes must
	// match too. A null akos never takes this shortcut, which lets a missing costume clear the
	// blocks of the one before it.
	if (akos && akos == _foundIn && vm->res.blockChanges() == _foundAt)
		return;
	_foundIn = akos;
	_foundAt = vm->res.blockChanges();
	struct Entry {
		uint32 tag;
		AkosBlock AkosBlocks::*block;
	};
	// Each tag is paired with the member it fills. A new block needs an entry here as well as a
	// member, or it stays absent for good; the order of the entries does not matter.
	static const Entry kBlocks[] = {
	    {makeTag('A', 'K', 'H', 'D'), &AkosBlocks::akhd}, {makeTag('A', 'K', 'P', 'L'), &AkosBlocks::akpl},
	    {makeTag('R', 'G', 'B', 'S'), &AkosBlocks::rgbs}, {makeTag('A', 'K', 'C', 'H'), &AkosBlocks::akch},
	    {makeTag('A', 'K', 'S', 'Q'), &AkosBlocks::aksq}, {makeTag('A', 'K', 'O', 'F'), &AkosBlocks::akof},
	    {makeTag('A', 'K', 'C', 'I'), &AkosBlocks::akci}, {makeTag('A', 'K', 'C', 'D'), &AkosBlocks::akcd},
	    {makeTag('A', 'K', 'F', 'O'), &AkosBlocks::akfo}, {makeTag('A', 'K', 'C', 'T'), &AkosBlocks::akct},
	    {makeTag('A', 'K', 'S', 'T'), &AkosBlocks::akst}, {makeTag('A', 'K', 'S', 'F'), &AkosBlocks::aksf},
	    {makeTag('A', 'K', 'A', 'X'), &AkosBlocks::akax},
	};
	for (const Entry &e : kBlocks) {
		AkosBlock &b = this->*e.block;
		// An absent block gets a null pointer and size 0, so holds() refuses all reads from it and
		// nothing of the previous costume stays behind.
		b.ptr = akos ? vm->findResourceData(e.tag, akos) : nullptr;
		b.size = b.ptr ? (uint32)vm->getResourceDataSize(b.ptr) : 0;
	}
}

AkosPicture akosPicture(const AkosBlocks &blocks, int index) {
	AkosPicture p = {};
	// An AKOF entry is six bytes: a 32-bit offset into AKCD, then a 16-bit offset into AKCI.
	// Picture 3 has its entry at bytes 18 to 23.
	const uint32 of = (uint32)index * 6;
	if (!blocks.akof.holds(of, 6)) {
		warning("AKOS picture %d past the offset table (%u bytes)", index, blocks.akof.size);
		return p;
	}
	const uint32 cd = blocks.akof.u32le(of);
	const uint32 ci = blocks.akof.u16le(of + 4);
	// The data offset must lie strictly below the size of AKCD: holds(cd, 0) alone would accept an
	// offset equal to the size, where no byte is left to decode.
	if (!blocks.akci.holds(ci, 12) || !blocks.akcd.holds(cd, 0) || cd >= blocks.akcd.size) {
		warning("AKOS picture %d: record 0x%X or data 0x%X past its block", index, ci, cd);
		return p;
	}
	const byte *info = blocks.akci.ptr + ci;
	p.width = READ_LE_UINT16(info);
	p.height = READ_LE_UINT16(info + 2);
	p.relX = (int16)READ_LE_UINT16(info + 4);
	p.relY = (int16)READ_LE_UINT16(info + 6);
	p.moveX = (int16)READ_LE_UINT16(info + 8);
	p.moveY = (int16)READ_LE_UINT16(info + 10);
	p.data = blocks.akcd.ptr + cd;
	// The data has no length of its own here, so the end is that of the whole AKCD block, not of
	// this picture.
	p.end = blocks.akcd.ptr + blocks.akcd.size;
	return p;
}

int32 akosCodeAt(const AkosBlock &aksq, uint32 pos) {
	if (!aksq.holds(pos, 1))
		return -1;
	const byte b = aksq.ptr[pos];
	if (!(b & 0x80))
		return b;
	if (!aksq.holds(pos, 2))
		return -1;
	// The first byte becomes the high one: 0x80 0x9C gives 0x809C, a picture, and 0xC0 0x30 gives
	// 0xC030, a command.
	return (b << 8) | aksq.ptr[pos + 1];
}

namespace {

// The bytes of the pictures of a complex command: count of them from pos.
uint32 complexPicturesLength(const AkosBlock &aksq, uint32 pos, int count) {
	// Each picture is four bytes followed by its own code of one or two bytes. A result of 0 means
	// the stream ended early, or that count was 0; callers tell the two apart by looking at the
	// count again.
	uint32 p = pos;
	for (int i = 0; i < count; i++) {
		p += 4;
		if (!aksq.holds(p, 1))
			return 0;
		p += (aksq.ptr[p] & 0x80) ? 2 : 1;
	}
	return p - pos;
}

} // End of anonymous namespace

uint32 akosCommandLength(const AkosBlock &aksq, uint32 pos, int32 code, int heversion) {
	if (code < 0)
		return 0;
	// Pictures carry no operands, so their length is just that of the code: 0x05 takes one byte,
	// 0x8005 two.
	if ((code & 0xC000) != 0xC000)
		return (code & 0x8000) ? 2 : 1;
	switch (code) {
	case AKC_Return:
	case AKC_EndSeq:
	case AKC_IncVar:
	case AKC_SoundZero:
	case AKC_HideActor:
	case AKC_EndSkip:
		return 2;
	case AKC_Sound:
	case AKC_Sound2:
	case AKC_VarSound:
	case AKC_Ignore:
	case AKC_StartAnim:
	case AKC_StartVarAnim:
	case AKC_SetZClip:
	case AKC_JumpTable:
	case AKC_Ignore3:
	case AKC_VarSoundHE:
	case AKC_VarTalk:
		return 3;
	case AKC_Jump:
	case AKC_StartAnimInActor:
	case AKC_Flip:
	case AKC_C08E:
	case AKC_Talk:
	case AKC_JumpIfTalking:
	case AKC_JumpIfNotTalking:
		return 4;
	case AKC_SetVar:
	case AKC_JumpIfVarSoundRunning:
	case AKC_JumpIfVarSoundStopped:
	case AKC_JumpIfSoundRunning:
	case AKC_JumpIfSoundStopped:
	case AKC_JumpIfSetAndClear:
	case AKC_AddVar:
		return 5;
	case AKC_SetVarInActor:
	case AKC_SetDrawOffs:
	case AKC_Ignore6:
		return 6;
	case AKC_Random:
		return 7;
	case AKC_SoundSetting:
		return heversion >= 61 ? 6 : 8;
	case AKC_C021:
	case AKC_C022:
	case AKC_SetUserCondition:
	case AKC_GetUserCondition:
	case AKC_SetTalkCondition:
	case AKC_GetTalkCondition: {
		// These commands store their total length in their third byte. A value below 2 could not
		// even cover the code itself, so it is reported as a length of 0.
		const uint32 n = aksq.u8(pos + 2);
		return aksq.holds(pos, 3) && n >= 2 ? n : 0;
	}
	case AKC_ComplexChan: {
		if (!aksq.holds(pos, 3))
			return 0;
		const uint32 pics = complexPicturesLength(aksq, pos + 3, aksq.ptr[pos + 2]);
		// A command with no pictures is valid and three bytes long; only a zero length with a
		// nonzero count is a failure. With two pictures, one of a one-byte and one of a two-byte
		// code, the length is 3 + 5 + 6 = 14.
		return pics || !aksq.ptr[pos + 2] ? 3 + pics : 0;
	}
	case AKC_ComplexChan2: {
		if (!aksq.holds(pos, 7))
			return 0;
		// Same layout as AKC_ComplexChan with four more bytes ahead of the count, so the pictures
		// start at offset 7.
		const uint32 pics = complexPicturesLength(aksq, pos + 7, aksq.ptr[pos + 6]);
		return pics || !aksq.ptr[pos + 6] ? 7 + pics : 0;
	}
	default:
		if (code >= AKC_JumpCompare && code <= AKC_JumpCompare + 5)
			return 7;
		if (code >= AKC_SkipCompare && code <= AKC_SkipCompare + 5)
			return 5;
		return 0;
	}
}

// ---- the loader ----

AkosCostumeLoader::AkosCostumeLoader(ScummEngine *vm) : BaseCostumeLoader(vm) {
}

void AkosCostumeLoader::loadCostume(int id) {
	_id = id;
	_akos = _vm->getResourceAddress(rtCostume, id);
	if (!_akos)
		warning("AKOS costume %d is missing", id);
	// Runs for a missing costume too: the null address empties the blocks.
	_blocks.find(_vm, _akos);
}

bool AkosCostumeLoader::hasManyDirections() {
	return (_blocks.flags() & 2) != 0;
}

namespace {

// The AKCT offset the AKST entry for a sequence start gives; 0 without AKST.
uint32 condTableFor(const AkosBlocks &b, uint32 start, int actor, int costume) {
	if (!b.akst.ptr || b.akst.size < 8)
		return 0;
	// Entries are eight bytes, a sequence start and its AKCT offset. A costume that has AKST must
	// list each start asked for, including the 0 used for a limb of type 1, because a failed
	// search ends in error().
	for (uint32 i = 0; i + 8 <= b.akst.size; i += 8)
		if (b.akst.u32le(i) == start)
			return b.akst.u32le(i + 4);
	error("Sequence not found in actor 0x%X costume %d", actor, costume);
}

} // End of anonymous namespace

// Picks the animation from frame and facing, then walks its AKCH record and sets up the limbs that
// are both in the record and in usemask. Only the limb state changes here; increaseAnims moves the
// limbs on later.
void AkosCostumeLoader::costumeDecodeData(Actor *a, int frame, uint usemask) {
	if (!a->_costume)
		return;
	loadCostume(a->_costume);
	if (!_akos)
		return;

	int anim;
	// Animations are grouped by frame, with one for each direction. Frame 3 with direction 2 is
	// animation 14 in a costume of four directions; with direction 5 of eight it is 29.
	if (_vm->_version >= 7 && hasManyDirections())
		anim = angleToQuadrant(true, a->_facing) + frame * 8;
	else
		anim = angleToOldDirection(a->_facing) + frame * 4;
	if (anim < 0 || anim >= _blocks.numAnims())
		return;
	if (!_blocks.akch.ptr) {
		warning("AKOS costume %d has no animation table", _id);
		return;
	}
	if (!_blocks.akch.holds((uint32)anim * 2, 2)) {
		warning("AKOS costume %d: animation %d past the animation table", _id, anim);
		return;
	}
	const uint16 offs = _blocks.akch.u16le((uint32)anim * 2);
	// Offset 0 marks an animation the costume does not have; the actor's limbs stay as they are,
	// without a warning.
	if (!offs)
		return;
	if (offs >= _blocks.akch.size) {
		warning("AKOS costume %d: animation %d at 0x%X past the animation table", _id, anim, offs);
		return;
	}

	Common::ByteReader r(_blocks.akch.ptr + offs, _blocks.akch.size - offs);
	CostumeData &cost = a->_cost;
	uint mask = r.u16le();
	// Bit 15 stands for limb 0, so 0xA000 describes limbs 0 and 2. Both masks shift together to
	// keep their top bits on the same limb, and the test cuts mask to 16 bits because the
	// shifted-out bits stay in the wider type.
	for (int i = 0; i < 16 && (mask & 0xFFFF); i++, mask <<= 1, usemask <<= 1) {
		if (!(mask & 0x8000))
			continue;
		const byte type = r.u8();
		const bool used = (usemask & 0x8000) != 0;
		// Types 1, 4 and 5 are a lone byte in the record. The other types have a start and a
		// length after them.
		if (type == 1 || type == 4 || type == 5) {
			if (!used)
				continue;
			if (type == 1) {
				cost.active[i] = 0;
				cost.frame[i] = (uint16)frame;
				cost.start[i] = cost.end[i] = cost.curpos[i] = 0;
				cost.heCondMaskTable[i] = condTableFor(_blocks, 0, a->_number, _id);
			} else if (type == 4) {
				// In stopped, limb 0 is bit 0, the reverse of the order in the record's mask.
				cost.stopped |= 1 << i;
			} else {
				cost.stopped &= ~(1 << i);
			}
			continue;
		}
		// Start and length are read even for a limb usemask leaves out, since the next limb's data
		// follows them directly.
		const uint16 start = r.u16le();
		const uint16 len = r.u16le();
		// Leaving before anything is stored keeps a cut-off limb unchanged; limbs decoded before
		// it keep their new state.
		if (r.failed())
			break;
		if (!used)
			continue;
		cost.heJumpOffsetTable[i] = cost.heJumpCountTable[i] = 0;
		// AKSF entries are six bytes: sequence start, then the offset and count that AKC_JumpTable
		// uses from HE 80 on. Without AKSF both stay 0, and each such jump value is then out of
		// range.
		if (_blocks.aksf.ptr) {
			uint32 e = 0;
			while (e + 6 <= _blocks.aksf.size && _blocks.aksf.u16le(e) != start)
				e += 6;
			if (e + 6 > _blocks.aksf.size)
				error("Sequence not found in actor 0x%X costume %d", a->_number, _id);
			cost.heJumpOffsetTable[i] = _blocks.aksf.u16le(e + 2);
			cost.heJumpCountTable[i] = _blocks.aksf.u16le(e + 4);
		}
		cost.active[i] = type;
		cost.frame[i] = (uint16)frame;
		cost.start[i] = cost.curpos[i] = start;
		cost.end[i] = (uint16)(start + len);
		cost.heCondMaskTable[i] = condTableFor(_blocks, start, a->_number, _id);
	}
	if (r.failed())
		warning("AKOS costume %d: animation %d ends inside its limbs", _id, anim);
}

byte AkosCostumeLoader::increaseAnims(Actor *a) {
	// The loader may still hold another actor's costume, so the blocks are set for this one first.
	loadCostume(a->_costume);
	if (!_akos || !_blocks.aksq.ptr)
		return 0;
	bool changed = false;
	// The loop does not stop at the first change: each active limb has to take its step, as its
	// commands may set variables or queue work. AKFO's size is halved because numakfo counts
	// 16-bit entries.
	for (int i = 0; i < 16; i++)
		if (a->_cost.active[i] && _vm->akos_increaseAnim(a, i, _blocks.aksq.ptr, _blocks.akfo.ptr, _blocks.akfo.size / 2))
			changed = true;
	return changed;
}

// ---- one step of a limb ----

namespace {

bool compareVar(int op, int value, int operand) {
	switch (op) {
	case 0:
		return value == operand;
	case 1:
		return value != operand;
	case 2:
		return value < operand;
	case 3:
		return value <= operand;
	case 4:
		return value > operand;
	default:
		return value >= operand;
	}
}

// The codes a step can rest on: any picture and these few commands. The loop stops at them, and
// the target of a jump must be one of them.
bool endsStep(int32 code) {
	return (code & 0xC000) != 0xC000 || code == AKC_ComplexChan || code == AKC_Return || code == AKC_EndSeq ||
	       code == AKC_C08E || code == AKC_ComplexChan2 || code == AKC_C021 || code == AKC_C022;
}

// The limb, its actor and costume as one step reads and changes them.
struct AkosStep {
	ScummEngine *vm;
	Actor *a;
	int limb;
	AkosBlock aksq, akfo;

	// Null for an index outside the 27 variables, after a warning. Commands that write then do
	// nothing, while getVar reads such a variable as 0.
	int16 *var(int index) {
		if (index < 0 || index >= 27) {
			warning("AKOS costume %d: animation variable %d out of range", a->_costume, index);
			return nullptr;
		}
		return &a->_animVariable[index];
	}
	int getVar(int index) {
		const int16 *v = var(index);
		return v ? *v : 0;
	}
	void playSound(int index) {
		if (index < 0 || index >= 32) {
			warning("AKOS costume %d: costume sound %d out of range", a->_costume, index);
			return;
		}
		// The slot is turned into a sound number now, so a later change to the actor's sound list
		// does not affect a queued sound.
		vm->akos_queCommand(AKQC_StartSound, a, a->_sound[index], 0);
	}
	bool soundRunning(int index) {
		// A bad slot or an absent sound front end counts as not running, so the "stopped" jumps
		// are taken and the "running" ones are not.
		if (index < 0 || index >= 32 || !vm->_soundFrontEnd)
			return false;
		return vm->_soundFrontEnd->isSoundRunning(a->_sound[index]) != 0;
	}
};

} // End of anonymous namespace

// Moves the limb past its current code, then runs commands until it reaches a code to rest on or a
// jump is taken. Returns whether the limb needs drawing again. A failed step leaves curpos alone,
// but variables already set and commands already queued remain.
bool ScummEngine::akos_increaseAnim(Actor *a, int limb, const byte *aksqPtr, const byte *akfoPtr, int numakfo) {
	AkosStep s = {this, a, limb, {}, {}};
	s.aksq.ptr = aksqPtr;
	s.aksq.size = aksqPtr ? (uint32)getResourceDataSize(aksqPtr) : 0;
	s.akfo.ptr = akfoPtr;
	s.akfo.size = akfoPtr ? (uint32)numakfo * 2 : 0;
	const AkosBlock &aksq = s.aksq;
	CostumeData &cost = a->_cost;
	const byte type = cost.active[limb];
	const uint32 start = cost.start[limb], end = cost.end[limb];
	const uint32 old = cost.curpos[limb];

	uint32 pos = old;
	bool skipping = false, redraw = false;
	// Each advance moves on by at least one byte and a looping limb passes its range
	// once: past that the limb holds no picture to stop at.
	const uint32 passes = (type == 2 && end >= start ? MIN(aksq.size, end - start) : aksq.size) + 2;
	// With start 100, end 110 and a longer stream, a limb of type 2 gets 12 passes before it is
	// given up.
	uint32 pass = 0;
	int32 code;
	for (;;) {
		if (++pass > passes) {
			warning("AKOS costume %d: limb %d runs its commands without a picture", a->_costume, limb);
			return false;
		}
		code = akosCodeAt(aksq, pos);
		if (code < 0) {
			warning("AKOS costume %d: limb %d at 0x%X past the command stream", a->_costume, limb, pos);
			return false;
		}
		switch (type) {
		// A looping limb. The end position still belongs to the range, so only a step beyond it
		// wraps: with end 110, a two-byte code at 110 leads to 112 and back to start.
		case 2:
			pos += (code & 0x8000) ? 2 : 1;
			if (pos > end)
				pos = start;
			break;
		// A limb that plays once. At its end it no longer advances, so pos stays equal to old and
		// the step reports no change.
		case 3:
			if (pos != end)
				pos += (code & 0x8000) ? 2 : 1;
			break;
		case 6:
		case 8: {
			// These types can stand on a command with operands, so they need its whole length;
			// types 2 and 3 move on by the size of the code alone.
			const uint32 len = akosCommandLength(aksq, pos, code, _heversion);
			if (!len)
				error("akos_increaseAnim: invalid code %x", code);
			if (code == AKC_C021 || code == AKC_C022)
				redraw = true;
			// A step rests on this command, and its value is queued only when the next step leaves
			// it.
			if (code == AKC_C08E)
				akos_queCommand(AKQC_SetSoundVolume, a, (int16)aksq.u16le(pos + 2), 0);
			pos += len;
			break;
		}
		default:
			return false;
		}

		code = akosCodeAt(aksq, pos);
		if (code < 0) {
			warning("AKOS costume %d: limb %d at 0x%X past the command stream", a->_costume, limb, pos);
			return false;
		}
		// After a failed AKC_SkipCompare the codes are passed over without being run, pictures
		// included, up to AKC_EndSkip. Normal running resumes with the code after that.
		if (skipping) {
			if (code == AKC_EndSkip)
				skipping = false;
			continue;
		}
		if (endsStep(code)) {
			if (code == AKC_C021 || code == AKC_C022)
				redraw = true;
			break;
		}

		// A command: its operands must lie in the stream.
		const uint32 len = akosCommandLength(aksq, pos, code, _heversion);
		if (len && !aksq.holds(pos, len)) {
			warning("AKOS costume %d: command 0x%X at 0x%X ends past the command stream", a->_costume, code, pos);
			return false;
		}
		// The digit in each name is the operand's offset from the start of the command, whose code
		// takes bytes 0 and 1. Offsets past the stream read as 0, so reading them all ahead of the
		// switch is harmless for short commands.
		const byte b2 = aksq.u8(pos + 2), b3 = aksq.u8(pos + 3), b4 = aksq.u8(pos + 4), b6 = aksq.u8(pos + 6);
		const int16 w2 = (int16)aksq.u16le(pos + 2), w4 = (int16)aksq.u16le(pos + 4), w5 = (int16)aksq.u16le(pos + 5);
		const uint32 j2 = aksq.u16le(pos + 2);
		// Position 0 is a possible target, so -1 stands for no jump.
		int32 jump = -1;

		switch (code) {
		case AKC_SetVar:
			if (int16 *v = s.var(b4))
				*v = w2;
			break;
		case AKC_Sound:
		case AKC_Sound2: {
			// Sound operands count from 0 since HE 61 and from 1 before it: operand 3 means slot 3
			// or slot 2. In the older numbering operand 0 becomes -1 and plays nothing.
			const int index = _heversion >= 61 ? b2 : b2 - 1;
			if (index >= 0 && index < 24)
				s.playSound(index);
			break;
		}
		case AKC_JumpIfVarSoundRunning:
		case AKC_JumpIfVarSoundStopped:
			if (s.soundRunning(s.getVar(b4)) == (code == AKC_JumpIfVarSoundRunning))
				jump = j2;
			break;
		case AKC_JumpIfSoundRunning:
		case AKC_JumpIfSoundStopped:
			if (s.soundRunning(b4) == (code == AKC_JumpIfSoundRunning))
				jump = j2;
			break;
		case AKC_Jump:
			jump = j2;
			break;
		case AKC_JumpIfSetAndClear:
			if (int16 *v = s.var(b4)) {
				if (*v) {
					*v = 0;
					jump = j2;
				}
			}
			break;
		case AKC_AddVar:
			if (int16 *v = s.var(b4))
				*v = (int16)(*v + w2);
			break;
		case AKC_VarSound:
			s.playSound(s.getVar(b2));
			break;
		case AKC_SetUserCondition:
			if (b3 >= 1 && b3 <= 32)
				a->setUserCondition(b3, s.getVar(b4));
			else
				warning("AKOS costume %d: user condition %d out of range", a->_costume, b3);
			break;
		case AKC_GetUserCondition:
			// A condition number out of range stores 0, the same as a condition that is not set.
			if (int16 *v = s.var(b4))
				*v = b3 >= 1 && b3 <= 32 && a->isUserConditionSet(b3);
			break;
		case AKC_SetTalkCondition:
			if (b3 >= 1 && b3 <= 16)
				a->setTalkCondition(b3);
			else
				warning("AKOS costume %d: talk condition %d out of range", a->_costume, b3);
			break;
		case AKC_GetTalkCondition:
			if (int16 *v = s.var(b4))
				*v = b3 >= 1 && b3 <= 16 && a->isTalkConditionSet(b3);
			break;
		case AKC_Ignore:
		case AKC_Ignore6:
		case AKC_Ignore3:
		case AKC_EndSkip:
			break;
		case AKC_IncVar:
			if (int16 *v = s.var(0))
				*v = (int16)(*v + 1);
			break;
		case AKC_SoundZero:
			s.playSound(0);
			break;
		case AKC_StartAnim:
			akos_queCommand(AKQC_StartAnimation, a, b2, 0);
			break;
		case AKC_StartVarAnim:
			akos_queCommand(AKQC_StartAnimation, a, s.getVar(b2), 0);
			break;
		case AKC_Random:
			// The two bounds may come in either order, so they are sorted before the call.
			if (int16 *v = s.var(b6))
				*v = (int16)_randomSource.getRandomNumberRng(MIN(w2, w4), MAX(w2, w4));
			break;
		case AKC_SetZClip:
			akos_queCommand(AKQC_SetZClipping, a, b2, 0);
			break;
		case AKC_StartAnimInActor: {
			Actor *other = derefActor(s.getVar(b2), "akos_increaseAnim:29");
			akos_queCommand(AKQC_StartAnimation, other, s.getVar(b3), 0);
			break;
		}
		case AKC_SetVarInActor: {
			Actor *other = derefActor(s.getVar(b2), "akos_increaseAnim:9");
			// The other actor's variable changes at once, unlike AKC_StartAnimInActor, which only
			// queues its effect.
			if (b3 < 27)
				other->_animVariable[b3] = w4;
			else
				warning("AKOS costume %d: animation variable %d out of range", a->_costume, b3);
			break;
		}
		case AKC_HideActor:
			akos_queCommand(AKQC_PutActorInTheVoid, a, 0, 0);
			break;
		case AKC_SetDrawOffs:
			akos_queCommand(AKQC_SetXYOffset, a, w2, w4);
			break;
		case AKC_JumpTable: {
			if (!s.akfo.ptr)
				error("akos_increaseAnim: no AKFO table");
			// The variable counts from 1, so the value 1 selects the first entry, and 0 is an
			// error.
			const int value = s.getVar(b2) - 1;
			uint32 entry;
			if (_heversion >= 80) {
				if (value < 0 || value >= cost.heJumpCountTable[limb])
					error("akos_increaseAnim: invalid jump value %d", value);
				entry = cost.heJumpOffsetTable[limb] + 2 * (uint32)value;
			} else {
				if (value < 0 || value >= numakfo)
					error("akos_increaseAnim: invalid jump value %d", value);
				entry = (uint32)value;
			}
			if (!s.akfo.holds(entry * 2, 2)) {
				warning("AKOS costume %d: jump table entry %u past the jump table", a->_costume, entry);
				return false;
			}
			jump = s.akfo.u16le(entry * 2);
			break;
		}
		case AKC_SoundSetting:
			// Operand b4 picks one of three neighbouring queue commands: 1 gives
			// AKQC_SetSoundVolume (7), 2 gives AKQC_SetSoundPan (8) and 3 gives
			// AKQC_SetSoundPriority (9). The sound slot in b2 counts from 1.
			if (_heversion < 61 && b2 >= 1 && b2 <= 8 && b4 >= 1 && b4 <= 3)
				akos_queCommand(AKQC_SetSoundVolume + b4 - 1, a, a->_sound[b2 - 1], b6);
			break;
		case AKC_Flip:
			a->_flip = w2 != 0;
			break;
		case AKC_VarSoundHE:
			if (_heversion >= 71)
				s.playSound(s.getVar(b2));
			break;
		case AKC_Talk:
			akos_queCommand(AKQC_SetSoundPan, a, b2, 0);
			break;
		case AKC_JumpIfTalking:
		case AKC_JumpIfNotTalking:
			if (a->_heTalking == (code == AKC_JumpIfTalking))
				jump = j2;
			break;
		case AKC_VarTalk:
			akos_queCommand(AKQC_SetSoundPan, a, s.getVar(b2), 0);
			break;
		case AKC_JumpIfTalkActor:
		case AKC_JumpIfNoTalkActor:
			if ((getTalkingActor() != 0) == (code == AKC_JumpIfTalkActor))
				jump = j2;
			break;
		default:
			// The offset from the first code is the operator for compareVar: 0xC072 gives 2, so
			// the jump is taken when the variable is less than the operand.
			if (code >= AKC_JumpCompare && code <= AKC_JumpCompare + 5) {
				if (compareVar(code - AKC_JumpCompare, s.getVar(b4), w5))
					jump = j2;
			} else if (code >= AKC_SkipCompare && code <= AKC_SkipCompare + 5) {
				if (!compareVar(code - AKC_SkipCompare, s.getVar(b4), w2))
					skipping = true;
			} else {
				error("Undefined uSweat token %X", code);
			}
			break;
		}
		// A jump ends the step at its target. Commands there are not run, so the target has to be
		// a code a step can rest on.
		if (jump >= 0) {
			pos = (uint32)jump;
			code = akosCodeAt(aksq, pos);
			break;
		}
	}

	if (code < 0 || !endsStep(code)) {
		warning("AKOS costume %d: limb %d stops at 0x%X on a command that draws nothing", a->_costume, limb, pos);
		return false;
	}
	cost.curpos[limb] = (uint16)pos;
	// AKC_C021 and AKC_C022 ask for drawing even when the limb has not moved, whether the step
	// left one or stopped on one.
	return pos != old || redraw;
}

// ---- the queue ----

void ScummEngine::akos_queCommand(byte cmd, Actor *a, int param1, int param2) {
	_akosQueuePos++;
	checkRange(31, 0, _akosQueuePos, "akos_queCommand overflow");
	AkosQueueEntry &e = _akosQueue[_akosQueuePos];
	e.cmd = cmd;
	e.actor = a->_number;
	e.param1 = (int16)param1;
	e.param2 = (int16)param2;
}

// Takes the newest entry first, so commands take effect in the reverse of the order they were
// queued.
void ScummEngine::akos_processQueue() {
	while (_akosQueuePos > 0) {
		// The entry is copied and its slot given up before it runs, so a handler that queues a new
		// command may overwrite the slot without disturbing this one.
		const AkosQueueEntry e = _akosQueue[_akosQueuePos--];
		Actor *a = derefActor(e.actor, "akos_processQueue");
		switch (e.cmd) {
		case AKQC_PutActorInTheVoid:
			a->putActor(0, 0, 0);
			break;
		case AKQC_StartSound:
			if (_version >= 7) {
				// Sound number 0 is an empty slot on this path and starts nothing.
				if (e.param1 && _imuseDigitalPlayer)
					_imuseDigitalPlayer->startSfx(e.param1, 63);
			} else if (_soundFrontEnd) {
				_soundFrontEnd->addSoundToQueue(e.param1);
			}
			break;
		case AKQC_StartAnimation:
			a->startAnimActor(e.param1);
			break;
		case AKQC_SetZClipping:
			a->_forceClip = (byte)e.param1;
			break;
		case AKQC_SetXYOffset:
			a->_heOffsX = e.param1;
			a->_heOffsY = e.param2;
			break;
		case AKQC_SetSoundVolume:
			// What the parameters mean depends on the engine: a sound and its volume from version
			// 7 on, an auxiliary frame in HE 71 and later. The cast below relies on that HE check.
			if (_version >= 7) {
				if (_imuseDigitalPlayer)
					_imuseDigitalPlayer->setVolume(e.param1, e.param2);
			} else if (_heversion >= 71) {
				static_cast<ScummEngine_v71he *>(this)->queueAuxEntry(a->_number, e.param1);
			} else {
				warning("AKOS auxiliary frame %d of actor %d needs HE 7.1", e.param1, a->_number);
			}
			break;
		case AKQC_SetSoundPan:
			if (_version >= 7) {
				if (_imuseDigitalPlayer)
					_imuseDigitalPlayer->setPan(e.param1, e.param2);
			} else if (e.param1 < 0 || e.param1 >= 16) {
				warning("AKOS talk line %d of actor %d out of range", e.param1, a->_number);
			} else {
				const TalkQueueEntry &line = a->_heTalkQueue[e.param1];
				_actorToPrintStrFor = a->_number;
				a->_talkPosX = line.posX;
				a->_talkPosY = line.posY;
				a->_talkColor = (byte)line.color;
				// The defaults go in first, so that the line's own colour is set over them.
				_string[0].loadDefault();
				_string[0].color = a->_talkColor;
				actorTalk(line.sentence);
			}
			break;
		case AKQC_SetSoundPriority:
			if (_version >= 7) {
				if (_imuseDigitalPlayer)
					_imuseDigitalPlayer->setPriority(e.param1, e.param2);
			} else {
				warning("AKOS sound priority of actor %d outside versions 7 and 8", a->_number);
			}
			break;
		default:
			error("akos_queCommand(%d,%d,%d,%d)", e.cmd, e.actor, e.param1, e.param2);
		}
	}
}

} // End of namespace Scumm
