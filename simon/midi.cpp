// Simon engine: the MIDI player (music and stings on channels of their own, master
// volume, pause, queue) and the loaders of the games' four music formats.
#include "simon/midi.h"

#include "common/debug.h"
#include "common/stream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace Simon {

namespace {

// Sizes of the GMF songs, for music read from inside a larger file.
const int32 kGmfSongSizes[] = {
	8900, 12166, 2848, 3442, 4034, 4508, 7064, 9730, 6014, 4742, 3138, 6570,
	5384, 8909, 6457, 16321, 2742, 8968, 4804, 8442, 7717, 9444, 5800, 1381,
	5660, 6684, 2456, 4744, 2455, 1177, 1232, 17256, 5103, 8794, 4884, 16
};

const byte kGmfMark[4] = {'G', 'M', 'F', 1};

// Bytes from the stream's position to its end.
uint32 bytesLeft(Common::SeekableReadStream *in) {
	// A position past the end gives 0; the unsigned subtraction would wrap to a huge count.
	const uint32 size = in->size(), pos = in->pos();
	return pos < size ? size - pos : 0;
}

// Reads n bytes into a new buffer (with 4 zero bytes behind them); null on a short read.
byte *readBlock(Common::SeekableReadStream *in, uint32 n) {
	// The caller owns the buffer. It comes from malloc because clearSongSet releases songs and
	// data with free. Asking for 0 bytes succeeds and gives just the 4 zeros.
	byte *data = (byte *)malloc(n + 4);
	if (!data)
		return nullptr;
	memset(data + n, 0, 4);
	if (n && in->read(data, n) != n) {
		free(data);
		return nullptr;
	}
	return data;
}

inline char printable(byte c) {
	return (c >= 32 && c < 127) ? (char)c : '?';
}

} // End of anonymous namespace

// Forgets the pointers without releasing anything; clearSongSet frees what they refer to before it
// calls this. Channel volumes start at 127, the MIDI maximum.
void SongSet::clearAll() {
	parser = nullptr;
	data = nullptr;
	songCount = 0;
	memset(songs, 0, sizeof(songs));
	memset(songSizes, 0, sizeof(songSizes));
	memset(channel, 0, sizeof(channel));
	memset(volume, 127, sizeof(volume));
}

MidiPlayer::MidiPlayer()
    : _sfxEnabled(true), _driver(nullptr), _mapMT32toGM(false), _current(nullptr), _masterVolume(255), _paused(false),
      _currentTrack(255), _loopTrack(false), _queuedTrack(255), _loopQueuedTrack(false) {
	resetVolumeTable();
}

MidiPlayer::~MidiPlayer() {
	Common::StackLock lock(_mutex);
	close();
}

// Returns 255 without a driver, otherwise the driver's own code, with 0 for success. The timer is
// attached only once the driver is open.
int MidiPlayer::open() {
	if (!_driver)
		return 255;
	const int ret = _driver->open();
	if (ret)
		return ret;
	_driver->setTimerCallback(this, &onTimer);
	return 0;
}

void MidiPlayer::close() {
	stopMusic();
	Common::StackLock lock(_mutex);
	if (_driver) {
		// The callback is removed before the driver closes, so that the timer no longer calls into
		// this player.
		_driver->setTimerCallback(nullptr, nullptr);
		_driver->close();
	}
	// With the driver pointer gone, clearSongSet makes no calls on channels of the closed driver,
	// and send drops whatever the parsers still emit.
	_driver = nullptr;
	clearSongSet(_music);
	clearSongSet(_sfx);
}

