// SMUSH codec 37: 4x4 blocks with motion copies from the previous frame, two frame
// buffers inside one area whose margins keep displaced reads in bounds.
#ifndef SCUMM_SMUSH_CODEC37_H
#define SCUMM_SMUSH_CODEC37_H

#include "common/types.h"

namespace Scumm {

class Codec37Decoder {
public:
	Codec37Decoder();
	~Codec37Decoder();

	// Buffers for frames of width x height (zero-filled); the first frame goes to buffer 0.
	void init(int width, int height);
	void deinit();
	bool isReady() const { return _deltaBuf != nullptr; }
	int width() const { return _width; }
	int height() const { return _height; }

	// Decodes one payload of srcSize bytes and copies the frame, width x height bytes at a
	// pitch of width, to dst. Nothing is read past the payload or written past the buffers;
	// a payload without its 16-byte header, an unknown mode or vector set leaves the
	// picture as it was.
	void decode(byte *dst, const byte *src, uint32 srcSize);
	// The motion offsets of vector set index (0 to 2) for a row pitch.
	void maketable(int pitch, int index);
	const int16 *offsetTable() const { return _offsetTable; }
	// Which buffer receives the next frame (0 or 1).
	int currentBuffer() const { return _curtable; }

private:
	Codec37Decoder(const Codec37Decoder &);
	Codec37Decoder &operator=(const Codec37Decoder &);

	enum { kMargin = 19840 };

	// Mode 1: run-coded block codes and pixels.
	void proc1(byte *dst, const byte *src, const byte *end);
	// Modes 3 and 4: one code byte per block.
	void proc3(byte *dst, const byte *src, const byte *end, bool skips, bool fills);
	// The 4x4 block at dst from the previous buffer, displaced by offset when that stays
	// inside the area, else undisplaced.
	void copyBlock(byte *dst, int32 offset);
	void clearOutside(byte *from, uint32 len);

	int32 _deltaSize;
	byte *_deltaBufs[2];
	byte *_deltaBuf;
	int16 *_offsetTable;
	int32 _curtable;
	int32 _tableLastPitch;
	int32 _tableLastIndex;
	int32 _frameSize; // of one buffer: block pitch x block rows
	int32 _width, _height;
	int32 _pitch, _rows; // the frame rounded up to whole blocks
	int32 _prevDelta;    // previous buffer minus current buffer
};

} // End of namespace Scumm

#endif
