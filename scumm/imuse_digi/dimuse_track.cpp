// iMUSE Digital tracks: starting sounds, slot allocation by priority, the per-sound setters,
// fades and fade-out copies.
#include "scumm/imuse_digi/dimuse.h"

#include "common/debug.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/music_stream.h"
#include "scumm/scumm.h"
#include "sound/audiostream.h"

#include <cstdio>
#include <cstring>

namespace Scumm {

// Starts, adjusts and stops sounds on a fixed array of tracks, where the first kMaxDigitalTracks
// play sounds and the rest, up to kMaxTracks, are kept for fade-out copies. The start functions
// lead to the long startSound, which gets a track from allocSlot, waits for it to be free, opens
// the sound through the sound manager and sets used last. Setters find their tracks by sound id
// and pass over those being stopped. Stopping just raises stopRequested; the track is released
// later, by a flush or, after a timeout, by releaseTrack.
int IMuseDigital::allocSlot(int priority) {
	for (int l = 0; l < kMaxDigitalTracks; l++) {
		if (!_tracks[l]->used)
			return l;
	}
	debug(5, "IMuseDigital::startSound(): All slots are full");
	// Starting at 127 with a strict comparison means a track of priority 127, which the voice
	// functions use, is not chosen. Among equals the first track found is taken.
	int lowest = 127, victim = -1;
	for (int l = 0; l < kMaxDigitalTracks; l++) {
		const Track *t = _tracks[l];
		if (t->used && !t->stopRequested && !t->outsideStream && t->priority < lowest) {
			lowest = t->priority;
			victim = l;
		}
	}
	// An equal priority is enough to replace a sound: with a lowest of 64, a request at 64 wins
	// and one at 63 is refused.
	if (victim == -1 || lowest > priority) {
		debug(5, "IMuseDigital::startSound(): Priority sound too low");
		return -1;
	}
	// The track is still in use when its number is returned, so the caller has to wait for its
	// release before filling it.
	_tracks[victim]->stopRequested = true;
	debug(5, "IMuseDigital::startSound(): Removed sound %d from track %d", _tracks[victim]->soundId, victim);
	return victim;
}

void IMuseDigital::startSound(int soundId, const char *soundName, int soundType, int volGroupId, AudioStream *input,
                              int hookId, int volume, int priority) {
	debug(5, "IMuseDigital::startSound(%d)", soundId);
	const int l = allocSlot(priority);
	if (l == -1) {
		warning("IMuseDigital::startSound() Can't start sound - no free slots");
		// The stream was handed over with the call, so it is deleted here when no track can take
		// it.
		delete input;
		return;
	}
	// The track was taken from a lower-priority sound: the mixing step acknowledges the stop
	// and a flush releases it. A track whose release never comes is released here.
	Track *track = _tracks[l];
	for (int wait = 0; track->used; wait++) {
		flushTracks();
		if (!track->used)
			break;
		// 300 waits of 10 ms, about three seconds.
		if (wait >= 300) {
			releaseTrack(track);
			break;
		}
		// During an action sequence sounds start from the video's frame step on the timer
		// thread, where polling the engine's input would race the main thread.
		if (!_vm->_insaneActive)
			_vm->pollInputEvents();
		_vm->_system->delayMillis(10);
	}

	// Taken after the wait, so the mutex is not held through the delays above.
	Common::StackLock lock(_mutex, "IMuseDigital::startSound()");
	track->reset(l);
	track->pan = 64;
	// Volume is kept in thousandths, 127 becoming 127000, which lets fades move in fine steps with
	// integers.
	track->volume = CLIP(volume, 0, 127) * 1000;
	track->soundId = soundId;
	track->volGroupId = volGroupId;
	track->curHookId = hookId;
	track->priority = priority;
	// No region has been entered yet.
	track->curRegion = -1;
	track->soundType = soundType;

	if (input) {
		track->outsideStream = true;
		track->inputStream = input;
		track->channelStarted = false; // the mixing step opens the channel
		track->used = true;
		return;
	}

	snprintf(track->soundName, sizeof(track->soundName), "%s", soundName ? soundName : "");
	ImuseDigiSndMgr::soundStruct *h = _sound->openSound(soundId, track->soundName, soundType, volGroupId, -1);
	// Nothing more to undo: used is not set, so the track stays free for the next sound.
	if (!h)
		return;
	track->soundHandle = h;
	track->compressed = _sound->isCompressed(h);
	const int bits = _sound->getBits(h);
	const int channels = _sound->getChannels(h);
	int freq = _sound->getFreq(h);
	// Speech from a bundle takes pitch, pan and volume from the talking actor, replacing the
	// volume passed in. A talk frequency of 256 leaves the rate alone; 128 turns 22050 Hz into
	// 11025. The values 0 and 255 are not looked up as actors.
	if (soundId == kTalkSoundId && soundType == kSoundTypeBundle) {
		const int actor = _vm->_actorToPrintStrFor;
		if (actor != 0 && actor != 255) {
			const Actor *a = _vm->derefActor(actor, "IMuseDigital::startSound");
			freq = (freq * a->_talkFrequency) / 256;
			track->pan = (int8)CLIP<int>(a->_talkPan, 0, 127);
			track->volume = CLIP<int>(a->_talkVolume, 0, 127) * 1000;
		}
	}
	// Also fills the track's mixer flags and byte rate. An unsupported sample width is fatal,
	// while an odd channel count or rate just drops the sound.
	if (!formatOf(bits, channels, freq, track->compressed, track->mixerFlags, track->bytesPerSecond)) {
		if (bits != 8 && bits != 12 && bits != 16)
			error("IMuseDigital::startSound(): Can't handle %d bit samples", bits);
		warning("IMuseDigital::startSound() sound %d has %d channels at %d Hz; not played", soundId, channels, freq);
		// The track is not marked used, so no later release would close this handle.
		_sound->closeSound(h);
		track->soundHandle = nullptr;
		return;
	}
	openFeed(track, freq);
	track->used = true; // last: the mixing step ignores the track until now
}

// The track takes over the stream. Priority 127 keeps allocSlot from choosing a voice as its
// victim.
void IMuseDigital::startVoiceStream(int soundId, AudioStream *input) {
	debug(5, "startVoiceStream(%d)", soundId);
	startSound(soundId, "", kSoundTypeStream, kVolGroupVoice, input, 0, 127, 127);
}

// A null or empty name makes the sound manager look the entry up by soundId instead.
void IMuseDigital::startVoiceBundle(const char *name, int soundId) {
	debug(5, "startVoiceBundle(%s)", name ? name : "");
	startSound(soundId, name, kSoundTypeBundle, kVolGroupVoice, nullptr, 0, 127, 127);
}

// Music runs at 126, one below voices, so when the tracks are full it can give way to a request of
// 126 or 127.
void IMuseDigital::startMusicResource(int soundId, int volume) {
	debug(5, "startMusicResource(%d)", soundId);
	startSound(soundId, "", kSoundTypeResource, kVolGroupMusic, nullptr, 0, volume, 126);
}

void IMuseDigital::startMusicBundle(const char *songName, int soundId, int hookId, int volume) {
	debug(5, "startMusicBundle(%s)", songName ? songName : "");
	startSound(soundId, songName, kSoundTypeBundle, kVolGroupMusic, nullptr, hookId, volume, 126);
}

// The priority is limited to the range allocSlot compares.
void IMuseDigital::startSfx(int soundId, int priority) {
	debug(5, "startSfx(%d)", soundId);
	startSound(soundId, "", kSoundTypeResource, kVolGroupSfx, nullptr, 0, 127, CLIP(priority, 0, 127));
}

// Changes each active track playing this sound, since one id may be on several. Fade-out copies
// lie beyond kMaxDigitalTracks and keep theirs.
void IMuseDigital::setPriority(int soundId, int priority) {
	debug(5, "IMuseDigital::setPriority(%d, %d)", soundId, priority);
	priority = CLIP(priority, 0, 127);
	for (int l = 0; l < kMaxDigitalTracks; l++) {
		Track *t = _tracks[l];
		if (t->soundId == soundId && t->used && !t->stopRequested)
			t->priority = priority;
	}
}

void IMuseDigital::setVolume(int soundId, int volume) {
	debug(5, "IMuseDigital::setVolume(%d, %d)", soundId, volume);
	volume = CLIP(volume, 0, 127);
	for (int l = 0; l < kMaxDigitalTracks; l++) {
		Track *t = _tracks[l];
		if (t->soundId == soundId && t->used && !t->stopRequested)
			t->volume = volume * 1000;
	}
}

void IMuseDigital::setPan(int soundId, int pan) {
	debug(5, "IMuseDigital::setPan(%d, %d)", soundId, pan);
	// Action sequences pass up to 184; the track keeps 0..127.
	pan = CLIP(pan, 0, 127);
	for (int l = 0; l < kMaxDigitalTracks; l++) {
		Track *t = _tracks[l];
		if (t->soundId == soundId && t->used && !t->stopRequested)
			t->pan = (int8)pan;
	}
}

// Group 4 is accepted but stored as the music group, so tracks moved there also count for
// fadeOutMusic and curMusicTrack. Values outside 1 to 4 leave the track as it was.
void IMuseDigital::selectVolumeGroup(int soundId, int volGroupId) {
	debug(5, "IMuseDigital::setGroupVolume(%d, %d)", soundId, volGroupId);
	if (volGroupId < 1 || volGroupId > 4) {
		warning("IMuseDigital::selectVolumeGroup() volume group %d of sound %d ignored", volGroupId, soundId);
		return;
	}
	if (volGroupId == 4)
		volGroupId = kVolGroupMusic;
	for (int l = 0; l < kMaxDigitalTracks; l++) {
		Track *t = _tracks[l];
		if (t->soundId == soundId && t->used && !t->stopRequested)
			t->volGroupId = volGroupId;
	}
}

void IMuseDigital::setHookId(int soundId, int hookId) {
	Common::StackLock lock(_mutex, "IMuseDigital::setHookId()");
	for (int l = 0; l < kMaxDigitalTracks; l++) {
		Track *t = _tracks[l];
		if (t->soundId == soundId && t->used && !t->stopRequested)
			t->curHookId = hookId;
	}
}

// Sets up a change of volume that is spread over later ticks, in place of any fade already running
// on the track. It starts from the track's present volume, so a new fade can take over halfway
// through another.
void IMuseDigital::setFade(int soundId, int destVolume, int delay60HzTicks) {
	Common::StackLock lock(_mutex, "IMuseDigital::setFade()");
	destVolume = CLIP(destVolume, 0, 127);
	for (int l = 0; l < kMaxDigitalTracks; l++) {
		Track *t = _tracks[l];
		if (t->soundId != soundId || !t->used || t->stopRequested)
			continue;
		debug(5, "IMuseDigital::setFade(%d, %d, %d)", soundId, destVolume, delay60HzTicks);
		t->fadeDelay = delay60HzTicks;
		t->fadeTarget = destVolume * 1000;
		if (delay60HzTicks <= 0) {
			// No time to fade over: the volume is set at once.
			t->volume = t->fadeTarget;
			t->fadeStep = 0;
			t->fadeActive = false;
			continue;
		}
		// Gives the change for one tick of 1000 / _ticksPerSecond milliseconds, with the delay in
		// sixtieths of a second. At 25 ticks per second, going from 127000 to 0 in 120 sixtieths
		// gives -127000 * 40 * 60 / 120000 = -2540, or 50 steps in two seconds.
		t->fadeStep = (int32)(((int64)(t->fadeTarget - t->volume) * (1000 / _ticksPerSecond) * 60) / ((int64)delay60HzTicks * 1000));
		t->fadeActive = true;
	}
}

void IMuseDigital::fadeOutMusic(int fadeDelay) {
	Common::StackLock lock(_mutex, "IMuseDigital::fadeOutMusic()");
	debug(5, "IMuseDigital::fadeOutMusic");
	for (int l = 0; l < kMaxDigitalTracks; l++) {
		Track *t = _tracks[l];
		if (t->used && !t->stopRequested && t->volGroupId == kVolGroupMusic) {
			// The copy must be made before the stop is requested, because cloneToFadeOutTrack
			// copies stopRequested and the fading track would otherwise start out stopped. If no
			// copy can be made, the music stops without a fade.
			cloneToFadeOutTrack(t, fadeDelay);
			t->stopRequested = true;
		}
	}
}

// Reopens the sound on a spare track at the same position and fades it to silence there, which
// frees the original track to be stopped. fadeOutMusic calls this with _mutex already held, so the
// mutex must let one thread lock it twice.
IMuseDigital::Track *IMuseDigital::cloneToFadeOutTrack(Track *track, int fadeDelay) {
	debug(5, "IMuseDigital::cloneToFadeOutTrack(%d, %d)", track->trackId, fadeDelay);
	Common::StackLock lock(_mutex, "IMuseDigital::cloneToFadeOutTrack()");
	// Only sounds of the sound manager can be copied; an outside stream has one reader.
	if (!track->soundHandle || track->outsideStream)
		return nullptr;
	Track *fade = nullptr;
	// Searches just the tracks that allocSlot does not hand out. Running out of them is fatal.
	for (int l = kMaxDigitalTracks; l < kMaxTracks; l++) {
		if (!_tracks[l]->used) {
			fade = _tracks[l];
			break;
		}
	}
	if (!fade)
		error("IMuseDigital::cloneToFadeOutTrack() Can't find free fade track");

	// Opened before the spare track is touched, so a failure leaves that track unused.
	ImuseDigiSndMgr::soundStruct *h = _sound->cloneSound(track->soundHandle);
	if (!h) {
		warning("IMuseDigital::cloneToFadeOutTrack() sound %d cannot be opened again; no fade-out", track->soundId);
		return nullptr;
	}
	fade->reset(fade->trackId);
	fade->pan = track->pan;
	fade->volume = track->volume;
	fade->volGroupId = track->volGroupId;
	fade->priority = track->priority;
	fade->soundId = track->soundId;
	// These positions, with the region and hook below, let the copy go on from where the original
	// is, not from the beginning.
	fade->dataOffset = track->dataOffset;
	fade->regionPos = track->regionPos;
	fade->curRegion = track->curRegion;
	fade->curHookId = track->curHookId;
	fade->bytesPerSecond = track->bytesPerSecond;
	fade->mixerFlags = track->mixerFlags;
	fade->carryBytes = track->carryBytes;
	fade->stopRequested = track->stopRequested;
	fade->readyToRelease = track->readyToRelease;
	fade->outsideStream = track->outsideStream;
	fade->channelStarted = track->channelStarted;
	fade->compressed = track->compressed;
	memcpy(fade->soundName, track->soundName, sizeof(fade->soundName));
	fade->soundType = track->soundType;
	// The copy has a handle of its own, so closing the original does not take its data away.
	fade->soundHandle = h;

	fade->fadeDelay = fadeDelay;
	fade->fadeTarget = 0;
	// A delay of 0 or less would divide by zero or turn the fade upwards, so it is handled apart.
	if (fadeDelay > 0) {
		fade->fadeStep = (int32)(((int64)(0 - fade->volume) * (1000 / _ticksPerSecond) * 60) / ((int64)fadeDelay * 1000));
	} else {
		fade->fadeStep = -fade->volume; // silent after one step
	}
	fade->fadeActive = true;
	openFeed(fade, _sound->getFreq(h));
	// Set last, as in startSound, when handle, fade and feed are in place.
	fade->used = true;
	return fade;
}

void IMuseDigital::setMusicVolume(int) {
}

// The id alone does not say type, group or priority, so this overload is fatal; sounds start
// through the longer one.
void IMuseDigital::startSound(int) {
	error("MusicEngine::startSound() Should be never called");
}

// Only asks for the stop and returns at once, so the sound may still be heard for a moment.
// Fade-out copies of the sound are not searched and play to their end.
void IMuseDigital::stopSound(int soundId) {
	debug(5, "IMuseDigital::stopSound(%d)", soundId);
	for (int l = 0; l < kMaxDigitalTracks; l++) {
		Track *t = _tracks[l];
		if (t->soundId == soundId && t->used)
			t->stopRequested = true;
	}
}

// Unlike stopSound it covers the fade-out tracks as well, and it blocks until no track is in use.
void IMuseDigital::stopAllSounds() {
	debug(5, "IMuseDigital::stopAllSounds");
	for (int l = 0; l < kMaxTracks; l++) {
		if (_tracks[l]->used)
			_tracks[l]->stopRequested = true;
	}
	// The mixing step acknowledges each stop and the buffers play out; a track whose
	// release never comes (no timer, a stopped channel) is released after a second.
	for (int wait = 0;; wait++) {
		flushTracks();
		bool busy = false;
		for (int l = 0; l < kMaxTracks; l++)
			busy |= _tracks[l]->used;
		if (!busy)
			return;
		if (wait >= 20) {
			for (int l = 0; l < kMaxTracks; l++)
				releaseTrack(_tracks[l]);
			return;
		}
		_vm->_system->delayMillis(50);
	}
}

// An outside stream counts as playing while its mixer channel is active, other sounds until their
// track is ready for release. A sound asked to stop therefore still reports 1 until the stop has
// gone through.
int IMuseDigital::getSoundStatus(int soundId) const {
	debug(5, "IMuseDigital::getSoundStatus(%d)", soundId);
	for (int l = 0; l < kMaxDigitalTracks; l++) {
		const Track *t = _tracks[l];
		if (t->soundId != soundId)
			continue;
		if (t->inputStream && _vm->_mixer->isSoundHandleActive(t->mixerHandle))
			return 1;
		if (t->feedStream && t->used && !t->readyToRelease)
			return 1;
	}
	return 0;
}

// Goes through the whole range without stopping at the first match, so with two music tracks the
// one with the higher index is returned, and null when there is none.
IMuseDigital::Track *IMuseDigital::curMusicTrack() {
	Track *found = nullptr;
	for (int l = 0; l < kMaxDigitalTracks; l++) {
		Track *t = _tracks[l];
		if (t->used && !t->stopRequested && t->volGroupId == kVolGroupMusic)
			found = t;
	}
	return found;
}

int IMuseDigital::getCurMusicSoundId() {
	const Track *t = curMusicTrack();
	return t ? t->soundId : -1;
}

// Points into the track's own buffer, so the text changes when the track is given another sound;
// copy it to keep it.
const char *IMuseDigital::getCurMusicSoundName() {
	const Track *t = curMusicTrack();
	return t ? t->soundName : nullptr;
}

} // End of namespace Scumm
