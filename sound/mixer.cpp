// The mixer: channels, handles, volumes and the audio callback.
#include "sound/mixer.h"

#include "common/debug.h"
#include "common/system.h"
#include "sound/audiostream.h"
#include "sound/rate.h"
#include "sound/sample.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Audio {

// One playing sound: a stream, its rate converter, volume, balance and pause flag.
class Channel {
public:
	Channel(Mixer *mixer, Mixer::SoundType type, AudioStream *input, bool autofreeStream, bool reverseStereo, int id, bool permanent);
	virtual ~Channel();

	// Adds the sound, unclipped, to frames stereo frames of a full-width sum.
	void mix(int32 *sum, uint frames);

	// Mixer::mix deletes the channel once this is true; until then it holds its slot.
	bool isFinished() const { return _input->isFinished(); }
	bool isPaused() const { return _paused; }
	void pause(bool paused) { _paused = paused; }
	bool isPermanent() const { return _permanent; }
	int getId() const { return _id; }
	Mixer::SoundType getType() const { return _type; }
	SoundHandle getHandle() const { return _handle; }
	void setHandle(SoundHandle handle) { _handle = handle; }
	void setVolume(byte volume) { _volume = volume; }
	// -127 (left) .. 127 (right); -128 is taken as -127.
	void setBalance(int8 balance) { _balance = balance < -127 ? -127 : balance; }
	// Milliseconds played: frames mixed before the latest mix call plus wall time since.
	uint32 getElapsedTime() const;

private:
	Mixer::SoundType _type;
	// Stays -1 until insertChannel sets it; the premix channel keeps -1 because it has no slot.
	SoundHandle _handle;
	Mixer *_mixer;
	bool _autoFree;
	bool _permanent;
	byte _volume;
	int8 _balance;
	bool _paused;
	int _id;
	// The value of _framesMixed before the latest mix call, paired with _mixStartMillis so that
	// both describe the same moment.
	uint32 _framesConsumed;
	uint32 _framesMixed;
	// 0 means nothing has been mixed yet, and getElapsedTime then returns 0.
	uint32 _mixStartMillis;
	RateConverter *_converter;
	AudioStream *_input;
};

Mixer::Mixer()
	: _syst(OSystem::instance()), _premixChannel(0), _outputRate(0), _paused(false), _handleSeed(0), _ready(false) {
	for (int i = 0; i < kNumSoundTypes; ++i)
		_volumeForSoundType[i] = kMaxMixerVolume;
	for (int i = 0; i < kNumChannels; ++i)
		_channels[i] = 0;

	// The volumes and slots are set before this, since the callback may start as soon as it is
	// registered and reads both.
	_ready = _syst->setSoundCallback(mixCallback, this);
	_outputRate = (uint)_syst->getOutputSampleRate();
	if (_outputRate == 0)
		error("OSystem returned invalid sample rate");
	debug(1, "Output sample rate: %d Hz", _outputRate);
}

Mixer::~Mixer() {
	// The callback goes first because it works on the channels deleted next.
	_syst->clearSoundCallback();
	stopAll(true);

	Common::StackLock lock(_mutex);
	delete _premixChannel;
	_premixChannel = 0;
}

void Mixer::setPremixStream(AudioStream *stream, SoundType type) {
	Common::StackLock lock(_mutex);

	// The old channel goes even if the new stream is then refused, so a bad rate leaves no premix
	// at all. Deleting it leaves its stream alone, as it was built without autofree.
	delete _premixChannel;
	_premixChannel = 0;
	if (!stream)
		return;
	if (!isPlayableRate(stream->getRate())) {
		warning("Mixer: unsupported sample rate %d", stream->getRate());
		return;
	}
	_premixChannel = new Channel(this, type, stream, false, false, -1, false);
}

// Takes over chan and puts it in the lowest free slot; with all 16 in use it deletes chan, and
// with it an autofree stream. Call under the lock.
void Mixer::insertChannel(SoundHandle *handle, Channel *chan) {
	int index = -1;
	for (int i = 0; i < kNumChannels; ++i) {
		if (!_channels[i]) {
			index = i;
			break;
		}
	}
	if (index == -1) {
		warning("Mixer::out of mixer slots");
		delete chan;
		// The old value may name a sound that still plays; it must not be taken for this one.
		if (handle)
			*handle = -1;
		return;
	}

	_channels[index] = chan;
	// Slot 3 with seed 2 gives 3 + 16 * 2 = 35, and 35 % 16 leads findHandle back to slot 3. The
	// seed rises with each insertion, so a reused slot gets a new handle.
	chan->setHandle(index + kNumChannels * _handleSeed);
	_handleSeed++;
	if (handle)
		*handle = chan->getHandle();
}

