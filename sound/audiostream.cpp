// Raw PCM memory streams and the lookup of compressed sound files.
#include "sound/audiostream.h"

#include "common/debug.h"
#include "common/file.h"
#include "sound/mp3.h"
#include "sound/vorbis.h"

#include <cstdlib>
#include <cstring>

namespace {

// openStreamFile tries the extensions in table order and keeps the first stream that an open
// function returns. A null extension ends the table.
struct StreamFileFormat {
	const char *formatName;
	const char *fileExtension;
	// Takes an open file and a byte count; takes a reference on the file if it keeps it.
	AudioStream *(*openStreamFile)(Common::File *file, uint32 size);
};

const StreamFileFormat kStreamFileFormats[] = {
	{ "Ogg Vorbis", "ogg", makeVorbisStream },
	{ "Mpeg Layer 3", "mp3", makeMP3Stream },
	{ 0, 0, 0 }
};

// Converts the sample at ptr to signed 16 bits.
template<bool is16Bit, bool isUnsigned, bool isLE>
inline int16 readSample(const byte *ptr) {
	// Eight-bit samples fill the high byte. Flipping the top bit recentres unsigned data: byte
	// 0x80 becomes 0x8000 and then 0, and 0xFF becomes 0x7F00.
	uint16 v;
	if (is16Bit)
		v = isLE ? (uint16)((ptr[1] << 8) | ptr[0]) : (uint16)((ptr[0] << 8) | ptr[1]);
	else
		v = (uint16)(ptr[0] << 8);
	if (isUnsigned)
		v ^= 0x8000;
	return (int16)v;
}

// Plays a PCM buffer held in memory, once or with a loop region after the first pass.
template<bool stereo, bool is16Bit, bool isUnsigned, bool isLE>
class LinearMemoryStream : public AudioStream {
public:
	// All lengths and offsets are in bytes. The first pass plays the whole buffer, even past the
	// loop region; loopOffset is used as given, so it must fall on a frame boundary.
	LinearMemoryStream(int rate, const byte *data, uint len, uint loopOffset, uint loopLen, bool autoFree)
		: _pos(data), _end(data), _loopStart(0), _loopEnd(0), _rate(rate), _ownedBuffer(autoFree ? data : 0) {
		// A trailing part of a frame is never read: the reader only takes whole frames.
		_end = data + len / kFrameSize * kFrameSize;
		// An offset at or past the end gives a stream that plays once, and len - loopOffset below
		// can't wrap.
		if (loopLen != 0 && loopOffset < len) {
			if (loopLen > len - loopOffset)
				loopLen = len - loopOffset;
			// In 16-bit stereo a frame is 4 bytes, so a loop of 10 bytes is cut to 8; otherwise
			// left and right would swap at each repeat.
			loopLen = loopLen / kFrameSize * kFrameSize;
			if (loopLen != 0) {
				_loopStart = data + loopOffset;
				_loopEnd = _loopStart + loopLen;
			}
		}
	}

	~LinearMemoryStream() {
		// The buffer must come from malloc when autoFree is set. Otherwise the pointer is null and
		// free does nothing.
		free(const_cast<byte *>(_ownedBuffer));
	}

	int readBuffer(int16 *buffer, int numSamples) {
		int count = 0;
		while (count < numSamples && _pos < _end) {
			int avail = (int)((_end - _pos) / kStep);
			// Stops at the request or at the end of the current pass, whichever is nearer. Asked
			// for 100 with 30 left and a loop of 40, the rounds bring count to 30, 70 and 100.
			int limit = (numSamples - count < avail) ? numSamples : count + avail;
			const byte *pos = _pos;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
			if (is16Bit && isLE && !isUnsigned) {
				// Already this machine's samples.
				memcpy(buffer + count, pos, (size_t)(limit - count) * 2);
				pos += (size_t)(limit - count) * 2;
				count = limit;
			}
#endif
			while (count < limit) {
				buffer[count++] = readSample<is16Bit, isUnsigned, isLE>(pos);
				pos += kStep;
			}
			_pos = pos;
			// Wrapping at once, not on the next call, keeps _pos below _end, so a looping stream
			// never reports itself drained. From here on _end is the end of the loop region.
			if (_loopStart && _pos >= _end) {
				_pos = _loopStart;
				_end = _loopEnd;
			}
		}
		return count;
	}

