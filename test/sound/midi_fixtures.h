// Test helpers for the MIDI code: a driver that records what it is sent, and builders
// for Standard MIDI Files and XMIDI containers.
#ifndef TEST_SOUND_MIDI_FIXTURES_H
#define TEST_SOUND_MIDI_FIXTURES_H

#include "sound/mididrv.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace MidiTest {

typedef std::vector<byte> Bytes;

// Records every message; answers like an MPU-401 style device with no channels.
class RecordingDriver : public MidiDriver {
public:
	struct Meta {
		byte type;
		Bytes data;
	};

	std::vector<uint32> sent;
	std::vector<Bytes> sysex;
	std::vector<Meta> metas;
	// Called from metaEvent (after recording), e.g. to act on the end of a track.
	std::function<void(byte)> onMeta;

	int open() override { return 0; }
	void close() override {}
	void send(uint32 b) override { sent.push_back(b); }
	void sendSysEx(const byte *msg, uint16 length) override { sysex.push_back(Bytes(msg, msg + length)); }
	void metaEvent(byte type, byte *data, uint16 length) override {
		metas.push_back(Meta{ type, Bytes(data, data + length) });
		if (onMeta)
			onMeta(type);
	}
	void setTimerCallback(void *, void (*)(void *)) override {}
	uint32 getBaseTempo() override { return 10000; }
	MidiChannel *allocateChannel() override { return nullptr; }
	MidiChannel *getPercussionChannel() override { return nullptr; }

	// The note messages only (0x8n and 0x9n), in order.
	std::vector<uint32> notes() const {
		std::vector<uint32> out;
		for (uint32 b : sent) {
			if ((b & 0xE0) == 0x80)
				out.push_back(b);
		}
		return out;
	}
	// Messages other than the all-notes-off controller and note-offs sent by silencing.
	int count(uint32 message) const {
		int n = 0;
		for (uint32 b : sent)
			n += (b == message);
		return n;
	}
	void clear() {
		sent.clear();
		sysex.clear();
		metas.clear();
	}
};

inline uint32 noteOn(int channel, int note, int velocity) {
	return 0x90 | channel | (note << 8) | (velocity << 16);
}
inline uint32 noteOff(int channel, int note) {
	return 0x80 | channel | (note << 8);
}

inline Bytes vlq(uint32 value) {
	Bytes tmp;
	tmp.push_back(value & 0x7F);
	while ((value >>= 7) != 0)
		tmp.push_back(0x80 | (value & 0x7F));
	return Bytes(tmp.rbegin(), tmp.rend());
}

inline void append(Bytes &out, const Bytes &b) {
	out.insert(out.end(), b.begin(), b.end());
}

inline void putBE32(Bytes &out, uint32 v) {
	out.push_back(v >> 24);
	out.push_back(v >> 16);
	out.push_back(v >> 8);
	out.push_back(v);
}

// The events of one SMF track: delta times as variable-length numbers, then the bytes.
class Track {
public:
	Track &ev(uint32 delta, std::initializer_list<byte> data) {
		append(_bytes, vlq(delta));
		_bytes.insert(_bytes.end(), data.begin(), data.end());
		return *this;
	}
	Track &raw(std::initializer_list<byte> data) {
		_bytes.insert(_bytes.end(), data.begin(), data.end());
		return *this;
	}
	Track &end(uint32 delta = 0) { return ev(delta, { 0xFF, 0x2F, 0x00 }); }
	const Bytes &bytes() const { return _bytes; }

private:
	Bytes _bytes;
};

inline Bytes smfHeader(int format, int numTracks, int division) {
	Bytes out = { 'M', 'T', 'h', 'd', 0, 0, 0, 6 };
	out.push_back(format >> 8);
	out.push_back(format);
	out.push_back(numTracks >> 8);
	out.push_back(numTracks);
	out.push_back(division >> 8);
	out.push_back(division);
	return out;
}

inline Bytes smfTrackChunk(const Track &track) {
	Bytes out = { 'M', 'T', 'r', 'k' };
	putBE32(out, (uint32)track.bytes().size());
	append(out, track.bytes());
	return out;
}

inline Bytes smf(int format, int division, const std::vector<Track> &tracks) {
	Bytes out = smfHeader(format, (int)tracks.size(), division);
	for (const Track &t : tracks)
		append(out, smfTrackChunk(t));
	return out;
}

// An IFF chunk: id, big-endian length, data, a pad byte for odd lengths.
inline Bytes chunk(const char *id, const Bytes &data) {
	Bytes out(id, id + 4);
	putBE32(out, (uint32)data.size());
	append(out, data);
	if (data.size() & 1)
		out.push_back(0);
	return out;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
	Bytes out;
	for (const Bytes &p : parts)
		append(out, p);
	return out;
}

inline Bytes id(const char *s) {
	return Bytes(s, s + 4);
}

// "FORM" "XMID" with a timbre list and the events: one song, no directory.
inline Bytes xmidiSingle(const Bytes &events) {
	return chunk("FORM", concat({ id("XMID"), chunk("TIMB", { 1, 0, 0, 0 }), chunk("EVNT", events) }));
}

// An XDIR form announcing the songs, then the CAT of one XMID form per song.
inline Bytes xmidiDirectory(const std::vector<Bytes> &songs, int infoLength = 2) {
	Bytes info(infoLength, 0);
	if (infoLength > 0)
		info[0] = (byte)songs.size();
	Bytes cat = id("XMID");
	for (const Bytes &song : songs)
		append(cat, chunk("FORM", concat({ id("XMID"), chunk("TIMB", { 1, 0, 0, 0 }), chunk("EVNT", song) })));
	return concat({ chunk("FORM", concat({ id("XDIR"), chunk("INFO", info) })), chunk("CAT ", cat) });
}

// Writes a file; false when it cannot be written.
inline bool writeFile(const std::string &path, const Bytes &data) {
	FILE *f = fopen(path.c_str(), "wb");
	if (!f)
		return false;
	bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
	return fclose(f) == 0 && ok;
}

} // End of namespace MidiTest

#endif
