// The Amiga player of the version 3 games: sampled effects and songs of notes on a shared set
// of instruments.
#include "scumm/player_v3a.h"

#include "common/debug.h"
#include "common/util.h"
#include "scumm/player_mod.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace Scumm {

namespace {

// Plays sampled effects and songs of notes through one Player_MOD. startSound copies a song into
// _songData or hands an effect's sample to a mixer channel; from then on update, called back 60
// times a second, counts down the slots, stops channels that run out and reads the song's next
// commands, passing notes to playNote. The slots and song fields are shared with that callback, so
// the calls that start, stop or query sounds hold the mixer's mutex.
const uint32 kV3AClock = 3579545;
const uint16 kV3ASongStart = 28;

const uint16 kV3APeriods[4][12] = {
	{1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 904},
	{856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 452},
	{428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226},
	{214, 202, 190, 180, 169, 160, 151, 142, 134, 127, 240, 226},
};

uint16 readBE16(const byte *p) {
	return (uint16)((p[0] << 8) | p[1]);
}

} // End of anonymous namespace

Player_V3A::Player_V3A(ScummEngine *scumm) : _vm(scumm) {
	for (Slot &s : _music)
		s = Slot{0, 0};
	for (Slot &s : _sfx)
		s = Slot{0, 0};
	_curSong = 0;
	_songPtr = 0;
	_songDelay = 0;
	_musicTimer = 0;
	_isInit = false;
	_mod = new Player_MOD(scumm->_mixer);
	_mod->setUpdateProcedure(updateProc, this, 60);
}

Player_V3A::~Player_V3A() {
	delete _mod;
}

void Player_V3A::setMusicVolume(int vol) {
	_mod->setMusicVolume(vol);
}

bool Player_V3A::loadInstruments() {
	const bool indy = _vm->_gameId == GID_INDY3;
	const int count = indy ? 12 : 9, nr = indy ? 83 : 79;
	const byte *res = _vm->getResourceAddress(rtSound, nr);
	if (!res) {
		warning("player_v3a - instruments (sound %d) missing", nr);
		return false;
	}
	const uint32 size = ResourceManager::blockSize(res);
	const uint32 perInstrument = 6 * 10 + (indy ? 2 : 4);
	// Four bytes precede the records, so Indy needs 4 + 12 * 62 = 748 bytes and Loom 4 + 9 * 64 =
	// 580.
	if (size < 4 + count * perInstrument) {
		warning("player_v3a - instruments (sound %d) cut short: %u bytes", nr, size);
		return false;
	}
	auto sample = [&](uint16 off, uint16 len) {
		// A sample outside the resource plays as none.
		if (!len || (uint32)off + len > size)
			return std::vector<byte>();
		return std::vector<byte>(res + off, res + off + len);
	};
	_wavetable.assign(count, Instrument());
	const byte *p = res + 4;
	for (Instrument &in : _wavetable) {
		for (Range &r : in.range) {
			r.attack = sample(readBE16(p), readBE16(p + 2));
			r.loop = sample(readBE16(p + 4), readBE16(p + 6));
			r.octave = readBE16(p + 8);
			p += 10;
		}
		in.pitchAdjust = indy ? 0 : (int16)readBE16(p + 2);
		p += indy ? 2 : 4;
	}
	// Set only on success, so a failed load is tried again at the next startSound; until then
	// songs find no instruments and their notes are dropped.
	_isInit = true;
	return true;
}