// The checks only set refused, so that the buffer and the handle are dealt with in one place
// whatever the reason.
void Mixer::playRaw(SoundHandle *handle, void *sound, uint32 size, uint rate, byte flags, int id, byte volume, int8 balance, uint32 loopStart, uint32 loopEnd, SoundType type) {
	Common::StackLock lock(_mutex);

	bool refused = false;
	// A finished channel still blocks its id until mix removes it.
	if (id != -1) {
		for (int i = 0; i < kNumChannels; ++i) {
			if (_channels[i] && _channels[i]->getId() == id) {
				refused = true;
				break;
			}
		}
	}
	if (!refused && !isPlayableRate((int)rate)) {
		warning("Mixer: unsupported sample rate %d", (int)rate);
		refused = true;
	}
	if (!refused && (flags & kRawLoop) && loopEnd != 0 && !(loopStart < loopEnd && loopEnd <= size)) {
		warning("Mixer: bad loop points %u..%u in a sound of %u bytes", loopStart, loopEnd, size);
		refused = true;
	}
	if (refused) {
		if (flags & kRawAutoFree)
			free(sound);
		if (handle)
			*handle = -1;
		return;
	}

	// A length of 0 marks a sound that does not loop. Loop points 1000 and 5000 give offset 1000
	// and length 4000.
	uint32 loopOffset = 0, loopLen = 0;
	if (flags & kRawLoop) {
		if (loopEnd == 0) {
			loopLen = size;
		} else {
			loopOffset = loopStart;
			loopLen = loopEnd - loopStart;
		}
	}

	AudioStream *input = makeRawMemoryStream((int)rate, flags, (const byte *)sound, size, loopOffset, loopLen);
	// The channel owns the stream made above in every case; kRawAutoFree concerns only the buffer
	// and was passed to the stream.
	Channel *chan = new Channel(this, type, input, true, (flags & kRawReverseStereo) != 0, id, false);
	chan->setVolume(volume);
	chan->setBalance(balance);
	insertChannel(handle, chan);
}

void Mixer::playInputStream(SoundType type, SoundHandle *handle, AudioStream *input, int id, byte volume, int8 balance, bool autofreeStream, bool permanent) {
	Common::StackLock lock(_mutex);

	if (!input) {
		warning("input stream is 0");
		if (handle)
			*handle = -1;
		return;
	}

	bool refused = false;
	if (id != -1) {
		for (int i = 0; i < kNumChannels; ++i) {
			if (_channels[i] && _channels[i]->getId() == id) {
				refused = true;
				break;
			}
		}
	}
	if (!refused && !isPlayableRate(input->getRate())) {
		warning("Mixer: unsupported sample rate %d", input->getRate());
		refused = true;
	}
	// No Channel has taken the stream yet, so an autofree one must be deleted here.
	if (refused) {
		if (autofreeStream)
			delete input;
		if (handle)
			*handle = -1;
		return;
	}

	Channel *chan = new Channel(this, type, input, autofreeStream, false, id, permanent);
	chan->setVolume(volume);
	chan->setBalance(balance);
	insertChannel(handle, chan);
}

void Mixer::mix(int16 *buffer, uint frames) {
	Common::StackLock lock(_mutex);

	const uint values = frames * 2;
	// Returning here also leaves finished channels in their slots until the pause ends.
	if (_paused) {
		memset(buffer, 0, values * sizeof(int16));
		return;
	}

	// The sources are summed at full width and the sum is limited once: saturating after
	// each one would make a loud moment depend on the order of the channels (music at
	// +30000 and speech at -30000 must give 0, not -30000 after a clipped +32767) and clip
	// more often than the sum itself does. Each converter adds straight into the sum.
	if (_sum.size() < values)
		_sum.resize(values);
	// Fetched after the resize, which may move the storage.
	int32 *sum = _sum.data();
	memset(sum, 0, values * sizeof(int32));

	if (_premixChannel)
		_premixChannel->mix(sum, frames);
	for (int i = 0; i < kNumChannels; ++i) {
		if (!_channels[i])
			continue;
		// Tested before the pause flag, so a paused channel is removed too once its stream has
		// finished. A stream that ends during this call is removed by a later one.
		if (_channels[i]->isFinished()) {
			delete _channels[i];
			_channels[i] = 0;
		} else if (!_channels[i]->isPaused()) {
			_channels[i]->mix(sum, frames);
		}
	}
	uint i = 0;
#ifdef __SSE2__
	// packssdw limits each value to -32768..32767, as the plain loop does.
	const uint whole = values & ~7u;
	// Takes eight values at a time: of 1030 values, 1024 are done here and the plain loop
	// continues from i with the last 6.
	for (; i < whole; i += 8) {
		const __m128i lo = _mm_loadu_si128((const __m128i *)(sum + i));
		const __m128i hi = _mm_loadu_si128((const __m128i *)(sum + i + 4));
		_mm_storeu_si128((__m128i *)(buffer + i), _mm_packs_epi32(lo, hi));
	}
#endif
	for (; i < values; ++i)
		buffer[i] = (int16)std::min(std::max(sum[i], (int32)-32768), (int32)32767);
}

