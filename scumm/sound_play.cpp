// The sound starter: a sound resource's first bytes say how it plays, as samples through the
// mixer, as a CD cue, or as music for the music engine. Every size and offset read from the
// resource is held to what the resource really has.
#include "scumm/sound.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/stream.h"
#include "common/util.h"
#include "scumm/debugger.h"
#include "scumm/file.h"
#include "scumm/imuse.h"
#include "scumm/music.h"
#include "scumm/scumm.h"
#include "sound/adpcm.h"
#include "sound/audiostream.h"
#include "sound/voc.h"
#include "sound/wave.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace Scumm {

namespace {

// The Sega CD samples are scrambled by one byte; a sound-data block starts with type 1,
// which gives the byte back from the first scrambled one.
const byte kVocSoundData = 1;

// playSample's channel for sounds that take no HE channel.
const int kNoHEChannel = -0x10000;

// The bound on at comes first because the subtraction is unsigned: with size 10 and at 12 it would
// wrap and pass. Callers may thus hand in offsets computed from the resource; one past the end
// just yields false.
bool hasTag(const byte *p, uint32 size, uint32 at, const char *tag) {
	return at <= size && size - at >= 4 && memcmp(p + at, tag, 4) == 0;
}

} // End of anonymous namespace

// Gives the mixer its own copy of the samples, so callers may free their buffer as soon as this
// returns, as playWav and playTownsSound do. No mixer, no bytes, an unplayable rate or a failed
// allocation starts nothing.
void Sound::playSample(const byte *data, uint32 size, int rate, byte flags, int soundID, int heChannel,
                       byte volume, uint32 loopStart, uint32 loopEnd) {
	Audio::Mixer *m = mixer();
	if (!m || size == 0)
		return;
	if (!Audio::Mixer::isPlayableRate(rate)) {
		warning("playSound: sound %d has a rate of %d Hz, which cannot play", soundID, rate);
		return;
	}
	// A loop needs loopStart < loopEnd <= size: in 1000 bytes, 200 to 1000 loops, while 200 to
	// 1001 plays once.
	if ((flags & kRawLoop) && loopEnd && (loopStart >= loopEnd || loopEnd > size)) {
		warning("playSound: sound %d loops from %u to %u outside its %u bytes; it plays once", soundID, loopStart,
		        loopEnd, size);
		flags &= ~kRawLoop;
		loopStart = loopEnd = 0;
	}
	byte *copy = (byte *)malloc(size);
	if (!copy) {
		warning("playSound: no memory for the %u bytes of sound %d", size, soundID);
		return;
	}
	memcpy(copy, data, size);
	Audio::SoundHandle *handle = nullptr;
	if (heChannel != kNoHEChannel) {
		// The number indexes an array, so it is checked first. With a bad one the sound still
		// plays, through a null handle.
		if (heChannel >= 0 && heChannel < kHEChannels)
			handle = &_heChannelHandles[heChannel];
		else
			warning("playSound: sound %d asks for HE channel %d, which does not exist", soundID, heChannel);
	}
	m->playRaw(handle, copy, size, (uint)rate, flags | kRawAutoFree, soundID, volume, 0, loopStart, loopEnd);
}