void Player_V3A::startSound(int nr) {
	assert(_vm);
	byte *data = _vm->getResourceAddress(rtSound, nr);
	assert(data);
	if (_vm->_gameId != GID_INDY3 && _vm->_gameId != GID_LOOM)
		error("player_v3a - unknown game!");
	const uint32 size = ResourceManager::blockSize(data);

	Common::StackLock lock(_mod->mutex());
	if (!_isInit)
		loadInstruments();
	if (size < 27) {
		warning("player_v3a - sound %d too short (%u bytes)", nr, size);
		return;
	}
	if (getSoundStatus(nr))
		stopSound(nr);

	if (data[26]) {
		stopMusic();
		_curSong = nr;
		// The copy lets the song play on when the resource is expired; the delay of 1 makes the
		// next update read its first command.
		_songData.assign(data, data + size);
		_songPtr = kV3ASongStart;
		_songDelay = 1;
		_musicTimer = 0;
		return;
	}

	const uint16 off = readBE16(data + 8), len = readBE16(data + 12), period = readBE16(data + 20);
	// The 32-bit sum cannot wrap. Even the largest period, 65535, gives a rate of 54, so the
	// division by rate below never meets zero.
	if ((uint32)off + len > size || period == 0) {
		warning("player_v3a - sound %d: sample past the resource or without a rate", nr);
		return;
	}
	const int rate = (int)(kV3AClock / period);
	// Stretches 0..127 to 0..255: 64 gives 128 | 2 = 130 and 127 gives 254 | 3 = 255; larger bytes
	// are clipped.
	const uint8 vol = (uint8)CLIP((data[24] << 1) | (data[24] >> 5), 0, 255);
	const bool loops = readBE16(data + 16) || readBE16(data + 6);
	const int loopStart = loops ? readBE16(data + 10) - off : 0, loopEnd = loops ? readBE16(data + 14) : 0;
	Slot *slot = nullptr;
	for (Slot &s : _sfx) {
		if (!s.id) {
			slot = &s;
			break;
		}
	}
	if (!slot) {
		warning("player_v3a - out of sfx channels");
		return;
	}
	slot->id = nr;
	// Ticks of 1/60 second: 8363 bytes at rate 8363 last 60, plus one for what the division drops.
	// A looping effect gets -1, which update never counts down.
	slot->ticks = loops ? -1 : len * 60 / rate + 1;
	if (_vm->_gameId == GID_INDY3 && nr == 60)
		slot->ticks = 240;
	void *buf = malloc(len ? len : 1);
	memcpy(buf, data + off, len);
	// The 0x100 bit keeps effect channels apart from music channels, which are numbered 1 to 24.
	_mod->startChannel(nr | 0x100, buf, len, rate, vol, loopStart, loopEnd, 0);
}

// Takes no lock itself: its callers already hold the mutex.
void Player_V3A::stopMusic() {
	for (int i = 0; i < kMusicSlots; i++) {
		if (_music[i].id) {
			_mod->stopChannel(_music[i].id);
			_music[i] = Slot{0, 0};
		}
	}
	_curSong = 0;
	_songPtr = 0;
	_songDelay = 0;
	_songData.clear();
}

void Player_V3A::stopSound(int nr) {
	Common::StackLock lock(_mod->mutex());
	// Tested before _curSong, which is also 0 when no song plays.
	if (nr == 0) {
		stopAllSounds();
		return;
	}
	if (nr == _curSong) {
		stopMusic();
		return;
	}
	for (Slot &s : _sfx) {
		if (s.id == nr) {
			_mod->stopChannel(nr | 0x100);
			s = Slot{0, 0};
			break;
		}
	}
}

void Player_V3A::stopAllSounds() {
	Common::StackLock lock(_mod->mutex());
	stopMusic();
	for (Slot &s : _sfx) {
		if (s.id)
			_mod->stopChannel(s.id | 0x100);
		s = Slot{0, 0};
	}
}

int Player_V3A::getSoundStatus(int nr) const {
	Common::StackLock lock(_mod->mutex());
	if (!nr)
		return 0;
	if (nr == _curSong)
		return 1;
	for (const Slot &s : _sfx) {
		if (s.id == nr)
			return 1;
	}
	return 0;
}

int Player_V3A::getMusicTimer() const {
	Common::StackLock lock(_mod->mutex());
	return _musicTimer / 30;
}

void Player_V3A::updateProc(void *param) {
	((Player_V3A *)param)->update();
}

