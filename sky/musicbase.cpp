// The music sequencer: a section's music file, the piece the game asks for, the tempo clock
// and the channels, driven 50 times a second by the output device.
#include "sky/musicbase.h"

#include "common/debug.h"
#include "sky/disk.h"

#include <cstdlib>

namespace Sky {

namespace {

// Tempo steps are 16.16 fixed point: this is one tick and 1/65536 per poll.
const uint32 kInitialTempoStep = 0x10001;

} // End of anonymous namespace

MusicBase::MusicBase(Disk *disk)
    : _skyDisk(disk), _musicData(nullptr), _musicSize(0), _tableOffset(0), _fileBase(0), _volume(127),
      _channelCount(0), _playing(0), _section(0), _tempoA(120), _tempoB(192), _tempoStep(kInitialTempoStep),
      _tickClock(kInitialTempoStep), _requestedMusic(0) {
	for (ChannelBase *&c : _channels)
		c = nullptr;
}

// Takes no lock, so the device must have stopped calling musicTick by now.
MusicBase::~MusicBase() {
	for (uint32 i = 0; i < _channelCount; i++)
		delete _channels[i];
	_channelCount = 0;
	free(_musicData);
}

// Divides the product by 2999 in two steps to stay within 32 bits. For 120 and 192, 23040 gives 7
// whole ticks and 2047 over, which become 0x7AEBC, about 7.68 ticks per poll.
uint32 MusicBase::computeTempoStep(uint8 tempoA, uint8 tempoB) {
	const uint32 product = (uint32)tempoA * tempoB;
	const uint32 whole = product / 2999;
	const uint32 rest = product % 2999;
	return (whole << 16) | ((((rest << 16) | whole) / 2999) & 0xFFFF);
}

void MusicBase::loadMusicSection(uint8 section) {
	// The file is read before taking the lock, so the player thread is not held up by it.
	const uint16 fileNr = (uint16)(_fileBase + 4 * section);
	byte *data = _skyDisk->loadFile(fileNr);
	const uint32 size = data ? _skyDisk->lastLoadSize() : 0;

	Common::StackLock lock(_mutex);
	// The old channels go before the file they may still read is freed.
	if (_playing || _channelCount)
		dropChannelsLocked();
	free(_musicData);
	_musicData = data;
	_musicSize = size;
	_section = section;
	_tempoA = 120;
	_tempoB = 192;
	// A piece asked for in the old section must not start in the new one.
	_requestedMusic = 0;
	_tempoStep = _tickClock = kInitialTempoStep;
	_playing = 0;
	_channelCount = 0;
	_tableOffset = 0;
	if (!_musicData) {
		warning("MusicBase::loadMusicSection: music file %d is missing", fileNr);
		return;
	}
	// Finds the offsets that initDevice then reads from. The lock is still held, so polls wait
	// until the device is set up.
	locateMusicData();
	initDevice();
}

void MusicBase::setMusicVolume(uint16 volume) {
	Common::StackLock lock(_mutex);
	// Kept for channels made later, which get it in addChannel.
	_volume = volume;
	for (uint32 i = 0; i < _channelCount; i++)
		_channels[i]->applyVolume(volume);
}

// The lock keeps the player thread from deleting the channels while they are asked.
bool MusicBase::isMusicPlaying() {
	Common::StackLock lock(_mutex);
	for (uint32 i = 0; i < _channelCount; i++)
		if (_channels[i]->isRunning())
			return true;
	return false;
}

void MusicBase::dropChannels() {
	Common::StackLock lock(_mutex);
	dropChannelsLocked();
}

// The caller holds _mutex. Each channel ends its note before it is deleted, so that none is left
// sounding.
void MusicBase::dropChannelsLocked() {
	for (uint32 i = 0; i < _channelCount; i++) {
		_channels[i]->noteOff();
		delete _channels[i];
		_channels[i] = nullptr;
	}
	_channelCount = 0;
}

// Takes ownership of the channel, also when there is no slot for it.
void MusicBase::addChannel(ChannelBase *channel) {
	if (_channelCount >= kMaxChannels) {
		warning("MusicBase: piece %d has more than %d channels", _playing, (int)kMaxChannels);
		delete channel;
		return;
	}
	channel->applyVolume(_volume);
	_channels[_channelCount++] = channel;
}

void MusicBase::musicTick() {
	Common::StackLock lock(_mutex);
	if (_musicData)
		pollMusic();
}

void MusicBase::pollMusic() {
	if (_requestedMusic != _playing)
		beginRequestedMusic();
	// The whole part is this poll's ticks and the fraction carries over: 0x8000 left plus 0x7AEBC
	// makes 0x82EBC, so 8 ticks now and 0x2EBC kept.
	_tickClock += _tempoStep;
	const uint16 ticks = (uint16)(_tickClock >> 16);
	for (uint32 i = 0; i < _channelCount; i++) {
		const uint8 tempo = _channels[i]->advance(ticks);
		if (tempo) {
			// A channel returns a new second tempo factor, or 0 for no change. It counts from the
			// next poll, as this poll's ticks are already fixed.
			_tempoB = tempo;
			updateTempo();
		}
	}
	_tickClock &= 0xFFFF;
}

void MusicBase::beginRequestedMusic() {
	const MusicData data = musicData();
	// Read once, because the main thread may change it during this call.
	const uint8 request = _requestedMusic;
	const uint8 pieces = data.u8(_tableOffset);
	if (request > pieces)
		error("Music %d requested but doesn't exist in file.", request);
	if (_playing || _channelCount)
		dropChannelsLocked();
	_playing = request;
	// Request 0 just silences the old piece.
	if (!_playing)
		return;

	// Offsets count from the table. With the table at 100 and a list offset of 50, piece 3 has its
	// entry at 154; an entry of 80 puts the piece at 180.
	const uint32 pieceList = (uint32)_tableOffset + data.u16le((uint32)_tableOffset + 1);
	const uint32 piece = (uint32)_tableOffset + data.u16le(pieceList + 2 * (_playing - 1));
	if (!data.holds(pieceList + 2 * (_playing - 1), 2) || !data.holds(piece, 3)) {
		warning("MusicBase: piece %d lies outside its music file", _playing);
		// _playing keeps the number, so the next poll does not try again and repeat the warning.
		return;
	}
	// A piece starts with its two tempo factors, followed by the channel list.
	_tempoA = data.u8(piece);
	_tempoB = data.u8(piece + 1);
	createChannels(piece + 2);
	updateTempo();
}

} // End of namespace Sky
