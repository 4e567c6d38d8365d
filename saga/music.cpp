// Music: CD-track replacements, ITE's digital tracks, MIDI songs and fades.
#include "saga/music.h"

#include "common/debug.h"
#include "common/file.h"
#include "common/timer.h"
#include "common/util.h"
#include "saga/game.h"
#include "saga/rscfile.h"
#include "saga/saga.h"
#include "sound/midiparser.h"
#include "sound/mp3.h"
#include "sound/vorbis.h"

#include <cstdlib>
#include <cstring>

namespace Saga {

// ---- the player ----

MusicPlayer::MusicPlayer(MidiDriver *driver)
    : _driver(driver), _parser(nullptr), _nativeMT32(false), _isGM(false), _passThrough(false), _isPlaying(false),
      _looping(false), _masterVolume(0) {
	memset(_channels, 0, sizeof(_channels));
	memset(_channelVolume, 127, sizeof(_channelVolume));
	open();
}

MusicPlayer::~MusicPlayer() {
	if (_driver)
		_driver->setTimerCallback(nullptr, nullptr);
	stopMusic();
	close();
}

int MusicPlayer::open() {
	if (!_driver)
		return 255;
	const int ret = _driver->open();
	if (ret)
		return ret;
	_driver->setTimerCallback(this, &onTimer);
	return 0;
}

// The parser is unloaded while the driver still exists. The channels came from that driver, so
// their pointers are cleared with it; a later call finds no driver to delete.
void MusicPlayer::close() {
	stopMusic();
	if (_driver) {
		_driver->setTimerCallback(nullptr, nullptr);
		_driver->close();
		delete _driver;
	}
	_driver = nullptr;
	memset(_channels, 0, sizeof(_channels));
}

uint32 MusicPlayer::getBaseTempo() {
	return _driver ? _driver->getBaseTempo() : 0;
}

// Runs on the driver's timer. The parser calls send and metaEvent back from here, so those calls
// come with the mutex already held and take no lock themselves.
void MusicPlayer::onTimer(void *refCon) {
	MusicPlayer *p = (MusicPlayer *)refCon;
	Common::StackLock lock(p->_mutex);
	if (p->_isPlaying && p->_parser)
		p->_parser->onTimer();
}

void MusicPlayer::setParser(MidiParser *parser) {
	Common::StackLock lock(_mutex);
	_parser = parser;
}

void MusicPlayer::playMusic() {
	Common::StackLock lock(_mutex);
	_isPlaying = true;
}

// The caller must hold the mutex. Unloading also forgets the parser, so playing again needs
// setParser before playMusic.
void MusicPlayer::stopMusicLocked() {
	_isPlaying = false;
	if (_parser) {
		_parser->unloadMusic();
		_parser = nullptr;
	}
}

void MusicPlayer::stopMusic() {
	Common::StackLock lock(_mutex);
	stopMusicLocked();
}

void MusicPlayer::setVolume(int volume) {
	volume = CLIP(volume, 0, 255);
	Common::StackLock lock(_mutex);
	if (volume == _masterVolume)
		return;
	_masterVolume = (byte)volume;
	// Channels already lent are rescaled from the volume the song asked for, not from the last
	// scaled one, so fades lose no precision: 100 at master 128 gives 100 * 128 / 255 = 50.
	for (int i = 0; i < 16; i++)
		if (_channels[i])
			_channels[i]->volume((byte)(_channelVolume[i] * _masterVolume / 255));
}

void MusicPlayer::send(uint32 b) {
	if (_passThrough) {
		if (_driver)
			_driver->send(b);
		return;
	}
	const byte channel = (byte)(b & 0x0F);
	// Controller 7 on any channel: the status is the low byte, the controller the second, the
	// value the third. At master 128, 0x006407B3 stores 100 for channel 3 and goes on as
	// 0x003207B3, volume 50.
	if ((b & 0xFFF0) == 0x07B0) {
		const byte volume = (byte)((b >> 16) & 0x7F);
		_channelVolume[channel] = volume;
		b = (b & 0xFF00FFFF) | ((uint32)(volume * _masterVolume / 255) << 16);
	} else if ((b & 0xF0) == 0xC0 && !_isGM && !_nativeMT32) {
		b = (b & 0xFFFF00FF) | ((uint32)MidiDriver::mt32ToGeneralMidi[(b >> 8) & 0x7F] << 8);
	} else if ((b & 0xFFF0) == 0x7BB0) {
		// Controller 123, all notes off, has nothing to silence on a channel not yet lent, so it
		// must not claim one.
		if (!_channels[channel])
			return;
	}
	// Channel 9, counted from 0, is percussion in General MIDI. When no channel is lent the
	// message is dropped, and the next one tries again.
	if (!_channels[channel] && _driver)
		_channels[channel] = channel == 9 ? _driver->getPercussionChannel() : _driver->allocateChannel();
	if (_channels[channel])
		_channels[channel]->send(b);
}

void MusicPlayer::metaEvent(byte type, byte *, uint16) {
	if (type != 0x2F)
		return;
	// Called by the parser under the lock of onTimer.
	if (_looping && _parser)
		_parser->jumpToTick(0);
	else
		stopMusicLocked();
}

// ---- the digital tracks ----

RAWInputStream::RAWInputStream(SagaEngine *vm, ResourceContext *context, uint32 resourceId, bool looping)
    : _file(nullptr), _bigEndian(context->isBigEndian), _filePos(0), _start(0), _end(0), _finished(false),
      _looping(looping), _bufferPos(0), _bufferEnd(0), _info(vm->getMusicInfo()) {
	if (!_info)
		error("RAWInputStream() wrong musicInfo");
	// The index is not checked here; the caller keeps it below the table's count. A patched
	// resource is read from its patch file instead of the context's.
	const ResourceData &data = context->table[resourceId];
	_file = data.patchData ? data.patchData->file : context->file;
	_start = _filePos = data.offset;
	_end = data.offset + data.size;
	// A track of less than one sample has nothing to loop over.
	if (data.size < 2)
		_finished = true;
	refill();
}

bool RAWInputStream::isStereo() const {
	return _info->stereo;
}

int RAWInputStream::getRate() const {
	return _info->frequency;
}

// Seeks before each read, so it does not matter where the file was left. The result is rounded
// down to whole samples: 4097 bytes count as 4096, and the odd last byte then reads as 0.
uint32 RAWInputStream::readRange(byte *out, uint32 want) {
	if (_filePos >= _end)
		return 0;
	want = MIN(want, _end - _filePos);
	_file->seek(_filePos);
	const uint32 got = _file->read(out, want) & ~1u;
	_filePos += got;
	return got;
}

void RAWInputStream::refill() {
	if (_finished)
		return;
	byte bytes[sizeof(_buffer)];
	const uint32 request = _looping ? (uint32)sizeof(bytes) : MIN<uint32>(_end - _filePos, (uint32)sizeof(bytes));
	uint32 got = readRange(bytes, request);
	// A looping track that runs out goes on from its start within the same buffer, leaving no gap.
	// With 10000 bytes, the second refill takes the last 1808, then 6384 from the start.
	if (_looping && got < request) {
		_filePos = _start;
		got += readRange(bytes + got, request - got);
	}
	for (uint32 i = 0; i + 1 < got; i += 2) {
		const uint16 v = _bigEndian ? (uint16)((bytes[i] << 8) | bytes[i + 1]) : (uint16)(bytes[i] | (bytes[i + 1] << 8));
		_buffer[i / 2] = (int16)v;
	}
	_bufferPos = 0;
	_bufferEnd = (int)(got / 2);
	// Nothing read (a track cut short, or a file that fails): the stream ends.
	if ((!_looping && _filePos >= _end) || got == 0)
		_finished = true;
}

int RAWInputStream::readBuffer(int16 *buffer, int numSamples) {
	int copied = 0;
	while (copied < numSamples) {
		if (_bufferPos >= _bufferEnd) {
			if (_finished)
				break;
			refill();
			if (_bufferEnd == 0)
				break;
		}
		const int n = MIN(numSamples - copied, _bufferEnd - _bufferPos);
		memcpy(buffer + copied, _buffer + _bufferPos, n * sizeof(int16));
		copied += n;
		_bufferPos += n;
	}
	return copied;
}

// ---- the music ----

Music::Music(SagaEngine *vm, Audio::Mixer *mixer, MidiDriver *driver, int enabled)
    : _vm(vm), _mixer(mixer), _player(new MusicPlayer(driver)), _musicHandle(-1), _currentTrack(-1),
      _enabled(enabled), _adlib(vm->_adlib), _targetVolume(0), _currentVolume(0), _fadePercent(0),
      _musicContext(vm->_resource->findContext(kFileMusic)), _xmidiParser(MidiParser::createXmidiParser()),
      _smfParser(MidiParser::createSmfParser()) {
	_player->setNativeMT32(vm->_nativeMT32);
}

Music::~Music() {
	// The fade's timer goes first, since fadeStep uses the player and the mixer. The player is
	// deleted before the parsers because its destructor unloads the parser it holds.
	if (_vm->_timer)
		_vm->_timer->removeTimerProc(fadeTimer);
	_mixer->stopHandle(_musicHandle);
	delete _player;
	_xmidiParser->setMidiDriver(nullptr);
	_smfParser->setMidiDriver(nullptr);
	delete _xmidiParser;
	delete _smfParser;
}

bool Music::isPlaying() {
	return _mixer->isSoundHandleActive(_musicHandle) || _player->isPlaying();
}

void Music::play(uint32 resourceId, int flags) {
	debug(2, "Music::play %d, %d", (int)resourceId, flags);
	if (!_enabled || (isPlaying() && (int)resourceId == _currentTrack))
		return;
	_currentTrack = (int)resourceId;
	_player->stopMusic();
	_mixer->stopHandle(_musicHandle);

	int track;
	if (_vm->isIHNM()) {
		track = (int)resourceId + 1;
	} else {
		// Resource 9 is track 1. The default flags are settled here, once for 13 and 19 and
		// looping for the rest; IHNM keeps 0xFFFF, which plays a CD replacement once and becomes 0
		// for a song.
		track = (int)resourceId - 8;
		if (flags == 0xFFFF)
			flags = (resourceId == 13 || resourceId == 19) ? 0 : 1;
	}
	DigitalTrackInfo *info = openVorbisTrackInfo(track);
	if (!info)
		info = openMP3TrackInfo(track);
	if (info) {
		info->play(_mixer, &_musicHandle, flags == 1 ? -1 : 1, 10000);
		delete info;
		return;
	}
	if (_vm->isITE() && resourceId >= 9 && resourceId <= 34 && _musicContext &&
	    resourceId - 9 < _musicContext->count) {
		debug(2, "Playing digitized music");
		RAWInputStream *stream = new RAWInputStream(_vm, _musicContext, resourceId - 9, flags == 1);
		_mixer->playInputStream(Audio::Mixer::kSoundTypeMusic, &_musicHandle, stream, -1, 255, 0, true);
		return;
	}

	if (flags == 0xFFFF)
		flags = 0;
	ResourceContext *context;
	if (_vm->isIHNM()) {
		context = _vm->_resource->findContext(_adlib ? kFileMusicFM : kFileMusicGM);
	} else {
		context = _vm->_resource->findContext(kFileMusicGM);
		if (!context)
			context = _vm->_resource->findContext(kFileResource);
	}
	_player->setGM(true);
	// A song number past its file plays nothing.
	if (!context || resourceId >= context->count) {
		warning("Music::play: no song %d", (int)resourceId);
		return;
	}
	byte *data;
	size_t size;
	_vm->_resource->loadResource(context, resourceId, data, size);
	if (size < 4) {
		free(data);
		error("Music::play() wrong music resource size");
	}
	// The copy is a member because the parser reads it while the song plays; the stop above has
	// already unloaded the previous song from it.
	_songData.assign(data, data + size);
	free(data);
	MidiParser *parser = nullptr;
	if (_xmidiParser->loadMusic(_songData.data(), (uint32)_songData.size()))
		parser = _xmidiParser;
	else if (_smfParser->loadMusic(_songData.data(), (uint32)_songData.size()))
		parser = _smfParser;
	if (!parser)
		error("Music::play() wrong music resource");
	// The parser is set up in full before setParser shows it to the timer, and playMusic comes
	// last, since onTimer stays idle until then.
	parser->setTrack(0);
	parser->setMidiDriver(_player);
	parser->setTimerRate(_player->getBaseTempo());
	parser->property(MidiParser::kPropCenterPitchWheelOnUnload, 1);
	_player->setParser(parser);
	_player->setVolume(_vm->_musicVolume == 10 ? 255 : _vm->_musicVolume * 25);
	_player->setLoop((flags & 1) != 0);
	_player->playMusic();
}

void Music::applyVolume(int volume) {
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeMusic, volume);
	_player->setVolume(volume);
}