void Mixer::mixCallback(void *s, byte *samples, int len) {
	Mixer *mixer = (Mixer *)s;
	// Must precede the cast below, which would turn a negative length into a huge frame count.
	if (len <= 0)
		return;
	// A frame is two 16-bit values, 4 bytes, so 4096 bytes make 1024 frames.
	mixer->mix((int16 *)samples, (uint)len / 4);
}

// The remainder picks the slot and the full comparison rejects old handles: 35 looks in slot 3 but
// fails once that slot holds 51. Negative handles go first, as -1 % 16 is -1 and no valid index.
int Mixer::findHandle(SoundHandle handle) const {
	if (handle < 0)
		return -1;
	const int index = handle % kNumChannels;
	if (_channels[index] && _channels[index]->getHandle() == handle)
		return index;
	return -1;
}

void Mixer::stopAll(bool force) {
	Common::StackLock lock(_mutex);
	for (int i = 0; i < kNumChannels; ++i) {
		if (_channels[i] && (force || !_channels[i]->isPermanent())) {
			delete _channels[i];
			_channels[i] = 0;
		}
	}
}

// Stops each channel with this id, permanent ones included; -1 therefore stops all the sounds
// started without an id.
void Mixer::stopID(int id) {
	Common::StackLock lock(_mutex);
	for (int i = 0; i < kNumChannels; ++i) {
		if (_channels[i] && _channels[i]->getId() == id) {
			delete _channels[i];
			_channels[i] = 0;
		}
	}
}

void Mixer::stopHandle(SoundHandle handle) {
	Common::StackLock lock(_mutex);
	const int index = findHandle(handle);
	if (index >= 0) {
		delete _channels[index];
		_channels[index] = 0;
	}
}

void Mixer::setChannelVolume(SoundHandle handle, byte volume) {
	Common::StackLock lock(_mutex);
	const int index = findHandle(handle);
	if (index >= 0)
		_channels[index]->setVolume(volume);
}

void Mixer::setChannelBalance(SoundHandle handle, int8 balance) {
	Common::StackLock lock(_mutex);
	const int index = findHandle(handle);
	if (index >= 0)
		_channels[index]->setBalance(balance);
}

// Needs no lock because the flag is atomic. A mix already past its test still finishes, and the
// pause flags of single channels are left as they are.
void Mixer::pauseAll(bool paused) {
	_paused = paused;
}

bool Mixer::isPaused() const {
	return _paused;
}

void Mixer::pauseID(int id, bool paused) {
	Common::StackLock lock(_mutex);
	for (int i = 0; i < kNumChannels; ++i) {
		if (_channels[i] && _channels[i]->getId() == id) {
			_channels[i]->pause(paused);
			return;
		}
	}
}

void Mixer::pauseHandle(SoundHandle handle, bool paused) {
	Common::StackLock lock(_mutex);
	const int index = findHandle(handle);
	if (index >= 0)
		_channels[index]->pause(paused);
}

// Paused channels count as active, as do finished ones that mix has not removed yet.
bool Mixer::isSoundIDActive(int id) {
	Common::StackLock lock(_mutex);
	for (int i = 0; i < kNumChannels; ++i) {
		if (_channels[i] && _channels[i]->getId() == id)
			return true;
	}
	return false;
}

bool Mixer::isSoundHandleActive(SoundHandle handle) {
	Common::StackLock lock(_mutex);
	return findHandle(handle) >= 0;
}

// A sound may itself have id 0, so use isSoundHandleActive to tell that from an unknown handle.
int Mixer::getSoundID(SoundHandle handle) {
	Common::StackLock lock(_mutex);
	const int index = findHandle(handle);
	return index >= 0 ? _channels[index]->getId() : 0;
}

bool Mixer::hasActiveChannelOfType(SoundType type) {
	Common::StackLock lock(_mutex);
	for (int i = 0; i < kNumChannels; ++i) {
		if (_channels[i] && _channels[i]->getType() == type)
			return true;
	}
	return false;
}