bool Player_V3A::playNote(int instrument, int pitch, int volume, int duration) {
	// Bad notes are skipped but still return true, so that update goes on with the rest of the
	// song.
	if (instrument >= (int)_wavetable.size()) {
		warning("player_v3a - song %d: no instrument %d", _curSong, instrument);
		return true;
	}
	const Instrument &in = _wavetable[instrument];
	pitch += in.pitchAdjust;
	if (pitch < 0) {
		warning("player_v3a - song %d: note below the period table", _curSong);
		return true;
	}
	// Pitch 48 takes range 2 and column 0; below 36 the first range serves, from 84 the last.
	const int range = CLIP(pitch / 12 - 2, 0, 5);
	const Range &r = in.range[range];
	if (r.octave > 3) {
		warning("player_v3a - song %d: instrument %d has no octave %d", _curSong, instrument, r.octave);
		return true;
	}
	const int rate = (int)(kV3AClock / kV3APeriods[r.octave][pitch % 12]);
	const int attack = (int)r.attack.size(), loop = (int)r.loop.size();
	if (!attack && !loop)
		return true;
	// A looped note sounds for its duration; one without a loop plays its attack through, whatever
	// duration says.
	const int ticks = loop ? duration : attack * 60 / rate;
	int slot = -1;
	for (int i = 0; i < kMusicSlots; i++) {
		if (!_music[i].id) {
			slot = i;
			break;
		}
	}
	if (slot < 0) {
		warning("player_v3a - out of music channels");
		return false;
	}
	// Ids start at 1 because 0 marks a free slot, and the extra tick gives even a zero duration a
	// count to run down.
	_music[slot].id = slot + 1;
	_music[slot].ticks = ticks + 1;
	byte *buf = (byte *)malloc(attack + loop);
	if (attack)
		memcpy(buf, r.attack.data(), attack);
	if (loop)
		memcpy(buf + attack, r.loop.data(), loop);
	_mod->startChannel(slot + 1, buf, attack + loop, rate, (uint8)(volume & 0x7F), attack, attack + loop, 0);
	return true;
}

void Player_V3A::update() {
	for (Slot &s : _music) {
		if (s.id && s.ticks > 0 && !--s.ticks) {
			_mod->stopChannel(s.id);
			s = Slot{0, 0};
		}
	}
	for (Slot &s : _sfx) {
		if (s.id && s.ticks > 0 && !--s.ticks) {
			_mod->stopChannel(s.id | 0x100);
			s = Slot{0, 0};
		}
	}
	_musicTimer++;

	if (!_curSong)
		return;
	if (_songDelay && --_songDelay)
		return;
	// Position 0 marks a song that has ended; it is cleared here once any delay set at its end has
	// passed, so getSoundStatus reports it until then.
	if (_songPtr == 0) {
		_curSong = 0;
		_songData.clear();
		return;
	}
	const uint32 size = (uint32)_songData.size();
	// Notes start together until a command with pitch 0, whose duration byte is the wait before
	// the next ones.
	for (;;) {
		if (_songPtr >= size) {
			warning("player_v3a - song %d runs past its end", _curSong);
			_songPtr = 0;
			return;
		}
		const byte b = _songData[_songPtr];
		if (b >= 0x80 && b <= 0x8F) {
			if ((uint32)_songPtr + 4 > size) {
				warning("player_v3a - song %d: note cut short", _curSong);
				_songPtr = 0;
				return;
			}
			const int instrument = b & 0x0F, pitch = _songData[_songPtr + 1], volume = _songData[_songPtr + 2],
			          duration = _songData[_songPtr + 3];
			_songPtr += 4;
			if (pitch == 0) {
				_songDelay = (uint16)duration;
				return;
			}
			// A note with no free channel is dropped, and the tick ends with it.
			if (!playNote(instrument, pitch, volume, duration))
				return;
			continue;
		}
		// Any other byte ends the song: the longest note still sounding sets the wait, then 0xFB
		// starts again from the first command and the rest stop.
		for (const Slot &s : _music) {
			if (s.id && s.ticks > _songDelay)
				_songDelay = (uint16)s.ticks;
		}
		_songPtr = b == 0xFB ? kV3ASongStart : 0;
		return;
	}
}

} // End of namespace Scumm
