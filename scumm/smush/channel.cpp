// SMUSH sound channels: SAUD tracks of 8-bit samples and iMUS tracks of 8, 12 or 16 bits.
#include "scumm/smush/channel.h"

#include "common/debug.h"
#include "common/endian.h"
#include "scumm/debugger.h"
#include "scumm/smush/chunk.h"

#include <cstdlib>
#include <cstring>

namespace Scumm {

namespace {

// Rebuilds a video's sound tracks from pieces that may be cut at any byte. appendData strips the
// track header from the first piece, adds the rest to _tbuffer and runs processBuffer, which
// switches on _inData between parsing sub-chunk headers and moving sample bytes to _sbuffer.
// getSoundData takes from _sbuffer and lowers _dataSize, so outside SAUD pass-through _dataSize
// less the buffered bytes is what the current data sub-chunk still owes. setParameters belongs
// before the first appendData, as for SAUD it decides whether a header is expected. Malformed
// tracks end in error().
const uint32 kTrackTagSAUD = 0x53415544, kTrackTagSTRK = 0x5354524B, kTrackTagSMRK = 0x534D524B, kTrackTagSHDR = 0x53484452,
             kTrackTagSDAT = 0x53444154, kTrackTagIMUS = 0x694D5553, kTrackTagMAP = 0x4D415020, kTrackTagDATA = 0x44415441,
             kTrackTagFRMT = 0x46524D54, kTrackTagREGN = 0x5245474E, kTrackTagSTOP = 0x53544F50, kTrackTagTEXT = 0x54455854;

// The tag and size of a track's first piece; the tag must be the one given.
void readTrackHeader(Chunk &b, int32 size, uint32 tag, const char *message, bool withTag) {
	if (size <= 8)
		error("%s: a first piece of %d bytes holds no track header", message, (int)size);
	byte header[8];
	b.read(header, 8);
	if (READ_BE_UINT32(header) != tag) {
		if (withTag)
			error("%s : %X", message, READ_BE_UINT32(header));
		error("%s", message);
	}
}

} // End of anonymous namespace

// ---- track bytes ----

void TrackBytes::clear() {
	free(_data);
	_data = nullptr;
	_size = 0;
}

void TrackBytes::append(const byte *data, int32 n) {
	if (n <= 0)
		return;
	byte *joined = (byte *)realloc(_data, (size_t)_size + n);
	if (!joined)
		error("SaudChannel failed to allocate memory");
	memcpy(joined + _size, data, (size_t)n);
	_data = joined;
	_size += n;
}

// Chunk::read is fatal for a count of 0, so an empty piece returns early. The block grows before
// the read, which goes straight to its new end.
void TrackBytes::appendFrom(Chunk &b, int32 n) {
	if (n <= 0)
		return;
	byte *joined = (byte *)realloc(_data, (size_t)_size + n);
	if (!joined)
		error("saud_channel failed to allocate memory");
	_data = joined;
	b.read(_data + _size, (uint32)n);
	_size += n;
}

// The tail moves to the front of the block, so a data() pointer taken earlier then sees other
// bytes, or freed memory if everything was dropped.
void TrackBytes::dropFront(int32 n) {
	if (n >= _size) {
		clear();
		return;
	}
	memmove(_data, _data + n, (size_t)(_size - n));
	_size -= n;
}

// ---- SAUD ----

SaudChannel::SaudChannel(int32 track, int32 rate)
    : SmushChannel(track), _nbframes(0), _dataSize(-1), _frequency(rate), _inData(false), _markReached(false),
      _flags(0), _volume(0), _pan(0), _index(0), _keepSize(false) {}

bool SaudChannel::setParameters(int32 frames, int32 flags, int32 volume, int32 pan, int32 index) {
	_nbframes = frames;
	_flags = flags;
	_volume = volume;
	_pan = pan;
	_index = index;
	// A track joined midway has no SAUD header to read, and -2 makes appendData skip that step. In
	// pass-through _dataSize then stays at -2.
	if (index != 0) {
		_dataSize = -2;
		_keepSize = true;
		_inData = true;
	}
	return true;
}

// Pieces must arrive in sequence: after a first index of 0 come 1, then 2. Frame count and flags
// are fixed for the track; volume and pan may change with each piece.
bool SaudChannel::checkParameters(int32 index, int32 frames, int32 flags, int32 volume, int32 pan) {
	if (++_index != index)
		error("invalid index in SaudChannel::checkParameters()");
	if (_nbframes != frames)
		error("invalid duration in SaudChannel::checkParameters()");
	if (_flags != flags)
		error("invalid flags in SaudChannel::checkParameters()");
	_volume = volume;
	_pan = pan;
	return true;
}

bool SaudChannel::appendData(Chunk &b, int32 size) {
	if (_dataSize == -1) {
		readTrackHeader(b, size, kTrackTagSAUD, "Invalid Chunk for SaudChannel", true);
		_dataSize = -2;
		size -= 8;
	}
	_tbuffer.appendFrom(b, size);
	processBuffer();
	return true;
}

// Leaves _inData true when it stopped behind an SDAT header and false when it ran out of bytes,
// which is how processBuffer chooses between going on and waiting. Other sub-chunks are used up
// only when whole; until then their header is parsed again with each new piece.
int32 SaudChannel::handleSubTags() {
	const byte *p = _tbuffer.data();
	const int32 n = _tbuffer.size();
	int32 pos = 0;
	while (n - pos >= 8) {
		const uint32 tag = READ_BE_UINT32(p + pos), size = READ_BE_UINT32(p + pos + 4);
		if (tag == kTrackTagSDAT) {
			_inData = true;
			// Waiting samples are added because getSoundData will subtract them too. With 100
			// waiting and an SDAT of 400, _dataSize is 500 and processBuffer finds 500 - 100 = 400
			// bytes to come. The cap keeps a huge size from turning negative in the cast.
			_dataSize = _sbuffer.size() + (int32)(size > 0x3FFFFFFFu ? 0x3FFFFFFFu : size);
			return pos + 8;
		}
		if (tag != kTrackTagSTRK && tag != kTrackTagSMRK && tag != kTrackTagSHDR)
			error("unknown Chunk in SAUD track : %s ", chunkTypeName(tag));
		_inData = false;
		if ((uint64)size > (uint64)(n - pos - 8))
			break; // wait for the rest of it
		if (tag == kTrackTagSTRK && size != 14 && size != 10)
			error("STRK has an invalid size : %d", (int)size);
		if (tag == kTrackTagSHDR && size != 4)
			error("SHDR has an invalid size : %d", (int)size);
		if (tag == kTrackTagSMRK)
			_markReached = true;
		pos += 8 + (int32)size;
	}
	return pos;
}

void SaudChannel::processBuffer() {
	while (!_tbuffer.empty()) {
		if (_keepSize) {
			_sbuffer.append(_tbuffer.data(), _tbuffer.size());
			_tbuffer.clear();
			return;
		}
		if (_inData) {
			// SDAT bytes not yet among the samples.
			const int32 rest = _dataSize - _sbuffer.size();
			// If the piece ends exactly with the SDAT, _inData stays true; the next piece then
			// finds rest 0, moves nothing and goes on to the sub-chunk headers.
			if (rest >= _tbuffer.size()) {
				_sbuffer.append(_tbuffer.data(), _tbuffer.size());
				_tbuffer.clear();
				return;
			}
			_sbuffer.append(_tbuffer.data(), rest);
			_tbuffer.dropFront(rest);
			_inData = false;
			continue;
		}
		const int32 used = handleSubTags();
		_tbuffer.dropFront(used);
		if (!_inData)
			return; // an incomplete sub-chunk waits for the next piece
	}
}

bool SaudChannel::hasEnded() {
	return _markReached && _dataSize == 0 && _sbuffer.empty();
}

void SaudChannel::getSoundData(int16 *out, int32 count) {
	if (count > _sbuffer.size())
		count = _sbuffer.size();
	byte *o = (byte *)out;
	const byte *s = _sbuffer.data();
	for (int32 i = 0; i < count; i++) {
		// Flipping the top bit turns an unsigned sample into a signed one, stored as the high byte
		// for left and right: 0x80 becomes 0x0000 and 0xFF becomes 0x7F00. out needs 4 * count
		// bytes.
		o[4 * i] = o[4 * i + 2] = (byte)(s[i] ^ 0x80);
		o[4 * i + 1] = o[4 * i + 3] = 0;
	}
	if (!_keepSize)
		_dataSize -= count;
	_sbuffer.dropFront(count);
}

void SaudChannel::getSoundData(int8 *, int32) {
	error("8bit request for SAUD channel should never happen");
}

bool SaudChannel::getOutputFormat(int32 &rate, bool &stereo, bool &is16bit, int32 &volume, int32 &pan) {
	rate = _frequency;
	stereo = true;
	is16bit = true;
	volume = _volume;
	pan = _pan;
	return true;
}

// ---- iMUS ----

ImuseChannel::ImuseChannel(int32 track, int32)
    : SmushChannel(track), _srbufferSize(0), _dataSize(-1), _inData(false), _dataSeen(false), _volume(0), _pan(0),
      _bitsize(0), _rate(0), _channels(0) {}

ImuseChannel::~ImuseChannel() {
	if (!_sbuffer.empty())
		warning("_sbuffer should be 0 !!!");
}

// Three ranges of 64 flag values map to volumes 0 to 126 in steps of 2, so 163, 263 and 363 all
// give 126.
bool ImuseChannel::setParameters(int32, int32, int32 trackFlags, int32, int32) {
	if (trackFlags >= 1 && trackFlags <= 3)
		_volume = 127;
	else if (trackFlags >= 100 && trackFlags <= 163)
		_volume = 2 * (trackFlags - 100);
	else if (trackFlags >= 200 && trackFlags <= 263)
		_volume = 2 * (trackFlags - 200);
	else if (trackFlags >= 300 && trackFlags <= 363)
		_volume = 2 * (trackFlags - 300);
	else
		error("ImuseChannel::setParameters(): bad flags: %d", (int)trackFlags);
	_pan = 0;
	return true;
}

bool ImuseChannel::appendData(Chunk &b, int32 size) {
	if (_dataSize == -1) {
		readTrackHeader(b, size, kTrackTagIMUS, "Invalid Chunk for imuse_channel", false);
		_dataSize = -2;
		size -= 8;
	}
	_tbuffer.appendFrom(b, size);
	processBuffer();
	return true;
}

// pos can't pass size, because each sub-chunk is checked against what is left, so the unsigned
// subtraction doesn't wrap. Only FRMT changes the channel, and the first 8 of its 20 bytes are
// skipped.
void ImuseChannel::handleMap(const byte *data, uint32 size) {
	uint32 pos = 0;
	while (size - pos >= 8) {
		const uint32 tag = READ_BE_UINT32(data + pos), sub = READ_BE_UINT32(data + pos + 4);
		if ((uint64)sub > size - pos - 8)
			error("Unknown iMUS subChunk found : %s, %d", chunkTypeName(tag), (int)sub);
		const byte *c = data + pos + 8;
		switch (tag) {
		case kTrackTagFRMT:
			if (sub != 20)
				error("invalid size for FRMT Chunk");
			_bitsize = (int32)READ_BE_UINT32(c + 8);
			_rate = (int32)READ_BE_UINT32(c + 12);
			_channels = (int32)READ_BE_UINT32(c + 16);
			if (_channels != 1 && _channels != 2)
				error("iMUS track: %d channels", (int)_channels);
			if (_bitsize != 8 && _bitsize != 12 && _bitsize != 16)
				error("iMUS track: %d bits per sample", (int)_bitsize);
			if (_rate <= 0 || _rate > 65535)
				error("iMUS track: rate %d", (int)_rate);
			break;
		case kTrackTagREGN:
			if (sub != 8)
				error("invalid size for REGN Chunk");
			break;
		case kTrackTagSTOP:
			if (sub != 4)
				error("invalid size for STOP Chunk");
			break;
		case kTrackTagTEXT:
			break;
		default:
			error("Unknown iMUS subChunk found : %s, %d", chunkTypeName(tag), (int)sub);
		}
		pos += 8 + sub;
	}
}

// Two 12-bit samples share 3 bytes, one stereo frame or two mono ones, so the channel count
// doesn't matter there. 16-bit stereo gives 4, 8-bit mono 1.
int32 ImuseChannel::frameBytes() const {
	if (_bitsize == 12)
		return 3;
	return (_bitsize > 8 ? 2 : 1) * (_channels == 2 ? 2 : 1);
}

int32 ImuseChannel::handleSubTags() {
	const byte *p = _tbuffer.data();
	const int32 n = _tbuffer.size();
	int32 pos = 0;
	while (n - pos >= 8) {
		const uint32 tag = READ_BE_UINT32(p + pos), size = READ_BE_UINT32(p + pos + 4);
		if (tag == kTrackTagDATA) {
			if (_bitsize == 0)
				error("iMUS track: DATA before its FRMT");
			_inData = true;
			_dataSeen = true;
			_dataSize = _srbufferSize + (int32)(size > 0x3FFFFFFFu ? 0x3FFFFFFFu : size);
			if (size % (uint32)frameBytes() != 0)
				debugChannel(DEBUG_SMUSH, "Invalid iMUS sound data size : (%d %% %d) != 0, correcting...", (int)size,
				             (int)frameBytes());
			return pos + 8;
		}
		if (tag != kTrackTagMAP)
			error("unknown Chunk in iMUS track : %s ", chunkTypeName(tag));
		_inData = false;
		if ((uint64)size > (uint64)(n - pos - 8))
			break; // the rest of the map comes with the next piece
		handleMap(p + pos + 8, size);
		pos += 8 + (int32)size;
	}
	return pos;
}

void ImuseChannel::takeSamples(int32 n) {
	const byte *src = _tbuffer.data();
	if (_bitsize == 12) {
		const int32 groups = n / 3;
		byte *wide = (byte *)malloc((size_t)groups * 4 + 1);
		if (!wide)
			error("imuse_channel failed to allocate memory");
		for (int32 i = 0; i < groups; i++) {
			const byte b0 = src[3 * i], b1 = src[3 * i + 1], b2 = src[3 * i + 2];
			// The middle byte holds the top four bits of both samples, the low nibble for the
			// first. Bytes 0x34 0x82 0x10 give 0x234 and 0x810; times 16 less 32768 centres them
			// on zero, so 0x810 becomes 256.
			const int s1 = b0 + 256 * (b1 & 0x0F), s2 = b2 + 16 * (b1 & 0xF0);
			WRITE_BE_UINT16(wide + 4 * i, (uint16)(s1 * 16 - 32768));
			WRITE_BE_UINT16(wide + 4 * i + 2, (uint16)(s2 * 16 - 32768));
		}
		_sbuffer.append(wide, groups * 4);
		free(wide);
	} else {
		_sbuffer.append(src, n);
	}
	// Counted in raw bytes like _dataSize, not in widened ones: 3000 bytes of 12-bit data add 3000
	// here but 4000 to _sbuffer.
	_srbufferSize += n;
	_tbuffer.dropFront(n);
}

void ImuseChannel::processBuffer() {
	while (!_tbuffer.empty()) {
		if (_inData) {
			const int32 rest = _dataSize - _srbufferSize;
			const int32 unit = frameBytes();
			if (rest >= _tbuffer.size()) {
				// Whole sample frames only; the bytes of a cut frame wait for the next piece.
				takeSamples(_tbuffer.size() - _tbuffer.size() % unit);
				return;
			}
			// The end of DATA: bytes of a last, incomplete frame are dropped.
			const int32 whole = rest - rest % unit;
			// With a unit of 4 and 1002 bytes left, 1000 are taken and 2 dropped. Taking those 2
			// off _dataSize too lets it come down to 0 once the samples are handed out, as
			// hasEnded requires.
			takeSamples(whole);
			_tbuffer.dropFront(rest - whole);
			_dataSize -= rest - whole;
			_inData = false;
			continue;
		}
		const int32 used = handleSubTags();
		_tbuffer.dropFront(used);
		if (!_inData)
			return;
	}
}

// _dataSize is also negative before the first DATA, so _dataSeen has to tell that state from a
// finished track.
bool ImuseChannel::hasEnded() {
	return _dataSeen && _dataSize <= 0 && _sbuffer.empty();
}

// 12-bit samples were widened to 16 bits, so they too take 2 bytes: 4000 buffered bytes of 12-bit
// stereo are 1000 frames.
int32 ImuseChannel::pendingSampleCount() {
	int32 n = _sbuffer.size();
	if (_channels == 2)
		n /= 2;
	if (_bitsize > 8)
		n /= 2;
	return n;
}

// count must be exactly pendingSampleCount(): a partial hand-out is fatal, and so is a call once
// _dataSize is down to 0.
void ImuseChannel::getSoundData(int16 *out, int32 count) {
	if (_dataSize <= 0 || _bitsize <= 8)
		error("invalid call to imuse_channel::read_sound_data()");
	const int32 bytes = count * _channels * 2;
	if (bytes != _sbuffer.size())
		error("invalid call to imuse_channel::read_sound_data()");
	memcpy(out, _sbuffer.data(), (size_t)bytes);
	_sbuffer.clear();
	// Both counters fall by the same raw amount, so what processBuffer still expects is unchanged:
	// 5000 - 3000 before, 2000 - 0 after.
	_dataSize -= _srbufferSize;
	_srbufferSize = 0;
}

void ImuseChannel::getSoundData(int8 *out, int32 count) {
	if (_dataSize <= 0 || _bitsize > 8)
		error("invalid call to imuse_channel::read_sound_data()");
	const int32 bytes = count * _channels;
	if (bytes != _sbuffer.size())
		error("invalid call to imuse_channel::read_sound_data()");
	memcpy(out, _sbuffer.data(), (size_t)bytes);
	_sbuffer.clear();
	_dataSize -= _srbufferSize;
	_srbufferSize = 0;
}

bool ImuseChannel::getOutputFormat(int32 &rate, bool &stereo, bool &is16bit, int32 &volume, int32 &pan) {
	rate = _rate;
	stereo = _channels == 2;
	is16bit = _bitsize > 8;
	volume = _volume;
	pan = _pan;
	return true;
}

} // End of namespace Scumm
