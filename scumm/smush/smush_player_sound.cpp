// The SMUSH player's sound: PSAD pieces of SAUD tracks, IACT pieces of iMUS tracks or The
// Curse of Monkey Island's own audio stream, and a compressed track beside the SAN file.
#include "scumm/smush/smush_player.h"

#include "common/debug.h"
#include "common/endian.h"
#include "scumm/debugger.h"
#include "scumm/music_stream.h"
#include "scumm/scumm.h"
#include "scumm/smush/channel.h"
#include "scumm/smush/chunk.h"
#include "scumm/smush/smush_mixer.h"
#include "sound/audiostream.h"
#include "sound/mp3.h"
#include "sound/vorbis.h"

#include <cstdlib>
#include <cstring>

namespace Scumm {

namespace {

// Checks the headers of the video's sound chunks and passes their audio on by one of two paths.
// Track pieces go to a channel in _channelMixer, looked up by track number and created on first
// use, while The Curse of Monkey Island's IACT audio is reassembled into blocks in _iactAssembly,
// decoded and appended to one stream on the system mixer. Those blocks ignore chunk borders, so
// _iactFill and _iactSkip carry the state from one chunk to the next, and chunks must come in file
// order. A compressed track found beside the video plays on its own handle.
const uint32 kSoundTagPSAD = 0x50534144, kSoundTagIACT = 0x49414354;
const uint32 kIactStreamSize = 400000;
const int kIactHeaderSize = 18;

} // End of anonymous namespace

void SmushPlayer::handleSoundFrame(Chunk &b) {
	expectChunk(b, kSoundTagPSAD, 0);
	debugChannel(DEBUG_SMUSH, "SmushPlayer::handleSoundFrame()");
	// The four words and two bytes read below make 10 bytes, and the same 10 are taken off the
	// size handed on, so a shorter chunk would give a negative length.
	if (b.getSize() < 10)
		error("SmushPlayer::handleSoundFrame() PSAD of %d bytes", (int)b.getSize());
	const int32 trackId = b.getWord(), index = b.getWord(), maxFrames = b.getWord(), flags = b.getWord();
	const int32 volume = b.getByte(), pan = b.getChar();
	if (index == 0)
		debugChannel(DEBUG_SMUSH, "track_id:%d, max_frames:%d, flags:%d, vol:%d, pan:%d", (int)trackId, (int)maxFrames,
		             (int)flags, (int)volume, (int)pan);
	handleSoundBuffer(trackId, index, maxFrames, flags, volume, pan, b, (int32)b.getSize() - 10);
}

void SmushPlayer::handleSoundBuffer(int32 trackId, int32 index, int32 maxFrames, int32 flags, int32 volume,
                                    int32 pan, Chunk &b, int32 size) {
	debugChannel(DEBUG_SMUSH, "SmushPlayer::handleSoundBuffer(%d, %d)", (int)trackId, (int)index);
	SmushChannel *c = _channelMixer->findChannel(trackId);
	if (!c) {
		c = new SaudChannel(trackId, _channelRate);
		_channelMixer->addChannel(c);
	}
	// Index 0 opens a track and sets its parameters; later pieces are only checked against them.
	// When playback joins mid-track, the first piece to arrive sets them whatever its index, and
	// the flag is then cleared.
	if (_audioJoinsMidTrack || index == 0)
		c->setParameters(maxFrames, flags, volume, pan, index);
	else
		c->checkParameters(index, maxFrames, flags, volume, pan);
	_audioJoinsMidTrack = false;
	c->appendData(b, size);
}

void SmushPlayer::handleIACT(Chunk &b) {
	expectChunk(b, kSoundTagIACT, 8);
	debugChannel(DEBUG_SMUSH, "SmushPlayer::handleImuseAction()");
	if (b.getSize() < (uint32)kIactHeaderSize)
		error("SmushPlayer::handleIACT() IACT of %d bytes", (int)b.getSize());
	b.getWord();
	const int32 flags = b.getWord(), unknown = b.getShort(), trackFlags = b.getWord();
	if (flags != 46 || unknown != 0)
		error("SmushPlayer::handleIACT() flags == 46 && unknown == 0 fails: %d, %d", (int)flags, (int)unknown);
	const int32 trackId = b.getWord(), index = b.getWord(), nbframes = b.getWord();
	const int32 trackSize = (int32)b.getDword();
	// Seven words and one double word have been read by now, which makes the 18 bytes of the
	// header.
	const int32 payloadSize = (int32)b.getSize() - kIactHeaderSize;

	if (_vm->_gameId == GID_COMI) {
		if (payloadSize <= 0)
			return;
		byte *payload = (byte *)malloc((size_t)payloadSize);
		assert(payload);
		b.read(payload, (uint32)payloadSize);
		handleIactAudio(payload, payloadSize);
		free(payload);
		return;
	}

	// The flags select an offset that is added to the track id to form the channel number: id 5
	// with flags 2 uses channel 205, with flags 127 channel 405.
	int32 track = trackId;
	if (trackFlags >= 1 && trackFlags <= 3)
		track += 100 * trackFlags;
	else if (trackFlags >= 100 && trackFlags <= 163)
		track += 400;
	else if (trackFlags >= 200 && trackFlags <= 263)
		track += 500;
	else if (trackFlags >= 300 && trackFlags <= 363)
		track += 600;
	else
		error("ImuseChannel::handleIACT(): bad track_flags: %d", (int)trackFlags);
	debugChannel(DEBUG_SMUSH, "SmushPlayer::handleIACT(): %d, %d, %d", (int)track, (int)index, (int)trackFlags);
	SmushChannel *c = _channelMixer->findChannel(track);
	if (!c) {
		c = new ImuseChannel(track, _channelRate);
		_channelMixer->addChannel(c);
	}
	if (index == 0)
		c->setParameters(nbframes, trackSize, trackFlags, unknown, 0);
	else
		c->checkParameters(index, nbframes, trackSize, trackFlags, unknown);
	c->appendData(b, payloadSize);
}

// Works as a state machine over whatever bytes arrive: skip, gather the two length bytes, then
// gather the body. A block cut off by the end of the data stays in _iactAssembly, and the next
// call goes on from there.
void SmushPlayer::handleIactAudio(const byte *data, int32 size) {
	while (size > 0) {
		if (_iactSkip > 0) {
			// The rest of a block too large to assemble.
			const int32 n = size < _iactSkip ? size : _iactSkip;
			_iactSkip -= n;
			data += n;
			size -= n;
			continue;
		}
		if (_iactFill < 2) {
			if (_iactFill == 0 && size >= 2) {
				_iactAssembly[0] = *data++;
				size--;
				_iactFill = 1;
			}
			_iactAssembly[_iactFill++] = *data++;
			size--;
			continue;
		}
		// The big-endian length does not count its own two bytes: 00 10 means 16 + 2 = 18 bytes in
		// all, of which two are already held.
		const int32 blockSize = READ_BE_UINT16(_iactAssembly) + 2;
		if (blockSize > (int32)sizeof(_iactAssembly)) {
			warning("SmushPlayer: IACT audio block of %d bytes dropped", (int)blockSize);
			// The length bytes are already consumed, so only the remainder is left to skip, if
			// need be over several calls.
			_iactSkip = blockSize - _iactFill;
			_iactFill = 0;
			continue;
		}
		const int32 missing = blockSize - _iactFill;
		if (missing > size) {
			memcpy(_iactAssembly + _iactFill, data, (size_t)size);
			_iactFill += size;
			return;
		}
		memcpy(_iactAssembly + _iactFill, data, (size_t)missing);
		_iactFill += missing;
		data += missing;
		size -= missing;
		decodeIactBlock();
		_iactFill = 0;
	}
}

// Expands one block to 2048 interleaved 16-bit values, which is 1024 stereo pairs or about 46 ms
// at 22050 Hz. Byte 2 of the block holds two shift counts, the high nibble for even values and the
// low nibble for odd ones.
void SmushPlayer::decodeIactBlock() {
	byte out[kIactBlockSize];
	const byte *p = _iactAssembly + 3, *end = _iactAssembly + _iactFill;
	const int shifts[2] = {_iactAssembly[2] >> 4, _iactAssembly[2] & 0x0F};
	// Values missing at the block's end are silence.
	for (int i = 0; i < 2048; i++) {
		int16 sample = 0;
		if (p < end) {
			const byte v = *p++;
			// 0x80 announces a full big-endian value in the next two bytes; another byte is a
			// signed value scaled by its channel's shift. With a shift of 4, 0xF0 is -16 and
			// becomes -256. Multiplying avoids a left shift of a negative number.
			if (v == 0x80) {
				if (end - p >= 2)
					sample = (int16)READ_BE_UINT16(p);
				p += 2;
			} else {
				sample = (int16)((int8)v * (1 << shifts[i & 1]));
			}
		}
		WRITE_BE_UINT16(out + 2 * i, (uint16)sample);
	}
	if (!_iactAudioStream) {
		_iactAudioStream = makeAppendableAudioStream(22050, kRaw16Bits | kRawStereo, kIactStreamSize);
		// The player keeps the stream: it appends while the system mixer may have dropped it.
		_vm->_mixer->playInputStream(Audio::Mixer::kSoundTypeEffects, &_iactSoundHandle, _iactAudioStream, -1, 255, 0,
		                             false, false);
	}
	_iactAudioStream->append(out, kIactBlockSize);
}

void SmushPlayer::openTrackFile(const char *filename) {
	// The old track is stopped before its file is released, so that nothing still plays from a
	// file that is being let go.
	if (_trackFile) {
		_vm->_mixer->stopHandle(_trackFileHandle);
		_trackFileHandle = -1;
		_trackFile->decRef();
		_trackFile = nullptr;
	}
	_trackFileMode = false;
	// Only the last extension is replaced: intro.v1.san looks for intro.v1.mp3 and then
	// intro.v1.ogg. Finding neither is no error and leaves _trackFileMode false.
	const char *dot = strrchr(filename, '.');
	if (!dot)
		error("invalid filename : %s", filename);
	const Common::String stem(filename, (int)(dot - filename));
	const Common::String mp3 = stem + ".mp3", ogg = stem + ".ogg";
	AudioStream *stream = nullptr;
	_trackFile = new Common::File();
	if (_trackFile->open(mp3.c_str())) {
		_trackFileMode = true;
		stream = makeMP3Stream(_trackFile, _trackFile->size());
	} else if (_trackFile->open(ogg.c_str())) {
		_trackFileMode = true;
		stream = makeVorbisStream(_trackFile, _trackFile->size());
	} else {
		_trackFile->decRef();
		_trackFile = nullptr;
	}
	if (_trackFileMode)
		_vm->_mixer->playInputStream(Audio::Mixer::kSoundTypeEffects, &_trackFileHandle, stream, -1, 255, 0, true,
		                             false);
}

} // End of namespace Scumm