	bool isStereo() const { return stereo; }
	bool isDrained() const { return _pos >= _end; }
	int getRate() const { return _rate; }

private:
	enum {
		kStep = is16Bit ? 2 : 1,
		kFrameSize = kStep * (stereo ? 2 : 1)
	};

	const byte *_pos;
	const byte *_end;
	const byte *_loopStart;
	const byte *_loopEnd;
	int _rate;
	// Kept apart from _pos, which moves, because free needs the address of the block's start.
	const byte *_ownedBuffer;
};

// Turns the run-time flags into template arguments, so the sample loop doesn't test the format at
// run time. The byte order flag has no effect on 8-bit data.
template<bool stereo>
AudioStream *makeForChannels(int rate, byte flags, const byte *data, uint32 len, uint32 loopOffset, uint32 loopLen) {
	const bool autoFree = (flags & kRawAutoFree) != 0;
	const bool isUnsigned = (flags & kRawUnsigned) != 0;
	if (flags & kRaw16Bits) {
		if (flags & kRawLittleEndian) {
			if (isUnsigned)
				return new LinearMemoryStream<stereo, true, true, true>(rate, data, len, loopOffset, loopLen, autoFree);
			return new LinearMemoryStream<stereo, true, false, true>(rate, data, len, loopOffset, loopLen, autoFree);
		}
		if (isUnsigned)
			return new LinearMemoryStream<stereo, true, true, false>(rate, data, len, loopOffset, loopLen, autoFree);
		return new LinearMemoryStream<stereo, true, false, false>(rate, data, len, loopOffset, loopLen, autoFree);
	}
	if (isUnsigned)
		return new LinearMemoryStream<stereo, false, true, false>(rate, data, len, loopOffset, loopLen, autoFree);
	return new LinearMemoryStream<stereo, false, false, false>(rate, data, len, loopOffset, loopLen, autoFree);
}

} // End of anonymous namespace

// The samples are not copied, so data must stay valid as long as the stream. With kRawAutoFree the
// stream frees it.
AudioStream *makeRawMemoryStream(int rate, byte flags, const byte *data, uint32 len, uint32 loopOffset, uint32 loopLen) {
	if (flags & kRawStereo)
		return makeForChannels<true>(rate, flags, data, len, loopOffset, loopLen);
	return makeForChannels<false>(rate, flags, data, len, loopOffset, loopLen);
}

AudioStream *AudioStream::openStreamFile(const char *filename) {
	char buffer[1024];
	const size_t len = strlen(filename);
	// The dot, a three-letter extension and the final zero take 5 bytes. The longest name
	// accepted, 1017 characters, therefore fits; a longer extension in the table needs this margin
	// checked.
	if (len + 6 >= sizeof(buffer)) {
		warning("AudioStream: file name too long: %.32s...", filename);
		return 0;
	}
	memcpy(buffer, filename, len);
	buffer[len] = '.';
	char *ext = buffer + len + 1;

	AudioStream *stream = 0;
	Common::File *fileHandle = new Common::File();
	for (int i = 0; kStreamFileFormats[i].fileExtension && !stream; ++i) {
		strcpy(ext, kStreamFileFormats[i].fileExtension);
		// Still open if the previous format's file was found but gave no stream; the same File
		// object is used for the next name.
		if (fileHandle->isOpen())
			fileHandle->close();
		if (fileHandle->open(buffer))
			stream = kStreamFileFormats[i].openStreamFile(fileHandle, fileHandle->size());
	}
	// Deletes the file unless a stream kept a reference.
	fileHandle->decRef();

	if (!stream)
		debug(1, "AudioStream: Could not open compressed AudioFile %s", filename);
	return stream;
}
