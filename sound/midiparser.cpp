// The MIDI parser base: song clock, note tracking, hanging notes, looping, tracks and jumps.
#include "sound/midiparser.h"

#include "common/debug.h"
#include "sound/mididrv.h"

#include <cstring>

namespace {

// The payload of a made-up end-of-track event.
byte g_noData[1] = { 0 };

// a x b microseconds, saturated to 32 bits.
inline uint32 usecFor(uint32 ticks, uint32 usecPerTick) {
	// The product needs 64 bits: 1,000,000 ticks of 5208 microseconds exceed 32 bits and would
	// wrap round to a much shorter time.
	uint64 t = (uint64)ticks * usecPerTick;
	return t > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32)t;
}

} // End of anonymous namespace

// _usecPerTick starts at what setTempo would give for the same _tempo and _ppqn: (500000 + 24) /
// 96 = 5208.
MidiParser::MidiParser()
	: _hangingNoteCount(0), _driver(nullptr), _timerRate(0x4A0000), _ppqn(96), _tempo(500000),
	  _usecPerTick(5208), _autoLoop(false), _smartJump(false), _centerPitchWheelOnUnload(false),
	  _numTracks(0), _activeTrack(255), _abortParse(false) {
	memset(_activeNotes, 0, sizeof(_activeNotes));
	memset(_hangingNotes, 0, sizeof(_hangingNotes));
	memset(_tracks, 0, sizeof(_tracks));
	memset(_trackEnds, 0, sizeof(_trackEnds));
	memset(&_nextEvent, 0, sizeof(_nextEvent));
	_position.clear();
}

MidiParser::~MidiParser() {
	// The driver must still exist here unless setMidiDriver(nullptr) came first. Inside a
	// destructor this runs the base version, not an override.
	allNotesOff();
}

void MidiParser::resetTracking() {
	_position.clear();
}

void MidiParser::property(int prop, int value) {
	switch (prop) {
	case kPropAutoLoop:
		_autoLoop = (value != 0);
		break;
	case kPropSmartJump:
		_smartJump = (value != 0);
		break;
	case kPropCenterPitchWheelOnUnload:
		_centerPitchWheelOnUnload = (value != 0);
		break;
	default:
		break;
	}
}

// _ppqn has to be in place first: with 192 ticks per quarter note, 500000 gives (500000 + 48) /
// 192 = 2604. With _ppqn 0 the previous tick length stays.
void MidiParser::setTempo(uint32 tempo) {
	_tempo = tempo;
	if (_ppqn)
		_usecPerTick = (tempo + _ppqn / 4) / _ppqn;
}

// Each byte adds seven bits and a clear top bit ends the number: 0x81 0x48 gives (1 << 7) + 72 =
// 200.
uint32 MidiParser::readVLQ(byte *&data) {
	uint32 value = 0;
	for (int i = 0; i < 4; i++) {
		byte b = *data++;
		value = (value << 7) | (b & 0x7F);
		if (!(b & 0x80))
			break;
	}
	return value;
}

// On failure data has already moved and value is partial, so neither can be used. A null end turns
// the check off.
bool MidiParser::readVLQ(byte *&data, const byte *end, uint32 &value) {
	value = 0;
	for (int i = 0; i < 4; i++) {
		if (end && data >= end)
			return false;
		byte b = *data++;
		value = (value << 7) | (b & 0x7F);
		if (!(b & 0x80))
			break;
	}
	return true;
}

// The caller sets info.event and clears the other fields first: whatever an event does not carry
// is left as it was.
bool MidiParser::readEventData(EventInfo &info, byte *&pos, const byte *end) {
	// Data bytes are taken as 7 bits: a damaged file's top bits never reach a driver's
	// note and velocity tables.
	switch (info.event >> 4) {
	case 0x8:
	case 0x9:
	case 0xA:
	case 0xB:
	case 0xE:
		if (end - pos < 2)
			return false;
		info.param1 = *pos++ & 0x7F;
		info.param2 = *pos++ & 0x7F;
		return true;
	case 0xC:
	case 0xD:
		if (end - pos < 1)
			return false;
		info.param1 = *pos++ & 0x7F;
		return true;
	default:
		break;
	}
	switch (info.event) {
	case 0xF0:
		if (!readVLQ(pos, end, info.length) || info.length > (uint32)(end - pos))
			return false;
		info.data = pos;
		pos += info.length;
		return true;
	case 0xF2:
		if (end - pos < 2)
			return false;
		info.param1 = *pos++ & 0x7F;
		info.param2 = *pos++ & 0x7F;
		return true;
	case 0xF3:
		if (end - pos < 1)
			return false;
		info.param1 = *pos++ & 0x7F;
		return true;
	case 0xFF:
		if (end - pos < 1)
			return false;
		info.param1 = *pos++;
		if (!readVLQ(pos, end, info.length) || info.length > (uint32)(end - pos))
			return false;
		info.data = pos;
		pos += info.length;
		return true;
	default:
		// 0xF6, 0xF8, 0xFA-0xFC, 0xFE carry no data, nor do the undefined ones.
		return true;
	}
}