// Finds the bytes, then branches on how they start. HE music numbered above _numSounds comes from
// the music file, the rest from loaded resources, and both meet at the same tests, except version
// 70 music. What matches no test goes to the Amiga CD cue or the music player.
void Sound::playSound(int soundID, int heOffset, int heChannel, int heFlags) {
	debug(5, "playSound: soundID %d heOffset %d heChannel %d heFlags %d", soundID, heOffset, heChannel, heFlags);
	if (heChannel == -1)
		heChannel = 1;

	byte *ptr = nullptr;
	uint32 size = 0;
	// ptr may point into this buffer until the last test, so it must outlive the block that fills
	// it.
	std::vector<byte> heMusic;

	if (_vm->_heversion >= 70 && soundID > _vm->_numSounds) {
		debug(1, "playSound #%d", soundID);
		if (soundID >= kHEChannelBase)
			return;
		char name[256];
		heMusicFileName(name, sizeof(name));
		ScummFile musicFile;
		if (!_vm->openFile(musicFile, name)) {
			warning("playSound: Can't open music file %s", name);
			return;
		}
		int musicOffs, musicSize;
		if (!getHEMusicDetails(soundID, musicOffs, musicSize)) {
			debug(0, "playSound: musicID %d not found", soundID);
			return;
		}
		const uint32 fileSize = musicFile.size();
		// Negative values go before the casts, and the offset is checked before the subtraction,
		// which then cannot wrap. In a 1000-byte file, 400 bytes at 700 fail because 300 remain.
		if (musicOffs < 0 || musicSize <= 0 || (uint32)musicOffs > fileSize ||
		    (uint32)musicSize > fileSize - (uint32)musicOffs) {
			warning("playSound: music %d (%d bytes at %d) lies outside %s", soundID, musicSize, musicOffs, name);
			return;
		}
		heMusic.resize((uint32)musicSize);
		musicFile.seek(musicOffs, SEEK_SET);
		if (musicFile.read(heMusic.data(), (uint32)musicSize) != (uint32)musicSize) {
			warning("playSound: music %d could not be read from %s", soundID, name);
			return;
		}
		musicFile.close();
		if (mixer() && _musicSoundId)
			mixer()->stopID(_musicSoundId);
		_musicSoundId = (int16)soundID;
		if (_vm->_heversion == 70) {
			playSample(heMusic.data(), (uint32)musicSize, 11025, kRawUnsigned, soundID, heChannel);
			return;
		}
		ptr = heMusic.data();
		size = (uint32)musicSize;
	} else {
		debugChannel(DEBUG_SOUND, "playSound #%d (room %d)", soundID,
		             soundID > 0 && soundID < _vm->_numSounds ? _vm->getResourceRoomNr(rtSound, soundID) : 0);
		ptr = _vm->getResourceAddress(rtSound, soundID);
		if (!ptr)
			return;
		size = _vm->getResourceSize(rtSound, soundID);
	}

	if (hasTag(ptr, size, 0, "Mac1")) {
		if (size < 114) {
			warning("playSound: Macintosh sound %d is cut short", soundID);
		} else {
			uint32 len = READ_BE_UINT32(ptr + 96);
			if (len > size - 114) {
				warning("playSound: Macintosh sound %d claims %u bytes of %u", soundID, len, size - 114);
				len = size - 114;
			}
			playSample(ptr + 114, len, READ_BE_UINT16(ptr + 100), kRawUnsigned, soundID, kNoHEChannel);
		}
	} else if (soundID == 39 && size >= 4 && READ_BE_UINT32(ptr) == 0x460E200D) {
		if (size < 38) {
			warning("playSound: sound %d is cut short", soundID);
		} else {
			uint32 len = READ_BE_UINT32(ptr + 4);
			len = MIN(len, size - 38);
			playSample(ptr + 38, len, 6849, kRawUnsigned, soundID, kNoHEChannel);
		}
	} else if (hasTag(ptr, size, 0, "RIFF")) {
		playWav(ptr, size, soundID, heChannel);
	} else if (hasTag(ptr, size, 0, "DIGI") || hasTag(ptr, size, 0, "TALK") || hasTag(ptr, size, 0, "HSHD")) {
		playHEDigital(ptr, size, soundID, heOffset, heChannel);
	} else if (hasTag(ptr, size, 0, "MRAW")) {
		if (size < 16) {
			warning("playSound: raw music %d is cut short", soundID);
		} else {
			const uint32 header = READ_BE_UINT32(ptr + 12);
			// A header size near the top of the range wraps: 0xFFFFFFF8 gives 0. For a header of 8
			// or more the sum is at least 16 without a wrap, so at > 8 tells the two apart.
			const uint32 at = 8 + header;
			if (header >= 8 && at > 8 && hasTag(ptr, size, at, "SDAT") && size - at >= 8) {
				uint32 len = READ_BE_UINT32(ptr + at + 4);
				// The stored length counts the block's own 8 bytes, so 1008 means 1000 sample
				// bytes; below 8 it becomes 0 instead of wrapping.
				len = len < 8 ? 0 : MIN(len - 8, size - at - 8);
				if (mixer() && _musicSoundId)
					mixer()->stopID(_musicSoundId);
				_musicSoundId = (int16)soundID;
				playSample(ptr + at + 8, len, 22050, 0, soundID, kNoHEChannel);
			}
		}
	} else if (hasTag(ptr, size, 0, "SBL ")) {
		playSBL(ptr, size, soundID);
	} else if (hasTag(ptr, size, 0, "SOUN") || hasTag(ptr, size, 0, "TOWS") ||
	           (_vm->_version == 3 && _vm->_gamePlatform == Common::kPlatformFMTowns)) {
		playTownsSound(ptr, size, soundID);
	} else if (_vm->_gameId == GID_LOOM && _vm->_gamePlatform == Common::kPlatformMacintosh) {
		// Loom on the Macintosh has no playable sounds.
	} else if (_vm->_gameId == GID_INDY3 && _vm->_gamePlatform == Common::kPlatformMacintosh && size > 26 &&
	           ptr[26] == 0) {
		const uint32 offset = READ_BE_UINT16(ptr + 8);
		uint32 len = READ_BE_UINT16(ptr + 12);
		const uint16 divisor = READ_BE_UINT16(ptr + 20);
		if (divisor == 0) {
			warning("playSound: Macintosh sound %d has no rate", soundID);
		} else if (offset > size) {
			warning("playSound: Macintosh sound %d starts past its end", soundID);
		} else {
			len = MIN(len, size - offset);
			playSample(ptr + offset, len, (int)(3579545 / divisor), 0, soundID, kNoHEChannel, (byte)(ptr[24] * 4));
		}
	} else {
		const bool monkey1 = _vm->_gameId == GID_MONKEY_EGA || _vm->_gameId == GID_MONKEY_VGA ||
		                     (_vm->_gameId == GID_MONKEY_CD && _vm->_gamePlatform == Common::kPlatformMacintosh);
		if (monkey1 && _vm->_gamePlatform == Common::kPlatformAmiga) {
			playAmigaMonkeyCue(ptr, size, soundID);
		} else {
			// convertADResource tags AdLib effects ASFX, so an effect leaves running iMUSE sounds
			// alone while other sounds stop them first.
			if (monkey1 && _vm->_imusePlayer && !hasTag(ptr, size, 0, "ASFX"))
				_vm->_imusePlayer->stopAllSounds();
			if (_vm->_musicPlayer)
				_vm->_musicPlayer->startSound(soundID);
		}
	}
}