// The parsers have this player as their driver, so their events arrive here, and _current tells
// whose channels and volumes apply. The status is in the low byte of b, with the first data byte
// above it and the second above that.
void MidiPlayer::send(uint32 b) {
	if (!_current || !_driver)
		return;
	const byte channel = (byte)(b & 0x0F);
	// Controller 7 sets a channel's volume: 0x6407B3 means volume 100 on channel 3. The song's own
	// value is stored and only the scaled one is sent, so applyVolumes can work out the output
	// again when the master volume changes.
	if ((b & 0xFFF0) == 0x07B0) {
		const byte volume = (byte)((b >> 16) & 0x7F);
		_current->volume[channel] = volume;
		b = (b & 0xFF00FFFF) | ((uint32)scaledVolume(volume) << 16);
	} else if ((b & 0xF0) == 0xC0 && _mapMT32toGM) {
		const byte program = (byte)((b >> 8) & 0xFF);
		// The map has 128 rows; anything else passes as it is.
		if (program < 128)
			b = (b & 0xFFFF00FF) | ((uint32)mt32ToGmProgramMap[program] << 8);
	} else if ((b & 0xFFF0) == 0x7BB0) {
		// This is "all notes off" (controller 123). A channel that was not claimed yet has nothing
		// to silence, so none is claimed for it.
		if (!_current->channel[channel])
			return;
	}

	// Output channels are claimed at the first message that needs one and kept until clearSongSet
	// releases them. If the driver has none to give, the message is dropped.
	if (!_current->channel[channel])
		_current->channel[channel] = channel == 9 ? _driver->getPercussionChannel() : _driver->allocateChannel();
	MidiChannel *out = _current->channel[channel];
	if (!out)
		return;
	// Music and stings both ask the driver for its percussion channel, so the volume of the set
	// now playing goes out ahead of each message.
	if (channel == 9)
		out->volume(scaledVolume(_current->volume[9]));
	out->send(b);
}

void MidiPlayer::metaEvent(byte type, byte *, uint16) {
	// Only the end of a track (0x2F) matters. A finished sting gives up its whole song set. For
	// music, looping comes before the queue, and with neither the music stops.
	if (type != 0x2F || !_current)
		return;
	if (_current == &_sfx) {
		clearSongSet(_sfx);
	} else if (_loopTrack) {
		_current->parser->jumpToTick(0);
	} else if (_queuedTrack != 255) {
		// startSong ignores the song that is already current, so without this a queued repeat of
		// the same song would not start.
		_currentTrack = 255;
		const byte destination = _queuedTrack;
		_queuedTrack = 255;
		_loopTrack = _loopQueuedTrack;
		_loopQueuedTrack = false;
		// The timer holds the lock once; startSong takes it itself.
		_mutex.unlock();
		startSong(destination);
		_mutex.lock();
	} else {
		stopMusic();
	}
}

// Drives both parsers. _current is set around each one because send and metaEvent have no other
// way to tell music from a sting, and it is null afterwards so that stray messages are dropped. A
// pause holds back the music parser but not the sting's.
void MidiPlayer::onTimer(void *data) {
	MidiPlayer *p = (MidiPlayer *)data;
	Common::StackLock lock(p->_mutex);
	if (!p->_paused && p->_music.parser && p->_currentTrack != 255) {
		p->_current = &p->_music;
		p->_music.parser->onTimer();
	}
	if (p->_sfx.parser) {
		p->_current = &p->_sfx;
		p->_sfx.parser->onTimer();
	}
	p->_current = nullptr;
}

// The first driver set stays in place until close clears it; later calls before that have no
// effect.
void MidiPlayer::setOutputDriver(MidiDriver *driver) {
	if (!_driver)
		_driver = driver;
}

void MidiPlayer::setMt32ToGmMapping(bool map) {
	Common::StackLock lock(_mutex);
	_mapMT32toGM = map;
}

void MidiPlayer::setLoopSong(bool loop) {
	Common::StackLock lock(_mutex);
	_loopTrack = loop;
}

// Works from the stored song volumes and leaves them unchanged even when silent, so a second call
// can restore the sound. Channels not claimed yet are passed over.
void MidiPlayer::applyVolumes(bool silent) {
	for (SongSet *set : {&_music, &_sfx})
		for (int i = 0; i < 16; i++)
			if (set->channel[i])
				set->channel[i]->volume(silent ? 0 : scaledVolume(set->volume[i]));
}

void MidiPlayer::setMasterVolume(int volume) {
	if (volume < 0)
		volume = 0;
	else if (volume > 255)
		volume = 255;
	Common::StackLock lock(_mutex);
	if (_masterVolume == volume)
		return;
	_masterVolume = (byte)volume;
	// While paused the new volume is only stored; otherwise it would make silenced channels
	// audible. Ending the pause applies it.
	if (_driver && !_paused)
		applyVolumes(false);
}

void MidiPlayer::pauseMusic(bool paused) {
	if (_paused == paused || !_driver)
		return;
	Common::StackLock lock(_mutex);
	_paused = paused;
	applyVolumes(paused);
}

