// iMUSE Digital: the engine object, the mixing step on the timer thread, region switching,
// release of finished tracks, and saving.
#include "scumm/imuse_digi/dimuse.h"

#include "common/debug.h"
#include "common/timer.h"
#include "common/util.h"
#include "scumm/imuse_digi/dimuse_codecs.h"
#include "scumm/music_stream.h"
#include "scumm/scumm.h"
#include "scumm/serializer.h"

#include <cstdlib>
#include <cstring>

namespace Scumm {

// Clears every field, the stream and sound pointers included, without freeing anything, so it may
// only be called on a track that owns nothing. The memset also means Track must stay a plain
// struct with no virtual methods or members that need construction. The id and handle are then set
// to -1 because zero is not their "none" value.
void IMuseDigital::Track::reset(int id) {
	memset(this, 0, sizeof(*this));
	trackId = id;
	soundId = -1;
	mixerHandle = -1;
}

// The timer is installed last: callback() dereferences every slot of _tracks, so all of them must
// exist before the first step can run. Without an engine or a timer the object is still built, but
// no steps run.
IMuseDigital::IMuseDigital(ScummEngine *scumm, int fps)
    : _vm(scumm), _audioNames(nullptr), _numAudioNames(0), _ticksPerSecond(fps), _paused(false) {
	for (int32 &v : _groupVolumes)
		v = 127;
	_sound = new ImuseDigiSndMgr(_vm);
	resetState();
	for (int l = 0; l < kMaxTracks; l++) {
		_tracks[l] = new Track;
		_tracks[l]->reset(l);
	}
	// Guards the divisions by the rate, here and in mixTrack(). A rate of 10 gives a timer
	// interval of 1000000 / 10 = 100000 microseconds.
	if (_ticksPerSecond <= 0)
		_ticksPerSecond = 10;
	if (_vm && _vm->_timer)
		_vm->_timer->installTimerProc(timerHandler, 1000000 / _ticksPerSecond, this);
}

// The timer goes before the tracks, since a step that ran afterwards would walk deleted slots.
IMuseDigital::~IMuseDigital() {
	stopAllSounds();
	if (_vm && _vm->_timer)
		_vm->_timer->removeTimerProc(timerHandler);
	for (int l = 0; l < kMaxTracks; l++)
		delete _tracks[l];
	delete _sound;
	free(_audioNames);
}

void IMuseDigital::timerHandler(void *refCon) {
	static_cast<IMuseDigital *>(refCon)->callback();
}

void IMuseDigital::resetState() {
	_curMusicState = 0;
	_curMusicSequence = 0;
	_curCuePoint = 0;
	memset(_attributes, 0, sizeof(_attributes));
	_pendingSequence = 0;
}

// Sets only a flag that callback() reads. Data already queued in a feed stream is not touched
// here.
void IMuseDigital::pause(bool p) {
	_paused = p;
}

// Works out the mixer flags and the byte rate of the samples as they reach the mixer. 12-bit data
// counts as two bytes a sample because mixTrack() unpacks it to 16 bits first. For 16-bit stereo
// at 22050 Hz the rate is 22050 * 2 * 2 = 88200 and the flags are 8 | 0x10 | 2 = 0x1a. Both
// outputs are written even when the result is false, so they mean something only after true.
bool IMuseDigital::formatOf(int bits, int channels, int freq, bool compressed, int32 &flags, int32 &bytesPerSecond) {
	bytesPerSecond = freq * channels;
	flags = 0;
	if ((channels != 1 && channels != 2) || freq <= 0 || freq > 65535)
		return false;
	if (channels == 2)
		flags |= 8 | 0x10; // stereo, reversed
	if (bits == 12 || bits == 16) {
		flags |= 2;
		bytesPerSecond *= 2;
	} else if (bits == 8) {
		flags |= 1;
	} else {
		return false;
	}
	if (compressed)
		flags |= 4;
	return true;
}

Audio::Mixer::SoundType IMuseDigital::soundTypeOf(int volGroupId) const {
	switch (volGroupId) {
	case kVolGroupVoice:
		return Audio::Mixer::kSoundTypeSpeech;
	case kVolGroupSfx:
		return Audio::Mixer::kSoundTypeEffects;
	case kVolGroupMusic:
		return Audio::Mixer::kSoundTypeMusic;
	default:
		return Audio::Mixer::kSoundTypePlain;
	}
}

// Ignores an unknown group. Group ids start at kVolGroupVoice while the array starts at 0, hence
// the index of id - 1. A playing track picks up the new level at its next step.
void IMuseDigital::setGroupVolume(int volGroupId, int volume) {
	if (volGroupId < kVolGroupVoice || volGroupId > kVolGroupMusic)
		return;
	Common::StackLock lock(_mutex, "IMuseDigital::setGroupVolume()");
	_groupVolumes[volGroupId - 1] = CLIP(volume, 0, 127);
}

// An unknown group gives 127, which leaves the track's own volume unchanged in channelVolumeOf().
int IMuseDigital::getGroupVolume(int volGroupId) const {
	return volGroupId >= kVolGroupVoice && volGroupId <= kVolGroupMusic ? _groupVolumes[volGroupId - 1] : 127;
}

// Track volumes are held in thousandths, 0 to 127000, so that fades can move by less than one
// level. A track at 127000 in a group at 64 gives 127 * 64 / 127 = 64.
byte IMuseDigital::channelVolumeOf(const Track *track) const {
	return (byte)(track->volume / 1000 * getGroupVolume(track->volGroupId) / 127);
}

// Maps a pan of 0 to 127 onto -127 to 127. The centre needs its own case, as 2 * 64 - 127 would
// give 1 and not 0.
int8 IMuseDigital::balanceOf(int pan) {
	return pan == 64 ? 0 : (int8)(2 * pan - 127);
}

// Needs mixerFlags and bytesPerSecond from formatOf(), and the volume, pan and group already set.
// The mixer is told not to free the stream: the track owns it, and releaseTrack() or flushTracks()
// deletes it. The buffer size is one second of sound, but at least 4 bytes, one 16-bit stereo
// frame.
void IMuseDigital::openFeed(Track *track, int freq) {
	track->feedStream = makeAppendableAudioStream(freq, (byte)track->mixerFlags, (uint32)MAX<int32>(track->bytesPerSecond, 4));
	_vm->_mixer->playInputStream(soundTypeOf(track->volGroupId), &track->mixerHandle, track->feedStream, -1,
	                             channelVolumeOf(track), balanceOf(track->pan), false, false);
	track->channelStarted = true;
}

// One timer step over all tracks, under the mutex. A track ends in stages: something sets
// stopRequested, the next step that reaches the track turns that into readyToRelease, and
// flushTracks() then frees it. The timer side itself never deletes a stream.
void IMuseDigital::callback() {
	Common::StackLock lock(_mutex, "IMuseDigital::callback()");
	for (int l = 0; l < kMaxTracks; l++) {
		Track *track = _tracks[l];
		if (!track->used || track->readyToRelease)
			continue;
		if (track->stopRequested) {
			// From here on no step touches the track.
			track->readyToRelease = true;
			continue;
		}
		// Leaves the whole step, so neither fades nor region positions move on during a pause.
		if (_paused || !_vm)
			return;

		// The step is added once per timer tick and an overshoot is pulled back to the target.
		// From 127000 to 0 by -50000 the volume goes 77000, 27000, then -23000, which becomes 0
		// and ends the fade.
		if (track->fadeActive) {
			if (track->fadeStep < 0 && track->volume > track->fadeTarget) {
				track->volume += track->fadeStep;
				if (track->volume < track->fadeTarget) {
					track->volume = track->fadeTarget;
					track->fadeActive = false;
				}
				// A fade down to silence also ends the sound. One that stops at a higher level
				// leaves it playing.
				if (track->volume == 0)
					track->stopRequested = true;
			} else if (track->fadeStep > 0 && track->volume < track->fadeTarget) {
				track->volume += track->fadeStep;
				if (track->volume > track->fadeTarget) {
					track->volume = track->fadeTarget;
					track->fadeActive = false;
				}
			}
			debug(5, "Fade: sound(%d), Vol(%d)", track->soundId, track->volume / 1000);
		}

		const int8 balance = balanceOf(track->pan);
		const byte volume = channelVolumeOf(track);
		// A track with a feed stream gets its data here slice by slice. One with an input stream
		// is read by the mixer itself, so it only needs its channel started once and its volume
		// and balance kept up to date.
		if (track->feedStream) {
			mixTrack(track);
		} else if (track->inputStream && _vm->_mixer->isReady()) {
			if (!track->channelStarted) {
				track->channelStarted = true;
				_vm->_mixer->playInputStream(soundTypeOf(track->volGroupId), &track->mixerHandle, track->inputStream, -1,
				                             volume, balance, false, false);
			} else {
				_vm->_mixer->setChannelVolume(track->mixerHandle, volume);
				_vm->_mixer->setChannelBalance(track->mixerHandle, balance);
			}
		}
	}
}

// One step of a track fed from the sound manager: the next slice of its region, across as
// many region ends as the slice reaches.
void IMuseDigital::mixTrack(Track *track) {
	// A new track starts at region -1, so this first switch moves it to region 0, or to wherever a
	// jump there leads.
	if (track->curRegion == -1) {
		switchToNextRegion(track);
		if (track->stopRequested)
			return;
	}
	ImuseDigiSndMgr::soundStruct *h = track->soundHandle;
	const int bits = _sound->getBits(h);
	const int channels = _sound->getChannels(h);
	// One tick's worth of bytes: 88200 a second at 10 ticks is 8820. If the stream has already run
	// dry the slice is doubled to build up a reserve again.
	int32 mixerSize = track->bytesPerSecond / _ticksPerSecond;
	if (track->feedStream->isDrained())
		mixerSize *= 2;
	// Rounds down to whole frames, or the channels or sample halves would get out of step. 16-bit
	// stereo at 11025 Hz wants 44100 / 10 = 4410 bytes, which becomes 4408.
	if (bits == 12 || bits == 16)
		mixerSize &= channels == 2 ? ~3 : ~1;
	else if (bits == 8 && channels == 2)
		mixerSize &= ~1;
	if (mixerSize <= 0)
		return;

	do {
		byte *data = nullptr;
		int32 result = 0;
		if (bits == 12) {
			byte *packed = nullptr;
			// Three packed bytes unpack to four, and only whole groups can be used. A wish for
			// 4410 bytes gives 3307 packed ones, that is 1102 groups or 4408 bytes, and the 2 left
			// over are kept in carryBytes. The remainder is always below 4, which saveOrLoad()
			// checks.
			mixerSize += track->carryBytes;
			const int32 size12 = (mixerSize * 3) / 4;
			track->carryBytes = mixerSize - (size12 / 3) * 4;
			// regionPos counts unpacked bytes, so it is scaled by 3/4 to find the packed position:
			// 8820 becomes 6615. The product is taken in 64 bits because three times a large
			// position may not fit in 32.
			const int32 got = _sound->getDataFromRegion(h, track->curRegion, &packed, (int32)(((int64)track->regionPos * 3) / 4), size12);
			result = packed ? BundleCodecs::unpack12BitSamples(packed, &data, got) : 0;
			free(packed);
		} else {
			result = _sound->getDataFromRegion(h, track->curRegion, &data, track->regionPos, mixerSize);
			if (bits == 16)
				result &= channels == 2 ? ~3 : ~1;
			else if (channels == 2)
				result &= ~1;
		}
		// Holding the result between 0 and the size asked for keeps the subtraction at the loop's
		// end from going wrong.
		if (result > mixerSize)
			result = mixerSize;
		if (result < 0)
			result = 0;

		if (_vm->_mixer->isReady()) {
			_vm->_mixer->setChannelVolume(track->mixerHandle, channelVolumeOf(track));
			_vm->_mixer->setChannelBalance(track->mixerHandle, balanceOf(track->pan));
			if (result > 0)
				track->feedStream->append(data, (uint32)result);
			track->regionPos += result;
		}
		free(data);

		// An empty read is acceptable at a region's end: the loop goes on with the rest of the
		// slice from the next region, so there is no gap.
		if (_sound->isEndOfRegion(h, track->curRegion)) {
			switchToNextRegion(track);
			if (track->stopRequested)
				return;
		} else if (result == 0) {
			// Nothing came before the region's end: damaged or missing data. Waiting for more
			// would never end.
			warning("IMuseDigital::callback() sound %d gives no data in region %d at %d; stopped", track->soundId,
			        track->curRegion, track->regionPos);
			track->stopRequested = true;
			return;
		}
		mixerSize -= result;
		if (mixerSize < 0)
			mixerSize = 0;
	} while (mixerSize);
}

// Steps to the following region, then lets a jump attached to that region redirect the track. On
// return either stopRequested is set, in which case curRegion may be past the end and must not be
// used, or curRegion is valid and regionPos is 0.
void IMuseDigital::switchToNextRegion(Track *track) {
	debug(5, "switchToNextRegion(track:%d)", track->trackId);
	// Slots from kMaxDigitalTracks up hold fade-out copies, which end with their region and follow
	// no jumps.
	if (track->trackId >= kMaxDigitalTracks) {
		track->stopRequested = true;
		debug(5, "exit (fadetrack can't go next region) switchToNextRegion(trackId:%d)", track->trackId);
		return;
	}
	ImuseDigiSndMgr::soundStruct *h = track->soundHandle;
	const int numRegions = _sound->getNumRegions(h);
	if (++track->curRegion >= numRegions) {
		track->stopRequested = true;
		debug(5, "exit (end of regions) switchToNextRegion(track:%d)", track->trackId);
		return;
	}

	// A jump for the current hook is preferred, with the unhooked one (hook 0) as the fallback.
	int jumpId = _sound->getJumpIdByRegionAndHookId(h, track->curRegion, track->curHookId);
	if (jumpId == -1)
		jumpId = _sound->getJumpIdByRegionAndHookId(h, track->curRegion, 0);
	if (jumpId != -1) {
		const int region = _sound->getRegionIdByJumpId(h, jumpId);
		if (region == -1) {
			warning("IMuseDigital::switchToNextRegion() jump %d of sound %d leads to no region; ignored", jumpId, track->soundId);
		} else {
			const int hookId = _sound->getJumpHookId(h, jumpId);
			// Converts thousandths of a second to sixtieths: 500 becomes 30. Anything below 17
			// rounds to 0 and jumps without a fade.
			const int fadeDelay = (60 * _sound->getJumpFade(h, jumpId)) / 1000;
			const bool take = hookId == 0 || hookId == track->curHookId;
			if (take) {
				if (fadeDelay) {
					// The copy must be made before curRegion changes: it fades out along the
					// region that would have come next while the track itself goes to the jump's
					// target.
					Track *fadeTrack = cloneToFadeOutTrack(track, fadeDelay);
					if (fadeTrack) {
						fadeTrack->dataOffset = _sound->getRegionOffset(fadeTrack->soundHandle, fadeTrack->curRegion);
						fadeTrack->regionPos = 0;
						debug(5, "switchToNextRegion-sound(%d) select region %d, curHookId: %d", fadeTrack->soundId,
						      fadeTrack->curRegion, fadeTrack->curHookId);
						if (hookId)
							fadeTrack->curHookId = 0;
					}
				}
				track->curRegion = region;
				debug(5, "switchToNextRegion-sound(%d) jump to region %d, curHookId: %d", track->soundId, track->curRegion,
				      track->curHookId);
				if (hookId)
					track->curHookId = 0; // a hooked jump fires once
			}
		}
	}
	debug(5, "switchToNextRegion-sound(%d) select region %d, curHookId: %d", track->soundId, track->curRegion, track->curHookId);
	track->dataOffset = _sound->getRegionOffset(h, track->curRegion);
	track->regionPos = 0;
}

// Frees a track at once, without letting queued data play out as flushTracks() does. The channel
// is stopped before its stream is deleted, since the mixer may still be reading from it.
// saveOrLoad() calls this with the mutex already held, so the mutex must allow the same thread to
// lock it again.
void IMuseDigital::releaseTrack(Track *track) {
	Common::StackLock lock(_mutex, "IMuseDigital::releaseTrack()");
	if (!track->used)
		return;
	_vm->_mixer->stopHandle(track->mixerHandle);
	delete track->feedStream;
	track->feedStream = nullptr;
	delete track->inputStream;
	track->inputStream = nullptr;
	if (track->soundHandle)
		_sound->closeSound(track->soundHandle);
	track->soundHandle = nullptr;
	track->used = false;
}

// Frees the tracks that callback() has marked. A fed track is first told that no more data will
// come and may stay in use over several calls until its queue has played out.
void IMuseDigital::flushTracks() {
	debug(5, "flushTracks()");
	Common::StackLock lock(_mutex, "IMuseDigital::flushTracks()");
	// While this is set, a stop request alone is enough and the queue is cut off without waiting
	// for the timer step or the drain.
	const bool insane = _vm && _vm->_insaneActive;
	for (int l = 0; l < kMaxTracks; l++) {
		Track *track = _tracks[l];
		if (!track->used || !(track->readyToRelease || (track->stopRequested && insane)))
			continue;
		if (track->feedStream) {
			if (!track->feedStream->isFinished())
				track->feedStream->finish();
			// A channel that is gone (the mixer stopped it, or had no slot) never drains.
			const bool gone = !_vm->_mixer->isSoundHandleActive(track->mixerHandle);
			if (track->feedStream->isFinished() || gone || _vm->_mixer->isPaused() || insane) {
				_vm->_mixer->stopHandle(track->mixerHandle);
				delete track->feedStream;
				track->feedStream = nullptr;
				_sound->closeSound(track->soundHandle);
				track->soundHandle = nullptr;
				track->used = false;
			}
		} else {
			if (track->inputStream) {
				_vm->_mixer->stopHandle(track->mixerHandle);
				delete track->inputStream;
				track->inputStream = nullptr;
			}
			track->used = false;
		}
	}
}

namespace {

// The engine's saved fields, laid out plainly for the row table.
struct SavedEngineState {
	int32 curMusicState;
	int32 curMusicSequence;
	int32 curCuePoint;
	int32 pendingSequence;
	// saveOrLoad() copies sizeof(_attributes) bytes here, so both arrays must have the same size.
	int32 attributes[IMuseDigital::kNumAttributes];
};

const SaveLoadEntry kMainEntries[] = {
	SL_DROPPED(kFileInt32, 31, 42),
	SL_DROPPED(kFileInt32, 31, 42),
	SL_DROPPED(kFileInt32, 31, 42),
	SL_VALUE(SavedEngineState, curMusicState, kFileInt32, 31),
	SL_VALUE(SavedEngineState, curMusicSequence, kFileInt32, 31),
	SL_VALUE(SavedEngineState, curCuePoint, kFileInt32, 31),
	SL_VALUE(SavedEngineState, pendingSequence, kFileInt32, 31),
	SL_ARRAY(SavedEngineState, attributes, kFileInt32, IMuseDigital::kNumAttributes, 31),
	SL_END()
};

// The track id, readyToRelease, the pointers and the mixer handle have no rows, as they mean
// nothing in another session. saveOrLoad() sets them anew.
const SaveLoadEntry kTrackEntries[] = {
	SL_VALUE(IMuseDigital::Track, pan, kFileByte, 31),
	SL_VALUE(IMuseDigital::Track, volume, kFileInt32, 31),
	SL_VALUE(IMuseDigital::Track, fadeTarget, kFileInt32, 31),
	SL_VALUE(IMuseDigital::Track, fadeStep, kFileInt32, 31),
	SL_VALUE(IMuseDigital::Track, fadeDelay, kFileInt32, 31),
	SL_VALUE(IMuseDigital::Track, fadeActive, kFileByte, 31),
	SL_VALUE(IMuseDigital::Track, soundId, kFileInt32, 31),
	SL_ARRAY(IMuseDigital::Track, soundName, kFileByte, 15, 31),
	SL_VALUE(IMuseDigital::Track, used, kFileByte, 31),
	SL_VALUE(IMuseDigital::Track, stopRequested, kFileByte, 31),
	SL_VALUE(IMuseDigital::Track, outsideStream, kFileByte, 31),
	SL_VALUE(IMuseDigital::Track, channelStarted, kFileByte, 31),
	SL_VALUE(IMuseDigital::Track, priority, kFileInt32, 31),
	SL_VALUE(IMuseDigital::Track, regionPos, kFileInt32, 31),
	SL_DROPPED(kFileInt32, 31, 31),
	SL_VALUE(IMuseDigital::Track, dataOffset, kFileInt32, 31),
	SL_VALUE(IMuseDigital::Track, curRegion, kFileInt32, 31),
	SL_VALUE(IMuseDigital::Track, curHookId, kFileInt32, 31),
	SL_VALUE(IMuseDigital::Track, volGroupId, kFileInt32, 31),
	SL_VALUE(IMuseDigital::Track, soundType, kFileInt32, 31),
	SL_VALUE(IMuseDigital::Track, bytesPerSecond, kFileInt32, 31),
	SL_VALUE(IMuseDigital::Track, carryBytes, kFileInt32, 31),
	SL_VALUE(IMuseDigital::Track, mixerFlags, kFileInt32, 31),
	SL_DROPPED(kFileInt32, 31, 42),
	SL_DROPPED(kFileInt32, 31, 42),
	SL_VALUE(IMuseDigital::Track, compressed, kFileByte, 45),
	SL_END()
};

} // End of anonymous namespace

// Saving writes the state and every slot, used or not. Loading releases all tracks, reads each
// slot, checks it and reopens its sound at the saved region. The mutex is held throughout, so no
// timer step sees a half-loaded track.
void IMuseDigital::saveOrLoad(Serializer *ser) {
	Common::StackLock lock(_mutex, "IMuseDigital::saveOrLoad()");

	SavedEngineState state;
	state.curMusicState = _curMusicState;
	state.curMusicSequence = _curMusicSequence;
	state.curCuePoint = _curCuePoint;
	state.pendingSequence = _pendingSequence;
	memcpy(state.attributes, _attributes, sizeof(_attributes));
	ser->saveLoadEntries(&state, kMainEntries);
	if (ser->isLoading()) {
		_curMusicState = state.curMusicState;
		_curMusicSequence = state.curMusicSequence;
		_curCuePoint = state.curCuePoint;
		_pendingSequence = state.pendingSequence;
		memcpy(_attributes, state.attributes, sizeof(_attributes));
		checkMusicIndexes();
	}

	if (ser->isLoading()) {
		// Must come before the rows are read: the slots are overwritten whole, which would lose
		// their streams and sound handles.
		for (int l = 0; l < kMaxTracks; l++)
			releaseTrack(_tracks[l]);
	}
	for (int l = 0; l < kMaxTracks; l++) {
		Track *track = _tracks[l];
		if (!ser->isLoading()) {
			ser->saveLoadEntries(track, kTrackEntries);
			continue;
		}
		// Loading replaces whatever the track held: it was released before the load.
		Track loaded;
		// Gives any field that the save does not supply a defined value.
		loaded.reset(l);
		ser->saveLoadEntries(&loaded, kTrackEntries);
		// Flags come as bytes: any non-zero byte is set.
		for (bool *flag : {&loaded.fadeActive, &loaded.used, &loaded.stopRequested, &loaded.outsideStream,
		                   &loaded.channelStarted, &loaded.compressed}) {
			// The raw byte is read through memcpy because reading a bool that holds something
			// other than 0 or 1 is undefined.
			byte v;
			memcpy(&v, flag, 1);
			*flag = v != 0;
		}
		loaded.soundName[sizeof(loaded.soundName) - 1] = 0;
		// Keeps volume / 1000 within 0 to 127, the range channelVolumeOf() relies on to fit a
		// byte.
		loaded.volume = CLIP<int32>(loaded.volume, 0, 127000);
		loaded.fadeTarget = CLIP<int32>(loaded.fadeTarget, 0, 127000);
		loaded.fadeStep = CLIP<int32>(loaded.fadeStep, -127000, 127000);
		loaded.fadeDelay = MAX<int32>(loaded.fadeDelay, 0);
		loaded.priority = CLIP<int32>(loaded.priority, 0, 127);
		loaded.trackId = l;
		loaded.readyToRelease = false;
		loaded.soundHandle = nullptr;
		loaded.feedStream = nullptr;
		loaded.inputStream = nullptr;
		loaded.mixerHandle = -1;
		// Kept aside because the track's own flag is set again below from the sound that is really
		// opened.
		const bool savedCompressed = loaded.compressed;
		*track = loaded;
		track->compressed = false;
		if (!track->used)
			continue;
		// These cannot be resumed: a failed read, a track already stopping, a stream supplied from
		// outside, or a track that had not entered its first region. Nothing has been opened yet,
		// so clearing used is enough.
		if (ser->failed() || track->stopRequested || track->outsideStream || track->curRegion == -1) {
			track->used = false;
			continue;
		}
		// A row that does not fit a sound is damage: the track is dropped, never opened.
		const bool plausible = track->curRegion >= 0 && track->regionPos >= 0 && track->pan >= 0 &&
		                       track->volGroupId >= 1 && track->volGroupId <= 3 &&
		                       (track->soundType == kSoundTypeResource ||
		                        (track->soundType == kSoundTypeBundle && track->volGroupId != kVolGroupSfx)) &&
		                       track->carryBytes >= 0 && track->carryBytes < 4;
		if (plausible)
			track->soundHandle = _sound->openSound(track->soundId, track->soundName, track->soundType, track->volGroupId, -1);
		if (plausible && !track->soundHandle) {
			warning("IMuseDigital::saveOrLoad: Can't open sound so will not be resumed, propably on diffrent CD");
			track->used = false;
			continue;
		}
		ImuseDigiSndMgr::soundStruct *h = track->soundHandle;
		// The handle is null when the row was not plausible, so that test has to come first to
		// keep getNumRegions() from being called on it.
		if (!plausible || track->curRegion >= _sound->getNumRegions(h)) {
			warning("IMuseDigital::saveOrLoad: track %d of sound %d does not fit its sound; dropped", l, track->soundId);
			if (h)
				_sound->closeSound(h);
			track->soundHandle = nullptr;
			track->used = false;
			continue;
		}
		// A position saved from compressed data is dropped even if the sound opened now is
		// uncompressed.
		if (savedCompressed)
			track->regionPos = 0;
		track->compressed = _sound->isCompressed(h);
		if (track->compressed)
			track->regionPos = 0; // a compressed region restarts from its beginning
		track->dataOffset = _sound->getRegionOffset(h, track->curRegion);
		const int bits = _sound->getBits(h);
		const int freq = _sound->getFreq(h);
		// Flags and byte rate are worked out again from the opened sound, replacing the saved
		// ones. An unknown sample size is fatal, while a bad channel count or rate only drops this
		// track.
		if (!formatOf(bits, _sound->getChannels(h), freq, track->compressed, track->mixerFlags, track->bytesPerSecond)) {
			if (bits != 8 && bits != 12 && bits != 16)
				error("IMuseDigital::saveOrLoad(): Can't handle %d bit samples", bits);
			warning("IMuseDigital::saveOrLoad: sound %d has %d channels at %d Hz; dropped", track->soundId,
			        _sound->getChannels(h), freq);
			_sound->closeSound(h);
			track->soundHandle = nullptr;
			track->used = false;
			continue;
		}
		track->inputStream = nullptr;
		openFeed(track, freq);
	}
}

} // End of namespace Scumm
