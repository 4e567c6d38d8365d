// The CD audio manager and its cache of compressed track files.
#include "sound/audiocd.h"

#include "common/debug.h"
#include "common/system.h"
#include "sound/mp3.h"
#include "sound/vorbis.h"

namespace {

// The open function returns null when it has no file for the track. A returned object belongs to
// the cache, which deletes it.
struct TrackFormat {
	const char *formatName;
	DigitalTrackInfo *(*openTrackFunction)(int track);
};

// Tried in this order, so an Ogg file wins over an MP3 of the same track. The null function ends
// the search.
const TrackFormat kTrackFormats[] = {
	{ "Ogg Vorbis", openVorbisTrackInfo },
	{ "Mpeg Layer 3", openMP3TrackInfo },
	{ 0, 0 }
};

} // End of anonymous namespace

// Track number 0 marks an empty cache slot; a lookup of track 0 that meets one gets -1.
AudioCDManager::AudioCDManager() : _handle(-1), _currentCacheIdx(0), _mixer(0) {
	_cd.playing = false;
	_cd.track = 0;
	_cd.start = 0;
	_cd.duration = 0;
	_cd.numLoops = 0;
	for (int i = 0; i < kCacheSize; ++i) {
		_cachedTracks[i] = 0;
		_trackInfo[i] = 0;
	}
}

AudioCDManager::~AudioCDManager() {
	if (_mixer && _cd.playing)
		_mixer->stopHandle(_handle);
	// Only after the sound is stopped, since its stream reads through a cached track info.
	clearCache();
}

void AudioCDManager::clearCache() {
	for (int i = 0; i < kCacheSize; ++i) {
		delete _trackInfo[i];
		_trackInfo[i] = 0;
		_cachedTracks[i] = 0;
	}
	_currentCacheIdx = 0;
}

void AudioCDManager::setMixer(Audio::Mixer *mixer) {
	if (mixer == _mixer)
		return;
	// The emulated track's stream reads through a cached track info: stop it first.
	if (_mixer && _cd.playing)
		_mixer->stopHandle(_handle);
	_cd.playing = false;
	_handle = -1;
	clearCache();
	_mixer = mixer;
}

void AudioCDManager::play(int track, int numLoops, int startFrame, int duration) {
	if (!numLoops && !startFrame)
		return;

	// Looked up before _cd changes: getCachedTrack compares the slot it empties with _cd.track to
	// see whether that track is still playing.
	const int index = _mixer ? getCachedTrack(track) : -1;
	_cd.track = track;
	_cd.numLoops = numLoops;
	_cd.start = startFrame;
	_cd.duration = duration;

	if (index < 0) {
		// The track from a file must not play on beside the drive, nor outlive its cache entry.
		if (_cd.playing && _mixer)
			_mixer->stopHandle(_handle);
		OSystem::instance()->playCD(track, numLoops, startFrame, duration);
		// In _cd, playing stands for file playback only; stop, isPlaying and updateCD turn to the
		// drive when it is false.
		_cd.playing = false;
	} else {
		_mixer->stopHandle(_handle);
		_cd.playing = true;
		_trackInfo[index]->play(_mixer, &_handle, startFrame, duration);
	}
}

void AudioCDManager::stop() {
	if (_cd.playing) {
		if (_mixer)
			_mixer->stopHandle(_handle);
		_cd.playing = false;
	} else {
		OSystem::instance()->stopCD();
	}
}

bool AudioCDManager::isPlaying() const {
	if (_cd.playing)
		return true;
	return OSystem::instance()->pollCD();
}

void AudioCDManager::updateCD() {
	if (!_cd.playing) {
		OSystem::instance()->updateCD();
		return;
	}
	if (_mixer && _mixer->isSoundHandleActive(_handle))
		return;

	// The count includes the play that just ended: 2 drops to 1 and restarts, then to 0 and stops.
	// The test for -1 comes first, so an endless loop is never counted down.
	if (_cd.numLoops == -1 || --_cd.numLoops > 0) {
		// The playing track stays cached, so this finds it.
		const int index = _mixer ? getCachedTrack(_cd.track) : -1;
		if (index >= 0) {
			_trackInfo[index]->play(_mixer, &_handle, _cd.start, _cd.duration);
			return;
		}
	}
	if (_mixer)
		_mixer->stopHandle(_handle);
	_cd.playing = false;
}

AudioCDManager::Status AudioCDManager::getStatus() const {
	Status info = _cd;
	info.playing = isPlaying();
	return info;
}

// Slots are reused in turn, whether or not their tracks were played recently. A track without a
// file is not remembered, so each request for it tries the formats again.
int AudioCDManager::getCachedTrack(int track) {
	for (int i = 0; i < kCacheSize; ++i) {
		if (_cachedTracks[i] == track)
			return _trackInfo[i] ? i : -1;
	}

	const int i = _currentCacheIdx;
	_currentCacheIdx = (i + 1) % kCacheSize;

	// The entry's track info may feed the sound playing now.
	if (_cd.playing && _cachedTracks[i] == _cd.track && _mixer)
		_mixer->stopHandle(_handle);
	delete _trackInfo[i];
	_trackInfo[i] = 0;
	// Marked empty before the search, so that a failed one doesn't leave the old track number on a
	// deleted entry.
	_cachedTracks[i] = 0;

	for (int j = 0; kTrackFormats[j].openTrackFunction; ++j) {
		_trackInfo[i] = kTrackFormats[j].openTrackFunction(track);
		if (_trackInfo[i]) {
			_cachedTracks[i] = track;
			return i;
		}
	}

	debug(2, "Track %d not available in compressed format", track);
	return -1;
}