void MidiPlayer::startSong(int song) {
	if (song == _currentTrack)
		return;
	// Music comes in two shapes. With separate songs in memory, each start builds a new parser for
	// one of them; otherwise a single parser holds the music and the song number picks one of its
	// tracks.
	if (_music.songCount > 0) {
		if (song < 0 || song >= _music.songCount)
			return;
		Common::StackLock lock(_mutex);
		// Anything the old parser sends while it is deleted should reach the music channels,
		// whichever set was current before.
		SongSet *saved = _current;
		_current = &_music;
		delete _music.parser;
		_music.parser = nullptr;
		_current = saved;
		MidiParser *parser = makeSmfParser();
		if (!parser->loadMusic(_music.songs[song], (uint32)_music.songSizes[song])) {
			printf("Error reading track!\n");
			delete parser;
			parser = nullptr;
		}
		_music.parser = parser;
		_currentTrack = (byte)song;
		return;
	}
	if (_music.parser) {
		Common::StackLock lock(_mutex);
		// If the parser refuses the track, _currentTrack keeps its value.
		if (_music.parser->setTrack(song)) {
			_currentTrack = (byte)song;
			SongSet *saved = _current;
			_current = &_music;
			_music.parser->jumpToTick(0);
			_current = saved;
		}
	}
}

// The value 255 in _currentTrack means nothing is playing, so the song starts at once. Otherwise
// it waits for the end of the current track; there is one place in the queue, and a later call
// replaces the song waiting there.
void MidiPlayer::queueSong(int song, bool loop) {
	Common::StackLock lock(_mutex);
	if (_currentTrack == 255) {
		_loopTrack = loop;
		startSong(song);
	} else {
		_queuedTrack = (byte)song;
		_loopQueuedTrack = loop;
	}
}

// The parser is rewound but stays loaded, so startSong can play from it again. With _currentTrack
// at 255 onTimer passes the music over. Stings are not touched.
void MidiPlayer::stopMusic() {
	Common::StackLock lock(_mutex);
	if (_music.parser) {
		SongSet *saved = _current;
		_current = &_music;
		_music.parser->jumpToTick(0);
		_current = saved;
	}
	_currentTrack = 255;
}

void MidiPlayer::clearSongSet(SongSet &set) {
	for (int i = 0; i < set.songCount; i++)
		free(set.songs[i]);
	if (set.parser) {
		// The parser is deleted before the channels are released, so that messages it sends on the
		// way out still find them.
		SongSet *saved = _current;
		_current = &set;
		delete set.parser;
		// If this set was the current one it must not become current again, as its contents are
		// going away.
		_current = saved == &set ? nullptr : saved;
	}
	free(set.data);
	if (_driver) {
		for (int i = 0; i < 16; i++) {
			if (set.channel[i]) {
				set.channel[i]->allNotesOff();
				set.channel[i]->release();
			}
		}
	}
	// With counts and pointers zeroed, a second call finds nothing left to free.
	set.clearAll();
	if (_current == &set)
		_current = nullptr;
}

void MidiPlayer::resetVolumeTable() {
	memset(_music.volume, 127, sizeof(_music.volume));
	memset(_sfx.volume, 127, sizeof(_sfx.volume));
	if (!_driver)
		return;
	// Sends controller 7 to all 16 channels at half the master volume, which brings 0 to 255 into
	// the MIDI range: 255 becomes 127.
	for (uint32 i = 0; i < 16; i++)
		_driver->send(((uint32)(_masterVolume / 2) << 16) | 0x7B0 | i);
}

// Empties the chosen set before a new song is read, so a load that fails leaves the set empty. The
// loaders below hold the lock when they call it.
SongSet &MidiPlayer::beginLoad(bool sfx) {
	SongSet &set = sfx ? _sfx : _music;
	clearSongSet(set);
	return set;
}

// The parser gets this player as its driver, which routes its events through send. The caller owns
// the parser until it is stored in a song set.
MidiParser *MidiPlayer::makeSmfParser() {
	MidiParser *parser = MidiParser::createSmfParser();
	parser->property(MidiParser::kPropMalformedPitchBends, 1);
	parser->setMidiDriver(this);
	parser->setTimerRate(getBaseTempo());
	return parser;
}

