// Ogg Vorbis decoding with Tremor over a stretch of a file, as a stream and as a
// CD-track replacement.
#include "sound/vorbis.h"

#include "common/debug.h"
#include "common/file.h"
#include "sound/audiostream.h"
#include "sound/mp3.h"

#include <tremor/ivorbiscodec.h>
#include <tremor/ivorbisfile.h>

#include <cstdio>
#include <cstring>

namespace {

// The data source handed to Tremor: a stretch [start, start + len) of a file.
struct VorbisFileSource {
	Common::File *file; // one reference held
	uint32 start;
	uint32 currPos;     // relative to start
	uint32 len;
};

size_t readWrap(void *ptr, size_t size, size_t nmemb, void *datasource) {
	VorbisFileSource *f = (VorbisFileSource *)datasource;
	if (size == 0)
		return 0;
	uint64 wanted = (uint64)size * nmemb;
	// Never read outside the stretch.
	if ((int32)f->currPos < 0 || f->currPos >= f->len)
		return 0;
	if (wanted > f->len - f->currPos)
		wanted = f->len - f->currPos;
	f->file->seek((int32)(f->start + f->currPos), SEEK_SET);
	const uint32 got = f->file->read(ptr, (uint32)wanted);
	f->currPos += got;
	return got / size;
}

int seekWrap(void *datasource, ogg_int64_t offset, int whence) {
	VorbisFileSource *f = (VorbisFileSource *)datasource;
	ogg_int64_t target;
	if (whence == SEEK_SET)
		target = offset + f->start;
	else if (whence == SEEK_END)
		target = offset + f->start + f->len;
	else
		// Relative to this source's position: the file may be shared with another reader.
		target = offset + f->start + f->currPos;
	if (target < 0 || target > 0x7FFFFFFF)
		return -1;
	f->file->seek((int32)target, SEEK_SET);
	f->currPos = f->file->pos() - f->start;
	return (int)f->currPos;
}

int closeWrap(void *datasource) {
	VorbisFileSource *f = (VorbisFileSource *)datasource;
	f->file->decRef();
	delete f;
	return 0;
}

long tellWrap(void *datasource) {
	VorbisFileSource *f = (VorbisFileSource *)datasource;
	return (long)f->currPos;
}

ov_callbacks makeCallbacks() {
	ov_callbacks callbacks;
	callbacks.read_func = readWrap;
	callbacks.seek_func = seekWrap;
	callbacks.close_func = closeWrap;
	callbacks.tell_func = tellWrap;
	return callbacks;
}

// Opens Tremor over a stretch of the file; the source takes a file reference on success.
bool openSource(Common::File *file, uint32 start, uint32 len, OggVorbis_File *ovFile) {
	VorbisFileSource *source = new VorbisFileSource;
	source->file = file;
	source->start = start;
	source->currPos = 0;
	source->len = len;
	// Tremor does not close the source when the opening fails.
	if (ov_open_callbacks(source, ovFile, 0, 0, makeCallbacks()) < 0) {
		delete source;
		return false;
	}
	file->incRef();
	return true;
}

class VorbisInputStream : public AudioStream {
public:
	// duration: samples per channel from the current position; 0 plays to the end.
	VorbisInputStream(OggVorbis_File *file, int64 duration, bool deleteFileAfterUse);
	~VorbisInputStream();

	int readBuffer(int16 *buffer, int numSamples);
	bool isStereo() const { return _numChannels >= 2; }
	bool isDrained() const { return _pos >= _bufferEnd; }
	int getRate() const { return _rate; }

private:
	enum { kBufferValues = 4096 };

	void refill();