uint32 Mixer::getSoundElapsedTime(SoundHandle handle) {
	Common::StackLock lock(_mutex);
	const int index = findHandle(handle);
	return index >= 0 ? _channels[index]->getElapsedTime() : 0;
}

uint32 Mixer::getElapsedTimeOfId(int id) {
	Common::StackLock lock(_mutex);
	for (int i = 0; i < kNumChannels; ++i) {
		if (_channels[i] && _channels[i]->getId() == id)
			return _channels[i]->getElapsedTime();
	}
	return 0;
}

// Stored without the lock; Channel::mix loads it on each call, so sounds already playing follow
// the change from their next mix.
void Mixer::setVolumeForSoundType(SoundType type, int volume) {
	if ((int)type < 0 || (int)type >= kNumSoundTypes) {
		warning("Mixer::setVolumeForSoundType: bad sound type %d", (int)type);
		return;
	}
	if (volume > kMaxMixerVolume)
		volume = kMaxMixerVolume;
	else if (volume < 0)
		volume = 0;
	_volumeForSoundType[type] = volume;
}

int Mixer::getVolumeForSoundType(SoundType type) const {
	if ((int)type < 0 || (int)type >= kNumSoundTypes)
		return 0;
	return _volumeForSoundType[type];
}

// Needs a stream whose rate passed isPlayableRate, since the converter is built from it here.
// Volume starts at full and balance at the centre until the setters are called.
Channel::Channel(Mixer *mixer, Mixer::SoundType type, AudioStream *input, bool autofreeStream, bool reverseStereo, int id, bool permanent)
	: _type(type), _handle(-1), _mixer(mixer), _autoFree(autofreeStream), _permanent(permanent), _volume(Mixer::kMaxChannelVolume),
	  _balance(0), _paused(false), _id(id), _framesConsumed(0), _framesMixed(0), _mixStartMillis(0), _converter(0), _input(input) {
	assert(mixer);
	assert(input);
	_converter = makeRateConverter((uint)_input->getRate(), mixer->getOutputRate(), _input->isStereo(), reverseStereo);
}

Channel::~Channel() {
	delete _converter;
	if (_autoFree)
		delete _input;
}

void Channel::mix(int32 *sum, uint frames) {
	// A drained stream that is not finished keeps its channel but adds nothing, and its time
	// counters stand still.
	if (_input->isDrained())
		return;

	// 0..65280: type volume 0..256 times channel volume 0..255.
	const int typeVolume = ((int)_type >= 0 && (int)_type < Mixer::kNumSoundTypes) ? _mixer->_volumeForSoundType[_type].load() : 0;
	const int vol = typeVolume * _volume;
	st_volume_t volLeft, volRight;
	if (_balance == 0) {
		// Full volumes give 256 * 255 / 255 = 256, so the converter gets factors of 0..256.
		volLeft = volRight = (st_volume_t)(vol / Mixer::kMaxChannelVolume);
	} else if (_balance < 0) {
		volLeft = (st_volume_t)(vol / Mixer::kMaxChannelVolume);
		// Only the side away from the balance is reduced. Balance -64 at full volume leaves 256 on
		// the left and 65280 * 63 / 32385 = 126 on the right; -127 silences the right.
		volRight = (st_volume_t)(vol * (127 + _balance) / (127 * Mixer::kMaxChannelVolume));
	} else {
		volLeft = (st_volume_t)(vol * (127 - _balance) / (127 * Mixer::kMaxChannelVolume));
		volRight = (st_volume_t)(vol / Mixer::kMaxChannelVolume);
	}

	// Both values are taken before the new frames are counted, because those frames have yet to be
	// heard; wall time then covers them as they play.
	_framesConsumed = _framesMixed;
	_mixStartMillis = _mixer->_syst->getMillis();
	_converter->flowWide(*_input, sum, frames, volLeft, volRight);
	_framesMixed += frames;
}

uint32 Channel::getElapsedTime() const {
	if (_mixStartMillis == 0)
		return 0;
	const uint32 rate = _mixer->getOutputRate();
	// Whole seconds are split off so that the multiplication by 1000 stays within 32 bits. 100000
	// frames at 44100 Hz are 2 seconds and 11800 frames, so 2000 + 267 ms plus the time since the
	// last mix.
	const uint32 seconds = _framesConsumed / rate;
	const uint32 frames = _framesConsumed % rate;
	return 1000 * seconds + (frames * 1000) / rate + (_mixer->_syst->getMillis() - _mixStartMillis);
}

} // End of namespace Audio
