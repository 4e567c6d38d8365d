// The SMUSH video's channel mixer.
#include "scumm/smush/smush_mixer.h"

#include "common/debug.h"
#include "scumm/debugger.h"
#include "scumm/music_stream.h"
#include "scumm/smush/channel.h"
#include "sound/audiostream.h"

#include <cstdlib>

namespace Scumm {

namespace {

// The mixer's raw-sound flags.
const byte kStreamUnsigned = kRawUnsigned, kStream16Bits = kRaw16Bits, kStreamStereo = kRawStereo;

} // End of anonymous namespace

// Each slot starts free: no channel, track -1 and a handle of -1 with no sound behind it. That is
// the state addChannel looks for.
SmushMixer::SmushMixer(Audio::Mixer *mixer) : _mixer(mixer) {
	for (int i = 0; i < kNumChannels; i++) {
		_channels[i].id = -1;
		_channels[i].chan = nullptr;
		_channels[i].handle = -1;
		_channels[i].stream = nullptr;
		_channels[i].finished = false;
	}
}

SmushMixer::~SmushMixer() {
	Common::StackLock lock(_mutex);
	for (int i = 0; i < kNumChannels; i++) {
		Slot &s = _channels[i];
		// The handle is stopped before the stream is deleted, because the system mixer reads from
		// that stream while it plays.
		_mixer->stopHandle(s.handle);
		delete s.stream;
		s.stream = nullptr;
		delete s.chan;
		s.chan = nullptr;
	}
}

SmushChannel *SmushMixer::findChannel(int32 track) {
	Common::StackLock lock(_mutex);
	debugChannel(DEBUG_SMUSH, "SmushMixer::findChannel(%d)", (int)track);
	for (int i = 0; i < kNumChannels; i++)
		if (_channels[i].id == track && _channels[i].chan)
			return _channels[i].chan;
	return nullptr;
}

// Called with the mutex held. The stream is freed only once the system mixer no longer plays it,
// and clearing finished lets the slot's next stream take samples.
void SmushMixer::releaseDrained(Slot &s) {
	if (s.stream && !_mixer->isSoundHandleActive(s.handle)) {
		_mixer->stopHandle(s.handle);
		delete s.stream;
		s.stream = nullptr;
		s.finished = false;
	}
}

// A second channel for the same track is only logged. It still gets a slot of its own, and
// findChannel then answers with the lower slot.
void SmushMixer::addChannel(SmushChannel *c) {
	Common::StackLock lock(_mutex);
	const int32 track = c->trackId();
	debugChannel(DEBUG_SMUSH, "SmushMixer::addChannel(%d)", (int)track);
	for (int i = 0; i < kNumChannels; i++)
		if (_channels[i].id == track && _channels[i].chan)
			debugChannel(DEBUG_SMUSH, "SmushMixer::addChannel(%d): channel already exists", (int)track);
	for (int i = 0; i < kNumChannels; i++) {
		Slot &s = _channels[i];
		// An empty slot whose old stream is still playing is passed over, so the tail of a retired
		// channel is not cut off.
		if ((s.chan == nullptr || s.id == -1) && !_mixer->isSoundHandleActive(s.handle)) {
			releaseDrained(s);
			delete s.chan;
			s.chan = c;
			s.id = track;
			s.handle = -1;
			return;
		}
	}
	for (int i = 0; i < kNumChannels; i++) {
		const Slot &s = _channels[i];
		debug(1, "channel %d : %p(%d, %d)", i, (void *)s.chan, s.chan ? (int)s.chan->trackId() : -1,
		      s.chan ? (int)s.chan->hasEnded() : 1);
	}
	delete c;
	error("SmushMixer::addChannel(%d): no channel available", (int)track);
}

bool SmushMixer::handleFrame() {
	Common::StackLock lock(_mutex);
	debugChannel(DEBUG_SMUSH, "SmushMixer::handleFrame()");
	for (int i = 0; i < kNumChannels; i++) {
		Slot &s = _channels[i];
		if (!s.chan) {
			releaseDrained(s);
			continue;
		}
		// The channel goes at once, but its stream is only told that no more data comes. Later
		// frames free it through the branch above once it is silent.
		if (s.chan->hasEnded()) {
			delete s.chan;
			s.chan = nullptr;
			s.id = -1;
			if (s.stream && !s.finished) {
				s.stream->finish();
				s.finished = true;
			}
			releaseDrained(s);
			continue;
		}
		int32 rate, vol, pan;
		bool stereo, is16bit;
		s.chan->getOutputFormat(rate, stereo, is16bit, vol, pan);
		const int32 n = s.chan->pendingSampleCount();
		if (n <= 0)
			continue;
		byte *data;
		uint32 size;
		byte flags = stereo ? kStreamStereo : 0;
		if (is16bit) {
			// A stereo pair counts as one in n: 100 take 400 bytes in 16-bit stereo and 100 bytes
			// in 8-bit mono.
			size = (uint32)n * (stereo ? 4 : 2);
			data = (byte *)malloc(size);
			s.chan->getSoundData((int16 *)data, n);
			flags |= kStream16Bits;
		} else {
			size = (uint32)n * (stereo ? 2 : 1);
			data = (byte *)malloc(size);
			s.chan->getSoundData((int8 *)data, n);
			flags |= kStreamUnsigned;
		}
		if (_mixer->isReady() && Audio::Mixer::isPlayableRate(rate)) {
			// The stream is made with the first samples and keeps their rate and format. Later
			// frames change only volume and balance.
			if (!s.stream) {
				s.stream = makeAppendableAudioStream(rate, flags, kStreamBufferSize);
				s.finished = false;
				_mixer->playInputStream(Audio::Mixer::kSoundTypeEffects, &s.handle, s.stream, -1, 255, 0, false,
				                        false);
			}
			_mixer->setChannelVolume(s.handle, (byte)(vol < 0 ? 0 : vol > 255 ? 255 : vol));
			_mixer->setChannelBalance(s.handle, (int8)(pan < -128 ? -128 : pan > 127 ? 127 : pan));
			if (!s.finished)
				s.stream->append(data, size);
		}
		free(data);
	}
	return true;
}

// The streams stay in their slots for handleFrame or the destructor to free. The finished flag
// keeps finish() from being called twice on one stream.
bool SmushMixer::stop() {
	Common::StackLock lock(_mutex);
	debugChannel(DEBUG_SMUSH, "SmushMixer::stop()");
	for (int i = 0; i < kNumChannels; i++) {
		Slot &s = _channels[i];
		if (s.chan) {
			delete s.chan;
			s.chan = nullptr;
			s.id = -1;
			if (s.stream && !s.finished) {
				s.stream->finish();
				s.finished = true;
			}
		}
	}
	return true;
}

} // End of namespace Scumm