void Sound::playWav(const byte *ptr, uint32 size, int soundID, int heChannel) {
	if (size < 12)
		error("playSound: Not a valid WAV file");
	const uint32 riffSize = READ_LE_UINT32(ptr + 4);
	// Comparing with size - 8 keeps riffSize + 8 from overflowing; a RIFF size beyond the resource
	// is cut to it.
	const uint32 len = riffSize <= size - 8 ? riffSize + 8 : size;
	Common::MemoryReadStream stream(ptr, len);
	int dataSize, rate;
	byte flags;
	uint16 type = 1;
	int blockAlign = 0;
	if (!getWavInfo(stream, dataSize, rate, flags, &type, &blockAlign))
		error("playSound: Not a valid WAV file");
	if (dataSize <= 0)
		return;
	if (type == 17) {
		const int channels = (flags & kRawStereo) ? 2 : 1;
		// Each block opens with a 4-byte header per channel, so a stereo block of 8 bytes has
		// nothing left to decode.
		if (blockAlign <= 4 * channels) {
			warning("playSound: WAV sound %d has IMA ADPCM blocks of %d bytes", soundID, blockAlign);
			return;
		}
		ADPCMInputStream adpcm(&stream, (uint32)dataSize, kMsImaAdpcm, channels, (uint32)blockAlign, rate);
		// One byte holds two 4-bit samples, so 1000 bytes give at most 2000 values, 4000 bytes in
		// each buffer. The length played comes from got, the count really decoded.
		const uint32 values = (uint32)dataSize * 2;
		int16 *decoded = (int16 *)malloc(values * sizeof(int16));
		byte *out = (byte *)malloc(values * 2);
		if (!decoded || !out) {
			free(decoded);
			free(out);
			return;
		}
		const int got = adpcm.readBuffer(decoded, (int)values);
		for (int i = 0; i < got; i++)
			WRITE_LE_UINT16(out + 2 * i, (uint16)decoded[i]);
		playSample(out, (uint32)got * 2, rate, flags, soundID, heChannel);
		free(decoded);
		free(out);
	} else {
		playSample(ptr + stream.pos(), (uint32)dataSize, rate, flags, soundID, heChannel);
	}
}

