// Standard MIDI File parser: headers and track chunks, event decoding, and the type-1 track merge.
#include "sound/midiparser.h"

#include "common/debug.h"
#include "common/endian.h"

#include <cstdlib>
#include <cstring>

namespace {

// Appended to GMF data, which carries no end-of-track event of its own.
const byte kGmfEnd[4] = { 0xFF, 0x2F, 0x00, 0x00 };
// Type and length of a made-up end-of-track meta event.
const byte kEndOfTrackPayload[2] = { 0x2F, 0x00 };

// Bytes of an event by its status, the status included; 0 for SysEx, meta and bad statuses.
uint32 commandLength(byte status) {
	if (status < 0x80)
		return 0;
	switch (status >> 4) {
	case 0x8:
	case 0x9:
	case 0xA:
	case 0xB:
	case 0xE:
		return 3;
	case 0xC:
	case 0xD:
		return 2;
	default:
		break;
	}
	switch (status) {
	case 0xF0:
	case 0xFF:
		return 0;
	case 0xF1:
	case 0xF3:
		return 2;
	case 0xF2:
		return 3;
	default:
		return 1;
	}
}

// Writes bytes into a buffer of fixed capacity; keeps one byte for the final 0.
class MergeWriter {
public:
	MergeWriter(byte *buffer, uint32 capacity) : _buffer(buffer), _capacity(capacity), _pos(0), _full(false) {}

	// After one refusal _full makes all later writes fail too, so a shorter item cannot slip in
	// behind a cut one. With a capacity of 8, seven bytes fit and finish() still has room for its
	// 0.
	bool put(byte b) {
		if (_full || _pos + 1 >= _capacity) {
			_full = true;
			return false;
		}
		_buffer[_pos++] = b;
		return true;
	}
	bool putBytes(const byte *src, uint32 n) {
		for (uint32 i = 0; i < n; i++) {
			if (!put(src[i]))
				return false;
		}
		return true;
	}
	// Groups are collected lowest first and written in reverse: 200 is 0x48, 0x81 in tmp and 0x81
	// 0x48 in the output. The 28-bit cap keeps the number to the four groups tmp can hold.
	bool putVLQ(uint32 value) {
		if (value > 0x0FFFFFFF)
			value = 0x0FFFFFFF;
		byte tmp[4];
		int n = 0;
		tmp[n++] = value & 0x7F;
		while ((value >>= 7) != 0)
			tmp[n++] = 0x80 | (value & 0x7F);
		while (n > 0) {
			if (!put(tmp[--n]))
				return false;
		}
		return true;
	}
	uint32 finish() {
		_buffer[_pos++] = 0;
		return _pos;
	}
	bool full() const { return _full; }

private:
	byte *_buffer;
	uint32 _capacity;
	uint32 _pos;
	bool _full;
};

} // End of anonymous namespace

MidiParser_SMF *MidiParser::createSmfParser() {
	return new MidiParser_SMF();
}

MidiParser_SMF::MidiParser_SMF() : _buffer(nullptr), _malformedPitchBends(false) {
}

MidiParser_SMF::~MidiParser_SMF() {
	// The base destructor runs after this and still sends note-offs, but it takes them from the
	// note tables, not from the freed track.
	free(_buffer);
}

void MidiParser_SMF::property(int prop, int value) {
	if (prop == kPropMalformedPitchBends)
		_malformedPitchBends = (value > 0);
	MidiParser::property(prop, value);
}

// Reads delta, status and data in turn. Data that run out at any of these points become an
// end-of-track event, so a cut-off track finishes like a complete one.
void MidiParser_SMF::parseNextEvent(EventInfo &info) {
	byte *pos = _position.playPos;
	const byte *end = _position.playEnd;
	info.start = pos;
	info.param1 = info.param2 = 0;
	info.data = nullptr;
	info.length = 0;

	if (!readVLQ(pos, end, info.delta) || pos >= end) {
		endOfTrack(info);
		return;
	}

	byte status;
	// A byte with a clear top bit is already the first data byte, so it stays unread and the
	// previous status is used again.
	if (*pos & 0x80)
		status = *pos++;
	else
		status = _position.runningStatus;
	// runningStatus is stored only after this loop, so a dropped bend does not become the running
	// status. The delta already read counts for the event decoded next.
	while (_malformedPitchBends && (status & 0xF0) == 0xE0) {
		// Drop the pitch-bend status and the byte after it; read the status again.
		if (end - pos < 2) {
			endOfTrack(info);
			return;
		}
		pos++;
		if (*pos & 0x80)
			status = *pos++;
		else
			status = _position.runningStatus;
	}

	info.event = status;
	if (status < 0x80) {
		// No running status yet: the base class reports it when the event is due.
		_position.playPos = pos;
		return;
	}
	_position.runningStatus = status;

	if (!readEventData(info, pos, end)) {
		endOfTrack(info);
		return;
	}
	// The base class looks for note-offs under command 8 only, while files may write them as
	// note-ons with velocity 0. runningStatus was stored before this change, so the data pairs
	// that follow are still read as note-ons.
	if (info.command() == 0x9 && info.param2 == 0)
		info.event = 0x80 | info.channel();
	_position.playPos = pos;
}