	OggVorbis_File *_ovFile;
	int64 _endPos;
	int _numChannels;
	int16 _buffer[kBufferValues];
	int16 *_bufferEnd;
	int16 *_pos;
	bool _deleteFileAfterUse;
	int _rate;
};

VorbisInputStream::VorbisInputStream(OggVorbis_File *file, int64 duration, bool deleteFileAfterUse)
	: _ovFile(file), _endPos(0), _numChannels(1), _bufferEnd(_buffer), _pos(_buffer), _deleteFileAfterUse(deleteFileAfterUse), _rate(0) {
	const vorbis_info *info = ov_info(_ovFile, -1);
	if (info) {
		_numChannels = info->channels;
		_rate = (int)info->rate;
	}
	if (duration)
		_endPos = ov_pcm_tell(_ovFile) + duration;
	else
		_endPos = ov_pcm_total(_ovFile, -1);
	refill();
}

VorbisInputStream::~VorbisInputStream() {
	ov_clear(_ovFile);
	if (_deleteFileAfterUse)
		delete _ovFile;
}

int VorbisInputStream::readBuffer(int16 *buffer, int numSamples) {
	int count = 0;
	while (count < numSamples && _pos < _bufferEnd) {
		int n = (int)(_bufferEnd - _pos);
		if (n > numSamples - count)
			n = numSamples - count;
		memcpy(buffer + count, _pos, n * sizeof(int16));
		_pos += n;
		count += n;
		if (_pos >= _bufferEnd)
			refill();
	}
	return count;
}

void VorbisInputStream::refill() {
	uint len_left = sizeof(_buffer);
	char *read_pos = (char *)_buffer;

	while (len_left > 0 && ov_pcm_tell(_ovFile) < _endPos) {
		const long result = ov_read(_ovFile, read_pos, (int)len_left, 0);
		if (result == OV_HOLE) {
			warning("Corrupted data in Vorbis file");
		} else if (result <= 0) {
			if (result < 0)
				debug(1, "Decode error %ld in Vorbis file", result);
			memset(read_pos, 0, len_left);
			break;
		} else {
			len_left -= (uint)result;
			read_pos += result;
		}
	}

	_pos = _buffer;
	// Whole values only.
	_bufferEnd = _buffer + ((read_pos - (char *)_buffer) / (int)sizeof(int16));
}

class VorbisTrackInfo : public DigitalTrackInfo {
public:
	explicit VorbisTrackInfo(Common::File *file);
	~VorbisTrackInfo();

	bool error() { return _errorFlag; }
	void play(Audio::Mixer *mixer, Audio::SoundHandle *handle, int startFrame, int duration);

private:
	// True on failure.
	bool openTrack();

	Common::File *_file;
	OggVorbis_File _ovFile;
	bool _errorFlag;
};

VorbisTrackInfo::VorbisTrackInfo(Common::File *file) : _file(file), _errorFlag(false) {
	memset(&_ovFile, 0, sizeof(_ovFile));
	if (openTrack()) {
		warning("Invalid file format");
		_errorFlag = true;
		_file = 0;
		return;
	}
	_file->incRef();
	// The trial opening is closed again; its close drops the reference it took.
	ov_clear(&_ovFile);
}

VorbisTrackInfo::~VorbisTrackInfo() {
	if (!_errorFlag) {
		ov_clear(&_ovFile);
		_file->decRef();
	}
}

bool VorbisTrackInfo::openTrack() {
	_file->seek(0, SEEK_SET);
	return !openSource(_file, 0, _file->size(), &_ovFile);
}

void VorbisTrackInfo::play(Audio::Mixer *mixer, Audio::SoundHandle *handle, int startFrame, int duration) {
	if (openTrack()) {
		warning("Invalid file format");
		return;
	}
	ov_time_seek(&_ovFile, (ogg_int64_t)(startFrame / 75.0 * 1000.0));

	// 64-bit: duration x rate passes 32 bits after about ten minutes.
	const vorbis_info *info = ov_info(&_ovFile, -1);
	const int64 rate = info ? info->rate : 0;
	const int64 samples = (int64)duration * rate / 75;

	AudioStream *input = new VorbisInputStream(&_ovFile, samples, false);
	mixer->playInputStream(Audio::Mixer::kSoundTypeMusic, handle, input, -1, 255, 0, true, false);
}

} // End of anonymous namespace

AudioStream *makeVorbisStream(Common::File *file, uint32 size) {
	OggVorbis_File *ovFile = new OggVorbis_File;
	memset(ovFile, 0, sizeof(*ovFile));
	if (!openSource(file, file->pos(), size, ovFile)) {
		warning("Invalid file format");
		delete ovFile;
		return 0;
	}
	return new VorbisInputStream(ovFile, 0, true);
}

DigitalTrackInfo *openVorbisTrackInfo(int track) {
	char trackName[32];
	snprintf(trackName, sizeof(trackName), "track%d.ogg", track);

	Common::File *file = new Common::File();
	if (!file->open(trackName)) {
		delete file;
		return 0;
	}
	VorbisTrackInfo *trackInfo = new VorbisTrackInfo(file);
	file->decRef();
	if (trackInfo->error()) {
		delete trackInfo;
		return 0;
	}
	return trackInfo;
}