// Steps at over the header and an optional SBNG block to the SDAT block. An offset outside the
// resource is set to size or fails hasTag, and so ends at the warning about missing sample data.
void Sound::playHEDigital(const byte *ptr, uint32 size, int soundID, int heOffset, int heChannel) {
	uint32 at;
	int rate;
	if (hasTag(ptr, size, 0, "HSHD")) {
		if (size < 16) {
			warning("playSound: HE sound %d is cut short", soundID);
			return;
		}
		rate = READ_LE_UINT16(ptr + 14);
		at = READ_BE_UINT32(ptr + 4);
	} else {
		if (size < 24) {
			warning("playSound: HE sound %d is cut short", soundID);
			return;
		}
		rate = READ_LE_UINT16(ptr + 22);
		const uint32 header = READ_BE_UINT32(ptr + 12);
		at = header > size ? size : 8 + header;
	}
	if (hasTag(ptr, size, at, "SBNG") && size - at >= 8) {
		const uint32 skip = READ_BE_UINT32(ptr + at + 4);
		at = skip > size - at ? size : at + skip;
	}
	if (!hasTag(ptr, size, at, "SDAT") || size - at < 8) {
		warning("playSound: HE sound %d has no sample data", soundID);
		return;
	}
	uint32 len = READ_BE_UINT32(ptr + at + 4);
	len = len < 8 ? 0 : MIN(len - 8, size - at - 8);
	// An offset equal to len is accepted and leaves no bytes, which playSample ignores; one
	// outside the samples restarts at 0.
	if (heOffset < 0 || (uint32)heOffset > len) {
		debug(0, "playSound: Invalid sound offset (%d) in sound %d", heOffset, soundID);
		heOffset = 0;
	}
	if (_overrideFreq) {
		rate = _overrideFreq;
		_overrideFreq = 0;
	}
	playSample(ptr + at + 8 + heOffset, len - (uint32)heOffset, rate, kRawUnsigned, soundID, heChannel);
}

// Byte 27 starts a VOC block: type, three size bytes, rate, codec, then samples, hence the minimum
// of 33 bytes. ptr is not const because the Sega branch rewrites the resource in place.
void Sound::playSBL(byte *ptr, uint32 size, int soundID) {
	debugChannel(DEBUG_SOUND, "Using SBL sound effect");
	if (size < 27 + 6) {
		warning("playSound: SBL sound %d is cut short", soundID);
		return;
	}
	// Inside a "SOU " block the size does not count the sub-block's 8-byte header.
	const uint64 end = MIN<uint64>((uint64)READ_BE_UINT32(ptr + 4) + 8, size);
	const uint32 len = end < 27 ? 0 : (uint32)(end - 27);
	byte *block = ptr + 27;
	if (len < 6) {
		warning("playSound: SBL sound %d holds no sound block", soundID);
		return;
	}
	// Decoding turns the first byte into 1, so the next play of the same loaded resource skips
	// this and does not scramble it again.
	if (_vm->_gameId == GID_MONKEY_SEGA && block[0] != kVocSoundData) {
		const byte key = block[0] ^ kVocSoundData;
		for (uint32 i = 0; i < len; i++) {
			byte v = block[i] ^ key;
			// 0x80 becomes 0xFE and 0xFF becomes 0x7F, while values below 0x7F stay.
			if (v >= 0x7F)
				v = (byte)((0xFE - v) ^ 0x80);
			block[i] = v;
		}
	}
	if (block[0] != kVocSoundData || block[5] != 0) {
		warning("playSound: SBL sound %d is not a sound-data block", soundID);
		return;
	}
	// Low byte first, and counting the rate and codec bytes: 02 10 00 is 4098, so 4096 samples
	// follow.
	const uint32 blockLen = block[1] | (block[2] << 8) | (block[3] << 16);
	uint32 samples = blockLen < 2 ? 0 : blockLen - 2;
	if (samples > len - 6) {
		warning("playSound: SBL sound %d claims %u bytes of %u", soundID, samples, len - 6);
		samples = len - 6;
	}
	playSample(block + 6, samples, getSampleRateFromVOCRate(block[4]), kRawUnsigned, soundID, kNoHEChannel);
}

