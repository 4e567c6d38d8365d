// AKOS costumes: the tagged blocks of a costume, the loader that decodes and steps its
// animations, and the renderer with its picture codecs 1, 5, 16 and 32.
#ifndef SCUMM_AKOS_H
#define SCUMM_AKOS_H

#include "common/types.h"
#include "scumm/costume.h"

#include <cstring>

namespace Scumm {

class Actor;
class ScummEngine;

// AKOS command codes; a code below 0xC000 with bit 15 set is a picture number.
enum AkosCommand {
	AKC_Return = 0xC001,
	AKC_SetVar = 0xC010,
	AKC_Sound = 0xC015,
	AKC_JumpIfVarSoundRunning = 0xC016,
	AKC_JumpIfVarSoundStopped = 0xC017,
	AKC_JumpIfSoundRunning = 0xC018,
	AKC_JumpIfSoundStopped = 0xC019,
	AKC_ComplexChan = 0xC020,
	AKC_C021 = 0xC021,
	AKC_C022 = 0xC022,
	AKC_ComplexChan2 = 0xC025,
	AKC_Jump = 0xC030,
	AKC_JumpIfSetAndClear = 0xC031,
	AKC_AddVar = 0xC040,
	AKC_Sound2 = 0xC042,
	AKC_VarSound = 0xC044,
	AKC_SetUserCondition = 0xC045,
	AKC_GetUserCondition = 0xC046,
	AKC_SetTalkCondition = 0xC047,
	AKC_GetTalkCondition = 0xC048,
	AKC_Ignore = 0xC050,
	AKC_IncVar = 0xC060,
	AKC_SoundZero = 0xC061,
	AKC_JumpCompare = 0xC070, // 0xC070-0xC075: =, !=, <, <=, >, >=
	AKC_StartAnim = 0xC080,
	AKC_StartVarAnim = 0xC081,
	AKC_Random = 0xC082,
	AKC_SetZClip = 0xC083,
	AKC_StartAnimInActor = 0xC084,
	AKC_SetVarInActor = 0xC085,
	AKC_HideActor = 0xC086,
	AKC_SetDrawOffs = 0xC087,
	AKC_JumpTable = 0xC088,
	AKC_SoundSetting = 0xC089,
	AKC_Flip = 0xC08A,
	AKC_Ignore6 = 0xC08B,
	AKC_Ignore3 = 0xC08C,
	AKC_VarSoundHE = 0xC08D,
	AKC_C08E = 0xC08E,
	AKC_SkipCompare = 0xC090, // 0xC090-0xC095: skip unless =, !=, <, <=, >, >=
	AKC_EndSkip = 0xC09F,
	AKC_Talk = 0xC0A0,
	AKC_JumpIfTalking = 0xC0A1,
	AKC_JumpIfNotTalking = 0xC0A2,
	AKC_VarTalk = 0xC0A3,
	AKC_JumpIfTalkActor = 0xC0A4,
	AKC_JumpIfNoTalkActor = 0xC0A5,
	AKC_EndSeq = 0xC0FF
};

// The deferred commands the animation queues for the engine.
enum AkosQueueCommand {
	AKQC_PutActorInTheVoid = 1,
	AKQC_StartSound = 3,
	AKQC_StartAnimation = 4,
	AKQC_SetZClipping = 5,
	AKQC_SetXYOffset = 6,
	AKQC_SetSoundVolume = 7, // HE 71 and later: an auxiliary frame
	AKQC_SetSoundPan = 8,    // HE: a talk-queue line
	AKQC_SetSoundPriority = 9
};

// One tagged block of a costume: its payload and the bytes it holds (ptr null: absent).
struct AkosBlock {
	const byte *ptr = nullptr;
	uint32 size = 0;

	bool holds(uint32 offset, uint32 n) const { return ptr && offset <= size && n <= size - offset; }
	byte u8(uint32 offset) const { return holds(offset, 1) ? ptr[offset] : 0; }
	uint16 u16le(uint32 offset) const;
	uint32 u32le(uint32 offset) const;
};

// The sub-blocks of one AKOS costume resource, each limited to its resource.
struct AkosBlocks {
	AkosBlock akhd, akpl, rgbs, akch, aksq, akof, akci, akcd, akfo, akct, akst, aksf, akax;

	// Searched again only when akos or the loaded blocks changed since the last search.
	void find(ScummEngine *vm, const byte *akos);
	byte flags() const { return akhd.u8(2); }
	uint16 numAnims() const { return akhd.u16le(4); }
	uint16 codec() const { return akhd.u16le(8); }

private:
	const byte *_foundIn = nullptr;
	uint32 _foundAt = 0;
};

// One picture of a costume: its data in AKCD and its 12-byte AKCI record.
struct AkosPicture {
	const byte *data; // null: the picture is not in the costume
	const byte *end;  // where AKCD ends
	uint16 width, height;
	int16 relX, relY, moveX, moveY;
};

// The picture numbered index (low 12 bits of its code); data null, with a warning, when
// AKOF, AKCI or AKCD do not hold it.
AkosPicture akosPicture(const AkosBlocks &blocks, int index);

// The code at pos in AKSQ: a one-byte picture, or a two-byte big-endian code; -1 when the
// block ends inside it.
int32 akosCodeAt(const AkosBlock &aksq, uint32 pos);

// The bytes of the whole AKSQ command at pos, as limbs of types 6 and 8 step over it; 0
// for a code that may not be stepped over.
uint32 akosCommandLength(const AkosBlock &aksq, uint32 pos, int32 code, int heversion);

class AkosCostumeLoader : public BaseCostumeLoader {
public:
	explicit AkosCostumeLoader(ScummEngine *vm);

