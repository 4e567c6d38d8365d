// The ring-buffer stream that iMUSE Digital and the video player feed while it plays.
#include "scumm/music_stream.h"

#include "common/debug.h"
#include "common/endian.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace Scumm {

// Keeps PCM bytes in a ring between two positions, one advanced by append and the other by
// readBuffer, which turns the bytes into native signed 16-bit samples. Both methods hold
// _streamMutex while they work, since they move positions that the other compares against. Equal
// positions mean an empty ring, so append drops a block that would make the writer catch up with
// the reader. An empty ring ends the stream only after finish has been called.
// makeAppendableAudioStream picks the template instance from run-time flags.
template<bool stereo, bool is16Bit, bool isUnsigned, bool isLE>
AppendableMemoryStream<stereo, is16Bit, isUnsigned, isLE>::AppendableMemoryStream(int rate, uint bufferSize)
	: _ringStart(nullptr), _ringEnd(nullptr), _readPos(nullptr), _writePos(nullptr), _finalized(false),
	  _sampleRate(rate) {
	// The ring must hold whole frames: a 16-bit sample split across _ringEnd would be read past
	// the buffer.
	if (stereo && is16Bit)
		assert((bufferSize & 3) == 0);
	else if (stereo || is16Bit)
		assert((bufferSize & 1) == 0);
	_ringStart = (byte *)malloc(bufferSize ? bufferSize : 1);
	if (!_ringStart)
		error("Out of memory while allocating %u", bufferSize);
	_ringEnd = _ringStart + bufferSize;
	_readPos = _writePos = _ringStart;
}

template<bool stereo, bool is16Bit, bool isUnsigned, bool isLE>
AppendableMemoryStream<stereo, is16Bit, isUnsigned, isLE>::~AppendableMemoryStream() {
	free(_ringStart);
}

template<bool stereo, bool is16Bit, bool isUnsigned, bool isLE>
int AppendableMemoryStream<stereo, is16Bit, isUnsigned, isLE>::readBuffer(int16 *buffer, int numSamples) {
	Common::StackLock lock(_streamMutex);
	const int bytesPerValue = is16Bit ? 2 : 1;
	int count = 0;
	while (count < numSamples && _readPos != _writePos) {
		// Wrap before measuring the run: with the reader at _ringEnd and the writer already back
		// at the front, the run would measure 0 and the loop would stop with data waiting.
		if (_readPos >= _ringEnd)
			_readPos = _ringStart + (_readPos - _ringEnd);
		// A writer behind the reader has wrapped, so this run ends at _ringEnd and the next pass
		// reads on from _ringStart.
		const byte *runEnd = (_writePos < _readPos) ? _ringEnd : _writePos;
		int available = (int)((runEnd - _readPos) / bytesPerValue);
		int limit = numSamples < count + available ? numSamples : count + available;
		if (limit == count)
			break; // a stray odd byte: nothing whole left to read
		while (count < limit) {
			int16 v;
			if (is16Bit) {
				uint16 w = isLE ? READ_LE_UINT16(_readPos) : READ_BE_UINT16(_readPos);
				if (isUnsigned)
					w ^= 0x8000;
				v = (int16)w;
				_readPos += 2;
			} else {
				// An 8-bit sample becomes the high byte. Unsigned 0xFF gives 0xFF00, and flipping
				// the top bit makes it 0x7F00, or 32512; unsigned 0x80 becomes 0.
				uint16 w = (uint16)(*_readPos << 8);
				if (isUnsigned)
					w ^= 0x8000;
				v = (int16)w;
				_readPos += 1;
			}
			buffer[count++] = v;
		}
	}
	return count;
}

template<bool stereo, bool is16Bit, bool isUnsigned, bool isLE>
void AppendableMemoryStream<stereo, is16Bit, isUnsigned, isLE>::append(const byte *data, uint32 len) {
	Common::StackLock lock(_streamMutex);
	if (stereo && is16Bit)
		assert((len & 3) == 0);
	else if (stereo || is16Bit)
		assert((len & 1) == 0);
	assert(!_finalized);

	// In a 16-byte ring with the writer at 12 and the reader at 8, 8 bytes split into 4 at the end
	// and 4 at the front. With 12 bytes the rest would be 8, reaching the reader, so the whole
	// block is dropped.
	if ((uint64)(_writePos - _ringStart) + len > (uint64)(_ringEnd - _ringStart)) {
		uint32 first = (uint32)(_ringEnd - _writePos);
		uint32 rest = len - first;
		// Stopping one byte short of the reader keeps a full buffer from looking empty.
		if (_writePos < _readPos || (uint64)rest >= (uint64)(_readPos - _ringStart)) {
			debug(2, "AppendableMemoryStream: buffer overflow (A)");
			return;
		}
		memcpy(_writePos, data, first);
		memcpy(_ringStart, data + first, rest);
		_writePos = _ringStart + rest;
	} else {
		if (_writePos < _readPos && (uint64)(_readPos - _writePos) <= len) {
			debug(2, "AppendableMemoryStream: buffer overflow (B)");
			return;
		}
		memcpy(_writePos, data, len);
		_writePos += len;
	}
}

// The members are defined here and not in the header, so the instances must be listed. Byte order
// is meaningless for 8-bit samples, which is why they have no little-endian instance.
#define SCUMM_APPENDABLE(st, b16, uns, le) \
	template class AppendableMemoryStream<st, b16, uns, le>;
SCUMM_APPENDABLE(false, false, false, false)
SCUMM_APPENDABLE(false, false, true, false)
SCUMM_APPENDABLE(false, true, false, false)
SCUMM_APPENDABLE(false, true, false, true)
SCUMM_APPENDABLE(false, true, true, false)
SCUMM_APPENDABLE(false, true, true, true)
SCUMM_APPENDABLE(true, false, false, false)
SCUMM_APPENDABLE(true, false, true, false)
SCUMM_APPENDABLE(true, true, false, false)
SCUMM_APPENDABLE(true, true, false, true)
SCUMM_APPENDABLE(true, true, true, false)
SCUMM_APPENDABLE(true, true, true, true)
#undef SCUMM_APPENDABLE

AppendableAudioStream *makeAppendableAudioStream(int rate, byte flags, uint32 len) {
	const bool stereo = (flags & kRawStereo) != 0;
	const bool is16Bit = (flags & kRaw16Bits) != 0;
	const bool isUnsigned = (flags & kRawUnsigned) != 0;
	const bool isLE = (flags & kRawLittleEndian) != 0;
#define SCUMM_MAKE(st) \
	if (is16Bit) { \
		if (isUnsigned) \
			return isLE ? (AppendableAudioStream *)new AppendableMemoryStream<st, true, true, true>(rate, len) \
			            : new AppendableMemoryStream<st, true, true, false>(rate, len); \
		return isLE ? (AppendableAudioStream *)new AppendableMemoryStream<st, true, false, true>(rate, len) \
		            : new AppendableMemoryStream<st, true, false, false>(rate, len); \
	} \
	if (isUnsigned) \
		return new AppendableMemoryStream<st, false, true, false>(rate, len); \
	return new AppendableMemoryStream<st, false, false, false>(rate, len);
	if (stereo) {
		SCUMM_MAKE(true)
	}
	SCUMM_MAKE(false)
#undef SCUMM_MAKE
}

} // End of namespace Scumm
