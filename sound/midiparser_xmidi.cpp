// XMIDI parser: the IFF container (FORM, XDIR, CAT, EVNT) and the event stream with note durations.
#include "sound/midiparser.h"

#include "common/debug.h"
#include "common/endian.h"

#include <cstring>

namespace {

// Bytes an IFF chunk occupies: its header and its data made even.
inline uint64 chunkSpan(uint32 length) {
	// An odd length takes one padding byte, so 5 gives 8 + 6 = 14. Widening before the addition
	// keeps 0xFFFFFFFF from wrapping round to 0.
	return 8 + (((uint64)length + 1) & ~(uint64)1);
}

inline bool isId(const byte *p, const char *id) {
	return !memcmp(p, id, 4);
}

} // End of anonymous namespace

MidiParser_XMIDI *MidiParser::createXmidiParser() {
	return new MidiParser_XMIDI();
}

// Works on a local copy of the play position and stores it back only after a complete event. A
// track that runs out part-way goes to endOfTrack instead.
void MidiParser_XMIDI::parseNextEvent(EventInfo &info) {
	byte *pos = _position.playPos;
	const byte *end = _position.playEnd;
	info.start = pos;
	info.delta = 0;
	info.param1 = info.param2 = 0;
	info.data = nullptr;
	info.length = 0;

	// The delay is a sum of bytes below 0x80; the first byte with its top bit is the status.
	uint32 delta = 0;
	// Plain addition, not a base-128 quantity: 0x7F 0x7F 0x10 gives 127 + 127 + 16 = 270. The
	// status byte is left for the read below.
	while (pos < end && !(*pos & 0x80))
		delta += *pos++;
	if (pos >= end) {
		endOfTrack(info);
		return;
	}
	info.delta = delta;
	info.event = *pos++;

	if (!readEventData(info, pos, end)) {
		endOfTrack(info);
		return;
	}
	if (info.command() == 0x9) {
		// A note on carries its duration.
		if (!readVLQ(pos, end, info.length)) {
			endOfTrack(info);
			return;
		}
		// A note on with velocity 0 means note off, so 0x93 becomes 0x83. The duration has to be
		// read first even though it is dropped, or its bytes would be taken for the next delay.
		if (info.param2 == 0) {
			info.event = 0x80 | info.channel();
			info.length = 0;
		}
	} else if (info.event == 0xFF && info.param1 == 0x51 && info.length == 3) {
		// Songs always run at 120 ticks per second: every tempo becomes 500000.
		info.data[0] = 0x07;
		info.data[1] = 0xA1;
		info.data[2] = 0x20;
	}
	_position.playPos = pos;
}