	void loadCostume(int id) override;
	byte increaseAnims(Actor *a) override;
	void costumeDecodeData(Actor *a, int frame, uint usemask) override;

	// The costume has animations for eight directions.
	bool hasManyDirections();

	int _id = -1;
	const byte *_akos = nullptr;
	AkosBlocks _blocks;
};

// A scale table's entry i: the small table wraps as a byte, the others stop at their ends.
struct AkosScaleTable {
	const byte *table;
	int size;
	bool wrap;
	byte operator()(int i) const { return table[wrap ? i & 0xFF : i < 0 ? 0 : i >= size ? size - 1 : i]; }
	// Whether none of the n entries from i is 255, so that full scale keeps all their rows; one
	// search where they lie in a row in the table.
	bool noneFull(int i, int n) const {
		if (n <= 0)
			return true;
		if (wrap ? (i & 0xFF) + n <= 256 : i >= 0 && i < size && n <= size - i)
			return !memchr(table + (wrap ? i & 0xFF : i), 255, (size_t)n);
		for (int r = 0; r < n; r++)
			if ((*this)(i + r) == 255)
				return false;
		return true;
	}
};

// The colour map, mirroring and codecs that draw AKOS limbs into the renderer's target.
class AkosRenderer : public BaseCostumeRenderer {
public:
	explicit AkosRenderer(ScummEngine *vm);

	void setPalette(byte *palette) override;
	void setFacing(const Actor *a) override;
	void setCostume(int costume, int xmapNumber) override;
	byte drawLimb(const Actor *a, int limb) override;

	// The limb code at curpos drawn, with HE condition table offset condTable and the
	// actor's condition bits condMask.
	byte drawLimbCode(uint16 curpos, uint32 condTable, int32 condMask);

	uint16 _codec = 0;
	byte _palette[256] = {};
	const byte *_akos = nullptr;
	AkosBlocks _blocks;
	const byte *_xmap = nullptr; // 256 x 256 colour map, or null
	uint32 _xmapSize = 0;

	// Where drawing a limb's current picture starts: data and record.
	AkosPicture _pic = {};

	byte codec1(int xmoveCur, int ymoveCur);
	byte codec5(int xmoveCur, int ymoveCur);
	byte codec16(int xmoveCur, int ymoveCur);
	byte codec32(int xmoveCur, int ymoveCur);

private:
	// The rows of z-plane _zbuf under the target, from its line 0.
	struct MaskView {
		const byte *base;
		int stride;
		int rows; // lines the buffer holds whole
		const byte *row(int y) const { return y >= 0 && y < rows ? base + y * stride : nullptr; }
	};
	MaskView maskView() const;
	bool drawUncovered(const CostumeCodecState &v1, const byte *src, const byte *end, int x, int y, int columns,
	                   int scaleIndexX, int scaleIndexY, const MaskView &masks, intptr_t firstByte, intptr_t lastByte,
	                   const CostumeRunColours &colours, const AkosScaleTable &entry);
	// The current picture (_pic) drawn by the costume's codec.
	byte drawPicture(int xmoveCur, int ymoveCur);
	// The screen x start & 7: how far drawCostume moved the target left.
	int screenShift() const;
	// A target rectangle marked dirty on the main screen for the actor.
	void markDirty(int left, int right, int top, int bottom);
	void widenDrawn(int top, int bottom);
	// Codec 16 rows into the target; see codec16.
	void akos16Decompress(byte *dest, int pitch, const byte *src, const byte *end, int width, int height, int dir,
	                      int64 skipBefore, int skipAfter, byte transparent, int left, int top);
};

// Codec 16 pixels: a bit-packed stream of colour changes and repeats.
struct Akos16Reader {
	const byte *src;
	const byte *end;
	uint16 bits;
	byte numbits;
	byte color;
	byte shift;
	byte mask;
	bool repeatMode;
	int repeatCount;

	// Starts at the picture's first byte; false when fewer than four bytes remain.
	bool setup(const byte *data, const byte *dataEnd);
	// count pixels into dst, stepping by dir; past the data's end the colour holds.
	void decodeLine(byte *dst, int count, int dir);
	// count pixels read and dropped.
	void skip(int64 count);

	// The current colour, then one step of the stream.
	byte pixel();

private:
	void refill();
	byte next();
};

} // End of namespace Scumm

#endif