void MidiParser::sendNoteOff(byte channel, byte note) {
	if (_driver)
		_driver->send(0x80 | channel | ((uint32)note << 8));
}

void MidiParser::activeNote(byte channel, byte note, bool active) {
	if (note >= 128 || channel >= 16)
		return;
	if (active)
		_activeNotes[note] |= (1 << channel);
	else
		_activeNotes[note] &= ~(1 << channel);

	// The song itself sounded or ended the note: a pending parser note-off is void.
	for (int i = 0; i < kMaxHangingNotes; i++) {
		HangingNote &h = _hangingNotes[i];
		if (h.channel == channel && h.note == note && h.timeLeft) {
			h.timeLeft = 0;
			_hangingNoteCount--;
			break;
		}
	}
}

// Books a note-off to be sent by onTimer. The scan looks for the same channel and note even after
// it has met a free slot, so that a note does not get two live bookings.
void MidiParser::hangingNote(byte channel, byte note, uint32 timeLeft, bool recycle) {
	if (_hangingNoteCount >= kMaxHangingNotes) {
		warning("MidiParser::hangingNote(): Exceeded polyphony");
		return;
	}

	HangingNote *best = nullptr;
	for (int i = 0; i < kMaxHangingNotes; i++) {
		HangingNote &h = _hangingNotes[i];
		if (h.channel == channel && h.note == note) {
			if (h.timeLeft && h.timeLeft < timeLeft && recycle)
				return;
			best = &h;
			if (h.timeLeft) {
				if (recycle)
					sendNoteOff(channel, note);
				_hangingNoteCount--;
			}
			break;
		} else if (!best && h.timeLeft == 0) {
			best = &h;
		}
	}

	// 0 marks a free slot, so a note due at once gets 1 microsecond and ends on the next timer
	// pass.
	if (timeLeft < 1)
		timeLeft = 1;
	if (best) {
		best->channel = channel;
		best->note = note;
		best->timeLeft = timeLeft;
		_hangingNoteCount++;
	} else {
		warning("MidiParser::hangingNote(): Internal error");
	}
}

// Reads ahead in the old track for the note-off of each sounding note and books it, so the note
// can outlast a jump. The reading moves _position and _nextEvent, so callers must replace both
// afterwards. Notes with no note-off before the end of the track are ended at once.
void MidiParser::hangAllActiveNotes() {
	uint16 tempActive[128];
	memcpy(tempActive, _activeNotes, sizeof(tempActive));

	// The scan starts with the event already decoded and waiting to play: its note-off
	// may be the very one a sounding note is waiting for.
	uint32 advanceTick = _position.prevEventTick;
	bool pending = true;
	while (true) {
		bool anyActive = false;
		for (int i = 0; i < 128; i++) {
			if (tempActive[i]) {
				anyActive = true;
				break;
			}
		}
		if (!anyActive)
			break;

		bool atEnd = !_position.playPos;
		if (!atEnd) {
			if (!pending)
				parseNextEvent(_nextEvent);
			pending = false;
			// Deltas add up from the last event sent: a note-off 96 ticks on, at 5208 microseconds
			// per tick, is booked 499968 microseconds ahead.
			advanceTick += _nextEvent.delta;
			atEnd = (_nextEvent.event == 0xFF && _nextEvent.param1 == 0x2F) || _nextEvent.event < 0x80;
			if (_nextEvent.command() == 0x8) {
				byte note = _nextEvent.param1;
				byte channel = _nextEvent.channel();
				if (note < 128 && (tempActive[note] & (1 << channel))) {
					hangingNote(channel, note, usecFor(advanceTick - _position.prevEventTick, _usecPerTick), false);
					tempActive[note] &= ~(1 << channel);
				}
			}
		}
		if (atEnd) {
			for (int note = 0; note < 128; note++) {
				for (int channel = 0; channel < 16; channel++) {
					if (tempActive[note] & (1 << channel)) {
						activeNote((byte)channel, (byte)note, false);
						sendNoteOff((byte)channel, (byte)note);
					}
				}
			}
			break;
		}
	}
}

