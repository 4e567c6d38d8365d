// MPU-401 style driver base: channel messages, allocation, the 10 ms timer and closing.
#include "sound/mpu401.h"

#include "common/timer.h"

// Stores the owner without taking ownership, and leaves the channel free for allocate().
void MidiChannel_MPU401::init(MidiDriver *owner, byte channel) {
	_owner = owner;
	_channel = channel;
	_allocated = false;
}

bool MidiChannel_MPU401::allocate() {
	if (_allocated)
		return false;
	_allocated = true;
	return true;
}

// The low nibble of the status byte is replaced by this channel's number: on channel 5, 0x7BB3
// goes out as 0x7BB5.
void MidiChannel_MPU401::send(uint32 b) {
	_owner->send((b & 0xFFFFFFF0) | (_channel & 0x0F));
}

void MidiChannel_MPU401::noteOff(byte note) {
	_owner->send(0x80 | _channel | ((uint32)note << 8));
}

void MidiChannel_MPU401::noteOn(byte note, byte velocity) {
	_owner->send(0x90 | _channel | ((uint32)note << 8) | ((uint32)velocity << 16));
}

void MidiChannel_MPU401::programChange(byte program) {
	_owner->send(0xC0 | _channel | ((uint32)program << 8));
}

void MidiChannel_MPU401::pitchBend(int16 bend) {
	// Shifts -8192..8191 to 0..16383, sent as two 7-bit halves, low one first; a bend of 0 becomes
	// 8192, giving data bytes 0x00 and 0x40.
	uint32 v = (uint32)(bend + 8192);
	_owner->send(0xE0 | _channel | ((v & 0x7F) << 8) | (((v >> 7) & 0x7F) << 16));
}

void MidiChannel_MPU401::controlChange(byte control, byte value) {
	_owner->send(0xB0 | _channel | ((uint32)control << 8) | ((uint32)value << 16));
}

void MidiChannel_MPU401::pitchBendFactor(byte value) {
	_owner->setPitchBendRange(_channel, value);
}

void MidiChannel_MPU401::sendCustomInstrument(uint32 type, const byte *instr) {
	_owner->sendCustomInstrument(_channel, type, instr);
}

MidiDriver_MPU401::MidiDriver_MPU401() : _timerProc(nullptr), _channelMask(0xFFFF) {
	for (int i = 0; i < 16; i++)
		_midiChannels[i].init(this, (byte)i);
}

void MidiDriver_MPU401::close() {
	if (_timerProc && g_timer)
		g_timer->removeTimerProc(_timerProc);
	_timerProc = nullptr;
	// Controller 123 with value 0 on each channel; this goes through send(), so the output must
	// still accept messages here.
	for (int i = 0; i < 16; i++)
		send(0x7BB0 | i);
}

uint32 MidiDriver_MPU401::property(int prop, uint32 param) {
	if (prop == kPropChannelMask) {
		// Affects later allocations only; channels already handed out stay allocated.
		_channelMask = (uint16)param;
		return 1;
	}
	return 0;
}

MidiChannel *MidiDriver_MPU401::allocateChannel() {
	for (int i = 0; i < 16; i++) {
		// A mask of 0x0203 therefore offers just channels 0 and 1, since 9 is skipped even with
		// its bit set.
		if (i == 9 || !(_channelMask & (1 << i)))
			continue;
		if (_midiChannels[i].allocate())
			return &_midiChannels[i];
	}
	return nullptr;
}

void MidiDriver_MPU401::setTimerCallback(void *timerParam, void (*timerProc)(void *)) {
	if (timerProc && _timerProc)
		return;
	if (_timerProc && g_timer)
		g_timer->removeTimerProc(_timerProc);
	// Recorded even without g_timer, so a later non-null procedure is still ignored until null
	// clears this one.
	_timerProc = timerProc;
	if (timerProc && g_timer)
		g_timer->installTimerProc(timerProc, 10000, timerParam);
}
