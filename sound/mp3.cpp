// MP3 decoding with libmad, as a stream and as a CD-track replacement.
#include "sound/mp3.h"

#include "common/debug.h"
#include "common/file.h"
#include "sound/audiostream.h"

#include <mad.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Bytes read from a file at a time while streaming.
const uint32 kStreamBufferSize = 0x20000;
// Bytes of the start of a track file scanned for its first frames.
const uint32 kScanBufferSize = 8192;

// A libmad sample (28 fraction bits) to 16 bits with rounding and clipping.
inline int16 scaleSample(mad_fixed_t sample) {
	int64 t = (int64)sample + (1 << (MAD_F_FRACBITS - 16));
	if (t >= MAD_F_ONE)
		t = MAD_F_ONE - 1;
	else if (t < -MAD_F_ONE)
		t = -MAD_F_ONE;
	return (int16)(t >> (MAD_F_FRACBITS + 1 - 16));
}

class MP3InputStream : public AudioStream {
public:
	MP3InputStream(Common::File *file, uint32 size);
	MP3InputStream(Common::File *file, mad_timer_t duration);
	~MP3InputStream();

	int readBuffer(int16 *buffer, int numSamples);
	bool isStereo() const { return _isStereo; }
	bool isDrained() const;
	int getRate() const { return (int)_madFrame.header.samplerate; }

private:
	// streaming: keep reading from _file; else all the data is read at once and the
	// file is let go before decoding starts.
	void init(bool streaming);
	void decodeNextFrame(bool first);

	mad_stream _madStream;
	mad_frame _madFrame;
	mad_synth _madSynth;
	mad_timer_t _duration;
	uint32 _posInFrame;
	uint32 _bufferSize;
	int _size;
	bool _isStereo;
	int _curChannel;
	Common::File *_file;
	byte *_buffer;
	// The requested duration has run out: the stream ends after the current frame.
	bool _durationEnded;
};

MP3InputStream::MP3InputStream(Common::File *file, uint32 size)
	: _duration(mad_timer_zero), _posInFrame(0), _bufferSize(size ? size : kStreamBufferSize), _size(0),
	  _isStereo(false), _curChannel(0), _file(file), _buffer(0), _durationEnded(false) {
	if (size) {
		// The size may come from a game's own tables: never ask for more than the file holds.
		const uint32 fileSize = file->size();
		const uint32 pos = file->pos();
		const uint32 left = fileSize > pos ? fileSize - pos : 0;
		if (_bufferSize > left)
			_bufferSize = left;
	} else {
		_file->incRef();
	}
	init(size == 0);
}

MP3InputStream::MP3InputStream(Common::File *file, mad_timer_t duration)
	: _duration(duration), _posInFrame(0), _bufferSize(kStreamBufferSize), _size(0),
	  _isStereo(false), _curChannel(0), _file(file), _buffer(0), _durationEnded(false) {
	_file->incRef();
	init(true);
}

MP3InputStream::~MP3InputStream() {
	mad_synth_finish(&_madSynth);
	mad_frame_finish(&_madFrame);
	mad_stream_finish(&_madStream);
	free(_buffer);
	if (_file)
		_file->decRef();
}

void MP3InputStream::init(bool streaming) {
	mad_stream_init(&_madStream);
	mad_frame_init(&_madFrame);
	mad_synth_init(&_madSynth);
	_madSynth.pcm.length = 0;

	_isStereo = false;
	_curChannel = 0;

	Common::File *file = _file;
	if (!streaming)
		_file = 0;

	_buffer = (byte *)malloc(_bufferSize + MAD_BUFFER_GUARD);
	if (!_buffer) {
		warning("MP3InputStream: Failed to read MP3 data");
		_size = -1;
		return;
	}
	memset(_buffer, 0, _bufferSize + MAD_BUFFER_GUARD);

	_size = _bufferSize ? (int)file->read(_buffer, _bufferSize) : 0;
	if (_size <= 0) {
		warning("MP3InputStream: Failed to read MP3 data");
		_size = -1;
		return;
	}

	mad_stream_buffer(&_madStream, _buffer, _size);
	decodeNextFrame(true);

	switch (_madFrame.header.mode) {
	case MAD_MODE_SINGLE_CHANNEL:
		_isStereo = false;
		break;
	case MAD_MODE_DUAL_CHANNEL:
	case MAD_MODE_JOINT_STEREO:
	case MAD_MODE_STEREO:
		_isStereo = true;
		break;
	default:
		warning("MP3InputStream: Cannot determine number of channels");
		break;
	}
}

void MP3InputStream::decodeNextFrame(bool first) {
	if (_durationEnded) {
		_size = -1;
		return;
	}

	while (mad_frame_decode(&_madFrame, &_madStream) == -1) {
		if (_madStream.error == MAD_ERROR_BUFLEN) {
			if (!_file)
				_size = -1;
			if (_size <= 0)
				return;

			// Keep the bytes of the incomplete frame and read more behind them.
			uint32 offset;
			if (!_madStream.next_frame) {
				offset = 0;
				memset(_buffer, 0, _bufferSize + MAD_BUFFER_GUARD);
			} else {
				offset = (uint32)(_madStream.bufend - _madStream.next_frame);
				memmove(_buffer, _madStream.next_frame, offset);
			}
			_size = (int)_file->read(_buffer + offset, _bufferSize - offset);
			if (_size <= 0)
				return;
			_madStream.error = MAD_ERROR_NONE;
			mad_stream_buffer(&_madStream, _buffer, _size + offset);
		} else if (MAD_RECOVERABLE(_madStream.error)) {
			debug(6, "MP3InputStream: Recoverable error...");
		} else {
			error("MP3InputStream: Unrecoverable error");
		}
	}

	if (_file && mad_timer_compare(_duration, mad_timer_zero) > 0) {
		mad_timer_t frameDuration = _madFrame.header.duration;
		mad_timer_negate(&frameDuration);
		mad_timer_add(&_duration, frameDuration);
		// The frame that uses up the time still plays; the stream ends after it.
		if (!first && mad_timer_compare(_duration, mad_timer_zero) <= 0)
			_durationEnded = true;
	}

	mad_synth_frame(&_madSynth, &_madFrame);
	_posInFrame = 0;
}

