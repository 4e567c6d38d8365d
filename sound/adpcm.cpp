// OKI and IMA ADPCM decoding, read lazily from a seekable stream.
#include "sound/adpcm.h"

#include "common/debug.h"
#include "common/stream.h"
#include "common/util.h"
#include "sound/sample.h"

namespace {

// Step-index change by the low three bits of a code.
const int kStepAdjust[8] = { -1, -1, -1, -1, 2, 4, 6, 8 };

// The 49 entries fix the index range 0 to 48 that decodeOKI clips to; change the table and that
// bound together.
const int16 kOkiStepSize[49] = {
	16, 17, 19, 21, 23, 25, 28, 31, 34, 37,
	41, 45, 50, 55, 60, 66, 73, 80, 88, 97,
	107, 118, 130, 143, 157, 173, 190, 209, 230, 253,
	279, 307, 337, 371, 408, 449, 494, 544, 598, 658,
	724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552
};



} // End of anonymous namespace

// A const at namespace scope has internal linkage unless an extern declaration comes first. With
// it, and outside the anonymous namespace, other files can link to the table.
extern const int16 kImaStepSize[89];
const int16 kImaStepSize[89] = {
	7, 8, 9, 10, 11, 12, 13, 14, 16, 17,
	19, 21, 23, 25, 28, 31, 34, 37, 41, 45,
	50, 55, 60, 66, 73, 80, 88, 97, 107, 118,
	130, 143, 157, 173, 190, 209, 230, 253, 279, 307,
	337, 371, 408, 449, 494, 544, 598, 658, 724, 796,
	876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066,
	2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358,
	5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899,
	15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767
};

// Decoding starts at the stream's current position and from a zero predictor and step index.
// Nothing is read here; the readBuffer calls do that.
ADPCMInputStream::ADPCMInputStream(Common::SeekableReadStream *stream, uint32 size, ADPCMType type, int channels, uint32 blockAlign, int rate)
	: _stream(stream), _endPos(0), _channels(channels), _type(type), _blockAlign(blockAlign), _rate(rate),
	  _blockLeft(0), _ended(false), _pendingPos(0), _pendingCount(0) {
	if (type == kMsImaAdpcm && blockAlign == 0)
		error("ADPCMInputStream(): blockAlign isn't specifiled for MS ADPCM IMA");
	_last[0] = _last[1] = 0;
	_stepIndex[0] = _stepIndex[1] = 0;

	// The data ends at the given size or at the stream's end, whichever comes first.
	const uint32 pos = _stream->pos();
	const uint32 streamSize = _stream->size();
	// The sum needs 64 bits: position 100 plus size 0xFFFFFFFF would wrap to 99 in 32 bits, an end
	// before the start.
	const uint64 end = (uint64)pos + size;
	_endPos = end > streamSize ? (streamSize > pos ? streamSize : pos) : (uint32)end;

	// A block must hold its headers and at least one code byte.
	if (type == kMsImaAdpcm && blockAlign <= (uint32)(4 * (_channels == 1 ? 1 : 2))) {
		warning("ADPCMInputStream(): blockAlign %u too small for %d channels", blockAlign, _channels);
		// Ending the stream here keeps startBlock from running. With blockAlign 4 and one channel
		// it would leave _blockLeft at 0, and the decrement after the next code byte would wrap
		// it.
		_ended = true;
	}
}

ADPCMInputStream::~ADPCMInputStream() {
}

bool ADPCMInputStream::isStereo() const {
	return _type == kMsImaAdpcm && _channels == 2;
}

// Pending values count as data: the last byte may have been read from the stream while one of its
// values still waits for the next call.
bool ADPCMInputStream::isDrained() const {
	if (_pendingPos < _pendingCount)
		return false;
	return _ended || _stream->eos() || _stream->pos() >= _endPos;
}

// Returns the number of 16-bit values written, counting left and right separately. Fewer than
// numSamples means the data has ended.
int ADPCMInputStream::readBuffer(int16 *buffer, int numSamples) {
	switch (_type) {
	case kOkiAdpcm:
		return readBufferOKI(buffer, numSamples);
	case kMsImaAdpcm:
		if (_channels == 1)
			return readBufferMSIMA1(buffer, numSamples);
		return readBufferMSIMA2(buffer, numSamples);
	default:
		error("Unsupported ADPCM encoding");
	}
}

// All or nothing: a request that can't be met in full ends the stream for good, so no later call
// decodes from a partial read.
bool ADPCMInputStream::readBytes(byte *dst, uint32 n) {
	if (_ended)
		return false;
	const uint32 pos = _stream->pos();
	// The position is tested first, so _endPos - pos can't wrap, and n is compared with the
	// remainder rather than added to pos.
	if (pos >= _endPos || n > _endPos - pos || _stream->read(dst, n) != n) {
		_ended = true;
		return false;
	}
	return true;
}

// Appends after the count values already in the buffer and returns the new count. If that is still
// below numSamples, _pending is empty and may be refilled.
int ADPCMInputStream::takePending(int16 *buffer, int count, int numSamples) {
	while (count < numSamples && _pendingPos < _pendingCount)
		buffer[count++] = _pending[_pendingPos++];
	return count;
}

