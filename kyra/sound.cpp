// Kyrandia music player: two XMIDI parsers played through one driver with master volume,
// channel locks, MT-32 program mapping and a two-second fade-out.
#include "kyra/sound.h"

#include "common/debug.h"
#include "common/system.h"
#include "kyra/kyra.h"
#include "kyra/resource.h"
#include "sound/midiparser.h"

#include <cstdlib>

namespace Kyra {

namespace {

// Plays songs and sound effects by standing in as the MIDI driver of two parsers and passing their
// events to the real one. open hooks onTimer to that driver; a tick updates a running fade, then
// the music parser, then the effect parser, whose events come back through send and metaEvent. A
// file has to be loaded before a track is played, since playTrack and playSoundEffect return at
// once without a parser. The mutex guards the state shared with the timer and must be recursive,
// because loading calls the stop methods while holding it.
const uint32 kFadeMillis = 2000;
// Every XMIDI song runs at 120 ticks a second.
const uint32 kXmidiTempo = 500000;

} // End of anonymous namespace

MusicPlayer::MusicPlayer(MidiDriver *driver, KyraEngine *vm)
    : _driver(driver), _mt32Native(false), _masterVolume(0), _musicPlaying(false), _effectPlaying(false),
      _fadeStart(0), _fadingOut(false), _musicLoops(false), _timerForMusic(false), _musicParser(nullptr),
      _musicData(nullptr), _effectParser(nullptr), _effectData(nullptr), _vm(vm) {
	for (int i = 0; i < 32; ++i)
		_channels[i] = nullptr;
	for (int i = 0; i < 16; ++i) {
		_channelMap[i] = i;
		_channelVolumes[i] = 50;
	}
	_channelVolumes[10] = 100;
	const int ret = open();
	if (ret != kMidiErrorNone && ret != kMidiErrorAlreadyOpen)
		error("couldn't open midi driver");
}

// The order matters: the timer is unhooked first so that no tick reaches a player being torn down,
// and the parsers are unloaded while the driver they send through is still open. close clears
// _driver, hence the saved pointer for the delete.
MusicPlayer::~MusicPlayer() {
	if (_driver)
		_driver->setTimerCallback(nullptr, nullptr);
	{
		Common::StackLock lock(_mutex);
		stopMusic();
		stopSoundEffect();
	}
	MidiDriver *driver = _driver;
	close();
	delete driver;
}

uint32 MusicPlayer::now() const {
	// Without an engine the global system supplies the clock.
	return _vm ? _vm->system()->getMillis() : OSystem::instance()->getMillis();
}

int MusicPlayer::open() {
	if (!_driver)
		return 255;
	const int ret = _driver->open();
	if (ret != kMidiErrorNone)
		return ret;
	// Hooked only after a successful open; from here on onTimer may run at any moment, so shared
	// state needs the lock.
	_driver->setTimerCallback(this, &onTimer);
	return kMidiErrorNone;
}

void MusicPlayer::close() {
	if (_driver)
		_driver->close();
	_driver = nullptr;
}

void MusicPlayer::setVolume(int volume) {
	Common::StackLock lock(_mutex);
	setVolumeLocked(volume);
}

// The caller must hold the mutex; onTimer uses this form because it has already locked.
void MusicPlayer::setVolumeLocked(int volume) {
	volume = CLIP(volume, 0, 255);
	if (volume == _masterVolume)
		return;
	_masterVolume = (uint8)volume;
	// Slots 0 to 15 are the ordinary channels and 16 to 31 their locked counterparts. i & 15 finds
	// the song's channel for both: slot 19 uses the volume of channel 3.
	for (int i = 0; i < 32; ++i)
		if (_channels[i])
			_channels[i]->volume(scaled(_channelVolumes[i & 15]));
}

void MusicPlayer::send(uint32 b) {
	if (!_driver)
		return;
	const int channel = b & 0x0F;
	// Drops the channel nibble but keeps the status and first data byte, so 0x006407B2, volume 100
	// on channel 2, compares as 0x07B0.
	const uint32 controller = b & 0xFFF0;
	if ((controller == 0x6EB0 || controller == 0x6FB0) && channel != 9) {
		// A lock gives the channel a real channel of its own until the song ends.
		if (_channelMap[channel] == channel) {
			// Locking channel 3 sends its later events to slot 19. The slot keeps its driver
			// channel afterwards, so another lock reuses it. Percussion, channel 9, is never
			// remapped.
			_channelMap[channel] = channel + 16;
			if (!_channels[channel + 16])
				_channels[channel + 16] = _driver->allocateChannel();
			if (_channels[channel + 16])
				_channels[channel + 16]->volume(scaled(_channelVolumes[channel]));
		}
		return;
	}
	if (controller == 0x07B0) {
		const int volume = (b >> 16) & 0x7F;
		// The unscaled value is kept so that setVolumeLocked can work out the channel volume again
		// when the master volume changes.
		_channelVolumes[channel] = (uint8)volume;
		b = (b & 0xFF00FFFF) | ((uint32)scaled(volume) << 16);
	} else if ((b & 0xF0) == 0xC0 && !_mt32Native) {
		// A program without a General MIDI match is sent as it is.
		const byte program = mt32ToGm[(b >> 8) & 0x7F];
		if (program < 128)
			b = (b & 0xFFFF00FF) | ((uint32)program << 8);
	} else if (controller == 0x7BB0 && !_channels[channel]) {
		// Controller 0x7B is all notes off. A channel not yet allocated has no notes to end, and
		// going on would allocate one just for this.
		return;
	}
	const int target = _channelMap[channel];
	// Driver channels are allocated on first use. If the driver has none to give, the event is
	// dropped, and the next event tries again.
	if (!_channels[target]) {
		_channels[target] = channel == 9 ? _driver->getPercussionChannel() : _driver->allocateChannel();
		if (_channels[target])
			_channels[target]->volume(scaled(_channelVolumes[channel]));
	}
	if (_channels[target])
		_channels[target]->send(b);
}

void MusicPlayer::metaEvent(byte type, byte *data, uint16 length) {
	// End of track. Both parsers report here, and _timerForMusic tells which one is running. A
	// looping song stays marked as playing; its channel locks are released either way.
	if (type == 0x2F) {
		if (_timerForMusic) {
			if (!_musicLoops)
				_musicPlaying = false;
			for (int i = 0; i < 16; ++i)
				_channelMap[i] = i;
		} else {
			_effectPlaying = false;
		}
		return;
	}
	if (_driver)
		_driver->metaEvent(type, data, length);
}

// Ignores the request, because open has already hooked the driver's timer to onTimer, which drives
// both parsers.
void MusicPlayer::setTimerCallback(void *timerParam, void (*timerProc)(void *)) {
	(void)timerParam;
	(void)timerProc;
}

uint32 MusicPlayer::getBaseTempo() {
	return _driver ? _driver->getBaseTempo() : 0;
}

void MusicPlayer::playMusic(const char *filename) {
	uint32 size = 0;
	uint8 *data = _vm ? _vm->resource()->fileData(filename, &size) : nullptr;
	if (!data) {
		warning("couldn't load '%s'", filename);
		// Returns before stopMusic, so a song already loaded stays in place.
		return;
	}
	playMusic(data, size);
}

// Takes over data, which must come from malloc since stopMusic frees it. After a failed load the
// parser is gone and playTrack does nothing, but the data stays held until the next stop.
void MusicPlayer::playMusic(uint8 *data, uint32 size) {
	Common::StackLock lock(_mutex);
	stopMusic();
	_musicData = data;
	_musicParser = MidiParser::createXmidiParser();
	if (!_musicParser)
		error("_parser");
	if (!_musicParser->loadMusic(data, size)) {
		warning("Error reading track!");
		delete _musicParser;
		_musicParser = nullptr;
		return;
	}
	_musicParser->setTrack(0);
	_musicParser->setMidiDriver(this);
	_musicParser->setTimerRate(getBaseTempo());
	_musicParser->property(MidiParser::kPropAutoLoop, false);
}

void MusicPlayer::loadSoundEffectFile(const char *filename) {
	uint32 size = 0;
	uint8 *data = _vm ? _vm->resource()->fileData(filename, &size) : nullptr;
	if (!data) {
		warning("couldn't load '%s'", filename);
		return;
	}
	loadSoundEffectFile(data, size);
}

// Takes over data in the same way as playMusic, but leaves the song untouched.
void MusicPlayer::loadSoundEffectFile(uint8 *data, uint32 size) {
	Common::StackLock lock(_mutex);
	stopSoundEffect();
	_effectData = data;
	_effectParser = MidiParser::createXmidiParser();
	if (!_effectParser)
		error("_soundEffect");
	if (!_effectParser->loadMusic(data, size)) {
		warning("Error reading track!");
		delete _effectParser;
		_effectParser = nullptr;
		return;
	}
	_effectParser->setTrack(0);
	_effectParser->setMidiDriver(this);
	_effectParser->setTimerRate(getBaseTempo());
	_effectParser->property(MidiParser::kPropAutoLoop, false);
}

void MusicPlayer::stopMusic() {
	Common::StackLock lock(_mutex);
	_musicLoops = false;
	_musicPlaying = false;
	if (_musicParser) {
		// The parser reads from _musicData, so it is unloaded and deleted before the data is
		// freed.
		_musicParser->unloadMusic();
		delete _musicParser;
		_musicParser = nullptr;
	}
	free(_musicData);
	_musicData = nullptr;
}

void MusicPlayer::stopSoundEffect() {
	Common::StackLock lock(_mutex);
	_effectPlaying = false;
	if (_effectParser) {
		_effectParser->unloadMusic();
		delete _effectParser;
		_effectParser = nullptr;
	}
	free(_effectData);
	_effectData = nullptr;
}

void MusicPlayer::playTrack(uint8 track, bool loop) {
	Common::StackLock lock(_mutex);
	if (!_musicParser)
		return;
	_musicPlaying = true;
	_musicLoops = loop;
	_musicParser->setTrack(track);
	_musicParser->jumpToTick(0);
	_musicParser->setTempo(kXmidiTempo);
	// Must agree with _musicLoops, which metaEvent uses to decide whether the end of the track
	// ends the song.
	_musicParser->property(MidiParser::kPropAutoLoop, loop);
}

void MusicPlayer::playSoundEffect(uint8 track) {
	Common::StackLock lock(_mutex);
	if (!_effectParser)
		return;
	_effectPlaying = true;
	_effectParser->setTrack(track);
	_effectParser->jumpToTick(0);
	_effectParser->property(MidiParser::kPropAutoLoop, false);
}

// Only records the start; onTimer lowers the volume from then on.
void MusicPlayer::beginFadeOut() {
	Common::StackLock lock(_mutex);
	_fadingOut = true;
	_fadeStart = now();
}

void MusicPlayer::setMusicPlaying(bool playing) {
	Common::StackLock lock(_mutex);
	// Can't be set without a loaded song.
	_musicPlaying = playing && _musicParser;
}

void MusicPlayer::onTimer(void *data) {
	MusicPlayer *player = (MusicPlayer *)data;
	Common::StackLock lock(player->_mutex);
	const uint32 time = player->now();
	if (player->_fadingOut && time < player->_fadeStart + kFadeMillis) {
		// Falls in a straight line from 255: 500 ms into the fade it gives 1500 * 255 / 2000 =
		// 191.
		player->setVolumeLocked((int)((kFadeMillis - (time - player->_fadeStart)) * 255 / kFadeMillis));
	} else if (player->_fadeStart) {
		// Once the two seconds are over the volume goes to 255, whatever it was before the fade.
		// Clearing _fadeStart keeps later ticks from overriding setVolume.
		player->setVolumeLocked(255);
		player->_fadeStart = 0;
		player->_fadingOut = false;
	}
	if (player->_musicPlaying && player->_musicParser) {
		// Set before each parser runs, because metaEvent is called from inside onTimer and has no
		// other way to tell the two apart.
		player->_timerForMusic = true;
		player->_musicParser->onTimer();
	}
	if (player->_effectPlaying && player->_effectParser) {
		player->_timerForMusic = false;
		player->_effectParser->onTimer();
	}
}

} // End of namespace Kyra
