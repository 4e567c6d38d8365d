// SMUSH codec 47: 8x8 blocks split down to 2x2, motion copies from the previous frame,
// copies from the one before, fills and two-colour glyphs; three rotating frame buffers.
#ifndef SCUMM_SMUSH_CODEC47_H
#define SCUMM_SMUSH_CODEC47_H

#include "common/types.h"

namespace Scumm {

class Codec47Decoder {
public:
	// A glyph: the block's pixels split by an edge into two sets.
	struct Glyph {
		uint16 offsets1[64], offsets2[64]; // in the frame, for the table width
		byte pixels1[64], pixels2[64];     // row x size + column in the block
		byte count1, count2;
	};

	Codec47Decoder();
	~Codec47Decoder();

	// Buffers for frames of width x height, the glyph sets and the offsets for the width.
	void init(int width, int height);
	void deinit();
	bool isReady() const { return _deltaBuf != nullptr; }
	int width() const { return _width; }
	int height() const { return _height; }

	// Decodes one payload of srcSize bytes and copies the frame (width x height bytes) to
	// dst. Nothing is read past the payload or written past the buffers. Mode 1 is fatal.
	bool decode(byte *dst, const byte *src, uint32 srcSize);

	// The pixel sets of the 4x4 (param 4) or 8x8 (param 8) glyphs.
	void makeTablesInterpolation(int param);
	// Motion and glyph offsets for a row width.
	void makeTables(int width);
	const Glyph &smallGlyph(int g) const { return _smallGlyphs[g]; }
	const Glyph &bigGlyph(int g) const { return _bigGlyphs[g]; }
	// Buffer 0 the frame before the previous one, 1 the previous frame, 2 the one built next.
	const byte *buffer(int n) const { return n == 2 ? _curBuf : _deltaBufs[n]; }

private:
	Codec47Decoder(const Codec47Decoder &);
	Codec47Decoder &operator=(const Codec47Decoder &);

	byte nextByte() {
		if (_src < _srcEnd)
			return *_src++;
		_failed = true;
		return 0;
	}
	void decode2(byte *dst);
	void level1(byte *d);
	void level2(byte *d);
	void level3(byte *d);
	void copyBlock(byte *d, const byte *s, int size);
	void fillBlock(byte *d, byte colour, int size);
	void paintGlyph(byte *d, const Glyph &g, byte c1, byte c2);

	int32 _deltaSize;
	byte *_deltaBufs[2];
	byte *_deltaBuf;
	byte *_curBuf;
	int32 _prevSeqNb;
	int32 _lastTableWidth;
	const byte *_src, *_srcEnd;
	bool _failed;
	const byte *_fillColours; // indexed by code - 248
	int32 _d_pitch;
	int32 _offset1; // previous buffer minus current
	int32 _offset2; // older buffer minus current
	Glyph *_bigGlyphs;
	Glyph *_smallGlyphs;
	int16 _motionOffsets[256];
	int32 _frameSize;
	int32 _width, _height;
	int32 _bufferSize; // one buffer: whole block rows
	int32 _margin;     // around each buffer, for the longest vectors
};

} // End of namespace Scumm

#endif
