// The sound front end: the two queues emptied once a frame, status queries, stopping,
// pausing, CD tracks and the CD music timer.
#include "scumm/sound.h"

#include "common/debug.h"
#include "common/timer.h"
#include "common/util.h"
#include "scumm/debugger.h"
#include "scumm/file.h"
#include "scumm/imuse.h"
#include "scumm/imuse_digi/dimuse.h"
#include "scumm/music.h"
#include "scumm/scumm.h"
#include "sound/audiocd.h"

#include <cstring>

// An engine variable of the owning engine.
#define SOUND_VAR(x) (*_vm->varAddress(_vm->x, #x, __FILE__, __LINE__))

namespace Scumm {

// Collects sound requests and carries them out later, hiding from callers which player makes the
// sound. Sounds to start wait in _soundQue2 and iMUSE command lists in _soundQue, and
// processSoundQues empties both; the digital iMUSE player instead gets its commands straight from
// soundKludge. Queries and stops consult the CD, the mixer, the queues and whichever music player
// the engine has. _cdSoundId and _musicSoundId remember the current music, with 0 for none. The CD
// timer's callback touches only _cdTicks, and the timer must be disarmed before the object goes.
Sound::Sound(ScummEngine *parent) : _vm(parent) {
	memset(_soundQue, 0, sizeof(_soundQue));
	memset(_soundQue2, 0, sizeof(_soundQue2));
	memset(_mouthSyncTimes, 0, sizeof(_mouthSyncTimes));
	_mouthSyncTimes[0] = 0xFFFF;
	for (int i = 0; i < kHEChannels; i++)
		_heChannelHandles[i] = -1;
}

Sound::~Sound() {
	// The timer goes first, because its callback writes through a pointer to this object.
	disarmCdTimer();
	freeSpeechFile();
	delete[] _heMusicTable;
}

Audio::Mixer *Sound::mixer() const {
	return _vm->_mixer;
}

const Audio::SoundHandle *Sound::heChannelOfId(int sound) const {
	// 10003 gives channel 3; 10008 is one past the last and gives null, which callers must check
	// for.
	const int channel = sound - kHEChannelBase;
	if (channel < 0 || channel >= kHEChannels) {
		warning("Sound %d names HE channel %d, which does not exist", sound, channel);
		return nullptr;
	}
	return &_heChannelHandles[channel];
}

// ---- queues ----

void Sound::addSoundToQueue(int sound, int heOffset, int heChannel, int heFlags) {
	if (_vm->VAR_LAST_SOUND != 0xFF)
		SOUND_VAR(VAR_LAST_SOUND) = sound;
	// Ids past the sound count are HE music tracks or channels, which have no resource.
	if (sound > 0 && sound < _vm->_numSounds)
		_vm->ensureResourceLoaded(rtSound, sound);
	addSoundToQueue2(sound, heOffset, heChannel, heFlags);
}

void Sound::addSoundToQueue2(int sound, int heOffset, int heChannel, int heFlags) {
	// From HE version 60 on, a sound that is already waiting is not queued again, and the first
	// request keeps its offset, channel and flags.
	if (_vm->_heversion >= 60) {
		for (int i = 0; i < _soundQue2Pos; i++)
			if (_soundQue2[i].sound == sound)
				return;
	}
	if (_soundQue2Pos >= kSoundQue2Size) {
		warning("Sound queue full: sound %d is not started", sound);
		return;
	}
	SoundQue2Entry &e = _soundQue2[_soundQue2Pos++];
	e.sound = (int16)sound;
	e.offset = heOffset;
	e.channel = (int16)heChannel;
	e.flags = (int16)heFlags;
}

void Sound::soundKludge(int *list, int num) {
	if (_vm->_imuseDigitalPlayer) {
		// The digital player takes exactly eight values: a shorter list is padded with zeros, and
		// values past the eighth are not passed on.
		int a[8] = {0};
		for (int i = 0; i < 8 && i < num; i++)
			a[i] = list[i];
		_vm->_imuseDigitalPlayer->parseScriptCmds(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
		return;
	}
	if (num > 0 && list[0] == -1) {
		processSound();
		return;
	}
	if (num < 0)
		num = 0;
	// A list is stored as its length followed by its values, hence the extra word: 0x10F, 8, 42
	// becomes 3, 0x10F, 8, 42. It goes in whole or not at all, since readers of the queue use the
	// lengths to find the next list.
	if (_soundQuePos + 1 + num > kSoundQueSize) {
		warning("Sound command queue full: a list of %d values is dropped", num);
		return;
	}
	_soundQue[_soundQuePos++] = (int16)num;
	for (int i = 0; i < num; i++)
		_soundQue[_soundQuePos++] = (int16)list[i];
}

void Sound::processSound() {
	// The CD timer counts on its own thread; the script variable changes only here.
	const int ticks = _cdTicks.exchange(0);
	if (ticks && _vm->VAR_MUSIC_TIMER != 0xFF)
		SOUND_VAR(VAR_MUSIC_TIMER) += 6 * ticks;

	if (_vm->_heversion >= 60) {
		processSoundQues();
		processSfxQueues();
	} else {
		processSfxQueues();
		if (!_vm->_imuseDigitalPlayer)
			processSoundQues();
	}
}

void Sound::processSoundQues() {
	// The queue is emptied from its end, so the sound added last starts first. The entry is copied
	// and the position lowered before playSound, so a sound queued during that call cannot
	// overwrite the one being started.
	while (_soundQue2Pos > 0) {
		_soundQue2Pos--;
		const SoundQue2Entry e = _soundQue2[_soundQue2Pos];
		if (e.sound)
			playSound(e.sound, e.offset, e.channel, e.flags);
	}

	int i = 0;
	while (i < _soundQuePos) {
		const int num = _soundQue[i++];
		if (i + num > _soundQuePos)
			error("processSoundQues: invalid num value");
		if (num <= 0)
			continue;
		int data[kMaxCommandWords] = {0};
		// Only the first 16 values reach doCommand, but i still moves over the full length, so
		// that the next list is read from its own start.
		if (num > kMaxCommandWords)
			warning("Sound command list of %d values: only the first %d are used", num, (int)kMaxCommandWords);
		for (int j = 0; j < num && j < kMaxCommandWords; j++)
			data[j] = _soundQue[i + j];
		i += num;
		debugChannel(DEBUG_IMUSE, "processSoundQues(%d,%d,%d,%d,%d,%d,%d,%d,%d)", data[0] >> 8, data[0] & 0xFF,
		             data[1], data[2], data[3], data[4], data[5], data[6], data[7]);
		if (_vm->_imusePlayer) {
			const int result = _vm->_imusePlayer->doCommand(MIN(num, (int)kMaxCommandWords), data);
			SOUND_VAR(VAR_SOUNDRESULT) = (int16)result;
		}
	}
	_soundQuePos = 0;
}

// ---- queries ----

bool Sound::isSoundQueued(int sound) const {
	for (int i = _soundQue2Pos - 1; i >= 0; i--)
		if (_soundQue2[i].sound == sound)
			return true;
	int i = 0;
	while (i < _soundQuePos) {
		const int num = _soundQue[i++];
		if (num <= 0)
			continue;
		// A command list counts as a queued sound when it begins with 0x10F, 8 and the id. Other
		// lists are stepped over by their length.
		if (num >= 3 && i + 2 < _soundQuePos && _soundQue[i] == 0x10F && _soundQue[i + 1] == 8 &&
		    _soundQue[i + 2] == sound)
			return true;
		i += num;
	}
	return false;
}

// For HE games the result can be more than yes or no. In versions 60 to 69, -1 asks for the
// current music and can return its id, while -2 asks whether effects still play. From version 70
// on, a channel id returns the id of the sound on that channel.
int Sound::isSoundRunning(int sound) const {
	if (_vm->_imuseDigitalPlayer)
		return _vm->_imuseDigitalPlayer->getSoundStatus(sound) != 0 ? 1 : 0;
	if (sound == _cdSoundId)
		return pollCD();

	Audio::Mixer *m = mixer();
	if (_vm->_heversion >= 60 && _vm->_heversion < 70) {
		if (sound == -2)
			return !effectsFinished();
		if (sound == -1) {
			if (_musicSoundId)
				return m && m->isSoundIDActive(_musicSoundId) ? _musicSoundId : 0;
			if (_vm->_imusePlayer)
				return _vm->_imusePlayer->getSoundStatus(-1);
		}
	} else if (_vm->_heversion >= 70 && sound >= kHEChannelBase) {
		const Audio::SoundHandle *h = heChannelOfId(sound);
		return h && m ? m->getSoundID(*h) : 0;
	}

	if ((m && m->isSoundIDActive(sound)) || isSoundQueued(sound))
		return 1;
	if (sound > 0 && sound <= _vm->_numSounds && _vm->res.isResourceLoaded(rtSound, sound))
		return _vm->_musicPlayer ? _vm->_musicPlayer->getSoundStatus(sound) : 0;
	return 0;
}

// Unlike isSoundRunning, this does not ask the mixer about samples: playSample plays a private
// copy, so a playing sample no longer needs its resource.
bool Sound::isSoundInUse(int sound) const {
	if (_vm->_imuseDigitalPlayer)
		return _vm->_imuseDigitalPlayer->getSoundStatus(sound) != 0;
	if (sound == _cdSoundId)
		return pollCD();
	if (isSoundQueued(sound))
		return true;
	if (sound <= 0 || sound > _vm->_numSounds || !_vm->res.isResourceLoaded(rtSound, sound))
		return false;
	if (_vm->_imusePlayer)
		return _vm->_imusePlayer->isSoundActive(sound);
	// The chip players read their sound resource on the audio thread while it plays.
	return _vm->_musicPlayer && _vm->_musicPlayer->getSoundStatus(sound) != 0;
}

uint32 Sound::getSoundElapsedTime(int sound) const {
	Audio::Mixer *m = mixer();
	if (!m)
		return 0;
	if (sound >= kHEChannelBase) {
		const Audio::SoundHandle *h = heChannelOfId(sound);
		return h ? m->getSoundElapsedTime(*h) : 0;
	}
	return m->getElapsedTimeOfId(sound);
}

bool Sound::effectsFinished() const {
	Audio::Mixer *m = mixer();
	// Without a mixer nothing can be playing, so effects count as finished.
	return !m || !m->hasActiveChannelOfType(Audio::Mixer::kSoundTypeEffects);
}

// ---- stopping and pausing ----

void Sound::stopSound(int sound) {
	Audio::Mixer *m = mixer();
	// In versions 60 to 69, -1 stands for the current music: the mixer sound in _musicSoundId if
	// that is set, otherwise the one iMUSE reports.
	if (_vm->_heversion >= 60 && _vm->_heversion < 70 && sound == -1) {
		if (_musicSoundId) {
			if (m)
				m->stopID(_musicSoundId);
		} else if (_vm->_imusePlayer) {
			const int current = _vm->_imusePlayer->getSoundStatus(-1);
			if (current)
				_vm->_imusePlayer->stopSound(current);
		}
	} else if (_vm->_heversion >= 70 && sound >= kHEChannelBase) {
		const Audio::SoundHandle *h = heChannelOfId(sound);
		if (h && m)
			m->stopHandle(*h);
	}

	// An id of 0 means that no CD sound is set, so a request to stop sound 0 must not reach the
	// CD.
	if (sound != 0 && sound == _cdSoundId) {
		_cdSoundId = 0;
		stopCD();
		disarmCdTimer();
	}
	if (!_vm->_imuseDigitalPlayer && m)
		m->stopID(sound);
	if (_vm->_musicPlayer)
		_vm->_musicPlayer->stopSound(sound);
	// Matching entries are blanked in place rather than removed: processSoundQues passes over
	// sound 0, and _soundQue2Pos stays valid for the others.
	for (int i = 0; i < kSoundQue2Size; i++) {
		if (_soundQue2[i].sound == sound)
			memset(&_soundQue2[i], 0, sizeof(_soundQue2[i]));
	}
}

void Sound::stopAllSounds() {
	if (_cdSoundId) {
		_cdSoundId = 0;
		stopCD();
		disarmCdTimer();
	}
	_soundQue2Pos = 0;
	memset(_soundQue2, 0, sizeof(_soundQue2));
	if (_vm->_musicPlayer)
		_vm->_musicPlayer->stopAllSounds();
	if (_vm->_imusePlayer)
		_vm->_imusePlayer->clearQueue();
	if (!_vm->_imuseDigitalPlayer && mixer())
		mixer()->stopAll(false);
}

void Sound::pauseSounds(bool pause) {
	if (_vm->_imusePlayer)
		_vm->_imusePlayer->pause(pause);
	// Before the first room nothing else has started.
	if (_vm->_roomResource == 0)
		return;
	_paused = pause;
	if (_vm->_imuseDigitalPlayer)
		_vm->_imuseDigitalPlayer->pause(pause);
	if (mixer())
		mixer()->pauseAll(pause);
	// The timer stops along with the sound, so the script's music time stands still during the
	// pause and goes on from the same value afterwards.
	if ((_vm->_gameFeatures & GF_CD_AUDIO_TRACKS) && _vm->VAR_MUSIC_TIMER != 0xFF &&
	    SOUND_VAR(VAR_MUSIC_TIMER) > 0) {
		if (pause)
			disarmCdTimer();
		else
			armCdTimer();
	}
}

// ---- set-up and save ----

void Sound::setupSound() {
	freeSpeechFile();
	_sfxFile = openSpeechFile();
	if (_vm->_heversion >= 70)
		readHEMusicTable();
	// openSpeechFile returns an object even when the game has no speech file, so isOpen and not
	// the pointer tells the scripts whether there is one.
	if (_vm->_gameId == GID_FT)
		SOUND_VAR(VAR_VOICE_BUNDLE_LOADED) = _sfxFile->isOpen() ? 1 : 0;
}

void Sound::saveLoadWithSerializer(Serializer *s) {
	// Saves before version 35 hold neither id, so reading them would take bytes that belong to
	// something else. The order of the two must match between saving and loading, and the int16
	// cast brings back negative ids: -1 is stored as 65535.
	if (s->getVersion() < 35)
		return;
	if (s->isSaving()) {
		s->saveUint16((uint16)_cdSoundId);
		s->saveUint16((uint16)_musicSoundId);
	} else {
		_cdSoundId = (int16)s->loadUint16();
		_musicSoundId = (int16)s->loadUint16();
	}
}

// ---- CD audio ----

void Sound::startCdTrack(int track, int numLoops, int startFrame, int duration) {
	if (_vm->VAR_MUSIC_TIMER != 0xFF)
		SOUND_VAR(VAR_MUSIC_TIMER) = 0;
	// Ticks left over from an earlier track would otherwise be added to the time that was just set
	// to zero.
	_cdTicks = 0;
	if (!_paused)
		AudioCDManager::instance().play(track, numLoops, startFrame, duration);
	armCdTimer();
}

void Sound::stopCD() {
	AudioCDManager::instance().stop();
}

bool Sound::pollCD() const {
	return AudioCDManager::instance().isPlaying();
}

void Sound::updateCD() {
	AudioCDManager::instance().updateCD();
}

void Sound::armCdTimer() {
	if (!_vm->_timer)
		return;
	// Disarming first keeps a repeated call from installing the callback twice.
	disarmCdTimer();
	const int32 interval = _vm->_gameId == GID_LOOM_CD ? 100000 : 101000;
	// The flag takes the result of the installation, so disarmCdTimer removes only a callback that
	// was really installed.
	_cdTimerArmed = _vm->_timer->installTimerProc(&cdTimerTick, interval, this);
}

void Sound::disarmCdTimer() {
	if (_cdTimerArmed && _vm->_timer)
		_vm->_timer->removeTimerProc(&cdTimerTick);
	_cdTimerArmed = false;
}

void Sound::cdTimerTick(void *sound) {
	static_cast<Sound *>(sound)->_cdTicks++;
}

} // End of namespace Scumm