void MidiPlayer::loadSmfSong(Common::SeekableReadStream *in, int song, bool sfx) {
	Common::StackLock lock(_mutex);
	SongSet &set = beginLoad(sfx);

	// The song starts here. The first four bytes are read only to recognise the format, then the
	// stream returns to this place.
	const uint32 p = in->pos();
	byte mark[4];
	const bool isGmf = in->read(mark, 4) == 4 && !memcmp(mark, kGmfMark, 4);
	in->clearIoError();
	in->seek(p, SEEK_SET);
	const uint32 left = bytesLeft(in);
	int64 size = left;
	if (isGmf) {
		if (sfx) {
			in->seek(0, SEEK_SET);
			const uint16 first = in->readUint16LE();
			// The file begins with a table of 16-bit offsets, and a sting's size is the next entry
			// minus its own start. Song 2 reads the word at byte 6; 500 there and a start of 380
			// give 120 bytes. If the first word is 40, song 9 (40 / 4 - 1) skips this and runs to
			// the end of the file.
			if (first / 4 - 1 != song) {
				// An entry past the file gives no size at all.
				const uint32 entry = 2 * (uint32)song + 2;
				size = 0;
				if (song >= 0 && entry + 2 <= in->size()) {
					in->seek(entry, SEEK_SET);
					size = (int64)in->readUint16LE() - p;
				}
			}
			in->clearIoError();
			in->seek(p, SEEK_SET);
		} else if (size >= 64000 && song >= 0 && song < (int)(sizeof(kGmfSongSizes) / sizeof(kGmfSongSizes[0]))) {
			// Used only when at least 64000 bytes remain, a sign that more than this song follows;
			// song 2 then gets 2848 bytes. With less left, the song is the rest of the stream.
			size = kGmfSongSizes[song];
		}
	}
	// A size from the sting table that points before the sting or past the file: the
	// song's own chunk lengths end it within what the file holds.
	if (size <= 0) {
		warning("Sound effect %d has no data", song);
		return;
	}
	// readBlock fails on a short read, so an overlong size would lose the song altogether.
	if (size > left)
		size = left;

	byte *data = readBlock(in, (uint32)size);
	if (!data) {
		warning("Error reading track!");
		return;
	}
	// In this format the seventh byte says whether the music loops. Other songs and stings leave
	// _loopTrack as it was.
	if (isGmf && !sfx)
		_loopTrack = size > 6 && data[6] != 0;

	MidiParser *parser = makeSmfParser();
	if (!parser->loadMusic(data, (uint32)size)) {
		printf("Error reading track!\n");
		delete parser;
		parser = nullptr;
	}
	// The set takes the data even when the parser failed, and clearSongSet frees it later.
	set.parser = parser;
	set.data = data;
	if (!sfx) {
		// Loaded music stays silent until startSong picks a track, because onTimer skips it at
		// 255. A sting has no such gate and plays from the next timer call.
		_currentTrack = 255;
		resetVolumeTable();
	}
}

// Splits a file of several songs into one buffer each. The songs carry no total length, so it is
// found by walking the chunks. No parser is made here; startSong makes one for the song it is
// given.
void MidiPlayer::playMultipleSMF(Common::SeekableReadStream *in, bool sfx) {
	Common::StackLock lock(_mutex);
	SongSet &set = beginLoad(sfx);

	byte count = 0;
	if (in->read(&count, 1) != 1) {
		warning("playMultipleSMF: no song count");
		return;
	}
	if (count > 16) {
		printf("playMultipleSMF: %d is too many songs to keep track of!\n", count);
		return;
	}

	for (int i = 0; i < count; i++) {
		const uint32 start = in->pos();
		byte tag[4];
		if (in->read(tag, 4) != 4 || memcmp(tag, "MThd", 4)) {
			printf("Expected MThd but found '%c%c%c%c' instead!\n", printable(tag[0]), printable(tag[1]),
			       printable(tag[2]), printable(tag[3]));
			break;
		}
		const uint32 fileSize = in->size();
		uint32 len = in->readUint32BE();
		uint32 end;
		if (in->hasIoError() || len > bytesLeft(in)) {
			end = fileSize;
		} else {
			in->seek(len, SEEK_CUR);
			// Steps over track chunks until a different tag or the end of the file. A song with a
			// 6-byte header and one track of 100 bytes takes 14 + 108 = 122 bytes, so the next
			// song's tag is found at 122.
			while (true) {
				const uint32 chunk = in->pos();
				// A song whose last track ends the file ends with it.
				if (in->read(tag, 4) != 4) {
					end = fileSize;
					break;
				}
				if (memcmp(tag, "MTrk", 4)) {
					end = chunk;
					break;
				}
				len = in->readUint32BE();
				if (in->hasIoError() || len > bytesLeft(in)) {
					end = fileSize;
					break;
				}
				in->seek(len, SEEK_CUR);
			}
		}
		// Looking for another chunk may have run into the end of the file; that error has to be
		// cleared before the stream goes back to read the song.
		in->clearIoError();
		in->seek(start, SEEK_SET);
		byte *song = readBlock(in, end - start);
		if (!song)
			break;
		set.songs[i] = song;
		set.songSizes[i] = (int32)(end - start);
		// The count grows with each stored song, so if a later one fails, those read so far stay
		// playable and are freed by clearSongSet.
		set.songCount = (byte)(i + 1);
		in->seek(end, SEEK_SET);
	}
	in->clearIoError();
	if (!sfx) {
		_currentTrack = 255;
		resetVolumeTable();
	}
}