bool MP3InputStream::isDrained() const {
	return _size < 0 || _posInFrame >= _madSynth.pcm.length;
}

int MP3InputStream::readBuffer(int16 *buffer, int numSamples) {
	int count = 0;
	while (count < numSamples && _size >= 0 && _posInFrame < _madSynth.pcm.length) {
		const mad_fixed_t *left = &_madSynth.pcm.samples[0][_posInFrame];
		const int framesLeft = (int)(_madSynth.pcm.length - _posInFrame);
		if (_isStereo) {
			// Whole frames only: an odd request leaves its last value unwritten.
			int frames = (numSamples - count) / 2;
			if (frames == 0)
				break;
			if (frames > framesLeft)
				frames = framesLeft;
			const mad_fixed_t *right = &_madSynth.pcm.samples[1][_posInFrame];
			for (int i = 0; i < frames; ++i) {
				buffer[count++] = scaleSample(left[i]);
				buffer[count++] = scaleSample(right[i]);
			}
			_posInFrame += frames;
		} else {
			int frames = numSamples - count;
			if (frames > framesLeft)
				frames = framesLeft;
			for (int i = 0; i < frames; ++i)
				buffer[count++] = scaleSample(left[i]);
			_posInFrame += frames;
		}
		if (_posInFrame >= _madSynth.pcm.length)
			decodeNextFrame(false);
	}
	return count;
}

class MP3TrackInfo : public DigitalTrackInfo {
public:
	explicit MP3TrackInfo(Common::File *file);
	~MP3TrackInfo();

	bool error() { return _errorFlag; }
	void play(Audio::Mixer *mixer, Audio::SoundHandle *handle, int startFrame, int duration);

private:
	mad_header _mp3Header;
	uint32 _size;
	Common::File *_file;
	bool _errorFlag;
};

MP3TrackInfo::MP3TrackInfo(Common::File *file) : _size(0), _file(0), _errorFlag(true) {
	mad_stream stream;
	mad_frame frame;
	byte buf[kScanBufferSize + MAD_BUFFER_GUARD];
	uint32 held = 0;
	int found = 0;

	memset(buf, 0, sizeof(buf));
	mad_header_init(&_mp3Header);
	mad_stream_init(&stream);
	mad_frame_init(&frame);

	for (;;) {
		if (held < kScanBufferSize) {
			const uint32 got = file->read(buf + held, kScanBufferSize - held);
			if (got == 0)
				break;
			held += got;
		}

		mad_stream_buffer(&stream, buf, held);
		for (;;) {
			if (mad_frame_decode(&frame, &stream) == 0 || stream.error == MAD_ERROR_BADCRC) {
				_mp3Header = frame.header;
				if (++found == 2)
					break;
			} else if (!MAD_RECOVERABLE(stream.error)) {
				break;
			}
		}

		if (found || stream.error != MAD_ERROR_BUFLEN)
			break;

		// Keep the bytes from the next frame on and read more behind them.
		const byte *next = stream.next_frame ? stream.next_frame : buf;
		const uint32 kept = (uint32)(stream.bufend - next);
		if (kept >= kScanBufferSize)
			break; // no progress is possible
		memmove(buf, next, kept);
		held = kept;
	}

	mad_frame_finish(&frame);
	mad_stream_finish(&stream);

	// A free-format header without a bit rate cannot be played by position.
	if (!found || _mp3Header.bitrate == 0) {
		warning("Invalid file format");
		return;
	}
	_size = file->size();
	_file = file;
	_errorFlag = false;
}

MP3TrackInfo::~MP3TrackInfo() {
	// Streams still playing from the file hold references of their own.
	if (!_errorFlag)
		_file->decRef();
}

void MP3TrackInfo::play(Audio::Mixer *mixer, Audio::SoundHandle *handle, int startFrame, int duration) {
	const uint32 bitrate = (uint32)_mp3Header.bitrate;
	_file->seek((int32)(((bitrate / 200) * (uint32)startFrame) / 3), SEEK_SET);

	mad_timer_t durationTime;
	if (duration) {
		mad_timer_set(&durationTime, duration / 75, duration % 75, 75);
	} else {
		const uint64 bits = (uint64)_size * 8;
		mad_timer_set(&durationTime, (unsigned long)(bits / bitrate), (unsigned long)(bits % bitrate), bitrate);
	}

	AudioStream *input = new MP3InputStream(_file, durationTime);
	mixer->playInputStream(Audio::Mixer::kSoundTypeMusic, handle, input, -1, 255, 0, true, false);
}

} // End of anonymous namespace

AudioStream *makeMP3Stream(Common::File *file, uint32 size) {
	return new MP3InputStream(file, size);
}

DigitalTrackInfo *openMP3TrackInfo(int track) {
	char trackName[32];
	snprintf(trackName, sizeof(trackName), "track%d.mp3", track);

	Common::File *file = new Common::File();
	if (!file->open(trackName)) {
		delete file;
		return 0;
	}
	MP3TrackInfo *trackInfo = new MP3TrackInfo(file);
	if (!trackInfo->error())
		return trackInfo;
	delete trackInfo;
	delete file;
	return 0;
}