// One pass covers song time up to playTime + _timerRate. Hanging notes are counted down before new
// events are sent: a note booked in the event loop has already had its share of this period taken
// off and would otherwise lose time twice.
void MidiParser::onTimer() {
	if (!_position.playPos || !_driver)
		return;
	_abortParse = false;

	const uint64 endTime = (uint64)_position.playTime + _timerRate;

	if (_hangingNoteCount) {
		for (int i = 0; i < kMaxHangingNotes; i++) {
			HangingNote &h = _hangingNotes[i];
			if (!h.timeLeft)
				continue;
			if (h.timeLeft > _timerRate) {
				h.timeLeft -= _timerRate;
			} else {
				sendNoteOff(h.channel, h.note);
				h.timeLeft = 0;
				_hangingNoteCount--;
			}
		}
	}

	while (!_abortParse) {
		EventInfo &info = _nextEvent;

		// In 64 bits a far-off event cannot wrap round to an early time and play at once.
		const uint64 eventTime = (uint64)_position.prevEventTime + (uint64)info.delta * _usecPerTick;
		if (eventTime > endTime)
			break;

		_position.prevEventTick += info.delta;
		if (info.event < 0x80) {
			warning("Bad command or running status %02X", info.event);
			_position.playPos = nullptr;
			return;
		}

		if (info.event == 0xF0) {
			_driver->sendSysEx(info.data, (uint16)(info.length > 0xFFFF ? 0xFFFF : info.length));
		} else if (info.event == 0xFF) {
			uint16 length = (uint16)(info.length > 0xFFFF ? 0xFFFF : info.length);
			if (info.param1 == 0x2F) {
				if (_autoLoop) {
					jumpToTick(0);
					parseNextEvent(_nextEvent);
				} else {
					byte *data = info.data;
					allNotesOff();
					resetTracking();
					// The driver may delete this parser here: nothing touches it afterwards.
					_driver->metaEvent(0x2F, data, length);
				}
				return;
			}
			// Three bytes, highest first: 07 A1 20 is 500000. eventTime was worked out with the
			// old tick length, so the new one counts from the next delta on.
			if (info.param1 == 0x51 && info.length > 2)
				setTempo(((uint32)info.data[0] << 16) | ((uint32)info.data[1] << 8) | info.data[2]);
			_driver->metaEvent(info.param1, info.data, length);
		} else {
			if (info.command() == 0x8) {
				activeNote(info.channel(), info.param1, false);
			} else if (info.command() == 0x9) {
				if (info.length > 0) {
					// A note with its own duration. The part of this period already past
					// counts against it; a note shorter than that ends on the next pass
					// instead of wrapping round to an hour-long note.
					int64 left = (int64)info.length * _usecPerTick - (int64)(endTime - eventTime);
					// Two ticks of 5208 microseconds, begun 4000 before endTime, leave 10416 -
					// 4000 = 6416.
					if (left < 0)
						left = 0;
					else if (left > 0xFFFFFFFFll)
						left = 0xFFFFFFFFll;
					// Booked before the note-on goes out, so that a note-off for the same note
					// still pending reaches the driver first.
					hangingNote(info.channel(), info.param1, (uint32)left);
				} else {
					activeNote(info.channel(), info.param1, true);
				}
			}
			_driver->send(info.event | ((uint32)info.param1 << 8) | ((uint32)info.param2 << 16));
		}

		// jumpToTick and unloadMusic set the flag. If one of them ran inside the driver call,
		// going on would overwrite the position it left.
		if (_abortParse)
			return;
		// The event's own time is kept, not endTime, so that rounding to timer periods does not
		// pile up over the song.
		_position.prevEventTime = (uint32)eventTime;
		parseNextEvent(_nextEvent);
	}

	if (!_abortParse) {
		_position.playTime = (uint32)endTime;
		// 20832 microseconds after an event at tick 96, with 5208 per tick, the song is at tick 96
		// + 4 = 100. A very small tempo can make _usecPerTick 0, hence the test before dividing.
		uint32 sinceEvent = (uint32)(endTime - _position.prevEventTime);
		_position.playTick = (_usecPerTick ? sinceEvent / _usecPerTick : 0) + _position.prevEventTick;
	}
}

void MidiParser::allNotesOff() {
	if (!_driver)
		return;
	for (int note = 0; note < 128; note++) {
		for (int channel = 0; channel < 16; channel++) {
			if (_activeNotes[note] & (1 << channel))
				sendNoteOff((byte)channel, (byte)note);
		}
	}
	for (int i = 0; i < kMaxHangingNotes; i++) {
		if (_hangingNotes[i].timeLeft) {
			sendNoteOff(_hangingNotes[i].channel, _hangingNotes[i].note);
			_hangingNotes[i].timeLeft = 0;
		}
	}
	_hangingNoteCount = 0;
	// This also reaches notes that are in neither table, such as those jumpToTick sends with
	// fireEvents.
	for (int channel = 0; channel < 16; channel++)
		_driver->send(0x7BB0 | channel);
	memset(_activeNotes, 0, sizeof(_activeNotes));
}