void MidiPlayer::loadXmidiSong(Common::SeekableReadStream *in, bool sfx) {
	Common::StackLock lock(_mutex);
	SongSet &set = beginLoad(sfx);

	const uint32 p = in->pos();
	byte w[4];
	if (in->read(w, 4) != 4 || memcmp(w, "FORM", 4)) {
		warning("Expected 'FORM' tag but found '%c%c%c%c' instead!", printable(w[0]), printable(w[1]), printable(w[2]),
		        printable(w[3]));
		in->clearIoError();
		return;
	}
	bool found = false;
	if (in->read(w, 4) == 4) {
		// Slides a 4-byte window forward two bytes at a time, keeping the last two and reading two
		// more. The tag is thus found at even distances, from 4 to 34 bytes after the start.
		for (int step = 0; step < 16; step++) {
			if (!memcmp(w, "CAT ", 4)) {
				found = true;
				break;
			}
			w[0] = w[2];
			w[1] = w[3];
			if (in->read(w + 2, 2) != 2)
				break;
		}
	}
	if (!found) {
		warning("Could not find 'CAT ' tag to determine resource size!");
		in->clearIoError();
		return;
	}
	const uint32 catLength = in->readUint32BE();
	if (in->hasIoError()) {
		warning("Could not find 'CAT ' tag to determine resource size!");
		in->clearIoError();
		return;
	}
	// The song reaches from its first byte to the end of the 'CAT ' chunk. With that tag 22 bytes
	// in, the stream is now at 30, and a chunk length of 1000 gives 1030 bytes. The sum is 64 bits
	// wide so a huge length cannot wrap, and it is cut to what the file holds.
	const uint64 wanted = (uint64)(in->pos() - p) + catLength;
	in->seek(p, SEEK_SET);
	const uint32 size = wanted < bytesLeft(in) ? (uint32)wanted : bytesLeft(in);
	byte *data = readBlock(in, size);
	if (!data) {
		warning("Error reading track!");
		return;
	}
	MidiParser *parser = MidiParser::createXmidiParser();
	parser->setMidiDriver(this);
	parser->setTimerRate(getBaseTempo());
	if (!parser->loadMusic(data, size)) {
		warning("Error reading track!");
		delete parser;
		parser = nullptr;
	}
	set.parser = parser;
	set.data = data;
	if (!sfx) {
		_currentTrack = 255;
		resetVolumeTable();
	}
}

void MidiPlayer::loadS1dSong(Common::SeekableReadStream *in, bool sfx) {
	Common::StackLock lock(_mutex);
	SongSet &set = beginLoad(sfx);

	const uint16 size = in->readUint16LE();
	// The leading word must give the size of everything behind it: a file of 502 bytes has to
	// start with 500.
	if (in->hasIoError() || in->size() != (uint32)size + 2) {
		warning("Size mismatch in simon1demo MUS file (%ld versus reported %d)", (long)in->size() - 2, size);
		in->clearIoError();
		return;
	}
	byte *data = readBlock(in, size);
	if (!data) {
		warning("Error reading track!");
		return;
	}
	MidiParser *parser = new MidiParser_S1D();
	parser->setMidiDriver(this);
	parser->setTimerRate(getBaseTempo());
	if (!parser->loadMusic(data, size)) {
		warning("Error reading track!");
		delete parser;
		parser = nullptr;
	}
	set.parser = parser;
	set.data = data;
	if (!sfx) {
		_currentTrack = 255;
		resetVolumeTable();
	}
}

