// SCUMM test data: sound resources in their stored forms and the music inside them.
#ifndef TEST_SUPPORT_SCUMM_SOUNDS_H
#define TEST_SUPPORT_SCUMM_SOUNDS_H

#include <cstdint>
#include <string>
#include <vector>

namespace ScummTestData {

// ---- containers ----

// A big-header sound: outer "SOUN" (size with header), then the base tag and the base
// size (without header), then the contents.
std::string bigSound(const std::string &baseTag, const std::string &contents);
// A sub-block of "SOU ": tag, size without its header, data.
std::string souPart(const std::string &tag, const std::string &data);
// A stored sound as iMUSE finds it: tag and big-endian size of the whole, then the body.
std::string storedSound(const std::string &tag, const std::string &body);
// An FMUS sound naming an outside music file.
std::string fmusSound(const std::string &fileName);
// The outside music file: "DMU " then its big-endian size, then the data.
std::string dmuFile(const std::string &data);

// ---- MIDI ----

std::string vlq(uint32_t value);
// Event bytes with a delta before them.
std::string ev(uint32_t delta, const std::string &bytes);
std::string noteOn(uint32_t delta, int channel, int note, int velocity);
std::string noteOff(uint32_t delta, int channel, int note);
std::string control(uint32_t delta, int channel, int controller, int value);
std::string program(uint32_t delta, int channel, int prog);
std::string pitchBend(uint32_t delta, int channel, int value); // -8192..8191
std::string tempo(uint32_t delta, uint32_t usPerQuarter);
std::string endOfTrack(uint32_t delta = 0);
// A SysEx event: F0, length, body, F7.
std::string sysex(uint32_t delta, const std::string &body);
// An iMUSE SysEx (manufacturer 0x7D) with a command and its payload.
std::string imuseSysex(uint32_t delta, int command, const std::string &payload);
// Each byte as two bytes of its nibbles, high first.
std::string nibbles(const std::string &bytes);
std::string be16(unsigned value);

// iMUSE payloads.
// Command 0: part set-up of a channel.
std::string partSetup(int channel, bool on, int priority, int volume, bool percussion, int prog);
// Command 1: a hooked jump to track, measure, beat, tick.
std::string hookJumpPayload(int hook, int track, int measure, int beat, int quarter, int tick);
// Command 16: a part's AdLib instrument from 30 bytes.
std::string adlibPartPayload(int channel, const std::string &instrument30);
// Command 17: a global AdLib instrument slot.
std::string adlibGlobalPayload(int slot, const std::string &instrument30);
// Command 64: markers.
std::string markerPayload(const std::vector<int> &markers);
// Command 80: a loop.
std::string loopPayload(int count, int toBeat, int toTick, int fromBeat, int fromTick);

// A format-0 Standard MIDI File of 480 ticks per quarter note with one track.
std::string smf(const std::string &events, int ppqn = 480);
// The same song as XMIDI: FORM XDIR, then CAT of one FORM XMID with its EVNT. XMIDI notes
// carry their durations and delays are plain byte sums: events must be written for it.
std::string xmidi(const std::string &events);
// XMIDI note: status, note, velocity, duration.
std::string xmidiNote(int channel, int note, int velocity, uint32_t duration);
std::string xmidiDelay(uint32_t ticks);

// ---- other formats ----

// A Roland song: "RO" then the bytes.
std::string rolandSong(const std::string &bytes);

struct EuphonyNote {
	int track, time, note, velocity, duration;
};
// An FM Towns song: "SO", instrument definitions (48 bytes each), the 150-byte track
// tables (every track on, on channel = track, no adjustments unless given), then records.
std::string euphonySong(const std::vector<std::string> &instruments, const std::vector<int> &instrumentChannels,
                        int tempoBpm, const std::vector<EuphonyNote> &notes, const std::vector<int> &trackChannels = {});

struct Mac0Note {
	unsigned duration;
	int note, velocity;
};
// Macintosh three-voice music: base "Mac0" with three "Chan" blocks.
std::string mac0Sound(const std::string instruments[3], const std::vector<Mac0Note> notes[3], bool loop);

// Small-header AdLib music data (the body of an "AD" part): instruments as 16-byte records
// on 1-based channels, then MIDI events as in a track, whose first delta is left out.
std::string adMusic(int ticks, bool keepEnd, const std::vector<std::string> &instruments,
                    const std::vector<int> &channels, const std::string &events);

} // End of namespace ScummTestData

#endif
