// The Amiga sample-channel mixer.
#include "scumm/player_mod.h"

#include "common/debug.h"
#include "common/util.h"
#include "sound/mixer.h"
#include "sound/rate.h"

#include <cstdlib>
#include <cstring>

namespace Scumm {

namespace {

// Mixes sample channels into a stereo stream that the mixer pulls through readBuffer. startChannel
// gives a free channel an input stream and a rate converter, mix cuts the request at the ticks of
// the update procedure, and mixPiece adds every busy channel to the buffer. An id of 0 marks a
// free channel. The game thread and the audio thread share the channels and the clock, so both
// work on them under _lock. This helper keeps rates within 1 to 65535, which fits the 16-bit field
// and rules out a rate of zero.
uint16 playableRate(int rate) {
	return (uint16)CLIP(rate, 1, 65535);
}

} // End of anonymous namespace

Player_MOD::Player_MOD(Audio::Mixer *mixer) : _mixer(mixer) {
	_sampleRate = (int)mixer->getOutputRate();
	_samplesPerUpdate = 0;
	_mixedSamples = 0;
	_musicVolume = 0;
	memset(_channels, 0, sizeof(_channels));
	_updateProc = nullptr;
	_updateParam = nullptr;
	// Comes last because the audio thread may call readBuffer as soon as the stream is set.
	_mixer->setPremixStream(this);
}

Player_MOD::~Player_MOD() {
	// Not under the lock: the audio thread holds the mixer's lock and then takes this one.
	_mixer->setPremixStream(nullptr);
	// The stream is detached by now, so the channels can be freed without the lock.
	for (Channel &c : _channels) {
		if (c.id)
			freeChannel(c);
	}
}

// Deleting the input also frees the sample data, which was handed over with kRawAutoFree. The zero
// id makes the slot free again.
void Player_MOD::freeChannel(Channel &c) {
	delete c.converter;
	delete c.input;
	c.converter = nullptr;
	c.input = nullptr;
	c.id = 0;
	c.vol = 0;
	c.freq = 0;
}

void Player_MOD::setMusicVolume(int vol) {
	Common::StackLock lock(_lock);
	_musicVolume = vol;
}

void Player_MOD::setUpdateProcedure(UpdateProc proc, void *param, int frequency) {
	Common::StackLock lock(_lock);
	_updateProc = proc;
	_updateParam = param;
	// At 44100 Hz output and a frequency of 50, one update falls due every 882 frames. A frequency
	// of zero or less gives one update a second.
	_samplesPerUpdate = frequency > 0 ? _sampleRate / frequency : _sampleRate;
	if (_samplesPerUpdate < 1)
		_samplesPerUpdate = 1;
}

void Player_MOD::clearUpdateProcedure() {
	Common::StackLock lock(_lock);
	_updateProc = nullptr;
	_updateParam = nullptr;
	_samplesPerUpdate = 0;
}

void Player_MOD::startChannel(int id, void *data, int size, int rate, uint8 vol, int loopStart, int loopEnd, int8 pan) {
	if (id == 0)
		error("player_mod - attempted to start channel id 0");
	Common::StackLock lock(_lock);
	for (Channel &c : _channels) {
		if (c.id)
			continue;
		c.id = id;
		c.vol = vol;
		c.pan = pan;
		c.freq = playableRate(rate);
		if (size < 0)
			size = 0;
		// A loop that does not fit the sample is dropped and the sample plays once.
		if (loopStart < 0 || loopEnd > size || loopStart > loopEnd)
			loopStart = loopEnd = 0;
		c.input = makeRawMemoryStream(c.freq, kRawAutoFree, (const byte *)data, (uint32)size, (uint32)loopStart,
		                              loopStart != loopEnd ? (uint32)(loopEnd - loopStart) : 0);
		c.converter = Audio::makeRateConverter(c.freq, (uint)_sampleRate, false);
		return;
	}
	// Reached only when all channels are busy. The caller has already given the data up, so it is
	// freed here.
	warning("player_mod - too many music channels playing (%i max)", kMaxChannels);
	free(data);
}

void Player_MOD::stopChannel(int id) {
	if (id == 0)
		error("player_mod - attempted to stop channel id 0");
	Common::StackLock lock(_lock);
	// Ids are not checked for duplicates at the start, so this stops every channel with the id,
	// while the setters below change the first match alone.
	for (Channel &c : _channels) {
		if (c.id == id)
			freeChannel(c);
	}
}

void Player_MOD::setChannelVolume(int id, uint8 vol) {
	if (id == 0)
		error("player_mod - attempted to set volume for channel id 0");
	Common::StackLock lock(_lock);
	for (Channel &c : _channels) {
		if (c.id == id) {
			c.vol = vol;
			break;
		}
	}
}

void Player_MOD::setChannelPan(int id, int8 pan) {
	if (id == 0)
		error("player_mod - attempted to set pan for channel id 0");
	Common::StackLock lock(_lock);
	for (Channel &c : _channels) {
		if (c.id == id) {
			c.pan = pan;
			break;
		}
	}
}

void Player_MOD::setChannelRate(int id, int rate) {
	if (id == 0)
		error("player_mod - attempted to set frequency for channel id 0");
	Common::StackLock lock(_lock);
	for (Channel &c : _channels) {
		if (c.id == id) {
			c.freq = playableRate(rate);
			// The converter is built for one fixed pair of rates, so a new rate needs a new one.
			// The input stays, and the sample continues from its position.
			delete c.converter;
			c.converter = Audio::makeRateConverter(c.freq, (uint)_sampleRate, false);
			break;
		}
	}
}

int Player_MOD::readBuffer(int16 *buffer, int numSamples) {
	const uint frames = numSamples > 0 ? (uint)numSamples / 2 : 0;
	mix(buffer, frames);
	return (int)frames * 2;
}

void Player_MOD::mixPiece(int16 *buffer, uint frames) {
	for (Channel &c : _channels) {
		if (!c.id)
			continue;
		// A pan of -128 would make the right factor -1, hence the limit.
		const int pan = c.pan < -127 ? -127 : c.pan;
		// A centred channel gets its full volume on both sides. With volume 200 and pan 64, left
		// is 200 * 63 / 127 = 99 and right is 200 * 191 / 127 = 300.
		const Audio::st_volume_t left = (Audio::st_volume_t)(c.vol * (127 - pan) / 127);
		const Audio::st_volume_t right = (Audio::st_volume_t)(c.vol * (127 + pan) / 127);
		c.converter->flow(*c.input, buffer, frames, left, right);
	}
}

void Player_MOD::mix(int16 *buffer, uint frames) {
	Common::StackLock lock(_lock);
	// The converters add to the buffer, so it has to start silent.
	memset(buffer, 0, frames * 2 * sizeof(int16));
	while (frames > 0) {
		uint piece = frames;
		if (_updateProc) {
			// With 882 frames per update and a request for 1024, the first piece is 882 frames,
			// the procedure runs again, and the remaining 142 are kept in _mixedSamples for the
			// next call.
			const uint left = (uint)(_samplesPerUpdate - _mixedSamples);
			if (_mixedSamples == 0)
				_updateProc(_updateParam);
			if (left <= frames) {
				piece = left;
				_mixedSamples = 0;
			} else {
				_mixedSamples += (int)frames;
			}
		}
		mixPiece(buffer, piece);
		buffer += 2 * piece;
		frames -= piece;
	}
}

} // End of namespace Scumm