void Music::setVolume(int volume, int time) {
	// The timer's slots are changed outside the music lock: the timer thread takes its own
	// lock first and then this one.
	if (_vm->_timer)
		_vm->_timer->removeTimerProc(fadeTimer);
	{
		// applyVolume locks this mutex again through the player, so it must be one that a thread
		// can take twice.
		Common::StackLock lock(_player->mutex());
		_targetVolume = volume * 2;
		_fadePercent = 0;
		if (volume == -1)
			volume = _targetVolume = 255;
		if (time == 1) {
			applyVolume(volume);
			_currentVolume = volume;
			return;
		}
	}
	// The interval is in microseconds: a time of 500 gives 50000, and ten such steps last 500 ms.
	if (_vm->_timer)
		_vm->_timer->installTimerProc(fadeTimer, MAX(1, time) * 100, this);
}

void Music::fadeTimer(void *refCon) {
	((Music *)refCon)->fadeStep();
}

void Music::fadeStep() {
	Common::StackLock lock(_player->mutex());
	// _currentVolume keeps the fade's starting value until the last step, so each step is worked
	// out from it afresh: from 200 to 100, the third gives 100 + 100 * 70 / 100 = 170.
	_fadePercent += 10;
	int v;
	if (_currentVolume > _targetVolume)
		v = _targetVolume + (_currentVolume - _targetVolume) * (100 - _fadePercent) / 100;
	else
		v = _currentVolume + (_targetVolume - _currentVolume) * _fadePercent / 100;
	if (v < 0)
		v = 1;
	applyVolume(v);
	if (_fadePercent >= 100) {
		if (_vm->_timer)
			_vm->_timer->removeTimerProc(fadeTimer);
		_currentVolume = _targetVolume;
	}
}

void Music::setSongTable(const byte *data, size_t size) {
	_songTable.clear();
	// A last group of fewer than four bytes is ignored: 10 bytes give two entries. The top byte is
	// widened to unsigned before its shift, which could otherwise overflow an int.
	for (size_t i = 0; i + 4 <= size; i += 4)
		_songTable.push_back((int)(data[i] | (data[i + 1] << 8) | (data[i + 2] << 16) | ((uint32)data[i + 3] << 24)));
}

} // End of namespace Saga
