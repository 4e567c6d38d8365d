// The music: the song file, its queue of songs built from the tune tables, and the MIDI
// player that stands between the parser and the real driver.
#include "queen/music.h"

#include "common/debug.h"
#include "common/endian.h"
#include "queen/queen.h"
#include "queen/resource.h"
#include "sound/midiparser.h"

#include <cstdlib>
#include <cstring>

namespace Queen {

namespace {

// Plays the game's MIDI songs from one music file. Callers queue song numbers or a tune list, and
// playMusic resolves the current slot, finds the song's bytes, expands them if packed and loads
// the parser. The driver's timer runs the parser through onTimer, and its events come back to send
// and metaEvent, where the end of a track leads to the next playMusic. One mutex guards this
// state; locked methods call each other, so it must be recursive.
enum {
	kDictionarySize = 512, // 256 pairs of bytes after the marker
	kRandomTuneListNum = 2,
	kTuneListBase = 1000,
	kPreviousSong = 1999
};

} // End of anonymous namespace

// ---- player ----

MusicPlayer::MusicPlayer(MidiDriver *driver, byte *data, uint32 size)
    : _driver(driver), _parser(nullptr), _nativeMT32(false), _passThrough(false), _isPlaying(false),
      _looping(false), _randomLoop(false), _masterVolume(DEFAULT_VOLUME), _queuePos(0), _currentSong(0),
      _lastSong(0), _tune(kTuneFull), _tuneCount(kTuneFullCount), _musicData(data), _musicDataSize(data ? size : 0),
      _numSongs(0), _buf(nullptr), _bufSize(0) {
	memset(_channels, 0, sizeof(_channels));
	memset(_channelVolume, 127, sizeof(_channelVolume));
	memset(_songQueue, 0, sizeof(_songQueue));
	queueClear();
	_lastSong = 0;

	if (_musicDataSize >= 2)
		_numSongs = READ_LE_UINT16(_musicData);
	// The demo's file is the one with 40 songs.
	if (_numSongs == 40) {
		_tune = kTuneDemo;
		_tuneCount = kTuneDemoCount;
	}

	_parser = MidiParser::createSmfParser();
	_parser->setMidiDriver(this);
	_parser->setTimerRate(getBaseTempo());
	open();
}

MusicPlayer::~MusicPlayer() {
	{
		// The lock ends before close(), so a waiting timer call can run, see _isPlaying false and
		// leave. The parser is deleted after close() because onTimer uses it until the callback is
		// gone.
		Common::StackLock lock(_mutex);
		_isPlaying = false;
		_parser->unloadMusic();
	}
	close();
	delete _parser;
	free(_buf);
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

void MusicPlayer::close() {
	if (!_driver)
		return;
	_driver->setTimerCallback(nullptr, nullptr);
	_driver->close();
	delete _driver;
	_driver = nullptr;
	memset(_channels, 0, sizeof(_channels));
}

uint32 MusicPlayer::getBaseTempo() {
	return _driver ? _driver->getBaseTempo() : 0;
}

void MusicPlayer::onTimer(void *refCon) {
	MusicPlayer *p = (MusicPlayer *)refCon;
	Common::StackLock lock(p->_mutex);
	if (p->_isPlaying)
		p->_parser->onTimer();
}

void MusicPlayer::setVolume(int volume) {
	if (volume < 0)
		volume = 0;
	else if (volume > 255)
		volume = 255;
	Common::StackLock lock(_mutex);
	if (volume == _masterVolume)
		return;
	_masterVolume = (uint8)volume;
	// _channelVolume keeps the volumes as the song sent them, so repeated changes scale from the
	// original value.
	for (int i = 0; i < 16; ++i) {
		if (_channels[i])
			_channels[i]->volume((byte)(_channelVolume[i] * _masterVolume / 255));
	}
}

int MusicPlayer::queueSize() const {
	int n = 0;
	for (int i = 0; i < MUSIC_QUEUE_SIZE; ++i) {
		if (_songQueue[i])
			++n;
	}
	return n;
}

void MusicPlayer::queueClear() {
	Common::StackLock lock(_mutex);
	_lastSong = _songQueue[0];
	_queuePos = 0;
	_looping = _randomLoop = false;
	memset(_songQueue, 0, sizeof(_songQueue));
}

// Slots fill from the front, so the number of filled slots is also the index of the next free one.
// Numbers from 1000 up pass the range check as references that playMusic resolves.
bool MusicPlayer::queueSong(uint16 songNum) {
	if (songNum >= _numSongs && songNum < kTuneListBase) {
		debug(3, "Trying to queue an invalid song number %d, max %d", songNum, _numSongs);
		return false;
	}
	Common::StackLock lock(_mutex);
	const int emptySlots = MUSIC_QUEUE_SIZE - queueSize();
	if (emptySlots == 0)
		return false;
	// These two songs are stand-ins for song 62.
	if (songNum == 88 || songNum == 89)
		songNum = 62;
	_songQueue[MUSIC_QUEUE_SIZE - emptySlots] = (int16)songNum;
	return true;
}

void MusicPlayer::queueTuneList(int16 tuneList) {
	queueClear();
	Common::StackLock lock(_mutex);

	if (tuneList == kRandomTuneListNum) {
		_randomLoop = true;
		for (int i = 0; i < kRandomTuneListCount; ++i)
			queueSong((uint16)(kRandomTuneList[i] - 1));
		return;
	}

	// Tune numbers come from the song tables and from queued tune-list references.
	if (tuneList < 0 || tuneList >= _tuneCount) {
		warning("MusicPlayer::queueTuneList(): no tune list %d", tuneList);
		return;
	}
	const TuneData &tune = _tune[tuneList];
	switch (tune.mode) {
	case 0:
		_randomLoop = true;
		_looping = false;
		break;
	case 1:
		_looping = true;
		break;
	default:
		_looping = false;
		break;
	}

	// Table entries are one above the number queued: 63 queues song 62, and 1006 queues 1005,
	// which playMusic reads as tune list 5.
	for (int i = 0; i < ARRAYSIZE(tune.tuneNum) && tune.tuneNum[i]; ++i)
		queueSong((uint16)(tune.tuneNum[i] - 1));

	if (_randomLoop)
		_queuePos = randomQueuePos();
}

uint8 MusicPlayer::randomQueuePos() {
	const int n = queueSize();
	if (n == 0)
		return 0;
	return (uint8)_rnd.getRandomNumber(n - 1);
}

// Entry n takes bytes 4n + 2 to 4n + 5, after the two-byte song count, so reading it needs 4n + 6
// bytes. On success length is at least 1.
bool MusicPlayer::songBounds(uint16 songNum, uint32 &offset, uint32 &length) const {
	if (songNum > _numSongs || 4u * songNum + 6 > _musicDataSize)
		return false;
	// The high word counts in steps of 16 bytes: low 0x0020 with high 0x1000 gives 0x10000 |
	// 0x0020 = 0x10020.
	auto songOffset = [this](uint32 n) -> uint32 {
		const uint32 low = READ_LE_UINT16(_musicData + 4 * n + 2);
		const uint32 high = READ_LE_UINT16(_musicData + 4 * n + 4);
		return (high << 4) | low;
	};
	offset = songOffset(songNum);
	// The table holds one offset a song: the last song runs to the end of the file, and the
	// place after its offset is where the first song's data begin.
	uint32 end = _musicDataSize;
	if (songNum + 1u < _numSongs && 4u * songNum + 10 <= _musicDataSize)
		end = songOffset(songNum + 1u);
	if (offset >= end || end > _musicDataSize)
		return false;
	length = end - offset;
	return true;
}

// A packed song is a marker byte, 256 byte pairs, then one index for each output pair. A length of
// 1513 leaves 1000 indices and gives 2000 bytes; index 3 copies dictionary bytes 6 and 7, and
// index 255 ends at the last, 511.
bool MusicPlayer::uncompressSong(const byte *src, uint32 length) {
	if (length <= 1 + kDictionarySize)
		return false;
	const byte *dict = src + 1;
	const uint32 count = length - 1 - kDictionarySize;
	const uint32 size = count * 2;
	byte *buf = (byte *)malloc(size);
	if (!buf)
		return false;
	const byte *in = src + 1 + kDictionarySize;
	for (uint32 i = 0; i < count; ++i) {
		buf[2 * i] = dict[in[i] * 2];
		buf[2 * i + 1] = dict[in[i] * 2 + 1];
	}
	free(_buf);
	_buf = buf;
	_bufSize = size;
	return true;
}

void MusicPlayer::playMusic() {
	Common::StackLock lock(_mutex);

	if (queueSize() == 0) {
		debug(5, "MusicPlayer::playMusic - Music queue is empty!");
		return;
	}

	int songNum = (uint16)_songQueue[_queuePos];

	// A queued 1005 replaces the queue with tune list 5 and starts from there. An unknown list
	// leaves the queue empty, so songNum becomes 0 and playback stops below.
	if (songNum >= kTuneListBase) {
		if (songNum == kPreviousSong) {
			// Read first, because queueClear overwrites _lastSong with the front entry.
			songNum = (uint16)_lastSong;
			queueClear();
			queueSong((uint16)songNum);
		} else {
			queueTuneList((int16)(songNum - kTuneListBase));
			_queuePos = _randomLoop ? randomQueuePos() : 0;
			songNum = (uint16)_songQueue[_queuePos];
		}
	}

	// The song that played goes before the next one loads.
	_isPlaying = false;
	// The parser may still point into _buf, so it lets go of the song before the buffer is freed.
	_parser->unloadMusic();
	free(_buf);
	_buf = nullptr;
	_bufSize = 0;

	_currentSong = (int16)songNum;
	if (songNum == 0) {
		stopMusicLocked();
		return;
	}

	uint32 offset = 0, length = 0;
	if (songNum >= _numSongs || !songBounds((uint16)songNum, offset, length)) {
		warning("MusicPlayer::playMusic(): song %d is not in the music file", songNum);
		stopMusicLocked();
		return;
	}

	byte *song = _musicData + offset;
	uint32 songSize = length;
	if (song[0] == 'C' || song[0] == 'c') {
		if (!uncompressSong(song, length)) {
			warning("MusicPlayer::playMusic(): compressed song %d is damaged", songNum);
			stopMusicLocked();
			return;
		}
		song = _buf;
		songSize = _bufSize;
		// A lower-case marker drops the first expanded byte. Only the local pointer moves, since
		// free needs _buf as malloc returned it.
		if (_musicData[offset] == 'c') {
			++song;
			--songSize;
		}
	}

	if (!_parser->loadMusic(song, songSize)) {
		warning("MusicPlayer::playMusic(): song %d is no MIDI song", songNum);
		stopMusicLocked();
		return;
	}
	_parser->setTrack(0);
	debug(8, "Playing song %d [queue position: %d]", songNum, _queuePos);
	_isPlaying = true;

	// The slot for the next call is chosen now. Looking ahead only from slots 0 to 12 keeps the
	// read inside the 14.
	if (_randomLoop) {
		_queuePos = randomQueuePos();
	} else if (_queuePos <= MUSIC_QUEUE_SIZE - 2 && _songQueue[_queuePos + 1] != 0) {
		++_queuePos;
	} else if (_looping) {
		_queuePos = 0;
	}
}

void MusicPlayer::stopMusicLocked() {
	_isPlaying = false;
	_parser->unloadMusic();
}

void MusicPlayer::stopMusic() {
	Common::StackLock lock(_mutex);
	stopMusicLocked();
}

void MusicPlayer::metaEvent(byte type, byte *data, uint16 length) {
	(void)data;
	(void)length;
	// 0x2F is the MIDI end-of-track event. It comes from inside onTimer, with the mutex already
	// held, so playMusic locks it again on the same thread.
	if (type != 0x2F)
		return;
	if (_looping || _songQueue[1])
		playMusic();
	else
		stopMusic();
}

void MusicPlayer::send(uint32 b) {
	if (_passThrough) {
		if (_driver)
			_driver->send(b);
		return;
	}

	const byte channel = (byte)(b & 0x0F);

	if ((b & 0xFFF0) == 0x07B0) {
		// Song volumes follow the master volume.
		const byte volume = (byte)((b >> 16) & 0x7F);
		// The unscaled value is kept for setVolume. At master volume 192 a song volume of 100 goes
		// out as 100 * 192 / 255 = 75, so 0x6407B3 becomes 0x4B07B3.
		_channelVolume[channel] = volume;
		b = (b & 0xFF00FFFF) | ((uint32)(volume * _masterVolume / 255) << 16);
	} else if ((b & 0xF0) == 0xC0 && !_nativeMT32) {
		// Programs without a General MIDI equivalent keep their number.
		const byte program = mt32ToGm[(b >> 8) & 0x7F];
		if (program < 128)
			b = (b & 0xFFFF00FF) | ((uint32)program << 8);
	} else if ((b & 0xFFF0) == 0x7BB0) {
		// All notes off on a channel that never played is not passed on.
		if (!_channels[channel])
			return;
	}

	// A few songs keep a channel silent.
	if ((channel == 3 && _currentSong == 90) || (channel == 4 && _currentSong == 27) ||
	    (channel == 5 && _currentSong == 38))
		return;

	// A channel is borrowed on its first message and kept until close(); channel 9 carries
	// percussion. A null result is asked for again next time.
	if (!_channels[channel] && _driver)
		_channels[channel] = (channel == 9) ? _driver->getPercussionChannel() : _driver->allocateChannel();
	if (_channels[channel])
		_channels[channel]->send(b);
}

// ---- front end ----

Music::Music(MidiDriver *driver, QueenEngine *vm) : _vToggle(false), _musicData(nullptr), _musicDataSize(0) {
	const char *musicFile = vm->resource()->isDemo() ? "AQ8.RL" : "AQ.RL";
	if (vm->resource()->fileExists(musicFile))
		_musicData = vm->resource()->loadFile(musicFile, 0, &_musicDataSize);
	else
		warning("Music::Music(): no music file '%s'", musicFile);
	_player = new MusicPlayer(driver, _musicData, _musicDataSize);
}

Music::~Music() {
	// The player goes first, as its parser may still point into the song file.
	delete _player;
	delete[] _musicData;
}

void Music::playSong(uint16 songNum) {
	_player->queueClear();
	_player->queueSong(songNum);
	_player->playMusic();
}

void Music::toggleVChange() {
	// _vToggle is true while the volume is halved: 192 becomes 96, then 192 again.
	if (_vToggle)
		_player->setVolume(_player->getVolume() * 2);
	else
		_player->setVolume(_player->getVolume() / 2);
	_vToggle = !_vToggle;
}

} // End of namespace Queen
