// Speech: the speech file and its offset table, talk requests started at the next frame, the
// mouth-sync times that move the talking actor's mouth, and the end of a spoken line.
#include "scumm/sound.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/file.h"
#include "scumm/imuse_digi/dimuse.h"
#include "scumm/scumm.h"
#include "sound/audiostream.h"
#include "sound/mp3.h"
#include "sound/voc.h"
#include "sound/vorbis.h"

#include <cstring>

// An engine variable of the owning engine.
#define SOUND_VAR(x) (*_vm->varAddress(_vm->x, #x, __FILE__, __LINE__))

namespace Scumm {

namespace {

// The plain text at the start of uncompressed sound data; findSpeechKey compares it with the
// scrambled bytes to work out the key.
const char kVocHeaderText[] = "Creative Voice File";
// Keeps the list short enough that the 0xFFFF written after the last kept time always fits in the
// array.
const int kMaxMouthSyncTimes = Sound::kMouthSyncWords - 2;

bool settingOn(const char *key) {
	return Common::ConfigManager::instance().getBool(key);
}

struct DigDemoRoom {
	int room;
	const char *folder;
};

const DigDemoRoom kDigDemoRooms[] = {{1, "logo"},   {15, "canyon"}, {17, "pig"},   {18, "derelict"},
                                     {19, "wreck"}, {20, "grave"},  {23, "nexus"}, {79, "newton"}};

} // End of anonymous namespace

// Each pointer is nulled after its delete, so a second call does no harm.
void Sound::freeSpeechFile() {
	delete _sfxFile;
	_sfxFile = nullptr;
	delete[] _speechOffsets;
	_speechOffsets = nullptr;
	_speechOffsetCount = 0;
	_sfxFileScrambled = false;
}

// The caller gets a new file object even when no name opens, so it has to test isOpen before use.
// The old offset table is dropped first, because it describes the previous file.
ScummFile *Sound::openSpeechFile() {
	ScummFile *file = new ScummFile();
	delete[] _speechOffsets;
	_speechOffsets = nullptr;
	_speechOffsetCount = 0;
	_sfxFileCompression = 0;
	_sfxFileScrambled = false;

	char substBase[256] = "";
	const bool substituted =
	    _vm->makeSubstituteResFileName(_vm->_fileBaseName.c_str(), substBase, sizeof(substBase), -3) != -1;
	const char *bases[3] = {_vm->_fileBaseName.c_str(), "monster", substituted ? substBase : nullptr};
	static const char *const kExtensions[3] = {"sou", "sog", "so3"};
	// Runs parallel to kExtensions, and the numbers select the decoder in startTalkSound: 0 is
	// VOC, 2 Vorbis, 1 MP3.
	static const int kCompression[3] = {0, 2, 1};
	bool opened = false;
	for (int b = 0; b < 3 && !opened; b++) {
		if (!bases[b])
			continue;
		for (int x = 0; x < 3 && !opened; x++) {
			char name[300];
			snprintf(name, sizeof(name), "%s.%s", bases[b], kExtensions[x]);
			if (_vm->openFile(*file, name)) {
				opened = true;
				_sfxFileCompression = kCompression[x];
			}
		}
	}

	if (!opened) {
		const bool he2 = (_vm->_heversion >= 70) ||
		                 (_vm->_heversion >= 60 && _vm->_heversion <= 61 &&
		                  _vm->_gamePlatform == Common::kPlatformMacintosh);
		char name[300];
		snprintf(name, sizeof(name), "%s.%s", _vm->_fileBaseName.c_str(), he2 ? "he2" : "tlk");
		char subst[300];
		if (_vm->makeSubstituteResFileName(name, subst, sizeof(subst), -3) != -1)
			snprintf(name, sizeof(name), "%s", subst);
		if (_vm->openFile(*file, name) && _vm->_heversion <= 73)
			_sfxFileScrambled = true;
		return file;
	}

	if (_sfxFileCompression == 0)
		return file;

	// The table: its size in bytes, then rows of four big-endian words.
	const uint32 fileSize = file->size();
	const uint32 tableSize = file->readUint32BE();
	// For a file under 4 bytes, fileSize - 4 wraps to a huge number, so the separate fileSize < 4
	// test is what catches it.
	if (file->hasIoError() || tableSize > fileSize - 4 || fileSize < 4) {
		warning("Speech file %s: its offset table of %u bytes runs past the file; no speech plays", file->name(),
		        tableSize);
		// The count stays 0, so each lookup in startTalkSound fails cleanly instead of reading bad
		// rows.
		_speechOffsets = new SpeechOffsetEntry[1];
		return file;
	}
	// A row is 16 bytes: a table of 48 bytes has 3 rows.
	_speechOffsetCount = (int)(tableSize / 16);
	_speechOffsets = new SpeechOffsetEntry[_speechOffsetCount + 1];
	for (int i = 0; i < _speechOffsetCount; i++) {
		SpeechOffsetEntry &e = _speechOffsets[i];
		e.uncompressedOffset = (int32)file->readUint32BE();
		// Stored offsets count from the end of the table. With a table of 32 bytes, a stored 100
		// becomes file position 136.
		e.dataOffset = (int32)(file->readUint32BE() + tableSize + 4);
		e.syncBytes = (int32)file->readUint32BE();
		e.compressedSize = (int32)file->readUint32BE();
	}
	return file;
}

// The first raw byte XOR the first expected character gives the key, and the rest of the text must
// then agree with it. Raw 0x2A against 'C' (0x43) gives 0x69. In a file that is not scrambled
// there is no key to find, so it returns true without reading.
bool Sound::findSpeechKey(uint32 pos, const char *text) {
	if (!_sfxFileScrambled)
		return true;
	const uint32 len = (uint32)strlen(text);
	byte raw[32];
	// Turns off the key of the previous sound, or the bytes read here would not be raw.
	_sfxFile->setXorByte(0);
	_sfxFile->seek((int32)pos, SEEK_SET);
	if (len > sizeof(raw) || _sfxFile->read(raw, len) != len) {
		_sfxFile->clearIoError();
		return false;
	}
	const byte key = raw[0] ^ (byte)text[0];
	for (uint32 i = 0; i < len; i++)
		if ((byte)(raw[i] ^ key) != (byte)text[i])
			return false;
	// The key stays set, so later reads of this sound come out decoded.
	_sfxFile->setXorByte(key);
	return true;
}

// Only notes the request; processSfxQueues starts it. Modes 1 and 2 have a slot each, so a newer
// request replaces a pending one of the same mode only.
void Sound::talkSound(uint32 a, uint32 b, int mode, int channel) {
	if (_vm->_version >= 6 && settingOn("speech_mute"))
		return;
	if (mode == 1) {
		_pendingTalkOffset1 = (int)a;
		_pendingTalkSize1 = (int)b;
		_pendingTalkChannel = (byte)channel;
	} else {
		_pendingTalkOffset2 = (int)a;
		_pendingTalkSize2 = (int)b;
	}
	_pendingTalkModes |= (byte)mode;
}

// Normally offset is a place in the speech file and b tells how many mouth-sync times precede the
// audio. In the Dig demo they are the room and the number of a voc file, so room 1 with b 12 gives
// audio/logo.1/12.voc, then 1.12.voc.
void Sound::startTalkSound(uint32 offset, uint32 b, int mode, Audio::SoundHandle *handle) {
	int id = -1;
	uint32 size = 0;

	if (_vm->_gameId == GID_COMI) {
		_talkActive |= (byte)mode;
		return;
	}
	if (_vm->_gameId == GID_DIG) {
		_talkActive |= (byte)mode;
		if (!(_vm->_gameFeatures & GF_DEMO_VERSION))
			return;
		const char *folder = nullptr;
		for (const DigDemoRoom &r : kDigDemoRooms)
			if (r.room == (int)offset)
				folder = r.folder;
		if (!folder) {
			warning("startTalkSound: dig demo: unknown room number: %d", (int)offset);
			return;
		}
		if (!_sfxFile)
			_sfxFile = new ScummFile();
		_sfxFile->close();
		_sfxFileScrambled = false;
		char name[300];
		snprintf(name, sizeof(name), "audio/%s.%d/%d.voc", folder, (int)offset, (int)b);
		if (!_vm->openFile(*_sfxFile, name)) {
			snprintf(name, sizeof(name), "%d.%d.voc", (int)offset, (int)b);
			if (!_vm->openFile(*_sfxFile, name)) {
				warning("startTalkSound: dig demo: voc file not found");
				return;
			}
		}
	} else {
		if (!_sfxFile || !_sfxFile->isOpen()) {
			warning("startTalkSound: SFX file is not open");
			return;
		}
		if (mode == 1 && (_vm->_gameId == GID_TENTACLE || _vm->_gameId == GID_SAMNMAX)) {
			// Effects on the same channel share an id, so a new one cuts off the one before it.
			id = 777777 + _pendingTalkChannel;
			if (mixer())
				mixer()->stopID(id);
		}

		const uint32 fileSize = _sfxFile->size();
		// b covers 8 header bytes and 2 bytes per time: 24 means 8 times, and 8 or less means
		// none.
		int num = b > 8 ? (int)((b - 8) / 2) : 0;
		uint32 dataPos;
		if (_sfxFileCompression != 0) {
			const SpeechOffsetEntry *found = nullptr;
			int lo = 0, hi = _speechOffsetCount - 1;
			// Requests carry offsets of the uncompressed file. The halving search needs the rows
			// in ascending order of that offset.
			while (lo <= hi) {
				const int mid = lo + (hi - lo) / 2;
				const int32 key = _speechOffsets[mid].uncompressedOffset;
				if (key == (int32)offset) {
					found = &_speechOffsets[mid];
					break;
				}
				if (key < (int32)offset)
					lo = mid + 1;
				else
					hi = mid - 1;
			}
			if (!found) {
				warning("startTalkSound: did not find sound at offset %d !", (int)offset);
				return;
			}
			if (2 * num != found->syncBytes) {
				warning("startTalkSound: number of tags do not match (%d - %d) !", (int)b, found->syncBytes);
				num = found->syncBytes / 2;
			}
			// Summed in 64 bits, so that large table values cannot wrap round and pass the size
			// test.
			const uint64 end = (uint64)(uint32)found->dataOffset + (uint32)found->syncBytes +
			                   (uint32)found->compressedSize;
			if (found->dataOffset < 0 || found->syncBytes < 0 || found->compressedSize <= 0 || end > fileSize) {
				warning("startTalkSound: the sound at offset %d runs past the end of the speech file", (int)offset);
				return;
			}
			dataPos = (uint32)found->dataOffset;
			size = (uint32)found->compressedSize;
		} else {
			if ((uint64)offset + 8 + 2 * (uint64)num >= fileSize) {
				warning("startTalkSound: the sound at offset %u lies past the end of the speech file", offset);
				return;
			}
			dataPos = offset + 8;
			// The key has to be known before the times are read, since they go through it too. For
			// offset 100 and 8 times, the times start at 108 and the text at 124.
			if (!findSpeechKey(dataPos + 2 * (uint32)num, kVocHeaderText)) {
				warning("startTalkSound: the sound at offset %u is not a Creative Voice File", offset);
				return;
			}
		}

		_sfxFile->seek((int32)dataPos, SEEK_SET);
		int kept = 0;
		// Surplus times are read and dropped, because the decoder must find the file standing at
		// the first audio byte.
		for (int i = 0; i < num; i++) {
			const uint16 t = _sfxFile->readUint16BE();
			if (kept < kMaxMouthSyncTimes)
				_mouthSyncTimes[kept++] = t;
		}
		if (num > kMaxMouthSyncTimes)
			warning("startTalkSound: %d mouth-sync times, only the first %d are used", num, kMaxMouthSyncTimes);
		_mouthSyncTimes[kept] = 0xFFFF;
		if (_sfxFile->hasIoError()) {
			_sfxFile->clearIoError();
			warning("startTalkSound: the sound at offset %u could not be read", offset);
			return;
		}

		_talkActive |= (byte)mode;
		_speechPos = 0;
		_mouthMoving = true;
	}

	// The mode is already active here, so a line that gets no stream can still be ended by
	// processSfxQueues.
	if (_paused || !mixer() || !mixer()->isReady())
		return;

	AudioStream *stream = nullptr;
	switch (_sfxFileCompression) {
	case 2:
		stream = makeVorbisStream(_sfxFile, size);
		break;
	case 1:
		stream = makeMP3Stream(_sfxFile, size);
		break;
	default:
		stream = makeVOCStream(*_sfxFile);
		break;
	}
	if (!stream) {
		warning("startSfxSound failed to load sound");
		return;
	}
	if (_vm->_imuseDigitalPlayer)
		_vm->_imuseDigitalPlayer->startVoiceStream(kHEChannelBase, stream);
	else
		mixer()->playInputStream(Audio::Mixer::kSoundTypeEffects, handle, stream, id, 255, 0, true);
}

// Loads the speech block as sound resource 1 and queues it as sound 1, the number that
// stopTalkSound and processSfxQueues ask about for these games.
void Sound::startHETalkSound(uint32 offset) {
	if (settingOn("speech_mute"))
		return;
	if (!_sfxFile || !_sfxFile->isOpen())
		error("startHETalkSound: Speech file is not open");

	_talkActive |= 2;
	_vm->res.nukeResource(rtSound, 1);

	const uint32 fileSize = _sfxFile->size();
	if ((uint64)offset + 16 > fileSize || !findSpeechKey(offset + 8, "HSHD")) {
		warning("startHETalkSound: no speech block at offset %u", offset);
		return;
	}
	_sfxFile->seek((int32)(offset + 4), SEEK_SET);
	const uint32 blockSize = _sfxFile->readUint32BE();
	// The block size includes its own 8-byte header. The earlier offset + 16 test keeps the
	// subtraction on the right from wrapping.
	if (blockSize <= 8 || blockSize - 8 > fileSize - offset - 8) {
		warning("startHETalkSound: the speech block at offset %u claims %u bytes, which the file does not hold",
		        offset, blockSize);
		return;
	}
	byte *p = _vm->res.createResource(rtSound, 1, blockSize - 8);
	if (!p || _sfxFile->read(p, blockSize - 8) != blockSize - 8) {
		_sfxFile->clearIoError();
		_vm->res.nukeResource(rtSound, 1);
		warning("startHETalkSound: the speech block at offset %u could not be read", offset);
		return;
	}
	const int channel = _vm->VAR_SOUND_CHANNEL != 0xFF ? SOUND_VAR(VAR_SOUND_CHANNEL) : 0;
	addSoundToQueue2(1, 0, channel, 0);
}

void Sound::stopTalkSound() {
	if (!(_talkActive & 2))
		return;
	if (_vm->_imuseDigitalPlayer)
		_vm->_imuseDigitalPlayer->stopSound(kHEChannelBase);
	else if (_vm->_heversion < 60) {
		if (mixer())
			mixer()->stopHandle(_speechHandle);
	} else
		stopSound(1);
	_talkActive &= ~2;
}

// The state flips at each time passed, starting with open. With times 10 and 20, position 5 is
// open and 15 is closed. Position 25 reaches the terminator, which sets _mouthSyncEnded and
// returns the state of that step.
bool Sound::mouthClosedAt(uint pos) {
	_mouthSyncEnded = false;
	bool val = true;
	for (int i = 0; i < kMouthSyncWords; i++) {
		val = !val;
		const uint16 t = _mouthSyncTimes[i];
		if (t == 0xFFFF) {
			_mouthSyncEnded = true;
			break;
		}
		if (pos <= t)
			break;
	}
	return val;
}

// Leaves the position alone where speech does not play through _speechHandle. 1500 ms becomes 90.
void Sound::updateSpeechPos() {
	if (_vm->_imuseDigitalPlayer || _vm->_heversion >= 60 || !mixer())
		return;
	// The mouth-sync times count 1/60 s from the start of the speech.
	_speechPos = (int)((uint64)mixer()->getSoundElapsedTime(_speechHandle) * 60 / 1000);
}

// Starts pending requests, then moves the talker's mouth, then ends the line. Requests are cleared
// even if their start failed, so none is retried.
void Sound::processSfxQueues() {
	if (_pendingTalkModes & 1)
		startTalkSound((uint32)_pendingTalkOffset1, (uint32)_pendingTalkSize1, 1);
	if (_pendingTalkModes & 2)
		startTalkSound((uint32)_pendingTalkOffset2, (uint32)_pendingTalkSize2, 2, &_speechHandle);
	_pendingTalkModes = 0;

	const int talker = _vm->getTalkingActor();
	if ((_talkActive & 2) && talker) {
		bool finished;
		if (_vm->_imuseDigitalPlayer)
			finished = isSoundRunning(kHEChannelBase) == 0;
		else if (_vm->_heversion >= 60)
			finished = isSoundRunning(1) == 0;
		else
			finished = !mixer() || !mixer()->isSoundHandleActive(_speechHandle);

		if (talker < 0x80 && (_vm->_version == 8 || !_vm->_string[0].no_talk_anim)) {
			Actor *a = _vm->derefActor(talker, "processSfxQueues");
			if (a->isInCurrentRoom()) {
				updateSpeechPos();
				const bool closed = mouthClosedAt((uint)_speechPos);
				if (closed && _mouthMoving) {
					// Once the times have run out, the mouth counts as still but no stop script
					// runs for it here.
					if (!_mouthSyncEnded)
						a->runActorTalkScript(a->_talkStopFrame);
					_mouthMoving = false;
				} else if (!closed && !_mouthMoving) {
					a->runActorTalkScript(a->_talkStartFrame);
					_mouthMoving = true;
				}
				if (_vm->_version <= 6 && finished)
					a->runActorTalkScript(a->_talkStopFrame);
			}
		}

		if (finished) {
			// Version 8 ends the line when the sound is over and a message is still up. The others
			// also wait for _talkDelay to reach 0, except that up to version 6 the sound alone
			// decides when subtitles are off.
			if (_vm->_version == 8) {
				if (SOUND_VAR(VAR_HAVE_MSG))
					_vm->stopTalk();
			} else if ((_vm->_version <= 6 && !settingOn("subtitles")) || _vm->_talkDelay == 0) {
				_vm->stopTalk();
			}
		}
	}

	if ((_talkActive & 1) && effectsFinished())
		_talkActive &= ~1;
}

} // End of namespace Scumm