// The low three bits give the size and bit 3 the sign. From the initial state, code 7 gives 15 *
// 16 / 8 = 30, returns 30 * 16 = 480 and moves the index to 8, so the next step is 34.
int16 ADPCMInputStream::decodeOKI(byte code) {
	const int step = kOkiStepSize[_stepIndex[0]];
	int diff = ((2 * (code & 7) + 1) * step) / 8;
	if (code & 8)
		diff = -diff;
	const int sample = CLIP<int>(_last[0] + diff, -2048, 2048);
	_last[0] = sample;
	_stepIndex[0] = CLIP<int>(_stepIndex[0] + kStepAdjust[code & 7], 0, 48);
	// +2048 would give 32768.
	return Audio::clampSample(sample * 16);
}

// Like decodeOKI, but with full 16-bit values and separate state for each channel. From predictor
// 0 and index 0, code 7 gives 15 * 7 / 8 = 13 and moves the index to 8, where the step is 16.
int16 ADPCMInputStream::decodeMSIMA(byte code, int channel) {
	const int step = kImaStepSize[_stepIndex[channel]];
	int diff = ((2 * (code & 7) + 1) * step) / 8;
	if (code & 8)
		diff = -diff;
	const int sample = Audio::clampSample(_last[channel] + diff);
	// The clamped value is stored, so the next difference starts from what was really output.
	_last[channel] = sample;
	_stepIndex[channel] = CLIP<int>(_stepIndex[channel] + kStepAdjust[code & 7], 0, 88);
	return (int16)sample;
}

int ADPCMInputStream::readBufferOKI(int16 *buffer, int numSamples) {
	int count = takePending(buffer, 0, numSamples);
	byte data;
	while (count < numSamples && readBytes(&data, 1)) {
		buffer[count++] = decodeOKI(data >> 4);
		// Decoded even when the buffer is full: the byte is already consumed, and the next code
		// depends on the state this one leaves.
		const int16 second = decodeOKI(data & 0x0F);
		if (count < numSamples) {
			buffer[count++] = second;
		} else {
			_pending[0] = second;
			_pendingPos = 0;
			_pendingCount = 1;
		}
	}
	return count;
}

// Replaces the predictor and index of each channel, so no decoder state is carried over from the
// previous block.
bool ADPCMInputStream::startBlock() {
	const int channels = _channels == 1 ? 1 : 2;
	byte header[8];
	if (!readBytes(header, 4 * channels))
		return false;
	for (int c = 0; c < channels; ++c) {
		_last[c] = (int16)(header[4 * c] | (header[4 * c + 1] << 8));
		// The byte after the step index is reserved; a bad index is brought into range.
		_stepIndex[c] = CLIP<int>(header[4 * c + 2], 0, 88);
	}
	// At least 1, because the constructor ends streams whose blocks hold no more than their
	// headers.
	_blockLeft = _blockAlign - 4 * channels;
	return true;
}

int ADPCMInputStream::readBufferMSIMA1(int16 *buffer, int numSamples) {
	int count = takePending(buffer, 0, numSamples);
	byte data;
	while (count < numSamples) {
		if (_blockLeft == 0 && !startBlock())
			break;
		if (!readBytes(&data, 1))
			break;
		_blockLeft--;
		buffer[count++] = decodeMSIMA(data & 0x0F, 0);
		const int16 second = decodeMSIMA(data >> 4, 0);
		if (count < numSamples) {
			buffer[count++] = second;
		} else {
			_pending[0] = second;
			_pendingPos = 0;
			_pendingCount = 1;
		}
	}
	return count;
}

int ADPCMInputStream::readBufferMSIMA2(int16 *buffer, int numSamples) {
	int count = takePending(buffer, 0, numSamples);
	byte data[8];
	while (count < numSamples) {
		if (_blockLeft == 0 && !startBlock())
			break;
		// Codes come in groups of 4 bytes of the left and 4 of the right channel; the
		// bytes of a group cut short at the end of a block are dropped.
		if (_blockLeft < 8) {
			byte skip;
			while (_blockLeft > 0 && readBytes(&skip, 1))
				_blockLeft--;
			// Cleared even if the skipping stopped early; the next startBlock then fails and ends
			// the loop instead of coming back here for ever.
			_blockLeft = 0;
			continue;
		}
		if (!readBytes(data, 8))
			break;
		_blockLeft -= 8;

		// Eight frames; decode straight into the caller's buffer when they fit.
		int16 *out = (numSamples - count >= 16) ? buffer + count : _pending;
		for (int c = 0; c < 2; ++c) {
			for (int i = 0; i < 4; ++i) {
				const byte b = data[4 * c + i];
				out[4 * i + c] = decodeMSIMA(b & 0x0F, c);
				// Byte i of a channel holds its frames 2i and 2i + 1. For the right channel (c =
				// 1) and i = 1 they land in out[5] and out[7].
				out[4 * i + 2 + c] = decodeMSIMA(b >> 4, c);
			}
		}
		if (out == _pending) {
			_pendingPos = 0;
			_pendingCount = 16;
			// With room for 10 values, 10 are copied now and 6 stay for the next call.
			count = takePending(buffer, count, numSamples);
		} else {
			count += 16;
		}
	}
	return count;
}