bool MidiParser_SMF::loadMusic(byte *data, uint32 size) {
	// This has to come before the free, because the play position may point into _buffer.
	unloadMusic();
	free(_buffer);
	_buffer = nullptr;

	if (!data || size == 0) {
		warning("MIDI data of unknown size cannot be played");
		return false;
	}

	uint32 pos = 0;
	if (size >= 4 && !memcmp(data, "RIFF", 4))
		pos = 8;
	if (size < pos + 4) {
		warning("MIDI data too short: %u bytes", size);
		return false;
	}

	const byte *header = data + pos;
	int format;
	int numTracks;
	bool gmf = false;
	uint32 ppqn;
	if (!memcmp(header, "MThd", 4)) {
		if (size - pos < 8) {
			warning("MIDI data too short: %u bytes", size);
			return false;
		}
		uint32 len = READ_BE_UINT32(header + 4);
		if (len != 6) {
			warning("MThd length 6 expected but found %d", (int)len);
			return false;
		}
		if (size - pos < 14) {
			warning("MIDI data too short: %u bytes", size);
			return false;
		}
		format = header[9];
		numTracks = header[11];
		ppqn = READ_BE_UINT16(header + 12);
		if (format > 2) {
			warning("No support for a Type %d MIDI with %d tracks", format, numTracks);
			return false;
		}
		pos += 8 + len;
	} else if (header[0] == 'G' && header[1] == 'M' && header[2] == 'F' && header[3] == 1) {
		if (size - pos < 7) {
			warning("MIDI data too short: %u bytes", size);
			return false;
		}
		numTracks = 1;
		format = 0;
		ppqn = 192;
		gmf = true;
		pos += 7;
	} else {
		warning("Expected MThd or GMD header but found '%c%c%c%c' instead", shownByte(header[0]), shownByte(header[1]),
		        shownByte(header[2]), shownByte(header[3]));
		return false;
	}

	if (numTracks > kMaxTracks) {
		warning("Can only handle %d tracks but was handed %d", (int)kMaxTracks, numTracks);
		return false;
	}

	// Tracks are gathered in local tables first, so a scan that fails halfway leaves _numTracks at
	// 0 and nothing to select.
	byte *tracks[kMaxTracks];
	const byte *ends[kMaxTracks];
	for (int i = 0; i < numTracks; i++) {
		if (gmf) {
			// Copy the events and end them here, never behind the caller's buffer.
			uint32 len = size - pos;
			_buffer = (byte *)malloc(len + sizeof(kGmfEnd));
			if (!_buffer) {
				warning("Out of memory for a GMF track of %u bytes", len);
				return false;
			}
			memcpy(_buffer, data + pos, len);
			memcpy(_buffer + len, kGmfEnd, sizeof(kGmfEnd));
			tracks[i] = _buffer;
			ends[i] = _buffer + len + sizeof(kGmfEnd);
			break;
		}
		if (size - pos < 8) {
			warning("MIDI track %d starts past the end of the data (offset %u of %u)", i, pos, size);
			return false;
		}
		if (memcmp(data + pos, "MTrk", 4)) {
			warning("Position: %p ('%c')", (void *)(data + pos), shownByte(data[pos]));
			warning("Hit invalid block '%c%c%c%c' while scanning for track locations", shownByte(data[pos]),
			        shownByte(data[pos + 1]), shownByte(data[pos + 2]), shownByte(data[pos + 3]));
			return false;
		}
		uint32 len = READ_BE_UINT32(data + pos + 4);
		uint32 start = pos + 8;
		// Compared by subtraction because start + len could wrap. A track claiming 500 bytes with
		// 300 left gets 300; pos then equals size, and a further track fails the 8-byte test.
		if (len > size - start) {
			warning("MIDI track %d claims %u bytes but only %u remain", i, len, size - start);
			len = size - start;
		}
		tracks[i] = data + start;
		ends[i] = data + start + len;
		pos = start + len;
	}

	_ppqn = ppqn;
	if (format == 1) {
		if (size > 0x3FFFFFF0) {
			warning("MIDI data too large to merge: %u bytes", size);
			return false;
		}
		// The merge writes out each status, so an event stored under running status grows: delta,
		// note and velocity, 3 bytes, become 4. The size limit above keeps the doubling within 32
		// bits.
		uint32 capacity = 2 * size + 8;
		_buffer = (byte *)malloc(capacity);
		if (!_buffer) {
			warning("Out of memory merging %d MIDI tracks", numTracks);
			return false;
		}
		// mergeTracks reads its sources from these members, so entry 0 may be replaced by the
		// merged track only after it returns.
		for (int i = 0; i < numTracks; i++) {
			_tracks[i] = tracks[i];
			_trackEnds[i] = ends[i];
		}
		uint32 written = mergeTracks(numTracks, capacity);
		_numTracks = 1;
		_tracks[0] = _buffer;
		_trackEnds[0] = _buffer + written;
	} else {
		_numTracks = (byte)numTracks;
		for (int i = 0; i < numTracks; i++) {
			_tracks[i] = tracks[i];
			_trackEnds[i] = ends[i];
		}
	}

	resetTracking();
	// Needs the new _ppqn, set above. This tempo holds until the song's first tempo event.
	setTempo(500000);
	setTrack(0);
	return true;
}