// _activeTrack must go back to 255, or setTrack(0) after the next load would take track 0 for the
// active one and return without starting it.
void MidiParser::unloadMusic() {
	resetTracking();
	allNotesOff();
	_numTracks = 0;
	_activeTrack = 255;
	_abortParse = true;
	if (_centerPitchWheelOnUnload && _driver) {
		// Data bytes 0 and 0x40 make 64 * 128 = 8192, the middle of the 14-bit bend range.
		for (int channel = 0; channel < 16; channel++)
			_driver->send(0x4000E0 | channel);
	}
}

// The index is not checked here; callers do that. They also call resetTracking first, since it
// would clear playPos again.
void MidiParser::startTrack(int track) {
	_position.playPos = _tracks[track];
	_position.playEnd = _trackEnds[track];
}

void MidiParser::endOfTrack(EventInfo &info) {
	info.delta = 0;
	info.event = 0xFF;
	info.param1 = 0x2F;
	info.param2 = 0;
	info.data = g_noData;
	info.length = 0;
	if (_position.playEnd)
		_position.playPos = const_cast<byte *>(_position.playEnd);
}

// Choosing the active track again returns true without restarting it. Notes are dealt with before
// resetTracking because hangAllActiveNotes still has to read from the old position.
bool MidiParser::setTrack(int track) {
	if (track < 0 || track >= _numTracks)
		return false;
	if (track == _activeTrack)
		return true;

	if (_smartJump)
		hangAllActiveNotes();
	else
		allNotesOff();

	resetTracking();
	memset(_activeNotes, 0, sizeof(_activeNotes));
	_activeTrack = (byte)track;
	startTrack(track);
	parseNextEvent(_nextEvent);
	return true;
}

bool MidiParser::jumpToTick(uint32 tick, bool fireEvents) {
	if (_activeTrack >= _numTracks)
		return false;

	PlaybackPosition savedPosition = _position;
	EventInfo savedEvent = _nextEvent;

	resetTracking();
	startTrack(_activeTrack);
	parseNextEvent(_nextEvent);

	if (tick > 0) {
		while (true) {
			EventInfo &info = _nextEvent;
			// Stops before the first event at or after tick and leaves it in _nextEvent for
			// onTimer. With the last event at tick 96 and a target of 100, playTime gains 4 * 5208
			// = 20832 while prevEventTick stays 96, so the waiting event's delta still counts from
			// the right place.
			if ((uint64)_position.prevEventTick + info.delta >= tick) {
				_position.playTime += usecFor(tick - _position.prevEventTick, _usecPerTick);
				_position.playTick = tick;
				break;
			}

			_position.prevEventTick += info.delta;
			_position.prevEventTime += usecFor(info.delta, _usecPerTick);
			_position.playTick = _position.prevEventTick;
			_position.playTime = _position.prevEventTime;

			// The end of the track, or data that cannot play: the tick is out of reach.
			if ((info.event == 0xFF && info.param1 == 0x2F) || info.event < 0x80) {
				_position = savedPosition;
				_nextEvent = savedEvent;
				return false;
			}
			if (info.event == 0xFF) {
				// Tempo applies even without fireEvents, because the times of the events after it
				// depend on it.
				if (info.param1 == 0x51 && info.length > 2)
					setTempo(((uint32)info.data[0] << 16) | ((uint32)info.data[1] << 8) | info.data[2]);
				if (fireEvents && _driver)
					_driver->metaEvent(info.param1, info.data, (uint16)(info.length > 0xFFFF ? 0xFFFF : info.length));
			} else if (fireEvents && _driver) {
				if (info.event == 0xF0)
					_driver->sendSysEx(info.data, (uint16)(info.length > 0xFFFF ? 0xFFFF : info.length));
				else
					_driver->send(info.event | ((uint32)info.param1 << 8) | ((uint32)info.param2 << 16));
			}
			parseNextEvent(_nextEvent);
		}
	}

	// hangAllActiveNotes reads from the current position, so the old one is put back for the call
	// and the new one restored after it. With no old position there is nothing to read ahead in.
	if (_smartJump && savedPosition.playPos) {
		PlaybackPosition newPosition = _position;
		EventInfo newEvent = _nextEvent;
		_position = savedPosition;
		_nextEvent = savedEvent;
		hangAllActiveNotes();
		_position = newPosition;
		_nextEvent = newEvent;
	} else {
		allNotesOff();
	}

	_abortParse = true;
	return true;
}
