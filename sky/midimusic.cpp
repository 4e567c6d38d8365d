// What the General MIDI and MT-32 music share: the MIDI driver with its timer, and the
// layout of the MIDI music files.
#include "sky/midimusic.h"

#include "common/debug.h"
#include "sky/gmchannel.h"
#include "sky/sky.h"
#include "sound/mididrv.h"

namespace Sky {

namespace {

const uint16 kMidiFileBase = 60200;
const uint32 kPollMicros = 20000;

} // End of anonymous namespace

// Takes over the driver, which the destructor closes and deletes. The timer callback is installed
// only after the driver has opened.
MidiMusic::MidiMusic(MidiDriver *midiDrv, Disk *disk, const byte *programMap, const byte *velocityMap)
    : MusicBase(disk), _sysExData(0), _midiDrv(midiDrv), _timerTotal(0), _programMap(programMap),
      _velocityMap(velocityMap) {
	_fileBase = kMidiFileBase;
	const int result = _midiDrv->open();
	if (result)
		error("Can't open midi device. Errorcode: %d", result);
	_midiDrv->setTimerCallback(this, passTimerFunc);
}

MidiMusic::~MidiMusic() {
	// The callback has to go first, since it uses both this object and the driver.
	stopTimer();
	_midiDrv->close();
	delete _midiDrv;
}

void MidiMusic::stopTimer() {
	_midiDrv->setTimerCallback(nullptr, nullptr);
}

void MidiMusic::passTimerFunc(void *param) {
	((MidiMusic *)param)->timerCall();
}

void MidiMusic::timerCall() {
	_timerTotal += _midiDrv->getBaseTempo();
	// Driver time is gathered until it passes 20000 microseconds. At 15000 a call, the second call
	// reaches 30000, ticks and carries 10000 over, so no time is lost.
	if (_timerTotal > kPollMicros) {
		_timerTotal -= kPollMicros;
		musicTick();
	}
}

void MidiMusic::locateMusicData() {
	const MusicData data = musicData();
	if (SkyEngine::_systemVars.gameVersion == 109) {
		_tableOffset = data.u16le(1947);
		_sysExData = 7922;
	} else {
		_tableOffset = data.u16le(2012);
		_sysExData = data.u16le(2016);
	}
}

// Needs the _tableOffset that locateMusicData sets. A count byte is followed by 16-bit channel
// starts relative to that offset, so channel 2's entry is at listPos + 5.
void MidiMusic::createChannels(uint32 listPos) {
	const MusicData data = musicData();
	const uint8 count = data.u8(listPos);
	for (uint32 i = 0; i < count; i++) {
		const uint16 start = (uint16)(data.u16le(listPos + 1 + 2 * i) + _tableOffset);
		addChannel(new GmChannel(data, start, _midiDrv, _programMap, _velocityMap));
	}
}

} // End of namespace Sky