// Keeps writing the event with the smallest pending delay and takes that delay off the other
// tracks. With 10 and 4 pending, the second track's event goes out with delta 4 and the first
// track then waits 6.
uint32 MidiParser_SMF::mergeTracks(int count, uint32 capacity) {
	struct MergeTrack {
		byte *pos;          // null: closed or abandoned
		const byte *end;
		uint32 pending;     // ticks from the last written event to this track's next one
		byte runningStatus;
	};
	MergeTrack tracks[kMaxTracks];
	for (int i = 0; i < count; i++) {
		MergeTrack &t = tracks[i];
		t.pos = _tracks[i];
		t.end = _trackEnds[i];
		t.runningStatus = 0;
		if (!readVLQ(t.pos, t.end, t.pending)) {
			t.pos = const_cast<byte *>(t.end);
			t.pending = 0;
		}
	}

	MergeWriter out(_buffer, capacity);
	int open = count;
	while (open > 0) {
		int best = -1;
		for (int i = 0; i < count; i++) {
			// The strict comparison gives a tie to the lower track number, so at the same tick
			// events of track 0 come before those of track 1.
			if (tracks[i].pos && (best < 0 || tracks[i].pending < tracks[best].pending))
				best = i;
		}
		// A track given up for a bad status still counts in open, so the loop can get here with no
		// track left. The merged data then lack an end event, and parseNextEvent makes one when it
		// runs out of bytes.
		if (best < 0) {
			warning("Premature end of tracks");
			break;
		}
		MergeTrack &t = tracks[best];

		// Decode the event; data that ends inside it counts as the track's end.
		byte *p = t.pos;
		const byte *end = t.end;
		bool truncated = (p >= end);
		byte status = 0;
		if (!truncated) {
			status = (*p & 0x80) ? *p++ : t.runningStatus;
			while (_malformedPitchBends && (status & 0xF0) == 0xE0) {
				if (end - p < 2) {
					truncated = true;
					break;
				}
				p++;
				status = (*p & 0x80) ? *p++ : t.runningStatus;
			}
		}

		const byte *payload = p;
		uint32 payloadLength = 0;
		bool endOfTrack = false;
		if (!truncated) {
			t.runningStatus = status;
			if (status == 0xF0 || status == 0xFF) {
				byte *q = p;
				if (status == 0xFF) {
					if (q >= end) {
						truncated = true;
					} else {
						endOfTrack = (*q == 0x2F);
						q++;
					}
				}
				uint32 len = 0;
				if (!truncated && (!readVLQ(q, end, len) || len > (uint32)(end - q)))
					truncated = true;
				// Type, length and data are copied as they stand: after the status, FF 51 03 07 A1
				// 20 has 2 + 3 = 5 bytes.
				if (!truncated)
					payloadLength = (uint32)(q - p) + len;
			} else {
				uint32 size = commandLength(status);
				if (size == 0) {
					warning("Bad MIDI command %02X", status);
					t.pos = nullptr;
					continue;
				}
				payloadLength = size - 1;
				if (payloadLength > (uint32)(end - p))
					truncated = true;
			}
		}
		if (truncated) {
			warning("MIDI track %d ends inside an event", best);
			status = 0xFF;
			payload = kEndOfTrackPayload;
			payloadLength = sizeof(kEndOfTrackPayload);
			endOfTrack = true;
		}

		// Playback stops at the first end event, so only the last open track may write one.
		// Nothing is written for the others, so this must come before the subtraction below.
		if (endOfTrack && open > 1) {
			t.pos = nullptr;
			open--;
			continue;
		}

		uint32 delta = t.pending;
		for (int i = 0; i < count; i++) {
			// Cannot go below 0, since best has the smallest delay of the open tracks.
			if (i != best && tracks[i].pos)
				tracks[i].pending -= delta;
		}
		if (!out.putVLQ(delta) || !out.put(status) || !out.putBytes(payload, payloadLength)) {
			warning("MIDI track merge ran out of room after %u bytes", capacity);
			break;
		}
		t.pending = 0;

		if (endOfTrack) {
			t.pos = nullptr;
			open--;
			continue;
		}
		t.pos = p + payloadLength;
		uint32 next;
		// With no further delta the track is placed at its end with delay 0; when next picked it
		// counts as truncated and is closed.
		if (!readVLQ(t.pos, end, next)) {
			t.pos = const_cast<byte *>(end);
			next = 0;
		}
		t.pending = next;
	}
	return out.finish();
}