// ---- the demo's music ----

namespace {

byte g_s1dEndOfTrack[1] = {0};

} // End of anonymous namespace

MidiParser_S1D::~MidiParser_S1D() {
}

// The 0xFC byte opens a 4-byte header, and the single track starts right behind it. On failure the
// data stays with the caller. The event reader keeps pointers into the buffer, so it must live as
// long as the parser.
bool MidiParser_S1D::loadMusic(byte *data, uint32 size) {
	unloadMusic();
	if (!data || size < 4 || data[0] != 0xFC) {
		debug("Warning: Expected 0xFC header but found 0x%02X instead", data && size ? data[0] : 0);
		return false;
	}
	_trackStart = data + 4;
	_tracks[0] = _trackStart;
	_trackEnds[0] = data + size;
	_numTracks = 1;
	resetTracking();
	setTempo(666667);
	setTrack(0);
	return true;
}

void MidiParser_S1D::resetTracking() {
	MidiParser::resetTracking();
	_noDelta = false;
}

// Decodes one event and moves the play position past it. The position is stored only after the
// whole event has been read, and each read is checked against the end of the track first.
void MidiParser_S1D::parseNextEvent(EventInfo &info) {
	byte *pos = _position.playPos;
	const byte *end = _position.playEnd;
	info.start = pos;
	info.delta = 0;
	info.param1 = info.param2 = 0;
	info.data = nullptr;
	info.length = 0;
	if (!pos || pos >= end) {
		endOfTrack(info);
		return;
	}

	if (!_noDelta) {
		// Seven bits a byte, least significant group first.
		uint32 delta = 0;
		// The bytes 82 01 give 2 + (1 << 7) = 130. At most four bytes are taken, which makes 28
		// bits.
		for (int i = 0; i < 4; i++) {
			if (pos >= end) {
				endOfTrack(info);
				return;
			}
			const byte b = *pos++;
			delta |= (uint32)(b & 0x7F) << (7 * i);
			if (!(b & 0x80))
				break;
		}
		info.delta = delta;
	}
	if (pos >= end) {
		endOfTrack(info);
		return;
	}
	byte status = *pos++;
	_noDelta = false;
	// A status byte with its top bit clear says that the next event follows with no delta of its
	// own. The bit is put back to get the real status: 0x14 becomes 0x94, a note on channel 4, and
	// the event after it is read as simultaneous.
	if (status < 0x80) {
		status |= 0x80;
		_noDelta = true;
	}
	info.event = status;

	// The data bytes needed are checked here in one go, so the switch below can read them without
	// further tests.
	uint need = 0;
	switch (status >> 4) {
	case 0x8:
		need = 1;
		break;
	case 0x9:
	case 0xC:
		need = 2;
		break;
	default:
		break;
	}
	if ((uint)(end - pos) < need) {
		endOfTrack(info);
		return;
	}

	switch (status >> 4) {
	case 0x8:
		// A note off has just the note number; param2 stays 0.
		info.param1 = *pos++;
		break;
	case 0x9:
		info.param1 = *pos++;
		info.param2 = *pos++;
		break;
	case 0xC:
		info.param1 = *pos++;
		// The second byte of a program change is stepped over; leaving it would make it the start
		// of the next event.
		pos++;
		break;
	default:
		if (status == 0xFC) {
			// Turns the format's own end mark into the standard end-of-track meta event (0x2F),
			// the type MidiPlayer::metaEvent acts on.
			info.event = 0xFF;
			info.param1 = 0x2F;
			info.data = g_s1dEndOfTrack;
			break;
		}
		debug("MidiParser_S1D: Warning! Unexpected byte 0x%02X found!", status);
		// Playback stops here: the event never comes due and the position is gone.
		info.event = 0xFF;
		info.param1 = 0x7F;
		info.delta = 0xFFFFFFFF;
		_position.playPos = nullptr;
		return;
	}
	_position.playPos = pos;
}

} // End of namespace Simon
