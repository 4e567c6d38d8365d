// Music on the emulated OPL2 chip: the mixer's premix stream, which runs the sequencer from
// the audio thread every fiftieth of a second of rendered samples.
#include "sky/adlibmusic.h"

#include "common/debug.h"
#include "sky/adlibchannel.h"
#include "sky/sky.h"
#include "sound/fmopl.h"
#include "sound/mixer.h"

#include <cstring>

namespace Sky {

namespace {

const uint16 kAdlibFileBase = 60202;

} // End of anonymous namespace

AdlibMusic::AdlibMusic(Audio::Mixer *mixer, Disk *disk)
    : MusicBase(disk), _opl(nullptr), _mixer(mixer), _oplInitData(0), _sampleRate(mixer->getOutputRate()),
      _samplesToPoll(0) {
	_fileBase = kAdlibFileBase;
	_opl = createFmOplChip((int)_sampleRate);
	if (!_opl)
		error("AdlibMusic: can't create the OPL chip");
	_mixer->setPremixStream(this, Audio::Mixer::kSoundTypePlain);
}

AdlibMusic::~AdlibMusic() {
	_mixer->setPremixStream(nullptr);
	oplDestroy(_opl);
}

void AdlibMusic::locateMusicData() {
	const MusicData data = musicData();
	switch (SkyEngine::_systemVars.gameVersion) {
	case 109:
		_tableOffset = data.u16le(4608);
		_oplInitData = 3835;
		break;
	case 267:
		_tableOffset = data.u16le(4599);
		_oplInitData = 3719;
		break;
	default:
		_tableOffset = data.u16le(4609);
		_oplInitData = 3729;
		break;
	}
	_samplesToPoll = 0;
}

void AdlibMusic::createChannels(uint32 listPos) {
	const MusicData data = musicData();
	const uint8 count = data.u8(listPos);
	for (uint32 i = 0; i < count; i++) {
		const uint16 start = (uint16)(data.u16le(listPos + 1 + 2 * i) + _tableOffset);
		addChannel(new AdlibChannel(_opl, data, start));
	}
}

void AdlibMusic::initDevice() {
	const MusicData data = musicData();
	for (uint32 pos = _oplInitData; data.holds(pos, 2); pos += 2) {
		const byte reg = data.u8(pos), value = data.u8(pos + 1);
		if (!reg && !value)
			return;
		oplWriteRegister(_opl, reg, value);
	}
	warning("AdlibMusic: the OPL register list runs to the end of its file");
}

int AdlibMusic::readBuffer(int16 *buffer, int numSamples) {
	if (numSamples <= 0)
		return 0;
	Common::StackLock lock(_mutex);
	const uint32 frames = (uint32)numSamples / 2;
	if (!_musicData) {
		memset(buffer, 0, (size_t)numSamples * sizeof(int16));
		return numSamples;
	}
	if (!_playing || !_channelCount) {
		memset(buffer, 0, (size_t)numSamples * sizeof(int16));
		pollMusic();
		_samplesToPoll = samplesPerPoll();
		return numSamples;
	}

	uint32 done = 0;
	while (done < frames) {
		if (!_samplesToPoll) {
			pollMusic();
			_samplesToPoll = samplesPerPoll();
		}
		const uint32 n = frames - done < _samplesToPoll ? frames - done : _samplesToPoll;
		oplGenerateSamples(_opl, buffer + done, (int)n);
		done += n;
		_samplesToPoll -= n;
		if (!_samplesToPoll) {
			pollMusic();
			_samplesToPoll = samplesPerPoll();
		}
	}
	// Mono to both sides, from the end so that nothing is overwritten before it is read.
	for (uint32 i = frames; i-- > 0;)
		buffer[2 * i] = buffer[2 * i + 1] = buffer[i];
	if (numSamples & 1)
		buffer[numSamples - 1] = 0;
	return numSamples;
}

} // End of namespace Sky