// Finds the track count, then collects the bounds of each EVNT chunk in local arrays and copies
// them to the members only when all were found. The old music is unloaded before any check, so a
// failed load drops it too.
bool MidiParser_XMIDI::loadMusic(byte *data, uint32 size) {
	unloadMusic();

	if (!data || size < 12 || !isId(data, "FORM"))
		return false;

	uint32 formLength = READ_BE_UINT32(data + 4);
	uint32 scanPos;
	int tracksTotal = 0;
	if (isId(data + 8, "XMID")) {
		warning("XMIDI doesn't have XDIR");
		tracksTotal = 1;
		scanPos = 12;
	} else if (isId(data + 8, "XDIR")) {
		// The claimed form length is cut to the buffer, so the chunk walk cannot follow it past
		// the data.
		uint64 formEnd = 8 + (uint64)formLength;
		if (formEnd > size)
			formEnd = size;
		uint64 pos = 12;
		while (pos + 8 <= formEnd) {
			const byte *chunk = data + pos;
			uint32 length = READ_BE_UINT32(chunk + 4);
			if (isId(chunk, "INFO")) {
				if (length < 2) {
					warning("Invalid chunk length %d for 'INFO' block!", (int)length);
					return false;
				}
				// The count is the byte at pos + 8. Leaving the loop here keeps tracksTotal at 0,
				// which is reported below like a missing INFO.
				if (pos + 9 > size)
					break;
				tracksTotal = chunk[8];
				if (length > 2)
					warning("Chunk length %d is greater than 2", (int)length);
				break;
			}
			pos += chunkSpan(length);
		}
		if (tracksTotal == 0) {
			warning("Didn't find a valid track count");
			return false;
		}

		// The CAT chunk follows the whole XDIR form.
		uint64 cat = 8 + (((uint64)formLength + 1) & ~(uint64)1);
		if (cat + 4 > size) {
			warning("XMIDI data ends before the 'CAT ' chunk (%u bytes)", size);
			return false;
		}
		if (!isId(data + cat, "CAT ")) {
			const byte *p = data + cat;
			warning("Expected 'CAT ' but found '%c%c%c%c'", shownByte(p[0]), shownByte(p[1]), shownByte(p[2]), shownByte(p[3]));
			return false;
		}
		if (cat + 12 > size) {
			warning("XMIDI data ends inside the 'CAT ' chunk (%u bytes)", size);
			return false;
		}
		if (!isId(data + cat + 8, "XMID")) {
			const byte *p = data + cat + 8;
			warning("Expected 'XMID' but found '%c%c%c%c'", shownByte(p[0]), shownByte(p[1]), shownByte(p[2]), shownByte(p[3]));
			return false;
		}
		// The cast loses nothing, because cat + 12 <= size was checked and size has 32 bits.
		scanPos = (uint32)(cat + 12);
	} else {
		warning("Expected 'XDIR' but found '%c%c%c%c'", shownByte(data[8]), shownByte(data[9]), shownByte(data[10]),
		        shownByte(data[11]));
		return false;
	}

	// Must come before the scan, which fills arrays of kMaxTracks entries; the INFO byte can ask
	// for up to 255.
	if (tracksTotal > kMaxTracks) {
		warning("Can only handle %d tracks but was handed %d", (int)kMaxTracks, tracksTotal);
		return false;
	}

	byte *tracks[kMaxTracks];
	const byte *ends[kMaxTracks];
	int tracksRead = 0;
	uint64 pos = scanPos;
	// A flat scan: FORM and XMID are stepped into, TIMB is skipped whole, EVNT is recorded, and
	// another id ends the load.
	while (tracksRead < tracksTotal) {
		if (pos + 4 > size) {
			warning("XMIDI data ends after %d of %d tracks", tracksRead, tracksTotal);
			return false;
		}
		const byte *chunk = data + pos;
		// XMID is a form type without a length field, so it takes 4 bytes and is tested before a
		// full 8-byte header is required.
		if (isId(chunk, "XMID")) {
			pos += 4;
			continue;
		}
		if (pos + 8 > size) {
			warning("XMIDI data ends after %d of %d tracks", tracksRead, tracksTotal);
			return false;
		}
		uint32 length = READ_BE_UINT32(chunk + 4);
		if (isId(chunk, "FORM")) {
			pos += 8;
		} else if (isId(chunk, "TIMB")) {
			pos += chunkSpan(length);
		} else if (isId(chunk, "EVNT")) {
			uint64 start = pos + 8;
			uint64 available = size - start;
			if (length > available) {
				warning("XMIDI track %d claims %u bytes but only %u remain", tracksRead, length, (uint32)available);
				length = (uint32)available;
			}
			tracks[tracksRead] = data + start;
			ends[tracksRead] = data + start + length;
			tracksRead++;
			// The padding of a cut, odd-sized chunk can put pos one past size; the test at the top
			// of the loop catches that.
			pos += chunkSpan(length);
		} else {
			warning("Hit invalid block '%c%c%c%c' while scanning for track locations", shownByte(chunk[0]), shownByte(chunk[1]),
			        shownByte(chunk[2]), shownByte(chunk[3]));
			return false;
		}
	}

	for (int i = 0; i < tracksRead; i++) {
		_tracks[i] = tracks[i];
		_trackEnds[i] = ends[i];
	}
	_numTracks = (byte)tracksRead;
	// With 60 ticks per quarter note and 500000 microseconds per quarter note, 120 ticks pass each
	// second, which is the rate parseNextEvent keeps by rewriting tempo events.
	_ppqn = 60;
	resetTracking();
	setTempo(500000);
	setTrack(0);
	return true;
}
