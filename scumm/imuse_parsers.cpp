// Decoders of the Roland "RO" and FM Towns Euphony "SO" songs into ordinary MIDI events.
#include "scumm/imuse_parsers.h"

#include "common/debug.h"
#include "scumm/resource.h"

#include <cstring>

namespace Scumm {

namespace imuse_parsers {

// Decodes both song formats, one event per call, into the EventInfo that the MidiParser base class
// plays. loadMusic() checks the header, sets up the single track and the tempo, and resets the
// position; parseNextEvent() then moves playPos forward. RO data stores waits, which are summed
// into the delta, while Euphony notes carry times relative to a running base, so their delta is
// taken from the previous event's tick. A null track end means the size is unknown and the reading
// is not bounded.
byte g_noData[1] = { 0 };

void metaEvent(EventInfo &info, byte type) {
	info.event = 0xFF;
	info.param1 = type;
	info.param2 = 0;
	info.data = g_noData;
	info.length = 0;
}

} // End of namespace imuse_parsers

using namespace imuse_parsers;

// ---- RO ----

bool MidiParser_RO::loadMusic(byte *data, uint32 size) {
	unloadMusic();
	if (!data || (size && size < 2) || data[0] != 'R' || data[1] != 'O')
		error("'RO' header expected but found '%c%c' instead", shownByte(data && size >= 1 ? data[0] : 0),
		      shownByte(data && size >= 2 ? data[1] : 0));
	_numTracks = 1;
	_tracks[0] = data + 2;
	_trackEnds[0] = size ? data + size : nullptr;
	_ppqn = 120;
	_markerCount = _lastMarkerCount = 0;
	resetTracking();
	setTempo(500000);
	setTrack(0);
	return true;
}

void MidiParser_RO::parseNextEvent(EventInfo &info) {
	// A marker counts only when the event after it is parsed, so getTick() moves on one call
	// later; at 120 ticks per quarter note each marker adds 60.
	_markerCount += _lastMarkerCount;
	_lastMarkerCount = 0;
	info.delta = 0;
	info.length = 0;
	byte *&pos = _position.playPos;
	const byte *end = _position.playEnd;
	// Bytes the event still needs; past the data end the song ends instead.
	auto need = [&](uint32 n) { return !end || (uint32)(end - pos) >= n; };

	while (true) {
		if (!pos || !need(1)) {
			// The waits summed up so far are kept across endOfTrack(), so the song ends after
			// them.
			uint32 delta = info.delta;
			endOfTrack(info);
			info.delta = delta;
			return;
		}
		info.start = pos;
		byte b = *pos++;
		if (b == 0xF0) {
			if (!need(1))
				continue;
			// Waits add up until a real event follows: F0 78 F0 10 gives a delta of 120 + 16 =
			// 136.
			info.delta += *pos++;
			continue;
		}
		if (b >= 0x80)
			_position.runningStatus = b;
		info.event = b;
		info.param1 = info.param2 = 0;
		if (b >= 0xA0 && b <= 0xAF) {
			++_lastMarkerCount;
			metaEvent(info, 0x7F);
		} else if (b == 0x00) {
			metaEvent(info, 0x2F);
		} else if (b < 0x80) {
			// A status of its own, which the playback refuses.
		} else if (b < 0xA0 || (b >= 0xB0 && b <= 0xBF)) {
			if (!need(2)) {
				pos = const_cast<byte *>(end);
				continue;
			}
			info.param1 = *pos++;
			info.param2 = *pos++;
			if ((b & 0xF0) == 0x90 && info.param2 == 0)
				info.event = 0x80 | (b & 0x0F);
		} else if (b <= 0xCF) {
			if (!need(1)) {
				pos = const_cast<byte *>(end);
				continue;
			}
			info.param1 = *pos++;
		} else if (b <= 0xEF) {
			// No data bytes.
		} else if (b == 0xFF) {
			_autoLoop = true;
			metaEvent(info, 0x2F);
		} else {
			metaEvent(info, 0x7F);
		}
		return;
	}
}

// ---- EUP ----

MidiParser_EUP::MidiParser_EUP()
	: _enable(nullptr), _mode(nullptr), _volume(nullptr), _transpose(nullptr), _instrChannel(nullptr),
	  _presend(0), _base(0) {
	memset(_instruments, 0, sizeof(_instruments));
}

bool MidiParser_EUP::loadMusic(byte *data, uint32 size) {
	unloadMusic();
	if (!data || (size && size < 2) || data[0] != 'S' || data[1] != 'O')
		error("'SO' header expected but found '%c%c' instead.", shownByte(data && size >= 1 ? data[0] : 0),
		      shownByte(data && size >= 2 ? data[1] : 0));
	if (size && size < 18) {
		warning("Euphony music of %u bytes is too short", size);
		return false;
	}
	uint32 count = data[16];
	// With 6 instruments the tables start at 18 + 288 = 306, so at least 456 bytes are needed.
	// Instruments beyond the sixth are stepped over but not kept.
	uint32 tables = 18 + count * 48;
	if (size && size < tables + 150) {
		warning("Euphony music of %u bytes is too short for %u instruments", size, count);
		return false;
	}
	memset(_instruments, 0, sizeof(_instruments));
	for (uint32 i = 0; i < count && i < 6; i++) {
		_instruments[i][0] = 0x7C;
		memcpy(&_instruments[i][2], data + 18 + i * 48, 48);
	}
	const byte *p = data + tables;
	// These point into the caller's data, which has to stay in place while the song plays.
	_enable = p;
	_mode = p + 32;
	_volume = p + 64;
	_transpose = p + 96;
	_instrChannel = p + 136;
	byte tempo = p[147];
	_numTracks = 1;
	_tracks[0] = const_cast<byte *>(p + 150);
	_trackEnds[0] = size ? data + size : nullptr;
	_ppqn = 120;
	resetTracking();
	// A tempo of 0 plays at the slowest tempo a byte can give instead of dividing by it.
	setTempo(60000000 / (tempo ? tempo : 1));
	setTrack(0);
	return true;
}

void MidiParser_EUP::resetTracking() {
	MidiParser::resetTracking();
	_presend = 0;
	_base = 0;
}

void MidiParser_EUP::parseNextEvent(EventInfo &info) {
	byte *&pos = _position.playPos;
	const byte *end = _position.playEnd;
	info.length = 0;
	info.delta = 0;

	// The instruments go out before the music: a controller reset, then the definition.
	while (_presend < 12) {
		// Twelve steps serve six slots, even ones for the reset and odd ones for the definition:
		// step 5 is the definition of slot 2. A slot whose channel is above 15 is passed over in
		// both.
		byte slot = _presend / 2;
		byte channel = _instrChannel[slot];
		bool odd = _presend & 1;
		++_presend;
		if (channel > 15)
			continue;
		info.start = pos;
		if (!odd) {
			info.event = 0xB0 | slot;
			info.param1 = 121;
			info.param2 = 0;
		} else {
			_instruments[slot][1] = channel;
			info.event = 0xF0;
			info.param1 = info.param2 = 0;
			info.data = _instruments[slot];
			info.length = 48;
		}
		return;
	}

	while (true) {
		if (!pos || (end && end - pos < 6)) {
			endOfTrack(info);
			int32 delta = (int32)_base - (int32)_position.prevEventTick;
			info.delta = delta < 0 ? 0 : (uint32)delta;
			return;
		}
		info.start = pos;
		byte cmd = pos[0];
		if ((cmd & 0xF0) == 0x90) {
			if (end && end - pos < 12) {
				pos = const_cast<byte *>(end);
				continue;
			}
			byte track = pos[1] & 0x1F;
			if (!_enable[track]) {
				// Skipping a note loses no time, because note times do not build on the previous
				// event.
				pos += 12;
				continue;
			}
			// Bytes 10 01 (hex) give 16 + 128 = 144; with a base of 384 the note falls at 528, 28
			// ticks after an event at 500. A time already passed gives a delta of 0.
			uint16 time = (uint16)(((pos[2] | (pos[3] << 7)) + _base) & 0xFFFF);
			int32 delta = (int32)time - (int32)_position.prevEventTick;
			info.delta = delta < 0 ? 0 : (uint32)delta;
			byte channel = _mode[track] > 15 ? (cmd & 0x0F) : _mode[track];
			info.event = 0x90 | channel;
			info.param1 = (byte)((pos[4] + (int8)_transpose[track]) & 0x7F);
			int velocity = (pos[5] ? pos[5] : 127) + (int8)_volume[track];
			info.param2 = (byte)(velocity < 0 ? 0 : velocity > 127 ? 127 : velocity);
			// The note carries its own duration here, as this decoder produces no note-off events:
			// 8 and 3 give 8 + 48 = 56.
			info.length = pos[7] | (pos[8] << 4);
			pos += 12;
			return;
		}
		if (cmd == 0xF2) {
			_base += pos[2] | (pos[3] << 7);
			pos += 6;
			continue;
		}
		if (cmd == 0xF8) {
			pos += 6;
			continue;
		}
		if (cmd == 0xFD || cmd == 0xFE) {
			// The position stays on the end byte, so another call meets the end again.
			int32 delta = (int32)_base - (int32)_position.prevEventTick;
			metaEvent(info, 0x2F);
			info.event = 0xFF;
			info.delta = delta < 0 ? 0 : (uint32)delta;
			return;
		}
		error("Unknown Euphony music event 0x%02X", cmd);
	}
}

} // End of namespace Scumm