// Version 3 has a little-endian size at byte 0, the others a big-endian one at byte 4 and a header
// two bytes further in, so h lets one set of offsets serve both. Kind 1 goes to the music player,
// 2 to the CD, 0 plays its instruments as samples and other kinds are silent.
void Sound::playTownsSound(const byte *ptr, uint32 size, int soundID) {
	const bool tows = hasTag(ptr, size, 0, "TOWS");
	uint32 declared;
	uint32 header;
	if (_vm->_version == 3) {
		if (size < 4)
			return;
		declared = READ_LE_UINT32(ptr);
		header = 0;
	} else {
		if (size < 8)
			return;
		declared = READ_BE_UINT32(ptr + 4);
		declared = declared < 2 ? 0 : declared - 2 + (tows ? 6 : 0);
		header = 2;
	}
	// Nothing is read past the resource, whatever the sound claims.
	const uint32 end = MIN(size, declared > 0xFFFFFFFFu - header ? size : header + declared);
	if (end < header + 22) {
		warning("playSound: FM-TOWNS sound %d is cut short", soundID);
		return;
	}
	const byte *h = ptr + header;
	const int kind = tows ? 0 : h[13];
	if (kind == 1) {
		if (_vm->_musicPlayer)
			_vm->_musicPlayer->startSound(soundID);
		return;
	}
	if (kind == 2) {
		if (end < header + 22 + 8) {
			warning("playSound: FM-TOWNS CD cue %d is cut short", soundID);
			return;
		}
		const byte *c = h + 22;
		// A cue still playing is left alone, so asking again does not restart its track.
		if (soundID == _cdSoundId && pollCD())
			return;
		const int loops = c[1] == 0xFF ? -1 : c[1];
		// Minutes, seconds and frames at 75 a second: 2:30:10 gives 11260.
		const int start = (c[2] * 60 + c[3]) * 75 + c[4];
		const int stop = (c[5] * 60 + c[6]) * 75 + c[7];
		startCdTrack(c[0], loops, start, stop > start ? stop - start : 0);
		_cdSoundId = (int16)soundID;
		return;
	}
	if (kind != 0)
		return;

	const int count = tows ? 1 : h[20];
	uint32 at = header + 22;
	bool loop = false;
	for (int i = 0; i < count; i++) {
		// at stays within end, by the 22-byte test above and the cut of waveSize below, so this
		// unsigned difference cannot wrap.
		if (end - at < 32) {
			warning("playSound: FM-TOWNS sound %d ends inside instrument %d", soundID, i);
			return;
		}
		const byte *d = ptr + at;
		uint32 waveSize = READ_LE_UINT32(d + 12);
		const uint32 loopStart = READ_LE_UINT32(d + 16) * 2;
		const uint32 loopEndValue = READ_LE_UINT32(d + 20);
		// The 64-bit product cannot overflow; 1078 gives 11000 Hz. A result too big for int is
		// passed as 0, left to playSample's rate check.
		const uint32 rate = (uint32)((uint64)READ_LE_UINT32(d + 24) * 1000 / 98);
		at += 32;
		if (waveSize > end - at) {
			warning("Wrong wave size in sound #%i: %i", soundID, waveSize);
			waveSize = end - at;
		}
		byte *wave = (byte *)malloc(waveSize ? waveSize : 1);
		if (!wave)
			return;
		for (uint32 j = 0; j < waveSize; j++) {
			const byte b = ptr[at + j];
			// The lower half is mirrored: 0x00 becomes 0x7F and 0x7F becomes 0x00, while 0x80 and
			// up stay, which gives unsigned samples.
			wave[j] = b < 0x80 ? (byte)(0x7F - b) : b;
		}
		if (loopEndValue > 0)
			loop = true;
		const uint32 loopEnd = loopEndValue > 0 ? loopEndValue - 1 : 0;
		playSample(wave, waveSize, rate > 0x7FFFFFFF ? 0 : (int)rate, kRawUnsigned | (loop ? kRawLoop : 0), soundID,
		           kNoHEChannel, 255, loop ? loopStart : 0, loop ? loopEnd : 0);
		free(wave);
		at += waveSize;
	}
}

// Turns the bytes of a sound into a CD track. Byte 9 from 0x23 to 0x32 indexes kTracks, so 0x25
// gives track 10; sound 50 and byte value 0x0E have tracks of their own. An unknown sound leaves
// the CD as it is.
void Sound::playAmigaMonkeyCue(const byte *ptr, uint32 size, int soundID) {
	static const int kTracks[16] = {13, 14, 10, 3, 4, 9, 16, 5, 1, 8, 2, 15, 6, 7, 11, 12};
	int track = -1;
	if (soundID == 50) {
		track = 17;
	} else if (size >= 10 && ptr[6] == 0x7F && ptr[7] == 0x00 && ptr[8] == 0x80) {
		if (ptr[9] == 0x0E)
			track = 18;
		else if (ptr[9] >= 0x23 && ptr[9] - 0x23 < 16)
			track = kTracks[ptr[9] - 0x23];
	}
	if (track < 0)
		return;
	startCdTrack(track, track >= 5 && track <= 16 ? -1 : 1, 0, 0);
	disarmCdTimer();
	_cdSoundId = (int16)soundID;
}

} // End of namespace Scumm
